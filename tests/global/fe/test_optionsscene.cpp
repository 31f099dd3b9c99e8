// The options screen over the content's own package (the program's) and the
// pause options page, driven by scripted pads: the main list, the pages it
// builds, the keep-or-undo question and its answers, what leaving the screen
// pushes by the profile's checksum and whether saving is possible, and the
// pause page's way back to the pause menu.  Pushes go to the game scene
// manager (and the overlay manager) over stand-in packages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/optionssubmenu.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/main/gameclock.h"
#include "sdk/hostio/hostio.h"
#include "sdk/pad/pad.h"
#include "tests/global/fe/heardsounds.h"
#include "tests/global/fe/standinpackages.h"
#include "tests/support/fe_test_support.h"
#include "tests/support/fetestframe.h"
#include "tools/common/toolio.h"
#include "tools/fen/fenwriter.h"

namespace {

using fetestscenes::kDt;

// The program's options screen package, built from its parts.
std::vector<std::uint8_t> OptionsScreenPackage(const std::string& name) {
  // Reads the screen's source text and builds the package bytes in memory; the builder fetches
  // each part it names through the callback, from fe/parts. Failures are EXPECTs because a
  // function that returns a value can't use gtest's ASSERT, so after a failed read or build the
  // bytes still come back to the caller, and the first builder error is in the failure message.
  const std::string content = MD_CONTENT_DIR;
  std::string source;
  EXPECT_TRUE(tools::ReadWholeFile(content + "/fe/packages/scene/" + name + ".txt", &source));
  const tools::fen::PartReader parts = [content](const std::string& part, std::string* text) {
    return tools::ReadWholeFile(content + "/fe/parts/" + part, text);
  };
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  EXPECT_TRUE(tools::fen::BuildPackage(source, name + ".txt", name, "art/fe/" + name + ".fen", {}, &bytes, &errors,
                                       nullptr, parts))
      << (errors.empty() ? "" : errors.front());
  return bytes;
}

// Each line maps a sound the scenes ask for to the name the tests see in heard::WorldPlays, so
// sfx_screen_back is checked as "screen back".
const char kOptionsSounds[] =
    "sfx_accept = accept\nsfx_back = back\nsfx_screen_forward = forward\nsfx_screen_back = screen back\n"
    "sfx_option_scroll_left = left\nsfx_option_scroll_right = right\n";

// Copies the stack bottom first, so front() is the lowest scene and the last element is the one on
// top.
std::vector<SceneList> ScenesOf(const BaseGameSceneManager* m) {
  std::vector<SceneList> out;
  for (u32 i = 0; i < m->mCurrentStackDepth; ++i) out.push_back(m->m_sceneStack[i]);
  return out;
}

// The packages and their bytes are made once for the suite, while the managers and the input state
// are made again for each test. Tests drive the scene that m_options or m_pause points at through
// Press and Pads; a scene that neither points at gets no Update from them.
class OptionsSceneTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    tzInitFileSystem();
    s_pPackages = new standin::Packages();
    s_pPackages->Write();
    // Created only if no earlier suite did so, and left in place by the tear-down. SetUp and
    // TearDown therefore put its state back to the front end around each test.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_FRONT_END);
#if TZ_RELEASE
    // The two builds show the options screen from different packages; the tests use the same rows
    // and slide names for both.
    s_pFile = new std::vector<std::uint8_t>(OptionsScreenPackage("main_options_v2_release"));
#else
    s_pFile = new std::vector<std::uint8_t>(OptionsScreenPackage("main_options_v2"));
#endif
    s_pPause = new std::vector<std::uint8_t>(OptionsScreenPackage("pause_options_v2"));
  }
  static void TearDownTestSuite() {
    delete s_pPackages;
    delete s_pFile;
    delete s_pPause;
    s_pPackages = nullptr;
    s_pFile = s_pPause = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(s_pPackages->Select());
    FEInput::Initialize();
    g_pFEInput->Reset();
    FEResourceManager::CreateInstance();
    FESceneManager::CreateInstance();
    GameSceneManager::CreateInstance();
    GameInfoManager::CreateInstance();
    // The starting point for every test is a front end where saving is possible and the last save
    // counts as failed. Tests that need another answer from these globals set it themselves, after
    // this.
    tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_FRONT_END;
    Config::Global().Set("DisableMemCard", false);
    Config::Global().Set("givealltrophies", false);
    gSaveLoadEnabled = true;
    SaveLoadScene::mLastSaveLoadSuccess = false;
    heard::UseTable(kOptionsSounds);
    heard::SetAudioUp(true);
    heard::Clear();
    // With no presses the script only declares four idle pads, and a single frame runs, so the
    // first test press starts from released buttons.
    Pads({});
  }
  void TearDown() override {
    // The pointer goes first because the scene it names is taken down just below. The scene
    // stacks' managers are destroyed before the front end scenes are popped, and FESceneManager
    // goes only after that.
    m_options = nullptr;
    OverlayManager::DestroyInstance();
    GameSceneManager::DestroyInstance();
    fetestscenes::PopAllScenes(*FESceneManager::s_pInstance);
    FESceneManager::DestroyInstance();
    FEResourceManager::DestroyInstance();
    GameInfoManager::DestroyInstance();
    g_pFEInput->Reset();
    PADClearScript();
    heard::UseTable("");
    heard::SetAudioUp(false);
    tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_FRONT_END;
  }

  // The package in the host folder under the scene's file name, in place of
  // its stand-in.
  static void Install(SceneList scene, const std::vector<std::uint8_t>& bytes) {
    const std::string path = std::string(HostIOGetRoot()) + "/" + GameSceneManager::GetFileName(scene).c_str();
    std::string error;
    ASSERT_TRUE(tools::WriteWholeFile(path, bytes, &error)) << error;
  }
  // The options screen pushed as the main menu does; the push loads its
  // package and creates the scene.
  OptionsScene* Open() {
    Install(SCENE_OPTIONS, *s_pFile);
    auto* h = static_cast<OptionsScene*>(GameSceneManager::s_pInstance->Push(SCENE_OPTIONS, SCREEN_FORWARD, false));
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    // Set only after the queue has run, so Pads starts updating the scene once it is really in.
    // Sounds made by opening are dropped, and tests hear just what their own presses cause.
    m_options = h;
    heard::Clear();
    return h;
  }
  FEPresentation* Presentation(BaseSceneHandler* h) const { return h->m_pFEPresentation; }
  // Pad 0 presses each button for a frame, two frames apart; the scene runs
  // every frame (while it is on the stack), the queue after it.
  void Press(std::initializer_list<const char*> buttons) {
    std::vector<std::pair<int, const char*>> presses;
    // The first press is at frame 2, leaving frames 0 and 1 idle. {"a", "left"} gives a at 2,
    // release at 3, left at 4, release at 5, and Pads runs frames 0 to 5. The release between
    // presses makes a repeated button count as a new press.
    int frame = 2;
    for (const char* b : buttons) {
      presses.emplace_back(frame, b);
      frame += 2;
    }
    Pads(presses);
  }
  // Replaces the whole script and initializes the pads again, so frame numbers restart at 0 on
  // every call. Pads({{0, "-"}}) presses nothing but runs two frames, 0 and 1, which tests use to
  // let the scene act on an answer already given.
  void Pads(const std::vector<std::pair<int, const char*>>& presses) {
    std::string script = "0 0 -\n0 1 -\n0 2 -\n0 3 -\n";
    int last = 0;
    for (const auto& [frame, buttons] : presses) {
      script += std::to_string(frame) + " 0 " + buttons + "\n" + std::to_string(frame + 1) + " 0 -\n";
      last = frame + 1;
    }
    ASSERT_TRUE(PADLoadScriptText(script.c_str(), "options scene test"));
    InitPads();
    for (int frame = 0; frame <= last; ++frame) {
      fetestscenes::PadFrame(kDt);
      // Compares pointers and the top scene before touching m_options. A question on top thus
      // holds the page still, as it gets no Update until it is answered, and a scene that has left
      // the stack is not updated through the old pointer.
      if (m_options != nullptr && GameSceneManager::s_pInstance->GetScene(SCENE_OPTIONS) == m_options &&
          GameSceneManager::s_pInstance->GetTopScene() == SCENE_OPTIONS)
        m_options->Update(kDt);
      if (m_pause != nullptr && OverlayManager::s_pInstance != nullptr &&
          OverlayManager::s_pInstance->GetTopHandler() == m_pause)
        m_pause->Update(kDt);
      // Runs after the updates in the same frame, so a push or pop a scene asked for is carried
      // out before the next frame's input is read.
      FESceneManager::s_pInstance->ProcessPushPopQueue();
    }
  }
  static FEPopupMenu* Question() {
    GameSceneManager* m = GameSceneManager::s_pInstance;
    // The static cast checks nothing, so the scene number has to be compared first. Null means no
    // question is on top, which tests also use to prove that none was asked.
    return m->GetTopScene() == SCENE_POPUP_MENU ? static_cast<FEPopupMenu*>(m->GetTopHandler()) : nullptr;
  }
  // The question's option accepted, as its A does.
  void Answer(int option) {
    FEPopupMenu* q = Question();
    ASSERT_NE(q, nullptr);
    // The option and the callback flag must be set before the pop. Afterwards the result waits in
    // the options scene's mPopupResult; the scene acts on it only in its next Update, which is why
    // callers follow with an idle Pads call.
    q->mHighlightedOption = option;
    q->mRunCallBack = true;
    GameSceneManager::s_pInstance->Pop();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
  }
  // The live profile, not a copy: changes made through it are seen by the open page and count in
  // the checksum.
  static UserInfo& Profile() { return GameInfoManager::s_pInstance->mUserInfo; }

  static inline standin::Packages* s_pPackages = nullptr;
  static inline std::vector<std::uint8_t>* s_pFile = nullptr;
  static inline std::vector<std::uint8_t>* s_pPause = nullptr;
  // Neither pointer owns its scene. Tests clear them when the scene leaves the stack or before
  // they open another one.
  OptionsScene* m_options = nullptr;
  PauseOptionsScene* m_pause = nullptr;
};

