// The choose-side component over the test package's side strip, bound as
// the choose-sides scenes bind it, with scripted pads: moves and refusals,
// the blocked side, ready and accept, back, the pause context, unplugged
// controllers, the continue prompt and the icons' slide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/src/fe/choosesidecomponent.h"
#include "tests/global/fe/choosers_fixture.h"

using namespace chooserstest;

namespace {

// What one frame's Update returned, keyed by the frame number. The pad is counted from 0; -1 means
// that Update named no pad, and At gives -2 for a frame that was not recorded.
struct FrameResult {
  int read;
  UpdateResult result;
  int pad;
};

// Fixture that runs one IChooseSide over the real strip. Bind fills its instance table when the
// scene is created, and onUpdate then feeds it each frame and records the result with the pad that
// caused it. Stored sides, m_Context and m_BindContinue are used during Bind, so a test must set
// them before Start. Updates go on after any result, so one script can check several outcomes.
class SideTest : public ChooserTest {
protected:
  void SetUp() override {
    ChooserTest::SetUp();
    onCreated = [this](ChooserScene& s) { Bind(s); };
    onUpdate = [this](ChooserScene&, float dt) {
      // Starts as FE_ALL_PADS so that a frame in which Update leaves it alone can be told from one
      // in which a pad acted.
      eFEINPUT_PAD pad = FE_ALL_PADS;
      const UpdateResult result = m_Side.Update(dt, &pad, m_Blocked);
      m_Results.push_back({m_Frame, result, pad == FE_ALL_PADS ? -1 : int(pad)});
    };
  }

  // The side strip's instances into the component, as the scenes bind them.
  void Bind(ChooserScene& s) {
    TLComponentInstance* strip = s.Layer("CHOOSE_SIDE");
    // A failed ASSERT returns from Bind only and leaves the rest of the table unfilled; the test
    // itself goes on from there.
    ASSERT_NE(strip, nullptr);
    strip->m_bVisible = 1;
    TLSlide* slide = strip->GetActiveSlide();
    // The scene names count from 1 and the table from 0. For n = 3 the names are controller3,
    // arrows3 and p3, stored at offset 2, which is the pad with index 2.
    for (int n = 1; n <= CHOOSE_SIDE_PADS; ++n) {
      const std::string controller = "controller" + std::to_string(n);
      const std::string arrows = "arrows" + std::to_string(n);
      const std::string label = "p" + std::to_string(n);
      TLInstance* icon = FEFinder<TLInstance, 0>::Find(slide, "group", controller.c_str());
      ASSERT_NE(icon, nullptr) << controller;
      m_Side.mInstanceTable[CHOOSE_SIDE_ICONS + n - 1] = icon;
      // The ready mark is looked up inside the icon and not in the strip's group, so the icon must
      // have been found first.
      m_Side.mInstanceTable[CHOOSE_SIDE_READY + n - 1] = FEFinder<TLInstance, 0>::Find(icon, "ready");
      m_Side.mInstanceTable[CHOOSE_SIDE_ARROWS + n - 1] =
          FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "group", arrows.c_str());
      m_Side.mInstanceTable[CHOOSE_SIDE_LABELS + n - 1] =
          FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "group", label.c_str());
      for (int k : {CHOOSE_SIDE_READY, CHOOSE_SIDE_ARROWS, CHOOSE_SIDE_LABELS})
        ASSERT_NE(m_Side.mInstanceTable[k + n - 1], nullptr) << n;
    }
    TLInstance* home = FEFinder<TLInstance, 0>::Find(slide, "group", "homex");
    TLInstance* away = FEFinder<TLInstance, 0>::Find(slide, "group", "awayx");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(away, nullptr);
    m_Side.mControllerDestPos[IChooseSide::CPOS_HOME] = home->GetPosition().x;
    m_Side.mControllerDestPos[IChooseSide::CPOS_AWAY] = away->GetPosition().x;
    // The neutral position is the place where the scene puts the first pad's icon, and all pads
    // share it. It must be read before ResetAndPositionControllers below, which may move that icon
    // to a side.
    m_Side.mControllerDestPos[IChooseSide::CPOS_NEUTRAL] = m_Side.mInstanceTable[CHOOSE_SIDE_ICONS]->GetPosition().x;
    // Left unbound, the slot stays null, which the component has to accept; the last test relies
    // on this.
    if (m_BindContinue) m_Side.mInstanceTable[CHOOSE_SIDE_CONTINUE] = s.Layer<TLInstance>("continue");
    m_Side.mContext = m_Context;
    // Comes last because it places the icons using the table, the three destinations and the sides
    // stored for the pads.
    m_Side.ResetAndPositionControllers();
  }

  // The sides stored for the pads before the scene starts.
  void StoreSides(s16 p0, s16 p1, s16 p2, s16 p3) {
    // Sides are -1 for neutral, 0 for home and 1 for away. Call this before Start, since Bind
    // positions the icons from these values.
    const s16 sides[4] = {p0, p1, p2, p3};
    for (unsigned short pad = 0; pad < 4; ++pad) GameInfoManager::s_pInstance->SetPlayingSide(pad, sides[pad]);
  }
  // The result of the frame that took the read.
  FrameResult At(int read) const {
    for (const FrameResult& r : m_Results)
      if (r.read == read) return r;
    // No recorded frame has pad -2, so a check of the pad exposes a frame that never ran. The
    // result alone reads the same as for a quiet frame.
    return {read, UPDATE_OK, -2};
  }
  f32 IconX(int pad) const { return m_Side.mInstanceTable[CHOOSE_SIDE_ICONS + pad]->GetPosition().x; }
  // Takes a full table index such as CHOOSE_SIDE_READY + pad, not a pad number, and needs the slot
  // to be bound.
  bool Shown(int index) const { return m_Side.mInstanceTable[index]->IsVisible(); }

  IChooseSide m_Side;
  // The side closed to neutral pads, passed to Update each frame; -1 closes neither.
  int m_Blocked = -1;
  bool m_BindContinue = true;
  IChooseSide::Context m_Context = IChooseSide::CONTEXT_FE;
  std::vector<FrameResult> m_Results;
};

