// The OpenGL context that kolory-check compiles in: the display's through GLX, as kolory gets
// its own, or EGL's surfaceless one when there is no display.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check.h"
#include "display_wait.h"

namespace {

std::string through;  // how the context was reached, for --renderer
FILE* toldTo = stdout;  // where the line goes that says why there is none

void cannotCheck(const std::string& why)
{
    std::fprintf(toldTo, "kolory-check: cannot check: %s\n", why.c_str());
    std::exit(2);
}

/* Ends the check when the current context is older than OpenGL 2.0: kolory asks for 2.0 and
   refuses to start without it, which indirect GLX (as over `ssh -X`) gives no more than 1.4.
   WHERE says how the context was reached. */
void requireOpenGl2(const std::string& where)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    if (version)
        std::sscanf(version, "%d", &major);
    if (major >= 2)
        return;
    cannotCheck("no OpenGL 2.0 " + where + ", which gives " +
                (version && *version ? "OpenGL " + std::string(version) : "no OpenGL version") +
                ": kolory would not start there, whatever the shaders");
}

/* The vendor library that libglvnd loaded for the context, as libGLX_mesa.so.0. */
std::string vendorLibrary(const char* prefix)
{
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* wanted = static_cast<std::string*>(data);
            const char* base = std::strrchr(info->dlpi_name, '/');
            base = base ? base + 1 : info->dlpi_name;
            if (std::strncmp(base, wanted->c_str(), wanted->size()) == 0) {
                *wanted = base;
                return 1;
            }
            return 0;
        },
        &(found = prefix));
    return found == prefix ? "no vendor library found" : found;
}

/* A context like the one freeglut makes for kolory (RGBA, double-buffered, with depth), current
   on a window that is never mapped, so nothing shows on the user's screen. */
bool openGlx(Display* display)
{
    int major = 0, minor = 0;
    if (!glXQueryVersion(display, &major, &minor) || major * 10 + minor < 13)
        return false;
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                              GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1,
                              GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 1, None};
    int count = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs || count == 0)
        return false;
    GLXFBConfig config = configs[0];
    XFree(static_cast<void*>(configs));
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (!visual)
        return false;
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap, &set);
    XFree(visual);
    GLXWindow drawable = glXCreateWindow(display, config, window, nullptr);
    GLXContext context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    return context && glXMakeContextCurrent(display, drawable, drawable, context);
}

void openEgl()
{
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        cannotCheck("EGL has no surfaceless Mesa display here (libegl-mesa0 is needed), "
                    "and there is no display to build on through GLX");
    if (!eglBindAPI(EGL_OPENGL_API))
        cannotCheck("EGL offers no desktop OpenGL here");
    // No config and no surface: nothing is ever drawn, only compiled and linked.
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2,
                                 EGL_CONTEXT_MINOR_VERSION, 0,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        cannotCheck("no OpenGL 2.0 compatibility context without a surface");
    requireOpenGl2("on EGL without a surface");
    through = "EGL surfaceless (" + vendorLibrary("libEGL_") + ")";
}

}  // namespace

void openContext(FILE* why)
{
    toldTo = why;
    // A shader that Mesa finds in its cache is not compiled again and comes back without
    // its warnings, so every check compiles afresh.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    // Started beside ./run's private server, it builds on that server's display once it is said.
    if (!awaitDisplay())
        cannotCheck("the private X server did not say its display");
    const char* name = std::getenv("DISPLAY");
    Display* display = name && *name ? XOpenDisplay(nullptr) : nullptr;
    if (!display) {
        openEgl();
        return;
    }
    // The display that kolory would draw on decides, so that both build on its driver.
    if (!openGlx(display))
        cannotCheck(std::string("the display ") + name +
                    " gives no OpenGL context through GLX, so kolory could not draw there");
    requireOpenGl2(std::string("on display ") + name + " through GLX" +
                   (glXIsDirect(display, glXGetCurrentContext()) ? "" : " (indirect rendering)"));
    through = std::string("GLX on display ") + name + " (" + vendorLibrary("libGLX_") + ")";
}

std::string contextDescription()
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string("renderer: ") + (renderer ? renderer : "unknown") + "\nversion: " +
           (version ? version : "unknown") + "\nthrough: " + through + "\n";
}
