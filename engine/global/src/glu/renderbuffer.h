// The render buffer: the global record of drawable data, with its enable,
// sending and exclusive flags.  Nothing adds drawable data or raises the
// flags yet, so the buffer stays empty and disabled.
#pragma once

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/types.h"

// ---- records ------------------------------------------------------------------------------

// A piece of drawable data the buffer holds; its storage comes from tzMalloc.
class GLDrawableData {
public:
  virtual ~GLDrawableData() = default;

  u8 m_bVisible = 0;
};

// ---- the buffer --------------------------------------------------------------------------------

class GLRenderBuffer {
public:
  // Empty and disabled; raises m_bInstance.
  GLRenderBuffer();
  // Gives every entry's data back with tzFree and leaves the list empty.
  ~GLRenderBuffer();

  GLRenderBuffer(const GLRenderBuffer&) = delete;
  GLRenderBuffer& operator=(const GLRenderBuffer&) = delete;

  tzListContainer<GLDrawableData*> m_drawableData;
  u8 m_bEnabled = 0;
  u8 m_bSending = 0;
  u8 m_bExclusive = 0;
  u32 m_uAllocated = 0;

  // Raised once a render buffer has been built.
  static bool m_bInstance;
};

// ---- globals ------------------------------------------------------------------------------------

// Development switch under "Render/Engine/GLRenderBuffer" in the tweaker.
extern bool g_bDumpAllocation;

extern GLRenderBuffer glRenderBuffer;
