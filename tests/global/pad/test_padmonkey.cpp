// The pad monkey: its random input stays in range, its chances hold, its
// settings come from the configuration per state, and the start-up makes
// monkeys with rumble off when asked to.
#include <string>

#include "engine/global/src/math/random.h"
#include "engine/lunabox/src/pad/padmonkey.h"
#include "tests/global/pad/pad_fixture.h"

namespace {

// Steps a pad that invents its own input and checks what it reports: values in range, edges that
// agree with the held state, and chances of 0 and 100 that leave nothing to luck. The first four
// tests build a PadMonkey directly and update it by hand. The last goes through Start with the
// monkey enabled in the configuration, then switches between the front end's and match play's
// settings. Configuration and enable flag are global, so the fixture turns both off before the
// base class tears down.
class PadMonkeyTest : public PadTest {
protected:
  void TearDown() override {
    Config::Global().Set("enable_pad_monkey", false);
    g_bEnableLunaboxPadMonkey = false;
    PadTest::TearDown();
  }
};

TEST_F(PadMonkeyTest, RandomInputStaysInRangeAndPressesAboutOneButtonInTen) {
  PadMonkey monkey(1);
  EXPECT_FALSE(monkey.IsConnected()) << "not connected before its first update";
  constexpr int kFrames = 4000;
  int pressed = 0;
  int edges = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    // Taken before Update, so the states on either side of it say which edge is due: false then
    // true is a press, true then false a release.
    const bool wasPressed = monkey.IsPressed(static_cast<int>(PAD_BUTTON_B), false);
    monkey.Update(0.02f);
    ASSERT_TRUE(monkey.IsConnected());
    for (float v : {monkey.AnalogLeftX(), monkey.AnalogLeftY(), monkey.AnalogRightX(), monkey.AnalogRightY()}) {
      ASSERT_GE(v, -1.0f);
      ASSERT_LE(v, 1.0f);
    }
    for (int i = 0; i < PAD_NUM_BUTTON_INDICES; ++i) {
      const float p = monkey.GetPressure(1 << i, false);
      ASSERT_TRUE(p == 0.0f || (p >= 0.5f && p <= 1.0f)) << p;
    }
    const bool isPressed = monkey.IsPressed(static_cast<int>(PAD_BUTTON_B), false);
    EXPECT_EQ(monkey.PlatJustPressed(static_cast<int>(PAD_BUTTON_B), false), isPressed && !wasPressed);
    EXPECT_EQ(monkey.PlatJustReleased(static_cast<int>(PAD_BUTTON_B), false), !isPressed && wasPressed);
    if (isPressed) ++pressed;
    if (isPressed && !wasPressed) ++edges;
  }
  // The bounds are 280 and 520 around an expected 400. For independent draws at one in ten the
  // deviation over 4000 frames is about 19, so chance alone hardly reaches either bound.
  EXPECT_GT(pressed, kFrames * 7 / 100);
  EXPECT_LT(pressed, kFrames * 13 / 100);
  EXPECT_GT(edges, 0);
  EXPECT_EQ(monkey.GetButtonStateTime(static_cast<int>(PAD_BUTTON_B), false), 0.0f);
  EXPECT_EQ(monkey.GetPressureDerivative(static_cast<int>(PAD_TRIGGER_L), false), 0.0f);
  monkey.StartRumble(1.0f, 0.0f, 0.0f);
  EXPECT_FALSE(monkey.RumbleActive());
}

TEST_F(PadMonkeyTest, ChancesOfNoneAndAllHold) {
  PadMonkey monkey(0);
  monkey.SetButtonChance(static_cast<int>(PAD_BUTTON_A), 100.0f);
  for (int i = 0; i < PAD_NUM_BUTTON_INDICES; ++i) {
    if (i != GetButtonIndex(PAD_BUTTON_A)) monkey.SetButtonChance(1 << i, 0.0f);
  }
  monkey.SetButtonChance(0, 50.0f);   // no button: refused
  for (int frame = 0; frame < 200; ++frame) {
    monkey.Update(0.0f);
    ASSERT_TRUE(monkey.IsPressed(PAD_PASS, true));
    ASSERT_FALSE(monkey.IsPressed(static_cast<int>(PAD_BUTTON_B | PAD_BUTTON_START), false));
  }
  // A keeps its chance of 100, so the checks below show that a disconnected monkey hides its
  // buttons and centres its sticks.
  monkey.SetConnectedChance(0.0f);
  for (int frame = 0; frame < 200; ++frame) {
    monkey.Update(0.0f);
    ASSERT_FALSE(monkey.IsConnected());
    ASSERT_FALSE(monkey.IsPressed(PAD_PASS, true));
    ASSERT_EQ(monkey.AnalogLeftX(), 0.0f);
    ASSERT_EQ(monkey.polarAnalogRight.r, 0.0f);
  }
}

