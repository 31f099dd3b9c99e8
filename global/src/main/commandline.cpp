// The command line of the PC programs.
#include "global/src/main/commandline.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "sdk/pad/pad.h"

namespace {

// Turns the program's arguments into a CommandLine record and serves that record to the rest of
// the program. ParseCommandLine fills the caller's record and leaves the statics alone;
// SetCommandLine then stores it for GetCommandLine and ApplyCommandLineOverrides, so overrides
// applied earlier than that find nothing to set. The folder functions work from the record passed
// to them. The controls help joins the pad library's keyboard rows with the role table kept here.
CommandLine s_CommandLine;
// Holds the caller's pointer, not a copy, so the array must outlive its readers; null until
// SetProgramArguments runs.
char** s_ProgramArguments = nullptr;

// A whole non-negative decimal number.
bool ParseCount(const char* text, s64& out) {
  // Null arrives when the option was the last argument. Empty text must be refused here, because
  // strtoll would return 0 with `end` on the terminator and it would pass as a count.
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtoll signals overflow through errno but does not clear it on success, so an older error
  // would refuse a good number.
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  // "12x" leaves `end` on the x and "-1" parses as negative; both are refused with `out`
  // untouched.
  if (errno != 0 || *end != '\0' || value < 0) return false;
  out = value;
  return true;
}

}  // namespace

const char* CommandLineHelp() {
  return "usage: matchday [options] [KEY=VALUE ...]\n"
         "  --disc DIR        read the disc from DIR (default: the build's disc beside the program)\n"
         "  --host DIR        the development host folder (default: host/ beside the program)\n"
         "  --window          show the frames in a window\n"
         "  --headless        draw without a window\n"
         "  --frames N        stop after N frames\n"
         "  --fixed-frame     advance time by exactly one frame per video frame\n"
         "  --pads FILE       drive the controllers from a scripted-pad file\n"
         "  --audio-out FILE  write the mixed sound to a WAV file\n"
         "  --shot-every N    write a screenshot into the host folder every N frames\n"
         "  --tv ntsc|pal     the console's television format (default ntsc)\n"
         "  --component-cable a cable able to carry progressive scan is attached\n"
         "  KEY=VALUE         set an ini key after the ini files are read\n"
         "  --help            print this and exit\n";
}

// ---- the controls -------------------------------------------------------------------

namespace {

// What each of the console's controls does, matched to the keyboard's rows
// by the control's name (the text of the row up to its first space or end).
struct ControlRole {
  const char* control;
  const char* menus;
  const char* pitch;
};
// Each name must equal a keyboard row's first word exactly, case included; a dash means no use
// there.
const ControlRole kControlRoles[] = {
    {"main", "move the selection", "run"},
    {"second", "-", "deke"},
    {"d-pad", "move the selection", "-"},
    {"A", "confirm", "pass (with the ball), switch player (without)"},
    {"B", "back", "shoot (with the ball), slide tackle (without)"},
    {"X", "-", "use the power-up"},
    {"Y", "-", "deke (with the ball), hit (without)"},
    {"Z", "-", "choose the power-up"},
    {"Start", "start (the title)", "pause"},
    {"L", "-", "aim the power-up"},
    {"R", "-", "turbo"},
};

std::string FirstWord(const char* text) {
  const char* end = std::strchr(text, ' ');
  return end != nullptr ? std::string(text, end) : std::string(text);
}

}  // namespace

