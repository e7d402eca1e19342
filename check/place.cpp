// What the rules use to read a source's tokens and to put notes and fix-its at them.
#include "place.h"

#include "builtins.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

// Reads names out of driver messages, finds operands and expressions in a token list, proposes
// GLSL values by type and name, and attaches notes with fixes to a diagnostic. Token ranges are
// half open, and a search that finds nothing mostly answers with the token count or an empty
// string, which callers test before they go on. The value helpers build on each other: meaningOf
// reads a name, valueFor turns that into a value, and exampleValue tries the variables in scope
// before it falls back on valueFor and a fixed table.
bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Accepts a backquote or an apostrophe as the opening mark but only an apostrophe as the closing
// one: "lacks `main'" gives "main". An unclosed quote gives an empty name.
std::string quotedName(const std::string& message, size_t from)
{
    size_t open = message.find_first_of("`'", from);
    if (open == std::string::npos)
        return "";
    size_t close = message.find('\'', open + 1);
    return close == std::string::npos ? "" : message.substr(open + 1, close - open - 1);
}

// Takes the word right behind the prefix, with or without an opening backquote, up to a space,
// comma or quote: "shader varying vPos not written" gives "vPos" for the prefix "shader varying ".
// Without such an end it runs to the end of the message.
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

// Changes the position only, not the file, so the token must come from the file the diagnostic
// already names.
void moveTo(Diagnostic& d, const Token& token)
{
    d.line = token.line;
    d.column = token.column;
}

namespace {

/* "put '#version N' on the first line" said of a file that has a #version line already:
   that line is the one to write anew. */
std::string versionWordsFor(const Source* file, const std::string& text)
{
    const std::string put = "put '#version ";
    size_t at = text.find(put);
    // The search for the end starts at the phrase found, so an earlier "on the first line" in the
    // text is not paired with it.
    size_t end = at == std::string::npos ? at : text.find("' on the first line", at);
    if (end == std::string::npos || !file)
        return text;
    const std::vector<Token>& t = file->tokens;
    for (size_t v = 0; v + 1 < t.size(); ++v) {
        // The version number must stand on the directive's own line, or there is nothing to quote
        // as the old version.
        if (t[v].text == "#version" && t[v + 1].line == t[v].line) {
            std::string wanted = text.substr(at + put.size() - 9, end - (at + put.size() - 9));
            std::string said = text.substr(0, at);
            said += "write '";
            said += wanted;
            said += "' for '#version ";
            said += t[v + 1].text;
            said += "' on line ";
            said += std::to_string(t[v].line);
            said += text.substr(end + std::string("' on the first line").size());
            return said;
        }
    }
    return text;
}

}  // namespace

// Copies the diagnostic's position as it is now, so moveTo has to come before this call; a later
// move leaves the note where it was.
void noteHere(Diagnostic& d, const std::string& text, std::vector<Fix> fixes)
{
    d.notes.push_back(Note{d.file, d.line, d.column, versionWordsFor(d.file, text), std::move(fixes)});
}

// The note keeps the address of the source, which must outlive the diagnostic. The fixes must be
// meant for that same source, since they carry no file.
void noteAt(Diagnostic& d, const Source& file, const Token& token, const std::string& text,
            std::vector<Fix> fixes)
{
    d.notes.push_back(Note{&file, token.line, token.column, versionWordsFor(&file, text), std::move(fixes)});
}

// Covers the tokens from FROM up to, not including, TO. A range that is empty or spreads over
// lines gives no fix, as a Fix holds one line, and the note then stands without one. A token "foo"
// at column 5 gives columns 5 to 8.
std::vector<Fix> replacing(const Source& src, size_t from, size_t to, const std::string& text)
{
    const std::vector<Token>& t = src.tokens;
    if (from >= to || to > t.size() || t[from].line != t[to - 1].line)
        return {};
    return {Fix{t[from].line, t[from].column,
                t[to - 1].column + static_cast<int>(t[to - 1].text.size()), text}};
}

