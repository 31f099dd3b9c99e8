// The audio front: the start-up and per-state loads of sound data, the
// switches the start-up sets and the streams.  The crowd mood is CrowdMood.h,
// the sound-event script SoundEventScript.h and its events
// AudioScriptEventMgr.h.
//
// Interim: the platform audio starts and the sound project's files load, but
// no group is pushed and nothing plays; the switches are kept.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "global/src/audio/GameAudio.h"
#include "global/src/audio/streamsetup.h"

class Event;

// ---- the loader ------------------------------------------------------------------

class AudioLoader : public Loader {
public:
  // Starts the audio as Initialize does, when that has not yet run.
  bool StartLoad(LoadingManager* manager) override;
  const char* GetName() override { return "AudioLoader"; }

  // start-up (in this order, unless gbDisableAudio).  Initialize, unless the
  // audio is off or already up, builds the front-end sound table and starts
  // the platform audio.
  static void Initialize();
  // The audio is up: front-end sounds play only from then on.
  static bool IsInited() { return gbInited; }
  static void SetupSoundBuffers();
  static void LoadPermanentSoundGroups();
  static void LoadFEAudioData();

  // per state
  static void LoadFE();
  static void UnloadFE();
  static void LoadInGame();
  static void UnloadInGame();
  static void InitCrowdFromStateTransition();
  static void SetupPostPhysicsCameraLoad();

  // streams
  static void StopStreaming();
  static void StartFEStream(const char* name, bool loop, const char* track);
  static void PlayFEMenuMusic();
  // The pause menu's music ("something" on the "Music" track).
  static void PlayPauseMenuMusic();

  // the game's one sound project
  static AudioFileData brevanneAudioFileData;
  // Names to records, filled by the audio start-up (Audio::Initialize): every
  // group and sound of the project, every character and world sound type.
  static SoundDefineMap gSonoraSoundDefineMap;
  static SoundDefineMap gCharSoundDefineMap;
  static SoundDefineMap gWorldSoundDefineMap;

  // switches set by the start-up
  static bool gbDisableAudio;
  static bool gbStream;
  static bool g_BGM_Off;
  static bool gbDisableCrowd;
  // Set once the audio is up (Initialize or StartLoad).
  static bool gbInited;
#if TZ_RELEASE
  static bool gbDisableReverb;
#endif
};

// The loader queued when a match is built.
extern AudioLoader TheAudioLoader;

// ---- the audio system --------------------------------------------------------------

namespace Audio {
// Game-event handler of the audio (destination mask 0x16).
void AudioEventHandler(Event* event, void* param);
// Once a frame (the audio task; audio.h).
void Update(float dt);
// The filter and volume fades of the frame (interim: none run).
void UpdateFades(float dt);
}  // namespace Audio
