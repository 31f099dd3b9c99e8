// The disc build: manifest, checks, folder writing, depfile and stamp.
#include "tools/discbuild/discbuild.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "sdk/dvd/dvd_path.h"
#include "tools/common/flags.h"
#include "tools/common/toolio.h"

namespace tools::discbuild {

namespace fs = std::filesystem;

namespace {

// Where("disc.manifest", 12) gives "disc.manifest:12: ", the trailing blank included, so a message
// is appended directly.
std::string Where(const std::string& name, int line) { return name + ":" + std::to_string(line) + ": "; }

// A source must name a file inside the content folder.
bool SourceIsConfined(const std::string& source) {
  // Manifest paths use "/" on every platform, so a backslash is refused instead of being read as a
  // separator on one system and as part of a name on another. An empty source is refused too.
  if (source.empty() || source[0] == '/' || source.find('\\') != std::string::npos) return false;
  // The test goes by whole path parts, not by substring: "a..b/c.ini" passes, while "a/../c.ini"
  // is refused at its second part.
  for (const fs::path& part : fs::path(source)) {
    if (part == ".." || part == ".") return false;
  }
  return true;
}

// ---- folders -----------------------------------------------------------------------

struct Folder {
  const char* name;        // under the output folder
  const char* shownName;   // in messages
  bool exact;              // remove what the manifest does not list
  // Tells whether an entry goes into this folder. The table's lambdas capture nothing, which lets
  // them convert to a plain function pointer.
  bool (*wants)(const DiscEntry&);
};

// The build fills the folders in this order, and the stamp's summary lists them in it. The
// collision check walks the same table, so a new exact folder is checked without further code.
const Folder kFolders[] = {
    {DISCBUILD_DEV_FOLDER, "the development disc", true, [](const DiscEntry& e) { return e.dev; }},
    {DISCBUILD_RELEASE_FOLDER, "the release disc", true, [](const DiscEntry& e) { return e.release; }},
    {DISCBUILD_HOST_FOLDER, "the host folder", false, [](const DiscEntry& e) { return e.host; }},
};

// Writes contents to path as every tool writes, but leaves an unchanged file
// alone, which keeps its time for incremental builds.
bool WriteIfChanged(const fs::path& path, const std::string& contents, std::string* error) {
  std::error_code ec;
  // symlink_status does not follow links, so a link at the path never counts as the unchanged
  // file, even when the file it points to holds the same bytes.
  if (fs::is_regular_file(fs::symlink_status(path, ec))) {
    std::string existing;
    // An existing file that cannot be read is no error here: it falls through to the write, which
    // reports its own failure.
    if (ReadWholeFile(path, &existing) && existing == contents) return true;
  }
  return WriteWholeFile(path, contents, error);
}

// Removes from an exact folder every file, link or folder that the listed paths
// do not need.
bool RemoveStale(const fs::path& root, const std::set<std::string>& files, std::string* error) {
  // Collects the parent folders of the listed files, since the walk meets folders as well as
  // files. "a/b/c.ini" adds "a" and "a/b"; a file at the root adds none.
  std::set<std::string> folders;
  for (const std::string& file : files) {
    for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
      folders.insert(file.substr(0, slash));
    }
  }
  std::error_code ec;
  // Stale paths are gathered first and removed after the walk, so that the iterator never steps
  // through a tree that is changing under it.
  std::vector<fs::path> stale;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string relative = it->path().lexically_relative(root).generic_string();
    const fs::file_status status = it->symlink_status(ec);
    // The kind must match as well as the path. A folder standing where a file is listed is stale,
    // and so is a file where a folder is needed; a link is neither a folder nor a regular file and
    // so is never kept.
    const bool keep = fs::is_directory(status) ? folders.count(relative) != 0
                                               : fs::is_regular_file(status) && files.count(relative) != 0;
    if (!keep) {
      stale.push_back(it->path());
      // remove_all takes a stale folder with all it holds, so its contents need no walk and no
      // entries of their own.
      if (fs::is_directory(status)) it.disable_recursion_pending();
    }
  }
  if (ec) {
    *error = "cannot walk " + root.string() + ": " + ec.message();
    return false;
  }
  for (const fs::path& path : stale) {
    // A path that is already gone is no error for remove_all: it returns 0 and leaves ec clear.
    fs::remove_all(path, ec);
    if (ec) {
      *error = "cannot remove " + path.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// ---- depfile ------------------------------------------------------------------------

std::string DepfileEscape(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// A "build:" source names a generated file; its path is the rest.
bool IsGenerated(const std::string& source) { return source.rfind(DISCBUILD_GENERATED_PREFIX, 0) == 0; }

// The path below whichever folder the source belongs to: "build:ui/a.bin" gives "ui/a.bin", and a
// source without the prefix comes back unchanged.
std::string SourceRelative(const std::string& source) {
  return IsGenerated(source) ? source.substr(std::strlen(DISCBUILD_GENERATED_PREFIX)) : source;
}

}  // namespace

// ---- manifest -------------------------------------------------------------------------

std::vector<DiscEntry> ParseDiscManifest(const std::string& text, const std::string& name,
                                         std::vector<std::string>* errors) {
  // A line is checked to its end even after a fault, so one line can add several errors. Its entry
  // is kept only when all its checks pass.
  std::vector<DiscEntry> entries;
  for (const ListLine& listLine : SplitListText(text)) {
    const int number = listLine.number;
    const std::vector<std::string>& words = listLine.words;
    // An include has exactly two words and an entry at least three, so the two cannot be confused.
    // BuildDiscs gathers the includes from the same text in a separate pass.
    if (words.size() == 2 && words[0] == DISCBUILD_INCLUDE_WORD) continue;   // ManifestIncludes
    if (words.size() < 3 || words.size() > 4) {
      errors->push_back(Where(name, number) + "expected \"<source> <path> <dev|release|both> [host]\", found " +
                        std::to_string(words.size()) + " fields");
      // The checks below index words[0] to words[2], so a line with the wrong number of fields
      // must stop here.
      continue;
    }
    DiscEntry entry;
    entry.line = number;
    entry.source = words[0];
    entry.gamePath = words[1];
    bool ok = true;
    if (words[2] == "dev") {
      entry.dev = true;
    } else if (words[2] == "release") {
      entry.release = true;
    } else if (words[2] == "both") {
      entry.dev = entry.release = true;
    } else {
      errors->push_back(Where(name, number) + "unknown disc \"" + words[2] + "\" (dev, release or both)");
      ok = false;
    }
    if (words.size() == 4) {
      if (words[3] != "host") {
        errors->push_back(Where(name, number) + "unknown flag \"" + words[3] + "\" (only \"host\")");
        // Because a host entry must also be a dev entry, the host folder's files are a subset of
        // the development disc's. CheckDiscCollisions relies on this when it skips the host
        // folder.
        ok = false;
      } else if (!entry.dev) {
        errors->push_back(Where(name, number) +
                          "\"host\" on a release-only file: the host folder serves the development program");
        ok = false;
      } else {
        entry.host = true;
      }
    }
    // The prefix is stripped before the check, so "build:../x" is refused just as "../x" is.
    if (!SourceIsConfined(SourceRelative(entry.source))) {
      errors->push_back(Where(name, number) + "source \"" + entry.source +
                        "\" must be a relative path inside the content folder (or, after \"build:\", the "
                        "generated folder), with \"/\" and no \"..\"");
      ok = false;
    }
    char normalised[DVD_PATH_MAX];
    const char* why = nullptr;
    // The normalised path is what collisions are found by and where the file is written; gamePath
    // stays as typed, for messages.
    if (!DVDNormalisePath(entry.gamePath.c_str(), normalised, sizeof normalised, &why)) {
      errors->push_back(Where(name, number) + "path \"" + entry.gamePath + "\" is refused: " + why);
      ok = false;
    } else {
      entry.normalised = normalised;
    }
    if (ok) entries.push_back(entry);
  }
  return entries;
}

// Applies the same two-word test as ParseDiscManifest, which skips these lines. The two must
// change together, or an include would be reported as a malformed entry or dropped without a word.
std::vector<std::string> ManifestIncludes(const std::string& text) {
  std::vector<std::string> sources;
  for (const tools::ListLine& line : tools::SplitListText(text))
    if (line.words.size() == 2 && line.words[0] == DISCBUILD_INCLUDE_WORD) sources.push_back(line.words[1]);
  return sources;
}

void CheckDiscCollisions(const std::vector<DiscEntry>& entries, const std::string& name,
                         std::vector<std::string>* errors) {
  // Each disc is checked on its own, so a dev entry and a release entry may share a path. Two
  // "both" entries at one path are reported twice, once per disc.
  for (const Folder& folder : kFolders) {
    // Host files are development-disc files too: their clashes are found there.
    if (!folder.exact) continue;
    // The map points into entries, which must stay unchanged while it is in use.
    std::map<std::string, const DiscEntry*> byPath;
    for (const DiscEntry& entry : entries) {
      if (!folder.wants(entry)) continue;
      // emplace keeps the first entry at a path, so a third entry there is reported against the
      // first, not the second.
      auto [it, added] = byPath.emplace(entry.normalised, &entry);
      if (!added) {
        const DiscEntry& first = *it->second;
        errors->push_back(Where(name, entry.line) + "\"" + entry.gamePath + "\" (from " + entry.source +
                          ") and line " + std::to_string(first.line) + " \"" + first.gamePath + "\" (from " +
                          first.source + ") are both stored at \"" + entry.normalised + "\" in " +
                          folder.shownName);
      }
    }
    for (const auto& [path, entry] : byPath) {
      // Looks up each parent of the path among the stored files. For "a/b/c.ini" these are "a" and
      // "a/b"; an entry stored at "a" would have to be a file and a folder at once.
      for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        auto clash = byPath.find(path.substr(0, slash));
        if (clash == byPath.end()) continue;
        errors->push_back(Where(name, entry->line) + "\"" + entry->gamePath + "\" needs a folder \"" +
                          clash->first + "\" in " + folder.shownName + ", where line " +
                          std::to_string(clash->second->line) + " stores a file");
      }
    }
  }
}

// ---- the build --------------------------------------------------------------------------

bool BuildDiscs(const DiscBuildOptions& options, std::vector<std::string>* errors) {
  const std::string manifestName = fs::path(options.manifest).filename().string();
  std::string manifestText;
  if (!ReadWholeFile(options.manifest, &manifestText)) {
    errors->push_back("cannot read the manifest " + options.manifest);
    return false;
  }
  // Faults do not stop the build yet. Includes, collisions and sources are still checked, so one
  // run reports as many of them as it can.
  std::vector<DiscEntry> entries = ParseDiscManifest(manifestText, manifestName, errors);

  const fs::path content(options.contentDir);
  const fs::path generated(options.generatedDir);
  // Resolves a source against the generated folder or the content folder. Callers check
  // confinement and, for a generated source, that the folder was given.
  const auto sourcePath = [&](const std::string& source) {
    return (IsGenerated(source) ? generated : content) / SourceRelative(source);
  };
  // Included manifests (one level): their lines join the manifest's.
  std::vector<fs::path> included;
  for (const std::string& source : ManifestIncludes(manifestText)) {
    std::string text;
    // The order of the tests matters: the file is opened only after its path has passed the
    // confinement check and its folder is known to be set.
    if (!SourceIsConfined(SourceRelative(source)) || (IsGenerated(source) && options.generatedDir.empty()) ||
        !tools::ReadWholeFile(sourcePath(source), &text)) {
      errors->push_back(manifestName + ": the included manifest \"" + source + "\" cannot be read");
      continue;
    }
    // Kept for the depfile, so that a change to an included manifest runs the build again.
    included.push_back(sourcePath(source));
    if (!ManifestIncludes(text).empty())
      errors->push_back("the included manifest \"" + source + "\" includes another: only one level is read");
    for (DiscEntry& entry : ParseDiscManifest(text, fs::path(source).filename().string(), errors))
      entries.push_back(std::move(entry));
  }
  CheckDiscCollisions(entries, manifestName, errors);
  std::map<std::string, std::string> sources;   // source -> bytes
  for (const DiscEntry& entry : entries) {
    // A source listed for several paths is read once. A failed source is not remembered, so each
    // entry that uses it gets its own error line.
    if (sources.count(entry.source) != 0) continue;
    if (IsGenerated(entry.source) && options.generatedDir.empty()) {
      errors->push_back(Where(manifestName, entry.line) + "source \"" + entry.source +
                        "\" is generated, but no --generated folder was given");
      continue;
    }
    const fs::path path = sourcePath(entry.source);
    std::error_code ec;
    std::string bytes;
    // A link is refused as a source even when it leads to a regular file, because symlink_status
    // reports the link itself.
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) {
      errors->push_back(Where(manifestName, entry.line) + "source \"" + entry.source + "\" is not a file in " +
                        (IsGenerated(entry.source) ? options.generatedDir : options.contentDir));
    } else if (!ReadWholeFile(path, &bytes)) {
      errors->push_back(Where(manifestName, entry.line) + "cannot read source \"" + entry.source + "\"");
    } else {
      sources.emplace(entry.source, std::move(bytes));
    }
  }
  // Nothing has been written up to here, so a fault in a manifest or a source leaves the output
  // untouched. The test covers the caller's whole list, which must therefore be empty on entry.
  if (!errors->empty()) return false;

  const fs::path out(options.outDir);
  std::string error;
  std::ostringstream summary;
  for (const Folder& folder : kFolders) {
    const fs::path root = out / folder.name;
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
      errors->push_back("cannot make " + root.string() + ": " + ec.message());
      return false;
    }
    std::set<std::string> files;
    for (const DiscEntry& entry : entries) {
      if (folder.wants(entry)) files.insert(entry.normalised);
    }
    // Stale paths go before the writing starts: an old file "a" would otherwise block the folder
    // needed for "a/b.ini", and an old folder "a" the file "a".
    if (folder.exact && !RemoveStale(root, files, &error)) {
      errors->push_back(error);
      return false;
    }
    for (const DiscEntry& entry : entries) {
      if (!folder.wants(entry)) continue;
      // at() finds every source: an entry whose bytes were not loaded has added an error, and the
      // build returned above.
      if (!WriteIfChanged(root / entry.normalised, sources.at(entry.source), &error)) {
        errors->push_back(error);
        return false;
      }
    }
    // Counts the files listed for the folder, including those left alone because they had not
    // changed.
    summary << folder.name << ": " << files.size() << " files\n";
  }

