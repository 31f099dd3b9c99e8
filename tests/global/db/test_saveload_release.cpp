// The release program's save file over card images: the free-space rule, the
// file a first save makes (the header from the icon cache, the three-word data
// part right after it), a save over a file keeping its header and storing its
// checksum, a round trip into a fresh process, every refusal of a file that
// is not this program's (-1000, the store unchanged, the file kept), the
// error exits (one callback, the card unmounted, a damaged card's file not
// closed), a card that mounts broken, and the identity test.
#include <gtest/gtest.h>

#if TZ_RELEASE

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/global/src/core/checksum.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/endian.h"
#include "engine/global/src/font/localization.h"
#include "engine/lunabox/src/card/memcard.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "global/src/fe/fehelpers.h"
#include "sdk/card/card.h"
#include "sdk/card/card_faults.h"
#include "sdk/dvd/dvd.h"

namespace {

// Size in bytes of the stored payload, which AFirstSave asserts against GetMemoryCardDataSize. Any
// change to what the store serialises has to change this number, and the offsets computed from it
// below move with it.
constexpr u32 kS = 18537;
// Five sectors of 8192 bytes. The header and the data part are rounded up separately: 8256 takes
// two sectors, and 12 + 18537 = 18549 takes three. The file is therefore longer than its content,
// which ends at 8256 + 18549 = 26805.
constexpr u32 kFileBytes = 40960;
// The header's length and the data part's offset are the same number: 64 comment bytes, 6144
// banner bytes and 2048 icon bytes add up to 8256.
constexpr u32 kData = 8256;
// Where the earlier release build and the development program put the data part.
constexpr u32 kOldData = 16384;

// Builds a picture file with a 64-byte header and a byte pattern for its pixels, so tests compare
// card contents from index 64 of the picture on. The header words are big-endian.
std::vector<u8> Picture(u32 pixelBytes, u8 seed) {
  std::vector<u8> file(64 + pixelBytes, 0);
  std::memcpy(file.data(), "MDTP", 4);
  tzWriteBigU32(&file[4], 1);
  tzWriteBigU32(&file[8], 16);
  tzWriteBigU32(&file[16], 32);
  tzWriteBigU32(&file[40], 64);
  // The cast wraps at 256: seed 11 gives 11, 18, 25 and so on. Different seeds make the banner and
  // the icon differ at the same index, so one copied in place of the other is noticed.
  for (u32 i = 0; i < pixelBytes; ++i) file[64 + i] = u8(seed + i * 7);
  return file;
}

void WriteFile(const std::string& path, const std::vector<u8>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<u8> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Serialises the whole store as a save would hold it. Comparing two of these vectors is how the
// tests show that a refused or test-only load left every saved field alone.
std::vector<u8> Payload() {
  std::vector<u8> bytes(GameInfoManager::s_pInstance->GetMemoryCardDataSize(), 0);
  GameInfoManager::s_pInstance->GetMemoryCardData(bytes.data());
  return bytes;
}

// What each completion callback saw, one entry per call in all three vectors. Run checks it and
// then clears it, so a count above one means a single operation reported twice.
struct Results {
  std::vector<s32> calls;
  std::vector<bool> busyAtCall;
  std::vector<int> stateAtCall;
};
Results s_Results;

// Samples the busy flag and the card state inside the callback itself, because a scene may start
// its next operation from there. Reading them afterwards would miss a callback that came before
// the unmount.
void OnDone(s32 result) {
  s_Results.calls.push_back(result);
  s_Results.busyAtCall.push_back(SaveLoad::CardBusy());
  s_Results.stateAtCall.push_back(g_MemCards[0].m_State);
}

// Drives the asynchronous work by polling. The limit of 200 turns an operation that does not
// finish into a failed expectation in Run instead of a hung test.
void Pump() {
  for (int i = 0; i < 200 && SaveLoad::CardBusy(); ++i) SaveLoad::PollDevices();
}

class ReleaseSaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/md_saverel_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_Folder = folder;
    m_Disc = m_Folder + "/disc";
    ASSERT_EQ(system(("mkdir -p " + m_Disc + "/art/fe").c_str()), 0);
    m_Banner = Picture(6144, 11);
    m_Icon = Picture(2048, 99);
    WriteFile(m_Disc + "/art/fe/mc_banner.tpl", m_Banner);
    WriteFile(m_Disc + "/art/fe/mc_icon.tpl", m_Icon);
    // Being static, this is read once per process, before the first test changes the root. Each
    // later test still gets the real original and not an earlier test's deleted folder.
    static const std::string original = DVDGetRoot();
    m_OldDisc = original;
    ASSERT_TRUE(DVDSetRoot(m_Disc.c_str()));
    setenv("XDG_DATA_HOME", (m_Folder + "/data").c_str(), 1);
    ASSERT_TRUE(CARDSetProgramName("saverel_test"));
    CARDFaultReset();
    for (MemCard& card : g_MemCards) card.Unmount();
    if (g_pLocalization == nullptr) tzLocalization::Initialize();
    m_Language = g_pLocalization->m_CurrentLanguage;
    Config::Global().Set(FE_MEMCARD_TITLE_US_KEY, "Matchday US");
    Config::Global().Set(FE_MEMCARD_TITLE_EU_KEY, "Matchday EU");
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    // Zero stands for a run that has not yet made or loaded a header. The icon data is loaded
    // after the disc root, the language and the titles are in place, because the cached header is
    // composed from them.
    SaveLoad::gIconCRC = 0;
    SaveLoad::LoadMemoryCardIconData();
    s_Results = Results();
  }
  void TearDown() override {
    // A test that stopped at a failed ASSERT may leave an operation under way, so it is polled to
    // its end before the buffers it may be using are freed.
    Pump();
    SaveLoad::FreeAllCallbackMemory();
    CARDFaultReset();
    for (MemCard& card : g_MemCards) card.Unmount();
    g_pLocalization->m_CurrentLanguage = m_Language;
    // Teardown also runs when SetUp fails early, in which case the old root was not recorded yet
    // and there is nothing to restore.
    if (!m_OldDisc.empty()) DVDSetRoot(m_OldDisc.c_str());
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    SaveLoad::gIconCRC = 0;
    EXPECT_EQ(system(("rm -rf " + m_Folder).c_str()), 0);
  }

