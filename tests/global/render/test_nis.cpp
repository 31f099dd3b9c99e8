// The cut-scenes: the dictionary's reading, the slot and mirroring rules, a
// scene built from a file the cut-scene writer makes (its slots, drawing,
// cameras, triggers and end), the player's choice of entry, its arena and
// reads, play, trigger clock and events, the release program's sounds and
// flags, the development tweak mode, and the default disc's scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/game.h"
#include "global/src/camera/animcamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/nis.h"
#include "global/src/render/nisplayer.h"
#include "global/src/render/replaymanager.h"
#include "global/src/render/wiper.h"
#if !TZ_RELEASE
#include "global/src/render/detail/nistweak.h"
#endif
#include "sdk/dvd/dvd.h"
#include "engine/global/src/pad/padmanager.h"
#include "tests/global/render/render_fixture.h"
#include "tests/global/render/sideline_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tools/nis/niswriter.h"

namespace {

using rendertest::RenderTest;

// The writer builds both programs' files at once, each under its own prefix. This is the prefix of
// the program under test, which MakeDisc strips from the paths it writes.
constexpr const char* kProgram = TZ_RELEASE ? "release/" : "dev/";

// Binary mode keeps the bytes as they are, so the same function serves scripts and scene files. A
// file that can't be opened gives an empty string, not an error, so a caller that depends on the
// content has to check it.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- the dictionary ----------------------------------------------------------------------

std::string Entry(const std::string& name, int size = 100, int anims = 1, int positions = -1) {
  // One dictionary block: eight fixed lines, of which min_bounds is the seventh, then the
  // begin_pos lines. The i-th position has x = i + 0.5, so a test can tell from the value which
  // line was kept.
  std::string s = "name " + name + "\n\tsize " + std::to_string(size) + "\n\thas_ball 1\n\tnum_animations " +
                  std::to_string(anims) + "\n\tnum_cameras 2\n\tcenter 1.0, 2.0, 3.0\n\tmin_bounds -1, -2, -3\n" +
                  "\tmax_bounds 4, 5, 6\n";
  // By default there are as many positions as animations. A test passes its own count to make the
  // two disagree.
  if (positions < 0) positions = anims;
  for (int i = 0; i < positions; ++i) s += "\tbegin_pos " + std::to_string(i) + ".5, 1, 0\n";
  return s;
}

std::vector<NisHeader> Parse(const std::string& text) {
  // The parser fills a plain array, so the vector is made at full capacity first and then cut to
  // the count returned. The size of the result is thus the number of entries accepted.
  std::vector<NisHeader> out(NIS_MAX_DICT_ENTRIES);
  out.resize(nis::ParseDictionary(text.data(), text.size(), out.data(), NIS_MAX_DICT_ENTRIES));
  return out;
}

TEST(NisDictionary, ReadsBlocksSkippingBlankLinesAndLowerCasingNames) {
  const std::vector<NisHeader> d = Parse(Entry("Vantor_Goal_01.NIS") + "\n\n\n" + Entry("b", 7, 2));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_STREQ(d[0].name, "vantor_goal_01.nis");
  EXPECT_EQ(d[0].size, 100);
  EXPECT_EQ(d[0].numBalls, 1);
  EXPECT_EQ(d[0].numCameras, 2);
  EXPECT_FLOAT_EQ(d[0].center.y, 2.0f);
  EXPECT_FLOAT_EQ(d[0].minBounds.z, -3.0f);
  EXPECT_FLOAT_EQ(d[0].maxBounds.x, 4.0f);
  EXPECT_EQ(d[1].size, 7);
  EXPECT_FLOAT_EQ(d[1].beginPositions[1].x, 1.5f);
}

TEST(NisDictionary, StopsAtAFailingLineKeepsShortPositionListsAndCaps) {
  // Line 7 of the second block is broken: reading ends there.
  std::string broken = Entry("b");
  // Only the 13 characters "min_bounds -1" are replaced, so the line becomes "min_bounds -1;, -2,
  // -3" and the separator no longer fits. The sound block "c" behind it must not be read either,
  // hence one entry and not two.
  broken.replace(broken.find("min_bounds -1"), 13, "min_bounds -1;");
  EXPECT_EQ(Parse(Entry("a") + broken + Entry("c")).size(), 1u);
  // Two positions for three animations: the block counts, and the next is read.
  const std::vector<NisHeader> shortList = Parse(Entry("a", 5, 3, 2) + Entry("c"));
  // The reader meets "name c" where it wants a third begin_pos. It has to take that line as the
  // start of the next block, or the second entry would be lost. The position not given stays 0.
  ASSERT_EQ(shortList.size(), 2u);
  EXPECT_FLOAT_EQ(shortList[0].beginPositions[1].x, 1.5f);
  EXPECT_FLOAT_EQ(shortList[0].beginPositions[2].x, 0.0f);
  EXPECT_STREQ(shortList[1].name, "c");
  // Six positions: four kept, the rest read past.
  const std::vector<NisHeader> many = Parse(Entry("a", 5, 6) + Entry("z"));
  // The positions run from 0.5 to 5.5, so index 3 holds 3.5. Finding "z" as the second entry shows
  // that the two lines left over were consumed and not taken for a new block.
  ASSERT_EQ(many.size(), 2u);
  EXPECT_FLOAT_EQ(many[0].beginPositions[3].x, 3.5f);
  EXPECT_STREQ(many[1].name, "z");
  // A name beyond 63 characters is not an entry.
  EXPECT_EQ(Parse(Entry(std::string(64, 'n'))).size(), 0u);
  EXPECT_EQ(Parse(Entry(std::string(63, 'n'))).size(), 1u);
  std::string all;
  // One block more than the table holds: the 257th must be left out without a write past the
  // array.
  for (int i = 0; i < 257; ++i) all += Entry("e" + std::to_string(i));
  EXPECT_EQ(Parse(all).size(), 256u);
}

// ---- slots and mirroring -------------------------------------------------------------------

TEST(NisRules, SlotsOfTargets) {
  // The number n counts the animations of a scene and w is the winning side, 0 for home. Home
  // holds slots 0 to 3, away 4 to 7, and the keepers are 8 and 9. The away sidekick with n = 2
  // gives 5 + 2 = 7, and the loser's sidekick with n = 1 and w = 0 is away, so 6. Captains ignore
  // n: the winner's captain with n = 3 and w = 1 is still 4. With no target, n itself is the slot.
  struct Case {
    NisTarget target;
    int n, w, slot;
  };
  for (const Case c : {Case{NIS_TARGET_HOME_CAPTAIN, 0, 0, 0}, Case{NIS_TARGET_AWAY_CAPTAIN, 0, 0, 4},
                       Case{NIS_TARGET_AWAY_SIDEKICK, 2, 0, 7}, Case{NIS_TARGET_WINNER_GOALIE, 0, 1, 9},
                       Case{NIS_TARGET_LOSER_GOALIE, 0, 1, 8}, Case{NIS_TARGET_WINNER_CAPTAIN, 3, 1, 4},
                       Case{NIS_TARGET_LOSER_SIDEKICK, 1, 0, 6}, Case{NIS_TARGET_STADIUM, 3, 0, 0},
                       Case{NIS_TARGET_NONE, 3, 0, 3}})
    EXPECT_EQ(nis::TargetToIndex(c.target, c.n, c.w), c.slot) << c.target << " " << c.n << " " << c.w;
  bool taken[NIS_NUM_CHARACTER_SLOTS] = {};
  // A keeper scene of two: 8, then the home-captain fallback k = 1.
  EXPECT_EQ(nis::FindSlot(taken, NIS_TARGET_HOME_GOALIE, 0, 0), 8);
  taken[8] = true;
  EXPECT_EQ(nis::FindSlot(taken, NIS_TARGET_HOME_GOALIE, 1, 0), 1);
  // Slots beyond the ten count as taken: k + 4 and then the lowest free one.
  bool some[NIS_NUM_CHARACTER_SLOTS] = {};
  // The away sidekick's own slot would be 5 + 5 = 10, outside the table, so the search falls back
  // to slot 5, the animation's number, which is free.
  EXPECT_EQ(nis::FindSlot(some, NIS_TARGET_AWAY_SIDEKICK, 5, 0), 5);
  some[5] = some[7] = true;
  // Now 5 is taken as well, so the next try is 5 + 4 = 9.
  EXPECT_EQ(nis::FindSlot(some, NIS_TARGET_AWAY_SIDEKICK, 5, 0), 9);
  // For animation 7 the tries are 12, 7 and 11: beyond the table, taken, and beyond the table
  // again. The lowest free slot, 0, is what remains.
  EXPECT_EQ(nis::FindSlot(some, NIS_TARGET_AWAY_SIDEKICK, 7, 0), 0);
  bool all[NIS_NUM_CHARACTER_SLOTS];
  for (bool& b : all) b = true;
  // With all ten slots taken the answer is -1, which a caller must test before using it as an
  // index.
  EXPECT_EQ(nis::FindSlot(all, NIS_TARGET_HOME_CAPTAIN, 0, 0), -1);
}

TEST(NisRules, Mirroring) {
  // In "_goal_" and "_win_" scenes a winner or loser target is mirrored when its side turns out to
  // be home: the winner with side 0, the loser with side 1. A target that names home outright is
  // not, as the last line shows. Scenes that run home are mirrored for the away side, and the run
  // to the center is mirrored even with no target.
  EXPECT_TRUE(nis::IsMirrored("x_goal_1", NIS_TARGET_WINNER_CAPTAIN, 0));
  EXPECT_FALSE(nis::IsMirrored("x_goal_1", NIS_TARGET_WINNER_CAPTAIN, 1));
  EXPECT_FALSE(nis::IsMirrored("x_win_1", NIS_TARGET_LOSER_GOALIE, 0));
  EXPECT_TRUE(nis::IsMirrored("x_win_1", NIS_TARGET_LOSER_GOALIE, 1));
  EXPECT_TRUE(nis::IsMirrored("run_home", NIS_TARGET_AWAY_CAPTAIN, 0));
  EXPECT_TRUE(nis::IsMirrored("run_to_center", NIS_TARGET_NONE, 1));
  EXPECT_FALSE(nis::IsMirrored("run_home", NIS_TARGET_HOME_CAPTAIN, 0));
  EXPECT_FALSE(nis::IsMirrored("x_goal_1", NIS_TARGET_HOME_CAPTAIN, 0));
}

// ---- the player over a scratch disc ----------------------------------------------------------

// A scene of one standing character at (8, 1) facing 30 degrees, with a
// one-second camera (31 keys), or three cameras.
std::string Scene(const std::string& name, const std::string& extra = "", int cameras = 1,
                  const std::string& skeleton = "field", const std::string& anims = "") {
  // The text is in the scene writer's own language. Each camera runs from 0.0 to 1.0 seconds, and
  // a "cut" has to stand between two of them. The extra text goes in after the cameras, which is
  // where the tests put their trigger lines.
  std::string s = "scene " + name + " " + skeleton + " ball\n";
  s += anims.empty() ? "  anim 8.0 1.0 30  30 hold idle\n" : anims;
  for (int c = 0; c < cameras; ++c) {
    if (c > 0) s += "  cut\n";
    s += "  camera 0.0  0 -5 2  0 0 1  40 35\n  camera 1.0  1 -5 2  0 0 1  40 35\n";
  }
  return s + extra + "end\n";
}

class NisTest : public RenderTest {
protected:
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    // The task manager is one per process, and another suite may have started it already, so it is
    // created only when there is none.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
    // The folder is shared by the whole suite, and files of an earlier test stay in it. A test
    // therefore calls MakeDisc before its first load, which has the player read its dictionary and
    // trigger script again.
    s_Disc = ScratchFolder::UntilExit();
  }
  void SetUp() override {
    // The order matters: the base fixture first, then the file system with its root set before it
    // is selected, then the event manager and the game's teams and stadium, and last the replay
    // manager and the player that draw on them.
    RenderTest::SetUp();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(s_Disc->Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    // The state is saved before InState overwrites it, so that TearDown can put it back for other
    // suites in the process.
    m_SavedState = tzTaskManager::m_pInstance->m_CurrState;
    m_Events = EventManager::Create(EVENT_POOL_COUNT, EVENT_RECORD_SIZE);
    // This handler listens to all groups, so m_Seen holds the id of each event dispatched during
    // the test, in order.
    m_Events->AddEventHandler(&NisTest::Record, this, EVENT_ALL_GROUPS);
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    // Team and stadium decide which scenes a target can find: home is vantor, away is grumbo, and
    // this stadium goes by the name pipeline_central in scene names and config keys.
    GameInfoManager::s_pInstance->SetTeam(0, TEAM_VANTOR);
    GameInfoManager::s_pInstance->SetTeam(1, TEAM_GRUMBO);
    GameInfoManager::s_pInstance->SetStadium(STAD_VANTOR_STADIUM);
    m_Manager = ReplayManager::Instance();
    m_Manager->Initialize();
    m_Manager->InitializeSnapshots();
    m_Player = NisPlayer::Instance();
    m_Player->mActive = true;
    m_Player->Reset();
    SetWinner(0);
    m_Player->SetExtraNameFilter("");
    useAsyncLoading = true;
    tzTaskManager::SetTimeDilation(1.0f);
    InState(GAMESTATE_MATCH_PLAY);
  }
  void TearDown() override {
    m_Player->mActive = true;
    // The scenes are destroyed first, while the replay manager and the event manager still exist.
    // The event manager goes last, and its global pointer is cleared because the next SetUp
    // creates a new one.
    m_Player->Reset();
    m_Manager->Uninitialize();
    tzTaskManager::m_pInstance->m_CurrState = m_SavedState;
    tzTaskManager::SetTimeDilation(1.0f);
    delete m_Events;
    g_pEventManager = nullptr;
    RenderTest::TearDown();
  }

  // The event manager takes a plain function and a context pointer, so the fixture comes back
  // through self. For a cut-scene event the two texts are copied into one string, such as
  // "Start/a", which can still be compared after the event's data is gone. An event without such
  // data leaves only its id.
  static void Record(Event* event, void* self) {
    NisTest* t = static_cast<NisTest*>(self);
    t->m_Seen.push_back(event->m_uEventID);
    if (event->m_uEventID == GE_NIS)
      if (const NISData* d = event->GetData<NISData>()) t->m_NisTexts.push_back(std::string(d->Type) + "/" + d->Param);
  }

  // Writes the current state directly, without a transition, so no code tied to entering or
  // leaving a state runs. The player's Update depends on this value.
  static void InState(u32 state) { tzTaskManager::m_pInstance->m_CurrState = state; }
  void SetWinner(int side) {
#if TZ_RELEASE
    // The release program keeps separate winners for the game and the goal. Both are set alike
    // here, so a test that does not care about the kind behaves the same in both programs. A test
    // that does care sets them one by one.
    m_Player->mWinnerSide[NIS_GAME_WINNER] = side;
    m_Player->mWinnerSide[NIS_GOAL_WINNER] = side;
#else
    m_Player->mWinnerSide = side;
#endif
  }

  // The writer's files for the scene list on the scratch disc, the
  // dictionary and trigger script read again.
  void MakeDisc(const std::string& scenes) {
    // An ASSERT in a helper returns from the helper alone. If the writer refuses the scenes, the
    // failure is reported, but the test that called MakeDisc goes on with whatever the player had
    // loaded before.
    tools::nis::Inputs in;
    in.scenes = scenes;
    in.classes = ReadText(std::string(MD_SOURCE_DIR) + "/content/characters/classes.txt");
    in.aliases = ReadText(std::string(MD_SOURCE_DIR) + "/content/characters/aliases.txt");
    in.worldNames = ReadText(std::string(MD_SOURCE_DIR) + "/content/stadiums/worldnames.txt");
    in.devNatives = ReadText(MD_NIS_NATIVES);
    in.releaseNatives = ReadText(MD_NIS_RELEASE_NATIVES);
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> errors;
    ASSERT_TRUE(tools::nis::BuildCutScenes(in, &files, &errors)) << (errors.empty() ? "" : errors[0]);
    for (const auto& [path, bytes] : files) {
      std::string at = path;
      // In the development build "dev/x" is written as "x" and "release/x" is skipped, and the
      // other way round in the release build. A path with neither prefix belongs to both programs
      // and is written as it stands.
      if (at.rfind(kProgram, 0) == 0) at = at.substr(std::strlen(kProgram));
      else if (at.rfind("dev/", 0) == 0 || at.rfind("release/", 0) == 0) continue;
      s_Disc->Write(at, std::string(bytes.begin(), bytes.end()));
    }
    // The player keeps both files in memory, so without these two calls it would go on choosing
    // from the scenes of the previous disc.
    m_Player->LoadDictionary();
    m_Player->LoadTriggerScript();
  }

  void LoadByName(const char* name, NisTarget target, NisUseStadiumOffset offset = NIS_NO_STADIUM_OFFSET) {
#if TZ_RELEASE
    // The release program's Load takes two more arguments. With NIS_FILTER the extra name filter
    // applies to these loads, and winner targets are resolved with the game's winner, not the
    // goal's.
    m_Player->Load(name, target, offset, NIS_FILTER, NIS_GAME_WINNER);
#else
    m_Player->Load(name, target, offset);
#endif
  }
  // Reads finish: the file system's service until no read is queued.
  void FinishReads() {
    // HandleAsyncs turns the queued headers into file reads, and the service calls then carry them
    // to their end. The loop has a fixed length and does not look at the queue, so a read that
    // never ends shows up as a failed expectation and not as a hang.
    m_Player->HandleAsyncs();
    for (int i = 0; i < 100; ++i) tzServiceFileSystem();
  }
  // Loads a scene and plays it in the cut-scene state.
  Nis* Start(const char* name, NisTarget target) {
    // Play also returns true when no scene matched, so the caller has to check the pointer
    // returned. In the development program Play refuses while a scene's camera is still running. A
    // test that starts a second scene first calls Reset or moves the camera's clock to its end.
    LoadByName(name, target);
    FinishReads();
    EXPECT_TRUE(m_Player->Play());
    InState(GAMESTATE_CUTSCENE);
    return m_Player->mPlaying[0];
  }
  // Slots are counted one by one, since a dropped read frees its own slot and can leave a gap.
  int Queued() const {
    int n = 0;
    for (NisHeader* h : m_Player->mLoadQueue) n += h != nullptr;
    return n;
  }
  std::vector<int> Triggered(u32 id) const {
    std::vector<int> out;
    for (u32 e : m_Seen) out.push_back(e == id);
    return out;
  }

  // Made by UntilExit, so the fixture holds a bare pointer and does not delete it.
  static inline ScratchFolder* s_Disc = nullptr;
  EventManager* m_Events = nullptr;
  ReplayManager* m_Manager = nullptr;
  NisPlayer* m_Player = nullptr;
  u32 m_SavedState = 0;
  std::vector<u32> m_Seen;
  std::vector<std::string> m_NisTexts;
};

TEST_F(NisTest, ChoiceTakesTheTargetsPrefixTheRequestedWordAndTheFirstTenCandidates) {
  // The disc lists one name with a letter before the team, then vantor_goal_10 to vantor_goal_21,
  // then a scene of another word and one of another team. Twelve entries match, and the first ten
  // are 10 to 19, so 20 must not turn up.
  std::string scenes = Scene("xvantor_goal_01.nis");
  for (int i = 0; i < 12; ++i) scenes += Scene("vantor_goal_" + std::to_string(10 + i) + ".nis");
  scenes += Scene("vantor_win_01.nis") + Scene("grumbo_goal_01.nis");
  MakeDisc(scenes);
  std::map<std::string, int> picked;
  // The choice is random, so it is repeated. With an even pick among ten, the chance that 200
  // draws miss one of them is about 10 x 0.9^200, less than one in a hundred million. Reset
  // empties the queue between draws.
  for (int i = 0; i < 200; ++i) {
    LoadByName("goal", NIS_TARGET_HOME_CAPTAIN);
    ASSERT_NE(m_Player->mLoadQueue[0], nullptr);
    picked[m_Player->mLoadQueue[0]->name]++;
    EXPECT_EQ(m_Player->mLoadQueue[0]->target, NIS_TARGET_HOME_CAPTAIN);
    m_Player->Reset();
  }
  EXPECT_EQ(picked.size(), 10u) << "the first ten matching entries, in dictionary order";
  EXPECT_EQ(picked.count("vantor_goal_20.nis"), 0u);
  EXPECT_EQ(picked.count("vantor_win_01.nis"), 0u);
  EXPECT_EQ(picked.count("xvantor_goal_01.nis"), 0u) << "the prefix matches at the start only";
  // A word in the middle of a name matches; the away captain's team is grumbo.
  LoadByName("oal_0", NIS_TARGET_AWAY_CAPTAIN);
  ASSERT_NE(m_Player->mLoadQueue[0], nullptr);
  EXPECT_STREQ(m_Player->mLoadQueue[0]->name, "grumbo_goal_01.nis");
  // No candidate: nothing queued, the player active all the same.
  m_Player->Reset();
  LoadByName("trophy", NIS_TARGET_HOME_CAPTAIN);
  // Having nothing to play is a normal result: the request is dropped and the player stays usable.
  EXPECT_EQ(Queued(), 0);
  EXPECT_TRUE(m_Player->mActive);
}

TEST_F(NisTest, StadiumOffsetsAndBeginPositionsOfTheQueuedScene) {
  MakeDisc(Scene("vantor_goal_01.nis"));
  // The key is made from the stadium's name. The global config keeps this value after the test.
  // The other tests here load with NIS_NO_STADIUM_OFFSET, so it does not reach them.
  Config::Global().Set("nisHeader/pipeline_central_offset", 2.5f);
  LoadByName("goal", NIS_TARGET_HOME_CAPTAIN, NIS_AWAY_STADIUM_OFFSET);
  LoadByName("goal", NIS_TARGET_AWAY_CAPTAIN, NIS_HOME_STADIUM_OFFSET);
  ASSERT_EQ(Queued(), 1) << "the away captain's team has no scene";
  m_Player->Reset();
  LoadByName("goal", NIS_TARGET_HOME_CAPTAIN, NIS_AWAY_STADIUM_OFFSET);
  LoadByName("goal", NIS_TARGET_NONE, NIS_HOME_STADIUM_OFFSET);
  // Without a target there is no team prefix, so the second request finds the same vantor scene.
  // Both slots come from one dictionary entry. If they shared it, both would show the target and
  // offset of the later request, while they must read -2.5 for away and 2.5 for home.
  ASSERT_EQ(Queued(), 2);
  // Each queued read keeps its own target and offset.
  EXPECT_EQ(m_Player->mLoadQueue[0]->target, NIS_TARGET_HOME_CAPTAIN);
  EXPECT_FLOAT_EQ(m_Player->mLoadQueue[0]->stadiumOffset.y, -2.5f);
  EXPECT_EQ(m_Player->mLoadQueue[1]->target, NIS_TARGET_NONE);
  EXPECT_FLOAT_EQ(m_Player->mLoadQueue[1]->stadiumOffset.y, 2.5f);
  EXPECT_FLOAT_EQ(m_Player->mLoadQueue[0]->stadiumOffset.x, 0.0f);
  // The begin positions of the last one queued: not mirrored for NONE without "home".
  EXPECT_FLOAT_EQ(m_Player->mBeginPositions[0].x, 8.0f);
  EXPECT_FLOAT_EQ(m_Player->mBeginPositions[0].y, 1.0f);
  // A missing key is stored with 0.
  GameInfoManager::s_pInstance->SetStadium(STAD_FORBIDDEN_DOME);
  m_Player->Reset();
  // The check makes sure that the key found afterwards was stored by this load. Code that ran
  // earlier in the process and looked up this stadium's offset would break it.
  ASSERT_FALSE(Config::Global().Exists("nisHeader/forbidden_dome_offset"));
  LoadByName("goal", NIS_TARGET_HOME_CAPTAIN, NIS_HOME_STADIUM_OFFSET);
  EXPECT_TRUE(Config::Global().Exists("nisHeader/forbidden_dome_offset"));
  ASSERT_EQ(Queued(), 1);
  EXPECT_FLOAT_EQ(m_Player->mLoadQueue[0]->stadiumOffset.y, 0.0f);
}

TEST_F(NisTest, TheArenaIsUsedFromBothEndsAndPlayWaitsForReads) {
  MakeDisc(Scene("vantor_goal_01.nis") + Scene("vantor_goal_02.nis"));
  // One size serves both scenes because they differ in a single digit of their names. Scenes of
  // different lengths would upset the sums below.
  const int size = m_Player->mDict[0].size;
  LoadByName("goal_01", NIS_TARGET_HOME_CAPTAIN);
  LoadByName("goal_02", NIS_TARGET_HOME_CAPTAIN);
  m_Player->HandleAsyncs();
  // Both reads go to the low end; base 0 of an aligned arena lands at 32.
  EXPECT_EQ(m_Player->mReadDestination[0], m_Player->mMemory + 32);
  // Each read reserves its size plus 32 bytes. The destination is base + 32 - base % 32, so
  // aligning takes between 1 and 32 bytes: base 40 gives 64, and base 0 gives 32. The extra 32
  // cover the worst case.
  EXPECT_EQ(m_Player->mUsedFromFront, 2 * (size + 32));
  EXPECT_FALSE(m_Player->Play()) << "a read is pending";
  EXPECT_EQ(m_Player->mPlaying[0], nullptr);
  FinishReads();
  ASSERT_NE(m_Player->mLoaded[0], nullptr);
  ASSERT_NE(m_Player->mLoaded[1], nullptr);
  EXPECT_TRUE(m_Player->Play());
  // Play switches ends, so that the next reads do not overwrite the data of the scenes now playing
  // at the low end.
  EXPECT_TRUE(m_Player->mLoadingFromBack);
  // The next read starts at the high end.
  LoadByName("goal_01", NIS_TARGET_HOME_CAPTAIN);
  m_Player->HandleAsyncs();
  // The upper mark starts at the arena's size and moves down by the same size plus 32.
  EXPECT_EQ(m_Player->mUsedFromBack, NIS_ARENA_SIZE - (size + 32));
  FinishReads();
#if !TZ_RELEASE
  // The playing camera has not reached its end.
  EXPECT_FALSE(m_Player->Play());
  // The camera lasts one second, so this puts it at its end, which the development program's Play
  // asks for before it changes scenes.
  m_Player->mCamera.m_fAnimationTime = 1.0f;
#endif
  EXPECT_TRUE(m_Player->Play());
  EXPECT_FALSE(m_Player->mLoadingFromBack);
  // The scenes from the low end are gone now, and their whole room is given back at once by
  // setting the mark to 0.
  EXPECT_EQ(m_Player->mUsedFromFront, 0);
  // Back to the high end, whose room the scenes just played gave back.
  LoadByName("goal_01", NIS_TARGET_HOME_CAPTAIN);
  FinishReads();
  // With mLoadingFromBack false again, this read starts from a mark of 0 and moves it up by one
  // reservation.
  EXPECT_EQ(m_Player->mUsedFromFront, size + 32);
#if !TZ_RELEASE
  m_Player->mCamera.m_fAnimationTime = 1.0f;
#endif
  EXPECT_TRUE(m_Player->Play());
  EXPECT_EQ(m_Player->mUsedFromBack, NIS_ARENA_SIZE);
  LoadByName("goal_02", NIS_TARGET_HOME_CAPTAIN);
  m_Player->HandleAsyncs();
  // The same alignment at the high end: the base is the lowered mark, and the data begins at the
  // next multiple of 32 above it. For a base of 1000 that is 1000 + 32 - 8 = 1024.
  EXPECT_EQ(m_Player->mReadDestination[0], m_Player->mMemory + NIS_ARENA_SIZE - (size + 32) + 32 -
                                                ((NIS_ARENA_SIZE - (size + 32)) % 32));
  FinishReads();
}

TEST_F(NisTest, FailedReadsAreDroppedAndAReadAfterResetMakesNoScene) {
  MakeDisc(Scene("vantor_goal_01.nis") + Scene("vantor_goal_02.nis"));
  // A file that comes short of its dictionary size.
  std::string data = ReadText(s_Disc->Path().string() + "/art/nis/vantor_goal_02.nis");
  // Half the file under an unchanged dictionary entry, so the read delivers fewer bytes than the
  // entry promises.
  s_Disc->Write("art/nis/vantor_goal_02.nis", data.substr(0, data.size() / 2));
  LoadByName("goal_02", NIS_TARGET_HOME_CAPTAIN);
  FinishReads();
  EXPECT_EQ(Queued(), 0) << "the short read's queue slot is freed";
  EXPECT_EQ(m_Player->mLoaded[0], nullptr);
  // An entry too large for what is left of the arena.
  m_Player->Reset();
  LoadByName("goal_01", NIS_TARGET_HOME_CAPTAIN);
  // With the 32 bytes for alignment this can't fit even into an empty arena. The request must be
  // dropped before any room is reserved, so the mark stays at 0.
  m_Player->mLoadQueue[0]->size = NIS_ARENA_SIZE;
  m_Player->HandleAsyncs();
  EXPECT_EQ(Queued(), 0);
  EXPECT_EQ(m_Player->mUsedFromFront, 0);
  // A read that ends after a reset.
  m_Player->Reset();
  LoadByName("goal_01", NIS_TARGET_HOME_CAPTAIN);
  m_Player->HandleAsyncs();
  // The reset falls between starting the read and its end. When the read does finish, its request
  // no longer exists, and building a scene from it would bring back what was just thrown away.
  m_Player->Reset();
  FinishReads();
  for (Nis* n : m_Player->mLoaded) EXPECT_EQ(n, nullptr);
  // Five loads between two plays: the fifth finds no loaded slot and goes.
  s_Disc->Write("art/nis/vantor_goal_02.nis", data);
  // The first round loads four scenes and lets their reads finish, which fills the loaded slots.
  // The fifth comes after that, so it is the loaded list that is full and not the load queue.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < (round == 0 ? 4 : 1); ++i) LoadByName("goal_01", NIS_TARGET_HOME_CAPTAIN);
    FinishReads();
  }
  EXPECT_EQ(Queued(), 0);
  EXPECT_TRUE(m_Player->Play()) << "Play never waits on a read that could not be placed";
}

