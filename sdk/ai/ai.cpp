// The audio interface and its host outputs: hand-driven, paced at retraces
// (thrown away or into a WAV file), or SDL's audio device.
#include "sdk/ai/ai.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <mutex>
#include <thread>

#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/vi/vi_host.h"

namespace {

constexpr std::uint32_t kBlockSamples = AI_DMA_BLOCK_FRAMES * 2u;
constexpr std::uint32_t kWavHeaderBytes = 44u;
// SDL asks for this many frames at a time (about 16 ms).
constexpr int kDeviceFrames = 512;

bool s_Initialized = false;
std::atomic<AIDCallback> s_Callback{nullptr};
std::atomic<void*> s_Queued{nullptr};
std::atomic<std::uint32_t> s_QueuedLength{0};
std::atomic<std::uint64_t> s_BlocksPlayed{0};
std::int16_t s_LastBlock[kBlockSamples] = {};

AIHostOutput s_Output = AI_HOST_OUTPUT_MANUAL;
bool s_Running = false;
std::string s_WavPath;
std::FILE* s_Wav = nullptr;
std::uint64_t s_WavFrames = 0;
std::uint64_t s_Pacing = 0;   // frames owed to the output, times the retrace rate

// The device opens on a thread of its own (below).  The lock hands the
// device over between that thread and the sdk's.
std::mutex s_DeviceLock;
SDL_AudioDeviceID s_Device = 0;   // under the lock
bool s_PlayWanted = false;        // under the lock: AIStartDMA came
std::atomic<bool> s_OpenDone{false};
bool s_SdlAudioStarted = false;
std::thread s_Opener;
// The device thread's part of a block it has not handed to SDL yet.
std::int16_t s_Carry[kBlockSamples];
std::uint32_t s_CarryUsed = kBlockSamples;

void PutLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutLE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void WriteWavHeader() {
  if (s_Wav == nullptr) return;
  const std::uint32_t data = static_cast<std::uint32_t>(s_WavFrames * 4u);
  std::uint8_t h[kWavHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  PutLE32(h + 4, 36u + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLE32(h + 16, 16u);
  PutLE16(h + 20, 1u);   // integer samples
  PutLE16(h + 22, 2u);
  PutLE32(h + 24, AI_SAMPLE_RATE);
  PutLE32(h + 28, AI_SAMPLE_RATE * 4u);
  PutLE16(h + 32, 4u);
  PutLE16(h + 34, 16u);
  std::memcpy(h + 36, "data", 4);
  PutLE32(h + 40, data);
  std::fseek(s_Wav, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, s_Wav);
  std::fseek(s_Wav, 0, SEEK_END);
  std::fflush(s_Wav);
}

// One block: the routine chain queues it, then it plays.
void PlayBlock(std::int16_t* out) {
  const AIDCallback callback = s_Callback.load(std::memory_order_acquire);
  if (callback != nullptr) callback();
  const void* block = s_Queued.load(std::memory_order_acquire);
  std::uint32_t length = s_QueuedLength.load(std::memory_order_relaxed);
  if (length > AI_DMA_BLOCK_BYTES) length = AI_DMA_BLOCK_BYTES;
  if (block != nullptr) std::memcpy(out, block, length);
  if (block == nullptr || length < AI_DMA_BLOCK_BYTES)
    std::memset(reinterpret_cast<std::uint8_t*>(out) + (block != nullptr ? length : 0u), 0,
                AI_DMA_BLOCK_BYTES - (block != nullptr ? length : 0u));
  s_BlocksPlayed.fetch_add(1, std::memory_order_relaxed);
}

void PlayBlockOnMainThread() {
  PlayBlock(s_LastBlock);
  if (s_Wav != nullptr) {
    std::fwrite(s_LastBlock, sizeof(std::int16_t), kBlockSamples, s_Wav);
    s_WavFrames += AI_DMA_BLOCK_FRAMES;
  }
}

// AI_SAMPLE_RATE frames per second of retraces, in whole blocks.
void SettleDevice();

void PaceAtRetrace(std::uint32_t) {
  SettleDevice();
  if (!s_Running || s_Output == AI_HOST_OUTPUT_MANUAL || s_Output == AI_HOST_OUTPUT_DEVICE) return;
  const std::uint64_t rate = VIGetRetraceRate() != 0 ? VIGetRetraceRate() : 60u;
  s_Pacing += AI_SAMPLE_RATE;
  while (s_Pacing >= rate * AI_DMA_BLOCK_FRAMES) {
    s_Pacing -= rate * AI_DMA_BLOCK_FRAMES;
    PlayBlockOnMainThread();
  }
  WriteWavHeader();
}

void DeviceCallback(void*, Uint8* stream, int len) {
  std::uint8_t* out = stream;
  std::uint32_t left = static_cast<std::uint32_t>(len);
  while (left > 0) {
    if (s_CarryUsed == kBlockSamples) {
      PlayBlock(s_Carry);
      s_CarryUsed = 0;
    }
    std::uint32_t bytes = (kBlockSamples - s_CarryUsed) * 2u;
    if (bytes > left) bytes = left & ~1u;
    if (bytes == 0) {
      std::memset(out, 0, left);
      break;
    }
    std::memcpy(out, s_Carry + s_CarryUsed, bytes);
    s_CarryUsed += bytes / 2u;
    out += bytes;
    left -= bytes;
  }
}

void JoinOpener() {
  if (s_Opener.joinable()) s_Opener.join();
}

void CloseDevice() {
  JoinOpener();
  std::lock_guard<std::mutex> hold(s_DeviceLock);
  if (s_Device != 0) SDL_CloseAudioDevice(s_Device);
  s_Device = 0;
  s_PlayWanted = false;
  s_OpenDone.store(false);
}

// At the program's end the routines must not run while its statics go.  A
// paused device calls no routine once the pause returns, and its thread goes
// with the process: closing would wait out SDL's drain of two periods of
// sound that nobody hears.
void SilenceDeviceAtExit() {
  JoinOpener();
  std::lock_guard<std::mutex> hold(s_DeviceLock);
  s_PlayWanted = false;
  if (s_Device != 0) SDL_PauseAudioDevice(s_Device, 1);
}

// The sound library's own error printer, which fills the terminal with
// several lines for each device it fails to find, is silenced: the library
// is loaded here first (SDL loads the same copy later), and its handler set to
// one that prints nothing.  Whether there is sound is said once, below.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

void QuietSoundLibrary() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set != nullptr) set(&QuietAlsaErrors);
  // The library stays loaded for the handler to stay in place.
}

void SayNoSound() { OSReport("AI: no sound device answers; the game plays without sound\n"); }

// SDL's audio starts on the thread that calls the sdk, so that it never
// races the start of SDL's other parts there.
bool StartSdlAudio() {
  if (s_SdlAudioStarted) return true;
  QuietSoundLibrary();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (SDL_AudioInit("dummy") != 0) {
      OSReport("AIStartDMA: SDL audio cannot start (%s)\n", SDL_GetError());
      return false;
    }
    SayNoSound();
  }
  s_SdlAudioStarted = true;
  return true;
}

