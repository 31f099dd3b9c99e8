// Drawable objects: the base and its transform rule, the model bounds, Fresnel
// alpha, and the drawing of a model with its lighting, specular, fog,
// translucency, environment, crowd and big-screen state.  The other kinds are
// in drawablekinds.cpp, the planar shadows and the blobs in planarshadow*.cpp.
#include "global/src/render/drawableobject.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gamerender/jumbotron.h"
#include "global/src/glapp/glapp.h"
#include "global/src/render/planarshadow.h"
#include "global/src/render/renderunit.h"
#include "global/src/world/world.h"
#include "sdk/os/os.h"

// When false, DrawModel returns at once, so the ball's shadow and the planar shadows it would have
// drawn are missing too.
bool g_bEnableDrawableModel = true;
// Selects the kind of light data in DrawModel: the context's m_pIntensityData together with a ramp
// texture when true, its m_pLightData without the ramp when false.
bool g_bModelTextureLighting = true;
bool g_bLightDynamicObjects = true;
// This switch and the next one drop whole objects, not just their lighting: DrawModel returns for
// any lit or shiny object when the matching switch is off.
bool g_bDrawLitObjects = true;
bool g_bDrawSpecularObjects = true;
bool g_bCalculateFresnel = true;
// When false, an object marked for a planar shadow is itself not drawn, along with its shadow.
bool g_bDrawObjectsWithPlanarShadows = true;
bool g_bEnableDrawableTMModel = true;
bool g_bEnableDrawableSkinModel = true;
bool g_bSkinModelTextureLighting = true;
#if !TZ_RELEASE
bool g_bTweakingBall = false;
#endif
bool g_bShadowVolumes = false;
bool DrawableModel::sbBallShadowDisabled = false;

