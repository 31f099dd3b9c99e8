// The simple movie player: the file, the read-ahead ring and the decode.
#include "engine/lunabox/src/qmv/qmvsimple.h"

#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/os/os.h"
#include "sdk/qmv/qmv.h"
#include "sdk/zk/zk.h"

// Plays a movie from disc: frames pass through a ring of read buffers, then their picture into
// three textures and their sound into a ring of sound buffers. The functions here share this
// control block with the mixing routine in qmvmix.cpp. Calls run in the order init, open, set
// buffer, preload, then poll and decode per frame. After that, background reads keep the ring
// filled, started by a decode or by the previous read's callback. Teardown runs sound stop, load
// stop, close, quit, since the later steps refuse or misbehave while the earlier ones are still
// active.
QMVSimple g_QMVSimple;

namespace {

QMVSimple& S = g_QMVSimple;

// The header and component records are read through this.
alignas(32) u8 s_HeaderWork[QMV_HEADER_READ];

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 00 00 01 2C
// gives 300.
u32 Be32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }

// The mask only works for an alignment that is a power of two. With 32, 33 becomes 64 while 64
// stays 64.
u32 RoundUp32(u32 n) { return (n + (QMV_BUFFER_ALIGN - 1)) & ~(QMV_BUFFER_ALIGN - 1); }
// The mask is widened before it is inverted; a 32-bit inverse would clear the upper half of n.
u64 RoundUp32(u64 n) { return (n + (QMV_BUFFER_ALIGN - 1)) & ~u64(QMV_BUFFER_ALIGN - 1); }

// Bytes of one sound buffer (4 bytes a stereo frame).
u64 SoundBufferBytes(u32 samples) { return RoundUp32(u64(samples) * 4u); }

// Summed in 64 bits so that large header values cannot wrap before CheckSizes compares the total.
// The parts must match the slices QMVSimpleSetBuffer cuts: the read slots, the sound buffers, then
// the decoder's work area. withSound follows the file, not the audio mode, so a movie started
// silent still has room for its sound buffers.
u64 NeedMemory(const QMVHeader& h, bool withSound) {
  u64 need = QMV_READ_BUFFERS * RoundUp32(u64(h.bufSize)) + QMV_DECODER_WORK;
  if (withSound) need += QMV_AUDIO_BUFFERS * SoundBufferBytes(h.audioMaxSamples);
  return need;
}

// Field by field, because the block holds atomics and cannot simply be assigned. It closes no file
// and cancels no read, so it must not run while a movie is open.
void ClearControlBlock() {
  S.fileInfo = DVDFileInfo{};
  std::memset(&S.header, 0, sizeof(S.header));
  std::memset(&S.compInfo, 0, sizeof(S.compInfo));
  std::memset(&S.videoInfo, 0, sizeof(S.videoInfo));
  std::memset(&S.audioInfo, 0, sizeof(S.audioInfo));
  S.qmvWork = nullptr;
  S.open = 0;
  S.preFetchState = false;
  S.audioState.store(false);
  S.loop = false;
  S.audioExist = false;
  S.curOffset = 0;
  S.dvdError = 0;
  S.readProgress = 0;
  S.nextDecodeIndex = 0;
  S.readIndex = 0;
  S.readSize = 0;
  S.totalReadFrame = 0;
  S.curVolume = S.targetVolume = S.deltaVolume = 0.0f;
  S.rampCount = 0;
  for (QMVReadBuffer& b : S.readBuffer) b = QMVReadBuffer{nullptr, 0, 0, 0};
  S.textureSet = QMVTextureSet{nullptr, nullptr, nullptr, 0};
  for (QMVAudioBuffer& b : S.audioBuffer) {
    b.buffer = nullptr;
    b.curPtr.store(nullptr);
    b.validSample.store(0);
  }
  S.audioDecodeIndex = 0;
  S.audioOutputIndex.store(0);
}

// ---- the file ------------------------------------------------------------------------------

