// Debug print channels and the switch file.
#include "engine/global/src/debug/debugprint.h"

#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/parser/simpleparser.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"

u8 tDebugPrintManager::abChannels[DC_NUM_CHANNELS];

const char* const tDebugPrintManager::szChannelNames[DC_NUM_CHANNELS] = {
    "STARTUP", "GL",   "GLPLAT", "RENDER",  "AI",   "CAMERA", "EVENT",       "FE",    "PHYSICS", "MEMORY",
    "SOUND",   "TASKMAN", "LOADER", "MISC", "REPLAY", "NIS", "NET", "MULTISTREAM", "WORLD", "CONFIGSYS",
};

namespace {

// Loads a whole disc file into a block at the bottom of the main heap, for the
// switch file only; null when the file is missing or empty.  Stands in for the
// files layer's whole-file load until the file service is there.
void* LoadSwitchFileFromDisc(const char* path, u32* size) {
  DVDFileInfo info;
  if (!DVDOpen(path, &info)) return nullptr;
  const u32 length = info.length;
  if (length == 0) {
    DVDClose(&info);
    *size = 0;
    return nullptr;
  }
  void* block = TZ_MALLOC(length, DEBUG_PRINT_CONFIG_ALIGNMENT, false, path);
  const std::int32_t read = DVDRead(&info, block, static_cast<std::int32_t>(length), 0);
  DVDClose(&info);
  if (read != static_cast<std::int32_t>(length)) {
    OSReport("tDebugPrintManager: read %d of the %u bytes of %s\n", read, length, path);
    tzFree(block);
    return nullptr;
  }
  *size = length;
  return block;
}

}  // namespace

void tDebugPrintManager::Initialize() {
  std::memset(abChannels, 0, sizeof(abChannels));
  if (!ParseDebugChannelFile(DEBUG_PRINT_CONFIG_FILE)) std::memset(abChannels, 1, sizeof(abChannels));
}

bool tDebugPrintManager::ParseDebugChannelFile(const char* path) {
  u32 size = 0;
  char* file = static_cast<char*>(LoadSwitchFileFromDisc(path, &size));
  if (file == nullptr) {
    // The debug print is silent; this one must be heard.
    OSReport("Failed to load file %s.  All print channels will be enabled.\n", path);
    return false;
  }
  SimpleParser parser;
  if (parser.StartParsing(file, static_cast<int>(size), /*spacesAreWhitespace=*/true)) {
    while (const char* token = parser.NextToken(/*lowerCase=*/true)) {
      if (token[0] == '#') continue;
      for (int channel = 0; channel < DC_NUM_CHANNELS; ++channel) {
        if (tzStrICmp(token, szChannelNames[channel]) == 0) abChannels[channel] = 1;
      }
    }
  }
  tzFree(file);
  return true;
}

int tDebugPrintManager::Print(eDEBUG_CHANNEL channel, const char* format, ...) { return 0; }
