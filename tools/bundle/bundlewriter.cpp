// The bundle writer: layout, hashing, member lists and the command line.
#include "tools/bundle/bundlewriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "tools/chunk/chunkwriter.h"
#include "tools/common/flags.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"

namespace tools::bundle {

namespace fs = std::filesystem;

namespace {

// Four 32-bit words: sector size, member count, directory sector and first data sector.
constexpr std::uint32_t kHeaderBytes = 16;
// Three 32-bit words for each member: name hash, first sector and size in bytes.
constexpr std::uint32_t kEntryBytes = 12;
constexpr std::uint32_t kDirectorySector = 1;

// Rounds up: with 2048-byte sectors 2049 bytes take 2, and 0 bytes take none. sectorSize must not
// be 0.
std::uint64_t SectorsFor(std::uint64_t bytes, std::uint32_t sectorSize) {
  return (bytes + sectorSize - 1) / sectorSize;
}

}  // namespace

// ---- writing ---------------------------------------------------------------------

std::uint32_t BundleWriterHash(const std::string& path) {
  // Backslashes become slashes before hashing, so "a\b" and "a/b" are one member name.
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return LowerNameHash(slashed);
}

// Checks the names, lays out the sectors, then fills the image. out and entries are touched only
// once every check has passed, so a false return leaves them as they were.
bool BuildBundle(const std::vector<BundleWriterMember>& members, std::uint32_t sectorSize,
                 std::vector<std::uint8_t>* out, std::vector<BundleWriterEntry>* entries,
                 std::vector<std::string>* errors) {
  // The caller's list may already hold messages, so success is judged by whether it has grown.
  const std::size_t errorsBefore = errors->size();
  // Zero needs its own test: it would pass as a multiple and then be the divisor in SectorsFor.
  if (sectorSize == 0 || sectorSize % BUNDLEWRITER_SECTOR_UNIT != 0) {
    errors->push_back("the sector size " + std::to_string(sectorSize) + " is not a positive multiple of " +
                      std::to_string(BUNDLEWRITER_SECTOR_UNIT));
    return false;
  }
  // Keeps the directory's byte size, 12 a member, within 32 bits.
  if (members.size() > UINT32_MAX / kEntryBytes) {
    errors->push_back("too many members: " + std::to_string(members.size()));
    return false;
  }

  // Keeps the path for each hash so that a clash can name both members. The same path given twice
  // is caught here as well.
  std::map<std::uint32_t, std::string> byHash;
  for (const BundleWriterMember& member : members) {
    if (member.path.empty()) {
      errors->push_back("a member has no name");
      continue;
    }
    if (member.path.size() >= BUNDLEWRITER_NAME_MAX) {
      errors->push_back("the member name \"" + member.path.substr(0, 48) + "...\" has " +
                        std::to_string(member.path.size()) + " characters; names are shorter than " +
                        std::to_string(BUNDLEWRITER_NAME_MAX));
      continue;
    }
    const std::uint32_t hash = BundleWriterHash(member.path);
    auto [it, added] = byHash.emplace(hash, member.path);
    if (!added) {
      // The reader would only ever find the first of the two.
      errors->push_back("\"" + member.path + "\" and \"" + it->second + "\" have one name hash");
    }
  }
  if (errors->size() != errorsBefore) return false;

  const std::uint64_t directoryBytes = static_cast<std::uint64_t>(members.size()) * kEntryBytes;
  // The directory takes at least one sector, even when empty. With 2048-byte sectors, 200 members
  // need 2400 bytes, so 2 sectors, and the data starts at sector 3; with no members it starts at
  // sector 2.
  const std::uint64_t dataSector = kDirectorySector + std::max<std::uint64_t>(1, SectorsFor(directoryBytes, sectorSize));
  std::uint64_t sector = dataSector;
  std::vector<BundleWriterEntry> layout;
  layout.reserve(members.size());
  for (const BundleWriterMember& member : members) {
    // Tested before the casts below, which would otherwise cut the values to 32 bits without
    // notice.
    if (member.contents.size() > UINT32_MAX || sector > UINT32_MAX) {
      errors->push_back("\"" + member.path + "\" does not fit a 32-bit archive");
      return false;
    }
    layout.push_back(BundleWriterEntry{BundleWriterHash(member.path), static_cast<std::uint32_t>(sector),
                                       static_cast<std::uint32_t>(member.contents.size())});
    // Each member starts on a sector of its own, except that an empty one takes no space and
    // shares its start with the next. From sector 2 with 2048-byte sectors, sizes 5000, 0 and 10
    // start at 2, 5 and 5, and the archive ends at sector 6, 12288 bytes.
    sector += SectorsFor(member.contents.size(), sectorSize);
  }
  const std::uint64_t totalBytes = sector * sectorSize;
  if (totalBytes > UINT32_MAX) {
    errors->push_back("the archive of " + std::to_string(totalBytes) + " bytes does not fit 32-bit positions");
    return false;
  }

  // Filling with zeros first gives the unused rest of the header, the directory and each member's
  // last sector a fixed content, so equal input gives equal bytes.
  out->assign(static_cast<std::size_t>(totalBytes), 0);
  chunk::SetU32(*out, 0, sectorSize);
  chunk::SetU32(*out, 4, static_cast<std::uint32_t>(members.size()));
  chunk::SetU32(*out, 8, kDirectorySector);
  chunk::SetU32(*out, 12, static_cast<std::uint32_t>(dataSector));
  for (std::size_t i = 0; i < layout.size(); ++i) {
    // Entries keep the order of the members: with 2048-byte sectors entry 2 is at 2048 + 2 * 12 =
    // 2072. layout and members run in step, so one index serves both.
    const std::size_t at = static_cast<std::size_t>(kDirectorySector) * sectorSize + i * kEntryBytes;
    chunk::SetU32(*out, at + 0, layout[i].hash);
    chunk::SetU32(*out, at + 4, layout[i].sector);
    chunk::SetU32(*out, at + 8, layout[i].size);
    std::copy(members[i].contents.begin(), members[i].contents.end(),
              out->begin() + static_cast<std::ptrdiff_t>(static_cast<std::uint64_t>(layout[i].sector) * sectorSize));
  }
  // Accepted sector sizes are at least one unit, so the header cannot run into the directory in
  // sector 1.
  static_assert(kHeaderBytes <= BUNDLEWRITER_SECTOR_UNIT, "the header fits the smallest sector");
  if (entries != nullptr) *entries = layout;
  return true;
}

// Holds all the members in memory and opens the output only after the whole image is built, so a
// bad member leaves an existing archive untouched.
bool WriteBundle(const std::vector<BundleWriterSource>& sources, std::uint32_t sectorSize,
                 const std::string& outFile, std::vector<std::string>* errors) {
  std::vector<BundleWriterMember> members;
  members.reserve(sources.size());
  bool readAll = true;
  for (const BundleWriterSource& source : sources) {
    BundleWriterMember member{source.path, {}};
    if (!ReadWholeFile(source.sourceFile, &member.contents)) {
      // The loop goes on after a failed read so that all unreadable sources are reported at once;
      // the incomplete list is dropped below.
      errors->push_back("cannot read \"" + source.sourceFile + "\" for member \"" + source.path + "\"");
      readAll = false;
    }
    members.push_back(std::move(member));
  }
  if (!readAll) return false;
  std::vector<std::uint8_t> bytes;
  if (!BuildBundle(members, sectorSize, &bytes, nullptr, errors)) return false;
  return WriteWholeFile(outFile, bytes, errors);
}

// ---- member lists ------------------------------------------------------------------

std::vector<BundleWriterSource> ParseBundleList(const std::string& text, const std::string& name,
                                                const std::string& baseDir, std::vector<std::string>* errors) {
  std::vector<BundleWriterSource> sources;
  // A malformed line is reported and left out, so the result can be partial; the caller has to
  // look at errors before using it.
  for (const ListLine& listLine : SplitListText(text)) {
    if (listLine.words.size() != 2) {
      errors->push_back(name + ":" + std::to_string(listLine.number) + ": expected \"<member path> <source file>\"");
      continue;
    }
    const std::string& member = listLine.words[0];
    const std::string& source = listLine.words[1];
    // Only the source file is resolved against baseDir; the member path goes into the archive's
    // hash as written.
    const fs::path sourcePath(source);
    sources.push_back(
        BundleWriterSource{member, sourcePath.is_absolute() ? source : (fs::path(baseDir) / sourcePath).string()});
  }
  return sources;
}

// ---- the command line ------------------------------------------------------------------

int BundleMain(int argc, char** argv) {
  std::string outFile;
  // The flag's range lets 0 and odd sizes through; BuildBundle is what refuses them.
  std::uint32_t sectorSize = BUNDLEWRITER_DEFAULT_SECTOR_SIZE;
  // Lists and single members in command-line order: the members are laid out
  // in that order.
  struct Source {
    bool isList;
    std::string text;   // the list file, or "MEMBER=SOURCE"
  };
  // Both flag handlers append here, which keeps lists and single members in the order given. List
  // files are read only after the whole command line has been parsed.
  std::vector<Source> given;
  FlagTable flags("md_bundle", "writes one bundle archive from a list of members");
  flags.Text("--out", "FILE", &outFile, "the archive to write", FLAG_REQUIRED)
      .Number("--sector-size", "N", &sectorSize, 0, UINT32_MAX, "bytes a sector (a multiple of 32; 2048)")
      .Custom(
          "--list", "FILE",
          [&given](const std::string& file) {
            given.push_back(Source{true, file});
            return std::string();
          },
          "a member list: lines of \"<member path> <source file>\", sources relative to the list",
          FLAG_OPTIONAL, FLAG_REPEATED)
      .Operands(
          "MEMBER=SOURCE",
          [&given](const std::string& word) {
            // The first '=' divides the word, so "a=b=c" is member "a" from the file "b=c"; a
            // member path given this way cannot contain one. An empty side is refused.
            const std::size_t equals = word.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == word.size()) {
              return "expected MEMBER=SOURCE, got \"" + word + "\"";
            }
            given.push_back(Source{false, word});
            return std::string();
          },
          "one member and the file holding its bytes", 0, FLAG_REPEATED);
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;

