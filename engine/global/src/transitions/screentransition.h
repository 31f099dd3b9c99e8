// Screen transitions: the full-screen wipes drawn over the picture while the
// match presentation cuts between camera scenes, and the manager that reads
// them from the transitions file, starts one by a name pattern, runs and draws
// it once a frame and tells its user about progress, the end and the cut.
//
// Every transition is data: "art/transitions/transitions.fx" defines any
// number of named colour blends, scripted quads, modelled animations and
// sequences of those (colourblendtransition.h, scriptedtransition.h,
// modeledtransition.h, transitionsequence.h).  The manager owns every
// transition it read and reuses them: each start resets the chosen one.
//
// Usual sequence for the manager's user (the match presentation's wiper):
//   ScreenTransitionManager::CreateInstance();
//   manager->AddTransitions(text, size);          once, with the whole file
//   manager->m_pCallback = &callback;             before a start
//   manager->EnableRandomTransition("fade");      a name containing "fade"
//   manager->Render(dt);                          once a frame
//   ... m_Cut polled, TransitionFinished() heard ...
// The game frame calls CancelAllTransitions when it tears a game state down.
//
// Main thread only.
#pragma once

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/core/vector.h"
#include "engine/global/src/gl/glview.h"

class SimpleParser;

// ---- constants ------------------------------------------------------------------------

// The transitions file, read whole.
constexpr const char* TRANSITIONS_FILE = "art/transitions/transitions.fx";
// A transition's name keeps at most this many characters.
constexpr int TRANSITION_NAME_LENGTH = 63;
// Names the name list has room for before it first grows.
constexpr int TRANSITION_NAMES_RESERVED = 16;

// ---- the transitions --------------------------------------------------------------------

// The base of every transition.  Its slots, in order: destructor, Update,
// Render, IsFinished, Time, (release: CutTime), Reset, Cancel,
// GetTransitionLength, (development: DoSanityCheck).
class ScreenTransition {
public:
  // Releases what the transition owns.
  virtual ~ScreenTransition() = default;
  // Advances the transition by dt seconds.
  virtual void Update(f32 dt) = 0;
  // Attaches this frame's drawing to the view.
  virtual void Render(eGLView view) = 0;
  // The transition has run its course.
  virtual bool IsFinished() = 0;
  // Progress as a fraction of the transition's own length.
  virtual f32 Time() const = 0;
#if TZ_RELEASE
  // Where the picture underneath is cut, as a fraction of the length; none: 0.
  virtual f32 CutTime() const { return 0.0f; }
#endif
  // Back to the start, ready to run.
  virtual void Reset() = 0;
  // Stops at once and releases what one run holds.
  virtual void Cancel() = 0;
  // Length in seconds.
  virtual f32 GetTransitionLength() = 0;
#if !TZ_RELEASE
  // Checks the transition's resources; a failed check stops in the debugger.
  virtual void DoSanityCheck() {}
#endif
};

// What the manager's user hears about the running transition.  The manager
// calls the first two; a running sequence calls SequenceSwitch; nothing calls
// Cut (the cut is the flag m_Cut).  The user keeps the object alive while it
// is installed; it is never deleted through this base.
class ScreenTransitionCallback {
public:
  virtual void TransitionFinished() {}
  virtual void TransitionProgressed(f32 fraction) {}
  virtual void Cut() {}
  virtual void SequenceSwitch() {}

protected:
  ~ScreenTransitionCallback() = default;
};

// ---- the manager ------------------------------------------------------------------------------

class ScreenTransitionManager : public tzSingleton<ScreenTransitionManager> {
public:
  // Idle, no transitions, no callback, the transitions view; room for 16 names.
  ScreenTransitionManager();
  // DeleteAllTransitions.
  ~ScreenTransitionManager();

  ScreenTransitionManager(const ScreenTransitionManager&) = delete;
  ScreenTransitionManager& operator=(const ScreenTransitionManager&) = delete;

  // ---- loading
  // Reads transition definitions from the text and adds each under its name;
  // definitions accumulate over calls.  The text is read, never written.
  // What cannot be read is reported on the report channel and skipped.
  void AddTransitions(char* buffer, unsigned long size);
  // Enters the transition under its name (the first definition of a name
  // stays in force: a later one is reported and destroyed) and lists the
  // name in every case.  Takes ownership of the transition.
  void AddTransitionToMap(const char* name, ScreenTransition* transition);

  // ---- running
  // Starts a transition chosen at random among the listed names containing
  // the pattern (case-sensitive; the names are lower case).  Without a match
  // nothing changes.  A running transition is cancelled without being
  // reported finished.
  void EnableRandomTransition(const char* pattern);
  // Once a frame: advances the running transition by dt x transitionSpeed,
  // reports its progress and draws it, or, once it is finished, ends it and
  // reports that (nothing is drawn in that frame).
  void Render(f32 dt);
  // Stops the running transition at once and reports it finished.
  void CancelAllTransitions();
  // CancelAllTransitions, then destroys every transition (the names stay listed).
  void DeleteAllTransitions();

#if TZ_RELEASE
  // The choice of EnableRandomTransition alone: the selected transition, or
  // none when nothing matches.
  void SelectRandomTransition(const char* pattern);
  // The selected transition's cut point; 0 when none is selected.
  f32 GetSelectedTransitionCutTime();
  // Starts the selected transition, if any, and clears the selection.
  void EnableSelectedTransition();
#else
  // DoSanityCheck of every transition, in ascending key order.
  void DoSanityCheck();
  // The walk's visitor.
  void SanityCheckEachTransition(const u32* key, ScreenTransition** transition);
  // Starts a transition by its exact name, without choosing: the tweaker's run
  // entries.  False when no transition has the name.
  bool StartTransitionByName(const char* name);
#endif

  // ---- state (read and written by the manager's user and the sequences)
  ScreenTransition* m_pActiveTransition;   // points into the map; null when idle
  tzAVLTree<u32, ScreenTransition*> m_TransitionMap;   // by tzStringHash of the stored name; owns them
  eGLView m_eView;                          // where the running transition draws
  ScreenTransitionCallback* m_pCallback;    // the user's, not owned; stays across transitions
  f32 m_fCurrentTime;                       // seconds run, in scaled time
  f32 m_fCurrentLength;                     // the running transition's length at its start
  Vector<BasicString<char>> m_Transitions;  // every name read, in file order, duplicates too
  u8 m_Cut;                                 // 0 at every start; a sequence sets 1 at its cut point
#if TZ_RELEASE
  ScreenTransition* m_pSelectedTransition;  // chosen, not yet started; cleared by whoever drops the choice
#endif

private:
  // Steps 1 to 3 of a start: the chosen transition, or null.
  ScreenTransition* ChooseTransition(const char* pattern);
  // Steps 4 to 6 of a start.
  void StartTransition(ScreenTransition* transition);
  // Reads one definition after its keyword; false when it was refused.
  void ReadDefinition(SimpleParser& parser, const char* keyword);
};

// ---- globals ------------------------------------------------------------------------------

// The factor on every frame's time step (1.0 at load; 0 freezes the running transition).
extern f32 transitionSpeed;

#if !TZ_RELEASE
// The tweaker's run entries: one per transition name, at most this many.
constexpr int TRANSITION_MAX_TWEAK_ENTRIES = 20;
// Entries made so far; the manager's constructor sets it to 0.
extern int gNumTweakableTransitions;
// The tweaker's "Reload Transitions": the file read again over DeleteAllTransitions.
void ReloadTransitions();
// The tweaker's run entries' function: starts the chosen entry's transition.
void TweakRunTransition();
#endif
