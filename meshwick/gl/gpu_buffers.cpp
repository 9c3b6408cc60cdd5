// A model's vertex array object and buffers: positions, normals, texture
// coordinates (only when the model has them) and indices, GL_STATIC_DRAW.
#include "meshwick/gl/gl.h"

namespace {

// A negative count uploads nothing rather than asking GL for a negative size.
GLsizeiptr ArrayBytes(int count, size_t elementSize)
{
    return count > 0 ? static_cast<GLsizeiptr>(count) * static_cast<GLsizeiptr>(elementSize) : 0;
}

void Upload(GLenum target, GLuint buffer, int count, size_t elementSize, const void *data)
{
    glBindBuffer(target, buffer);
    glBufferData(target, ArrayBytes(count, elementSize), data, GL_STATIC_DRAW);
}

}  // namespace

void GenModelBuffers(Model *m)
{
    glGenVertexArrays(1, &m->vao);
    glGenBuffers(1, &m->vb);
    glGenBuffers(1, &m->ib);
    glGenBuffers(1, &m->nb);
    if (m->texCoordArray != nullptr)
        glGenBuffers(1, &m->tb);
    ReloadModelData(m);
}

void ReloadModelData(Model *m)
{
    if (m == nullptr)
        return;
    // The vertex array stays bound and keeps ib as its element buffer; the
    // draws rely on that and never bind ib themselves.
    glBindVertexArray(m->vao);
    Upload(GL_ARRAY_BUFFER, m->vb, m->numVertices, sizeof(vec3), m->vertexArray);
    Upload(GL_ARRAY_BUFFER, m->nb, m->numVertices, sizeof(vec3), m->normalArray);
    if (m->texCoordArray != nullptr)
        Upload(GL_ARRAY_BUFFER, m->tb, m->numVertices, sizeof(vec2), m->texCoordArray);
    Upload(GL_ELEMENT_ARRAY_BUFFER, m->ib, m->numIndices, sizeof(GLuint), m->indexArray);
}
