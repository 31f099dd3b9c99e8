// The audio front: start-up and the name maps, the frame update, sounds by
// name, from the sound-event script and after a delay, and the voice queries.
#include "global/src/audio/audio.h"

#include <cmath>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/physics/physicsobject.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/camera/basecamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/audio/AudioScriptEventMgr.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/audiotweaks.h"
#include "global/src/audio/soundtables.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"

namespace Audio {

// ---- state ---------------------------------------------------------------------------------

bool g_bAudioInitialized = false;
// While this is false, playing or stopping a world sound by name does nothing and Update passes
// over the four world sets. UnloadWorldSFX clears it last, which makes a second unload a no-op.
bool g_bWorldSFXInitialized = false;
bool gbGameIsPaused = false;
bool gbStartingGame = true;
bool g_bHomeTeamHasJustScored = false;
f32 gChantDelayTimer = 0.0f;
// Advanced by every Update once start-up is done, paused or not. AddDelayedSFX stamps its slots
// with it, so the smallest stamp marks the longest-waiting sound.
f32 g_fAudioTimer = 0.0f;
u32 uSFXVolume = MASTER_SFX_VOLUME_FULL;
// Update compares this with uSFXVolume and sends the master volume only on a difference. Both
// start equal, so nothing is sent until uSFXVolume is changed.
u32 uCurrentSFXVolume = MASTER_SFX_VOLUME_FULL;

// The index is the sound type. The world map stores pointers to these elements, unlike the other
// two maps, whose records FileRecord allocates.
SoundStrToIDNode gWorldSFXInfo[NUM_WORLDSFX];
SFXData gWorldDefaultSFX[NUM_WORLDSFX];
SoundAttributes gDelayedSFX[NUM_DELAYED_SFX];

// One row per sound set and one column per surface, so an entry sits at set * 5 + surface. Belmo
// is set 5 and concrete is surface 2, which gives index 27. A new set or surface must keep this
// order and both size constants in step.
SoundPropAccessor* const surfaceSoundPropTables[NUM_SURFACE_SOUND_SETS * NUM_SOUND_SURFACES] = {
#define MD_SURFACE_ROW(SET)                                                                      \
  gp##SET##GRASSSoundPropAccessor, gp##SET##METALSoundPropAccessor, gp##SET##CONCRETESoundPropAccessor, \
      gp##SET##RUBBERSoundPropAccessor, gp##SET##WOODSoundPropAccessor
    MD_SURFACE_ROW(SNOUTA), MD_SURFACE_ROW(FENNET),  MD_SURFACE_ROW(HG),    MD_SURFACE_ROW(CLANGOS),
    MD_SURFACE_ROW(DRUBBLE), MD_SURFACE_ROW(BELMO),  MD_SURFACE_ROW(VANTOR), MD_SURFACE_ROW(QUERRA),
    MD_SURFACE_ROW(NIBBET), MD_SURFACE_ROW(SKELVIN), MD_SURFACE_ROW(GRUMBO), MD_SURFACE_ROW(POKKO),
    MD_SURFACE_ROW(SUPER),  MD_SURFACE_ROW(GORATH),
#undef MD_SURFACE_ROW
};

namespace {

// The master effects volume and the crowd-only groups move over this long.
constexpr s32 kVolumeMoveMilliseconds = 500;
// The level of effects and voices at start-up unless only the crowd is heard.
constexpr f32 kStartEffectsLevel = 0.8f;
// Effects (1) and voices (4).
constexpr s32 kEffectsAndVoicesMask = 1 | 4;
// Loaded into the global configuration store, next to the switches that Update and Initialize read
// from it.
constexpr const char* kCrowdScriptFile = "audio/CrowdScript.ini";
// 100.0 as a reverb send: none.
constexpr f32 kNoReverbSend = 100.0f;
// An emitter's 7-bit maximum volume at full loudness.
constexpr f32 kEmitterFullVolume = 127.0f;

// Files a new record under the name's hash unless the map holds one.
SoundStrToIDNode* FileRecord(SoundDefineMap& map, const char* name) {
  // Names are filed by hash alone, so a name whose hash is already present is dropped and the
  // first record stays. That also makes a second Initialize harmless for the maps filled here:
  // each name is found and no second record is allocated.
  const u32 hash = tzStringLowerHash(name);
  SoundStrToIDNode** existing = nullptr;
  if (map.Find(hash, &existing)) return nullptr;
  SoundStrToIDNode* record = new SoundStrToIDNode();
  record->uHashVal = hash;
  map.Add(hash, record);
  return record;
}

// A null name and an unknown name give the same answer, so callers need one test only. The hash
// ignores letter case.
u32 FindType(SoundDefineMap& map, const char* name) {
  if (name == nullptr) return SFX_NO_ID;
  SoundStrToIDNode** record = nullptr;
  if (!map.Find(tzStringLowerHash(name), &record)) return SFX_NO_ID;
  return (*record)->typeID;
}

// Compares the letter case exactly, unlike the map lookups, which go through a lower-case hash.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

constexpr s32 kPlayersPerTeam = g_nNumPlayersPerTeam;
// The goalkeeper holds the last slot of a team's player array.
constexpr s32 kGoaliePlayer = g_nNumPlayersPerTeam - 1;

// The sound set of a side's player (0 the captain, 1 the first sidekick, 4
// the goalkeeper), or null while that side or slot holds nobody.
Audio::cCharacterSFX* MatchCharacterSFX(s32 side, s32 player) {
  // The range check comes first because both values index arrays below. Null is an ordinary answer
  // here, and callers skip or refuse on it.
  if (side < 0 || side > 1 || player < 0 || player >= kPlayersPerTeam) return nullptr;
  const cTeam* team = g_pTeams[side];
  if (team == nullptr) return nullptr;
  const cCharacter* character = team->m_pPlayers[player];
  return character != nullptr ? character->m_pCharacterSFX : nullptr;
}

// Turns a side and place into a sound set. A place of none, or a slot that holds nobody, gives
// null.
Audio::cCharacterSFX* CharacterSFXAt(const NisCharacterSpot& spot) {
  switch (spot.place) {
    case NIS_PLACE_CAPTAIN: return MatchCharacterSFX(spot.side, 0);
    case NIS_PLACE_FIELDER_1: return MatchCharacterSFX(spot.side, 1);
    case NIS_PLACE_GOALIE: return MatchCharacterSFX(spot.side, kGoaliePlayer);
    case NIS_PLACE_NONE: break;
  }
  return nullptr;
}

// The character class of a side's captain (-1 while the side has none).
s32 CaptainClass(s32 side) {
  // The side is not range-checked here; CaptainClasses passes only 0 and 1.
  const cTeam* team = g_pTeams[side];
  const cCharacter* captain = team != nullptr ? team->m_pPlayers[0] : nullptr;
  return captain != nullptr ? static_cast<s32>(captain->m_eCharacterClass) : -1;
}

// The captain classes of the two sides on the field (-1 while none plays).
void CaptainClasses(s32& home, s32& away) {
  home = CaptainClass(0);
  away = CaptainClass(1);
}

// Counts each waiting slot down and plays it through its owner in the frame its delay would reach
// zero. With a delay of 0.5 s and frames of 0.2 s the slot goes to 0.3, then 0.1, and plays in the
// third frame.
void CountDownDelayedSFX(f32 dt) {
  for (SoundAttributes& slot : gDelayedSFX) {
    // A slot is passed over when it is free or when its delay is negative, the value that stands
    // for no delay.
    if (slot.mu_Type == SFX_NO_ID || slot.mf_DelayTime < 0.0f) continue;
    if (slot.mf_DelayTime - dt <= 0.0f) {
      // The delay is cleared before the slot is handed to Play, so the owner receives an immediate
      // request and not another delayed one.
      slot.mf_DelayTime = SFX_NO_DELAY;
      if (slot.mp_OwnerSFX != nullptr) {
        const SFXHandle voice = slot.mp_OwnerSFX->Play(slot);
        slot.mu_VoiceID = static_cast<u32>(voice);
        // Only a 2D play gets its reverb send here, because the returned handle is then used as a
        // voice ID. A positioned play can return its emitter slot instead.
        if (voice != SFX_NO_HANDLE && !slot.mb_Is3D)
          PlatAudio::SetSFXReverbVol(static_cast<u32>(voice), slot.mf_VolReverb);
      }
      // Frees the slot whether or not the sound started, so a failed play is not tried again. A
      // slot without an owner is dropped the same way.
      slot.Init();
    } else {
      slot.mf_DelayTime -= dt;
    }
  }
}

// The listener at the camera on top of the stack, looking at its target.
void UpdateListener() {
  // With an empty camera stack the listener keeps its last position and heading.
  const cBaseCamera* top = tzDLRingGetStart(cCameraManager::m_cameraStack);
  if (top == nullptr) return;
  const tzVector3& position = top->GetCameraPosition();
  const tzVector3& target = top->GetTargetPosition();
  tzVector3 heading{target.x - position.x, target.y - position.y, target.z - position.z};
  const f32 length = std::sqrt(heading.x * heading.x + heading.y * heading.y + heading.z * heading.z);
  // Scales the heading to length 1: an offset of (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
  // When camera and target coincide the length is 0, so the division is skipped and the heading
  // stays zero.
  if (length > 0.0f) heading = tzVector3{heading.x / length, heading.y / length, heading.z / length};
  PlatAudio::Update3DSFXListener(&gListener, position, tzVector3{}, heading, tzVector3{0.0f, 0.0f, 1.0f}, 1.0f);
}

}  // namespace

// ---- start-up ------------------------------------------------------------------------------------

bool Initialize(bool useDolbyProLogic2) {
  // The platform comes first; if it fails, no map is touched and the initialized flag keeps its
  // value.
  if (!PlatAudio::Initialize(useDolbyProLogic2)) return false;
  CreateTrackMgr<3>();
  // Every slot must be marked free before the first delayed request, since AddDelayedSFX searches
  // for free slots by their type.
  for (SoundAttributes& slot : gDelayedSFX) slot.Init();
#if !TZ_RELEASE
  ResetCharSFXTweakDisplays();
#endif
  // Puts the world records back to their defaults, with the type equal to the index. The names and
  // hashes follow in a later loop.
  for (u32 i = 0; i < NUM_WORLDSFX; ++i) {
    gWorldSFXInfo[i] = SoundStrToIDNode();
    gWorldSFXInfo[i].typeID = i;
    gWorldDefaultSFX[i] = SFXData();
  }
  // Files the kit's sound names with their IDs. This must run before the group loop below, which
  // looks its names up in this map.
  for (u32 i = 0; i < GetNumSoundDefines(); ++i) {
    if (SoundStrToIDNode* record = FileRecord(AudioLoader::gSonoraSoundDefineMap, BrevanneSoundDefines[i].name)) {
      record->sonoraID = BrevanneSoundDefines[i].ID;
      record->sonoraStr = BrevanneSoundDefines[i].name;
    }
  }
  // A character sound's type is its position in the name table, so the table must keep the order
  // of the type values.
  for (u32 i = 0; i < NUM_CHARSFX; ++i) {
    if (SoundStrToIDNode* record = FileRecord(AudioLoader::gCharSoundDefineMap, gCharSoundTable[i])) {
      record->typeID = i;
      record->typeStr = gCharSoundTable[i];
    }
  }
  // World names go straight into the map as pointers to the array elements, with no search for an
  // existing entry. Code that changes gWorldSFXInfo therefore changes what a lookup by name
  // returns.
  for (u32 i = 0; i < NUM_WORLDSFX; ++i) {
    SoundStrToIDNode& record = gWorldSFXInfo[i];
    record.typeStr = gWorldSoundTable[i];
    record.uHashVal = tzStringLowerHash(gWorldSoundTable[i]);
    SoundStrToIDNode* recordPtr = &record;
    AudioLoader::gWorldSoundDefineMap.Add(record.uHashVal, recordPtr);
  }
  // Gives each group the ID of the kit sound define that carries its name. The table ends at an
  // entry with an empty name, and the ID is narrowed to 16 bits.
  for (SndGroupData* group = brevanneAudioGroups; group->szGroupName[0] != '\0'; ++group) {
    SoundStrToIDNode** record = nullptr;
    if (!AudioLoader::gSonoraSoundDefineMap.Find(tzStringLowerHash(group->szGroupName), &record)) break;
    group->groupID = static_cast<u16>((*record)->sonoraID);
  }
  // The mask is 1 | 4 = 5, so effects and voices both move to 0.8 over half a second. With
  // crowd_only set, this start-up move is left out.
  if (!Config::Global().Get<bool>("crowd_only", false))
    SetVolGroupVolume(kEffectsAndVoicesMask, kStartEffectsLevel, kVolumeMoveMilliseconds);
  Config::Global().LoadFromFile(kCrowdScriptFile);
  // Set last, because the by-name calls, the voice queries and Update all test it and rely on the
  // maps being filled.
  g_bAudioInitialized = true;
  return true;
}

// ---- the frame ----------------------------------------------------------------------------------------

void Update(float dt) {
  // Runs the audio frame in a fixed order: master volume, fades and streams, match events, tracked
  // sounds, delayed sounds, then listener and emitters. Match steps need a game, and world sets
  // need to be bound.
  if (!g_bAudioInitialized) return;
  g_fAudioTimer += dt;
  // Sends the level as a fraction of 127, so a setting of 64 goes out as about 0.504. Recording
  // the sent value keeps the half-second move from being restarted every frame.
  if (uSFXVolume != uCurrentSFXVolume) {
    PlatAudio::SetVolGroupVolume(MASTER_SFX_VOLUME_GROUP, static_cast<f32>(uSFXVolume) / MASTER_SFX_VOLUME_FULL,
                                 kVolumeMoveMilliseconds);
    uCurrentSFXVolume = uSFXVolume;
  }
  UpdateFades(dt);
  if (g_pTrackManager != nullptr) g_pTrackManager->Update(dt);
  if (g_pGame != nullptr) {
    CrowdMood::Update(dt);
    AudioScriptEventMgr::Poll();
    // Events are polled even when the crowd is switched off; only their dispatch is held back.
    if (!Config::Global().Get<bool>("no_crowd", false)) AudioScriptEventMgr::DispatchPendingEvents();
  }
  // The world sets are updated only while bound. The match sets further down depend on the game
  // instead, so either group can run without the other.
  if (g_bWorldSFXInitialized) {
    gWorldSFX.UpdateAllTrackedSFX(dt);
    gPowerupSFX.UpdateAllTrackedSFX(dt);
    gStadGenSFX.UpdateAllTrackedSFX(dt);
    gCrowdSFX.UpdateAllTrackedSFX(dt);
  }
  if (g_pGame != nullptr) {
    // The players' sets, home then away in player order; no stadium has its
    // boss yet.
    for (s32 side = 0; side < 2; ++side)
      for (s32 player = 0; player < kPlayersPerTeam; ++player)
        if (cCharacterSFX* sfx = MatchCharacterSFX(side, player)) sfx->UpdateAllTrackedSFX(dt);
  }
  // A pause freezes the waiting sounds only. Fades, streams, tracked sounds and emitters go on
  // being updated.
  if (!gbGameIsPaused) CountDownDelayedSFX(dt);
  if (gbListenerInit) UpdateListener();
  Update3DSFXEmitters();
}

// Walks every emitter slot once. A live slot gets its new position, direction and volume limit; a
// stopping slot that is tracked is stopped according to its owner's class.
void Update3DSFXEmitters() {
  for (u32 i = 0; i < PLATAUDIO_NUM_EMITTERS; ++i) {
    SFXEmitter* slot = PlatAudio::GetSFXEmitter(i);
    if (!PlatAudio::IsEmitterActive(slot)) {
      // The owner is cleared once the emitter is inactive, so a leftover pointer is not followed
      // through a slot that no longer plays.
      slot->pOwner = nullptr;
      continue;
    }
    // The stored pointer is untyped and is cast without a check, so whoever fills pOwner must
    // store a cGameSFX pointer.
    cGameSFX* owner = static_cast<cGameSFX*>(slot->pOwner);
    if (owner == nullptr) continue;
    if (!slot->bIsStopping) {
      // An owner without a row for the type (unbound since the start) keeps
      // the emitter at the loudness it was started with, not at full.
      const SoundStrToIDNode* entry = owner->GetEntry(slot->soundType);
      // Without an entry, the emitter's own 7-bit limit is turned back into a fraction: a stored
      // 64 gives 64 / 127, about 0.504.
      const f32 maxVolume =
          entry != nullptr ? entry->fVolume : static_cast<f32>(slot->emitter.maxVol) / kEmitterFullVolume;
      tzVector3 position{};
      tzVector3 direction{};
      switch (slot->posUpdateMethod) {
        case PHYSOBJ:
          // A slot whose physics object is gone is skipped, so it is not moved to the origin.
          if (slot->pPhysObj == nullptr) continue;
          position = slot->pPhysObj->GetPosition();
          // The object's velocity serves as the direction. It is read only when the object has a
          // body; otherwise the direction stays zero.
          if (slot->pPhysObj->m_Body != nullptr) direction = slot->pPhysObj->GetLinearVelocity();
          break;
        case VECTORS:
          position = slot->pos;
          direction = slot->dir;
          break;
        case PTRS_TO_VECTORS:
          // Reads through the caller's pointers every frame, so the vectors must outlive the
          // sound. A null pointer leaves that vector at zero.
          if (slot->pPos != nullptr) position = *slot->pPos;
          if (slot->pDir != nullptr) direction = *slot->pDir;
          break;
        // A slot with no update method keeps the position and volume it already has.
        case NONE:
          continue;
      }
      PlatAudio::Update3DSFXEmitter(slot, position, direction, maxVolume);
      continue;
    }
    // A stopping emitter that is not tracked gets no further action here.
    if (!slot->bKeepTrack) continue;
    switch (owner->GetClassType()) {
      case CHAR:
        owner->Stop(slot->soundType, cGameSFX::SFX_STOP_FIRST);
        break;
      case WORLD:
        slot->bIsStopping = true;
        // The slot is reset only if the platform accepted the removal. Otherwise it stays as it is
        // and is looked at again in the next frame.
        if (PlatAudio::RemoveEmitter(slot)) PlatAudio::InitEmitter(i);
        break;
      case GAME:
        break;
    }
  }
}

// All four sets are shut down before the pool they share is released. The pause flag is cleared
// too, so delayed sounds count down again.
void UnloadWorldSFX() {
  if (!g_bWorldSFXInitialized) return;
  gWorldSFX.DeInit();
  gPowerupSFX.DeInit();
  gStadGenSFX.DeInit();
  gCrowdSFX.DeInit();
  SFXPlaySet::ReleasePool();
  gbGameIsPaused = false;
  g_bWorldSFXInitialized = false;
}

void Silence() { PlatAudio::StopAllSound(); }

// ---- voices ------------------------------------------------------------------------------------------------

bool IsSFXPlaying(u32 voiceID) { return g_bAudioInitialized && PlatAudio::IsSFXPlaying(voiceID); }

bool StopSFX(u32 voiceID) { return g_bAudioInitialized && PlatAudio::StopSFX(voiceID); }

// ---- by name -------------------------------------------------------------------------------------------------

u32 FindWorldSFXType(const char* name) { return FindType(AudioLoader::gWorldSoundDefineMap, name); }

u32 FindCharSFXType(const char* name) { return FindType(AudioLoader::gCharSoundDefineMap, name); }

// The type values form four consecutive ranges, and each test is against the first type of the
// next range, so the tests must stay in ascending order. An unknown name's 0xFFFFFFFF falls past
// the last one and gives null.
cGameSFX* WorldSetOfType(u32 type) {
  if (type < PWRUPSFX_SHELL_GEN_MOVE) return &gWorldSFX;
  if (type < CROWDSFX_GOAL_HOME) return &gPowerupSFX;
  if (type < BALLSFX_HEADER) return &gCrowdSFX;
  if (type < NUM_WORLDSFX) return &gStadGenSFX;
  return nullptr;
}

namespace {

// Builds the request shared by the world and character plays. For a positioned sound it keeps the
// two pointers, not copies of the vectors, and asks for the emitter as the result. A 2D request
// ignores both pointers.
SoundAttributes ByNameRequest(u32 type, f32 volume, f32 delay, bool positional, const tzVector3* position,
                              const tzVector3* direction) {
  SoundAttributes request;
  request.mu_Type = type;
  request.mb_Is3D = positional;
  request.mf_Volume = volume;
  request.mf_DelayTime = delay;
  if (positional) {
    request.pPos = position;
    request.pDir = direction;
    request.posUpdateMethod = PTRS_TO_VECTORS;
    request.mb_Update3DContinuously = true;
    request.mf_ReturnEmitterOnPlay = true;
  }
  return request;
}

// An unknown name needs no test of its own: its type lies beyond every range, so WorldSetOfType
// returns null and nothing plays.
SFXHandle PlayWorldByName(const char* name, f32 volume, f32 delay, bool positional, bool keepTrack,
                          const tzVector3* position, const tzVector3* direction) {
  if (!g_bAudioInitialized) return SFX_NO_HANDLE;
  const u32 type = FindWorldSFXType(name);
  if (!g_bWorldSFXInitialized) return SFX_NO_HANDLE;
  cGameSFX* set = WorldSetOfType(type);
  if (set == nullptr) return SFX_NO_HANDLE;
  SoundAttributes request = ByNameRequest(type, volume, delay, positional, position, direction);
  request.mb_KeepTrack = keepTrack;
  return set->Play(request);
}

// Needs a running match, because the set is that of a character on the field. A class that nobody
// on the field has returns the invalid handle.
SFXHandle PlayCharByName(const char* name, NisCharacterClass character, f32 volume, f32 delay, bool positional,
                         bool keepTrack, const tzVector3* position, const tzVector3* direction) {
  if (!g_bAudioInitialized) return SFX_NO_HANDLE;
  const u32 type = FindCharSFXType(name);
  if (type == SFX_NO_ID || g_pGame == nullptr) return SFX_NO_HANDLE;
  SoundAttributes request = ByNameRequest(type, volume, delay, positional, position, direction);
  request.mb_KeepTrack = keepTrack;
  cCharacterSFX* sfx = FindNisCharacterSFX(character);
  if (sfx == nullptr) return SFX_NO_HANDLE;
  return sfx->Play(request);
}

}  // namespace

#if TZ_RELEASE
// In this build the caller decides whether the sound is tracked; in the other build the signature
// has no such argument.
SFXHandle PlayWorldSFXbyStr(const char* name, f32 volume, f32 delay, bool positional, bool keepTrack,
                            const tzVector3* position, const tzVector3* direction) {
  return PlayWorldByName(name, volume, delay, positional, keepTrack, position, direction);
}

SFXHandle PlayCharSFXbyStr(const char* name, NisCharacterClass character, f32 volume, f32 delay, bool positional,
                           bool keepTrack, const tzVector3* position, const tzVector3* direction) {
  return PlayCharByName(name, character, volume, delay, positional, keepTrack, position, direction);
}
#else
// Without a tracking argument, world sounds are always tracked here, so their set can follow and
// stop them later.
SFXHandle PlayWorldSFXbyStr(const char* name, f32 volume, f32 delay, bool positional, const tzVector3* position,
                            const tzVector3* direction) {
  return PlayWorldByName(name, volume, delay, positional, true, position, direction);
}

// Character sounds played by name are not tracked in this build, in contrast to the world sounds
// above.
SFXHandle PlayCharSFXbyStr(const char* name, NisCharacterClass character, f32 volume, f32 delay, bool positional,
                           const tzVector3* position, const tzVector3* direction) {
  return PlayCharByName(name, character, volume, delay, positional, false, position, direction);
}
#endif

// An unknown name yields no set, so the call does nothing.
void StopWorldSFXbyStr(const char* name) {
  const u32 type = FindWorldSFXType(name);
  if (!g_bAudioInitialized || !g_bWorldSFXInitialized) return;
  if (cGameSFX* set = WorldSetOfType(type)) set->Stop(type, cGameSFX::SFX_STOP_FIRST);
}

void StopCharSFXbyStr(const char* name, NisCharacterClass character) {
  const u32 type = FindCharSFXType(name);
  if (!g_bAudioInitialized || g_pGame == nullptr || type == SFX_NO_ID) return;
  if (cCharacterSFX* sfx = FindNisCharacterSFX(character)) sfx->Stop(static_cast<eCharSFX>(type), cGameSFX::SFX_STOP_FIRST);
}

// Plays an event's sound as a 2D request that carries the event's name and priority. The type
// comes from the map, but the set comes from the prefix of the name, not from the type's range as
// in WorldSetOfType.
SFXHandle PlaySFXEventFromScript(const SoundEventData& event, const char* name, f32 volume, f32 delay) {
  if (!g_bAudioInitialized || !g_bWorldSFXInitialized || name == nullptr) return SFX_NO_HANDLE;
  const u32 type = FindWorldSFXType(name);
  if (type == SFX_NO_ID) return SFX_NO_HANDLE;
  SoundAttributes request;
  request.mu_Type = type;
  request.mb_Is3D = false;
  request.mf_Volume = volume;
  request.mf_DelayTime = delay;
  request.ms_EventName = event.eventName;
  request.mi_GroupPriority = event.eventPriority;
  request.me_ClassType = WORLD;
  // The front-end and world set is the fallback for a name with none of the prefixes below.
  cGameSFX* set = &gWorldSFX;
  if (StartsWith(name, "CROWDSFX")) {
    set = &gCrowdSFX;
  } else if (StartsWith(name, "NISSFX")) {
    set = &gWorldSFX;
  } else if (StartsWith(name, "BALLSFX") || StartsWith(name, "STADSFX")) {
    set = &gStadGenSFX;
  } else if (StartsWith(name, "WORLDSFX")) {
    set = &gWorldSFX;
  } else if (StartsWith(name, "PWRUPSFX")) {
    set = &gPowerupSFX;
  }
  // The none type has a map record like any other, so it passes the unknown-name test and must be
  // refused separately.
  if (request.mu_Type == WORLDSFX_NONE) return SFX_NO_HANDLE;
  return set->Play(request);
}

// ---- delayed sounds ----------------------------------------------------------------------------------------------

SFXHandle AddDelayedSFX(const SoundAttributes& request, u32 sfxID, f32 volume, f32 pan, cGameSFX* owner) {
  // The result on success is the sound ID, not a voice: no voice exists until the delay has run
  // out, so it cannot be used to query or stop the sound.
  if (!g_bAudioInitialized || sfxID == SFX_NO_ID) return SFX_NO_HANDLE;
  SoundAttributes* slot = nullptr;
  for (SoundAttributes& candidate : gDelayedSFX)
    if (candidate.mu_Type == SFX_NO_ID) {
      slot = &candidate;
      break;
    }
  if (slot == nullptr) {
    tDebugPrintManager::Print(DC_SOUND, "Too many delayed sfx - finding oldest slot and killing it\n");
    // With all 15 slots taken, the request with the smallest time stamp is overwritten and never
    // plays. Among stamps of 12.0, 9.5 and 11.0 the 9.5 slot goes. On a tie the lower index is
    // taken.
    slot = &gDelayedSFX[0];
    for (SoundAttributes& candidate : gDelayedSFX)
      if (candidate.mf_DebugTimer < slot->mf_DebugTimer) slot = &candidate;
  }
  slot->Init();
  *slot = request;
  // An owner passed in replaces the one in the request; a null owner leaves the request's own in
  // place.
  if (owner != nullptr) slot->mp_OwnerSFX = owner;
  // A cutoff time of exactly 0 counts as a cutoff; only a negative one means none.
  if (request.mf_CutoffTime >= 0.0f) slot->mb_HasCutoff = true;
  // Stamped with the audio time; the match's clock takes over once the match
  // keeps one.
  slot->mf_DebugTimer = g_fAudioTimer;
  return sfxID;
}

// Finds a character's set in two steps: its class gives a side and place, and these give the
// player's set. The result can still be null when the place is known but the slot is empty.
cCharacterSFX* FindNisCharacterSFX(NisCharacterClass character) {
  s32 home = -1;
  s32 away = -1;
  CaptainClasses(home, away);
  const NisCharacterSpot spot = FindNisCharacterSpot(character, home, away);
  if (spot.side < 0) return nullptr;
  return CharacterSFXAt(spot);
}

// ---- the characters of cut-scene classes --------------------------------------------------------------------------

NisCharacterSpot FindNisCharacterSpot(NisCharacterClass character, s32 homeCaptainClass, s32 awayCaptainClass) {
  switch (character) {
    case NIS_CHAR_CLASS_FENNET:
    case NIS_CHAR_CLASS_HULGAR:
    case NIS_CHAR_CLASS_BELMO:
    case NIS_CHAR_CLASS_VANTOR:
    case NIS_CHAR_CLASS_QUERRA:
    case NIS_CHAR_CLASS_SKELVIN:
    case NIS_CHAR_CLASS_GRUMBO:
    case NIS_CHAR_CLASS_POKKO:
    case NIS_CHAR_CLASS_DERIVEV:
      // The home side is tested first, so when both captains have the same class the home captain
      // is chosen.
      if (homeCaptainClass == character) return {0, NIS_PLACE_CAPTAIN};
      if (awayCaptainClass == character) return {1, NIS_PLACE_CAPTAIN};
      return {-1, NIS_PLACE_NONE};
    case NIS_CHAR_CLASS_SNOUTA:
    case NIS_CHAR_CLASS_CLANGOS:
    case NIS_CHAR_CLASS_DRUBBLE:
    case NIS_CHAR_CLASS_NIBBET: {
      GameInfoManager* info = tzSingleton<GameInfoManager>::s_pInstance;
      if (info == nullptr) return {-1, NIS_PLACE_NONE};
      // Sidekicks are matched by the game information, not by the players on the field, and again
      // the home side wins when both teams chose the same one.
      for (s16 side = 0; side < 2; ++side)
        if (static_cast<s32>(ConvertToCharacterClass(info->GetSidekick(side))) == static_cast<s32>(character))
          return {side, NIS_PLACE_FIELDER_1};
      return {-1, NIS_PLACE_NONE};
    }
    // Goalkeepers need no class comparison, since the value itself names the side. Whether anyone
    // stands there is found out later by MatchCharacterSFX.
    case NIS_CHAR_CLASS_HOME_GOALIE: return {0, NIS_PLACE_GOALIE};
    case NIS_CHAR_CLASS_AWAY_GOALIE: return {1, NIS_PLACE_GOALIE};
    default: return {-1, NIS_PLACE_NONE};
  }
}

}  // namespace Audio
