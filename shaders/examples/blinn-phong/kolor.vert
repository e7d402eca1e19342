// blinn-phong: hands position and normal on, so the fragment shader can light
// every pixel on its own (smooth highlights, at a higher cost per pixel).
#version 110

varying vec3 normal;    // eye space
varying vec3 position;  // eye space: the camera sits at the origin

void main()
{
    normal = gl_NormalMatrix * gl_Normal;
    position = vec3(gl_ModelViewMatrix * gl_Vertex);
    gl_FrontColor = gl_Color;  // (1.0, 0.7, 0.7) from the program
    gl_Position = ftransform();
}
