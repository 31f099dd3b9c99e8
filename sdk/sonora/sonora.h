// sdk/sonora: the sound kit.  A mixer of 64 voices playing the kit's 4-bit
// ADPCM samples (adpcm.h) from audio memory, at 32 kHz in blocks of 160
// frames, with volume groups, positioned emitters and listeners, songs made
// of a group's sounds, stream voices fed from main memory, aux buses with
// reverb, chorus and delay, and mono, stereo or matrix-surround output.
//
// Threads.  Every call is made on the main thread.  The mixer runs wherever
// the audio interface runs its completion routine (sdk/ai/ai.h): on SDL's audio
// thread, or on the main thread at the end of each retrace.  Calls reach the
// mixer through a lock-free queue, and what the mixer reports back (voices
// that ended, stream data played) is read from lock-free counters; callbacks
// of the kit (stream refills, sample uploads) run on the main thread.
//
// The sound project (four files written by the content tools, big-endian):
//
//   project ".proj": "SPRJ", u32 version 1, u32 group count, u32 file size;
//     per group 16 bytes: u16 group ID, u16 0, u32 sound count, u32 offset of
//     its u16 sound IDs, u32 0.
//   pool ".pool": "SPOL", 1, u32 sound count, u32 file size; per sound 16
//     bytes, in rising ID order: u16 sound ID, u16 sample ID, u8 priority,
//     u8 volume (0-127), u8 pan (0-127), u8 volume group, u8 bend range up,
//     u8 bend range down (semitones), u16 0, u32 0.
//   sample directory ".sdir": "SDIR", 1, u32 sample count, u32 file size,
//     u32 size of the sample file, 12 zero bytes; per sample 80 bytes: u16
//     sample ID, u16 format (0), u32 offset in the sample file, u32 bytes,
//     u32 samples, u32 sample rate, u32 loop start, u32 loop end (0: no
//     loop), u32 0, the ADPCM parameter block (46 bytes), 2 zero bytes.
//   samples ".samp": "SSMP", 1, 0, u32 file size, 16 zero bytes; then the
//     sample data, each sample 32-byte aligned.
//
// A group's push copies the samples of its sounds into the current stack of
// audio memory; its sounds can then be played by ID until it is popped.
//
// Songs (our own sequence form, big-endian): "SSNG", u32 version 1, u32 song
// number, u32 ticks per second (at speed 0x100), u32 event count, u32 loop
// tick (0xFFFFFFFF: no loop), u32 length in ticks, u32 size of the image in
// bytes (the 32 of this header and the events); then per event 12 bytes:
// u32 tick, u16 sound ID (a sound of the song's group), u8 volume, u8 pan,
// u16 pitch bend, u16 length in ticks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sdk/sonora/adpcm.h"

// ---- constants ----------------------------------------------------------------------

constexpr std::uint32_t SND_ID_ERROR = 0xFFFFFFFFu;
constexpr std::uint32_t SND_STACK_ID_PRIMARY = 0xFFFFFFFEu;
constexpr std::uint32_t SND_STACK_ID_ERROR = 0xFFFFFFFFu;
constexpr std::uint32_t SND_MAX_VOICES = 64u;
constexpr std::uint32_t SND_MAX_STUDIOS = 2u;
constexpr std::uint32_t SND_MAX_STREAMS = 16u;
constexpr std::uint32_t SND_MAX_SEQUENCES = 8u;
constexpr std::uint32_t SND_MAX_STACKS = 4u;
constexpr std::uint32_t SND_MAX_GROUPS_PER_STACK = 64u;
// Bytes of the primary stack the kit keeps for itself.
constexpr std::uint32_t SND_PRIMARY_STACK_RESERVE = 0x500u;
constexpr std::uint32_t SND_OUTPUT_RATE = 32000u;
constexpr std::uint32_t SND_BLOCK_FRAMES = 160u;

// sndInit flags.
constexpr std::uint32_t SND_FLAGS_DPL2 = 0x1u;        // the studios encode matrix surround
constexpr std::uint32_t SND_FLAGS_AUX_BUSES = 0x2u;   // the studios have aux buses A and B

// Volume and pan values that keep the sound's own setting.
constexpr std::uint8_t SND_OWN_SETTING = 255u;
// Volume groups that act on more than their own sounds.
constexpr std::uint8_t SND_VOLGROUP_EFFECTS = 254u;   // every sound effect
constexpr std::uint8_t SND_VOLGROUP_ALL = 255u;       // everything, streams too

