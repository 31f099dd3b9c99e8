// GL matrices: handles, their blocks and the builders, forwarded to the platform.
#include "engine/global/src/gl/glmatrix.h"

#include <cstring>

#include "engine/global/src/gl/glmemory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "sdk/os/os.h"

namespace {

GLMatrix* s_IdentityBlock = nullptr;

// Slot handle % GL_MATRIX_TABLE_SIZE holds the latest block of that slot and
// the handle it was given; 0 marks a slot never used (0 is never given).
GLMatrix* s_FrameBlocks[GL_MATRIX_TABLE_SIZE];
u32 s_FrameHandles[GL_MATRIX_TABLE_SIZE];
u32 s_NextHandle = GL_MATRIX_FIRST_FRAME;

u32 SlotOf(u32 handle) { return handle % GL_MATRIX_TABLE_SIZE; }

u32 TakeHandle() {
  const u32 handle = s_NextHandle;
  ++s_NextHandle;
  if (s_NextHandle == GL_MATRIX_INVALID) s_NextHandle = GL_MATRIX_FIRST_FRAME;
  return handle;
}

}  // namespace

static_assert((GL_MATRIX_TABLE_SIZE & (GL_MATRIX_TABLE_SIZE - 1)) == 0,
              "handles keep their slot across the wrap only for a power-of-two table");

// ---- blocks ---------------------------------------------------------------------------------------

void GLMatrix::Set(const tzMatrix4& m) { std::memcpy(&matrix, &m, sizeof(matrix)); }

void GLMatrix::Get(tzMatrix4& out) const { std::memcpy(&out, &matrix, sizeof(matrix)); }

// ---- handles ----------------------------------------------------------------------------------------

void gl_MatrixStartup() {
  void* block = glResourceAlloc(GL_MATRIX_BYTES, GLM_Matrix);
  if (block == nullptr) {
    OSReport("gl_MatrixStartup: no resource memory for the identity matrix\n");
    return;
  }
  s_IdentityBlock = static_cast<GLMatrix*>(block);
  tzMatrix4 identity;
  identity.SetIdentity();
  s_IdentityBlock->Set(identity);
}

u32 glAllocMatrix() {
  void* block = glFrameAlloc(GL_MATRIX_BYTES, GLM_Matrix);
  if (block == nullptr) {
    OSReport("glAllocMatrix: no frame memory for a matrix\n");
    return GL_MATRIX_INVALID;
  }
  const u32 handle = TakeHandle();
  const u32 slot = SlotOf(handle);
  s_FrameBlocks[slot] = static_cast<GLMatrix*>(block);
  s_FrameHandles[slot] = handle;
  return handle;
}

GLMatrix* gl_GetMatrixBlock(u32 handle) {
  if (handle == GL_MATRIX_INVALID) {
    OSReport("gl_GetMatrixBlock: the invalid matrix handle names no matrix\n");
    return nullptr;
  }
  if (handle == GL_MATRIX_IDENTITY) {
    if (s_IdentityBlock == nullptr) OSReport("gl_GetMatrixBlock: the identity matrix is not made yet\n");
    return s_IdentityBlock;
  }
  const u32 slot = SlotOf(handle);
  if (handle == 0 || s_FrameHandles[slot] != handle) {
    OSReport("gl_GetMatrixBlock: matrix handle 0x%08X refused: it names no current frame matrix\n", handle);
    return nullptr;
  }
  return s_FrameBlocks[slot];
}

void glSetMatrix(u32 handle, const tzMatrix4& m) {
  if (gl_GetMatrixBlock(handle) == nullptr) {
    OSReport("glSetMatrix: nothing stored\n");
    return;
  }
  glplatSetMatrix(handle, m);
}

void glGetMatrix(u32 handle, tzMatrix4& out) {
  if (gl_GetMatrixBlock(handle) == nullptr) {
    OSReport("glGetMatrix: nothing read\n");
    return;
  }
  glplatGetMatrix(handle, out);
}

// ---- builders ------------------------------------------------------------------------------------------

void glMatrixLookAt(tzMatrix4& m, const tzVector3& eye, const tzVector3& target, const tzVector3& up) {
  glplatMatrixLookAt(m, eye, target, up);
}

void glMatrixPerspective(tzMatrix4& m, float fovX, float aspect, float near, float far) {
  glplatMatrixPerspective(m, fovX, aspect, near, far);
}

void glMatrixOrthographic(tzMatrix4& m, float width, float height) { glplatMatrixOrthographic(m, width, height); }

void glMatrixOrthographicCentered(tzMatrix4& m, float width, float height, float near, float far) {
  glplatMatrixOrthographicCentered(m, width, height, near, far);
}
