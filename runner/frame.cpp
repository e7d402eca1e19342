// libkolory-frame: preloaded into kolory, saves the frames asked for as a PNG or an animated GIF,
// says what they show, maps the window only once the pair has built, and holds a process
// started ahead until its run comes (see frame.h).
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "display_wait.h"
#include "frame.h"
#include "gif_file.h"
#include "png_file.h"
#include "window_place.h"

namespace {

struct Plan {
    long first = 0;  // 0: save nothing
    long every = 1;
    long count = 1;
    std::string out;
};

/* A number from 1 up at `text`, which is moved past it; false when there is none or it does
   not fit in a long. */
bool readCount(const char*& text, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < 1)
        return false;
    text = end;
    return true;
}

Plan readPlan()
{
    Plan plan;
    const char* frames = std::getenv(framesVar);
    const char* out = std::getenv(frameOutVar);
    if (!frames || !out)
        return plan;
    long first = 0, every = 1, count = 1;
    const char* text = frames;
    bool valid = readCount(text, first);
    if (valid && *text == ':') {
        ++text;
        valid = readCount(text, every) && *text == ':';
        ++text;
        valid = valid && readCount(text, count);
    }
    if (!valid || *text != '\0')
        return plan;
    plan.first = first;
    plan.every = every;
    plan.count = count;
    plan.out = out;
    return plan;
}

/* The back buffer as OpenGL drew it, rows bottom up, each padded to 4 bytes. */
struct Pixels {
    unsigned width = 0, height = 0;
    int stride = 0;
    std::vector<unsigned char> rgb;
};

bool readBackBuffer(Display* dpy, GLXDrawable drawable, Pixels& px)
{
    Window root;
    int x, y;
    unsigned int border, depth;
    if (!XGetGeometry(dpy, drawable, &root, &x, &y, &px.width, &px.height, &border, &depth))
        return false;
    px.stride = (static_cast<int>(px.width) * 3 + 3) & ~3;
    px.rgb.assign(static_cast<size_t>(px.stride) * px.height, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(px.width), static_cast<GLsizei>(px.height), GL_RGB,
                 GL_UNSIGNED_BYTE, px.rgb.data());
    return true;
}

Animation animation;

/* Frame `index` of the plan at its place: the picture itself, or a frame of the animation. */
bool savePixels(const Plan& plan, long index, const Pixels& px)
{
    if (plan.count == 1)
        return writeRgbPng(plan.out.c_str(), px.width, px.height, px.rgb.data(), -px.stride);
    if (index == 0 && !openAnimation(animation, plan.out, px.width, px.height, frameDelayCs))
        return false;
    if (px.width != animation.width || px.height != animation.height)
        return false;
    if (!addFrame(animation, px.rgb.data(), px.stride))
        return false;
    return index < plan.count - 1 || closeAnimation(animation);
}

/* The picture, whole, at the name asked for, unless that name has become something other than
   a regular file since the runner looked at it: it then stays where it was written, for the
   runner to say. */
void placePicture(const Plan& plan)
{
    const char* final = std::getenv(frameFinalVar);
    struct stat st {};
    if (!final || (lstat(final, &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT))
        return;
    std::rename(plan.out.c_str(), final);
}

/* One line for ./run: the swap, "blank" when no pixel differs from the white background or
   "shows" otherwise, and a 64-bit FNV-1a hash of the pixels, so that two frames can be told
   apart without their pictures. */
void noteFindings(long swap, const Pixels& px)
{
    const char* path = std::getenv(findingsFileVar);
    if (!path)
        return;
    bool blank = true;
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned row = 0; row < px.height; ++row) {
        const unsigned char* p = px.rgb.data() + static_cast<size_t>(row) * px.stride;
        for (unsigned i = 0; i < px.width * 3; ++i) {
            blank = blank && p[i] == 255;
            hash = (hash ^ p[i]) * 1099511628211ull;
        }
    }
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%ld %s %016llx\n", swap, blank ? "blank" : "shows", hash);
        std::fclose(f);
    }
}

/* A frame that could not be written, with the reason when the system gave one: in the findings
   file, for ./run to say it of the picture's own name, or else on stderr. */
void noteUnwritten(const std::string& out, long swap, int error)
{
    const char* reason = error ? std::strerror(error) : "the frame could not be encoded";
    const char* path = std::getenv(findingsFileVar);
    if (path) {
        if (std::FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%ld unwritten %s\n", swap, reason);
            std::fclose(f);
            return;
        }
    }
    std::fprintf(stderr, "libkolory-frame: cannot write %s: %s\n", out.c_str(), reason);
}

