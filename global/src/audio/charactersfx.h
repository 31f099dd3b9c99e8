// A character's sound player and the attributes of a sound it plays.
//
// Interim: the player keeps what it was asked to play and stop, and plays
// nothing; the sound kit's character sounds replace it.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

class PhysicsObject;

namespace Audio {

// How a sound's position follows its source.
enum ePosUpdateMethod : s32 {
  POS_NONE = 0,
  PHYSOBJ = 1,
  VECTORS = 2,
};

enum eStopFlag : s32 {
  SFX_STOP_ALL = 0,
  SFX_STOP_FIRST = 1,
};

struct SoundAttributes {
  // Every field back to its default: plain 2-D sound at full volume.
  void Init() { *this = SoundAttributes(); }
  // The sound stays at `position`.
  void UseStationaryPosVector(const tzVector3& position) {
    m_v3Position = position;
    m_ePosUpdateMethod = VECTORS;
  }

  s32 m_nClassType = 0;
  s32 m_nSoundType = -1;
  u8 m_b3D = false;
  f32 m_fVolume = 100.0f;
  f32 m_fAttenuation = 1.0f;
  ePosUpdateMethod m_ePosUpdateMethod = POS_NONE;
  tzVector3 m_v3Position = {};
};

class cCharacterSFX {
public:
  void Play(const SoundAttributes& sfxData) {
    m_LastPlayed = sfxData;
    ++m_nPlayed;
  }
  void Stop(s32 type, eStopFlag flag) {
    m_nLastStopped = type;
    ++m_nStopped;
  }
  void StopPlayingAllTrackedSFX() { ++m_nStopAllTracked; }
  void PlayRandomCharDialogue(s32 dType, s32 posUpdateMethod, f32 fVol, f32 fDelay) {
    m_nLastDialogue = dType;
    ++m_nDialogues;
  }
  void StopMovementLoop() {}

  // Sound-group number 0-7 of a field player; the body giving the position.
  s32 mGroup = -1;
  PhysicsObject* mpPhysObj = nullptr;

  SoundAttributes m_LastPlayed;
  s32 m_nLastStopped = -1;
  s32 m_nLastDialogue = -1;
  u32 m_nPlayed = 0;
  u32 m_nStopped = 0;
  u32 m_nStopAllTracked = 0;
  u32 m_nDialogues = 0;
};

}  // namespace Audio
