// Bounded text formatting.
#include "engine/global/src/core/snprintf.h"

#include <cstdio>

#include "sdk/os/os.h"

int tzVSNPrintf(char* buffer, unsigned long size, const char* format, va_list args) {
  if (size == 0 || buffer == nullptr) {
    // There is no last byte to terminate: writing buffer[size - 1] would land
    // before the buffer.
    OSReport("tzVSNPrintf: refused to format \"%s\" into a buffer of size %lu\n",
             format ? format : "(null)", size);
    return 0;
  }
  int result = std::vsnprintf(buffer, size - 1, format, args);
  buffer[size - 1] = '\0';
  return result;
}

int tzSNPrintf(char* buffer, unsigned long size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = tzVSNPrintf(buffer, size, format, args);
  va_end(args);
  return result;
}
