// The choose-captain component over the test package with the disc's
// portrait bundles and scripted pads: one player choosing for both sides,
// refusals, the super team, going back, four joiners, the result, and the
// picture of side 1 choosing against reference/choose_captain.png (each
// channel within 8 on 99.5 % of the pixels).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "global/src/fe/asyncimage.h"
#include "global/src/fe/choosecaptaincomponent.h"
#include "global/src/fe/gridcomponents.h"
#include "tests/global/fe/choosers_fixture.h"

using namespace chooserstest;

namespace {

constexpr const char* kCaptainBundle = "art/fe/LoadingScreensUI.res";
constexpr const char* kSidekickBundle = "art/fe/LoadingScreensSidekicksUI.res";

#if TZ_RELEASE
// Release builds name the accept and back sounds that leave the screen in place separately, while
// other builds reuse the plain names. The tests compare against these constants so that one
// expectation serves both.
constexpr const char* kStayAccept = "sfx_accept_no_screen_change";
constexpr const char* kStayBack = "sfx_back_no_screen_change";
#else
constexpr const char* kStayAccept = "sfx_accept";
constexpr const char* kStayBack = "sfx_back";
#endif

// Exact-match search, for checks where other sounds may play in the same frames. Tests that
// compare the whole list of plays instead also fail on an extra sound or a changed order.
bool Contains(const std::vector<std::string>& plays, const std::string& name) {
  for (const std::string& p : plays)
    if (p == name) return true;
  return false;
}

// Fixture that runs one IChooseCaptain inside the scripted scene. The hooks set in SetUp create
// the component with the scene and update it each frame, recording every result. A test calls
// Start with a pad script, steps with RunThrough, then reads the component's own state through the
// helpers below. Until Start has created the scene, m_Choose is null and the helpers must not be
// used.
class CaptainTest : public ChooserTest {
protected:
  void SetUp() override {
    ChooserTest::SetUp();
    onCreated = [this](ChooserScene& s) {
      m_Choose = new IChooseCaptain(true);
      m_Choose->Initialize(kCaptainBundle, kSidekickBundle);
      m_Choose->SceneCreated(s.Presentation());
    };
    onUpdate = [this](ChooserScene&, float dt) {
      // Once the component has answered UPDATE_GO_FORWARD it is not updated again, so its final
      // state stays put for the checks. UPDATE_GO_BACK does not stop it, which lets one script
      // test two separate B presses.
      if (m_Finished) return;
      m_Last = m_Choose->Update(dt);
      m_Results.push_back(m_Last);
      m_ResultAt[m_Frame] = m_Last;
      if (m_Last == UPDATE_GO_FORWARD) m_Finished = true;
    };
  }
  // The component is deleted after the base class has torn down, so m_Choose still points at a
  // live object during that teardown. If no scene was created the pointer is null and the delete
  // does nothing.
  void TearDown() override {
    ChooserTest::TearDown();
    delete m_Choose;
    m_Choose = nullptr;
  }

  IChooseCaptain::Phase Phase(int side) const { return m_Choose->mComponentState[side].mCurrentPhase; }
  ICaptainGridComponent* Captains(int side) const { return m_Choose->mCaptainGridComponents[side]; }
  ISidekickGridComponent* Sidekicks(int side) const { return m_Choose->mSidekickGridComponents[side]; }
  // A missing instance counts as hidden, so a false answer does not prove that the instance
  // exists. Where that matters, assert that the pointer is not null first.
  bool Visible(TLInstance* instance) const { return instance != nullptr && instance->IsVisible(); }