// A blocking read of count bytes at offset into the header work buffer; false
// unless at least `need` of them arrive.
bool ReadRecord(u64 offset, u32 count, u32 need) {
  // The read takes a signed 32-bit offset, so a larger one is refused before the cast could turn
  // it negative.
  if (offset > 0x7FFFFFFFu) return false;
  const s32 got = DVDReadPrio(&S.fileInfo, s_HeaderWork, static_cast<s32>(count), static_cast<s32>(offset),
                              QMV_DVD_PRIORITY);
  // Compared as signed numbers: an error of -1 seen as unsigned would be 4294967295 and pass for a
  // full read.
  return got >= static_cast<s32>(need);
}

// Closes the file for a refused open; always false.
bool Refuse(const char* name, const char* why) {
  if (why != nullptr) OSReport("QMVSimpleOpen: %s refused: %s\n", name, why);
  DVDClose(&S.fileInfo);
  return false;
}

// Returns nullptr on success, else the reason that Refuse reports. The magic takes bytes 0 to 3,
// and eleven big-endian words follow up to byte 47.
const char* ReadHeader() {
  if (!ReadRecord(0, QMV_HEADER_READ, QMV_HEADER_BYTES)) return "the header cannot be read";
  QMVHeader& h = S.header;
  std::memcpy(h.magic, s_HeaderWork, 4);
  u32 words[11];
  for (u32 i = 0; i < 11; ++i) words[i] = Be32(s_HeaderWork + 4 + 4 * i);
  h.version = words[0];
  h.bufSize = words[1];
  h.audioMaxSamples = words[2];
  // The word's bits are copied, not its numeric value: 0x41F00000 has to arrive as 30.0, where an
  // integer conversion would give 1106247680.
  std::memcpy(&h.frameRate, &words[3], 4);
  h.numFrames = words[4];
  h.firstFrameSize = words[5];
  h.movieDataSize = words[6];
  h.compInfoDataOffsets = words[7];
  h.offsetDataOffsets = words[8];
  h.movieDataOffsets = words[9];
  h.finalFrameDataOffsets = words[10];
  if (std::memcmp(h.magic, QMV_MAGIC, 4) != 0) return "not a movie";
  if (h.version != QMV_VERSION) return "another version";
  return nullptr;
}

// The records lie packed behind the table in the order of frameComp, so each one's place depends
// on the kinds before it. When a kind occurs twice, the info of its last record stays.
const char* ReadComponents() {
  const u64 table = S.header.compInfoDataOffsets;
  if (!ReadRecord(table, QMV_RECORD_READ, QMV_COMP_INFO_BYTES)) return "the component table cannot be read";
  S.compInfo.numComponents = Be32(s_HeaderWork);
  std::memcpy(S.compInfo.frameComp, s_HeaderWork + 4, QMV_MAX_COMPONENTS);
  const u32 count = S.compInfo.numComponents;
  // Must come before the loop: the count indexes frameComp here and the sizes array in
  // QMVSimpleDecode, both of QMV_MAX_COMPONENTS entries.
  if (count == 0 || count > QMV_MAX_COMPONENTS) return "a component count of 0 or above 16";
  bool video = false;
  u64 at = table + QMV_COMP_INFO_BYTES;
  for (u32 i = 0; i < count; ++i) {
    const u8 kind = S.compInfo.frameComp[i];
    if (kind == QMV_COMP_VIDEO) {
      if (!ReadRecord(at, QMV_RECORD_READ, QMV_VIDEO_INFO_BYTES)) return "a video record cannot be read";
      S.videoInfo = QMVVideoInfo{Be32(s_HeaderWork), Be32(s_HeaderWork + 4), Be32(s_HeaderWork + 8)};
      if (!QMVVideoSizeIsValid(S.videoInfo.xSize, S.videoInfo.ySize)) return "a picture size the codec cannot take";
      video = true;
      at += QMV_VIDEO_INFO_BYTES;
    } else if (kind == QMV_COMP_AUDIO) {
      if (!ReadRecord(at, QMV_RECORD_READ, QMV_AUDIO_INFO_BYTES)) return "a sound record cannot be read";
      S.audioInfo = QMVAudioInfo{Be32(s_HeaderWork), Be32(s_HeaderWork + 4), Be32(s_HeaderWork + 8),
                                 Be32(s_HeaderWork + 12)};
      S.audioExist = true;
      at += QMV_AUDIO_INFO_BYTES;
    } else {
      return "an unknown component kind";
    }
  }
  if (!video) return "no picture";
  return nullptr;
}

