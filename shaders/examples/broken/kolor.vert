// broken: does not compile, to show what a failure prints. The program stops
// with "GL_COMPILE_STATUS ERROR!" and the driver's log names line and fault.
#version 110

void main()
{
    gl_FrontColor = gl_Colour;  // misspelt: the built-in is gl_Color
    gl_Position = ftransform();
}
