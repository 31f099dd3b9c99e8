// The character base: the angle and speed seeks, the movement states, the
// root motion of the from-animation state, the start time and mirroring of
// new animation controllers, the speed-matched playback, joint prediction,
// the per-update dirt and the release keeper's posing, and a character built
// in the match world with its body.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/character.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/headtracking.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/physics/characterphysicsdata.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/render/drawablecharacter.h"
#include "tests/global/ai/tuning_fixture.h"
#include "tests/support/matchworld.h"
#include "tests/support/sanim_test_files.h"

namespace {

namespace ts = tools::sanim;
using matchworld::kTick;
using matchworld::V;

// bip01 > bip01 spine1 > bip01 head, bip01 > bip01 l foot; the head rests 1.5
// above the root.
ts::Skeleton CharacterSkeleton() {
  // The order of this list is the node order. The match-world test expects bip01 at 0, bip01 head
  // at 2 and prop01 at 4, and the offsets below are set by the same indices, so a new joint
  // belongs at the end.
  ts::Skeleton s = sanimtest::MakeSkeleton({{"bip01", ""},
                                            {"bip01 spine1", "bip01"},
                                            {"bip01 head", "bip01 spine1"},
                                            {"bip01 l foot", "bip01"},
                                            {"prop01", "bip01"}});
  // The spine keeps no offset of its own, so the head's 1.5 is also its height above the root.
  s.joints[2].offset[2] = 1.5f;
  s.joints[3].offset[0] = 0.2f;
  return s;
}

// One second whose root turns 0 to 0x1000 and travels (0, 0, 0) to (3, 0, 0).
ts::Animation RootMotionAnim() {
  ts::Animation a;
  a.name = "move";
  a.numKeys = 30;
  a.hierarchySignature = 0x5EED;
  // One channel for each of the five joints, in the skeleton's order. A constant translation holds
  // the joint for the whole clip, so the head's 1.5 has to be repeated here or posing would drop
  // it to the root.
  for (int i = 0; i < 5; ++i) {
    ts::NodeChannels n;
    n.properties = ts::kPropTransConstant;
    n.trans = {0.0f, 0.0f, i == 2 ? 1.5f : 0.0f};
    a.nodes.push_back(n);
  }
  // Two keys each for turn and travel, at the start and the end. Half way the root stands at 0x800
  // and 1.5 along x, and its speed is 3 units a second. Most numbers expected further down are
  // worked from these.
  a.rootRot = {0, 0x1000};
  a.rootTrans = {0, 0, 0, 3, 0, 0};
  return a;
}

// A skeleton, one root-moving animation and an inventory of a table whose
// every row plays it.
class CharacterTest : public TuningFolder {
protected:
  // The base's set-up runs first. The clip is written to bytes and loaded back, so the tests play
  // an animation that went through the same loading call as any other chunk.
  void SetUp() override {
    TuningFolder::SetUp();
    m_SkeletonFile = std::make_unique<sanimtest::LoadedFile>(sanimtest::SkeletonBytes(CharacterSkeleton()));
    m_Skeleton.reset(cSHierarchy::Initialize(m_SkeletonFile->TopChunk(0)));
    ASSERT_NE(m_Skeleton, nullptr);
    ts::ChunkBuilder out;
    std::vector<std::string> errors;
    ts::WriteAnimation(out, RootMotionAnim(), &errors);
    // The message is evaluated only when the check fails, so errors[0] is not touched while the
    // list is empty.
    ASSERT_TRUE(errors.empty()) << errors[0];
    m_AnimFile = std::make_unique<sanimtest::LoadedFile>(out.Bytes());
    m_Anim.reset(cSAnim::Initialize(m_AnimFile->TopChunk(0)));
    ASSERT_NE(m_Anim, nullptr);
    // Every entry is the same clip, so what differs from one animation number to the next comes
    // from its property row: play mode, mirroring, end phase and speed matching.
    m_Anims.assign(NUM_GOALIE_ANIM_PROPERTIES, m_Anim.get());
    UseTable(FIELDER);
  }
  void TearDown() override {
    // Tests point these globals at a local ball or at a game they delete themselves. Clearing them
    // keeps the next test from reaching an object that is gone.
    g_pGame = nullptr;
    g_pBall = nullptr;
  }

  // The field players' table for FIELDER, the keepers' for GOALIE.
  void UseTable(eClassTypes type) {
    // Both counts are turned into s32 so that the two arms of the conditional have one type. The
    // clip pointers are taken from m_Anims, which therefore has to be filled before this is
    // called.
    m_Inventory.m_nNumProperties = type == GOALIE ? s32{NUM_GOALIE_ANIM_PROPERTIES} : s32{NUM_GLOBAL_ANIM_PROPERTIES};
    m_Inventory.m_pSAnims = m_Anims.data();
    m_Inventory.m_pAnimProperties = type == GOALIE ? GOALIEAnimProperties : GLOBALAnimProperties;
  }
  // A bare character of the kind, with the inventory: a field player or a
  // keeper is one, since the character treats it as one.
  std::unique_ptr<cCharacter> Bare(eClassTypes type) {
    std::unique_ptr<cCharacter> c;
    if (type == FIELDER) {
      c = std::make_unique<cFielder>();
    } else if (type == GOALIE) {
      c = std::make_unique<Goalie>();
    } else {
      c = std::make_unique<cCharacter>();
    }
    // The kind is written over whatever the constructor set, and the inventory is the fixture's
    // own, shared by each character made here. The latest call decides which property table all of
    // them see, so a test should not go on using a keeper's rows after asking for a field player.
    c->m_eClassType = type;
    c->m_pAnimInventory = &m_Inventory;
    UseTable(type);
    return c;
  }
  // The character plays animation `anim`, at normalised time `time`.
  cPN_SAnimController* Playing(cCharacter& c, int anim, f32 time, f32 prevTime = 0.0f) {
    // The row is read from the table in use, so the character has to come from Bare, or UseTable
    // has to be called, before this.
    const AnimProperties& row = m_Inventory.m_pAnimProperties[anim];
    auto* controller = new cPN_SAnimController(m_Anim.get(), nullptr, row.playMode, nullptr, 0, row.mirror != 0);
    // The pair of times is the stretch the clip has just played, and root motion is taken over it:
    // from 0 to 0.5 gives 1.5 of travel and 0x800 of turn.
    controller->m_fPrevTime = prevTime;
    controller->m_fTime = time;
    // The old tree is deleted before the new controller takes its place, so a test may call this
    // repeatedly on one character. The tree and the current controller have to name the same node,
    // hence both are set.
    delete c.m_pPoseTree;
    c.m_pPoseTree = controller;
    c.m_pCurrentAnimController = controller;
    c.m_eAnimID = anim;
    return controller;
  }
  // The hash is of the lower-cased name, so the case of the argument does not matter.
  int Node(const char* joint) const { return m_Skeleton->GetNodeIndexByID(tzStringLowerHash(joint)); }

