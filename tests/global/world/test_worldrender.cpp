// The world's frame: light sets, the frustum, the drawing pass, the
// translucency by camera, and the drawables it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glrenderlist.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/ai/game.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/matrixeffectcam.h"
#include "global/src/world/worldmanager.h"
#include "tests/global/world/world_fixture.h"

namespace {

using namespace worldtest;

// A camera standing where the case puts it.
class FixedCamera : public cBaseCamera {
public:
  FixedCamera(eCameraType type, const tzVector3& eye, const tzVector3& target) : m_Type(type), m_Eye(eye) {
    // The view is computed once, with z up. Nothing updates it later, so a case that wants another
    // eye makes another camera.
    glMatrixLookAt(m_View, eye, target, tzVector3{0.0f, 0.0f, 1.0f});
    m_Target = target;
  }
  eCameraType GetType() const override { return m_Type; }
  void Update(float) override {}
  const tzMatrix4& GetViewMatrix() const override { return m_View; }
  // In degrees, and equal to the 40 that SetCamera turns into radians for the projection; change
  // the two together.
  float GetFOV() const override { return 40.0f; }
  void Reactivate() override {}
  const tzVector3& GetTargetPosition() const override { return m_Target; }
  const tzVector3& GetCameraPosition() const override { return m_Eye; }

  eCameraType m_Type;
  tzVector3 m_Eye;
  tzVector3 m_Target;
  tzMatrix4 m_View;
};

// The view iteration takes a plain function with no context argument, so what it sees is gathered
// in this one shared list.
std::vector<const glModelPacket*>& Seen() {
  static std::vector<const glModelPacket*> seen;
  return seen;
}
// The iteration calls back for more than packets; without the flag test the counts in the cases
// would be too high.
void Record(eGLView, u32 flags, const glModelPacket* packet) {
  if ((flags & glv_DrawPacket) != 0) Seen().push_back(packet);
}
// Clears the shared list first and returns a copy, so an earlier result survives the next call.
// The views themselves are not emptied: two renders without a gl_ViewReset between them add up.
std::vector<const glModelPacket*> DrawnIn(eGLView view) {
  Seen().clear();
  gl_ViewIterate(view, Record);
  return Seen();
}
// What a world view drew, with what the packet hooks moved from it: a
// translucent world packet draws with the characters.
size_t DrawnInTheWorld() { return DrawnIn(GLV_Shadowed).size() + DrawnIn(GLV_Characters).size(); }

// Every case: a frame begun, the views empty, the frustum of a camera at
// (0, -20, 10) looking at the origin, and that camera (of the case's type)
// alone on the ring.
class WorldRenderTest : public WorldTest {
protected:
  void SetUp() override {
    // The views are emptied and the frame begun before SetCamera, which allocates the frame's two
    // matrices.
    gl_ViewReset();
    glBeginFrame();
    SetCamera(eCameraType_Gameplay, tzVector3{0.0f, -20.0f, 10.0f});
  }
  void TearDown() override {
    // The camera belongs to the fixture and dies with it, so the global stack must not keep
    // pointing at it.
    cCameraManager::m_cameraStack = nullptr;
    gl_ViewReset();
  }
  void SetCamera(eCameraType type, const tzVector3& eye) {
    m_Camera = std::make_unique<FixedCamera>(type, eye, tzVector3{0.0f, 0.0f, 0.0f});
    cCameraManager::m_cameraStack = nullptr;
    // A ring of one: the camera is its own neighbour both ways, as code that walks the ring
    // expects.
    m_Camera->next = m_Camera->prev = m_Camera.get();
    cCameraManager::m_cameraStack = m_Camera.get();
    tzMatrix4 projection;
    // The field of view goes in as radians, with an aspect of 1.25 and depths from 0.25 to 1024.
    // The distances in the frustum case depend on these numbers.
    glMatrixPerspective(projection, 40.0f * 3.14159265f / 180.0f, 1.25f, 0.25f, 1024.0f);
    const u32 p = glAllocMatrix(), v = glAllocMatrix();
    glSetMatrix(p, projection);
    glSetMatrix(v, m_Camera->m_View);
    // Only this view receives the matrices, although the cases look for their packets in others;
    // the culling works from what is set here.
    glViewSetProjectionMatrix(GLV_Unshadowed, p);
    glViewSetViewMatrix(GLV_Unshadowed, v);
  }
  // A drawable of the box model at the position, in the world.
  DrawableModel* Add(u32 hash, const tzVector3& at, u32 creationFlags = 0) {
    // The box is loaded on first use and shared by the drawables of the case, so their packets
    // differ by matrix and flags, not by model.
    if (m_pBox == nullptr) m_pBox = LoadModels("test/renderbox", {BoxModel("test/renderbox", 1.0f)});
    DrawableModel* d = new DrawableModel(m_pBox, nullptr, false);
    d->m_uHashID = hash;
    d->m_uObjectCreationFlags = creationFlags;
    // Encloses the box: its edge is 1, so a corner lies about 0.87 from the centre.
    d->m_fBoundingRadius = 1.0f;
    d->m_worldMatrix.SetIdentity();
    d->m_worldMatrix.SetTranslation(at);
    // The hash is both the object's id and its key in the world, so a case gives each of its
    // objects a different one.
    EXPECT_TRUE(m_World.AddDrawableObject(hash, d));
    return d;
  }