// Under the lock: the device plays from its first block.
void Play(SDL_AudioDeviceID device) {
  SDL_LockAudioDevice(device);
  s_CarryUsed = kBlockSamples;
  SDL_UnlockAudioDevice(device);
  SDL_PauseAudioDevice(device, 0);
}

// Opens the device, falling back to SDL's dummy driver.  Without a sound
// card the fallback stops the driver SDL chose first, which waits for that
// driver's device watcher: a tenth of a second or more, spent here on a
// thread of its own while the program starts.  The device stays paused
// until AIStartDMA.
void OpenDeviceOnItsThread() {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(AI_SAMPLE_RATE);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = DeviceCallback;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    // No sound card: the dummy driver paces the output without one.
    const char* current = SDL_GetCurrentAudioDriver();
    const bool dummyAlready = current != nullptr && std::strcmp(current, "dummy") == 0;
    if (!dummyAlready) {
      SDL_AudioQuit();
      if (SDL_AudioInit("dummy") == 0) device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (device != 0) SayNoSound();
    }
  }
  if (device == 0) OSReport("AIStartDMA: no audio device can be opened (%s)\n", SDL_GetError());
  std::lock_guard<std::mutex> hold(s_DeviceLock);
  s_Device = device;
  if (device != 0 && s_PlayWanted) Play(device);
  s_OpenDone.store(true);
}

// Starts opening the device unless it is open or opening; false when SDL's
// audio does not start at all.
bool PrepareDevice() {
  if (s_Opener.joinable() || s_OpenDone.load()) return true;
  if (!StartSdlAudio()) return false;
  static bool atExit = false;
  if (!atExit) std::atexit(SilenceDeviceAtExit);
  atExit = true;
  s_Opener = std::thread(OpenDeviceOnItsThread);
  return true;
}

