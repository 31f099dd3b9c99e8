// The sort comparison of the lookup tables and the vectors' size reports.
#include "engine/global/src/core/vector.h"

#include "sdk/os/os.h"

#include <cinttypes>

// Orders table elements by the unsigned 32-bit value in their first four bytes, and prints the
// reports of a vector's refused or oversized requests. The bytes are copied out, so the element
// type and its alignment do not matter.
int tzDefaultQSortComparer(const void* a, const void* b) {
  u32 first;
  u32 second;
  std::memcpy(&first, a, sizeof first);
  std::memcpy(&second, b, sizeof second);
  // Compared, not subtracted: 0xF0000000 minus 1 read as an int is negative and would sort the
  // larger hash first.
  if (first > second) return 1;
  if (first < second) return -1;
  return 0;
}

namespace Detail {

void tzVectorSizeFault(const char* operation, s64 elements, u64 elementBytes) {
  OSReport("Vector: cannot %s %" PRId64 " elements of %" PRIu64
           " bytes: beyond the 32-bit counts and sizes of the heap\n",
           operation, elements, elementBytes);
  tzBreak("Vector size beyond 32 bits");
}

void tzVectorRefused(const char* operation, s64 value) {
  OSReport("Vector: refused %s (%" PRId64 ")\n", operation, value);
}

}  // namespace Detail