void noteWindow(GLXDrawable drawable)
{
    const char* path = std::getenv(windowFileVar);
    if (!path)
        return;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "%lu\n", static_cast<unsigned long>(drawable));
        std::fclose(f);
    }
}

long swaps = 0;  // buffer swaps so far: swap N ends the Nth frame drawn

/* The program's window, kept unmapped until its first frame is drawn: a pair that does not
   build never shows a window, and one that does shows a frame from the start. */
Display* heldDisplay = nullptr;
Window heldWindow = 0;
bool held = false;

void mapHeldWindow()
{
    using MapFn = int (*)(Display*, Window);
    static MapFn real = reinterpret_cast<MapFn>(dlsym(RTLD_NEXT, "XMapWindow"));
    if (held) {
        held = false;
        real(heldDisplay, heldWindow);
    }
}

/* The index of the frame that swap `swap` ends among those to save, or -1. */
long savedIndex(const Plan& plan, long swap)
{
    if (plan.first < 1 || swap < plan.first || (swap - plan.first) % plan.every != 0)
        return -1;
    long index = (swap - plan.first) / plan.every;
    return index < plan.count ? index : -1;
}

const Plan& plan()
{
    static const Plan plan = readPlan();
    return plan;
}

/* Without a plan every frame is drawn; with one, only those it saves. */
bool drawsThisFrame()
{
    return plan().first < 1 || savedIndex(plan(), swaps + 1) >= 0;
}

/* A process started ahead: everything before it reads its pair (the driver, the window, the
   context, GLEW) is done while it waits; after the release it only reads the pair and draws. */
bool holding = false;

/* A held process that crashes (its display gone, say) never ran for anyone: it ends as one
   that could not be released, and its run starts a kolory of its own. */
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

void endHeld(int)
{
    _exit(holdFailed);
}

void onCrash(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : crashSignals)
        sigaction(signal, &action, nullptr);
}

/* Set as the library loads; the hold itself comes as the program opens its first file. */
__attribute__((constructor)) void startHold()
{
    if (!std::getenv(holdFileVar))
        return;
    onCrash(endHeld);
    holding = true;
}

[[noreturn]] void holdFailedOn(const char* what, const std::string& name)
{
    std::fprintf(stderr, "libkolory-frame: %s %s\n", what, name.c_str());
    std::fflush(stderr);
    _exit(holdFailed);
}

/* `win` at x, y, as -geometry "+X+Y" would have placed it. */
void placeWindow(Display* dpy, Window win, int x, int y)
{
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    long supplied = 0;
    XGetWMNormalHints(dpy, win, hints, &supplied);
    hints->flags |= USPosition;
    hints->x = x;
    hints->y = y;
    XSetWMNormalHints(dpy, win, hints);
    XFree(hints);
    XMoveWindow(dpy, win, x, y);
}

/* Waits for the release, a byte on the descriptor that holdFdVar names (a pipe whose other
   end the runner holds, and writes to once the run's settings are in the hold file), then
   takes the run's settings from that file. */
