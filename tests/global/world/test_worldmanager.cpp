// The world manager, the world loader and the terrains; and the match's
// stadium from the configuration.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "global/src/db/gameinfo.h"
#include "global/src/main/gameclock.h"
#include "tests/global/world/world_fixture.h"

namespace {

using namespace worldtest;

// Counts its updates.
class CountingWorld : public TestWorld {
public:
  void Update(float dt) override {
    ++m_nUpdates;
    m_fLast = dt;
  }
  void UpdateInReplay(float dt) override { ++m_nReplayUpdates; }
  int m_nUpdates = 0;
  int m_nReplayUpdates = 0;
  float m_fLast = 0.0f;
};

// Runs its cases on a world held by value in the fixture, while the manager's pointer and the task
// state are globals. TearDown puts both back, so a case may change them freely.
class WorldManagerTest : public WorldTest {
protected:
  void TearDown() override {
    tzTaskManager::m_pInstance->m_CurrState = m_SavedState;
    // m_World belongs to the fixture, so the manager must let go of it before DestroyWorld; what
    // remains there is a world the case loaded itself.
    if (WorldManager::s_World == &m_World) WorldManager::s_World = nullptr;
    WorldManager::DestroyWorld();
  }
  void InState(u32 state) { tzTaskManager::m_pInstance->m_CurrState = state; }

