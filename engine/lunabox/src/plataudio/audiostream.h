// LBAudioStreaming: the console's stream player.  Music, announcer lines and
// crowd vocals are too long for audio memory; they are read from disc files
// of 4-bit ADPCM into rings in main memory, each ring bound to one stream
// voice of the sound kit, while the kit plays them.
//
// A fixed pool of 384,384 bytes is cut into at most eight rings (the
// AudioStreamBuffers of the buffer manager g_BufferMgr).  A stereo stream
// takes two rings (left and right), a mono stream one.  The stream objects
// fill their rings by asynchronous reads of the engine's file queue: the kit
// asks for a refill once a whole block of a ring has been played, and the
// stream queues the reads; the read completions tell the kit what was filled.
// At the end of a stream that does not loop the refills write silence, and
// the stream stops itself once the playback has passed its last data.
//
// Stream files (big-endian):
//   channel header, 96 bytes: 0 u32 samples, 8 u32 sample rate (Hz), 28 the
//     ADPCM parameter block (sdk/sonora/adpcm.h) handed to the kit as it is;
//     nothing else is read.
//   stereo: 0 u32 (not read), 4 u32 interleave (bytes per channel block), 8
//     u32 data bytes per channel; 12 the left channel header, 108 the right;
//     from 204 a left block, a right block, and so on, the last pair holding
//     what remains, each of its blocks padded to a multiple of 32 bytes.
//   mono: the channel header, then the data from 96.
//
// Samples and bytes convert as samples = bytes / 8 * 14, bytes = samples / 14
// * 8.  Refills and read completions run on the main thread (the kit's
// service and the file queue's service); nothing is locked, the streams'
// state and flags coordinate, and every completion checks whether its
// stream was stopped for good since the read was queued.
#pragma once

#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"

class tzFile;

namespace LBAudioStreaming {

// ---- constants ------------------------------------------------------------------------

constexpr u32 STREAM_MAX_BUFFERS = 8u;
// The whole pool: 4 rings of 96,096 bytes, 2 of 192,192 or 7 of 54,912.
constexpr u32 STREAM_POOL_SIZE = 384384u;
constexpr u32 STREAM_READ_DESCRIPTORS = 32u;
constexpr u32 STREAM_HEADER_MEMORY = 128u;
constexpr u32 STREAM_ALIGNMENT = 32u;
constexpr u32 STREAM_CHANNEL_HEADER_SIZE = 96u;
constexpr u32 STREAM_INTERLEAVE_HEADER_SIZE = 12u;
constexpr u32 STREAM_LEFT_HEADER_OFFSET = 12u;
constexpr u32 STREAM_STEREO_DATA_OFFSET = 204u;
constexpr u32 STREAM_MONO_DATA_OFFSET = 96u;
constexpr u32 STREAM_LENGTH_UNKNOWN = 0xFFFFFFFFu;
// What a ring's voice is made with.
constexpr u8 STREAM_VOICE_PRIORITY = 255u;
constexpr u32 STREAM_VOICE_RATE = 32000u;
constexpr u32 STREAM_VOICE_FLAGS = 0x30001u;   // ADPCM, inactive, manual audio-memory update
constexpr u8 STREAM_FULL_VOLUME = 127u;
constexpr s8 STREAM_PAN_LEFT = 0;
constexpr s8 STREAM_PAN_CENTRE = 64;
constexpr s8 STREAM_PAN_RIGHT = 127;
// A stream file opens with this volume.
constexpr u32 STREAM_OPEN_VOLUME = 64u;
// Bytes of a descriptor given back to the pool.
constexpr u8 STREAM_FREED_DESCRIPTOR_FILL = 0xBBu;

// ---- enums ------------------------------------------------------------------------------

enum STREAM_STATE : s32 {
  SS_New = 0,       // no file
  SS_Initd = 1,     // file open, no buffers
  SS_Warming = 2,   // buffers taken, first data being read
  SS_Warm = 3,      // data ready, voices stopped
  SS_Playing = 4,   // voices running
};

enum STREAM_FLAG : u32 {
  SF_Play = 0x1u,          // start as soon as warm
  SF_Loop = 0x2u,          // restart the data at its end
  SF_CoolOnStop = 0x4u,    // give the buffers back when stopped
  SF_EndAtUpdate = 0x8u,   // the end of the data has been read: later refills write silence
  SF_SeriousStop = 0x10u,  // stopped for good: late read completions are discarded
};

class AudioStream;
class AudioBufferMgr;

// ---- rings --------------------------------------------------------------------------------

// One ring and its stream voice.
struct AudioStreamBuffer {
  // The kit's refill request: the played region as two sample counts (and
  // their offsets, not used), the ring as user value.  Refills one block of
  // the owner once a whole block has been played; returns the samples
  // refilled (0 until then).  A ring without an owner hands everything back.
  static u32 _UpdateHandler(u32 offset1, u32 samples1, u32 offset2, u32 samples2, uintptr_t user);

