// A shader's source as tokens with their places, for finding what a driver's message is about.
#include "source.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The cast to unsigned char is needed because passing a negative char to isalpha is undefined, and
// bytes above 127 are negative where char is signed.
bool isWordStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/* Operators of two characters, so that `==` is never taken for an assignment. */
bool isPairOperator(const char* at)
{
    static const char* const pairs[] = {"==", "!=", "<=", ">=", "&&", "||", "^^", "++", "--",
                                        "+=", "-=", "*=", "/=", "%=", "<<", ">>", "&=", "|=",
                                        "^="};
    // At the last character of the text, at[1] is the terminating zero, which matches no pair, so
    // the lookahead stays in bounds. An operator of three characters comes apart: `<<=` becomes
    // `<<` and `=`.
    for (const char* pair : pairs) {
        if (at[0] == pair[0] && at[1] == pair[1])
            return true;
    }
    return false;
}

// A name counts as declared when the token just before it is a built-in type, so function names
// and parameters are included, and a name declared twice is listed twice.
void findDeclarations(Source& source)
{
    const std::vector<Token>& tokens = source.tokens;
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Identifier || !isTypeName(tokens[i - 1].text))
            continue;
        source.declared.push_back(tokens[i].text);
        bool varying = false;
        // Walks back over the qualifiers in front of the type and stops at the first token that is
        // not an identifier, such as the `;` of the previous statement. In `varying highp vec2 uv`
        // it passes `highp`, meets `varying`, and uv enters both lists.
        for (size_t q = i - 1; q > 0 && tokens[q - 1].kind == TokenKind::Identifier; --q)
            varying = varying || tokens[q - 1].text == "varying";
        if (varying)
            source.varyings.push_back(tokens[i].text);
    }
}

}  // namespace

// A newline ends a line rather than starting another, so "a\n" gives one line and "a\n\nb" gives
// three, the second empty. Empty text gives none.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

