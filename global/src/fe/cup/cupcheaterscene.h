// The cup cheater: a development screen, pushed instead of the match loading
// screen under "cupcheat", that plays the cup game as usual or records a
// made-up result for it, and adds amounts to five statistics of the user's
// team.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"

class FESlideMenu;

// ---- constants -------------------------------------------------------------------

constexpr int CUP_CHEATER_ENTRIES = 9;
// Characters of a counter's text with its terminator.
constexpr int CUP_CHEATER_NUMBER_LENGTH = 10;

// ---- the scene -------------------------------------------------------------------

class CupCheaterScene : public BaseSceneHandler {
public:
  CupCheaterScene() = default;
  ~CupCheaterScene() override;

  void Update(float dt) override;
  void SceneCreated() override;

  // The five counters on all nine slides; the current entry stays.
  void UpdateSlides();
  void OnSelectGameplay();
  void OnSelectHomeWin();
  void OnSelectAwayWin();
  void OnSelectHomeOTWin();
  void OnSelectAwayOTWin();
  // The counter entries 6 to 9 (index 5 to 8) change; null elsewhere.
  s32* EntryCounter(int index);

  FESlideMenu* m_SlideMenu = nullptr;
  s32 mSniper = 0;
  s32 mStriker = 0;
  s32 mTactician = 0;
  s32 mParamedic = 0;
  s32 mVeteran = 0;
  u16 mSniperBuffer[CUP_CHEATER_NUMBER_LENGTH] = {};
  u16 mStrikerBuffer[CUP_CHEATER_NUMBER_LENGTH] = {};
  u16 mTacticianBuffer[CUP_CHEATER_NUMBER_LENGTH] = {};
  u16 mParamedicBuffer[CUP_CHEATER_NUMBER_LENGTH] = {};
  u16 mVeteranBuffer[CUP_CHEATER_NUMBER_LENGTH] = {};

private:
  // Records the made-up result: side 0 home or 1 away wins, in overtime or not.
  void RecordResult(int side, bool overtime);
};
