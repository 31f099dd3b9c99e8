// The HUD over the disc's package: the clock's formats, colour, ticks and
// whistles, overtime, the scores, the team names, the power-up slots' flares
// and counts, and its picture (2-1 with 1:05 to play and a three-use power-up)
// against reference/hud.png through the shared compare helper (each channel
// within 8 on 99.5 % of the pixels).
#include <algorithm>
#include <string>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/fe/fefinder.h"
#include "global/src/ai/fielder.h"
#include "global/src/fe/frontend.h"
#include "sdk/hostio/hostio.h"
#include "tests/global/fe/overlay/matchoverlaystest.h"
#include "tests/support/fetestscenes.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

using namespace matchoverlaystest;
using tests::image::Image;

namespace {

using fetestscenes::kDt;
// Three minutes, read as "3:00". At and Overtime work out the timer from this value, so it has to
// equal the match tuning's fGameDuration; a test that changes the tuning puts kLength back before
// it counts on.
constexpr f32 kLength = 180.0f;

// Drives the HUD by writing the match state straight into the globals and running a frame, then
// reads back what the HUD wrote into its text and image instances. At and Overtime set the clock;
// Clock, ClockColour, Score and Slide read the result.
class HUDTest : public MatchOverlaysTest {
protected:
  void SetUp() override {
    MatchOverlaysTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the overlays would be started on a half-built fixture.
    if (HasFatalFailure()) return;
    m_pHUD = StartMatchOverlays();
    ASSERT_NE(m_pHUD, nullptr);
  }

  // One frame with the match clock at `left` seconds to play.
  void At(f32 left) {
    // The match timer counts up from 0 and the HUD shows the length minus it: 65.5 s to play is a
    // timer of 114.5. The timer is written before the frame so that this frame already shows it.
    g_pGame->m_pGameClock->m_fTimer = kLength - left;
    Frame(kDt);
  }
  // Into overtime, `over` seconds past the length.
  void Overtime(f32 over) {
    // The flag stays set after the call, so a test that returns to normal time has to clear it
    // before it calls At.
    StatsTracker::s_pInstance->mIsOvertime = true;
    g_pGame->m_pGameClock->m_fTimer = kLength + over;
    Frame(kDt);
  }
  // Gives a readable word for a missing instance, so that a failed lookup shows as a text mismatch
  // and not as a crash.
  std::string Clock(int copy = 0) const {
    const TLTextInstance* clock = m_pHUD->m_pTextInstanceClock[copy];
    return clock != nullptr ? Narrow(clock->m_wcUserString) : "<no clock>";
  }
  tzColour ClockColour(int copy = 0) const { return m_pHUD->m_pTextInstanceClock[copy]->GetColour(); }
  // The warning red is matched exactly on all four channels, alpha included.
  static bool IsWarning(const tzColour& c) {
    return c.c[0] == 204 && c.c[1] == 51 && c.c[2] == 51 && c.c[3] == 255;
  }
  // The entries are the side plus 2 for the slid-out copy: side 1 is written to entries 1 and 3. A
  // missing instance and a null text both read as "", so an expected "" means that nothing has
  // been written, not that the instance exists.
  std::string Score(int entry) const {
    const TLTextInstance* text = m_pHUD->m_pTextInstanceScore[entry];
    return text != nullptr && text->m_wcUserString != nullptr ? Narrow(text->m_wcUserString) : "";
  }
  // Keeps one entry for each matching sound heard, so the size of the result is how often it
  // played since Heard was last cleared.
  std::vector<Audio::eWorldSFX> Sounds(Audio::eWorldSFX only) const {
    std::vector<Audio::eWorldSFX> out;
    for (const HeardSound& s : Heard()) {
      if (s.sound == only) out.push_back(s.sound);
    }
    return out;
  }
  // A slide carries the hash of its name, so the known names are hashed and compared. "" means no
  // component or no active slide, "?" a slide that is none of the three.
  static std::string Slide(const TLComponentInstance* c) {
    if (c == nullptr || c->GetActiveSlide() == nullptr) return "";
    const u32 h = c->GetActiveSlide()->m_hashID;
    for (const char* name : {"1", "X3", "X5"}) {
      if (h == tzStringLowerHash(name)) return name;
    }
    return "?";
  }
  // Frames run until the slot's icon shows, at most `limit`; the count.
  int FramesUntilIconShows(int index, int limit) {
    // The count starts at 1 because a frame runs before the icon is looked at: an icon that is
    // already showing gives 1, not 0. The -1 for running out of frames cannot be mistaken for a
    // count.
    for (int frames = 1; frames <= limit; ++frames) {
      Frame(kDt);
      if (m_pHUD->m_pImagePowerUps[index]->IsVisible()) return frames;
    }
    return -1;
  }

