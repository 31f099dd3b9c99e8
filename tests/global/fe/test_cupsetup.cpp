// The cup and tournament set-up over the disc's packages: the choose-cup
// scene (scrolling, locks, the in-progress and champion badges, a new cup's
// settings), the cup options and the super team reveal, the cup's captain
// choice (its states, the locked super team, the drawn lineup), the
// tournament's parameters and the team set-up (the ready check, the filled
// rows, taken captains, the start of a league or a knockout).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/random.h"
#include "global/src/db/customtournament.h"
#include "global/src/fe/cup/choosecupscene.h"
#include "global/src/fe/cup/cuphubscene.h"
#include "global/src/fe/cup/cupchoosecaptainscene.h"
#include "global/src/fe/cup/cupoptionsscene.h"
#include "global/src/fe/cup/tournsetparamsscene.h"
#include "global/src/fe/cup/tournteamsetupscene.h"
#include "global/src/fe/gridcomponents.h"
#include "global/src/fe/optionssubmenu.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/fe/slidemenulist.h"
#include "tests/global/fe/friendlyfixture.h"

namespace {

using friendlytest::FriendlyTest;

// Each sound is mapped to its own name, so a test can ask for exactly the name the scene played.
constexpr char kSetupSounds[] =
    "sfx_accept = sfx_accept\n"
    "sfx_deny = sfx_deny\n"
    "sfx_back = sfx_back\n"
    "sfx_text_fly_left = sfx_text_fly_left\n"
    "sfx_cup_toggle_left = sfx_cup_toggle_left\n"
    "sfx_cup_toggle_right = sfx_cup_toggle_right\n"
    "sfx_option_scroll_left = sfx_option_scroll_left\n"
    "sfx_option_scroll_right = sfx_option_scroll_right\n"
    "sfx_menu_move_up = sfx_menu_move_up\n"
    "sfx_menu_move_down = sfx_menu_move_down\n"
    "sfx_accept_no_screen_change = sfx_accept_no_screen_change\n"
    "sfx_back_no_screen_change = sfx_back_no_screen_change\n";

// Shared by all the set-up scenes' tests. Saving is switched off for each test, so that no save
// scene appears on a stack a test compares as a whole; the tests of saving switch it on
// themselves.
class CupSetupTest : public FriendlyTest {
protected:
  void SetUp() override {
    FriendlyTest::SetUp();
    heard::UseTable(kSetupSounds);
    // The switch is a global that outlives the test, so its value is kept here and put back in
    // TearDown.
    m_SaveWas = gSaveLoadEnabled;
    gSaveLoadEnabled = false;
    Config::Global().Set("DisableMemCard", false);
  }
  void TearDown() override {
    gSaveLoadEnabled = m_SaveWas;
    Config::Global().Set("DisableMemCard", false);
    FriendlyTest::TearDown();
  }
  template <typename T>
  T* PushSettled(SceneList scene) {
    T* handler = Push<T>(scene);
    // An expectation and not an assertion, because gtest's ASSERT macros return without a value
    // and cannot stand in a function that returns one. Callers check the handler themselves.
    EXPECT_TRUE(Settle(handler));
    return handler;
  }
  // The slide the scene shows at this moment. The helpers below go through it on each call, so
  // after a change of slide they find the new slide's elements.
  static TLSlide* Active(BaseSceneHandler* scene) { return scene->m_pFEPresentation->m_pActiveSlide; }
  // K has to be the type tag that belongs to T, as in the two wrappers below, because the result
  // comes back as a T.
  template <typename T, u32 K>
  static T* OnLayer(BaseSceneHandler* scene, const char* name) {
    return FEFinder<T, K>::Find(Active(scene), "Layer", name);
  }
  static TLTextInstance* LayerText(BaseSceneHandler* scene, const char* name) {
    return OnLayer<TLTextInstance, TLAT_TEXT>(scene, name);
  }
  static TLComponentInstance* LayerComponent(BaseSceneHandler* scene, const char* name) {
    return OnLayer<TLComponentInstance, TLAT_COMPONENT>(scene, name);
  }
  static TLTextInstance* TextOf(TLComponentInstance* component, const char* name) {
    return FEFinder<TLTextInstance, TLAT_TEXT>::Find(component->GetActiveSlide(), name);
  }
  // Frames until the scene's active slide has played again (after a change).
  void PlayOut(BaseSceneHandler* scene, int limit = 100) {
    // The time is checked before each frame, so a slide that has already ended costs none. The
    // active slide is read afresh each time, as it may change on the way. After the limit the
    // function simply returns, and the caller's next check has to notice.
    for (int i = 0; i < limit; ++i) {
      const TLSlide* slide = Active(scene);
      if (scene->m_pFEPresentation->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration) return;
      Frame();
    }
  }
  static u32 Hash(const char* id) { return tzStringLowerHash(id); }
  static void StartCup(eGameModes mode) {
    Info().SetMode(mode);
    // Eight teams are listed whatever the mode, enough for the largest cup; a smaller one uses the
    // front of the list, which Vantor leads.
    eTeamID teams[8] = {TEAM_VANTOR, TEAM_BELMO, TEAM_GRUMBO, TEAM_POKKO, TEAM_QUERRA, TEAM_SKELVIN, TEAM_FENNET, TEAM_HULGAR};
    eSidekickID sidekicks[8] = {};
    Info().SetUserSelectedCupTeam(TEAM_VANTOR);
    Info().SetupRoundRobinSchedule(teams, sidekicks);
    Info().IncreaseRoundNumber();
  }

  bool m_SaveWas = false;
};

// ---- the choose-cup scene ------------------------------------------------------------------

TEST_F(CupSetupTest, LeftAndRightWrapBetweenTheFirstAndLastCupsWithTheirSoundAndNoInputWhileTheChangePlays) {
  auto* scene = PushSettled<ChooseCupSceneV2>(SCENE_CUP_CHOOSE_CUP);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->mCupToDisplay, TROPHY_MUSHROOM_CUP);
  EXPECT_EQ(LayerText(scene, "TITLE")->m_LocStrId, TrophyTypeToStringName[TROPHY_MUSHROOM_CUP]);
  heard::Clear();
  // Left from the first cup must wrap to the last one. The cup number changes with the press,
  // while the picture still has its change to play.
  Press("left");
  EXPECT_EQ(scene->mCupToDisplay, TROPHY_GORATH_CUP);
  EXPECT_STREQ(Active(scene)->m_szName, "change cups");
  // The change is still playing: right is not read.
  Press("right");
  EXPECT_EQ(scene->mCupToDisplay, TROPHY_GORATH_CUP);
  EXPECT_EQ(LayerText(scene, "TITLE")->m_LocStrId, TrophyTypeToStringName[TROPHY_GORATH_CUP]);
  // A second press counts only after the change has ended, so the tests that scroll wait here
  // between presses.
  PlayOut(scene);
  Press("right");
  EXPECT_EQ(scene->mCupToDisplay, TROPHY_MUSHROOM_CUP);
  PlayOut(scene);
  EXPECT_EQ(LayerText(scene, "TITLE")->m_LocStrId, TrophyTypeToStringName[TROPHY_MUSHROOM_CUP]);
#if TZ_RELEASE
  // The release build has a sound for each direction. The other build plays one and the same sound
  // for both, and its count of two shows that the press made during the change was dropped without
  // a sound.
  EXPECT_TRUE(Heard("sfx_cup_toggle_left"));
  EXPECT_TRUE(Heard("sfx_cup_toggle_right"));
#else
  const std::vector<std::string> plays = heard::WorldPlays();
  EXPECT_EQ(std::count(plays.begin(), plays.end(), std::string("sfx_text_fly_left")), 2);
#endif
  // The ticker moved to the change's slide.
  ASSERT_NE(scene->mTicker, nullptr);
  // The change has its own slide with its own text element. The ticker has to point at that one,
  // or it would go on writing into a text that is no longer shown.
  EXPECT_EQ(scene->mTicker->m_controlText, LayerText(scene, "TickerText"));
}