  std::unique_ptr<FixedCamera> m_Camera;
  TestWorld m_World;
  glModel* m_pBox = nullptr;
};

// Reads record i of a light block: a four-byte count, then the records packed one after another.
// The bytes are copied out because a record at offset 4 need not be aligned for its type. The
// index is not checked against the count, so cases check Count first or read record 0 of a set
// they know to exist.
GLLightUserData Record(void* block, int i) {
  GLLightUserData r;
  std::memcpy(&r, static_cast<u8*>(glUserGetData(block)) + 4 + i * sizeof r, sizeof r);
  return r;
}
// The count is the first four bytes of the block, for light, intensity and specular sets alike.
u32 Count(void* block) {
  u32 n = 0;
  std::memcpy(&n, glUserGetData(block), sizeof n);
  return n;
}

TEST_F(WorldRenderTest, WithoutLightsOnlyTheSuperShotAndCutSceneSetsAreBuilt) {
  m_World.CreateLightUserData();
  EXPECT_EQ(m_World.m_pLightData, nullptr);
  EXPECT_EQ(m_World.m_pIntensityData, nullptr);
  EXPECT_EQ(m_World.m_pIntensityPerm, nullptr);
  EXPECT_EQ(m_World.m_pSpecularData, nullptr);
  ASSERT_NE(m_World.m_pSTSIntensity, nullptr);
  ASSERT_NE(m_World.m_pPlayerNISLightData, nullptr);
  // With no light in the map these values cannot come from one: the set has a built-in light with
  // z at -1 and full intensity.
  const GLLightUserData sts = Record(m_World.m_pSTSIntensity, 0);
  EXPECT_FLOAT_EQ(sts.worldPosition.z, -1.0f);
  EXPECT_FLOAT_EQ(sts.intensity, 1.0f);
  const GLLightUserData nis = Record(m_World.m_pPlayerNISLightData, 0);
  // Red and blue weigh 0.3 and 0.11, as the next case shows, and the weights of white add up to 1;
  // the sum is rounded, hence the tolerance.
  EXPECT_NEAR(nis.colour.c[0], 1.0f, 1e-6f) << "the luminance of white";
  EXPECT_FLOAT_EQ(nis.colour.c[3], 1.0f);
}

TEST_F(WorldRenderTest, LightSetsRunInDescendingHashOrderWithTheirSpecularAndIntensity) {
  // The x position is given the same number as the hash, so a record in a set tells which light it
  // came from.
  const auto light = [this](u32 hash, tzFloatColour colour, u32 flags, f32 x) {
    LightObject* l = new LightObject;
    l->m_uHashID = hash;
    l->m_Colour = colour;
    l->m_uEmitFlags = flags;
    l->m_fIntensity = 1.0f;
    l->m_fFarAttenStart = 10.0f;
    l->m_fFarAttenEnd = 20.0f;
    l->m_v3Position = tzVector3{x, 1.0f, 2.0f};
    m_World.m_lightMap.Add(hash, l);
  };
  // Added as 3, 7, 5, neither rising nor falling, so the order found in the sets cannot be the
  // order of adding.
  light(3, tzFloatColour{{1, 0, 0, 0}}, LF_NOATTEN, 3.0f);
  light(7, tzFloatColour{{0, 0, 1, 0}}, LF_SPECULAR, 7.0f);
  // LF_NOLIGHT keeps this light out of the light and intensity sets, but LF_SPECULAR still brings
  // it into the specular one.
  light(5, tzFloatColour{{1, 1, 1, 0}}, LF_NOLIGHT | LF_SPECULAR, 5.0f);
  m_World.CreateLightUserData();
  ASSERT_EQ(Count(m_World.m_pLightData), 2u);
  EXPECT_FLOAT_EQ(Record(m_World.m_pLightData, 0).worldPosition.x, 7.0f);
  EXPECT_FLOAT_EQ(Record(m_World.m_pLightData, 1).worldPosition.x, 3.0f);
  // LF_NOATTEN wins over the far end of 20 given to the light: the radius is written as 0.
  EXPECT_FLOAT_EQ(Record(m_World.m_pLightData, 1).outerRadius, 0.0f) << "no attenuation";
  EXPECT_FLOAT_EQ(Record(m_World.m_pLightData, 0).outerRadius, 20.0f);
  // The intensity set holds grey levels. Pure blue becomes 0.11 and pure red 0.3, and the fourth
  // component is 1 although the light's own is 0.
  EXPECT_NEAR(Record(m_World.m_pIntensityData, 0).colour.c[0], 0.11f, 1e-6f);
  EXPECT_NEAR(Record(m_World.m_pIntensityData, 1).colour.c[0], 0.3f, 1e-6f);
  EXPECT_FLOAT_EQ(Record(m_World.m_pIntensityData, 1).colour.c[3], 1.0f);
  void* perm = m_World.m_pIntensityPerm;
  ASSERT_NE(perm, nullptr);
  EXPECT_EQ(Count(perm), 2u);

  // Lights 7 and 5; light 3 has no LF_SPECULAR.
  ASSERT_EQ(Count(m_World.m_pSpecularData), 2u);
  GLSpecularUserData spec;
  std::memcpy(&spec, static_cast<u8*>(glUserGetData(m_World.m_pSpecularData)) + 4, sizeof spec);
  // The direction is the light's position negated and not normalised: x of 7 gives -7. The
  // exponent of 64 is the one used when no packet asks for its own.
  EXPECT_FLOAT_EQ(spec.worldDirection.x, -7.0f);
  EXPECT_FLOAT_EQ(spec.exponent, 64.0f);

  glModelPacket packet{};
  // The gloss level runs to 63 and a higher level lowers the exponent: 21 gives 8 + 128 * 2/3,
  // about 93.3.
  glSetTextureState(packet.state.texturestate, GLTS_GlossLevel, 21);
  void* custom = m_World.GetCustomSpecularData(&packet, false);
  ASSERT_NE(custom, nullptr);
  // Skips the count and the first record to reach the second, light 5.
  std::memcpy(&spec, static_cast<u8*>(glUserGetData(custom)) + 4 + sizeof spec, sizeof spec);
  EXPECT_NEAR(spec.exponent, 8.0f + 128.0f * (1.0f - 21.0f / 63.0f), 1e-4f);
  EXPECT_FLOAT_EQ(spec.worldDirection.x, -5.0f);

  // A second build may replace the other sets, but the permanent one must keep its address.
  m_World.CreateLightUserData();
  EXPECT_EQ(m_World.m_pIntensityPerm, perm) << "the permanent set is made once";
}

TEST_F(WorldRenderTest, TheFrustumHoldsWhatTheCameraSees) {
  m_World.ExtractFrustumPlanes();
  tzMatrix4 m;
  m.SetIdentity();
  // Only the translation of the matrix changes between calls; the sphere's centre is taken from
  // there.
  const auto inside = [&](f32 x, f32 y, f32 z, f32 r) {
    m.SetTranslation(tzVector3{x, y, z});
    return m_World.IsSphereInFrustum(m, r);
  };
  EXPECT_TRUE(inside(0, 0, 0, 0.1f));
  // Beyond the target and a little above the line of sight, about 12.5 degrees, which the half
  // angle still covers.
  EXPECT_TRUE(inside(0, 20, 0, 0.1f));
  EXPECT_FALSE(inside(0, -40, 0, 1.0f)) << "behind the camera";
  EXPECT_FALSE(inside(60, 0, 0, 1.0f)) << "far to the right";
  EXPECT_FALSE(inside(-60, 0, 0, 1.0f));
  EXPECT_FALSE(inside(0, 0, 40, 1.0f)) << "above";
  // The centre lies roughly 45 to 50 units outside the side plane, so a radius of 60 crosses it
  // while a radius of 1 does not.
  EXPECT_TRUE(inside(60, 0, 0, 60.0f)) << "a sphere large enough reaches in";
}

TEST_F(WorldRenderTest, CulledAndHiddenObjectsBecomeOpaqueAndAreNotDrawn) {
  DrawableModel* seen = Add(1, tzVector3{0, 0, 0}, eOC_FADE_OCCLUDING);
  // The camera stands at y = -20 and looks towards the origin, so y = -60 is behind it. The
  // uncullable object has the same place and differs only by its flag.
  DrawableModel* outside = Add(2, tzVector3{0, -60, 0}, eOC_FADE_OCCLUDING);
  DrawableModel* hidden = Add(3, tzVector3{0, 0, 0}, eOC_FADE_OCCLUDING);
  DrawableModel* uncullable = Add(4, tzVector3{0, -60, 0});
  DrawableModel* skipped = Add(5, tzVector3{0, 0, 0});
  hidden->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
  uncullable->m_uObjectFlags |= DRAWABLE_FLAG_NO_CULL;
  skipped->m_uObjectFlags |= DRAWABLE_FLAG_NOT_DRAWN;
  // Half way, so the three outcomes can be told apart: a jump to 1 for an object left out, and a
  // small step for one that is drawn.
  for (DrawableModel* d : {seen, outside, hidden}) d->m_translucency = 0.5f;
  m_World.Render();
  EXPECT_FLOAT_EQ(outside->m_translucency, 1.0f);
  EXPECT_FLOAT_EQ(hidden->m_translucency, 1.0f);
  EXPECT_LT(seen->m_translucency, 1.0f) << "a drawn object keeps fading";
  // Two objects of one packet each. The fading one is found among the characters, so both views
  // have to be counted.
  EXPECT_EQ(DrawnInTheWorld(), 2u * 1u) << "the seen object and the uncullable one";
  EXPECT_EQ(DrawnIn(GLV_Characters).size(), 1u) << "the fading one after the world";
  EXPECT_EQ(m_World.m_nDrawn, 2);

  // Without clipping, position and DRAWABLE_FLAG_NOT_DRAWN no longer matter, but the visible flag
  // still does: objects 1, 2, 4 and 5 are drawn and 3 is not. The switch is global and goes back
  // right after the render.
  g_bClipToFrustum = false;
  gl_ViewReset();
  m_World.Render();
  g_bClipToFrustum = true;
  EXPECT_EQ(DrawnInTheWorld(), 4u) << "everything visible, the skipped one too";
}

TEST_F(WorldRenderTest, TheBallsOwnDrawableIsLeftToTheMatchRendering) {
  DrawableModel* ball = Add(1, tzVector3{0, 0, 0});
  cBall match{BALL_BARE};
  match.m_pDrawableBall = ball;
  // The ball is a local, so the global pointer is cleared again before the checks and before the
  // ball goes out of scope.
  g_pBall = &match;
  m_World.Render();
  g_pBall = nullptr;
  EXPECT_TRUE(DrawnIn(GLV_Shadowed).empty());
}

TEST_F(WorldRenderTest, TheSideCamerasHideTheNearStandAndTheAnimatedCameraShowsAll) {
  DrawableModel* near = Add(1, tzVector3{0, -5, 0}, eOC_HIDE_SIDE_CAMERA);
  m_World.Render();
  // Hiding is not a fade: the near stand goes from 1 to 0 within a single frame.
  EXPECT_FLOAT_EQ(near->m_translucency, 0.0f);
  EXPECT_TRUE(DrawnIn(GLV_Shadowed).empty()) << "translucency 0 draws nothing";

  SetCamera(eCameraType_ShootToScore, tzVector3{0.0f, -20.0f, 10.0f});
  // Made opaque again, or the 0 left by the gameplay camera would pass for the work of this one.
  near->m_translucency = 1.0f;
  m_World.Render();
  EXPECT_FLOAT_EQ(near->m_translucency, 0.0f);

  SetCamera(eCameraType_Animated, tzVector3{0.0f, -20.0f, 10.0f});
  // Empties the views so that the one packet found can only be from the render under the animated
  // camera.
  gl_ViewReset();
  m_World.Render();
  EXPECT_FLOAT_EQ(near->m_translucency, 1.0f);
  EXPECT_EQ(DrawnIn(GLV_Shadowed).size(), 1u);
}

TEST_F(WorldRenderTest, UnderTheEffectCameraAnOccludingObjectFadesToItsFloor) {
  // A camera beyond the side line and an object between it and the pitch.
  SetCamera(eCameraType_MatrixEffect, tzVector3{0.0f, -30.0f, 5.0f});
  DrawableModel* stand = Add(1, tzVector3{0, -20, 2}, eOC_FADE_OCCLUDING);
  m_World.Render();
  // One frame takes off one step of 1/32.
  EXPECT_FLOAT_EQ(stand->m_translucency, 1.0f - 0.03125f);
  // The fade needs 0.9 / 0.03125 = 28.8 steps, so the floor is reached on the 29th frame; the
  // remaining frames show that it holds at 0.1 and goes no lower.
  for (int frame = 0; frame < 40; ++frame) m_World.Render();
  EXPECT_FLOAT_EQ(stand->m_translucency, 0.1f);
  // Out of the way, it comes back a step a frame.
  stand->m_worldMatrix.SetTranslation(tzVector3{0, 5, 0});
  m_World.Render();
  EXPECT_NEAR(stand->m_translucency, 0.1f + 0.03125f, 1e-6f);

  // The renders above left their packets in the views. This one also moves the object a step
  // further, so the alpha is compared with its present translucency, not with a fixed number.
  gl_ViewReset();
  m_World.Render();
  EXPECT_TRUE(DrawnIn(GLV_Shadowed).empty()) << "a fading object draws after the world";
  const std::vector<const glModelPacket*> drawn = DrawnIn(GLV_Characters);
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_TRUE(glUserHasType(GLUD_Translucent, drawn[0]));
  f32 alpha = 0.0f;
  // The block attached to the packet starts with the alpha as a float.
  std::memcpy(&alpha, glUserGetData(drawn[0]->userData[GLUD_Translucent]), sizeof alpha);
  EXPECT_NEAR(alpha, stand->m_translucency, 1e-6f);

  // A camera switch does not wait for the steps: the object is opaque at once.
  m_World.HandleCameraSwitch();
  EXPECT_FLOAT_EQ(stand->m_translucency, 1.0f);
}

TEST_F(WorldRenderTest, AModelGoesToTheViewItsFlagsChooseAtItsMatrixLit) {
  struct Case {
    u32 creation;
    u32 object;
    eGLView view;
  };
  // The rows show which flag wins when several are set: camera space over particles, particles
  // over the sky box, and the sky box over unshadowed.
  const Case cases[] = {{0, 0, GLV_Shadowed},
                        {eOC_UNSHADOWED, 0, GLV_Unshadowed},
                        {eOC_SKYBOX, 0, GLV_Skybox},
                        {eOC_UNSHADOWED | eOC_SKYBOX, 0, GLV_Skybox},
                        {eOC_UNSHADOWED | eOC_SKYBOX, DRAWABLE_FLAG_PARTICLES, GLV_Particles},
                        {eOC_UNSHADOWED | eOC_SKYBOX, DRAWABLE_FLAG_PARTICLES | DRAWABLE_FLAG_CAMERA_SPACE,
                         GLV_CameraSpace}};
  DrawableModel* d = Add(1, tzVector3{1, 2, 3});
  d->m_uRenderLayer = 2;
  for (const Case& c : cases) {
    gl_ViewReset();
    d->m_uObjectCreationFlags = c.creation;
    // The flags are replaced whole, so nothing of the previous row remains; the visible flag has
    // to be given again.
    d->m_uObjectFlags = DRAWABLE_FLAG_VISIBLE | c.object;
    d->Draw();
    const std::vector<const glModelPacket*> drawn = DrawnIn(c.view);
    ASSERT_EQ(drawn.size(), 1u) << c.view;
    EXPECT_EQ(drawn[0]->state.program, glGetProgram("3d pointlit"));
    tzMatrix4 placed;
    glGetMatrix(drawn[0]->state.matrix, placed);
    EXPECT_FLOAT_EQ(placed.GetTranslation().z, 3.0f);
    // The drawn packet carries its own program and matrix, so it has to be a copy, or the shared
    // model would change for its other users.
    EXPECT_NE(drawn[0], &m_pBox->packets[0]) << "a copy for the frame";
  }
}

TEST_F(WorldRenderTest, TranslucencyCountsOnlyForObjectsWithItsFlags) {
  DrawableModel* plain = Add(1, tzVector3{0, 0, 0});
  plain->m_translucency = 0.0f;
  // With no hide or fade flag among its creation flags, the object is drawn in full even at
  // translucency 0, and the packet gets no translucent block.
  plain->Draw();
  EXPECT_EQ(DrawnIn(GLV_Shadowed).size(), 1u);
  EXPECT_FALSE(glUserHasType(GLUD_Translucent, DrawnIn(GLV_Shadowed)[0]));

  gl_ViewReset();
  DrawableModel* fading = Add(2, tzVector3{0, 0, 0}, eOC_HIDE_END_CAMERA);
  fading->m_translucency = 0.0f;
  fading->Draw();
  EXPECT_TRUE(DrawnIn(GLV_Shadowed).empty());
  // No reset is needed before this draw, since at 0 nothing was added to the view. At 1 the object
  // is drawn in the ordinary way, without a translucent block.
  fading->m_translucency = 1.0f;
  fading->Draw();
  ASSERT_EQ(DrawnIn(GLV_Shadowed).size(), 1u);
  EXPECT_FALSE(glUserHasType(GLUD_Translucent, DrawnIn(GLV_Shadowed)[0])) << "opaque";
}

TEST_F(WorldRenderTest, GeometryFileObjectsAreDynamicWithTheirBoxAsRadius) {
  LoadModels("test/geometry", {BoxModel("test/geometrybox", 2.0f)});
  u32 hash = 0, count = 0;
  ASSERT_TRUE(m_World.LoadGeometry("test/geometry", true, false, &hash, &count));
  EXPECT_EQ(count, 1u);
  // The object is keyed by the hash of the model's name, not of the file's.
  EXPECT_EQ(hash, tzStringHash("test/geometrybox"));
  DrawableObject* d = m_World.FindDrawableObject(hash);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d->m_uObjectFlags & DRAWABLE_FLAG_DYNAMIC, 0u);
  // The box runs from -1 to 1 on its axes, so its corners are about 1.73 from the centre and a
  // radius of 2 covers them.
  EXPECT_FLOAT_EQ(d->m_fBoundingRadius, 2.0f);
  DrawableObject::AABBDimensions box;
  d->GetAABBDimensions(box);
  EXPECT_FLOAT_EQ(box.mMin.x, -1.0f);
  EXPECT_FLOAT_EQ(box.mMax.z, 1.0f);
  EXPECT_FLOAT_EQ(box.mDim.y, 2.0f);
  // A missing file is reported by the result alone; the two output pointers may be null here.
  EXPECT_FALSE(m_World.LoadGeometry("test/nosuchfile", true, false, nullptr, nullptr));