  HUDOverlay* m_pHUD = nullptr;
};

TEST_F(HUDTest, EveryInstanceOfThePackageIsFound) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(m_pHUD->m_pTextInstanceClock[i], nullptr);
    EXPECT_NE(m_pHUD->mSuddenDeath[i], nullptr);
  }
  // Two sides in two copies, one for the slid-in and one for the slid-out HUD.
  for (int i = 0; i < 4; ++i) EXPECT_NE(m_pHUD->m_pTextInstanceScore[i], nullptr) << i;
  // Four slots in two copies. A slot's index is the team times 2 plus its place in the team's
  // list, so team 1's second slot is 3; HUD_OUT_COPY added to it gives the slid-out copy.
  for (int i = 0; i < 8; ++i) {
    EXPECT_NE(m_pHUD->m_pImagePowerUps[i], nullptr) << i;
    EXPECT_NE(m_pHUD->m_pImageFlares[i], nullptr) << i;
    EXPECT_NE(m_pHUD->m_pPowerupTextComponents[i], nullptr) << i;
    EXPECT_FALSE(m_pHUD->m_pImageFlares[i]->IsVisible()) << "flares start hidden";
  }
  for (FETextureResource* t : {m_pHUD->m_pStar, m_pHUD->m_pShellGreen, m_pHUD->m_pShellRed, m_pHUD->m_pBanana,
                               m_pHUD->m_pMushroom, m_pHUD->m_pShellBlue, m_pHUD->m_pBlastik, m_pHUD->m_pShellSpike,
                               m_pHUD->m_pGrindel}) {
    EXPECT_NE(t, nullptr);
  }
  // The null checks above would still pass if the lookups all returned one and the same texture.
  EXPECT_NE(m_pHUD->m_pStar, m_pHUD->m_pShellRed) << "each power-up its own texture";
  EXPECT_FALSE(m_pHUD->mSuddenDeath[0]->IsVisible());
  EXPECT_NE(m_pHUD->mAsyncImage[0], nullptr);
  EXPECT_NE(m_pHUD->mAsyncImage[1], nullptr);
  EXPECT_EQ(HUDSlide(m_pHUD), "OUT");
}

TEST_F(HUDTest, TheClockCountsDownInMinutesThenInTenthsAndTurnsRedAtThirtySeconds) {
  At(kLength);
  EXPECT_EQ(Clock(0), "3:00");
  EXPECT_EQ(Clock(1), "3:00") << "both copies";
  EXPECT_FALSE(IsWarning(ClockColour()));
  // The half second is cut off, not rounded: 65.5 reads as 65, which is 1:05, and the 5 needs its
  // leading zero.
  At(65.5f);
  EXPECT_EQ(Clock(), "1:05") << "two-digit seconds";
  At(30.01f);
  EXPECT_EQ(Clock(), "0:30");
  EXPECT_FALSE(IsWarning(ClockColour()));
  // The two limits differ at exactly 30: the colour changes at 30.0 and below, the tenths begin
  // strictly below it. 30.01 and 30.0 therefore show the same text in different colours.
  At(30.0f);
  EXPECT_EQ(Clock(), "0:30") << "30.0 is not below 30: minutes still";
  EXPECT_TRUE(IsWarning(ClockColour(0)));
  EXPECT_TRUE(IsWarning(ClockColour(1)));
  // Tenths are cut off too. Rounding would give 30.0 here and 4.3 for the 4.25 below.
  At(29.95f);
  EXPECT_EQ(Clock(), "29.9");
  At(4.25f);
  EXPECT_EQ(Clock(), "4.2");
}