TEST_F(CupSetupTest, ASuperCupRangeScrollsFromSuperMushroomToSuperGorathAndShowsNoLock) {
  auto* scene = PushSettled<ChooseCupSceneV2>(SCENE_SUPER_CUP_CHOOSE_CUP);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->mCupToDisplay, TROPHY_SUPER_MUSHROOM_CUP);
  Press("left");
  EXPECT_EQ(scene->mCupToDisplay, TROPHY_SUPER_GORATH_CUP);
  PlayOut(scene);
  // Counts through the trophy types as numbers, which works only while the super cups stand next
  // to each other in the enum, Mushroom first and Gorath last.
  for (int cup = TROPHY_SUPER_MUSHROOM_CUP; cup <= TROPHY_SUPER_GORATH_CUP; ++cup)
    EXPECT_TRUE(scene->IsCupAvailable(static_cast<eTrophyType>(cup))) << cup;
}

TEST_F(CupSetupTest, ALockedFlowerCupIsBlackWithItsLockTextAndTakesNoA) {
  auto* scene = PushSettled<ChooseCupSceneV2>(SCENE_CUP_CHOOSE_CUP);
  ASSERT_NE(scene, nullptr);
  Press("right");
  PlayOut(scene);
  ASSERT_EQ(scene->mCupToDisplay, TROPHY_FLOWER_CUP);
  TLImageInstance* trophy = OnLayer<TLImageInstance, TLAT_IMAGE>(scene, "TROPHY");
  ASSERT_NE(trophy, nullptr);
  // The locked trophy is the normal picture tinted to zero in red, green and blue, not a picture
  // of its own.
  const tzColour black = trophy->GetColour();
  EXPECT_EQ(black.c[0], 0);
  EXPECT_EQ(black.c[1], 0);
  EXPECT_EQ(black.c[2], 0);
  EXPECT_EQ(LayerText(scene, "DESCRIPTOR")->m_LocStrId, Hash("FLOWER_LOCKED"));
  heard::Clear();
  Press("a");
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_CHOOSE_CUP});
#if TZ_RELEASE
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_deny"});
#else
  EXPECT_TRUE(heard::WorldPlays().empty());
#endif
  // Unlocked, it shows its description in its own colours.
  Info().mUserInfo.mIsFlowerCupUnlocked = true;
  // The flag was changed behind the scene's back, so the display has to be refreshed by hand.
  scene->DisplayCup();
  EXPECT_EQ(trophy->GetColour().c[0], 255);
  // This compares pointers, not characters: the text element shows the scene's own buffer, so what
  // is written to the buffer later appears on the screen.
  EXPECT_EQ(LayerText(scene, "DESCRIPTOR")->m_wcUserString, scene->mDescriptorBuffer);
  // The cup's sentence, then the format's.
  std::u16string text;
  for (const unsigned short* c = scene->mDescriptorBuffer; *c != 0; ++c) text.push_back(char16_t(*c));
  EXPECT_EQ(text.rfind(u"Six teams", 0), 0u);
  EXPECT_NE(text.find(u"Every team meets every other"), std::u16string::npos);
}

TEST_F(CupSetupTest, TheBadgeShowsInProgressAChampionOrNothing) {
  auto* scene = PushSettled<ChooseCupSceneV2>(SCENE_CUP_CHOOSE_CUP);
  ASSERT_NE(scene, nullptr);
  TLComponentInstance* badge = LayerComponent(scene, "cup in progress");
  ASSERT_NE(badge, nullptr);
  EXPECT_FALSE(badge->IsVisible()) << "never won";
  // The badge needs both fields: the computer flag chooses the kind of text, and the champion's
  // team is named only when the flag is set.
  Info().mUserInfo.mSpoils[TROPHY_MUSHROOM_CUP].mCurrentChamp = TEAM_BELMO;
  Info().mUserInfo.mSpoils[TROPHY_MUSHROOM_CUP].mIsCPUChamp = true;
  scene->DisplayCup();
  EXPECT_TRUE(badge->IsVisible());
  ASSERT_NE(TextOf(badge, "Text")->m_wcUserString, nullptr);
  std::u16string champ;
  for (const unsigned short* c = scene->mChampBuffer; *c != 0; ++c) champ.push_back(char16_t(*c));
  EXPECT_EQ(champ, u"Champion: Belmo");
  // The champion is still stored as Belmo, but without the computer flag the fixed text for the
  // user is shown and the team is not looked at.
  Info().mUserInfo.mSpoils[TROPHY_MUSHROOM_CUP].mIsCPUChamp = false;
  scene->DisplayCup();
  EXPECT_EQ(TextOf(badge, "Text")->m_LocStrId, Hash("CUPCHAMP_USER"));
  // The champion's record from above stays in place, so this shows that a cup in progress takes
  // the badge before a champion does.
  StartCup(GM_MUSHROOM_CUP);
  scene->DisplayCup();
  EXPECT_TRUE(badge->IsVisible());
  EXPECT_EQ(TextOf(badge, "Text")->m_LocStrId, Hash("INPROGRESS"));
  // The display starts the slide again: A waits for it.
  PlayOut(scene);
  Press("a");
  ASSERT_EQ(Scenes().GetTopScene(), SCENE_POPUP_MENU);
  EXPECT_EQ(static_cast<FEPopupMenu*>(Scenes().GetTopHandler())->mType, POPUP_START_NEW_CUP);
}