namespace {

// Bytes of a position stream of floats; any other stride holds three signed
// 16-bit values with 7 fractional bits.
constexpr u32 kFloatPositionStride = 12;
// A stored value of 320 becomes 320 / 128 = 2.5.
constexpr f32 kFixedPositionScale = 1.0f / 128.0f;
// The alpha byte of an RGBA colour.
constexpr u32 kAlphaByte = 3;
// The product is truncated to a byte, so the extra half lets values just below 1 still reach 255;
// exactly 1 gives 255.5, which is clamped.
constexpr f32 kAlphaScale = 255.5f;

// The packet's stream of a kind, or null.
const glModelStream* FindStream(const glModelPacket& packet, u8 id) {
  // A missing table, a missing kind and a stream without an address all come back as null, so
  // callers need a single test.
  if (packet.streams == nullptr) return nullptr;
  for (u32 s = 0; s < packet.numStreams; ++s)
    if (packet.streams[s].id == id && packet.streams[s].address != nullptr) return &packet.streams[s];
  return nullptr;
}

// Vertex v of a position stream.
tzVector3 ReadPosition(const glModelStream& stream, u32 v) {
  const u8* at = static_cast<const u8*>(stream.address) + std::size_t(v) * stream.stride;
  if (stream.stride == kFloatPositionStride) {
    f32 p[3];
    // Copying the bytes out avoids any demand on the alignment of the stream.
    std::memcpy(p, at, sizeof p);
    return tzVector3{p[0], p[1], p[2]};
  }
  s16 p[3];
  std::memcpy(p, at, sizeof p);
  return tzVector3{p[0] * kFixedPositionScale, p[1] * kFixedPositionScale, p[2] * kFixedPositionScale};
}

void Extend(DrawableObject::AABBDimensions& box, const tzVector3& p, bool first) {
  // The first point sets both corners. Growing from a zeroed box instead would always include the
  // origin: points with x from 5 to 9 would report a minimum of 0.
  if (first) {
    box.mMin = p;
    box.mMax = p;
    return;
  }
  if (p.x < box.mMin.x) box.mMin.x = p.x;
  if (p.y < box.mMin.y) box.mMin.y = p.y;
  if (p.z < box.mMin.z) box.mMin.z = p.z;
  if (p.x > box.mMax.x) box.mMax.x = p.x;
  if (p.y > box.mMax.y) box.mMax.y = p.y;
  if (p.z > box.mMax.z) box.mMax.z = p.z;
}

// The matrix behind a packet's handle; the identity for a handle that names none.
tzMatrix4 PacketMatrix(const glModelPacket& packet) {
  tzMatrix4 m;
  m.SetIdentity();
  if (packet.state.matrix != GL_MATRIX_INVALID) glGetMatrix(packet.state.matrix, m);
  return m;
}

#if !TZ_RELEASE
// A profile section over a scope.
class ProfileScope {
public:
  // Tying the section to a scope closes it on every early return. Copying is deleted because a
  // copy would stop the profile twice.
  explicit ProfileScope(const char* name) { CProfileManager::Start_Profile(name); }
  ~ProfileScope() { CProfileManager::Stop_Profile(); }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;
};
#define MD_DRAW_PROFILE(var, name) ProfileScope var(name)
#else
// Expands to an empty statement, so the semicolon after each use stays valid when profiling is
// compiled out.
#define MD_DRAW_PROFILE(var, name) ((void)0)
#endif

// What one model draw attaches to each of its packets.
struct PacketSetup {
  // A null pointer or GL_HANDLE_NONE means the item is left out, so a failed user data allocation
  // in DrawModel drops that effect and the object is still drawn.
  void* noFog = nullptr;
  void* translucent = nullptr;
  void* environment = nullptr;
  void* light = nullptr;
  bool lit = false;
  bool specular = false;
  u32 program = GL_HANDLE_NONE;
  u32 rampTexture = GL_HANDLE_NONE;
  u32 diffuse = GL_HANDLE_NONE;   // a texture replacing the packets' own, or none
  eGLView view = GLV_Shadowed;
};

// Step 13 of the draw for one packet.
void PreparePacket(glModelPacket& packet, const PacketSetup& setup, const World* world) {
  // The replacement needs its bit in texconfig as well as the handle, since the packet may not
  // have had a diffuse texture of its own.
  if (setup.diffuse != GL_HANDLE_NONE) {
    packet.state.texture[GLTT_Diffuse] = setup.diffuse;
    packet.state.texconfig = static_cast<u8>(packet.state.texconfig | GLTT_Diffuse_bit);
  }
  if (setup.noFog != nullptr) glUserAttach(setup.noFog, &packet, /*resource=*/false);
  if (setup.translucent != nullptr) glUserAttach(setup.translucent, &packet, false);
  if (setup.environment != nullptr) {
    glUserAttach(setup.environment, &packet, false);
    // Works on the packet's matrix, so DrawModel must store the matrix in the packet before
    // calling this function.
    Fresnelify(&packet, setup.view);
  }
  packet.state.program = setup.program;
  if (setup.lit) {
    if (setup.light != nullptr) glUserAttach(setup.light, &packet, false);
    constexpr u8 kBumpLocalBit = 1u << GLTT_BumpLocal;
    // The ramp only fills an empty slot: a packet that already has a texture there keeps it.
    if (g_bModelTextureLighting && (packet.state.texconfig & kBumpLocalBit) == 0) {
      packet.state.texture[GLTT_BumpLocal] = setup.rampTexture;
      packet.state.texconfig = static_cast<u8>(packet.state.texconfig | kBumpLocalBit);
    }
  }
  // Specular data is requested separately for each packet, and only for those with a gloss
  // texture.
  if (setup.specular && world != nullptr && (packet.state.texconfig & GLTT_Gloss_bit) != 0) {
    void* custom = world->GetCustomSpecularData(&packet, /*permanent=*/false);
    if (custom != nullptr) glUserAttach(custom, &packet, false);
  }
}

}  // namespace

// ---- the base ------------------------------------------------------------------------

DrawableObject::DrawableObject()
    : m_worldMatrixUpToDate(1),
      m_orientation{{{0.0f, 0.0f, 0.0f, 1.0f}}},
      m_translation{{{0.0f, 0.0f, 0.0f}}},
      m_scale(1.0f),
      m_translucency(1.0f),
      m_uObjectCreationFlags(0),
      m_pWorldContext(nullptr),
      m_uObjectFlags(DRAWABLE_FLAG_VISIBLE) {
  // The identity agrees with the unit rotation, zero translation and scale of 1 above, which is
  // why the matrix can start out marked as up to date.
  m_worldMatrix.SetIdentity();
}

void DrawableObject::GetAABBDimensions(AABBDimensions& out) const { out = AABBDimensions{}; }

