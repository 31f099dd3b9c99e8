// The frame send: the frame around the views, the walk over the views, the
// send reset and its constants, fog, and the render-list callback that
// decides which per-packet steps run.
#include "engine/lunabox/src/glplat/glxframe.h"

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/gltimer.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glrenderlist.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "engine/lunabox/src/glplat/glxmatrix.h"
#include "engine/lunabox/src/glplat/glxpending.h"
#include "engine/lunabox/src/glplat/glxstartup.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/glplat/glxtarget.h"
#include "engine/lunabox/src/glplat/glxtev.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "sdk/os/os.h"

// ---- send state --------------------------------------------------------------------------------

s32 prev_view = GLX_NO_VIEW;
// Step bits owed to the next packet. The callback merges them into that packet's mask and clears
// them; a call without a packet leaves them pending.
u32 glx_DirtyFlags = 0;
PlatTexture* glx_texture[GLX_NUM_TEX_SLOTS];
ZKTexObj glx_texobj[GLX_NUM_TEX_SLOTS];
ZKTlutObj glx_tlutobj[GLX_NUM_TEX_SLOTS];
// One bit per texture slot, set by BindTextures for each slot it gives a new texture object.
u32 glx_texdirty = 0;
u32 glx_program = GL_HANDLE_NONE;

// Working copies in engine form. The callback fills mproj and mview when the view changes, and
// LoadModelView derives modelview from mview for each matrix change.
tzMatrix4 mproj, mview, modelview;
float zk_proj[4][4];
float zk_modelview[3][4];

// What the previous packets left switched on. A non-zero specular mask tells glx_ResetChannels
// that the second colour channel has to be turned off.
u32 glx_prevLightMask = 0;
u32 glx_prevSpecMask = 0;
// Raised at the start of a send and at every change of view, so lights loaded for one view are not
// carried into the next.
bool glx_ReloadPointLights = true;
bool glx_ReloadSpecLights = true;

// Switches that hold for one packet's user data. glx_ClearPacketSwitches drops them together;
// g_viewport keeps its old contents and counts only while glx_viewport is set.
bool glx_envdiffuse = false;
bool glx_mobilediffuse = false;
bool glx_constantcolour = false;
bool glx_viewport = false;
glxViewport g_viewport = {};
bool glx_translucent = false;
bool glx_norasterizedalpha = false;
bool glx_NoFog = false;
bool glx_CoPlanar = false;

// Read from the GL constants once per send by GetConstants, so a constant changed in the middle of
// a send shows in the next one.
ZKColor rshadow_colour[2] = {};
ZKColor world_ambient = {};
float glx_IndDivisor = 1.0f;

// Fog settings, written by glx_SetFog or the tweaks. They reach the graphics processor at the next
// glx_Fog call, which glx_SendViews makes for each view it draws.
bool glx_bFog = false;
s32 glx_FogType = GLXFog_RevExp2;
bool glx_bFogSky = true;
float glx_FogStart = 5.0f;
float glx_FogEnd = 160.0f;
float glx_FogIntensity = 1.0f;
tzColour glx_FogColour = {{255, 255, 255, 255}};

bool g_bAllowLighting = true;
bool g_bAllowSpecular = true;
bool glx_AlwaysReloadLights = true;
bool g_bAllowChanMat = true;
bool g_bAllowChanAmb = true;
bool glx_CompiledDraw = true;
bool glx_InvXpose = true;
s32 glx_aniso = 0;
bool gLBScreenshotOn = false;

