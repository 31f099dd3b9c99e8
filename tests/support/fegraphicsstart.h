// The graphics started headless over a built disc, for the front-end tests
// that draw: the disc selected, the video set up once for the executable,
// the graphics started, the default swap and the two frame buffers.
#pragma once

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/glplat_fixture.h"

namespace fetestscenes {

// Every view enabled, as the game frame has them, or left as started.
enum class Views { All, AsStarted };

// The file system on the disc at `disc`; false when it cannot be selected.
inline bool SelectDisc(const char* disc) {
  tzInitFileSystem();
  return DVDSetRoot(disc) && tzSelectFileSystem(eLB_DVDOPEN);
}

// On the disc selected: the video set up (once), the graphics started, the
// views, the default swap and the two frame buffers.  False when the
// graphics do not start (the rest is done all the same).
inline bool StartGraphics(Views views = Views::All) {
  if (!ZKIsInitialized()) glplattest::SetUpHeadlessVideo();
  const bool started = glStartup();
  if (views == Views::All) {
    for (int v = 0; v < GLV_Num; ++v) glViewSetEnable(eGLView(v), true);
  }
  Config::Global().Set(GLX_KEY_SWAPMODE, GLX_SWAPMODE_DEFAULT);
  glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
  return started;
}

}  // namespace fetestscenes
