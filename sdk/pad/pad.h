// sdk/pad: the console's controller library (reads, stick clamping, reset and
// rumble motors) over SDL2 game controllers, the keyboard and scripted pads.
#pragma once

bool PADInit();
bool PADIsInitialized();
