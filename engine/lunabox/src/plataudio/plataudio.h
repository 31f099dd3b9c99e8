// The console layer between the game's audio and the Sonora sound kit: the
// start-up of audio memory and the kit, the one sound project and its two
// sample stacks (plataudio.cpp); voices, the pool of 64 emitters, the 3D
// listener and the volume groups (plataudio_voices.cpp); songs, aux effects,
// output modes and Dolby Pro Logic II surround (plataudio_output.cpp); the
// stream set-up (plataudio_streams.cpp) over the stream player (audiostream.h).
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "sdk/sonora/sonora.h"

class PhysicsObject;
class tzFile;

// ---- constants --------------------------------------------------------------------

// The secondary stack's share of audio memory, from 0x4F5000 up to 7 MiB.
constexpr u32 PLATAUDIO_SECONDARY_STACK_SIZE = 0x20B000u;
// Where the primary stack ends.
constexpr u32 PLATAUDIO_PRIMARY_STACK_END = 0x4F5000u;
// The sample file is read through windows and chunks of this size.
constexpr u32 PLATAUDIO_TRANSFER_BLOCK_SIZE = 0x20000u;
constexpr u32 PLATAUDIO_NUM_EMITTERS = 64u;
constexpr u32 PLATAUDIO_NUM_STACKS = 2u;
// "Not given": a volume, pan or reverb send that keeps the sound's own.
constexpr f32 PLATAUDIO_LEVEL_NOT_GIVEN = 100.0f;

// ---- enums -------------------------------------------------------------------------

#if TZ_RELEASE
enum LoadType : s32 {
  SND_GROUP_LOAD_NOT_LOADED = 0,
  SND_GROUP_LOAD_FROM_SAMPLE_FILE_IN_MEM = 1,
  SND_GROUP_LOAD_FROM_DISC = 2,
};
#endif

enum PosUpdateMethod : s32 {
  NONE = 0,
  PHYSOBJ = 1,
  VECTORS = 2,
  PTRS_TO_VECTORS = 3,
};

enum SonoraEffectType : s32 {
  SONORA_EFFECT_NONE = 0,
  SONORA_EFFECT_REVERB = 1,
  SONORA_EFFECT_REVERB_HI = 2,
  SONORA_EFFECT_CHORUS = 3,
  SONORA_EFFECT_DELAY = 4,
};

enum SonoraOutputType : s32 {
  SONORA_OUTPUT_MONO = 0,
  SONORA_OUTPUT_STEREO = 1,
  SONORA_OUTPUT_SURROUND = 2,
};

// ---- the sound project --------------------------------------------------------------

// One row of a project's group table.
struct SndGroupData {
  const char* szGroupName;
  u16 groupID;        // 0xFFFF until start-up resolves the name
  s32 stackEnum;      // the stack it is on, -1 for none
  s32 uLoadOrder;     // its place on that stack (0 at the bottom), -1 for none
#if TZ_RELEASE
  LoadType loadType = SND_GROUP_LOAD_NOT_LOADED;
#endif
};

// One sound project: its four files and its group table.
struct AudioFileData {
  const char* szPoolFile;
  const char* szSampleFile;
  const char* szProjectFile;
  const char* szDirFile;
  u8* pool_buffer;
  u8* proj_buffer;
  u8* sdir_buffer;
  u8* samp_buffer;    // only when samples are not streamed
  SndGroupData* soundGroups;
  s32 numSoundGroups;
};

// ---- voices and emitters --------------------------------------------------------------

// A plain (not positioned) voice to start.
struct SFXStartInfo {
  u32 uSFXID;
  f32 fVolume;        // 0 to 1; 100.0 keeps the sound's own
  f32 fPan;           // -1 left to 1 right; 100.0 keeps the sound's own
  f32 fVolReverb;     // 0 to 1; 100.0 sends nothing of the request's own
  u8 uSurroundPan;    // carried, not sent
  u16 uPitchBend;     // 0x2000: no bend
  u16 uModulation;    // carried, not sent
  u16 uDoppler;       // carried, not sent
  bool bActivateFilter;
  u16 filterFreq;
};

