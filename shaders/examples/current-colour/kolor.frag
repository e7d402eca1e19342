// current-colour: every pixel gets the colour the vertex shader handed on.
#version 110

void main()
{
    gl_FragColor = gl_Color;
}
