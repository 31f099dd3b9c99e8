// The sound kit: stacks and groups, voices and their IDs, what the mixer puts
// out for volume, pan, bend, filter, fades, emitters and surround, streams and
// their refills, aux effects, and the audio interface's routine chain.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/sonora_fixture.h"
#include "tools/soundtool/adpcmencode.h"
#include "tools/soundtool/synth.h"

namespace {

using namespace sonoratest;

// ---- stacks and groups -------------------------------------------------------------------

TEST_F(KitTest, AnEmptyPrimaryStackKeepsTheKitsShareAndPushesTakeTheirSamples) {
  // Only the primary stack gives up SND_PRIMARY_STACK_RESERVE; the secondary one below reports its
  // full size while empty.
  EXPECT_EQ(sndStackGetAvailableSampleMemory(SND_STACK_ID_PRIMARY), kPrimaryBytes - SND_PRIMARY_STACK_RESERVE);
  EXPECT_EQ(sndStackGetAvailableSampleMemory(m_Secondary), kSecondaryBytes);
  ASSERT_TRUE(sndStackSetCurrent(m_Secondary));
  ASSERT_TRUE(Push(kGroupA));
  EXPECT_EQ(sndStackGetAvailableSampleMemory(m_Secondary), kSecondaryBytes - m_Project.groupBytes.at(kGroupA));
  ASSERT_TRUE(sndPopGroup());
  EXPECT_EQ(sndStackGetAvailableSampleMemory(m_Secondary), kSecondaryBytes);
  std::uint32_t start = 0, end = 0;
  // The address range spans all of kPrimaryBytes, so the reserve lowers the free count but is not
  // cut out of the range.
  ASSERT_TRUE(sndStackGetJRAMAddressRange(SND_STACK_ID_PRIMARY, &start, &end));
  EXPECT_EQ(start, ARGetBaseAddress());
  EXPECT_EQ(end, ARGetBaseAddress() + kPrimaryBytes);
}

TEST_F(KitTest, PushesAndPopsFollowTheStackAndRefuseWhatDoesNotFit) {
  ASSERT_TRUE(Push(kGroupA));
  EXPECT_FALSE(Push(kGroupA)) << "its sounds are pushed already";
  ASSERT_TRUE(Push(kGroupB));
  // The noise loop comes with group B: it starts here and is refused once B is popped, while group
  // A's loop tone goes on working.
  EXPECT_NE(sndFXStart(kNoiseLoop, 127, 64), SND_ID_ERROR);
  ASSERT_TRUE(sndPopGroup());   // B, the top
  EXPECT_EQ(sndFXStart(kNoiseLoop, 127, 64), SND_ID_ERROR);
  EXPECT_NE(sndFXStart(kLoopTone, 127, 64), SND_ID_ERROR);
  EXPECT_FALSE(Push(99)) << "no such group";
  ASSERT_TRUE(sndPopGroup());
  EXPECT_FALSE(sndPopGroup());

  // A stack a block too small for the group (its work memory lives as long as the kit).
  static std::vector<std::uint64_t> work(sndStackGetSize() / 8 + 1);
  ARFree(nullptr);
  const std::uint32_t bytes = m_Project.groupBytes.at(kGroupA) - 32;
  const std::uint32_t small = sndStackAdd(work.data(), ARAlloc(bytes), bytes);
  ASSERT_TRUE(sndStackSetCurrent(small));
  // The refusal is written to stderr, so the capture must begin before the push.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Push(kGroupA));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("needs"), std::string::npos);
  // It also shows that the refused push left the stack current and usable.
  EXPECT_TRUE(Push(kGroupC)) << "an empty group takes nothing";
}

TEST_F(KitTest, PushingThroughTheUploadCallbackGivesTheSameSamples) {
  ASSERT_TRUE(Push(kGroupA));
  const std::vector<std::int16_t> fromImage = Decoded(kLoopTone, 5000);
  ASSERT_TRUE(sndPopGroup());
  static const soundtool::ProjectImages* project = nullptr;
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;
  static char block[4096];
  // A lambda that captures nothing can be passed as a plain function pointer, so all it uses is
  // static. Statics outlive the test, hence they are set afresh here in case it is repeated in one
  // process.
  project = &m_Project;
  asked.clear();
  sndSetSampleDataUploadCallback(
      [](std::uint32_t offset, std::uint32_t length) -> void* {
        asked.emplace_back(offset, length);
        // The copy trusts the kit to ask for no more than the block size given with the callback;
        // the loop at the end checks each length it asked for.
        std::memcpy(block, project->samp.data() + offset, length);
        return block;
      },
      sizeof block);
  // Without the sample image the callback is the only source of samples, and the check that
  // something was asked for proves it was used.
  ASSERT_TRUE(Push(kGroupA, /*withSamples=*/false));
  EXPECT_EQ(Decoded(kLoopTone, 5000), fromImage);
  ASSERT_FALSE(asked.empty());
  for (const auto& [offset, length] : asked) EXPECT_LE(length, sizeof block) << offset;
}

TEST(KitFiles, DamagedProjectFilesAreRefusedWithTheirReason) {
  const soundtool::ProjectImages p = TestProject();
  EXPECT_TRUE(sndCheckProjectFile(p.proj.data(), static_cast<std::uint32_t>(p.proj.size())));
  EXPECT_TRUE(sndCheckProjectFile(p.sdir.data(), static_cast<std::uint32_t>(p.sdir.size())));
  // Writes a word high byte first, the order of the project files: 0x10000000 becomes 10 00 00 00.
  auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  struct Case {
    std::string image;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({p.proj.substr(0, 10), "shorter than its header"});
  // The header is whole here, so this reaches the comparison of the file's size with the one it
  // declares.
  cases.push_back({p.proj.substr(0, p.proj.size() - 4), "another size"});
  std::string groups = p.proj;
  put32(groups, 8, 0x10000000u);
  cases.push_back({groups, "group table leaves"});
  std::string list = p.proj;
  // The first group follows a 16-byte header. Its list is made to begin two bytes before the end
  // of the file, so it starts inside and runs out: a check of the start alone would let it
  // through.
  put32(list, 16 + 8, static_cast<std::uint32_t>(p.proj.size()) - 2);
  cases.push_back({list, "sound list leaves"});
  std::string sample = p.sdir;
  put32(sample, 32 + 4, static_cast<std::uint32_t>(p.samp.size()));   // first sample's offset: past the file
  cases.push_back({sample, "outside the sample file"});
  std::string loop = p.sdir;
  // The largest positive signed 32-bit value, far beyond any sample's length.
  put32(loop, 32 + 24, 0x7FFFFFFFu);
  cases.push_back({loop, "loop lies outside"});
  std::string magic = p.pool;
  magic[0] = 'X';
  cases.push_back({magic, "no known magic"});
  for (const Case& c : cases) {
    // A capture per case, so that a reason printed for one file cannot satisfy the check for the
    // next.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sndCheckProjectFile(c.image.data(), static_cast<std::uint32_t>(c.image.size()))) << c.reason;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.reason), std::string::npos) << c.reason;
  }
}

// ---- voices -----------------------------------------------------------------------------------

TEST_F(KitTest, AVoiceThatEndedOrWasPoppedIsRefusedAndItsSlotGetsANewID) {
  ASSERT_TRUE(Push(kGroupA));
  const std::uint32_t shortVoice = sndFXStart(kShortTone, 127, 64);
  ASSERT_NE(shortVoice, SND_ID_ERROR);
  EXPECT_EQ(sndFXCheck(shortVoice), shortVoice);
  Mix(30);   // 0.15 s: the 0.1 s tone has ended
  EXPECT_EQ(sndFXCheck(shortVoice), SND_ID_ERROR);
  EXPECT_FALSE(sndFXKeyOff(shortVoice));
  EXPECT_FALSE(sndFXCtrl(shortVoice, SND_CTRL_VOLUME, 10));
  const std::uint32_t next = sndFXStart(kLoopTone, 127, 64);
  // An ID names one playing of a sound, not a slot. If the new voice took the old ID, a late
  // key-off meant for the ended tone would stop it.
  EXPECT_NE(next, shortVoice);
  EXPECT_EQ(sndFXCheck(shortVoice), SND_ID_ERROR);
  EXPECT_EQ(sndFXCheck(next), next);

  // Popping the group silences its voices before its memory goes.
  ASSERT_TRUE(sndPopGroup());
  EXPECT_EQ(sndFXCheck(next), SND_ID_ERROR);
  EXPECT_EQ(Peak(Mix(4).left), 0);
}

TEST_F(KitTest, AKeyedOffVoiceFadesOutWithinOneBlock) {
  ASSERT_TRUE(Push(kGroupA));
  const std::uint32_t v = sndFXStart(kLoopTone, 127, 64);
  Mix(4);
  ASSERT_TRUE(sndFXKeyOff(v));
  // A block is 160 frames, 5 ms at 32000 Hz. The fade fills the first block, so there is sound
  // before frame 160 and none from there on, and the voice's ID has lapsed.
  const Output out = Mix(3);
  EXPECT_GT(Peak(out.left, 0, 160), 0);
  EXPECT_EQ(Peak(out.left, 160), 0);
  EXPECT_EQ(sndFXCheck(v), SND_ID_ERROR);
}

TEST_F(KitTest, ALoopedToneAtNoBendIsItsDecodedSampleAndLoopsSeamlessly) {
  ASSERT_TRUE(Push(kGroupA));
  ASSERT_NE(sndFXStart(kLoopTone, 127, 64), SND_ID_ERROR);
  const Output out = Mix(400);   // two seconds: twice round the loop
  const std::vector<std::int16_t> decoded = Decoded(kLoopTone, static_cast<std::uint32_t>(out.frames()));
  // Exact equality holds because full volume, centre pan and no bend leave each sample unscaled
  // and unshifted on both sides.
  EXPECT_EQ(out.left, decoded);
  EXPECT_EQ(out.right, decoded);
  // The second pass decodes like the first, and stays near the tone it was made from.
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + 32000, decoded.begin() + 32000));
  // Builds the same looped 1000 Hz tone again, unencoded, to measure what the ADPCM coding
  // changed.
  soundtool::SynthSpec spec;
  spec.f1 = spec.f2 = 1000.0;
  spec.seconds = 1.0;
  spec.level = 0.5;
  spec.loop = true;
  const std::vector<std::int16_t> source = soundtool::Synthesize(spec);
  int worst = 0;
  for (std::size_t i = 0; i < source.size(); ++i) worst = std::max(worst, std::abs(source[i] - decoded[i]));
  // At level 0.5 the tone peaks near 16000, so the limit allows an error of under 4 percent of the
  // peak.
  EXPECT_LT(worst, 600);
}

