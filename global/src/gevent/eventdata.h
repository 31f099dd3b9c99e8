// The payload classes of the game's events, each with its type tag.
//
// A raiser builds one in place in the event's record (GameEvents::Raise<T>);
// a handler reads it only through Event::GetData<T>(), which compares GetID()
// with T::ID.  Tags are fixed numbers, different in the two programs; two
// classes never share one.  Pointer fields name objects of the match that
// outlive the frame in which the event is delivered.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/math/vector.h"

class cBall;
class cFielder;
class cPlayer;
class Gorath;
class Grindel;
class NetMesh;
class PowerupBase;
// The match core's item kinds and sizes; their definitions must keep this
// underlying type.
enum ePowerUpType : s32;
enum ePowerupSize : s32;

// ---- constants -------------------------------------------------------------------

// The tag of a payload class in the running program.
constexpr s32 GameEventTag(s32 development, s32 release) { return TZ_RELEASE ? release : development; }

// ---- enums -----------------------------------------------------------------------

// How a player came by the ball.
enum eReceiveBallResult : s32 {
  RECEIVEBALL_LOOSE_PICKUP = 0,
  RECEIVEBALL_PASS_COMPLETE = 1,
  RECEIVEBALL_PASS_INTERCEPT = 2,
};

// ---- collisions ------------------------------------------------------------------

class CollisionPlayerPlayerData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(81, 84);
  s32 GetID() const override { return ID; }

  cPlayer* pPlayer1 = nullptr;
  cPlayer* pPlayer2 = nullptr;
  tzVector3 player1Vel = {};
  tzVector3 player2Vel = {};
};

class CollisionChainPlayerData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(92, 95);
  s32 GetID() const override { return ID; }

  cFielder* pFielder = nullptr;
  Grindel* pChain = nullptr;
};

class CollisionGorathPlayerData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(101, 104);
  s32 GetID() const override { return ID; }

  cFielder* pFielder = nullptr;
  Gorath* pGorath = nullptr;
};

class CollisionPlayerWallData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(110, 113);
  s32 GetID() const override { return ID; }

  cPlayer* pPlayer = nullptr;
  tzVector3 position = {};
  tzVector3 normal = {};
};

class CollisionBallWallData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(120, 123);
  s32 GetID() const override { return ID; }

  cBall* pBall = nullptr;
  bool bIsPerfect = false;
  bool bIsShot = false;
  tzVector3 position = {};
  tzVector3 normal = {};
  f32 fCollisionVecLen = 0.0f;
};

class CollisionPowerupGroundData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(133, 136);
  s32 GetID() const override { return ID; }

  tzVector3 position = {};
  f32 fVecZComponent = 0.0f;
  // The item only names it (it may have ended before the event is
  // delivered); its kind is carried.
  PowerupBase* pPowerup = nullptr;
  ePowerUpType eType = static_cast<ePowerUpType>(0);
};

class CollisionBallGroundData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(143, 146);
  s32 GetID() const override { return ID; }

  cBall* pBall = nullptr;
  bool bIsShot = false;
  tzVector3 position = {};
  tzVector3 normal = {};
  f32 fVecZComponent = 0.0f;
};

class CollisionPowerupWallData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(155, 158);
  s32 GetID() const override { return ID; }

  // The item only names it (it may have ended before the event is
  // delivered); its kind is carried.
  PowerupBase* pPowerup = nullptr;
  ePowerUpType eType = static_cast<ePowerUpType>(0);
  tzVector3 position = {};
  tzVector3 normal = {};
};

class CollisionPlayerBallData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(165, 168);
  s32 GetID() const override { return ID; }

  cPlayer* pPlayer = nullptr;
  cBall* pBall = nullptr;
  s32 mBoneIndex = 0;
};

class CollisionPlayerShootToScoreBallData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(181, 184);
  s32 GetID() const override { return ID; }

  cFielder* pFielder = nullptr;
  cBall* pBall = nullptr;
};

#if TZ_RELEASE
// A shell strikes the ball; the velocity is the shell's.
class CollisionBallShellData : public EventData {
public:
  static constexpr s32 ID = 193;
  s32 GetID() const override { return ID; }

  tzVector3 v3CollisionVelocity = {};
};
#endif

