// The stream player: the pool's rings, stereo and mono streams from the disc
// as the mixer plays them (seamless loops, the end of a stream, warm-up),
// stopping, and the files and requests it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/stream_fixture.h"

namespace {

using namespace streamtest;
using sonoratest::Output;

// Samples per channel of the test streams: a whole number of 32-byte units,
// and no whole number of interleave blocks (2 blocks and 12,032 bytes).
constexpr u32 kSamples = 56 * 1400;
constexpr u32 kBlockFrames = AI_DMA_BLOCK_FRAMES;

// Rounds up, so the blocks played cover at least the samples asked for. Callers cut off the
// surplus.
u32 BlocksFor(u32 samples) { return (samples + kBlockFrames - 1) / kBlockFrames; }

// ---- the pool ---------------------------------------------------------------------------------

TEST_F(StreamTest, ThePoolMakesFourTwoOrSevenRingsEachWithAVoice) {
  struct Case {
    int count;
    u32 bytes;
  };
  // Each count divides the same pool without remainder: 4 * 96,096 = 2 * 192,192 = 7 * 54,912 =
  // 384,384 bytes. Every ring size is also a multiple of 32, so aligning the start of the pool
  // aligns all the rings.
  for (const Case& c : {Case{4, 96096}, Case{2, 192192}, Case{7, 54912}}) {
    SCOPED_TRACE(c.count);
    PlatAudio::ConfigureStreamBuffers(c.count);
    EXPECT_EQ(g_BufferMgr.m_BufferSize, c.bytes);
    // The free count equals the new count, not a running sum, so each call replaces the rings of
    // the one before.
    EXPECT_EQ(g_BufferMgr.FreeCount(), static_cast<u32>(c.count));
    for (int i = 0; i < c.count; ++i) {
      const AudioStreamBuffer& ring = g_BufferMgr.m_Buffers[i];
      EXPECT_EQ(ring.m_MRAMBuffer, g_BufferMgr.m_MRAMBuffer + i * c.bytes);
      // A frame of 8 bytes decodes to 14 samples, so a ring of 96,096 bytes holds 168,168.
      EXPECT_EQ(ring.m_BufferSamples, c.bytes / 8 * 14);
      EXPECT_NE(ring.m_StreamId, SND_ID_ERROR);
      EXPECT_EQ(ring.m_Volume, 127);
      EXPECT_EQ(ring.m_Pan, 64);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g_BufferMgr.m_MRAMBuffer) % 32, 0u);
  }
  EXPECT_EQ(g_BufferMgr.m_PoolSize, 384384u);
}

// A plain TEST without the fixture, so that streaming has not been started. The assertion guards
// that condition.
TEST(StreamPool, WithoutThePoolNoRingIsMade) {
  ASSERT_FALSE(PlatAudio::g_StreamingInitd);
  PlatAudio::ConfigureStreamBuffers(7);
  EXPECT_EQ(g_BufferMgr.m_BufferCount, 0u);
  EXPECT_EQ(g_BufferMgr.FreeCount(), 0u);
}

// ---- stereo streams -------------------------------------------------------------------------------

// busy polls 0: every read completes inside the call that queues it.
class LoopingStereo : public StreamTest, public testing::WithParamInterface<u32> {};

