// kolory-place: prints where a window stands on the screen as "+X+Y", the form that
// -geometry takes, so a new window of the program can open where an old one stood. Without a
// window it only tells whether the display opens, for ./run to say why kolory could not start.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "window_place.h"

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [WINDOW]\n", argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "kolory-place: cannot open display\n");
        return 1;
    }
    if (argc == 1) {
        XCloseDisplay(dpy);
        return 0;
    }
    int x = 0, y = 0;
    int status = 1;
    if (windowPlace(dpy, std::strtoul(argv[1], nullptr, 10), x, y)) {
        std::printf("+%d+%d\n", x, y);
        status = 0;
    }
    XCloseDisplay(dpy);
    return status;
}