  // One operation to its end: its start result, or its one callback's; the
  // card unmounted and idle, no record open, the buffers freed by the call
  // the scene makes.
  s32 Run(s32 started) {
    // An operation refused at its start is expected to make no callback, so its code is returned
    // directly and the checks below are skipped.
    if (started != 0) return started;
    Pump();
    EXPECT_FALSE(SaveLoad::CardBusy());
    EXPECT_EQ(s_Results.calls.size(), 1u);
    if (!s_Results.calls.empty()) {
      EXPECT_FALSE(s_Results.busyAtCall[0]);
      EXPECT_EQ(s_Results.stateAtCall[0], MemCard::IS_IDLE);
    }
    EXPECT_EQ(g_MemCards[0].m_State, MemCard::IS_IDLE);
    EXPECT_EQ(g_MemCards[0].m_OpenFiles.GetCount(), 0u);
    SaveLoad::FreeAllCallbackMemory();
    EXPECT_EQ(SaveLoad::BuffersInUse(), 0u);
    // A positive 1 marks a callback that did not come. The outcomes the tests expect are zero or a
    // named error code, so the missing call cannot pass for a success.
    const s32 r = s_Results.calls.empty() ? 1 : s_Results.calls.back();
    s_Results = Results();
    return r;
  }
  s32 Save() { return Run(SaveLoad::StartSave(0, &OnDone)); }
  s32 Load(bool perform = true, bool test = false) { return Run(SaveLoad::StartLoad(0, &OnDone, perform, test)); }

  std::string Image() const { return CARDGetImagePath(0); }

