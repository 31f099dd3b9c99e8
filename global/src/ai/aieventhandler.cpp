// The match logic's game-event handler: contacts routed to the objects'
// collision callbacks, the kick-off, the controllers released after a goal,
// the match clock held through super shots and perfect passes, and the
// power-up hit statistics.  It keeps no state of its own.
#include <cmath>
#include <cstdio>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/gamerender/electricfence.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/triggers/charactertriggers.h"

namespace {

// ---- constants -------------------------------------------------------------------

// The kick-off taker's wait for a human player's pass, in seconds.
constexpr f32 kKickOffWaitSeconds = 2.0f;
// A touched ball that curls keeps this share of its spin.
constexpr f32 kTouchedBallSpinKept = 0.6f;
// The sounds of the handler play at this volume.
constexpr f32 kHandlerSoundVolume = 100.0f;
// A field player sent to its place: the desire's confidence when started at
// once, and its duration (it ends when the player is there).
constexpr f32 kDirectedRunConfidence = 0.5f;
constexpr f32 kDirectedRunSeconds = 1000000.0f;
// The boss's hit line plays at once.
constexpr f32 kSoundAtOnce = -1.0f;
// The team of the super team: every super shot of its players counts double.
constexpr s32 kSuperTeamID = TEAM_DERIVEV;
#if TZ_RELEASE
// The two electrocution clips during which an electrocuted field player can
// still be blown up.
constexpr s32 kBlowableElectrocutionAnims[] = {117, 118};
#endif

// ---- helpers ---------------------------------------------------------------------

bool MatchInPlay() {
  return g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
}


// The team the front end chose for the side, or -1 without game information.
s32 TeamOfSide(int side) {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr) return -1;
  return static_cast<s32>(info->GetTeam(static_cast<short>(side)));
}

// An effect of the named group at a place, attached to nothing; none when the
// group is not loaded.
void StartLooseEffectAt(const char* name, const tzVector3& at) {
  EffectsGroup* group = fxGetGroup(name);
  if (group == nullptr) return;
  EmissionController* e = EmissionManager::Create(group, 0);
  if (e == nullptr) return;
  e->SetPosition(at);
  e->SetVelocity(tzVector3{{{0.0f, 0.0f, 1.0f}}});
}

// The hit statistics event of a thrown item that took on a player.
void RaisePowerupHitStats(cFielder* thrower, s32 padID) {
  if (CollisionPowerupStatsData* d = GameEvents::Raise<CollisionPowerupStatsData>(GE_POWERUP_HIT_STATS)) {
    d->pThrower = thrower;
    d->nThrowerPadID = padID;
  }
}

// A shell's or a freeze shell's hit: the player's answer, the hit sound, and
// the statistics event unless the thrower hit a teammate.
void HandleShellHit(cFielder* player, ePowerUpType type, cFielder* thrower, s32 throwerPadID, bool hit) {
  if (!hit) return;
  if (player->m_pPhysicsCharacter != nullptr)
    PowerupBase::PlayPowerupSound(type, PowerupBase::PWRUP_SOUND_HIT, player->m_pPhysicsCharacter, kHandlerSoundVolume);
  else
    PowerupBase::PlayPowerupSound(type, PowerupBase::PWRUP_SOUND_HIT, player->m_v3Position, kHandlerSoundVolume);
  if (thrower != nullptr && !player->IsOnSameTeam(thrower)) RaisePowerupHitStats(thrower, throwerPadID);
}

// The presentation sends every field player to its side's place of the same
// number: at once while it runs, else after its present action.
void HandleCharacterDirection(const CharacterDirectionData* d) {
  for (int side = 0; side < 2; ++side) {
    const tzVector3* places = side == 0 ? d->home : d->away;
    cTeam* team = g_pTeams[side];
    if (places == nullptr || team == nullptr) continue;
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      cFielder* f = team->GetFielder(i);
      if (f == nullptr) continue;
      FuzzyVariant place(places[i]);
      place.Confidence = 0.0f;
      place.SelectionChance = 1.0f;
      const bool running = f->m_eActionState >= ACTION_RUNNING && f->m_eActionState <= ACTION_RUNNING_WB_TURBO_TURN;
      if (running)
        f->InitDesire(FIELDERDESIRE_RUN_TO_LOCATION, kDirectedRunConfidence, kDirectedRunSeconds, place, fvNotSet);
      else
        f->QueueDesire(FIELDERDESIRE_RUN_TO_LOCATION, kDirectedRunSeconds, place, fvNotSet);
    }
  }
}

