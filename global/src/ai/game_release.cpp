// The release program's match object: the perfect pass's slow motion.
#include "global/src/ai/ball.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"

void cGame::DoPerfectPassSlowDown() {
  if (g_pBall == nullptr || !g_pBall->mbIsPerfectPass || m_pGameTweaks == nullptr) return;
  FixedUpdateClock::mTimeScale = m_pGameTweaks->fPerfectPassSlowMo;
  GameEvents::Raise(GE_RECEIVE_PASS);
  Audio::gWorldSFX.Play(Audio::WORLDSFX_FILTER_START, 100.0f, -1.0f, true, 100.0f);
  Audio::FadeFilterToFullStrength();
}
