// The audio front's forwarders to the platform audio.
#include "global/src/audio/audio.h"

namespace Audio {

SND_LISTENER gListener = {};
bool gbListenerInit = false;

namespace {

constexpr s32 kMaxMask = 255;
constexpr s32 kMaxMilliseconds = 65535;
// The groups a mask can move, each by its own bit.
constexpr u8 kMaskGroups[] = {1, 4};

}  // namespace

bool IsEmitterActive(SFXEmitter* emitter) { return PlatAudio::IsEmitterActive(emitter); }

bool Remove3DSFXEmitter(SFXEmitter* emitter) { return PlatAudio::RemoveEmitter(emitter); }

void SetVolGroupVolume(s32 mask, f32 level, s32 milliseconds) {
  if (mask < 0) mask = 0;
  if (mask > kMaxMask) mask = kMaxMask;
  if (milliseconds < 0) milliseconds = 0;
  if (milliseconds > kMaxMilliseconds) milliseconds = kMaxMilliseconds;
  for (u8 group : kMaskGroups)
    if ((mask & group) != 0) PlatAudio::SetVolGroupVolume(group, level, static_cast<u16>(milliseconds));
}

void SetOutputMode(SonoraOutputType mode) { PlatAudio::SetOutputMode(mode); }

}  // namespace Audio
