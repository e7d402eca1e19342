// The probe's copy of a pair: the expression evaluated where it was asked for, its value, its
// type and whether it was reached written to draw buffers of their own beside the colour.
#include "rewrite.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "source.h"

namespace {

constexpr const char* exprFile = "--probe";

/* FILE:LINE:COLUMN: error: MESSAGE, the line and a caret under the column. */
std::string diagnostic(const std::string& file, int line, int column, const std::string& message,
                       const std::string& sourceLine)
{
    std::string text = file + ":" + std::to_string(line) + ":" + std::to_string(column) +
                       ": error: " + message + "\n";
    text += "    " + sourceLine + "\n";
    text += "    " + std::string(static_cast<size_t>(std::max(column - 1, 0)), ' ') + "^\n";
    return text;
}

/* Why EXPR cannot be put into a shader as it stands, or "". The probe only reads: it refuses
   what would end the statement it sits in, or change a variable of the learner's. */
std::string checkExpression(const std::string& expr)
{
    auto at = [&](size_t offset, const std::string& message) {
        return diagnostic(exprFile, 1, static_cast<int>(offset) + 1, message, expr);
    };
    if (expr.find_first_not_of(" \t") == std::string::npos)
        return diagnostic(exprFile, 1, 1, "the expression is empty", expr);
    size_t bad = expr.find_first_of("\n\r\\#");
    if (bad != std::string::npos)
        return at(bad, "the expression is one line of GLSL, with no line break, '\\' or '#'");
    size_t comment = std::min(expr.find("//"), expr.find("/*"));
    if (comment != std::string::npos)
        return at(comment, "a comment cannot be part of the expression");
    Source source = readSource(exprFile, expr, false);
    std::vector<const Token*> open;
    for (const Token& t : source.tokens) {
        size_t offset = static_cast<size_t>(t.column) - 1;
        if (t.kind != TokenKind::Punctuation)
            continue;
        const std::string& p = t.text;
        if (p == ";" || p == "{" || p == "}")
            return at(offset, "'" + p + "' cannot be part of an expression");
        if (p == "=" || p == "++" || p == "--" ||
            (p.size() == 2 && p[1] == '=' && std::string("+-*/%&|^").find(p[0]) != std::string::npos))
            return at(offset, "the probe only reads: '" + p + "' would change a variable");
        if (p == "(" || p == "[") {
            open.push_back(&t);
        } else if (p == ")" || p == "]") {
            if (open.empty() || (open.back()->text == "(") != (p == ")"))
                return at(offset, "'" + p + "' closes nothing that the expression opened");
            open.pop_back();
        }
    }
    if (!open.empty())
        return at(static_cast<size_t>(open.back()->column) - 1,
                  "'" + open.back()->text + "' is not closed");
    return "";
}

bool isWordByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/* For every bracket token, the index of its partner; tokens.size() when it has none. */
std::vector<size_t> partners(const Source& source)
{
    const std::vector<Token>& tokens = source.tokens;
    std::vector<size_t> match(tokens.size(), tokens.size()), stack;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i].text;
        if (tokens[i].kind != TokenKind::Punctuation)
            continue;
        if (t == "(" || t == "[" || t == "{") {
            stack.push_back(i);
        } else if ((t == ")" || t == "]" || t == "}") && !stack.empty()) {
            match[i] = stack.back();
            match[stack.back()] = i;
            stack.pop_back();
        }
    }
    return match;
}

struct Body {
    size_t name, open, close;  // the function's name, its body's braces
};

std::vector<Body> functionBodies(const Source& source, const std::vector<size_t>& match)
{
    const std::vector<Token>& tokens = source.tokens;
    std::vector<Body> bodies;
    for (size_t i = 1; i + 1 < tokens.size(); ++i) {
        if (tokens[i].depth != 0 || tokens[i].kind != TokenKind::Identifier ||
            !isTypeName(tokens[i - 1].text) || tokens[i + 1].text != "(")
            continue;
        size_t close = match[i + 1];
        if (close + 1 < tokens.size() && tokens[close + 1].text == "{" &&
            match[close + 1] < tokens.size())
            bodies.push_back({i, close + 1, match[close + 1]});
    }
    return bodies;
}

