// Pieces of a front-end test's frame and of its end: the frame's length, one
// frame of the pads, and the scene stack emptied.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"

namespace fetestscenes {

// One frame of the game's 50 Hz step.
constexpr f32 kDt = 0.02f;

// The pads sampled (at the retrace and copied in the release program), the
// pad manager and the front-end input.
inline void PadFrame(f32 dt) {
#if TZ_RELEASE
  SamplePadsAtRetrace();
  UpdatePlatPadCopy(dt, PADCOPY_DEFAULT);
#else
  UpdatePlatPad(dt);
#endif
  cPadManager::Update(dt);
  FEInput::Update(dt);
}

// Every scene on the manager's stack popped, the pops queued and processed
// until the stack is empty.
inline void PopAllScenes(FESceneManager& manager) {
  while (manager.GetStackCount() > 0) {
    for (u32 i = 0; i < manager.GetStackCount(); ++i) manager.QueueScenePop();
    manager.ProcessPushPopQueue();
  }
}

}  // namespace fetestscenes
