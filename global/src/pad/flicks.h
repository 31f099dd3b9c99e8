// Flick detection on the second stick: a short history of directions per pad
// that field-player control asks about.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/replay/staticring.h"

// ---- constants -------------------------------------------------------------------

// Samples each pad's history keeps.
constexpr int FLICK_HISTORY_LENGTH = 16;
// Directions a flick pattern is made of, at most.
constexpr int FLICK_MAX_PATTERN = 4;
// The sample of a stick at rest.
constexpr char FLICK_NONE = ' ';
// The second stick counts as flicked past this magnitude.
constexpr f32 FLICK_MIN_MAGNITUDE = 0.6f;
// Sectors of the direction angle: up from 0x2000, left from 0x6000, down
// from 0xA000, right from 0xE000 round to 0x2000.
constexpr u16 FLICK_UP_FROM = 0x2000;
constexpr u16 FLICK_LEFT_FROM = 0x6000;
constexpr u16 FLICK_DOWN_FROM = 0xA000;
constexpr u16 FLICK_RIGHT_FROM = 0xE000;

// The second stick's dead zone as the AI pads apply it.
constexpr f32 FLICK_CSTICK_DEAD_ZONE = 0.5f;

// ---- structs -----------------------------------------------------------------------

// The second stick of one pad as field-player control reads it: magnitude
// past the dead zone (negative inside it) and direction as a binary angle.
// False when the pad has nothing to read.
typedef bool (*FlickStickReader)(int pad, f32& magnitude, u16& direction);

// ---- flicks ----------------------------------------------------------------------

class FlickDetection {
public:
  // Once at start-up: points the four rings at their storage, empty.
  static void Initialize();
  // Each time the controllers are sampled: one sample into every pad's ring,
  // from the stick reader.
  static void Update();
  // True when the pad's recent directions, oldest first, are exactly pattern;
  // a match clears the pad's history, so a flick answers once.
  static bool Flicked(int pad, const char* pattern);

  // The sample of one magnitude and direction, appended to the pad's ring
  // (Update's step for one pad).
  static void AddSample(int pad, f32 magnitude, u16 direction);
  // The direction character of a sample ('u', 'l', 'd', 'r' or FLICK_NONE).
  static char DirectionOf(f32 magnitude, u16 direction);
  // Installs the reader of the second sticks (the AI pads' camera-relative
  // view); null restores the default, which reads the pad manager's pads with
  // the AI pads' dead zone and takes the view as upright.
  static void SetStickReader(FlickStickReader reader);

  static StaticRing<char> s_Rings[PAD_MAX_PADS];
};
