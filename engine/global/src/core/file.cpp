// Files: the choice of back end, the file pools, the two kinds of file and the
// plain operations on them.
#include "engine/global/src/core/file.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/strings.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"

// Serves files from one of two back ends, the development host link or the disc, behind one set of
// plain calls. Start-up picks the back end, builds a pool of slots sized for its file class and
// makes the read queue; until then an open is refused. Opening dispatches on the chosen mode and
// builds the file object in a pool slot, and closing finishes queued reads before the object and
// its slot go back. Host reads advance a chunk at a time when polled, while disc reads are handed
// to the disc library. The back end can change later only while no slot is taken and no read is
// queued.
LBFileSystem fileSystem = eLB_UNKNOWN;
AsyncManager* s_pAsyncManager = nullptr;
Function<void (*)(int)> g_HandleDVDMessageCallback;
Function<void (*)(int)> g_HandleDVDAllClearCallback;
Function<void (*)(int)> g_HandleDVDRetryCB;
Function<void (*)()> g_CheckForResetCB;

namespace {

// Must stay a power of two, because SlotSize rounds with a bit mask.
constexpr u32 kPoolAlignment = 8;
// The development host's address in the start-up line; this host's link is the
// loopback.
constexpr int kHostAddress[4] = {127, 0, 0, 1};

// ---- the file pool ----------------------------------------------------------------
// One pool, of the active kind; a free slot links to the next through its first
// word.

struct FilePool {
  // Null means that no pool exists yet; tzInitFileSystem tests this before it builds one.
  u8* block = nullptr;
  void* freeList = nullptr;
  u32 slotSize = 0;
  // Slots taken and not yet given back; tzSelectFileSystem refuses to replace the pool while this
  // is not zero.
  u32 inUse = 0;
  LBFileSystem kind = eLB_UNKNOWN;
};

FilePool s_Pool;

// A slot must hold either the file object or, while free, the link pointer, so the larger size
// wins and is rounded up to the alignment. An object of 52 bytes gives (52 + 7) & ~7 = 56.
u32 SlotSize(LBFileSystem kind) {
  const std::size_t object = (kind == eLB_HDEV) ? sizeof(HDEVChunkFile) : sizeof(OrcaneFile);
  const std::size_t size = object < sizeof(void*) ? sizeof(void*) : object;
  return static_cast<u32>((size + kPoolAlignment - 1) & ~std::size_t(kPoolAlignment - 1));
}

void PushSlot(void* slot) {
  std::memcpy(slot, &s_Pool.freeList, sizeof(void*));
  s_Pool.freeList = slot;
}

void MakePool(LBFileSystem kind) {
  s_Pool.kind = kind;
  s_Pool.slotSize = SlotSize(kind);
  s_Pool.block = static_cast<u8*>(
      TZ_MALLOC(s_Pool.slotSize * TZ_FILE_POOL_SLOTS, kPoolAlignment, false, "Core/File/Pool"));
  s_Pool.freeList = nullptr;
  s_Pool.inUse = 0;
  // Pushing from the last slot down leaves slot 0 at the head of the list, so slots are first
  // handed out in address order.
  for (u32 i = TZ_FILE_POOL_SLOTS; i-- > 0;) PushSlot(s_Pool.block + i * s_Pool.slotSize);
}

// Returns null for a pool of the other kind, for an object larger than a slot (a bigger derived
// class, say) and for a used-up pool; the file classes pass that null on through operator new.
void* TakeSlot(LBFileSystem kind, std::size_t size) {
  if (s_Pool.kind != kind || size > s_Pool.slotSize) {
    OSReport("tzOpen: no pool for this kind of file (mode %d)\n", static_cast<int>(fileSystem));
    return nullptr;
  }
  void* slot = s_Pool.freeList;
  if (slot == nullptr) return nullptr;
  std::memcpy(&s_Pool.freeList, slot, sizeof(void*));
  ++s_Pool.inUse;
  return slot;
}

void GiveSlot(void* slot) {
  if (slot == nullptr) return;
  // The fill must come before PushSlot, which stores the free-list link in the slot's first bytes;
  // filling afterwards would destroy the list.
  std::memset(slot, TZ_CLOSED_FILE_FILL, s_Pool.slotSize);
  PushSlot(slot);
  --s_Pool.inUse;
}

// A queue that has not been made counts as empty, so tzSelectFileSystem can be called before
// start-up.
bool QueueEmpty() { return s_pAsyncManager == nullptr || s_pAsyncManager->m_activeEntryList == nullptr; }

void MakeReadQueue() {
  void* block = TZ_MALLOC(sizeof(AsyncManager), kPoolAlignment, false, "Core/File/AsyncManager");
  AsyncManager* manager = ::new (block) AsyncManager;
  manager->m_freeEntryList = nullptr;
  manager->m_activeEntryList = nullptr;
  for (AsyncEntry& entry : manager->m_asyncEntries) {
    entry = AsyncEntry{};
    tzDLRingAddEnd(&manager->m_freeEntryList, &entry);
  }
  // Published last, once every entry is on the free ring and the active ring is empty.
  s_pAsyncManager = manager;
}

// An unchecked downcast: it holds only for files whose class derives from LBFile.
LBFile* AsLBFile(tzFile* file) { return static_cast<LBFile*>(file); }

// ---- opening in each mode ------------------------------------------------------------

tzFile* OpenOnHost(const char* path) {
  HostIOFile* handle = HostIOOpenOverDisc(path);
  if (handle == nullptr) return nullptr;
  const std::int64_t size = HostIOSize(handle);
  // File positions are 32-bit, so 4294967295 bytes is the largest size accepted. A negative size
  // means the host could not tell it, and ends in null without a report from here.
  if (size < 0 || size > static_cast<std::int64_t>(UINT32_MAX)) {
    if (size >= 0) OSReport("tzOpen: refused \"%s\": %lld bytes do not fit a file position\n", path,
                            static_cast<long long>(size));
    HostIOClose(handle);
    return nullptr;
  }
  HDEVChunkFile* file = new HDEVChunkFile(handle);
  // The class's operator new is noexcept, so a full pool gives null and the constructor does not
  // run. No object owns the handle then, and it has to be closed here; otherwise the destructor
  // closes it.
  if (file == nullptr) {
    OSReport("tzOpen: refused \"%s\": all %u file slots are in use\n", path, TZ_FILE_POOL_SLOTS);
    HostIOClose(handle);
    return nullptr;
  }
  return file;
}

tzFile* OpenOnDisc(const char* path) {
  const std::int32_t entry = DVDConvertPathToEntrynum(path);
  if (entry == DVD_NO_ENTRY) return nullptr;
  OrcaneFile* file = new OrcaneFile;
  if (file == nullptr) {
    OSReport("tzOpen: \"%s\": all %u file slots are in use\n", path, TZ_FILE_POOL_SLOTS);
    tzBreak("tzOpen: the disc file pool is full");
  }
  if (!DVDFastOpen(entry, &file->m_FileInfo)) {
    // The destructor calls DVDClose only when fd is not negative; the delete then returns the slot
    // to the pool.
    delete file;
    return nullptr;
  }
  return file;
}

}  // namespace

