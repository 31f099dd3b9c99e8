// The audio loader: start-up, the sound groups and tables of each phase, the
// listener, the front-end streams, surround output and the crowd's resets.
#include "global/src/audio/audioloader.h"
#include "global/src/audio/audioloader_internal.h"

#include <cmath>
#include <cstdio>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/fe/feaudio.h"
#include "global/src/ai/character.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/SoundEventScript.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/audio/prioritystream.h"
#include "global/src/audio/soundgroups.h"
#include "global/src/audio/soundtables.h"
#include "global/src/camera/basecamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/gamerender/gorath.h"
#include "sdk/os/os.h"

using namespace AudioLoaderConst;

// Brings sound up at start and swaps sound data as the game moves between the front end, a match
// and a rematch. Permanent groups sit on the primary stack, while each phase pushes its own onto
// the secondary stack and pops them when it ends. Loads here go through LoadGroup, which makes
// repeated requests harmless, so the phase functions can call one another's loaders freely.
// BindWorldSets must run before the stadium's tables are added, and the characters' tables wait
// for SetupPostPhysicsCameraLoad. The front-end music needs the track that LoadFE creates.
bool AudioLoader::gbDisableAudio = false;
bool AudioLoader::gbStream = true;
bool AudioLoader::g_BGM_Off = false;
bool AudioLoader::gbDisableCrowd = false;
#if TZ_RELEASE
bool AudioLoader::gbDisableReverb = false;
#endif

// Rows recorded by the match load so that UnloadInGameAudioData knows what to pop; that function
// puts them back to NO_GROUP. A row is recorded before its load is tried, so a value here does not
// prove that the group is loaded.
s32 AudioLoader::gLoadedHomeCaptainGroup = NO_GROUP;
s32 AudioLoader::gLoadedAwayCaptainGroup = NO_GROUP;
s32 AudioLoader::gLoadedHomeSidekickGroup = NO_GROUP;
s32 AudioLoader::gLoadedAwaySidekickGroup = NO_GROUP;
s32 AudioLoader::gLoadedStadiumGroup = NO_GROUP;
s32 AudioLoader::gLoadedSurfaceGroup = NO_GROUP;
// True from LoadInGame to UnloadInGame. It goes up before the groups are loaded, so it marks the
// phase and not a successful load.
bool AudioLoader::g_bAudioInGameLoaded = false;

AudioLoader TheAudioLoader;

SoundDefineMap AudioLoader::gSonoraSoundDefineMap;
SoundDefineMap AudioLoader::gCharSoundDefineMap;
SoundDefineMap AudioLoader::gWorldSoundDefineMap;

// The group table handed over here is the same brevanneAudioGroups that IsGroupLoaded reads.
AudioFileData AudioLoader::brevanneAudioFileData = {
    "/audio/data/brevanne.pool", "/audio/data/brevanne.samp", "/audio/data/brevanne.proj",
    "/audio/data/brevanne.sdir", nullptr, nullptr, nullptr, nullptr, brevanneAudioGroups, kBrevanneNumSoundGroups};

namespace {

// ---- constants

// The primary stack's groups, bottom to top.
const char* const kPermanentGroups[] = {
    "GRPCrowd_Gen_SFX",          "GRPStad_Gen_SFX",             "GRPChar_Gen_SFX",
    "GRPChar_Gurnik_SFX",        "GRPChar_Gorath_SFX",          "GRPPower_Up_Gen_SFX",
    "GRPPower_Up_Bana_SFX",      "GRPPower_Up_Bomb_SFX",        "GRPPower_Up_Mush_SFX",
    "GRPPower_Up_Shell_Freeze_SFX", "GRPPower_Up_Shell_Green_SFX", "GRPPower_Up_Shell_Red_SFX",
    "GRPPower_Up_Shell_Quillo_SFX", "GRPPower_Up_Star_SFX",     "GRPPower_Up_Grindel_SFX",
    "GRPFE_Main_SFX",
};
constexpr const char* kFECharGroup = "GRPFE_Char_SFX";
constexpr const char* kHUDGroup = "GRPHUD_In_Game_FE_SFX";

constexpr unsigned long kCrowdFullVolume = 127;
// Effects and voices: faded out before a surround switch, back in after it.
constexpr u8 kEffectsVolumeGroup = 1;
constexpr u8 kVoicesVolumeGroup = 4;
constexpr u16 kSwitchFadeOutMs = 200;
constexpr u16 kSwitchFadeInMs = 500;
// Used for both volume groups, the voices as well as the effects.
constexpr f32 kSwitchEffectsLevel = 0.8f;

// The 3D listener: surround distances, volume, volume offset, flags and the
// speed of sound of the kit's listener.
constexpr f32 kListenerSurroundDistance = 100.0f;
constexpr f32 kListenerVolume = 1.0f;
constexpr f32 kListenerVolumeOffset = 0.0f;
constexpr f32 kListenerSoundSpeed = 200.0f;

// Side 0 is home and side 1 is away in the arrays of this size.
constexpr s32 kMatchTeams = 2;

// ---- groups

bool IsGroupRow(s32 row) { return row >= 0 && row < kBrevanneNumSoundGroups; }

}  // namespace

