// The drawable character: grabs, blends, the pose of a read frame, the draw
// with its lighting, dirt, effects and shadow, and the effects table.
#include "global/src/render/drawablecharacter.h"

#include <cmath>
#include <cstring>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glskinmesh.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/character.h"
#include "global/src/ai/headtracking.h"
#include "global/src/ai/player.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/projectedshadow.h"
#include "global/src/render/renderunit.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"

// Turns a live figure into a render record and the record into draw calls. Grab copies a figure's
// state and pose, Blend mixes two records, and BuildPoseAfterRead evaluates the tree that came
// with a replay frame; the last two end in BuildMatrices, which needs position, facing and head
// angles to be set by then. SendToGl edits a duplicate of the character's model, attaches it to
// the view and then renders the projected shadow. A record's accumulator is made on first use,
// reused afterwards and deleted with the record. The table here is indexed by effect type, so its
// rows must keep the enum's order.
EffectsTexturing fxTexturing[eFXTex_Num] = {
    {GL_HANDLE_NONE, GLB_None, false, false},
    {glGetTexture("effects/fx_env_ice"), GLB_ScaledAdditive, false, false},
    {glGetTexture("effects/fx_env_fire"), GLB_ScaledAdditive, true, false},
    {glGetTexture("effects/fx_yellow_glow"), GLB_None, false, true},
    {glGetTexture("effects/fx_electrocution"), GLB_None, true, false},
};

EffectsTexturing* fxGetTexturing(eEffectsTextureType type) { return &fxTexturing[type]; }

bool g_bCharacterTextureLighting = true;
f32 g_fRadiusScale = 1.175f;
f32 tweakDirt = 0.0f;

cCharacter* DrawableCharacter::spRenderOnlyThisCharacter = nullptr;
bool DrawableCharacter::sSTSLighting = false;
bool DrawableCharacter::sShadowRenderingDisabled = false;

namespace {

// Angles are u16 with 65536 units to the full turn, so 16384 is a quarter turn and integer
// overflow is simply the wrap round the circle.
constexpr f32 kAngleToRadians = 6.2831853f / 65536.0f;
constexpr f32 kRadiansToAngle = 10430.378f;
// The key light of the cut-scenes.
constexpr f32 keyLightPitch = 0.55f;
constexpr f32 keyLightYaw = -0.7f;
// Morph channels a blend mixes.
constexpr u32 kBlendedMorphs = 6;
// The frustum test's radius: the big one's, everyone else's.
constexpr f32 kHulgarCullRadius = 4.0f;
constexpr f32 kCullRadius = 2.5f;
// The ground quad's side before the class's size factor.
constexpr f32 kShadowQuadSize = 1.125f;
// The diffuse level of a detail-textured effect.
constexpr u32 kEffectDiffuseLevel = 15;

#if !TZ_RELEASE
#define MD_CHAR_PROFILE(var, name) CProfileSample var(name)
#else
#define MD_CHAR_PROFILE(var, name) ((void)0)
#endif

#if TZ_RELEASE
// The shadow factors by class; every class from the first goalkeeper up takes the last row.
const drawablecharacter::ShadowScale shadowScale[FENNET_GOALIE + 1] = {
    {1.5f, 1.0f, 1.0f},     // SNOUTA
    {1.75f, 1.25f, 1.25f},  // FENNET
    {2.8f, 1.25f, 2.0f},    // HULGAR
    {1.5f, 1.0f, 1.0f},     // CLANGOS
    {1.5f, 1.0f, 1.0f},     // DRUBBLE
    {1.5f, 1.0f, 1.0f},     // BELMO
    {1.5f, 1.0f, 1.0f},     // VANTOR
    {1.75f, 1.25f, 1.25f},  // QUERRA
    {1.5f, 1.0f, 1.0f},     // NIBBET
    {2.0f, 1.25f, 1.5f},    // SKELVIN
    {1.5f, 1.0f, 1.0f},     // GRUMBO
    {1.5f, 1.0f, 1.0f},     // POKKO
    {1.75f, 1.25f, 1.25f},  // DERIVEV
    {1.75f, 1.25f, 1.25f},  // the goalkeepers and the mystery class
};
#else
// The character drawing's partition counter and the frame it counts in.
u32 s_uShadowFrame = 0;
bool s_bShadowFrameStarted = false;
int s_nShadowPartition = 0;

// Hands out 0, 1, 2 and so on in drawing order, and starts again at 0 on the first call of a new
// frame. The started flag covers the very first call, whose frame number could equal the initial
// 0.
int NextShadowPartition() {
  const u32 frame = glGetCurrentFrame();
  if (!s_bShadowFrameStarted || frame != s_uShadowFrame) {
    s_bShadowFrameStarted = true;
    s_uShadowFrame = frame;
    s_nShadowPartition = 0;
  }
  return s_nShadowPartition++;
}
#endif

// Tests the task manager first, so the answer is false while there is none.
bool InCutScene() {
  return tzTaskManager::m_pInstance != nullptr && CurrentGameState() == GAMESTATE_CUTSCENE;
}

// The first light record of a light set (a u32 count, then the records).
GLLightUserData* FirstLight(void* block) {
  u32 count = 0;
  std::memcpy(&count, glUserGetData(block), sizeof count);
  if (count == 0) return nullptr;
  // Points into the block itself, so writing through the result changes the light set and not a
  // copy of it.
  return reinterpret_cast<GLLightUserData*>(static_cast<u8*>(glUserGetData(block)) + sizeof(u32));
}

void Lerp(tzVector3& out, const tzVector3& a, const tzVector3& b, f32 w) {
  for (int k = 0; k < 3; ++k) out.e[k] = (1.0f - w) * a.e[k] + w * b.e[k];
}

}  // namespace

