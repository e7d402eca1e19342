// Where a driver's message belongs in the source, and the note that says what to do about it.
#include "remedy.h"

#include <algorithm>
#include <vector>

#include "builtins.h"
#include "spelling.h"

namespace {

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

/* The first name quoted in a message, `so' or 'so'; empty when there is none. */
std::string quotedName(const std::string& message, size_t from = 0)
{
    size_t open = message.find_first_of("`'", from);
    if (open == std::string::npos)
        return "";
    size_t close = message.find('\'', open + 1);
    return close == std::string::npos ? "" : message.substr(open + 1, close - open - 1);
}

/* The word after PREFIX in the message, as "vec3" after "of type ". */
std::string wordAfter(const std::string& message, const std::string& prefix)
{
    size_t at = message.find(prefix);
    if (at == std::string::npos)
        return "";
    at += prefix.size();
    if (at < message.size() && message[at] == '`')
        ++at;
    size_t end = message.find_first_of(" ,'`", at);
    return message.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void moveTo(Diagnostic& d, const Token& token)
{
    d.line = token.line;
    d.column = token.column;
}

void noteHere(Diagnostic& d, const std::string& text)
{
    d.notes.push_back(Note{d.file, d.line, d.column, text, {}});
}

void noteAt(Diagnostic& d, const Source& file, const Token& token, const std::string& text)
{
    d.notes.push_back(Note{&file, token.line, token.column, text, {}});
}

/* Where the statement or declaration that holds token K ends: its ';', or the bracket that
   closes around it. */
size_t statementEnd(const Source& src, size_t k)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = k; i < t.size(); ++i) {
        if (t[i].depth < t[k].depth)
            return i;
        if (t[i].depth == t[k].depth && (t[i].text == ";" || t[i].text == "{" || t[i].text == "}"))
            return i;
    }
    return t.size();
}

/* The text of tokens [FROM, TO) as written, when they stand on one short line. */
std::string sourceText(const Source& src, size_t from, size_t to)
{
    const std::vector<Token>& t = src.tokens;
    if (from >= to || to > t.size() || t[from].line != t[to - 1].line)
        return "";
    const std::string& line = src.lines[t[from].line - 1];
    size_t begin = t[from].column - 1;
    size_t end = t[to - 1].column - 1 + t[to - 1].text.size();
    return end - begin > 40 ? "" : line.substr(begin, end - begin);
}

/* The value [FROM, TO) as an operand of a swizzle: in brackets unless it is one name or call. */
std::string swizzled(const Source& src, size_t from, size_t to, const std::string& swizzle)
{
    std::string text = sourceText(src, from, to);
    if (text.empty())
        return "";
    const std::vector<Token>& t = src.tokens;
    bool single = to == from + 1 ||
                  (t[from].kind == TokenKind::Identifier && t[from + 1].text == "(" &&
                   closingBracket(src, from + 1) == to - 1);
    return (single ? text : "(" + text + ")") + swizzle;
}

std::string asFloat(const Token& literal)
{
    return literal.text + ".0";
}

/* The remedy for a value of type FROM where TO is wanted, the value being tokens [begin, end). */
void conversionNote(Diagnostic& d, const Source& src, const std::string& from,
                    const std::string& to, size_t begin, size_t end)
{
    const std::vector<Token>& t = src.tokens;
    if (begin >= end)
        return;
    if (from == "int" && to == "float" && end == begin + 1 && isIntLiteral(t[begin])) {
        noteHere(d, "write '" + asFloat(t[begin]) + "': GLSL 1.10 does not turn an int into a float");
        return;
    }
    if (from == "vec3" && to == "vec4") {
        std::string text = sourceText(src, begin, end);
        noteHere(d, "write 'vec4(" + (text.empty() ? "..." : text) +
                        ", 1.0)' to make it a vec4, with an alpha of 1.0");
        return;
    }
    // The swizzle that keeps the first components, and the other letters that say the same.
    static const char* const swizzles[][4] = {{"vec4", "vec3", ".rgb", ".xyz"},
                                              {"vec4", "vec2", ".xy", ""},
                                              {"vec3", "vec2", ".xy", ""},
                                              {"vec4", "float", ".x", ""},
                                              {"vec3", "float", ".x", ""},
                                              {"vec2", "float", ".x", ""}};
    for (const auto& s : swizzles) {
        if (from != s[0] || to != s[1])
            continue;
        std::string text = swizzled(src, begin, end, s[2]);
        if (text.empty())
            return;
        std::string note = "write '";
        note.append(text).append("'");
        if (*s[3])
            note.append(" (or '").append(s[3]).append("')");
        note.append(" to take the ").append(to).append(" that the ").append(from);
        noteHere(d, note.append(" begins with"));
        return;
    }
}