namespace {

// Whether the view being drawn is fogged (the draw suspends it per packet).
bool s_FogOn = false;

// Must follow the order of the GLXFog values, since the tweak shows glx_FogType as an index into
// it.
const char* const kFogTypeNames[GLXFog_Num] = {"lin", "exp", "exp2", "revexp", "revexp2"};

#if !TZ_RELEASE
// The rows hold addresses of the globals themselves, so no copy has to be written back after an
// edit. The fog colour's alpha has no row.
Tweakable s_FogTweaks[] = {
    {TWEAK_Title, nullptr, "Engine", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "Fog", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &glx_bFog, "glx_bFog", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Enum, &glx_FogType, "fog type", 0.0f, 4.0f, 1.0f, const_cast<const char**>(kFogTypeNames)},
    {TWEAK_Bool, &glx_bFogSky, "fog skybox", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &glx_FogStart, "glx_FogStart", 0.0f, 100.0f, 5.0f, nullptr},
    {TWEAK_Float, &glx_FogEnd, "glx_FogEnd", 0.0f, 400.0f, 5.0f, nullptr},
    {TWEAK_Float, &glx_FogIntensity, "glx_FogIntensity", 0.0f, 1.0f, 0.0625f, nullptr},
    {TWEAK_Byte, &glx_FogColour.c[TZ_COLOUR_RED], "glx_FogColour.r", 0.0f, 255.0f, 5.0f, nullptr},
    {TWEAK_Byte, &glx_FogColour.c[TZ_COLOUR_GREEN], "glx_FogColour.g", 0.0f, 255.0f, 5.0f, nullptr},
    {TWEAK_Byte, &glx_FogColour.c[TZ_COLOUR_BLUE], "glx_FogColour.b", 0.0f, 255.0f, 5.0f, nullptr},
};

Tweakable s_SendTweaks[] = {
    {TWEAK_Title, nullptr, "Engine", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "GLX Send", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bAllowLighting, "allow lighting", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bAllowSpecular, "allow specular", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &glx_AlwaysReloadLights, "always reload lights", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bAllowChanMat, "channel mat", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bAllowChanAmb, "channel amb", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &glx_CompiledDraw, "glx_CompiledDraw", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &glx_InvXpose, "glx_InvXpose", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &glx_aniso, "glx_aniso", 0.0f, 2.0f, 1.0f, nullptr},
};

// "LB Screenshots" is a folder of its own at the root.
Tweakable s_ScreenshotTweaks[] = {
    {TWEAK_Title, nullptr, "LB Screenshots", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gLBScreenshotOn, "Screenshot Tool Support", 0.0f, 1.0f, 1.0f, nullptr},
};
#endif

// Takes the length from the array's type, so adding a tweak row needs no count changed elsewhere.
template <typename T, int N>
constexpr int Count(T (&)[N]) {
  return N;
}

void RegisterTweaksOnce() {
#if !TZ_RELEASE
  // Both glxRegisterFrameTweaks and every glx_SendFrame come here; the flag keeps the tables from
  // being registered twice.
  static bool registered = false;
  if (registered) return;
  registered = true;
  TweakRegister("Render", s_FogTweaks, Count(s_FogTweaks), /*runtime=*/false);
  TweakRegister("Render", s_SendTweaks, Count(s_SendTweaks), /*runtime=*/false);
  glxRegisterPerfTweaks();
  TweakRegister(nullptr, s_ScreenshotTweaks, Count(s_ScreenshotTweaks), /*runtime=*/false);
#endif
}

u8 ColourByte(float value) {
  // Written as a negated test so that a NaN also becomes 0. Both limits are needed because
  // converting an out-of-range float to u8 is undefined.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<u8>(value);
}

ZKColor ConstantColour(const char* name) {
  // Components run from 0 to 1 and are truncated after scaling: 0.5 gives 127.5 and is stored as
  // 127, while anything above 1 is held at 255.
  const tzVector4 v = glConstantGet(name);
  return ZKColor{ColourByte(v.x * 255.0f), ColourByte(v.y * 255.0f), ColourByte(v.z * 255.0f),
                 ColourByte(v.w * 255.0f)};
}

bool IsFoggedView(s32 v) {
  // The main switch overrides everything, including the skybox's own switch. Views not listed
  // below are drawn without fog.
  if (!glx_bFog) return false;
  switch (v) {
    case GLV_Shadowed:
    case GLV_WorldShadowed:
    case GLV_Unshadowed:
    case GLV_Characters: return true;
    case GLV_Skybox: return glx_bFogSky;
    default: return false;
  }
}

bool ListEmpty(eGLView view) { return gl_ViewGetRenderList(view)->IsEmpty(); }

// The blit filter's copy of the whole screen into the grab texture, at that
// texture's own size.
void GrabScreen() {
  const u32 handle = glHash(GLX_GRAB_TEXTURE);
  PlatTexture* texture = glx_GetTex(handle, /*reportMissing=*/true, /*allowGrid=*/false);
  // The destination size comes from the texture, so without it there is nothing to copy; the
  // lookup has already reported it.
  if (texture == nullptr) return;
  glPlatGrabFrameBufferToTexture(handle, texture->m_Width, texture->m_Height, 0, 0, GLX_SCREEN_W, GLX_SCREEN_H);
}

void LoadProjection(const tzMatrix4& projection) {
  glxCopyMatrix(zk_proj, projection);
  // The projection kind is read from the matrix itself: element [3][2] is -1 for a perspective and
  // 0 for an orthographic one. The comparison is exact, so a projection must store precisely -1 to
  // be taken as perspective.
  ZKSetProjection(zk_proj, zk_proj[3][2] == -1.0f ? ZK_PERSPECTIVE : ZK_ORTHOGRAPHIC);
}

const glxScreenshotHooks* s_ScreenshotHooks = nullptr;

// Undoes the shadow-map test's combiner changes before the forced
// texture-configuration switch rebuilds the rest.
bool s_ShadowVolumeSet = false;

void UndoShadowVolume() {
  // Puts the swap mode of stage 0 and the alpha operations of stages 0 and 1 back, then drops the
  // flag so that it runs once per shadow-map test.
  ZKSetTevSwapMode(ZK_TEVSTAGE0, ZK_TEV_SWAP0, ZK_TEV_SWAP0);
  zkSetTevAlphaOp(ZK_TEVSTAGE0, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  zkSetTevAlphaOp(ZK_TEVSTAGE1, ZK_TEV_ADD, ZK_TB_ZERO, ZK_CS_SCALE_1, true, ZK_TEVPREV);
  s_ShadowVolumeSet = false;
}

void BindTextures(const glModelPacket* packet) {
  u32 slot = 0;
  for (u32 type = 0; type < GLTT_Num; ++type) {
    // Only the types enabled in glx_texconfig take a slot, and slots are handed out without gaps:
    // with bits 0 and 2 set, type 0 gets slot 0 and type 2 gets slot 1.
    if ((glx_texconfig & (1u << type)) == 0) continue;
    // The slot is taken before the lookup, so a missing texture still uses its place and the ones
    // after it do not shift.
    const u32 n = slot++;
    PlatTexture* texture =
        glx_GetTex(packet->state.texture[type], /*reportMissing=*/false, /*allowGrid=*/prev_view != GLV_Debug);
    if (texture == nullptr || texture->m_bMissing) {
      static const u32 magentaTexture = glHash(GLX_TEX_MAGENTA);
      static const u32 whiteTexture = glHash(GLX_TEX_WHITE);
      const bool magenta = (glGetCurrentFrame() & GLX_MISSING_BLINK_BIT) != 0;
      texture = glx_GetTex(magenta ? magentaTexture : whiteTexture, /*reportMissing=*/true, /*allowGrid=*/false);
    }
    glx_texture[n] = texture;
    if (texture == nullptr) continue;   // not even the error textures are loaded (reported)
    // The object is copied because the palette slot is written into it below; the same texture can
    // then sit in another slot with a different palette slot.
    glx_texobj[n] = texture->m_TexObj;
    if (texture->m_NumPaletteEntries > 0) {
      glx_tlutobj[n] = texture->m_TlutObj;
      // Each slot loads its palette into a palette slot of its own.
      ZKInitTexObjTlut(&glx_texobj[n], n);
    }
    glx_texdirty |= 1u << n;
  }
  // Runs after the loop, when every enabled slot has been settled.
  glx_SwitchTextureState(packet);
}

void LoadModelView(const glModelPacket* packet) {
  // The shared identity handle is recognised by value, which saves the lookup and the
  // multiplication for packets already in world space.
  if (packet->state.matrix == glGetIdentityMatrix()) {
    modelview = mview;
  } else {
    tzMatrix4 packetMatrix;
    // Gives the matrix a defined value even if the lookup writes nothing into it.
    packetMatrix.SetIdentity();
    glGetMatrix(packet->state.matrix, packetMatrix);
    // The engine keeps translation in row 4, so the packet's matrix comes before the view's:
    // object to world, then world to camera.
    tzMultMatrices(modelview, packetMatrix, mview);
  }
  glxCopyMatrix(zk_modelview, modelview);
  ZKLoadPosMtxImm(zk_modelview, ZK_PNMTX0);
  // glx_normals is set by the program step of the callback, which is why that step comes before
  // this one.
  if (glx_normals) glxLoadNormalMatrix(zk_modelview, ZK_PNMTX0);
  zkSetCurrentMtx(ZK_PNMTX0);
}

}  // namespace

// ---- the network screenshot server ------------------------------------------------------------

void glxSetScreenshotHooks(const glxScreenshotHooks* hooks) { s_ScreenshotHooks = hooks; }

int glxScreenshotIsActive() { return s_ScreenshotHooks != nullptr ? s_ScreenshotHooks->isActive() : 0; }

void glxScreenshotSetViewport(float left, float top, float width, float height, float nearZ, float farZ) {
  // While hooks are installed they decide the viewport, even when no screenshot is active.
  if (s_ScreenshotHooks != nullptr) s_ScreenshotHooks->setViewport(left, top, width, height, nearZ, farZ);
  else ZKSetViewport(left, top, width, height, nearZ, farZ);
}

// ---- the frame ------------------------------------------------------------------------------------

void glxRegisterFrameTweaks() { RegisterTweaksOnce(); }

void glx_SendFrame(bool send) {
  RegisterTweaksOnce();
  // Normally one pass. During a screenshot series the same frame is sent again for each picture,
  // and the test at the bottom ends the loop.
  for (;;) {
    if (glxScreenshotIsActive()) zkSetDither(false);
    if (send) {
      CProfileManager::Start_Profile("GLXSend_Pre");
      glxSwapPre(true);
      glxPerfOverlay();
      CProfileManager::Stop_Profile();

      CProfileManager::Start_Profile("GLXSend_Send");
      glx_SendViews();
      CProfileManager::Stop_Profile();

      if (gLBScreenshotOn) {
        // The service reads the back buffer, so the graphics processor must have finished drawing
        // into it first.
        glxSwapWaitDrawDone();
        if (s_ScreenshotHooks != nullptr) {
          // Each row is padded to a multiple of 16 pixels: a width of 640 stays 640, while 650
          // would become 656.
          const u32 rowPixels = (static_cast<u32>(glx_rmode.fbWidth) + 15u) & ~15u;
          s_ScreenshotHooks->setVideoFrameBufferBytes(rowPixels * glx_rmode.xfbHeight * GLX_XFB_BYTES_PER_PIXEL);
          s_ScreenshotHooks->service(glxGetBackBuffer(), glxScreenshotAlloc, glxScreenshotFree);
        }
      }
      CProfileManager::Start_Profile("GLXSend_Post");
      glxSwapPost(true);
      CProfileManager::Stop_Profile();
    }
    // Runs for a discarded frame too, since its packets used frame memory just the same.
    glplatFrameAllocNextFrame();
    glx_NumVirtMisses = 0;
    glx_VirtLatency = 0;
    // Only the screenshot service, which runs on sent frames with the tool
    // switch on, moves a series on; repeating in any other case would never end.
    if (!(send && gLBScreenshotOn && glxScreenshotIsActive())) break;
  }
}

void glx_SendViews() {
  const u32 start = tzGetTicker();
  glx_SendReset();
  // Done before the walk, so the warble data is ready when its views come up.
  if (!ListEmpty(GLV_Warble)) {
    CProfileManager::Start_Profile("WarbleUpdate");
    glx_UpdateWarble();
    CProfileManager::Stop_Profile();
  }
  glxPerfBegin();
  const float dofRange = glConstantGet(GLX_CONST_DOF_RANGE).x;

  // The enumeration's order is the drawing order. The grabs inside the loop copy what earlier
  // views have drawn, so moving a view changes what they pick up.
  for (s32 v = GLV_ShadowTexture; v <= GLV_Debug; ++v) {
    const eGLView view = static_cast<eGLView>(v);
    if (!glViewGetEnable(view)) continue;
    const eGLFilter filter = glViewGetFilter(view);
    // A movie holds the grab texture's memory.
    if (filter == GLFilter_Blt && glx_GetSharedLock()) continue;
    // An empty view is still visited when it has a filter or is the screen grab. The empty
    // shadow-texture view draws nothing but still makes its grab.
    if (ListEmpty(view) && filter == GLFilter_None && view != GLV_ScreenGrab) {
      if (view == GLV_ShadowTexture) glx_ShadowTextureGrab();
      continue;
    }
    // Set afresh for each view, because the draw may have suspended fog for a packet of the view
    // before.
    glx_Fog(IsFoggedView(v));
    glxPerfViewFence(v);

    switch (view) {
      // A continue inside the switch moves on to the next view, skipping the depth clear, the
      // packets and the blit below.
      case GLV_ShadowBlend0: continue;
      case GLV_Warble: glx_ColourGrab(); break;
      case GLV_WarbleBlend:
        // Tests the list of the view that feeds this one: with nothing warped there is nothing to
        // blend. GLV_ShadowBlend1 depends on GLV_Shadow1 in the same way.
        if (ListEmpty(GLV_Warble)) continue;
        glx_OffsetGrab();
        break;
      case GLV_ShadowBlend1:
        if (ListEmpty(GLV_Shadow1)) continue;
        glx_ShadowGrab();
        break;
      case GLV_DepthOfField:
        glx_DOFUpdate(dofRange);
        glx_DOFGrab();
        break;
      default: break;
    }
    // Follows the grabs above, so they work on the buffers as the earlier views left them.
    if (glViewGetDepthClear(view)) glx_ClearZBuffer();
    gl_ViewIterate(view, glx_SendFrame_cb);
    // Copied after the view's packets are drawn and before a later view can draw over them.
    if (view == GLV_ShadowTexture) glx_ShadowTextureGrab();
    if (filter == GLFilter_Blt) GrabScreen();
  }

  glx_SendEnd();
  glxPerfEnd();
  glTimerAdd(GLTimer_Send, tzGetTickerDifference(start, tzGetTicker()));
}

// ---- reset and constants ----------------------------------------------------------------------------

void glx_ResetChannels() {
  const tzColour white = {{255, 255, 255, 255}};
  const tzColour black = {{0, 0, 0, 255}};
  // Taken from the cached constant, so GetConstants has to run before this in a send.
  const tzColour ambient = {{world_ambient.r, world_ambient.g, world_ambient.b, world_ambient.a}};
  zkSetChanAmbColour(0, ambient);
  zkSetChanMatColour(0, white);
  zkSetChanAmbColour(1, black);
  zkSetChanMatColour(1, white);
  // Swap table 3 spreads the red channel over all four outputs, so a stage that selects it reads
  // red as its alpha too.
  ZKSetTevSwapModeTable(ZK_TEV_SWAP3, ZK_CH_RED, ZK_CH_RED, ZK_CH_RED, ZK_CH_RED);
  // The second channel is turned off only when specular lighting had turned it on; clearing the
  // mask stops the next reset from repeating it.
  if (glx_prevSpecMask != 0) {
    zkSetNumChans(1);
    ZKSetChanCtrl(ZK_COLOR1A1, false, ZK_SRC_REG, ZK_SRC_REG, ZK_LIGHT_NULL, ZK_DF_NONE, ZK_AF_NONE);
    glx_prevSpecMask = 0;
  }
}

void GetConstants() {
  rshadow_colour[0] = ConstantColour(GLX_CONST_SHADOW_PASS0);
  rshadow_colour[1] = ConstantColour(GLX_CONST_SHADOW_PASS1);
  world_ambient = ConstantColour(GLX_CONST_AMBIENT);
  glx_IndDivisor = glConstantGet(GLX_CONST_WARBLE_DIVISOR).x;
  // A flag, not the range itself: exactly 1 gives 0 and any other value gives 1.
  glx_tevscale = glConstantGet(GLX_CONST_LIGHTING_RANGE).x != 1.0f ? 1u : 0u;

  // The crowd's animated texture scrolls in t.
  float crowd[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
  // The fourth column is added to the coordinate, so a value of 0.25 moves t by a quarter of the
  // texture and leaves s alone.
  crowd[1][3] = glConstantGet(GLX_CONST_CROWD_FRAME).x;
  ZKLoadTexMtxImm(crowd, GLX_TEXMTX_CROWD, ZK_MTX2x4);

  tzVector4 density;
  // Grid mode is changed only when the constant exists; otherwise it stays as it was.
  if (glConstantGet(GLX_CONST_TEXTURE_DENSITY, density)) glx_SetGridMode(density.x == 1.0f);
}

void glx_SendReset() {
  // No real view matches this value, so the first view of the send always loads its matrices.
  prev_view = GLX_NO_VIEW;
  ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_CLR0, ZK_CLR_RGBA, ZK_RGBA8, 0);
  ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_CLR1, ZK_CLR_RGBA, ZK_RGBA8, 0);
  for (u32 t = 0; t < GLX_NUM_TEX_SLOTS; ++t)
    ZKSetVtxAttrFmt(ZK_VTXFMT0, static_cast<ZKAttr>(ZK_VA_TEX0 + t), ZK_TEX_ST, ZK_S16, 10);

