// Scene: render state, projection on resize, and the turning teapot drawn each frame.
#include "scene.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

float a = 0.0f;

/* One frame's step of 0.1 degree, summed in double and rounded to float.
   Wrapping at 360 keeps the float's spacing far below the step, so the
   teapot turns evenly for as long as the program runs. */
float nextAngle(float angle)
{
    float next = static_cast<float>(static_cast<double>(angle) + 0.1);
    if (next >= 360.0f)
        next -= 360.0f;
    return next;
}

// A window can be made 0 pixels tall; it counts as 1 so the ratio stays finite.
float aspectRatio(int w, int h)
{
    return static_cast<float>(w) / static_cast<float>(h == 0 ? 1 : h);
}

void setupScene()
{
    glEnable(GL_DEPTH_TEST);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void reshape(int w, int h)
{
    float ratio = aspectRatio(w, h);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, w, h);
    gluPerspective(45.0, ratio, 1.0, 1000.0);

    display();
}

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 10.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);
    glRotatef(a, 0.0f, 1.0f, 0.0f);

    glColor3f(1.0f, 0.7f, 0.7f);
    glutSolidTeapot(2.5);

    a = nextAngle(a);
    glutPostRedisplay();
    glutSwapBuffers();
}
