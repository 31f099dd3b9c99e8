// The modifiers of a scripted transition: small objects that change the
// scripted quad's corners, texture coordinates and colours as a function of
// the transition's progress t, in a model space where the screen spans
// -1 .. 1 on both axes; the screen mapping, always last, takes the quad to
// screen units.
//
// Modifier lines of a "transition" block (numbers atof, colours atoi kept to
// their low 8 bits; a missing end value takes its start value):
//   modelscale sx sy [ex ey]          modelshift sx sy [ex ey]
//   texturescale sx sy [ex ey]        textureshift sx sy [ex ey]
//   modelrotate ax ay az start [end]  texturerotate ax ay az start [end]  (degrees)
//   colour r g b a [r g b a]          screenblur [start [end]]          screengrab
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class SimpleParser;

// ---- the interface ---------------------------------------------------------------------------

class TransitionModifierInterface {
public:
  virtual ~TransitionModifierInterface() = default;
  // Reads the rest of the modifier's line.  False, reported, when the numbers
  // it needs are missing: the modifier is then not used.
  virtual bool InitializeFromParser(SimpleParser* parser) = 0;
  // Changes the quad for progress t.
  virtual void ApplyModifier(glPoly2& quad, f32 t) = 0;
  // Called when the transition is cancelled.
  virtual void Cleanup() {}
};

namespace TransitionModifiers {

// ---- the modifiers ------------------------------------------------------------------------------

// Every corner position x lerp(start, end, t), per axis.
class ScaleModel : public TransitionModifierInterface {
public:
  bool InitializeFromParser(SimpleParser* parser) override;
  void ApplyModifier(glPoly2& quad, f32 t) override;
  tzVector2 m_v2StartScale = {{{1.0f, 1.0f}}};
  tzVector2 m_v2EndScale = {{{1.0f, 1.0f}}};
};

// Every texture coordinate x lerp(start, end, t).
class ScaleTexture : public ScaleModel {
public:
  void ApplyModifier(glPoly2& quad, f32 t) override;
};

// Every corner position + lerp(start, end, t).
class TranslateModel : public TransitionModifierInterface {
public:
  bool InitializeFromParser(SimpleParser* parser) override;
  void ApplyModifier(glPoly2& quad, f32 t) override;
  tzVector2 m_v2StartShift = {{{0.0f, 0.0f}}};
  tzVector2 m_v2EndShift = {{{0.0f, 0.0f}}};
};

// Every texture coordinate + lerp(start, end, t).
class TranslateTexture : public TranslateModel {
public:
  void ApplyModifier(glPoly2& quad, f32 t) override;
};

// Every corner position turned about the axis by lerp(start, end, t) degrees
// (about the screen centre in the screen plane with the default axis z).
class RotateModel : public TransitionModifierInterface {
public:
  bool InitializeFromParser(SimpleParser* parser) override;
  void ApplyModifier(glPoly2& quad, f32 t) override;
  // The rotation's 4 x 4 matrix at t.
  void Rotation(f32 t, tzMatrix4& out) const;
  tzVector3 m_v3Axis = {{{0.0f, 0.0f, 1.0f}}};
  f32 m_angleStart = 0.0f;
  f32 m_angleEnd = 0.0f;
};

// Every texture coordinate becomes its corner's position turned the same way.
class RotateTexture : public RotateModel {
public:
  void ApplyModifier(glPoly2& quad, f32 t) override;
};

// Every corner colour from the start colour to the end colour in 256 steps.
class ColourBlend : public TransitionModifierInterface {
public:
  ColourBlend();
  bool InitializeFromParser(SimpleParser* parser) override;
  void ApplyModifier(glPoly2& quad, f32 t) override;
  tzColour m_cStartColour;
  tzColour m_cEndColour;
};

// Kept for the files that name it: the values are stored, the quad is left
// alone; the clean-up switches both blur views' filters off.
class ScreenBlur : public TransitionModifierInterface {
public:
  bool InitializeFromParser(SimpleParser* parser) override;
  void ApplyModifier(glPoly2& quad, f32 t) override {}
  void Cleanup() override;
  f32 m_fStartBlend = 1.0f;
  f32 m_fEndBlend = 1.0f;
};

// Copies the picture into the grab texture in the first frame a run draws,
// and switches the copy off in every later frame and at the clean-up, which
// arms the next run's copy.
class ScreenGrab : public TransitionModifierInterface {
public:
  ScreenGrab();
  bool InitializeFromParser(SimpleParser* parser) override;
  void ApplyModifier(glPoly2& quad, f32 t) override;
  void Cleanup() override;
  bool m_bDoGrab = true;
  u32 m_nTexture;
};

// The screen mapping: corners from -1 .. 1 to the orthographic screen (plus
// the pixel centre), texture coordinates from -1 .. 1 to 0 .. 1.  The screen's
// size is taken when the modifier is made.
class ToScreenCoordinates : public TransitionModifierInterface {
public:
  ToScreenCoordinates();
  bool InitializeFromParser(SimpleParser* parser) override { return true; }
  void ApplyModifier(glPoly2& quad, f32 t) override;
  tzMatrix3 m_m3Position;   // rows applied to (x, y, 1)
  tzMatrix3 m_m3UV;
};

}  // namespace TransitionModifiers
