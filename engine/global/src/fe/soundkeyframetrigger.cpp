// The release program's sound keys (interim: nothing is fired).
#include "engine/global/src/fe/soundkeyframetrigger.h"

#if TZ_RELEASE

void SoundKeyframeTrigger::Update(f32 previousTime, f32 currentTime) {}

#endif
