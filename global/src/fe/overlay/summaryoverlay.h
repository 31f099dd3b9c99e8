// The statistics of the match just played: a column per team with its name
// and six counts.  Pushed at the end of the match (A leads on to the
// post-game menu or back to the front end) and from the pause menu (B goes
// back to it); the counts are a copy taken when the overlay is made.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/overlay/baseoverlayhandler.h"

class FESlideMenu;

// ---- constants ------------------------------------------------------------------------

enum eSummaryContext : s32 { ENDGAME = 0, PAUSE_SUMMARY = 1 };
enum eSummaryType : s32 { SUMMARY_MATCH = 0 };

constexpr int SUMMARY_PAGES = 4;
constexpr int SUMMARY_ROWS = 6;
constexpr int SUMMARY_USERS = 4;
constexpr int SUMMARY_CELL_LENGTH = 32;
constexpr int SUMMARY_TITLE_LENGTH = 64;

// The match page's component slide, the team columns and their rows.
extern const char* const SUMMARY_SLIDE_NAME;
extern const char* const SUMMARY_COL_NAMES[4];
extern const char* const SUMMARY_ROW_NAMES[SUMMARY_ROWS];

// ---- the overlay -----------------------------------------------------------------------

class SummaryOverlay : public BaseOverlayHandler {
public:
  // The button prompts a pusher chooses.
  enum ButtonState : s32 {
    BS_INVALID = -1,
    BS_A_AND_B = 0,
    BS_A_ONLY = 1,
    BS_B_ONLY = 2,
    BS_SPECIAL_CHOOSE_CAPTAINS_SIDE_SELECT = 3
  };

  // Copies this match's and the series' team totals of both sides.
  explicit SummaryOverlay(eSummaryContext context);
  // Deletes the page menu.
  ~SummaryOverlay() override;

  // The page menu over "summary" and the prompts of the button state.
  void SceneCreated() override;
  // Fills the first page, pages with L and R, acts on A or B.
  void Update(float dt) override;
  // Fills the page of that type.
  void DisplayMatchSummary(eSummaryType type);

  eSummaryContext mContext;
  eFEINPUT_PAD m_controllingInput = FE_ALL_PADS;
  PlayerStats mCurrentPlayerStats[2];
  PlayerStats mCumulativePlayerStats[2];
  PlayerStats mCurrentUserStats[SUMMARY_USERS];
  PlayerStats mCumulativeUserStats[SUMMARY_USERS];
  unsigned short mBuffersColBySide[2][SUMMARY_ROWS][SUMMARY_CELL_LENGTH];
  unsigned short mBuffersColByUser[SUMMARY_USERS][SUMMARY_ROWS][SUMMARY_CELL_LENGTH];
  unsigned short mTitleBuffer[SUMMARY_TITLE_LENGTH];
  bool mSummaryDisplayed = false;
  bool mShowCumulativeStats = false;
  bool mShowUserStats = false;
  FESlideMenu* mSlideMenu = nullptr;
  eSummaryType summaryOrder[SUMMARY_PAGES] = {SUMMARY_MATCH, SUMMARY_MATCH, SUMMARY_MATCH, SUMMARY_MATCH};
  s32 mCurrentSummaryIndex = 0;
  ButtonState mButtonState = BS_INVALID;

private:
  void Page(bool forward);
  void Accept();
  void Back();
};
