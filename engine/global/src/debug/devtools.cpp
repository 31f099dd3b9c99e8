// Developer tools (interim: nothing is shown or recorded).
#include "engine/global/src/debug/devtools.h"

bool g_bTweaking = false;

void InitializeTweaker() {}
void CompactTweakerSlotPools() {}
ShapeRender g_ShapeRenderer;
void ShapeRender::Initialize() {}
void ShapeRender::DrawSpherePrimitive(const tzMatrix4&, f32, const tzColour&) {}
void ShapeRender::DrawBoxPrimitive(const tzMatrix4&, f32, f32, f32, const tzColour&) {}
void ShapeRender::DrawCapsulePrimitive(const tzMatrix4&, f32, f32, const tzColour&) {}
void ShapeRender::DrawFlatCylinderPrimitive(const tzMatrix4&, f32, f32, const tzColour&, int) {}
void ShapeRender::DrawLine3D(const tzVector3&, const tzVector3&, const tzColour&, bool) {}
void ShapeRender::Draw2dText(f32, f32, const tzColour&, const char*) {}
void FrameCounter::StartTimer(int) {}
void FrameCounter::DisplayFrameSmiler() {}
void FrameCounter::FinishTiming() {}
void FrameCounter::DisplayFrameRate() {}
void FrameCounter::DisplayFrameTicker() {}
FrameCounter g_FrameCounter;
void ScrollingGraph::ContinuouslyDumpGraphDataToFile() {}
void UpdateProfile() {}
void cFuzzyDebugger::ClearAllTrees() {}
