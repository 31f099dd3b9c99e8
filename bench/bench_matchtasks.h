// The match's own work of one frame, as the match benchmark and the soak run
// it: the fixed update (the match, the characters, the physics, the ball,
// the nets), the clock task and the event dispatch, plus the presentation's
// update, which starts each kick-off after a goal, and the effects' update
// (each sub-step's snapshot grab records every live effect, so they must die
// as they do in the game).  Nothing is drawn and the front end, the pads and
// the sound are not updated.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "global/src/render/presentation.h"
#include "tests/support/headless_match.h"

namespace benchmatch {

constexpr f32 kFrame = 1.0f / 60.0f;
constexpr int kFramesPerSecond = 60;

struct MatchTasks {
  tzTask* fixedUpdate = nullptr;
  tzTask* clock = nullptr;
  tzTask* dispatch = nullptr;

  bool Found() const { return fixedUpdate != nullptr && clock != nullptr && dispatch != nullptr; }
};

// The tasks of the program started in this process.
inline MatchTasks FindMatchTasks() {
  MatchTasks tasks;
  tasks.fixedUpdate = headlessmatch::FindTask("Game Fixed Update");
  tasks.clock = headlessmatch::FindTask("Clock");
  tasks.dispatch = headlessmatch::FindTask("Dispatch Events");
  return tasks;
}

// One frame of the match's own work (kept out of line, so that a profiler
// can count just this).
[[gnu::noinline]] inline void MatchFrame(const MatchTasks& tasks) {
  tasks.fixedUpdate->Run(kFrame);
  tasks.clock->Run(kFrame);
  Presentation::Instance()->Update(kFrame);
  tasks.dispatch->Run(kFrame);
  // Particles are made in frame memory, which turns over every frame.
  EmissionManager::Update(kFrame);
  glplatFrameAllocNextFrame();
}

}  // namespace benchmatch