  // Sends the ring's volume, pan and surround pan to the kit (no aux sends).
  void SendMix();
  // Volume 0-127: stored and sent.
  void SetVolume(u8 volume);
  // The kit's low-pass of the ring: switch and strength, both stored.
  void SetLPF(bool on, u16 frequency);
  // Ring offset to sample offset and byte count to samples.
  static u32 Samples(u32 bytes);

  u8* m_MRAMBuffer;        // start of the ring in the pool
  u32 m_BufferSize;        // bytes, a multiple of 32
  u32 m_BufferSamples;     // m_BufferSize / 8 * 14
  u32 m_StreamId;          // the kit's stream voice
  u32 m_UpdateOffset;      // where the next disc read lands
  AudioStream* m_pStream;  // the owner, null when free
  u8 m_Volume;             // 0-127
  s8 m_Pan;                // 0 left, 64 centre, 127 right
  u8 m_SurroundPan;
  u8 m_bLPFOn;
  u16 m_LPFFreq;
};

// The pool and its rings; the one instance is g_BufferMgr.
class AudioBufferMgr {
public:
  AudioBufferMgr();

  // Stores the size and allocates the pool (32-byte aligned, main heap).
  void Init(u32 poolSize);
  // Gives the pool back (size 0); the rings must be deleted first.
  void FreePool();
  // Cuts the pool into count rings (at most 8) with a stream voice each.
  // Refused, reported, without a pool.
  void CreateBuffers(u32 count);
  // Silences and frees every ring's voice; 0 rings.  A ring still owned has
  // its stream stopped and cooled first (reported): no stream keeps a ring
  // that is gone.
  void DeleteBuffers();
  // The lowest-numbered free ring for the owner, reset (offset 0, volume
  // 127, pan 64, filter off) over a fresh stream voice; null when none is
  // free.
  AudioStreamBuffer* AllocBuffer(AudioStream* owner);
  // The ring back to the pool, reset.
  void FreeBuffer(AudioStreamBuffer* buffer);
  // Rings free now.
  u32 FreeCount() const;
  // The 96 bytes of channel-header scratch from the first 32-byte boundary.
  u8* HeaderScratch();

  u32 m_PoolSize;
  u8* m_MRAMBuffer;
  AudioStreamBuffer m_Buffers[STREAM_MAX_BUFFERS];
  u8 m_ADPCMHdrMem[STREAM_HEADER_MEMORY];
  u32 m_BuffersFree;   // bit i: ring i is free
  u32 m_BufferCount;
  u32 m_BufferSize;

private:
  void ResetBuffer(AudioStreamBuffer& buffer);
};

extern AudioBufferMgr g_BufferMgr;

// ---- streams ---------------------------------------------------------------------------------

// The parameter of one disc read: the stream, the ring (null for a stereo
// interleave header) and where in it the data lands.  The stream's warm-up
// count when the read was queued tells a late completion of an earlier
// warm-up from one of the current.
struct READ_CB_INFO {
  AudioStream* pStream;
  AudioStreamBuffer* pBuffer;
  u32 Generation;
  u32 Offset;    // ring offset of the data
  u32 Length;    // bytes read
  u8* pBlock;    // the interleave header's block (null otherwise)
};

class AudioStream {
public:
  // State SS_New, length unknown, position 0, no buffers, no file.
  explicit AudioStream(u32 bufferCount);
  // Stops for good: halts as Stop does, drops queued reads, gives the
  // buffers back, waits (servicing the file queue) until no read is
  // pending, then purges.
  virtual ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Takes the buffers and starts reading the file from its start
  // (SS_Warming); from SS_Initd.  Refused, reported, when too few buffers are
  // free: the stream stays SS_Initd and nothing is read.
  virtual void Warm() = 0;
  // True at SS_Initd or lower with no read pending on the file.
  virtual bool SafeToPurge() = 0;
  // SS_New; the file kinds also close the file.
  virtual void Purge();
  // One refill of [offset1, offset1 + length1) and [offset2, offset2 + length2)
  // of the ring; returns the bytes it took care of.
  virtual u32 DoUpdateRead(u32 offset1, u32 length1, u32 offset2, u32 length2, AudioStreamBuffer* buffer) = 0;
  // Bytes of the next refill: a block, or what is left of the data raised to
  // 32 bytes; a block of silence once the end has been read.
  virtual u32 GetUpdateReadLength() = 0;
  // Drops the file's queued reads (their descriptors go back to the pool).
  virtual void CancelPendingReads() = 0;
  // A buffer's first data is in: after the last buffer the stream is warm,
  // and plays at once when it was asked to.
  virtual void WarmReadDone(AudioStreamBuffer* buffer);

