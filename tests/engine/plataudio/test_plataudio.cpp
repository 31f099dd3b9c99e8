// The platform audio: the sound project's files, the two stacks and their
// order, the streamed upload's windows, the level conversions, voices, the
// emitter pool, aux effects, the surround switch and songs.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/plataudio_fixture.h"

namespace {

using namespace plataudiotest;
using sonoratest::Peak;

// ---- the project and its stacks ---------------------------------------------------------------

TEST_F(PlatAudioTest, TheStacksLieWhereTheConsoleHadThem) {
  EXPECT_EQ(PlatAudio::gPrimaryStackSize, 0x4F1000u);
  // Of the primary stack's 0x4F1000 bytes, 0x500 are not available for samples even when nothing
  // is loaded, so every later check of an empty primary stack subtracts the same amount.
  EXPECT_EQ(sndStackGetAvailableSampleMemory(SND_STACK_ID_PRIMARY), PlatAudio::gPrimaryStackSize - 0x500u);
  u32 start = 0, end = 0;
  ASSERT_TRUE(sndStackGetJRAMAddressRange(PlatAudio::stack_list[1].id, &start, &end));
  EXPECT_EQ(start, 0x4F5000u);
  EXPECT_EQ(end, 0x700000u);
  // The whole range counts as free here: 0x700000 - 0x4F5000 = 0x20B000. The tests that pop their
  // groups compare against this figure again to show that no sample memory was lost.
  EXPECT_EQ(sndStackGetAvailableSampleMemory(PlatAudio::stack_list[1].id), 0x20B000u);
}

TEST_F(PlatAudioTest, PushesSitInOrderAndOnlyTheTopPops) {
  // The flag given to SetupSoundBuffers matches the last argument of LoadSoundGroup in each of
  // these tests: true for the streamed upload, false for the immediate one.
  PlatAudio::SetupSoundBuffers(m_Project, true);
  for (u32 g = 0; g < 3; ++g) ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, g, 1, true)) << g;
  for (s32 g = 0; g < 3; ++g) {
    EXPECT_EQ(m_Groups[g].stackEnum, 1);
    EXPECT_EQ(m_Groups[g].uLoadOrder, g);
  }
  EXPECT_EQ(PlatAudio::GetNumGroupsOnStack(1), 3u);
  // Stacks give memory back from the top only. A refused pop must also leave the row as it was,
  // which is why the load order is read again afterwards.
  EXPECT_FALSE(PlatAudio::UnloadSoundGroup(m_Project, 1)) << "the middle group is not on top";
  EXPECT_EQ(m_Groups[1].uLoadOrder, 1);
  // The counter is unsigned, so the decrement sits in the condition: the body sees 2, 1, 0 and the
  // loop ends. A test for g >= 0 would hold forever.
  for (u32 g = 3; g-- > 0;) EXPECT_TRUE(PlatAudio::UnloadSoundGroup(m_Project, g)) << g;
  EXPECT_EQ(PlatAudio::GetNumGroupsOnStack(1), 0u);
  EXPECT_FALSE(PlatAudio::UnloadSoundGroup(m_Project, 0)) << "on no stack";
  EXPECT_EQ(sndStackGetAvailableSampleMemory(PlatAudio::stack_list[1].id), 0x20B000u);
}

TEST_F(PlatAudioTest, UnloadingEverythingLeavesEveryRowOnNoStack) {
  PlatAudio::SetupSoundBuffers(m_Project, false);
  ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 0, 0, false));
  ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 1, 1, false));
  // Group 2 was never pushed, yet claims position 7 on a stack that holds one group. Expecting -1
  // for it too means that the rows have to be reset whatever they say, not just those that were
  // popped.
  m_Groups[2].stackEnum = 1;   // a row that is wrong about itself
  m_Groups[2].uLoadOrder = 7;
  EXPECT_TRUE(PlatAudio::UnloadAllSoundGroups(m_Project));
  for (s32 g = 0; g < 3; ++g) {
    EXPECT_EQ(m_Groups[g].stackEnum, -1) << g;
    EXPECT_EQ(m_Groups[g].uLoadOrder, -1) << g;
  }
  EXPECT_EQ(PlatAudio::GetNumGroupsOnStack(0), 0u);
  EXPECT_EQ(sndStackGetAvailableSampleMemory(SND_STACK_ID_PRIMARY), PlatAudio::gPrimaryStackSize - 0x500u);
}

