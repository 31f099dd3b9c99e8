// The field player: a player with desires, actions, a role and a mark, a shot
// meter and the power-ups it holds.
//
// Interim, until the field-player AI comes: a small play of its own that
// moves the player only through its movement states and animations.  In
// match play the head of its team's intercept order (or the target of a
// pass) runs at the ball and takes it up when it can; the others run to their
// formation places.  The carrier runs at the other goal; within
// FIELDER_SHOOTING_DISTANCE of that goal line it shoots at a random point of
// the mouth, else it passes to its best pass target when an opponent comes
// within FIELDER_PRESSURE_DISTANCE.  A field player holding a pad is steered
// by it instead (stick, shoot, pass, and the use control takes up its side's
// power-up).  Outside play the players stand, and
// the kick-off taker passes when its wait runs out or its human passes.
// The actions and desires the match core starts note what they were given
// (m_Interim) and set the action or desire state; the pass reception answers
// the clip of its kind with the contact at mid-length.  The state the physics
// asks about (in the air, fallen down, invincible) is held in plain flags.  A
// power-up it takes up is used at once: a thrown kind is thrown in its next
// update (no throwing animation: the disc's throw clips carry no throw
// trigger yet), the mushroom and the star last their
// effect time; an item's hit lays it down for a second, a freeze holds it
// frozen for the freeze time.
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/fuzzyvariant.h"
#include "global/src/ai/player.h"

class AIPlay;
class AvoidController;
class Gorath;
class Grindel;
class ShotMeter;
enum ePowerupSize : s32;

// ---- enums -----------------------------------------------------------------------

// The field player's actions; ACTION_NEED_ACTION: none, the desire machine
// must start one.
enum eFielderActionState : s32 {
  ACTION_NEED_ACTION = -1,
  ACTION_DEKE = 0,
  ACTION_ELECTROCUTION = 1,
  ACTION_HIT = 2,
  ACTION_HIT_REACT = 3,
  ACTION_IDLE_TURN = 4,
  ACTION_LATE_ONETIMER_FROM_VOLLEY = 5,
  ACTION_LOOSE_BALL_PASS = 6,
  ACTION_LOOSE_BALL_SHOT = 7,
  ACTION_ONETIMER = 8,
  ACTION_ONETOUCH_PASS_FROM_VOLLEY = 9,
  ACTION_PASS = 10,
  ACTION_POST_WHISTLE = 11,
  ACTION_RECEIVE_PASS = 12,
  ACTION_RUNNING = 13,
  ACTION_RUNNING_WB = 14,
  ACTION_RUNNING_WB_TURBO = 15,
  ACTION_RUNNING_WB_TURBO_TURN = 16,
  ACTION_SHOT = 17,
  ACTION_SHOOT_TO_SCORE = 18,
  ACTION_SLIDE_ATTACK = 19,
  ACTION_SLIDE_ATTACK_REACT = 20,
  ACTION_BOMB_REACT = 21,
  ACTION_SHELL_REACT = 22,
  ACTION_BANANA_REACT = 23,
  ACTION_STS_HIT_REACT = 24,
  ACTION_SQUISH_REACT = 25,
  ACTION_SLIDE_FAIL_REACT = 26,
  ACTION_WAIT = 27,
  NUM_FIELDER_ACTIONS = 28,
};

