// Start-up and shut-down of the kit, the command queue to the mixer, the
// output settings and the main thread's service.
#include <cstdlib>
#include <cstring>

#include "sdk/ar/ar.h"
#include "sdk/os/os.h"
#include "sdk/ai/ai.h"
#include "sdk/sonora/sonora_internal.h"
#include "sdk/vi/vi_host.h"

namespace sonora {

// Runs the kit from the main thread and feeds the mixer. Requests travel one way as commands in a
// ring: Post writes one and returns its sequence number, the mixer applies them in order, and
// WaitForMixer blocks until a given number is done. Progress comes back through the atomic
// counters below. sndInit builds the tables and starts the output, after which sndService, called
// at the retrace, drives emitters, sequences and streams. sndQuit stops the output before it
// releases the tables.
Kit g_Kit;
std::atomic<std::uint32_t> g_VoiceDone[SND_MAX_VOICES];
std::atomic<std::uint32_t> g_StreamPlayed[SND_MAX_STREAMS];
std::atomic<std::uint64_t> g_BlocksMixed{0};

namespace {

// The power of two makes the mask a modulo and lets the 32-bit counters wrap without a jump in the
// slots.
constexpr std::uint32_t kQueueSize = 4096u;   // a power of two
constexpr std::uint32_t kFxIDs = 65536u;
// How long the main thread waits for the audio thread before it says so.
constexpr std::uint32_t kWaitReportTicks = OS_TIMER_CLOCK * 2u;

Command s_Queue[kQueueSize];
std::atomic<std::uint32_t> s_Head{0};   // commands posted
std::atomic<std::uint32_t> s_Tail{0};   // commands carried out

void* DefaultMalloc(std::uint32_t size) { return std::malloc(size); }
void DefaultFree(void* block) { std::free(block); }

void ServiceAtRetrace(std::uint32_t) { sndService(); }

bool PopCommand(Command& out) {
  const std::uint32_t tail = s_Tail.load(std::memory_order_relaxed);
  if (tail == s_Head.load(std::memory_order_acquire)) return false;
  out = s_Queue[tail & (kQueueSize - 1u)];
  return true;
}

}  // namespace

void* Alloc(std::uint32_t size) {
  void* block = g_Kit.hooks.malloc != nullptr ? g_Kit.hooks.malloc(size) : DefaultMalloc(size);
  // Callers rely on the zeroing: unset pointers read as null and new delay lines are silent.
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  // The hook in force now is used, so hooks must not change while blocks from the earlier pair are
  // still held.
  if (g_Kit.hooks.free != nullptr)
    g_Kit.hooks.free(block);
  else
    DefaultFree(block);
}

std::uint32_t Post(const Command& command) {
  const std::uint32_t head = s_Head.load(std::memory_order_relaxed);
  if (head - s_Tail.load(std::memory_order_acquire) >= kQueueSize) {
    // A full queue is emptied right here when the mixer's routines run on this thread, since
    // nobody else would do it. Otherwise it waits for one free slot: with 4096 posted and none
    // done, that is command 1.
    if (AIHostRoutinesOnMainThread())
      MixerApplyCommands();
    else
      WaitForMixer(head - kQueueSize + 1u);
  }
  s_Queue[head & (kQueueSize - 1u)] = command;
  // Stored after the slot is filled; the release pairs with the acquire in PopCommand, so the
  // mixer never reads a half-written command.
  s_Head.store(head + 1u, std::memory_order_release);
  return head + 1u;
}

std::uint32_t LastPosted() { return s_Head.load(std::memory_order_relaxed); }

void WaitForMixer(std::uint32_t seq) {
  if (AIHostRoutinesOnMainThread()) {
    MixerApplyCommands();
    return;
  }
  std::uint32_t start = OSGetTick();
  // The signed difference survives the wrap: with the tail at 2 and seq at 0xFFFFFFFF it is 3, so
  // the command counts as done.
  while (static_cast<std::int32_t>(s_Tail.load(std::memory_order_acquire) - seq) < 0) {
    // A device found unable to open hands the routines back to this thread.
    if (AIHostRoutinesOnMainThread()) {
      MixerApplyCommands();
      return;
    }
    OSYieldThread();
    if (OSGetTick() - start > kWaitReportTicks) {
      OSReport("sonora: still waiting for the audio thread to take its commands\n");
      start = OSGetTick();
    }
  }
}

// The mixer's side of the queue.
void MixerApplyCommandsFrom(void (*apply)(const Command&)) {
  Command command;
  while (PopCommand(command)) {
    apply(command);
    // The tail moves after apply, so a finished wait means the command has been carried out and
    // not just fetched. Freeing effect work depends on this.
    s_Tail.store(s_Tail.load(std::memory_order_relaxed) + 1u, std::memory_order_release);
  }
}

}  // namespace sonora

using namespace sonora;

// ---- start-up ----------------------------------------------------------------------------

void sndSetHooks(const SND_HOOKS* hooks) {
  if (hooks == nullptr) {
    g_Kit.hooks = SND_HOOKS{nullptr, nullptr};
    return;
  }
  g_Kit.hooks = *hooks;
}

bool sndIsInstalled() { return g_Kit.installed; }