namespace AudioLoaderInternal {

// Both marks must differ from -1 for a group to count as loaded. A row outside the table gives
// false, so the result of a failed name lookup can be passed in when it lies outside that range.
bool IsGroupLoaded(s32 row) {
  return IsGroupRow(row) && brevanneAudioGroups[row].stackEnum != -1 && brevanneAudioGroups[row].uLoadOrder != -1;
}

// The order of the checks decides the answer: a bad row fails, a group already loaded succeeds on
// whichever stack it sits, and disabled audio counts as success so that callers report no error.
// With audio enabled but not yet started the load fails.
bool LoadGroup(s32 row, u32 stack, bool fromDisc) {
  if (!IsGroupRow(row)) return false;
  if (IsGroupLoaded(row)) return true;
  if (AudioLoader::gbDisableAudio) return true;
  if (!AudioLoader::IsInited()) return false;
  return PlatAudio::LoadSoundGroup(AudioLoader::brevanneAudioFileData, static_cast<u32>(row), stack, fromDisc);
}

}  // namespace AudioLoaderInternal

namespace {

using AudioLoaderInternal::IsGroupLoaded;
using AudioLoaderInternal::LoadGroup;

// Pops a group of the secondary stack; nothing for one not there.
void UnloadSecondaryGroup(s32 row) {
  // LoadGroup accepts a group that already sits on the primary stack, so a recorded row may belong
  // there; the stack check keeps such a group from being popped with the match's own.
  if (!IsGroupLoaded(row) || brevanneAudioGroups[row].stackEnum != static_cast<s32>(SECONDARY_STACK)) return;
  PlatAudio::UnloadSoundGroup(AudioLoader::brevanneAudioFileData, static_cast<u32>(row));
}

void UnloadFECharGroup() {
  const s32 row = Audio::FindSoundGroupRow(kFECharGroup);
  // Both UnloadFE and LoadInGame come through here; the later call finds the group gone and
  // returns without printing a failure.
  if (!IsGroupLoaded(row)) return;
  if (!PlatAudio::UnloadSoundGroup(AudioLoader::brevanneAudioFileData, static_cast<u32>(row)))
    tDebugPrintManager::Print(DC_SOUND, "Could not unload SND_GROUP_FE_CHAR sound group from secondary sound stack.\n");
}

// ---- the world sets

void BindWorldSets() {
  // While the flag is up a second call changes nothing, the pause flag included. LoadFE,
  // LoadInGame and ActivateDPL2 can therefore all ask for the sets without binding the tables
  // twice.
  if (Audio::g_bWorldSFXInitialized) return;
  const bool crowd = !AudioLoader::gbDisableCrowd;
  for (Audio::cWorldSFX* set : {&Audio::gWorldSFX, &Audio::gPowerupSFX, &Audio::gStadGenSFX})
    if (!set->IsInited()) set->Init();
  // A disabled crowd gets neither its set nor its table; the other three sets are bound
  // regardless.
  if (crowd && !Audio::gCrowdSFX.IsInited()) Audio::gCrowdSFX.Init();
  Audio::gWorldSFX.SetSFX(gpWORLDSoundPropAccessor);
  Audio::gPowerupSFX.SetSFX(gpPWRUPSoundPropAccessor);
  Audio::gStadGenSFX.SetSFX(gpSTADGENSoundPropAccessor);
  if (crowd) Audio::gCrowdSFX.SetSFX(gpCROWDSoundPropAccessor);
  Audio::gbGameIsPaused = false;
  // Raised last, because InitCrowdFromStateTransition takes it as the sign that the sets are
  // ready.
  Audio::g_bWorldSFXInitialized = true;
}

// ---- the match

void ResetEmitters() {
  for (u32 i = 0; i < PLATAUDIO_NUM_EMITTERS; ++i) PlatAudio::InitEmitter(i);
}

void ResetDelayedSFX() {
  for (Audio::SoundAttributes& slot : Audio::gDelayedSFX) slot.Init();
}

// The track manager's fades and streams given back; the tracks themselves are
// the caller's.
void ReleaseTrackMemory() {
  if (g_pTrackManager == nullptr) return;
  g_pTrackManager->ReleaseStreamMemory();
}

// The match's stadium and the characters of both sides, from the game
// information (none of them without it).
struct MatchLineUp {
  eStadiumID stadium = STAD_INVALID;
  eCharacterClass captain[kMatchTeams] = {CHARACTER_CLASS_INVALID, CHARACTER_CLASS_INVALID};
  eCharacterClass sidekick[kMatchTeams] = {CHARACTER_CLASS_INVALID, CHARACTER_CLASS_INVALID};
};

MatchLineUp ReadLineUp() {
  MatchLineUp lineUp;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  // Without game information the line-up keeps its invalid stadium and classes, and the lookups
  // made with them decide what happens next.
  if (info == nullptr) return lineUp;
  lineUp.stadium = info->GetStadium();
  for (short side = 0; side < kMatchTeams; ++side) {
    lineUp.captain[side] = ConvertToCharacterClass(info->GetTeam(side));
    lineUp.sidekick[side] = ConvertToCharacterClass(info->GetSidekick(side));
  }
  return lineUp;
}

// ---- the crowd

// The crowd at rest: neutral, nothing of any mood, the glide done and the
// next blend skipped.
void SetNeutralCrowdStart() {
  // Both resets call this after CrowdMood::Init, so these values replace whatever mood Init leaves
  // behind.
  CrowdMood::CROWD_STATE& s = CrowdMood::g_CrowdState;
  s.CurrentMood = CrowdMood::CM_Neutral;
  s.DestMood = CrowdMood::CM_Neutral;
  s.DestMoodLevel = 0;
  s.CurrentMoodLevel = 0.0f;
  for (f32& weight : s.CurrentMoodBlend) weight = 0.0f;
  s.Interpolant = 1.0f;
  s.AtDestination = 0;
  s.SkipBlend = 1;
}

// ---- streams

AudioStreamTrack::StreamTrack* FindTrack(const char* track) {
  // A missing manager and a missing name give the same null as an unknown track, so callers need
  // one check.
  if (g_pTrackManager == nullptr || track == nullptr) return nullptr;
  return g_pTrackManager->GetTrack(tzStringLowerHash(track));
}

}  // namespace

