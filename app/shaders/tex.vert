#version 150

in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;

uniform mat4 projMatrix;
uniform mat4 camMatrix;
uniform mat4 mdlMatrix;

out vec3 viewNormal;
out vec3 viewPosition;
out vec2 texCoord;

void main()
{
    mat4 modelView = camMatrix * mdlMatrix;
    vec4 position = modelView * vec4(inPosition, 1.0);
    viewPosition = position.xyz;
    // Rotations and translations only: the upper 3x3 turns normals correctly.
    viewNormal = mat3(modelView) * inNormal;
    texCoord = inTexCoord;
    gl_Position = projMatrix * position;
}
