// The program's entry on this host: the command line, the platform's set-up
// from it, the start-up and the task loop.
#include "global/src/main/entry.h"

#include <cstdio>
#include <string>
#include <thread>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/debug/crashdump.h"
#include "global/src/debug/fpehandler.h"
#include "global/src/debug/profiledisplay.h"
#include "global/src/main/commandline.h"
#include "global/src/main/gameframe.h"
#include "global/src/main/gameclock.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"
#include "sdk/pad/pad.h"
#include "sdk/ai/ai.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"

// Turns the command line into platform settings, starts the game and then runs its tasks one frame
// at a time. StartProgram stores the arguments, parses them, sets the disc and host roots, the
// pads, display, clock, TV format and audio, and only then calls Initialize and picks the first
// game state. A result other than ENTRY_STARTED is an exit code, so RunProgram does not enter its
// loop after a failure or --help. The parsed line passes between the two functions through
// SetCommandLine and GetCommandLine.
void ChooseFirstStateAndTraps() {
  Config& config = Config::Global();
  const bool skipFrontEnd = config.Get<bool>("skipfe", false);
  tzTaskManager::SetNextState(skipFrontEnd ? GAMESTATE_MATCH_PLAY : GAMESTATE_FRONT_END);
  // The default follows the build: traps are on when TZ_RELEASE is set and off otherwise, unless
  // the configuration holds the key.
  const bool traps = config.Get<bool>("enableFloatingPointExceptions", TZ_RELEASE != 0);
  if (traps) InstallFloatingPointExceptionHandler();
#if TZ_RELEASE
  if (config.Get<bool>("callStackDumper", false)) InstallCallStackDumper();
#endif
}

void RunOneFrame() {
  tzTaskManager::RunAllTasks();
#if !TZ_RELEASE
  UpdateProfile();
#endif
}

int StartProgram(int argc, char** argv) {
  // Kept before parsing, because a console reset later hands these same arguments to the restarted
  // program.
  SetProgramArguments(argc, argv);
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(argc, argv, line, error)) {
    std::fprintf(stderr, "%s: %s\n%s", argv[0], error.c_str(), CommandLineHelp());
    // Exit code 2 marks a bad argument; the unusable folders and files below give 1, and --help
    // gives 0.
    return 2;
  }
  if (line.help) {
    std::fputs(CommandLineHelp(), stdout);
    std::fputs(ControlsHelp().c_str(), stdout);
    return 0;
  }
  SetCommandLine(line);

  const std::string here = ExecutableFolder();
  const std::string disc = DiscFolderFor(line, here);
  const std::string host = HostFolderFor(line, here);
  if (!DVDSetRoot(disc.c_str())) {
    std::fprintf(stderr, "%s: the disc folder %s cannot be read\n", argv[0], disc.c_str());
    return 1;
  }
  if (!HostIOSetRoot(host.c_str())) {
    std::fprintf(stderr, "%s: the host folder %s cannot be used\n", argv[0], host.c_str());
    return 1;
  }
  if (!line.pads.empty() && !PADLoadScript(line.pads.c_str())) {
    std::fprintf(stderr, "%s: the scripted-pad file %s cannot be used\n", argv[0], line.pads.c_str());
    return 1;
  }
  // COMMANDLINE_DISPLAY_AUTO matches neither test, so no mode is set and the display layer keeps
  // its own choice.
  if (line.display == COMMANDLINE_DISPLAY_HEADLESS) ZKSetDisplayMode(ZK_DISPLAY_HEADLESS);
  if (line.display == COMMANDLINE_DISPLAY_WINDOW) ZKSetDisplayMode(ZK_DISPLAY_WINDOW);
  if (line.fixedFrame) OSSetFixedFrameMode(true, VI_RETRACE_HZ_60);
  VISetTvFormat(line.palTv ? VI_PAL : VI_NTSC);
  VISetDTVStatus(line.componentCable ? 1u : 0u);
  // The sound goes to the audio device (SDL's dummy driver without a sound
  // card), or is mixed on the main thread into the WAV file.
  if (!line.audioOut.empty()) {
    if (!AIHostSetOutput(AI_HOST_OUTPUT_WAV, line.audioOut.c_str())) {
      std::fprintf(stderr, "%s: the audio output %s cannot be written\n", argv[0], line.audioOut.c_str());
      return 1;
    }
  } else {
    AIHostSetOutput(AI_HOST_OUTPUT_DEVICE, nullptr);
  }

#if !TZ_RELEASE
  g_MainThread = std::this_thread::get_id();
#endif
  Initialize();
  // Has to follow Initialize: it reads configuration keys, which the start-up fills from the ini
  // files and the overrides.
  ChooseFirstStateAndTraps();
  return ENTRY_STARTED;
}

int RunProgram(int argc, char** argv) {
  const int started = StartProgram(argc, argv);
  if (started != ENTRY_STARTED) return started;
  const CommandLine& line = GetCommandLine();
  // With --frames 3 the loop runs frames 0, 1 and 2; with 0 it runs none and the program still
  // returns 0.
  for (s64 frame = 0; line.frames == COMMANDLINE_FRAMES_FOREVER || frame < line.frames; ++frame) {
#if !TZ_RELEASE
    // The test for a positive value also keeps the remainder from dividing by zero. With shotEvery
    // 10 the flag is set before frames 9, 19 and 29, which are the 10th, 20th and 30th to run.
    if (line.shotEvery > 0 && (frame + 1) % line.shotEvery == 0) glx_ScreenShot = true;
#endif
    RunOneFrame();
    // The window closed or the power key: the console switched off between
    // two frames, with every file the frame wrote complete.
    if (OSPowerOffRequested()) break;
  }
#if !TZ_RELEASE
  if (line.shotEvery > 0)
    OSReport("main: %d screenshots are in %s\n", static_cast<int>(glx_GetScreenCaptureCount()),
             HostFolderFor(line, ExecutableFolder()).c_str());
#endif
  return 0;
}
