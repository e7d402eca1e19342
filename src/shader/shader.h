// Shader pipeline: source files read whole, and the GLSL program built, checked and installed.
#pragma once

#include <GL/glew.h>

#include "loader.h"

extern GLuint shaderVert;
extern GLuint shaderFrag;
extern GLuint shaderProg;

void setupShaders(const char* fileVert, const char* fileFrag);
void checkErrors(GLuint object);
