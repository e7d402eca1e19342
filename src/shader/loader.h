// Shader source loader: a file read whole into a zero-terminated heap buffer.
#pragma once

char* loadTextFile(const char* fileName);
