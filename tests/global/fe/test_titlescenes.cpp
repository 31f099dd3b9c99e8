// The opening scenes over the content's own packages, driven by scripted
// pads: the legal screens' fades and what follows them, the movie player's
// skip and end, the title's time-out and demonstration, the backdrop's play
// mode and the main menu's list, sounds and modes.  Pushes go to the game
// scene manager over stand-in packages; the stack is read as recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/audio/audioloader.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/mainmenu.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/fe/titlescenes.h"
#include "global/src/main/gameclock.h"
#include "sdk/pad/pad.h"
#include "tests/global/fe/heardsounds.h"
#include "tests/global/fe/standinpackages.h"
#include "tests/support/fe_test_support.h"
#include "tests/support/fetestframe.h"
#include "tools/common/toolio.h"

namespace {

// Length of one frame at 60 Hz. The frame counts expected in the fade and held-button tests assume
// exactly this step; at it a fade moves 8.5 of 255.
constexpr f32 kSixtieth = 1.0f / 60.0f;

// Each line maps a sound name used by the scenes to the short name that Heard() reports. The tests
// compare the names on the right, so renaming one here means changing the expected lists too.
const char kTitleSounds[] =
    "sfx_accept = accept\nsfx_deny = deny\nsfx_main_menu_highlight_open = open\n"
    "sfx_main_menu_highlight_close = close\nsfx_screen_forward = forward\nsfx_screen_back = back\n";

// A package of the content's opening scenes.
std::unique_ptr<fetest::Package> ContentPackage(const std::string& name) {
  std::string text;
  // This is EXPECT rather than ASSERT because ASSERT needs a function returning void. After a
  // failed read the test is marked failed, but the package is still built from whatever text there
  // is.
  EXPECT_TRUE(tools::ReadWholeFile(std::string(MD_CONTENT_DIR) + "/fe/packages/title/" + name + ".txt", &text));
  return std::make_unique<fetest::Package>(text);
}

// Copies the game stack from bottom to top, so back() is the scene on top. The manager must exist
// when this is called.
std::vector<SceneList> Stack() {
  std::vector<SceneList> out;
  const GameSceneManager* m = GameSceneManager::s_pInstance;
  for (u32 i = 0; i < m->mCurrentStackDepth; ++i) out.push_back(m->m_sceneStack[i]);
  return out;
}

// The managers are made anew for each test. The scene under test is built by hand and owned by
// m_scene; it is not the handler that a push to the game scene manager creates. A test therefore
// drives its own scene and reads the manager's stack to see what that scene asked for.
class TitleScenesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    tzInitFileSystem();
    s_pPackages = new standin::Packages();
    s_pPackages->Write();
    // The task manager is not shut down with the suite, so it may already exist when the derived
    // menu fixture runs this set-up again; the test for null keeps it from being started twice.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_FRONT_END);
  }
  static void TearDownTestSuite() {
    delete s_pPackages;
    // MainMenuTest inherits this same static and fills it again for its own suite.
    s_pPackages = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no scene is driven without its
    // packages.
    ASSERT_TRUE(s_pPackages->Select());
    FEInput::Initialize();
    g_pFEInput->Reset();
    FEResourceManager::CreateInstance();
    FESceneManager::CreateInstance();
    GameSceneManager::CreateInstance();
    GameInfoManager::CreateInstance();
    // The task manager outlives a test, so its state is put back by hand.
    tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_FRONT_END;
    // The configuration is shared by the whole process and the tests overwrite these keys, so
    // every test starts by setting them again.
    Config::Global().Set("DisableMemCard", true);
    Config::Global().Set("showlegal", true);
    Config::Global().Set(TITLE_TIME_OUT_KEY, TITLE_TIME_OUT_DEFAULT);
    cPadManager::m_Transitions = true;
    heard::UseTable(kTitleSounds);
    heard::SetAudioUp(true);
    heard::Clear();
    Idle();
  }
  void TearDown() override {
    // The test's own scene goes first, while the managers and the input still stand: a scene may
    // use them as it is destroyed, as the lesson movie player does when it gives back its input
    // lock.
    m_scene.reset();
    GameSceneManager::DestroyInstance();
    fetestscenes::PopAllScenes(*FESceneManager::s_pInstance);
    FESceneManager::DestroyInstance();
    FEResourceManager::DestroyInstance();
    GameInfoManager::DestroyInstance();
    g_pFEInput->Reset();
    PADClearScript();
    heard::UseTable("");
    heard::SetAudioUp(false);
  }

  // The pads plugged in and idle; presses come from Press.
  void Idle() {
    // A script line is read number, pad and buttons, where "-" means nothing held. Loading it
    // replaces whatever was scripted before, so this also ends an earlier press.
    ASSERT_TRUE(PADLoadScriptText("0 0 -\n0 1 -\n0 2 -\n0 3 -\n", "idle"));
    InitPads();
    fetestscenes::PadFrame(fetestscenes::kDt);
  }
  // The button pressed on the pad for one frame, which the scene then runs.
  void Press(const char* buttons, int pad = 0) {
    // The four pads are idle at read 0 and one of them has the button at read 1. The change
    // between the two reads is what makes it count as just pressed. Press("a", 2) adds the line "1
    // 2 a".
    std::string script = "0 0 -\n0 1 -\n0 2 -\n0 3 -\n1 " + std::to_string(pad) + " " + buttons + "\n";
    ASSERT_TRUE(PADLoadScriptText(script.c_str(), "press"));
    InitPads();   // takes read 0
    fetestscenes::PadFrame(fetestscenes::kDt);
    // The scene has to run before Idle loads its script, because the press exists only in the
    // frame just read.
    Run(fetestscenes::kDt);
    Idle();
  }
  void Run(f32 dt) {
    // The presentation moves first, so the handler sees the slides as they stand at the end of
    // this step. There is no package when the scene was made with a null name.
    if (m_package != nullptr) m_package->Presentation()->Update(dt);
    m_scene->Update(dt);
  }

  // Makes a scene ready to run: loads the package, hands over its presentation, then calls
  // SceneCreated, which expects the presentation to be set. Sounds made so far are forgotten, so
  // Heard() reports only what comes later. The fixture keeps ownership, and the returned pointer
  // is good until the next Make or reset.
  template <typename Scene>
  Scene* Make(const char* package) {
    m_package = package != nullptr ? ContentPackage(package) : nullptr;
    auto* scene = new Scene();
    m_scene.reset(scene);
    if (m_package != nullptr) scene->SetPresentation(m_package->Presentation());
    scene->SceneCreated();
    heard::Clear();
    return scene;
  }

  static std::vector<std::string> Heard() { return heard::WorldPlays(); }
  static GameInfoManager& Info() { return *GameInfoManager::s_pInstance; }

  static inline standin::Packages* s_pPackages = nullptr;
  std::unique_ptr<fetest::Package> m_package;
  // Declared after m_package so that it is destroyed before it; the scene holds a pointer to the
  // package's presentation.
  std::unique_ptr<BaseSceneHandler> m_scene;
};

