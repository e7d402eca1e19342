// swapcount: preloaded into kolory by the benchmark; counts its buffer swaps into the file
// named by KOLORY_SWAPS, so frames are counted from outside with the program unchanged.
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "swaps.h"

namespace {

Swaps* mapRecord()
{
    const char* path = std::getenv("KOLORY_SWAPS");
    if (!path)
        return nullptr;
    int fd = open(path, O_RDWR);
    if (fd < 0)
        return nullptr;
    void* p = mmap(nullptr, sizeof(Swaps), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<Swaps*>(p);
}

}  // namespace

extern "C" void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    using SwapFn = void (*)(Display*, GLXDrawable);
    static SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static Swaps* record = mapRecord();
    real(dpy, drawable);
    if (!record)
        return;
    std::uint64_t now = monotonicNs();
    // Each process's own first swap: a new kolory beside an old one (./run --watch) marks it.
    static bool first = true;
    if (first)
        record->firstNs.store(now, std::memory_order_relaxed);
    first = false;
    record->lastNs.store(now, std::memory_order_relaxed);
    record->count.fetch_add(1, std::memory_order_release);
}