TEST_F(PlatAudioTest, StreamedAndImmediatePushesGiveTheSameSounds) {
  PlatAudio::SetupSoundBuffers(m_Project, false);
  ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 0, 1, false));
  std::vector<s16> immediate(4000), streamed(4000);
  ASSERT_TRUE(sndDecodeSound(kLoopTone, 4000, immediate.data()));
  // The pop makes the second decode depend on the streamed push alone; samples left over from the
  // immediate push would otherwise still be loaded.
  ASSERT_TRUE(PlatAudio::UnloadSoundGroup(m_Project, 0));
  PlatAudio::SetupSoundBuffers(m_Project, true);
  ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 0, 1, true));
  ASSERT_TRUE(sndDecodeSound(kLoopTone, 4000, streamed.data()));
  EXPECT_EQ(streamed, immediate);
  EXPECT_EQ(PlatAudio::JRAMTransferHelper::m_pJRAMHelper, nullptr) << "the transfer object lives for a push only";
  EXPECT_FALSE(PlatAudio::JRAMTransferHelper::m_bFileOpened);
}

TEST_F(PlatAudioTest, WithoutItsFilesOrWithADamagedOneAPushIsRefused) {
  m_Disc.Write("audio/data/brevanne.proj", "SPRJ but nothing else");
  testing::internal::CaptureStderr();
  PlatAudio::SetupSoundBuffers(m_Project, true);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("brevanne.proj is refused"), std::string::npos);
  // Each file is judged by itself: the damaged project leaves its own pointer null, while the pool
  // beside it is still loaded. A push needs more than the pool, so it must fail below.
  EXPECT_EQ(m_Project.proj_buffer, nullptr);
  EXPECT_NE(m_Project.pool_buffer, nullptr);
  // This capture only keeps the expected complaint out of the test log; its text is dropped, and
  // the return value and the untouched row are what count.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PlatAudio::LoadSoundGroup(m_Project, 0, 1, true));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(m_Groups[0].stackEnum, -1);
  EXPECT_EQ(PlatAudio::GetNumGroupsOnStack(1), 0u);
}

// ---- the streamed upload ------------------------------------------------------------------------

class TransferTest : public PlatAudioTest {
protected:
  void SetUp() override {
    PlatAudioTest::SetUp();
    std::string bytes(m_Size, '\0');
    // i * 13 alone repeats every 256 bytes; i >> 9 adds one for each 512. Byte 0 is 0 and byte 512
    // is 1, so a read that is off by 512 bytes does not match.
    for (u32 i = 0; i < m_Size; ++i) bytes[i] = static_cast<char>(i * 13 + (i >> 9));
    m_Bytes = bytes;
    m_Disc.Write("samples.bin", bytes);
    m_Helper.m_pJRAMXferBlockBaseAddress = static_cast<u8*>(TZ_MALLOC(PLATAUDIO_TRANSFER_BLOCK_SIZE, 32, false, "test"));
    m_Helper.m_pDiskCacheBaseAddress = static_cast<u8*>(TZ_MALLOC(PLATAUDIO_TRANSFER_BLOCK_SIZE, 32, false, "test"));
    // Windows start at multiples of 0x20000, so this offset equals none of them and the first
    // callback has to read from the disc.
    m_Helper.m_uCachedDataOffset = 0xFFFFFFFFu;
    m_Helper.m_uFileSize = m_Size;
    PlatAudio::JRAMTransferHelper::m_szFileName = "samples.bin";
    // The callback takes an offset and a length but no object, so it reaches its buffers through
    // this static pointer. It must be set before the first call.
    PlatAudio::JRAMTransferHelper::m_pJRAMHelper = &m_Helper;
  }
  void TearDown() override {
    // SetUp only names the file; the callback opens it when it first needs it. The flag therefore
    // decides whether there is a handle to close.
    if (PlatAudio::JRAMTransferHelper::m_bFileOpened) tzClose(PlatAudio::JRAMTransferHelper::m_pFile);
    PlatAudio::JRAMTransferHelper::m_bFileOpened = false;
    // The helper is a member of the fixture and goes away with it, so the static pointer is
    // cleared before the buffers are freed.
    PlatAudio::JRAMTransferHelper::m_pJRAMHelper = nullptr;
    tzFree(m_Helper.m_pJRAMXferBlockBaseAddress);
    tzFree(m_Helper.m_pDiskCacheBaseAddress);
    PlatAudioTest::TearDown();
  }
  // The offset and length must lie inside the source bytes, as memcmp reads m_Bytes without a
  // bounds check.
  bool Matches(const void* block, u32 offset, u32 length) const {
    return std::memcmp(block, m_Bytes.data() + offset, length) == 0;
  }

