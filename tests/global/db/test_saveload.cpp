// The save file and its five operations over card images: the file a first
// save makes, a round trip, every corrupted byte of the data part refused with
// nothing changed, a card pulled (and a process killed) at every step, the
// card's faults, the loads' flags and the identity test, and the flow's
// one-callback, one-operation rules.  The development program's file; the
// release program's is test_saveload_release.cpp.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/global/src/core/checksum.h"
#include "engine/global/src/core/endian.h"
#include "engine/lunabox/src/card/memcard.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "sdk/card/card.h"
#include "sdk/card/card_faults.h"
#include "sdk/dvd/dvd.h"

#if !TZ_RELEASE
namespace {

constexpr u32 kS = 18178;
// The payload size of the release build, used to imitate its save.
constexpr u32 kOtherS = 18537;
// Five blocks of 8192 bytes. The data part ends at 16384 + 8 + 18178 = 34570, which four blocks,
// 32768 bytes, could not hold.
constexpr u32 kFileBytes = 40960;
// The data part starts on a block boundary, after two blocks for the title and pictures, so it can
// be written without touching them.
constexpr u32 kData = 16384;

// ---- fixtures ---------------------------------------------------------------------------

// A picture file of the disc: the offset chain to pixels of the given bytes.
std::vector<u8> Picture(u32 pixelBytes, u8 seed) {
  // The first 64 bytes hold the offset chain and the pixels follow. The reader goes from the word
  // at 8 to the table at 16, from there to the image header at 32, and finds the pixel offset in
  // that header's word at 8, byte 40 of the file.
  std::vector<u8> file(64 + pixelBytes, 0);
  std::memcpy(file.data(), "MDTP", 4);
  tzWriteBigU32(&file[4], 1);
  tzWriteBigU32(&file[8], 16);    // the image table
  tzWriteBigU32(&file[16], 32);   // the first image's header
  tzWriteBigU32(&file[40], 64);   // its pixels
  // The seed makes the banner and the icon start differently, so exchanging them in the save file
  // would be noticed.
  for (u32 i = 0; i < pixelBytes; ++i) file[64 + i] = u8(seed + i * 7);
  return file;
}

void WriteFile(const std::string& path, const std::vector<u8>& bytes) {
  // The old content is dropped first, so a shorter file leaves no tail of the longer one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as empty, with no error of its own.
std::vector<u8> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Works on the shared store, the one the save and load operations use, so a payload taken before
// and after an operation shows what it changed.
std::vector<u8> Payload() {
  std::vector<u8> bytes(GameInfoManager::s_pInstance->GetMemoryCardDataSize(), 0);
  GameInfoManager::s_pInstance->GetMemoryCardData(bytes.data());
  return bytes;
}

// One entry per callback in each list, so the number of calls can be checked as well as their
// results.
struct Results {
  std::vector<s32> calls;
  std::vector<bool> busyAtCall;
  std::vector<int> stateAtCall;
};
// The callback is a plain function with no context argument, so it leaves what it saw here. Tests
// clear it between operations.
Results s_Results;

void OnDone(s32 result) {
  s_Results.calls.push_back(result);
  // The busy flag and the card state are recorded during the callback, since a look afterwards
  // could not tell whether the operation had ended before it reported.
  s_Results.busyAtCall.push_back(SaveLoad::CardBusy());
  s_Results.stateAtCall.push_back(g_MemCards[0].m_State);
}

// Polls the devices as the frames do, until the operation is over.
void Pump() {
  // The limit of 200 rounds turns an operation that never ends into a failed expectation instead
  // of a hanging test.
  for (int i = 0; i < 200 && SaveLoad::CardBusy(); ++i) SaveLoad::PollDevices();
}

class SaveLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the final X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char folder[] = "/tmp/md_saveload_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_Folder = folder;
    m_Disc = m_Folder + "/disc";
    ASSERT_EQ(system(("mkdir -p " + m_Disc + "/art/fe").c_str()), 0);
    m_Banner = Picture(6144, 11);
    m_Icon = Picture(2048, 99);
    WriteFile(m_Disc + "/art/fe/mc_banner.tpl", m_Banner);
    WriteFile(m_Disc + "/art/fe/mc_icon.tpl", m_Icon);
    // The disc files sit under their normalised (lower-case) names.
    static const std::string original = DVDGetRoot();
    m_OldDisc = original;
    ASSERT_TRUE(DVDSetRoot(m_Disc.c_str()));
    // The card folder is formed from this directory and the program name, so it is set before the
    // name is chosen. Each test thereby gets cards of its own.
    setenv("XDG_DATA_HOME", (m_Folder + "/data").c_str(), 1);
    ASSERT_TRUE(CARDSetProgramName("saveload_test"));
    CARDFaultReset();
    // Mounts left by an earlier test are ended before the store is replaced and the new cards are
    // used.
    for (MemCard& card : g_MemCards) card.Unmount();
    // A new store brings back the defaults, so no test depends on what the one before it loaded.
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    s_Results = Results();
  }
  void TearDown() override {
    // An operation that a failed test left running is brought to its end before the cards and
    // files it uses go away.
    Pump();
    CARDFaultReset();
    for (MemCard& card : g_MemCards) card.Unmount();
    if (!m_OldDisc.empty()) DVDSetRoot(m_OldDisc.c_str());
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    EXPECT_EQ(system(("rm -rf " + m_Folder).c_str()), 0);
  }