  // A clone shares the model and is drawn even when its source is hidden.
  d->m_uObjectFlags = 0;
  DrawableObject* clone = d->Clone();
  ASSERT_NE(clone, nullptr);
  // The flags are set afresh and not copied: the source has 0 at this point.
  EXPECT_EQ(clone->m_uObjectFlags, DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_DYNAMIC);
  EXPECT_EQ(static_cast<DrawableModel*>(clone)->m_pModel, static_cast<DrawableModel*>(d)->m_pModel);
  // The clone was never added to the world, so the case deletes it. The source still uses the
  // shared model afterwards.
  delete clone;
  // A shadow without a model has nothing to copy or measure: the clone is null and the box has no
  // size.
  DrawableShadow shadow(nullptr);
  EXPECT_EQ(shadow.Clone(), nullptr);
  DrawableObject::AABBDimensions none;
  shadow.GetAABBDimensions(none);
  EXPECT_FLOAT_EQ(none.mDim.x, 0.0f);
}

TEST_F(WorldRenderTest, TheOtherKindsDrawNothingWithoutTheirControllers) {
  if (m_pBox == nullptr) m_pBox = LoadModels("test/renderbox", {BoxModel("test/renderbox", 1.0f)});
  DrawableTmModel tm(m_pBox, nullptr, nullptr);
  DrawableSkinModel skin(m_pBox, nullptr, nullptr);
  DrawableShadow shadow(m_pBox);
  // This overwrites whatever the constructor set, so the dynamic flag checked below must come from
  // Draw itself, even though it draws nothing.
  tm.m_uObjectFlags = DRAWABLE_FLAG_VISIBLE;
  tm.Draw();
  skin.Draw();
  shadow.Draw();
  EXPECT_NE(tm.m_uObjectFlags & DRAWABLE_FLAG_DYNAMIC, 0u) << "marked dynamic all the same";
  for (int v = 0; v < GLV_Num; ++v) EXPECT_TRUE(DrawnIn(static_cast<eGLView>(v)).empty()) << v;
}

