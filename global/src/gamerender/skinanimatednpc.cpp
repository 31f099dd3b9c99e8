// The stadium's skinned characters: posing, drawing, shadows and root motion.
#include "global/src/gamerender/skinanimatednpc.h"

#include <cmath>

#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/glu/glskinmesh.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/ai/aiutil.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/planarshadow.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"

namespace {

u32 DrawProgram() {
  static const u32 program = glGetProgram(NPC_DRAW_PROGRAM);
  return program;
}
u32 ShadowProgram() {
  static const u32 program = glGetProgram(NPC_SHADOW_PROGRAM);
  return program;
}

}  // namespace

// ---- the base ---------------------------------------------------------------------------------

SkinAnimatedNPC::SkinAnimatedNPC() { mWorldMatrix.SetIdentity(); }

SkinAnimatedNPC::SkinAnimatedNPC(const cSHierarchy& hierarchy, u32 modelID)
    : mpPoseAccumulator(new cPoseAccumulator(&hierarchy, false, true)),
      mpSkinMesh(glInventory.MakeSkinMesh(modelID)) {
  mWorldMatrix.SetIdentity();
  if (mpSkinMesh != nullptr) mpSkinMesh->ConnectToPose(mpPoseAccumulator);
}

SkinAnimatedNPC::~SkinAnimatedNPC() {
  delete mpPoseTree;
  delete mpPoseAccumulator;
  delete mpSkinMesh;
}

void SkinAnimatedNPC::PlayIdle(cSAnim* anim) {
  cPN_SAnimController* controller = new cPN_SAnimController(anim, nullptr, PM_CYCLIC, nullptr, 0, false);
  // The old tree becomes the blender's first child, so it is not released here.
  if (mpPoseTree != nullptr)
    mpPoseTree = new cPN_Blender(mpPoseTree, controller, NPC_IDLE_BLEND_TIME);
  else
    mpPoseTree = controller;
  mpAnimController = controller;
}

void SkinAnimatedNPC::Update(float dt) {
  if (mpPoseTree == nullptr || mpPoseAccumulator == nullptr) return;
  mpPoseTree = mpPoseTree->Update(dt);
  mpPoseAccumulator->InitAccumulators();
  mpPoseTree->Evaluate(1.0f, *mpPoseAccumulator);
}

void SkinAnimatedNPC::Render() {
  if (mpPoseAccumulator == nullptr) return;
  mpPoseAccumulator->BuildNodeMatrices(mWorldMatrix);
#if TZ_RELEASE
  RenderFromReplay(*mpPoseAccumulator, mWorldMatrix);
#else
  RenderFromReplay(*mpPoseAccumulator);
#endif
}

