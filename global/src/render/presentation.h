// The match's presentation: the replay manager (replaymanager.h), the replay
// choreography (replaychoreo.h), the cut-scene player (nisplayer.h) and the
// presentation script, each a singleton whose event handler hears every group.
//
// Interim: no presentation script runs; the calls keep their places in the
// frame and the transitions.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/render/drawableball.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/nisplayer.h"
#include "global/src/render/replaymanager.h"
#include "global/src/render/rendersnapshot.h"

class Event;

// ---- the presentation ---------------------------------------------------------------

class Presentation {
public:
  static Presentation* Instance();
  // Interim: a goal asks for the kick-off at the next update.
  static void EventHandler(Event* event, void* param);
  void Reset() { mbKickOffPending = false; }
  // The script's timers, once a frame (paused too); the time is kept.
  // Interim: a kick-off asked for starts here unless the game has ended.
  void Update(float dt);
  // Calls the presentation script's function with its argument.  Interim:
  // no script runs; "GameBegin" asks for the kick-off, as with
  // "no_presentation", and the calls are counted by name.
  void CallScriptFunction(const char* name, const char* argument);
  f32 m_fTimeUpdated = 0.0f;
  u32 m_nGameBeginCalls = 0;
  u32 m_nEndOfGameCalls = 0;
  bool mbKickOffPending = false;
  // The letterbox of replays and cut-scenes.
  bool mLetterBoxEnabled = false;
  float mDisplayLetterBox = 0.0f;
};

// Enters the kick-off unless the game has ended.  Defined with the match
// (ai/match.cpp).
void PresentationStartKickOff();