class CollisionPlayerShellData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(190, 205);
  s32 GetID() const override { return ID; }

  cFielder* pPlayer = nullptr;
  // The item may end in the update that hit, before the event is delivered:
  // handlers read the copies below, never the item itself.
  PowerupBase* pPowerup = nullptr;
  ePowerUpType eType = static_cast<ePowerUpType>(0);
  ePowerupSize eSize = static_cast<ePowerupSize>(0);
  cFielder* pThrower = nullptr;
  s32 nThrowerPadID = 0;
  tzVector3 v3CollisionLocation = {};
  tzVector3 v3CollisionVelocity = {};
};

class CollisionPlayerFreezeData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(201, 216);
  s32 GetID() const override { return ID; }

  cFielder* pPlayer = nullptr;
  // As for a shell: the item's facts are copied when it hits.
  PowerupBase* pPowerup = nullptr;
  ePowerUpType eType = static_cast<ePowerUpType>(0);
  cFielder* pThrower = nullptr;
  s32 nThrowerPadID = 0;
};

class CollisionPlayerBananaData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(210, 225);
  s32 GetID() const override { return ID; }

  cFielder* pPlayer = nullptr;
  cFielder* pThrower = nullptr;
  s32 nThrowerPadID = 0;
  tzVector3 v3CollisionLocation = {};
};

class CollisionBlastikData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(221, 236);
  s32 GetID() const override { return ID; }

  tzVector3 v3ExplosionLocation = {};
  f32 fExplosionRadius = 0.0f;
  cFielder* pThrower = nullptr;
  s32 nThrowerPadID = 0;
  bool bIsFreezeBomb = false;
};

class CollisionExplosionFragmentPlayerData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(234, 249);
  s32 GetID() const override { return ID; }

  cFielder* pPlayer = nullptr;
  tzVector3 v3CollisionLocation = {};
  tzVector3 v3CollisionVelocity = {};
};

class CollisionPowerupStatsData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(244, 259);
  s32 GetID() const override { return ID; }

  cFielder* pThrower = nullptr;
  s32 nThrowerPadID = 0;
};

class CollisionBallGoalpostData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(254, 269);
  s32 GetID() const override { return ID; }

  tzVector3 v3CollisionVelocity = {};
  tzVector3 v3CollisionPosition = {};
  u32 uTeamIndex = 0;
};

class BallNetmeshEventData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(264, 279);
  s32 GetID() const override { return ID; }

  NetMesh* netMesh = nullptr;
  tzVector3 v3CollisionVelocity = {};
};

// ---- plays -----------------------------------------------------------------------

class ReceiveBallData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(273, 288);
  s32 GetID() const override { return ID; }

  cPlayer* pReceiver = nullptr;
  eReceiveBallResult eResult = RECEIVEBALL_LOOSE_PICKUP;
};

class PassBallData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(289, 304);
  s32 GetID() const override { return ID; }

  cPlayer* pPasser = nullptr;
  cPlayer* pTarget = nullptr;
  s32 mPasserControllerID = 0;
};

class GoalieSaveData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(300, 315);
  s32 GetID() const override { return ID; }

  tzVector3 v3BallVelocity = {};
  cPlayer* pGoalie = nullptr;
  f32 fWowFactor = 0.0f;
  u32 saveType = 0;
};

class ShotAtGoalData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(311, 326);
  s32 GetID() const override { return ID; }

  cPlayer* pShooter = nullptr;
};

class PenaltyData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(319, 334);
  s32 GetID() const override { return ID; }

  cFielder* pFouler = nullptr;
  cFielder* pFoulee = nullptr;
  f32 fPenaltyWorth = 0.0f;
};

class PowerupData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(329, 344);
  s32 GetID() const override { return ID; }

  cFielder* pAwarder = nullptr;
  f32 fAwardWorth = 0.0f;
};

// ---- presentation ----------------------------------------------------------------

// The points each side's characters turn toward.  The console's class stood
// beside EventData with a GetID of its own in the same place; here it derives
// from it, so that reading its tag through the base is well defined.
class CharacterDirectionData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(354, 369);
  s32 GetID() const override { return ID; }

  const tzVector3* home = nullptr;
  const tzVector3* away = nullptr;
};

class GoalScoredData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(375, 391);
  s32 GetID() const override { return ID; }

  u8 uTeamIndex = 0;       // the scoring side
  u8 uNumGoalsScored = 0;  // 1, or 2 for a super shot that counts double
  u16 uGoalType = 0;
  tzVector3 v3ShotPosition = {};
  cPlayer* pScorer = nullptr;
  cPlayer* pAssister = nullptr;
  // Per side, the last field player of that side to become the potential
  // scorer; a mere deflection does not set it.
  cPlayer* pLastTouch[2] = {nullptr, nullptr};
};