// The field player's desires.
enum eFielderDesireState : s32 {
  FIELDERDESIRE_END_OF_LIST = -1,
  FIELDERDESIRE_NEED_DESIRE = 0,
  FIELDERDESIRE_CUT_AND_BREAK = 1,
  FIELDERDESIRE_DEKE = 2,
  FIELDERDESIRE_GET_IN_POSITION = 3,
  FIELDERDESIRE_GET_OPEN = 4,
  FIELDERDESIRE_HIT = 5,
  FIELDERDESIRE_INTERCEPT_BALL = 6,
  FIELDERDESIRE_MARK = 7,
  FIELDERDESIRE_PROTECT_BALL = 8,
  FIELDERDESIRE_RUN_TO_NET = 9,
  FIELDERDESIRE_RUN_UPFIELD = 10,
  FIELDERDESIRE_RUN_DOWNFIELD = 11,
  FIELDERDESIRE_RUN_TO_LOCATION = 12,
  FIELDERDESIRE_PASS = 13,
  FIELDERDESIRE_SHOOT = 14,
  FIELDERDESIRE_SLIDE_ATTACK = 15,
  FIELDERDESIRE_SUPPORT_BALL_DEFENSIVE = 16,
  FIELDERDESIRE_SUPPORT_BALL_OFFENSIVE = 17,
  FIELDERDESIRE_USE_POWERUP = 18,
  FIELDERDESIRE_WINDUP_PASS = 19,
  FIELDERDESIRE_WINDUP_SHOT = 20,
  FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP = 21,
  FIELDERDESIRE_USER_CONTROLLED = 22,
  FIELDERDESIRE_FINISH_ACTION = 23,
  FIELDERDESIRE_ONETIMER = 24,
  FIELDERDESIRE_POST_WHISTLE = 25,
  FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE = 26,
  FIELDERDESIRE_RECEIVE_PASS_FROM_RUN = 27,
  FIELDERDESIRE_WAIT = 28,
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

// Why a field player's team earns power-up meter worth.
enum eAwardPowerupType : s32 {
  AWARD_POWERUP_POWER_SHOT = 0,
  AWARD_POWERUP_INTERCEPT_PASS = 1,
  AWARD_POWERUP_PERFECT_PASS = 2,
  AWARD_POWERUP_CONTEXT_DEKE = 3,
};

// Fouls a field player is booked for.
enum ePenaltyType : s32 {
  PEN_TYPE_HIT_WITH_BALL = 0,
  PEN_TYPE_HIT_NO_BALL = 1,
  PEN_TYPE_SLIDE_WITH_BALL = 2,
  PEN_TYPE_SLIDE_NO_BALL = 3,
};

// The strafe of the running action.
enum eStrafeDirection : s32 {
  STRAFE_IDLE = 0,
  STRAFE_RIGHT = 1,
  STRAFE_LEFT = 2,
  STRAFE_FORWARD = 3,
  STRAFE_BACK = 4,
};

// The phases of a slide attack.
enum eSlideAttackState : s32 {
  SLIDE_ATTACK_DOWN = 0,
  SLIDE_ATTACK_DECELERATE = 1,
};

// One candidate clip for striking or receiving a ball: the clip, the key (30
// a second) at which the foot meets the ball, and the headings relative to the
// facing it serves (min above max wraps through 0).
struct LooseBallContactAnimInfo {
  s32 nAnimID = 0;
  f32 fAnimContactFrame = 0.0f;
  u16 aIncomingAngleMin = 0;
  u16 aIncomingAngleMax = 0xFFFF;
};

// One desire to start: its duration in seconds (0 or less: the desire's
// default), its kind and its two options (a run to a place: the place, and
// whether it runs at turbo).  NEED_DESIRE: nothing.
struct sDesireParams {
  f32 fDuration = 0.0f;
  eFielderDesireState eDesireType = FIELDERDESIRE_NEED_DESIRE;
  FuzzyVariant opt1 = fvNotSet;
  FuzzyVariant opt2 = fvNotSet;
};

// ---- constants -------------------------------------------------------------------

// m_fDistanceToDesiredPosition while it is not computed for the update.
constexpr f32 FIELDER_DISTANCE_NOT_COMPUTED = -9999.9f;
// How long an item's hit lays the interim field player down.
constexpr f32 FIELDER_KNOCKED_DOWN_TIME = 1.0f;
// The interim play: the carrier shoots within this of the other goal line,
// and passes when an opponent field player comes within the pressure
// distance (ground plane).
constexpr f32 FIELDER_SHOOTING_DISTANCE = 12.0f;
constexpr f32 FIELDER_PRESSURE_DISTANCE = 2.0f;
// How long a pass or a shot holds the interim player in its kick.
constexpr f32 FIELDER_KICK_TIME = 0.3f;
// A runner to a place slows within this of it and stops within the arrival
// distance.
constexpr f32 FIELDER_SLOW_DOWN_DISTANCE = 3.0f;
constexpr f32 FIELDER_ARRIVAL_DISTANCE = 0.5f;
// A run to a place a desire gives ends within this of the place (ground
// plane).
constexpr f32 FIELDER_RUN_TO_LOCATION_DONE_DISTANCE = 1.0f;

// ---- the field player --------------------------------------------------------------

class cFielder : public cPlayer {
public:
  // Field player `id` of side `nTeamID`, class cc, with its tuning table
  // (owned), standing idle.
  cFielder(int id, int nTeamID, eCharacterClass cc, const u32* nModelID, const cSHierarchy* pHierarchy,
           cAnimInventory* pAnimInventory, const CharacterPhysicsData* pPhysicsData, PlayerTweaks* pTweaks,
           const AnimRetargetList* pAnimRetargetList);
  // A bare field player (tests and tools that only place players).
  cFielder();
  // Deletes its avoidance controller.
  ~cFielder() override;

