// GL views: the 33 fixed views a frame is drawn through, in the order the
// platform's frame send visits them, each with its matrices, post filter and
// render list; and the two packet hooks the game supplies to place packets.
//
// Views and their lists are made by gl_ViewStartup and live for the program's
// life.  A view number outside 0 to GLV_Num - 1 and null packets or models are
// not checked: callers never pass them.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class GLRenderList;

// ---- enums ----------------------------------------------------------------------------------

// The views, in drawing order.
enum eGLView {
  GLV_ShadowTexture = 0,
  GLV_GrabTexture,
  GLV_Skybox,
  GLV_Shadowed,
  GLV_Shadow0,
  GLV_ShadowBlend0,
  GLV_WorldShadowed,
  GLV_Unshadowed,
  GLV_BigBlackPolygon,
  GLV_Warble,
  GLV_WarbleBlend,
  GLV_Characters,
  GLV_CoPlanar,
  GLV_Shadow1,
  GLV_ShadowBlend1,
  GLV_UnsortedPerspective,
  GLV_DepthOfField,
  GLV_LingeringParticles,
  GLV_Particles,
  GLV_InvisiblePlane,
  GLV_ElectricFence,
  GLV_CameraSpace,
  GLV_ScreenBlur,
  GLV_ScreenBlur2,
  GLV_ScreenGrab,
  GLV_FrontEnd,
  GLV_UnsortedOrtho,
  GLV_Transitions3D,
  GLV_Transitions,
  GLV_Anark3D_BG,
  GLV_Anark,
  GLV_Anark3D_FG,
  GLV_Debug,
  GLV_Num
};
static_assert(GLV_Debug == 32 && GLV_Num == 33, "33 views");

// How a view's render list orders its packets.
enum eGLViewSort {
  GLVSort_Texture = 0,                // by program, tex config, diffuse texture, in seven layers
  GLVSort_TransformedDepth = 1,       // back to front by the first vertex's view-space depth
  GLVSort_TransformedMatrixDepth = 2, // back to front by the packet matrix's position, later first
  GLVSort_None = 3,                   // attachment order
  GLVSort_Reverse = 4,                // reverse attachment order
  GLVSort_Num
};

// The post filter the platform runs after drawing a view.
enum eGLFilter {
  GLFilter_None = 0,
  GLFilter_GaussianX = 1,
  GLFilter_GaussianY = 2,
  GLFilter_Box = 3,
  GLFilter_Glow = 4,
  GLFilter_LargeBox = 5,
  GLFilter_Blt = 6,
  GLFilter_Blt_Luminance = 7
};

// Render targets a view may name.
enum eGLTarget {
  GLTG_None = 0,
  GLTG_Main = 1,
  GLTG_Staging = 2,
  GLTG_GlowConv = 3
};

// ---- structs --------------------------------------------------------------------------------

struct GLView {
  eGLViewSort sortMode;     // copied into the render list
  u32 viewMatrix;           // matrix handles
  u32 projMatrix;
  eGLTarget target;         // stored only
  tzMatrix4 viewm;          // the matrices behind the handles when they were set
  tzMatrix4 projm;
  eGLFilter filter;
  eGLTarget filterSource;   // stored only
  u8 bClearDepth;
  GLRenderList* renderList; // owned by the view
};

// ---- the game's packet hooks ------------------------------------------------------------------
// Bound at link time: the game's side of the GL layer (global/src/glapp,
// md_glapp, named in md_gl's HOOKS) defines them.

// Called once per packet attached to a texture-sorted view; stores what is to
// be drawn through gl_ViewAttachPacket (possibly as several frame-memory copies,
// at later layers or in other views).
void glplatAttachPacket(eGLView view, u32 layer, const glModelPacket* packet);
// Called once per packet attached to a view sorted GLVSort_None or
// GLVSort_Reverse; the packet returned (the packet itself or a frame-memory
// copy) is the one stored.
const glModelPacket* glplatModifyPacket(eGLView view, const glModelPacket* packet);

// ---- start-up and frames --------------------------------------------------------------------------

// Called once by glStartup: every view enabled, texture-sorted, identity
// matrices, no target or filter, no depth clear, with an empty render list.
void gl_ViewStartup();
// Called by glSendFrame after the platform has built the frame: empties every
// view's render list (the pools keep their blocks).
void gl_ViewReset();
// Called when switching between the front end and the match: empties every
// render list and gives the pools' blocks back to the heap.
void glViewCompact();

// ---- view settings ------------------------------------------------------------------------------
// Every setter returns the previous value.

bool glViewSetEnable(eGLView view, bool enable);
bool glViewGetEnable(eGLView view);
// Sets the sort mode of the view and of its render list.  Packets already
// attached stay in the other structure, unseen, until the frame's reset.
eGLViewSort glViewSetSortMode(eGLView view, eGLViewSort mode);
bool glViewSetDepthClear(eGLView view, bool clear);
bool glViewGetDepthClear(eGLView view);
eGLFilter glViewSetFilter(eGLView view, eGLFilter filter);
eGLFilter glViewGetFilter(eGLView view);
eGLTarget glViewSetFilterSource(eGLView view, eGLTarget source);
eGLTarget glViewSetTarget(eGLView view, eGLTarget target);

// Store the handle and a copy of the matrix behind it now.
u32 glViewSetViewMatrix(eGLView view, u32 handle);
u32 glViewSetProjectionMatrix(eGLView view, u32 handle);
u32 glViewGetViewMatrix(eGLView view);
u32 glViewGetProjectionMatrix(eGLView view);
// The copies taken when the handles were set, not the handles' current contents.
void glViewGetViewMatrix(eGLView view, tzMatrix4& out);
void glViewGetProjectionMatrix(eGLView view, tzMatrix4& out);
// The point through the view's cached matrices into screen terms: x, y and z
// divided by the view-space distance, y downwards.
void glViewProjectPoint(eGLView view, const tzVector3& in, tzVector3& out);

// ---- attaching ------------------------------------------------------------------------------------
// What is attached is referenced, not copied: it must stay valid until the
// frame is sent.

// Attach every packet of the model through the view's render list (layer 0
// when none is given); always true.
bool glViewAttachModel(eGLView view, const glModel* model);
bool glViewAttachModel(eGLView view, u32 layer, const glModel* model);
// Attach one packet as a one-packet model; always true.
bool glViewAttachPacket(eGLView view, const glModelPacket* packet);
bool glViewAttachPacket(eGLView view, u32 layer, const glModelPacket* packet);
// Called by the game's attach hook: stores the packet in the texture tree of
// the layer (above 6 counts as 6), whatever the view's sort mode; the same
// packet again raises its count.
void gl_ViewAttachPacket(eGLView view, u32 layer, const glModelPacket* packet);

// ---- the frame send's side ------------------------------------------------------------------------

GLRenderList* gl_ViewGetRenderList(eGLView view);
// The packet callback: (view, change flags, packet or null for glv_ListBegin).
typedef void (*GLPacketCallback)(eGLView view, u32 flags, const glModelPacket* packet);
// Replays the view's render list through the callback in the list's order.
void gl_ViewIterate(eGLView view, GLPacketCallback callback);
