#version 150
// Shows the picture drawn into the framebuffer object, either as it is or
// as its edges: the Sobel operator on brightness, white where it changes.

in vec2 texCoord;

uniform sampler2D scene; // the FBO's colour texture, on texture unit 0
uniform int showEdges;

out vec4 outColor;

float brightness(float dx, float dy)
{
    vec2 texel = 1.0 / vec2(textureSize(scene, 0));
    vec3 c = texture(scene, texCoord + vec2(dx, dy) * texel).rgb;
    return dot(c, vec3(0.299, 0.587, 0.114));
}

void main()
{
    if (showEdges == 0) {
        outColor = texture(scene, texCoord);
        return;
    }
    float topLeft = brightness(-1.0, 1.0), top = brightness(0.0, 1.0), topRight = brightness(1.0, 1.0);
    float left = brightness(-1.0, 0.0), right = brightness(1.0, 0.0);
    float bottomLeft = brightness(-1.0, -1.0), bottom = brightness(0.0, -1.0), bottomRight = brightness(1.0, -1.0);
    float across = (topRight + 2.0 * right + bottomRight) - (topLeft + 2.0 * left + bottomLeft);
    float down = (topLeft + 2.0 * top + topRight) - (bottomLeft + 2.0 * bottom + bottomRight);
    float edge = clamp(length(vec2(across, down)), 0.0, 1.0);
    outColor = vec4(vec3(edge), 1.0);
}
