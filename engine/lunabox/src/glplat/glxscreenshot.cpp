// Screenshot files: the embedded frame buffer as an uncompressed TGA in the
// development host's folder.
#include "engine/global/src/core/snprintf.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/hostio/hostio.h"
#include "sdk/zk/zk.h"

namespace {

s32 s_CaptureCount = 0;

// File names are "shot000.tga" and on; the buffer holds every s32 the pattern can give.
constexpr u32 kNameBytes = 32;

void PutLittle16(u8* out, u32 value) {
  out[0] = static_cast<u8>(value & 0xFFu);
  out[1] = static_cast<u8>((value >> 8) & 0xFFu);
}

}  // namespace

void glx_ScreenCapture() {
  char name[kNameBytes];
  tzSNPrintf(name, sizeof(name), GLX_SCREENSHOT_NAME, s_CaptureCount);
  ++s_CaptureCount;

  HostIOFile* file = HostIOOpen(name, HOSTIO_WRITE);
  if (file == nullptr) return;

  u8 header[GLX_TGA_HEADER_BYTES] = {};
  header[2] = GLX_TGA_TYPE_TRUECOLOUR;
  // Bytes 8 to 11, the origin, stay (0, 0).
  PutLittle16(&header[12], GLX_SCREENSHOT_WIDTH);
  PutLittle16(&header[14], GLX_SCREENSHOT_HEIGHT);
  header[16] = GLX_TGA_BITS_PER_PIXEL;
  header[17] = GLX_TGA_DESCRIPTOR_TOP_LEFT;
  bool written = HostIOWrite(file, header, sizeof(header)) == static_cast<s64>(sizeof(header));

  glxSwapWaitDrawDone();
  u8 rgba[GLX_SCREENSHOT_WIDTH * 4];
  u8 bgr[GLX_SCREENSHOT_WIDTH * 3];
  for (u32 y = 0; y < GLX_SCREENSHOT_HEIGHT && written; ++y) {
    ZKReadPixels(0, static_cast<u16>(y), GLX_SCREENSHOT_WIDTH, 1, rgba);
    for (u32 x = 0; x < GLX_SCREENSHOT_WIDTH; ++x) {
      bgr[x * 3 + 0] = rgba[x * 4 + 2];
      bgr[x * 3 + 1] = rgba[x * 4 + 1];
      bgr[x * 3 + 2] = rgba[x * 4 + 0];
    }
    written = HostIOWrite(file, bgr, sizeof(bgr)) == static_cast<s64>(sizeof(bgr));
  }
  // A short write has been reported by the host library; the file is left
  // as far as it got rather than removed, so the failure can be looked at.
  HostIOClose(file);
}

s32 glx_GetScreenCaptureCount() { return s_CaptureCount; }

void glx_SetScreenCaptureCount(s32 count) { s_CaptureCount = count; }
