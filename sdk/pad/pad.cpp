#include "sdk/pad/pad.h"

namespace {
bool s_Initialized = false;
}

bool PADInit() {
  s_Initialized = true;
  return true;
}
bool PADIsInitialized() { return s_Initialized; }
