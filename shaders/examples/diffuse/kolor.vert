// diffuse: Lambert lighting computed once per vertex (Gouraud shading).
// The program sets no lights, so the light is a constant of the shader.
#version 110

// Direction towards the light in eye space: upper left, in front.
const vec3 toLight = vec3(-0.5, 0.6, 0.6);

void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    // Brightness is the cosine between normal and light direction, never negative.
    float diffuse = max(dot(n, normalize(toLight)), 0.0);
    // A little ambient light keeps the shadowed side from going black.
    gl_FrontColor = vec4(gl_Color.rgb * (0.2 + 0.8 * diffuse), gl_Color.a);
    gl_Position = ftransform();
}