TEST_F(HUDTest, TheClockIsTheMatchClockOverTheTunedLength) {
  // The length is the match tuning's; the match's own length (3 hours in
  // training) is not what the HUD counts down from.
  g_pGame->m_pGameTweaks->fGameDuration = 90.0f;
  Frame(kDt);
  EXPECT_EQ(Clock(), "1:30");
  g_pGame->m_pGameTweaks->fGameDuration = kLength;

  // The match clock runs in gameplay and the HUD counts down with it, frame by
  // frame of match play; stopped (a goal, the next kick-off) the HUD holds.
  g_pGame->m_pGameClock->Start();
  // 125 frames of 0.02 s are 2.5 s, so 177.5 s remain and read as 2:57. The clock manager is
  // updated before the HUD's frame so that the HUD sees this frame's time.
  for (int frame = 0; frame < 125; ++frame) {
    ClockManager::Update(kDt);
    Frame(kDt);
  }
  EXPECT_NEAR(g_pGame->GetGameTime(), 2.5f, 1e-3f);
  EXPECT_EQ(Clock(), "2:57");
  g_pGame->m_pGameClock->Stop();
  // Two more seconds of frames: a clock that was still running would leave 175.5 s and read 2:55.
  for (int frame = 0; frame < 100; ++frame) {
    ClockManager::Update(kDt);
    Frame(kDt);
  }
  EXPECT_EQ(Clock(), "2:57");
  // Without a match the HUD reads a clock at 0 of no length.
  delete g_pGame;
  // The HUD's clock functions test this pointer for a missing match, so it must not be left
  // pointing at the deleted game.
  g_pGame = nullptr;
  EXPECT_FLOAT_EQ(GameClockTime(), 0.0f);
  EXPECT_FLOAT_EQ(GameClockTunedLength(), 0.0f);
  // With a length of 0 a plain division of time by length would not give a usable number, so 0 is
  // expected.
  EXPECT_FLOAT_EQ(GameClockNormalizedTime(), 0.0f);
}

TEST_F(HUDTest, TheClockGetsItsColourBackWhenItIsAtTheFullLengthAgain) {
  At(10.0f);
  ASSERT_TRUE(IsWarning(ClockColour()));
  // Going back to the full length is what restores the colour, and it also clears the flag that
  // records the change, so that a later countdown can turn the clock red again.
  At(kLength);
  EXPECT_FALSE(IsWarning(ClockColour()));
  EXPECT_EQ(m_pHUD->mClockColourChanged, 0);
}

TEST_F(HUDTest, TheCountdownTicksIntoFourThreeTwoOneAndZero) {
  // Steps of 0.02 s keep each tenth on the clock for about five frames, so the whole seconds all
  // get shown. The clamp holds the last half second at exactly 0, which proves that the tick at
  // zero is not repeated while the clock stands there.
  for (f32 left = 6.0f; left > -0.5f; left -= kDt) At(std::max(left, 0.0f));
  // One tick each for 4, 3, 2, 1 and 0. The run starts at 6, so the missing sixth tick shows that
  // reaching 5 is silent.
  EXPECT_EQ(Sounds(Audio::WORLDSFX_HUD_CLOCK_COUNT).size(), 5u);
  ASSERT_FALSE(Heard().empty());
  EXPECT_FLOAT_EQ(Heard().front().volume, 100.0f);
  EXPECT_FLOAT_EQ(Heard().front().pan, 100.0f);
  EXPECT_TRUE(Heard().front().track);

  // A frame that jumps over the whole second, from its tenths to the next
  // second's, does not tick.
  Heard().clear();
  At(kLength);
  // These two frames read 3.1 and 2.9, so the clock at 3.0 is never seen.
  At(3.15f);
  At(2.95f);
  EXPECT_TRUE(Sounds(Audio::WORLDSFX_HUD_CLOCK_COUNT).empty());
}

