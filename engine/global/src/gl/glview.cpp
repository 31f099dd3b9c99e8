// The views: their records, settings and the attach entry points.
#include "engine/global/src/gl/glview.h"

#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glrenderlist.h"
#include "engine/lunabox/src/glplat/glxmatrix.h"

namespace {

// Keeps one heap-allocated record per view, each owning a render list, and routes settings and
// packets to them by view number. gl_ViewStartup must run first, since the other functions use the
// records without a null check. Attached models and packets go to the view's list, which
// gl_ViewIterate later replays through a callback; gl_ViewReset then empties the lists for the
// next frame. Settings stay in the records until they are set again.
GLView* views[GLV_Num];
u8 gl_ViewEnable[GLV_Num];

}  // namespace

// ---- start-up and frames --------------------------------------------------------------------

void gl_ViewStartup() {
  for (int v = 0; v < GLV_Num; ++v) {
    eGLView view = eGLView(v);
    gl_ViewEnable[v] = 1;
    // Raw heap memory is taken first and the object constructed in it by placement new; the list
    // below is made the same way.
    void* memory = TZ_MALLOC(u32(sizeof(GLView)), 8, false, "Rendering/View");
    GLView* record = new (memory) GLView();
    void* listMemory = TZ_MALLOC(u32(sizeof(GLRenderList)), 8, false, "Rendering/RenderList");
    record->renderList = new (listMemory) GLRenderList(view);
    // The record has to be in the table before the matrix setters below run, because they find it
    // through views[view].
    views[v] = record;
    record->sortMode = GLVSort_Texture;
    record->renderList->sortMode = GLVSort_Texture;
    glViewSetViewMatrix(view, glGetIdentityMatrix());
    glViewSetProjectionMatrix(view, glGetIdentityMatrix());
    record->target = GLTG_None;
    record->filter = GLFilter_None;
    record->filterSource = GLTG_None;
    record->bClearDepth = 0;
  }
}

void gl_ViewReset() {
  // Only the lists are emptied; matrices, filters, sort modes and enable flags carry over into the
  // next frame.
  for (int v = 0; v < GLV_Num; ++v) views[v]->renderList->Clear();
}

void glViewCompact() {
  for (int v = 0; v < GLV_Num; ++v) views[v]->renderList->Compact();
}

// ---- view settings ----------------------------------------------------------------------------

bool glViewSetEnable(eGLView view, bool enable) {
  bool was = gl_ViewEnable[view] != 0;
  // The flag is only stored here: attaching to a disabled view and iterating it work as for an
  // enabled one, so whoever draws the views has to ask glViewGetEnable.
  gl_ViewEnable[view] = enable ? 1 : 0;
  return was;
}

bool glViewGetEnable(eGLView view) { return gl_ViewEnable[view] != 0; }

eGLViewSort glViewSetSortMode(eGLView view, eGLViewSort mode) {
  eGLViewSort was = views[view]->sortMode;
  views[view]->sortMode = mode;
  // The list holds its own copy of the mode, so both must change together or the value returned
  // next time would not match the list's order.
  views[view]->renderList->sortMode = mode;
  return was;
}

bool glViewSetDepthClear(eGLView view, bool clear) {
  bool was = views[view]->bClearDepth != 0;
  views[view]->bClearDepth = clear ? 1 : 0;
  return was;
}

bool glViewGetDepthClear(eGLView view) { return views[view]->bClearDepth != 0; }

eGLFilter glViewSetFilter(eGLView view, eGLFilter filter) {
  eGLFilter was = views[view]->filter;
  views[view]->filter = filter;
  return was;
}

eGLFilter glViewGetFilter(eGLView view) { return views[view]->filter; }

eGLTarget glViewSetFilterSource(eGLView view, eGLTarget source) {
  eGLTarget was = views[view]->filterSource;
  views[view]->filterSource = source;
  return was;
}

eGLTarget glViewSetTarget(eGLView view, eGLTarget target) {
  eGLTarget was = views[view]->target;
  views[view]->target = target;
  return was;
}

u32 glViewSetViewMatrix(eGLView view, u32 handle) {
  u32 was = views[view]->viewMatrix;
  views[view]->viewMatrix = handle;
  // The handle and this copy are separate: if the matrix behind the handle changes later, the view
  // has to be set again to pick it up.
  glGetMatrix(handle, views[view]->viewm);
  return was;
}

u32 glViewSetProjectionMatrix(eGLView view, u32 handle) {
  u32 was = views[view]->projMatrix;
  views[view]->projMatrix = handle;
  glGetMatrix(handle, views[view]->projm);
  return was;
}

u32 glViewGetViewMatrix(eGLView view) { return views[view]->viewMatrix; }
u32 glViewGetProjectionMatrix(eGLView view) { return views[view]->projMatrix; }
void glViewGetViewMatrix(eGLView view, tzMatrix4& out) { out = views[view]->viewm; }
void glViewGetProjectionMatrix(eGLView view, tzMatrix4& out) { out = views[view]->projm; }

void glViewProjectPoint(eGLView view, const tzVector3& in, tzVector3& out) { glplatViewProjectPoint(view, in, out); }

// ---- attaching ----------------------------------------------------------------------------------

bool glViewAttachModel(eGLView view, const glModel* model) { return glViewAttachModel(view, 0, model); }

bool glViewAttachModel(eGLView view, u32 layer, const glModel* model) {
  views[view]->renderList->AttachModel(model, layer);
  return true;
}

bool glViewAttachPacket(eGLView view, const glModelPacket* packet) { return glViewAttachPacket(view, 0, packet); }

bool glViewAttachPacket(eGLView view, u32 layer, const glModelPacket* packet) {
  // This model lives on the stack and is gone after the call, so the render list may keep the
  // packet's address but not the model's. The packet itself must outlive the call.
  glModel model;
  model.numPackets = 1;
  model.id = 0;
  model.pad = 0;
  model.packets = const_cast<glModelPacket*>(packet);
  return glViewAttachModel(view, layer, &model);
}

void gl_ViewAttachPacket(eGLView view, u32 layer, const glModelPacket* packet) {
  // Goes straight to the texture tree. The attach hook must store through here, since
  // glViewAttachPacket on a texture-sorted view would lead back into the hook.
  views[view]->renderList->AttachTexturePacket(layer, packet);
}

// ---- the frame send's side ------------------------------------------------------------------------

GLRenderList* gl_ViewGetRenderList(eGLView view) { return views[view]->renderList; }

// The view number is passed along so that one callback can serve several views and still tell
// which is being replayed.
void gl_ViewIterate(eGLView view, GLPacketCallback callback) { views[view]->renderList->Iterate(view, callback); }