  IChooseCaptain* m_Choose = nullptr;
  UpdateResult m_Last = UPDATE_OK;
  std::vector<UpdateResult> m_Results;
  // Ask only for frames that have run: operator[] inserts a value-initialised entry for a key it
  // does not have.
  std::map<int, UpdateResult> m_ResultAt;   // by the frame's read
  bool m_Finished = false;
};

// One player (pad 1) picks Fennet and Clangos for side 0; side 1 then starts
// choosing with Fennet locked.
const std::string kOnePlayer = Plugged(0) + Press(30, 0, "right") + Press(32, 0, "a") + Press(60, 0, "right") +
                               Press(62, 0, "a");

// Walks the whole single-player path. Presses fall on frames 30, 32, 60 and 62, and each check
// stops one frame later, when the press has been handled.
TEST_F(CaptainTest, OnePlayerChoosesForBothSidesInTurn) {
  ASSERT_NE(Start(kOnePlayer), nullptr);
  RunThrough(29);
  // Frame 29 comes before the first press, so this is the state without any input: side 0 is
  // already choosing although no pad has joined.
  EXPECT_EQ(Phase(0), IChooseCaptain::PHASE_CHOOSING_CAPTAIN);
  EXPECT_EQ(Phase(1), IChooseCaptain::PHASE_IDLE);
  EXPECT_FALSE(Visible(Captains(1)->mParentComponent)) << "the idle side shows no grid";
  EXPECT_TRUE(Visible(Captains(0)->mHighliteComponent)) << "shown once IN has played";
  EXPECT_EQ(m_Choose->mNumTotalPushedPlayers, 0);

  RunThrough(31);
  // The joining press is not swallowed. The same Right that adds pad 1 also moves side 0 from
  // Vantor to Fennet.
  EXPECT_EQ(m_Choose->mNumTotalPushedPlayers, 1) << "a direction joins";
  EXPECT_EQ(m_Choose->mAllPushedPlayers[0], FE_PAD1_ID);
  EXPECT_EQ(m_Choose->mAllPushedPlayerSides[0], 0);
  EXPECT_EQ(Captains(0)->GetSelectedItem(), TEAM_FENNET);

  // Clearing here leaves only the sounds of frames 32 and 33 in the list, the frames around the A
  // press.
  heard::Clear();
  RunThrough(33);
  EXPECT_EQ(Phase(0), IChooseCaptain::PHASE_CHOOSING_SIDEKICK);
  EXPECT_EQ(m_Choose->mHomeAwayTeam[0], TEAM_FENNET);
  EXPECT_TRUE(Contains(heard::WorldPlays(), kStayAccept));
  // The closing grid is still playing its OUT slide, so the active slide is checked here and not
  // the grid's visibility. Slides are identified by the hash of their lower-case name.
  EXPECT_EQ(Captains(0)->mParentComponent->GetActiveSlide()->m_hashID, tzStringLowerHash("OUT")) << "closing";
  EXPECT_FALSE(Visible(Captains(0)->mHighliteComponent));
  EXPECT_TRUE(Visible(Sidekicks(0)->mParentComponent));
  EXPECT_EQ(Sidekicks(0)->mParentComponent->GetActiveSlide()->m_hashID, tzStringLowerHash("IN")) << "opening";
  // The lock is set as soon as side 0 takes the captain, while side 1 is still idle. The later
  // check at frame 63 shows that it survives the opening of side 1's grid.
  EXPECT_FALSE(Captains(1)->FindCell(TEAM_FENNET)->Active) << "locked for the other side";

  RunThrough(63);
  EXPECT_EQ(Phase(0), IChooseCaptain::PHASE_READY);
  EXPECT_EQ(m_Choose->mHomeAwaySidekicks[0], SK_CLANGOS);
  EXPECT_EQ(Phase(1), IChooseCaptain::PHASE_CHOOSING_CAPTAIN) << "single input: side 1's turn";
  EXPECT_TRUE(Visible(Captains(1)->mParentComponent));
  EXPECT_FALSE(Captains(1)->FindCell(TEAM_FENNET)->Active);
  EXPECT_TRUE(Captains(1)->FindCell(TEAM_VANTOR)->Active);
#if TZ_RELEASE
  // The small sidekick icon of the side that is ready.
  ASSERT_NE(m_Choose->mSidekickIcons[0], nullptr);
  EXPECT_TRUE(Visible(m_Choose->mSidekickIcons[0]));
  EXPECT_EQ(m_Choose->mSidekickIcons[0]->GetActiveSlide()->m_hashID, tzStringLowerHash("clango"));
  EXPECT_FALSE(Visible(m_Choose->mSidekickIcons[1]));
#endif

  // The portraits come in once their pictures have been read.
  RunThrough(90);
  // The 27 frames after frame 63 give the asynchronous reads time to finish. The swap flags are
  // set only once the pictures are in place, so stopping much earlier could fail here.
  EXPECT_TRUE(m_Choose->mDidSwapCaptains[0]);
  EXPECT_TRUE(m_Choose->mDidSwapSidekicks[0]);
  EXPECT_TRUE(Visible(m_Choose->mCaptainComponents[0]));
  EXPECT_TRUE(Visible(m_Choose->mSidekickComponents[0]));
  EXPECT_FALSE(Visible(m_Choose->mCaptainComponents[1]));
  // For both of side 0's pictures, the instance on screen must draw with the very texture handle
  // the image loaded, which shows that the swap reached the drawn resource and not just the flag.
  for (AsyncImage* image : m_Choose->mAsyncImage[0]) {
    ASSERT_NE(image->mImageInstance, nullptr);
    EXPECT_EQ(image->mImageInstance->m_pTextureResource->m_glTextureHandle, image->mTextureHandle);
  }
  // Covers each frame so far, so neither the joining, the choices nor the picture loading may have
  // ended the screen.
  for (const UpdateResult r : m_Results) EXPECT_EQ(r, UPDATE_OK);
}

TEST_F(CaptainTest, TheLockedCentreAndTheTakenCaptainAreRefused) {
  // Side 1 (mirrored) moves from Vantor onto Fennet, taken by side 0, and
  // down onto the locked centre; A is refused on both.
  ASSERT_NE(Start(kOnePlayer + Press(90, 0, "left") + Press(92, 0, "a") + Press(94, 0, "down") + Press(96, 0, "a")),
            nullptr);
  RunThrough(91);
  ASSERT_EQ(Phase(1), IChooseCaptain::PHASE_CHOOSING_CAPTAIN);
  ASSERT_EQ(Captains(1)->GetSelectedItem(), TEAM_FENNET);
  heard::Clear();
  RunThrough(93);
  // The whole list is compared: the refused A plays the deny sound and nothing else, so no accept
  // sound slipped in before the refusal.
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_deny"});
  EXPECT_EQ(Phase(1), IChooseCaptain::PHASE_CHOOSING_CAPTAIN);
  RunThrough(95);
  // A locked cell can still be selected. The lock stops A from taking it, not the highlight from
  // moving onto it.
  ASSERT_EQ(Captains(1)->GetSelectedItem(), TEAM_DERIVEV);
  heard::Clear();
  RunThrough(97);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_deny"});
  EXPECT_EQ(Phase(1), IChooseCaptain::PHASE_CHOOSING_CAPTAIN);
  // Belmo is what the slot holds while nothing is taken. Side 1's selection only visited Vantor,
  // Fennet and Derivev, so the value cannot come from a pick.
  EXPECT_EQ(m_Choose->mHomeAwayTeam[1], TEAM_BELMO) << "nothing chosen";
}

// One B undoes two steps, because pad 1 drives both sides: side 1 closes and side 0, already
// ready, reopens its last choice.
TEST_F(CaptainTest, BWhileSideOneChoosesStepsBothSidesBack) {
  ASSERT_NE(Start(kOnePlayer + Press(90, 0, "b")), nullptr);
  RunThrough(89);
  ASSERT_EQ(Phase(0), IChooseCaptain::PHASE_READY);
  heard::Clear();
  RunThrough(91);
  EXPECT_EQ(Phase(1), IChooseCaptain::PHASE_IDLE);
  EXPECT_EQ(Phase(0), IChooseCaptain::PHASE_CHOOSING_SIDEKICK) << "side 0 back a phase";
  EXPECT_TRUE(Visible(Sidekicks(0)->mParentComponent));
  EXPECT_EQ(Sidekicks(0)->GetSelectedItem(), SK_CLANGOS) << "on its earlier choice";
  EXPECT_FALSE(Visible(m_Choose->mCaptainComponents[0]));
  EXPECT_EQ(m_Last, UPDATE_OK) << "the screen stays";
#if TZ_RELEASE
  // The grids closing and opening sound for their sides.
  EXPECT_EQ(heard::WorldPlays(), (std::vector<std::string>{"sfx_character_group_right_exit", kStayBack,
                                                           "sfx_character_group_left_enter", kStayBack}));
#else
  EXPECT_EQ(heard::WorldPlays(), (std::vector<std::string>{kStayBack, kStayBack}));
#endif
}

TEST_F(CaptainTest, TheSuperTeamSkipsTheSidekick) {
  // Set before Start, so that it is in force when the scene and its grids are created. Without it
  // the centre cell is refused, as the test of the locked centre shows.
  Config::Global().Set("givealltrophies", true);
  ASSERT_NE(Start(Plugged(0) + Press(30, 0, "down") + Press(32, 0, "right") + Press(34, 0, "a") + Press(60, 0, "b")),
            nullptr);
  RunThrough(33);
  ASSERT_EQ(Captains(0)->GetSelectedItem(), TEAM_DERIVEV);
  EXPECT_TRUE(Captains(0)->SelectedCell()->Active) << "unlocked";
  RunThrough(35);
  EXPECT_EQ(Phase(0), IChooseCaptain::PHASE_READY) << "no sidekick for the super team";
  EXPECT_EQ(m_Choose->mHomeAwayTeam[0], TEAM_DERIVEV);
  EXPECT_FALSE(Visible(Sidekicks(0)->mParentComponent));
  // The single A at frame 34 does both steps: it makes side 0 ready and hands the turn to side 1.
  EXPECT_EQ(Phase(1), IChooseCaptain::PHASE_CHOOSING_CAPTAIN);
  RunThrough(61);
  EXPECT_EQ(Phase(1), IChooseCaptain::PHASE_IDLE);
  // With an ordinary captain the same B reopens the sidekick grid. The super team never went
  // through that phase, so stepping back from ready lands on the captain.
  EXPECT_EQ(Phase(0), IChooseCaptain::PHASE_CHOOSING_CAPTAIN) << "back to the captain grid";
  EXPECT_TRUE(Visible(Captains(0)->mParentComponent));
  EXPECT_EQ(Captains(0)->GetSelectedItem(), TEAM_DERIVEV);
}

TEST_F(CaptainTest, BChoosingTheFirstCaptainLeaves) {
  ASSERT_NE(Start(Plugged(0) + Press(30, 0, "b") + Press(40, 0, "right") + Press(50, 0, "b")), nullptr);
  RunThrough(31);
  // B leaves even before any pad has joined. The fixture keeps updating after this result, so the
  // script can go on to join at frame 40 and press B again at 50.
  EXPECT_EQ(m_ResultAt[30], UPDATE_GO_BACK) << "no one has joined";
  RunThrough(41);
  ASSERT_EQ(m_Choose->mNumTotalPushedPlayers, 1);
  heard::Clear();
  RunThrough(51);
  EXPECT_EQ(m_ResultAt[50], UPDATE_GO_BACK) << "the only player backs out of side 0's captain";
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_back"});
}

// All four pads press in the same frame, so the places they get show the order in which the
// component reads them.
TEST_F(CaptainTest, JoinersAlternateSidesAndDriveTheirOwn) {
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Plugged(2) + Plugged(3) + Press(30, 0, "right") + Press(30, 1, "up") +
                  Press(30, 2, "down") + Press(30, 3, "left") + Press(40, 2, "right") + Press(42, 3, "up")),
            nullptr);
  RunThrough(31);
  ASSERT_EQ(m_Choose->mNumTotalPushedPlayers, 4);
  // Place i goes to pad i, and the side is the place modulo 2, giving 0, 1, 0, 1.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m_Choose->mAllPushedPlayers[i], static_cast<eFEINPUT_PAD>(i));
    EXPECT_EQ(m_Choose->mAllPushedPlayerSides[i], i % 2) << "home, away, home, away";
  }
  EXPECT_FALSE(m_Choose->mIsSinglePlayerInput);
  EXPECT_EQ(Phase(1), IChooseCaptain::PHASE_CHOOSING_CAPTAIN) << "the second joiner opens side 1";
  // The selections are read after the joining presses, which may themselves have moved them. The
  // checks below therefore look for a change and not for a named team.
  const eTeamID left = Captains(0)->GetSelectedItem();
  const eTeamID right = Captains(1)->GetSelectedItem();
  RunThrough(41);
  EXPECT_NE(Captains(0)->GetSelectedItem(), left) << "pad 3 drives the home side";
  EXPECT_EQ(Captains(1)->GetSelectedItem(), right);
  const eTeamID leftNow = Captains(0)->GetSelectedItem();
  RunThrough(43);
  EXPECT_EQ(Captains(0)->GetSelectedItem(), leftNow);
  EXPECT_NE(Captains(1)->GetSelectedItem(), right) << "pad 4 drives the away side";
}

