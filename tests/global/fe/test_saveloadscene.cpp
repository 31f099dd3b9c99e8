// The save and load scene over the content's package, on a fresh card image
// of its own in a scratch data folder per case, with the card's fault
// injector and a clock the case steps: what each mode shows and for how long,
// what each result asks, what each answer does to the card and to what comes
// next.  Questions are answered as the pop-up's accept does: the option
// chosen, the pop-up popped, its answer run as it leaves.  The development
// program's scene; the release program's is test_saveloadscene_release.cpp.
#include <gtest/gtest.h>

#if !TZ_RELEASE

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/fe/titlescenes.h"
#include "global/src/main/gameclock.h"
#include "sdk/card/card.h"
#include "sdk/card/card_faults.h"
#include "sdk/dvd/dvd.h"
#include "tests/global/fe/standinpackages.h"
#include "tests/support/fe_test_support.h"
#include "tests/support/fetestframe.h"
#include "tests/support/scratch_folder.h"
#include "tools/common/toolio.h"

namespace {

using fetestscenes::kDt;

// The least time a mode's text shows, and the time-out, in seconds.
constexpr f32 kLeastShown = 2.5f;
constexpr f32 kTimeOut = 10.0f;

constexpr u32 kSavingText = 0xCF941DC9u;
constexpr u32 kLoadingText = 0xFAA420FAu;
constexpr u32 kCheckingText = 0xE8E70E54u;
constexpr u32 kFormattingText = 0x81D26163u;

std::vector<SceneList> SceneStack() {
  std::vector<SceneList> out;
  const GameSceneManager* m = GameSceneManager::s_pInstance;
  for (u32 i = 0; i < m->mCurrentStackDepth; ++i) out.push_back(m->m_sceneStack[i]);
  return out;
}

s32 s_SaveLoadDirectResult = 1;
void SaveLoadDirectDone(s32 result) { s_SaveLoadDirectResult = result; }

class SaveLoadSceneTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    tzInitFileSystem();
    s_pPackages = new standin::Packages();
    s_pPackages->Write();
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_FRONT_END);
    std::string text;
    ASSERT_TRUE(tools::ReadWholeFile(std::string(MD_CONTENT_DIR) + "/fe/packages/scene/saving_loading.txt", &text));
    s_pSource = new std::string(text);
  }
  static void TearDownTestSuite() {
    delete s_pPackages;
    s_pPackages = nullptr;
    delete s_pSource;
    s_pSource = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(s_pPackages->Select());
    // The save's pictures come from the built disc.
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    m_data = std::make_unique<ScratchFolder>();
    setenv("XDG_DATA_HOME", m_data->Path().c_str(), 1);
    ASSERT_TRUE(CARDSetProgramName("matchday_saveload_test"));
    CARDInit();
    CARDFaultReset();
    FEInput::Initialize();
    g_pFEInput->Reset();
    FEResourceManager::CreateInstance();
    FESceneManager::CreateInstance();
    GameSceneManager::CreateInstance();
    GameInfoManager::CreateInstance();
    tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_FRONT_END;
    Config::Global().Set("DisableMemCard", false);
    gSaveLoadEnabled = true;
    SaveLoadScene::mLastSaveLoadSuccess = false;
  }
  void TearDown() override {
    m_scene = nullptr;
    GameSceneManager::DestroyInstance();
    fetestscenes::PopAllScenes(*FESceneManager::s_pInstance);
    FESceneManager::DestroyInstance();
    FEResourceManager::DestroyInstance();
    // An operation a case left under way ends before the next case's card.
    CARDFaultSetDelay(1);
    for (int i = 0; i < 5000 && SaveLoad::CardBusy(); ++i) SaveLoad::PollDevices();
    GameInfoManager::DestroyInstance();
    g_pFEInput->Reset();
    CARDFaultReset();
  }

  // The scene pushed with its next scene (or as an automatic save), its push
  // processed and its package given.
  SaveLoadScene* Push(SceneList scene, SceneList next, bool autoSave = false) {
    auto* h = static_cast<SaveLoadScene*>(GameSceneManager::s_pInstance->Push(scene, SCREEN_NOTHING, false));
    EXPECT_NE(h, nullptr);
    if (h == nullptr) return nullptr;
    if (autoSave) {
      h->mIsAutoSaving = true;
    } else {
      h->mNextScene = next;
    }
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    m_package = std::make_unique<fetest::Package>(*s_pSource);
    h->SetPresentation(m_package->Presentation());
    h->SceneCreated();
    m_scene = h;
    return h;
  }
  bool SceneAlive() const {
    const GameSceneManager* m = GameSceneManager::s_pInstance;
    for (u32 i = 0; i < m->mCurrentStackDepth; ++i)
      if (m->mBaseSceneHandlerStack[i] == m_scene) return m_scene != nullptr;
    return false;
  }
  // One frame: the card's completions, the scene, the queued pushes and pops.
  void Frame(f32 dt = kDt) {
    SaveLoad::PollDevices();
    if (SceneAlive()) m_scene->Update(dt);
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    if (!SceneAlive()) m_scene = nullptr;
  }
  // Frames until the condition holds or the seconds run out; the seconds
  // taken.
  f32 RunUntil(const std::function<bool()>& done, f32 seconds = 30.0f) {
    f32 t = 0.0f;
    while (!done() && t < seconds) {
      Frame();
      t += kDt;
    }
    return t;
  }
  static FEPopupMenu* Question() {
    GameSceneManager* m = GameSceneManager::s_pInstance;
    return m->GetTopScene() == SCENE_POPUP_MENU ? static_cast<FEPopupMenu*>(m->GetTopHandler()) : nullptr;
  }
  static ePopupMenu Asked() {
    FEPopupMenu* q = Question();
    return q != nullptr ? q->mType : INVALID_TYPE;
  }
  // Frames until a question is open; its kind.
  ePopupMenu WaitForQuestion(f32 seconds = 30.0f) {
    RunUntil([] { return Question() != nullptr; }, seconds);
    return Asked();
  }
  // The option accepted: the pop-up pops itself and runs the answer as it goes.
  void Answer(int option) {
    FEPopupMenu* q = Question();
    ASSERT_NE(q, nullptr);
    q->mHighlightedOption = option;
    q->mRunCallBack = true;
    GameSceneManager::s_pInstance->Pop();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
  }
  u32 Text() const { return m_scene != nullptr && m_scene->m_displayText != nullptr ? m_scene->m_displayText->m_LocStrId : 0; }

  // The save system used directly, its completions polled.
  static s32 Direct(const std::function<s32()>& start) {
    s_SaveLoadDirectResult = 1;
    const s32 started = start();
    if (started != 0) return started;
    for (int i = 0; i < 200 && SaveLoad::CardBusy(); ++i) SaveLoad::PollDevices();
    return s_SaveLoadDirectResult;
  }
  static s32 SaveNow() { return Direct([] { return SaveLoad::StartSave(0, &SaveLoadDirectDone); }); }
  static s32 FileCheck() { return Direct([] { return SaveLoad::StartFileExistsCheck(0, &SaveLoadDirectDone); }); }
  static s32 LoadNow() { return Direct([] { return SaveLoad::StartLoad(0, &SaveLoadDirectDone, true, false); }); }
  // A payload byte of the save's data part changed, so that its check fails:
  // the data part starts at a sector of the file (block 1 on) with the
  // payload's size, big-endian.
  void CorruptSave() const {
    std::fstream image(Image(), std::ios::in | std::ios::out | std::ios::binary);
    const u32 size = GameInfoManager::s_pInstance->GetMemoryCardDataSize();
    for (int sector = 2; sector < 8; ++sector) {
      unsigned char word[4] = {};
      image.seekg(std::streamoff(sector) * CARD_SECTOR_SIZE);
      image.read(reinterpret_cast<char*>(word), 4);
      if ((u32(word[0]) << 24 | u32(word[1]) << 16 | u32(word[2]) << 8 | word[3]) != size) continue;
      const std::streamoff at = std::streamoff(sector) * CARD_SECTOR_SIZE + SAVELOAD_DATA_HEADER + 4;
      image.seekg(at);
      const char c = static_cast<char>(image.get() ^ 0x5A);
      image.seekp(at);
      image.put(c);
      return;
    }
    ADD_FAILURE() << "no data part found";
  }
  std::filesystem::path Image() const { return m_data->Path() / "matchday_saveload_test" / "card0.img"; }

  static inline standin::Packages* s_pPackages = nullptr;
  static inline std::string* s_pSource = nullptr;
  std::unique_ptr<ScratchFolder> m_data;
  std::unique_ptr<fetest::Package> m_package;
  SaveLoadScene* m_scene = nullptr;
};

