// The simple movie player: one ".qmv" file at a time, its frames read ahead
// from the disc into a ring of ten buffers, each frame's picture decoded
// straight into the three movie textures and its sound mixed into the sound
// system's output.  Only the movie front (movie.h) calls these.
//
// The file (integers big-endian, offsets from the file's start): a 48-byte
// header at 0; the component table at compInfoDataOffsets (the count and one
// kind byte per component, then a record per component: video 12 bytes,
// sound 16); frames one after the other from movieDataOffsets, each: the size
// of the next frame, a word the player does not use, one size per component,
// then the components' data in table order (a sound component holds one block
// per track, track t at t times the component's size).  The codec of the
// components is sdk/qmv's.
//
// Threads.  Disc reads complete on the main thread, inside the status polls
// of sdk/dvd, so the movie front polls the movie's read every frame
// (QMVSimplePollRead).  The sound routine runs wherever the audio interface
// runs its routines: on the main thread at retraces, or on SDL's audio thread
// with the device output.  What it shares with the main thread (the sound
// buffers' counts and play pointers, the output index, the sound state) are
// release/acquire atomics, and it takes no lock: a buffer is filled before its
// count is published, and emptied by the routine before its count drops to 0.
// Stopping the sound waits until the routine is out of the sound buffers, so
// that they can be freed.
#pragma once

#include <array>
#include <atomic>

#include "engine/global/src/core/types.h"
#include "sdk/dvd/dvd.h"

// ---- constants ---------------------------------------------------------------------

constexpr char QMV_MAGIC[4] = {'Q', 'M', 'V', '\0'};
constexpr u32 QMV_VERSION = 0x00011000u;
constexpr u32 QMV_HEADER_BYTES = 48u;
// The header and the component records are read in pieces of these sizes.
constexpr u32 QMV_HEADER_READ = 64u;
constexpr u32 QMV_RECORD_READ = 32u;
constexpr u32 QMV_COMP_INFO_BYTES = 20u;
constexpr u32 QMV_VIDEO_INFO_BYTES = 12u;
constexpr u32 QMV_AUDIO_INFO_BYTES = 16u;
constexpr u32 QMV_MAX_COMPONENTS = 16u;
constexpr u8 QMV_COMP_VIDEO = 0;
constexpr u8 QMV_COMP_AUDIO = 1;
// A frame's words before its component sizes: the next frame's size and one
// the player does not use.
constexpr u32 QMV_FRAME_HEADER_BYTES = 8u;

constexpr u32 QMV_READ_BUFFERS = 10u;
constexpr u32 QMV_AUDIO_BUFFERS = 3u;
// Frame and sound buffers are whole units of the disc's asynchronous reads.
constexpr u32 QMV_BUFFER_ALIGN = 32u;
// The decoder's work area at the end of the work buffer.
constexpr u32 QMV_DECODER_WORK = 4096u;

// Audio systems: no sound, or the movie's sound mixed into the sound system's.
constexpr int QMV_AUDIO_SYSTEM_NONE = 1;
constexpr int QMV_AUDIO_SYSTEM_MIXED = 3;
// The player's output blocks: 160 stereo frames of 16-bit samples.
constexpr u32 QMV_OUTPUT_FRAMES = 160u;
constexpr u32 QMV_OUTPUT_BYTES = QMV_OUTPUT_FRAMES * 4u;
// Movie sound volumes run 0 to 127.
constexpr u32 QMV_VOLUME_STEPS = 128u;
constexpr f32 QMV_VOLUME_MAX = 127.0f;

// All reads at this priority.
constexpr s32 QMV_DVD_PRIORITY = 2;
// The drive gets up to this many status polls per QMVSimplePollRead, so that it
// refills the ring within one picture's time as the console's drive did.
constexpr u32 QMV_POLLS_PER_FRAME = 32u;

// QMVSimpleDecode's results.
constexpr int QMV_DECODE_OK = 0;
constexpr int QMV_DECODE_VIDEO_FAILED = 1;
constexpr int QMV_DECODE_NOT_FILLED = 2;
constexpr int QMV_DECODE_SOUND_BUSY = 3;
constexpr int QMV_DECODE_NO_TRACK = 4;

// ---- structs -----------------------------------------------------------------------------

// As read from the file, in host order.
struct QMVHeader {
  char magic[4];
  u32 version;
  u32 bufSize;           // the largest frame: each read buffer's size
  u32 audioMaxSamples;   // most sound frames in one movie frame
  f32 frameRate;
  u32 numFrames;
  u32 firstFrameSize;
  u32 movieDataSize;
  u32 compInfoDataOffsets;
  u32 offsetDataOffsets;
  u32 movieDataOffsets;
  u32 finalFrameDataOffsets;
};

struct QMVFrameCompInfo {
  u32 numComponents;
  u8 frameComp[QMV_MAX_COMPONENTS];   // QMV_COMP_* of each component
};

struct QMVVideoInfo {
  u32 xSize;
  u32 ySize;
  u32 videoType;
};

struct QMVAudioInfo {
  u32 sndChannels;
  u32 sndFrequency;
  u32 sndNumSamples;
  u32 sndNumTracks;
};

