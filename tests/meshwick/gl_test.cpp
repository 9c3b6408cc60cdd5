// Models on a real GL 3.2 core context: buffer contents, drawing, warnings,
// disposal and model sets.
#include <malloc.h>

#include <cstring>

#include "support.h"

namespace {

// Shade adds up the normal and the texture coordinate so that the linker keeps both attributes
// active. An attribute whose value is not used may be dropped, and its name would then not be
// found.
const char *kFullVertex =
    "#version 150\n"
    "in vec3 inPosition; in vec3 inNormal; in vec2 inTexCoord; out vec3 shade;\n"
    "void main() { shade = inNormal + vec3(inTexCoord, 0.0); gl_Position = vec4(inPosition, 1.0); }\n";
// A program without "inNormal" (and without "inTexCoord").
const char *kPositionOnlyVertex = "#version 150\n"
                                  "in vec3 inPosition;\n"
                                  "void main() { gl_Position = vec4(inPosition, 1.0); }\n";
const char *kRedFragment = "#version 150\n"
                           "out vec4 outColor;\n"
                           "void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
const char *kShadeFragment = "#version 150\n"
                             "in vec3 shade; out vec4 outColor;\n"
                             "void main() { outColor = vec4(shade, 1.0); }\n";

// A square over the middle half of the view, with texture coordinates and a normal.
const std::string kSquare = "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                            "f 1/1/1 2/2/1 3/3/1 4/4/1\n";

class GLModels : public MeshwickTest {
protected:
    // A fatal assertion in SetUp makes Google Test skip the test body, so no test here issues GL
    // calls without a context.
    void SetUp() override { ASSERT_TRUE(EnsureGLContext()) << "no GL 3.2 context"; }