/* TEXT in place of the REMOVE bytes at OFFSET. */
struct Edit {
    size_t offset = 0;
    std::string text;
    size_t remove = 0;
};

struct Edits {
    const Source* source = nullptr;
    std::vector<size_t> lineStarts;
    std::vector<Edit> list;
};

Edits editsOf(const Source& source)
{
    Edits edits{&source, {0}, {}};
    for (size_t i = 0; i < source.text.size(); ++i) {
        if (source.text[i] == '\n')
            edits.lineStarts.push_back(i + 1);
    }
    return edits;
}

size_t offsetOf(const Edits& edits, const Token& t)
{
    return edits.lineStarts[static_cast<size_t>(t.line) - 1] + static_cast<size_t>(t.column) - 1;
}

void insertBefore(Edits& edits, size_t token, const std::string& text)
{
    edits.list.push_back({offsetOf(edits, edits.source->tokens[token]), text});
}

void insertAfter(Edits& edits, size_t token, const std::string& text)
{
    const Token& t = edits.source->tokens[token];
    edits.list.push_back({offsetOf(edits, t) + t.text.size(), text});
}

/* The text with every edit applied (none of them holds a line break, so every line keeps its
   number), and where each copy of `marker` landed, which is then replaced by `expr`. */
std::string applyEdits(Edits& edits, const std::string& file, const std::string& marker,
                       const std::string& expr, std::vector<Placement>& placements)
{
    // At one offset, what goes before a token comes before the token's own replacement.
    std::stable_sort(edits.list.begin(), edits.list.end(), [](const Edit& a, const Edit& b) {
        return a.offset < b.offset || (a.offset == b.offset && a.remove < b.remove);
    });
    std::string out;
    size_t from = 0;
    for (const Edit& e : edits.list) {
        out += edits.source->text.substr(from, e.offset - from);
        out += e.text;
        from = e.offset + e.remove;
    }
    out += edits.source->text.substr(from);
    std::string result;
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < out.size();) {
        if (out.compare(i, marker.size(), marker) == 0) {
            placements.push_back({file, line, static_cast<int>(result.size() - lineStart) + 1});
            result += expr;
            i += marker.size();
            continue;
        }
        if (out[i] == '\n') {
            ++line;
            lineStart = result.size() + 1;
        }
        result += out[i++];
    }
    return result;
}

/* Declarations of the probe's own names, then the overloads that turn a value of any type it
   can show into four floats and note the type: 1-4 float components, 11-14 int, 21-24 bool,
   32-34 a matrix, which it does not show. */
std::string helpers(bool varyings)
{
    const char* q = varyings ? "varying " : "";
    std::ostringstream s;
    s << q << "vec4 kolory_probe_value; " << q << "float kolory_probe_type; " << q
      << "float kolory_probe_reached; ";
    struct Overload {
        const char* type;
        int code;
        const char* value;
    };
    static const Overload overloads[] = {
        {"float", 1, "vec4(v, 0.0, 0.0, 0.0)"},
        {"vec2", 2, "vec4(v, 0.0, 0.0)"},
        {"vec3", 3, "vec4(v, 0.0)"},
        {"vec4", 4, "v"},
        {"int", 11, "vec4(float(v), 0.0, 0.0, 0.0)"},
        {"ivec2", 12, "vec4(vec2(v), 0.0, 0.0)"},
        {"ivec3", 13, "vec4(vec3(v), 0.0)"},
        {"ivec4", 14, "vec4(v)"},
        {"bool", 21, "vec4(v ? 1.0 : 0.0, 0.0, 0.0, 0.0)"},
        {"bvec2", 22, "vec4(vec2(v), 0.0, 0.0)"},
        {"bvec3", 23, "vec4(vec3(v), 0.0)"},
        {"bvec4", 24, "vec4(v)"},
        {"mat2", 32, "vec4(0.0)"},
        {"mat3", 33, "vec4(0.0)"},
        {"mat4", 34, "vec4(0.0)"},
    };
    for (const Overload& o : overloads) {
        s << "vec4 kolory_probe_of(" << o.type << " v) { kolory_probe_type = " << o.code
          << ".0; return " << o.value << "; } ";
    }
    return s.str();
}

