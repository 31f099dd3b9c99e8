// The AI pads: the four controllers through which people steer players of the
// match.  A player's controller points at one of them while a person controls
// the player and is null while the AI does; the teams assign them.
#pragma once

#include "engine/global/src/core/types.h"

class cGlobalPad;

// ---- constants -------------------------------------------------------------------

// The right stick's dead zone (its magnitude is negative inside it).
constexpr f32 g_fCStickDeadZone = 0.5f;
// The turbo action's pressure above which it counts as held.
constexpr f32 AIPAD_TURBO_PRESSURE = 0.2f;
// AI pads, one per controller port.
constexpr int AIPAD_NUM_PADS = 4;

// ---- the pad ---------------------------------------------------------------------

class cAIPad {
public:
  // Unbound.
  cAIPad() = default;

  // The right stick's direction turned to the view (camera-relative), as a
  // 16-bit angle.
  u16 GetCStickMovementStickDirection() const;
  // The right stick's travel beyond the dead zone, scaled to the rest of the
  // range; not clamped (negative inside the dead zone, -1 at rest).
  f32 GetCStickMovementStickMagnitude() const;

#if TZ_RELEASE
  // The turbo action pressed beyond a fifth of its travel.
  bool IsTurboPressed() const;
  // The left stick's direction turned to the view (camera-relative), as a
  // 16-bit angle.
  u16 GetMovementStickDirection() const;
  // The left stick's travel beyond the movement dead zone (0.3), scaled to
  // the rest of the range; not clamped (negative inside the dead zone).
  f32 GetMovementStickMagnitude() const;
#endif

  // The platform-independent pad, or null when unbound.
  cGlobalPad* m_pGlobalPad = nullptr;
};

class AIPadManager {
public:
  // Once at start-up: entry i is bound to the pad of port i.
  static void Startup();

  static cAIPad mAIPads[AIPAD_NUM_PADS];
};