// ---- the legal screens --------------------------------------------------------------------

tzColour ColourOf(TLImageInstance* image) { return image->GetColour(); }

// Walks the fader through its whole course at a fixed step: fade in, hold, cross-fade, second
// hold, fade to black, and only then the push of the next scene. Each part starts from the state
// the one before it left, so the order of the blocks matters.
TEST_F(TitleScenesTest, TheLegalScreensFadeInHoldCrossFadeAndFadeToBlack) {
  auto* fader = Make<CrossFaderScene>("englegal");
  ASSERT_EQ(fader->mNumImages, 2);
  TLImageInstance* screen0 = fader->mImageInstances[0];
  TLImageInstance* screen1 = fader->mImageInstances[1];
  ASSERT_NE(screen0, nullptr);
  ASSERT_NE(screen1, nullptr);
  EXPECT_EQ(fader->mFadeState, CrossFaderScene::FS_FADE_IN_INIT);
  // The second screen starts transparent but at full colour, because the cross-fade changes only
  // its alpha.
  EXPECT_EQ(ColourOf(screen1).c[TZ_COLOUR_ALPHA], 0);
  EXPECT_EQ(ColourOf(screen1).c[TZ_COLOUR_RED], 255);

  Run(kSixtieth);   // the fade's first frame only sets black
  EXPECT_EQ(ColourOf(screen0).c[TZ_COLOUR_RED], 0);
  EXPECT_EQ(ColourOf(screen0).c[TZ_COLOUR_ALPHA], 255);
  std::vector<int> reds;
  // The limit of 100 frames ends the loop if the fade never leaves its state; the size check below
  // then fails instead of the test hanging.
  while (fader->mFadeState == CrossFaderScene::FS_FADE_IN && reds.size() < 100) {
    Run(kSixtieth);
    reds.push_back(ColourOf(screen0).c[TZ_COLOUR_RED]);
  }
  ASSERT_GE(reds.size(), 3u);
  EXPECT_EQ(reds[0], 8);
  EXPECT_EQ(reds[1], 16);
  EXPECT_EQ(reds.back(), 255);
  // Each step adds 8.5 and the stored byte drops the half, so 31 steps reach 31 * 8 = 248. The
  // 32nd would pass the top and is held at 255.
  EXPECT_EQ(reds.size(), 32u) << "8 a step to 248, then 255";

  // Held: nothing moves until the hold is over.
  int held = 0;
  while (fader->mFadeState == CrossFaderScene::FS_WAIT && held < 1000) {
    Run(kSixtieth);
    ++held;
  }
  // Two frames of slack allow for the frame that enters the hold and for rounding in the summed
  // time.
  EXPECT_NEAR(held * kSixtieth, LEGAL_SCREEN_HOLD, 2 * kSixtieth);
  ASSERT_EQ(fader->mFadeState, CrossFaderScene::FS_CROSS_FADE);
  Run(kSixtieth);
  EXPECT_EQ(ColourOf(screen1).c[TZ_COLOUR_ALPHA], 8);
  EXPECT_EQ(ColourOf(screen1).c[TZ_COLOUR_RED], 255);
  // Starts at 1 because the Run above was already the first frame of the cross-fade.
  int crossFrames = 1;
  while (fader->mFadeState == CrossFaderScene::FS_CROSS_FADE) {
    EXPECT_EQ(ColourOf(screen0).c[TZ_COLOUR_ALPHA], 255) << "the first screen stays until the second is in";
    Run(kSixtieth);
    ++crossFrames;
  }
  EXPECT_EQ(crossFrames, 32) << "8 a frame (8.5 truncated), from 0 to 255";
  EXPECT_EQ(ColourOf(screen1).c[TZ_COLOUR_ALPHA], 255);
  // The end of the cross-fade makes the second screen the current one and hides the first, so the
  // second hold and the fade to black work on screen1.
  EXPECT_EQ(fader->mCurrentImage, 1);
  EXPECT_EQ(ColourOf(screen0).c[TZ_COLOUR_ALPHA], 0);
  while (fader->mFadeState == CrossFaderScene::FS_WAIT) Run(kSixtieth);
  ASSERT_EQ(fader->mFadeState, CrossFaderScene::FS_FADE_TO_BLACK);
  // Nothing may be pushed before the screen is fully black.
  EXPECT_TRUE(Stack().empty());
  Run(kSixtieth);
  const tzColour fading = ColourOf(screen1);
  // Going down, truncation costs 9 in the first step: 255 - 8.5 = 246.5, stored as 246. Going up,
  // it costs half a step and gives 8.
  EXPECT_EQ(fading.c[TZ_COLOUR_ALPHA], 246) << "255 - 8.5, truncated";
  EXPECT_EQ(fading.c[TZ_COLOUR_GREEN], fading.c[TZ_COLOUR_RED]);
  while (fader->mFadeState == CrossFaderScene::FS_FADE_TO_BLACK) Run(kSixtieth);
  EXPECT_EQ(ColourOf(screen1).c[TZ_COLOUR_ALPHA], 0);
#if TZ_RELEASE
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_INTRO_MOVIE});
#else
  ASSERT_EQ(Stack(), std::vector<SceneList>{SCENE_MOVIE_PLAYER});
  // The cast relies on the assertion above: the handler on top is a movie player because the stack
  // holds just that scene.
  auto* movie = static_cast<MoviePlayerScene*>(GameSceneManager::s_pInstance->GetTopHandler());
  EXPECT_STREQ(movie->mMovieFilename, "intromovie.qmv");
  EXPECT_TRUE(movie->mWithSound);
  EXPECT_FALSE(movie->mLoopMovie);
  EXPECT_EQ(movie->mNextScene, SCENE_TITLE);
