// sdk/dvd: the one path rule shared by the disc, the host folder and the disc
// builder, the confined opening of a rule-conforming path below a root folder, and
// the whole-length read that the blocking and queued disc reads share.
//
// The rule: "\" becomes "/", every leading "/" is dropped, 'A'..'Z' are lowered;
// empty paths, empty segments ("a//b", "a/"), "." and ".." segments and paths
// longer than the output are refused.  The builder stores every file under the
// normalised form of the path the game opens, and the readers look up exactly that.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -----------------------------------------------------------------

// Bytes of a normalised path, terminator included; callers size their buffers with it.
constexpr std::size_t DVD_PATH_MAX = 256;

// ---- enums ------------------------------------------------------------------------

enum DVDConfinedResult {
  DVD_CONFINED_OK,        // opened
  DVD_CONFINED_MISSING,   // a plain missing file or folder: the caller stays quiet
  DVD_CONFINED_REFUSED,   // a link, a non-regular file or a system error: the caller reports it
};

// ---- the path rule ------------------------------------------------------------------

// Writes the normalised form of in to out (cap bytes, terminator included).  Returns
// false for a refused path; then *why (when given) names the reason and out holds
// an empty text when cap allows.
bool DVDNormalisePath(const char* in, char* out, std::size_t cap, const char** why = nullptr);

// ---- confined opening -------------------------------------------------------------

// Opens the folder holding the last segment of a normalised path, walking each
// folder below rootFd with O_NOFOLLOW, so no symbolic link is ever passed and the
// walk cannot leave the root.  With createFolders, missing folders are made (0755).
// Returns an fd the caller closes and sets *leaf to the last segment; -1 otherwise.
int DVDOpenParentConfined(int rootFd, const char* normalised, bool createFolders, const char** leaf,
                          DVDConfinedResult* result, const char** why);

// Opens a normalised path below rootFd with the given open flags (and mode for
// O_CREAT), after the confined walk above; the last segment must be a regular file
// and is never a link.  Returns the fd, or -1 with *result and *why set.
int DVDOpenConfined(int rootFd, const char* normalised, int flags, unsigned mode, bool createFolders,
                    DVDConfinedResult* result, const char** why);

// ---- reading ------------------------------------------------------------------------

// Reads length bytes at offset of fd into dest, retrying interrupted reads and
// stopping short at the end of the file; *transferred counts the bytes read so far.
// Returns false on a read error, with errno set and *transferred what came before it.
bool DVDReadFullyAt(int fd, void* dest, std::uint32_t length, std::uint32_t offset, std::uint32_t* transferred);

// ---- program folder -----------------------------------------------------------------

// Writes the folder of the running executable (found through /proc/self/exe) and
// a "/" and name after it, so the disc and the host folder are found beside the
// program.  Returns false when the executable cannot be found or out is too small.
bool DVDFolderBesideExecutable(const char* name, char* out, std::size_t cap);