// ---- the main list and the pages --------------------------------------------------------------

TEST_F(OptionsSceneTest, TheMainListBuildsEachPageAndBBackFromAnUnchangedPageAsksNothing) {
  OptionsScene* options = Open();
  EXPECT_EQ(options->m_curMenuState, OptionsScene::MS_MAIN);
  EXPECT_EQ(options->mMenuItems.mNumItemsAdded, OPTIONS_MAIN_ROWS);
  for (int i = 0; i < OPTIONS_MAIN_ROWS; ++i) EXPECT_NE(options->mMenuItems.mMenuItems[i].mType, nullptr) << i;
  // Both arrays follow the order of the main list: row i must open states[i] and show slides[i]. A
  // row added to the list needs an entry in each.
  const OptionsScene::eMenuState states[] = {OptionsScene::MS_AUDIO, OptionsScene::MS_VISUAL,
                                             OptionsScene::MS_GAMEPLAY, OptionsScene::MS_CHEATS,
                                             OptionsScene::MS_SAVE_LOAD};
  const char* const slides[] = {AUDIO_MENU_SLIDE, VISUAL_MENU_SLIDE, GAMEPLAY_MENU_SLIDE, CHEATS_MENU_SLIDE,
                                SAVE_LOAD_SLIDE};
  // Each round opens a row, goes back unchanged and steps down one. After the fifth round the step
  // goes past the last row, so the index is 0 again.
  for (int row = 0; row < OPTIONS_MAIN_ROWS; ++row) {
    SCOPED_TRACE(row);
    heard::Clear();
    Press({"a"});
    EXPECT_EQ(options->m_curMenuState, states[row]);
    ASSERT_NE(options->m_subMenu, nullptr);
    EXPECT_EQ(Presentation(options)->m_pActiveSlide->m_hashID, tzStringLowerHash(slides[row]));
    EXPECT_EQ(heard::WorldPlays(), (std::vector<std::string>{"accept", "forward"}));
    heard::Clear();
    Press({"b"});
    EXPECT_EQ(Question(), nullptr);
    EXPECT_EQ(options->m_curMenuState, OptionsScene::MS_MAIN);
    EXPECT_EQ(options->m_subMenu, nullptr);
    EXPECT_EQ(Presentation(options)->m_pActiveSlide->m_hashID, tzStringLowerHash(MAIN_MENU_SLIDE));
    EXPECT_EQ(heard::WorldPlays(), (std::vector<std::string>{"back", "screen back"}));
    Press({"down"});
  }
  EXPECT_EQ(options->mMenuItems.mCurrentIndex, 0) << "the list wraps";
  Press({"up"});
  EXPECT_EQ(options->mMenuItems.mCurrentIndex, OPTIONS_MAIN_ROWS - 1);
}

