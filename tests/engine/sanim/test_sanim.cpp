// Skeletal animations: sampling every channel, the root track and morph
// weights, the callbacks and their firing across loops, the test
// character's loops, and the files refused at load.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/sanim.h"
#include "tests/support/sanim_test_files.h"

namespace {

using sanimtest::LoadedFile;
namespace ts = tools::sanim;

// ---- a recording accumulator ------------------------------------------------------

enum eBlendKind { kRot, kRotZ, kScale, kTrans, kRotIdentity, kScaleIdentity, kTransIdentity };

// One recorded blend call. Keeping x alone is enough, because the probe's x values tell which key
// was read; identity calls record 0.
struct Blend {
  eBlendKind kind;
  int node;
  f32 weight;
  bool mirror;
  f32 value;   // x of a quaternion or vector, or the angle
};

// Stands in for the pose accumulator without sharing a base class, so it must offer every method
// that the animation's Blend functions call. It mixes nothing and keeps the calls in order, so
// tests can check keys and weights one by one.
struct RecordingAccumulator {
  const cSHierarchy* skeleton = nullptr;
  std::vector<Blend> blends;

  const cSHierarchy* GetBaseSHierarchy() const { return skeleton; }
  void BlendRot(int node, const tzQuaternion& q, f32 w, bool mirror) { blends.push_back({kRot, node, w, mirror, q.x}); }
  // This call has no mirror argument, so false is recorded. A 16-bit angle fits a float exactly.
  void BlendRotAroundZ(int node, u16 angle, f32 w) { blends.push_back({kRotZ, node, w, false, f32(angle)}); }
  void BlendScale(int node, const tzVector3& s, f32 w, bool mirror) { blends.push_back({kScale, node, w, mirror, s.x}); }
  void BlendTrans(int node, const tzVector3& t, f32 w, bool mirror) { blends.push_back({kTrans, node, w, mirror, t.x}); }
  void BlendRotIdentity(int node, f32 w) { blends.push_back({kRotIdentity, node, w, false, 0}); }
  void BlendScaleIdentity(int node, f32 w) { blends.push_back({kScaleIdentity, node, w, false, 0}); }
  void BlendTransIdentity(int node, f32 w) { blends.push_back({kTransIdentity, node, w, false, 0}); }
};

// ---- the probe animation ----------------------------------------------------------
// Four keys, three nodes.  Node 0: quaternion, translation and scale keys
// whose x is 0.125 k (k the key).  Node 1: z-only angles 0x1000 k, constant
// translation and scale.  Node 2: no rotation keys, translation keys.  A
// skipped 0x1001 chunk stands before node 1.  Root headings 0xFFF0, 0x0010,
// 0x0100, 0x0200 and positions (k, 0, 0); morph channel 0 has the one key 51,
// channel 1 the keys 0, 255, 0.
ts::Animation Probe() {
  ts::Animation a;
  a.name = "Probe";
  a.numKeys = 4;
  a.hierarchySignature = 0x5EED;
  ts::NodeChannels n0, n1, n2;
  for (int k = 0; k < 4; ++k) {
    // Multiples of an eighth are exact in binary, so a value read back names its key without
    // rounding: 0.25 is key 2.
    const float v = 0.125f * static_cast<float>(k);
    n0.rotQuats.insert(n0.rotQuats.end(), {v, 0.0f, 0.0f, 1.0f - v});
    n0.trans.insert(n0.trans.end(), {v, 0.0f, 0.0f});
    n0.scale.insert(n0.scale.end(), {v, 1.0f, 1.0f});
    n1.rotAngles.push_back(static_cast<uint16_t>(0x1000 * k));
    n2.trans.insert(n2.trans.end(), {v, 0.0f, 0.0f});
    a.rootTrans.insert(a.rootTrans.end(), {static_cast<float>(k), 0.0f, 0.0f});
  }
  // A constant channel stores a single key, which is why node 1 has one translation and one scale
  // for four keys of rotation.
  n1.properties = ts::kPropRotAroundZ | ts::kPropTransConstant | ts::kPropScaleConstant;
  n1.trans = {7.0f, 0.0f, 0.0f};
  n1.scale = {2.0f, 2.0f, 2.0f};
  a.nodes = {n0, n1, n2};
  a.skippedBefore = {1};
  // The first two headings lie on either side of zero, 16 units below and 16 above, so that the
  // shorter way between them crosses the wrap.
  a.rootRot = {0xFFF0, 0x0010, 0x0100, 0x0200};
  a.morphs = {{0xA, {51}}, {0xB, {0, 255, 0}}};
  return a;
}

// The check is an EXPECT because an ASSERT returns without a value, which a function that returns
// bytes cannot do. The guard in the message keeps an empty error list from being indexed.
std::vector<uint8_t> AnimBytes(const std::vector<ts::Animation>& anims) {
  ts::ChunkBuilder out;
  std::vector<std::string> errors;
  for (const ts::Animation& a : anims) ts::WriteAnimation(out, a, &errors);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
  return out.Bytes();
}

// A skeleton of three nodes whose node 2 preserves its bone length.
class SAnimTest : public testing::Test {
protected:
  void SetUp() override {
    ts::Skeleton s = sanimtest::MakeSkeleton({{"root", ""}, {"a", "root"}, {"b", "root"}});
    s.joints[2].preserveBoneLength = true;
    m_SkeletonFile = std::make_unique<LoadedFile>(sanimtest::SkeletonBytes(s));
    m_Skeleton = cSHierarchy::Initialize(m_SkeletonFile->TopChunk(0));
    m_AnimFile = std::make_unique<LoadedFile>(AnimBytes({Probe()}));
    m_Anim = cSAnim::Initialize(m_AnimFile->TopChunk(0), "probe.sanim");
    ASSERT_NE(m_Skeleton, nullptr);
    ASSERT_NE(m_Anim, nullptr);
    // The animation asks the accumulator for its skeleton, for example to see which bones preserve
    // their length, so this must be set before any blend.
    m_Accum.skeleton = m_Skeleton;
  }
  // Runs even when an ASSERT in SetUp failed. The pointers start as null, so deleting them is fine
  // then too, and the files go only afterwards, with the fixture itself.
  void TearDown() override {
    delete m_Anim;
    delete m_Skeleton;
  }

