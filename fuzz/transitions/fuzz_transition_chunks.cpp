// Fuzz target: the chunk files of a modelled transition.  A scratch disc
// holds the built disc's model set, animation and skeleton of the double-ball
// transition under the name "fuzz"; the input's first byte chooses which of
// the three the rest of the input replaces.  A "model" block of that name
// (outlined and lit, as the disc's) is read, started and run for a few frames
// drawn into the views, then deleted; the model store is emptied and a
// resource mark gives the graphics memory back, so every input loads its
// files afresh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/transitions/modeledtransition.h"
#include "engine/global/src/transitions/screentransition.h"
#include "engine/global/src/transitions/transitionsounds.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "fuzz/fuzz_graphics.h"
#include "fuzz/fuzz_scratch.h"
#include "sdk/dvd/dvd.h"

// The game's step sounds play nothing here.
namespace TransitionSounds {
void PlayStepSound(const char*, f32) {}
void StopStepSound(const char*) {}
}  // namespace TransitionSounds

namespace {

struct Callback : ScreenTransitionCallback {};

// The three files, in the order the first byte chooses them.
const char* const kFiles[] = {"/art/transitions/fuzz.glg", "/art/transitions/fuzz.sanim",
                              "/art/transitions/fuzz.shier"};
const char* const kDiscFiles[] = {"/art/transitions/double_ball.glg", "/art/transitions/double_ball.sanim",
                                  "/art/transitions/double_ball.shier"};

const char kBlock[] =
    "model fuzz_model\n"
    "  name fuzz\n"
    "  outline\n"
    "  outline_colour 16 16 16 255\n"
    "  light\n"
    "    ambient 110 110 110\n"
    "    directional -0.4 0.6 1   255 255 240\n"
    "    scale 0 1\n"
    "  end\n"
    "end\n";

std::string g_Folder;
std::string g_Valid[3];

std::string ReadFile(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) std::abort();
  std::string bytes;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.append(chunk, n);
  std::fclose(in);
  return bytes;
}

void WriteFile(const std::string& path, const char* bytes, std::size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) std::abort();
  if (size > 0) std::fwrite(bytes, 1, size, out);
  std::fclose(out);
}

void SetUpOnce() {
  if (!fuzzgraphics::StartOnce(fuzzgraphics::Drawing::kMatricesAndViews)) return;
  tzInitFileSystem();
  g_Folder = fuzzscratch::Folder("transition_chunks", {"art/transitions"});
  if (!DVDSetRoot(g_Folder.c_str()) || !tzSelectFileSystem(eLB_DVDOPEN)) std::abort();
  for (int i = 0; i < 3; ++i) g_Valid[i] = ReadFile(std::string(MD_DISC_DIR) + kDiscFiles[i]);
}

void EndFrame() {
  gl_ViewReset();
  glplatFrameAllocNextFrame();
  glplatFrameAllocNextFrame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size < 1 || size > (1u << 20)) return 0;
  const int replaced = data[0] % 3;
  for (int i = 0; i < 3; ++i) {
    const std::string path = g_Folder + kFiles[i];
    if (i == replaced)
      WriteFile(path, reinterpret_cast<const char*>(data + 1), size - 1);
    else
      WriteFile(path, g_Valid[i].data(), g_Valid[i].size());
  }

  const u64 mark = glplatResourceMark();
  glInventory.Create();
  ScreenTransitionManager::CreateInstance();
  ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  Callback callback;
  manager->m_pCallback = &callback;
  std::vector<char> text(kBlock, kBlock + sizeof kBlock - 1);
  manager->AddTransitions(text.data(), text.size());
  manager->EnableRandomTransition("fuzz_model");
  for (int frame = 0; frame < 6; ++frame) {
    manager->Render(frame == 0 ? 0.0f : 0.2f);
    EndFrame();
  }
  manager->DeleteAllTransitions();
  ScreenTransitionManager::DestroyInstance();
  g_ModelInventory.Clear();
  glInventory.Delete();
  glplatResourceRelease(mark);
  return 0;
}
