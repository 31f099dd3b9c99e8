// The sound-effect players: the base of every player that knows a fixed list
// of sound types, is bound by name to one or more sound-property tables, plays
// a sound by type through a SoundAttributes request and keeps track of the
// sounds it started, so that it can stop them by type, ask whether one plays
// and look after them every frame.  cWorldSFX (WorldAudio.h) and cCharacterSFX
// (CharacterAudio.h) are its two kinds; no base player is ever made.
#pragma once

#include <cstdint>

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/audio/soundprops.h"

class cGameSFX;
class PhysicsObject;

// ---- constants --------------------------------------------------------------------

namespace Audio {

// What a play returns: a kit voice, or, when the request asks for it, the
// address of the emitter slot of a 3D sound; hence pointer-size.
typedef std::uintptr_t SFXHandle;
// The handle of a sound that did not play: the kit's invalid voice (0xFFFFFFFF)
// widened, so that it is never a slot's address.
constexpr SFXHandle SFX_NO_HANDLE = ~static_cast<SFXHandle>(0);
// The kit's invalid voice.
constexpr u32 SND_NO_VOICE = 0xFFFFFFFFu;
// An unbound sound type or kit sound.
constexpr u32 SFX_NO_ID = 0xFFFFFFFFu;
// 100.0 in a level of a request: take the table's.
constexpr f32 SFX_TABLE_LEVEL = 100.0f;
// -1.0 as a delay: play at once.
constexpr f32 SFX_NO_DELAY = -1.0f;
// The kit's centre pitch bend.
constexpr u16 SFX_CENTRE_PITCH = 0x2000;
// The volume group of the characters' voice rows.
constexpr s32 SFX_VOICE_GROUP = 4;

}  // namespace Audio

// ---- enums ------------------------------------------------------------------------

// The kind of sound set a request is for.
enum eClassType : s32 {
  GAME = 0,
  CHAR = 1,
  WORLD = 2,
};

// ---- records ----------------------------------------------------------------------

// One sound name and what it is bound to: a record of the name maps (audio.h)
// and an entry of a player's type table.
struct SoundStrToIDNode {
  u32 typeID = Audio::SFX_NO_ID;        // the game's sound type
  const char* typeStr = nullptr;
  const char* sonoraStr = nullptr;      // the kit define name
  u32 sonoraID = Audio::SFX_NO_ID;      // the kit sound or group
  f32 fVolume = 100.0f;
  f32 fDelay = -1.0f;
  f32 fVolReverb = 100.0f;
  s32 volGrp = -1;
  s32 sfxPriority = 0;
  u32 uHashVal = 0;                     // the lower-case hash it is filed under
  SoundPropAccessor* pSoundPropAccessor = nullptr;
  bool bSoundPropTableReloaded = false;
  const SoundProperties* pSoundProp = nullptr;
  cGameSFX* pOwner = nullptr;           // the player that bound it
};

// A name map of the audio start-up: the lower-case hash of a name to its
// record.
typedef tzAVLTree<u32, SoundStrToIDNode*> SoundDefineMap;

// Per type: the kit sound and volume recorded when the type was last bound.
struct SFXData {
  u32 ID = Audio::SFX_NO_ID;
  f32 volume = 100.0f;
};

namespace Audio {

// The description of one play.
struct SoundAttributes {
  // All fields to their defaults.
  SoundAttributes() { Init(); }
  void Init();
  void SetSoundType(u32 type, bool is3D) {
    mu_Type = type;
    mb_Is3D = is3D;
  }
  // A source that stands still at that position, followed as such.
  void UseStationaryPosVector(const tzVector3& position);
  // A source given by a copied position and direction.
  void UseVectors(const tzVector3& position, const tzVector3& direction);
  // A source that follows a body.
  void UsePhysObj(PhysicsObject* physObj);

  eClassType me_ClassType;
  u32 mu_Type;            // a value of eCharSFX or eWorldSFX
  u32 mu_SfxID;           // the kit sound chosen
  u32 mu_VoiceID;
  f32 mf_Volume;          // 0 to 1; 100 takes the table's
  f32 mf_VolReverb;       // 0 to 1; 100 takes the table's
  f32 mf_Attenuate;
  f32 mf_VolAdjustment;   // added to the volume
  f32 mf_Panning;         // -1 to 1; 100 keeps the sound's
  f32 mf_DelayTime;       // seconds; -1 at once
  f32 mf_DebugTimer;      // a time stamp; a delayed slot's queueing time
  bool mb_Is3D;
  bool mb_IsPlaying;
  bool mb_KeepTrack;
  bool mb_HasCutoff;
  bool mb_Update3DContinuously;
  bool mb_Pausable;
  bool mb_Restartable;
  bool mb_UseDoppler;
  bool mf_ReturnEmitterOnPlay;
  f32 mf_CutoffTime;
  cGameSFX* mp_OwnerSFX;
  PhysicsObject* mp_PhysObj;
  // Copies, or under PTRS_TO_VECTORS pointers to the caller's vectors.
  union {
    tzVector3 pos;
    const tzVector3* pPos;
  };
  union {
    tzVector3 dir;
    const tzVector3* pDir;
  };
  PosUpdateMethod posUpdateMethod;
  const char* ms_EventName;
  s32 mi_SFXPriority;
  s32 mi_GroupPriority;
  s32 mi_VolGroup;
  s32 mi_EmitterGroup;
  bool mb_FilterOn;
  u16 mu_FilterFreq;
  u16 mu_Pitch;
};

}  // namespace Audio