void release(Display* dpy, Window win)
{
    holding = false;
    const char* fdText = std::getenv(holdFdVar);
    const int fd = fdText ? std::atoi(fdText) : -1;
    char byte = 0;
    ssize_t got = -1;
    do
        got = fd > 2 ? read(fd, &byte, 1) : -1;
    while (got < 0 && errno == EINTR);
    if (got != 1)
        holdFailedOn("no release on descriptor", fdText ? fdText : "(none)");
    close(fd);
    onCrash(SIG_DFL);
    for (const auto& [var, stream] : {std::pair{holdStdoutVar, STDOUT_FILENO},
                                       std::pair{holdStderrVar, STDERR_FILENO}}) {
        if (const char* keptText = std::getenv(var)) {
            const int kept = std::atoi(keptText);
            if (kept > 2 && dup2(kept, stream) == stream)
                close(kept);
        }
    }
    const char* named = std::getenv(holdFileVar);
    if (!named)
        holdFailedOn("no file in", holdFileVar);
    const std::string path = named;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        holdFailedOn("cannot read", path);
    std::string geometry, placeOf;
    char* line = nullptr;
    size_t size = 0;
    ssize_t length;
    while ((length = getline(&line, &size, f)) > 0) {
        std::string text(line, static_cast<size_t>(length));
        if (text.back() == '\n')
            text.pop_back();
        const size_t eq = text.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        const std::string name = text.substr(0, eq), value = text.substr(eq + 1);
        if (name == holdDirVar) {
            if (chdir(value.c_str()) != 0)
                holdFailedOn("cannot change to", value);
        } else if (name == holdGeometryVar) {
            geometry = value;
        } else if (name == holdPlaceOfVar) {
            placeOf = value;
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    std::free(line);
    std::fclose(f);
    if (!win)
        return;
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    const int given = XParseGeometry(geometry.c_str(), &x, &y, &width, &height);
    const bool placed = ((given & XValue) && (given & YValue)) ||
                        (!placeOf.empty() &&
                         windowPlace(dpy, std::strtoul(placeOf.c_str(), nullptr, 10), x, y));
    if (placed)
        placeWindow(dpy, win, x, y);
}

}  // namespace

/* The toolkit opens its display first thing; a process started before its server has said its
   display waits here for it (display_wait.h). */
extern "C" Display* XOpenDisplay(const char* name)
{
    using OpenFn = Display* (*)(const char*);
    static OpenFn real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    const char* fd = std::getenv(displayFdVar);
    const std::string named = fd ? fd : "";
    if (!awaitDisplay())
        holdFailedOn("no display on descriptor", named);
    return real(name);
}

/* A frame that will not be saved keeps its display function, so the angle steps as always,
   but clears nothing, draws no teapot and swaps nothing: a picture of frame N costs N steps
   of the angle, not N frames drawn. */
extern "C" void glClear(GLbitfield mask)
{
    using ClearFn = void (*)(GLbitfield);
    static ClearFn real = reinterpret_cast<ClearFn>(dlsym(RTLD_NEXT, "glClear"));
    if (drawsThisFrame())
        real(mask);
}

extern "C" void glutSolidTeapot(double size)
{
    using TeapotFn = void (*)(double);
    static TeapotFn real = reinterpret_cast<TeapotFn>(dlsym(RTLD_NEXT, "glutSolidTeapot"));
    if (drawsThisFrame())
        real(size);
}

/* The program's first file is kolor.vert, opened once the driver, the window, the context and
   GLEW are ready: a process started ahead waits there, and then opens it where its run says. */
extern "C" int open(const char* path, int flags, ...)
{
    using OpenFn = int (*)(const char*, int, ...);
    static OpenFn real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    // Only the program's own thread opens the pair, so only it looks at the hold.
    if (std::strcmp(path, "kolor.vert") == 0 && holding)
        release(heldDisplay, heldWindow);
    return real(path, flags, mode);
}

/* The toolkit maps its window as it makes it, long before the pair is built. */
extern "C" int XMapWindow(Display* dpy, Window win)
{
    using MapFn = int (*)(Display*, Window);
    static MapFn real = reinterpret_cast<MapFn>(dlsym(RTLD_NEXT, "XMapWindow"));
    if (heldWindow)
        return real(dpy, win);
    heldDisplay = dpy;
    heldWindow = win;
    held = true;
    return 1;
}

/* The toolkit then waits for the window's MapNotify, and only draws into a window that it has
   seen mapped: while the map is held, the wait gets a MapNotify of its own, which also goes
   back on the queue for the toolkit's event loop. */
extern "C" int XPeekIfEvent(Display* dpy, XEvent* event,
                            Bool (*predicate)(Display*, XEvent*, XPointer), XPointer arg)
{
    using PeekFn = int (*)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer);
    static PeekFn real = reinterpret_cast<PeekFn>(dlsym(RTLD_NEXT, "XPeekIfEvent"));
    if (!held || dpy != heldDisplay)
        return real(dpy, event, predicate, arg);
    XEvent mapped = {};
    mapped.xmap.type = MapNotify;
    mapped.xmap.send_event = True;
    mapped.xmap.display = dpy;
    mapped.xmap.event = heldWindow;
    mapped.xmap.window = heldWindow;
    XPutBackEvent(dpy, &mapped);
    *event = mapped;
    return 1;
}

extern "C" void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    using SwapFn = void (*)(Display*, GLXDrawable);
    static SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));

    ++swaps;
    const long index = savedIndex(plan(), swaps);
    const bool drawn = plan().first < 1 || index >= 0;
    // Looked at: each frame saved, and without a plan the first one, which the window shows.
    if (index >= 0 || (plan().first < 1 && swaps == 1)) {
        Pixels px;
        const bool read = readBackBuffer(dpy, drawable, px);
        errno = 0;
        if (index >= 0 && !(read && savePixels(plan(), index, px))) {
            noteUnwritten(plan().out, swaps, errno);
            _exit(frameWriteFailed);
        }
        if (read)
            noteFindings(swaps, px);
    }
    // Mapped as its first frame goes to the screen, never before.
    if (drawn) {
        mapHeldWindow();
        real(dpy, drawable);
    }
    if (swaps == 1)
        noteWindow(drawable);
    if (index == plan().count - 1) {
        placePicture(plan());
        _exit(0);
    }
}
