// The option records' defaults and what both programs apply alike.
#include "global/src/db/useroptions.h"

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/config.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/db/useroptions_internal.h"
#include "global/src/fe/scenelist.h"

// ---- audio ------------------------------------------------------------------------

void AudioSettings::InitializeDefaults() {
  // A private store: the global one must not take the file's keys.
  Config file(ALLOCATE_HIGH);
  file.LoadFromFile(USER_AUDIO_OPTIONS_FILE);
  // The step is stored as read, unbounded: a file holding 14 leaves 14 in the record, and only
  // AppliedLevel brings it to 10, a level of 1.0, when it is sent.
  MusicVolume = file.Get<int>("Music Volume", USER_DEFAULT_VOLUME);
  SFXVolume = file.Get<int>("SFX Volume", USER_DEFAULT_VOLUME);
  VoiceVolume = file.Get<int>("Voice Volume", USER_DEFAULT_VOLUME);
  // A missing key reads as "STEREO" and so replaces whatever mode the record held; only a key that
  // is present with unknown text leaves Mode as it was.
  const BasicString<char> mode = file.Get<BasicString<char>>("Mode", BasicString<char>("STEREO"));
  const struct {
    const char* text;
    eAudioMode mode;
  } kModes[] = {{"STEREO", STEREO}, {"MONO", MONO}, {"DOLBY", DOLBY}};
  for (const auto& m : kModes)
    if (mode == m.text) Mode = m.mode;
}

// Keeps no record of what it sent: the caller compares Mode with DefaultMode beforehand and
// updates DefaultMode afterwards, so calling this directly leaves DefaultMode out of date.
void useroptions::SendOutputMode(eAudioMode mode) {
  switch (mode) {
    case MONO:
      AudioLoader::ActivateDPL2(false);
      Audio::SetOutputMode(SONORA_OUTPUT_MONO);
      break;
    case STEREO:
      AudioLoader::ActivateDPL2(false);
      Audio::SetOutputMode(SONORA_OUTPUT_STEREO);
      break;
    case DOLBY:
      // Restarts the audio system in surround output.
      AudioLoader::ActivateDPL2(true);
      break;
    // INVALID and NUM_AUDIO_MODES end here, and the output stays as it is.
    default: break;
  }
}

// ---- visual -----------------------------------------------------------------------

VisualSettings::VisualSettings() { InitializeDefaults(); }

// The constructor runs this, so creating a record already reads the global configuration. The
// fillers are not touched here; their member initializers have zeroed them.
void VisualSettings::InitializeDefaults() {
  mIsAutoZoomCamera = 1;
  mCameraZoomLevel = 0.5f;
  // A missing key is recorded false, so that the configuration shows it.
  mIsWidescreen = Config::Global().Get<bool>("widescreen", false) ? 1 : 0;
}

// ---- gameplay ---------------------------------------------------------------------

GameplaySettings::GameplaySettings()
#if TZ_RELEASE
    : SkillLevel(ROOKIE),
#else
    : SkillLevel(PROFESSIONAL),
#endif
      GameTime(300),
      PowerUps(1),
      Shoot2Score(1),
#if TZ_RELEASE
      // The show build plays its matches without the boss.
      GorathAttackEnabled(g_e3_Build ? 0 : 1),
#else
      GorathAttackEnabled(1),
#endif
      RumbleEnabled(1) {
}

// ---- power-ups --------------------------------------------------------------------

void PowerupSettings::InitializeDefaults() {
  Config file(ALLOCATE_HIGH);
  file.LoadFromFile(USER_POWERUP_OPTIONS_FILE);
  // Pairs each key with a pointer to the member it sets, so one loop serves them all. A flag
  // without a row here would keep its current value.
  const struct {
    const char* key;
    u8 PowerupSettings::*flag;
  } kFlags[] = {
      {"Red Shells", &PowerupSettings::RedShells},     {"Green Shells", &PowerupSettings::GreenShells},
      {"Blue Shells", &PowerupSettings::BlueShells},   {"Quillo Shells", &PowerupSettings::QuilloShells},
      {"Glowkin", &PowerupSettings::Glowkin},          {"Twister", &PowerupSettings::Twister},
      {"Blastiks", &PowerupSettings::Blastiks},        {"Bananas", &PowerupSettings::Bananas},
  };
  // Storing exactly 1 or 0 keeps records with equal settings equal byte for byte. An absent
  // "Bananas" turns a flag of 0 back to 1.
  for (const auto& f : kFlags) this->*f.flag = file.Get<bool>(f.key, true) ? 1 : 0;
}
