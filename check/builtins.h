// The built-in variables and functions of GLSL 1.10 and 1.20, the names a learner may have meant.
#pragma once

#include <string>
#include <vector>

/* A built-in variable: its type ("vec4", "mat3", a struct's name, "int" for a constant), the
   stages that have it, whether a shader may write it there, and whether it is an array. */
struct BuiltinVariable {
    const char* name = "";
    const char* type = "";
    bool vertex = false;
    bool fragment = false;
    bool writableInVertex = false;
    bool writableInFragment = false;
    bool array = false;
};

/* The built-ins that a vertex or a fragment shader can name. */
const std::vector<std::string>& builtinNames(bool vertex);

/* True for a built-in of GLSL 1.10 or 1.20 of either kind of shader. */
bool isBuiltin(const std::string& name);

/* The built-in variable NAME of either stage; nullptr when there is none. */
const BuiltinVariable* builtinVariable(const std::string& name);

/* Whether a shader of the stage has the built-in NAME, variable or function. */
bool stageHas(const std::string& name, bool vertex);

/* A built-in function or variable that GLSL 1.20 added, which 1.10 does not have. */
bool isGlsl120Builtin(const std::string& name);

/* What the built-in function NAME returns for arguments of these types; empty when unknown. */
std::string builtinReturnType(const std::string& name, const std::vector<std::string>& arguments);

/* The type of the member FIELD of the built-in struct type TYPE; empty when it has none. */
std::string builtinField(const std::string& type, const std::string& field);

/* The members of the built-in struct type TYPE; none for any other type. */
std::vector<std::string> builtinFields(const std::string& type);