// The expected sound is decoded from the written file and not taken from the input signal, because
// the encoding is lossy. One sample missing, repeated or silent at the loop point would shift the
// second lap and show up in the comparison.
TEST_P(LoopingStereo, TwoLapsComeOutAsTwoPeriodsOfTheDecodedFile) {
  DVDFaultSetReadBusyPolls(GetParam());
  const std::string file = WriteStereo("loop.dsp", Signal(kSamples, 1), Signal(kSamples, 2), true);
  const std::vector<s16> left = DecodeChannel(file, true, 0), right = DecodeChannel(file, true, 1);
  ASSERT_EQ(left.size(), kSamples);
  ASSERT_NE(BE32(file, 8) % soundtool::kStreamInterleave, 0u) << "the data ends in a short block";

  StereoAudioStream stream;
  ASSERT_TRUE(stream.Open("loop.dsp"));
  // Set before Play, so that the warm-up already treats the stream as looping.
  stream.m_Flags |= SF_Loop;
  stream.SetVolume(127);
  stream.Play();
  // Play only starts the warm-up of a cold stream. It reaches SS_Playing once the reads have
  // completed.
  Drain();
  ASSERT_EQ(stream.m_State, SS_Playing);
  // Each channel has a ring of its own, panned fully to its side, so the two outputs can be
  // compared separately.
  EXPECT_EQ(stream.m_Buffers[0]->m_Pan, 0);
  EXPECT_EQ(stream.m_Buffers[1]->m_Pan, 127);
  const Output out = Play(BlocksFor(2 * kSamples));
  std::vector<s16> twiceLeft = left, twiceRight = right;
  twiceLeft.insert(twiceLeft.end(), left.begin(), left.end());
  twiceRight.insert(twiceRight.end(), right.begin(), right.end());
  // FirstDifference gives -1 when the two sequences are equal.
  EXPECT_EQ(FirstDifference(Slice(out.left, 0, 2 * kSamples), twiceLeft), -1);
  EXPECT_EQ(FirstDifference(Slice(out.right, 0, 2 * kSamples), twiceRight), -1);
  EXPECT_EQ(stream.m_State, SS_Playing) << "a looping stream plays until it is stopped";
}

INSTANTIATE_TEST_SUITE_P(ReadsLateOrAtOnce, LoopingStereo, testing::Values(1u, 0u));

// The same two laps as the program's WAV output (--audio-out) holds them.
class LoopingStereoInTheWav : public StreamTest {
protected:
  const char* WavOutput() const override { return m_Wav.c_str(); }
  // The process id keeps test processes that run at the same time from writing to one file.
  std::string m_Wav = testing::TempDir() + "md_stream_loop_" + std::to_string(getpid()) + ".wav";
};

TEST_F(LoopingStereoInTheWav, HoldsTwoPeriodsOfTheDecodedFile) {
  const std::string file = WriteStereo("loop.dsp", Signal(kSamples, 1), Signal(kSamples, 2), true);
  std::vector<s16> twice[2];
  for (int channel = 0; channel < 2; ++channel) {
    const std::vector<s16> decoded = DecodeChannel(file, true, channel);
    twice[channel] = decoded;
    twice[channel].insert(twice[channel].end(), decoded.begin(), decoded.end());
  }
  // The file holds the blocks from the start of the output on.
  const u64 opened = AIHostBlocksPlayed();
  u64 before = 0;
  {
    // The inner scope destroys the stream before the streaming and its memory are shut down below.
    StereoAudioStream stream;
    ASSERT_TRUE(stream.Open("loop.dsp"));
    stream.m_Flags |= SF_Loop;
    stream.SetVolume(127);
    stream.Play();
    Drain();
    ASSERT_EQ(stream.m_State, SS_Playing);
    // These blocks were played before the stream started, and they are in the file too. They give
    // the offset at which the first lap begins.
    before = AIHostBlocksPlayed() - opened;
    Play(BlocksFor(2 * kSamples));
    stream.Stop();
  }
  // Stopping the output closes the file.
  PlatAudio::ShutdownStreaming();
  PlatAudio::ReleaseKitAndMemory();
  std::ifstream in(m_Wav, std::ios::binary);
  const std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(m_Wav.c_str());
  // A header of 44 bytes, then 4 bytes for each frame of two 16-bit samples. The size is checked
  // first because the loop below copies from the string without testing its bounds.
  ASSERT_GE(wav.size(), 44 + (before * kBlockFrames + 2 * kSamples) * 4);
  std::vector<s16> side[2];
  for (u64 frame = before * kBlockFrames; frame < before * kBlockFrames + 2 * kSamples; ++frame) {
    for (int channel = 0; channel < 2; ++channel) {
      s16 sample;
      // Left comes before right within a frame, so the channel adds 0 or 2 bytes.
      std::memcpy(&sample, wav.data() + 44 + frame * 4 + channel * 2, sizeof sample);
      side[channel].push_back(sample);
    }
  }
  EXPECT_EQ(FirstDifference(side[0], twice[0]), -1);
  EXPECT_EQ(FirstDifference(side[1], twice[1]), -1);
}

