// The bundle writer: layout, hashing, member lists and the command line.
#include "tools/common/toolio.h"
#include "tools/bundle/bundlewriter.h"
#include "tools/chunk/chunkwriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kHeaderBytes = 16;
constexpr std::uint32_t kEntryBytes = 12;
constexpr std::uint32_t kDirectorySector = 1;

std::uint64_t SectorsFor(std::uint64_t bytes, std::uint32_t sectorSize) {
  return (bytes + sectorSize - 1) / sectorSize;
}

}  // namespace

// ---- writing ---------------------------------------------------------------------

std::uint32_t BundleWriterHash(const std::string& path) {
  std::uint32_t h = 0xFFFFFFFFu;
  for (char c : path) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\\') byte = '/';
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + ('a' - 'A'));
    h = h * 33u + byte;
  }
  return h;
}

bool BuildBundle(const std::vector<BundleWriterMember>& members, std::uint32_t sectorSize,
                 std::vector<std::uint8_t>* out, std::vector<BundleWriterEntry>* entries,
                 std::vector<std::string>* errors) {
  const std::size_t errorsBefore = errors->size();
  if (sectorSize == 0 || sectorSize % BUNDLEWRITER_SECTOR_UNIT != 0) {
    errors->push_back("the sector size " + std::to_string(sectorSize) + " is not a positive multiple of " +
                      std::to_string(BUNDLEWRITER_SECTOR_UNIT));
    return false;
  }
  if (members.size() > UINT32_MAX / kEntryBytes) {
    errors->push_back("too many members: " + std::to_string(members.size()));
    return false;
  }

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
  const std::uint64_t dataSector = kDirectorySector + std::max<std::uint64_t>(1, SectorsFor(directoryBytes, sectorSize));
  std::uint64_t sector = dataSector;
  std::vector<BundleWriterEntry> layout;
  layout.reserve(members.size());
  for (const BundleWriterMember& member : members) {
    if (member.contents.size() > UINT32_MAX || sector > UINT32_MAX) {
      errors->push_back("\"" + member.path + "\" does not fit a 32-bit archive");
      return false;
    }
    layout.push_back(BundleWriterEntry{BundleWriterHash(member.path), static_cast<std::uint32_t>(sector),
                                       static_cast<std::uint32_t>(member.contents.size())});
    sector += SectorsFor(member.contents.size(), sectorSize);
  }
  const std::uint64_t totalBytes = sector * sectorSize;
  if (totalBytes > UINT32_MAX) {
    errors->push_back("the archive of " + std::to_string(totalBytes) + " bytes does not fit 32-bit positions");
    return false;
  }

  out->assign(static_cast<std::size_t>(totalBytes), 0);
  tools::chunk::SetU32(*out, 0, sectorSize);
  tools::chunk::SetU32(*out, 4, static_cast<std::uint32_t>(members.size()));
  tools::chunk::SetU32(*out, 8, kDirectorySector);
  tools::chunk::SetU32(*out, 12, static_cast<std::uint32_t>(dataSector));
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(kDirectorySector) * sectorSize + i * kEntryBytes;
    tools::chunk::SetU32(*out, at + 0, layout[i].hash);
    tools::chunk::SetU32(*out, at + 4, layout[i].sector);
    tools::chunk::SetU32(*out, at + 8, layout[i].size);
    std::copy(members[i].contents.begin(), members[i].contents.end(),
              out->begin() + static_cast<std::ptrdiff_t>(static_cast<std::uint64_t>(layout[i].sector) * sectorSize));
  }
  static_assert(kHeaderBytes <= BUNDLEWRITER_SECTOR_UNIT, "the header fits the smallest sector");
  if (entries != nullptr) *entries = layout;
  return true;
}

