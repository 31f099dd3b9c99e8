// md_fetex: the texture list, the bundles and the command line.
#include "tools/fetex/fetexwriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "tools/bundle/bundlewriter.h"
#include "tools/common/flags.h"
#include "tools/common/toolio.h"

namespace fs = std::filesystem;

namespace tools::fetex {

using namespace glt;
using namespace bundle;

namespace {

std::string At(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// Always gives at least one part, and empty parts are kept: "a,,b" gives "a", "" and "b", and a
// word without a comma comes back whole. ParseTextureList then looks each part up as a key.
std::vector<std::string> SplitCommas(const std::string& word) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = word.find(',', start);
    parts.push_back(word.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// Where a path lands on the disc: "\\" as "/", no leading "/", lower case.
std::string StoredPath(const std::string& path) {
  // Setting bit 0x20 turns an ASCII capital into its small letter, 0x41 into 0x61. "\Art\FE\X.Res"
  // becomes "art/fe/x.res", and a path of slashes alone becomes empty. ParseTextureList uses the
  // result for comparison only; the bundle keeps its path as written.
  std::string out;
  for (char c : path) out += c == '\\' ? '/' : (c >= 'A' && c <= 'Z' ? char(c | 0x20) : c);
  const std::size_t first = out.find_first_not_of('/');
  return first == std::string::npos ? std::string() : out.substr(first);
}

// Looks for ASCII capitals only, so digits, signs and the empty text pass.
bool IsLowerCase(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

const std::vector<std::string>& BundleStates() {
  static const std::vector<std::string> states = {"frontend", "match", "boot"};
  return states;
}

std::vector<TextureBundle> ParseTextureList(const std::string& text, const std::string& listName,
                                            std::vector<std::string>* errors) {
  std::vector<TextureBundle> bundles;
  // Holds indexes into bundles rather than pointers, because a later push_back may move the
  // elements. The sets in names run parallel to bundles: names[i] holds the texture names already
  // in bundles[i].
  std::map<std::string, std::size_t> byKey;
  std::set<std::string> paths;
  std::vector<std::set<std::string>> names;
  // A faulty line is reported and skipped, and reading goes on, so one run can show the faults of
  // several lines. A bundle line has to stand above the texture lines that use its key.
  for (const ListLine& line : SplitListText(text)) {
    const std::vector<std::string>& w = line.words;
    const std::string where = At(listName, line.number);
    if (w[0] == "bundle") {
      if (w.size() != 4) {
        errors->push_back(where + "a bundle line is: bundle <key> <path> <state>");
        continue;
      }
      const std::vector<std::string>& states = BundleStates();
      if (std::find(states.begin(), states.end(), w[3]) == states.end()) {
        errors->push_back(where + "unknown state \"" + w[3] + "\" (frontend, match or boot)");
        continue;
      }
      // Texture lines split their keys at commas, so a key holding one could never be matched.
      if (w[1].find(',') != std::string::npos) {
        errors->push_back(where + "the key \"" + w[1] + "\" holds a comma");
        continue;
      }
      if (byKey.count(w[1]) != 0) {
        errors->push_back(where + "the key \"" + w[1] + "\" names two bundles");
        continue;
      }
      // The insert both tests and records the path, so it comes after the other checks: a line
      // refused above claims no path. Comparing stored forms makes "Art\FE\a.res" and
      // "art/fe/a.res" clash.
      if (StoredPath(w[2]).empty() || !paths.insert(StoredPath(w[2])).second) {
        errors->push_back(where + "two bundles are stored at " + w[2]);
        continue;
      }
      // The size before the push_back is the new bundle's index. The three containers must grow
      // together here, or names would no longer match bundles.
      byKey[w[1]] = bundles.size();
      bundles.push_back(TextureBundle{line.number, w[1], w[2], w[3], {}});
      names.emplace_back();
      continue;
    }
    if (w.size() < 2) {
      errors->push_back(where + "a texture line is: <keys> <name> <format> <width>x<height> [options] <shape> ...");
      continue;
    }
    // The recipe on its own line number, so that md_glt's messages point here.
    std::string recipe(static_cast<std::size_t>(line.number - 1), '\n');
    for (std::size_t i = 1; i < w.size(); ++i) recipe += (i > 1 ? " " : "") + w[i];
    std::vector<GltTexture> parsed = ParseGltRecipe(recipe, listName, errors);
    if (parsed.size() != 1) continue;
    const GltTexture& texture = parsed.front();
    if (!IsLowerCase(texture.name)) {
      errors->push_back(where + "the texture name \"" + texture.name + "\" is not lower case");
      continue;
    }
    // Each key stands alone: an unknown one is reported while the texture still goes into the
    // bundles of the others. "a,a" is caught below as the same texture twice in one bundle.
    for (const std::string& key : SplitCommas(w[0])) {
      const auto found = byKey.find(key);
      if (found == byKey.end()) {
        errors->push_back(where + "no bundle line above names the key \"" + key + "\"");
        continue;
      }
      if (!names[found->second].insert(texture.name).second) {
        errors->push_back(where + "\"" + texture.name + "\" is in the bundle " + key + " twice");
        continue;
      }
      bundles[found->second].textures.push_back(texture);
    }
  }
  // Can only be checked after the last line, since textures may follow their bundle line at any
  // distance. A bundle whose texture lines were all refused is reported here too.
  for (const TextureBundle& bundle : bundles) {
    if (bundle.textures.empty()) errors->push_back(At(listName, bundle.line) + "the bundle " + bundle.key + " holds no texture");
  }
  // The bundles that were accepted are returned even when errors were added, so the caller must
  // look at errors before using them.
  return bundles;
}

bool BuildTextureBundle(const TextureBundle& bundle, std::vector<std::uint8_t>* out,
                        std::vector<std::string>* errors) {
  std::vector<BundleWriterMember> members;
  bool ok = true;
  for (const GltTexture& texture : bundle.textures) {
    std::vector<std::uint8_t> record;
    std::string error;
    // A texture that fails does not end the loop, so each bad texture gets its own line. The
    // bundle itself is laid out only if all of them were encoded.
    if (!GltEncodeTexture(texture, &record, &error)) {
      errors->push_back(bundle.path + ": " + texture.name + ": " + error);
      ok = false;
      continue;
    }
    members.push_back(BundleWriterMember{texture.name, std::string(record.begin(), record.end())});
  }
  return ok && BuildBundle(members, BUNDLEWRITER_DEFAULT_SECTOR_SIZE, out, nullptr, errors);
}

int FetexMain(int argc, char** argv) {
  std::string list, outDir;
  FlagTable flags("md_fetex", "writes the front end's texture bundles from the texture list");
  flags.Text("--list", "FILE", &list, "the texture list", FLAG_REQUIRED)
      .Text("--out", "DIR", &outDir, "where the bundles are written, at their paths", FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  std::vector<std::string> errors;
  std::string text;
  if (!ReadWholeFile(list, &text)) errors.push_back("cannot read the texture list " + list);
  std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> built;
  if (errors.empty()) {
    // List faults do not stop the loop: the accepted bundles are still built, which adds their
    // encoding faults to the same report.
    for (const TextureBundle& bundle : ParseTextureList(text, list, &errors)) {
      std::vector<std::uint8_t> bytes;
      if (BuildTextureBundle(bundle, &bytes, &errors)) built.emplace_back(fs::path(outDir) / bundle.path, std::move(bytes));
    }
  }
  // All bundles are held in memory until this point, so a fault in the last one keeps the first
  // from being written. Writing can add errors of its own, hence the second test below.
  if (errors.empty()) {
    for (const auto& [path, bytes] : built) WriteWholeFile(path, bytes, &errors);
  }
  if (!errors.empty()) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_fetex: %s\n", line.c_str());
    std::fprintf(stderr, "md_fetex: the texture bundles were not written\n");
    return 1;
  }
  return 0;
}

}  // namespace tools::fetex
