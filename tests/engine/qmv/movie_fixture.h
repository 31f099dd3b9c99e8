// The movie player's cases: the graphics platform started headless, the
// sound kit mixing by hand (its routine on the audio interface, as in the
// programs), and a scratch disc of small movies written by the encoder's
// container writer, whole or damaged on purpose.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "engine/lunabox/src/qmv/movie.h"
#include "engine/lunabox/src/qmv/qmvsimple.h"
#include "sdk/ai/ai.h"
#include "sdk/ar/ar.h"
#include "sdk/dvd/dvd.h"
#include "sdk/dvd/dvd_faults.h"
#include "sdk/qmv/qmv.h"
#include "sdk/qmv/qmv_host.h"
#include "sdk/sonora/sonora.h"
#include "sdk/zk/zk.h"
#include "tests/support/glplat_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tools/qmv/qmvwriter.h"

namespace movietest {

constexpr std::uint32_t kKitBytes = 0x100000u;

// A movie's shape: its size, frames, and the sound frames of each frame.
struct MovieShape {
  std::uint32_t width = 32;
  std::uint32_t height = 16;
  std::uint32_t frames = 5;
  bool withSound = true;
  std::uint32_t soundFrames = 200;   // per frame; frame f gets this plus f
};

// The sample of channel c at sound frame i of movie frame f: distinct for
// every frame, channel and position, so that any misplaced sample shows.
inline std::int16_t Sample(std::uint32_t f, std::uint32_t i, std::uint32_t c) {
  const int v = 1000 * int(f + 1) + int(i % 500);
  return static_cast<std::int16_t>(c == 0 ? v : -v);
}

// The picture of frame f: a ramp across, a tint by frame, a block pattern.
inline std::vector<std::uint8_t> Picture(std::uint32_t w, std::uint32_t h, std::uint32_t f) {
  std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 255 / w);
      p[1] = static_cast<std::uint8_t>((40 * f + y * 4) % 256);
      p[2] = static_cast<std::uint8_t>(((x / 8 + y / 8 + f) % 2) * 200);
    }
  return rgb;
}

inline qmvtool::QmvMovie MakeMovie(const MovieShape& shape) {
  qmvtool::QmvMovie movie;
  movie.width = shape.width;
  movie.height = shape.height;
  movie.withSound = shape.withSound;
  for (std::uint32_t f = 0; f < shape.frames; ++f) {
    qmvtool::QmvFrame frame;
    std::string why;
    EXPECT_TRUE(QMVHostEncodeJpeg(Picture(shape.width, shape.height, f).data(), shape.width, shape.height,
                                  QMVHostJpegOptions{}, &frame.jpeg, &why))
        << why;
    if (shape.withSound)
      for (std::uint32_t i = 0; i < shape.soundFrames + f; ++i)
        for (std::uint32_t c = 0; c < 2; ++c) frame.sound.push_back(Sample(f, i, c));
    movie.frames.push_back(frame);
  }
  return movie;
}

inline std::uint32_t Be32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(s[at + i]);
  return v;
}
inline void SetBe32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Where the container writer put frame f: its offset, from the header's
// first frame and the chain of sizes.
inline std::uint32_t FrameOffset(const std::string& file, std::uint32_t f) {
  std::uint32_t at = Be32(file, 40), size = Be32(file, 24);
  for (std::uint32_t i = 0; i < f; ++i) {
    at += size;
    size = Be32(file, at - size);
  }
  return at;
}

// Header fields by offset.
constexpr std::size_t kBufSize = 8, kAudioMaxSamples = 12, kNumFrames = 20, kFirstFrameSize = 24, kCompInfo = 32;

// The planes of the texture set, read through the graphics processor's I8
// decoder into rows.
inline std::vector<std::uint8_t> PlaneRows(const u8* plane, std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  EXPECT_TRUE(ZKDecodeTexture(plane, static_cast<u16>(w), static_cast<u16>(h), ZK_TF_I8, nullptr, ZK_TL_IA8,
                              rgba.data()));
  std::vector<std::uint8_t> rows(std::size_t(w) * h);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = rgba[4 * i];
  return rows;
}

// The routine registered on the audio interface now (registering it again).
inline AIDCallback CurrentRoutine() {
  const AIDCallback current = AIRegisterDMACallback(nullptr);
  AIRegisterDMACallback(current);
  return current;
}

