// What the rules use to read a source's tokens and to put notes and fix-its at them.
#include "place.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

std::string quotedName(const std::string& message, size_t from)
{
    size_t open = message.find_first_of("`'", from);
    if (open == std::string::npos)
        return "";
    size_t close = message.find('\'', open + 1);
    return close == std::string::npos ? "" : message.substr(open + 1, close - open - 1);
}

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

void noteHere(Diagnostic& d, const std::string& text, std::vector<Fix> fixes)
{
    d.notes.push_back(Note{d.file, d.line, d.column, text, std::move(fixes)});
}

void noteAt(Diagnostic& d, const Source& file, const Token& token, const std::string& text,
            std::vector<Fix> fixes)
{
    d.notes.push_back(Note{&file, token.line, token.column, text, std::move(fixes)});
}

std::vector<Fix> replacing(const Source& src, size_t from, size_t to, const std::string& text)
{
    const std::vector<Token>& t = src.tokens;
    if (from >= to || to > t.size() || t[from].line != t[to - 1].line)
        return {};
    return {Fix{t[from].line, t[from].column,
                t[to - 1].column + static_cast<int>(t[to - 1].text.size()), text}};
}

std::vector<Fix> inserting(int line, int column, const std::string& text)
{
    return {Fix{line, column, column, text}};
}

std::string sourceText(const Source& src, size_t from, size_t to)
{
    const std::vector<Token>& t = src.tokens;
    if (from >= to || to > t.size() || t[from].line != t[to - 1].line)
        return "";
    const std::string& line = src.lines[t[from].line - 1];
    size_t begin = t[from].column - 1;
    size_t end = t[to - 1].column - 1 + t[to - 1].text.size();
    return end - begin > 60 ? "" : line.substr(begin, end - begin);
}

size_t openingBracket(const Source& src, size_t close)
{
    const std::vector<Token>& t = src.tokens;
    for (size_t i = close; i-- > 0;) {
        if (t[i].depth == t[close].depth && (t[i].text == "(" || t[i].text == "["))
            return i;
    }
    return t.size();
}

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
        i = t[i].text == "." ? i + 2 : closingBracket(src, i) + 1;
    }
    return std::min(i, t.size());
}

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

std::string swizzled(const Source& src, size_t from, size_t to, const std::string& swizzle)
{
    std::string text = sourceText(src, from, to);
    if (text.empty())
        return "";
    const std::vector<Token>& t = src.tokens;
    // A name, a call, or either with its indices and fields, takes a swizzle as it is.
    bool single = to == from + 1 || (from > 0 && t[from].kind == TokenKind::Identifier &&
                                     operandAfter(src, from - 1) == to);
    return (single ? text : "(" + text + ")") + swizzle;
}

std::string padding(int have, int need)
{
    std::string out;
    for (int i = have; i < need; ++i)
        out += i == 3 ? ", 1.0" : ", 0.0";
    return out;
}

bool coreProfile(const Source& src)
{
    std::string profile;
    int version = glslVersion(src, &profile);
    return version >= 150 && profile != "compatibility";
}

std::string assignedType(const Source& src, const Structure& mine, size_t k)
{
    const std::vector<Token>& t = src.tokens;
    size_t from = statementStart(src, k);
    // Within brackets, as an argument, the value is what they make of it.
    if (k < t.size() && from < t.size() && t[k].depth != t[from].depth)
        return "";
    for (size_t p = from; p < k && p < t.size(); ++p) {
        if (t[p].text == "=" && t[p].depth == t[from].depth)
            return typeOf(src, mine, operandBefore(src, p), p);
    }
    return "";
}

namespace {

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

std::string valueFor(const Source& src, const Structure& mine, const std::string& type, const std::string& target)
{
    static const char* const named[][4] = {
        // stage (v, f or b for both), target's type, target, the value
        {"f", "vec4", "gl_FragColor", "gl_Color"}, {"v", "vec4", "gl_FrontColor", "gl_Color"},
        {"v", "vec4", "gl_Position", "ftransform()"}};
    for (const auto& n : named) {
        if (target == n[2] && (n[0][0] == 'v') == src.vertex)
            return n[3];
    }
    const std::string& wanted = type;
    if (wanted.empty())
        return "";
    bool normal = target == "n" || target == "N" || nameHas(target, {"norm"});
    bool position = target == "p" || nameHas(target, {"pos", "vert", "eye"});
    bool coordinate = nameHas(target, {"uv", "tex", "coord"});
    bool colour = nameHas(target, {"col"});
    if (src.vertex) {
        static const char* const guessed[][3] = {
            {"n", "vec3", "gl_NormalMatrix * gl_Normal"}, {"p", "vec4", "gl_ModelViewMatrix * gl_Vertex"},
            {"p", "vec3", "vec3(gl_ModelViewMatrix * gl_Vertex)"}, {"t", "vec2", "gl_MultiTexCoord0.st"},
            {"t", "vec4", "gl_MultiTexCoord0"}, {"c", "vec4", "gl_Color"}, {"c", "vec3", "gl_Color.rgb"}};
        for (const auto& g : guessed) {
            char kind = g[0][0];
            bool says = (kind == 'n' && normal) || (kind == 'p' && position) || (kind == 't' && coordinate) ||
                        (kind == 'c' && colour);
            if (says && wanted == g[1])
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
        bool alike = (normal && (v->name == "n" || v->name == "N" || nameHas(v->name, {"norm"}))) ||
                     (position && nameHas(v->name, {"pos", "vert", "eye"})) ||
                     (coordinate && nameHas(v->name, {"uv", "tex", "coord"})) ||
                     (colour && nameHas(v->name, {"col"}));
        if (alike || same.size() == 1)
            return normal && wanted == "vec3" ? "normalize(" + v->name + ")" : v->name;
    }
    return "";
}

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

std::string valueOfType(const std::string& type, const std::string& name)
{
    bool time = nameHas(name, {"time", "frame"});
    std::string one = time ? "0" : "1";
    std::string size = type.size() == 4 || type.size() == 5 ? type.substr(type.size() - 1) : "";
    if (type == "float")
        return one + ".0";
    if (type == "int")
        return one;
    if (type == "bool")
        return time ? "false" : "true";
    if ((type.compare(0, 3, "vec") == 0 || type.compare(0, 3, "mat") == 0) && size >= "2" && size <= "4")
        return type + "(" + one + ".0)";
    if (type.compare(0, 4, "ivec") == 0 && size >= "2" && size <= "4")
        return type + "(" + one + ")";
    return "";
}

std::string passThroughMain(bool vertex)
{
    return vertex ? "void main() { gl_FrontColor = gl_Color; gl_Position = ftransform(); }"
                  : "void main() { gl_FragColor = gl_Color; }";
}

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