TEST_F(KitTest, FullBendRaisesThePitchByTheSoundsRangeAndPanSendsToOneSide) {
  ASSERT_TRUE(Push(kGroupA));
  // Bend is 14 bits wide with its centre at 0x2000, so 0x3FFF is 8191 of the 8192 steps upward.
  SND_PARAMETER bend{SND_CTRL_PITCHBEND, 0x3FFF};
  SND_PARAMETER_INFO para{1, &bend};
  ASSERT_NE(sndFXStartParaInfo(kLoopTone, 127, 0, 0, &para), SND_ID_ERROR);
  const Output out = Mix(200);
  // The sound's range is 2 semitones: 2 * 8191 / 8192 / 12 of an octave above 1000 Hz is about
  // 1122.45 Hz. The first 3200 frames, 0.1 s, are left out of the measurement.
  EXPECT_NEAR(Frequency(out.left, 3200, 28800), 1000.0 * std::exp2(2.0 * 8191.0 / 8192.0 / 12.0), 1.0);
  EXPECT_GT(Peak(out.left), 10000);
  EXPECT_EQ(Peak(out.right), 0) << "pan 0 is left only";
}

TEST_F(KitTest, TheFilterIsStrongestAt0x3FFFAndLeavesTheToneAtZero) {
  ASSERT_TRUE(Push(kGroupA));
  // Each strength gets a fresh voice. The peak is read after 20 blocks, past the start of the
  // tone, and the two blocks mixed after the key-off let the voice fade, so it cannot add to the
  // next measurement.
  auto peakWith = [&](std::uint16_t strength) {
    const std::uint32_t v = sndFXStart(kLoopTone, 127, 64);
    sndFXCtrl14(v, SND_CTRL_FILTER_SWITCH, 0x2000);
    sndFXCtrl14(v, SND_CTRL_FILTER_FREQ, strength);
    const int peak = Peak(Mix(60).left, 3200);
    sndFXKeyOff(v);
    Mix(2);
    return peak;
  };
  // The calls run from left to right, one voice at a time. The last value, 0x4004, lies beyond the
  // 14-bit range and must act as 0x3FFF.
  const int open = peakWith(0), half = peakWith(0x2000), strongest = peakWith(0x3FFF), beyond = peakWith(0x3FFF + 5);
  EXPECT_GT(open, 15000);
  EXPECT_LT(half, open);
  EXPECT_LT(strongest, half / 4);
  EXPECT_EQ(beyond, strongest);
}

