// The scene manager: queued pushes and pops and when they apply, which
// scenes are updated (with which input focus) and drawn, lookups, limits,
// and a package that does not load; on packages of one permanent texture
// each, written to a scratch disc.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/global/src/core/file.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/fe_test_support.h"
#include "tests/support/gl_test_drawn.h"
#include "tools/fetex/fetexwriter.h"

using namespace fetest;

namespace {

// The index into this table is the file argument of Push(). SetUp() writes entry i as a scene with
// one image on texture a, b or c in the same order, so the texture a packet carries tells which
// scene drew it.
const char* const kFiles[] = {"art/fe/a.fen", "art/fe/b.fen", "art/fe/c.fen"};

// One log is shared by all recorders and all tests in the program, in the order things happened.
// SetUp() clears it last, which drops the deletions noted by the TearDown() before it.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// A handler that notes what the manager does to it.
class Recorder : public BaseSceneHandler {
public:
  explicit Recorder(std::string name, std::function<void(Recorder&)> onUpdate = {})
      : m_Name(std::move(name)), m_OnUpdate(std::move(onUpdate)) {}
  // Noting the destructor is how the tests see who deletes a handler and when. It also runs for a
  // Recorder that the manager never took, such as a local one.
  ~Recorder() override { Log().push_back(m_Name + " deleted"); }
  // The focus flag is read before the base class and the callback run, so m_bHadFocus holds what
  // the manager had set for this handler's turn. The callback comes last and may queue pushes or
  // pops of its own.
  void Update(float dt) override {
    Log().push_back(m_Name + " update");
    m_bHadFocus = g_pFEInput->m_bInputAllowed;
    BaseSceneHandler::Update(dt);
    if (m_OnUpdate) m_OnUpdate(*this);
  }
  void SetPresentation(FEPresentation* presentation) override {
    Log().push_back(m_Name + " presentation");
    BaseSceneHandler::SetPresentation(presentation);
  }
  // This override and the next only note the call and do not pass it on to the base class.
  void SceneCreated() override { Log().push_back(m_Name + " created"); }
  void InitializeSubHandlers() override { Log().push_back(m_Name + " subhandlers"); }

