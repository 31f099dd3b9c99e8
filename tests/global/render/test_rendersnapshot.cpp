// The render snapshot and the replay manager: the blend's rules, the selectable
// objects, the frame layout and its quantisers, what reading a frame changes,
// and the manager's event bits, drawing choices and playback speed, over an
// empty match (no characters, ball or stadium).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/replay/replay.h"
#include "engine/global/src/replay/replayframe.h"
#include "global/src/ai/goalie.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/netmesh.h"
#include "global/src/render/replaymanager.h"
#include "global/src/render/rendersnapshot.h"
#include "tests/global/render/render_fixture.h"

namespace {

using namespace rendertest;

// Frame bytes written by one snapshot at one interval.
std::vector<u8> Save(RenderSnapshot& s, int interval) {
  // The buffer starts at the largest frame size, so the writer has room for whatever the interval
  // puts in, and it is trimmed afterwards.
  std::vector<u8> bytes(REPLAY_MANAGER_MAX_FRAME_SIZE);
  SaveFrame frame(interval, bytes.data(), u32(bytes.size()));
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, s);
  EXPECT_FALSE(frame.mStream.Overflowed());
  // The stream's storage pointer moves on as bytes are written, so its distance from the start of
  // the buffer is the length of the frame. The size tests rely on this number being exact.
  bytes.resize(size_t(frame.mStream.mStorage - bytes.data()));
  return bytes;
}

void Load(RenderSnapshot& s, const std::vector<u8>& bytes, int interval) {
  // The interval has to be the one given to Save, because it selects which fields are in the
  // frame. The bytes carry no check of it here.
  LoadFrame frame(interval, bytes.data(), u32(bytes.size()), REPLAY_NON_BLENDABLES, 0.0f);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, s);
  EXPECT_FALSE(frame.mStream.mOverflowed);
  // A reader that stops short does not overflow, so the end position is checked as well. Together
  // the two checks catch a field that is written but not read, or read but not written.
  EXPECT_EQ(frame.mStream.mStorage, bytes.data() + bytes.size()) << "the whole frame is read";
}

// The cases write straight into process-wide state: the task manager's two states, the side-line
// object count and the cloth-net switch. SetUp keeps the four values and TearDown puts them back,
// so one case cannot change the outcome of the next. A case that touches other globals has to
// restore them itself.
class RenderSnapshotTest : public RenderTest {
protected:
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    // An instance left by an earlier suite is reused. This suite does not shut it down, so later
    // suites find it running.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
  }
  void SetUp() override {
    RenderTest::SetUp();
    m_SavedState = tzTaskManager::m_pInstance->m_CurrState;
    m_SavedPrevState = tzTaskManager::m_pInstance->m_PrevState;
    m_SavedCount = RenderSnapshot::sNumExplodableVisibilityRecords;
    m_SavedCloth = NetMesh::s_bAnimatedNetMeshEnabled;
  }
  void TearDown() override {
    tzTaskManager::m_pInstance->m_CurrState = m_SavedState;
    tzTaskManager::m_pInstance->m_PrevState = m_SavedPrevState;
    RenderSnapshot::sNumExplodableVisibilityRecords = m_SavedCount;
    NetMesh::s_bAnimatedNetMeshEnabled = m_SavedCloth;
    RenderTest::TearDown();
  }
  // The states are assigned directly, so no transition is requested or run. The previous state
  // matters to the cases that draw while paused.
  static void InState(u32 state, u32 previous = GAMESTATE_MATCH_PLAY) {
    tzTaskManager::m_pInstance->m_CurrState = state;
    tzTaskManager::m_pInstance->m_PrevState = previous;
  }

  u32 m_SavedState = 0;
  u32 m_SavedPrevState = 0;
  int m_SavedCount = -1;
  bool m_SavedCloth = true;
};

// ---- blend ---------------------------------------------------------------------------

