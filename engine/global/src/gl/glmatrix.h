// GL matrices: matrix handles and the blocks behind them, the view and
// projection builders, and the matrix stack.
//
// A packet names its matrix by a 32-bit handle.  On the console the handle was
// the block's address; here addresses are wider than the handle, so frame
// matrices are numbered as they are made and a table of the most recent
// GL_MATRIX_TABLE_SIZE blocks turns a number back into its block.  The table
// holds two frames' worth of matrices from a 1 MiB matrix pool (twice the
// default), so every handle still in use resolves; a handle old enough to
// have been overwritten is reported, never mistaken for another.
//
// The matrices a model file brings (its packets' own placement) live in
// resource memory as long as the model does.  They get handles from
// GL_MATRIX_RESOURCE_FIRST up, each remembered with the resource level it was
// made at; releasing the level forgets them, so a handle of a released model
// is refused rather than read from memory that a later load reuses.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

// ---- constants -----------------------------------------------------------------------------

// A handle naming no matrix (also what glAllocMatrix gives when frame memory
// is exhausted).
constexpr u32 GL_MATRIX_INVALID = 0xFFFFFFFFu;
// The identity's handle, valid for the program's life from gl_MatrixStartup.
constexpr u32 GL_MATRIX_IDENTITY = 1u;
// The first handle glAllocMatrix gives; handles count up from it, skip
// GL_MATRIX_INVALID, 0 and GL_MATRIX_IDENTITY, and wrap.
constexpr u32 GL_MATRIX_FIRST_FRAME = 2u;
// Frame matrices the handle table remembers: 64-byte blocks filling two
// frames of a 1 MiB matrix pool.
constexpr u32 GL_MATRIX_TABLE_SIZE = 32768u;
// Frame handles stay below this; resource (model) matrices count up from it
// and are never given twice in a run.
constexpr u32 GL_MATRIX_RESOURCE_FIRST = 0x80000000u;
// Resource matrices that can be held at once, over every loaded model.
constexpr u32 GL_MATRIX_RESOURCE_TABLE_SIZE = 4096u;
// Bytes of a matrix block.
constexpr u32 GL_MATRIX_BYTES = 64u;

// ---- structs -----------------------------------------------------------------------------------

// The graphics-memory block a matrix handle names.
struct GLMatrix {
  tzMatrix4 matrix;

  // Copies the 64 bytes in or out unchanged.
  void Set(const tzMatrix4& m);
  void Get(tzMatrix4& out) const;
};
static_assert(sizeof(GLMatrix) == GL_MATRIX_BYTES, "a matrix block is 64 bytes");

// ---- handles and blocks ------------------------------------------------------------------------

// Called once by glStartup: makes the identity block in resource memory and
// forgets every resource matrix (the resource memory starts again).
void gl_MatrixStartup();
// A new 64-byte frame matrix (contents undefined) valid until the frame is
// sent; GL_MATRIX_INVALID when frame memory is exhausted.
u32 glAllocMatrix();
// The identity's handle.
inline u32 glGetIdentityMatrix() { return GL_MATRIX_IDENTITY; }
// The block behind a handle, for the platform's copies and the frame send;
// null, reported, for GL_MATRIX_INVALID, an unknown or an overwritten handle,
// a resource matrix whose level was released, or the identity before
// gl_MatrixStartup.
GLMatrix* gl_GetMatrixBlock(u32 handle);

// Called by the model loader for a matrix it copied into resource memory: a
// handle valid until the current resource level is released.
// GL_MATRIX_INVALID, reported, when GL_MATRIX_RESOURCE_TABLE_SIZE are held.
u32 gl_AddResourceMatrix(GLMatrix* block);
// Called by the platform's resource marks and releases, in step with the
// other per-level stores: a mark opens the next level; a release back to a
// level forgets the matrices of the levels above it.
void gl_MatrixMarkerAdvance();
void gl_MatrixMarkerBackup(int level);

// Copy the 64 bytes into or out of the handle's block through the platform.
// A handle that names no block is refused with a report (out stays as it was).
void glSetMatrix(u32 handle, const tzMatrix4& m);
void glGetMatrix(u32 handle, tzMatrix4& out);

// ---- builders ----------------------------------------------------------------------------------------
// View and projection matrices in the platform's conventions: view matrices
// row-major with the translation in row 4, projections in the layout the
// graphics interface takes unchanged.

// A view from eye towards target; the camera looks along -z.
void glMatrixLookAt(tzMatrix4& m, const tzVector3& eye, const tzVector3& target, const tzVector3& up);
// fovX is the horizontal field of view in radians.
void glMatrixPerspective(tzMatrix4& m, float fovX, float aspect, float near, float far);
// Screen space: (0, 0) at the top left, y downwards.
void glMatrixOrthographic(tzMatrix4& m, float width, float height);
// Centred on the origin, y upwards.
void glMatrixOrthographicCentered(tzMatrix4& m, float width, float height, float near, float far);

// ---- the matrix stack -----------------------------------------------------------------------------------

class GLMatrixStack {
public:
  // depth saved matrices (main heap), all identity; top and inverse identity.
  explicit GLMatrixStack(int depth);
  // Frees the saved matrices.
  ~GLMatrixStack();

  GLMatrixStack(const GLMatrixStack&) = delete;
  GLMatrixStack& operator=(const GLMatrixStack&) = delete;

  // Saves top.  Refused with a report when maxStackDepth matrices are saved.
  void PushMatrix();
  // Brings back the last saved top.  Refused with a report when none is saved.
  void PopMatrix();
  // top = m x top: m is applied before what top already does.
  void MultMatrix(const tzMatrix4& m);
  // top and inverse become the identity, and the inverse is current.
  void LoadIdentity();
  // Copies top.
  void GetTop(tzMatrix4& out) const;

  tzMatrix4 top;
  tzMatrix4 inverse;
  tzMatrix4* stack;     // maxStackDepth saved matrices, owned
  u8 bDirtyInverse;     // inverse no longer matches top
  s32 maxStackDepth;
  s32 stackDepth;       // matrices saved
};