    ModelPtr Load(const std::string &text, const std::string &name = "model.obj")
    {
        ReleaseLoadLeftovers();
        return ModelPtr(LoadModel(dir_.write(name, text).c_str()));
    }
};

// Asks GL for the size instead of taking it from the caller, so a buffer of the wrong length gives
// a vector of the wrong length and the comparison fails. The buffer stays bound on return. With
// GL_ELEMENT_ARRAY_BUFFER that binding belongs to the bound vertex array, so bind the right one
// first.
template <class T>
std::vector<T> BufferContents(GLenum target, GLuint buffer)
{
    glBindBuffer(target, buffer);
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    std::vector<T> contents(static_cast<size_t>(size) / sizeof(T));
    glGetBufferSubData(target, 0, size, contents.data());
    return contents;
}

std::vector<float> Floats(const void *array, size_t count)
{
    const float *f = static_cast<const float *>(array);
    return std::vector<float>(f, f + count);
}

struct Pixel {
    unsigned char r, g, b, a;
};

// Coordinates count from the lower left corner. glReadPixels returns after the earlier draw calls
// have taken effect, so callers need no glFinish of their own.
Pixel PixelAt(int x, int y)
{
    Pixel p;
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

// Adds two totals because glibc serves large requests by mmap: uordblks counts the bytes in use
// within its arenas, hblkhd the bytes in mapped blocks. A large array could appear in either.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

TEST_F(GLModels, BuffersHoldTheModelArrays)
{
    ModelPtr model = Load(kSquare);
    // The square is one face of four corners, split into two triangles: 4 vertices shared by 6
    // indices. These checks stop the test before the fixed lengths below read past shorter arrays.
    ASSERT_EQ(model->numVertices, 4);
    ASSERT_EQ(model->numIndices, 6);
    EXPECT_NE(model->vao, 0u);
    EXPECT_NE(model->tb, 0u);
    // The element buffer binding is part of a vertex array's state, so binding the vertex array
    // alone must bring back the model's index buffer.
    glBindVertexArray(model->vao);
    GLint elementBuffer = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(static_cast<GLuint>(elementBuffer), model->ib);

    EXPECT_EQ(BufferContents<float>(GL_ARRAY_BUFFER, model->vb), Floats(model->vertexArray, 12));
    EXPECT_EQ(BufferContents<float>(GL_ARRAY_BUFFER, model->nb), Floats(model->normalArray, 12));
    EXPECT_EQ(BufferContents<float>(GL_ARRAY_BUFFER, model->tb), Floats(model->texCoordArray, 8));
    EXPECT_EQ(BufferContents<GLuint>(GL_ELEMENT_ARRAY_BUFFER, model->ib),
              std::vector<GLuint>(model->indexArray, model->indexArray + 6));
    GLint usage = 0;
    glBindBuffer(GL_ARRAY_BUFFER, model->vb);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    EXPECT_EQ(usage, GL_STATIC_DRAW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLModels, NoTextureBufferWithoutTextureCoordinates)
{
    ModelPtr loaded = Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    EXPECT_EQ(loaded->tb, 0u);
    EXPECT_EQ(loaded->texCoordArray, nullptr);
    EXPECT_EQ(BufferContents<float>(GL_ARRAY_BUFFER, loaded->nb), Floats(loaded->normalArray, 9));

    vec3 *positions = static_cast<vec3 *>(calloc(3, sizeof(vec3)));
    GLuint *indices = static_cast<GLuint *>(calloc(3, sizeof(GLuint)));
    ModelPtr data(LoadDataToModel(positions, nullptr, nullptr, nullptr, indices, 3, 3));
    EXPECT_EQ(data->tb, 0u);
    EXPECT_NE(data->vb, 0u);
#if MESHWICK_PROGRAM_VARIANT
    EXPECT_EQ(data->externalData, 1);
    EXPECT_EQ(loaded->externalData, 0);
    // Here the caller keeps the arrays, so they are freed by hand once the model is gone. In the
    // other variant the model's disposal frees them, and a free here would be the second.
    data.reset();
    free(positions);
    free(indices);
#endif
}

// The model's pixels reach the framebuffer, and only after ReloadModelData do
// moved positions show.
TEST_F(GLModels, DrawPutsTheModelOnScreen)
{
    const GLuint program = BuildProgram(kPositionOnlyVertex, kRedFragment);
    ASSERT_NE(program, 0u);
    ModelPtr model = Load("v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n");
    // A coordinate c lands at pixel (c + 1) * 32, so the square from -0.5 to 0.5 covers 16 to 48:
    // pixels 20 and 32 are inside, 4 and 60 outside.
    glViewport(0, 0, 64, 64);
    // Everything lies at z = 0 and the clears below leave the depth buffer alone, so with depth
    // testing a later draw at the same depth could be rejected.
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);

    glClear(GL_COLOR_BUFFER_BIT);
    DrawModel(model.get(), program, "inPosition", nullptr, nullptr);
    glFinish();
    EXPECT_EQ(PixelAt(32, 32).r, 255);
    EXPECT_EQ(PixelAt(20, 20).r, 255);
    EXPECT_EQ(PixelAt(4, 4).r, 0);
    EXPECT_EQ(PixelAt(60, 60).r, 0);

    // 0.5 * 0.25 is 0.125, so the scaled square spans pixels 28 to 36. Pixel 20 tells the two
    // states apart: red while the buffer holds the old positions, black once they are reloaded.
    ScaleModel(model.get(), 0.25f, 0.25f, 1);  // now covers only the middle eighth
    glClear(GL_COLOR_BUFFER_BIT);
    DrawModel(model.get(), program, "inPosition", nullptr, nullptr);
    EXPECT_EQ(PixelAt(20, 20).r, 255);
    ReloadModelData(model.get());
    glClear(GL_COLOR_BUFFER_BIT);
    DrawModel(model.get(), program, "inPosition", nullptr, nullptr);
    EXPECT_EQ(PixelAt(32, 32).r, 255);
    EXPECT_EQ(PixelAt(20, 20).r, 0);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), program);