TEST_F(RenderSnapshotTest, BlendHidesWhatOnlyOneSideShowsAndTakesTheRulesOfEachField) {
  // Inputs are chosen so that a's value, b's value and out's old value differ wherever the rule in
  // question has to be told apart from the others.
  RenderSnapshot a, b, out;
  // Item 3 in both, item 4 only in a; fragment 0 in both, fragment 1 with two hashes.
  a.mPowerups[3].mVisible = b.mPowerups[3].mVisible = true;
  a.mPowerups[3].mOrientation = 0xF000;
  // As signed 16-bit angles the two are -0x1000 and 0x1000, which are 0x2000 apart across zero.
  // Three quarters of that is 0x1800, and -0x1000 + 0x1800 gives the expected 0x0800, so the angle
  // follows the same third fraction as the item's position.
  b.mPowerups[3].mOrientation = 0x1000;  // the shorter way crosses 0
  a.mPowerups[3].mPosition = {{{0.0f, 0.0f, 0.0f}}};
  b.mPowerups[3].mPosition = {{{4.0f, 0.0f, 0.0f}}};
  a.mPowerups[3].mRadius = 0.5f;
  b.mPowerups[3].mRadius = 2.0f;
  a.mPowerups[4].mVisible = true;
  // The output starts visible, so finding it hidden afterwards shows that the blend clears the
  // flag and does not merely leave it alone.
  out.mPowerups[4].mVisible = true;
  a.mExplosionFragments[0].mVisible = b.mExplosionFragments[0].mVisible = true;
  a.mExplosionFragments[0].mFragmentModelHash = b.mExplosionFragments[0].mFragmentModelHash = 7;
  a.mExplosionFragments[0].mOpacity = 1.0f;
  // The mean of 1.0 and 0.2 is 0.6. The first fraction would give 0.8 and the third 0.4.
  b.mExplosionFragments[0].mOpacity = 0.2f;
  a.mExplosionFragments[1].mVisible = b.mExplosionFragments[1].mVisible = true;
  // Different hashes mean the slot holds a different fragment on each side, so there is nothing
  // sensible to blend between and the slot is hidden although both sides show it.
  a.mExplosionFragments[1].mFragmentModelHash = 1;
  b.mExplosionFragments[1].mFragmentModelHash = 2;
  // The ball: owners from b, last touch untouched, previous orientation the last drawn.
  a.mBall.mOwnerIndex = 1;
  b.mBall.mOwnerIndex = 2;
  b.mBall.mPrevOwnerIndex = 3;
  b.mBall.mPassTargetIndex = 4;
  b.mBall.mLastTouchIndex = 5;
  // Seeded with a value that is neither a's nor b's 5, so that reading 9 back proves the blend
  // does not write this field.
  out.mBall.mLastTouchIndex = 9;
  // The output still holds what it drew last. The blend has to copy this orientation to the
  // previous one before it writes the new one; in the other order the previous orientation would
  // equal the current one.
  out.mBall.mOrientation = {{{0.0f, 0.0f, 0.6f, 0.8f}}};
  a.mBall.mPosition = {{{0.0f, 0.0f, 0.0f}}};
  b.mBall.mPosition = {{{10.0f, 0.0f, 0.0f}}};
  a.mGoalLight = false;
  b.mGoalLight = true;
  a.mDoGoalieNetTestPosX = true;
  b.mDoGoalieNetTestPosX = false;
#if !TZ_RELEASE
  a.mGameTime = 10.0f;
  b.mGameTime = 20.0f;
#endif

  // Three different fractions show which one a field uses: the ball's 0 to 10 gives 2.5 with the
  // first, an item's 0 to 4 gives 3.0 with the third.
  const float blend[3] = {0.25f, 0.5f, 0.75f};
  out.Blend(blend, a, b);

  EXPECT_TRUE(out.mValid);
  EXPECT_FLOAT_EQ(out.mFrameBlendPercent, 0.25f);
  EXPECT_TRUE(out.mPowerups[3].mVisible);
  EXPECT_EQ(out.mPowerups[3].mOrientation, 0x0800) << "a quarter of the way from -0x1000 to 0x1000";
  EXPECT_FLOAT_EQ(out.mPowerups[3].mPosition.x, 3.0f) << "items blend with the third fraction";
  EXPECT_FLOAT_EQ(out.mPowerups[3].mRadius, 0.5f) << "radius is a's";
  EXPECT_FALSE(out.mPowerups[4].mVisible);
  EXPECT_TRUE(out.mExplosionFragments[0].mVisible);
  EXPECT_FLOAT_EQ(out.mExplosionFragments[0].mOpacity, 0.6f) << "the plain mean whatever the fraction";
  EXPECT_FALSE(out.mExplosionFragments[1].mVisible) << "two model hashes";
  EXPECT_EQ(out.mBall.mOwnerIndex, 2);
  EXPECT_EQ(out.mBall.mPrevOwnerIndex, 3);
  EXPECT_EQ(out.mBall.mPassTargetIndex, 4);
  EXPECT_EQ(out.mBall.mLastTouchIndex, 9);
  EXPECT_FLOAT_EQ(out.mBall.mPrevOrientation.z, 0.6f);
  EXPECT_FLOAT_EQ(out.mBall.mPrevOrientation.w, 0.8f);
  EXPECT_FLOAT_EQ(out.mBall.mPosition.x, 2.5f) << "the ball blends with the first fraction";
  // With a off and b on, a lit result rules out that the light is taken from a.
  EXPECT_TRUE(out.mGoalLight);
#if TZ_RELEASE
  EXPECT_FALSE(out.mDoGoalieNetTestPosX) << "b's";
#else
  EXPECT_TRUE(out.mDoGoalieNetTestPosX) << "a's";
  // The clock follows the first fraction: 10 + 0.25 * 10 = 12.5.
  EXPECT_FLOAT_EQ(out.mGameTime, 12.5f);
#endif
}

