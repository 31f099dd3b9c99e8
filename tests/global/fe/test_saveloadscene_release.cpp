// The release program's save and load scene over the built disc's package, on
// a fresh card image of its own in a scratch data folder per case, with the
// card's fault injector and a clock the case steps: the power-on load (a file
// loads and the intro movie follows, none asks to create one and the
// about-to-save slide waits for A), the identity test before a save, the
// missing card asked about during the minimum time, the managing question
// only the first time in a run, the format's confirmation, and going on
// without saving.  Questions are answered as the pop-up's accept does.
#include <gtest/gtest.h>

#if TZ_RELEASE

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/checksum.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/lunabox/src/pad/platpad.h"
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
#include "sdk/pad/pad.h"
#include "tests/global/fe/standinpackages.h"
#include "tests/support/fe_test_support.h"
#include "tests/support/fetestframe.h"
#include "tests/support/scratch_folder.h"
#include "tools/common/toolio.h"

namespace {

using fetestscenes::kDt;
using SL = SaveLoadScene;

// The two text ids are compared with what Text() reads from the scene, so a test can tell which
// step is on show without looking at any picture.
constexpr u32 kLoadingText = 0xFAA420FAu;
constexpr u32 kCheckingText = 0xE8E70E54u;
// Length in bytes of the saved payload. The same number, big-endian, opens the data part on the
// card, which is how the earlier-layout test finds that part in a raw image.
constexpr u32 kS = 18537;

// Copies the stack bottom first, up to the current depth and no further, so a test can compare the
// whole stack with a literal list in one expectation.
std::vector<SceneList> SceneStack() {
  std::vector<SceneList> out;
  const GameSceneManager* m = GameSceneManager::s_pInstance;
  for (u32 i = 0; i < m->mCurrentStackDepth; ++i) out.push_back(m->m_sceneStack[i]);
  return out;
}

// Holds 1 while an operation is unfinished. The tests expect 0 or a card result, so a callback
// that never ran cannot pass for success.
s32 s_DirectResult = 1;
void DirectDone(s32 result) { s_DirectResult = result; }

// Counts calls of the hook that SetUp installs for managing the card. The hook just returns, so
// the test goes on running and can look at the scene afterwards.
int s_ManageCalls = 0;
void CountManage() { ++s_ManageCalls; }

// A file that cannot be opened gives an empty vector and no error, so callers have to check for
// that where it matters, as SetUp does for the package.
std::vector<u8> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so the file ends up exactly as long as the given bytes.
void WriteBytes(const std::filesystem::path& path, const std::vector<u8>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Fixture that plays the main loop by hand. Push() puts a scene on the stack and gives it its
// package, Frame() moves card, pad, scene and stack on by one fixed step, and WaitForQuestion()
// and Answer() stand for the player. Direct() and its wrappers use the save system without a
// scene, to prepare a card or to check what a scene left on it. Time is counted in steps of kDt,
// so durations do not depend on the speed of the machine.
class ReleaseSaveLoadSceneTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    tzInitFileSystem();
    s_pPackages = new standin::Packages();
    s_pPackages->Write();
    // The task manager may already exist in this process, so it is started only when there is
    // none. TearDownTestSuite leaves it running.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_FRONT_END);
    s_pFen = new std::vector<u8>(ReadBytes(std::filesystem::path(MD_DISC_DIR) / "art/fe/saving_loading.fen"));
  }
  static void TearDownTestSuite() {
    delete s_pPackages;
    s_pPackages = nullptr;
    delete s_pFen;
    s_pFen = nullptr;
  }

