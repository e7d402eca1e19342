// A shader's source as tokens with their places, for finding what a driver's message is about.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class TokenKind : std::uint8_t { Identifier, Number, Punctuation, Directive, Other };

struct Token {
    TokenKind kind = TokenKind::Other;
    std::string text;  // a directive's name with its '#', as "#version"
    int line = 0;      // from 1
    int column = 0;    // from 1, in bytes
    int depth = 0;     // brackets open before it
};

struct Source {
    std::string path;  // as the user named it
    std::string text;
    bool vertex = false;
    std::vector<std::string> lines;  // without their line ends
    std::vector<Token> tokens;       // directives' own words left out, but for #version's
    // Found once when the source is read: a diagnostic looks them up, and a log may hold
    // thousands of diagnostics.
    std::vector<std::string> declared;
    std::vector<std::string> varyings;
    std::vector<size_t> holders;  // for each token, the bracket that holds it, or tokens.size()
    int version = 110;    // of its #version line; 0 for a number that is none
    std::string profile;  // the word after the number, if any
};

/* The lines of TEXT without their line ends, LF or CR LF. */
std::vector<std::string> splitLines(const std::string& text);

Source readSource(const std::string& path, const std::string& text, bool vertex);

/* The token at or else just after LINE:COLUMN; tokens.size() when there is none. */
size_t tokenAt(const Source& source, int line, int column);

/* The index of the bracket that closes the one at OPEN, or tokens.size(). */
size_t closingBracket(const Source& source, size_t open);

/* The '(' whose brackets hold token K directly, or 0 when K stands in none, or in another
   kind of bracket first. */
size_t enclosingParenthesis(const Source& source, size_t k);

/* Where NAME is declared: the token of the name after a type, or tokens.size(). */
size_t declaration(const Source& source, const std::string& name);

/* The names that the source declares, or only those declared `varying`. */
const std::vector<std::string>& declaredNames(const Source& source, bool varyingsOnly);

/* The name token of the definition of the function NAME, or tokens.size(). */
size_t functionDefinition(const Source& source, const std::string& name);

/* The name token of the first function defined, or tokens.size(). */
size_t firstFunctionDefinition(const Source& source);

bool isTypeName(const std::string& word);
bool isIntLiteral(const Token& token);

/* The #version number, 110 when there is none; its profile word, if any. */
int glslVersion(const Source& source, std::string* profile = nullptr);
