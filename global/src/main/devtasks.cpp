// The developer tools' frame tasks (interim: they do nothing).
#include "global/src/main/devtasks.h"

#include "engine/lunabox/src/com/comlistener.h"

void ComUpdateTask::Run(float dt) { UpdateComListener(dt); }

void TestTask::Initialize() {}
