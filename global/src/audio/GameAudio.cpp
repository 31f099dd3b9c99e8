// The sound-effect players' base: binding, playing, tracking and stopping.
#include "global/src/audio/GameAudio.h"

#include <cstring>
#include <new>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/debugprint.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audioloader.h"
#include "engine/global/src/physics/physicsobject.h"
#include "global/src/ai/game.h"

namespace {

// A freshly started emitter may not be active yet: it counts as finished
// only after this much audio time.
constexpr f32 kEmitterStartGrace = 0.1f;
// The 14-bit controller that opens the low-pass filter, and its two values.
constexpr u8 kFilterController = 0x4F;
constexpr u16 kFilterControllerOn = 0x2000;
constexpr u16 kFilterControllerOff = 0x1FFF;
constexpr u16 kMax14Bit = 0x3FFF;
// What a 3D play starts its emitter with.
constexpr f32 kEmitterMaxDistance = 100.0f;

u16 Cap14Bit(u16 value) { return value > kMax14Bit ? kMax14Bit : value; }

u8 ClampVolumeGroup(s32 group) {
  if (group < 0) return 0;
  if (group > 255) return 255;
  return static_cast<u8>(group);
}

// The slot index of an emitter of the platform's pool, or -1.
s32 EmitterIndex(const SFXEmitter* slot) {
  for (u32 i = 0; i < PLATAUDIO_NUM_EMITTERS; ++i)
    if (PlatAudio::GetSFXEmitter(i) == slot) return static_cast<s32>(i);
  return -1;
}

// Writes the source of a continuous 3D request into its slot.
void WriteSlotSource(SFXEmitter* slot, const Audio::SoundAttributes& sfxData) {
  switch (sfxData.posUpdateMethod) {
    case PHYSOBJ:
      slot->pPhysObj = sfxData.mp_PhysObj;
      break;
    case PTRS_TO_VECTORS:
      slot->pPos = sfxData.pPos;
      slot->pDir = sfxData.pDir;
      break;
    case VECTORS:
      slot->pos = sfxData.pos;
      slot->dir = sfxData.dir;
      break;
    case NONE:
      break;
  }
}

}  // namespace

// ---- requests ------------------------------------------------------------------------------

namespace Audio {

void SoundAttributes::Init() {
  me_ClassType = GAME;
  mu_Type = SFX_NO_ID;
  mu_SfxID = SFX_NO_ID;
  mu_VoiceID = SND_NO_VOICE;
  mf_Volume = SFX_TABLE_LEVEL;
  mf_VolReverb = SFX_TABLE_LEVEL;
  mf_Attenuate = 1.0f;
  mf_VolAdjustment = 0.0f;
  mf_Panning = SFX_TABLE_LEVEL;
  mf_DelayTime = SFX_NO_DELAY;
  mf_DebugTimer = 0.0f;
  mb_Is3D = false;
  mb_IsPlaying = false;
  mb_KeepTrack = true;
  mb_HasCutoff = false;
  mb_Update3DContinuously = false;
  mb_Pausable = false;
  mb_Restartable = false;
  mb_UseDoppler = false;
  mf_ReturnEmitterOnPlay = false;
  mf_CutoffTime = -1.0f;
  mp_OwnerSFX = nullptr;
  mp_PhysObj = nullptr;
  pos = tzVector3{};
  dir = tzVector3{};
  posUpdateMethod = NONE;
  ms_EventName = nullptr;
  mi_SFXPriority = 0;
  mi_GroupPriority = -1;
  mi_VolGroup = -1;
  mi_EmitterGroup = 0;
  mb_FilterOn = false;
  mu_FilterFreq = 0;
  mu_Pitch = SFX_CENTRE_PITCH;
}

void SoundAttributes::UseStationaryPosVector(const tzVector3& position) {
  pos = position;
  posUpdateMethod = VECTORS;
  mb_Update3DContinuously = true;
}

void SoundAttributes::UseVectors(const tzVector3& position, const tzVector3& direction) {
  pos = position;
  dir = direction;
  posUpdateMethod = VECTORS;
  mb_Update3DContinuously = true;
}

void SoundAttributes::UsePhysObj(PhysicsObject* physObj) {
  mp_PhysObj = physObj;
  posUpdateMethod = PHYSOBJ;
  mb_Update3DContinuously = true;
}

}  // namespace Audio

// ---- the tracked-sound pool ---------------------------------------------------------------------