// Where a bomb measures a field player from: its "bip01" joint once posed.
tzVector3 BombMeasurePoint(const cFielder* f) {
  if (f->m_pPoseAccumulator != nullptr && f->m_nBip01JointIndex >= 0) return f->GetJointPosition(f->m_nBip01JointIndex);
  return f->m_v3Position;
}

#if TZ_RELEASE
// A blast cannot throw a field player out of the super-shot hit reaction or
// the squish reaction, nor out of an electrocution except in its last two
// clips.
bool CanBeBlownUp(const cFielder* f) {
  if (f->m_eActionState == ACTION_STS_HIT_REACT || f->m_eActionState == ACTION_SQUISH_REACT) return false;
  if (f->m_eActionState == ACTION_ELECTROCUTION) {
    for (s32 anim : kBlowableElectrocutionAnims)
      if (f->m_eAnimID == anim) return true;
    return false;
  }
  return true;
}

// A slide attack that has taken the ball may be broken off by a wall: the
// slide decelerates at once.
bool CanBreakOutOfSlideTackle(cFielder* f) {
  if (f->m_eActionState != ACTION_SLIDE_ATTACK || !f->mActionSlideAttackVars.bAttackSucceeded) return false;
  f->mActionSlideAttackVars.eSlideAttackState = SLIDE_ATTACK_DECELERATE;
  return true;
}
#endif

// Whether the bomb leaves this field player alone.
bool BombSpares(const cFielder* f, const CollisionBlastikData* d) {
  if (f == d->pThrower) return true;
#if TZ_RELEASE
  if (f->IsInvincible() || !CanBeBlownUp(f)) return true;
#else
  if (f->m_ePowerup == POWER_UP_STAR || f->mActionShootToScoreVars.isCurrentlyInvincible) return true;
  if (f->m_eActionState == ACTION_ELECTROCUTION || f->m_eActionState == ACTION_STS_HIT_REACT ||
      f->m_eActionState == ACTION_SQUISH_REACT)
    return true;
#endif
  return false;
}

void HandleBomb(const CollisionBlastikData* d) {
  if (!MatchInPlay()) return;
  const f32 unit = g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fPowerupExplosionRadius : 0.0f;
  const tzVector3& c = d->v3ExplosionLocation;
  for (cTeam* team : g_pTeams) {
    for (int i = 0; team != nullptr && i < g_nNumFieldersPerTeam; ++i) {
      cFielder* f = team->GetFielder(i);
      if (f == nullptr || BombSpares(f, d)) continue;
      const tzVector3 p = BombMeasurePoint(f);
      const f32 dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
      if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < d->fExplosionRadius)) continue;
      const bool wasDown = f->IsFallenDown(0.0f);
      bool took = true;
      if (d->bIsFreezeBomb)
        took = f->CollideWithFreezeCallback();
      else
        f->SetBombImpactTime(c, unit > 0.0f ? d->fExplosionRadius / unit : 0.0f);
      // Teammates of the thrower count for it too.
      if (d->pThrower != nullptr && !wasDown && took) RaisePowerupHitStats(d->pThrower, d->nThrowerPadID);
    }
  }
  g_pGame->BlowUpPowerups(c, d->fExplosionRadius);
  SidelineExplodableManager::TriggerExplosions(c, d->fExplosionRadius);
}

// The kick-off, 2 s after the reset: a human captain may pass within its wait;
// an AI captain passes at once to sidekick 1, 2 or 3.
void HandlePostReset() {
  cFielder* owner = g_pBall != nullptr ? g_pBall->GetOwnerFielder() : nullptr;
  if (owner == nullptr) {
    GameEvents::Raise(GE_FIELDER_TIMED_ACTION);
    return;
  }
  if (owner->GetGlobalPad() != nullptr) {
    owner->mbCanKickoff = true;
    owner->mtKickOffWaitTimer.SetSeconds(kKickOffWaitSeconds);
    return;
  }
  int target = static_cast<int>(tzRandom(3, &tzDefaultSeed)) + 1;
  if (target > 3) target = 3;
  cTeam* team = owner->GetTeam();
  cPlayer* receiver = team != nullptr ? team->GetPlayer(target) : nullptr;
  if (receiver != nullptr) owner->DoRegularPassing(receiver, /*bVolley=*/false, /*bAllowLeadPass=*/false);
  GameEvents::Raise(GE_FIELDER_TIMED_ACTION);
  owner->mbCanKickoff = false;
}

