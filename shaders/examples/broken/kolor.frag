// broken: a correct fragment shader; the vertex shader is examined first.
#version 110

void main()
{
    gl_FragColor = gl_Color;
}
