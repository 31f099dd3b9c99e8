// The test program's sounds by name: nothing plays, every request is kept.
#include "tests/global/fe/heardsounds.h"

#include "global/src/audio/audioloader.h"
#include "global/src/audio/sfxbystr.h"
#include "global/src/fe/feaudiohandler.h"

namespace heard {

std::vector<Sound>& Sounds() {
  static std::vector<Sound> s_sounds;
  return s_sounds;
}

void Clear() { Sounds().clear(); }

std::vector<std::string> WorldPlays() {
  std::vector<std::string> names;
  for (const Sound& s : Sounds()) {
    if (s.what == "play world") names.push_back(s.name);
  }
  return names;
}

void UseTable(const std::string& text) { ReadAnimAudioEventTable(text.data(), static_cast<int>(text.size())); }

void SetAudioUp(bool up) { AudioLoader::gbInited = up; }

}  // namespace heard

namespace Audio {

// Handles count up from 1, so a test can tell a play from SFX_NO_HANDLE.
namespace {
SFXHandle s_nextHandle = 1;
}

SFXHandle PlayCharSFXbyStr(const char* name, NisCharacterClass, f32 volume, f32 delay, bool positional,
                           const tzVector3*, const tzVector3*) {
  heard::Sounds().push_back({"play char", name != nullptr ? name : "", volume, delay, positional});
  return s_nextHandle++;
}

SFXHandle PlayWorldSFXbyStr(const char* name, f32 volume, f32 delay, bool positional, const tzVector3*,
                            const tzVector3*) {
  heard::Sounds().push_back({"play world", name != nullptr ? name : "", volume, delay, positional});
  return s_nextHandle++;
}

void StopCharSFXbyStr(const char* name, NisCharacterClass) {
  heard::Sounds().push_back({"stop char", name != nullptr ? name : "", 0.0f, 0.0f, false});
}

void StopWorldSFXbyStr(const char* name) {
  heard::Sounds().push_back({"stop world", name != nullptr ? name : "", 0.0f, 0.0f, false});
}

}  // namespace Audio