TEST_F(WorldRenderTest, GenericNamesAreTheWorldsOwn) {
  // A generic name is put behind the world's own name and hashed in lower case.
  EXPECT_EQ(m_World.GetHashIdForGenericName("FieldCorner"), tzStringLowerHash("test_world/fieldcorner"));
  // The comparison is by prefix: a number after the generic name is accepted, a name that stops
  // short of it is not.
  EXPECT_TRUE(m_World.CompareNameToGenericName("test_world/NetMesh01", "NetMesh"));
  EXPECT_FALSE(m_World.CompareNameToGenericName("test_world/Net", "NetMesh"));
}

// ---- lit particle models

// The world of the case as the current one, the world's hook as the particles'
// lighting, and a particle pool when the program has none yet; all put back.
class ParticleLightingTest : public WorldRenderTest {
protected:
  void SetUp() override {
    WorldRenderTest::SetUp();
    m_SavedWorld = WorldManager::s_World;
    m_SavedHook = ParticleSystem::m_LightingCallback;
    WorldManager::s_World = &m_World;
    ParticleSystem::m_LightingCallback = cb_ParticleLighting;
    // The pool is shared by the whole program, so it is started only if none exists, and m_OwnPool
    // makes TearDown shut down only a pool started here.
    if (fxParticlePoolSize() == 0) {
      ASSERT_TRUE(fxParticleStartup(16));
      m_OwnPool = true;
    }
    // Ramps told apart, so a packet shows which one it took.
    m_World.m_WorldLightRamp = glGetTexture("test/worldramp");
    m_World.m_ObjectLightRamp = glGetTexture("test/objectramp");
    m_World.m_PlayerLightRamp = glGetTexture("test/playerramp");
    m_World.m_STSLightRamp = glGetTexture("test/stsramp");
    m_World.m_PlayerNISLightRamp = glGetTexture("test/nisramp");
  }
  void TearDown() override {
    // Undone before the base TearDown, while the fixture's world is still alive; the hook and the
    // current world are globals that later cases would otherwise inherit.
    if (m_OwnPool) fxParticleShutdown();
    ParticleSystem::m_LightingCallback = m_SavedHook;
    WorldManager::s_World = m_SavedWorld;
    WorldRenderTest::TearDown();
  }
  void AddLight() {
    LightObject* light = new LightObject;
    light->m_uHashID = 1;
    light->m_v3Position = tzVector3{0.0f, 0.0f, 10.0f};
    light->m_fIntensity = 1.0f;
    light->m_Colour = tzFloatColour{{1.0f, 1.0f, 1.0f, 1.0f}};
    m_World.m_lightMap.Add(1, light);
  }
  // The inventory's two-packet model "effects/testlit", textured, unlit as loaded.
  glModel* Model() {
    // Looks in the inventory first, so repeated calls get the same model and do not load it again.
    if (glInventory.GetModel(ModelHash()) == nullptr) {
      tools::glg::GlgPacket big = tools::glg::GlgBox(0.5f), small = tools::glg::GlgBox(0.25f);
      big.diffuse = small.diffuse = "test/chips";
      LoadModels("test/particlemodels", {tools::glg::GlgModel{"effects/testlit", {big, small}}});
    }
    return glInventory.GetModel(ModelHash());
  }
  static u32 ModelHash() { return tzStringHash("effects/testlit"); }