/* An assignment or initialiser: the error at the value, with the remedy for its type. */
void placeValue(Diagnostic& d, const Source& src, size_t k, const std::string& from,
                const std::string& to)
{
    const std::vector<Token>& t = src.tokens;
    size_t end = statementEnd(src, k);
    size_t value = k;
    while (value < end && !(t[value].depth == t[k].depth && t[value].text == "="))
        ++value;
    if (++value >= end)
        return;
    moveTo(d, t[value]);
    conversionNote(d, src, from, to, value, end);
}

/* An arithmetic operator with an int literal on one side and no int literal on the other. */
void placeIntOperand(Diagnostic& d, const Source& src, size_t k)
{
    const std::vector<Token>& t = src.tokens;
    size_t end = statementEnd(src, k);
    for (size_t i = k + 1; i + 1 < end; ++i) {
        if (t[i].depth == t[k].depth && t[i].text == ",")
            return;
        if (t[i].depth != t[k].depth || t[i].text.size() != 1 ||
            std::string("+-*/").find(t[i].text) == std::string::npos)
            continue;
        bool before = isIntLiteral(t[i - 1]), after = isIntLiteral(t[i + 1]);
        if (before == after)
            continue;
        const Token& literal = before ? t[i - 1] : t[i + 1];
        moveTo(d, literal);
        noteHere(d, "write '" + asFloat(literal) + "': GLSL 1.10 does not turn an int into a float");
        return;
    }
}

/* A built-in function called with an int literal: in GLSL 1.10 and 1.20 they all take floats. */
void noteIntArgument(Diagnostic& d, const Source& src, size_t k, const std::string& function)
{
    const std::vector<Token>& t = src.tokens;
    if (!isBuiltin(function) || glslVersion(src) >= 130)
        return;
    for (size_t i = k; i + 1 < t.size() && t[i].line == t[k].line; ++i) {
        if (t[i].text != function || t[i + 1].text != "(")
            continue;
        size_t close = closingBracket(src, i + 1);
        for (size_t a = i + 2; a + 1 <= close && close < t.size(); ++a) {
            bool whole = (t[a - 1].text == "(" || t[a - 1].text == ",") &&
                         (t[a + 1].text == ")" || t[a + 1].text == ",");
            if (whole && t[a].depth == t[i + 1].depth + 1 && isIntLiteral(t[a])) {
                noteAt(d, src, t[a],
                       "write '" + asFloat(t[a]) + "': " + function + " takes floats in GLSL " +
                           (glslVersion(src) >= 120 ? "1.20" : "1.10"));
                return;
            }
        }
        return;
    }
}

std::string textureFor(const std::string& samplerType)
{
    static const char* const lookups[][2] = {
        {"sampler1D", "texture1D"},         {"sampler2D", "texture2D"},
        {"sampler3D", "texture3D"},         {"samplerCube", "textureCube"},
        {"sampler1DShadow", "shadow1D"},    {"sampler2DShadow", "shadow2D"}};
    for (const auto& lookup : lookups) {
        if (samplerType == lookup[0])
            return lookup[1];
    }
    return "";
}

/* Whether the profile of the #version hides the compatibility built-ins. */
bool coreProfile(const Source& src)
{
    std::string profile;
    int version = glslVersion(src, &profile);
    return version >= 150 && profile != "compatibility";
}

