// Developer tools (interim: nothing is shown or recorded).
#include "engine/global/src/debug/devtools.h"

bool g_bTweaking = false;

void InitializeTweaker() {}
void CompactTweakerSlotPools() {}
void ShapeRender::Initialize() {}
void FrameCounter::StartTimer(int) {}
void FrameCounter::DisplayFrameSmiler() {}
void FrameCounter::FinishTiming() {}
void UpdateProfile() {}
void cFuzzyDebugger::ClearAllTrees() {}