#endif
}

#if !TZ_RELEASE
TEST_F(TitleScenesTest, WithTheMemoryCardOnTheLoadComesFirstAndIsToldOfTheMovie) {
  Config::Global().Set("DisableMemCard", false);
  gSaveLoadEnabled = true;
  // Continue is static, so no fader is built here and m_scene stays empty; only the choice of the
  // next scene is under test.
  CrossFaderScene::Continue();
  ASSERT_EQ(Stack(), std::vector<SceneList>{SCENE_LOAD});
  auto* load = static_cast<SaveLoadScene*>(GameSceneManager::s_pInstance->GetTopHandler());
  // The load scene carries the destination with it, so the movie still follows once loading is
  // over.
  EXPECT_EQ(load->mNextScene, SCENE_MOVIE_PLAYER);
}
#endif

TEST_F(TitleScenesTest, SkippedOrMissingScreensAreNeverDrawnAndGoOnAtTheFirstUpdate) {
  // A valid presentation with a slide and a layer but no images, so the search for screen0 finds
  // nothing.
  const char* const kNoScreens = "presentation nolegal\nslide Slide1 duration=1\n  layer Layer\n";
  for (const bool noScreen0 : {false, true}) {
    SCOPED_TRACE(noScreen0 ? "no screen0" : "showlegal false");
    GameSceneManager::s_pInstance->PopEntireStack();
    // The one flag drives both cases. With false, the real package is used and the configuration
    // turns the screens off; with true, the screens are wanted but the package has none.
    Config::Global().Set("showlegal", noScreen0);
    m_package = noScreen0 ? std::make_unique<fetest::Package>(std::string(kNoScreens)) : ContentPackage("englegal");
    auto* fader = new CrossFaderScene();
    m_scene.reset(fader);
    fader->SetPresentation(m_package->Presentation());
    fader->SceneCreated();
    EXPECT_FALSE(fader->m_bVisible);
    EXPECT_EQ(fader->mImageInstances, nullptr);
    EXPECT_TRUE(Stack().empty()) << "nothing is pushed from inside the scene manager's update";
    // No update is run here. The test stops at the pending flag, which shows that SceneCreated
    // only noted the wish to go on.
    EXPECT_TRUE(fader->mContinuePending) << "its first update with every scene loaded goes on";
  }
}

// ---- the movie player ---------------------------------------------------------------------

TEST_F(TitleScenesTest, AnUnplayableMovieEndsAtOnceAndAOrStartSkipsIt) {
  struct Case {
    const char* what;
    // Null means no press: that case runs one plain frame with a file name that does not exist.
    const char* press;
  } const cases[] = {{"unplayable", nullptr}, {"A", "a"}, {"START", "start"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSceneManager::s_pInstance->PopEntireStack();
    // The game stack changes at once, but FESceneManager keeps a queue of its own. Working it off
    // here leaves nothing from one case to the next.
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    // Gives the player an entry of its own on the stack, so that its replacement by the title can
    // be seen.
    GameSceneManager::s_pInstance->Push(SCENE_MOVIE_PLAYER, SCREEN_NOTHING, false);
    auto* movie = Make<MoviePlayerScene>("movieplayer");
    EXPECT_EQ(movie->mGameSceneManager, GameSceneManager::s_pInstance);
    movie->Configure(c.press != nullptr ? "intromovie.qmv" : "no/such/movie.qmv", false, false, SCENE_TITLE);
    if (c.press != nullptr)
      Press(c.press);
    else
      Run(fetestscenes::kDt);
    // Set in all three cases, so it tells that the start was dealt with and not that a picture was
    // shown.
    EXPECT_TRUE(movie->mMovieStarted);
    EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_TITLE}) << "the next scene replaces the player";
  }
}

TEST_F(TitleScenesTest, AMovieFileNameIsCutToItsBuffer) {
  // Without a package the scene gets no presentation; Configure does not need one here.
  auto* movie = Make<MoviePlayerScene>(nullptr);
  const std::string longName(300, 'm');
  movie->Configure(longName.c_str(), true, true, SCENE_TITLE);
  // The last place in the buffer is kept for the terminating zero, so one character fewer than
  // MOVIE_FILENAME_LENGTH survives.
  EXPECT_EQ(std::string(movie->mMovieFilename), longName.substr(0, MOVIE_FILENAME_LENGTH - 1));
  EXPECT_TRUE(movie->mWithSound);
  EXPECT_TRUE(movie->mLoopMovie);
}

#if TZ_RELEASE
// ---- the release program's movie scenes ------------------------------------------------------

