// The match ball: who holds it, who held it before and who touched it last,
// the player a pass is travelling to, the shot in flight, the damaging ball
// that homes on a player, the drawn orientation and the trail.  It launches
// passes and shots, aims a curling shot at its target and answers the
// contacts the match's event handler hands it (wall, ground, character).
//
// The ball owns its rigid body (a PhysicsAIBall) and is made by the AI
// loader when a match loads; the match update counts its timers down
// (UpdateTimers) and the fixed update runs PostPhysicsUpdate after every
// physics step.  g_pBall itself lives with the match object (game.cpp).
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/vector.h"

class BlurHandler;
class DrawableObject;
class Goalie;
class PhysicsAIBall;
class cFielder;
class cPlayer;

// ---- enums -----------------------------------------------------------------------

// How a launch spins the ball.
enum eSpinType : s32 {
  SPINTYPE_NONE = 0,
  SPINTYPE_BACK = 1,
  SPINTYPE_FORWARD = 2,
  SPINTYPE_ROLLING = 3,
  SPINTYPE_PARAMETER = 4,   // the caller's angular velocity
};

// The trail and effects a pass or shot starts with.
enum eBallShotEffectType : s32 {
  BALL_EFFECT_S2S_SHOT = 0,
  BALL_EFFECT_PERFECT_SHOT = 1,
  BALL_EFFECT_PERFECT_PASS = 2,
  BALL_EFFECT_REGULAR_SHOT = 3,
  BALL_EFFECT_ONETIMER_SHOT = 4,
  BALL_EFFECT_CHIP_SHOT = 5,
};

// Makes a bare ball (see the constructor).
enum eBallBare : s32 { BALL_BARE = 0 };

// ---- tuning ----------------------------------------------------------------------
// The first three are the development program's tweaker table "Ball".

extern f32 gfAirResist;                        // "Air Resist": times g_BallAirResistance in launch solutions
extern f32 gfGravity;                          // "Grav mult": times the body's gravity in launch solutions
extern f32 gfLaunchSpin;                       // "Launch Spin": base spin of forward and back spin
extern f32 gfShotNoPickupTime;                 // seconds nobody may pick up a shot
extern f32 gfBallBlurDieTime;                  // seconds the trail fades when a pass or shot ends
extern f32 gfBallAwayFromCharacterWaitTime;    // seconds a body lets the ball through after some touches
// The stretch of a turbo run (fractions of its animation) in which the
// carried ball can be knocked loose.
extern f32 g_fTurboStartBallReleasedTime;
extern f32 g_fTurboEndBallReleasedTime;
#if !TZ_RELEASE
// Developer tweak "Pass Counting": each side's consecutive possessions are
// shown as its score.
extern bool doPassCounting;
#endif

// ---- constants -------------------------------------------------------------------

