// Texture animations, vertex animations and material lists.
#include <gtest/gtest.h>

#include <vector>

#include "engine/global/src/glu/glanim.h"
#include "tests/support/gl_test_memory.h"

namespace {

// The handles differ from each other, so a returned handle tells which frame it came from. Fill
// reads one entry per frame, so its n must not exceed five.
constexpr u32 kTex[] = {0x100u, 0x101u, 0x102u, 0x103u, 0x104u};

// An animation of n frames, textures kTex[0..n), each with the given duration.
void Fill(GLTextureAnim& anim, eGLTexAnimMode mode, int n, float duration) {
  // The frame array has to exist before the loop, because SetTexture refuses an index that has no
  // frame.
  anim.SetNumTextures(n);
  anim.m_ePlayMode = mode;
  for (int i = 0; i < n; ++i) anim.SetTexture(i, GLAnimTex{kTex[i], duration});
}

// The frames shown after each of `steps` updates of dt.
std::vector<s32> Play(GLTextureAnim& anim, int steps, float dt) {
  // The frame before the first update is not recorded, so a loop over three frames reads 1, 2, 0
  // and not 0, 1, 2.
  std::vector<s32> frames;
  for (int i = 0; i < steps; ++i) {
    anim.Update(dt);
    frames.push_back(anim.m_nFrame);
  }
  return frames;
}

// ---- texture animations ----------------------------------------------------------------------

TEST(GLTextureAnimTest, StartsEmptyAndSetNumTexturesRestarts) {
  GLTextureAnim anim;
  EXPECT_EQ(anim.m_uHashID, 0xFFFFFFFFu);
  EXPECT_EQ(anim.m_nNumTextures, 0);
  EXPECT_EQ(anim.m_ePlayMode, GLAnimMode_Loop);
  EXPECT_EQ(anim.m_nPlayDir, 1);
  EXPECT_EQ(anim.m_pAnimTex, nullptr);
  Fill(anim, GLAnimMode_PingPong, 3, 0.1f);
  // Each playback field gets a value other than the one it must restart with, so a field that
  // SetNumTextures forgot would show up below.
  anim.m_nFrame = 2;
  anim.m_nPlayDir = -1;
  anim.m_fTime = 0.05f;
  anim.SetNumTextures(4);
  EXPECT_EQ(anim.m_nNumTextures, 4);
  EXPECT_EQ(anim.m_nFrame, 0);
  EXPECT_EQ(anim.m_nPlayDir, 1);
  EXPECT_EQ(anim.m_fTime, 0.0f);
  EXPECT_NE(anim.m_pAnimTex, nullptr);
}

struct SequenceCase {
  const char* name;
  eGLTexAnimMode mode;
  int frames;
  // The length of this list also sets how many updates the test runs.
  std::vector<s32> expected;  // after each update of one frame's duration
};

TEST(GLTextureAnimTest, SequencesStepOncePerFrameDuration) {
  // Ping-pong shows its end frames once per turn: three frames give 1, 2, 1, 0, 1. Hold stays on
  // the last index, 2. A mode value such as 7, which matches none of the named modes here, leaves
  // the animation on frame 0.
  const SequenceCase cases[] = {
      {"loop", GLAnimMode_Loop, 3, {1, 2, 0, 1, 2, 0}},
      {"ping-pong", GLAnimMode_PingPong, 3, {1, 2, 1, 0, 1, 2, 1}},
      {"ping-pong of two", GLAnimMode_PingPong, 2, {1, 0, 1, 0}},
      {"hold", GLAnimMode_Hold, 3, {1, 2, 2, 2, 2, 2, 2, 2}},
      {"other mode", eGLTexAnimMode(7), 3, {0, 0, 0}},
  };
  for (const SequenceCase& c : cases) {
    GLTextureAnim anim;
    Fill(anim, c.mode, c.frames, 0.1f);
    // Each update adds exactly one frame's duration. An advance sets the time back to zero, so
    // rounding errors do not build up from step to step.
    EXPECT_EQ(Play(anim, int(c.expected.size()), 0.1f), c.expected) << c.name;
  }
}

TEST(GLTextureAnimTest, AdvancesOnlyWhenTheFrameTimeIsReached) {
  GLTextureAnim anim;
  Fill(anim, GLAnimMode_Loop, 3, 0.1f);
  // Two steps make 0.08, still short of 0.1. The third makes 0.12, which advances the frame, and
  // the 0.02 left over is dropped, so the time is exactly zero.
  anim.Update(0.04f);
  anim.Update(0.04f);
  EXPECT_EQ(anim.m_nFrame, 0);
  EXPECT_FLOAT_EQ(anim.m_fTime, 0.08f);
  anim.Update(0.04f);
  EXPECT_EQ(anim.m_nFrame, 1);
  EXPECT_EQ(anim.m_fTime, 0.0f);
}

TEST(GLTextureAnimTest, ALongStepAdvancesOneFrameAndDropsTheExcess) {
  GLTextureAnim anim;
  Fill(anim, GLAnimMode_Loop, 3, 0.1f);
  // 0.25 would cover two whole frames of 0.1 and half of a third. One update still moves by one
  // frame at most, and the remaining 0.15 is not carried over.
  anim.Update(0.25f);
  EXPECT_EQ(anim.m_nFrame, 1);
  EXPECT_EQ(anim.m_fTime, 0.0f);
}

TEST(GLTextureAnimTest, PausedAndSingleFrameAnimationsNeverMove) {
  GLTextureAnim paused;
  Fill(paused, GLAnimMode_Loop, 3, 0.1f);
  paused.m_bPaused = true;
  // A step of 0.2 is longer than the frame, so an animation that was not paused would move on
  // every update. The time must stay at zero too, or a long pause would cause an advance as soon
  // as it ended.
  EXPECT_EQ(Play(paused, 5, 0.2f), std::vector<s32>(5, 0));
  EXPECT_EQ(paused.m_fTime, 0.0f);
  GLTextureAnim single;
  Fill(single, GLAnimMode_Loop, 1, 0.1f);
  EXPECT_EQ(Play(single, 3, 0.2f), std::vector<s32>(3, 0));
  // Nothing has allocated a frame array here, so Update has to return before it looks up the
  // current frame's duration.
  GLTextureAnim empty;
  empty.Update(1.0f);
  EXPECT_EQ(empty.m_nFrame, 0);
}

TEST(GLTextureAnimTest, AZeroDurationFrameShowsForOneUpdate) {
  GLTextureAnim anim;
  Fill(anim, GLAnimMode_Loop, 3, 0.0f);
  // A time of zero already counts as having reached a duration of zero. Each update then moves
  // exactly one frame on; catching up in a loop would never finish.
  EXPECT_EQ(Play(anim, 4, 0.0f), (std::vector<s32>{1, 2, 0, 1}));
}

TEST(GLTextureAnimTest, SetFrameWrapsIntoTheFrames) {
  GLTextureAnim anim;
  Fill(anim, GLAnimMode_Loop, 5, 0.1f);
  // Negative numbers count back from the end. In C++ -7 % 5 is -2, so the remainder needs another
  // 5 to give frame 3; for 7 the remainder 2 is already the answer.
  const std::pair<int, s32> cases[] = {{7, 2}, {5, 0}, {4, 4}, {0, 0}, {-1, 4}, {-7, 3}};
  for (auto [f, expected] : cases) {
    anim.SetFrame(f);
    EXPECT_EQ(anim.m_nFrame, expected) << "SetFrame(" << f << ")";
  }
  // Without frames there is no count to wrap by, and a remainder by zero would be undefined.
  GLTextureAnim empty;
  empty.SetFrame(3);  // refused, reported
  EXPECT_EQ(empty.m_nFrame, 0);
}

TEST(GLTextureAnimTest, GetTextureGivesAnEntryOrTheCurrentFrame) {
  GLTextureAnim anim;
  Fill(anim, GLAnimMode_Loop, 3, 0.1f);
  anim.SetTexture(1, GLAnimTex{0xABCu, 0.5f});
  ASSERT_NE(anim.GetTexture(1), nullptr);
  EXPECT_EQ(anim.GetTexture(1)->m_TexHandle, 0xABCu);
  EXPECT_EQ(anim.GetTexture(1)->m_fTime, 0.5f);
  anim.SetFrame(2);
  // An index of -1 asks for the current frame, which SetFrame has just made 2. Comparing addresses
  // shows that the result points into the animation's own array and is not a copy.
  EXPECT_EQ(anim.GetTexture(-1), &anim.m_pAnimTex[2]);
  EXPECT_EQ(anim.GetTexture(3), nullptr);
  anim.SetTexture(3, GLAnimTex{0xDEAD, 1.0f});  // refused: no such frame
  anim.SetTexture(-1, GLAnimTex{0xDEAD, 1.0f});
  // Looks at all three frames, because a bad index that was clamped or wrapped would have
  // overwritten one of them.
  for (int i = 0; i < 3; ++i) EXPECT_NE(anim.m_pAnimTex[i].m_TexHandle, 0xDEADu);
}

// t is a time from the start of the animation, and expected is the handle of the frame shown at
// that moment.
struct HandleCase {
  eGLTexAnimMode mode;
  float t;
  u32 expected;
};

TEST(GLTextureAnimTest, GetTextureHandleWalksTheFrameTimes) {
  // The walk takes frame durations off t until the rest fits. For 0.35 three frames use up 0.3 and
  // the rest, 0.05, falls in frame 0 again. A time of exactly 0.1 still belongs to frame 0, and a
  // negative time gives the first frame. Ping-pong and unknown modes are not walked: they give
  // frame 0.
  const HandleCase cases[] = {
      {GLAnimMode_Loop, -1.0f, kTex[0]},  {GLAnimMode_Loop, 0.0f, kTex[0]},
      {GLAnimMode_Loop, 0.05f, kTex[0]},  {GLAnimMode_Loop, 0.1f, kTex[0]},
      {GLAnimMode_Loop, 0.15f, kTex[1]},  {GLAnimMode_Loop, 0.25f, kTex[2]},
      {GLAnimMode_Loop, 0.35f, kTex[0]},  {GLAnimMode_Loop, 0.45f, kTex[1]},
      {GLAnimMode_Hold, 0.25f, kTex[2]},  {GLAnimMode_Hold, 5.0f, kTex[2]},
      {GLAnimMode_PingPong, 0.25f, kTex[0]}, {eGLTexAnimMode(9), 0.25f, kTex[0]},
  };
  for (const HandleCase& c : cases) {
    // Neither Update nor SetFrame runs before the lookup, so t alone decides which frame is found.
    GLTextureAnim anim;
    Fill(anim, c.mode, 3, 0.1f);
    EXPECT_EQ(anim.GetTextureHandle(c.t), c.expected) << "mode " << c.mode << " t " << c.t;
  }
}

TEST(GLTextureAnimTest, GetTextureHandlePassesOverFramesOfNoTime) {
  GLTextureAnim anim;
  Fill(anim, GLAnimMode_Loop, 3, 0.1f);
  anim.SetTexture(1, GLAnimTex{kTex[1], 0.0f});
  // Frame 0 takes 0.1 of the 0.15, frame 1 takes nothing, and the remaining 0.05 lies in frame 2.
  // For 0.25 the round lasts 0.2 in total, so 0.05 is left for frame 0 of the next round.
  EXPECT_EQ(anim.GetTextureHandle(0.15f), kTex[2]);
  EXPECT_EQ(anim.GetTextureHandle(0.25f), kTex[0]);
  anim.SetTexture(2, GLAnimTex{kTex[2], -0.1f});  // never adds time back
  // After frame 0 there is 0.05 left, frames 1 and 2 take nothing, and the rest lies in frame 0.
  // Were -0.1 subtracted as it stands, each round would add up to zero and the walk would not end.
  EXPECT_EQ(anim.GetTextureHandle(0.15f), kTex[0]);
}

TEST(GLTextureAnimTest, GetTextureHandleOfALoopWithoutTimeEnds) {
  // With no frame that takes time, a loop could go round forever. It has to give up and return the
  // first frame, while hold runs through to its last one.
  for (float duration : {0.0f, -0.1f}) {
    GLTextureAnim anim;
    Fill(anim, GLAnimMode_Loop, 3, duration);
    EXPECT_EQ(anim.GetTextureHandle(0.5f), kTex[0]) << duration;
    GLTextureAnim held;
    Fill(held, GLAnimMode_Hold, 3, duration);
    EXPECT_EQ(held.GetTextureHandle(0.5f), kTex[2]) << duration;
  }
  GLTextureAnim empty;
  EXPECT_EQ(empty.GetTextureHandle(0.5f), GL_HANDLE_NONE);
}

// ---- vertex animations -------------------------------------------------------------------------

TEST(GLVertexAnimTest, LoopingDropsTheExcessAndHoldingStopsOnTheLastFrame) {
  GLVertexAnim loop;
  EXPECT_EQ(loop.m_fFrameRate, 30.0f);
  loop.m_nNumFrames = 10;
  // 0.2 seconds at 30 frames a second is frame 6. The later step of 0.4 makes 12, past the 10
  // frames, and a loop then starts again at 0 instead of at 2.
  loop.Update(0.2f);
  EXPECT_FLOAT_EQ(loop.m_fFrame, 6.0f);
  loop.Reset();
  loop.Update(0.4f);
  EXPECT_EQ(loop.m_fFrame, 0.0f);
  EXPECT_FALSE(loop.m_bDone);

  GLVertexAnim hold;
  hold.m_nNumFrames = 10;
  hold.m_eMode = GLVAnimMode_Hold;
  // Frame 12 is pulled back to the last index, 9, and the animation is marked as done. A further
  // update must not move it.
  hold.Update(0.4f);
  EXPECT_EQ(hold.m_fFrame, 9.0f);
  EXPECT_TRUE(hold.m_bDone);
  hold.Update(0.01f);
  EXPECT_EQ(hold.m_fFrame, 9.0f);
  // Reset also puts the time scale back to 1, so a caller who wants another speed has to set it
  // after Reset.
  hold.m_fTimeScale = 3.0f;
  hold.Reset();
  EXPECT_EQ(hold.m_fFrame, 0.0f);
  EXPECT_EQ(hold.m_fTimeScale, 1.0f);
  EXPECT_FALSE(hold.m_bDone);
}

TEST(GLVertexAnimTest, StepsAtItsFrameRateTimesTheTimeScale) {
  GLVertexAnim anim;
  anim.m_nNumFrames = 100;
  anim.m_fFrameRate = 10.0f;
  anim.m_fTimeScale = 0.5f;
  // Four steps of 0.5 seconds at 10 frames a second and half speed give 4 * 0.5 * 10 * 0.5 = 10
  // frames.
  for (int i = 0; i < 4; ++i) anim.Update(0.5f);
  EXPECT_FLOAT_EQ(anim.m_fFrame, 10.0f);
}

class GLVertexAnimModelTest : public GLMemoryTest {};

TEST_F(GLVertexAnimModelTest, GetModelPointsEveryPacketsPositionsAtTheFrame) {
  tzVector3 original[2] = {};
  u8 normals[6] = {};
  // The first packet has its positions in second place, so the stream must be found by its id. The
  // second packet has two position streams, of which the first alone may be redirected.
  glModelStream streamsA[2] = {{normals, GLStream_Normal, 3}, {original, GLStream_Position, 12}};
  glModelStream streamsB[2] = {{original, GLStream_Position, 12}, {original, GLStream_Position, 12}};
  glModelPacket packets[2] = {};
  packets[0].numVertices = 2;
  packets[0].numStreams = 2;
  packets[0].streams = streamsA;
  packets[1].numVertices = 2;
  packets[1].numStreams = 2;
  packets[1].streams = streamsB;
  glModel model = {2, 0, 0, packets};
  // Positions lie frame by frame, two vertices each, so frame f starts at element f * 2.
  tzVector3 positions[3 * 2] = {};

  GLVertexAnim anim;
  anim.m_nNumFrames = 3;
  anim.m_nNumVertices = 2;
  anim.m_pVertices = positions;
  anim.m_pModel = &model;
  // A frame argument of -1 uses this value cut down to 2. Rounding it would give 3, which is past
  // the last frame.
  anim.m_fFrame = 2.7f;
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {-1, 2}};
  for (auto [frame, used] : cases) {
    glModel* copy = anim.GetModel(frame);
    ASSERT_NE(copy, nullptr) << frame;
    ASSERT_NE(copy, &model);
    EXPECT_EQ(copy->packets[0].streams[0].address, normals);
    EXPECT_EQ(copy->packets[0].streams[1].address, &positions[used * 2]) << frame;
    EXPECT_EQ(copy->packets[1].streams[0].address, &positions[used * 2]) << frame;
    EXPECT_EQ(copy->packets[1].streams[1].address, original) << "only the first position stream";
  }
  // The copy needs stream descriptors of its own. If it duplicated just the packets, redirecting
  // an address would write into these shared arrays.
  EXPECT_EQ(streamsA[1].address, original) << "the model itself is untouched";
  EXPECT_EQ(streamsB[0].address, original);
  // Frame 3 equals the frame count and is refused. Without a model there is nothing to copy, so
  // even a valid frame gives null.
  EXPECT_EQ(anim.GetModel(3), nullptr);
  anim.m_pModel = nullptr;
  EXPECT_EQ(anim.GetModel(0), nullptr);
}

