// What a test asks of a picture: regions probed with a tolerance, the silhouette, its colours.
#pragma once

#include <string>

#include "image.h"

const Rgb white{255, 255, 255};

/* Pixels differing from `background` by more than `tol` in a channel. */
struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
    long count = 0;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};
Box foreground(const Image& img, Rgb background, int tol);

/* A frame of the program: the corners show its white background and something
   stands on it (a window not drawn yet is black). */
bool isDrawnFrame(const Image& img);

/* Empty when every pixel of the region (in window coordinates) is within `tol`
   of `expected`; otherwise a report of how many differ and the first few of them. */
std::string probeRegion(const Image& img, int x, int y, int w, int h, Rgb expected, int tol);

/* The share, 0 to 1, of the pixels off `background` that hold the most common
   colour among them: 1 for a flat silhouette. */
double largestColourShare(const Image& img, Rgb background, int tol);

/* Silhouette pixels (not pure white) of `a` that differ from those of `b` mirrored left to
   right; both images of one size. */
long mirrorMismatch(const Image& a, const Image& b);

/* Empty when both images have one size and every pixel is within `tol` in each channel;
   otherwise a report of how many differ and the first few of them. */
std::string compareImages(const Image& expected, const Image& observed, int tol);