TEST_F(HUDTest, TheFullTimeWhistlesOnlyWithUnequalScores) {
  g_pTeams[0]->m_nScore = 2;
  g_pTeams[1]->m_nScore = 1;
  // The last second passes in small steps, and the clamp makes sure that a frame lands on exactly
  // 0 in spite of rounding in the subtraction.
  for (f32 left = 1.0f; left > -0.1f; left -= kDt) At(std::max(left, 0.0f));
  // This run also ticks at the whole seconds, so the ticks are taken out of the total first. It is
  // an ASSERT because the checks below index three whistles.
  ASSERT_EQ(Heard().size() - Sounds(Audio::WORLDSFX_HUD_CLOCK_COUNT).size(), 3u);
  std::vector<HeardSound> whistles;
  for (const HeardSound& s : Heard()) {
    if (s.sound != Audio::WORLDSFX_HUD_CLOCK_COUNT) whistles.push_back(s);
  }
  EXPECT_EQ(whistles[0].sound, Audio::WORLDSFX_HUD_WHISTLE_PLAY_START);
  EXPECT_FLOAT_EQ(whistles[0].delay, 0.0f);
  EXPECT_EQ(whistles[1].sound, Audio::WORLDSFX_HUD_WHISTLE_PLAY_START);
  // The three whistles are asked for at once and spaced by their delays, not by later frames, so
  // they need no further update of the HUD.
  EXPECT_FLOAT_EQ(whistles[1].delay, 0.5f);
  EXPECT_EQ(whistles[2].sound, Audio::WORLDSFX_HUD_WHISTLE_PLAY_STOP);
  EXPECT_FLOAT_EQ(whistles[2].delay, 1.0f);

  // Level: no whistle.
  Heard().clear();
  g_pTeams[1]->m_nScore = 2;
  // Back to the full length, so that the clock comes down to zero a second time and the level
  // score is the only difference from the run above.
  At(kLength);
  for (f32 left = 1.0f; left > -0.1f; left -= kDt) At(std::max(left, 0.0f));
  EXPECT_TRUE(Sounds(Audio::WORLDSFX_HUD_WHISTLE_PLAY_START).empty());
  EXPECT_TRUE(Sounds(Audio::WORLDSFX_HUD_WHISTLE_PLAY_STOP).empty());
}

TEST_F(HUDTest, OvertimeCountsUpInRedWithSuddenDeathAndStopsAt59999Seconds) {
  At(0.0f);
  Overtime(0.0f);
  EXPECT_EQ(Clock(), "0:00");
  EXPECT_TRUE(IsWarning(ClockColour()));
  EXPECT_TRUE(m_pHUD->mSuddenDeath[0]->IsVisible());
  EXPECT_TRUE(m_pHUD->mSuddenDeath[1]->IsVisible());
  // 3.5 s over is cut to 3. Below 30 s normal time would show tenths; overtime keeps to minutes
  // and seconds.
  Overtime(3.5f);
  EXPECT_EQ(Clock(), "0:03") << "minutes and seconds, no tenths";
  Overtime(75.0f);
  EXPECT_EQ(Clock(), "1:15");
  Heard().clear();
  // Half-second steps from 1:15 to 1:29 land on whole seconds again and again without a tick. The
  // list is cleared first, because the frames before may have sounded.
  for (f32 over = 75.0f; over < 90.0f; over += 0.5f) Overtime(over);
  EXPECT_TRUE(Sounds(Audio::WORLDSFX_HUD_CLOCK_COUNT).empty()) << "no ticks in overtime";
  // The value is held at 59999, the largest that fits three digits of minutes: 999 times 60 plus
  // 59.
  Overtime(70000.0f);
  EXPECT_EQ(Clock(), "999:59") << "59999 s";
  // Sudden death follows the overtime flag, so the flag is cleared before the frame that has to
  // hide it.
  StatsTracker::s_pInstance->mIsOvertime = false;
  At(10.0f);
  EXPECT_FALSE(m_pHUD->mSuddenDeath[0]->IsVisible());
}

