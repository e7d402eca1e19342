// Waits for the display of a process started before its server said it (display_wait.h).
#include "display_wait.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The handles are not kept, so whatever loads stays loaded; a failed load is ignored and does not
// change what awaitDisplay returns.
void loadDriverAhead()
{
#ifdef KOLORY_SWRAST_DRIVER
    for (const char* changes :
         {"LIBGL_DRIVERS_PATH", "LIBGL_ALWAYS_INDIRECT", "MESA_LOADER_DRIVER_OVERRIDE"})
        if (std::getenv(changes))
            return;
    dlopen(KOLORY_SWRAST_DRIVER, RTLD_NOW | RTLD_GLOBAL);
#endif
#ifdef KOLORY_GLX_VENDOR
    dlopen(KOLORY_GLX_VENDOR, RTLD_LAZY);
#endif
}

}  // namespace

bool awaitDisplay()
{
    const char* named = std::getenv(displayFdVar);
    if (!named)
        return true;
    const int fd = std::atoi(named);
    // Dropped before the wait, so a later call returns true at once even when this one fails.
    unsetenv(displayFdVar);
    loadDriverAhead();
    std::string line;
    char byte = 0;
    for (;;) {
        const ssize_t got = fd > 2 ? read(fd, &byte, 1) : -1;
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1 || byte == '\n')
            break;
        line += byte;
    }
    if (fd > 2)
        close(fd);
    // `byte` keeps the last byte read, which tells a whole line from a cut one: a pipe closed
    // after ":9" leaves '9' here, and DISPLAY stays as it was.
    if (byte != '\n' || line.empty())
        return false;
    setenv("DISPLAY", line.c_str(), 1);
    return true;
}
