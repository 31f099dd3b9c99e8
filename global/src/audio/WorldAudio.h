// The world sound players: every sound that belongs to no match character
// (front end, HUD, replays, cut-scene extras, power-up items, the crowd, the
// ball and the stadium).  Four players share one table of world sound types;
// they differ in the tables the audio loader binds to them, their tracked
// sounds and their group filter.  Also the random crowd reactions.
#pragma once

#include "global/src/audio/GameAudio.h"
#include "global/src/audio/soundtypes.h"

namespace Audio {

class cWorldSFX : public cGameSFX {
public:
  enum CrowdReactionType : s32 {
    CROWD_REACTION_OH_BIG = 0,
    CROWD_REACTION_OH_SMALL = 1,
    CROWD_REACTION_YEAH_SMALL = 2,
    CROWD_REACTION_BOO_SMALL = 3,
    CROWD_REACTION_BOO_BIG = 4,
  };

  cWorldSFX() : cGameSFX(WORLD) {}
  ~cWorldSFX() override = default;

  // Points the player at the shared world tables (once).
  void Init() override;
  // Refuses WORLDSFX_NONE; stamps the class.
  SFXHandle Play(SoundAttributes& sfxData) override;
  using cGameSFX::Stop;

  // A 2D play from default attributes (volume 100 and delay -1: the table's
  // volume, at once).
  SFXHandle Play(eWorldSFX type, f32 fVolume, f32 fDelayTime, bool bKeepTrack, f32 fPan);
  void Stop(eWorldSFX type, cGameSFX::StopFlag stopFlag) { cGameSFX::Stop(type, stopFlag); }
  // One of the reaction's sounds, drawn at random (repeats allowed), tracked.
  SFXHandle PlayRandomReaction(CrowdReactionType dType, f32 fVol, f32 fDelay, int groupPriority,
                               f32 fDefaultVolAdjustment);
};

// The four world players, by type range: front end, world and cut-scenes;
// power-ups; crowd; ball and stadium.
extern cWorldSFX gWorldSFX;
extern cWorldSFX gPowerupSFX;
extern cWorldSFX gCrowdSFX;
extern cWorldSFX gStadGenSFX;

}  // namespace Audio
