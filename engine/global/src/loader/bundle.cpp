// Bundle archives: opening, name lookup, blocking and queued member reads.
#include "engine/global/src/loader/bundle.h"

#include <cstdint>
#include <cstring>

#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"

namespace {

// The directory and header arrive big-endian; they are turned into this host's
// order in place, once, right after the read.
void SwapWordsInPlace(void* block, std::size_t words) {
  // Works on whole 32-bit words, so the block must consist of nothing else. The bytes 00 00 08 00
  // read as 2048 afterwards.
  u8* p = static_cast<u8*>(block);
  for (std::size_t i = 0; i < words; ++i, p += sizeof(u32)) {
    u32 word;
    std::memcpy(&word, p, sizeof word);
    u32 swapped;
    tzSwapEndian(word, &swapped);
    std::memcpy(p, &swapped, sizeof swapped);
  }
}

// Prints the hash as a signed decimal, so ffffffff appears as -1. With the flag false, a caller
// can probe for a member silently.
void ReportMissing(unsigned long hash, bool reportMissing) {
  if (reportMissing) tzPrintf("ERROR: Failed to find file with hash ID: %d\n", static_cast<int>(hash));
}

}  // namespace

// ---- construction -------------------------------------------------------------------

BundleFile::BundleFile()
    : m_pFile(nullptr),
      m_pOpenCallback(nullptr),
      m_openUserParam(0),
      m_pReadCallback(nullptr),
      m_readUserParam(0),
      m_pHeader(nullptr),
      m_pDirectory(nullptr) {
  // The header block is allocated once and reused by every Open, while the directory is allocated
  // anew for each bundle.
  m_pHeader = static_cast<BundleFileHeader*>(
      TZ_MALLOC(BUNDLE_HEADER_SIZE, BUNDLE_BLOCK_ALIGNMENT, false, "Loader/Bundle/Header"));
  std::memset(m_pHeader, 0, BUNDLE_HEADER_SIZE);
}

BundleFile::~BundleFile() {
  // A queued read holds a pointer to this object, so it has to be finished before the object's
  // memory goes.
  Close();
  tzFree(m_pHeader);
}

// ---- opening --------------------------------------------------------------------------

bool BundleFile::Open(const char* path) {
  // One object holds one bundle at a time. If the new path then fails to open, the old bundle is
  // gone too.
  if (m_pFile != nullptr) Close();
  m_pFile = tzOpen(path);
  if (m_pFile == nullptr) return false;

  const unsigned fileSize = tzFileSize(m_pFile, nullptr);
  if (fileSize < BUNDLE_HEADER_SIZE) {
    OSReport("BundleFile::Open: refused \"%s\": %u bytes cannot hold the %u-byte header\n", path, fileSize,
             BUNDLE_HEADER_SIZE);
    // Closing on refusal returns the object to its closed state, with file and directory both
    // null.
    Close();
    return false;
  }
  tzRead(m_pFile, m_pHeader, BUNDLE_HEADER_SIZE);
  SwapWordsInPlace(m_pHeader, BUNDLE_HEADER_SIZE / sizeof(u32));

  const BundleFileHeader& header = *m_pHeader;
  // Computed in 64 bits so that a damaged header cannot wrap past the check below: sector 2097152
  // of 2048 bytes is 4294967296, which would be 0 in 32 bits.
  const std::uint64_t directoryStart =
      static_cast<std::uint64_t>(header.nDirectoryOffsetInSectors) * header.nSectorSize;
  const std::uint64_t directoryBytes = static_cast<std::uint64_t>(header.nNumFiles) * BUNDLE_ENTRY_SIZE;
  // A directory that ends exactly at the end of the file is accepted. Passing this test also
  // proves that start and size fit 32 bits, so the casts below lose nothing.
  if (directoryStart + directoryBytes > fileSize) {
    OSReport("BundleFile::Open: refused \"%s\": a directory of %u entries at sector %u of %u bytes lies beyond its "
             "%u bytes\n",
             path, header.nNumFiles, header.nDirectoryOffsetInSectors, header.nSectorSize, fileSize);
    Close();
    return false;
  }
  tzSeek(m_pFile, static_cast<unsigned>(directoryStart), 0);
  // A bundle without members opens successfully and keeps a null directory, which the lookups
  // treat as holding nothing.
  if (directoryBytes != 0) {
    m_pDirectory = static_cast<BundleFileDirectoryEntry*>(
        TZ_MALLOC(static_cast<u32>(directoryBytes), BUNDLE_BLOCK_ALIGNMENT, false, path));
    tzRead(m_pFile, m_pDirectory, static_cast<unsigned>(directoryBytes));
    SwapWordsInPlace(m_pDirectory, static_cast<std::size_t>(directoryBytes / sizeof(u32)));
  }
  return true;
}

