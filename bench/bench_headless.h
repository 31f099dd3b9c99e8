// The graphics stand-in started headless for a benchmark, as the program's
// start-up starts it: fixed frames, NTSC video, the built disc and host
// folder (whose glx.ini sizes the graphics memory), the GL start-up, every view enabled and the default swap.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxstartup.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"

namespace benchheadless {

// Once per process; stops the process when there is no headless context.
inline void Start() {
  static bool started = false;
  if (started) return;
  started = true;
  if (!DVDSetRoot(MD_DISC_DIR) || !HostIOSetRoot(MD_HOST_DIR)) {
    std::fprintf(stderr, "bench: the disc %s or the host folder %s cannot be used\n", MD_DISC_DIR, MD_HOST_DIR);
    std::exit(1);
  }
  tzInitFileSystem();
  tzSelectFileSystem(eLB_DVDOPEN);
  ZKSetDisplayMode(ZK_DISPLAY_HEADLESS);
  OSSetFixedFrameMode(true, VI_RETRACE_HZ_60);
  VIInit();
  VISetTvFormat(VI_NTSC);
  if (!glStartup()) {
    std::fprintf(stderr, "bench: the graphics stand-in did not start (no headless OpenGL context?)\n");
    std::exit(1);
  }
  for (int v = 0; v < GLV_Num; ++v) glViewSetEnable(eGLView(v), true);
  Config::Global().Set(GLX_KEY_SWAPMODE, GLX_SWAPMODE_DEFAULT);
  glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
}

}  // namespace benchheadless
