#version 150
// Positions to the screen, normals to eye space for the fragment shader.

in vec3 inPosition;
in vec3 inNormal;

uniform mat4 projMatrix;
uniform mat4 mdlMatrix; // model to eye space: camera times model

out vec3 eyeNormal;

void main()
{
    // mdlMatrix only turns and moves, so its upper 3x3 carries normals as it is.
    eyeNormal = mat3(mdlMatrix) * inNormal;
    gl_Position = projMatrix * mdlMatrix * vec4(inPosition, 1.0);
}
