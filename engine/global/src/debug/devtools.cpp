// Developer tools (interim: nothing is shown or recorded).
#include "engine/global/src/debug/devtools.h"

bool g_bTweaking = false;

void InitializeTweaker() {}
void CompactTweakerSlotPools() {}
void ShapeRender::Initialize() {}
ShapeRender g_ShapeRenderer;
void ShapeRender::DrawSpherePrimitive(const tzMatrix4&, f32, const tzColour&) {}
void ShapeRender::DrawBoxPrimitive(const tzMatrix4&, f32, f32, f32, const tzColour&) {}
void ShapeRender::DrawCapsulePrimitive(const tzMatrix4&, f32, f32, const tzColour&) {}
void ShapeRender::DrawFlatCylinderPrimitive(const tzMatrix4&, f32, f32, const tzColour&, int) {}
void FrameCounter::StartTimer(int) {}
void FrameCounter::DisplayFrameSmiler() {}
void FrameCounter::FinishTiming() {}
void UpdateProfile() {}
void cFuzzyDebugger::ClearAllTrees() {}