TEST_F(KitTest, AGroupFadeLandsAtItsTimeAndTheEffectsAndMasterGroupsActOnEveryEffect) {
  ASSERT_TRUE(Push(kGroupA));
  ASSERT_TRUE(sndFXAssignVolGroup2FXId(kLoopTone, 1));
  ASSERT_NE(sndFXStart(kLoopTone, 127, 64), SND_ID_ERROR);
  Mix(10);
  // The 500 ms are 100 blocks of 5 ms, so blocks 90, 99 and 100 begin at 450, 495 and 500 ms. The
  // fade must reach zero exactly there, neither a block early nor late.
  ASSERT_TRUE(sndVolume(0, 500, 1));
  const Output out = Mix(110);
  EXPECT_GT(Peak(out.left, 90 * 160, 160), 50) << "still sounding at 450 ms";
  EXPECT_GT(Peak(out.left, 99 * 160, 160), 0) << "and at 495 ms";
  EXPECT_EQ(Peak(out.left, 100 * 160), 0) << "silent from 500 ms on";
  sndVolume(127, 0, 1);
  // Only the second block is measured, since the first may still carry the change of volume.
  EXPECT_GT(Peak(Mix(2).left, 160), 15000);
  // The sound sits in group 1, yet both of these groups silence it too. Each is put back to 127
  // before the next is tried, so each silence has one cause.
  for (std::uint8_t group : {SND_VOLGROUP_EFFECTS, SND_VOLGROUP_ALL}) {
    sndVolume(0, 0, group);
    EXPECT_EQ(Peak(Mix(2).left, 160), 0) << int(group);
    sndVolume(127, 0, group);
  }
  // That group covers the effects as a whole and cannot be picked as one sound's own group.
  EXPECT_FALSE(sndFXAssignVolGroup2FXId(kLoopTone, SND_VOLGROUP_EFFECTS));
}

