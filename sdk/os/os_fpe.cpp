// Floating-point traps over SSE.  The trap arrives as SIGFPE with the faulting
// instruction not yet retired.  After the game's handler has run, the
// instruction is executed once more with every trap masked (so it writes its
// IEEE result) under the processor's single-step flag; the single-step SIGTRAP
// that follows it arms the traps again.  No instruction bytes are ever
// skipped, whatever the instruction's length.
#include "sdk/os/os_fpe.h"

#include <signal.h>
#include <ucontext.h>
#include <xmmintrin.h>

#include <cstring>

#include "sdk/os/os.h"

#if !defined(__x86_64__)
#error "floating-point traps are written for x86-64"
#endif

namespace {

// ---- MXCSR layout ------------------------------------------------------------------

constexpr std::uint32_t kMxcsrInvalidFlag = 1u << 0;
constexpr std::uint32_t kMxcsrZeroDivideFlag = 1u << 2;
constexpr std::uint32_t kMxcsrOverflowFlag = 1u << 3;
constexpr std::uint32_t kMxcsrUnderflowFlag = 1u << 4;
constexpr std::uint32_t kMxcsrInexactFlag = 1u << 5;
constexpr std::uint32_t kMxcsrFlags = 0x3Fu;
constexpr std::uint32_t kMxcsrInvalidMask = 1u << 7;
constexpr std::uint32_t kMxcsrZeroDivideMask = 1u << 9;
constexpr std::uint32_t kMxcsrOverflowMask = 1u << 10;
constexpr std::uint32_t kMxcsrUnderflowMask = 1u << 11;
constexpr std::uint32_t kMxcsrInexactMask = 1u << 12;
constexpr std::uint32_t kMxcsrAllMasks = 0x1F80u;   // the denormal mask included

// The processor's single-step flag in RFLAGS.
constexpr greg_t kTrapFlag = 0x100;

// Console bits 0 and 1: some exception occurred; some enabled exception occurred.
constexpr std::uint32_t kFpscrFx = OSFpscrBit(0);
constexpr std::uint32_t kFpscrFex = OSFpscrBit(1);

// One console condition and its MXCSR counterparts.
struct Condition {
  std::uint32_t summary;   // console summary bit
  std::uint32_t enable;    // console enable bit
  std::uint32_t flag;      // MXCSR flag
  std::uint32_t mask;      // MXCSR mask
};
constexpr Condition kConditions[] = {
    {OS_FPSCR_VX, OS_FPSCR_VE, kMxcsrInvalidFlag, kMxcsrInvalidMask},
    {OS_FPSCR_OX, OS_FPSCR_OE, kMxcsrOverflowFlag, kMxcsrOverflowMask},
    {OS_FPSCR_UX, OS_FPSCR_UE, kMxcsrUnderflowFlag, kMxcsrUnderflowMask},
    {OS_FPSCR_ZX, OS_FPSCR_ZE, kMxcsrZeroDivideFlag, kMxcsrZeroDivideMask},
    {OS_FPSCR_XX, OS_FPSCR_XE, kMxcsrInexactFlag, kMxcsrInexactMask},
};

// ---- state ---------------------------------------------------------------------------

std::uint32_t s_EnableMask = OS_FPSCR_DEFAULT_ENABLE_MASK;
OSErrorHandler s_FpeHandler = nullptr;
bool s_SignalsInstalled = false;
struct sigaction s_PreviousFpe;
struct sigaction s_PreviousTrap;

// Per thread: the trap masks to restore after the faulting instruction has
// been stepped, and whether a step is under way.
thread_local std::uint32_t t_ArmedMasks = kMxcsrAllMasks;
thread_local bool t_Stepping = false;

// The MXCSR masks that arm the mask's trap enables.
std::uint32_t MasksForEnables(std::uint32_t enableMask) {
  std::uint32_t masks = kMxcsrAllMasks;
  for (const Condition& c : kConditions) {
    if ((enableMask & c.enable) != 0) masks &= ~c.mask;
  }
  return masks;
}

// The status register in the console's layout.
std::uint32_t FpscrFromMxcsr(std::uint32_t mxcsr) {
  std::uint32_t fpscr = 0;
  for (const Condition& c : kConditions) {
    bool occurred = (mxcsr & c.flag) != 0;
    bool enabled = (mxcsr & c.mask) == 0;
    if (occurred) fpscr |= c.summary | kFpscrFx;
    if (enabled) fpscr |= c.enable;
    if (occurred && enabled) fpscr |= kFpscrFex;
  }
  return fpscr;
}

void SetThreadMasks(std::uint32_t masks) {
  _mm_setcsr((_mm_getcsr() & ~kMxcsrAllMasks) | masks);
}

// A signal that is not one of our traps goes to whoever had it before us; with
// nobody, it takes its default action.
void PassOn(int signal, siginfo_t* info, void* context, const struct sigaction& previous) {
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler == SIG_IGN) return;
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != nullptr) {
    previous.sa_handler(signal);
    return;
  }
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  raise(signal);   // delivered as soon as this handler returns
}

