// What a shader declares and the types of its expressions, read from its tokens alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "source.h"

enum class Storage : std::uint8_t { Local, Parameter, Global, Const, Uniform, Varying, Attribute, In, Out };

struct Variable {
    std::string name;
    std::string type;  // as written: "vec3", "sampler2D", a struct's name
    Storage storage = Storage::Local;
    size_t token = 0;        // the name's token
    size_t scopeEnd = 0;     // the token that ends its scope; tokens.size() for a global
    bool array = false;
    size_t initialiser = 0;  // the first token after '=', or tokens.size()
};

struct Function {
    std::string name;
    std::string returnType;
    std::vector<std::string> parameters;  // their types
    size_t token = 0;      // the name's token
    size_t bodyOpen = 0;   // its '{', or tokens.size() for a prototype
    size_t bodyClose = 0;  // its '}', or tokens.size()
};

struct Structure {
    std::vector<Variable> variables;
    std::vector<Function> functions;
    std::vector<std::string> names;  // of them all, for the names that were meant
    std::map<std::string, std::vector<size_t>> byName;  // each name's variables, in order
    // The names found near a misspelt one, kept for the log that asks again; and how many
    // were looked for, since each look reads every name.
    mutable std::map<std::string, std::vector<std::string>> nearest;
    mutable size_t searches = 0;
};

Structure readStructure(const Source& source);

/* The variable NAME that is in scope at token AT, the innermost; nullptr when none is. */
const Variable* variableAt(const Structure& structure, const std::string& name, size_t at);

/* The first variable named NAME anywhere, at any scope; nullptr when none. */
const Variable* anyVariable(const Structure& structure, const std::string& name);

/* The first function named NAME that the file declares or defines; nullptr when none. */
const Function* functionNamed(const Structure& structure, const std::string& name);

/* The function whose body holds token AT; nullptr at file scope. */
const Function* enclosingFunction(const Structure& structure, size_t at);

/* The type of the expression of tokens [FROM, TO): "float", "vec3", "int", "bool", ...;
   empty when it cannot be told. */
std::string typeOf(const Source& source, const Structure& structure, size_t from, size_t to);

/* The number of components of a scalar or vector type; 0 for any other. */
int componentCount(const std::string& type);

/* True for float and its vectors and matrices: where an int is never taken in GLSL 1.10. */
bool isFloatType(const std::string& type);

/* The first token of the statement that holds token K, and the token that ends it (its ';',
   or the bracket that closes around it). */
size_t statementStart(const Source& source, size_t k);
size_t statementEnd(const Source& source, size_t k);

/* The first token of the declaration whose name is token NAME: its type, or the qualifiers
   before the type; NAME itself when no type stands before it. */
size_t declarationStart(const Source& source, size_t name);

/* Whether the name at token I, or a component of it, is given a value there: assigned,
   stepped by ++ or --, or handed to a function that may write it. */
bool writtenAt(const Source& source, size_t i);

/* Whether the variable V, or a component of it, is given a value anywhere in SOURCE. */
bool isAssigned(const Source& source, const std::string& name);

/* Whether NAME is read anywhere in SOURCE other than where it is declared or assigned whole. */
bool isRead(const Source& source, const std::string& name);
