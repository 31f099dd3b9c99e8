// The kit's inside: the main thread's records, the command queue to the
// mixer and the counters the mixer reports through.  Only sdk/sonora's own
// files include this.
#pragma once

#include <atomic>
#include <cstdint>

#include "sdk/sonora/sonora.h"

namespace sonora {

// Big-endian fields of the project's files and song images.
inline std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
inline std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// ---- what a voice plays ---------------------------------------------------------------

struct SoundSample {
  const std::uint8_t* data;   // host bytes of the sample in audio memory
  std::uint32_t numSamples;
  std::uint32_t rate;
  std::uint32_t loopStart, loopEnd;   // loopEnd 0: no loop
  SND_ADPCM_PARAMS adpcm;
};

// A sound of a pushed group.
struct FxEntry {
  std::uint16_t fxID;
  std::uint16_t groupID;
  std::uint8_t priority, vol, pan, volGroup, bendUp, bendDown;
  SoundSample sample;
};

struct GroupRecord {
  std::uint16_t groupID;
  std::uint32_t jramStart, jramSize;
  FxEntry* sounds;
  std::uint32_t numSounds;
};

struct StackRecord {
  std::uint32_t id;
  std::uint32_t aramStart, aramSize;
  std::uint32_t reserve;   // bytes the kit keeps at the start
  std::uint32_t used;
  std::uint32_t numGroups;
  GroupRecord groups[SND_MAX_GROUPS_PER_STACK];
};

// ---- commands to the mixer -----------------------------------------------------------------

enum CommandType : std::uint8_t {
  CMD_VOICE_START,
  CMD_VOICE_CTRL,
  CMD_VOICE_3D,
  CMD_VOICE_KEYOFF,
  CMD_VOICE_KILL,
  CMD_SILENCE,
  CMD_GROUP_VOLUME,
  CMD_OUTPUT_MODE,
  CMD_AUX_SET,
  CMD_AUX_DISABLE_USER,
  CMD_STREAM_ALLOC,
  CMD_STREAM_FREE,
  CMD_STREAM_ACTIVATE,
  CMD_STREAM_DEACTIVATE,
  CMD_STREAM_MIX,
  CMD_STREAM_FRQ,
  CMD_STREAM_ADPCM,
  CMD_STREAM_UPDATE,
  CMD_STREAM_LPF,
  CMD_AUX_PARAMS,
};

// New settings of a running effect, in the effect's own order.
constexpr std::uint32_t kAuxParams = 12u;
struct AuxParamsData {
  void* work;
  void (*apply)(void* work, const float* values);
  float values[kAuxParams];
};

struct VoiceStartData {
  SoundSample sample;
  std::uint8_t vol, pan, span, sendA, sendB, volGroup, bendUp, bendDown, studio;
  bool music, filterOn;
  std::uint16_t bend, filterFreq;
  float vol3D, doppler;
};

struct StreamAllocData {
  const std::uint8_t* ring;
  std::uint32_t samples, frq, flags;
  std::uint8_t vol, pan, span, auxa, auxb, studio;
};

struct Command {
  CommandType type;
  std::uint8_t slot;         // voice or stream slot
  std::uint32_t id;          // voice or stream ID
  union {
    VoiceStartData start;
    struct { std::uint8_t ctrl; std::uint16_t value; } ctrl;
    struct { float vol3D, doppler; std::uint8_t pan, span; } pos3D;
    struct { std::uint8_t group, vol; std::uint32_t blocks; } volume;
    std::uint32_t mode;
    struct { std::uint8_t studio; SND_AUX_CALLBACK a; void* userA; SND_AUX_CALLBACK b; void* userB; } aux;
    void* user;
    StreamAllocData stream;
    struct { std::uint8_t vol, pan, span, auxa, auxb; } mix;
    std::uint32_t frq;
    SND_ADPCM_PARAMS adpcm;
    std::uint32_t samples;
    struct { std::uint8_t on; std::uint16_t freq; } lpf;
    AuxParamsData auxParams;
  };
};

// ---- the main thread's records ---------------------------------------------------------------

constexpr std::uint32_t kNoVoice = SND_ID_ERROR;

struct VoiceShadow {
  std::uint32_t id = kNoVoice;
  std::uint16_t fxID = 0;
  std::uint16_t groupID = 0;
  std::uint8_t priority = 0;
  bool music = false;
  std::uint32_t serial = 0;
  std::uint32_t generation = 0;
};

struct StreamShadow {
  std::uint32_t id = SND_ID_ERROR;
  std::uint32_t generation = 0;
  bool active = false;
  std::uint32_t samples = 0;
  SND_STREAM_UPDATE_CALLBACK callback = nullptr;
  std::uintptr_t user = 0;
  std::uint32_t handled = 0;   // samples played that the callback took care of (wrapping)
};

struct Sequence;

struct Kit {
  bool installed = false;
  SND_HOOKS hooks{nullptr, nullptr};
  std::uint8_t voices = 0, musicVoices = 0, sfxVoices = 0, studios = 0;
  std::uint32_t flags = 0;
  VoiceShadow voice[SND_MAX_VOICES];
  std::uint32_t serial = 0;
  StackRecord primary{};
  StackRecord* stacks[SND_MAX_STACKS] = {};   // [0] the primary
  std::uint32_t currentStack = SND_STACK_ID_PRIMARY;
  FxEntry** fxIndex = nullptr;                // 65536 entries
  std::uint8_t* fxVolGroup = nullptr;         // 65536 entries, 0xFF: the pool's
  SND_UPLOAD_CALLBACK upload = nullptr;
  std::uint32_t uploadChunk = 0;
  SND_EMITTER* emitters = nullptr;
  SND_LISTENER* listeners = nullptr;
  StreamShadow stream[SND_MAX_STREAMS];
  SND_AUX_CALLBACK auxA[SND_MAX_STUDIOS] = {}, auxB[SND_MAX_STUDIOS] = {};
  void* userA[SND_MAX_STUDIOS] = {};
  void* userB[SND_MAX_STUDIOS] = {};
  std::uint32_t releaseSeq = 0;   // the mixer must pass this before freed sample memory is reused
  std::uint64_t lastBlocks = 0;   // mixer blocks at the last service
};

extern Kit g_Kit;

// Counters the mixer writes and the main thread reads.
extern std::atomic<std::uint32_t> g_VoiceDone[SND_MAX_VOICES];   // ID of the voice that ended in the slot
extern std::atomic<std::uint32_t> g_StreamPlayed[SND_MAX_STREAMS];
extern std::atomic<std::uint64_t> g_BlocksMixed;

// ---- main thread -----------------------------------------------------------------------------

void* Alloc(std::uint32_t size);
void Free(void* block);
// Queues a command; returns its sequence number.  Waits for the mixer when
// the queue is full.
std::uint32_t Post(const Command& command);
// Returns once the mixer has carried out every command up to seq.
void WaitForMixer(std::uint32_t seq);
std::uint32_t LastPosted();

// The voice slot of vid while it plays, or -1.
int PlayingSlot(std::uint32_t vid);
// Starts sound entry on a free (or taken-over) slot; SND_ID_ERROR when none.
std::uint32_t StartVoice(const FxEntry& entry, VoiceStartData data, std::uint8_t priority, bool music);
void KillVoice(int slot);
const FxEntry* FindSound(std::uint16_t fid);
std::uint8_t VolumeGroupOf(const FxEntry& entry);
// Applies a start's parameter list to the start data.
void ApplyParameters(VoiceStartData& data, std::uint32_t count, const SND_PARAMETER* para);

void ResetEmitters();
void ServiceEmitters();
void ResetSequences();
void ServiceSequences(std::uint64_t blocks);
void StopSequencesOfGroup(std::uint16_t groupID);
void ServiceStreams();
void ResetStreams();

// ---- mixer --------------------------------------------------------------------------------------

void MixerReset(std::uint8_t voices);
// Carries out queued commands (the mixer's thread only; the main thread
// while the routines run there).
void MixerApplyCommands();
// The queue's consumer: carries out each queued command with apply.
void MixerApplyCommandsFrom(void (*apply)(const Command&));
// The audio interface's completion routine: mixes and queues one block.
void MixerDMACallback();

// The low-pass coefficient of a strength 0 to 0x3FFF.
float FilterCoefficient(std::uint16_t strength);

}  // namespace sonora