#if TZ_RELEASE
constexpr const char* kLeftSound = "sfx_side_select_left";
constexpr const char* kRightSound = "sfx_side_select_right";
#else
constexpr const char* kLeftSound = "sfx_option_scroll_left";
constexpr const char* kRightSound = "sfx_option_scroll_right";
#endif

// Pads 1 and 2 begin on the outer sides, so one press outwards tests each end. Pad 3 begins
// neutral and walks home, back and away.
TEST_F(SideTest, MovesStepBetweenTheSidesAndTheEndsRefuse) {
  StoreSides(0, 1, -1, -1);
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Plugged(2) + Press(30, 0, "left") + Press(32, 1, "right") +
                  Press(34, 2, "left") + Press(36, 2, "right") + Press(38, 2, "right")),
            nullptr);
  RunThrough(29);
  const f32 home = m_Side.mControllerDestPos[IChooseSide::CPOS_HOME];
  const f32 away = m_Side.mControllerDestPos[IChooseSide::CPOS_AWAY];
  const f32 neutral = m_Side.mControllerDestPos[IChooseSide::CPOS_NEUTRAL];
  EXPECT_FLOAT_EQ(IconX(0), home) << "placed at its stored side";
  EXPECT_FLOAT_EQ(IconX(1), away);
  EXPECT_FLOAT_EQ(IconX(2), neutral);
  EXPECT_FALSE(Shown(CHOOSE_SIDE_ICONS + 3)) << "pad 4 is not plugged in";
  EXPECT_TRUE(Shown(CHOOSE_SIDE_ARROWS + 2)) << "a neutral pad shows its arrows";
  EXPECT_FALSE(Shown(CHOOSE_SIDE_LABELS + 2));
  EXPECT_TRUE(Shown(CHOOSE_SIDE_LABELS + 0)) << "a pad on a side shows its label";
  EXPECT_FALSE(Shown(CHOOSE_SIDE_ARROWS + 0));

  // One scripted press: the frame to run through, the sides all three pads must then have, and the
  // single sound expected.
  struct Step {
    int read;
    s32 sides[3];
    const char* sound;
  };
  const Step steps[] = {
      {31, {0, 1, -1}, "sfx_deny"},      // Left at home
      {33, {0, 1, -1}, "sfx_deny"},      // Right at away
      {35, {0, 1, 0}, kLeftSound},       // neutral to home
      {37, {0, 1, -1}, kRightSound},     // home to neutral
      {39, {0, 1, 1}, kRightSound},      // neutral to away
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.read);
    // Cleared for each step, so the list must hold exactly that step's sound. All pads are checked
    // each time, which shows that a press moves only its own pad.
    heard::Clear();
    RunThrough(s.read);
    for (int pad = 0; pad < 3; ++pad) EXPECT_EQ(m_Side.mPlayingSides[pad], s.sides[pad]) << pad;
    EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{s.sound});
  }
  // The last move was at frame 38, and frame 39 has since put the icon at its destination, so the
  // exact position can be compared.
  EXPECT_FLOAT_EQ(IconX(2), away);
  // The component keeps its working sides in mPlayingSides. Pad 3 is away there, yet the stored
  // value is still the -1 set before Start.
  EXPECT_EQ(GameInfoManager::s_pInstance->GetPlayingSide(2), -1) << "the front end does not write the sides";
}