TEST_F(OptionsSceneTest, AChangedVolumeAsksOnLeavingTheAudioPageAndTheAnswerKeepsOrUndoesIt) {
  // The left press lowers the volume by one, so the test needs a stored value above the minimum;
  // the ASSERT inside the loop catches a profile where it isn't.
  const s32 stored = Profile().mAudioOptions.MusicVolume;
  struct Case {
    int option;
    s32 volume;
    const char* sound;
  } const cases[] = {{0, stored - 1, "accept"}, {1, stored, "back"}};
  OptionsScene* options = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option == 0 ? "keep" : "undo");
    Press({"a", "left"});
    ASSERT_EQ(options->m_curMenuState, OptionsScene::MS_AUDIO);
    ASSERT_EQ(Profile().mAudioOptions.MusicVolume, stored - 1) << "stored at once";
    Press({"b"});
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(Question()->mType, POPUP_REVERT_OPTION_CHANGES);
    EXPECT_EQ(options->m_curMenuState, OptionsScene::MS_AUDIO) << "the page stays until the answer (and names it)";
    Answer(c.option);
    EXPECT_EQ(options->mPopupResult, c.option == 0 ? OptionsScene::PR_APPLY_CHANGES : OptionsScene::PR_REVERT_CHANGES);
    heard::Clear();
    // No button is pressed; these frames give the scene the Update in which it takes the answer,
    // leaves the page and resets mPopupResult.
    Pads({{0, "-"}});
    EXPECT_EQ(options->m_curMenuState, OptionsScene::MS_MAIN);
    EXPECT_EQ(options->mPopupResult, OptionsScene::PR_DO_NOTHING);
    EXPECT_EQ(Profile().mAudioOptions.MusicVolume, c.volume);
    ASSERT_FALSE(heard::WorldPlays().empty());
    EXPECT_EQ(heard::WorldPlays().front(), c.sound);
    // The keep round leaves stored - 1 behind. Without this the undo round would start one lower
    // and its expected values would be wrong.
    Profile().mAudioOptions.MusicVolume = stored;
  }
  // Changed and changed back: no question.
  Press({"a", "left", "right", "b"});
  // The press right brings the volume back to what it was on entering the page, so the question
  // depends on the values differing and not on a button having been used.
  EXPECT_EQ(Question(), nullptr);
  EXPECT_EQ(options->m_curMenuState, OptionsScene::MS_MAIN);
}

