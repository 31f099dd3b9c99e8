// Stand-ins of scenes still to come, as far as the start-up and the
// demonstration go through them: each finishes on its first update.
#include "engine/global/src/core/taskman.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/main/gameclock.h"

#if TZ_RELEASE
// Interim: the health warning and the video-mode question replace this.
void BootScreenInterim::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (mRequested) return;
  mRequested = true;
  tzTaskManager::SetNextState(GAMESTATE_BOOT_FRONT_END_DONE);
}
#endif