  // Runs one operation to its end; returns its start result, or its one
  // callback's result when it started.
  s32 Run(s32 started) {
    // A start that fails gives its code at once and no callback follows, so there is nothing to
    // wait for.
    if (started != 0) return started;
    Pump();
    EXPECT_FALSE(SaveLoad::CardBusy());
    EXPECT_EQ(s_Results.calls.size(), 1u);
    // Every operation, failed ones included, must have given back its buffers, closed its files
    // and returned the card to idle; otherwise the next start in the same test would not begin
    // from a clean state.
    EXPECT_EQ(SaveLoad::BuffersInUse(), 0u);
    EXPECT_EQ(g_MemCards[0].m_State, MemCard::IS_IDLE);
    EXPECT_EQ(g_MemCards[0].m_OpenFiles.GetCount(), 0u);
    // The 1 stands for a callback that never came; success is 0 and the tests look for the named
    // error codes.
    const s32 r = s_Results.calls.empty() ? 1 : s_Results.calls.back();
    s_Results = Results();
    return r;
  }
  s32 Save() { return Run(SaveLoad::StartSave(0, &OnDone)); }
  // The two flags are whether the data is read and applied, and whether the save's identity is
  // tested instead.
  s32 Load(bool perform = true, bool test = false) { return Run(SaveLoad::StartLoad(0, &OnDone, perform, test)); }

  std::string Image() const { return CARDGetImagePath(0); }

  // The save file's bytes and status, read through the library; the file's
  // first block's byte offset in the image through block.
  bool SaveFile(std::vector<u8>& bytes, CARDStat& stat, u32* block = nullptr) {
    // This goes around the save operations and reads the file through the card library, so what
    // was written is judged independently of the code that loads it.
    MemCard& card = g_MemCards[0];
    struct Mounted {
      long Done(unsigned long, long r, void*) {
        result = r;
        return 0;
      }
      // 1 marks a mount that has not reported yet, and the wait below ends when the callback
      // replaces it.
      long result = 1;
    } mounted;
    if (card.BeginCardAccess(MemCardFunctor(&mounted, &Mounted::Done)) != 0) return false;
    for (int i = 0; i < 8 && mounted.result == 1; ++i) CARDPoll();
    CARDFileInfo info;
    bool ok = mounted.result == 0 && CARDOpen(0, SAVELOAD_FILE_NAME, &info) == 0;
    if (ok) {
      // The buffer gets its full size before the read starts and stays in place while the polls
      // complete it.
      bytes.assign(u32(info.length), 0);
      ok = CARDGetStatus(0, info.fileNo, &stat) == 0 && CARDReadAsync(&info, bytes.data(), info.length, 0, nullptr) == 0;
      for (int i = 0; i < 8 && CARDIsBusy(); ++i) CARDPoll();
      // The file's first block times the sector size gives its byte position in the image, which
      // the corruption tests add to an offset within the file.
      if (block != nullptr) *block = u32(info.iBlock) * CARD_SECTOR_SIZE;
      CARDClose(&info);
    }
    // Done after a failure as well, since the save operations need the card unmounted when they
    // start.
    card.Unmount();
    return ok;
  }

  // Changes one byte of the image file in place.
  void Poke(u32 at, u8 value) {
    // Opened without truncation and written at one position, so the rest of the image keeps its
    // bytes.
    const int fd = open(Image().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, &value, 1, off_t(at)), 1);
    close(fd);
  }

  std::string m_Folder, m_Disc, m_OldDisc;
  std::vector<u8> m_Banner, m_Icon;
};

// ---- the file ----------------------------------------------------------------------------