  // The save file's bytes and status through the library; its first byte's
  // offset in the image through block.
  bool SaveFile(std::vector<u8>& bytes, CARDStat& stat, u32* block = nullptr) {
    // Reads through the card library and not through SaveLoad, so the checks on the file do not
    // depend on the code under test. A false result means the mount, the open, the status or the
    // start of the read failed.
    MemCard& card = g_MemCards[0];
    // Receives the mount's result through the functor. The initial 1 means still pending, which is
    // what the poll loop waits on.
    struct Mounted {
      long Done(unsigned long, long r, void*) {
        result = r;
        return 0;
      }
      long result = 1;
    } mounted;
    if (card.BeginCardAccess(MemCardFunctor(&mounted, &Mounted::Done)) != 0) return false;
    for (int i = 0; i < 8 && mounted.result == 1; ++i) CARDPoll();
    CARDFileInfo info;
    bool ok = mounted.result == 0 && CARDOpen(0, SAVELOAD_FILE_NAME, &info) == 0;
    if (ok) {
      bytes.assign(u32(info.length), 0);
      ok = CARDGetStatus(0, info.fileNo, &stat) == 0 && CARDReadAsync(&info, bytes.data(), info.length, 0, nullptr) == 0;
      for (int i = 0; i < 8 && CARDIsBusy(); ++i) CARDPoll();
      // The first block's index times the sector size is the file's byte offset in the image,
      // which PokeImage and the refusal test use to edit the file from outside.
      if (block != nullptr) *block = u32(info.iBlock) * CARD_SECTOR_SIZE;
      CARDClose(&info);
    }
    card.Unmount();
    return ok;
  }
  std::vector<u8> SaveFileBytes() {
    std::vector<u8> bytes;
    CARDStat stat;
    EXPECT_TRUE(SaveFile(bytes, stat));
    return bytes;
  }
  u32 FileAt() {
    std::vector<u8> bytes;
    CARDStat stat;
    u32 block = 0;
    EXPECT_TRUE(SaveFile(bytes, stat, &block));
    return block;
  }

  // Overwrites bytes in the image file directly, bypassing the library, so stored checksums are
  // not updated. The image must already exist, since open does not create it, and the rest of it
  // keeps its contents. When FileAt supplies the offset, it has already unmounted the card before
  // this writes.
  void PokeImage(u32 at, const std::vector<u8>& bytes) {
    const int fd = open(Image().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), off_t(at)), ssize_t(bytes.size()));
    close(fd);
  }

  std::string m_Folder, m_Disc, m_OldDisc;
  std::vector<u8> m_Banner, m_Icon;
  tzLocalization::tzLanguage m_Language = tzLocalization::LangEnglish;
};

// ---- the free-space rule ------------------------------------------------------------------

TEST_F(ReleaseSaveTest, TheFreeSpaceRuleCountsBlocksInTheCardsSectors) {
  // The payload is stored behind three words, 12 bytes. 8180 + 12 = 8192 just fills one sector,
  // and with two for the header that makes 3 blocks. One more byte spills into another sector and
  // makes 4.
  EXPECT_EQ(SaveLoad::SaveBlockCount(8180), 3u);
  EXPECT_EQ(SaveLoad::SaveBlockCount(8181), 4u);
  EXPECT_EQ(SaveLoad::SaveBlockCount(kS), 5u);
  EXPECT_EQ(SaveLoad::GetSaveBlockSize(0), 5);
  MemCard& card = g_MemCards[0];
  // The cards are globals shared by all tests, so the information overwritten here is put back at
  // the end.
  const MemCard::CARD_INFO kept = card.m_CardInfo;
  struct Case {
    s32 sector, freeBytes, freeFiles;
    u32 payload;
    bool room;
  };
  const Case cases[] = {
      {8192, 5 * 8192, 1, kS, true},        // exactly the bytes, one entry
      {8192, 5 * 8192 - 1, 1, kS, false},   // a byte short
      {8192, 64 * 8192, 0, kS, false},      // the bytes but no entry
      {8192, 3 * 8192, 1, 8180, true},
      {8192, 3 * 8192, 1, 8181, false},
      {16384, 5 * 16384, 2, kS, true},      // the blocks are counted in the card's sectors
      {16384, 5 * 8192, 2, kS, false},
  };
  // The rule is fed by writing the card information directly, with no mount. In the last case 5 *
  // 8192 = 40960 bytes are only two and a half sectors of 16384, while five are required, so it is
  // refused although the same bytes suffice on a card with 8192-byte sectors.
  for (const Case& c : cases) {
    card.m_CardInfo.SectorSize = c.sector;
    card.m_CardInfo.FreeBytes = c.freeBytes;
    card.m_CardInfo.FreeFiles = c.freeFiles;
    EXPECT_EQ(SaveLoad::HasEnoughFreeSpaceFor(0, c.payload), c.room) << c.sector << " " << c.freeBytes << " " << c.payload;
  }
  // The last case left the sector size at 16384, and the rounding results below hold for 8192. The
  // value 18549 is the payload with its three words, which rounds up to three sectors.
  card.m_CardInfo.SectorSize = 8192;
  const std::pair<u32, u32> aligned[] = {{0, 0}, {1, 8192}, {8192, 8192}, {8193, 16384}, {18549, 24576}};
  for (const auto& a : aligned) EXPECT_EQ(card.AlignBytesToSectorSize(a.first), a.second) << a.first;
  card.m_CardInfo = kept;
}

