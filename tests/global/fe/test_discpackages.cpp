// Every package on this program's disc loads as the scene manager loads it,
// and every package a push of the scene table loads (with the release
// program's variants) is on the disc.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/fe/fescene.h"
#include "global/src/fe/scenelist.h"
#include "sdk/dvd/dvd.h"

namespace {

class DiscPackagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  }
  static bool Loads(const std::string& name) {
    FEScene scene;
    const bool loaded = scene.LoadPackage(name.c_str());
    if (loaded) scene.UnloadPackage();
    return loaded;
  }
};

TEST_F(DiscPackagesTest, EveryPackageOnTheDiscLoads) {
  namespace fs = std::filesystem;
  const fs::path root(MD_DISC_DIR);
  std::vector<std::string> packages;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".fen") {
      packages.push_back(fs::relative(entry.path(), root).generic_string());
    }
  }
  EXPECT_GE(packages.size(), 40u) << "the front end's packages are on " << MD_DISC_DIR;
  for (const std::string& name : packages) EXPECT_TRUE(Loads(name)) << name;
}

TEST_F(DiscPackagesTest, EveryPackageOfTheSceneTableIsOnTheDisc) {
  int named = 0;
  for (int s = 0; s < NUM_SCENES; ++s) {
    const char* file = SceneEntryTable[s].mFenFileName;
    EXPECT_EQ(file == nullptr, !IsPushableScene(SceneList(s))) << "scene " << s;
    if (file == nullptr) continue;
    ++named;
    // A push of the main background is a push of the vantor background: its
    // own package is never loaded and not on the disc.
    if (s == SCENE_MAIN_BACKGROUND) continue;
    EXPECT_TRUE(Loads(ScenePackageFile(SceneList(s)))) << "scene " << s << ": " << file;
  }
  EXPECT_EQ(named, NUM_SCENES - 1) << "every value but the overlays' marker names a package";
#if TZ_RELEASE
  EXPECT_TRUE(Loads(TITLE_EUROPE_PACKAGE));
  EXPECT_TRUE(Loads(CHOOSE_CAPTAINS_SHOW_PACKAGE));
#endif
}

}  // namespace