  std::unique_ptr<LoadedFile> m_SkeletonFile, m_AnimFile;
  cSHierarchy* m_Skeleton = nullptr;
  cSAnim* m_Anim = nullptr;
  RecordingAccumulator m_Accum;
};

// The largest float below 1: the last time that still blends two keys instead of taking the last
// one alone.
const f32 kJustBelowOne = std::nextafter(1.0f, 0.0f);

TEST_F(SAnimTest, HeaderFieldsComeFromTheFile) {
  EXPECT_STREQ(m_Anim->GetName(), "Probe");
  EXPECT_EQ(m_Anim->GetHashID(), tzStringHash("Probe"));
  EXPECT_EQ(m_Anim->GetNumKeys(), 4u);
  EXPECT_EQ(m_Anim->GetNumNodes(), 3u);
  EXPECT_EQ(m_Anim->GetNumMorphChannels(), 2u);
  EXPECT_EQ(m_Anim->GetNumRootKeys(), 4u);
  EXPECT_EQ(m_Anim->GetHierarchySignature(), 0x5EEDu);
  EXPECT_EQ(m_Anim->GetMorphID(1), 0xBu);
  EXPECT_EQ(m_Anim->GetCallbackList(), nullptr);
  // The duration counts keys, not the gaps between them: 4/30 s, not 3/30.
  EXPECT_FLOAT_EQ(m_Anim->GetDuration(), 4.0f / 30.0f);
  // Root travel 3 over 4/30 s.
  EXPECT_FLOAT_EQ(m_Anim->GetLinearSpeed(), 22.5f);
  // The skipped chunk did not count as a node.
  EXPECT_TRUE(m_Anim->HasRotKeys(1));
  EXPECT_FALSE(m_Anim->HasRotKeys(2));
  EXPECT_TRUE(m_Anim->HasTransKeys(2));
}

// ---- key sampling -----------------------------------------------------------------

struct SampleCase {
  // The weights are the shares of the keys alone. The test multiplies them by the weight it passes
  // to the blend.
  const char* what;
  f32 t;
  std::vector<f32> values;    // x of each key blended, in order
  std::vector<f32> weights;
};

// SAnimTest is already a gtest test class, so only the parameter interface is added. TestWithParam
// would bring in the same base a second time.
class SAnimSampleTest : public SAnimTest, public testing::WithParamInterface<SampleCase> {};

TEST_P(SAnimSampleTest, EveryChannelTakesTheSameKeys) {
  const SampleCase& c = GetParam();
  const f32 w = 0.8f;
  m_Anim->BlendRot(0, 0, c.t, w, m_Accum, false);
  m_Anim->BlendTrans(0, 0, c.t, w, m_Accum, false);
  m_Anim->BlendScale(0, 0, c.t, w, m_Accum, false);
  const size_t n = c.values.size();
  // The three channels are recorded one after the other with n blends each, so key k of a channel
  // stands at channel × n + k. The count is checked first because the indexing below depends on
  // it.
  ASSERT_EQ(m_Accum.blends.size(), 3 * n) << c.what;
  const eBlendKind kinds[] = {kRot, kTrans, kScale};
  for (size_t channel = 0; channel < 3; ++channel) {
    for (size_t k = 0; k < n; ++k) {
      const Blend& b = m_Accum.blends[channel * n + k];
      EXPECT_EQ(b.kind, kinds[channel]) << c.what;
      EXPECT_EQ(b.node, 0) << c.what;
      EXPECT_FLOAT_EQ(b.value, c.values[k]) << c.what << " channel " << channel << " key " << k;
      EXPECT_NEAR(b.weight, w * c.weights[k], 1e-6f) << c.what << " channel " << channel << " key " << k;
    }
  }
}

// Four keys make three gaps, so a time is multiplied by 3: 0.5 lands on 1.5 and shares keys 1 and
// 2 equally. At t = 0 the second key is still blended, with weight 0; only t = 1 yields a single
// blend.
INSTANTIATE_TEST_SUITE_P(
    Times, SAnimSampleTest,
    testing::Values(SampleCase{"t = 0", 0.0f, {0.0f, 0.125f}, {1.0f, 0.0f}},
                    SampleCase{"t = 0.5", 0.5f, {0.125f, 0.25f}, {0.5f, 0.5f}},
                    SampleCase{"t just below 1", kJustBelowOne, {0.25f, 0.375f}, {0.0f, 1.0f}},
                    SampleCase{"t = 1 takes the last key alone", 1.0f, {0.375f}, {1.0f}}));

TEST_F(SAnimTest, ZOnlyRotationGoesAroundZWithoutMirror) {
  m_Anim->BlendRot(1, 1, 0.5f, 1.0f, m_Accum, /*mirror=*/true);
  ASSERT_EQ(m_Accum.blends.size(), 2u);
  EXPECT_EQ(m_Accum.blends[0].kind, kRotZ);
  // Key position 1.5 reads keys 1 and 2. Their angles arrive as stored, not negated, although
  // mirroring was asked for.
  EXPECT_FLOAT_EQ(m_Accum.blends[0].value, f32(0x1000));
  EXPECT_FLOAT_EQ(m_Accum.blends[1].value, f32(0x2000));
  EXPECT_FALSE(m_Accum.blends[0].mirror);
}

TEST_F(SAnimTest, MirrorFlagReachesQuaternionsAndTranslations) {
  // A time of 1 takes the last key alone, so each call leaves exactly one record.
  m_Anim->BlendRot(0, 0, 1.0f, 1.0f, m_Accum, true);
  m_Anim->BlendTrans(0, 0, 1.0f, 1.0f, m_Accum, true);
  ASSERT_EQ(m_Accum.blends.size(), 2u);
  EXPECT_TRUE(m_Accum.blends[0].mirror);
  EXPECT_TRUE(m_Accum.blends[1].mirror);
}

TEST_F(SAnimTest, ConstantChannelsTakeTheirOneKeyAtAnyTime) {
  for (f32 t : {0.0f, 0.4f, 1.0f}) {
    m_Accum.blends.clear();
    m_Anim->BlendTrans(1, 1, t, 0.5f, m_Accum, false);
    m_Anim->BlendScale(1, 1, t, 0.5f, m_Accum, false);
    // One record for each channel, at the full weight given: a constant channel is not split into
    // two keys, whatever the time.
    ASSERT_EQ(m_Accum.blends.size(), 2u) << t;
    EXPECT_FLOAT_EQ(m_Accum.blends[0].value, 7.0f);
    EXPECT_FLOAT_EQ(m_Accum.blends[0].weight, 0.5f);
    EXPECT_FLOAT_EQ(m_Accum.blends[1].value, 2.0f);
  }
}

TEST_F(SAnimTest, MissingKeysAndNodesPastTheAnimationBlendTheIdentity) {
  m_Anim->BlendRot(1, 2, 0.3f, 0.7f, m_Accum, false);    // node 2 has no rotation keys
  m_Anim->BlendRot(0, 5, 0.3f, 0.7f, m_Accum, false);    // a retarget pointing past the nodes
  m_Anim->BlendScale(0, 5, 0.3f, 0.7f, m_Accum, false);
  m_Anim->BlendTrans(0, 5, 0.3f, 0.7f, m_Accum, false);
  ASSERT_EQ(m_Accum.blends.size(), 4u);
  const eBlendKind kinds[] = {kRotIdentity, kRotIdentity, kScaleIdentity, kTransIdentity};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m_Accum.blends[i].kind, kinds[i]);
    EXPECT_FLOAT_EQ(m_Accum.blends[i].weight, 0.7f);
  }
  // The first argument is the node that is written and the second the node that is read. The
  // identity goes to the written one, 1, not to node 2 that lacked the keys.
  EXPECT_EQ(m_Accum.blends[0].node, 1);
}