  if (!options.depfile.empty()) {
    // The rule's target is the stamp when there is one, otherwise the depfile itself.
    std::string deps = DepfileEscape(options.stamp.empty() ? options.depfile : options.stamp) + ":";
    deps += " \\\n  " + DepfileEscape(fs::absolute(options.manifest).string());
    for (const fs::path& path : included) deps += " \\\n  " + DepfileEscape(fs::absolute(path).string());
    // The map is ordered by source name, so the same inputs give the same text and WriteIfChanged
    // can leave the depfile alone.
    for (const auto& [source, bytes] : sources) {
      deps += " \\\n  " + DepfileEscape(fs::absolute(sourcePath(source)).string());
    }
    deps += "\n";
    if (!WriteIfChanged(options.depfile, deps, &error)) {
      errors->push_back(error);
      return false;
    }
  }
  // The stamp comes last, so a build that stops at an earlier step leaves it as it was.
  if (!options.stamp.empty()) {
    // The stamp is always written anew, so the build sees the step as done.
    if (!WriteWholeFile(options.stamp, summary.str(), &error)) {
      errors->push_back("cannot write the stamp: " + error);
      return false;
    }
  }
  return true;
}

// ---- command line ---------------------------------------------------------------------

int DiscBuildMain(int argc, char** argv) {
  DiscBuildOptions options;
  FlagTable flags("md_discbuild", "writes disc/, disc-release/ and host/ from the content folder and its manifest");
  flags.Text("--content", "DIR", &options.contentDir, "the content folder", FLAG_REQUIRED)
      .Text("--manifest", "FILE", &options.manifest, "the manifest", FLAG_REQUIRED)
      .Text("--out", "DIR", &options.outDir, "where the three folders are written", FLAG_REQUIRED)
      .Text("--generated", "DIR", &options.generatedDir, "the folder of the \"build:\" sources")
      .Text("--depfile", "FILE", &options.depfile, "the depfile to write")
      .Text("--stamp", "FILE", &options.stamp, "the stamp to write");
  // Any result other than FLAGS_PARSED is already the exit code to return.
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  std::vector<std::string> errors;
  if (!BuildDiscs(options, &errors)) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_discbuild: %s\n", line.c_str());
    std::fprintf(stderr, "md_discbuild: the discs were not built\n");
    return 1;
  }
  return 0;
}

}  // namespace tools::discbuild
