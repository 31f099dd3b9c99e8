// The debug shape renderer (engine/global/src/debug/shaperender.h): what both
// programs share (the meshes, lines, spheres, screen rectangles).
#include "engine/global/src/debug/shaperender.h"
#include "global/src/debug/shaperender_internal.h"

#include <cmath>
#include <cstring>

#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/math/scalar.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"

// Four meshes of unit size (box, cylinder side, hemisphere, disc) are built once by Initialize,
// first as plain vertex arrays and then as models with a fixed render state. Drawing a solid
// scales and places them: ShapeDrawPiece copies a mesh's model for the frame, gives the copy its
// own matrix and colour, and attaches it to the view. Lines are written as new geometry on each
// call, and screen rectangles go through an immediate polygon. Shapes that set render state save
// it first and restore it afterwards, so callers keep theirs.
ShapeRender g_ShapeRenderer;

namespace {


// The streams of the prebuilt meshes.
const eGLStream kShapeSolidStreams[] = {GLStream_Position, GLStream_Colour, GLStream_Normal, GLStream_Diffuse};

// The box's faces: corners c0 to c3, the normal and the texture corner of each.
struct ShapeBoxFace {
  // Each corner number is three bits: bit 0 picks +x, bit 1 +y and bit 2 +z. Corner 5 is therefore
  // (0.5, -0.5, 0.5).
  int corner[4];
  tzVector3 normal;
  int tex[4];
};
const ShapeBoxFace kShapeBoxFaces[6] = {
    {{0, 2, 3, 1}, {{{0.0f, 0.0f, -1.0f}}}, {1, 3, 2, 0}},
    {{4, 5, 7, 6}, {{{0.0f, 0.0f, 1.0f}}}, {0, 1, 3, 2}},
    {{0, 1, 5, 4}, {{{0.0f, -1.0f, 0.0f}}}, {0, 1, 3, 2}},
    {{1, 3, 7, 5}, {{{1.0f, 0.0f, 0.0f}}}, {0, 1, 3, 2}},
    {{3, 2, 6, 7}, {{{0.0f, 1.0f, 0.0f}}}, {0, 1, 3, 2}},
    {{2, 0, 4, 6}, {{{-1.0f, 0.0f, 0.0f}}}, {0, 1, 3, 2}},
};
// Bit 0 of the index is u and bit 1 is v, so entry 2 is (0, 1).
const tzVector2 kShapeBoxTexCorners[4] = {{{{0.0f, 0.0f}}}, {{{1.0f, 0.0f}}}, {{{0.0f, 1.0f}}}, {{{1.0f, 1.0f}}}};
// Each face's six vertices, as indices into its corners.
const int kShapeBoxFaceOrder[6] = {0, 1, 2, 3, 0, 2};

// The disc's centre has no direction of its own; it takes the disc's axis.
const tzVector3 kShapeDiscCentreNormal = {{{0.0f, 0.0f, 1.0f}}};


// The zero-length test prevents a division by zero. Among the meshes here only the disc's centre
// vertices reach it.
tzVector3 ShapeUnit(const tzVector3& v) {
  const f32 length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length <= 0.0f) return kShapeDiscCentreNormal;
  return ShapeVec3(v.x / length, v.y / length, v.z / length);
}

// Longitude k of the rings: k x 2 pi / 15 as a binary angle.
void ShapeRingSinCos(int k, f32& s, f32& c) {
  // Fifteen steps make the full turn, so column 15 points the same way as column 0 while its u is
  // 1 instead of 0. That lets the texture wrap without running backwards across the seam.
  const u16 angle = ShapeBinaryAngle(static_cast<f32>(k) * (2.0f * TZ_PI / 15.0f));
  tzSinCos(&s, &c, angle);
}

