// Immediate 2-D and 3-D drawing: screen polygons and world quads made into
// one-packet frame-memory models and queued in a view.
#include "engine/global/src/gl/glimmediate.h"

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/gltimer.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "sdk/os/os.h"

namespace {

// Corner orders: one quad, or a strip, or two triangles per polygon of a batch
// when the GL layer cannot draw quads.
constexpr int kQuadOrder[GL_POLY_CORNERS] = {0, 1, 2, 3};
// A strip needs its corners in zigzag order, while the polygons store them around the edge. This
// order gives the triangles 3-0-2 and 0-2-1, which share the diagonal from 0 to 2.
constexpr int kStripOrder[GL_POLY_CORNERS] = {3, 0, 2, 1};
// The same two triangles as the strip, written out in full, because a strip would join
// neighbouring polygons of a batch.
constexpr int kTrianglePairOrder[6] = {3, 0, 2, 0, 2, 1};

// Immediate meshes carry positions, colours and texture coordinates.
using ImmediateMeshWriter = GLMeshWriter;

// The program is looked up by name on the first call and the handle is reused from then on.
u32 DefaultProgram2D() {
  static const u32 program = glGetProgram(GL_POLY2_DEFAULT_PROGRAM);
  return program;
}

u32 DefaultProgram3D() {
  static const u32 program = glGetProgram(GL_QUAD3_DEFAULT_PROGRAM);
  return program;
}

// The current program and matrix replaced for one drawing and put back when
// it ends, whichever way it ends; the time it took goes to the timer.
class ScopedDrawState {
public:
  // The clock is read in the initialiser list, so the time includes the switch of program and
  // matrix. The setters return the previous values, which are kept for the destructor. A null
  // matrix selects the identity.
  ScopedDrawState(u32 program, const u32* matrix, eGLTimer timer) : m_Timer(timer), m_Start(tzGetTicker()) {
    m_Program = glSetCurrentProgram(program);
    m_Matrix = glSetCurrentMatrix(matrix != nullptr ? *matrix : glGetIdentityMatrix());
  }
  // Runs on early returns as well, so a failed mesh cannot leave its program or matrix current for
  // the next drawer.
  ~ScopedDrawState() {
    glSetCurrentProgram(m_Program);
    glSetCurrentMatrix(m_Matrix);
    glTimerAdd(m_Timer, tzGetTickerDifference(m_Start, tzGetTicker()));
  }
  // A copy would restore the state and add the elapsed time a second time.
  ScopedDrawState(const ScopedDrawState&) = delete;
  ScopedDrawState& operator=(const ScopedDrawState&) = delete;

private:
  eGLTimer m_Timer;
  u32 m_Start;
  u32 m_Program;
  u32 m_Matrix;
};

u8 CurrentTexconfig() { return gl_GetCurrentStateBundle()->texconfig; }

// The textured flag must match the stream list given to the writer's Begin: texture coordinates
// are written only when the diffuse stream is among them.
void WriteCorner2(ImmediateMeshWriter& writer, const glPoly2& poly, int corner, bool textured) {
  writer.Colour(poly.c[corner]);
  if (textured) writer.Texcoord(poly.uv[corner]);
  tzVector3 position;
  // A screen polygon has a single depth, so its four corners share z.
  position.Set(poly.pos[corner].x, poly.pos[corner].y, poly.z);
  writer.Vertex(position);
}

void WriteCorner3(ImmediateMeshWriter& writer, const glQuad3& quad, int corner) {
  writer.Colour(quad.c[corner]);
  writer.Texcoord(quad.uv[corner]);
  writer.Vertex(quad.pos[corner]);
}

// Maps the whole texture in glPoly2's corner order: u grows from corners 0 and 1 to corners 2 and
// 3, and v from corners 0 and 3 to corners 1 and 2.
void SetRectangleTexcoords(tzVector2 (&uv)[GL_POLY_CORNERS]) {
  uv[0] = {{{0.0f, 0.0f}}};
  uv[1] = {{{0.0f, 1.0f}}};
  uv[2] = {{{1.0f, 1.0f}}};
  uv[3] = {{{1.0f, 0.0f}}};
}

const eGLStream kStreams2Textured[] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
const eGLStream kStreams2Untextured[] = {GLStream_Position, GLStream_Colour};

}  // namespace

// ---- screen polygons ------------------------------------------------------------------------------

void glPoly2::SetColour(const tzColour& colour) {
  for (tzColour& corner : c) corner = colour;
}

// Corners run from (x, y) along the height first. For x 10, y 20, w 30, h 40 they are (10, 20),
// (10, 60), (40, 60) and (40, 20). Texture coordinates are overwritten, so custom ones must be set
// after this call; colours are left alone.
void glPoly2::SetupRectangle(f32 x, f32 y, f32 w, f32 h, f32 depth) {
  pos[0] = {{{x, y}}};
  pos[1] = {{{x, y + h}}};
  pos[2] = {{{x + w, y + h}}};
  pos[3] = {{{x + w, y}}};
  SetRectangleTexcoords(uv);
  // The marker value leaves z as it was, so a polygon can be moved without losing its depth.
  if (depth != GL_POLY2_KEEP_DEPTH) z = depth;
}

