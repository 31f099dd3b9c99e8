// md_soundtool: from the sound CSV, each program's sound project (the four
// files of the disc), its define, group and sound-property tables as C++,
// after checking names, hashes and that the groups fit their stacks; from
// the stream list, the disc's stream files.
//
//   md_soundtool --csv FILE --project-dev DIR --project-release DIR --cpp DIR
//   md_soundtool --streams FILE --streams-out DIR
//
// The project files are written as DIR/brevanne.{pool,samp,proj,sdir}; the
// C++ as soundtables_dev.{h,cpp} and soundtables_release.{h,cpp}.  Beside
// the development project, each property table's HTML page (its authored file
// name) and soundproperties.manifest, the disc manifest's lines for them.  The
// streams as DIR/<file> with DIR/StreamNames.txt, and DIR/streams.manifest:
// the disc manifest's lines for them (sources "build:audio/streams/...").
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/flags.h"
#include "tools/common/toolio.h"
#include "tools/soundtool/soundcsv.h"
#include "tools/soundtool/streamfiles.h"
#include "tools/soundtool/tablewriter.h"

namespace {

// The generated folder's name for the stream files, as the manifest's
// "build:" sources name it.
constexpr const char* kStreamsSource = "build:audio/streams/";
// The development project's folder as the disc manifest names it, and the
// manifest of the property pages written there.
constexpr const char* kPropertyPageSource = "build:audio/dev/";
constexpr const char* kPropertyPageManifest = "soundproperties.manifest";

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::string error;
  if (tools::WriteWholeFile(path, bytes, &error)) return true;
  std::fprintf(stderr, "md_soundtool: %s\n", error.c_str());
  return false;
}