void SFXPlaySet::Reset() {
  type = Audio::SFX_NO_ID;
  voiceID = Audio::SND_NO_VOICE;
  bIs3D = false;
  emitter = nullptr;
  delay = -1.0f;
  timeStamp = -1.0f;
  sfxPriority = 0;
  groupPriority = -1;
}

BasicSlotPool<SFXPlaySet>& SFXPlaySet::Pool() {
  // Made on first use: the heap is not up while statics are built.
  alignas(BasicSlotPool<SFXPlaySet>) static unsigned char storage[sizeof(BasicSlotPool<SFXPlaySet>)];
  static BasicSlotPool<SFXPlaySet>* pool = new (storage) BasicSlotPool<SFXPlaySet>(POOL_FIRST_BLOCK, POOL_LATER_BLOCKS);
  return *pool;
}

SFXPlaySet* SFXPlaySet::Take() {
  SFXPlaySet* set = Pool().Allocate();
  set->Reset();
  return set;
}

void SFXPlaySet::GiveBack(SFXPlaySet* set) {
  set->Reset();
  Pool().Free(set);
}

void SFXPlaySet::ReleasePool() { SlotPoolBase::BaseFreeBlocks(&Pool(), sizeof(SFXPlaySet)); }

// ---- the player ------------------------------------------------------------------------------------

cGameSFX::~cGameSFX() {
  // A derived destructor has run by now, so this is the base DeInit; the
  // derived ones add nothing to stopping.
  cGameSFX::DeInit();
  for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done();) mpCurPlaySet.RemoveCurrent(it);
}

void cGameSFX::DeInit() {
  StopPlayingAllTrackedSFX();
  mpSFX = nullptr;
  mpDefaultSFX = nullptr;
  mpSoundStrTable = nullptr;
  mbGroupFilterOn = false;
  muGroupFilterFreq = 0;
  muGroupPitch = Audio::SFX_CENTRE_PITCH;
  mbInited = false;
}

void cGameSFX::SetSFX(SoundPropAccessor* pSoundPropAccessor) {
  if (!mbInited) {
    tzPrintf("Error: cGameSFX::SetSFX(): Sound class not initialized\n");
    return;
  }
  mNumSFX += pSoundPropAccessor->GetNumSFX();
  SoundDefineMap& typeMap =
      meClassType == CHAR ? AudioLoader::gCharSoundDefineMap : AudioLoader::gWorldSoundDefineMap;
  for (u32 i = 1; i < mNumSFXTypes; ++i) {
    const SoundProperties* row = nullptr;
    for (u32 j = 0; const SoundProperties* candidate = pSoundPropAccessor->GetSoundProperty(j); ++j) {
      if (std::strcmp(candidate->typeStr, mpSoundStrTable[i]) == 0) {
        row = candidate;
        break;
      }
    }
    if (row == nullptr) {
      tDebugPrintManager::Print(DC_SOUND,
                                "WARNING: cGameSFX::SetSFX() - Cannot find SFX type %s in %s sound properties table.\n",
                                mpSoundStrTable[i], pSoundPropAccessor->GetSoundPropTableName());
      continue;
    }
    u32 defaultSlot = 0xFFFFFFFFu;
    SoundStrToIDNode** typeRecord = nullptr;
    if (typeMap.Find(tzStringLowerHash(row->typeStr), &typeRecord)) defaultSlot = (*typeRecord)->typeID;
    u32 sonoraID = Audio::SFX_NO_ID;
    SoundStrToIDNode** kitRecord = nullptr;
    if (AudioLoader::gSonoraSoundDefineMap.Find(tzStringLowerHash(row->sonoraStr), &kitRecord))
      sonoraID = (*kitRecord)->sonoraID;

    SoundStrToIDNode& entry = mpSFX[i];
    if (meClassType == CHAR) {
      entry.typeID = i;
      entry.typeStr = row->typeStr;
    }
    entry.sonoraStr = row->sonoraStr;
    entry.sonoraID = sonoraID;
    entry.fVolume = row->fVolume;
    entry.fDelay = row->fDelay;
    entry.fVolReverb = row->fVolReverb;
    entry.volGrp = row->volumeGroup;
    entry.sfxPriority = row->priority;
    entry.pSoundPropAccessor = pSoundPropAccessor;
    entry.pSoundProp = row;
    entry.pOwner = this;
    if (defaultSlot < mNumSFXTypes) {
      mpDefaultSFX[defaultSlot].ID = sonoraID;
      mpDefaultSFX[defaultSlot].volume = row->fVolume;
    }
  }
}

