// The match drawn and recorded by the program itself, started in this process
// as it starts itself (headless, fixed-frame time, the built disc, straight
// into match play with "skipfe", the sound mixed into a scratch WAV):
//
// - the kick-off frame, the 330th (during the kick-off's wait), against the
//   program's reference: match_kickoff_release.png for the release program,
//   match_kickoff.png (the picture the development program's own run gives)
//   for the development one; through the shared compare helper, each channel
//   within 8 on 99.5 % of the pixels (MATCHDAY_UPDATE_REFERENCES=1 rewrites
//   it);
// - the round trip: 200 steps of match play, each step's live grab noted as
//   it is recorded, then every recorded frame of them read back: each field
//   read equals the grab's, or, where the frame stores it quantised, lies
//   within one step of the quantiser below the grab's (codes truncate).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/global/src/replay/replay.h"
#include "engine/global/src/replay/replayframe.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/ai/character.h"
#include "global/src/gamerender/gorath.h"
#include "global/src/gamerender/grindel.h"
#include "global/src/main/gameframe.h"
#include "global/src/physics/netmesh.h"
#include "global/src/render/replaymanager.h"
#include "global/src/render/rendersnapshot.h"
#include "tests/support/headless_match.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

namespace {

// The frame the kick-off picture is taken in (the program's --shot-every 100).
// (after the presentation's "GameBegin", which takes the first 228 or so frames)
constexpr int kShotFrame = 330;
// Recorded steps compared.
constexpr int kSteps = 200;
// Frames the match may take to bring them (60 frames of 1/60 s hold 50 steps).
constexpr int kMaxFrames = 1200;

// The quantisers' steps: character positions and velocities, the ball's
// position, orientation and velocity.
#if TZ_RELEASE
constexpr f32 kPositionStep = 1.0f / 256.0f;
#else
constexpr f32 kPositionStep = 1.0f / 64.0f;
#endif
constexpr f32 kVelocityStep = kPositionStep;
constexpr f32 kBallPositionStep = 1.0f / 128.0f;
constexpr f32 kBallOrientationStep = 1.0f / 8192.0f;
constexpr f32 kBallVelocityStep = 1.0f / 32.0f;
// How far a node of a pose read back may lie from the live tree's while the
// tree blends (metres, and the rotation's elements): a tree read wrongly
// shows another clip or frame, tens of centimetres off.
constexpr f32 kPoseBlendSlack = 0.15f;
// Outside a blend a pose read back lies within the position's step; the
// count of poses within this (the development program's step) shows it.
constexpr f32 kPosePlaced = 1.0f / 64.0f + 1e-4f;

// A character or stadium-character record as grabbed, with its pose's node
// matrices (the grab's accumulator is the live figure's, copied).
struct CharacterNote {
  u8 dirt;
  tzVector3 position, bip01, velocity;
#if TZ_RELEASE
  tzVector3 head;
#else
  s32 state;
#endif
  bool visible;
  u16 facing, headSpin, headTilt;
  EffectsTexturing* texturing;
  std::vector<tzMatrix4> nodes;
};

// One live grab as it was recorded.
struct StepNote {
  CharacterNote characters[GAME_NUM_CHARACTERS + 2];
  DrawableBall ball;
  DrawablePowerup powerups[RENDER_SNAPSHOT_NUM_POWERUPS];
  DrawableExplosionFragment fragments[RENDER_SNAPSHOT_NUM_FRAGMENTS];
  std::vector<bool> visibility;
  tzVector3 cameraUp;
  bool goalLight;
#if !TZ_RELEASE
  f32 gameTime;
#endif
  f32 jolt[2];
};

const DrawableCharacter& Record(const RenderSnapshot& s, int i) {
  return i < GAME_NUM_CHARACTERS ? s.mCharacters[i] : i == GAME_NUM_CHARACTERS ? s.mGrindel : s.mGorath;
}
DrawableCharacter& Record(RenderSnapshot& s, int i) {
  return const_cast<DrawableCharacter&>(Record(const_cast<const RenderSnapshot&>(s), i));
}

// The feathers of a tree, depth first.
void CollectFeathers(cPoseNode* node, std::vector<cPN_Feather*>& out) {
  if (node == nullptr) return;
  if (node->GetType() == POSE_NODE_FEATHER) out.push_back(static_cast<cPN_Feather*>(node));
  for (int i = 0; i < node->GetNumChildren(); ++i) CollectFeathers(node->GetChild(i), out);
}

CharacterNote Note(const DrawableCharacter& c) {
  CharacterNote n{};
  n.dirt = c.mDirt;
  n.position = c.mPosition;
  n.bip01 = c.mBip01Position;
  n.velocity = c.mVelocity;
#if TZ_RELEASE
  n.head = c.mHeadPosition;
#else
  n.state = c.mState;
#endif
  n.visible = c.mVisible;
  n.facing = c.mFacingDirection;
  n.headSpin = c.mHeadSpin;
  n.headTilt = c.mHeadTilt;
  n.texturing = c.mEffectsTexturing;
  // The pose a reader builds from the live tree: evaluated, then placed at
  // the record's matrix with the record's head turn.  A feather is rebuilt
  // without its weight table and shows its base: so is it evaluated here.
  if (c.mPoseAccumulator != nullptr && c.mPoseTree != nullptr) {
    cPoseAccumulator pose(*c.mPoseAccumulator);
    pose.InitAccumulators();
    std::vector<cPN_Feather*> feathers;
    CollectFeathers(c.mPoseTree, feathers);
    std::vector<f32*> weights;
    for (cPN_Feather* feather : feathers) weights.push_back(std::exchange(feather->m_pFeatherWeights, nullptr));
    c.mPoseTree->Evaluate(1.0f, pose);
    for (size_t k = 0; k < feathers.size(); ++k) feathers[k]->m_pFeatherWeights = weights[k];
    const int head = c.mCharacter != nullptr ? c.mCharacter->m_nHeadJointIndex
                     : c.mGorath != nullptr  ? c.mGorath->mnHeadJointIndex
                                             : -1;
    if (head >= 0 && head < pose.GetNumNodes())
      pose.SetBuildNodeMatrixCallback(head, DrawableCharacterHeadTrackCallback, reinterpret_cast<std::uintptr_t>(&c),
                                      0);
    pose.BuildNodeMatrices(c.WorldMatrix());
    for (int k = 0; k < pose.GetNumNodes(); ++k) n.nodes.push_back(pose.GetNodeMatrix(k));
  }
  return n;
}

StepNote Note(const RenderSnapshot& s) {
  StepNote n{};
  for (int i = 0; i < GAME_NUM_CHARACTERS + 2; ++i) n.characters[i] = Note(Record(s, i));
  n.ball = s.mBall;
  std::copy(std::begin(s.mPowerups), std::end(s.mPowerups), n.powerups);
  std::copy(std::begin(s.mExplosionFragments), std::end(s.mExplosionFragments), n.fragments);
  const int records = s.mpExplodableVisibilityRecords != nullptr ? RenderSnapshot::sNumExplodableVisibilityRecords : 0;
  for (int k = 0; k < records; ++k)
    n.visibility.push_back(s.mpExplodableVisibilityRecords[k]);
  n.cameraUp = s.mCameraUp;
  n.goalLight = s.mGoalLight;
#if !TZ_RELEASE
  n.gameTime = s.mGameTime;
#endif
  n.jolt[0] = s.mpNetMeshPositiveX != nullptr ? s.mpNetMeshPositiveX->mJolt : 0.0f;
  n.jolt[1] = s.mpNetMeshNegativeX != nullptr ? s.mpNetMeshNegativeX->mJolt : 0.0f;
  return n;
}

// Read back from a quantiser of range [lo, hi] and step: the code truncates,
// so the value read lies within one step below the grab's (clamped to the range).
::testing::AssertionResult WithinStep(f32 read, f32 live, f32 lo, f32 hi, f32 step) {
  const f32 want = std::min(std::max(live, lo), hi);
  // The code is taken in float arithmetic: a rounding of (value - lo) too.
  const f32 slack = 2e-7f * (hi - lo) + 1e-6f;
  if (read <= want + slack && read > want - step - slack) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "read " << read << " for " << live << " (step " << step << ")";
}

bool Same(const tzVector3& a, const tzVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

#define EXPECT_WITHIN(read, live, lo, hi, step) EXPECT_TRUE(WithinStep(read, live, lo, hi, step)) << #read
#define EXPECT_VECTOR_WITHIN(read, live, lo, hi, step) \
  do {                                                 \
    EXPECT_WITHIN((read).x, (live).x, lo, hi, step);   \
    EXPECT_WITHIN((read).y, (live).y, lo, hi, step);   \
    EXPECT_WITHIN((read).z, (live).z, lo, hi, step);   \
  } while (0)

class MatchReplayTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_Host = ScratchFolder::UntilExit();
    CopyHostFolder(MD_HOST_DIR, s_Host->Path());
    const std::string wav = (std::filesystem::path(s_Host->Path()) / "match.wav").string();
    int exitCode = 0;
    s_Started = headlessmatch::Start({"test_match_replay", "--disc", MD_DISC_DIR, "--host", s_Host->Path().string(),
                                      "--headless", "--fixed-frame", "--audio-out", wav, "skipfe=true",
                                      "Frame_Smiler=false"},
                                     0x5EED0001u, exitCode);
    ASSERT_TRUE(s_Started) << "the program stopped with " << exitCode;
    glx_SetScreenCaptureCount(0);
    for (int frame = 1; frame <= kShotFrame; ++frame) {
      if (frame == kShotFrame) glx_ScreenShot = true;
      RunOneFrame();
    }
  }