TEST_F(SideTest, TheBlockedSideRefusesOnlyNeutralControllers) {
  StoreSides(-1, 1, -1, -1);
  m_Blocked = 0;
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Press(30, 0, "left") + Press(32, 1, "left") + Press(34, 1, "left")),
            nullptr);
  RunThrough(31);
  EXPECT_EQ(m_Side.mPlayingSides[0], -1) << "a neutral pad cannot go home";
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_deny"});
  heard::Clear();
  RunThrough(33);
  // Left from away is allowed although it heads towards the closed side, because it ends at
  // neutral. Only the next step, from neutral to home, is refused.
  EXPECT_EQ(m_Side.mPlayingSides[1], -1) << "an away pad comes back to neutral";
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{kLeftSound});
  heard::Clear();
  RunThrough(35);
  EXPECT_EQ(m_Side.mPlayingSides[1], -1) << "and is then neutral, refused in turn";
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_deny"});
}

TEST_F(SideTest, ReadyAcceptAndTheContinuePrompt) {
  StoreSides(0, 0, -1, -1);
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Plugged(2) + Press(30, 0, "a") + Press(32, 0, "left") +
                  Press(34, 0, "a")),
            nullptr);
  RunThrough(29);
  TLInstance* prompt = m_Side.mInstanceTable[CHOOSE_SIDE_CONTINUE];
  ASSERT_NE(prompt, nullptr);
  EXPECT_FALSE(prompt->IsVisible());
  RunThrough(31);
  EXPECT_TRUE(m_Side.mPlayerReady[0]);
  EXPECT_TRUE(Shown(CHOOSE_SIDE_READY + 0));
  // The first A only marks the pad as ready, because another connected pad is not. The pad is
  // still reported, although the screen stays.
  EXPECT_EQ(At(30).result, UPDATE_OK) << "pad 2 on a side is not ready";
  EXPECT_EQ(At(30).pad, 0);
  EXPECT_FALSE(prompt->IsVisible()) << "pad 2 is on a side and not ready";
  heard::Clear();
  RunThrough(33);
  EXPECT_EQ(m_Side.mPlayingSides[0], 0) << "a ready pad ignores Left and Right";
  EXPECT_TRUE(heard::WorldPlays().empty());
  RunThrough(35);
  // The second A by the same pad moves on, even with pad 2 unready on a side and pad 3 neutral,
  // and even though the continue prompt was hidden.
  EXPECT_EQ(At(34).result, UPDATE_GO_FORWARD) << "A by a ready pad moves on, others not ready";
  EXPECT_EQ(At(34).pad, 0);
}

