// md_charset's command line.
#include <cstdio>
#include <filesystem>

#include "tools/charset/charset.h"
#include "tools/common/flags.h"
#include "tools/common/toolio.h"

namespace tools::charset {

// Turns the command line into one run of BuildCharacterSets: it parses the flags, loads the six
// tables and the native table into Inputs, builds all outputs in memory and then writes them under
// the output folder. The reading, building and writing steps share one error list, and each later
// step depends on it being empty. The exit code is 0 only when that list stays empty.
int CharsetMain(int argc, char** argv) {
  std::string characters, program, nativesPath, outDir;
  FlagTable flags("md_charset", "writes the match's character sets from the class table, the alias table and the "
                                "clip lists of the characters folder");
  flags.Text("--characters", "DIR", &characters, "the folder of the tables, clip lists and bone volumes", FLAG_REQUIRED)
      .Text("--program", "FILE", &program, "the trigger files' program (byte-code assembler source)", FLAG_REQUIRED)
      .Text("--natives", "FILE", &nativesPath, "the animation-tag scripts' native table", FLAG_REQUIRED)
      .Text("--out", "DIR", &outDir, "where the files and characters.manifest go", FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  const std::filesystem::path dir(characters);
  Inputs in;
  // Unlike the other inputs, the program is passed on as a path, not as loaded text.
  in.triggerProgram = program;
  std::vector<std::string> errors;
  const std::pair<const char*, std::string*> sources[] = {
      {"classes.txt", &in.classes},           {"aliases.txt", &in.aliases},
      {"fieldclips.txt", &in.fieldClips},     {"keeperclips.txt", &in.keeperClips},
      {"fieldvolumes.txt", &in.fieldVolumes}, {"keepervolumes.txt", &in.keeperVolumes}};
  // A failed read does not stop the loop, so one run reports every unreadable table.
  for (const auto& [file, text] : sources)
    if (!ReadWholeFile(dir / file, text)) errors.push_back((dir / file).string() + ": cannot be read");
  if (!ReadWholeFile(nativesPath, &in.natives)) errors.push_back(nativesPath + ": cannot be read");
  std::map<std::string, std::vector<std::uint8_t>> files;
  if (errors.empty() && BuildCharacterSets(in, &files, &errors)) {
    const std::filesystem::path out(outDir);
    for (const auto& [path, bytes] : files)
      if (path != kManifestName) WriteWholeFile(out / path, bytes, &errors);
    // The manifest waits until the other writes have added no error, so this run never writes one
    // listing files it failed to write.
    if (errors.empty()) WriteWholeFile(out / kManifestName, files.at(kManifestName), &errors);
  }
  for (const std::string& e : errors) std::fprintf(stderr, "md_charset: %s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}

}  // namespace tools::charset
