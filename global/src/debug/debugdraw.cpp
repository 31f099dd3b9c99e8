// Immediate debug primitives over the platform's mesh writer.
#include "global/src/debug/debugdraw.h"

#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"

namespace {

// Builds one mesh per call and queues it in a view. DebugDrawPrimitive swaps in the given program
// and the identity matrix, writes the vertices and puts both back; DebugDrawScreenLines wraps it,
// saving the whole state around a flat-coloured drawing on layer 0.
const eGLStream kDebugDrawStreams[] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
// The most vertices of one screen line drawing.
constexpr int kDebugDrawMaxScreenLineVertices = 1024;

}  // namespace

bool DebugDrawPrimitive(eGLView view, u32 layer, eGLPrimitive primitive, u32 program, int count,
                        const tzVector3* positions, const tzColour* colours, bool texcoords) {
  if (count <= 0 || positions == nullptr || colours == nullptr) return false;
  const u32 previousProgram = glSetCurrentProgram(program);
  const u32 previousMatrix = glSetCurrentMatrix(glGetIdentityMatrix());
  GLMeshWriter writer;
  // Passing 2 instead of 3 drops the last stream, GLStream_Diffuse, so that entry has to stay last
  // in kDebugDrawStreams.
  bool drawn = writer.Begin(count, primitive, texcoords ? 3 : 2, kDebugDrawStreams, /*resource=*/false);
  if (drawn) {
    const tzVector2 origin = {{{0.0f, 0.0f}}};
    for (int i = 0; i < count; ++i) {
      writer.Colour(colours[i]);
      if (texcoords) writer.Texcoord(origin);
      writer.Vertex(positions[i]);
    }
    drawn = writer.End() && glViewAttachModel(view, layer, writer.GetModel());
  }
  // Reached after a failure too, so the caller's program and matrix come back even when no mesh
  // was built.
  glSetCurrentProgram(previousProgram);
  glSetCurrentMatrix(previousMatrix);
  return drawn;
}

bool DebugDrawScreenLines(eGLView view, eGLPrimitive primitive, int count, const tzVector3* positions,
                          const tzColour& colour) {
  // The upper limit protects the fixed colour array below: 1025 vertices draw nothing rather than
  // a shortened line.
  if (count <= 0 || count > kDebugDrawMaxScreenLineVertices) return false;
  static const u32 program = glGetProgram(DEBUG_DRAW_2D_PROGRAM);
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(false);
  static tzColour colours[kDebugDrawMaxScreenLineVertices];
  for (int i = 0; i < count; ++i) colours[i] = colour;
  const bool drawn = DebugDrawPrimitive(view, 0, primitive, program, count, positions, colours, false);
  glStateRestore(saved);
  return drawn;
}