// No frame is larger than the file, and no movie frame's sound more than the
// file's bytes (each stereo frame takes 4): a header asking for more describes
// no file, and its buffers must not be allocated.
const char* CheckSizes() {
  const u64 length = S.fileInfo.length;
  if (S.header.bufSize > length) return "frames larger than the file";
  if (S.audioExist && u64(S.header.audioMaxSamples) * 4u > length) return "more sound per frame than the file holds";
  if (NeedMemory(S.header, S.audioExist) > TZ_HEAP_MAX_REQUEST) return "a work buffer larger than any heap block";
  return nullptr;
}

// ---- reading ---------------------------------------------------------------------------------

// Whether a frame of size bytes at offset is one the file can hold: within
// bufSize, whole units of the asynchronous reads, room for its own header, and
// inside the file.
bool FrameFits(s64 offset, s64 size) {
  // A size word above 0x7FFFFFFF has become negative by now and fails this lower bound.
  const s64 least = QMV_FRAME_HEADER_BYTES + 4 * s64(S.compInfo.numComponents);
  return size >= least && size <= s64(S.header.bufSize) && size % QMV_BUFFER_ALIGN == 0 && offset >= 0 &&
         offset + size <= s64(S.fileInfo.length) && offset + size <= s64(0x7FFFFFFF);
}

void NoteBadFrame() {
  OSReport("QMVSimple: frame %d of %d bytes at %d does not fit the movie; reading stops\n", S.totalReadFrame,
           S.readSize, S.curOffset);
  // Stops further reads only. Frames already in the ring still decode, and then QMVSimpleDecode
  // reports an unfilled slot, which ends the movie in MoviePlay.
  S.dvdError = 1;
}

// After a frame landed in slot readIndex: the next frame's place and size.
void FrameArrived() {
  QMVReadBuffer& slot = S.readBuffer[S.readIndex];
  slot.frameNumber = S.totalReadFrame++;
  slot.isValid = 1;
  slot.size = static_cast<u32>(S.readSize);
  // Steps over the frame just read, so it has to happen before readSize is replaced by the next
  // frame's size.
  S.curOffset += S.readSize;
  // Each frame begins with the size of the one after it. The value comes straight from the file,
  // so FrameFits has to check it before any read uses it.
  S.readSize = static_cast<s32>(Be32(slot.ptr));
  S.readIndex = (S.readIndex + 1) % static_cast<s32>(QMV_READ_BUFFERS);
}

// Back to the first frame once the last one is read, for a looping movie;
// false at the end of one that does not loop.
bool NextFrameExists(bool loop) {
  // totalReadFrame counts the frames read in this pass: with numFrames 3 it is 3 once frames 0, 1
  // and 2 are in, and a looping movie then goes back to 0.
  if (u32(S.totalReadFrame) < S.header.numFrames) return true;
  if (!loop) return false;
  S.totalReadFrame = 0;
  S.curOffset = static_cast<s32>(S.header.movieDataOffsets);
  S.readSize = static_cast<s32>(S.header.firstFrameSize);
  return true;
}

// Starts the background read of the next frame when its slot is free.
void StartNextRead() {
  // A slot that is still valid means the ring is full; the decode that frees a slot calls here
  // again.
  if (S.readBuffer[S.readIndex].isValid || S.dvdError != 0 || !S.preFetchState) return;
  if (!NextFrameExists(S.loop)) return;
  if (!FrameFits(S.curOffset, S.readSize)) {
    NoteBadFrame();
    return;
  }
  // Set before the request, because the callback clears it and may run before the call returns;
  // setting it afterwards could leave it stuck at 1.
  S.readProgress = 1;
  if (!DVDReadAsyncPrio(&S.fileInfo, S.readBuffer[S.readIndex].ptr, S.readSize, S.curOffset,
                        __QMVSimpleDVDCallback, QMV_DVD_PRIORITY)) {
    S.readProgress = 0;
    S.dvdError = 1;
  }
}