TEST_F(KitTest, WhenEveryVoiceIsBusyTheOldestOfTheLowestPriorityMakesWay) {
  ASSERT_TRUE(Push(kGroupA));
  std::vector<std::uint32_t> voices;
  // 64 voices of one sound fill the kit with equal priorities, so age alone decides which gives
  // way: the first started.
  for (int i = 0; i < 64; ++i) voices.push_back(sndFXStart(kLoopTone, 10, 64));
  for (std::uint32_t v : voices) ASSERT_NE(v, SND_ID_ERROR);
  const std::uint32_t extra = sndFXStart(kLoopTone, 10, 64);
  ASSERT_NE(extra, SND_ID_ERROR);
  EXPECT_EQ(sndFXCheck(voices[0]), SND_ID_ERROR);
  EXPECT_EQ(sndFXCheck(voices[1]), voices[1]);
  // The short tone matters more: once every voice plays it, the loop cannot take one.
  for (int i = 0; i < 64; ++i) ASSERT_NE(sndFXStart(kShortTone, 10, 64), SND_ID_ERROR);
  // A new voice may displace one of equal or lower priority but not a higher one, so the loop is
  // refused where another short tone still gets in.
  EXPECT_EQ(sndFXStart(kLoopTone, 10, 64), SND_ID_ERROR);
  EXPECT_NE(sndFXStart(kShortTone, 10, 64), SND_ID_ERROR);
}

// ---- emitters, listener, surround -------------------------------------------------------------

class EmitterTest : public KitTest {
protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_TRUE(Push(kGroupA));
    // Facing along +y with +z up puts the listener's right at +x: a source at (50, 0, 0) is to the
    // right and one at (0, -10, 0) is behind.
    const SND_FVECTOR origin{0, 0, 0}, heading{0, 1, 0}, up{0, 0, 1};
    // The 200 among the arguments is the speed of sound, in the units of the positions per second;
    // the Doppler test counts on it.
    ASSERT_TRUE(sndAddListenerEx(&m_Listener, &origin, &origin, &heading, &up, 100, 100, 200, 0, 0, 127, 0));
  }
  std::uint32_t Add(SND_FVECTOR pos, std::uint32_t flags = SND_EMITTER_CONTINUOUS | SND_EMITTER_HARDSTART,
                    std::uint8_t minVol = 0) {
    const SND_FVECTOR still{0, 0, 0};
    // The range is 100 units, and the tests place their sources against it: 100 is the edge, 50
    // half way, 500 well outside.
    return sndAddEmitter2StudioPara(&m_Emitter, &pos, &still, 100.0f, 0.0f, flags, kLoopTone, 127, minVol, 0, nullptr);
  }
  SND_LISTENER m_Listener{};
  SND_EMITTER m_Emitter{};
};

TEST_F(EmitterTest, AtItsMaximumDistanceAnEmitterIsSilentAndNearerItIsHeard) {
  // Even with a floor to its volume inside the range.
  ASSERT_NE(Add({100, 0, 0}, SND_EMITTER_CONTINUOUS | SND_EMITTER_HARDSTART, 40), SND_ID_ERROR);
  // An emitter at the edge is accepted and stays active although nothing is heard, so it can be
  // moved nearer later.
  EXPECT_TRUE(sndCheckEmitter(&m_Emitter));
  EXPECT_EQ(Peak(Mix(20).left), 0);
  EXPECT_EQ(Peak(Mix(20).right), 0);
  const SND_FVECTOR nearer{50, 0, 0}, still{0, 0, 0};
  ASSERT_TRUE(sndUpdateEmitter(&m_Emitter, &nearer, &still, 127, 0));
  const Output out = Mix(20);
  // The first 1600 frames, ten blocks, are skipped to let the new volume settle.
  EXPECT_GT(Peak(out.right, 1600), 1000);
  EXPECT_GT(Peak(out.right, 1600), Peak(out.left, 1600)) << "to the listener's right";
  EXPECT_TRUE(sndRemoveEmitter(&m_Emitter));
  EXPECT_FALSE(sndCheckEmitter(&m_Emitter));
}

TEST_F(EmitterTest, BehindTheListenerInSurroundTheSidesAreInOppositePhase) {
  ASSERT_TRUE(sndOutputMode(SND_OUTPUTMODE_SURROUND));
  ASSERT_NE(Add({0, -10, 0}), SND_ID_ERROR);
  const Output out = Mix(20);
  EXPECT_GT(Peak(out.left, 160), 1000);
  // Negating a 16-bit sample is done in int, so even -32768 would not overflow. The first block is
  // skipped here and in stereo below.
  for (std::size_t i = 160; i < out.frames(); ++i) ASSERT_EQ(out.left[i], -out.right[i]) << i;
  // In stereo the same source is simply centred.
  ASSERT_TRUE(sndOutputMode(SND_OUTPUTMODE_STEREO));
  // The emitter keeps playing across the change of mode; it is not added again.
  const Output stereo = Mix(4);
  for (std::size_t i = 160; i < stereo.frames(); ++i) ASSERT_EQ(stereo.left[i], stereo.right[i]) << i;
}