TEST_F(SAnimTest, PreservedBoneLengthIgnoresTheTranslation) {
  m_Anim->BlendTrans(2, 2, 0.5f, 1.0f, m_Accum, false);
  // Reading a node the animation does not have would normally blend the identity. Nothing is
  // recorded, so the preserved length is checked before that case.
  m_Anim->BlendTrans(2, 5, 0.5f, 1.0f, m_Accum, false);
  EXPECT_TRUE(m_Accum.blends.empty());
}

// ---- root track and morphs ----------------------------------------------------------

TEST_F(SAnimTest, RootHeadingTakesTheShorterWay) {
  // At 1/6 the position is 0.5, midway between 0xFFF0 and 0x0010. The short way gives 0, while
  // plain averaging would point the opposite way at 0x8000. At 0.5 the position is 1.5, and the
  // mean of 0x0010 and 0x0100 is 0x0088.
  struct { f32 t; u16 angle; } cases[] = {
    {0.0f, 0xFFF0}, {1.0f / 6.0f, 0x0000}, {1.0f / 3.0f, 0x0010}, {0.5f, 0x0088}, {1.0f, 0x0200}};
  for (const auto& c : cases) {
    u16 angle = 0xAAAA;
    m_Anim->GetRootRot(c.t, angle);
    EXPECT_EQ(angle, c.angle) << c.t;
  }
}

