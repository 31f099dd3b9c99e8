// The cup hub and the cup cheater over the disc's packages: the league
// table of a four-team cup, the user's row, the round strip of a three-round
// cup, the bracket's slides, and the cheater's menu and counters.
#include <gtest/gtest.h>

#include "engine/global/src/core/format.h"
#include "global/src/fe/cup/cupcheaterscene.h"
#include "global/src/fe/cup/cuphubscene.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/feslidemenu.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/scrolltext.h"
#include "tests/global/fe/friendlyfixture.h"

namespace {

using friendlytest::FriendlyTest;

// The Start helpers write a cup straight into the game info that Info() returns, and the hub reads
// it when it is pushed. A test therefore starts its cup and makes its changes to rounds, points or
// scores first, and pushes the hub last. ShotNow is public so that the free function CompareShot
// can take a picture through the fixture.
class CupHubTest : public FriendlyTest {
public:
  tests::image::Image ShotNow() { return Shot(); }

protected:
  // A Mushroom cup of Vantor (the user's), Belmo, Grumbo and Pokko, at its start.
  void StartMushroomCup() {
    Info().SetMode(GM_MUSHROOM_CUP);
    eTeamID teams[4] = {TEAM_VANTOR, TEAM_BELMO, TEAM_GRUMBO, TEAM_POKKO};
    eSidekickID sidekicks[4] = {SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET};
    Info().SetUserSelectedCupTeam(TEAM_VANTOR);
    // No team count is passed along, so both arrays must hold at least as many entries as the
    // chosen mode's cup has teams, which is four here. With four teams each one meets three
    // others, which gives the three rounds the strip test counts on.
    Info().SetupRoundRobinSchedule(teams, sidekicks);
    // This takes the new cup to round 0, its first. The tests count from there: the strip's
    // highlight stands on round 0, and the cheater's first result goes into round 0.
    Info().IncreaseRoundNumber();
  }
  // For the hub at rest: the scene is run until it has settled, and only the handler is handed
  // back, so callers check it for null. The tests of the animated standings use Push directly,
  // because they have to watch the animation while it runs.
  CupHubScene* PushHub(SceneList scene) {
    auto* hub = Push<CupHubScene>(scene);
    Settle(hub);
    return hub;
  }
  // A six-team Flower cup of the same kind.
  void StartFlowerCup() {
    Info().SetMode(GM_FLOWER_CUP);
    eTeamID teams[6] = {TEAM_VANTOR, TEAM_BELMO, TEAM_GRUMBO, TEAM_POKKO, TEAM_QUERRA, TEAM_SKELVIN};
    eSidekickID sidekicks[6] = {SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET};
    Info().SetUserSelectedCupTeam(TEAM_VANTOR);
    // Six teams make five rounds, since each meets the five others; the five-round strip test
    // relies on that number.
    Info().SetupRoundRobinSchedule(teams, sidekicks);
    Info().IncreaseRoundNumber();
  }
  // A Gorath cup whose league has just ended with Vantor (the user's),
  // Belmo, Grumbo and Pokko on top: the semi-finals are set up.
  void StartGorathSemiFinals() {
    Info().SetMode(GM_GORATH_CUP);
    eTeamID teams[8] = {TEAM_VANTOR, TEAM_BELMO, TEAM_GRUMBO, TEAM_POKKO,
                        TEAM_QUERRA, TEAM_SKELVIN, TEAM_FENNET, TEAM_HULGAR};
    eSidekickID sidekicks[8] = {SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET};
    Info().SetUserSelectedCupTeam(TEAM_VANTOR);
    Info().SetupRoundRobinSchedule(teams, sidekicks);
    Info().IncreaseRoundNumber();
    // Four different totals leave no tie among the top four, so the semi-finalists are fixed. The
    // other four teams get no points here and stay behind them.
    const u16 points[4] = {12, 10, 8, 6};
    for (int k = 0; k < 4; ++k) Entry(teams[k])->mNumPoints = points[k];
    // Eight teams play seven rounds, numbered 0 to 6. The round number is set to the last one by
    // hand, so the next increase ends the league and sets up the semi-finals instead of moving to
    // another league round.
    Info().mCurrentCup->mRoundNumber = 6;
    Info().IncreaseRoundNumber();
  }
  // Searches by team, because a team's place in the stats list is not its id. The pointer leads to
  // the cup's live entry, so writing through it changes the standings the hub will show. It is
  // null for a team that does not play in the current cup.
  static TeamStats* Entry(eTeamID team) {
    for (int k = 0; k < Info().GetNumPlayingTeams(); ++k) {
      TeamStats* e = Info().pGetTeamStatsByIndex(static_cast<unsigned short>(k));
      if (e->mTeamIndex == team) return e;
    }
    return nullptr;
  }
  // Copies the game's zero-ended 16-bit text into a string that can be compared with u"" literals.
  // A null pointer gives an empty string, so a text that was never set shows up as a failed
  // comparison and not as a crash.
  static std::u16string Text(const unsigned short* text) {
    std::u16string out;
    for (const unsigned short* c = text; c != nullptr && *c != 0; ++c) out.push_back(char16_t(*c));
    return out;
  }
  static std::u16string Loc(const char* id) {
    // The looked-up string is kept in a local until Text has copied its characters out.
    OverlayString s = OverlayLocString(tzStringLowerHash(id));
    return Text(s.c_str());
  }
  // Looks only in the slide the component shows now. After a change of slide the element has to be
  // looked up again, since a pointer from before belongs to the old slide.
  static TLTextInstance* TextIn(TLComponentInstance* component, const char* name) {
    return FEFinder<TLTextInstance, TLAT_TEXT>::Find(component->GetActiveSlide(), name);
  }
  static TLInstance* ChildOf(TLComponentInstance* component, const char* name) {
    // The 0 stands where the other finders name an element type. This form serves for elements of
    // different kinds, such as the strip's images and its joiner, which is then cast to a
    // component.
    return FEFinder<TLInstance, 0>::Find(component->GetActiveSlide(), name);
  }
  static TLComponentInstance* Component(BaseSceneHandler* scene, const char* name) {
    return FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(scene->m_pFEPresentation->m_pActiveSlide, "Layer", name);
  }
};

TEST_F(CupHubTest, AFourTeamTableHidesItsLastFourRowsAndSits48UnitsLower) {
  StartMushroomCup();
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  ASSERT_EQ(hub->mHubState, HUB_LEAGUE);
  ASSERT_STREQ(hub->m_pFEPresentation->m_pActiveSlide->m_szName, "league");
  for (int k = 0; k < 8; ++k) {
    TLComponentInstance* row = Component(hub, HUB_ROWS[k]);
    ASSERT_NE(row, nullptr) << k;
    EXPECT_EQ(row->IsVisible(), k < 4) << k;
    // A hidden row has no entry in mAnimComponents, so code that walks the eight entries must
    // expect null from index 4 on in a four-team cup.
    EXPECT_EQ(hub->mAnimComponents[k] != nullptr, k < 4) << k;
  }
  // The package stands row 1 at 86 and the titles at 110; four teams fewer
  // move them 48 down.
  EXPECT_FLOAT_EQ(Component(hub, "row1")->GetPosition().y, 38.0f);
  EXPECT_FLOAT_EQ(Component(hub, "titles")->GetPosition().y, 62.0f);
  // At 0 points the human team is listed below the computer teams: the
  // user's row is the last, in the highlight colour.
  const TeamStats& last = hub->mAllTeamStats[hub->mStandingsIndices[3]];
  EXPECT_EQ(last.mTeamIndex, TEAM_VANTOR);
  auto* name = FEFinder<TLTextInstance, TLAT_TEXT>::Find(hub->mAnimComponents[3]->GetActiveSlide(), "team");
  ASSERT_NE(name, nullptr);
  const tzColour c = name->GetColour();
  EXPECT_EQ(c.c[0], 254);
  EXPECT_EQ(c.c[1], 238);
  EXPECT_EQ(c.c[2], 0);
  EXPECT_EQ(c.c[3], 255);
}

// Each program reads its own package: the release program's adds, on the
// layer of every view, the captain picture and the turning star (with the
// slide the hub sets it to); the development program's has neither.
TEST_F(CupHubTest, OnlyTheReleasePackageHoldsTheCaptainPictureAndTheStarOnEveryView) {
  StartMushroomCup();
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  ASSERT_NE(hub->m_pFEPresentation, nullptr);
  const char* views[5] = {HUB_LEAGUE_SLIDE_NAME, HUB_GORATH_SLIDE_NAME, HUB_KNOCKOUT8_SLIDE_NAME,
                          HUB_KNOCKOUT4_SLIDE_NAME, HUB_KNOCKOUT2_SLIDE_NAME};
  for (const char* view : views) {
    SCOPED_TRACE(view);
    FEPresentation* pres = hub->m_pFEPresentation;
    // The extra parentheses are needed: without them the comma between the template arguments
    // would split the macro's argument in two. The view is looked up by name in the presentation,
    // so views the hub is not showing are covered as well.
    ASSERT_NE((FEFinder<TLSlide, 0>::Find(pres, view)), nullptr);
    auto* star = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(pres, view, CUP_HUB_LAYER_NAME, "star rotation");
    auto* captain = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(pres, view, CUP_HUB_LAYER_NAME, "SKELVIN_L");
#if TZ_RELEASE
    // The star is asserted because the next lines call into it; the captain picture is only
    // compared, so an expectation is enough.
    ASSERT_NE(star, nullptr);
    EXPECT_NE(captain, nullptr);
    star->SetActiveSlide("Slide1");
    EXPECT_NE(star->GetActiveSlide(), nullptr);
#else
    EXPECT_EQ(star, nullptr);
    EXPECT_EQ(captain, nullptr);
#endif
  }
}

TEST_F(CupHubTest, AThreeRoundCupMarksSlots0_7And15AndHidesTheRest) {
  StartMushroomCup();
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  TLSlide* strip = Component(hub, CUP_PROGRESS_NAME)->GetActiveSlide();
  ASSERT_NE(strip, nullptr);
  for (int i = 0; i < HUB_PROGRESS_SLOTS; ++i) {
    TLInstance* image = FEFinder<TLInstance, 0>::Find(strip, PROGRESS_IMAGE_NAMES[i]);
    ASSERT_NE(image, nullptr) << i;
    // Three rounds are spread over the strip at slots 0, 7 and 15. Five rounds take every third
    // slot instead, 0, 3, 6, 9 and 12, as the Flower cup's test shows.
    EXPECT_EQ(image->IsVisible(), i == 0 || i == 7 || i == 15) << i;
  }
  // The highlight stands on round 0's marker.
  TLInstance* highlite = FEFinder<TLInstance, 0>::Find(strip, CUP_HIGHLIGHT_NAME);
  TLInstance* first = FEFinder<TLInstance, 0>::Find(strip, PROGRESS_IMAGE_NAMES[0]);
  ASSERT_NE(highlite, nullptr);
  EXPECT_FLOAT_EQ(highlite->GetPosition().x, first->GetPosition().x);
  EXPECT_TRUE(highlite->IsVisible());
}

TEST_F(CupHubTest, AGivesThePressingPadTheUsersSideAndReplacesTheHubByTheCupsChooseSides) {
  StartMushroomCup();
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  // All four pads start on side 0, so the -1 expected of pads 1 to 3 can only come from the hub
  // taking them off their side.
  for (unsigned short pad = 0; pad < 4; ++pad) Info().SetPlayingSide(pad, 0);
  // A on the first pad; the sides are read in the frame the hub goes (the
  // choose-sides scene places the pads anew from then on).
  ASSERT_TRUE(PADLoadScriptText("0 0 -\n1 0 a\n2 0 -\n", "press"));
  InitPads();
  // Stops at the first frame in which the hub is no longer alone on the stack, after three frames
  // at the latest. Running on for a fixed count could read the sides after the next scene has
  // changed them.
  for (int i = 0; i < 3 && Stack() == std::vector<SceneList>{SCENE_CUP_STANDINGS}; ++i) Frame();
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CHOOSE_SIDES_CUP});
  // The pad must land on the side where the user's team plays this match: side 0 if Vantor is the
  // match's first team, otherwise side 1. The schedule decides which, so the test asks instead of
  // assuming.
  EXPECT_EQ(Info().GetPlayingSide(0), Info().GetTeam(0) == TEAM_VANTOR ? 0 : 1);
  for (unsigned short pad = 1; pad < 4; ++pad) EXPECT_EQ(Info().GetPlayingSide(pad), -1) << pad;
}