// ---- the file ----------------------------------------------------------------------------

TEST_F(ReleaseSaveTest, AFirstSaveWritesTheCachedHeaderAndTheThreeWordDataPartAt8256) {
  g_pLocalization->m_CurrentLanguage = tzLocalization::LangFrench;
  // The cache was composed in SetUp with the earlier language, so it has to be rebuilt for the
  // French comment line to reach the file.
  SaveLoad::LoadMemoryCardIconData();
  ASSERT_TRUE(SaveLoad::IconDataCacheGood());
  ASSERT_EQ(GameInfoManager::s_pInstance->GetMemoryCardDataSize(), kS);
  const u32 idBefore = GameInfoManager::s_pInstance->mUserInfo.mSaveID;
  ASSERT_EQ(Save(), 0);
  EXPECT_NE(GameInfoManager::s_pInstance->mUserInfo.mSaveID, idBefore) << "every save draws a new identifier";
  std::vector<u8> file;
  CARDStat stat;
  ASSERT_TRUE(SaveFile(file, stat));
  ASSERT_EQ(file.size(), kFileBytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[0])), "Matchday EU");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[32])), "Fichier de Sauvegarde");
  EXPECT_EQ(std::memcmp(&file[64], &m_Banner[64], 6144), 0);
  EXPECT_EQ(std::memcmp(&file[6208], &m_Icon[64], 2048), 0);
  const u32 headerCRC = tzChecksum32(file.data(), kData);
  // Taken after the save, because saving draws a new identifier into the store. A payload
  // serialised beforehand would not match the file.
  const std::vector<u8> payload = Payload();
  EXPECT_EQ(tzReadBigU32(&file[kData]), kS);
  EXPECT_EQ(tzReadBigU32(&file[kData + 4]), tzChecksum32(payload.data(), kS));
  EXPECT_EQ(tzReadBigU32(&file[kData + 8]), headerCRC);
  EXPECT_EQ(std::memcmp(&file[kData + 12], payload.data(), kS), 0);
  // The 14155 bytes from 26805 to the end of the file must be zero, so no leftover buffer contents
  // reach the card. ASSERT stops at the first bad byte instead of reporting each one.
  for (u32 i = kData + 12 + kS; i < kFileBytes; ++i) ASSERT_EQ(file[i], 0) << i;
  EXPECT_EQ(SaveLoad::gIconCRC, headerCRC);
  EXPECT_EQ(stat.bannerFormat & CARD_STAT_BANNER_MASK, CARD_STAT_BANNER_RGB5A3);
}

TEST_F(ReleaseSaveTest, ASaveOverAFileKeepsItsHeaderAndStoresItsChecksumAlsoAsARunsFirstSave) {
  ASSERT_EQ(Save(), 0);
  // The header the file holds differs from what this run would compose.
  std::vector<u8> comment(32, 0);
  // Only the first 32 bytes of the header change, and the header checksum stored in the file no
  // longer fits them. The next save has to compute it again from the header it finds.
  std::memcpy(comment.data(), "An older title", 14);
  PokeImage(FileAt(), comment);
  const std::vector<u8> before = SaveFileBytes();
  // A new run: nothing made or loaded yet.
  SaveLoad::gIconCRC = 0;
  GameInfoManager::s_pInstance->mUserInfo.mAudioOptions.MusicVolume = 3;
  ASSERT_EQ(Save(), 0);
  const std::vector<u8> after = SaveFileBytes();
  ASSERT_EQ(after.size(), kFileBytes);
  EXPECT_EQ(std::memcmp(before.data(), after.data(), kData), 0) << "nothing below the data part is written";
  EXPECT_EQ(tzReadBigU32(&after[kData + 8]), tzChecksum32(before.data(), kData));
  EXPECT_EQ(SaveLoad::gIconCRC, tzChecksum32(before.data(), kData));
  // A new store replaces the one that was saved, so the volume checked below can only have come
  // from the file.
  GameInfoManager::DestroyInstance();
  GameInfoManager::CreateInstance();
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(GameInfoManager::s_pInstance->mUserInfo.mAudioOptions.MusicVolume, 3);
  // Another card's file, its header unlike the one this run knows: its own
  // checksum is stored, so it loads back.
  std::memcpy(comment.data(), "Another title", 14);
  // The 14 copied bytes include the terminating zero, which covers the final letter of the
  // 14-character title written earlier. Without it the comment would read with a stray e at its
  // end.
  PokeImage(FileAt(), comment);
  const u32 runs = SaveLoad::gIconCRC;
  GameInfoManager::s_pInstance->mUserInfo.mAudioOptions.MusicVolume = 5;
  ASSERT_EQ(Save(), 0);
  const std::vector<u8> other = SaveFileBytes();
  EXPECT_EQ(tzReadBigU32(&other[kData + 8]), tzChecksum32(other.data(), kData));
  EXPECT_EQ(SaveLoad::gIconCRC, runs) << "set once in a run";
  GameInfoManager::DestroyInstance();
  GameInfoManager::CreateInstance();
  // This load succeeds although the file's header differs from the one behind gIconCRC. A header
  // is therefore judged by the checksum stored in its own file and not by the run's value.
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(GameInfoManager::s_pInstance->mUserInfo.mAudioOptions.MusicVolume, 5);
}