// Controllers of a voice.  7, 10, 91 and 93 take 7-bit values; 1, 79 and
// SND_CTRL_PITCHBEND take 14-bit values.
constexpr std::uint8_t SND_CTRL_FILTER_FREQ = 1;    // low-pass strength, 0 to 0x3FFF (strongest)
constexpr std::uint8_t SND_CTRL_VOLUME = 7;
constexpr std::uint8_t SND_CTRL_PAN = 10;
constexpr std::uint8_t SND_CTRL_FILTER_SWITCH = 79; // 0x2000 and above: the low-pass is on
constexpr std::uint8_t SND_CTRL_REVERB = 91;        // send to aux bus A
constexpr std::uint8_t SND_CTRL_AUXB = 93;          // send to aux bus B
constexpr std::uint8_t SND_CTRL_PITCHBEND = 132;    // 0x2000 centre, 0 and 0x3FFF the bend range

// Emitter flags.
constexpr std::uint32_t SND_EMITTER_CONTINUOUS = 0x1u;   // follows the emitter's and listener's updates
constexpr std::uint32_t SND_EMITTER_RESTARTABLE = 0x2u;  // leaves range: stops; comes back: starts again
constexpr std::uint32_t SND_EMITTER_PAUSABLE = 0x4u;
constexpr std::uint32_t SND_EMITTER_DOPPLER = 0x8u;
constexpr std::uint32_t SND_EMITTER_HARDSTART = 0x20u;   // starts even out of range

// Sequence volume modes: what happens when a volume fade ends.
constexpr std::uint8_t SND_SEQVOL_CONTINUE = 0;
constexpr std::uint8_t SND_SEQVOL_STOP = 1;
constexpr std::uint8_t SND_SEQVOL_PAUSE = 2;

// Output modes.
constexpr std::uint32_t SND_OUTPUTMODE_MONO = 0;
constexpr std::uint32_t SND_OUTPUTMODE_STEREO = 1;
constexpr std::uint32_t SND_OUTPUTMODE_SURROUND = 2;

// Stream flags.
constexpr std::uint32_t SND_STREAM_ADPCM = 0x1u;
constexpr std::uint32_t SND_STREAM_INACTIVE = 0x10000u;
constexpr std::uint32_t SND_STREAM_MANUALARAMUPDATE = 0x20000u;

// Why an aux routine is called.
constexpr std::uint8_t SND_AUX_REASON_BUFFERUPDATE = 0;

// ---- structs ----------------------------------------------------------------------------

struct SND_HOOKS {
  void* (*malloc)(std::uint32_t size);
  void (*free)(void* block);
};

struct SND_FVECTOR {
  float x, y, z;
};

// One controller value of a start's parameter list.
struct SND_PARAMETER {
  std::uint8_t ctrl;
  std::uint16_t value;
};
struct SND_PARAMETER_INFO {
  std::uint32_t numPara;
  SND_PARAMETER* paraArray;
};

// The kit's records of an emitter and a listener: the caller owns the
// memory, the kit the contents while they are added.
constexpr std::uint32_t SND_EMITTER_MAX_PARAMETERS = 8u;
struct SND_EMITTER {
  SND_FVECTOR pos, dir;
  float maxDis, comp;
  std::uint32_t flags;
  std::uint16_t fxID;
  std::uint8_t maxVol, minVol;
  std::uint8_t studio;
  std::uint8_t state;   // kit's own
  std::uint32_t voiceID;
  std::uint32_t numPara;
  SND_PARAMETER para[SND_EMITTER_MAX_PARAMETERS];
  SND_EMITTER* next;
  SND_EMITTER* prev;
};

struct SND_LISTENER {
  SND_FVECTOR pos, dir, heading, up, right;
  float frontSurDis, backSurDis, soundSpeed, volPosOffset;
  std::uint32_t flags;
  std::uint8_t vol;
  std::uint8_t studio;
  SND_LISTENER* next;
  SND_LISTENER* prev;
};

// A cross-fade from a playing sequence to a new song.
struct SND_CROSSFADE {
  std::uint32_t seqId1;
  std::uint16_t time1;
  const void* arr2;
  std::uint32_t size2;   // bytes of arr2
  std::uint16_t group2;
  std::uint16_t songID2;
  std::uint8_t vol2;
  std::uint8_t studio2;
  std::uint16_t time2;
  std::uint16_t speed2;
  std::uint32_t flags;
};

