// The release program's apply of the audio record: nothing with audio off,
// levels at once, the music never quieter than a fifth once it is on, the
// console's own sound mode kept with the output, and the store's copy
// updated.
#include "global/src/audio/audio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/mastervolume.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/audio/streamtrack.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/useroptions.h"
#include "global/src/db/useroptions_internal.h"
#include "sdk/os/os.h"

namespace {

// A music level above 0 is mapped onto this floor to 1.
constexpr f32 kMusicFloor = 0.2f;

f32 MusicLevel(s32 step) {
  const f32 level = useroptions::AppliedLevel(step);
  return level > 0.0f ? kMusicFloor + (1.0f - kMusicFloor) * level : 0.0f;
}

}  // namespace

void AudioSettings::ApplySettings(bool applyMode) {
  using useroptions::AppliedLevel;
  using useroptions::StepLevel;
  if (AudioLoader::gbDisableAudio) return;
  if (StepLevel(MusicVolume) != StepLevel(DefaultMusicVolume)) {
    Audio::gMusicVolume = MusicLevel(MusicVolume);
    DefaultMusicVolume = MusicVolume;
    if (g_pTrackManager != nullptr) g_pTrackManager->OnMasterVolumeChange(Audio::MasterVolume::VG_Music);
  }
  if (StepLevel(SFXVolume) != StepLevel(DefaultSFXVolume)) {
    const f32 level = AppliedLevel(SFXVolume);
    Audio::SetVolGroupVolume(useroptions::EFFECTS_VOLUME_GROUP, level, 0);
    Audio::gSFXVolume = level;
    DefaultSFXVolume = SFXVolume;
    if (g_pTrackManager != nullptr) g_pTrackManager->OnMasterVolumeChange(Audio::MasterVolume::VG_SFX);
  }
  if (StepLevel(VoiceVolume) != StepLevel(DefaultVoiceVolume)) {
    const f32 level = AppliedLevel(VoiceVolume);
    Audio::SetVolGroupVolume(useroptions::VOICE_VOLUME_GROUP, level, 0);
    Audio::gVoiceVolume = level;
    DefaultVoiceVolume = VoiceVolume;
    if (g_pTrackManager != nullptr) g_pTrackManager->OnMasterVolumeChange(Audio::MasterVolume::VG_Voice);
  }
  if (applyMode && Mode != DefaultMode) {
    useroptions::SendOutputMode(Mode);
    if (Mode == MONO) OSSetSoundMode(OS_SOUND_MODE_MONO);
    else if (Mode == STEREO || Mode == DOLBY) OSSetSoundMode(OS_SOUND_MODE_STEREO);
    DefaultMode = Mode;
  }
  if (GameInfoManager* info = GameInfoManager::s_pInstance) info->mCurGameAudioOptions = *this;
}

void AudioSettings::ForceApplySettings() {
  if (OSGetSoundMode() == OS_SOUND_MODE_MONO) Mode = MONO;
  else if (Mode == MONO) Mode = STEREO;
  DefaultMusicVolume = USER_NOTHING_APPLIED;
  DefaultSFXVolume = USER_NOTHING_APPLIED;
  DefaultVoiceVolume = USER_NOTHING_APPLIED;
  DefaultMode = INVALID;
  ApplySettings(true);
}