// ---- the start-up load ---------------------------------------------------------------------------

TEST_F(SaveLoadSceneTest, AnInstantLoadStillShowsItsTextForTwoAndAHalfSecondsThenTheIntroMovie) {
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 77;
  ASSERT_EQ(SaveNow(), 0);
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 0;
  CARDFaultSetDelay(1);
  Push(SCENE_LOAD, SCENE_MOVIE_PLAYER);
  EXPECT_EQ(Text(), kLoadingText);
  const f32 t = RunUntil([this] { return m_scene == nullptr; });
  EXPECT_NEAR(t, kLeastShown, 2 * kDt);
  EXPECT_EQ(GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed, 77) << "the load applied the save";
  ASSERT_EQ(SceneStack(), std::vector<SceneList>{SCENE_MOVIE_PLAYER});
  auto* movie = static_cast<MoviePlayerScene*>(GameSceneManager::s_pInstance->GetTopHandler());
  EXPECT_STREQ(movie->mMovieFilename, "intromovie.qmv");
  EXPECT_TRUE(movie->mWithSound);
  EXPECT_FALSE(movie->mLoopMovie);
  EXPECT_EQ(movie->mNextScene, SCENE_TITLE);
  EXPECT_TRUE(SaveLoadScene::mLastSaveLoadSuccess);
  EXPECT_TRUE(SaveLoadScene::IsIOEnabled());
  EXPECT_FALSE(g_pFEInput->m_InputLockDepth > 0) << "the scene gave its input lock back";
}