  // Forgets the last send's textures, which may have been released since with their resource
  // level.
  for (u32 n = 0; n < GLX_NUM_TEX_SLOTS; ++n) {
    glx_texture[n] = nullptr;
    glx_texobj[n] = ZKTexObj{};
    glx_tlutobj[n] = ZKTlutObj{};
  }
  glx_texdirty = 0;
  zk_vtxfmt = 0;

  // Constants first, because the channel reset uses the ambient colour they supply.
  GetConstants();
  // Must come before glx_prevSpecMask is cleared below; with the mask already 0, a second channel
  // left on by the last send would stay on.
  glx_ResetChannels();

  glx_DirtyFlags = 0;
  glx_prevLightMask = 0;
  glx_prevSpecMask = 0;
  glx_allowSpecular = false;
  glx_ClearPacketSwitches();
  glx_ReloadPointLights = true;
  glx_ReloadSpecLights = true;
  glx_RasterizedAlphaStage = GLX_TEV_NONE;
  glx_RasterizedAlphaArg = GLX_TEV_NONE;
  glx_GlossMapStage = GLX_TEV_NONE;
  glx_GlossMapCoord = GLX_TEV_NONE;
  zkSetCoPlanar(false);
  s_ShadowVolumeSet = false;
}

// A null packet closes whatever user data the last packet had in force, so nothing carries over to
// the next send.
void glx_SendEnd() { glx_SwitchUserData(nullptr); }