  CountingWorld m_World;
  // Read when the fixture is built, before a case can call InState.
  u32 m_SavedState = tzTaskManager::m_pInstance->m_CurrState;
};

TEST_F(WorldManagerTest, UpdatesFollowTheStateAndNothingHappensAtZero) {
  WorldManager::s_World = &m_World;
  InState(GAMESTATE_MATCH_PLAY);
  WorldManager::UpdateWorld(0.0f);
  EXPECT_EQ(m_World.m_nUpdates + m_World.m_nReplayUpdates, 0) << "paused in the menus: nothing updates";
  WorldManager::UpdateWorld(0.02f);
  EXPECT_EQ(m_World.m_nUpdates, 1);
  EXPECT_EQ(m_World.m_nReplayUpdates, 1);
  EXPECT_FLOAT_EQ(m_World.m_fLast, 0.02f);
  // The counters run on from the step above: one replay update for each of the two states takes
  // that count from 1 to 3, while the plain count stays at 1.
  for (u32 replay : {GAMESTATE_AUTO_REPLAY, GAMESTATE_USER_REPLAY}) {
    InState(replay);
    WorldManager::UpdateWorld(0.02f);
  }
  EXPECT_EQ(m_World.m_nUpdates, 1) << "no sky or flashes in replays";
  EXPECT_EQ(m_World.m_nReplayUpdates, 3) << "the side-line characters go on";
  // Without a current world both calls must simply return; there is nothing to compare, so a crash
  // is the only way this part fails.
  WorldManager::s_World = nullptr;
  WorldManager::UpdateWorld(0.02f);
  WorldManager::RenderWorld();
}

TEST_F(WorldManagerTest, TerrainsAreSetByTheirExactNames) {
  TerrainInitialize();
  EXPECT_EQ(g_TerrainTypeHashes[T_BlueConcrete], tzStringHash("blueconcrete"));
  EXPECT_STREQ(GetTerrainName(T_Rubber), "rubber");
  EXPECT_STREQ(GetTerrainName(T_Num), "");
  // The terrain table outlives the case, so the old entry is kept and put back by name at the end.
  const eTerrain saved = WorldLoader::GetStadiumTerrain(STAD_POKKO_STADIUM);
  struct Case {
    const char* name;
    eTerrain terrain;
  };
  // Matching is exact: a capital or a trailing space is enough to miss, and a miss stores T_Num,
  // the value that stands for no terrain.
  for (const Case& c : {Case{"wood", T_Wood}, Case{"Grass", T_Num}, Case{"grass ", T_Num}, Case{"rubber", T_Rubber}}) {
    WorldLoader::SetStadiumTerrain(STAD_POKKO_STADIUM, c.name);
    EXPECT_EQ(WorldLoader::GetStadiumTerrain(STAD_POKKO_STADIUM), c.terrain) << c.name;
  }
  WorldLoader::SetStadiumTerrain(STAD_POKKO_STADIUM, GetTerrainName(saved));
  EXPECT_STREQ(WorldLoader::GetStadiumFilename(STAD_FORBIDDEN_DOME), "Forbidden_Dome");
  std::string report = Reported([] { EXPECT_EQ(WorldLoader::GetStadiumFilename(STAD_NUM), nullptr); });
  EXPECT_NE(report.find("stadium 7 is outside 0 to 6"), std::string::npos) << report;
  // Reading the terrain of stadium -1 also gives T_Num instead of indexing the table.
  EXPECT_EQ(WorldLoader::GetStadiumTerrain(STAD_INVALID), T_Num);
}

TEST_F(WorldManagerTest, AStadiumWithoutItsObjectFileDoesNotLoad) {
  // Its models exist; its world object file does not.
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  tools::glg::GlgFile file;
  file.groups.emplace_back();
  file.groups[0].models.push_back(BoxModel("missing_stadium/box", 1.0f));
  ASSERT_TRUE(tools::glg::GlgWrite(file, &bytes, &errors));
  // The file lies under a lower-case path although the load asks for "Missing_Stadium"; the path
  // in the report shows the stadium's name lowered.
  WriteDisc("art/environment/missing_stadium/missing_stadium.glg", bytes);
  // Starts true so that the false below can only come from LoadWorld.
  bool loaded = true;
  const std::string report = Reported([&] { loaded = WorldManager::LoadWorld("Missing_Stadium", false); });
  EXPECT_FALSE(loaded);
  EXPECT_NE(report.find("Loading world object file: art/Environment/missing_stadium/missing_stadium.wld"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Error: Failed to load world object data"), std::string::npos) << report;
}

using WorldLoaderDeathTest = WorldManagerTest;

TEST_F(WorldLoaderDeathTest, AFailedLoadOrAStadiumOutsideTheTableStopsTheProgram) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  ASSERT_NE(info, nullptr);
  const eStadiumID saved = info->GetStadium();
  info->SetStadium(STAD_INVALID);
  // The death runs in a child process, which inherits the invalid stadium set just above; the
  // parent goes on and must restore it. The pattern crosses line ends explicitly, since the two
  // messages are separate reports.
  EXPECT_DEATH(TheWorldLoader.StartLoad(nullptr), "stadium -1 is outside 0 to 6(.|\n)*Failed to load the game world");
  info->SetStadium(saved);
  EXPECT_TRUE(TheWorldLoader.StartLoad(nullptr)) << "the match's stadium loads";
  EXPECT_NE(BasicStadium::GetCurrentStadium(), nullptr);
}

TEST_F(WorldManagerTest, TheStadiumKeyPicksTheMatchsStadiumByItsWorldName) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  const eStadiumID saved = info->GetStadium();
  Config& config = Config::Global();
  // The key is compared without regard to case, and with the world's name, not the enumerator's.
  config.Set("stadium", "the_PALACE");
  info->OnPreGameState();
  EXPECT_EQ(info->GetStadium(), STAD_QUERRA_NIBBET_STADIUM);
  // An unknown name gives STAD_INVALID; the previous choice does not linger.
  config.Set("stadium", "Nowhere");
  info->OnPreGameState();
  EXPECT_EQ(info->GetStadium(), STAD_INVALID);
  config.Set("stadium", "Vantor_Stadium");
  info->OnPreGameState();
  EXPECT_EQ(info->GetStadium(), STAD_VANTOR_STADIUM);
  info->SetStadium(saved);
  info->OnPostGameState();
}

}  // namespace