Audio::SFXHandle cGameSFX::Play(Audio::SoundAttributes& sfxData) {
  if (!Audio::g_bAudioInitialized || !mbInited || sfxData.mu_Type >= mNumSFXTypes) return Audio::SFX_NO_HANDLE;
  const SoundStrToIDNode& entry = mpSFX[sfxData.mu_Type];
  f32 volume = sfxData.mf_Volume == Audio::SFX_TABLE_LEVEL ? entry.fVolume : sfxData.mf_Volume;
  volume += sfxData.mf_VolAdjustment;
  const f32 reverb = sfxData.mf_VolReverb == Audio::SFX_TABLE_LEVEL ? entry.fVolReverb : sfxData.mf_VolReverb;
  const u32 sonoraID = entry.sonoraID;

  if (entry.volGrp > -1) PlatAudio::SetSFXVolumeGroup(sonoraID, ClampVolumeGroup(entry.volGrp));
  if (sfxData.mi_GroupPriority >= 0 && !PassesPriorityGate(sfxData.mi_GroupPriority)) return Audio::SFX_NO_HANDLE;
  sfxData.mi_SFXPriority = entry.sfxPriority;
  if (sfxData.mi_SFXPriority > 0 && !PassesPriorityGate(sfxData.mi_SFXPriority)) return Audio::SFX_NO_HANDLE;

  sfxData.mp_OwnerSFX = this;
  const bool voiceRow = entry.volGrp == Audio::SFX_VOICE_GROUP;
  if (voiceRow) {
    sfxData.mu_Pitch = muGroupPitch;
  } else {
    sfxData.mb_FilterOn = mbGroupFilterOn;
    sfxData.mu_FilterFreq = muGroupFilterFreq;
  }

  if (sfxData.mf_DelayTime != Audio::SFX_NO_DELAY)
    return Audio::AddDelayedSFX(sfxData, sonoraID, volume, reverb, this);

  if (!sfxData.mb_Is3D) {
    if (sonoraID == Audio::SFX_NO_ID) return Audio::SFX_NO_HANDLE;
    if (entry.volGrp > -1) PlatAudio::SetSFXVolumeGroup(sonoraID, ClampVolumeGroup(entry.volGrp));
    SFXStartInfo info{};
    info.uSFXID = sonoraID;
    info.fVolume = volume;
    info.fPan = sfxData.mf_Panning;
    info.fVolReverb = reverb;
    info.uSurroundPan = 0xFF;
    info.uPitchBend = sfxData.mu_Pitch;
    info.uModulation = 0;
    info.uDoppler = 0x2000;
    info.bActivateFilter = sfxData.mb_FilterOn;
    info.filterFreq = sfxData.mu_FilterFreq;
    const u32 voice = PlatAudio::PlaySFX(info);
    if (sfxData.mb_KeepTrack) KeepTrack(nullptr, sfxData, voice);
    return voice == Audio::SND_NO_VOICE ? Audio::SFX_NO_HANDLE : voice;
  }

  tzVector3 position{};
  tzVector3 direction{};
  switch (sfxData.posUpdateMethod) {
    case PHYSOBJ:
      if (sfxData.mp_PhysObj != nullptr) position = sfxData.mp_PhysObj->GetPosition();
      break;
    case VECTORS:
      position = sfxData.pos;
      break;
    case PTRS_TO_VECTORS:
      if (sfxData.pPos != nullptr) position = *sfxData.pPos;
      break;
    case NONE:
      break;
  }
  SFXEmitter* slot = nullptr;
  if (sfxData.mb_Update3DContinuously) {
    u32 index = 0;
    slot = PlatAudio::GetFreeEmitter(index);
    if (slot == nullptr) return Audio::SFX_NO_HANDLE;
    switch (sfxData.posUpdateMethod) {
      case PHYSOBJ:
        if (sfxData.mp_PhysObj != nullptr && sfxData.mp_PhysObj->m_Body != nullptr)
          direction = sfxData.mp_PhysObj->GetLinearVelocity();
        break;
      case PTRS_TO_VECTORS:
        if (sfxData.pDir != nullptr) direction = *sfxData.pDir;
        break;
      case VECTORS:
        direction = sfxData.dir;
        break;
      case NONE:
        break;
    }
    WriteSlotSource(slot, sfxData);
    slot->posUpdateMethod = sfxData.posUpdateMethod;
    slot->soundType = sfxData.mu_Type;
    slot->pOwner = this;
  }
  EmitterStartInfo info{};
  info.pSFXEmitter = slot;
  info.uSFXID = sonoraID;
  info.groupID = static_cast<u32>(sfxData.mi_EmitterGroup);
  info.position = position;
  info.direction = direction;
  info.maxDist = kEmitterMaxDistance;
  info.comp = 0.0f;
  info.minVol = 0.0f;
  info.maxVol = volume;
  info.fVolReverb = reverb;
  info.bContinuous = sfxData.mb_Update3DContinuously;
  if (voiceRow) {
    info.pitch = muGroupPitch;
    info.bActivateFilter = false;
  } else {
    info.bActivateFilter = mbGroupFilterOn;
    info.filterFreq = muGroupFilterFreq;
    info.pitch = Audio::SFX_CENTRE_PITCH;
  }
  const u32 voice = PlatAudio::Add3DSFXEmitter(info);
  if (slot != nullptr) slot->fTimeStamp = Audio::g_fAudioTimer;
  Audio::SFXHandle result = voice == Audio::SND_NO_VOICE ? Audio::SFX_NO_HANDLE : voice;
  if (sfxData.mf_ReturnEmitterOnPlay) result = reinterpret_cast<Audio::SFXHandle>(slot);
  if (sfxData.mb_KeepTrack) KeepTrack(slot, sfxData, result);
  return result;
}