TEST_F(CupHubTest, AFiveRoundCupMarksEveryThirdSlotWithTheJoinerOnSlide2) {
  StartFlowerCup();
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  TLSlide* strip = Component(hub, CUP_PROGRESS_NAME)->GetActiveSlide();
  for (int i = 0; i < HUB_PROGRESS_SLOTS; ++i) {
    TLInstance* image = FEFinder<TLInstance, 0>::Find(strip, PROGRESS_IMAGE_NAMES[i]);
    EXPECT_EQ(image->IsVisible(), i % 3 == 0 && i <= 12) << i;
  }
  auto* joiner = static_cast<TLComponentInstance*>(FEFinder<TLInstance, 0>::Find(strip, "progress_joiner"));
  EXPECT_STREQ(joiner->GetActiveSlide()->m_szName, "slide2");
}

// After round 0 of the Mushroom cup: Belmo won its game, the user's Vantor
// drew level on points with Grumbo; the animated hub starts from the stored
// standings and counts up to the new ones.
TEST_F(CupHubTest, TheAnimatedTableChangesOneNumberEveryFifthOfASecondThenSlidesTheRows) {
  StartMushroomCup();
  // Stores the table as it stands now as the old one. It has to come before Pokko's wins are
  // written: stored afterwards, the old and new tables would be equal and there would be nothing
  // to count up or slide.
  Info().SetPreviousTeamStats();
  Info().mCurrentCup->mRoundNumber = 1;
  Info().mCurrentCup->mGameNumber = 0;
  // Pokko, last at the start (the human is below the computer teams at 0
  // points only), wins twice: it rises from place 2 to place 0.
  TeamStats* pokko = Entry(TEAM_POKKO);
  ASSERT_NE(pokko, nullptr);
  pokko->mNumWins = 2;
  // Two points a win, so two wins make 4.
  pokko->mNumPoints = 4;
  auto* hub = Push<CupHubScene>(SCENE_CUP_STANDINGS_ANIM);
  ASSERT_NE(hub, nullptr);
  // The scene pointer is tested for null before its valid flag is read, because the scene is still
  // loading in the first frames. The wait ends when the counting phase begins, or after 100
  // frames, and the assertion below catches the second case.
  for (int i = 0; i < 100 && (hub->m_pFEScene == nullptr || !hub->m_pFEScene->m_bValid || !hub->mUpdatingStats); ++i) Frame();
  ASSERT_TRUE(hub->mUpdatingStats);
  int pokkoRow = -1;
  for (int k = 0; k < 4; ++k)
    if (hub->mAllTeamStats[hub->mStandingsIndices[k]].mTeamIndex == TEAM_POKKO) pokkoRow = k;
  ASSERT_EQ(pokkoRow, 2) << "the old order";
  // mOldStats holds the numbers now on display, by table row and then column: column 0 is the
  // wins, column 3 the points. A number jumps to its new value in one step, so the wins go from 0
  // to 2 without showing 1.
  EXPECT_EQ(hub->mOldStats[pokkoRow][0], 0);
  TLComponentInstance* row = hub->mAnimComponents[pokkoRow];
  const f32 startY = row->GetPosition().y;
  // Two numbers change (wins, then points), 0.2 s apart.
  int frames = 0;
  while (hub->mOldStats[pokkoRow][0] == 0 && frames < 100) {
    // The hub is updated directly with a fixed step, so the count of calls measures time exactly.
    hub->Update(0.02f);
    ++frames;
  }
  EXPECT_EQ(hub->mOldStats[pokkoRow][0], 2);
  EXPECT_EQ(hub->mOldStats[pokkoRow][3], 0) << "one number a step";
  int more = 0;
  while (hub->mOldStats[pokkoRow][3] == 0 && more < 100) {
    hub->Update(0.02f);
    ++more;
  }
  EXPECT_EQ(hub->mOldStats[pokkoRow][3], 4);
  // One change each 0.2 s at 0.02 s a step makes 10 steps; one step either way allows for rounding
  // in the summed time.
  EXPECT_GE(more, 9);
  EXPECT_LE(more, 11);
  // Then the rows slide, a unit a frame: two places are 47 units.
  while (hub->mDoAnimations && more < 400) {
    hub->Update(0.02f);
    ++more;
  }
  EXPECT_FALSE(hub->mDoAnimations);
  // The y axis points up: the titles at 62 stand above row 1 at 38. Pokko climbs from place 2 to
  // place 0, so its row's y grows by 47, or 23.5 a place.
  EXPECT_FLOAT_EQ(row->GetPosition().y - startY, 47.0f);
}