// The buses an aux routine works on, in place: frames samples of each
// channel (surround is the rear channel).
struct SND_AUX_INFO {
  float* left;
  float* right;
  float* surround;
  std::uint32_t frames;
};
typedef void (*SND_AUX_CALLBACK)(std::uint8_t reason, SND_AUX_INFO* info, void* user);

// Effect settings: the caller fills the values and keeps the record alive
// while the effect runs; `work` is the kit's.  Times in seconds, levels 0-1.
struct SND_AUX_REVERBSTD {
  std::uint8_t tempDisableFX;
  float coloration;   // diffusion of the tail
  float mix;          // wet level
  float time;         // decay time
  float damping;      // high-frequency loss
  float preDelay;
  void* work;
};
struct SND_AUX_REVERBHI {
  std::uint8_t tempDisableFX;
  float coloration, mix, time, damping, preDelay;
  float crosstalk;    // how much each side feeds the other
  void* work;
};
struct SND_AUX_CHORUS {
  std::uint8_t tempDisableFX;
  float baseDelay;    // milliseconds
  float variation;    // milliseconds
  float period;       // milliseconds of one sweep
  void* work;
};
struct SND_AUX_DELAY {
  std::uint8_t tempDisableFX;
  float delay[3];     // milliseconds: left, right, surround
  float feedback[3];  // percent
  float output[3];    // percent
  void* work;
};

// A stream's refill: the regions played since the last call (sample offsets
// and counts in the ring; the second is the part wrapped to the start).
// Returns the samples it took care of.
typedef std::uint32_t (*SND_STREAM_UPDATE_CALLBACK)(std::uint32_t offset1, std::uint32_t samples1,
                                                    std::uint32_t offset2, std::uint32_t samples2,
                                                    std::uintptr_t user);

// ---- start-up ---------------------------------------------------------------------------

// The kit's memory hooks (called on the main thread).
void sndSetHooks(const SND_HOOKS* hooks);
bool sndIsInstalled();
// Starts the kit: voices (at most 64), of which musicVoices may sound at once
// for songs (0: no limit of their own) and sfxVoices for effects, studios (at
// most 2), flags, and the primary stack: aramSize bytes of audio memory from
// its base.  Registers the mixer with the audio interface and starts it.
bool sndInit(std::uint8_t voices, std::uint8_t musicVoices, std::uint8_t sfxVoices, std::uint8_t studios,
             std::uint32_t flags, std::uint32_t aramSize);
// Stops the output and forgets everything.
void sndQuit();
// Silences every voice and song at once.
void sndSilence();
// Output mode (mono, stereo, surround).
bool sndOutputMode(std::uint32_t mode);
// Moves a volume group (255 everything, 254 every effect) to vol (0-127)
// over time milliseconds.
bool sndVolume(std::uint8_t vol, std::uint16_t time, std::uint8_t volGroup);

// ---- stacks and groups -----------------------------------------------------------------------

// Bytes of main memory a stack added with sndStackAdd needs (8-byte aligned).
std::uint32_t sndStackGetSize();
// Adds a stack over [aram, aram + size) of audio memory; returns its ID or
// SND_STACK_ID_ERROR.
std::uint32_t sndStackAdd(void* work, std::uint32_t aram, std::uint32_t size);
bool sndStackSetCurrent(std::uint32_t stackID);
std::uint32_t sndStackGetAvailableSampleMemory(std::uint32_t stackID);
bool sndStackGetJRAMAddressRange(std::uint32_t stackID, std::uint32_t* start, std::uint32_t* end);
// Checks one file of the project as loaded (size bytes): its header, counts
// and every offset.  Refusals are reported.
bool sndCheckProjectFile(const void* image, std::uint32_t size);
// Pushes group gid of the project onto the current stack.  samp null: the
// samples come through the upload callback.
bool sndPushGroup(const void* proj, std::uint16_t gid, const void* samp, const void* sdir, const void* pool);
// Pops the top group of the current stack (its voices are silenced first).
bool sndPopGroup();
// During a push without a sample image: returns a block holding `length`
// bytes of the sample file from `offset` (length at most maxChunk).
typedef void* (*SND_UPLOAD_CALLBACK)(std::uint32_t offset, std::uint32_t length);
void sndSetSampleDataUploadCallback(SND_UPLOAD_CALLBACK callback, std::uint32_t maxChunk);

// ---- voices ----------------------------------------------------------------------------

// Starts sound fid with vol and pan (255: the sound's own) on studio, with
// the controller values of para (may be null).  Returns the voice ID.
std::uint32_t sndFXStartParaInfo(std::uint16_t fid, std::uint8_t vol, std::uint8_t pan, std::uint8_t studio,
                                 const SND_PARAMETER_INFO* para);
