// The disc library over a folder: the disc folder, the entry table, opening and
// blocking reads.
//
// The library's own bookkeeping lives in C-library memory, never in the engine's
// heaps, as the console's library kept its tables in OS memory.
#include "sdk/dvd/dvd.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sdk/dvd/dvd_path.h"
#include "sdk/os/os.h"

namespace {

#if TZ_RELEASE
constexpr const char* kDefaultDiscName = "disc-release";
#else
constexpr const char* kDefaultDiscName = "disc";
#endif

// Descriptor of the open disc folder, which every open is confined to; -1 while there is no usable
// disc. DVDSetRoot alone changes it, together with s_Root and the entry table.
int s_RootFd = -1;
char s_Root[PATH_MAX] = "";
bool s_RootChosen = false;   // set or defaulted once; a missing default is reported once

// ---- entry table ---------------------------------------------------------------
// Entry numbers are handed out in the order paths are first found on the disc.
// An open-addressing index (power-of-two size, at most half full) finds a path's
// number without a walk over the table.

char** s_EntryPaths = nullptr;
std::int32_t s_EntryCount = 0;
std::int32_t s_EntryCapacity = 0;
std::int32_t* s_EntryIndex = nullptr;   // entry number + 1; 0 marks an empty slot
std::uint32_t s_EntryIndexSize = 0;

// FNV-1a over the path's bytes. The cast keeps bytes above 127 from being sign-extended, and the
// product is meant to wrap at 32 bits. Callers mask the result down to a slot.
std::uint32_t PathHash(const char* path) {
  std::uint32_t h = 2166136261u;
  for (; *path != '\0'; ++path) h = (h ^ static_cast<unsigned char>(*path)) * 16777619u;
  return h;
}

// Frees the path copies and both arrays. The sizes go to zero with the pointers: FindEntry takes
// index size 0 as an empty table, and AddEntry allocates afresh from there. Entry numbers handed
// out earlier lose their meaning.
void ClearEntries() {
  for (std::int32_t i = 0; i < s_EntryCount; ++i) std::free(s_EntryPaths[i]);
  std::free(s_EntryPaths);
  std::free(s_EntryIndex);
  s_EntryPaths = nullptr;
  s_EntryIndex = nullptr;
  s_EntryCount = s_EntryCapacity = 0;
  s_EntryIndexSize = 0;
}

// Probes linearly from the path's hash slot. The walk ends because AddEntry keeps at least half
// the slots empty, and an empty slot proves absence because entries are never removed singly. The
// comparison is exact, so the path must already be normalised.
std::int32_t FindEntry(const char* path) {
  if (s_EntryIndexSize == 0) return DVD_NO_ENTRY;
  const std::uint32_t mask = s_EntryIndexSize - 1;
  for (std::uint32_t slot = PathHash(path) & mask;; slot = (slot + 1) & mask) {
    const std::int32_t stored = s_EntryIndex[slot];
    if (stored == 0) return DVD_NO_ENTRY;
    if (std::strcmp(s_EntryPaths[stored - 1], path) == 0) return stored - 1;
  }
}

// Needs a free slot and an entry that is not indexed yet; AddEntry sees to both.
void IndexEntry(std::int32_t entry) {
  const std::uint32_t mask = s_EntryIndexSize - 1;
  std::uint32_t slot = PathHash(s_EntryPaths[entry]) & mask;
  while (s_EntryIndex[slot] != 0) slot = (slot + 1) & mask;
  s_EntryIndex[slot] = entry + 1;
}

// Returns the entry number of a normalised path found on the disc, adding it.
std::int32_t AddEntry(const char* path) {
  const std::int32_t known = FindEntry(path);
  if (known != DVD_NO_ENTRY) return known;
  if (s_EntryCount == INT32_MAX - 1) OSPanic(__FILE__, __LINE__, "DVD: entry table full");
  if (s_EntryCount == s_EntryCapacity) {
    const std::int32_t capacity = s_EntryCapacity == 0 ? 256 : s_EntryCapacity * 2;
    void* grown = std::realloc(s_EntryPaths, sizeof(char*) * static_cast<std::size_t>(capacity));
    if (grown == nullptr) OSPanic(__FILE__, __LINE__, "DVD: out of memory for %d entries", capacity);
    s_EntryPaths = static_cast<char**>(grown);
    s_EntryCapacity = capacity;
  }
  // The table keeps its own copy, since callers pass a buffer on their stack; ClearEntries frees
  // it.
  char* copy = strdup(path);
  if (copy == nullptr) OSPanic(__FILE__, __LINE__, "DVD: out of memory for an entry");
  s_EntryPaths[s_EntryCount] = copy;
  const std::int32_t entry = s_EntryCount++;
  // The count already includes the new entry. The first entry gives 2 > 0 and makes 512 slots; the
  // 256th gives 512, which still fits; the 257th gives 514 and doubles the index to 1024.
  if (static_cast<std::uint32_t>(s_EntryCount) * 2 > s_EntryIndexSize) {
    const std::uint32_t size = s_EntryIndexSize == 0 ? 512 : s_EntryIndexSize * 2;
    // The old index can go before the new one exists, because it is rebuilt wholly from
    // s_EntryPaths.
    std::free(s_EntryIndex);
    s_EntryIndex = static_cast<std::int32_t*>(std::calloc(size, sizeof(std::int32_t)));
    if (s_EntryIndex == nullptr) OSPanic(__FILE__, __LINE__, "DVD: out of memory for the entry index");
    s_EntryIndexSize = size;
    // A slot depends on the mask, so a new size moves entries and all must be placed again. This
    // loop covers the new entry too, which is why only the other branch indexes it by itself.
    for (std::int32_t i = 0; i < s_EntryCount; ++i) IndexEntry(i);
  } else {
    IndexEntry(entry);
  }
  return entry;
}

// ---- the disc folder ---------------------------------------------------------------

void EnsureRoot() {
  // DVDSetRoot sets the flag even when it fails, so a refused folder is not quietly replaced by
  // the default one.
  if (s_RootChosen) return;
  char folder[PATH_MAX];
  if (!DVDFolderBesideExecutable(kDefaultDiscName, folder, sizeof folder)) {
    s_RootChosen = true;
    OSReport("DVD: cannot find the program's folder, so there is no default disc \"%s\"\n", kDefaultDiscName);
    return;
  }
  DVDSetRoot(folder);
}

// Opens a path the rule accepted; reports refusals, stays quiet for a missing file.
int OpenNormalised(const char* caller, const char* asked, const char* normalised) {
  // Lets files be opened without a DVDInit first. DVDFastOpen passes a path owned by the entry
  // table; choosing the default clears that table, but this can't free the path, as entries exist
  // only once a root was chosen.
  EnsureRoot();
  if (s_RootFd < 0) return -1;   // reported when the folder was set
  DVDConfinedResult result;
  const char* why = nullptr;
  const int fd = DVDOpenConfined(s_RootFd, normalised, O_RDONLY, 0, /*createFolders=*/false, &result, &why);
  if (fd < 0 && result == DVD_CONFINED_REFUSED) OSReport("%s: refused \"%s\": %s\n", caller, asked, why);
  return fd;
}

bool Normalise(const char* caller, const char* path, char* out) {
  const char* why = nullptr;
  if (DVDNormalisePath(path, out, DVD_PATH_MAX, &why)) return true;
  OSReport("%s: refused \"%s\": %s\n", caller, path != nullptr ? path : "(null)", why);
  return false;
}

// Fills info from a freshly opened file; refuses files the 32-bit length cannot hold.
bool FillInfo(const char* caller, const char* path, int fd, std::int32_t entry, DVDFileInfo* info) {
  struct stat st;
  // From here the descriptor belongs to this function: each failure closes it and leaves info as
  // it was, while success hands it to info, to be closed by DVDClose.
  if (fstat(fd, &st) != 0) {
    OSReport("%s: cannot read the size of \"%s\": %s\n", caller, path, std::strerror(errno));
    close(fd);
    return false;
  }
  // The limit is the signed maximum, because reads take signed 32-bit offsets and lengths:
  // 2147483647 bytes pass, 2147483648 do not.
  if (static_cast<std::uint64_t>(st.st_size) > INT32_MAX) {
    OSReport("%s: refused \"%s\": %lld bytes is more than a disc file can hold\n", caller, path,
             static_cast<long long>(st.st_size));
    close(fd);
    return false;
  }
  // Wipes the state of any earlier read, so callers first make sure that no read is queued on this
  // block.
  info->cb = DVDCommandBlock{};
  info->startAddr = 0;
  info->length = static_cast<std::uint32_t>(st.st_size);
  info->entrynum = entry;
  info->fd = fd;
  return true;
}

}  // namespace

