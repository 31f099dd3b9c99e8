// Rumble actions: each preset's program on a pad that records its motor, the
// motor of a real pad switched on and off at the program's times, disabled
// rumble, restarts and refusals.
#include <cmath>
#include <string>
#include <vector>

#include "global/src/pad/rumbleactions.h"
#include "tests/global/pad/pad_fixture.h"

namespace {

// A connected pad that writes down what is done to its motor.
class MotorLog : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }
  void StartRumble(float duration, float, float) override { log.push_back({frame, duration}); }
  void StopRumble() override { log.push_back({frame, -1.0f}); }

  struct Entry {
    int frame;
    float duration;   // -1: stopped
  };
  std::vector<Entry> log;
  int frame = 0;
};

class RumbleTest : public PadTest {
protected:
  void SetUp() override {
    PadTest::SetUp();
    for (RumbleActionState& s : rumbleActionState) s = RumbleActionState{};
    for (int i = 0; i < PAD_MAX_PADS; ++i) {
      saved[i] = cPadManager::m_aPads[i];
      logs[i].m_nPadNum = i;
      cPadManager::m_aPads[i] = &logs[i];
    }
  }
  void TearDown() override {
    for (int i = 0; i < PAD_MAX_PADS; ++i) cPadManager::m_aPads[i] = saved[i];
    for (RumbleActionState& s : rumbleActionState) s = RumbleActionState{};
    PadTest::TearDown();
  }
  // Runs the programs for frames of dt, numbering the frames in the logs.
  void Run(int frames, float dt) {
    for (int f = 0; f < frames; ++f) {
      for (MotorLog& l : logs) l.frame = next;
      UpdateRumbleActions(dt);
      ++next;
    }
  }

  static constexpr float kDt = 0.016f;
  MotorLog logs[PAD_MAX_PADS];
  cGlobalPad* saved[PAD_MAX_PADS];
  int next = 0;
};

TEST_F(RumbleTest, EachPresetRumblesForItsTimeAndThenStops) {
  struct Case {
    eRumbleActionPreset preset;
    int milliseconds;
  };
  const Case cases[] = {{eRP_SMALL_CONTACT, 70}, {eRP_MEDIUM_CONTACT, 222}, {eRP_SOLID_CONTACT, 500},
                        {eRP_SHOT_CONTACT, 333}, {eRP_SHOOT_TO_SCORE_CONTACT, 500}};
  for (const Case& c : cases) {
    MotorLog& pad = logs[1];
    pad.log.clear();
    next = 0;
    BeginRumbleAction(c.preset, &pad);
    Run(60, kDt);
    // Started on the first update, stopped on the update whose wait ran out.
    const int stopFrame = static_cast<int>(std::ceil(c.milliseconds / 1000.0 / kDt));
    ASSERT_EQ(pad.log.size(), 2u) << c.preset;
    EXPECT_EQ(pad.log[0].frame, 0);
    EXPECT_FLOAT_EQ(pad.log[0].duration, c.milliseconds / 1000.0f);
    EXPECT_EQ(pad.log[1].frame, stopFrame) << c.preset;
    EXPECT_EQ(pad.log[1].duration, -1.0f);
    EXPECT_EQ(rumbleActionState[1].active, 0);
    EXPECT_EQ(rumbleActionState[1].program, nullptr);
  }
  EXPECT_TRUE(logs[0].log.empty() && logs[2].log.empty()) << "other controllers are left alone";
}

#if TZ_RELEASE
TEST_F(RumbleTest, TheHyperSuperShotPulsesThreeTimes) {
  BeginRumbleAction(eRP_SHOOT_TO_SCORE_HYPER, &logs[0]);
  Run(200, kDt);
  std::vector<float> durations;
  for (const MotorLog::Entry& e : logs[0].log) durations.push_back(e.duration);
  const std::vector<float> expected = {0.25f, -1.0f, 0.5f, -1.0f, 0.999f, -1.0f};
  EXPECT_EQ(durations, expected);
}
#endif

TEST_F(RumbleTest, ZeroTimesGoStraightOnToTheNextOperationNextFrame) {
  static const RumbleOp program[] = {{eRO_START, 0}, {eRO_STOP, 0}, {7, 0}, {eRO_START, 100}, {eRO_END, 0}};
  BeginRumbleAction(eRP_SMALL_CONTACT, &logs[2]);
  rumbleActionState[2].program = program;
  Run(1, kDt);
  EXPECT_TRUE(logs[2].log.empty()) << "start 0: nothing yet";
  Run(1, kDt);
  ASSERT_EQ(logs[2].log.size(), 1u);
  EXPECT_EQ(logs[2].log[0].duration, -1.0f) << "stop 0";
  Run(3, kDt);
  EXPECT_EQ(logs[2].log.size(), 1u) << "an unknown code does nothing, every frame";
  EXPECT_EQ(rumbleActionState[2].index, 2);
}

TEST_F(RumbleTest, ANewActionRestartsTheControllersProgram) {
  BeginRumbleAction(eRP_SOLID_CONTACT, &logs[3]);
  Run(5, kDt);
  BeginRumbleAction(eRP_SMALL_CONTACT, &logs[3]);
  Run(1, kDt);
  ASSERT_EQ(logs[3].log.size(), 2u);
  EXPECT_FLOAT_EQ(logs[3].log[1].duration, 0.07f);
  Run(10, kDt);
  EXPECT_EQ(logs[3].log.back().duration, -1.0f);
  EXPECT_EQ(logs[3].log.back().frame, 5 + static_cast<int>(std::ceil(0.07 / kDt)));
}

TEST_F(RumbleTest, NoPadOrAnUnknownPresetStartsNothing) {
  BeginRumbleAction(eRP_SMALL_CONTACT, nullptr);
  BeginRumbleAction(static_cast<eRumbleActionPreset>(eRP_NUM_PRESETS), &logs[0]);
  BeginRumbleAction(static_cast<eRumbleActionPreset>(-1), &logs[0]);
  logs[1].m_nPadNum = 7;
  BeginRumbleAction(eRP_SMALL_CONTACT, &logs[1]);
  for (const RumbleActionState& s : rumbleActionState) EXPECT_EQ(s.active, 0);
  Run(3, kDt);
  for (const MotorLog& l : logs) EXPECT_TRUE(l.log.empty());
}

// With the console's pads: the motor is on from the start and off by the
// program's end; with rumble disabled the program runs but the motor stays off.
class RumbleMotorTest : public PadTest {};

TEST_F(RumbleMotorTest, ASmallContactSwitchesTheMotorOnAndOff) {
  for (bool disabled : {false, true}) {
    Start("0 0 -\n");
    for (RumbleActionState& s : rumbleActionState) s = RumbleActionState{};
    cPlatPad::m_bDisableRumble = disabled;
    BeginRumbleAction(eRP_SMALL_CONTACT, Pad(0));
    std::string motor;
    for (int frame = 0; frame < 8; ++frame) {
      UpdateRumbleActions(0.02f);
      Sample(0.02f);
      motor += PADGetMotorCommand(0) == PAD_MOTOR_RUMBLE ? '1' : '0';
    }
    // On for 0.07 s: the motor's own timer stops it after the fourth sample,
    // the program's end on the update after.
    EXPECT_EQ(motor, disabled ? "00000000" : "11100000") << "disabled " << disabled;
    EXPECT_FALSE(Pad(0)->RumbleActive());
    EXPECT_EQ(rumbleActionState[0].active, 0) << "the program ran either way";
  }
}

}  // namespace
