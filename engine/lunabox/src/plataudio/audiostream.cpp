// The stream player: the pool and its rings, the stream objects, and their
// disc reads and refills.
#include "engine/lunabox/src/plataudio/audiostream.h"

#include <cstring>

#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"
#include "sdk/sonora/sonora.h"

namespace LBAudioStreaming {

// Plays audio streams from disc through rings of memory, each tied to a stream voice of the sound
// kit. AudioBufferMgr cuts one pool into rings and lends them out; a stream opens a file, warms up
// by reading its headers and first data, then starts its voices. As a voice plays, _UpdateHandler
// asks the owning stream for a refill, which queues disc reads whose completions pass the new
// samples to the voice. A completion may run inside the call that queues its read, so code checks
// Alive after queueing. CreateBuffers must come before any warm-up.
AudioBufferMgr g_BufferMgr;
// Every queued read holds one descriptor from here until its completion or cancellation, so the
// pool size caps the reads in flight over all streams.
tzStaticArrayAllocator<READ_CB_INFO, STREAM_READ_DESCRIPTORS> AudioStream::s_AllocPool;

namespace {

u32 s_DescriptorsInUse = 0;

// 33 becomes 64 and 64 stays 64. Values above 0xFFFFFFE0 are held there, since adding 31 could
// wrap round to a tiny result.
u32 RoundUp32(u32 bytes) { return bytes > 0xFFFFFFE0u ? 0xFFFFFFE0u : (bytes + 31u) & ~31u; }

u32 Min(u32 a, u32 b) { return a < b ? a : b; }

// The file layer hands back one plain number per read; it carries the descriptor's address.
READ_CB_INFO* Info(unsigned long param) { return reinterpret_cast<READ_CB_INFO*>(param); }

}  // namespace

// ---- rings ------------------------------------------------------------------------------------

u32 AudioStreamBuffer::Samples(u32 bytes) { return bytes / SND_ADPCM_FRAME_BYTES * SND_ADPCM_FRAME_SAMPLES; }

// The kit takes volume and pans in one call, so a change to one of them sends them all again from
// the stored values.
void AudioStreamBuffer::SendMix() {
  sndStreamMixParameterEx(m_StreamId, m_Volume, static_cast<u8>(m_Pan), m_SurroundPan, 0, 0);
}

void AudioStreamBuffer::SetVolume(u8 volume) {
  m_Volume = volume;
  SendMix();
}

void AudioStreamBuffer::SetLPF(bool on, u16 frequency) {
  m_bLPFOn = on ? 1 : 0;
  m_LPFFreq = frequency;
  sndStreamLPFParameter(m_StreamId, m_bLPFOn, m_LPFFreq);
}

namespace {

// Refills n bytes of the ring from its update offset: the bytes up to the
// ring's end and the wrapped rest (in whole 32-byte units).  Returns the
// samples refilled.
u32 RefillRing(AudioStreamBuffer* buffer, u32 n) {
  // In a ring of 1024 bytes, offset 768 and n 512 give part1 256, part2 256 and a next offset of
  // 256. A refill that ends exactly at the ring's end gives part2 0 and next 0, so the stored
  // offset stays below the ring size. n must not exceed the ring.
  const u32 offset = buffer->m_UpdateOffset;
  u32 part1 = n;
  u32 part2 = 0;
  u32 next = offset + n;
  if (next >= buffer->m_BufferSize) {
    part1 = buffer->m_BufferSize - offset;
    part2 = (n - part1) & ~31u;
    next = part2;
  }
  // Stored before DoUpdateRead, because that call may stop the stream and hand back the ring,
  // which resets the offset. A later store would overwrite the reset value.
  buffer->m_UpdateOffset = next;
  buffer->m_pStream->DoUpdateRead(offset, part1, 0, part2, buffer);
  return AudioStreamBuffer::Samples(part1 + part2);
}

}  // namespace

u32 AudioStreamBuffer::_UpdateHandler(u32, u32 samples1, u32, u32 samples2, uintptr_t user) {
  AudioStreamBuffer* buffer = reinterpret_cast<AudioStreamBuffer*>(user);
  AudioStream* stream = buffer->m_pStream;
  // A ring without an owner takes the samples as handled, as there is nothing to refill from.
  if (stream == nullptr) return samples1 + samples2;
  const u32 n = stream->GetUpdateReadLength();
  // The two counts are added in 64 bits so that the sum cannot wrap, then turned into the bytes of
  // whole frames.
  const u64 played = (u64(samples1) + samples2) / SND_ADPCM_FRAME_SAMPLES * SND_ADPCM_FRAME_BYTES;
  tzPrintf("Asking for %d %d and %d %d\n", 0, int(samples1), 0, int(samples2));
  // Waits until at least one full refill has been played; writing sooner would overwrite data that
  // is still to be heard.
  if (played < n) return 0;
  return RefillRing(buffer, n);
}

// ---- the buffer manager ------------------------------------------------------------------------

AudioBufferMgr::AudioBufferMgr()
    : m_PoolSize(0), m_MRAMBuffer(nullptr), m_Buffers{}, m_ADPCMHdrMem{}, m_BuffersFree(0), m_BufferCount(0),
      m_BufferSize(0) {
  for (AudioStreamBuffer& buffer : m_Buffers) {
    buffer.m_StreamId = SND_ID_ERROR;
    ResetBuffer(buffer);
  }
}

// A failed allocation leaves the pool null, which CreateBuffers checks for and reports.
void AudioBufferMgr::Init(u32 poolSize) {
  m_PoolSize = poolSize;
  m_MRAMBuffer = static_cast<u8*>(TZ_MALLOC(poolSize, STREAM_ALIGNMENT, false, "Audio/stream buffers"));
}

// The rings point into this memory, so DeleteBuffers has to come first.
void AudioBufferMgr::FreePool() {
  tzFree(m_MRAMBuffer);
  m_MRAMBuffer = nullptr;
  m_PoolSize = 0;
}

// Resets only what belongs to an owner. The voice, the memory and the sizes belong to the ring and
// stay.
void AudioBufferMgr::ResetBuffer(AudioStreamBuffer& buffer) {
  buffer.m_pStream = nullptr;
  buffer.m_UpdateOffset = 0;
  buffer.m_Volume = STREAM_FULL_VOLUME;
  buffer.m_Pan = STREAM_PAN_CENTRE;
  buffer.m_SurroundPan = 0;
  buffer.m_bLPFOn = 0;
  buffer.m_LPFFreq = 0;
}

namespace {

// A stream voice over the ring, silent and inactive, at full mix.
u32 NewVoice(AudioStreamBuffer& buffer) {
  // The ring's address goes along as the user value and returns in _UpdateHandler. It stays valid
  // because the rings sit in a fixed array of the manager.
  const u32 id = sndStreamAllocEx(STREAM_VOICE_PRIORITY, buffer.m_MRAMBuffer, buffer.m_BufferSamples, STREAM_VOICE_RATE,
                                  0, STREAM_PAN_CENTRE, STREAM_PAN_CENTRE, 0, 0, 0, STREAM_VOICE_FLAGS,
                                  AudioStreamBuffer::_UpdateHandler, reinterpret_cast<uintptr_t>(&buffer), nullptr);
  if (id != SND_ID_ERROR) sndStreamMixParameterEx(id, STREAM_FULL_VOLUME, STREAM_PAN_CENTRE, buffer.m_SurroundPan, 0, 0);
  return id;
}

}  // namespace

void AudioBufferMgr::CreateBuffers(u32 count) {
  if (m_BufferCount != 0) DeleteBuffers();
  if (m_MRAMBuffer == nullptr) {
    OSReport("Stream buffers: %u were asked for, but no stream pool exists (streaming is not started)\n", count);
    return;
  }
  if (count > STREAM_MAX_BUFFERS) {
    OSReport("Stream buffers: %u were asked for; the pool makes at most %u\n", count, STREAM_MAX_BUFFERS);
    count = STREAM_MAX_BUFFERS;
  }
  m_BufferCount = count;
  // The division comes before the mask: a pool of 100000 bytes for 3 rings gives 33333, cut to
  // 33312, a multiple of 32. The few bytes left at the pool's end stay unused.
  m_BufferSize = count == 0 ? 0 : m_PoolSize / count & ~(STREAM_ALIGNMENT - 1u);
  m_BuffersFree = 0;
  u32 refused = 0;
  for (u32 i = 0; i < count; ++i) {
    AudioStreamBuffer& buffer = m_Buffers[i];
    ResetBuffer(buffer);
    buffer.m_MRAMBuffer = m_MRAMBuffer + i * m_BufferSize;
    buffer.m_BufferSize = m_BufferSize;
    buffer.m_BufferSamples = AudioStreamBuffer::Samples(m_BufferSize);
    buffer.m_StreamId = NewVoice(buffer);
    // A ring without a voice never gets its free bit, so AllocBuffer passes over it as if it were
    // taken.
    if (buffer.m_StreamId != SND_ID_ERROR)
      m_BuffersFree |= 1u << i;
    else
      ++refused;
  }
  if (refused != 0) OSReport("Stream buffers: the sound kit gave no stream voice to %u of %u rings\n", refused, count);
}

// Works in two passes, so that each owner has let go before any voice is freed. m_BufferCount is
// cleared last, because FreeBuffer, reached through Stop, ignores rings beyond the count.
void AudioBufferMgr::DeleteBuffers() {
  for (u32 i = 0; i < m_BufferCount; ++i) {
    AudioStream* owner = m_Buffers[i].m_pStream;
    if (owner == nullptr) continue;
    OSReport("Stream buffers: ring %u is deleted while its stream plays; the stream is stopped\n", i);
    // Without this flag Stop would keep the rings. A stereo stream gives back both of its rings
    // here, so its second one has no owner left when the loop reaches it.
    owner->m_Flags |= SF_CoolOnStop;
    owner->Stop();
  }
  for (u32 i = 0; i < m_BufferCount; ++i) {
    AudioStreamBuffer& buffer = m_Buffers[i];
    if (buffer.m_StreamId == SND_ID_ERROR) continue;
    sndStreamMixParameterEx(buffer.m_StreamId, 0, static_cast<u8>(buffer.m_Pan), buffer.m_SurroundPan, 0, 0);
    sndStreamDeactivate(buffer.m_StreamId);
    sndStreamFree(buffer.m_StreamId);
    buffer.m_StreamId = SND_ID_ERROR;
  }
  m_BufferCount = 0;
  m_BuffersFree = 0;
}

// Hands out the lowest free ring that can get a new voice, or null when there is none. The caller
// must return it through FreeBuffer.
AudioStreamBuffer* AudioBufferMgr::AllocBuffer(AudioStream* owner) {
  for (u32 i = 0; i < m_BufferCount; ++i) {
    if ((m_BuffersFree & (1u << i)) == 0) continue;
    AudioStreamBuffer& buffer = m_Buffers[i];
    // Every owner gets a voice of its own: what the kit counted of the last
    // owner's data must not count for the new one.
    sndStreamFree(buffer.m_StreamId);
    buffer.m_StreamId = NewVoice(buffer);
    if (buffer.m_StreamId == SND_ID_ERROR) {
      // With the bit cleared and no owner set, this ring is not handed out again until
      // CreateBuffers builds the rings anew.
      m_BuffersFree &= ~(1u << i);
      OSReport("Stream buffers: ring %u lost its stream voice and is out of use\n", i);
      continue;
    }
    m_BuffersFree &= ~(1u << i);
    // Read before ResetBuffer clears the flag, as the calls below need to know whether to switch a
    // filter off.
    const bool filterWasOn = buffer.m_bLPFOn != 0;
    ResetBuffer(buffer);
    buffer.m_pStream = owner;
    sndStreamLPFParameter(buffer.m_StreamId, filterWasOn ? 1 : 0, 0);
    if (filterWasOn) sndStreamLPFParameter(buffer.m_StreamId, 0, 0);
    tzPrintf("After buffer alloc there are %d availible\n", int(FreeCount()));
    return &buffer;
  }
  return nullptr;
}

void AudioBufferMgr::FreeBuffer(AudioStreamBuffer* buffer) {
  if (buffer == nullptr) return;
  // The free mask works by index, so the pointer must come from m_Buffers. A ring beyond the
  // present count, as after DeleteBuffers, is ignored. The voice is kept here; the next
  // AllocBuffer replaces it.
  const u32 index = static_cast<u32>(buffer - m_Buffers);
  if (index >= m_BufferCount) return;
  const bool filterWasOn = buffer->m_bLPFOn != 0;
  ResetBuffer(*buffer);
  if (filterWasOn) sndStreamLPFParameter(buffer->m_StreamId, 0, 0);
  m_BuffersFree |= 1u << index;
  tzPrintf("After buffer free there are %d availible\n", int(FreeCount()));
}

u32 AudioBufferMgr::FreeCount() const {
  u32 count = 0;
  for (u32 i = 0; i < STREAM_MAX_BUFFERS; ++i) count += (m_BuffersFree >> i) & 1u;
  return count;
}

// Moves up to the next aligned address: a start 20 bytes past a multiple of 32 moves by 12, and
// the outer remainder turns a full step of 32 into 0. The streams share this one area, so a header
// has to be used within its own completion.
u8* AudioBufferMgr::HeaderScratch() {
  const uintptr_t start = reinterpret_cast<uintptr_t>(m_ADPCMHdrMem);
  return m_ADPCMHdrMem + ((STREAM_ALIGNMENT - start % STREAM_ALIGNMENT) % STREAM_ALIGNMENT);
}

// ---- streams: the owners' operations ------------------------------------------------------------

AudioStream::AudioStream(u32 bufferCount)
    : m_State(SS_New), m_StreamLength(STREAM_LENGTH_UNKNOWN), m_StreamPos(0), m_Buffers{nullptr, nullptr},
      m_LastPlayable(0), m_Volume(0), m_LPFOn(0), m_LPFFreq(0), m_BuffMgr(g_BufferMgr), m_Flags(0),
      m_BufferCount(bufferCount), m_Generation(0), m_ChannelLength(0), m_FileSize(0), m_Path{} {}

AudioStream::~AudioStream() = default;

// Blocks until the file has no read under way, because such a read would still write into a ring
// and its completion would use this object. The derived destructors call it.
void AudioStream::Destroy() {
  // Set first, so that any read completing from here on is discarded instead of carrying the
  // stream forward.
  m_Flags |= SF_SeriousStop;
  m_Flags &= ~SF_Play;
  Halt();
  CancelPendingReads();
  m_Flags &= ~SF_CoolOnStop;
  if (m_State > SS_Initd) {
    FreeBuffers();
    m_State = SS_Initd;
  }
  while (!SafeToPurge()) {
    // The loop has to serve the file system itself, so that outstanding completions can arrive
    // while this thread waits.
    tzServiceFileSystem();
    OSYieldThread();
  }
  Purge();
}

void AudioStream::Purge() { m_State = SS_New; }

// Ends whatever the object played before, closes that file and starts from defaults. Since the
// flags and the volume are reset, a loop flag or volume set before Open does not last. A refused
// file leaves the stream in SS_New, where warming is refused.
bool AudioStream::Open(const char* path) {
  if (m_State > SS_Initd) {
    m_Flags |= SF_CoolOnStop;
    Stop();
  }
  if (m_State == SS_Initd) Purge();
  m_StreamLength = 0;
  m_StreamPos = 0;
  m_Buffers[0] = m_Buffers[1] = nullptr;
  m_LastPlayable = 0;
  m_Flags = 0;
  m_Volume = STREAM_OPEN_VOLUME;
  m_LPFOn = 0;
  m_LPFFreq = 0;
  const u32 length = tzStrLen(path);
  // A path too long for m_Path keeps its end, the part that tells files apart: with room for 64
  // bytes, a path of 100 characters is copied from character 37 on.
  tzStrNCpy(m_Path, length < sizeof m_Path ? path : path + (length - (sizeof m_Path - 1)), sizeof m_Path);
  tzFile* file = tzOpen(path);
  SetFile(file);
  if (file == nullptr) {
    OSReport("Stream %s is refused: the file cannot be opened\n", path);
    return false;
  }
  m_State = SS_Initd;
  return true;
}

// May be called before the data is in: SF_Play records the wish and WarmReadDone starts the
// voices. From SS_Warm they start at once, and in a state not listed the call does nothing.
void AudioStream::Play() {
  switch (m_State) {
    case SS_Initd:
      // Set before Warm, whose reads may complete within the call and look at the flag.
      m_Flags |= SF_Play;
      Warm();
      break;
    case SS_Warming: m_Flags |= SF_Play; break;
    case SS_Warm:
      for (u32 i = 0; i < m_BufferCount; ++i) sndStreamActivate(m_Buffers[i]->m_StreamId);
      m_State = SS_Playing;
      break;
    default: break;
  }
}

void AudioStream::SetVolume(u32 volume) {
  m_Volume = volume > STREAM_FULL_VOLUME ? STREAM_FULL_VOLUME : volume;
  // Before warming there are no rings to tell; ApplyMixAndFilter sends the stored volume when they
  // are taken.
  if (m_State < SS_Warming) return;
  for (u32 i = 0; i < m_BufferCount; ++i)
    if (m_Buffers[i] != nullptr) m_Buffers[i]->SetVolume(static_cast<u8>(m_Volume));
}

// Silences and deactivates the voices but keeps the rings. The zero goes to the rings alone, so
// m_Volume still holds the volume the owner asked for.
void AudioStream::Halt() {
  if (m_State != SS_Playing) return;
  for (u32 i = 0; i < m_BufferCount; ++i) {
    m_Buffers[i]->SetVolume(0);
    sndStreamDeactivate(m_Buffers[i]->m_StreamId);
  }
  m_StreamPos = 0;
  m_State = SS_Warm;
}

// Has two strengths: plain, it leaves the stream its rings; with SF_CoolOnStop it also returns
// them and goes back to SS_Initd with the file still open. That flag serves for one stop and is
// cleared here.
void AudioStream::Stop() {
  m_Flags &= ~SF_Play;
  Halt();
  // A warming stream that keeps its buffers finishes its warm-up, so that it
  // is ready to play; every other stop drops the reads not yet under way.
  if (m_State != SS_Warming || (m_Flags & SF_CoolOnStop) != 0) CancelPendingReads();
  if ((m_Flags & SF_CoolOnStop) == 0) return;
  m_Flags &= ~SF_CoolOnStop;
  if (m_State <= SS_Initd) return;
  // Reads already under way can't be cancelled; this flag makes Discarded drop them when they
  // complete.
  m_Flags |= SF_SeriousStop;
  FreeBuffers();
  m_State = SS_Initd;
}

// Ends the stream and gives up its rings, so a caller must return at once and touch no ring
// afterwards.
void AudioStream::Finish(const char* why) {
  OSReport("Stream %s is refused: %s; it ends here\n", m_Path, why);
  m_Flags |= SF_CoolOnStop;
  Stop();
}

void AudioStream::WarmReadDone(AudioStreamBuffer* buffer) {
  // Reads complete in the order they were queued, so when the last ring's data is in, the others
  // are in as well. Starting sooner would play a channel without its data.
  if (buffer != m_Buffers[m_BufferCount - 1]) return;
  m_State = SS_Warm;
  if ((m_Flags & SF_Play) == 0) return;
  m_Flags &= ~SF_Play;
  for (u32 i = 0; i < m_BufferCount; ++i) sndStreamActivate(m_Buffers[i]->m_StreamId);
  m_State = SS_Playing;
}

u32 AudioStream::DescriptorsInUse() { return s_DescriptorsInUse; }

// ---- streams: buffers and reads ------------------------------------------------------------------

bool AudioStream::BeginWarm() {
  if (m_State != SS_Initd) {
    if (m_State == SS_New) OSReport("Stream %s: warming refused: no file is open\n", m_Path);
    return false;
  }
  m_State = SS_Warming;
  m_Flags &= ~(SF_SeriousStop | SF_EndAtUpdate);
  // Each warm-up gets a new number. Descriptors carry it, so a read left over from an earlier run
  // is recognised and can't disturb this one.
  ++m_Generation;
  m_StreamPos = 0;
  m_LastPlayable = 0;
  m_ChannelLength = 0;
  m_StreamLength = STREAM_LENGTH_UNKNOWN;
  // Checked before any ring is taken, so a stereo stream does not take one ring when a second is
  // missing.
  const u32 free = m_BuffMgr.FreeCount();
  if (free < m_BufferCount) {
    OSReport("Stream %s: warming refused: it needs %u stream buffers and %u are free\n", m_Path, m_BufferCount, free);
    m_State = SS_Initd;
    // The wish to play is dropped along with the refusal; otherwise a later warm-up would start to
    // sound by itself.
    m_Flags &= ~SF_Play;
    return false;
  }
  for (u32 i = 0; i < m_BufferCount; ++i) {
    m_Buffers[i] = m_BuffMgr.AllocBuffer(this);
    // Can still fail after the count check, when a ring loses its voice in AllocBuffer. Rings
    // taken so far go back.
    if (m_Buffers[i] != nullptr) continue;
    OSReport("Stream %s: warming refused: a stream buffer could not be taken\n", m_Path);
    FreeBuffers();
    m_State = SS_Initd;
    m_Flags &= ~SF_Play;
    return false;
  }
  m_FileSize = tzFileSize(File(), nullptr);
  return true;
}

// Walks both slots even for a mono stream, whose second slot is null.
void AudioStream::FreeBuffers() {
  for (AudioStreamBuffer*& buffer : m_Buffers) {
    if (buffer != nullptr) m_BuffMgr.FreeBuffer(buffer);
    buffer = nullptr;
  }
}

void AudioStream::ApplyMixAndFilter(AudioStreamBuffer* buffer) {
  buffer->SetVolume(static_cast<u8>(m_Volume));
  // A filter that changes between on and off is first switched at the ring's old frequency; the
  // call after it sets the new one.
  if (buffer->m_bLPFOn != m_LPFOn) {
    sndStreamLPFParameter(buffer->m_StreamId, m_LPFOn, buffer->m_LPFFreq);
    buffer->m_bLPFOn = m_LPFOn;
  }
  sndStreamLPFParameter(buffer->m_StreamId, m_LPFOn, m_LPFFreq);
  buffer->m_LPFFreq = m_LPFFreq;
}

// Asked after each call that may complete a read or finish the stream. The generation catches a
// stream that was stopped and warmed again in between, for which the state alone would look right.
bool AudioStream::Alive(u32 generation) const {
  return (m_Flags & SF_SeriousStop) == 0 && m_Generation == generation && m_State >= SS_Warming;
}

// Returns null when the pool is empty. Queue accepts that null and ends the stream, so callers may
// pass the result straight on.
READ_CB_INFO* AudioStream::NewDescriptor(AudioStreamBuffer* buffer, u32 offset, u32 length) {
  READ_CB_INFO* info = s_AllocPool.Allocate();
  if (info == nullptr) return nullptr;
  ++s_DescriptorsInUse;
  *info = READ_CB_INFO{this, buffer, m_Generation, offset, length, nullptr};
  return info;
}

void AudioStream::FreeDescriptor(READ_CB_INFO* info) {
  if (info == nullptr) return;
  --s_DescriptorsInUse;
  s_AllocPool.Free(info);
}

// Takes over the descriptor: on success its completion or cancellation frees it, on a full queue
// it is freed here with its block. After false the stream has been finished. With a null
// descriptor, a block allocated by the caller stays the caller's to free.
bool AudioStream::Queue(void* destination, u32 length, ReadCallback callback, READ_CB_INFO* info) {
  if (info == nullptr) {
    Finish("a disc read is refused: all 32 read descriptors are in use");
    return false;
  }
  if (!tzReadAsync(File(), destination, length, callback, reinterpret_cast<unsigned long>(info))) {
    if (info->pBlock != nullptr) tzFree(info->pBlock);
    FreeDescriptor(info);
    Finish("a disc read is refused: the file queue is full");
    return false;
  }
  return true;
}

bool AudioStream::ReadInto(AudioStreamBuffer* buffer, u32 offset, u32 length, ReadCallback callback) {
  // Bytes past the end of the file (the padding of a last block) read as silence.
  const u32 position = tzGetFilePosition(File());
  // With a file of 1000 bytes, a read of 64 from position 960 has 40 bytes in the file, so the
  // last 24 of its region are cleared. The sum is taken in 64 bits so that it cannot wrap.
  if (u64(position) + length > m_FileSize) {
    const u32 inFile = position < m_FileSize ? m_FileSize - position : 0;
    std::memset(buffer->m_MRAMBuffer + offset + inFile, 0, length - inFile);
  }
  return Queue(buffer->m_MRAMBuffer + offset, length, callback, NewDescriptor(buffer, offset, length));
}

bool AudioStream::ReadHeader(AudioStreamBuffer* buffer) {
  // Offset and length stay 0 because the data goes to the scratch area, not into the ring.
  return Queue(m_BuffMgr.HeaderScratch(), STREAM_CHANNEL_HEADER_SIZE, _HdrReadCB, NewDescriptor(buffer, 0, 0));
}

// Offset and length are in bytes, while the kit counts in samples. Clearing the ring alone is not
// enough: the voice must be told of the new content.
void AudioStream::Silence(AudioStreamBuffer* buffer, u32 offset, u32 length) {
  if (length == 0) return;
  std::memset(buffer->m_MRAMBuffer + offset, 0, length);
  sndStreamJRAMUpdate(buffer->m_StreamId, AudioStreamBuffer::Samples(offset), AudioStreamBuffer::Samples(length), 0,
                      0);
}

void AudioStream::IssueRefill(AudioStreamBuffer* buffer, u32 n) { RefillRing(buffer, n); }

// Tells whether the end of the data lies in a region, counting the region's end but not its start.
// With the end at 512, the region from 256 of length 256 reaches it and the one from 512 does not.
// An end of 0 would never be reached, so an end at the ring's edge is stored as the ring size.
bool AudioStream::Reaches(u32 offset, u32 length) const {
  return length > 0 && m_LastPlayable > offset && m_LastPlayable - offset <= length;
}

bool AudioStream::ReadChannelHeader(AudioStreamBuffer* buffer, const u8* header) {
  const u32 samples = tzReadBigU32(header);
  const u32 rate = tzReadBigU32(header + 8);
  // Counts whole frames only; samples of an unfinished last frame are dropped.
  const u32 length = samples / SND_ADPCM_FRAME_SAMPLES * SND_ADPCM_FRAME_BYTES;
  if (length == 0) {
    Finish("its channel header holds no whole frame of samples");
    return false;
  }
  if (rate == 0) {
    Finish("its channel header gives no sample rate");
    return false;
  }
  // For two channels this keeps the longer length, while m_StreamLength holds that of the header
  // read last.
  if (length > m_ChannelLength) m_ChannelLength = length;
  m_StreamLength = length;
  sndStreamFrq(buffer->m_StreamId, rate);
  SND_ADPCMSTREAM_INFO info;
  std::memcpy(info.bytes, header + SND_ADPCM_HEADER_INFO_OFFSET, sizeof info.bytes);
  sndStreamADPCMParameter(buffer->m_StreamId, &info);
  return true;
}

// ---- streams: read completions ----------------------------------------------------------------------

bool AudioStream::Discarded(READ_CB_INFO* info) {
  AudioStream* stream = info->pStream;
  // A stale read belongs to an earlier warm-up, so it may not touch the present state. When the
  // result is true the descriptor and its block are gone, and the completion must return without
  // using them.
  const bool stale = info->Generation != stream->m_Generation;
  const bool stopped = (stream->m_Flags & SF_SeriousStop) != 0;
  if (!stale && !stopped) return false;
  if (!stale && stream->m_State == SS_Warming) stream->m_State = SS_Warm;
  if (info->pBlock != nullptr) tzFree(info->pBlock);
  FreeDescriptor(info);
  return true;
}

void AudioStream::_HdrReadCB(tzFile*, void*, unsigned, unsigned long param) {
  READ_CB_INFO* info = Info(param);
  if (Discarded(info)) return;
  AudioStream* stream = info->pStream;
  AudioStreamBuffer* buffer = info->pBuffer;
  // Freed before going on, so that its slot is available to the reads which the next step queues;
  // the pointers still needed were taken out first.
  FreeDescriptor(info);
  if (!stream->ReadChannelHeader(buffer, stream->m_BuffMgr.HeaderScratch())) return;
  stream->ChannelHeaderRead(buffer);
}

void AudioStream::_WarmReadCB(tzFile*, void*, unsigned, unsigned long param) {
  READ_CB_INFO* info = Info(param);
  if (Discarded(info)) return;
  AudioStream* stream = info->pStream;
  AudioStreamBuffer* buffer = info->pBuffer;
  // The samples must reach the voice before WarmReadDone, which may start it.
  sndStreamJRAMUpdate(buffer->m_StreamId, 0, AudioStreamBuffer::Samples(info->Length), 0, 0);
  FreeDescriptor(info);
  stream->WarmReadDone(buffer);
}

void AudioStream::_UpdateReadCB(tzFile*, void*, unsigned, unsigned long param) {
  READ_CB_INFO* info = Info(param);
  if (Discarded(info)) return;
  sndStreamJRAMUpdate(info->pBuffer->m_StreamId, AudioStreamBuffer::Samples(info->Offset),
                      AudioStreamBuffer::Samples(info->Length), 0, 0);
  FreeDescriptor(info);
}

// Only frees what the read held. The stream's state is left to whoever cancelled.
void AudioStream::_AsyncCancelCB(tzFile*, void*, unsigned, unsigned long param, ReadCallback) {
  READ_CB_INFO* info = Info(param);
  if (info->pBlock != nullptr) tzFree(info->pBlock);
  FreeDescriptor(info);
}

void AudioStream::CancelReadsOf(tzFile* file) {
  if (file != nullptr) tzCancelPendingAsyncReads(file, _AsyncCancelCB);
}

// ---- stereo streams ---------------------------------------------------------------------------------

StereoAudioStream::StereoAudioStream() : AudioStream(2), m_pFile(nullptr), m_Interleave(0) {}

// Called from here rather than from the base destructor, because Destroy relies on this class's
// Purge, SafeToPurge and CancelPendingReads, which virtual calls no longer reach once this part is
// gone.
StereoAudioStream::~StereoAudioStream() { Destroy(); }

// The file may be closed only when the rings have been given back and no read on it is pending.
bool StereoAudioStream::SafeToPurge() { return m_State <= SS_Initd && !tzAsyncReadsPending(m_pFile); }

void StereoAudioStream::Purge() {
  AudioStream::Purge();
  tzClose(m_pFile);
  m_pFile = nullptr;
}

void StereoAudioStream::CancelPendingReads() { CancelReadsOf(m_pFile); }

void StereoAudioStream::Warm() {
  if (!BeginWarm()) return;
  m_Interleave = 0;
  // Set before SendMix, as the ring was reset to the centre when it was taken.
  m_Buffers[0]->m_Pan = STREAM_PAN_LEFT;
  m_Buffers[1]->m_Pan = STREAM_PAN_RIGHT;
  for (AudioStreamBuffer* buffer : m_Buffers) {
    buffer->SendMix();
    ApplyMixAndFilter(buffer);
  }
  if (m_FileSize < STREAM_STEREO_DATA_OFFSET) {
    Finish("a stereo stream file holds at least its 204 header bytes");
    return;
  }
  // The channel headers first, then the interleave header, whose completion
  // starts the data: the file queue completes reads in order (at once when
  // it was idle), so the kit has each voice's rate and coding before any of
  // its data.
  const u32 generation = m_Generation;
  tzSeek(m_pFile, STREAM_LEFT_HEADER_OFFSET, 0);
  for (AudioStreamBuffer* buffer : m_Buffers)
    if (!ReadHeader(buffer) || !Alive(generation)) return;
  tzSeek(m_pFile, 0, 0);
  // Needs a block of its own: the scratch area is in use for the channel headers queued just
  // before.
  u8* block = static_cast<u8*>(TZ_MALLOC(STREAM_ALIGNMENT, STREAM_ALIGNMENT, true, "Audio/stream interleave header"));
  READ_CB_INFO* info = NewDescriptor(nullptr, 0, STREAM_INTERLEAVE_HEADER_SIZE);
  // Queue frees nothing when it gets no descriptor, so the block is released here. The call below
  // then only finishes the stream and does not use the block.
  if (info == nullptr) {
    tzFree(block);
  } else {
    info->pBlock = block;
  }
  Queue(block, STREAM_INTERLEAVE_HEADER_SIZE, _InterleavedHdrReadCB, info);
}

void StereoAudioStream::_InterleavedHdrReadCB(tzFile*, void*, unsigned, unsigned long param) {
  READ_CB_INFO* info = Info(param);
  if (Discarded(info)) return;
  StereoAudioStream* stream = static_cast<StereoAudioStream*>(info->pStream);
  const u32 interleave = tzReadBigU32(info->pBlock + 4);
  const u32 length = tzReadBigU32(info->pBlock + 8);
  // Both values have been copied out, so block and descriptor can go before the checks, each of
  // which may end the stream.
  tzFree(info->pBlock);
  FreeDescriptor(info);

  char why[160];
  const u32 ring = stream->m_Buffers[0]->m_BufferSize;
  // Checks that the file holds both channels, each in whole blocks plus a last one rounded to 32.
  // A length of 1000 with interleave 256 gives 3 blocks or 768 bytes, a rest of 232 rounded to
  // 256, and so 2048 bytes after the headers. The 1 avoids a division by zero, as an interleave of
  // 0 is refused only below.
  const u64 blocks = u64(length / (interleave == 0 ? 1 : interleave)) * interleave;
  const u64 needed = STREAM_STEREO_DATA_OFFSET + 2 * (blocks + RoundUp32(length - u32(blocks)));
  // At most half a ring, so that the warm-up block and the first refill fit in side by side.
  if (interleave == 0 || interleave % STREAM_ALIGNMENT != 0 || interleave > ring / 2) {
    tzSNPrintf(why, sizeof why, "its interleave of %u bytes is not a non-zero multiple of 32 of at most %u (half a ring)",
               interleave, ring / 2);
    stream->Finish(why);
    return;
  }
  if (length == 0) {
    stream->Finish("its interleave header holds no data");
    return;
  }
  if (needed > stream->m_FileSize) {
    tzSNPrintf(why, sizeof why, "its %u data bytes per channel need %llu bytes of file, it holds %u", length,
               static_cast<unsigned long long>(needed), stream->m_FileSize);
    stream->Finish(why);
    return;
  }
  // Also catches the case where no channel header has set a length.
  if (stream->m_StreamLength == STREAM_LENGTH_UNKNOWN || stream->m_ChannelLength > length) {
    tzSNPrintf(why, sizeof why, "its channel headers give %u data bytes, its interleave header %u",
               stream->m_ChannelLength, length);
    stream->Finish(why);
    return;
  }
  stream->m_Interleave = interleave;

  const u32 generation = stream->m_Generation;
  const u32 warm = Min(interleave, RoundUp32(stream->m_StreamLength));
  tzSeek(stream->m_pFile, STREAM_STEREO_DATA_OFFSET, 0);
  for (AudioStreamBuffer* buffer : stream->m_Buffers) {
    // Moved on for both rings before the read is queued, since its completion may already start
    // the voices and with them the refills.
    buffer->m_UpdateOffset += warm;
    if (!stream->ReadInto(buffer, 0, warm, _WarmReadCB) || !stream->Alive(generation)) return;
  }
  stream->m_StreamPos = warm;
  // A stream that fits into one block has reached its end already: it is rewound, and marked as
  // ended unless it loops.
  if (stream->m_StreamPos >= stream->m_StreamLength) stream->DataEnd(warm);
  const u32 n = stream->GetUpdateReadLength();
  // Issued for the left ring alone, as DoUpdateRead fills both rings from that one call.
  if (n % SND_ADPCM_FRAME_BYTES == 0 && stream->Alive(generation)) stream->IssueRefill(stream->m_Buffers[0], n);
}

// Rewinds in either case. A looping stream just reads on from the first data; otherwise the ring
// offset where the data ends is kept, and later refills write silence until playback has passed
// it.
void StereoAudioStream::DataEnd(u32 ringEnd) {
  m_StreamPos = 0;
  tzSeek(m_pFile, STREAM_STEREO_DATA_OFFSET, 0);
  if ((m_Flags & SF_Loop) != 0) return;
  m_LastPlayable = ringEnd;
  m_Flags |= SF_EndAtUpdate;
}

// Gives full blocks until the last one: with a length of 800 and interleave 256, position 768
// leaves 32 bytes and so a refill of 32. After the end it gives full blocks again, which then
// carry silence.
u32 StereoAudioStream::GetUpdateReadLength() {
  if ((m_Flags & SF_EndAtUpdate) != 0 || m_StreamLength == STREAM_LENGTH_UNKNOWN) return m_Interleave;
  if (u64(m_StreamPos) + m_Interleave <= m_StreamLength) return m_Interleave;
  return RoundUp32(m_StreamLength > m_StreamPos ? m_StreamLength - m_StreamPos : 0);
}

u32 StereoAudioStream::DoUpdateRead(u32 offset1, u32 length1, u32 offset2, u32 length2, AudioStreamBuffer* buffer) {
  if ((m_Flags & SF_SeriousStop) != 0) return 0;
  // The left ring's refill has already read for both channels. Reading again would move the file
  // on twice, so the right one only reports the length as done.
  if (buffer == m_Buffers[1]) {
    tzPrintf("Skiping right channel\n");
    return length1 + length2;
  }
  if ((m_Flags & SF_EndAtUpdate) != 0) {
    // The silence has come round to the last data: the playback is past it.
    if (Reaches(offset1, length1) || Reaches(offset2, length2)) {
      Stop();
      return 0;
    }
    tzPrintf("Read of zereos %d %d and %d %d\n", int(offset1), int(length1), int(offset2), int(length2));
    // Both rings are silenced from the left one's call, just as both are filled from it.
    for (AudioStreamBuffer* ring : m_Buffers) {
      Silence(ring, offset1, length1);
      Silence(ring, offset2, length2);
    }
    return length1 + length2;
  }
  tzPrintf("Reading into %d %d and %d %d from %d\n", int(offset1), int(length1), int(offset2), int(length2),
           int(tzGetFilePosition(m_pFile)));
  const u32 generation = m_Generation;
  // The order follows the file, where a left block is followed by its right block. A block of 512
  // split by the ring's end is read as left 256 and 256, then right 256 and 256.
  for (AudioStreamBuffer* ring : m_Buffers) {
    tzPrintf("%s", ring == m_Buffers[0] ? "Left " : "Right ");
    if (!ReadInto(ring, offset1, length1, _UpdateReadCB) || !Alive(generation)) return 0;
    if (length2 != 0 && (!ReadInto(ring, offset2, length2, _UpdateReadCB) || !Alive(generation))) return 0;
  }
  // Counts the bytes of one channel, not of both, to match m_StreamLength.
  m_StreamPos += length1 + length2;
  if (m_StreamPos >= m_StreamLength) DataEnd(length2 != 0 ? offset2 + length2 : offset1 + length1);
  return length1 + length2;
}

// ---- mono streams --------------------------------------------------------------------------------------

MonoAudioStream::MonoAudioStream() : AudioStream(1), m_pFile(nullptr), m_UpdateLen(0) {}

MonoAudioStream::~MonoAudioStream() { Destroy(); }

bool MonoAudioStream::SafeToPurge() { return m_State <= SS_Initd && !tzAsyncReadsPending(m_pFile); }

void MonoAudioStream::Purge() {
  AudioStream::Purge();
  tzClose(m_pFile);
  m_pFile = nullptr;
}

void MonoAudioStream::CancelPendingReads() { CancelReadsOf(m_pFile); }

void MonoAudioStream::Warm() {
  if (!BeginWarm()) return;
  ApplyMixAndFilter(m_Buffers[0]);
  // Half the ring in whole 32-byte units, so that every read lands on a
  // 32-byte boundary of the ring.
  m_UpdateLen = m_Buffers[0]->m_BufferSize / 2 & ~(STREAM_ALIGNMENT - 1u);
  // Also makes sure that the subtraction of the header size in ChannelHeaderRead can't go below
  // zero.
  if (m_FileSize < STREAM_MONO_DATA_OFFSET + SND_ADPCM_FRAME_BYTES) {
    Finish("a mono stream file holds its 96 header bytes and at least one frame");
    return;
  }
  // The header first: its completion knows the length and reads the data.
  tzSeek(m_pFile, 0, 0);
  ReadHeader(m_Buffers[0]);
}

// Continues the warm-up once the header is known: reads up to half a ring, then fills the next
// part at once so that playback starts with a reserve.
void MonoAudioStream::ChannelHeaderRead(AudioStreamBuffer* buffer) {
  const u32 inFile = m_FileSize - STREAM_MONO_DATA_OFFSET;
  if (m_StreamLength > inFile) {
    char why[128];
    tzSNPrintf(why, sizeof why, "its header gives %u data bytes, the file holds %u", m_StreamLength, inFile);
    Finish(why);
    return;
  }
  const u32 generation = m_Generation;
  const u32 first = Min(m_StreamLength, m_UpdateLen);
  tzSeek(m_pFile, STREAM_MONO_DATA_OFFSET, 0);
  if (!ReadInto(buffer, 0, first, _WarmReadCB) || !Alive(generation)) return;
  m_StreamPos = first;
  buffer->m_UpdateOffset = first;
  if (m_StreamPos >= m_StreamLength) {
    if ((m_Flags & SF_Loop) == 0) {
      // All of it is in: the rest of the ring is silence, and the end is marked.
      m_Flags |= SF_EndAtUpdate;
      m_LastPlayable = m_StreamPos;
      Silence(buffer, first, buffer->m_BufferSize - first);
      // The next refill then starts at the ring's front. With 320 data bytes and a refill of 512,
      // it comes once 512 bytes have played, finds the end at 320 within 0 to 512, and stops the
      // stream.
      buffer->m_UpdateOffset = 0;
      return;
    }
    // A looping stream this short has been read whole, so the refill below starts again from its
    // first data.
    m_StreamPos = 0;
    tzSeek(m_pFile, STREAM_MONO_DATA_OFFSET, 0);
  }
  IssueRefill(buffer, GetUpdateReadLength());
}

u32 MonoAudioStream::GetUpdateReadLength() {
  if ((m_Flags & SF_EndAtUpdate) != 0 || m_StreamLength == STREAM_LENGTH_UNKNOWN) return m_UpdateLen;
  if (u64(m_StreamPos) + m_UpdateLen <= m_StreamLength) return m_UpdateLen;
  const u32 left = m_StreamLength > m_StreamPos ? m_StreamLength - m_StreamPos : 0;
  // With nothing left it asks for a full refill. A length of 0 would let _UpdateHandler refill at
  // any time and move nothing.
  return left == 0 ? m_UpdateLen : RoundUp32(left);
}

// Fills one region of the ring and handles the end of the data inside it. Returns false when the
// stream ended or changed on the way, and the caller must then stop.
bool MonoAudioStream::ReadPart(AudioStreamBuffer* buffer, u32 offset, u32 length) {
  if (length == 0) return true;
  const u32 generation = m_Generation;
  const u32 before = m_StreamLength > m_StreamPos ? m_StreamLength - m_StreamPos : 0;
  // Strictly less: a region that uses up exactly the last data goes on below, so that the end is
  // handled in this refill.
  if (length < before) {
    tzPrintf("Reading into %d %d from %d\n", int(offset), int(length), int(tzGetFilePosition(m_pFile)));
    m_StreamPos += length;
    return ReadInto(buffer, offset, length, _UpdateReadCB) && Alive(generation);
  }
  tzPrintf("Stream wrap\n");
  // With 96 bytes left and a region of 512, cut is 96 and the remainder 416; a looping stream
  // reads those 416 from the first data and continues from position 416.
  const u32 cut = Min(RoundUp32(before), length);
  if (cut != 0 && (!ReadInto(buffer, offset, cut, _UpdateReadCB) || !Alive(generation))) return false;
  const u32 remainder = length - cut;
  if ((m_Flags & SF_Loop) != 0) {
    // Round again from the first data; a file shorter than the remainder
    // leaves the rest of this region silent.
    const u32 again = Min(remainder, m_StreamLength);
    tzSeek(m_pFile, STREAM_MONO_DATA_OFFSET, 0);
    tzPrintf("Also reading into %d %d from %d\n", int(offset + cut), int(again), int(STREAM_MONO_DATA_OFFSET));
    if (again != 0 && (!ReadInto(buffer, offset + cut, again, _UpdateReadCB) || !Alive(generation))) return false;
    Silence(buffer, offset + cut + again, remainder - again);
    m_StreamPos = again;
    return true;
  }
  tzPrintf("EOS zeros %d %d\n", int(offset + cut), int(remainder));
  Silence(buffer, offset + cut, remainder);
  // An offset of 0 means the data ended at the ring's far edge in the refill before. It is stored
  // as the ring size because Reaches can't match an end of 0.
  m_LastPlayable = offset + cut == 0 ? buffer->m_BufferSize : offset + cut;
  m_Flags |= SF_EndAtUpdate;
  return true;
}

u32 MonoAudioStream::DoUpdateRead(u32 offset1, u32 length1, u32 offset2, u32 length2, AudioStreamBuffer* buffer) {
  if ((m_Flags & SF_SeriousStop) != 0) return 0;
  if ((m_Flags & SF_EndAtUpdate) != 0) {
    // Silence is about to be written over the place where the data ended, which means playback has
    // passed it and the stream can stop.
    if (Reaches(offset1, length1) || Reaches(offset2, length2)) {
      Stop();
      return 0;
    }
    tzPrintf("EOS zeros %d %d\n", int(offset1), int(length1 + length2));
    Silence(buffer, offset1, length1);
    Silence(buffer, offset2, length2);
    return length1 + length2;
  }
  if (!ReadPart(buffer, offset1, length1)) return 0;
  // If the first part met the end, the second is silence only. Another ReadPart would read on and
  // move the end mark, as the stream position is not advanced at the end.
  if ((m_Flags & SF_EndAtUpdate) != 0)
    Silence(buffer, offset2, length2);
  else if (!ReadPart(buffer, offset2, length2))
    return 0;
  return length1 + length2;
}

}  // namespace LBAudioStreaming
