// Transition sequences: colour blends, scripted and modelled transitions
// chained into one.  Each step can start before the one before it ends, can
// start a sound, and the sequence raises the manager's cut flag at a chosen
// point of its run, which tells the presentation when to switch the picture
// underneath.
//
// Transitions-file block, after "sequence <name>", up to "end":
//   colourblend <numbers...>        a step (the colour-blend line, no name)
//   transition ... end              a step (a scripted block, no name)
//   model ... end                   a step (a modelled block, no name)
//   early <fraction>                the next step starts this fraction of the
//                                   step before it early (of that step's own progress)
//   sound <name>                    the next step starts this sound
//   soundstopatend <name>           (release) the same, stopped when the sequence is cancelled
//   cut_at <fraction>               the cut, as a fraction of the sequence's length
// A sequence reaches the manager's singleton for its callback and cut flag:
// it works only inside the manager.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/transitions/screentransition.h"

// ---- constants ------------------------------------------------------------------------

// Steps one sequence holds.
constexpr int TRANSITION_SEQUENCE_MAX_STEPS = 20;
// A step's sound plays at this volume.
#if TZ_RELEASE
constexpr f32 TRANSITION_STEP_VOLUME = 100.0f;
#else
constexpr f32 TRANSITION_STEP_VOLUME = 1.0f;
#endif

// ---- the sequence -----------------------------------------------------------------------------

class TransitionSequence : public ScreenTransition {
public:
  // The states of a step within one run.
  enum : s8 { STEP_WAITING = 0, STEP_PLAYING = 1, STEP_DONE = 2 };

  // No steps, no cut.
  TransitionSequence();
  // Destroys the steps and frees the sound names.
  ~TransitionSequence() override;

  TransitionSequence(const TransitionSequence&) = delete;
  TransitionSequence& operator=(const TransitionSequence&) = delete;

  // Reads a "sequence" block up to its "end".  A 21st step is refused and
  // reported (its block is read and dropped); "early" and sound lines after
  // the last step are dropped.
  void Initialize(SimpleParser* parser);

  // Advances every playing step; starts the next one where the step before it
  // has finished or entered its early window; raises the cut flag.
  void Update(f32 dt) override;
  // Every playing step, in step order (later steps draw over earlier ones).
  void Render(eGLView view) override;
  // Every step done (at once without steps).
  bool IsFinished() override;
  f32 Time() const override { return 0.0f; }
#if TZ_RELEASE
  f32 CutTime() const override { return m_CutAt; }
#endif
  // Every step waiting and reset, then the first playing (its sound started).
  void Reset() override;
  // Cancels every step (release: stops the sounds marked to stop at the end).
  void Cancel() override;
  // The steps' lengths, each less its early start.
  f32 GetTransitionLength() override;
#if !TZ_RELEASE
  void DoSanityCheck() override;
#endif

  ScreenTransition** m_pTransitions;  // owned steps, in file order
  u16 m_nNumTransitions;
  s8* m_pPlaying;                      // per step: waiting, playing or done
  f32* m_pEarly;                       // per step: how early it starts (of the step before's progress)
  char** m_pSound;                     // per step: its sound's name (owned) or null
#if TZ_RELEASE
  u8* m_pStopAtEnd;                    // per step: its sound stops when the sequence is cancelled
#endif
  f32 m_Time;                          // seconds since Reset
  f32 m_CutAt;                         // fraction of the length; -1 never

private:
  // Starts step i's sound, if it has one.
  void PlaySound(int i) const;
};
