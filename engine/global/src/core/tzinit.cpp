// Engine start-up.
#include "engine/global/src/core/tzinit.h"

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/math/random.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxloading.h"

void tzInitTicker() {}

void tzInit() {
  tzInitMemory();
  glplatPreStartup();
  tzInitTicker();
  tzInitRandom();
  tzInitFileSystem();
#if TZ_RELEASE
  // The loading dots must not draw over a disc message.
  tzRegDiscGraphicsStateCB(glxLoadSaveState, glxLoadRestoreState);
#endif
}