TEST_F(CupHubTest, BAsksWhetherToEndTheCupAndYesLeadsToTheMainMenu) {
  StartMushroomCup();
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  Press("b");
  ASSERT_EQ(Scenes().GetTopScene(), SCENE_POPUP_MENU);
  EXPECT_EQ(static_cast<FEPopupMenu*>(Scenes().GetTopHandler())->mType, POPUP_END_CUP);
  EXPECT_TRUE(Heard("sfx_back"));
  // Called on the hub directly in place of choosing yes in the popup. The popup is still open
  // above the hub at this point, and both must leave the stack.
  hub->ReturnToMainMenu();
  EXPECT_EQ(Scenes().GetTopScene(), SCENE_MAIN_MENU);
  EXPECT_FALSE(Scenes().IsOnStack(SCENE_CUP_STANDINGS));
  EXPECT_FALSE(Scenes().IsOnStack(SCENE_POPUP_MENU));
}

TEST_F(CupHubTest, AFinishedCupTakesNoBAndShowsTheALegend) {
  StartMushroomCup();
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_FINISHED;
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  EXPECT_STREQ(Component(hub, "buttons")->GetActiveSlide()->m_szName, "a");
  Press("b");
  // Comparing the whole stack shows that B neither opened the popup nor left the hub.
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_STANDINGS});
  // Without the trophy flag the cup ends on the bragging rights.
  Info().mDisplayTrophy[0] = false;
  Press("a");
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_BRAG});
}

