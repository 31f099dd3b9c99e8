// md_soundtool: from the sound CSV, each program's sound project (the four
// files of the disc), its define, group and sound-property tables as C++,
// after checking names, hashes and that the groups fit their stacks.
//
//   md_soundtool --csv FILE --project-dev DIR --project-release DIR --cpp DIR
//
// The project files are written as DIR/brevanne.{pool,samp,proj,sdir}; the
// C++ as soundtables_dev.{h,cpp} and soundtables_release.{h,cpp}.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/common/toolio.h"
#include "tools/soundtool/soundcsv.h"
#include "tools/soundtool/tablewriter.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path temp = path.string() + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  }
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

int Usage() {
  std::fprintf(stderr, "usage: md_soundtool --csv FILE --project-dev DIR --project-release DIR --cpp DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string csvPath, projectDir[2], cppDir;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--csv") == 0) csvPath = argv[i + 1];
    else if (std::strcmp(argv[i], "--project-dev") == 0) projectDir[0] = argv[i + 1];
    else if (std::strcmp(argv[i], "--project-release") == 0) projectDir[1] = argv[i + 1];
    else if (std::strcmp(argv[i], "--cpp") == 0) cppDir = argv[i + 1];
    else return Usage();
  }
  if (argc % 2 == 0 || csvPath.empty() || projectDir[0].empty() || projectDir[1].empty() || cppDir.empty())
    return Usage();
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
    const bool written = WriteFile(dir / "brevanne.pool", images.pool) && WriteFile(dir / "brevanne.samp", images.samp) &&
                         WriteFile(dir / "brevanne.proj", images.proj) && WriteFile(dir / "brevanne.sdir", images.sdir) &&
                         WriteFile(std::filesystem::path(cppDir) / header, sources.header) &&
                         WriteFile(std::filesystem::path(cppDir) / (std::string("soundtables_") + names[k] + ".cpp"),
                                   sources.source);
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
