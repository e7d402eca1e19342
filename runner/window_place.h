// Where a window of the program stands on the screen, for kolory-place and for libkolory-frame,
// which opens a new window of the watch loop where the old one stood.
#pragma once

#include <X11/Xlib.h>

/* The place of `win` (its window manager's frame, when it has one) as -geometry would give it:
   a window that the toolkit placed a pixel off the screen is taken to the nearest place on it.
   False when the window is gone; X errors on the way are ignored. */
bool windowPlace(Display* dpy, Window win, int& x, int& y);