TEST_F(RenderSnapshotTest, VisibilityRecordsAreVisibleWhenVisibleInEither) {
  RenderSnapshot::sNumExplodableVisibilityRecords = 3;
  // The three columns cover visible in a alone, in b alone and in neither. The output starts all
  // true, so the last one has to be actively cleared.
  bool ra[3] = {true, false, false}, rb[3] = {false, true, false}, ro[3] = {true, true, true};
  RenderSnapshot a, b, out;
  a.mpExplodableVisibilityRecords = ra;
  b.mpExplodableVisibilityRecords = rb;
  out.mpExplodableVisibilityRecords = ro;
  const float blend[3] = {0.5f, 0.5f, 0.5f};
  out.Blend(blend, a, b);
  EXPECT_TRUE(ro[0]);
  EXPECT_TRUE(ro[1]);
  EXPECT_FALSE(ro[2]);
  // The snapshots borrow arrays that live on this stack, so the pointers are taken away before the
  // snapshots are destroyed.
  a.mpExplodableVisibilityRecords = b.mpExplodableVisibilityRecords = out.mpExplodableVisibilityRecords = nullptr;
}

// ---- selectable objects ------------------------------------------------------------------

TEST_F(RenderSnapshotTest, SelectableObjectsSkipInvisibleStadiumCharactersAndItems) {
  RenderSnapshot s;
  s.mBall.mPosition = {{{1.0f, 0.0f, 0.0f}}};
  s.mCharacters[9].mPosition = {{{9.0f, 0.0f, 0.0f}}};
  // The two bosses take a place in the numbering only when visible, so hiding this one moves the
  // other up to index 11.
  s.mGrindel.mVisible = false;
  s.mGorath.mVisible = true;
  s.mGorath.mPosition = {{{0.0f, 11.0f, 0.0f}}};
  s.mPowerups[40].mVisible = true;
  s.mPowerups[40].mPosition = {{{0.0f, 0.0f, 40.0f}}};
  // One ball, ten characters, one visible boss and one visible item make 13. The indices run in
  // that order: 0 is the ball, 1 to 10 the characters, 11 the boss and 12 the item, whatever slot
  // the item has in its own array.
  EXPECT_EQ(s.NumDrawableObjects(), 13);
  EXPECT_FLOAT_EQ(s.GetPositionForDrawableObject(0).x, 1.0f);
  EXPECT_FLOAT_EQ(s.GetPositionForDrawableObject(10).x, 9.0f);
  EXPECT_FLOAT_EQ(s.GetPositionForDrawableObject(11).y, 11.0f) << "the boss when the biter is hidden";
  EXPECT_FLOAT_EQ(s.GetPositionForDrawableObject(s.NumDrawableObjects() - 1).z, 40.0f);
  // The count itself is the first index out of range. It has to give the zero position and not
  // read beyond the last object.
  const tzVector3 past = s.GetPositionForDrawableObject(s.NumDrawableObjects());
  EXPECT_EQ(past.x + past.y + past.z, 0.0f);
}

// ---- the frame layout ---------------------------------------------------------------------

