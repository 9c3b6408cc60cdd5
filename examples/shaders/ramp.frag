#version 150
// A colour ramp: red grows to the right, green grows upward, blue is constant.
// A saved picture of it shows at once whether it came out upside down or
// with red and blue swapped.

in vec2 texCoord;

out vec4 outColor;

void main()
{
    outColor = vec4(texCoord.x, texCoord.y, 0.5, 1.0);
}