// ---- tracking ------------------------------------------------------------------------------------------

SFXPlaySet* cGameSFX::KeepTrack(SFXEmitter* pSFXEmitter, const Audio::SoundAttributes& sfxData,
                                Audio::SFXHandle uVoiceID) {
  if (sfxData.mb_Is3D && !sfxData.mb_Update3DContinuously) return nullptr;
  SFXPlaySet* set = SFXPlaySet::Take();
  set->type = sfxData.mu_Type;
  set->voiceID = (sfxData.mf_ReturnEmitterOnPlay || uVoiceID == Audio::SFX_NO_HANDLE)
                     ? Audio::SND_NO_VOICE
                     : static_cast<u32>(uVoiceID);
  set->delay = sfxData.mf_DelayTime;
  set->bIs3D = sfxData.mb_Is3D;
  set->timeStamp = Audio::g_fAudioTimer;
  if (sfxData.mb_Is3D && sfxData.mb_Update3DContinuously && sfxData.mf_DelayTime == Audio::SFX_NO_DELAY &&
      pSFXEmitter != nullptr) {
    set->emitter = pSFXEmitter;
    pSFXEmitter->bKeepTrack = true;
    WriteSlotSource(pSFXEmitter, sfxData);
  }
  mpCurPlaySet.AddStart(set);
  return set;
}

u32 cGameSFX::CountTracked() const {
  u32 count = 0;
  for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done(); it.Next()) ++count;
  return count;
}

void cGameSFX::ReleaseEmitterSlot(SFXEmitter* slot) {
  const s32 index = EmitterIndex(slot);
  if (index >= 0) PlatAudio::InitEmitter(static_cast<u32>(index));
}

void cGameSFX::ReleaseSet(PlaySetIterator* pIter) {
  SFXPlaySet* set = pIter->Value();
  mpCurPlaySet.RemoveCurrent(*pIter);
  SFXPlaySet::GiveBack(set);
}

bool cGameSFX::IsSetPlaying(SFXPlaySet* set) {
  if (set->bIs3D) {
    if (set->emitter == nullptr || !PlatAudio::IsEmitterActive(set->emitter)) return false;
    set->voiceID = PlatAudio::GetEmitterVoiceID(set->emitter);
    return true;
  }
  return Audio::g_bAudioInitialized && PlatAudio::IsSFXPlaying(set->voiceID);
}

bool cGameSFX::PassesPriorityGate(s32 priority) {
  for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done(); it.Next()) {
    SFXPlaySet* set = it.Value();
    if (set->type == Audio::SFX_NO_ID || set->type >= mNumSFXTypes) continue;
    const s32 p = mpSFX[set->type].sfxPriority;
    if (p > 0 && p < priority && IsSetPlaying(set)) return false;
  }
  for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done();) {
    if (it.Value()->type == Audio::SFX_NO_ID) {
      it.Next();
      continue;
    }
    PriorityCallback(&it, priority);
  }
  return true;
}

