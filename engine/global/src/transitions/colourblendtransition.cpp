// Colour-blend transitions: reading their line and drawing the cover.
#include "engine/global/src/transitions/colourblendtransition.h"

#include "engine/global/src/core/colour.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/parser/simpleparser.h"
#include "engine/global/src/transitions/transitionreader.h"
#include "sdk/os/os.h"

namespace {

// Below this length a blend draws nothing but clear.
constexpr f32 kShortestBlend = 0.0001f;

// 255 x value truncated toward zero, the value first held to 0 .. 1 (values
// outside it, and not-a-number, would not fit a byte).
u8 ChannelByte(f32 value) {
  // Written as a negated test so that not-a-number also gives 0. Inside the range 0.5 becomes 127,
  // from 127.5.
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<u8>(255.0f * value);
}

}  // namespace

ColourBlendScreenTransition::ColourBlendScreenTransition()
    : m_fLength(0.0f),
      m_fCurrentTime(0.0f),
      m_RGBAstart{{{0.0f, 0.0f, 0.0f, 0.0f}}},
      m_RGBAend{{{0.0f, 0.0f, 0.0f, 0.0f}}},
      m_nTexture(glHash(TRANSITION_WHITE_TEXTURE)) {}

ColourBlendScreenTransition* ColourBlendScreenTransition::GetFromParser(SimpleParser* parser) {
  f32 numbers[COLOUR_BLEND_NUMBERS];
  const int read = TransitionReadNumbers(*parser, numbers, COLOUR_BLEND_NUMBERS, "colourblend");
  // Checked before anything is allocated, so a refusal has nothing to free.
  if (read < COLOUR_BLEND_NUMBERS) {
    OSReport("transitions: refused a colour blend with %d of its %d numbers (length, start and end colour)\n", read,
             COLOUR_BLEND_NUMBERS);
    TransitionSkipLine(*parser);
    return nullptr;
  }
  ColourBlendScreenTransition* blend = new ColourBlendScreenTransition;
  blend->m_fLength = numbers[0];
  for (int c = 0; c < 4; ++c) {
    // The line's order fixes the indices: 0 is the length, 1 to 4 the start colour, 5 to 8 the end
    // colour.
    blend->m_RGBAstart.e[c] = numbers[1 + c];
    blend->m_RGBAend.e[c] = numbers[5 + c];
  }
  // Without a further word on the line, the handle set by the constructor stays.
  const char* texture = parser->NextTokenOnLine(true);
  if (texture != nullptr) blend->m_nTexture = glHash(texture);
  TransitionSkipLine(*parser);
  return blend;
}

tzColour ColourBlendScreenTransition::CurrentColour() const {
  tzColour colour;
  colour.Set(0, 0, 0, 0);
  // Keeps the division below away from a zero length; the negated form turns away not-a-number
  // too.
  if (!(m_fLength > kShortestBlend)) return colour;
  const f32 t = m_fCurrentTime / m_fLength;
  // t is not held to 1, so past the end the mix overshoots and ChannelByte clamps it. From 1 to 0
  // over 2 seconds, time 0.5 gives 0.75 and byte 191, while time 2.5 gives -0.25 and byte 0.
  for (int c = 0; c < 4; ++c) colour.c[c] = ChannelByte(m_RGBAstart.e[c] * (1.0f - t) + m_RGBAend.e[c] * t);
  return colour;
}

void ColourBlendScreenTransition::Render(eGLView view) {
  const tzColour colour = CurrentColour();
  // The defaults come first, since they would otherwise undo the texture and blend settings made
  // below.
  glSetDefaultState(false);
  glSetCurrentTexture(m_nTexture, GLTT_Diffuse);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTextureState(glHandleizeTextureState());
  glPoly2 cover;
  cover.FullCoverage(colour, 0.0f);
  cover.Attach(view, 0);
}