// ---- start-up ------------------------------------------------------------------------

Config& AudioLoader::FEStreamConfig() {
  // Made on first use: the release program's stores come from the heap.
  static Config g_FEStreamConfig;
  return g_FEStreamConfig;
}

bool AudioLoader::Initialize() {
  // Disabled audio reports success so that start-up goes on, and a second call does no work. Use
  // IsInited to learn whether sound is really available.
  if (gbDisableAudio || Audio::g_bAudioInitialized) return true;
  FEAudio::BuildAnimAudioEventLookup();
  FEStreamConfig().LoadFromFile(FE_STREAM_FILE);
  // The argument is the surround choice, the same one ActivateDPL2 passes as its own; the game
  // starts with it off.
  return Audio::Initialize(false);
}

// The loading manager is not used: the whole start-up runs within this call.
bool AudioLoader::StartLoad(LoadingManager*) { return Initialize(); }

bool AudioLoader::IsInited() { return !gbDisableAudio && Audio::g_bAudioInitialized; }

void AudioLoader::SetupSoundBuffers() { PlatAudio::SetupSoundBuffers(brevanneAudioFileData, true); }

void AudioLoader::LoadPermanentSoundGroups() {
#if TZ_RELEASE
  // The button groups come first on the primary stack; the permanent groups
  // load once, from the sample file in memory when it is there.
  if (gbDisableAudio || IsGroupLoaded(Audio::FindSoundGroupRow(kPermanentGroups[0]))) return;
  // When the sample file is in memory fromDisc is false, the groups are read from there, and the
  // memory is given back once the loop has finished with it. When it is not, there is nothing to
  // release.
  const bool fromDisc = !AudioLoaderInternal::AwaitSampleFileInMem();
  // Results are not looked at, so one group that fails does not keep the later ones from loading.
  for (const char* name : kPermanentGroups) LoadGroup(Audio::FindSoundGroupRow(name), PRIMARY_STACK, fromDisc);
  if (!fromDisc) AudioLoaderInternal::ReleaseSampleFileInMem();
#else
  // Here a single group on the primary stack is enough to count the whole list as loaded.
  if (gbDisableAudio || PlatAudio::GetNumGroupsOnStack(PRIMARY_STACK) != 0) return;
  for (const char* name : kPermanentGroups) LoadGroup(Audio::FindSoundGroupRow(name), PRIMARY_STACK);
#endif
}

// The same request LoadFE makes; whichever comes second finds the group loaded and does nothing.
void AudioLoader::LoadFEAudioData() { LoadGroup(Audio::FindSoundGroupRow(kFECharGroup), SECONDARY_STACK); }