// Reads the text in one pass that drops comments and keeps only the name of each directive other
// than #version. The declarations, bracket holders and version are then taken from the finished
// tokens, so those steps must come after the loop.
Source readSource(const std::string& path, const std::string& text, bool vertex)
{
    Source source;
    source.path = path;
    source.text = text;
    source.vertex = vertex;
    source.lines = splitLines(text);

    int depth = 0;
    int line = 1;
    size_t lineStart = 0;
    bool lineHasToken = false;
    bool inVersion = false;  // the words of a #version line are kept, those of others not
    bool inDirective = false;
    const char* s = text.c_str();  // zero-terminated, so that looking one ahead is safe
    size_t i = 0;
    // NEXT is the offset of the new line's first character; columns are counted from it, so a
    // wrong value would shift every token on that line.
    auto newLine = [&](size_t next) {
        ++line;
        lineStart = next;
        lineHasToken = false;
        inDirective = inVersion = false;
    };
    while (i < text.size()) {
        char c = s[i];
        if (c == '\n') {
            newLine(++i);
            continue;
        }
        // A backslash at the end of a line moves the line count on but leaves the directive flags
        // alone, so the second line of a long #define is still skipped as part of it.
        if (c == '\\' && (s[i + 1] == '\n' || (s[i + 1] == '\r' && s[i + 2] == '\n'))) {
            i += s[i + 1] == '\n' ? 2 : 3;
            ++line;
            lineStart = i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            ++i;
            continue;
        }
        if (c == '/' && s[i + 1] == '/') {
            // Stops in front of the newline, so that the top of the loop counts the line and ends
            // any directive.
            while (i < text.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && s[i + 1] == '*') {
            i += 2;
            while (i < text.size() && !(s[i] == '*' && s[i + 1] == '/')) {
                if (s[i] == '\n')
                    newLine(i + 1);
                ++i;
            }
            // A comment that is never closed runs to the end of the text, and i must not step past
            // it.
            i = i < text.size() ? i + 2 : i;
            continue;
        }
        // Columns start at 1 and count bytes, a tab being one. The depth stored here is the one
        // before the token itself has any effect.
        Token token{TokenKind::Other, "", line, static_cast<int>(i - lineStart) + 1, depth};
        size_t start = i;
        // Only a `#` that is first on its line opens a directive. Blanks after it are left out of
        // the token's text, so `#  version` is still compared as "#version".
        if (c == '#' && !lineHasToken) {
            ++i;
            while (s[i] == ' ' || s[i] == '\t')
                ++i;
            size_t word = i;
            while (isWordChar(s[i]))
                ++i;
            token.kind = TokenKind::Directive;
            token.text = "#" + text.substr(word, i - word);
            inDirective = true;
            inVersion = token.text == "#version";
            source.tokens.push_back(token);
            lineHasToken = true;
            continue;
        }
        if (isWordStart(c)) {
            while (isWordChar(s[i]))
                ++i;
            token.kind = TokenKind::Identifier;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // One '.' at most, before any exponent: `0.5.` is a number and a '.'.
            bool point = false;
            // Letters are taken too, which covers suffixes and exponents; a sign is taken only
            // right after an e. In `1.5e-3` the point sets the flag, the e lets the minus through,
            // and the 3 ends one single token.
            while (isWordChar(s[i]) || (s[i] == '.' && !point) ||
                   ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))) {
                point = point || s[i] == '.' || s[i] == 'e' || s[i] == 'E';
                ++i;
            }
            token.kind = TokenKind::Number;
        } else if (std::strchr("(){}[];,.=+-*/%<>!&|^~?:", c) != nullptr) {
            i += isPairOperator(s + i) ? 2 : 1;
            token.kind = TokenKind::Punctuation;
        } else {
            ++i;
        }
        token.text = text.substr(start, i - start);
        lineHasToken = true;
        // The rest of a directive is dropped before the depth is touched, so an unpaired bracket
        // in a #define cannot upset the nesting of the code around it.
        if (inDirective && !inVersion)
            continue;
        // Both brackets of a pair carry the depth outside them: in `f(a)` the depths are 0, 0, 1,
        // 0. closingBracket relies on this. A stray closing bracket leaves the depth at 0, never
        // below.
        if (token.text == ")" || token.text == "]" || token.text == "}")
            token.depth = depth = depth > 0 ? depth - 1 : 0;
        else if (token.text == "(" || token.text == "[" || token.text == "{")
            ++depth;
        source.tokens.push_back(token);
    }
    findDeclarations(source);
    // Each token gets the index of the innermost bracket around it, or the token count when there
    // is none. A closing bracket is popped first, so it shares its opener's holder: `f(a)` alone
    // gives 4, 4, 1, 4.
    std::vector<size_t> open;
    for (size_t i = 0; i < source.tokens.size(); ++i) {
        const std::string& text = source.tokens[i].text;
        if ((text == ")" || text == "]" || text == "}") && !open.empty())
            open.pop_back();
        source.holders.push_back(open.empty() ? source.tokens.size() : open.back());
        if (text == "(" || text == "[" || text == "{")
            open.push_back(i);
    }
    // The #version and its profile, asked for by many diagnostics.
    const std::vector<Token>& tokens = source.tokens;
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].text != "#version" || tokens[i + 1].kind != TokenKind::Number)
            continue;
        // The profile must stand on the same line, or the first word of the code below would be
        // taken for it. `#version 330 core` gives 330 and "core".
        if (i + 2 < tokens.size() && tokens[i + 2].line == tokens[i].line)
            source.profile = tokens[i + 2].text;
        const std::string& number = tokens[i + 1].text;
        // More than four characters count as version 0, which also keeps atoi within the range of
        // int.
        source.version = number.size() <= 4 ? std::atoi(number.c_str()) : 0;
        break;
    }
    return source;
}

size_t tokenAt(const Source& source, int line, int column)
{
    // The tokens stand in the order of their places, so the first one at or after the place
    // is found by halving: a log of thousands of diagnostics asks once for each.
    const std::vector<Token>& tokens = source.tokens;
    // A token still counts when the place falls inside it: one of five characters at column 5 is
    // found for columns 5 to 9, and column 10 gives the next. Past the last token the result is
    // the token count.
    auto found = std::partition_point(tokens.begin(), tokens.end(), [&](const Token& t) {
        return !(t.line > line ||
                 (t.line == line && t.column + static_cast<int>(t.text.size()) > column));
    });
    return static_cast<size_t>(found - tokens.begin());
}