  // 0x48000 = 2 * 0x20000 + 0x8000, so the windows start at 0, 0x20000 and 0x40000, and the last
  // one holds 0x8000 bytes.
  static constexpr u32 m_Size = 0x48000u;   // two whole windows and a short one
  std::string m_Bytes;
  PlatAudio::JRAMTransferHelper m_Helper{};
};

TEST_F(TransferTest, AChunkAcrossTwoWindowsReadsBothInOneCall) {
  // The chunk ends at 0x20100: 0x100 bytes come from the first window and 0x100 from the second.
  // The caller gets one continuous block, and the second window is the one left in the cache.
  const void* block = PlatAudio::JRAMTransferHelper::sndPushGroupCallback(0x1FF00, 0x200);
  EXPECT_TRUE(Matches(block, 0x1FF00, 0x200));
  EXPECT_EQ(m_Helper.m_uCachedDataOffset, 0x20000u);
  // A chunk inside the cached window needs no read.
  block = PlatAudio::JRAMTransferHelper::sndPushGroupCallback(0x21000, 0x1000);
  EXPECT_TRUE(Matches(block, 0x21000, 0x1000));
  EXPECT_EQ(m_Helper.m_uCachedDataOffset, 0x20000u);
}

TEST_F(TransferTest, TheLastWindowIsShortAndReadsStopAtTheEndOfTheFile) {
  // The offset 0x47800 rounds down to the window at 0x40000. A full window would run to 0x60000,
  // past the end of the file at 0x48000, so the read has to be cut.
  const void* block = PlatAudio::JRAMTransferHelper::sndPushGroupCallback(m_Size - 0x800, 0x800);
  EXPECT_TRUE(Matches(block, m_Size - 0x800, 0x800));
  EXPECT_EQ(m_Helper.m_uCachedDataOffset, 0x40000u);
  testing::internal::CaptureStderr();
  // Offset 0x68000 lies wholly past the end. The callback must still return a readable block, with
  // zeros in place of samples, and report it.
  block = PlatAudio::JRAMTransferHelper::sndPushGroupCallback(m_Size + 0x20000, 64);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("silent"), std::string::npos);
  EXPECT_EQ(static_cast<const u8*>(block)[0], 0);
}

// ---- conversions and voices -----------------------------------------------------------------------

