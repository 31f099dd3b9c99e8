// md_soundtool: from the sound CSV, each program's sound project (the four
// files of the disc), its define, group and sound-property tables as C++,
// after checking names, hashes and that the groups fit their stacks.
//
//   md_soundtool --csv FILE --project-dev DIR --project-release DIR --cpp DIR
//
// The project files are written as DIR/brevanne.{pool,samp,proj,sdir}; the
// C++ as soundtables_dev.{h,cpp} and soundtables_release.{h,cpp}.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/flags.h"
#include "tools/common/toolio.h"
#include "tools/soundtool/soundcsv.h"
#include "tools/soundtool/tablewriter.h"

int main(int argc, char** argv) {
  std::string csvPath, projectDir[2], cppDir;
  tools::FlagTable flags("md_soundtool", "writes each program's sound project and sound tables from the sound CSV");
  flags.Text("--csv", "FILE", &csvPath, "the sound CSV", tools::FLAG_REQUIRED)
      .Text("--project-dev", "DIR", &projectDir[0], "where the development program's project goes", tools::FLAG_REQUIRED)
      .Text("--project-release", "DIR", &projectDir[1], "where the release program's project goes", tools::FLAG_REQUIRED)
      .Text("--cpp", "DIR", &cppDir, "where the tables' C++ goes", tools::FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != tools::FLAGS_PARSED) return exit;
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
