// The simple movie player's sound: its routine chained after the sound
// system's on the audio interface, and the mix of the movie's sound buffers
// into the sound system's output.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "engine/lunabox/src/qmv/qmvsimple.h"
#include "sdk/ai/ai.h"
#include "sdk/os/os.h"

namespace {

constexpr std::array<u16, QMV_VOLUME_STEPS> VolumeTable() {
  std::array<u16, QMV_VOLUME_STEPS> table{};
  for (u32 i = 0; i < QMV_VOLUME_STEPS; ++i) table[i] = static_cast<u16>(32768u * i * i / (127u * 127u));
  return table;
}
bool s_Initialized = false;
// Read by the routine, which may run on the audio thread.
std::atomic<int> s_AudioSystem{QMV_AUDIO_SYSTEM_NONE};
std::atomic<AIDCallback> s_Previous{nullptr};
std::atomic<u32> s_OutputIndex{0};
// Set while the routine may read the sound buffers (see WaitForMixer).
std::atomic<bool> s_InMix{false};

alignas(32) s16 s_Output[2][QMV_OUTPUT_FRAMES * 2];
// What the routine mixes over when the sound system queued nothing.
alignas(32) s16 s_Silence[QMV_OUTPUT_FRAMES * 2];

s16 Clamp(s32 v) { return static_cast<s16>(std::min(32767, std::max(-32768, v))); }

}  // namespace

const std::array<u16, QMV_VOLUME_STEPS> g_QMVVolumeTable = VolumeTable();

namespace qmvsimple {

bool Initialized() { return s_Initialized; }
void MarkInitialized(bool initialized) { s_Initialized = initialized; }
int AudioSystem() { return s_AudioSystem.load(std::memory_order_relaxed); }

void ResetMixer(int audioSystem) {
  s_AudioSystem.store(audioSystem);
  s_OutputIndex.store(0);
  s_Previous.store(nullptr);
}

bool ChainRoutine() {
  const AIDCallback previous = AIRegisterDMACallback(QMVAudioMixCallback);
  if (previous == nullptr) {
    AIRegisterDMACallback(nullptr);
    return false;
  }
  s_Previous.store(previous);
  return true;
}

void UnchainRoutine() {
  const AIDCallback previous = s_Previous.load();
  if (s_AudioSystem.load() == QMV_AUDIO_SYSTEM_NONE || previous == nullptr) return;
  AIRegisterDMACallback(previous);
}

// The routine announces itself before it looks at the sound state, and the
// main thread clears the state before it looks at the routine (both in one
// total order), so once this returns the routine either is out of the sound
// buffers or will find the sound stopped.
void WaitForMixer() {
  while (s_InMix.load(std::memory_order_seq_cst)) OSYieldThread();
}

}  // namespace qmvsimple

void QMVAudioMixCallback() {
  const AIDCallback previous = s_Previous.load(std::memory_order_acquire);
  // Only in the moment between chaining and noting the previous routine:
  // the block queued last plays again.
  if (previous == nullptr) return;
  previous();
  s16* system = static_cast<s16*>(AIGetDMAStartAddr());
  const u32 index = s_OutputIndex.load(std::memory_order_relaxed) ^ 1u;
  s_OutputIndex.store(index, std::memory_order_relaxed);
  s16* own = s_Output[index];
  AIInitDMA(own, QMV_OUTPUT_BYTES);
  if (system == nullptr || system == s_Output[0] || system == s_Output[1]) system = s_Silence;
  DCInvalidateRange(system, QMV_OUTPUT_BYTES);
  s_InMix.store(true, std::memory_order_seq_cst);
  MixAudio(own, system, QMV_OUTPUT_FRAMES);
  s_InMix.store(false, std::memory_order_release);
  DCFlushRange(own, QMV_OUTPUT_BYTES);
}

void MixAudio(s16* dest, s16* src, u32 sampleFrames) {
  if (s_AudioSystem.load(std::memory_order_relaxed) == QMV_AUDIO_SYSTEM_NONE) return;
  QMVSimple& S = g_QMVSimple;
  u32 left = sampleFrames;
  if (S.audioState.load(std::memory_order_seq_cst) && S.open != 0 && S.audioExist) {
    while (left > 0) {
      const s32 index = S.audioOutputIndex.load(std::memory_order_relaxed);
      QMVAudioBuffer& b = S.audioBuffer[index];
      const u32 valid = b.validSample.load(std::memory_order_acquire);
      if (valid == 0) break;
      const u32 count = std::min(valid, left);
      const s16* movie = b.curPtr.load(std::memory_order_relaxed);
      for (u32 i = 0; i < count; ++i) {
        if (S.rampCount > 0) {
          S.curVolume += S.deltaVolume;
          --S.rampCount;
        } else {
          S.curVolume = S.targetVolume;
        }
        const int step = std::min(static_cast<int>(QMV_VOLUME_MAX), std::max(0, static_cast<int>(S.curVolume)));
        const s32 volume = g_QMVVolumeTable[step];
        dest[0] = Clamp(src[0] + ((volume * movie[0]) >> 15));
        dest[1] = Clamp(src[1] + ((volume * movie[1]) >> 15));
        dest += 2;
        src += 2;
        movie += 2;
      }
      left -= count;
      b.curPtr.store(const_cast<s16*>(movie), std::memory_order_relaxed);
      b.validSample.store(valid - count, std::memory_order_release);
      if (valid == count)
        S.audioOutputIndex.store((index + 1) % static_cast<s32>(QMV_AUDIO_BUFFERS), std::memory_order_relaxed);
    }
  }
  if (left > 0) std::memmove(dest, src, left * 4u);
}
