// The program's window on an X server: found by its title, measured, resized, sent keys.
#include "window.h"

#include <X11/extensions/XTest.h>
#include <poll.h>

#include "processes.h"

namespace {

// Finds and steers a window from outside, as another client of its X server. findWindow and
// viewableWindows walk the children of the root window and compare titles; the other functions
// take the window so found. Both install this handler, which holds for the whole process from then
// on. Without it, Xlib's default handler would exit the test when a request names a window that is
// gone.
int ignoreXError(Display*, XErrorEvent*)
{
    // A window can vanish between a lookup and a capture; callers see an empty result.
    return 0;
}

}  // namespace

std::string windowTitle(Display* dpy, Window win)
{
    char* name = nullptr;
    std::string title;
    if (XFetchName(dpy, win, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

Window findWindow(Display* dpy, const std::string& title, int timeoutMs)
{
    XSetErrorHandler(ignoreXError);
    Window found = 0;
    waitUntil(
        [&] {
            Window root, parent, *children = nullptr;
            unsigned int n = 0;
            // The tree is read anew on each try, because the window may be created, mapped or
            // titled only later.
            if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
                return false;
            for (unsigned int i = 0; i < n && !found; ++i) {
                XWindowAttributes attrs;
                if (XGetWindowAttributes(dpy, children[i], &attrs) &&
                    attrs.map_state == IsViewable && windowTitle(dpy, children[i]) == title)
                    found = children[i];
            }
            if (children)
                XFree(children);
            return found != 0;
        },
        timeoutMs);
    return found;
}

int viewableWindows(Display* dpy, const std::string& title)
{
    XSetErrorHandler(ignoreXError);
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
        return 0;
    int count = 0;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(dpy, children[i], &attrs) && attrs.map_state == IsViewable &&
            windowTitle(dpy, children[i]) == title)
            ++count;
    }
    if (children)
        XFree(children);
    return count;
}

void windowSize(Display* dpy, Window win, int& width, int& height)
{
    XWindowAttributes attrs;
    // A window that has vanished is reported as 0 by 0.
    width = height = 0;
    if (XGetWindowAttributes(dpy, win, &attrs)) {
        width = attrs.width;
        height = attrs.height;
    }
}

void resizeWindow(Display* dpy, Window win, int width, int height)
{
    XResizeWindow(dpy, win, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Returns once the server has handled the request; the program may still have to notice the
    // new size and redraw.
    XSync(dpy, False);
}

bool sendKey(Display* dpy, Window win, const char* keysymName)
{
    KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysymName));
    // 0 means that the name is unknown or no key carries it. Just that one key is pressed, without
    // modifiers, so "A" arrives as a plain a.
    if (code == 0)
        return false;
    // Without a window manager nobody gives the window the focus but us.
    XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
    // XTest events go to whichever window has the focus, like real typing, so the focus must be
    // set before them.
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XSync(dpy, False);
    return true;
}


bool waitForEvent(Display* dpy, int timeoutMs)
{
    return waitUntil(
        [&] {
            // Events already read into Xlib's queue no longer make the socket readable, so the
            // queue is asked before poll.
            if (XPending(dpy))
                return true;
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, 10);
            return XPending(dpy) > 0;
        },
        timeoutMs);
}
