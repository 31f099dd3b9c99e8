// Projected character shadows and shadow volumes.
//
// Each frame a character's posed model is drawn all black from the light's
// point of view into its own 160 x 148 cell of the shadow render target; the
// graphics layer copies each updated cell into its small texture
// ("target/pshadow%02d"), which is then laid on the ground as a quad that
// covers the character's silhouette as the light throws it, fading from the
// feet outwards.  Redrawing a texture is spread over frames: every second
// frame for a character in view, every fourth otherwise, staggered by the
// cell.  With "shadow blobs only" a blob replaces the projected shadow.
//
// The same unit draws the shadow volumes of static shadow objects into the
// frame's alpha channel (RenderShadowModel).
//
// A light straight above a character (no direction on the ground), or level
// with the shadow quad's corners (no projection onto the ground), gets the
// blob shadow instead of the projected one.
//
// Everything drawn is a frame allocation.  Main thread only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/vector.h"

// One character's shadow, filled by the caller.
struct ProjectedShadowParams {
  // A position, or in directional mode a vector from the field towards the
  // light (x, y, z used).
  tzVector4 vLight;
  // The point the shadow is cast from (the pelvis).
  tzVector3 vPosition;
  // The caster's radius.
  f32 fRadius;
  // The posed model drawn into the texture.
  glModel* pModel;
  // The ground quad's size before fScalar.
  f32 fWidth;
  f32 fHeight;
  f32 fScalar;
  // The cell of the target and number of the texture, 0 to
  // MaxProjectedShadows - 1.
  s32 nPartitionIndex;
};

// ---- the shadow target -------------------------------------------------------------------

constexpr int SHADOW_CELL_WIDTH = 160;
constexpr int SHADOW_CELL_HEIGHT = 148;
constexpr int SHADOW_CELLS_PER_ROW = 4;
constexpr const char* SHADOW_TEXTURE_NAME = "target/pshadow%02d";
constexpr const char* SHADOW_UPDATED_NAME = "target/pshadow_updated%02d";
constexpr const char* SHADOW_COUNT_NAME = "target/pshadow_num";
// The region of a shadow texture the ground quad maps.
constexpr f32 SHADOW_U0 = 0.25f;
constexpr f32 SHADOW_U1 = 0.75f;
constexpr f32 SHADOW_V0 = 0.125f;
constexpr f32 SHADOW_V1 = 0.666f;
// The blob: half its side and its alpha.
constexpr f32 SHADOW_BLOB_HALF_SIZE = 0.625f;
constexpr u8 SHADOW_BLOB_ALPHA = 128;
// The texture camera: its far plane beyond the near one, and its distance
// towards the light in caster radii (negated).
constexpr f32 SHADOW_FAR_PLANE = 8.0f;
constexpr f32 SHADOW_LIGHT_DIST = -0.125f;

// ---- settings (the developer's "Shadow" table under "Render") -----------------------------

extern bool g_bPreview;                    // "g_bPreview": shadow volumes drawn visibly
extern bool g_bCoPlanarProjectedShadows;   // "no overblending"
extern s32 g_AlphaRef;                     // "alphatest"
extern s32 g_Alpha[3];                     // "alpha 0", "alpha 1", "alpha 2": feet, middle, far end
extern bool g_bShadowBlobs;                // "shadow blobs only"
extern bool g_bShadowBounds;               // "show shadow bounds"
extern bool g_bProjectDirectional;         // "directional proj"
extern bool g_bShadowDirectional;          // "directional cast"
extern bool g_bShadowPositionOverride;     // "position override"
extern tzVector3 g_vShadowPosition;        // "pos x", "pos y", "pos z"
// The height above the ground at which shadow quads lie.
extern f32 g_AntiFlimmer;
// The view of character shadows.
extern eGLView g_CharacterShadowView;
// The number of shadow textures (ShadowStartup sets it).
extern int MaxProjectedShadows;
#if TZ_RELEASE
// How far the projected quad moves away from the light, metres.
extern f32 g_fProjectionAdjust;
#endif

// ---- operations ----------------------------------------------------------------------------

// MaxProjectedShadows = x of the graphics constant "target/pshadow_num".
void ShadowStartup();
// Sets "target/pshadow_updated<index>" to (1, 0, 0, 0) or (0, 0, 0, 0).
void SetCharacterShadowUpdated(int index, bool bUpdated);
// Per character, in this order.
void RenderCharacterIntoTexture(const ProjectedShadowParams& params);
void RenderProjectedShadow(const ProjectedShadowParams& params);
// A shadow quad: a blob at vPosition without pPoints, else the four ground
// points textured with shadow texture `index`; uvOrder (or 0, 1, 2, 3) gives
// the corner each texture corner goes to; pColour (or white at 128) the
// colour at the near corners.
void RenderBlobShadow(const tzVector3& vPosition, const tzVector3* pPoints, int index, const int* uvOrder,
                      const tzColour* pColour);
// Draws the quad as two halves fading in two steps.
void SubdivideAndRender(const glQuad3& quad, eGLView view);
// Draws a shadow-volume model at the matrix handle (0xFFFFFFFF: the identity).
void RenderShadowModel(u32 uShadowFlags, glModel* pModel, u32 mhandle);
#if TZ_RELEASE
// The next character's cell: 0 for the first call of a graphics frame, one
// more for each further call.
int GetShadowPartitionIndex();
#endif

// ---- steps the tests read ------------------------------------------------------------------

namespace projectedshadow {

// The target cell of an index: x, y, width, height.
void CellOf(int index, u16* x, u16* y, u16* w, u16* h);
// Whether the texture of the index is redrawn in the frame.
bool RedrawsInFrame(u32 frame, int index, bool inView);
// The ground corners of the projected quad (before the release program's
// move); false when the light stands straight above the position or level
// with a corner.
bool ProjectedCorners(const ProjectedShadowParams& params, tzVector3 out[4]);

}  // namespace projectedshadow
