// The match clock as the overlays read it (interim, see the header).
#include "global/src/fe/overlay/overlaymatch.h"

#include "global/src/ai/game.h"

f32 g_fOverlayGameTime = 0.0f;

f32 OverlayGetGameTime() { return g_pGame != nullptr ? g_fOverlayGameTime : 0.0f; }

f32 OverlayGetGameDuration() { return g_pGame != nullptr ? g_pGame->m_fGameDuration : 0.0f; }

f32 OverlayGetNormalizedGameTime() {
  const f32 length = OverlayGetGameDuration();
  return length > 0.0f ? OverlayGetGameTime() / length : 0.0f;
}