const char* const initValue =
    "kolory_probe_value = vec4(0.0); kolory_probe_type = 0.0; kolory_probe_reached = 0.0; ";

/* The place of the first token that is not a directive: the probe's declarations go there,
   after #version and #extension. */
size_t firstCodeToken(const Source& source)
{
    int directiveLine = 0;  // #version's words are tokens of their own on its line
    for (size_t i = 0; i < source.tokens.size(); ++i) {
        if (source.tokens[i].kind == TokenKind::Directive)
            directiveLine = source.tokens[i].line;
        else if (source.tokens[i].line != directiveLine)
            return i;
    }
    return source.tokens.size();
}

/* The edits that evaluate the capture just before LINE of the source, or an error. */
std::string captureBeforeLine(Edits& edits, const ProbeSpec& spec, const std::string& capture)
{
    const Source& source = *edits.source;
    const std::vector<Token>& tokens = source.tokens;
    // A line that is not there is a fault of the argument, shown at the line's number in it.
    if (spec.line < 1 || spec.line > static_cast<int>(source.lines.size()))
        return diagnostic(exprFile, 1, static_cast<int>(spec.file.size()) + 2,
                          spec.file + " has no line " + std::to_string(spec.line) + ": it has " +
                              std::to_string(source.lines.size()),
                          spec.text);
    const std::string& text = source.lines[static_cast<size_t>(spec.line) - 1];
    size_t k = 0;
    while (k < tokens.size() && tokens[k].line < spec.line)
        ++k;
    if (k == tokens.size() || tokens[k].line != spec.line || tokens[k].kind == TokenKind::Directive)
        return diagnostic(spec.file, spec.line, 1,
                          "line " + std::to_string(spec.line) +
                              " holds no statement to stop before (it is blank, a comment or a "
                              "directive)",
                          text);
    std::vector<size_t> match = partners(source);
    const Token& first = tokens[k];
    auto refuse = [&](const std::string& why) {
        return diagnostic(spec.file, spec.line, first.column, why, text);
    };
    bool inBody = false, opens = false;
    for (const Body& b : functionBodies(source, match)) {
        inBody = inBody || (k > b.open && k <= b.close);
        opens = opens || k == b.open;
    }
    if (opens)
        return refuse("line " + std::to_string(spec.line) +
                      " opens a function's body: the probe stops before a statement inside it");
    if (!inBody)
        return refuse("line " + std::to_string(spec.line) + " is not inside a function");
    int braces = 0;
    for (size_t i = 0; i < k; ++i) {
        if (tokens[i].text == "{")
            ++braces;
        else if (tokens[i].text == "}" && braces > 0)
            --braces;
    }
    const std::string notStart = "line " + std::to_string(spec.line) +
                                 " does not start a statement: the probe stops before a "
                                 "statement's first line";
    // A closing brace's depth is that after it: the line ends a block, and the probe stops
    // where the block ends.
    const int depth = first.text == "}" ? first.depth + 1 : first.depth;
    if (depth != braces || first.text == "else")
        return refuse(notStart);
    const Token& prev = tokens[k - 1];
    bool body = false;  // an if's, a loop's or an else's statement without braces
    if (prev.text == ")") {
        size_t open = match[k - 1];
        body = open > 0 && open < tokens.size() &&
               (tokens[open - 1].text == "if" || tokens[open - 1].text == "while" ||
                tokens[open - 1].text == "for");
        if (!body)
            return refuse(notStart);
    } else if (prev.text == "else" || prev.text == "do") {
        body = true;
    } else if (prev.text != "{" && prev.text != "}" && prev.text != ";") {
        return refuse(notStart);
    }
    if (!body) {
        insertBefore(edits, k, capture);
        return "";
    }
    size_t end = tokens.size();
    if (first.text == "{") {
        end = match[k];
    } else if (first.text == "if" || first.text == "for" || first.text == "while" ||
               first.text == "do") {
        return refuse("this statement is the body of the one before, with no braces around it: "
                      "put braces around it to probe it");
    } else {
        for (size_t i = k; i < tokens.size() && end == tokens.size(); ++i) {
            if (tokens[i].text == ";" && tokens[i].depth == first.depth)
                end = i;
        }
    }
    if (end == tokens.size())
        return refuse(notStart);
    insertBefore(edits, k, "{ " + capture);
    insertAfter(edits, end, " }");
    return "";
}