#if !TZ_RELEASE
TEST_F(HUDTest, AScoreIsWrittenOnlyWhenItChanges) {
  At(kLength);
  // The score is still the 0 the HUD started with, so there is no change and nothing is written,
  // not even "0".
  EXPECT_EQ(Score(0), "") << "the authored text until the first goal";
  g_pTeams[1]->m_nScore = 1;
  At(kLength);
  EXPECT_EQ(Score(1), "1");
  EXPECT_EQ(Score(3), "1") << "slid-out copy";
  EXPECT_EQ(Score(0), "");
}
#else
TEST_F(HUDTest, ScoresComeFromTheGoalsAndCountUpAStepEveryHalfSecondOncePlayResumes) {
  At(kLength);
  // A team's score alone is not enough: the frame after it leaves the text as it was. The display
  // starts counting after the goal and the kick-off below.
  g_pTeams[1]->m_nScore = 2;
  At(kLength);
  EXPECT_EQ(Score(1), "") << "not read from the team";
  SendGoal(0);
  Send(GE_KICKOFF);
  // A step is due at 0.5 s, which is 25 frames of 0.02 s. Twenty frames stop short of it and six
  // more pass it, so the check does not hang on rounding at the limit.
  for (int i = 0; i < 20; ++i) At(kLength);   // 0.4 s
  EXPECT_EQ(Score(1), "");
  for (int i = 0; i < 6; ++i) At(kLength);    // 0.52 s
  EXPECT_EQ(Score(1), "1");
  EXPECT_EQ(Score(3), "1");
  for (int i = 0; i < 25; ++i) At(kLength);   // 1.02 s
  EXPECT_EQ(Score(1), "2") << "the second goal half a second later";
  EXPECT_EQ(Score(0), "");

  Send(GE_PRESENTATION_FINISHED);
  // Both sides are written, although side 0 never scored and had no text until now, and no further
  // clock frame is needed for it.
  EXPECT_EQ(Score(1), "0") << "the end of the match resets both";
  EXPECT_EQ(Score(0), "0");
}

TEST_F(HUDTest, OvertimeSoundsOnceAsItBegins) {
  At(0.0f);
  // Drops whatever the frame at zero sounded, so that the count below belongs to overtime alone.
  Heard().clear();
  Overtime(0.1f);
  // A second overtime frame, to show that the whistle belongs to the change into overtime and not
  // to being in it.
  Overtime(2.0f);
  EXPECT_EQ(Sounds(Audio::WORLDSFX_HUD_WHISTLE_PLAY_START).size(), 1u);
}

TEST_F(HUDTest, SwappedPowerUpsTradeTheirDisplaysWithoutAFreshFlare) {
  // One frame with empty slots makes them wait for a new power-up; it is this wait that makes the
  // next one flare.
  Frame(kDt);
  g_pTeams[0]->m_ePowerupList[0] = {POWER_UP_STAR, 1};
  // 30 frames are more than the 22 that slot 0 needs to show its icon, so its flare is over before
  // slot 1 begins.
  for (int i = 0; i < 30; ++i) Frame(kDt);   // slot 0 steady
  g_pTeams[0]->m_ePowerupList[1] = {POWER_UP_BANANA, 1};
  Frame(kDt);   // slot 1 starts its flare
  ASSERT_GE(m_pHUD->mNumFlareCycles[1], 0);
  // The cycle count is kept so that the check can tell a flare that moved from one that started
  // again. -1 stands for no flare running.
  const s32 cycles = m_pHUD->mNumFlareCycles[1];
  // Only the display trades places here; the team's own list is left alone. No frame runs before
  // the checks, so they see the work of this call and nothing else.
  m_pHUD->SwapPowerUps(0);
  EXPECT_EQ(m_pHUD->mNumFlareCycles[0], cycles) << "the flare moved to slot 0";
  EXPECT_EQ(m_pHUD->mNumFlareCycles[1], -1);
  EXPECT_TRUE(m_pHUD->m_pImageFlares[0]->IsVisible());
  EXPECT_FALSE(m_pHUD->m_pImagePowerUps[0]->IsVisible());
  EXPECT_TRUE(m_pHUD->m_pImagePowerUps[1]->IsVisible());
  EXPECT_FALSE(m_pHUD->m_pImageFlares[1 + HUD_OUT_COPY]->IsVisible());
}
#endif

