// Colour-blend transitions: the whole screen covered by one flat colour that
// moves linearly from a start colour to an end colour over the length (a fade
// to or from black, a white flash).
//
// Transitions-file line, after "colourblend" (and at the top level its name):
//   <length> <r g b a start> <r g b a end> [texture]
// nine numbers, each colour channel 0.0 to 1.0, then optionally the covering
// texture's name ("global/white" when none is given).
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/transitions/screentransition.h"

// ---- constants ------------------------------------------------------------------------

// The texture a colour blend covers the screen with unless its line names one.
constexpr const char* TRANSITION_WHITE_TEXTURE = "global/white";
// The numbers a colour-blend line must hold.
constexpr int COLOUR_BLEND_NUMBERS = 9;

// ---- the transition ---------------------------------------------------------------------

class ColourBlendScreenTransition : public ScreenTransition {
public:
  // Reads the rest of a colour-blend line.  Null, reported, when the line
  // holds fewer than nine numbers (the line is skipped).
  static ColourBlendScreenTransition* GetFromParser(SimpleParser* parser);

  ColourBlendScreenTransition();
  ~ColourBlendScreenTransition() override = default;

  void Update(f32 dt) override { m_fCurrentTime += dt; }
  // Covers the screen in this moment's colour at depth 0, alpha-blended.
  void Render(eGLView view) override;
  bool IsFinished() override { return m_fCurrentTime > m_fLength; }
  f32 Time() const override { return m_fCurrentTime / m_fLength; }
  void Reset() override { m_fCurrentTime = 0.0f; }
  void Cancel() override {}
  f32 GetTransitionLength() override { return m_fLength; }

  // The colour drawn at the current time: start to end by time over length,
  // each channel clamped to 0 .. 1 and then made a byte of 255 x value,
  // truncated; all zero for a length not above 0.0001.
  tzColour CurrentColour() const;

  f32 m_fLength;          // seconds
  f32 m_fCurrentTime;     // seconds run
  tzVector4 m_RGBAstart;  // r, g, b, a, each 0 .. 1
  tzVector4 m_RGBAend;
  u32 m_nTexture;         // the covering polygon's texture handle
};
