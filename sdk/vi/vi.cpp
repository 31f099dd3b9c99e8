#include "sdk/vi/vi.h"

namespace {
bool s_Initialized = false;
}

void VIInit() { s_Initialized = true; }
bool VIIsInitialized() { return s_Initialized; }