TEST_F(SAnimTest, RootPositionInterpolatesAndEndsOnTheLastKey) {
  tzVector3 v;
  m_Anim->GetRootTrans(0.5f, v);
  EXPECT_FLOAT_EQ(v.x, 1.5f);
  m_Anim->GetRootTrans(1.0f, v);
  EXPECT_FLOAT_EQ(v.x, 3.0f);
  m_Anim->GetRootTrans(kJustBelowOne, v);
  EXPECT_NEAR(v.x, 3.0f, 1e-5f);
}

TEST_F(SAnimTest, MorphChannelsReadTheirOwnKeys) {
  // Each channel spreads its own keys over the time. The single key 51 gives 51/255 = 0.2
  // throughout; with three keys, 0.25 is position 0.5 and half of 255. Channel 2 does not exist
  // and reads as 0.
  struct { u32 channel; f32 t; f32 weight; } cases[] = {
    {0, 0.0f, 0.2f}, {0, 0.7f, 0.2f}, {0, 1.0f, 0.2f},
    {1, 0.0f, 0.0f}, {1, 0.25f, 0.5f}, {1, 0.5f, 1.0f}, {1, 1.0f, 0.0f},
    {2, 0.5f, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(m_Anim->GetMorphWeight(c.channel, c.t), c.weight, 1e-6f) << c.channel << " at " << c.t;
  }
}

TEST(SAnimRootTest, NoRootKeysGiveZeroMotion) {
  ts::Animation a = Probe();
  a.rootRot.clear();
  a.rootTrans.clear();
  LoadedFile file(AnimBytes({a}));
  cSAnim* anim = cSAnim::Initialize(file.TopChunk(0));
  ASSERT_NE(anim, nullptr);
  // Both outputs start at 1, so the zeros below prove that the getters write them and do not just
  // return early.
  u16 angle = 1;
  tzVector3 v{{{1, 1, 1}}};
  anim->GetRootRot(0.5f, angle);
  anim->GetRootTrans(0.5f, v);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(anim->GetLinearSpeed(), 0.0f);
  delete anim;
}

TEST(SAnimKeyPositionTest, SecondKeyAlwaysExists) {
  for (u32 n : {1u, 2u, 3u, 31u, 1000u}) {
    // NaN is included because every comparison with it is false, so it could slip past both range
    // limits and end up as a key index.
    for (f32 t : {-0.5f, 0.0f, 0.3f, kJustBelowOne, 1.0f, 1.5f, std::numeric_limits<f32>::quiet_NaN()}) {
      const sanimKeyPosition at = cSAnim::KeyPosition(n, t);
      // A single position is read at i alone, any other at i and i + 1. Either way the highest
      // index used must stay below the key count.
      if (at.single) {
        EXPECT_LT(at.i, n);
      } else {
        EXPECT_LT(at.i + 1, n) << n << " at " << t;
      }
    }
  }
  // One key: taken alone even below t = 1.
  EXPECT_TRUE(cSAnim::KeyPosition(1, 0.5f).single);
}

// ---- callbacks --------------------------------------------------------------------

std::vector<std::uintptr_t> g_Fired;
// A callback is a plain function that gets only a number, so the record has to be global. Tests
// share it and clear it before they count.
void Record(std::uintptr_t param) { g_Fired.push_back(param); }

TEST_F(SAnimTest, CallbacksListNewestFirstAndDestroyEmptiesTheList) {
  m_Anim->CreateCallback(0.25f, 1, Record);   // A
  m_Anim->CreateCallback(0.5f, 2, Record);    // B
  const cSAnimCallback* first = m_Anim->GetCallbackList();
  ASSERT_NE(first, nullptr);
  // New entries go in at the head of the list, so B, created last, comes first and A ends the
  // chain.
  EXPECT_EQ(first->m_nParam1, 2u);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->m_nParam1, 1u);
  EXPECT_FLOAT_EQ(first->next->m_fTime, 0.25f);
  EXPECT_EQ(first->next->next, nullptr);
  m_Anim->Destroy();
  EXPECT_EQ(m_Anim->GetCallbackList(), nullptr);
}

