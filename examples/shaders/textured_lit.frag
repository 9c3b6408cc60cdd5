#version 150
// The texture's colour, a quarter of it always and the rest as light falls on it.

in vec3 eyeNormal;
in vec2 texCoord;

uniform sampler2D colourMap; // texture unit 0

out vec4 outColor;

const vec3 toLight = normalize(vec3(0.2, 0.5, 1.0)); // in eye space

void main()
{
    float lit = max(dot(normalize(eyeNormal), toLight), 0.0);
    outColor = vec4(texture(colourMap, texCoord).rgb * (0.25 + 0.75 * lit), 1.0);
}