void adviseUndeclared(Diagnostic& d, const Source& own, const Source& other, size_t k,
                      const std::string& name)
{
    const std::vector<Token>& t = own.tokens;
    if (isBuiltin(name) && coreProfile(own))
        return;  // said once at the #version line
    if (name == "texture" && glslVersion(own) < 130 && k + 2 < t.size() && t[k + 1].text == "(") {
        size_t sampler = declaration(own, t[k + 2].text);
        std::string lookup = sampler < t.size() ? textureFor(t[sampler - 1].text) : "";
        if (!lookup.empty()) {
            noteHere(d, "did you mean '" + lookup + "'? GLSL 1.10 names each lookup after its "
                        "sampler's type, here a " + t[sampler - 1].text);
            return;
        }
    }
    std::vector<std::string> candidates = builtinNames(own.vertex);
    std::vector<std::string> ownNames = declaredNames(own, false);
    std::vector<std::string> varyings = declaredNames(other, true);
    candidates.insert(candidates.end(), ownNames.begin(), ownNames.end());
    candidates.insert(candidates.end(), varyings.begin(), varyings.end());
    std::vector<std::string> meant = nearestNames(name, candidates);
    if (meant.empty())
        return;
    std::string text = "did you mean " + quotedList(meant) + "?";
    if (meant.size() == 1 && std::find(ownNames.begin(), ownNames.end(), meant[0]) == ownNames.end() &&
        std::find(varyings.begin(), varyings.end(), meant[0]) != varyings.end() &&
        !isBuiltin(meant[0]))
        text += " " + other.path + " writes it; declare it here as well, as it is declared there";
    noteHere(d, text);
}

/* The open bracket that the end of the file leaves unclosed: the innermost, unless a '{'
   inside it was closed by a '}' indented less than its own line, which is then the one the
   writer left open. */
size_t bracketLeftOpen(const Source& src)
{
    const std::vector<Token>& t = src.tokens;
    auto indent = [&](int line) {
        int width = 0;
        for (char c : src.lines[line - 1]) {
            if (c == ' ')
                ++width;
            else if (c == '\t')
                width = width / 8 * 8 + 8;
            else
                break;
        }
        return width;
    };
    std::vector<size_t> open;
    size_t suspect = t.size();
    for (size_t i = 0; i < t.size(); ++i) {
        const std::string& s = t[i].text;
        if (s == "(" || s == "[" || s == "{") {
            open.push_back(i);
        } else if ((s == ")" || s == "]" || s == "}") && !open.empty()) {
            size_t opener = open.back();
            open.pop_back();
            bool firstOnLine = i == 0 || t[i - 1].line != t[i].line;
            if (s == "}" && suspect == t.size() && firstOnLine &&
                indent(t[i].line) < indent(t[opener].line))
                suspect = opener;
        }
    }
    if (open.empty())
        return t.size();
    if (t[open.back()].text == "{" && suspect < t.size() && suspect > open.back())
        return suspect;
    return open.back();
}

}  // namespace

