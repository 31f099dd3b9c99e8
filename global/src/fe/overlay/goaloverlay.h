// The goal bar along the bottom of the screen during a goal's automatic
// replay: the scoring team, the match time of the goal and a line on what the
// goal meant (first goal, equaliser, a captain's hat trick ...).  The same bar
// titles the end-of-match and highlight replays with the winner and the final
// score.  It hears the goals itself (match-logic group); the presentation
// shows and hides it and calls the title operations.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/fe/overlay/baseoverlayhandler.h"

class Event;
class EventHandler;
class cPlayer;

// ---- constants -------------------------------------------------------------------

// The goal bar shows only in the automatic replay.
constexpr u32 GOAL_OVERLAY_VISIBILITY = 0x10u;
constexpr int GOAL_OVERLAY_CLOCK_LENGTH = 32;
constexpr int GOAL_OVERLAY_TEXT_LENGTH = 128;
// A goal's kinds that the bar tells apart: an own goal (credited to the
// scoring side's last field player on the ball) and the captain's super
// shot that counts two.
constexpr u16 GOAL_TYPE_OWN_GOAL = 5;
constexpr u16 GOAL_TYPE_DOUBLE_SUPER_SHOT = 6;

// ---- the overlay -----------------------------------------------------------------------

class GoalOverlay : public BaseOverlayHandler {
public:
  // Clears the tallies, registers the goal handler (match-logic group) and
  // notes whether the sniper trophy is held or cannot be won (friendly and
  // tournament).
  GoalOverlay();
  // Removes the goal handler.
  ~GoalOverlay() override;

  void Update(float dt) override;
  // Notes the package is in; a bar still showing outside the replay (no
  // state change has hidden it yet) is hidden as a state change would,
  // remembering that it was showing.
  void SceneCreated() override;
  // Once created, showing or hiding also rewinds the bar, so that it
  // animates in again each time.
  void SetVisible(bool visible) override;

  // The goals and the end of the game.
  static void eventHandler(Event* event, void* overlay);
  // Fills the bar for a goal of the side: scorer id 0 is the captain.
  void UpdateGoalInfo(int side, int scorerId, bool doubleGoal, int goals);
  // The winner and the final score as the title; the time hidden.
  void SetWinnerTitle();
  // The title and the match-end (or cup-win) line.
  void DoMatchEndOverlay();
  // The title and the highlight's line (n from 0).
  void SetHighlightNumber(int n);
#if TZ_RELEASE
  // The cup winner's title and the cup's line, the time hidden.
  void DoCupWinOverlay();
  // Rewinds the bar's slide, once created.
  void Restart();
#endif

  s32 mCaptainGoals[2];
  s32 mSidekickGoals[2];
  EventHandler* mEventHandler = nullptr;
  unsigned short mClockBuffer[GOAL_OVERLAY_CLOCK_LENGTH];
  unsigned short mDescriptionBuffer[GOAL_OVERLAY_TEXT_LENGTH];
  unsigned short mScoresBuffer[GOAL_OVERLAY_TEXT_LENGTH];
  bool mHasSniperCup = false;
  bool mIsCreated = false;
  bool mIsInOvertime = false;

private:
  void Rewind();
  void OnGoal(Event* event);
};
