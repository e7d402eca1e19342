// kolory-place: prints where a window stands on the screen as "+X+Y", the form that
// -geometry takes, so a new window of the program can open where an old one stood. Without a
// window it only tells whether the display opens, for ./run to say why kolory could not start.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

int ignoreXError(Display*, XErrorEvent*)
{
    // The window may be gone already; that is reported as no position.
    return 0;
}

/* Under a window manager the window sits in a frame; the frame is what stands on the screen. */
Window topLevel(Display* dpy, Window win)
{
    for (;;) {
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(dpy, win, &root, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return win;
        win = parent;
    }
}

}  // namespace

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
    XSetErrorHandler(ignoreXError);
    Window win = topLevel(dpy, std::strtoul(argv[1], nullptr, 10));
    XWindowAttributes attrs;
    int status = 1;
    if (win && XGetWindowAttributes(dpy, win, &attrs)) {
        // A window that the toolkit placed itself can stand a pixel off the screen, which
        // -geometry cannot say; the nearest place on the screen is taken instead.
        std::printf("+%d+%d\n", attrs.x < 0 ? 0 : attrs.x, attrs.y < 0 ? 0 : attrs.y);
        status = 0;
    }
    XCloseDisplay(dpy);
    return status;
}
