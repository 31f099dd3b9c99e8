// md_fuzzseeds: the seed corpora of the fuzz targets, written at build time
// from the built discs' own files and from the tools' writers, so that every
// target starts from inputs its reader accepts.
//
//   md_fuzzseeds copy OUT PREFIX FILE...   each file as a seed after the prefix
//                                          bytes (hex, "-" for none) that the
//                                          target reads first, named by its
//                                          file name, the prefix and a hash of
//                                          its whole path (two discs' files of
//                                          one name stay two seeds)
//   md_fuzzseeds names OUT ROOT COUNT      the paths (below ROOT) of its first
//                                          COUNT files in name order, each as a
//                                          seed, and the same names as a data
//                                          file might spell them (upper case,
//                                          "\", a leading "/", a ".."); each
//                                          after a byte choosing the target's
//                                          writing calls (none for the plain
//                                          paths, both for the others)
//   md_fuzzseeds songs OUT                 song images from the sound tool's
//                                          writer, after a mode byte each
//
// Every seed is written whole (tools/common/toolio.h).  The tool fails when a
// file cannot be read or when it writes no seed at all.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/namehash.h"
#include "tools/common/toolio.h"
#include "tools/soundtool/songfile.h"

namespace {

namespace fs = std::filesystem;

int Fail(const std::string& message) {
  std::fprintf(stderr, "md_fuzzseeds: %s\n", message.c_str());
  return 1;
}

bool Write(const fs::path& path, const std::string& bytes) {
  std::string error;
  if (tools::WriteWholeFile(path, bytes, &error)) return true;
  std::fprintf(stderr, "md_fuzzseeds: %s\n", error.c_str());
  return false;
}

// "0a1B" as bytes; "-" as none.  False for anything else.
bool ParseHex(const std::string& text, std::string* out) {
  out->clear();
  if (text == "-") return true;
  if (text.empty() || text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const std::string pair = text.substr(i, 2);
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
      return false;
    out->push_back(static_cast<char>(std::strtoul(pair.c_str(), nullptr, 16)));
  }
  return true;
}

int Copy(const fs::path& out, const std::string& prefixText, const std::vector<std::string>& files) {
  std::string prefix;
  if (!ParseHex(prefixText, &prefix)) return Fail("the prefix \"" + prefixText + "\" is not hex");
  if (files.empty()) return Fail("no file to copy for " + out.string());
  for (const std::string& file : files) {
    std::string bytes;
    if (!tools::ReadWholeFile(file, &bytes)) return Fail("cannot read " + file);
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", tools::NameHash(fs::absolute(file).generic_string()));
    std::string name = fs::path(file).filename().string() + "." + tag;
    if (prefixText != "-") name += "." + prefixText;
    if (!Write(out / name, prefix + bytes)) return 1;
  }
  return 0;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Backslashed(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

int Names(const fs::path& out, const fs::path& root, int count) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) paths.push_back(fs::relative(it->path(), root).generic_string());
  }
  if (ec) return Fail("cannot walk " + root.string() + ": " + ec.message());
  std::sort(paths.begin(), paths.end());
  if (paths.size() > static_cast<std::size_t>(count)) paths.resize(static_cast<std::size_t>(count));
  if (paths.empty()) return Fail("no file below " + root.string());
  int n = 0;
  auto seed = [&](char calls, const std::string& text) {
    return Write(out / ("name" + std::to_string(n++)), std::string(1, calls) + text);
  };
  for (const std::string& path : paths) {
    if (!seed('\0', path)) return 1;
  }
  // The spellings a data file may use for the first few, and the ones the
  // path rule refuses.
  for (std::size_t i = 0; i < paths.size() && i < 4; ++i) {
    const std::string& path = paths[i];
    const std::string forms[] = {Upper(path), Backslashed(path), "/" + path, "\\\\" + Upper(Backslashed(path)),
                                 "../" + path, path + "/", fs::path(path).parent_path().generic_string() + "//x"};
    for (const std::string& form : forms) {
      if (!seed('\3', form)) return 1;
    }
  }
  return 0;
}

int Songs(const fs::path& out) {
  using soundtool::Song;
  using soundtool::SongEvent;
  // Songs of the fuzz target's kit: group 1 holds sounds 0 and 1.
  Song two;
  two.number = 3;
  two.length = 50;
  two.events = {SongEvent{0, 0, 127, 64, 0x2000, 10}, SongEvent{20, 1, 90, 20, 0x2400, 30}};
  Song looping = two;
  looping.number = 0;
  looping.loopTick = 10;
  looping.length = 40;
  looping.events.push_back(SongEvent{35, 0, 60, 127, 0x1C00, 200});
  Song empty;
  empty.number = 7;
  empty.length = 5;
  Song busy;
  busy.number = 1;
  busy.ticksPerSecond = 400;
  busy.length = 200;
  for (std::uint32_t t = 0; t < 20; ++t)
    busy.events.push_back(SongEvent{t * 10, static_cast<std::uint16_t>(t % 2), 127, 64, 0x2000, 5});
  // The mode byte: plain play, a cross-fade from a playing song, doubled
  // speed, a volume fade and a pause.
  const struct {
    unsigned char mode;
    const Song* song;
  } seeds[] = {{0x00, &two}, {0x01, &two}, {0x02, &looping}, {0x0C, &looping}, {0x10, &empty}, {0x23, &busy}};
  int n = 0;
  for (const auto& s : seeds) {
    const std::string image = soundtool::WriteSongImage(*s.song);
    if (!Write(out / ("song" + std::to_string(n++)), std::string(1, static_cast<char>(s.mode)) + image)) return 1;
  }
  return 0;
}

void Usage() {
  std::fprintf(stderr,
               "usage: md_fuzzseeds copy OUT PREFIX FILE...\n"
               "       md_fuzzseeds names OUT ROOT COUNT\n"
               "       md_fuzzseeds songs OUT\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    Usage();
    return 2;
  }
  const std::string command = argv[1];
  const fs::path out = argv[2];
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) return Fail("cannot make " + out.string() + ": " + ec.message());
  if (command == "copy" && argc >= 5) return Copy(out, argv[3], std::vector<std::string>(argv + 4, argv + argc));
  if (command == "names" && argc == 5) return Names(out, argv[3], std::atoi(argv[4]));
  if (command == "songs" && argc == 3) return Songs(out);
  Usage();
  return 2;
}
