// blinn-phong: ambient + diffuse + a specular highlight, per pixel.
#version 110

varying vec3 normal;
varying vec3 position;

const vec3 toLight = vec3(-0.5, 0.6, 0.6);
const float shininess = 48.0;  // larger: smaller, sharper highlight

void main()
{
    vec3 n = normalize(normal);
    vec3 l = normalize(toLight);
    vec3 v = normalize(-position);  // towards the camera
    vec3 h = normalize(l + v);      // the half vector of Blinn's model

    float diffuse = max(dot(n, l), 0.0);
    float specular = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), shininess) : 0.0;

    vec3 colour = gl_Color.rgb * (0.15 + 0.85 * diffuse) + vec3(0.5) * specular;
    gl_FragColor = vec4(colour, gl_Color.a);
}