// ---- steps -------------------------------------------------------------------------------------

namespace drawablecharacter {

// The release table is indexed directly, so the class is clamped at both ends: a negative one
// takes the first row, and one past FENNET_GOALIE the last. A new class placed before
// FENNET_GOALIE needs its own row there and, unless the default suits it, a case in the switch.
ShadowScale ShadowScaleOf(s32 characterClass) {
#if TZ_RELEASE
  if (characterClass < 0) return shadowScale[SNOUTA];
  return shadowScale[characterClass >= FENNET_GOALIE ? static_cast<s32>(FENNET_GOALIE) : characterClass];
#else
  switch (characterClass) {
    case FENNET:
    case QUERRA:
      return ShadowScale{1.75f, 1.25f, 1.25f};
    case HULGAR:
      return ShadowScale{2.8f, 1.25f, 2.0f};
    case SKELVIN:
      return ShadowScale{2.0f, 1.25f, 1.5f};
    default:
      return ShadowScale{1.5f, 1.0f, 1.0f};
  }
#endif
}

f32 CullRadiusOf(s32 characterClass) { return characterClass == HULGAR ? kHulgarCullRadius : kCullRadius; }

// The u16 subtraction wraps and the s16 cast picks the shorter way. From 65000 to 500 the
// difference is 1036, so w = 0.5 gives 65518, not the 32750 of a plain average. A difference of
// exactly half a turn becomes -32768 and turns downwards.
u16 BlendAngle(u16 a, u16 b, f32 w) {
  const s16 difference = static_cast<s16>(static_cast<u16>(b - a));
  return static_cast<u16>(a + static_cast<s16>(w * static_cast<f32>(difference)));
}

// The level runs against the dirt: with no tweak, 0 gives 63, 51 gives 50 (50.4 cut off) and 255
// gives 0. The clamp comes before the cast because converting a negative float to an unsigned type
// is undefined.
u32 DirtLevel(u8 dirt) {
  f32 level = 63.0f * (1.0f - static_cast<f32>(dirt) / 255.0f - tweakDirt);
  // A dirt tweak past the character's clean share leaves it fully dirty.
  if (level < 0.0f) level = 0.0f;
  return static_cast<u8>(level);
}

// K is worked out once, on the first call, as about (0.652, -0.549, -0.523). Only x and y turn
// with the view, so z stays at about 0.523; a yaw of 0 gives (-0.652, 0.549, 0.523).
tzVector3 CutSceneLightDirection(f32 viewYaw) {
  // (1, 0, 0) turned about y by the pitch, then about z by the yaw.
  static const tzVector3 K = [] {
    const f32 x = std::cos(keyLightPitch), z = -std::sin(keyLightPitch);
    return tzVector3{x * std::cos(keyLightYaw), x * std::sin(keyLightYaw), z};
  }();
  const f32 c = std::cos(viewYaw), s = std::sin(viewYaw);
  return tzVector3{-(K.x * c - K.y * s), -(K.x * s + K.y * c), -K.z};
}

}  // namespace drawablecharacter

