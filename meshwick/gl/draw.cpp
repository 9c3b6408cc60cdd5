// Drawing a model with a shader program whose attributes are bound by name.
#include "meshwick/gl/gl.h"
#include "meshwick/messages.h"
#include "common/warning_limit.h"

namespace {

// Sets up one attribute from buffer, or warns when the program lacks it.
// The position buffer is bound before its lookup, the others after theirs.
void BindAttribute(GLuint program, const char *name, const GLuint *bufferToBind, GLint components, const char *caller)
{
    const GLint location = glGetAttribLocation(program, name);
    if (location < 0) {
#if MESHWICK_PROGRAM_VARIANT
        MWKError(caller, name);
#else
        ReportRerror(caller, name);
#endif
        return;
    }
    if (bufferToBind != nullptr)
        glBindBuffer(GL_ARRAY_BUFFER, *bufferToBind);
    glVertexAttribPointer(static_cast<GLuint>(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(location));
}

// The attributes are set up again on every draw and recorded in the vertex
// array; arrays enabled earlier stay enabled.
void BindModelAttributes(Model *m, GLuint program, const char *vertexVariableName, const char *normalVariableName,
                         const char *texCoordVariableName, const char *caller)
{
    glBindVertexArray(m->vao);
    glUseProgram(program);
    glBindBuffer(GL_ARRAY_BUFFER, m->vb);
    if (vertexVariableName != nullptr)
        BindAttribute(program, vertexVariableName, nullptr, 3, caller);
    if (normalVariableName != nullptr)
        BindAttribute(program, normalVariableName, &m->nb, 3, caller);
    if (m->texCoordArray != nullptr && texCoordVariableName != nullptr)
        BindAttribute(program, texCoordVariableName, &m->tb, 2, caller);
}

// Both draw operations bind through BindModel in the program variant, each
// on its own in the module variant: the same calls in the same order.
void BindForDraw(Model *m, GLuint program, const char *vertexVariableName, const char *normalVariableName,
                 const char *texCoordVariableName, const char *caller)
{
#if MESHWICK_PROGRAM_VARIANT
    BindModel(m, program, vertexVariableName, normalVariableName, texCoordVariableName, caller);
#else
    BindModelAttributes(m, program, vertexVariableName, normalVariableName, texCoordVariableName, caller);
#endif
}

}  // namespace

#if MESHWICK_PROGRAM_VARIANT
void MWKError(const char *caller, const char *name)
#else
void ReportRerror(const char *caller, const char *name)
#endif
{
    static globeshine::WarningLimit warnings = {MESHWICK_ATTRIBUTE_WARNING_LIMIT, 0};  // both draw operations
    if (globeshine::WarningIsPrinted(&warnings, MESHWICK_MSG_TOO_MANY_WARNINGS, caller))
        fprintf(stderr, MESHWICK_MSG_ATTRIBUTE_NOT_FOUND, caller, name);
}

#if MESHWICK_PROGRAM_VARIANT
void BindModel(Model *m, GLuint program, const char *vertexVariableName, const char *normalVariableName,
               const char *texCoordVariableName, const char *caller)
{
    BindModelAttributes(m, program, vertexVariableName, normalVariableName, texCoordVariableName, caller);
}
#endif

void DrawModel(Model *m, GLuint program, const char *vertexVariableName, const char *normalVariableName,
               const char *texCoordVariableName)
{
    if (m == nullptr)
        return;
    BindForDraw(m, program, vertexVariableName, normalVariableName, texCoordVariableName, "DrawModel");
    glDrawElements(GL_TRIANGLES, m->numIndices, GL_UNSIGNED_INT, nullptr);
}

void DrawWireframeModel(Model *m, GLuint program, const char *vertexVariableName, const char *normalVariableName,
                        const char *texCoordVariableName)
{
    if (m == nullptr)
        return;
    BindForDraw(m, program, vertexVariableName, normalVariableName, texCoordVariableName, "DrawWireframeModel");
    glDrawElements(GL_LINE_STRIP, m->numIndices, GL_UNSIGNED_INT, nullptr);
}