// What every movie case starts from.
class MovieTest : public glplattest::StartedTest {
protected:
  void SetUp() override {
    StartedTest::SetUp();
    tzInitMemory();
    ASSERT_TRUE(AIHostSetOutput(Output(), WavOutput().c_str()));
    ARReset();
    ARInit(m_Record, 4);
    ARQInit();
    ARAlloc(kKitBytes);
    ASSERT_TRUE(sndInit(16, 0, 16, 1, 0, kKitBytes));
    m_KitRoutine = CurrentRoutine();
    ASSERT_NE(m_KitRoutine, nullptr);
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    DVDFaultReset();
    Mark();
  }

  void TearDown() override {
    MovieStop();
    DVDFaultReset();
    sndQuit();
    AIReset();
    AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr);
    ARQReset();
    ARReset();
  }

  // The WAV file the output goes into, or none (blocks are played by hand).
  virtual std::string WavOutput() const { return std::string(); }
  virtual AIHostOutput Output() const { return WavOutput().empty() ? AI_HOST_OUTPUT_MANUAL : AI_HOST_OUTPUT_WAV; }

  void Write(const std::string& name, const std::string& bytes) { m_Disc.Write(name, bytes); }
  std::string WriteMovie(const std::string& name, const MovieShape& shape) {
    m_Movie = MakeMovie(shape);
    const std::string file = qmvtool::WriteQmv(m_Movie);
    Write(name, file);
    return file;
  }

  // The heap, the resource memory and its texture level now, for
  // ExpectNothingLeft (the cases' own strings and vectors come from the heap
  // too, so the mark is taken just before a movie starts).
  void Mark() {
    m_HeapFree = StandardAllocator.TotalFreeMemory();
    m_ResourceFree = glxResourceFree();
    m_TexLevel = glx_GetTexMarkerLevel();
  }
  bool Start(const char* name, bool withSound, bool loop) {
    Mark();
    return MovieStart(name, withSound, loop);
  }

  // Nothing of a movie is left: the heap, the resource memory and its
  // texture level as at the mark, the textures gone, the file closed, the
  // kit's routine on the audio interface.
  void ExpectNothingLeft() {
    EXPECT_FALSE(MovieIsActive());
    EXPECT_EQ(StandardAllocator.TotalFreeMemory(), m_HeapFree);
    EXPECT_EQ(glxResourceFree(), m_ResourceFree);
    EXPECT_EQ(glx_GetTexMarkerLevel(), m_TexLevel);
    EXPECT_EQ(glx_GetTex(glGetTexture(MOVIE_TEXTURE_Y), false, false), nullptr);
    EXPECT_EQ(glx_GetTex(glGetTexture(MOVIE_TEXTURE_U), false, false), nullptr);
    EXPECT_EQ(glx_GetTex(glGetTexture(MOVIE_TEXTURE_V), false, false), nullptr);
    EXPECT_EQ(g_QMVSimple.open, 0);
    EXPECT_EQ(g_QMVSimple.fileInfo.fd, -1) << "the file is closed";
    EXPECT_EQ(CurrentRoutine(), m_KitRoutine);
  }

  // The last frame decoded into the textures (-1 for none).
  static s32 ShownFrame() { return g_QMVSimple.textureSet.frameNumber; }

  // Plays until MoviePlay answers false or for limit calls, with blocks of
  // output played after each call (so that the sound buffers empty); returns
  // the frames shown, in order, and the calls that answered true.
  static std::vector<s32> PlayThrough(int limit, u32 blocksPerCall, int* calls = nullptr) {
    std::vector<s32> shown;
    int i = 0;
    for (; i < limit && MoviePlay(); ++i) {
      if (shown.empty() || shown.back() != ShownFrame()) shown.push_back(ShownFrame());
      AIHostRunBlocks(blocksPerCall);
    }
    if (calls != nullptr) *calls = i;
    return shown;
  }

  static std::vector<s32> Frames(s32 from, s32 count) {
    std::vector<s32> frames;
    for (s32 f = from; f < from + count; ++f) frames.push_back(f);
    return frames;
  }

  ScratchFolder m_Disc;
  qmvtool::QmvMovie m_Movie;
  std::uint32_t m_Record[4] = {};
  AIDCallback m_KitRoutine = nullptr;
  u32 m_HeapFree = 0;
  u32 m_ResourceFree = 0;
  s32 m_TexLevel = 0;
};

}  // namespace movietest