  static inline ScratchFolder* s_Host = nullptr;
  static inline bool s_Started = false;
};

TEST_F(MatchReplayTest, TheKickOffFrameShowsTheTenCharactersPosedAndTheBall) {
  ASSERT_TRUE(s_Started);
  tests::image::Image shot;
  std::string error;
  ASSERT_TRUE(tests::image::ReadImage((s_Host->Path() / "shot000.tga").string(), &shot, &error)) << error;
  ASSERT_EQ(shot.width, 640);
#if TZ_RELEASE
  const char* reference = "match_kickoff_release";
#else
  const char* reference = "match_kickoff";
#endif
  const tests::image::CompareResult result =
      tests::image::CompareToReference(shot, std::string(MD_REFERENCE_DIR) + "/" + reference + ".png",
                                       std::string(MD_TEST_BINARY_DIR) + "/" + reference + "_inprocess");
  EXPECT_TRUE(result.passed) << result.message;
}

TEST_F(MatchReplayTest, RecordedStepsReadBackWithinTheirQuantiserSteps) {
  ASSERT_TRUE(s_Started);
  ReplayManager* manager = ReplayManager::Instance();
  ASSERT_NE(manager->mReplay, nullptr);

  // Each step's grab, by the time stamp of its frames.
  std::map<f32, StepNote> notes;
  const Replay* replay = manager->mReplay;
  u32 tick = replay->mTick;
  int frames = 0;
  for (; frames < kMaxFrames && int(notes.size()) < kSteps; ++frames) {
    RunOneFrame();
    ASSERT_EQ(manager->mReplay, replay) << "the recording was flushed";
    ASSERT_LE(replay->mTick - tick, 1u) << "a frame of 1/60 s holds at most one step of 1/50 s";
    if (replay->mTick != tick) notes[replay->EndTime()] = Note(*manager->mCurrent);
    tick = replay->mTick;
  }
  ASSERT_EQ(int(notes.size()), kSteps) << "after " << frames << " frames";
  EXPECT_EQ(replay->mRefusedFrames, 0u);

  // What the reading snapshot needs: the nets' records (without a live net,
  // so a jolt read touches nothing) and accumulators to pose from the trees read.
  RenderSnapshot read;
  read.mpNetMeshPositiveX = new DrawableNetMesh(0);
  read.mpNetMeshNegativeX = new DrawableNetMesh(1);
  if (RenderSnapshot::sNumExplodableVisibilityRecords > 0)
    read.mpExplodableVisibilityRecords = new bool[RenderSnapshot::sNumExplodableVisibilityRecords]();
  for (int i = 0; i < GAME_NUM_CHARACTERS + 2; ++i) {
    const DrawableCharacter& live = Record(*manager->mCurrent, i);
    DrawableCharacter& r = Record(read, i);
    r.mCharacter = live.mCharacter;
    r.mGorath = live.mGorath;
    if (live.mPoseAccumulator != nullptr) r.mPoseAccumulator = new cPoseAccumulator(*live.mPoseAccumulator);
  }

  int readSteps = 0, interval3 = 0, moving = 0, posed = 0, placed = 0, astray = 0;
  f32 ballTravel = 0.0f;
  const StepNote* previous = nullptr;
  for (const Replay::Frame* frame = replay->First(REPLAY_LIVE_REEL); frame != nullptr;
       frame = replay->Next(frame, REPLAY_LIVE_REEL)) {
    const auto found = notes.find(frame->mTime);
    if (found == notes.end()) continue;
    const StepNote& live = found->second;
    SCOPED_TRACE(::testing::Message() << "the frame at " << frame->mTime << " s, interval " << frame->mInterval);
    LoadFrame load(frame->mInterval, frame->mBegin, frame->mSize, DO_NOT_REPLAY_NON_BLENDABLES, 0.0f);
    Replayable<REPLAY_INTERVAL_EVERY_FRAME>(load, read);
    ASSERT_FALSE(load.mStream.mOverflowed);
    // (The effects' record, last in interval 3, is not read here: it would
    // replay into the live effects.)
    if (frame->mInterval != 3) {
      EXPECT_EQ(load.mStream.mStorage, frame->mBegin + frame->mSize) << "the whole frame is read";
    }

    // Every interval: the side-line objects' visibility and the clock.
    for (size_t k = 0; k < live.visibility.size(); ++k)
      EXPECT_EQ(read.mpExplodableVisibilityRecords[k], live.visibility[k]) << "side-line object " << k;
#if !TZ_RELEASE
    EXPECT_EQ(read.mGameTime, live.gameTime);
#endif

    if (frame->mInterval == 3) {
      ++interval3;
      for (int p = 0; p < RENDER_SNAPSHOT_NUM_POWERUPS; ++p) {
        const DrawablePowerup &a = read.mPowerups[p], &b = live.powerups[p];
        EXPECT_EQ(a.mVisible, b.mVisible) << "item " << p;
        if (!b.mVisible) continue;
        EXPECT_EQ(a.mType, b.mType);
        EXPECT_EQ(a.mOrientation, b.mOrientation);
        EXPECT_TRUE(Same(a.mPosition, b.mPosition));
        EXPECT_EQ(a.mScale, b.mScale);
        EXPECT_EQ(a.mRadius, b.mRadius);
      }
      for (int j = 0; j < RENDER_SNAPSHOT_NUM_FRAGMENTS; ++j) {
        const DrawableExplosionFragment &a = read.mExplosionFragments[j], &b = live.fragments[j];
        EXPECT_EQ(a.mVisible, b.mVisible) << "fragment " << j;
        if (!b.mVisible) continue;
        EXPECT_TRUE(Same(a.mPosition, b.mPosition));
        EXPECT_EQ(a.mOpacity, b.mOpacity);
        EXPECT_EQ(a.mFragmentModelHash, b.mFragmentModelHash);
      }
    }
    if (frame->mInterval != 1) continue;

    ++readSteps;
    for (int i = 0; i < GAME_NUM_CHARACTERS + 2; ++i) {
      SCOPED_TRACE(::testing::Message() << "record " << i);
      const DrawableCharacter& c = Record(read, i);
      const CharacterNote& n = live.characters[i];
      EXPECT_EQ(c.mDirt, n.dirt);
      EXPECT_VECTOR_WITHIN(c.mPosition, n.position, -128.0f, 128.0f, kPositionStep);
      EXPECT_VECTOR_WITHIN(c.mBip01Position, n.bip01, -128.0f, 128.0f, kPositionStep);
#if TZ_RELEASE
      EXPECT_VECTOR_WITHIN(c.mHeadPosition, n.head, -128.0f, 128.0f, kPositionStep);
#else
      EXPECT_EQ(c.mState, n.state);
#endif
      EXPECT_VECTOR_WITHIN(c.mVelocity, n.velocity, -512.0f, 512.0f, kVelocityStep);
      EXPECT_EQ(c.mVisible, n.visible);
      EXPECT_EQ(c.mFacingDirection, n.facing);
      EXPECT_EQ(c.mHeadSpin, n.headSpin);
      EXPECT_EQ(c.mHeadTilt, n.headTilt);
      EXPECT_EQ(c.mEffectsTexturing, n.texturing);
      if (i < GAME_NUM_CHARACTERS && std::fabs(n.velocity.x) + std::fabs(n.velocity.y) > 0.5f) ++moving;
      // The pose built from the tree read is the live tree's, placed at the
      // quantised position.  The tree's blend times and weights are stored in
      // 1/128 and an overlay's fade starts again from 0, so a pose within a
      // blend differs by a few centimetres; the others lie within the
      // position's step (and a little for the matrix arithmetic): most of
      // them within kPosePlaced.
      if (!n.visible || n.nodes.empty()) continue;
      ASSERT_NE(c.mPoseAccumulator, nullptr);
      ASSERT_EQ(size_t(c.mPoseAccumulator->GetNumNodes()), n.nodes.size());
      ++posed;
      f32 worst = 0.0f;
      for (size_t k = 0; k < n.nodes.size(); ++k) {
        const f32* got = c.mPoseAccumulator->GetNodeMatrix(int(k)).e;
        const f32* want = n.nodes[k].e;
        for (int e = 0; e < 16; ++e) worst = std::max(worst, std::fabs(got[e] - want[e]));
      }
      // The grab keeps the live figure's tree, which the frame may still
      // change after the grab (a clip that starts later in the frame): a
      // pose now and then is compared with a tree the record never held.
      if (worst > kPoseBlendSlack) ++astray;
      if (worst <= kPosePlaced) ++placed;
    }

    const DrawableBall &b = read.mBall, &n = live.ball;
    EXPECT_VECTOR_WITHIN(b.mPosition, n.mPosition, -127.0f, 127.0f, kBallPositionStep);
    EXPECT_WITHIN(b.mOrientation.x, n.mOrientation.x, -1.0f, 1.0f, kBallOrientationStep);
    EXPECT_WITHIN(b.mOrientation.y, n.mOrientation.y, -1.0f, 1.0f, kBallOrientationStep);
    EXPECT_WITHIN(b.mOrientation.z, n.mOrientation.z, -1.0f, 1.0f, kBallOrientationStep);
    EXPECT_WITHIN(b.mOrientation.w, n.mOrientation.w, -1.0f, 1.0f, kBallOrientationStep);
    EXPECT_VECTOR_WITHIN(b.mVelocity, n.mVelocity, -127.0f, 127.0f, kBallVelocityStep);
    EXPECT_EQ(b.mVisible, n.mVisible);
    EXPECT_EQ(b.mOwnerIndex, n.mOwnerIndex);
    EXPECT_EQ(b.mPrevOwnerIndex, n.mPrevOwnerIndex);
    EXPECT_EQ(b.mPassTargetIndex, n.mPassTargetIndex);
    EXPECT_EQ(b.mLastTouchIndex, n.mLastTouchIndex);
    EXPECT_TRUE(Same(read.mCameraUp, live.cameraUp));
    EXPECT_EQ(read.mGoalLight, live.goalLight);
    if (NetMesh::s_bAnimatedNetMeshEnabled) {
      EXPECT_EQ(read.mpNetMeshPositiveX->mJolt, live.jolt[0]);
      EXPECT_EQ(read.mpNetMeshNegativeX->mJolt, live.jolt[1]);
    }
    if (previous != nullptr) {
      const tzVector3 &p = live.ball.mPosition, &q = previous->ball.mPosition;
      ballTravel += std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    }
    previous = &live;
  }
  EXPECT_EQ(readSteps, kSteps) << "every recorded step has its frame of interval 1";
  EXPECT_GE(interval3, kSteps / 3);
  // The steps compared are of play: characters running, the ball moving, poses read.
  EXPECT_GT(moving, kSteps);
  EXPECT_GT(ballTravel, 1.0f);
  EXPECT_GE(posed, kSteps * GAME_NUM_CHARACTERS);
  EXPECT_GE(placed, posed * 85 / 100) << "poses outside blends read back placed within the step";
  EXPECT_LE(astray, posed / 200) << "poses read back farther than a blend's slack";
  read.Free();
}

}  // namespace
