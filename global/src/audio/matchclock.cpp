// The match clock and state as the audio reads them (interim).
#include "global/src/audio/matchclock.h"

#include "global/src/ai/game.h"

namespace Audio {

namespace {
// The match's fixed update.
constexpr f32 kMatchUpdateSeconds = 1.0f / 50.0f;
bool s_bInPlay = true;
bool s_bOver = false;
}  // namespace

f32 GetGameTime() { return g_pGame != nullptr ? g_pGame->m_nUpdates * kMatchUpdateSeconds : 0.0f; }
bool IsMatchInPlay() { return s_bInPlay; }
bool IsMatchOver() { return s_bOver; }

void SetMatchState(bool inPlay, bool over) {
  s_bInPlay = inPlay;
  s_bOver = over;
}

}  // namespace Audio