TEST_F(CaptainTest, TheResultFrameWritesTheChoiceAndSkipsThePictures) {
  ASSERT_NE(Start(kOnePlayer), nullptr);
  RunThrough(63);
  ASSERT_EQ(Phase(0), IChooseCaptain::PHASE_READY);
  // Side 1 ready at once (its pictures read whole); the next frame ends.
  m_Choose->mCaptainGridComponents[1]->MoveHighlightToTarget(TEAM_POKKO);
  // Team and sidekick are stored before SetPhaseReady(1), so the side holds a full choice when the
  // next frame ends the screen.
  m_Choose->mHomeAwayTeam[1] = TEAM_POKKO;
  m_Choose->mHomeAwaySidekicks[1] = SK_SNOUTA;
  m_Choose->SetPhaseReady(1);
  // The load is already complete before the next frame runs. If the state is the same afterwards,
  // the picture step was skipped and not merely waiting for a read.
  ASSERT_EQ(m_Choose->mAsyncImage[1][0]->mLoadState, AsyncImage::LS_LOAD_COMPLETE);
  // m_Frame names the frame still to come, so RunThrough(resultRead) runs just that one and its
  // result is found under the same key.
  const int resultRead = m_Frame;
  RunThrough(resultRead);
  EXPECT_EQ(m_ResultAt[resultRead], UPDATE_GO_FORWARD);
  GameInfoManager* info = GameInfoManager::s_pInstance;
  EXPECT_EQ(info->GetTeam(0), TEAM_FENNET);
  EXPECT_EQ(info->GetTeam(1), TEAM_POKKO);
  EXPECT_EQ(info->GetSidekick(0), SK_CLANGOS);
  EXPECT_EQ(info->GetSidekick(1), SK_SNOUTA);
  EXPECT_EQ(info->GetPlayingSide(0), 0);
  EXPECT_EQ(info->GetPlayingSide(1), -1) << "only joined pads get a side";
  EXPECT_FALSE(m_Choose->mDidSwapCaptains[1]) << "no picture step in the result frame";
  EXPECT_EQ(m_Choose->mAsyncImage[1][0]->mLoadState, AsyncImage::LS_LOAD_COMPLETE);

  // Coming back to the choice steps side 1 back from ready.
  m_Choose->SetupForLastPhase(FE_PAD1_ID);
  // SetupForLastPhase is called directly, since m_Finished now keeps onUpdate from running the
  // component. Unlike B during side 1's captain choice, it leaves side 0 ready.
  EXPECT_EQ(Phase(1), IChooseCaptain::PHASE_CHOOSING_SIDEKICK);
  EXPECT_EQ(Phase(0), IChooseCaptain::PHASE_READY);
}