// The news line on the first visit: the information, the next match, the
// qualification hint; the results have nothing to say and the cycle starts
// again.
TEST_F(CupHubTest, TheFirstVisitsNewsRunsInformationNextMatchHintThenInformationAgain) {
  StartMushroomCup();
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  CupTickerManager& ticker = hub->mTickerManager;
  ASSERT_NE(ticker.mTicker, nullptr);
  EXPECT_EQ(Text(ticker.mMessageBuffer), Loc("CUPHUB_TICKER_LEAGUE"));
  // Asks for the next message at once, so the test need not wait for the line to scroll through.
  ticker.CreateNewMessage();
  const std::u16string next = Text(ticker.mMessageBuffer);
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // beginning of the text. The rest names the teams and depends on the schedule.
  EXPECT_EQ(next.rfind(u"Next match: ", 0), 0u) << std::string(next.begin(), next.end());
  ticker.CreateNewMessage();
  EXPECT_EQ(Text(ticker.mMessageBuffer), Text(OverlayLocString(LOC_TICKER_NEXT_CUP_CLOSED).c_str()));
  ticker.CreateNewMessage();
  EXPECT_EQ(Text(ticker.mMessageBuffer), Loc("CUPHUB_TICKER_LEAGUE"));
}

// A forfeit stores -5 for the side that gave the game away; the results line
// prints it as no goals.
TEST_F(CupHubTest, TheResultsLinePrintsAForfeitsStoredScoreAsNoGoals) {
  StartMushroomCup();
  Info().mUserInfo.mIsFlowerCupUnlocked = true;
  Info().mUserInfo.mIsStarCupUnlocked = true;
  for (unsigned short g = 0; g < 2; ++g) {
    BasicGameInfo* game = Info().GetMatchupInfo(0, g);
    // Game 0 is stored as -5 to 3 and game 1 as 2 to 1. The line is expected to read 3-0 and 2-1:
    // the winner's goals come first even though the winner of game 0 is side 1, and the -5 becomes
    // 0.
    game->mFinalScore[0] = g == 0 ? GAMEINFO_FORFEIT_SCORE : 2;
    game->mFinalScore[1] = g == 0 ? 3 : 1;
  }
  Info().mCurrentCup->mRoundNumber = 1;
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  CupTickerManager& ticker = hub->mTickerManager;
  std::u16string results;
  // Looks at each message before asking for the next, so the one made when the hub opened counts
  // too. Six tries are allowed because the place of the results in the cycle is not assumed.
  for (int i = 0; i < 6 && results.empty(); ++i) {
    const std::u16string m = Text(ticker.mMessageBuffer);
    if (m.rfind(u"Last round: ", 0) == 0) results = m;
    ticker.CreateNewMessage();
  }
  ASSERT_FALSE(results.empty());
  EXPECT_NE(results.find(u" 3-0"), std::u16string::npos) << std::string(results.begin(), results.end());
  EXPECT_EQ(results.find(u"-5"), std::u16string::npos);
  EXPECT_NE(results.find(u" 2-1"), std::u16string::npos);
}

