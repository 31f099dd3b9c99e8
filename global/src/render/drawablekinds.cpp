// The drawable kinds beside the plain model: models placed by their
// controller's pose, skinned models posed by theirs, shadow-volume models,
// and the developer's ball-model cycling.
#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/renderunit.h"
#include "global/src/render/projectedshadow.h"
#include "global/src/world/world.h"
#include "global/src/world/worldanim.h"
#if !TZ_RELEASE
#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/ball.h"
#include "global/src/world/stadium.h"
#endif

namespace {

// The play mode of an animation call's 32-bit mode.
ePlayMode PlayModeOf(u32 mode) { return static_cast<ePlayMode>(mode); }

}  // namespace

// ---- transform-animated models --------------------------------------------------------------

DrawableTmModel::DrawableTmModel(glModel* model, GLShadowVolume* shadowVolume, WorldAnimController* controller)
    : DrawableModel(model, shadowVolume, false), m_pAnimController(controller) {}

// The copy is built by placement new in a block from TZ_MALLOC, so it must not be released with a
// plain delete. Returns null when the allocation fails.
DrawableObject* DrawableTmModel::Clone() const {
  void* block = TZ_MALLOC(sizeof(DrawableTmModel), alignof(DrawableTmModel), false, "Rendering/Drawable Model Clone");
  if (block == nullptr) return nullptr;
  DrawableTmModel* copy = new (block) DrawableTmModel(*this);
  // Sets the visible flag whatever the original's state, so a clone of a hidden model is shown.
  copy->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_DYNAMIC;
  return copy;
}

// Reads the controller's accumulator at each draw, so the model follows whatever pose the
// controller holds then. Nothing is drawn without a controller or a pose.
void DrawableTmModel::Draw() {
  if (!g_bEnableDrawableTMModel) return;
  m_uObjectFlags |= DRAWABLE_FLAG_DYNAMIC;
  if (m_pAnimController == nullptr) return;
  const cPoseAccumulator* pose = m_pAnimController->m_pPoseAccumulator;
  // A pose without the bone places nothing.
  if (pose == nullptr || static_cast<int>(m_uAnimBoneIndex) >= pose->GetNumNodes()) return;
  // The bone's node matrix is used in place of the object's own world matrix, so moving the object
  // itself does not move the model.
  DrawModel(pose->GetNodeMatrix(static_cast<int>(m_uAnimBoneIndex)));
}

// The animation calls accept a model without a controller: the setters do nothing and the time
// reads as 0.
void DrawableTmModel::SetAnimation(char* name, u32 mode) {
  if (m_pAnimController != nullptr) m_pAnimController->SetAnimation(name, PlayModeOf(mode));
}
void DrawableTmModel::SetAnimationSpeed(float speed) {
  if (m_pAnimController != nullptr) m_pAnimController->m_fSpeed = speed;
}
float DrawableTmModel::GetAnimationTime() const {
  return m_pAnimController != nullptr ? m_pAnimController->GetAnimationTime() : 0.0f;
}
void DrawableTmModel::SetAnimationTime(float time) {
  if (m_pAnimController != nullptr) m_pAnimController->SetAnimationTime(time);
}

// ---- skinned models -----------------------------------------------------------------------

DrawableSkinModel::DrawableSkinModel(glModel* model, GLShadowVolume* shadowVolume, SkinnedAnimController* controller)
    : m_pModel(model), m_pShadowVolume(shadowVolume), m_pAnimController(controller) {}

// The controller supplies the skinned model for the chosen program and light, and each of its
// packets is duplicated before it is changed and attached. An unlit object passes a null light.
void DrawableSkinModel::Draw() {
  if (!g_bEnableDrawableSkinModel || m_pAnimController == nullptr) return;
  const World* world = m_pWorldContext;
  u32 program = UnlitProgram;
  const void* light = nullptr;
  if ((m_uObjectCreationFlags & eOC_NO_LIGHT) == 0) {
    program = LitProgram;
    if (world != nullptr) light = g_bSkinModelTextureLighting ? world->m_pIntensityData : world->m_pLightData;
  }
  glModel* model = m_pAnimController->GetSkinnedModel(program, light);
  if (model == nullptr) return;
  u32 handle = GL_MATRIX_INVALID;
  const bool ganged = m_pAnimController->m_bIsGanged != 0;
  if (ganged) {
    // One matrix serves all packets of a ganged model. Packets of other models keep the matrix
    // they came with.
    handle = glAllocMatrix();
    if (handle != GL_MATRIX_INVALID) glSetMatrix(handle, GetWorldMatrix());
  }
  for (u32 i = 0; i < model->numPackets; ++i) {
    glModelPacket* packet = glModelPacketDup(&model->packets[i], /*dupUserData=*/true);
    // A packet that cannot be duplicated is left out and the rest are still drawn.
    if (packet == nullptr) continue;
    if (ganged) packet->state.matrix = handle;
    if (g_bSkinModelTextureLighting) {
      packet->state.texture[GLTT_BumpLocal] = LightTexture;
      packet->state.texconfig = static_cast<u8>(packet->state.texconfig | (1u << GLTT_BumpLocal));
    }
    glViewAttachPacket(GLV_WorldShadowed, packet);
  }
}