/* The learner's writes of gl_FragColor and gl_FragData go to the probe's own variables, which
   main hands on at each of its ends with the value; true when gl_FragData was used. */
bool renameOutputs(Edits& edits)
{
    bool data = false;
    for (size_t i = 0; i < edits.source->tokens.size(); ++i) {
        const Token& t = edits.source->tokens[i];
        if (t.kind != TokenKind::Identifier)
            continue;
        if (t.text == "gl_FragColor" || t.text == "gl_FragData") {
            data = data || t.text == "gl_FragData";
            edits.list.push_back({offsetOf(edits, t),
                                  t.text == "gl_FragColor" ? "kolory_probe_colour"
                                                           : "kolory_probe_data",
                                  t.text.size()});
        }
    }
    // A macro's body is no token of the source's: `#define OUT gl_FragColor` is renamed in place.
    const std::string& text = edits.source->text;
    for (size_t start : edits.lineStarts) {
        const size_t first = text.find_first_not_of(" \t", start);
        if (first == std::string::npos || text[first] != '#')
            continue;
        const size_t end = std::min(text.find('\n', start), text.size());
        for (const char* name : {"gl_FragColor", "gl_FragData"}) {
            const std::string word = name;
            for (size_t at = text.find(word, first); at < end; at = text.find(word, at + 1)) {
                const size_t after = at + word.size();
                if ((at > 0 && isWordByte(text[at - 1])) ||
                    (after < text.size() && isWordByte(text[after])))
                    continue;
                data = data || word == "gl_FragData";
                edits.list.push_back({at, word == "gl_FragColor" ? "kolory_probe_colour"
                                                                  : "kolory_probe_data",
                                      word.size()});
            }
        }
    }
    return data;
}

}  // namespace

ProbeSpec parseSpec(const std::string& text)
{
    static const std::regex placed("^(kolor\\.(?:frag|vert)):([0-9]{1,9}):(.*)$");
    std::smatch m;
    ProbeSpec spec;
    spec.text = text;
    if (std::regex_match(text, m, placed)) {
        spec.file = m[1];
        spec.placed = true;
        spec.line = std::atoi(m[2].str().c_str());
        spec.expression = m[3];
    } else {
        spec.file = "kolor.frag";
        spec.expression = text;
        spec.malformed = text.rfind("kolor.frag:", 0) == 0 || text.rfind("kolor.vert:", 0) == 0;
    }
    return spec;
}

std::string describePlace(const ProbeSpec& spec)
{
    if (!spec.placed)
        return "where main of kolor.frag ends";
    return "just before " + spec.file + ":" + std::to_string(spec.line);
}

