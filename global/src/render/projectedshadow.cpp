// Projected character shadows and shadow volumes.
#include "global/src/render/projectedshadow.h"

#include <cmath>
#include <cstdio>

#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/glapp/glapp.h"
#include "global/src/render/renderunit.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"

// Draws a character's shadow in two linked steps, and shadow volumes by a separate path.
// RenderCharacterIntoTexture draws a black copy of the model, through a camera on the light's
// axis, into the cell chosen by the partition index. RenderProjectedShadow throws an upright
// rectangle around the character onto the ground, and RenderBlobShadow lays the texture named by
// the same index over it, faded by SubdivideAndRender. Both steps take the light from LightOf and
// need the same index to match. The switches and tuning values below are read on each call, so a
// change applies from the next shadow drawn.
bool g_bPreview = false;
// Sends the two quad halves to GLV_CoPlanar with alpha and depth tests instead of to the caller's
// view; see AttachShadow.
bool g_bCoPlanarProjectedShadows = false;
s32 g_AlphaRef = 32;
// Shadow opacity at the character's end, at the middle and at the far end of the ground quad.
// AlphaByte clamps each to 0..255 when it is used.
s32 g_Alpha[3] = {180, 80, 32};
bool g_bShadowBlobs = false;
bool g_bShadowBounds = false;
// Governs the texture's camera, while g_bShadowDirectional governs the ground quad. Set them
// alike, or the silhouette is taken along one direction and laid out along another. When true, the
// light vector is a direction from the origin; when false, it is a position.
bool g_bProjectDirectional = true;
bool g_bShadowDirectional = true;
bool g_bShadowPositionOverride = false;
tzVector3 g_vShadowPosition = {{{0.0f, 17.0f, 13.0f}}};
// Height of the shadow quads above the ground plane z = 0, 1/64 of a unit, which keeps them from
// fighting with the ground for depth.
f32 g_AntiFlimmer = 0.015625f;
eGLView g_CharacterShadowView = GLV_WorldShadowed;
// Zero until ShadowStartup has read the graphics constant.
int MaxProjectedShadows = 0;
#if TZ_RELEASE
f32 g_fProjectionAdjust = 0.125f;
#endif

