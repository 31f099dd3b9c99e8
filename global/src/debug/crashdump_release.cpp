// The crash screen: the signal handler that takes the host's fault apart, the
// drawing into the frame buffers and what keeps the picture up afterwards.
#include "global/src/debug/crashdump.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"

namespace {

// The handler's own stack: a fault from a blown stack still gets a dump, and
// the drawing calls into the graphics interface need room.
constexpr std::size_t kHandlerStackBytes = 512 * 1024;
// Frames asked of the unwinder: the handler's own and the signal return sit
// above the faulting function's.
constexpr int kUnwindFrames = CRASHDUMP_MAX_FRAMES + 16;
// How long the window sleeps between looks at its close button.
constexpr useconds_t kHoldSleepMicroseconds = 50 * 1000;

bool s_Installed = false;
pthread_t s_MainThread;
volatile sig_atomic_t s_InHandler = 0;
volatile sig_atomic_t s_Signal = 0;
u32 s_Pixels[CRASHDUMP_SCREEN_WIDTH * CRASHDUMP_SCREEN_HEIGHT];

// Ends the process with the signal's default action (a core, and the signal
// as the exit status the parent sees).
[[noreturn]] void DieWithDefaultAction(int signal) {
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  _exit(128 + signal);
}

// An address as an offset into the image (program or library) holding it.
u32 ImageOffset(std::uintptr_t address) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fbase != nullptr)
    return static_cast<u32>(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
  return static_cast<u32>(address);
}

// The host's interrupted state in the dump's terms; the call stack starts at
// the faulting instruction.
void ReadHostContext(const ucontext_t& host, CrashDumpContext& context) {
  std::memset(&context, 0, sizeof(context));
  const mcontext_t& m = host.uc_mcontext;
  for (int i = 0; i < CRASHDUMP_NUM_GPRS && i < NGREG; ++i)
    context.gpr[i] = static_cast<u32>(static_cast<std::uint64_t>(m.gregs[i]));
  const auto ip = static_cast<std::uintptr_t>(m.gregs[REG_RIP]);
  context.srr0 = ImageOffset(ip);
  context.cr = static_cast<u32>(static_cast<std::uint64_t>(m.gregs[REG_EFL]));
  context.srr1 = 0;

  void* frames[kUnwindFrames];
  const int got = backtrace(frames, kUnwindFrames);
  int first = -1;
  for (int i = 0; i < got; ++i) {
    if (reinterpret_cast<std::uintptr_t>(frames[i]) == ip) {
      first = i;
      break;
    }
  }
  if (first < 0) {
    // The unwinder did not see through the signal frame: the faulting
    // instruction alone.
    context.callStack[0] = context.srr0;
    context.callStackDepth = 1;
  } else {
    for (int i = first; i < got && context.callStackDepth < CRASHDUMP_MAX_FRAMES; ++i)
      context.callStack[context.callStackDepth++] = ImageOffset(reinterpret_cast<std::uintptr_t>(frames[i]));
  }
  if (context.callStackDepth > 1) context.lr = context.callStack[1];
}

void OnFault(int signal, siginfo_t* info, void* host) {
  // A fault inside the dump itself ends the process at once.
  if (s_InHandler != 0) DieWithDefaultAction(signal);
  s_InHandler = 1;
  s_Signal = signal;
  // The graphics interface belongs to the main thread; another thread's
  // fault cannot draw.
  if (!pthread_equal(pthread_self(), s_MainThread)) {
    static const char kText[] = "crashdump: a fault off the main thread; no dump\n";
    ssize_t ignored = write(STDERR_FILENO, kText, sizeof(kText) - 1);
    (void)ignored;
    DieWithDefaultAction(signal);
  }
  CrashDumpContext context;
  ReadHostContext(*static_cast<const ucontext_t*>(host), context);
  ErrorHandler(CRASHDUMP_ERROR_DSI, &context, static_cast<u32>(info->si_code),
               static_cast<u32>(reinterpret_cast<std::uintptr_t>(info->si_addr)));
}

