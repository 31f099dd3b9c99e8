// What the player-base and AI-helper cases share: a match in play with two
// teams of bare field players (with still clips to play) and keepers
// (positions set by the case), a bare ball, four scripted pads bound to the AI
// pads, and an event manager whose events a case can read.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/scripts/fuzzytweaks.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "tests/global/ai/tuning_fixture.h"
#include "tests/support/fielderclips.h"
#include "tests/support/matchworld.h"

namespace playertest {

using matchworld::kTick;
using matchworld::V;

// A pad whose sticks the case sets.
class ScriptedStickPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }
};

// A field player's tuning with the pass and capsule values the cases use.
inline FielderTweaks* MakeFielderTweaks() {
  FielderTweaks* t = new FielderTweaks("test_fielder.ini");
  t->fPhysCapsuleHeight = 1.8f;
  t->fPhysCapsuleRadius = 0.4f;
  t->fJoggingSpeed = 2.0f;
  t->fRunningSpeed = 6.0f;
  // The shooting rating the shot meter weighs into a shot's score.
  t->fShooting = 0.5f;
  // Movement and shots.
  t->fRunningDirectionSeekSpeed = t->fRunningWBDirectionSeekSpeed = 40000.0f;
  t->fRunningDirectionSeekFalloff = t->fRunningWBDirectionSeekFalloff = 3000.0f;
  t->fRunningAccel = t->fRunningWBAccel = 8.0f;
  t->fRunningDecel = t->fRunningWBDecel = 9.0f;
  t->fRunningStopDecel = t->fRunningWBStopDecel = 12.0f;
  t->fRunningWBSpeed = 5.0f;
  // The other running modes at their in-code defaults (the running action's
  // clips and steering read them).
  t->fRunningTurboSpeed = 7.5f;
  t->fRunningWBTurboSpeedLevel1 = 6.5f;
  t->fRunningStrafeSpeed = 3.5f;
  t->fRunningBackwardsSpeed = 4.0f;
  t->fRunningStrafeDirectionSeekSpeed = 140000.0f;
  t->fRunningTurboDirectionSeekSpeed = 65000.0f;
  t->fRunningStrafeDirectionSeekFalloff = t->fRunningTurboDirectionSeekFalloff = 3000.0f;
  t->fRunningStrafeAccel = t->fRunningTurboAccel = 8.0f;
  t->fRunningStrafeDecel = t->fRunningTurboDecel = 9.0f;
  t->fShotWindupDirectionSeekSpeed = 75000.0f;
  t->fShotWindupDirectionSeekFalloff = 3000.0f;
  t->fShotWindupDecel = 10.0f;
  t->fShotMinSpeed = 18.0f;
  t->fShotMaxSpeed = 24.0f;
  t->fShotChipMinSpeed = 9.0f;
  t->fShotChipMaxSpeed = 12.0f;
  t->fPassGroundSpeedMin = 8.0f;
  t->fPassGroundSpeedMax = 16.0f;
  t->fPassVolleySpeedMin = 10.0f;
  t->fPassVolleySpeedMax = 18.0f;
  // The class's part of the power-up award: nothing (the tweaks are never read
  // from a file here, so every value the tests reach is set).
  t->nChanceForRedShell = t->nChanceForGreenShell = t->nChanceForQuilloShell = t->nChanceForFreezeShell = 0;
  t->nChanceForMushroom = t->nChanceForBanana = t->nChanceForBlastik = 0;
  t->fChanceForBig = t->fChanceForMultiples = 0.0f;
  return t;
}

