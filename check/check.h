// kolory-check: shader pairs built headless on the driver that kolory uses, every fault reported.
#pragma once

#include <string>

/* A compatibility context of OpenGL 2.0 or later on Mesa's surfaceless EGL platform,
   made current; when there is none, one line says why and the process ends with status 2. */
void openContext();

/* Compiles both files of DIR (the current directory when empty) and links them when both
   compile, writing every diagnostic; true when the pair would build. */
bool checkPair(const std::string& dir);
