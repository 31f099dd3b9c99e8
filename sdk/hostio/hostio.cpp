// The host folder's file streams: confined opening, reads and writes on plain
// file descriptors.
//
// Handles come from C-library memory, never from the engine's heaps: the host
// link is not the game's to account for.
#include "sdk/hostio/hostio.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sdk/dvd/dvd.h"
#include "sdk/dvd/dvd_path.h"
#include "sdk/os/os.h"

// Serves file streams below one host folder, held as an open directory descriptor from which the
// path lookups start. A path is normalised first, then the root is settled if no call has done so
// yet, and the confined open walks down from it. The descriptor that comes back is wrapped in a
// malloc'd handle, which HostIOClose closes and frees. Reads, writes and moves check the handle
// and then work straight on the descriptor, with no buffer in between. Opening for writing makes
// no folders, so HostIOMakeDirs has to run first when they may be missing.
struct HostIOFile {
  int fd;
  HostIOMode mode;
  char path[DVD_PATH_MAX];   // normalised, for messages
};

namespace {

constexpr const char* kDefaultHostName = "host";

// -1 means there is no host folder. HostIOSetRoot keeps this and s_Root in step: either both are
// set or the text is empty.
int s_RootFd = -1;
char s_Root[PATH_MAX] = "";
// Records that a choice was made, not that it worked. After a failed HostIOSetRoot the default
// folder is therefore not tried in its place.
bool s_RootChosen = false;

// Settles the default folder on first need. HostIOSetRoot raises the flag itself; the failure path
// here raises it by hand, so the message appears once and the search is not repeated.
void EnsureRoot() {
  if (s_RootChosen) return;
  char folder[PATH_MAX];
  if (!DVDFolderBesideExecutable(kDefaultHostName, folder, sizeof folder)) {
    s_RootChosen = true;
    OSReport("HostIO: cannot find the program's folder, so there is no default host folder \"%s\"\n",
             kDefaultHostName);
    return;
  }
  HostIOSetRoot(folder);
}

const char* Shown(const char* path) { return path != nullptr ? path : "(null)"; }

// out must hold DVD_PATH_MAX bytes, since that size is passed on without a check. For example
// "\Debug\Shot.TGA" comes out as "debug/shot.tga".
bool Normalise(const char* caller, const char* path, char* out) {
  const char* why = nullptr;
  if (DVDNormalisePath(path, out, DVD_PATH_MAX, &why)) return true;
  OSReport("%s: refused \"%s\": %s\n", caller, Shown(path), why);
  return false;
}

bool CheckFile(const char* caller, const HostIOFile* file) {
  if (file != nullptr && file->fd >= 0) return true;
  OSReport("%s: the file is not open\n", caller);
  return false;
}

const char* ModeName(HostIOMode mode) {
  switch (mode) {
    case HOSTIO_READ: return "read";
    case HOSTIO_WRITE: return "write";
    case HOSTIO_APPEND: return "append";
  }
  // Reached only by a value outside the enum, so messages still have text to print.
  return "?";
}

}  // namespace

// ---- the host folder ----------------------------------------------------------------

bool HostIOSetRoot(const char* folder) {
  s_RootChosen = true;
  // The old folder is given up before the new one is tested, so a failed call leaves no host
  // folder rather than the earlier one. Files already open keep their own descriptors and are not
  // affected.
  if (s_RootFd >= 0) close(s_RootFd);
  s_RootFd = -1;
  s_Root[0] = '\0';
  if (folder == nullptr || folder[0] == '\0') {
    OSReport("HostIOSetRoot: no host folder given\n");
    return false;
  }
  // A length equal to the array size is refused too, because the strcpy below also writes the
  // terminator.
  if (std::strlen(folder) >= sizeof s_Root) {
    OSReport("HostIOSetRoot: the folder name \"%s\" is too long\n", folder);
    return false;
  }
  // O_DIRECTORY makes a plain file fail here instead of at the first lookup. The root itself may
  // be reached through a symbolic link; the refusal of links applies to the walk below it.
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    OSReport("HostIOSetRoot: cannot use \"%s\" as the host folder: %s\n", folder, std::strerror(errno));
    return false;
  }
  std::strcpy(s_Root, folder);
  s_RootFd = fd;
  return true;
}

// Does not settle the default folder: the text stays empty until HostIOSetRoot has succeeded,
// directly or through EnsureRoot.
const char* HostIOGetRoot() { return s_Root; }

// ---- opening and closing --------------------------------------------------------------