// One slot of the emitter pool.
struct SFXEmitter {
  SND_EMITTER emitter;     // the kit's record, the kit's while it is added
  bool bKeepTrack;         // the owner tracks and stops the sound itself
  u32 soundType;           // row of the owner's sound table, 0xFFFFFFFF when free
  f32 fTimeStamp;          // audio time of the start, -1 when free
  bool bIsStopping;
  bool bInUse;             // a claim: every reset clears it
  bool bIsFilterOn;
  PhysicsObject* pPhysObj;
  void* pOwner;            // the sound-effect player that started it
  // With PTRS_TO_VECTORS the two hold pointers to the caller's vectors instead.
  union {
    tzVector3 pos;
    const tzVector3* pPos;
  };
  union {
    tzVector3 dir;
    const tzVector3* pDir;
  };
  PosUpdateMethod posUpdateMethod;
  SND_PARAMETER_INFO* pMIDIControllerInfo;   // the start's controller list, the slot's own
};

// A positioned voice to start.
struct EmitterStartInfo {
  SFXEmitter* pSFXEmitter;   // the pool slot, or null for a voice nobody tracks
  u32 uSFXID;
  u32 groupID;               // carried, not used
  tzVector3 position;
  tzVector3 direction;
  f32 maxDist;
  f32 comp;
  f32 minVol, maxVol;
  f32 fVolReverb;            // 100.0: none
  bool bContinuous, bRestartable, bPausable, bUseDoppler, bHardStart;
  bool bActivateFilter;
  u16 filterFreq;
  u16 pitch;                 // 0x2000: none
};

// ---- songs and effects ----------------------------------------------------------------

struct MidiFileData {
  const char* szMidiFile;
  u16 songGroup;
  u8* song_buffer;
  u32 songID;
  u32 seqID;
  f32 seqVolume;     // 100.0: the song's own
  f32 seqTempo;      // 1.0 as written
  bool bPaused;
  u32 song_size;     // bytes of song_buffer, which the kit is told with it
};

struct SonoraEffect {
  SonoraEffectType type;
  void* auxEffectSettings;   // the kit's settings record of that type, the caller's
};

namespace PlatAudio {

// ---- sample stacks ------------------------------------------------------------------------

struct STACK {
  void* workMem;          // main memory of an added stack; null for the primary
  u32 id;
  u32 stackSize;
  u32 numGroupsOnStack;
};

extern STACK stack_list[PLATAUDIO_NUM_STACKS];
// 0x4F5000 less the base of the audio memory programs may use; set before any
// audio call.
extern u32 gPrimaryStackSize;
extern u32 jramMemArray[2];

// Streams the sample file into the kit during a push: 128 KiB windows of the
// file in a disc cache, copied into a transfer block the kit uploads.
class JRAMTransferHelper {
public:
  // The kit's upload callback: the transfer block filled with length bytes of
  // the sample file from offset.
  static void* sndPushGroupCallback(u32 offset, u32 length);

  u8* m_pJRAMXferBlockBaseAddress;
  u32 m_uCachedDataOffset;     // 0xFFFFFFFF: the cache holds no window
  u8* m_pDiskCacheBaseAddress;
  u32 m_uFileSize;

