// kolor.vert: lights the teapot once per vertex, mixing the program's colour
// with a cool shade on the side turned away from the light.
#version 110

/*
 * Inputs, all built in and set by the program:
 *   gl_Vertex             the teapot's vertex position, in model space;
 *   gl_Normal             its surface normal, in model space;
 *   gl_Color              the current colour, (1.0, 0.7, 0.7) from glColor3f;
 *   gl_ModelViewMatrix    the camera and the teapot's turn;
 *   gl_NormalMatrix       the same turn for normals (inverse transpose);
 *   ftransform()          gl_Vertex through the modelview and projection
 *                         matrices, exactly as the fixed pipeline would.
 * Output: gl_FrontColor, interpolated across each triangle and read in the
 * fragment shader as gl_Color.
 */

// A light above, to the left of and in front of the viewer, in eye space.
const vec3 lightDir = vec3(-0.45, 0.6, 0.66);
// The colour of the surface that faces away from the light.
const vec3 cool = vec3(0.15, 0.2, 0.45);

void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    vec3 eyePos = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 toEye = normalize(-eyePos);
    vec3 l = normalize(lightDir);

    // From -1 (facing away) to 1 (facing the light), remapped to 0..1 so the
    // dark side is tinted rather than black.
    float facing = 0.5 + 0.5 * dot(n, l);
    vec3 base = mix(cool + 0.25 * gl_Color.rgb, gl_Color.rgb, facing);

    // A highlight where the normal lies halfway between light and eye.
    vec3 halfway = normalize(l + toEye);
    float highlight = pow(max(dot(n, halfway), 0.0), 32.0);

    gl_FrontColor = vec4(base + vec3(0.6 * highlight), gl_Color.a);
    gl_Position = ftransform();
}