    // The wireframe is a line strip through the indices 0 1 2 0 2 3: three
    // edges and the diagonal, not the inside.
    ScaleModel(model.get(), 4, 4, 1);
    ReloadModelData(model.get());
    glClear(GL_COLOR_BUFFER_BIT);
    DrawWireframeModel(model.get(), program, "inPosition", nullptr, nullptr);
    EXPECT_EQ(PixelAt(24, 24).r, 255);  // on the diagonal
    EXPECT_EQ(PixelAt(24, 40).r, 0);    // inside, off the lines
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DrawModel(nullptr, program, "inPosition", nullptr, nullptr);
    DrawWireframeModel(nullptr, program, "inPosition", nullptr, nullptr);
}

// Eight warnings, one notice, then silence, counted over both draw operations.
TEST_F(GLModels, MissingAttributesWarnEightTimesThenStop)
{
    const GLuint program = BuildProgram(kPositionOnlyVertex, kRedFragment);
    ASSERT_NE(program, 0u);
    ModelPtr withTexture = Load(kSquare);
    ModelPtr withoutTexture = Load("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "plain.obj");
    // A null name, and a texture name for a model without texture coordinates, say nothing.
    EXPECT_EQ(CapturedStderr([&] {
                  DrawModel(withTexture.get(), program, "inPosition", nullptr, nullptr);
                  DrawModel(withoutTexture.get(), program, "inPosition", nullptr, "inTexCoord");
              }),
              "");
    // The two quiet draws above must not have used up the count, or fewer than eight of these
    // would warn. Each draw lacks one name and so adds one.
    for (int frame = 1; frame <= 8; ++frame)
        EXPECT_EQ(CapturedStderr([&] { DrawModel(withoutTexture.get(), program, "inPosition", "inNormal", nullptr); }),
                  "DrawModel warning: 'inNormal' not found in shader!\n")
            << "frame " << frame;
    EXPECT_EQ(CapturedStderr([&] { DrawModel(withoutTexture.get(), program, "inPosition", "inNormal", nullptr); }),
              "DrawModel: Number of error bigger than 8. No more vill be printed.\n");
    EXPECT_EQ(CapturedStderr([&] {
                  DrawModel(withoutTexture.get(), program, "inPosition", "inNormal", nullptr);
                  // The wireframe draw lacks two names at once and neither is reported: the limit
                  // reached through DrawModel silences this function too.
                  DrawWireframeModel(withTexture.get(), program, "inPosition", "inNormal", "inTexCoord");
              }),
              "");
}

TEST_F(GLModels, MissingFileGivesAnEmptyDrawableModel)
{
    const GLuint program = BuildProgram(kFullVertex, kShadeFragment);
    ASSERT_NE(program, 0u);
    ModelPtr model;
    const std::string err = CapturedStderr([&] { model.reset(LoadModel((dir_.folder() + "/none.obj").c_str())); });
    EXPECT_EQ(CountOf(err, "could not be opened"), 2);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->numVertices, 0);
    EXPECT_EQ(model->numIndices, 0);
    EXPECT_NE(model->vao, 0u);
    // With 0 indices the draw has nothing to do and must still leave no GL error; the vertex array
    // exists even here.
    DrawModel(model.get(), program, "inPosition", "inNormal", "inTexCoord");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The module variant frees the caller's arrays of LoadDataToModel; the
// program variant leaves them to the caller. Both delete the GL objects.
TEST_F(GLModels, DisposeModelReleasesWhatTheModelOwns)
{
    const size_t count = 1 << 18;  // large enough to see in the heap's totals
    vec3 *positions = static_cast<vec3 *>(calloc(count, sizeof(vec3)));
    vec3 *normals = static_cast<vec3 *>(calloc(count, sizeof(vec3)));
    GLuint *indices = static_cast<GLuint *>(calloc(count, sizeof(GLuint)));
    positions[count - 1].x = 7;
    // Counts of 0 keep GL's own copies out of the heap totals.
    Model *model = LoadDataToModel(positions, normals, nullptr, nullptr, indices, 0, 0);
    const GLuint buffers[] = {model->vb, model->ib, model->nb};
    const GLuint vao = model->vao;
    const size_t before = HeapInUse();
    DisposeModel(model);
    const size_t freed = before - HeapInUse();
    // 262144 * (2 * 12 + 4) is 7340032 bytes, the size the heap must shrink by when the model owns
    // the arrays.
    const size_t arrays = count * (2 * sizeof(vec3) + sizeof(GLuint));
    for (GLuint buffer : buffers)
        EXPECT_FALSE(glIsBuffer(buffer));
    EXPECT_FALSE(glIsVertexArray(vao));
#if MESHWICK_PROGRAM_VARIANT
    // A tenth leaves room for the model itself but not for one of the arrays, the smallest of
    // which is a seventh of the total.
    EXPECT_LT(freed, arrays / 10);
    EXPECT_EQ(positions[count - 1].x, 7.0f);
    free(positions);
    free(normals);
    free(indices);
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    (void)freed;  // a sanitizer's heap is not in mallinfo2; it reports a leak instead
    (void)arrays;
#else
    EXPECT_GE(freed, arrays);
#endif
    DisposeModel(nullptr);
    DisposeMtlList(nullptr);
}

TEST_F(GLModels, ModelSetTakesOneModelPerMaterialGroup)
{
    dir_.write("three.mtl", "newmtl Red\nKd 1 0 0\nnewmtl Green\nKd 0 1 0\nnewmtl Blue\nKd 0 0 1\nd 0.5\n");
    // Each group keeps just the vertices its faces use. Green's two triangles name 1, 3, 4 and 3,
    // 4, 5: four distinct vertices and 6 indices. Blue's face of four corners becomes two
    // triangles, again 4 and 6.
    const std::string path = dir_.write("set.obj", "mtllib three.mtl\n"
                                                   "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 2 2\n"
                                                   "usemtl Red\nf 1 2 3\n"
                                                   "usemtl Green\nf 1 3 4\nf 3 4 5\n"
                                                   "usemtl Blue\nf 2 3 4 5\n");
    Model **models = LoadModelSet(path.c_str());
    ASSERT_NE(models, nullptr);
    const char *names[] = {"Red", "Green", "Blue"};
    const int vertices[] = {3, 4, 4}, indices[] = {3, 6, 6};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(models[i], nullptr) << i;
        ASSERT_NE(models[i]->material, nullptr) << i;
        EXPECT_STREQ(models[i]->material->newmtl, names[i]);
        EXPECT_EQ(models[i]->numVertices, vertices[i]) << i;
        EXPECT_EQ(models[i]->numIndices, indices[i]) << i;
        EXPECT_NE(models[i]->vao, 0u);
#if MESHWICK_PROGRAM_VARIANT
        EXPECT_EQ(models[i]->externalData, 0);
#endif
    }
    EXPECT_EQ(models[2]->material->Kd.z, 1.0f);
    EXPECT_EQ(models[2]->material->d, 0.5f);
    EXPECT_EQ(models[3], nullptr);
    // The global lists are gone by now while the models still have their materials, so each model
    // must hold its own. The library's name stays.
    EXPECT_EQ(gMaterials, nullptr);
    EXPECT_EQ(gMtlNameList, nullptr);
    EXPECT_STREQ(gMtlLibName, "three.mtl");
    for (int i = 0; models[i] != nullptr; ++i)
        DisposeModel(models[i]);
    free(models);

    ReleaseLoadLeftovers();
    models = LoadModelSet(dir_.write("plain.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").c_str());
    ASSERT_NE(models[0], nullptr);
    EXPECT_EQ(models[0]->material, nullptr);
    EXPECT_EQ(models[1], nullptr);
    DisposeModel(models[0]);
    free(models);

    ReleaseLoadLeftovers();
    std::string out;
    // The outer capture swallows the messages about the file that cannot be opened; the inner one
    // keeps what goes to stdout.
    CapturedStderr(
        [&] { out = CapturedStdout([&] { models = LoadModelSet((dir_.folder() + "/none.obj").c_str()); }); });
    EXPECT_EQ(out, "Illegal mesh!\n");
    // A failed load gives an array with just its null end, not a null pointer, so a caller's loop
    // and free work unchanged.
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(models[0], nullptr);
    free(models);
    EXPECT_EQ(gMaterials, nullptr);
    EXPECT_EQ(gMtlNameList, nullptr);
}