// ---- disc mode ----------------------------------------------------------------------------

OrcaneFile::~OrcaneFile() {
  if (m_FileInfo.fd >= 0) DVDClose(&m_FileInfo);
}

unsigned OrcaneFile::FileSize(unsigned* size) {
  if (size != nullptr) *size = m_FileInfo.length;
  return m_FileInfo.length;
}

s32 OrcaneFile::GetReadStatus() { return DVDGetCommandBlockStatus(&m_FileInfo.cb); }

void OrcaneFile::ReadAsync(void* buffer, unsigned long length, unsigned long position) {
  // The disc library takes signed 32-bit lengths and positions, so anything above 2147483647 would
  // change value in the casts below.
  if (length > INT32_MAX || position > INT32_MAX) {
    OSReport("OrcaneFile: refused a read of %lu bytes at %lu: beyond what the disc library addresses\n", length,
             position);
    return;
  }
  // No completion callback is passed; the end of the read is found by polling GetReadStatus.
  DVDReadAsyncPrio(&m_FileInfo, buffer, static_cast<s32>(length), static_cast<s32>(position), nullptr,
                   TZ_DISC_READ_PRIORITY);
}

u32 OrcaneFile::GetDiscPosition() { return m_FileInfo.startAddr; }

void* OrcaneFile::operator new(std::size_t size) noexcept { return TakeSlot(eLB_DVDOPEN, size); }
void OrcaneFile::operator delete(void* slot) noexcept { GiveSlot(slot); }