// A new cup takes the profile's options with the cup's barred skill moved
// one level; the profile keeps its own.
TEST_F(CupSetupTest, ANewCupCopiesTheProfilesOptionsAndMovesTheBarredSkill) {
  struct Case {
    SceneList scene;
    int step;   // left presses from the first cup
    eSkillLevel profile;
    eSkillLevel cup;
    SceneList next;
    eGameModes mode;
  };
  // An ordinary cup bars Legend, so it becomes Superstar, one level down. A super cup bars Rookie,
  // so it becomes Professional, one level up. The second and fourth cases have a level that is
  // allowed, and it must pass unchanged.
  const Case cases[] = {
      {SCENE_CUP_CHOOSE_CUP, 0, LEGEND, SUPERSTAR, SCENE_CUP_OPTIONS_INITIAL_CUP, GM_MUSHROOM_CUP},
      {SCENE_CUP_CHOOSE_CUP, 0, ROOKIE, ROOKIE, SCENE_CUP_OPTIONS_INITIAL_CUP, GM_MUSHROOM_CUP},
      {SCENE_SUPER_CUP_CHOOSE_CUP, 0, ROOKIE, PROFESSIONAL, SCENE_CUP_OPTIONS_INITIAL_SUPER, GM_SUPER_MUSHROOM_CUP},
      {SCENE_SUPER_CUP_CHOOSE_CUP, 1, LEGEND, LEGEND, SCENE_CUP_OPTIONS_INITIAL_SUPER, GM_SUPER_GORATH_CUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.scene) * 100 + c.profile);
    Scenes().PopEntireStack();
    Frames(2);
    Info().mUserInfo.mGameplayOptions.SkillLevel = c.profile;
    // A second option set to a known value, to show that the whole set is copied and not the skill
    // alone.
    Info().mUserInfo.mGameplayOptions.GameTime = 300;
    auto* scene = PushSettled<ChooseCupSceneV2>(c.scene);
    ASSERT_NE(scene, nullptr);
    // One left press from the first cup wraps to the last, which is how the fourth case reaches
    // the super Gorath cup.
    for (int i = 0; i < c.step; ++i) {
      Press("left");
      PlayOut(scene);
    }
    Press("a");
    EXPECT_EQ(Stack(), std::vector<SceneList>{c.next});
    ASSERT_NE(Info().mCurrentCup, nullptr);
    EXPECT_EQ(Info().mCurrentMode, c.mode);
    EXPECT_EQ(Info().mCurrentCup->mCupSettings.SkillLevel, c.cup);
    EXPECT_EQ(Info().mCurrentCup->mCupSettings.GameTime, 300);
    // The cup has to work on its own copy: if the level were moved in the profile, every later cup
    // would start from the changed one.
    EXPECT_EQ(Info().mUserInfo.mGameplayOptions.SkillLevel, c.profile);
  }
}

TEST_F(CupSetupTest, StartingANewCupOverTheOneInProgressGoesThroughTheOptions) {
  StartCup(GM_MUSHROOM_CUP);
  auto* scene = PushSettled<ChooseCupSceneV2>(SCENE_CUP_CHOOSE_CUP);
  ASSERT_NE(scene, nullptr);
  Press("a");
  ASSERT_EQ(Scenes().GetTopScene(), SCENE_POPUP_MENU);
  // The popup is closed by hand and its choice called as a function, so the test does not depend
  // on how the popup's entries are laid out.
  Scenes().Pop();
  Frames(2);
  startNewCup(false);
  Frames(2);
#if TZ_RELEASE
  // The release program asks first; "no" leaves the choice as it was.
  ASSERT_EQ(Scenes().GetTopScene(), SCENE_POPUP_MENU);
  EXPECT_EQ(static_cast<FEPopupMenu*>(Scenes().GetTopHandler())->mType, POPUP_REALLY_OVERWRITE);
  Scenes().Pop();
  Frames(2);
  CopyNewCupSettingsAndGoOn(false);
  Frames(2);
#endif
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_OPTIONS_INITIAL_CUP});
  EXPECT_TRUE(Info().mCurrentCup->mCupStarted) << "the old progress stays until the captain is confirmed";
  // Continuing is still possible from the options, because the old progress is kept until then. It
  // goes straight to the standings and leaves nothing else on the stack.
  continueCup(false);
  Frames(2);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_STANDINGS});
}

TEST_F(CupSetupTest, BGoesBackToTheMainMenu) {
  auto* scene = PushSettled<ChooseCupSceneV2>(SCENE_CUP_CHOOSE_CUP);
  ASSERT_NE(scene, nullptr);
  Press("b");
  EXPECT_EQ(Scenes().GetTopScene(), SCENE_MAIN_MENU);
  EXPECT_FALSE(Scenes().IsOnStack(SCENE_CUP_CHOOSE_CUP));
  EXPECT_TRUE(Heard("sfx_back"));
}

// ---- the cup options and the reveal ---------------------------------------------------------

TEST_F(CupSetupTest, TheCupOptionsSaveOnAAndGoForwardOrRevertOnBAndGoBack) {
  struct Case {
    SceneList scene;
    eGameModes mode;
    SceneList forward;
    SceneList back;
  };
  const Case cases[] = {
      {SCENE_CUP_OPTIONS_INITIAL_CUP, GM_MUSHROOM_CUP, SCENE_CUP_CHOOSE_CAPTAIN, SCENE_CUP_CHOOSE_CUP},
      {SCENE_CUP_OPTIONS_INITIAL_SUPER, GM_SUPER_MUSHROOM_CUP, SCENE_SUPER_CUP_CHOOSE_CAPTAIN, SCENE_SUPER_CUP_CHOOSE_CUP},
      {SCENE_CUP_OPTIONS_INITIAL_TOURN, GM_TOURNAMENT, SCENE_TOURN_SETTEAMS, SCENE_TOURN_SETPARAMS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.scene));
    // Each way of leaving starts from an empty stack and a freshly set level, so the second run
    // does not see what the first one saved.
    for (const char* leave : {"a", "b"}) {
      SCOPED_TRACE(leave);
      Scenes().PopEntireStack();
      Frames(2);
      if (c.mode == GM_TOURNAMENT) {
        Info().mCustomTournamentInfo.m_tournMode = TM_LEAGUE;
        Info().mCustomTournamentInfo.m_numTeams = 4;
        Info().mCustomTournamentInfo.m_numGamesPerTeam = 1;
        // The tournament's cup is built from the three fields above, and it has to exist before
        // the mode is set, because setting the mode makes it the current cup.
        Info().mCustomTournamentInfo.ConstructCup();
      }
      Info().SetMode(c.mode);
      ASSERT_NE(Info().mCurrentCup, nullptr);
      // A reference into the live cup: it shows what the page writes without asking the scene.
      GameplaySettings& settings = Info().mCurrentCup->mCupSettings;
      settings.SkillLevel = PROFESSIONAL;
      settings.GameTime = 300;
      auto* scene = PushSettled<CupOptionsScene>(c.scene);
      ASSERT_NE(scene, nullptr);
      ASSERT_NE(scene->m_gameplayMenu, nullptr);
      // The skill row steps up one level: the page writes it at once.
      Press("right");
      EXPECT_EQ(settings.SkillLevel, SUPERSTAR);
      Press(leave);
      const bool accepted = leave[0] == 'a';
      EXPECT_EQ(Stack(), std::vector<SceneList>{accepted ? c.forward : c.back});
      // Right has already written Superstar into the cup. B must therefore put Professional back,
      // while A only has to leave things as they are.
      EXPECT_EQ(settings.SkillLevel, accepted ? SUPERSTAR : PROFESSIONAL);
      EXPECT_EQ(settings.GameTime, 300);
      EXPECT_TRUE(Heard(accepted ? "sfx_accept" : "sfx_back"));
    }
  }
}

TEST_F(CupSetupTest, BackFromATournamentsOptionsComesBackToItsParametersAsStored) {
  Info().mCustomTournamentInfo.m_tournMode = TM_LEAGUE;
  Info().mCustomTournamentInfo.m_numTeams = 6;
  Info().mCustomTournamentInfo.m_numGamesPerTeam = 2;
  Info().mCustomTournamentInfo.ConstructCup();
  Info().SetMode(GM_TOURNAMENT);
  auto* scene = PushSettled<CupOptionsScene>(SCENE_CUP_OPTIONS_INITIAL_TOURN);
  ASSERT_NE(scene, nullptr);
  Press("b");
  ASSERT_EQ(Stack(), std::vector<SceneList>{SCENE_TOURN_SETPARAMS});
  // The cast is sound only because the assertion above has made sure that the parameters scene is
  // the one on the stack.
  auto* params = static_cast<TournSetParamsScene*>(Scenes().GetTopHandler());
#if TZ_RELEASE
  // The release program hands the stored choice back to the parameters.
  EXPECT_TRUE(params->mHasInitialParams);
  EXPECT_TRUE(params->m_isLeagueMode);
  EXPECT_EQ(params->m_numTeams, 6);
  EXPECT_EQ(params->m_numGames, 2);
#else
  (void)params;
#endif
}

