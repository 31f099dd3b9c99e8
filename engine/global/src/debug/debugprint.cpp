// Debug print channels and the switch file.
#include "engine/global/src/debug/debugprint.h"

#include <cstring>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/parser/simpleparser.h"
#include "sdk/os/os.h"

// Holds one on/off byte per print channel and sets them from a text file of channel names.
// Initialize clears the switches, then ParseDebugChannelFile turns on each channel whose name
// appears as a token. A file that cannot be loaded turns them all on instead.
u8 tDebugPrintManager::abChannels[DC_NUM_CHANNELS];

// The position is the channel number, so a name must move together with its enumerator: "NET" at
// 16 is DC_NETWORK.
const char* const tDebugPrintManager::szChannelNames[DC_NUM_CHANNELS] = {
    "STARTUP", "GL",   "GLPLAT", "RENDER",  "AI",   "CAMERA", "EVENT",       "FE",    "PHYSICS", "MEMORY",
    "SOUND",   "TASKMAN", "LOADER", "MISC", "REPLAY", "NIS", "NET", "MULTISTREAM", "WORLD", "CONFIGSYS",
};

void tDebugPrintManager::Initialize() {
  std::memset(abChannels, 0, sizeof(abChannels));
  if (!ParseDebugChannelFile(DEBUG_PRINT_CONFIG_FILE)) std::memset(abChannels, 1, sizeof(abChannels));
}

bool tDebugPrintManager::ParseDebugChannelFile(const char* path) {
  unsigned long size = 0;
  char* file = static_cast<char*>(tzLoadEntireFile(path, &size, DEBUG_PRINT_CONFIG_ALIGNMENT, AllocateStart));
  if (file == nullptr) {
    // The debug print is silent; this one must be heard.
    OSReport("Failed to load file %s.  All print channels will be enabled.\n", path);
    return false;
  }
  SimpleParser parser;
  if (parser.StartParsing(file, static_cast<int>(size), /*spacesAreWhitespace=*/true)) {
    while (const char* token = parser.NextToken(/*lowerCase=*/true)) {
      // Skips this one token only; the words after it are still matched.
      if (token[0] == '#') continue;
      for (int channel = 0; channel < DC_NUM_CHANNELS; ++channel) {
        // Tokens arrive in lower case while the table is in capitals, hence the comparison without
        // case.
        if (tzStrICmp(token, szChannelNames[channel]) == 0) abChannels[channel] = 1;
      }
    }
  }
  // Reached even when parsing does not start; that still counts as loaded, so the channels stay
  // off.
  tzFree(file);
  return true;
}

int tDebugPrintManager::Print(eDEBUG_CHANNEL channel, const char* format, ...) { return 0; }
