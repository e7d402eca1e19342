// kolory-check: shader pairs built on the driver that kolory uses, every fault reported.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "output.h"

/* An OpenGL context made current: through GLX on the display when DISPLAY names one that
   answers, as kolory's own, else on Mesa's surfaceless EGL platform. When there is none, or
   it is older than OpenGL 2.0, one line on WHY says why and the process ends with status 2. */
void openContext(FILE* why);

/* With KOLORY_CHECK_HOLD_FD=N, a checker started ahead of its pairs (by ./run --watch, for the
   next save) makes its context first and reads the pairs only once a byte comes on
   descriptor N (a pipe); when the pipe closes instead, it ends with status 2. */
constexpr const char* checkHoldFdVar = "KOLORY_CHECK_HOLD_FD";
/* With KOLORY_CHECK_HOLD_STDERR_FD=M too, what it says on its standard error before the byte
   comes goes nowhere (the display it was made for may have gone meanwhile), and descriptor M
   becomes its standard error once the byte has come. */
constexpr const char* checkHoldStderrFdVar = "KOLORY_CHECK_HOLD_STDERR_FD";

/* The renderer, its version and how the context was reached, one line each. */
std::string contextDescription();

/* Builds kolor.vert and kolor.frag of each of DIRS (the current directory when one is
   empty) and links them when both compile, writing each pair's diagnostics in FORMAT as
   soon as it is checked. The driver runs in one child process for the whole call; when it
   crashes there, the pair is reported as not checked and a new child goes on with the next.
   The status: 0 when every pair builds, 1 when one does not, 2 when one could not be
   checked. ALL_LINES keeps the errors that follow from another one. */
int checkPairs(const std::vector<std::string>& dirs, Format format, bool allLines);
