// The match ball's body: a PhysicsBall that knows its match ball, decides
// after every step whether the ball has entered a goal (the inside-net flag
// the match's goal check reads), catches with swept tests a fast ball that
// passed through the goalkeeper or a post between two steps and makes it
// rebound, reshapes its contacts with walls, corners, nets and bone volumes,
// and raises the ball's collision events.
//
// The goal planes lie 0.08 less than a ball radius beyond the goal lines, at
// both ends of the pitch (symmetric about x = 0).
#pragma once

#include "global/src/physics/physicsball.h"

class cBall;

// ---- tuning ------------------------------------------------------------------------
// "Physics" tweak table "Ball" in the development program.

extern f32 g_BallBounceGoalie;             // share of the reflected speed kept off a keeper
extern f32 g_BallDeflectBias;              // deflected velocity's share against the reflection
extern f32 g_BallXDeflectGoalieBase;
extern f32 g_BallYDeflectGoalieBase;
extern f32 g_BallZDeflectGoalieBase;
extern f32 g_BallYDeflectGoalieMultMin;
extern f32 g_BallZDeflectGoalieMultMin;
extern f32 g_BallYDeflectGoalieMultRange;
extern f32 g_BallZDeflectGoalieMultRange;
extern f32 g_BallBouncePost;               // restitution off a post
extern f32 g_BallFrictionPost;             // spin kept off a post
extern f32 g_BallPostFudge;                // the ball moved out from the post
extern f32 g_BallPostVelFudge;             // a slow ball's push toward the pitch, m/s
extern f32 sfMaxBallBounceSpeed;           // horizontal speed limit into a wall bounce

// The swept keeper test and the bone-contact filter.
extern bool gbEnableBallGoalieSweepTest;
// The ball's largest travel in one step: its top speed over the fixed tick.
extern f32 ballMaxMotionPerTick;

// ---- constants -----------------------------------------------------------------------

// The match ball's radius, which the match ball gives its body.
constexpr f32 MATCH_BALL_RADIUS = 0.18f;
// The goal plane lies this much nearer than goal line + ball radius.
constexpr f32 BALL_GOAL_PLANE_INSET = 0.08f;
// Moves along x no longer than this give no crossing point of their own.
constexpr f32 BALL_GOAL_PLANE_MIN_MOTION = 0.0001f;
// Below this speed at the end of a step the ball meets the keeper through
// ordinary contacts.
constexpr f32 sfBallGoalieSweepTestVelocityThreshold = 5.0f;
// A swept keeper rebound within this many steps of the last is not looked for.
constexpr int BALL_GOALIE_REBOUND_STEPS = 3;
constexpr int BALL_GOALIE_CONTACT_NEVER = 9999;
// A contact is wall-like when its normal's z is below this.
constexpr f32 BALL_WALL_NORMAL_Z = 0.08f;
// A wall bounce faster than this raises the wall event.
constexpr f32 BALL_WALL_EVENT_SPEED = 5.0f;
// The spin kept through a wall bounce that raises the event.
constexpr f32 BALL_WALL_SPIN_SCALE = 0.9f;
// A landing faster than this raises the ground event.
constexpr f32 BALL_GROUND_EVENT_SPEED = 1.0f;
// A ball slower than this is nudged off a post toward the pitch.
constexpr f32 BALL_POST_SLOW_SPEED = 1.0f;
// A rebound off a keeper a swept keeper test found that counts as a
// straight-back hit: the bones' directions cancelled out.
constexpr f32 BALL_GOALIE_MIN_NORMAL_SQ = 0.000001f;
// The debug text shows this many steps after a keeper rebound.
constexpr int BALL_GOALIE_CONTACT_TEXT_STEPS = 30;

// ---- the body ------------------------------------------------------------------------

class PhysicsAIBall : public PhysicsBall {
public:
  // A ball of the radius in the match world and space; gravity -14, no
  // match ball yet, no keeper contact, not inside a net.
  explicit PhysicsAIBall(f32 radius);
  ~PhysicsAIBall() override = default;

  u32 GetObjectType() const override { return PHYSICS_OBJECT_AI_BALL; }
  // The ball's corrections, its ground touch, the swept keeper and post
  // tests, the inside-net test and the sweep-speed flag; a step put back for
  // not being finite skips the touch, the swept tests and the inside-net
  // test.
  void PostUpdate() override;
  int Contact(PhysicsObject* other, dContact* contacts, int count) override;
  using PhysicsBall::Contact;
  // The sphere, and a while after a keeper rebound the text saying so.
  void Draw(const tzColour& colour) override;

  // The swept tests, from PostUpdate.
  void CheckIfBallWentThroughGoalie();
  void CheckIfBallWentThroughGoalPost();

  // ---- the goal planes

  // The point is in front of both goal planes.
  static bool IsBallOutsideNet(const tzVector3& point);
  // The centre's move prev -> point crossed a goal plane outwards in this
  // step, through the goal's mouth (strictly above the ground, below the
  // crossbar and within half the mouth's width).
  static bool DidBallJustEnterNet(const tzVector3& prev, const tzVector3& point);

  cBall* m_pAIBall = nullptr;
  int m_goalieContactFramesAgo = BALL_GOALIE_CONTACT_NEVER;
  bool mbIsInsideNet = false;
  bool mbBallSpeedBelowSweepTestThreshold = false;

private:
  // The inside-net flag from this step's motion.
  void UpdateInsideNet();
  // The match ball's position from before the last two steps (its own copy
  // runs after the physics), or the current one without a match ball.
  tzVector3 PreviousPosition() const;
};
