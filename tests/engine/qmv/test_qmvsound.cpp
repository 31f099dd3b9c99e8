// The movie player's sound: the volume table, the mix and its saturation,
// the sound system's output passed through untouched when the movie adds
// nothing, and the WAV output holding the output plus the movie's track.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/engine/qmv/movie_fixture.h"

namespace {

using namespace movietest;

// The sound system's output in these cases: the kit's routine runs, then a
// known pattern replaces its (silent) block, as a playing sound system's
// output would.
AIDCallback g_Kit = nullptr;
u64 g_SourceBlocks = 0;
alignas(32) s16 g_SourceBlock[AI_DMA_BLOCK_FRAMES * 2];

s16 SourceSample(u64 frame, int channel) {
  const int v = int(frame % 1000) - 500;
  return static_cast<s16>(channel == 0 ? v : -2 * v);
}

void SourceRoutine() {
  g_Kit();
  for (u32 i = 0; i < AI_DMA_BLOCK_FRAMES; ++i)
    for (int c = 0; c < 2; ++c) g_SourceBlock[2 * i + c] = SourceSample(g_SourceBlocks * AI_DMA_BLOCK_FRAMES + i, c);
  ++g_SourceBlocks;
  AIInitDMA(g_SourceBlock, AI_DMA_BLOCK_BYTES);
}

class MovieSound : public MovieTest {
protected:
  void SetUp() override {
    MovieTest::SetUp();
    g_SourceBlocks = 0;
    g_Kit = AIRegisterDMACallback(SourceRoutine);
    m_KitRoutine = SourceRoutine;
  }
  void TearDown() override {
    MovieStop();
    AIRegisterDMACallback(g_Kit);
    MovieTest::TearDown();
  }

  // Plays one block and answers whether it is the source's block unchanged.
  static bool NextBlockPassesThrough() {
    AIHostRunBlocks(1);
    return std::memcmp(AIHostLastBlock(), g_SourceBlock, AI_DMA_BLOCK_BYTES) == 0;
  }

