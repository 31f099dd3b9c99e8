// The shot meter: a charged shot's speed, a one-timer's speed from how the
// ball comes in, the score's weights and the aim from the pad.
#include <gtest/gtest.h>

#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "tests/global/ai/trigger_recorder.h"
#include "tests/support/matchworld.h"

// Named, so that a unity batch keeps these helpers apart from the other files'.
namespace shotmetertest {

constexpr f32 X = 20.60211f;

using matchworld::V;

class StickPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }
};

// A home shooter before the away goal (at +X), the match's tuning, and a
// bare ball whose last step the tests set.
class ShotMeterTest : public ::testing::Test {
protected:
  void SetUp() override {
    tzDefaultSeed = 777u;
    g_pGame = new cGame();
    tweaks_ = g_pGame->m_pGameTweaks;
    tweaks_->fShotWindupTime = 0.8f;
    tweaks_->fShotMeterOneTimerMaxSpeed = 30.0f;
    for (int side = 0; side < 2; ++side) nets_[side] = new cNet(side);
    matchworld::SeatNets(teams_, nets_);
    cNet::SetNetDimensions(3.0f, 1.5f, 0.05f, 0.0f);
    shooter_.m_pTeam = &teams_[0];
    shooter_.m_v3Position = V(X - 10.0f, 0.0f, 0.0f);
    g_pBall = &ball_;
    savedRemap_ = cCameraManager::m_aJoystickRemap;
    cCameraManager::m_aJoystickRemap = 0x4000;
  }
  void TearDown() override {
    cCameraManager::m_aJoystickRemap = savedRemap_;
    shooter_.m_pController = nullptr;
    g_pBall = nullptr;
    matchworld::UnseatNets(teams_);
    for (int side = 0; side < 2; ++side) {
      g_pTeams[side] = nullptr;
      delete nets_[side];
    }
    delete g_pGame;
    g_pGame = nullptr;
  }
  // The ball's last step: from prev to now.
  void BallStep(const tzVector3& prev, const tzVector3& now) {
    ball_.m_v3PrevPosition = prev;
    ball_.m_v3Position = now;
  }
  // Only the speed counts in the score.
  void SpeedOnlyScore() {
    tweaks_->fShotMeterRatingsWeight = 0.0f;
    tweaks_->fShotMeterNetOpenWeight = 0.0f;
    tweaks_->fShotChipMeterNetOpenWeight = 0.0f;
#if !TZ_RELEASE
    tweaks_->fShotMeterPlayerOpenWeight = 0.0f;
    tweaks_->fShotChipMeterPlayerOpenWeight = 0.0f;
#else
    tweaks_->fShotMeterPlayerDistanceWeight = 0.0f;
    tweaks_->fShotChipMeterGPositionWeight = 0.0f;
#endif
  }

  GameTweaks* tweaks_ = nullptr;
  cNet* nets_[2] = {};
  cTeam teams_[2];
  cFielder shooter_;
  cBall ball_{BALL_BARE};
  ShotMeter meter_;
  u16 savedRemap_ = 0;
};

TEST_F(ShotMeterTest, AChargedShotsSpeedComesFromItsWindup) {
  SpeedOnlyScore();
  struct Case {
    f32 time;
    f32 speed;
  } cases[] = {
      {0.0f, TZ_RELEASE ? 0.25f : 0.0f},
      {0.4f, TZ_RELEASE ? 0.625f : 0.5f},
      {0.8f, 1.0f},
      {2.0f, 1.0f},
  };
  for (const Case& c : cases) {
    meter_.m_fTime = c.time;
    meter_.m_eShotMeterState = SHOT_METER_ACTIVE;
    meter_.ShotReleased(&shooter_);
    EXPECT_FLOAT_EQ(meter_.m_fSpeedValue, c.speed) << c.time;
    EXPECT_FLOAT_EQ(meter_.m_fScoreValue, c.speed);
    EXPECT_EQ(meter_.m_eShotMeterState, SHOT_METER_RELEASED);
    EXPECT_EQ(meter_.m_fTime, 0.0f);
  }
}

TEST_F(ShotMeterTest, LettingTheShotGoStopsTheShootersWindups) {
  using triggertest::Heard;
  triggertest::TriggerSoundRecorder heard;
  meter_.m_fTime = 0.4f;
  meter_.m_eShotMeterState = SHOT_METER_ACTIVE;
  meter_.ShotReleased(&shooter_);
  // Without a wind-up playing, the super-shot wind-up's step still stops the
  // two wind-up sounds.
  EXPECT_EQ(heard.log, (std::vector<Heard>{{Heard::CHAR_STOP, &shooter_, Audio::CHARSFX_SHOT_WINDUP},
                                           {Heard::CHAR_STOP, &shooter_, Audio::CHARSFX_EFFORTS_SHOT_WINDUP}}));
  // Only letting go does: rating a one-timer leaves the wind-ups alone.
  heard.log.clear();
  meter_.CalcOneTimerValue(&shooter_, true);
  EXPECT_TRUE(heard.log.empty());
}