// Inner pairs lie deeper, so the first closing bracket at the opener's own depth is its partner.
// Returns the token count when the bracket is never closed.
size_t closingBracket(const Source& source, size_t open)
{
    const std::vector<Token>& tokens = source.tokens;
    for (size_t i = open + 1; i < tokens.size(); ++i) {
        if (tokens[i].depth == tokens[open].depth && tokens[i].kind == TokenKind::Punctuation &&
            (tokens[i].text == ")" || tokens[i].text == "]" || tokens[i].text == "}"))
            return i;
    }
    return tokens.size();
}

// Only the innermost bracket is looked at: for `i` in `f(a[i])` that is `[`, so the answer is 0.
// Here 0 means none, unlike the other searches, which return the token count.
size_t enclosingParenthesis(const Source& source, size_t k)
{
    const std::vector<Token>& t = source.tokens;
    size_t open = k < source.holders.size() ? source.holders[k] : t.size();
    return open < t.size() && t[open].text == "(" ? open : 0;
}

// Matches whole words, case included; names of structs are not known here. "void" must stay in the
// list for functionDefinition to find `void main`.
bool isTypeName(const std::string& word)
{
    static const char* const types[] = {
        "void", "bool", "int", "uint", "float", "double", "vec2", "vec3", "vec4", "ivec2",
        "ivec3", "ivec4", "uvec2", "uvec3", "uvec4", "bvec2", "bvec3", "bvec4", "mat2", "mat3",
        "mat4", "mat2x2", "mat2x3", "mat2x4", "mat3x2", "mat3x3", "mat3x4", "mat4x2", "mat4x3",
        "mat4x4", "sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler1DShadow",
        "sampler2DShadow", "sampler2DRect"};
    for (const char* type : types) {
        if (word == type)
            return true;
    }
    return false;
}

// `3` and `3u` pass, while `3.`, `3e2` and `3f` do not.
bool isIntLiteral(const Token& token)
{
    return token.kind == TokenKind::Number &&
           token.text.find_first_of(".eEfF") == std::string::npos;
}

// Gives the first match in the order of the file, whatever its scope, or the token count when
// there is none.
size_t declaration(const Source& source, const std::string& name)
{
    const std::vector<Token>& tokens = source.tokens;
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i].text == name && tokens[i].kind == TokenKind::Identifier &&
            isTypeName(tokens[i - 1].text))
            return i;
    }
    return tokens.size();
}

// The reference points into SOURCE, so it must not outlive it.
const std::vector<std::string>& declaredNames(const Source& source, bool varyingsOnly)
{
    return varyingsOnly ? source.varyings : source.declared;
}

// An empty NAME matches any function. Returns the index of the name, not of its return type, or
// the token count when nothing matches.
size_t functionDefinition(const Source& source, const std::string& name)
{
    const std::vector<Token>& tokens = source.tokens;
    for (size_t i = 1; i + 1 < tokens.size(); ++i) {
        if (tokens[i].depth != 0 || tokens[i].kind != TokenKind::Identifier ||
            !isTypeName(tokens[i - 1].text) || tokens[i + 1].text != "(" ||
            (!name.empty() && tokens[i].text != name))
            continue;
        // A prototype has `;` after its parameters and is passed over; only a `{` there makes it a
        // definition. An unclosed list gives the token count, which fails the bounds test.
        size_t close = closingBracket(source, i + 1);
        if (close + 1 < tokens.size() && tokens[close + 1].text == "{")
            return i;
    }
    return tokens.size();
}

size_t firstFunctionDefinition(const Source& source)
{
    return functionDefinition(source, "");
}

// PROFILE may be null when the caller wants only the number.
int glslVersion(const Source& source, std::string* profile)
{
    if (profile)
        *profile = source.profile;
    return source.version;
}
