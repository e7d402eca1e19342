// diffuse: the lit colour from the vertices, blended across each triangle.
#version 110

void main()
{
    gl_FragColor = gl_Color;
}
