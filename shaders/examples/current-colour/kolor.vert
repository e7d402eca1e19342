// current-colour: the smallest working pair. The program's glColor3f(1.0, 0.7, 0.7)
// goes through unchanged, so the teapot is one flat pink silhouette.
#version 110

void main()
{
    // gl_Color: the current colour that the program set before drawing.
    // gl_FrontColor: what the fragment shader will read as gl_Color.
    gl_FrontColor = gl_Color;
    // ftransform(): gl_Vertex through the modelview and projection matrices,
    // exactly as the fixed pipeline places it on the screen.
    gl_Position = ftransform();
}
