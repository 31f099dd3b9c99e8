// The teams: slots and orderings, the team AI (situation, roles, marks,
// intercept times), the pads, the power-up meter and queue, the kick-off
// places and the difficulty.
#include "engine/global/src/math/vector.h"
#include "global/src/ai/team.h"

#include <cmath>
#include <cstdio>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/solvers.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/ai/aiplay.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/teamscripts.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/spacesearch.h"
#include "global/src/db/gameinfo.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// Indexed by m_nSide, 0 for home and 1 for away. GetOtherTeam reads this array, so it returns null
// until the other side has been entered.
cTeam* g_pTeams[2] = {};
cTeam* g_pCurrentlyUpdatingTeam = nullptr;

f32 g_fRoleActiveTime = 0.33f;
f32 g_fMarkActiveTime = 0.3f;
f32 g_fInterceptActiveTime = 1.0f / 30.0f;
// This and the carrier bonus multiply a distance to the goal, so values below 1 make a player rank
// as if closer. A captain with the ball 10 units out counts as 10 x 0.96 x 0.92, about 8.83.
f32 g_fCaptainBonus = 0.96f;
f32 g_fBallCarrierBonus = 0.92f;
// Above 1 because it lengthens a distance: a frozen player 5 units from an opponent is costed as
// if 6 away.
f32 g_fMarkIncapacitatedPenalty = 1.2f;
const u16 g_aNeutralPlayerFacingDirections[g_nNumPlayersPerTeam] = {0, 0, 0, 0, 0};
const u16 g_aAdvantagePlayerFacingDirections[g_nNumPlayersPerTeam] = {0xB4, 0xB4, 0xB4, 0xB4, 0};

bool gbEndlessPowerups = false;
#if !TZ_RELEASE
s32 g_ePowerups = 0;
bool g_bDisplayRoleNames = false;
bool g_bDisplayMarkTargets = false;
bool g_bDisplayDesiredPositions = false;
bool g_bDrawShotScore = false;
bool g_bDisplaySituation = false;
#endif
f32 gfNetWidth = NET_DEFAULT_WIDTH;
f32 gfNetHeight = NET_DEFAULT_HEIGHT;
f32 gfNetPostRadius = NET_DEFAULT_POST_RADIUS;
f32 gfNetPostOffsetFromGoalLine = NET_DEFAULT_POST_OFFSET;

namespace {

#if !TZ_RELEASE
// The developer menu's endless power-ups, by choice: kind and count.
const tPowerupSlot kTeamEndlessPowerups[] = {
    {POWER_UP_GREEN_SHELL, 3}, {POWER_UP_GREEN_SHELL, 1},  {POWER_UP_FREEZE_SHELL, 3}, {POWER_UP_FREEZE_SHELL, 1},
    {POWER_UP_RED_SHELL, 3},   {POWER_UP_RED_SHELL, 1},    {POWER_UP_QUILLO_SHELL, 3}, {POWER_UP_QUILLO_SHELL, 1},
    {POWER_UP_BANANA, 3},      {POWER_UP_BANANA, 1},       {POWER_UP_BLASTIK, 3},      {POWER_UP_BLASTIK, 1},
    {POWER_UP_STAR, 1},        {POWER_UP_MUSHROOM, 1},     {POWER_UP_GRINDEL, 1},
};
constexpr int kTeamNumEndlessPowerups = sizeof(kTeamEndlessPowerups) / sizeof(kTeamEndlessPowerups[0]);

// The developer menu's "Team" rows.
TweakCFunc s_TeamReloadAll = {0, &ReLoadDifficultyTweaks};
TweakCFunc s_TeamSaveHome = {0, &SaveHomeSkillz};
TweakCFunc s_TeamSaveAway = {0, &SaveAwaySkillz};
constexpr f32 kTeamTimeMax = 5.0f;
constexpr f32 kTeamTimeStep = 0.01f;
}  // namespace

// The menu "Team", registered with the AI's other tables (aistatics.cpp).
extern const Tweakable team_tweaks[] = {
    {TWEAK_Title, nullptr, "Team", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bDisplayRoleNames, "Display Role Names", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDisplayMarkTargets, "Display Mark Targets", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDisplayDesiredPositions, "Display Desired Positions", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDrawShotScore, "Draw Shot Score", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDisplaySituation, "Display Situation", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &g_fRoleActiveTime, "Role Active Time", 0.0f, kTeamTimeMax, kTeamTimeStep, nullptr},
    {TWEAK_Float, &g_fMarkActiveTime, "Mark Active Time", 0.0f, kTeamTimeMax, kTeamTimeStep, nullptr},
    {TWEAK_Float, &g_fInterceptActiveTime, "Intercept Active Time", 0.0f, kTeamTimeMax, kTeamTimeStep, nullptr},
    {TWEAK_Float, &g_fCaptainBonus, "Captain Bonus", 0.0f, 2.0f, kTeamTimeStep, nullptr},
    {TWEAK_Float, &g_fBallCarrierBonus, "Ball Carrier Bonus", 0.0f, 2.0f, kTeamTimeStep, nullptr},
    {TWEAK_Float, &g_fMarkIncapacitatedPenalty, "Mark Incapacitated Penalty", 0.0f, 5.0f, kTeamTimeStep, nullptr},
    {TWEAK_Title, nullptr, "Powerups", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gbEndlessPowerups, "Infinite", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &g_ePowerups, "Current", 0.0f, static_cast<f32>(kTeamNumEndlessPowerups - 1), 1.0f, nullptr},
    {TWEAK_Title, nullptr, "Team Skillz", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gbInterpolateDifficulty, "Interpolate Difficulty", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Enum, &g_TeamDifficultyOverride[0], "Home Skill", 0.0f, static_cast<f32>(NUM_DIFFS - 1), 1.0f,
     const_cast<const char**>(g_sTeamSkillNames)},
    {TWEAK_Enum, &g_TeamDifficultyOverride[1], "Away Skill", 0.0f, static_cast<f32>(NUM_DIFFS - 1), 1.0f,
     const_cast<const char**>(g_sTeamSkillNames)},
    {TWEAK_Func, &s_TeamReloadAll, "Reload All", 0.0f, 1.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_TeamSaveHome, "Save Home", 0.0f, 1.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_TeamSaveAway, "Save Away", 0.0f, 1.0f, 0.0f, nullptr},
};
extern const int team_tweaks_count = static_cast<int>(sizeof(team_tweaks) / sizeof(team_tweaks[0]));

