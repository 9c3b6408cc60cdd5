/* Tensorik, module variant: vectors and matrices for real-time 3D graphics.
   Valid C and C++; every function has one plain link name.

   Records are plain values: vec2/vec3/vec4 are 2, 3, 4 consecutive floats,
   mat3/mat4 hold 9 or 16 floats in `m`. Vectors are column vectors
   multiplied on the right; a translation sits in the last column.
   Storage order follows `transposed`: 0 (default) stores A(r,c) at
   m[r*4+c] (upload with GL_TRUE), non-zero at m[c*4+r].

   No function allocates, validates or reports: degenerate input gives
   infinities or NaNs in the result. Nothing here is thread-safe with
   respect to `transposed`. The program variant (Tensorik.hpp) offers the
   same formulas with C++ overloads; a program uses one variant or the other. */
#ifndef TENSORIK_TENSORIK_H
#define TENSORIK_TENSORIK_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vec2 { float x, y; } vec2;
typedef struct vec3 { float x, y, z; } vec3;
typedef struct vec4 { float x, y, z, w; } vec4;
typedef struct mat3 { float m[9]; } mat3;
typedef struct mat4 { float m[16]; } mat4;

/* Storage mode of every mode-aware function: 0 row-major, else column-major. */
extern char transposed;
void SetTransposed(char t);

/* Construction. SetMat3/SetMat4 store their arguments in index order. */
vec3 SetVector(float x, float y, float z);
vec3 SetVec3(float x, float y, float z);
vec2 SetVec2(float x, float y);
vec4 SetVec4(float x, float y, float z, float w);
mat3 SetMat3(float p0, float p1, float p2, float p3, float p4, float p5,
             float p6, float p7, float p8);
mat4 SetMat4(float p0, float p1, float p2, float p3, float p4, float p5,
             float p6, float p7, float p8, float p9, float p10, float p11,
             float p12, float p13, float p14, float p15);
mat4 IdentityMatrix(void);

/* Vector arithmetic on vec3; every sum runs left to right. */
vec3 VectorAdd(vec3 a, vec3 b);
vec3 VectorSub(vec3 a, vec3 b);
vec3 ScalarMult(vec3 a, float s);
float DotProduct(vec3 a, vec3 b);
vec3 CrossProduct(vec3 a, vec3 b);
float Norm(vec3 a);
/* Zero vector gives three NaNs. */
vec3 Normalize(vec3 a);
/* Unit normal of the triangle a, b, c (counter-clockwise faces +z for
   a=(0,0,0), b=(1,0,0), c=(0,1,0)); a degenerate triangle gives NaNs. */
vec3 CalcNormalVector(vec3 a, vec3 b, vec3 c);
/* Writes the part of v along n through vn and the rest through vp; both
   pointers must be valid (they may be the same). A zero n gives vn = 0, vp = v. */
void SplitVector(vec3 v, vec3 n, vec3 *vn, vec3 *vp);

/* Matrix arithmetic. Mult(a, b) is a*b: applied to a point, b acts first. */
mat4 Mult(mat4 a, mat4 b);
mat3 MultMat3(mat3 a, mat3 b);
mat4 MatrixAdd(mat4 a, mat4 b);
/* b as a point (w = 1), upper three rows, no division. */
vec3 MultVec3(mat4 a, vec3 b);
vec3 MultMat3Vec3(mat3 a, vec3 b);
vec4 MultVec4(mat4 a, vec4 b);
mat4 transpose(mat4 m);
mat3 TransposeMat3(mat3 m);

/* Conversions. */
mat3 mat4tomat3(mat4 m);
mat4 mat3tomat4(mat3 m);
vec3 vec4tovec3(vec4 v);
vec4 vec3tovec4(vec3 v);

/* Printing to standard output, in storage order. */
void printMat4(mat4 m);
void printMat3(mat3 m);
void printVec3(vec3 in);

/* Transform builders; angles in radians. */
mat4 Rx(float a);
mat4 Ry(float a);
mat4 Rz(float a);
mat4 T(float tx, float ty, float tz);
mat4 S(float sx, float sy, float sz);
/* Rotation by fi about axis through the origin; an axis with |x|, |y| below
   1e-7 gives Rz(fi) when z > 0, else Rz(-fi). */
mat4 ArbRotate(vec3 axis, float fi);
/* The matrix forming cross(a, v); its entry (3,3) is 0. */
mat4 CrossMatrix(vec3 a);
/* World-to-eye matrix for eye p looking at l with up v; p = l gives NaNs. */
mat4 lookAtv(vec3 p, vec3 l, vec3 v);
mat4 lookAt(float px, float py, float pz, float lx, float ly, float lz,
            float vx, float vy, float vz);

/* Projections; equal planes divide by zero. */
mat4 perspective(float fovyInDegrees, float aspectRatio, float znear,
                 float zfar);
mat4 frustum(float left, float right, float bottom, float top, float znear,
             float zfar);
mat4 ortho(float left, float right, float bottom, float top, float near,
           float far);

/* Inversion. A determinant of exactly 0 gives nine quiet NaNs
   (0x7FC00000) for the 3x3 forms; InvertMat4 has no singularity test. */
mat3 InvertMat3(mat3 in);
/* Transpose of the inverse of the upper-left 3x3 (carries normals). */
mat3 InverseTranspose(mat4 in);
mat4 InvertMat4(mat4 a);
/* Replaces *R by a right-handed orthonormal rotation built from its first
   two columns; translation and fourth row become 0, 0, 0, 1. R must be valid. */
void OrthoNormalizeMatrix(mat4 *R);

#ifdef __cplusplus
}
#endif

#endif