  // The player's pre-update; the power-up hit flag clears.
  void PreUpdate(float dt) override;
  // The player's timers, avoidance, then the character's update.
  void Update(float dt) override;

  bool IsFrozen() const { return m_bFrozen || m_tFrozenTimer.m_uPackedTime != 0; }
  bool IsCharacterInAir() const { return m_bInAir; }
  // Lies on the ground and has not reached that frame of its get-up.
  bool IsFallenDown(f32 minGetUpFrame) const {
    return m_bFallenDown || m_Interim.tKnockedDown.m_uPackedTime != 0;
  }
  bool IsInvincible() const { return m_bInvincible; }
  // The carried ball has run ahead of the carrier (interim: never).
  bool IsBallAwayFromCarrier() const { return false; }

  // ---- power-ups

  // Takes up a power-up of the kind with that many items: a thrown kind
  // (0 to 5) aims at the target given, else at FindPowerupTarget's, and is
  // thrown at the throw moment; the mushroom and the star take effect for
  // their time; the chained biter falls onto the target.
  void SetPowerup(ePowerUpType eType, int nCount, cFielder* pTarget);
  // Throws the thrown kind held: the target chosen again, then the items.
  void ThrowPowerup();
  // Takes up the team's current power-up (queue slot 0; a filled slot 1 moves
  // up into an empty slot 0 first) with the target given (none: one is
  // chosen), and it leaves the queue.  False, with nothing used, when the team
  // holds none, under the star, and for the mushroom or the star while the
  // player lies on the ground.
  bool UseTeamPowerup(cFielder* pTarget = nullptr);
  // An item's hits; true when the hit took (not under the star, not
  // invincible).
  bool CollideWithShellCallback(ePowerupSize eSize, const tzVector3& v3CollisionLocation,
                                const tzVector3& v3CollisionVelocity);
  bool CollideWithFreezeCallback();
  bool CollideWithBananaCallback(const tzVector3& v3CollisionLocation);
  // A bomb's blast from the location, its radius as a share of the match's
  // explosion radius.
  void SetBombImpactTime(const tzVector3& v3CollisionLocation, f32 fBombRadius);
  // The chained biter bites, the boss runs into the player, a side-line
  // object's fragment strikes it.  Interim: a pass flying to the player ends,
  // the boss makes a carrier let go of the ball, and the hit lays the player
  // down like an item's (a fragment not while it is down or invincible).
  void CollideWithChainCallback(Grindel* pChain);
  void CollideWithGorathCallback(Gorath* pGorath);
  void CollideWithSidelineFragmentCallback(const tzVector3& v3CollisionLocation, const tzVector3& v3CollisionVelocity);

  // Clean-up between play, replays and cut-scenes.
  void EmitUnfreezeEffect() {}
  void ClearTimers() {}
  void CleanupPowerupEffects() {}

  // ---- actions and desires the match core starts (interim: noted)

