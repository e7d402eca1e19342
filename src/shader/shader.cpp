// Shader pipeline: the GLSL program built from two source files, checked and installed.
#include "shader.h"

#include <cstdio>
#include <cstdlib>

GLuint shaderVert;
GLuint shaderFrag;
GLuint shaderProg;

/* Each failure flushes its lines before it exits: freeglut's exit handler, which runs before
   the C library's flush, closes the display and can wait forever on an X server that stopped. */

typedef void (*GetObjectiv)(GLuint, GLenum, GLint*);
typedef void (*GetInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);

/* Writes the status label and the object's information log, each as a line, and ends
   the start-up as failed. A log of length 0, or one that cannot be allocated, is an
   empty line. */
static void reportFailure(const char* label, GLuint object, GetObjectiv getObjectiv,
                          GetInfoLog getInfoLog)
{
    std::puts(label);
    GLint logLen = 0;
    getObjectiv(object, GL_INFO_LOG_LENGTH, &logLen);
    char* buff = logLen > 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(logLen))) : nullptr;
    if (buff) {
        buff[0] = '\0';
        getInfoLog(object, logLen, nullptr, buff);
        buff[logLen - 1] = '\0';
    }
    std::puts(buff ? buff : "");
    std::free(buff);
    std::fflush(stdout);
    std::exit(1);
}

void checkErrors(GLuint object)
{
    // Starts as failed: a query on an object that was never created writes nothing.
    GLint res = GL_FALSE;
    glGetShaderiv(object, GL_COMPILE_STATUS, &res);
    if (!res)
        reportFailure("GL_COMPILE_STATUS ERROR!", object, glGetShaderiv, glGetShaderInfoLog);
}

void setupShaders(const char* fileVert, const char* fileFrag)
{
    shaderVert = glCreateShader(GL_VERTEX_SHADER);
    shaderFrag = glCreateShader(GL_FRAGMENT_SHADER);

    char* strVert = loadTextFile(fileVert);
    if (!strVert) {
        std::puts("** Błąd ładowania pliku *.vert");
        std::fflush(stdout);
        std::exit(1);
    }
    char* strFrag = loadTextFile(fileFrag);
    if (!strFrag) {
        std::puts("** Błąd ładowania pliku *.frag");
        std::fflush(stdout);
        std::exit(1);
    }

    glShaderSource(shaderVert, 1, &strVert, nullptr);
    glShaderSource(shaderFrag, 1, &strFrag, nullptr);
    std::free(strVert);
    std::free(strFrag);

    glCompileShader(shaderVert);
    glCompileShader(shaderFrag);

    shaderProg = glCreateProgram();
    glAttachShader(shaderProg, shaderVert);
    glAttachShader(shaderProg, shaderFrag);
    glLinkProgram(shaderProg);
    glUseProgram(shaderProg);

    checkErrors(shaderVert);
    checkErrors(shaderFrag);

    GLint res = GL_FALSE;
    glGetProgramiv(shaderProg, GL_LINK_STATUS, &res);
    if (!res)
        reportFailure("GL_LINK_STATUS ERROR!", shaderProg, glGetProgramiv, glGetProgramInfoLog);
}