// Which just-pressed buttons skip each movie scene.
TEST_F(TitleScenesTest, OnlyTheLessonMovieIsSkippedByB) {
  // These four never go through SceneCreated. The skip test reads only the pads, and the values
  // checked at the end come from the constructors alone.
  TZGLogoMovieScene logo;
  IntroMovieScene intro;
  LessonMoviePlayerScene lesson;
  MoviePlayerScene plain;
  struct Case {
    const char* press;
    bool logo, intro, lesson, plain;
  };
  const Case cases[] = {{"a", true, true, true, true},
                        {"start", true, true, true, true},
                        {"b", false, false, true, false},
                        {"x", false, false, false, false},
                        {"-", false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    // The press comes from pad 2, so a scene that listened to the first pad only would fail here.
    std::string script = std::string("0 0 -\n0 1 -\n0 2 -\n0 3 -\n1 2 ") + c.press + "\n";
    ASSERT_TRUE(PADLoadScriptText(script.c_str(), "press"));
    InitPads();
    fetestscenes::PadFrame(fetestscenes::kDt);
    EXPECT_EQ(logo.CheckMoviePlayerAbort(), c.logo);
    EXPECT_EQ(intro.CheckMoviePlayerAbort(), c.intro);
    EXPECT_EQ(lesson.CheckMoviePlayerAbort(), c.lesson);
    EXPECT_EQ(plain.CheckMoviePlayerAbort(), c.plain);
    // Puts the pads back to idle, so that the next case's button is again a fresh press.
    Idle();
  }
  EXPECT_STREQ(logo.mMovieFilename, "movies/tzglogo.qmv");
  EXPECT_EQ(logo.mNextScene, SCENE_CREDITS);
  EXPECT_STREQ(intro.mMovieFilename, INTRO_MOVIE_FILE);
  EXPECT_EQ(intro.mNextScene, SCENE_TITLE);
  EXPECT_EQ(lesson.mNextScene, IGSCENE_LESSON);
  // The casts give the list one element type, since the three scenes are of different classes.
  for (const MoviePlayerScene* m : {static_cast<const MoviePlayerScene*>(&logo), static_cast<const MoviePlayerScene*>(&intro),
                                    static_cast<const MoviePlayerScene*>(&lesson)}) {
    EXPECT_TRUE(m->mWithSound);
    EXPECT_FALSE(m->mLoopMovie);
    EXPECT_TRUE(m->mPushWithPop);
  }
  EXPECT_EQ(plain.mNextScene, SCENE_INVALID);
  EXPECT_FALSE(plain.mWithSound);
}

// A skipped movie: what follows and which sounds play (the stand-in disc's
// movie cannot start, which ends it the same way).
TEST_F(TitleScenesTest, ASkippedMovieGoesOnWithItsOwnSounds) {
  struct Case {
    const char* what;
    int kind;   // 0 logo, 1 intro, 2 lesson, 3 the plain movie scene
    std::vector<SceneList> after;
    std::vector<std::string> sounds;
  };
  const Case cases[] = {
      {"logo: the credits, no screen-forward", 0, {SCENE_TITLE, SCENE_CREDITS}, {"accept"}},
      {"intro: the title", 1, {SCENE_TITLE, SCENE_TITLE}, {"accept"}},
      {"lesson: pops itself", 2, {SCENE_TITLE}, {"back", "accept"}},
      {"plain: its next scene", 3, {SCENE_TITLE, SCENE_CREDITS}, {"forward", "accept"}},
  };
  // The stack entry that stands for each kind, indexed by Case::kind. The lesson movie borrows the
  // plain player's entry, because only the number of entries matters for it.
  const SceneList placed[] = {SCENE_TZG_MOVIE, SCENE_INTRO_MOVIE, SCENE_MOVIE_PLAYER, SCENE_MOVIE_PLAYER};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    // The title lies underneath so that a plain pop and a replacement give different stacks:
    // popping leaves the title alone, replacing leaves the title with the next scene above it.
    GameSceneManager::s_pInstance->Push(SCENE_TITLE, SCREEN_NOTHING, false);
    GameSceneManager::s_pInstance->Push(placed[c.kind], SCREEN_NOTHING, false);
    MoviePlayerScene* movie = nullptr;
    switch (c.kind) {
      case 0: movie = Make<TZGLogoMovieScene>("movieplayer"); break;
      case 1: movie = Make<IntroMovieScene>("movieplayer"); break;
      case 2: movie = Make<LessonMoviePlayerScene>("movieplayer"); break;
      default: movie = Make<MoviePlayerScene>("movieplayer"); break;
    }
    // Turned off for the lesson so that ending the movie only uncovers what lies below, which is
    // also why the sound is "back" and not "forward".
    if (c.kind == 2) movie->mPushWithPop = false;
    // The plain player has no next scene of its own after construction, so it is told one.
    if (c.kind == 3) movie->Configure("intromovie.qmv", false, false, SCENE_CREDITS);
    Press("a");
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    EXPECT_EQ(Stack(), c.after);
    EXPECT_EQ(Heard(), c.sounds);
    m_scene.reset();
  }
}

TEST_F(TitleScenesTest, ATradeShowBuildOrADevelopmentConsoleEndsEveryMovieAtItsFirstUpdate) {
  struct Case {
    const char* what;
    bool e3;
    u32 console;
    bool skipped;
  };
  const Case cases[] = {{"retail", false, OS_CONSOLE_RETAIL, false},
                        {"trade show", true, OS_CONSOLE_RETAIL, true},
                        {"development console", false, OS_CONSOLE_RETAIL | OS_CONSOLE_HDEV, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    GameSceneManager::s_pInstance->Push(SCENE_INTRO_MOVIE, SCREEN_NOTHING, false);
    Make<IntroMovieScene>("movieplayer");
    // The build flag and the console type are set only after the scene is made, so the result is
    // decided in the update and not while building.
    g_e3_Build = c.e3;
    OSSetConsoleType(c.console);
    testing::internal::CaptureStderr();
    Run(fetestscenes::kDt);
    const std::string report = testing::internal::GetCapturedStderr();
    // Both globals are put back directly after the update, so that neither the checks below nor
    // later tests run under them.
    g_e3_Build = false;
    OSSetConsoleType(OS_CONSOLE_RETAIL);
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    // Retail also reaches the title in one update, because the movie cannot start. The stack is
    // therefore the same in all three cases, and only the message about the failed start tells a
    // skipped movie from a tried one.
    EXPECT_EQ(report.find("cannot be played") == std::string::npos, c.skipped) << "the movie was not even tried";
    EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_TITLE}) << "on to the title in the first update";
    EXPECT_EQ(Heard(), std::vector<std::string>{"accept"});
    m_scene.reset();
  }
}

