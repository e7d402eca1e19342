// Window machinery for tests and tools: private X servers, the program as a child, captures, keys.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/* A private Xvfb; the server picks a free display number itself. */
struct XServer {
    pid_t pid = -1;
    std::string display;  // ":N"
};
XServer startXServer(int width = 1280, int height = 1024);
void stopXServer(XServer& server);

/* The program under test, started in a working directory with its stdout
   going to a file or to a pipe that is drained when it ends. */
enum class Output : std::uint8_t { File, Pipe };
struct Child {
    pid_t pid = -1;
    int pipeFd = -1;
    std::string outPath;  // stdout (Output::File) or where the pipe is drained to
    std::string errPath;
    int status = -1;      // exit status once it ended, -2 if killed by a signal
};
Child startChild(const std::string& exe, const std::string& dir,
                 const std::vector<std::string>& args,
                 const std::vector<std::string>& env, Output output = Output::File);
bool waitChild(Child& child, int timeoutMs);  // true when it ended within the time
bool childRunning(Child& child);
void killChild(Child& child);
std::string childStdout(const Child& child);
std::string childStderr(const Child& child);

std::string readFile(const std::string& path);

bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

/* A top-level window found by its title, 0 when none appears in time. */
Window findWindow(Display* dpy, const std::string& title, int timeoutMs);
std::string windowTitle(Display* dpy, Window win);
void windowSize(Display* dpy, Window win, int& width, int& height);
void resizeWindow(Display* dpy, Window win, int width, int height);
bool sendKey(Display* dpy, Window win, const char* keysymName);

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
bool savePng(const Image& img, const std::string& path);
Image loadPng(const std::string& path);  // empty when it cannot be read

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