void glx_ClearPacketSwitches() {
  glx_envdiffuse = false;
  glx_mobilediffuse = false;
  glx_constantcolour = false;
  glx_viewport = false;
  glx_translucent = false;
  glx_norasterizedalpha = false;
  glx_NoFog = false;
  glx_CoPlanar = false;
}

// ---- fog ----------------------------------------------------------------------------------------------

void glx_SetFog(int preset) {
  // Turns fog on and replaces every setting except the colour's alpha, which no preset touches.
  auto set = [](s32 type, bool sky, u8 r, u8 g, u8 b, float intensity, float start, float end) {
    glx_bFog = true;
    glx_FogType = type;
    glx_bFogSky = sky;
    glx_FogColour.c[TZ_COLOUR_RED] = r;
    glx_FogColour.c[TZ_COLOUR_GREEN] = g;
    glx_FogColour.c[TZ_COLOUR_BLUE] = b;
    glx_FogIntensity = intensity;
    glx_FogStart = start;
    glx_FogEnd = end;
  };
  // A negative preset only switches fog off and keeps the other settings. A number without a
  // branch here changes nothing at all.
  if (preset < 0) {
    glx_bFog = false;
  } else if (preset == 0) {
    set(GLXFog_Lin, true, 174, 115, 85, 1.0f, 5.0f, 130.0f);
  } else if (preset == 1) {
    set(GLXFog_RevExp2, false, 44, 185, 255, 0.5f, 10.0f, 125.0f);
#if TZ_RELEASE
  } else if (preset == 2) {
    set(GLXFog_Exp2, true, 250, 230, 185, 1.0f, 45.0f, 160.0f);
#endif
  }
}