TEST_F(TitleScenesTest, TheLessonPlayerGivesBackTheWorldAndItsInputLock) {
  Info().mIsInScorza101Mode = true;
  g_bRenderWorld = true;
  auto* movie = Make<LessonMoviePlayerScene>("movieplayer");
  EXPECT_EQ(movie->mNextScene, IGSCENE_LESSON);
  movie->SetMovieDetails("intromovie.qmv", false, false);
  // The lock is taken in the scene's own name, which is how its destruction can find and release
  // it.
  g_pFEInput->PushExclusiveInputLock(movie, IGSCENE_LESSON_MOVIE_PLAYER);
  Run(fetestscenes::kDt);
  EXPECT_FALSE(g_bRenderWorld) << "no world under a lesson movie";
  // Destroying the scene is the step under test: it has to turn the world's drawing back on and
  // release the lock. The movie pointer must not be used after this.
  m_scene.reset();
  EXPECT_TRUE(g_bRenderWorld);
  EXPECT_EQ(g_pFEInput->m_InputLockDepth, 0) << "the lock went with it";
  Info().mIsInScorza101Mode = false;
}

TEST_F(TitleScenesTest, TheTitlesMovieCallbackActsOnlyOverTheTitle) {
  const struct {
    const char* what;
    std::vector<SceneList> before;
    std::vector<SceneList> after;
  } cases[] = {
      {"the title on top", {SCENE_TITLE}, {SCENE_INTRO_MOVIE}},
      {"a scene over the title", {SCENE_TITLE, SCENE_POPUP_MENU}, {SCENE_TITLE, SCENE_POPUP_MENU}},
      {"the title gone", {SCENE_MAIN_MENU}, {SCENE_MAIN_MENU}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    for (SceneList scene : c.before) GameSceneManager::s_pInstance->Push(scene, SCREEN_NOTHING, false);
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    // Taken from the manager and not from the case's list, because pushing the main menu also puts
    // its backdrop on the stack.
    const std::vector<SceneList> before = Stack();
    StartMovieCB();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    if (c.after.front() == SCENE_INTRO_MOVIE)
      EXPECT_EQ(Stack(), c.after);
    else
      EXPECT_EQ(Stack(), before) << "nothing changes";
  }
  GameSceneManager::s_pInstance->PopEntireStack();
  FESceneManager::s_pInstance->ProcessPushPopQueue();
  // The manager is only hidden for one call. The pointer has to be put back, since TearDown
  // destroys the manager through it.
  GameSceneManager* none = GameSceneManager::s_pInstance;
  GameSceneManager::s_pInstance = nullptr;
  StartMovieCB();   // no manager: nothing
  GameSceneManager::s_pInstance = none;
}

TEST_F(TitleScenesTest, TheReleaseConstructorsStartEmpty) {
  // No SceneCreated is called in this test, so every value checked is what the constructor itself
  // leaves behind.
  BackgroundScene background;
  EXPECT_EQ(background.mPlayMode, BackgroundScene::PM_USE_SLIDE_DEFAULT);
  EXPECT_EQ(background.mDesiredPlayMode, BackgroundScene::PM_USE_SLIDE_DEFAULT);
  TitleScene title;
  EXPECT_EQ(title.m_fTimeElapsed, 0.0f);
  CrossFaderScene fader;
  EXPECT_EQ(fader.mNumImages, 0);
  EXPECT_EQ(fader.mCurrentImage, 0);
  EXPECT_EQ(fader.mImageInstances, nullptr);
  EXPECT_EQ(fader.mTimer, 0.0f);
  EXPECT_EQ(fader.mFadeState, CrossFaderScene::FS_INVALID);
  LessonScene lesson;
  EXPECT_EQ(lesson.mHUDScene, nullptr);
  LessonSelectScene select;
  EXPECT_EQ(select.mMenuItems.mCurrentIndex, 0);
  EXPECT_TRUE(select.mDoSlideIn);
  // The list type is written out because pointers to different classes would not deduce to one
  // common type.
  for (BaseSceneHandler* h : std::initializer_list<BaseSceneHandler*>{&background, &title, &fader, &lesson, &select}) {
    EXPECT_TRUE(h->m_bVisible);
    EXPECT_EQ(h->m_pFEPresentation, nullptr);
  }
}
#endif

// ---- the title ----------------------------------------------------------------------------

TEST_F(TitleScenesTest, TheTimeOutIsStoredAndTestedBeforeThePress) {
  struct Case {
    const char* what;
    f32 timeOut;       // negative: the key is missing
    // With a time-out of 1 and 1 - kDt already idle, the frame brings the sum to the limit. START
    // is pressed in that same frame and still the demonstration wins, which shows that the time is
    // tested before the buttons.
    f32 before;        // idle time before the frame
    const char* press;
    SceneList expected;
  } const cases[] = {
      {"START in the expiring frame", 1.0f, 1.0f - fetestscenes::kDt, "start", SCENE_SUPER_LOADING},
      {"A before the time-out", 1.0f, 0.0f, "a", SCENE_MAIN_MENU},
      {"START before the time-out", 1.0f, 0.0f, "start", SCENE_MAIN_MENU},
      {"a time-out of 0", 0.0f, 0.0f, nullptr, SCENE_SUPER_LOADING},
      {"a negative time-out", -5.0f, 0.0f, nullptr, SCENE_SUPER_LOADING},
  };
#if TZ_RELEASE
  // The release program's demonstration runs only when soaking.
  Config::Global().Set("dosoak", true);
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    GameSceneManager::s_pInstance->Push(SCENE_TITLE, SCREEN_NOTHING, false);
    // Stored as it stands, the -5 included. No idle time is needed to pass 0 or a negative limit,
    // so the first update expires.
    Config::Global().Set(TITLE_TIME_OUT_KEY, c.timeOut);
    // Clears the mode, so that GM_DEMO below can only come from this case's demonstration.
    Info().SetMode(GM_INVALID);
    auto* title = Make<TitleScene>("start_screen_v2");
    title->m_fTimeElapsed = c.before;
    if (c.press != nullptr)
      Press(c.press);
    else
      Run(fetestscenes::kDt);
    const std::vector<SceneList> stack = Stack();
    ASSERT_FALSE(stack.empty());
    // Only the top is compared, because the main menu comes with a backdrop below it.
    EXPECT_EQ(stack.back(), c.expected);
    EXPECT_EQ(std::count(stack.begin(), stack.end(), SCENE_TITLE), 0) << "the title is replaced";
    if (c.expected == SCENE_MAIN_MENU) {
      EXPECT_EQ(Heard(), std::vector<std::string>({"accept", "forward"}));
      EXPECT_EQ(Info().mCurrentMode, GM_INVALID);
    } else {
      // The title can still be read although its entry has left the stack, because this object
      // belongs to the fixture.
      EXPECT_EQ(title->m_fTimeElapsed, 0.0f);
      EXPECT_EQ(Info().mCurrentMode, GM_DEMO);
      auto* loading = static_cast<SuperLoadingScene*>(GameSceneManager::s_pInstance->GetTopHandler());
      EXPECT_EQ(loading->mType, TT_IN);
    }
  }
#if TZ_RELEASE
  // Not soaking: the idle title plays the intro movie again instead.
  Config::Global().Set("dosoak", false);
  GameSceneManager::s_pInstance->PopEntireStack();
  FESceneManager::s_pInstance->ProcessPushPopQueue();
  GameSceneManager::s_pInstance->Push(SCENE_TITLE, SCREEN_NOTHING, false);
  Config::Global().Set(TITLE_TIME_OUT_KEY, 0.0f);
  // Clears the GM_DEMO left by the cases above; it has to stay cleared, since replaying the movie
  // sets up no match.
  Info().SetMode(GM_INVALID);
  Make<TitleScene>("start_screen_v2");
  Run(fetestscenes::kDt);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_INTRO_MOVIE});
  EXPECT_EQ(Info().mCurrentMode, GM_INVALID);