TEST_F(SaveLoadSceneTest, WithoutASaveFileThePowerOnAsksToSaveAndEitherAnswerPlaysTheMovie) {
  for (const int option : {0, 1}) {
    SCOPED_TRACE(option == 0 ? "yes" : "go on without saving");
    gSaveLoadEnabled = true;
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    std::filesystem::remove(Image());
    CARDFaultReset();
    Push(SCENE_LOAD, SCENE_MOVIE_PLAYER);
    ASSERT_EQ(WaitForQuestion(), POPUP_ABOUTTOSAVE);
    Answer(option);
    Frame();
    if (option == 0) {
      EXPECT_EQ(Text(), kSavingText);
    }
    RunUntil([this] { return m_scene == nullptr; });
    EXPECT_EQ(SceneStack(), std::vector<SceneList>{SCENE_MOVIE_PLAYER});
    EXPECT_EQ(SaveLoadScene::IsIOEnabled(), option == 0);
    EXPECT_EQ(SaveLoadScene::mLastSaveLoadSuccess, option == 0);
    EXPECT_EQ(FileCheck(), option == 0 ? 0 : CARD_RESULT_NOFILE);
  }
}

// ---- saving ----------------------------------------------------------------------------------------

TEST_F(SaveLoadSceneTest, ASaveTestsTheCardsSaveIDFirstAndAsksOnlyWhenItIsAnotherOrTheCardIsFull) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  // No file: written without a question.
  Push(SCENE_SAVE, SCENE_MAIN_MENU);
  EXPECT_EQ(Text(), kSavingText);
  RunUntil([this] { return m_scene == nullptr || Question() != nullptr; });
  EXPECT_EQ(Question(), nullptr);
  EXPECT_EQ(SceneStack(), (std::vector<SceneList>{SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU}));
  EXPECT_EQ(FileCheck(), 0);
  EXPECT_TRUE(SaveLoadScene::mLastSaveLoadSuccess);

  // Another profile's save on the card: asked, and nothing written.
  info->mUserInfo.mSaveID += 1;
  info->mUserInfo.mNumGamesPlayed = 5;
  GameSceneManager::s_pInstance->PopEntireStack();
  Push(SCENE_SAVE, SCENE_MAIN_MENU);
  ASSERT_EQ(WaitForQuestion(), POPUP_NOTSAMECARD);
  info->mUserInfo.mSaveID -= 1;
  info->mUserInfo.mNumGamesPlayed = 0;
  ASSERT_EQ(LoadNow(), 0);
  EXPECT_EQ(info->mUserInfo.mNumGamesPlayed, 0) << "the card still holds the first save";
  // Going on: saving is off.
  Answer(1);
  RunUntil([this] { return m_scene == nullptr; });
  EXPECT_EQ(SceneStack(), (std::vector<SceneList>{SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU}));
  EXPECT_FALSE(SaveLoadScene::IsIOEnabled());

  // A full card without a file: the save-ID test lets the save go ahead, which
  // finds no room.
  gSaveLoadEnabled = true;
  std::filesystem::remove(Image());
  CARDFaultReset();
  CARDFaultSetFull(0, true);
  GameSceneManager::s_pInstance->PopEntireStack();
  Push(SCENE_SAVE, SCENE_MAIN_MENU);
  EXPECT_EQ(WaitForQuestion(), POPUP_NOT_ENOUGH_SPACE);
}

