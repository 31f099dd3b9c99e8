// Effect groups: the scripts file's entries, bindings, lingering and terrain
// blocks, shared terrain lists, lookups by name, loading from the disc and the
// developer rows.
#include "engine/global/src/effects/effectsgroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/effects/effectstweaks.h"
#include "sdk/dvd/dvd.h"
#include "tests/engine/effects/effectstesthelpers.h"

namespace {

using fxtest::ErrorCapture;
using fxtest::HeapCopy;

// Defines the two names the scripts below can play. "nothing" is deliberately absent, which makes
// it the missing template of several cases.
const char* const kTemplates = "begin spark\nnumber 4 0\nend\nbegin smoke\nnumber 1 0\nend\n";

// Two templates loaded; each case reads its own scripts and unloads both.
class ScriptFile : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fxLoadTemplateBundle(HeapCopy(kTemplates), u32(std::strlen(kTemplates)), "templates"));
  }
  void TearDown() override {
    // Entries point at templates, so the groups are unloaded while the templates still exist.
    fxUnloadGroups();
    fxUnloadTemplates();
  }

  // A true result does not mean that the text had no errors: cases below get true while messages
  // are reported and unfinished groups are dropped.
  static bool Load(const std::string& text) {
    return fxLoadGroupBundle(HeapCopy(text), u32(text.size()), "test.fx");
  }
  static const EffectsGroup* Group(const char* name) { return fxGetGroup(name); }
};

// ---- entry fragments ------------------------------------------------------------------

struct SpecCase {
  // Also becomes the test's name in gtest, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // A terrain block in here needs its own "end", because the one added after the body closes the
  // group.
  std::string lines;  // the group's body, between "begin g" and "end"
  std::function<void(const EffectsGroup&)> check;
  const char* message;  // a text some message holds, or null for no message at all
};

// The parameter interface is added to the ScriptFile fixture, so the templates are loaded afresh
// for each row and everything is unloaded after it.
class SpecFragments : public ScriptFile, public ::testing::WithParamInterface<SpecCase> {};

TEST_P(SpecFragments, ParseIntoTheirFields) {
  const SpecCase& c = GetParam();
  // Must exist before Load, as the messages are sent while the text is being read.
  ErrorCapture errors;
  ASSERT_TRUE(Load("begin g\n" + c.lines + "\nend\n"));
  const EffectsGroup* g = Group("g");
  ASSERT_NE(g, nullptr);
  c.check(*g);
  errors.Expect(c.message);
}

// Uses EXPECT because gtest's fatal assertions work only in functions that return void, and this
// one returns the entry.
const EffectsSpec& Only(const EffectsGroup& g) {
  EXPECT_EQ(g.m_nNumSpecs, 1);
  return g.m_pSpecs[0];
}