TEST_F(ReleaseSaveTest, ARoundTripIntoAFreshProcessGivesThePayloadBackByteForByte) {
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 7;
  GameInfoManager::s_pInstance->mUserInfo.mAudioOptions.SFXVolume = 2;
  ASSERT_EQ(Save(), 0);
  const std::vector<u8> saved = Payload();
  const u32 headerCRC = tzChecksum32(SaveFileBytes().data(), kData);
  // The child gets a copy of this process's memory, including the store and the header checksum,
  // so it must reset both itself to count as a new run. What it does to them leaves the parent's
  // copies alone.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The fresh run: a new store, no header checksum yet.
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    SaveLoad::gIconCRC = 0;
    SaveLoad::LoadMemoryCardIconData();
    int code = 0;
    // If a new store already equalled the saved one, the comparison after the load would prove
    // nothing. The two fields changed before the save are there to make them differ.
    if (Payload() == saved) code |= 1;
    s_Results = Results();
    // Run is not used here, because expectations that fail in the child would not reach the
    // parent's test result. Each failure sets its own bit instead: a failed load that also leaves
    // the wrong payload gives 4 + 8 = 12. All six bits together make 63, which fits an exit
    // status.
    if (SaveLoad::StartLoad(0, &OnDone, true, false) != 0) code |= 2;
    Pump();
    if (s_Results.calls.size() != 1 || s_Results.calls[0] != 0) code |= 4;
    if (Payload() != saved) code |= 8;
    if (SaveLoad::gIconCRC != headerCRC) code |= 16;
    SaveLoad::FreeAllCallbackMemory();
    if (SaveLoad::BuffersInUse() != 0) code |= 32;
    // Leaves without exit handlers or the rest of the test program, which belong to the parent.
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 the store was already the saved one, 2 no start, 4 the load failed, "
                                       "8 another payload, 16 the header checksum not set, 32 buffers kept";
}

TEST_F(ReleaseSaveTest, TheIdentityTestChangesNothingAndTellsASwappedCardsSave) {
  ASSERT_EQ(Save(), 0);
  const std::vector<u8> store = Payload();
  EXPECT_EQ(Load(true, true), 0);
  EXPECT_FALSE(SaveLoad::DidGameIDChange());
  EXPECT_EQ(Payload(), store);
  // Another run's save on the card: another identifier.
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 4;
  // The exclusive or with a nonzero value is sure to give a different identifier. Changing the
  // store instead of the file has the same effect as swapping the card, since the test compares
  // the two.
  GameInfoManager::s_pInstance->mUserInfo.mSaveID ^= 0x5A5A5A5Au;
  const std::vector<u8> changed = Payload();
  EXPECT_EQ(Load(true, true), 0);
  EXPECT_TRUE(SaveLoad::DidGameIDChange());
  EXPECT_EQ(Payload(), changed) << "the test applies nothing";
  // Without performing, the load only opens the file.
  EXPECT_EQ(Load(false, false), 0);
  EXPECT_EQ(Payload(), changed);
}

// ---- refusals ------------------------------------------------------------------------------