// ---- the record --------------------------------------------------------------------------------

DrawableCharacter::DrawableCharacter()
    : mVisible(true),
      mPosition{},
      mBip01Position{},
#if TZ_RELEASE
      mHeadPosition{},
#endif
      mHeight(0.0f),
      mVelocity{},
      mFacingDirection(0),
      mHeadSpin(0),
      mHeadTilt(0),
      mPoseTree(nullptr),
      mPoseAccumulator(nullptr),
      mEffectsTexturing(nullptr),
      mCharacter(nullptr),
      mGorath(nullptr),
      mDirt(0)
#if !TZ_RELEASE
      ,
      mState(0)
#endif
{
}

// mPoseTree is left alone: after a Grab it is still the live figure's tree.
DrawableCharacter::~DrawableCharacter() { delete mPoseAccumulator; }

void DrawableCharacter::RenderAllCharacters() { spRenderOnlyThisCharacter = nullptr; }
void DrawableCharacter::RenderOnlyOneCharacter(cCharacter* ch) { spRenderOnlyThisCharacter = ch; }

tzMatrix4 DrawableCharacter::WorldMatrix() const {
  tzMatrix4 m;
  tzMakeRotationMatrixZ(m, static_cast<f32>(mFacingDirection) * kAngleToRadians);
  m.SetTranslation(mPosition);
  return m;
}

// A null source leaves the record's present pose in place. The first real one creates the
// accumulator, and later ones are assigned over it, so the record keeps one object throughout.
void DrawableCharacter::TakeAccumulator(const cPoseAccumulator* source) {
  if (source == nullptr) return;
  if (mPoseAccumulator == nullptr)
    mPoseAccumulator = new cPoseAccumulator(*source);
  else
    *mPoseAccumulator = *source;
}

void DrawableCharacter::Grab(cCharacter& ch) {
  mCharacter = &ch;
  mGorath = nullptr;
  mPosition = ch.m_v3Position;
  mBip01Position = ch.GetJointPosition(ch.m_nBip01JointIndex);
#if TZ_RELEASE
  mHeadPosition = ch.GetJointPosition(ch.m_nHeadJointIndex);
#endif
  mHeight = mBip01Position.z;
  mVelocity = ch.m_v3Velocity;
  mFacingDirection = ch.m_aActualFacingDirection;
  if (ch.m_pHeadTrack != nullptr) {
    // The cast goes through s32 because a negative float cannot be converted straight to u16. A
    // spin of -100 is stored as 65436, and the head-tracking callback reads it back as -100.
    mHeadSpin = static_cast<u16>(static_cast<s32>(ch.m_pHeadTrack->m_fHeadSpin));
    mHeadTilt = static_cast<u16>(static_cast<s32>(ch.m_pHeadTrack->m_fHeadTilt));
  }
  mPoseTree = ch.m_pPoseTree;
  mVisible = true;
  // Scales a 0 to 1 fraction to a byte, cutting off the remainder: 0.5 becomes 127.
  mDirt = static_cast<u8>(255.0f * ch.m_Dirt);
#if !TZ_RELEASE
  if (mPoseTree == nullptr) tzBreak();
#endif
  TakeAccumulator(ch.m_pPoseAccumulator);
  // A character without an effect gets the table's first entry, whose missing texture makes
  // SendToGl treat it as no effect.
  mEffectsTexturing = ch.m_pEffectsTexturing != nullptr ? ch.m_pEffectsTexturing : fxGetTexturing(eFXTex_Nothing);
#if !TZ_RELEASE
  mState = ch.GetDebugValue();
#endif
}