// The rows with a message show how reading recovers. A keyword without its value leaves the
// default in place. An unknown template drops its entry, and the rest of that line is then read as
// group tokens: in "play nothing delay 2" the word 'delay' is reported by parse_group, not by
// parse_spec. The same happens to a keyword moved to the line after its play, because an entry
// ends with its line.
const SpecCase kSpecs[] = {
    {"PlayAloneTakesTheDefaults", "play spark",
     [](const EffectsGroup& g) {
       const EffectsSpec& s = Only(g);
       EXPECT_EQ(s.m_pTemplate, fxGetTemplate(tzStringHash("spark")));
       EXPECT_EQ(s.m_uHashID, 0u);
       EXPECT_EQ(s.m_eAttach, FXBind_Emitter);
       EXPECT_EQ(s.m_fDelay, 0.0f);
       EXPECT_EQ(s.m_uLayer, 0u);
       // A negative start stands for no lingering; zero is already a real start time, as
       // LingerStartZeroLingers shows.
       EXPECT_EQ(s.m_fLingerStart, -1.0f);
       EXPECT_EQ(s.m_fLingerEnd, -1.0f);
       EXPECT_EQ(s.m_pTerrainSpec, nullptr);
       EXPECT_FALSE(g.m_bIsLingering);
       EXPECT_EQ(g.m_nUserSpecs, 0);
       EXPECT_EQ(g.m_pUserSpecs, nullptr);
     },
     nullptr},
    {"JointNameGetsBip01AndSpaces", "play spark at joint r_hand",
     [](const EffectsGroup& g) {
       const EffectsSpec& s = Only(g);
       EXPECT_EQ(s.m_eAttach, FXBind_Joint);
       // The script's short name is expanded before hashing: "Bip01 " goes in front and
       // underscores become spaces, so r_hand hashes as "bip01 r hand". Case does not matter,
       // because the hash is taken in lower case.
       EXPECT_EQ(s.m_uJointID, tzStringLowerHash("Bip01 R Hand"));
       EXPECT_EQ(s.m_eJointBinding, JB_Normal);
     },
     nullptr},
    {"TokenAfterJointIsTheNextKeyword", "play spark on joint head delay 1.5",
     [](const EffectsGroup& g) {
       // The joint name is a single token, so "delay" starts the next keyword instead of extending
       // the name. That is why a name with spaces is written with underscores.
       EXPECT_EQ(Only(g).m_uJointID, tzStringLowerHash("bip01 head"));
       EXPECT_EQ(Only(g).m_fDelay, 1.5f);
     },
     nullptr},
    {"AscendAloneClimbsAtOneUnit", "play spark at joint spine ascend",
     [](const EffectsGroup& g) {
       EXPECT_EQ(Only(g).m_eJointBinding, JB_Ascend);
       // With nothing after it on the line, ascend falls back to a speed of 1.
       EXPECT_EQ(Only(g).m_fJointVelocity, 1.0f);
     },
     nullptr},
    {"AscendTakesItsSpeed", "play spark at joint spine ascend 2.5",
     [](const EffectsGroup& g) { EXPECT_EQ(Only(g).m_fJointVelocity, 2.5f); }, nullptr},
    {"AscendSwallowsTheNextKeywordAsItsSpeed", "play spark at joint spine ascend delay 0.5",
     [](const EffectsGroup& g) {
       // Whatever token follows ascend is taken as its speed. Here "delay" is read as a number and
       // gives 0, and the left-over "0.5" is then reported as an unknown token, so the delay stays
       // 0. Scripts that put a keyword after ascend must write the speed out.
       EXPECT_EQ(Only(g).m_fJointVelocity, 0.0f);
       EXPECT_EQ(Only(g).m_fDelay, 0.0f);
     },
     "parse_spec has an unrecognized token '0.5'\n"},
    {"BallBindsToTheObject", "play spark on ball",
     [](const EffectsGroup& g) { EXPECT_EQ(Only(g).m_eAttach, FXBind_Object); }, nullptr},
    {"PuckAndObjectToo", "play spark at puck\nplay spark at object\nplay smoke at joint x at emitter",
     [](const EffectsGroup& g) {
       ASSERT_EQ(g.m_nNumSpecs, 3);
       EXPECT_EQ(g.m_pSpecs[0].m_eAttach, FXBind_Object);
       EXPECT_EQ(g.m_pSpecs[1].m_eAttach, FXBind_Object);
       // The entry names two bindings, first a joint and then the emitter, and the later one wins.
       EXPECT_EQ(g.m_pSpecs[2].m_eAttach, FXBind_Emitter);
       EXPECT_EQ(g.m_pSpecs[2].m_pTemplate, fxGetTemplate(tzStringHash("smoke")));
     },
     nullptr},
    {"UnknownBindingKeepsTheSpec", "play spark at nowhere delay 2",
     [](const EffectsGroup& g) {
       // Only the unknown word is used up: the binding keeps its default and "delay 2" is still
       // read.
       EXPECT_EQ(Only(g).m_eAttach, FXBind_Emitter);
       EXPECT_EQ(Only(g).m_fDelay, 2.0f);
     },
     "parse_spec: unknown fx binding 'nowhere'\n"},
    {"LingerEndAloneDoesNotLinger", "play spark linger_end 2",
     [](const EffectsGroup& g) {
       // The start time alone decides whether an entry lingers, so an end without a start is
       // stored but has no effect on the group's flag.
       EXPECT_EQ(Only(g).m_fLingerStart, -1.0f);
       EXPECT_EQ(Only(g).m_fLingerEnd, 2.0f);
       EXPECT_FALSE(g.m_bIsLingering);
     },
     nullptr},
    {"LingerStartZeroLingers", "play smoke\nplay spark linger_start 0",
     [](const EffectsGroup& g) {
       ASSERT_EQ(g.m_nNumSpecs, 2);
       EXPECT_EQ(g.m_pSpecs[1].m_fLingerStart, 0.0f);
       // Giving a start also moves the end from its default of -1 to 0, even though the line has
       // no linger_end.
       EXPECT_EQ(g.m_pSpecs[1].m_fLingerEnd, 0.0f);
       // One lingering entry is enough to mark the whole group; the first entry here does not
       // linger.
       EXPECT_TRUE(g.m_bIsLingering);
     },
     nullptr},
    {"LingerStartThenEnd", "play spark linger_start 1 linger_end 3",
     [](const EffectsGroup& g) {
       // The end that linger_start fills in is replaced by a linger_end later on the line, so 3
       // remains.
       EXPECT_EQ(Only(g).m_fLingerStart, 1.0f);
       EXPECT_EQ(Only(g).m_fLingerEnd, 3.0f);
     },
     nullptr},
    {"EveryPlacementKeyword", "play spark layer 3 infront ground light delay 0.25 offset 1.5 offsetx 1 offsety 2 offsetz 3",
     [](const EffectsGroup& g) {
       const EffectsSpec& s = Only(g);
       EXPECT_EQ(s.m_uLayer, 3u);
       // infront, ground and light are plain flags without a value, so the word after each is read
       // as the next keyword.
       EXPECT_TRUE(s.m_bInFront);
       EXPECT_TRUE(s.m_bGround);
       EXPECT_TRUE(s.m_bLight);
       EXPECT_EQ(s.m_fDelay, 0.25f);
       // The single offset and the three-part local offset are separate fields, and setting one
       // leaves the other alone.
       EXPECT_EQ(s.m_fOffset, 1.5f);
       EXPECT_EQ(s.m_vLocalOffset.x, 1.0f);
       EXPECT_EQ(s.m_vLocalOffset.y, 2.0f);
       EXPECT_EQ(s.m_vLocalOffset.z, 3.0f);
     },
     nullptr},
    {"OffsetXyzSetsAllThree", "play spark offsetxyz 4 -5 6e-1",
     [](const EffectsGroup& g) {
       EXPECT_EQ(Only(g).m_vLocalOffset.x, 4.0f);
       EXPECT_EQ(Only(g).m_vLocalOffset.y, -5.0f);
       // 0.6 has no exact binary form, so the comparison allows for rounding; 4 and -5 are exact
       // and are compared directly.
       EXPECT_FLOAT_EQ(Only(g).m_vLocalOffset.z, 0.6f);
     },
     nullptr},
    {"SpecEndsWithItsLine", "play spark\ndelay 3",
     [](const EffectsGroup& g) { EXPECT_EQ(Only(g).m_fDelay, 0.0f); },
     "EffectsGroup::parse_group unsupported token 'delay'\n"},
    {"ValueMissingAtTheEndOfTheLine", "play spark delay\nplay smoke",
     [](const EffectsGroup& g) {
       ASSERT_EQ(g.m_nNumSpecs, 2);
       EXPECT_EQ(g.m_pSpecs[0].m_fDelay, 0.0f);
     },
     "test.fx:2: 'delay' has no value"},
    {"BindingMissingAtTheEndOfTheLine", "play spark at",
     [](const EffectsGroup& g) { EXPECT_EQ(Only(g).m_eAttach, FXBind_Emitter); }, "test.fx:2: 'at' has no binding"},
    {"JointNameMissing", "play spark at joint",
     [](const EffectsGroup& g) { EXPECT_EQ(Only(g).m_eAttach, FXBind_Emitter); }, "'joint' has no joint name"},
    {"MissingTemplateDropsTheSpec", "play nothing\nplay spark",
     [](const EffectsGroup& g) { EXPECT_EQ(Only(g).m_pTemplate, fxGetTemplate(tzStringHash("spark"))); },
     "parse_group couldn't find template 'nothing'\n"},
    {"AfterAMissingTemplateTheLineIsGroupTokens", "play nothing delay 2\nplay spark",
     [](const EffectsGroup& g) { EXPECT_EQ(Only(g).m_fDelay, 0.0f); },
     "EffectsGroup::parse_group unsupported token 'delay'\n"},
    {"UnknownSpecToken", "play spark twinkle",
     [](const EffectsGroup& g) { EXPECT_EQ(g.m_nNumSpecs, 1); }, "parse_spec has an unrecognized token 'twinkle'\n"},
    {"TerrainBlockCoversItsSpecsOnly", "terrain grass Wood\nplay spark\nend\nplay smoke",
     [](const EffectsGroup& g) {
       // The body's own "end" closes the terrain block, not the group, so smoke still belongs to
       // the group but carries no terrain list.
       ASSERT_EQ(g.m_nNumSpecs, 2);
       const EffectsTerrainSpec* t = g.m_pSpecs[0].m_pTerrainSpec;
       ASSERT_NE(t, nullptr);
       ASSERT_EQ(t->m_uNumTerrains, 2u);
       EXPECT_EQ(t->m_pTerrainIDs[0], tzStringLowerHash("grass"));
       EXPECT_EQ(t->m_pTerrainIDs[1], tzStringLowerHash("wood"));
       // HasTerrain takes a hash, not a name. Terrain names are stored as lower-case hashes, so
       // "Wood" in the script is found by the hash of "wood".
       EXPECT_TRUE(t->HasTerrain(tzStringHash("wood")));
       EXPECT_FALSE(t->HasTerrain(tzStringHash("metal")));
       EXPECT_EQ(g.m_pSpecs[1].m_pTerrainSpec, nullptr);
     },
     nullptr},
};