TEST_F(StreamTest, ANonLoopingStreamPadsSilenceAndStopsOncePlayedPastItsEnd) {
  const std::string file = WriteStereo("once.dsp", Signal(kSamples, 3), Signal(kSamples, 4), false);
  const std::vector<s16> left = DecodeChannel(file, true, 0);
  StereoAudioStream stream;
  ASSERT_TRUE(stream.Open("once.dsp"));
  stream.SetVolume(127);
  stream.Play();
  Drain();
  Output out;
  u32 blocks = 0;
  // The cap turns a stream that never stops into a failed test instead of an endless loop. The
  // state is looked at only every 10 blocks, so some output after the stop may be collected as
  // well.
  while (stream.m_State == SS_Playing && blocks < 4000) {
    const Output one = Play(10);
    out.left.insert(out.left.end(), one.left.begin(), one.left.end());
    blocks += 10;
  }
  ASSERT_EQ(stream.m_State, SS_Warm) << "it stopped itself and keeps its buffers";
  EXPECT_TRUE((stream.m_Flags & SF_EndAtUpdate) != 0);
  EXPECT_EQ(FirstDifference(Slice(out.left, 0, kSamples), left), -1) << "all of the data played";
  EXPECT_GT(out.left.size(), kSamples + 4000u) << "silence followed the data before the stream stopped";
  // Everything past the last sample must be silent, so no old data left in the ring may be heard.
  EXPECT_TRUE(AllZero(out.left, kSamples, out.left.size()));
  EXPECT_EQ(sonoratest::Peak(Play(20).left), 0) << "the voices are stopped";
  // Two of the four rings are still held, because SF_CoolOnStop was not set.
  EXPECT_EQ(g_BufferMgr.FreeCount(), 2u);
}

// A request for the right ring reports its full 16,384 bytes as handled, yet it issues no read and
// leaves m_StreamPos where it was.
TEST_F(StreamTest, TheRightRingsRequestReadsNothing) {
  WriteStereo("s.dsp", Signal(kSamples, 5), Signal(kSamples, 6), true);
  StereoAudioStream stream;
  ASSERT_TRUE(stream.Open("s.dsp"));
  stream.Play();
  Drain();
  ASSERT_EQ(stream.m_State, SS_Playing);
  const u32 reads = DVDFaultIssuedReadCount();
  const u32 position = stream.m_StreamPos;
  EXPECT_EQ(stream.DoUpdateRead(32768, 16384, 0, 0, stream.m_Buffers[1]), 16384u);
  EXPECT_FALSE(tzAsyncReadsPending(stream.m_pFile));
  Drain();
  // Counted again after the drain, so a read that was merely put off would show as well.
  EXPECT_EQ(DVDFaultIssuedReadCount(), reads);
  EXPECT_EQ(stream.m_StreamPos, position);
}

TEST_F(StreamTest, AStreamShorterThanABlockIsReadWholeAndPlaysOnce) {
  const u32 samples = 56 * 100;   // 3,200 bytes a channel
  const std::string file = WriteStereo("short.dsp", Signal(samples, 7), Signal(samples, 8), false);
  StereoAudioStream stream;
  ASSERT_TRUE(stream.Open("short.dsp"));
  stream.SetVolume(127);
  stream.Play();
  Drain();
  // The whole file arrived during the warm-up, so the end is marked before any update of the ring.
  EXPECT_TRUE((stream.m_Flags & SF_EndAtUpdate) != 0);
  // The end is given in bytes of one channel: 5,600 samples / 14 * 8 = 3,200.
  EXPECT_EQ(stream.m_LastPlayable, 3200u);
  // The ten extra blocks reach past the data, where the output must be silent.
  const Output out = Play(BlocksFor(samples) + 10);
  EXPECT_EQ(FirstDifference(Slice(out.right, 0, samples), DecodeChannel(file, true, 1)), -1);
  EXPECT_TRUE(AllZero(out.right, samples, out.right.size()));
}

// ---- mono streams ---------------------------------------------------------------------------------

