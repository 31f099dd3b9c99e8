// sdk/hostio: the development host's file streams, over a writable folder.  The
// development program reads its ini files there and writes its debug files and
// screenshots there.  Paths follow the disc's path rule (sdk/dvd/dvd_path.h) and
// can never leave the folder: symbolic links are refused.
//
// The default folder is "host" beside the executable; the command line may set
// another.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- enums ------------------------------------------------------------------------

enum HostIOMode {
  HOSTIO_READ,     // an existing file, from its start
  HOSTIO_WRITE,    // created, or emptied when it exists
  HOSTIO_APPEND,   // created when missing; every write goes to the end
};

enum HostIOWhence {
  HOSTIO_SEEK_SET,
  HOSTIO_SEEK_CUR,
  HOSTIO_SEEK_END,
};

// ---- structs ---------------------------------------------------------------------

struct HostIOFile;   // an open host file; only this library looks inside

// ---- the host folder ----------------------------------------------------------------

// Makes folder the host folder.  False (reported) when it cannot be opened; the
// library then has no host folder and every open fails.
bool HostIOSetRoot(const char* folder);

// The folder in use, or an empty text when there is none.
const char* HostIOGetRoot();

// ---- opening and closing --------------------------------------------------------------

// Opens a file in the given mode; null when the file is missing in read mode
// (quietly), or when the path is refused or the file cannot be made (reported).
HostIOFile* HostIOOpen(const char* path, HostIOMode mode);

// Opens a file for reading the way a development host serves the game's data:
// from the host folder when it is there, else from the disc folder (sdk/dvd), so
// the development program sees the disc with the host's own files on top.  The
// same path rule and confinement hold in both folders.  Null when the file is in
// neither (quietly) or a path is refused in either (reported: a refusal in the
// host folder does not fall through to the disc).
HostIOFile* HostIOOpenOverDisc(const char* path);

// Closes the file; null is ignored.
void HostIOClose(HostIOFile* file);

// ---- reading and writing ------------------------------------------------------------------

// Reads up to size bytes at the file's position; returns the bytes read (0 at the
// end), or -1 on error (reported).
std::int64_t HostIORead(HostIOFile* file, void* buffer, std::size_t size);

// Writes size bytes at the file's position (at the end in append mode); returns
// size, or -1 when not all could be written (reported).
std::int64_t HostIOWrite(HostIOFile* file, const void* buffer, std::size_t size);

// ---- position and size -----------------------------------------------------------------------

// Moves the file's position; false (reported) for a position before the start.
bool HostIOSeek(HostIOFile* file, std::int64_t offset, HostIOWhence whence);

// The file's position, or -1 on error.
std::int64_t HostIOTell(HostIOFile* file);

// The file's size in bytes, or -1 on error; the position does not move.
std::int64_t HostIOSize(HostIOFile* file);

// ---- folder queries -------------------------------------------------------------------------

// True when path names a file or a folder inside the host folder.
bool HostIOExists(const char* path);

// Makes every folder on the way to the file path (not the last segment itself),
// inside the host folder.  False (reported) when a segment is a link or a file.
bool HostIOMakeDirs(const char* path);