bool sndInit(std::uint8_t voices, std::uint8_t musicVoices, std::uint8_t sfxVoices, std::uint8_t studios,
             std::uint32_t flags, std::uint32_t aramSize) {
  if (g_Kit.installed) {
    OSReport("sndInit: refused: the kit already runs\n");
    return false;
  }
  if (voices == 0 || voices > SND_MAX_VOICES || studios == 0 || studios > SND_MAX_STUDIOS) {
    OSReport("sndInit: refused %u voices and %u studios (at most %u and %u)\n", voices, studios, SND_MAX_VOICES,
             SND_MAX_STUDIOS);
    return false;
  }
  const std::uint32_t base = ARGetBaseAddress();
  if (aramSize < SND_PRIMARY_STACK_RESERVE || aramSize > ARGetSize() - base) {
    OSReport("sndInit: refused a primary stack of %u bytes (audio memory holds %u from 0x%x)\n", aramSize,
             ARGetSize() - base, base);
    return false;
  }
  // The hooks may be set before start-up and have to outlive the reset of the record.
  const SND_HOOKS hooks = g_Kit.hooks;
  g_Kit = Kit();
  g_Kit.hooks = hooks;
  g_Kit.fxIndex = static_cast<FxEntry**>(Alloc(kFxIDs * sizeof(FxEntry*)));
  g_Kit.fxVolGroup = static_cast<std::uint8_t*>(Alloc(kFxIDs));
  if (g_Kit.fxIndex == nullptr || g_Kit.fxVolGroup == nullptr) {
    OSReport("sndInit: the kit's sound tables cannot be allocated\n");
    Free(g_Kit.fxIndex);
    Free(g_Kit.fxVolGroup);
    g_Kit.fxIndex = nullptr;
    g_Kit.fxVolGroup = nullptr;
    return false;
  }
  std::memset(g_Kit.fxVolGroup, 0xFF, kFxIDs);
  g_Kit.voices = voices;
  g_Kit.musicVoices = musicVoices;
  // A request of 0, or one not below voices, becomes the whole number: 64 voices with 0 asked
  // gives 64.
  g_Kit.sfxVoices = sfxVoices != 0 && sfxVoices < voices ? sfxVoices : voices;
  g_Kit.studios = studios;
  g_Kit.flags = flags;
  g_Kit.primary.id = SND_STACK_ID_PRIMARY;
  g_Kit.primary.aramStart = base;
  g_Kit.primary.aramSize = aramSize;
  g_Kit.primary.reserve = SND_PRIMARY_STACK_RESERVE;
  g_Kit.stacks[0] = &g_Kit.primary;
  g_Kit.currentStack = SND_STACK_ID_PRIMARY;
  for (auto& done : g_VoiceDone) done.store(kNoVoice);
  for (auto& played : g_StreamPlayed) played.store(0);
  // Skips commands left from an earlier run, which may point at memory since freed.
  s_Tail.store(s_Head.load());
  MixerReset(voices);
  g_Kit.lastBlocks = g_BlocksMixed.load();
  g_Kit.installed = true;

  AIInit(nullptr);
  AIRegisterDMACallback(MixerDMACallback);
  VIHostAddRetraceHook(ServiceAtRetrace);
  AIStartDMA();
  return true;
}

void sndQuit() {
  if (!g_Kit.installed) return;
  // The output stops first so that nothing mixes while the records go.
  AIStopDMA();
  AIRegisterDMACallback(nullptr);
  VIHostRemoveRetraceHook(ServiceAtRetrace);
  for (StackRecord* stack : g_Kit.stacks) {
    if (stack == nullptr) continue;
    for (std::uint32_t g = 0; g < stack->numGroups; ++g) Free(stack->groups[g].sounds);
    stack->numGroups = 0;
  }
  Free(g_Kit.fxIndex);
  Free(g_Kit.fxVolGroup);
  g_Kit.fxIndex = nullptr;
  g_Kit.fxVolGroup = nullptr;
  ResetSequences();
  ResetEmitters();
  ResetStreams();
  s_Tail.store(s_Head.load());
  g_Kit.installed = false;
}

void sndSilence() {
  if (!g_Kit.installed) return;
  ResetSequences();
  // The main thread's view is cleared at once, while the sound stops when the mixer reaches the
  // command.
  for (VoiceShadow& v : g_Kit.voice) v.id = kNoVoice;
  Command c{};
  c.type = CMD_SILENCE;
  g_Kit.releaseSeq = Post(c);
}

bool sndOutputMode(std::uint32_t mode) {
  if (!g_Kit.installed || mode > SND_OUTPUTMODE_SURROUND) return false;
  Command c{};
  c.type = CMD_OUTPUT_MODE;
  c.mode = mode;
  Post(c);
  return true;
}

bool sndVolume(std::uint8_t vol, std::uint16_t time, std::uint8_t volGroup) {
  if (!g_Kit.installed) return false;
  // The division below rounds down, so a fade of 100 ms takes 20 blocks and one under 5 ms takes
  // none.
  Command c{};
  c.type = CMD_GROUP_VOLUME;
  c.volume.group = volGroup;
  c.volume.vol = vol > 127 ? 127 : vol;
  // Whole blocks of 5 ms: a fade of t milliseconds lands t milliseconds on.
  c.volume.blocks = static_cast<std::uint32_t>(time) * SND_OUTPUT_RATE / (SND_BLOCK_FRAMES * 1000u);
  Post(c);
  return true;
}

// ---- the main thread's service -------------------------------------------------------------------

void sndService() {
  if (!g_Kit.installed) return;
  const std::uint64_t blocks = g_BlocksMixed.load(std::memory_order_acquire);
  // Time is counted in blocks actually mixed, so sequences keep pace with the sound even when
  // retraces are late or skipped.
  const std::uint64_t passed = blocks - g_Kit.lastBlocks;
  g_Kit.lastBlocks = blocks;
  ServiceEmitters();
  ServiceSequences(passed);
  ServiceStreams();
}
