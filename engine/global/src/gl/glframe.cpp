// The GL frame cycle and its globals.
#include "engine/global/src/gl/glframe.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/gltimer.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/os/os.h"

// Starts the GL layer's parts in a fixed order and then runs each frame through begin, end and
// send. glBeginFrame resets the timers and view matrices, glEndFrame closes the platform frame and
// records its time, and glSendFrame sends or aborts it and clears the views for the next one. The
// frame counter, discard count and frame state are globals shared by these steps. The remaining
// functions forward loads to the platform or return values held here.
u32 gl_frameCounter = 0;
s32 gl_nDiscard = 0;
eGLFrameState gl_state = GLFrame_MustBegin;

namespace {

// Set by glBeginFrame and read by glEndFrame to time the span between them.
u32 beginTick = 0;
tzColour InitialClearColour() {
  tzColour c;
  c.Set(0, 0, 0, 0x40);
  return c;
}

tzColour gl_clearColour = InitialClearColour();
gl_ScreenInfo _ScreenInfo;

}  // namespace

// ---- start-up and frames -----------------------------------------------------------------------

bool glStartup() {
  gl_frameCounter = 0;
  gl_nDiscard = 0;
  gl_state = GLFrame_MustBegin;
  // The platform comes first: it fills the screen information, and when it fails none of the steps
  // below run.
  if (!glplatStartup(&_ScreenInfo)) return false;
  gl_StatStartup();
  gl_StateStartup();
  for (int t = 0; t < GLTT_Num; ++t) glSetCurrentTexture(GL_HANDLE_NONE, eGLTextureType(t));
  // The release program's start-up loads the start-up bundle itself, right after this.
#if !TZ_RELEASE
  if (!glplatLoadTextureBundle(GL_STARTUP_TEXTURE_BUNDLE)) {
    // Without it the fallback textures every missing texture draws with are missing too.
    OSReport("glStartup: the start-up texture bundle '%s' could not be loaded; start-up stops\n",
             GL_STARTUP_TEXTURE_BUNDLE);
    return false;
  }
#endif
  glSetCurrentProgram(GL_HANDLE_NONE);
  glSetRasterStateDefaults();
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetTextureStateDefaults();
  glSetCurrentTextureState(glHandleizeTextureState());
  gl_MatrixStartup();
  gl_TargetStartup();
  gl_ViewStartup();
  gl_TimerStartup();
  gl_FontStartup();
  gl_ConstantStartup();
  // The platform's last step decides the result, so start-up can still fail after all the parts
  // above have been started.
  return glplatPostStartup();
}

void glBeginFrame() {
  glTimerReset();
  beginTick = tzGetTicker();
  glplatBeginFrame();
  gl_state = GLFrame_InsideBegin;
  // A camera set before glBeginFrame is lost here, so view and projection matrices have to be set
  // again in each frame, after this call.
  for (int v = 0; v < GLV_Num; ++v) {
    glViewSetProjectionMatrix(eGLView(v), glGetIdentityMatrix());
    glViewSetViewMatrix(eGLView(v), glGetIdentityMatrix());
  }
}

void glEndFrame() {
  glplatEndFrame();
  gl_state = GLFrame_OutsideBegin;
  glTimerAdd(GLTimer_BeginEnd, tzGetTickerDifference(beginTick, tzGetTicker()));
}

void glSendFrame() {
  // With a count of 2 the next two frames are aborted and the third is sent.
  if (gl_nDiscard > 0) {
    glplatAbortFrame();
    gl_nDiscard -= 1;
  } else {
    glplatSendFrame();
  }
  // The render lists are emptied only after the platform has sent or aborted the frame, and on
  // both paths, so a discarded frame leaves no models behind for the next one.
  gl_ViewReset();
  gl_frameCounter += 1;
  glTimerDump();
  gl_state = GLFrame_MustBegin;
}

// ---- loading forwarders ------------------------------------------------------------------------

bool glLoadTextureBundle(const char* name) { return glplatLoadTextureBundle(name); }

bool glBeginLoadTextureBundle(const char* name, tzLoadFileCallback callback, void* userData) {
  return glplatBeginLoadTextureBundle(name, callback, userData);
}

bool glEndLoadTextureBundle(void* data, u32 size) { return glplatEndLoadTextureBundle(data, size); }

glModel* glLoadModel(const char* name, u32* count) {
  // The platform loader wants a pointer to unsigned long, which is a different type from u32, so
  // the count goes through a local. It starts at 0, so a load that never writes it reports no
  // models.
  unsigned long loaded = 0;
  glModel* model = glplatLoadModel(name, &loaded);
  if (count != nullptr) *count = static_cast<u32>(loaded);
  return model;
}

void glDiscardFrame(int n) {
  // Takes the larger count rather than the sum: with 3 pending, a request for 2 leaves 3 and a
  // request for 5 makes it 5. Zero or a negative n changes nothing.
  if (n > gl_nDiscard) gl_nDiscard = n;
}

void glFinish() { glplatFinish(); }

// ---- queries --------------------------------------------------------------------------------------

u32 glGetCurrentFrame() { return gl_frameCounter; }
// The immediate drawing code asks this to choose quad lists over strips and triangle lists.
bool glHasQuads() { return true; }
u32 glHash(const char* name) { return tzStringHash(name); }
float glGetOrthographicWidth() { return GL_ORTHOGRAPHIC_WIDTH; }
float glGetOrthographicHeight() { return GL_ORTHOGRAPHIC_HEIGHT; }
tzColour* glGetClearColour() { return &gl_clearColour; }
const gl_ScreenInfo* glGetScreenInfo() { return &_ScreenInfo; }
s32 glGetScreenWidth() { return _ScreenInfo.ScreenWidth; }
s32 glGetScreenHeight() { return _ScreenInfo.ScreenHeight; }