// The ball's radius: its body's sphere and its rolling radius.
constexpr f32 BALL_RADIUS = 0.18f;
// A shot is in flight this long after Shoot.
constexpr f32 BALL_SHOT_TIME = 1.5f;
// The goal type a ball carries when nothing else set one (neutral).
constexpr u32 BALL_GOAL_TYPE_NEUTRAL = 4;
// Rolling spin given by SPINTYPE_ROLLING, as a share of rolling without slip.
constexpr f32 BALL_ROLLING_SPIN_SCALE = 0.92f;
// Where a new ball stands.
constexpr f32 BALL_START_Y = 2.0f;
// The out-of-bounds guard: the margins beyond the goal lines and the side
// lines, the height limits, the time allowed outside and the highest point
// a returned ball is put at.
constexpr f32 BALL_BOUNDS_MARGIN_X = 0.5f;
constexpr f32 BALL_BOUNDS_MARGIN_Y = 1.0f;
constexpr f32 BALL_BOUNDS_MAX_Z = 50.0f;
constexpr f32 BALL_BOUNDS_RETURN_TIME = 4.0f;
constexpr f32 BALL_BOUNDS_RETURN_MAX_Z = 1.0f;
// A homing ball: the lowest height of its path's ends, the distance within
// which it steers harder, its lowest speed, and the height below which it
// stops falling.
constexpr f32 BALL_HOMING_MIN_Z = 0.3f;
constexpr f32 BALL_HOMING_STEER_DISTANCE = 5.0f;
constexpr f32 BALL_HOMING_MIN_SPEED = 20.0f;
constexpr f32 BALL_HOMING_FLOOR_Z = 0.4f;
// A damaging ball's bounce off the player it hits: the speed kept, and the
// random lift and sideways push (base and range).
constexpr f32 BALL_DAMAGE_BOUNCE_SCALE = 0.3f;
constexpr f32 BALL_DAMAGE_LIFT_BASE = 4.0f;
constexpr f32 BALL_DAMAGE_LIFT_RANGE = 3.0f;
constexpr f32 BALL_DAMAGE_SIDE_BASE = -4.0f;
constexpr f32 BALL_DAMAGE_SIDE_RANGE = 8.0f;
// A curling shot: the lowest upward speed of a low launch, and the inward
// push near the side walls (the band and the least inward speed).
constexpr f32 BALL_CURL_MIN_Z_SPEED = 1.0f;
constexpr f32 BALL_CURL_WALL_BAND = 0.5f;
constexpr f32 BALL_CURL_WALL_SPEED = 0.1f;
// Trail sizes of the ordinary trails, the time an old trail is given to go
// and the length of a trail texture name.
constexpr f32 BALL_BLUR_WIDTH = 0.18f;
constexpr f32 BALL_BLUR_LENGTH = 1.0f;
constexpr f32 BALL_BLUR_REPLACE_TIME = 0.15f;
constexpr int BALL_BLUR_TEXTURE_NAME_SIZE = 32;
// Sliding tackles on the carrier: the slide point must lie within this
// angle of the carrier's facing to meet it face to face (45 degrees), and a
// knocked-loose ball within this angle of a runner's facing to be taken
// (90 degrees), both 16-bit angles.
constexpr u16 BALL_SLIDE_FACE_ANGLE = 0x2000;
constexpr u16 BALL_STEAL_FACING_ANGLE = 0x4000;

// ---- the ball --------------------------------------------------------------------

class cBall {
public:
  // The match ball: the drawn ball "gameplay/ball" found in the world, a
  // body of BALL_RADIUS made in the match's physics world, placed at
  // (0, 2, 0.18).  Both must exist.
  cBall();
  // A bare ball: no drawn ball and no body (tests and tools that give the
  // ball a body of their own); otherwise as above.
  explicit cBall(eBallBare);
  // Deletes the body; the drawn ball belongs to the world.
  ~cBall();
  cBall(const cBall&) = delete;
  cBall& operator=(const cBall&) = delete;

  // ---- drawing

  // Finds the drawn ball in the world by its name hash and marks it as the
  // ball's (the developer's model cycling calls it with other names).
  void AssignDrawableObject(unsigned long nameHash);
  // Shows or hides the drawn ball (the front end hides it under its menus).
  void SetVisible(bool visible);
  // Where the drawn ball stands (its world matrix's translation).
  const tzVector3& GetDrawablePosition() const;

  // ---- who holds it

  // The owner when it is a field player or a goalkeeper, else null.
  cFielder* GetOwnerFielder() const;
  Goalie* GetOwnerGoalie() const;
  // The pass target when it is a field player, else null.
  cFielder* GetPassTargetFielder() const;
  cPlayer* GetOwner() const { return m_pOwner; }
  cPlayer* GetPrevOwner() const { return m_pPrevOwner; }
  cPlayer* GetLastTouch() const { return m_pLastTouch; }
  cPlayer* GetPassTarget() const { return m_pPassTarget; }
  // Starts the pass-target timer and keeps the pass's whole flight time.
  void SetPassTargetTimer(f32 fSeconds) {
    m_tPassTargetTimer.SetSeconds(fSeconds);
    m_fTotalPassTime = fSeconds;
  }
  // p takes the ball (cPlayer::PickupBall): the pass ends, p may become the
  // potential scorer, a damaging ball is disarmed.
  void SetOwner(cPlayer* p);
  // The owner lets go (cPlayer::ReleaseBall): the body collides again and
  // the ball takes the body's position and velocity.
  void ClearOwner();