TEST_F(CupSetupTest, TheCupOptionsBarRookieInASuperCupAndLegendUntilItIsUnlocked) {
  struct Case {
    SceneList scene;
    bool legendOpen;
    // The barred level as a number, with -1 for none; no menu item carries that value, so nothing
    // is disabled then.
    int barred;
  };
  // Legend is opened by the Gorath cup's trophy. A super cup bars Rookie whether or not Legend is
  // open, and for an ordinary cup the two builds differ once it is.
  const Case cases[] = {
      {SCENE_CUP_OPTIONS_INITIAL_SUPER, false, ROOKIE},
      {SCENE_CUP_OPTIONS_INITIAL_SUPER, true, ROOKIE},
      {SCENE_CUP_OPTIONS_INITIAL_CUP, false, LEGEND},
#if TZ_RELEASE
      {SCENE_CUP_OPTIONS_INITIAL_CUP, true, -1},
#else
      {SCENE_CUP_OPTIONS_INITIAL_CUP, true, LEGEND},
#endif
      {SCENE_CUP_OPTIONS_INITIAL_TOURN, false, LEGEND},
      {SCENE_CUP_OPTIONS_INITIAL_TOURN, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.scene) * 10 + c.legendOpen);
    Scenes().PopEntireStack();
    Frames(2);
    // Both branches are needed, because the trophies carry over from one case to the next: a
    // closed case after an open one has to clear them.
    if (c.legendOpen)
      Info().SetTrophy(TROPHY_GORATH_CUP);
    else
      Info().mUserInfo.mTrophies[0] = 0;
    // The mode is the Mushroom cup in every case, even for the super cup and the tournament. The
    // barred level must thus follow from the scene's id, not from the mode.
    Info().SetMode(GM_MUSHROOM_CUP);
    auto* scene = PushSettled<CupOptionsScene>(c.scene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->BarredSkillLevel(), c.barred);
    ASSERT_NE(scene->m_gameplayMenu, nullptr);
    SlideMenuList* skills = scene->m_gameplayMenu->mSlideMenuLists[0];
    ASSERT_NE(skills, nullptr);
    // Checks each item both ways: the barred level must be disabled and every other one left open.
    for (int i = 0; i < skills->mNumItemsAdded; ++i)
      EXPECT_EQ(skills->mMenuItems[i].mDisabled, skills->mMenuItems[i].mType->mUserEnumType == c.barred) << i;
  }
}

TEST_F(CupSetupTest, TheRevealTakesAOnlyOnceItsSlideHasPlayedAndSavesWhenSavingIsOn) {
  // (The save scene goes on to ask about the card: the case with it is last.)
  for (const bool disabled : {true, false}) {
    SCOPED_TRACE(disabled);
    Scenes().PopEntireStack();
    Frames(2);
    StartCup(GM_GORATH_CUP);
    gSaveLoadEnabled = true;
    Config::Global().Set("DisableMemCard", disabled);
    auto* scene = Push<SuperTeamScene>(SCENE_CUP_SUPER_TEAM);
    // Waits only until the scene is there, not until it has settled, so that the first A falls
    // while the slide is still playing.
    for (int i = 0; i < 100 && (scene->m_pFEScene == nullptr || !scene->m_pFEScene->m_bValid); ++i) Frame();
    Frames(5);
    Press("a");
    EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_SUPER_TEAM}) << "the slide is still playing";
    ASSERT_TRUE(Settle(scene));
    Press("a");
    const std::vector<SceneList> stack = Stack();
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack[0], SCENE_CUP_STANDINGS);
#if TZ_RELEASE
    // No save scene of its own: the hub saves once its captain picture is in.
    auto* hub = static_cast<CupHubScene*>(Scenes().GetScene(SCENE_CUP_STANDINGS));
    ASSERT_NE(hub, nullptr);
    if (disabled) {
      EXPECT_EQ(stack.size(), 1u);
    } else {
      // The save does not come with the change of scene: the hub starts it some frames later, so
      // the test has to wait for it.
      for (int i = 0; i < 100 && !Scenes().IsOnStack(SCENE_SAVE); ++i) Frame();
      ASSERT_TRUE(Scenes().IsOnStack(SCENE_SAVE));
      EXPECT_TRUE(static_cast<SaveLoadScene*>(Scenes().GetScene(SCENE_SAVE))->mIsAutoSaving);
      // The request is cleared once the save scene is up. If it stayed set, the hub would ask for
      // the same save again.
      EXPECT_FALSE(hub->mDoAutoSave) << "one save";
    }
#else
    if (disabled) {
      EXPECT_EQ(stack.size(), 1u);
    } else {
      // At least two and not exactly two: the save scene may already have opened its question
      // about the card above itself.
      ASSERT_GE(stack.size(), 2u);
      EXPECT_EQ(stack[1], SCENE_SAVE);
      EXPECT_TRUE(static_cast<SaveLoadScene*>(Scenes().GetScene(SCENE_SAVE))->mIsAutoSaving);
    }
#endif
    Scenes().PopEntireStack();
    Frames(3);
    gSaveLoadEnabled = false;
  }
}

// ---- the cup's captain choice ---------------------------------------------------------------

class CupCaptainTest : public CupSetupTest {
protected:
  CupChooseCaptainSceneV2* Open(eGameModes mode = GM_MUSHROOM_CUP) {
    Info().SetMode(mode);
    // The comparison relies on the enum listing the super cups' modes after the ordinary ones.
    auto* scene = PushSettled<CupChooseCaptainSceneV2>(mode >= GM_SUPER_MUSHROOM_CUP ? SCENE_SUPER_CUP_CHOOSE_CAPTAIN
                                                                                   : SCENE_CUP_CHOOSE_CAPTAIN);
    if (scene != nullptr)
      for (int i = 0; i < 100 && scene->mAnimationDelay > 0.0f; ++i) Frame();
    return scene;
  }
  // Frames until the portraits are in.
  void AwaitPortraits(CupChooseCaptainSceneV2* scene) {
    // Returns after 200 frames even if a portrait is still outstanding. Where the full number
    // matters, the test checks it afterwards.
    for (int i = 0; i < 200 && scene->mNumImagesLoaded < CUP_CAPT_NUM_IMAGES; ++i) Frame();
  }
};

