// The overlays (interim: recorded only).
#include "global/src/fe/overlay/overlaymanager.h"

void OverlayManager::FEEventHandler(Event*, void*) {}