#if TZ_RELEASE
void SkinAnimatedNPC::RenderFromReplay(const cPoseAccumulator& accumulator, const tzMatrix4& world) {
#else
void SkinAnimatedNPC::RenderFromReplay(const cPoseAccumulator& accumulator) {
#endif
  mpLastModel = nullptr;
  if (!mbIsVisible || mpSkinMesh == nullptr) return;
  // The mesh reads the accumulator's matrices only.
  mpSkinMesh->Pose(const_cast<cPoseAccumulator*>(&accumulator));
  mpSkinMesh->PrepareToRender(DrawProgram(), nullptr);
  glModel* model = mpSkinMesh->pModel != nullptr ? glModelDup(mpSkinMesh->pModel, /*dupUserData=*/true) : nullptr;
  if (model == nullptr) return;

  const World* stadium = WorldManager::s_World;
  constexpr u8 kBumpLocalBit = 1u << GLTT_BumpLocal;
  for (u32 i = 0; i < model->numPackets; ++i) {
    glModelPacket& packet = model->packets[i];
    if (stadium != nullptr && stadium->m_pIntensityData != nullptr)
      glUserAttach(stadium->m_pIntensityData, &packet, /*resource=*/false);
    if (stadium != nullptr && (packet.state.texconfig & GLTT_Gloss_bit) != 0) {
      if (void* specular = stadium->GetCustomSpecularData(&packet, /*permanent=*/false))
        glUserAttach(specular, &packet, /*resource=*/false);
    }
    if (stadium != nullptr) packet.state.texture[GLTT_BumpLocal] = stadium->m_ObjectLightRamp;
    packet.state.texconfig = static_cast<u8>(packet.state.texconfig | kBumpLocalBit);
  }
  glViewAttachModel(GLV_WorldShadowed, model);
  mpLastModel = model;
#if TZ_RELEASE
  DrawShadow(accumulator, world);
#else
  DrawShadow(accumulator);
#endif
}

void SkinAnimatedNPC::DrawShadow(const glModel* model, const tzMatrix4& m) {
  if (model == nullptr) return;
  glModel* copy = glModelDupNoStreams(model, /*dupUserData=*/true, /*resource=*/false);
  if (copy == nullptr) return;
#if TZ_RELEASE
  DrawableModel::DrawPlanarShadow(copy, m, sfPlanarShadowOpacity, /*absolute=*/true, /*packetsOnly=*/false,
                                  /*coPlanar0=*/true, this);
#else
  DrawableModel::DrawPlanarShadow(copy, m, sfPlanarShadowOpacity, /*absolute=*/true);
#endif
}

#if TZ_RELEASE
void SkinAnimatedNPC::DrawShadow(const cPoseAccumulator& accumulator, const tzMatrix4& world) {
#else
void SkinAnimatedNPC::DrawShadow(const cPoseAccumulator& accumulator) {
#endif
  if (mpSkinMesh == nullptr || mpSkinMesh->pModel == nullptr) return;
  mpSkinMesh->PrepareToRender(ShadowProgram(), nullptr);
  glModel* copy = glModelDup(mpSkinMesh->pModel, /*dupUserData=*/true);
  if (copy == nullptr) return;
#if TZ_RELEASE
  DrawableModel::DrawPlanarShadow(copy, world, sfPlanarShadowOpacity, /*absolute=*/false, /*packetsOnly=*/false,
                                  /*coPlanar0=*/true, this);
#else
  tzMatrix4 identity;
  identity.SetIdentity();
  DrawableModel::DrawPlanarShadow(copy, identity, sfPlanarShadowOpacity, /*absolute=*/false);
#endif
}

// ---- moving characters -----------------------------------------------------------------------

SkinAnimatedMovableNPC::SkinAnimatedMovableNPC(const cSHierarchy& hierarchy, u32 modelID, PhysicsNPC& sphere)
    : SkinAnimatedNPC(hierarchy, modelID), mpPhysObj(&sphere) {
  sphere.mpAINPC = this;
  SetPosition(tzVector3{{{0.0f, 1.0f, 0.0f}}});
  sphere.SetPosition(tzVector3{{{0.0f, 1.0f, 0.0f}}}, WORLD_COORDINATES);
  sphere.EnableCollisions();
}

SkinAnimatedMovableNPC::~SkinAnimatedMovableNPC() {
  delete mpPhysObj;
  mpPhysObj = nullptr;
}

void SkinAnimatedMovableNPC::Update(float dt) { SkinAnimatedNPC::Update(dt); }

void SkinAnimatedMovableNPC::Render() {
  tzMakeRotationMatrixZ(mWorldMatrix, static_cast<f32>(maFacingDirection) * NPC_ANGLE_TO_RADIANS);
  mWorldMatrix.SetTranslation(mv3Position);
  SkinAnimatedNPC::Render();
}

void SkinAnimatedMovableNPC::SetPosition(const tzVector3& p) {
  mv3Position = p;
  if (mpPhysObj == nullptr) return;
  const tzVector3 centre{{{p.x, p.y, p.z + mpPhysObj->GetRadius()}}};
  mpPhysObj->SetPosition(centre, WORLD_COORDINATES);
}

void SkinAnimatedMovableNPC::AnimTranslate(float dt, bool vertical) {
  if (mpPoseTree == nullptr) return;
  tzVector3 d{{{0.0f, 0.0f, 0.0f}}};
  mpPoseTree->GetRootTrans(d, maFacingDirection);
  tzVector3 p = mv3Position;
  const f32 inv = dt > 0.0f ? 1.0f / dt : 0.0f;
  mv3Velocity.x = d.x * inv;
  mv3Velocity.y = d.y * inv;
  p.x += d.x;
  p.y += d.y;
  if (vertical) {
    // The turn is about the vertical axis: the rise needs no turning.
    tzVector3 raw{{{0.0f, 0.0f, 0.0f}}};
    f32 total = 0.0f;
    mpPoseTree->BlendRootTrans(raw, 1.0f, total);
    mv3Velocity.z = raw.z * inv;
    p.z += raw.z;
  }
  SetPosition(p);
}

void SkinAnimatedMovableNPC::AnimMove(float dt, bool vertical) {
  u16 turn = 0;
  if (mpPoseTree != nullptr) mpPoseTree->GetRootRot(turn);
  AnimTranslate(dt, vertical);
  maFacingDirection = static_cast<u16>(maFacingDirection + turn);
}

void SkinAnimatedMovableNPC::AnimMoveSeek(float dt, float turnSpeed, float turnFalloff, bool vertical) {
  const u16 facing = SeekDirection(maFacingDirection, maDesiredFacingDirection, turnSpeed, turnFalloff, dt);
  AnimTranslate(dt, vertical);
  maFacingDirection = facing;
}