// ---- the front end ---------------------------------------------------------------------

void AudioLoader::LoadFE() {
  if (gbDisableAudio) return;
  LoadGroup(Audio::FindSoundGroupRow(kFECharGroup), SECONDARY_STACK);
  BindWorldSets();
  // The crowd set may be bound by now, but the front end is meant to be silent of it;
  // InitCrowdFromStateTransition brings the volume back.
  TurnCrowdOff();
  if (g_pTrackManager == nullptr) return;
  // Tracks are stopped without a fade before the stream buffers are set up anew, so that nothing
  // is told to keep playing while they change.
  g_pTrackManager->StopAllTracks(0);
  PlatAudio::ConfigureStreamBuffers(FE_STREAM_BUFFERS);
  g_pTrackManager->DestroyAllTracks();
  // The one track the front end has. StartFEStream looks it up by name and plays nothing when it
  // is not there, so this must come before any front-end music.
  g_pTrackManager->CreateTrack(FE_TRACK, Audio::MasterVolume::VG_Music);
}

void AudioLoader::UnloadFE() {
  if (gbDisableAudio) return;
  // Only what belongs to the front end goes: its fades and its character group. The permanent
  // groups stay on the primary stack for the match.
  Audio::DeleteFadeList();
  UnloadFECharGroup();
  Audio::gWorldSFX.StopPlayingAllTrackedSFX();
}

// ---- the match -------------------------------------------------------------------------

void AudioLoader::LoadInGame() {
  if (gbDisableAudio) return;
#if TZ_RELEASE
  // A match reached without the legal screens still has its permanent groups.
  LoadPermanentSoundGroups();
#endif
  // Done before the match pushes its first group, so that the front end's group does not lie
  // beneath the match's on the secondary stack.
  UnloadFECharGroup();
  ResetEmitters();
  ResetDelayedSFX();
  Audio::g_bHomeTeamHasJustScored = false;
  Audio::g_fAudioTimer = 0.0f;
  g_bAudioInGameLoaded = true;
  // Must come before LoadInGameAudioData, which adds the stadium's tables to gStadGenSFX; that set
  // has to be initialized and hold its general table first.
  BindWorldSets();
  // The result is not used: after a failure the match goes on with the groups that did load, and a
  // message has named the step that failed.
  LoadInGameAudioData();
  SoundEventScript::LoadInstance();
}

bool AudioLoader::LoadInGameAudioData() {
  // The HUD group goes on first and so comes off last in UnloadInGameAudioData. If it fails, the
  // stadium, reverb and characters are not attempted.
  if (!LoadGroup(Audio::FindSoundGroupRow(kHUDGroup), SECONDARY_STACK)) {
    tDebugPrintManager::Print(DC_SOUND,
                              "Could not load SND_GROUP_HUD_IN_GAME_FE sound group onto secondary sound stack.\n");
    return false;
  }
  const MatchLineUp lineUp = ReadLineUp();
  // An unknown stadium does not stop the load: the reverb and the characters' groups still follow.
  LoadStadiumSpecificSoundGroups(lineUp.stadium);
  // Sets up the reverb for studio 0, which ShutdownAuxEffects takes down again when the match's
  // groups are unloaded.
  Audio::InitializeReverb(lineUp.stadium, 0);

  // Both captains are looked up before either is loaded, so a class without a group ends the load
  // with neither captain pushed.
  gLoadedHomeCaptainGroup = Audio::GetCharacterSoundGroupFromCharClass(lineUp.captain[0]);
  gLoadedAwayCaptainGroup = Audio::GetCharacterSoundGroupFromCharClass(lineUp.captain[1]);
  if (gLoadedHomeCaptainGroup == NO_GROUP || gLoadedAwayCaptainGroup == NO_GROUP) {
    tDebugPrintManager::Print(DC_SOUND, "A new captain needs to be added to GetCharacterSoundGroupFromCharClass()\n");
    return false;
  }
  if (!LoadGroup(gLoadedHomeCaptainGroup, SECONDARY_STACK)) {
    tDebugPrintManager::Print(DC_SOUND, "Could not load home captain sound group %d onto secondary sound stack.\n",
                              gLoadedHomeCaptainGroup);
    return false;
  }
  // When both sides have the same captain the two rows are equal, LoadGroup finds the group
  // already loaded and returns true, and the stack holds one copy.
  if (!LoadGroup(gLoadedAwayCaptainGroup, SECONDARY_STACK)) {
    tDebugPrintManager::Print(DC_SOUND, "Could not load away captain sound group %d onto secondary sound stack.\n",
                              gLoadedAwayCaptainGroup);
    return false;
  }

  // Sidekicks come after the captains and follow the same steps; a failure here leaves the
  // captains' groups loaded until UnloadInGameAudioData pops them.
  gLoadedHomeSidekickGroup = Audio::GetCharacterSoundGroupFromCharClass(lineUp.sidekick[0]);
  gLoadedAwaySidekickGroup = Audio::GetCharacterSoundGroupFromCharClass(lineUp.sidekick[1]);
  if (gLoadedHomeSidekickGroup == NO_GROUP || gLoadedAwaySidekickGroup == NO_GROUP) {
    tDebugPrintManager::Print(DC_SOUND, "A new sidekick needs to be added to GetCharacterSoundGroupFromCharClass()\n");
    return false;
  }
  if (!LoadGroup(gLoadedHomeSidekickGroup, SECONDARY_STACK)) {
    tDebugPrintManager::Print(DC_SOUND, "Could not load home sidekick sound group %d onto secondary sound stack.\n",
                              gLoadedHomeSidekickGroup);
    return false;
  }
  if (!LoadGroup(gLoadedAwaySidekickGroup, SECONDARY_STACK)) {
    tDebugPrintManager::Print(DC_SOUND, "Could not load away sidekick sound group %d onto secondary sound stack.\n",
                              gLoadedAwaySidekickGroup);
    return false;
  }
  return true;
}

