// Fuzz target: the crowd's picture strips and the big screen's clips over
// arbitrary bundles, read from the disc as a match reads them.  For each input
// a match's crowd texture and sixteen frame textures are made, the input is
// written as a strip and as a clip, both are loaded and serviced to their
// completions, the clip is played through its frames, and then both are
// loaded again and land after the match is gone.  A resource mark around each
// input gives the memory back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gamerender/jumbotron.h"
#include "sdk/dvd/dvd.h"

namespace {

std::string g_DiscFolder;

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(g_DiscFolder, ec);
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  tzInitMemory();
  tzInitFileSystem();
  if (!glxInitMemory()) std::abort();
  glxInitTex();
  gl_StateStartup();
  gl_ConstantStartup();
  char disc[] = "/tmp/md_fuzz_screens_XXXXXX";
  if (mkdtemp(disc) == nullptr) std::abort();
  g_DiscFolder = disc;
  std::atexit(RemoveFolder);
  std::filesystem::create_directories(g_DiscFolder + "/art/crowd");
  std::filesystem::create_directories(g_DiscFolder + "/art/jumbotron");
  DVDSetRoot(disc);
  if (!tzSelectFileSystem(eLB_DVDOPEN)) std::abort();
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* out = std::fopen((g_DiscFolder + "/" + path).c_str(), "wb");
  if (out == nullptr) std::abort();
  if (size != 0) std::fwrite(data, 1, size, out);
  std::fclose(out);
}

void ServiceReads() {
  for (int i = 0; i < 100000 && s_pAsyncManager->m_activeEntryList != nullptr; ++i) tzServiceFileSystem();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size > 0xFFFFFFFFu) return 0;
  Write("art/crowd/happy.glt", data, size);
  Write("art/crowd/idle.glt", data, size);
  Write("art/jumbotron/goal.glt", data, size);
  CrowdManager& crowd = CrowdManager::instance;
  Jumbotron& screen = Jumbotron::instance;

  const u64 mark = glplatResourceMark();
  crowd.Initialize();
  screen.Initialize();
  crowd.SetState(Crowd_Excited);
  screen.m_AnimationClass = Jumbo_Goal;
  screen.BeginLoad();
  ServiceReads();
  screen.BeginPlaying();
  for (int frame = 0; frame < 20; ++frame) {
    screen.Update(0.1f);
    crowd.Update(0.15f);
  }
  glx_GetTex(screen.m_CurrentTexture, false, false);
  glx_GetTex(crowd.GetTextureHandle(0), false, false);

  // Loaded again, landing after the match's textures are gone.
  crowd.SetState(Crowd_Idle);
  screen.StopPlaying();
  screen.BeginLoad();
  glplatResourceRelease(mark);
  ServiceReads();
  screen.Reset();

  if (glx_GetTexMarkerLevel() != 0) std::abort();
  if (glx_SetLoadCallback(nullptr) != nullptr) std::abort();
  return 0;
}