  World* m_SavedWorld = nullptr;
  fxParticleLightingCallback m_SavedHook = nullptr;
  bool m_OwnPool = false;
};

// A burst of `count` particles of the model, unlit or lit, born and drawn once.
EffectsTemplate ModelBurst(u32 model, bool lit, f32 count) {
  // Zeroed first, so the fields not named below have a known value.
  EffectsTemplate t{};
  t.m_uHashID = 1;
  t.m_fFountainLife = 0.0f;
  t.m_rNumber = fxRange{count, 0.0f};
  t.m_rSizeBegin = t.m_rSizeEnd = fxRange{1.0f, 0.0f};
  // Far longer than the 0.1 of the single update, so the particles born in it are still alive when
  // they are drawn.
  t.m_rParticleLife = fxRange{5.0f, 0.0f};
  t.m_eEmitter = Emitter_Circle;
  t.m_eBlend = EfBlend_Normal;
  t.m_eBillboard = EfBill_Groundboard;
  // The template brings no texture, so the drawn packets are expected to keep the model's own
  // diffuse one.
  t.m_hTexture = FX_NO_TEXTURE;
  t.m_nFrames = 1;
  // The same colour throughout, so a particle's age makes no difference to it.
  for (tzColour& c : t.m_cColour) c.Set(200, 150, 100, 255);
  t.m_uModelID = model;
  t.m_bLit = lit ? 1 : 0;
  return t;
}