TEST_F(NisTest, ASceneTakesItsSlotsDrawsMirroredAndChoosesItsCamera) {
  const std::string two = "  anim 8.0 1.0 30  30 hold idle\n  anim 2.0 -1.0 0  30 hold idle\n";
  MakeDisc(Scene("vantor_goal_01.nis", "", 3) + Scene("goalie_win_01.nis", "", 1, "keeper", two) +
           Scene("grumbo_cup_01.nis"));
  Nis* nis = Start("goal", NIS_TARGET_AWAY_CAPTAIN);
  ASSERT_EQ(nis, nullptr) << "grumbo has no goal scene";
  m_Player->Reset();
  SetWinner(0);
  // The winner is side 0, the home team vantor, so the target resolves to the home captain in slot
  // 0.
  nis = Start("goal", NIS_TARGET_WINNER_CAPTAIN);
  ASSERT_NE(nis, nullptr);
  EXPECT_NE(nis->mCharacterControllers[0], nullptr);
  EXPECT_EQ(nis->mMainCharacterIndex, 0);
  EXPECT_EQ(nis->mNumCameras, 3);
  ASSERT_TRUE(nis->mMirrored) << "a \"_goal_\" scene of a home winner";
  m_Player->Render();
  const RenderSnapshot* s = m_Manager->mRender;
  ASSERT_NE(s, nullptr);
  // 30 degrees are 30 x 65536 / 360 = 5461 in the 16-bit angle. Mirroring negates x and leaves y,
  // so the facing becomes half a turn minus the angle: 32768 - 5461 = 27307, which is 150 degrees.
  const u16 facing = static_cast<u16>(std::lround(30.0 * 65536.0 / 360.0));
  EXPECT_TRUE(s->mCharacters[0].mVisible);
  EXPECT_FALSE(s->mCharacters[4].mVisible);
  EXPECT_NEAR(s->mCharacters[0].mPosition.x, -8.0f, 1e-4f);
  EXPECT_NEAR(s->mCharacters[0].mPosition.y, 1.0f, 1e-4f);
  EXPECT_EQ(s->mCharacters[0].mFacingDirection, static_cast<u16>(0x8000 - facing));
  EXPECT_FLOAT_EQ(m_Player->mCamera.m_Mirror.x, -1.0f);
  // An index beyond the cameras wraps round: 7 modulo 3 is 1. Camera animations are registered
  // under the scene's file name with "_" and the camera's number.
  nis->SelectCamera(m_Player->mCamera, 7);
  EXPECT_EQ(m_Player->mCamera.m_pActiveCameraData->m_uHashID, tzStringLowerHash("vantor_goal_01.nis_1"));
  EXPECT_FALSE(m_Player->mCamera.m_bCyclic);
  // The away side won: the same scene is not mirrored.
  m_Player->Reset();
  SetWinner(1);
  // The away team becomes vantor too, since the winner's captain is now the away one and the disc
  // has no goal scene for grumbo.
  GameInfoManager::s_pInstance->SetTeam(1, TEAM_VANTOR);
  nis = Start("goal", NIS_TARGET_WINNER_CAPTAIN);
  ASSERT_NE(nis, nullptr);
  EXPECT_FALSE(nis->mMirrored);
  EXPECT_NE(nis->mCharacterControllers[4], nullptr);
  m_Player->Render();
  EXPECT_NEAR(m_Manager->mRender->mCharacters[4].mPosition.x, 8.0f, 1e-4f);
  EXPECT_EQ(m_Manager->mRender->mCharacters[4].mFacingDirection, facing);
  EXPECT_FLOAT_EQ(m_Player->mCamera.m_Mirror.x, 1.0f);
  // A home keeper's scene of two animations: 8, then 1.
  m_Player->Reset();
  nis = Start("win", NIS_TARGET_HOME_GOALIE);
  ASSERT_NE(nis, nullptr);
  // The ball ids show which animation went to which slot: the first took the keeper's slot 8, and
  // the second, finding it taken, went to slot 1.
  EXPECT_EQ(nis->mBallId[8], 0);
  EXPECT_EQ(nis->mBallId[1], 1);
  EXPECT_EQ(nis->mMainCharacterIndex, 8);
  // A cup scene's camera loops.
  m_Player->Reset();
  nis = Start("cup", NIS_TARGET_STADIUM);
  ASSERT_EQ(nis, nullptr) << "the stadium is pipeline_central";
  GameInfoManager::s_pInstance->SetStadium(STAD_GRUMBO_STADIUM);
  m_Player->Reset();
  // Without a target the name's prefix is not tested, so "cup" alone finds the scene.
  nis = Start("cup", NIS_TARGET_NONE);
  ASSERT_NE(nis, nullptr);
  EXPECT_TRUE(m_Player->mCamera.m_bCyclic);
  // Destroying the scenes frees their camera animations.
  m_Player->Reset();
  // The animations are kept in a global list by name. They have to leave it together with their
  // scene, and the player's camera has to drop its pointer to them, or both would refer to freed
  // data.
  EXPECT_FALSE(cAnimCamera::CameraAnimationExists("grumbo_cup_01.nis_0"));
  EXPECT_EQ(m_Player->mCamera.m_pActiveCameraData, nullptr);
}