// The effect where the ball meets a goal post.
const char* GoalpostEffectName(char* buffer, std::size_t size) {
  if (g_pBall->m_tShotTimer.m_uPackedTime != 0 && g_pBall->mbIsPerfectShot) return "perfect_shot_catch";
  if (g_pBall->m_tShotTimer.m_uPackedTime != 0 && g_pBall->mbIsShootToScoreShot) {
    cPlayer* shooter = g_pBall->GetPrevOwner();
    if (shooter != nullptr) {
      const s32 team = TeamOfSide(shooter->GetSide());
      if (shooter->m_ID == 0 || team == kSuperTeamID) {
        const char* teamName = team >= 0 ? GetTeamName(static_cast<eTeamID>(team)) : nullptr;
        if (teamName != nullptr && teamName[0] != '\0') {
          std::snprintf(buffer, size, "%s_shoot_to_score_catch", teamName);
          return buffer;
        }
      }
    }
    return "shoot_to_score_catch";
  }
  return "ball_impact";
}

void StartMatchClock() {
  if (g_pGame == nullptr || g_pGame->m_pGameClock == nullptr) return;
  if (MatchInPlay() && !g_bNoEndGame) g_pGame->m_pGameClock->Start();
}

void StopMatchClock() {
  if (g_pGame != nullptr && g_pGame->m_pGameClock != nullptr) g_pGame->m_pGameClock->Stop();
}

// ---- presentation ------------------------------------------------------------------

// The game is over: the field players' running sounds stop.
void StopRunningSounds() {
  for (cTeam* team : g_pTeams) {
    for (int i = 0; team != nullptr && i < g_nNumFieldersPerTeam; ++i) {
      cFielder* f = team->GetFielder(i);
      if (f != nullptr && f->m_pCharacterSFX != nullptr) f->m_pCharacterSFX->StopMovementLoop();
    }
  }
}

// The presentation's events; false for an event of another group.
bool HandlePresentationEvent(Event* event) {
  switch (event->m_uEventID) {
    case GE_PRESENTATION_FINISHED: StopRunningSounds(); return true;
    case GE_CHARACTER_DIRECTION:
      if (const CharacterDirectionData* d = event->GetData<CharacterDirectionData>()) HandleCharacterDirection(d);
      return true;
    default: return false;
  }
}

// ---- goals and kick-offs -----------------------------------------------------------

// The human players let go of their pads until the kick-off.
void ReleaseHumanPads() {
  for (cTeam* team : g_pTeams) {
    for (int i = 0; team != nullptr && i < g_nNumPlayersPerTeam; ++i) {
      cPlayer* p = team->m_pPlayers[i];
      if (p != nullptr && p->GetGlobalPad() != nullptr) p->SetAIPad(nullptr);
    }
  }
}

bool HandleGoalAndKickOffEvent(Event* event) {
  switch (event->m_uEventID) {
    case GE_GOAL_SCORED: ReleaseHumanPads(); return true;
    case GE_POST_RESET: HandlePostReset(); return true;
    case GE_FIELDER_TIMED_ACTION:
      if (g_pGame != nullptr) g_pGame->ChangeGameState(GS_GAMEPLAY);
      return true;
    default: return false;
  }
}

// ---- ball and possession -----------------------------------------------------------

// A change of possession between the teams makes both choose their marks and
// roles again at once.
void HandleBallReceived(const ReceiveBallData* d) {
  cPlayer* previous = g_pBall != nullptr ? g_pBall->GetPrevOwner() : nullptr;
  if (previous != nullptr && d->pReceiver != nullptr && previous->IsOnSameTeam(d->pReceiver)) return;
  for (cTeam* team : g_pTeams) {
    if (team == nullptr) continue;
    team->mtMarkTimer.SetSeconds(0.0f);
    team->mtRoleTimer.SetSeconds(0.0f);
  }
}

