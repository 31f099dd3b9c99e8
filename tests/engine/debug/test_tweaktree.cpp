// The tweaker's tree: building registered tables, the searches, the per-frame
// service, the capacities, and persistence to the configuration store and the
// host folder's files.
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/debug/tweakconfig.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/scrollinggraph.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/scratch_folder.h"

#if !TZ_RELEASE

namespace {

// The tree as indented names, the root left out: "  " per level below 1.
void Outline(const TweakerNode* node, std::string& out) {
  // The root has depth 0 and prints nothing; depth 1 gets no indent and depth 3 gets four spaces.
  // A folder's children follow it in list order, so the text shows both nesting and order.
  if (node->m_Depth > 0) out += std::string((node->m_Depth - 1) * 2, ' ') + node->GetName() + "\n";
  if (const TweakerFolderNode* folder = node->AsFolderNode())
    for (const TweakerNode* child = folder->GetChildren(); child != nullptr; child = child->GetNext())
      Outline(child, out);
}

// One string for the whole tree lets a test catch an extra or misplaced node as well as a lost
// one.
std::string TreeOutline() {
  std::string out;
  Outline(&GetTweakerRoot(), out);
  return out;
}

// The "Most Recently Used" folder's names, first to last.
std::vector<std::string> MRUNames() {
  // The folder is made by InitializeTweaker and is read here without a null check, so call this
  // after it.
  std::vector<std::string> names;
  for (const TweakerNode* child = mostRecentlyUsed->GetChildren(); child != nullptr; child = child->GetNext())
    names.push_back(child->GetName());
  return names;
}

// Each case starts from an empty tweaker and a host folder of its own.
class TweakTree : public ::testing::Test {
protected:
  void SetUp() override {
    TweakerReset();
    // A fatal failure here keeps the test body from running, so no case writes files without its
    // own folder.
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
  }
  // Rows may point at locals of the finished test, so the tree must not keep them.
  void TearDown() override { TweakerReset(); }

  ScratchFolder m_Host;
};

u8 gFlag = 0;
// A title's minimum is its level below the registered path: Engine is at 1 and GL Timer at 2. A
// value row goes into the folder of the title before it.
Tweakable gRenderTable[] = {
    {TWEAK_Title, nullptr, "Engine", 1, 0, 0, nullptr},
    {TWEAK_Title, nullptr, "GL Timer", 2, 0, 0, nullptr},
    {TWEAK_Bool, &gFlag, "Show Timers", 0, 1, 1, nullptr},
};

TEST_F(TweakTree, TitleRowsNestFoldersAndASecondRegistrationAppendsInPlace) {
  TweakRegister("Render", gRenderTable, 3, false);
  EXPECT_EQ(GetTweakerRoot().GetChildren(), nullptr) << "static tables wait for InitializeTweaker";
  InitializeTweaker();
  EXPECT_EQ(TreeOutline(), "Most Recently Used\nRender\n  Engine\n    GL Timer\n      Show Timers\n");
  // Title rows count too, which makes 3; the folders made for the path and for recent tweaks do
  // not.
  EXPECT_EQ(numTweaks, 3);
  EXPECT_TRUE(tweakerInitialized);

  // After start-up a runtime registration is built at once; both titles are found.
  TweakRegister("Render", gRenderTable, 3, true);
  EXPECT_EQ(TreeOutline(),
            "Most Recently Used\nRender\n  Engine\n    GL Timer\n      Show Timers\n      Show Timers\n");
  EXPECT_EQ(numTweaks, 6);
  const TweakerFolderNode* timer = GetTweakerRoot().FindFolder("gl timer");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->m_Depth, 3);
  EXPECT_TRUE(timer->m_isRuntimeCreatedFolder);
  // Here the flag tells a title-made folder from a path-made one. Both were first built from the
  // static table, so it does not mean that the registration was a runtime one.
  EXPECT_FALSE(GetTweakerRoot().FindFolder("Render")->m_isRuntimeCreatedFolder);
}