TEST_F(CupCaptainTest, TheFirstSecondAndAHalfIsDeafThenAStepsToTheSidekickAndReadyAndBStepsBack) {
  Info().SetMode(GM_MUSHROOM_CUP);
  auto* scene = Push<CupChooseCaptainSceneV2>(SCENE_CUP_CHOOSE_CAPTAIN);
  for (int i = 0; i < 100 && (scene->m_pFEScene == nullptr || !scene->m_pFEScene->m_bValid); ++i) Frame();
  // The scene is loaded, but its opening delay is still running. This press must have no effect,
  // not even a late one when the delay ends.
  Press("a");
  EXPECT_EQ(scene->mState, CUP_STATE_CAPTAIN) << "deaf while the scene opens";
  EXPECT_GT(scene->mAnimationDelay, 0.0f);
  for (int i = 0; i < 100 && scene->mAnimationDelay > 0.0f; ++i) Frame();
  Press("a");
  EXPECT_EQ(scene->mState, CUP_STATE_SK);
  EXPECT_TRUE(scene->mComponents[CUP_CAPT_SK_CHOOSER]->IsVisible());
  Press("a");
  EXPECT_EQ(scene->mState, CUP_STATE_READY);
  EXPECT_TRUE(scene->mPressAComponent->IsVisible());
  EXPECT_TRUE(scene->mComponents[CUP_CAPT_PORTRAIT]->IsVisible());
  AwaitPortraits(scene);
  EXPECT_EQ(scene->mNumImagesLoaded, CUP_CAPT_NUM_IMAGES);
  // B goes back one state at a time, from ready to sidekick to captain, and only from the captain
  // does it leave the scene. That is why three presses are needed to reach the options.
  Press("b");
  EXPECT_EQ(scene->mState, CUP_STATE_SK);
  EXPECT_FALSE(scene->mPressAComponent->IsVisible());
  Press("b");
  EXPECT_EQ(scene->mState, CUP_STATE_CAPTAIN);
  Press("b");
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_OPTIONS_INITIAL_CUP});
}

TEST_F(CupCaptainTest, ALockedSuperTeamIsDeniedWithItsLockedTexts) {
  auto* scene = Open();
  ASSERT_NE(scene, nullptr);
  // The super team's cell is the grid's centre.
  Press("down");
  Press("right");
  ASSERT_EQ(scene->mCurrentCaptain, TEAM_DERIVEV);
  TLComponentInstance* names = scene->mComponents[CUP_CAPT_NAME];
  EXPECT_EQ(TextOf(names, "CAPTAIN_NAME")->m_LocStrId, LOC_NAME_DERIVEV_LOCKED);
  EXPECT_EQ(TextOf(names, "CAPTAIN_NAME2")->m_LocStrId, LOC_CUP_ATTR_DERIVEV_LOCKED);
  heard::Clear();
  Press("a");
  // The locked cell can be reached and shows its own texts, but A leaves the state as it is, with
  // the deny sound as the only answer.
  EXPECT_EQ(scene->mState, CUP_STATE_CAPTAIN);
  EXPECT_TRUE(Heard("sfx_deny"));
}

TEST_F(CupCaptainTest, AnUnlockedSuperTeamSkipsTheSidekickAndBGoesBackToTheCaptain) {
  // The trophy of the Gorath cup is what opens the super team.
  Info().SetTrophy(TROPHY_GORATH_CUP);
  auto* scene = Open();
  ASSERT_NE(scene, nullptr);
  Press("down");
  Press("right");
  ASSERT_EQ(scene->mCurrentCaptain, TEAM_DERIVEV);
  EXPECT_EQ(TextOf(scene->mComponents[CUP_CAPT_NAME], "CAPTAIN_NAME")->m_LocStrId, GetLOCTeamName(TEAM_DERIVEV));
  EXPECT_EQ(TextOf(scene->mComponents[CUP_CAPT_NAME], "CAPTAIN_NAME2")->m_LocStrId, Hash("CUP_ATTR_DERIVEV"));
  Press("a");
  // The sidekick state is left out in both directions: A goes straight to ready, and B below
  // returns to the captain and not to a sidekick choice that was never made.
  EXPECT_EQ(scene->mState, CUP_STATE_READY);
  AwaitPortraits(scene);
  Press("b");
  EXPECT_EQ(scene->mState, CUP_STATE_CAPTAIN);
}

TEST_F(CupCaptainTest, APortraitTheDiscLacksCountsAsInSoTheConfirmationIsNotHeld) {
  auto* scene = Open();
  ASSERT_NE(scene, nullptr);
  Press("a");
  Press("a");
  ASSERT_EQ(scene->mState, CUP_STATE_READY);
  // A sidekick without a name: its two pictures are not on the disc.
  const eSidekickID sidekick = scene->mCurrentSK;
  // A number outside the sidekicks, so no picture can be found for it. A failed load must still be
  // counted, or the confirmation would wait for ever for the full number.
  scene->mCurrentSK = static_cast<eSidekickID>(99);
  scene->UpdateImages();
  AwaitPortraits(scene);
  EXPECT_EQ(scene->mNumImagesLoaded, CUP_CAPT_NUM_IMAGES);
  scene->mCurrentSK = sidekick;   // (the lineup wants a real one)
  Press("a");
  EXPECT_TRUE(Scenes().IsOnStack(SCENE_CUP_STANDINGS)) << "the cup starts";
}

TEST_F(CupCaptainTest, ConfirmingStartsTheCupAtRoundZeroAndOpensTheStandingsWithTheSave) {
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save);
    Scenes().PopEntireStack();
    Frames(2);
    // Set before the scene is opened and set back at the end of each turn, so the two turns differ
    // in nothing but the save.
    gSaveLoadEnabled = save;
    auto* scene = Open();
    ASSERT_NE(scene, nullptr);
    Press("right");   // Fennet
    ASSERT_EQ(scene->mCurrentCaptain, TEAM_FENNET);
    Press("a");
    Press("right");   // Clangos
    const eSidekickID sidekick = scene->mCurrentSK;
    Press("a");
    AwaitPortraits(scene);
    Press("a");
    // (The save scene goes on to ask about the card.)
    std::vector<SceneList> stack = Stack();
    // Scenes the save puts above itself are cut off, because only the bottom two, the standings
    // and the save, are the result of confirming.
    if (stack.size() > 2) stack.resize(2);
    std::vector<SceneList> expected = {SCENE_CUP_STANDINGS};
    if (save) expected.push_back(SCENE_SAVE);
    EXPECT_EQ(stack, expected);
    if (save) {
      EXPECT_TRUE(static_cast<SaveLoadScene*>(Scenes().GetScene(SCENE_SAVE))->mIsAutoSaving);
    }
    EXPECT_EQ(Info().GetUserSelectedCupTeam(), TEAM_FENNET);
    EXPECT_EQ(Info().mCurrentCup->mUserSelectedSidekick, sidekick);
    // The cup must come out at round 0 and marked as started, so that the standings treat it as a
    // new cup and not as one with a round behind it.
    EXPECT_EQ(Info().GetCurrentRoundNumber(), 0);
    EXPECT_TRUE(Info().mCurrentCup->mCupStarted);
    EXPECT_EQ(Info().GetResultsOfLastUserGame(), RESULT_CUP_START);
    gSaveLoadEnabled = false;
  }
}

