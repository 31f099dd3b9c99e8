// Breaks and assertions.
#include "engine/global/src/core/debug.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"

void tzBreak() {
  OSReport("*** tzBreak: program halted\n");
  std::fflush(stderr);
  // The trap is what a debugger catches; should one let the program go on,
  // it still may not return to play.
  std::raise(SIGTRAP);
  std::abort();
}

void tzAssertFail(const char* condition, const char* file, int line, bool breakNow) {
  char message[TZ_ASSERT_MESSAGE_SIZE];
  tzSNPrintf(message, sizeof(message), TZ_ASSERT_FORMAT, condition ? condition : "(null)",
             file ? file : "(null)", line);
  // The debug print is silent; a failed check must still be heard, the more so
  // when it halts.
  tzPrintf("%s", message);
  OSReport("%s", message);
  if (breakNow) tzBreak();
}
