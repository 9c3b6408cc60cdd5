#version 150
// A quad already in clip space: it covers the whole viewport.

in vec3 inPosition;
in vec2 inTexCoord;

out vec2 texCoord;

void main()
{
    texCoord = inTexCoord;
    gl_Position = vec4(inPosition, 1.0);
}
