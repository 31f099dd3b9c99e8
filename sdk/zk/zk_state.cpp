// sdk/zk: the raster state (viewport, scissor, depth, blending, culling,
// write masks) sent to GL before a draw, and the order in which dirty state
// goes out.
#include <cmath>

#include "sdk/os/os.h"
#include "sdk/zk/zk_gl.h"
#include "sdk/zk/zk_internal.h"

// ZkFlushStateForDraw asks this only after a changed program has been chosen; a false answer drops
// the draw.
bool ZkProgramReady();

namespace {

// The table follows the order of the compare codes, so its entries must not be rearranged. Masking
// with 7 keeps the lookup inside it: 9 reads as 1.
GLenum CompareOf(u8 compare) {
  static const GLenum kCompares[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                                      GL_ALWAYS};
  return kCompares[compare & 7];
}

// "Colour" names the other side's colour (see ZKBlendFactor).
GLenum FactorOf(u8 factor, bool source) {
  switch (factor) {
    case ZK_BL_ZERO: return GL_ZERO;
    case ZK_BL_ONE: return GL_ONE;
    case ZK_BL_SRCCLR: return source ? GL_DST_COLOR : GL_SRC_COLOR;
    case ZK_BL_INVSRCCLR: return source ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case ZK_BL_SRCALPHA: return GL_SRC_ALPHA;
    case ZK_BL_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case ZK_BL_DSTALPHA: return GL_DST_ALPHA;
    default: return GL_ONE_MINUS_DST_ALPHA;
  }
}

GLenum LogicOf(u8 op) {
  static const GLenum kOps[16] = {GL_CLEAR, GL_AND,        GL_AND_REVERSE, GL_COPY,  GL_AND_INVERTED, GL_NOOP,
                                  GL_XOR,   GL_OR,         GL_NOR,         GL_EQUIV, GL_INVERT,       GL_OR_REVERSE,
                                  GL_COPY_INVERTED, GL_OR_INVERTED, GL_NAND, GL_SET};
  return kOps[op & 15];
}

int ClampInt(float v, int lo, int hi) {
  const int i = static_cast<int>(std::lround(v));
  return i < lo ? lo : (i > hi ? hi : i);
}

}  // namespace

void ZkApplyRaster() {
  const ZkGpuState& s = g_ZkGpu.s;
  // Rows of the frame buffer run top-down (the vertex shader mirrors y), so
  // the console's top-left rectangles go to GL unchanged.
  zgl.Viewport(static_cast<GLint>(std::lround(s.viewport[0])), static_cast<GLint>(std::lround(s.viewport[1])),
               static_cast<GLsizei>(std::lround(s.viewport[2])), static_cast<GLsizei>(std::lround(s.viewport[3])));
  zgl.DepthRange(s.viewport[4], s.viewport[5]);
  // The edges are clamped, not the origin and size, so a rectangle hanging over the border loses
  // only the part outside. In a frame 640 wide, left 600 and width 100 give x1 = 640 and a scissor
  // 40 wide.
  const int x0 = ClampInt(static_cast<float>(s.scissor[0]), 0, ZK_EFB_WIDTH);
  const int y0 = ClampInt(static_cast<float>(s.scissor[1]), 0, ZK_EFB_HEIGHT);
  const int x1 = ClampInt(static_cast<float>(s.scissor[0] + s.scissor[2]), 0, ZK_EFB_WIDTH);
  const int y1 = ClampInt(static_cast<float>(s.scissor[1] + s.scissor[3]), 0, ZK_EFB_HEIGHT);
  zgl.Enable(GL_SCISSOR_TEST);
  zgl.Scissor(x0, y0, x1 - x0, y1 - y0);

  if (s.zEnable) {
    zgl.Enable(GL_DEPTH_TEST);
    zgl.DepthFunc(CompareOf(s.zFunc));
  } else {
    zgl.Disable(GL_DEPTH_TEST);
  }
  // The mask is set in both cases because in GL it also governs depth clears and would otherwise
  // keep the last draw's value.
  zgl.DepthMask(s.zEnable && s.zUpdate ? GL_TRUE : GL_FALSE);

  // Switched off before the mode is looked at, so that only the logic case turns it on again;
  // while enabled it takes the place of blending in GL.
  zgl.Disable(GL_COLOR_LOGIC_OP);
  switch (s.blendMode) {
    case ZK_BM_BLEND:
      zgl.Enable(GL_BLEND);
      zgl.BlendEquation(GL_FUNC_ADD);
      zgl.BlendFunc(FactorOf(s.blendSrc, true), FactorOf(s.blendDst, false));
      break;
    case ZK_BM_SUBTRACT:
      // destination - source; the factors do not take part.
      zgl.Enable(GL_BLEND);
      zgl.BlendEquation(GL_FUNC_REVERSE_SUBTRACT);
      zgl.BlendFunc(GL_ONE, GL_ONE);
      break;
    case ZK_BM_LOGIC:
      zgl.Disable(GL_BLEND);
      zgl.Enable(GL_COLOR_LOGIC_OP);
      zgl.LogicOp(LogicOf(s.logicOp));
      break;
    default:
      zgl.Disable(GL_BLEND);
      break;
  }

  // With y mirrored, what the camera sees clockwise lands counter-clockwise.
  zgl.FrontFace(GL_CCW);
  switch (s.cullMode) {
    case ZK_CULL_FRONT: zgl.Enable(GL_CULL_FACE), zgl.CullFace(GL_FRONT); break;
    case ZK_CULL_BACK: zgl.Enable(GL_CULL_FACE), zgl.CullFace(GL_BACK); break;
    case ZK_CULL_ALL: zgl.Enable(GL_CULL_FACE), zgl.CullFace(GL_FRONT_AND_BACK); break;
    default: zgl.Disable(GL_CULL_FACE); break;
  }

  const GLboolean colour = s.colorUpdate ? GL_TRUE : GL_FALSE;
  zgl.ColorMask(colour, colour, colour, s.alphaUpdate ? GL_TRUE : GL_FALSE);

  if (s.coplanar) {
    zgl.Enable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets lower the depth of filled polygons slightly, so under a less-type
    // comparison they win over a surface in the same plane.
    zgl.PolygonOffset(-1.0f, -1.0f);
  } else {
    zgl.Disable(GL_POLYGON_OFFSET_FILL);
  }
  if (s.lineWidth != 6) ZkReportOnce("line width", "ZK: lines are drawn one pixel wide\n");
  // Sizes are in sixths of a pixel: 12 gives 2.0, and 6 or less gives one pixel.
  zgl.PointSize(s.pointSize > 6 ? s.pointSize / 6.0f : 1.0f);
}

bool ZkFlushStateForDraw() {
  ZkGpu& g = g_ZkGpu;
  ZkBindEFB();
  if (g.dirty & ZK_DIRTY_PROGRAM) ZkUseProgramForState();
  // Leaving here keeps every dirty bit set, so the next draw picks up all pending state again.
  if (!ZkProgramReady()) return false;
  // Uniforms wait until the program is settled, so that they are meant for the one this draw uses.
  if (g.dirty & ZK_DIRTY_UNIFORMS) ZkUploadUniforms();
  if (g.dirty & ZK_DIRTY_RASTER) ZkApplyRaster();
  if (g.dirty & ZK_DIRTY_TEXTURES) ZkBindTextures();
  g.dirty = 0;
  ZkInvalidateEFBSnapshot();
  return true;
}
