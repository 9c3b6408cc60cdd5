// Uniform uploads by name, with missing uniforms reported on standard error
// at most eight times per process (then one notice, then silence).
#include <cstdio>

#include "tensorik/Tensorik.hpp"
#include "tensorik/internal/messages.h"
#include "common/warning_limit.h"

// The count is shared by every upload helper and never reset.
static void ReportError(const char *caller, const char *name)
{
    static globeshine::WarningLimit warnings = {TENSORIK_UNIFORM_WARNING_LIMIT, 0};
    if (globeshine::WarningIsPrinted(&warnings, TENSORIK_MSG_TOO_MANY_UNIFORM_ERRORS, caller))
        std::fprintf(stderr, TENSORIK_MSG_UNIFORM_NOT_FOUND, caller, name);
}

// Makes program current and returns the uniform's location, or -1 after
// reporting it missing under caller's name. A null name touches nothing.
static GLint locateUniform(const char *caller, GLuint program, const char *uniformName)
{
    if (uniformName == nullptr)
        return -1;
    glUseProgram(program);
    const GLint location = glGetUniformLocation(program, uniformName);
    if (location < 0)
        ReportError(caller, uniformName);
    return location;
}

void uploadMat4ToShader(GLuint program, const char *uniformName, mat4 m)
{
    const GLint loc = locateUniform("uploadMat4ToShader", program, uniformName);
    if (loc >= 0)
        glUniformMatrix4fv(loc, 1, GL_TRUE, m.m);
}

void uploadUniformIntToShader(GLuint program, const char *uniformName, GLint value)
{
    const GLint loc = locateUniform("uploadUniformIntToShader", program, uniformName);
    if (loc >= 0)
        glUniform1i(loc, value);
}

void uploadUniformFloatToShader(GLuint program, const char *uniformName, GLfloat value)
{
    const GLint loc = locateUniform("uploadUniformFloatToShader", program, uniformName);
    if (loc >= 0)
        glUniform1f(loc, value);
}

void uploadUniformFloatArrayToShader(GLuint program, const char *uniformName, const GLfloat *array, int count)
{
    const GLint loc = locateUniform("uploadUniformFloatArrayToShader", program, uniformName);
    if (loc >= 0 && array != nullptr)
        glUniform1fv(loc, count, array);  // GL would read through null
}

void uploadUniformVec3ToShader(GLuint program, const char *uniformName, vec3 v)
{
    const GLint loc = locateUniform("uploadUniformVec3ToShader", program, uniformName);
    if (loc >= 0)
        glUniform3f(loc, v.x, v.y, v.z);
}

// vec3 is three consecutive floats, so the array goes to GL as it lies.
void uploadUniformVec3ArrayToShader(GLuint program, const char *uniformName, const vec3 *array, int count)
{
    const GLint loc = locateUniform("uploadUniformVec3ArrayToShader", program, uniformName);
    if (loc >= 0 && array != nullptr)
        glUniform3fv(loc, count, reinterpret_cast<const GLfloat *>(array));
}

// A unit GL does not have leaves its error with glActiveTexture, and the
// texture unbound: bound, it would replace the caller's on the active unit.
void bindTextureToTextureUnit(GLuint texture, int unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    if (unit >= 0 && unit < units)
        glBindTexture(GL_TEXTURE_2D, texture);
}
