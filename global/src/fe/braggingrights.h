// The bragging rights: the scene that closes a cup (the user's career
// milestone counts, the team's win-loss record in the cup and the final
// placing) and the awards overlay (five awards, one per statistic, each with
// its winner and value, the highlighted award's detail in the ticker).  The
// overlay closes a custom tournament with two human teams, its candidates the
// human teams and its winners captains, and a run of friendly matches, its
// candidates the pads in play and its winners "P1" to "P4".
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/db/gamerecords.h"
#include "global/src/fe/menulist.h"

class FEScrollText;
class TLComponentInstance;

// ---- constants -------------------------------------------------------------------

constexpr int BRAG_ROWS = 5;
constexpr int BRAG_BUFFER_LENGTH = 256;
constexpr int BRAG_AWARDS = 5;
constexpr int BRAG_DETAILS = 6;
constexpr int BRAG_PADS = 4;
// A team without a character class.
constexpr u32 BRAG_NO_CAPTAIN_NAME = 0x094D126Fu;
constexpr u32 BRAG_KNOCKED_OUT = 0x813370B6u;

// A row of the cup's bragging rights: the label instance and its string id
// name, the detail instance(s) and the detail string id name.
struct CupBragRow {
  const char* label;
  const char* labelString;
  const char* detail;
#if TZ_RELEASE
  const char* career;
#endif
  const char* detailString;
};
extern const CupBragRow CUP_BRAG_TEXT[BRAG_ROWS];
extern const u32 DETAIL_NAMES[BRAG_DETAILS];
extern const char* const TEXT_NAMES[BRAG_AWARDS];
extern const u32 CONTROLLER_TEXT[BRAG_PADS];

// An award's two values for one candidate: the main value and the tie-break.
struct BragAwardValues {
  s32 main;
  s32 tieBreak;
};
// The values of award k (0 to 4) from a statistics record; the in-game
// variant's award 4 breaks ties with the random number given (0 to 99).
BragAwardValues BragAwardOf(int award, const PlayerStats& stats, bool tournament, s32 random);
// The candidate with the best values, in order: a greater main value wins, an
// equal one with a greater tie-break; an exact tie keeps the earlier.  -1 and
// a best of 0 when there are no candidates.
int BragSelectWinner(const BragAwardValues* values, int count, s32* best);

// ---- the cup's bragging rights ----------------------------------------------------

class BraggingRightsScene : public BaseSceneHandler {
public:
  BraggingRightsScene() = default;
  ~BraggingRightsScene() override = default;

  void SceneCreated() override;
  void Update(float dt) override;

  unsigned short mBuffer[BRAG_ROWS][BRAG_BUFFER_LENGTH] = {};
#if TZ_RELEASE
  unsigned short mThisCupBuffer[BRAG_ROWS][BRAG_BUFFER_LENGTH] = {};
#endif
  unsigned short mRatioBuffer[BRAG_BUFFER_LENGTH] = {};
  s8 mUserPlace = 0;

private:
  bool ActiveSlidePlaying() const;
  void Leave();
};

// ---- the awards ---------------------------------------------------------------------

class BraggingRightsOverlay : public BaseSceneHandler {
public:
  BraggingRightsOverlay() = default;
  ~BraggingRightsOverlay() override;

  void SceneCreated() override;
  void Update(float dt) override;
  void TournamentSceneCreated();
  void IngameSceneCreated();
  // The award's detail line into the ticker.
  void ChangeTicker(int award);

  unsigned short mBuffer[BRAG_BUFFER_LENGTH] = {};
  MenuList<TLComponentInstance> mMenuItems;
  FEScrollText* mTicker = nullptr;   // owned
  s32 mHighestStats[BRAG_AWARDS] = {};
  s32 mAwardWinners[BRAG_AWARDS] = {-1, -1, -1, -1, -1};
  bool mIsTournamentScene = false;

private:
  bool ActiveSlidePlaying() const;
};
