// The console's pads over scripted controllers: scaling, the main stick as
// d-pad, hold times, edges and their gate, transfer errors, unplugging,
// pressures, the motor's timer and the remap table.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/global/src/math/scalar.h"
#include "tests/global/pad/pad_fixture.h"

namespace {

// Plays short controller scripts through start-up and sampling and checks what the game's pads
// then report. Start loads a script and uses up its frame 0, so the first Sample sees frame 1; a
// line holds for its pad until a later line for that pad. Edges, frame time and the rumble switch
// are shared static state that some tests set by hand. Release builds sample at the retrace and
// hand the result to separate copies, while other builds read in UpdatePlatPad, which is why some
// expectations differ between them.
constexpr float kDt = PLATPAD_RETRACE_FRAME_TIME;
constexpr u32 kDPadBits = PAD_BUTTON_LEFT | PAD_BUTTON_RIGHT | PAD_BUTTON_UP | PAD_BUTTON_DOWN;

// The d-pad bits pad 0 reports now.
u32 DPadBits(cGlobalPad* pad) {
  u32 bits = 0;
  for (u32 bit : {PAD_BUTTON_LEFT, PAD_BUTTON_RIGHT, PAD_BUTTON_UP, PAD_BUTTON_DOWN}) {
    // Each direction is asked for alone, so a diagonal comes back as two bits and can be told from
    // a single direction.
    if (pad->IsPressed(static_cast<int>(bit), false)) bits |= bit;
  }
  return bits;
}

TEST_F(PadTest, SticksAndTriggersAreScaledToFullTravelAtOne) {
  struct Case {
    const char* line;
    float lx, ly, rx, ry, tl, tr;
  };
  // Scripts give fractions of full travel, while the controller counts whole units: 56 for the
  // main stick's radius, 44 for the second's. So 0.25 becomes 14 / 56 and 0.5 becomes 22 / 44. The
  // corner (56, 56) is divided by the square root of 2, giving 39.6, and loses its fraction: 39.
  const Case cases[] = {
      {"1 0 - 1 0 0 -1 1 0.5", 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.5f},
      {"1 0 - -0.5 0.25 0.5 0 0 1", -28 / 56.0f, 14 / 56.0f, 22 / 44.0f, 0.0f, 0.0f, 1.0f},
      // A square corner is pulled back onto the circle.
      {"1 0 - 1 1 -1 -1 0 0", 39 / 56.0f, 39 / 56.0f, -31 / 44.0f, -31 / 44.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Start((std::string("0 0 -\n") + c.line + "\n").c_str());
    Sample(kDt);
    cGlobalPad* pad = Pad(0);
    EXPECT_FLOAT_EQ(pad->AnalogLeftX(), c.lx) << c.line;
    EXPECT_FLOAT_EQ(pad->AnalogLeftY(), c.ly) << c.line;
    EXPECT_FLOAT_EQ(pad->AnalogRightX(), c.rx) << c.line;
    EXPECT_FLOAT_EQ(pad->AnalogRightY(), c.ry) << c.line;
    EXPECT_FLOAT_EQ(pad->GetPressure(static_cast<int>(PAD_TRIGGER_L), false), c.tl) << c.line;
    EXPECT_FLOAT_EQ(pad->GetPressure(static_cast<int>(PAD_TRIGGER_R), false), c.tr) << c.line;
    EXPECT_LE(pad->polarAnalogLeft.r, 1.0f + 1e-6f) << c.line;
  }
}

TEST_F(PadTest, TheMainStickAddsTheDPadBitsOfItsSector) {
  struct Case {
    float x, y;
    u32 bits;
  };
  // The stick is clamped before its direction is judged. (0.6, 0.9) is 1.08 long and shrinks to
  // about (0.55, 0.83), so its x misses the release threshold of 0.6 but passes the lower one of
  // the other builds.
  const Case cases[] = {
      {0.9f, 0.6f, PAD_BUTTON_RIGHT},                    // 33.7 degrees: right
#if TZ_RELEASE
      {0.6f, 0.9f, PAD_BUTTON_UP},                       // clamped onto the circle, x falls under 0.6
#else
      {0.6f, 0.9f, PAD_BUTTON_UP | PAD_BUTTON_RIGHT},    // 56.3 degrees: up and right
#endif
      {0.4f, 0.45f, 0},
#if TZ_RELEASE
      {0.0f, -0.5f, 0},                                  // under the release threshold
#else
      {0.0f, -0.5f, PAD_BUTTON_DOWN},
#endif
      {0.0f, -0.7f, PAD_BUTTON_DOWN},
      {0.1f, 0.9f, PAD_BUTTON_UP},                       // x under the threshold counts as 0
      {-0.7f, 0.6f, PAD_BUTTON_UP | PAD_BUTTON_LEFT},
      {-0.8f, -0.5f, PAD_BUTTON_LEFT},                   // 212 degrees
      {-0.9f, 0.3f, PAD_BUTTON_LEFT},                    // y counts as 0: 180 degrees
      {-0.6f, -0.7f, PAD_BUTTON_DOWN | PAD_BUTTON_LEFT},
      {0.7f, -0.6f, PAD_BUTTON_DOWN | PAD_BUTTON_RIGHT},
  };
  for (const Case& c : cases) {
    char script[96];
    std::snprintf(script, sizeof(script), "0 0 -\n1 0 - %g %g\n", c.x, c.y);
    Start(script);
    Pad(0)->EnableLeftAnalogToDPadMap();
    Sample(kDt);
    EXPECT_EQ(DPadBits(Pad(0)), c.bits) << c.x << ", " << c.y;
    // The script's last line still holds, so the stick stays pushed on the next sample and only
    // the mapping has changed. The bits are made while sampling, hence the second Sample.
    Pad(0)->DisableLeftAnalogToDPadMap();
    Sample(kDt);
    EXPECT_EQ(DPadBits(Pad(0)), 0u) << "mapping off: " << c.x << ", " << c.y;
  }
#if !TZ_RELEASE
  Start("0 0 - 1 0\n");
  Pad(0)->EnableLeftAnalogToDPadMap();
  g_bTweaking = true;
  Sample(kDt);
  EXPECT_EQ(DPadBits(Pad(0)), 0u) << "not while the tweaker is open";
#endif
}

TEST_F(PadTest, HoldTimesGrowWhileHeldAndStartHasNone) {
  Start("0 0 -\n1 0 a+start+l\n4 0 start\n");
  for (int i = 0; i < 3; ++i) Sample(kDt);
  cGlobalPad* pad = Pad(0);
  // The samples see frames 1 to 3 and each adds a full step, the one that first finds the button
  // down included, so the time is 3 steps and not 2.
  EXPECT_NEAR(pad->GetButtonStateTime(static_cast<int>(PAD_BUTTON_A), false), 3 * kDt, 1e-6);
  EXPECT_NEAR(pad->GetButtonStateTime(PAD_PASS, true), 3 * kDt, 1e-6) << "through the remap table";
  EXPECT_NEAR(pad->GetButtonStateTime(static_cast<int>(PAD_TRIGGER_L), false), 3 * kDt, 1e-6);
  EXPECT_EQ(pad->GetButtonStateTime(static_cast<int>(PAD_BUTTON_START), false), 0.0f) << "Start keeps no time";
  EXPECT_EQ(pad->GetButtonStateTime(static_cast<int>(PAD_BUTTON_B), false), 0.0f);
  // Frame 4 drops A and L but keeps Start down.
  Sample(kDt);
  EXPECT_EQ(pad->GetButtonStateTime(static_cast<int>(PAD_BUTTON_A), false), 0.0f) << "let go: back to 0";
  // An empty mask has no button index (GetButtonIndex gives -1), so the query has to answer
  // without looking up a time.
  EXPECT_EQ(pad->GetButtonStateTime(0, false), 0.0f) << "no button";
}

TEST_F(PadTest, EdgesAreSeenOnceAndOnlyThroughTheGate) {
  // B is down on frames 1 and 2 and up from frame 3, one Sample each for the press, the hold and
  // the release.
  Start("0 1 -\n1 1 b\n3 1 -\n");
  cGlobalPad* pad = Pad(1);
  const int b = static_cast<int>(PAD_BUTTON_B);
  Sample(kDt);
  EXPECT_TRUE(pad->IsPressed(b, false));
  EXPECT_TRUE(pad->JustPressed(b, false));
  EXPECT_TRUE(pad->JustPressed(PAD_SHOOT, true));
  // JustPressed needs both the pad's own edge and this gate. Closing it hides the edge without
  // using it up, as PlatJustPressed still shows.
  cPadManager::m_Transitions = false;
  EXPECT_FALSE(pad->JustPressed(b, false)) << "a frame that ran no fixed sub-step";
  EXPECT_TRUE(pad->PlatJustPressed(b, false));
  // Opened again before the next sample, so that a false answer there comes from the button being
  // held and not from the gate.
  cPadManager::m_Transitions = true;
  Sample(kDt);
  EXPECT_FALSE(pad->JustPressed(b, false)) << "still held: no new edge";
  Sample(kDt);
  EXPECT_TRUE(pad->JustReleased(b, false));
  EXPECT_FALSE(pad->IsPressed(b, false));
}

TEST_F(PadTest, ATransferErrorKeepsTheLastStateAndCostsOneSample) {
  Start("0 0 -\n1 0 a 1 0\n2 0 error\n3 0 b\n");
  Sample(kDt);
  Sample(kDt);   // read 2: the error
  cGlobalPad* pad = Pad(0);
  EXPECT_TRUE(pad->IsConnected()) << "a controller with a transfer error still counts";
  EXPECT_TRUE(pad->IsPressed(static_cast<int>(PAD_BUTTON_A), false));
  EXPECT_FLOAT_EQ(pad->AnalogLeftX(), 1.0f);
#if !TZ_RELEASE
  // The script moves on one frame per read, so an unchanged count also means that frame 3 is still
  // waiting for the last Sample.
  const u32 reads = PADGetReadCount();
  UpdatePlatPad(kDt);
  EXPECT_EQ(PADGetReadCount(), reads) << "the call after a transfer error reads nothing";
  EXPECT_TRUE(pad->IsPressed(static_cast<int>(PAD_BUTTON_A), false));
#else
  SamplePadsAtRetrace();   // the retrace after the error reads nothing
#endif
  Sample(kDt);
  EXPECT_TRUE(pad->IsPressed(static_cast<int>(PAD_BUTTON_B), false)) << "read 3 comes next";
}

TEST_F(PadTest, AnUnpluggedControllerIsClearedOnceAndItsChannelResetUntilItAnswers) {
  Start("0 1 a 1 1 1 1 1 1\n2 1 unplugged\n4 1 -\n5 1 notready\n");
  Sample(kDt);
  cGlobalPad* pad = Pad(1);
  EXPECT_TRUE(pad->IsConnected());
  // The corner (1, 1) is clamped to 39 / 56, about 0.7, so the check asks for a clear push and not
  // for 1.
  EXPECT_GT(pad->AnalogLeftX(), 0.5f);
  EXPECT_EQ(PADGetLastResetMask() & PAD_CHAN1_BIT, 0u);
  EXPECT_NE(PADGetLastResetMask() & PAD_CHAN0_BIT, 0u) << "channels no line names are unplugged";
  // Covers frames 2 and 3. The cleared state has to last and the reset has to be asked for again
  // each time, until frame 4 brings the controller back.
  for (int i = 0; i < 2; ++i) {
    Sample(kDt);
    EXPECT_FALSE(pad->IsConnected());
    EXPECT_FALSE(pad->IsPressed(static_cast<int>(PAD_BUTTON_A), false));
    EXPECT_EQ(pad->AnalogLeftX(), 0.0f);
    EXPECT_EQ(pad->GetPressure(static_cast<int>(PAD_TRIGGER_L), false), 0.0f);
    EXPECT_EQ(pad->GetButtonStateTime(static_cast<int>(PAD_BUTTON_A), false), 0.0f);
    EXPECT_NE(PADGetLastResetMask() & PAD_CHAN1_BIT, 0u) << "reset on every sample while unplugged";
  }
  Sample(kDt);
  EXPECT_TRUE(pad->IsConnected());
  EXPECT_EQ(PADGetLastResetMask() & PAD_CHAN1_BIT, 0u);
  Sample(kDt);
  EXPECT_FALSE(pad->IsConnected()) << "not ready";
}

TEST_F(PadTest, TriggerPressureAndItsRateOfChange) {
  // L goes from 0.2 to 0.5 between Start's read and the Sample of 0.02 s, a rate of 0.3 / 0.02 =
  // 15 per second.
  Start("0 0 - 0 0 0 0 0.2 0\n1 0 a 0 0 0 0 0.5 0\n");
  cGlobalPad* pad = Pad(0);
  Sample(0.02f);
  EXPECT_FLOAT_EQ(pad->GetPressure(static_cast<int>(PAD_TRIGGER_L), false), 0.5f);
  EXPECT_EQ(pad->GetPressure(static_cast<int>(PAD_BUTTON_A), false), 1.0f);
  EXPECT_EQ(pad->GetPressure(static_cast<int>(PAD_BUTTON_B), false), 0.0f);
  const int l = static_cast<int>(PAD_TRIGGER_L);
#if TZ_RELEASE
  EXPECT_EQ(pad->GetPressureDerivative(l, false), 0.0f);
#else
  EXPECT_NEAR(pad->GetPressureDerivative(l, false), (0.5f - 0.2f) / 0.02f, 1e-3);
  EXPECT_NEAR(pad->GetPressureDerivative(PAD_AIM, true), (0.5f - 0.2f) / 0.02f, 1e-3);
  // A went from up to down on this very sample, yet a digital button has no rate of change; only
  // its pressure jumps to 1.
  EXPECT_EQ(pad->GetPressureDerivative(static_cast<int>(PAD_BUTTON_A), false), 0.0f);
  // The rate divides by this time. At 0.001 s the same change would come out as 300 per second, so
  // very short frames answer 0 instead.
  cPadManager::m_DeltaT = 0.001f;
  EXPECT_EQ(pad->GetPressureDerivative(l, false), 0.0f) << "frame time too short";
#endif
}

TEST_F(PadTest, RumbleRunsForItsDurationUnlessDisabled) {
  Start("0 2 -\n");
  cGlobalPad* pad = Pad(2);
  pad->StartRumble(0.07f, 1.0f, 1.0f);
  EXPECT_TRUE(pad->RumbleActive());
  EXPECT_EQ(PADGetMotorCommand(2), PAD_MOTOR_RUMBLE);
  // Three steps use up 0.06 of the 0.07 s; the fourth takes the timer past its end. Running out
  // sends the soft stop, whereas StopRumble below sends the hard one.
  for (int i = 0; i < 3; ++i) Sample(0.02f);
  EXPECT_TRUE(pad->RumbleActive()) << "0.01 s left";
  Sample(0.02f);
  EXPECT_FALSE(pad->RumbleActive());
  EXPECT_EQ(PADGetMotorCommand(2), PAD_MOTOR_STOP) << "the timer lets the motor run down";

  pad->StartRumble(1.0f, 0.0f, 0.0f);
  pad->StopRumble();
  EXPECT_FALSE(pad->RumbleActive());
  EXPECT_EQ(PADGetMotorCommand(2), PAD_MOTOR_STOP_HARD);

  cPlatPad::m_bDisableRumble = true;
  // The last command was a hard stop, and a start that got through would replace it with
  // PAD_MOTOR_RUMBLE.
  pad->StartRumble(1.0f, 0.0f, 0.0f);
  EXPECT_FALSE(pad->RumbleActive());
  EXPECT_EQ(PADGetMotorCommand(2), PAD_MOTOR_STOP_HARD) << "the motor stays off";
}

TEST_F(PadTest, ActionsGoThroughTheRemapTableAndUnknownOnesAreRefused) {
  // No Sample is needed: Start has already read frame 0, so both buttons are down.
  Start("0 3 x+start\n");
  cGlobalPad* pad = Pad(3);
  EXPECT_TRUE(pad->IsPressed(PAD_USE, true));
  EXPECT_TRUE(pad->IsPressed(PAD_START, true));
  EXPECT_FALSE(pad->IsPressed(PAD_PASS, true));
  // This and the next line try the values just outside the action range, which must not reach the
  // remap table.
  EXPECT_FALSE(pad->IsPressed(PAD_NUM_ACTIONS, true));
  EXPECT_FALSE(pad->IsPressed(-1, true));
  EXPECT_EQ(cPadManager::GetRemapArray(), g_pPadRemapArray);
  EXPECT_EQ(g_pPadRemapArray[PAD_TURBO], PAD_TRIGGER_R);
  EXPECT_EQ(g_pPadRemapArray[PAD_NONE], PAD_BUTTON_START);
  EXPECT_EQ(cPadManager::GetPad(4), nullptr);
}

#if TZ_RELEASE
TEST_F(PadTest, EachCopyOfThePadsHasItsOwnEdges) {
  Start("0 0 -\n1 0 a\n");
  cGlobalPad* pad = Pad(0);
  const int a = static_cast<int>(PAD_BUTTON_A);
  // One sample feeds both copies. Each copy finds its edges against the state it last took itself,
  // so the fixed update's first call uses up only its own edge and the default copy still has one
  // to report.
  SamplePadsAtRetrace();
  UpdatePlatPadCopy(kDt, PADCOPY_FIXED_UPDATE);
  EXPECT_TRUE(pad->JustPressed(a, false)) << "the first sub-step sees the press";
  UpdatePlatPadCopy(kDt, PADCOPY_FIXED_UPDATE);
  EXPECT_FALSE(pad->JustPressed(a, false)) << "a second sub-step of the frame does not";
  UpdatePlatPadCopy(kDt, PADCOPY_DEFAULT);
  EXPECT_TRUE(pad->JustPressed(a, false)) << "the rest of the frame sees it once too";
  SamplePadsAtRetrace();
  UpdatePlatPadCopy(kDt, PADCOPY_DEFAULT);
  EXPECT_FALSE(pad->JustPressed(a, false));
  EXPECT_TRUE(pad->IsPressed(a, false));
}
#endif

TEST_F(PadTest, ButtonIndicesAreTheNumbersOfTheHighestBits) {
  struct Case {
    u32 mask;
    int index;
  };
  // Only the highest bit counts: A with Left gives 8, the same as A alone, and an empty mask gives
  // -1.
  const Case cases[] = {{PAD_BUTTON_LEFT, 0}, {PAD_TRIGGER_L, 6}, {PAD_BUTTON_A, 8},
                        {PAD_BUTTON_START, 12}, {PAD_BUTTON_A | PAD_BUTTON_LEFT, 8}, {0, -1}};
  for (const Case& c : cases) EXPECT_EQ(GetButtonIndex(c.mask), c.index) << c.mask;
}

TEST_F(PadTest, ThePolarSticksFollowTheSticksAndKeepTheirAngleAtRest) {
  // Frame 1 points the main stick up, a quarter turn, and the second stick left, a half turn;
  // frame 2 centres both.
  Start("0 0 -\n1 0 - 0 1 -1 0\n2 0 -\n");
  Sample(kDt);
  cGlobalPad* pad = Pad(0);
  const u16 up = pad->polarAnalogLeft.a;
  EXPECT_NEAR(up, TZ_ANGLE_QUARTER_TURN, 1);
  EXPECT_NEAR(pad->polarAnalogLeft.r, 1.0f, 1e-5);
  EXPECT_NEAR(pad->polarAnalogRight.a, TZ_ANGLE_HALF_TURN, 2);
  Sample(kDt);
  // A centred stick has no direction, so only r tells that it is at rest; the angle is left over
  // from the last push.
  EXPECT_EQ(pad->polarAnalogLeft.r, 0.0f);
  EXPECT_EQ(pad->polarAnalogLeft.a, up) << "at rest the angle stays";
  EXPECT_EQ(cPadManager::m_DeltaT, kDt);
}

}  // namespace