namespace {
#endif

// The award when the meter fills: the kind put into the team's first empty
// queue slot (defined with the power-ups, powerupthrow.cpp).
ePowerUpType TeamAwardPowerup(cTeam* team) { return PowerupBase::AwardPowerup(team); }

bool TeamTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }

// These states mark a player who is really set to take a pass. AssignSituation and
// IsStrategicBallOwner both rely on this list, so a new receiving state has to be added here.
bool TeamIsReceivingDesire(eFielderDesireState desire) {
  return desire == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE || desire == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN ||
         desire == FIELDERDESIRE_ONETIMER;
}

// The ground distance from the player to the nearest point of the net's
// mouth (the net's location with y brought within half the net's width).
f32 TeamDistanceToNetMouth(const cPlayer* p, const cNet* net) {
  // Without a net each player measures 0, so a sort on this distance sees them as equal.
  if (net == nullptr) return 0.0f;
  const f32 half = cNet::m_fNetWidth * 0.5f;
  f32 y = p->m_v3Position.y;
  if (y < net->m_v3NetLocation.y - half) y = net->m_v3NetLocation.y - half;
  if (y > net->m_v3NetLocation.y + half) y = net->m_v3NetLocation.y + half;
  const f32 dx = p->m_v3Position.x - net->m_v3NetLocation.x;
  const f32 dy = p->m_v3Position.y - y;
  // With a mouth 6 wide centred at y = 0, a player 4 units out at y = 6 is measured to y = 3:
  // sqrt(16 + 9) = 5.
  return std::sqrt(dx * dx + dy * dy);
}

int TeamCompare(f32 a, f32 b) { return a < b ? -1 : (a > b ? 1 : 0); }

// An unstable quicksort of the four field-player orderings (middle pivot,
// Hoare partition): equal elements may change places.
using tTeamCompare = int (*)(cFielder* const*, cFielder* const*);
void TeamQuickSort(cFielder** a, int lo, int hi, tTeamCompare compare) {
  while (lo < hi) {
    // The pivot is copied out of the array because the swaps below can move its entry while it is
    // still being compared against.
    cFielder* const pivot = a[lo + (hi - lo) / 2];
    int i = lo;
    int j = hi;
    while (i <= j) {
      while (compare(&a[i], &pivot) < 0) ++i;
      while (compare(&a[j], &pivot) > 0) --j;
      if (i <= j) {
        cFielder* swap = a[i];
        a[i] = a[j];
        a[j] = swap;
        ++i;
        --j;
      }
    }
    // Recurses into the shorter part and loops on the longer one, which keeps the recursion
    // shallow.
    if (j - lo < hi - i) {
      TeamQuickSort(a, lo, j, compare);
      lo = i;
    } else {
      TeamQuickSort(a, i, hi, compare);
      hi = j;
    }
  }
}

// Sorts the four entries when all are there (a team still being made keeps
// its order).
void TeamSortFielders(cFielder** a, tTeamCompare compare) {
  // The comparison functions dereference their entries without a test, so one empty entry has to
  // stop the whole sort.
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
    if (a[i] == nullptr) return;
  TeamQuickSort(a, 0, g_nNumFieldersPerTeam - 1, compare);
}

cFielder* TeamAsFielder(cPlayer* p) { return p != nullptr && p->IsFielderType() ? static_cast<cFielder*>(p) : nullptr; }

// A field player out of play for the marks: frozen, or on the ground before
// that get-up frame.
bool TeamIsIncapacitated(const cFielder* f) {
  return TeamTimerRunning(f->m_tFrozenTimer) || f->IsFallenDown(TEAM_MARK_FALLEN_FRAME);
}

