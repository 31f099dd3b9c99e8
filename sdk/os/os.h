// sdk/os: the console OS services the game expects, over Linux.
//
// Arena and OS heap, virtual memory, the tick counter, the console type, the
// report channel, main-thread identity, thread yield, halting and the data
// cache helpers.  Only the engine's start-up and low-level helpers call these.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- arena and the OS heap -----------------------------------------------
// The arena is one block taken from the OS at the first call; its bounds move
// as the engine carves it up.  Size: the main heap (64 MiB) plus the 256 KiB
// left to the OS heap and room for the heap's bookkeeping.
constexpr std::size_t OS_ARENA_MAIN_HEAP_SIZE = 64u * 1024u * 1024u;
constexpr std::size_t OS_ARENA_OS_HEAP_SIZE   = 0x40000u;

typedef int OSHeapHandle;
constexpr OSHeapHandle OS_NO_HEAP = -1;

void* OSGetArenaLo();
void* OSGetArenaHi();
void  OSSetArenaLo(void* lo);
void  OSSetArenaHi(void* hi);

// Prepares [lo, hi) for up to maxHeaps heaps; returns the new arena low bound,
// past the bookkeeping it took from the low end.
void* OSInitAlloc(void* lo, void* hi, int maxHeaps);
OSHeapHandle OSCreateHeap(void* start, void* end);
OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap);   // returns the previous heap
OSHeapHandle OSGetCurrentHeap();
void* OSAllocFromHeap(OSHeapHandle heap, std::size_t size);   // 32-byte aligned; null when full
void  OSFreeToHeap(OSHeapHandle heap, void* p);

// Sets every byte of [start, start + size) to the value, for arena memory
// nothing uses yet: what the range's whole pages held is given up.  Those
// pages show one shared block of the value, each getting its own copy when
// first written, so that filling costs nothing per page; where the host
// refuses that, they are backed by large pages populated in one request and
// filled.  The bytes are the same either way.
void  OSFillArena(void* start, std::size_t size, std::uint8_t value);
// The same with a word in host order repeated; false, and nothing filled,
// unless start and size are multiples of 4.
bool  OSFillArenaWords(void* start, std::size_t size, std::uint32_t word);

// ---- virtual memory paged from audio memory --------------------------------
bool  VMInit(std::uint32_t mainMemoryCacheSize, std::uint32_t audioStart, std::uint32_t audioSize);
// Maps size bytes for the console's virtual address; returns where the range
// lies on this host (the console address when it can be had), null on failure.
void* VMAlloc(std::uint32_t consoleAddress, std::uint32_t size);

// ---- tick counter ------------------------------------------------------------
// 32-bit, 40,500,000 ticks per second, wrapping.
constexpr std::uint32_t OS_TIMER_CLOCK = 40500000u;
std::uint32_t OSGetTick();
// Fixed-frame mode: the counter stands still except for OSAdvanceFixedFrame,
// which the video interface calls once per video frame, so headless runs are
// deterministic.
void OSSetFixedFrameMode(bool enabled, std::uint32_t framesPerSecond);
bool OSIsFixedFrameMode();
void OSAdvanceFixedFrame();

// ---- the clock and the calendar ---------------------------------------------------
// The console's clock: 64-bit ticks of OS_TIMER_CLOCK since 1 January 2000,
// 00:00 UTC, read from the host's real-time clock.
typedef std::int64_t OSTime;
// A clock time broken down in the host's time zone: ten signed fields.
struct OSCalendarTime {
  std::int32_t sec;    // 0 to 60
  std::int32_t min;    // 0 to 59
  std::int32_t hour;   // 0 to 23
  std::int32_t mday;   // 1 to 31
  std::int32_t mon;    // 0 to 11
  std::int32_t year;   // the full year
  std::int32_t wday;   // 0 Sunday to 6
  std::int32_t yday;   // 0 to 365
  std::int32_t msec;   // 0 to 999
  std::int32_t usec;   // 0 to 999
};
OSTime OSGetTime();
// Breaks a clock time down; a time the host cannot break down gives every
// field 0.
void OSTicksToCalendarTime(OSTime time, OSCalendarTime* out);
// Holds the clock at the time (for tests and reproducible runs); false lets
// it run from the host's clock again.
void OSSetFixedTime(bool fixed, OSTime time);

// ---- console type ------------------------------------------------------------
constexpr std::uint32_t OS_CONSOLE_RETAIL = 0x00000003u;
constexpr std::uint32_t OS_CONSOLE_HDEV   = 0x20000000u;   // host-development console
// Retail in the release program, a development console otherwise, unless
// the host set another (tests).
std::uint32_t OSGetConsoleType();
void OSSetConsoleType(std::uint32_t type);

// ---- sound mode ----------------------------------------------------------------
// The console's own sound-mode setting, kept with its other settings: the
// game's audio options follow it and set it.  The host keeps it for the run,
// stereo at start; a value other than the two is refused with a report.
constexpr std::uint32_t OS_SOUND_MODE_MONO   = 0u;
constexpr std::uint32_t OS_SOUND_MODE_STEREO = 1u;
std::uint32_t OSGetSoundMode();
void OSSetSoundMode(std::uint32_t mode);

// ---- display-mode settings -------------------------------------------------------
// The console's stored progressive-scan and 60 Hz RGB settings, which decide
// whether the display-mode question opens the next start.  The host keeps
// them in "videomode.txt" of a folder the program names (beside its card
// images): read when first asked, written whole (through a temporary file
// renamed over it) on every change.  Missing or damaged, both read as off;
// damage and failed writes are reported.  Without a folder they are kept for
// the run only.
void OSSetSettingsFolder(const char* folder);
bool OSGetProgressiveMode();
void OSSetProgressiveMode(bool on);
bool OSGetEuRgb60Mode();
void OSSetEuRgb60Mode(bool on);

// ---- reset button --------------------------------------------------------------
// The console's reset button.  The host has none: the controller library
// (sdk/pad) installs a source that reads it from a key or from the scripted
// pads; without a source the button is up.
typedef bool (*OSResetButtonSource)();
// Replaces the source (null: none); returns the previous one.
OSResetButtonSource OSSetResetButtonSource(OSResetButtonSource source);
// True while the button is held.  Every call asks the source afresh, so the
// button is seen even while the program waits for the disc.
bool OSGetResetButtonState();

// ---- powering off ---------------------------------------------------------------
// The console's power switch.  On the host the window's close button and the
// keyboard's quit key (sdk/pad) ask for it; the program's frame loop ends at
// the end of the frame that asked, as after its last frame.
void OSRequestPowerOff();
bool OSPowerOffRequested();

// ---- threads -------------------------------------------------------------------
// The main thread is the one that first reaches OSRecordMainThread (the first
// engine allocation, during static initialisation or tzInit).
void OSRecordMainThread();
bool OSIsMainThread();
void OSYieldThread();

// ---- report channel and halting -------------------------------------------------
void OSReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Stops the program with the message on the report channel.  Never returns.
[[noreturn]] void OSPanic(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- data cache ------------------------------------------------------------------
void DCZeroRange(void* start, std::size_t length);
void DCFlushRange(void* start, std::size_t length);
void DCStoreRange(void* start, std::size_t length);
void DCInvalidateRange(void* start, std::size_t length);

// ---- locked cache ----------------------------------------------------------------
// The processor's cache locked as scratch memory.  The host's caches need no
// locking: both do nothing.
void LCEnable();
void LCDisable();
