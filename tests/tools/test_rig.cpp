// md_sanimtool --rig: a skeleton and one animation from a text of joints and
// keys; the channels between, before and after the keys, and the rigs it refuses.
#include "tools/sanim/sanimwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/tools_test_util.h"

namespace {

using namespace tools::sanim;
using toolstest::Joined;

// A root and one arm that turns a whole circle about z over frames 0 to 4 and
// slides along x from frame 2 on.
const char* kArm =
    "skeleton Arm   # names keep their case; joints are lower case\n"
    "joint root - 0 0 -5\n"
    "joint arm root 1 0 0\n"
    "animation swing 5\n"
    "key arm 0 rot 0 0 2 0\n"
    "key arm 4 rot 0 0 1 360\n"
    "key arm 2 pos 1 0 0\n"
    "key arm 4 pos 3 0 0 scale 2\n";

TEST(Rig, ChannelsAreKeyedOnEveryFrameBetweenTheirKeysAndHeldOutsideThem) {
  Skeleton skeleton;
  Animation anim;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildRig(kArm, &skeleton, &anim, &errors)) << Joined(errors);
  EXPECT_EQ(skeleton.name, "Arm");
  EXPECT_EQ(skeleton.hashId, LowerNameHash("arm"));
  EXPECT_EQ(skeleton.pelvis, "root");
  EXPECT_EQ(anim.name, "swing");
  EXPECT_EQ(anim.numKeys, 5u);
  EXPECT_EQ(anim.hierarchySignature, skeleton.hashId);
  ASSERT_EQ(anim.nodes.size(), 2u);

  // The root has no keys: identity turn and its rest offset, both constant, no scale.
  const NodeChannels& root = anim.nodes[0];
  EXPECT_EQ(root.properties, kPropRotConstant | kPropTransConstant);
  EXPECT_EQ(root.rotQuats, (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(root.trans, (std::vector<float>{0, 0, -5}));
  EXPECT_TRUE(root.scale.empty());

  // The arm: the angle is interpolated, so a whole circle passes a quarter
  // turn at frame 1 and a half turn at frame 2 (the axis made unit).
  const NodeChannels& arm = anim.nodes[1];
  EXPECT_EQ(arm.properties, 0u);
  ASSERT_EQ(arm.rotQuats.size(), 5u * 4);
  const float half = std::sqrt(0.5f);
  const float quarterTurn[4] = {0, 0, half, half};
  const float halfTurn[4] = {0, 0, 1, 0};
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(arm.rotQuats[4 + c], quarterTurn[c], 1e-5f) << c;
    EXPECT_NEAR(arm.rotQuats[8 + c], halfTurn[c], 1e-5f) << c;
  }
  // The position is held at its first key before it, linear after.
  ASSERT_EQ(arm.trans.size(), 5u * 3);
  EXPECT_FLOAT_EQ(arm.trans[0], 1.0f);
  EXPECT_FLOAT_EQ(arm.trans[3 * 2], 1.0f);
  EXPECT_FLOAT_EQ(arm.trans[3 * 3], 2.0f);
  EXPECT_FLOAT_EQ(arm.trans[3 * 4], 3.0f);
  // The one scale key holds on every frame.
  ASSERT_EQ(arm.scale.size(), 5u * 3);
  EXPECT_FLOAT_EQ(arm.scale[0], 2.0f);
  EXPECT_FLOAT_EQ(arm.scale[14], 2.0f);

  // What it built, the writers take.
  ChunkBuilder shier, sanim;
  WriteSkeleton(shier, skeleton, &errors);
  WriteAnimation(sanim, anim, &errors);
  EXPECT_TRUE(errors.empty()) << Joined(errors);
}

TEST(Rig, RootKeysMakeARootTrackOnEveryFrameAndWithoutThemThereIsNone) {
  const std::string head = "skeleton s\njoint root - 0 0 1\nanimation walk 5\n";
  Skeleton skeleton;
  Animation anim;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildRig(head + "root 1 0 0 0\nroot 3 2 -1 0\n", &skeleton, &anim, &errors)) << Joined(errors);
  ASSERT_EQ(anim.rootRot.size(), 5u);
  ASSERT_EQ(anim.rootTrans.size(), 15u);
  const float x[5] = {0.0f, 0.0f, 1.0f, 2.0f, 2.0f}, y[5] = {0.0f, 0.0f, -0.5f, -1.0f, -1.0f};
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE(f);
    EXPECT_FLOAT_EQ(anim.rootTrans[3 * f], x[f]);
    EXPECT_FLOAT_EQ(anim.rootTrans[3 * f + 1], y[f]);
    EXPECT_FLOAT_EQ(anim.rootTrans[3 * f + 2], 0.0f);
    EXPECT_EQ(anim.rootRot[f], 0u);
  }
  Skeleton plain;
  Animation still;
  ASSERT_TRUE(BuildRig(head, &plain, &still, &errors));
  EXPECT_TRUE(still.rootTrans.empty());
  EXPECT_TRUE(still.rootRot.empty());
}

TEST(Rig, ARigThatDoesNotHoldTogetherIsRefusedWithALinePerFault) {
  const std::string head = "skeleton s\njoint root - 0 0 0\nanimation a 3\n";
  const struct {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"no joints", "skeleton s\nanimation a 3\n", "the first joint must be the root"},
      {"no skeleton line", "joint root - 0 0 0\nanimation a 3\n", "names no skeleton"},
      {"no animation line", "skeleton s\njoint root - 0 0 0\n", "names no animation"},
      {"an animation without keys", "skeleton s\njoint root - 0 0 0\nanimation a 0\n", "1 or more keys"},
      {"an upper-case joint", head + "joint Arm root 0 0 0\n", "lower case: Arm"},
      {"an offset that is not a number", head + "joint arm root 0 x 0\n", "three numbers"},
      {"a parent that is not a joint", head + "joint arm hand 0 0 0\n", "unknown parent 'hand'"},
      {"a root that is not first", "skeleton s\njoint arm root 0 0 0\njoint root - 0 0 0\nanimation a 3\n",
       "the first joint must be the root"},
      {"keys of an unknown joint", head + "key hand 0 pos 0 0 0\n", "unknown joint: hand"},
      {"a key past the last frame", head + "key root 3 pos 0 0 0\n", "past the animation's last frame"},
      {"a key's frame that is not a whole number", head + "key root -1 pos 0 0 0\n", "whole number"},
      {"a channel short of its numbers", head + "key root 0 pos 0 0\n", "a key is:"},
      {"a turn about no axis", head + "key root 0 rot 0 0 0 90\n", "a key is:"},
      {"an unknown line", head + "bone x\n", "line 4: not understood"},
      {"a root key short of its numbers", head + "root 0 1 2\n", "a root key is:"},
      {"a root key past the last frame", head + "root 3 1 0 0\n", "a root key past"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Skeleton skeleton;
    Animation anim;
    std::vector<std::string> errors;
    EXPECT_FALSE(BuildRig(c.text, &skeleton, &anim, &errors));
    EXPECT_NE(Joined(errors).find(c.error), std::string::npos) << Joined(errors);
  }
}

}  // namespace