eDifficultyID TeamCurrentDifficulty(int side) {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  // Falls back to medium while no game info manager exists. The mask keeps the index at 0 or 1.
  return info != nullptr ? info->mCurrentDifficulty[side & 1] : DIFF_MEDIUM;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------

cTeam::cTeam(int side) : m_nSide(side), m_pNet(new cNet(side)) {
  gfNetWidth = cNet::m_fNetWidth;
  gfNetHeight = cNet::m_fNetHeight;
  gfNetPostRadius = cNet::m_fNetPostRadius;
  gfNetPostOffsetFromGoalLine = cNet::m_fNetPostOffsetFromGoalLine;
  Config& config = Config::Global();
  gbNoGoals = config.Get<bool>("no_goals", false);
  m_pFormationManager = new FormationManager(this);
  SetDifficulty(TeamCurrentDifficulty(side));
  gbEndlessPowerups = config.Get<bool>("infinite_powerups", false);
}

// ---- players ----------------------------------------------------------------------------

cPlayer* cTeam::GetPlayer(int nIndex) const {
  TZ_ASSERT(nIndex < g_nNumPlayersPerTeam);
  // The assert covers only the upper bound; this test also turns a negative index into null.
  return nIndex >= 0 && nIndex < g_nNumPlayersPerTeam ? m_pPlayers[nIndex] : nullptr;
}

cFielder* cTeam::GetFielder(int nIndex) const {
  TZ_ASSERT(nIndex < g_nNumFieldersPerTeam);
  // The cast relies on the first four slots holding field players. The goalkeeper has the last
  // slot and is out of range here.
  return nIndex >= 0 && nIndex < g_nNumFieldersPerTeam ? static_cast<cFielder*>(m_pPlayers[nIndex]) : nullptr;
}

cPlayer* cTeam::GetCaptain() const {
  cPlayer* pCaptain = m_pPlayers[0];
  TZ_ASSERT(pCaptain);
  return pCaptain;
}

void cTeam::SetPlayer(cPlayer* pPlayer, int nIndex) {
  TZ_ASSERT(nIndex < g_nNumPlayersPerTeam);
  if (nIndex < 0 || nIndex >= g_nNumPlayersPerTeam) return;
  m_pPlayers[nIndex] = pPlayer;
  // Both orderings start in slot order so that the first sort has all four entries. Once they have
  // been sorted an index no longer matches its slot, and setting a single slot then could leave
  // one player listed twice and another missing.
  if (nIndex < g_nNumFieldersPerTeam) {
    m_pAIOrderedFielders[nIndex] = static_cast<cFielder*>(pPlayer);
    m_pBallInterceptOrderedFielders[nIndex] = static_cast<cFielder*>(pPlayer);
  }
}

cFielder* cTeam::GetStriker() const {
  TZ_ASSERT(m_pAIOrderedFielders[ROLE_STRIKER]);
  // The ordering is indexed by role, so this is whoever the last AssignRoles put in that place,
  // not a fixed player.
  return m_pAIOrderedFielders[ROLE_STRIKER];
}

cFielder* cTeam::GetMidfield() const {
  TZ_ASSERT(m_pAIOrderedFielders[ROLE_MIDFIELD]);
  return m_pAIOrderedFielders[ROLE_MIDFIELD];
}

cFielder* cTeam::GetDefence() const {
  TZ_ASSERT(m_pAIOrderedFielders[ROLE_DEFENCE]);
  return m_pAIOrderedFielders[ROLE_DEFENCE];
}

cFielder* cTeam::GetRearMostFielder() const {
  cFielder* best = nullptr;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cFielder* f = GetFielder(i);
    // Compares plain x, so rear means the smallest x whichever way the team plays. On equal x the
    // lower slot is kept.
    if (f != nullptr && (best == nullptr || f->m_v3AIPosition.x < best->m_v3AIPosition.x)) best = f;
  }
  return best;
}

cFielder* cTeam::GetFrontMostFielder() const {
  cFielder* best = nullptr;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cFielder* f = GetFielder(i);
    if (f != nullptr && (best == nullptr || f->m_v3AIPosition.x > best->m_v3AIPosition.x)) best = f;
  }
  return best;
}

cTeam* cTeam::GetOtherTeam() const { return g_pTeams[m_nSide == 0 ? 1 : 0]; }

cNet* cTeam::GetOtherNet() const {
  const cTeam* other = GetOtherTeam();
  return other != nullptr ? other->m_pNet : nullptr;
}

// ---- the update ---------------------------------------------------------------------------

void cTeam::Update(float dt) {
  // Left pointing at this team after the update ends, until the next team's update replaces it.
  g_pCurrentlyUpdatingTeam = this;
  mtTeamStyleTimer.Countdown(dt, 0.0f);
  mtMarkTimer.Countdown(dt, 0.0f);
  mtRoleTimer.Countdown(dt, 0.0f);
  mtBallInterceptTimer.Countdown(dt, 0.0f);
  // The timers are counted down first so that one running out is acted on in this same update.
  // Intercept times come before the team AI, and the plays run last, on the roles and marks just
  // assigned.
  UpdateBallInterceptTime(dt);
  UpdateTeamAI(dt);
  UpdatePlays(dt);
}

void cTeam::UpdateBallInterceptTime(float dt) {
  // Recalculated every update; the timer is set but not waited for.
  CalculateNewBallInterceptTimes();
}