// ---- start-up and the disc folder ---------------------------------------------------

void DVDInit() { EnsureRoot(); }

bool DVDSetRoot(const char* folder) {
  // The old disc is dropped before the new folder is tried, so a failure leaves no disc at all
  // rather than the former one. Files already open have their own descriptors and are not closed
  // here.
  s_RootChosen = true;
  if (s_RootFd >= 0) close(s_RootFd);
  s_RootFd = -1;
  s_Root[0] = '\0';
  ClearEntries();
  if (folder == nullptr || folder[0] == '\0') {
    OSReport("DVDSetRoot: no disc folder given\n");
    return false;
  }
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    OSReport("DVDSetRoot: cannot use \"%s\" as the disc: %s\n", folder, std::strerror(errno));
    return false;
  }
  // A name as long as the buffer is refused too, since the terminator needs the last byte; the
  // copy below relies on this.
  if (std::strlen(folder) >= sizeof s_Root) {
    OSReport("DVDSetRoot: the folder name \"%s\" is too long\n", folder);
    close(fd);
    return false;
  }
  std::strcpy(s_Root, folder);
  s_RootFd = fd;
  return true;
}

const DVDDiskID* DVDGetCurrentDiskID() {
  // Both discs carry the one game's codes.
  static const DVDDiskID s_DiskID = {{'G', 'M', 'D', 'E'}, {'7', 'Z'}, 0, 0};
  return &s_DiskID;
}