// ---- material lists ------------------------------------------------------------------------------

TEST(GLMaterialListTest, SetMaterialsCopiesAndFindMaterialGivesTheFirstMatch) {
  GLMaterialList list;
  EXPECT_EQ(list.m_uHashID, 0xFFFFFFFFu);
  EXPECT_EQ(list.FindMaterial(1), nullptr);
  // Hash 7 appears twice with different packet ranges, so the address check below can tell which
  // of the two was found.
  GLMaterialEntry entries[3] = {{7, 0, 2}, {9, 2, 1}, {7, 3, 4}};
  list.SetMaterials(3, entries);
  // Changing the source after the call would show through if the list had kept the caller's
  // pointer.
  entries[0].packetIndex = 99;
  EXPECT_EQ(list.m_nNumMaterials, 3);
  EXPECT_NE(list.m_pMaterials, entries);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(list.m_pMaterials) % 8, 0u);
  const GLMaterialEntry* seven = list.FindMaterial(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven, &list.m_pMaterials[0]);
  EXPECT_EQ(seven->packetIndex, 0u);
  EXPECT_EQ(list.FindMaterial(9)->numPackets, 1u);
  EXPECT_EQ(list.FindMaterial(8), nullptr);
  // A second call replaces the list and does not add to it, so hash 7 is gone although it was
  // found before.
  list.SetMaterials(1, &entries[1]);
  EXPECT_EQ(list.m_nNumMaterials, 1);
  EXPECT_EQ(list.FindMaterial(7), nullptr);
  // An empty list holds a null pointer, not an allocation of zero entries.
  list.SetMaterials(0, nullptr);
  EXPECT_EQ(list.m_nNumMaterials, 0);
  EXPECT_EQ(list.m_pMaterials, nullptr);
}

}  // namespace