  std::string m_Name;
  std::function<void(Recorder&)> m_OnUpdate;
  bool m_bHadFocus = false;
};

class SceneManagerTest : public gldrawntest::DrawnTest {
protected:
  static void SetUpTestSuite() {
    DrawnTest::SetUpTestSuite();
    glxInitTex();
    gl_ConstantStartup();
    FEInput::Initialize();
  }
  void SetUp() override {
    DrawnTest::SetUp();
    tzInitFileSystem();
    // The process id keeps test programs running side by side out of each other's directory. The
    // remove_all() clears what an earlier process with the same id may have left.
    m_Root = std::filesystem::temp_directory_path() / ("md_fescenes_disc_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root / "art" / "fe");
    ASSERT_TRUE(DVDSetRoot(m_Root.c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    // The mark is taken before any bundle or scene is loaded, because TearDown() releases back to
    // it once both managers are gone.
    m_Mark = glResourceMark();
    std::string list = "bundle B art/fe/perm.res frontend\n";
    // All three textures are the same opaque white square, so the tests tell them apart by name
    // hash and not by their pixels.
    for (const char* t : {"fe/t/a", "fe/t/b", "fe/t/c"}) list += std::string("B ") + t + " IA8 8x8 solid 255,255,255,255\n";
    std::vector<std::string> errors;
    std::vector<std::uint8_t> bundle;
    ASSERT_TRUE(tools::fetex::BuildTextureBundle(tools::fetex::ParseTextureList(list, "t.txt", &errors).front(),
                                                 &bundle, &errors));
    Write("art/fe/perm.res", bundle);
    const char* textures[] = {"fe/t/a", "fe/t/b", "fe/t/c"};
    // Each scene file has one library image and one slide that shows it. For i = 1 this writes
    // b.fen, whose image uses fe/t/b.
    for (int i = 0; i < 3; ++i) {
      Write(kFiles[i], Fen(std::string("library\n  image i texture=") + textures[i] +
                           "\nslide main duration=1\n  image i lib=i\n"));
    }
    // The resource manager comes first and has the permanent textures loaded before the scene
    // manager exists; TearDown() takes them down in the opposite order.
    FEResourceManager::CreateInstance();
    ::testing::internal::CaptureStdout();
    // The capture around this call keeps what the loader prints out of the test output; the text
    // is dropped.
    FEResourceManager::s_pInstance->LoadPermanentResourceBundle("art/fe/perm.res");
    ::testing::internal::GetCapturedStdout();
    FESceneManager::CreateInstance();
    Manager()->m_uDefaultRenderView = GLV_Anark;
    // The call returns the mode it replaces. TearDown() puts that back, since the view outlives
    // this test.
    m_SortMode = glViewSetSortMode(GLV_Anark, GLVSort_Reverse);
    g_pFEInput->Reset();
    Log().clear();
  }
  void TearDown() override {
    // Whatever a case left stacked goes the usual way.
    while (Manager()->GetStackCount() > 0 || FEGetQueuedPushPopCount() > 0) {
      // One pop is queued for each stacked handler, then all are applied. The outer loop is needed
      // for pushes still waiting: with an empty stack and one queued push, the first round queues
      // no pop and only stacks the scene, and the second round pops it.
      for (u32 i = 0; i < Manager()->GetStackCount(); ++i) Manager()->QueueScenePop();
      Manager()->ProcessPushPopQueue();
    }
    FESceneManager::DestroyInstance();
    FEResourceManager::s_pInstance->UnloadPermanentResourceBundle();
    FEResourceManager::DestroyInstance();
    glResourceRelease(m_Mark);
    glViewSetSortMode(GLV_Anark, m_SortMode);
    std::filesystem::remove_all(m_Root);
    DrawnTest::TearDown();
  }
  // The path is relative to the scratch disc, and its directory must exist already; SetUp() makes
  // art/fe.
  void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(m_Root / path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static FESceneManager* Manager() { return FESceneManager::s_pInstance; }
  // The manager owns the handler once the push is accepted. The returned pointer is only borrowed
  // and dangles as soon as the handler's pop has been processed.
  static Recorder* Push(const std::string& name, int file, std::function<void(Recorder&)> onUpdate = {}) {
    auto* h = new Recorder(name, std::move(onUpdate));
    EXPECT_TRUE(Manager()->QueueScenePush(h, kFiles[file]));
    return h;
  }
  // One frame of the front-end task: resources, then the manager.
  static void Frame() {
    // Resources go first so that a scene whose textures arrive in this frame is already valid when
    // the manager runs, and is updated in the same frame.
    FEResourceManager::s_pInstance->Update(0.0f);
    Manager()->Update(1.0f / 60.0f);
  }
  // Pushes processed and every scene's resources in.
  static void Settle() {
    // The order matters: processing the push is what creates the scene, and only then can the
    // resource manager bring in what it needs. Manager()->Update() is not called, so tests can
    // start from a loaded stack that has not had a frame.
    Manager()->ProcessPushPopQueue();
    FEResourceManager::s_pInstance->Update(0.0f);
  }
  // The stacked handlers' names, top first.
  static std::vector<std::string> Stack() {
    std::vector<std::string> names;
    // The cast holds because every handler pushed in these tests is a Recorder or derived from
    // one. Pushing any other handler class would make this read a member that is not there.
    for (auto it = Manager()->m_sceneHandlerStack.GetIterator(); !it.Done(); it.Next()) {
      names.push_back(static_cast<Recorder*>(it.Value())->m_Name);
    }
    return names;
  }
  static std::vector<u32> DrawnTextures() {
    std::vector<u32> out;
    // Each scene has a single image, so there is one hash for each drawn scene, in the order of
    // the view's packets.
    for (const glModelPacket* p : gldrawntest::DrawnIn(GLV_Anark)) out.push_back(p->state.texture[GLTT_Diffuse]);
    return out;
  }
  // Google Test allows one capture of the error stream at a time, so f must not call Reported()
  // itself.
  static std::string Reported(const std::function<void()>& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
  }
  using Names = std::vector<std::string>;

  std::filesystem::path m_Root;
  u64 m_Mark = 0;
  eGLViewSort m_SortMode = GLVSort_Texture;
};

// Texture names are hashed as written, with tzStringHash, while scene files are looked up by
// tzStringLowerHash. The two must not be swapped.
const u32 kTexA = tzStringHash("fe/t/a");
const u32 kTexB = tzStringHash("fe/t/b");

TEST_F(SceneManagerTest, APushIsAppliedAtTheNextUpdateAndTheSceneUpdatedOnceValid) {
  Recorder* a = Push("a", 0);
  EXPECT_EQ(a->m_uHashID, tzStringLowerHash("ART/FE/A.FEN")) << "the hash is set when the push is queued";
  EXPECT_TRUE(Stack().empty());
  EXPECT_FALSE(Manager()->AreAllScenesValid());
  // Only the manager runs here, not the resource manager. The push is applied, but the scene's
  // texture is not in yet, so the scene is stacked without being valid.
  Manager()->Update(0.0f);
  EXPECT_EQ(Stack(), Names{"a"});
  EXPECT_EQ(Log(), (Names{"a presentation", "a created", "a subhandlers"})) << "not updated while loading";
  ASSERT_NE(a->m_pFEScene, nullptr);
  EXPECT_EQ(a->m_pFEPresentation, a->m_pFEScene->m_pFEPackage->GetPresentation());
  EXPECT_EQ(a->m_pFEScene->m_uRenderView, u32(GLV_Anark));
  EXPECT_EQ(a->m_pFEScene->m_uHashID, a->m_uHashID);
  EXPECT_FALSE(Manager()->AreAllScenesValid());
  Frame();
  EXPECT_TRUE(Manager()->AreAllScenesValid());
  EXPECT_EQ(Log().back(), "a update");
}

TEST_F(SceneManagerTest, APushFromUpdateIsStackedAtTheNextUpdate) {
  bool pushed = false;
  Push("a", 0, [&](Recorder&) {
    // The handler is updated again in later frames, and without the flag each of those updates
    // would queue another b.
    if (!pushed) Push("b", 1);
    pushed = true;
  });
  Settle();
  Log().clear();
  // The manager applies its queue before it updates the scenes. In this call the queue is empty,
  // then a's update queues b, so b is still waiting on return. The next call stacks b first and
  // then updates a, which gives the log order checked below.
  Manager()->Update(0.0f);
  EXPECT_EQ(Stack(), Names{"a"});
  EXPECT_EQ(Manager()->GetSceneHandler(tzStringLowerHash(kFiles[1])), nullptr);
  Manager()->Update(0.0f);
  EXPECT_EQ(Stack(), (Names{"b", "a"}));
  EXPECT_EQ(Log(), (Names{"a update", "b presentation", "b created", "b subhandlers", "a update"}))
      << "b is not updated before its resources are in";
  Frame();
  EXPECT_EQ(Log().back(), "a update");
  EXPECT_EQ(Log()[Log().size() - 2], "b update") << "the top first";
}

TEST_F(SceneManagerTest, PopsTakeTheTopMostHandlersTopFirst) {
  struct Case {
    const char* name;
    // This runs with a, b and c stacked, c on top. A pop picks its target among the handlers
    // stacked when it is queued. In the second case d is only queued at that point, so the pop
    // takes c and d ends up above b.
    std::function<void()> queue;
    Names stack;
    Names deleted;
  } cases[] = {
      {"two pops", [] { Manager()->QueueScenePop(); Manager()->QueueScenePop(); }, {"a"}, {"c deleted", "b deleted"}},
      {"a push then a pop pops the old top", [] { Push("d", 0); Manager()->QueueScenePop(); }, {"d", "b", "a"},
       {"c deleted"}},
      {"a pop then a push", [] { Manager()->QueueScenePop(); Push("d", 0); }, {"d", "b", "a"}, {"c deleted"}},
  };
  for (const Case& c : cases) {
    Push("a", 0);
    Push("b", 1);
    Push("c", 2);
    Settle();
    Log().clear();
    c.queue();
    Manager()->ProcessPushPopQueue();
    EXPECT_EQ(Stack(), c.stack) << c.name;
    // The log also holds the lines from creating d, so only the deletions are compared, in their
    // order.
    Names deleted;
    for (const std::string& line : Log()) {
      if (line.find("deleted") != std::string::npos) deleted.push_back(line);
    }
    EXPECT_EQ(deleted, c.deleted) << c.name;
    // Each case needs a fresh pair of managers and an empty stack. SetUp() must be the last of the
    // two calls, because Google Test runs TearDown() once more after the test body and needs live
    // managers for it.
    TearDown();
    SetUp();
  }
}

TEST_F(SceneManagerTest, ScenesDrawTopOverBottomAndNotOnceTheirPopIsQueued) {
  Recorder* a = Push("a", 0);
  Recorder* b = Push("b", 1);
  Settle();
  Manager()->RenderActiveScenes();
  EXPECT_EQ(DrawnTextures(), (std::vector<u32>{kTexA, kTexB})) << "the top scene drawn last, over the lower";
  // The reset drops the packets of the render before, so the next check sees those of one render
  // only.
  gl_ViewReset();
  b->SetVisible(false);
  Manager()->RenderActiveScenes();
  EXPECT_EQ(DrawnTextures(), std::vector<u32>{kTexA});
  gl_ViewReset();
  b->SetVisible(true);
  // The pop takes effect in two steps. From here b is still stacked but no longer drawn;
  // ProcessPushPopQueue() below removes it and brings the count to 1.
  Manager()->QueueScenePop();
  Manager()->RenderActiveScenes();
  EXPECT_EQ(DrawnTextures(), std::vector<u32>{kTexA}) << "b's pop is queued";
  EXPECT_FALSE(Manager()->AreAllScenesValid()) << "a message waits though every scene is valid";
  Manager()->ProcessPushPopQueue();
  EXPECT_TRUE(Manager()->AreAllScenesValid());
  EXPECT_EQ(Manager()->GetStackCount(), 1u);
  (void)a;
}

TEST_F(SceneManagerTest, TwoPushesOfOneFileMakeTwoScenesAndTheLookupFindsTheUpper) {
  Recorder* lower = Push("lower", 0);
  Settle();
  Recorder* upper = Push("upper", 0);
  Settle();
  ASSERT_NE(lower->m_pFEScene, upper->m_pFEScene);
  EXPECT_NE(lower->m_pFEScene->m_pFEPackage, upper->m_pFEScene->m_pFEPackage) << "each its own copy";
  const u32 hash = tzStringLowerHash(kFiles[0]);
  // Both scenes have the same hash, so the lookup has to go from the top down. Once the upper one
  // is popped, the same hash gives the lower one.
  EXPECT_EQ(Manager()->GetSceneHandler(hash), upper);
  EXPECT_EQ(Manager()->GetSceneHandler(tzStringLowerHash(kFiles[2])), nullptr);
  Manager()->QueueScenePop();
  Manager()->ProcessPushPopQueue();
  EXPECT_EQ(Manager()->GetSceneHandler(hash), lower);
  EXPECT_TRUE(lower->m_pFEScene->m_bValid) << "the upper scene's unload leaves the lower's textures";
}

TEST_F(SceneManagerTest, EachSceneUpdatesWithTheFocusItHas) {
  Recorder* a = Push("a", 0);
  Recorder* b = Push("b", 1);
  Settle();
  // b is on top, but a holds the exclusive lock, so focus follows the lock and not the place in
  // the stack. When the lock is gone, the top scene has the focus again.
  g_pFEInput->PushExclusiveInputLock(a, 1);
  Manager()->Update(0.0f);
  EXPECT_TRUE(a->m_bHadFocus);
  EXPECT_FALSE(b->m_bHadFocus);
  g_pFEInput->PopExclusiveInputLock(a);
  Manager()->Update(0.0f);
  EXPECT_TRUE(b->m_bHadFocus);
}

TEST_F(SceneManagerTest, MessagesQueuedWhileProcessingAreProcessedInTheSameCall) {
  // SceneCreated() is called from inside ProcessPushPopQueue(), so this handler adds a message to
  // the queue while the manager is working through it.
  class Pusher : public Recorder {
  public:
    using Recorder::Recorder;
    void SceneCreated() override {
      Recorder::SceneCreated();
      FESceneManager::s_pInstance->QueueScenePush(new Recorder("inner"), kFiles[1]);
    }
  };
  ASSERT_TRUE(Manager()->QueueScenePush(new Pusher("outer"), kFiles[0]));
  Manager()->ProcessPushPopQueue();
  EXPECT_EQ(Stack(), (Names{"inner", "outer"}));
  EXPECT_EQ(FEGetQueuedPushPopCount(), 0u);
}

TEST_F(SceneManagerTest, LimitsAreRefusedWithAReport) {
  // A pop with nothing to pop.
  EXPECT_NE(Reported([] { Manager()->QueueScenePop(); }).find("pop dropped"), std::string::npos);
  EXPECT_EQ(FEGetQueuedPushPopCount(), 0u);

  // A 21st message: the handler stays the caller's.
  std::vector<Recorder*> handlers;
  // This fills the queue exactly. Nothing is stacked yet, so it is the message limit and not the
  // handler limit that refuses the next push.
  for (u32 i = 0; i < FE_MAX_PUSH_POP_MESSAGES; ++i) handlers.push_back(Push("h" + std::to_string(i), 0));
  // A refused push leaves the handler with the caller, so a local object can be used. If the
  // manager kept it, it would later delete something that was not made with new.
  Recorder extra("extra");
  std::string report = Reported([&] { EXPECT_FALSE(Manager()->QueueScenePush(&extra, kFiles[1])); });
  EXPECT_NE(report.find("refused"), std::string::npos) << report;
  Manager()->ProcessPushPopQueue();
  EXPECT_EQ(Manager()->GetStackCount(), FE_MAX_SCENE_HANDLERS);

  // A 21st handler: refused when its push is processed, and deleted.
  Push("over", 1);
  Log().clear();
  // The queue has room, so the push itself was accepted; the full stack matters only when the
  // message is processed. The manager owns the handler by then and deletes it without ever giving
  // it a presentation.
  report = Reported([] { Manager()->ProcessPushPopQueue(); });
  EXPECT_NE(report.find("stacked already"), std::string::npos) << report;
  EXPECT_EQ(Log(), Names{"over deleted"});
  EXPECT_EQ(Manager()->GetStackCount(), FE_MAX_SCENE_HANDLERS);

  // Once every stacked handler has its pop, another pop has no target.
  for (u32 i = 0; i < FE_MAX_SCENE_HANDLERS - 1; ++i) Manager()->QueueScenePop();
  Manager()->ProcessPushPopQueue();
  Manager()->QueueScenePop();
  report = Reported([] { Manager()->QueueScenePop(); });
  EXPECT_NE(report.find("pop dropped"), std::string::npos);
  EXPECT_EQ(FEGetQueuedPushPopCount(), 1u);
  Manager()->ProcessPushPopQueue();
  EXPECT_EQ(Manager()->GetStackCount(), 0u);
  Log().clear();
}

TEST_F(SceneManagerTest, DestructionProcessesTheQueue) {
  Push("a", 0);
  Settle();
  Manager()->QueueScenePop();
  Log().clear();
  FESceneManager::DestroyInstance();
  EXPECT_EQ(Log(), Names{"a deleted"});
  // TearDown() calls the manager through s_pInstance, so there must be one again before the test
  // ends.
  FESceneManager::CreateInstance();
}

#if !TZ_RELEASE
TEST_F(SceneManagerTest, APackageThatDoesNotLoadStopsTheDevelopmentProgram) {
  // In this style the child process starts the test program anew and runs SetUp() itself, under
  // its own process id and so on its own scratch directory.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Manager()->QueueScenePush(new Recorder("gone"), "art/fe/gone.fen");
        Manager()->ProcessPushPopQueue();
      },
      "Error: failed to load package!");
}
#else
TEST_F(SceneManagerTest, APackageThatDoesNotLoadLeavesAFailedSceneThatIsPoppedAsUsual) {
  Recorder* a = Push("a", 0);
  auto* gone = new Recorder("gone");
  ASSERT_TRUE(Manager()->QueueScenePush(gone, "art/fe/gone.fen"));
  // gone was pushed last and is on top. The failed load is reported, yet the handler is stacked
  // with a scene object whose m_bLoadFailed is set and with no presentation. Code that walks the
  // stack has to allow for that.
  const std::string report = Reported([] { Settle(); });
  EXPECT_NE(report.find("Error: failed to load package!"), std::string::npos) << report;
  EXPECT_EQ(Stack(), (Names{"gone", "a"}));
  ASSERT_NE(gone->m_pFEScene, nullptr);
  EXPECT_TRUE(gone->m_pFEScene->m_bLoadFailed);
  EXPECT_EQ(gone->m_pFEPresentation, nullptr);
  EXPECT_EQ(Log(), (Names{"a presentation", "a created", "a subhandlers"})) << "nothing is called on no package";
  EXPECT_TRUE(Manager()->AreAllScenesValid()) << "the failed scene is settled";
  Frame();
  EXPECT_EQ(Log().back(), "a update") << "the failed scene is not updated";
  Manager()->RenderActiveScenes();
  EXPECT_EQ(DrawnTextures(), std::vector<u32>{kTexA});
  Manager()->QueueScenePop();
  Manager()->ProcessPushPopQueue();
  EXPECT_EQ(Log().back(), "gone deleted");
  // Popping the failed scene leaves the loaded one below it stacked and still found by its hash.
  EXPECT_EQ(Manager()->GetSceneHandler(tzStringLowerHash(kFiles[0])), a);
}
#endif

}  // namespace