TEST_F(SideTest, APressByANeutralController) {
  // All four neutral: forward.  One on a side: stay, and the later pads are
  // not read in that frame.
  StoreSides(-1, -1, -1, -1);
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Press(30, 0, "a") + Press(32, 1, "left") + Press(34, 0, "a") +
                  Press(34, 1, "a")),
            nullptr);
  RunThrough(31);
  // The fixture goes on updating after this result, so the same script can test the case with one
  // pad on a side.
  EXPECT_EQ(At(30).result, UPDATE_GO_FORWARD);
  EXPECT_EQ(At(30).pad, 0);
  RunThrough(33);
  ASSERT_EQ(m_Side.mPlayingSides[1], 0);
  heard::Clear();
  RunThrough(35);
  EXPECT_EQ(At(34).result, UPDATE_OK);
  EXPECT_EQ(At(34).pad, 0);
  // Pad 2 is on the home side, so its A would have marked it ready had it been read. Pad 1's
  // neutral A ends the reading for that frame.
  EXPECT_FALSE(m_Side.mPlayerReady[1]) << "pad 2's A in the same frame is not read";
#if TZ_RELEASE
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_accept_no_screen_change"});
#else
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_accept"});
#endif
}

TEST_F(SideTest, ThePromptShowsWhenEveryPadIsReadyOrNeutral) {
  StoreSides(0, 1, -1, -1);
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Plugged(2) + Press(30, 0, "a") + Press(32, 1, "a")), nullptr);
  RunThrough(31);
  EXPECT_FALSE(m_Side.mInstanceTable[CHOOSE_SIDE_CONTINUE]->IsVisible()) << "pad 2 is on a side, not ready";
  RunThrough(33);
  // The prompt and the result follow different rules. A neutral pad does not hold back the prompt,
  // but it does keep the second pad's first A from moving on, since pad 3 is connected and not
  // ready.
  EXPECT_TRUE(m_Side.mInstanceTable[CHOOSE_SIDE_CONTINUE]->IsVisible()) << "two ready, pad 3 neutral";
  EXPECT_EQ(At(32).result, UPDATE_OK) << "pad 3 is connected and not ready";
}

TEST_F(SideTest, BUnreadiesOrLeaves) {
  StoreSides(0, 1, -1, -1);
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Press(30, 0, "a") + Press(32, 0, "b") + Press(34, 1, "b")), nullptr);
  RunThrough(31);
  ASSERT_TRUE(m_Side.mPlayerReady[0]);
  heard::Clear();
  RunThrough(33);
  // B from a ready pad takes back only its readiness, and the screen stays. B from a pad that is
  // not ready leaves, as frame 34 shows.
  EXPECT_FALSE(m_Side.mPlayerReady[0]);
  EXPECT_FALSE(Shown(CHOOSE_SIDE_READY + 0));
  EXPECT_EQ(At(32).result, UPDATE_OK);
#if TZ_RELEASE
  // Release builds play two sounds for this one press, in this order; other builds play one.
  EXPECT_EQ(heard::WorldPlays(), (std::vector<std::string>{"sfx_back", "sfx_back_no_screen_change"}));
#else
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_back"});
#endif
  RunThrough(35);
  EXPECT_EQ(At(34).result, UPDATE_GO_BACK);
  EXPECT_EQ(At(34).pad, 1);
}