// Every case: the load answers -1000, the store and the file stay as they are.
TEST_F(ReleaseSaveTest, FilesThatAreNotThisProgramsValidSaveAreRefusedAndKept) {
  ASSERT_EQ(Save(), 0);
  const u32 at = FileAt();
  const std::vector<u8> image = ReadFile(Image());
  const std::vector<u8> good(image.begin() + at, image.begin() + at + kFileBytes);
  // Makes the store differ from the file, so a refused load that applied the payload anyway would
  // show up in the comparison.
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 9;
  const std::vector<u8> store = Payload();

  // Flips one bit, so the byte is certain to change. For the size word the low byte 0x69 becomes
  // 0x49, and 18537 reads as 18505.
  auto flipped = [&](u32 offset) {
    std::vector<u8> f = good;
    f[offset] ^= 0x20;
    return f;
  };
  // The earlier layout: the data part at 16384 (two words and the
  // development payload, or the earlier release build's two words and payload).
  auto oldLayout = [&](u32 size) {
    // Keeps the valid header and clears everything behind it, so the size word at 8256 reads zero.
    // The old data part gets a correct size and checksum of its own, which leaves its position and
    // layout as the reason for the refusal.
    std::vector<u8> f = good;
    std::fill(f.begin() + kData, f.end(), 0);
    std::vector<u8> payload(size, 0x33);
    if (size == kS) payload.assign(good.begin() + kData + 12, good.begin() + kData + 12 + kS);
    tzWriteBigU32(&f[kOldData], size);
    tzWriteBigU32(&f[kOldData + 4], tzChecksum32(payload.data(), size));
    std::memcpy(&f[kOldData + 8], payload.data(), size);
    return f;
  };
  struct Case {
    const char* what;
    std::vector<u8> file;
  };
  const std::vector<Case> cases = {
      {"a comment byte", flipped(5)},
      {"a banner byte", flipped(64 + 100)},
      {"an icon byte", flipped(6208 + 2047)},
      {"the size word", flipped(kData + 3)},
      {"the payload checksum", flipped(kData + 4)},
      {"the header checksum", flipped(kData + 11)},
      {"the payload's first byte", flipped(kData + 12)},
      {"the payload's last byte", flipped(kData + 12 + kS - 1)},
      {"a development file", oldLayout(18178)},
      {"the earlier release file", oldLayout(kS)},
  };
  // Each case starts again from the good image, so the damage does not add up. Comparing the whole
  // image afterwards also catches writes outside the file, such as a deleted directory entry.
  for (const Case& c : cases) {
    std::vector<u8> changed = image;
    std::memcpy(&changed[at], c.file.data(), kFileBytes);
    WriteFile(Image(), changed);
    EXPECT_EQ(Load(), SAVELOAD_RESULT_NOT_OUR_SAVE) << c.what;
    EXPECT_EQ(Payload(), store) << c.what;
    EXPECT_EQ(ReadFile(Image()), changed) << c.what;
  }
  // With the untouched image back the same load succeeds, which shows that the refusals came from
  // the changes and not from the way the image is rewritten.
  WriteFile(Image(), image);
  EXPECT_EQ(Load(), 0);
}

TEST_F(ReleaseSaveTest, APaletteBannerIsRefusedByLoadAndSave) {
  ASSERT_EQ(Save(), 0);
  MemCard& card = g_MemCards[0];
  struct Mounted {
    long Done(unsigned long, long r, void*) {
      result = r;
      return 0;
    }
    long result = 1;
  } mounted;
  ASSERT_EQ(card.BeginCardAccess(MemCardFunctor(&mounted, &Mounted::Done)), 0);
  for (int i = 0; i < 8 && mounted.result == 1; ++i) CARDPoll();
  CARDFileInfo info;
  ASSERT_EQ(CARDOpen(0, SAVELOAD_FILE_NAME, &info), 0);
  CARDStat stat;
  ASSERT_EQ(CARDGetStatus(0, info.fileNo, &stat), 0);
  // Changes only the banner format bits of the file's status and keeps the others. The file's
  // contents and their checksums stay valid, so the refusal has to come from the status.
  stat.bannerFormat = u8((stat.bannerFormat & ~CARD_STAT_BANNER_MASK) | CARD_STAT_BANNER_C8);
  ASSERT_EQ(CARDSetStatusAsync(0, info.fileNo, &stat, nullptr), 0);
  for (int i = 0; i < 8 && CARDIsBusy(); ++i) CARDPoll();
  CARDClose(&info);
  card.Unmount();
  const std::vector<u8> store = Payload();
  // Read after the status change and the unmount, so the later comparison covers only what the
  // refused load and save might write.
  const std::vector<u8> image = ReadFile(Image());
  EXPECT_EQ(Load(), SAVELOAD_RESULT_NOT_OUR_SAVE);
  EXPECT_EQ(Payload(), store);
  EXPECT_EQ(Save(), SAVELOAD_RESULT_NOT_OUR_SAVE);
  EXPECT_EQ(ReadFile(Image()), image) << "nothing written";
}