  static JRAMTransferHelper* m_pJRAMHelper;
  static bool m_bFileOpened;
  static tzFile* m_pFile;
  static const char* m_szFileName;
};

// ---- start-up, project and groups ------------------------------------------------------------

// Starts audio memory and the kit (once) and adds the secondary stack; true.
bool Initialize(bool useDolbyProLogic2);
// Loads the project's files (the sample file too unless samples are streamed).
void SetupSoundBuffers(AudioFileData& project, bool streamSamples);
// Pushes row groupIndex of the project's group table onto stack stackIndex.
bool LoadSoundGroup(AudioFileData& project, u32 groupIndex, u32 stackIndex, bool streamSamples);
// Pops that group, which must be the top of its stack.
bool UnloadSoundGroup(AudioFileData& project, u32 groupIndex);
// Silences everything and pops every group of both stacks; true.
bool UnloadAllSoundGroups(AudioFileData& project);
u32 GetNumGroupsOnStack(u32 stackIndex);
void StopAllSound();
// Development reports of the stacks' memory.
void PrintSoundStackInfo();
void PrintAvailableJRAMMemory();
// The kit's memory hooks: 32-byte aligned blocks from the low end of the main heap.
void* sonoraAlloc(u32 size);
void sonoraFree(void* block);
#if TZ_RELEASE
// Quits the kit and gives back audio memory (the front's shut-down).
void Shutdown();
// Pops every group of the stack and marks its rows not loaded; false when the
// stack cannot be made current or a pop fails.
bool UnloadAllSoundGroupsOnStack(AudioFileData& project, u32 stackIndex);

// ---- the sample file in memory ---------------------------------------------------------------
// The whole sample file can be read into memory in the background, so that
// groups are pushed from memory instead of the disc: its first part in
// graphics resource memory (what is free less 1024 bytes, at most the file),
// the rest in the virtual heap.  A push without the streaming flag takes its
// samples from there while the file is in memory.

// Graphics resource memory, which lies above this layer: the game's start-up
// hands its functions in.  Without them the whole file goes to the virtual heap.
struct GraphicsMemoryHooks {
  u32 (*freeBytes)();
  u64 (*mark)();
  void* (*alloc)(u32 size);
  void (*release)(u64 mark);
};
extern GraphicsMemoryHooks gGraphicsMemory;

extern u8* gpEntireSampleFileBufferFirstHalf;
extern u8* gpEntireSampleFileBufferSecondHalf;
extern u32 gEntireSampleFileFirstHalfAllocSize;
extern u64 gEntireSampleMarker;

// Copies the in-memory file into the kit during a push, through one transfer
// block.
class JRAMTransferHelperLoadEntireFile {
public:
  // The kit's upload callback: the transfer block filled with length bytes
  // (at most one block) of the file from offset; null, reported, for a range
  // outside the file.
  static void* sndPushGroupCallback(u32 offset, u32 length);
  u8* m_pJRAMXferBlockBaseAddress;
  static JRAMTransferHelperLoadEntireFile* m_pHelper;
  static u32 m_uFileSize;
};

// Starts the two reads of the whole file; true once they are queued and for
// an empty file (nothing read), false, reported, when the file cannot be
// opened or a read cannot be queued (nothing stays allocated).  The reads
// complete as the file system is serviced.
bool ReadEntireSampleFileIntoMem(const char* name);
// Both parts are read.
bool IsEntireSampleFileInMem();
// A read is queued and not yet complete.
bool IsEntireSampleFileReadPending();
// Gives graphics memory back to its mark, frees the rest; nothing in memory.
void PurgeSampleFileBuffer();
// The audio-memory transfer queue's chunk size.
void SetTransferChunkSize(u32 bytes);
#endif

// ---- voices -----------------------------------------------------------------------------------

constexpr u32 GetSndIDError() { return SND_ID_ERROR; }
// Conversions to the kit's 7-bit values (rounding halves away from zero).
u8 LevelTo7Bit(f32 level);
u8 VolumeTo7Bit(f32 volume);   // 100.0 gives 255
u8 PanTo7Bit(f32 pan);         // 100.0 gives 255

u32 PlaySFX(const SFXStartInfo& info);
bool IsSFXPlaying(u32 voiceID);
bool StopSFX(u32 voiceID);
bool SetSFXVolume(u32 voiceID, f32 volume);
bool SetSFXReverbVol(u32 voiceID, f32 send);
bool SetPitchBendOnSFX(u32 voiceID, u16 bend);
bool SetFilterFreqOnSFX(u32 voiceID, u16 frequency);
bool SetMIDIControllerVal14Bit(u32 voiceID, u8 controller, u16 value);
bool SetSFXVolumeGroup(u32 sfxID, u8 group);
bool SetVolGroupVolume(u8 group, f32 level, u16 milliseconds);

// ---- emitters and the listener -------------------------------------------------------------------

extern SFXEmitter gEmitters[PLATAUDIO_NUM_EMITTERS];

SFXEmitter* GetFreeEmitter(u32& index);
SFXEmitter* GetSFXEmitter(u32 index);
void InitEmitter(u32 index);
bool RemoveEmitter(SFXEmitter* emitter);
bool RemoveEmitter(u32 index);
bool IsEmitterActive(SFXEmitter* emitter);
u32 GetEmitterVoiceID(SFXEmitter* emitter);
u32 Add3DSFXEmitter(const EmitterStartInfo& info);
bool Update3DSFXEmitter(SFXEmitter* emitter, const tzVector3& position, const tzVector3& direction, f32 maxVolume);
bool Add3DSFXListener(SND_LISTENER* listener, const tzVector3& position, const tzVector3& direction,
                      const tzVector3& heading, const tzVector3& up, f32 frontSurroundDistance,
                      f32 backSurroundDistance, f32 volume, f32 volumePositionOffset, bool flags, f32 soundSpeed);
bool Update3DSFXListener(SND_LISTENER* listener, const tzVector3& position, const tzVector3& direction,
                         const tzVector3& heading, const tzVector3& up, f32 volume);
bool Remove3DSFXListener(SND_LISTENER* listener);

// ---- songs, aux effects and output ------------------------------------------------------------------

extern bool gUsingDolbyProLogic2;
extern SonoraEffectType gAuxAEffect, gAuxBEffect, gDPL2AuxAEffect, gDPL2AuxBEffect;
extern void* gAuxAEffectSettings;
extern void* gAuxBEffectSettings;
extern void* gDPL2AuxAEffectSettings;
extern void* gDPL2AuxBEffectSettings;

#if !TZ_RELEASE
bool PlayMidiSong(MidiFileData& song, u16 fadeMilliseconds);
bool StopMidiSong(MidiFileData& song, u16 fadeMilliseconds);
bool PauseMidiSong(MidiFileData& song, u16 fadeMilliseconds);
bool ResumeMidiSong(MidiFileData& song, u16 fadeMilliseconds);
bool XFadeMidiSong(MidiFileData& from, MidiFileData& to, u16 fadeMilliseconds);
#endif

// Installs the effect on aux bus A of the studio, bus B empty.
bool SetAuxEffectA(const SonoraEffect& effect, u8 studio);
// Shuts the recorded effects of buses A and B down (the records stay).
void ShutdownAuxEffects();
#if TZ_RELEASE
bool AddAuxEffectA(SonoraEffectType type, void* settings, u8 studio);
bool UpdateAuxEffectA(SonoraEffectType type, void* settings);
bool ShutdownAuxEffectA();
#endif
void SetOutputMode(SonoraOutputType mode);
bool ActivateDPL2();
bool DeactivateDPL2();

// ---- streams (plataudio_streams.cpp; the player is audiostream.h) ------------------------------

// The stream pool exists.
extern bool g_StreamingInitd;

// Once: the pool of 384,384 bytes from the main heap.
void InitStreaming();
// The pool cut into count rings (4 in the front end, 2 on the loading screen,
// 7 in a match); nothing without a pool.
void ConfigureStreamBuffers(int count);
// Stops the registered streams, silences and frees the rings' voices and
// gives the pool back.
void ShutdownStreaming();
// Stops every registered stream.  Streams do not register themselves (their
// owners, the stream tracks and the crowd, stop them), so this and the
// shut-down's stream steps find nothing.
void StopAllStreams();

}  // namespace PlatAudio