TEST_F(StreamTest, AMonoFileWithinHalfTheRingIsReadAtWarmUpAndMarkedAtItsEnd) {
  const u32 samples = 56 * 300;   // 9,600 bytes, the ring's half is 48,032
  const std::string file = WriteMono("heckle.dsp", Signal(samples, 9), false);
  MonoAudioStream stream;
  ASSERT_TRUE(stream.Open("heckle.dsp"));
  stream.SetVolume(127);
  // Warm reads the data without starting the voice, so the stream stops at SS_Warm and the checks
  // below see it before anything plays.
  stream.Warm();
  Drain();
  ASSERT_EQ(stream.m_State, SS_Warm);
  EXPECT_EQ(stream.m_StreamLength, 9600u);
  // The position equals the length, so nothing is left to read once the stream plays.
  EXPECT_EQ(stream.m_StreamPos, 9600u);
  EXPECT_TRUE((stream.m_Flags & SF_EndAtUpdate) != 0);
  EXPECT_EQ(stream.m_LastPlayable, 9600u);
  // Half the ring is 48,048 bytes, which is 1,501.5 units of 32, so it is rounded down to 1,501 *
  // 32 = 48,032.
  EXPECT_EQ(stream.m_UpdateLen, 48032u) << "half of 96,096 in whole 32-byte units";
  stream.Play();
  Output out;
  for (int i = 0; i < 200 && stream.m_State == SS_Playing; ++i) {
    const Output one = Play(10);
    out.left.insert(out.left.end(), one.left.begin(), one.left.end());
    out.right.insert(out.right.end(), one.right.begin(), one.right.end());
  }
  EXPECT_EQ(stream.m_State, SS_Warm) << "it ends";
  EXPECT_EQ(FirstDifference(Slice(out.left, 0, samples), DecodeChannel(file, false, 0)), -1);
  EXPECT_EQ(out.left, out.right) << "a mono ring is centred";
  EXPECT_TRUE(AllZero(out.left, samples, out.left.size()));
}

// The 392,000 samples are more than the 168,168 one ring holds, so the ring has to be refilled
// while it plays. Data that came late or landed in the wrong half would break the comparison.
TEST_F(StreamTest, AMonoFileLongerThanTheRingPlaysWholeAndStops) {
  const u32 samples = 56 * 7000;   // 224,000 bytes: two and a half rings
  const std::string file = WriteMono("long.dsp", Signal(samples, 10), false);
  MonoAudioStream stream;
  ASSERT_TRUE(stream.Open("long.dsp"));
  stream.m_Flags |= SF_CoolOnStop;
  stream.SetVolume(127);
  stream.Play();
  Drain();
  Output out;
  for (int i = 0; i < 400 && stream.m_State == SS_Playing; ++i) {
    const Output one = Play(10);
    out.left.insert(out.left.end(), one.left.begin(), one.left.end());
  }
  // With SF_CoolOnStop a finished stream goes back to SS_Initd and frees its ring. Without it, the
  // stream would stay at SS_Warm.
  EXPECT_EQ(stream.m_State, SS_Initd) << "cool-on-stop: finished, its buffer back";
  EXPECT_EQ(g_BufferMgr.FreeCount(), 4u);
  EXPECT_EQ(FirstDifference(Slice(out.left, 0, samples), DecodeChannel(file, false, 0)), -1);
  EXPECT_TRUE(AllZero(out.left, samples, out.left.size()));
}

// ---- stopping ----------------------------------------------------------------------------------------