bool IsFloatingPointTrap(const siginfo_t* info) {
  switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_FLTOVF:
    case FPE_FLTUND:
    case FPE_FLTRES:
    case FPE_FLTINV:
    case FPE_FLTSUB:
      return true;
    default:
      return false;   // integer division, or a signal sent by someone
  }
}

void OnFloatingPointTrap(int signal, siginfo_t* info, void* raw) {
  ucontext_t* uc = static_cast<ucontext_t*>(raw);
  if (!IsFloatingPointTrap(info) || uc->uc_mcontext.fpregs == nullptr) {
    PassOn(signal, info, raw, s_PreviousFpe);
    return;
  }
  std::uint32_t mxcsr = uc->uc_mcontext.fpregs->mxcsr;
  OSContext context;
  context.fpscr = FpscrFromMxcsr(mxcsr);
  context.srr0 = std::uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
  if (s_FpeHandler != nullptr) {
    s_FpeHandler(OS_ERROR_FPE, &context, 0, 0);
  } else {
    OSReport("OS: floating-point trap at %#lx with no handler; going on\n",
             static_cast<unsigned long>(context.srr0));
  }
  // Run the instruction again with every trap masked, one step only.
  t_ArmedMasks = mxcsr & kMxcsrAllMasks;
  t_Stepping = true;
  uc->uc_mcontext.fpregs->mxcsr = mxcsr | kMxcsrAllMasks;
  uc->uc_mcontext.gregs[REG_EFL] |= kTrapFlag;
}

void OnSingleStep(int signal, siginfo_t* info, void* raw) {
  ucontext_t* uc = static_cast<ucontext_t*>(raw);
  if (!t_Stepping || uc->uc_mcontext.fpregs == nullptr) {
    PassOn(signal, info, raw, s_PreviousTrap);
    return;
  }
  t_Stepping = false;
  // The sticky flags the instruction set stay; only the masks change back.
  std::uint32_t mxcsr = uc->uc_mcontext.fpregs->mxcsr;
  uc->uc_mcontext.fpregs->mxcsr = (mxcsr & ~kMxcsrAllMasks) | t_ArmedMasks;
  uc->uc_mcontext.gregs[REG_EFL] &= ~kTrapFlag;
}

bool InstallSignals() {
  if (s_SignalsInstalled) return true;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  action.sa_sigaction = OnFloatingPointTrap;
  if (sigaction(SIGFPE, &action, &s_PreviousFpe) != 0) {
    OSReport("OS: floating-point traps refused: cannot catch SIGFPE\n");
    return false;
  }
  action.sa_sigaction = OnSingleStep;
  if (sigaction(SIGTRAP, &action, &s_PreviousTrap) != 0) {
    sigaction(SIGFPE, &s_PreviousFpe, nullptr);
    OSReport("OS: floating-point traps refused: cannot catch SIGTRAP\n");
    return false;
  }
  s_SignalsInstalled = true;
  return true;
}

}  // namespace

void OSSetFpEnableMask(std::uint32_t mask) { s_EnableMask = mask; }

std::uint32_t OSGetFpEnableMask() { return s_EnableMask; }

OSErrorHandler OSSetErrorHandler(OSError error, OSErrorHandler handler) {
  if (error != OS_ERROR_FPE) {
    OSReport("OSSetErrorHandler: error %u is not delivered on this platform; handler not set\n",
             unsigned(error));
    return nullptr;
  }
  OSErrorHandler previous = s_FpeHandler;
  if (handler == nullptr) {
    SetThreadMasks(kMxcsrAllMasks);
    s_FpeHandler = nullptr;
    return previous;
  }
  if (!InstallSignals()) return previous;
  s_FpeHandler = handler;
  SetThreadMasks(MasksForEnables(s_EnableMask & OS_FPSCR_ENABLE_FIELD));
  return previous;
}