bool AudioLoader::LoadStadiumSpecificSoundGroups(eStadiumID stadium) {
  Audio::StadiumSoundSetup setup;
  if (!Audio::FindStadiumSoundSetup(stadium, setup)) {
    tDebugPrintManager::Print(DC_SOUND, "A new stadium needs to be added to AudioLoader::LoadInGameAudioData()\n");
    return false;
  }
  gLoadedStadiumGroup = Audio::FindSoundGroupRow(setup.stadiumGroup);
  gLoadedSurfaceGroup = Audio::FindSoundGroupRow(setup.surfaceGroup);
  // A stadium may fill fewer table slots than the setup has, so null entries are passed over.
  for (SoundPropAccessor* table : setup.tables)
    if (table != nullptr) Audio::gStadGenSFX.SetSFX(table);
  if (!LoadGroup(gLoadedSurfaceGroup, SECONDARY_STACK))
    tDebugPrintManager::Print(DC_SOUND, "Could not load surface sound group %d onto secondary sound stack.\n",
                              gLoadedSurfaceGroup);
  if (!LoadGroup(gLoadedStadiumGroup, SECONDARY_STACK))
    tDebugPrintManager::Print(DC_SOUND, "Could not load stadium sound group %d onto secondary sound stack.\n",
                              gLoadedStadiumGroup);
  // True means the stadium is known. A surface or stadium group that failed to load is printed
  // above but does not change the result.
  return true;
}

void AudioLoader::UnloadInGame() {
  if (gbDisableAudio) return;
  Audio::DeleteFadeList();
  TurnCrowdOff();
  Audio::UnloadWorldSFX();
  // Removing and then initializing each emitter leaves the slots in the state that LoadInGame also
  // starts from.
  for (u32 i = 0; i < PLATAUDIO_NUM_EMITTERS; ++i) {
    PlatAudio::RemoveEmitter(i);
    PlatAudio::InitEmitter(i);
  }
  ResetDelayedSFX();
  Audio::gbStartingGame = true;
  Audio::g_bHomeTeamHasJustScored = false;
  // The listener is removed only if the kit accepted one. Clearing the flag lets the next match's
  // SetupPostPhysicsCameraLoad add a new one.
  if (Audio::gbListenerInit) {
    PlatAudio::Remove3DSFXListener(&Audio::gListener);
    Audio::gbListenerInit = false;
  }
  SFXPlaySet::ReleasePool();
  g_bAudioInGameLoaded = false;
  Audio::g_fAudioTimer = 0.0f;
  if (g_pTrackManager != nullptr) {
    // The front end's track goes too if it still exists, which is why LoadFE creates it anew.
    g_pTrackManager->DestroyAllTracks();
    g_pTrackManager->StopAllTracks(0);
    ReleaseTrackMemory();
  }
  UnloadInGameAudioData();
  SoundEventScript::UnloadInstance();
  PlatAudio::StopAllSound();
}

void AudioLoader::UnloadInGameAudioData() {
  // The exact reverse of the load order, since the groups lie on a stack: surface, stadium, home
  // captain, away captain, home sidekick, away sidekick went on, and the last comes off first.
  for (s32* record : {&gLoadedAwaySidekickGroup, &gLoadedHomeSidekickGroup, &gLoadedAwayCaptainGroup,
                      &gLoadedHomeCaptainGroup, &gLoadedStadiumGroup, &gLoadedSurfaceGroup}) {
    // A row that was recorded but not loaded, or was shared by both sides and is already popped,
    // is skipped by the check inside.
    UnloadSecondaryGroup(*record);
    *record = NO_GROUP;
  }
  UnloadSecondaryGroup(Audio::FindSoundGroupRow(kHUDGroup));
  PlatAudio::ShutdownAuxEffects();
}

