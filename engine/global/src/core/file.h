// Files and asynchronous reads: every asset of the game is read through here.
//
// Files are opened by path and read with blocking reads, or queued for
// asynchronous reads that one service step per frame moves forward, one read at a
// time in queue order; whole files load into new blocks of the main or virtual
// heap.  Two back ends, chosen once at start-up: disc mode reads the disc through
// sdk/dvd, host mode (a host-development console) reads the development host's
// files through sdk/hostio.  In disc mode the queue also watches the drive and
// tells the game, through two callbacks, when the disc cannot be read and when
// the trouble is over.
//
// Every transfer is a whole number of 32-byte units: the head of a read straight
// into the caller's buffer (32-byte aligned in disc mode), its last 0 to 31 bytes
// through a static buffer.  Completion callbacks receive the address just past
// the data and the size.  Main thread only.
#pragma once

#include "engine/global/src/core/function.h"
#include "engine/global/src/core/types.h"
#include "sdk/dvd/dvd.h"

struct HostIOFile;

// ---- constants -------------------------------------------------------------------

// Files of the active kind that can be open at once.
constexpr u32 TZ_FILE_POOL_SLOTS = 32;
// Reads that can be queued at once.
constexpr u32 TZ_ASYNC_ENTRIES = 64;
// The device's transfer unit and the alignment its destinations need.
constexpr u32 TZ_READ_UNIT = 32;
// Bytes a host-mode read moves per service step at most.
constexpr u32 TZ_HDEV_STEP_BYTES = 0x3000;
// The bounce buffer and chunk size of asynchronous loads into virtual memory,
// and how many such loads can run at once.
constexpr u32 TZ_VIRTUAL_LOAD_CHUNK = 16384;
constexpr u32 TZ_VIRTUAL_LOADS = 4;
// What a closed file's slot is filled with.
constexpr u8 TZ_CLOSED_FILE_FILL = 0xBB;
// The disc library's priority of every engine read.
constexpr s32 TZ_DISC_READ_PRIORITY = 2;
// Room the virtual heap must have beyond a file before a load goes there.
constexpr u32 TZ_VIRTUAL_LOAD_SLACK = 64;
// The file whose reading pushes the host's file cache out.
constexpr const char* TZ_FLUSH_FILE = "flushfile.txt";

// ---- enums ------------------------------------------------------------------------

// The back end in use.
enum LBFileSystem {
  eLB_UNKNOWN = 0,
  eLB_HDEV = 1,      // host mode
  eLB_DVDOPEN = 2,   // disc mode
};

// The phases of one queued read.
enum eReadState {
  eRS_ISSUE_HEAD_READ = 0,
  eRS_WAIT_HEAD_READ = 1,
  eRS_ISSUE_TAIL_READ = 2,
  eRS_WAIT_TAIL_READ = 3,
  eRS_READ_COMPLETE = 4,
};

// Which end of the main heap a whole-file load takes its block from.
enum eAllocType {
  AllocateStart = 0,
  AllocateEnd = 1,
};

// ---- callbacks -----------------------------------------------------------------------

class tzFile;

// A queued read's completion: the file, the address just past the data, the size
// asked and the caller's parameter (pointer-size on this host).
typedef void (*tzAsyncReadCallback)(tzFile* file, void* end, unsigned size, unsigned long param);
// A cancelled read: the file, its buffer, size and parameter, and its own callback.
typedef void (*tzCancelReadCallback)(tzFile* file, void* buffer, unsigned size, unsigned long param,
                                     tzAsyncReadCallback callback);
// A whole-file load's completion: the block's start, its size, the caller's parameter.
typedef void (*tzLoadFileCallback)(void* block, unsigned long size, void* userParam);

static_assert(sizeof(unsigned long) >= sizeof(void*), "read parameters carry pointers");

// ---- structs ---------------------------------------------------------------------

// A count of queued reads.
struct Counter {
  s32 m_Count;
};

// The read in flight of a host-mode file.
struct CURRENT_READ {
  void* Buffer;     // destination
  u32 Pos;          // file position
  u32 Length;       // bytes asked
  u32 AmountRead;   // bytes done
};

// ---- files --------------------------------------------------------------------------

// Every open file.
class tzFile {
public:
  // Closes the file; its slot goes back to its pool (tzClose).
  virtual ~tzFile() = default;
  // The file's size in bytes, also stored through size when it is not null.
  virtual unsigned FileSize(unsigned* size) = 0;
  // Blocking read at the file's position; returns true.
  virtual bool Read(void* buffer, unsigned size) = 0;
};