// The three arrays of a mesh in resource memory; false when there is none.
bool ShapeAlloc(PrimitiveShape& shape, s32 count) {
  // The count is set before the allocations and stays set when they fail, so users of a mesh have
  // to test the three pointers, not vertCount.
  shape.vertCount = count;
  shape.model = nullptr;
  shape.position = static_cast<tzVector3*>(glResourceAlloc(sizeof(tzVector3) * count, GLM_VertexData));
  shape.normal = static_cast<tzVector3*>(glResourceAlloc(sizeof(tzVector3) * count, GLM_VertexData));
  shape.texcoord = static_cast<tzVector2*>(glResourceAlloc(sizeof(tzVector2) * count, GLM_VertexData));
  return shape.position != nullptr && shape.normal != nullptr && shape.texcoord != nullptr;
}

// Six faces of six vertices write 36 entries with no bounds check, so SHAPE_BOX_VERTS must be 36:
// fewer would overrun the arrays, and more would leave unset vertices for ShapeBuildModel to read.
void ShapeBuildBox(PrimitiveShape& box) {
  if (!ShapeAlloc(box, SHAPE_BOX_VERTS)) return;
  int v = 0;
  for (const ShapeBoxFace& face : kShapeBoxFaces) {
    for (int i : kShapeBoxFaceOrder) {
      const int corner = face.corner[i];
      // Corner 6 has bits 1 and 2 set and gives (-0.5, 0.5, 0.5). The box is one unit wide, so
      // scaling by twice a half extent gives the wanted size.
      box.position[v] = ShapeVec3((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
      box.normal[v] = face.normal;
      box.texcoord[v] = kShapeBoxTexCorners[face.tex[i]];
      ++v;
    }
  }
}

void ShapeBuildCylinder(PrimitiveShape& cylinder) {
  if (!ShapeAlloc(cylinder, SHAPE_CYLINDER_VERTS)) return;
  int v = 0;
  // Band 0 covers z from -0.5 to 0 and band 1 from 0 to 0.5, both in one strip. When the last
  // column is k = 15, band 0 ends where band 1 begins, at z = 0 in the direction of column 0, so
  // the joining triangles have no area.
  for (int b = 0; b < 2; ++b) {
    for (int k = 0; k < SHAPE_RING_COLUMNS; ++k) {
      f32 s = 0.0f, c = 0.0f;
      ShapeRingSinCos(k, s, c);
      const f32 u = static_cast<f32>(k) / 15.0f;
      cylinder.position[v] = ShapeVec3(0.5f * s, 0.5f * c, -0.5f + 0.5f * static_cast<f32>(b));
      cylinder.texcoord[v] = ShapeVec2(u, static_cast<f32>(b) / 2.0f);
      ++v;
      cylinder.position[v] = ShapeVec3(0.5f * s, 0.5f * c, 0.5f * static_cast<f32>(b));
      cylinder.texcoord[v] = ShapeVec2(u, static_cast<f32>(b + 1) / 2.0f);
      ++v;
    }
  }
  for (int i = 0; i < v; ++i) cylinder.normal[i] = ShapeUnit(cylinder.position[i]);
}

// The dome has radius 0.5, its open rim at z = 0 and its pole at z = 0.5. Each ring climbs pi /
// 10, or 18 degrees, so the fifth ring (j = 4) ends at 90 degrees, where the cosine is 0 and its
// upper vertices meet at the pole.
void ShapeBuildHemisphere(PrimitiveShape& hemisphere) {
  if (!ShapeAlloc(hemisphere, SHAPE_HEMISPHERE_VERTS)) return;
  int v = 0;
  for (int j = 0; j < SHAPE_HEMISPHERE_RINGS; ++j) {
    f32 sLow = 0.0f, cLow = 0.0f, sHigh = 0.0f, cHigh = 0.0f;
    tzSinCos(&sLow, &cLow, ShapeBinaryAngle(static_cast<f32>(j) * TZ_PI / 10.0f));
    tzSinCos(&sHigh, &cHigh, ShapeBinaryAngle(static_cast<f32>(j + 1) * TZ_PI / 10.0f));
    for (int k = 0; k < SHAPE_RING_COLUMNS; ++k) {
      f32 s = 0.0f, c = 0.0f;
      ShapeRingSinCos(k, s, c);
      const f32 u = static_cast<f32>(k) / 15.0f;
      hemisphere.position[v] = ShapeVec3(0.5f * cLow * s, 0.5f * cLow * c, 0.5f * sLow);
      hemisphere.texcoord[v] = ShapeVec2(u, static_cast<f32>(j) / 5.0f);
      ++v;
      hemisphere.position[v] = ShapeVec3(0.5f * cHigh * s, 0.5f * cHigh * c, 0.5f * sHigh);
      hemisphere.texcoord[v] = ShapeVec2(u, static_cast<f32>(j + 1) / 5.0f);
      ++v;
    }
  }
  // The dome is centred on the origin, so a position made unit length is the sphere's true normal
  // there.
  for (int i = 0; i < v; ++i) hemisphere.normal[i] = ShapeUnit(hemisphere.position[i]);
}

void ShapeBuildDisc(PrimitiveShape& disc) {
  if (!ShapeAlloc(disc, SHAPE_DISC_VERTS)) return;
  int v = 0;
  // Rim and centre vertices alternate so that one strip can fill the disc. The centre is repeated
  // for each column because each copy needs its own u.
  for (int k = 0; k < SHAPE_RING_COLUMNS; ++k) {
    f32 s = 0.0f, c = 0.0f;
    ShapeRingSinCos(k, s, c);
    const f32 u = static_cast<f32>(k) / 15.0f;
    disc.position[v] = ShapeVec3(0.5f * s, 0.5f * c, 0.0f);
    disc.texcoord[v] = ShapeVec2(u, 0.0f);
    ++v;
    disc.position[v] = ShapeVec3(0.0f, 0.0f, 0.0f);
    disc.texcoord[v] = ShapeVec2(u, 1.0f);
    ++v;
  }
  for (int i = 0; i < v; ++i) disc.normal[i] = ShapeUnit(disc.position[i]);
}

// The mesh's model in resource memory, with the default state with depth,
// the identity, the white texture and the unlit program; null when the
// writer cannot begin or its count does not come out.
void ShapeBuildModel(PrimitiveShape& shape) {
  shape.model = nullptr;
  if (shape.position == nullptr || shape.normal == nullptr || shape.texcoord == nullptr) return;
  // Building changes the current state, matrix, texture and program. The saved bundle gives them
  // back whether or not the writer succeeds.
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(true);
  glSetCurrentMatrix(glGetIdentityMatrix());
  glSetCurrentTexture(kShapeWhiteTexture, GLTT_Diffuse);
  glSetCurrentProgram(kShapeUnlitProgram);
  GLMeshWriter writer;
  if (writer.Begin(shape.vertCount, GLP_TriStrip, 4, kShapeSolidStreams, /*resource=*/true)) {
    const tzColour white = {{255, 255, 255, 255}};
    // Each vertex supplies the four streams named in kShapeSolidStreams, with its position last.
    // The loop must write exactly the vertCount vertices promised to Begin, or End may refuse the
    // model.
    for (s32 i = 0; i < shape.vertCount; ++i) {
      writer.Colour(white);
      writer.Normal(shape.normal[i]);
      writer.Texcoord(shape.texcoord[i]);
      writer.Vertex(shape.position[i]);
    }
    if (writer.End()) shape.model = writer.GetModel();
  }
  glStateRestore(saved);
}


}  // namespace

u16 ShapeBinaryAngle(f32 radians) {
  // The cast goes through s32 because converting a float outside the u16 range directly is
  // undefined, while s32 to u16 wraps modulo 65536. A scaled value of 65537 becomes 1, and -1
  // becomes 65535.
  return static_cast<u16>(static_cast<s32>(radians * SHAPE_RADIANS_TO_ANGLE));
}

// ---- start-up -----------------------------------------------------------------------------

void ShapeRender::Initialize() {
  if (m_Initialized) return;
  // The flag is set before anything is built, so a failed allocation is not tried again. The mesh
  // concerned keeps a null model and its pieces are skipped.
  m_Initialized = true;
  // The arrays must be filled before the models are built, since ShapeBuildModel reads them and
  // gives up on null ones.
  ShapeBuildBox(m_Box);
  ShapeBuildCylinder(m_Cylinder);
  ShapeBuildHemisphere(m_Hemisphere);
  ShapeBuildDisc(m_FlatCylinderEnd);
  ShapeBuildModel(m_Box);
  ShapeBuildModel(m_Cylinder);
  ShapeBuildModel(m_Hemisphere);
  ShapeBuildModel(m_FlatCylinderEnd);

  m_pLightUserData = glUserAlloc(GLUD_Light, SHAPE_LIGHT_BLOCK_BYTES, /*resource=*/true);
  if (m_pLightUserData != nullptr) {
    u8* payload = static_cast<u8*>(glUserGetData(m_pLightUserData));
    const u32 count = 1;
    GLLightUserData light;
    light.worldPosition = ShapeVec3(SHAPE_LIGHT_X, SHAPE_LIGHT_Y, SHAPE_LIGHT_Z);
    light.colour = tzFloatColour{{0.5f, 0.5f, 1.0f, 0.0f}};
    light.intensity = 1.0f;
    light.innerRadius = 0.0f;
    light.outerRadius = SHAPE_LIGHT_OUTER_RADIUS;
    // The block is a u32 light count followed directly by the light, so SHAPE_LIGHT_BLOCK_BYTES
    // must hold both. The light starts 4 bytes in, and memcpy makes no demand on its alignment.
    std::memcpy(payload, &count, sizeof(count));
    std::memcpy(payload + sizeof(count), &light, sizeof(light));
  }
  m_eView = GLV_Unshadowed;
}

// ---- solids -------------------------------------------------------------------------------

// One piece of a solid: the mesh's model copied into frame memory with its
// own frame matrix and colour block (and, lit, the lit program and the
// light), attached to the view at layer 0.  Skipped when the mesh has no
// model or frame memory (or a frame matrix) cannot be had.
void ShapeDrawPiece(const ShapeRender& r, const PrimitiveShape& shape, const tzMatrix4& matrix, const tzColour& colour) {
  if (shape.model == nullptr) return;
  const u32 handle = glAllocMatrix();
  if (handle == GL_MATRIX_INVALID) return;
  glSetMatrix(handle, matrix);
  // Matrix, program and user data are set on the copy's packets, so the mesh's own model stays
  // unchanged and can be drawn many times in a frame.
  glModel* copy = glModelDupNoStreams(shape.model, /*dupUserData=*/false, /*resource=*/false);
  if (copy == nullptr) return;
  void* block = nullptr;
  const bool lit = ShapeSolidsLit();
  // The two paths take the colour in different forms. Lit solids get four floats from 0 to 1, so a
  // byte of 51 becomes 0.2; unlit ones get the colour's four bytes as they are.
  if (lit) {
    block = glUserAlloc(GLUD_Diffuse, sizeof(tzFloatColour), /*resource=*/false);
    if (block == nullptr) return;
    tzFloatColour diffuse;
    for (int i = 0; i < TZ_COLOUR_NUM_CHANNELS; ++i) diffuse.c[i] = static_cast<f32>(colour.c[i]) / 255.0f;
    std::memcpy(glUserGetData(block), &diffuse, sizeof(diffuse));
  } else {
    block = glUserAlloc(GLUD_ConstantColour, sizeof(u32), /*resource=*/false);
    if (block == nullptr) return;
    std::memcpy(glUserGetData(block), &colour, sizeof(u32));
  }
  for (u32 p = 0; p < copy->numPackets; ++p) {
    glModelPacket& packet = copy->packets[p];
    packet.state.matrix = handle;
    // A failed attachment drops the whole piece, because the model joins the view only after the
    // loop has finished all its packets.
    if (!glUserAttach(block, &packet, /*resource=*/false)) return;
    // Without a light block the packet keeps the program its mesh was built with, so the lit
    // program is never chosen here without a light to read.
    if (lit && r.m_pLightUserData != nullptr) {
      packet.state.program = kShapeLitProgram;
      if (!glUserAttach(r.m_pLightUserData, &packet, /*resource=*/false)) return;
    }
  }
  glViewAttachModel(r.m_eView, SHAPE_SOLID_LAYER, copy);
}

void ShapeRender::DrawSpherePrimitive(const tzMatrix4& world, f32 radius, const tzColour& colour) const {
  // The mesh has radius 0.5, so a radius of 3 needs a scale of 6. The second hemisphere is the
  // first turned half way round the x axis, which puts its dome on the -z side.
  const f32 s = 2.0f * radius;
  ShapeDrawPiece(*this, m_Hemisphere, ShapeThen(ShapeScale(s, s, s), world), colour);
  ShapeDrawPiece(*this, m_Hemisphere, ShapeThen(ShapeThen(ShapeScale(s, s, s), ShapeHalfTurnX()), world), colour);
}

// ---- lines and circles ----------------------------------------------------------------------

void ShapeRender::DrawLine3D(const tzVector3& from, const tzVector3& to, const tzColour& colour,
                             bool depthTest) const {
#if !TZ_RELEASE
  // Recording comes before the m_Initialized test, so a line is noted even when it cannot be drawn
  // yet.
  if (g_pShapeRenderRecord != nullptr) g_pShapeRenderRecord->lines.push_back(ShapeRenderLine{from, to, colour, depthTest});
#endif
  // Nothing is drawn before Initialize (the graphics layer is not up yet).
  if (!m_Initialized) return;

  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(depthTest);
  glSetCurrentMatrix(glGetIdentityMatrix());
  glSetCurrentTexture(kShapeWhiteTexture, GLTT_Diffuse);
  glSetCurrentProgram(glGetProgram(SHAPE_UNLIT_PROGRAM));
  GLMeshWriter writer;
  if (writer.Begin(2, GLP_LineList, 3, kShapeLineStreams, /*resource=*/false)) {
    const tzVector2 origin = ShapeVec2(0.0f, 0.0f);
    writer.Colour(colour);
    writer.Texcoord(origin);
    writer.Vertex(from);
    writer.Colour(colour);
    writer.Texcoord(origin);
    writer.Vertex(to);
    // The model is attached only if End succeeds. A failed Begin or End loses this line but still
    // reaches the restore below.
    if (writer.End()) glViewAttachModel(m_eView, SHAPE_LINE_LAYER, writer.GetModel());
  }
  glStateRestore(saved);
}

// ---- screen rectangles ------------------------------------------------------------------------

void ShapeRender::DrawRectangle2D(f32 x, f32 y, f32 width, f32 height, f32 depth, const tzColour& colour,
                                  int view) const {
  if (!m_Initialized) return;
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(false);
  glSetRasterState(GLS_AlphaBlend, 1);
  glSetRasterState(GLS_AlphaTest, 1);
  glSetRasterState(GLS_AlphaTestRef, 0);
  // The handle is taken after the three raster settings because it has to stand for all of them.
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(glGetTexture(SHAPE_WHITE_TEXTURE), GLTT_Diffuse);
  glPoly2 poly;
  poly.SetupRectangle(x, y, width, height, depth);
  poly.SetColour(colour);
  // Only SHAPE_RECTANGLE_DEBUG_VIEW is translated. Other values are cast unchecked, so they must
  // already be eGLView numbers.
  const eGLView target = view == SHAPE_RECTANGLE_DEBUG_VIEW ? GLV_Debug : static_cast<eGLView>(view);
  poly.Attach(target, 0, nullptr, GL_HANDLE_NONE);
  glStateRestore(saved);
}