void DrawableSkinModel::SetAnimation(char* name, u32 mode) {
  if (m_pAnimController != nullptr) m_pAnimController->SetAnimation(name, PlayModeOf(mode));
}
void DrawableSkinModel::SetAnimationSpeed(float speed) {
  if (m_pAnimController != nullptr) m_pAnimController->m_fSpeed = speed;
}
float DrawableSkinModel::GetAnimationTime() const {
  return m_pAnimController != nullptr ? m_pAnimController->GetAnimationTime() : 0.0f;
}
void DrawableSkinModel::SetAnimationTime(float time) {
  if (m_pAnimController != nullptr) m_pAnimController->SetAnimationTime(time);
}
// Returns 0 without a controller, so a caller that divides by the duration must test it first.
float DrawableSkinModel::GetAnimationDuration() const {
  return m_pAnimController != nullptr ? m_pAnimController->GetAnimationDuration() : 0.0f;
}

// ---- shadow-volume models ------------------------------------------------------------------

DrawableShadow::DrawableShadow(glModel* model) : m_pModel(model) {}

void DrawableShadow::Draw() {
  if (!g_bShadowVolumes) return;
  // A new matrix is allocated for each draw and filled from the object's present world matrix.
  const u32 handle = glAllocMatrix();
  if (handle != GL_MATRIX_INVALID) glSetMatrix(handle, GetWorldMatrix());
  RenderShadowModel(2, m_pModel, handle);
}

// ---- the developer's ball models -------------------------------------------------------------

#if !TZ_RELEASE
namespace {

// -1 means no ball has been chosen yet. The first step then lands on 0, and DrawBallModelName
// draws nothing until it has.
s32 s_BallModelIndex = -1;

// The alternative balls the stadium loaded.
int NumAlternativeBalls() {
  // Counting stops at the first zero hash, so the table must be filled from the front without
  // gaps.
  int count = 0;
  while (count < STADIUM_NUM_ALTERNATIVE_BALLS && g_AlternativeBallHashes[count] != 0) ++count;
  return count;
}

// Indexed by the same number as g_AlternativeBallHashes, so the two must keep the same order or
// the label names the wrong ball.
const char* const kAlternativeBallNames[STADIUM_NUM_ALTERNATIVE_BALLS] = {
    "gameplay/testball1", "gameplay/testball2", "gameplay/testball4", "gameplay/testball5"};

}  // namespace

void CycleBallModel() {
  const int count = NumAlternativeBalls();
  if (count == 0 || g_pBall == nullptr) return;
  // Wraps at the number of loaded balls: with three, the index runs 0, 1, 2, 0.
  s_BallModelIndex = (s_BallModelIndex + 1) % count;
  DrawableObject* old = g_pBall->m_pDrawableBall;
  // The old object is hidden before the assignment, while the ball still points to it; afterwards
  // only this local pointer reaches it here.
  if (old != nullptr) old->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
  g_pBall->AssignDrawableObject(g_AlternativeBallHashes[s_BallModelIndex]);
  DrawableObject* now = g_pBall->m_pDrawableBall;
  if (now != nullptr) {
    now->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE;
    // Carries the position over so that the new ball appears where the old one was. The matrix is
    // then marked out of date, or it would still hold the new object's earlier place.
    if (old != nullptr) now->m_translation = old->m_translation;
    now->m_worldMatrixUpToDate = 0;
  }
  g_tfDrawBallModelName.isActive = 1;
}

void DrawBallModelName() {
  if (g_pBall == nullptr || g_pBall->m_pDrawableBall == nullptr || s_BallModelIndex < 0) return;
  // A copy, so raising the label by 1.5 does not move the ball.
  tzVector3 at = g_pBall->m_pDrawableBall->m_translation;
  at.z += 1.5f;
  Draw3DDebugText(at, kAlternativeBallNames[s_BallModelIndex]);
}
#endif
