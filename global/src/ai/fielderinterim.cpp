// Interim stand-ins of the field player: what the play scripts, the actions
// of later work, the reception, the reactions, the power-ups and the
// developer tools will do once they come.  Each part is marked with the work
// that replaces it; until then a small play of its own answers when the
// desire machine is granted a thought under a play without a decision
// function (the offensive, defensive and loose-ball plays have their
// scripts), through the desires:
//  - in match play the head of its team's intercept order (or the target of a
//    pass) intercepts the ball, the others get in their formation places; the
//    carrier winds up a shot within FIELDER_SHOOTING_DISTANCE of the other
//    goal line, farther out passes to its best pass target when an opponent
//    field player comes within FIELDER_PRESSURE_DISTANCE, and otherwise runs
//    at the net; each desire takes its default duration.
#include <cmath>
#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/aisandbox.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/triggers/charactertriggers.h"
#include "global/src/world/stadium.h"

namespace {

f32 InterimDistXY(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// A teammate the interim play may pass to.
bool InterimPassable(const cFielder* passer, const cPlayer* target) {
  return target != nullptr && target != passer && target->IsFielderType();
}

}  // namespace

// ---- the play (interim: answers for a play without a decision function) ---------------------

bool cFielder::InPlay() {
  return g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
}

void cFielder::InterimDecide() {
  cBall* ball = g_pBall;
  if (!InPlay() || ball == nullptr || m_pTeam == nullptr) return;
  if (m_pBall != nullptr) {
    // Near the goal the carrier winds up a shot; farther out it passes when
    // an opponent field player presses it, else runs at the goal.
    const cNet* net = m_pTeam->GetOtherNet();
    const f32 lineX = net != nullptr ? net->m_v3NetLocation.x : (GetSide() == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X);
    if (std::fabs(lineX - m_v3Position.x) <= FIELDER_SHOOTING_DISTANCE) {
      InitDesire(FIELDERDESIRE_WINDUP_SHOT, 1.0f, 0.0f);
      return;
    }
    const cPlayer* opponent = GetClosestOpponentFielder();
    if (opponent != nullptr && InterimDistXY(opponent->m_v3Position, m_v3Position) <= FIELDER_PRESSURE_DISTANCE) {
      cPlayer* target = DoFindBestPassTarget(false, false);
      if (InterimPassable(this, target)) {
        InitDesire(FIELDERDESIRE_PASS, 1.0f, 0.0f, FuzzyVariant(target), FuzzyVariant(false));
        return;
      }
    }
    InitDesire(FIELDERDESIRE_RUN_TO_NET, 1.0f, 0.0f);
    return;
  }

  // The head of the intercept order and a pass's target go for the ball,
  // unless a teammate holds it; the rest take their formation places.
  const cPlayer* owner = ball->GetOwner();
  const bool teammateHasIt = owner != nullptr && owner->IsOnSameTeam(this);
  if (!teammateHasIt && (m_pTeam->m_pBallInterceptOrderedFielders[0] == this || ball->m_pPassTarget == this)) {
    InitDesire(FIELDERDESIRE_INTERCEPT_BALL, 1.0f, 0.0f);
    return;
  }
  InitDesire(FIELDERDESIRE_GET_IN_POSITION, 1.0f, 0.0f);
}

// ---- steering the interim play ---------------------------------------------------------------

u16 cFielder::FacingToward(const tzVector3& v3Target) const {
  const f32 dx = v3Target.x - m_v3Position.x, dy = v3Target.y - m_v3Position.y;
  if (dx * dx + dy * dy <= 1e-6f) return m_aActualFacingDirection;
  tzPolar polar;
  tzCartesianToPolar(polar, dx, dy);
  return polar.a;
}

// ---- the release program's state queries (interim until the release field player comes) ------------------------------------------

bool cFielder::CanReceivePass() const { return !IsFrozen() && !IsFallenDown(0.0f); }

bool cFielder::ShouldILeadPass() const { return m_eActionState == ACTION_RUNNING; }

// ---- the play and the developer tools (interim) --------------------------------------------------------

#if !TZ_RELEASE
// Interim (until the AI sandbox comes): no test drives a field player.
bool AISandbox::UpdateFielder(float dt, cFielder* pFielder) { return false; }
#endif