// Equal start and end columns replace nothing, so the text goes in before that column.
std::vector<Fix> inserting(int line, int column, const std::string& text)
{
    return {Fix{line, column, column, text}};
}

// Quotes the tokens with the spacing the file has. An empty range, one over several lines or one
// longer than 60 bytes gives "", which callers take to mean that it cannot be quoted.
std::string sourceText(const Source& src, size_t from, size_t to)
{
    const std::vector<Token>& t = src.tokens;
    if (from >= to || to > t.size() || t[from].line != t[to - 1].line)
        return "";
    const std::string& line = src.lines[t[from].line - 1];
    // Columns count from 1, string positions from 0.
    size_t begin = t[from].column - 1;
    size_t end = t[to - 1].column - 1 + t[to - 1].text.size();
    return end - begin > 60 ? "" : line.substr(begin, end - begin);
}

// Relies on both brackets of a pair having the same depth, so the nearest opening one at that
// depth to the left is the partner. CLOSE must be the index of a token; the token count comes back
// when there is no partner.
size_t openingBracket(const Source& src, size_t close)
{
    const std::vector<Token>& t = src.tokens;
    bool brace = close < t.size() && t[close].text == "}";
    for (size_t i = close; i-- > 0;) {
        if (t[i].depth == t[close].depth && (brace ? t[i].text == "{" : t[i].text == "(" || t[i].text == "["))
            return i;
    }
    return t.size();
}

// Walks left from the operator at P to the first token of the operand that ends there, and gives P
// itself when none does. For `texture2D(s, uv).rgb * x` it passes `rgb`, the dot and the bracket
// pair, and ends at `texture2D`.
size_t operandBefore(const Source& src, size_t p)
{
    const std::vector<Token>& t = src.tokens;
    size_t start = p;
    while (start > 0) {
        const Token& last = t[start - 1];
        if (last.kind == TokenKind::Identifier || last.kind == TokenKind::Number) {
            --start;
        } else if (last.text == ")" || last.text == "]") {
            size_t open = openingBracket(src, start - 1);
            if (open >= t.size())
                return p;
            start = open;
            // The name before a bracket is the called function or the indexed array and belongs to
            // the operand. In `return (a + b)` it is a keyword and stays out.
            if (start > 0 && t[start - 1].kind == TokenKind::Identifier &&
                t[start - 1].text != "return")
                --start;
        } else {
            break;
        }
        // Only a swizzle's or a member's owner lies further to the left.
        if (start == 0 || t[start - 1].text != ".")
            break;
        --start;
    }
    return start;
}

// The mirror of operandBefore: gives the token after the operand that follows P, with its signs,
// call, indices and fields. P + 1 means that no operand follows, and dotOfProduct tests for just
// that.
size_t operandAfter(const Source& src, size_t p)
{
    const std::vector<Token>& t = src.tokens;
    size_t i = p + 1;
    while (i < t.size() && (t[i].text == "-" || t[i].text == "+" || t[i].text == "!"))
        ++i;
    if (i >= t.size())
        return i;
    if (t[i].kind == TokenKind::Identifier) {
        ++i;
        if (i < t.size() && t[i].text == "(")
            i = closingBracket(src, i) + 1;
    } else if (t[i].kind == TokenKind::Number) {
        ++i;
    } else if (t[i].text == "(") {
        i = closingBracket(src, i) + 1;
    } else {
        return p + 1;
    }
    while (i < t.size() && (t[i].text == "." || t[i].text == "[")) {
        // A dot and the name after it are two tokens; an index is skipped as a whole.
        i = t[i].text == "." ? i + 2 : closingBracket(src, i) + 1;
    }
    // The steps above may jump past the last token when the source ends in the middle of an
    // operand.
    return std::min(i, t.size());
}

