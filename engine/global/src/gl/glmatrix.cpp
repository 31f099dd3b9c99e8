// GL matrices: handles, their blocks and the builders, forwarded to the platform.
#include "engine/global/src/gl/glmatrix.h"

#include <cstring>

#include "engine/global/src/gl/glmemory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "sdk/os/os.h"

namespace {

// Resolves 32-bit matrix handles to their blocks by number range: 1 is the identity, numbers from
// 2 up to 0x7FFFFFFF are frame matrices found by slot, and numbers from 0x80000000 are model
// matrices found by search. gl_GetMatrixBlock is the one lookup, and glSetMatrix and glGetMatrix
// ask it before they hand the handle to the platform. The identity resolves only after
// gl_MatrixStartup has stored its block. The tables and counters here are plain file-level state
// without locking.
GLMatrix* s_IdentityBlock = nullptr;

// Slot handle % GL_MATRIX_TABLE_SIZE holds the latest block of that slot and
// the handle it was given; 0 marks a slot never used (0 is never given).
GLMatrix* s_FrameBlocks[GL_MATRIX_TABLE_SIZE];
u32 s_FrameHandles[GL_MATRIX_TABLE_SIZE];
u32 s_NextHandle = GL_MATRIX_FIRST_FRAME;

u32 SlotOf(u32 handle) { return handle % GL_MATRIX_TABLE_SIZE; }

// Hands out the current number and steps to the next, wrapping before the resource range starts.
// After 0x7FFFFFFF (slot 32767) comes 2 (slot 2), so slots 0 and 1 are passed over once and keep
// their older entries for another round.
u32 TakeHandle() {
  const u32 handle = s_NextHandle;
  ++s_NextHandle;
  if (s_NextHandle == GL_MATRIX_RESOURCE_FIRST) s_NextHandle = GL_MATRIX_FIRST_FRAME;
  return handle;
}

// The resource matrices held, oldest first: handles and levels only grow
// along the stack, so a release pops from its top and a lookup halves it.
struct ResourceMatrix {
  u32 handle;
  int level;
  GLMatrix* block;
};
ResourceMatrix s_Resource[GL_MATRIX_RESOURCE_TABLE_SIZE];
u32 s_NumResource = 0;
// Neither gl_MatrixStartup nor a release winds this back, so a handle kept from a released model
// cannot match a matrix added later.
u32 s_NextResourceHandle = GL_MATRIX_RESOURCE_FIRST;
int s_ResourceLevel = 0;

// Lower-bound search for the first entry whose handle is not below the one asked for. Releases
// leave gaps in the numbers, so that entry may be another matrix: with 0x80000000 and 0x80000005
// held, asking for 0x80000002 stops at the second and gives null.
GLMatrix* FindResourceMatrix(u32 handle) {
  u32 low = 0, high = s_NumResource;
  while (low < high) {
    const u32 middle = (low + high) / 2;
    if (s_Resource[middle].handle < handle)
      low = middle + 1;
    else
      high = middle;
  }
  // A handle above all those held ends with low equal to s_NumResource, so the bound is tested
  // before the entry is read.
  return low < s_NumResource && s_Resource[low].handle == handle ? s_Resource[low].block : nullptr;
}

}  // namespace

static_assert((GL_MATRIX_TABLE_SIZE & (GL_MATRIX_TABLE_SIZE - 1)) == 0,
              "handles keep their slot across the wrap only for a power-of-two table");

// ---- blocks ---------------------------------------------------------------------------------------

void GLMatrix::Set(const tzMatrix4& m) { std::memcpy(&matrix, &m, sizeof(matrix)); }

void GLMatrix::Get(tzMatrix4& out) const { std::memcpy(&out, &matrix, sizeof(matrix)); }

// ---- handles ----------------------------------------------------------------------------------------

void gl_MatrixStartup() {
  s_NumResource = 0;
  s_ResourceLevel = 0;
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
  // The number is taken only once the block exists, so a failed allocation uses up no handle and
  // overwrites no slot.
  const u32 handle = TakeHandle();
  const u32 slot = SlotOf(handle);
  s_FrameBlocks[slot] = static_cast<GLMatrix*>(block);
  // Recording the new owner is what makes the older handle stale: 32770 shares slot 2 with handle
  // 2, and from here on a lookup of 2 is refused.
  s_FrameHandles[slot] = handle;
  return handle;
}

GLMatrix* gl_GetMatrixBlock(u32 handle) {
  // Tested before the ranges because 0xFFFFFFFF also lies in the resource range and would be
  // reported there as a released matrix.
  if (handle == GL_MATRIX_INVALID) {
    OSReport("gl_GetMatrixBlock: the invalid matrix handle names no matrix\n");
    return nullptr;
  }
  if (handle == GL_MATRIX_IDENTITY) {
    if (s_IdentityBlock == nullptr) OSReport("gl_GetMatrixBlock: the identity matrix is not made yet\n");
    return s_IdentityBlock;
  }
  if (handle >= GL_MATRIX_RESOURCE_FIRST) {
    GLMatrix* block = FindResourceMatrix(handle);
    if (block == nullptr)
      OSReport("gl_GetMatrixBlock: matrix handle 0x%08X refused: its model's resource level was released\n", handle);
    return block;
  }
  const u32 slot = SlotOf(handle);
  // Handle 0 needs its own test, since an unused slot 0 also stores 0 and would seem to match.
  if (handle == 0 || s_FrameHandles[slot] != handle) {
    OSReport("gl_GetMatrixBlock: matrix handle 0x%08X refused: it names no current frame matrix\n", handle);
    return nullptr;
  }
  return s_FrameBlocks[slot];
}

u32 gl_AddResourceMatrix(GLMatrix* block) {
  if (block == nullptr) {
    OSReport("gl_AddResourceMatrix: refused: no block\n");
    return GL_MATRIX_INVALID;
  }
  // The second test stops the numbering short of GL_MATRIX_INVALID, so that value is not given to
  // a real matrix.
  if (s_NumResource == GL_MATRIX_RESOURCE_TABLE_SIZE || s_NextResourceHandle == GL_MATRIX_INVALID) {
    OSReport("gl_AddResourceMatrix: refused: all %u model matrices are held\n", GL_MATRIX_RESOURCE_TABLE_SIZE);
    return GL_MATRIX_INVALID;
  }
  const u32 handle = s_NextResourceHandle++;
  // Appending at the top with the current level keeps both handles and levels in rising order,
  // which the search and the release depend on.
  s_Resource[s_NumResource++] = ResourceMatrix{handle, s_ResourceLevel, block};
  return handle;
}

void gl_MatrixMarkerAdvance() { ++s_ResourceLevel; }

// Entries made at the given level itself stay. With levels 0, 1, 1, 2 held, a backup to 1 drops
// only the last entry and makes 1 the current level.
void gl_MatrixMarkerBackup(int level) {
  if (level < 0 || level > s_ResourceLevel) {
    OSReport("gl_MatrixMarkerBackup: level %d refused: the current level is %d\n", level, s_ResourceLevel);
    return;
  }
  while (s_NumResource > 0 && s_Resource[s_NumResource - 1].level > level) --s_NumResource;
  s_ResourceLevel = level;
}

void glSetMatrix(u32 handle, const tzMatrix4& m) {
  // The lookup serves only as a check and a report here; the platform is given the handle, not the
  // block.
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