void cTeam::CalculateNewBallInterceptTimes() {
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    const cFielder* f = GetFielder(i);
    if (f == nullptr) continue;
    // Stays in place when there is no ball or when the equation has no positive solution, so the
    // player ranks as unable to get there.
    f32 time = TEAM_INTERCEPT_NEVER;
    if (g_pBall != nullptr) {
      f32 s = f->m_fActualSpeed;
      const PlayerTweaks* tweaks = f->GetTweaks();
      // Takes the higher of present and running speed, so a player standing still is judged by how
      // fast he could run.
      if (tweaks != nullptr && tweaks->fRunningSpeed > s) s = tweaks->fRunningSpeed;
      const cPlayer* owner = g_pBall->m_pOwner;
      // An owned ball is predicted with its owner's velocity instead of its own.
      const tzVector3& v3 = owner != nullptr ? owner->m_v3Velocity : g_pBall->m_v3Velocity;
      const f32 vx = v3.x, vy = v3.y;
      const f32 dx = g_pBall->m_v3Position.x - f->m_v3Position.x;
      const f32 dy = g_pBall->m_v3Position.y - f->m_v3Position.y;
      const f32 dd = dx * dx + dy * dy;
      // The player is already on the ball; the equation would have no constant term, so the answer
      // is given directly.
      if (dd <= 0.0f) {
        time = 0.0f;
      } else {
        // |d + v t| = s t: where the ball will be is where the player can be.
        int count = 0;
        f32 r1 = 0.0f, r2 = 0.0f;
        // Squaring both sides gives (v.v - s^2) t^2 + 2 (d.v) t + d.d = 0. For a still ball 10
        // away and a speed of 5 that is -25 t^2 + 100 = 0, with roots 2 and -2.
        SolveQuadratic(vx * vx + vy * vy - s * s, 2.0f * (dx * vx + dy * vy), dd, count, r1, r2);
        if (count >= 1 && r1 > 0.0f) time = r1;
        // The earliest positive root is wanted; negative roots lie in the past. In the example
        // above the time is 2.
        if (count == 2 && r2 > 0.0f && r2 < time) time = r2;
      }
    }
    // Stored by player slot, not by place in the sorted ordering, so the two arrays must not be
    // read with the same index.
    mfBallInterceptTimes[i] = time;
  }
  TeamSortFielders(m_pBallInterceptOrderedFielders, BestAbleToInterceptBall);
  mtBallInterceptTimer.SetSeconds(g_fInterceptActiveTime);
}

void cTeam::UpdateTeamAI(float dt) {
  // CutPlays restarts this timer, so running plays are dropped at least once every
  // TEAM_STYLE_HOLD_TIME even if the situation does not change.
  if (!TeamTimerRunning(mtTeamStyleTimer)) CutPlays();
  if (m_pFormationManager != nullptr) m_pFormationManager->Update(dt);
  // A change of situation forces new roles and marks at once; otherwise each waits for its own
  // timer. The order matters, because both read the situation set here.
  const bool changed = AssignSituation();
  AssignRoles(changed);
  AssignMarks(changed);
}

void cTeam::CutPlays() {
  meCurrentTeamStyle = TEAM_STYLE_AGGRESSIVE;
  mtTeamStyleTimer.SetSeconds(TEAM_STYLE_HOLD_TIME);
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cFielder* f = GetFielder(i);
    if (f == nullptr || f->m_pCurrentPlay == nullptr) continue;
    // The play object stays with the player and is only emptied, so the pointer to it remains
    // valid.
    f->m_pCurrentPlay->meCurrentPlay = AIPLAY_NULL;
    f->m_pCurrentPlay->mfPlayDuration = 0.0f;
    f->m_pCurrentPlay->mpPlayDE = nullptr;
  }
}

void cTeam::UpdatePlays(float dt) {
  for (cFielder* f : m_pAIOrderedFielders)
    if (f != nullptr) f->UpdatePlay(dt);
}

// ---- situation, roles and marks -------------------------------------------------------

bool cTeam::AssignSituation() {
  // The owner decides who controls the ball. Without one, a pass target counts as controlling it,
  // but only if a goalkeeper or a field player in a receiving state, so a team stays on offence
  // while its pass is in flight.
  cPlayer* controlling = g_pBall != nullptr ? g_pBall->m_pOwner : nullptr;
  if (controlling == nullptr && g_pBall != nullptr && g_pBall->m_pPassTarget != nullptr) {
    cPlayer* target = g_pBall->m_pPassTarget;
    cFielder* fielder = TeamAsFielder(target);
    if (target->IsGoalieType() || (fielder != nullptr && TeamIsReceivingDesire(fielder->m_eFielderDesireState))) {
      controlling = target;
    } else if (fielder != nullptr) {
      // The target is not set to receive the pass, so the pass is given up and the situation
      // becomes loose, since controlling is still null.
      tDebugPrintManager::Print(DC_AI, "cTeam::AssignSituation - caught bad pass case, with no proper receiver.\n");
      // The slow motion ends; target, intercept point, timer and sound go.
      g_pBall->ClearPassTarget();
    }
  }
  eSituation situation = SITUATION_LOOSE;
  if (controlling != nullptr) situation = controlling->m_pTeam == this ? SITUATION_OFFENSE : SITUATION_DEFENSE;
  // Returning early leaves the plays, roles and marks to their timers. Without it CutPlays would
  // wipe the plays on every update.
  if (situation == mpCurrentSituation) return false;
  mpCurrentSituation = situation;
  CutPlays();
  return true;
}

