// The developer's particle aids: the quick-effect preview and the particle count.
#include "global/src/main/particledebug.h"

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/game.h"
#include "sdk/os/os.h"

// Plays one particle system from a template file on request and prints the live particle count.
// UpdateQuickEffect looks for a request, replaces a running preview with a newly loaded one, then
// places, steps and draws it. The system and template pointers are both null while no preview
// runs. The count does not depend on the preview and is built into both programs; the preview
// exists only outside the release program.
bool g_bDisplayNumParticles = false;

#if !TZ_RELEASE
bool g_bQuickEffect = false;
bool g_bQuickBall = false;
tzVector3 g_vQuickPosition = {0.0f, 0.0f, 1.0f};
tzVector3 g_vQuickVelocity = {0.0f, 0.0f, 0.0f};

namespace {

EffectsTemplate* s_pQuickTemplate = nullptr;
ParticleSystem* s_pQuickSystem = nullptr;
bool s_bQuickHostCacheRefreshed = false;

// The system goes before the template it was built from. Nulling both pointers lets
// StartQuickEffect call this first every time, whether or not a preview runs.
void DestroyQuickEffect() {
  delete s_pQuickSystem;
  s_pQuickSystem = nullptr;
  fxFreeTemplate(s_pQuickTemplate);
  s_pQuickTemplate = nullptr;
}

bool QuickEffectRequested() {
  // The switch is used up before the pad is read, so setting it once starts one preview.
  if (g_bQuickEffect) {
    g_bQuickEffect = false;
    return true;
  }
  cGlobalPad* pad = cPadManager::GetPad(0);
  return pad != nullptr && pad->JustPressed(PAD_TOGGLE_TWEAKER, true) && pad->GetPressure(PAD_AIM, true) > 0.8f;
}

void StartQuickEffect() {
  DestroyQuickEffect();
  if (!s_bQuickHostCacheRefreshed) {
    unsigned long size = 0;
    // Read once per run and freed at once; nothing here uses the contents.
    tzFree(tzLoadEntireFile("art/global.glt", &size, 32, AllocateEnd));
    s_bQuickHostCacheRefreshed = true;
  }
  s_pQuickTemplate = fxLoadSingleTemplate("../effects/qs_effect.txt");
  if (s_pQuickTemplate == nullptr) s_pQuickTemplate = fxLoadSingleTemplate("effects/qs_effect.txt");
  if (s_pQuickTemplate == nullptr) {
    OSReport("quick effect: neither ../effects/qs_effect.txt nor effects/qs_effect.txt could be read\n");
    return;
  }
  s_pQuickSystem = new ParticleSystem(s_pQuickTemplate, nullptr);
}

}  // namespace

void UpdateQuickEffect(float dt) {
  if (QuickEffectRequested()) StartQuickEffect();
  if (s_pQuickSystem == nullptr) return;
  if (g_bQuickBall && g_pBall != nullptr) {
    // Only z is offset: a ball at (3, 4, 0.5) with the default offset of 1 puts the preview at (3,
    // 4, 1.5).
    s_pQuickSystem->m_vPosition = g_pBall->m_v3Position;
    s_pQuickSystem->m_vPosition.z += g_vQuickPosition.z;
    s_pQuickSystem->m_vVelocity = {0.0f, 0.0f, 0.0f};
  } else {
    s_pQuickSystem->m_vPosition = g_vQuickPosition;
    s_pQuickSystem->m_vVelocity = g_vQuickVelocity;
  }
  s_pQuickSystem->m_vForward = {0.0f, 0.0f, 1.0f};
  s_pQuickSystem->UpdateCoordSys();
  // A finished system is freed before the draw, and the null pointer makes the next frame return
  // early.
  if (!s_pQuickSystem->Update(dt)) {
    DestroyQuickEffect();
    return;
  }
  s_pQuickSystem->RenderAllParticles(GLV_Particles);
}
#endif


void DrawParticleCount() {
  if (!g_bDisplayNumParticles) return;
  glFontBegin(/*shadow=*/false);
  glFontPrintf(GLV_Debug, 0.0f, 0.0f, "#Particles(%d)", int(fxNumParticlesActive()));
  glFontEnd();
}