  // ---- motion

  // Moves the ball and its body; the prediction is out of date.
  void SetPosition(const tzVector3& position);
  // SetPosition without a swept move: the previous position is the same.
  void WarpTo(const tzVector3& position);
  // Every launch of the ball: the linear velocity and the spin of the type
  // (pAngularVelocity for SPINTYPE_PARAMETER); the present path starts here.
  void SetVelocity(const tzVector3& v, eSpinType spin, const tzVector3* pAngularVelocity);
  // A kick, pass, clearance or keeper release: the release program's one
  // launch (ShootRelease), the development program's SetVelocity.
  void LaunchKick(const tzVector3& v, eSpinType spin) {
#if TZ_RELEASE
    ShootRelease(v, spin);
#else
    SetVelocity(v, spin, nullptr);
#endif
  }
  void SetAngularVelocity(const tzVector3& w);
  // Launches a shot at m_v3ShotTarget (set before): the shooter has let go
  // already.  A curling shot (the body's Magnus flag set) is turned so that
  // its bent path ends at the target; the other side's keeper is told.
  void Shoot(const tzVector3& velocity, const tzVector3& spin, eSpinType spinType, bool bShootToScore, bool bPerfect,
             bool bChip);
  // The launch velocity that reaches target after time seconds under the
  // ball's drag and gravity; sets nothing else.  False, and outVelocity
  // untouched, when no launch solves it: a time of 0 or less (the target on
  // the ball) would divide by zero, so the caller launches along its facing.
  bool ShootAtFast(tzVector3& outVelocity, const tzVector3& target, float time);
  // The shots' launch: the velocity that carries the ball from where it is
  // to target in time seconds under its drag and gravity.  Always finite: a
  // time that is not finite or shorter than one simulation step counts as
  // one step, and without drag the ball flies the drag-free parabola.
  tzVector3 SolveLaunchVelocity(const tzVector3& target, float time) const;

  // ---- passes and shots

  // The pass ends: the slow motion and the trail stop, the target, its
  // intercept point, timer and voice are cleared.
  void ClearPassTarget();
  // The shot ends (its timer and kind); the pass target stays.
  void ClearShotInProgress();
  // What ends a perfect pass's slow motion: normal time, no trail, no ball
  // shot effects, event GE_PASS_TARGET_CLEARED for a perfect pass, the pass
  // flags cleared.  The match runs it too (reset, shot timer out).
  void SlowMotionCleanup();
  // The ball's timers, once a match update: the no-pickup time runs out, a
  // shot that has run its time ends, the pass-target time runs.
  void UpdateTimers(float dt);

  // ---- the trail

  // Starts the trail of the effect type (the super shot's by the shooter's
  // team); an old trail is given BALL_BLUR_REPLACE_TIME to go.
  void InitiateBallBlur(eBallShotEffectType type, cPlayer* shooter);
  // The trail goes at once (play interrupted).
  void KillBlurHandler();

  // ---- each step and the contacts

  // After every physics step: the body's position and velocity, the
  // out-of-bounds guard, the homing of a damaging ball, the drawn
  // orientation and the trail's new point.
  void PostPhysicsUpdate(float dt);
  // A wall ends a pass or shot once the no-pickup time is over.
  void CollideWithWallCallback();
  // A volley pass ends where it first lands (called only for those).
  void CollideWithGroundCallback();
  // p touched the ball (after p's own callback): a damaging ball's hit, the
  // end of a shot or pass, and the tackles on the carrier.
  void CollideWithCharacterCallback(cPlayer* p);

#if TZ_RELEASE
  // ---- the release program's ball (ball_release.cpp)

