// The drawable character: grabs from a character and from the stadium
// characters, blends, the pose of a read frame, and the character's draw with
// its lighting, culling, dirt, effects and shadow, over a bare character with
// a hand-made mesh and a small skeleton.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/glu/glskinmesh.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/ai/character.h"
#include "global/src/ai/headtracking.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/projectedshadow.h"
#include "global/src/gamerender/npcmanager.h"
#include "tests/global/render/render_fixture.h"
#include "tests/support/sanim_test_files.h"

namespace {

using namespace rendertest;

// A mesh over a hand-made model that notes the program it was prepared for.
class NotedMesh : public GLSkinMesh {
public:
  // The four pose overrides are empty and GetPoseMatrix gives null, so the character's pose never
  // reaches this mesh. What is drawn keeps the model's own vertices, whatever the skeleton does.
  void ConnectToPose(cPoseAccumulator*) override {}
  void Pose(cPoseAccumulator*) override {}
  // The program chosen by SendToGl is kept here, and tests read it back through MeshOf to tell the
  // dirt program from the plain one.
  void PrepareToRender(u32 program, const tzMatrix4*) override { m_uProgram = program; }
  tzMatrix4* GetPoseMatrix(u32) override { return nullptr; }
  void GetPoseMatrices(GLSkinMeshMatrix*) override {}
  void SetPoseMatrices(int, GLSkinMeshMatrix*) override {}
  u32 m_uProgram = GL_HANDLE_NONE;
};

// A pose that puts every node at one turn about z, rotation, offset and scale.
class FixedPose : public cPoseNode {
public:
  // The turn is a 16-bit angle with 65536 steps to the circle, so 0x0800 is 2048 / 65536 of it, or
  // 11.25 degrees.
  FixedPose(u16 turn, const tzVector3& offset, f32 scale, f32 morph)
      : m_Turn(turn), m_Offset(offset), m_Scale(scale), m_Morph(morph) {}
  // The same turn goes into two channels, the plain z angle and the quaternion, so that a blend of
  // either can be checked against the other. The quaternion takes half the angle: 0x0800 gives
  // about 0.098 radians, stored as sine in z and cosine in w.
  void Evaluate(int node, f32 weight, cPoseAccumulator& accum) const override {
    accum.BlendRotAroundZ(node, m_Turn, weight);
    const f32 half = 0.5f * static_cast<f32>(m_Turn) * 6.2831853f / 65536.0f;
    accum.BlendRot(node, tzQuaternion{{{0.0f, 0.0f, std::sin(half), std::cos(half)}}}, weight, false);
    accum.BlendTrans(node, m_Offset, weight, false);
    accum.BlendScale(node, tzVector3{m_Scale, m_Scale, m_Scale}, weight, false);
  }
  // Evaluates the whole skeleton by running the per-node form over each node, then adds the
  // morphs. Eight morphs are written, two more than a blend carries over, so the blend test can
  // see that morph 6 is left at zero.
  void Evaluate(f32 weight, cPoseAccumulator& accum) const override {
    for (int n = 0; n < accum.GetNumNodes(); ++n) Evaluate(n, weight, accum);
    for (u32 m = 0; m < 8; ++m) accum.AddMorphWeight(m, m_Morph * weight);
  }
  // Returning itself keeps the tree as it is. Time has no effect on this pose.
  cPoseNode* Update(f32) override { return this; }
  ePoseNodeType GetType() const override { return POSE_NODE_BLENDER; }
  void BlendRootTrans(tzVector3&, f32, f32&) const override {}
  void BlendRootRot(u16&, f32, f32&) const override {}

private:
  u16 m_Turn;
  tzVector3 m_Offset;
  f32 m_Scale;
  f32 m_Morph;
};

// A glossy packet.
HandModel::Packet Shiny() {
  HandModel::Packet p = Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 2});
  p.glossTexture = true;
  return p;
}