  // Ends the present action: no action.
  void CleanUpAction();
  void InitActionRunning();
  // The charged shot is struck (interim: a carrier shoots at once at a random
  // point of the other goal's mouth).
  void InitActionShot(bool bFromUser);
  // A pass to the player (a field player of any side): the regular pass; a
  // kick-off pass goes to the feet.
  void InitActionPass(cPlayer* pPlayer, bool bVolleyPass, bool bIsKickoffPass);
  void InitActionHitReact(cPlayer* pHitter, u16 aHitDirection, bool bDoFrameLock);
  void InitActionSlideAttackReact(cPlayer* pAttacker, bool bFromFront);
  // The carrier loses the ball forward, knocked at the velocity.
  void ShootBallDueToContact(const tzVector3& v3Velocity);
  // Raises the award event (47) with the worth of the reason: a random draw
  // in its tuning range, the power shot's minimum (interim: no wind-up time
  // adds to it).
  void DoAwardPowerupStuff(eAwardPowerupType eType, f32 fValue);
  void DoPenaltyCardBooking(cFielder* pVictim, ePenaltyType eType);
  void TestCollisionForInvicibility(cFielder* pOther);
  // A new desire with its confidence, its duration in seconds and its two
  // options.  Interim: the desire is noted; a run to a place (option 1 the
  // place) is honoured: the player runs there until the duration runs out or
  // it is within FIELDER_RUN_TO_LOCATION_DONE_DISTANCE of it.
  void InitDesire(eFielderDesireState eDesire, f32 fConfidence, f32 fDuration, FuzzyVariant vOpt1 = fvNotSet,
                  FuzzyVariant vOpt2 = fvNotSet);
  // The desire to start after the present one (it replaces what was queued).
  // Interim: it starts with confidence 0.5 in the first update in which the
  // present desire is none or has run out and the player is neither down, nor
  // frozen, nor in a kick.
  void QueueDesire(eFielderDesireState eDesire, f32 fDuration, FuzzyVariant vOpt1, FuzzyVariant vOpt2);

  // Updates the field player's current play (interim: the play scripts are
  // not built, so there is nothing to update).
  void UpdatePlay(float dt) {}

  // ---- passing questions (interim answers)

  // The reception clip for a pass met at v3Aim with that facing: the clip of
  // the pass's kind (idle or lead, ground or volley), the contact at
  // mid-length; none when the class has no such clip.
  const LooseBallContactAnimInfo* GetReceivePassBallContactAnimInfo(cBall* pBall, const tzVector3& v3Aim, u16 aFacing,
                                                                    bool bLead, bool bVolley);
  // The receiver starts receiving: the ball's pass target becomes this
  // player, with the meeting point (the aim, or this player's position) and
  // the reception time.
  void InitDesireReceivePassFromRun(const LooseBallContactAnimInfo* pInfo, const tzVector3& v3Lead, bool bVolley,
                                    const tzVector3& v3Aim);
  void InitDesireReceivePassFromIdle(const LooseBallContactAnimInfo* pInfo, u16 aFacing, bool bVolley);
  // Able to take a pass: neither frozen nor fallen down.
  bool CanReceivePass() const;
  // Wants the pass ahead of it: while running.
  bool ShouldILeadPass() const;
  // A perfect pass to the receiver (interim: never).
  bool DoCalcCanDoPerfectPass(cPlayer* pReceiver);

  // What the interim actions and desires were last given, and how often.
  struct {
    s32 nCleanUps = 0;
    s32 nShots = 0;
    bool bShotFromUser = false;
    cPlayer* pHitter = nullptr;
    u16 aHitDirection = 0;
    cPlayer* pSlideAttacker = nullptr;
    s32 nBallKnocks = 0;
    tzVector3 v3BallKnockVelocity = {};
    eAwardPowerupType eAward = AWARD_POWERUP_POWER_SHOT;
    s32 nAwards = 0;
    cFielder* pBookedVictim = nullptr;
    ePenaltyType ePenalty = PEN_TYPE_HIT_WITH_BALL;
    s32 nBookings = 0;
    cFielder* pInvincibilityTest = nullptr;
    f32 fDesireConfidence = 0.0f;
    s32 nReceives = 0;
    const LooseBallContactAnimInfo* pReceiveInfo = nullptr;
    tzVector3 v3ReceiveLead = {};
    tzVector3 v3ReceiveAim = {};
    u16 aReceiveFacing = 0;
    bool bReceiveVolley = false;
    s32 nPerfectPassQuestions = 0;
    // The thrown kind held until the throw moment, and its count.
    ePowerUpType eHeldPowerup = POWER_UP_NONE;
    s32 nHeldPowerupCount = 0;
    s32 nThrows = 0;
    // Running while an item's hit keeps the player down.
    Timer tKnockedDown;
    s32 nItemHits = 0;
    // Running while a pass or shot holds the player in its kick.
    Timer tKick;
    s32 nPasses = 0;
    cPlayer* pPassTarget = nullptr;
    // The shots at the mouth struck, and where the last one was aimed.
    s32 nShotsAtNet = 0;
    tzVector3 v3ShotTarget = {};
    // The kick-offs taken.
    s32 nKickOffs = 0;
    // The biter's, the boss's and the fragments' hits taken, with the last
    // biter and boss, and the last fragment's place and velocity.
    s32 nChainHits = 0;
    Grindel* pLastChain = nullptr;
    s32 nGorathHits = 0;
    Gorath* pLastGorath = nullptr;
    s32 nFragmentHits = 0;
    tzVector3 v3FragmentLocation = {};
    tzVector3 v3FragmentVelocity = {};
  } m_Interim;
  // The reception row last answered.
  LooseBallContactAnimInfo m_ReceiveContactInfo;