TEST_F(NisTest, AChunkPastTheDataEndsTheWalk) {
  MakeDisc(Scene("vantor_goal_01.nis", "", 2));
  std::string data = ReadText(s_Disc->Path().string() + "/art/nis/vantor_goal_01.nis");
  NisHeader header = m_Player->mDict[0];
  header.target = NIS_TARGET_HOME_CAPTAIN;
  // The last camera chunk claims more bytes than the data holds.
  std::vector<char> bytes(data.begin(), data.end());
  std::size_t last = 0;
  // Walks the chunks as the scene does: an 8-byte header, then as many bytes as its size field
  // says. After the loop, last is the offset of the final chunk, here the second camera.
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    last = at;
    const tzChunk* c = reinterpret_cast<const tzChunk*>(&bytes[at]);
    at += 8 + c->GetSize();
  }
  // Close to the largest signed 32-bit number, so a bounds check that adds it to an offset in 32
  // bits would overflow and pass. It goes into the size field, four bytes into the header, high
  // byte first.
  const u32 huge = 0x7FFFFFF0u;
  bytes[last + 4] = static_cast<char>(huge >> 24);
  bytes[last + 5] = static_cast<char>(huge >> 16);
  bytes[last + 6] = static_cast<char>(huge >> 8);
  bytes[last + 7] = static_cast<char>(huge);
