// The built-in variables and functions of GLSL 1.10 and 1.20, the names a learner may have meant.
#include "builtins.h"

#include <algorithm>
#include <initializer_list>

namespace {

/* Names of both kinds of shader. */
const char* const common[] = {
    // Uniform state
    "gl_ModelViewMatrix", "gl_ProjectionMatrix", "gl_ModelViewProjectionMatrix",
    "gl_TextureMatrix", "gl_NormalMatrix", "gl_ModelViewMatrixInverse",
    "gl_ProjectionMatrixInverse", "gl_ModelViewProjectionMatrixInverse",
    "gl_TextureMatrixInverse", "gl_ModelViewMatrixTranspose", "gl_ProjectionMatrixTranspose",
    "gl_ModelViewProjectionMatrixTranspose", "gl_TextureMatrixTranspose",
    "gl_ModelViewMatrixInverseTranspose", "gl_ProjectionMatrixInverseTranspose",
    "gl_ModelViewProjectionMatrixInverseTranspose", "gl_TextureMatrixInverseTranspose",
    "gl_NormalScale", "gl_DepthRange", "gl_ClipPlane", "gl_Point", "gl_FrontMaterial",
    "gl_BackMaterial", "gl_LightSource", "gl_LightModel", "gl_FrontLightModelProduct",
    "gl_BackLightModelProduct", "gl_FrontLightProduct", "gl_BackLightProduct",
    "gl_TextureEnvColor", "gl_EyePlaneS", "gl_EyePlaneT", "gl_EyePlaneR", "gl_EyePlaneQ",
    "gl_ObjectPlaneS", "gl_ObjectPlaneT", "gl_ObjectPlaneR", "gl_ObjectPlaneQ", "gl_Fog",
    // Constants
    "gl_MaxLights", "gl_MaxClipPlanes", "gl_MaxTextureUnits", "gl_MaxTextureCoords",
    "gl_MaxVertexAttribs", "gl_MaxVertexUniformComponents", "gl_MaxVaryingFloats",
    "gl_MaxVertexTextureImageUnits", "gl_MaxCombinedTextureImageUnits",
    "gl_MaxTextureImageUnits", "gl_MaxFragmentUniformComponents", "gl_MaxDrawBuffers",
    // Functions
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "pow", "exp", "log",
    "exp2", "log2", "sqrt", "inversesqrt", "abs", "sign", "floor", "ceil", "fract", "mod",
    "min", "max", "clamp", "mix", "step", "smoothstep", "length", "distance", "dot", "cross",
    "normalize", "faceforward", "reflect", "refract", "matrixCompMult", "outerProduct",
    "transpose", "lessThan", "lessThanEqual", "greaterThan", "greaterThanEqual", "equal",
    "notEqual", "any", "all", "not", "texture1D", "texture1DProj", "texture1DLod",
    "texture1DProjLod", "texture2D", "texture2DProj", "texture2DLod", "texture2DProjLod",
    "texture3D", "texture3DProj", "texture3DLod", "texture3DProjLod", "textureCube",
    "textureCubeLod", "shadow1D", "shadow2D", "shadow1DProj", "shadow2DProj", "shadow1DLod",
    "shadow2DLod", "shadow1DProjLod", "shadow2DProjLod", "noise1", "noise2", "noise3",
    "noise4"};

// Some names here, such as gl_Color and gl_TexCoord, stand in fragmentOnly as well, since both
// stages have them but not every stage's meaning of them is the same. The two lists may overlap
// with each other, because names() appends just one of them to common; a name that is also in
// common would come out twice in a stage's list.
const char* const vertexOnly[] = {
    "gl_Position", "gl_PointSize", "gl_ClipVertex", "gl_Color", "gl_SecondaryColor",
    "gl_Normal", "gl_Vertex", "gl_MultiTexCoord0", "gl_MultiTexCoord1", "gl_MultiTexCoord2",
    "gl_MultiTexCoord3", "gl_MultiTexCoord4", "gl_MultiTexCoord5", "gl_MultiTexCoord6",
    "gl_MultiTexCoord7", "gl_FogCoord", "gl_FrontColor", "gl_BackColor",
    "gl_FrontSecondaryColor", "gl_BackSecondaryColor", "gl_TexCoord", "gl_FogFragCoord",
    "ftransform"};

// Holds the fragment stage's additions to common, functions as well as variables: dFdx, dFdy and
// fwidth are known to builtinNames(false) and not to builtinNames(true). A variable added here
// also needs a row in the variables table before its type can be told.
const char* const fragmentOnly[] = {
    "gl_FragCoord", "gl_FrontFacing", "gl_FragColor", "gl_FragData", "gl_FragDepth",
    "gl_PointCoord", "gl_Color", "gl_SecondaryColor", "gl_TexCoord", "gl_FogFragCoord",
    "dFdx", "dFdy", "fwidth"};

// Joins common with the one list that belongs to the stage, common first, each in its table's
// order. It copies every name into a new vector, so builtinNames calls it once per stage and keeps
// the results.
std::vector<std::string> names(bool vertex)
{
    std::vector<std::string> all(std::begin(common), std::end(common));
    if (vertex)
        all.insert(all.end(), std::begin(vertexOnly), std::end(vertexOnly));
    else
        all.insert(all.end(), std::begin(fragmentOnly), std::end(fragmentOnly));
    return all;
}

}  // namespace

