// kolor.frag: writes the colour that kolor.vert computed, blended across each triangle.
#version 110

/*
 * Input: gl_Color, here the interpolation of the vertex shader's gl_FrontColor
 * between the three corners of the triangle being drawn (not the program's
 * glColor3f value itself; that reached the vertex shader).
 * Output: gl_FragColor, the pixel's colour. Doing the lighting per vertex and
 * only interpolating here keeps the work per pixel to a minimum.
 */
void main()
{
    gl_FragColor = gl_Color;
}
