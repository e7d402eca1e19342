// kolory-check: shader pairs built headless on the driver that kolory uses, every fault reported.
#include "check.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "diagnostics.h"
#include "shader/loader.h"

namespace {

void cannotCheck(const char* why)
{
    std::printf("kolory-check: cannot check: %s\n", why);
    std::exit(2);
}

/* Why the loader returned nothing, found afresh since it says only that. */
const char* unreadableReason(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "missing" : "unreadable";
    return S_ISREG(info.st_mode) ? "unreadable" : "not a regular file";
}

/* The directory as the user may look for it: absolute, since a relative one depends on
   where the checker was started. Empty when it was given absolute. */
std::string whereLooked(const std::string& dir)
{
    std::filesystem::path path(dir.empty() ? "." : dir);
    if (path.is_absolute())
        return "";
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    std::string shown = absolute.string();
    if (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    return " (in " + shown + ")";
}

std::string infoLog(GLuint object, bool isShader)
{
    GLint length = 0;
    if (isShader)
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return "";
    std::string log(static_cast<size_t>(length), '\0');
    if (isShader)
        glGetShaderInfoLog(object, length, nullptr, log.data());
    else
        glGetProgramInfoLog(object, length, nullptr, log.data());
    log.resize(log.find('\0'));
    return log;
}

/* Reads and compiles one file; 0 when it is not loaded or does not compile. */
GLuint compileFile(GLenum type, const std::string& path, const std::string& dir)
{
    char* source = loadTextFile(path.c_str());
    if (!source) {
        std::printf("%s: error: cannot read: %s%s\n", path.c_str(), unreadableReason(path),
                    whereLooked(dir).c_str());
        return 0;
    }
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    std::string log = infoLog(shader, true);
    std::fputs(formatCompileLog(path, source, log).c_str(), stdout);
    std::free(source);
    if (!compiled && log.find_first_not_of(" \n") == std::string::npos)
        std::printf("%s: error: does not compile, and the driver says nothing more\n",
                    path.c_str());
    if (compiled)
        return shader;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

void openContext()
{
    // A shader that Mesa finds in its cache is not compiled again and comes back without
    // its warnings, so every check compiles afresh.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        cannotCheck("EGL has no surfaceless Mesa display here (libegl-mesa0 is needed)");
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
}

bool checkPair(const std::string& dir)
{
    std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    std::string vertPath = prefix + "kolor.vert";
    std::string fragPath = prefix + "kolor.frag";
    // Both files are compiled whatever becomes of the first, so one run shows every fault.
    GLuint vert = compileFile(GL_VERTEX_SHADER, vertPath, dir);
    GLuint frag = compileFile(GL_FRAGMENT_SHADER, fragPath, dir);
    bool builds = false;
    if (vert && frag) {
        GLuint program = glCreateProgram();
        glAttachShader(program, vert);
        glAttachShader(program, frag);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        std::fputs(formatLinkLog(vertPath + ", " + fragPath, infoLog(program, false)).c_str(),
                   stdout);
        builds = linked;
        glDeleteProgram(program);
    }
    glDeleteShader(vert);
    glDeleteShader(frag);
    return builds;
}