TEST_F(CupHubTest, TheSemiFinalBracketCrossesOnlyThePlayedPairingsLosers) {
  StartGorathSemiFinals();
  ASSERT_TRUE(Info().mDoingKnockout);
  ASSERT_EQ(Info().GetCurrentRoundNumber(), GAMEINFO_ROUND_SEMI_FINAL);
  // Pairing 0 played 2-1; pairing 1 not yet (0-0): no loser there.
  BasicGameInfo* semi0 = Info().GetMatchupInfo(GAMEINFO_ROUND_SEMI_FINAL, 0);
  semi0->mFinalScore[0] = 2;
  semi0->mFinalScore[1] = 1;
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  ASSERT_EQ(hub->mHubState, HUB_KNOCKOUT4);
  EXPECT_STREQ(hub->m_pFEPresentation->m_pActiveSlide->m_szName, "knockout4");
  for (int k = 0; k < 4; ++k) {
    TLComponentInstance* slot = hub->mAnimComponents[k];
    ASSERT_NE(slot, nullptr) << k;
    EXPECT_STREQ(slot->GetActiveSlide()->m_szName, "neutral") << k;
    TLInstance* cross = FEFinder<TLInstance, 0>::Find(slot->GetActiveSlide(), "theXfactor");
    ASSERT_NE(cross, nullptr);
    // Slot k belongs to pairing k / 2 and side k % 2. Pairing 0 ended 2-1, so side 1 lost, which
    // is slot 0 * 2 + 1 = 1. The 0-0 of pairing 1 has no loser and leaves slots 2 and 3 uncrossed.
    EXPECT_EQ(cross->IsVisible(), k == 1) << k;
    auto* name = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slot->GetActiveSlide(), "team");
    const BasicGameInfo* game = Info().GetMatchupInfo(GAMEINFO_ROUND_SEMI_FINAL, static_cast<unsigned short>(k / 2));
    EXPECT_EQ(name->m_LocStrId, GetLOCTeamName(game->mTeamIndex[k % 2])) << k;
  }
  EXPECT_EQ(hub->mAnimComponents[4], nullptr);
  // In "Move" the cross is never shown.
  hub->mAnimComponents[1]->SetActiveSlide("Move");
  EXPECT_FALSE(ChildOf(hub->mAnimComponents[1], "theXfactor")->IsVisible());
  // The round caption names the semi-finals.
  TLComponentInstance* message = Component(hub, "message");
  EXPECT_EQ(TextIn(message, "Text")->m_LocStrId, tzStringLowerHash("STANDINGS_SEMI"));
}