  // A failed assertion here skips the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_FALSE(s_pFen->empty());
    ASSERT_TRUE(s_pPackages->Select());
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    // The scratch folder and the program name set below together make up the path that Image()
    // returns, so changing either means changing Image() too.
    m_data = std::make_unique<ScratchFolder>();
    setenv("XDG_DATA_HOME", m_data->Path().c_str(), 1);
    ASSERT_TRUE(CARDSetProgramName("matchday_release_saveload_test"));
    CARDInit();
    CARDFaultReset();
    FEInput::Initialize();
    g_pFEInput->Reset();
    ASSERT_TRUE(PADLoadScriptText("0 0 -\n0 1 -\n0 2 -\n0 3 -\n", "idle"));
    InitPads();
    FEResourceManager::CreateInstance();
    FESceneManager::CreateInstance();
    GameSceneManager::CreateInstance();
    GameInfoManager::CreateInstance();
    tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_FRONT_END;
    Config::Global().Set("DisableMemCard", false);
    SaveLoad::LoadMemoryCardIconData();
    ASSERT_TRUE(SaveLoad::IconDataCacheGood());
    // The flags from here on are static and outlive a case. Going on without saving turns card
    // access off and the first managing question clears mIsFirstTimeAboutIPL, so without these
    // resets a result would depend on which case ran before.
    ResetEnableSaveLoadFlag();
    SL::mLastSaveLoadSuccess = false;
    SL::mIsFirstTimeAboutIPL = true;
    s_ManageCalls = 0;
    gSaveLoadManageCardReset = &CountManage;
  }
  // The scenes go first, while the managers they belong to still exist. A card operation may still
  // be under way then, so the delay is cut to 1 and the card polled until it is idle, for at most
  // 5000 polls, before the callback memory and the game info are released.
  void TearDown() override {
    m_scene = nullptr;
    GameSceneManager::DestroyInstance();
    fetestscenes::PopAllScenes(*FESceneManager::s_pInstance);
    FESceneManager::DestroyInstance();
    FEResourceManager::DestroyInstance();
    CARDFaultSetDelay(1);
    for (int i = 0; i < 5000 && SaveLoad::CardBusy(); ++i) SaveLoad::PollDevices();
    SaveLoad::FreeAllCallbackMemory();
    GameInfoManager::DestroyInstance();
    g_pFEInput->Reset();
    PADClearScript();
    CARDFaultReset();
    // Unhooked so that later code in the same process does not count into this fixture.
    gSaveLoadManageCardReset = nullptr;
  }

  // Passing SCENE_INVALID leaves mNextScene as the scene itself set it, which the power-on tests
  // depend on. The next scene or the automatic-save flag is set before the queue is processed and
  // before SceneCreated().
  SL* Push(SceneList scene, SceneList next, bool autoSave = false) {
    auto* h = static_cast<SL*>(GameSceneManager::s_pInstance->Push(scene, SCREEN_NOTHING, false));
    EXPECT_NE(h, nullptr);
    if (h == nullptr) return nullptr;
    if (autoSave) h->mIsAutoSaving = true;
    else if (next != SCENE_INVALID) h->mNextScene = next;
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    // Kept in a member because the scene goes on using the presentation after this method returns.
    m_package = std::make_unique<fetest::Package>(*s_pFen);
    h->SetPresentation(m_package->Presentation());
    h->SceneCreated();
    m_scene = h;
    return h;
  }
  // Compares addresses without following m_scene, so it can be asked after the scene has been
  // destroyed. The null test keeps an empty stack slot from matching a null m_scene.
  bool SceneAlive() const {
    const GameSceneManager* m = GameSceneManager::s_pInstance;
    for (u32 i = 0; i < m->mCurrentStackDepth; ++i)
      if (m->mBaseSceneHandlerStack[i] == m_scene) return m_scene != nullptr;
    return false;
  }
  // Completions are delivered before the scene updates, so it can react to a card result in the
  // same frame. The queue runs after the update and may remove the scene, which is why m_scene is
  // cleared last; the tests take a null m_scene to mean that the scene has finished.
  void Frame(f32 dt = kDt) {
    SaveLoad::PollDevices();
    fetestscenes::PadFrame(dt);
    if (SceneAlive()) m_scene->Update(dt);
    FESceneManager::s_pInstance->ProcessPushPopQueue();
    if (!SceneAlive()) m_scene = nullptr;
  }
  // The condition is tested before each frame, so one that already holds returns 0 and runs
  // nothing. Running out of time is not a failure here: the caller has to check the state
  // afterwards. A condition that is always false simply lets the given time pass.
  f32 RunUntil(const std::function<bool()>& done, f32 seconds = 30.0f) {
    f32 t = 0.0f;
    while (!done() && t < seconds) {
      Frame();
      t += kDt;
    }
    return t;
  }
  // Looks at the top of the stack alone; the scene kind there is what makes the cast valid.
  static FEPopupMenu* Question() {
    GameSceneManager* m = GameSceneManager::s_pInstance;
    return m->GetTopScene() == SCENE_POPUP_MENU ? static_cast<FEPopupMenu*>(m->GetTopHandler()) : nullptr;
  }
  static ePopupMenu Asked() {
    FEPopupMenu* q = Question();
    return q != nullptr ? q->mType : INVALID_TYPE;
  }
  // Gives INVALID_TYPE when the time runs out, so comparing the result with the expected kind also
  // catches a question that never came.
  ePopupMenu WaitForQuestion(f32 seconds = 30.0f) {
    RunUntil([] { return Question() != nullptr; }, seconds);
    return Asked();
  }
  // The option and the callback flag must be set before the pop, because the answer runs as the
  // pop-up leaves. The assertion ends this helper but not the calling test.
  void Answer(int option) {
    FEPopupMenu* q = Question();
    ASSERT_NE(q, nullptr);
    q->mHighlightedOption = option;
    q->mRunCallBack = true;
    GameSceneManager::s_pInstance->Pop();
    FESceneManager::s_pInstance->ProcessPushPopQueue();
  }
  // Pad 0 presses A for one read.
  void PressA() {
    // The last two entries press A at 1 and release it at 2, so the button is not held down. The
    // pads are set up again after the script is loaded, in the same order as in SetUp.
    ASSERT_TRUE(PADLoadScriptText("0 0 -\n0 1 -\n0 2 -\n0 3 -\n1 0 a\n2 0 -\n", "press"));
    InitPads();
  }
  // The slide pointer is tested for null first; otherwise a missing slide would equal a
  // presentation that has no active slide.
  bool OnAboutToSaveSlide() const {
    return m_scene != nullptr && m_scene->m_pFEPresentation != nullptr && m_scene->mAboutAutoSaveSlide != nullptr &&
           m_scene->m_pFEPresentation->m_pActiveSlide == m_scene->mAboutAutoSaveSlide;
  }
  u32 Text() const { return m_scene != nullptr && m_scene->m_displayText != nullptr ? m_scene->m_displayText->m_LocStrId : 0; }

  // An operation refused at the start returns its code at once, since no callback will follow.
  // Otherwise the card is polled up to 200 times, and 1 comes back if it has still not finished.
  // The callback memory is freed here because no scene is there to do it, which also keeps these
  // calls out of the count that BuffersInUse() gives later.
  static s32 Direct(const std::function<s32()>& start) {
    s_DirectResult = 1;
    const s32 started = start();
    if (started != 0) return started;
    for (int i = 0; i < 200 && SaveLoad::CardBusy(); ++i) SaveLoad::PollDevices();
    SaveLoad::FreeAllCallbackMemory();
    return s_DirectResult;
  }
  static s32 SaveNow() { return Direct([] { return SaveLoad::StartSave(0, &DirectDone); }); }
  static s32 FileCheck() { return Direct([] { return SaveLoad::StartFileExistsCheck(0, &DirectDone); }); }
  static s32 LoadNow() { return Direct([] { return SaveLoad::StartLoad(0, &DirectDone, true, false); }); }
  // Card operations by name logged since the last fault reset, from index.
  static int Logged(const char* name, u32 from = 0) {
    int n = 0;
    for (u32 k = from; k < CARDFaultOperationCount(); ++k) {
      CARDOperation op;
      if (CARDFaultOperation(k, &op) && std::strcmp(op.name, name) == 0) ++n;
    }
    return n;
  }
  std::filesystem::path Image() const { return m_data->Path() / "matchday_release_saveload_test" / "card0.img"; }

  static inline standin::Packages* s_pPackages = nullptr;
  static inline std::vector<u8>* s_pFen = nullptr;
  std::unique_ptr<ScratchFolder> m_data;
  std::unique_ptr<fetest::Package> m_package;
  SL* m_scene = nullptr;
};