void glx_Fog(bool on) {
  s_FogOn = on;
  if (!on) {
    ZKSetFog(ZK_FOG_NONE, 0.0f, 0.0f, GLX_FOG_NEAR, GLX_FOG_FAR, ZKColor{0, 0, 0, 0});
    return;
  }
  // The type can be written from outside, so a value beyond the table falls back to linear fog.
  const s32 type = (glx_FogType >= 0 && glx_FogType < GLXFog_Num) ? glx_FogType : GLXFog_Lin;
  // Intensity darkens red, green and blue but not alpha. Preset 1, with intensity 0.5, turns 44,
  // 185, 255 into 22, 92, 127.
  const ZKColor colour = {ColourByte(glx_FogColour.c[TZ_COLOUR_RED] * glx_FogIntensity),
                          ColourByte(glx_FogColour.c[TZ_COLOUR_GREEN] * glx_FogIntensity),
                          ColourByte(glx_FogColour.c[TZ_COLOUR_BLUE] * glx_FogIntensity),
                          glx_FogColour.c[TZ_COLOUR_ALPHA]};
  // Adding the type relies on the ZK perspective fog types being consecutive and in the same order
  // as the GLXFog values.
  ZKSetFog(static_cast<ZKFogType>(ZK_FOG_PERSP_LIN + type), glx_FogStart, glx_FogEnd, GLX_FOG_NEAR, GLX_FOG_FAR,
           colour);
}

