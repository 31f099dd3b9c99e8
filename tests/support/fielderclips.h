// Clips and a pose for bare field players, so that their actions play out as
// a made one's do: an animation inventory whose every row of the field
// players' table plays a still clip of FIELDERCLIPS_DEFAULT_KEYS keys (a case
// gives a row another count), the AI layer at the root of the player's pose
// tree, and on request a pose accumulator over a small skeleton with the
// joints the field player reads (both feet, the head and the ball joint).
// The helper outlives every player it gave clips to.
#pragma once

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/fielder.h"
#include "tests/support/sanim_test_files.h"

namespace fielderclips {

// One second at 30 keys a second.
constexpr int FIELDERCLIPS_DEFAULT_KEYS = 30;

class FielderClips {
public:
  FielderClips() {
    namespace ts = tools::sanim;
    ts::Skeleton s = sanimtest::MakeSkeleton({{"bip01", ""},
                                              {"bip01 head", "bip01"},
                                              {"bip01 l foot", "bip01"},
                                              {"bip01 r foot", "bip01"},
                                              {"ball", "bip01"}});
    m_SkeletonFile = std::make_unique<sanimtest::LoadedFile>(sanimtest::SkeletonBytes(s));
    m_Skeleton.reset(cSHierarchy::Initialize(m_SkeletonFile->TopChunk(0)));
    m_Rows.assign(NUM_GLOBAL_ANIM_PROPERTIES, nullptr);
    for (cSAnim*& row : m_Rows) row = Clip(FIELDERCLIPS_DEFAULT_KEYS);
    m_Inventory.m_nNumProperties = NUM_GLOBAL_ANIM_PROPERTIES;
    m_Inventory.m_pSAnims = m_Rows.data();
    m_Inventory.m_pAnimProperties = GLOBALAnimProperties;
  }
  FielderClips(const FielderClips&) = delete;
  FielderClips& operator=(const FielderClips&) = delete;

  // Row anim plays a still clip of that many keys from now on.
  void SetKeys(int anim, int keys) { m_Rows[anim] = Clip(keys); }
  // Row anim plays a clip of that many keys whose root, from key to key,
  // travels `step` along x and turns by `turn` (a 16-bit angle).
  void SetRootMotion(int anim, int keys, f32 step, u16 turn) { m_Rows[anim] = MovingClip(keys, step, turn); }

  // The player takes the clips: the inventory, the AI layer at the root of
  // its pose tree, playing the idle row.
  void Give(cFielder* f) {
    f->m_pAnimInventory = &m_Inventory;
    f->m_pAILayer = &f->m_pPoseTree;
    Play(f, ANIM_IDLE, 0.0f, 0.0f);
  }
  // And a pose over the skeleton, every joint where the root stands
  // (PoseAt moves it), with the joints it reads.
  void GivePose(cFielder* f) {
    Give(f);
    delete f->m_pPoseAccumulator;
    f->m_pPoseAccumulator = new cPoseAccumulator(m_Skeleton.get(), true, false);
    f->m_nHeadJointIndex = Node("bip01 head");
    f->m_nLeftFootJointIndex = Node("bip01 l foot");
    f->m_nRightFootJointIndex = Node("bip01 r foot");
    f->m_nBallJointIndex = Node("ball");
  }
  // Every joint of the player's pose at the point; the pose before becomes
  // the previous one.
  static void PoseAt(cFielder* f, const tzVector3& at) {
    tzMatrix4 world;
    world.SetIdentity();
    world.SetTranslation(at);
    f->m_pPoseAccumulator->Pose(nullptr, world);
  }

  // The player plays row anim at normalised time `time`, having been at
  // prevTime in the step before; its pose tree is that clip alone.
  void Play(cFielder* f, int anim, f32 time, f32 prevTime) {
    const AnimProperties& row = GLOBALAnimProperties[anim];
    auto* controller = new cPN_SAnimController(m_Rows[anim], nullptr, row.playMode, nullptr, 0, row.mirror != 0);
    controller->m_fPrevTime = prevTime;
    controller->m_fTime = time;
    delete f->m_pPoseTree;
    f->m_pPoseTree = controller;
    f->m_pCurrentAnimController = controller;
    f->m_eAnimID = anim;
  }

  int Node(const char* joint) const { return m_Skeleton->GetNodeIndexByID(tzStringLowerHash(joint)); }

  cAnimInventory m_Inventory;

private:
  struct Loaded {
    std::unique_ptr<sanimtest::LoadedFile> file;
    std::unique_ptr<cSAnim> anim;
  };

  // A still clip of that many keys on the skeleton, made once.
  cSAnim* Clip(int keys) {
    auto found = m_Clips.find(keys);
    if (found != m_Clips.end()) return found->second.anim.get();
    return Make(keys, 0.0f, 0, m_Clips[keys]);
  }
  cSAnim* MovingClip(int keys, f32 step, u16 turn) {
    m_Moving.emplace_back();
    return Make(keys, step, turn, m_Moving.back());
  }
  cSAnim* Make(int keys, f32 step, u16 turn, Loaded& loaded) {
    namespace ts = tools::sanim;
    ts::Animation a;
    a.name = "still" + std::to_string(keys);
    a.numKeys = static_cast<uint32_t>(keys);
    a.hierarchySignature = 0x5EED;
    for (int i = 0; i < 5; ++i) {
      ts::NodeChannels n;
      n.properties = ts::kPropTransConstant;
      n.trans = {0.0f, 0.0f, 0.0f};
      a.nodes.push_back(n);
    }
    if (step != 0.0f || turn != 0) {
      for (int k = 0; k < keys; ++k) {
        a.rootRot.push_back(static_cast<uint16_t>(turn * k));
        a.rootTrans.insert(a.rootTrans.end(), {step * static_cast<float>(k), 0.0f, 0.0f});
      }
    }
    ts::ChunkBuilder out;
    std::vector<std::string> errors;
    ts::WriteAnimation(out, a, &errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    loaded.file = std::make_unique<sanimtest::LoadedFile>(out.Bytes());
    loaded.anim.reset(cSAnim::Initialize(loaded.file->TopChunk(0)));
    return loaded.anim.get();
  }

  std::unique_ptr<sanimtest::LoadedFile> m_SkeletonFile;
  std::unique_ptr<cSHierarchy> m_Skeleton;
  std::map<int, Loaded> m_Clips;
  std::list<Loaded> m_Moving;
  std::vector<cSAnim*> m_Rows;
};

}  // namespace fielderclips
