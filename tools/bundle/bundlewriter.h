// md_bundlewriter: writes bundle archives, the containers the front end reads its
// resource, picture and font members from.
//
// The format, written here on its own terms: a 16-byte header (sector size,
// member count, directory sector, data sector), a directory of 12-byte entries
// (name hash, sector, size) and the members, every field an unsigned 32-bit
// big-endian word and every position in sectors.  The header fills sector 0, the
// directory starts at sector 1, and each member starts a sector of its own in
// the order given, zero-padded to the sector's end.  A member's name hash is
// h = h * 33 + byte from 0xFFFFFFFF over its path lower-cased ('A' to 'Z') with
// every '\' made '/'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::bundle {

// ---- constants -----------------------------------------------------------------

inline constexpr std::uint32_t BUNDLEWRITER_DEFAULT_SECTOR_SIZE = 2048;
// Sector sizes are whole numbers of the disc's 32-byte transfer unit.
inline constexpr std::uint32_t BUNDLEWRITER_SECTOR_UNIT = 32;
// Member names are shorter than this, as the reader's name buffer requires.
inline constexpr std::size_t BUNDLEWRITER_NAME_MAX = 256;

// ---- structs ---------------------------------------------------------------------

// One member: its path as the game asks for it and its bytes.
struct BundleWriterMember {
  std::string path;
  std::string contents;
};

// One member's source: its path in the bundle and the file holding its bytes.
struct BundleWriterSource {
  std::string path;
  std::string sourceFile;
};

// Where a member landed, as its directory entry says.
struct BundleWriterEntry {
  std::uint32_t hash;
  std::uint32_t sector;
  std::uint32_t size;
};

// ---- writing ---------------------------------------------------------------------

// The name hash of a member path: its lower-cased hash with every '\' made '/'.
std::uint32_t BundleWriterHash(const std::string& path);

// Lays the members out into archive bytes.  Every fault (an empty or overlong
// name, two names of one hash, a sector size that is not a positive multiple of
// 32, an archive beyond 32-bit positions) becomes a line of errors and nothing is
// made.  entries (when given) receives the directory in member order.
bool BuildBundle(const std::vector<BundleWriterMember>& members, std::uint32_t sectorSize,
                 std::vector<std::uint8_t>* out, std::vector<BundleWriterEntry>* entries,
                 std::vector<std::string>* errors);

// Reads the sources and writes the archive to outFile (as every tool writes,
// through a temporary file and a rename).  False with errors filled when a source cannot be read or the
// bundle cannot be built or written.
bool WriteBundle(const std::vector<BundleWriterSource>& sources, std::uint32_t sectorSize,
                 const std::string& outFile, std::vector<std::string>* errors);

// Parses a member list: a line is "<member path> <source file>", separated by
// blanks; '#' starts a comment.  Sources are relative to baseDir unless absolute.
std::vector<BundleWriterSource> ParseBundleList(const std::string& text, const std::string& name,
                                                const std::string& baseDir, std::vector<std::string>* errors);

// The command line: --out FILE [--sector-size N] [--list FILE] [MEMBER=SOURCE ...].
// List sources are relative to the list's folder.  Returns the exit code.
int BundleMain(int argc, char** argv);

}  // namespace tools::bundle
