// gradient: deep blue at the bottom to the program's pink at the top.
#version 110

varying float height;

const vec3 bottom = vec3(0.1, 0.2, 0.6);

void main()
{
    gl_FragColor = vec4(mix(bottom, gl_Color.rgb, height), 1.0);
}
