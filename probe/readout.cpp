// libkolory-probe: preloaded after libkolory-frame into kolory running the probe's copy of a
// pair; draws the frame that library saves into floating-point buffers and hands them on.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dump.h"
#include "readout.h"

namespace {

/* The window holds 8 bits a channel: the frame is drawn also into a framebuffer object whose
   value and marker buffers hold 32-bit floats, read back as the driver computed them. Its
   colour buffer only takes gl_FragData[0]; the picture's colour is the window's. */
struct Target {
    GLuint framebuffer = 0, colour = 0, value = 0, marker = 0, depth = 0;
    GLsizei width = 0, height = 0;
    GLuint coverage = 0;  // the pair's vertex shader with a fragment shader that only marks
};

Target target;
bool handedOn = false;

/* libkolory-frame lets through only the frame it saves: the first that comes is read. */
bool readingThisFrame()
{
    return !handedOn;
}

[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "libkolory-probe: %s\n", why);
    _exit(probeReadoutFailed);
}

GLuint attach(GLenum attachment, GLenum format)
{
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, target.width, target.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
    return buffer;
}

const GLenum drawBuffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};

/* Made at the frame's clear, when the program has set the viewport to the window's size. */
void makeTarget()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    target.width = viewport[2];
    target.height = viewport[3];
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    target.colour = attach(GL_COLOR_ATTACHMENT0, GL_RGBA8);
    target.value = attach(GL_COLOR_ATTACHMENT1, GL_RGBA32F);
    target.marker = attach(GL_COLOR_ATTACHMENT2, GL_RGBA32F);
    target.depth = attach(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        fail("no framebuffer with 32-bit float buffers on this driver");
    glDrawBuffers(3, drawBuffers);
}

/* Whether the source of SHADER holds the word discard anywhere, comments included. */
bool mayDiscard(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    std::string source(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderSource(shader, length, nullptr, &source[0]);
    return source.find("discard") != std::string::npos;
}

/* A program of the pair's own vertex shader and a fragment shader that marks each fragment
   that comes: drawn first, it tells the pixels whose fragments were all discarded from the
   background. Without a discard in the fragment shader there are none, and no program: 0. */
GLuint coverageProgram(GLuint program)
{
    GLuint shaders[8];
    GLsizei count = 0;
    glGetAttachedShaders(program, 8, &count, shaders);
    GLuint vertex = 0;
    bool discards = false;
    for (GLsizei i = 0; i < count; ++i) {
        GLint type = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        if (type == GL_VERTEX_SHADER)
            vertex = shaders[i];
        else
            discards = discards || mayDiscard(shaders[i]);
    }
    if (!discards)
        return 0;
    const char* source = "#version 110\nvoid main() { gl_FragData[0] = vec4(0.0, 0.0, 0.0, 1.0); }\n";
    GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fragment, 1, &source, nullptr);
    glCompileShader(fragment);
    GLuint coverage = glCreateProgram();
    glAttachShader(coverage, vertex);
    glAttachShader(coverage, fragment);
    glLinkProgram(coverage);
    GLint linked = 0;
    glGetProgramiv(coverage, GL_LINK_STATUS, &linked);
    if (!linked)
        fail("the pair's vertex shader does not link with the probe's marker");
    return coverage;
}

void readBuffer(GLenum attachment, GLenum format, GLenum type, void* into)
{
    glReadBuffer(attachment);
    glReadPixels(0, 0, target.width, target.height, format, type, into);
}

/* Rows bottom up as OpenGL reads them, turned top down. */
template <typename T>
void flipRows(std::vector<T>& pixels, size_t rowLength, size_t rows)
{
    for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        for (size_t i = 0; i < rowLength; ++i)
            std::swap(pixels[top * rowLength + i], pixels[bottom * rowLength + i]);
    }
}

void handOn()
{
    const char* path = std::getenv(probeFileVar);
    if (!path)
        fail("no file named for the values");
    ProbeFrame frame;
    frame.width = static_cast<std::uint32_t>(target.width);
    frame.height = static_cast<std::uint32_t>(target.height);
    const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
    frame.rgb.resize(pixels * 3);
    frame.value.resize(pixels * 4);
    frame.marker.resize(pixels * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    readBuffer(GL_BACK, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    readBuffer(GL_COLOR_ATTACHMENT1, GL_RGBA, GL_FLOAT, frame.value.data());
    readBuffer(GL_COLOR_ATTACHMENT2, GL_RGBA, GL_FLOAT, frame.marker.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    flipRows(frame.rgb, static_cast<size_t>(frame.width) * 3, frame.height);
    flipRows(frame.value, static_cast<size_t>(frame.width) * 4, frame.height);
    flipRows(frame.marker, static_cast<size_t>(frame.width) * 4, frame.height);
    if (!writeProbeFrame(path, frame))
        fail("cannot write the values' file");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace

extern "C" void glClear(GLbitfield mask)
{
    using ClearFn = void (*)(GLbitfield);
    static ClearFn next = reinterpret_cast<ClearFn>(dlsym(RTLD_NEXT, "glClear"));
    if (!readingThisFrame()) {
        next(mask);
        return;
    }
    if (!target.framebuffer)
        makeTarget();
    // The window is cleared and drawn as always, beside the buffers of the values.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    next(mask);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glDrawBuffers(3, drawBuffers);
    next(mask);
    // The program clears to white; the value and the marker start at nothing drawn.
    const GLfloat zero[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 1, zero);
    glClearBufferfv(GL_COLOR, 2, zero);
}

extern "C" void glutSolidTeapot(double size)
{
    using TeapotFn = void (*)(double);
    static TeapotFn next = reinterpret_cast<TeapotFn>(dlsym(RTLD_NEXT, "glutSolidTeapot"));
    if (!readingThisFrame()) {
        next(size);
        return;
    }
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    target.coverage = coverageProgram(static_cast<GLuint>(program));
    if (target.coverage) {
        // The marks go to the marker alone and leave the depth as it was, so that the pair's
        // own draw that follows meets the same depth test as without them.
        const GLenum markerOnly = GL_COLOR_ATTACHMENT2;
        glDrawBuffers(1, &markerOnly);
        glDepthMask(GL_FALSE);
        glUseProgram(target.coverage);
        next(size);
        glUseProgram(static_cast<GLuint>(program));
        glDepthMask(GL_TRUE);
        glDrawBuffers(3, drawBuffers);
    }
    next(size);
    // The window gets the colour as kolory draws it, and is what libkolory-frame saves: an
    // 8-bit buffer of the framebuffer object rounds some pixels a step apart from it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    next(size);
}

extern "C" void glXSwapBuffers(Display* dpy, GLXDrawable drawable)
{
    using SwapFn = void (*)(Display*, GLXDrawable);
    static SwapFn next = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (readingThisFrame() && target.framebuffer) {
        handOn();
        handedOn = true;
    }
    next(dpy, drawable);
}