// Both sides start on Vantor, so side 0 taking it locks the cell under side 1's idle selection.
// The second A takes a sidekick and opens side 1, which must not start on a locked cell.
TEST_F(CaptainTest, AStartingSideWalksOffALockedSelection) {
  // Side 0 takes Vantor; side 1's selection, on Vantor, moves down to Belmo.
  ASSERT_NE(Start(Plugged(0) + Press(30, 0, "a") + Press(60, 0, "a")), nullptr);
  RunThrough(29);
  ASSERT_EQ(Captains(1)->GetSelectedItem(), TEAM_VANTOR);
  heard::Clear();
  RunThrough(61);
  ASSERT_EQ(Phase(1), IChooseCaptain::PHASE_CHOOSING_CAPTAIN);
  EXPECT_EQ(Captains(1)->GetSelectedItem(), TEAM_BELMO) << "one silent move down";
  // No direction was pressed, so the move must not sound like one. Contains is used because the
  // two A presses leave other sounds in the list.
  EXPECT_FALSE(Contains(heard::WorldPlays(), "sfx_option_scroll_down"));

  EXPECT_TRUE(Captains(1)->SelectedCell()->Active);
  EXPECT_FALSE(Captains(1)->FindCell(TEAM_VANTOR)->Active);
}

TEST_F(CaptainTest, SideOneChoosingMatchesTheReference) {
  ASSERT_NE(Start(kOnePlayer), nullptr);
  RunThrough(110);
  ASSERT_EQ(Phase(1), IChooseCaptain::PHASE_CHOOSING_CAPTAIN);
  // Checked before the shot, so that a portrait not yet swapped in fails here and not as an
  // unexplained pixel difference.
  ASSERT_TRUE(m_Choose->mDidSwapCaptains[0]);
  const tests::image::Image shot = Shot();
#if TZ_RELEASE
  // The release grid draws its locked cells black.
  const std::string reference = std::string(MD_TEST_SOURCE_DIR) + "/reference/choose_captain_release.png";
  const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/choose_captain_release";
#else
  const std::string reference = std::string(MD_TEST_SOURCE_DIR) + "/reference/choose_captain.png";
  const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/choose_captain";
#endif
  // The reference is read from the source tree, while the stem is a path in the build tree, named
  // separately for each build kind.
  const tests::image::CompareResult result = tests::image::CompareToReference(shot, reference, stem);
  EXPECT_TRUE(result.passed) << result.message;
}

#if TZ_RELEASE
// The release program drops a joined controller that is unplugged; the
// others keep their places in joining order.
TEST_F(CaptainTest, AnUnpluggedJoinerIsDropped) {
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Press(30, 0, "up") + Press(30, 1, "up") + "40 0 unplugged\n"), nullptr);
  RunThrough(31);
  ASSERT_EQ(m_Choose->mNumTotalPushedPlayers, 2);
  RunThrough(42);
  EXPECT_EQ(m_Choose->mNumTotalPushedPlayers, 1);
  // Pad 2 moves up from place 1 to place 0 but keeps side 1. The side is not worked out again from
  // the new place, which would give 0 % 2 = 0.
  EXPECT_EQ(m_Choose->mAllPushedPlayers[0], FE_PAD2_ID);
  EXPECT_EQ(m_Choose->mAllPushedPlayerSides[0], 1);
  // The freed place goes back to its empty markers, FE_ALL_PADS for the pad and -1 for the side.
  EXPECT_EQ(m_Choose->mAllPushedPlayers[1], FE_ALL_PADS);
  EXPECT_EQ(m_Choose->mAllPushedPlayerSides[1], -1);
}
#endif

}  // namespace
