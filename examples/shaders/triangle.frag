#version 150
// The corners' colours, blended across the triangle by the rasteriser.

in vec3 colour;

out vec4 outColor;

void main()
{
    outColor = vec4(colour, 1.0);
}
