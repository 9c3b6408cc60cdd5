#version 150

in vec3 viewNormal;
in vec3 viewPosition;
in vec2 texCoord;

uniform sampler2D tex;
uniform sampler2D gloss;
uniform int texon;

out vec4 outColor;

// A fixed light above, left and in front of the viewer, in view space.
const vec3 toLight = vec3(-0.48, 0.48, 0.73);
const float shininess = 24.0;
// With texon set every surface shines alike; otherwise the gloss map decides.
const float uniformGloss = 0.7;

void main()
{
    vec3 n = normalize(viewNormal);
    vec3 l = normalize(toLight);
    vec3 toEye = normalize(-viewPosition);
    float diffuse = max(dot(n, l), 0.0);
    float highlight = pow(max(dot(reflect(-l, n), toEye), 0.0), shininess);
    float strength = texon == 1 ? uniformGloss : texture(gloss, texCoord).r;
    vec3 colour = texture(tex, texCoord).rgb;
    outColor = vec4(colour * (0.12 + 0.88 * diffuse) + vec3(strength * highlight), 1.0);
}