void placeAndAdvise(Diagnostic& d, const Source& own, const Source& other)
{
    const std::vector<Token>& t = own.tokens;
    const std::string& m = d.message;
    static const std::string bom = "\xEF\xBB\xBF";
    if (own.text.compare(0, bom.size(), bom) == 0 && d.line == 1) {
        d.notes.push_back(Note{&own, 1, 1,
                               "the file begins with a UTF-8 byte order mark (bytes EF BB BF), "
                               "which GLSL does not allow: save it without one", {}});
        return;
    }
    if (has(m, "has static recursion") && d.line == 0) {
        std::string signature = quotedName(m);
        std::string name = signature.substr(0, signature.find('('));
        name = name.substr(name.find_last_of(' ') + 1);
        size_t def = functionDefinition(own, name);
        if (def == t.size())
            return;
        moveTo(d, t[def]);
        size_t body = closingBracket(own, def + 1) + 1;
        size_t bodyEnd = closingBracket(own, body);
        for (size_t i = body + 1; i + 1 < bodyEnd && bodyEnd < t.size(); ++i) {
            if (t[i].text == name && t[i + 1].text == "(") {
                noteAt(d, own, t[i], "'" + name + "' calls itself here");
                break;
            }
        }
        return;
    }
    if (d.line < 1)
        return;
    size_t k = tokenAt(own, d.line, d.column);
    if (has(m, "unexpected end of file")) {
        if (t.empty()) {
            noteHere(d, own.text.empty()
                            ? "the file is empty: a shader needs at least 'void main() {}'"
                            : "the file holds only blanks and comments: a shader needs at "
                              "least 'void main() {}'");
            return;
        }
        size_t open = bracketLeftOpen(own);
        if (open < t.size())
            noteAt(d, own, t[open], "to match this '" + t[open].text + "'");
        return;
    }
    if (k >= t.size())
        return;
    if (t[k].text == "precision" && glslVersion(own) < 130 &&
        (has(m, "unexpected NEW_IDENTIFIER") || has(m, "reserved word"))) {
        noteHere(d, "GLSL before 1.30 has no 'precision', which is OpenGL ES's: leave the line out");
        return;
    }
    if (has(m, "syntax error, unexpected") && has(m, "expecting") &&
        (has(m, "';'") || has(m, "')'")) && k > 0) {
        const Token& previous = t[k - 1];
        d.line = previous.line;
        d.column = previous.column + static_cast<int>(previous.text.size());
        if (!has(m, "')'"))
            return;
        for (size_t j = k; j-- > 0;) {
            if (t[j].text == "(" && closingBracket(own, j) >= k) {
                noteAt(d, own, t[j], "to match this '('");
                break;
            }
        }
        return;
    }
    if (has(m, "cannot be assigned to variable of type")) {
        placeValue(d, own, k, wordAfter(m, "of type "), wordAfter(m, "variable of type "));
        return;
    }
    if (has(m, "`return' with wrong type") && t[k].text == "return" && k + 1 < t.size()) {
        moveTo(d, t[k + 1]);
        conversionNote(d, own, wordAfter(m, "wrong type "), wordAfter(m, "returning "), k + 1,
                       statementEnd(own, k + 1));
        return;
    }
    if (has(m, "could not implicitly convert operands to arithmetic operator")) {
        placeIntOperand(d, own, k);
        return;
    }
    if (has(m, "no matching function for call to")) {
        std::string call = quotedName(m);
        noteIntArgument(d, own, k, call.substr(0, call.find('(')));
        return;
    }
    if (has(m, "operator '%' is reserved")) {
        for (size_t i = k; i < statementEnd(own, k); ++i) {
            if (t[i].text == "%") {
                moveTo(d, t[i]);
                noteHere(d, "GLSL 1.10 and 1.20 have no '%': write 'mod(a, b)', which takes floats");
                break;
            }
        }
        return;
    }
    if (has(m, "qualifier in declaration of") && has(m, "only valid for function parameters")) {
        std::string qualifier = quotedName(m);
        size_t end = statementEnd(own, k);
        for (size_t i = k; i < end; ++i) {
            if (t[i].text != qualifier)
                continue;
            moveTo(d, t[i]);
            std::string word = own.vertex == (qualifier == "in") ? "attribute" : "varying";
            if (!own.vertex && qualifier == "out")
                noteHere(d, "GLSL 1.10 and 1.20 write the colour to gl_FragColor; or put "
                            "'#version 130' on the first line, which has 'out'");
            else
                noteHere(d, std::string("GLSL 1.10 and 1.20 say '")
                                .append(word)
                                .append("' here; or put '#version 130' on the first line, "
                                        "which has '")
                                .append(qualifier)
                                .append("'"));
            break;
        }
        return;
    }
    if (has(m, "in GLSL 1.10 (GLSL 1.20") && glslVersion(own) == 110) {
        size_t version = 0;
        while (version < t.size() && t[version].text != "#version")
            ++version;
        if (version < t.size())
            noteAt(d, own, t[version], "write '#version 120' here: GLSL 1.20 has it");
        else
            d.notes.push_back(
                Note{&own, 1, 1, "put '#version 120' on the first line: GLSL 1.20 has it", {}});
        return;
    }
    if (has(m, "' undeclared") || has(m, "no function with name")) {
        std::string name = quotedName(m);
        if (t[k].text == name)
            adviseUndeclared(d, own, other, k, name);
    }
}

