// The lighting hook of model particles: what match rendering does to a lit
// particle model before it is drawn.
#pragma once

#include "engine/global/src/gl/glmodel.h"

// ---- the hook ------------------------------------------------------------------------

// ParticleSystem::m_LightingCallback while a match plays: the model to draw
// for a lit particle model.  Until the world lighting lights particles, the
// model is drawn as it is.
glModel* cb_ParticleLighting(glModel* model);