// The step runs from prev to time, and q is the moment asked about.
struct CrossCase {
  const char* what;
  f32 q, prev, time;
  bool crossed;
};

class SAnimCrossingTest : public testing::TestWithParam<CrossCase> {};

TEST_P(SAnimCrossingTest, Crossing) {
  const CrossCase& c = GetParam();
  EXPECT_EQ(cSAnim::IsTimeCrossed(c.q, c.prev, c.time), c.crossed) << c.what;
}

// A step covers the times after prev up to and including time. Its start belongs to the step
// before, so no moment counts twice. When time is below prev the step has wrapped and covers
// everything after prev or up to time. Zero also counts on a first step from 0, provided the time
// moves.
INSTANTIATE_TEST_SUITE_P(
    Times, SAnimCrossingTest,
    testing::Values(CrossCase{"inside a forward step", 0.5f, 0.4f, 0.6f, true},
                    CrossCase{"at the step's end", 0.6f, 0.4f, 0.6f, true},
                    CrossCase{"at the step's start", 0.4f, 0.4f, 0.6f, false},
                    CrossCase{"after the step", 0.7f, 0.4f, 0.6f, false},
                    CrossCase{"zero on the first step", 0.0f, 0.0f, 0.1f, true},
                    CrossCase{"zero without moving", 0.0f, 0.0f, 0.0f, false},
                    CrossCase{"zero after a wrap", 0.0f, 0.9f, 0.1f, true},
                    CrossCase{"late in the wrapped cycle", 0.95f, 0.9f, 0.1f, true},
                    CrossCase{"early in the new cycle", 0.05f, 0.9f, 0.1f, true},
                    CrossCase{"outside a wrapped step", 0.5f, 0.9f, 0.1f, false}));