// The name function puts the row's name into the test's name; without it gtest would number the
// rows, and inserting one would rename those after it.
INSTANTIATE_TEST_SUITE_P(Specs, SpecFragments, ::testing::ValuesIn(kSpecs),
                         [](const ::testing::TestParamInfo<SpecCase>& p) { return p.param.name; });

// ---- groups and terrain lists ------------------------------------------------------------

TEST_F(ScriptFile, GroupOfMissingTemplatesStaysWithNoEntries) {
  ErrorCapture errors;
  ASSERT_TRUE(Load("begin ghost\nplay nothing\nend\n"));
  const EffectsGroup* g = Group("ghost");
  ASSERT_NE(g, nullptr);
  // Losing its only entry does not remove the group. It can still be looked up, with a count of
  // zero and a null array, so code that walks the entries must go by the count.
  EXPECT_EQ(g->m_nNumSpecs, 0);
  EXPECT_EQ(g->m_pSpecs, nullptr);
  EXPECT_FALSE(g->m_bIsLingering);
}

TEST_F(ScriptFile, SameTerrainsInTheSameOrderShareOneList) {
  // In each group the first "end" closes the terrain block and the second closes the group.
  ASSERT_TRUE(Load("begin a\nterrain grass wood\nplay spark\nend\nend\n"
                   "begin b\nterrain GRASS wood\nplay spark\nend\nend\n"
                   "begin c\nterrain wood grass\nplay spark\nend\nend\n"));
  ASSERT_NE(Group("a"), nullptr);
  ASSERT_NE(Group("b"), nullptr);
  ASSERT_NE(Group("c"), nullptr);
  // The pointers are compared, not the contents: a and b use the same list because their names
  // match once case is ignored. Group c has the same names in another order and gets a list of its
  // own.
  EXPECT_EQ(Group("a")->m_pSpecs[0].m_pTerrainSpec, Group("b")->m_pSpecs[0].m_pTerrainSpec);
  EXPECT_NE(Group("a")->m_pSpecs[0].m_pTerrainSpec, Group("c")->m_pSpecs[0].m_pTerrainSpec);
}