void cTeam::AssignRoles(bool force) {
  // Roles hold for g_fRoleActiveTime so that players at similar distances do not swap back and
  // forth each update.
  if (!force && TeamTimerRunning(mtRoleTimer)) return;
  switch (mpCurrentSituation) {
    case SITUATION_OFFENSE:
      AssignRolesOffense();
      break;
    case SITUATION_DEFENSE:
      AssignRolesDefense();
      break;
    default:
      AssignRolesLoose();
      break;
  }
  // The place in the ordering is the role. It is copied to each player so that other code can read
  // it without searching the team.
  for (int role = 0; role < g_nNumFieldersPerTeam; ++role)
    if (m_pAIOrderedFielders[role] != nullptr) m_pAIOrderedFielders[role]->m_eRole = static_cast<eRole>(role);
  mtRoleTimer.SetSeconds(g_fRoleActiveTime);
}

void cTeam::AssignRolesOffense() {
  // Refilled from the slots before sorting, so the result does not depend on the order left by the
  // previous situation.
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) m_pAIOrderedFielders[i] = GetFielder(i);
  TeamSortFielders(m_pAIOrderedFielders, MostOffensiveThreat);
}

void cTeam::AssignRolesDefense() {
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) m_pAIOrderedFielders[i] = GetFielder(i);
  TeamSortFielders(m_pAIOrderedFielders, MostDefensivePlayer);
}

void cTeam::AssignRolesLoose() {
  // With nobody on the ball the interception order is used as the role order: the player best able
  // to reach the ball becomes the striker.
  CalculateNewBallInterceptTimes();
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) m_pAIOrderedFielders[i] = m_pBallInterceptOrderedFielders[i];
}

// Wider than holding the ball: it also covers a player receiving a pass, the last owner while the
// shot timer runs, a player sent to intercept, and a user-controlled player when the ball is
// loose.
bool cTeam::IsStrategicBallOwner(const cFielder* f) const {
  const eFielderDesireState desire = f->m_eFielderDesireState;
  if (g_pBall != nullptr) {
    if (g_pBall->m_pOwner == f) return true;
    if (g_pBall->m_pPassTarget != nullptr && TeamIsReceivingDesire(desire)) return true;
    if (TeamTimerRunning(g_pBall->m_tShotTimer) && g_pBall->m_pPrevOwner == f) return true;
  }
  if (desire == FIELDERDESIRE_INTERCEPT_BALL) return true;
  return mpCurrentSituation == SITUATION_LOOSE && desire == FIELDERDESIRE_USER_CONTROLLED;
}

int cTeam::MostOffensiveThreat(cFielder* const* a, cFielder* const* b) {
  auto weighted = [](const cFielder* f) {
    const cTeam* team = f->m_pTeam;
    f32 d = TeamDistanceToNetMouth(f, team != nullptr ? team->GetOtherNet() : nullptr);
    if (f->IsCaptain()) d *= g_fCaptainBonus;
    // The bonuses multiply. A captain 10 units out counts as 9.6 and ranks ahead of a teammate at
    // 9.8, but a teammate with the ball at 10.2 counts as 9.38 and ranks ahead of both.
    if (team != nullptr && team->IsStrategicBallOwner(f)) d *= g_fBallCarrierBonus;
    return d;
  };
  return TeamCompare(weighted(*a), weighted(*b));
}

int cTeam::MostDefensivePlayer(cFielder* const* a, cFielder* const* b) {
  auto squared = [](const cFielder* f) {
    const f32 d = TeamDistanceToNetMouth(f, f->m_pTeam != nullptr ? f->m_pTeam->m_pNet : nullptr);
    // Squaring a distance, which cannot be negative, does not change the order.
    return d * d;
  };
  // Farthest from the own net first.
  return TeamCompare(squared(*b), squared(*a));
}

int cTeam::BestAbleToInterceptBall(cFielder* const* a, cFielder* const* b) {
  // Ablest first.
  return TeamCompare(AbleToInterceptBall(*b), AbleToInterceptBall(*a));
}

void cTeam::AssignMarks(bool force) {
  if (!force && TeamTimerRunning(mtMarkTimer)) return;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cFielder* f = GetFielder(i);
    if (f == nullptr) continue;
    // Old marks are cleared from both ends before new ones are made. The opponent's back pointer
    // is reset only if it still names this player, so another player's mark is not wiped.
    if (f->m_pMark != nullptr && f->m_pMark->m_pMarker == f) f->m_pMark->m_pMarker = nullptr;
    f->m_pMark = nullptr;
  }
  const cTeam* other = GetOtherTeam();
  // Marking pairs all four players with all four opponents, so a single empty slot on either side
  // means no marks this time.
  bool complete = other != nullptr;
  for (int i = 0; complete && i < g_nNumFieldersPerTeam; ++i)
    complete = GetFielder(i) != nullptr && other->GetFielder(i) != nullptr;
  // On offence the marks stay cleared, since the loop above has already removed them.
  if (mpCurrentSituation != SITUATION_OFFENSE && complete) {
    f32 cost[g_nNumFieldersPerTeam][g_nNumFieldersPerTeam];
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      const cFielder* own = GetFielder(i);
      const f32 penalty = TeamIsIncapacitated(own) ? g_fMarkIncapacitatedPenalty : 1.0f;
      // Rows are this team's players and columns the opponents. The penalty scales a player's
      // whole row, which makes it costlier to give a distant opponent to someone out of play.
      for (int j = 0; j < g_nNumFieldersPerTeam; ++j)
        cost[i][j] = tzVecGroundDistance(own->m_v3Position, other->GetFielder(j)->m_v3Position) * penalty;
    }
    int assignment[g_nNumFieldersPerTeam];
    SortToMinimizeTotalSum(assignment, cost);
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      cFielder* own = GetFielder(i);
      // assignment[i] is the opponent's index for own player i. Each index has to occur once,
      // otherwise two players would share a mark and m_pMarker would name only the later one.
      cFielder* opponent = other->GetFielder(assignment[i]);
      own->m_pMark = opponent;
      opponent->m_pMarker = own;
    }
  }
  mtMarkTimer.SetSeconds(g_fMarkActiveTime);
}

