// kolory-check: shader pairs built on the driver that kolory uses, every fault reported.
#include "check.h"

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

/* A file's text for the diagnostics; empty when it cannot be read. */
ShaderText readShader(const std::string& path, bool vertex, char** source)
{
    *source = loadTextFile(path.c_str());
    return ShaderText{path, *source ? *source : "", vertex};
}

/* Compiles one file; 0 when it is not loaded or does not compile. */
GLuint compileFile(const ShaderText& shader, const char* source, const ShaderText& other,
                   const std::string& dir, bool everyLine)
{
    if (!source) {
        std::printf("%s: error: cannot read: %s%s\n", shader.path.c_str(),
                    unreadableReason(shader.path), whereLooked(dir).c_str());
        return 0;
    }
    GLuint object = glCreateShader(shader.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    glShaderSource(object, 1, &source, nullptr);
    glCompileShader(object);
    GLint compiled = GL_FALSE;
    glGetShaderiv(object, GL_COMPILE_STATUS, &compiled);
    std::string log = infoLog(object, true);
    std::fputs(formatCompileLog(shader, other, log, everyLine).c_str(), stdout);
    if (!compiled && log.find_first_not_of(" \n") == std::string::npos)
        std::printf("%s: error: does not compile, and the driver says nothing more\n",
                    shader.path.c_str());
    if (compiled)
        return object;
    glDeleteShader(object);
    return 0;
}

}  // namespace

bool checkPair(const std::string& dir, bool everyLine)
{
    std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    std::string vertPath = prefix + "kolor.vert";
    std::string fragPath = prefix + "kolor.frag";
    char* vertSource = nullptr;
    char* fragSource = nullptr;
    ShaderText vertText = readShader(vertPath, true, &vertSource);
    ShaderText fragText = readShader(fragPath, false, &fragSource);
    // Both files are compiled whatever becomes of the first, so one run shows every fault.
    GLuint vert = compileFile(vertText, vertSource, fragText, dir, everyLine);
    GLuint frag = compileFile(fragText, fragSource, vertText, dir, everyLine);
    std::free(vertSource);
    std::free(fragSource);
    bool builds = false;
    if (vert && frag) {
        GLuint program = glCreateProgram();
        glAttachShader(program, vert);
        glAttachShader(program, frag);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        std::fputs(formatLinkLog(vertText, fragText, infoLog(program, false)).c_str(), stdout);
        builds = linked;
        if (builds)
            std::fputs(formatPairWarnings(vertText, fragText).c_str(), stdout);
        glDeleteProgram(program);
    }
    glDeleteShader(vert);
    glDeleteShader(frag);
    return builds;
}