TEST_F(ReleaseSaveTest, AMissingOrShortPictureFailsAFirstSaveNamingTheFile) {
  for (const char* broken : {"mc_banner.tpl", "mc_icon.tpl"}) {
    // Without an image there is no file whose header could be kept, so the save needs the cached
    // pictures and their absence matters.
    unlink(Image().c_str());
    const std::string path = m_Disc + "/art/fe/" + broken;
    for (bool missing : {true, false}) {
      if (missing) unlink(path.c_str());
      else WriteFile(path, std::vector<u8>(Picture(64, 1)));   // pixels far fewer than the picture needs
      SaveLoad::LoadMemoryCardIconData();
      EXPECT_FALSE(SaveLoad::IconDataCacheGood()) << broken << " " << missing;
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const s32 r = Save();
      const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_EQ(r, SAVELOAD_RESULT_BAD_PICTURE) << broken << " " << missing;
      // The fourth character tells the two names apart, b for the banner and i for the icon. The
      // message may go to either stream, so both are searched, and the search respects the
      // differing capitals.
      EXPECT_NE(said.find(std::string("MC_") + (broken[3] == 'b' ? "Banner" : "icon")), std::string::npos) << said;
      std::vector<u8> bytes;
      CARDStat stat;
      EXPECT_FALSE(SaveFile(bytes, stat)) << "no file is made without the pictures";
      unlink(Image().c_str());
    }
    // Restores this picture before the other one is broken, so each round fails for a single cause
    // and the final save has both.
    WriteFile(path, broken[3] == 'b' ? m_Banner : m_Icon);
  }
  SaveLoad::LoadMemoryCardIconData();
  EXPECT_EQ(Save(), 0);
}

// ---- error exits ---------------------------------------------------------------------------

TEST_F(ReleaseSaveTest, ACardPulledAtEveryStepEndsWithOneCallbackAndTheCardUnmounted) {
  for (bool existing : {false, true}) {
    unlink(Image().c_str());
    CARDFaultReset();
    if (existing) {
      ASSERT_EQ(Save(), 0);
    }
    const std::vector<u8> image = existing ? ReadFile(Image()) : std::vector<u8>();
    CARDFaultReset();
    ASSERT_EQ(Save(), 0);
    // A save without faults tells how many card operations there are, and so how many places to
    // pull the card. It has to start from the same state as the faulted saves, since creating a
    // file and writing over one are different sequences.
    const u32 steps = CARDFaultOperationCount();
    ASSERT_GT(steps, 8u);
    for (u32 k = 0; k < steps; ++k) {
      // Puts the starting state back each time, so that step k means the same operation as in the
      // measured save.
      if (existing) WriteFile(Image(), image);
      else unlink(Image().c_str());
      CARDFaultReset();
      CARDFaultPullAt(0, s32(k));
      const s32 r = Run(SaveLoad::StartSave(0, &OnDone));
      CARDFaultInsert(0);
      const s32 load = Load();
      // A pull may come too late to matter, and a save that reports success must then load. After
      // a failed one the card may hold the old save, no file or a partly written one, and the load
      // has to recognise whichever it is.
      if (r == 0) {
        EXPECT_EQ(load, 0) << k;
      } else {
        EXPECT_TRUE(load == 0 || load == CARD_RESULT_NOFILE || load == SAVELOAD_RESULT_NOT_OUR_SAVE) << k << " " << load;
      }
    }
    // The loads too.
    CARDFaultReset();
    ASSERT_EQ(Save(), 0);
    CARDFaultReset();
    ASSERT_EQ(Load(), 0);
    const u32 loadSteps = CARDFaultOperationCount();
    for (u32 k = 0; k < loadSteps; ++k) {
      CARDFaultReset();
      CARDFaultPullAt(0, s32(k));
      const s32 r = Run(SaveLoad::StartLoad(0, &OnDone, true, false));
      EXPECT_NE(r, SAVELOAD_RESULT_NOT_OUR_SAVE) << "a pulled card is not a corrupted save " << k;
    }
  }
}