class PlayerMatch : public TuningFolder {
protected:
  void SetUp() override {
    TuningFolder::SetUp();
#ifdef MD_FUZZYTWEAKS_INI
    // The questions' tuning of the default disc: the release program expects
    // every key in the file.
    {
      std::ifstream in(MD_FUZZYTWEAKS_INI, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      WriteIni(FUZZYTWEAKS_FILE_NAME, text.str());
    }
#endif
    m_Ball = matchworld::SeatBareMatch(m_Teams, MakeFielderTweaks);
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        m_Fielders[side][i] = static_cast<cFielder*>(m_Teams[side].m_pPlayers[i]);
        m_Clips.Give(m_Fielders[side][i]);
      }
      m_Goalies[side] = static_cast<Goalie*>(m_Teams[side].m_pPlayers[g_nNumPlayersPerTeam - 1]);
    }
    // Spread out so that nobody reaches the ball by accident.
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
        Place(m_Fielders[side][i], V(side == 0 ? -10.0f : 10.0f, -6.0f + 4.0f * static_cast<f32>(i), 0.0f));
      Place(m_Goalies[side], V(side == 0 ? -19.0f : 19.0f, 0.0f, 0.0f));
    }
    for (int i = 0; i < PAD_MAX_PADS; ++i) {
      m_Pads[i].m_nPadNum = i;
      m_SavedPads[i] = cPadManager::m_aPads[i];
      cPadManager::m_aPads[i] = &m_Pads[i];
    }
    AIPadManager::Startup();
    cCameraManager::m_aJoystickRemap = 0x4000;
    m_Events = EventManager::Create(EVENT_POOL_COUNT, EVENT_RECORD_SIZE);
    m_Events->AddEventHandler(&PlayerMatch::Record, this, EVENT_ALL_GROUPS);
  }
  void TearDown() override {
    matchworld::UnseatBareMatch(m_Teams, m_Ball);
    for (int i = 0; i < PAD_MAX_PADS; ++i) cPadManager::m_aPads[i] = m_SavedPads[i];
    for (cAIPad& pad : AIPadManager::mAIPads) pad.m_pGlobalPad = nullptr;
    cCameraManager::m_aJoystickRemap = 0;
    delete m_Events;
    g_pEventManager = nullptr;
  }

  // The field player lies fallen: at the start of a hit's fall clip (down
  // for the whole second), in its reaction.
  void KnockDown(cFielder* f) {
    m_Clips.Play(f, ANIM_HIT_REACT_1200, 0.0f, 0.0f);
    f->m_eActionState = ACTION_HIT_REACT;
  }
  // It stands again: the idle clip, the reaction over.
  void StandUp(cFielder* f) {
    m_Clips.Play(f, ANIM_IDLE, 0.0f, 0.0f);
    if (f->m_eActionState == ACTION_HIT_REACT) f->m_eActionState = ACTION_NEED_ACTION;
  }
  void SetDown(cFielder* f, bool down) {
    if (down)
      KnockDown(f);
    else
      StandUp(f);
  }
  static void Freeze(cFielder* f, bool frozen) { f->m_tFrozenTimer.SetSeconds(frozen ? 1.0f : 0.0f); }

  static void Place(cPlayer* p, const tzVector3& at) {
    p->m_v3Position = at;
    p->m_v3PrevPosition = at;
  }
  // The ball free at a point, at rest.
  void PlaceBall(const tzVector3& at) {
    m_Ball->m_v3Position = at;
    m_Ball->m_v3PrevPosition = at;
    m_Ball->m_v3Velocity = V(0, 0, 0);
  }
  static cAIPad* Pad(int i) { return &AIPadManager::mAIPads[i]; }

  struct Raised {
    u32 number;
    ReceiveBallData received;
    PassBallData pass;
  };
  std::vector<Raised> TakeEvents() {
    m_Raised.clear();
    m_Events->DispatchEvents();
    return m_Raised;
  }
  static void Record(Event* event, void* param) {
    Raised r{event->m_uEventID, {}, {}};
    if (event->m_uEventID == GE_BALL_RECEIVED) r.received = *event->GetData<ReceiveBallData>();
    if (event->m_uEventID == GE_PASS || event->m_uEventID == GE_PASS_RELEASED) r.pass = *event->GetData<PassBallData>();
    static_cast<PlayerMatch*>(param)->m_Raised.push_back(r);
  }

  // Before the teams: the players hold its clips until they go.
  fielderclips::FielderClips m_Clips;
  cTeam m_Teams[2];
  cFielder* m_Fielders[2][g_nNumFieldersPerTeam] = {};
  Goalie* m_Goalies[2] = {};
  ScriptedStickPad m_Pads[PAD_MAX_PADS];
  cGlobalPad* m_SavedPads[PAD_MAX_PADS] = {};
  cBall* m_Ball = nullptr;
  EventManager* m_Events = nullptr;
  std::vector<Raised> m_Raised;
};

}  // namespace playertest