const tzMatrix4& DrawableObject::GetWorldMatrix() const {
  // The matrix is rebuilt only on demand, so code that changes rotation, translation or scale must
  // clear m_worldMatrixUpToDate or the old matrix is returned. With scale 2 and translation 10, a
  // point at x = 1 goes to 2 * 1 + 10 = 12; the reverse order would give 22.
  if (!m_worldMatrixUpToDate) {
    // Row vectors: scale, then rotate, then translate.
    tzMatrix4 rotation;
    tzQuatToMatrix(rotation, m_orientation);
    rotation.SetTranslation(m_translation);
    tzMatrix4 scale;
    tzMakeScaleMatrix(scale, m_scale, m_scale, m_scale);
    tzMultMatrices(m_worldMatrix, scale, rotation);
    m_worldMatrixUpToDate = 1;
  }
  return m_worldMatrix;
}

// ---- bounds ------------------------------------------------------------------------------

void GetModelAABBDimensions(const glModel* model, DrawableObject::AABBDimensions& out) {
  out = DrawableObject::AABBDimensions{};
  if (model == nullptr) return;
  // Kept across packets, so one box covers the whole model. It is in the model's own space, as no
  // matrix is applied.
  bool first = true;
  for (u32 i = 0; i < model->numPackets; ++i) {
    const glModelPacket& packet = model->packets[i];
    // Positions are the packet's first stream.
    if (packet.numStreams == 0 || packet.streams == nullptr || packet.streams[0].address == nullptr) continue;
    const glModelStream& positions = packet.streams[0];
    const u16* indices = dlGetIndices(packet.indexBuffer);
    for (u32 k = 0; k < packet.numVertices; ++k) {
      // Without an index list the vertices are taken in stream order. A vertex named more than
      // once is simply measured again.
      const u32 v = indices != nullptr ? indices[k] : k;
      Extend(out, ReadPosition(positions, v), first);
      first = false;
    }
  }
  out.mDim = tzVector3{out.mMax.x - out.mMin.x, out.mMax.y - out.mMin.y, out.mMax.z - out.mMin.z};
}

// ---- Fresnel alpha ---------------------------------------------------------------------------

void Fresnelify(glModelPacket* packet, eGLView view) {
  if (packet == nullptr) return;
  MD_DRAW_PROFILE(section, "Fresnel");
  // Only the low byte of the gloss level counts. The glossier the packet, the lower the exponent
  // chosen below, and above the maximum its alpha is left as it was.
  const f32 gloss =
      static_cast<f32>(glGetTextureState(packet->state.texturestate, GLTS_GlossLevel) & 0xFFu) / FRESNEL_GLOSS_SCALE;
  if (gloss > FRESNEL_MAX_GLOSS) return;
  const int exponent = gloss > FRESNEL_EXPONENT_2_ABOVE ? 2 : (gloss > FRESNEL_EXPONENT_3_ABOVE ? 3 : 4);
  // A packet without either stream has nothing to read or write.
  const glModelStream* normals = FindStream(*packet, GLStream_Normal);
  const glModelStream* colours = FindStream(*packet, GLStream_Colour);
  if (normals == nullptr || colours == nullptr) return;

  tzMatrix4 viewMatrix, toView, inverse, n;
  glViewGetViewMatrix(view, viewMatrix);
  tzMultMatrices(toView, PacketMatrix(*packet), viewMatrix);
  // The transposed inverse keeps normals perpendicular to the surface under uneven scaling. A
  // matrix that cannot be inverted ends the call before any alpha is written.
  if (!tzInvertMatrix(inverse, toView)) return;
  tzTransposeMatrix(n, inverse);

  const u16* indices = dlGetIndices(packet->indexBuffer);
  u8* colourBase = static_cast<u8*>(colours->address);
  u32 highest = 0;
  for (u32 k = 0; k < packet->numVertices; ++k) {
    const u32 v = indices != nullptr ? indices[k] : k;
    const s8* normal = reinterpret_cast<const s8*>(static_cast<const u8*>(normals->address) + std::size_t(v) * normals->stride);
    const f32 x = normal[0] * FRESNEL_NORMAL_SCALE, y = normal[1] * FRESNEL_NORMAL_SCALE, z = normal[2] * FRESNEL_NORMAL_SCALE;
    // Only the view-space z of the normal is needed, so one column of the matrix is enough.
    f32 d = x * n.e2[0][2] + y * n.e2[1][2] + z * n.e2[2][2];
    // Normals turned away from the viewer count as edge-on, which gives them the full alpha of
    // 255.
    if (d < 0.0f) d = 0.0f;
    f32 f = 1.0f - d;
    f32 power = f;
    // For d = 0.5 and exponent 3 the power is 0.125, and 0.125 * 255.5 = 31.9 is stored as 31. A
    // normal with d = 1 gives 0.
    for (int e = 1; e < exponent; ++e) power *= f;
    f32 alpha = power * kAlphaScale;
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 255.0f) alpha = 255.0f;
    // Written straight into the stream's own memory; the other three colour bytes are kept.
    colourBase[std::size_t(v) * colours->stride + kAlphaByte] = static_cast<u8>(alpha);
    if (v > highest) highest = v;
  }
  // The graphics processor reads the stream from memory: write it back.
  if (packet->numVertices > 0) DCStoreRange(colourBase, (std::size_t(highest) + 1) * colours->stride);
}