#if TZ_RELEASE
  Nis nis(header, bytes.data(), static_cast<int>(bytes.size()), NIS_GAME_WINNER);
#else
  Nis nis(header, bytes.data(), static_cast<int>(bytes.size()));
#endif
  // The damaged chunk is left out whole, while the character and the first camera, read before it,
  // remain.
  EXPECT_EQ(nis.mNumCameras, 1);
  EXPECT_NE(nis.mCharacterControllers[0], nullptr);
}

TEST_F(NisTest, TriggersFireOnTheCameraClock) {
  MakeDisc(Scene("vantor_goal_01.nis",
                 "  trigger TriggerRaiseEvent 0 \"Start\" \"a\"\n"
                 "  trigger TriggerRaiseEvent 15 \"Middle\" \"b\"\n"
                 "  trigger TriggerRaiseEvent 30 \"End\" \"c\"\n"
                 "  trigger TriggerTimeDilation 2 0.5\n") +
           Scene("grumbo_win_01.nis") +
           "triggers all_win_01\n  trigger TriggerRaiseEvent 0 \"Win\" \"\"\n  trigger TriggerRegisterGoalAudio 0\nend\n");
  Nis* nis = Start("goal", NIS_TARGET_HOME_CAPTAIN);
  ASSERT_NE(nis, nullptr);
  // Frames count 30 to the second: frame 15 is 0.5 s and frame 30 is 1.0 s, exactly the camera's
  // end.
  ASSERT_EQ(nis->mNumTriggers, 4);
  EXPECT_STREQ(nis->mTriggers[1].name, "Middle");
  EXPECT_FLOAT_EQ(nis->mTriggers[1].frameNumber, 15.0f);
  // The step from 0 to 0.1 s covers frames 0 to 3, so it fires both the event at frame 0 and the
  // time dilation at frame 2.
  m_Player->Update(0.1f);
  m_Events->DispatchEvents();
  EXPECT_EQ(m_NisTexts, std::vector<std::string>({"Start/a"})) << "frame 0 fires on the first update";
  EXPECT_FLOAT_EQ(tzTaskManager::m_pInstance->m_TimeDilation, 0.5f);
  // Twenty more steps would bring the clock to 2.1 s, but it stops at the camera's length. The
  // trigger at frame 30 is never passed, so it stays silent.
  for (int i = 0; i < 20; ++i) m_Player->Update(0.1f);
  m_Events->DispatchEvents();
  EXPECT_EQ(m_NisTexts, std::vector<std::string>({"Start/a", "Middle/b"})) << "time 1.0 never fires";
  EXPECT_FLOAT_EQ(m_Player->TimeLeft(), 0.0f);
  int raised = 0;
  for (u32 e : m_Seen) raised += e == GE_NIS;
  EXPECT_EQ(raised, 2);
  EXPECT_FLOAT_EQ(tzTaskManager::m_pInstance->m_TimeDilation, 0.5f) << "until the scene goes";
  // Outside the cut-scene state nothing advances.
  InState(GAMESTATE_MATCH_PLAY);
  m_Player->mCamera.m_fAnimationTime = 0.0f;
  m_Player->Update(0.5f);
  EXPECT_FLOAT_EQ(m_Player->mCamera.m_fAnimationTime, 0.0f);
  m_Player->mCamera.m_fAnimationTime = 1.0f;
  // The next scenes: the old one's dilation goes with it.  The win scene
  // without a function of its own takes all_win_01's triggers.
  SetWinner(1);
  GameInfoManager::s_pInstance->SetTeam(1, TEAM_GRUMBO);
  g_pGame = new cGame();
  // Starts at 0 so that the 1 expected below can only come from the trigger.
  g_pGame->m_nLastTeamToScore = 0;
  nis = Start("win", NIS_TARGET_AWAY_CAPTAIN);
  EXPECT_FLOAT_EQ(tzTaskManager::m_pInstance->m_TimeDilation, 1.0f);
  ASSERT_NE(nis, nullptr);
  // For grumbo_win_01 the team's part of the name is replaced by "all", which gives all_win_01,
  // and that function holds two triggers.
  ASSERT_EQ(nis->mNumTriggers, 2);
  EXPECT_STREQ(nis->mTriggers[0].name, "Win");
  m_Player->Update(0.05f);
  EXPECT_EQ(g_pGame->m_nLastTeamToScore, 1) << "the goal audio takes the winner side";
  delete g_pGame;
  g_pGame = nullptr;
}