TEST_F(TweakTree, PathsAndTitlesChooseTheirFolders) {
  u8 a = 0, b = 0, c = 0, d = 0;
  const Tweakable first[] = {{TWEAK_Bool, &a, "A", 0, 1, 1, nullptr}};
  const Tweakable second[] = {{TWEAK_Bool, &b, "B", 0, 1, 1, nullptr}};
  const Tweakable beside[] = {
      {TWEAK_Title, nullptr, "Beside", 0, 0, 0, nullptr},
      {TWEAK_Bool, &c, "C", 0, 1, 1, nullptr},
  };
  const Tweakable atRoot[] = {{TWEAK_Bool, &d, "D", 0, 1, 1, nullptr}};
  // Runtime tables are built at once even before InitializeTweaker, which is why the outline below
  // has no "Most Recently Used" folder.
  TweakRegister("Render", first, 1, true);
  TweakRegister("render", second, 1, true);  // case-blind: the same folder
  TweakRegister("Render", beside, 2, true);  // minimum 0: beside "Render", at depth 1
  TweakRegister(nullptr, atRoot, 1, true);
  // Both calls name the root with the same row, so this one is a repeat and D appears once.
  TweakRegister("", atRoot, 1, true);
  // The B row was registered before, but under another path, so it is no repeat and is added here
  // too.
  TweakRegister("Beside", second, 1, true);  // a title-made folder is a path's folder too
  EXPECT_EQ(TreeOutline(), "Render\n  A\n  B\nBeside\n  C\n  B\nD\n");
  EXPECT_EQ(GetTweakerRoot().FindFolder("Beside")->m_Depth, 1);
}

TEST_F(TweakTree, SearchesCompareFolderNamesCaseBlindAndLeafNamesExactly) {
  TweakRegister("Render", gRenderTable, 3, true);
  TweakerFolderNode& root = GetTweakerRoot();
  EXPECT_STREQ(root.GetName(), "ROOT");
  // A search also considers the node it starts from.
  EXPECT_EQ(root.FindFolder("root"), &root);
  EXPECT_NE(root.FindFolder("ENGINE"), nullptr);
  EXPECT_EQ(root.FindFolder("Show Timers"), nullptr) << "leaves are no folders";
  ASSERT_NE(root.Find("Show Timers"), nullptr);
  EXPECT_EQ(root.Find("Show Timers")->GetTweakable()->pointer, &gFlag);
  EXPECT_EQ(root.Find("show timers"), nullptr);
  EXPECT_EQ(root.Find("Engine"), nullptr) << "folders never match Find";
  // A folder has no row behind it, even when a title row made it, so callers must expect null
  // here.
  EXPECT_EQ(root.FindFolder("Engine")->GetTweakable(), nullptr);
}

// ---- the per-frame service ----------------------------------------------------------------

int gOneShotCalls = 0;
int gContinuousCalls = 0;
std::vector<int> gDirections;
// Lambdas without captures convert to the plain function pointers these records hold, so their
// results have to go through globals.
TweakCFunc gOneShot = {0, [] { ++gOneShotCalls; }};
TweakCFunc gContinuous = {0, [] { ++gContinuousCalls; }};
TweakCParmFunc gParm = {0, TWEAK_Up, [](eTweakDirection d) { gDirections.push_back(d); }};

TEST_F(TweakTree, FunctionRowsRunOnceOrEveryFrame) {
  // The increment decides how often an active row runs: 0 means once, 1 means on every frame.
  const Tweakable rows[] = {
      {TWEAK_Func, &gOneShot, "One Shot", 0, 0, 0, nullptr},
      {TWEAK_Func, &gContinuous, "Continuous", 0, 0, 1, nullptr},
      {TWEAK_ParmFunc, &gParm, "Parm", 0, 0, 1, nullptr},
  };
  TweakRegister("Functions", rows, 3, true);
  gOneShotCalls = gContinuousCalls = 0;
  gDirections.clear();
  // A row runs while its record is active. The one-shot row's flag is cleared by its run, and the
  // continuous row's flag stays set.
  gOneShot.isActive = gContinuous.isActive = 1;
  gParm.isActive = 1;
  gParm.direction = TWEAK_Right;
  for (int frame = 0; frame < 3; ++frame) ExecuteTweakerFunctions(nullptr);
  EXPECT_EQ(gOneShotCalls, 1);
  EXPECT_EQ(gOneShot.isActive, 0);
  EXPECT_EQ(gContinuousCalls, 3);
  EXPECT_EQ(gContinuous.isActive, 1);
  // A direction serves one call: the first frame passes TWEAK_Right, then the record falls back to
  // TWEAK_Up for the other two.
  EXPECT_EQ(gDirections, (std::vector<int>{TWEAK_Right, TWEAK_Up, TWEAK_Up}));
  // The records are globals, so they are switched off for the tests that follow.
  gContinuous.isActive = gParm.isActive = 0;
}