  // A movie whose first frame's sound is loud: left +30000, right -30000.
  std::string LoudMovie() {
    qmvtool::QmvMovie movie = MakeMovie(MovieShape{32, 16, 3, true, 100});
    for (std::size_t i = 0; i < movie.frames[0].sound.size(); ++i)
      movie.frames[0].sound[i] = static_cast<s16>(i % 2 == 0 ? 30000 : -30000);
    m_Movie = movie;
    return qmvtool::WriteQmv(movie);
  }
};

TEST(MovieVolume, TheTableRisesWithTheSquareOfTheVolume) {
  struct Entry {
    u32 index;
    u16 value;
  };
  for (const Entry e : {Entry{0, 0}, Entry{1, 2}, Entry{2, 8}, Entry{3, 18}, Entry{64, 8321}, Entry{126, 32254},
                        Entry{127, 32768}})
    EXPECT_EQ(g_QMVVolumeTable[e.index], e.value) << e.index;
  for (u32 i = 0; i < QMV_VOLUME_STEPS; ++i)
    EXPECT_EQ(g_QMVVolumeTable[i], u16(std::floor(32768.0 * i * i / (127.0 * 127.0)))) << i;
}

TEST_F(MovieSound, TheMixAddsTheScaledMovieSampleAndSaturates) {
  Write("loud.qmv", LoudMovie());
  ASSERT_TRUE(MovieStart("loud.qmv", true, false));
  ASSERT_TRUE(MoviePlay());
  struct Case {
    s16 src[2];
    s16 want[2];
  };
  const Case full[] = {
      {{1000, -1000}, {31000, -31000}},
      {{2767, -2768}, {32767, -32768}},     // just at the limits
      {{2768, -2769}, {32767, -32768}},     // one past them
      {{30000, -30000}, {32767, -32768}},
      {{-5000, 5000}, {25000, -25000}},
  };
  for (const Case& c : full) {
    s16 src[2] = {c.src[0], c.src[1]}, dest[2] = {0, 0};
    MixAudio(dest, src, 1);
    EXPECT_EQ(dest[0], c.want[0]) << c.src[0];
    EXPECT_EQ(dest[1], c.want[1]) << c.src[1];
  }
  // Other volumes through the table, the product shifted arithmetically (a
  // negative product rounds down), and the ramp stepping once a frame.
  g_QMVSimple.curVolume = g_QMVSimple.targetVolume = 64.0f;
  s16 src[6] = {0, 0, 0, 0, 0, 0}, dest[6] = {};
  MixAudio(dest, src, 1);
  EXPECT_EQ(dest[0], 7618);
  EXPECT_EQ(dest[1], -7619);
  g_QMVSimple.curVolume = 127.0f;
  g_QMVSimple.deltaVolume = -10.0f;
  g_QMVSimple.rampCount = 2;
  MixAudio(dest, src, 3);
  EXPECT_EQ(dest[0], (g_QMVVolumeTable[117] * 30000) >> 15) << "117 after the first step";
  EXPECT_EQ(dest[2], (g_QMVVolumeTable[107] * 30000) >> 15) << "107 after the second";
  EXPECT_EQ(dest[4], (g_QMVVolumeTable[64] * 30000) >> 15) << "then the target";
  EXPECT_EQ(g_QMVSimple.rampCount, 0);
}

TEST_F(MovieSound, TheOutputPassesThroughWhenTheMovieAddsNothing) {
  WriteMovie("sound.qmv", MovieShape{32, 16, 4, true, 300});
  Write("silent.qmv", qmvtool::WriteQmv(MakeMovie(MovieShape{32, 16, 4, false})));

  // A movie without sound, played with sound: the routine is chained and
  // passes everything through.
  ASSERT_TRUE(MovieStart("silent.qmv", true, false));
  EXPECT_NE(CurrentRoutine(), SourceRoutine);
  for (int i = 0; i < 6; ++i) {
    MoviePlay();
    EXPECT_TRUE(NextBlockPassesThrough()) << i;
  }
  ASSERT_TRUE(MovieStop());

  // Sound not asked for: nothing is chained.
  ASSERT_TRUE(MovieStart("sound.qmv", false, false));
  EXPECT_EQ(CurrentRoutine(), SourceRoutine);
  for (int i = 0; i < 6; ++i) {
    MoviePlay();
    EXPECT_TRUE(NextBlockPassesThrough()) << i;
  }
  ASSERT_TRUE(MovieStop());

  // Sound asked for: before the first frame the buffers are empty, and they
  // are again once the movie's sound has played.
  ASSERT_TRUE(MovieStart("sound.qmv", true, false));
  EXPECT_TRUE(NextBlockPassesThrough()) << "before the first frame";
  ASSERT_TRUE(MoviePlay());
  EXPECT_FALSE(NextBlockPassesThrough()) << "the first frame's sound";
  int blocks = 0;
  while (MoviePlay() || g_QMVSimple.audioBuffer[g_QMVSimple.audioOutputIndex.load()].validSample.load() > 0) {
    AIHostRunBlocks(1);
    ASSERT_LT(++blocks, 100);
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(NextBlockPassesThrough()) << "after the sound, " << i;
}

class MovieWav : public MovieSound {
protected:
  std::string WavOutput() const override { return (m_Out / "movie.wav").string(); }
  ScratchFolder m_Out;
};

TEST_F(MovieWav, TheWavHoldsTheOutputPlusTheMoviesTrack) {
  WriteMovie("m.qmv", MovieShape{32, 16, 12, true, 250});
  std::vector<s16> track;
  for (const qmvtool::QmvFrame& f : m_Movie.frames) track.insert(track.end(), f.sound.begin(), f.sound.end());
  ASSERT_TRUE(MovieStart("m.qmv", true, false));
  u32 blocks = 0;
  while (MoviePlay()) {
    AIHostRunBlocks(1);
    ++blocks;
  }
  AIHostRunBlocks(20);
  blocks += 20;
  ASSERT_TRUE(MovieStop());
  AIHostFlush();
  const std::string wav = m_Out.Read("movie.wav");
  ASSERT_EQ(wav.size(), 44u + blocks * AI_DMA_BLOCK_BYTES);
  const std::size_t frames = blocks * AI_DMA_BLOCK_FRAMES;
  ASSERT_GT(frames, track.size() / 2);
  int wrong = 0;
  for (std::size_t k = 0; k < frames; ++k)
    for (int c = 0; c < 2; ++c) {
      s16 got;
      std::memcpy(&got, wav.data() + 44 + 4 * k + 2 * c, 2);
      const int movie = 2 * k + c < track.size() ? track[2 * k + c] : 0;
      if (got != SourceSample(k, c) + movie && wrong++ < 5)
        ADD_FAILURE() << "frame " << k << " channel " << c << ": " << got << " want " << SourceSample(k, c) + movie;
    }
  EXPECT_EQ(wrong, 0);
}

// SDL's audio device (its dummy driver): the routines run on SDL's audio
// thread while the main thread decodes, starts and stops.
class MovieDevice : public MovieTest {
protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MovieTest::SetUp();
  }
  AIHostOutput Output() const override { return AI_HOST_OUTPUT_DEVICE; }

  // Waits up to two seconds for the device's thread to have played a block.
  static bool DevicePlays() {
    const std::uint64_t before = AIHostBlocksPlayed();
    for (int i = 0; i < 200 && AIHostBlocksPlayed() <= before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return AIHostBlocksPlayed() > before && !AIHostRoutinesOnMainThread();
  }
};

TEST_F(MovieDevice, OnTheAudioThreadMoviesEndStopAndStartAgain) {
  WriteMovie("m.qmv", MovieShape{32, 16, 8, true, 400});
  ASSERT_TRUE(DevicePlays());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::vector<s32> shown;
    shown.reserve(64);   // before the mark, which the heap is compared with
    ASSERT_TRUE(Start("m.qmv", true, false));
    for (int i = 0; i < 2000 && MoviePlay(); ++i) {
      if (shown.empty() || shown.back() != ShownFrame()) shown.push_back(ShownFrame());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(shown, Frames(0, 8)) << "the sound buffers emptied on the audio thread";
    EXPECT_TRUE(MovieStop());
    ExpectNothingLeft();
  }
  // Stopped while the routine is busy in the sound buffers: the stop waits
  // for it, so the buffers are freed only once it is out.
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(Start("m.qmv", true, false));
    MoviePlay();
    std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 4)));
    MoviePlay();
    EXPECT_TRUE(MovieStop());
    ExpectNothingLeft();
  }
}

}  // namespace
