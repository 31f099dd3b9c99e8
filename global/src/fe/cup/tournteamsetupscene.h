// The custom tournament's team set-up: one row per team with its captain,
// sidekick and controller mark (human or computer).  The player scrolls the
// rows, opens a row to pick its captain and sidekick on the grids, toggles a
// row between human and computer, lets Y fill the empty rows at random, and
// starts the tournament with START once every row is filled and one is human.
// Starting builds the schedule or bracket, plays the computer-only games up
// to the first human game and opens the tournament standings, with an
// automatic save on top when saving is possible.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/menulist.h"

class CustomTournament;
class FEScrollText;
class ICaptainGridComponent;
class ISidekickGridComponent;
class TLComponentInstance;
class TLImageInstance;

// ---- constants -------------------------------------------------------------------

enum eTeamChooserState : s32 { STATE_IN = 0, STATE_SCROLLING = 1, STATE_CAPTAIN = 2, STATE_SIDEKICK = 3 };

constexpr int TOURN_SETUP_MAX_TEAMS = 8;
constexpr int TOURN_SETUP_VISIBLE_ROWS = 4;
constexpr int TOURN_SETUP_NUM_COMPONENTS = 3;
// The ready check's answers.
constexpr int TOURN_READY = 1;
constexpr int TOURN_NOT_FILLED = -1;
constexpr int TOURN_NO_HUMAN = -2;
// Each captain team's description, by team id.
extern const u32 TOURN_CAPTAIN_DESCRIPTIONS[9];

struct TeamData {
  bool isEmpty = true;
  eTeamID captain = TEAM_VANTOR;
  eSidekickID sidekick = SK_NIBBET;
  bool isHumanPlayer = false;
};

class TournTeamSetupSceneV2 : public BaseSceneHandler {
public:
  TournTeamSetupSceneV2();
  ~TournTeamSetupSceneV2() override;

  void Update(float dt) override;
  void SceneCreated() override;

  void ChangeState(eTeamChooserState from, eTeamChooserState to);
  // Row arguments are visible rows (0 to 3); the team is row + mRowOffset.
  void StartChooseCaptain(int row);
  void UpdateRow(int row);
  void UpdateControllerIcon(int row);
  void UpdateForCurrentRow();
  void AutoFill();
  void Proceed();
  void UpdateCaptainName();
  void UpdateSKName();
  static const char* FindCaptainSlideName(eTeamID team);
  static const char* FindSidekickSlideName(eSidekickID sidekick);

  // 1 when every team is filled and one is human, -1 while a team is
  // empty, -2 when none is human.
  int ReadyCheck() const;
  int NumTeams() const;
  int VisibleRows() const;

  MenuList<TLComponentInstance> mMenuItems;
  TeamData mTeamData[TOURN_SETUP_MAX_TEAMS];
  int mRowOffset = 0;
  int mCurrentRow = 0;
  CustomTournament& mTournInfo;
  eTeamChooserState mCurrentState = STATE_IN;
  ICaptainGridComponent* mCaptainGrid = nullptr;
  ISidekickGridComponent* mSKGrid = nullptr;
  TLComponentInstance* mComponents[TOURN_SETUP_NUM_COMPONENTS] = {};
  TLComponentInstance* mPressStartComponent = nullptr;
  eTeamID mCurrentCaptain = TEAM_VANTOR;
  eSidekickID mCurrentSK = SK_NIBBET;
  FEScrollText* mTicker = nullptr;
  TLImageInstance* mUpArrow = nullptr;
  TLImageInstance* mDownArrow = nullptr;

private:
  TLComponentInstance* Find(const char* name) const;
  TLComponentInstance* RowComponent(int row) const;
  TeamData& CurrentTeam() { return mTeamData[mCurrentRow]; }
  void SetArrows();
  void ShowPressStart();
  void SetCellValid(eTeamID team, bool valid);
  void UpdateScrolling();
  void UpdateCaptain();
  void UpdateSidekick();
  void Scroll(int step);
};