TEST_F(ScriptFile, TerrainLineIsHeldTo256NamesWithFileAndLine) {
  ErrorCapture errors;
  std::string names;
  // Makes t0 to t299, 300 names in all. The first 256 are kept, so t255 is the last one stored and
  // t256 the first one left out.
  for (int i = 0; i < 300; ++i) names += " t" + std::to_string(i);
  ASSERT_TRUE(Load("# many terrains\nbegin many\nterrain" + names + "\nplay spark\nend\nend\n"));
  const EffectsGroup* g = Group("many");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->m_nNumSpecs, 1);
  ASSERT_NE(g->m_pSpecs[0].m_pTerrainSpec, nullptr);
  EXPECT_EQ(g->m_pSpecs[0].m_pTerrainSpec->m_uNumTerrains, 256u);
  EXPECT_TRUE(g->m_pSpecs[0].m_pTerrainSpec->HasTerrain(tzStringLowerHash("t255")));
  EXPECT_FALSE(g->m_pSpecs[0].m_pTerrainSpec->HasTerrain(tzStringLowerHash("t256")));
  EXPECT_TRUE(errors.Contains("test.fx:3: more than 256 terrain names")) << errors.All();
}

TEST_F(ScriptFile, GroupCutOffByTheEndIsDropped) {
  ErrorCapture errors;
  // The text runs out before "cut" reaches its end. Loading still succeeds, and the group
  // completed before it stays.
  ASSERT_TRUE(Load("begin kept\nplay spark\nend\nbegin cut\nplay spark\n"));
  EXPECT_NE(Group("kept"), nullptr);
  EXPECT_EQ(Group("cut"), nullptr);
}