// One tracked sound.
struct SFXPlaySet {
  u32 type;               // 0xFFFFFFFF: free
  u32 voiceID;
  bool bIs3D;
  SFXEmitter* emitter;    // the slot of a continuously updated 3D sound
  f32 delay;
  f32 timeStamp;          // the audio time tracking started
  s32 sfxPriority;
  s32 groupPriority;

  // The free values.
  void Reset();
  // A reset set from the shared pool (first block 40 sets, then 16).
  static SFXPlaySet* Take();
  // Reset and back onto the pool's free list.
  static void GiveBack(SFXPlaySet* set);
  // The shared pool, made on first use.
  static BasicSlotPool<SFXPlaySet>& Pool();
  // Gives every block of the pool back; the pool grows again on use.
  static void ReleasePool();
  // The pool's block counts.
  static constexpr u32 POOL_FIRST_BLOCK = 40;
  static constexpr u32 POOL_LATER_BLOCKS = 16;
};

// ---- the player ---------------------------------------------------------------------

class cGameSFX {
public:
  enum StopFlag : s32 {
    SFX_STOP_ALL = 0,
    SFX_STOP_FIRST = 1,
    SFX_STOP_OLDEST = 2,
  };
  typedef tzDLListIterator<SFXPlaySet*> PlaySetIterator;

  explicit cGameSFX(eClassType classType) : meClassType(classType) {}
  cGameSFX(const cGameSFX&) = delete;
  cGameSFX& operator=(const cGameSFX&) = delete;

  // Stops what is tracked (through DeInit) and frees the ring.
  virtual ~cGameSFX();
  virtual void Init() { mbInited = true; }
  // Stops every tracked sound, forgets the type tables and clears the group
  // filter and pitch.
  virtual void DeInit();
  // Binds the types that the table names to its rows; a later table wins for
  // the types both have.
  virtual void SetSFX(SoundPropAccessor* pSoundPropAccessor);
  // Plays one sound; the request's owner, priority, filter and pitch are
  // filled in.  SFX_NO_HANDLE when nothing started or was queued.
  virtual Audio::SFXHandle Play(Audio::SoundAttributes& sfxData);
  virtual eClassType GetClassType() const { return meClassType; }

  // Stops the tracked sounds of a type: all, the newest, or the oldest.
  void Stop(u32 type, StopFlag stopFlag);
  void StopPlayingAllTrackedSFX();
  // False when the set is not tracked here.
  bool StopTrackedSFX(SFXPlaySet* pSFXPlaySet);
  // Stops the sound at the iterator, which moves on first; false (the set
  // kept) for a 3D sound that has neither slot nor voice.
  bool StopTrackedSFX(PlaySetIterator* pIter);
  // Stops one emitter slot of the platform's 64; a type other than 0 must be
  // the slot's.
  static void StopEmitter(SFXEmitter* pSFXEmitter, u32 type);
  // A tracked sound of the type is playing.
  bool IsKeepingTrackOf(u32 type);
  // The frame's upkeep of the tracked sounds.
  void UpdateAllTrackedSFX(f32 dt);
  // Development report of a type whose table row changed since binding.
  bool OutputChangedSFXProperties(u32 type);

  bool IsInited() const { return mbInited; }
  // The entry of a type (null beyond the table or while unbound).
  const SoundStrToIDNode* GetEntry(u32 type) const {
    return (mpSFX != nullptr && type < mNumSFXTypes) ? &mpSFX[type] : nullptr;
  }
  // Number of tracked sounds.
  u32 CountTracked() const;
  const tzDLListContainer<SFXPlaySet*>& GetTracked() const { return mpCurPlaySet; }

  // The slot-reset of the platform (InitEmitter) for a slot of the pool;
  // nothing for an address outside it.
  static void ReleaseEmitterSlot(SFXEmitter* slot);

  bool mbInited = false;
  u32 mNumSFX = 0;
  u32 mNumSFXTypes = 0;
  SoundStrToIDNode* mpSFX = nullptr;
  tzDLListContainer<SFXPlaySet*> mpCurPlaySet;
  f32 mfTrackedSFXCheckInterval = 0.0f;
  const char* const* mpSoundStrTable = nullptr;
  SFXData* mpDefaultSFX = nullptr;
  eClassType meClassType;
  bool mbGroupFilterOn = false;
  u16 muGroupFilterFreq = 0;
  u16 muGroupPitch = Audio::SFX_CENTRE_PITCH;

protected:
  SFXPlaySet* KeepTrack(SFXEmitter* pSFXEmitter, const Audio::SoundAttributes& sfxData, Audio::SFXHandle uVoiceID);

private:
  // False when a more important sound of the ring still plays; else the
  // ring's finished and less important sounds are cleared.
  bool PassesPriorityGate(s32 priority);
  void PriorityCallback(PlaySetIterator* pIter, s32 priority);
  // The set still sounds (a 3D set's voice is refreshed from its slot).
  bool IsSetPlaying(SFXPlaySet* set);
  // Unlinks the iterator's entry and gives its set back.
  void ReleaseSet(PlaySetIterator* pIter);
};