std::uint32_t sndFXStart(std::uint16_t fid, std::uint8_t vol, std::uint8_t pan);
// vid while the voice plays, else SND_ID_ERROR.
std::uint32_t sndFXCheck(std::uint32_t vid);
// Releases the voice; false for a voice that is not playing.
bool sndFXKeyOff(std::uint32_t vid);
bool sndFXCtrl(std::uint32_t vid, std::uint8_t ctrl, std::uint8_t value);
bool sndFXCtrl14(std::uint32_t vid, std::uint8_t ctrl, std::uint16_t value);
// Puts a sound (not a voice) into a volume group (0-253).
bool sndFXAssignVolGroup2FXId(std::uint16_t fid, std::uint8_t volGroup);

// ---- emitters and listeners -----------------------------------------------------------------

// Adds an emitter (null: one the kit keeps until its voice ends) and returns
// its voice ID, or SND_ID_ERROR.  Inside maxDis the volume falls from maxVol
// at the listener to minVol at maxDis, by (1 - d / maxDis) raised to 1 +
// comp; at maxDis and beyond it is silent.
std::uint32_t sndAddEmitter2StudioPara(SND_EMITTER* em, const SND_FVECTOR* pos, const SND_FVECTOR* dir, float maxDis,
                                       float comp, std::uint32_t flags, std::uint16_t fxid, std::uint8_t maxVol,
                                       std::uint8_t minVol, std::uint8_t studio, const SND_PARAMETER_INFO* para);
bool sndUpdateEmitter(SND_EMITTER* em, const SND_FVECTOR* pos, const SND_FVECTOR* dir, std::uint8_t maxVol,
                      std::uint8_t studio);
bool sndRemoveEmitter(SND_EMITTER* em);
// Whether the emitter is still added (its voice plays, or it waits to start
// again).
bool sndCheckEmitter(SND_EMITTER* em);
std::uint32_t sndEmitterVoiceID(SND_EMITTER* em);
// Adds the studio's listener: heading is where it looks, up its up; the
// surround distances are kept; soundSpeed (units per second) sets the
// Doppler shift; vol (0-127) scales every emitter of the studio.
bool sndAddListenerEx(SND_LISTENER* li, const SND_FVECTOR* pos, const SND_FVECTOR* dir, const SND_FVECTOR* heading,
                      const SND_FVECTOR* up, float frontSurDis, float backSurDis, float soundSpeed,
                      float volPosOffset, std::uint32_t flags, std::uint8_t vol, std::uint8_t studio);
bool sndUpdateListener(SND_LISTENER* li, const SND_FVECTOR* pos, const SND_FVECTOR* dir, const SND_FVECTOR* heading,
                       const SND_FVECTOR* up, std::uint8_t vol, std::uint8_t studio);
bool sndRemoveListener(SND_LISTENER* li);

// ---- songs ---------------------------------------------------------------------------------

// Plays song number songID of the image of arrSize bytes (sounds of group
// sgid); returns the sequence ID or SND_ID_ERROR.  An image shorter than its
// header or than the size it declares is refused without being read past
// arrSize.  The image must stay in place while the song plays.  params is not
// used.
std::uint32_t sndSeqPlayEx(std::uint16_t sgid, std::uint16_t songID, const void* arr, std::uint32_t arrSize,
                           const void* params, std::uint8_t studio);
bool sndSeqStop(std::uint32_t seqID);
bool sndSeqPause(std::uint32_t seqID);
bool sndSeqContinue(std::uint32_t seqID);
// Speed in 8.8 fixed point (0x100 as written).
bool sndSeqSpeed(std::uint32_t seqID, std::uint16_t speed);
bool sndSeqVolume(std::uint8_t vol, std::uint16_t time, std::uint32_t seqID, std::uint8_t mode);
bool sndSeqCrossFade(const SND_CROSSFADE* cf, std::uint32_t* newSeqID);
bool sndSeqGetValid(std::uint32_t seqID);
std::uint16_t sndSeqGetSpeed(std::uint32_t seqID);

// ---- aux effects ------------------------------------------------------------------------------

// Installs the routines of the studio's buses (null: the bus is dropped).
// midi and seq name a controller channel and sequence; not used.
bool sndSetAuxProcessingCallbacks(std::uint8_t studio, SND_AUX_CALLBACK auxA, void* userA, std::uint8_t midiA,
                                  std::uint32_t seqA, SND_AUX_CALLBACK auxB, void* userB, std::uint8_t midiB,
                                  std::uint32_t seqB);