// The lineup over many draws: the user's team once at a place that varies,
// the others distinct and never the super team (whom the user may be).
TEST_F(CupCaptainTest, TheLineupPlacesTheUserAtRandomAndDrawsDistinctRegularOpponents) {
  struct Case {
    eGameModes mode;
    eTeamID captain;
  };
  const Case cases[] = {{GM_MUSHROOM_CUP, TEAM_POKKO}, {GM_STAR_CUP, TEAM_VANTOR}, {GM_SUPER_STAR_CUP, TEAM_DERIVEV}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    Scenes().PopEntireStack();
    Frames(2);
    auto* scene = Open(c.mode);
    ASSERT_NE(scene, nullptr);
    // The captain is written in directly, which spares the way over the grid and lets the super
    // team be chosen without its trophy.
    scene->mCurrentCaptain = c.captain;
    std::set<int> places;
    for (u32 seed = 1; seed <= 40; ++seed) {
      // Each draw gets a fixed seed of its own, so the forty lineups differ from each other but
      // are the same in every run.
      tzDefaultSeed = seed * 7919u;
      scene->CreateLineup();
      const int n = Info().GetNumPlayingTeams();
      std::set<eTeamID> seen;
      for (int i = 0; i < n; ++i) {
        const eTeamID team = Info().GetTeamStatsByIndex(static_cast<unsigned short>(i)).mTeamIndex;
        EXPECT_TRUE(seen.insert(team).second) << "a repeated team";
        if (team == c.captain) places.insert(i);
        else EXPECT_NE(team, TEAM_DERIVEV);
      }
      EXPECT_EQ(seen.count(c.captain), 1u);
    }
    // Over forty draws the user must turn up in at least two places. With four teams and an even
    // draw, the chance of one place forty times running is too small to matter.
    EXPECT_GT(places.size(), 1u) << "the user's place is drawn";
  }
}

// ---- the tournament's parameters ------------------------------------------------------------

class TournParamsTest : public CupSetupTest {
protected:
  TournSetParamsScene* Open() { return PushSettled<TournSetParamsScene>(SCENE_TOURN_SETPARAMS); }
  // Row 0 is the format, row 1 the teams and row 2 the meetings. The value is a code: for the
  // teams it is their number less 3, so 0 is 3 teams, 1 is 4 and 5 is 8; for the meetings 0 is
  // once and 1 is twice.
  static int Value(TournSetParamsScene* scene, int row) {
    SlideMenuList* list = scene->mSlideMenuLists[row];
    return list->mMenuItems[list->mCurrentIndex].mType->mUserEnumType;
  }
};

TEST_F(TournParamsTest, KnockoutOffersFourOrEightTeamsWithoutMeetingsAndLeagueComesBackAtThreeAndOnce) {
  auto* scene = Open();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(Value(scene, 1), 0) << "3 teams";
  // The meetings row: twice.
  Press("down");
  Press("down");
  Press("right");
  // Set to twice on purpose, so that the return to the league further down has something to reset.
  EXPECT_EQ(Value(scene, 2), 1);
  Press("down");   // wraps to the format row
  ASSERT_EQ(scene->mMenuItems.mCurrentIndex, 0);
  heard::Clear();
  Press("right");
  EXPECT_TRUE(Heard("sfx_option_scroll_right"));
  EXPECT_FALSE(scene->m_isLeagueMode);
  EXPECT_EQ(Value(scene, 1), 1) << "4 teams";
  // The row's label and its list of values are separate elements, and both have to be hidden.
  EXPECT_FALSE(scene->mMenuItems.mMenuItems[2].mType->IsVisible());
  EXPECT_FALSE(scene->mSlideMenuLists[2]->mComponentInstance->IsVisible());
  Press("down");
  EXPECT_EQ(scene->mMenuItems.mCurrentIndex, 1);
  Press("down");
  EXPECT_EQ(scene->mMenuItems.mCurrentIndex, 0) << "the hidden meetings row is stepped over";
  Press("up");
  Press("right");
  // In a knockout the list jumps from code 1 to code 5, over the counts of 5 to 7 teams that make
  // no full bracket, and wraps between the two that are left.
  EXPECT_EQ(Value(scene, 1), 5) << "8 teams";
  Press("right");
  EXPECT_EQ(Value(scene, 1), 1) << "back to 4";
  Press("left");
  EXPECT_EQ(Value(scene, 1), 5);
  Press("up");
  Press("left");
  EXPECT_TRUE(scene->m_isLeagueMode);
  EXPECT_EQ(Value(scene, 1), 0);
  // The choice of twice made at the start is gone: coming back to the league starts again from
  // three teams that meet once.
  EXPECT_EQ(Value(scene, 2), 0);
  EXPECT_TRUE(scene->mMenuItems.mMenuItems[2].mType->IsVisible());
}

TEST_F(TournParamsTest, AKnockoutKeepsTheStoredMeetingsAndBuildsItsCupSilently) {
  Info().mCustomTournamentInfo.m_numGamesPerTeam = 2;
  auto* scene = Open();
  ASSERT_NE(scene, nullptr);
  Press("right");   // knockout, 4 teams
  Press("down");
  Press("right");   // 8 teams
  heard::Clear();
  Press("a");
  const CustomTournament& tournament = Info().mCustomTournamentInfo;
  EXPECT_EQ(tournament.m_tournMode, TM_KNOCKOUT);
  EXPECT_EQ(tournament.m_numTeams, 8);
  // A knockout has no meetings, so the 2 stored before the scene opened must be left alone and be
  // there again for the next league.
  EXPECT_EQ(tournament.m_numGamesPerTeam, 2);
  EXPECT_EQ(Info().mCurrentMode, GM_TOURNAMENT);
  ASSERT_NE(Info().mCurrentCup, nullptr);
  // The same object and not a copy, so the options page that follows changes the tournament's own
  // cup.
  EXPECT_EQ(Info().mCurrentCup, tournament.m_cup);
  EXPECT_EQ(Info().GetNumPlayingTeams(), 8);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CUP_OPTIONS_INITIAL_TOURN});
#if TZ_RELEASE
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_accept"});
#else
  EXPECT_TRUE(heard::WorldPlays().empty());
#endif
}

TEST_F(TournParamsTest, ALeaguesTeamsAndMeetingsGiveItsRounds) {
  struct Case {
    int teams;
    int meetings;
    int rounds;
  };
  // An even number of teams needs one round less than there are teams. With an odd number one team
  // sits out each round, so it takes as many rounds as teams. Meeting twice doubles it: 5 teams
  // give 5 * 2 = 10, and 8 teams give 7 * 2 = 14.
  const Case cases[] = {{3, 1, 3}, {4, 1, 3}, {5, 1, 5}, {6, 1, 5}, {7, 1, 7}, {8, 1, 7},
                        {3, 2, 6}, {5, 2, 10}, {8, 2, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.teams * 10 + c.meetings);
    Scenes().PopEntireStack();
    Frames(2);
    Info().mUserInfo.mGameplayOptions.GameTime = 600;
    auto* scene = Open();
    ASSERT_NE(scene, nullptr);
    Press("down");
    // The row opens at 3 teams, so 8 teams take five presses.
    for (int t = 3; t < c.teams; ++t) Press("right");
    Press("down");
    if (c.meetings == 2) Press("right");
    Press("a");
    EXPECT_EQ(Info().mCustomTournamentInfo.m_numTeams, c.teams);
    EXPECT_EQ(Info().mCustomTournamentInfo.m_numGamesPerTeam, c.meetings);
    ASSERT_NE(Info().mCurrentCup, nullptr);
    EXPECT_EQ(Info().GetNumPlayingTeams(), c.teams);
    EXPECT_EQ(Info().GetNumRounds(), c.rounds);
    EXPECT_EQ(Info().mCurrentCup->mCupSettings.GameTime, 600);
  }
}

// ---- the tournament's team set-up -----------------------------------------------------------