// One formatted line, at most CRASHDUMP_LINE_CHARS characters; its length.
int DrawLine(int x, int y, u32 colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
int DrawLine(int x, int y, u32 colour, const char* format, ...) {
  char line[CRASHDUMP_LINE_CHARS + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  CrashDumpDrawString(x, y, colour, line);
  return static_cast<int>(std::strlen(line));
}

void Darken() {
  for (int y = 0; y < CRASHDUMP_SCREEN_HEIGHT; ++y)
    for (int x = 0; x < CRASHDUMP_SCREEN_WIDTH; ++x)
      ZKPeekARGB(static_cast<u16>(x), static_cast<u16>(y), &s_Pixels[y * CRASHDUMP_SCREEN_WIDTH + x]);
  for (int y = 0; y < CRASHDUMP_SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < CRASHDUMP_SCREEN_WIDTH; ++x) {
      const u32 c = s_Pixels[y * CRASHDUMP_SCREEN_WIDTH + x];
      const u32 r = ((c >> 16) & 0xFFu) / CRASHDUMP_DARKEN_DIVISOR;
      const u32 g = ((c >> 8) & 0xFFu) / CRASHDUMP_DARKEN_DIVISOR;
      const u32 b = (c & 0xFFu) / CRASHDUMP_DARKEN_DIVISOR;
      ZKPokeARGB(static_cast<u16>(x), static_cast<u16>(y), (c & 0xFF000000u) | (r << 16) | (g << 8) | b);
    }
  }
}

void DrawPass(OSError error, const CrashDumpContext& context, u32 dsisr, u32 dar) {
  int y = CRASHDUMP_TOP;
  if (error == CRASHDUMP_ERROR_DSI) {
    DrawLine(CRASHDUMP_LEFT, y, CRASHDUMP_COLOUR_FAULT, "Instruction at 0x%x (read from SRR0) attempted to",
             context.srr0);
    DrawLine(CRASHDUMP_LEFT, y + CRASHDUMP_LINE_HEIGHT, CRASHDUMP_COLOUR_FAULT,
             "access invalid address 0x%x (read from DAR)", dar);
    y += 2 * CRASHDUMP_LINE_HEIGHT;
  }
  DrawLine(CRASHDUMP_LEFT, y + CRASHDUMP_LINE_HEIGHT, CRASHDUMP_COLOUR_CALLSTACK, "Call Stack");

  int lastLength = -1;
  const int depth = context.callStackDepth < CRASHDUMP_MAX_FRAMES ? context.callStackDepth : CRASHDUMP_MAX_FRAMES;
  for (int i = 0; i < depth; ++i)
    lastLength = DrawLine(CRASHDUMP_LEFT, y + (2 + i) * CRASHDUMP_LINE_HEIGHT, CRASHDUMP_COLOUR_CALLSTACK, "%08x",
                          context.callStack[i]);

  const int x = lastLength < 0 ? CRASHDUMP_REGISTER_COLUMN
                               : CRASHDUMP_LEFT + CRASHDUMP_GLYPH_WIDTH * (lastLength + 4);
  DrawLine(x, y + CRASHDUMP_LINE_HEIGHT, CRASHDUMP_COLOUR_REGISTERS, "General Purpose Registers");
  const int half = CRASHDUMP_NUM_GPRS / 2;
  int registerLength = 0;
  for (int i = 0; i < half; ++i)
    registerLength = DrawLine(x, y + (2 + i) * CRASHDUMP_LINE_HEIGHT, CRASHDUMP_COLOUR_REGISTERS,
                              "r%-2d=%08x r%-2d=%08x", i, context.gpr[i], i + half, context.gpr[i + half]);

  const int x2 = x + CRASHDUMP_GLYPH_WIDTH * (registerLength + 2);
  DrawLine(x2, y + 1 * CRASHDUMP_LINE_HEIGHT, CRASHDUMP_COLOUR_SPECIAL, "LR=%08x", context.lr);
  DrawLine(x2, y + 2 * CRASHDUMP_LINE_HEIGHT, CRASHDUMP_COLOUR_SPECIAL, "CR=%08x", context.cr);
  DrawLine(x2, y + 3 * CRASHDUMP_LINE_HEIGHT, CRASHDUMP_COLOUR_SPECIAL, "SRR1=%08x", context.srr1);
  DrawLine(x2, y + 4 * CRASHDUMP_LINE_HEIGHT, CRASHDUMP_COLOUR_SPECIAL, "DSISR=%08x", dsisr);
}

}  // namespace