// The fixture shares one skeleton between its tests and gives each test a fresh model and
// character. A test usually grabs the character into a record, sends the record to the renderer,
// and then sorts the resulting packets into character and shadow with Drawn and ShadowQuads.
class DrawableCharacterTest : public RenderTest {
protected:
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    // The skeleton lives in statics and is built once. The base set-up above this line still runs
    // each time the suite starts.
    if (s_Skeleton != nullptr) return;
    tools::sanim::Skeleton s =
        sanimtest::MakeSkeleton({{"bip01", ""}, {"bip01 pelvis", "bip01"}, {"bip01 head", "bip01 pelvis"}, {"ball", "bip01"}});
    // The pelvis sits 1.0 above the root and the head 0.6 above the pelvis. The height of 1.0
    // expected by the first grab test comes from this offset.
    s.joints[1].offset[2] = 1.0f;
    s.joints[2].offset[2] = 0.6f;
    s_File = new sanimtest::LoadedFile(sanimtest::SkeletonBytes(s));
    s_Skeleton = cSHierarchy::Initialize(s_File->TopChunk(0));
    // SetUp reads the current state through the instance pointer, so a task manager has to exist
    // before the first test. One that is already running is kept.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
    gl_ConstantStartup();
  }

  void SetUp() override {
    RenderTest::SetUp();
    // The second packet is dirt-mapped: a detail texture beside its diffuse one.
    m_Model = std::make_unique<HandModel>(
        std::vector<HandModel::Packet>{Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 2}), Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 2})});
    glModelPacket& dirt = m_Model->Get()->packets[1];
    // A packet counts as having a texture in a slot by its bit in texconfig, so both the handle
    // and the bit are set. Packet 0 stays without a dirt map and serves as the comparison.
    dirt.state.texture[GLTT_Detail] = kDirtMap;
    dirt.state.texconfig = static_cast<u8>(dirt.state.texconfig | (1u << GLTT_Detail));
    // The model has to exist by now, because MakeCharacter stores its pointer in the mesh.
    m_Ch = MakeCharacter(FENNET, tzVector3{2.0f, 1.0f, 0.0f});
    // The super shot and the cut-scene get light blocks and ramps of their own, so the lighting
    // test can tell which set was picked by comparing handles.
    m_World->m_pSTSIntensity = glUserAlloc(GLUD_Light, 4, false);
    m_World->m_STSLightRamp = glGetTexture("test/stsramp");
    m_World->m_PlayerNISLightRamp = glGetTexture("test/nisramp");
    // The block holds a u32 set to one, followed by a single GLLightUserData. The lighting test
    // reads the light back from 4 bytes in, so the two must keep this layout.
    m_World->m_pPlayerNISLightData = glUserAlloc(GLUD_Light, 4 + sizeof(GLLightUserData), false);
    const u32 one = 1;
    std::memcpy(glUserGetData(m_World->m_pPlayerNISLightData), &one, sizeof one);
    // Tests switch this state to the cut-scene. It is global, so it is saved here and put back in
    // TearDown.
    m_SavedState = tzTaskManager::m_pInstance->m_CurrState;
    // A new graphics frame: the shadow cells count from 0 again.
    gl_frameCounter += 1;
  }
  void TearDown() override {
    tzTaskManager::m_pInstance->m_CurrState = m_SavedState;
    // These settings are static or global and outlive a test, so they return to fixed values here.
    // Otherwise the super shot lighting or a dirt tweak would carry over into the next test. The
    // radius scale of 1.175 is also the value the texture camera test reckons with.
    DrawableCharacter::sSTSLighting = false;
    DrawableCharacter::RenderAllCharacters();
    g_bCharacterTextureLighting = true;
    g_fRadiusScale = 1.175f;
    tweakDirt = 0.0f;
    g_bShadowBlobs = false;
    // The character goes before the model, since its mesh still points into that model.
    m_Ch.reset();
    m_Model.reset();
    RenderTest::TearDown();
  }

  // A bare character of the class at the place, posed by a fixed pose, with
  // the mesh over the hand-made model.
  std::unique_ptr<cCharacter> MakeCharacter(eCharacterClass cc, const tzVector3& at) {
    // Builds the parts in the order they depend on each other: place and facing first, then
    // accumulator and tree, then the world matrix, and the pose last. The accumulator and the tree
    // are raw pointers; a test that swaps the tree deletes the old one itself and poses again.
    auto ch = std::make_unique<cCharacter>();
    ch->m_eCharacterClass = cc;
    ch->m_v3Position = at;
    ch->m_v3Velocity = tzVector3{1.0f, 0.0f, 0.0f};
    ch->m_aActualFacingDirection = 0x1234;
    ch->m_pPoseAccumulator = new cPoseAccumulator(s_Skeleton, false, true);
    ch->m_pPoseTree = new FixedPose(0x0800, tzVector3{0.0f, 0.0f, 0.5f}, 1.0f, 0.25f);
    // The field takes the pelvis node and not the root called bip01. The positions and heights
    // that a grab reads through it are therefore the pelvis's.
    ch->m_nBip01JointIndex = Node("bip01 pelvis");
    ch->m_nHeadJointIndex = Node("bip01 head");
    ch->m_pHeadTrack = new cHeadTrack();
    // The fractions tell truncation from rounding: -300.7 becomes -300 when truncated but would
    // round to -301, and 120.9 becomes 120 and not 121.
    ch->m_pHeadTrack->m_fHeadSpin = -300.7f;
    ch->m_pHeadTrack->m_fHeadTilt = 120.9f;
    ch->m_Dirt = 0.5f;
    auto* mesh = new NotedMesh();
    mesh->pModel = m_Model->Get();
    ch->m_pSkinMesh[CharModel_Rigid] = mesh;
    // The matrix is made from the facing and position set above, and Pose needs it to put the
    // nodes in world space.
    ch->m_m4WorldMatrix = CharacterWorld(*ch);
    ch->m_pPoseAccumulator->Pose(ch->m_pPoseTree, ch->m_m4WorldMatrix);
    return ch;
  }
  // Turns about z by the facing and then sets the place. Tests that move the character or change
  // its tree call this again and pose with the result, because the node matrices hold world
  // positions.
  static tzMatrix4 CharacterWorld(const cCharacter& ch) {
    tzMatrix4 m;
    tzMakeRotationMatrixZ(m, static_cast<f32>(ch.m_aActualFacingDirection) * CHARACTER_ANGLE_TO_RADIANS);
    m.SetTranslation(ch.m_v3Position);
    return m;
  }
  // Node ids are hashes of lower-case names, so the name goes through the lower-case hash before
  // the lookup.
  static int Node(const char* name) { return s_Skeleton->GetNodeIndexByID(tzStringLowerHash(name)); }
  static NotedMesh* MeshOf(cCharacter& ch) { return static_cast<NotedMesh*>(ch.m_pSkinMesh[CharModel_Rigid]); }

  // The shadow's quads: textured with a shadow texture or the blob.
  static bool IsShadowQuad(const glModelPacket* p) {
    // A shadow is recognised by its diffuse texture alone: either the blob or one of the ten cell
    // textures, pshadow00 to pshadow09.
    const u32 t = p->state.texture[GLTT_Diffuse];
    if (t == glGetTexture("global/shadeblob")) return true;
    for (int i = 0; i < 10; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "target/pshadow%02d", i);
      if (t == glGetTexture(name)) return true;
    }
    return false;
  }
  // The character's packets as drawn, and the shadow's halves (blended, the
  // packet hooks draw them with the characters).
  static std::vector<const glModelPacket*> Pick(bool quads) {
    // The characters' view is walked before the shadowed world, and packets keep their order
    // within each view. Tests rely on this when they index drawn[0] and drawn[1], or take the
    // quads in pairs.
    std::vector<const glModelPacket*> out;
    for (eGLView v : {GLV_Characters, GLV_WorldShadowed})
      for (const glModelPacket* p : DrawnIn(v))
        if (IsShadowQuad(p) == quads) out.push_back(p);
    return out;
  }
  static std::vector<const glModelPacket*> Drawn() { return Pick(false); }
  static std::vector<const glModelPacket*> ShadowQuads() { return Pick(true); }
  // The diffuse level is packed into the texture state and unpacked here. In these tests 63 is the
  // level of a clean packet and 0 that of a fully dirty one.
  static u32 Level(const glModelPacket* p) { return glGetTextureState(p->state.texturestate, GLTS_DiffuseLevel); }

  static constexpr u32 kDirtMap = tzStringHash("test/dirtmap");
  static inline cSHierarchy* s_Skeleton = nullptr;
  static inline sanimtest::LoadedFile* s_File = nullptr;
  std::unique_ptr<HandModel> m_Model;
  std::unique_ptr<cCharacter> m_Ch;
  u32 m_SavedState = 0;
};