TEST_F(ReleaseSaveTest, ADamagedCardsWriteClosesNothingAndSixteenOfThemKeepNoRecord) {
  ASSERT_EQ(Save(), 0);
  CARDFaultReset();
  ASSERT_EQ(Save(), 0);
  // The loop keeps the last finished write, because later matches overwrite earlier ones. The
  // position comes from a save over an existing file, which is also what each failing save below
  // does, so the index stays valid.
  s32 write = -1;
  for (u32 k = 0; k < CARDFaultOperationCount(); ++k) {
    CARDOperation op;
    ASSERT_TRUE(CARDFaultOperation(k, &op));
    if (std::strcmp(op.name, "WriteAsync.done") == 0) write = s32(k);
  }
  ASSERT_GE(write, 0);
  // Seventeen is one more than the sixteen in the test's name, so records left behind by failed
  // saves would add up past that number. Run also checks after each save that none is open.
  for (int i = 0; i < 17; ++i) {
    CARDFaultReset();
    CARDFaultFailAt(0, write);
    ASSERT_EQ(Save(), CARD_RESULT_IOERROR) << i;
    // The search starts at the failed write, so only what follows the error is checked.
    for (u32 k = u32(write); k < CARDFaultOperationCount(); ++k) {
      CARDOperation op;
      ASSERT_TRUE(CARDFaultOperation(k, &op));
      EXPECT_STRNE(op.name, "Close") << "the file of a damaged card is not closed";
    }
  }
  CARDFaultReset();
  EXPECT_EQ(Save(), 0);
  EXPECT_EQ(Load(), 0);
}

TEST_F(ReleaseSaveTest, CardFaultsReportTheirCodes) {
  CARDFaultSetFull(0, true);
  EXPECT_EQ(Save(), CARD_RESULT_INSSPACE);
  CARDFaultReset();
  CARDFaultPull(0);
  EXPECT_EQ(Save(), CARD_RESULT_NOCARD);
  EXPECT_EQ(Load(), CARD_RESULT_NOCARD);
  CARDFaultReset();
  CARDFaultSetWrongDevice(0, true);
  EXPECT_EQ(Save(), CARD_RESULT_WRONGDEVICE);
  CARDFaultReset();
  EXPECT_EQ(Load(), CARD_RESULT_NOFILE);
  EXPECT_EQ(Run(SaveLoad::StartFileExistsCheck(0, &OnDone)), CARD_RESULT_NOFILE);
  // One operation at a time.
  ASSERT_EQ(SaveLoad::StartSave(0, &OnDone), 0);
  // The second start is turned down at once. Run(0) then carries the first save to its end and
  // expects exactly one callback, which shows that the refused load neither disturbed it nor
  // reported through OnDone.
  EXPECT_EQ(SaveLoad::StartLoad(0, &OnDone, true, false), MEMCARD_RESULT_WRONG_STATE);
  EXPECT_EQ(Run(0), 0);
}

TEST_F(ReleaseSaveTest, ABrokenMountIsCheckedThenMountedAndAnotherRegionsCardIsReported) {
  ASSERT_EQ(Save(), 0);
  CARDFaultSetMountResult(0, CARD_RESULT_BROKEN);
  EXPECT_EQ(Load(), 0) << "the platform's check repairs the card";
  bool checked = false;
  for (u32 k = 0; k < CARDFaultOperationCount(); ++k) {
    CARDOperation op;
    ASSERT_TRUE(CARDFaultOperation(k, &op));
    if (std::strcmp(op.name, "CheckAsync") == 0) checked = true;
  }
  EXPECT_TRUE(checked);
  // The mount result is set again before each operation that should meet it. The load of the
  // damaged image below, after the last one set, has to report that image's own state.
  CARDFaultSetMountResult(0, CARD_RESULT_BROKEN);
  EXPECT_EQ(Save(), 0);
  CARDFaultSetMountResult(0, CARD_RESULT_ENCODING);
  EXPECT_EQ(Save(), CARD_RESULT_ENCODING);
  CARDFaultSetMountResult(0, CARD_RESULT_ENCODING);
  EXPECT_EQ(Load(), CARD_RESULT_ENCODING);
  // A damaged file system stays broken: the check fails.
  std::vector<u8> image = ReadFile(Image());
  // Inverting the byte makes sure it changes. This damage is in the image itself, unlike the mount
  // results injected above, so the check cannot clear it. Formatting makes the card usable again
  // but removes the save, hence the missing file in the last load.
  image[100] ^= 0xFF;
  WriteFile(Image(), image);
  EXPECT_EQ(Load(), CARD_RESULT_BROKEN);
  EXPECT_EQ(Run(SaveLoad::StartFormat(0, &OnDone)), 0);
  EXPECT_EQ(Load(), CARD_RESULT_NOFILE);
}

}  // namespace

#endif
