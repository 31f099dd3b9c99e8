// md_nis's command line.
#include <cstdio>
#include <filesystem>

#include "tools/common/flags.h"
#include "tools/common/toolio.h"
#include "tools/nis/niswriter.h"

namespace tools::nis {

// Reads the six input texts named on the command line, hands them to BuildCutScenes and writes the
// files it returns under the --out folder. When the flag table does not answer FLAGS_PARSED, its
// result becomes the exit code and nothing is read. Each input that cannot be read is reported,
// and the build starts only when all six were read. Messages go to stderr at the end; the exit
// code is 1 if there are some and 0 if there are none.
int NisMain(int argc, char** argv) {
  std::string scenes, characters, worldNames, devNatives, releaseNatives, outDir;
  FlagTable flags("md_nis", "writes the cut-scenes, their dictionaries and trigger scripts from the scene list");
  flags.Text("--scenes", "FILE", &scenes, "the scene list", FLAG_REQUIRED)
      .Text("--characters", "DIR", &characters, "the folder of the class and alias tables", FLAG_REQUIRED)
      .Text("--worlds", "FILE", &worldNames, "the stadiums' cut-scene world names", FLAG_REQUIRED)
      .Text("--natives", "FILE", &devNatives, "the development program's trigger natives", FLAG_REQUIRED)
      .Text("--release-natives", "FILE", &releaseNatives, "the release program's trigger natives", FLAG_REQUIRED)
      .Text("--out", "DIR", &outDir, "where the files and nis.manifest go", FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  Inputs in;
  std::vector<std::string> errors;
  const std::filesystem::path dir(characters);
  const std::pair<std::filesystem::path, std::string*> sources[] = {
      {scenes, &in.scenes},         {dir / "classes.txt", &in.classes},   {dir / "aliases.txt", &in.aliases},
      {worldNames, &in.worldNames}, {devNatives, &in.devNatives},         {releaseNatives, &in.releaseNatives}};
  for (const auto& [path, text] : sources)
    if (!ReadWholeFile(path, text)) errors.push_back(path.string() + ": cannot be read");
  std::map<std::string, std::vector<std::uint8_t>> files;
  if (errors.empty() && BuildCutScenes(in, &files, &errors)) {
    const std::filesystem::path out(outDir);
    for (const auto& [path, bytes] : files)
      if (path != kManifestName) WriteWholeFile(out / path, bytes, &errors);
    // The manifest goes last, and only when the other writes left no error, so a run does not
    // write a manifest that lists a file it failed to write.
    if (errors.empty()) WriteWholeFile(out / kManifestName, files.at(kManifestName), &errors);
  }
  for (const std::string& e : errors) std::fprintf(stderr, "md_nis: %s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}

}  // namespace tools::nis