// ---- decoding ----------------------------------------------------------------------------------

// The frame's component sizes, checked against the bytes it was read with.
bool FrameComponents(const QMVReadBuffer& slot, u32* sizes, u32* dataStart) {
  const u32 count = S.compInfo.numComponents;
  // Kept in 64 bits so that the sum of up to 16 sizes from the file cannot wrap round to a small
  // number and pass the last check.
  u64 at = QMV_FRAME_HEADER_BYTES + 4u * u64(count);
  if (at > slot.size) return false;
  *dataStart = static_cast<u32>(at);
  for (u32 i = 0; i < count; ++i) {
    sizes[i] = Be32(slot.ptr + QMV_FRAME_HEADER_BYTES + 4u * i);
    at += sizes[i];
  }
  return at <= slot.size;
}

// Tells the graphics processor that the three planes changed.
void PlanesChanged() {
  const QMVVideoInfo& v = S.videoInfo;
  // U and V have half the width and half the height: a 640 x 480 picture has 307200 bytes of Y and
  // 76800 each of U and V.
  const u32 ySize = v.xSize * v.ySize, uvSize = ySize / 4u;
  DCFlushRange(S.textureSet.ytexture, ySize);
  DCFlushRange(S.textureSet.utexture, uvSize);
  DCFlushRange(S.textureSet.vtexture, uvSize);
  // Only after the flushes: the texture cache must refetch from memory that already holds the new
  // picture.
  ZKInvalidateTexRange(S.textureSet.ytexture, ySize);
  ZKInvalidateTexRange(S.textureSet.utexture, uvSize);
  ZKInvalidateTexRange(S.textureSet.vtexture, uvSize);
}

bool DecodeVideo(const QMVReadBuffer& slot, const u8* data, u32 size) {
  const int result = QMVVideoDecode(data, size, S.textureSet.ytexture, S.textureSet.utexture,
                                    S.textureSet.vtexture, S.videoInfo.xSize, S.videoInfo.ySize, S.qmvWork);
  // Done before the result is looked at, so that whatever a failed decode wrote is made visible as
  // well.
  PlanesChanged();
  if (result != QMV_VIDEO_OK) return false;
  S.textureSet.frameNumber = slot.frameNumber;
  return true;
}

// Fills the next sound buffer and publishes it: its bytes first, its count last.
void DecodeSound(const u8* data, u32 size) {
  QMVAudioBuffer& b = S.audioBuffer[S.audioDecodeIndex];
  // The room in stereo frames includes the padding: with 32-byte alignment, 1001 samples take 4004
  // bytes, rounded to 4032, which is room for 1008.
  const u32 room = static_cast<u32>(SoundBufferBytes(S.header.audioMaxSamples) / 4u);
  const u32 frames = QMVAudioDecode(b.buffer, room, data, size, 0);
  // An empty block leaves the buffer to the next frame, so that the output
  // never waits on a buffer that holds nothing while later ones are full.
  if (frames == 0) return;
  b.curPtr.store(b.buffer, std::memory_order_relaxed);
  // The release pairs with the acquire in MixAudio: a mixer that sees the count also sees the
  // samples and curPtr. From here until the count is back to 0 the buffer belongs to the mixer.
  b.validSample.store(frames, std::memory_order_release);
  S.audioDecodeIndex = (S.audioDecodeIndex + 1) % static_cast<s32>(QMV_AUDIO_BUFFERS);
}

}  // namespace

// ---- the player ----------------------------------------------------------------------------------

