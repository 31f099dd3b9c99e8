// The in-game text overlay: a full-screen caption with one slide per
// OverlaySlideName (goal, kick-off, winner, pause, tie, loading, shoot,
// replay).  The overlay manager pushes it hidden at the start of every match
// and forwards slide requests to it; each slide brings the game states it
// shows in.  The winner slide shows the final score with both captains'
// faces, and A on it leads to the end-of-match statistics.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/overlay/baseoverlayhandler.h"
#include "global/src/fe/overlay/overlayslides.h"

// ---- slides ------------------------------------------------------------------------------


// A slide: its name in the package and the game states the overlay shows in
// while it is current (a slide of mask 0 is never shown).
struct IGTEntry {
  OverlaySlideName mSlide;
  const char* mName;
  u32 mVisibilityMask;
};
// One row per OverlaySlideName, in enum order.
extern const IGTEntry IGTTable[SLIDE_NAME_COUNT];

// The winner slide's face slides of the eight captain teams, by eTeamID.
constexpr int TEAM_SLIDE_NAME_COUNT = 8;
extern const char* const TEAM_SLIDE_NAMES[TEAM_SLIDE_NAME_COUNT];
// The face slide of a team: the mystery team wears Vantor's face, as it wears
// his pictures; null for a value outside the teams.
const char* TeamSlideName(eTeamID team);

// The texts of the final score.
constexpr int IGT_TEXT_LENGTH = 32;
// The visibility mask before the first slide is taken: match play.
constexpr u32 IGT_INITIAL_VISIBILITY = 0x2u;

// ---- the overlay --------------------------------------------------------------------------

class InGameTextOverlay : public BaseOverlayHandler {
public:
  InGameTextOverlay();
  ~InGameTextOverlay() override = default;

  // Takes a requested slide; on the winner slide A leads to the statistics.
  void Update(float dt) override;
  void SceneCreated() override {}

  // Records the request; a slide other than the current one is made active
  // and rewound now, the current one kept active, and the overlay switches
  // in its next update.
  void SetSlide(OverlaySlideName name);
  // Fills the winner slide: the final score, the winner, both faces, and the
  // result in the statistics.
  void DisplayFinalScore();

  OverlaySlideName mCurrentSlideName = SLIDE_NAME_INVALID;
  OverlaySlideName mPendingSlideName = SLIDE_NAME_INVALID;
  unsigned short mScoresBuffer[IGT_TEXT_LENGTH];
  unsigned short mWinnerBuffer[IGT_TEXT_LENGTH];
};