bool HandlePossessionEvent(Event* event) {
  switch (event->m_uEventID) {
    case GE_BALL_RECEIVED:
      if (const ReceiveBallData* d = event->GetData<ReceiveBallData>()) HandleBallReceived(d);
      return true;
    // A pass and a shot ask nothing of the AI; the read still refuses a
    // payload of another class.
    case GE_PASS: event->GetData<PassBallData>(); return true;
    case GE_SHOT: event->GetData<ShotAtGoalData>(); return true;
    default: return false;
  }
}

// ---- the match clock ---------------------------------------------------------------

// The clock holds through a super shot and while a perfect pass is received.
bool HandleClockHoldEvent(Event* event) {
  switch (event->m_uEventID) {
    case GE_SUPER_SHOT_START:
    case GE_RECEIVE_PASS: StopMatchClock(); return true;
    case GE_SUPER_SHOT_END:
    case GE_PASS_TARGET_CLEARED: StartMatchClock(); return true;
    default: return false;
  }
}

// ---- contacts ----------------------------------------------------------------------

void HandlePlayerWallContact(const CollisionPlayerWallData* d) {
  if (d->pPlayer == nullptr) return;
  d->pPlayer->CollideWithWallCallback(d);
#if TZ_RELEASE
  if (d->pPlayer->IsFielderType()) CanBreakOutOfSlideTackle(static_cast<cFielder*>(d->pPlayer));
#else
  if (g_bElectricFenceDebug && !d->pPlayer->IsGoalieType()) {
    tzVector3 at = d->position;
    at.z += g_fElectrocutionHeightOffset;
    CharacterElectrocutionEffect(d->pPlayer, at, d->normal);
  }
#endif
}

void HandleBallWallContact(const CollisionBallWallData* d) {
  EmitBallWallHit(d->bIsPerfect ? "perfect_shot_catch" : "goalie_catch");
  if (d->pBall != nullptr) d->pBall->CollideWithWallCallback();
#if TZ_RELEASE
  EmitElectricFenceBallEffect(d->position, d->normal, ElectricFenceOwnerOfBall(), false);
#else
  EmitElectricFenceBallEffect(d->position, d->normal, ElectricFenceOwnerOfBall());
#endif
}

void HandlePowerupWallContact(const CollisionPowerupWallData* d) {
  if (d->pPowerup == nullptr) return;
  // One bounce sound for each spark the item sets off.
  const u32 owner = ElectricFenceOwnerOfItem(d->pPowerup->m_nIndex);
  if (!EmissionManager::IsPlaying(owner, fxGetGroupOrEmpty(ELECTRIC_FENCE_GROUP)))
    PowerupBase::PlayPowerupSound(d->eType, PowerupBase::PWRUP_SOUND_BOUNCE_WALL, d->position, kHandlerSoundVolume);
#if TZ_RELEASE
  EmitElectricFenceBallEffect(d->position, d->normal, owner, false);
#else
  EmitElectricFenceBallEffect(d->position, d->normal, owner);
#endif
}

void HandleBallGroundContact(const CollisionBallGroundData* d) {
  if (d->pBall == nullptr) return;
#if TZ_RELEASE
  if (d->pBall->mbIsVolleyPass || d->bIsShot) d->pBall->CollideWithGroundCallback();
  if (d->bIsShot)
    EmitBallWallHit("perfect_shot_catch");
  else
    EmitBallWallHit("goalie_catch");
#else
  if (d->pBall->mbIsVolleyPass) d->pBall->CollideWithGroundCallback();
#endif
}

void HandlePlayerBallContact(const CollisionPlayerBallData* d) {
  if (d->pPlayer == nullptr || d->pBall == nullptr) return;
  d->pPlayer->CollideWithBallCallback(d->pBall);
  d->pBall->CollideWithCharacterCallback(d->pPlayer);
  PhysicsAIBall* body = d->pBall->m_pPhysicsBall;
  if (body != nullptr && body->m_bUseMagnusEffect) {
    tzVector3 w;
    body->GetAngularVelocity(w);
    for (f32& c : w.e) c *= kTouchedBallSpinKept;
    body->SetAngularVelocity(w);
  }
}

