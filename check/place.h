// What the rules use to read a source's tokens and to put notes and fix-its at them.
#pragma once

#include <string>
#include <vector>

#include "remedy.h"
#include "source.h"
#include "structure.h"

/* Whether TEXT holds PART. */
bool has(const std::string& text, const char* part);

/* The first name quoted in a message, `so' or 'so'; empty when there is none. */
std::string quotedName(const std::string& message, size_t from = 0);

/* The word after PREFIX in the message, as "vec3" after "of type ". */
std::string wordAfter(const std::string& message, const std::string& prefix);

void moveTo(Diagnostic& d, const Token& token);

/* A note at the diagnostic's own place, or at TOKEN of FILE. */
void noteHere(Diagnostic& d, const std::string& text, std::vector<Fix> fixes = {});
void noteAt(Diagnostic& d, const Source& file, const Token& token, const std::string& text,
            std::vector<Fix> fixes = {});

/* The fix that writes TEXT in place of tokens [FROM, TO), which stand on one line; none when
   they do not. */
std::vector<Fix> replacing(const Source& src, size_t from, size_t to, const std::string& text);
std::vector<Fix> inserting(int line, int column, const std::string& text);

/* The text of tokens [FROM, TO) as written, when they stand on one short line; else empty. */
std::string sourceText(const Source& src, size_t from, size_t to);

/* The bracket that opens the one that closes at CLOSE. */
size_t openingBracket(const Source& src, size_t close);

/* The first token of the operand that ends just before token P: a name, a number, a call or a
   bracket, with its swizzles and indices. */
size_t operandBefore(const Source& src, size_t p);

/* The token past the operand that begins just after token P. */
size_t operandAfter(const Source& src, size_t p);

/* Where the expression that begins at FROM ends: the ',' ';' or closing bracket at its depth. */
size_t expressionEnd(const Source& src, size_t from);

/* The value [FROM, TO) with SWIZZLE: in brackets unless it is one name or call. */
std::string swizzled(const Source& src, size_t from, size_t to, const std::string& swizzle);

/* `n * l` among tokens [FROM, TO): a product of two vectors of one size, where one number was
   wanted, is their dot product. The product is [FOUND, FOUND_END); the text is 'dot(n, l)',
   empty when there is no such product. */
std::string dotOfProduct(const Source& src, const Structure& mine, size_t from, size_t to, size_t& found,
                         size_t& foundEnd);

/* ", 0.0, 1.0": what makes NEED components of HAVE, the last of a vec4 being its alpha. */
std::string padding(int have, int need);

/* Whether the #version, its profile or OpenGL ES's GLSL, hides the compatibility built-ins. */
bool coreProfile(const Source& src);

/* The type of what the statement that holds token K assigns to, the left of its '=' before
   K; empty when it assigns nothing, or K stands in brackets. */
std::string assignedType(const Source& src, const Structure& mine, size_t k);

/* What a variable's NAME says it holds: 'n' a normal, 'p' a position, 't' a texture
   coordinate, 'c' a colour; 0 when it says none of them. */
char meaningOf(const std::string& name);

/* A value of TYPE for TARGET that kolory's built-in state gives, or a varying of SRC gives,
   by what TARGET's name says it holds ('gl_NormalMatrix * gl_Normal' for a normal in
   kolor.vert); empty when nothing says. */
std::string valueFor(const Source& src, const Structure& mine, const std::string& type, const std::string& target);

/* A value of TYPE to write at token K for TARGET, as an example: one made of the variables
   that hold a value there and fit what TARGET's name says it holds ('vec4(c * diffuse, 1.0)'
   for gl_FragColor), else what valueFor gives, else the stage's built-in state of that type
   ('gl_Color'); empty for a type that has none. */
std::string exampleValue(const Source& src, const Structure& mine, const std::string& type,
                         const std::string& target, size_t k);

/* The built-in attribute that kolory feeds for an attribute NAME of TYPE, by what its name
   says it holds ('gl_Vertex.xyz' for a vec3 aPos); empty when nothing says. */
std::string fedAttribute(const std::string& name, const std::string& type);

/* A value to write for a constant of TYPE: one ('1.0', 'vec3(1.0)', 'mat4(1.0)'), or zero for
   a time that NAME says it is; empty for a type with no such value. */
std::string valueOfType(const std::string& type, const std::string& name);

/* The main that passes the colour and the position on unchanged, for a vertex or a fragment
   shader, on one line. */
std::string passThroughMain(bool vertex);

/* The fixes that write WRITTEN in place of every name NAME of SRC. */
std::vector<Fix> renamingAll(const Source& src, const std::string& name, const std::string& written);