TEST(PlatAudioLevels, LevelsBecomeTheKitsSevenBitValues) {
  struct Case {
    f32 in;
    u8 volume, pan;
  };
  // Pan maps -1 to 1 onto 0 to 127 by (in + 1) / 2 * 127, so 0.0 gives 63.5, rounded to 64, and
  // 1.5 gives 158.75, rounded to 159. Volume is in * 127: 0.5 gives 64. The upper limits differ:
  // 1.5 stops at 127 as a volume, while 100.0 gives 255 for both.
  const Case cases[] = {{1.5f, 127, 159}, {-0.2f, 0, 51}, {100.0f, 255, 255}, {-1.0f, 0, 0},
                        {0.0f, 0, 64},    {1.0f, 127, 127}, {0.5f, 64, 95}};
  for (const Case& c : cases) {
    EXPECT_EQ(PlatAudio::VolumeTo7Bit(c.in), c.volume) << c.in;
    EXPECT_EQ(PlatAudio::PanTo7Bit(c.in), c.pan) << c.in;
  }
  // -0.5 * 127 = -63.5 rounds to -64, which is 192 as an unsigned byte; unlike VolumeTo7Bit, this
  // conversion does not stop at 0.
  EXPECT_EQ(PlatAudio::LevelTo7Bit(-0.5f), static_cast<u8>(-64)) << "halves round away from zero, kept in 8 bits";
}

TEST_F(PlatAudioTest, AFilterAbove0x3FFFActsAs0x3FFFAndALeftPanIsLeftOnly) {
  PlatAudio::SetupSoundBuffers(m_Project, false);
  ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 0, 1, false));
  // Each call plays the same tone alone and stops it, then mixes a little more before the next, so
  // that the returned outputs can be compared sample by sample.
  auto play = [&](u16 filter, f32 pan) {
    SFXStartInfo info = Start(kLoopTone);
    info.bActivateFilter = true;
    info.filterFreq = filter;
    info.fPan = pan;
    const u32 v = PlatAudio::PlaySFX(info);
    const sonoratest::Output out = Mix(40);
    PlatAudio::StopSFX(v);
    Mix(2);
    return out;
  };
  const sonoratest::Output clamped = play(0x5000, -1.0f);
  const sonoratest::Output strongest = play(0x3FFF, -1.0f);
  EXPECT_EQ(clamped.left, strongest.left);
  // A weaker setting must sound different. Without this check, the equality above would also hold
  // if the filter value were ignored altogether.
  EXPECT_NE(play(0x2000, -1.0f).left, strongest.left);
  EXPECT_EQ(Peak(strongest.right), 0);
  EXPECT_GT(Peak(strongest.left), 0);
  EXPECT_FALSE(PlatAudio::StopSFX(PlatAudio::GetSndIDError()));
}

TEST_F(PlatAudioTest, WithAllSlotsBusyAndEqualStampsTheFirstSlotIsTaken) {
  for (u32 i = 0; i < PLATAUDIO_NUM_EMITTERS; ++i) {
    PlatAudio::InitEmitter(i);
    PlatAudio::gEmitters[i].bInUse = true;
    PlatAudio::gEmitters[i].fTimeStamp = 5.0f;
  }
  // 99 is a value the call should not return, so the check for 0 shows that the index is really
  // written.
  u32 index = 99;
  EXPECT_EQ(PlatAudio::GetFreeEmitter(index), &PlatAudio::gEmitters[0]);
  EXPECT_EQ(index, 0u);
  EXPECT_FALSE(PlatAudio::gEmitters[0].bInUse) << "the taken slot is reset";
  // GetFreeEmitter hands a slot out reset and not marked as in use; claiming it is up to the
  // caller. The test marks slot 0 busy again so that the next search finds no free slot.
  PlatAudio::gEmitters[0].bInUse = true;
  PlatAudio::gEmitters[0].fTimeStamp = 5.0f;
  PlatAudio::gEmitters[7].fTimeStamp = 1.0f;
  EXPECT_EQ(PlatAudio::GetFreeEmitter(index), &PlatAudio::gEmitters[7]) << "otherwise the oldest";
  PlatAudio::gEmitters[7].bInUse = true;
  // Slot 9 keeps its stamp of 5.0, so it wins for being free and not for its age.
  PlatAudio::gEmitters[9].bInUse = false;
  EXPECT_EQ(PlatAudio::GetFreeEmitter(index), &PlatAudio::gEmitters[9]) << "a free slot before any";
  // The pool is static and outlives the test, so busy marks left here would change which slot a
  // later test gets.
  for (u32 i = 0; i < PLATAUDIO_NUM_EMITTERS; ++i) PlatAudio::InitEmitter(i);
}