TEST_F(NisTest, EffectsThatLastUntilTheSceneEndsGoWithTheNextPlay) {
  sidelinetest::HandEffects effects({"nis_stay", "nis_timed", "nis_ball"}, 30.0f);
  MakeDisc(Scene("vantor_goal_01.nis",
                 "  trigger TriggerEffect 0 \"nis_stay\" \"bip00\" 0\n"
                 "  trigger TriggerEffect 0 \"nis_timed\" \"bip01\" 1\n"
                 "  trigger TriggerEffect 0 \"nis_ball\" \"ball\" 0\n"
                 "  trigger TriggerEffect 0 \"nis_stay\" \"bip0\" 0\n"
                 "  trigger TriggerEffect 0 \"nis_stay\" \"no_such_helper\" 0\n"));
  ASSERT_NE(Start("goal", NIS_TARGET_HOME_CAPTAIN), nullptr);
  // All five triggers stand at frame 0, so this one step reaches them all. The last argument tells
  // an effect that stays until the scene ends, 0, from one that runs out by itself, 1.
  m_Player->Update(0.05f);
  EXPECT_EQ(sidelinetest::HandEffects::Playing("nis_stay"), 1) << "\"bip0\" without a digit and an unknown helper make none";
  EXPECT_EQ(sidelinetest::HandEffects::Playing("nis_timed"), 1);
  EXPECT_EQ(sidelinetest::HandEffects::Playing("nis_ball"), 1);
  m_Player->mCamera.m_fAnimationTime = 1.0f;
  // No Update follows this second start, so the new scene's triggers have not fired yet. What
  // still plays comes from the first scene.
  ASSERT_NE(Start("goal", NIS_TARGET_HOME_CAPTAIN), nullptr);
  EXPECT_EQ(sidelinetest::HandEffects::Playing("nis_stay"), 0);
  EXPECT_EQ(sidelinetest::HandEffects::Playing("nis_ball"), 0);
  EXPECT_EQ(sidelinetest::HandEffects::Playing("nis_timed"), 1) << "a timed effect outlives the next play";
  m_Player->Reset();
}

