// The profiler's named brackets.
#include "engine/global/src/debug/profile.h"

void CProfileManager::Start_Profile(const char* name) {}

void CProfileManager::Stop_Profile() {}
