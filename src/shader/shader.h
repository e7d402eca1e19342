// Shader pipeline: source files read whole, and the GLSL program built, checked and installed.
#pragma once

#include <GL/glew.h>

extern GLuint shaderVert;
extern GLuint shaderFrag;
extern GLuint shaderProg;

char* loadTextFile(const char* fileName);
void setupShaders(const char* fileVert, const char* fileFrag);
void checkErrors(GLuint object);
