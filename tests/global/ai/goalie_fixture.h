// What the goalkeeper's cases share: the match of the match object's cases
// with the keepers given the tuning's defaults and seated as the match's
// characters 8 and 9, the generated stadiums' 4-m goals, every goalkeeper
// global put back after the case, and keepers built from the default disc's
// goalkeeper template in place of the bare ones.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/script/bytecode.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/field.h"
#include "global/src/ai/goalie.h"
#include "global/src/triggers/animtagscriptinterpreter.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "tests/global/ai/match_test.h"

namespace goalietest {

using playertest::kTick;
using playertest::V;

// The goal line's distance from the centre and the side-line's.
inline f32 GoalLineX() { return cField::mv3FieldPosition.x; }
inline f32 SideLineY() { return cField::mv3FieldPosition.y; }

inline s32 AngleApart(u16 a, u16 b) {
  const s32 d = static_cast<s16>(static_cast<u16>(a - b));
  return d < 0 ? -d : d;
}

// The goalkeeper tuning's defaults (no file).
inline GoalieTweaks* DefaultGoalieTweaks() {
  GoalieTweaks* t = new GoalieTweaks();
  Config store;
  TweakReader reader(store);
  t->ReadKeys(reader);
  return t;
}

// Every goalkeeper global a case may change, kept and put back.
struct GoalieGlobals {
  f32 step = gfGoalieStepDist, strafe = gfGoalieStrafeDist, run = gfGoalieRunDist;
  bool measured = gbGoalieActionDataSetup;
  f32 dampen = gfDampenPos, predict = gfPredict, pivot = gfPivotDist, urgent = gfGoalieUrgentDist;
  f32 attack = gfAttackCarrierDist;
  bool control = gEnableGoalieControl, freeze = gbGoalieFreeze, sideways = gbGoalieFreezeSideways;
  bool noSaves = gbNoSaves, noAttack = gbNoAttackCarrier;
  Goalie* current = Goalie::pCurGoalie;
  void Restore() const {
    gfGoalieStepDist = step;
    gfGoalieStrafeDist = strafe;
    gfGoalieRunDist = run;
    gbGoalieActionDataSetup = measured;
    gfDampenPos = dampen;
    gfPredict = predict;
    gfPivotDist = pivot;
    gfGoalieUrgentDist = urgent;
    gfAttackCarrierDist = attack;
    gEnableGoalieControl = control;
    gbGoalieFreeze = freeze;
    gbGoalieFreezeSideways = sideways;
    gbNoSaves = noSaves;
    gbNoAttackCarrier = noAttack;
    Goalie::pCurGoalie = current;
  }
};

// The thresholds the default disc's step and strafe clips give (0.6 and 1.8
// of their sideways travel: 1.05 and 1.75 m).
constexpr f32 kDiscStepDist = 0.63f;
constexpr f32 kDiscStrafeDist = 1.05f;
constexpr f32 kDiscRunDist = 3.15f;

class KeeperMatch : public matchcoretest::MatchTest {
protected:
  void SetUp() override {
    MatchTest::SetUp();
    m_SavedNet[0] = cNet::m_fNetWidth;
    m_SavedNet[1] = cNet::m_fNetHeight;
    cNet::m_fNetWidth = 4.0f;
    cNet::m_fNetHeight = 2.0f;
    gfGoalieStepDist = kDiscStepDist;
    gfGoalieStrafeDist = kDiscStrafeDist;
    gfGoalieRunDist = kDiscRunDist;
    for (int side = 0; side < 2; ++side) {
      m_Goalies[side]->m_pTweaks = DefaultGoalieTweaks();
      g_pCharacters[GAME_NUM_CHARACTERS - 2 + side] = m_Goalies[side];
    }
  }
  void TearDown() override {
    for (cCharacter*& c : g_pCharacters) c = nullptr;
    MatchTest::TearDown();
    if (m_bDisc) {
      DestroyCharacters();
      // The keeper's models and textures go with their resource level, so
      // that no test finds another's textures still registered over memory
      // that has been handed out again.
      glplatResourceRelease(m_DiscMark);
      glInventory.Delete();
    }
    cNet::m_fNetWidth = m_SavedNet[0];
    cNet::m_fNetHeight = m_SavedNet[1];
    m_Globals.Restore();
  }

  // The side's keeper built from the default disc's goalkeeper template in
  // place of the bare one, where the bare one stood.
  Goalie* DiscKeeper(int side) {
    if (!m_bDisc) {
      static const bool started = [] {
        tzInitMemory();
        tzInitFileSystem();
        glxInitMemory();
        glxInitTex();
        gl_StateStartup();
        return true;
      }();
      (void)started;
      EXPECT_TRUE(DVDSetRoot(MD_DISC_DIR));
      EXPECT_TRUE(HostIOSetRoot(MD_HOST_DIR));
      glInventory.Delete();
      glInventory.Create();
      m_DiscMark = glplatResourceMark();
      m_bDisc = true;
    }
    // The clips' triggers are set up as the template loads them, as the
    // match's character creation does (the save records read them); here
    // they make no effects.
    if (g_pAnimScriptInterp == nullptr) g_pAnimScriptInterp = new BrevanneAnimTagScriptInterpreter(BC_GAME_STACK_WORDS);
    Goalie* keeper = CreateGoalie(VANTOR_GOALIE);
    EXPECT_NE(keeper, nullptr);
    if (keeper == nullptr) return m_Goalies[side];
    Goalie* bare = m_Goalies[side];
    keeper->m_pTeam = &m_Teams[side];
    keeper->SetPosition(bare->m_v3Position);
    m_Teams[side].SetPlayer(keeper, g_nNumPlayersPerTeam - 1);
    delete bare;
    m_Goalies[side] = keeper;
    g_pCharacters[GAME_NUM_CHARACTERS - 2 + side] = keeper;
    g_pGame->RandomizePlayerUpdateOrder();
    return keeper;
  }

  // The keeper's positioning target for the ball where it is.
  static tzVector3 TargetOf(Goalie* g) {
    tzVector3 target, facing, ball;
    u16 angle = 0;
    g->FindDesiredGoaliePosition(target, facing, ball, angle, nullptr);
    return target;
  }

  f32 m_SavedNet[2] = {};
  GoalieGlobals m_Globals;
  bool m_bDisc = false;
  // The resource level the disc keeper's models and textures load into.
  u64 m_DiscMark = 0;
};

}  // namespace goalietest