void DrawableCharacter::Grab(SkinAnimatedMovableNPC& npc) {
  // With no character, BuildMatrices turns to mGorath for the head joint, GetBallPosition returns
  // the origin and GetAnimController returns null.
  mCharacter = nullptr;
  if (npc.GetSkinAnimatedNPC_Type() == SkinAnimatedNPC_GORATH) mGorath = static_cast<Gorath*>(&npc);
  mPosition = npc.mv3Position;
  // Takes the height from the root node of the figure's present pose, or 0 when it has no
  // accumulator.
  mHeight = npc.mpPoseAccumulator != nullptr ? npc.mpPoseAccumulator->GetNodeMatrix(0).GetTranslation().z : 0.0f;
  mVelocity = tzVector3{0.0f, 0.0f, 0.0f};
  mFacingDirection = npc.maFacingDirection;
  mHeadSpin = static_cast<u16>(static_cast<s32>(npc.GetHeadSpin()));
  mHeadTilt = static_cast<u16>(static_cast<s32>(npc.GetHeadTilt()));
  mPoseTree = npc.mpPoseTree;
  mVisible = npc.mbIsVisible;
  mDirt = 0;
#if !TZ_RELEASE
  if (mPoseTree == nullptr) tzBreak();
#endif
  TakeAccumulator(npc.mpPoseAccumulator);
  mEffectsTexturing = nullptr;
#if !TZ_RELEASE
  mState = npc.GetDebugState();
#endif
}

void DrawableCharacterHeadTrackCallback(std::uintptr_t userData, std::uintptr_t, cPoseAccumulator* accumulator,
                                        unsigned joint, int) {
  const DrawableCharacter* record = reinterpret_cast<const DrawableCharacter*>(userData);
  if (record == nullptr || accumulator == nullptr) return;
  // The s16 step restores the sign, so 65436 turns the head by -100 units and not almost a full
  // turn the other way.
  CalcHeadTrackMatrix(static_cast<f32>(static_cast<s16>(record->mHeadSpin)),
                      static_cast<f32>(static_cast<s16>(record->mHeadTilt)), *accumulator, static_cast<int>(joint));
}

// Needs an accumulator; both callers make sure of one before they get here.
void DrawableCharacter::BuildMatrices() {
  int head = -1;
  if (mCharacter != nullptr)
    head = mCharacter->m_nHeadJointIndex;
  else if (mGorath != nullptr)
    head = mGorath->mnHeadJointIndex;
  // A joint index past the end of this pose switches head tracking off, so the hook is not set on
  // a node that does not exist.
  if (head >= mPoseAccumulator->GetNumNodes()) head = -1;
  if (head >= 0)
    mPoseAccumulator->SetBuildNodeMatrixCallback(head, DrawableCharacterHeadTrackCallback,
                                                 reinterpret_cast<std::uintptr_t>(this), 0);
  mPoseAccumulator->BuildNodeMatrices(WorldMatrix());
  // The hook holds a pointer to this record, so it is taken off once the matrices are built and
  // cannot be called later with a record that has gone.
  if (head >= 0) mPoseAccumulator->SetBuildNodeMatrixCallback(head, nullptr, 0, 0);
}

// Only for a record whose tree was read with it. After a Grab, mPoseTree still belongs to the live
// figure, and this would delete it from under its owner. A second call does nothing, because the
// tree pointer is null by then.
void DrawableCharacter::BuildPoseAfterRead() {
#if !TZ_RELEASE
  if (mPoseTree == nullptr) tzBreak();
#endif
  if (mPoseTree == nullptr || mPoseAccumulator == nullptr) return;
  // Clears the channels first, so the tree's full-weight evaluation does not add to an older pose.
  mPoseAccumulator->InitAccumulators();
  mPoseTree->Evaluate(1.0f, *mPoseAccumulator);
  BuildMatrices();
  delete mPoseTree;
  mPoseTree = nullptr;
}