// ---- pads ------------------------------------------------------------------------------------

cPlayer* cTeam::GetControlledPlayer(cGlobalPad* pPad) const {
  for (cPlayer* p : m_pPlayers)
    if (p != nullptr && p->m_pController != nullptr && p->m_pController->m_pGlobalPad == pPad) return p;
  return nullptr;
}

void cTeam::UpdateControllers() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  for (int i = 0; i < AIPAD_NUM_PADS; ++i) {
    cAIPad* pad = &AIPadManager::mAIPads[i];
    // Without game info the side is -1, which matches neither team, so the pads are taken away
    // from the players.
    const s32 side = info != nullptr ? info->GetPlayingSide(static_cast<unsigned short>(i)) : -1;
    cPlayer* holder = nullptr;
    for (cPlayer* p : m_pPlayers) {
      if (p != nullptr && p->m_pController == pad) {
        holder = p;
        break;
      }
    }
    if (side != m_nSide) {
      // The pad now belongs to the other side or to nobody, so its holder here lets go of it.
      if (holder != nullptr) holder->SetAIPad(nullptr);
    } else if (holder == nullptr) {
      // A pad new to this side goes to the lowest slot without one, so the first goes to the
      // captain when he is free.
      for (cPlayer* p : m_pPlayers) {
        if (p != nullptr && p->m_pController == nullptr) {
          p->SetAIPad(pad);
          break;
        }
      }
    }
  }
  // A ball owner of this team takes a pad from its teammates; a goalkeeper
  // only in play.
  cPlayer* owner = g_pBall != nullptr ? g_pBall->m_pOwner : nullptr;
  // Nothing to hand over when the ball is loose, belongs to the other team or is already with a
  // player who has a pad.
  if (owner == nullptr || owner->m_pTeam != this || owner->m_pController != nullptr) return;
  const bool inPlay =
      g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
  if (!inPlay && owner->IsGoalieType()) return;
  for (cPlayer* p : m_pPlayers) {
    if (p != nullptr && p->m_pController != nullptr) {
      cAIPad* pad = p->m_pController;
      // The pad is taken from the teammate before the owner gets it, so two players do not hold it
      // at once. The first holder in slot order gives it up, and only one pad moves per call.
      p->SetAIPad(nullptr);
      owner->SetAIPad(pad);
      return;
    }
  }
}

// ---- power-ups --------------------------------------------------------------------------------

tPowerupSlot cTeam::GetPowerUpByIndex(int i) const {
  if (i < 0 || i >= TEAM_POWERUP_SLOTS) return tPowerupSlot{};
  return m_ePowerupList[i];
}

bool cTeam::IncrementPowerupMeter(float amount) {
  mfPowerupMeter += amount;
  bool awarded = false;
  if (mfPowerupMeter >= 1.0f) {
    // Only one unit is taken off, so the excess carries over and a call awards once at most: 0.9 +
    // 0.3 leaves 0.2, while 0 + 2.5 leaves 1.5 for the next call.
    mfPowerupMeter -= 1.0f;
    awarded = TeamAwardPowerup(this) != POWER_UP_NONE;
  }
  // The result is also true when nothing was awarded but a slot is still empty. It is false only
  // with no award and a full queue.
  if (awarded) return true;
  for (const tPowerupSlot& slot : m_ePowerupList)
    if (slot.type == POWER_UP_NONE) return true;
  return false;
}

void cTeam::ClearCurrentPowerUp() {
  // The first slot is the current power-up if it holds one, otherwise the second. The other slot
  // is not moved up.
  const int current = m_ePowerupList[0].type != POWER_UP_NONE ? 0 : 1;
  m_ePowerupList[current] = tPowerupSlot{};
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  // The cheat refills through the normal award and returns, so it takes priority over the
  // developer menu's fixed choice below.
  if (info != nullptr && info->GetCheatOptions().mInfinitePowerups != 0) {
    TeamAwardPowerup(this);
    return;
  }
#if !TZ_RELEASE
  if (gbEndlessPowerups) {
    // An out-of-range menu value falls back to the first entry instead of reading past the table.
    const int choice = g_ePowerups >= 0 && g_ePowerups < kTeamNumEndlessPowerups ? g_ePowerups : 0;
    m_ePowerupList[0] = kTeamEndlessPowerups[choice];
  }
#endif
}


// ---- kick-off ---------------------------------------------------------------------------------