// Goes through the views one by one, so a packet is counted even if a hook has moved it out of the
// view it was drawn into.
std::vector<const glModelPacket*> DrawnAnywhere() {
  std::vector<const glModelPacket*> all;
  for (int v = 0; v < GLV_Num; ++v) {
    const std::vector<const glModelPacket*> drawn = DrawnIn(static_cast<eGLView>(v));
    all.insert(all.end(), drawn.begin(), drawn.end());
  }
  return all;
}

TEST_F(ParticleLightingTest, ALitParticleModelIsPointLitByThePlayerRampAndTheFramesIntensitySet) {
  glModel* source = Model();
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->numPackets, 2u);
  const u32 unlit = source->packets[0].state.program;
  // If the model came with the lit program already, the checks below could not tell a lit particle
  // from an unlit one.
  ASSERT_NE(unlit, glGetProgram("3d pointlit"));
  AddLight();
  m_World.CreateLightUserData();
  ASSERT_NE(m_World.m_pIntensityData, nullptr);
  // The two sets must be different blocks, or the pointer on a packet would not show which of them
  // it was given.
  ASSERT_NE(m_World.m_pIntensityData, m_World.m_pLightData);
  constexpr u8 kBumpLocalBit = 1u << GLTT_BumpLocal;

  // Lit goes first on purpose of the check: a change left in the shared model would show up in the
  // unlit round.
  for (const bool lit : {true, false}) {
    SCOPED_TRACE(lit ? "lit" : "unlit");
    EffectsTemplate t = ModelBurst(ModelHash(), lit, 2.0f);
    gl_ViewReset();
    {
      // The system is gone by the end of this block, before the packets are looked at, so they
      // must not depend on it.
      ParticleSystem system(&t, nullptr);
      system.Update(0.1f);
      ASSERT_EQ(system.m_Particles.Count(), 2);
      system.RenderAllParticles(GLV_Particles);
    }
    const std::vector<const glModelPacket*> drawn = DrawnAnywhere();
    ASSERT_EQ(drawn.size(), 4u) << "two particles of two packets";
    for (const glModelPacket* packet : drawn) {
      EXPECT_TRUE(glUserHasType(GLUD_ConstantColour, packet)) << "the particle's colour stays";
      EXPECT_EQ(packet->state.texture[GLTT_Diffuse], source->packets[0].state.texture[GLTT_Diffuse]);
      if (lit) {
        EXPECT_EQ(packet->state.program, glGetProgram("3d pointlit"));
        EXPECT_EQ(packet->state.texture[GLTT_BumpLocal], m_World.m_PlayerLightRamp);
        // Each texture stage has a bit in texconfig; setting the ramp's texture without its bit
        // would leave the stage off.
        EXPECT_NE(packet->state.texconfig & kBumpLocalBit, 0);
        EXPECT_NE(packet->state.texconfig & GLTT_Diffuse_bit, 0) << "the diffuse stage stays on";
        ASSERT_TRUE(glUserHasType(GLUD_Light, packet));
        EXPECT_EQ(packet->userData[GLUD_Light], m_World.m_pIntensityData);
      } else {
        EXPECT_EQ(packet->state.program, unlit);
        EXPECT_EQ(packet->state.texconfig & kBumpLocalBit, 0);
        EXPECT_FALSE(glUserHasType(GLUD_Light, packet));
      }
    }
  }
  // The drawn models were the frame's copies: the inventory's model is as loaded.
  for (u32 i = 0; i < source->numPackets; ++i) {
    EXPECT_EQ(source->packets[i].state.program, unlit);
    EXPECT_EQ(source->packets[i].state.texconfig & kBumpLocalBit, 0);
    EXPECT_EQ(source->packets[i].userData, nullptr);
  }
}