// The reference stays valid until the program's statics are destroyed, so callers can search the
// list without copying it. The lists are const and never change after they are made.
const std::vector<std::string>& builtinNames(bool vertex)
{
    // Both lists are made on the first call, whichever stage it asks for. The language runs each
    // initialiser once, even when several threads make that first call together.
    static const std::vector<std::string> vertexNames = names(true);
    static const std::vector<std::string> fragmentNames = names(false);
    return vertex ? vertexNames : fragmentNames;
}

// Asks about the exact, case-sensitive spelling, and goes through the vertex list before the
// fragment one. A true result does not say which stage has the name: gl_FragCoord passes here
// although no vertex shader has it. stageHas answers that question.
bool isBuiltin(const std::string& name)
{
    for (bool vertex : {true, false}) {
        const std::vector<std::string>& all = builtinNames(vertex);
        if (std::find(all.begin(), all.end(), name) != all.end())
            return true;
    }
    return false;
}

namespace {

// The variables with their types; a learner's value of the wrong type is told by these.
const BuiltinVariable variables[] = {
    // name, type, vertex, fragment, written in vertex, written in fragment, array
    {"gl_Position", "vec4", true, false, true, false, false},
    {"gl_PointSize", "float", true, false, true, false, false},
    {"gl_ClipVertex", "vec4", true, false, true, false, false},
    {"gl_Vertex", "vec4", true, false, false, false, false},
    {"gl_Normal", "vec3", true, false, false, false, false},
    {"gl_Color", "vec4", true, true, false, false, false},
    {"gl_SecondaryColor", "vec4", true, true, false, false, false},
    {"gl_FogCoord", "float", true, false, false, false, false},
    {"gl_MultiTexCoord0", "vec4", true, false, false, false, false},
    {"gl_MultiTexCoord1", "vec4", true, false, false, false, false},
    {"gl_MultiTexCoord2", "vec4", true, false, false, false, false},
    {"gl_MultiTexCoord3", "vec4", true, false, false, false, false},
    {"gl_MultiTexCoord4", "vec4", true, false, false, false, false},
    {"gl_MultiTexCoord5", "vec4", true, false, false, false, false},
    {"gl_MultiTexCoord6", "vec4", true, false, false, false, false},
    {"gl_MultiTexCoord7", "vec4", true, false, false, false, false},
    {"gl_FrontColor", "vec4", true, false, true, false, false},
    {"gl_BackColor", "vec4", true, false, true, false, false},
    {"gl_FrontSecondaryColor", "vec4", true, false, true, false, false},
    {"gl_BackSecondaryColor", "vec4", true, false, true, false, false},
    {"gl_TexCoord", "vec4", true, true, true, false, true},
    {"gl_FogFragCoord", "float", true, true, true, false, false},
    {"gl_FragCoord", "vec4", false, true, false, false, false},
    {"gl_FrontFacing", "bool", false, true, false, false, false},
    {"gl_FragColor", "vec4", false, true, false, true, false},
    {"gl_FragData", "vec4", false, true, false, true, true},
    {"gl_FragDepth", "float", false, true, false, true, false},
    {"gl_PointCoord", "vec2", false, true, false, false, false},
    {"gl_ModelViewMatrix", "mat4", true, true, false, false, false},
    {"gl_ProjectionMatrix", "mat4", true, true, false, false, false},
    {"gl_ModelViewProjectionMatrix", "mat4", true, true, false, false, false},
    {"gl_TextureMatrix", "mat4", true, true, false, false, true},
    {"gl_NormalMatrix", "mat3", true, true, false, false, false},
    {"gl_ModelViewMatrixInverse", "mat4", true, true, false, false, false},
    {"gl_ProjectionMatrixInverse", "mat4", true, true, false, false, false},
    {"gl_ModelViewProjectionMatrixInverse", "mat4", true, true, false, false, false},
    {"gl_ModelViewMatrixTranspose", "mat4", true, true, false, false, false},
    {"gl_ProjectionMatrixTranspose", "mat4", true, true, false, false, false},
    {"gl_ModelViewProjectionMatrixTranspose", "mat4", true, true, false, false, false},
    {"gl_ModelViewMatrixInverseTranspose", "mat4", true, true, false, false, false},
    {"gl_ProjectionMatrixInverseTranspose", "mat4", true, true, false, false, false},
    {"gl_ModelViewProjectionMatrixInverseTranspose", "mat4", true, true, false, false, false},
    {"gl_NormalScale", "float", true, true, false, false, false},
    {"gl_DepthRange", "gl_DepthRangeParameters", true, true, false, false, false},
    {"gl_ClipPlane", "vec4", true, true, false, false, true},
    {"gl_Point", "gl_PointParameters", true, true, false, false, false},
    {"gl_FrontMaterial", "gl_MaterialParameters", true, true, false, false, false},
    {"gl_BackMaterial", "gl_MaterialParameters", true, true, false, false, false},
    {"gl_LightSource", "gl_LightSourceParameters", true, true, false, false, true},
    {"gl_LightModel", "gl_LightModelParameters", true, true, false, false, false},
    {"gl_FrontLightModelProduct", "gl_LightModelProducts", true, true, false, false, false},
    {"gl_BackLightModelProduct", "gl_LightModelProducts", true, true, false, false, false},
    {"gl_FrontLightProduct", "gl_LightProducts", true, true, false, false, true},
    {"gl_BackLightProduct", "gl_LightProducts", true, true, false, false, true},
    {"gl_Fog", "gl_FogParameters", true, true, false, false, false},
    {"gl_MaxLights", "int", true, true, false, false, false},
    {"gl_MaxClipPlanes", "int", true, true, false, false, false},
    {"gl_MaxTextureUnits", "int", true, true, false, false, false},
    {"gl_MaxTextureCoords", "int", true, true, false, false, false},
    {"gl_MaxVertexAttribs", "int", true, true, false, false, false},
    {"gl_MaxDrawBuffers", "int", true, true, false, false, false},
};

// Each row is a struct type, one of its members and that member's type. The first column must be
// spelled as the type column of the variables table is, since that string is what links a variable
// such as gl_Fog to its members. Rows of one type keep the order in which builtinFields hands them
// out.
const char* const fields[][3] = {
    {"gl_LightSourceParameters", "ambient", "vec4"},
    {"gl_LightSourceParameters", "diffuse", "vec4"},
    {"gl_LightSourceParameters", "specular", "vec4"},
    {"gl_LightSourceParameters", "position", "vec4"},
    {"gl_LightSourceParameters", "halfVector", "vec4"},
    {"gl_LightSourceParameters", "spotDirection", "vec3"},
    {"gl_LightSourceParameters", "spotExponent", "float"},
    {"gl_LightSourceParameters", "spotCutoff", "float"},
    {"gl_LightSourceParameters", "spotCosCutoff", "float"},
    {"gl_LightSourceParameters", "constantAttenuation", "float"},
    {"gl_LightSourceParameters", "linearAttenuation", "float"},
    {"gl_LightSourceParameters", "quadraticAttenuation", "float"},
    {"gl_MaterialParameters", "emission", "vec4"},
    {"gl_MaterialParameters", "ambient", "vec4"},
    {"gl_MaterialParameters", "diffuse", "vec4"},
    {"gl_MaterialParameters", "specular", "vec4"},
    {"gl_MaterialParameters", "shininess", "float"},
    {"gl_LightModelParameters", "ambient", "vec4"},
    {"gl_LightModelProducts", "sceneColor", "vec4"},
    {"gl_LightProducts", "ambient", "vec4"},
    {"gl_LightProducts", "diffuse", "vec4"},
    {"gl_LightProducts", "specular", "vec4"},
    {"gl_FogParameters", "color", "vec4"},
    {"gl_FogParameters", "density", "float"},
    {"gl_FogParameters", "start", "float"},
    {"gl_FogParameters", "end", "float"},
    {"gl_FogParameters", "scale", "float"},
    {"gl_DepthRangeParameters", "near", "float"},
    {"gl_DepthRangeParameters", "far", "float"},
    {"gl_DepthRangeParameters", "diff", "float"},
    {"gl_PointParameters", "size", "float"},
};

// NAME is a std::string, so == compares the characters with each literal and not the pointers. An
// empty list gives false.
bool oneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (name == n)
            return true;
    }
    return false;
}