// ---- host mode ----------------------------------------------------------------------------

HDEVChunkFile::~HDEVChunkFile() { HostIOClose(m_pFile); }

// Measures by seeking to the end, then puts the handle back where it was, or at the start when its
// position could not be read. An unknown end counts as size 0.
unsigned HDEVChunkFile::FileSize(unsigned* size) {
  const std::int64_t here = HostIOTell(m_pFile);
  HostIOSeek(m_pFile, 0, HOSTIO_SEEK_END);
  const std::int64_t end = HostIOTell(m_pFile);
  HostIOSeek(m_pFile, here < 0 ? 0 : here, HOSTIO_SEEK_SET);
  const unsigned result = end < 0 ? 0u : static_cast<unsigned>(end);
  if (size != nullptr) *size = result;
  return result;
}

// Does one blocking read of at most TZ_HDEV_STEP_BYTES, and nothing once the read is complete. It
// seeks each time, so other moves of the handle between steps do no harm. A read of two and a half
// steps, if the host delivers each chunk whole, takes one step in ReadAsync and finishes on the
// second poll.
void HDEVChunkFile::Step() {
  CURRENT_READ& read = m_CurrentRead;
  if (read.AmountRead >= read.Length) return;
  const u32 left = read.Length - read.AmountRead;
  const u32 chunk = left < TZ_HDEV_STEP_BYTES ? left : TZ_HDEV_STEP_BYTES;
  std::int64_t got = -1;
  if (HostIOSeek(m_pFile, static_cast<std::int64_t>(read.Pos) + read.AmountRead, HOSTIO_SEEK_SET)) {
    got = HostIORead(m_pFile, static_cast<u8*>(read.Buffer) + read.AmountRead, chunk);
  }
  if (got <= 0) {
    // The end of the file, or a failed read (reported by the host link): the
    // read ends short here rather than staying busy for ever.
    read.Length = read.AmountRead;
    return;
  }
  read.AmountRead += static_cast<u32>(got);
}

// Polling is what moves a host read forward: without calls to this, a read longer than one step
// would never finish.
s32 HDEVChunkFile::GetReadStatus() {
  Step();
  const CURRENT_READ& read = m_CurrentRead;
  // A read of exactly TZ_READ_UNIT bytes counts as done once any bytes have arrived; other lengths
  // wait until AmountRead reaches Length.
  const bool done = read.AmountRead >= read.Length || (read.Length == TZ_READ_UNIT && read.AmountRead > 0);
  return done ? DVD_STATE_END : DVD_STATE_BUSY;
}

void HDEVChunkFile::ReadAsync(void* buffer, unsigned long length, unsigned long position) {
  if (length > UINT32_MAX || position > UINT32_MAX) {
    OSReport("HDEVChunkFile: refused a read of %lu bytes at %lu: beyond a file position\n", length, position);
    // A zero length makes the next GetReadStatus answer DVD_STATE_END, so a caller that polls
    // after a refusal does not wait for ever.
    m_CurrentRead = CURRENT_READ{buffer, 0, 0, 0};
    return;
  }
  // Replaces whatever read was in progress: a file tracks one read at a time.
  m_CurrentRead = CURRENT_READ{buffer, static_cast<u32>(position), static_cast<u32>(length), 0};
  Step();
}

void* HDEVChunkFile::operator new(std::size_t size) noexcept { return TakeSlot(eLB_HDEV, size); }
void HDEVChunkFile::operator delete(void* slot) noexcept { GiveSlot(slot); }

// ---- start-up and callbacks -------------------------------------------------------------

void tzInitFileSystem() {
  LBFileSystem mode = eLB_DVDOPEN;
  if ((OSGetConsoleType() & OS_CONSOLE_HDEV) != 0) {
    tzPrintf("\n\nRunning on HDEV (%d.%d.%d.%d) using QNW interface - using blocking fopen()\n\n\n",
             kHostAddress[0], kHostAddress[1], kHostAddress[2], kHostAddress[3]);
    mode = eLB_HDEV;
  }
  // With a pool already in place the mode is left alone, so a repeated call cannot change the back
  // end under open files.
  if (s_Pool.block == nullptr) {
    fileSystem = mode;
    MakePool(mode);
  }
  DVDInit();
  if (s_pAsyncManager == nullptr) MakeReadQueue();
}

