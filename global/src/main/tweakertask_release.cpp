// The release program's tweaker task: it picks its pad and has no menu.
#include "global/src/main/tweakertask.h"

void TweakerTask::Run(float) { (void)GetTweakerPad(); }
