// The tweaker task's pad, the same in both programs.
#include "global/src/main/tweakertask.h"

cGlobalPad* TweakerTask::GetTweakerPad() {
  cGlobalPad* pad = cPadManager::GetPad(0);
  if (pad != nullptr && pad->IsConnected()) return pad;
  return cPadManager::GetPad(1);
}