TEST_F(PlatAudioTest, APoolSlotsEmitterKeepsItsControllersUntilItsReset) {
  PlatAudio::SetupSoundBuffers(m_Project, false);
  ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 0, 1, false));
  u32 index = 0;
  SFXEmitter* slot = PlatAudio::GetFreeEmitter(index);
  // The braces zero every field, so those not set below are zero or null and not leftover stack
  // contents.
  EmitterStartInfo info{};
  info.pSFXEmitter = slot;
  info.uSFXID = kLoopTone;
  info.maxDist = 100.0f;
  info.maxVol = 1.0f;
  info.fVolReverb = 0.5f;
  info.bActivateFilter = true;
  info.filterFreq = 0x1000;
  info.pitch = 0x2000;
  info.bContinuous = true;
  const u32 voice = PlatAudio::Add3DSFXEmitter(info);
  ASSERT_NE(voice, PlatAudio::GetSndIDError());
  EXPECT_TRUE(PlatAudio::IsEmitterActive(slot));
  EXPECT_EQ(PlatAudio::GetEmitterVoiceID(slot), voice);
  ASSERT_NE(slot->pMIDIControllerInfo, nullptr);
  // Reverb, filter and pitch are set above, and three parameters are expected, with reverb first.
  // Its 0.5 becomes 63.5 and is rounded to 64, as in the level conversions.
  ASSERT_EQ(slot->pMIDIControllerInfo->numPara, 3u);
  EXPECT_EQ(slot->pMIDIControllerInfo->paraArray[0].ctrl, SND_CTRL_REVERB);
  EXPECT_EQ(slot->pMIDIControllerInfo->paraArray[0].value, 64);
  EXPECT_EQ(slot->emitter.flags, SND_EMITTER_CONTINUOUS | SND_EMITTER_HARDSTART);
  EXPECT_TRUE(slot->bIsFilterOn);
  EXPECT_TRUE(PlatAudio::RemoveEmitter(index));
  EXPECT_FALSE(PlatAudio::IsEmitterActive(slot));
  // Removing the emitter ends the sound; it takes this separate reset to clear the controller
  // pointer and set the sound type back to 0xFFFFFFFF.
  PlatAudio::InitEmitter(index);
  EXPECT_EQ(slot->pMIDIControllerInfo, nullptr);
  EXPECT_EQ(slot->soundType, 0xFFFFFFFFu);
}

// ---- aux effects, surround and songs ---------------------------------------------------------------

TEST_F(PlatAudioTest, AChorusAfterAReverbIsAloneOnBusA) {
  SND_AUX_REVERBSTD reverb{0, 0.5f, 0.5f, 1.0f, 0.5f, 0.0f, nullptr};
  SND_AUX_CHORUS chorus{0, 10.0f, 2.0f, 300.0f, nullptr};
  ASSERT_TRUE(PlatAudio::SetAuxEffectA(SonoraEffect{SONORA_EFFECT_REVERB, &reverb}, 0));
  ASSERT_TRUE(PlatAudio::SetAuxEffectA(SonoraEffect{SONORA_EFFECT_CHORUS, &chorus}, 0));
  SND_AUX_CALLBACK a = nullptr, b = nullptr;
  void *userA = nullptr, *userB = nullptr;
  ASSERT_TRUE(sndGetAuxProcessingCallbacks(0, &a, &userA, &b, &userB));
  EXPECT_EQ(a, sndAuxCallbackChorus);
  // The bus holds the address of the caller's own record, not a copy, so a record has to stay
  // alive for as long as its effect is processed.
  EXPECT_EQ(userA, &chorus);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(userB, nullptr);
  EXPECT_EQ(PlatAudio::gAuxAEffect, SONORA_EFFECT_CHORUS);
  EXPECT_FALSE(PlatAudio::SetAuxEffectA(SonoraEffect{SONORA_EFFECT_NONE, nullptr}, 0));
  EXPECT_FALSE(PlatAudio::SetAuxEffectA(SonoraEffect{static_cast<SonoraEffectType>(9), &chorus}, 0));
  EXPECT_EQ(PlatAudio::gAuxAEffect, SONORA_EFFECT_CHORUS) << "failed set-ups leave the bus";
  sndAuxCallbackShutdownReverbSTD(&reverb);
  sndAuxCallbackShutdownChorus(&chorus);
}

