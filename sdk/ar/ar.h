// sdk/ar: the console's audio memory (JRAM) and its transfer queue.
//
// Audio memory is one block of AR_MEMORY_END bytes of which the program may use
// everything from AR_BASE_ADDRESS up; addresses are the console's (32-bit,
// counted from 0), not host pointers.  Blocks are handed out one after the
// other from the base and given back newest first, as on the console.
//
// The transfer queue moves bytes between main memory and audio memory in
// chunks.  Here a posted request is carried out at once, on the calling
// thread, and its callback runs before ARQPostRequest returns.
#pragma once

#include <cstdint>

// ---- constants ----------------------------------------------------------------

// The first address the console leaves to programs, and the end of the audio
// memory this library gives (the virtual-memory heap lies above 7 MiB and is
// sdk/os's).
constexpr std::uint32_t AR_BASE_ADDRESS = 0x4000u;
constexpr std::uint32_t AR_MEMORY_END = 0x700000u;
// What ARAlloc answers when it cannot allocate.
constexpr std::uint32_t AR_NO_ADDRESS = 0u;

// Transfer directions and priorities of the queue.
constexpr std::uint32_t ARQ_TYPE_MRAM_TO_ARAM = 0u;
constexpr std::uint32_t ARQ_TYPE_ARAM_TO_MRAM = 1u;
constexpr std::uint32_t ARQ_PRIORITY_LOW = 0u;
constexpr std::uint32_t ARQ_PRIORITY_HIGH = 1u;
// The chunk size the queue starts with.
constexpr std::uint32_t ARQ_DEFAULT_CHUNK_SIZE = 4096u;

// ---- the allocator ----------------------------------------------------------------

// Starts the allocator with room to record numEntries live blocks in
// stackIndexAddr (the caller's array); returns the base address.  A second
// call while running changes nothing.
std::uint32_t ARInit(std::uint32_t* stackIndexAddr, std::uint32_t numEntries);
// Forgets every block and stops the allocator (ARInit starts it again).
void ARReset();
bool ARCheckInit();
// A block of length bytes (rounded up to 32) after the newest one; AR_NO_ADDRESS,
// reported, when the record is full, memory is short or the allocator is not
// started.
std::uint32_t ARAlloc(std::uint32_t length);
// Gives back the newest block: returns its address and writes its length
// through length (when not null); AR_NO_ADDRESS, reported, when none is held.
std::uint32_t ARFree(std::uint32_t* length);
std::uint32_t ARGetBaseAddress();
// The end of the usable audio memory (one past the last address).
std::uint32_t ARGetSize();
// Bytes left after the newest block.
std::uint32_t ARGetFreeSize();

// ---- the transfer queue ----------------------------------------------------------------

struct ARQRequest;
typedef void (*ARQCallback)(std::uintptr_t request);

// One transfer.  source and dest are a host pointer on the main-memory side
// and an audio-memory address on the other, by the request's type.
struct ARQRequest {
  ARQRequest* next = nullptr;
  std::uint32_t owner = 0;
  std::uint32_t type = ARQ_TYPE_MRAM_TO_ARAM;
  std::uint32_t priority = ARQ_PRIORITY_LOW;
  std::uintptr_t source = 0;
  std::uintptr_t dest = 0;
  std::uint32_t length = 0;
  ARQCallback callback = nullptr;
};

void ARQInit();
void ARQReset();
bool ARQCheckInit();
// Moves length bytes (in chunks of the chunk size) and calls the callback with
// the request.  A transfer that leaves audio memory, or with a null host
// pointer, is refused with a report and calls nothing.  Returns whether it ran.
bool ARQPostRequest(ARQRequest* request, std::uint32_t owner, std::uint32_t type, std::uint32_t priority,
                    std::uintptr_t source, std::uintptr_t dest, std::uint32_t length, ARQCallback callback);
// Chunk size, rounded up to 32 bytes (0 keeps the current one).
void ARQSetChunkSize(std::uint32_t size);
std::uint32_t ARQGetChunkSize();