TEST_F(StreamTest, StoppingAWarmingCoolOnStopStreamGivesEverythingBackAtOnce) {
  WriteStereo("w.dsp", Signal(kSamples, 11), Signal(kSamples, 12), true);
  StereoAudioStream stream;
  ASSERT_TRUE(stream.Open("w.dsp"));
  stream.m_Flags |= SF_CoolOnStop;
  stream.Play();
  // Nothing has been drained yet, so the reads are still outstanding. The rings are already taken
  // at this point.
  ASSERT_EQ(stream.m_State, SS_Warming);
  EXPECT_EQ(g_BufferMgr.FreeCount(), 2u);
  EXPECT_EQ(AudioStream::DescriptorsInUse(), 3u) << "two channel headers and the interleave header are queued";
  EXPECT_TRUE(tzAsyncReadsPending(stream.m_pFile));
  stream.Stop();
  EXPECT_EQ(stream.m_State, SS_Initd);
  EXPECT_EQ(g_BufferMgr.FreeCount(), 4u);
  // Stop drops the two reads that are only queued. The one already running keeps its descriptor
  // until it completes.
  EXPECT_EQ(AudioStream::DescriptorsInUse(), 1u) << "only the read under way is left";
  EXPECT_TRUE((stream.m_Flags & SF_SeriousStop) != 0);
  Drain();
  EXPECT_EQ(AudioStream::DescriptorsInUse(), 0u) << "the late completion was dropped";
  EXPECT_EQ(stream.m_State, SS_Initd);
  // The completion that arrives after the stop must not touch the stream. An unknown length shows
  // that its header was ignored.
  EXPECT_EQ(stream.m_StreamLength, STREAM_LENGTH_UNKNOWN) << "its header was not taken";
  EXPECT_TRUE(stream.SafeToPurge());
}

// A stop during the warm-up cancels only the playing: the reads carry on and the stream ends up
// warm with its rings kept. The next Play then starts at once, with no drain in between.
TEST_F(StreamTest, StoppingWithoutCoolOnStopKeepsTheBuffersAndTheStreamWarm) {
  WriteStereo("w.dsp", Signal(kSamples, 13), Signal(kSamples, 14), true);
  StereoAudioStream stream;
  ASSERT_TRUE(stream.Open("w.dsp"));
  stream.SetVolume(127);
  stream.Play();
  stream.Stop();   // while warming
  Drain();
  EXPECT_EQ(stream.m_State, SS_Warm) << "the warm-up finished, nothing plays";
  EXPECT_EQ(g_BufferMgr.FreeCount(), 2u);
  stream.Play();
  EXPECT_EQ(stream.m_State, SS_Playing);
  EXPECT_GT(sonoratest::Peak(Play(20).left), 1000);
  stream.Stop();   // while playing
  EXPECT_EQ(stream.m_State, SS_Warm);
  EXPECT_EQ(g_BufferMgr.FreeCount(), 2u);
  // The ring stays with the stream, so it is silenced by its volume rather than given back.
  EXPECT_EQ(stream.m_Buffers[0]->m_Volume, 0);
  EXPECT_EQ(sonoratest::Peak(Play(5).left), 0);
}

// The read from the first warm-up is still running when the second one begins. If its completion
// were taken for the new header or data, the stream would start from the wrong state, so the whole
// output is compared with the decoded file.
TEST_F(StreamTest, AWarmUpAgainIgnoresTheCompletionsOfTheOneBefore) {
  const u32 samples = 56 * 7000;
  const std::string file = WriteMono("r.dsp", Signal(samples, 15), false);
  MonoAudioStream stream;
  ASSERT_TRUE(stream.Open("r.dsp"));
  stream.m_Flags |= SF_CoolOnStop;
  stream.SetVolume(127);
  stream.Play();
  ASSERT_TRUE(tzAsyncReadsPending(stream.m_pFile)) << "the header read is under way";
  stream.Stop();
  stream.m_Flags |= SF_CoolOnStop;
  stream.Play();   // again at once, before that read completes
  Drain();
  ASSERT_EQ(stream.m_State, SS_Playing);
  Output out;
  for (int i = 0; i < 400 && stream.m_State == SS_Playing; ++i) {
    const Output one = Play(10);
    out.left.insert(out.left.end(), one.left.begin(), one.left.end());
  }
  EXPECT_EQ(FirstDifference(Slice(out.left, 0, samples), DecodeChannel(file, false, 0)), -1);
}

// ---- what is refused ---------------------------------------------------------------------------------

void PutBE32(std::string& bytes, std::size_t at, u32 value) { tzWriteBigU32(bytes.data() + at, value); }

class SevenRings : public StreamTest {
protected:
  // The smaller rings matter for the interleave case below: 0x8000 is 32,768 bytes, over this half
  // but within the 48,032 that four rings allow.
  int Buffers() const override { return 7; }   // rings of 54,912 bytes, half 27,456
};

