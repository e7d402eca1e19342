// What kolory-probe says about a frame's values: lines of text and the picture.
#pragma once

#include <string>
#include <vector>

#include "dump.h"
#include "rewrite.h"

/* A float as the shortest text that reads back (strtof) to the same float: "-0", "0.1",
   "3.4e+38"; "NaN", "infinity" and "-infinity" named. */
std::string floatText(float value);

struct Pixel {
    int x, y;  // 0,0 the top left, as an image viewer shows it
};

/* The first line: the expression, its type, and where and how it was read; "" when no pixel
   shows its type. Sets `matrix` when it is a matrix, which is not shown. */
std::string headerLine(const ProbeSpec& spec, const ProbeFrame& frame, long frameNumber,
                       bool& matrix);

/* One line for PIXEL: its value, or the background, discarded, not reached. */
std::string pixelLine(const ProbeSpec& spec, const ProbeFrame& frame, Pixel pixel);

/* The range of each component over the pixels that show a value, and where each end is. */
std::string rangeLine(const ProbeSpec& spec, const ProbeFrame& frame, long frameNumber);

/* The frame as kolory drew it beside the value, with the scale below; false when it cannot be
   written. */
bool writeProbePicture(const std::string& path, const ProbeFrame& frame);