// ---- grabs ------------------------------------------------------------------------------------

TEST_F(DrawableCharacterTest, AGrabTakesTheCharactersPlaceLookDirtAndACopyOfItsPose) {
  DrawableCharacter d;
  d.Grab(*m_Ch);
  EXPECT_EQ(d.mCharacter, m_Ch.get());
  EXPECT_EQ(d.mGorath, nullptr);
  EXPECT_EQ(d.mPosition.x, 2.0f);
  const tzVector3 pelvis = m_Ch->GetJointPosition(m_Ch->m_nBip01JointIndex);
  EXPECT_EQ(d.mBip01Position.x, pelvis.x);
  EXPECT_EQ(d.mBip01Position.z, pelvis.z);
  EXPECT_EQ(d.mHeight, pelvis.z);
  EXPECT_NEAR(d.mHeight, 1.0f, 1e-5f) << "the pelvis stands above the root";
#if TZ_RELEASE
  EXPECT_EQ(d.mHeadPosition.z, m_Ch->GetJointPosition(m_Ch->m_nHeadJointIndex).z);
#else
  EXPECT_EQ(d.mState, -1) << "the character's debug value";
#endif
  EXPECT_EQ(d.mVelocity.x, 1.0f);
  EXPECT_EQ(d.mFacingDirection, 0x1234);
  // The spin is held in 16 unsigned bits, so -300 is stored as 65236. The cast makes the same wrap
  // on the expected side.
  EXPECT_EQ(d.mHeadSpin, static_cast<u16>(-300)) << "truncated";
  EXPECT_EQ(d.mHeadTilt, 120);
  EXPECT_EQ(d.mDirt, 127) << "255 x 0.5, truncated";
  EXPECT_EQ(d.mPoseTree, m_Ch->m_pPoseTree);
  EXPECT_EQ(d.mEffectsTexturing, fxGetTexturing(eFXTex_Nothing)) << "no effect is the table's empty entry";
  ASSERT_NE(d.mPoseAccumulator, nullptr);
  EXPECT_NE(d.mPoseAccumulator, m_Ch->m_pPoseAccumulator) << "the record's own";
  const int head = m_Ch->m_nHeadJointIndex;
  EXPECT_EQ(d.mPoseAccumulator->GetNodeMatrix(head).GetTranslation().z,
            m_Ch->m_pPoseAccumulator->GetNodeMatrix(head).GetTranslation().z);

  // A second grab reuses the accumulator and takes the new pose.
  cPoseAccumulator* first = d.mPoseAccumulator;
  m_Ch->m_Dirt = 1.0f;
  m_Ch->m_pEffectsTexturing = fxGetTexturing(eFXTex_Fire);
  m_Ch->m_v3Position = tzVector3{-4.0f, 0.0f, 0.0f};
  // Posing again moves the character's node matrices to the new place. Without it they would still
  // equal the first copy, and the check below would pass even if the second grab copied nothing.
  m_Ch->m_pPoseAccumulator->Pose(m_Ch->m_pPoseTree, CharacterWorld(*m_Ch));
  d.Grab(*m_Ch);
  EXPECT_EQ(d.mPoseAccumulator, first);
  EXPECT_FLOAT_EQ(d.mPoseAccumulator->GetNodeMatrix(head).GetTranslation().x,
                  m_Ch->m_pPoseAccumulator->GetNodeMatrix(head).GetTranslation().x);
  EXPECT_EQ(d.mDirt, 255);
  EXPECT_EQ(d.mEffectsTexturing, fxGetTexturing(eFXTex_Fire));
}

TEST_F(DrawableCharacterTest, AStadiumCharacterIsGrabbedStillCleanAndWithoutEffects) {
  cPoseAccumulator pose(s_Skeleton, false, true);
  FixedPose tree(0, tzVector3{0.0f, 0.0f, 0.0f}, 1.0f, 0.0f);
  tzMatrix4 at;
  at.SetIdentity();
  // The root is posed at height 0.75 while the character's own position below has z at 0, so the
  // test can tell which of the two the height is taken from.
  at.SetTranslation(tzVector3{5.0f, 6.0f, 0.75f});
  pose.Pose(&tree, at);
  Grindel biter;
  biter.mpPoseAccumulator = &pose;
  biter.mpPoseTree = &tree;
  biter.mbIsVisible = true;
  biter.mv3Position = tzVector3{5.0f, 6.0f, 0.0f};
  biter.maFacingDirection = 0x4000;
  Gorath boss;
  boss.mpPoseAccumulator = &pose;
  boss.mpPoseTree = &tree;
  boss.mv3Position = tzVector3{-5.0f, 0.0f, 0.0f};

  DrawableCharacter d;
  // The record is first filled from a moving, dirty player. The stadium grab must then overwrite
  // velocity, head spin and dirt, instead of finding them at zero already.
  d.Grab(*m_Ch);
  // These marks show which fields the grab leaves alone: a pelvis place no character here has, and
  // a boss that is not the one grabbed later.
  d.mBip01Position = tzVector3{9.0f, 9.0f, 9.0f};
  Gorath other;
  d.mGorath = &other;
  d.Grab(biter);
  EXPECT_EQ(d.mCharacter, nullptr);
  EXPECT_EQ(d.mGorath, &other) << "the biter leaves the boss field alone";
  EXPECT_EQ(d.mPosition.y, 6.0f);
  EXPECT_EQ(d.mHeight, 0.75f) << "the root node's height";
  EXPECT_EQ(d.mVelocity.x, 0.0f);
  EXPECT_EQ(d.mFacingDirection, 0x4000);
  EXPECT_EQ(d.mHeadSpin, 0);
  EXPECT_EQ(d.mDirt, 0);
  EXPECT_EQ(d.mEffectsTexturing, nullptr);
  EXPECT_TRUE(d.mVisible);
  EXPECT_EQ(d.mBip01Position.x, 9.0f) << "not touched";
#if !TZ_RELEASE
  EXPECT_EQ(d.mState, -1);
#endif
  d.Grab(boss);
  EXPECT_EQ(d.mGorath, &boss);
  EXPECT_FALSE(d.mVisible);
  // The pose and the tree are on the stack, and both characters share them. The pointers are
  // cleared before the characters go out of scope, so nothing can be freed through them.
  biter.mpPoseAccumulator = boss.mpPoseAccumulator = nullptr;
  biter.mpPoseTree = boss.mpPoseTree = nullptr;
}

