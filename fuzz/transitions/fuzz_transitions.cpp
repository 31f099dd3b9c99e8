// Fuzz target: arbitrary bytes read as a transitions file, every name read
// started and run for a few frames (drawn into the views), then every
// transition deleted.  The input is copied into an exact-size buffer, so a
// read past it is caught.  No disc is set: model blocks load nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/transitions/screentransition.h"
#include "engine/global/src/transitions/transitionsounds.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmemory.h"

// The game's step sounds play nothing here.
namespace TransitionSounds {
void PlayStepSound(const char*, f32) {}
void StopStepSound(const char*) {}
}  // namespace TransitionSounds

namespace {

struct Callback : ScreenTransitionCallback {};

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  tzInitMemory();
  if (!glxInitMemory()) std::abort();
  gl_StateStartup();
  gl_MatrixStartup();
  gl_ViewStartup();
  glInventory.Create();
}

// A frame's end: the views emptied and both frame pools given back.
void EndFrame() {
  gl_ViewReset();
  glplatFrameAllocNextFrame();
  glplatFrameAllocNextFrame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  std::vector<char> buffer(data, data + size);
  ScreenTransitionManager::CreateInstance();
  ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  Callback callback;
  manager->m_pCallback = &callback;
  manager->AddTransitions(buffer.empty() ? nullptr : buffer.data(), buffer.size());
  for (s32 i = 0; i < manager->m_Transitions.size(); ++i) {
    manager->EnableRandomTransition(manager->m_Transitions[i].c_str());
    for (int frame = 0; frame < 4; ++frame) {
      manager->Render(frame == 0 ? 0.0f : 0.3f);
      EndFrame();
    }
  }
  manager->DeleteAllTransitions();
  ScreenTransitionManager::DestroyInstance();
  return 0;
}
