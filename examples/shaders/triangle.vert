#version 150
// Positions are already in clip space; each corner gets a colour of its own.

in vec3 inPosition;

out vec3 colour;

const vec3 cornerColours[3] = vec3[3](vec3(1.0, 0.1, 0.1), vec3(0.1, 1.0, 0.1), vec3(0.1, 0.1, 1.0));

void main()
{
    colour = cornerColours[gl_VertexID % 3];
    gl_Position = vec4(inPosition, 1.0);
}