// The number of components of a scalar or a float vector, which builtinReturnType uses to compare
// arguments. Zero means not measured, not invalid: matrices, ivec and bvec types, structs and an
// empty type all get it.
int width(const std::string& type)
{
    if (type == "float" || type == "int" || type == "bool")
        return 1;
    // The length test comes first, so type[3] exists and is the last character: "vec3" gives '3' -
    // '0' = 3. "bvec3" has five characters and "mat3" another prefix, so both go on to 0.
    if (type.size() == 4 && type.compare(0, 3, "vec") == 0)
        return type[3] - '0';
    return 0;
}

}  // namespace

// Returns a pointer into the static table, which the caller must not free and may keep. A nullptr
// does not mean that the name is unknown: functions have no row, nor do some variables in common,
// such as gl_EyePlaneS, for which isBuiltin is still true.
const BuiltinVariable* builtinVariable(const std::string& name)
{
    for (const BuiltinVariable& v : variables) {
        if (name == v.name)
            return &v;
    }
    return nullptr;
}

// Looks in one stage's list only, where isBuiltin takes either: dFdx gives false for a vertex
// shader and true for a fragment shader.
bool stageHas(const std::string& name, bool vertex)
{
    const std::vector<std::string>& all = builtinNames(vertex);
    return std::find(all.begin(), all.end(), name) != all.end();
}

