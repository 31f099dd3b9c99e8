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

}  // namespace

int ScreenshotIsActive() { return 0; }

void ScreenshotService(void* backBuffer, ScreenshotAllocFunc alloc, ScreenshotFreeFunc free) {
  static bool reported = false;
  ReportMissing(reported, "ScreenshotService", "network screenshot tool");
}

void ScreenshotSetViewport(float x, float y, float width, float height, float nearZ, float farZ) {
  ZKSetViewport(x, y, width, height, nearZ, farZ);
}