class PlayerAttackData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(389, 405);
  s32 GetID() const override { return ID; }

  cPlayer* pAttacker = nullptr;
  s32 nAttackerPadID = 0;
  cPlayer* pTarget = nullptr;
};

// A cut-scene action: both texts are constants of the program or of the
// loaded scripts.
class NISData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(399, 415);
  s32 GetID() const override { return ID; }

  const char* Type = nullptr;
  const char* Param = nullptr;
};

// ---- power-ups (release program) ---------------------------------------------------

#if TZ_RELEASE
class PowerupUsedEventData : public EventData {
public:
  static constexpr s32 ID = 427;
  s32 GetID() const override { return ID; }

  ePowerUpType Type = static_cast<ePowerUpType>(0);
  cPlayer* Thrower = nullptr;
  cPlayer* Target = nullptr;
};

class PowerupHitPlayerEventData : public EventData {
public:
  static constexpr s32 ID = 437;
  s32 GetID() const override { return ID; }

  ePowerUpType Type = static_cast<ePowerUpType>(0);
  cPlayer* Thrower = nullptr;
  cPlayer* Target = nullptr;
};
#endif

// ---- the front end ---------------------------------------------------------------

// The lower-case name hash of a front-end sound event, for the front end's
// sound handler.
class HashData : public EventData {
public:
  static constexpr s32 ID = GameEventTag(346, 361);
  s32 GetID() const override { return ID; }

  u32 mHash = 0;
};

// ---- checks ----------------------------------------------------------------------

// Every payload fits one pool record of this host: a class that did not would
// be refused by CreateValidEvent at run time, and its event (a goal, say) lost.
static_assert(EventManager::PayloadFits<EventData>());
static_assert(EventManager::PayloadFits<CollisionPlayerPlayerData>());
static_assert(EventManager::PayloadFits<CollisionChainPlayerData>());
static_assert(EventManager::PayloadFits<CollisionGorathPlayerData>());
static_assert(EventManager::PayloadFits<CollisionPlayerWallData>());
static_assert(EventManager::PayloadFits<CollisionBallWallData>());
static_assert(EventManager::PayloadFits<CollisionPowerupGroundData>());
static_assert(EventManager::PayloadFits<CollisionBallGroundData>());
static_assert(EventManager::PayloadFits<CollisionPowerupWallData>());
static_assert(EventManager::PayloadFits<CollisionPlayerBallData>());
static_assert(EventManager::PayloadFits<CollisionPlayerShootToScoreBallData>());
static_assert(EventManager::PayloadFits<CollisionPlayerShellData>());
static_assert(EventManager::PayloadFits<CollisionPlayerFreezeData>());
static_assert(EventManager::PayloadFits<CollisionPlayerBananaData>());
static_assert(EventManager::PayloadFits<CollisionBlastikData>());
static_assert(EventManager::PayloadFits<CollisionExplosionFragmentPlayerData>());
static_assert(EventManager::PayloadFits<CollisionPowerupStatsData>());
static_assert(EventManager::PayloadFits<CollisionBallGoalpostData>());
static_assert(EventManager::PayloadFits<BallNetmeshEventData>());
static_assert(EventManager::PayloadFits<ReceiveBallData>());
static_assert(EventManager::PayloadFits<PassBallData>());
static_assert(EventManager::PayloadFits<GoalieSaveData>());
static_assert(EventManager::PayloadFits<ShotAtGoalData>());
static_assert(EventManager::PayloadFits<PenaltyData>());
static_assert(EventManager::PayloadFits<PowerupData>());
static_assert(EventManager::PayloadFits<CharacterDirectionData>());
static_assert(EventManager::PayloadFits<GoalScoredData>());
static_assert(EventManager::PayloadFits<PlayerAttackData>());
static_assert(EventManager::PayloadFits<NISData>());
static_assert(EventManager::PayloadFits<HashData>());
#if TZ_RELEASE
static_assert(EventManager::PayloadFits<CollisionBallShellData>());
static_assert(EventManager::PayloadFits<PowerupUsedEventData>());
static_assert(EventManager::PayloadFits<PowerupHitPlayerEventData>());
#endif
// The 8-bit booleans of the payloads.
static_assert(sizeof(bool) == 1);