bool tzSelectFileSystem(LBFileSystem mode) {
  if (mode != eLB_HDEV && mode != eLB_DVDOPEN) {
    OSReport("tzSelectFileSystem: refused mode %d: not a back end\n", static_cast<int>(mode));
    return false;
  }
  // Open files live inside the pool block that is freed below, and queued reads refer to such
  // files, so both must be gone first.
  if (s_Pool.inUse != 0 || !QueueEmpty()) {
    OSReport("tzSelectFileSystem: refused mode %d: %u files are open and reads are %s\n", static_cast<int>(mode),
             s_Pool.inUse, QueueEmpty() ? "not queued" : "queued");
    return false;
  }
  // Start-up chooses its own mode from the console type, so the comparison with the requested mode
  // has to follow it.
  if (s_pAsyncManager == nullptr) tzInitFileSystem();
  if (fileSystem == mode) return true;
  tzFree(s_Pool.block);
  s_Pool.block = nullptr;
  fileSystem = mode;
  MakePool(mode);
  return true;
}

// As with the three registrations below, a later callback replaces the earlier one.
void tzRegHandleDVDMessageCB(const Function<void (*)(int)>& callback) { g_HandleDVDMessageCallback = callback; }

void tzRegHandleDVDAllClearCB(const Function<void (*)(int)>& callback) { g_HandleDVDAllClearCallback = callback; }

void tzRegHandleDVDRetryCB(const Function<void (*)(int)>& callback) { g_HandleDVDRetryCB = callback; }

void tzRegCheckForResetFromFSCB(const Function<void (*)()>& callback) { g_CheckForResetCB = callback; }

// ---- opening and plain access -------------------------------------------------------------

tzFile* tzOpen(const char* path) {
  if (path == nullptr) {
    OSReport("tzOpen: refused: no path given\n");
    return nullptr;
  }
  switch (fileSystem) {
    case eLB_HDEV: return OpenOnHost(path);
    case eLB_DVDOPEN: return OpenOnDisc(path);
    default:
      OSReport("tzOpen: refused \"%s\": the file system is not started (tzInit)\n", path);
      return nullptr;
  }
}

void tzClose(tzFile* file) {
  if (file == nullptr) return;
  LBFile* lb = AsLBFile(file);
  if (lb->PendingAsync.m_Count != 0) {
    // Its queue entries would point at a freed slot: finish them first.
    OSReport("tzClose: a file with %d reads queued was closed; completing them first\n", lb->PendingAsync.m_Count);
    // Relies on tzServiceFileSystem to bring the count down; the yield lets other threads run
    // between passes.
    while (lb->PendingAsync.m_Count > 0) {
      tzServiceFileSystem();
      OSYieldThread();
    }
  }
  delete file;
}

bool tzRead(tzFile* file, void* buffer, unsigned size) {
  if (file == nullptr) {
    OSReport("tzRead: refused a read of %u bytes: no file\n", size);
    return false;
  }
  return file->Read(buffer, size);
}

unsigned tzFileSize(tzFile* file, unsigned* size) {
  if (file == nullptr) {
    OSReport("tzFileSize: no file\n");
    if (size != nullptr) *size = 0;
    return 0;
  }
  return file->FileSize(size);
}

// Moves only the logical position, without touching the device; an unknown whence leaves it
// unchanged.
void tzSeek(tzFile* file, unsigned offset, unsigned long whence) {
  if (file == nullptr) {
    OSReport("tzSeek: no file\n");
    return;
  }
  LBFile* lb = AsLBFile(file);
  switch (whence) {
    case 0: lb->m_Position = offset; break;
    case 1: lb->m_Position += offset; break;
    // The offset counts back from the end: 10 in a file of 100 bytes gives position 90.
    case 2: lb->m_Position = file->FileSize(nullptr) - offset; break;
    default: break;
  }
}

// Answers the logical position that tzSeek sets, not the host handle's own, which Step and
// FileSize move.
unsigned tzGetFilePosition(tzFile* file) {
  if (file == nullptr) {
    OSReport("tzGetFilePosition: no file\n");
    return 0;
  }
  return AsLBFile(file)->m_Position;
}