TEST_F(SaveLoadTest, AFirstSaveMakesTheFiveBlockFile) {
  EXPECT_EQ(SaveLoad::GetSaveBlockSize(0), 5);
  ASSERT_EQ(GameInfoManager::s_pInstance->GetMemoryCardDataSize(), kS);
  ASSERT_EQ(Save(), 0);
  std::vector<u8> file;
  CARDStat stat;
  ASSERT_TRUE(SaveFile(file, stat));
  ASSERT_EQ(file.size(), kFileBytes);
  // The string stops at the first zero byte; its 13 characters are why the loop below starts at 13
  // to check that the title field is filled with zeroes up to 64.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), "Vantor Soccer");
  for (u32 i = 13; i < 64; ++i) ASSERT_EQ(file[i], 0) << i;
  // The file's own pixels start at 64 too, but only because the picture's offset chain takes 64
  // bytes; the two values are unrelated.
  EXPECT_EQ(std::memcmp(&file[64], &m_Banner[64], 6144), 0);
  // The icon follows the banner at 64 + 6144 = 6208 and ends at 8256, where the zero filling
  // begins.
  EXPECT_EQ(std::memcmp(&file[6208], &m_Icon[64], 2048), 0);
  for (u32 i = 8256; i < kData; ++i) ASSERT_EQ(file[i], 0) << i;
  EXPECT_EQ(tzReadBigU32(&file[kData]), kS);
  const std::vector<u8> payload = Payload();
  // The checksum covers the payload alone, not the size word before it.
  EXPECT_EQ(tzReadBigU32(&file[kData + 4]), tzChecksum32(payload.data(), kS));
  EXPECT_EQ(std::memcmp(&file[kData + 8], payload.data(), kS), 0);
  for (u32 i = kData + 8 + kS; i < kFileBytes; ++i) ASSERT_EQ(file[i], 0) << i;
  EXPECT_EQ(stat.bannerFormat, CARD_STAT_BANNER_RGB5A3);
  EXPECT_EQ(stat.iconFormat, 2);
  EXPECT_EQ(stat.iconSpeed, 3);
  // The title's and the icon's positions are offsets within the file, matching the layout checked
  // above.
  EXPECT_EQ(stat.commentAddr, 0u);
  EXPECT_EQ(stat.iconAddr, 64u);
  EXPECT_EQ(stat.length, kFileBytes);
}

TEST_F(SaveLoadTest, AFreshStoreLoadsThePayloadAndASecondSaveWritesOnlyTheData) {
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 77;
  ASSERT_EQ(Save(), 0);
  const std::vector<u8> saved = Payload();
  std::vector<u8> first;
  CARDStat firstStat;
  ASSERT_TRUE(SaveFile(first, firstStat));

  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 78;
  // Clears the list of operations, so the names collected below belong to the second save only.
  CARDFaultReset();
  ASSERT_EQ(Save(), 0);
  std::vector<std::string> ops;
  for (u32 i = 0; i < CARDFaultOperationCount(); ++i) {
    CARDOperation op;
    ASSERT_TRUE(CARDFaultOperation(i, &op));
    ops.push_back(op.name);
  }
  for (const char* never : {"CreateAsync", "SetStatusAsync", "DeleteAsync", "FormatAsync"})
    EXPECT_EQ(std::count(ops.begin(), ops.end(), never), 0) << never;
  // The header is not written again, so an interruption of a later save cannot damage the title
  // and pictures.
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "WriteAsync"), 1);
  std::vector<u8> second;
  CARDStat secondStat;
  ASSERT_TRUE(SaveFile(second, secondStat));
  EXPECT_EQ(std::memcmp(first.data(), second.data(), kData), 0);
  EXPECT_NE(std::memcmp(&first[kData], &second[kData], kFileBytes - kData), 0);
  // The status was not set again, so its time is still that of the first save.
  EXPECT_EQ(firstStat.time, secondStat.time);

  // A new store (as a new process has) takes the second save byte for byte.
  const std::vector<u8> latest = Payload();
  GameInfoManager::DestroyInstance();
  GameInfoManager::CreateInstance();
  ASSERT_TRUE(CARDSetProgramName("saveload_test"));
  // The fresh store must differ before the load; otherwise equal payloads afterwards would prove
  // nothing.
  ASSERT_NE(Payload(), latest);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Payload(), latest);
  // It must also differ from the first save, which shows that the second one replaced it.
  EXPECT_NE(Payload(), saved);
}

// ---- corruption --------------------------------------------------------------------------

