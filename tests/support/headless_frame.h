// Shared set-up for tests that send whole frames headless and read them back
// from the screenshot files the swap writes into a scratch host folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxstartup.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/scratch_folder.h"

namespace glplattest {

// A read-back pixel; -1 in every channel when the screenshot was unreadable.
struct Rgb {
  int r, g, b;
};

// Whether every channel of `got` lies within `tolerance` of `want`.
inline ::testing::AssertionResult NearRgb(const Rgb& got, const Rgb& want, int tolerance) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want (" << want.r
                                       << ", " << want.g << ", " << want.b << ")";
}

// The pixel (x, y) of a screenshot file's bytes (rows top down, stored blue, green, red).
inline Rgb ShotFilePixel(const std::string& file, int x, int y) {
  const size_t at = GLX_TGA_HEADER_BYTES + (static_cast<size_t>(y) * GLX_SCREENSHOT_WIDTH + x) * 3;
  return Rgb{static_cast<u8>(file[at + 2]), static_cast<u8>(file[at + 1]), static_cast<u8>(file[at])};
}

// The views made once for the executable: their start-up allocates records
// that nothing frees, and each case empties them again.
inline void StartViewsOnce() {
  static bool started = false;
  if (!started) gl_ViewStartup();
  started = true;
}

// The platform started headless (see StartedTest) and the GL core's start-up
// steps that need no disc: every view enabled and empty, the default swap,
// no fog, frame count 0, and screenshots numbered from 0 into m_Host.
class HeadlessFrameTest : public StartedTest {
protected:
  void SetUp() override {
    StartedTest::SetUp();
    gl_StateStartup();
    gl_MatrixStartup();
    gl_TargetStartup();
    StartViewsOnce();
    gl_ViewReset();
    for (int v = 0; v < GLV_Num; ++v) glViewSetEnable(eGLView(v), true);
    gl_ConstantStartup();
    Config::Global().Set(GLX_KEY_SWAPMODE, GLX_SWAPMODE_DEFAULT);
    glxInitSwap(glx_FrameBuffer[0], glx_FrameBuffer[1]);
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    glx_SetScreenCaptureCount(0);
    glx_bFog = false;
    gl_frameCounter = 0;
  }

  // Sends the frame built so far with a screenshot request; call after glEndFrame.
  static void SendFrameWithShot() {
    glx_ScreenShot = true;
    glSendFrame();
  }

  // The bytes of screenshot number `shot` ("shotNNN.tga"); adds a failure and
  // returns an empty string when the file is missing or not a full shot.
  std::string ReadShot(int shot) {
    char name[16];
    std::snprintf(name, sizeof(name), "shot%03d.tga", shot);
    std::string file = m_Host.Read(name);
    if (file.size() != GLX_SCREENSHOT_BYTES) {
      ADD_FAILURE() << name << " has " << file.size() << " bytes";
      return std::string();
    }
    return file;
  }

  // The pixel (x, y) of screenshot number `shot`; -1 channels when unreadable.
  Rgb ShotPixel(int shot, int x, int y) {
    const std::string file = ReadShot(shot);
    if (file.empty()) return Rgb{-1, -1, -1};
    return ShotFilePixel(file, x, y);
  }

  // Gives the view a screen-space projection, as the demonstration frame sets it.
  static void ScreenProjection(eGLView view) {
    const u32 handle = glAllocMatrix();
    tzMatrix4 m;
    glMatrixOrthographic(m, glGetOrthographicWidth(), glGetOrthographicHeight());
    glSetMatrix(handle, m);
    glViewSetProjectionMatrix(view, handle);
  }

  ScratchFolder m_Host;
};

}  // namespace glplattest
