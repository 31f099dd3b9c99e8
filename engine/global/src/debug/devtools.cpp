// Developer tools (interim: nothing is shown or recorded).
#include "engine/global/src/debug/devtools.h"

bool g_bTweaking = false;

void InitializeTweaker() {}
void CompactTweakerSlotPools() {}
ShapeRender g_ShapeRenderer;
void ShapeRender::Initialize() {}
void ShapeRender::DrawLine3D(const tzVector3&, const tzVector3&, const tzColour&, bool) {}
void FrameCounter::StartTimer(int) {}
void FrameCounter::DisplayFrameSmiler() {}
void FrameCounter::FinishTiming() {}
void UpdateProfile() {}
void cFuzzyDebugger::ClearAllTrees() {}