TEST_F(SaveLoadTest, EveryChangedByteOfTheDataIsRefusedAndChangesNothing) {
  ASSERT_EQ(Save(), 0);
  std::vector<u8> file;
  CARDStat stat;
  u32 block = 0;
  ASSERT_TRUE(SaveFile(file, stat, &block));
  // A fresh store holds other values than the save, so a refused load that still copied something
  // would show.
  GameInfoManager::DestroyInstance();
  GameInfoManager::CreateInstance();
  const std::vector<u8> before = Payload();
  const std::vector<u8> image = ReadFile(Image());
  // The range is the size word, the checksum and the whole payload: 8 + 18178 bytes. The padding
  // behind it has no such protection and is left to the next test.
  for (u32 at = kData; at < kData + 8 + kS; ++at) {
    const u8 original = file[at];
    // Each of the four differs from the original whatever its value: the lowest bit, the highest
    // bit, all bits, and an addition that wraps within the byte.
    const u8 values[] = {u8(original ^ 0x01), u8(original ^ 0x80), u8(~original), u8(original + 0x33)};
    // All four values are tried for the eight bytes of size and checksum and at every 89th offset;
    // elsewhere one changed bit has to do, which keeps the number of loads near one per byte.
    const int tries = (at - kData) % 89 == 0 || at < kData + 8 ? 4 : 1;
    for (int v = 0; v < tries; ++v) {
      Poke(block + at, values[v]);
      const s32 r = Load();
      ASSERT_EQ(r, SAVELOAD_RESULT_NOT_OUR_SAVE) << "offset " << at << " value " << int(values[v]);
    }
    // Put back before the next offset, so there is only one changed byte at a time.
    Poke(block + at, original);
  }
  EXPECT_EQ(Payload(), before);
  // The image ends as it began, so the refused loads wrote nothing to the card.
  EXPECT_EQ(ReadFile(Image()), image);
  // The restored file loads again, so each refusal came from the changed byte and not from a card
  // left unusable.
  ASSERT_EQ(Load(), 0);
}

TEST_F(SaveLoadTest, HeaderAndPaddingBytesDoNotMatterButTheSystemAreaDoes) {
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 5;
  ASSERT_EQ(Save(), 0);
  const std::vector<u8> saved = Payload();
  std::vector<u8> file;
  CARDStat stat;
  u32 block = 0;
  ASSERT_TRUE(SaveFile(file, stat, &block));
  // One position in each part without a checksum: title, title filling, banner, icon, header
  // filling, and the padding after the payload up to the last byte. The changes are not undone, so
  // they add up over the loop.
  for (u32 at : {3u, 40u, 100u, 6300u, 9000u, kData + 8 + kS + 3, kFileBytes - 1}) {
    // A fresh store for each position; otherwise the payload from the load before would satisfy
    // the comparison.
    GameInfoManager::DestroyInstance();
    GameInfoManager::CreateInstance();
    Poke(block + at, u8(file[at] ^ 0x5A));
    ASSERT_EQ(Load(), 0) << at;
    EXPECT_EQ(Payload(), saved) << at;
  }
  // The directory (the system area) is checksummed: a changed byte mounts -6.
  const std::vector<u8> image = ReadFile(Image());
  Poke(200, u8(image[200] ^ 1));
  EXPECT_EQ(Load(), CARD_RESULT_BROKEN);
  // A shortened image file is reported the same way as a changed directory byte, by the load and
  // by the existence check.
  std::vector<u8> truncated(image.begin(), image.begin() + 100000);
  WriteFile(Image(), truncated);
  EXPECT_EQ(Load(), CARD_RESULT_BROKEN);
  EXPECT_EQ(Run(SaveLoad::StartFileExistsCheck(0, &OnDone)), CARD_RESULT_BROKEN);
  // A format repairs the card, and leaves it without the save.
  EXPECT_EQ(Run(SaveLoad::StartFormat(0, &OnDone)), 0);
  EXPECT_EQ(Load(), CARD_RESULT_NOFILE);
}

TEST_F(SaveLoadTest, TheOtherProgramsSaveIsRefusedAndLeftAlone) {
  ASSERT_EQ(Save(), 0);
  std::vector<u8> file;
  CARDStat stat;
  u32 block = 0;
  ASSERT_TRUE(SaveFile(file, stat, &block));
  // The other program writes its own size and a checksum over its own payload.
  std::vector<u8> image = ReadFile(Image());
  u8* data = &image[block + kData];
  tzWriteBigU32(data, kOtherS);
  // The checksum is right for the other size, so the save is consistent in itself and only its
  // size gives it away. Its end at 16384 + 8 + 18537 = 34929 still fits the five blocks.
  tzWriteBigU32(data + 4, tzChecksum32(data + 8, kOtherS));
  // The image's own checksum covers only the system area: the data part is
  // ours to change here.
  WriteFile(Image(), image);
  const std::vector<u8> before = Payload();
  EXPECT_EQ(Load(), SAVELOAD_RESULT_NOT_OUR_SAVE);
  EXPECT_EQ(Payload(), before);
  EXPECT_EQ(ReadFile(Image()), image);
  // Its header is like ours, so a save writes this program's data over it
  // (the scene asks the player first); the load then takes it.
  EXPECT_EQ(Save(), 0);
  EXPECT_EQ(Load(), 0);
}