class TeamSetupTest : public CupSetupTest {
protected:
  TournTeamSetupSceneV2* Open(eTournamentMode mode, int teams) {
    CustomTournament& tournament = Info().mCustomTournamentInfo;
    tournament.m_tournMode = mode;
    tournament.m_numTeams = static_cast<u8>(teams);
    tournament.m_numGamesPerTeam = 1;
    // The cup is built from the fields above and must be there before the tournament mode is set.
    // The scene is pushed last, since it takes its number of rows from the tournament.
    tournament.ConstructCup();
    Info().SetMode(GM_TOURNAMENT);
    auto* scene = PushSettled<TournTeamSetupSceneV2>(SCENE_TOURN_SETTEAMS);
    // Settling covers the package's slide; the scene's own opening state may last a few frames
    // longer, and the tests start from scrolling.
    if (scene != nullptr)
      for (int i = 0; i < 10 && scene->mCurrentState == STATE_IN; ++i) Frame();
    return scene;
  }
  static bool CellActive(TournTeamSetupSceneV2* scene, eTeamID team) {
    const ItemEntry* cell = scene->mCaptainGrid->FindCell(team);
    // A captain with no cell also gives false, so a false result by itself does not prove that the
    // captain is on the grid and taken.
    return cell != nullptr && cell->Active;
  }
};

TEST_F(TeamSetupTest, StartAsksToFillEveryRowThenForAHumanThenStartsWithTheHumansCaptain) {
  auto* scene = Open(TM_LEAGUE, 4);
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->mCurrentState, STATE_SCROLLING);
  // The check goes in order: empty rows come first, and the missing human is reported only when
  // all rows are filled. That is why the same button opens two different popups in this test.
  Press("start");
  ASSERT_EQ(Scenes().GetTopScene(), SCENE_POPUP_MENU);
  EXPECT_EQ(static_cast<FEPopupMenu*>(Scenes().GetTopHandler())->mType, POPUP_FILLALLSLOTS);
  Scenes().Pop();
  Frames(2);
  // Left or right on an empty row does nothing.
  heard::Clear();
  Press("right");
  EXPECT_FALSE(scene->mTeamData[0].isHumanPlayer);
  EXPECT_TRUE(heard::WorldPlays().empty());
  Press("y");
  EXPECT_EQ(scene->ReadyCheck(), TOURN_NO_HUMAN);
  EXPECT_FALSE(scene->mPressStartComponent->IsVisible());
  Press("start");
  ASSERT_EQ(Scenes().GetTopScene(), SCENE_POPUP_MENU);
  EXPECT_EQ(static_cast<FEPopupMenu*>(Scenes().GetTopHandler())->mType, POPUP_NO_HUMAN_TOURNAMENT);
  Scenes().Pop();
  Frames(2);
  // The cursor is on the last row: it plays for the pad.
  ASSERT_EQ(scene->mCurrentRow, 3);
  // On a filled row left switches between computer and pad. The fill has left the cursor on the
  // last of the four rows, index 3, so that row becomes the human's.
  Press("left");
  EXPECT_TRUE(scene->mTeamData[3].isHumanPlayer);
  EXPECT_TRUE(Heard("sfx_option_scroll_left"));
  EXPECT_TRUE(scene->mPressStartComponent->IsVisible());
  // Read before Start, because the scene is replaced then and its rows go with it.
  const eTeamID human = scene->mTeamData[3].captain;
  Press("start");
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_TOURNAMENT_STANDINGS_ANIM});
  EXPECT_EQ(Info().GetUserSelectedCupTeam(), human);
  EXPECT_EQ(Info().GetNumHumanTeams(), 1);
  EXPECT_EQ(Info().GetResultsOfLastUserGame(), RESULT_CUP_START);
}

TEST_F(TeamSetupTest, YFillsOnlyEmptyRowsWithoutRepeatsAndTheSuperTeamOnlyOnceUnlocked) {
  for (const bool unlocked : {false, true}) {
    SCOPED_TRACE(unlocked);
    bool sawSuper = false;
    for (u32 seed = 1; seed <= 6; ++seed) {
      Scenes().PopEntireStack();
      Frames(2);
      Info().mUserInfo.mTrophies[0] = 0;
      if (unlocked) Info().SetTrophy(TROPHY_GORATH_CUP);
      auto* scene = Open(TM_KNOCKOUT, 8);
      ASSERT_NE(scene, nullptr);
      // The first row takes Belmo by hand first.
      scene->mTeamData[0] = TeamData{false, TEAM_BELMO, SK_DRUBBLE, true};
      // Seeded only after the scene has opened, so that numbers drawn while opening do not shift
      // the fill.
      tzDefaultSeed = seed * 104729u;
      Press("y");
      EXPECT_EQ(scene->mTeamData[0].captain, TEAM_BELMO);
      EXPECT_EQ(scene->mTeamData[0].sidekick, SK_DRUBBLE);
      std::set<eTeamID> seen;
      for (int t = 0; t < 8; ++t) {
        EXPECT_FALSE(scene->mTeamData[t].isEmpty);
        EXPECT_TRUE(seen.insert(scene->mTeamData[t].captain).second) << "a repeated captain";
        // Row 0 was written straight into the data and not chosen on the grid, so only the rows
        // the fill has set are checked here.
        if (t > 0) {
          EXPECT_FALSE(scene->mTeamData[t].isHumanPlayer);
          EXPECT_FALSE(CellActive(scene, scene->mTeamData[t].captain));
        }
        if (scene->mTeamData[t].captain == TEAM_DERIVEV) sawSuper = true;
      }
      // Four rows fit on the screen, so the last four of eight begin at offset 4. The current row
      // is the offset plus the menu's index: 4 + 3 = 7.
      EXPECT_EQ(scene->mRowOffset, 4);
      EXPECT_EQ(scene->mCurrentRow, 7);
      EXPECT_EQ(scene->mMenuItems.mCurrentIndex, 3);
      EXPECT_EQ(scene->mCurrentCaptain, scene->mTeamData[7].captain);
      EXPECT_EQ(scene->ReadyCheck(), TOURN_READY);
      EXPECT_TRUE(scene->mPressStartComponent->IsVisible());
      // The last row's number is the eighth's.
      TLComponentInstance* row = LayerComponent(scene, "MENU ITEM4");
      EXPECT_EQ(TextOf(row, "NUMBER")->m_LocStrId, Hash("TOURNAMENT_8"));
    }
    // Seven of eight captains (Belmo is taken) over six fills: the super
    // team shows up almost surely when it may.
    EXPECT_EQ(sawSuper, unlocked);
  }
}