bool WriteBundle(const std::vector<BundleWriterSource>& sources, std::uint32_t sectorSize,
                 const std::string& outFile, std::vector<std::string>* errors) {
  std::vector<BundleWriterMember> members;
  members.reserve(sources.size());
  bool readAll = true;
  for (const BundleWriterSource& source : sources) {
    BundleWriterMember member{source.path, {}};
    if (!tools::ReadWholeFile(source.sourceFile, &member.contents)) {
      errors->push_back("cannot read \"" + source.sourceFile + "\" for member \"" + source.path + "\"");
      readAll = false;
    }
    members.push_back(std::move(member));
  }
  if (!readAll) return false;
  std::vector<std::uint8_t> bytes;
  if (!BuildBundle(members, sectorSize, &bytes, nullptr, errors)) return false;

  const fs::path target(outFile);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const fs::path temporary = target.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      errors->push_back("cannot write \"" + temporary.string() + "\"");
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    errors->push_back("cannot move \"" + temporary.string() + "\" to \"" + outFile + "\": " + ec.message());
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

// ---- member lists ------------------------------------------------------------------

std::vector<BundleWriterSource> ParseBundleList(const std::string& text, const std::string& name,
                                                const std::string& baseDir, std::vector<std::string>* errors) {
  std::vector<BundleWriterSource> sources;
  for (const tools::ListLine& listLine : tools::SplitListText(text)) {
    if (listLine.words.size() != 2) {
      errors->push_back(name + ":" + std::to_string(listLine.number) + ": expected \"<member path> <source file>\"");
      continue;
    }
    const std::string& member = listLine.words[0];
    const std::string& source = listLine.words[1];
    const fs::path sourcePath(source);
    sources.push_back(
        BundleWriterSource{member, sourcePath.is_absolute() ? source : (fs::path(baseDir) / sourcePath).string()});
  }
  return sources;
}

// ---- the command line ------------------------------------------------------------------

int BundleMain(int argc, char** argv) {
  const char* usage = "usage: md_bundle --out FILE [--sector-size N] [--list FILE] [MEMBER=SOURCE ...]\n";
  std::string outFile;
  std::uint32_t sectorSize = BUNDLEWRITER_DEFAULT_SECTOR_SIZE;
  std::vector<BundleWriterSource> sources;
  std::vector<std::string> errors;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (arg == "--out" || arg == "--sector-size" || arg == "--list") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "md_bundle: %s needs a value\n%s", arg.c_str(), usage);
        return 2;
      }
      const std::string value = argv[++i];
      if (arg == "--out") {
        outFile = value;
      } else if (arg == "--sector-size") {
        char* end = nullptr;
        const unsigned long parsed = std::strtoul(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || parsed > UINT32_MAX) {
          std::fprintf(stderr, "md_bundle: the sector size \"%s\" is not a number\n", value.c_str());
          return 2;
        }
        sectorSize = static_cast<std::uint32_t>(parsed);
      } else {
        std::string text;
        if (!tools::ReadWholeFile(value, &text)) {
          std::fprintf(stderr, "md_bundle: cannot read the list \"%s\"\n", value.c_str());
          return 1;
        }
        const fs::path base = fs::path(value).parent_path();
        for (BundleWriterSource& s : ParseBundleList(text, value, base.empty() ? "." : base.string(), &errors)) {
          sources.push_back(std::move(s));
        }
      }
      continue;
    }
    const std::size_t equals = arg.find('=');
    if (arg.rfind("--", 0) == 0 || equals == std::string::npos || equals == 0 || equals + 1 == arg.size()) {
      std::fprintf(stderr, "md_bundle: expected MEMBER=SOURCE, got \"%s\"\n%s", arg.c_str(), usage);
      return 2;
    }
    sources.push_back(BundleWriterSource{arg.substr(0, equals), arg.substr(equals + 1)});
  }
  if (outFile.empty()) {
    std::fprintf(stderr, "md_bundle: --out is required\n%s", usage);
    return 2;
  }
  if (errors.empty()) WriteBundle(sources, sectorSize, outFile, &errors);
  if (!errors.empty()) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_bundle: %s\n", line.c_str());
    std::fprintf(stderr, "md_bundle: \"%s\" was not written\n", outFile.c_str());
    return 1;
  }
  return 0;
}