TEST_F(PlatAudioTest, AnEffectShutDownButStillInstalledProcessesNothing) {
  PlatAudio::SetupSoundBuffers(m_Project, false);
  ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 0, 1, false));
  SND_AUX_DELAY delay{0, {60.0f, 60.0f, 60.0f}, {0.0f, 0.0f, 0.0f}, {100.0f, 100.0f, 100.0f}, nullptr};
  ASSERT_TRUE(PlatAudio::SetAuxEffectA(SonoraEffect{SONORA_EFFECT_DELAY, &delay}, 0));
  SFXStartInfo info = Start(kShortTone);
  info.fVolReverb = 1.0f;
  PlatAudio::PlaySFX(info);
  // The same measurement must give 0 once the effect is shut down, so the dry tone adds nothing to
  // it and the level found here comes from the delay alone.
  EXPECT_GT(Peak(Mix(40).left, 22 * 160), 1000) << "the echo";
  PlatAudio::ShutdownAuxEffects();
  EXPECT_EQ(PlatAudio::gAuxAEffect, SONORA_EFFECT_DELAY) << "the records stay";
  PlatAudio::PlaySFX(info);
  EXPECT_EQ(Peak(Mix(40).left, 22 * 160), 0) << "no echo, and nothing of freed memory";
}

TEST_F(PlatAudioTest, SwitchingToSurroundTwiceTearsDownOnce) {
  ASSERT_TRUE(PlatAudio::ActivateDPL2());
  EXPECT_TRUE(PlatAudio::gUsingDolbyProLogic2);
#if TZ_RELEASE
  EXPECT_TRUE(sndIsInstalled()) << "the release program only sets the flag";
#else
  EXPECT_FALSE(sndIsInstalled()) << "the kit and audio memory are rebuilt";
  EXPECT_FALSE(ARCheckInit());
  // The kit is brought up again so that the second activation has something to tear down; only
  // then does finding it still installed prove that the call left it alone.
  ASSERT_TRUE(PlatAudio::Initialize(true));
#endif
  ASSERT_TRUE(sndIsInstalled());
  ASSERT_TRUE(PlatAudio::ActivateDPL2());
  EXPECT_TRUE(sndIsInstalled());
  ASSERT_TRUE(PlatAudio::DeactivateDPL2());
  EXPECT_FALSE(PlatAudio::gUsingDolbyProLogic2);
}

