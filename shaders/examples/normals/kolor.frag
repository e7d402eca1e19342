// normals: x, y and z of the unit normal, from -1..1 mapped to 0..1, as red,
// green and blue: right-facing is red, up-facing green, camera-facing blue.
#version 110

varying vec3 normal;

void main()
{
    vec3 n = normalize(normal);  // interpolation shortens it; make it unit again
    gl_FragColor = vec4(0.5 * n + 0.5, 1.0);
}