// A file the read queue can serve.
class LBFile : public tzFile {
public:
  LBFile() : PendingAsync{0}, m_Position(0) {}

  // Queues the read at the position, advances the position, then services the
  // queue until it is empty: every read queued before it completes and calls back
  // first.  Returns true; a read past the end of the file ends short.
  bool Read(void* buffer, unsigned size) override;
  // The state of the transfer in flight, as the disc library's command-block
  // states: 0 finished, 1 busy, 2 waiting, others trouble (-1 fatal, 4 no disc,
  // 5 cover open, 6 wrong disc, 10 cancelled, 11 retry).
  virtual s32 GetReadStatus() = 0;
  // Starts a transfer of length bytes at position into buffer.
  virtual void ReadAsync(void* buffer, unsigned long length, unsigned long position) = 0;
  // The file's start on the disc (0 in host mode).
  virtual u32 GetDiscPosition() = 0;

  Counter PendingAsync;   // this file's queued reads
  u32 m_Position;         // where the next read starts
};

// Disc mode: a file of the disc library.
class OrcaneFile : public LBFile {
public:
  OrcaneFile() = default;
  // Closes the disc library's record.
  ~OrcaneFile() override;
  unsigned FileSize(unsigned* size) override;
  s32 GetReadStatus() override;
  // The disc library's asynchronous read, priority 2, no callback.  A transfer
  // the library refuses (length or alignment) is reported there and reads nothing.
  void ReadAsync(void* buffer, unsigned long length, unsigned long position) override;
  u32 GetDiscPosition() override;

  // Files live in a pool of TZ_FILE_POOL_SLOTS slots; null when it is full.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* slot) noexcept;

  DVDFileInfo m_FileInfo;
};

// Host mode: a file of the development host.
class HDEVChunkFile : public LBFile {
public:
  explicit HDEVChunkFile(HostIOFile* file) : m_pFile(file), m_CurrentRead{nullptr, 0, 0, 0} {}
  // Closes the host handle.
  ~HDEVChunkFile() override;
  // Seeks to the end, takes the position and seeks back.
  unsigned FileSize(unsigned* size) override;
  // Makes one step of the read in flight: at most TZ_HDEV_STEP_BYTES bytes.
  // Finished when all is read, when a 32-byte tail read got anything at all, or
  // when the file ended (or failed, reported) before the read was done.
  s32 GetReadStatus() override;
  // Records the read and makes its first step at once.
  void ReadAsync(void* buffer, unsigned long length, unsigned long position) override;
  u32 GetDiscPosition() override { return 0; }

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* slot) noexcept;

  HostIOFile* m_pFile;
  CURRENT_READ m_CurrentRead;

private:
  void Step();
};

// ---- the read queue -----------------------------------------------------------------

// One queued read.
struct AsyncEntry {
  AsyncEntry* next;
  AsyncEntry* prev;
  LBFile* m_pFile;
  tzAsyncReadCallback m_pFunc;   // or null
  u8* m_pBuffer;                 // advances with the read: just past the data at completion
  unsigned m_uSize;              // bytes asked
  u32 m_uPosition;               // file position of the next part
  unsigned long m_uParam;
  eReadState Phase;
  s32 ReadNumBytes;              // bytes of the whole read
};

// The read queue: a fixed set of entries on two rings; the active ring is the
// queue, first come first served.
struct AsyncManager {
  AsyncEntry m_asyncEntries[TZ_ASYNC_ENTRIES];
  AsyncEntry* m_freeEntryList;
  AsyncEntry* m_activeEntryList;
};

// One asynchronous load into virtual memory; free when numChunksLeft is 0.
struct AsyncToVirMemBufferLoad {
  s32 numChunksLeft;
  unsigned long param;
  tzAsyncReadCallback callback;
  u8* target;   // where the next chunk goes
  s32 size;     // bytes of the whole load
};

// ---- globals ------------------------------------------------------------------------

extern LBFileSystem fileSystem;
extern AsyncManager* s_pAsyncManager;
extern Function<void (*)(int)> g_HandleDVDMessageCallback;
extern Function<void (*)(int)> g_HandleDVDAllClearCallback;
// The release program's disc waits: the retry handler and the reset check.
extern Function<void (*)(int)> g_HandleDVDRetryCB;
extern Function<void (*)()> g_CheckForResetCB;

// ---- start-up and callbacks -------------------------------------------------------------