int WriteStreams(const std::string& listPath, const std::filesystem::path& out) {
  std::string text;
  if (!tools::ReadWholeFile(listPath, &text)) {
    std::fprintf(stderr, "md_soundtool: %s cannot be read\n", listPath.c_str());
    return 1;
  }
  std::vector<std::string> errors;
  soundtool::StreamList list;
  if (!soundtool::ParseStreamList(text, &list, &errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "md_soundtool: %s: %s\n", listPath.c_str(), e.c_str());
    return 1;
  }
  std::string names;
  const std::vector<soundtool::StreamFile> files = soundtool::BuildStreamFiles(list, &names);
  std::string manifest = "# The disc streams and their list, written by md_soundtool.\n";
  for (const soundtool::StreamFile& file : files) {
    if (!Write(out / file.path, file.bytes)) return 1;
    manifest += std::string(kStreamsSource) + file.path + " " + soundtool::kStreamFolder + file.path + " both\n";
  }
  manifest += std::string(kStreamsSource) + soundtool::kStreamListName + " " + soundtool::kStreamFolder +
              soundtool::kStreamListName + " both host\n";
  if (!Write(out / soundtool::kStreamListName, names) || !Write(out / "streams.manifest", manifest)) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string csvPath, projectDir[2], cppDir, streamsPath, streamsOut;
  tools::FlagTable flags("md_soundtool",
                         "writes each program's sound project and sound tables from the sound CSV (all of --csv, "
                         "--project-dev, --project-release and --cpp), or the disc streams from the stream list "
                         "(--streams and --streams-out)");
  flags.Text("--csv", "FILE", &csvPath, "the sound CSV")
      .Text("--project-dev", "DIR", &projectDir[0], "where the development program's project goes")
      .Text("--project-release", "DIR", &projectDir[1], "where the release program's project goes")
      .Text("--cpp", "DIR", &cppDir, "where the tables' C++ goes")
      .Text("--streams", "FILE", &streamsPath, "the stream list")
      .Text("--streams-out", "DIR", &streamsOut, "where the stream files, their list and manifest lines go");
  if (const int exit = flags.Parse(argc, argv); exit != tools::FLAGS_PARSED) return exit;
  const bool sounds = !csvPath.empty() || !projectDir[0].empty() || !projectDir[1].empty() || !cppDir.empty();
  const bool streams = !streamsPath.empty() || !streamsOut.empty();
  if (sounds == streams || (streams && (streamsPath.empty() || streamsOut.empty())) ||
      (sounds && (csvPath.empty() || projectDir[0].empty() || projectDir[1].empty() || cppDir.empty()))) {
    std::fprintf(stderr,
                 "md_soundtool: give --csv, --project-dev, --project-release and --cpp, or --streams and "
                 "--streams-out\n%s\n",
                 flags.Usage().c_str());
    return tools::FLAGS_MISUSED;
  }
  if (streams) return WriteStreams(streamsPath, streamsOut);
  std::string text;
  if (!tools::ReadWholeFile(csvPath, &text)) {
    std::fprintf(stderr, "md_soundtool: %s cannot be read\n", csvPath.c_str());
    return 1;
  }
  std::vector<std::string> errors, warnings;
  soundtool::SoundCsv csv;
  if (!soundtool::ParseSoundCsv(text, &csv, &errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "md_soundtool: %s: %s\n", csvPath.c_str(), e.c_str());
    return 1;
  }
  const std::uint32_t configs[2] = {soundtool::CONFIG_DEV, soundtool::CONFIG_RELEASE};
  const char* names[2] = {"dev", "release"};
  for (int k = 0; k < 2; ++k) {
    soundtool::SoundSet set;
    if (!soundtool::BuildSoundSet(csv, configs[k], &set, &errors, &warnings)) break;
    const soundtool::ProjectImages images = soundtool::WriteProject(set.groups, set.sounds);
    if (!soundtool::CheckStackFit(set, images, &errors)) break;
    const std::filesystem::path dir = projectDir[k];
    const std::string header = std::string("soundtables_") + names[k] + ".h";
    const soundtool::TableSources sources = soundtool::WriteTableSources(set, header);
    const std::filesystem::path cpp = cppDir;
    const std::pair<std::filesystem::path, const std::string*> outputs[] = {
        {dir / "brevanne.pool", &images.pool},
        {dir / "brevanne.samp", &images.samp},
        {dir / "brevanne.proj", &images.proj},
        {dir / "brevanne.sdir", &images.sdir},
        {cpp / header, &sources.header},
        {cpp / (std::string("soundtables_") + names[k] + ".cpp"), &sources.source},
    };
    bool written = true;
    for (const auto& [path, bytes] : outputs) {
      std::string error;
      written = written && tools::WriteWholeFile(path, *bytes, &error);
      if (!error.empty()) std::fprintf(stderr, "md_soundtool: %s\n", error.c_str());
    }
    // The development disc also carries the tables as the pages the sound
    // designer reloads them from.
    if (configs[k] == soundtool::CONFIG_DEV) {
      const std::vector<soundtool::PropertyPage> pages = soundtool::WritePropertyPages(set);
      for (const soundtool::PropertyPage& page : pages) {
        std::string error;
        written = written && tools::WriteWholeFile(dir / page.file, page.html, &error);
        if (!error.empty()) std::fprintf(stderr, "md_soundtool: %s\n", error.c_str());
      }
      std::string error;
      written = written && tools::WriteWholeFile(dir / kPropertyPageManifest,
                                                 soundtool::WritePropertyPageManifest(pages, kPropertyPageSource), &error);
      if (!error.empty()) std::fprintf(stderr, "md_soundtool: %s\n", error.c_str());
    }
    if (!written) {
      std::fprintf(stderr, "md_soundtool: the %s files cannot be written\n", names[k]);
      return 1;
    }
  }
  for (const std::string& w : warnings) std::fprintf(stderr, "md_soundtool: note: %s: %s\n", csvPath.c_str(), w.c_str());
  if (!errors.empty()) {
    for (const std::string& e : errors) std::fprintf(stderr, "md_soundtool: %s: %s\n", csvPath.c_str(), e.c_str());
    return 1;
  }
  return 0;
}
