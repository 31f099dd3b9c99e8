// The match's graphics loader: the first load step on the way from the front
// end into a match, which loads the shared graphics and effects data.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/loadingmanager.h"

// ---- constants ------------------------------------------------------------------------

// What the step loads (model and texture files under the GL layer's "art/").
constexpr const char* GRAPHICS_DEBUG_MODELS = "debug/debug.glg";
constexpr const char* GRAPHICS_EFFECT_MODELS = "effects/meshes.glg";
constexpr const char* GRAPHICS_EFFECT_TEXTURES = "effects/effects.glt";
constexpr const char* GRAPHICS_EFFECT_TEMPLATES = "art/effects/templates.fx";
constexpr const char* GRAPHICS_EFFECT_GROUPS = "art/effects/scripts.fx";

// ---- the loader -------------------------------------------------------------------------

class GraphicsLoader : public Loader {
public:
  // Does all of its work at once and answers true: the models, the effects'
  // textures, the shadow renderer, the emission manager on the particle view,
  // the effects' templates and groups, and the particle pool.
  bool StartLoad(LoadingManager* manager) override;
};

// Queued first by the transition into match play.
extern GraphicsLoader TheGraphicsLoader;