TEST_F(RenderSnapshotTest, FrameSizesFollowTheLayout) {
  struct Row {
    const char* name;
    bool cloth;
    int explodables;
    int interval;
    int visibleItems;
    int visibleFragments;
    size_t bytes;
  };
  // Twelve absent pose trees take a byte each; the effects record of an
  // empty default view is its 4-byte count.
#if TZ_RELEASE
  const size_t kInterval1 = 622;
  const size_t kClock = 0;
#else
  // These totals are pinned by hand, so a field added to or removed from the frame fails here.
  // Such a change has to be made in the writer and the reader alike and then in these numbers.
  const size_t kInterval1 = 494;
  const size_t kClock = 4;
#endif
  // A side-line object costs one byte at each interval tested. At interval 3 a hidden item or
  // fragment costs one byte, a visible item 24 and a visible fragment 37. The last row is
  // therefore 149 + 24 + 19 + 37 + 2 + 4 = 235 bytes, plus 4 where the clock is stored.
  const Row rows[] = {
      {"interval 1, cloth nets", true, 0, 1, 0, 0, kInterval1 + 12},
      {"interval 1, five side-line objects", true, 5, 1, 0, 0, kInterval1 + 5 + 12},
      {"interval 1, nets not cloth", false, 0, 1, 0, 0, kInterval1 - 8 + 12},
      {"interval 2", true, 5, 2, 0, 0, 5 + kClock},
      {"interval 3, nothing flying", true, 0, 3, 0, 0, 150 + 20 + kClock + 4},
      {"interval 3, an item and a fragment", true, 2, 3, 1, 1, 149 + 24 + 19 + 37 + 2 + kClock + 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NetMesh::s_bAnimatedNetMeshEnabled = row.cloth;
    RenderSnapshot::sNumExplodableVisibilityRecords = row.explodables;
    // Chars stand in for the flags because a vector of bool packs its bits and has no array to
    // point at. The extra element keeps the pointer non-null in the rows without side-line
    // objects.
    std::vector<char> records(size_t(row.explodables) + 1, 0);
    RenderSnapshot s;
    s.mpExplodableVisibilityRecords = reinterpret_cast<bool*>(records.data());
    for (DrawableCharacter* c : {&s.mGrindel, &s.mGorath}) c->mVisible = false;
    // The item sits in slot 7 and not at the front, since the size must depend on how many are
    // visible and not on where they are.
    for (int i = 0; i < row.visibleItems; ++i) s.mPowerups[7 + i].mVisible = true;
    for (int j = 0; j < row.visibleFragments; ++j) s.mExplosionFragments[j].mVisible = true;
    EXPECT_EQ(Save(s, row.interval).size(), row.bytes);
    s.mpExplodableVisibilityRecords = nullptr;
  }
}

TEST_F(RenderSnapshotTest, QuantisedRecordsReadBackWithinTheirSteps) {
  RenderSnapshot::sNumExplodableVisibilityRecords = 0;
  RenderSnapshot s;
  // In the build with 6 fraction bits, x is stored as (0.5 + 128) * 64 = 8224. The y of 200 lies
  // outside the range on purpose and has to come back as the limit, 128, not wrapped round.
  s.mCharacters[0].mPosition = {{{0.5f, 200.0f, -3.3f}}};
  s.mCharacters[0].mVelocity = {{{-600.0f, 1.01f, 0.0f}}};
  s.mCharacters[0].mFacingDirection = 0x1234;
  s.mCharacters[0].mEffectsTexturing = fxGetTexturing(eFXTex_Fire);
  s.mBall.mPosition = {{{1.0f, -2.0f, 0.3f}}};
  s.mBall.mOrientation = {{{0.0f, 0.0f, 0.0f, 1.0f}}};
  // The ball's velocity has a narrower range than a character's: -300 comes back as -127 here,
  // while the character's -600 above comes back as -512.
  s.mBall.mVelocity = {{{-300.0f, 7.7f, 0.0f}}};
  s.mBall.mOwnerIndex = 8;
  s.mBall.mLastTouchIndex = -1;
  s.mCameraUp = {{{0.1f, 0.0f, 0.9f}}};
  const std::vector<u8> bytes = Save(s, 1);
#if TZ_RELEASE
  const size_t record = 48 + 1;   // a character record and its absent tree
#else
  const size_t record = 37 + 1;
  // Q(-128, 128, 6) of 0.5 is 8224, least significant byte first, after the dirt byte.
  EXPECT_EQ(bytes[1] | (bytes[2] << 8), 8224);
#endif
  // Q(-1, 1, 13) of 1.0 is 16384: the ball's w, after the twelve records and
  // the ball's position and x, y, z.
  const size_t ball = 12 * record;
  // The value is (1.0 + 1) * 8192 = 16384. Six 16-bit numbers stand before w, which puts it 12
  // bytes into the ball's record. With 38-byte character records the ball begins at byte 456, so w
  // is in bytes 468 and 469.
  EXPECT_EQ(bytes[ball + 12] | (bytes[ball + 13] << 8), 16384);

  RenderSnapshot r;
  Load(r, bytes, 1);
  const DrawableCharacter& c = r.mCharacters[0];
#if TZ_RELEASE
  const f32 step = 1.0f / 256.0f;
#else
  // One step of the quantiser is the tolerance for values that fall between steps. Values on a
  // step, such as 0.5, and clamped ones are compared as exact floats.
  const f32 step = 1.0f / 64.0f;
#endif
  EXPECT_FLOAT_EQ(c.mPosition.x, 0.5f);
  EXPECT_FLOAT_EQ(c.mPosition.y, 128.0f) << "clamped to the range";
  EXPECT_NEAR(c.mPosition.z, -3.3f, step);
  EXPECT_FLOAT_EQ(c.mVelocity.x, -512.0f);
  EXPECT_NEAR(c.mVelocity.y, 1.01f, step);
  EXPECT_EQ(c.mFacingDirection, 0x1234);
  // A pointer would mean nothing in a recording, so the table index is stored and turned back into
  // the same table entry on reading.
  EXPECT_EQ(c.mEffectsTexturing, fxGetTexturing(eFXTex_Fire));
  EXPECT_NEAR(r.mBall.mPosition.y, -2.0f, 1.0f / 128.0f);
  EXPECT_FLOAT_EQ(r.mBall.mOrientation.w, 1.0f);
  EXPECT_FLOAT_EQ(r.mBall.mVelocity.x, -127.0f);
  EXPECT_NEAR(r.mBall.mVelocity.y, 7.7f, 1.0f / 32.0f);
  EXPECT_EQ(r.mBall.mOwnerIndex, 8);
  // The camera's up vector comes back equal as a float, without a quantiser's tolerance.
  EXPECT_FLOAT_EQ(r.mCameraUp.z, 0.9f);
  EXPECT_TRUE(r.mValid);
}

TEST_F(RenderSnapshotTest, ReadingAnInterval2FrameChangesOnlyVisibilityAndClock) {
  // This count tells the reader and the writer how many flags the frame has, so it must be the
  // same for both and match the length of the arrays below.
  RenderSnapshot::sNumExplodableVisibilityRecords = 2;
  bool written[2] = {true, false};
  RenderSnapshot s;
  s.mpExplodableVisibilityRecords = written;
#if !TZ_RELEASE
  s.mGameTime = 42.0f;
#endif
  s.mBall.mPosition.x = 5.0f;
  s.mPowerups[1].mVisible = true;
  const std::vector<u8> bytes = Save(s, 2);

  // Seeded as the opposite of what was written, so both flags have to change for the case to pass.
  bool read[2] = {false, true};
  RenderSnapshot r;
  r.mpExplodableVisibilityRecords = read;
  // Ball, items and characters are given values that differ from the source's. If the interval 2
  // frame carried them, or reading reset what it does not carry, these marks would be lost.
  r.mBall.mPosition.x = -1.0f;
  r.mPowerups[2].mVisible = true;
  r.mCharacters[3].mPosition.x = 3.0f;
  Load(r, bytes, 2);
  EXPECT_TRUE(read[0]);
  EXPECT_FALSE(read[1]);
#if !TZ_RELEASE
  EXPECT_FLOAT_EQ(r.mGameTime, 42.0f);
#endif
  EXPECT_FLOAT_EQ(r.mBall.mPosition.x, -1.0f);
  EXPECT_FALSE(r.mPowerups[1].mVisible);
  EXPECT_TRUE(r.mPowerups[2].mVisible);
  EXPECT_FLOAT_EQ(r.mCharacters[3].mPosition.x, 3.0f);
  s.mpExplodableVisibilityRecords = r.mpExplodableVisibilityRecords = nullptr;
}

TEST_F(RenderSnapshotTest, EffectsTexturingIsStoredAsItsTableIndex) {
  for (int i = 0; i < eFXTex_Num; ++i) {
    // The round trip is checked by pointer identity for each table entry, so two entries that
    // shared an index would be noticed.
    EffectsTexturing* t = fxGetTexturing(eEffectsTextureType(i));
    EXPECT_EQ(rendersnapshot::TexturingOfIndex(rendersnapshot::TexturingIndex(t)), t);
  }
  // Having no texturing needs an index of its own, since 0 belongs to a real entry. An index just
  // past the table reads back as null too, so an unknown value cannot reach beyond the table.
  EXPECT_EQ(rendersnapshot::TexturingIndex(nullptr), RENDER_SNAPSHOT_NO_TEXTURING);
  EXPECT_EQ(rendersnapshot::TexturingOfIndex(RENDER_SNAPSHOT_NO_TEXTURING), nullptr);
  EXPECT_EQ(rendersnapshot::TexturingOfIndex(u32(eFXTex_Num)), nullptr);
}

TEST_F(RenderSnapshotTest, NetsAndKeeperFlagsAreGrabbedOnlyWhileTheNetsAreCloth) {
  // The fixture does not keep these two flags, so the case saves them and restores them at its
  // end. The checks between are EXPECTs, which do not return early and skip the restore.
  const bool savedPos = Goalie::mbPosGoalieNetCheck, savedNeg = Goalie::mbNegGoalieNetCheck;
  Goalie::mbPosGoalieNetCheck = false;
  Goalie::mbNegGoalieNetCheck = true;
  RenderSnapshot s;
  // The snapshot's flags start as the opposite of the goalie's, which makes a kept value and a
  // grabbed one different on both sides.
  s.mDoGoalieNetTestPosX = true;
  s.mDoGoalieNetTestNegX = false;
  NetMesh::s_bAnimatedNetMeshEnabled = false;
  s.Grab();
  EXPECT_TRUE(s.mDoGoalieNetTestPosX) << "kept";
  EXPECT_FALSE(s.mDoGoalieNetTestNegX) << "kept";
  // The grab still counts as valid with the nets switched off; only the net part is left out.
  EXPECT_TRUE(s.mValid);
  NetMesh::s_bAnimatedNetMeshEnabled = true;
  s.Grab();
  EXPECT_FALSE(s.mDoGoalieNetTestPosX);
  EXPECT_TRUE(s.mDoGoalieNetTestNegX);
  Goalie::mbPosGoalieNetCheck = savedPos;
  Goalie::mbNegGoalieNetCheck = savedNeg;
}

// ---- the goal light ------------------------------------------------------------------

TEST_F(RenderSnapshotTest, TheGoalLightRunsItsTextureAnimationOnlyWhileOn) {
  // The stadium's animation, as its model file registers it; the inventory
  // is this case's own.
  glInventory.Create();
  GLTextureAnim* light = new GLTextureAnim();
  // The animation is registered under the hash of the name the snapshot looks for. Under another
  // hash Render would not find it and the paused flag would not move.
  light->m_uHashID = glGetTexture(RENDER_SNAPSHOT_GOAL_LIGHT_ANIM);
  ASSERT_EQ(glInventory.AddTextureAnim(light->m_uHashID, light), 1);
  RenderSnapshot s;
  s.mValid = true;
  s.mGoalLight = true;
  s.Render(0.016f);
  EXPECT_FALSE(light->m_bPaused);
  s.mGoalLight = false;
  s.Render(0.016f);
  EXPECT_TRUE(light->m_bPaused);
  s.mValid = false;
  // The light is switched on again while the snapshot is invalid. If Render looked at the light
  // before the valid flag, the animation would start and the last check would fail.
  s.mGoalLight = true;
  s.Render(0.016f);
  EXPECT_TRUE(light->m_bPaused) << "an invalid snapshot draws and switches nothing";
  glInventory.Delete();
}

// ---- the manager -----------------------------------------------------------------------

// Pad 0 with the replay button and the two triggers set by the case.
class ReplayPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int button, bool) override {
    // Pressure comes from the two fields the case sets, and a button other than the triggers reads
    // as 0.
    return button == PAD_REPLAY_FORWARD ? forward : button == PAD_REPLAY_REVERSE ? reverse : 0.0f;
  }
  // The press lasts as long as the field is true and does not clear itself after one query. A case
  // has to reset it before the next render, or the replay button counts as pressed again.
  bool PlatJustPressed(int button, bool) override { return button == PAD_ENTER_REPLAY && enter; }
  bool PlatJustReleased(int, bool) override { return false; }
  float forward = 0.0f;
  float reverse = 0.0f;
  bool enter = false;
};

