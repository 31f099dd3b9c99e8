// The test program's front-end sounds: nothing plays, every request is kept.
#include "tests/global/fe/heardsounds.h"

#include "global/src/audio/audio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/fe/feaudiohandler.h"

namespace heard {

namespace {

// Handles count up from 1, so a test can tell a play from SFX_NO_HANDLE.
Audio::SFXHandle s_nextHandle = 1;

Audio::SFXHandle HearByName(const char* name) {
  Sounds().push_back({"play world", name != nullptr ? name : "", 0});
  return s_nextHandle++;
}

void HearWorldBank(Audio::eWorldSFX sound) { Sounds().push_back({"play bank", "", static_cast<u32>(sound)}); }

// The test program hears the front end's sounds from its start.
const bool s_listening = (g_FEAudioSink = FEAudioSink{&HearByName, &HearWorldBank}, true);

}  // namespace

std::vector<Sound>& Sounds() {
  static std::vector<Sound> s_sounds;
  return s_sounds;
}

void Clear() {
  (void)s_listening;
  Sounds().clear();
}

std::vector<std::string> WorldPlays() {
  std::vector<std::string> names;
  for (const Sound& s : Sounds()) {
    if (s.what == "play world") names.push_back(s.name);
  }
  return names;
}

std::vector<u32> BankPlays() {
  std::vector<u32> sounds;
  for (const Sound& s : Sounds()) {
    if (s.what == "play bank") sounds.push_back(s.bankSound);
  }
  return sounds;
}

void UseTable(const std::string& text) { ReadAnimAudioEventTable(text.data(), static_cast<int>(text.size())); }

void SetAudioUp(bool up) { Audio::g_bAudioInitialized = up; }

}  // namespace heard
