// The GL matrix stack: a current matrix with saved copies below it.
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glmatrix.h"
#include "sdk/os/os.h"

namespace {

// Keeps the working matrix in top, outside the saved array, so pushing and popping copy whole
// matrices between the two. Changes to top do not recompute inverse but raise bDirtyInverse, and
// LoadIdentity clears it because the identity is its own inverse.
constexpr u32 kStackAlignment = 8;

}  // namespace

GLMatrixStack::GLMatrixStack(int depth)
    : stack(nullptr), bDirtyInverse(0), maxStackDepth(0), stackDepth(0) {
  top.SetIdentity();
  inverse.SetIdentity();
  // Dividing the heap limit instead of multiplying the depth keeps the check free of overflow.
  // After a refusal maxStackDepth stays 0, so every push is refused too.
  if (depth < 0 || static_cast<u32>(depth) > TZ_HEAP_MAX_REQUEST / sizeof(tzMatrix4)) {
    OSReport("GLMatrixStack: a depth of %d refused; the stack holds no saved matrices\n", depth);
    return;
  }
  if (depth == 0) return;
  stack = static_cast<tzMatrix4*>(
      TZ_MALLOC(static_cast<u32>(depth * sizeof(tzMatrix4)), kStackAlignment, false, "Rendering/GLMatrixStack"));
  for (int i = 0; i < depth; ++i) stack[i].SetIdentity();
  maxStackDepth = depth;
}

GLMatrixStack::~GLMatrixStack() { tzFree(stack); }

void GLMatrixStack::PushMatrix() {
  if (stackDepth >= maxStackDepth) {
    OSReport("GLMatrixStack::PushMatrix: refused: all %d saved matrices are in use\n", maxStackDepth);
    return;
  }
  // stackDepth is both the count and the next free index: with room for 2, pushes fill 0 and 1 and
  // a third is refused.
  std::memcpy(&stack[stackDepth], &top, sizeof(top));
  ++stackDepth;
  bDirtyInverse = 1;
}

void GLMatrixStack::PopMatrix() {
  if (stackDepth <= 0) {
    OSReport("GLMatrixStack::PopMatrix: refused: no matrix is saved\n");
    return;
  }
  --stackDepth;
  std::memcpy(&top, &stack[stackDepth], sizeof(top));
  bDirtyInverse = 1;
}

void GLMatrixStack::MultMatrix(const tzMatrix4& m) {
  tzMultMatrices(top, m, top);
  bDirtyInverse = 1;
}

void GLMatrixStack::LoadIdentity() {
  top.SetIdentity();
  inverse.SetIdentity();
  bDirtyInverse = 0;
}

void GLMatrixStack::GetTop(tzMatrix4& out) const { std::memcpy(&out, &top, sizeof(top)); }
