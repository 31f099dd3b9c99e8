// The command line of the PC programs: what the console got from its
// hardware (disc, host folder, display, pads, audio output, fixed frames) and
// KEY=VALUE overrides of the ini files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// --frames: no limit.
constexpr s64 COMMANDLINE_FRAMES_FOREVER = -1;
// The folders the build writes beside the programs.
constexpr const char* COMMANDLINE_DEV_DISC_FOLDER = "disc";
constexpr const char* COMMANDLINE_RELEASE_DISC_FOLDER = "disc-release";
constexpr const char* COMMANDLINE_HOST_FOLDER = "host";

// ---- enums -----------------------------------------------------------------------

enum eCommandLineDisplay : s32 {
  COMMANDLINE_DISPLAY_AUTO = 0,     // a window when a display is there
  COMMANDLINE_DISPLAY_HEADLESS = 1,
  COMMANDLINE_DISPLAY_WINDOW = 2,
};

// ---- structs ---------------------------------------------------------------------

struct CommandLine {
  std::string disc;            // empty: beside the executable
  std::string host;            // empty: beside the executable
  eCommandLineDisplay display = COMMANDLINE_DISPLAY_AUTO;
  s64 frames = COMMANDLINE_FRAMES_FOREVER;
  bool fixedFrame = false;
  std::string pads;            // scripted-pad file that drives the controllers
  std::string audioOut;        // WAV file the mixer writes when headless
  s64 shotEvery = 0;           // 0: no screenshots
  bool palTv = false;          // the console is PAL (else NTSC)
  bool componentCable = false; // a cable able to carry progressive scan
  std::vector<std::pair<std::string, std::string>> overrides;
  bool help = false;
};

// ---- parsing and applying ---------------------------------------------------------

// Parses argv[1..argc-1] into out.  False, with the reason in error, for an
// unknown option, a missing or malformed number or a missing value.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);
// The text --help prints first (and an unknown argument's message after it).
const char* CommandLineHelp();
// The controls, the keyboard's keys (sdk/pad's mapping) beside the console
// controls they stand for and what those do in the menus and on the pitch:
// one row each, "-" where a control does nothing there.
struct ControlsRow {
  std::string keys;
  std::string control;
  std::string menus;
  std::string pitch;
};
std::vector<ControlsRow> ControlsTable();
// The table as --help prints it after CommandLineHelp.
std::string ControlsHelp();
// The folder that holds the running executable ("." when unknown).
std::string ExecutableFolder();
// The disc and host folders the program uses: the given ones, or the build's
// beside the executable.
std::string DiscFolderFor(const CommandLine& line, const std::string& executableFolder);
std::string HostFolderFor(const CommandLine& line, const std::string& executableFolder);

// Keeps the program's own arguments for a console reset that restarts it, and
// gives them back (null-terminated) when asked.
void SetProgramArguments(int argc, char** argv);
char** GetProgramArguments();

// Keeps the parsed line for the start-up (the overrides and the stored values).
void SetCommandLine(const CommandLine& line);
const CommandLine& GetCommandLine();
// Start-up, after the ini files: stores every KEY=VALUE override in the
// configuration, so it wins over every file.
void ApplyCommandLineOverrides();
