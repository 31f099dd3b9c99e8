// The default disc's reception and turbo-turn clips as the field player uses
// them: at a reception's contact key the ball joint lies before the body at
// the height of the pass it meets (so that the foot meets the ball where the
// contact searches plan it), mirrored too; the turbo turns turn their root by
// a right quarter and a half turn over the clip.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/chunkfit.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "tests/support/sanim_test_files.h"

namespace receptionclips {

using sanimtest::LoadedFile;

// The ball's radius: a ground pass rolls with its centre this high.
constexpr f32 kGroundBallHeight = 0.18f;
// The height of a lofted pass met in the air.
constexpr f32 kVolleyBallHeight = 0.9f;

std::vector<uint8_t> ReadDisc(const std::string& path) {
  std::ifstream in(std::string(MD_DISC_DIR) + "/" + path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One class's clips as the game loads them, by name hash.
class ClassClips {
public:
  explicit ClassClips(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadDisc("art/animation/" + name + ".sanim");
    if (bytes.empty()) return;
    mFile = std::make_unique<LoadedFile>(bytes);
    const u8* end = mFile->Data() + mFile->Size();
    for (tzChunk* c = mFile->TopChunk(0); reinterpret_cast<u8*>(c) != end; c = c->GetNext()) {
      if (!sanimChunkFits(c, end) || c->GetType() != SANIM_CHUNK_TYPE) break;
      cSAnim* anim = cSAnim::Initialize(c, name.c_str());
      if (anim == nullptr) break;
      mAll.push_back(anim);
      mByHash[anim->GetHashID()] = anim;
    }
  }
  ~ClassClips() {
    for (cSAnim* a : mAll) delete a;
  }
  ClassClips(const ClassClips&) = delete;
  ClassClips& operator=(const ClassClips&) = delete;
  const cSAnim* Find(const char* name) const {
    auto it = mByHash.find(tzStringHash(name));
    return it == mByHash.end() ? nullptr : it->second;
  }
  bool Empty() const { return mAll.empty(); }

private:
  std::unique_ptr<LoadedFile> mFile;
  std::map<u32, cSAnim*> mByHash;
  std::vector<cSAnim*> mAll;
};

// Where the joint of the clip's pose is at a normalised time, in the
// character's frame.
tzVector3 JointAt(const cSHierarchy* skeleton, const cSAnim* anim, f32 t, bool mirror, const char* joint) {
  cPN_SAnimController controller(const_cast<cSAnim*>(anim), nullptr, PM_HOLD, nullptr, 0, mirror);
  controller.SetTime(t);
  cPoseAccumulator pose(skeleton, false, true);
  tzMatrix4 world;
  world.SetIdentity();
  pose.Pose(&controller, world);
  return pose.GetNodeMatrix(skeleton->GetNodeIndexByID(tzStringLowerHash(joint))).GetTranslation();
}

TEST(DiscReceptionClips, AtTheContactKeyTheBallJointLiesBeforeTheBodyAtThePassesHeight) {
  LoadedFile skeletonFile(ReadDisc("art/animation/vantor.shier"));
  cSHierarchy* skeleton = cSHierarchy::Initialize(skeletonFile.TopChunk(0), "vantor");
  ASSERT_NE(skeleton, nullptr);
  ClassClips clips("vantor");
  ASSERT_FALSE(clips.Empty());
  struct Case {
    const char* clip;
    f32 contactKey;
    bool volley;
  };
  // The reception tables' clips and contact keys (the 0900 receptions play
  // the 0300 clips mirrored).
  const Case cases[] = {
      {"idle_pass_receive_ground_1200", 3.0f, false}, {"idle_pass_receive_air_1200", 9.0f, true},
      {"pass_receive_ground_1200", 7.0f, false},      {"pass_receive_ground_300", 7.0f, false},
      {"pass_receive_ground_600", 7.0f, false},       {"pass_receive_air_1200", 10.0f, true},
      {"pass_receive_air_300", 9.0f, true},
  };
  for (const Case& c : cases) {
    const cSAnim* anim = clips.Find(c.clip);
    ASSERT_NE(anim, nullptr) << c.clip;
    const f32 t = c.contactKey / static_cast<f32>(anim->GetNumKeys());
    for (const bool mirror : {false, true}) {
      SCOPED_TRACE(std::string(c.clip) + (mirror ? " mirrored" : ""));
      const tzVector3 ball = JointAt(skeleton, anim, t, mirror, "ball");
      const tzVector3 root = JointAt(skeleton, anim, t, mirror, "bip01");
      EXPECT_GT(ball.x - root.x, 0.3f) << "before the body";
      EXPECT_LT(std::fabs(ball.y - root.y), 0.1f);
      // The run's contact search takes a ball within 0.18 of the joint's height.
      EXPECT_NEAR(ball.z, c.volley ? kVolleyBallHeight : kGroundBallHeight, 0.05f);
    }
  }
  delete skeleton;
}

TEST(DiscReceptionClips, TheTurboTurnsTurnTheirRootARightQuarterAndAHalfTurn) {
  ClassClips clips("vantor");
  ASSERT_FALSE(clips.Empty());
  struct Case {
    const char* clip;
    u16 turn;
  };
  for (const Case& c : {Case{"turbo_turn_with_ball_300", 0xC000}, Case{"turbo_turn_with_ball_600", 0x8000}}) {
    SCOPED_TRACE(c.clip);
    const cSAnim* anim = clips.Find(c.clip);
    ASSERT_NE(anim, nullptr);
    u16 start = 1, end = 0;
    anim->GetRootRot(0.0f, start);
    anim->GetRootRot(1.0f, end);
    EXPECT_EQ(start, 0u);
    EXPECT_LE(std::abs(static_cast<s16>(static_cast<u16>(end - c.turn))), 0x10);
  }
}

}  // namespace receptionclips