// ---- pulled cards and killed processes ------------------------------------------------------

TEST_F(SaveLoadTest, ACardPulledAtEveryStepOfAFirstSaveLeavesNoSaveOrAHalfMadeFile) {
  CARDFaultReset();
  // A run without faults counts the card operations, and each of them is then a point at which the
  // card is pulled.
  ASSERT_EQ(Save(), 0);
  const u32 steps = CARDFaultOperationCount();
  ASSERT_GT(steps, 10u);
  for (u32 k = 0; k < steps; ++k) {
    // Without the image file the next save meets a new card, so each round is a first save again.
    unlink(Image().c_str());
    CARDFaultReset();
    CARDFaultPullAt(0, s32(k));
    // An early pull can make the start itself fail, in which case no callback may be expected.
    const s32 started = SaveLoad::StartSave(0, &OnDone);
    s32 r = started;
    if (started == 0) {
      Pump();
      ASSERT_EQ(s_Results.calls.size(), 1u) << k;
      r = s_Results.calls[0];
      EXPECT_FALSE(s_Results.busyAtCall[0]);
      EXPECT_EQ(s_Results.stateAtCall[0], MemCard::IS_IDLE);
      s_Results = Results();
    }
    EXPECT_EQ(SaveLoad::BuffersInUse(), 0u) << k;
    EXPECT_EQ(g_MemCards[0].m_State, MemCard::IS_IDLE) << k;
    EXPECT_EQ(g_MemCards[0].m_OpenFiles.GetCount(), 0u) << k;
    CARDFaultInsert(0);
    const s32 load = Load();
    // A save that reported success must load. After a reported failure, the card may hold no file
    // or one that is refused, but not one that loads.
    if (r == 0) {
      EXPECT_EQ(load, 0) << k;
    } else {
      EXPECT_TRUE(load == CARD_RESULT_NOFILE || load == SAVELOAD_RESULT_NOT_OUR_SAVE) << k << " " << load;
    }
  }
}

TEST_F(SaveLoadTest, ACardPulledAtEveryStepOfASaveOverASaveKeepsOneOfThemWhole) {
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 1;
  ASSERT_EQ(Save(), 0);
  const std::vector<u8> earlier = Payload();
  // The image with the earlier save is kept to put the card back before each round.
  const std::vector<u8> image = ReadFile(Image());
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 2;
  const std::vector<u8> newer = Payload();
  CARDFaultReset();
  ASSERT_EQ(Save(), 0);
  const u32 steps = CARDFaultOperationCount();
  for (u32 k = 0; k < steps; ++k) {
    WriteFile(Image(), image);
    // Set again in each round, because the load at the end of the previous one replaced it.
    GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 2;
    CARDFaultReset();
    CARDFaultPullAt(0, s32(k));
    s32 r = SaveLoad::StartSave(0, &OnDone);
    if (r == 0) {
      Pump();
      ASSERT_EQ(s_Results.calls.size(), 1u) << k;
      r = s_Results.calls[0];
      s_Results = Results();
    }
    EXPECT_EQ(SaveLoad::BuffersInUse(), 0u) << k;
    CARDFaultInsert(0);
    // Neither of the two saved counts, so the payload compared below can only have come from the
    // load.
    GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 9;
    ASSERT_EQ(Load(), 0) << k;
    // The reported result decides which save to expect: success means the newer one, any error the
    // earlier one, and in both cases the whole of it.
    EXPECT_EQ(Payload(), r == 0 ? newer : earlier) << k;
  }
}

TEST_F(SaveLoadTest, ACardPulledDuringALoadIsNeverACorruptedSave) {
  ASSERT_EQ(Save(), 0);
  // The store must differ from what is on the card, or a load applied halfway would go unseen.
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 33;
  const std::vector<u8> mine = Payload();
  CARDFaultReset();
  ASSERT_EQ(Load(), 0);
  const u32 steps = CARDFaultOperationCount();
  for (u32 k = 0; k + 1 < steps; ++k) {
    GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 33;
    CARDFaultReset();
    CARDFaultPullAt(0, s32(k));
    const s32 r = Load();
    // A missing card and a bad save need different answers from the player, so a pull must give a
    // card error and not the code for a refused file.
    EXPECT_NE(r, SAVELOAD_RESULT_NOT_OUR_SAVE) << k;
    if (r != 0) {
      EXPECT_EQ(Payload(), mine) << k;
    }
    CARDFaultInsert(0);
  }
}