TEST_F(EmitterTest, ARestartableEmitterStopsOutOfRangeAndStartsAgainInIt) {
  const std::uint32_t first = Add({10, 0, 0}, SND_EMITTER_CONTINUOUS | SND_EMITTER_RESTARTABLE);
  ASSERT_NE(first, SND_ID_ERROR);
  const SND_FVECTOR far{500, 0, 0}, close{5, 0, 0}, still{0, 0, 0};
  sndUpdateEmitter(&m_Emitter, &far, &still, 127, 0);
  // The voice ends in the update itself, with no mixing in between.
  EXPECT_EQ(sndFXCheck(first), SND_ID_ERROR);
  EXPECT_TRUE(sndCheckEmitter(&m_Emitter)) << "it waits to come back";
  sndUpdateEmitter(&m_Emitter, &close, &still, 127, 0);
  const std::uint32_t again = sndEmitterVoiceID(&m_Emitter);
  EXPECT_NE(again, SND_ID_ERROR);
  // Coming back into range starts a new voice, so an ID kept from before the gap no longer works
  // and must be asked for again.
  EXPECT_NE(again, first);
}

TEST_F(EmitterTest, AnApproachingSourceSoundsHigher) {
  const SND_FVECTOR pos{0, 50, 0}, towards{0, -40, 0};
  ASSERT_NE(sndAddEmitter2StudioPara(&m_Emitter, &pos, &towards, 100, 0, SND_EMITTER_DOPPLER | SND_EMITTER_HARDSTART,
                                     kLoopTone, 127, 0, 0, nullptr),
            SND_ID_ERROR);
  const Output out = Mix(100);
  // A source closing at 40 where sound travels at 200 is heard at 200 / 160 of its pitch, 1250 Hz.
  // The emitter is not updated, so that speed stays constant throughout.
  EXPECT_NEAR(Frequency(out.left, 1600, 14400), 1000.0 * 200.0 / (200.0 - 40.0), 3.0);
}

// ---- songs ------------------------------------------------------------------------------------

std::string Song(std::uint32_t number, std::uint32_t ticksPerSecond, std::uint32_t length,
                 const std::vector<std::uint32_t>& ticks, std::uint32_t loopTick = 0xFFFFFFFFu) {
  // Builds a song image: these four letters and seven big-endian words make a 32-byte header, and
  // 12 bytes follow for each event.
  std::string s = "SSNG";
  auto u32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
  };
  u32(1);
  u32(number);
  u32(ticksPerSecond);
  u32(static_cast<std::uint32_t>(ticks.size()));
  // The default, all bits set, means no loop, so such a song ends at its length.
  u32(loopTick);
  u32(length);
  // The declared size of the whole image: 32 + 12 * 2 = 56 bytes for two events.
  u32(static_cast<std::uint32_t>(32 + 12 * ticks.size()));
  for (std::uint32_t t : ticks) {
    u32(t);
    // The braces build the string from eight single characters, so its zero bytes are kept; a
    // string literal read as a C string would stop at the first. With the tick they make up the 12
    // bytes of an event.
    s += std::string{char(0), char(kShortTone), char(127), char(64), char(0x20), char(0), char(0), char(10)};
  }
  return s;
}

TEST_F(KitTest, ASongPlaysItsGroupsSoundsOnTimeAtItsSpeedAndEnds) {
  ASSERT_TRUE(Push(kGroupA));
  const std::string song = Song(3, 100, 50, {0, 20});
  const auto bytes = static_cast<std::uint32_t>(song.size());
  EXPECT_EQ(sndSeqPlayEx(kGroupA, 4, song.data(), bytes, nullptr, 0), SND_ID_ERROR) << "the image holds song 3";
  const std::uint32_t seq = sndSeqPlayEx(kGroupA, 3, song.data(), bytes, nullptr, 0);
  ASSERT_NE(seq, SND_ID_ERROR);
  // Speed counts in 1/256ths, so 0x200 doubles it: 100 ticks per second become 200, just one tick
  // for each 5 ms block.
  ASSERT_TRUE(sndSeqSpeed(seq, 0x200));
  EXPECT_EQ(sndSeqGetSpeed(seq), 0x200);
  const Output out = Mix(5);   // the first note
  EXPECT_GT(Peak(out.left), 1000);
  Mix(25);                     // 0.15 s at twice the speed: tick 30, past the second note
  EXPECT_TRUE(sndSeqGetValid(seq));
  Mix(25);                     // tick 55, past the song's 50
  EXPECT_FALSE(sndSeqGetValid(seq));
}

TEST_F(KitTest, ALoopShorterThanABlockGoesRoundOncePerBlockAndKeepsPlaying) {
  ASSERT_TRUE(Push(kGroupA));
  // One tick round the loop at the fastest tick rate: a block of mixing is
  // tens of millions of passes round it, which once held the thread for
  // minutes; only the last is played.
  const std::string song = Song(3, 0xFFFFFFFFu, 2, {1}, 1);
  // At 4294967295 ticks per second a 5 ms block spans about 21 million ticks, each a full pass
  // round the loop.
  const std::uint32_t seq =
      sndSeqPlayEx(kGroupA, 3, song.data(), static_cast<std::uint32_t>(song.size()), nullptr, 0);
  ASSERT_NE(seq, SND_ID_ERROR);
  Mix(4);
  EXPECT_TRUE(sndSeqGetValid(seq)) << "a looping song never ends by itself";
  EXPECT_TRUE(sndSeqStop(seq));
}

