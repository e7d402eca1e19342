// normals: shows the surface normal as a colour, a first check that normals
// arrive and are turned with the teapot.
#version 110

// Handed to the fragment shader, interpolated across each triangle.
varying vec3 normal;

void main()
{
    // gl_Normal is in model space; gl_NormalMatrix turns it into eye space,
    // so the colours stay put relative to the camera while the teapot turns.
    normal = gl_NormalMatrix * gl_Normal;
    gl_Position = ftransform();
}
