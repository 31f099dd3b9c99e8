// The controller library: scripted pads read frame by frame, their refusals,
// the circular clamp and the motor commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "sdk/pad/pad.h"

namespace {

// Exercises the controller library directly, without the game's pads on top. Script tests load
// text or a file and then call PADRead, where each call moves on by one frame and fills in all
// channels. The clamp, motor and retrace tests call their functions by hand. The loaded script
// belongs to the library and not to the test, so the fixture clears it after each one.
class SdkPadTest : public ::testing::Test {
protected:
  void TearDown() override { PADClearScript(); }

  // Uses up a frame for all channels, so two calls look at two different frames, even when they
  // ask for different pads.
  static PADStatus ReadOne(int chan) {
    PADStatus status[PAD_MAX_CONTROLLERS];
    PADRead(status);
    return status[chan];
  }
};

TEST_F(SdkPadTest, AScriptDrivesButtonsSticksAndTriggersFrameByFrame) {
  // The lines are out of frame order on purpose, with a blank line, comments and mixed case among
  // them; the loader has to accept all of this.
  ASSERT_TRUE(PADLoadScriptText("# frame pad buttons sticks triggers\n"
                                "0 0 a+START 1 -1 0.5 -0.5 1 0.5\n"
                                "\n"
                                "3 0 -            # let go\n"
                                "2 1 b 0 0.25\n"
                                "1 0 x+y\n",
                                "frames"));
  struct Expect {
    int frame;
    int chan;
    std::int8_t err;
    std::uint16_t button;
    std::int8_t stickY;
  };
  // Expected stick values are fractions of 56 units: -1 gives -56 and 0.25 gives 14. Pad 1 has no
  // controller until its first line, at frame 2. Rows must be in frame order, since the loop below
  // can only read forward.
  const Expect expects[] = {
      {0, 0, PAD_ERR_NONE, PAD_BTN_A | PAD_BTN_START, -56}, {0, 1, PAD_ERR_NO_CONTROLLER, 0, 0},
      {1, 0, PAD_ERR_NONE, PAD_BTN_X | PAD_BTN_Y, 0},       {1, 1, PAD_ERR_NO_CONTROLLER, 0, 0},
      {2, 0, PAD_ERR_NONE, PAD_BTN_X | PAD_BTN_Y, 0},       {2, 1, PAD_ERR_NONE, PAD_BTN_B, 14},
      {3, 0, PAD_ERR_NONE, 0, 0},                           {3, 1, PAD_ERR_NONE, PAD_BTN_B, 14},
      {9, 0, PAD_ERR_NONE, 0, 0},                           {9, 3, PAD_ERR_NO_CONTROLLER, 0, 0},
  };
  int frame = 0;
  PADStatus status[PAD_MAX_CONTROLLERS];
  // This read is frame 0, so the frame counter starts at 0 with one read already done; reaching
  // frame 9 makes ten in all.
  PADRead(status);
  for (const Expect& e : expects) {
    while (frame < e.frame) {
      PADRead(status);
      ++frame;
    }
    const PADStatus& s = status[e.chan];
    EXPECT_EQ(s.err, e.err) << "frame " << e.frame << " pad " << e.chan;
    EXPECT_EQ(s.button, e.button) << "frame " << e.frame << " pad " << e.chan;
    EXPECT_EQ(s.stickY, e.stickY) << "frame " << e.frame << " pad " << e.chan;
  }
  EXPECT_EQ(PADGetReadCount(), 10u);
}

TEST_F(SdkPadTest, FullTravelReachesTheConsoleRanges) {
  ASSERT_TRUE(PADLoadScriptText("0 2 - 1 -1 -1 1 1 0.5\n", "ranges"));
  const PADStatus s = ReadOne(2);
  EXPECT_EQ(s.stickX, PAD_STICK_RADIUS);
  EXPECT_EQ(s.stickY, -PAD_STICK_RADIUS);
  EXPECT_EQ(s.substickX, -PAD_SUBSTICK_RADIUS);
  EXPECT_EQ(s.substickY, PAD_SUBSTICK_RADIUS);
  EXPECT_EQ(s.triggerLeft, PAD_TRIGGER_MAX);
  EXPECT_EQ(s.triggerRight, 75);
}

TEST_F(SdkPadTest, StateWordsReadAsTheirErrorsWithNothingElse) {
  // Frame 0 presses A and pushes the stick, so anything left over from it would show up in the
  // error frames that follow.
  ASSERT_TRUE(PADLoadScriptText("0 0 a 1 1\n1 0 error\n2 0 notready\n3 0 unplugged\n", "states"));
  const std::int8_t expected[] = {PAD_ERR_NONE, PAD_ERR_TRANSFER, PAD_ERR_NOT_READY, PAD_ERR_NO_CONTROLLER};
  for (std::int8_t err : expected) {
    const PADStatus s = ReadOne(0);
    EXPECT_EQ(s.err, err);
    if (err != PAD_ERR_NONE) {
      EXPECT_EQ(s.button, 0);
      EXPECT_EQ(s.stickX, 0);
    }
  }
}

TEST_F(SdkPadTest, MalformedLinesAreRefusedAndTheScriptInUseStays) {
  ASSERT_TRUE(PADLoadScriptText("0 1 z\n", "good"));
  // Among these are a frame or pad out of range, an unknown button, a dangling plus, values past 1
  // or not a number, a negative trigger (sticks may go to -1, triggers only to 0), one value too
  // many, input after a state word, and a frame number too large for 32 bits.
  const char* const bad[] = {
      "x 0 a",         "-1 0 a",         "0 4 a",        "0 -1 a",       "0 0 q",
      "0 0 a+",        "0 0",            "0 0 a 1.5",    "0 0 a nan",    "0 0 a 0 0 0 0 -0.1 0",
      "0 0 a 0 0 0 0 0 0 0", "0 0 unplugged 1", "99999999999 0 a",
  };
  for (const char* line : bad) {
    EXPECT_FALSE(PADLoadScriptText(line, "bad")) << line;
    EXPECT_TRUE(PADIsScripted());
  }
  const PADStatus s = ReadOne(1);
  EXPECT_EQ(s.err, PAD_ERR_NONE);
  EXPECT_EQ(s.button, PAD_BTN_Z) << "the good script is still read";
  EXPECT_FALSE(PADLoadScriptText(nullptr, "none"));
  EXPECT_FALSE(PADLoadScriptText(std::string(2000, '1').c_str(), "long line"));
}

TEST_F(SdkPadTest, AScriptFileLoadsAndAMissingOneIsRefused) {
  // The process id keeps test runs that share a temporary directory from writing the same file.
  const std::string path = ::testing::TempDir() + "matchday_pads_" + std::to_string(getpid()) + ".txt";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("0 3 start\n", f);
  std::fclose(f);
  ASSERT_TRUE(PADLoadScript(path.c_str()));
  EXPECT_EQ(ReadOne(3).button, PAD_BTN_START);
  // Removing the file makes the path that has just loaded a missing one, so the refusal below
  // can't come from a badly formed path.
  std::remove(path.c_str());
  EXPECT_FALSE(PADLoadScript(path.c_str()));
  EXPECT_FALSE(PADLoadScript(nullptr));
}

TEST_F(SdkPadTest, TheClampKeepsSticksInTheirCirclesAndTriggersInRange) {
  struct Case {
    std::int8_t x, y, subX, subY;
    std::uint8_t trigger;
    std::int8_t err;
  };
  // The first and fourth rows lie inside the circles and must come back unchanged; the second and
  // third lie outside and are pulled in. The last has no controller and must be skipped.
  const Case cases[] = {
      {56, 0, 44, 0, 150, PAD_ERR_NONE},       {56, 56, 44, 44, 200, PAD_ERR_NONE},
      {-128, -128, -128, 127, 255, PAD_ERR_NONE}, {30, -20, 10, 10, 0, PAD_ERR_NONE},
      {90, 90, 90, 90, 255, PAD_ERR_NO_CONTROLLER},
  };
  for (const Case& c : cases) {
    PADStatus status[PAD_MAX_CONTROLLERS] = {};
    status[1] = PADStatus{0, c.x, c.y, c.subX, c.subY, c.trigger, c.trigger, 0, 0, c.err};
    PADClamp(status);
    const PADStatus& s = status[1];
    if (c.err != PAD_ERR_NONE) {
      EXPECT_EQ(s.stickX, c.x) << "a channel without a controller is left alone";
      continue;
    }
    EXPECT_LE(s.stickX * s.stickX + s.stickY * s.stickY, PAD_STICK_RADIUS * PAD_STICK_RADIUS);
    EXPECT_LE(s.substickX * s.substickX + s.substickY * s.substickY, PAD_SUBSTICK_RADIUS * PAD_SUBSTICK_RADIUS);
    EXPECT_LE(s.triggerLeft, PAD_TRIGGER_MAX);
    // Direction kept: the signs never change and a stick inside stays put.
    EXPECT_EQ(s.stickX >= 0, c.x >= 0);
    EXPECT_EQ(s.stickY >= 0, c.y >= 0);
    if (c.x * c.x + c.y * c.y <= PAD_STICK_RADIUS * PAD_STICK_RADIUS) {
      EXPECT_EQ(s.stickX, c.x);
      EXPECT_EQ(s.stickY, c.y);
    } else {
      // Dropping fractions may leave a stick just inside the rim: (56, 56) becomes (39, 39), whose
      // squares add up to 3042, between 54 * 54 = 2916 and 56 * 56 = 3136.
      EXPECT_GE(s.stickX * s.stickX + s.stickY * s.stickY, 54 * 54) << "pulled back to the rim, not further";
    }
  }
}

TEST_F(SdkPadTest, MotorCommandsAreKeptAndBadOnesRefused) {
  ASSERT_TRUE(PADLoadScriptText("", "empty"));
  // The empty script leaves this channel without a controller, yet its motor command is still
  // kept.
  PADControlMotor(2, PAD_MOTOR_RUMBLE);
  EXPECT_EQ(PADGetMotorCommand(2), PAD_MOTOR_RUMBLE);
  PADControlMotor(2, 7);
  EXPECT_EQ(PADGetMotorCommand(2), PAD_MOTOR_RUMBLE) << "an unknown command changes nothing";
  // Channels outside 0 to 3 are ignored here, and asking for one, as with 9 below, answers
  // PAD_MOTOR_STOP.
  PADControlMotor(4, PAD_MOTOR_STOP_HARD);
  PADControlMotor(-1, PAD_MOTOR_STOP_HARD);
  PADControlMotor(2, PAD_MOTOR_STOP_HARD);
  EXPECT_EQ(PADGetMotorCommand(2), PAD_MOTOR_STOP_HARD);
  EXPECT_EQ(PADGetMotorCommand(9), PAD_MOTOR_STOP);
}

// The callback is a plain function without arguments, so its count has to live outside the test.
int s_Samples = 0;
void CountSample() { ++s_Samples; }

TEST_F(SdkPadTest, RetraceSamplingRunsOncePerRetraceAndCatchesUpBoundedly) {
  PADSetSamplingCallback(CountSample);
  // Retraces follow the wall clock at 60 Hz: 200 ms is a dozen of them.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  PADServiceSampling();
  EXPECT_EQ(s_Samples, static_cast<int>(PAD_MAX_PENDING_SAMPLES)) << "a stall catches up a few samples only";
  s_Samples = 0;
  // At most one retrace should fall between the two calls. A higher count would mean that the rest
  // of the backlog had been kept instead of dropped.
  PADServiceSampling();
  EXPECT_LE(s_Samples, 1);
  // Setting a callback returns the one it replaces; passing null also leaves none behind for later
  // tests.
  EXPECT_EQ(PADSetSamplingCallback(nullptr), &CountSample);
  s_Samples = 0;
  // 50 ms is three retraces, enough for a callback still in place to be counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  PADServiceSampling();
  EXPECT_EQ(s_Samples, 0) << "no callback, no sample";
}

}  // namespace