TEST_F(TweakTree, AGraphRowStaysOffWhileNoGraphCanBeMade) {
  ScrollingGraph& graphs = ScrollingGraph::GetInstance();
  std::vector<int> taken;
  // Asks for graphs until NewGraph returns a negative handle, and keeps the handles so that the
  // slots can be given back.
  for (int h = graphs.NewGraph("taken", ""); h >= 0; h = graphs.NewGraph("taken", "")) taken.push_back(h);
  f32 value = 1.0f;
  Tweakable graph[] = {{TWEAK_GraphFloat, &value, "Speed", 0, 0, 0, nullptr}};
  ToggleTweakGraph(&graph[0]);
  // For a graph row the increment is the on switch. With no slot free it must stay 0, and no entry
  // may join the list.
  EXPECT_EQ(graph[0].increment, 0.0f);
  EXPECT_EQ(sGraphedTweakableListHead, nullptr);
  // Compacting after the failed toggle must not bring an entry into the list either.
  CompactTweakerSlotPools();
  EXPECT_EQ(sGraphedTweakableListHead, nullptr);
  for (int h : taken) graphs.RemoveGraph(h);
}

TEST_F(TweakTree, AGraphRowFeedsItsGraphEveryFrameUntilSwitchedOff) {
  ScrollingGraph& graphs = ScrollingGraph::GetInstance();
  // With no graph active, the row's graph lands in slot 0, where the checks look.
  ASSERT_EQ(graphs.m_numActiveGraphs, 0);
  f32 value = 2.0f;
  Tweakable graph[] = {{TWEAK_GraphFloat, &value, "Speed", 0, 0, 0, nullptr}};
  ToggleTweakGraph(&graph[0]);
  EXPECT_EQ(graph[0].increment, 1.0f);
  ASSERT_EQ(graphs.m_numActiveGraphs, 1);
  EXPECT_STREQ(graphs.m_graphNames[0], "Speed");
  // One service call adds one sample of the variable's current value: two calls, two samples of
  // 2.0.
  ExecuteTweakerFunctions(nullptr);
  ExecuteTweakerFunctions(nullptr);
  EXPECT_EQ(graphs.m_numDataElements[0], 2u);
  EXPECT_EQ(graphs.m_dataSets[0][1], 2.0f);
  // Switching off must free both the graph and the list entry, since the row and its variable are
  // locals that end with this test.
  ToggleTweakGraph(&graph[0]);
  EXPECT_EQ(graph[0].increment, 0.0f);
  EXPECT_EQ(graphs.m_numActiveGraphs, 0);
  EXPECT_EQ(sGraphedTweakableListHead, nullptr);
}

// ---- capacities and repeated registrations ------------------------------------------------

TEST_F(TweakTree, ARegistrationBeyondACapacityIsRefusedWhole) {
  static u8 value = 0;
  // Four tables of a quarter each fill the leaf pool exactly, which holds while the capacity
  // divides by 4. Static tables are not copied, so the vector has to live until InitializeTweaker
  // has built them.
  std::vector<Tweakable> leaves(TWEAK_MAX_LEAF_NODES / 4,
                                Tweakable{TWEAK_Bool, &value, "Leaf", 0, 1, 1, nullptr});
  for (int i = 0; i < 4; ++i) TweakRegister(nullptr, leaves.data(), static_cast<int>(leaves.size()), false);
  InitializeTweaker();
  ASSERT_EQ(GetTweakerNodePool().m_usedTweakerNodes, TWEAK_MAX_LEAF_NODES);

  const Tweakable more[] = {
      {TWEAK_Title, nullptr, "Late", 1, 0, 0, nullptr},
      {TWEAK_Bool, &value, "Too Many", 0, 1, 1, nullptr},
  };
  // Taken before the call to show that a refusal undoes or avoids everything: no record, no
  // runtime row, and neither of the folders Overflow and Late, although it is the leaf pool that
  // is full.
  const s32 records = numInitRecords;
  const s32 runtimeRows = numRuntimeTweakables;
  const s32 folders = GetTweakerNodePool().m_usedFolderNodes;
  ::testing::internal::CaptureStderr();
  TweakRegister("Overflow", more, 2, true);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("\"Overflow\""), std::string::npos) << report;
  EXPECT_EQ(numInitRecords, records);
  EXPECT_EQ(numRuntimeTweakables, runtimeRows);
  EXPECT_EQ(GetTweakerNodePool().m_usedFolderNodes, folders);
  EXPECT_EQ(GetTweakerRoot().FindFolder("Overflow"), nullptr);
  EXPECT_EQ(GetTweakerRoot().FindFolder("Late"), nullptr);
}

