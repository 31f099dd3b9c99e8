// sdk/pad's own seams between the library's front (pad.cpp), the scripted
// pads (pad_script.cpp) and the SDL devices (pad_devices.cpp).
#pragma once

#include <cstdint>

#include "sdk/pad/pad.h"

// ---- scripted pads ----------------------------------------------------------------

// The script tells the front when it holds one (or none); restarts the read count.
void PadScriptSetLoaded(bool loaded);

// Fills the four channels from the script for the given read number.  False
// (nothing written) when no script is loaded.
bool PadScriptRead(std::uint32_t readNumber, PADStatus* status);
// The reset button at the given read number, by the script's reset lines.
bool PadScriptResetButton(std::uint32_t readNumber);

// ---- devices ---------------------------------------------------------------------------

// Fills the four channels from the game controllers and the keyboard.
void PadDevicesRead(PADStatus* status);
// Takes up controllers not yet on a channel of the mask.
void PadDevicesReset(std::uint32_t mask);
// Drives a channel's motor (no device on the channel: nothing).
void PadDevicesMotor(int chan, std::uint32_t command);
// The reset button's key, read afresh; up without a window.
bool PadDevicesResetButton();
