// The floating-point exception handler: what it reports for each status, and
// real traps on this machine: division by zero reports and goes on with the
// IEEE result, the other conditions do not trap, and the trap re-arms.
#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <string>

#include "global/src/debug/fpehandler.h"

namespace {

// The MXCSR's sticky flags and its zero-divide flag.
constexpr unsigned kMxcsrFlags = 0x3Fu;
constexpr unsigned kMxcsrZeroDivideFlag = 0x04u;

// Leaves the bits above the six flags alone, so masks and rounding stay as they were. Without the
// clearing, a flag left by earlier arithmetic could satisfy the test that looks for the
// zero-divide flag.
void ClearStickyFlags() { _mm_setcsr(_mm_getcsr() & ~kMxcsrFlags); }

// ---- the report for a status ------------------------------------------------------

std::string ReportFor(u32 fpscr) {
  // The handler is called directly, without a trap, so statuses can be tested that the installed
  // setup does not trap on.
  OSContext context{fpscr, 0};
  testing::internal::CaptureStderr();
  FloatingPointErrorHandler(OS_ERROR_FPE, &context, 0, 0);
  return testing::internal::GetCapturedStderr();
}

TEST(FloatingPointErrorHandler, ReportsTheConditionsWhoseTrapsAreEnabled) {
  struct Row {
    const char* name;
    u32 fpscr;
    const char* report;
  };
  // A condition is reported only when its enable bit is set too. 0x01F80700 has nine bits set, one
  // for each cause in the expected text, and only the first cause carries the prefix. The "in
  // order" row fixes the sequence of the reports, whatever order the flags are written in here.
  const Row rows[] = {
      {"zero divide, enabled", OS_FPSCR_ZX | OS_FPSCR_ZE, "FPE: Zero division\n"},
      {"zero divide, not enabled", OS_FPSCR_ZX, ""},
      {"invalid with its cause", OS_FPSCR_VX | OS_FPSCR_VE | OSFpscrBit(10), "FPE: Invalid operation: 0 / 0\n"},
      {"invalid with every cause", OS_FPSCR_VX | OS_FPSCR_VE | 0x01F80700u,
       "FPE: Invalid operation: SNaN\nInfinity - Infinity\nInfinity / Infinity\n0 / 0\n"
       "Infinity * 0\nInvalid compare\nSoftware request\nInvalid square root\nInvalid integer convert\n"},
      {"invalid, not enabled", OS_FPSCR_VX | OSFpscrBit(10), ""},
      {"in order", OS_FPSCR_XX | OS_FPSCR_XE | OS_FPSCR_ZX | OS_FPSCR_ZE | OS_FPSCR_UX | OS_FPSCR_UE |
                       OS_FPSCR_OX | OS_FPSCR_OE,
       "FPE: Overflow\nFPE: Underflow\nFPE: Zero division\nFPE: Inexact result\n"},
      {"the game's own mask enables only zero divide", OS_FPSCR_OX | OS_FPSCR_ZX | (FPE_ENABLE_MASK & 0xF8u),
       "FPE: Zero division\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReportFor(row.fpscr), row.report);
  }
}

// ---- real traps ---------------------------------------------------------------------

// Operands the compiler cannot fold.
volatile double g_One = 1.0;
volatile double g_Zero = 0.0;
volatile double g_Three = 3.0;
// Squaring this overflows to infinity, and squaring DBL_MIN falls below the smallest subnormal, so
// the two give the overflow and underflow cases.
volatile double g_Big = DBL_MAX;
volatile double g_Small = DBL_MIN;
volatile float g_OneF = 1.0f;
volatile float g_ZeroF = 0.0f;

class FloatingPointTraps : public ::testing::Test {
protected:
  void SetUp() override {
    ClearStickyFlags();
    InstallFloatingPointExceptionHandler();
  }
  // Setting a null handler also stops the trapping, so later tests divide without reports, and the
  // flags are cleared so none carries over.
  void TearDown() override {
    OSSetErrorHandler(OS_ERROR_FPE, nullptr);
    ClearStickyFlags();
  }
};

TEST_F(FloatingPointTraps, DivisionByZeroReportsAndGoesOnWithTheIeeeResult) {
  testing::internal::CaptureStderr();
  // The volatile operands force the division to happen at run time, between the start and the end
  // of the capture.
  volatile double quotient = g_One / g_Zero;
  volatile double after = quotient + 1.0;   // the next instruction runs, once
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(report, "FPE: Zero division\n");
  EXPECT_TRUE(std::isinf(quotient) && quotient > 0.0);
  EXPECT_TRUE(std::isinf(after));
  // The sticky flag stays as the processor set it.
  EXPECT_NE(_mm_getcsr() & kMxcsrZeroDivideFlag, 0u);
}

TEST_F(FloatingPointTraps, TheTrapIsArmedAgainAfterEachDivision) {
  testing::internal::CaptureStderr();
  volatile double sum = 0.0;
  // Adding infinity to infinity raises no condition, so each turn gives exactly one report. With
  // the single-precision division below, that makes four.
  for (int i = 0; i < 3; ++i) sum = sum + g_One / g_Zero;
  volatile float single = -g_OneF / g_ZeroF;
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(report, "FPE: Zero division\nFPE: Zero division\nFPE: Zero division\nFPE: Zero division\n");
  EXPECT_TRUE(std::isinf(sum));
  EXPECT_TRUE(std::isinf(single) && single < 0.0f);
}

TEST_F(FloatingPointTraps, OtherConditionsDoNotTrap) {
  struct Row {
    const char* name;
    double (*compute)();
  };
  // Zero by zero belongs here because it is an invalid operation, not a division by zero, and
  // gives a NaN.
  const Row rows[] = {
      {"zero by zero", [] { return g_Zero / g_Zero; }},
      {"overflow", [] { return g_Big * g_Big; }},
      {"underflow", [] { return g_Small * g_Small; }},
      {"inexact", [] { return g_One / g_Three; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::internal::CaptureStderr();
    volatile double value = row.compute();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    (void)value;
  }
}

// A handler that keeps what the platform handed it.  It runs from a signal, so
// the test reads its results only after a signal fence.
OSContext g_Seen;
volatile int g_Calls = 0;
// Copies the context instead of keeping the pointer, so the test can look at it after the handler
// has returned. It prints nothing.
void RecordingHandler(OSError error, OSContext* context, u32 dsisr, u32 dar) {
  g_Calls = g_Calls + 1;
  g_Seen = *context;
}

TEST_F(FloatingPointTraps, ThePlatformHandsTheStatusInTheConsoleLayout) {
  // The counter is a global shared between tests, so it has to start from zero here.
  g_Calls = 0;
  // Setting a handler returns the previous one, which also proves which handler SetUp installed.
  EXPECT_EQ(OSSetErrorHandler(OS_ERROR_FPE, RecordingHandler), &FloatingPointErrorHandler);
  volatile double quotient = g_One / g_Zero;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // Exactly one call shows that the division was not trapped a second time when execution resumed.
  EXPECT_EQ(g_Calls, 1);
  EXPECT_NE(g_Seen.fpscr & OS_FPSCR_ZX, 0u);
  EXPECT_NE(g_Seen.fpscr & OS_FPSCR_ZE, 0u);
  // Zero divide is the only condition enabled, so the other four enable bits must be clear.
  EXPECT_EQ(g_Seen.fpscr & (OS_FPSCR_VE | OS_FPSCR_OE | OS_FPSCR_UE | OS_FPSCR_XE), 0u);
  EXPECT_NE(g_Seen.srr0, 0u);
  EXPECT_TRUE(std::isinf(quotient));
}

TEST_F(FloatingPointTraps, WithoutAHandlerNothingTraps) {
  // Undoes what SetUp installed. The division then still gives infinity, but without a trap or a
  // report.
  OSSetErrorHandler(OS_ERROR_FPE, nullptr);
  g_Calls = 0;
  testing::internal::CaptureStderr();
  volatile double quotient = g_One / g_Zero;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(std::isinf(quotient));
}

TEST(FloatingPointErrors, OtherErrorsAreRefusedWithAReport) {
  testing::internal::CaptureStderr();
  // The refusal shows as a null result plus a message on stderr. Only a fragment of that message
  // is checked, so the rest of its wording may change.
  EXPECT_EQ(OSSetErrorHandler(OSError(7), RecordingHandler), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not delivered"), std::string::npos);
}

}  // namespace