HostIOFile* HostIOOpen(const char* path, HostIOMode mode) {
  char normalised[DVD_PATH_MAX];
  if (!Normalise("HostIOOpen", path, normalised)) return nullptr;
  int flags = 0;
  switch (mode) {
    case HOSTIO_READ: flags = O_RDONLY; break;
    // O_TRUNC empties an existing file at the open, before the first write. Append leaves the
    // contents and lets the system place each write at the end.
    case HOSTIO_WRITE: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case HOSTIO_APPEND: flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default:
      OSReport("HostIOOpen: refused \"%s\": unknown mode %d\n", path, static_cast<int>(mode));
      return nullptr;
  }
  EnsureRoot();
  if (s_RootFd < 0) {
    // A reader probing for an optional file is told by the null alone; a lost
    // write is worth a line.
    if (mode != HOSTIO_READ) OSReport("HostIOOpen: cannot write \"%s\": there is no host folder\n", path);
    return nullptr;
  }
  DVDConfinedResult result;
  const char* why = nullptr;
  // The mode 0644 matters only when O_CREAT makes the file, and the process umask still narrows
  // it.
  const int fd = DVDOpenConfined(s_RootFd, normalised, flags, 0644, /*createFolders=*/false, &result, &why);
  if (fd < 0) {
    if (result == DVD_CONFINED_REFUSED) {
      OSReport("HostIOOpen: refused \"%s\" for %s: %s\n", path, ModeName(mode), why);
    } else if (mode != HOSTIO_READ) {
      // The write modes create a missing file themselves, so a "missing" result here can only
      // concern a folder above it. In read mode the same result is an ordinary absent file and
      // stays quiet.
      OSReport("HostIOOpen: cannot %s \"%s\": a folder on its path is missing\n", ModeName(mode), path);
    }
    return nullptr;
  }
  HostIOFile* file = static_cast<HostIOFile*>(std::malloc(sizeof(HostIOFile)));
  if (file == nullptr) OSPanic(__FILE__, __LINE__, "HostIOOpen: out of memory for a handle");
  file->fd = fd;
  file->mode = mode;
  // Fits without a check, as both arrays are DVD_PATH_MAX bytes.
  std::strcpy(file->path, normalised);
  return file;
}

HostIOFile* HostIOOpenOverDisc(const char* path) {
  char normalised[DVD_PATH_MAX];
  if (!Normalise("HostIOOpenOverDisc", path, normalised)) return nullptr;
  EnsureRoot();
  // Stays -1 when there is no host folder or the file is not in it; both cases go on to the disc.
  int fd = -1;
  if (s_RootFd >= 0) {
    DVDConfinedResult result;
    const char* why = nullptr;
    fd = DVDOpenConfined(s_RootFd, normalised, O_RDONLY, 0, /*createFolders=*/false, &result, &why);
    // Only a missing file may fall through. A refused one ends the call, so a link in the host
    // folder is not silently replaced by the disc's file.
    if (fd < 0 && result == DVD_CONFINED_REFUSED) {
      OSReport("HostIOOpenOverDisc: refused \"%s\" in the host folder: %s\n", path, why);
      return nullptr;
    }
  }
  if (fd < 0) {
    // The disc library opens it under its own rules and reports its refusals;
    // the descriptor becomes this handle's.
    DVDFileInfo info;
    if (!DVDOpen(path, &info)) return nullptr;
    fd = info.fd;
  }
  HostIOFile* file = static_cast<HostIOFile*>(std::malloc(sizeof(HostIOFile)));
  if (file == nullptr) OSPanic(__FILE__, __LINE__, "HostIOOpenOverDisc: out of memory for a handle");
  file->fd = fd;
  file->mode = HOSTIO_READ;
  std::strcpy(file->path, normalised);
  return file;
}

void HostIOClose(HostIOFile* file) {
  if (file == nullptr) return;
  // close runs in every mode, but its failure is reported only for writers, since a delayed write
  // error can first show up here. The handle is freed either way.
  if (file->fd >= 0 && close(file->fd) != 0 && file->mode != HOSTIO_READ) {
    OSReport("HostIOClose: \"%s\" may not be complete: %s\n", file->path, std::strerror(errno));
  }
  std::free(file);
}

// ---- reading and writing ------------------------------------------------------------------