// The device plays as soon as it is open; false when it is known that it
// cannot be.
bool StartDevice() {
  if (!PrepareDevice()) return false;
  std::lock_guard<std::mutex> hold(s_DeviceLock);
  if (s_OpenDone.load() && s_Device == 0) return false;
  s_PlayWanted = true;
  if (s_Device != 0) Play(s_Device);
  return true;
}

// On the sdk's thread: a device found unable to open after AIStartDMA hands
// the routines to this thread.
void SettleDevice() {
  if (!s_Opener.joinable() || !s_OpenDone.load()) return;
  s_Opener.join();
  if (s_Running && s_Output == AI_HOST_OUTPUT_DEVICE && s_Device == 0) {
    OSReport("AIStartDMA: the sound is mixed on the main thread and thrown away instead\n");
    s_Output = AI_HOST_OUTPUT_NULL;
  }
}

}  // namespace

// ---- the interface ---------------------------------------------------------------------

void AIInit(std::uint8_t*) {
  if (s_Initialized) return;
  s_Initialized = true;
  VIHostAddRetraceHook(PaceAtRetrace);
}

void AIReset() {
  AIStopDMA();
  s_Callback.store(nullptr);
  s_Queued.store(nullptr);
  s_QueuedLength.store(0);
  s_Initialized = false;
}

bool AICheckInit() { return s_Initialized; }

AIDCallback AIRegisterDMACallback(AIDCallback callback) { return s_Callback.exchange(callback); }

void AIInitDMA(void* start, std::uint32_t length) {
  s_QueuedLength.store(length, std::memory_order_relaxed);
  s_Queued.store(start, std::memory_order_release);
}

void* AIGetDMAStartAddr() { return s_Queued.load(std::memory_order_acquire); }
std::uint32_t AIGetDMALength() { return s_QueuedLength.load(std::memory_order_relaxed); }

void AIStartDMA() {
  if (s_Running) return;
  s_Pacing = 0;
  if (s_Output == AI_HOST_OUTPUT_WAV && s_Wav == nullptr && !s_WavPath.empty()) {
    s_Wav = std::fopen(s_WavPath.c_str(), "wb");
    if (s_Wav == nullptr) OSReport("AIStartDMA: the WAV file %s cannot be written\n", s_WavPath.c_str());
    s_WavFrames = 0;
    WriteWavHeader();
  }
  if (s_Output == AI_HOST_OUTPUT_DEVICE && !StartDevice()) {
    OSReport("AIStartDMA: the sound is mixed on the main thread and thrown away instead\n");
    s_Output = AI_HOST_OUTPUT_NULL;
  }
  s_Running = true;
}

void AIStopDMA() {
  if (!s_Running) return;
  s_Running = false;
  CloseDevice();
  if (s_Wav != nullptr) {
    WriteWavHeader();
    std::fclose(s_Wav);
    s_Wav = nullptr;
  }
}

bool AIIsDMARunning() { return s_Running; }

// ---- the host side ---------------------------------------------------------------------------

bool AIHostSetOutput(AIHostOutput output, const char* path) {
  if (s_Running) {
    OSReport("AIHostSetOutput: refused: the audio output already runs\n");
    return false;
  }
  if (output == AI_HOST_OUTPUT_WAV) {
    if (path == nullptr || path[0] == '\0') {
      OSReport("AIHostSetOutput: refused a WAV output without a file name\n");
      return false;
    }
    std::FILE* probe = std::fopen(path, "wb");
    if (probe == nullptr) {
      OSReport("AIHostSetOutput: the WAV file %s cannot be created\n", path);
      return false;
    }
    std::fclose(probe);
    s_WavPath = path;
  }
  s_Output = output;
  // The device is opened now, paused, so that it is ready when the sound
  // starts.
  if (output == AI_HOST_OUTPUT_DEVICE)
    PrepareDevice();
  else
    CloseDevice();
  return true;
}

AIHostOutput AIHostGetOutput() { return s_Output; }

bool AIHostRoutinesOnMainThread() {
  SettleDevice();
  return !(s_Running && s_Output == AI_HOST_OUTPUT_DEVICE);
}

std::uint32_t AIHostRunBlocks(std::uint32_t count) {
  if (!s_Running || s_Output == AI_HOST_OUTPUT_DEVICE) return 0;
  for (std::uint32_t i = 0; i < count; ++i) PlayBlockOnMainThread();
  if (s_Wav != nullptr) WriteWavHeader();
  return count;
}

std::uint64_t AIHostBlocksPlayed() { return s_BlocksPlayed.load(std::memory_order_relaxed); }
const std::int16_t* AIHostLastBlock() { return s_LastBlock; }
void AIHostFlush() { WriteWavHeader(); }