#if !TZ_RELEASE
TEST_F(DrawableCharacterTest, AGrabWithoutAPoseTreeBreaks) {
  // In this style the child process runs the test binary again from the start, instead of carrying
  // on from a fork of the running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  delete m_Ch->m_pPoseTree;
  m_Ch->m_pPoseTree = nullptr;
  DrawableCharacter d;
  EXPECT_DEATH(d.Grab(*m_Ch), "");
  // A record that has grabbed nothing has no tree to evaluate either, so building its pose must
  // stop in the same way.
  DrawableCharacter read;
  EXPECT_DEATH(read.BuildPoseAfterRead(), "");
}
#endif

// ---- blends ------------------------------------------------------------------------------------

TEST_F(DrawableCharacterTest, AnglesBlendTheShorterWayRound) {
  struct Case {
    u16 a, b;
    f32 w;
    u16 expect;
  };
  // From 0xFFF0 to 0x0010 the short way is 0x20 forward through zero; half of that added to 0xFFF0
  // wraps to 0x0000, where a plain average would give 0x8000. The second case runs the same path
  // backwards. The third adds a quarter of 0x2000 to 0x1000, and the last crosses 0x8000, where
  // the sign of a 16-bit value changes.
  for (const Case& c : {Case{0xFFF0, 0x0010, 0.5f, 0x0000}, Case{0x0010, 0xFFF0, 0.5f, 0x0000},
                        Case{0x1000, 0x3000, 0.25f, 0x1800}, Case{0x7000, 0x9000, 0.5f, 0x8000}}) {
    EXPECT_EQ(drawablecharacter::BlendAngle(c.a, c.b, c.w), c.expect) << std::hex << c.a << " " << c.b;
  }
}

TEST_F(DrawableCharacterTest, ABlendMixesPlacesAnglesAndThePoseAndTakesTheRestFromTheFirst) {
  // The second character differs from the first in each channel that is mixed: place, turn,
  // offset, scale and morph. A result taken from one side only would therefore show.
  auto other = MakeCharacter(HULGAR, tzVector3{6.0f, 5.0f, 0.0f});
  delete other->m_pPoseTree;
  other->m_pPoseTree = new FixedPose(0x1800, tzVector3{0.0f, 0.0f, 0.4f}, 2.0f, 0.75f);
  other->m_pPoseAccumulator->Pose(other->m_pPoseTree, CharacterWorld(*other));
  delete m_Ch->m_pPoseTree;
  m_Ch->m_pPoseTree = new FixedPose(0x0800, tzVector3{0.0f, 0.0f, 0.0f}, 1.0f, 0.25f);
  m_Ch->m_pPoseAccumulator->Pose(m_Ch->m_pPoseTree, CharacterWorld(*m_Ch));
  m_Ch->m_pEffectsTexturing = fxGetTexturing(eFXTex_Star);

  DrawableCharacter a, b, out;
  a.Grab(*m_Ch);
  b.Grab(*other);
  // The angles are set on the records after the grab so that each pair straddles zero. The node
  // turns in the accumulators are separate and keep 0x0800 and 0x1800.
  a.mFacingDirection = 0xFFF0;
  b.mFacingDirection = 0x0010;
  a.mHeadSpin = 0xFFF0;
  b.mHeadSpin = 0x0010;
  a.mHeadTilt = 0x0010;
  b.mHeadTilt = 0xFFF0;
  b.mDirt = 3;
  // The weight is the second record's share, and the first gets the rest. At 0.5 the places (2, 1)
  // and (6, 5) meet at (4, 3).
  const float w[1] = {0.5f};
  out.Blend(w, a, b);
  EXPECT_EQ(out.mFacingDirection, 0x0000);
  EXPECT_EQ(out.mHeadSpin, 0x0000);
  EXPECT_EQ(out.mHeadTilt, 0x0000);
  EXPECT_FLOAT_EQ(out.mPosition.x, 4.0f);
  EXPECT_FLOAT_EQ(out.mPosition.y, 3.0f);
  EXPECT_FLOAT_EQ(out.mBip01Position.z, 0.5f * (a.mBip01Position.z + b.mBip01Position.z));
  EXPECT_EQ(out.mCharacter, m_Ch.get());
  EXPECT_EQ(out.mDirt, a.mDirt);
  EXPECT_EQ(out.mEffectsTexturing, fxGetTexturing(eFXTex_Star));
  // A blended record carries a finished pose in its accumulator and no tree to evaluate.
  EXPECT_EQ(out.mPoseTree, nullptr);
  EXPECT_EQ(out.mHeight, 0.0f) << "not blended";

  // A quarter of the way: channels mixed by the weights.
  const float quarter[1] = {0.25f};
  // Blending again into the same record must replace the earlier result and not add to it. With a
  // quarter from the second, the scale is 0.75 + 0.5 = 1.25, each morph is 0.1875 + 0.1875 =
  // 0.375, and the turn is 0x0800 plus a quarter of 0x1000, or 0x0C00.
  out.Blend(quarter, a, b);
  ASSERT_NE(out.mPoseAccumulator, nullptr);
  const cPoseAccumulator& acc = *out.mPoseAccumulator;
  const int n = Node("bip01 head");
  EXPECT_NEAR(acc.GetTransAccum(n).t.z, 0.25f * 0.4f, 1e-5f);
  EXPECT_NEAR(acc.GetScaleAccum(n).s.x, 0.75f * 1.0f + 0.25f * 2.0f, 1e-5f);
  EXPECT_EQ(acc.GetRotAccum(n).rotAroundZ, 0x0C00);
  const f32 half = 0.5f * static_cast<f32>(0x0C00) * 6.2831853f / 65536.0f;
  // For a turn about z, z over w is the tangent of half the angle. The division cancels the
  // quaternion's length, so the mixed value need not be normalised for this check.
  EXPECT_NEAR(acc.GetRotAccum(n).q.z / acc.GetRotAccum(n).q.w, std::tan(half), 2e-3f) << "between the two turns";
  for (u32 m = 0; m < 6; ++m) EXPECT_NEAR(acc.GetMorphWeight(m), 0.75f * 0.25f + 0.25f * 0.75f, 1e-6f) << m;
  EXPECT_EQ(acc.GetMorphWeight(6), 0.0f) << "six morphs blend";
  // The node matrices are built at the blended place.
  EXPECT_NEAR(acc.GetNodeMatrix(0).GetTranslation().x, 3.0f, 1e-5f);
  EXPECT_NEAR(acc.GetNodeMatrix(0).GetTranslation().y, 2.0f, 1e-5f);
}