// A super shot's ball throws the field player it meets back, away from the
// shooter.
void HandleSuperShotBallContact(const CollisionPlayerShootToScoreBallData* d) {
  if (d->pFielder == nullptr || d->pBall == nullptr) return;
  cPlayer* hitter = d->pBall->GetPrevOwner();
  if (hitter == nullptr) return;
  const f32 dx = d->pBall->m_v3Position.x - hitter->m_v3Position.x;
  const f32 dy = d->pBall->m_v3Position.y - hitter->m_v3Position.y;
  d->pFielder->InitActionHitReact(hitter, tzRadiansToAngle(std::atan2(dy, dx)), /*bDoFrameLock=*/false);
}

void HandleBallGoalpostContact(const CollisionBallGoalpostData* d) {
  if (g_pBall == nullptr) return;
  char name[64];
  StartLooseEffectAt(GoalpostEffectName(name, sizeof(name)), d->v3CollisionPosition);
  g_pBall->CollideWithWallCallback();
}

// The physics' contacts between players, the ball, the items, the walls, the
// ground and the goal posts.
bool HandleContactEvent(Event* event) {
  switch (event->m_uEventID) {
    case GE_PLAYER_WALL_COLLISION:
      if (const CollisionPlayerWallData* d = event->GetData<CollisionPlayerWallData>()) HandlePlayerWallContact(d);
      return true;
    case GE_BALL_WALL_COLLISION:
      if (const CollisionBallWallData* d = event->GetData<CollisionBallWallData>()) HandleBallWallContact(d);
      return true;
    case GE_POWERUP_WALL_COLLISION:
      if (const CollisionPowerupWallData* d = event->GetData<CollisionPowerupWallData>()) HandlePowerupWallContact(d);
      return true;
    case GE_BALL_GROUND_COLLISION:
      if (const CollisionBallGroundData* d = event->GetData<CollisionBallGroundData>()) HandleBallGroundContact(d);
      return true;
    case GE_PLAYER_PLAYER_COLLISION:
      if (CollisionPlayerPlayerData* d = event->GetData<CollisionPlayerPlayerData>()) {
        if (d->pPlayer1 != nullptr) d->pPlayer1->CollideWithCharacterCallback(d);
      }
      return true;
    case GE_PLAYER_BALL_COLLISION:
      if (const CollisionPlayerBallData* d = event->GetData<CollisionPlayerBallData>()) HandlePlayerBallContact(d);
      return true;
    case GE_SUPER_SHOT_BALL_COLLISION:
      if (const CollisionPlayerShootToScoreBallData* d = event->GetData<CollisionPlayerShootToScoreBallData>())
        HandleSuperShotBallContact(d);
      return true;
    case GE_BALL_GOALPOST_COLLISION:
      if (const CollisionBallGoalpostData* d = event->GetData<CollisionBallGoalpostData>())
        HandleBallGoalpostContact(d);
      return true;
    default: return false;
  }
}

// ---- item and boss hits ------------------------------------------------------------

void HandleBananaHit(const CollisionPlayerBananaData* d) {
  if (d->pPlayer == nullptr) return;
  const bool hit = d->pPlayer->CollideWithBananaCallback(d->v3CollisionLocation);
  if (hit && d->pThrower != nullptr && !d->pPlayer->IsOnSameTeam(d->pThrower))
    RaisePowerupHitStats(d->pThrower, d->nThrowerPadID);
}

#if TZ_RELEASE
// A shell that meets the ball knocks it off its carrier.
void HandleBallShellHit(const CollisionBallShellData* d) {
  cFielder* carrier = g_pBall != nullptr ? g_pBall->GetOwnerFielder() : nullptr;
  if (carrier == nullptr) return;
  carrier->ReleaseBall();
  carrier->InitActionRunning();
  carrier->ShootBallDueToContact(d->v3CollisionVelocity);
}
#endif

// The chained biter takes its victim and chooses another when that was its
// target.
void HandleGrindelHit(const CollisionChainPlayerData* d) {
  if (d->pFielder == nullptr) return;
  d->pFielder->CollideWithChainCallback(d->pChain);
  if (d->pChain != nullptr && d->pChain->mpTarget == d->pFielder) d->pChain->FindTarget(d->pFielder->GetTeam());
}

