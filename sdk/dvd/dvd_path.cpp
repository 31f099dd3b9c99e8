// The path rule, the confined walk below a root folder and the whole-length read.
#include "sdk/dvd/dvd_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Reasons that name a segment are formatted here; the caller prints them at once.
thread_local char s_Why[DVD_PATH_MAX + 64];

// Keeps only the pointer, so the text must outlive the call: a literal, s_Why or strerror's own
// buffer. A null why means the caller wants no reason.
const char* SetWhy(const char** why, const char* text) {
  if (why != nullptr) *why = text;
  return text;
}

// Each call overwrites s_Why, so a reason lasts only until the next one formatted on the same
// thread.
const char* SetWhySegment(const char** why, const char* segment, const char* what) {
  std::snprintf(s_Why, sizeof s_Why, "\"%s\" %s", segment, what);
  return SetWhy(why, s_Why);
}

// A refused path leaves an empty text behind, so a careless caller opens nothing.
bool Refuse(char* out, std::size_t cap, const char** why, const char* text) {
  if (out != nullptr && cap > 0) out[0] = '\0';
  SetWhy(why, text);
  return false;
}

void SetResult(DVDConfinedResult* result, DVDConfinedResult value) {
  if (result != nullptr) *result = value;
}

// A failed open of a segment: tells a plain absence from a refusal.
DVDConfinedResult Classify(int dirFd, const char* segment, int error, bool wantFolder, bool creating,
                           const char** why) {
  // error comes in as a value because the fstatat below may change errno. A missing result leaves
  // why untouched, so callers must look at the result before using the reason.
  struct stat st;
  if (error == ENOENT) return DVD_CONFINED_MISSING;
  // Asked before the ENOTDIR test: a link standing where a folder is wanted can fail with that
  // same error, and would otherwise pass for a missing file.
  if (fstatat(dirFd, segment, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    SetWhySegment(why, segment, "is a symbolic link");
    return DVD_CONFINED_REFUSED;
  }
  if (error == ENOTDIR && wantFolder) {
    // "a/b" where "a" is a file: nothing of that name is on the disc.
    if (!creating) return DVD_CONFINED_MISSING;
    SetWhySegment(why, segment, "is not a folder");
    return DVD_CONFINED_REFUSED;
  }
  if (error == EISDIR) {
    SetWhySegment(why, segment, "is a folder");
    return DVD_CONFINED_REFUSED;
  }
  SetWhySegment(why, segment, std::strerror(error));
  return DVD_CONFINED_REFUSED;
}

// O_NOFOLLOW guards only the last component of a path, so this must be given one segment at a
// time.
int OpenFolder(int dirFd, const char* segment) {
  int fd;
  do {
    fd = openat(dirFd, segment, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

// ---- the path rule ------------------------------------------------------------------

bool DVDNormalisePath(const char* in, char* out, std::size_t cap, const char** why) {
  if (in == nullptr) return Refuse(out, cap, why, "no path given");
  if (out == nullptr || cap == 0) return Refuse(out, cap, why, "no room for the path");

  // Leading separators are dropped, but a doubled or trailing one is refused: "/Data\Map.BIN"
  // becomes "data/map.bin", while "data/" ends on an empty segment.
  const char* p = in;
  while (*p == '/' || *p == '\\') ++p;

  std::size_t length = 0;
  std::size_t segmentStart = 0;
  for (;; ++p) {
    const bool end = (*p == '\0');
    const bool separator = (*p == '/' || *p == '\\');
    if (end || separator) {
      // The finished segment is measured in out, before its separator is written there.
      const std::size_t segmentLength = length - segmentStart;
      const char* segment = out + segmentStart;
      if (segmentLength == 0) {
        return Refuse(out, cap, why, length == 0 ? "the path is empty" : "the path has an empty segment");
      }
      if ((segmentLength == 1 && segment[0] == '.') ||
          (segmentLength == 2 && segment[0] == '.' && segment[1] == '.')) {
        return Refuse(out, cap, why, "the path has a \".\" or \"..\" segment");
      }
      if (end) break;
      // One past length, because the '/' is stored at out[length] just below.
      segmentStart = length + 1;
    }
    // Keeps a byte for the terminator: a cap of 4 takes "abc" and refuses a fourth character.
    if (length + 1 >= cap) return Refuse(out, cap, why, "the path is too long");
    char c = separator ? '/' : *p;
    // Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
    out[length++] = c;
  }
  out[length] = '\0';
  return true;
}

// ---- confined opening -------------------------------------------------------------

int DVDOpenParentConfined(int rootFd, const char* normalised, bool createFolders, const char** leaf,
                          DVDConfinedResult* result, const char** why) {
  // Set first so that each early return below already counts as a refusal; only Classify's answer
  // or success replaces it.
  SetResult(result, DVD_CONFINED_REFUSED);
  if (rootFd < 0) {
    SetWhy(why, "no root folder");
    return -1;
  }
  // The walk closes each folder as it leaves it, so it starts from a duplicate and the caller's
  // rootFd stays open.
  int current = fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
  if (current < 0) {
    SetWhy(why, std::strerror(errno));
    return -1;
  }
  char segment[DVD_PATH_MAX];
  const char* p = normalised;
  // For "data/map/a.bin" this opens "data", then "map" inside it, and stops with p at "a.bin".
  // Without a slash the duplicate of the root is itself the parent.
  for (const char* slash = std::strchr(p, '/'); slash != nullptr; slash = std::strchr(p, '/')) {
    const std::size_t n = static_cast<std::size_t>(slash - p);
    if (n == 0 || n >= sizeof segment) {
      close(current);
      SetWhy(why, "the path does not follow the path rule");
      return -1;
    }
    std::memcpy(segment, p, n);
    segment[n] = '\0';
    int next = OpenFolder(current, segment);
    if (next < 0 && errno == ENOENT && createFolders) {
      // EEXIST is accepted because the folder may have appeared since the failed open; the second
      // OpenFolder decides whether it is usable.
      if (mkdirat(current, segment, 0755) != 0 && errno != EEXIST) {
        const int error = errno;
        close(current);
        SetWhySegment(why, segment, std::strerror(error));
        return -1;
      }
      next = OpenFolder(current, segment);
    }
    if (next < 0) {
      // Must come before the close: Classify examines the segment through current, and close could
      // change errno.
      const DVDConfinedResult r =
          Classify(current, segment, errno, /*wantFolder=*/true, /*creating=*/createFolders, why);
      close(current);
      SetResult(result, r);
      return -1;
    }
    close(current);
    current = next;
    p = slash + 1;
  }
  if (*p == '\0') {
    close(current);
    SetWhy(why, "the path does not follow the path rule");
    return -1;
  }
  *leaf = p;
  // leaf points into normalised rather than at a copy, so that text must stay alive; the caller
  // has to close the returned folder.
  SetResult(result, DVD_CONFINED_OK);
  return current;
}

int DVDOpenConfined(int rootFd, const char* normalised, int flags, unsigned mode, bool createFolders,
                    DVDConfinedResult* result, const char** why) {
  const char* leaf = nullptr;
  const int folder = DVDOpenParentConfined(rootFd, normalised, createFolders, &leaf, result, why);
  if (folder < 0) return -1;

  // O_NONBLOCK keeps a FIFO planted in the folder from hanging the open; the
  // regular-file test below refuses it.
  int fd;
  do {
    fd = openat(folder, leaf, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetResult(result, Classify(folder, leaf, errno, /*wantFolder=*/false, /*creating=*/false, why));
    close(folder);
    return -1;
  }
  close(folder);

  struct stat st;
  // Tests the opened descriptor, not the name, so the answer holds even if the name is replaced
  // meanwhile. A folder opened read-only is also caught here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    SetWhySegment(why, leaf, "is not a regular file");
    SetResult(result, DVD_CONFINED_REFUSED);
    return -1;
  }
  // O_NONBLOCK was needed only for the open, so it is taken off before the caller gets the
  // descriptor.
  const int fileFlags = fcntl(fd, F_GETFL);
  if (fileFlags >= 0) fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
  SetResult(result, DVD_CONFINED_OK);
  return fd;
}

// ---- reading ------------------------------------------------------------------------

bool DVDReadFullyAt(int fd, void* dest, std::uint32_t length, std::uint32_t offset, std::uint32_t* transferred) {
  char* to = static_cast<char*>(dest);
  *transferred = 0;
  // pread may return less than asked, so it repeats until done. Asking 64 bytes at 64 of a
  // 100-byte file gives 36, then 0, and returns true with 36 transferred. On failure errno is left
  // for the caller to report.
  while (*transferred < length) {
    const ssize_t n = pread(fd, to + *transferred, length - *transferred, static_cast<off_t>(offset) + *transferred);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;   // the end of the file: the read comes back short
    *transferred += static_cast<std::uint32_t>(n);
  }
  return true;
}

// ---- program folder -----------------------------------------------------------------

bool DVDFolderBesideExecutable(const char* name, char* out, std::size_t cap) {
  char exe[4096];
  // readlink adds no terminator, hence the byte held back for it.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  exe[n] = '\0';
  char* slash = std::strrchr(exe, '/');
  if (slash == nullptr) return false;
  *slash = '\0';
  const int written = std::snprintf(out, cap, "%s/%s", exe, name);
  // snprintf returns the length it needed, so a value of cap or more means the path was cut short.
  return written > 0 && static_cast<std::size_t>(written) < cap;
}