std::vector<Diagnostic> profileDiagnostic(const std::vector<Diagnostic>& log, const Source& own)
{
    std::vector<Diagnostic> out;
    if (!coreProfile(own))
        return out;
    std::vector<std::string> hidden;
    for (const Diagnostic& d : log) {
        std::string name = quotedName(d.message);
        if ((has(d.message, "' undeclared") || has(d.message, "no function with name")) &&
            isBuiltin(name) && std::find(hidden.begin(), hidden.end(), name) == hidden.end())
            hidden.push_back(name);
    }
    if (hidden.empty())
        return out;
    std::string profile;
    int version = glslVersion(own, &profile);
    const std::vector<Token>& t = own.tokens;
    size_t at = 0;
    while (at < t.size() && t[at].text != "#version")
        ++at;
    if (at + 2 < t.size() && t[at + 2].text == profile && !profile.empty())
        at += 2;
    else if (at + 1 < t.size())
        ++at;
    std::string line = "#version " + std::to_string(version) + (profile.empty() ? "" : " " + profile);
    std::string names;
    for (size_t i = 0; i < hidden.size(); ++i)
        names.append(i == 0 ? "" : i + 1 == hidden.size() ? " and " : ", ").append(hidden[i]);
    Diagnostic d{&own, 0, 0, "error",
                 "'" + line + "' is the core profile, which has none of the compatibility "
                 "built-ins used here: " + names,
                 {}};
    if (at < t.size())
        moveTo(d, t[at]);
    noteHere(d, "write '#version " + std::to_string(version) +
                    " compatibility' (kolory's context has them), or '#version 120'");
    out.push_back(d);
    return out;
}

namespace {

/* Whether NAME is given a value anywhere in SRC: followed, past swizzles and indices, by an
   assignment. */
bool isWritten(const Source& src, const std::string& name)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].text != name || t[i].kind != TokenKind::Identifier)
            continue;
        size_t j = i + 1;
        while (j < t.size() && (t[j].text == "." || t[j].text == "[")) {
            j = t[j].text == "." ? j + 2 : closingBracket(src, j) + 1;
        }
        if (j < t.size() && t[j].text.size() <= 2 && t[j].text.back() == '=' &&
            t[j].text != "==" && t[j].text != "<=" && t[j].text != ">=" && t[j].text != "!=")
            return true;
    }
    return false;
}

Diagnostic linkError(const Source& file, const Token& token, const std::string& message)
{
    Diagnostic d{&file, 0, 0, "error", "cannot link: " + message, {}};
    moveTo(d, token);
    return d;
}

}  // namespace

std::vector<Diagnostic> placeLinkMessage(const std::string& message, const Source& vert,
                                         const Source& frag)
{
    std::vector<Diagnostic> out;
    if (has(message, "does not write to `gl_Position'")) {
        size_t main = functionDefinition(vert, "main");
        if (main < vert.tokens.size())
            out.push_back(linkError(vert, vert.tokens[main], message));
        return out;
    }
    if (has(message, "lacks `main'")) {
        const Source& file = has(message, "vertex shader") ? vert : frag;
        size_t first = firstFunctionDefinition(file);
        Diagnostic d{&file, 1, 1, "error", "cannot link: " + message, {}};
        if (first < file.tokens.size()) {
            moveTo(d, file.tokens[first]);
            if (!nearestNames("main", {file.tokens[first].text}).empty())
                noteHere(d, "name it 'main'");
        }
        out.push_back(d);
        return out;
    }
    // A varying or uniform: the error where it is declared, the note in the other file.
    std::string name;
    if (has(message, "shader varying "))
        name = wordAfter(message, "shader varying ");
    else
        name = quotedName(message);
    if (name.empty())
        return out;
    bool fragmentFirst = !has(message, "uniform");
    const Source& first = fragmentFirst ? frag : vert;
    const Source& second = fragmentFirst ? vert : frag;
    size_t here = declaration(first, name), there = declaration(second, name);
    const Source* errorFile = &first;
    const Source* noteFile = &second;
    if (here == first.tokens.size()) {
        std::swap(here, there);
        std::swap(errorFile, noteFile);
    }
    if (here == errorFile->tokens.size())
        return out;
    Diagnostic d = linkError(*errorFile, errorFile->tokens[here], message);
    const std::vector<Token>& t = noteFile->tokens;
    if (there < t.size()) {
        std::string text = "'" + name + "' is declared here as " + t[there - 1].text;
        if (has(message, "not written"))
            text = "'" + name + "' is declared here, and never written";
        noteAt(d, *noteFile, t[there], text);
    } else if (has(message, "not written")) {
        std::vector<std::string> meant = nearestNames(name, declaredNames(*noteFile, true));
        if (meant.size() == 1) {
            const Token& token = t[declaration(*noteFile, meant[0])];
            noteAt(d, *noteFile, token,
                   "'" + meant[0] + "' is " + (isWritten(*noteFile, meant[0]) ? "written" : "declared") +
                       " here; did you mean it?");
        }
    }
    out.push_back(d);
    return out;
}
