// The game's audio front, the namespace Audio: here the thin forwarders to
// the platform audio (emitters, volume groups, output mode) and the 3D
// listener's record.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/lunabox/src/plataudio/plataudio.h"

namespace Audio {

// The one 3D listener, and whether it is added (a match's cameras exist).
extern SND_LISTENER gListener;
extern bool gbListenerInit;

bool IsEmitterActive(SFXEmitter* emitter);
bool Remove3DSFXEmitter(SFXEmitter* emitter);
// Moves the volume groups named by mask (bit 1: group 1 effects, bit 4: group
// 4 voices; other bits do nothing) to level over milliseconds.  The mask is
// limited to 0..255 and the time to 0..65535.
void SetVolGroupVolume(s32 mask, f32 level, s32 milliseconds);
void SetOutputMode(SonoraOutputType mode);

}  // namespace Audio