#if TZ_RELEASE
// The notice's slide (the stand-in's, 1 s) plays, then half a second more,
// then the scene closes it and applies.
TEST_F(OptionsSceneTest, KeepingAPendingOutputModeShowsTheApplyingNoticeUntilHalfASecondAfterItsSlide) {
  OptionsScene* options = Open();
  Press({"a", "left", "b"});
  ASSERT_NE(Question(), nullptr);
  // Set by hand on the page, which still exists while its question waits. This makes the answer
  // take the path through the notice instead of going straight back to the main list.
  static_cast<OptionsAudioMenuV2*>(options->m_subMenu)->mbUpdateMode = true;
  Answer(0);
  // A switch of the indicator starts its retrace count again.
  glx_nLoadFrame = 77;
  Pads({{0, "-"}});
  ASSERT_NE(Question(), nullptr);
  EXPECT_EQ(Question()->mType, POPUP_APPLYING_AUDIO);
  // With no options there is nothing to accept, so the notice can be closed only by the scene.
  EXPECT_EQ(Question()->mPopup.numOptions, 0);
  EXPECT_EQ(options->mPopupResult, OptionsScene::PR_APPLYING_AUDIO);
  EXPECT_EQ(options->m_curMenuState, OptionsScene::MS_AUDIO);
  f32 t = 0.0f;
  // Pads would not update the options scene while the notice is on top, so both are stepped by
  // hand. The 5 s limit ends the loop if the notice is never closed; the expected time is 1 s of
  // slide plus the hold, give or take three frames.
  while (Question() != nullptr && t < 5.0f) {
    Question()->Update(kDt);
    options->Update(kDt);
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    t += kDt;
  }
  EXPECT_NEAR(t, 1.0f + OPTIONS_APPLYING_AUDIO_HOLD, 3 * kDt);
  EXPECT_EQ(options->m_curMenuState, OptionsScene::MS_MAIN);
  EXPECT_EQ(options->mPopupResult, OptionsScene::PR_DO_NOTHING);
  EXPECT_EQ(glx_nLoadFrame, 0) << "the indicator was switched while the change was applied";
  EXPECT_FALSE(glx_bLoadingIndicator) << "and is off again";
}
#endif

