// The match's graphics loader over the built disc, the developer menu's
// tables of the match rendering, and the disc's crowd strips and big-screen
// clips as the crowd and the screen load them.
#include "global/src/gamerender/graphicsloader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexformat.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gamerender/jumbotron.h"
#include "sdk/dvd/dvd.h"

namespace {

// The built disc of the program under test, as the match reads it.
class BuiltDiscTest : public ::testing::Test {
protected:
  // Runs once for the whole suite, so the memory, the state tables, the inventory and the file
  // system set up here are shared by its tests. A test gives back only what it took above its own
  // mark.
  static void SetUpTestSuite() {
    Config& config = Config::Global();
    config.Set("e3_build", false);
    // The sizes are put in the config ahead of glxInitMemory, the first call here that sets up
    // memory.
    config.Set("resource total memory", 4.0f);
    config.Set("resource debug add", 0.0f);
    config.Set("frame vertex memory", 0.25f);
    config.Set("frame header memory", 0.25f);
    ASSERT_TRUE(glxInitMemory());
    glxInitTex();
    gl_StateStartup();
    gl_ConstantStartup();
    gl_MatrixStartup();
    gl_ViewStartup();
    glInventory.Create();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  }
  // Pairs with the release in TearDown: what a test allocates above this mark goes when the test
  // ends, so the next test starts from the same level.
  void SetUp() override { m_Mark = glResourceMark(); }
  void TearDown() override {
    // Reads still queued are finished before the release, so that none lands in textures already
    // gone. The count bounds the loop: a read that never completes ends the wait instead of
    // hanging the run.
    for (int i = 0; i < 10000 && s_pAsyncManager->m_activeEntryList != nullptr; ++i) tzServiceFileSystem();
    glResourceRelease(m_Mark);
  }

  // Needs the manager that tzInitFileSystem made, as the pointer is not checked here. It returns
  // after 10000 turns even with a read still queued, so callers check the result of the load and
  // not just that this came back.
  static void ServiceReads() {
    for (int i = 0; i < 10000 && s_pAsyncManager->m_activeEntryList != nullptr; ++i) tzServiceFileSystem();
  }