TEST_F(SaveLoadSceneTest, ACorruptedFileOffersDeleteAndTheModeThenRunsAgain) {
  ASSERT_EQ(SaveNow(), 0);
  CorruptSave();
  CARDFaultReset();
  Push(SCENE_LOAD, SCENE_MOVIE_PLAYER);
  ASSERT_EQ(WaitForQuestion(), POPUP_FILE_CORRUPTED);
  EXPECT_EQ(Question()->mPopup.numOptions, 3);
  Answer(2);
  // Deleted, then the load again: no file now.
  EXPECT_EQ(WaitForQuestion(), POPUP_ABOUTTOSAVE);
  EXPECT_EQ(FileCheck(), CARD_RESULT_NOFILE);
}

TEST_F(SaveLoadSceneTest, AFailedDeleteIsADamagedCardAndAFormatWithoutACardSaysNoCard) {
  struct Case {
    const char* what;
    int option;   // of the first question: delete or format
    std::function<void()> fault;
    ePopupMenu first;
    ePopupMenu then;
  };
  const std::vector<Case> cases = {
      {"delete without a card", 2, [] { CARDFaultPull(0); }, POPUP_FILE_CORRUPTED, POPUP_MEMCARD_DAMAGED},
      {"format without a card", 1, [] { CARDFaultPull(0); }, POPUP_MEMCARD_CORRUPTED, POPUP_NO_MEMCARD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    std::filesystem::remove(Image());
    CARDFaultReset();
    if (c.first == POPUP_FILE_CORRUPTED) {
      ASSERT_EQ(SaveNow(), 0);
      CorruptSave();
      CARDFaultReset();
    } else {
      CARDFaultSetMountResult(0, CARD_RESULT_BROKEN);
    }
    Push(SCENE_LOAD, SCENE_MOVIE_PLAYER);
    ASSERT_EQ(WaitForQuestion(), c.first);
    c.fault();
    Answer(c.option);
    EXPECT_EQ(WaitForQuestion(), c.then);
  }
}

TEST_F(SaveLoadSceneTest, ACorruptedCardOffersOnlyRetryAndFormatAndAfterTheFormatTheSaveRuns) {
  CARDFaultSetMountResult(0, CARD_RESULT_BROKEN);
  Push(SCENE_SAVE, SCENE_MAIN_MENU);
  ASSERT_EQ(WaitForQuestion(), POPUP_MEMCARD_CORRUPTED);
  EXPECT_EQ(Question()->mPopup.numOptions, 2);
  Answer(1);
  Frame();
  EXPECT_EQ(Text(), kFormattingText);
  RunUntil([this] { return m_scene == nullptr || Question() != nullptr; });
  EXPECT_EQ(Question(), nullptr);
  EXPECT_EQ(SceneStack(), (std::vector<SceneList>{SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU}));
  EXPECT_EQ(FileCheck(), 0) << "the interrupted save ran after the format";
}

// ---- busy, the clock and the time-out --------------------------------------------------------------

TEST_F(SaveLoadSceneTest, ABusyStartIsTriedEveryFrameAndAResultWithoutAnAnswerTimesOut) {
  // Another operation under way: the scene's starts are refused until it ends.
  CARDFaultSetDelay(30);
  s_SaveLoadDirectResult = 1;
  ASSERT_EQ(SaveLoad::StartFileExistsCheck(0, &SaveLoadDirectDone), 0);
  Push(SCENE_SAVE, SCENE_MAIN_MENU);
  RunUntil([this] { return m_scene == nullptr || Question() != nullptr; });
  EXPECT_EQ(Question(), nullptr);
  EXPECT_EQ(SceneStack(), (std::vector<SceneList>{SCENE_VANTOR_BACKGROUND, SCENE_MAIN_MENU}));
  EXPECT_EQ(FileCheck(), 0) << "the save ran once the card was free";

#if !TZ_RELEASE
  // An operation slower than the time-out: the question after 10 s of scene
  // time.
  GameSceneManager::s_pInstance->PopEntireStack();
  CARDFaultSetDelay(700);
  Push(SCENE_LOAD, SCENE_MOVIE_PLAYER);
  const f32 t = RunUntil([] { return Question() != nullptr; });
  EXPECT_EQ(Asked(), POPUP_CARDTIMEOUT);
  EXPECT_NEAR(t, kTimeOut, 2 * kDt);
  // The clock stands while the question is open.
  for (int i = 0; i < 1000; ++i) Frame();
  EXPECT_EQ(Asked(), POPUP_CARDTIMEOUT);
  // Retry restarts the mode and its clock (the card still busy: refused
  // starts, then the time-out again after 10 s).
  Answer(0);
  const f32 again = RunUntil([] { return Question() != nullptr; });
  EXPECT_EQ(Asked(), POPUP_CARDTIMEOUT);
  EXPECT_NEAR(again, kTimeOut, 2 * kDt);
  Answer(1);
  RunUntil([this] { return m_scene == nullptr; }, 1.0f);
  EXPECT_EQ(SceneStack(), std::vector<SceneList>{SCENE_MOVIE_PLAYER});
  EXPECT_FALSE(SaveLoadScene::IsIOEnabled());
#endif
}

TEST_F(SaveLoadSceneTest, AFullCardAsksForRoomAgainOnEveryRetry) {
  CARDFaultSetFull(0, true);
  Push(SCENE_LOAD, SCENE_MOVIE_PLAYER);
  ASSERT_EQ(WaitForQuestion(), POPUP_ABOUTTOSAVE);
  Answer(0);
  ASSERT_EQ(WaitForQuestion(), POPUP_NOT_ENOUGH_SPACE);
  Answer(0);   // retry: the same
  ASSERT_EQ(WaitForQuestion(), POPUP_NOT_ENOUGH_SPACE);
}

// ---- a pulled card ---------------------------------------------------------------------------------

TEST_F(SaveLoadSceneTest, PullingTheCardDuringAQuestionTurnsItIntoTheNoCardQuestion) {
  ASSERT_EQ(SaveNow(), 0);
  Push(SCENE_ASK_SAVE, SCENE_OPTIONS);
  ASSERT_EQ(WaitForQuestion(), POPUP_MEMCARD_ASK_SAVE_OVERWRITE);
  CARDFaultPull(0);
  Frame();
  ASSERT_EQ(Asked(), POPUP_NO_MEMCARD);
  EXPECT_EQ(SceneStack(), (std::vector<SceneList>{SCENE_ASK_SAVE, SCENE_POPUP_MENU}));
  // A mark on the no-card question: a question asked again would not carry it.
  Question()->mHighlightedOption = 1;
  Frame();
  EXPECT_EQ(SceneStack(), (std::vector<SceneList>{SCENE_ASK_SAVE, SCENE_POPUP_MENU}));
  ASSERT_EQ(Asked(), POPUP_NO_MEMCARD);
  EXPECT_EQ(Question()->mHighlightedOption, 1) << "asked once";
  // Going on: the options come back without a save.
  Answer(1);
  RunUntil([this] { return m_scene == nullptr; }, 1.0f);
  EXPECT_EQ(SceneStack(), std::vector<SceneList>{SCENE_OPTIONS});
  EXPECT_FALSE(SaveLoadScene::IsIOEnabled());
}

// ---- the ask modes ----------------------------------------------------------------------------------

TEST_F(SaveLoadSceneTest, TheAskModesCheckFirstThenAskByWhetherAFileExists) {
  struct Case {
    SceneList scene;
    bool file;
    ePopupMenu asked;
    u32 textAfterYes;
  };
  const Case cases[] = {
      {SCENE_ASK_SAVE, true, POPUP_MEMCARD_ASK_SAVE_OVERWRITE, kSavingText},
      {SCENE_ASK_SAVE, false, POPUP_MEMCARD_ASK_SAVE_NO_FILE, kSavingText},
      {SCENE_ASK_LOAD, true, POPUP_MEMCARD_ASK_LOAD_OVERWRITE, kLoadingText},
      {SCENE_ASK_LOAD, false, POPUP_MEMCARD_ASK_SAVE_NO_FILE, kSavingText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene == SCENE_ASK_SAVE ? "ask-save" : "ask-load") + (c.file ? ", a file" : ", none"));
    GameSceneManager::s_pInstance->PopEntireStack();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    std::filesystem::remove(Image());
    CARDFaultReset();
    if (c.file) {
      ASSERT_EQ(SaveNow(), 0);
    }
    Push(c.scene, SCENE_OPTIONS);
    EXPECT_EQ(Text(), kCheckingText);
    RunUntil([] { return false; }, kLeastShown - 2 * kDt);
    EXPECT_EQ(Text(), kCheckingText) << "the checking text stands 2.5 s";
    ASSERT_EQ(WaitForQuestion(), c.asked);
    Answer(0);
    Frame();
    EXPECT_EQ(Text(), c.textAfterYes);
    RunUntil([this] { return m_scene == nullptr; });
    EXPECT_EQ(SceneStack(), std::vector<SceneList>{SCENE_OPTIONS});
    EXPECT_TRUE(SaveLoadScene::mLastSaveLoadSuccess);
    EXPECT_EQ(FileCheck(), 0);
  }
}