TEST_F(NisTest, TheWriterRefusesLongNamesManyAnimationsAndTriggers) {
  tools::nis::Inputs in;
  in.classes = ReadText(std::string(MD_SOURCE_DIR) + "/content/characters/classes.txt");
  in.aliases = ReadText(std::string(MD_SOURCE_DIR) + "/content/characters/aliases.txt");
  in.worldNames = ReadText(std::string(MD_SOURCE_DIR) + "/content/stadiums/worldnames.txt");
  in.devNatives = ReadText(MD_NIS_NATIVES);
  in.releaseNatives = ReadText(MD_NIS_RELEASE_NATIVES);
  // Five animations and 49 triggers are each one over the limit. Cutting the first line from the
  // five leaves four, which the writer accepts.
  std::string five, triggers;
  for (int i = 0; i < 5; ++i) five += "  anim 0 0 0  30 hold idle\n";
  for (int i = 0; i < 49; ++i) triggers += "  trigger TriggerStopAllStreams " + std::to_string(i) + "\n";
  struct Case {
    std::string scenes;
    bool ok;
  };
  // The limit on names counts the extension: 59 + 4 = 63 passes and 60 + 4 = 64 does not, matching
  // the longest name the dictionary's reader takes. A name with {stadium} is judged by its longest
  // expansion: 16 + 1 + 44 + 4 = 65. A scene without a camera is refused, and the last case fails
  // at TriggerEffect, where a number stands in place of the node's name.
  const Case cases[] = {
      {Scene(std::string(59, 'a') + ".nis"), true},
      {Scene(std::string(60, 'a') + ".nis"), false},
      {Scene("{stadium}_" + std::string(44, 'a') + ".nis"), false},   // 65 for pipeline_central
      {Scene("a.nis", "", 1, "field", five), false},
      {Scene("a.nis", "", 1, "field", five.substr(five.find('\n') + 1)), true},
      {Scene("a.nis", triggers), false},
      {"triggers all_a\n" + triggers + "end\n", false},
      {Scene("a.nis", "", 0), false},
      {Scene("a.nis", "  trigger TriggerWorldSound 1 \"x\" \"\" flag=1\n  trigger TriggerEffect 1 \"x\" 2 0\n"), false},
  };
  for (const Case& c : cases) {
    in.scenes = c.scenes;
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> errors;
    EXPECT_EQ(tools::nis::BuildCutScenes(in, &files, &errors), c.ok) << c.scenes.substr(0, 80);
    // A refusal leaves no files at all, so a broken list can't end up half written.
    EXPECT_EQ(files.empty(), !c.ok);
  }
}

TEST_F(NisTest, AFortyNinthTriggerIsRefused) {
  std::string many;
  // Frames 30 to 47 lie past the one-second camera and would not fire, but they are registered all
  // the same. What the scene limits is the number of triggers, not their frames.
  for (int i = 0; i < 48; ++i) many += "  trigger TriggerStopAllStreams " + std::to_string(i) + "\n";
  MakeDisc(Scene("vantor_goal_01.nis", many));
  Nis* nis = Start("goal", NIS_TARGET_HOME_CAPTAIN);
  ASSERT_NE(nis, nullptr);
  EXPECT_EQ(nis->mNumTriggers, 48);
  // The refusal is a return value, and the count stays at 48, so the fixed array is not written
  // past its end.
  EXPECT_FALSE(nis->AddTrigger(NIS_TRIGGER_TYPE_STOP_ALL_STREAMS, 1.0f, "", "", nullptr));
  EXPECT_EQ(nis->mNumTriggers, 48);
}

