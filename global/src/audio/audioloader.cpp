// The audio front (interim but for the platform's start-up and the sound
// project's files: no group is pushed and nothing plays).
#include "global/src/audio/audioloader.h"

#include "global/src/audio/audio.h"
#include "global/src/audio/soundtables.h"

#include "engine/global/src/eventman/eventman.h"

bool AudioLoader::gbDisableAudio = false;
bool AudioLoader::gbStream = true;
bool AudioLoader::g_BGM_Off = false;
bool AudioLoader::gbDisableCrowd = false;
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

namespace {
void SoundEventScriptHandler(Event*, void*) {}
EventHandler* s_pScriptHandler = nullptr;
}  // namespace

void AudioLoader::Initialize() { Audio::Initialize(false); }
void AudioLoader::SetupSoundBuffers() { PlatAudio::SetupSoundBuffers(brevanneAudioFileData, true); }
void AudioLoader::LoadPermanentSoundGroups() {}
void AudioLoader::LoadFEAudioData() {}
void AudioLoader::LoadFE() {}
void AudioLoader::UnloadFE() {}
void AudioLoader::LoadInGame() {}
void AudioLoader::UnloadInGame() {}
void AudioLoader::InitCrowdFromStateTransition() {}
void AudioLoader::SetupPostPhysicsCameraLoad() {}
void AudioLoader::StopStreaming() {
  if (gbDisableAudio || g_pTrackManager == nullptr) return;
  g_pTrackManager->StopAllTracks(0);
}
void AudioLoader::StartFEStream(const char*, bool, const char*) {}
void AudioLoader::PlayFEMenuMusic() {}

void Audio::AudioEventHandler(Event*, void*) {}
void Audio::UpdateFades(float) {}

void CrowdMood::ReadConfig() {}
void CrowdMood::Init() {}
void CrowdMood::Purge() {}
void CrowdMood::Update(float) {}
LBAudioStreaming::AudioStream* CrowdMood::LockStream() { return nullptr; }
void CrowdMood::UnlockStream() {}

// The script's handler hears every group, once per match.
void AudioScriptEventMgr::Init() {
  if (s_pScriptHandler == nullptr && g_pEventManager != nullptr)
    s_pScriptHandler = g_pEventManager->AddEventHandler(SoundEventScriptHandler, nullptr, 0xFFFFFFFFu);
}

void AudioScriptEventMgr::Purge() {}
void AudioScriptEventMgr::Poll() {}
void AudioScriptEventMgr::DispatchPendingEvents() {}
