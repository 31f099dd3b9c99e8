// Scripted transitions: one textured full-screen quad whose corners, texture
// coordinates and colours a list of modifiers (transitionmodifiers.h) change
// as the transition runs: the quad can grow, shift, spin, fade or show a
// grabbed copy of the picture.
//
// Transitions-file block, after "transition <name>", up to "end":
//   length <seconds>
//   texture <name>                   the quad's texture ("global/white" unless given)
//   time linear|accelerate|decelarate   progress t, t squared or the root of t
//   <modifier line>                  at most 26, applied in file order
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/transitions/screentransition.h"
#include "engine/global/src/transitions/transitionmodifiers.h"

// ---- constants ------------------------------------------------------------------------

// Modifiers a block holds besides the screen mapping.
constexpr int SCRIPTED_TRANSITION_MAX_MODIFIERS = 26;

// ---- enums ------------------------------------------------------------------------------

// How progress is shaped.
enum eTimeLine {
  TIME_LINEAR = 0,
  TIME_ACCEL = 1,
  TIME_DECEL = 2,
  NUM_TIME_LINES = 3
};

// ---- the transition ---------------------------------------------------------------------------

class ScriptedScreenTransition : public ScreenTransition {
public:
  // Length 0, white, linear, no modifiers.
  ScriptedScreenTransition();
  // Destroys every modifier.
  ~ScriptedScreenTransition() override;

  ScriptedScreenTransition(const ScriptedScreenTransition&) = delete;
  ScriptedScreenTransition& operator=(const ScriptedScreenTransition&) = delete;

  // Reads a "transition" block up to its "end" and appends the screen
  // mapping.  A 27th modifier of the block's own, a "length" or "time"
  // without its word, and a modifier without its numbers are refused and
  // reported; reading goes on.
  void InitializeFromParser(SimpleParser* parser);
  // The modifier a keyword names, with its values at creation; null for any other word.
  static TransitionModifierInterface* GetModifierFromName(const char* name);

  void Update(f32 dt) override { m_fCurrentTime += dt; }
  // Builds the quad, lets every modifier change it and attaches it to the view.
  void Render(eGLView view) override;
  bool IsFinished() override { return m_fCurrentTime > m_fLength; }
  f32 Time() const override { return m_fCurrentTime / m_fLength; }
  void Reset() override { m_fCurrentTime = 0.0f; }
  // Every modifier's clean-up (the time is kept).
  void Cancel() override;
  f32 GetTransitionLength() override { return m_fLength; }

  // The progress the modifiers see now: time over length (0 for a length not
  // above 0.00001), shaped by the time line, not clamped.
  f32 ShapedTime() const;
  // The quad this frame draws, before it is attached.
  void BuildQuad(glPoly2& quad);

  TransitionModifierInterface** m_pModifiers;   // owned, file order, the screen mapping last
  int m_nModifiers;
  f32 m_fLength;
  f32 m_fCurrentTime;
  u32 m_nTexture;
  eTimeLine m_eTimeLine;
};
