// kolory-check: shader pairs built on the driver that kolory uses, every fault reported.
#pragma once

#include <string>

/* An OpenGL context made current: through GLX on the display when DISPLAY names one that
   answers, as kolory's own, else on Mesa's surfaceless EGL platform. When there is none,
   one line says why and the process ends with status 2. */
void openContext();

/* The renderer, its version and how the context was reached, one line each. */
std::string contextDescription();

/* Compiles both files of DIR (the current directory when empty) and links them when both
   compile, writing every diagnostic, and the warnings of a pair that builds; true when the
   pair would build. EVERY_LINE keeps the errors that follow from another. */
bool checkPair(const std::string& dir, bool everyLine);
