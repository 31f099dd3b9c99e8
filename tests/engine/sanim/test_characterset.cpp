// The default disc's character sets as the game's loaders read them: every
// class's skeleton with the joints the game looks up, its animation bundle
// with every clip of its clip list within the share of the animation heap a
// bundle may take, the clips' root motion, and the retarget maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/animretarget.h"
#include "engine/global/src/sanim/chunkfit.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "tests/support/sanim_test_files.h"

namespace {

using sanimtest::LoadedFile;

// Up to five bundles share the 9 MiB animation heap, each on a 64 KB boundary.
constexpr size_t kBundleBudget = 9u * 1024u * 1024u / 5u - 65536u;
constexpr const char* kFieldClasses[] = {"snouta", "fennet", "hulgar",  "clango", "drubble", "belmo",    "vantor",
                                         "querra", "nibbet", "skelvin", "grumbo", "pokko",   "superteam"};
constexpr const char* kKeeper = "vantorgoalie";

std::vector<uint8_t> DiscFile(const std::string& path) {
  std::ifstream in(std::string(MD_DISC_DIR) + "/" + path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The clips a clip list names, with their key counts: the first two words of
// every line that is not a comment.
std::map<std::string, u32> ClipList(const char* file) {
  std::ifstream in(std::string(MD_CONTENT_DIR) + "/characters/" + file);
  std::map<std::string, u32> clips;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string name;
    u32 keys = 0;
    if (words >> name >> keys) clips[name] = keys;
  }
  return clips;
}

// One class's bundle, loaded whole as the game loads it.
struct Bundle {
  std::unique_ptr<LoadedFile> file;
  std::map<u32, cSAnim*> byHash;
  std::vector<cSAnim*> all;
  ~Bundle() {
    for (cSAnim* a : all) delete a;
  }
  const cSAnim* Find(const char* name) const {
    auto it = byHash.find(tzStringHash(name));
    return it == byHash.end() ? nullptr : it->second;
  }
};

void LoadBundle(const std::string& n, Bundle* b) {
  const std::vector<uint8_t> bytes = DiscFile("art/animation/" + n + ".sanim");
  ASSERT_FALSE(bytes.empty()) << n;
  EXPECT_LE(bytes.size(), kBundleBudget) << n << ": over its share of the animation heap";
  b->file = std::make_unique<LoadedFile>(bytes);
  const u8* end = b->file->Data() + b->file->Size();
  for (tzChunk* c = b->file->TopChunk(0); reinterpret_cast<u8*>(c) != end; c = c->GetNext()) {
    ASSERT_TRUE(sanimChunkFits(c, end)) << n;
    ASSERT_EQ(c->GetType(), SANIM_CHUNK_TYPE) << n;
    cSAnim* anim = cSAnim::Initialize(c, n.c_str());
    ASSERT_NE(anim, nullptr) << n;
    b->all.push_back(anim);
    EXPECT_TRUE(b->byHash.emplace(anim->GetHashID(), anim).second) << n << ": " << anim->GetName() << " twice";
  }
}

tzVector3 RootAt(const cSAnim* a, f32 t) {
  tzVector3 v;
  a->GetRootTrans(t, v);
  return v;
}

u16 HeadingAt(const cSAnim* a, f32 t) {
  u16 h = 0;
  a->GetRootRot(t, h);
  return h;
}

TEST(DiscCharacterSets, EverySkeletonIsTheSharedOneUnderItsClassName) {
  std::vector<const char*> all(std::begin(kFieldClasses), std::end(kFieldClasses));
  all.push_back(kKeeper);
  for (const char* n : all) {
    SCOPED_TRACE(n);
    LoadedFile file(DiscFile(std::string("art/animation/") + n + ".shier"));
    cSHierarchy* s = cSHierarchy::Initialize(file.TopChunk(0), n);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetName(), n);
    EXPECT_EQ(s->GetHashID(), tzStringLowerHash(n));
    for (const char* joint : {"bip01", "bip01 head", "prop01", "ball", "bip01 r foot", "bip01 l foot", "bip01 r hand",
                              "bip01 l hand", "bip01 spine1", "bip01 l clavicle", "bip01 r clavicle"})
      EXPECT_GE(s->GetNodeIndexByID(tzStringLowerHash(joint)), 0) << joint;
    delete s;
  }
}

TEST(DiscCharacterSets, EveryBundleHoldsEveryClipOfItsListAtItsKeys) {
  const std::map<std::string, u32> field = ClipList("fieldclips.txt");
  const std::map<std::string, u32> keeper = ClipList("keeperclips.txt");
  ASSERT_EQ(field.size(), 87u);
  ASSERT_EQ(keeper.size(), 111u);
  std::vector<std::pair<std::string, const std::map<std::string, u32>*>> sets;
  for (const char* n : kFieldClasses) sets.push_back({n, &field});
  sets.push_back({kKeeper, &keeper});
  for (const auto& [n, clips] : sets) {
    SCOPED_TRACE(n);
    Bundle b;
    LoadBundle(n, &b);
    EXPECT_EQ(b.all.size(), clips->size());
    const u32 made = tzStringLowerHash(clips == &keeper ? kKeeper : "vantor");
    for (const auto& [name, keys] : *clips) {
      const cSAnim* a = b.Find(name.c_str());
      ASSERT_NE(a, nullptr) << name << " is missing";
      EXPECT_EQ(a->GetNumKeys(), keys) << name;
      EXPECT_EQ(a->GetHierarchySignature(), made) << name;
      EXPECT_EQ(a->GetNumNodes(), 22u) << name;
    }
  }
}

TEST(DiscCharacterSets, TheFieldClipsMoveTheirRootAsThePlayerDoes) {
  Bundle b;
  LoadBundle("vantor", &b);
  // The clips whose rows match the playback speed to the player's travel.
  for (const char* name : {"run_with_ball", "run_strafe_right", "run_backwards", "jog"}) {
    const cSAnim* a = b.Find(name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_GT(a->GetLinearSpeed(), 1.0f) << name;
  }
  EXPECT_NEAR(b.Find("run_with_ball")->GetLinearSpeed(), 6.0f, 1e-3f);
  EXPECT_LT(RootAt(b.Find("run_strafe_right"), 1.0f).y, -1.0f) << "to the right";
  EXPECT_LT(RootAt(b.Find("run_backwards"), 1.0f).x, -1.0f);
  // Start and turn clips turn the root: a right quarter, a half turn.
  EXPECT_EQ(HeadingAt(b.Find("idle_turn_300"), 1.0f), 0xC000u);
  EXPECT_EQ(HeadingAt(b.Find("idle_turn_600"), 1.0f), 0x8000u);
  for (const char* name : {"idle_to_run_turn_300", "idle_to_run_turn_600", "idle_to_run_with_ball_turn_300",
                           "turbo_turn_with_ball_300", "turbo_turn_with_ball_600", "hard_stop_turn"}) {
    const cSAnim* a = b.Find(name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_EQ(HeadingAt(a, 0.0f), 0u) << name;
    EXPECT_NE(HeadingAt(a, 1.0f), 0u) << name;
  }
  EXPECT_EQ(HeadingAt(b.Find("idle"), 1.0f), 0u);
  // The hit carries the hitter forward between its keys 4 and 14 only.
  const cSAnim* hit = b.Find("hit_1200");
  const f32 last = static_cast<f32>(hit->GetNumKeys() - 1);
  EXPECT_NEAR(RootAt(hit, 4.0f / last).x, 0.0f, 1e-5f);
  EXPECT_GT(RootAt(hit, 14.0f / last).x, 1.0f);
  EXPECT_NEAR(RootAt(hit, 1.0f).x, RootAt(hit, 14.0f / last).x, 1e-5f);
  EXPECT_GE(b.Find("captain_shoot_to_score")->GetNumKeys(), 125u);
}

TEST(DiscCharacterSets, TheKeepersPositionClipsTravelSideways) {
  Bundle b;
  LoadBundle(kKeeper, &b);
  for (const char* name : {"strafe_300", "step_right_1200", "run_to_position", "run_to_position_facing"}) {
    const cSAnim* a = b.Find(name);
    ASSERT_NE(a, nullptr) << name;
    const tzVector3 end = RootAt(a, 1.0f);
    EXPECT_LT(end.y, -0.5f) << name;
    EXPECT_NEAR(end.x, 0.0f, 1e-5f) << name;
  }
  EXPECT_EQ(HeadingAt(b.Find("turn_90_from_idle"), 1.0f), 0xC000u);
  EXPECT_GT(b.Find("run_fwd")->GetLinearSpeed(), 1.0f);
}

// Where one joint of a clip's pose is at a normalised time, played
// mirrored or not, in the character's frame.
tzVector3 PosedJoint(const cSHierarchy* skeleton, const cSAnim* anim, f32 t, bool mirror, const char* joint) {
  cPN_SAnimController controller(const_cast<cSAnim*>(anim), nullptr, PM_HOLD, nullptr, 0, mirror);
  controller.SetTime(t);
  cPoseAccumulator pose(skeleton, false, true);
  tzMatrix4 world;
  world.SetIdentity();
  pose.Pose(&controller, world);
  return pose.GetNodeMatrix(skeleton->GetNodeIndexByID(tzStringLowerHash(joint))).GetTranslation();
}

f32 Apart(const tzVector3& a, const tzVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The keeper's clips with the ball carry it at its hands all through, as the
// game poses them; a mirrored clip carries it at the mirrored place; a clip
// without a ball track leaves the ball joint at the root joint.
TEST(DiscCharacterSets, TheKeepersWithBallClipsCarryTheBallAtItsHands) {
  LoadedFile skeletonFile(DiscFile(std::string("art/animation/") + kKeeper + ".shier"));
  cSHierarchy* s = cSHierarchy::Initialize(skeletonFile.TopChunk(0), kKeeper);
  ASSERT_NE(s, nullptr);
  Bundle b;
  LoadBundle(kKeeper, &b);
  struct Case {
    const char* clip;
    bool bothHands;   // else the left hand
  };
  const Case cases[] = {{"idle_with_ball", true},       {"walk_forward_with_ball_1200", true},
                        {"jog_forward_with_ball_1200", true}, {"protect_front", true},
                        {"protect_right", true},        {"protect_left", true},
                        {"wave_high_with_ball", false}, {"wave_low_with_ball", false}};
  for (const Case& c : cases) {
    const cSAnim* a = b.Find(c.clip);
    ASSERT_NE(a, nullptr) << c.clip;
    for (f32 t : {0.0f, 0.3f, 0.55f, 0.8f, 1.0f}) {
      SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(t));
      const tzVector3 ball = PosedJoint(s, a, t, false, "ball");
      const tzVector3 l = PosedJoint(s, a, t, false, "bip01 l hand");
      const tzVector3 r = PosedJoint(s, a, t, false, "bip01 r hand");
      const tzVector3 hands = {{{0.5f * (l.x + r.x), 0.5f * (l.y + r.y), 0.5f * (l.z + r.z)}}};
      EXPECT_LT(Apart(ball, c.bothHands ? hands : l), 0.01f)
          << "ball (" << ball.x << ", " << ball.y << ", " << ball.z << ")";
      const tzVector3 mirrored = PosedJoint(s, a, t, true, "ball");
      EXPECT_LT(Apart(mirrored, tzVector3{{{ball.x, -ball.y, ball.z}}}), 0.01f)
          << "mirrored (" << mirrored.x << ", " << mirrored.y << ", " << mirrored.z << ")";
    }
  }
  // Held before the chest: ahead of the body, at about the chest's height,
  // the hands a ball's width apart.
  const cSAnim* held = b.Find("idle_with_ball");
  const tzVector3 ball = PosedJoint(s, held, 0.5f, false, "ball");
  EXPECT_GT(ball.x, 0.3f);
  EXPECT_NEAR(ball.y, 0.0f, 0.02f);
  EXPECT_GT(ball.z, 1.0f);
  EXPECT_LT(ball.z, 1.5f);
  const f32 width = Apart(PosedJoint(s, held, 0.5f, false, "bip01 l hand"), PosedJoint(s, held, 0.5f, false, "bip01 r hand"));
  EXPECT_NEAR(width, 0.36f, 0.05f);
  // Without a track the joint is where the root joint is.
  const cSAnim* idle = b.Find("idle");
  EXPECT_LT(Apart(PosedJoint(s, idle, 0.4f, false, "ball"), PosedJoint(s, idle, 0.4f, false, "bip01")), 1e-5f);
  delete s;
}

TEST(DiscCharacterSets, EveryFieldClassRetargetsTheSharedClipsOntoItsOwnSkeleton) {
  for (const char* n : kFieldClasses) {
    SCOPED_TRACE(n);
    LoadedFile skeletonFile(DiscFile(std::string("art/animation/") + n + ".shier"));
    cSHierarchy* s = cSHierarchy::Initialize(skeletonFile.TopChunk(0), n);
    ASSERT_NE(s, nullptr);
    LoadedFile file(DiscFile(std::string("art/characters/") + n + "/animretarget/" + n + ".bin"));
    ASSERT_EQ(file.TopChunk(0)->GetType(), ANIM_RETARGET_CHUNK_TYPE);
    AnimRetargetList* list = AnimRetargetList::Initialize(file.TopChunk(0), n);
    ASSERT_NE(list, nullptr);
    const AnimRetarget* map = list->GetAnimRetargetWithSignature(tzStringLowerHash("vantor"));
    ASSERT_NE(map, nullptr);
    for (int node = 0; node < s->GetNumNodes(); ++node) EXPECT_EQ(map->GetMapEntry(node), node);
    delete list;
    delete s;
  }
  EXPECT_TRUE(DiscFile("art/characters/vantorgoalie/animretarget/vantorgoalie.bin").empty())
      << "the goalkeeper has no retarget map";
}

}  // namespace

// The keeper's save and loose-ball clips meet the ball between the hands (the
// leg save and the kicks with the foot): at the frame of each clip's ball point, played mirrored or not.
TEST(DiscCharacterSets, TheKeepersSaveClipsMeetTheirBallPointWithTheHands) {
  LoadedFile skeletonFile(DiscFile(std::string("art/animation/") + kKeeper + ".shier"));
  cSHierarchy* s = cSHierarchy::Initialize(skeletonFile.TopChunk(0), kKeeper);
  ASSERT_NE(s, nullptr);
  Bundle b;
  LoadBundle(kKeeper, &b);
  std::ifstream in(std::string(MD_CONTENT_DIR) + "/characters/keeperclips.txt");
  int saves = 0;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string name, word;
    u32 keys = 0;
    if (!(words >> name >> keys)) continue;
    f32 frame = -1.0f, x = 0.0f, y = 0.0f, z = 0.0f;
    while (words >> word) {
      f32 f = 0.0f, px = 0.0f, py = 0.0f, pz = 0.0f;
      if (std::sscanf(word.c_str(), "ball@%f=%f,%f,%f", &f, &px, &py, &pz) != 4) continue;
      frame = f;
      x = px;
      y = py;
      z = pz;
    }
    if (frame < 0.0f) continue;
    const cSAnim* a = b.Find(name.c_str());
    ASSERT_NE(a, nullptr) << name;
    const f32 t = frame / static_cast<f32>(keys);
    for (bool mirror : {false, true}) {
      SCOPED_TRACE(name + (mirror ? " mirrored" : ""));
      const tzVector3 ball = PosedJoint(s, a, t, mirror, "ball");
      EXPECT_LT(Apart(ball, tzVector3{{{x, mirror ? -y : y, z}}}), 0.02f);
      // The limbs of a mirrored pose are not checked: the shared skeleton's
      // mirror does not carry them across (the ball joint's track it does).
      if (mirror) continue;
      tzVector3 reach;
      if (name == "right_leg_low" || name == "kick_long" || name == "kick_goal" || name == "kick_goal_fast" ||
          name == "foot_flick_fwd") {
        reach = PosedJoint(s, a, t, false, "bip01 r foot");
      } else {
        const tzVector3 l = PosedJoint(s, a, t, false, "bip01 l hand");
        const tzVector3 r = PosedJoint(s, a, t, false, "bip01 r hand");
        reach = tzVector3{{{0.5f * (l.x + r.x), 0.5f * (l.y + r.y), 0.5f * (l.z + r.z)}}};
      }
      EXPECT_LT(Apart(ball, reach), 0.15f) << "ball (" << ball.x << ", " << ball.y << ", " << ball.z << "), reach ("
                                           << reach.x << ", " << reach.y << ", " << reach.z << ")";
    }
    ++saves;
  }
  // The 36 clips of the 61 ordinary saves and the seven super-shot and
  // chip clips; the eight pickups, the trap, the snap, the swat and the
  // three kicks (at the foot).
  EXPECT_EQ(saves, 54);
  delete s;
}