// ---- listener and tables ------------------------------------------------------------------

void AudioLoader::SetupPostPhysicsCameraLoad() {
  if (gbDisableAudio) return;
  // The flag keeps a repeated call from adding a second listener. The sound tables below are set
  // whether or not the listener succeeded.
  if (!Audio::gbListenerInit) {
    const cBaseCamera* top = tzDLRingGetStart(cCameraManager::m_cameraStack);
    if (top == nullptr) {
      OSReport("AudioLoader: the match has no camera yet; its sounds have no listener\n");
    } else {
      const tzVector3& position = top->GetCameraPosition();
      const tzVector3& target = top->GetTargetPosition();
      // The heading is the direction from the camera to its target, scaled to length 1. A camera
      // at (0, 0, 5) looking at (3, 0, 1) gives (3, 0, -4), length 5 and heading (0.6, 0, -0.8).
      // When the two points coincide it stays zero, which avoids a division by zero.
      tzVector3 heading{target.x - position.x, target.y - position.y, target.z - position.z};
      const f32 length = std::sqrt(heading.x * heading.x + heading.y * heading.y + heading.z * heading.z);
      if (length > 0.0f) heading = tzVector3{heading.x / length, heading.y / length, heading.z / length};
      // The flag goes up only when the kit accepts the listener, so after a refusal, or without a
      // camera, the next call tries again.
      if (PlatAudio::Add3DSFXListener(&Audio::gListener, position, tzVector3{}, heading, tzVector3{0.0f, 0.0f, 1.0f},
                                      kListenerSurroundDistance, kListenerSurroundDistance, kListenerVolume,
                                      kListenerVolumeOffset, false, kListenerSoundSpeed))
        Audio::gbListenerInit = true;
      else
        OSReport("AudioLoader: the kit refused the match's listener\n");
    }
  }
  SetupCharStadiumSoundTable();
}

void AudioLoader::SetupCharStadiumSoundTable() {
  if (gbDisableAudio) return;
  const MatchLineUp lineUp = ReadLineUp();
  SoundPropAccessor* captainTable[kMatchTeams];
  SoundPropAccessor* sidekickTable[kMatchTeams];
  // Tables are found once per side here and then shared by that side's players in the second loop.
  for (s32 side = 0; side < kMatchTeams; ++side) {
    captainTable[side] = GetSoundPropTableFromPlayerStadium(lineUp.stadium, lineUp.captain[side]);
    sidekickTable[side] = GetSoundPropTableFromPlayerStadium(lineUp.stadium, lineUp.sidekick[side]);
  }
  for (s32 side = 0; side < kMatchTeams; ++side) {
    const cTeam* team = g_pTeams[side];
    if (team == nullptr) continue;
    for (s32 slot = 0; slot < g_nNumPlayersPerTeam; ++slot) {
      cPlayer* player = team->m_pPlayers[slot];
      if (player == nullptr || player->m_pCharacterSFX == nullptr) continue;
      // Slot 0 is the captain and the other slots are sidekicks. The goalie check below replaces
      // this choice, so a keeper does not end up with a sidekick's table.
      SoundPropAccessor* table = slot == 0 ? captainTable[side] : sidekickTable[side];
      SoundPropAccessor* own = nullptr;
      if (player->m_eClassType == GOALIE) {
        const cPlayer* goalie = team->GetGoalie();
        table = goalie != nullptr ? GetSoundPropTableFromPlayerStadium(lineUp.stadium, goalie->m_eCharacterClass)
                                  : nullptr;
        // The super team's keeper is a robot: its own sounds over the surface's.
        if (goalie != nullptr && goalie->m_eCharacterClass == SUPERTEAM_GOALIE)
          own = Audio::GetRobotGoalieSoundPropTable();
      }
      // A null table leaves the player's set as it was. The stadium table must be set before the
      // keeper's own one, or the own sounds would not lie on top.
      if (table != nullptr) player->m_pCharacterSFX->SetSFX(table);
      if (own != nullptr) player->m_pCharacterSFX->SetSFX(own);
    }
  }
}

