// Leaks a loaded shader source on purpose, with the window and driver up, to show that a
// leak in the program's own code is still reported under the suppressions.
#include "shader/shader.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow("leak probe");
    char* text = loadTextFile(argc > 1 ? argv[1] : "kolor.vert");
    std::printf("%s loaded\n", text ? "source" : "nothing");
    text = nullptr;
    std::exit(0);
}
