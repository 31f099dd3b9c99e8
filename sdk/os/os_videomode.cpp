// The console's stored display-mode settings, in a small file of the
// program's folder.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sdk/os/os.h"

namespace {

constexpr const char* kFileName = "videomode.txt";
constexpr const char* kProgressiveKey = "progressive";
constexpr const char* kRgb60Key = "rgb60";

struct Settings {
  bool progressive = false;
  bool rgb60 = false;
};

std::string g_Folder;
Settings g_Settings;
// Cleared by OSSetSettingsFolder, so the next get or set loads from the new folder.
bool g_Read = false;

std::string FilePath() { return g_Folder + "/" + kFileName; }

// One line "key 0|1"; false for anything else.
bool ReadLine(const char* line, Settings& out, bool& seenProgressive, bool& seenRgb60) {
  char key[16] = {};
  int value = -1;
  char rest = 0;
  // The trailing %c catches leftovers: "rgb60 1" converts two fields and passes, "rgb60 1 x"
  // converts three and is refused. The width 15 leaves room in key for the terminator.
  if (std::sscanf(line, "%15s %d %c", key, &value, &rest) != 2 || (value != 0 && value != 1)) return false;
  // A repeated key falls through to the final return false, so a duplicate counts as damage.
  if (std::strcmp(key, kProgressiveKey) == 0 && !seenProgressive) {
    out.progressive = value == 1;
    seenProgressive = true;
    return true;
  }
  if (std::strcmp(key, kRgb60Key) == 0 && !seenRgb60) {
    out.rgb60 = value == 1;
    seenRgb60 = true;
    return true;
  }
  return false;
}

void ReadSettings() {
  if (g_Read) return;
  // Set before the file is opened, so a missing or damaged file is tried, and reported, only once
  // per folder.
  g_Read = true;
  g_Settings = Settings();
  if (g_Folder.empty()) return;
  std::FILE* f = std::fopen(FilePath().c_str(), "r");
  if (f == nullptr) return;   // never written: both off
  // Parsed into a local copy, so a damaged file never leaves one setting applied without the
  // other.
  Settings read;
  bool seenProgressive = false;
  bool seenRgb60 = false;
  bool ok = true;
  char line[64];
  int lines = 0;
  while (ok && std::fgets(line, sizeof(line), f) != nullptr) {
    // A third line fails, as does one without a newline: cut short, or too long for the buffer.
    ok = ++lines <= 2 && std::strchr(line, '\n') != nullptr && ReadLine(line, read, seenProgressive, seenRgb60);
  }
  std::fclose(f);
  if (!ok || !seenProgressive || !seenRgb60) {
    OSReport("OS: the display-mode settings in \"%s\" are damaged: both read as off\n", FilePath().c_str());
    return;
  }
  g_Settings = read;
}

void WriteSettings() {
  // Without a folder the settings live in memory only.
  if (g_Folder.empty()) return;
  ::mkdir(g_Folder.c_str(), 0755);
  const std::string path = FilePath();
  // Written beside the target and renamed over it, so a failed write leaves the previous file
  // intact.
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  bool ok = f != nullptr;
  if (ok) {
    ok = std::fprintf(f, "%s %d\n%s %d\n", kProgressiveKey, g_Settings.progressive ? 1 : 0, kRgb60Key,
                      g_Settings.rgb60 ? 1 : 0) > 0;
    // fclose comes first in the condition so the file is closed even after a failed print; it also
    // flushes, so it can report a late write error.
    ok = std::fclose(f) == 0 && ok;
  }
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(temp.c_str());
    OSReport("OS: the display-mode settings could not be written to \"%s\"\n", path.c_str());
  }
}

}  // namespace

void OSSetSettingsFolder(const char* folder) {
  g_Folder = folder != nullptr ? folder : "";
  while (g_Folder.size() > 1 && g_Folder.back() == '/') g_Folder.pop_back();
  g_Read = false;
}

bool OSGetProgressiveMode() {
  ReadSettings();
  return g_Settings.progressive;
}

void OSSetProgressiveMode(bool on) {
  // Loads first because WriteSettings stores both keys; otherwise the stored rgb60 value would be
  // lost.
  ReadSettings();
  g_Settings.progressive = on;
  WriteSettings();
}

bool OSGetEuRgb60Mode() {
  ReadSettings();
  return g_Settings.rgb60;
}

void OSSetEuRgb60Mode(bool on) {
  ReadSettings();
  g_Settings.rgb60 = on;
  WriteSettings();
}