TEST_F(NisTest, HostFunctionsFillTheirParameters) {
  MakeDisc(Scene("vantor_goal_01.nis",
                 "  trigger TriggerSetActiveStreamLooping 1 4 7\n"
                 "  trigger TriggerWorldSoundVolume 2 \"snd\" 40 \"\"\n"
                 "  trigger TriggerCharSound 3 \"voice\" 6 \"bip01\"\n"
                 "  trigger TriggerPlayStream 4 11 2 1 0\n"
                 "  trigger TriggerRandomDialogue 5 4 6 \"\" flag=1\n"
                 "  trigger TriggerWorldSound 6 \"w\" \"\" flag=1\n"
                 "  trigger TriggerWorldSound 7 \"w\" \"\" flag=2\n"
                 "  trigger TriggerEffect 8 \"fx\" \"bip02\" 1\n"));
  Nis* nis = Start("goal", NIS_TARGET_HOME_CAPTAIN);
  ASSERT_NE(nis, nullptr);
  ASSERT_EQ(nis->mNumTriggers, 8);
  // The triggers keep the order of the script, so index i is the i-th line above. The first number
  // in each line is the frame and is not among the parameters.
  const Nis::Trigger* t = nis->mTriggers;
  EXPECT_EQ(t[0].type, NIS_TRIGGER_TYPE_SET_ACTIVE_STREAM_LOOPING);
  EXPECT_EQ(t[0].params.param1, 1u) << "loop 7 is on";
  EXPECT_EQ(t[0].params.param2, 4u);
  // The volume form becomes an ordinary play-sound trigger: the 40 goes to float1, and the id the
  // script does not give is all ones.
  EXPECT_EQ(t[1].type, NIS_TRIGGER_TYPE_PLAY_SOUND);
  EXPECT_EQ(t[1].params.param1, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(t[1].params.float1, 40.0f);
  EXPECT_STREQ(t[1].target, "");
  EXPECT_EQ(t[2].params.param1, 6u);
  // The character's sound takes its 6 as param1. Its script line has no volume, and float1 then
  // holds -1.
  EXPECT_FLOAT_EQ(t[2].params.float1, -1.0f);
  EXPECT_STREQ(t[2].target, "bip01");
  EXPECT_EQ(t[3].params.param1, 11u);
  EXPECT_EQ(t[3].params.param2, 2u);
  EXPECT_EQ(t[3].params.param3, 1u);
  EXPECT_EQ(t[3].params.param4, 0u);
  EXPECT_EQ(t[4].type, NIS_TRIGGER_TYPE_PLAY_RANDOM_DIALOGUE);
  // The two numbers change places: the script's 4 ends in param2 and its 6 in param1. The optional
  // flag reaches param3 in the release program alone.
  EXPECT_EQ(t[4].params.param1, 6u);
  EXPECT_EQ(t[4].params.param2, 4u);
#if TZ_RELEASE
  EXPECT_EQ(t[4].params.param3, 1u);
  EXPECT_EQ(t[5].params.param2, 1u) << "flag 1";
  EXPECT_EQ(t[6].params.param2, 0xFFFFFFFFu) << "flag 2 keeps the default";
#else
  EXPECT_EQ(t[4].params.param3, 0xFFFFFFFFu);
  EXPECT_EQ(t[5].params.param2, 0xFFFFFFFFu);
#endif
  EXPECT_EQ(t[7].type, NIS_TRIGGER_TYPE_EFFECT);
  EXPECT_EQ(t[7].params.param1, static_cast<u32>(NIS_EFFECT_TIME_OUT));
  // A character sound of a scene without a character plays nothing (and
  // does not reach for a slot of -1).
  nis->mMainCharacterIndex = -1;
  t = nis->mTriggers;
  nis->mTriggers[2].Fire(*nis);
  nis->mTriggers[4].Fire(*nis);
  // Neither the character's sound nor the dialogue may add an entry to the scene's audio list.
  EXPECT_EQ(nis->mNisAudioDataList, nullptr);
}

TEST_F(NisTest, EventsSetTheWinnerSide) {
  MakeDisc(Scene("vantor_goal_01.nis"));
  // Raises an event of the type that the filler takes, fills it and dispatches it at once. The
  // type comes from what fill returns, which is why each filler returns its argument. The call
  // with nullptr stands inside decltype and is not run. If no event can be raised, the filling is
  // skipped.
  auto raise = [&](u32 id, auto fill) {
    using T = std::remove_pointer_t<decltype(fill(nullptr))>;
    if (T* d = GameEvents::Raise<T>(id)) fill(d);
    m_Events->DispatchEvents();
  };
  g_pGame = new cGame();
  g_pGame->m_eGameState = GS_GAMEPLAY;
  // The addresses are made up and serve for comparison alone. The handler may compare pGoalie with
  // the home keeper in slot 8 but must not read through it. 0x2000 differs from that slot, so the
  // save counts for the away side.
  cCharacter* keeper = reinterpret_cast<cCharacter*>(0x1000);
  cCharacter* saved = g_pCharacters[8];
  g_pCharacters[8] = keeper;
  m_Events->AddEventHandler(NisPlayer::EventHandler, m_Player, EVENT_ALL_GROUPS);
  raise(GE_GOALIE_SAVE, [](GoalieSaveData* d) {
    if (d != nullptr) d->pGoalie = reinterpret_cast<cPlayer*>(0x2000);
    return d;
  });
#if TZ_RELEASE
  EXPECT_EQ(m_Player->mWinnerSide[NIS_GOAL_WINNER], 1) << "the away keeper saved";
#else
  EXPECT_EQ(m_Player->mWinnerSide, 1) << "the away keeper saved";
#endif
  // The home keeper now saves, which turns the side from 1 back to 0. Each step changes the value
  // left by the one before, so a handler that did nothing would be noticed.
  raise(GE_GOALIE_SAVE, [](GoalieSaveData* d) {
    if (d != nullptr) d->pGoalie = reinterpret_cast<cPlayer*>(0x1000);
    return d;
  });
#if TZ_RELEASE
  EXPECT_EQ(m_Player->mWinnerSide[NIS_GOAL_WINNER], 0);
  g_ForceDoubleBallTransition = false;
  raise(GE_GOAL_SCORED, [](GoalScoredData* d) {
    if (d != nullptr) d->uGoalType = 6;
    return d;
  });
  EXPECT_TRUE(g_ForceDoubleBallTransition);
  g_ForceDoubleBallTransition = false;
#else
  EXPECT_EQ(m_Player->mWinnerSide, 0);
  raise(GE_GOAL_SCORED, [](GoalScoredData* d) {
    if (d != nullptr) d->uTeamIndex = 1;
    return d;
  });
  EXPECT_EQ(m_Player->mWinnerSide, 1);
#endif
  // The character table is global, so the real entry must come back before other code follows the
  // made-up address.
  g_pCharacters[8] = saved;
  delete g_pGame;
  g_pGame = nullptr;
}

#if TZ_RELEASE
TEST_F(NisTest, ReleaseTargetsReadTheirWinnerKind) {
  MakeDisc(Scene("vantor_goal_01.nis") + Scene("derivev_goal_winner_01.nis") +
           Scene("myst_sidekick_goal_01.nis"));
  // The two winners are set against each other, so each answer shows which of them was read.
  // NIS_DO_NOT_CARE gives grumbo, the game's winner.
  m_Player->mWinnerSide[NIS_GAME_WINNER] = 1;
  m_Player->mWinnerSide[NIS_GOAL_WINNER] = 0;
  EXPECT_STREQ(m_Player->GetTargetFilter(NIS_TARGET_WINNER_CAPTAIN, NIS_GOAL_WINNER).c_str(), "vantor");
  EXPECT_STREQ(m_Player->GetTargetFilter(NIS_TARGET_WINNER_CAPTAIN, NIS_GAME_WINNER).c_str(), "grumbo");
  EXPECT_STREQ(m_Player->GetTargetFilter(NIS_TARGET_WINNER_CAPTAIN, NIS_DO_NOT_CARE).c_str(), "grumbo");
  EXPECT_EQ(m_Player->TargetToIndex(NIS_TARGET_WINNER_GOALIE, 0, NIS_GOAL_WINNER), 8);
  EXPECT_EQ(m_Player->TargetToIndex(NIS_TARGET_WINNER_GOALIE, 0, NIS_GAME_WINNER), 9);
  // The mystery sidekick's "goal_winner" scenes are the super team's.
  GameInfoManager::s_pInstance->SetSidekick(0, SK_DERIVEV);
  m_Player->mWinnerSide[NIS_GOAL_WINNER] = 0;
  m_Player->Load("goal_winner", NIS_TARGET_WINNER_SIDEKICK, NIS_NO_STADIUM_OFFSET, NIS_NO_FILTER, NIS_GOAL_WINNER);
  ASSERT_NE(m_Player->mLoadQueue[0], nullptr);
  EXPECT_STREQ(m_Player->mLoadQueue[0]->name, "derivev_goal_winner_01.nis");
  // The extra name filter applies only with NIS_FILTER.
  m_Player->Reset();
  // No scene on this disc contains the word. The load without the filter therefore queues one
  // scene, and the one with it leaves the count at one.
  m_Player->SetExtraNameFilter("nothing");
  m_Player->Load("goal", NIS_TARGET_HOME_CAPTAIN, NIS_NO_STADIUM_OFFSET, NIS_NO_FILTER, NIS_GAME_WINNER);
  EXPECT_EQ(Queued(), 1);
  m_Player->Load("goal", NIS_TARGET_HOME_CAPTAIN, NIS_NO_STADIUM_OFFSET, NIS_FILTER, NIS_GAME_WINNER);
  EXPECT_EQ(Queued(), 1);
}

TEST_F(NisTest, ReleaseSoundsOutliveAnEndedSceneAndStopByName) {
  MakeDisc(Scene("vantor_goal_01.nis"));
  Nis* nis = Start("goal", NIS_TARGET_HOME_CAPTAIN);
  ASSERT_NE(nis, nullptr);
  cPN_SAnimController* c = nis->mCharacterControllers[0];
  ASSERT_NE(c, nullptr);
  // The end is judged by the character's animation here, not by the camera, and it counts as
  // reached a little before 1.0.
  c->m_fTime = 0.98f;
  EXPECT_TRUE(nis->IsAtEnd());
  c->m_fTime = 0.5f;
  EXPECT_FALSE(nis->IsAtEnd());
  // Stop-sound goes by the scene's own list, without regard to case.
  for (const char* name : {"Cheer", "other", "CHEER"}) {
    // Each entry is put in front of the list, so the order becomes CHEER, other, Cheer. The stop
    // then has to remove the head and the tail in one pass and leave the middle one correctly
    // linked.
    Nis::NisAudioData* e = new Nis::NisAudioData();
    e->audioType = NIS_AUDIO_TYPE_SFX;
    e->identifier = 0xFFFFFFFFu;
    std::snprintf(e->str, sizeof e->str, "%s", name);
    e->next = nis->mNisAudioDataList;
    nis->mNisAudioDataList = e;
  }
  Nis::Trigger stop{NIS_TRIGGER_TYPE_STOP_SOUND, 0.0f, "cheer", "", Nis::TriggerParams()};
  stop.params.param1 = 3;
  stop.Fire(*nis);
  ASSERT_NE(nis->mNisAudioDataList, nullptr);
  EXPECT_STREQ(nis->mNisAudioDataList->str, "other");
  EXPECT_EQ(nis->mNisAudioDataList->next, nullptr);
}
#endif

#if !TZ_RELEASE
class NisTweakTest : public NisTest {
protected:
  void TearDown() override {
    // The tweak mode keeps its state in globals, which would carry over into the next test. For
    // the scene and the camera playing, -1 means none. They are reset before the base class
    // destroys the scenes.
    nistweak::enabled = false;
    nistweak::playingNis = -1;
    nistweak::selectedNis = 0;
    nistweak::playSpeed = 0.0f;
    nistweak::time = 0.0f;
    nistweak::playingCamera = -1;
    useAsyncLoading = true;
    NisTest::TearDown();
  }
};

TEST_F(NisTweakTest, StandsStillAtSpeedZeroAndWrapsPastTheEndWithoutFiring) {
  MakeDisc(Scene("vantor_goal_01.nis", "  trigger TriggerRaiseEvent 3 \"T\" \"\"\n"));
  Nis* nis = Start("goal", NIS_TARGET_HOME_CAPTAIN);
  ASSERT_NE(nis, nullptr);
  nistweak::enabled = true;
  nistweak::selectedNis = 0;
  nistweak::playingNis = 0;   // no rewind: the scene playing is the one picked
  // The same for the camera: if the two differed, the mode would take it for a new choice.
  nistweak::playingCamera = nistweak::selectedCamera;
  nistweak::time = 0.4f;
  m_Player->mCamera.m_fAnimationTime = 0.4f;
  m_Player->Update(0.1f);
  EXPECT_FLOAT_EQ(nistweak::time, 0.4f) << "speed 0 stands still";
  // The camera stands at 0.4 of one second, yet the full length is reported. In this mode the
  // scene does not run towards its end.
  EXPECT_FLOAT_EQ(m_Player->TimeLeft(), 1.0f);
  EXPECT_EQ(m_Player->mMaxNumBallsVisible, 3);
  nistweak::playSpeed = 1.0f;
  m_Player->Update(0.1f);
  EXPECT_NEAR(nistweak::time, 0.5f, 1e-4f) << "one second of camera";
  // 0.95 + 0.1 passes the end, and the clock goes to 0 and not to the remainder of 0.05. The
  // characters' clocks have to follow, or they would be out of step with the camera.
  nistweak::time = 0.95f;
  m_Player->mCamera.m_fAnimationTime = 0.95f;
  m_Player->Update(0.1f);
  EXPECT_FLOAT_EQ(nistweak::time, 0.0f) << "past the end wraps to the start";
  EXPECT_FLOAT_EQ(nis->mCharacterControllers[0]->m_fTime, 0.0f);
  m_Events->DispatchEvents();
  EXPECT_TRUE(m_NisTexts.empty()) << "nothing fires while scrubbing";
  // From 0 the next step crosses frame 3 (0.1) and fires it.
  m_Player->Update(0.15f);
  m_Events->DispatchEvents();
  EXPECT_EQ(m_NisTexts.size(), 1u);
  // Leaving the mode from the cut-scene state returns to match play.
  nistweak::Enable();
  EXPECT_FALSE(nistweak::enabled);
  EXPECT_EQ(nistweak::playingNis, -1);
  EXPECT_TRUE(useAsyncLoading);
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PendingState, GAMESTATE_MATCH_PLAY);
}
#endif

