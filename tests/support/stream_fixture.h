// The stream player over a scratch disc: the platform audio and its stream
// pool started, stream files written by the content tool, the kit's output
// and the file queue driven by hand, and the decoded channels of a file read
// back from its bytes for comparison with what the mixer put out.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/file.h"
#include "engine/lunabox/src/plataudio/audiostream.h"
#include "sdk/dvd/dvd_faults.h"
#include "sdk/sonora/adpcm.h"
#include "tests/support/plataudio_fixture.h"
#include "tools/soundtool/streamfiles.h"

namespace streamtest {

using namespace LBAudioStreaming;

// A signal of its own for each seed: two tones and a slow swell.
inline std::vector<s16> Signal(u32 samples, u32 seed) {
  std::vector<s16> pcm(samples);
  const double f = 300.0 + 37.0 * seed;
  for (u32 i = 0; i < samples; ++i) {
    const double t = i / 32000.0;
    const double swell = 0.6 + 0.4 * std::sin(2 * 3.14159265 * 0.7 * t);
    pcm[i] = static_cast<s16>(swell * (7000 * std::sin(2 * 3.14159265 * f * t) +
                                       2500 * std::sin(2 * 3.14159265 * 2.3 * f * t)));
  }
  return pcm;
}

inline u32 BE32(const std::string& bytes, std::size_t at) { return tzReadBigU32(bytes.data() + at); }

// The samples a channel of a stream file decodes to, read from its bytes
// (channel 0 of a mono file, 0 or 1 of a stereo one), from its header's
// history.
inline std::vector<s16> DecodeChannel(const std::string& file, bool stereo, int channel) {
  const std::size_t header = stereo ? 12 + 96 * channel : 0;
  const u32 samples = BE32(file, header);
  const SND_ADPCM_PARAMS params =
      sndADPCMReadInfo(reinterpret_cast<const u8*>(file.data()) + header + SND_ADPCM_HEADER_INFO_OFFSET);
  std::string data;
  if (stereo) {
    const u32 interleave = BE32(file, 4), length = BE32(file, 8);
    std::size_t at = 204;
    for (u32 offset = 0; offset < length; offset += interleave) {
      const u32 chunk = std::min(interleave, length - offset);
      const u32 padded = (chunk + 31) & ~31u;
      data += file.substr(at + (channel == 0 ? 0 : padded), chunk);
      at += 2 * padded;
    }
  } else {
    data = file.substr(96);
  }
  std::vector<s16> out(samples);
  SND_ADPCM_STATE state{params.yn1, params.yn2};
  sndADPCMDecode(reinterpret_cast<const u8*>(data.data()), samples, params.coefs, state, out.data());
  return out;
}

// Samples of one side of the output from `from`, count of them.
inline std::vector<s16> Slice(const std::vector<s16>& side, std::size_t from, std::size_t count) {
  if (from >= side.size()) return {};
  return std::vector<s16>(side.begin() + from, side.begin() + std::min(side.size(), from + count));
}

// The first sample that differs (or -1) between what came out and what
// was expected there.
inline long FirstDifference(const std::vector<s16>& got, const std::vector<s16>& expected) {
  const std::size_t n = std::min(got.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i)
    if (got[i] != expected[i]) return static_cast<long>(i);
  return got.size() == expected.size() ? -1 : static_cast<long>(n);
}

inline bool AllZero(const std::vector<s16>& side, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < side.size(); ++i)
    if (side[i] != 0) return false;
  return true;
}

class StreamTest : public plataudiotest::PlatAudioTest {
protected:
  void SetUp() override {
    PlatAudioTest::SetUp();
    DVDFaultReset();
    PlatAudio::InitStreaming();
    PlatAudio::ConfigureStreamBuffers(Buffers());
  }

  void TearDown() override {
    PlatAudio::ShutdownStreaming();
    EXPECT_EQ(AudioStream::DescriptorsInUse(), 0u) << "every read descriptor is back in the pool";
    DVDFaultReset();
    PlatAudioTest::TearDown();
  }

  virtual int Buffers() const { return 4; }

  // Every queued read completes.
  void Drain() {
    for (int i = 0; i < 100000 && s_pAsyncManager->m_activeEntryList != nullptr; ++i) tzServiceFileSystem();
  }

  // Blocks of output, the file queue drained after each (the disc keeps up).
  sonoratest::Output Play(u32 blocks) {
    sonoratest::Output all;
    for (u32 b = 0; b < blocks; ++b) {
      const sonoratest::Output one = Mix(1);
      all.left.insert(all.left.end(), one.left.begin(), one.left.end());
      all.right.insert(all.right.end(), one.right.begin(), one.right.end());
      Drain();
    }
    return all;
  }

  // A stereo or mono stream file on the disc; its bytes come back.
  std::string WriteStereo(const std::string& name, const std::vector<s16>& left, const std::vector<s16>& right,
                          bool loop) {
    const std::string bytes = soundtool::StereoStreamFile(left, right, loop);
    m_Disc.Write(name, bytes);
    return bytes;
  }
  std::string WriteMono(const std::string& name, const std::vector<s16>& pcm, bool loop) {
    const std::string bytes = soundtool::MonoStreamFile(pcm, loop);
    m_Disc.Write(name, bytes);
    return bytes;
  }
};

}  // namespace streamtest
