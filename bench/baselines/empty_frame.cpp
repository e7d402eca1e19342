// kolory-empty-frame: the stack's limit, a frame that only clears, asks for the next one and swaps.
#include <GL/freeglut.h>

#include "baseline_window.h"

namespace {

void viewport(int w, int h)
{
    glViewport(0, 0, w, h);
}

void clearOnly()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutPostRedisplay();
    glutSwapBuffers();
}

}  // namespace

int main(int argc, char** argv)
{
    runBaselineWindow(argc, argv, "kolory-bench: empty frame", viewport, clearOnly);
}