TEST_F(PadMonkeyTest, AnUnknownActionIsRefusedOncePerQuery) {
  PadMonkey monkey(0);
  for (int i = 0; i < PAD_NUM_BUTTON_INDICES; ++i) monkey.SetButtonChance(1 << i, 100.0f);
  monkey.Update(0.0f);
  // Every button has now been down for two updates. IsPressed can therefore be false only because
  // the action is refused; the edge queries would be false for a held button anyway, so for them
  // the report count is what tells.
  monkey.Update(0.0f);
  using Query = bool (PadMonkey::*)(int, bool);
  const Query queries[] = {&PadMonkey::IsPressed, &PadMonkey::PlatJustPressed, &PadMonkey::PlatJustReleased};
  for (Query query : queries) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE((monkey.*query)(PAD_NUM_ACTIONS, true));
    const std::string report = testing::internal::GetCapturedStderr();
    size_t refusals = 0;
    for (size_t at = report.find("refused"); at != std::string::npos; at = report.find("refused", at + 1)) ++refusals;
    EXPECT_EQ(refusals, 1u) << report;
  }
}

TEST_F(PadMonkeyTest, TheMonkeyDrawsFromTheSharedSeed) {
  PadMonkey monkey(2);
  // Read after the constructor, so only Update can account for the change.
  const u32 seed = tzDefaultSeed;
  monkey.Update(0.0f);
  EXPECT_NE(tzDefaultSeed, seed);
}

TEST_F(PadMonkeyTest, StartUpMakesMonkeysWhoseSettingsFollowTheState) {
  Config& config = Config::Global();
  config.Set("enable_pad_monkey", true);
  // The key's first digit picks the state and its last the pad: this one disconnects pad 2 in the
  // front end, the next two set pad 3's buttons in match play.
  config.Set("1_pad_monkey_2/connected", 0.0f);
  config.Set("0_pad_monkey_3/button_start", 100.0f);
  config.Set("0_pad_monkey_3/button_a", 0.0f);
  Start("");
  EXPECT_TRUE(g_bEnableLunaboxPadMonkey);
  EXPECT_TRUE(cPlatPad::m_bDisableRumble) << "no rumble while the monkey runs";
  for (int p = 0; p < PAD_MAX_PADS; ++p) EXPECT_EQ(Pad(p), GetPadMonkey(p));
  EXPECT_TRUE(Pad(2)->IsConnected()) << "match play's settings first";
  EXPECT_TRUE(Pad(3)->IsPressed(static_cast<int>(PAD_BUTTON_START), false));
  EXPECT_FALSE(Pad(3)->IsPressed(static_cast<int>(PAD_BUTTON_A), false));

  UpdateMonkeyState(PADMONKEY_FRONT_END);
  EXPECT_FALSE(Pad(2)->IsConnected());
  EXPECT_TRUE(Pad(1)->IsConnected());
  UpdateMonkeyState(PADMONKEY_MATCH_PLAY);
  EXPECT_TRUE(Pad(2)->IsConnected());

  g_bEnableLunaboxPadMonkey = false;
  // Match play's settings left pad 2 connected above, so applying them again would replace this 0.
  GetPadMonkey(2)->SetConnectedChance(0.0f);
  UpdateMonkeyState(PADMONKEY_MATCH_PLAY);
  EXPECT_EQ(GetPadMonkey(2)->mConnectedChance, 0.0f) << "nothing happens while the monkey is off";

  config.Set("enable_pad_monkey", false);
  // Cleared by hand, so the last check shows that a start without monkeys does not set it again.
  cPlatPad::m_bDisableRumble = false;
  Start("");
  EXPECT_NE(Pad(0), GetPadMonkey(0));
  EXPECT_FALSE(cPlatPad::m_bDisableRumble);
}

}  // namespace