// Null pointers mark the bundle as closed for the lookups and for ReadFileAsync. The header keeps
// its old contents, so code must test m_pDirectory before trusting nNumFiles.
void BundleFile::Close() {
  tzClose(m_pFile);   // completes a read still in flight first
  m_pFile = nullptr;
  tzFree(m_pDirectory);
  m_pDirectory = nullptr;
}

// ---- lookups ------------------------------------------------------------------------------

bool BundleFile::HashName(const char* name, u32* hash) {
  if (name == nullptr) {
    OSReport("BundleFile: refused a lookup without a name\n");
    return false;
  }
  // The hash is taken from a normalised copy, so names match regardless of case or slash
  // direction: "Art\Ball.TPL" and "art/ball.tpl" give the same hash.
  char copy[BUNDLE_NAME_MAX];
  u32 i = 0;
  for (; name[i] != '\0'; ++i) {
    // Keeps one place for the terminator: a name of BUNDLE_NAME_MAX - 1 characters fits, one more
    // is refused. Refusing rather than cutting avoids hashing a different name.
    if (i + 1 >= BUNDLE_NAME_MAX) {
      OSReport("BundleFile: refused the name \"%.48s...\": member names are shorter than %u characters\n", name,
               BUNDLE_NAME_MAX);
      return false;
    }
    const char c = name[i];
    // The unsigned char cast keeps bytes above 127 from reaching tzToLower as negative values
    // where char is signed.
    copy[i] = (c == '\\') ? '/' : static_cast<char>(tzToLower(static_cast<unsigned char>(c)));
  }
  copy[i] = '\0';
  *hash = tzStringHash(copy);
  return true;
}

// A linear scan, so the first entry wins if two share a hash. The pointer leads into m_pDirectory
// and is valid only until Close.
const BundleFileDirectoryEntry* BundleFile::Find(unsigned long hash) const {
  if (m_pDirectory == nullptr) return nullptr;
  for (u32 i = 0; i < m_pHeader->nNumFiles; ++i) {
    if (m_pDirectory[i].nHash == hash) return &m_pDirectory[i];
  }
  return nullptr;
}

// An unusable name is reported by HashName even when reportMissing is false.
bool BundleFile::GetFileInfo(const char* name, BundleFileDirectoryEntry* out, bool reportMissing) {
  u32 hash;
  if (!HashName(name, &hash)) return false;
  return GetFileInfo(static_cast<unsigned long>(hash), out, reportMissing);
}

// Hands out a copy, which stays usable after Close. On failure out is left untouched.
bool BundleFile::GetFileInfo(unsigned long hash, BundleFileDirectoryEntry* out, bool reportMissing) {
  const BundleFileDirectoryEntry* entry = Find(hash);
  if (entry == nullptr) {
    ReportMissing(hash, reportMissing);
    return false;
  }
  *out = *entry;
  return true;
}

// Fails without a report, so a caller can walk the members from index 0 until it returns false.
bool BundleFile::GetFileInfoByIndex(unsigned long index, BundleFileDirectoryEntry* out) {
  if (m_pDirectory == nullptr || index >= m_pHeader->nNumFiles) return false;
  *out = m_pDirectory[index];
  return true;
}

// ---- blocking reads ---------------------------------------------------------------------------

bool BundleFile::SeekToMember(const BundleFileDirectoryEntry& entry, const char* caller) {
  // Sector 3 of 2048 bytes starts at byte 6144. The product is 64-bit because tzSeek takes an
  // unsigned offset, and a larger start would be cut to a wrong position.
  const std::uint64_t start = static_cast<std::uint64_t>(entry.nSector) * m_pHeader->nSectorSize;
  if (start > UINT32_MAX) {
    OSReport("%s: refused member %08x: sector %u of %u bytes is beyond any file\n", caller, entry.nHash, entry.nSector,
             m_pHeader->nSectorSize);
    return false;
  }
  tzSeek(m_pFile, static_cast<unsigned>(start), 0);
  return true;
}

// The common end of the blocking reads. True means the whole member was read. False covers a
// failed read as well as a shortened one: for a 5000-byte member and a 4096-byte buffer, 4096
// bytes are read and the result is still false.
bool BundleFile::ReadEntry(const BundleFileDirectoryEntry& entry, void* buffer, unsigned long size,
                           const char* caller) {
  unsigned length = entry.nSize;
  bool whole = true;
  if (length > size) {
    OSReport("%s: member %08x is %u bytes and the buffer holds %lu: only %lu are read\n", caller, entry.nHash,
             entry.nSize, size, size);
    // size is smaller than the 32-bit length here, so the cast loses nothing.
    length = static_cast<unsigned>(size);
    whole = false;
  }
  if (!SeekToMember(entry, caller)) return false;
  if (!tzRead(m_pFile, buffer, length)) {
    OSReport("%s: the read of member %08x (%u bytes) was refused: the buffer holds nothing of it\n", caller,
             entry.nHash, length);
    return false;
  }
  return whole;
}