TEST_F(ScriptFile, TerrainEndIsNotTheGroupsEnd) {
  ErrorCapture errors;
  // The only "end" is used up by the terrain block, so the group is still open when the text stops
  // and is dropped like any cut-off group.
  ASSERT_TRUE(Load("begin open\nterrain grass\nplay spark\nend\n"));
  EXPECT_EQ(Group("open"), nullptr);
}

TEST_F(ScriptFile, FirstGroupOfANameStays) {
  ErrorCapture errors;
  ASSERT_TRUE(Load("begin a\nplay spark\nend\nbegin a\nplay spark\nplay smoke\nend\n"));
  ASSERT_NE(Group("a"), nullptr);
  // The second definition has two entries, so a count of one shows which of them was kept.
  EXPECT_EQ(Group("a")->m_nNumSpecs, 1);
}

TEST_F(ScriptFile, TopLevelTokensAreReported) {
  ErrorCapture errors;
  // A play line outside a group is reported and reading goes on, so the group after it is still
  // made, even with nothing in it.
  ASSERT_TRUE(Load("\r\n\n# comment\nplay spark\nbegin a\nend\n"));
  EXPECT_TRUE(errors.Contains("EffectsGroup: unrecognized token 'play'\n")) << errors.All();
  EXPECT_NE(Group("a"), nullptr);
}

TEST_F(ScriptFile, LinesCountPastCommentsAndBlankLines) {
  ErrorCapture errors;
  ASSERT_TRUE(Load("\r\n\n# comment\n\t\nbegin a\n  # not a comment: a token\nplay spark delay\nend\n"));
  // Counting the seven lines: an empty one ending in \r\n, an empty one, the comment, the tab,
  // "begin a", the indented '#' line and the play line. Skipped lines must be counted too, or the
  // message would point at the wrong place.
  EXPECT_TRUE(errors.Contains("test.fx:7: 'delay' has no value")) << errors.All();
}

// ---- lookups ---------------------------------------------------------------------------

TEST_F(ScriptFile, NamesAreHashedExactlyAsPassed) {
  ASSERT_TRUE(Load("begin Ball_Impact\nplay spark\nend\n"));
  // Names are put in lower case when the script is read but not when they are looked up, so
  // callers must pass lower case even for a group written as Ball_Impact.
  EXPECT_NE(fxGetGroup("ball_impact"), nullptr);
  EXPECT_EQ(fxGetGroup("Ball_Impact"), nullptr);
  EXPECT_EQ(fxGetGroup(nullptr), nullptr);
}