namespace {

// Angles here are 16-bit, 65536 to a full turn, so a quarter turn is 0x4000.
constexpr f32 kShadowAngleToRadians = 6.2831853f / 65536.0f;
constexpr s32 kQuarterTurn = 0x4000;
// Below this ratio of radius to distance the texture camera takes a fixed cone.
constexpr f32 kSmallRatio = 0.01f;
constexpr f32 kSmallFieldOfView = 1.0f;
// Frames between redraws of a texture, for a character in and out of view.
constexpr u32 kPeriodInView = 2;
// Both periods are powers of two, so the pacing in RedrawsInFrame stays even when the 32-bit frame
// number wraps.
constexpr u32 kPeriodOutOfView = 4;

tzVector3 Add(const tzVector3& a, const tzVector3& b) { return tzVector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
tzVector3 Sub(const tzVector3& a, const tzVector3& b) { return tzVector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
tzVector3 Scale(const tzVector3& a, f32 s) { return tzVector3{a.x * s, a.y * s, a.z * s}; }
f32 Length(const tzVector3& a) { return std::sqrt(tzVecLengthSq(a)); }
tzVector3 Mid(const tzVector3& a, const tzVector3& b) { return Scale(Add(a, b), 0.5f); }
tzVector2 Mid(const tzVector2& a, const tzVector2& b) { return tzVector2{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// Clamps rather than wraps: 300 gives 255 and -5 gives 0, where a bare cast would give 44 and 251.
u8 AlphaByte(s32 value) { return static_cast<u8>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

// The light the shadows are thrown from.
tzVector3 LightOf(const ProjectedShadowParams& params) {
  // The override replaces the light for the texture and the quad together, since both come through
  // here.
  if (g_bShadowPositionOverride) return g_vShadowPosition;
  return tzVector3{params.vLight.x, params.vLight.y, params.vLight.z};
}

// The name of shadow texture or constant `index` (two digits).
void IndexedName(char* out, std::size_t size, const char* pattern, int index) {
  std::snprintf(out, size, pattern, index);
}

#if !TZ_RELEASE
void BoundsLine(const tzVector3& a, const tzVector3& b, u8 r, u8 g, u8 bl) {
  g_ShapeRenderer.DrawLine3D(a, b, tzColour{{r, g, bl, 255}}, /*depthTest=*/true);
}
void BoundsQuad(const tzVector3 q[4], u8 r, u8 g, u8 b) {
  for (int i = 0; i < 4; ++i) BoundsLine(q[i], q[(i + 1) % 4], r, g, b);
}
#endif

// The half's model or quad into its view.
void AttachShadow(eGLView view, const glQuad3& half) {
  // The plain path leaves the raster state as RenderBlobShadow set it. The co-planar path edits
  // each packet's own raster state, so it needs the model before it is attached.
  if (!g_bCoPlanarProjectedShadows) {
    half.Attach(view, 0, /*defaultProgram=*/true);
    return;
  }
  glModel* model = half.GetModel(/*defaultProgram=*/true);
  if (model == nullptr) return;
  void* coPlanar = glAppGetCoPlanarUserData();
  for (u32 i = 0; i < model->numPackets; ++i) {
    glModelPacket& packet = model->packets[i];
    u32& raster = packet.state.raster;
    glSetRasterState(raster, GLS_AlphaTest, GLA_Greater);
    // With the default reference of 32 a pixel needs an alpha of at least 33 to pass. Because
    // depth is written below, this test keeps the faint parts of the quad from marking the depth
    // buffer.
    glSetRasterState(raster, GLS_AlphaTestRef, static_cast<u32>(AlphaByte(g_AlphaRef)));
    glSetRasterState(raster, GLS_DepthFunc, GLD_Less);
    glSetRasterState(raster, GLS_DepthTest, 1);
    glSetRasterState(raster, GLS_DepthWrite, 1);
    if (coPlanar != nullptr) glUserAttach(coPlanar, &packet, /*resource=*/false);
  }
  // The view argument is not used on this path.
  glViewAttachModel(GLV_CoPlanar, 1, model);
}

}  // namespace

// ---- steps -------------------------------------------------------------------------------------

namespace projectedshadow {

// Cells fill a row from left to right, then move down: index SHADOW_CELLS_PER_ROW lands at x = 0
// in the second row. The index is not range-checked, so it must be non-negative and within the
// texture.
void CellOf(int index, u16* x, u16* y, u16* w, u16* h) {
  *x = static_cast<u16>((index % SHADOW_CELLS_PER_ROW) * SHADOW_CELL_WIDTH);
  *y = static_cast<u16>((index / SHADOW_CELLS_PER_ROW) * SHADOW_CELL_HEIGHT);
  *w = SHADOW_CELL_WIDTH;
  *h = SHADOW_CELL_HEIGHT;
}

bool RedrawsInFrame(u32 frame, int index, bool inView) {
  const u32 period = inView ? kPeriodInView : kPeriodOutOfView;
  // Adding the index staggers the work. In view, index 0 redraws on even frames and index 1 on odd
  // ones; out of view, index 1 redraws on frames 3, 7, 11 and so on.
  return (frame + static_cast<u32>(index)) % period == 0;
}

// Fills the corners in the order near right, near left, far left, far right, as the fade and
// texture coordinates of RenderBlobShadow expect. Returns false when no projection exists, and the
// contents of out must then not be used.
bool ProjectedCorners(const ProjectedShadowParams& params, tzVector3 out[4]) {
  const f32 w = params.fScalar * params.fWidth;
  const f32 h = params.fScalar * params.fHeight;
  const tzVector3 l = LightOf(params);
  const tzVector3& p = params.vPosition;
  const tzVector3 up{0.0f, 0.0f, 1.0f};
  // From the light towards the character on the ground plane.
  tzVector3 d{p.x - l.x, p.y - l.y, 0.0f};
  const f32 across = Length(d);
  // A light straight above or below the character gives no facing direction. The negated test also
  // rejects a NaN length.
  if (!(across > 0.0f)) return false;
  d = Scale(d, 1.0f / across);
  const tzVector3 s{d.y, -d.x, 0.0f};   // d x up
  // Upright through the character, facing the light.
  const tzVector3 side = Scale(s, 0.5f * w);
  // The rectangle runs from half a height below the position to a full height above it. The part
  // below the ground projects towards the light, so the shadow starts a little before the feet.
  out[0] = Sub(Add(p, side), Scale(up, 0.5f * h));
  out[1] = Sub(Sub(p, side), Scale(up, 0.5f * h));
  out[2] = Add(Sub(p, side), Scale(up, h));
  out[3] = Add(Add(p, side), Scale(up, h));
  if (g_bShadowDirectional) {
    const f32 length = Length(l);
    if (!(length > 0.0f)) return false;
    const tzVector3 v = Scale(l, -1.0f / length);
    if (v.z == 0.0f) return false;
    // Slides each corner along the light direction until its height is 0. With the light at (0,
    // 17, 13), a corner at height 2 moves by -17 * 2 / 13, about -2.6 in y, away from the light.
    for (int i = 0; i < 4; ++i) out[i] = Sub(out[i], Scale(v, out[i].z / v.z));
  } else {
    // A corner level with the light would divide by zero below. All four are tested before any is
    // moved.
    for (int i = 0; i < 4; ++i)
      if (out[i].z - l.z == 0.0f) return false;
    // Follows the line from the light through the corner to the ground. A light at height 10 and a
    // corner at height 2 give a factor of 2 / (2 - 10) = -0.25, so the corner moves a quarter of
    // its distance from the light further out.
    for (int i = 0; i < 4; ++i) out[i] = Sub(out[i], Scale(Sub(out[i], l), out[i].z / (out[i].z - l.z)));
  }
  for (int i = 0; i < 4; ++i) out[i].z = g_AntiFlimmer;
  return true;
}

}  // namespace projectedshadow

// ---- the graphics constants ---------------------------------------------------------------------

void ShadowStartup() { MaxProjectedShadows = static_cast<int>(glConstantGet(SHADOW_COUNT_NAME).x); }

// Publishes the flag in the x component of a per-index graphics constant, 1 for updated and 0 for
// not.
void SetCharacterShadowUpdated(int index, bool bUpdated) {
  char name[40];
  IndexedName(name, sizeof name, SHADOW_UPDATED_NAME, index);
  glConstantSet(name, tzVector4{{{bUpdated ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f}}});
}

#if TZ_RELEASE
// Numbers the shadows of one frame 0, 1, 2 and so on, starting again when the frame number
// changes. Each call uses up a number, so ask once per character and pass the result to both
// rendering steps. The count is not limited here.
int GetShadowPartitionIndex() {
  static u32 s_uFrame = 0;
  static bool s_bStarted = false;
  static int s_nNext = 0;
  const u32 frame = glGetCurrentFrame();
  if (!s_bStarted || frame != s_uFrame) {
    s_bStarted = true;
    s_uFrame = frame;
    s_nNext = 0;
  }
  return s_nNext++;
}
#endif

// ---- the character's texture ------------------------------------------------------------------------

void RenderCharacterIntoTexture(const ProjectedShadowParams& params) {
  static const f32 s_fFarPlane = SHADOW_FAR_PLANE;
  static const f32 s_fLightDist = SHADOW_LIGHT_DIST;
  // These early returns, like the pacing below, leave the texture's updated flag as it was.
  if (g_bShadowBlobs || params.pModel == nullptr) return;
  const int index = params.nPartitionIndex;

  // Pacing: neighbouring characters take turns.
  const World* world = WorldManager::s_World;
  tzMatrix4 sphere;
  sphere.SetIdentity();
  sphere.SetTranslation(tzVector3{params.vPosition.x, params.vPosition.y, params.vPosition.z + 0.5f * params.fHeight});
  // The doubled radius counts a character as in view slightly before it reaches the screen edge.
  // Without a world it counts as out of view and gets the slower pace.
  const bool inView = world != nullptr && world->IsSphereInFrustum(sphere, 2.0f * params.fRadius);
  if (!projectedshadow::RedrawsInFrame(glGetCurrentFrame(), index, inView)) return;

  const tzVector3 l = LightOf(params);
  const tzVector3& p = params.vPosition;
  const tzVector3 towards = g_bProjectDirectional ? l : Sub(l, p);
  // The light vector is not normalised, so its length scales the camera's distance along with the
  // radius.
  const tzVector3 eye = Add(p, Scale(towards, -s_fLightDist * params.fRadius));

  const f32 d = Length(Sub(p, eye));
  // The near plane touches the front of the bounding sphere, keeping the depth range tight around
  // the character.
  const f32 nearPlane = d - params.fRadius;
  const f32 farPlane = nearPlane + s_fFarPlane;
  const f32 ratio = d > 0.0f ? params.fRadius / d : 0.0f;
  f32 fov = kSmallFieldOfView;
  if (std::fabs(ratio) >= kSmallRatio) {
    // asin as a quarter turn less the arc cosine, on 16-bit angles.
    const s32 asinAngle = kQuarterTurn - static_cast<s32>(tzACos(ratio));
    // The full angle of the cone that just encloses the sphere. A ratio of 0.5 has an arc cosine
    // of 60 degrees, about 10923 units; 16384 less that is 5461, and doubled it gives about 1.047
    // radians, or 60 degrees.
    fov = 2.0f * static_cast<f32>(asinAngle) * kShadowAngleToRadians;
  }

  tzMatrix4 projection, view;
  glMatrixPerspective(projection, fov, 1.0f, nearPlane, farPlane);
  glMatrixLookAt(view, eye, p, tzVector3{0.0f, 0.0f, 1.0f});
  const u32 viewHandle = glAllocMatrix();
  const u32 projectionHandle = glAllocMatrix();
  if (viewHandle != GL_MATRIX_INVALID) glSetMatrix(viewHandle, view);
  if (projectionHandle != GL_MATRIX_INVALID) glSetMatrix(projectionHandle, projection);

  void* viewport = glUserAlloc(GLUD_Viewport, sizeof(GLViewportUserData), /*resource=*/false);
  if (viewport != nullptr) {
    GLViewportUserData* v = static_cast<GLViewportUserData*>(glUserGetData(viewport));
    // The viewport confines this character to its own cell, so that several can share one target
    // without drawing over each other.
    projectedshadow::CellOf(index, &v->x, &v->y, &v->w, &v->h);
    v->view = viewHandle;
    v->projection = projectionHandle;
  }

  // The changes below go to a copy, since the caller's model is still needed with its own lights
  // and textures.
  glModel* copy = glModelDup(params.pModel, /*dupUserData=*/true);
  if (copy == nullptr) return;
  for (u32 i = 0; i < copy->numPackets; ++i) {
    glModelPacket& packet = copy->packets[i];
    // Without lights and with a black diffuse texture the model becomes a flat silhouette.
    glUserDetach(GLUD_Light, &packet);
    if (viewport != nullptr) glUserAttach(viewport, &packet, /*resource=*/false);
    packet.state.texture[GLTT_Diffuse] = BlackTexture;
    packet.state.texconfig = static_cast<u8>(packet.state.texconfig | GLTT_Diffuse_bit);
    if ((packet.state.texconfig & 2u) != 0)
      glSetTextureState(packet.state.texturestate, GLTS_DiffuseLevel, GL_TEXTURE_LEVEL_MAX);
  }
  glViewAttachModel(GLV_ShadowTexture, copy);
  // Set after the model has been attached, so an earlier return cannot announce a texture that was
  // not drawn.
  SetCharacterShadowUpdated(index, true);
}

// ---- the ground quad ------------------------------------------------------------------------------------

void RenderProjectedShadow(const ProjectedShadowParams& params) {
  if (g_bShadowBlobs) {
    RenderBlobShadow(params.vPosition, nullptr, -1, nullptr, nullptr);
    return;
  }
  tzVector3 corners[4];
  if (!projectedshadow::ProjectedCorners(params, corners)) {
    // No direction to throw the shadow along: the blob stands in.
    RenderBlobShadow(params.vPosition, nullptr, -1, nullptr, nullptr);
    return;
  }
  const tzVector3 l = LightOf(params);
#if TZ_RELEASE
  const f32 across = std::sqrt(l.x * l.x + l.y * l.y);
  if (across > 0.0f) {
    for (tzVector3& c : corners) {
      // Shifts the whole quad horizontally towards the light by a fixed distance. Dividing by the
      // horizontal length makes that 0.125 for any light; with (0, 17, 13), y grows by 0.125.
      c.x += g_fProjectionAdjust * l.x / across;
      c.y += g_fProjectionAdjust * l.y / across;
    }
  }
#else
  if (g_bShadowBounds) {
    // The upright quad, rebuilt from the caster's place.
    const f32 w = params.fScalar * params.fWidth, h = params.fScalar * params.fHeight;
    const tzVector3& p = params.vPosition;
    tzVector3 d{p.x - l.x, p.y - l.y, 0.0f};
    // Cannot divide by zero: ProjectedCorners has already returned false for a light directly over
    // the character.
    d = Scale(d, 1.0f / Length(d));
    const tzVector3 side = Scale(tzVector3{d.y, -d.x, 0.0f}, 0.5f * w);
    const tzVector3 upright[4] = {Add(Add(p, side), tzVector3{0.0f, 0.0f, -0.5f * h}),
                                  Add(Sub(p, side), tzVector3{0.0f, 0.0f, -0.5f * h}),
                                  Add(Sub(p, side), tzVector3{0.0f, 0.0f, h}),
                                  Add(Add(p, side), tzVector3{0.0f, 0.0f, h})};
    BoundsQuad(upright, 64, 64, 255);
    BoundsQuad(corners, 64, 255, 64);
    tzMatrix4 at;
    at.SetIdentity();
    at.SetTranslation(l);
    g_ShapeRenderer.DrawSpherePrimitive(at, 0.5f, tzColour{{255, 255, 64, 255}});
  }
#endif
  const tzColour black{{0, 0, 0, AlphaByte(g_Alpha[0])}};
  // The index must be the one the texture was drawn with, as it selects the texture by name.
  RenderBlobShadow(params.vPosition, corners, params.nPartitionIndex, nullptr, &black);
}

// Without points it draws a fixed-size blob around the position, ignoring index and uvOrder. With
// points it draws the character's texture on them, ignoring the position. A given colour sets the
// near corners, and the far corners take its RGB with the far opacity.
void RenderBlobShadow(const tzVector3& vPosition, const tzVector3* pPoints, int index, const int* uvOrder,
                      const tzColour* pColour) {
  static const f32 s_fHalfWidth = SHADOW_BLOB_HALF_SIZE;
  static const f32 s_fHalfHeight = SHADOW_BLOB_HALF_SIZE;
  static const u8 s_uAlpha = SHADOW_BLOB_ALPHA;
  // Looked up once, on the first call, so the textures must be available by then.
  static const u32 s_BlobTexture = glGetTexture("global/shadeblob");

  tzColour nearColour{{255, 255, 255, s_uAlpha}};
  tzColour farColour = nearColour;
  if (pColour != nullptr) {
    nearColour = *pColour;
    farColour = *pColour;
    farColour.c[TZ_COLOUR_ALPHA] = AlphaByte(g_Alpha[2]);
  }

  glQuad3 quad;
  u32 texture;
  if (pPoints == nullptr) {
    texture = s_BlobTexture;
    const f32 x = vPosition.x, y = vPosition.y;
    quad.pos[0] = tzVector3{x - s_fHalfWidth, y - s_fHalfHeight, g_AntiFlimmer};
    quad.pos[1] = tzVector3{x - s_fHalfWidth, y + s_fHalfHeight, g_AntiFlimmer};
    quad.pos[2] = tzVector3{x + s_fHalfWidth, y + s_fHalfHeight, g_AntiFlimmer};
    quad.pos[3] = tzVector3{x + s_fHalfWidth, y - s_fHalfHeight, g_AntiFlimmer};
    quad.uv[0] = tzVector2{1.0f, 1.0f};
    quad.uv[1] = tzVector2{0.0f, 1.0f};
    quad.uv[2] = tzVector2{0.0f, 0.0f};
    quad.uv[3] = tzVector2{1.0f, 0.0f};
  } else {
    char name[32] = "target/pshadow00";
    // The two digits: tens, then units.
    const int n = index < 0 ? 0 : index;
    // Overwrites the two final digits: index 7 gives "target/pshadow07". A negative index uses 00,
    // and indices from 100 on keep just their last two digits.
    name[14] = static_cast<char>('0' + (n / 10) % 10);
    name[15] = static_cast<char>('0' + n % 10);
    texture = glGetTexture(name);
    const tzVector2 uv[4] = {tzVector2{SHADOW_U1, SHADOW_V1}, tzVector2{SHADOW_U0, SHADOW_V1},
                             tzVector2{SHADOW_U0, SHADOW_V0}, tzVector2{SHADOW_U1, SHADOW_V0}};
    for (int i = 0; i < 4; ++i) {
      quad.pos[i] = pPoints[i];
      // uvOrder names the corner that receives coordinate i, not the coordinate that corner i
      // reads: {1, 2, 3, 0} turns the picture by one corner. Entries outside 0..3 are skipped, so
      // the order should name each corner once.
      const int corner = uvOrder != nullptr ? uvOrder[i] : i;
      if (corner >= 0 && corner < 4) quad.uv[corner] = uv[i];
    }
  }
  quad.c[0] = nearColour;
  quad.c[1] = nearColour;
  quad.c[2] = farColour;
  quad.c[3] = farColour;

  // The quads are attached between the save and the restore, under the state set here; later
  // drawing gets its former state back.
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(true);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  // With culling off the quad shows whichever way its corners wind, which matters because callers
  // supply the points.
  glSetRasterState(GLS_Culling, GLC_None);
  glSetRasterState(GLS_DepthWrite, 0);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetTextureState(GLTS_DiffuseWrap, GLTM_ClampClamp);
  glSetCurrentTextureState(glHandleizeTextureState());
  glSetCurrentTexture(texture, GLTT_Diffuse);
  if (pPoints == nullptr)
    quad.Attach(g_CharacterShadowView, 0, /*defaultProgram=*/true);
  else
    SubdivideAndRender(quad, g_CharacterShadowView);
  glStateRestore(saved);
}

// Splits the quad across its length so that the fade can bend. With opacities 180, 80 and 32, a
// single quad would show 106 halfway along its sides; the extra edge brings that down to 80, so
// the shadow weakens quickly near the character and slowly beyond. Corners 0 and 1 share the
// colour of corner 0, and corners 2 and 3 that of corner 2.
void SubdivideAndRender(const glQuad3& quad, eGLView view) {
  const tzVector3 mid03 = Mid(quad.pos[0], quad.pos[3]);
  const tzVector3 mid12 = Mid(quad.pos[1], quad.pos[2]);
  const tzVector2 uv03 = Mid(quad.uv[0], quad.uv[3]);
  const tzVector2 uv12 = Mid(quad.uv[1], quad.uv[2]);
  tzColour middle = quad.c[0];
  middle.c[TZ_COLOUR_ALPHA] = AlphaByte(g_Alpha[1]);

  glQuad3 first;
  first.pos[0] = quad.pos[0];
  first.pos[1] = quad.pos[1];
  first.pos[2] = mid12;
  first.pos[3] = mid03;
  first.uv[0] = quad.uv[0];
  first.uv[1] = quad.uv[1];
  first.uv[2] = uv12;
  first.uv[3] = uv03;
  first.c[0] = quad.c[0];
  first.c[1] = quad.c[0];
  first.c[2] = middle;
  first.c[3] = middle;

  glQuad3 second;
  // Reuses the first half's midpoints exactly, so no gap or step in colour shows along the shared
  // edge.
  second.pos[0] = mid03;
  second.pos[1] = mid12;
  second.pos[2] = quad.pos[2];
  second.pos[3] = quad.pos[3];
  second.uv[0] = uv03;
  second.uv[1] = uv12;
  second.uv[2] = quad.uv[2];
  second.uv[3] = quad.uv[3];
  second.c[0] = middle;
  second.c[1] = middle;
  second.c[2] = quad.c[2];
  second.c[3] = quad.c[2];

  AttachShadow(view, first);
  AttachShadow(view, second);
}

// ---- shadow volumes ----------------------------------------------------------------------------------------

void RenderShadowModel(u32 uShadowFlags, glModel* pModel, u32 mhandle) {
  static const u32 s_White = glGetTexture("global/white");
  if (pModel == nullptr) return;
  const eGLView view = (uShadowFlags & 1u) != 0 ? GLV_Shadow0 : GLV_Shadow1;
  // A handle of all ones means no matrix, so the model is drawn as already placed in the world.
  const u32 matrix = mhandle == 0xFFFFFFFFu ? glGetIdentityMatrix() : mhandle;
  // Preview shows the volume itself as plain white geometry in place of its effect on alpha.
  if (g_bPreview) {
    for (u32 i = 0; i < pModel->numPackets; ++i) {
      glModelPacket* packet = glModelPacketDup(&pModel->packets[i], /*dupUserData=*/true);
      if (packet == nullptr) continue;
      packet->state.texture[GLTT_Diffuse] = s_White;
      packet->state.texconfig = static_cast<u8>(packet->state.texconfig | GLTT_Diffuse_bit);
      packet->state.matrix = matrix;
      glViewAttachPacket(GLV_Unshadowed, packet);
    }
    return;
  }
  // The first pass adds the back faces into alpha and the second subtracts the front faces, so a
  // pixel that gets one of each ends where it began. Adding first matters because alpha cannot go
  // below zero: subtracting from an empty buffer would be lost, and the later addition would leave
  // a false mark.
  for (int pass = 0; pass < 2; ++pass) {
    for (u32 i = 0; i < pModel->numPackets; ++i) {
      glModelPacket* packet = glModelPacketDup(&pModel->packets[i], /*dupUserData=*/true);
      if (packet == nullptr) continue;
      packet->state.texture[GLTT_Diffuse] = FourTexture;
      packet->state.texconfig = static_cast<u8>(packet->state.texconfig | GLTT_Diffuse_bit);
      packet->state.matrix = matrix;
      u32& raster = packet->state.raster;
      glSetRasterState(raster, GLS_Culling, pass == 0 ? GLC_Front : GLC_Back);
      glSetRasterState(raster, GLS_AlphaBlend, pass == 0 ? GLB_Additive : GLB_Subtractive);
      // The volume must not hide anything drawn later, so it writes no depth, and the alpha mask
      // below keeps it out of the visible colours.
      glSetRasterState(raster, GLS_DepthWrite, 0);
      glSetRasterState(raster, GLS_ColourWrite, GLCM_Alpha);
      glViewAttachPacket(view, packet);
    }
  }
}
