// The floating-point exception handler.
#include "global/src/debug/fpehandler.h"

#include "sdk/os/os.h"

namespace {

// Summary bits (console bits 2 to 6) and their enables (bits 24 to 28) lie
// 22 bits apart.
constexpr u32 kSummaryBits = 0x3E000000u;
constexpr int kEnableToSummaryShift = 22;
// The individual invalid-operation causes: bits 7 to 12 and 21 to 23.
constexpr u32 kInvalidCauseBits = 0x01F80700u;

struct Report {
  u32 bit;
  const char* text;
};

// In the order they are reported.
constexpr Report kInvalidCauses[] = {
    {OSFpscrBit(7), "SNaN\n"},
    {OSFpscrBit(8), "Infinity - Infinity\n"},
    {OSFpscrBit(9), "Infinity / Infinity\n"},
    {OSFpscrBit(10), "0 / 0\n"},
    {OSFpscrBit(11), "Infinity * 0\n"},
    {OSFpscrBit(12), "Invalid compare\n"},
    {OSFpscrBit(21), "Software request\n"},
    {OSFpscrBit(22), "Invalid square root\n"},
    {OSFpscrBit(23), "Invalid integer convert\n"},
};
constexpr Report kOtherConditions[] = {
    {OS_FPSCR_OX, "FPE: Overflow\n"},
    {OS_FPSCR_UX, "FPE: Underflow\n"},
    {OS_FPSCR_ZX, "FPE: Zero division\n"},
    {OS_FPSCR_XX, "FPE: Inexact result\n"},
};

}  // namespace

void InstallFloatingPointExceptionHandler() {
  OSSetFpEnableMask(FPE_ENABLE_MASK);
  OSSetErrorHandler(OS_ERROR_FPE, FloatingPointErrorHandler);
}

void FloatingPointErrorHandler(OSError error, OSContext* context, u32 dsisr, u32 dar) {
  u32 fpscr = context->fpscr;
  // A summary counts only where its trap is enabled; the causes always do.
  u32 enabledSummaries = (fpscr << kEnableToSummaryShift) & kSummaryBits;
  u32 conditions = (fpscr & kSummaryBits & enabledSummaries) | (fpscr & kInvalidCauseBits);

  if ((conditions & OS_FPSCR_VX) != 0) {
    OSReport("FPE: Invalid operation: ");
    for (const Report& cause : kInvalidCauses) {
      if ((conditions & cause.bit) != 0) OSReport("%s", cause.text);
    }
  }
  for (const Report& condition : kOtherConditions) {
    if ((conditions & condition.bit) != 0) OSReport("%s", condition.text);
  }
  // Resuming after the faulting instruction is the platform's part here: x86
  // instructions vary in length, so it completes the instruction with the trap
  // masked (its IEEE result) instead of this handler stepping the saved
  // address.
}