// What the studio's buses run (for reports and tests).
bool sndGetAuxProcessingCallbacks(std::uint8_t studio, SND_AUX_CALLBACK* auxA, void** userA, SND_AUX_CALLBACK* auxB,
                                  void** userB);
// Each effect: prepare (allocates its work, false for values it refuses),
// the routine to install, new settings while it runs, and shut down (the
// routine then processes nothing until the effect is prepared again).
bool sndAuxCallbackPrepareReverbSTD(SND_AUX_REVERBSTD* rev);
bool sndAuxCallbackUpdateSettingsReverbSTD(SND_AUX_REVERBSTD* rev);
bool sndAuxCallbackShutdownReverbSTD(SND_AUX_REVERBSTD* rev);
void sndAuxCallbackReverbSTD(std::uint8_t reason, SND_AUX_INFO* info, void* user);
bool sndAuxCallbackPrepareReverbHI(SND_AUX_REVERBHI* rev);
bool sndAuxCallbackUpdateSettingsReverbHI(SND_AUX_REVERBHI* rev);
bool sndAuxCallbackShutdownReverbHI(SND_AUX_REVERBHI* rev);
void sndAuxCallbackReverbHI(std::uint8_t reason, SND_AUX_INFO* info, void* user);
bool sndAuxCallbackPrepareChorus(SND_AUX_CHORUS* ch);
bool sndAuxCallbackUpdateSettingsChorus(SND_AUX_CHORUS* ch);
bool sndAuxCallbackShutdownChorus(SND_AUX_CHORUS* ch);
void sndAuxCallbackChorus(std::uint8_t reason, SND_AUX_INFO* info, void* user);
bool sndAuxCallbackPrepareDelay(SND_AUX_DELAY* del);
bool sndAuxCallbackUpdateSettingsDelay(SND_AUX_DELAY* del);
bool sndAuxCallbackShutdownDelay(SND_AUX_DELAY* del);
void sndAuxCallbackDelay(std::uint8_t reason, SND_AUX_INFO* info, void* user);

// ---- stream voices -------------------------------------------------------------------------------

// A voice playing a ring of `samples` ADPCM samples at buffer (main memory,
// kept alive by the caller) at frq Hz.  With SND_STREAM_MANUALARAMUPDATE the
// voice plays only what sndStreamJRAMUpdate has reported filled and waits
// when it catches up; the callback (main thread) hears what was played.
std::uint32_t sndStreamAllocEx(std::uint8_t prio, void* buffer, std::uint32_t samples, std::uint32_t frq,
                               std::uint8_t vol, std::uint8_t pan, std::uint8_t span, std::uint8_t auxa,
                               std::uint8_t auxb, std::uint8_t studio, std::uint32_t flags,
                               SND_STREAM_UPDATE_CALLBACK callback, std::uintptr_t user,
                               const SND_ADPCMSTREAM_INFO* adpcmInfo);
bool sndStreamFree(std::uint32_t stid);
// Starts playing from the start of the ring; stops.
bool sndStreamActivate(std::uint32_t stid);
bool sndStreamDeactivate(std::uint32_t stid);
bool sndStreamMixParameterEx(std::uint32_t stid, std::uint8_t vol, std::uint8_t pan, std::uint8_t span,
                             std::uint8_t auxa, std::uint8_t auxb);
bool sndStreamFrq(std::uint32_t stid, std::uint32_t frq);
bool sndStreamADPCMParameter(std::uint32_t stid, const SND_ADPCMSTREAM_INFO* adpcmInfo);
// Reports regions of the ring newly filled (sample offsets and counts).
bool sndStreamJRAMUpdate(std::uint32_t stid, std::uint32_t off1, std::uint32_t len1, std::uint32_t off2,
                         std::uint32_t len2);
// The stream's low-pass: on or off, strength 0 to 0x3FFF.
bool sndStreamLPFParameter(std::uint32_t stid, std::uint8_t on, std::uint16_t freq);

// ---- main-thread service ------------------------------------------------------------------------

// Delivers what the mixer reported: ended voices and emitters, songs, stream
// refills.  Runs by itself at the end of every retrace; tests call it too.
void sndService();
// Samples of the sound's decoded data (for tests): count samples from the
// start of the pushed sound fid, following its loop.  False when not pushed.
bool sndDecodeSound(std::uint16_t fid, std::uint32_t count, std::int16_t* out);
