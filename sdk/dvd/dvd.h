// sdk/dvd: the console's disc library over a read-only folder, the disc that the
// build generates.  Every path goes through the path rule (dvd_path.h) and every
// open stays inside the folder: symbolic links are refused.
//
// Asynchronous reads queue on one drive and move only when the program polls: each
// status query (DVDGetCommandBlockStatus, DVDGetDriveStatus) is one step of the
// drive, so every completion is seen on the main thread, in queue order, at the
// points where the console program polled the status.  A read is busy for one poll
// and done at the next (dvd_faults.h changes that, and the drive's state, for tests).
//
// The default folder is "disc" beside the executable for the development program
// and "disc-release" for the release program; the command line may set another.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -----------------------------------------------------------------

// Command-block and drive states, with the console library's numbers.
constexpr std::int32_t DVD_STATE_FATAL_ERROR = -1;
constexpr std::int32_t DVD_STATE_END = 0;   // idle, or the last command finished
constexpr std::int32_t DVD_STATE_BUSY = 1;
constexpr std::int32_t DVD_STATE_WAITING = 2;
constexpr std::int32_t DVD_STATE_COVER_CLOSED = 3;
constexpr std::int32_t DVD_STATE_NO_DISK = 4;
constexpr std::int32_t DVD_STATE_COVER_OPEN = 5;
constexpr std::int32_t DVD_STATE_WRONG_DISK = 6;
constexpr std::int32_t DVD_STATE_MOTOR_STOPPED = 7;
constexpr std::int32_t DVD_STATE_PAUSING = 8;
constexpr std::int32_t DVD_STATE_IGNORED = 9;
constexpr std::int32_t DVD_STATE_CANCELED = 10;
constexpr std::int32_t DVD_STATE_RETRY = 11;

// Read priorities: a lower number is served first; equal priorities in the order
// the reads were issued.
constexpr std::int32_t DVD_PRIO_HIGHEST = 0;
constexpr std::int32_t DVD_PRIO_DEFAULT = 2;
constexpr std::int32_t DVD_PRIO_LOWEST = 3;

// Asynchronous reads move whole units of this many bytes into memory aligned to it.
constexpr std::int32_t DVD_READ_UNIT = 32;

// Results handed to a read's callback besides the bytes read.
constexpr std::int32_t DVD_RESULT_FATAL_ERROR = -1;
constexpr std::int32_t DVD_RESULT_CANCELED = -3;

constexpr std::int32_t DVD_NO_ENTRY = -1;

// ---- structs ---------------------------------------------------------------------

struct DVDFileInfo;

// Called on the main thread, from inside the status poll that finished the read,
// with the bytes read or a DVD_RESULT_* value.
typedef void (*DVDCallback)(std::int32_t result, DVDFileInfo* fileInfo);

// The state of the command in flight on one file.  The blocking read fills it
// too, so status queries read the same fields for every kind of read.
struct DVDCommandBlock {
  std::int32_t state = DVD_STATE_END;   // DVD_STATE_*
  std::uint32_t offset = 0;             // byte offset of the last read in the file
  std::uint32_t length = 0;             // bytes asked
  void* addr = nullptr;                 // destination
  std::uint32_t transferredSize = 0;    // bytes done

  // The library's own, while the command waits on the drive's queue.
  DVDCommandBlock* next = nullptr;
  DVDFileInfo* fileInfo = nullptr;
  DVDCallback callback = nullptr;
  std::int32_t prio = DVD_PRIO_DEFAULT;
  std::uint32_t busyPolls = 0;          // polls left before the transfer
  bool queued = false;
};

// One open file.  The command block comes first, as on the console.
struct DVDFileInfo {
  DVDCommandBlock cb;
  std::uint32_t startAddr = 0;           // the folder disc has no layout: always 0
  std::uint32_t length = 0;              // the file's size in bytes
  std::int32_t entrynum = DVD_NO_ENTRY;
  int fd = -1;                           // host file; -1 when closed
};

// The disc's identity: its game code and maker code (the same on both discs).
struct DVDDiskID {
  char gameName[4];
  char company[2];
  std::uint8_t diskNumber;
  std::uint8_t gameVersion;
};