TEST_F(TeamSetupTest, ATakenCaptainIsDeniedAndAReopenedRowsOwnCaptainIsFree) {
  auto* scene = Open(TM_LEAGUE, 4);
  ASSERT_NE(scene, nullptr);
  // Row 1: Vantor (the grid's first cell) with the first sidekick.
  Press("a");
  ASSERT_EQ(scene->mCurrentState, STATE_CAPTAIN);
  Press("a");
  ASSERT_EQ(scene->mCurrentState, STATE_SIDEKICK);
  Press("a");
  ASSERT_EQ(scene->mCurrentState, STATE_SCROLLING);
  EXPECT_FALSE(scene->mTeamData[0].isEmpty);
  EXPECT_EQ(scene->mTeamData[0].captain, TEAM_VANTOR);
  EXPECT_FALSE(CellActive(scene, TEAM_VANTOR));
  // Row 2 may not take Vantor.
  Press("down");
  ASSERT_EQ(scene->mCurrentRow, 1);
  Press("a");
  ASSERT_EQ(scene->mCurrentState, STATE_CAPTAIN);
  // The highlight and the scene's own choice are set together, because this goes round the input
  // code that normally moves them both.
  scene->mCaptainGrid->MoveHighlightToTarget(TEAM_VANTOR);
  scene->mCurrentCaptain = TEAM_VANTOR;
  heard::Clear();
  Press("a");
  EXPECT_EQ(scene->mCurrentState, STATE_CAPTAIN);
  EXPECT_TRUE(Heard("sfx_deny"));
  Press("b");
  ASSERT_EQ(scene->mCurrentState, STATE_SCROLLING);
  // Backing out of a row that was never finished must leave it empty, or the ready check would
  // count it as filled.
  EXPECT_TRUE(scene->mTeamData[1].isEmpty);
  // Reopened, row 1 may keep Vantor; backing out keeps it from the others.
  Press("up");
  Press("a");
  ASSERT_EQ(scene->mCurrentState, STATE_CAPTAIN);
  // Opening a row again frees its own captain, so that A can simply keep it. B has to take the
  // cell back, or another row could choose the same captain.
  EXPECT_TRUE(CellActive(scene, TEAM_VANTOR));
  Press("b");
  EXPECT_FALSE(CellActive(scene, TEAM_VANTOR));
}

TEST_F(TeamSetupTest, AThreeTeamTournamentShowsThreeRowsAndNoArrows) {
  auto* scene = Open(TM_LEAGUE, 3);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->mMenuItems.mNumItemsAdded, 3);
  EXPECT_FALSE(LayerComponent(scene, "MENU ITEM4")->IsVisible());
  EXPECT_FALSE(LayerComponent(scene, "ARROWS")->IsVisible());
  Press("down");
  Press("down");
  heard::Clear();
  Press("down");
  // The rows do not wrap as the cups and parameters do: at the end the cursor stays where it is
  // and the deny sound answers.
  EXPECT_EQ(scene->mCurrentRow, 2);
  EXPECT_TRUE(Heard("sfx_deny"));
}

TEST_F(TeamSetupTest, EightTeamsScrollPastTheFourthRowAndBackWithTheArrowsFollowing) {
  auto* scene = Open(TM_KNOCKOUT, 8);
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->mUpArrow, nullptr);
  EXPECT_FALSE(scene->mUpArrow->IsVisible());
  EXPECT_TRUE(scene->mDownArrow->IsVisible());
  // Seven presses go from row 0 to row 7. The window of four moves along, and each arrow shows
  // only while there are rows beyond its edge.
  for (int i = 0; i < 7; ++i) Press("down");
  EXPECT_EQ(scene->mCurrentRow, 7);
  EXPECT_EQ(scene->mRowOffset, 4);
  EXPECT_TRUE(scene->mUpArrow->IsVisible());
  EXPECT_FALSE(scene->mDownArrow->IsVisible());
  heard::Clear();
  Press("down");
  EXPECT_EQ(scene->mCurrentRow, 7);
  EXPECT_TRUE(Heard("sfx_deny"));
  for (int i = 0; i < 7; ++i) Press("up");
  EXPECT_EQ(scene->mCurrentRow, 0);
  EXPECT_EQ(scene->mRowOffset, 0);
}

// A knockout starts its bracket at -3 (four teams) or -4 (eight) and plays
// the computer-only games before the first human one.
TEST_F(TeamSetupTest, ALeagueStartsOnItsAnimatedStandingsWithTheAutomaticSaveWhenSavingIsOn) {
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save);
    Scenes().PopEntireStack();
    Frames(2);
    gSaveLoadEnabled = save;
    auto* scene = Open(TM_LEAGUE, 4);
    ASSERT_NE(scene, nullptr);
    const eTeamID captains[4] = {TEAM_VANTOR, TEAM_BELMO, TEAM_GRUMBO, TEAM_POKKO};
    // The fields are, in order, the empty flag, the captain, the sidekick and the human flag. Just
    // one row is human here, row 2, and its captain Grumbo must become the user's team.
    for (int t = 0; t < 4; ++t) scene->mTeamData[t] = TeamData{false, captains[t], SK_NIBBET, t == 2};
    // Called directly, without the Start button and its ready check, so the test itself has to
    // provide filled rows and a human.
    scene->Proceed();
    std::vector<SceneList> expected = {SCENE_TOURNAMENT_STANDINGS_ANIM};
    if (save) expected.push_back(SCENE_SAVE);
    std::vector<SceneList> stack = Stack();
    if (stack.size() > 2) stack.resize(2);
    EXPECT_EQ(stack, expected);
    if (save && Scenes().IsOnStack(SCENE_SAVE)) {
      EXPECT_TRUE(static_cast<SaveLoadScene*>(Scenes().GetScene(SCENE_SAVE))->mIsAutoSaving);
    }
    EXPECT_EQ(Info().GetUserSelectedCupTeam(), TEAM_GRUMBO);
    Scenes().PopEntireStack();
    Frames(3);
    gSaveLoadEnabled = false;
  }
}

TEST_F(TeamSetupTest, AKnockoutStartsAtItsFirstRoundWithTheComputerGamesBeforeTheHumanOnePlayed) {
  struct Case {
    int teams;
    short round;
    int humanRow;
    int firstHumanGame;
  };
  // Neighbouring rows meet in the first round, so the human's game is the row divided by 2: row 0
  // is in game 0, row 3 in game 1 and row 6 in game 3. The games before it are between computer
  // teams and must already be played when the standings open.
  const Case cases[] = {{4, GAMEINFO_ROUND_SEMI_FINAL, 0, 0}, {4, GAMEINFO_ROUND_SEMI_FINAL, 3, 1},
                        {8, GAMEINFO_ROUND_QUARTER_FINAL, 6, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.teams * 10 + c.humanRow);
    Scenes().PopEntireStack();
    Frames(2);
    auto* scene = Open(TM_KNOCKOUT, c.teams);
    ASSERT_NE(scene, nullptr);
    const eTeamID captains[8] = {TEAM_VANTOR, TEAM_BELMO, TEAM_GRUMBO, TEAM_POKKO,
                                 TEAM_QUERRA, TEAM_SKELVIN, TEAM_FENNET, TEAM_HULGAR};
    for (int t = 0; t < c.teams; ++t) scene->mTeamData[t] = TeamData{false, captains[t], SK_NIBBET, t == c.humanRow};
    scene->Proceed();
    Frames(2);
    EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_TOURNAMENT_STANDINGS});
    EXPECT_EQ(Info().GetCurrentRoundNumber(), c.round);
    EXPECT_EQ(Info().mCurrentCup->mGameNumber, c.firstHumanGame);
    EXPECT_EQ(Info().GetUserSelectedCupTeam(), captains[c.humanRow]);
    // The human teams are kept as a mask with one bit for each team id, so a single human gives
    // exactly one set bit, at that captain's number and not at the row's.
    EXPECT_EQ(Info().mCurrentCup->mHumanTeams, 1u << captains[c.humanRow]);
  }
}

}  // namespace
