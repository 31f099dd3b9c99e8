// Whole-file loads: into the main heap, blocking or queued, into virtual memory
// through bounce buffers, and the host cache flush.
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"

namespace {

// The device cannot write into virtual memory: asynchronous loads there go
// through this buffer, one chunk at a time.
alignas(TZ_READ_UNIT) u8 asyncToVirMemBuffer[TZ_VIRTUAL_LOAD_CHUNK];
// A load's index in this table travels as the param of its chunk reads. All loads share the one
// bounce buffer, which works because the queue runs one read at a time and calls back before the
// next one starts.
AsyncToVirMemBufferLoad asyncToVirMemBufferLoad[TZ_VIRTUAL_LOADS];

// A queued whole-file load, from its queuing to its callback.
struct LoadEntireFileContext {
  tzLoadFileCallback callback;
  void* userParam;
  // Not freed with the context: it passes to the callback's owner.
  void* block;
};

// Whole-file blocks are read straight into by the device, so they meet its
// alignment whatever the caller asked.
u32 LoadAlignment(unsigned alignment) { return alignment < TZ_READ_UNIT ? TZ_READ_UNIT : alignment; }

// Runs from the service step, which has already taken this read off the file's count, so the close
// finds no trace of it in the queue. The context is freed last because the callback's arguments
// come out of it.
void LoadEntireFileDone(tzFile* file, void* end, unsigned size, unsigned long param) {
  LoadEntireFileContext* context = reinterpret_cast<LoadEntireFileContext*>(param);
  if (context->callback != nullptr) context->callback(context->block, size, context->userParam);
  tzClose(file);
  tzFree(context);
}

void AsyncToVirMemBufferCallback(tzFile* file, void* end, unsigned size, unsigned long param) {
  AsyncToVirMemBufferLoad& load = asyncToVirMemBufferLoad[param];
  // The read leaves end just past its data, so stepping back by size finds the chunk's start: a
  // 100-byte chunk ends at buffer + 100. The copy must happen here, as the next queued read
  // overwrites the buffer.
  std::memcpy(load.target, static_cast<u8*>(end) - size, size);
  load.target += size;
  if (--load.numChunksLeft != 0) return;
  // The record is free from here on; the callback may start another load.
  if (load.callback != nullptr) load.callback(file, load.target, size, load.param);
}

// Without a read queue the count is 0, which makes the caller refuse the load, since even an empty
// one needs one entry.
u32 FreeReadEntries() {
  return s_pAsyncManager == nullptr ? 0u : static_cast<u32>(tzRingCountElements(s_pAsyncManager->m_freeEntryList));
}

}  // namespace

// ---- into the main heap ---------------------------------------------------------------------

void* tzLoadEntireFile(const char* path, unsigned long* size, unsigned alignment, eAllocType where) {
  tzFile* file = tzOpen(path);
  if (file == nullptr) return nullptr;
  const unsigned length = tzFileSize(file, nullptr);
  if (length == 0) {
    tzClose(file);
    if (size != nullptr) *size = 0;
    return nullptr;
  }
  // The length needs no rounding up to 32: for 100 bytes the device writes 96 into the block and
  // the last 4 are copied in from the static tail buffer.
  void* block = TZ_MALLOC(length, LoadAlignment(alignment), where == AllocateEnd, path);
  // The blocking read drains the whole queue, so completion callbacks of other files can run
  // before this returns.
  tzRead(file, block, length);
  tzClose(file);
  if (size != nullptr) *size = length;
  return block;
}

bool tzLoadEntireFileAsync(const char* path, tzLoadFileCallback callback, void* userParam, unsigned alignment,
                           eAllocType where) {
  tzFile* file = tzOpen(path);
  if (file == nullptr) return false;
  const unsigned length = tzFileSize(file, nullptr);
  if (length == 0) {
    OSReport("tzLoadEntireFileAsync: \"%s\" is empty: nothing is loaded and no callback comes\n", path);
    tzClose(file);
    return false;
  }
  void* block = TZ_MALLOC(length, LoadAlignment(alignment), where == AllocateEnd, path);
  void* room = TZ_MALLOC(sizeof(LoadEntireFileContext), 8, true, "Core/File/LoadContext");
  LoadEntireFileContext* context = ::new (room) LoadEntireFileContext{callback, userParam, block};
  // In disc mode an idle queue takes its first step inside this call, which may already finish the
  // read, close the file and free the context. After success none of them may be touched here;
  // after a refusal no callback comes, so all three are released here.
  if (!tzReadAsync(file, block, length, LoadEntireFileDone, reinterpret_cast<unsigned long>(context))) {
    tzFree(context);
    tzFree(block);
    tzClose(file);
    return false;
  }
  return true;
}

// ---- into virtual memory ----------------------------------------------------------------------