bool QMVSimpleInit(int audioSystem) {
  ClearControlBlock();
  // Has to precede ChainRoutine, since it clears the previous routine that ChainRoutine records.
  qmvsimple::ResetMixer(audioSystem);
  LCEnable();
  if (!QMVInit()) return false;
  // Chaining fails when no routine was registered before. The player then stays unmarked and
  // QMVSimpleOpen refuses; QMVSimpleQuit undoes the LCEnable.
  if (audioSystem == QMV_AUDIO_SYSTEM_MIXED && !qmvsimple::ChainRoutine()) return false;
  qmvsimple::MarkInitialized(true);
  return true;
}

void QMVSimpleQuit() {
  LCDisable();
  // Unchained first, then waited for: no new mix can begin once the previous routine is back, so
  // the wait only has to outlast one already running.
  qmvsimple::UnchainRoutine();
  qmvsimple::WaitForMixer();
  qmvsimple::MarkInitialized(false);
}

bool QMVSimpleOpen(const char* name) {
  if (!qmvsimple::Initialized() || S.open != 0 || name == nullptr) return false;
  std::memset(&S.videoInfo, 0, sizeof(S.videoInfo));
  std::memset(&S.audioInfo, 0, sizeof(S.audioInfo));
  S.audioExist = false;
  if (!DVDOpen(name, &S.fileInfo)) return false;
  // The order matters: the header gives the place of the component table, and the table decides
  // whether CheckSizes counts sound.
  if (const char* why = ReadHeader()) return Refuse(name, why);
  if (const char* why = ReadComponents()) return Refuse(name, why);
  if (const char* why = CheckSizes()) return Refuse(name, why);
  if (S.header.movieDataOffsets > 0x7FFFFFFFu || S.header.firstFrameSize > 0x7FFFFFFFu)
    return Refuse(name, "frames beyond any file");
  S.curOffset = static_cast<s32>(S.header.movieDataOffsets);
  S.readSize = static_cast<s32>(S.header.firstFrameSize);
  S.readIndex = S.totalReadFrame = S.nextDecodeIndex = 0;
  S.dvdError = 0;
  S.audioDecodeIndex = 0;
  S.audioOutputIndex.store(0);
  // -1 means no picture decoded yet; QMVSimpleGetCurrentFrame reports it as 0.
  S.textureSet.frameNumber = -1;
  S.preFetchState = false;
  S.audioState.store(false);
  S.loop = false;
  // Set only after every check, so a refused file, already closed by Refuse, is not closed a
  // second time by QMVSimpleClose.
  S.open = 1;
  S.curVolume = S.targetVolume = QMV_VOLUME_MAX;
  S.rampCount = 0;
  return true;
}

bool QMVSimpleGetVideoInfo(QMVVideoInfo* info) {
  if (S.open == 0 || info == nullptr) return false;
  *info = S.videoInfo;
  return true;
}

u32 QMVSimpleCalcNeedMemory() {
  if (S.open == 0) return 0;
  return static_cast<u32>(NeedMemory(S.header, S.audioExist));
}

// Slices buffer, which must hold QMVSimpleCalcNeedMemory bytes and stays the caller's to free. The
// three textures must be registered already; only their pixel pointers are kept, so they have to
// outlive the playback.
bool QMVSimpleSetBuffer(u8* buffer) {
  if (S.open == 0 || S.preFetchState || S.audioState.load() || buffer == nullptr) return false;
  PlatTexture* y = glx_GetTex(glGetTexture("movie"), false, false);
  PlatTexture* u = glx_GetTex(glGetTexture("movie_u"), false, false);
  PlatTexture* v = glx_GetTex(glGetTexture("movie_v"), false, false);
  if (y == nullptr || u == nullptr || v == nullptr) {
    OSReport("QMVSimpleSetBuffer: refused: the movie textures are missing\n");
    return false;
  }
  S.textureSet.ytexture = y->m_pTiled;
  S.textureSet.utexture = u->m_pTiled;
  S.textureSet.vtexture = v->m_pTiled;
  u8* at = buffer;
  // The rounded stride keeps every slot as well aligned as the buffer's start.
  const u32 frameBytes = RoundUp32(S.header.bufSize);
  for (QMVReadBuffer& slot : S.readBuffer) {
    slot = QMVReadBuffer{at, 0, 0, 0};
    at += frameBytes;
  }
  if (S.audioExist) {
    const u32 soundBytes = static_cast<u32>(SoundBufferBytes(S.header.audioMaxSamples));
    for (QMVAudioBuffer& b : S.audioBuffer) {
      b.buffer = reinterpret_cast<s16*>(at);
      b.curPtr.store(b.buffer);
      b.validSample.store(0);
      at += soundBytes;
    }
  }
  S.qmvWork = at;
  return true;
}