  // the owners' operations

  // Opens the file (a stream at SS_Initd is purged first): length, position,
  // buffers, flags cleared, volume 64, filter off; SS_Initd.  False,
  // reported, when the file cannot be opened (the stream stays SS_New).
  bool Open(const char* path);
  // SS_Initd: SF_Play and Warm; SS_Warming: SF_Play; SS_Warm: the voices
  // start (SS_Playing); otherwise nothing.
  void Play();
  // Volume 0-127, sent to the buffers from SS_Warming on.
  void SetVolume(u32 volume);
  // Halts the voices (SS_Playing to SS_Warm, position 0) and drops queued
  // reads; with SF_CoolOnStop (which it clears) a stream above SS_Initd is
  // stopped for good and gives its buffers back (SS_Initd).  A warming
  // stream without SF_CoolOnStop keeps its reads and ends SS_Warm.
  void Stop();
  // Refuses the file with a report and ends the stream as finished: stopped
  // for good, buffers back, SS_Initd.
  void Finish(const char* why);

  STREAM_STATE m_State;
  u32 m_StreamLength;              // data bytes per channel, STREAM_LENGTH_UNKNOWN until read
  u32 m_StreamPos;                 // data bytes per channel read so far
  AudioStreamBuffer* m_Buffers[2]; // left and right (mono: the first)
  u32 m_LastPlayable;              // ring offset where the data ends, once read
  u32 m_Volume;                    // 0-127
  u8 m_LPFOn;
  u16 m_LPFFreq;
  AudioBufferMgr& m_BuffMgr;
  u32 m_Flags;                     // STREAM_FLAG bits
  u32 m_BufferCount;               // 2 stereo, 1 mono
  u32 m_Generation;                // warm-ups so far

  // The descriptors of disc reads.
  static tzStaticArrayAllocator<READ_CB_INFO, STREAM_READ_DESCRIPTORS> s_AllocPool;
  // Descriptors in use (for tests and reports).
  static u32 DescriptorsInUse();

protected:
  typedef void (*ReadCallback)(tzFile* file, void* end, unsigned size, unsigned long param);

  virtual tzFile* File() const = 0;
  virtual void SetFile(tzFile* file) = 0;
  // The destruction's steps, run by the file kinds' destructors while the
  // whole object still exists.
  void Destroy();
  // A playing stream's voices are silenced and stopped: SS_Warm, position 0.
  void Halt();
  // The start of every warm-up: SS_Warming, the end and stop marks cleared,
  // the buffers taken and the file's size known.  False (reported; SS_Initd,
  // nothing taken) when the stream has no file or too few buffers are free.
  bool BeginWarm();
  void FreeBuffers();
  // Sends the stream's volume and filter to a freshly taken buffer.
  void ApplyMixAndFilter(AudioStreamBuffer* buffer);
  // Nothing stopped the stream for good or warmed it again since the
  // warm-up of that count began.
  bool Alive(u32 generation) const;