// Leaves the iterator on the next entry.
void cGameSFX::PriorityCallback(PlaySetIterator* pIter, s32 priority) {
  SFXPlaySet* set = pIter->Value();
  if (set->bIs3D) {
    if (set->emitter != nullptr && PlatAudio::IsEmitterActive(set->emitter) &&
        static_cast<u32>(set->sfxPriority) > static_cast<u32>(priority)) {
      if (StopTrackedSFX(pIter)) return;
    }
    pIter->Next();
    return;
  }
  if (set->voiceID == Audio::SND_NO_VOICE || !PlatAudio::IsSFXPlaying(set->voiceID)) {
    if (StopTrackedSFX(pIter)) return;
  }
  pIter->Next();
}

void cGameSFX::UpdateAllTrackedSFX(f32) {
  for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done();) {
    SFXPlaySet* set = it.Value();
    if (set->type == Audio::SFX_NO_ID) {
      ReleaseSet(&it);
      continue;
    }
    if (set->bIs3D && set->emitter != nullptr) {
      if (PlatAudio::IsEmitterActive(set->emitter)) {
        const u32 voice = PlatAudio::GetEmitterVoiceID(set->emitter);
        if (voice != Audio::SND_NO_VOICE && g_pGame != nullptr && set->type < mNumSFXTypes) {
          set->voiceID = voice;
          const bool playing = PlatAudio::IsSFXPlaying(voice);
          if (mpSFX[set->type].volGrp != Audio::SFX_VOICE_GROUP) {
            if (playing) {
              if (mbGroupFilterOn) {
                PlatAudio::SetMIDIControllerVal14Bit(voice, kFilterController, kFilterControllerOn);
                PlatAudio::SetFilterFreqOnSFX(voice, Cap14Bit(muGroupFilterFreq));
              } else {
                PlatAudio::SetMIDIControllerVal14Bit(voice, kFilterController, kFilterControllerOff);
              }
            }
          } else {
            if (playing) PlatAudio::SetPitchBendOnSFX(voice, Cap14Bit(muGroupPitch));
            if (!mbGroupFilterOn) {
              muGroupPitch = Audio::SFX_CENTRE_PITCH;
              if (playing) PlatAudio::SetPitchBendOnSFX(voice, Audio::SFX_CENTRE_PITCH);
            }
          }
        }
        it.Next();
        continue;
      }
      if (Audio::g_fAudioTimer - set->timeStamp > kEmitterStartGrace) {
        ReleaseEmitterSlot(set->emitter);
        ReleaseSet(&it);
        continue;
      }
      it.Next();
      continue;
    }
    // A 2D set, or a 3D set without a slot.
    if (set->voiceID != Audio::SND_NO_VOICE) {
      if (PlatAudio::IsSFXPlaying(set->voiceID)) {
        it.Next();
      } else {
        ReleaseSet(&it);
      }
      continue;
    }
    tzPrintf("Could not get valid emitter or voice ID to check sound type %d\n", static_cast<int>(set->type));
    if (set->bIs3D) {
      it.Next();
    } else {
      ReleaseSet(&it);
    }
  }
}

// ---- stopping ----------------------------------------------------------------------------------------------

bool cGameSFX::StopTrackedSFX(PlaySetIterator* pIter) {
  SFXPlaySet* set = pIter->Value();
  if (set->bIs3D) {
    if (set->emitter != nullptr) {
      set->emitter->bIsStopping = true;
      if (PlatAudio::RemoveEmitter(set->emitter) && !PlatAudio::IsEmitterActive(set->emitter))
        ReleaseEmitterSlot(set->emitter);
    } else if (set->voiceID != Audio::SND_NO_VOICE) {
      if (Audio::g_bAudioInitialized) PlatAudio::StopSFX(set->voiceID);
    } else {
      tzPrintf("Could not get valid emitter or voice ID to stop sound type %d\n", static_cast<int>(set->type));
      return false;
    }
  } else if (Audio::g_bAudioInitialized) {
    PlatAudio::StopSFX(set->voiceID);
  }
  ReleaseSet(pIter);
  return true;
}

bool cGameSFX::StopTrackedSFX(SFXPlaySet* pSFXPlaySet) {
  for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done(); it.Next())
    if (it.Value() == pSFXPlaySet) return StopTrackedSFX(&it);
  return false;
}

void cGameSFX::StopPlayingAllTrackedSFX() {
  for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done();)
    if (!StopTrackedSFX(&it)) it.Next();
}