// A child saves again and again (each save another profile count) and dies by
// SIGKILL; the card then holds one of its saves whole.
TEST_F(SaveLoadTest, AKilledProcessLeavesTheEarlierOrTheNewSave) {
  // Each save in this test has a count of 1000 or more while the default is lower, so the final
  // comparison tells a loaded save from none.
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 1000;
  ASSERT_EQ(Save(), 0);
  CARDFaultReset();
  // The second save is the one measured, because the child's saves also go over an existing file
  // and take the same steps.
  ASSERT_EQ(Save(), 0);
  const u32 steps = CARDFaultOperationCount();
  // A fixed seed repeats the same sequence of delays, though the moment at which the child is hit
  // still depends on the system.
  std::srand(1234);
  for (u32 round = 0; round < steps + 4; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CARDFaultReset();
      // The count changes with every save and its highest value, 1000 + 59999 = 60999, still fits
      // 16 bits.
      for (u16 n = 1; n < 60000; ++n) {
        GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = u16(1000 + n);
        // _exit leaves without running the child's copy of the test's cleanup, which would remove
        // the folder that the parent still uses.
        if (SaveLoad::StartSave(0, &OnDone) != 0) _exit(3);
        for (int i = 0; i < 200 && SaveLoad::CardBusy(); ++i) {
          // The first rounds die at each step of the first save.
          if (round < steps && CARDFaultOperationCount() >= round) raise(SIGKILL);
          SaveLoad::PollDevices();
        }
      }
      _exit(0);
    }
    // The last four rounds let the child run for up to 40 milliseconds and so reach later saves at
    // unplanned moments.
    if (round >= steps) usleep(useconds_t(std::rand() % 40000));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone before the parent reads the card that the child was
    // writing.
    waitpid(child, &status, 0);
    // A child that ended by itself, such as through a save that could not start, was not killed
    // and fails the test.
    ASSERT_TRUE(WIFSIGNALED(status)) << round;
    GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 0;
    ASSERT_EQ(Load(), 0) << round;
    EXPECT_GE(GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed, 1000) << round;
  }
}

// ---- faults ----------------------------------------------------------------------------------

TEST_F(SaveLoadTest, CardFaultsReportTheirCodes) {
  // A full card: the create is refused.
  CARDFaultSetFull(0, true);
  EXPECT_EQ(Save(), CARD_RESULT_INSSPACE);
  // A damaged card: the header's and the data's writes fail.
  CARDFaultReset();
  ASSERT_EQ(Save(), 0);
  // The position of each completed write in the list of operations, which is the number at which a
  // fault can be placed.
  std::vector<u32> writes;
  for (u32 k = 0; k < CARDFaultOperationCount(); ++k) {
    CARDOperation op;
    ASSERT_TRUE(CARDFaultOperation(k, &op));
    if (std::strcmp(op.name, "WriteAsync.done") == 0) writes.push_back(k);
  }
  // A first save writes twice, the header and then the data, and each is made to fail on a new
  // card.
  ASSERT_EQ(writes.size(), 2u);
  for (u32 k : writes) {
    unlink(Image().c_str());
    CARDFaultReset();
    CARDFaultFailAt(0, s32(k));
    EXPECT_EQ(Save(), CARD_RESULT_IOERROR) << k;
  }
  CARDFaultReset();
  CARDFaultPull(0);
  EXPECT_EQ(Save(), CARD_RESULT_NOCARD);
  EXPECT_EQ(Load(), CARD_RESULT_NOCARD);
  CARDFaultReset();
  CARDFaultSetWrongDevice(0, true);
  EXPECT_EQ(Save(), CARD_RESULT_WRONGDEVICE);
  CARDFaultReset();
  CARDFaultSetMountResult(0, CARD_RESULT_ENCODING);
  EXPECT_EQ(Load(), CARD_RESULT_ENCODING);
  CARDFaultSetMountResult(0, CARD_RESULT_ENCODING);
  // A card with a foreign encoding cannot be loaded from, but a format still goes through and
  // leaves an empty card.
  EXPECT_EQ(Run(SaveLoad::StartFormat(0, &OnDone)), 0);
  EXPECT_EQ(Load(), CARD_RESULT_NOFILE);
}

