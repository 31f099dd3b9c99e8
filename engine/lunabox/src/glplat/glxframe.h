// The frame send: turns the packets in the 33 views' render lists into
// graphics-processor work.  Views are walked in their fixed order with fog,
// grabs and depth clears around particular views; each packet switches only
// the state that differs from the previous packet (view matrices, user data
// and lights, combiner set-up, textures, raster state, model-view matrix,
// vertex streams) and is then drawn.  The send also feeds the screenshot
// service and brackets the views with the buffer swap's two steps.
//
// All send state below is reset by glx_SendReset at the start of every send
// and lives until the next one.  Main thread only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/zk/zk.h"

// ---- constants -----------------------------------------------------------------------

// prev_view when no view's matrices are loaded.
constexpr s32 GLX_NO_VIEW = GLV_Num;
// Texture map slots a packet can fill.
constexpr u32 GLX_NUM_TEX_SLOTS = GLTT_Num;
// Light slots per kind (point and directional lights 0 to 3, specular 4 to 7).
constexpr u32 GLX_LIGHTS_PER_KIND = 4;
constexpr u32 GLX_SPECULAR_LIGHT0 = 4;
// The whole screen, for scissors and viewports that a packet does not narrow.
constexpr u32 GLX_SCREEN_W = 640;
constexpr u32 GLX_SCREEN_H = 448;
// Fog's near and far planes, whatever the settings.
constexpr float GLX_FOG_NEAR = 0.25f;
constexpr float GLX_FOG_FAR = 130.0f;
// Lights at a great distance stand for directional ones.
constexpr float GLX_FAR_LIGHT = 1048576.0f;
// Colours scale by this before truncation to a byte.
constexpr float GLX_COLOUR_SCALE = 255.5f;
// The error textures a missing texture is drawn with, swapped every 4 frames.
constexpr const char* GLX_TEX_WHITE = "global/white";
constexpr const char* GLX_TEX_MAGENTA = "global/magenta";
constexpr u32 GLX_MISSING_BLINK_BIT = 0x4;
// Frames of the mobile-diffuse sweep.
constexpr u32 GLX_MOBILE_SWEEP_FRAMES = 5;
// Texture matrices of the send: the crowd scroll, and normal-generated coordinates.
constexpr u32 GLX_TEXMTX_CROWD = ZK_TEXMTX0 + 3 * 8;
constexpr u32 GLX_TEXMTX_NORMAL = ZK_TEXMTX0 + 3 * 9;
// The post-transform matrix that maps generated normals into 0..1.
constexpr u32 GLX_PTTEXMTX_SPHERE = ZK_PTTEXMTX0;
// Skin records name position-matrix slots offset by this.
constexpr s32 GLX_SKIN_SLOT_OFFSET = 99;
// Frames the performance overlay averages its counters over.
constexpr u32 GLX_PERF_FRAMES = 20;

// Change bits of the render-list walk (the GL core's glv_ flags).
constexpr u32 GLX_CB_VIEW = 0x001;
constexpr u32 GLX_CB_PROGRAM = 0x002;
constexpr u32 GLX_CB_TEXTURE = 0x004;
constexpr u32 GLX_CB_RASTER = 0x008;
constexpr u32 GLX_CB_TEXSTATE = 0x010;
constexpr u32 GLX_CB_MATRIX = 0x020;
constexpr u32 GLX_CB_STREAMS = 0x040;
constexpr u32 GLX_CB_TEXCONFIG = 0x080;
constexpr u32 GLX_CB_USERDATA = 0x100;
constexpr u32 GLX_CB_DRAW = 0x800;
constexpr u32 GLX_CB_ANY = 0x7FF;