struct QMVReadBuffer {
  u8* ptr;
  s32 frameNumber;
  int isValid;   // filled and not yet decoded
  u32 size;      // the bytes the frame was read with
};

struct QMVTextureSet {
  u8* ytexture;
  u8* utexture;
  u8* vtexture;
  s32 frameNumber;   // the last decoded frame, -1 for none
};

struct QMVAudioBuffer {
  s16* buffer;
  std::atomic<s16*> curPtr;           // interleaved stereo, the next frame to play
  std::atomic<u32> validSample;       // stereo frames left to play
};

// The player's one control block.
struct QMVSimple {
  DVDFileInfo fileInfo;
  QMVHeader header;
  QMVFrameCompInfo compInfo;
  QMVVideoInfo videoInfo;
  QMVAudioInfo audioInfo;
  u8* qmvWork;
  int open;
  bool preFetchState;
  std::atomic<bool> audioState;
  bool loop;
  bool audioExist;
  s32 curOffset;
  int dvdError;
  u32 readProgress;
  s32 nextDecodeIndex;
  s32 readIndex;
  s32 readSize;
  s32 totalReadFrame;
  f32 curVolume;
  f32 targetVolume;
  f32 deltaVolume;
  s32 rampCount;
  QMVReadBuffer readBuffer[QMV_READ_BUFFERS];
  QMVTextureSet textureSet;
  QMVAudioBuffer audioBuffer[QMV_AUDIO_BUFFERS];
  s32 audioDecodeIndex;
  std::atomic<s32> audioOutputIndex;
};

// ---- state ---------------------------------------------------------------------------------

// The control block, for the player's own files and the tests.
extern QMVSimple g_QMVSimple;
// Entry i = floor(32768 i² / 127²).
extern const std::array<u16, QMV_VOLUME_STEPS> g_QMVVolumeTable;

// ---- the player ---------------------------------------------------------------------------------

// Clears the control block, enables the locked cache and prepares the decoder
// (false when it cannot be).  For QMV_AUDIO_SYSTEM_MIXED, chains the sound
// routine after the audio interface's current one; false, registering none,
// when there is none.
bool QMVSimpleInit(int audioSystem);
// Disables the locked cache and, unless no routine was chained, registers the
// previous routine again; then waits until the sound routine has left.
void QMVSimpleQuit();

// Opens a movie and reads its header and component table.  False when the
// player is not initialised, a file is open, or the file is missing, is not a
// movie of this version, has an unknown component kind, no picture, more
// components than the table holds or none, a picture size the codec refuses,
// or sizes larger than the file could need (all reported but the missing file).
bool QMVSimpleOpen(const char* name);
// Copies the video record while a file is open.
bool QMVSimpleGetVideoInfo(QMVVideoInfo* info);
// Bytes of the work buffer the open movie needs; 0 with no file open.
u32 QMVSimpleCalcNeedMemory();
// Lays the work buffer out (32-byte aligned, QMVSimpleCalcNeedMemory bytes)
// and finds the three movie textures.  False with no file open, while fetching
// or sound runs, or when a texture is missing.
bool QMVSimpleSetBuffer(u8* buffer);
// Reads the first frames with blocking reads (ten, or the whole movie when it
// is shorter and does not loop) and starts fetching.  False when a read fails
// or the first frame's size is one no frame can have.
bool QMVSimplePreLoad(bool loop);
void QMVSimpleAudioStart();
// Stops the movie's sound and waits until the routine no longer reads it.
void QMVSimpleAudioStop();
// Decodes the next frame (QMV_DECODE_*), the sound of track audioTrack.
int QMVSimpleDecode(int audioTrack);
// Gives the drive its polls for the read in flight.
void QMVSimplePollRead();
// Stops fetching, cancels the read in flight and empties the ring and the
// sound buffers; false with no file open or while sound runs.
bool QMVSimpleLoadStop();
// Closes the file; false with none open, while fetching, while the movie's
// sound runs or while a read is in flight.
bool QMVSimpleClose();

// The number of the frame being shown (0 before the first), and the open
// movie's frame count (0 with no file open).
s32 QMVSimpleGetCurrentFrame();
u32 QMVSimpleGetTotalFrame();
// A completion routine that does nothing, for reads that are cancelled.
void __QMVAsyncCancelCB(s32 result, DVDFileInfo* fileInfo);

// The disc's completion routine of the background reads.
void __QMVSimpleDVDCallback(s32 result, DVDFileInfo* fileInfo);
// The audio interface's completion routine while a movie plays with sound.
void QMVAudioMixCallback();
// Writes src with the movie's sound added into dest, sampleFrames stereo frames.
void MixAudio(s16* dest, s16* src, u32 sampleFrames);

// The player's own, shared by its files.
namespace qmvsimple {
// Whether the player is initialised, and its audio system.
bool Initialized();
void MarkInitialized(bool initialized);
int AudioSystem();
// Clears the sound side's statics (QMVSimpleInit).
void ResetMixer(int audioSystem);
// Chains or unchains the sound routine; false when there was nothing to chain after.
bool ChainRoutine();
void UnchainRoutine();
// Returns once the sound routine is not inside the sound buffers.
void WaitForMixer();
}  // namespace qmvsimple