// ---- the power-on load ---------------------------------------------------------------------------

TEST_F(ReleaseSaveLoadSceneTest, APowerOnWithAFileLoadsItAppliesItsAudioAndPlaysTheIntroMovie) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  info->mUserInfo.mNumGamesPlayed = 77;
  info->mUserInfo.mAudioOptions.MusicVolume = 3;
  ASSERT_EQ(SaveNow(), 0);
  // Both values are changed after the save, so 77 and 3 can come back only from the card.
  info->mUserInfo.mNumGamesPlayed = 0;
  info->mUserInfo.mAudioOptions.MusicVolume = 8;
  Push(SCENE_SHOULD_LOAD_OR_SAVE, SCENE_INVALID);
  EXPECT_EQ(m_scene->mNextScene, SCENE_MOVIE_PLAYER);
  EXPECT_EQ(Text(), kCheckingText);
  // Collected over the whole run, since the loading text is gone by the time the scene has
  // finished.
  bool loadingShown = false;
  const f32 t = RunUntil([&] {
    loadingShown = loadingShown || Text() == kLoadingText;
    return m_scene == nullptr;
  });
  EXPECT_TRUE(loadingShown);
  // The checking step, the existence check and the load each show for the minimum time.
  EXPECT_GE(t, 3 * SAVELOAD_MIN_TIME);
  EXPECT_EQ(info->mUserInfo.mNumGamesPlayed, 77);
  EXPECT_EQ(info->mUserInfo.mAudioOptions.MusicVolume, 3);
  EXPECT_EQ(info->mUserInfo.mAudioOptions.DefaultMusicVolume, 3) << "the loaded volume was sent";
  ASSERT_EQ(SceneStack(), std::vector<SceneList>{SCENE_MOVIE_PLAYER});
  auto* movie = static_cast<MoviePlayerScene*>(GameSceneManager::s_pInstance->GetTopHandler());
  EXPECT_STREQ(movie->mMovieFilename, "intromovie.qmv");
  EXPECT_TRUE(movie->mWithSound);
  EXPECT_FALSE(movie->mLoopMovie);
  EXPECT_EQ(movie->mNextScene, SCENE_TITLE);
  EXPECT_TRUE(SL::mLastSaveLoadSuccess);
  EXPECT_EQ(SaveLoad::BuffersInUse(), 0u) << "the scene freed the load's buffers";
  EXPECT_FALSE(g_pFEInput->m_InputLockDepth > 0);
}

