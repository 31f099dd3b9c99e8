// The rigid-body library's start-up, allocation hooks and reports.
#include "engine/global/src/physics/physicsstartup.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <ode/ode.h>

#include "engine/global/src/core/memory.h"
#include "sdk/os/os.h"

namespace {

// Room for one library message; longer ones are cut.
constexpr std::size_t PHYSICS_MESSAGE_SIZE = 512;

bool s_PhysicsStarted = false;

// Formats one library message; a missing final line break is added.
void FormatMessage(char (&text)[PHYSICS_MESSAGE_SIZE], const char* format, va_list arguments) {
  std::vsnprintf(text, sizeof(text), format, arguments);
  std::size_t length = std::strlen(text);
  if (length == 0 || text[length - 1] != '\n') {
    if (length + 1 < sizeof(text)) {
      text[length] = '\n';
      text[length + 1] = '\0';
    } else {
      text[sizeof(text) - 2] = '\n';
    }
  }
}

// The library's messages and the additions' reports: printed as they are.
void ODEMessage(int number, const char* format, va_list arguments) {
  char text[PHYSICS_MESSAGE_SIZE];
  FormatMessage(text, format, arguments);
  OSReport("%s", text);
}

// The library's internal-error and fatal reports must not return.
[[noreturn]] void ODEDebug(int number, const char* format, va_list arguments) {
  char text[PHYSICS_MESSAGE_SIZE];
  FormatMessage(text, format, arguments);
  OSReport("ODE internal error %d: %s", number, text);
  tzBreak("the rigid-body library stopped on an internal error");
}

[[noreturn]] void ODEError(int number, const char* format, va_list arguments) {
  char text[PHYSICS_MESSAGE_SIZE];
  FormatMessage(text, format, arguments);
  OSReport("ODE error %d: %s", number, text);
  tzBreak("the rigid-body library stopped on an error");
}

// The heap takes 32-bit sizes; a larger request cannot be met.
u32 CheckedSize(std::size_t size) {
  if (size > TZ_HEAP_MAX_REQUEST) {
    OSReport("ODEAlloc: a block of %zu bytes is larger than the heap can give\n", size);
    tzBreak("the rigid-body library asked for a block larger than the heap");
  }
  return static_cast<u32>(size);
}

}  // namespace

void* ODEAlloc(std::size_t size) {
  return TZ_MALLOC(CheckedSize(size), PHYSICS_ODE_ALIGNMENT, false, PHYSICS_ODE_ALLOC_CATEGORY);
}

void* ODERealloc(void* block, std::size_t oldSize, std::size_t newSize) {
  void* fresh = ODEAlloc(newSize);
  if (block != nullptr) {
    std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
    tzFree(block);
  }
  return fresh;
}

void ODEFree(void* block, std::size_t size) { tzFree(block); }

void PhysicsStartup() {
  if (s_PhysicsStarted) return;
  s_PhysicsStarted = true;
  dSetAllocHandler(&ODEAlloc);
  dSetReallocHandler(&ODERealloc);
  dSetFreeHandler(&ODEFree);
  dSetMessageHandler(&ODEMessage);
  dSetDebugHandler(&ODEDebug);
  dSetErrorHandler(&ODEError);
  if (!dInitODE2(0) || !dAllocateODEDataForThread(dAllocateMaskAll)) {
    tzBreak("the rigid-body library could not be initialised");
  }
}
