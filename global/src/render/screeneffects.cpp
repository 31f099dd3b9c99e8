// Screen effects (interim: the wiper draws nothing).
#include "global/src/render/screeneffects.h"

void Wiper::Initialize() {}
