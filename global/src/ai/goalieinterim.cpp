// Interim: the goalkeeper's entries that its saves, super-shot defence,
// distribution, interceptions, pursuits and loose-ball play will fill.  Each
// stand-in changes nothing (a test answers no, an entry leaves the keeper in
// its state), so that the keeper positions and moves by its own rules and
// never leaves positioning for another state; the one exception is the
// distribution, which passes at once so that a keeper holding the ball gives
// it back to play.  Each section is replaced by the part of the keeper it
// names.
#include "global/src/ai/ball.h"
#include "global/src/ai/goalie.h"

// ---- the loose-ball clip tables (replaced by the keeper's loose-ball play) -------------------

LooseBallInfo* LooseBallAnims::mpLooseBallInfo = nullptr;
u32 LooseBallAnims::muNumLooseBallAnims = 0;
LooseBallInfo LooseBallAnims::mTrapBallInfo;

void LooseBallAnims::Init(cPlayer*) {}

// ---- collisions (replaced by the save execution and the keeper's pursuits) -------------------

// Every ball rebounds off the keeper.
bool Goalie::PreCollideWithBallCallback(const dContact&) { return true; }
void Goalie::CollideWithBallCallback(cBall* pBall) { cPlayer::CollideWithBallCallback(pBall); }
void Goalie::CollideWithCharacterCallback(CollisionPlayerPlayerData* pData) {
  cPlayer::CollideWithCharacterCallback(pData);
}

// ---- saves (replaced by the save execution) --------------------------------------------------

void Goalie::InitActionSaveSetup(bool) {}
void Goalie::ActionSaveSetup(float) {}
void Goalie::ActionSaveReposition(float) {}
void Goalie::InitActionSave() {}
void Goalie::ActionSave(float) {}
void Goalie::InitActionChipShotStumble() {}
void Goalie::ActionChipShotStumble(float) {}
void Goalie::InitActionDiveRecover() {}
void Goalie::ActionDiveRecover(float) {}
void Goalie::PlayBlendedAnims(f32, int) {}
bool Goalie::IsCloseToPlane(const tzVector3&, const tzVector3&, f32) { return false; }

// ---- super shots (replaced by the super-shot defence) ------------------------------------------

void Goalie::InitActionSTSSetup() {}
void Goalie::ActionSTSSetup(float) {}
void Goalie::InitActionSTS() {}
void Goalie::ActionSTS(float) {}
void Goalie::InitActionSTSRecover() {}
void Goalie::ActionSTSRecover(float) {}
void Goalie::InitActionSTSAttackSetup(f32) {}
void Goalie::ActionSTSAttackSetup(float) {}
void Goalie::InitActionSTSAttack() {}
void Goalie::ActionSTSAttack(float) {}
bool Goalie::CheckForSTSAttack() { return false; }

// ---- distribution, interceptions, the ball carrier, pounce and crouch, loose balls
// (replaced by the keeper's distribution, interceptions and loose-ball play) ----------------------

// The keeper passes at once to its best pass target and goes back to
// positioning.
void Goalie::InitActionPass(bool) {
  cPlayer* target = DoFindBestPassTarget(false, false);
  if (GetBall() != nullptr) {
    if (target != nullptr)
      DoRegularPassing(target, false, false);
    else
      ReleaseBall();
  }
  InitActionMove();
}
void Goalie::ActionPass(float) {}
void Goalie::ActionPassIntercept(float) {}
bool Goalie::CanInterceptPass() { return false; }
bool Goalie::IsOpponentBallCarrierInRange(f32) { return false; }
f32 Goalie::IsSoloBreakaway() { return 0.0f; }
void Goalie::ActionPursueBallCarrier(float) {}
void Goalie::InitActionPreCrouch() {}
void Goalie::ActionPreCrouch(float) {}
void Goalie::InitActionPursueBallPounce() {}
void Goalie::ActionPursueBallPounce(float) {}
bool Goalie::IsWithinPounceRange() { return false; }
bool Goalie::IsLooseBallClose(f32) { return false; }
bool Goalie::CheckForLooseBallShotInProgress() { return false; }
void Goalie::InitActionLooseBallSetup() {}
void Goalie::ActionLooseBallSetup(float) {}
void Goalie::ActionLooseBallCatch(float) {}
void Goalie::InitActionLooseBallPickup(f32, bool) {}
void Goalie::ActionLooseBallPickup(float) {}
void Goalie::InitActionLooseBallPursueBouncing(const tzVector3&, f32) {}
void Goalie::ActionLooseBallPursueBouncing(float) {}
void Goalie::InitActionLooseBallPursueRolling() {}
void Goalie::ActionLooseBallPursueRolling(float) {}
void Goalie::ActionSnapBall(float) {}