// These names are in the lists of builtinNames too, which make no difference between the two
// versions; a caller that cares about the version has to ask here as well.
bool isGlsl120Builtin(const std::string& name)
{
    return oneOf(name, {"transpose", "outerProduct", "gl_PointCoord"});
}

// Works by elimination, so the order of the tests matters: first the functions whose result is
// fixed whatever they are given, then those that depend on their first argument, and last the
// rest, which follow their widest argument. It does not check that the number or types of the
// arguments suit the function.
std::string builtinReturnType(const std::string& name, const std::vector<std::string>& arguments)
{
    // Variables are turned away because they return nothing. Turning away unknown names also
    // protects the prefix tests below: a shader's own function called textureBlend would otherwise
    // be taken for a texture lookup and given vec4.
    if (!isBuiltin(name) || builtinVariable(name))
        return "";
    if (oneOf(name, {"length", "distance", "dot", "noise1"}))
        return "float";
    if (name == "cross" || name == "noise3")
        return "vec3";
    if (name == "noise2")
        return "vec2";
    // The prefixes cover the whole families, from texture1D to textureCubeLod and from shadow1D to
    // shadow2DProjLod, so a new lookup added to common with either prefix gets vec4 with no change
    // here.
    if (name == "ftransform" || name == "noise4" || name.compare(0, 7, "texture") == 0 ||
        name.compare(0, 6, "shadow") == 0)
        return "vec4";
    if (oneOf(name, {"any", "all"}))
        return "bool";
    // From here on arguments[0] is read, so an empty list has to leave first. The functions above
    // do not look at their arguments, and ftransform takes none.
    if (arguments.empty())
        return "";
    if (oneOf(name, {"lessThan", "lessThanEqual", "greaterThan", "greaterThanEqual", "equal",
                     "notEqual", "not"})) {
        // The result has one bool per component: lessThan(vec3, vec3) has n = 3 and gives "bvec3".
        // A first argument that measures 0 or 1 gives the empty string, for unknown.
        int n = width(arguments[0]);
        return n > 1 ? "bvec" + std::to_string(n) : "";
    }
    if (name == "outerProduct" && arguments.size() == 2) {
        int n = width(arguments[0]);
        return n > 1 ? "mat" + std::to_string(n) : "";
    }
    // The rest return their widest argument's type: mix(vec3, vec3, float) is a vec3; in
    // GLSL 1.10 they take and return floats only.
    std::string widest = arguments[0];
    // For step(float, vec3) widest starts as float, and vec3 replaces it since 3 > 1; on a tie the
    // earlier one stays. An argument of unknown type, passed as an empty string, measures 0 and
    // gives way to any measured one. Matrices measure 0 too, so the second test lets one replace a
    // scalar or vector that width alone would prefer.
    for (const std::string& a : arguments) {
        if (width(a) > width(widest) || (width(widest) > 0 && a.compare(0, 3, "mat") == 0))
            widest = a;
    }
    // An integer argument is converted to float for these functions, so abs(int) is a float.
    if (widest == "int")
        return "float";
    // The same conversion for vectors: dropping the first letter makes "ivec3" into "vec3". A bvec
    // is as long but fails the prefix test and is left as it is.
    if (widest.size() == 5 && widest.compare(0, 4, "ivec") == 0)
        return widest.substr(1);
    // Matrices pass through unchanged, so transpose(mat3) gives "mat3"; when no argument's type is
    // known this is the empty string.
    return widest;
}

// TYPE is the struct's name as builtinVariable gives it, not the variable's: "gl_FogParameters"
// with "density" gives "float", while "gl_Fog" gives nothing. Both columns have to match, since
// names such as ambient occur in several structs.
std::string builtinField(const std::string& type, const std::string& field)
{
    for (const auto& f : fields) {
        if (type == f[0] && field == f[1])
            return f[2];
    }
    return "";
}

// Gives the names alone, in table order, as copies that the caller owns: "gl_DepthRangeParameters"
// gives near, far and diff. Pass each to builtinField for its type.
std::vector<std::string> builtinFields(const std::string& type)
{
    std::vector<std::string> out;
    for (const auto& f : fields) {
        if (type == f[0])
            out.emplace_back(f[1]);
    }
    return out;
}
