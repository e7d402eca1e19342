// kolory-shot: waits for the program's window on $DISPLAY, saves it as a PNG, then presses Escape.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "xwin.h"

// Finds the window by its title, polls until it shows a drawn frame, waits the optional extra
// seconds, then saves a fresh capture and sends Escape. Wrong usage returns 2 and any failed step
// returns 1, in which case no Escape is sent.
int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT.png [SECONDS]\n", argv[0]);
        return 2;
    }
    const char* out = argv[1];
    // atof gives 0 for text that is not a number, which means no extra delay.
    double seconds = argc == 3 ? std::atof(argv[2]) : 0.0;

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "kolory-shot: cannot open display\n");
        return 1;
    }
    Window win = findWindow(dpy, "Kolory w shaderze", 20000);
    if (!win) {
        std::fprintf(stderr, "kolory-shot: no window appeared\n");
        return 1;
    }
    Image img;
    bool drawn = waitUntil([&] { return isDrawnFrame(img = capture(dpy, win)); }, 20000);
    if (!drawn) {
        std::fprintf(stderr, "kolory-shot: the window shows no frame\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // The polling left an earlier frame in img, so capture again to show the moment after the
    // delay.
    img = capture(dpy, win);
    if (!savePng(img, out)) {
        std::fprintf(stderr, "kolory-shot: cannot write %s\n", out);
        return 1;
    }
    sendKey(dpy, win, "Escape");
    XCloseDisplay(dpy);
    return 0;
}
