// The built-in variables and functions of GLSL 1.10 and 1.20, the names a learner may have meant.
#include "builtins.h"

#include <algorithm>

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

const char* const vertexOnly[] = {
    "gl_Position", "gl_PointSize", "gl_ClipVertex", "gl_Color", "gl_SecondaryColor",
    "gl_Normal", "gl_Vertex", "gl_MultiTexCoord0", "gl_MultiTexCoord1", "gl_MultiTexCoord2",
    "gl_MultiTexCoord3", "gl_MultiTexCoord4", "gl_MultiTexCoord5", "gl_MultiTexCoord6",
    "gl_MultiTexCoord7", "gl_FogCoord", "gl_FrontColor", "gl_BackColor",
    "gl_FrontSecondaryColor", "gl_BackSecondaryColor", "gl_TexCoord", "gl_FogFragCoord",
    "ftransform"};

const char* const fragmentOnly[] = {
    "gl_FragCoord", "gl_FrontFacing", "gl_FragColor", "gl_FragData", "gl_FragDepth",
    "gl_PointCoord", "gl_Color", "gl_SecondaryColor", "gl_TexCoord", "gl_FogFragCoord",
    "dFdx", "dFdy", "fwidth"};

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

const std::vector<std::string>& builtinNames(bool vertex)
{
    static const std::vector<std::string> vertexNames = names(true);
    static const std::vector<std::string> fragmentNames = names(false);
    return vertex ? vertexNames : fragmentNames;
}

bool isBuiltin(const std::string& name)
{
    for (bool vertex : {true, false}) {
        const std::vector<std::string>& all = builtinNames(vertex);
        if (std::find(all.begin(), all.end(), name) != all.end())
            return true;
    }
    return false;
}