  // Declared ahead of the hierarchy and the animation built from them. Members are destroyed in
  // reverse order, so the loaded bytes outlive both.
  std::unique_ptr<sanimtest::LoadedFile> m_SkeletonFile, m_AnimFile;
  std::unique_ptr<cSHierarchy> m_Skeleton;
  std::unique_ptr<cSAnim> m_Anim;
  std::vector<cSAnim*> m_Anims;
  cAnimInventory m_Inventory;
};

// ---- seeks ------------------------------------------------------------------------

TEST_F(CharacterTest, AngleSeekStepsByTheSeekSpeedAndSlowsWithinTheFalloff) {
  // Angles have 65536 units to the turn and differences are taken as signed 16 bits. From 100 to
  // 65036 is -600, so a step of 200 goes down through zero to 65436. Half a turn reads as -32768,
  // which is why it seeks negative. A gap smaller than the step, such as 150, is closed exactly.
  const struct {
    const char* what;
    u16 from, to;
    f32 speed, falloff;
    u16 expected;
  } cases[] = {
      {"no difference", 1234, 1234, 10000.0f, 0.0f, 1234},
      {"a step of dt x speed", 0, 1000, 10000.0f, 0.0f, 200},
      {"a step backwards across zero", 100, 65036, 10000.0f, 0.0f, 65436},
      {"the last bit snaps", 0, 150, 10000.0f, 0.0f, 150},
      {"half a turn seeks negative", 0, 0x8000, 10000.0f, 0.0f, 65336},
      {"half a turn from elsewhere", 0x1000, 0x9000, 10000.0f, 0.0f, 0x1000 - 200},
      // a = 1000 < F = 2000: k = F^2 / S = 400, step = trunc(1000 - 400 / (0.02 + 0.4)) = 47
      {"within the falloff", 0, 1000, 10000.0f, 2000.0f, 47},
      {"no seek speed", 0, 1000, 0.0f, 2000.0f, 0},
  };
  auto c = Bare(FIELDER);
  for (const auto& k : cases) {
    // SeekAngle reads its speed and falloff from the character and changes the angle in place, so
    // one character serves all the cases.
    c->m_fDirectionSeekSpeed = k.speed;
    c->m_fDirectionSeekFalloff = k.falloff;
    u16 angle = k.from;
    c->SeekAngle(angle, k.to, kTick);
    EXPECT_EQ(angle, k.expected) << k.what;
  }
}

TEST_F(CharacterTest, RunningSpeedRisesByAccelTimesDtWithoutOvershoot) {
  auto c = Bare(FIELDER);
  c->SetMovementState(MOVEMENT_RUNNING, 10000.0f, 0.0f);
  // Equal facings leave nothing to turn, so only the speed changes. 0x4000 is a quarter turn,
  // which puts the whole velocity on y.
  c->m_aActualFacingDirection = c->m_aDesiredFacingDirection = 0x4000;
  c->m_fAccel = 7.0f;
  c->m_fDecel = 20.0f;
  c->m_fDesiredSpeed = 5.0f;
  f32 last = 0.0f;
  // Each tick adds 7 x 0.02 = 0.14, so 5.0 is reached on the 36th step and the last four have to
  // hold it.
  for (int i = 0; i < 40; ++i) {
    c->UpdateMovementState(kTick);
    const f32 expected = std::fmin(last + 7.0f * kTick, 5.0f);
    EXPECT_FLOAT_EQ(c->m_fActualSpeed, expected) << i;
    EXPECT_LE(c->m_fActualSpeed, 5.0f);
    last = c->m_fActualSpeed;
  }
  // Compared exactly: the speed has to land on the target itself, not merely come close.
  EXPECT_EQ(c->m_fActualSpeed, 5.0f);
  // Along the facing, and the movement direction follows the velocity.
  EXPECT_NEAR(c->m_v3Velocity.x, 0.0f, 1e-4f);
  EXPECT_NEAR(c->m_v3Velocity.y, 5.0f, 1e-4f);
  EXPECT_NEAR(static_cast<f32>(c->m_aActualMovementDirection), 0x4000, 1.0f);
  // Slowing takes the deceleration, also without overshoot.
  c->m_fDesiredSpeed = 4.9f;
  // One tick of deceleration is 20 x 0.02 = 0.4, more than the 0.1 left to lose, so the speed
  // stops at 4.9. Toward 1.0 the full 0.4 comes off and leaves 4.5.
  c->UpdateMovementState(kTick);
  EXPECT_FLOAT_EQ(c->m_fActualSpeed, 4.9f);
  c->m_fDesiredSpeed = 1.0f;
  c->UpdateMovementState(kTick);
  EXPECT_FLOAT_EQ(c->m_fActualSpeed, 4.5f);
}

TEST_F(CharacterTest, RunningLeansByTheShareOfTheLargestTurn) {
  auto c = Bare(FIELDER);
  c->SetMovementState(MOVEMENT_RUNNING, 10000.0f, 0.0f);
  // The largest turn in a tick is 10000 x 0.02 = 200. A goal of 0x2000 is far beyond that, so the
  // whole step is used and the lean is 1.
  c->m_aDesiredFacingDirection = 0x2000;
  c->UpdateMovementState(kTick);
  EXPECT_EQ(c->m_aActualFacingDirection, 200);
  EXPECT_EQ(c->m_aPrevFacingDirection, 0);
  EXPECT_FLOAT_EQ(c->m_fLeanAmount, 1.0f);
  // Now the facing goes from 200 back to 100. That is -100 of a possible 200, hence a lean of
  // -0.5: the sign tells the side.
  c->m_aDesiredFacingDirection = 100;
  c->UpdateMovementState(kTick);
  EXPECT_FLOAT_EQ(c->m_fLeanAmount, -0.5f);
}

TEST_F(CharacterTest, MushroomAndStarScaleOnlyANonNegativeDesiredSpeed) {
  g_pGame = new cGame();
  const f32 mushroom = g_pGame->m_pGameTweaks->fMushroomSpeed;
  const f32 star = g_pGame->m_pGameTweaks->fStarSpeed;
  // With a scale of one, a scaled and an unscaled speed would be equal and the cases below would
  // prove nothing.
  ASSERT_NE(mushroom, 1.0f);
  ASSERT_NE(star, 1.0f);
  cFielder fielder;
  // The negative speeds have to come back as they are, and a power-up other than the mushroom and
  // the star leaves the speed alone.
  const struct {
    ePowerUpType powerup;
    f32 desired, expected;
  } cases[] = {{POWER_UP_NONE, 4.0f, 4.0f},     {POWER_UP_MUSHROOM, 4.0f, 4.0f * mushroom},
               {POWER_UP_STAR, 4.0f, 4.0f * star}, {POWER_UP_MUSHROOM, -2.0f, -2.0f},
               {POWER_UP_STAR, -2.0f, -2.0f},   {POWER_UP_BANANA, 4.0f, 4.0f}};
  for (const auto& k : cases) {
    fielder.m_ePowerup = k.powerup;
    fielder.m_fDesiredSpeed = k.desired;
    EXPECT_FLOAT_EQ(fielder.GetTargetSpeed(), k.expected) << k.powerup << " " << k.desired;
  }
  // A keeper is never scaled.
  auto keeper = Bare(GOALIE);
  keeper->m_fDesiredSpeed = 4.0f;
  EXPECT_EQ(keeper->GetTargetSpeed(), 4.0f);
  delete g_pGame;
}

TEST_F(CharacterTest, ExponentialDecelerationSnapsWithinATenth) {
  auto c = Bare(FIELDER);
  c->SetMovementState(MOVEMENT_DECELERATE_EXPONENTIAL, 0.0f, 0.0f);
  c->m_fDecel = 10.0f;
  // Half a turn, while the facing stays at 0. The velocity comes out on negative x, which shows
  // that this state moves along the movement direction and not along the facing.
  c->m_aActualMovementDirection = 0x8000;
  c->m_fActualSpeed = 5.0f;
  c->UpdateMovementState(kTick);
  // |d| - 1 / (decel dt + 1 / |d|) = 5 - 1 / (0.2 + 0.2) = 2.5 off the speed.
  EXPECT_FLOAT_EQ(c->m_fActualSpeed, 2.5f);
  EXPECT_NEAR(c->m_v3Velocity.x, -2.5f, 1e-4f);
  EXPECT_NEAR(c->m_v3Velocity.y, 0.0f, 1e-4f);
  // A gap of exactly 0.1 still snaps to the target.
  c->m_fActualSpeed = 0.1f;
  c->UpdateMovementState(kTick);
  EXPECT_EQ(c->m_fActualSpeed, 0.0f);
  // Just outside the snap the formula applies: 1 / (0.2 + 1 / 0.11) is about 0.1076, so the speed
  // falls only slightly and stays above zero.
  c->m_fActualSpeed = 0.11f;
  c->UpdateMovementState(kTick);
  EXPECT_GT(c->m_fActualSpeed, 0.0f);
  EXPECT_LT(c->m_fActualSpeed, 0.11f);
  // Up toward a higher target as well.
  c->m_fActualSpeed = 1.0f;
  c->m_fDesiredSpeed = 3.0f;
  c->UpdateMovementState(kTick);
  EXPECT_NEAR(c->m_fActualSpeed, 1.0f + 2.0f - 1.0f / (0.2f + 0.5f), 1e-5f);
}

TEST_F(CharacterTest, StandingStrafingAndCoastingStates) {
  auto c = Bare(FIELDER);
  // A tick allows a change of 100 x 0.02 = 2.0, enough for the strafing part to reach its speed at
  // once.
  c->m_fAccel = 100.0f;
  c->m_fDecel = 100.0f;
  // Standing: turns, stops dead.
  c->SetMovementState(MOVEMENT_NONE, 10000.0f, 0.0f);
  // Deceleration alone would leave 1.0 of these 3.0 after a tick. The expected zero shows that
  // standing clears the speed instead of slowing it.
  c->m_fActualSpeed = 3.0f;
  c->m_v3Velocity = V(3.0f, 0.0f, 0.0f);
  c->m_aDesiredFacingDirection = 1000;
  c->UpdateMovementState(kTick);
  EXPECT_EQ(c->m_aActualFacingDirection, 200);
  EXPECT_EQ(c->m_fActualSpeed, 0.0f);
  EXPECT_EQ(c->m_v3Velocity.x, 0.0f);
  EXPECT_EQ(c->m_v3Velocity.y, 0.0f);
  // Strafing: the facing and the movement direction seek apart.
  c->SetMovementState(MOVEMENT_STRAFING, 10000.0f, 0.0f);
  // The standing part left the facing at 200, so it is put back for this part.
  c->m_aActualFacingDirection = 0;
  c->m_aDesiredFacingDirection = 0;
  c->m_aDesiredMovementDirection = 0x4000;
  c->m_fDesiredSpeed = 2.0f;
  c->UpdateMovementState(kTick);
  EXPECT_EQ(c->m_aActualFacingDirection, 0);
  // The movement direction is read back from the velocity, so it may be a unit away from the 200
  // it was stepped to. The same tolerance is used wherever this direction is compared.
  EXPECT_NEAR(static_cast<f32>(c->m_aActualMovementDirection), 200.0f, 1.0f);
  EXPECT_FLOAT_EQ(c->m_fActualSpeed, 2.0f);
  // Running without turning keeps the movement direction.
  c->SetMovementState(MOVEMENT_RUNNING_NO_TURN, 10000.0f, 0.0f);
  // A facing goal a quarter turn away would show at once as 200 if this state turned.
  c->m_aDesiredFacingDirection = 0x4000;
  const u16 direction = c->m_aActualMovementDirection;
  c->UpdateMovementState(kTick);
  EXPECT_EQ(c->m_aActualFacingDirection, 0);
  EXPECT_NEAR(static_cast<f32>(c->m_aActualMovementDirection), direction, 1.0f);
  // Coasting keeps the velocity as it is.
  c->SetMovementState(MOVEMENT_COAST, 10000.0f, 0.0f);
  c->m_v3Velocity = V(1.0f, -1.0f, 0.0f);
  // A desired speed of zero, with a strong deceleration set above, would stop any state that seeks
  // its speed. The velocity (1, -1) points an eighth of a turn below zero, which is 0xE000.
  c->m_fDesiredSpeed = 0.0f;
  c->UpdateMovementState(kTick);
  EXPECT_EQ(c->m_v3Velocity.x, 1.0f);
  EXPECT_EQ(c->m_v3Velocity.y, -1.0f);
  EXPECT_NEAR(static_cast<f32>(c->m_aActualMovementDirection), 0xE000, 1.0f);
}

// ---- root motion -----------------------------------------------------------------------

TEST_F(CharacterTest, FromAnimTakesTheRootMotionAndSpreadsTheAdjustmentOverItsWindow) {
  auto c = Bare(FIELDER);
  c->SetMovementState(MOVEMENT_FROM_ANIM, 0.0f, 0.0f);
  c->m_aActualFacingDirection = 0x4000;
  // The stretch from 0 to 0.5 gives a root turn of 0x800 and a travel of 1.5.
  Playing(*c, ANIM_HARD_STOP, 0.5f, 0.0f);
  c->m_fAnimAdjustBeginTime = 0.0f;
  c->m_fAnimAdjustEndTime = 2.0f;
  c->m_nAnimTurnAdjust = 1000;
  c->m_v3AnimMoveAdjust = V(1.0f, 0.0f, 0.0f);
  c->UpdateMovementState(0.5f);
  // A quarter of the window: f(0.25) = 6s^5 - 15s^4 + 10s^3 of each
  // adjustment (the turn rounded toward zero), the rest kept.
  const f32 f = 0.103515625f;
  EXPECT_EQ(c->m_nAnimTurnAdjust, 1000 - 103);
  EXPECT_NEAR(c->m_v3AnimMoveAdjust.x, 1.0f - f, 1e-5f);
  // Facing: the previous one, the root's 0x800 and the turn's 103.
  EXPECT_EQ(c->m_aActualFacingDirection, 0x4000 + 0x800 + 103);
  // The root's 1.5 forward turned by the facing (onto y), the move part as it
  // stands, over dt.
  EXPECT_NEAR(c->m_v3Velocity.x, f / 0.5f, 1e-4f);
  // 1.5 over half a second, all of it on y. The heading used is the 0x4000 from before the step;
  // with the new facing part of the travel would show on x.
  EXPECT_NEAR(c->m_v3Velocity.y, 3.0f, 1e-4f);
  EXPECT_NEAR(c->m_fActualSpeed, std::sqrt(f * f * 4.0f + 9.0f), 1e-4f);

  // A window already passed leaves the adjustment untouched.
  c->m_aActualFacingDirection = 0;
  // The clip now runs from 0.5 to 0.6, past the window's end at 0.4. The speed is the root's
  // alone: 0.3 over 0.1 seconds.
  Playing(*c, ANIM_HARD_STOP, 0.6f, 0.5f);
  c->m_fAnimAdjustEndTime = 0.4f;
  c->UpdateMovementState(0.1f);
  EXPECT_EQ(c->m_nAnimTurnAdjust, 897);
  EXPECT_NEAR(c->m_v3AnimMoveAdjust.x, 1.0f - f, 1e-5f);
  EXPECT_NEAR(c->m_fActualSpeed, 3.0f, 1e-3f);
  // An empty window (as after construction) does nothing before its time.
  c->m_fAnimAdjustBeginTime = c->m_fAnimAdjustEndTime = 0.9f;
  c->UpdateMovementState(0.1f);
  EXPECT_EQ(c->m_nAnimTurnAdjust, 897);
  // A window that ends within the step takes all that remains, no more.
  c->m_fAnimAdjustBeginTime = 0.0f;
  // UpdateMovementState does not advance the clip, so the step still covers 0.5 to 0.6 and 0.55
  // falls inside it. The share has to stop at the whole, or the turn would pass zero.
  c->m_fAnimAdjustEndTime = 0.55f;
  c->UpdateMovementState(0.1f);
  EXPECT_EQ(c->m_nAnimTurnAdjust, 0);
  EXPECT_NEAR(c->m_v3AnimMoveAdjust.x, 0.0f, 1e-6f);
}

TEST_F(CharacterTest, FromAnimSeekTurnsByTheSeekAndMovesByTheRoot) {
  auto c = Bare(GOALIE);
  c->SetMovementState(MOVEMENT_FROM_ANIM_SEEK, 10000.0f, 0.0f);
  c->m_aDesiredFacingDirection = 0x4000;
  // A speed that has nothing to do with the root's motion: this state sets the velocity but has to
  // leave m_fActualSpeed as it was.
  c->m_fActualSpeed = 7.0f;
  Playing(*c, GANIM_CROUCH, 0.5f, 0.0f);
  c->UpdateMovementState(0.02f);
  EXPECT_EQ(c->m_aActualFacingDirection, 200);
  // Turned by the facing before the step (0).
  EXPECT_NEAR(c->m_v3Velocity.x, 1.5f / 0.02f, 1e-2f);
  EXPECT_NEAR(c->m_v3Velocity.y, 0.0f, 1e-3f);
  EXPECT_EQ(c->m_fActualSpeed, 7.0f);
}

// ---- new controllers -------------------------------------------------------------------

TEST_F(CharacterTest, NewControllersContinueTheCurrentAnimation) {
  // The expectations rest on the mirror flags and end phases of the property rows, so a change
  // there can change this table. ANIM_RUN_0900 is mirrored when started on its own, but not after
  // ANIM_RUN_0300, because a running cycle passes on its handedness. For keepers, clips of
  // different end phase are half a cycle apart: 0.7 + 0.5 wraps to 0.2, 0.3 becomes 0.8, and 0.5
  // becomes 0 rather than 1.
  const struct {
    const char* what;
    eClassTypes type;
    int current;   // -1: none
    f32 time;
    int next;
    bool restart, forceSwap;
    f32 expectedTime;
    bool expectedMirror;
  } cases[] = {
      {"nothing playing", FIELDER, -1, 0.0f, ANIM_RUN_0900, false, false, 0.0f, true},
      {"cyclic to cyclic keeps the phase", FIELDER, ANIM_RUN, 0.3f, ANIM_RUN_WB, false, false, 0.3f, false},
      {"and the handedness", FIELDER, ANIM_RUN_0900, 0.3f, ANIM_RUN, false, false, 0.3f, true},
      {"either way", FIELDER, ANIM_RUN_0300, 0.4f, ANIM_RUN_0900, false, false, 0.4f, false},
      {"a restart begins the cycle", FIELDER, ANIM_RUN, 0.3f, ANIM_RUN_WB, true, false, 0.0f, false},
      {"after a goofy-footed hold", FIELDER, ANIM_RUN_FRONT_2_BACK, 0.6f, ANIM_RUN, false, false, 0.0f, true},
      {"after a mirrored hold", FIELDER, ANIM_PASS_0900, 0.6f, ANIM_JOG, false, false, 0.0f, true},
      {"hold to hold", FIELDER, ANIM_RUN_FRONT_2_BACK, 0.6f, ANIM_HARD_STOP, false, false, 0.0f, false},
      {"cyclic to hold", FIELDER, ANIM_RUN, 0.3f, ANIM_HARD_STOP, false, false, 0.0f, false},
      {"cyclic to hold, swapped", FIELDER, ANIM_RUN, 0.3f, ANIM_HARD_STOP, false, true, 0.0f, true},
      {"keeper, same end phase", GOALIE, GANIM_IDLE, 0.7f, GANIM_IDLE_WB, false, false, 0.7f, false},
      {"keeper across end phases", GOALIE, GANIM_IDLE, 0.7f, GANIM_STRAFE_FORWARD_L, false, false, 0.2f, true},
      {"keeper across, no wrap", GOALIE, GANIM_IDLE, 0.3f, GANIM_STRAFE_FORWARD_L, false, false, 0.8f, true},
      {"keeper across, exactly a cycle", GOALIE, GANIM_IDLE, 0.5f, GANIM_STRAFE_FORWARD_L, false, false, 0.0f, true},
      {"keeper after a left-foot hold", GOALIE, GANIM_IDLE2RUN_R180, 0.9f, GANIM_IDLE, false, false, 0.5f, false},
      {"keeper after a right-foot hold", GOALIE, GANIM_CROUCH, 0.9f, GANIM_IDLE, false, false, 0.0f, false},
      {"keeper restart", GOALIE, GANIM_IDLE, 0.7f, GANIM_STRAFE_FORWARD_L, true, false, 0.0f, true},
      {"keeper cyclic to hold", GOALIE, GANIM_IDLE, 0.7f, GANIM_THROW_LONG, false, true, 0.0f, false},
  };
  for (const auto& k : cases) {
    // A new character for each case, so that nothing playing is carried over. Bare also selects
    // the table that Playing and the play mode check read.
    auto c = Bare(k.type);
    if (k.current >= 0) Playing(*c, k.current, k.time);
    cPN_SAnimController* made = c->NewAnimController(k.next, k.restart, k.forceSwap);
    EXPECT_FLOAT_EQ(made->m_fTime, k.expectedTime) << k.what;
    // The previous time starts at 0 even where the phase is carried over.
    EXPECT_EQ(made->m_fPrevTime, 0.0f) << k.what;
    EXPECT_EQ(made->m_bMirror != 0, k.expectedMirror) << k.what;
    EXPECT_EQ(made->m_ePlayMode, m_Inventory.m_pAnimProperties[k.next].playMode) << k.what;
    EXPECT_EQ(made->m_pSAnim, m_Anim.get());
    // Nothing of the character changed.
    EXPECT_EQ(c->m_eAnimID, k.current >= 0 ? k.current : 0) << k.what;
    // The new controller was not put into the tree, so it belongs to the caller. The character's
    // tree is deleted too, and its pointer cleared so that the freed node is not met again.
    delete made;
    delete c->m_pPoseTree;
    c->m_pPoseTree = nullptr;
  }
}

// Used for its address alone: no controller carrying it is updated in the test, so its 0.25 is not
// applied.
void OtherSpeed(std::uintptr_t, cPN_SAnimController* controller) { controller->m_fPlaybackSpeedScale = 0.25f; }

TEST_F(CharacterTest, NewControllersTakeTheirSpeedCallback) {
  auto c = Bare(FIELDER);
  const auto self = reinterpret_cast<std::uintptr_t>(c.get());
  // An ordinary clip takes the callback and the parameter exactly as given.
  cPN_SAnimController* given = c->NewAnimController(ANIM_IDLE, false, false, &OtherSpeed, 77);
  EXPECT_EQ(given->m_funcPlaybackSpeedCallback, &OtherSpeed);
  EXPECT_EQ(given->m_nPlaybackSpeedCallbackParam, 77u);
  // Without a callback the parameter falls back to the character's own address.
  cPN_SAnimController* none = c->NewAnimController(ANIM_IDLE);
  EXPECT_EQ(none->m_funcPlaybackSpeedCallback, nullptr);
  EXPECT_EQ(none->m_nPlaybackSpeedCallbackParam, self);
  // The property row asks for speed matching, and that wins over the callback passed in. The
  // parameter has to be the character too, since the matching function reads its speed through it.
  cPN_SAnimController* matched = c->NewAnimController(ANIM_RUN_WB, false, false, &OtherSpeed, 77);
  EXPECT_EQ(matched->m_funcPlaybackSpeedCallback, &cCharacter::MatchAnimSpeedToCharacterSpeed);
  EXPECT_EQ(matched->m_nPlaybackSpeedCallbackParam, self);
  delete given;
  delete none;
  delete matched;
}

TEST_F(CharacterTest, SpeedMatchedPlaybackFollowsTheCharacterWithinItsRange) {
  // The expected scales below are the character's speed divided by this 3.0, so a different clip
  // would make them meaningless.
  ASSERT_FLOAT_EQ(m_Anim->GetLinearSpeed(), 3.0f);
  auto c = Bare(GOALIE);
  cPN_SAnimController controller(m_Anim.get(), nullptr, PM_CYCLIC, nullptr, 0, false);
  const auto param = reinterpret_cast<std::uintptr_t>(c.get());
  // 3.6 / 3 gives 1.2 as it is. 1.5 / 3 is 0.5 and is raised to 0.6, and 9 / 3 is 3 and is cut to
  // 1.4. In the two states driven by the animation the scale is left alone, since there the clip
  // sets the motion and not the reverse.
  const struct {
    eMovementState state;
    f32 speed, expected;
  } cases[] = {{MOVEMENT_RUNNING, 3.0f, 1.0f},   {MOVEMENT_RUNNING, 3.6f, 1.2f},
               {MOVEMENT_RUNNING, 1.5f, 0.6f},   {MOVEMENT_RUNNING, 9.0f, 1.4f},
               {MOVEMENT_NONE, 0.0f, 0.6f},      {MOVEMENT_FROM_ANIM, 3.0f, 0.77f},
               {MOVEMENT_FROM_ANIM_SEEK, 3.0f, 0.77f}};
  for (const auto& k : cases) {
    c->m_eMovementState = k.state;
    c->m_fActualSpeed = k.speed;
    // A value no matching case expects, set again before each call, so that an untouched scale can
    // be told from a computed one.
    controller.m_fPlaybackSpeedScale = 0.77f;
    cCharacter::MatchAnimSpeedToCharacterSpeed(param, &controller);
    EXPECT_FLOAT_EQ(controller.m_fPlaybackSpeedScale, k.expected) << k.state << " " << k.speed;
  }
  // A field player's turbo with the ball runs its run clip at double speed.
  cFielder fielder;
  fielder.m_eMovementState = MOVEMENT_RUNNING;
  fielder.m_fActualSpeed = 3.0f;
  fielder.m_eAnimID = ANIM_RUN_WB;
  fielder.m_eActionState = ACTION_RUNNING_WB_TURBO;
  cCharacter::MatchAnimSpeedToCharacterSpeed(reinterpret_cast<std::uintptr_t>(&fielder), &controller);
  // The fixed 2.0 goes beyond the 1.4 that limits the ordinary ratio.
  EXPECT_EQ(controller.m_fPlaybackSpeedScale, 2.0f);
  // With the action state unchanged but another clip playing, the ordinary ratio of 3 / 3 applies
  // again, so the doubling needs both conditions.
  fielder.m_eAnimID = ANIM_RUN;
  cCharacter::MatchAnimSpeedToCharacterSpeed(reinterpret_cast<std::uintptr_t>(&fielder), &controller);
  EXPECT_FLOAT_EQ(controller.m_fPlaybackSpeedScale, 1.0f);
}

TEST_F(CharacterTest, TheAILayerBlendsToANewNodeOrTakesItOutright) {
  auto c = Bare(FIELDER);
  // The layer is the address of a slot, not a node. Here the slot is the tree's root, so whatever
  // is inserted shows up in m_pPoseTree.
  c->m_pAILayer = &c->m_pPoseTree;
  cPN_SAnimController* first = c->NewAnimController(ANIM_IDLE);
  c->InsertAILayerNode(first, 0.2f);
  EXPECT_EQ(c->m_pPoseTree, first);   // an empty layer never blends
  cPN_SAnimController* second = c->NewAnimController(ANIM_JOG);
  c->InsertAILayerNode(second, 0.2f);
  // Has to stop the test on failure, because the cast to cPN_Blender below relies on it.
  ASSERT_EQ(c->m_pPoseTree->GetType(), POSE_NODE_BLENDER);
  EXPECT_EQ(c->m_pPoseTree->GetChild(0), first);
  EXPECT_EQ(c->m_pPoseTree->GetChild(1), second);
  EXPECT_FLOAT_EQ(static_cast<cPN_Blender*>(c->m_pPoseTree)->m_fBlendDuration, 0.2f);
  // Inserting this one with no blend time deletes the blender and its children, so first and
  // second must not be used from here on.
  cPN_SAnimController* third = c->NewAnimController(ANIM_RUN);
  c->InsertAILayerNode(third, 0.0f);   // a cut deletes the blend
  EXPECT_EQ(c->m_pPoseTree, third);
  // The blend hands over to its target in the pose tree's update.
  c->InsertAILayerNode(c->NewAnimController(ANIM_JOG), 0.1f);
  c->SetMovementState(MOVEMENT_COAST, 0.0f, 0.0f);
  // Ten ticks make 0.2 seconds, twice the blend's length, so the blender has to be gone by then.
  for (int i = 0; i < 10; ++i) c->Update(kTick);
  EXPECT_EQ(c->m_pPoseTree->GetType(), POSE_NODE_SANIM_CONTROLLER);
}

// ---- joints ------------------------------------------------------------------------------

TEST_F(CharacterTest, JointPredictionAddsTheRootsTurnAndTravel) {
  auto c = Bare(FIELDER);
  c->m_pPoseAccumulator = new cPoseAccumulator(m_Skeleton.get(), true, true);
  c->m_aActualFacingDirection = 0x4000;
  c->m_v3Position = V(10.0f, 5.0f, 0.0f);
  const int head = Node("bip01 head");

  // The animation from its start to half way: root 1.5 forward and 0x800 turned.
  tzVector3 out;
  // A joint of -1 asks for the root itself. The first flag adds the root motion. With the other
  // two off the answer stays in the character's own space, where half the clip is 1.5 along x.
  c->GetJointPositionFuture(out, ANIM_HARD_STOP, -1, 0.5f, true, false, false);
  EXPECT_NEAR(out.x, 1.5f, 1e-4f);
  EXPECT_NEAR(out.y, 0.0f, 1e-4f);
  // With all flags on, the 1.5 is turned a quarter onto y and added to the position (10, 5).
  c->GetJointPositionFuture(out, ANIM_HARD_STOP, -1, 0.5f, true, true, true);
  EXPECT_NEAR(out.x, 10.0f, 1e-4f);
  EXPECT_NEAR(out.y, 6.5f, 1e-4f);
  EXPECT_EQ(out.z, 0.0f);
  c->GetJointPositionFuture(out, ANIM_HARD_STOP, head, 0.5f, true, true, true);
  EXPECT_NEAR(out.x, 10.0f, 1e-4f);
  EXPECT_NEAR(out.y, 6.5f, 1e-4f);
  EXPECT_NEAR(out.z, 1.5f, 1e-4f);
  // Without the root motion the head stays over the origin at its height of 1.5.
  c->GetJointPositionFuture(out, ANIM_HARD_STOP, head, 0.5f, false, false, false);
  EXPECT_NEAR(out.x, 0.0f, 1e-4f);
  EXPECT_NEAR(out.z, 1.5f, 1e-4f);

  // The current animation, playing at 0.25, looked at 0.75 ahead: from the
  // character's position and facing; both times restored.
  cPN_SAnimController* playing = Playing(*c, ANIM_HARD_STOP, 0.25f, 0.2f);
  tzVector3 joint, root;
  u16 rot = 0;
  // 0.75 is a time in the clip and not a distance from now: from 0.25 to 0.75 the root turns 0x800
  // and travels 1.5.
  c->GetCurrentAnimFuture(head, 0.75f, joint, root, rot);
  EXPECT_EQ(rot, 0x4000 + 0x800);
  // The root's 1.5 is told in its heading at 0.25 (0x400), then turned by the facing.
  const f32 a = -0x400 * 9.5873799e-05f;
  EXPECT_NEAR(root.x, 10.0f - 1.5f * std::sin(a), 1e-3f);
  EXPECT_NEAR(root.y, 5.0f + 1.5f * std::cos(a), 1e-3f);
  EXPECT_NEAR(joint.x, root.x, 1e-4f);
  EXPECT_NEAR(joint.y, root.y, 1e-4f);
  EXPECT_NEAR(joint.z, 1.5f, 1e-4f);
  // The query looks at a later time through the controller that is playing. If either time were
  // left changed, the next update would take its root motion over the wrong stretch.
  EXPECT_EQ(playing->m_fTime, 0.25f);
  EXPECT_EQ(playing->m_fPrevTime, 0.2f);
  c->GetCurrentAnimFuture(-1, 0.75f, joint, root, rot);
  EXPECT_EQ(joint.x, root.x);
  EXPECT_EQ(joint.y, root.y);
}

TEST_F(CharacterTest, PosedJointsMoveIntoTheWorldAfterThePhysicsStep) {
  auto c = Bare(FIELDER);
  c->m_pPoseAccumulator = new cPoseAccumulator(m_Skeleton.get(), true, true);
  const int head = Node("bip01 head");
  Playing(*c, ANIM_HARD_STOP, 0.0f);
  c->m_v3Position = V(2.0f, 3.0f, 0.0f);
  c->m_aActualFacingDirection = 0x4000;
  // Posing leaves the joints in the character's own space. Only PostPhysicsUpdate turns and moves
  // them into the world, once the position is settled, so a world position may be read only after
  // both.
  c->PrePhysicsUpdate(kTick);
  EXPECT_NEAR(c->GetJointPosition(head).z, 1.5f, 1e-5f);
  EXPECT_NEAR(c->GetJointPosition(head).x, 0.0f, 1e-5f);
  c->PostPhysicsUpdate();
  EXPECT_NEAR(c->GetJointPosition(head).x, 2.0f, 1e-5f);
  EXPECT_NEAR(c->GetJointPosition(head).y, 3.0f, 1e-5f);
  EXPECT_NEAR(c->GetJointPosition(head).z, 1.5f, 1e-5f);
  // The translation sits in the fourth row, and the first row is where the x axis goes.
  EXPECT_NEAR(c->m_m4WorldMatrix.m41, 2.0f, 1e-6f);
  EXPECT_NEAR(c->m_m4WorldMatrix.m12, 1.0f, 1e-6f);   // x turned onto y
  // The previous pose is kept.
  c->PrePhysicsUpdate(kTick);
  // A new posing keeps the last world pose as the previous one and starts the current one afresh
  // in the character's space. Between the two calls the pair is therefore in different spaces.
  EXPECT_NEAR(c->GetPrevJointPosition(head).x, 2.0f, 1e-5f);
  EXPECT_NEAR(c->GetJointPosition(head).x, 0.0f, 1e-5f);
  // No joint there: the origin.
  EXPECT_EQ(c->GetJointPosition(99).x, 0.0f);
  EXPECT_EQ(c->GetJointPosition(-1).z, 0.0f);
}

TEST_F(CharacterTest, AReleaseKeeperIsPosedOnlyWhileTheBallIsInItsHalf) {
  cBall ball{BALL_BARE};
  g_pBall = &ball;
  const int head = Node("bip01 head");
  // The keeper stands at x = 10, so its half is the positive side, and a ball exactly on 0 does
  // not count as being there. Without TZ_RELEASE the keeper is posed wherever the ball is, which
  // is what !TZ_RELEASE gives. A field player does not depend on the ball at all.
  const struct {
    eClassTypes type;
    f32 ballX;
    bool posed;
  } cases[] = {{GOALIE, 5.0f, true},
               {GOALIE, -5.0f, !TZ_RELEASE},
               {GOALIE, 0.0f, !TZ_RELEASE},
               {FIELDER, -5.0f, true}};
  for (const auto& k : cases) {
    auto c = Bare(k.type);
    c->m_pPoseAccumulator = new cPoseAccumulator(m_Skeleton.get(), true, true);
    Playing(*c, 0, 0.0f);
    c->m_v3Position = V(10.0f, 0.0f, 0.0f);
    ball.m_v3Position = V(k.ballX, 0.0f, 0.0f);
    // A place that posing cannot produce: if the head is not at 1.5 afterwards, the posing was
    // skipped.
    c->m_pPoseAccumulator->GetNodeMatrix(head).SetTranslation(V(9.0f, 9.0f, 9.0f));
    c->PrePhysicsUpdate(kTick);
    EXPECT_EQ(std::fabs(c->GetJointPosition(head).z - 1.5f) < 1e-5f, k.posed) << k.type << " " << k.ballX;
    // The head is put at its local place by hand, so that the second check depends only on whether
    // PostPhysicsUpdate moves it by the character's 10.
    c->m_pPoseAccumulator->GetNodeMatrix(head).SetTranslation(V(0.0f, 0.0f, 1.5f));
    c->PostPhysicsUpdate();
    EXPECT_EQ(std::fabs(c->GetJointPosition(head).x - 10.0f) < 1e-5f, k.posed) << k.type << " " << k.ballX;
  }
}

// ---- per update ----------------------------------------------------------------------------

TEST_F(CharacterTest, DirtFadesToItsFloor) {
  auto c = Bare(FIELDER);
  c->SetMovementState(MOVEMENT_COAST, 0.0f, 0.0f);
  c->m_Dirt = 1.0f;
  c->m_MinDirt = 0.5f;
  // 0.6 / 60 takes off 0.01. The release build fades over 75 seconds and takes off 0.008.
  c->Update(0.6f);
  EXPECT_FLOAT_EQ(c->m_Dirt, TZ_RELEASE ? 1.0f - 0.6f / 75.0f : 1.0f - 0.6f / 60.0f);
  // A whole minute would carry the dirt below 0.5 in both builds, to -0.01 or 0.192, so the floor
  // has to hold it.
  c->Update(60.0f);
  EXPECT_EQ(c->m_Dirt, 0.5f);
}

TEST_F(CharacterTest, TheElectrocutionTexturingRunsWithTheFenceEffect) {
  auto c = Bare(FIELDER);
  c->SetMovementState(MOVEMENT_COAST, 0.0f, 0.0f);
  c->SetElectrocutionTextureEnabled(true);
  // Guards the comparison below, which two null pointers would pass as well.
  ASSERT_NE(c->m_pEffectsTexturing, nullptr);
  EXPECT_EQ(c->m_pEffectsTexturing, fxGetTexturing(eFXTex_Electrocution));
  c->SetElectrocutionTextureEnabled(false);
  EXPECT_EQ(c->m_pEffectsTexturing, nullptr);
  EXPECT_FALSE(c->m_bIsUsingElectrocutionTexture);
  // Without the fence's effect playing, the next update takes it off again.
  c->SetElectrocutionTextureEnabled(true);
  c->Update(kTick);
  EXPECT_EQ(c->m_pEffectsTexturing, nullptr);
  EXPECT_FALSE(c->m_bIsUsingElectrocutionTexture);
}

TEST_F(CharacterTest, EffectsAreKeyedByTheCharactersSlot) {
  auto c = Bare(FIELDER);
  EXPECT_EQ(c->GetEffectsIndex(), CHARACTER_NO_EFFECTS_INDEX);
  // The index is the character's place in this array. A character that is not in it gets the
  // constant for no effects.
  g_pCharacters[6] = c.get();
  EXPECT_EQ(c->GetEffectsIndex(), 6u);
  // The array is global and outlives the character, so the slot has to be emptied before the test
  // ends.
  g_pCharacters[6] = nullptr;
  // The names are not simply the enumerators in lower case: CLANGOS gives "clango". An invalid
  // class gives an empty string and not a null pointer.
  EXPECT_STREQ(GetCharacterName(VANTOR), "vantor");
  EXPECT_STREQ(GetCharacterName(CLANGOS), "clango");
  EXPECT_STREQ(GetCharacterName(DERIVEV), "superteam");
  EXPECT_STREQ(GetCharacterName(VANTOR_GOALIE), "vantorgoalie");
  EXPECT_STREQ(GetCharacterName(SUPERTEAM_GOALIE), "superteamgoalie");
  EXPECT_STREQ(GetCharacterName(CHARACTER_CLASS_INVALID), "");
}

TEST_F(CharacterTest, TheBlurTrailFollowsTheLeftFootOrUnderTheMushroomTheSpine) {
  cFielder fielder;
  fielder.m_pAnimInventory = &m_Inventory;
  fielder.m_pPoseAccumulator = new cPoseAccumulator(m_Skeleton.get(), true, true);
  fielder.m_nLeftFootJointIndex = Node("bip01 l foot");
  fielder.SetMovementState(MOVEMENT_COAST, 0.0f, 0.0f);
  // No clip is playing, so nothing poses the skeleton and the joints stay where they are put here.
  fielder.m_pPoseAccumulator->GetNodeMatrix(Node("bip01 l foot")).SetTranslation(V(1.0f, 2.0f, 0.1f));
  fielder.m_pPoseAccumulator->GetNodeMatrix(Node("bip01 spine1")).SetTranslation(V(1.0f, 2.0f, 1.0f));
  fielder.m_v3Position = V(1.0f, 1.0f, 0.0f);
  // Together with the position this makes the last step (0.5, 0, 0), the direction expected under
  // the mushroom.
  fielder.m_v3PrevPosition = V(0.5f, 1.0f, 0.0f);
  // The trail's newest point stands across the motion about the followed
  // point (the camera looks down -z).
  const tzMatrix4 savedView = cCameraManager::m_matView;
  cCameraManager::m_matView.SetIdentity();
  BlurHandler* trail = BlurManager::GetNewHandler("global/mushroomstreak", 0.25f, 3.2f, false);
  fielder.m_pBlurHandler = trail;
  // Checks the newest pair of edge points: their middle has to be the followed joint, the line
  // from middle to edge has to be at right angles to the motion, and it has to be 0.25 long.
  auto followed = [&](const tzVector3& point, const tzVector3& direction) {
    const BlurPointEntry& p = trail->m_pointFinal;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(0.5f * (p.v3Top.e[k] + p.v3Bottom.e[k]), point.e[k], 1e-5f) << k;
    f32 along = 0.0f, half = 0.0f;
    for (int k = 0; k < 3; ++k) {
      const f32 d = 0.5f * (p.v3Top.e[k] - p.v3Bottom.e[k]);
      along += d * direction.e[k];
      // Sums the squared length; the root is taken in the last check.
      half += d * d;
    }
    EXPECT_NEAR(along, 0.0f, 1e-5f) << "across the motion";
    EXPECT_NEAR(std::sqrt(half), 0.25f, 1e-5f);
  };
  // The shared point starts at the first character's position.
  fielder.Update(kTick);
  EXPECT_EQ(trail->NumStoredPoints(), 1);
  // From the character's (1, 1, 0) to the foot at (1, 2, 0.1) is (0, 1, 0.1).
  followed(V(1.0f, 2.0f, 0.1f), V(0.0f, 1.0f, 0.1f));
  fielder.m_pPoseAccumulator->GetNodeMatrix(Node("bip01 l foot")).SetTranslation(V(1.5f, 2.0f, 0.1f));
  fielder.Update(kTick);
  followed(V(1.5f, 2.0f, 0.1f), V(0.5f, 0.0f, 0.0f));
  // Under the mushroom: the spine, along the last step.
  fielder.m_ePowerup = POWER_UP_MUSHROOM;
  fielder.Update(kTick);
  followed(V(1.0f, 2.0f, 1.0f), V(0.5f, 0.0f, 0.0f));
  cCameraManager::m_matView = savedView;
  // The character lets go of the trail without destroying it, so the pointer held here can still
  // be read until the manager is shut down.
  fielder.EndBlur();
  EXPECT_EQ(fielder.m_pBlurHandler, nullptr);
  EXPECT_TRUE(trail->m_bDying) << "left to fade";
  BlurManager::Shutdown();
}

// A sound player that keeps the requests it is given.
class RecordingSFX : public Audio::cCharacterSFX {
public:
  Audio::SFXHandle Play(Audio::SoundAttributes& sfxData) override {
    // A copy, so the request can be examined after the call that made it has returned. Each
    // request replaces the one before; only the count covers them all.
    last = sfxData;
    ++played;
    return Audio::SFX_NO_HANDLE;
  }
  Audio::SoundAttributes last;
  int played = 0;
};

TEST_F(CharacterTest, ThreeDimensionalSoundsStandWhereTheCharacterIs) {
  auto c = Bare(FIELDER);
  // The test keeps its own typed pointer, because the character's member does not show the
  // recorded fields.
  RecordingSFX* sfx = new RecordingSFX;
  c->m_pCharacterSFX = sfx;
  c->m_v3Position = V(3.0f, 4.0f, 0.0f);
  c->Play3DSFX(Audio::CHARSFX_HIT_REACT, VECTORS, 80.0f);
  EXPECT_EQ(sfx->last.me_ClassType, CHAR);
  EXPECT_EQ(sfx->last.mu_Type, Audio::CHARSFX_HIT_REACT);
  EXPECT_TRUE(sfx->last.mb_Is3D);
  EXPECT_EQ(sfx->last.mf_Volume, 80.0f);
  EXPECT_EQ(sfx->last.mf_Attenuate, 1.0f);
  EXPECT_EQ(sfx->last.posUpdateMethod, VECTORS);
  EXPECT_EQ(sfx->last.pos.x, 3.0f);
  EXPECT_EQ(sfx->last.pos.y, 4.0f);
  c->Play3DSFX(Audio::CHARSFX_HIT_REACT, PHYSOBJ, 50.0f);
  EXPECT_EQ(sfx->last.posUpdateMethod, PHYSOBJ);
  // Each call has to pass on exactly one request.
  EXPECT_EQ(sfx->played, 2);
}

// ---- a character in the match world -------------------------------------------------------

class CharacterInWorldTest : public matchworld::MatchPhysicsTest {
protected:
  void SetUp() override {
    // The match world has to stand before the physics load and before any character is built in
    // it.
    MatchPhysicsTest::SetUp();
    ThePhysicsLoader.StartLoad(nullptr);
    m_SkeletonFile = std::make_unique<sanimtest::LoadedFile>(sanimtest::SkeletonBytes(CharacterSkeleton()));
    m_Skeleton.reset(cSHierarchy::Initialize(m_SkeletonFile->TopChunk(0)));
    ASSERT_NE(m_Skeleton, nullptr);
    // Only the property rows are set and no clips, since the test starts no animation.
    m_Inventory.m_pAnimProperties = GOALIEAnimProperties;
  }
  std::unique_ptr<sanimtest::LoadedFile> m_SkeletonFile;
  std::unique_ptr<cSHierarchy> m_Skeleton;
  cAnimInventory m_Inventory;
  CharacterPhysicsData m_PhysicsData;
};

TEST_F(CharacterInWorldTest, ACharacterOwnsItsBodyAndDrivesIt) {
  const u32 models[2] = {0, 0};
  // A plain character of the player kind stands for a field player here: one
  // of the field player's kind would be taken for a cFielder, which it is not.
  for (eClassTypes type : {PLAYER, GOALIE}) {
    // The last argument decides the kind of body, and the 0.3 has to come back as the body's
    // radius.
    auto c = std::make_unique<cCharacter>(VANTOR_GOALIE, models, m_Skeleton.get(), &m_Inventory, &m_PhysicsData, 1.2f,
                                          0.3f, nullptr, type);
    ASSERT_NE(c->m_pPhysicsCharacter, nullptr);
    EXPECT_EQ(c->m_pPhysicsCharacter->m_pAICharacter, c.get());
    // Compares two truths, so it also fails if a plain player is given a keeper's body.
    EXPECT_EQ(dynamic_cast<PhysicsGoalie*>(c->m_pPhysicsCharacter) != nullptr, type == GOALIE);
    f32 radius = 0.0f;
    c->m_pPhysicsCharacter->GetRadius(&radius);
    EXPECT_FLOAT_EQ(radius, 0.3f);
    EXPECT_EQ(c->GetClassType(), type);
    EXPECT_EQ(c->m_eCharacterClass, VANTOR_GOALIE);
    // These indices follow the joint order in CharacterSkeleton.
    EXPECT_EQ(c->m_nHeadJointIndex, 2);
    EXPECT_EQ(c->m_nBip01JointIndex, 0);
    EXPECT_EQ(c->m_nPropJointIndex, 4);
    ASSERT_NE(c->m_pPoseAccumulator, nullptr);
    ASSERT_NE(c->m_pHeadTrack, nullptr);
    ASSERT_NE(c->m_pCharacterSFX, nullptr);
    EXPECT_EQ(c->m_pBlinker, nullptr);   // no material list to blink with
    EXPECT_EQ(c->m_uSwapTextureID, 0u);
    EXPECT_EQ(c->m_pSkinMesh[CharModel_Blend], nullptr);

    // Has to move the body along with the character, or the next physics update would bring the
    // old place back. The previous position is set as well, so the jump does not count as a step
    // travelled.
    c->SetPosition(V(4.0f, -2.0f, 0.0f));
    tzVector3 at = V(0.0f, 0.0f, 0.0f);
    c->m_pPhysicsCharacter->GetCharacterPositionXY(&at);
    EXPECT_NEAR(at.x, 4.0f, 1e-5f);
    EXPECT_NEAR(at.y, -2.0f, 1e-5f);
    EXPECT_EQ(c->m_v3PrevPosition.x, 4.0f);

    // The movement state's velocity goes to the body and comes back after the step.
    c->SetMovementState(MOVEMENT_RUNNING, 10000.0f, 0.0f);
    // A tick allows 1000 x 0.02 = 20, so the 2.0 is reached in a single update.
    c->m_fAccel = 1000.0f;
    c->m_fDesiredSpeed = 2.0f;
    c->UpdateMovementState(kTick);
    tzVector3 v = V(0.0f, 0.0f, 0.0f);
    c->m_pPhysicsCharacter->GetCharacterVelocityXY(&v);
    EXPECT_NEAR(v.x, 2.0f, 1e-5f);
    // Cleared so that the 2.0 found afterwards can only have come from the body.
    c->m_v3Velocity = V(0.0f, 0.0f, 0.0f);
    c->PostPhysicsUpdate();
    EXPECT_NEAR(c->m_v3Velocity.x, 2.0f, 1e-5f);
    EXPECT_NEAR(c->m_fActualSpeed, 2.0f, 1e-5f);
    // The world has not been stepped in between, so the body, and with it the character, is still
    // at 4.
    EXPECT_NEAR(c->m_v3Position.x, 4.0f, 1e-5f);
  }
}

}  // namespace