TEST_F(DrawableCharacterTest, AReadFramesTreeIsEvaluatedHeadTrackedAndDeleted) {
  DrawableCharacter d;
  d.Grab(*m_Ch);
  // Looking straight ahead first, then with the head turned.
  d.mPoseTree = new FixedPose(0x0800, tzVector3{0.0f, 0.0f, 0.0f}, 1.0f, 0.5f);
  d.mHeadSpin = 0;
  d.mHeadTilt = 0;
  d.BuildPoseAfterRead();
  EXPECT_EQ(d.mPoseTree, nullptr);
  const int head = Node("bip01 head");
  // This is a copy and not a reference, since the second build overwrites the accumulator's
  // matrices.
  const tzMatrix4 ahead = d.mPoseAccumulator->GetNodeMatrix(head);
  EXPECT_NEAR(d.mPoseAccumulator->GetNodeMatrix(0).GetTranslation().x, 2.0f, 1e-5f);
  EXPECT_NEAR(d.mPoseAccumulator->GetMorphWeight(0), 0.5f, 1e-6f) << "evaluated with weight 1";

  d.mPoseTree = new FixedPose(0x0800, tzVector3{0.0f, 0.0f, 0.0f}, 1.0f, 0.5f);
  // 0x2000 is an eighth of a turn, or 45 degrees. The tilt of -0x0800 is 11.25 degrees the other
  // way and is stored as 0xF800.
  d.mHeadSpin = 0x2000;
  d.mHeadTilt = static_cast<u16>(-0x0800);
  d.BuildPoseAfterRead();
  tzMatrix4 expect = ahead;
  {
    // What the head tracker makes of the same angles.
    cPoseAccumulator copy(*d.mPoseAccumulator);
    // The copied accumulator already has its head turned. Putting the untracked matrix back first
    // keeps the tracker from applying the turn twice.
    copy.GetNodeMatrix(head) = ahead;
    CalcHeadTrackMatrix(static_cast<f32>(0x2000), static_cast<f32>(-0x0800), copy, head);
    expect = copy.GetNodeMatrix(head);
  }
  const tzMatrix4& turned = d.mPoseAccumulator->GetNodeMatrix(head);
  // The summed change in the rotation part guards against a false pass: if neither path turned the
  // head, the comparison with the tracker would still agree.
  f32 change = 0.0f;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(turned.e2[r][c], expect.e2[r][c], 1e-4f) << r << c;
      change += std::fabs(turned.e2[r][c] - ahead.e2[r][c]);
    }
  EXPECT_GT(change, 0.1f) << "the head turned";
}

TEST_F(DrawableCharacterTest, TheBallSitsAtTheBallJointOfAPlayerOnly) {
  DrawableCharacter d;
  d.Grab(*m_Ch);
  // The skeleton has a ball node and the character stands at x = 2, so a zero here shows that the
  // joint was not used.
  EXPECT_EQ(d.GetBallPosition().x, 0.0f) << "a bare character is no player";
  EXPECT_EQ(d.GetAnimController(), m_Ch->m_pCurrentAnimController);
}

// ---- drawing ------------------------------------------------------------------------------------

TEST_F(DrawableCharacterTest, ACharacterIsDrawnLitDirtyAndWithItsShadow) {
  // The two ids form a pair for the draw: a packet whose diffuse texture is the normal one is sent
  // with the swap texture in its place.
  m_Ch->m_uNormalTextureID = glGetTexture("test/diffuse");
  m_Ch->m_uSwapTextureID = glGetTexture("test/away");
  DrawableCharacter d;
  d.Grab(*m_Ch);
  d.SendToGl(*m_Ch);
  EXPECT_EQ(MeshOf(*m_Ch)->m_uProgram, CharacterDirtProgram);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  for (const glModelPacket* p : drawn) {
    ASSERT_TRUE(glUserHasType(GLUD_Light, p));
    EXPECT_EQ(p->userData[GLUD_Light], m_World->m_pIntensityData);
    EXPECT_EQ(p->state.texture[GLTT_BumpLocal], m_World->m_PlayerLightRamp);
    EXPECT_NE(p->state.texconfig & (1u << GLTT_BumpLocal), 0u);
    EXPECT_EQ(p->state.texture[GLTT_Diffuse], glGetTexture("test/away")) << "the swap texture for this draw";
  }
  EXPECT_FALSE(glUserHasType(GLUD_Specular, drawn[0])) << "no gloss, no specular";
  EXPECT_EQ(Level(drawn[1]), 31u) << "63 x (1 - 127 / 255), truncated";
  EXPECT_EQ(gl_ModifyGetNum(), 0) << "the swap mapping lives only during the draw";
  EXPECT_FALSE(glUserHasType(GLUD_Light, &m_Model->Get()->packets[0])) << "the mesh's own model is untouched";

  EXPECT_EQ(ShadowQuads().size(), 2u) << "the ground quad's two halves";
  const auto texture = DrawnIn(GLV_ShadowTexture);
  // A frame that does not redraw the cell leaves this view empty, so only the packets that are
  // present are checked, with no demand on their number.
  for (const glModelPacket* p : texture) EXPECT_EQ(Level(p), 63u);
}