// Each image in a block of its own, exactly as long as the bytes given, so
// that a read past them is caught under the sanitizers.
TEST_F(KitTest, ASongImageShorterThanItsHeaderOrItsDeclaredSizeIsRefusedUnread) {
  ASSERT_TRUE(Push(kGroupA));
  const std::string whole = Song(3, 100, 50, {0, 20});
  std::string longer = whole;
  // Bytes 28 to 31 hold the declared size. Adding 12 to the low byte turns 56 into 68 without a
  // carry.
  longer[31] = static_cast<char>(longer[31] + 12);   // declares one event more than it holds
  std::string emptyDeclared = whole;
  for (int i = 28; i < 32; ++i) emptyDeclared[i] = 0;
  struct Case {
    const char* what;
    std::string image;
    std::uint32_t told;   // the size given with it
    bool plays;
  } const cases[] = {
      {"an 8-byte file", whole.substr(0, 8), 8, false},
      {"nothing at all", "", 0, false},
      {"one byte short of the header", whole.substr(0, 31), 31, false},
      {"the header alone of a song of two events", whole.substr(0, 32), 32, false},
      {"the last event cut short", whole.substr(0, whole.size() - 1), static_cast<std::uint32_t>(whole.size() - 1),
       false},
      {"declaring more than is there", longer, static_cast<std::uint32_t>(longer.size()), false},
      {"declaring less than a header", emptyDeclared, static_cast<std::uint32_t>(emptyDeclared.size()), false},
      {"the whole image", whole, static_cast<std::uint32_t>(whole.size()), true},
      {"the whole image with room to spare", whole + std::string(16, '\0'),
       static_cast<std::uint32_t>(whole.size() + 16), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty image still gets one byte, so that the block is never of zero length; the size
    // given with it stays 0.
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[c.image.size() + (c.image.empty() ? 1 : 0)]);
    std::memcpy(block.get(), c.image.data(), c.image.size());
    testing::internal::CaptureStderr();
    const std::uint32_t seq = sndSeqPlayEx(kGroupA, 3, block.get(), c.told, nullptr, 0);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(seq != SND_ID_ERROR, c.plays) << report;
    if (!c.plays) {
      EXPECT_NE(report.find("song refused"), std::string::npos);
    }
    // A song that started is stopped, so that it does not play on into the next case.
    if (seq != SND_ID_ERROR) {
      EXPECT_TRUE(sndSeqStop(seq));
    }

    // A cross-fade to the image is held to the same size.
    SND_CROSSFADE cf{};
    // No song is playing to be faded out, so the result depends on the second image alone.
    cf.seqId1 = SND_ID_ERROR;
    cf.arr2 = block.get();
    cf.size2 = c.told;
    cf.group2 = kGroupA;
    cf.songID2 = 3;
    cf.vol2 = 127;
    // The call must write to this in both cases: a new ID when it plays, SND_ID_ERROR when the
    // image is refused.
    std::uint32_t faded = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(sndSeqCrossFade(&cf, &faded), c.plays);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(faded != SND_ID_ERROR, c.plays);
    if (faded != SND_ID_ERROR) {
      EXPECT_TRUE(sndSeqStop(faded));
    }
  }
}

// ---- streams ------------------------------------------------------------------------------------

struct Refill {
  std::uint32_t offset1, samples1, offset2, samples2;
  std::thread::id thread;
};
std::vector<Refill> g_Refills;

// A plain function for the kit to call, so it records into a global. Both parts of a refill count,
// and the thread is kept for the test to compare.
std::uint32_t RecordRefill(std::uint32_t o1, std::uint32_t n1, std::uint32_t o2, std::uint32_t n2, std::uintptr_t) {
  g_Refills.push_back({o1, n1, o2, n2, std::this_thread::get_id()});
  return n1 + n2;
}

