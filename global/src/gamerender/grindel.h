// The chained biter behind the grindel power-up: when a field player uses
// it, the biter drops out of the sky onto a target of the other team,
// recovers, chases and bites that team's players for a set time, then runs
// off the pitch and hides.  Its physics sphere's contacts are its bites.  The
// NPC manager makes the one biter of a match and updates it every fixed
// step; the render snapshot draws it.
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/math/vector.h"
#include "global/src/gamerender/skinanimatednpc.h"

class EmissionController;
class PhysicsNPC;
class PhysicsObject;
class cFielder;
class cSAnim;
class cSHierarchy;
class cTeam;
struct SFXEmitter;

enum eGrindelState : s32 {
  CHAIN_STATE_HIDDEN = 0,
  CHAIN_STATE_FALL = 1,
  CHAIN_STATE_RECOVER = 2,
  CHAIN_STATE_CHASE = 3,
  CHAIN_STATE_LEAVE = 4,
};

// Where the hidden biter waits: (0, 0, -10).
extern const tzVector3 gv3HomePosition;
// The shadow is the projected one (false: a blob, while it falls and lands).
extern bool gbGrindelProjectedShadow;
// How far ahead the ball is predicted when the biter chooses where to leave.
extern f32 g_fBallLookAhead;
// The x of the leave point.
extern f32 g_fLeaveXLocation;
// The biter slows and turns harder this close to a side-line.
extern f32 g_fAvoidSidelinesDistance;
// The biter hides once past this |x|.
inline constexpr f32 GRINDEL_HIDE_X = 28.0f;
// The height it drops from, and the seconds between barks.
inline constexpr f32 GRINDEL_DROP_HEIGHT = 100.0f;
inline constexpr f32 GRINDEL_BARK_INTERVAL = 0.7f;
// The skeleton node at the body's centre, under which the blob shadow lies.
inline constexpr int GRINDEL_BODY_NODE = 2;

class Grindel : public SkinAnimatedMovableNPC {
public:
  // On the skeleton, model and sphere; hidden.
  Grindel(cSHierarchy& hierarchy, int modelID, PhysicsNPC& sphere, cInventory<cSAnim>* animations);
  // Without a body: only its state and behaviour (the match tests' biter).
  Grindel();
  ~Grindel() override;

  SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const override { return SkinAnimatedNPC_GRINDEL; }
  void Update(float dt) override;
#if TZ_RELEASE
  void DrawShadow(const cPoseAccumulator& accumulator, const tzMatrix4& world) override;
#else
  // The planar shadow once it chases, a blob while it falls and lands.
  void DrawShadow(const cPoseAccumulator& accumulator) override;
#endif
  using SkinAnimatedNPC::DrawShadow;
  // The turn and the speed seek of each state.
  void Move(float dt) override;

  // Off the pitch.
  bool IsHidden() const { return meGrindelState == CHAIN_STATE_HIDDEN; }
  // Ends everything and hides the biter.
  void Hide();
  // Drops the biter onto the target for the thrower.
  void Fall(cFielder* pThrower, cFielder* pTarget);
  // A new target among the side's field players; none: it leaves.
  void FindTarget(cTeam* pTeam);
  // The sphere's trigger: its bites.
  static void CollisionCallback(PhysicsObject* self, PhysicsObject* other, const tzVector3& position);
  // The trail follows the biter.
  static void UpdateChainEmitter(EmissionController& emitter);

  // The blob shadow's half size and alpha at a height.
  static void BlobAt(f32 height, f32* halfSize, s32* alpha);

  // ---- fields, in order

  cSAnim* mpIdleAnim = nullptr;
  cSAnim* mpRecoverAnim = nullptr;
  cSAnim* mpDropAnim = nullptr;
  cFielder* mpTarget = nullptr;
  eGrindelState meGrindelState = CHAIN_STATE_HIDDEN;
  Timer mtStateTimer;
  SFXEmitter* mpInEffectSFX = nullptr;
  cFielder* mpThrower = nullptr;
  s32 mnThrowerPadID = -1;

private:
  // Leaves toward the side away from where the ball is heading.
  void StartLeave();
  // Desired facing toward a point.
  void FaceToward(const tzVector3& p);
  // The barks while it chases and leaves.
  void Bark(float dt, f32& counter);
  // A new controller on the clip replaces the pose tree.
  void ReplacePose(cSAnim* anim, int mode);
  f32 mfChaseBarkTimer = 0.0f;
  f32 mfLeaveBarkTimer = 0.0f;
};

// The biter's tuned radius, which sizes the blob shadows (0.3 outside a match).
f32 GrindelBlobRadius();
// The stadium characters' blob shadow: a quad of half size s at (x, y) just
// above the ground, "global/ball_shadow" in white with the alpha.
void DrawNPCBlobShadow(f32 x, f32 y, f32 s, s32 alpha);
