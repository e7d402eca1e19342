// The built-in variables and functions of GLSL 1.10 and 1.20, the names a learner may have meant.
#pragma once

#include <string>
#include <vector>

/* The built-ins that a vertex or a fragment shader can name. */
const std::vector<std::string>& builtinNames(bool vertex);

/* True for a built-in of GLSL 1.10 or 1.20 of either kind of shader. */
bool isBuiltin(const std::string& name);
