/*
 * Hands out addresses in the console's audio memory as a stack and copies bytes between that
 * memory and host buffers. ARAlloc and ARFree move one top address up and down and keep the block
 * starts in the array given to ARInit, so that array must stay valid until ARReset. ARQPostRequest
 * turns an audio address into host bytes through ARHostPointer and copies them at once, without
 * asking whether the address was allocated. The allocator and the queue are started and reset
 * separately.
 */
#include "sdk/ar/ar.h"

#include <cstring>
#include <memory>

#include "sdk/ar/ar_host.h"
#include "sdk/os/os.h"

namespace {

constexpr std::uint32_t kAlignment = 32u;

std::unique_ptr<std::uint8_t[]> s_Memory;
bool s_Initialized = false;
std::uint32_t* s_Record = nullptr;   // start addresses of the live blocks, oldest first
std::uint32_t s_RecordSize = 0;
std::uint32_t s_Count = 0;
std::uint32_t s_Top = AR_BASE_ADDRESS;   // first free address

bool s_QueueInitialized = false;
std::uint32_t s_ChunkSize = ARQ_DEFAULT_CHUNK_SIZE;

// The next multiple of 32: 33 gives 64, and 64 stays 64. Near the top of the 32-bit range the sum
// wraps, 0xFFFFFFF0 giving 0, which ARAlloc recognises as a size smaller than the length.
std::uint32_t RoundUp(std::uint32_t value) { return (value + kAlignment - 1u) & ~(kAlignment - 1u); }

}  // namespace

std::uint8_t* ARHostPointer(std::uint32_t address, std::uint32_t length) {
  // Comparing length with the room left avoids the wrap that address + length could have. An empty
  // range exactly at AR_MEMORY_END passes.
  if (address > AR_MEMORY_END || length > AR_MEMORY_END - address) return nullptr;
  // Created zeroed on first use and kept through ARReset, so pointers given out earlier stay
  // valid.
  if (!s_Memory) s_Memory = std::make_unique<std::uint8_t[]>(AR_MEMORY_END);
  return s_Memory.get() + address;
}

// ---- the allocator -----------------------------------------------------------------

std::uint32_t ARInit(std::uint32_t* stackIndexAddr, std::uint32_t numEntries) {
  if (s_Initialized) return AR_BASE_ADDRESS;
  s_Record = stackIndexAddr;
  s_RecordSize = stackIndexAddr != nullptr ? numEntries : 0u;
  s_Count = 0;
  s_Top = AR_BASE_ADDRESS;
  s_Initialized = true;
  return AR_BASE_ADDRESS;
}

void ARReset() {
  s_Initialized = false;
  s_Record = nullptr;
  s_RecordSize = 0;
  s_Count = 0;
  s_Top = AR_BASE_ADDRESS;
}

bool ARCheckInit() { return s_Initialized; }

std::uint32_t ARAlloc(std::uint32_t length) {
  if (!s_Initialized) {
    OSReport("ARAlloc: refused %u bytes: the audio-memory allocator is not started\n", length);
    return AR_NO_ADDRESS;
  }
  if (s_Count >= s_RecordSize) {
    OSReport("ARAlloc: refused %u bytes: the allocator records only %u blocks\n", length, s_RecordSize);
    return AR_NO_ADDRESS;
  }
  const std::uint32_t size = RoundUp(length);
  if (size < length || size > AR_MEMORY_END - s_Top) {
    OSReport("ARAlloc: refused %u bytes: only %u bytes of audio memory are left\n", length, AR_MEMORY_END - s_Top);
    return AR_NO_ADDRESS;
  }
  const std::uint32_t address = s_Top;
  s_Record[s_Count++] = address;
  s_Top += size;
  return address;
}

std::uint32_t ARFree(std::uint32_t* length) {
  if (!s_Initialized || s_Count == 0) {
    OSReport("ARFree: no audio-memory block is held\n");
    if (length != nullptr) *length = 0;
    return AR_NO_ADDRESS;
  }
  const std::uint32_t address = s_Record[--s_Count];
  // The rounded size comes back: a block requested with 33 bytes reports 64.
  if (length != nullptr) *length = s_Top - address;
  s_Top = address;
  return address;
}

std::uint32_t ARGetBaseAddress() { return AR_BASE_ADDRESS; }
std::uint32_t ARGetSize() { return AR_MEMORY_END; }
std::uint32_t ARGetFreeSize() { return AR_MEMORY_END - s_Top; }

// ---- the transfer queue ------------------------------------------------------------------

void ARQInit() {
  if (s_QueueInitialized) return;
  s_QueueInitialized = true;
  s_ChunkSize = ARQ_DEFAULT_CHUNK_SIZE;
}

void ARQReset() { s_QueueInitialized = false; }
bool ARQCheckInit() { return s_QueueInitialized; }

bool ARQPostRequest(ARQRequest* request, std::uint32_t owner, std::uint32_t type, std::uint32_t priority,
                    std::uintptr_t source, std::uintptr_t dest, std::uint32_t length, ARQCallback callback) {
  if (!s_QueueInitialized) {
    OSReport("ARQPostRequest: refused a transfer of %u bytes: the queue is not started\n", length);
    return false;
  }
  if (type != ARQ_TYPE_MRAM_TO_ARAM && type != ARQ_TYPE_ARAM_TO_MRAM) {
    OSReport("ARQPostRequest: refused a transfer of unknown type %u\n", type);
    return false;
  }
  const std::uintptr_t host = type == ARQ_TYPE_MRAM_TO_ARAM ? source : dest;
  const std::uintptr_t aram = type == ARQ_TYPE_MRAM_TO_ARAM ? dest : source;
  // The range test comes before the cast to 32 bits, which could otherwise fold a large address
  // back into audio memory.
  std::uint8_t* audio = aram <= AR_MEMORY_END ? ARHostPointer(static_cast<std::uint32_t>(aram), length) : nullptr;
  if (host == 0 || audio == nullptr) {
    OSReport("ARQPostRequest: refused %u bytes at audio address 0x%lx: outside audio memory or no host buffer\n",
             length, static_cast<unsigned long>(aram));
    return false;
  }
  if (request != nullptr) {
    request->next = nullptr;
    request->owner = owner;
    request->type = type;
    request->priority = priority;
    request->source = source;
    request->dest = dest;
    request->length = length;
    request->callback = callback;
  }
  std::uint8_t* mram = reinterpret_cast<std::uint8_t*>(host);
  for (std::uint32_t done = 0; done < length;) {
    // With the default chunk size, 10000 bytes move as 4096, 4096 and 1808.
    const std::uint32_t n = length - done < s_ChunkSize ? length - done : s_ChunkSize;
    if (type == ARQ_TYPE_MRAM_TO_ARAM)
      std::memcpy(audio + done, mram + done, n);
    else
      std::memcpy(mram + done, audio + done, n);
    done += n;
  }
  // Runs last, when the bytes are in place; with a null request the callback receives 0.
  if (callback != nullptr) callback(reinterpret_cast<std::uintptr_t>(request));
  return true;
}

void ARQSetChunkSize(std::uint32_t size) {
  if (size == 0) return;
  s_ChunkSize = RoundUp(size);
}

std::uint32_t ARQGetChunkSize() { return s_ChunkSize; }