TEST_F(DrawableCharacterTest, OnlyAGlossyPacketTakesTheSpecularSet) {
  HandModel shiny({Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 2}), Shiny()});
  MeshOf(*m_Ch)->pModel = shiny.Get();
  DrawableCharacter d;
  d.Grab(*m_Ch);
  d.SendToGl(*m_Ch);
  const auto drawn = Drawn();
  // A glossy packet may be drawn in more than one pass, so the count has only a lower bound.
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_FALSE(glUserHasType(GLUD_Specular, drawn[0]));
  int specular = 0;
  for (const glModelPacket* p : drawn) specular += glUserHasType(GLUD_Specular, p) ? 1 : 0;
  EXPECT_GE(specular, 1) << "the glossy packet's passes";
  // The glossy model is local to this test, so the mesh is pointed back at the fixture's model
  // before the local one is destroyed.
  MeshOf(*m_Ch)->pModel = m_Model->Get();
}

TEST_F(DrawableCharacterTest, DirtRunsFromFullLevelWhenCleanToNoneWhenFullyDirty) {
  struct Case {
    f32 dirt;
    f32 tweak;
    u32 level;
  };
  // Dirt and the global tweak work together. A clean character with a tweak of 0.5 drops to 31, as
  // 63 x 0.5 is truncated, and dirt 0.5 with a tweak of 1.0 must still stop at 0.
  for (const Case& c : {Case{0.0f, 0.0f, 63}, Case{1.0f, 0.0f, 0}, Case{0.0f, 0.5f, 31}, Case{0.5f, 1.0f, 0}}) {
    SCOPED_TRACE(c.dirt);
    // Only the base's set-up is called, so the character and model stay while the drawn packets
    // start from none. Without this the counts of one case would add to those of the next.
    DrawnTest::SetUp();
    tweakDirt = c.tweak;
    m_Ch->m_Dirt = c.dirt;
    DrawableCharacter d;
    d.Grab(*m_Ch);
    d.SendToGl(*m_Ch);
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(Level(drawn[1]), c.level);
    EXPECT_EQ(Level(drawn[0]), Level(&m_Model->Get()->packets[0])) << "a packet without a dirt map keeps its level";
  }
}

TEST_F(DrawableCharacterTest, EffectsTextureTheCharacterByTheTable) {
  // Full dirt would take a dirt-mapped packet to level 0, which makes it plain whether an effect
  // keeps the dirt or drops it.
  m_Ch->m_Dirt = 1.0f;
  struct Case {
    eEffectsTextureType type;
    const char* texture;
    u32 program;
    u32 blend;
    bool enviro;
    bool detail;
  };
  // The star is the only detail effect here: its texture goes into the detail slot, the diffuse
  // one stays, and the plain program is used. The others replace the diffuse texture and keep the
  // dirt program. Fire and electrocution are the environment-mapped ones, which shows in their
  // packets as the NoRasterizedAlpha user data.
  const Case cases[] = {
      {eFXTex_Freeze, "effects/fx_env_ice", CharacterDirtProgram, GLB_ScaledAdditive, false, false},
      {eFXTex_Fire, "effects/fx_env_fire", CharacterDirtProgram, GLB_ScaledAdditive, true, false},
      {eFXTex_Star, "effects/fx_yellow_glow", CharacterProgram, GLB_None, false, true},
      {eFXTex_Electrocution, "effects/fx_electrocution", CharacterDirtProgram, GLB_None, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texture);
    DrawnTest::SetUp();
    m_Ch->m_pEffectsTexturing = fxGetTexturing(c.type);
    DrawableCharacter d;
    d.Grab(*m_Ch);
    d.SendToGl(*m_Ch);
    EXPECT_EQ(MeshOf(*m_Ch)->m_uProgram, c.program);
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    for (const glModelPacket* p : drawn) {
      const u32 blend = glGetRasterState(p->state.raster, GLS_AlphaBlend);
      // Only the effects that name a blend mode must set it and turn depth writing off. For the
      // rest the raster state is not checked.
      if (c.blend != GLB_None) {
        EXPECT_EQ(blend, c.blend);
        EXPECT_EQ(glGetRasterState(p->state.raster, GLS_DepthWrite), 0u);
      }
      EXPECT_EQ(glUserHasType(GLUD_NoRasterizedAlpha, p), c.enviro);
      if (c.detail) {
        EXPECT_EQ(p->state.texture[GLTT_Detail], glGetTexture(c.texture));
        EXPECT_EQ(Level(p), 15u) << "no dirt level";
        EXPECT_EQ(p->state.texture[GLTT_Diffuse], glGetTexture("test/diffuse"));
      } else {
        EXPECT_EQ(p->state.texture[GLTT_Diffuse], glGetTexture(c.texture));
      }
    }
    if (!c.detail) {
      EXPECT_EQ(Level(drawn[1]), 0u) << "the dirt still applies";
    }
  }
  m_Ch->m_pEffectsTexturing = nullptr;
}