TEST_F(SevenRings, FilesWhoseHeadersDoNotHoldAreRefusedAndEndAsFinished) {
  // Both files are sound as they stand. Each case spoils a copy in one place, so its message can
  // come only from that change.
  const std::string good = soundtool::StereoStreamFile(Signal(kSamples, 17), Signal(kSamples, 18), false);
  const std::string mono = soundtool::MonoStreamFile(Signal(5600, 19), false);
  struct Case {
    const char* what;
    bool stereo;
    std::string bytes;
    const char* message;
  };
  std::vector<Case> cases;
  // Overwrites one big-endian word of a stereo file. Offset 4 holds the interleave, 8 the data
  // size, 12 the first channel header and 108 the second, 96 bytes later.
  auto stereo = [&](const char* what, std::size_t at, u32 value, const char* message) {
    std::string bytes = good;
    PutBE32(bytes, at, value);
    cases.push_back({what, true, bytes, message});
  };
  stereo("an interleave of 0", 4, 0, "interleave of 0 bytes");
  // 48 is not a whole number of 32-byte units.
  stereo("an interleave of 48", 4, 48, "interleave of 48 bytes");
  stereo("an interleave over half the ring", 4, 0x8000, "at most 27456");
  // 0x40000 is 262,144 bytes, while the two channels together hold 89,600.
  stereo("more data than the file", 8, 0x40000, "need");
  stereo("no data", 8, 0, "holds no data");
  stereo("a channel header over the data", 12, kSamples * 2, "channel headers give");
  // A frame holds 14 samples, so 13 do not fill one.
  stereo("a channel header of no frame", 108, 13, "no whole frame");
  stereo("a channel header without a rate", 12 + 8, 0, "no sample rate");
  // The headers take 12 + 2 * 96 = 204 bytes, and 150 end inside the second channel header.
  cases.push_back({"a stereo file cut short", true, good.substr(0, 150), "204 header bytes"});
  {
    std::string bytes = mono;
    // The data of 5,600 samples takes 3,200 bytes. Twice the samples would need 6,400.
    PutBE32(bytes, 0, 5600 * 2);
    cases.push_back({"a mono header over the file", false, bytes, "the file holds"});
  }
  cases.push_back({"a mono file of a header alone", false, mono.substr(0, 96), "at least one frame"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_Disc.Write("bad.dsp", c.bytes);
    StereoAudioStream s;
    MonoAudioStream m;
    // The base reference lets one body of checks serve both kinds of stream. The other object is
    // never opened.
    AudioStream& stream = c.stereo ? static_cast<AudioStream&>(s) : static_cast<AudioStream&>(m);
    // Open accepts the file whatever its headers say. They are judged only after the warm-up has
    // read them, so the report is captured over both Play and Drain.
    ASSERT_TRUE(stream.Open("bad.dsp"));
    testing::internal::CaptureStderr();
    stream.Play();
    Drain();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("bad.dsp is refused"), std::string::npos) << report;
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
    // A refused stream ends in the same state as a finished one, with no ring or descriptor left
    // behind.
    EXPECT_EQ(stream.m_State, SS_Initd);
    EXPECT_EQ(g_BufferMgr.FreeCount(), 7u);
    EXPECT_EQ(AudioStream::DescriptorsInUse(), 0u);
    EXPECT_EQ(sonoratest::Peak(Play(5).left), 0);
  }
}

TEST_F(StreamTest, WarmingWithoutEnoughFreeRingsIsRefused) {
  // Of three rings the first stereo stream takes two. The one left is too few for a second stereo
  // stream but enough for a mono one.
  PlatAudio::ConfigureStreamBuffers(3);
  WriteStereo("a.dsp", Signal(kSamples, 20), Signal(kSamples, 21), true);
  WriteMono("m.dsp", Signal(5600, 22), false);
  StereoAudioStream first, second;
  MonoAudioStream mono;
  ASSERT_TRUE(first.Open("a.dsp"));
  ASSERT_TRUE(second.Open("a.dsp"));
  ASSERT_TRUE(mono.Open("m.dsp"));
  first.Play();
  Drain();
  ASSERT_EQ(first.m_State, SS_Playing);
  testing::internal::CaptureStderr();
  second.Play();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("needs 2 stream buffers and 1 are free"), std::string::npos) << report;
  EXPECT_EQ(second.m_State, SS_Initd);
  // The rings are checked before any read is queued, so a refusal leaves nothing to cancel, and
  // the single free ring stays free.
  EXPECT_FALSE(tzAsyncReadsPending(second.m_pFile)) << "nothing is read";
  EXPECT_EQ(g_BufferMgr.FreeCount(), 1u);
  mono.Play();
  Drain();
  EXPECT_EQ(mono.m_State, SS_Playing) << "one ring is enough for a mono stream";
  EXPECT_EQ(g_BufferMgr.FreeCount(), 0u);
}

