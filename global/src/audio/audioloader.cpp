// The audio front (interim but for the platform's start-up and the sound
// project's files: no group is pushed and nothing plays).
#include "global/src/audio/audioloader.h"

#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/SoundEventScript.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/soundtables.h"

#include "engine/global/src/fe/feaudio.h"

namespace {
constexpr unsigned long kCrowdFullVolume = 127;
}  // namespace

bool AudioLoader::gbDisableAudio = false;
bool AudioLoader::gbStream = true;
bool AudioLoader::g_BGM_Off = false;
bool AudioLoader::gbDisableCrowd = false;
bool AudioLoader::gbInited = false;
#if TZ_RELEASE
bool AudioLoader::gbDisableReverb = false;
#endif

AudioLoader TheAudioLoader;

SoundDefineMap AudioLoader::gSonoraSoundDefineMap;
SoundDefineMap AudioLoader::gCharSoundDefineMap;
SoundDefineMap AudioLoader::gWorldSoundDefineMap;

AudioFileData AudioLoader::brevanneAudioFileData = {
    "/audio/data/brevanne.pool", "/audio/data/brevanne.samp", "/audio/data/brevanne.proj",
    "/audio/data/brevanne.sdir", nullptr, nullptr, nullptr, nullptr, brevanneAudioGroups, kBrevanneNumSoundGroups};

void AudioLoader::Initialize() {
  if (gbDisableAudio || gbInited) return;
  FEAudio::BuildAnimAudioEventLookup();
  Audio::Initialize(false);
  gbInited = true;
}

bool AudioLoader::StartLoad(LoadingManager*) {
  Initialize();
  return true;
}

void AudioLoader::SetupSoundBuffers() { PlatAudio::SetupSoundBuffers(brevanneAudioFileData, true); }
void AudioLoader::LoadPermanentSoundGroups() {}
void AudioLoader::LoadFEAudioData() {}
void AudioLoader::LoadFE() {}
void AudioLoader::UnloadFE() {}
void AudioLoader::LoadInGame() {
  if (!gbDisableAudio) SoundEventScript::LoadInstance();
}
void AudioLoader::UnloadInGame() { SoundEventScript::UnloadInstance(); }
// The crowd is heard from the state change on.
void AudioLoader::InitCrowdFromStateTransition() {
  if (gbDisableAudio || !gbInited || !Audio::g_bWorldSFXInitialized) return;
  Audio::gbGameIsPaused = false;
  CrowdMood::SetCrowdVolume(kCrowdFullVolume);
}
void AudioLoader::SetupPostPhysicsCameraLoad() {}
void AudioLoader::StopStreaming() {
  if (gbDisableAudio || g_pTrackManager == nullptr) return;
  g_pTrackManager->StopAllTracks(0);
}
void AudioLoader::StartFEStream(const char*, bool, const char*) {}
void AudioLoader::PlayFEMenuMusic() {}
void AudioLoader::PlayPauseMenuMusic() { StartFEStream("something", true, "Music"); }