TEST_F(CupHubTest, AnAnimatedSemiFinalHoldsTheLosersTwoSecondsThenMovesTheWinnersOn) {
  StartGorathSemiFinals();
  for (unsigned short g = 0; g < 2; ++g) {
    BasicGameInfo* semi = Info().GetMatchupInfo(GAMEINFO_ROUND_SEMI_FINAL, g);
    // Pairing 0 ends 3-1 and pairing 1 ends 0-2. The winners are then in slots 0 and 3 and the
    // losers in slots 1 and 2, so each pairing sends on a different side.
    semi->mFinalScore[0] = g == 0 ? 3 : 0;
    semi->mFinalScore[1] = g == 0 ? 1 : 2;
  }
  // The final is set up only after both semi-final scores are written, since its two teams are the
  // winners of those games.
  Info().SetupKnockoutRound(GAMEINFO_ROUND_FINAL);
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_FINAL;
  Info().SetResultsOfLastUserGame(RESULT_USER_WINS);
  auto* hub = Push<CupHubScene>(SCENE_CUP_STANDINGS_ANIM);
  ASSERT_NE(hub, nullptr);
  // The current round is already the final, yet the animated hub opens on the four-team bracket,
  // because it first plays out the round that has just ended.
  ASSERT_EQ(hub->mHubState, HUB_KNOCKOUT4);
  for (int i = 0; i < 100 && !hub->mKnockoutLoserAnimations; ++i) Frame();
  ASSERT_TRUE(hub->mKnockoutLoserAnimations);
  // The losers: side 1 of pairing 0, side 0 of pairing 1.
  EXPECT_EQ(hub->mAnimatingKnockoutTeams[0], 1);
  EXPECT_EQ(hub->mAnimatingKnockoutTeams[1], 2);
  EXPECT_FALSE(Component(hub, "message")->IsVisible());
  int frames = 0;
  while (hub->mKnockoutLoserAnimations && hub->mSlideSwitchDelay > 0.0f && frames < 400) {
    Frame();
    ++frames;
    EXPECT_STREQ(hub->mAnimComponents[1]->GetActiveSlide()->m_szName, "eliminated");
  }
  // Two seconds at 0.02 s a frame are 100 frames; the tolerance of 0.05 s accepts 98 to 102.
  EXPECT_NEAR(frames * 0.02f, 2.0f, 0.05f);
  while (hub->mKnockoutLoserAnimations && frames < 400) {
    Frame();
    ++frames;
  }
  // The winners' slots play "Move", "vs" its second slide.
  EXPECT_EQ(hub->mAnimatingKnockoutTeams[0], 0);
  EXPECT_EQ(hub->mAnimatingKnockoutTeams[1], 3);
  // The slide is set as "Move" but its stored name reads "move": names must be compared in lower
  // case.
  EXPECT_STREQ(hub->mAnimComponents[0]->GetActiveSlide()->m_szName, "move");
  EXPECT_STREQ(Component(hub, "vs")->GetActiveSlide()->m_szName, "slide2");
  while (hub->mDoAnimations && frames < 600) {
    Frame();
    ++frames;
  }
  ASSERT_FALSE(hub->mDoAnimations);
  TLComponentInstance* message = Component(hub, "message");
  EXPECT_TRUE(message->IsVisible());
  EXPECT_FLOAT_EQ(message->GetPosition().y, 60.0f);
  EXPECT_EQ(TextIn(message, "Text")->m_LocStrId, tzStringLowerHash("STANDINGS_FINAL"));
  EXPECT_EQ(hub->mHubState, HUB_KNOCKOUT4) << "the four-team bracket stays";
}