TEST_F(ReleaseSaveLoadSceneTest, APowerOnWithAFreshCardAsksToCreateThenTheSlideWaitsForAAndSaves) {
  // The scratch folder starts without a card image, so no save file exists and the scene asks to
  // create one.
  Push(SCENE_SHOULD_LOAD_OR_SAVE, SCENE_INVALID);
  ASSERT_EQ(WaitForQuestion(), POPUP_MEMCARD_ASK_SAVE_NO_FILE);
  Answer(0);
  Frame();
  ASSERT_TRUE(OnAboutToSaveSlide());
  ASSERT_NE(m_scene->mButtonComponent, nullptr);
  // Nothing is written while the slide waits.
  RunUntil([] { return false; }, 4.0f);
  EXPECT_TRUE(OnAboutToSaveSlide());
  // The check goes straight to the card while the scene stays on its slide, so it shows that
  // answering yes has not yet written the file.
  EXPECT_EQ(FileCheck(), CARD_RESULT_NOFILE);
  PressA();
  RunUntil([this] { return m_scene == nullptr; });
  EXPECT_EQ(SceneStack(), std::vector<SceneList>{SCENE_MOVIE_PLAYER});
  EXPECT_EQ(FileCheck(), 0);
  EXPECT_TRUE(SL::mLastSaveLoadSuccess);
  EXPECT_TRUE(SL::IsIOEnabled());
}

TEST_F(ReleaseSaveLoadSceneTest, AnEarlierReleaseFileIsCorruptedAndGoingOnKeepsItAndTurnsCardAccessOff) {
  ASSERT_EQ(SaveNow(), 0);
  // The earlier layout: the data part at 16384, zeros from 8256.
  std::vector<u8> image = ReadBytes(Image());
  // Zero means not found, which works because the search starts at block 1. The data part is
  // recognised by its big-endian length word, 8256 bytes into the file.
  u32 at = 0;
  for (u32 block = 1; block < 64 && at == 0; ++block)
    if (tzReadBigU32(&image[block * CARD_SECTOR_SIZE + 8256]) == kS) at = block * CARD_SECTOR_SIZE;
  ASSERT_NE(at, 0u);
  // Taken out before the fill, which wipes both places: the old payload ends at 8256 + 12 + 18537
  // = 26805 and the new one at 16384 + 8 + 18537 = 34929, both below 40960.
  const std::vector<u8> payload(image.begin() + at + 8256 + 12, image.begin() + at + 8256 + 12 + kS);
  std::fill(image.begin() + at + 8256, image.begin() + at + 40960, 0);
  tzWriteBigU32(&image[at + 16384], kS);
  // The checksum is right for the moved payload, so the file is turned down for its layout and not
  // for damaged data.
  tzWriteBigU32(&image[at + 16384 + 4], tzChecksum32(payload.data(), kS));
  std::memcpy(&image[at + 16384 + 8], payload.data(), kS);
  WriteBytes(Image(), image);
  // A value that is not in the save, so anything applied from the file would show.
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 12;
  Push(SCENE_SHOULD_LOAD_OR_SAVE, SCENE_INVALID);
  ASSERT_EQ(WaitForQuestion(), POPUP_FILE_CORRUPTED);
  EXPECT_EQ(Question()->mPopup.numOptions, 3) << "retry, go on, delete";
  Answer(1);
  RunUntil([this] { return m_scene == nullptr; });
  EXPECT_EQ(SceneStack(), std::vector<SceneList>{SCENE_MOVIE_PLAYER});
  EXPECT_EQ(GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed, 12) << "nothing applied";
  EXPECT_EQ(ReadBytes(Image()), image) << "the file is kept";
  EXPECT_FALSE(SL::IsIOEnabled());
  EXPECT_FALSE(SL::mLastSaveLoadSuccess);
  // Going on without saving lasts until this reset and is not permanent.
  ResetEnableSaveLoadFlag();
  EXPECT_TRUE(SL::IsIOEnabled());
}

