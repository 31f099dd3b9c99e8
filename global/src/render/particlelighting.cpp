// The lighting hook of model particles.
#include "global/src/render/particlelighting.h"

glModel* cb_ParticleLighting(glModel* model) {
  // Particle models take the world's effect lights once the world lighting
  // is in; meanwhile they keep their own constant colour.
  return model;
}