// The target must be a third record, neither a nor b, because its accumulator is cleared before
// the sources are read. Positions and angles are mixed by weight, while the figure, dirt and
// effect cannot be and come from a. The result is visible only when both sources are.
void DrawableCharacter::Blend(const float* blend, const DrawableCharacter& a, const DrawableCharacter& b) {
  const f32 w = blend[0];
  mVisible = a.mVisible && b.mVisible;
  Lerp(mPosition, a.mPosition, b.mPosition, w);
  Lerp(mBip01Position, a.mBip01Position, b.mBip01Position, w);
#if TZ_RELEASE
  Lerp(mHeadPosition, a.mHeadPosition, b.mHeadPosition, w);
#endif
  mFacingDirection = drawablecharacter::BlendAngle(a.mFacingDirection, b.mFacingDirection, w);
  mHeadSpin = drawablecharacter::BlendAngle(a.mHeadSpin, b.mHeadSpin, w);
  mHeadTilt = drawablecharacter::BlendAngle(a.mHeadTilt, b.mHeadTilt, w);
  mCharacter = a.mCharacter;
  mGorath = a.mGorath;
  mDirt = a.mDirt;
  mEffectsTexturing = a.mEffectsTexturing;
#if !TZ_RELEASE
  mState = a.mState;
#endif
  // A blended record has no tree, so BuildPoseAfterRead leaves it alone.
  mPoseTree = nullptr;

  const cPoseAccumulator* pa = a.mPoseAccumulator;
  // The pose of a is required and that of b optional. Without a's, the placement above is blended
  // but the accumulator is not touched.
  if (pa == nullptr) return;
  if (mPoseAccumulator == nullptr) mPoseAccumulator = new cPoseAccumulator(pa->GetBaseSHierarchy(), false, true);
  cPoseAccumulator& acc = *mPoseAccumulator;
  acc.InitAccumulators();
  const cPoseAccumulator* pb = b.mPoseAccumulator;
  int nodes = acc.GetNumNodes();
  // Takes the smallest node count among the target and the sources, so n is in range for all of
  // them.
  if (pa->GetNumNodes() < nodes) nodes = pa->GetNumNodes();
  if (pb != nullptr && pb->GetNumNodes() < nodes) nodes = pb->GetNumNodes();
  // At blend 0.25, a gets a share of 0.75 and b 0.25.
  const f32 wa = 1.0f - w, wb = w;
  for (int n = 0; n < nodes; ++n) {
    const RotAccum& ra = pa->GetRotAccum(n);
    // Rotations carry the weight they gathered in their source, and the share is scaled by it. At
    // blend 0.25, with gathered weights of 1.0 in a and 0.5 in b, the weights passed are 0.75 and
    // 0.125. Translations and scales below use the plain shares.
    acc.BlendRotAroundZ(n, ra.rotAroundZ, ra.rotAroundZAccumulatedWeight * wa);
    if (pb != nullptr) {
      const RotAccum& rb = pb->GetRotAccum(n);
      acc.BlendRotAroundZ(n, rb.rotAroundZ, rb.rotAroundZAccumulatedWeight * wb);
    }
    acc.BlendRot(n, ra.q, ra.quatAccumulatedWeight * wa, false);
    if (pb != nullptr) acc.BlendRot(n, pb->GetRotAccum(n).q, pb->GetRotAccum(n).quatAccumulatedWeight * wb, false);
    acc.BlendTrans(n, pa->GetTransAccum(n).t, wa, false);
    if (pb != nullptr) acc.BlendTrans(n, pb->GetTransAccum(n).t, wb, false);
    acc.BlendScale(n, pa->GetScaleAccum(n).s, wa, false);
    if (pb != nullptr) acc.BlendScale(n, pb->GetScaleAccum(n).s, wb, false);
  }
  for (u32 m = 0; m < kBlendedMorphs && m < POSE_NUM_MORPH_WEIGHTS; ++m) {
    // A missing b counts as 0, so the morph fades: 0.8 in a at blend 0.25 gives 0.6, and 0.7 when
    // b holds 0.4.
    const f32 value = pa->GetMorphWeight(m) * wa + (pb != nullptr ? pb->GetMorphWeight(m) : 0.0f) * wb;
    acc.AddMorphWeight(m, value);
  }
  BuildMatrices();
}