TEST_F(SaveLoadTest, AnotherBannerFormatIsNotOurSaveAndIsLeftAlone) {
  MemCard& card = g_MemCards[0];
  struct Done {
    long Cb(unsigned long, long r, void*) {
      result = r;
      return 0;
    }
    long result = 1;
  } done;
  ASSERT_EQ(card.BeginCardAccess(MemCardFunctor(&done, &Done::Cb)), 0);
  for (int i = 0; i < 8; ++i) CARDPoll();
  MemCard::ICON_CONFIG indexed;
  // The one setting that differs from a save of this program, whose banner is in the RGB5A3
  // format.
  indexed.BannerFormat = 1;
  MemCard::MC_FILE* file = nullptr;
  std::vector<u8> header(8192, 0);
  ASSERT_EQ(card.CreateFile(SAVELOAD_FILE_NAME, kS + 8, &indexed, file, MemCardFunctor(&done, &Done::Cb)), 0);
  for (int i = 0; i < 8; ++i) CARDPoll();
  ASSERT_EQ(card.WriteFileIconData(file, header.data(), MemCardFunctor(&done, &Done::Cb)), 0);
  for (int i = 0; i < 8; ++i) CARDPoll();
  // The card was mounted by hand, so it has to be released before the save operations can start on
  // it.
  card.Unmount();
  const std::vector<u8> image = ReadFile(Image());
  // The header does not match, so even a save refuses to write over this file. The other program's
  // save is different: its header matches and it may be replaced.
  EXPECT_EQ(Save(), SAVELOAD_RESULT_NOT_OUR_SAVE);
  EXPECT_EQ(Load(), SAVELOAD_RESULT_NOT_OUR_SAVE);
  EXPECT_EQ(ReadFile(Image()), image);
  // Deleting goes by the name and does not ask whether the content is ours, so it is the way to be
  // rid of such a file.
  EXPECT_EQ(Run(SaveLoad::StartDelete(0, &OnDone)), 0);
  EXPECT_EQ(Run(SaveLoad::StartFileExistsCheck(0, &OnDone)), CARD_RESULT_NOFILE);
  EXPECT_EQ(Run(SaveLoad::StartDelete(0, &OnDone)), CARD_RESULT_NOFILE);
}