// The manager is a single instance that outlives each case, so its snapshots are built afresh in
// SetUp, and the speed, speed-up and pending event bits a case may leave behind are reset in
// TearDown. The base fixture is set up first and torn down last.
class ReplayManagerTest : public RenderSnapshotTest {
protected:
  void SetUp() override {
    RenderSnapshotTest::SetUp();
    m_Manager = ReplayManager::Instance();
    m_Manager->Initialize();
    m_Manager->InitializeSnapshots();
    m_SavedAccumulator = FixedUpdateClock::mAccumulatedDeltaT;
    // Half of the 0.02 s tick. The live blend fraction is the accumulator over the tick, so the
    // cases can expect exactly 0.5.
    FixedUpdateClock::mAccumulatedDeltaT = 0.01f;
  }
  void TearDown() override {
    m_Manager->Uninitialize();
    m_Manager->mSpeed = 1.0f;
    m_Manager->mSpeedUp = 0.0f;
    m_Manager->mEvents = 0;
    FixedUpdateClock::mAccumulatedDeltaT = m_SavedAccumulator;
    RenderSnapshotTest::TearDown();
  }
  // The event bits of the last recorded frame.
  u32 LastEvents() const {
    // Reads the newest frame in the recording. With nothing recorded it gives 0, the same as a
    // frame without events.
    const Replay::Frame* last = m_Manager->mReplay->mLast;
    return last != nullptr ? last->mEvents : 0;
  }