  // The records of a bundle on the built disc, in directory order.
  static std::vector<std::string> Records(const std::string& path) {
    // Read straight from the host's disk and not through the engine's file system, so the expected
    // bytes do not depend on the loading code under test.
    std::ifstream in(std::string(MD_DISC_DIR) + "/" + path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> records;
    glTexBundleHeader header;
    // A file whose header is refused gives an empty list, which the callers' checks on the number
    // of records then report.
    if (!LBReadBundleHeader(bytes.data(), static_cast<u32>(bytes.size()), &header)) return records;
    // Directory offsets count from the start of the image data, behind the header and all the
    // entries. The start is 64 bits wide, so the sums below cannot wrap round and slip past the
    // size check.
    const u64 start = LBBundleDataStart(header.numTextures);
    for (u32 i = 0; i < header.numTextures; ++i) {
      glTexBundleDict entry;
      LBReadBundleDict(reinterpret_cast<const u8*>(bytes.data()) + GL_TEX_BUNDLE_HEADER_SIZE, i, &entry);
      // One record that runs past the end of the file empties the whole list, so a cut bundle is
      // never taken for a shorter one.
      if (start + entry.offset + entry.size > bytes.size()) return {};
      records.push_back(bytes.substr(start + entry.offset, entry.size));
    }
    return records;
  }

  // Whether the texture's image is the record's (its header skipped).
  static bool HoldsRecord(const char* name, const std::string& record) {
    const PlatTexture* texture = glx_GetTex(glGetTexture(name), false, false);
    if (texture == nullptr) return false;
    // The size comes from the registered texture, not from the record. The record must hold at
    // least the header and that many bytes before they are compared, which keeps memcmp inside it;
    // bytes beyond them are ignored.
    const u32 size = LBTextureSize(texture->m_Format, texture->m_Width, texture->m_Height, texture->m_Levels);
    return record.size() >= ZK_TEXTURE_HEADER_SIZE + size &&
           std::memcmp(texture->m_pTiled, record.data() + ZK_TEXTURE_HEADER_SIZE, size) == 0;
  }

  // The header is left out because its fields are not zero even for an empty picture. A record no
  // longer than its header counts as zeroed.
  static bool Zeroed(const std::string& record) {
    for (size_t i = ZK_TEXTURE_HEADER_SIZE; i < record.size(); ++i)
      if (record[i] != 0) return false;
    return true;
  }

  u64 m_Mark = 0;
};

// ---- the loader -----------------------------------------------------------------------------

TEST_F(BuiltDiscTest, TheFirstLoadStepLoadsTheEffectsAndMakesTheParticlePool) {
  Loader& loader = TheGraphicsLoader;
  EXPECT_STREQ(loader.GetName(), "Loader");
  // True means the step is complete, so the checks below follow at once with no ServiceReads
  // between.
  EXPECT_TRUE(loader.StartLoad(nullptr)) << "all of its work in its start";
  EXPECT_NE(fxGetGroup("gorath_fire"), nullptr);
  EXPECT_NE(fxGetTemplate(tzStringHash("spark_burst")), nullptr);
  EXPECT_EQ(fxParticlePoolSize(), 1536);
  EXPECT_EQ(fxNumParticlesActive(), 0);
  EXPECT_EQ(EmissionManager::GetDefaultView(), GLV_Particles);
  // Models are looked up by tzStringLowerHash, while the template above is looked up by
  // tzStringHash; the two are not interchangeable for a name with capitals.
  EXPECT_NE(glInventory.GetModel(tzStringLowerHash("effects/quad")), nullptr);
  EXPECT_NE(glInventory.GetModel(tzStringLowerHash("debug/sphere")), nullptr);
  EXPECT_NE(glx_GetTex(glGetTexture("effects/fx_env_ice"), false, false), nullptr);
  // The effects' groups start effects now.
  EXPECT_NE(EmissionManager::Create(fxGetGroup("gorath_fire"), 7), nullptr);

  // Gone again at the match's teardown, as the transition to the front end does.
  EmissionManager::Shutdown();
  // The emission manager is shut down first, while the pool, the groups and the templates are
  // still there.
  fxParticleShutdown();
  fxUnloadGroups();
  fxUnloadTemplates();
  EXPECT_EQ(fxParticlePoolSize(), 0);
}

#if !TZ_RELEASE
TEST_F(BuiltDiscTest, TheBigScreensAndTheCrowdsTablesRegisterInTheirMenuOrder) {
  int jumbotron = -1, crowd = -1;
  for (int i = 0; i < numInitRecords; ++i) {
    const t_tweakInitRecord& record = gTweakerInitRecords[i];
    // A table carries its name in its first row, as a title. The row count is tested first, so an
    // empty table's rows are not read.
    if (record.numTweaks == 0 || record.pTweaks[0].type != TWEAK_Title) continue;
    if (std::strcmp(record.pTweaks[0].name, "Jumbotron") == 0) {
      jumbotron = i;
      EXPECT_STREQ(record.parent, "Render");
      EXPECT_EQ(record.numTweaks, 8);
    } else if (std::strcmp(record.pTweaks[0].name, "Crowd") == 0) {
      crowd = i;
      EXPECT_STREQ(record.parent, "Render");
      EXPECT_EQ(record.numTweaks, 5);
    }
  }
  // Without this, two missing tables would leave both at -1. Once it holds, the crowd's index must
  // be at least 1, so a missing crowd table fails the next check.
  ASSERT_GE(jumbotron, 0);
  EXPECT_EQ(crowd, jumbotron + 1) << "the crowd's table follows the big screen's";
  const Tweakable* rows = gTweakerInitRecords[crowd].pTweaks;
  // Row 0 is the title, so row 4 is the last of the five. From 0.5 to 2.0 in steps of 0.125 there
  // are twelve steps, and the normal speed of 1.0 is the fourth.
  EXPECT_STREQ(rows[4].name, "time scale");
  EXPECT_FLOAT_EQ(rows[4].minimum, 0.5f);
  EXPECT_FLOAT_EQ(rows[4].maximum, 2.0f);
  EXPECT_FLOAT_EQ(rows[4].increment, 0.125f);
  // The std::string on one side makes this compare the text and not two addresses.
  EXPECT_EQ(gTweakerInitRecords[jumbotron].pTweaks[2].enum_names[4], std::string("HGWins"));
}

TEST_F(BuiltDiscTest, TheIndicatorsAndTheSuperShotsTablesComeBeforeTheBigScreensInTheirRowOrder) {
  // Gives the index of the first table with the title, or -1. Only the first index is asserted
  // below; the other three are then fixed relative to it.
  auto find = [](const char* title) {
    for (int i = 0; i < numInitRecords; ++i) {
      const t_tweakInitRecord& record = gTweakerInitRecords[i];
      if (record.numTweaks > 0 && record.pTweaks[0].type == TWEAK_Title &&
          std::strcmp(record.pTweaks[0].name, title) == 0)
        return i;
    }
    return -1;
  };
  const int indicator = find("Overhead Indicator"), arrow = find("ShootToScoreArrow");
  const int meter = find("ShootToScoreMeter"), jumbotron = find("Jumbotron");
  ASSERT_GE(indicator, 0);
  EXPECT_EQ(arrow, indicator + 1);
  EXPECT_EQ(meter, indicator + 2);
  EXPECT_EQ(jumbotron, indicator + 3);
  EXPECT_EQ(gTweakerInitRecords[indicator].numTweaks, 6);
  EXPECT_STREQ(gTweakerInitRecords[indicator].parent, "Render");
  EXPECT_STREQ(gTweakerInitRecords[indicator].pTweaks[1].name, "indicator size");
  EXPECT_FLOAT_EQ(gTweakerInitRecords[indicator].pTweaks[1].maximum, 64.0f);
  const t_tweakInitRecord& arrowTable = gTweakerInitRecords[arrow];
  ASSERT_EQ(arrowTable.numTweaks, 12);
  bool subtractive = false;
  // Only the presence of this row is required, not its place, unlike the meter's rows below, which
  // are compared one by one.
  for (int r = 0; r < arrowTable.numTweaks; ++r)
    subtractive |= std::strcmp(arrowTable.pTweaks[r].name, "useSubtractiveDarkening") == 0;
  EXPECT_TRUE(subtractive);
  const char* const rows[16] = {"ShootToScoreMeter", "sbMakeSTSMeterOrthographic", "s_fYOffset", "Enable Meter",
                                "g_ChangeMeterType", "g_PositionOverBall", "s_bDoDepthTest", "Num Bars in Trail",
                                "Trail Intensity", "Trail Length Scale", "Meter Width", "s_fWhiteBarHeight",
                                "s_fWhiteBarWidth", "s_fWhiteBarDistanceFromCentre", "sGreenRegionColour",
                                "sYellowRegionColour"};
  const t_tweakInitRecord& meterTable = gTweakerInitRecords[meter];
  // An assert and not an expect: the loop below reads sixteen rows and must not run past a shorter
  // table.
  ASSERT_EQ(meterTable.numTweaks, 16);
  for (int r = 0; r < 16; ++r) EXPECT_STREQ(meterTable.pTweaks[r].name, rows[r]) << r;
  EXPECT_EQ(meterTable.pTweaks[4].type, TWEAK_Func);
  EXPECT_EQ(meterTable.pTweaks[5].type, TWEAK_Func);
}
#endif

#if !TZ_RELEASE
TEST_F(BuiltDiscTest, TheBossTableComesFirstUnderGameWithItsFourteenRows) {
  int boss = -1, indicator = -1;
  for (int i = 0; i < numInitRecords; ++i) {
    const t_tweakInitRecord& record = gTweakerInitRecords[i];
    if (record.numTweaks == 0 || record.pTweaks[0].type != TWEAK_Title) continue;
    if (std::strcmp(record.pTweaks[0].name, "Gorath") == 0) boss = i;
    if (std::strcmp(record.pTweaks[0].name, "Overhead Indicator") == 0) indicator = i;
  }
  ASSERT_GE(boss, 0);
  // With the two tests above this fixes six tables in a row: boss, indicator, arrow, meter, big
  // screen, crowd. If the boss is at 10, the crowd is at 15, and a table registered between them
  // breaks one of the tests.
  EXPECT_EQ(indicator, boss + 1) << "the boss's table heads the match rendering's";
  const t_tweakInitRecord& table = gTweakerInitRecords[boss];
  EXPECT_STREQ(table.parent, "Game");
  ASSERT_EQ(table.numTweaks, 14);
  const char* const rows[14] = {"Gorath",      "No Gorath",   "Debug Gorath", "Override AI",        "No Powerups",
                                "No Collision", "Show Info",  "Seek Speed",   "Seek Falloff",       "Proj Shadow",
                                "Attack Type Random", "Test Rumble", "Rumble X", "Rumble Y"};
  for (int r = 0; r < 14; ++r) EXPECT_STREQ(table.pTweaks[r].name, rows[r]) << r;
  EXPECT_EQ(table.pTweaks[10].type, TWEAK_ParmFunc);
  EXPECT_FLOAT_EQ(table.pTweaks[7].maximum, 100000.0f);
  EXPECT_FLOAT_EQ(table.pTweaks[8].increment, 500.0f);
}
#endif

// ---- the disc's pictures ---------------------------------------------------------------------------

TEST_F(BuiltDiscTest, EveryClipOfTheDiscFillsTheSixteenFrames) {
#if TZ_RELEASE
  // The release program has one clip for a win, the other build one for each winner, so the type
  // and the file name are listed together for each build.
  const std::vector<std::pair<eJumboType, std::string>> clips = {
      {Jumbo_Kickoff, "kickoff"}, {Jumbo_Goal, "goal"}, {Jumbo_Wins, "wins"}};
#else
  const std::vector<std::pair<eJumboType, std::string>> clips = {
      {Jumbo_Kickoff, "kickoff"}, {Jumbo_Goal, "goal"}, {Jumbo_VantorWins, "vantor_wins"},
      {Jumbo_HulgarWins, "hg_wins"}};
#endif
  Jumbotron& screen = Jumbotron::instance;
  screen.Initialize();
  for (const auto& [type, name] : clips) {
    const std::vector<std::string> records = Records("art/jumbotron/" + name + ".glt");
    ASSERT_EQ(records.size(), 16u) << name;
    // The clip is chosen by setting the class directly, with no match event needed; BeginLoad then
    // queues the read for it.
    screen.m_AnimationClass = type;
    screen.BeginLoad();
    ServiceReads();
    // Stops here if the clip did not arrive, since the frames would otherwise be compared with
    // whatever the textures held before.
    ASSERT_EQ(screen.m_State, JState_Ready) << name;
    for (int frame = 0; frame < 16; ++frame) {
      char texture[32];
      // Each clip lands in the same sixteen textures, named after the kick-off: frame 7 of the
      // goal is looked for in kickoff/frame007.
      std::snprintf(texture, sizeof texture, "kickoff/frame%03d", frame);
      // A blank record would also match a cleared texture that was never filled, so the record
      // must hold a picture for the next check to mean anything.
      EXPECT_FALSE(Zeroed(records[frame])) << name << " " << frame;
      EXPECT_TRUE(HoldsRecord(texture, records[frame])) << name << " " << frame;
    }
    EXPECT_NE(records[0], records[8]) << name << ": the clip moves";
  }
  screen.Reset();
}

TEST_F(BuiltDiscTest, EveryStripOfTheDiscLoadsIntoTheCrowdTexture) {
  CrowdManager& crowd = CrowdManager::instance;
  crowd.Initialize();
#if TZ_RELEASE
  const std::vector<std::string> stadiums = {"Vantor_Stadium", "The_Palace",    "HG_Fennet",     "Grumbo_Stadium",
                                             "Pokko_Stadium",  "Super_Stadium", "Forbidden_Dome"};
#else
  // One empty name makes the loop run once, on the shared strips without a stadium prefix.
  const std::vector<std::string> stadiums = {""};
#endif
  for (const std::string& stadium : stadiums) {
    std::string lower = stadium;
    // The disc's paths are in lower case, while SetStadium is given the name as written: HG_Fennet
    // is read from art/crowd/hg_fennet_happy.glt. The cast is needed because tolower is undefined
    // for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string prefix = stadium.empty() ? "art/crowd/" : "art/crowd/" + lower + "_";
    const std::vector<std::string> happy = Records(prefix + "happy.glt");
    const std::vector<std::string> idle = Records(prefix + "idle.glt");
    ASSERT_EQ(happy.size(), 1u) << prefix;
    ASSERT_EQ(idle.size(), 1u) << prefix;
    // If the two strips were the same, the checks below could not tell a fresh load from the strip
    // already in the texture.
    EXPECT_NE(happy[0], idle[0]);
#if TZ_RELEASE
    crowd.SetStadium(stadium.c_str());
#endif
    // Excited comes first because the crowd is idle after Initialize and at the end of each turn,
    // and setting the state it is already in loads nothing. In this order both changes load a
    // strip for each stadium.
    crowd.SetState(Crowd_Excited);
    ServiceReads();
    EXPECT_TRUE(HoldsRecord("idle/idle", happy[0])) << prefix;
    crowd.SetState(Crowd_Idle);
    ServiceReads();
    EXPECT_TRUE(HoldsRecord("idle/idle", idle[0])) << prefix;
  }
}

}  // namespace
