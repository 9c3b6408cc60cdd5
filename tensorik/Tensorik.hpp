// Tensorik, program variant: the same records and formulas as Tensorik.h,
// with C++ overloads, record constructors, operator* and uniform uploads.
//
// Records: vec2/vec3/vec4 are 2, 3, 4 consecutive floats, mat3/mat4 hold 9
// or 16 floats in `m`; the layout is the module variant's. Vectors are column
// vectors multiplied on the right; a translation sits in the last column.
// Storage order follows `transposed`: 0 (default) stores A(r,c) at m[r*4+c]
// (upload with GL_TRUE), non-zero at m[c*4+r].
//
// No math function allocates, validates or reports: degenerate input gives
// infinities or NaNs. A program uses this variant or Tensorik.h, not both.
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
  vec4(GLfloat x_, GLfloat y_, GLfloat z_, GLfloat w_)
      : x(x_), y(y_), z(z_), w(w_) {}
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

// Storage mode of every mode-aware function: 0 row-major, else column-major.
extern char transposed;
void SetTransposed(char t);

// Construction. SetMat3/SetMat4 store their arguments in index order.
vec3 SetVector(GLfloat x, GLfloat y, GLfloat z);
vec3 SetVec3(GLfloat x, GLfloat y, GLfloat z);
vec2 SetVec2(GLfloat x, GLfloat y);
vec4 SetVec4(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
mat3 SetMat3(GLfloat p0, GLfloat p1, GLfloat p2, GLfloat p3, GLfloat p4,
             GLfloat p5, GLfloat p6, GLfloat p7, GLfloat p8);
mat4 SetMat4(GLfloat p0, GLfloat p1, GLfloat p2, GLfloat p3, GLfloat p4,
             GLfloat p5, GLfloat p6, GLfloat p7, GLfloat p8, GLfloat p9,
             GLfloat p10, GLfloat p11, GLfloat p12, GLfloat p13, GLfloat p14,
             GLfloat p15);
mat4 IdentityMatrix();

// Vector arithmetic on vec3; every sum runs left to right.
vec3 VectorAdd(vec3 a, vec3 b);
vec3 VectorSub(vec3 a, vec3 b);
vec3 ScalarMult(vec3 a, GLfloat s);
GLfloat dot(vec3 a, vec3 b);
vec3 cross(vec3 a, vec3 b);
GLfloat Norm(vec3 a);
// Zero vector gives three NaNs.
vec3 normalize(vec3 a);
// Unit normal of the triangle a, b, c; a degenerate triangle gives NaNs.
vec3 CalcNormalVector(vec3 a, vec3 b, vec3 c);
// Writes the part of v along n through vn and the rest through vp; both
// pointers must be valid (they may be the same). A zero n gives vn = 0, vp = v.
void SplitVector(vec3 v, vec3 n, vec3 *vn, vec3 *vp);

// Matrix arithmetic. Mult(a, b) is a*b: applied to a point, b acts first.
mat4 Mult(mat4 a, mat4 b);
mat4 operator*(const mat4 &a, const mat4 &b);
mat3 MultMat3(mat3 a, mat3 b);
mat4 MatrixAdd(mat4 a, mat4 b);
// b as a point (w = 1), upper three rows, no division.
vec3 MultVec3(mat4 a, vec3 b);
vec3 MultMat3Vec3(mat3 a, vec3 b);
vec4 MultVec4(mat4 a, vec4 b);
mat4 transpose(mat4 m);
mat3 transpose(mat3 m);
mat3 TransposeMat3(mat3 m);

// Conversions.
mat3 mat4tomat3(mat4 m);
mat4 mat3tomat4(mat3 m);
vec3 vec4tovec3(vec4 v);
vec4 vec3tovec4(vec3 v);

// Printing to standard output, in storage order.
void printMat4(mat4 m);
void printMat3(mat3 m);
void printVec3(vec3 in);

// Transform builders; angles in radians.
mat4 Rx(GLfloat a);
mat4 Ry(GLfloat a);
mat4 Rz(GLfloat a);
mat4 T(GLfloat tx, GLfloat ty, GLfloat tz);
mat4 S(GLfloat sx, GLfloat sy, GLfloat sz);
mat4 S(GLfloat s);
mat4 S(vec3 s);
// Rotation by fi about axis through the origin; an axis with |x|, |y| below
// 1e-7 gives Rz(fi) when z > 0, else Rz(-fi).
mat4 ArbRotate(vec3 axis, GLfloat fi);
// The matrix forming cross(a, v); its entry (3,3) is 0.
mat4 CrossMatrix(vec3 a);
// World-to-eye matrix for eye p looking at l with up v; p = l gives NaNs.
mat4 lookAtv(vec3 p, vec3 l, vec3 v);
mat4 lookAt(vec3 p, vec3 l, vec3 v);
mat4 lookAt(GLfloat px, GLfloat py, GLfloat pz, GLfloat lx, GLfloat ly,
            GLfloat lz, GLfloat vx, GLfloat vy, GLfloat vz);

// Projections; equal planes divide by zero.
mat4 perspective(GLfloat fovyInDegrees, GLfloat aspectRatio, GLfloat znear,
                 GLfloat zfar);
mat4 frustum(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top,
             GLfloat znear, GLfloat zfar);
mat4 ortho(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top,
           GLfloat near, GLfloat far);

// Inversion. A determinant of exactly 0 gives nine quiet NaNs (0x7FC00000)
// for the 3x3 forms; InvertMat4 has no singularity test.
mat3 InvertMat3(mat3 in);
// Transpose of the inverse of the upper-left 3x3 (carries normals).
mat3 InverseTranspose(mat4 in);
mat4 InvertMat4(mat4 a);
mat3 inverse(mat3 m);
mat4 inverse(mat4 m);
// Replaces *R by a right-handed orthonormal rotation built from its first
// two columns; translation and fourth row become 0, 0, 0, 1. R must be valid.
void OrthoNormalizeMatrix(mat4 *R);

// Uniform uploads. Each one returns at once for a null uniformName;
// otherwise it makes `program` current (and leaves it so), looks the uniform
// up and uploads the value, or, when the uniform is not active, prints a
// warning on standard error: eight warnings and one notice per process,
// counted across all six, then silence. They need a current GL context.
void uploadMat4ToShader(GLuint program, const char *uniformName, mat4 m);
void uploadUniformIntToShader(GLuint program, const char *uniformName,
                              GLint value);
void uploadUniformFloatToShader(GLuint program, const char *uniformName,
                                GLfloat value);
// count is the number of floats; a null array uploads nothing.
void uploadUniformFloatArrayToShader(GLuint program, const char *uniformName,
                                     const GLfloat *array, int count);
void uploadUniformVec3ToShader(GLuint program, const char *uniformName,
                               vec3 v);
// count is the number of vec3 records; a null array uploads nothing.
void uploadUniformVec3ArrayToShader(GLuint program, const char *uniformName,
                                    const vec3 *array, int count);
// Makes GL_TEXTURE0 + unit active (and leaves it so), then binds texture to
// its GL_TEXTURE_2D target. A unit GL does not have leaves glActiveTexture's
// error and binds nothing, so the active unit keeps its texture.
void bindTextureToTextureUnit(GLuint texture, int unit);

// The math above is defined inline, from the implementation both variants share.
#include "tensorik/internal/program_face.inc"

#endif
