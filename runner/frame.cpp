// libkolory-frame: preloaded into kolory, saves the frames asked for as PNGs (see frame.h).
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame.h"
#include "png_file.h"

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

std::string framePath(const Plan& plan, long index)
{
    if (plan.count == 1)
        return plan.out;
    char name[32];
    std::snprintf(name, sizeof name, "/%03ld.png", index);
    return plan.out + name;
}

/* The whole drawable as OpenGL drew it; its rows come bottom up, which a negative stride says. */
bool saveBackBuffer(Display* dpy, GLXDrawable drawable, const std::string& path)
{
    Window root;
    int x, y;
    unsigned int width, height, border, depth;
    if (!XGetGeometry(dpy, drawable, &root, &x, &y, &width, &height, &border, &depth))
        return false;
    const int stride = (static_cast<int>(width) * 3 + 3) & ~3;  // rows packed to 4 bytes
    std::vector<unsigned char> rgb(static_cast<size_t>(stride) * height);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGB,
                 GL_UNSIGNED_BYTE, rgb.data());
    return writeRgbPng(path.c_str(), width, height, rgb.data(), -stride);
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

}  // namespace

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

extern "C" void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    using SwapFn = void (*)(Display*, GLXDrawable);
    static SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));

    ++swaps;
    const long index = savedIndex(plan(), swaps);
    if (index >= 0 && !saveBackBuffer(dpy, drawable, framePath(plan(), index))) {
        std::fprintf(stderr, "libkolory-frame: cannot write %s\n", framePath(plan(), index).c_str());
        _exit(frameWriteFailed);
    }
    if (plan().first < 1 || index >= 0)
        real(dpy, drawable);
    if (swaps == 1)
        noteWindow(drawable);
    if (index == plan().count - 1)
        _exit(0);
}
