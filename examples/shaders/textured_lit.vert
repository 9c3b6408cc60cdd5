#version 150
// Positions to the screen, normals to eye space, texture coordinates as they are.

in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;

uniform mat4 projMatrix;
uniform mat4 mdlMatrix; // model to eye space; it only turns and moves

out vec3 eyeNormal;
out vec2 texCoord;

void main()
{
    eyeNormal = mat3(mdlMatrix) * inNormal;
    texCoord = inTexCoord;
    gl_Position = projMatrix * mdlMatrix * vec4(inPosition, 1.0);
}