Rewrite rewritePair(const ProbeSpec& spec, const std::string& vertText, const std::string& fragText)
{
    Rewrite result;
    if (spec.malformed) {
        result.error = diagnostic(exprFile, 1, 12,
                                  "after the file's name come the line's number and ':', then "
                                  "the expression, as kolor.frag:12:EXPR",
                                  spec.text);
        return result;
    }
    result.error = checkExpression(spec.expression);
    if (!result.error.empty())
        return result;
    const bool vertexMode = spec.file == "kolor.vert";
    Source vert = readSource("kolor.vert", vertText, true);
    Source frag = readSource("kolor.frag", fragText, false);
    const Source& target = vertexMode ? vert : frag;

    // A name alone that is declared with brackets after it is an array.
    Source exprTokens = readSource(exprFile, spec.expression, false);
    if (exprTokens.tokens.size() == 1 && exprTokens.tokens[0].kind == TokenKind::Identifier) {
        size_t d = declaration(target, exprTokens.tokens[0].text);
        if (d + 1 < target.tokens.size() && target.tokens[d + 1].text == "[") {
            result.error = diagnostic(exprFile, 1, exprTokens.tokens[0].column,
                                      "'" + spec.expression +
                                          "' is an array, which the probe does not show: probe "
                                          "one element, as " + spec.expression + "[0]",
                                      spec.expression);
            return result;
        }
    }

    // The expression reads what the shader wrote under the names it was given.
    {
        size_t at = 0;
        for (const Token& t : exprTokens.tokens) {
            const size_t from = static_cast<size_t>(t.column) - 1;
            for (; at < from; ++at) {
                result.inserted += spec.expression[at];
                result.columns.push_back(static_cast<int>(at) + 1);
            }
            std::string name = t.text;
            if (!vertexMode && t.kind == TokenKind::Identifier && name == "gl_FragColor")
                name = "kolory_probe_colour";
            else if (!vertexMode && t.kind == TokenKind::Identifier && name == "gl_FragData")
                name = "kolory_probe_data";
            for (size_t i = 0; i < name.size(); ++i) {
                result.inserted += name[i];
                result.columns.push_back(t.column + static_cast<int>(std::min(i, t.text.size() - 1)));
            }
            at = from + t.text.size();
        }
        for (; at < spec.expression.size(); ++at) {
            result.inserted += spec.expression[at];
            result.columns.push_back(static_cast<int>(at) + 1);
        }
    }
    const std::string marker = "\x02";
    const std::string capture =
        "kolory_probe_value = kolory_probe_of((" + marker + ")); kolory_probe_reached = 1.0; ";
    Edits fragEdits = editsOf(frag), vertEdits = editsOf(vert);
    std::vector<size_t> fragMatch = partners(frag), vertMatch = partners(vert);
    size_t fragMain = functionDefinition(frag, "main");
    size_t vertMain = functionDefinition(vert, "main");
    // A pair without main does not build: it is copied as it is, and kolory says why.
    if (fragMain == frag.tokens.size() || vertMain == vert.tokens.size() ||
        firstCodeToken(frag) == frag.tokens.size() || firstCodeToken(vert) == vert.tokens.size()) {
        result.vert = vertText;
        result.frag = fragText;
        return result;
    }
    if (vertexMode) {
        std::string error = captureBeforeLine(vertEdits, spec, capture);
        if (!error.empty()) {
            result.error = error;
            return result;
        }
        insertBefore(vertEdits, firstCodeToken(vert), helpers(true));
        size_t open = vertMatch[vertMain + 1] + 1;
        insertAfter(vertEdits, open, std::string(" ") + initValue);
    } else if (spec.placed) {
        std::string error = captureBeforeLine(fragEdits, spec, capture);
        if (!error.empty()) {
            result.error = error;
            return result;
        }
    }

    bool data = renameOutputs(fragEdits);
    std::string fragHelpers = vertexMode ? helpers(true) : helpers(false);
    if (vertexMode) {
        // The fragment shader only reads the varyings: the overloads that write them stay in
        // the vertex shader.
        fragHelpers = "varying vec4 kolory_probe_value; varying float kolory_probe_type; "
                      "varying float kolory_probe_reached; ";
    }
    fragHelpers += "vec4 kolory_probe_colour; ";
    if (data)
        fragHelpers += "vec4 kolory_probe_data[gl_MaxDrawBuffers]; ";
    insertBefore(fragEdits, firstCodeToken(frag), fragHelpers);

    size_t open = fragMatch[fragMain + 1] + 1, close = fragMatch[open];
    std::string init = " kolory_probe_colour = vec4(0.0); ";
    if (!vertexMode)
        init += initValue;
    insertAfter(fragEdits, open, init);
    std::string handOn = std::string(data ? "gl_FragData[0] = kolory_probe_data[0]; "
                                          : "gl_FragData[0] = kolory_probe_colour; ") +
                         "gl_FragData[1] = kolory_probe_value; gl_FragData[2] = vec4(1.0, "
                         "kolory_probe_type, kolory_probe_reached, 1.0); ";
    if (!spec.placed)
        handOn = capture + handOn;
    for (size_t i = open + 1; i < close; ++i) {
        if (frag.tokens[i].text != "return" || frag.tokens[i].kind != TokenKind::Identifier)
            continue;
        size_t end = i;
        while (end < close && frag.tokens[end].text != ";")
            ++end;
        insertBefore(fragEdits, i, "{ " + handOn);
        insertAfter(fragEdits, end, " }");
    }
    insertBefore(fragEdits, close, handOn);

    std::vector<Placement> placed;
    result.vert = applyEdits(vertEdits, "kolor.vert", marker, result.inserted, placed);
    result.frag = applyEdits(fragEdits, "kolor.frag", marker, result.inserted, placed);
    result.placements = placed;
    return result;
}

