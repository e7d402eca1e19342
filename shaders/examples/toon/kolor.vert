// toon: computes the diffuse term per vertex and leaves the banding to the
// fragment shader.
#version 110

varying float light;  // 0 (away from the light) .. 1 (facing it)

const vec3 toLight = vec3(-0.5, 0.6, 0.6);

void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    light = max(dot(n, normalize(toLight)), 0.0);
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
