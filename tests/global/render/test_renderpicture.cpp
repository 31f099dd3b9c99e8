// The drawables as the player sees them: a fixed camera behind the corner of
// the generated Vantor stadium's positive-x goal, over a booted program and
// the built disc.  In one frame: the world lit by its floodlights (the stands
// and boards), the glossy goal frame with its specular light and a planar
// shadow thrown by the shadow light, the boards' rail with its environment
// pass and Fresnel edge, the ball on the ground and a copy at 1.5 m with their
// blob shadows and glows, and a power-up item with its blob.  Compared with
// reference/models.png through the shared compare helper (each channel within
// 8 on 99.5 % of the pixels; MATCHDAY_UPDATE_REFERENCES=1 rewrites it), and
// once more without the environment pass, which changes the rail alone.  The
// electric fence's patches and a side-line object's flying fragments are a
// frame of their own (reference/fence_fragments.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/gamerender/electricfence.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "global/src/main/gameframe.h"
#include "global/src/physics/netmesh.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/render/drawableball.h"
#include "global/src/render/drawablenetmesh.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/planarshadow.h"
#include "global/src/world/stadium.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"
#include "tests/global/render/picture_frame.h"
#include "tests/support/imagecompare.h"
#include "tests/support/scratch_folder.h"

namespace {

// The camera: inside the near corner of the pitch, looking at the goal.
const tzVector3 kEye{14.0f, -7.0f, 3.2f};
const tzVector3 kTarget{20.0f, 0.5f, 0.8f};
// The ball on the ground and its copy in the air; a power-up item in flight
// beside them.
const tzVector3 kBallOnGround{17.5f, -1.0f, 0.18f};
const tzVector3 kBallInAir{17.0f, 2.8f, 1.5f};
const tzVector3 kItem{18.4f, -2.6f, 0.9f};
constexpr f32 kItemRadius = 0.25f;

class RenderPictureTest : public ::testing::Test {
protected:
  // The program booted once over the built disc and a scratch copy of the
  // default host folder (where the screenshots go).
  static void SetUpTestSuite() {
    picturetest::BootInTheVantorStadium(s_Host);
  }
  static void TearDownTestSuite() { WorldManager::DestroyWorld(); }

  static DrawableObject* Find(const char* name) {
    World* world = WorldManager::s_World;
    return world != nullptr ? world->FindDrawableObject(tzStringLowerHash(name)) : nullptr;
  }
  static void Place(DrawableObject* d, const tzVector3& at) {
    d->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE;
    d->m_translation = at;
    d->m_worldMatrixUpToDate = 0;
  }

  // The frame: the camera's matrices, the world's pass with the goal frame
  // casting its planar shadow, the two balls and the item, sent with a shot.
  static tests::image::Image Frame() {
    World* world = WorldManager::s_World;
    picturetest::BeginFrameFrom(kEye, kTarget);

    DrawableObject* goal = world->FindDrawableObject(world->GetHashIdForGenericName("goal01"));
    goal->m_bRenderPlanarShadow = 1;
    world->Render();
    goal->m_bRenderPlanarShadow = 0;

    DrawableObject* ball = Find("gameplay/ball");
    Place(ball, kBallOnGround);
    ball->Draw();
    DrawableObject* copy = world->FindDrawableObject(tzStringHash("extra_ball_0"));
    Place(copy, kBallInAir);
    copy->Draw();
    copy->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
    DrawableObject* item = Find("gameplay/greenshell");
    Place(item, kItem);
    item->Draw();
    item->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
    DrawShadow(kItemRadius, kItem.x, kItem.y, kItem.z);

    glEndFrame();
    glx_ScreenShot = true;
    glSendFrame();
    tests::image::Image image;
    std::string error;
    char name[16];
    std::snprintf(name, sizeof name, "shot%03d.tga", s_Shots++);
    EXPECT_TRUE(tests::image::ReadImage((*s_Host / name).string(), &image, &error)) << error;
    return image;
  }