// A stream that lets a test queue reads of its own.
class ProbeStream : public StereoAudioStream {
public:
  // Queues 32 bytes for the first ring with the stream's own update callback. False means that the
  // read was refused.
  bool Read(u32 offset) { return ReadInto(m_Buffers[0], offset, 32, _UpdateReadCB); }
};

TEST_F(StreamTest, AThirtyThirdReadIsRefusedAndEndsTheStream) {
  WriteStereo("p.dsp", Signal(kSamples, 23), Signal(kSamples, 24), true);
  ProbeStream stream;
  ASSERT_TRUE(stream.Open("p.dsp"));
  stream.m_Flags |= SF_CoolOnStop;
  stream.Play();
  Drain();
  ASSERT_EQ(stream.m_State, SS_Playing);
  // With so many busy polls no read completes during the loop, so every descriptor taken stays in
  // use.
  DVDFaultSetReadBusyPolls(1000);
  // The count starts from what is in use already, because the playing stream may have reads of its
  // own outstanding.
  for (u32 i = AudioStream::DescriptorsInUse(); i < STREAM_READ_DESCRIPTORS; ++i) ASSERT_TRUE(stream.Read(32 * i));
  EXPECT_EQ(AudioStream::DescriptorsInUse(), STREAM_READ_DESCRIPTORS);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(stream.Read(0));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("all 32 read descriptors are in use"), std::string::npos) << report;
  // The refused read stops the stream, and since SF_CoolOnStop is set both rings come back.
  EXPECT_EQ(stream.m_State, SS_Initd);
  EXPECT_EQ(g_BufferMgr.FreeCount(), 4u);
  // The reads must be able to complete again, or the drain would have to wait out the long delay
  // for each of them.
  DVDFaultSetReadBusyPolls(0);
  Drain();
}

TEST_F(StreamTest, AFileThatCannotBeOpenedIsRefused) {
  StereoAudioStream stream;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(stream.Open("missing.dsp"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.dsp is refused: the file cannot be opened"),
            std::string::npos);
  EXPECT_EQ(stream.m_State, SS_New);
  testing::internal::CaptureStderr();
  // After a failed Open neither call may change the state or take a ring.
  stream.Play();
  stream.Warm();
  // The text is dropped, but the call is still needed: gtest allows only one capture of stderr at
  // a time, and this ends it.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(stream.m_State, SS_New);
  EXPECT_EQ(g_BufferMgr.FreeCount(), 4u);
}

// Deleting a ring in use must stop its stream and clear the pointer, or the stream would go on
// using a ring that is gone. It falls back to SS_Initd even without SF_CoolOnStop, since it has no
// rings left to stay warm with.
TEST_F(StreamTest, ReconfiguringTheRingsStopsAStreamThatStillHoldsOne) {
  WriteStereo("a.dsp", Signal(kSamples, 25), Signal(kSamples, 26), true);
  StereoAudioStream stream;
  ASSERT_TRUE(stream.Open("a.dsp"));
  stream.Play();
  Drain();
  ASSERT_EQ(stream.m_State, SS_Playing);
  testing::internal::CaptureStderr();
  PlatAudio::ConfigureStreamBuffers(2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("is deleted while its stream plays"), std::string::npos);
  EXPECT_EQ(stream.m_State, SS_Initd);
  EXPECT_EQ(stream.m_Buffers[0], nullptr);
  EXPECT_EQ(g_BufferMgr.FreeCount(), 2u);
  // Lets any read still under way complete while the stream object exists.
  Drain();
}

}  // namespace