const char* DVDGetRoot() { return s_Root; }

// ---- entries and opening -------------------------------------------------------------

std::int32_t DVDConvertPathToEntrynum(const char* path) {
  char normalised[DVD_PATH_MAX];
  if (!Normalise("DVDConvertPathToEntrynum", path, normalised)) return DVD_NO_ENTRY;
  // A known path is answered without touching the disc, so its file may have gone since;
  // DVDFastOpen finds that out when it opens the entry.
  const std::int32_t known = FindEntry(normalised);
  if (known != DVD_NO_ENTRY) return known;
  const int fd = OpenNormalised("DVDConvertPathToEntrynum", path, normalised);
  if (fd < 0) return DVD_NO_ENTRY;
  // The open only proved that the file exists; a number is given to nothing that could not be
  // opened.
  close(fd);
  return AddEntry(normalised);
}

bool DVDFastOpen(std::int32_t entrynum, DVDFileInfo* info) {
  // Tested before anything else because FillInfo would overwrite the command block of the queued
  // read. The flag is read from the caller's info, which must therefore be initialised even before
  // its first open.
  if (info != nullptr && info->cb.queued) {
    OSReport("DVDFastOpen: refused entry %d: the file info still has a read queued\n", entrynum);
    return false;
  }
  if (info == nullptr || entrynum < 0 || entrynum >= s_EntryCount) {
    OSReport("DVDFastOpen: refused entry %d: %s\n", entrynum, info == nullptr ? "no file info" : "no such entry");
    return false;
  }
  const char* path = s_EntryPaths[entrynum];
  const int fd = OpenNormalised("DVDFastOpen", path, path);
  if (fd < 0) {
    OSReport("DVDFastOpen: entry %d (\"%s\") is no longer on the disc\n", entrynum, path);
    return false;
  }
  return FillInfo("DVDFastOpen", path, fd, entrynum, info);
}