void AudioLoader::SetupGorathStadiumSoundTable(Gorath* boss) {
  if (gbDisableAudio || boss == nullptr || boss->m_pCharacterSFX == nullptr) return;
  // The boss's own table goes in before the stadium's, the reverse of the robot keeper's order in
  // SetupCharStadiumSoundTable. Either may be missing without stopping the other.
  if (gpGORATHSoundPropAccessor != nullptr) boss->m_pCharacterSFX->SetSFX(gpGORATHSoundPropAccessor);
  SoundPropAccessor* table = GetSoundPropTableFromPlayerStadium(ReadLineUp().stadium,
                                                                static_cast<eCharacterClass>(Audio::GORATH_SOUND_CLASS));
  if (table != nullptr) boss->m_pCharacterSFX->SetSFX(table);
}

// ---- front-end streams ----------------------------------------------------------------------

void AudioLoader::StartFEStream(const char* stream, bool, const char* track) {
  if (gbDisableAudio || !gbStream) return;
  if (stream == nullptr) {
    OSReport("AudioLoader: refused a front-end stream without a name\n");
    return;
  }
  Config& list = FEStreamConfig();
  char key[FE_STREAM_KEY_SIZE];
  std::snprintf(key, sizeof key, "%s/%s", stream, "Volume");
  // The file holds percent: 80 under "FE_Main_Title/Volume" becomes 0.8. A missing key gives 0,
  // which below means that the stream is not played.
  const f32 volume = list.Get<float>(key, 0.0f) / 100.0f;
  std::snprintf(key, sizeof key, "%s/%s", stream, "FadeIn");
  const int fadeIn = list.Get<int>(key, 0);
  // This key has no stream name in front, so one fade-out time serves for every stream that
  // interrupts another.
  const int interruptFadeOut = list.Get<int>("InterruptFadeOut", 0);

  AudioStreamTrack::StreamTrack* target = FindTrack(track);
  if (target == nullptr) {
    OSReport("AudioLoader: there is no track \"%s\" for the front-end stream \"%s\"; it does not play\n",
             track != nullptr ? track : "", stream);
    return;
  }
  // A volume of zero is a request for silence: the track's present stream is stopped with the
  // interrupt fade and no new one starts.
  if (volume > 0.0f)
    target->PlayStream(tzStringLowerHash(stream), volume, true, static_cast<u32>(fadeIn),
                       static_cast<u32>(interruptFadeOut), nullptr, Audio::MasterVolume::VG_Special);
  else
    target->Stop(static_cast<u32>(interruptFadeOut));
}

void AudioLoader::PlayFETitleMusic() { StartFEStream("FE_Main_Title", true, FE_TRACK); }

void AudioLoader::PlayFEMenuMusic() { StartFEStream("FE_Main_Options", true, FE_TRACK); }

void AudioLoader::PlayPauseMenuMusic() { StartFEStream("something", true, "Music"); }

void AudioLoader::PlayLoadLoopMusic() {
  if (gbDisableAudio) return;
  // The stop is immediate and happens even when "NoLoadLoop" is set, so that setting gives a
  // silent loading screen instead of leaving the menu music running.
  if (AudioStreamTrack::StreamTrack* fe = FindTrack(FE_TRACK))
    fe->Stop(0);
  else
    OSReport("AudioLoader: there is no track \"%s\" to stop for the loading screen\n", FE_TRACK);
  if (!Config::Global().Get<bool>("NoLoadLoop", false)) StartFEStream("FE_Load_Loop_01", true, FE_TRACK);
}

void AudioLoader::StopStreaming() {
  if (gbDisableAudio || g_pTrackManager == nullptr) return;
  g_pTrackManager->StopAllTracks(0);
}

// ---- surround output ---------------------------------------------------------------------------

