// The developer tools' frame tasks (the statistics gatherer: interim, it does nothing).
#include "global/src/main/devtasks.h"

#include "engine/lunabox/src/com/comlistener.h"

void ComUpdateTask::Run(float dt) {
  if (g_pComListener != nullptr) g_pComListener->Update(dt);
}
