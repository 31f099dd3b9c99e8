// sdk/vi host side: how the graphics interface shows what the video interface
// scans out, and the retrace hooks of the other sdk libraries.  Only sdk/
// includes this.
#pragma once

#include <cstdint>

#include "sdk/vi/vi.h"

// Called once per retrace with the buffer on screen (null while the output is
// blank or before the first buffer), its row width and its line count.
typedef void (*VIPresenter)(const void* buffer, std::uint32_t width, std::uint32_t height);

// Installs the presenter (null: nothing is shown); returns the previous one.
VIPresenter VIHostSetPresenter(VIPresenter presenter);

// Called before a display buffer's bytes are read (VIReadDisplayPixel), so
// that copies the graphics interface keeps elsewhere are written into them.
typedef void (*VIBufferReader)(const void* start, std::uint32_t size);
VIBufferReader VIHostSetBufferReader(VIBufferReader reader);

// The one conversion between RGB and the display buffers' luminance and colour
// difference (studio range), used by the display copy and by every reader.
void VIHostRGBToYCbCr(int r, int g, int b, int out[3]);
void VIHostYCbCrToRGB(int y, int cb, int cr, std::uint8_t out[3]);

// Hooks of the other sdk libraries, run at the end of every retrace in the
// order they were added, after the game's post-retrace callback (the audio
// interface paces the sound it mixes on the main thread by them).  At most
// VI_HOST_RETRACE_HOOKS; adding one twice keeps one.  False when full.
constexpr int VI_HOST_RETRACE_HOOKS = 4;
bool VIHostAddRetraceHook(VIRetraceCallback hook);
void VIHostRemoveRetraceHook(VIRetraceCallback hook);
