// The fixed update's clock and the lock-step switch.
#include "global/src/main/gameclock.h"

// Defines the storage behind the fixed update's clock with its starting values: one 0.02 s tick
// already accumulated, normal time scale, no frame lock, world drawing on.
f32 g_fFixedUpdateTick = FIXED_UPDATE_TICK;
f32 g_fSimulationTick = g_fFixedUpdateTick;
bool s_RunSimAndRenderInLockStep = false;

f32 FixedUpdateClock::mAccumulatedDeltaT = FIXED_UPDATE_TICK;
f32 FixedUpdateClock::mSimulationTime = 0.0f;
f32 FixedUpdateClock::mTimeScale = FIXED_UPDATE_NORMAL_TIME_SCALE;
f32 FixedUpdateClock::mfFrameLockTime = 0.0f;

float FixedUpdateClock::GetPhysicsUpdateTick() { return g_fSimulationTick; }

bool g_bRenderWorld = true;
