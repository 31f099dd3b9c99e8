#include "engine/lunabox/src/glplat/glplat.h"

// Nothing to prepare before the configuration is known; the graphics layer
// proper starts in glStartup.
bool glplatPreStartup() { return true; }