// Plays a cyclic loop the way the animation controller advances its time
// (time += dt / duration, wrapping above 1) and fires the crossed callbacks.
TEST_F(SAnimTest, CallbacksFireOnceEachAtTheirFramesAlsoAcrossALoop) {
  const f32 keys = static_cast<f32>(m_Anim->GetNumKeys());
  // The callbacks stand at 0, 0.25, 0.5 and 0.75, and each passes its frame number, which later
  // serves as the index for counting.
  for (int frame : {0, 1, 2, 3}) m_Anim->CreateCallback(static_cast<f32>(frame) / keys, frame, Record);
  g_Fired.clear();
  const f32 dt = m_Anim->GetDuration() / 8.0f;
  f32 time = 0.0f;
  std::vector<int> fired(4, 0);
  // Eight steps a cycle (dt is an eighth of the duration): fifteen steps
  // stay just under two cycles, so every callback passes twice.
  const int steps = 15;
  for (int step = 0; step < steps; ++step) {
    const f32 prev = time;
    // The step is exactly 0.125. After eight steps the time is 1.0 and stays there, since only
    // values above 1 wrap; the ninth goes on to 0.125 and crosses 0 for the second time.
    time += dt / m_Anim->GetDuration();
    while (time > 1.0f) time -= 1.0f;
    g_Fired.clear();
    m_Anim->FireCrossedCallbacks(prev, time);
    for (std::uintptr_t p : g_Fired) ++fired[p];
  }
  for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(fired[frame], 2) << "frame " << frame;
}

// ---- the test character -----------------------------------------------------------

TEST(SAnimTestCharacterTest, IdleAndRunLoopOnTheSharedSkeleton) {
  const ts::Skeleton skeleton = ts::TestSkeleton("vantor");
  std::vector<std::string> errors;
  const std::vector<ts::Animation> anims = ts::TestAnimations(skeleton, &errors);
  ASSERT_TRUE(errors.empty());
  LoadedFile skeletonFile(sanimtest::SkeletonBytes(skeleton));
  cSHierarchy* s = cSHierarchy::Initialize(skeletonFile.TopChunk(0));
  ASSERT_NE(s, nullptr);
  LoadedFile file(AnimBytes(anims));
  struct { const char* name; f32 speed; } expected[] = {{"idle", 0.0f}, {"run", 6.0f}, {"run_with_ball", 6.0f}};
  for (int i = 0; i < 3; ++i) {
    tzChunk* chunk = file.TopChunk(i);
    ASSERT_EQ(chunk->GetType(), SANIM_CHUNK_TYPE);
    cSAnim* anim = cSAnim::Initialize(chunk, "vantor.sanim");
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetHashID(), tzStringHash(expected[i].name));
    // The animation carries the hash of the skeleton it was made for, which ties the two files
    // together.
    EXPECT_EQ(anim->GetHierarchySignature(), s->GetHashID());
    EXPECT_EQ(anim->GetNumNodes(), static_cast<u32>(s->GetNumNodes()));
    EXPECT_NEAR(anim->GetLinearSpeed(), expected[i].speed, 1e-4f) << expected[i].name;
    // A loop: every animated channel ends on the pose it starts from.
    const u32 last = anim->GetNumKeys() - 1;
    for (int n = 0; n < s->GetNumNodes(); ++n) {
      const u32 properties = anim->GetNodeProperties(n);
      // A constant rotation has just one key, so there is no last key to compare, and reading one
      // would go past the table.
      if ((properties & SANIM_PROP_ROT_CONSTANT) != 0) continue;
      if ((properties & SANIM_PROP_ROT_AROUND_Z) != 0) {
        EXPECT_EQ(anim->GetRotAngleKey(n, 0), anim->GetRotAngleKey(n, last)) << expected[i].name << " node " << n;
        continue;
      }
      // Quaternion keys are compared with a tolerance, whereas the angles above are integers and
      // must match exactly.
      const tzQuaternion a0 = anim->GetRotQuatKey(n, 0);
      const tzQuaternion a1 = anim->GetRotQuatKey(n, last);
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a0.e[c], a1.e[c], 1e-3f) << expected[i].name << " node " << n;
    }
    // The root ends its travel on the last key.
    tzVector3 end;
    anim->GetRootTrans(1.0f, end);
    // The reverse of the speed calculation: speed times duration must give back the distance to
    // the last root key.
    EXPECT_NEAR(end.x, expected[i].speed * anim->GetDuration(), 1e-4f) << expected[i].name;
    delete anim;
  }
  delete s;
}