// Ends at a separator of the same depth or where the depth falls below that of the start. In
// `vec4(gl_Normal, 0.0)`, from `gl_Normal`, that is the comma; commas inside deeper brackets are
// passed over.
size_t expressionEnd(const Source& src, size_t from)
{
    const std::vector<Token>& t = src.tokens;
    if (from >= t.size())
        return from;
    int depth = t[from].depth;
    for (size_t i = from; i < t.size(); ++i) {
        if (t[i].depth < depth)
            return i;
        if (t[i].depth == depth && (t[i].text == "," || t[i].text == ";" || t[i].text == ":" ||
                                    t[i].text == "?" || t[i].text == "{" || t[i].text == "}"))
            return i;
    }
    return t.size();
}

// Finds the first product of two float vectors of the same type within the range and writes it as
// a dot product: `n * l` with two vec3 gives "dot(n, l)". FOUND and FOUNDEND are set only on
// success, so they mean nothing when the result is empty.
std::string dotOfProduct(const Source& src, const Structure& mine, size_t from, size_t to, size_t& found,
                         size_t& foundEnd)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = from + 1; i + 1 < to && i < t.size(); ++i) {
        if (t[i].text != "*")
            continue;
        size_t a = operandBefore(src, i), b = operandAfter(src, i);
        // Both operands must lie wholly within the range, and neither may be empty.
        if (a < from || a >= i || b > to || b <= i + 1)
            continue;
        std::string left = typeOf(src, mine, a, i), right = typeOf(src, mine, i + 1, b);
        std::string x = sourceText(src, a, i), y = sourceText(src, i + 1, b);
        // Four characters beginning with "vec" let vec2, vec3 and vec4 through but not ivec3 or an
        // unknown type. An operand that sourceText cannot quote rules the product out too.
        if (left != right || left.size() != 4 || left.compare(0, 3, "vec") != 0 || x.empty() || y.empty())
            continue;
        found = a;
        foundEnd = b;
        return std::string("dot(").append(x).append(", ").append(y).append(")");
    }
    return "";
}

std::string swizzled(const Source& src, size_t from, size_t to, const std::string& swizzle)
{
    std::string text = sourceText(src, from, to);
    if (text.empty())
        return "";
    const std::vector<Token>& t = src.tokens;
    // `-v.xyz` is the negated swizzle.
    if (t[from].text == "-" && from + 1 < to && operandAfter(src, from) == to)
        return "-" + swizzled(src, from + 1, to, swizzle);
    // A name, a call, or either with its indices and fields, takes a swizzle as it is.
    bool single = to == from + 1 || (from > 0 && t[from].kind == TokenKind::Identifier &&
                                     operandAfter(src, from - 1) == to);
    // A swizzle of a swizzle is one swizzle: 'gl_Color.rgb' and '.x' make 'gl_Color.r'.
    if (single && to >= from + 3 && t[to - 2].text == ".") {
        const std::string& letters = t[to - 1].text;
        std::string taken;
        // Starts at 1 to skip the dot. Each letter is turned into its place in its set, then into
        // the letter at that place of the old swizzle: ".zy" on "rgb" gives "bg".
        for (size_t i = 1; i < swizzle.size(); ++i) {
            size_t index = std::string::npos;
            for (const char* set : {"xyzw", "rgba", "stpq"})
                index = std::min(index, std::string(set).find(swizzle[i]));
            // The old swizzle has no such component. The short result fails the length test below,
            // and the new swizzle is appended instead.
            if (index >= letters.size())
                break;
            taken += letters[index];
        }
        // A field of a struct can stand after the dot as well; it counts as a swizzle only if its
        // letters all come from one set.
        bool swizzles = false;
        for (const char* set : {"xyzw", "rgba", "stpq"})
            swizzles = swizzles || letters.find_first_not_of(set) == std::string::npos;
        if (swizzles && taken.size() + 1 == swizzle.size())
            return text.substr(0, text.size() - letters.size()) + taken;
    }
    // A compound expression needs brackets, or the swizzle would bind to its last operand alone:
    // `a + b` becomes `(a + b).x`.
    return (single ? text : "(" + text + ")") + swizzle;
}

std::string padding(int have, int need)
{
    std::string out;
    for (int i = have; i < need; ++i)
        out += i == 3 ? ", 1.0" : ", 0.0";
    return out;
}