TEST_F(HUDTest, TeamNamesAreTheCaptainsAndTheMysteryTeamHasItsOwn) {
  FEPresentation* p = m_pHUD->m_pFEPresentation;
  // The IN and OUT slides hold their own name instances, so a name has to be looked up on the
  // slide that is meant.
  auto name = [&](const char* slide, const char* which) {
    return FEFinder<TLTextInstance, TLAT_TEXT>::Find(p, slide, "Layer", which);
  };
  ASSERT_NE(name("IN", "LEFT NAME"), nullptr);
  EXPECT_EQ(name("IN", "LEFT NAME")->m_LocStrId, tzStringLowerHash("NAME_VANTOR"));
  EXPECT_EQ(name("OUT", "RIGHT NAME")->m_LocStrId, tzStringLowerHash("NAME_BELMO"));
  EXPECT_NE(name("IN", "LEFT NAME")->m_OverloadFlags & TL_TEXT_OVERLOAD_LOC_STRING, 0u);

  GameInfoManager::s_pInstance->SetTeam(0, TEAM_DERIVEV);
  GameInfoManager::s_pInstance->SetTeam(1, TEAM_INVALID);
  // The teams changed after the HUD was built, so its creation step is run again to write the
  // names anew.
  m_pHUD->SceneCreated();
  EXPECT_EQ(name("IN", "LEFT NAME")->m_LocStrId, 0xFA6F322Bu);
  // An invalid team gets a fixed string of its own, so the slot is not left with the name of the
  // team before.
  EXPECT_EQ(name("OUT", "RIGHT NAME")->m_LocStrId, 0x094D126Fu);
  EXPECT_EQ(Narrow(g_pLocalization->GetString(0xFA6F322Bu)), "Derivev");
}

// CaptainIconPicture is static and works from its two arguments, so a plain TEST without the
// overlays is enough.
TEST(HUDCaptainIcons, EachTeamHasItsPictureAndHulgarFacesThePitchFromEitherSide) {
  struct Case {
    s32 team;
    int side;
    const char* picture;
  };
  // Hulgar is listed for both sides because his picture depends on the side: side 1 takes the one
  // ending in _r. The others are each tried on one side.
  const Case cases[] = {
      {TEAM_FENNET, 0, "fe/captain_icons/captain_icons_fennet"},
      {TEAM_HULGAR, 0, "fe/captain_icons/captain_icons_hg"},
      {TEAM_HULGAR, 1, "fe/captain_icons/captain_icons_hg_r"},
      {TEAM_BELMO, 1, "fe/captain_icons/captain_icons_belmo"},
      {TEAM_VANTOR, 0, "fe/captain_icons/captain_icons_vantor"},
      {TEAM_QUERRA, 1, "fe/captain_icons/captain_icons_querra"},
      {TEAM_SKELVIN, 0, "fe/captain_icons/captain_icons_skelvin"},
      {TEAM_GRUMBO, 1, "fe/captain_icons/captain_icons_grumbo"},
      {TEAM_POKKO, 0, "fe/captain_icons/captain_icons_pokko"},
      {TEAM_DERIVEV, 1, "fe/captain_icons/captain_icons_super"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.team);
    const char* picture = HUDOverlay::CaptainIconPicture(c.team, c.side);
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture, c.picture);
  }
  EXPECT_EQ(HUDOverlay::CaptainIconPicture(TEAM_INVALID, 0), nullptr);
  EXPECT_EQ(HUDOverlay::CaptainIconPicture(TEAM_NUM, 1), nullptr) << "no load for an id outside the teams";
}