TEST_F(ScriptFile, UnknownNameGivesTheEmptyGroupAndAMessage) {
  ASSERT_TRUE(Load("begin known\nplay spark\nend\n"));
  // Created after Load, so it holds only what the lookups themselves report.
  ErrorCapture errors;
  EXPECT_EQ(fxGetGroupOrEmpty("known"), fxGetGroup("known"));
  EXPECT_TRUE(errors.messages().empty());
  // An unknown name gives a shared group with zero counts and null arrays instead of null, so a
  // loop over its entries simply does nothing. A null name gets the same group.
  EffectsGroup* empty = fxGetGroupOrEmpty("unknown");
  ASSERT_EQ(empty, fxGetEmptyGroup());
  EXPECT_EQ(empty->m_nNumSpecs, 0);
  EXPECT_EQ(empty->m_pSpecs, nullptr);
  EXPECT_EQ(empty->m_nUserSpecs, 0);
  EXPECT_TRUE(errors.Contains("no effects group 'unknown'")) << errors.All();
  EXPECT_EQ(fxGetGroupOrEmpty(nullptr), fxGetEmptyGroup());
}

// Uses no fixture, so neither templates nor groups are loaded for it. It relies on earlier cases
// having unloaded theirs, and shows that unloading with nothing loaded still reports success.
TEST(GroupLookup, NothingLoadedFindsNothing) {
  ErrorCapture errors;
  EXPECT_EQ(fxGetGroup("ball_impact"), nullptr);
  EXPECT_EQ(fxGetGroupOrEmpty("ball_impact"), fxGetEmptyGroup());
  EXPECT_TRUE(fxUnloadGroups());
}

// ---- user effects ------------------------------------------------------------------------

class CountingSpec : public UserEffectSpec {
public:
  // Counts itself in an integer owned by the factory, so the test can see when the group destroys
  // an entry. That integer must outlive every entry made with it.
  explicit CountingSpec(int* alive) : m_pAlive(alive) { ++*m_pAlive; }
  ~CountingSpec() override { --*m_pAlive; }
  int* m_pAlive;
};

class CountingFactory : public UserEffectFactory {
public:
  // The word that starts such an entry inside a group, as in "shake hard 3".
  const char* GetName() const override { return "shake"; }
  UserEffectSpec* ReadSpec(EffectsFileReader& reader) override {
    // The parameters have to be consumed here; otherwise "hard" and "3" would be left for the
    // group parser to read as tokens of its own.
    reader.SkipRestOfLine();
    // Ownership passes to the group being read, which destroys the entry when it is dropped or
    // unloaded.
    return new CountingSpec(&alive);
  }
  int alive = 0;
};

TEST_F(ScriptFile, RegisteredFactoryReadsUserEntriesTheGroupOwns) {
  CountingFactory factory;
  // The table is global and read while the scripts load, so the factory has to be in place before
  // Load.
  gUserEffectTypes[0] = &factory;
  gnUserEffectTypes = 1;
  ASSERT_TRUE(Load("begin quake\nshake hard 3\nplay spark\nend\nbegin cut\nshake soft\n"));
  // Cleared straight after loading, because the factory is a local and later cases must not find a
  // pointer to it.
  gnUserEffectTypes = 0;
  gUserEffectTypes[0] = nullptr;
  ASSERT_NE(Group("quake"), nullptr);
  EXPECT_EQ(Group("quake")->m_nUserSpecs, 1);
  EXPECT_EQ(Group("quake")->m_nNumSpecs, 1);
  // Two entries were made, one for quake and one for cut. Dropping cut destroys its entry and
  // leaves one alive.
  EXPECT_EQ(factory.alive, 1) << "the cut-off group's user entry is destroyed with it";
  // Unloaded here rather than left to TearDown, which runs after the factory has gone out of
  // scope; the entry's destructor still writes to the factory's counter.
  fxUnloadGroups();
  EXPECT_EQ(factory.alive, 0);
}

// ---- from the disc -------------------------------------------------------------------------

