// What the crowd's and the big screen's cases share: a small graphics memory,
// a scratch disc the bundles are written to, texture bundles made by hand
// (every texel of a record one byte value, so a texture shows which record
// filled it), and the reads serviced as the begin-frame task services them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxtexformat.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/scratch_folder.h"

namespace gamerendertest {

inline void PutBE32(std::string* out, u32 v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(v >> shift));
}
inline void PutBE16(std::string* out, u16 v) {
  out->push_back(static_cast<char>(v >> 8));
  out->push_back(static_cast<char>(v));
}

// A compressed texture record of the size and levels whose image bytes all are `fill`.
inline std::string CmprRecord(u16 side, u32 levels, u8 fill) {
  std::string out;
  PutBE32(&out, levels);
  PutBE32(&out, ZKTex_CMPR);
  for (int c = 0; c < 4; ++c) out.push_back(static_cast<char>(LB_BITS_UNKNOWN));
  out.push_back(0);
  out.push_back(0);
  PutBE16(&out, side);
  PutBE16(&out, side);
  PutBE16(&out, 0);
  PutBE32(&out, 0);
  out.append(LBTextureSize(ZKTex_CMPR, side, side, levels), static_cast<char>(fill));
  return out;
}

// A bundle of (handle, record) pairs in the order given.
inline std::string Bundle(const std::vector<std::pair<u32, std::string>>& textures) {
  std::string out;
  PutBE32(&out, 0x474C5442u);
  PutBE32(&out, static_cast<u32>(textures.size()));
  PutBE32(&out, 0);
  PutBE32(&out, 0);
  u32 offset = 0;
  for (const auto& [handle, record] : textures) {
    PutBE32(&out, handle);
    PutBE32(&out, offset);
    PutBE32(&out, static_cast<u32>(record.size()));
    PutBE32(&out, 0);
    offset += static_cast<u32>(record.size());
  }
  for (const auto& texture : textures) out += texture.second;
  return out;
}

// True while a disc read is queued.
inline bool ReadsPending() { return s_pAsyncManager != nullptr && s_pAsyncManager->m_activeEntryList != nullptr; }

// Every queued read completed, as many frames of the begin-frame task would.
inline void ServiceReads() {
  for (int i = 0; i < 10000 && ReadsPending(); ++i) tzServiceFileSystem();
}

// The first texel byte of a registered texture, or -1 when none is registered.
inline int FirstByte(const char* name) {
  const PlatTexture* texture = glx_GetTex(glGetTexture(name), false, false);
  return texture != nullptr && texture->m_pTiled != nullptr ? texture->m_pTiled[0] : -1;
}

// Whether every image byte of the texture is `value`.
inline bool AllBytes(const char* name, u8 value) {
  const PlatTexture* texture = glx_GetTex(glGetTexture(name), false, false);
  if (texture == nullptr || texture->m_pTiled == nullptr) return false;
  const u32 size = LBTextureSize(texture->m_Format, texture->m_Width, texture->m_Height, texture->m_Levels);
  for (u32 i = 0; i < size; ++i)
    if (texture->m_pTiled[i] != value) return false;
  return true;
}

// Small graphics memory, the shader constants, the state tables and a
// scratch disc; the match's resource level opened, as the transition into
// match play opens it before the crowd and the screen are initialised.
class GameRenderTest : public glplattest::SmallMemoryTest {
protected:
  void SetUp() override {
    glplattest::SmallMemoryTest::SetUp();
    gl_StateStartup();
    glx_SetLoadCallback(nullptr);
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    m_MatchMark = glResourceMark();
  }
  void TearDown() override {
    ServiceReads();
    glx_SetLoadCallback(nullptr);
  }

  // The match torn down: its textures go with its resource level.
  void TearDownMatch() { glResourceRelease(m_MatchMark); }

  ScratchFolder m_Disc;
  u64 m_MatchMark = 0;
};

}  // namespace gamerendertest