TEST_F(TweakTree, FolderCapacityRefusesAWaitingTableWhole) {
  static const Tweakable title[] = {{TWEAK_Title, nullptr, "F", 1, 0, 0, nullptr}};
  // Each record makes a folder of its own path: one short of the capacity
  // with the "Most Recently Used" folder.
  static char paths[TWEAK_MAX_FOLDER_NODES][8];
  for (int i = 0; i < TWEAK_MAX_FOLDER_NODES - 1; ++i) {
    // The names must differ, since equal paths share one folder. Eight bytes hold the p, up to six
    // digits and the terminator.
    std::snprintf(paths[i], sizeof(paths[i]), "p%d", i);
    // With a count of 0 the title row is not used, so a record costs just the folder of its path.
    TweakRegister(paths[i], title, 0, false);
  }
  static u8 value = 0;
  static const Tweakable table[] = {
      {TWEAK_Title, nullptr, "Sub", 1, 0, 0, nullptr},
      {TWEAK_Bool, &value, "Row", 0, 1, 1, nullptr},
  };
  TweakRegister("One More", table, 2, false);
  ::testing::internal::CaptureStderr();
  // Static tables are built here and not when registered, so this is where the missing room is
  // noticed and reported.
  InitializeTweaker();
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("\"One More\""), std::string::npos) << report;
  EXPECT_EQ(GetTweakerNodePool().m_usedFolderNodes, TWEAK_MAX_FOLDER_NODES);
  EXPECT_EQ(GetTweakerRoot().Find("Row"), nullptr);
  // The leaf pool is empty and had room for the row, but a table goes in whole or not at all.
  EXPECT_EQ(GetTweakerNodePool().m_usedTweakerNodes, 0);
}

TEST_F(TweakTree, ARepeatedRuntimeRegistrationAddsNothing) {
  f32 easy = 0.5f, hard = 0.5f;
  // The rows are rebuilt from a local on each call, so the table's address says nothing. What
  // tells a repeat from a new table is the variable its rows point at.
  auto registerDifficulty = [&](f32* value) {
    const Tweakable rows[] = {
        {TWEAK_Title, nullptr, "Team Skillz", 1, 0, 0, nullptr},
        {TWEAK_Float, value, "Reaction", 0, 1, 0.1f, nullptr},
    };
    TweakRegister("Game", rows, 2, true);
  };
  registerDifficulty(&easy);
  const s32 runtimeRows = numRuntimeTweakables;
  const s32 records = numInitRecords;
  for (int change = 0; change < 5; ++change) registerDifficulty(&easy);
  EXPECT_EQ(numRuntimeTweakables, runtimeRows);
  EXPECT_EQ(numInitRecords, records);
  EXPECT_EQ(TreeOutline(), "Game\n  Team Skillz\n    Reaction\n");
  // Another variable is another table.
  registerDifficulty(&hard);
  // Two more places and not three: the Game folder exists by now, so it needs no further title.
  EXPECT_EQ(numRuntimeTweakables, runtimeRows + 2);
  EXPECT_EQ(TreeOutline(), "Game\n  Team Skillz\n    Reaction\n    Reaction\n");
}

// ---- the configuration ----------------------------------------------------------------------