// The boss knocks a standing field player down, chooses another target when
// that was its own, and says its hit line.
void HandleGorathHit(const CollisionGorathPlayerData* d) {
  if (d->pFielder == nullptr || d->pFielder->IsFallenDown(0.0f)) return;
  d->pFielder->CollideWithGorathCallback(d->pGorath);
  if (d->pGorath == nullptr) return;
  if (d->pGorath->mpTarget == d->pFielder) d->pGorath->FindTarget();
  if (d->pGorath->m_pCharacterSFX != nullptr)
    d->pGorath->m_pCharacterSFX->PlayRandomCharDialogue(Audio::CHAR_DIALOGUE_HIT, VECTORS, kHandlerSoundVolume,
                                                        kSoundAtOnce);
}

bool HandleHitEvent(Event* event) {
  switch (event->m_uEventID) {
    case GE_SHELL_HIT:
      if (const CollisionPlayerShellData* d = event->GetData<CollisionPlayerShellData>()) {
        if (d->pPlayer == nullptr) return true;
        HandleShellHit(d->pPlayer, d->eType, d->pThrower, d->nThrowerPadID,
                       d->pPlayer->CollideWithShellCallback(d->eSize, d->v3CollisionLocation, d->v3CollisionVelocity));
      }
      return true;
    case GE_FREEZE_HIT:
      if (const CollisionPlayerFreezeData* d = event->GetData<CollisionPlayerFreezeData>()) {
        if (d->pPlayer == nullptr) return true;
        HandleShellHit(d->pPlayer, d->eType, d->pThrower, d->nThrowerPadID, d->pPlayer->CollideWithFreezeCallback());
      }
      return true;
    case GE_BANANA_HIT:
      if (const CollisionPlayerBananaData* d = event->GetData<CollisionPlayerBananaData>()) HandleBananaHit(d);
      return true;
#if TZ_RELEASE
    case GE_BALL_SHELL_COLLISION:
      if (const CollisionBallShellData* d = event->GetData<CollisionBallShellData>()) HandleBallShellHit(d);
      return true;
#endif
    case GE_BLASTIK_EXPLOSION:
      if (const CollisionBlastikData* d = event->GetData<CollisionBlastikData>()) HandleBomb(d);
      return true;
    case GE_GRINDEL_HIT:
      if (const CollisionChainPlayerData* d = event->GetData<CollisionChainPlayerData>()) HandleGrindelHit(d);
      return true;
    case GE_GORATH_HIT:
      if (const CollisionGorathPlayerData* d = event->GetData<CollisionGorathPlayerData>()) HandleGorathHit(d);
      return true;
#if !TZ_RELEASE
    // The release passes no fragment hit on to the field player.
    case GE_FRAGMENT_HIT:
      if (const CollisionExplosionFragmentPlayerData* d = event->GetData<CollisionExplosionFragmentPlayerData>()) {
        if (d->pPlayer != nullptr)
          d->pPlayer->CollideWithSidelineFragmentCallback(d->v3CollisionLocation, d->v3CollisionVelocity);
      }
      return true;
#endif
    default: return false;
  }
}

// ---- the power-up meter ------------------------------------------------------------

// A foul suffered and a deed awarded fill the team's power-up meter.
bool HandlePowerupMeterEvent(Event* event) {
  switch (event->m_uEventID) {
    case GE_FOUL:
    case GE_FOUL_HIT_NO_BALL:
      if (const PenaltyData* d = event->GetData<PenaltyData>()) {
        cTeam* team = d->pFoulee != nullptr ? d->pFoulee->GetTeam() : nullptr;
        if (team != nullptr && d->fPenaltyWorth > 0.0f) team->IncrementPowerupMeter(d->fPenaltyWorth);
      }
      return true;
    case GE_POWERUP_AWARDED:
      if (const PowerupData* d = event->GetData<PowerupData>()) {
        cTeam* team = d->pAwarder != nullptr ? d->pAwarder->GetTeam() : nullptr;
        if (team != nullptr && d->fAwardWorth > 0.0f) team->IncrementPowerupMeter(d->fAwardWorth);
      }
      return true;
    default: return false;
  }
}

}  // namespace

// Every event belongs to one group at most; the groups that do not know it
// pass it on, and an event of none is left alone.
void AIEventHandler(Event* event, void*) {
  if (event == nullptr) return;
  if (HandlePresentationEvent(event)) return;
  if (HandleGoalAndKickOffEvent(event)) return;
  if (HandlePossessionEvent(event)) return;
  if (HandleClockHoldEvent(event)) return;
  if (HandleContactEvent(event)) return;
  if (HandleHitEvent(event)) return;
  HandlePowerupMeterEvent(event);
}