bool QMVSimplePreLoad(bool loop) {
  if (S.open == 0 || S.preFetchState) return false;
  u32 count = QMV_READ_BUFFERS;
  // A movie shorter than the ring fills only as many slots as it has frames, unless it loops and
  // can fill the rest from its start again.
  if (!loop && S.header.numFrames < QMV_READ_BUFFERS) count = S.header.numFrames;
  for (u32 i = 0; i < count; ++i) {
    if (!FrameFits(S.curOffset, S.readSize)) {
      NoteBadFrame();
      // A misfit in the first frame refuses the movie, while a later one lets the frames before it
      // play. A failed read below refuses it at any frame.
      if (i == 0) return false;
      break;
    }
    const s32 got =
        DVDReadPrio(&S.fileInfo, S.readBuffer[S.readIndex].ptr, S.readSize, S.curOffset, QMV_DVD_PRIORITY);
    if (got != S.readSize) {
      OSReport("QMVSimplePreLoad: frame %d cannot be read\n", S.totalReadFrame);
      S.dvdError = 1;
      return false;
    }
    FrameArrived();
    // Rewinds at once so the next turn has a valid place: a looping movie of three frames fills
    // the slots with 0, 1, 2, 0, 1 and so on.
    if (u32(S.totalReadFrame) >= S.header.numFrames && loop) NextFrameExists(true);
  }
  S.loop = loop;
  // Last, because this allows StartNextRead to read in the background, which must not overlap the
  // blocking reads above.
  S.preFetchState = true;
  return true;
}

void QMVSimpleAudioStart() { S.audioState.store(true, std::memory_order_release); }

void QMVSimpleAudioStop() {
  S.audioState.store(false, std::memory_order_seq_cst);
  // Once this returns the mixer is out of the sound buffers, so QMVSimpleLoadStop may reset them.
  qmvsimple::WaitForMixer();
}

void __QMVSimpleDVDCallback(s32 result, DVDFileInfo*) {
  if (result == DVD_RESULT_FATAL_ERROR) {
    S.dvdError = 1;
    return;
  }
  if (result == DVD_RESULT_CANCELED) return;
  S.readProgress = 0;
  // Errors other than the two above are caught here too, as a negative result never equals
  // readSize.
  if (result != S.readSize) {
    OSReport("QMVSimple: frame %d came short (%d of %d bytes); reading stops\n", S.totalReadFrame, result,
             S.readSize);
    S.dvdError = 1;
    return;
  }
  FrameArrived();
  // Each finished read starts the next, until the ring is full, the movie ends or an error is
  // noted.
  StartNextRead();
}

void QMVSimplePollRead() {
  // Bounded, so a slow disc delays the frame by a limited number of polls instead of hanging it.
  for (u32 i = 0; i < QMV_POLLS_PER_FRAME && S.readProgress != 0; ++i) {
    const s32 state = DVDGetCommandBlockStatus(&S.fileInfo.cb);
    if (state != DVD_STATE_BUSY && state != DVD_STATE_WAITING) break;
  }
}

