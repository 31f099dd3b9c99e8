// The questions the match's bodies ask of the match's ball and characters.
#include "global/src/physics/physicshelpers.h"

#include "global/src/ai/game.h"

namespace physicshelpers {

bool IsFielder(const cCharacter* c) { return c != nullptr && c->GetClassType() == FIELDER; }

bool IsSuperShotInFlight(const cBall* ball) {
  return ball != nullptr && Running(ball->m_tShotTimer) && ball->mbIsShootToScoreShot;
}

}  // namespace physicshelpers