void* tzLoadEntireFileToVirtualMemory(const char* path, int* size, unsigned chunkSize, void* target) {
  // With a chunk size of 0 the copy loop below would never advance.
  if (chunkSize == 0) {
    OSReport("tzLoadEntireFileToVirtualMemory: refused \"%s\": a chunk size of 0\n", path != nullptr ? path : "(null)");
    return nullptr;
  }
  tzFile* file = tzOpen(path);
  if (file == nullptr) return nullptr;
  const unsigned length = tzFileSize(file, nullptr);
  if (length > static_cast<unsigned>(INT32_MAX)) {
    OSReport("tzLoadEntireFileToVirtualMemory: refused \"%s\": %u bytes\n", path, length);
    tzClose(file);
    return nullptr;
  }
  void* block = nullptr;
  // A 1000-byte file needs a largest free block of at least 1064 bytes to go to the virtual heap.
  // A caller's target skips this test.
  if (target == nullptr && static_cast<std::uint64_t>(length) + TZ_VIRTUAL_LOAD_SLACK > tzVirtualLargestBlock()) {
    tzPrintf("VIRTUAL MEMORY WARNING ~ tzLoadEntireFileToVirtualMemory had to fall back to MRAM\n\tsize: %d file: "
             "%s\n\tLargest block: %d Total free: %d\n",
             static_cast<int>(length), path, static_cast<int>(tzVirtualLargestBlock()),
             static_cast<int>(tzVirtualTotalFree()));
    block = TZ_MALLOC(length, TZ_READ_UNIT, false, path);
    tzRead(file, block, length);
  } else {
    u8* dest = static_cast<u8*>(target != nullptr ? target : TZ_VIRTUAL_ALLOC(length, path));
    void* bounce = TZ_MALLOC(chunkSize, TZ_READ_UNIT, false, "Core/File/Bounce");
    // Each read continues where the last one stopped: 40000 bytes with a chunkSize of 16384 go as
    // 16384, 16384 and 7232.
    for (unsigned done = 0; done < length;) {
      const unsigned chunk = (length - done) < chunkSize ? (length - done) : chunkSize;
      tzRead(file, bounce, chunk);
      std::memcpy(dest + done, bounce, chunk);
      done += chunk;
    }
    tzFree(bounce);
    block = dest;
  }
  if (size != nullptr) *size = static_cast<int>(length);
  tzClose(file);
  return block;
}

bool tzAsyncLoadFileToVirtualMemory(tzFile* file, int size, void* target, tzAsyncReadCallback callback,
                                    unsigned long param) {
  if (file == nullptr || size < 0 || target == nullptr) {
    OSReport("tzAsyncLoadFileToVirtualMemory: refused a load of %d bytes: %s\n", size,
             file == nullptr ? "no file" : (size < 0 ? "a negative size" : "no target"));
    return false;
  }
  u32 index = 0;
  while (index < TZ_VIRTUAL_LOADS && asyncToVirMemBufferLoad[index].numChunksLeft != 0) ++index;
  if (index == TZ_VIRTUAL_LOADS) {
    OSReport("tzAsyncLoadFileToVirtualMemory: refused a load of %d bytes: all %u loads are running\n", size,
             TZ_VIRTUAL_LOADS);
    return false;
  }
  const u32 fullChunks = static_cast<u32>(size) / TZ_VIRTUAL_LOAD_CHUNK;
  // The extra read carries the remainder and is queued even when that is 0: 40000 bytes take 3
  // reads, and so do 32768, the last then moving nothing. With all 64 entries free the largest
  // load is therefore 1048575 bytes.
  const u32 chunks = fullChunks + 1;
  // Every chunk must find an entry, or the load would never call back.
  if (FreeReadEntries() < chunks) {
    OSReport("tzAsyncLoadFileToVirtualMemory: refused a load of %d bytes: %u reads needed, %u entries free\n", size,
             chunks, FreeReadEntries());
    return false;
  }
  AsyncToVirMemBufferLoad& load = asyncToVirMemBufferLoad[index];
  // The full count is set before any read is queued, because the first tzReadAsync may complete
  // its chunk at once and count it down.
  load.numChunksLeft = static_cast<s32>(chunks);
  load.param = param;
  load.callback = callback;
  load.target = static_cast<u8*>(target);
  load.size = size;
  for (u32 i = 0; i < fullChunks; ++i) {
    tzReadAsync(file, asyncToVirMemBuffer, TZ_VIRTUAL_LOAD_CHUNK, AsyncToVirMemBufferCallback, index);
  }
  // Queued last, so it completes last and brings the count to 0; the load's callback gets this
  // remainder as its size, possibly 0.
  tzReadAsync(file, asyncToVirMemBuffer, static_cast<u32>(size) % TZ_VIRTUAL_LOAD_CHUNK, AsyncToVirMemBufferCallback,
              index);
  return true;
}

// ---- the host cache flush ---------------------------------------------------------------------

void tzFlushFileCash() {
#if !TZ_RELEASE
  tzFile* file = tzOpen(TZ_FLUSH_FILE);
  if (file == nullptr) return;
  const unsigned length = tzFileSize(file, nullptr);
  if (length != 0) {
    // The contents are never looked at; the block only gives the read somewhere to land. As with
    // any blocking read, everything queued earlier completes first.
    void* block = TZ_MALLOC(length, TZ_READ_UNIT, true, TZ_FLUSH_FILE);
    tzRead(file, block, length);
    tzFree(block);
  }
  tzClose(file);
#endif
}
