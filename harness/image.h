// A window's pixels as the screen shows them, read into memory.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

struct Rgb {
    int r = 0, g = 0, b = 0;
};
/* The part of a window that lies on the screen. Without a window manager the
   toolkit puts the window at (-1, -1), so its first row and column are off it. */
struct Image {
    int left = 0, top = 0;  // window coordinates of the first pixel
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // rows top to bottom
    Rgb at(int x, int y) const;  // image coordinates
};
Image capture(Display* dpy, Window win);
