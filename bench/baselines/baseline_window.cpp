// The benchmark's baselines: a window of kolory's size and display mode, drawn without pause.
#include "baseline_window.h"

#include <GL/freeglut.h>

#include <cstdlib>

#include "scene/scene.h"

void runBaselineWindow(int argc, char** argv, const char* title, void (*reshapeFrame)(int, int),
                       void (*drawFrame)())
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(400, 400);
    glutCreateWindow(title);
    setupScene();
    glutReshapeFunc(reshapeFrame);
    glutDisplayFunc(drawFrame);
    glutMainLoop();
    std::exit(0);
}