void glPoly2::SetupRotatedRectangle(f32 cx, f32 cy, f32 w, f32 h, f32 angle, f32 depth) {
  tzMatrix4 rotation;
  tzMakeRotationMatrixZ(rotation, angle);
  const f32 hw = w * 0.5f;
  const f32 hh = h * 0.5f;
  // The corners are laid out around (0, 0) so that the rotation turns the rectangle about its own
  // centre.
  const f32 corners[GL_POLY_CORNERS][2] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
  for (int i = 0; i < GL_POLY_CORNERS; ++i) {
    tzVector3 local;
    local.Set(corners[i][0], corners[i][1], 0.0f);
    tzVector3 turned;
    tzMultPosVectorMatrix(turned, local, rotation);
    // The centre is added after the turn; added before, it would make the rectangle swing around
    // the screen origin.
    pos[i] = {{{turned.x + cx, turned.y + cy}}};
  }
  SetRectangleTexcoords(uv);
  if (depth != GL_POLY2_KEEP_DEPTH) z = depth;
}

// Covers the whole 2-D space, shifted by the platform's pixel centre. With a centre of 0.5 the
// corners run from -0.5 to 639.5 across and to 479.5 down, so the size stays 640 x 480. The depth
// is stored as given, without the keep-depth test of the other set-up methods.
void glPoly2::FullCoverage(const tzColour& colour, f32 depth) {
  const f32 w = glGetOrthographicWidth();
  const f32 h = glGetOrthographicHeight();
  const f32 p = glGetScreenInfo()->PixelCentre;
  pos[0] = {{{-p, -p}}};
  pos[1] = {{{-p, h - p}}};
  pos[2] = {{{w - p, h - p}}};
  pos[3] = {{{w - p, -p}}};
  SetRectangleTexcoords(uv);
  SetColour(colour);
  z = depth;
}

// Builds a mesh for this one polygon and queues it in the given layer. The current texture slots
// choose the format: diffuse alone gives a textured mesh, no slot an untextured one, and anything
// else is refused before any state changes.
bool glPoly2::Attach(eGLView view, u32 layer, const u32* matrix, u32 program) const {
  const u32 chosen = program == GL_HANDLE_NONE ? DefaultProgram2D() : program;
  const u8 slots = CurrentTexconfig() & GLTT_AllSlots_bits;
  if ((slots & ~GLTT_Diffuse_bit) != 0) {
    OSReport("glPoly2::Attach: refused, texture slots 0x%02X are current; 2-D polygons take the diffuse "
             "texture alone\n", slots);
    return false;
  }
  const bool textured = slots == GLTT_Diffuse_bit;

  // Lives until the function returns, so the chosen program and matrix are current while the mesh
  // is built and while it is attached.
  ScopedDrawState scope(chosen, matrix, GLTimer_Draw2);
  const bool quads = glHasQuads();
  ImmediateMeshWriter writer;
  const eGLStream* kinds = textured ? kStreams2Textured : kStreams2Untextured;
  const int numKinds = textured ? 3 : 2;
  if (!writer.Begin(GL_POLY_CORNERS, quads ? GLP_QuadList : GLP_TriStrip, numKinds, kinds, /*resource=*/false))
    return false;
  const int* order = quads ? kQuadOrder : kStripOrder;
  for (int i = 0; i < GL_POLY_CORNERS; ++i) WriteCorner2(writer, *this, order[i], textured);
  if (!writer.End()) return false;
  return glViewAttachModel(view, layer, writer.GetModel());
}

// Draws a batch as a single mesh in layer 0 when the diffuse texture alone is current; otherwise
// each polygon goes through Attach. An empty batch succeeds without drawing, and a negative count
// or a null array with a positive count is refused.
bool glAttachPoly2(eGLView view, int count, const glPoly2* polys, const u32* matrix, const void* userData) {
  if (count < 0 || (count > 0 && polys == nullptr)) {
    OSReport("glAttachPoly2: refused %d polygons at %p\n", count, static_cast<const void*>(polys));
    return false;
  }
  if (count == 0) return true;

  if (CurrentTexconfig() != GLTT_Diffuse_bit) {
    for (int i = 0; i < count; ++i) {
      // The first failure ends the loop, and polygons already attached stay in the view.
      if (!polys[i].Attach(view, 0, nullptr, GL_HANDLE_NONE)) return false;
    }
    return true;
  }

  ScopedDrawState scope(DefaultProgram2D(), matrix, GLTimer_Draw2);
  const bool quads = glHasQuads();
  // Sets the vertex count: 128 polygons need 512 vertices as quads, or 768 as triangle pairs.
  const int perPoly = quads ? GL_POLY_CORNERS : 6;
  ImmediateMeshWriter writer;
  if (!writer.Begin(count * perPoly, quads ? GLP_QuadList : GLP_TriList, 3, kStreams2Textured,
                    /*resource=*/false))
    return false;
  const int* order = quads ? kQuadOrder : kTrianglePairOrder;
  for (int p = 0; p < count; ++p) {
    for (int i = 0; i < perPoly; ++i) WriteCorner2(writer, polys[p], order[i], /*textured=*/true);
  }
  if (!writer.End()) return false;

  const glModel* model = writer.GetModel();
  if (userData != nullptr) {
    // The user data goes on the packets of a frame-memory duplicate, and the duplicate is queued
    // in place of the writer's model.
    glModel* copy = glModelDupNoStreams(model, /*dupUserData=*/false, /*resource=*/false);
    if (copy == nullptr) {
      OSReport("glAttachPoly2: no frame memory for the copy that carries the user data; %d polygons not drawn\n",
               count);
      return false;
    }
    for (u32 i = 0; i < copy->numPackets; ++i) {
      if (!glUserAttach(userData, &copy->packets[i], /*resource=*/false)) return false;
    }
    model = copy;
  }
  return glViewAttachModel(view, 0, model);
}