TEST_F(HUDTest, ANewPowerUpFlaresTwentyOrThirtyFramesAndRaisesItsEventOnlySlidIn) {
  m_pHUD->SetSlideIn();
  Frame(kDt);   // both slots empty: each waits for its next power-up
  g_pTeams[0]->m_ePowerupList[0] = {POWER_UP_STAR, 1};
  // Events are queued until they are dispatched, so the old ones are flushed and then forgotten
  // before the counting begins.
  g_pEventManager->DispatchEvents();
  Dispatched().clear();
  const int slot0 = FramesUntilIconShows(0, 60);
  EXPECT_EQ(slot0, 22) << "the frame that starts it, 20 frames down, the frame that shows";
  g_pEventManager->DispatchEvents();
  EXPECT_EQ(std::count(Dispatched().begin(), Dispatched().end(), GE_POWERUP_DISPLAYED), 1);

  m_pHUD->SetSlideOut();
  Dispatched().clear();
  g_pTeams[1]->m_ePowerupList[1] = {POWER_UP_BANANA, 1};
  const int slot1 = FramesUntilIconShows(3, 60);
  // The same sum as slot 0 with a longer flare: one frame to start, 30 to count down, one to show.
  EXPECT_EQ(slot1, 32);
  g_pEventManager->DispatchEvents();
  EXPECT_EQ(std::count(Dispatched().begin(), Dispatched().end(), GE_POWERUP_DISPLAYED), 0) << "slid out: no event";
  EXPECT_EQ(static_cast<FEImage*>(m_pHUD->m_pImagePowerUps[3]->GetLibRefObject())->m_pFeTextureResource,
            m_pHUD->m_pBanana);

  // A power-up replacing another in a slot that never emptied shows at once.
  g_pTeams[1]->m_ePowerupList[1] = {POWER_UP_MUSHROOM, 1};
  Frame(kDt);
  EXPECT_TRUE(m_pHUD->m_pImagePowerUps[3]->IsVisible());
  EXPECT_FALSE(m_pHUD->m_pImageFlares[3]->IsVisible());
  EXPECT_EQ(static_cast<FEImage*>(m_pHUD->m_pImagePowerUps[3]->GetLibRefObject())->m_pFeTextureResource,
            m_pHUD->m_pMushroom);

  // Emptied: icon hidden, the next one flares again.
  g_pTeams[1]->m_ePowerupList[1] = {POWER_UP_NONE, 0};
  Frame(kDt);
  EXPECT_FALSE(m_pHUD->m_pImagePowerUps[3]->IsVisible());
  EXPECT_FALSE(m_pHUD->m_pImagePowerUps[3 + HUD_OUT_COPY]->IsVisible());
  // The flag is raised again by the empty frame, and a power-up that arrives while it is set gets
  // a flare. The replacement above had no empty frame before it and so had none.
  EXPECT_EQ(m_pHUD->mNewPowerUp[3], 1);
}

TEST_F(HUDTest, TheCountShowsOneX3OrX5) {
  struct Case {
    s32 count;
    const char* slide;
  };
  // The order matters: the count of 0 comes last and leaves the slide on "1", which the check for
  // a count of 4 below relies on.
  for (const Case& c : {Case{1, "1"}, Case{3, "X3"}, Case{5, "X5"}, Case{0, "1"}}) {
    SCOPED_TRACE(c.count);
    // The loop after this runs 40 frames, more than the longest flare measured in this file (32
    // frames), because the count stays at "1" until the flare ends.
    g_pTeams[0]->m_ePowerupList[1] = {POWER_UP_RED_SHELL, c.count};
    // Past the flare.
    for (int i = 0; i < 40; ++i) Frame(kDt);
    EXPECT_EQ(Slide(m_pHUD->m_pPowerupTextComponents[1]), c.slide);
    EXPECT_EQ(Slide(m_pHUD->m_pPowerupTextComponents[1 + HUD_OUT_COPY]), c.slide);
  }
  // A count of 4 leaves the slide as it was.
  g_pTeams[0]->m_ePowerupList[1] = {POWER_UP_RED_SHELL, 4};
  Frame(kDt);
  EXPECT_EQ(Slide(m_pHUD->m_pPowerupTextComponents[1]), "1");
  // While the flare runs the count shows "1".
  g_pTeams[0]->m_ePowerupList[1] = {POWER_UP_NONE, 0};
  // The empty frame is needed: without it the five shells would replace the old power-up at once
  // and X5 would show without a flare.
  Frame(kDt);
  g_pTeams[0]->m_ePowerupList[1] = {POWER_UP_RED_SHELL, 5};
  Frame(kDt);
  EXPECT_EQ(Slide(m_pHUD->m_pPowerupTextComponents[1]), "1");
}