  std::vector<BundleWriterSource> sources;
  std::vector<std::string> errors;
  for (const Source& source : given) {
    if (!source.isList) {
      // The handler above let only words with an '=' through, so the search cannot fail here.
      const std::size_t equals = source.text.find('=');
      sources.push_back(BundleWriterSource{source.text.substr(0, equals), source.text.substr(equals + 1)});
      continue;
    }
    std::string text;
    if (!ReadWholeFile(source.text, &text)) {
      std::fprintf(stderr, "md_bundle: cannot read the list \"%s\"\n", source.text.c_str());
      return 1;
    }
    // A list named without a folder has an empty parent path, which becomes "." and so means the
    // current folder.
    const fs::path base = fs::path(source.text).parent_path();
    for (BundleWriterSource& s : ParseBundleList(text, source.text, base.empty() ? "." : base.string(), &errors)) {
      sources.push_back(std::move(s));
    }
  }
  // Skipped when a list had bad lines, so no archive is made from part of the members. WriteBundle
  // adds to the same list, so the test below covers both stages.
  if (errors.empty()) WriteBundle(sources, sectorSize, outFile, &errors);
  if (!errors.empty()) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_bundle: %s\n", line.c_str());
    std::fprintf(stderr, "md_bundle: \"%s\" was not written\n", outFile.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tools::bundle