TEST_F(DrawableCharacterTest, AnEffectWithoutATextureIsNoEffect) {
  // Blend, environment and detail are all switched on but the texture is missing, so the test
  // shows that the texture handle alone decides whether there is an effect.
  EffectsTexturing empty{GL_HANDLE_NONE, GLB_ScaledAdditive, true, true};
  DrawableCharacter d;
  d.Grab(*m_Ch);
  // The entry is put on the record and not on the character, because the draw takes the effect
  // from the record.
  d.mEffectsTexturing = &empty;
  d.SendToGl(*m_Ch);
  EXPECT_EQ(MeshOf(*m_Ch)->m_uProgram, CharacterDirtProgram);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_FALSE(glUserHasType(GLUD_NoRasterizedAlpha, drawn[0]));
  EXPECT_EQ(Level(drawn[1]), 31u);
}

TEST_F(DrawableCharacterTest, LightingFollowsTheSuperShotTheCutSceneAndTheTextureSwitch) {
  // One grab serves all three draws, since the lighting is chosen when the record is sent and not
  // when it is grabbed.
  DrawableCharacter d;
  d.Grab(*m_Ch);
  DrawableCharacter::sSTSLighting = true;
  d.SendToGl(*m_Ch);
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0]->userData[GLUD_Light], m_World->m_pSTSIntensity);
  EXPECT_EQ(drawn[0]->state.texture[GLTT_BumpLocal], m_World->m_STSLightRamp);

  // A cut-scene: its own light, the key light turned with the view.
  DrawnTest::SetUp();
  // The super shot is switched off so that the cut-scene state alone decides the lighting.
  DrawableCharacter::sSTSLighting = false;
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_CUTSCENE;
  d.SendToGl(*m_Ch);
  drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0]->userData[GLUD_Light], m_World->m_pPlayerNISLightData);
  EXPECT_EQ(drawn[0]->state.texture[GLTT_BumpLocal], m_World->m_PlayerNISLightRamp);
  GLLightUserData key;
  std::memcpy(&key, static_cast<u8*>(glUserGetData(m_World->m_pPlayerNISLightData)) + 4, sizeof key);
  tzVector3 view;
  cCameraManager::GetViewVector(view);
  const f32 yaw = std::atan2(view.y, view.x);
  // This is the key light's unit direction, from a pitch of 0.55 and a yaw of -0.7 radians. The
  // checks turn it about z by the view's yaw and then negate it, so z does not depend on the
  // camera and is sin(0.55), about 0.523.
  const f32 k[3] = {std::cos(0.55f) * std::cos(-0.7f), std::cos(0.55f) * std::sin(-0.7f), -std::sin(0.55f)};
  EXPECT_NEAR(key.worldPosition.x, -(k[0] * std::cos(yaw) - k[1] * std::sin(yaw)), 2e-3f);
  EXPECT_NEAR(key.worldPosition.y, -(k[0] * std::sin(yaw) + k[1] * std::cos(yaw)), 2e-3f);
  EXPECT_NEAR(key.worldPosition.z, std::sin(0.55f), 1e-5f);

  // Without texture lighting: the world's light set and no ramp.
  DrawnTest::SetUp();
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_MATCH_PLAY;
  g_bCharacterTextureLighting = false;
  // The super shot is on again while texture lighting is off, which shows that the switch comes
  // before the choice of light set.
  DrawableCharacter::sSTSLighting = true;
  d.SendToGl(*m_Ch);
  drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0]->userData[GLUD_Light], m_World->m_pLightData);
  EXPECT_EQ(drawn[0]->state.texconfig & (1u << GLTT_BumpLocal), 0u);
}

TEST_F(DrawableCharacterTest, OutOfViewACharacterIsNotDrawnButCastsItsShadow) {
  // Every plane keeps x >= pelvis x + 3.5: inside Hulgar's 4 m, outside 2.5 m.
  DrawableCharacter probe;
  probe.Grab(*m_Ch);
  const f32 edge = probe.mBip01Position.x + 3.5f;
  // With all planes alike, the pelvis lies 3.5 m outside each. A 4 m sphere still reaches 0.5 m
  // inside and is drawn, while a 2.5 m one misses by 1 m.
  for (WorldPlane& p : m_World->m_frustumPlane) p = WorldPlane{1.0f, 0.0f, 0.0f, -edge};
  struct Case {
    eCharacterClass cc;
    bool drawn;
  };
  // Hulgar's goalie is listed to show that the larger radius belongs to Hulgar alone and is not
  // shared with his goalie.
  for (const Case& c : {Case{HULGAR, true}, Case{FENNET, false}, Case{HULGAR_GOALIE, false}}) {
    SCOPED_TRACE(c.cc);
    DrawnTest::SetUp();
    m_Ch->m_eCharacterClass = c.cc;
    DrawableCharacter d;
    d.Grab(*m_Ch);
    d.SendToGl(*m_Ch);
    EXPECT_EQ(Drawn().size(), c.drawn ? 2u : 0u);
    EXPECT_EQ(ShadowQuads().size(), 2u) << "the shadow either way";
  }
  // The cut-scene draws everyone.
  DrawnTest::SetUp();
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_CUTSCENE;
  // The character is still Hulgar's goalie from the last case and the planes have not moved, so
  // only the change of state can bring it back into the draw.
  DrawableCharacter d;
  d.Grab(*m_Ch);
  d.SendToGl(*m_Ch);
  EXPECT_EQ(Drawn().size(), 2u);
}

TEST_F(DrawableCharacterTest, WithoutAShadowLightNoShadowIsDrawn) {
  m_World->m_pShadowLight = nullptr;
  DrawableCharacter d;
  d.Grab(*m_Ch);
  d.SendToGl(*m_Ch);
  EXPECT_EQ(Drawn().size(), 2u);
  EXPECT_TRUE(ShadowQuads().empty());
  EXPECT_TRUE(DrawnIn(GLV_ShadowTexture).empty());
}