class EffectsDisc : public ::testing::Test {
protected:
  void SetUp() override {
    tzInitFileSystem();
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    root_ = std::filesystem::temp_directory_path() / ("md_effects_disc_" + std::to_string(getpid()));
    // Removes whatever an earlier run with the same process id may have left behind, so that
    // MissingFilesAreReportedAndMakeNoTables really finds no files.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "art" / "effects");
    ASSERT_TRUE(DVDSetRoot(root_.c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  }
  void TearDown() override {
    fxUnloadGroups();
    fxUnloadTemplates();
    std::filesystem::remove_all(root_);
  }
  // The path is relative to the disc root and its directory must already exist. The stream is a
  // temporary, so the file is flushed and closed by the end of the statement, before any loader
  // opens it.
  void Write(const char* path, const std::string& text) { std::ofstream(root_ / path, std::ios::binary) << text; }

  std::filesystem::path root_;
};

TEST_F(EffectsDisc, LoadsBothFilesAndUnloadsInOrder) {
  Write("art/effects/templates.fx", kTemplates);
  Write("art/effects/scripts.fx", "begin puff\nplay smoke at joint head\nend\n");
  ASSERT_TRUE(fxLoadTemplateBundle(FX_TEMPLATES_PATH));
  ASSERT_TRUE(fxLoadGroupBundle(FX_SCRIPTS_PATH));
  const EffectsGroup* g = fxGetGroup("puff");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->m_nNumSpecs, 1);
  EXPECT_EQ(g->m_pSpecs[0].m_pTemplate, fxGetTemplate(tzStringHash("smoke")));
  // Groups before templates, the same order as in the fixtures, since the groups' entries point at
  // the templates.
  EXPECT_TRUE(fxUnloadGroups());
  EXPECT_TRUE(fxUnloadTemplates());
  EXPECT_EQ(fxGetGroup("puff"), nullptr);
}

TEST_F(EffectsDisc, MissingFilesAreReportedAndMakeNoTables) {
  ErrorCapture errors;
  EXPECT_FALSE(fxLoadTemplateBundle(FX_TEMPLATES_PATH));
  EXPECT_FALSE(fxLoadGroupBundle(FX_SCRIPTS_PATH));
  EXPECT_EQ(fxGetGroup("puff"), nullptr);
  EXPECT_TRUE(errors.Contains("cannot read 'art/effects/scripts.fx'")) << errors.All();
  // Starts at a value other than zero, so the check below proves that a failed load sets the size
  // itself.
  u32 size = 7;
  EXPECT_EQ(fxLoadEntireFileHigh("art/effects/none.fx", &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST_F(EffectsDisc, WholeFileComesFromTheTopOfTheHeapAligned) {
  Write("art/effects/scripts.fx", "begin a\nend\n");
  u32 size = 0;
  void* block = fxLoadEntireFileHigh(FX_SCRIPTS_PATH, &size);
  ASSERT_NE(block, nullptr);
  // "begin a\n" is 8 bytes and "end\n" is 4. The size counts the file's bytes alone, with no
  // terminator.
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
  EXPECT_EQ(std::memcmp(block, "begin a\nend\n", 12), 0);
  // Called directly, the loader leaves the block with the caller, who must free it; the bundle
  // readers take over the block they are given.
  tzFree(block);
}

#if !TZ_RELEASE
// ---- the developer rows --------------------------------------------------------------------

TEST_F(ScriptFile, EachNewGroupNameGetsOneRowThatPlaysIt) {
  // The rows live for the whole process: once earlier cases (the shipped
  // scripts) have filled them, a new name gets no row.
  const int before = fxNumScriptTweaks();
  // The name is defined twice on purpose: a count that rises by one shows that the repeated name
  // adds no second row.
  ASSERT_TRUE(Load("begin tweakrowgroup\nplay spark\nend\nbegin tweakrowgroup\nend\n"));
  if (before == FX_MAX_SCRIPT_TWEAKS) {
    EXPECT_EQ(fxNumScriptTweaks(), FX_MAX_SCRIPT_TWEAKS);
    return;
  }
  EXPECT_EQ(fxNumScriptTweaks(), before + 1);
  TweakCFunc* record = nullptr;
  for (int i = 0; i < numRuntimeTweakables; ++i)
    if (std::strcmp(runtimeTweakables[i].name, "tweakrowgroup") == 0) record = runtimeTweakables[i].GetCFunc();
  ASSERT_NE(record, nullptr);
  // With no row activated there is nothing to take, and the answer is null.
  EXPECT_EQ(fxTakeActivatedScriptTweak(), nullptr);
  record->isActive = 1;
  EXPECT_EQ(fxTakeActivatedScriptTweak(), fxGetGroup("tweakrowgroup"));
  // Taking the activated row also clears its flag, so one activation plays the group once instead
  // of on every poll.
  EXPECT_EQ(record->isActive, 0);
}
#endif

}  // namespace
