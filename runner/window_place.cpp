// The place of a window on the screen (window_place.h).
#include "window_place.h"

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

bool windowPlace(Display* dpy, Window win, int& x, int& y)
{
    XSync(dpy, False);
    auto before = XSetErrorHandler(ignoreXError);
    Window top = topLevel(dpy, win);
    XWindowAttributes attrs;
    const bool found = top && XGetWindowAttributes(dpy, top, &attrs);
    XSync(dpy, False);
    XSetErrorHandler(before);
    if (!found)
        return false;
    x = attrs.x < 0 ? 0 : attrs.x;
    y = attrs.y < 0 ? 0 : attrs.y;
    return true;
}
