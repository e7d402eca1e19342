// toon: cuts the smooth light into three flat bands, like a cartoon.
#version 110

varying float light;

void main()
{
    float band = light > 0.8 ? 1.0 : light > 0.35 ? 0.7 : 0.4;
    gl_FragColor = vec4(gl_Color.rgb * band, gl_Color.a);
}