// ---- saving ----------------------------------------------------------------------------------------

TEST_F(ReleaseSaveLoadSceneTest, ASaveTestsTheIdentifierFirstAndAnotherCardsSaveIsAskedAboutBeforeAnyWrite) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  ASSERT_EQ(SaveNow(), 0);
  // Our own save: the test passes and the save writes.
  CARDFaultReset();
  Push(SCENE_SAVE, SCENE_MAIN_MENU);
  RunUntil([this] { return m_scene == nullptr || Question() != nullptr; });
  EXPECT_EQ(Question(), nullptr);
  // The fault reset above emptied the operation log, so the direct save that prepared the card is
  // not counted and the one write is the scene's.
  EXPECT_EQ(Logged("WriteAsync"), 1);
  EXPECT_TRUE(SL::mLastSaveLoadSuccess);
  // Another run's save on the card.
  info->mUserInfo.mSaveID += 1;
  GameSceneManager::s_pInstance->PopEntireStack();
  FESceneManager::s_pInstance->ProcessPushPopQueue();
  // Taken after the first scene's save has finished, so any byte that differs later was written by
  // the second scene.
  const std::vector<u8> image = ReadBytes(Image());
  CARDFaultReset();
  Push(SCENE_SAVE, SCENE_MAIN_MENU);
  // The save lies at index 0 with the identifier test above it at 1, yet the test comes first: the
  // pending operations are worked from the end of the list.
  EXPECT_EQ(SaveLoadOperationCount(), 3);
  EXPECT_EQ(SaveLoadOperation(0), SL::ST_SAVE);
  EXPECT_EQ(SaveLoadOperation(1), SL::ST_GAMESAVEIDTEST);
  ASSERT_EQ(WaitForQuestion(), POPUP_NOTSAMECARD);
  EXPECT_EQ(Logged("WriteAsync"), 0);
  EXPECT_EQ(ReadBytes(Image()), image);
  Answer(1);
  RunUntil([this] { return m_scene == nullptr; });
  EXPECT_EQ(ReadBytes(Image()), image) << "going on writes nothing";
  EXPECT_FALSE(SL::IsIOEnabled());
}

TEST_F(ReleaseSaveLoadSceneTest, WithoutACardTheQuestionComesDuringTheMinimumTimeOnceTheRetryDelayEnds) {
  CARDFaultPull(0);
  Push(SCENE_SAVE, SCENE_MAIN_MENU);
  // Counts openings, not frames with a question open: a frame adds one only if no question was
  // there before it. Three seconds pass whatever happens, so a question asked twice would be
  // noticed.
  int asked = 0;
  f32 t = 0.0f;
  f32 first = -1.0f;
  for (; t < 3.0f; t += kDt) {
    const bool before = Question() != nullptr;
    Frame();
    if (!before && Question() != nullptr) {
      ++asked;
      // The time is noted before the step is added, so a question opened by the very first frame
      // gives 0. That is why -1 marks "not yet".
      if (first < 0.0f) first = t;
    }
  }
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Asked(), POPUP_NO_MEMCARD);
  EXPECT_GE(first, 0.0f);
  EXPECT_LT(first, SAVELOAD_MIN_TIME);
  // A retry: the question waits for the retry delay, still inside the minimum time.
  Answer(0);
  first = -1.0f;
  for (t = 0.0f; t < 3.0f && first < 0.0f; t += kDt) {
    Frame();
    if (Question() != nullptr) first = t;
  }
  EXPECT_EQ(Asked(), POPUP_NO_MEMCARD);
  // The three frames of slack cover the frames spent starting the operation and opening the
  // pop-up, and the rounding of the summed steps.
  EXPECT_NEAR(first, SAVELOAD_RETRY_DELAY, 3 * kDt);
  // The card back: retry saves.
  CARDFaultInsert(0);
  Answer(0);
  RunUntil([this] { return m_scene == nullptr; });
  EXPECT_EQ(FileCheck(), 0);
}