void cTeam::ResetCharacters() {
  // Pads are released first so that UpdateControllers hands them out afresh from slot 0, not
  // leaving them where play stopped.
  for (cPlayer* p : m_pPlayers)
    if (p != nullptr) p->SetAIPad(nullptr);
  UpdateControllers();

  // A human on a sidekick with nobody on the captain takes the captain's
  // place.  Only field players trade places: a goalkeeper handed the pad as
  // the ball's owner still kicks off in its goal.
  int slots[g_nNumPlayersPerTeam] = {0, 1, 2, 3, 4};
  cPlayer* captain = m_pPlayers[0];
  if (captain != nullptr && captain->m_pController == nullptr) {
    for (int i = 1; i < g_nNumFieldersPerTeam; ++i) {
      if (m_pPlayers[i] != nullptr && m_pPlayers[i]->m_pController != nullptr) {
        // slots maps a kick-off place to a player slot. If the human is on slot 2 it becomes {2,
        // 1, 0, 3, 4}: player 2 starts in the captain's place and the captain in place 2. The
        // player array itself is not changed.
        slots[0] = i;
        slots[i] = 0;
        break;
      }
    }
  }

  // The side that did not score last kicks off. If neither side is recorded as the last to score,
  // both get the neutral facings and formation.
  const bool kicking = g_pGame != nullptr && g_pGame->m_nLastTeamToScore == (m_nSide == 0 ? 1 : 0);
  const u16* facings = kicking ? g_aAdvantagePlayerFacingDirections : g_aNeutralPlayerFacingDirections;
  // Without a kick-off formation (reported by the lookup) nobody moves.
  const FormationSpec* formation = FormationManager::GetKickOffFormation(kicking);
  const cNet* otherNet = GetOtherNet();
  const bool mirrored = otherNet != nullptr && otherNet->m_v3NetLocation.x < 0.0f;

  for (int k = 0; k < g_nNumPlayersPerTeam; ++k) {
    cPlayer* p = m_pPlayers[slots[k]];
    if (p == nullptr) continue;
    if (formation != nullptr) {
      u16 facing = facings[k];
      tzVector3 position = {{{0.0f, 0.0f, 0.0f}}};
      if (k < g_nNumFieldersPerTeam) {
        const tzVector2& spot = formation->m_Positions[k].m_Location;
        // The formation is written once, for side 0; side 1 negates both coordinates, which turns
        // it half way round.
        position.x = m_nSide == 1 ? -spot.x : spot.x;
        position.y = m_nSide == 1 ? -spot.y : spot.y;
      } else {
        position.x = mirrored ? TEAM_KICKOFF_GOALIE_X : -TEAM_KICKOFF_GOALIE_X;
      }
      // With side 1 attacking negative x, this step and the negation above mirror the teams across
      // the halfway line: a spot (-5, 3) becomes (-5, -3) for side 0 and (5, -3) for side 1. The
      // facing is mirrored to match, 0 becoming 0x8000.
      if (mirrored)
        facing = static_cast<u16>(0x8000 - facing);
      else
        position.y = -position.y;
      p->SetPosition(position);
      // The old facing must be saved before the next line overwrites it. Actual and desired
      // directions then get the same value, so nobody starts the kick-off turning.
      p->m_aPrevFacingDirection = p->m_aActualFacingDirection;
      p->m_aActualFacingDirection = facing;
      p->m_aDesiredFacingDirection = facing;
      p->m_aActualMovementDirection = facing;
      p->m_aDesiredMovementDirection = facing;
      if (p->m_pPhysicsCharacter != nullptr) p->m_pPhysicsCharacter->SetFacingDirection(facing);
    }
    p->ResetEffects();
    p->EndBlur();
    p->InitActionPostWhistle();

    cFielder* f = TeamAsFielder(p);
    // Goalkeepers are finished here; what follows uses members of cFielder.
    if (f == nullptr) continue;
    f->m_sQueuedDesireParams = sDesireParams();
    // Read before the state is overwritten further down, because the clean-up depends on what the
    // player was doing.
    const eFielderDesireState desire = f->m_eFielderDesireState;
    if (desire == FIELDERDESIRE_ONETIMER || desire == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE ||
        desire == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN) {
      // A player stopped in the middle of receiving gets his ball collision back and loses any
      // pickup delay, so he can take the ball after the kick-off.
      if (f->m_pPhysicsCharacter != nullptr) f->m_pPhysicsCharacter->m_CanCollideWithBall = 1;
      f->m_tNoPickupTimer.m_uPackedTime = 0;
    }
    const bool searching = desire == FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE ||
                           desire == FIELDERDESIRE_RECEIVE_PASS_FROM_RUN || desire == FIELDERDESIRE_CUT_AND_BREAK ||
                           desire == FIELDERDESIRE_RUN_TO_NET || desire == FIELDERDESIRE_SHOOT;
    const bool windingUp = desire == FIELDERDESIRE_WINDUP_PASS || desire == FIELDERDESIRE_WINDUP_SHOT;
    if (searching || windingUp) {
      // The player owns the search, and its virtual destructor lets it be deleted through the base
      // pointer. Clearing the pointer afterwards prevents a second delete.
      delete f->m_pSpaceSearch;
      f->m_pSpaceSearch = nullptr;
    }
    if (windingUp) {
      // A wind-up is ended before the state is reset, and its shot meter is set back so that
      // charge does not carry over into the next play.
      KillWindups(f);
      if (f->m_pShotMeter != nullptr) {
        f->m_pShotMeter->m_eShotMeterState = SHOT_METER_INACTIVE;
        f->m_pShotMeter->m_fTime = 0.0f;
      }
    }
    f->m_tDesireDuration.m_uPackedTime = 0;
    // Marks the player as needing a new decision. This comes after the state-specific clean-up
    // above, which would otherwise have no state to go by.
    f->m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
    f->CleanUpAction();
    f->m_tPowerupEffectTime.m_uPackedTime = 0;
    f->mtBombImpactTime.m_uPackedTime = 0;
    f->m_tFrozenTimer.m_uPackedTime = 0;
    f->ClearPowerupAnimState();

    // The sidekicks play with their captain's ratings and shot and pass
    // speeds.
    if (f->IsCaptain() || captain == nullptr) continue;
    // The values are written into the sidekick's own tweaks and stay there after the kick-off.
    // Ratings not listed, such as running speed, remain the sidekick's.
    FielderTweaks* mine = static_cast<FielderTweaks*>(f->GetTweaks());
    const FielderTweaks* theirs = static_cast<const FielderTweaks*>(captain->GetTweaks());
    if (mine == nullptr || theirs == nullptr) continue;
    mine->fAggression = theirs->fAggression;
    mine->fDekeing = theirs->fDekeing;
    mine->fPassing = theirs->fPassing;
    mine->fShooting = theirs->fShooting;
    mine->fShotMinSpeed = theirs->fShotMinSpeed;
    mine->fShotMaxSpeed = theirs->fShotMaxSpeed;
    mine->fShotChipMinSpeed = theirs->fShotChipMinSpeed;
    mine->fShotChipMaxSpeed = theirs->fShotChipMaxSpeed;
    mine->fPassGroundSpeedMin = theirs->fPassGroundSpeedMin;
    mine->fPassGroundSpeedMax = theirs->fPassGroundSpeedMax;
    mine->fPassVolleySpeedMin = theirs->fPassVolleySpeedMin;
    mine->fPassVolleySpeedMax = theirs->fPassVolleySpeedMax;
  }
}

