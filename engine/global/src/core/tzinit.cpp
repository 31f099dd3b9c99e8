// Engine start-up.
#include "engine/global/src/core/tzinit.h"

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/math/random.h"
#include "engine/lunabox/src/glplat/glplat.h"

void tzInitTicker() {}

void tzInit() {
  tzInitMemory();
  glplatPreStartup();
  tzInitTicker();
  tzInitRandom();
  tzInitFileSystem();
}
