// Motion trails: ribbons behind moving things (the ball after a shot, the
// shells and other power-ups, characters during some actions).  An owner asks
// the blur manager for a trail, feeds it one point per update and lets it die;
// the manager fades a dying trail out, frees it, and draws the live ones once
// a frame outside the replays.
//
// Trails come from a class-wide slot pool (blocks of 16) and keep their points
// in a fixed ring of 32 inside the trail, so adding a point allocates nothing;
// a trail's ribbon is rebuilt in frame memory every frame.  Main thread only.
#pragma once

#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// ---- constants ------------------------------------------------------------------------

// Points the ring of a trail holds (one slot stays free: at most 31 stored).
constexpr int BLUR_RING_POINTS = 32;
// Trails per block of the pool.
constexpr u32 BLUR_POOL_BLOCK = 16;
// A trail's ribbon is drawn this far above its points, clear of the ground.
constexpr f32 fFlimmerOffset = 0.01f;
// The opacity of a standard trail's newest end.
constexpr f32 BLUR_STANDARD_ALPHA = 90.0f;
// A ribbon's layer in the particles' view.
constexpr u32 BLUR_PARTICLES_LAYER = 5;

// ---- records ----------------------------------------------------------------------------

// The two edges of the ribbon at one point.
struct BlurPointEntry {
  tzVector3 v3Top;
  tzVector3 v3Bottom;
};

// One trail, linked into the manager's ring of live trails.
class BlurHandler {
public:
  TZ_SLOTPOOL_ALLOCATION(BlurHandler, m_BlurHandlerSlotPool)

  // The owner's position and its direction of motion, once per update: a
  // direction shorter than 0.1 is ignored; the ribbon stands across the
  // motion facing the camera, and a new point is stored once its top edge
  // lies a trail length / 32 from the last stored one (until then only the
  // newest point follows the owner).
  void AddViewOrientedPoint(const tzVector3& position, const tzVector3& direction);
  // The trail fades over fadeTime seconds and is freed by the manager: drop
  // the pointer after.
  void Die(float fadeTime);
  // Draws the ribbon with the texture.
  void RenderMesh(u32 texture);
  // Points stored in the ring, 0 to 31.
  int NumStoredPoints() const {
    return (m_nInsertIndex - m_nTrailEndPointer + BLUR_RING_POINTS) % BLUR_RING_POINTS;
  }

  BlurHandler* next;
  BlurHandler* prev;
  bool m_bAdditive;
  // The texture's handle: the lower-case hash of its name.
  u32 m_uTexHashID;
  // The squared spacing of stored points: (length / 32)^2.
  f32 m_fMaxDistanceBetweenPointsSquared;
  // Half the ribbon's width.
  f32 m_fLineWidth;
  // The newest point, moved by every added point.
  BlurPointEntry m_pointFinal;
  // The last point stored in the ring; null before the first.
  BlurPointEntry* m_pLastPoint;
  bool m_bDying;
  // Seconds left of the fade, and the fade's length.
  f32 m_fDyingTimer;
  f32 m_fTimeToDie;
  BlurPointEntry m_pointRingBuffer[BLUR_RING_POINTS];
  // The next slot to write, and the oldest slot in use.
  int m_nInsertIndex;
  int m_nTrailEndPointer;
};

// The live trails and their pool.
class BlurManager {
public:
  // A new trail from the pool: the texture's handle, half-width, point
  // spacing from the length, the blending (additive or standard), no points,
  // not dying; appended to the end of the ring.
  static BlurHandler* GetNewHandler(const char* texture, float width, float length, bool additive);
  // With fadeTime exactly 0 the trail is unlinked and freed at once; else it
  // dies over fadeTime.  Drop the pointer after either.
  static void DestroyHandler(BlurHandler* handler, float fadeTime);
  // Every frame outside the replays: each live trail once, first to last: a
  // dying one fades (freed when its fade ends), every other is drawn.
  static void Update(float dt);
  // At the end of a match: every trail back to the pool, the ring emptied and
  // the pool's blocks freed.
  static void Shutdown();
  // Live trails in the ring; linear.
  static int CountActive();

  // The ring of live trails: its last entry, whose next is the first; null
  // when empty.
  static BlurHandler* m_activeBlurHandler;

private:
  static void Link(BlurHandler* handler);
  static void Unlink(BlurHandler* handler);
};