std::int64_t HostIORead(HostIOFile* file, void* buffer, std::size_t size) {
  if (!CheckFile("HostIORead", file)) return -1;
  if (file->mode != HOSTIO_READ) {
    OSReport("HostIORead: refused: \"%s\" is open for %s\n", file->path, ModeName(file->mode));
    return -1;
  }
  std::size_t done = 0;
  char* dest = static_cast<char*>(buffer);
  // One read may return less than asked, so the loop goes on until size bytes or the end of the
  // file. With 600 bytes left and size 1000, it gets 600, then 0, and returns 600. An error
  // returns -1 even if earlier rounds filled part of the buffer.
  while (done < size) {
    const ssize_t n = read(file->fd, dest + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      OSReport("HostIORead: reading \"%s\" failed: %s\n", file->path, std::strerror(errno));
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t HostIOWrite(HostIOFile* file, const void* buffer, std::size_t size) {
  if (!CheckFile("HostIOWrite", file)) return -1;
  if (file->mode == HOSTIO_READ) {
    OSReport("HostIOWrite: refused: \"%s\" is open for read\n", file->path);
    return -1;
  }
  std::size_t done = 0;
  const char* src = static_cast<const char*>(buffer);
  while (done < size) {
    const ssize_t n = write(file->fd, src + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure as well; otherwise a write that makes no progress would loop forever.
    // Bytes written in earlier rounds stay in the file although the result is -1.
    if (n <= 0) {
      OSReport("HostIOWrite: writing \"%s\" failed after %zu of %zu bytes: %s\n", file->path, done, size,
               n < 0 ? std::strerror(errno) : "nothing written");
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

// ---- position and size -----------------------------------------------------------------------

bool HostIOSeek(HostIOFile* file, std::int64_t offset, HostIOWhence whence) {
  if (!CheckFile("HostIOSeek", file)) return false;
  int how;
  switch (whence) {
    case HOSTIO_SEEK_SET: how = SEEK_SET; break;
    case HOSTIO_SEEK_CUR: how = SEEK_CUR; break;
    case HOSTIO_SEEK_END: how = SEEK_END; break;
    default:
      OSReport("HostIOSeek: refused: unknown origin %d\n", static_cast<int>(whence));
      return false;
  }
  // A position past the end is accepted by lseek and does not change the size by itself.
  if (lseek(file->fd, static_cast<off_t>(offset), how) < 0) {
    OSReport("HostIOSeek: cannot move to %lld from origin %d in \"%s\": %s\n", static_cast<long long>(offset),
             static_cast<int>(whence), file->path, std::strerror(errno));
    return false;
  }
  return true;
}

std::int64_t HostIOTell(HostIOFile* file) {
  if (!CheckFile("HostIOTell", file)) return -1;
  // Moving by 0 from the current position returns the position and leaves it where it is.
  return static_cast<std::int64_t>(lseek(file->fd, 0, SEEK_CUR));
}

std::int64_t HostIOSize(HostIOFile* file) {
  if (!CheckFile("HostIOSize", file)) return -1;
  struct stat st;
  if (fstat(file->fd, &st) != 0) {
    OSReport("HostIOSize: cannot read the size of \"%s\": %s\n", file->path, std::strerror(errno));
    return -1;
  }
  return static_cast<std::int64_t>(st.st_size);
}

// ---- folder queries -------------------------------------------------------------------------

bool HostIOExists(const char* path) {
  char normalised[DVD_PATH_MAX];
  if (!Normalise("HostIOExists", path, normalised)) return false;
  EnsureRoot();
  if (s_RootFd < 0) return false;
  DVDConfinedResult result;
  const char* why = nullptr;
  const char* leaf = nullptr;
  const int folder = DVDOpenParentConfined(s_RootFd, normalised, /*createFolders=*/false, &leaf, &result, &why);
  if (folder < 0) {
    if (result == DVD_CONFINED_REFUSED) OSReport("HostIOExists: refused \"%s\": %s\n", path, why);
    return false;
  }
  struct stat st;
  // The last segment is examined without following it, so a link is seen as a link and refused
  // below, whatever it points to.
  const bool found = fstatat(folder, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0;
  close(folder);
  if (found && S_ISLNK(st.st_mode)) {
    OSReport("HostIOExists: refused \"%s\": \"%s\" is a symbolic link\n", path, leaf);
    return false;
  }
  // Sockets, pipes and devices count as not existing.
  return found && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

bool HostIOMakeDirs(const char* path) {
  char normalised[DVD_PATH_MAX];
  if (!Normalise("HostIOMakeDirs", path, normalised)) return false;
  EnsureRoot();
  if (s_RootFd < 0) {
    OSReport("HostIOMakeDirs: cannot make the folders of \"%s\": there is no host folder\n", path);
    return false;
  }
  DVDConfinedResult result;
  const char* why = nullptr;
  const char* leaf = nullptr;
  // For "debug/shots/a.tga" this makes "debug" and "debug/shots" but not "a.tga". The descriptor
  // is of no further use and is closed at once.
  const int folder = DVDOpenParentConfined(s_RootFd, normalised, /*createFolders=*/true, &leaf, &result, &why);
  if (folder < 0) {
    OSReport("HostIOMakeDirs: refused \"%s\": %s\n", path, why != nullptr ? why : "cannot make a folder");
    return false;
  }
  close(folder);
  return true;
}