  // The frame of the net and the ball: the world's pass, the net record and
  // the ball record with its trail, sent with a shot.
  static tests::image::Image NetFrame(DrawableNetMesh& net, DrawableBall& ball) {
    World* world = WorldManager::s_World;
    picturetest::BeginFrameFrom(kEye, kTarget);
    world->Render();
    net.Render();
    ball.Render();
    glEndFrame();
    glx_ScreenShot = true;
    glSendFrame();
    tests::image::Image image;
    std::string error;
    char name[16];
    std::snprintf(name, sizeof name, "shot%03d.tga", s_Shots++);
    EXPECT_TRUE(tests::image::ReadImage((*s_Host / name).string(), &image, &error)) << error;
    return image;
  }

  static inline ScratchFolder* s_Host = nullptr;
  static inline int s_Shots = 0;
};

TEST_F(RenderPictureTest, LitGlossyShadowedModelsBallsAndBlobsOverTheStadium) {
  ASSERT_NE(WorldManager::s_World, nullptr);
  ASSERT_NE(Find("gameplay/ball"), nullptr);
  ASSERT_NE(Find("gameplay/greenshell"), nullptr);
  glx_SetScreenCaptureCount(0);
  // A first frame settles what the first frame of a program sets up.
  Frame();
  const tests::image::Image shot = Frame();
  ASSERT_EQ(shot.width, 640);
  const tests::image::CompareResult result = tests::image::CompareToReference(
      shot, std::string(MD_REFERENCE_DIR) + "/models.png", std::string(MD_TEST_BINARY_DIR) + "/models");
  EXPECT_TRUE(result.passed) << result.message;

  // Without the environment pass and its Fresnel alpha the rail alone changes:
  // a band of pixels, not the picture.
  g_bCalculateFresnel = false;
  const tests::image::Image plain = Frame();
  g_bCalculateFresnel = true;
  int largest = 0;
  const double same = tests::image::MatchingFraction(shot, plain, tests::image::IMAGE_DEFAULT_TOLERANCE, &largest);
  EXPECT_LT(same, 0.997) << "the rail's edges catch the environment";
  EXPECT_GT(same, 0.95) << "nothing but the rail draws differently";
}

// The positive goal's cloth net after the ball was driven into it, grabbed
// into a net record and drawn as its strip, and a ball in flight before it
// with its motion-blur trail (turned a quarter turn since the last frame).
// Compared with reference/ball_net.png (each channel within 8 on 99.5 % of
// the pixels).
TEST_F(RenderPictureTest, TheClothNetBulgesBehindTheBallInFlightWithItsTrail) {
  const BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  ASSERT_NE(stadium, nullptr);
  char name[64];
  std::snprintf(name, sizeof name, "%s%s", stadium->GetBaseName(), MATCH_PHYSICS_POSITIVE_NET_OBJECT);
  DrawableObject* staticNet = WorldManager::s_World->FindDrawableObject(tzStringLowerHash(name));
  ASSERT_NE(staticNet, nullptr) << name;
  const u32 staticFlags = staticNet->m_uObjectFlags;
  const bool cloth = NetMesh::s_bAnimatedNetMeshEnabled;
  NetMesh::s_bAnimatedNetMeshEnabled = true;
  {
    NetMesh physics(true);
    physics.Initialize(tzStringLowerHash(name), name);
    ASSERT_TRUE(physics.mbInitialized);
    // The ball flies through the goal mouth into the back of the net and
    // stays there, pressing it out.
    const f32 goalLine = cField::GetGoalLineX(1);
    tzVector3 prev{goalLine - 2.0f, 0.3f, 0.9f};
    for (int step = 0; step < 60; ++step) {
      const f32 x = std::min(goalLine - 2.0f + 0.12f * static_cast<f32>(step), goalLine + 1.6f);
      const tzVector3 at{x, 0.3f, 0.9f};
      physics.Update(0.02f, at, prev, false, nullptr);
      prev = at;
    }
    DrawableNetMesh net(0);
    net.Grab(&physics);
    ASSERT_TRUE(net.mbInitialized);

    cBall match{BALL_BARE};
    match.m_pDrawableBall = Find("gameplay/ball");
    ASSERT_NE(match.m_pDrawableBall, nullptr);
    g_pBall = &match;
    DrawableBall ball;
    ball.mVisible = true;
    ball.mPosition = tzVector3{goalLine - 3.0f, -1.0f, 1.1f};
    ball.mPrevOrientation = tzQuaternion{{{0.0f, 0.0f, 0.0f, 1.0f}}};
    ball.mOrientation = tzQuaternion{{{0.70710678f, 0.0f, 0.0f, 0.70710678f}}};

    NetFrame(net, ball);
    const tests::image::Image shot = NetFrame(net, ball);
    g_pBall = nullptr;
    match.m_pDrawableBall->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
    const tests::image::CompareResult result = tests::image::CompareToReference(
        shot, std::string(MD_REFERENCE_DIR) + "/ball_net.png", std::string(MD_TEST_BINARY_DIR) + "/ball_net");
    EXPECT_TRUE(result.passed) << result.message;
    DrawableNetMesh::Release(new DrawableNetMesh(0));   // the shared arrays of net 0
  }
  NetMesh::s_bAnimatedNetMeshEnabled = cloth;
  staticNet->m_uObjectFlags = staticFlags;
}

// The electric fence and a side-line object's fragments: a flat patch on the
// end wall beside the goal and a band round the far corner, both at full
// strength, and the fragments of an object of a test kind behind the goal
// line a quarter of a second after it blew apart, flying towards the pitch
// with their planar shadows.  Compared with reference/fence_fragments.png
// (fence_fragments_release.png for the release program; each channel within
// 8 on 99.5 % of the pixels).
class FenceFragmentsKind : public SidelineExplodable {
public:
  FenceFragmentsKind(const tzVector3& at, const u32 (&hashes)[4]) {
    m_Matrix.SetIdentity();
    m_Matrix.SetTranslation(at);
    m_Data.mNumFragmentModels = 4;
    for (int i = 0; i < 4; ++i) {
      m_Data.mFragmentModelList[i] = hashes[i];
      m_Data.mInitialTransforms[i].SetIdentity();
      m_Data.mInitialTransforms[i].SetTranslation(tzVector3{0.0f, 0.4f * static_cast<f32>(i) - 0.6f, 0.6f});
    }
    Initialize(4);
  }
  const ExplodableCategoryData* GetCategoryData() const override { return &m_Data; }
  void SetUnexplodedModelVisibility(bool) override {}
  const tzMatrix4& GetWorldMatrix() const override { return m_Matrix; }
  ExplodableCategoryData m_Data;
  tzMatrix4 m_Matrix;
};

// The release program's patches are smaller and on its own grid texture.
#if TZ_RELEASE
constexpr const char* kFencePicture = "fence_fragments_release";
#else
constexpr const char* kFencePicture = "fence_fragments";
#endif

TEST_F(RenderPictureTest, FencePatchesAndFlyingFragmentsWithTheirShadows) {
  World* world = WorldManager::s_World;
  DrawableObject* shell = Find("gameplay/greenshell");
  ASSERT_NE(shell, nullptr);
  // The fragments' drawables: copies of the item's model.
  u32 hashes[4];
  for (int i = 0; i < 4; ++i) {
    hashes[i] = tzStringLowerHash("fence_picture_fragment") + static_cast<u32>(i);
    DrawableObject* copy = shell->Clone();
    ASSERT_NE(copy, nullptr);
    copy->m_uHashID = hashes[i];
    copy->m_uObjectFlags &= ~(DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_NOT_DRAWN);
    ASSERT_TRUE(world->AddDrawableObject(hashes[i], copy));
  }
  // Effects that play for a second: the patches are at full strength.
  const bool ownGroups = !fxGroupsLoaded();
  const bool ownParticles = fxParticlePoolSize() == 0;
  if (ownParticles) fxParticleStartup(64);
  EmissionManager::Startup(GLV_Particles);
  if (ownGroups) {
    const std::string templates = "begin fence_picture_glow\nnumber 1 0\nparticlelife 0.05 0\nfountainlife 1\nend\n";
    std::string scripts;
    for (const char* g : {ELECTRIC_FENCE_CHARACTER_GROUP, ELECTRIC_FENCE_GROUP, "explosion_smoke",
                          "explosion_fragment_smoke"})
      scripts += std::string("begin ") + g + "\nplay fence_picture_glow at emitter\nend\n";
    for (const std::string* text : {static_cast<const std::string*>(&templates), static_cast<const std::string*>(&scripts)}) {
      void* block = tzMalloc(u32(text->size()));
      std::memcpy(block, text->data(), text->size());
      if (text == &templates)
        fxLoadTemplateBundle(block, u32(text->size()), "templates");
      else
        fxLoadGroupBundle(block, u32(text->size()), "scripts.fx");
    }
  }
  PhysicsWorld physics;
  SimpleCollisionSpace space(&physics);
  g_PhysicsWorld = &physics;
  g_CollisionSpace = &space;
  tzDefaultSeed = 7001u;
  const f32 X = cField::GetGoalLineX(1u), Y = cField::GetSidelineY(1u);
  {
    FenceFragmentsKind* object = new FenceFragmentsKind(tzVector3{X + 1.5f, 5.5f, 0.0f}, hashes);
    SidelineExplodableManager::Update(0.02f);
    object->Explode();
    ASSERT_EQ(object->mNumActiveFragments, 4);
    for (int step = 0; step < 12; ++step) PhysicsUpdate(&physics, 0.02f);

    EmitElectricFenceCharacterEffect(tzVector3{X, -4.5f, 1.5f}, tzVector3{-1, 0, 0}, 1);
    EmitElectricFenceCharacterEffect(tzVector3{X - 2.0f, Y - 2.0f, 1.2f}, tzVector3{-1, -1, 0}, 2);
    ASSERT_EQ(GetNumActiveElectricFences(), 2);
    auto frame = [&]() {
      picturetest::BeginFrameFrom(kEye, kTarget);
      // What the effects' update does each frame.
      for (const ElectricFenceData* r = ElectricFenceData::sActiveElectricFences.head; r != nullptr; r = r->next)
        RenderElectricFence(*r->mpEmissionController);
      for (int i = 0; i < 4; ++i) {
        const ExplosionFragment* f = SidelineExplodableManager::GetFragmentFromHandle(static_cast<u16>(i));
        DrawableObject* d = world->FindDrawableObject(f->mFragmentModelHash);
        f->GetRotation(&d->m_worldMatrix);
        d->m_worldMatrix.SetTranslation(f->GetPosition());
        d->m_worldMatrixUpToDate = 1;
        d->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE;
      }
      world->Render();
      glEndFrame();
      glx_ScreenShot = true;
      glSendFrame();
      tests::image::Image image;
      std::string error;
      char name[16];
      std::snprintf(name, sizeof name, "shot%03d.tga", s_Shots++);
      EXPECT_TRUE(tests::image::ReadImage((*s_Host / name).string(), &image, &error)) << error;
      return image;
    };
    frame();
    const tests::image::Image shot = frame();
    EXPECT_EQ(GetNumActiveElectricFences(), 2);
    const tests::image::CompareResult result = tests::image::CompareToReference(
        shot, std::string(MD_REFERENCE_DIR) + "/" + kFencePicture + ".png",
        std::string(MD_TEST_BINARY_DIR) + "/" + kFencePicture);
    EXPECT_TRUE(result.passed) << result.message;
    for (u32 hash : hashes) world->FindDrawableObject(hash)->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
  }
  EmissionManager::Shutdown();
  FreeElectricFence();
  SidelineExplodableManager::CleanUp();
  g_PhysicsWorld = nullptr;
  g_CollisionSpace = nullptr;
  if (ownGroups) {
    fxUnloadGroups();
    fxUnloadTemplates();
  }
  if (ownParticles) fxParticleShutdown();
}
}  // namespace