#endif
}

TEST_F(TitleScenesTest, TheDemoPairsTwoDifferentTeamsWithoutPads) {
  bool sameSidekicks = false;
  for (u32 seed = 1; seed <= 200; ++seed) {
    // The product wraps in 32 bits. As the factor is odd, different values of seed give different
    // results, so all 200 rounds start from distinct seeds.
    tzDefaultSeed = seed * 2654435761u;
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    GameSceneManager::s_pInstance->Push(SCENE_TITLE, SCREEN_NOTHING, false);
    // Puts a pad on a side first, so that the -1 checked below shows that the demonstration took
    // it off.
    Info().SetPlayingSide(1, 0);
    TitleScene::SetupDemo();
    const eTeamID home = Info().GetTeam(0), away = Info().GetTeam(1);
    ASSERT_NE(home, away) << "seed " << seed;
    ASSERT_GE(home, 0);
    ASSERT_LT(home, TEAM_DERIVEV);
    ASSERT_GE(away, 0);
    ASSERT_LT(away, TEAM_DERIVEV);
    for (short side = 0; side < 2; ++side) {
      ASSERT_GE(Info().GetSidekick(side), 0);
      ASSERT_LT(Info().GetSidekick(side), 4);
    }
    // Gathered over all rounds, since a single round says little. If the draws over four values
    // are even, about one round in four gives a match, so 200 rounds without one would mean the
    // second draw avoids the first.
    sameSidekicks = sameSidekicks || Info().GetSidekick(0) == Info().GetSidekick(1);
    for (unsigned short pad = 0; pad < 4; ++pad) ASSERT_EQ(Info().GetPlayingSide(pad), -1);
    ASSERT_NE(Info().GetStadium(), STAD_INVALID);
    ASSERT_EQ(Stack(), std::vector<SceneList>{SCENE_SUPER_LOADING});
  }
  EXPECT_TRUE(sameSidekicks) << "the two sidekicks are drawn apart and may be the same";
}

// ---- the backdrop -------------------------------------------------------------------------

TEST_F(TitleScenesTest, TheRequestedPlayModeTakesEffectAtTheNextUpdateFromTheStart) {
  auto* background = Make<BackgroundScene>("vantorbg");
  FEPresentation* p = m_package->Presentation();
  const eTimeLinePlayMode authored = p->m_pActiveSlide->m_uPlayMode;
  // Moves the slide's time away from 0; otherwise the restart checked below could not be told from
  // a slide that never moved.
  Run(0.5f);
  EXPECT_EQ(p->m_pActiveSlide->m_uPlayMode, authored) << "the slide's own mode by default";
  background->mDesiredPlayMode = BackgroundScene::PM_STOP_AT_END;
  // Calls the handler alone with no time passing. Run would also step the presentation, and the
  // current time could then differ from the exact 0 expected.
  background->Update(0.0f);
  EXPECT_EQ(background->mPlayMode, BackgroundScene::PM_STOP_AT_END);
  EXPECT_EQ(p->m_pActiveSlide->m_uPlayMode, TLPM_STOP_AT_END);
  EXPECT_FLOAT_EQ(p->m_fCurrentTime, 0.0f) << "restarted";
  // The steps together have to last longer than the slide for the hold to show: a looping slide
  // would stand somewhere before its end.
  for (int i = 0; i < 200; ++i) p->Update(fetestscenes::kDt);
  EXPECT_FLOAT_EQ(p->m_fCurrentTime, p->m_pActiveSlide->m_fStartTime + p->m_pActiveSlide->m_fDuration)
      << "plays once and holds";
}

// ---- the main menu ------------------------------------------------------------------------

