// The developer's particle aids in the game frame: the quick-effect preview
// (development program) and the live particle count on screen.  The particle
// task runs them after the emission manager; their switches are rows of the
// frame tasks' "Render" tweak table.
#pragma once

#include "engine/global/src/math/vector.h"

#if !TZ_RELEASE
// The quick-effect preview: one particle system from the template file
// "../effects/qs_effect.txt" on the host (or "effects/qs_effect.txt"), started
// again each time it is asked for.
// Asks for the preview once (the switch clears itself).
extern bool g_bQuickEffect;
// The preview follows the ball, raised by g_vQuickPosition.z.
extern bool g_bQuickBall;
// Where the preview stands when it does not follow the ball, and how it moves.
extern tzVector3 g_vQuickPosition;
extern tzVector3 g_vQuickVelocity;

// Once a frame: starts the preview when the switch or pad 0 asks for it (the
// tweaker toggle pressed with the aim trigger past 0.8), moves it, updates it
// and draws it; a preview whose system ends is freed.
void UpdateQuickEffect(float dt);
#endif

// Shows the live particle count at the top left of the debug view.
extern bool g_bDisplayNumParticles;

// Once a frame: the particle count, when it is switched on.
void DrawParticleCount();
