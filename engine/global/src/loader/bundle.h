// Bundle archives: one file on the disc holding many members, found by the hash
// of their path.  The front end's resource, image and font bundles are bundles.
//
// The file (all fields unsigned 32-bit, big-endian): a 16-byte header, a
// directory of 12-byte entries at nDirectoryOffsetInSectors, and the members,
// each at its own sector.  Every position is in sectors of nSectorSize bytes.  A
// member's name is hashed lower-cased with every '\' turned into '/'; when two
// entries carry one hash the earlier wins.
#pragma once

#include "engine/global/src/core/types.h"

class tzFile;

// ---- constants -------------------------------------------------------------------

// Room for a member name and its terminator: names must be shorter.
constexpr u32 BUNDLE_NAME_MAX = 256;
constexpr u32 BUNDLE_HEADER_SIZE = 16;
constexpr u32 BUNDLE_ENTRY_SIZE = 12;
// The alignment of the header and directory blocks (the device's unit).
constexpr u32 BUNDLE_BLOCK_ALIGNMENT = 32;

// ---- structs ---------------------------------------------------------------------

// The header, in this host's byte order once read.
struct BundleFileHeader {
  u32 nSectorSize;                 // bytes per sector
  u32 nNumFiles;                   // members and directory entries
  u32 nDirectoryOffsetInSectors;   // where the directory starts
  u32 nDataOffsetInSectors;        // where the member data starts (not used by the reader)
};
static_assert(sizeof(BundleFileHeader) == BUNDLE_HEADER_SIZE, "the header is 16 bytes on the disc");

// One directory entry, in this host's byte order once read.
struct BundleFileDirectoryEntry {
  u32 nHash;     // tzStringHash of the lower-cased, slash-separated member path
  u32 nSector;   // the member's start, in sectors from the start of the bundle
  u32 nSize;     // the member's length in bytes
};
static_assert(sizeof(BundleFileDirectoryEntry) == BUNDLE_ENTRY_SIZE, "an entry is 12 bytes on the disc");

// The completion of a queued member read: the address just past the data, the
// size read and the caller's parameter.
typedef void (*BundleReadCallback)(void* end, unsigned long size, unsigned long userParam);
// An open callback; kept for the layout, no operation uses it.
typedef void (*BundleOpenCallback)(bool opened, unsigned long userParam);

// ---- classes ------------------------------------------------------------------------

class BundleFile {
public:
  // Closed, with the header block allocated and zeroed.
  BundleFile();
  // Closes and frees the header block.
  ~BundleFile();
  BundleFile(const BundleFile&) = delete;
  BundleFile& operator=(const BundleFile&) = delete;

  // opening

  // Opens the bundle and reads its header and directory (closing a bundle that
  // was open first).  False when the file is missing, or (reported) when its
  // header and directory do not fit the file; the bundle is then closed.
  bool Open(const char* path);
  // Closes the file and frees the directory; the header block stays for a later
  // Open.  Waits for a queued read still in flight (reported).
  void Close();

  // lookups

  // Copies the named member's entry into out.  False, out untouched, when the
  // member is missing (with reportMissing, the engine's silent error line) or the
  // name is 256 characters or longer (reported).
  bool GetFileInfo(const char* name, BundleFileDirectoryEntry* out, bool reportMissing);
  // The same for a hash already computed.
  bool GetFileInfo(unsigned long hash, BundleFileDirectoryEntry* out, bool reportMissing);
  // The index-th directory entry; false, out untouched, when index >= nNumFiles.
  bool GetFileInfoByIndex(unsigned long index, BundleFileDirectoryEntry* out);

  // blocking reads

  // Reads the whole member into buffer, which must hold size bytes: a member
  // larger than size is cut to size (reported).  False when the member is missing
  // or was cut.
  bool ReadFile(const char* name, void* buffer, unsigned long size);
  bool ReadFile(unsigned long hash, void* buffer, unsigned long size);
  // The same for the index-th entry; false (reported) when index >= nNumFiles.
  bool ReadFileByIndex(unsigned long index, void* buffer, unsigned long size);
  // Reads the whole member (nSize bytes): the caller sized the buffer with
  // GetFileInfo.  False when the member is missing.
  bool LoadFile(const char* name, void* buffer);

  // queued reads

  // Queues a read of size bytes (the caller's size, whatever the member's) from
  // the member's start; callback(end of the data, size, userParam) comes from the
  // file service step.  One read per bundle at a time: false (reported) while one
  // is in flight, and false when the member is missing or the queue is full.
  bool ReadFileAsync(const char* name, void* buffer, unsigned long size, BundleReadCallback callback,
                     unsigned long userParam);
  bool ReadFileAsync(unsigned long hash, void* buffer, unsigned long size, BundleReadCallback callback,
                     unsigned long userParam);

  // The name hash the directory stores: name lower-cased ('A' to 'Z'), every '\'
  // made '/'.  False (reported) for a name of 256 characters or more.
  static bool HashName(const char* name, u32* hash);

  tzFile* m_pFile;
  BundleOpenCallback m_pOpenCallback;
  unsigned long m_openUserParam;
  BundleReadCallback m_pReadCallback;
  unsigned long m_readUserParam;
  BundleFileHeader* m_pHeader;
  BundleFileDirectoryEntry* m_pDirectory;

private:
  const BundleFileDirectoryEntry* Find(unsigned long hash) const;
  bool ReadEntry(const BundleFileDirectoryEntry& entry, void* buffer, unsigned long size, const char* caller);
  bool SeekToMember(const BundleFileDirectoryEntry& entry, const char* caller);
  static void cbFileReadAsyncCallback(tzFile* file, void* end, unsigned size, unsigned long param);
};