// Named constants read at every send reset.
constexpr const char* GLX_CONST_SHADOW_PASS0 = "shadow/pass0_colour";
constexpr const char* GLX_CONST_SHADOW_PASS1 = "shadow/pass1_colour";
constexpr const char* GLX_CONST_AMBIENT = "lighting/ambient_colour";
constexpr const char* GLX_CONST_WARBLE_DIVISOR = "warble/divisor";
constexpr const char* GLX_CONST_LIGHTING_RANGE = "lighting/range";
constexpr const char* GLX_CONST_CROWD_FRAME = "crowd/frame";
constexpr const char* GLX_CONST_TEXTURE_DENSITY = "texture/density";
constexpr const char* GLX_CONST_DOF_RANGE = "dof/range";
constexpr const char* GLX_GRAB_TEXTURE = "target/grab_texture";
constexpr const char* GLX_WARBLE_COLOUR_TEXTURE = "target/colour";
constexpr const char* GLX_WARBLE_OFFSET_TEXTURE = "target/offset";

// The point-lit program; it, "3d pointlit dirt" and "3d crowd lit" (glxtev.h)
// light with normals.
constexpr const char* GLX_PROGRAM_POINTLIT = "3d pointlit";

// ---- enums ------------------------------------------------------------------------------

// The fog types of the settings, in ZK's perspective fog order.
enum eGLXFogType : s32 {
  GLXFog_Lin = 0,
  GLXFog_Exp = 1,
  GLXFog_Exp2 = 2,
  GLXFog_RevExp = 3,
  GLXFog_RevExp2 = 4,
  GLXFog_Num
};

// ---- structs -------------------------------------------------------------------------------

// A packet's viewport: the rectangle, then the handles of its view and projection matrices.
struct glxViewport {
  u16 x, y, width, height;
  u32 view;
  u32 projection;
};

// ---- send state --------------------------------------------------------------------------------

extern s32 prev_view;
extern u32 glx_DirtyFlags;
extern PlatTexture* glx_texture[GLX_NUM_TEX_SLOTS];
extern ZKTexObj glx_texobj[GLX_NUM_TEX_SLOTS];
extern ZKTlutObj glx_tlutobj[GLX_NUM_TEX_SLOTS];
extern u32 glx_texdirty;
extern u32 glx_program;

extern tzMatrix4 mproj, mview, modelview;
extern float zk_proj[4][4];
extern float zk_modelview[3][4];

extern u32 glx_prevLightMask;
extern u32 glx_prevSpecMask;
extern bool glx_ReloadPointLights;
extern bool glx_ReloadSpecLights;

// Per-packet switches from the packet's user data, consumed by the draw.
extern bool glx_envdiffuse;
extern bool glx_mobilediffuse;
extern bool glx_constantcolour;
extern bool glx_viewport;
extern glxViewport g_viewport;
extern bool glx_translucent;
extern bool glx_norasterizedalpha;
extern bool glx_NoFog;
extern bool glx_CoPlanar;

// Constants read at each reset.
extern ZKColor rshadow_colour[2];
extern ZKColor world_ambient;
extern float glx_IndDivisor;

// Fog settings.
extern bool glx_bFog;
extern s32 glx_FogType;
extern bool glx_bFogSky;
extern float glx_FogStart;
extern float glx_FogEnd;
extern float glx_FogIntensity;
extern tzColour glx_FogColour;

// Development switches ("Render" / "Engine" / "GLX Send" and "GLX Perf").
extern bool g_bAllowLighting;
extern bool g_bAllowSpecular;
extern bool glx_AlwaysReloadLights;
extern bool g_bAllowChanMat;
extern bool g_bAllowChanAmb;
extern bool glx_CompiledDraw;
extern bool glx_InvXpose;
extern s32 glx_aniso;
extern bool glx_Perf;
extern bool glx_PerfSync;
extern bool glx_Virt;
extern s32 glx_perf0;
extern s32 glx_perf1;
extern s32 glx_ViewFence;
// "LB Screenshots" / "Screenshot Tool Support".
extern bool gLBScreenshotOn;

// ---- the network screenshot server ------------------------------------------------------------
// The development program's start-up hands the server's entry points to the
// frame send; without them the send draws each frame once and sets viewports
// as given.
struct glxScreenshotHooks {
  // Not 0 while a series is being taken: the send repeats the frame.
  int (*isActive)();
  // One service step after the views are drawn (back buffer, heap functions).
  void (*service)(void* videoFrameBuffer, void* (*alloc)(u32 size), void (*free)(void* block));
  // The bytes the back buffer given to service holds.
  void (*setVideoFrameBufferBytes)(u32 bytes);
  // Sets the viewport with the series' sub-pixel offsets added.
  void (*setViewport)(float left, float top, float width, float height, float nearZ, float farZ);
};
// Installs the hooks (null removes them).
void glxSetScreenshotHooks(const glxScreenshotHooks* hooks);
int glxScreenshotIsActive();
void glxScreenshotSetViewport(float left, float top, float width, float height, float nearZ, float farZ);