TEST_F(SaveLoadSceneTest, AnAutomaticSaveShowsItsSlidePopsItselfAndPushesNothing) {
  GameSceneManager::s_pInstance->Push(SCENE_CUP_STANDINGS, SCREEN_NOTHING, false);
  Push(SCENE_SAVE, SCENE_INVALID, true);
  ASSERT_NE(m_package->Presentation()->m_pActiveSlide, nullptr);
  EXPECT_STRCASEEQ(m_package->Presentation()->m_pActiveSlide->m_szName, "Slide2");
  RunUntil([this] { return m_scene == nullptr; });
  EXPECT_EQ(SceneStack(), std::vector<SceneList>{SCENE_CUP_STANDINGS});
  EXPECT_EQ(FileCheck(), 0);
}

// An answer that arrives after its scene is gone (the stack cleared under an
// open question) touches only the mode state.
TEST_F(SaveLoadSceneTest, AnAnswerAfterItsSceneIsGoneTouchesNoScene) {
  Push(SCENE_LOAD, SCENE_MOVIE_PLAYER);
  ASSERT_EQ(WaitForQuestion(), POPUP_ABOUTTOSAVE);
  FEPopupMenu* q = Question();
  q->mHighlightedOption = 1;
  q->mRunCallBack = true;
  GameSceneManager::s_pInstance->PopEntireStack();
  FESceneManager::s_pInstance->ProcessPushPopQueue();
  m_scene = nullptr;
  EXPECT_TRUE(SceneStack().empty());
  EXPECT_FALSE(gSaveLoadEnabled) << "the answer ran, on the mode state alone";
}

}  // namespace

#endif