TEST_F(ShotMeterTest, TheWeightsAreNotNormalised) {
  SpeedOnlyScore();
  tweaks_->fShotMeterRatingsWeight = 2.0f;   // a bare player has no rating
  meter_.m_fTime = 2.0f;
  meter_.CalcShotMeterValue(&shooter_);
  EXPECT_FLOAT_EQ(meter_.m_fScoreValue, -1.0f) << "the speed term turns negative";
}

TEST_F(ShotMeterTest, AOneTimersSpeedByDistanceAndDirection) {
  SpeedOnlyScore();
  const f32 S = tweaks_->fShotMeterOneTimerMaxSpeed;
  struct Case {
    const char* what;
    tzVector3 prev, now;
    f32 lo, hi;
  } cases[] = {
      // near the goal, against the shot's way: q = 1
      {"near, against", V(X - 6.5f, 0.0f, 0.0f), V(X - 7.0f, 0.0f, 0.0f), 0.8f * S, S},
      // far, along the shot's way: q = 0
      {"far, along", V(X - 21.5f, 0.0f, 0.0f), V(X - 21.0f, 0.0f, 0.0f), TZ_RELEASE ? 0.25f : 0.0f,
       TZ_RELEASE ? 0.25f + 0.2f * S : 0.2f * S},
      // far and still: counts as crossing, q = 0.5
      {"far, still", V(X - 21.0f, 0.0f, 0.0f), V(X - 21.0f, 0.0f, 0.0f),
       TZ_RELEASE ? 0.25f + 0.5f * (0.8f * S - 0.25f) : 0.4f * S,
       TZ_RELEASE ? 0.25f + 0.5f * (0.8f * S - 0.25f) + 0.2f * S : 0.6f * S},
  };
  for (const Case& c : cases) {
    for (int roll = 0; roll < 20; ++roll) {
      BallStep(c.prev, c.now);
      meter_.m_eShotMeterState = SHOT_METER_ACTIVE;
      meter_.CalcOneTimerValue(&shooter_, false);
      EXPECT_GE(meter_.m_fSpeedValue, c.lo - 1e-4f) << c.what;
      EXPECT_LE(meter_.m_fSpeedValue, c.hi + 1e-4f) << c.what;
      EXPECT_EQ(meter_.m_eShotMeterState, SHOT_METER_INACTIVE);
    }
  }
  meter_.CalcOneTimerValue(&shooter_, true);
  EXPECT_FLOAT_EQ(meter_.m_fSpeedValue, 1.0f);
}

TEST_F(ShotMeterTest, TheAimComesFromTheStickOutsideTheDeadZone) {
  StickPad pad;
  cAIPad controller;
  controller.m_pGlobalPad = &pad;
  struct Case {
    bool withPad;
    u16 angle;
    f32 radius;
    f32 aim;
  } cases[] = {
      {false, 0x4000, 1.0f, 0.0f},   // no pad
      {true, 0x4000, 0.3f, 0.0f},    // at the dead zone's edge
      {true, 0x4000, 0.0f, 0.0f},    // at rest
      {true, 0x4000, 0.31f, 1.0f},
      {true, 0xC000, 1.0f, -1.0f},
      {true, 0x7FFF, 1.0f, 1.0f},
      {true, 0x8000, 1.0f, -1.0f},
  };
  for (const Case& c : cases) {
    shooter_.m_pController = c.withPad ? &controller : nullptr;
    pad.polarAnalogLeft = {c.angle, c.radius};
    meter_.m_fTime = 0.5f;
    meter_.CalcShotMeterValue(&shooter_);
    EXPECT_EQ(meter_.mfSShotAimValue, c.aim) << c.angle << " " << c.radius;
  }
  // The camera's remap turns the stick into the pitch frame.
  shooter_.m_pController = &controller;
  pad.polarAnalogLeft = {0x4000, 1.0f};
  cCameraManager::m_aJoystickRemap = 0xC000;
  meter_.CalcOneTimerValue(&shooter_, true);
  EXPECT_EQ(meter_.mfSShotAimValue, -1.0f);
}

}  // namespace shotmetertest