TEST_F(HUDTest, TheDeveloperSwitchKeepsTheHUDHidden) {
  Send(GE_KICKOFF);
  g_hudVisible = false;
  Frame(kDt);
  EXPECT_FALSE(m_pHUD->m_bVisible);
  // The switch is a global that outlives the test, so it is put back. The check above is an
  // EXPECT, which lets this line run even when it fails.
  g_hudVisible = true;
}

TEST_F(HUDTest, TheTutorialHidesTheClockAndLeavesItAlone) {
  GameInfoManager::s_pInstance->mIsInScorza101Mode = true;
  // The tutorial mode is set after the HUD was built, so the creation step is repeated under it.
  m_pHUD->SceneCreated();
  At(100.0f);
  EXPECT_FALSE(m_pHUD->m_pTextInstanceClock[0]->IsVisible());
  EXPECT_FALSE(m_pHUD->m_pTextInstanceClock[1]->IsVisible());
  // The second last shown still has its starting value although At ran a frame, so the update left
  // the clock alone and did not merely hide it.
  EXPECT_EQ(m_pHUD->mSeconds, 0xFFFFFFFFu) << "never written";
}

// ---- the picture ---------------------------------------------------------------------------

class HUDPictureTest : public HUDTest {
protected:
  // Two frames of the scenes; the second one's picture.
  Image Shot() {
    // The capture number names the file, so it is reset to make the next picture shot000.tga.
    glx_SetScreenCaptureCount(0);
    for (int frame = 0; frame < 2; ++frame) {
      glBeginFrame();
      fetestscenes::TestStack::SetViewMatrices();
      FESceneManager::s_pInstance->RenderActiveScenes();
      glEndFrame();
      // The request is made in the second frame, after it is drawn and before it is sent, so the
      // file holds that frame and the first one only warms up.
      if (frame == 1) glx_ScreenShot = true;
      glSendFrame();
    }
    Image image;
    std::string error;
    // An ASSERT cannot be used in a function that returns a value. A failed read therefore returns
    // the empty image, and the caller's check of the width stops the test.
    EXPECT_TRUE(tests::image::ReadImage((m_Host.Path() / "shot000.tga").string(), &image, &error)) << error;
    return image;
  }
  ScratchFolder m_Host;
};

TEST_F(HUDPictureTest, TheSlidInHUDMatchesTheReference) {
  // The screenshot is written under the host root, so this must point at the scratch folder before
  // Shot is called.
  ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
  g_pTeams[0]->m_nScore = 2;
  g_pTeams[1]->m_nScore = 1;
  g_pTeams[0]->m_ePowerupList[0] = {POWER_UP_GREEN_SHELL, 3};
  g_pTeams[1]->m_ePowerupList[0] = {POWER_UP_STAR, 1};
#if TZ_RELEASE
  // The release HUD takes the scores from the goals and counts them up once
  // play resumes.
  m_pHUD->UpdateScore();
#endif
  // The kick-off slides the HUD in. In the release build it also starts the scores counting: two
  // goals take two half-second steps, and the 60 frames below last 1.2 s.
  Send(GE_KICKOFF);
  // The slide in, the flares and the icons' pictures, well past all of them.
  for (int i = 0; i < 60; ++i) {
    // Setting the clock again in each frame holds it at 1:05 however many frames run.
    At(65.5f);
    // The file system is served once a frame so that the pictures still being read can arrive
    // before the shot.
    tzServiceFileSystem();
  }
  // The slide and the clock are checked first, so that a wrong state is reported as such and not
  // as a picture that differs.
  ASSERT_EQ(HUDSlide(m_pHUD), "IN");
  ASSERT_EQ(Clock(), "1:05");
  const Image shot = Shot();
  ASSERT_EQ(shot.width, 640);
  const std::string reference = std::string(MD_TEST_SOURCE_DIR) + "/reference/hud.png";
#if TZ_RELEASE
  // Both builds are held to the same reference; the separate stems keep the results of one from
  // overwriting the other's.
  const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/hud_release";
#else
  const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/hud";
#endif
  const tests::image::CompareResult result = tests::image::CompareToReference(shot, reference, stem);
  EXPECT_TRUE(result.passed) << result.message;
}

}  // namespace
