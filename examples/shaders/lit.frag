#version 150
// One light from above the viewer's right shoulder; the material's Ka and Kd.

in vec3 eyeNormal;

uniform vec3 ambient; // the material's Ka
uniform vec3 diffuse; // the material's Kd

out vec4 outColor;

const vec3 toLight = normalize(vec3(0.2, 0.5, 1.0)); // in eye space

void main()
{
    float lit = max(dot(normalize(eyeNormal), toLight), 0.0);
    outColor = vec4(ambient + diffuse * lit, 1.0);
}