void cGameSFX::Stop(u32 type, StopFlag stopFlag) {
  switch (stopFlag) {
    case SFX_STOP_ALL:
      for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done();) {
        if (it.Value()->type == type && StopTrackedSFX(&it)) continue;
        it.Next();
      }
      break;
    case SFX_STOP_FIRST:
      for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done(); it.Next())
        if (it.Value()->type == type) {
          StopTrackedSFX(&it);
          return;
        }
      break;
    case SFX_STOP_OLDEST: {
      SFXPlaySet* oldest = nullptr;
      for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done(); it.Next()) {
        SFXPlaySet* set = it.Value();
        if (set->type == type && (oldest == nullptr || set->timeStamp < oldest->timeStamp)) oldest = set;
      }
      if (oldest != nullptr) StopTrackedSFX(oldest);
      break;
    }
  }
}

void cGameSFX::StopEmitter(SFXEmitter* pSFXEmitter, u32 type) {
  if (pSFXEmitter == nullptr || EmitterIndex(pSFXEmitter) < 0) return;
  if (type != 0 && type != pSFXEmitter->soundType) {
    tDebugPrintManager::Print(DC_SOUND, "cGameSFX::StopEmitter(): types don't match!\n");
    return;
  }
  pSFXEmitter->bIsStopping = true;
  if (PlatAudio::RemoveEmitter(pSFXEmitter)) ReleaseEmitterSlot(pSFXEmitter);
}

bool cGameSFX::IsKeepingTrackOf(u32 type) {
  if (!Audio::g_bAudioInitialized) return false;
  for (PlaySetIterator it = mpCurPlaySet.GetIterator(); !it.Done(); it.Next()) {
    SFXPlaySet* set = it.Value();
    if (set->type != type) continue;
    u32 voice = set->voiceID;
    if (set->bIs3D && set->emitter != nullptr && PlatAudio::IsEmitterActive(set->emitter))
      voice = PlatAudio::GetEmitterVoiceID(set->emitter);
    if (voice != Audio::SND_NO_VOICE && PlatAudio::IsSFXPlaying(voice)) return true;
  }
  return false;
}

// ---- development report ------------------------------------------------------------------------------------

bool cGameSFX::OutputChangedSFXProperties(u32 type) {
  const SoundStrToIDNode* entry = GetEntry(type);
  if (entry == nullptr || entry->pSoundProp == nullptr) return true;
  const SoundProperties& row = *entry->pSoundProp;
  const SFXData& recorded = mpDefaultSFX[type];
  // The entry's kit sound against the one recorded at binding: a re-bind by
  // the development tweaks shows here.
  const bool idChanged = entry->sonoraID != recorded.ID;
  const bool volumeChanged = row.fVolume != entry->fVolume;
  const bool delayChanged = row.fDelay != entry->fDelay;
  const bool reverbChanged = row.fVolReverb != entry->fVolReverb;
  const bool groupChanged = row.volumeGroup != entry->volGrp;
  const bool priorityChanged = row.priority != entry->sfxPriority;
  if (!(idChanged || volumeChanged || delayChanged || reverbChanged || groupChanged || priorityChanged)) return false;
  tzPrintf("-------------------------------------\n");
  tzPrintf("Changed: %s\n", entry->typeStr != nullptr ? entry->typeStr : mpSoundStrTable[type]);
  tzPrintf("Spreadsheet: %s\n", entry->pSoundPropAccessor->GetHTMLFileName());
  if (idChanged)
    tzPrintf("Sonora ID: %s (%d) -> %s (%d)\n", row.sonoraStr, static_cast<int>(recorded.ID), entry->sonoraStr,
             static_cast<int>(entry->sonoraID));
  if (volumeChanged) tzPrintf("Volume: %0.3f -> %0.3f\n", entry->fVolume, row.fVolume);
  if (delayChanged) tzPrintf("Delay: %0.3f -> %0.3f\n", entry->fDelay, row.fDelay);
  if (reverbChanged) tzPrintf("Reverb Vol: %0.3f -> %0.3f\n", entry->fVolReverb, row.fVolReverb);
  if (groupChanged) tzPrintf("Volume Group: %d -> %d\n", entry->volGrp, row.volumeGroup);
  if (priorityChanged) tzPrintf("SFX Priority: %d -> %d\n", entry->sfxPriority, row.priority);
  return true;
}