  // ---- fields the match core reads and writes

  eFielderDesireState m_eFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  eFielderDesireState m_ePrevFielderDesireState = FIELDERDESIRE_NEED_DESIRE;
  Timer m_tDesireDuration;
  sDesireParams m_sQueuedDesireParams;
  eFielderActionState m_eActionState = ACTION_NEED_ACTION;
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
    // The steering target of the present desire (its start: the player's
    // own position).
    tzVector3 v3DesiredPosition = {};
    // In its formation place; kept from desire to desire.
    u8 bInPosition = false;
  } m_DesireCommonVars;
  struct {
    u8 bVolleyPassReceive = false;
  } m_DesireReceivePassSharedVars;
  struct {
    u8 isCurrentlyInvincible = false;
  } mActionShootToScoreVars;
  struct {
    eStrafeDirection eLastStrafeDirection = STRAFE_IDLE;
    u8 bFirstCycleOfTurbo = false;
  } mActionRunningVars;
  struct {
    u8 bWaitForAnimToFinish = false;
  } mActionRunningWBVars;
  struct {
    ::eSlideAttackState eSlideAttackState = SLIDE_ATTACK_DOWN;
    u8 bAttackSucceeded = false;
  } mActionSlideAttackVars;
  struct {
    u8 bIsChipShot = false;
  } mActionShotVars, mActionLooseBallShotVars;

  // Interim state flags the physics asks about (frozen also while the frozen
  // timer runs).
  bool m_bFrozen = false;
  bool m_bInAir = false;
  bool m_bFallenDown = false;
  bool m_bInvincible = false;

private:
  // ---- the interim play

  // In match play (gameplay or overtime).
  static bool InPlay();
  // The kick-off wait runs out: the kick-off pass to the best pass target.
  void UpdateKickOff(float dt);
  // Passes the kick-off (to none: only the kick-off is over), raises the
  // kick-off's event and ends the wait.
  void TakeKickOff(cPlayer* pTarget);
  // The kick of a pass or shot plays out (the player slows down); true while
  // it lasts.
  bool UpdateKick(float dt);
  // A pad's steering: the stick, the shoot and pass controls.
  void UpdateController(float dt);
  // The AI of the interim play.
  void UpdateInterimAI(float dt);
  // Starts a queued desire when it may, and runs to the place of a desire
  // to run there; true when that took the update.
  bool UpdateRunToLocation(float dt);
  // The carrier's shot at a random point of the other goal's mouth.
  void ShootAtNet();
  // Takes the free ball up when the rules and the reach allow; true when it did.
  bool TryPickupBall();
  // Runs toward the facing at the speed (0 stops), with the ball when held.
  void Run(u16 aFacing, f32 fSpeed);
  // Runs to the place and stands there facing the ball.
  void RunTo(const tzVector3& v3Target);
  // Stands, turning toward the facing.
  void Stand(u16 aFacing);
  // The AI layer plays the animation unless it already does.
  void PlayAnim(int nAnimID);
  // The facing toward the point (the present facing when on it).
  u16 FacingToward(const tzVector3& v3Target) const;
};
