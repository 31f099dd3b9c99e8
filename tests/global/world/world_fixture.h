// What the world tests share: a program booted once for the executable over
// a scratch copy of its built disc and an empty host folder (or a copy of the
// default host folder where MD_HOST_DIR names it), so the graphics,
// the inventory, the event manager and the configuration are up; files the
// cases write (object files, models, tuning files); and a world kind that
// loads just what a case names.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/glu/glinventory.h"
#include "global/src/db/gameinfo.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/drawableobject.h"
#include "global/src/world/stadium.h"
#include "global/src/world/world.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"
#include "tests/support/scratch_folder.h"
#include "tools/chunk/chunkwriter.h"
#include "tools/glg/glgwriter.h"
#include "tools/wld/wldwriter.h"

namespace worldtest {

// What the function wrote on the report channel.
template <class F>
std::string Reported(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// A world that loads nothing by itself: the cases call its steps.
class TestWorld : public World {
public:
  explicit TestWorld(const char* name = "test_world") : World(name) {}
  eTerrain GetTerrainType(const tzVector3&) override { return T_Grass; }
  bool DoLoad() override { return true; }
  bool DoInitialize() override { return true; }
};

// The booted program and the scratch disc and host.
class WorldTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (s_Booted) return;
    s_Disc = ScratchFolder::UntilExit();
    s_Host = ScratchFolder::UntilExit();
    std::filesystem::copy(MD_DISC_DIR, s_Disc->Path(), std::filesystem::copy_options::recursive);
#ifdef MD_HOST_DIR
    // A case that plays the program's match boots over its default host
    // folder too: its tuning files, the kick-off formations among them.
    CopyHostFolder(MD_HOST_DIR, s_Host->Path());
#endif
    ASSERT_TRUE(DVDSetRoot(s_Disc->Path().c_str()));
    ASSERT_TRUE(HostIOSetRoot(s_Host->Path().c_str()));
    ZKSetDisplayMode(ZK_DISPLAY_HEADLESS);
    OSSetFixedFrameMode(true, VI_RETRACE_HZ_60);
    Initialize();
    // The cases' matches are friendlies (the program selects a mode on
    // leaving the main menu).
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    s_Booted = true;
  }

  // A file on the disc, under its path as the game opens it.
  static void WriteDisc(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    s_Disc->Write(path, std::string(bytes.begin(), bytes.end()));
  }
  // A tuning file where the program reads tuning files from (the host folder
  // for the development program, the disc for the release one), under its
  // stored name (lower case, as both folders keep their files).
  static void WriteIni(const std::string& name, const std::string& text) {
    s_Host->Write(Stored(name), text);
    s_Disc->Write(Stored(name), text);
  }
  static void RemoveIni(const std::string& name) {
    std::error_code ec;
    std::filesystem::remove(*s_Host / Stored(name), ec);
    std::filesystem::remove(*s_Disc / Stored(name), ec);
  }
  static std::string Stored(const std::string& name) { return tools::wld::WldName(name); }

  // Writes "art/<name>.wld".
  static void WriteWorldFile(const std::string& name, const tools::wld::WldFile& file) {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> errors;
    ASSERT_TRUE(tools::wld::WldWrite(file, &bytes, &errors)) << (errors.empty() ? "" : errors.front());
    WriteDisc("art/" + name + ".wld", bytes);
  }

  // Writes "art/<name>.glg" holding the models and loads it.
  static glModel* LoadModels(const std::string& name, const std::vector<tools::glg::GlgModel>& models) {
    tools::glg::GlgFile file;
    file.groups.emplace_back();
    file.groups[0].models = models;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> errors;
    EXPECT_TRUE(tools::glg::GlgWrite(file, &bytes, &errors));
    WriteDisc("art/" + name + ".glg", bytes);
    return glLoadModel((name + ".glg").c_str(), nullptr);
  }

  static inline bool s_Booted = false;
  static inline ScratchFolder* s_Disc = nullptr;
  static inline ScratchFolder* s_Host = nullptr;
};

// A model of one box of the side.
inline tools::glg::GlgModel BoxModel(const std::string& name, float size) {
  return tools::glg::GlgModel{name, {tools::glg::GlgBox(size)}};
}

inline tools::wld::Matrix At(float x, float y, float z) { return tools::wld::Translation(x, y, z); }

}  // namespace worldtest