int QMVSimpleDecode(int audioTrack) {
  const QMVReadBuffer& slot = S.readBuffer[S.nextDecodeIndex];
  // Nothing is waiting: the movie has ended, reading has stopped or the disc is late. MoviePlay
  // treats all three as the end.
  if (!slot.isValid) return QMV_DECODE_NOT_FILLED;
  const bool withSound = S.audioExist && qmvsimple::AudioSystem() == QMV_AUDIO_SYSTEM_MIXED;
  if (withSound) {
    if (audioTrack < 0 || u32(audioTrack) >= S.audioInfo.sndNumTracks) return QMV_DECODE_NO_TRACK;
    // Checked before the picture is decoded, so the frame stays whole in its slot and a later call
    // retries it. This is how the sound's progress holds the picture back.
    if (S.audioBuffer[S.audioDecodeIndex].validSample.load(std::memory_order_acquire) != 0)
      return QMV_DECODE_SOUND_BUSY;
  }
  u32 sizes[QMV_MAX_COMPONENTS];
  u32 at = 0;
  if (!FrameComponents(slot, sizes, &at)) {
    OSReport("QMVSimpleDecode: frame %d's components overrun its %u bytes\n", slot.frameNumber, slot.size);
    return QMV_DECODE_VIDEO_FAILED;
  }
  for (u32 i = 0; i < S.compInfo.numComponents; ++i) {
    const u8 kind = S.compInfo.frameComp[i];
    if (kind == QMV_COMP_VIDEO && !DecodeVideo(slot, slot.ptr + at, sizes[i])) return QMV_DECODE_VIDEO_FAILED;
    if (kind == QMV_COMP_AUDIO && withSound) {
      // The track's block lies at track x size inside the component; one
      // that does not lie inside the frame plays nothing.
      const u64 start = at + u64(audioTrack) * sizes[i];
      if (start + sizes[i] <= slot.size) DecodeSound(slot.ptr + start, sizes[i]);
    }
    at += sizes[i];
  }
  // Only now may a read overwrite the slot, as the decoders have finished with its bytes.
  S.readBuffer[S.nextDecodeIndex].isValid = 0;
  S.nextDecodeIndex = (S.nextDecodeIndex + 1) % static_cast<s32>(QMV_READ_BUFFERS);
  // The chain of reads stops when the ring is full, and this restarts it. A read in flight needs
  // no help, since its callback goes on by itself.
  if (S.readProgress == 0) StartNextRead();
  return QMV_DECODE_OK;
}

bool QMVSimpleLoadStop() {
  if (S.open == 0 || S.audioState.load()) return false;
  // Cleared before the cancel, so that a callback arriving now cannot start another read.
  S.preFetchState = false;
  // The cancelled read's routine ignores the cancel, so the mark is cleared
  // here: a read left marked in flight would keep the file from closing.
  if (S.readProgress != 0) DVDCancel(&S.fileInfo.cb);
  S.readProgress = 0;
  for (QMVReadBuffer& slot : S.readBuffer) slot.isValid = 0;
  for (QMVAudioBuffer& b : S.audioBuffer) {
    b.curPtr.store(b.buffer);
    b.validSample.store(0);
  }
  S.textureSet.frameNumber = -1;
  // Back to the first frame, so the same open file can be preloaded again.
  S.curOffset = static_cast<s32>(S.header.movieDataOffsets);
  S.readSize = static_cast<s32>(S.header.firstFrameSize);
  S.readIndex = S.nextDecodeIndex = S.totalReadFrame = 0;
  S.audioDecodeIndex = 0;
  S.audioOutputIndex.store(0);
  S.dvdError = 0;
  S.curVolume = S.targetVolume;
  S.rampCount = 0;
  return true;
}

s32 QMVSimpleGetCurrentFrame() { return S.textureSet.frameNumber < 0 ? 0 : S.textureSet.frameNumber; }

u32 QMVSimpleGetTotalFrame() { return S.open != 0 ? S.header.numFrames : 0; }

void __QMVAsyncCancelCB(s32 result, DVDFileInfo* fileInfo) {}

// Refuses rather than stops: with sound running, prefetch on or a read marked in flight, the file
// stays open. QMVSimpleAudioStop and then QMVSimpleLoadStop clear these conditions.
bool QMVSimpleClose() {
  if (S.open == 0 || S.preFetchState) return false;
  if (S.audioExist && S.audioState.load()) return false;
  if (S.readProgress != 0) return false;
  DVDClose(&S.fileInfo);
  S.open = 0;
  return true;
}