  // A descriptor for a read; null when all 32 are in use.
  READ_CB_INFO* NewDescriptor(AudioStreamBuffer* buffer, u32 offset, u32 length);
  static void FreeDescriptor(READ_CB_INFO* info);
  // Queues a read of length bytes at the file's position with its
  // descriptor.  False when there is no descriptor or the file queue is
  // full: the stream is then finished.
  bool Queue(void* destination, u32 length, ReadCallback callback, READ_CB_INFO* info);
  // A read into the ring at offset (bytes past the end of the file read as
  // silence).
  bool ReadInto(AudioStreamBuffer* buffer, u32 offset, u32 length, ReadCallback callback);
  // A channel header into the manager's scratch.
  bool ReadHeader(AudioStreamBuffer* buffer);
  // Fills part of the ring with silence and tells the kit.
  static void Silence(AudioStreamBuffer* buffer, u32 offset, u32 length);
  // A refill of n bytes of the ring now, as the kit's request would make it.
  static void IssueRefill(AudioStreamBuffer* buffer, u32 n);
  // The end of the data lies in (offset, offset + length] of a silence refill.
  bool Reaches(u32 offset, u32 length) const;
  void CancelReadsOf(tzFile* file);

  // The stopped check of every completion: true (the descriptor and any
  // header block freed) when the completion is to be discarded.
  static bool Discarded(READ_CB_INFO* info);

  // Read completions.
  static void _HdrReadCB(tzFile* file, void* end, unsigned size, unsigned long param);
  static void _WarmReadCB(tzFile* file, void* end, unsigned size, unsigned long param);
  static void _UpdateReadCB(tzFile* file, void* end, unsigned size, unsigned long param);
  static void _AsyncCancelCB(tzFile* file, void* buffer, unsigned size, unsigned long param, ReadCallback callback);

  // What a channel header gives: the frequency and ADPCM parameters go to
  // the kit, the length to m_StreamLength; false when it is refused (the
  // stream is finished).
  bool ReadChannelHeader(AudioStreamBuffer* buffer, const u8* header);
  // After a channel header was taken.
  virtual void ChannelHeaderRead(AudioStreamBuffer* buffer) {}

  u32 m_ChannelLength;   // the most data bytes a channel header of this warm-up gave
  u32 m_FileSize;        // bytes of the open file, taken at each warm-up
  char m_Path[64];       // the end of the file's path, for reports
};

class StereoAudioStream : public AudioStream {
public:
  StereoAudioStream();
  ~StereoAudioStream() override;

  void Warm() override;
  bool SafeToPurge() override;
  void Purge() override;
  u32 DoUpdateRead(u32 offset1, u32 length1, u32 offset2, u32 length2, AudioStreamBuffer* buffer) override;
  u32 GetUpdateReadLength() override;
  void CancelPendingReads() override;

  tzFile* m_pFile;
  u32 m_Interleave;

protected:
  tzFile* File() const override { return m_pFile; }
  void SetFile(tzFile* file) override { m_pFile = file; }

private:
  static void _InterleavedHdrReadCB(tzFile* file, void* end, unsigned size, unsigned long param);
  // The position reached the end of the data whose last byte lies before
  // ringEnd: back to the first block, and without SF_Loop the end is marked.
  void DataEnd(u32 ringEnd);
};

class MonoAudioStream : public AudioStream {
public:
  MonoAudioStream();
  ~MonoAudioStream() override;

  void Warm() override;
  bool SafeToPurge() override;
  void Purge() override;
  u32 DoUpdateRead(u32 offset1, u32 length1, u32 offset2, u32 length2, AudioStreamBuffer* buffer) override;
  u32 GetUpdateReadLength() override;
  void CancelPendingReads() override;

  tzFile* m_pFile;
  u32 m_UpdateLen;   // bytes per refill: half the ring (whole 32-byte units)

protected:
  tzFile* File() const override { return m_pFile; }
  void SetFile(tzFile* file) override { m_pFile = file; }
  // With the length known, the first data is read.
  void ChannelHeaderRead(AudioStreamBuffer* buffer) override;

private:
  // One part of a refill; false once the stream is finished.
  bool ReadPart(AudioStreamBuffer* buffer, u32 offset, u32 length);
};

}  // namespace LBAudioStreaming
