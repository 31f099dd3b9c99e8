// A bare match for the AI scripts: the two nets at -20 and +20 on x (the home
// side attacks +x), 3 wide, each side's intercept order by index, the question
// cache made and every player out of the way on the screen.  The scripts'
// globals, the cache, the recorder and the nets go with the test.
#pragma once

#include <memory>

#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/net.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/scriptquestioncache.h"
#include "tests/global/ai/player_fixture.h"

namespace playertest {

// The nets' x.
constexpr f32 kScriptNetX = 20.0f;

class ScriptMatch : public PlayerMatch {
protected:
  // Players of a side stand this far apart along x, from x = -12.
  explicit ScriptMatch(f32 spacing = 4.0f) : m_PlayerSpacing(spacing) {}

  void SetUp() override {
    PlayerMatch::SetUp();
    g_pGame->m_pFuzzyTweaks->Init();
    m_SavedNetWidth = cNet::m_fNetWidth;
    cNet::m_fNetWidth = 3.0f;
    for (int side = 0; side < 2; ++side) {
      m_Nets[side] = std::make_unique<cNet>(side);
      m_Nets[side]->m_v3NetLocation = V(side == 0 ? -kScriptNetX : kScriptNetX, 0, 0);
      m_Teams[side].m_pNet = m_Nets[side].get();
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) m_Teams[side].m_pBallInterceptOrderedFielders[i] = m_Fielders[side][i];
    }
    ScriptQuestionCache::CreateInstance();
    // Every player out of the way, on screen.
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
        cPlayer* p = m_Teams[side].m_pPlayers[i];
        Place(p, V(-12.0f + m_PlayerSpacing * static_cast<f32>(i), side == 0 ? -10.0f : 10.0f, 0));
        p->m_v3ScreenPosition = V(0, 0, 0);
      }
    }
  }
  void TearDown() override {
    FuzzyScriptClearGlobals();
    g_pCurrentlyUpdatingTeam = nullptr;
    ScriptQuestionCache::DestroyInstance();
    cFuzzyDebugger::SetOn(false, false);
    cFuzzyDebugger::ClearAllTrees();
    for (int side = 0; side < 2; ++side) m_Teams[side].m_pNet = nullptr;
    cNet::m_fNetWidth = m_SavedNetWidth;
    PlayerMatch::TearDown();
  }

  // The shot's share from the open net alone, the away keeper in its net,
  // and nobody far from, near or close to a net.
  void RateShotsByTheOpenNet() {
    Place(m_Goalies[1], V(kScriptNetX - 0.5f, 0, 0));
    Tuning().vFarNetConfidenceDistance = {{{30.0f, 40.0f}}};    // nobody is far
    Tuning().vNearNetConfidenceDistance = {{{30.0f, 40.0f}}};   // nor near
    Tuning().vCloseNetConfidenceDistance = {{{30.0f, 40.0f}}};  // nor close
    g_pGame->m_pGameTweaks->fShotMeterNetOpenWeight = 1.0f;
    g_pGame->m_pGameTweaks->fShotChipMeterNetOpenWeight = 1.0f;
#if TZ_RELEASE
    g_pGame->m_pGameTweaks->fShotMeterPlayerDistanceWeight = 0.0f;
    g_pGame->m_pGameTweaks->fShotChipMeterGPositionWeight = 0.0f;
#else
    g_pGame->m_pGameTweaks->fShotMeterPlayerOpenWeight = 0.0f;
    g_pGame->m_pGameTweaks->fShotChipMeterPlayerOpenWeight = 0.0f;
#endif
  }

  static FuzzyTweaks& Tuning() { return *g_pGame->m_pFuzzyTweaks; }
  // A new player update: the cache emptied, the fielder current.
  void NewUpdate(cFielder* f) {
    FuzzyScriptClearGlobals();
    FuzzyScriptSetCurrentFielder(f);
  }
  // f straight out of the net it attacks (fully in front of it) at distance
  // d, with the far ramp set so that FarToTheirNet(f) is far.
  void InFrontAt(cFielder* f, f32 d, f32 far) {
    Place(f, V(kScriptNetX - d, 0, 0));
    if (far <= 0.0f)
      Tuning().vFarNetConfidenceDistance = {{{d + 1.0f, d + 2.0f}}};
    else
      Tuning().vFarNetConfidenceDistance = {{{0.0f, d / far}}};
    NewUpdate(f);
  }

  std::unique_ptr<cNet> m_Nets[2];

private:
  f32 m_PlayerSpacing;
  f32 m_SavedNetWidth = 0.0f;
};

}  // namespace playertest
