// gradient: colours by height on the teapot itself. gl_Vertex is in model
// space, so the gradient turns with the teapot and stays on it.
#version 110

varying float height;  // 0 at the bottom .. 1 at the lid's knob

void main()
{
    // The toolkit's teapot of size 2.5 reaches from about y = -1.9 to 1.95.
    height = clamp((gl_Vertex.y + 1.9) / 3.85, 0.0, 1.0);
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