TEST_F(CupHubTest, TheFinalsAnimationNamesTheWinnerAndHidesItsBox) {
  StartGorathSemiFinals();
  Info().SetupKnockoutRound(GAMEINFO_ROUND_FINAL);
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_FINAL;
  BasicGameInfo* final = Info().GetMatchupInfo(GAMEINFO_ROUND_FINAL, 0);
  final->mFinalScore[0] = 1;
  final->mFinalScore[1] = 4;
  // The semi-finals have no scores in this test, so the champion is read from the final's own
  // pairing and not assumed. Side 1 wins it 4-1.
  const eTeamID champion = final->mTeamIndex[1];
  Info().mCurrentCup->mRoundNumber = GAMEINFO_ROUND_FINISHED;
  Info().SetResultsOfLastUserGame(RESULT_USER_WINS);
  auto* hub = Push<CupHubScene>(SCENE_CUP_STANDINGS_ANIM);
  ASSERT_NE(hub, nullptr);
  ASSERT_EQ(hub->mHubState, HUB_KNOCKOUT2);
  for (int i = 0; i < 600 && (hub->m_pFEScene == nullptr || hub->mDoAnimations); ++i) Frame();
  ASSERT_FALSE(hub->mDoAnimations);
  TLComponentInstance* message2 = Component(hub, "message2");
  EXPECT_TRUE(message2->IsVisible());
  const std::u16string expected = Text(Format(OverlayLocString(tzStringLowerHash("STANDINGS_WINNER")),
                                              OverlayTeamName(champion)).c_str());
  // The first of the table's cell buffers holds the winner's sentence here, as the final's view
  // has no table to fill.
  EXPECT_EQ(Text(hub->mColumnsByRowsBuffers[0][0]), expected);
  EXPECT_FALSE(hub->mAnimComponents[1]->IsVisible());
  EXPECT_TRUE(hub->mAnimComponents[0]->IsVisible());
}

// The pictures: the Mushroom cup's table at round 1 and the Gorath cup's
// semi-final bracket, after their slides and the news line have run a while.
void CompareShot(CupHubTest& test, const char* name) {
#if TZ_RELEASE
  // The two programs draw from different packages, so each compares with a picture of its own.
  const std::string file = std::string(name) + "_release";
#else
  const std::string file = name;
#endif
  const tests::image::Image shot = test.ShotNow();
  const tests::image::CompareResult result = tests::image::CompareToReference(
      shot, std::string(MD_TEST_SOURCE_DIR) + "/reference/" + file + ".png", std::string(MD_TEST_BINARY_DIR) + "/" + file);
  EXPECT_TRUE(result.passed) << result.message;
}

TEST_F(CupHubTest, TheTableAtRoundOneMatchesTheReference) {
  StartMushroomCup();
  Entry(TEAM_BELMO)->mNumWins = 1;
  Entry(TEAM_BELMO)->mNumPoints = 2;
  Entry(TEAM_VANTOR)->mNumWins = 1;
  Entry(TEAM_VANTOR)->mNumPoints = 2;
  Entry(TEAM_GRUMBO)->mNumOTLosses = 1;
  Entry(TEAM_GRUMBO)->mNumPoints = 1;
  Entry(TEAM_POKKO)->mNumLosses = 1;
  Info().mCurrentCup->mRoundNumber = 1;
  *Info().mCurrentCup->GetRoundResults(0) = 0;
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  // The news line moves with every frame, so the picture depends on this exact count. Another
  // number here needs a new reference picture.
  Frames(20);
  CompareShot(*this, "cup_hub");
}

TEST_F(CupHubTest, TheSemiFinalBracketMatchesTheReference) {
  StartGorathSemiFinals();
  // The league's seven rounds: won, won, lost, won, lost in overtime, won, won.
  const s8 results[7] = {0, 0, 1, 0, 2, 0, 0};
  // Once the knockout is on, the league's rounds are found in mPreviousCup and no longer in
  // mCurrentCup. The stored codes are 0 for a win, 1 for a loss and 2 for a loss in overtime.
  for (int r = 0; r < 7; ++r) *Info().mPreviousCup->GetRoundResults(r) = results[r];
  CupHubScene* hub = PushHub(SCENE_CUP_STANDINGS);
  ASSERT_NE(hub, nullptr);
  ASSERT_EQ(hub->mHubState, HUB_KNOCKOUT4);
  Frames(20);
  CompareShot(*this, "cup_bracket");
}

class CupCheaterTest : public FriendlyTest {};

