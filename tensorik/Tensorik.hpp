// Tensorik, program variant: the same records and formulas as Tensorik.h,
// with C++ overloads, record constructors, operators and uniform uploads.
//
// The records' layout is the module variant's; the operations both variants
// share, with their conventions, are in tensorik/internal/declarations.inc.
// A program uses this variant or Tensorik.h, not both.
#ifndef TENSORIK_TENSORIK_HPP
#define TENSORIK_TENSORIK_HPP

#include <GL/gl.h>
#include <GL/glext.h>

// The constructors without arguments set nothing, as for a plain struct.
struct vec2 {
    GLfloat x, y;
    vec2() {}
    vec2(GLfloat x_, GLfloat y_) : x(x_), y(y_) {}
};
struct vec4;
struct vec3 {
    GLfloat x, y, z;
    vec3() {}
    vec3(GLfloat x_, GLfloat y_, GLfloat z_) : x(x_), y(y_), z(z_) {}
    vec3(vec4 v);  // drops w, as vec4tovec3
};
struct vec4 {
    GLfloat x, y, z, w;
    vec4() {}
    vec4(GLfloat x_, GLfloat y_, GLfloat z_, GLfloat w_) : x(x_), y(y_), z(z_), w(w_) {}
};
inline vec3::vec3(vec4 v) : x(v.x), y(v.y), z(v.z) {}
struct mat3 {
    GLfloat m[9];
    mat3() {}
};
struct mat4 {
    GLfloat m[16];
    mat4() {}
    mat4(mat3 m3);  // as mat3tomat4
};

#include "tensorik/internal/declarations.inc"

// The program variant's names for three vector operations.
GLfloat dot(vec3 a, vec3 b);
vec3 cross(vec3 a, vec3 b);
// Zero vector gives three NaNs.
vec3 normalize(vec3 a);

// Overloads: each is the named function written beside it.
mat4 operator*(const mat4 &a, const mat4 &b);  // Mult
mat3 transpose(mat3 m);                        // TransposeMat3
mat4 S(GLfloat s);                             // S(s, s, s)
mat4 S(vec3 s);                                // S(s.x, s.y, s.z)
mat4 lookAt(vec3 p, vec3 l, vec3 v);           // lookAtv
mat3 inverse(mat3 m);                          // InvertMat3
mat4 inverse(mat4 m);                          // InvertMat4

// Operators. Each is one named function, so its bits are that function's;
// where the library names none, the operation runs component by component,
// x first: a + b is (a.x + b.x, a.y + b.y, ...), -a flips each sign, a * s
// is (a.x * s, ...), s * a is a * s, a / s is (a.x / s, ...) (a division in
// each component, not a product with 1 / s). a op= b is a = a op b.
vec3 operator+(vec3 a, vec3 b);     // VectorAdd
vec3 operator-(vec3 a, vec3 b);     // VectorSub
vec3 operator*(vec3 a, GLfloat s);  // ScalarMult
vec3 operator*(GLfloat s, vec3 a);  // ScalarMult(a, s)
vec3 operator/(vec3 a, GLfloat s);
vec3 operator-(vec3 a);
vec2 operator+(vec2 a, vec2 b);
vec2 operator-(vec2 a, vec2 b);
vec2 operator*(vec2 a, GLfloat s);
vec2 operator*(GLfloat s, vec2 a);
vec2 operator/(vec2 a, GLfloat s);
vec2 operator-(vec2 a);
vec4 operator+(vec4 a, vec4 b);
vec4 operator-(vec4 a, vec4 b);
vec4 operator*(vec4 a, GLfloat s);
vec4 operator*(GLfloat s, vec4 a);
vec4 operator/(vec4 a, GLfloat s);
vec4 operator-(vec4 a);
vec2 &operator+=(vec2 &a, vec2 b);
vec2 &operator-=(vec2 &a, vec2 b);
vec2 &operator*=(vec2 &a, GLfloat s);
vec2 &operator/=(vec2 &a, GLfloat s);
vec3 &operator+=(vec3 &a, vec3 b);
vec3 &operator-=(vec3 &a, vec3 b);
vec3 &operator*=(vec3 &a, GLfloat s);
vec3 &operator/=(vec3 &a, GLfloat s);
vec4 &operator+=(vec4 &a, vec4 b);
vec4 &operator-=(vec4 &a, vec4 b);
vec4 &operator*=(vec4 &a, GLfloat s);
vec4 &operator/=(vec4 &a, GLfloat s);
vec4 operator*(const mat4 &a, vec4 b);         // MultVec4
vec3 operator*(const mat4 &a, vec3 b);         // MultVec3: b as a point, w = 1
vec3 operator*(const mat3 &a, vec3 b);         // MultMat3Vec3
mat3 operator*(const mat3 &a, const mat3 &b);  // MultMat3
mat4 operator+(const mat4 &a, const mat4 &b);  // MatrixAdd
// Through the converting constructors these would drop a w or turn two
// mat3 into a mat4 without a word; spell the conversion where it is meant.
vec3 operator+(vec3 a, vec4 b) = delete;
vec3 operator+(vec4 a, vec3 b) = delete;
vec3 operator-(vec3 a, vec4 b) = delete;
vec3 operator-(vec4 a, vec3 b) = delete;
vec3 operator*(const mat3 &a, vec4 b) = delete;
mat4 operator+(const mat3 &a, const mat3 &b) = delete;

// Uniform uploads. Each one returns at once for a null uniformName;
// otherwise it makes `program` current (and leaves it so), looks the uniform
// up and uploads the value, or, when the uniform is not active, prints a
// warning on standard error: eight warnings and one notice per process,
// counted across all six, then silence. They need a current GL context.
void uploadMat4ToShader(GLuint program, const char *uniformName, mat4 m);
void uploadUniformIntToShader(GLuint program, const char *uniformName, GLint value);
void uploadUniformFloatToShader(GLuint program, const char *uniformName, GLfloat value);
// count is the number of floats; a null array uploads nothing.
void uploadUniformFloatArrayToShader(GLuint program, const char *uniformName, const GLfloat *array, int count);
void uploadUniformVec3ToShader(GLuint program, const char *uniformName, vec3 v);
// count is the number of vec3 records; a null array uploads nothing.
void uploadUniformVec3ArrayToShader(GLuint program, const char *uniformName, const vec3 *array, int count);
// Makes GL_TEXTURE0 + unit active (and leaves it so), then binds texture to
// its GL_TEXTURE_2D target. A unit GL does not have leaves glActiveTexture's
// error and binds nothing, so the active unit keeps its texture.
void bindTextureToTextureUnit(GLuint texture, int unit);

// The math above is defined inline, from the implementation both variants share.
#include "tensorik/internal/program_face.inc"

#endif
