// Full-screen movies over the simple player.
#include "engine/lunabox/src/qmv/movie.h"

#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "engine/lunabox/src/qmv/qmvsimple.h"
#include "sdk/zk/zk.h"

namespace {

bool g_bActive = false;
// Sound starts with the first decoded frame.
bool start = false;
u8* s_Work = nullptr;
// The work buffer is the graphics layer's shared block, held locked.
bool s_WorkShared = false;
PlatTexture* s_Textures[3] = {};
u64 s_Mark = 0;

// One plane: an 8-bit intensity texture of one level in resource memory,
// registered under name and filled with value.
PlatTexture* MakePlane(const char* name, u32 width, u32 height, u8 value) {
  PlatTexture* texture = glx_CreatePlatTexture();
  texture->Create(static_cast<u16>(width), static_cast<u16>(height), ZKTex_I8, 1, false, false);
  std::memset(texture->m_pTiled, value, LBTextureSize(ZKTex_I8, width, height, 1));
  texture->Prepare();
  glx_AddTex(glGetTexture(name), texture);
  return texture;
}

// Everything MovieStart made, in the order MovieStop gives it back.
void Release() {
  QMVSimpleAudioStop();
  QMVSimpleLoadStop();
  QMVSimpleClose();
  QMVSimpleQuit();
  if (s_WorkShared) {
    glx_UnlockSharedMemory();
  } else {
    tzFree(s_Work);
  }
  s_Work = nullptr;
  s_WorkShared = false;
  for (PlatTexture*& texture : s_Textures) texture = nullptr;
  glResourceRelease(s_Mark);
}

}  // namespace

bool MovieStart(const char* name, bool withSound, bool loop) {
  if (g_bActive) return false;
  QMVSimpleInit(withSound ? QMV_AUDIO_SYSTEM_MIXED : QMV_AUDIO_SYSTEM_NONE);
  if (!QMVSimpleOpen(name)) {
    QMVSimpleQuit();
    return false;
  }
  QMVVideoInfo video{};
  QMVSimpleGetVideoInfo(&video);
  s_Mark = glResourceMark();
  s_Textures[0] = MakePlane(MOVIE_TEXTURE_Y, video.xSize, video.ySize, MOVIE_BLACK_Y);
  s_Textures[1] = MakePlane(MOVIE_TEXTURE_U, video.xSize / 2, video.ySize / 2, MOVIE_BLACK_UV);
  s_Textures[2] = MakePlane(MOVIE_TEXTURE_V, video.xSize / 2, video.ySize / 2, MOVIE_BLACK_UV);
  // The screen-grab block when it is free and large enough (the grab views
  // are skipped while it is locked), else a buffer of the movie's own.
  const u32 need = QMVSimpleCalcNeedMemory();
  s_WorkShared = glx_GetSharedMemory() != nullptr && !glx_GetSharedLock() && glx_GetSharedMemorySize() >= need;
  if (s_WorkShared) {
    s_Work = static_cast<u8*>(glx_GetSharedMemory());
    // A grab still held by the graphics processor lands before the movie's reads.
    ZKResolveCopies(s_Work, glx_GetSharedMemorySize());
    glx_LockSharedMemory();
  } else {
    s_Work = static_cast<u8*>(TZ_MALLOC(need, 32, false, "Movie/Buffers"));
  }
  // A movie whose first frames cannot be read is refused like a missing one
  // (the caller moves on), in both programs.
  if (!QMVSimpleSetBuffer(s_Work) || !QMVSimplePreLoad(loop)) {
    Release();
    return false;
  }
  start = true;
  g_bActive = true;
  return true;
}

bool MoviePlay() {
  if (!g_bActive) return false;
  // The textures are about to be overwritten.
  glxSwapWaitDrawDone();
  QMVSimplePollRead();
  const int result = QMVSimpleDecode(0);
  if (result == QMV_DECODE_VIDEO_FAILED || result == QMV_DECODE_NOT_FILLED) return false;
  if (start) {
    QMVSimpleAudioStart();
    start = false;
  }
  return true;
}

bool MovieStop() {
  if (!g_bActive) return false;
  Release();
  g_bActive = false;
  return true;
}

bool MovieIsActive() { return g_bActive; }
