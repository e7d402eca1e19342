// The program's window on an X server: found by its title, measured, resized, sent keys.
#pragma once

#include <X11/Xlib.h>

#include <string>

/* The title of kolory's window. */
constexpr const char* programTitle = "Kolory w shaderze";

/* A top-level window found by its title, 0 when none appears in time. */
Window findWindow(Display* dpy, const std::string& title, int timeoutMs);
/* How many top-level windows with this title are on the screen (mapped) now. */
int viewableWindows(Display* dpy, const std::string& title);
std::string windowTitle(Display* dpy, Window win);
void windowSize(Display* dpy, Window win, int& width, int& height);
void resizeWindow(Display* dpy, Window win, int width, int height);
bool sendKey(Display* dpy, Window win, const char* keysymName);
/* Waits until an event is queued on `dpy`; false when none comes in time. */
bool waitForEvent(Display* dpy, int timeoutMs);