// ---- difficulty -------------------------------------------------------------------------------

void cTeam::SetDifficulty(eDifficultyID d) {
  // A negative value stands for no choice and becomes medium.
  if (d < 0) d = DIFF_MEDIUM;
  const int side = m_nSide & 1;
  g_sSkillTweaks[side].Init(d, gbInterpolateDifficulty);
  // Registers with the developer menu the first time only.
  g_sSkillTweaks[side].HookupTweakeables(side);
  // Kept in step with the difficulty in use, so a reload from the menu applies the same level
  // unless the user has changed it.
  g_TeamDifficultyOverride[side] = d;
}

#if !TZ_RELEASE
void ReLoadDifficultyTweaks() {
  // Applies the menu's level to each team that exists, which initialises its skill tweaks again.
  for (int side = 0; side < 2; ++side)
    if (g_pTeams[side] != nullptr) g_pTeams[side]->SetDifficulty(g_TeamDifficultyOverride[side]);
}

void SaveHomeSkillz() {
  // Saving comes before the reload, which initialises the skill tweaks of both sides again.
  g_sSkillTweaks[0].SaveToFile();
  ReLoadDifficultyTweaks();
}

void SaveAwaySkillz() {
  g_sSkillTweaks[1].SaveToFile();
  ReLoadDifficultyTweaks();
}

// ---- debug view -------------------------------------------------------------------------------

void cTeam::DrawDebugStuff() {
  static const char* const kRoleNames[g_nNumFieldersPerTeam] = {"Striker", "Winger", "Midfield", "Defence"};
  static const char* const kSituationNames[] = {"SITUATION_OFFENSE", "SITUATION_DEFENSE", "SITUATION_LOOSE"};
  static const tzColour kMarkColour = {{0xFF, 0xFF, 0x00, 0xFF}};
  static const tzColour kDesiredColour = {{0x00, 0xFF, 0xFF, 0xFF}};
  char text[64];
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cFielder* f = GetFielder(i);
    if (f == nullptr) continue;
    // The range test keeps a player whose role is not one of the four from reading outside the
    // name table.
    if (g_bDisplayRoleNames && f->m_eRole >= 0 && f->m_eRole < g_nNumFieldersPerTeam)
      Draw3DDebugText(f->m_v3Position, kRoleNames[f->m_eRole]);
    if (g_bDisplayMarkTargets && f->m_pMark != nullptr)
      g_ShapeRenderer.DrawLine3D(f->m_v3Position, f->m_pMark->m_v3Position, kMarkColour, true);
    if (g_bDisplayDesiredPositions)
      g_ShapeRenderer.DrawLine3D(f->m_v3Position, f->m_v3DesiredPosition, kDesiredColour, true);
    if (g_bDrawShotScore && f->m_pShotMeter != nullptr) {
      std::snprintf(text, sizeof(text), "Score: %f", f->m_pShotMeter->m_fScoreValue);
      Draw3DDebugText(f->m_v3Position, text);
    }
  }
  if (g_bDisplaySituation && mpCurrentSituation >= 0 && mpCurrentSituation <= SITUATION_LOOSE) {
    std::snprintf(text, sizeof(text), "%s: %s", m_nSide == 0 ? "Home" : "Away", kSituationNames[mpCurrentSituation]);
    // Each team has its own row, 40 for home and 52 for away, so the two texts do not overlap.
    Draw2dText(20, 40 + 12 * m_nSide, text);
  }
  // A team number of -1 shows both formations, starting at rows 64 and 88.
  if (m_pFormationManager != nullptr && g_bFormationDebugDraw &&
      (g_iFormationDebugDrawTeam == -1 || g_iFormationDebugDrawTeam == m_nSide))
    m_pFormationManager->DrawDebugStuff(20, 64 + 24 * m_nSide);
}
#endif
