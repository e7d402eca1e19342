// Scene: render state, projection on resize, and the turning teapot drawn each frame.
#pragma once

extern float a;  // rotation of the teapot about the vertical axis, in degrees

float nextAngle(float angle);
float aspectRatio(int w, int h);
void setupScene();
void reshape(int w, int h);
void display();