// Called by tzInit: chooses the mode by the console type, makes the file pool,
// starts the disc library and makes the read queue.  Later calls keep what exists.
void tzInitFileSystem();
// Switches to the other back end as though the console were of that kind, with a
// new file pool.  Refused (reported, false) while files are open or reads queued.
// The programs never call it; tests and tools use it to run both back ends.
bool tzSelectFileSystem(LBFileSystem mode);
// The disc-message display: called with the drive status (-1, 4, 5, 6 or 11)
// when the drive cannot read.  Replaces the stored callback by a copy.
void tzRegHandleDVDMessageCB(const Function<void (*)(int)>& callback);
// The all-clear handler: called with 0 once the trouble is over.
void tzRegHandleDVDAllClearCB(const Function<void (*)(int)>& callback);

// The release program's disc waits (the development program never calls these
// three): the retry handler, called with 1 once each time the drive is busy
// again after trouble; the reset check, called on every pass of a wait for the drive
// so that the console's reset still works under a disc message; and the
// graphics layer's loading state, saved before the first message of a spell of
// trouble and restored at its all clear.  Each replaces what was registered.
void tzRegHandleDVDRetryCB(const Function<void (*)(int)>& callback);
void tzRegCheckForResetFromFSCB(const Function<void (*)()>& callback);
void tzRegDiscGraphicsStateCB(void (*save)(), void (*restore)());

// ---- opening and plain access -------------------------------------------------------------

// Opens a file; null when it is missing or every slot of the pool is in use
// (reported; in disc mode a full pool halts the program).
tzFile* tzOpen(const char* path);
// Closes a file; null is ignored.  A file with reads still queued is a program
// error: it is reported and its reads are completed first.
void tzClose(tzFile* file);
// The file's blocking read; returns true.
bool tzRead(tzFile* file, void* buffer, unsigned size);
// The file's size, also stored through size when it is not null.
unsigned tzFileSize(tzFile* file, unsigned* size);
// whence 0: position = offset; 1: position += offset; 2: position = size - offset;
// other values do nothing.
void tzSeek(tzFile* file, unsigned offset, unsigned long whence);
// Where the next read starts.
unsigned tzGetFilePosition(tzFile* file);

// ---- asynchronous reads ----------------------------------------------------------------------

// Queues a read of size bytes at the file's position and advances the position by
// size, so a series of calls reads consecutive parts.  False, and nothing queued
// and the position kept, when all TZ_ASYNC_ENTRIES entries are busy (reported).
// In disc mode a read into an empty queue is started at once.
bool tzReadAsync(tzFile* file, void* buffer, unsigned size, tzAsyncReadCallback callback, unsigned long param);
// One step: the first queued read moves (and completes and calls back when it is
// done), or with an empty queue the drive watch runs.  Call once per frame; code
// that needs the queue drained calls it in a loop.
void tzServiceFileSystem();
// True when the file is not null and has reads queued.
bool tzAsyncReadsPending(tzFile* file);
// Removes the file's reads that have not started, calling cancelCallback (when
// given) for each; reads already started finish and call back as usual.
void tzCancelPendingAsyncReads(tzFile* file, tzCancelReadCallback cancelCallback);

// ---- whole files -------------------------------------------------------------------------------

// A new main-heap block holding the whole file, aligned to max(alignment, 32) from
// the given end of the heap; the size goes through size when it is not null.  Null
// for a missing file (size untouched) and for an empty one (size 0).  Free it
// with tzFree.
void* tzLoadEntireFile(const char* path, unsigned long* size, unsigned alignment, eAllocType where);
// Queues the load of a whole file; callback(block, size, userParam) comes when it
// is read, with a block that then belongs to the callback's owner.  False when
// the file cannot be opened, is empty (reported; no callback comes) or the queue
// is full.
bool tzLoadEntireFileAsync(const char* path, tzLoadFileCallback callback, void* userParam, unsigned alignment,
                           eAllocType where);
// Loads a whole file into target, or into a new virtual-heap block, through a
// chunkSize bounce buffer; falls back to a main-heap block when the virtual heap
// lacks room.  The size goes through size.  Null when the file is missing or
// chunkSize is 0 (reported).  With a target the caller guarantees the room.
void* tzLoadEntireFileToVirtualMemory(const char* path, int* size, unsigned chunkSize, void* target);
// Queues size bytes of the file at its position into target in 16 KiB chunks;
// callback(file, end of the data, last chunk's size, param) comes after the last.
// False, nothing queued, when all TZ_VIRTUAL_LOADS loads run or the queue lacks
// the entries (reported).
bool tzAsyncLoadFileToVirtualMemory(tzFile* file, int size, void* target, tzAsyncReadCallback callback,
                                    unsigned long param);
// Reads "flushfile.txt" whole and forgets it, so the host's file cache drops what
// it held; nothing when the file is missing, and nothing in the release program.
void tzFlushFileCash();
