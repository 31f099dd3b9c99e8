// The audio front: the start-up and per-state loads of sound data, the
// switches the start-up sets, the streams, the crowd mood and the sound-event
// script.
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
  bool StartLoad(LoadingManager* manager) override { return true; }
  const char* GetName() override { return "AudioLoader"; }

  // start-up (in this order, unless gbDisableAudio)
  static void Initialize();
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

// ---- the crowd mood and the sound-event script --------------------------------------

class CrowdMood {
public:
  // Start-up: reads the crowd-mood settings (also with audio off).
  static void ReadConfig();
  static void Init();
  static void Purge();
  // The frame's mood (interim: nothing changes).
  static void Update(float dt);
  // Lends the crowd's chant stream to the priority stream (null: the crowd
  // has none), and takes it back.
  static LBAudioStreaming::AudioStream* LockStream();
  static void UnlockStream();
};

class AudioScriptEventMgr {
public:
  // Registers the script's event handler (all groups).
  static void Init();
  // Drops queued script events.
  static void Purge();
  // The frame's polls of the match, and the hand-over of the pending events
  // to the script (interim: no event is pending).
  static void Poll();
  static void DispatchPendingEvents();
};