TEST_F(ReleaseSaveLoadSceneTest, AFullCardOffersToManageItOnlyTheFirstTimeInARun) {
  CARDFaultSetFull(0, true);
  Push(SCENE_SHOULD_LOAD_OR_SAVE, SCENE_INVALID);
  ASSERT_EQ(WaitForQuestion(), POPUP_NOT_ENOUGH_SPACE_CANMANAGE);
  EXPECT_EQ(Question()->mPopup.numOptions, 3);
  Answer(2);
  EXPECT_EQ(s_ManageCalls, 1) << "managing resets into the console's menu";
  // The hook only counted the call, so the stack is cleared by hand before the power-on scene is
  // pushed a second time. The card stays full, which leaves mIsFirstTimeAboutIPL as the reason for
  // the different question.
  GameSceneManager::s_pInstance->PopEntireStack();
  FESceneManager::s_pInstance->ProcessPushPopQueue();
  EXPECT_FALSE(SL::mIsFirstTimeAboutIPL);
  Push(SCENE_SHOULD_LOAD_OR_SAVE, SCENE_INVALID);
  ASSERT_EQ(WaitForQuestion(), POPUP_NOT_ENOUGH_SPACE);
  EXPECT_EQ(Question()->mPopup.numOptions, 2);
  // Going on: the intro movie, then the title.
  Answer(1);
  RunUntil([this] { return m_scene == nullptr; });
  ASSERT_EQ(SceneStack(), std::vector<SceneList>{SCENE_MOVIE_PLAYER});
  auto* movie = static_cast<MoviePlayerScene*>(GameSceneManager::s_pInstance->GetTopHandler());
  EXPECT_STREQ(movie->mMovieFilename, "intromovie.qmv");
  EXPECT_EQ(movie->mNextScene, SCENE_TITLE);
  EXPECT_FALSE(SL::IsIOEnabled());
}

TEST_F(ReleaseSaveLoadSceneTest, AFormatIsConfirmedFirstAndThenStartsAtOnce) {
  // A save first, so that there is an image file to damage.
  ASSERT_EQ(SaveNow(), 0);
  std::vector<u8> image = ReadBytes(Image());
  image[100] ^= 0xFF;   // the system area: the card is broken for good
  WriteBytes(Image(), image);
  CARDFaultReset();
  Push(SCENE_LOAD, SCENE_MAIN_MENU);
  ASSERT_EQ(WaitForQuestion(), POPUP_MEMCARD_CORRUPTED);
  EXPECT_EQ(Question()->mPopup.numOptions, 3);
  Answer(2);
  // Two frames are enough only if the confirmation follows the answer directly, without a new wait
  // for the minimum time.
  ASSERT_EQ(WaitForQuestion(2 * kDt), POPUP_MEMCARD_CONFIRM_FORMAT);
  EXPECT_EQ(Logged("FormatAsync"), 0) << "nothing formatted before the confirmation";
  Answer(1);
  // Watches the operation log instead of the scene, so the time measured ends when the card is
  // asked to format and not when the format is done.
  const f32 t = RunUntil([] { return Logged("FormatAsync") > 0; }, 5.0f);
  EXPECT_LE(t, 3 * kDt) << "the confirmed format does not wait";
  // Formatted: the load finds no file and asks to create one.
  EXPECT_EQ(WaitForQuestion(), POPUP_MEMCARD_ASK_SAVE_NO_FILE);
  EXPECT_EQ(FileCheck(), CARD_RESULT_NOFILE);
}

}  // namespace

#endif