tzVector3 DrawableCharacter::GetBallPosition() const {
  // The class test must come before the cast below, since only classes from PLAYER up are treated
  // as cPlayer. The node matrix read at the end is the one from the last build or grab.
  if (mCharacter == nullptr || mPoseAccumulator == nullptr || mCharacter->GetClassType() < PLAYER)
    return tzVector3{0.0f, 0.0f, 0.0f};
  const int joint = static_cast<const cPlayer*>(mCharacter)->m_nBallJointIndex;
  if (joint < 0 || joint >= mPoseAccumulator->GetNumNodes()) return tzVector3{0.0f, 0.0f, 0.0f};
  return mPoseAccumulator->GetNodeMatrix(joint).GetTranslation();
}

cPN_SAnimController* DrawableCharacter::GetAnimController() const {
  // Asks the live character, so the answer is its controller at the time of the call, not at the
  // time of the grab.
  return mCharacter != nullptr ? mCharacter->m_pCurrentAnimController : nullptr;
}

// ---- drawing ---------------------------------------------------------------------------------------

void DrawableCharacter::SendToGl(cCharacter& ch) {
  const EffectsTexturing* fx = mEffectsTexturing;
  // An entry without a texture counts as no effect, so the code below needs to test only the
  // pointer.
  if (fx != nullptr && fx->m_uTexture == GL_HANDLE_NONE) fx = nullptr;
  World* world = WorldManager::s_World;
  GLSkinMesh* mesh = ch.GetSkinMesh();
  if (mesh == nullptr || mesh->pModel == nullptr) return;

  void* light = nullptr;
  if (world != nullptr) light = g_bCharacterTextureLighting ? world->m_pIntensityData : world->m_pLightData;
  // A detail effect puts its texture in the slot the dirt map uses, so it takes the program
  // without dirt.
  const u32 program = fx != nullptr && fx->m_bDetail ? CharacterProgram : CharacterDirtProgram;
  {
    MD_CHAR_PROFILE(prepare, "Prepare to Render");
    mesh->PrepareToRender(program, nullptr);
  }

  const bool cutScene = InCutScene();
  u32 ramp = world != nullptr ? world->m_PlayerLightRamp : GL_HANDLE_NONE;
  if (world != nullptr) {
    // The super-shot lighting is tested first and wins over the cut-scene's; it needs texture
    // lighting to be on as well.
    if (g_bCharacterTextureLighting && sSTSLighting) {
      light = world->m_pSTSIntensity;
      ramp = world->m_STSLightRamp;
    } else if (cutScene) {
      light = world->m_pPlayerNISLightData;
      ramp = world->m_PlayerNISLightRamp;
      if (light != nullptr) {
        tzVector3 view{1.0f, 0.0f, 0.0f};
        cCameraManager::GetViewVector(view);
        // The yaw is rounded to angle units and turned back into radians below. A result of 32768
        // wraps to -32768, which is the same direction.
        const s16 yaw = static_cast<s16>(static_cast<s32>(std::atan2(view.y, view.x) * kRadiansToAngle));
        if (GLLightUserData* key = FirstLight(light))
          key->worldPosition = drawablecharacter::CutSceneLightDirection(static_cast<f32>(yaw) * kAngleToRadians);
      }
    }
  }

  void* enviro = nullptr;
  if (fx != nullptr && fx->m_bEnviro) enviro = glUserAlloc(GLUD_NoRasterizedAlpha, 0, /*resource=*/false);
  void* specular = world != nullptr ? world->m_pSpecularData : nullptr;

  // The packets are edited per character below, so the work is done on a duplicate and the mesh's
  // own model keeps its state.
  glModel* model = glModelDup(mesh->pModel, /*dupUserData=*/true);
  if (model == nullptr) return;

  bool visible = true;
  // Cut-scenes skip the frustum test and draw the character regardless. The sphere is centred on
  // the record's pelvis, and a failed test drops the model but not the shadow.
  if (!cutScene && world != nullptr) {
    tzMatrix4 sphere;
    sphere.SetIdentity();
    sphere.SetTranslation(mBip01Position);
    visible = world->IsSphereInFrustum(sphere, drawablecharacter::CullRadiusOf(ch.m_eCharacterClass));
  }

  if (visible) {
    constexpr u8 kBumpLocalBit = 1u << GLTT_BumpLocal;
    constexpr u8 kDetailBit = 1u << GLTT_Detail;
    for (u32 i = 0; i < model->numPackets; ++i) {
      glModelPacket& packet = model->packets[i];
      if (light != nullptr) glUserAttach(light, &packet, /*resource=*/false);
      if (specular != nullptr && (packet.state.texconfig & GLTT_Gloss_bit) != 0)
        glUserAttach(specular, &packet, /*resource=*/false);
      if (g_bCharacterTextureLighting) {
        packet.state.texture[GLTT_BumpLocal] = ramp;
        packet.state.texconfig = static_cast<u8>(packet.state.texconfig | kBumpLocalBit);
      }
      if (fx != nullptr) {
        // A blended effect also stops writing depth. Freeze and fire take this path; star and
        // electrocution have GLB_None and keep the packet's blending and depth state.
        if (fx->m_eBlendMode != GLB_None) {
          glSetRasterState(packet.state.raster, GLS_AlphaBlend, fx->m_eBlendMode);
          glSetRasterState(packet.state.raster, GLS_DepthWrite, 0);
        }
        if (fx->m_bDetail) {
          packet.state.texture[GLTT_Detail] = fx->m_uTexture;
          packet.state.texconfig = static_cast<u8>(packet.state.texconfig | kDetailBit);
          glSetTextureState(packet.state.texturestate, GLTS_DiffuseLevel, kEffectDiffuseLevel);
        } else {
          packet.state.texture[GLTT_Diffuse] = fx->m_uTexture;
        }
        if (enviro != nullptr) glUserAttach(enviro, &packet, /*resource=*/false);
      }
      // The dirt map.
      if ((packet.state.texconfig & kDetailBit) != 0 && (fx == nullptr || !fx->m_bDetail))
        glSetTextureState(packet.state.texturestate, GLTS_DiffuseLevel, drawablecharacter::DirtLevel(mDirt));
    }
    const bool swap = ch.m_uNormalTextureID != ch.m_uSwapTextureID;
    // The texture swap must be in force while the blink and the attach run, and is cleared
    // straight after so that it does not reach the next character.
    if (swap) gl_ModifyAddMapping(GLMod_DiffuseTex, ch.m_uNormalTextureID, ch.m_uSwapTextureID);
    ch.PerformBlinking(mesh, model);
    glViewAttachModel(GLV_Characters, model);
    if (swap) gl_ModifyClearLastMapping();
  }

  // The shadow, in view or not.
  if (sShadowRenderingDisabled || world == nullptr || world->m_pShadowLight == nullptr) return;
  const drawablecharacter::ShadowScale scale = drawablecharacter::ShadowScaleOf(ch.m_eCharacterClass);
  // The caster is a second duplicate, so the full diffuse level set on it does not disturb the
  // model already attached to the view.
  glModel* caster = glModelDupNoStreams(model, /*dupUserData=*/true, /*resource=*/false);
  if (caster == nullptr) return;
  for (u32 i = 0; i < caster->numPackets; ++i)
    glSetTextureState(caster->packets[i].state.texturestate, GLTS_DiffuseLevel, GL_TEXTURE_LEVEL_MAX);
  ProjectedShadowParams params;
  const tzVector3& at = world->m_pShadowLight->m_v3Position;
  params.vLight = tzVector4{{{at.x, at.y, at.z, 1.0f}}};
  params.vPosition = mBip01Position;
  // For HULGAR the radius is 1.175 * 2.8 = 3.29 and each side of the quad 1.125 * 1.25 = 1.40625.
  params.fRadius = g_fRadiusScale * scale.fRadius;
  params.pModel = caster;
  params.fWidth = kShadowQuadSize * scale.fSize;
  params.fHeight = kShadowQuadSize * scale.fSize;
  params.fScalar = scale.fScalar;
#if TZ_RELEASE
  params.nPartitionIndex = GetShadowPartitionIndex();
#else
  // Reached only after the early returns above, so a character that casts no shadow uses up no
  // partition.
  params.nPartitionIndex = NextShadowPartition();
#endif
  {
    MD_CHAR_PROFILE(into, "Render into shadow");
    // The shadow texture has to be filled before the projection below can draw with it; both calls
    // take the same params and so the same partition.
    RenderCharacterIntoTexture(params);
  }
  {
    MD_CHAR_PROFILE(projected, "Render proj shadow");
    RenderProjectedShadow(params);
  }
}
