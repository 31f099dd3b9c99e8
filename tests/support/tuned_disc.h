// A scratch copy of a built disc and host folder whose match tuning makes one
// power shot worth the given share of the power-up meter, for the headless
// matches that need items to come.
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_folder.h"

// Sets the key's value in the ini file, on the line that names it; false
// when no line does.
inline bool SetIniValue(const std::filesystem::path& file, const std::string& key, const std::string& value) {
  std::ifstream in(file);
  std::string text, line;
  bool found = false;
  while (std::getline(in, line)) {
    const size_t equals = line.find('=');
    std::string name = equals == std::string::npos ? std::string() : line.substr(0, equals);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == key) {
      line = key + " = " + value;
      found = true;
    }
    text += line + "\n";
  }
  in.close();
  // A linked copy of the disc shares the file: the new one replaces it.
  std::filesystem::remove(file);
  std::ofstream(file) << text;
  return found;
}

// The disc and host folder in the scratch folder (the built ones' files,
// linked where the scratch folder shares their file system, else copied;
// the tuning file their own), a power shot worth `powerShotWorth` in both.
inline bool PrepareTunedDiscAndHost(const ScratchFolder& scratch, const char* builtDisc, const char* builtHost,
                                    const char* powerShotWorth, std::string& disc, std::string& host) {
  disc = (scratch / "disc").string();
  host = (scratch / "host").string();
  CopyDiscFolder(builtDisc, disc);
  CopyHostFolder(builtHost, host);
  bool ok = true;
  for (const std::string& folder : {disc, host}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name != "gametweaks.ini") continue;
      ok = SetIniValue(entry.path(), "Powerup Power Shot Min", powerShotWorth) && ok;
      ok = SetIniValue(entry.path(), "Powerup Power Shot Max", powerShotWorth) && ok;
    }
  }
  return ok;
}
