// The release program's loader: the button and logo-voice groups of the boot,
// the whole sample file read into memory behind the legal screens so that the
// permanent groups are pushed from memory, and the pause music's stop.
#include "global/src/audio/audioloader.h"
#include "global/src/audio/audioloader_internal.h"

#include <cstdio>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/math/random.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/soundgroups.h"
#include "global/src/audio/streamtrack.h"
#include "global/src/db/gameinfo.h"
#include "sdk/os/os.h"

using namespace AudioLoaderConst;

bool AudioLoader::gbAsyncLoadEntireSampleFileIntoMemRequestMade = false;

namespace {

constexpr const char* kButtonGroup = "GRPFE_Button_SFX";
constexpr const char* kButtonPowerUpGroup = "GRPPower_Up_Mush_SFX";
constexpr const char* kPublisherGroup = "GRPFE_Char_Kalvoro_SFX";
constexpr const char* kStudioGroup = "GRPFE_Char_TZG_SFX";
// The logo lines' kit sounds: the prefix and the line's number from 1.
constexpr const char* kPublisherLine = "SFXFE_Kalvoro_Logo_";
constexpr const char* kStudioLine = "SFXFE_TZG_Logo_";
// The transfer queue's chunk once the groups have come from memory.
constexpr u32 kDiscTransferChunk = 4096u;
constexpr f32 kLineVolume = 1.0f;

bool MayLoadBootGroup() { return !AudioLoader::gbDisableAudio && Audio::g_bAudioInitialized; }

void LoadBootGroup(const char* name, u32 stack) {
  if (!MayLoadBootGroup()) return;
  const s32 row = Audio::FindSoundGroupRow(name);
  if (AudioLoaderInternal::IsGroupLoaded(row)) return;
  if (!AudioLoaderInternal::LoadGroup(row, stack, true))
    tDebugPrintManager::Print(DC_SOUND, "Could not load sound group %s onto sound stack %u.\n", name, stack);
}

// One of the group's lines, picked at random, played at full volume.
void PlayLogoLine(const char* prefix) {
  if (!MayLoadBootGroup()) return;
  const u32 line = tzRandom(AudioLoader::NUM_LOGO_LINES, &tzDefaultSeed) + 1;
  char name[48];
  std::snprintf(name, sizeof name, "%s%02u", prefix, line);
  SoundStrToIDNode** record = nullptr;
  if (!AudioLoader::gSonoraSoundDefineMap.Find(tzStringLowerHash(name), &record)) {
    OSReport("AudioLoader: the logo line %s is no sound of the project\n", name);
    return;
  }
  SFXStartInfo start{};
  start.uSFXID = (*record)->sonoraID;
  start.fVolume = kLineVolume;
  start.fPan = PLATAUDIO_LEVEL_NOT_GIVEN;
  start.fVolReverb = PLATAUDIO_LEVEL_NOT_GIVEN;
  start.uSurroundPan = 255;
  start.uPitchBend = 0x2000;
  start.uDoppler = 0x2000;
  PlatAudio::PlaySFX(start);
}

// The front end's group onto the secondary stack, over nothing: the logo
// voices are done with once the legal screens are.
void LoadFrontEndOverLogos() {
  if (!MayLoadBootGroup()) return;
  const s32 publisher = Audio::FindSoundGroupRow(kPublisherGroup);
  const s32 studio = Audio::FindSoundGroupRow(kStudioGroup);
  if (AudioLoaderInternal::IsGroupLoaded(publisher) || AudioLoaderInternal::IsGroupLoaded(studio))
    PlatAudio::UnloadAllSoundGroupsOnStack(AudioLoader::brevanneAudioFileData, SECONDARY_STACK);
  AudioLoader::LoadFEAudioData();
}

}  // namespace

namespace AudioLoaderInternal {

bool AwaitSampleFileInMem() {
  if (!AudioLoader::gbAsyncLoadEntireSampleFileIntoMemRequestMade) return false;
  while (PlatAudio::IsEntireSampleFileReadPending()) tzServiceFileSystem();
  if (PlatAudio::IsEntireSampleFileInMem()) return true;
  OSReport("AudioLoader: the whole sample file did not reach memory; the permanent groups load from the disc\n");
  PlatAudio::PurgeSampleFileBuffer();
  AudioLoader::gbAsyncLoadEntireSampleFileIntoMemRequestMade = false;
  return false;
}

void ReleaseSampleFileInMem() {
  PlatAudio::SetTransferChunkSize(kDiscTransferChunk);
  PlatAudio::PurgeSampleFileBuffer();
  AudioLoader::gbAsyncLoadEntireSampleFileIntoMemRequestMade = false;
}

}  // namespace AudioLoaderInternal

// ---- the boot groups ---------------------------------------------------------------------

void AudioLoader::LoadFEButtonSoundGroup() {
  LoadBootGroup(kButtonGroup, PRIMARY_STACK);
  LoadBootGroup(kButtonPowerUpGroup, PRIMARY_STACK);
}

void AudioLoader::LoadKalvoroDialogueGroup() { LoadBootGroup(kPublisherGroup, SECONDARY_STACK); }

void AudioLoader::LoadTZGDialogueGroup() { LoadBootGroup(kStudioGroup, SECONDARY_STACK); }

void AudioLoader::StopPauseMenuMusic() {
  if (gbDisableAudio || !gbStream || g_pTrackManager == nullptr) return;
  AudioStreamTrack::StreamTrack* music = g_pTrackManager->GetTrack(tzStringLowerHash("Music"));
  if (music == nullptr) return;
  const int fadeOut = FEStreamConfig().Get<int>("InterruptFadeOut", 0);
  music->Stop(static_cast<u32>(fadeOut));
}

// ---- the whole sample file ----------------------------------------------------------------

void AudioLoader::ReadEntireSampleFileIntoMem() {
  if (gbDisableAudio || gbAsyncLoadEntireSampleFileIntoMemRequestMade) return;
  gbAsyncLoadEntireSampleFileIntoMemRequestMade = true;
  if (!PlatAudio::ReadEntireSampleFileIntoMem(brevanneAudioFileData.szSampleFile) ||
      (!PlatAudio::IsEntireSampleFileReadPending() && !PlatAudio::IsEntireSampleFileInMem())) {
    // Could not start, or nothing to read: nothing is awaited.
    gbAsyncLoadEntireSampleFileIntoMemRequestMade = false;
  }
}

// ---- the legal screens ----------------------------------------------------------------------

void AudioLoader::StartLegalScreenAudio(s32 screen) {
  if (gbDisableAudio) return;
  if (screen == 0) {
    if (GameInfoManager* info = GameInfoManager::s_pInstance) info->mCurGameAudioOptions.ForceApplySettings();
    LoadKalvoroDialogueGroup();
    PlayLogoLine(kPublisherLine);
    LoadTZGDialogueGroup();
    ReadEntireSampleFileIntoMem();
  } else if (screen == 1) {
    PlayLogoLine(kStudioLine);
  }
}

void AudioLoader::UpdateBootLoad() {
  if (gbDisableAudio || !gbAsyncLoadEntireSampleFileIntoMemRequestMade) return;
  if (PlatAudio::IsEntireSampleFileReadPending()) return;
  LoadPermanentSoundGroups();
}

void AudioLoader::FinishBootLoad() {
  if (gbDisableAudio) return;
  LoadPermanentSoundGroups();
  LoadFrontEndOverLogos();
}