std::string explainDiagnostics(const ProbeSpec& spec, const Rewrite& rewrite,
                               const std::string& checkerOutput)
{
    static const std::regex located(
        "^(?:.*/)?(kolor\\.(?:vert|frag)):([0-9]+):([0-9]+): (error|warning|note): (.*)$");
    std::istringstream in(checkerOutput);
    std::string line, out, block, elsewhere;
    int column = 0;   // of the block's diagnostic within the expression; 0: not in it
    int shown = 0;    // the lines shown under it so far: the source line, then the caret
    auto endBlock = [&] {
        // Each copy of the expression gives the same lines.
        if (!block.empty() && out.find(block) == std::string::npos)
            out += block;
        block.clear();
    };
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, located)) {
            // Under a diagnostic, the checker may show the line it is about and a caret.
            const bool caret = line.find_first_not_of(" ^~") == std::string::npos;
            if (column && shown == 0 && !caret) {
                block += "    " + spec.expression + "\n";
                shown = 1;
            } else if (column && shown == 1 && caret) {
                block += "    " + std::string(static_cast<size_t>(column) - 1, ' ') + "^\n";
                shown = 2;
            }
            continue;
        }
        endBlock();
        column = 0;
        shown = 0;
        const int l = std::atoi(m[2].str().c_str()), c = std::atoi(m[3].str().c_str());
        for (const Placement& p : rewrite.placements) {
            if (p.file == m[1].str() && p.line == l && c >= p.column &&
                c < p.column + static_cast<int>(rewrite.inserted.size()))
                column = rewrite.columns[static_cast<size_t>(c - p.column)];
        }
        if (!column) {
            if (m[4] == "error" && elsewhere.empty())
                elsewhere = m[5];
            continue;
        }
        block = exprFile + std::string(":1:") + std::to_string(column) + ": " + m[4].str() + ": " +
                m[5].str() + "\n";
    }
    endBlock();
    if (out.empty()) {
        // The overloads that carry a value out take the types the probe shows: another type
        // finds none.
        static const std::regex noOverload("`kolory_probe_of\\(([^)]*)\\)'");
        std::smatch type;
        std::string why = elsewhere.empty() ? "the probe's copy of the pair does not build"
                                            : elsewhere;
        if (std::regex_search(elsewhere, type, noOverload))
            why = "'" + spec.expression + "' is a " + type[1].str() +
                  ", which the probe does not show: it shows a float, an int, a bool or a "
                  "vector of them";
        out = diagnostic(exprFile, 1, 1, why, spec.expression);
    }
    return out;
}
