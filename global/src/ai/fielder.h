// The field player: a player with desires, actions, a role and a mark, a shot
// meter and the power-ups it holds.
//
// Interim: a field player that stands idle (MOVEMENT_NONE) with the fields the
// rest of the match reads; its desires, actions and the reactions to hits,
// items and the ball come with the field-player AI.  The state the physics
// asks about (frozen, in the air, fallen down, invincible) is held in plain
// flags until then.
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/player.h"

class AIPlay;
class AvoidController;
class ShotMeter;

// ---- enums -----------------------------------------------------------------------

// The field player's actions, as far as the match core names them.
enum eFielderActionState : s32 {
  ACTION_NONE = 0,
  ACTION_ELECTROCUTION = 1,
  ACTION_HIT = 2,
  ACTION_LOOSE_BALL_PASS = 6,
  ACTION_LOOSE_BALL_SHOT = 7,
  ACTION_ONETIMER = 8,
  ACTION_PASS = 10,
  ACTION_RUNNING_WB_TURBO = 15,
  ACTION_SHOOT_TO_SCORE = 18,
  ACTION_SLIDE_ATTACK = 19,
};

// The field player's desires (29), as far as the match core names them.
enum eFielderDesireState : s32 {
  FIELDERDESIRE_NONE = 0,
  FIELDERDESIRE_ONETIMER = 24,
  FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE = 26,
  FIELDERDESIRE_RECEIVE_PASS_FROM_RUN = 27,
  NUM_FIELDER_DESIRES = 29,
};

// A field player's role in its team's current ordering.
enum eRole : s32 {
  ROLE_STRIKER = 0,
  ROLE_WINGER = 1,
  ROLE_MIDFIELD = 2,
  ROLE_DEFENCE = 3,
};

// The kinds of power-up items.
enum ePowerUpType : s32 {
  POWER_UP_GREEN_SHELL = 0,
  POWER_UP_RED_SHELL = 1,
  POWER_UP_QUILLO_SHELL = 2,
  POWER_UP_FREEZE_SHELL = 3,
  POWER_UP_BANANA = 4,
  POWER_UP_BLASTIK = 5,
  POWER_UP_GRINDEL = 6,
  POWER_UP_MUSHROOM = 7,
  POWER_UP_STAR = 8,
  POWER_UP_NONE = 9,
};

// ---- constants -------------------------------------------------------------------

// m_fDistanceToDesiredPosition while it is not computed for the update.
constexpr f32 FIELDER_DISTANCE_NOT_COMPUTED = -9999.9f;

// ---- the field player --------------------------------------------------------------

class cFielder : public cPlayer {
public:
  // Field player `id` of side `nTeamID`, class cc, with its tuning table
  // (owned), standing idle.
  cFielder(int id, int nTeamID, eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy,
           cAnimInventory* pAnimInventory, const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pTweaks,
           const AnimRetargetList* pAnimRetargetList);
  // A bare field player (tests and tools that only place players).
  cFielder() { m_eClassType = FIELDER; }
  ~cFielder() override = default;

  bool IsFrozen() const { return m_bFrozen; }
  bool IsCharacterInAir() const { return m_bInAir; }
  // Lies on the ground and has not reached that frame of its get-up.
  bool IsFallenDown(f32 minGetUpFrame) const { return m_bFallenDown; }
  bool IsInvincible() const { return m_bInvincible; }

  // Clean-up between play, replays and cut-scenes.
  void EmitUnfreezeEffect() {}
  void ClearTimers() {}
  void ClearPowerupAnimState() { m_nPowerupAnimID = -1; }
  void CleanupPowerupEffects() {}

  // ---- fields the match core reads and writes

  eFielderDesireState m_eFielderDesireState = FIELDERDESIRE_NONE;
  eFielderDesireState m_ePrevFielderDesireState = FIELDERDESIRE_NONE;
  Timer m_tDesireDuration;
  eFielderActionState m_eActionState = ACTION_NONE;
  Timer m_tFrozenTimer;
  Timer m_tPowerupEffectTime;
  Timer mtBombImpactTime;
  Timer mtKickOffWaitTimer;
  s32 m_nPowerupAnimID = -1;
  cFielder* m_pMark = nullptr;
  cFielder* m_pMarker = nullptr;
  cFielder* m_pPowerupTarget = nullptr;
  eRole m_eRole = ROLE_STRIKER;
  AIPlay* m_pCurrentPlay = nullptr;
  ShotMeter* m_pShotMeter = nullptr;
  AvoidController* m_pAvoidance = nullptr;
  ePowerUpType m_ePowerup = POWER_UP_NONE;
  tzVector3 m_v3DesiredPosition = {};
  f32 m_fDistanceToDesiredPosition = FIELDER_DISTANCE_NOT_COMPUTED;
  u8 mbCanKickoff = false;
  u8 mbWasHitByPowerupThisFrame = false;
  u8 iAttemptOneTouchShot = false;
  struct {
    u8 bInPosition = false;
  } m_DesireCommonVars;
  struct {
    u8 bVolleyPassReceive = false;
  } m_DesireReceivePassSharedVars;
  struct {
    u8 isCurrentlyInvincible = false;
  } mActionShootToScoreVars;
  struct {
    u8 bIsChipShot = false;
  } mActionShotVars, mActionLooseBallShotVars;

  // Interim state flags the physics asks about.
  bool m_bFrozen = false;
  bool m_bInAir = false;
  bool m_bFallenDown = false;
  bool m_bInvincible = false;
};