// A version of 150 or later counts as core unless it says compatibility, so "#version 330" without
// a profile does too, while 130 does not.
bool coreProfile(const Source& src)
{
    std::string profile;
    int version = glslVersion(src, &profile);
    // OpenGL ES's GLSL, 1.00 and 3.00 es, has none of them either.
    return (version >= 150 && profile != "compatibility") || version == 100 || profile == "es";
}

// The type on the left of the assignment whose value contains token K, or "" when K is on the left
// side itself or there is no assignment.
std::string assignedType(const Source& src, const Structure& mine, size_t k)
{
    const std::vector<Token>& t = src.tokens;
    size_t from = statementStart(src, k);
    // Within brackets, as an argument, the value is what they make of it.
    if (k < t.size() && from < t.size() && t[k].depth != t[from].depth)
        return "";
    for (size_t p = from; p < k && p < t.size(); ++p) {
        // An equals sign within brackets is not the statement's own, so the depth has to match.
        if (t[p].text == "=" && t[p].depth == t[from].depth)
            return typeOf(src, mine, operandBefore(src, p), p);
    }
    return "";
}

namespace {

// Compares without regard to case by lowering the name only, so the parts must be given in lower
// case. A part may stand anywhere: "vNormal" has "norm".
bool nameHas(const std::string& name, std::initializer_list<const char*> parts)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* part : parts) {
        if (lower.find(part) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

// The order decides for names with two hints: "vertNormal" is 'n', since "norm" is tested before
// "vert". 0 means that the name says nothing.
char meaningOf(const std::string& name)
{
    if (name == "n" || name == "N" || nameHas(name, {"norm"}))
        return 'n';
    if (name == "p" || nameHas(name, {"pos", "vert", "eye"}))
        return 'p';
    if (nameHas(name, {"uv", "tex", "coord"}))
        return 't';
    if (nameHas(name, {"col"}))
        return 'c';
    return 0;
}

// Built-in targets are matched by name first, whatever TYPE is. Otherwise type and name must both
// fit, and "" says that there is no good guess, so that callers can name the wanted type instead.
std::string valueFor(const Source& src, const Structure& mine, const std::string& type, const std::string& target)
{
    static const char* const named[][4] = {
        // stage (v, f or b for both), target's type, target, the value
        {"f", "vec4", "gl_FragColor", "gl_Color"}, {"v", "vec4", "gl_FrontColor", "gl_Color"},
        {"v", "vec4", "gl_Position", "ftransform()"}};
    for (const auto& n : named) {
        // A row counts only in its own stage: its 'v' must agree with whether the source is the
        // vertex shader.
        if (target == n[2] && (n[0][0] == 'v') == src.vertex)
            return n[3];
    }
    const std::string& wanted = type;
    if (wanted.empty())
        return "";
    char meaning = meaningOf(target);
    if (src.vertex) {
        static const char* const guessed[][3] = {
            {"n", "vec3", "gl_NormalMatrix * gl_Normal"}, {"p", "vec4", "gl_ModelViewMatrix * gl_Vertex"},
            {"p", "vec3", "vec3(gl_ModelViewMatrix * gl_Vertex)"}, {"t", "vec2", "gl_MultiTexCoord0.st"},
            {"t", "vec4", "gl_MultiTexCoord0"}, {"c", "vec4", "gl_Color"}, {"c", "vec3", "gl_Color.rgb"}};
        for (const auto& g : guessed) {
            // "vNormal" as a vec3 gives the transformed normal; as a vec4 it matches no row, and
            // no value is made up.
            if (meaning != 0 && meaning == g[0][0] && wanted == g[1])
                return g[2];
        }
        return "";
    }
    // In kolor.frag: the varying of that type whose name says the same, or the only one.
    std::vector<const Variable*> same;
    for (const Variable& v : mine.variables) {
        if ((v.storage == Storage::Varying || v.storage == Storage::In) && v.type == wanted && !v.array)
            same.push_back(&v);
    }
    for (const Variable* v : same) {
        // A lone varying of the type is taken whatever its name. Interpolation between vertices
        // changes a normal's length, hence the normalize.
        if ((meaning != 0 && meaningOf(v->name) == meaning) || same.size() == 1)
            return meaning == 'n' && wanted == "vec3" ? "normalize(" + v->name + ")" : v->name;
    }
    return "";
}

namespace {

/* The kind of value that NAME says it holds: 'n' a normal, 'p' a position, 't' a texture
   coordinate, 'v' the direction to the eye, 'r' a reflected one, 'c' a colour, 'l' a light's
   direction, 'd' how lit it is; ' ' when it says none. */
char kindOf(const std::string& name)
{
    // A colour is not returned yet, because the tests below must see the name first: "lightColor"
    // is to come out as light, not as a colour.
    char meaning = meaningOf(name);
    if (meaning == 'n' || meaning == 'p' || meaning == 't')
        return meaning;
    if (name == "v" || name == "V" || nameHas(name, {"view"}))
        return 'v';
    if (name == "r" || name == "R" || nameHas(name, {"refl"}))
        return 'r';
    // "lightDir" and a plain "l" are directions; "lightColor" has none of the direction words and
    // is 'd'.
    if (name == "l" || name == "L" || nameHas(name, {"light", "lightdir", "tolight"}))
        return nameHas(name, {"dir", "vec", "to"}) || name.size() == 1 ? 'l' : 'd';
    if (nameHas(name, {"diff", "lambert", "intens", "bright", "shade", "facing", "lit"}))
        return 'd';
    if (name == "c" || nameHas(name, {"col", "tint", "base", "albedo", "frag"}))
        return 'c';
    return ' ';
}

/* The variables that hold a value at token K, the last declared first: parameters, consts,
   locals and globals given one where they are declared, and in kolor.frag its varyings. */
std::vector<const Variable*> valuesInScope(const Source& src, const Structure& mine, size_t k)
{
    std::vector<const Variable*> out;
    const std::vector<Token>& t = src.tokens;
    // K may be the token count, for a place at the end of the file. The token list must not be
    // empty, or the subtraction wraps round.
    size_t statement = statementStart(src, std::min(k, t.size() - 1));
    for (const Variable& v : mine.variables) {
        bool holds = v.storage == Storage::Parameter || v.storage == Storage::Const ||
                     ((v.storage == Storage::Local || v.storage == Storage::Global) && v.initialiser < t.size()) ||
                     (!src.vertex && (v.storage == Storage::Varying || v.storage == Storage::In));
        // Declared before the statement begins, so a variable is not offered in its own
        // initialiser. The comparison with variableAt drops one that an inner declaration of the
        // same name hides.
        if (holds && !v.array && v.token < statement && variableAt(mine, v.name, k) == &v)
            out.push_back(&v);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

// Goes from the closest fit to the most general: fixed answers, a variable in scope, a lighting
// term, valueFor, then a constant or built-in of the type. "" is left for types without a row in
// the last table, such as samplers.
std::string exampleValue(const Source& src, const Structure& mine, const std::string& type,
                         const std::string& target, size_t k)
{
    // The position kolory's matrices give, whatever the file has worked out.
    if (target == "gl_Position" && type == "vec4" && src.vertex)
        return "ftransform()";
    // The ambient term of a tutorial's lighting: a little of the colour.
    if (nameHas(target, {"ambient"}) && (type == "vec3" || type == "vec4"))
        return type == "vec3" ? "0.1 * gl_Color.rgb" : "0.1 * gl_Color";
    std::vector<const Variable*> scope = valuesInScope(src, mine, k);
    // Not the names the statement reads already: `mix(cool, ..., 0.5)` wants another.
    const std::vector<Token>& t = src.tokens;
    size_t from = statementStart(src, std::min(k, t.size() - 1)), to = statementEnd(src, std::min(k, t.size() - 1));
    scope.erase(std::remove_if(scope.begin(), scope.end(),
                               [&](const Variable* v) {
                                   for (size_t i = from; i < to && i < t.size(); ++i) {
                                       if (t[i].text == v->name)
                                           return true;
                                   }
                                   return false;
                               }),
                scope.end());
    char wanted = target == "gl_FragColor" || target == "gl_FrontColor" ? 'c' : kindOf(target);
    // The variable of TYPE that fits: one whose name says what the target's does, else, for a
    // target that says nothing or a colour, the last declared colour, or number.
    auto find = [&](const std::string& of, char kind) -> const Variable* {
        // The scope lists the last declared first, so the first candidate kept here is the latest
        // one.
        const Variable* any = nullptr;
        for (const Variable* v : scope) {
            if (v->type != of || v->name == target)
                continue;
            char says = kindOf(v->name);
            // Two names that both say nothing do not agree on anything, so ' ' is no match.
            if (says == kind && kind != ' ')
                return v;
            // A vector whose name says nothing is no guess for a colour; a number may scale one.
            if ((says == ' ' && of == "float") || says == 'c' || says == 'd')
                any = any ? any : v;
        }
        return wanted == ' ' || wanted == 'c' || wanted == 'd' ? any : nullptr;
    };
    // A colour is dimmed by a number in scope. With `vec3 base` and `float diffuse` for
    // gl_FragColor, and no vec4 that fits, the result is "vec4(base * diffuse, 1.0)".
    const Variable* scale = wanted == 'c' ? find("float", 'd') : nullptr;
    std::string times = scale ? " * " + scale->name : "";
    if (type == "vec4" || type == "vec3") {
        // The exact type is preferred; a vec3 is widened with 1.0, and a vec4 is cut to three
        // components.
        const Variable* same = find(type, wanted);
        const Variable* three = type == "vec4" ? find("vec3", wanted) : nullptr;
        const Variable* four = type == "vec3" ? find("vec4", wanted) : nullptr;
        if (same && wanted == 'n' && type == "vec3")
            return "normalize(" + same->name + ")";
        if (same)
            return same->name + times;
        if (three)
            return "vec4(" + three->name + times + ", 1.0)";
        if (four)
            return four->name + (wanted == 'c' ? ".rgb" : ".xyz") + times;
    }
    // Brightness from a normal and a light direction: the dot product is negative on the side
    // turned away, and max holds it at 0.0. Both vectors must be in scope.
    if (type == "float" && wanted == 'd') {
        const Variable* normal = nullptr;
        const Variable* light = nullptr;
        for (const Variable* v : scope) {
            if (v->type == "vec3" && kindOf(v->name) == 'n' && !normal)
                normal = v;
            else if (v->type == "vec3" && kindOf(v->name) == 'l' && !light)
                light = v;
        }
        if (normal && light)
            return "max(dot(" + (normal->name) + ", " + light->name + "), 0.0)";
    }
    if (const Variable* same = type == "vec2" || componentCount(type) == 1 ? find(type, wanted) : nullptr)
        return same->name;
    // How lit it is, as a grey: the term a sum of colours still lacks (`vec3(spec)`).
    if (scale && type == "vec3")
        return "vec3(" + scale->name + ")";
    if (scale && type == "vec4")
        return "vec4(vec3(" + scale->name + "), 1.0)";
    // A built-in's name says what it holds only for a value of its own type.
    const BuiltinVariable* builtin = builtinVariable(target);
    // With a vec3 wanted for gl_FragColor, valueFor would answer by name with the vec4 gl_Color.
    // The empty target makes it go by type alone.
    std::string given = valueFor(src, mine, type, builtin && builtin->type != type ? "" : target);
    if (!given.empty())
        return given;
    static const char* const fallback[][3] = {
        // stage (v, f or b for both), type, the value
        {"b", "vec4", "gl_Color"}, {"b", "vec3", "gl_Color.rgb"}, {"f", "vec2", "gl_FragCoord.xy / 400.0"},
        {"v", "vec2", "gl_Vertex.xy"}, {"b", "float", "1.0"}, {"b", "int", "4"}, {"f", "bool", "gl_Color.r > 0.5"},
        {"v", "bool", "gl_Normal.z > 0.0"},
        {"v", "mat3", "gl_NormalMatrix"}, {"v", "mat4", "gl_ModelViewMatrix"}, {"f", "mat3", "mat3(1.0)"},
        {"f", "mat4", "mat4(1.0)"}, {"b", "mat2", "mat2(1.0)"}};
    // The first row that fits the type and the stage wins; 'b' is tested first because it would
    // otherwise read as "not vertex".
    for (const auto& f : fallback) {
        if (type == f[1] && (f[0][0] == 'b' || (f[0][0] == 'v') == src.vertex))
            return f[2];
    }
    return "";
}

// Name and type must both match a row: "aTexCoord" as a vec2 gives "gl_MultiTexCoord0.st", while a
// normal declared as vec4 gives "". Rows are tried from the top, so their order matters for a name
// with two hints.
std::string fedAttribute(const std::string& name, const std::string& type)
{
    static const char* const fed[][3] = {
        // what the name says, its type, the built-in
        {"pos", "vec4", "gl_Vertex"}, {"pos", "vec3", "gl_Vertex.xyz"}, {"vert", "vec4", "gl_Vertex"},
        {"vert", "vec3", "gl_Vertex.xyz"}, {"norm", "vec3", "gl_Normal"}, {"col", "vec4", "gl_Color"},
        {"col", "vec3", "gl_Color.rgb"}, {"uv", "vec2", "gl_MultiTexCoord0.st"},
        {"tex", "vec2", "gl_MultiTexCoord0.st"}, {"coord", "vec2", "gl_MultiTexCoord0.st"},
        {"uv", "vec4", "gl_MultiTexCoord0"}, {"tex", "vec4", "gl_MultiTexCoord0"}};
    for (const auto& f : fed) {
        if (type == f[1] && nameHas(name, {f[0]}))
            return f[2];
    }
    return "";
}

// A plain starting value: 0 or false for names about time or frames, otherwise 1 or true. Types
// without a rule, such as samplers and bvec3, give "".
std::string valueOfType(const std::string& type, const std::string& name)
{
    bool time = nameHas(name, {"time", "frame"});
    std::string one = time ? "0" : "1";
    // The last character of a name of 4 or 5 letters is the size: "3" for vec3 and ivec3. The
    // range tests below throw out those that end in something else.
    std::string size = type.size() == 4 || type.size() == 5 ? type.substr(type.size() - 1) : "";
    if (type == "float")
        return one + ".0";
    if (type == "int")
        return one;
    if (type == "bool")
        return time ? "false" : "true";
    // A matrix built from the single number 1.0 is the identity, so mat4(1.0) leaves what it
    // multiplies as it is.
    if ((type.compare(0, 3, "vec") == 0 || type.compare(0, 3, "mat") == 0) && size >= "2" && size <= "4")
        return type + "(" + one + ".0)";
    if (type.compare(0, 4, "ivec") == 0 && size >= "2" && size <= "4")
        return type + "(" + one + ")";
    return "";
}

// One line without a line break at its end; who inserts it adds that. The vertex form writes
// gl_FrontColor because the fragment shader's gl_Color is made from it.
std::string passThroughMain(bool vertex)
{
    return vertex ? "void main() { gl_FrontColor = gl_Color; gl_Position = ftransform(); }"
                  : "void main() { gl_FragColor = gl_Color; }";
}

// Renames by spelling alone, in every scope, the declaration included. The columns are those of
// the unchanged source, so several fixes on one line have to be applied from right to left.
std::vector<Fix> renamingAll(const Source& src, const std::string& name, const std::string& written)
{
    std::vector<Fix> fixes;
    for (size_t i = 0; i < src.tokens.size(); ++i) {
        if (src.tokens[i].kind == TokenKind::Identifier && src.tokens[i].text == name) {
            std::vector<Fix> one = replacing(src, i, i + 1, written);
            fixes.insert(fixes.end(), one.begin(), one.end());
        }
    }
    return fixes;
}