  // The ball's timers, once a match update (in place of UpdateTimers): in
  // play the no-pickup time and the shot run out (a shot's end clears its
  // effects and normal time returns), and the pass-target time runs; the
  // perfect pass's trail sound is let go near the pass's end in any state.
  void Update(float dt);
  // The one launch of every kick, pass, clearance and keeper release: the
  // velocity, the spin of the type (SPINTYPE_PARAMETER counts as none), the
  // identity rotation, a new path from here and the no-pickup time.
  void ShootRelease(const tzVector3& v, eSpinType spin);
  // Turns the perfect pass on or off; a change raises GE_PASS_RELEASED (on)
  // or GE_PASS_TARGET_CLEARED (off) unless bSilent.
  void SetPerfectPass(bool bOn, bool bSilent);
  // Every shot effect stops and normal time returns (kick-off resets, game
  // start, a character's contact).
  void ClearBallEffects();
  // The trail, if any, dies over the trail time and is dropped.
  void ClearBallBlur();
  // The goal check's test: the ball lies in a net (nSide the net's team, -1
  // none); a keeper who carried it in turns the goal into an own goal.
  bool GetInNet(int& nSide);
  // The holder's velocity while held, else the ball's own.
  const tzVector3& GetAIVelocity() const;
  // Where (z 0) and in how many seconds the ball comes down to the ground:
  // now and here when it is no higher than 1 m.
  f32 PredictLandingSpotAndTime(tzVector3& v3Spot) const;
#endif

  // ---- fields, in declaration order

  u32 m_bBallPathChangeCount = 0;
  u32 m_bBallDeflectCount = 0;
  // Running while a shot is in flight.
  Timer m_tShotTimer;
  // While running nobody may pick the ball up and walls end no pass or shot.
  Timer m_tNoPickupTimer;
  // Set by the receiver, counted down by the match.
  Timer m_tPassTargetTimer;
  // The whole flight time of the pass in flight (0 once its timer is out).
  f32 m_fTotalPassTime = 0.0f;
  BlurHandler* m_pBlurHandler = nullptr;
  DrawableObject* m_pDrawableBall = nullptr;
  cPlayer* m_pOwner = nullptr;
  cPlayer* m_pPrevOwner = nullptr;
  // The goal check credits this player.
  cPlayer* m_pLastTouch = nullptr;
  // Set by the receiver's desire.
  cPlayer* m_pPassTarget = nullptr;
  // Cleared by Shoot, set afterwards by the shooting code.
  cPlayer* m_pShooter = nullptr;
  PhysicsAIBall* m_pPhysicsBall = nullptr;
  tzVector3 m_v3Position = {};
  tzVector3 m_v3PrevPosition = {};
  tzVector3 m_v3Velocity = {};
  // Where the receiver meets the pass.
  tzVector3 m_v3PassIntercept = {};
  tzQuaternion m_qOrientation = {{{0.0f, 0.0f, 0.0f, 1.0f}}};
  // Set by the shooting code before Shoot.
  tzVector3 m_v3ShotTarget = {};
  // Where the present path began (the goal event reports it).
  tzVector3 m_v3ShotOrigin = {};
  u32 m_uGoalType = BALL_GOAL_TYPE_NEUTRAL;
  // A sound of the pass in flight, stopped when the pass ends.
  u32 m_uVoiceID = 0;
  u8 mbIsVolleyPass = false;
  u8 mbIsPerfectPass = false;
  u8 mbIsShootToScoreShot = false;
  u8 mbIsChipShot = false;
  u8 mbIsPerfectShot = false;
  // Homes on mpDamageTarget and knocks down the first field player it touches.
  u8 mbCanDamage = false;
  cPlayer* mpDamageTarget = nullptr;
#if TZ_RELEASE
  // The strongest super shot is in flight (its effects read it).
  u8 mbHyperSTS = false;
#endif

private:
  // The guard that returns a ball left outside the pitch for too long
  // (development program only).
  void CheckOutOfBounds();
  // Steers a damaging ball's last step toward its target.
  void UpdateHoming();
  // The drawn orientation after a step of dt.
  void UpdateOrientation(float dt);
  // The carrier contact rules of CollideWithCharacterCallback.
  void CollideWithCarrier(cFielder* owner, cFielder* p);
};

// The match ball, made by the AI loader; null outside a match.
extern cBall* g_pBall;
#if TZ_RELEASE
// The perfect pass's trail sound may still be faded (the release ball).
extern bool gbCanFadeOutPerfectPassSFX;
#endif

// Deletes the match ball (g_pBall cleared); the transition out of a match
// calls it.
void DestroyBall();