// ---- leaving the screen ---------------------------------------------------------------------------

TEST_F(OptionsSceneTest, LeavingSavesOnlyAChangedProfileAndOnlyWhileSavingIsPossible) {
  struct Case {
    const char* what;
    bool change;
    bool saving;
    bool disabledCard;
    // The whole stack expected after leaving, bottom first.
    std::vector<SceneList> after;
  };
  // Saving needs three things at once: a changed profile, saving enabled and the memory card not
  // disabled. The first case has them all, and each other case takes away exactly one.
  const std::vector<Case> cases = {
      {"changed", true, true, false, {SCENE_SAVE}},
      {"unchanged", false, true, false, {SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU}},
      {"changed, saving off", true, false, false, {SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU}},
      {"changed, no memory card", true, true, true, {SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The round before left the save scene or the main menu on the stack. It has to be emptied
    // first, because the check below compares the complete stack.
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    gSaveLoadEnabled = c.saving;
    Config::Global().Set("DisableMemCard", c.disabledCard);
    const s32 volume = Profile().mAudioOptions.SFXVolume;
    Open();
    if (c.change) {
      // Opens the audio page, moves to its second row, lowers the effects volume and leaves, which
      // raises the question. Keeping the change is what makes the profile differ from the checksum
      // taken at opening.
      Press({"a", "down", "left", "b"});
      ASSERT_NE(Question(), nullptr);
      Answer(0);
      Pads({{0, "-"}});
    }
    heard::Clear();
    Press({"b"});
    EXPECT_EQ(ScenesOf(GameSceneManager::s_pInstance), c.after);
    if (c.after.front() == SCENE_SAVE) {
      // The save scene carries on to the main menu by itself afterwards, so leaving ends in the
      // same place with or without a save.
      EXPECT_EQ(static_cast<SaveLoadScene*>(GameSceneManager::s_pInstance->GetTopHandler())->mNextScene,
                SCENE_MAIN_MENU);
      EXPECT_FALSE(static_cast<SaveLoadScene*>(GameSceneManager::s_pInstance->GetTopHandler())->mIsAutoSaving);
    }
    ASSERT_FALSE(heard::WorldPlays().empty());
    EXPECT_EQ(heard::WorldPlays().back(), "back");
    m_options = nullptr;
    Profile().mAudioOptions.SFXVolume = volume;
  }
  // The last case leaves the card disabled in the global configuration, which outlives this test.
  Config::Global().Set("DisableMemCard", false);
}

TEST_F(OptionsSceneTest, ASuccessfulSaveFromTheSaveAndLoadPageTakesTheChecksumAgain) {
  // Both rounds change the profile behind the open screen. After a successful save the screen must
  // take that state as its new reference, while after a failed one the change must still count as
  // unsaved.
  for (const bool success : {true, false}) {
    SCOPED_TRACE(success ? "saved" : "not saved");
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    OptionsScene* options = Open();
    // The profile as the save left it: changed since the screen was built.
    Profile().mNumGamesPlayed += 1;
    SaveLoadScene::mLastSaveLoadSuccess = success;
    // From row 0 the list wraps up to row 4, the save and load page.
    Press({"up"});
    ASSERT_EQ(options->mMenuItems.mCurrentIndex, 4);
    Press({"a"});
    ASSERT_EQ(options->m_curMenuState, OptionsScene::MS_SAVE_LOAD);
    Press({"b"});
    ASSERT_EQ(options->m_curMenuState, OptionsScene::MS_MAIN);
    // Equality is expected on success and inequality on failure, so one check covers both rounds.
    EXPECT_EQ(options->mUserInfoCRC == UserInfoChecksum(), success);
    Press({"b"});
    // The practical result: with the checksum taken again leaving goes to the main menu, and with
    // the old one it still goes to the save scene.
    EXPECT_EQ(GameSceneManager::s_pInstance->GetTopScene(), success ? SCENE_MAIN_MENU : SCENE_SAVE);
    m_options = nullptr;
  }
}

TEST_F(OptionsSceneTest, TheGameplayPageOffersTheHighestLevelOnlyOnceItIsUnlocked) {
  // Locked has to come first, because the trophy stays set in the same GameInfoManager once the
  // second round has given it.
  for (const bool unlocked : {false, true}) {
    SCOPED_TRACE(unlocked ? "unlocked" : "locked");
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    if (unlocked) GameInfoManager::s_pInstance->SetTrophy(TROPHY_GORATH_CUP);
    Profile().mGameplayOptions.SkillLevel = SUPERSTAR;
    Open();
    Press({"down", "down", "a", "right"});
    ASSERT_EQ(m_options->m_curMenuState, OptionsScene::MS_GAMEPLAY);
    // One step right from SUPERSTAR reaches LEGEND when that is unlocked; otherwise the choice
    // wraps round to ROOKIE.
    EXPECT_EQ(Profile().mGameplayOptions.SkillLevel, unlocked ? LEGEND : ROOKIE);
    m_options = nullptr;
  }
}

// ---- the pause options -----------------------------------------------------------------------------

TEST_F(OptionsSceneTest, ThePauseOptionsKeepTheirSettingsAndGoBackToThePauseMenuWithoutAsking) {
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_PAUSED;
  // The fixture makes only the game scene manager, so this test creates the overlay manager that
  // the pause page lives on. TearDown destroys it.
  OverlayManager::CreateInstance();
  const s32 stored = Profile().mAudioOptions.MusicVolume;
  Install(IGSCENE_PAUSE_AUDIO, *s_pPause);
  auto* pause = static_cast<PauseOptionsScene*>(OverlayManager::s_pInstance->Push(IGSCENE_PAUSE_AUDIO, SCREEN_FORWARD, false));
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->IsVisibleInState(GAMESTATE_PAUSED));
  EXPECT_FALSE(pause->IsVisibleInState(GAMESTATE_MATCH_PLAY));
  EXPECT_EQ(pause->mPosition, POSITION_ALL);
  FESceneManager::s_pInstance->ProcessPushPopQueue();
  m_pause = pause;
  ASSERT_NE(pause->m_pauseMenu, nullptr);
  EXPECT_EQ(Presentation(pause)->m_pActiveSlide->m_hashID, tzStringLowerHash(PAUSED_AUDIO_MENU_SLIDE));
  // Set to another pad after the page was pushed, so the check below can tell that going back
  // writes the page's own pad over it.
  PauseMenuScene::mControllingInput = FE_PAD2_ID;
  heard::Clear();
  Press({"left", "b"});
  EXPECT_EQ(Profile().mAudioOptions.MusicVolume, stored - 1) << "kept";
  // The pause menu stands alone on the stack: it has replaced the page instead of being put over
  // it.
  EXPECT_EQ(ScenesOf(OverlayManager::s_pInstance), std::vector<SceneList>{IGSCENE_PAUSE});
  EXPECT_EQ(ScenesOf(GameSceneManager::s_pInstance), std::vector<SceneList>{}) << "never asks";
  EXPECT_EQ(PauseMenuScene::mControllingInput, FE_ALL_PADS) << "the page's pad";
#if TZ_RELEASE
  EXPECT_TRUE(static_cast<PauseMenuScene*>(OverlayManager::s_pInstance->GetTopHandler())->mStartIntroAtEnd);
#endif
  ASSERT_FALSE(heard::WorldPlays().empty());
  EXPECT_EQ(heard::WorldPlays().back(), "back");
  m_pause = nullptr;
  Profile().mAudioOptions.MusicVolume = stored;
}

}  // namespace