TEST_F(SaveLoadTest, AMissingOrShortPictureFailsTheSave) {
  struct Case {
    const char* file;
    std::vector<u8> bytes;   // empty: removed
  };
  std::vector<u8> outside = Picture(2048, 1);
  // The pixel offset points far outside the file of 2112 bytes.
  tzWriteBigU32(&outside[40], 0x7FFFFFF0);
  std::vector<u8> shortBanner = Picture(6144, 1);
  // 144 bytes short of the 6144 that the banner needs, with the offsets all valid.
  shortBanner.resize(64 + 6000);
  std::vector<u8> badTable = Picture(2048, 1);
  // The image table starts two bytes before the file's end, so not even one word of it can be
  // read.
  tzWriteBigU32(&badTable[8], u32(badTable.size() - 2));
  const Case cases[] = {
      {"mc_banner.tpl", {}}, {"mc_icon.tpl", {}}, {"mc_icon.tpl", outside},
      {"mc_banner.tpl", shortBanner}, {"mc_icon.tpl", badTable}, {"mc_icon.tpl", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const std::string path = m_Disc + "/art/fe/" + c.file;
    if (c.bytes.empty()) unlink(path.c_str());
    else WriteFile(path, c.bytes);
    ASSERT_TRUE(DVDSetRoot(m_Disc.c_str()));
    // The pictures are needed only when the file is created. With an earlier save on the card,
    // only the data would be written and the bad picture would play no part.
    unlink(Image().c_str());
    EXPECT_EQ(Save(), SAVELOAD_RESULT_BAD_PICTURE) << c.file;
    EXPECT_EQ(SaveLoad::BuffersInUse(), 0u);
    // Both pictures are put back, so the next case has just one fault.
    WriteFile(m_Disc + "/art/fe/mc_banner.tpl", m_Banner);
    WriteFile(m_Disc + "/art/fe/mc_icon.tpl", m_Icon);
    ASSERT_TRUE(DVDSetRoot(m_Disc.c_str()));
  }
}

// ---- loads -----------------------------------------------------------------------------------

TEST_F(SaveLoadTest, LoadFlagsAndTheIdentityTest) {
  EXPECT_EQ(Load(false), CARD_RESULT_NOFILE);
  EXPECT_EQ(Load(), CARD_RESULT_NOFILE);
  ASSERT_EQ(Save(), 0);
  GameInfoManager::s_pInstance->mUserInfo.mNumGamesPlayed = 44;
  const std::vector<u8> mine = Payload();
  CARDFaultReset();
  // Without the data read, the load only finds the file and looks at its header, as the absence of
  // a read in the list shows.
  EXPECT_EQ(Load(false), 0);
  for (u32 i = 0; i < CARDFaultOperationCount(); ++i) {
    CARDOperation op;
    ASSERT_TRUE(CARDFaultOperation(i, &op));
    EXPECT_STRNE(op.name, "ReadAsync");
  }
  // With the identity test the save is read but not applied: the store keeps its 44 games although
  // the card's save has another count.
  EXPECT_EQ(Load(true, true), 0);
  EXPECT_FALSE(SaveLoad::DidGameIDChange());
  EXPECT_EQ(Payload(), mine);
  // Another profile's save (another identity) on a swapped card.
  const u32 mineId = GameInfoManager::s_pInstance->mUserInfo.mSaveID;
  // A save under another identity, made by lending this store a different id for one save.
  GameInfoManager::s_pInstance->mUserInfo.mSaveID = mineId + 1;
  ASSERT_EQ(Save(), 0);
  // The images of the two slots change places, so slot 0 has the empty card until they are
  // exchanged again.
  CARDFaultSwapImages();
  GameInfoManager::s_pInstance->mUserInfo.mSaveID = mineId;
  EXPECT_EQ(Load(true, true), CARD_RESULT_NOFILE);   // slot 0 now holds the fresh card
  // A load that finds no file leaves the answer at false, so it must be read together with the
  // load's result.
  EXPECT_FALSE(SaveLoad::DidGameIDChange());
  CARDFaultSwapImages();
  EXPECT_EQ(Load(true, true), 0);
  EXPECT_TRUE(SaveLoad::DidGameIDChange());
  // Recognising another profile changes nothing in the store; taking it over would need a load
  // without the test.
  EXPECT_EQ(Payload(), mine);
}

// ---- the flow -----------------------------------------------------------------------------

TEST_F(SaveLoadTest, OneOperationAtATimeWithOneCallbackEach) {
  ASSERT_EQ(SaveLoad::StartSave(0, &OnDone), 0);
  // The start returns before the work is done; the operation goes on only as the devices are
  // polled, which keeps it open for the refused starts below.
  EXPECT_TRUE(SaveLoad::CardBusy());
  // A second start on either slot is refused and leaves the first alone.
  EXPECT_EQ(SaveLoad::StartLoad(0, &OnDone, true, false), MEMCARD_RESULT_WRONG_STATE);
  EXPECT_EQ(SaveLoad::StartSave(1, &OnDone), MEMCARD_RESULT_WRONG_STATE);
  EXPECT_EQ(SaveLoad::StartFormat(1, &OnDone), MEMCARD_RESULT_WRONG_STATE);
  // The refused starts must not have mounted slot 1 or changed its state.
  EXPECT_EQ(g_MemCards[1].m_State, MemCard::IS_IDLE);
  EXPECT_TRUE(SaveLoad::CardBusy());
  Pump();
  ASSERT_EQ(s_Results.calls.size(), 1u);
  EXPECT_EQ(s_Results.calls[0], 0);
  // The operation is already over when its callback runs, with the card idle and the busy flag
  // off.
  EXPECT_FALSE(s_Results.busyAtCall[0]);
  EXPECT_EQ(s_Results.stateAtCall[0], MemCard::IS_IDLE);
  s_Results = Results();
  // Slot 1 has no card: refused at the start, no callback, not busy.
  EXPECT_EQ(SaveLoad::StartFileExistsCheck(1, &OnDone), CARD_RESULT_NOCARD);
  EXPECT_FALSE(SaveLoad::CardBusy());
  Pump();
  // The error was returned by the start, so a callback as well would report the same failure
  // twice.
  EXPECT_TRUE(s_Results.calls.empty());
  EXPECT_EQ(Run(SaveLoad::StartFileExistsCheck(0, &OnDone)), 0);
  // Slowed completions change nothing but the frames they take.
  CARDFaultSetDelay(5);
  EXPECT_EQ(Load(), 0);
}

TEST_F(SaveLoadTest, EachProgramKeepsItsOwnFolder) {
  ASSERT_EQ(Save(), 0);
  const std::string data = m_Folder + "/data/";
  // The folder is the data directory followed by the program name, and the image of slot 0 lies
  // inside it.
  EXPECT_EQ(std::string(CARDGetFolder()), data + "saveload_test");
  EXPECT_EQ(access((data + "saveload_test/card0.img").c_str(), F_OK), 0);
  // Another program's name: another card, without the save.
  ASSERT_TRUE(CARDSetProgramName("saveload_other"));
  EXPECT_EQ(Load(), CARD_RESULT_NOFILE);
  // A name that would lead out of the data directory is refused, since the name becomes part of a
  // path.
  EXPECT_FALSE(CARDSetProgramName("../escape"));
  ASSERT_TRUE(CARDSetProgramName("saveload_test"));
  // Going back to the first name finds its save again, so using the other name changed nothing
  // there.
  EXPECT_EQ(Load(), 0);
}

}  // namespace
#endif