TEST_F(CupCheaterTest, AHomeWinRecordsTheRoundAndTheStoreShowsTheAnimatedHub) {
  Info().SetMode(GM_MUSHROOM_CUP);
  eTeamID teams[4] = {TEAM_VANTOR, TEAM_BELMO, TEAM_GRUMBO, TEAM_POKKO};
  eSidekickID sidekicks[4] = {SK_NIBBET, SK_NIBBET, SK_NIBBET, SK_NIBBET};
  Info().SetUserSelectedCupTeam(TEAM_VANTOR);
  Info().SetupRoundRobinSchedule(teams, sidekicks);
  Info().IncreaseRoundNumber();
  Info().DetermineNextMatchups(3);
  // Read before the cheater runs, because its entry moves the cup on to the next round and with it
  // to another match.
  const bool userHome = Info().GetTeam(0) == TEAM_VANTOR;
  auto* cheater = Push<CupCheaterScene>(SCENE_CUP_CHEATER);
  ASSERT_TRUE(Settle(cheater));
  Press("down");
  ASSERT_EQ(cheater->m_SlideMenu->m_currentSlide, 1);
  Press("a");
  EXPECT_TRUE(Scenes().IsOnStack(SCENE_CUP_STANDINGS_ANIM));
  EXPECT_FALSE(Scenes().IsOnStack(SCENE_CUP_CHEATER));
  // Entry 1 lets the home side win. That is the user's win, stored as 0, if Vantor is at home, and
  // the user's loss, stored as 1, if not.
  EXPECT_EQ(*Info().mCurrentCup->GetRoundResults(0), userHome ? 0 : 1);
  EXPECT_EQ(Info().GetCurrentRoundNumber(), 1) << "the round's other game simulated, the next round is up";
}

TEST_F(CupCheaterTest, AOnACounterEntryDoesNothingAndPlaysNoSound) {
  auto* cheater = Push<CupCheaterScene>(SCENE_CUP_CHEATER);
  ASSERT_TRUE(Settle(cheater));
  for (int i = 0; i < 5; ++i) Press("down");
  ASSERT_EQ(cheater->m_SlideMenu->m_currentSlide, 5);
  // Forgets the sounds of moving through the menu, so that only the press of A is judged.
  heard::Clear();
  Press("a");
  EXPECT_FALSE(Heard("sfx_accept"));
  EXPECT_TRUE(Scenes().IsOnStack(SCENE_CUP_CHEATER));
}

TEST_F(CupCheaterTest, UpWrapsToTheLastEntryAndLeftNeverTakesACounterBelowZero) {
  Config::Global().Set("cupcheat", true);
  auto* cheater = Push<CupCheaterScene>(SCENE_CUP_CHEATER);
  ASSERT_TRUE(Settle(cheater));
  ASSERT_NE(cheater->m_SlideMenu, nullptr);
  EXPECT_EQ(cheater->m_SlideMenu->m_currentSlide, 0);
  Press("up");
  // The menu has nine entries, 0 to 8, so up from 0 wraps to 8 and three more presses reach 5.
  EXPECT_EQ(cheater->m_SlideMenu->m_currentSlide, 8);
  Press("up");
  Press("up");
  Press("up");
  EXPECT_EQ(cheater->m_SlideMenu->m_currentSlide, 5) << "the goals counter";
  Press("left");
  EXPECT_EQ(cheater->mSniper, 0);
  Press("right");
  Press("right");
  EXPECT_EQ(cheater->mSniper, 2);
  Press("r");
  // R raises this counter while the menu stays on entry 5, so it works apart from the entry
  // chosen.
  EXPECT_EQ(cheater->mVeteran, 1);
  // Every slide shows the counters; the current entry stays.
  for (u8 entry = 0; entry < 9; ++entry) {
    TLSlide* slide = nullptr;
    // The slides form a ring: the last one's next is the first again. The walk turns that return
    // into null to end, where a plain test for null would go round for ever.
    for (TLSlide* s = cheater->m_SlideMenu->m_pMenuComp->GetComponent()->pChildren; s != nullptr;) {
      if (s->m_hashID == cheater->m_SlideMenu->m_menuItems[entry].m_slideHash) slide = s;
      s = s->next == cheater->m_SlideMenu->m_pMenuComp->GetComponent()->pChildren ? nullptr : s->next;
    }
    ASSERT_NE(slide, nullptr) << int(entry);
    auto* number = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "number1");
    ASSERT_NE(number, nullptr);
    ASSERT_NE(number->m_wcUserString, nullptr);
    // Only the first character is compared, the 2 that mSniper reached above. It must stand on all
    // nine slides, since a slide left out would show an old number once the menu moved to it.
    EXPECT_EQ(number->m_wcUserString[0], u'2') << int(entry);
  }
  EXPECT_EQ(cheater->m_SlideMenu->m_currentSlide, 5);
}

}  // namespace