  ReplayManager* m_Manager = nullptr;
  f32 m_SavedAccumulator = 0.0f;
};

TEST_F(ReplayManagerTest, EventsGoWithTheNextRecordedStep) {
  InState(GAMESTATE_MATCH_PLAY);
  struct Row {
    const char* name;
    u32 event;
    u32 bits;
  };
  // A save sets the bits of a goal (0x1), a shot (0x2) and a reception (0x4) together with 0x10 of
  // its own, which makes 0x17. An event that the manager does not record leaves the bits at 0.
  const Row rows[] = {
      {"a save", GE_GOALIE_SAVE, 0x17}, {"a goal", GE_GOAL_SCORED, 0x1}, {"a reception", GE_BALL_RECEIVED, 0x4},
      {"a pass", GE_PASS, 0x8},         {"a shot", GE_SHOT, 0x2},        {"anything else", GE_SHOT_WINDUP, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Event event;
    event.m_uEventID = row.event;
    ReplayManager::EventHandler(&event, m_Manager);
    // The handler only collects bits; they enter the recording with the next grab, which also
    // clears them. The second grab below checks the clearing.
    m_Manager->GrabSnapshot();
    EXPECT_EQ(LastEvents(), row.bits);
    m_Manager->GrabSnapshot();
    EXPECT_EQ(LastEvents(), 0u) << "the bits go with one step only";
  }
  // Six rows with two grabs each make 12 recorded steps, or 0.24 s.
  EXPECT_FLOAT_EQ(m_Manager->mReplay->EndTime(), 12 * 0.02f) << "each recorded step adds one tick";
}

TEST_F(ReplayManagerTest, NothingIsRecordedOutsideMatchPlay) {
  InState(GAMESTATE_PAUSED);
  m_Manager->GrabSnapshot();
  EXPECT_EQ(m_Manager->mReplay->First(0), nullptr);
  // The grab itself still takes place, so there is a current picture to draw while paused; it just
  // does not go into the recording.
  EXPECT_TRUE(m_Manager->mCurrent->mValid);
}

TEST_F(ReplayManagerTest, AfterPreparationTheFirstFrameDrawsNothingThenTheGrabUntilTwoExist) {
  InState(GAMESTATE_MATCH_PLAY);
  // Two grabs first, so that there are older pictures that the preparation has to drop. Without
  // them the case could pass even if nothing was reset.
  m_Manager->GrabSnapshot();
  m_Manager->GrabSnapshot();
  m_Manager->PrepareForRecording();
  EXPECT_EQ(m_Manager->mRender, nullptr);
  m_Manager->RenderSnapshotAt(0.016f);
  // The render pointer was null and now points at an invalid snapshot, so code that follows it
  // after a render finds an object with nothing to draw.
  EXPECT_FALSE(m_Manager->mRender->mValid) << "nothing is drawn";
  m_Manager->GrabSnapshot();
  m_Manager->RenderSnapshotAt(0.016f);
  EXPECT_EQ(m_Manager->mRender, m_Manager->mCurrent) << "one grab: drawn unblended";
  // The second grab fills both sides of the blend, and from here on the blended snapshot is drawn
  // in place of the current one.
  m_Manager->GrabSnapshot();
  m_Manager->RenderSnapshotAt(0.016f);
  EXPECT_EQ(m_Manager->mRender, &m_Manager->mSnapshots[REPLAY_MANAGER_BLEND_SNAPSHOT]);
  EXPECT_FLOAT_EQ(m_Manager->mRender->mFrameBlendPercent, 0.5f) << "the accumulator over the tick";
}

TEST_F(ReplayManagerTest, ACutSceneDrawsTheLatestGrabUnblendedAlsoWhenPaused) {
  InState(GAMESTATE_MATCH_PLAY);
  m_Manager->GrabSnapshot();
  m_Manager->GrabSnapshot();
  InState(GAMESTATE_CUTSCENE);
  m_Manager->RenderSnapshotAt(0.016f);
  EXPECT_EQ(m_Manager->mRender, m_Manager->mCurrent);
  // Paused alone does not decide the drawing; the state before the pause does. After a cut scene
  // the picture stays unblended, after match play it is blended.
  InState(GAMESTATE_PAUSED, GAMESTATE_CUTSCENE);
  m_Manager->RenderSnapshotAt(0.016f);
  EXPECT_EQ(m_Manager->mRender, m_Manager->mCurrent);
  InState(GAMESTATE_PAUSED, GAMESTATE_MATCH_PLAY);
  m_Manager->RenderSnapshotAt(0.016f);
  EXPECT_EQ(m_Manager->mRender, &m_Manager->mSnapshots[REPLAY_MANAGER_BLEND_SNAPSHOT]);
}

TEST_F(ReplayManagerTest, ANegativeSpeedUpHoldsTheAutomaticReplayAtItsFloor) {
  InState(GAMESTATE_MATCH_PLAY);
  for (int i = 0; i < 20; ++i) m_Manager->GrabSnapshot();
  InState(GAMESTATE_AUTO_REPLAY);
  m_Manager->mTime = 0.1f;
  m_Manager->mSpeed = 1.0f;
  m_Manager->mSpeedUp = -4.0f;
  // Far more renders than the speed needs to fall from 1, so it is resting on its floor when
  // checked. The floor differs by build: 0 stops the replay, while 0.1 moves it 0.1 * 0.1 = 0.01 s
  // per render.
  for (int i = 0; i < 30; ++i) m_Manager->RenderSnapshotAt(0.1f);
#if TZ_RELEASE
  EXPECT_FLOAT_EQ(m_Manager->mSpeed, 0.1f);
  const f32 before = m_Manager->mTime;
  m_Manager->RenderSnapshotAt(0.1f);
  EXPECT_NEAR(m_Manager->mTime - before, 0.01f, 1e-6f) << "the replay keeps moving slowly";
#else
  EXPECT_FLOAT_EQ(m_Manager->mSpeed, 0.0f);
  const f32 before = m_Manager->mTime;
  m_Manager->RenderSnapshotAt(0.1f);
  EXPECT_FLOAT_EQ(m_Manager->mTime, before) << "the replay holds its picture";
#endif
  EXPECT_EQ(m_Manager->mRender, &m_Manager->mSnapshots[REPLAY_MANAGER_BLEND_SNAPSHOT]);
}

TEST_F(ReplayManagerTest, FlushEmptiesTheRecording) {
  InState(GAMESTATE_MATCH_PLAY);
  for (int i = 0; i < 5; ++i) m_Manager->GrabSnapshot();
  // No grab follows here, so the single remaining step and the valid current snapshot come from
  // Flush itself. The previous snapshot is invalid, which leaves no older picture to blend with.
  m_Manager->Flush();
  EXPECT_FLOAT_EQ(m_Manager->mReplay->EndTime(), 0.02f) << "the grab after the flush is the only frame";
  EXPECT_FALSE(m_Manager->mPrevious->mValid);
  EXPECT_TRUE(m_Manager->mCurrent->mValid);
}

TEST_F(ReplayManagerTest, EachMatchTakesItsOwnSidelineCount) {
  // A later match's count replaces the first one's (none are loaded here).
  RenderSnapshot::sNumExplodableVisibilityRecords = 7;
  // This is the second call, after the one in SetUp, as when a new match begins. The stale 7 must
  // not survive, since the count sets how many flags are read and written per frame.
  m_Manager->InitializeSnapshots();
  EXPECT_EQ(RenderSnapshot::sNumExplodableVisibilityRecords, 0);
  // Every snapshot needs its own net records and numbered fragments, and must start invalid so
  // that it is not drawn before its first grab.
  for (const RenderSnapshot& s : m_Manager->mSnapshots) {
    EXPECT_NE(s.mpNetMeshPositiveX, nullptr);
    EXPECT_EQ(s.mpNetMeshNegativeX->miNetIndex, 1);
    EXPECT_EQ(s.mExplosionFragments[19].mID, 19);
    EXPECT_FALSE(s.mValid);
  }
}

TEST_F(ReplayManagerTest, PlaybackReadsBackTheRecordedSteps) {
  InState(GAMESTATE_MATCH_PLAY);
  for (int i = 0; i < 10; ++i) {
    // The up vector's x marks each recorded step with its number: step i carries 0.01 * i, so the
    // snapshots read back tell which steps they came from.
    cCameraManager::m_UpVectorStack[cCameraManager::m_UpVectorStackSize] = tzVector3{{{0.01f * f32(i), 0.0f, 1.0f}}};
    m_Manager->GrabSnapshot();
  }
  // The live camera is put back to a plain up vector, so the values found below can only have come
  // from the recording.
  cCameraManager::m_UpVectorStack[cCameraManager::m_UpVectorStackSize] = tzVector3{{{0.0f, 0.0f, 1.0f}}};
  InState(GAMESTATE_AUTO_REPLAY);
  m_Manager->mSpeed = 1.0f;
  // The render adds 0.016 s at speed 1 and lands on 0.09. The steps marked 0.03 and 0.04 end at
  // 0.08 and 0.10, so the fraction is 0.5 and the blended mark 0.035.
  m_Manager->mTime = 0.09f - 0.016f;  // the 4th and 5th steps, halfway
  m_Manager->RenderSnapshotAt(0.016f);
  EXPECT_NEAR(m_Manager->mPrevious->mCameraUp.x, 0.03f, 1e-6f);
  EXPECT_NEAR(m_Manager->mCurrent->mCameraUp.x, 0.04f, 1e-6f);
  EXPECT_NEAR(m_Manager->mBlend[0], 0.5f, 1e-4f);
  EXPECT_NEAR(m_Manager->mRender->mCameraUp.x, 0.035f, 1e-5f);
}

#if !TZ_RELEASE
// (The release program's viewing is off unless its switch is set.)
TEST_F(ReplayManagerTest, PadZeroEntersTheUserReplayAtTheEndAndScrubsWithinTheRecording) {
  InState(GAMESTATE_MATCH_PLAY);
  for (int i = 0; i < 10; ++i) m_Manager->GrabSnapshot();
  // The pad lives on this stack while the pad manager points at it, so the saved pad has to go
  // back before the case ends.
  ReplayPad pad;
  cGlobalPad* savedPad = cPadManager::m_aPads[0];
  const bool savedTransitions = cPadManager::m_Transitions;
  cPadManager::m_aPads[0] = &pad;
  cPadManager::m_Transitions = true;

  // The button in match play: the viewing starts at the end of the recording.
  m_Manager->mTime = 0.0f;
  pad.enter = true;
  m_Manager->RenderSnapshotAt(0.016f);
  // Rendering only asks for the new state. No task manager update runs here, so the case sets the
  // state itself before it goes on.
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PendingState, GAMESTATE_USER_REPLAY);
  EXPECT_FLOAT_EQ(m_Manager->mTime, m_Manager->mReplay->EndTime());
  pad.enter = false;

  InState(GAMESTATE_USER_REPLAY);
  struct Row {
    const char* name;
    f32 forward, reverse;
    f32 start, expected;
  };
  // Ten steps put the end at 0.2 s. The limits are read from the replay so that the two clamping
  // rows start 0.005 s inside them, less than one tick.
  const f32 end = m_Manager->mReplay->EndTime();
  const f32 begin = m_Manager->mReplay->BeginTime();
  const Row rows[] = {
      {"both triggers hold the time", 1.0f, 1.0f, 0.1f, 0.1f},
      {"reverse at full pressure steps one tick back", 0.0f, 1.0f, 0.1f, 0.08f},
      {"half forward steps half a tick", 0.5f, 0.0f, 0.1f, 0.11f},
      {"forward stops at the end", 1.0f, 0.0f, end - 0.005f, end},
      {"reverse stops at the beginning", 0.0f, 1.0f, begin + 0.005f, begin},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pad.forward = row.forward;
    pad.reverse = row.reverse;
    m_Manager->mTime = row.start;
    // At full pressure the time moves by one 0.02 s tick per render, not by the 0.016 s passed in:
    // 0.1 - 0.02 = 0.08, and half pressure gives 0.1 + 0.01 = 0.11.
    m_Manager->RenderSnapshotAt(0.016f);
    EXPECT_NEAR(m_Manager->mTime, row.expected, 1e-5f);
    // The delta is the signed distance really moved, after clamping: the forward row near the end
    // gives 0.005 and not 0.02.
    EXPECT_NEAR(m_Manager->mDeltaTime, row.expected - row.start, 1e-5f);
  }

  // The button again: back to match play.
  pad.forward = pad.reverse = 0.0f;
  pad.enter = true;
  m_Manager->RenderSnapshotAt(0.016f);
  EXPECT_EQ(tzTaskManager::m_pInstance->m_PendingState, GAMESTATE_MATCH_PLAY);
  // The request is withdrawn by making the pending state equal to the current one; the fixture
  // does not restore it, and a later task manager update would act on it.
  tzTaskManager::m_pInstance->m_PendingState = tzTaskManager::m_pInstance->m_CurrState;
  m_Manager->PrepareForRecording();   // takes the viewing camera off
  cPadManager::m_aPads[0] = savedPad;
  cPadManager::m_Transitions = savedTransitions;
}
#endif

}  // namespace