// ---- models -----------------------------------------------------------------------------

DrawableModel::DrawableModel(glModel* model, GLShadowVolume* shadowVolume, bool vertexAnimated)
    : m_pModel(model), m_pShadowVolume(shadowVolume), m_bVertexAnimated(vertexAnimated ? 1 : 0) {}

DrawableObject* DrawableModel::Clone() const {
  void* block = TZ_MALLOC(sizeof(DrawableModel), alignof(DrawableModel), false, "Rendering/Drawable Model Clone");
  if (block == nullptr) return nullptr;
  DrawableModel* copy = new (block) DrawableModel(*this);
  // A clone is always visible and dynamic, whatever the source was, so DrawModel gives it the
  // object light ramp and g_bLightDynamicObjects applies to it. Null comes back when the
  // allocation fails.
  copy->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_DYNAMIC;
  return copy;
}

void DrawableModel::Draw() { DrawModel(GetWorldMatrix()); }

eGLView DrawableModel::ChooseView() const {
  // Camera space overrides everything. Below it the later tests win: an unshadowed skybox object
  // goes to the skybox view, and the particles flag beats both.
  if ((m_uObjectFlags & DRAWABLE_FLAG_CAMERA_SPACE) != 0) return GLV_CameraSpace;
  eGLView view = GLV_Shadowed;
  if ((m_uObjectCreationFlags & eOC_UNSHADOWED) != 0) view = GLV_Unshadowed;
  if ((m_uObjectCreationFlags & eOC_SKYBOX) != 0) view = GLV_Skybox;
  if ((m_uObjectFlags & DRAWABLE_FLAG_PARTICLES) != 0) view = GLV_Particles;
  return view;
}

void DrawableModel::GetAABBDimensions(AABBDimensions& out) const { GetModelAABBDimensions(m_pModel, out); }