TEST_F(ParticleLightingTest, WithoutAWorldTheModelIsDrawnAsItIsAndWithoutLightsByTheRampAlone) {
  glModel* source = Model();
  ASSERT_NE(source, nullptr);
  m_World.CreateLightUserData();
  ASSERT_EQ(m_World.m_pIntensityData, nullptr) << "a world without lights";
  constexpr u8 kBumpLocalBit = 1u << GLTT_BumpLocal;
  struct Case {
    const char* name;
    World* world;
    u32 program;
    u32 ramp;
  };
  const Case cases[] = {
      {"no world", nullptr, source->packets[0].state.program, source->packets[0].state.texture[GLTT_BumpLocal]},
      {"no lights", &m_World, glGetProgram("3d pointlit"), m_World.m_PlayerLightRamp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldManager::s_World = c.world;
    // A fresh copy for each case, because the hook changes the model it is given and returns that
    // same pointer.
    glModel* copy = glModelDupNoStreams(source, /*dupUserData=*/false, /*resource=*/false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(cb_ParticleLighting(copy), copy);
    for (u32 i = 0; i < copy->numPackets; ++i) {
      EXPECT_EQ(copy->packets[i].state.program, c.program);
      EXPECT_EQ(copy->packets[i].state.texture[GLTT_BumpLocal], c.ramp);
      // With a world but no lights the program and the ramp are still set; only the light block is
      // left out. Without a world nothing is touched.
      EXPECT_EQ((copy->packets[i].state.texconfig & kBumpLocalBit) != 0, c.world != nullptr);
      EXPECT_FALSE(glUserHasType(GLUD_Light, &copy->packets[i]));
    }
  }
  EXPECT_EQ(cb_ParticleLighting(nullptr), nullptr);
}

#if TZ_RELEASE
TEST_F(WorldRenderTest, TheHyperStrikeDrawsOnlyItsOwnDrawablesOnTheShownSide) {
  DrawableModel* positive = Add(1, tzVector3{5, 0, 0});
  DrawableModel* negative = Add(2, tzVector3{-5, 0, 0});
  // In the world but not registered for the strike, so it must stay out of the first two renders.
  Add(3, tzVector3{0, 0, 0});
  m_World.AddToHyperSTSDrawables(1, positive);
  m_World.AddToHyperSTSDrawables(2, negative);
  World::sbIsHyperShootToScoreRenderingEnabled = true;
  World::sbShowPositiveXNetDuringHyperStrike = true;
  m_World.Render();
  std::vector<const glModelPacket*> drawn = DrawnIn(GLV_Shadowed);
  ASSERT_EQ(drawn.size(), 1u);
  tzMatrix4 placed;
  glGetMatrix(drawn[0]->state.matrix, placed);
  // The drawables share one model, so the x of the matrix tells which of them was drawn.
  EXPECT_FLOAT_EQ(placed.GetTranslation().x, 5.0f);

  gl_ViewReset();
  World::sbShowPositiveXNetDuringHyperStrike = false;
  m_World.Render();
  drawn = DrawnIn(GLV_Shadowed);
  ASSERT_EQ(drawn.size(), 1u);
  glGetMatrix(drawn[0]->state.matrix, placed);
  EXPECT_FLOAT_EQ(placed.GetTranslation().x, -5.0f);

  gl_ViewReset();
  // Both switches are static members; clearing this one also leaves the ordinary rendering on for
  // later cases.
  World::sbIsHyperShootToScoreRenderingEnabled = false;
  m_World.Render();
  EXPECT_EQ(DrawnIn(GLV_Shadowed).size(), 3u) << "the whole world again once the strike ends";
}

TEST_F(WorldRenderTest, UnderTheEffectCameraTheNearStandFadesOnlyWithTheGameplayFlags) {
  // The real camera class is used here for its mbUseGameplayTransparencyFlags, which FixedCamera
  // lacks. It takes the fixture camera's place as a ring of one.
  MatrixEffectCam effect;
  effect.next = effect.prev = &effect;
  cCameraManager::m_cameraStack = &effect;
  DrawableModel* near = Add(1, tzVector3{0, -5, 0}, eOC_HIDE_SIDE_CAMERA);
  DrawableModel* end = Add(2, tzVector3{0, 5, 0}, eOC_HIDE_END_CAMERA);
  struct Case {
    u8 gameplayFlags;
    bool fades;
  };
  for (const Case c : {Case{1, true}, Case{0, false}}) {
    effect.mbUseGameplayTransparencyFlags = c.gameplayFlags;
    // Away from both ends, so one step of 1/32 in either direction is visible and no limit cuts it
    // short. Without the flags the near stand goes straight to 1 instead.
    near->m_translucency = end->m_translucency = 0.5f;
    m_World.Render();
    if (c.fades)
      EXPECT_NEAR(std::fabs(near->m_translucency - 0.5f), 0.03125f, 1e-6f) << "a step a frame";
    else
      EXPECT_FLOAT_EQ(near->m_translucency, 1.0f);
    EXPECT_FLOAT_EQ(end->m_translucency, 1.0f) << "no debug cameras in this program";
  }
  // The camera is a local of this case and is gone before TearDown runs, so the stack is cleared
  // here.
  cCameraManager::m_cameraStack = nullptr;
}
#endif

}  // namespace