bool DVDOpen(const char* path, DVDFileInfo* info) {
  if (info == nullptr) {
    OSReport("DVDOpen: refused \"%s\": no file info\n", path != nullptr ? path : "(null)");
    return false;
  }
  if (info->cb.queued) {
    OSReport("DVDOpen: refused \"%s\": the file info still has a read queued\n", path != nullptr ? path : "(null)");
    return false;
  }
  char normalised[DVD_PATH_MAX];
  if (!Normalise("DVDOpen", path, normalised)) return false;
  const int fd = OpenNormalised("DVDOpen", path, normalised);
  if (fd < 0) return false;
  // AddEntry runs before FillInfo, so a file refused for its size still gets an entry number. Two
  // spellings that normalise alike share one number.
  return FillInfo("DVDOpen", path, fd, AddEntry(normalised), info);
}

bool DVDClose(DVDFileInfo* info) {
  if (info == nullptr || info->fd < 0) {
    OSReport("DVDClose: the file is not open\n");
    return false;
  }
  // The cancel must come before the close: the system may give a closed descriptor's number to the
  // next file opened, and a read left queued would then hit that file.
  if (info->cb.queued) {
    OSReport("DVDClose: entry %d closed with a read of %u bytes at %u still queued: cancelled\n", info->entrynum,
             info->cb.length, info->cb.offset);
    DVDCancel(&info->cb);
  }
  close(info->fd);
  // Marks the info as closed, so a second DVDClose or a later DVDReadPrio is refused.
  info->fd = -1;
  info->cb.state = DVD_STATE_END;
  return true;
}

// ---- blocking reads ---------------------------------------------------------------------

std::int32_t DVDReadPrio(DVDFileInfo* info, void* addr, std::int32_t length, std::int32_t offset,
                         std::int32_t prio) {
  if (info == nullptr || info->fd < 0) {
    OSReport("DVDRead: refused: the file is not open\n");
    return -1;
  }
  // A null address is accepted for a read of zero bytes. With negatives refused here, the unsigned
  // casts below keep the values.
  if (length < 0 || offset < 0 || (addr == nullptr && length > 0)) {
    OSReport("DVDRead: refused a read of %d bytes at %d into %p of entry %d\n", length, offset, addr,
             info->entrynum);
    return -1;
  }
  // A blocking read uses the same command block as a queued one and would overwrite its offset,
  // length and address.
  if (info->cb.queued) {
    OSReport("DVDRead: refused a read of entry %d: an asynchronous read of it is still queued\n", info->entrynum);
    return -1;
  }
  DVDCommandBlock& cb = info->cb;
  cb.state = DVD_STATE_BUSY;
  cb.offset = static_cast<std::uint32_t>(offset);
  cb.length = static_cast<std::uint32_t>(length);
  cb.addr = addr;
  if (!DVDReadFullyAt(info->fd, addr, cb.length, cb.offset, &cb.transferredSize)) {
    OSReport("DVDRead: read of %u bytes at %u of entry %d failed: %s\n", cb.length, cb.offset, info->entrynum,
             std::strerror(errno));
    cb.state = DVD_STATE_END;
    return -1;
  }
  cb.state = DVD_STATE_END;
  // The result is the count that DVDReadFullyAt stored, while -1 stands for a refusal or a failed
  // read. The state is back to DVD_STATE_END on both ways out.
  return static_cast<std::int32_t>(cb.transferredSize);
}

std::int32_t DVDRead(DVDFileInfo* info, void* addr, std::int32_t length, std::int32_t offset) {
  return DVDReadPrio(info, addr, length, offset, DVD_PRIO_DEFAULT);
}
