// Immediate-drawing tests: the GL core started over a small graphics memory,
// and what a view holds once polygons were attached to it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glrenderlist.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "tests/support/gl_test_memory.h"

namespace gldrawntest {

// Every packet the view would draw, in drawing order, once per count.
inline std::vector<const glModelPacket*>& Drawn() {
  static std::vector<const glModelPacket*> drawn;
  return drawn;
}

inline void Record(eGLView, u32 flags, const glModelPacket* packet) {
  if ((flags & glv_DrawPacket) != 0) Drawn().push_back(packet);
}

inline std::vector<const glModelPacket*> DrawnIn(eGLView view) {
  Drawn().clear();
  gl_ViewIterate(view, Record);
  return Drawn();
}

inline const glModelStream* FindStream(const glModelPacket* packet, eGLStream kind) {
  for (u32 i = 0; i < packet->numStreams; ++i) {
    if (packet->streams[i].id == kind) return &packet->streams[i];
  }
  return nullptr;
}

inline tzVector3 Position(const glModelPacket* packet, int vertex) {
  const glModelStream* s = FindStream(packet, GLStream_Position);
  tzVector3 p = {};
  std::memcpy(p.e, static_cast<const u8*>(s->address) + vertex * s->stride, sizeof(p.e));
  return p;
}

inline tzColour Colour(const glModelPacket* packet, int vertex) {
  const glModelStream* s = FindStream(packet, GLStream_Colour);
  tzColour c;
  std::memcpy(c.c, static_cast<const u8*>(s->address) + vertex * s->stride, sizeof(c.c));
  return c;
}

// The stored 16-bit fixed-point coordinates (1024 = 1.0).
inline void Texcoord(const glModelPacket* packet, int vertex, s16 (&uv)[2]) {
  const glModelStream* s = FindStream(packet, GLStream_Diffuse);
  std::memcpy(uv, static_cast<const u8*>(s->address) + vertex * s->stride, sizeof(uv));
}

inline tzColour Rgba(u8 r, u8 g, u8 b, u8 a) {
  tzColour c;
  c.Set(r, g, b, a);
  return c;
}

inline bool SameColour(const tzColour& a, const tzColour& b) { return std::memcmp(a.c, b.c, sizeof(a.c)) == 0; }

// Graphics memory, render state, matrices and views up once; each case
// starts with empty views and the default state without texture.
class DrawnTest : public GLMemoryTest {
protected:
  static void SetUpTestSuite() {
    GLMemoryTest::SetUpTestSuite();
    gl_StateStartup();
    gl_MatrixStartup();
    static bool viewsMade = false;
    if (!viewsMade) gl_ViewStartup();
    viewsMade = true;
  }
  void SetUp() override {
    gl_ViewReset();
    glSetDefaultState(false);
  }
  void TearDown() override { gl_ViewReset(); }
};

}  // namespace gldrawntest
