// The graphics a fuzz target's reader stands on, started once per process:
// the engine's heaps, graphics memory, the texture registry and the render
// state, and, for readers that draw, the matrices and the views.
#pragma once

#include <cstdlib>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"

namespace fuzzgraphics {

enum class Drawing { kNone, kMatricesAndViews };

// True on the first call, which starts everything (aborting when graphics
// memory cannot be had); false afterwards.
inline bool StartOnce(Drawing drawing) {
  static bool started = false;
  if (started) return false;
  started = true;
  tzInitMemory();
  if (!glxInitMemory()) std::abort();
  glxInitTex();
  gl_StateStartup();
  if (drawing == Drawing::kMatricesAndViews) {
    gl_MatrixStartup();
    gl_ViewStartup();
  }
  return true;
}

}  // namespace fuzzgraphics
