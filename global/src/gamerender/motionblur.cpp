// Motion trails: the ring of live trails, their points and their ribbons.
#include "global/src/gamerender/motionblur.h"

#include <cmath>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/render/presentation.h"
#include "global/src/render/renderunit.h"

// Draws ribbon trails behind moving things. GetNewHandler links a trail into a circular list,
// AddViewOrientedPoint feeds it positions, and Update draws every trail and deletes those whose
// fade has run out. Each trail keeps pairs of edge points in a fixed ring buffer, plus one final
// pair that follows the latest position, and RenderMesh joins them into one triangle strip. The
// manager's pointer marks the newest trail and the one after it is the oldest, an order that
// linking and unlinking both keep.
BlurHandler* BlurManager::m_activeBlurHandler = nullptr;

namespace {

// Spacing of stored points as a fraction of the trail's length.
constexpr f32 kPointSpacingPerLength = 0.03125f;
// Shorter directions of motion are ignored (squared length).
constexpr f32 kMinDirectionSq = 0.01f;
// At or above this cosine between the motion and the view the ribbon cannot
// stand across the motion; below this squared length of their cross product
// neither (the motion runs straight towards the camera).
constexpr f32 kAlongViewCosine = 0.99f;
constexpr f32 kAlongViewCrossSq = 1e-6f;

f32 Dot(const tzVector3& a, const tzVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

tzVector3 Cross(const tzVector3& a, const tzVector3& b) {
  return tzVector3{{{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}}};
}

tzVector3 Scaled(const tzVector3& v, f32 k) { return tzVector3{{{v.x * k, v.y * k, v.z * k}}}; }

tzVector3 Lerp(const tzVector3& a, const tzVector3& b, f32 f) {
  return tzVector3{{{(1.0f - f) * a.x + f * b.x, (1.0f - f) * a.y + f * b.y, (1.0f - f) * a.z + f * b.z}}};
}

f32 DistanceSq(const tzVector3& a, const tzVector3& b) {
  const tzVector3 d{{{a.x - b.x, a.y - b.y, a.z - b.z}}};
  return tzVecLengthSq(d);
}

// The frame-blend fraction of the replay frame being drawn; 0 without one.
f32 FrameBlendPercent() {
  const RenderSnapshot* snapshot = ReplayManager::Instance()->mRender;
  return snapshot != nullptr ? snapshot->mFrameBlendPercent : 0.0f;
}

}  // namespace

// ---- a trail ----------------------------------------------------------------------------

void BlurHandler::AddViewOrientedPoint(const tzVector3& position, const tzVector3& direction) {
  const f32 lengthSq = tzVecLengthSq(direction);
  // Motion shorter than 0.1 is dropped, which also keeps the division below away from zero.
  if (lengthSq < kMinDirectionSq) return;
  const tzVector3 d = Scaled(direction, 1.0f / std::sqrt(lengthSq));
  tzVector3 v;
  cCameraManager::GetViewVector(v);
  const tzVector3 across = Cross(d, v);
  const f32 acrossSq = tzVecLengthSq(across);
  tzVector3 offset;
  // The cosine test catches motion along the view, within about 8 degrees of it. Motion against
  // the view has a cosine near -1 and passes that test, so the cross product's length is what
  // stops a division by almost nothing there.
  if (Dot(d, v) < kAlongViewCosine && acrossSq >= kAlongViewCrossSq) {
    // The offset is a full line width to each side, so a width of 2 puts the two edges 4 apart.
    offset = Scaled(across, m_fLineWidth / std::sqrt(acrossSq));
  } else {
    // Moving along the view: the ribbon keeps the last stored point's width.
    if (m_pLastPoint == nullptr) return;
    // Half the distance from bottom to top is the offset that point was made with.
    const BlurPointEntry& last = *m_pLastPoint;
    offset = Scaled(tzVector3{{{last.v3Top.x - last.v3Bottom.x, last.v3Top.y - last.v3Bottom.y,
                                last.v3Top.z - last.v3Bottom.z}}},
                    0.5f);
  }
  // Updated before the spacing test, so the tip follows the motion even when no new point is
  // stored.
  m_pointFinal.v3Top = tzVector3{{{position.x + offset.x, position.y + offset.y, position.z + offset.z}}};
  m_pointFinal.v3Bottom = tzVector3{{{position.x - offset.x, position.y - offset.y, position.z - offset.z}}};
  // Despite the field's name this is the least spacing: a point is stored once its top edge has
  // moved at least that far from the last stored one.
  if (m_pLastPoint != nullptr &&
      DistanceSq(m_pLastPoint->v3Top, m_pointFinal.v3Top) < m_fMaxDistanceBetweenPointsSquared)
    return;
  m_pointRingBuffer[m_nInsertIndex] = m_pointFinal;
  m_pLastPoint = &m_pointRingBuffer[m_nInsertIndex];
  m_nInsertIndex = (m_nInsertIndex + 1) % BLUR_RING_POINTS;
  // A full ring drops its oldest point. With 8 slots, filling slot 7 takes the insert index to 0;
  // if the trail's end is also 0 it moves to 1, leaving slots 1 to 7. One slot always stays
  // unused, so equal indices can only mean an empty trail.
  if (m_nInsertIndex == m_nTrailEndPointer) m_nTrailEndPointer = (m_nTrailEndPointer + 1) % BLUR_RING_POINTS;
}

// Both times start equal, so the fade starts at full strength; the trail stays linked until Update
// has counted the timer down.
void BlurHandler::Die(float fadeTime) {
  m_bDying = true;
  m_fDyingTimer = fadeTime;
  m_fTimeToDie = fadeTime;
}

void BlurHandler::RenderMesh(u32 texture) {
  const int n = NumStoredPoints();
  if (n == 0) return;

  tzMatrix4 world;
  world.SetIdentity();
  // The points are already in world space, so the matrix only shifts the ribbon along z.
  world.SetTranslation(tzVector3{{{0.0f, 0.0f, fFlimmerOffset}}});
  const u32 matrix = glAllocMatrix();
  // Checked before any render state is changed, so there is nothing to restore on this return.
  if (matrix == GL_MATRIX_INVALID) return;
  glSetMatrix(matrix, world);

  glSetDefaultState(true);
  glSetRasterState(GLS_AlphaBlend, m_bAdditive ? GLB_Additive : GLB_Standard);
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetRasterState(GLS_AlphaTestRef, 0);
  glSetRasterState(GLS_DepthWrite, 0);
  glSetRasterState(GLS_Culling, GLC_None);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(texture, GLTT_Diffuse);
  glSetCurrentProgram(UnlitProgram);
  glSetCurrentMatrix(matrix);

  // The fade: a dying additive trail goes to black, a standard one to clear.
  const f32 fade = m_bDying && m_fTimeToDie > 0.0f ? m_fDyingTimer / m_fTimeToDie : (m_bDying ? 0.0f : 1.0f);
  // With 0.5 seconds left of 2 the fade is 0.25 and k is 63, the fraction being cut off.
  const u8 k = static_cast<u8>(255.0f * fade);
  const f32 standardAlpha = BLUR_STANDARD_ALPHA * fade;
  auto colourAt = [&](f32 u) {
    if (m_bAdditive) return m_bDying ? tzColour{{k, k, k, k}} : tzColour{{255, 255, 255, 255}};
    // The alpha grows with u, so a standard trail is clear at its oldest end and strongest near
    // the tip.
    return tzColour{{255, 255, 255, static_cast<u8>(standardAlpha * u)}};
  };

  const eGLStream kinds[3] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
  GLMeshWriter writer;
  // Two vertices for each stored point and two for the final pair: 3 points need 8.
  if (!writer.Begin(2 * (n + 1), GLP_TriStrip, 3, kinds, /*resource=*/false)) {
    glSetDefaultState(true);
    return;
  }
  const bool blendEnds = n >= 2 && !m_bDying;
  const f32 f = blendEnds ? FrameBlendPercent() : 0.0f;
  tzColour last{{255, 255, 255, 255}};
  for (int i = 0; i < n; ++i) {
    const BlurPointEntry& point = m_pointRingBuffer[(m_nTrailEndPointer + i) % BLUR_RING_POINTS];
    tzVector3 top = point.v3Top, bottom = point.v3Bottom;
    // The first pair slides from itself towards the second, and the last from the one before it
    // towards itself. A blend of 0.25 draws the last pair a quarter of the way from its neighbour.
    if (blendEnds && (i == 0 || i == n - 1)) {
      // The ends slide between their neighbours with the frame's blend.
      const BlurPointEntry& from = i == 0 ? point : m_pointRingBuffer[(m_nTrailEndPointer + i - 1) % BLUR_RING_POINTS];
      const BlurPointEntry& to = i == 0 ? m_pointRingBuffer[(m_nTrailEndPointer + 1) % BLUR_RING_POINTS] : point;
      top = Lerp(from.v3Top, to.v3Top, f);
      bottom = Lerp(from.v3Bottom, to.v3Bottom, f);
    }
    // Dividing by n + 1 leaves room for the final pair at u = 1: with 3 points the stored pairs
    // lie at 0, 0.25 and 0.5.
    const f32 u = static_cast<f32>(i) / static_cast<f32>(n + 1);
    last = colourAt(u);
    writer.Texcoord(tzVector2{{{u, 0.0f}}});
    writer.Colour(last);
    writer.Vertex(top);
    writer.Texcoord(tzVector2{{{u, 1.0f}}});
    writer.Colour(last);
    writer.Vertex(bottom);
  }
  writer.Texcoord(tzVector2{{{1.0f, 0.0f}}});
  // The tip reuses the colour of the last stored pair, so the alpha does not rise over the last
  // stretch.
  writer.Colour(last);
  writer.Vertex(m_pointFinal.v3Top);
  writer.Texcoord(tzVector2{{{1.0f, 1.0f}}});
  writer.Colour(last);
  writer.Vertex(m_pointFinal.v3Bottom);
  if (writer.End()) glViewAttachModel(GLV_Particles, BLUR_PARTICLES_LAYER, writer.GetModel());
  glSetDefaultState(true);
}

// ---- the manager ------------------------------------------------------------------------

void BlurManager::Link(BlurHandler* handler) {
  // A lone trail is its own neighbour on both sides, so walking the ring never meets a null.
  if (m_activeBlurHandler == nullptr) {
    handler->next = handler->prev = handler;
  } else {
    BlurHandler* first = m_activeBlurHandler->next;
    handler->prev = m_activeBlurHandler;
    handler->next = first;
    m_activeBlurHandler->next = handler;
    first->prev = handler;
  }
  m_activeBlurHandler = handler;
}

void BlurManager::Unlink(BlurHandler* handler) {
  if (handler->next == handler) {
    m_activeBlurHandler = nullptr;
  } else {
    handler->prev->next = handler->next;
    handler->next->prev = handler->prev;
    // Stepping back to the previous trail keeps the pointer on the newest one left.
    if (m_activeBlurHandler == handler) m_activeBlurHandler = handler->prev;
  }
  handler->next = handler->prev = nullptr;
}

BlurHandler* BlurManager::GetNewHandler(const char* texture, float width, float length, bool additive) {
  BlurHandler* handler = new BlurHandler();
  handler->m_bAdditive = additive;
  handler->m_uTexHashID = tzStringLowerHash(texture != nullptr ? texture : "");
  // A length of 64 gives a spacing of 2, stored as 4 so that comparing distances needs no square
  // root.
  const f32 spacing = length * kPointSpacingPerLength;
  handler->m_fMaxDistanceBetweenPointsSquared = spacing * spacing;
  handler->m_fLineWidth = width;
  handler->m_pointFinal = BlurPointEntry{};
  handler->m_pLastPoint = nullptr;
  handler->m_bDying = false;
  handler->m_fDyingTimer = 0.0f;
  handler->m_fTimeToDie = 0.0f;
  handler->m_nInsertIndex = 0;
  handler->m_nTrailEndPointer = 0;
  Link(handler);
  return handler;
}

void BlurManager::DestroyHandler(BlurHandler* handler, float fadeTime) {
  if (handler == nullptr) return;
  // With no fade time the trail is deleted at once and the caller's pointer is dead. Otherwise
  // Update deletes it later, so the caller should let go of it either way.
  if (fadeTime == 0.0f) {
    Unlink(handler);
    delete handler;
  } else {
    handler->Die(fadeTime);
  }
}

int BlurManager::CountActive() {
  if (m_activeBlurHandler == nullptr) return 0;
  int n = 0;
  const BlurHandler* h = m_activeBlurHandler;
  // The walk starts on the element that also ends it, so the test has to come after the first
  // step.
  do {
    ++n;
    h = h->next;
  } while (h != m_activeBlurHandler);
  return n;
}

void BlurManager::Update(float dt) {
  // The count is taken first: releasing a trail (the last one too) leaves the
  // walk over the others as it was.
  const int count = CountActive();
  if (count == 0) return;
  BlurHandler* handler = m_activeBlurHandler->next;
  for (int i = 0; i < count; ++i) {
    // Read before Unlink clears the links and the trail is deleted. When the last trail goes this
    // points at the trail itself, but the count ends the loop before it is used.
    BlurHandler* following = handler->next;
    if (handler->m_bDying) {
      handler->m_fDyingTimer -= dt;
      // Written as "not greater" so that a timer that is not a number also ends the trail.
      if (!(handler->m_fDyingTimer > 0.0f)) {
        handler->m_fDyingTimer = 0.0f;
        Unlink(handler);
        delete handler;
      } else {
        handler->RenderMesh(handler->m_uTexHashID);
      }
    } else {
      handler->RenderMesh(handler->m_uTexHashID);
    }
    handler = following;
  }
}

void BlurManager::Shutdown() {
  while (m_activeBlurHandler != nullptr) {
    BlurHandler* handler = m_activeBlurHandler;
    Unlink(handler);
    delete handler;
  }
  // The pool's blocks go last, once no trail is left in them.
  SlotPoolBase::BaseFreeBlocks(&BlurHandler::m_BlurHandlerSlotPool, sizeof(BlurHandler));
}
