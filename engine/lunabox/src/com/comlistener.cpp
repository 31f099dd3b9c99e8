// The host command listener (interim: no channel).
#include "engine/lunabox/src/com/comlistener.h"

#include "sdk/os/os.h"

namespace {
bool s_bCreated = false;
ComToolFunction s_aTools[COM_MAX_TOOLS] = {};
}  // namespace

void CreateComListener() { s_bCreated = true; }

bool RegisterComTool(int tool, ComToolFunction function) {
  if (tool < 0 || tool >= COM_MAX_TOOLS) {
    OSReport("ComListener: tool %d refused: tools are numbered 0 to %d\n", tool, COM_MAX_TOOLS - 1);
    return false;
  }
  s_aTools[tool] = function;
  return true;
}

void ComReloadTool(const char*) {}

void UpdateComListener(float) {}

bool ComListenerExists() { return s_bCreated; }
