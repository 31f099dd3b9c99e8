// Debug print channels and their switch file.
//
// Twenty channels, each with a one-byte switch set once at start-up from
// "PrintCfg.txt".  The print itself is silent in both configurations: nothing
// reads the switches yet.  Messages that must be heard go to OSReport instead.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants ----------------------------------------------------------------------

// The switch file read at start-up.
constexpr const char* DEBUG_PRINT_CONFIG_FILE = "PrintCfg.txt";
// The switch file's block in the main heap.
constexpr u32 DEBUG_PRINT_CONFIG_ALIGNMENT = 32;

// ---- enums ----------------------------------------------------------------------------

// The print channels; szChannelNames gives the names the switch file uses.
enum eDEBUG_CHANNEL {
  DC_STARTUP = 0,
  DC_GL = 1,
  DC_GLPLAT = 2,
  DC_RENDER = 3,
  DC_AI = 4,
  DC_CAMERA = 5,
  DC_EVENT = 6,
  DC_FE = 7,
  DC_PHYSICS = 8,
  DC_MEMORY = 9,
  DC_SOUND = 10,
  DC_TASKMAN = 11,
  DC_LOADER = 12,
  DC_MISC = 13,
  DC_REPLAY = 14,
  DC_NIS = 15,
  DC_NETWORK = 16,
  DC_MULTISTREAM = 17,
  DC_WORLD = 18,
  DC_CONFIG_SYSTEM = 19,
  DC_NUM_CHANNELS = 20
};

// ---- the print manager --------------------------------------------------------------------

class tDebugPrintManager {
public:
  // start-up

  // Called once by the program's start-up, right after the task manager:
  // clears every switch and reads "PrintCfg.txt"; when that fails, turns every
  // channel on.
  static void Initialize();

  // Loads the switch file and turns on every channel named by one of its tokens
  // (case does not matter; tokens starting with '#' and unknown words are
  // skipped).  False, reported, when the file cannot be loaded; switches are
  // only ever turned on here.
  static bool ParseDebugChannelFile(const char* path);

  // printing

  // Prints nothing and returns 0, whatever the switches say.
  static int Print(eDEBUG_CHANNEL channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

  // One switch per channel, non-zero when on.
  static u8 abChannels[DC_NUM_CHANNELS];
  // The channel names, in enumerator order.
  static const char* const szChannelNames[DC_NUM_CHANNELS];
};