bool AudioLoader::ActivateDPL2(bool on) {
  // Asking for the mode already in use succeeds without touching anything. A real switch tears
  // sound down completely and rebuilds it, so whatever is playing is lost.
  if (PlatAudio::gUsingDolbyProLogic2 == on) {
#if !TZ_RELEASE
    if (on) tDebugPrintManager::Print(DC_SOUND, "AudioLoader::ActivateDPL2: Dolby Pro Logic II is already on\n");
#endif
    return true;
  }
  // The teardown runs from the users down to the layer beneath: effects, world sets, groups,
  // tracks and then streaming. The start-up after the switch builds them again.
  PlatAudio::ShutdownAuxEffects();
  PlatAudio::SetVolGroupVolume(kEffectsVolumeGroup, 0.0f, kSwitchFadeOutMs);
  PlatAudio::SetVolGroupVolume(kVoicesVolumeGroup, 0.0f, kSwitchFadeOutMs);
  Audio::UnloadWorldSFX();
  PlatAudio::UnloadAllSoundGroups(brevanneAudioFileData);
  if (g_pTrackManager != nullptr) {
    g_pTrackManager->StopAllTracks(0);
    g_pTrackManager->StopAllTracks(0);
    ReleaseTrackMemory();
  }
  PlatAudio::ShutdownStreaming();
#if TZ_RELEASE
  // The release layer's switch only sets the flag: its shut-down tears the
  // kit and audio memory down, as the development switch does itself, so
  // that the start-up below builds them anew.
  PlatAudio::Shutdown();
#endif

  // The result is kept for the caller, but the rebuild below runs even when the switch fails,
  // since the old sound data is already gone.
  const bool switched = on ? PlatAudio::ActivateDPL2() : PlatAudio::DeactivateDPL2();
  // Calls Audio::Initialize directly because AudioLoader::Initialize passes false and could not
  // start with surround on.
  Audio::Initialize(on);
  if (on) PlatAudio::SetOutputMode(SONORA_OUTPUT_SURROUND);
  BindWorldSets();
  // With audio disabled, the buffers and permanent groups are not restored.
  if (!gbDisableAudio) {
    PlatAudio::SetupSoundBuffers(brevanneAudioFileData, true);
    LoadPermanentSoundGroups();
  }
  // Under "crowd_only" the two groups stay at the zero they were faded to above; otherwise they
  // return to 0.8 over 500 ms.
  if (!Config::Global().Get<bool>("crowd_only", false)) {
    PlatAudio::SetVolGroupVolume(kEffectsVolumeGroup, kSwitchEffectsLevel, kSwitchFadeInMs);
    PlatAudio::SetVolGroupVolume(kVoicesVolumeGroup, kSwitchEffectsLevel, kSwitchFadeInMs);
  }
  PlatAudio::InitStreaming();
  PlatAudio::ConfigureStreamBuffers(FE_STREAM_BUFFERS);
  // Restarts the menu music that the switch cut off. The track is not created in this function, so
  // FE_TRACK must already exist for it to be heard.
  StartFEStream("FE_Main_Options", true, FE_TRACK);
  return switched;
}

// ---- the crowd -------------------------------------------------------------------------------------

void AudioLoader::TurnCrowdOff() {
  if (gbDisableAudio) return;
  CrowdMood::SetCrowdVolume(0);
}

void AudioLoader::InitCrowdFromStateTransition() {
  // Raising the crowd needs both a running kit and bound world sets; before that the call does
  // nothing and the pause flag keeps its value.
  if (!IsInited() || !Audio::g_bWorldSFXInitialized) return;
  Audio::gbGameIsPaused = false;
  CrowdMood::SetCrowdVolume(kCrowdFullVolume);
}

void AudioLoader::ResetForRematch() {
  if (gbDisableAudio) return;
  PlatAudio::StopAllSound();
  // A disabled crowd skips the whole rebuild, but the final call still clears the pause flag and
  // sets the volume.
  if (!gbDisableCrowd) {
    if (g_pTrackManager != nullptr) g_pTrackManager->StopAllTracks(0);
    if (g_pPriorityStream != nullptr) g_pPriorityStream->ForceStop();
    CrowdMood::CROWD_AUDIO_INIT& crowd = CrowdMood::g_CrowdAudio;
    // The pointers are cleared along with the streams, so that CrowdMood::Init does not meet
    // addresses of deleted objects. Deleting a null one does nothing.
    delete crowd.pChantStream;
    crowd.pChantStream = nullptr;
    delete crowd.pHeckleStream;
    crowd.pHeckleStream = nullptr;
    // The voice ids are used before CrowdMood::Init runs, while they still name the old match's
    // voices.
    if (IsInited()) {
      PlatAudio::StopSFX(crowd.NeutralVoiceId);
      PlatAudio::StopSFX(crowd.PositiveVoiceId);
      PlatAudio::StopSFX(crowd.NegativeVoiceId);
    }
    CrowdMood::g_CrowdState = CrowdMood::CROWD_STATE{};
    // Lowered so that the crowd counts as not initialized when Init runs next; ResetForNewGame
    // leaves this flag as it is.
    CrowdMood::g_Initd = false;
    CrowdMood::Init();
    SetNeutralCrowdStart();
  }
  InitCrowdFromStateTransition();
}

void AudioLoader::ResetForNewGame() {
  // Lighter than ResetForRematch: it stops no sounds, deletes no crowd streams and does not raise
  // the crowd's volume. It puts the mood and the match's flags and timers back to their start.
  if (gbDisableAudio) return;
  if (!gbDisableCrowd) {
    CrowdMood::Init();
    SetNeutralCrowdStart();
  }
  Audio::gbGameIsPaused = false;
  Audio::gbStartingGame = true;
  Audio::g_bHomeTeamHasJustScored = false;
  Audio::gChantDelayTimer = 0.0f;
  // Drops filter fades left from before, so that none goes on into the new game.
  Audio::DeleteFadeList();
}

