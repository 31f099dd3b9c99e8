// The release program's crash screen for data-access faults: the last frame
// darkened, and drawn over it as pixels the faulting instruction and address,
// the call stack, the general-purpose registers and the special registers.
//
// main installs it when "callStackDumper" is set.  On this host the faults are
// SIGSEGV and SIGBUS; the handler runs on a stack of its own, made at install.
// Addresses are offsets into the program's image, so `addr2line -e <program>`
// reads them.  Once the dump is on screen a window keeps it until it is
// closed; headless, the signal is raised again with its default action, so
// that whoever started the program sees the crash.
#pragma once

#include <array>

#include "engine/global/src/core/types.h"
#include "sdk/os/os_fpe.h"

// ---- constants ------------------------------------------------------------------------

// The font: codes 32 to 125, cells 11 x 18 pixels, 18 rows of 2 bytes a glyph.
constexpr int CRASHDUMP_FIRST_CODE = 32;
constexpr int CRASHDUMP_LAST_CODE = 125;
constexpr int CRASHDUMP_NUM_GLYPHS = CRASHDUMP_LAST_CODE - CRASHDUMP_FIRST_CODE + 1;   // 94
constexpr int CRASHDUMP_GLYPH_WIDTH = 11;
constexpr int CRASHDUMP_GLYPH_HEIGHT = 18;
constexpr int CRASHDUMP_GLYPH_ROW_BYTES = 2;
constexpr int CRASHDUMP_GLYPH_BYTES = CRASHDUMP_GLYPH_HEIGHT * CRASHDUMP_GLYPH_ROW_BYTES;   // 36
constexpr int CRASHDUMP_FONT_BYTES = CRASHDUMP_NUM_GLYPHS * CRASHDUMP_GLYPH_BYTES;          // 3384

// Layout: lines 19 pixels apart from (15, 15); lines hold 60 characters.
constexpr int CRASHDUMP_LINE_HEIGHT = 19;
constexpr int CRASHDUMP_LEFT = 15;
constexpr int CRASHDUMP_TOP = 15;
constexpr int CRASHDUMP_LINE_CHARS = 60;
constexpr int CRASHDUMP_MAX_FRAMES = 16;
constexpr int CRASHDUMP_NUM_GPRS = 32;
// The register column when the call stack printed nothing: where 8-digit
// addresses put it.
constexpr int CRASHDUMP_REGISTER_COLUMN = CRASHDUMP_LEFT + CRASHDUMP_GLYPH_WIDTH * (8 + 4);   // 147
// The screen the dump is drawn on (the embedded frame buffer).
constexpr int CRASHDUMP_SCREEN_WIDTH = 640;
constexpr int CRASHDUMP_SCREEN_HEIGHT = 448;
// The darkening divides red, green and blue by this.
constexpr u32 CRASHDUMP_DARKEN_DIVISOR = 3;
constexpr int CRASHDUMP_PASSES = 2;

// Colours, ARGB.
constexpr u32 CRASHDUMP_COLOUR_FAULT = 0xFFFFFFFFu;
constexpr u32 CRASHDUMP_COLOUR_CALLSTACK = 0xFFFF8888u;
constexpr u32 CRASHDUMP_COLOUR_REGISTERS = 0xFF8888FFu;
constexpr u32 CRASHDUMP_COLOUR_SPECIAL = 0xFFFFFF88u;

// The error kind of an invalid data access (the other kinds get no fault lines).
constexpr OSError CRASHDUMP_ERROR_DSI = 2;

// ---- structs -----------------------------------------------------------------------------

// The interrupted processor state as the dump prints it.  On this host: srr0
// is the faulting instruction as an image offset, the registers are the
// host's general registers in their context order (0 past the host's), lr
// the return address and srr1 the flags; the call stack is walked for the
// handler (return addresses as image offsets, innermost first).
struct CrashDumpContext {
  u32 gpr[CRASHDUMP_NUM_GPRS];
  u32 cr;
  u32 lr;
  u32 srr0;
  u32 srr1;
  u32 callStack[CRASHDUMP_MAX_FRAMES];
  s32 callStackDepth;
};

// ---- data ------------------------------------------------------------------------------

// The glyph of code k at (k - 32) * 36; in a row, columns 0 to 7 are bits 7
// to 0 of the first byte and columns 8 to 10 bits 7 to 5 of the second.
extern const std::array<u8, CRASHDUMP_FONT_BYTES> CallstackDumpFont;

// ---- installation and handling ---------------------------------------------------------

// Call once at start-up: routes SIGSEGV and SIGBUS to the dump.  Calling
// again changes nothing.
void InstallCallStackDumper();
bool CallStackDumperInstalled();

// Draws the dump of the context into the displayed frame buffer and shows it
// (both passes, then the output un-blanked and flushed); returns.
void DrawCrashScreen(OSError error, const CrashDumpContext& context, u32 dsisr, u32 dar);

// The handler: draws the dump and never returns (see the file comment).
[[noreturn]] void ErrorHandler(OSError error, const CrashDumpContext* context, u32 dsisr, u32 dar);

// Writes text into the embedded frame buffer with the font: ink pixels in the
// colour, background left as it is.  Pixels off the screen are skipped, codes
// outside 32 to 125 draw as spaces.
void CrashDumpDrawString(int x, int y, u32 colour, const char* text);
