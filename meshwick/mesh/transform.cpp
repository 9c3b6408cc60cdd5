// Changes of a finished model's positions; the caller uploads them with
// ReloadModelData.
#include "meshwick/variant.h"

void CenterModel(Model *m)
{
    if (m == nullptr || m->vertexArray == nullptr)
        return;
    vec3 minimum, maximum;
    minimum.x = minimum.y = minimum.z = 1e10f;
    maximum.x = maximum.y = maximum.z = -1e10f;
    for (int i = 0; i < m->numVertices; ++i) {
        const vec3 p = m->vertexArray[i];
        if (p.x < minimum.x)
            minimum.x = p.x;
        if (p.x > maximum.x)
            maximum.x = p.x;
        if (p.y < minimum.y)
            minimum.y = p.y;
        if (p.y > maximum.y)
            maximum.y = p.y;
        if (p.z < minimum.z)
            minimum.z = p.z;
        if (p.z > maximum.z)
            maximum.z = p.z;
    }
    vec3 centre;
    centre.x = (maximum.x + minimum.x) / 2;
    centre.y = (maximum.y + minimum.y) / 2;
    centre.z = (maximum.z + minimum.z) / 2;
    for (int i = 0; i < m->numVertices; ++i)
        m->vertexArray[i] = VectorSub(m->vertexArray[i], centre);
}

void ScaleModel(Model *m, float sx, float sy, float sz)
{
    if (m == nullptr || m->vertexArray == nullptr)
        return;
    for (int i = 0; i < m->numVertices; ++i) {
        m->vertexArray[i].x *= sx;
        m->vertexArray[i].y *= sy;
        m->vertexArray[i].z *= sz;
    }
}