#if !TZ_RELEASE
TEST_F(PlatAudioTest, ASongsTempoBecomesItsSpeedAndAMissingFileStartsNothing) {
  PlatAudio::SetupSoundBuffers(m_Project, false);
  ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 0, 1, false));
  std::string song = "SSNG";
  // The tag and seven big-endian words make 4 + 7 * 4 = 32 bytes, the size the next test expects
  // for a whole file.
  for (u32 v : {1u, 2u, 100u, 0u, 0xFFFFFFFFu, 1000u, 32u})
    for (int shift = 24; shift >= 0; shift -= 8) song.push_back(static_cast<char>(v >> shift));
  m_Disc.Write("audio/tune.seq", song);
  MidiFileData fast{"audio/tune.seq", kGroupA, nullptr, 2, 0, PLATAUDIO_LEVEL_NOT_GIVEN, 1.5f, false, 0};
  ASSERT_TRUE(PlatAudio::PlayMidiSong(fast, 0));
  EXPECT_TRUE(sndSeqGetValid(fast.seqID));
  // The speed is a fixed-point number with 8 fraction bits: 1.5 * 256 = 0x180, and 1.0 gives 0x100
  // below.
  EXPECT_EQ(sndSeqGetSpeed(fast.seqID), 0x180);
  MidiFileData plain = fast;
  // The copy would otherwise share the first song's buffer, and the two frees at the end would
  // release the same memory twice.
  plain.song_buffer = nullptr;
  plain.seqTempo = 1.0f;
  ASSERT_TRUE(PlatAudio::PlayMidiSong(plain, 0));
  EXPECT_EQ(sndSeqGetSpeed(plain.seqID), 0x100);
  EXPECT_FALSE(PlatAudio::ResumeMidiSong(plain, 0)) << "not paused";
  ASSERT_TRUE(PlatAudio::PauseMidiSong(plain, 0));
  EXPECT_TRUE(PlatAudio::ResumeMidiSong(plain, 0));
  MidiFileData missing{"audio/none.seq", kGroupA, nullptr, 2, 0, PLATAUDIO_LEVEL_NOT_GIVEN, 1.0f, false, 0};
  EXPECT_FALSE(PlatAudio::PlayMidiSong(missing, 0));
  EXPECT_FALSE(PlatAudio::XFadeMidiSong(plain, missing, 500));
  EXPECT_TRUE(PlatAudio::StopMidiSong(fast, 0));
  EXPECT_FALSE(sndSeqGetValid(fast.seqID));
  // The loaded file stays in song_buffer after the song is stopped, and freeing it is left to the
  // caller.
  tzFree(fast.song_buffer);
  tzFree(plain.song_buffer);
}

TEST_F(PlatAudioTest, ASongFileCutShortIsReadNoFurtherThanItGoes) {
  PlatAudio::SetupSoundBuffers(m_Project, false);
  ASSERT_TRUE(PlatAudio::LoadSoundGroup(m_Project, 0, 1, false));
  std::string song = "SSNG";
  for (u32 v : {1u, 2u, 100u, 0u, 0xFFFFFFFFu, 1000u, 32u})
    for (int shift = 24; shift >= 0; shift -= 8) song.push_back(static_cast<char>(v >> shift));
  // Eight bytes keep the tag and the first word only, so the start looks valid while the remaining
  // six words are absent.
  m_Disc.Write("audio/short.seq", song.substr(0, 8));
  m_Disc.Write("audio/whole.seq", song);
  MidiFileData cut{"audio/short.seq", kGroupA, nullptr, 2, 0, PLATAUDIO_LEVEL_NOT_GIVEN, 1.0f, false, 0};
  MidiFileData whole{"audio/whole.seq", kGroupA, nullptr, 2, 0, PLATAUDIO_LEVEL_NOT_GIVEN, 1.0f, false, 0};
  testing::internal::CaptureStderr();
  // The result is not checked: what matters is that the file was loaded at its true size of 8,
  // that no sequence runs and that the refusal was reported.
  PlatAudio::PlayMidiSong(cut, 0);
  std::string report = testing::internal::GetCapturedStderr();
  ASSERT_NE(cut.song_buffer, nullptr) << "the file itself was read";
  EXPECT_EQ(cut.song_size, 8u);
  EXPECT_FALSE(sndSeqGetValid(cut.seqID)) << "nothing plays";
  EXPECT_NE(report.find("song refused"), std::string::npos) << report;

  // The whole song must be playing first, because the cross-fade below needs a running song to
  // fade from.
  ASSERT_TRUE(PlatAudio::PlayMidiSong(whole, 0));
  EXPECT_EQ(whole.song_size, 32u);
  ASSERT_TRUE(sndSeqGetValid(whole.seqID));
  // Nor does a cross-fade start the cut song.
  testing::internal::CaptureStderr();
  PlatAudio::XFadeMidiSong(whole, cut, 0);
  report = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(sndSeqGetValid(cut.seqID));
  EXPECT_NE(report.find("song refused"), std::string::npos) << report;
  tzFree(cut.song_buffer);
  tzFree(whole.song_buffer);
}
#endif

}  // namespace