TEST_F(SideTest, ThePauseContextCommitsOnB) {
  StoreSides(-1, -1, -1, -1);
  // Set before Start, because Bind copies it into the component when the scene is created.
  m_Context = IChooseSide::CONTEXT_PAUSE;
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Press(30, 0, "left") + Press(32, 1, "a") + Press(34, 1, "b")),
            nullptr);
  RunThrough(33);
  EXPECT_FALSE(m_Side.mPlayerReady[1]) << "no ready state in the pause menu";
  EXPECT_EQ(GameInfoManager::s_pInstance->GetPlayingSide(0), -1) << "not written before B";
  heard::Clear();
  RunThrough(35);
  EXPECT_EQ(At(34).result, UPDATE_GO_BACK);
  EXPECT_EQ(At(34).pad, 1);
  // Pad 2's B writes the sides of both pads and not just its own: pad 1's move home is stored as
  // 0, and pad 2 stays at -1.
  EXPECT_EQ(GameInfoManager::s_pInstance->GetPlayingSide(0), 0);
  EXPECT_EQ(GameInfoManager::s_pInstance->GetPlayingSide(1), -1);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_back"});
}

TEST_F(SideTest, AnUnpluggedControllerLosesItsSideAndReadiness) {
  StoreSides(0, 1, -1, -1);
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Press(30, 1, "a") + "36 1 unplugged\n"), nullptr);
  RunThrough(31);
  ASSERT_TRUE(m_Side.mPlayerReady[1]);
  // The pad is unplugged at frame 36, and running through 38 leaves the component two more frames
  // to notice. Side, readiness, icon and ready mark must all be gone, or the pad would still count
  // as a player.
  RunThrough(38);
  EXPECT_EQ(m_Side.mPlayingSides[1], -1);
  EXPECT_FALSE(m_Side.mPlayerReady[1]);
  EXPECT_FALSE(Shown(CHOOSE_SIDE_ICONS + 1));
  EXPECT_FALSE(Shown(CHOOSE_SIDE_READY + 1));
}

// A side change starts a 0.075 s slide, advanced once in its frame; the
// next frame's placement puts the icon at its destination.
TEST_F(SideTest, TheIconSlidesTowardsItsNewSide) {
  StoreSides(-1, -1, -1, -1);
  ASSERT_NE(Start(Plugged(0) + Press(30, 0, "left")), nullptr);
  RunThrough(29);
  const f32 home = m_Side.mControllerDestPos[IChooseSide::CPOS_HOME];
  const f32 neutral = m_Side.mControllerDestPos[IChooseSide::CPOS_NEUTRAL];
  // If both positions were equal, the interpolated value below would match without any slide.
  ASSERT_NE(home, neutral);
  // Stops on the very frame of the press. One frame more and the icon would already be at its
  // destination, with no slide left to measure.
  RunThrough(30);
  // Linear interpolation after one step. With kDt at 1/60 s the share is 0.0167 / 0.075, about
  // 0.22, so the icon has covered some 22 % of the way home.
  const f32 expected = neutral + (home - neutral) * (kDt / CHOOSE_SIDE_TWEEN_TIME);
  EXPECT_NEAR(IconX(0), expected, 0.5f) << "a 60th of a second into 0.075 s";
  RunThrough(31);
  EXPECT_FLOAT_EQ(IconX(0), home);
}

TEST_F(SideTest, WithoutAContinuePromptNothingBreaks) {
  m_BindContinue = false;
  StoreSides(0, -1, -1, -1);
  ASSERT_NE(Start(Plugged(0) + Press(30, 0, "a")), nullptr);
  RunThrough(31);
  // Here the first A is enough, because it leaves no connected pad unready. With a second pad
  // still unready on a side, the same press only marks readiness.
  EXPECT_EQ(At(30).result, UPDATE_GO_FORWARD) << "the only connected pad is ready";
  EXPECT_EQ(m_Side.mInstanceTable[CHOOSE_SIDE_CONTINUE], nullptr);
}

}  // namespace
