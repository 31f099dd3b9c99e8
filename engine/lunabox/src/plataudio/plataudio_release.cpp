// The release program's platform audio: the sample file read whole into
// memory and pushed from there, and the unloading of a whole sample stack.
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/lunabox/src/plataudio/plataudio_internal.h"

#include <cstring>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "sdk/ar/ar.h"
#include "sdk/os/os.h"

namespace PlatAudio {

GraphicsMemoryHooks gGraphicsMemory = {nullptr, nullptr, nullptr, nullptr};

u8* gpEntireSampleFileBufferFirstHalf = nullptr;
u8* gpEntireSampleFileBufferSecondHalf = nullptr;
u32 gEntireSampleFileFirstHalfAllocSize = 0;
u64 gEntireSampleMarker = 0;

JRAMTransferHelperLoadEntireFile* JRAMTransferHelperLoadEntireFile::m_pHelper = nullptr;
u32 JRAMTransferHelperLoadEntireFile::m_uFileSize = 0;

namespace {

constexpr u32 kWholeFileAlignment = 32u;
// Graphics memory the first part leaves free.
constexpr u32 kGraphicsReserve = 1024u;
// The main-memory block the rest is read through into the virtual heap.
constexpr u32 kVirtualTransferSize = 512u * 1024u;

// Where the whole-file read stands.
enum WholeFileState : s32 {
  WF_NONE = 0,      // nothing read or being read
  WF_READING = 1,   // reads queued
  WF_IN_MEMORY = 2,
};

WholeFileState s_State = WF_NONE;
tzFile* s_pFile = nullptr;
u32 s_uPendingSize = 0;            // the file's size while it is read
u8* s_pReadFirst = nullptr;        // the parts while they are read
u8* s_pReadSecond = nullptr;
u8* s_pTransfer = nullptr;         // gpEntireSampleFileMRAMXferBuffer
u32 s_uSecondRead = 0;             // bytes of the rest read so far
bool s_bFirstRecorded = false;
bool s_bSecondRecorded = false;
bool s_bGraphicsMarked = false;
// The kit's upload callback while a push reads the file in memory.
JRAMTransferHelperLoadEntireFile s_MemoryHelper = {nullptr};

void FreeParts() {
  if (s_bGraphicsMarked && gGraphicsMemory.release != nullptr) gGraphicsMemory.release(gEntireSampleMarker);
  s_bGraphicsMarked = false;
  tzFree(s_pReadSecond);
  if (gpEntireSampleFileBufferSecondHalf != s_pReadSecond) tzFree(gpEntireSampleFileBufferSecondHalf);
  tzFree(s_pTransfer);
  s_pTransfer = nullptr;
  s_uSecondRead = 0;
  s_pReadFirst = s_pReadSecond = nullptr;
  gpEntireSampleFileBufferFirstHalf = gpEntireSampleFileBufferSecondHalf = nullptr;
  gEntireSampleFileFirstHalfAllocSize = 0;
  JRAMTransferHelperLoadEntireFile::m_uFileSize = 0;
  s_bFirstRecorded = s_bSecondRecorded = false;
}

// Both parts recorded: the size is kept and the file closed.
void FinishRead() {
  JRAMTransferHelperLoadEntireFile::m_uFileSize = s_uPendingSize;
  if (s_pFile != nullptr) tzClose(s_pFile);
  s_pFile = nullptr;
  s_State = WF_IN_MEMORY;
  tDebugPrintManager::Print(DC_SOUND, "The whole sample file is in memory: %u bytes, %u of them in graphics memory\n",
                            s_uPendingSize, gEntireSampleFileFirstHalfAllocSize);
}

void RecordFirstPart(tzFile*, void*, unsigned, unsigned long) {
  gpEntireSampleFileBufferFirstHalf = s_pReadFirst;
  s_bFirstRecorded = true;
  // One read only: the first part is the whole file.
  if (gEntireSampleFileFirstHalfAllocSize == s_uPendingSize) FinishRead();
}

void RecordSecondPart() {
  gpEntireSampleFileBufferSecondHalf = s_pReadSecond;
  s_bSecondRecorded = true;
  FinishRead();
}

// The rest's reads: one transfer block at a time, each copied on into the
// virtual heap before the next is queued.
bool QueueNextTransfer();

void TransferDone(tzFile*, void*, unsigned size, unsigned long) {
  std::memcpy(s_pReadSecond + s_uSecondRead, s_pTransfer, size);
  s_uSecondRead += size;
  if (s_uSecondRead >= s_uPendingSize - gEntireSampleFileFirstHalfAllocSize) {
    RecordSecondPart();
    return;
  }
  if (!QueueNextTransfer()) {
    // Nothing lands in memory: the groups load from the disc.
    OSReport("PlatAudio: a read of the sample file into memory cannot be queued; groups load from the disc\n");
    s_State = WF_NONE;
  }
}

bool QueueNextTransfer() {
  const u32 rest = s_uPendingSize - gEntireSampleFileFirstHalfAllocSize;
  const u32 left = rest - s_uSecondRead;
  const u32 n = left < kVirtualTransferSize ? left : kVirtualTransferSize;
  return tzReadAsync(s_pFile, s_pTransfer, n, TransferDone, 0);
}

// Gives up a read that could not be queued: reported, nothing kept.
bool AbandonRead(const char* name, const char* why) {
  OSReport("PlatAudio: the sample file %s cannot be read into memory: %s; groups load from the disc\n", name, why);
  if (s_pFile != nullptr) {
    tzCancelPendingAsyncReads(s_pFile, nullptr);
    tzClose(s_pFile);
  }
  s_pFile = nullptr;
  FreeParts();
  s_State = WF_NONE;
  return false;
}

}  // namespace

// ---- the whole-file read ------------------------------------------------------------------------

bool ReadEntireSampleFileIntoMem(const char* name) {
  if (s_State != WF_NONE) PurgeSampleFileBuffer();
  if (name == nullptr) return false;
  s_pFile = tzOpen(name);
  if (s_pFile == nullptr) {
    OSReport("PlatAudio: the sample file %s cannot be opened; groups load from the disc\n", name);
    return false;
  }
  const u32 size = tzFileSize(s_pFile, nullptr);
  if (size == 0) {
    tzClose(s_pFile);
    s_pFile = nullptr;
    return true;
  }
  s_uPendingSize = size;
  s_bFirstRecorded = s_bSecondRecorded = false;

  // The first part: what graphics memory has free, less a reserve, at most
  // the file.
  u32 first = 0;
  if (gGraphicsMemory.freeBytes != nullptr && gGraphicsMemory.mark != nullptr && gGraphicsMemory.alloc != nullptr) {
    const u32 free = gGraphicsMemory.freeBytes();
    first = free > kGraphicsReserve ? free - kGraphicsReserve : 0;
    if (first > size) first = size;
  }
  gEntireSampleFileFirstHalfAllocSize = first;
  s_State = WF_READING;
  if (first > 0) {
    gEntireSampleMarker = gGraphicsMemory.mark();
    s_bGraphicsMarked = true;
    s_pReadFirst = static_cast<u8*>(gGraphicsMemory.alloc(first));
    if (s_pReadFirst == nullptr) return AbandonRead(name, "graphics memory refused its first part");
    if (!tzReadAsync(s_pFile, s_pReadFirst, first, RecordFirstPart, 0))
      return AbandonRead(name, "its first read cannot be queued");
  } else {
    s_bFirstRecorded = true;
  }

  // The rest, possibly nothing.
  const u32 rest = size - first;
  if (rest == 0) return true;
  s_pTransfer = static_cast<u8*>(TZ_MALLOC(kVirtualTransferSize, kWholeFileAlignment, true, "Audio/sample file transfer"));
  s_pReadSecond = static_cast<u8*>(tzVirtualAlloc(rest, false));
  if (s_pTransfer == nullptr || s_pReadSecond == nullptr)
    return AbandonRead(name, "the heaps have no room for the rest");
  s_uSecondRead = 0;
  if (!QueueNextTransfer()) return AbandonRead(name, "its second read cannot be queued");
  return true;
}

bool IsEntireSampleFileInMem() { return s_State == WF_IN_MEMORY; }

bool IsEntireSampleFileReadPending() { return s_State == WF_READING; }

void PurgeSampleFileBuffer() {
  if (s_pFile != nullptr) {
    // A read still running lands in memory about to be freed: stop it first.
    tzCancelPendingAsyncReads(s_pFile, nullptr);
    while (tzAsyncReadsPending(s_pFile)) tzServiceFileSystem();
    tzClose(s_pFile);
    s_pFile = nullptr;
  }
  FreeParts();
  s_State = WF_NONE;
}

void SetTransferChunkSize(u32 bytes) { ARQSetChunkSize(bytes); }

// ---- pushes from memory -------------------------------------------------------------------------

void* JRAMTransferHelperLoadEntireFile::sndPushGroupCallback(u32 offset, u32 length) {
  JRAMTransferHelperLoadEntireFile* helper = m_pHelper;
  if (helper == nullptr || helper->m_pJRAMXferBlockBaseAddress == nullptr) return nullptr;
  if (offset > m_uFileSize || length > m_uFileSize - offset) {
    OSReport("PlatAudio: a push asked for %u bytes from %u of the sample file in memory, which holds %u; refused\n",
             length, offset, m_uFileSize);
    return nullptr;
  }
  if (length > PLATAUDIO_TRANSFER_BLOCK_SIZE) length = PLATAUDIO_TRANSFER_BLOCK_SIZE;
  const u32 boundary = gEntireSampleFileFirstHalfAllocSize;
  u8* out = helper->m_pJRAMXferBlockBaseAddress;
  if (offset < boundary) {
    const u32 n = length < boundary - offset ? length : boundary - offset;
    std::memcpy(out, gpEntireSampleFileBufferFirstHalf + offset, n);
    out += n;
    offset += n;
    length -= n;
  }
  if (length > 0) std::memcpy(out, gpEntireSampleFileBufferSecondHalf + (offset - boundary), length);
  return helper->m_pJRAMXferBlockBaseAddress;
}

bool BeginMemoryGroupLoad() {
  if (s_State != WF_IN_MEMORY) return false;
  s_MemoryHelper.m_pJRAMXferBlockBaseAddress =
      static_cast<u8*>(TZ_MALLOC(PLATAUDIO_TRANSFER_BLOCK_SIZE, kWholeFileAlignment, true, "Audio/JRAM transfer block"));
  JRAMTransferHelperLoadEntireFile::m_pHelper = &s_MemoryHelper;
  sndSetSampleDataUploadCallback(JRAMTransferHelperLoadEntireFile::sndPushGroupCallback,
                                 PLATAUDIO_TRANSFER_BLOCK_SIZE);
  return true;
}

void EndMemoryGroupLoad() {
  sndSetSampleDataUploadCallback(JRAMTransferHelper::sndPushGroupCallback, PLATAUDIO_TRANSFER_BLOCK_SIZE);
  JRAMTransferHelperLoadEntireFile::m_pHelper = nullptr;
  tzFree(s_MemoryHelper.m_pJRAMXferBlockBaseAddress);
  s_MemoryHelper.m_pJRAMXferBlockBaseAddress = nullptr;
}

// ---- stacks -----------------------------------------------------------------------------------

bool UnloadAllSoundGroupsOnStack(AudioFileData& project, u32 stackIndex) {
  if (stackIndex >= PLATAUDIO_NUM_STACKS) return false;
  STACK& stack = stack_list[stackIndex];
  if (!sndStackSetCurrent(stack.id)) {
    tDebugPrintManager::Print(DC_SOUND, "sndStackSetCurrent() failed on sound stack ID %d\n", stack.id);
    return false;
  }
  for (u32 i = 0; i < stack.numGroupsOnStack; ++i) {
    if (!sndPopGroup()) {
      tDebugPrintManager::Print(DC_SOUND, "Could not unload a sound group of stack %u.\n", stackIndex);
      return false;
    }
  }
  stack.numGroupsOnStack = 0;
  for (s32 g = 0; project.soundGroups != nullptr && g < project.numSoundGroups; ++g) {
    SndGroupData& row = project.soundGroups[g];
    if (row.stackEnum != static_cast<s32>(stackIndex)) continue;
    row.stackEnum = -1;
    row.uLoadOrder = -1;
    row.loadType = SND_GROUP_LOAD_NOT_LOADED;
  }
  return true;
}

}  // namespace PlatAudio
