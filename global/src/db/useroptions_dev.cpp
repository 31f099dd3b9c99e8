// The development program's apply of the audio record.
#include "global/src/audio/audio.h"
#include "global/src/audio/mastervolume.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/audio/streamtrack.h"
#include "global/src/db/useroptions.h"
#include "global/src/db/useroptions_internal.h"

namespace {

// Effects and voice glide to their new levels over this long.
constexpr s32 kVolumeFadeMs = 500;

}  // namespace

void AudioSettings::ApplySettings() {
  using useroptions::AppliedLevel;
  using useroptions::StepLevel;
  // Steps are compared before bounding: going from 10 to 12 compares 1.0 with 1.2 and sends again,
  // though both apply as 1.0.
  if (StepLevel(MusicVolume) != StepLevel(DefaultMusicVolume)) {
    Audio::gMusicVolume = AppliedLevel(MusicVolume);
    DefaultMusicVolume = MusicVolume;
    // Without a track manager the step still counts as applied, so a later call does not repeat it
    // unless ForceApplySettings runs.
    if (g_pTrackManager != nullptr) g_pTrackManager->OnMasterVolumeChange(Audio::MasterVolume::VG_Music);
  }
  if (StepLevel(SFXVolume) != StepLevel(DefaultSFXVolume)) {
    const f32 level = AppliedLevel(SFXVolume);
    Audio::SetVolGroupVolume(useroptions::EFFECTS_VOLUME_GROUP, level, kVolumeFadeMs);
    // The stored level takes the target at once, while the volume group is still fading towards
    // it.
    Audio::gSFXVolume = level;
    DefaultSFXVolume = SFXVolume;
    if (g_pTrackManager != nullptr) g_pTrackManager->OnMasterVolumeChange(Audio::MasterVolume::VG_SFX);
  }
  if (StepLevel(VoiceVolume) != StepLevel(DefaultVoiceVolume)) {
    const f32 level = AppliedLevel(VoiceVolume);
    Audio::SetVolGroupVolume(useroptions::VOICE_VOLUME_GROUP, level, kVolumeFadeMs);
    Audio::gVoiceVolume = level;
    DefaultVoiceVolume = VoiceVolume;
    if (g_pTrackManager != nullptr) g_pTrackManager->OnMasterVolumeChange(Audio::MasterVolume::VG_Voice);
  }
  if (Mode != DefaultMode) {
    useroptions::SendOutputMode(Mode);
    DefaultMode = Mode;
  }
}

void AudioSettings::ForceApplySettings() {
  // StepLevel turns -1 into -0.1, which differs from the 0.0 to 1.0 of steps 0 to 10, so those are
  // sent even when unchanged.
  DefaultMusicVolume = USER_NOTHING_APPLIED;
  DefaultSFXVolume = USER_NOTHING_APPLIED;
  DefaultVoiceVolume = USER_NOTHING_APPLIED;
  // Differs from every real mode, so the output is switched again; for DOLBY that means another
  // audio restart.
  DefaultMode = INVALID;
  ApplySettings();
}
