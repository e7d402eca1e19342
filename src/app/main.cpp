// Entry point: opens the window, checks for OpenGL 2.0, builds the shaders, runs the event loop.
#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "scene/scene.h"
#include "shader/shader.h"

/* Every exit flushes stdout itself first: freeglut's exit handler runs before the C library
   flushes, and it waits on the X server, which may never answer. */

static void normalKeys(unsigned char key, int, int)
{
    if (key == 27) {
        std::fflush(stdout);
        std::exit(0);
    }
}

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(400, 400);
    glutCreateWindow("Kolory w shaderze");

    setupScene();

    glewInit();
    if (!glewIsSupported("GL_VERSION_2_0")) {
        std::puts("OpenGL 2.0 nie jest wspierany\n");
        std::fflush(stdout);
        std::exit(1);
    }

    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(normalKeys);

    setupShaders("kolor.vert", "kolor.frag");

    glutMainLoop();
    return 0;
}