TEST_F(TweakTree, ValuesMoveBetweenTheStoreAndTheVariablesByKind) {
  Config& config = Config::Global();
  s32 count = 3;
  u8 shown = 0;
  f32 speed = 1.0f;
  s16 small = 2;
  u8 byte = 4;
  s32 choice = 1;
  s32 absent = 77;
  int runs = 0;
  // A lambda that becomes a plain function pointer cannot capture, so the local counter is reached
  // through this static pointer, set anew on each run.
  static int* s_runs;
  s_runs = &runs;
  TweakCFunc startup = {0, [] { ++*s_runs; }};
  const char* names[] = {"a", "b", "c"};
  const Tweakable rows[] = {
      {TWEAK_Int, &count, "tt Count", 0, 10, 1, nullptr},
      {TWEAK_Bool, &shown, "tt Shown", 0, 1, 1, nullptr},
      {TWEAK_Float, &speed, "tt Speed", 0, 10, 0.1f, nullptr},
      {TWEAK_Short, &small, "tt Small", 0, 10, 1, nullptr},
      {TWEAK_Byte, &byte, "tt Byte", 0, 10, 1, nullptr},
      {TWEAK_Enum, &choice, "tt Choice", 0, 2, 1, names},
      {TWEAK_Int, &absent, "tt Absent", 0, 100, 1, nullptr},
      {TWEAK_Func, &startup, "tt Startup", 0, 0, 0, nullptr},
  };
  // A key is "tweak/" plus the row's name. The keys must be in the store before InitializeTweaker,
  // which reads them; the store is global and not emptied here, so the names carry a prefix of
  // their own.
  config.Set("tweak/tt Count", 7);
  config.Set("tweak/tt Shown", "true");  // any stored kind converts
  config.Set("tweak/tt Speed", "2.5");
  config.Set("tweak/tt Small", 9);
  config.Set("tweak/tt Byte", 6);
  config.Set("tweak/tt Choice", 2);
  config.Set("tweak/tt Startup", true);
  TweakRegister("Config Test", rows, 8, false);
  InitializeTweaker();
  EXPECT_EQ(count, 7);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(speed, 2.5f);
  EXPECT_EQ(small, 9);
  EXPECT_EQ(byte, 6);
  EXPECT_EQ(choice, 1) << "Enum keys are not read";
  EXPECT_EQ(absent, 77) << "an absent key keeps the compiled value";
  ExecuteTweakerFunctions(nullptr);
  EXPECT_EQ(runs, 1) << "a Func key holding true switches the row on at start-up";

  // These values differ from the stored ones, so the checks below can tell a key that was written
  // from one that was left.
  count = 1;
  shown = 0;
  speed = 0.5f;
  // This and the 200 below lie outside the rows' limits of 0 to 10 and are saved unchanged:
  // writing to the store does not clamp.
  small = -3;
  byte = 200;
  choice = 0;
  absent = 5;
  // Saving updates keys the store already holds and skips Enum and Func rows; it adds no key of
  // its own.
  TweakToConfig();
  EXPECT_EQ(config.Get<int>("tweak/tt Count", -1), 1);
  EXPECT_FALSE(config.Get<bool>("tweak/tt Shown", true));
  EXPECT_EQ(config.Get<float>("tweak/tt Speed", -1.0f), 0.5f);
  EXPECT_EQ(config.Get<int>("tweak/tt Small", 0), -3);
  EXPECT_EQ(config.Get<int>("tweak/tt Byte", 0), 200);
  EXPECT_EQ(config.Get<int>("tweak/tt Choice", -1), 2) << "Enum keys are not written";
  EXPECT_FALSE(config.Exists("tweak/tt Absent")) << "no key is created";
  EXPECT_TRUE(config.Get<bool>("tweak/tt Startup", false)) << "Func keys are not written";
}

// ---- the recent-tweaks file and the tree dump --------------------------------------------

std::string ReadHostText(const ScratchFolder& host, const char* name) {
  // The host folder keeps file names in lower case, while the name constant passed in may not be.
  std::string lowered = name;
  // The cast matters: tolower is undefined for a negative char other than EOF.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return host.Read(lowered);
}

class RecentTweaks : public TweakTree {
protected:
  void SetUp() override {
    TweakTree::SetUp();
    // Static because the rows are registered without a copy and the tree keeps pointing at them
    // after SetUp returns.
    static u8 values[16];
    static char names[16][8];
    static Tweakable rows[16];
    for (int i = 0; i < 16; ++i) {
      std::snprintf(names[i], sizeof(names[i]), "r%02d", i);
      rows[i] = Tweakable{TWEAK_Bool, &values[i], names[i], 0, 1, 1, nullptr};
    }
    // Registered but not yet built: a test first writes its recent-tweaks file, then calls
    // InitializeTweaker, which reads it.
    TweakRegister("Rows", rows, 16, false);
  }
};