// Runs from cheap rejections, through gathering the shared PacketSetup and duplicating the model,
// to preparing each packet and attaching the result. The shadow calls sit inside this path, so an
// object rejected early casts none of them.
void DrawableModel::DrawModel(const tzMatrix4& world) {
  MD_DRAW_PROFILE(section, "DrawModel");
  if (!g_bEnableDrawableModel || m_pModel == nullptr) return;
  if (m_bRenderPlanarShadow && !g_bDrawObjectsWithPlanarShadows) return;
  const u32 creation = m_uObjectCreationFlags;
  const bool dynamic = (m_uObjectFlags & DRAWABLE_FLAG_DYNAMIC) != 0;
  const bool ball = m_pModel->id == BallModelID;
  const World* context = m_pWorldContext;

  PacketSetup setup;
  if ((creation & eOC_NO_FOG) != 0) setup.noFog = glAppGetNoFogUserData();
  if ((creation & eOC_TRANSLUCENCY_FLAGS) != 0) {
    // A fully transparent object ends here, before any allocation. A translucency of exactly 1
    // needs no user data, so the packets stay as they are.
    if (m_translucency == 0.0f) return;
    if (m_translucency != 1.0f) {
      setup.translucent = glUserAlloc(GLUD_Translucent, sizeof(f32), /*resource=*/false);
      if (setup.translucent != nullptr) std::memcpy(glUserGetData(setup.translucent), &m_translucency, sizeof(f32));
    }
  }
  setup.view = ChooseView();

  const bool crowd = (creation & eOC_CROWD) != 0;
  const u32 litProgram = crowd ? LitCrowdProgram : LitProgram;
  const u32 unlitProgram = crowd ? UnlitCrowdProgram : UnlitProgram;

  if (context != nullptr) {
    setup.rampTexture = dynamic ? context->m_ObjectLightRamp : context->m_WorldLightRamp;
    // The ball takes the player ramp whether it is dynamic or not.
    if (ball) setup.rampTexture = context->m_PlayerLightRamp;
  }
  // The dynamic switch affects dynamic objects only; static ones are lit unless their creation
  // flags forbid it. An object left unlit here is still drawn, with the unlit program.
  setup.lit = (creation & eOC_NO_LIGHT) == 0 && (!dynamic || g_bLightDynamicObjects);
  if (setup.lit && !g_bDrawLitObjects) return;
  const bool shiny = (creation & eOC_SHINY) != 0;
  if (shiny && !g_bDrawSpecularObjects) return;

  glModel* model = nullptr;
  {
    MD_DRAW_PROFILE(dup, "model dup");
    if (m_bVertexAnimated) {
      // A vertex-animated model comes from its animation, looked up by model id. If there is none,
      // model stays null and nothing is drawn.
      GLVertexAnim* anim = glInventory.GetVertexAnim(m_pModel->id);
      if (anim != nullptr) model = anim->GetModel(-1);
    } else {
      // The packets' tables are copied too: what is attached below is this frame's.
      model = glModelDupNoStreams(m_pModel, /*dupUserData=*/true, /*resource=*/false);
    }
  }
  if (model == nullptr) return;

  if (ball && !sbBallShadowDisabled) {
    const tzVector3& at = world.GetTranslation();
    // A ball below the ground plane gets neither shadow nor glow; a height of exactly 0 still
    // does.
    if (at.z >= 0.0f) {
      DrawBallShadow(at, BallShadowValues(), /*glow=*/false);
      if (g_bBallGlow) DrawBallShadow(at, BallGlowValues(), /*glow=*/true);
    }
  }

  // The user data has no payload: its presence on a packet is what matters, and it also makes
  // PreparePacket call Fresnelify.
  if ((creation & eOC_ENV_SHINY) != 0 && g_bCalculateFresnel) setup.environment = glUserAlloc(GLUD_EnvDiffuse, 0, false);
  if (setup.lit && context != nullptr)
    setup.light = g_bModelTextureLighting ? context->m_pIntensityData : context->m_pLightData;
  setup.specular = shiny && context != nullptr && context->m_pSpecularData != nullptr;
  setup.program = setup.lit ? litProgram : unlitProgram;

  // One handle for every packet; a failed allocation is stored all the same.
  const u32 matrix = glAllocMatrix();
  if (matrix != GL_MATRIX_INVALID) glSetMatrix(matrix, world);
#if TZ_RELEASE
  if ((creation & eOC_ONE_PASS_FRESNEL) != 0) {
    void* onePass = glAppGetOnePassFresnelUserData();
    // The null test is part of the loop condition, so without the user data no packet is visited.
    for (u32 i = 0; onePass != nullptr && i < model->numPackets; ++i) glUserAttach(onePass, &model->packets[i], false);
  }
#else
  // EndTiming must follow on every path, which is why the test for a null model after the callback
  // waits until the timing has been closed.
  if (crowd) CrowdManager::BeginTiming();
#endif
  // The texture choices run in rising priority: a crowd texture replaces the big-screen one, and
  // the ball's white texture in development builds replaces both.
  if ((creation & eOC_BIG_SCREEN) != 0 && Jumbotron::instance.m_CurrentTexture != GL_HANDLE_NONE)
    setup.diffuse = Jumbotron::instance.m_CurrentTexture;
  if (crowd) {
    const u32 texture = CrowdManager::instance.GetTextureHandle(m_pModel->id);
    if (texture != GL_HANDLE_NONE) setup.diffuse = texture;
  }
#if !TZ_RELEASE
  if (ball && g_bTweakingBall) setup.diffuse = WhiteTexture;
#endif
  {
    MD_DRAW_PROFILE(generate, "model generate");
    for (u32 i = 0; i < model->numPackets; ++i) {
      // Must come before PreparePacket, whose Fresnel step reads this handle to bring normals into
      // view space.
      model->packets[i].state.matrix = matrix;
      PreparePacket(model->packets[i], setup, context);
    }
  }

  eGLView view = setup.view;
  u32 layer = m_uRenderLayer;
  // The callback's return value replaces the model. Returning null attaches nothing and also
  // suppresses the planar shadow below.
  if (m_CB != nullptr) model = m_CB(model, view, layer);
  if (model != nullptr) glViewAttachModel(view, layer, model);
#if !TZ_RELEASE
  if (crowd) CrowdManager::EndTiming();
#endif
  if (model == nullptr) return;
  if (m_bRenderPlanarShadow) {
    MD_DRAW_PROFILE(planar, "Draw Planar Shadows");
    DrawPlanarShadow();
  }
}
