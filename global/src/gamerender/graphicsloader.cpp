// The match's graphics loader.
#include "global/src/gamerender/graphicsloader.h"

#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glframe.h"
#include "global/src/render/projectedshadow.h"

bool GraphicsLoader::StartLoad(LoadingManager*) {
  // Each step reports its own failure; the match goes on without what is
  // missing (an effect of a group that did not load starts nothing).
  glLoadModel(GRAPHICS_DEBUG_MODELS, nullptr);
  glLoadModel(GRAPHICS_EFFECT_MODELS, nullptr);
  glLoadTextureBundle(GRAPHICS_EFFECT_TEXTURES);
  ShadowStartup();
  EmissionManager::Startup(GLV_Particles);
  fxLoadTemplateBundle(GRAPHICS_EFFECT_TEMPLATES);
  fxLoadGroupBundle(GRAPHICS_EFFECT_GROUPS);
  fxParticleStartup(FX_MATCH_PARTICLE_COUNT);
  return true;
}

GraphicsLoader TheGraphicsLoader;