TEST_F(RecentTweaks, TheFileKeepsTheTenMostRecentDistinctRows) {
  // The file runs from oldest to newest and the folder from newest to oldest. In the second case
  // the last places give r02, r01, r03, so the folder shows r03, r01, r02; its last line counts
  // without a line end. In the third, R04 is dropped because row names match by exact case.
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> folder;
  } cases[] = {
      {"twelve names keep the last ten",
       "r00\nr01\nr02\nr03\nr04\nr05\nr06\nr07\nr08\nr09\nr10\nr11\n",
       {"r11", "r10", "r09", "r08", "r07", "r06", "r05", "r04", "r03", "r02"}},
      {"a repeated name counts once, at its last place", "r01\nr02\nr01\nr03", {"r03", "r01", "r02"}},
      {"names that no longer exist are dropped", "gone\nr04\nR04\n\n", {"r04"}},
      {"a name cut at 127 characters", std::string(200, 'x') + "\nr05\n", {"r05"}},
  };
  for (const auto& c : cases) {
    TweakerReset();
    // Called by hand to get an unbuilt tree with the rows registered again. The file has to be
    // written between this and InitializeTweaker.
    SetUp();
    m_Host.Write("recenttweaks", c.file);
    InitializeTweaker();
    EXPECT_EQ(MRUNames(), c.folder) << c.name;
    std::string rewritten;
    // Start-up writes the shortened list back to the file, oldest first, so the expected text
    // comes from walking the folder backwards.
    for (auto it = c.folder.rbegin(); it != c.folder.rend(); ++it) rewritten += *it + "\n";
    EXPECT_EQ(ReadHostText(m_Host, TWEAK_RECENT_FILE), rewritten) << c.name;
  }
}

TEST_F(RecentTweaks, AMissingFileLeavesTheFolderEmpty) {
  InitializeTweaker();
  EXPECT_TRUE(MRUNames().empty());
  // Start-up must not create the file when there was none to read.
  EXPECT_FALSE(HostIOExists(TWEAK_RECENT_FILE));
}

TEST_F(RecentTweaks, AChangedRowIsAppendedEveryTimeAndJoinsTheFolderOnce) {
  m_Host.Write("recenttweaks", "r01\n");
  InitializeTweaker();
  // Children keep their registration order, so the third child is r02.
  const Tweakable* row = GetTweakerRoot().FindFolder("Rows")->GetChildren()->GetNext()->GetNext()->GetTweakable();
  ASSERT_STREQ(row->name, "r02");
  NoteRecentTweak(row);
  NoteRecentTweak(row);
  EXPECT_EQ(MRUNames(), (std::vector<std::string>{"r02", "r01"}));
  // The file is only appended to, so it may hold a name twice; the next start-up thins it out, as
  // the cases above show.
  EXPECT_EQ(ReadHostText(m_Host, TWEAK_RECENT_FILE), "r01\nr02\nr02\n");
}

TEST_F(RecentTweaks, TheTreeDumpIndentsEveryNode) {
  // A title of minimum 0 at the root still lands at depth 1, beside Rows.
  const Tweakable title[] = {{TWEAK_Title, nullptr, "Tweaker", 0, 0, 0, nullptr}};
  TweakRegister(nullptr, title, 1, false);
  InitializeTweaker();
  WriteTweakerTree();
  const std::string dump = ReadHostText(m_Host, TWEAK_TREE_FILE);
  // The dump prints the root, so depth 1 is indented by two spaces here, unlike in Outline. The 37
  // characters are 5 + 21 + 7 for three lines and 4 for the next line's indent.
  EXPECT_EQ(dump.substr(0, 37), "ROOT\n  Most Recently Used\n  Rows\n    ");
  // r15 is the last row, so this also shows the indent falling back from depth 2 to depth 1.
  EXPECT_NE(dump.find("    r15\n  Tweaker\n"), std::string::npos) << dump;
}

}  // namespace

#endif  // !TZ_RELEASE
