// What the field player and the goalkeeper have in common beyond the animated
// character: a place in a team, the ball while holding it, the controller,
// the player's timers, the joints the ball and the feet are read from, and
// the pose tree's two upper-body layers (receiving a pass, throwing a
// power-up) above the AI's animation layer.
//
// Interim: construction, destruction and the animation ID; possession,
// passing, the controller hand-over and the per-update steps come with the
// field player and the goalkeeper.
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/character.h"

class PlayerTweaks;
class cAIPad;
class cBall;
class cTeam;

// ---- enums -----------------------------------------------------------------------

enum ePositionSeekState : s32 {
  PSS_ARRIVED = 0,
  PSS_NEAR_SEEKING = 1,
  PSS_FAR_SEEKING = 2,
};

// ---- constants -------------------------------------------------------------------

// Players in a team (captain, three sidekicks, goalkeeper) and its field players.
constexpr int g_nNumPlayersPerTeam = 5;
constexpr int g_nNumFieldersPerTeam = 4;
// Pads a player can be swapped from.
constexpr int PLAYER_NUM_SWAP_PADS = 4;
// A player's trail dies over this long when the player goes.
constexpr f32 gfCharacterBlurDieTime = 0.5f;
// The receive-pass and power-up layers fall off by this factor a joint toward
// the root.
constexpr f32 PLAYER_LAYER_FALLOFF = 0.2f;

// ---- the player ------------------------------------------------------------------

class cPlayer : public cCharacter {
public:
  // Player `id` of its team (0 the captain, 4 the goalkeeper) of class cc:
  // the character with the tuning table's capsule, the five joints looked up
  // (each must exist), the pose tree built (power-up layer > receive-pass
  // layer > AI layer playing animation 0) and posed once.  The tuning table
  // becomes the player's.
  cPlayer(int id, eCharacterClass cc, const u32* params, const cSHierarchy* pHierarchy, cAnimInventory* pAnimInventory,
          const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pTweaks, const AnimRetargetList* pAnimRetargetList,
          eClassTypes eClassType);
  // A bare player: no model, pose, body or tuning (tests and tools that only
  // place players).
  cPlayer() { m_eClassType = PLAYER; }
  // The trail dies, the tuning table is deleted and a held ball let go.
  ~cPlayer() override;

  // The animation ID, and the ball rotation mode of that animation's row.
  void SetAnimID(int nAnimID) override;

  // ---- identity

  // side × 5 + m_ID, with the player's own side for -1.
  int GetUniqueID(int side = -1) const;
  bool IsCaptain() const { return m_ID == 0; }
  // Both players are on one team (a player without a team is on none).
  bool IsOnSameTeam(const cPlayer* other) const {
    return other != nullptr && m_pTeam != nullptr && m_pTeam == other->m_pTeam;
  }
  bool IsFielderType() const { return m_eClassType == FIELDER; }
  PlayerTweaks* GetTweaks() const { return m_pTweaks; }
  cBall* GetBall() const { return m_pBall; }

  // ---- fields, in declaration order

  s32 m_ID = 0;
  u8 m_bIsContactingWall = false;
  ePositionSeekState m_ePositionSeekState = PSS_ARRIVED;
  tzVector3 m_v3AIPosition = {};
  eBallRotationMode m_eBallRotationMode = BRM_ANIMATED;
  Timer m_tBallPossessionTimer;
  Timer m_tBallUnPossessionTimer;
  // While running, the player's body lets the ball through.
  Timer m_tNoPickupTimer;
  // While running, the player may not pick up the ball.
  Timer m_tNoPickupPassInterceptTimer;
  f32 m_fShotStrengthTime = 0.0f;
  Timer m_tSlideAttackTimer;
  Timer m_tLooseBallPassTimer;
  Timer m_tInactivityTimer;
  Timer m_tSwapControllerTimer[PLAYER_NUM_SWAP_PADS];
  u8 m_bCanTestController = false;
  ePadActions m_eLastPadAction = PAD_NONE;
  u16 m_aSwapFacingDirection = 0;
  Timer m_tSwapFacingTimer;
  f32 m_UserControlledTime = 0.0f;
  cPN_Feather* m_pPowerupLayer = nullptr;
  cPN_Feather* m_pReceivePassLayer = nullptr;
  s32 m_nBallJointIndex = -1;
  s32 m_nRightFootJointIndex = -1;
  s32 m_nLeftFootJointIndex = -1;
  s32 m_nLeftHandJointIndex = -1;
  s32 m_nRightHandJointIndex = -1;
  cAIPad* m_pController = nullptr;
  PlayerTweaks* m_pTweaks = nullptr;
  cBall* m_pBall = nullptr;
  cTeam* m_pTeam = nullptr;
};