// ---- world quads ------------------------------------------------------------------------------------

void glQuad3::SetColour(const tzColour& colour) {
  for (tzColour& corner : c) corner = colour;
}

void glQuad3::SetColour(u8 r, u8 g, u8 b, u8 a) {
  tzColour colour;
  colour.Set(r, g, b, a);
  SetColour(colour);
}

// Builds a rectangle centred on the matrix's origin, in its local x-y plane. The corners go along
// the width first, unlike those of glPoly2, so texture coordinates for one type do not fit the
// other. The colour is reset to opaque white, so a tint must be set afterwards.
void glQuad3::SetupRotatedRectangle(f32 w, f32 h, const tzMatrix4& matrix, bool flipU, bool flipV) {
  const f32 hw = w * 0.5f;
  const f32 hh = h * 0.5f;
  const f32 corners[GL_POLY_CORNERS][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  for (int i = 0; i < GL_POLY_CORNERS; ++i) {
    tzVector3 local;
    local.Set(corners[i][0], corners[i][1], 0.0f);
    tzMultPosVectorMatrix(pos[i], local, matrix);
  }
  // a and b are the u values at the left (-w/2) and right (+w/2) edges, e and f the v values at
  // -h/2 and +h/2. With flipU, a is 1 and b is 0, which mirrors the image across its width.
  const f32 a = flipU ? 1.0f : 0.0f;
  const f32 b = flipU ? 0.0f : 1.0f;
  const f32 e = flipV ? 1.0f : 0.0f;
  const f32 f = flipV ? 0.0f : 1.0f;
  uv[0] = {{{a, e}}};
  uv[1] = {{{b, e}}};
  uv[2] = {{{b, f}}};
  uv[3] = {{{a, f}}};
  SetColour(255, 255, 255, 255);
}

// Builds a frame-memory model of the quad, or returns null when the writer fails to begin or end.
// With defaultProgram the quad program is current only while the mesh is built; otherwise the
// caller's program is used.
glModel* glQuad3::GetModel(bool defaultProgram) const {
  u32 previous = GL_HANDLE_NONE;
  if (defaultProgram) previous = glSetCurrentProgram(DefaultProgram3D());
  const eGLStream kinds[] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
  const bool quads = glHasQuads();
  ImmediateMeshWriter writer;
  glModel* model = nullptr;
  if (writer.Begin(GL_POLY_CORNERS, quads ? GLP_QuadList : GLP_TriStrip, 3, kinds, /*resource=*/false)) {
    const int* order = quads ? kQuadOrder : kStripOrder;
    for (int i = 0; i < GL_POLY_CORNERS; ++i) WriteCorner3(writer, *this, order[i]);
    if (writer.End()) model = writer.GetModel();
  }
  // Both writer failures fall through to this line, so the caller's program comes back even when
  // no model was made.
  if (defaultProgram) glSetCurrentProgram(previous);
  return model;
}

bool glQuad3::Attach(eGLView view, u32 layer, bool defaultProgram) const {
  // The Draw3 time covers both building the model and queuing it.
  const u32 start = tzGetTicker();
  const glModel* model = GetModel(defaultProgram);
  if (model != nullptr) glViewAttachModel(view, layer, model);
  glTimerAdd(GLTimer_Draw3, tzGetTickerDifference(start, tzGetTicker()));
  return true;
}

// Makes a separate model for each quad and queues them in layer 0 in array order. A quad whose
// model could not be built is skipped and the rest are still drawn.
bool glAttachQuad3(eGLView view, int count, const glQuad3* quads, bool defaultProgram) {
  const u32 start = tzGetTicker();
  if (count > 0 && quads == nullptr) {
    OSReport("glAttachQuad3: refused %d quads at a null array\n", count);
    // Clearing the count skips the loop but still lets the timer entry below be made.
    count = 0;
  }
  for (int i = 0; i < count; ++i) {
    const glModel* model = quads[i].GetModel(defaultProgram);
    if (model != nullptr) glViewAttachModel(view, 0, model);
  }
  glTimerAdd(GLTimer_Draw3, tzGetTickerDifference(start, tzGetTicker()));
  return true;
}
