// Voices of the kit, the pool of 64 emitters for positioned sounds, the 3D
// listener and the volume groups.
#include "engine/lunabox/src/plataudio/plataudio.h"

#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"

namespace PlatAudio {

// Turns the program's float levels and start records into the kit's 7-bit and 14-bit values and
// passes them to its voice, emitter and listener calls. Plain voices are known only by the ID the
// kit returns, and nothing about them is kept here. Positioned sounds can use a slot of this pool:
// GetFreeEmitter picks and resets one, and Add3DSFXEmitter starts the sound on the slot named in
// its start record. That may attach an allocated controller list to the slot, which the next
// InitEmitter on it frees.
SFXEmitter gEmitters[PLATAUDIO_NUM_EMITTERS];

namespace {

// The longest list BuildControllers can write: one entry for reverb, one for pitch bend and two
// for the filter. A new controller there needs a larger value here, as callers size their arrays
// by it.
constexpr u32 kMaxControllers = 4u;
// The middle of the 14-bit range 0 to 16383; a start with this bend sends no bend controller.
constexpr u16 kNoBend = 0x2000u;
constexpr u16 kFilterOn = 0x2000u;
constexpr u16 kFilterMax = 0x3FFFu;

SND_FVECTOR ToKit(const tzVector3& v) { return SND_FVECTOR{v.x, v.y, v.z}; }

// The start's controllers in order: reverb send, pitch bend, the filter.
u32 BuildControllers(f32 reverb, u16 pitch, bool filter, u16 frequency, SND_PARAMETER* out) {
  // Returns the number of entries written, from 0 to 4. With a reverb level, no bend and the
  // filter on, it is 3: reverb, filter switch, filter frequency.
  u32 n = 0;
  if (reverb != PLATAUDIO_LEVEL_NOT_GIVEN) out[n++] = SND_PARAMETER{SND_CTRL_REVERB, LevelTo7Bit(reverb)};
  if (pitch != kNoBend) out[n++] = SND_PARAMETER{SND_CTRL_PITCHBEND, pitch};
  if (filter) {
    out[n++] = SND_PARAMETER{SND_CTRL_FILTER_SWITCH, kFilterOn};
    out[n++] = SND_PARAMETER{SND_CTRL_FILTER_FREQ, frequency > kFilterMax ? kFilterMax : frequency};
  }
  return n;
}

bool VoicePlaying(const SFXEmitter& e) { return sndFXCheck(e.emitter.voiceID) != SND_ID_ERROR; }

// Every slot starts free, as after a reset.
struct EmitterPoolStart {
  // Runs during static initialisation, after gEmitters, which is defined earlier in the same file.
  // The voice ID is set here because InitEmitter leaves the kit's part of a slot alone, and
  // VoicePlaying reads it.
  EmitterPoolStart() {
    for (u32 i = 0; i < PLATAUDIO_NUM_EMITTERS; ++i) {
      gEmitters[i].emitter.voiceID = SND_ID_ERROR;
      InitEmitter(i);
    }
  }
} s_EmitterPoolStart;

}  // namespace

// ---- conversions -------------------------------------------------------------------------

u8 LevelTo7Bit(f32 level) {
  // Rounds to the nearest step, halves away from zero: 0.5 gives 63.5 and so 64, and 1.0 gives
  // 127. Nothing is clamped, and 1.5 would give 191, so keeping the level within 0 to 1 is up to
  // the caller.
  const f32 scaled = 127.0f * level;
  return static_cast<u8>(static_cast<s32>(scaled < 0.0f ? scaled - 0.5f : scaled + 0.5f));
}

u8 VolumeTo7Bit(f32 volume) {
  // Tested ahead of the range checks, so that the marker for "not given" is not clamped as if it
  // were a level.
  if (volume == PLATAUDIO_LEVEL_NOT_GIVEN) return SND_OWN_SETTING;
  if (volume > 1.0f) return 127;
  if (volume < 0.0f) return 0;
  return LevelTo7Bit(volume);
}

u8 PanTo7Bit(f32 pan) {
  if (pan == PLATAUDIO_LEVEL_NOT_GIVEN) return SND_OWN_SETTING;
  // Maps -1 to 1 onto 0 to 127: hard left gives 0, the centre 64 and hard right 127.
  return LevelTo7Bit((1.0f + pan) / 2.0f);
}

// ---- voices -------------------------------------------------------------------------------

u32 PlaySFX(const SFXStartInfo& info) {
  SND_PARAMETER list[kMaxControllers];
  const u32 n = BuildControllers(info.fVolReverb, info.uPitchBend, info.bActivateFilter, info.filterFreq, list);
  // With no controllers the kit gets a null pointer instead of an empty list. Sound IDs are cut to
  // their low 16 bits, here and in the other calls that take one.
  const SND_PARAMETER_INFO para{n, list};
  return sndFXStartParaInfo(static_cast<u16>(info.uSFXID & 0xFFFFu), VolumeTo7Bit(info.fVolume),
                            PanTo7Bit(info.fPan), 0, n != 0 ? &para : nullptr);
}

bool IsSFXPlaying(u32 voiceID) { return sndFXCheck(voiceID) != SND_ID_ERROR; }

bool StopSFX(u32 voiceID) {
  if (voiceID == GetSndIDError()) return false;
  return sndFXKeyOff(voiceID);
}

bool SetSFXVolume(u32 voiceID, f32 volume) {
  // Clamped here because LevelTo7Bit does not do it.
  const f32 level = volume > 1.0f ? 1.0f : (volume < 0.0f ? 0.0f : volume);
  return sndFXCtrl(voiceID, SND_CTRL_VOLUME, LevelTo7Bit(level));
}

bool SetSFXReverbVol(u32 voiceID, f32 send) {
  // On a running voice a send that is not given means 0, whereas at a start it leaves the
  // controller out.
  return sndFXCtrl(voiceID, SND_CTRL_REVERB, send == PLATAUDIO_LEVEL_NOT_GIVEN ? 0 : LevelTo7Bit(send));
}

bool SetPitchBendOnSFX(u32 voiceID, u16 bend) { return sndFXCtrl14(voiceID, SND_CTRL_PITCHBEND, bend); }

bool SetFilterFreqOnSFX(u32 voiceID, u16 frequency) {
  return sndFXCtrl14(voiceID, SND_CTRL_FILTER_FREQ, frequency > kFilterMax ? kFilterMax : frequency);
}

bool SetMIDIControllerVal14Bit(u32 voiceID, u8 controller, u16 value) {
  return sndFXCtrl14(voiceID, controller, value);
}

bool SetSFXVolumeGroup(u32 sfxID, u8 group) { return sndFXAssignVolGroup2FXId(static_cast<u16>(sfxID & 0xFFFFu), group); }

bool SetVolGroupVolume(u8 group, f32 level, u16 milliseconds) { return sndVolume(LevelTo7Bit(level), milliseconds, group); }

// ---- emitters ---------------------------------------------------------------------------------

SFXEmitter* GetFreeEmitter(u32& index) {
  // PLATAUDIO_NUM_EMITTERS stands for "none found" and also ends the first loop at the first free
  // slot.
  u32 chosen = PLATAUDIO_NUM_EMITTERS;
  for (u32 i = 0; i < PLATAUDIO_NUM_EMITTERS && chosen == PLATAUDIO_NUM_EMITTERS; ++i) {
    SFXEmitter& e = gEmitters[i];
    // A slot is free only if the kit has no active emitter on it, its voice is silent and neither
    // flag is set. The reset below clears both flags, so a caller that neither starts a sound on
    // the slot nor sets bInUse can be given the same slot again.
    if (!sndCheckEmitter(&e.emitter) && !VoicePlaying(e) && !e.bIsStopping && !e.bInUse) chosen = i;
  }
  if (chosen == PLATAUDIO_NUM_EMITTERS) {
    // With no free slot, the one with the smallest time stamp is taken over, the lowest index
    // winning a tie: stamps 5, 2, 2 choose index 1. A slot still at the -1 set by InitEmitter
    // comes before any stamp of 0 or more.
    chosen = 0;
    for (u32 i = 1; i < PLATAUDIO_NUM_EMITTERS; ++i)
      if (gEmitters[i].fTimeStamp < gEmitters[chosen].fTimeStamp) chosen = i;
    tDebugPrintManager::Print(DC_SOUND, "Audio::GetFreeEmitter(): Ran out of free emitters, killing oldest one...\n");
  }
  // The kit was handed the slot's controller list at the start, so its emitter is removed before
  // InitEmitter frees that list.
  sndRemoveEmitter(&gEmitters[chosen].emitter);
  InitEmitter(chosen);
  index = chosen;
  return &gEmitters[chosen];
}

SFXEmitter* GetSFXEmitter(u32 index) { return index < PLATAUDIO_NUM_EMITTERS ? &gEmitters[index] : nullptr; }

// Resets the program's side of a slot and frees its controller list; an index out of range is
// ignored. The kit's own record is not touched, so a running emitter has to be removed separately
// and beforehand.
void InitEmitter(u32 index) {
  if (index >= PLATAUDIO_NUM_EMITTERS) return;
  SFXEmitter& e = gEmitters[index];
  e.bKeepTrack = false;
  e.soundType = 0xFFFFFFFFu;
  e.fTimeStamp = -1.0f;
  e.bIsStopping = false;
  e.bInUse = false;
  e.bIsFilterOn = false;
  e.pPhysObj = nullptr;
  e.pOwner = nullptr;
  e.pos.Set(0.0f, 0.0f, 0.0f);
  e.dir.Set(0.0f, 0.0f, 0.0f);
  e.posUpdateMethod = NONE;
  if (e.pMIDIControllerInfo != nullptr) {
    // The array goes first, since its address is held in the block freed next.
    tzFree(e.pMIDIControllerInfo->paraArray);
    tzFree(e.pMIDIControllerInfo);
    e.pMIDIControllerInfo = nullptr;
  }
}

bool RemoveEmitter(SFXEmitter* emitter) { return emitter != nullptr && sndRemoveEmitter(&emitter->emitter); }
// An index out of range becomes a null slot, which the other overload answers with false.
bool RemoveEmitter(u32 index) { return RemoveEmitter(GetSFXEmitter(index)); }
bool IsEmitterActive(SFXEmitter* emitter) { return emitter != nullptr && sndCheckEmitter(&emitter->emitter); }
u32 GetEmitterVoiceID(SFXEmitter* emitter) {
  return emitter != nullptr ? sndEmitterVoiceID(&emitter->emitter) : GetSndIDError();
}

u32 Add3DSFXEmitter(const EmitterStartInfo& info) {
  u32 flags = 0;
  // The flags apply only to a sound with a slot. Without one they stay 0, whatever the start
  // record asks for, and the kit gets a null emitter record.
  if (info.pSFXEmitter != nullptr) {
    if (info.bContinuous) flags |= SND_EMITTER_CONTINUOUS;
    if (info.bRestartable) flags |= SND_EMITTER_RESTARTABLE;
    if (info.bPausable) flags |= SND_EMITTER_PAUSABLE;
    if (info.bUseDoppler) flags |= SND_EMITTER_DOPPLER;
    flags |= SND_EMITTER_HARDSTART;
  }
  // The list is built on the stack first, so that its length is known before anything is
  // allocated. A sound without a slot passes this local list straight on.
  SND_PARAMETER local[kMaxControllers];
  const u32 n = BuildControllers(info.fVolReverb, info.pitch, info.bActivateFilter, info.filterFreq, local);
  SND_PARAMETER_INFO localInfo{n, local};
  SND_PARAMETER_INFO* para = n != 0 ? &localInfo : nullptr;
  SND_EMITTER* record = nullptr;
  if (SFXEmitter* slot = info.pSFXEmitter) {
    record = &slot->emitter;
    if (n != 0) {
      // The slot keeps its list until its reset.
      SND_PARAMETER_INFO* owned = static_cast<SND_PARAMETER_INFO*>(
          TZ_MALLOC(sizeof(SND_PARAMETER_INFO), TZ_DEFAULT_ALIGNMENT, false, "Audio/emitter controllers"));
      owned->numPara = n;
      owned->paraArray = static_cast<SND_PARAMETER*>(
          TZ_MALLOC(n * sizeof(SND_PARAMETER), TZ_DEFAULT_ALIGNMENT, false, "Audio/emitter controllers"));
      std::memcpy(owned->paraArray, local, n * sizeof(SND_PARAMETER));
      // A list left from an earlier start on the same slot is freed here, as overwriting the
      // pointer would leak it.
      if (slot->pMIDIControllerInfo != nullptr) {
        tzFree(slot->pMIDIControllerInfo->paraArray);
        tzFree(slot->pMIDIControllerInfo);
      }
      slot->pMIDIControllerInfo = owned;
      para = owned;
    }
    if (info.bActivateFilter) slot->bIsFilterOn = true;
  }
  const SND_FVECTOR position = ToKit(info.position);
  const SND_FVECTOR direction = ToKit(info.direction);
  return sndAddEmitter2StudioPara(record, &position, &direction, info.maxDist, info.comp, flags,
                                  static_cast<u16>(info.uSFXID & 0xFFFFu), LevelTo7Bit(info.maxVol),
                                  LevelTo7Bit(info.minVol), 0, para);
}

bool Update3DSFXEmitter(SFXEmitter* emitter, const tzVector3& position, const tzVector3& direction, f32 maxVolume) {
  if (emitter == nullptr) return false;
  const SND_FVECTOR p = ToKit(position);
  const SND_FVECTOR d = ToKit(direction);
  return sndUpdateEmitter(&emitter->emitter, &p, &d, LevelTo7Bit(maxVolume), 0);
}

// ---- the listener ----------------------------------------------------------------------------------

bool Add3DSFXListener(SND_LISTENER* listener, const tzVector3& position, const tzVector3& direction,
                      const tzVector3& heading, const tzVector3& up, f32 frontSurroundDistance,
                      f32 backSurroundDistance, f32 volume, f32 volumePositionOffset, bool flags, f32 soundSpeed) {
  // The kit takes the values in another order than this method does: soundSpeed comes ahead of
  // volumePositionOffset, and the volume follows the flags.
  const SND_FVECTOR p = ToKit(position), d = ToKit(direction), h = ToKit(heading), u = ToKit(up);
  return sndAddListenerEx(listener, &p, &d, &h, &u, frontSurroundDistance, backSurroundDistance, soundSpeed,
                          volumePositionOffset, flags ? 1u : 0u, LevelTo7Bit(volume), 0);
}

bool Update3DSFXListener(SND_LISTENER* listener, const tzVector3& position, const tzVector3& direction,
                         const tzVector3& heading, const tzVector3& up, f32 volume) {
  const SND_FVECTOR p = ToKit(position), d = ToKit(direction), h = ToKit(heading), u = ToKit(up);
  return sndUpdateListener(listener, &p, &d, &h, &u, LevelTo7Bit(volume), 0);
}

bool Remove3DSFXListener(SND_LISTENER* listener) { return sndRemoveListener(listener); }

}  // namespace PlatAudio