class MainMenuTest : public TitleScenesTest {
protected:
  // Like Make, but it pushes the menu first so that the backdrop exists, and it clears the heard
  // sounds before SceneCreated instead of after it. Sounds made while the menu builds itself are
  // thus still there to be checked.
  SHMainMenu* MakeMenu() {
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    GameSceneManager::s_pInstance->Push(SCENE_MAIN_MENU, SCREEN_NOTHING, false);
    m_package = ContentPackage("main_menuv2");
    // The pushed handler is the scene manager's; this one stands in for it
    // over the content's package, with the pushed backdrop below.
    auto* menu = new SHMainMenu();
    m_scene.reset(menu);
    menu->SetPresentation(m_package->Presentation());
    heard::Clear();
    menu->SceneCreated();
    return menu;
  }
  // Slides are told apart by the hash of their name, so tests compare this with tzStringLowerHash
  // of "in" or "out".
  static u32 SlideOf(TLComponentInstance* c) { return c->GetActiveSlide()->m_hashID; }
};

TEST_F(MainMenuTest, TheFirstHighlightIsSilentAndMovesWrapAtBothEnds) {
  SHMainMenu* menu = MakeMenu();
  EXPECT_TRUE(Heard().empty()) << "the menu builds itself silently";
  EXPECT_EQ(menu->mMenuItems.mNumItemsAdded, MAIN_MENU_NUM_ITEMS);
  EXPECT_EQ(menu->mMenuItems.mCurrentIndex, 0);
  EXPECT_EQ(menu->mMenuItems.mFlags, MENU_LIST_FLAG_WRAP);
  for (int i = 0; i < MAIN_MENU_NUM_ITEMS; ++i) {
    ASSERT_NE(menu->mMenuItems.mMenuItems[i].mType, nullptr) << SHMainMenu::kItemNames[i];
    // Just one item is highlighted at the start: the first shows its "in" slide and the others
    // "out".
    EXPECT_EQ(SlideOf(menu->mMenuItems.mMenuItems[i].mType), tzStringLowerHash(i == 0 ? "in" : "out"));
  }
  auto* background = static_cast<BackgroundScene*>(GameSceneManager::s_pInstance->GetScene(SCENE_VANTOR_BACKGROUND));
  ASSERT_NE(background, nullptr);
  EXPECT_TRUE(background->m_bVisible);
  // The menu sets the wanted mode on the backdrop found through the manager; the backdrop applies
  // it in its own next update.
  EXPECT_EQ(background->mDesiredPlayMode, BackgroundScene::PM_STOP_AT_END);

  Press("up");
  EXPECT_EQ(menu->mMenuItems.mCurrentIndex, 6) << "Up on the first item highlights the options";
  // A move makes two sounds in a fixed order: the item left closes, then the new one opens.
  EXPECT_EQ(Heard(), std::vector<std::string>({"close", "open"}));
  EXPECT_EQ(SlideOf(menu->mMenuItems.mMenuItems[6].mType), tzStringLowerHash("in"));
  EXPECT_EQ(SlideOf(menu->mMenuItems.mMenuItems[0].mType), tzStringLowerHash("out"));
  heard::Clear();
  Press("down");
  EXPECT_EQ(menu->mMenuItems.mCurrentIndex, 0) << "Down on the options highlights the friendly";
  EXPECT_EQ(Heard(), std::vector<std::string>({"close", "open"}));
  heard::Clear();
  Press("b");
  EXPECT_EQ(menu->mMenuItems.mCurrentIndex, 0);
#if !TZ_RELEASE
  EXPECT_TRUE(Heard().empty()) << "B does nothing";
  EXPECT_EQ(Stack(), (std::vector<SceneList>{SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU}));
#else
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_TITLE});
#endif
}

#if TZ_RELEASE
TEST_F(MainMenuTest, TheReleaseMenuKeepsItsMusicAndCentresItsLegend) {
  const bool disabled = AudioLoader::gbDisableAudio;
  const bool stream = AudioLoader::gbStream;
  // Streams have to be allowed for the menu to try its music at all. The remembered stream is
  // cleared below, so the first start is not taken for one already playing.
  AudioLoader::gbDisableAudio = false;
  AudioLoader::gbStream = true;
  FEMusic::ResetCurrentFEStreamHash();
  // Without a track manager each start of a stream says so once.
  const std::string started = "for the front-end stream \"FE_Main_Options\"";
  // Counts how often the message occurs, stepping one character past each find so that the search
  // moves on.
  auto starts = [&](const std::string& said) {
    int count = 0;
    for (size_t at = said.find(started); at != std::string::npos; at = said.find(started, at + 1)) ++count;
    return count;
  };
  testing::internal::CaptureStderr();
  SHMainMenu* menu = MakeMenu();
  Run(fetestscenes::kDt);
  MakeMenu();   // coming back to the menu
  const std::string said = testing::internal::GetCapturedStderr();
  // Two menus were built but the stream started once: the second finds its own stream remembered
  // as current and leaves it playing.
  EXPECT_EQ(starts(said), 1) << said;
  AudioLoader::gbDisableAudio = disabled;
  AudioLoader::gbStream = stream;
  FEMusic::ResetCurrentFEStreamHash();

  // The second MakeMenu destroyed the first menu, so the pointer is taken again from the fixture.
  menu = static_cast<SHMainMenu*>(m_scene.get());
  ASSERT_NE(menu->mButtons.mButtonInstance, nullptr) << "the legend is bound to \"buttons\"";
  EXPECT_EQ(SlideOf(menu->mButtons.mButtonInstance), tzStringLowerHash("a and b"));
  EXPECT_EQ(menu->mButtons.mNumButtons, 2);
  ASSERT_NE(menu->mButtons.mButtonImages[1], nullptr) << "the shared part's pictures";
  EXPECT_FALSE(menu->mButtons.mAlreadyCentred);
  Run(fetestscenes::kDt);
  EXPECT_TRUE(menu->mButtons.mAlreadyCentred) << "laid out by the update";
}
#endif

