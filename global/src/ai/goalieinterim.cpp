// Interim: the goalkeeper's super-shot defence.  Each stand-in changes
// nothing (a test answers no, an entry leaves the keeper in its state), so
// that the keeper positions, moves and saves by its own rules; the exception
// is the stun of a parry, which is waited out.  All of it is replaced by the
// keeper's super-shot defence.
#include "global/src/ai/ball.h"
#include "global/src/ai/goalie.h"

void Goalie::HandleSTSContact(cBall*) {}
// The swat back of a super shot and the whack of its shooter.
void Goalie::HandleSTSSwat() {}
void Goalie::WhackSTSPlayer(cPlayer*) {}

void Goalie::InitActionSTSSetup() {}
void Goalie::ActionSTSSetup(float) {}
void Goalie::InitActionSTS() {}
void Goalie::ActionSTS(float) {}
void Goalie::InitActionSTSRecover() {}
// The stun of a standing parry (the super-shot defence's recovery replaces
// it): the keeper waits it out and goes back to positioning.
void Goalie::ActionSTSRecover(float dt) {
  mfWaitTime -= dt;
  if (mfWaitTime <= 0.0f) InitActionMove();
}
void Goalie::InitActionSTSAttackSetup(f32) {}
void Goalie::ActionSTSAttackSetup(float) {}
void Goalie::InitActionSTSAttack() {}
void Goalie::ActionSTSAttack(float) {}
bool Goalie::CheckForSTSAttack() { return false; }