TEST_F(KitTest, AStreamPlaysOnlyWhatWasReportedAndItsRefillsComeOnTheMainThread) {
  // A ring of 1000 Hz tone, 1400 samples.
  soundtool::SynthSpec spec;
  spec.f1 = 1000.0;
  spec.seconds = 14000.0 / 32000.0;
  spec.level = 0.5;
  spec.loop = true;
  const soundtool::EncodedSample tone = soundtool::EncodeAdpcm(soundtool::Synthesize(spec), false, 0);
  // ADPCM packs 14 samples into 8 bytes, so 1400 samples are 100 such frames, or 800 bytes.
  std::vector<std::uint8_t> ring(tone.data.begin(), tone.data.begin() + 800);
  const std::uint32_t samples = 1400;
  SND_ADPCMSTREAM_INFO info;
  const std::string bytes = soundtool::AdpcmInfoBytes(tone.info);
  std::memcpy(info.bytes, bytes.data(), sizeof info.bytes);
  g_Refills.clear();
  // Allocated inactive and with manual updates, the stream sounds only after data is reported and
  // it is activated. Its 32000 Hz match the output, so one sample makes one frame.
  const std::uint32_t stream =
      sndStreamAllocEx(255, ring.data(), samples, 32000, 127, 64, 64, 0, 0, 0,
                       SND_STREAM_ADPCM | SND_STREAM_INACTIVE | SND_STREAM_MANUALARAMUPDATE, RecordRefill, 0, &info);
  ASSERT_NE(stream, SND_ID_ERROR);
  ASSERT_TRUE(sndStreamJRAMUpdate(stream, 0, 700, 0, 0));
  ASSERT_TRUE(sndStreamActivate(stream));
  const Output out = Mix(10);   // 1600 frames, but only 700 samples reported
  EXPECT_GT(Peak(out.left, 0, 600), 1000);
  // The 20 frames after sample 700 are left as slack for the stop.
  EXPECT_EQ(Peak(out.left, 720), 0) << "waits for data";
  ASSERT_FALSE(g_Refills.empty());
  std::uint32_t played = 0;
  for (const Refill& r : g_Refills) {
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    played += r.samples1 + r.samples2;
  }
  // The refills together ask for just what was played, never for the half not yet reported.
  EXPECT_EQ(played, 700u);
  // Reports the second half of the ring, samples 700 to 1399, and the waiting stream takes it up
  // without being activated again.
  ASSERT_TRUE(sndStreamJRAMUpdate(stream, 700, 700, 0, 0));
  EXPECT_GT(Peak(Mix(3).left), 1000) << "plays on once filled";
  EXPECT_TRUE(sndStreamFree(stream));
  EXPECT_FALSE(sndStreamActivate(stream)) << "a freed stream's ID is refused";
}

// ---- aux effects -------------------------------------------------------------------------------

TEST_F(KitTest, AReverbAddsATailAndAfterItsShutDownProcessesNothing) {
  ASSERT_TRUE(Push(kGroupA));
  SND_AUX_REVERBSTD reverb{};
  reverb.coloration = 0.5f;
  reverb.mix = 1.0f;
  reverb.time = 2.0f;
  reverb.damping = 0.3f;
  reverb.preDelay = 0.02f;
  ASSERT_TRUE(sndAuxCallbackPrepareReverbSTD(&reverb));
  // The reverb goes on the first aux bus and the second has no effect. The kit gets the address of
  // the settings, so they must live as long as the effect is installed.
  ASSERT_TRUE(sndSetAuxProcessingCallbacks(0, sndAuxCallbackReverbSTD, &reverb, 255, 0, nullptr, nullptr, 255, 0));
  SND_PARAMETER send{SND_CTRL_REVERB, 127};
  SND_PARAMETER_INFO para{1, &send};
  const std::uint32_t v = sndFXStartParaInfo(kShortTone, 127, 64, 0, &para);
  ASSERT_NE(v, SND_ID_ERROR);
  const Output out = Mix(60);   // the tone lasts 20 blocks
  EXPECT_GT(Peak(out.left, 25 * 160), 50) << "the tail rings on";
  ASSERT_TRUE(sndAuxCallbackShutdownReverbSTD(&reverb));
  EXPECT_EQ(reverb.work, nullptr);
  // The tone plays and is sent to the bus as before, but no tail may follow it.
  sndFXStartParaInfo(kShortTone, 127, 64, 0, &para);
  const Output after = Mix(60);
  EXPECT_EQ(Peak(after.left, 25 * 160), 0) << "left installed, the shut-down effect processes nothing";
  // A copy is changed, so the settings still installed are left alone.
  SND_AUX_REVERBSTD bad = reverb;
  bad.time = 0.0f;
  EXPECT_FALSE(sndAuxCallbackPrepareReverbSTD(&bad));
}

TEST_F(KitTest, EachEffectPreparesRunsAndShutsDown) {
  ASSERT_TRUE(Push(kGroupA));
  SND_AUX_REVERBHI hi{0, 0.5f, 0.8f, 1.5f, 0.4f, 0.01f, 0.3f, nullptr};
  SND_AUX_CHORUS chorus{0, 10.0f, 3.0f, 500.0f, nullptr};
  SND_AUX_DELAY delay{0, {50.0f, 80.0f, 100.0f}, {30.0f, 30.0f, 30.0f}, {80.0f, 80.0f, 80.0f}, nullptr};
  ASSERT_TRUE(sndAuxCallbackPrepareReverbHI(&hi));
  ASSERT_TRUE(sndAuxCallbackPrepareChorus(&chorus));
  ASSERT_TRUE(sndAuxCallbackPrepareDelay(&delay));
  // The delay takes the first bus and the chorus the second, and the two sends below feed both.
  ASSERT_TRUE(sndSetAuxProcessingCallbacks(0, sndAuxCallbackDelay, &delay, 255, 0, sndAuxCallbackChorus, &chorus, 255, 0));
  SND_PARAMETER sends[2] = {{SND_CTRL_REVERB, 127}, {SND_CTRL_AUXB, 127}};
  SND_PARAMETER_INFO para{2, sends};
  sndFXStartParaInfo(kShortTone, 127, 64, 0, &para);
  const Output out = Mix(30);
  // The tone ends at 100 ms, so even the shortest delay, 50 ms, echoes it until 150 ms, the end of
  // block 30. Measuring from block 21, at 105 ms, hears the echoes without the tone.
  EXPECT_GT(Peak(out.left, 21 * 160), 100) << "the echo after the tone";
  delay.delay[0] = 10.0f;
  // Settings can change while the effect is installed, but a delay of zero is refused.
  EXPECT_TRUE(sndAuxCallbackUpdateSettingsDelay(&delay));
  delay.delay[0] = 0.0f;
  EXPECT_FALSE(sndAuxCallbackUpdateSettingsDelay(&delay));
  EXPECT_TRUE(sndAuxCallbackShutdownReverbHI(&hi));
  EXPECT_TRUE(sndAuxCallbackShutdownChorus(&chorus));
  EXPECT_TRUE(sndAuxCallbackShutdownDelay(&delay));
  // Both callbacks are still installed, and mixing must cope with effects that were shut down.
  Mix(2);
}