// ---- refused files ----------------------------------------------------------------

struct AnimDamage {
  const char* what;
  int chunk;     // child of the container to patch
  // Counts 32-bit words from the start of the chunk's data, so word 2 is at byte 8.
  int word;
  u32 value;
  const char* message;
};

class SAnimDamageTest : public testing::TestWithParam<AnimDamage> {};

// Children of the probe: 0 header, 1 name, 2-4 key tables, 5-6 root track,
// 7 node 0, 8 skipped, 9 node 1, 10 node 2, 11 morph counts, 12 morph ids,
// 13 morph keys, 14 properties.
TEST_P(SAnimDamageTest, IsRefusedWithAReport) {
  const AnimDamage& c = GetParam();
  // Every case patches a freshly built file, so damage does not carry over from one to the next.
  LoadedFile file(AnimBytes({Probe()}));
  tzChunk* container = file.TopChunk(0);
  // Numbers in the file are big-endian, so the patch is written the same way on any machine.
  tzWriteBigU32(sanimtest::Child(container, c.chunk)->GetData() + 4 * c.word, c.value);
  const std::string report = sanimtest::Reported([&] { EXPECT_EQ(cSAnim::Initialize(container, "bad.sanim"), nullptr); });
  EXPECT_NE(report.find(c.message), std::string::npos) << c.what << ": " << report;
  // The report must also name the file passed to Initialize, so that whoever sees it knows which
  // one to look at.
  EXPECT_NE(report.find("bad.sanim"), std::string::npos) << c.what << ": " << report;
}

// Each case changes a single count so that it disagrees with tables left as they were. In the
// header, word 2 is the number of keys, 3 the nodes, 4 the morph channels and 9 the root keys.
// Five keys, for instance, ask for more than the four stored.
INSTANTIATE_TEST_SUITE_P(
    Damage, SAnimDamageTest,
    testing::Values(AnimDamage{"no keys", 0, 2, 0, "no keys"},
                    AnimDamage{"more keys than stored", 0, 2, 5, "fewer keys"},
                    AnimDamage{"nine morph channels", 0, 4, 9, "9 morph channels"},
                    AnimDamage{"more morph channels than stored", 0, 4, 3, "morph tables"},
                    AnimDamage{"morph channel without keys", 11, 1, 0, "morph channel 1 has no keys"},
                    AnimDamage{"more morph keys than stored", 11, 1, 9, "morph keys in"},
                    AnimDamage{"more node containers than nodes", 0, 3, 2, "node containers"},
                    AnimDamage{"more root keys than stored", 0, 9, 5, "root tracks"}));

TEST(SAnimDamageTest, ContainerEndingBeforeThePropertiesIsRefused) {
  LoadedFile file(AnimBytes({Probe()}));
  tzChunk* container = file.TopChunk(0);
  // The length of everything before child 13. With that as its size the container ends right after
  // the morph ids, and the morph keys and properties fall outside it.
  const u32 keep = static_cast<u32>(reinterpret_cast<u8*>(sanimtest::Child(container, 13)) - reinterpret_cast<u8*>(container->GetFirstChild()));
  tzWriteBigU32(&container->m_Size, keep);
  const std::string report = sanimtest::Reported([&] { EXPECT_EQ(cSAnim::Initialize(container), nullptr); });
  EXPECT_NE(report.find("ends before"), std::string::npos) << report;
}

}  // namespace

namespace {

TEST(SAnimDamageTest, ChunkOffTheWordGridIsRefused) {
  LoadedFile file(AnimBytes({Probe()}));
  tzChunk* container = file.TopChunk(0);
  // The skipped chunk before node 1 claims two bytes: every later header
  // lands between words.
  tzWriteBigU32(&sanimtest::Child(container, 8)->m_Size, 2);
  const std::string report = sanimtest::Reported([&] { EXPECT_EQ(cSAnim::Initialize(container), nullptr); });
  // The report is the same as for a container cut short: once the headers no longer line up, the
  // chunks that must follow are not found.
  EXPECT_NE(report.find("ends before"), std::string::npos) << report;
}

}  // namespace
