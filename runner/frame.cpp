// libkolory-frame: preloaded into kolory, saves the frames asked for as PNGs (see frame.h).
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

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

Plan readPlan()
{
    Plan plan;
    const char* frames = std::getenv(framesVar);
    const char* out = std::getenv(frameOutVar);
    if (!frames || !out)
        return plan;
    long first = 0, every = 1, count = 1;
    int n = std::sscanf(frames, "%ld:%ld:%ld", &first, &every, &count);
    if ((n != 1 && n != 3) || first < 1 || every < 1 || count < 1)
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

}  // namespace

extern "C" void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    using SwapFn = void (*)(Display*, GLXDrawable);
    static SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static const Plan plan = readPlan();
    static long swaps = 0;

    ++swaps;
    long index = -1;
    if (plan.first > 0 && swaps >= plan.first && (swaps - plan.first) % plan.every == 0)
        index = (swaps - plan.first) / plan.every;
    const bool wanted = index >= 0 && index < plan.count;
    if (wanted && !saveBackBuffer(dpy, drawable, framePath(plan, index))) {
        std::fprintf(stderr, "libkolory-frame: cannot write %s\n", framePath(plan, index).c_str());
        _exit(frameWriteFailed);
    }
    real(dpy, drawable);
    if (swaps == 1)
        noteWindow(drawable);
    if (index == plan.count - 1)
        _exit(0);
}
