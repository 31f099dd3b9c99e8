// The user's options: five small records held by the profile (and, for the
// gameplay record, by every cup and by the current match).  They are plain
// values copied by assignment and saved field by field inside the profile
// (gameinfosave.cpp), so their fields are part of the save format.  Only the
// audio record acts on anything itself: it pushes its values into the audio
// system; the others are read where they are needed.
//
// Defaults come from the constructors, "DefaultAudioOptions.ini",
// "DefaultPowerupOptions.ini" and the global configuration's "widescreen".
//
// Every byte between fields is a named filler kept at zero, so that two
// records with equal settings have equal bytes: the option pages take
// checksums of the records as they stand in memory.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

constexpr const char* USER_AUDIO_OPTIONS_FILE = "DefaultAudioOptions.ini";
constexpr const char* USER_POWERUP_OPTIONS_FILE = "DefaultPowerupOptions.ini";
// A volume step: the level the audio system gets is step / 10.
constexpr s32 USER_VOLUME_STEPS = 10;
// The step every volume starts at, and takes when its file has no key.
constexpr s32 USER_DEFAULT_VOLUME = 8;
// The last-applied value that matches no step, so that everything is sent.
constexpr s32 USER_NOTHING_APPLIED = -1;

// ---- enums -----------------------------------------------------------------------

// The skill of the computer-controlled teams.
enum eSkillLevel : s32 {
  TRAINING = 0,
  ROOKIE = 1,
  PROFESSIONAL = 2,
  SUPERSTAR = 3,
  LEGEND = 4,
  NUM_SKILL_LEVELS = 5
};

// The sound output; DOLBY is Dolby Pro Logic II surround.
enum eAudioMode : s32 {
  INVALID = -1,
  STEREO = 0,
  MONO = 1,
  DOLBY = 2,
  NUM_AUDIO_MODES = 3
};

// ---- the records -----------------------------------------------------------------

// The three volume steps and the output mode, with what was last given to the
// audio system (not defaults, despite their names: ApplySettings sends only
// what differs from them).
struct AudioSettings {
  // Steps 8, 8, 8 and STEREO, the last-applied values the same.
  AudioSettings() = default;

  // The four option fields from "DefaultAudioOptions.ini" ("Music Volume",
  // "SFX Volume", "Voice Volume": 8 when absent; "Mode": exactly "STEREO",
  // "MONO" or "DOLBY", any other text keeps the mode).  The last-applied
  // fields are left alone.
  void InitializeDefaults();
#if TZ_RELEASE
  // Sends each volume that differs from its last-applied value, and the mode
  // when applyMode is set and it differs; a step outside 0 to 10 (an ini's)
  // is kept and sent as the nearest of 0 and 10.  Effects and voice move at
  // once, a music level above 0 lands in 0.2 to 1, a mode change also sets the
  // console's sound mode, and the store's copy takes the applied record.
  // Nothing while audio is disabled.
  void ApplySettings(bool applyMode = true);
#else
  // Sends each value that differs from its last-applied value and records it:
  // music as step / 10 to the master level and the stream tracks, effects and
  // voice to their volume groups over 500 ms, then the output mode.  A step
  // outside 0 to 10 (an ini's) is kept and sent as the nearest of 0 and 10.
  void ApplySettings();
#endif
  // Everything sent again: for a record overwritten as a whole (a load, a
  // revert), whose last-applied values describe another moment.  The release
  // program first follows the console's sound mode (mono forces MONO; a
  // stored MONO becomes STEREO on a stereo console).
  void ForceApplySettings();

  s32 MusicVolume = USER_DEFAULT_VOLUME;
  s32 SFXVolume = USER_DEFAULT_VOLUME;
  s32 VoiceVolume = USER_DEFAULT_VOLUME;
  eAudioMode Mode = STEREO;
  s32 DefaultMusicVolume = USER_DEFAULT_VOLUME;
  s32 DefaultSFXVolume = USER_DEFAULT_VOLUME;
  s32 DefaultVoiceVolume = USER_DEFAULT_VOLUME;
  eAudioMode DefaultMode = STEREO;
};
static_assert(sizeof(AudioSettings) == 32, "the audio settings are a 32-byte record");

// The gameplay camera's zoom and the picture's shape.
struct VisualSettings {
  // Automatic zoom on, half zoom, widescreen from the global configuration's
  // "widescreen" (false, and recorded so, when the key is missing).
  VisualSettings();
  // The constructor's values again.
  void InitializeDefaults();

  u8 mIsAutoZoomCamera = 1;      // the gameplay camera zooms to keep the humans' players in view
  u8 mFiller0[3] = {};
  f32 mCameraZoomLevel = 0.5f;   // 0 far to 1 near, when the zoom is not automatic
  u8 mIsWidescreen = 0;
  u8 mFiller1[3] = {};
};
static_assert(sizeof(VisualSettings) == 12, "the visual settings are a 12-byte record");

// The skill level, the match length and four switches.
struct GameplaySettings {
  // PROFESSIONAL (the release program: ROOKIE), 300 seconds, everything on;
  // the release program's show build starts with boss attacks off.
  GameplaySettings();
  // The constructor's values stand: nothing to read.
  void InitializeDefaults() {}
  // Called once the record has been changed; nothing depends on it yet.
  void OnSettingsUpdated() const {}

  eSkillLevel SkillLevel;
  s32 GameTime;               // seconds of a match (the options offer 120, 300, 600, 900)
  u8 PowerUps;                // items appear in matches
  u8 Shoot2Score;             // the captains' super shots are allowed
  u8 GorathAttackEnabled;     // the boss may attack
  u8 RumbleEnabled;
};
static_assert(sizeof(GameplaySettings) == 12, "the gameplay settings are a 12-byte record");

// Which item kinds may be handed out ("Blue Shells" are the freeze shells,
// "Glowkin" the star; "Twister" names no kind of its own).
struct PowerupSettings {
  // All eight on.
  PowerupSettings() = default;
  // Each flag from its key of "DefaultPowerupOptions.ini" ("Red Shells" ...
  // "Bananas"), true when absent.
  void InitializeDefaults();
  void OnSettingsUpdated() const {}

  u8 RedShells = 1;
  u8 GreenShells = 1;
  u8 BlueShells = 1;
  u8 QuilloShells = 1;
  u8 Glowkin = 1;
  u8 Twister = 1;
  u8 Blastiks = 1;
  u8 Bananas = 1;
};
static_assert(sizeof(PowerupSettings) == 8, "the power-up settings are an 8-byte record");

// A custom power-up set and four cheat switches.
struct CheatSettings {
  enum CustomPowerups : s32 {
    CP_INVALID = -1,
    CP_OFF = 0,
    CP_EXPLOSIVE = 1,
    CP_FREEZING = 2,
    CP_SHELLS = 3,
    CP_GIANT = 4,
    CP_ENCHANCEMENT = 5,
    CP_LAST = 6
  };

  // No custom set, every switch off.
  CheatSettings() = default;
  void InitializeDefaults() { *this = CheatSettings(); }
  void OnSettingsUpdated() const {}

  CustomPowerups mCustomPowerups = CP_OFF;
  u8 mStunnedGoalies = 0;
  u8 mInfinitePowerups = 0;
  u8 mCheatTBD1Enabled = 0;
  u8 mCheatTBD2Enabled = 0;
};
static_assert(sizeof(CheatSettings) == 8, "the cheat settings are an 8-byte record");