// ---- the audio interface's routine chain and the WAV output --------------------------------------

std::int16_t g_OwnBlock[AI_DMA_BLOCK_FRAMES * 2];
AIDCallback g_Previous = nullptr;
void* g_KitBlock = nullptr;

// The order matters: the kit's routine runs first and sets its block as the next to play, its
// address is then read back, and only then is the altered copy put in its place. With the copy set
// first, the kit's routine would replace it.
void OwnRoutine() {
  g_Previous();
  g_KitBlock = AIGetDMAStartAddr();
  for (std::uint32_t i = 0; i < AI_DMA_BLOCK_FRAMES * 2; ++i)
    g_OwnBlock[i] = static_cast<std::int16_t>(static_cast<const std::int16_t*>(g_KitBlock)[i] + 100);
  AIInitDMA(g_OwnBlock, AI_DMA_BLOCK_BYTES);
}

TEST_F(KitTest, ARoutineChainedAfterTheKitsPlaysItsOwnBlockMadeFromTheKits) {
  ASSERT_TRUE(Push(kGroupA));
  sndFXStart(kLoopTone, 127, 64);
  g_Previous = AIRegisterDMACallback(OwnRoutine);
  // OwnRoutine calls this pointer unchecked, so it must be known good before the first Mix.
  ASSERT_NE(g_Previous, nullptr);
  Mix(1);
  const Output out = Mix(1);
  const std::vector<std::int16_t> decoded = Decoded(kLoopTone, 320);
  // The first block was dropped, so this one starts at frame 160 of the tone. The 100 added by
  // OwnRoutine shows that its copy was played.
  for (std::uint32_t i = 0; i < 160; ++i) ASSERT_EQ(out.left[i], decoded[160 + i] + 100) << i;
  EXPECT_NE(g_KitBlock, static_cast<void*>(g_OwnBlock));
  // Puts the kit's routine back, so that OwnRoutine is not called once the test is over.
  EXPECT_EQ(AIRegisterDMACallback(g_Previous), OwnRoutine);
}

TEST(KitWav, TheWavOutputHolds32000FramesPer60Retraces) {
  const std::string path = testing::TempDir() + "sonora_pacing.wav";
  // The output is chosen before the kit starts, as a change is refused while it runs.
  ASSERT_TRUE(AIHostSetOutput(AI_HOST_OUTPUT_WAV, path.c_str()));
  std::uint32_t record[4];
  ARReset();
  ARInit(record, 4);
  ARAlloc(kPrimaryBytes);
  ASSERT_TRUE(sndInit(64, 0, 64, 2, 0, kPrimaryBytes));
  EXPECT_FALSE(AIHostSetOutput(AI_HOST_OUTPUT_NULL, nullptr)) << "not while it runs";
  // In fixed-frame mode the 60 retraces below count as one second without taking one.
  OSSetFixedFrameMode(true, 60);
  VIInit();
  const std::uint64_t before = AIHostBlocksPlayed();
  for (int i = 0; i < 60; ++i) VIWaitForRetrace();
  // One second is 32000 frames, or 200 blocks of 160. That is 3 1/3 blocks per retrace, so the
  // remainder must carry over from one retrace to the next.
  EXPECT_EQ(AIHostBlocksPlayed() - before, 200u);
  // The kit and the audio interface are shut down before the file is opened, so that its sizes are
  // read in their final state.
  sndQuit();
  OSSetFixedFrameMode(false, 60);
  AIReset();
  ARReset();
  ASSERT_TRUE(AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::uint8_t header[44];
  ASSERT_EQ(std::fread(header, 1, 44, f), 44u);
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  EXPECT_EQ(std::memcmp(header, "RIFF", 4), 0);
  // WAV numbers are little-endian, with the data size at byte 40. The top byte is widened first,
  // since shifting it by 24 as an int could reach the sign bit.
  const std::uint32_t data = header[40] | header[41] << 8 | header[42] << 16 | std::uint32_t(header[43]) << 24;
  // 32000 frames of two 16-bit samples make 128000 bytes, so the file holds the 200 blocks and
  // nothing more.
  EXPECT_EQ(data, 32000u * 4u);
  EXPECT_EQ(size, 44 + 32000 * 4);
  EXPECT_EQ(header[22], 2);
  // Two bytes of the four-byte rate are enough, as 32000 fits in 16 bits.
  EXPECT_EQ(header[24] | header[25] << 8, 32000);
  std::remove(path.c_str());
}

}  // namespace
