// The match time as the audio reads it (interim).
#include "global/src/audio/matchclock.h"

#include "global/src/ai/game.h"

namespace Audio {

namespace {
// The match's fixed update.
constexpr f32 kMatchUpdateSeconds = 1.0f / 50.0f;
}  // namespace

f32 GetGameTime() { return g_pGame != nullptr ? g_pGame->m_nUpdates * kMatchUpdateSeconds : 0.0f; }

}  // namespace Audio