std::vector<ControlsRow> ControlsTable() {
  std::vector<ControlsRow> rows;
  int count = 0;
  const PADKeyboardRow* keys = PADKeyboardMapping(&count);
  for (int r = 0; r < count; ++r) {
    // The dashes stand when no role matches, so an unmatched control is still listed.
    ControlsRow row{keys[r].keys, keys[r].control, "-", "-"};
    const std::string word = FirstWord(keys[r].control);
    for (const ControlRole& role : kControlRoles) {
      if (word == role.control) {
        row.menus = role.menus;
        row.pitch = role.pitch;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

std::string ControlsHelp() {
  std::string text =
      "\nControls: the keyboard is controller 1 (beside a game controller there); up to\n"
      "four game controllers play, their A, B, X, Y and Start as labelled, the left\n"
      "stick as the main stick, the right stick as the second, the triggers as L and\n"
      "R, the right shoulder as Z.  Closing the window quits, as Escape does.\n";
  char line[256];
  std::snprintf(line, sizeof(line), "  %-18s %-34s %-19s %s\n", "key", "controller", "in the menus", "on the pitch");
  text += line;
  for (const ControlsRow& row : ControlsTable()) {
    // Same widths as the heading, so change both together. They are minimums: a longer text pushes
    // its row's later columns right.
    std::snprintf(line, sizeof(line), "  %-18s %-34s %-19s %s\n", row.keys.c_str(), row.control.c_str(),
                  row.menus.c_str(), row.pitch.c_str());
    text += line;
  }
  return text;
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
  // Clears what a reused record held. After a failure it keeps the options read before the bad
  // one, so use it only on true.
  out = CommandLine();
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    // Takes the next argument as it stands, even one beginning with a dash, and advances the
    // loop's own index so that the value is not parsed as an option.
    auto needValue = [&](std::string& into) {
      if (next == nullptr) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      into = next;
      ++i;
      return true;
    };
    // A missing value reaches ParseCount as null and is refused there; the message then shows
    // empty quotes.
    auto needCount = [&](s64& into) {
      if (!ParseCount(next, into)) {
        error = std::string(arg) + " needs a whole number of 0 or more, not \"" + (next ? next : "") + "\"";
        return false;
      }
      ++i;
      return true;
    };
    // Parsing goes on after this, so a bad argument later still fails the whole line.
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      out.help = true;
    } else if (std::strcmp(arg, "--disc") == 0) {
      if (!needValue(out.disc)) return false;
    } else if (std::strcmp(arg, "--host") == 0) {
      if (!needValue(out.host)) return false;
    } else if (std::strcmp(arg, "--window") == 0) {
      // Shares one field with --headless, so the later of the two wins.
      out.display = COMMANDLINE_DISPLAY_WINDOW;
    } else if (std::strcmp(arg, "--headless") == 0) {
      out.display = COMMANDLINE_DISPLAY_HEADLESS;
    } else if (std::strcmp(arg, "--frames") == 0) {
      if (!needCount(out.frames)) return false;
    } else if (std::strcmp(arg, "--fixed-frame") == 0) {
      out.fixedFrame = true;
    } else if (std::strcmp(arg, "--pads") == 0) {
      if (!needValue(out.pads)) return false;
    } else if (std::strcmp(arg, "--audio-out") == 0) {
      if (!needValue(out.audioOut)) return false;
    } else if (std::strcmp(arg, "--shot-every") == 0) {
      if (!needCount(out.shotEvery)) return false;
    } else if (std::strcmp(arg, "--tv") == 0) {
      std::string tv;
      if (!needValue(tv)) return false;
      if (tv != "ntsc" && tv != "pal") {
        error = "--tv needs ntsc or pal, not \"" + tv + "\"";
        return false;
      }
      out.palTv = tv == "pal";
    } else if (std::strcmp(arg, "--component-cable") == 0) {
      out.componentCable = true;
    } else if (arg[0] != '-' && std::strchr(arg, '=') != nullptr && arg[0] != '=') {
      // Splits at the first equals sign: "A=B=C" gives key "A" and value "B=C", and "A=" gives an
      // empty value.
      const char* equals = std::strchr(arg, '=');
      // Repeated keys are all kept, in command-line order, and are set in that order later.
      out.overrides.emplace_back(std::string(arg, equals), std::string(equals + 1));
    } else {
      error = std::string("unknown argument \"") + arg + "\" (see --help)";
      return false;
    }
  }
  return true;
}

std::string ExecutableFolder() {
  char path[PATH_MAX];
  // readlink writes no terminator, so one byte is held back for it.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return ".";
  path[length] = '\0';
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return ".";
  // For a program directly in the root, cutting at the slash would leave an empty path.
  if (slash == path) return "/";
  *slash = '\0';
  return path;
}

std::string DiscFolderFor(const CommandLine& line, const std::string& executableFolder) {
  if (!line.disc.empty()) return line.disc;
  // TZ_RELEASE is read as a value here, so it must be defined as a number in both builds.
  return executableFolder + "/" + (TZ_RELEASE ? COMMANDLINE_RELEASE_DISC_FOLDER : COMMANDLINE_DEV_DISC_FOLDER);
}

std::string HostFolderFor(const CommandLine& line, const std::string& executableFolder) {
  if (!line.host.empty()) return line.host;
  return executableFolder + "/" + COMMANDLINE_HOST_FOLDER;
}

void SetProgramArguments(int, char** argv) { s_ProgramArguments = argv; }

char** GetProgramArguments() { return s_ProgramArguments; }

void SetCommandLine(const CommandLine& line) { s_CommandLine = line; }

const CommandLine& GetCommandLine() { return s_CommandLine; }

// Call after SetCommandLine and after the ini files are read, so that these values are set last.
void ApplyCommandLineOverrides() {
  for (const auto& [key, value] : s_CommandLine.overrides) Config::Global().Set(key.c_str(), value.c_str());
}