// ---- the frame ------------------------------------------------------------------------------------

// The frame send's tweak tables ("Render" / fog and "GLX Send", the GL
// timers, "LB Screenshots"), once: the graphics start-up registers them
// before the tweaker builds its tree and reads their settings.
void glxRegisterFrameTweaks();
// Called through glplatSendFrame (true) and glplatAbortFrame (false): draws
// every view between the swap's two steps when sending, and moves frame
// memory on either way (repeating while a screenshot series runs).
void glx_SendFrame(bool send);
// Draws every view in order; called by glx_SendFrame.
void glx_SendViews();
// The render-list walk's callback: switches the state named by mask and draws
// the packet; with mask glv_ListBegin and no packet a list begins.
void glx_SendFrame_cb(eGLView view, u32 mask, const glModelPacket* packet);

// Resets the send state and reads the frame's constants (start of every send).
void glx_SendReset();
// Switches the user data off at the end of a send.
void glx_SendEnd();
// Turns every per-packet switch off (g_viewport keeps its rectangle); called by
// the send's reset and before each packet's user data is applied.
void glx_ClearPacketSwitches();
// Reads the named constants of the send (shadow colours, ambient, warble
// divisor, lighting range, crowd scroll, texel-density grids).
void GetConstants();

// ---- per-packet steps -------------------------------------------------------------------------------

// Each is called by the callback when its change bit is set.
void glx_DrawPacket(const glModelPacket* packet);
// With null only resets the user-data state (lights off, switches off, scissor full).
void glx_SwitchUserData(const glModelPacket* packet);
void glx_SwitchStreams(const glModelPacket* packet);
void glx_SwitchRaster(const glModelPacket* packet);
void glx_SwitchTextureState(const glModelPacket* packet);
// Loads a point light (outer radius 0: a directional one) into a light slot.
void glx_LoadLight(const GLLightUserData& light, u32 slot);
// Sets both colour channels' start colours and switches channel 1's specular
// lighting off if it was on (send reset, view changes).
void glx_ResetChannels();

// ---- fog ----------------------------------------------------------------------------------------------

// Below 0 switches fog off; 0 and 1 (and 2 in the release program) are the
// stadium presets; other presets change nothing.
void glx_SetFog(int preset);
// Programs the fog now from the settings (on) or switches it off.
void glx_Fog(bool on);
bool glx_GetFog();

// ---- helpers shared by the send's files --------------------------------------------------------

// Whether the view being drawn is fogged.
bool glxFogIsOn();
// The packet set the shadow-map test's combiner: the next packet undoes it.
void glxSetShadowVolumeCombiner();
// Loads the inverse transpose of the matrix's 3 x 3 (the matrix itself with
// glx_InvXpose off) as the normal matrix of position matrix id.
void glxLoadNormalMatrix(const float (&matrix)[3][4], u32 id);
// out = a x b as 3 x 4 affine transforms in the interface's layout (b first).
void glxMultAffine(float (&out)[3][4], const float (&a)[3][4], const float (&b)[3][4]);
// The engine heap's allocator as the screenshot service takes it.
void* glxScreenshotAlloc(u32 size);
void glxScreenshotFree(void* block);

// ---- performance overlay (development) ---------------------------------------------------------

// Registers the "GLX Perf" tweak table (with the send's other tables).
void glxRegisterPerfTweaks();
// Draws the overlay into GLV_Debug when glx_Perf or glx_Virt is on.
void glxPerfOverlay();
// The counters around the views: cleared and selected at the start, restarted
// at the fence view, summed at the end.
void glxPerfBegin();
void glxPerfViewFence(s32 view);
void glxPerfEnd();
