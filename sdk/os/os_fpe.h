// sdk/os: floating-point traps, shaped after the console's floating-point
// enable mask and error handler, over the SSE unit of x86-64 Linux.
//
// The mask and the status handed to a handler keep the layout of the console
// processor's floating-point status and control register (32 bits, bit 0 the
// most significant).  Only the trap-enable field of the mask reaches the
// hardware, and only for the thread that registers the handler (the game's
// main thread; the audio thread never traps).  On return from the handler the
// faulting instruction is completed with the trap masked, so it delivers its
// IEEE result, and execution goes on after it; the trap is then armed again.
#pragma once

#include <cstdint>

// ---- status and control register layout (bit 0 = 0x80000000) -------------------

// Bit n of the console register.
constexpr std::uint32_t OSFpscrBit(int n) { return 0x80000000u >> n; }

// Summary bits of the conditions that occurred.
constexpr std::uint32_t OS_FPSCR_VX = OSFpscrBit(2);   // invalid operation
constexpr std::uint32_t OS_FPSCR_OX = OSFpscrBit(3);   // overflow
constexpr std::uint32_t OS_FPSCR_UX = OSFpscrBit(4);   // underflow
constexpr std::uint32_t OS_FPSCR_ZX = OSFpscrBit(5);   // zero divide
constexpr std::uint32_t OS_FPSCR_XX = OSFpscrBit(6);   // inexact
// Trap enables, in the same order as the summary bits.
constexpr std::uint32_t OS_FPSCR_VE = OSFpscrBit(24);
constexpr std::uint32_t OS_FPSCR_OE = OSFpscrBit(25);
constexpr std::uint32_t OS_FPSCR_UE = OSFpscrBit(26);
constexpr std::uint32_t OS_FPSCR_ZE = OSFpscrBit(27);
constexpr std::uint32_t OS_FPSCR_XE = OSFpscrBit(28);
constexpr std::uint32_t OS_FPSCR_ENABLE_FIELD = 0x000000F8u;
// The mask the platform starts with: every trap enable.
constexpr std::uint32_t OS_FPSCR_DEFAULT_ENABLE_MASK = OS_FPSCR_ENABLE_FIELD;

// ---- errors and handlers -------------------------------------------------------------

typedef std::uint16_t OSError;
// The only error this platform delivers to a game handler.
constexpr OSError OS_ERROR_FPE = 1;

// What the interrupted code was doing when it trapped.
struct OSContext {
  std::uint32_t fpscr;   // the status register at the trap, in the console's layout
  std::uintptr_t srr0;   // address of the faulting instruction (for reports only)
};

// Runs on the faulting thread, in signal context: it may write text and
// read the context; it returns into the interrupted code.  dsisr and dar are 0
// for floating-point errors.
typedef void (*OSErrorHandler)(OSError error, OSContext* context, std::uint32_t dsisr, std::uint32_t dar);

// ---- operations ------------------------------------------------------------------------

// Call before registering a handler: stores the enable mask (console layout).
// Nothing traps until a handler is registered.
void OSSetFpEnableMask(std::uint32_t mask);
std::uint32_t OSGetFpEnableMask();

// Registers the handler of an error and returns the previous one.  For
// OS_ERROR_FPE a handler arms the mask's trap enables on the calling thread;
// null disarms them.  Any other error is refused with a report.
OSErrorHandler OSSetErrorHandler(OSError error, OSErrorHandler handler);
