// The release program's sound keys: presentations and visible component
// instances fire the sound keys of their slide that their clock passed.
//
// Interim: nothing is fired yet.
#pragma once

#include "engine/global/src/core/types.h"

#if TZ_RELEASE

class TLSlide;

class SoundKeyframeTrigger {
public:
  explicit SoundKeyframeTrigger(TLSlide* slide) : mTargetSlide(slide) {}
  // Fires the keys of the target slide's opacity tracks passed on the way
  // from previousTime to currentTime.
  void Update(f32 previousTime, f32 currentTime);

  // The slide whose animations are watched.
  TLSlide* mTargetSlide;
};

#endif
