// Stand-ins for units that are not in the tree yet (see glxpending.h).
#include "engine/lunabox/src/glplat/glxpending.h"

#include "engine/lunabox/src/glplat/glplat.h"
#include "sdk/os/os.h"
#include "sdk/zk/zk.h"

namespace {

// Says once per entry point that the unit behind it is missing, so a run that
// leans on one is never mistaken for a complete one.
void ReportMissing(bool& reported, const char* entry, const char* unit) {
  if (reported) return;
  reported = true;
  OSReport("%s: stand-in used, the %s is not built yet\n", entry, unit);
}

s32 s_InventoryLevel = 0;

}  // namespace

bool g_bAllowChanAmb = true;
bool g_bAllowChanMat = true;

void glxInitTargets() {
  static bool reported = false;
  ReportMissing(reported, "glxInitTargets", "render-target unit");
}

void glxPostInitTargets() {
  static bool reported = false;
  ReportMissing(reported, "glxPostInitTargets", "render-target unit");
}

void glxInitSwap(void* buffer0, void* buffer1) {
  static bool reported = false;
  ReportMissing(reported, "glxInitSwap", "buffer swap");
}

void glxSwapWaitDrawDone() {
  // The wait itself needs nothing of the swap's state.
  ZKDrawDone();
}

void glx_SendFrame(bool send) {
  static bool reported = false;
  ReportMissing(reported, "glx_SendFrame", "frame send");
  // Whatever the send draws, frame memory must move on once per frame.
  glplatFrameAllocNextFrame();
}

void glx_InventoryResourceMark() { ++s_InventoryLevel; }

void glx_InventoryResourceRelease(int level) {
  static bool reported = false;
  ReportMissing(reported, "glx_InventoryResourceRelease", "graphics inventory");
  while (s_InventoryLevel > level) --s_InventoryLevel;
}
