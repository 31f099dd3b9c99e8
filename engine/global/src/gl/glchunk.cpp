// Checking a chunk tree against the buffer it was loaded into.  The walkers
// themselves are the inline members of tzChunk; this is what lets them trust
// the sizes they step by.
#include "engine/global/src/gl/glchunk.h"

#include "sdk/os/os.h"

namespace {

const char* NameOf(const char* name) { return name != nullptr ? name : "(unnamed chunk file)"; }

// Checks the run of siblings filling [begin, end) exactly; containers recurse.
// depth counts the containers around the run.
// Offsets in the reports are from the file's start, so they can be found
// with a hex viewer.
bool CheckRun(uintptr_t begin, uintptr_t end, uintptr_t fileStart, const char* name, u32 depth) {
  uintptr_t at = begin;
  while (at != end) {
    const unsigned long long offset = at - fileStart;
    if (end - at < TZ_CHUNK_HEADER_BYTES) {
      OSReport("%s: refused: a chunk header at offset 0x%llx is cut off by the end of its range\n",
               NameOf(name), offset);
      return false;
    }
    const tzChunk* chunk = reinterpret_cast<const tzChunk*>(at);
    const u64 room = end - at - TZ_CHUNK_HEADER_BYTES;
    if (chunk->GetSize() > room) {
      OSReport("%s: refused: chunk 0x%08X at offset 0x%llx claims %u bytes, its range holds %llu\n",
               NameOf(name), chunk->GetID(), offset, chunk->GetSize(), static_cast<unsigned long long>(room));
      return false;
    }
    const uintptr_t chunkEnd = at + TZ_CHUNK_HEADER_BYTES + chunk->GetSize();
    if (chunk->IsContainer()) {
      if (depth >= TZ_CHUNK_MAX_DEPTH) {
        OSReport("%s: refused: containers nested deeper than %u levels at offset 0x%llx\n", NameOf(name),
                 TZ_CHUNK_MAX_DEPTH, offset);
        return false;
      }
      if (!CheckRun(at + TZ_CHUNK_HEADER_BYTES, chunkEnd, fileStart, name, depth + 1)) return false;
    } else if (chunk->GetAlignExponent() > TZ_CHUNK_MAX_ALIGN_EXPONENT) {
      OSReport("%s: refused: chunk 0x%08X at offset 0x%llx asks for alignment 2^%u\n", NameOf(name), chunk->GetID(),
               offset, chunk->GetAlignExponent());
      return false;
    } else if (reinterpret_cast<uintptr_t>(chunk->GetData()) > chunkEnd) {
      OSReport("%s: refused: chunk 0x%08X at offset 0x%llx is smaller (%u bytes) than its alignment gap\n",
               NameOf(name), chunk->GetID(), offset, chunk->GetSize());
      return false;
    }
    at = chunkEnd;
  }
  return true;
}

}  // namespace

bool tzChunkCheckTree(const void* data, u32 size, const char* name) {
  if (data == nullptr || size == 0) {
    OSReport("%s: refused: the chunk file is empty\n", NameOf(name));
    return false;
  }
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
  return CheckRun(begin, begin + size, begin, name, 0);
}

bool tzChunkCheckChildren(const tzChunk* container, const void* fileStart, const char* name) {
  const uintptr_t begin = reinterpret_cast<uintptr_t>(container->GetFirstChild());
  return CheckRun(begin, reinterpret_cast<uintptr_t>(container->GetEnd()),
                  reinterpret_cast<uintptr_t>(fileStart), name, 1);
}