TEST_F(DrawableCharacterTest, ShadowFactorsGoByClass) {
  struct Case {
    eCharacterClass cc;
    f32 radius, size, scalar;
    f32 releaseRadius;
  };
  const Case cases[] = {
      {FENNET, 1.75f, 1.25f, 1.25f, 1.75f},       {QUERRA, 1.75f, 1.25f, 1.25f, 1.75f},
      {HULGAR, 2.8f, 1.25f, 2.0f, 2.8f},          {SKELVIN, 2.0f, 1.25f, 1.5f, 2.0f},
      {SNOUTA, 1.5f, 1.0f, 1.0f, 1.5f},           {DERIVEV, 1.5f, 1.0f, 1.0f, 1.75f},
      {FENNET_GOALIE, 1.5f, 1.0f, 1.0f, 1.75f},   {SUPERTEAM_GOALIE, 1.5f, 1.0f, 1.0f, 1.75f},
  };
  for (const Case& c : cases) {
    const drawablecharacter::ShadowScale s = drawablecharacter::ShadowScaleOf(c.cc);
#if TZ_RELEASE
    EXPECT_EQ(s.fRadius, c.releaseRadius) << c.cc;
    // The classes whose radius differs in release also use 1.25 for size and scalar there, which
    // makes their row equal to Fennet's. The table's other columns hold the debug values, so they
    // are skipped for these classes.
    if (c.releaseRadius != c.radius) {
      EXPECT_EQ(s.fSize, 1.25f) << c.cc;
      EXPECT_EQ(s.fScalar, 1.25f) << c.cc;
      continue;
    }
#else
    EXPECT_EQ(s.fRadius, c.radius) << c.cc;
#endif
    EXPECT_EQ(s.fSize, c.size) << c.cc;
    EXPECT_EQ(s.fScalar, c.scalar) << c.cc;
  }
}

TEST_F(DrawableCharacterTest, FennetsShadowQuadAndTextureCameraTakeItsFactors) {
  DrawableCharacter d;
  d.Grab(*m_Ch);
  // A frame in which cell 0 redraws.
  while (glGetCurrentFrame() % 4 != 0) gl_frameCounter += 1;
  d.SendToGl(*m_Ch);
  const auto halves = ShadowQuads();
  ASSERT_EQ(halves.size(), 2u);
  // The feet edge keeps the quad's width: 1.125 x 1.25, scaled by 1.25.
  const tzVector3 c0 = gldrawntest::Position(halves[0], 0), c1 = gldrawntest::Position(halves[0], 1);
  // The product is about 1.758. Taking the distance between the two corners makes the check
  // independent of the way the light turns the quad on the ground.
  EXPECT_NEAR(std::hypot(c0.x - c1.x, c0.y - c1.y), 1.125f * 1.25f * 1.25f, 1e-4f);
  EXPECT_EQ(halves[0]->state.texture[GLTT_Diffuse], glGetTexture("target/pshadow00"));
  // The texture camera stands 0.125 x the radius (1.175 x 1.75) along the light.
  const auto texture = DrawnIn(GLV_ShadowTexture);
  ASSERT_FALSE(texture.empty());
  GLViewportUserData v;
  // The packet's viewport slot holds a handle to user data, and the view matrix is copied out of
  // that block.
  std::memcpy(&v, glUserGetData(texture[0]->userData[GLUD_Viewport]), sizeof v);
  const tzVector3& light = m_World->m_pShadowLight->m_v3Position;
  // This comes to about 0.257. It scales the light's position vector as it stands, without
  // normalising, and the camera looks from there back at the pelvis with z up.
  const f32 k = 0.125f * 1.175f * 1.75f;
  const tzVector3 eye{d.mBip01Position.x + k * light.x, d.mBip01Position.y + k * light.y, d.mBip01Position.z + k * light.z};
  tzMatrix4 view;
  glMatrixLookAt(view, eye, d.mBip01Position, tzVector3{0.0f, 0.0f, 1.0f});
  const tzMatrix4 got = MatrixOf(v.view);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.e2[r][c], view.e2[r][c], 1e-4f) << r << c;
}

TEST_F(DrawableCharacterTest, EachCharacterOfAFrameTakesTheNextCellAndTheNextFrameStartsAgain) {
  DrawableCharacter d;
  d.Grab(*m_Ch);
  gl_frameCounter += 1;
  // The same character is sent ten times, so cells are handed out by draw and not by character.
  // Ten is also the number of cell textures.
  for (int i = 0; i < 10; ++i) d.SendToGl(*m_Ch);
  const auto quads = ShadowQuads();
  ASSERT_EQ(quads.size(), 20u);
  for (int i = 0; i < 10; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "target/pshadow%02d", i);
    // Each shadow adds two halves in a row, so the first half of shadow i is at 2 * i.
    EXPECT_EQ(quads[2 * i]->state.texture[GLTT_Diffuse], glGetTexture(name)) << i;
  }
  DrawnTest::SetUp();
  gl_frameCounter += 1;
  d.SendToGl(*m_Ch);
  ASSERT_EQ(ShadowQuads().size(), 2u);
  EXPECT_EQ(ShadowQuads()[0]->state.texture[GLTT_Diffuse], glGetTexture("target/pshadow00"));
}

TEST_F(DrawableCharacterTest, TheEffectsTableHoldsFiveEntriesByType) {
  EXPECT_EQ(fxGetTexturing(eFXTex_Nothing)->m_uTexture, GL_HANDLE_NONE);
  EXPECT_EQ(fxGetTexturing(eFXTex_Freeze)->m_uTexture, glGetTexture("effects/fx_env_ice"));
  // Comparing addresses shows that the lookup returns the table's own entry and not a copy, which
  // the grab tests rely on when they compare effect pointers.
  EXPECT_EQ(fxGetTexturing(eFXTex_Electrocution), &fxTexturing[4]);
  EXPECT_TRUE(fxGetTexturing(eFXTex_Fire)->m_bEnviro);
  EXPECT_TRUE(fxGetTexturing(eFXTex_Star)->m_bDetail);
}

}  // namespace
