// The loading indicator's switches and the disc message's save and restore.
#include "engine/lunabox/src/glplat/glxloading.h"

#include "engine/lunabox/src/glplat/glxstartup.h"

bool glx_bLoadingIndicator = false;
s32 glx_nLoadFrame = 0;
s32 glx_nLoadWaitFrames = 0;

namespace {

s32 LoadWaitSeconds = GLX_LOAD_FIRST_WAIT_SECONDS;
s32 loadCounter = 0;
s32 nSelected = 0;
bool bSaved = false;
bool bSavedState = false;

}  // namespace

void glxSwapLoading(bool on) {
  glx_bLoadingIndicator = on;
  glx_nLoadFrame = 0;
  loadCounter = 0;
  nSelected = 0;
  glx_nLoadWaitFrames = LoadWaitSeconds * static_cast<s32>(glx_TargetFPS);
  LoadWaitSeconds = 0;
}

void glxLoadSaveState() {
  bSaved = true;
  bSavedState = glx_bLoadingIndicator;
  if (glx_bLoadingIndicator) glxSwapLoading(false);
}

void glxLoadRestoreState() {
  if (!bSaved) return;
  bSaved = false;
  if (bSavedState) glxSwapLoading(true);
}