bool BundleFile::ReadFile(const char* name, void* buffer, unsigned long size) {
  u32 hash;
  if (!HashName(name, &hash)) return false;
  return ReadFile(static_cast<unsigned long>(hash), buffer, size);
}

bool BundleFile::ReadFile(unsigned long hash, void* buffer, unsigned long size) {
  const BundleFileDirectoryEntry* entry = Find(hash);
  if (entry == nullptr) {
    ReportMissing(hash, true);
    OSReport("BundleFile::ReadFile: no member with hash %08lx: nothing read\n", hash);
    return false;
  }
  return ReadEntry(*entry, buffer, size, "BundleFile::ReadFile");
}

// Goes straight to the entry without a hash search, and unlike GetFileInfoByIndex it reports a bad
// index.
bool BundleFile::ReadFileByIndex(unsigned long index, void* buffer, unsigned long size) {
  if (m_pDirectory == nullptr || index >= m_pHeader->nNumFiles) {
    OSReport("BundleFile::ReadFileByIndex: refused index %lu of %u members\n", index,
             m_pDirectory == nullptr ? 0u : m_pHeader->nNumFiles);
    return false;
  }
  return ReadEntry(m_pDirectory[index], buffer, size, "BundleFile::ReadFileByIndex");
}

bool BundleFile::LoadFile(const char* name, void* buffer) {
  u32 hash;
  if (!HashName(name, &hash)) return false;
  const BundleFileDirectoryEntry* entry = Find(hash);
  if (entry == nullptr) {
    ReportMissing(hash, true);
    OSReport("BundleFile::LoadFile: no member \"%s\": nothing read\n", name);
    return false;
  }
  // The member's own size is passed as the buffer size, so the shortening in ReadEntry never
  // applies. The buffer must hold the entire member, whose size GetFileInfo gives.
  return ReadEntry(*entry, buffer, entry->nSize, "BundleFile::LoadFile");
}

// ---- queued reads --------------------------------------------------------------------------------

bool BundleFile::ReadFileAsync(const char* name, void* buffer, unsigned long size, BundleReadCallback callback,
                               unsigned long userParam) {
  u32 hash;
  if (!HashName(name, &hash)) return false;
  return ReadFileAsync(static_cast<unsigned long>(hash), buffer, size, callback, userParam);
}

bool BundleFile::ReadFileAsync(unsigned long hash, void* buffer, unsigned long size, BundleReadCallback callback,
                               unsigned long userParam) {
  // Tested first because the pending check below needs an open file.
  if (m_pFile == nullptr) {
    OSReport("BundleFile::ReadFileAsync: refused member %08lx: the bundle is not open\n", hash);
    return false;
  }
  if (tzAsyncReadsPending(m_pFile)) {
    // The callback and its parameter live in the bundle: a second read would
    // take the first one's completion.
    OSReport("BundleFile::ReadFileAsync: refused member %08lx: a read of this bundle is still in flight\n", hash);
    return false;
  }
  // tzReadAsync takes an unsigned length. Where unsigned long has 64 bits, a size of 4294967296
  // would be cut to 0.
  if (size > UINT32_MAX) {
    OSReport("BundleFile::ReadFileAsync: refused member %08lx: %lu bytes\n", hash, size);
    return false;
  }
  // The entry supplies only the start position. The length queued is the caller's size, not nSize.
  const BundleFileDirectoryEntry* entry = Find(hash);
  if (entry == nullptr) {
    ReportMissing(hash, true);
    OSReport("BundleFile::ReadFileAsync: no member with hash %08lx: nothing queued\n", hash);
    return false;
  }
  // Stored before the read is queued, so a completion finds them however early it comes.
  m_pReadCallback = callback;
  m_readUserParam = userParam;
  // The seek must come first, as tzReadAsync is given no position. The bundle's address travels as
  // the parameter, so the object must stay in place until the read completes.
  if (!SeekToMember(*entry, "BundleFile::ReadFileAsync") ||
      !tzReadAsync(m_pFile, buffer, static_cast<unsigned>(size), cbFileReadAsyncCallback,
                   reinterpret_cast<unsigned long>(this))) {
    // Nothing was queued, so the callback is dropped and will not be called for this request.
    m_pReadCallback = nullptr;
    m_readUserParam = 0;
    return false;
  }
  return true;
}

void BundleFile::cbFileReadAsyncCallback(tzFile* file, void* end, unsigned size, unsigned long param) {
  BundleFile* bundle = reinterpret_cast<BundleFile*>(param);
  // Cleared before the call, so the callback may queue the bundle's next read.
  const BundleReadCallback callback = bundle->m_pReadCallback;
  // Local copies are needed because a ReadFileAsync made inside the callback overwrites both
  // members.
  const unsigned long userParam = bundle->m_readUserParam;
  bundle->m_pReadCallback = nullptr;
  bundle->m_readUserParam = 0;
  // A null callback is allowed; the read then completes without notice.
  if (callback != nullptr) callback(end, size, userParam);
}
