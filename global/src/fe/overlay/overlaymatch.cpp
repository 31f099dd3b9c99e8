// The match clock as the overlays read it.
#include "global/src/fe/overlay/overlaymatch.h"

#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"

f32 OverlayGetGameTime() { return g_pGame != nullptr ? g_pGame->GetGameTime() : 0.0f; }

// Needs both the match and its tuning; a match without tuning reads as 0, so a caller that divides
// by this must check it first.
f32 OverlayGetGameDuration() {
  return g_pGame != nullptr && g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fGameDuration : 0.0f;
}

f32 OverlayGetNormalizedGameTime() { return g_pGame != nullptr ? g_pGame->GetNormalizedGameTime() : 0.0f; }