void InstallCallStackDumper() {
  if (s_Installed) return;
  stack_t stack;
  stack.ss_sp = std::malloc(kHandlerStackBytes);
  stack.ss_size = kHandlerStackBytes;
  stack.ss_flags = 0;
  if (stack.ss_sp == nullptr || sigaltstack(&stack, nullptr) != 0) {
    OSReport("crashdump: no stack for the handler; the call-stack dumper is not installed\n");
    std::free(stack.ss_sp);
    return;
  }
  // The unwinder's library loads on its first use; that must not happen
  // inside the handler.
  void* warm[1];
  backtrace(warm, 1);
  s_MainThread = pthread_self();

  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGSEGV);
  sigaddset(&action.sa_mask, SIGBUS);
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
  s_Installed = true;
}

bool CallStackDumperInstalled() { return s_Installed; }

void CrashDumpDrawString(int x, int y, u32 colour, const char* text) {
  for (int cell = 0; text[cell] != '\0'; ++cell) {
    int code = static_cast<unsigned char>(text[cell]);
    if (code < CRASHDUMP_FIRST_CODE || code > CRASHDUMP_LAST_CODE) code = ' ';
    const u8* glyph = CallstackDumpFont.data() + (code - CRASHDUMP_FIRST_CODE) * CRASHDUMP_GLYPH_BYTES;
    const int left = x + cell * CRASHDUMP_GLYPH_WIDTH;
    for (int row = 0; row < CRASHDUMP_GLYPH_HEIGHT; ++row) {
      const int py = y + row;
      if (py < 0 || py >= CRASHDUMP_SCREEN_HEIGHT) continue;
      const u32 bits = (static_cast<u32>(glyph[row * 2]) << 8) | glyph[row * 2 + 1];
      for (int column = 0; column < CRASHDUMP_GLYPH_WIDTH; ++column) {
        const int px = left + column;
        if (px < 0 || px >= CRASHDUMP_SCREEN_WIDTH) continue;
        if ((bits & (0x8000u >> column)) != 0) ZKPokeARGB(static_cast<u16>(px), static_cast<u16>(py), colour);
      }
    }
  }
}

void DrawCrashScreen(OSError error, const CrashDumpContext& context, u32 dsisr, u32 dar) {
  // Whatever was queued finishes before the frame is read back.
  ZKDrawDone();
  Darken();
  void* shown = glxGetDisplayedBuffer();
  ZKSetColorUpdate(true);
  ZKSetBlendMode(ZK_BM_NONE, ZK_BL_ONE, ZK_BL_ZERO, ZK_LO_COPY);
  for (int pass = 0; pass < CRASHDUMP_PASSES; ++pass) {
    DrawPass(error, context, dsisr, dar);
    ZKCopyDisp(shown, false);
    ZKDrawDone();
  }
  VISetBlack(false);
  VISetNextFrameBuffer(shown);
  VIFlush();
}

void ErrorHandler(OSError error, const CrashDumpContext* context, u32 dsisr, u32 dar) {
  DrawCrashScreen(error, *context, dsisr, dar);
  // The retrace that puts the dump on screen.
  VIWaitForRetrace();
  if (ZKGetDisplayMode() == ZK_DISPLAY_WINDOW) {
    OSReport("crashdump: the crash screen stays up until the window is closed\n");
    while (!OSPowerOffRequested()) {
      usleep(kHoldSleepMicroseconds);
      VIWaitForRetrace();
    }
  }
  DieWithDefaultAction(s_Signal != 0 ? static_cast<int>(s_Signal) : SIGSEGV);
}