// ---- start-up and the disc folder ---------------------------------------------------

// Starts the library; when no folder was set, takes the default one beside the
// executable.  Calling it again changes nothing.
void DVDInit();

// Makes folder the disc.  Entry numbers of an earlier disc become invalid; open
// files stay readable.  False (reported) when the folder cannot be opened; the
// library then has no disc and every open fails.
bool DVDSetRoot(const char* folder);

// The folder in use, or an empty text when there is none.
const char* DVDGetRoot();

// The identity of the disc in the drive; available before DVDInit.
const DVDDiskID* DVDGetCurrentDiskID();

// ---- entries and opening -------------------------------------------------------------

// The entry number of a file on the disc, or DVD_NO_ENTRY when it is absent.  A
// path the rule refuses, or a link, is reported; a missing file is not.
std::int32_t DVDConvertPathToEntrynum(const char* path);

// Opens the file of an entry number into info.  False when the number is unknown
// or the file has gone (reported).
bool DVDFastOpen(std::int32_t entrynum, DVDFileInfo* info);

// Opens a file by path into info; false for a missing file (quietly) or a refused
// path (reported).  info->length holds the size.
bool DVDOpen(const char* path, DVDFileInfo* info);

// Closes an open file; false (reported) when info is not open.  A read still
// queued on it is cancelled first (reported: the program should have waited).
bool DVDClose(DVDFileInfo* info);

// ---- blocking reads ---------------------------------------------------------------------

// Reads length bytes at offset into addr and returns the bytes read (fewer at the
// end of the file), or a negative value on error (reported).  prio is accepted for
// the engine's sake and has no effect; the read goes past the drive's queue and
// its faults.  Refused (reported) while an asynchronous read of the file is queued.
std::int32_t DVDReadPrio(DVDFileInfo* info, void* addr, std::int32_t length, std::int32_t offset,
                         std::int32_t prio);

// DVDReadPrio with the default priority.
std::int32_t DVDRead(DVDFileInfo* info, void* addr, std::int32_t length, std::int32_t offset);

// ---- asynchronous reads (dvd_async.cpp) ----------------------------------------------

// Queues a read of length bytes at offset into addr, served by priority (lower
// first) and then in issue order; callback (may be null) comes from a later
// status poll.  As the console library asserts, length must be a whole number of
// DVD_READ_UNIT bytes and addr aligned to it: anything else, a negative offset,
// an unknown priority, a file that is not open or one with a read already queued
// is refused (reported, false) and nothing is queued.  A read past the end of the
// file ends short.
bool DVDReadAsyncPrio(DVDFileInfo* info, void* addr, std::int32_t length, std::int32_t offset,
                      DVDCallback callback, std::int32_t prio);

// One poll of the drive, then the block's state: DVD_STATE_END when its read
// finished (or it never had one), DVD_STATE_BUSY while the drive works on it,
// DVD_STATE_WAITING behind other reads, the drive's trouble state (fatal error, no
// disc, cover open, wrong disc, retry) while the drive cannot read, and
// DVD_STATE_CANCELED after DVDCancel.
std::int32_t DVDGetCommandBlockStatus(const DVDCommandBlock* block);

// One poll of the drive, then its state: DVD_STATE_END idle, DVD_STATE_BUSY while
// reads are queued, or the trouble state while the drive cannot read.
std::int32_t DVDGetDriveStatus();

// True for the drive states that need the player: fatal error, no disc, cover
// open, wrong disc and retry.
bool DVDIsTroubleStatus(std::int32_t status);

// Takes the block's read off the queue, even a read the drive had begun: its
// state becomes DVD_STATE_CANCELED and its callback gets DVD_RESULT_CANCELED.
// True when a read was cancelled, false (quietly) when none was queued.
bool DVDCancel(DVDCommandBlock* block);

// Cancels every queued read, newest callers' blocks included, each as DVDCancel
// does; for a reset, which must not leave reads landing in memory being torn
// down.  Returns the number of reads cancelled.
std::int32_t DVDCancelAll();