TEST_F(MainMenuTest, FriendlyAndScorza101ClearTheStackForTheCaptainsOnThePadThatAccepted) {
  for (const bool lesson : {false, true}) {
    SCOPED_TRACE(lesson ? "Scorza 101" : "friendly");
    // Mode, lesson flag and side all start from values the menu has to change, so that each check
    // below proves a write. The flag is cleared because the lesson pass sets it.
    Info().SetMode(GM_TOURNAMENT);
    Info().mIsInScorza101Mode = false;
    Info().SetPlayingSide(0, 1);
    SHMainMenu* menu = MakeMenu();
    // Item 4 is Scorza 101, while the friendly is item 0, where a new menu already stands.
    if (lesson) menu->mMenuItems.SetCurrent(4);
    heard::Clear();
    Press("a", 2);
    EXPECT_EQ(Info().mCurrentMode, GM_FRIENDLY);
    EXPECT_EQ(Info().mIsInScorza101Mode, lesson);
    EXPECT_EQ(Info().GetPlayingSide(0), -1) << "the sides are reset";
    // Pads are counted from 0 in the script but named from 1 in the identifiers, so pad 2 is
    // FE_PAD3_ID.
    EXPECT_EQ(Info().mMainUserPadNumber, FE_PAD3_ID);
    EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CHOOSE_CAPTAINS});
    EXPECT_EQ(Heard(), std::vector<std::string>({"forward", "accept"}));
#if TZ_RELEASE
    EXPECT_EQ(Info().GetTeam(0), TEAM_VANTOR);
    EXPECT_EQ(Info().GetTeam(1), TEAM_VANTOR);
#endif
  }
}

#if TZ_RELEASE
TEST_F(MainMenuTest, YHeldForThreeSecondsGoesToTheLogoMovieAndTheCredits) {
  struct Case {
    const char* what;
    int frames;   // of Y held, at 1/60 s each
    bool credits;
  };
  // 174 / 60 = 2.9 s stays under the limit. 180 frames would be exactly 3 s; the one extra frame
  // covers rounding when sixtieths are summed.
  const Case cases[] = {{"2.9 s", 174, false}, {"3.0 s", 181, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SHMainMenu* menu = MakeMenu();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    // A marker value: stopping the music turns it to 0, and leaving it alone keeps 1234.
    FEMusic::mCurrentFEStreamHash = 1234;
    std::string script = "0 0 -\n0 1 -\n0 2 -\n0 3 -\n";
    // One line per read keeps Y down from read 1 to the last frame; read 0 is idle and is used up
    // by InitPads.
    for (int f = 1; f <= c.frames; ++f) script += std::to_string(f) + " 0 y\n";
    script += std::to_string(c.frames + 1) + " 0 -\n";
    ASSERT_TRUE(PADLoadScriptText(script.c_str(), "hold y"));
    InitPads();
    int pushes = 0;
    // Stops at the first frame that queues a push or pop, so the menu is not updated again after
    // it has left.
    for (int f = 0; f < c.frames && pushes == 0; ++f) {
      fetestscenes::PadFrame(kSixtieth);
      menu->Update(kSixtieth);
      // The count has to be taken before the next line, which empties the queue.
      pushes = static_cast<int>(FEGetQueuedPushPopCount());
      FESceneManager::s_pInstance->ProcessPushPopQueue();
    }
    if (c.credits) {
      EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_TZG_MOVIE}) << "the stack emptied first";
      auto* movie = static_cast<MoviePlayerScene*>(GameSceneManager::s_pInstance->GetTopHandler());
      EXPECT_EQ(movie->mNextScene, SCENE_CREDITS);
      EXPECT_EQ(FEMusic::mCurrentFEStreamHash, 0u) << "the menu music stopped";
    } else {
      EXPECT_EQ(Stack().back(), SCENE_MAIN_MENU);
      EXPECT_EQ(FEMusic::mCurrentFEStreamHash, 1234u);
    }
    Idle();
  }
}

TEST_F(MainMenuTest, StartingANewTournamentOverAStartedOneAsksASecondTime) {
  MakeMenu();
  // Called directly, as if the first question had been answered, so no started tournament has to
  // be set up.
  SHMainMenu::confirmNewTourn();
  FESceneManager::s_pInstance->ProcessPushPopQueue();
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Stack(), (std::vector<SceneList>{SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU, SCENE_POPUP_MENU}))
      << "over the menu";
  auto* popup = static_cast<FEPopupMenu*>(GameSceneManager::s_pInstance->GetTopHandler());
  EXPECT_EQ(popup->mType, POPUP_REALLY_OVERWRITE);
  // The answers are called directly and not through the popup's input. That is why the popup is
  // still on the stack after "no", and why "yes" can be tried on the same one.
  popup->callBacks[0]();   // no
  FESceneManager::s_pInstance->ProcessPushPopQueue();
  EXPECT_EQ(Stack().back(), SCENE_POPUP_MENU) << "no: nothing more";
  popup->callBacks[1]();   // yes
  FESceneManager::s_pInstance->ProcessPushPopQueue();
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_TOURN_SETPARAMS}) << "yes: a new tournament";
}
#endif

TEST_F(MainMenuTest, LockedSuperCupsAndAStartedTournamentAskOverTheMenu) {
  // The key is turned off before the menu is built, and the assertion below makes sure that the
  // cups really are locked.
  Config::Global().Set("givealltrophies", false);
  SHMainMenu* menu = MakeMenu();
  ASSERT_FALSE(Info().IsSuperCupModeUnlocked());
  // Item 2 is the super cups and item 3, used below, is the tournament.
  menu->mMenuItems.SetCurrent(2);
  heard::Clear();
  Press("a");
  EXPECT_EQ(Stack(), (std::vector<SceneList>{SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU, SCENE_POPUP_MENU}));
  EXPECT_EQ(static_cast<FEPopupMenu*>(GameSceneManager::s_pInstance->GetTopHandler())->mType,
            POPUP_SUPER_CUPS_LOCKED);
  EXPECT_EQ(Heard(), std::vector<std::string>({"forward", "accept"}));

  // No tournament: straight to its parameters.
  menu = MakeMenu();
  menu->mMenuItems.SetCurrent(3);
  Press("a");
  // The whole stack is replaced, the backdrop included, whereas the popup above was laid over the
  // menu.
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_TOURN_SETPARAMS});
}

}  // namespace
