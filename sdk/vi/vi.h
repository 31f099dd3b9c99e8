// sdk/vi: the console's video interface (configuration, display buffers,
// blanking, retrace count and callbacks) over SDL2 and OpenGL.
#pragma once

void VIInit();
bool VIIsInitialized();