#if !TZ_RELEASE
// Pad 0 with the buttons and actions a case holds.
class HeldPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  // With remap false the question is about raw buttons, answered from the bit masks. With remap
  // true it is about actions, of which this pad knows replay-forward alone.
  bool IsPressed(int button, bool remap) override { return !remap && (held & button) != 0; }
  float GetPressure(int button, bool remap) override { return remap && button == PAD_REPLAY_FORWARD ? forward : 0.0f; }
  // Reports a press for as long as the bit is set, so each Update counts as a new press until the
  // test clears it.
  bool PlatJustPressed(int button, bool remap) override { return !remap && (pressed & button) != 0; }
  bool PlatJustReleased(int, bool) override { return false; }
  int held = 0;
  int pressed = 0;
  float forward = 0.0f;
};

TEST_F(NisTweakTest, HoldingYDragsTheTriggerUnderTheCursorAndThePadJumpsBetweenTriggers) {
  MakeDisc(Scene("vantor_goal_01.nis", "  trigger TriggerStopAllStreams 15\n  trigger TriggerStopAllStreams 24\n"));
  Nis* nis = Start("goal", NIS_TARGET_HOME_CAPTAIN);
  ASSERT_NE(nis, nullptr);
  HeldPad pad;
  cGlobalPad* saved = cPadManager::m_aPads[0];
  const bool transitions = cPadManager::m_Transitions;
  // The table now points at a local object, so the saved pointer has to be put back before the
  // test returns.
  cPadManager::m_aPads[0] = &pad;
  cPadManager::m_Transitions = true;
  nistweak::enabled = true;
  nistweak::playingNis = 0;
  nistweak::playingCamera = nistweak::selectedCamera;
  // From 0.6, left goes to the latest trigger before it (frame 15: 0.5).
  nistweak::time = 0.6f;
  m_Player->mCamera.m_fAnimationTime = 0.6f;
  pad.pressed = nistweak::kButtonLeft;
  m_Player->Update(0.1f);
  EXPECT_FLOAT_EQ(nistweak::time, 0.5f);
  // Right from there: frame 24 (0.8); past the last trigger it stays.
  pad.pressed = nistweak::kButtonRight;
  m_Player->Update(0.1f);
  EXPECT_FLOAT_EQ(nistweak::time, 0.8f);
  // The bit for right is still set, so this is a second press. No trigger lies after frame 24, and
  // the cursor does not move.
  m_Player->Update(0.1f);
  EXPECT_FLOAT_EQ(nistweak::time, 0.8f);
  // Back on frame 15, Y held while scrubbing forward: the trigger moves along.
  pad.pressed = nistweak::kButtonLeft;
  m_Player->Update(0.1f);
  ASSERT_FLOAT_EQ(nistweak::time, 0.5f);
  pad.pressed = 0;
  pad.held = nistweak::kButtonY;
  pad.forward = 1.0f;
  // Full pressure for 0.1 s moves the clock by 0.02, from 0.5 to 0.52. The trigger under the
  // cursor follows to 0.52 x 30 = 15.6, while the one at frame 24 stays. The press was cleared
  // first so that the cursor scrubs and does not jump.
  m_Player->Update(0.1f);
  EXPECT_NEAR(nistweak::time, 0.52f, 1e-5f);
  EXPECT_NEAR(nis->mTriggers[0].frameNumber, 15.6f, 1e-3f);
  EXPECT_FLOAT_EQ(nis->mTriggers[1].frameNumber, 24.0f);
  cPadManager::m_aPads[0] = saved;
  cPadManager::m_Transitions = transitions;
}
#endif

// ---- the default disc ---------------------------------------------------------------------------

TEST(NisDefaultDisc, EveryEntryIsOnTheDiscAtItsSizeFilledByChunksWithItsTriggerFunction) {
  const std::string disc = MD_DISC_DIR;
  const std::string dict = ReadText(disc + "/art/nis/nis_dict.txt");
  std::vector<NisHeader> entries(NIS_MAX_DICT_ENTRIES);
  entries.resize(nis::ParseDictionary(dict.data(), dict.size(), entries.data(), NIS_MAX_DICT_ENTRIES));
  // Without this an empty or missing dictionary would pass, because the loop below would check
  // nothing.
  ASSERT_GT(entries.size(), 40u);
  const std::string script = ReadText(disc + "/art/presentation/nis_triggers.byte_code");
  ASSERT_FALSE(script.empty());
  class Probe : public InterpreterCore {
  public:
    // Loads the compiled script and looks up its functions without running them, so the calls into
    // the game need no body.
    Probe() : InterpreterCore(10) {}
    void DoFunctionCall(u32) override {}
  } probe;
  ASSERT_TRUE(probe.LoadByteCode(script.data(), static_cast<u32>(script.size()), "nis_triggers"));
  bool flyby = false;
  for (const NisHeader& e : entries) {
    const std::string data = ReadText(disc + "/art/nis/" + e.name);
    // The size has to match exactly, because the player reads by the dictionary's size and drops a
    // file that comes short.
    ASSERT_EQ(static_cast<int>(data.size()), e.size) << e.name;
    int anims = 0, cameras = 0;
    std::size_t at = 0;
    // Counts the chunks by type, with the other bits of the id masked off. A size field that is
    // too large carries the offset past the end, and the comparison after the loop reports it.
    while (at + 8 <= data.size()) {
      const tzChunk* c = reinterpret_cast<const tzChunk*>(data.data() + at);
      anims += (c->GetID() & TZ_CHUNK_TYPE_MASK) == NIS_CHUNK_ANIMATION;
      cameras += (c->GetID() & TZ_CHUNK_TYPE_MASK) == NIS_CHUNK_CAMERA;
      at += 8 + c->GetSize();
    }
    EXPECT_EQ(at, data.size()) << e.name << ": the chunks fill the file";
    EXPECT_EQ(anims, e.numAnimations) << e.name;
    EXPECT_EQ(cameras, e.numCameras) << e.name;
    // The scene's function is its file name without the extension, and the shared one replaces all
    // before the first underscore with "all": grumbo_win_01.nis gives grumbo_win_01 and
    // all_win_01. The name must contain an underscore, since substr throws when find returns npos.
    std::string fn = e.name;
    fn = fn.substr(0, fn.rfind('.'));
    const std::string all = "all" + fn.substr(fn.find('_'));
    EXPECT_TRUE(probe.FunctionExists(tzStringHash(fn.c_str())) || probe.FunctionExists(tzStringHash(all.c_str())))
        << e.name << " has no trigger function";
    flyby = flyby || std::string(e.name).find("_intro_") != std::string::npos;
  }
  // At least one intro scene has to be on the disc. The loop checks the entries it finds and would
  // not notice that the whole kind is absent.
  EXPECT_TRUE(flyby);
#if TZ_RELEASE
  EXPECT_NE(dict.find("name myst_sidekick_goal_01.nis"), std::string::npos);
#else
  EXPECT_EQ(dict.find("myst_sidekick"), std::string::npos) << "the release disc's alone";
#endif
}

}  // namespace