bool glx_GetFog() { return glx_bFog; }

// Tells whether the current view is fogged, whereas glx_GetFog returns the overall switch.
bool glxFogIsOn() { return s_FogOn; }

// ---- the callback ---------------------------------------------------------------------------------------

void glx_SendFrame_cb(eGLView view, u32 mask, const glModelPacket* packet) {
  // Every return below has to stop this profile first, or the profiler's nesting would be left
  // open.
  CProfileManager::Start_Profile("callback");
  if (packet != nullptr && glx_DirtyFlags != 0) {
    // The undo comes before the pending bits are merged, so the texture-configuration step later
    // in this call rebuilds on a restored combiner.
    if (s_ShadowVolumeSet) UndoShadowVolume();
    mask |= glx_DirtyFlags;
    glx_DirtyFlags = 0;
  }
  if ((mask & GLX_CB_ANY) == 0) {
    CProfileManager::Stop_Profile();
    return;
  }
  // A further list of the same view passes this test by, so its matrices and lights are not loaded
  // again.
  if ((mask & GLX_CB_VIEW) != 0 && static_cast<s32>(view) != prev_view) {
    prev_view = view;
    glViewGetProjectionMatrix(view, mproj);
    glViewGetViewMatrix(view, mview);
    LoadProjection(mproj);
    // Ends the previous view's last user data before the channels are reset, so its effects do not
    // reach the new view.
    glx_SwitchUserData(nullptr);
    glx_ReloadPointLights = true;
    glx_ReloadSpecLights = true;
    glx_ResetChannels();
  }
  if (packet == nullptr) {
    // A list begins: only the view's matrices are loaded.
    CProfileManager::Stop_Profile();
    return;
  }
  if ((mask & GLX_CB_PROGRAM) != 0) {
    glx_program = packet->state.program;
    // The hashes are worked out on the first use only. Just these three programs need normals, and
    // the matrix step loads a normal matrix for no others.
    static const u32 pointLit = glHash(GLX_PROGRAM_POINTLIT);
    static const u32 pointLitDirt = glHash(GLX_PROGRAM_POINTLIT_DIRT);
    static const u32 crowdLit = glHash(GLX_PROGRAM_CROWD_LIT);
    glx_normals = glx_program == pointLit || glx_program == pointLitDirt || glx_program == crowdLit;
  }
  // The switch can return further bits, which is why it runs before the steps that test them: a
  // new configuration can force textures or other state to be set again.
  if ((mask & GLX_CB_TEXCONFIG) != 0) mask |= glx_SwitchTexConfig(packet);
  if ((mask & GLX_CB_USERDATA) != 0) glx_SwitchUserData(packet);
  if ((mask & (GLX_CB_TEXTURE | GLX_CB_TEXSTATE)) != 0) BindTextures(packet);
  if ((mask & GLX_CB_RASTER) != 0) glx_SwitchRaster(packet);
  if ((mask & GLX_CB_MATRIX) != 0) LoadModelView(packet);
  if ((mask & GLX_CB_STREAMS) != 0) glx_SwitchStreams(packet);
  // Comes last, when all the state the packet asked for has been loaded.
  if ((mask & GLX_CB_DRAW) != 0) glx_DrawPacket(packet);
  CProfileManager::Stop_Profile();
}

// Only records that the combiner was changed. The undo happens at the next packet that finds
// glx_DirtyFlags non-zero, so the caller must see that bits are pending there.
void glxSetShadowVolumeCombiner() { s_ShadowVolumeSet = true; }
