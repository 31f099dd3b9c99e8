// The memory-card layer: header layouts, sector padding, the state tests that
// refuse an operation with -100 and call nothing, the formattable-but-unusable
// card, the open-file table's limit and a card pulled in the middle of an
// operation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/lunabox/src/card/memcard.h"
#include "sdk/card/card.h"
#include "sdk/card/card_faults.h"

namespace {

// Keeps every completion as a (slot, result) pair, so a test can check how often a callback came
// as well as what it carried. The functor is built on this object's address, so a recorder has to
// outlive any operation that was given its functor.
struct Recorder {
  std::vector<std::pair<unsigned long, long>> calls;
  long Done(unsigned long slot, long result, void*) {
    calls.emplace_back(slot, result);
    return 0;
  }
  MemCardFunctor Functor() { return MemCardFunctor(this, &Recorder::Done); }
};

class MemCardTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the template has to be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/md_memcard_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_Folder = folder;
    // XDG_DATA_HOME is the base folder for a user's data. It is redirected before the test's first
    // card call, so a lookup from here on finds the fresh folder.
    setenv("XDG_DATA_HOME", folder, 1);
    ASSERT_TRUE(CARDSetProgramName("memcard_test"));
    CARDFaultReset();
    // The slots are globals shared by all the tests. One left mounted would make the next test's
    // BeginCardAccess fail with the wrong-state code.
    for (MemCard& card : g_MemCards) card.Unmount();
  }
  void TearDown() override {
    for (MemCard& card : g_MemCards) card.Unmount();
    CARDFaultReset();
    std::system(("rm -rf " + m_Folder).c_str());
  }
  // Polls until the slot's operation has finished.
  static void Pump() {
    // Sixteen polls at most: an operation that never completes then fails an assertion in the test
    // instead of hanging the run.
    for (int i = 0; i < 16 && CARDIsBusy(); ++i) CARDPoll();
  }
  // Mounts slot 0 and checks it reached IS_MOUNTED.
  void Mount(MemCard& card) {
    Recorder rec;
    // A return of 0 only says that the mount has started; its result comes through the functor
    // while Pump polls. The local recorder is still alive then, because Pump runs before this
    // helper returns.
    ASSERT_EQ(card.BeginCardAccess(rec.Functor()), 0);
    Pump();
    ASSERT_EQ(rec.calls.size(), 1u);
    ASSERT_EQ(rec.calls[0].second, 0);
    ASSERT_EQ(card.m_State, MemCard::IS_MOUNTED);
  }
  std::string m_Folder;
};

TEST_F(MemCardTest, HeaderLayoutsFollowTheConfiguration) {
  struct Case {
    u8 banner;
    u8 count;
    s8 format;
    u32 header;
    u32 icon0;
    u32 icon1;
    u32 clut;
    u16 bannerClut;
  };
  // In the third row the banner takes 3072 bytes and its colour table 512, so the icons begin at
  // 64 + 3072 + 512 = 3648. Two frames of 1024 put the icon table at 5696, and its 512 bytes end
  // the header at 6208. In the first row the one 2048-byte frame starts at 64 + 6144 = 6208 and
  // ends at 8256.
  const Case cases[] = {
      {2, 1, 2, 8256, 6208, 6208, 8256, 64},
      {0, 0, 0, 64, 64, 64, 64, 64},
      {1, 2, 1, 64 + 3072 + 512 + 2048 + 512, 3648, 4672, 5696, 64 + 3072},
      {2, 8, 2, 64 + 6144 + 8 * 2048, 6208, 8256, 6208 + 8 * 2048, 64},
  };
  for (const Case& c : cases) {
    MemCard::ICON_CONFIG cfg;
    cfg.BannerFormat = c.banner;
    cfg.IconCount = c.count;
    cfg.IconFormat = c.format;
    EXPECT_EQ(cfg.ComputeHeaderSize(), c.header) << int(c.banner) << " " << int(c.count);
    MemCard::ICON_DATA_INFO info;
    cfg.GetValidDataInfo(info);
    EXPECT_EQ(info.Comment2Offset, 32);
    EXPECT_EQ(info.BannerOffset, 64);
    // Only the row with banner format 1 has a table after its banner. The others expect 64, the
    // same offset as the banner itself.
    EXPECT_EQ(info.BannerCLUTOffset, c.bannerClut);
    EXPECT_EQ(info.IconOffset[0], c.icon0);
    EXPECT_EQ(info.IconOffset[1], c.icon1);
    EXPECT_EQ(info.IconCLUTOffset, c.clut);
    // Entries past the frames repeat the last one.
    if (c.count > 0 && c.count < 8) {
      EXPECT_EQ(info.IconOffset[7], info.IconOffset[c.count - 1]);
    }
  }
  // On 8192-byte sectors the saves' header takes two sectors, the empty one one.
  MemCard& card = g_MemCards[0];
  // 8256 is 64 bytes more than one sector, so it rounds up to 2 * 8192 = 16384.
  Mount(card);
  EXPECT_EQ(card.RoundToSector(8256), 16384u);
  EXPECT_EQ(card.RoundToSector(64), 8192u);
}

TEST_F(MemCardTest, FunctorStorageIsCheckedAndCopiedByValue) {
  static_assert(MemCardFunctor::kStorageBytes >= 24, "at least the console's six words");
  Recorder rec;
  MemCardFunctor empty;
  EXPECT_TRUE(empty.IsEmpty());
  empty(0, 5);   // never calls
  MemCardFunctor copy;
  {
    // The source functor is gone before the copy is called, so the call below can't lean on the
    // original object.
    MemCardFunctor local = rec.Functor();
    copy = local;
  }
  EXPECT_FALSE(copy.IsEmpty());
  copy(1, -7);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0], (std::pair<unsigned long, long>(1, -7)));
}

TEST_F(MemCardTest, WrongStateIsRefusedWithoutAnyCall) {
  MemCard& card = g_MemCards[0];
  Recorder rec;
  // A non-null dummy that is never dereferenced: only if OpenFile itself clears the reference can
  // the null check after it pass.
  MemCard::MC_FILE* file = reinterpret_cast<MemCard::MC_FILE*>(&rec);
  // Idle: nothing but a mount may start.
  const u32 before = CARDFaultOperationCount();
  EXPECT_EQ(card.OpenFile("x", file), MEMCARD_RESULT_WRONG_STATE);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(card.CreateFile("x", 10, nullptr, file, rec.Functor()), MEMCARD_RESULT_WRONG_STATE);
  EXPECT_EQ(card.DeleteFile("x", rec.Functor()), MEMCARD_RESULT_WRONG_STATE);
  EXPECT_EQ(card.FormatCard(rec.Functor()), MEMCARD_RESULT_WRONG_STATE);
  EXPECT_EQ(CARDFaultOperationCount(), before);
  Mount(card);
  // Counted again after the mount, so that the mount's own operations are not held against the
  // refused second one.
  const u32 mounted = CARDFaultOperationCount();
  EXPECT_EQ(card.BeginCardAccess(rec.Functor()), MEMCARD_RESULT_WRONG_STATE);
  EXPECT_EQ(CARDFaultOperationCount(), mounted);
  EXPECT_EQ(card.m_State, MemCard::IS_MOUNTED);
  // A refused operation must not complete later either, so the slot is polled before the recorder
  // is checked.
  Pump();
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(MemCardTest, AHundredByteWriteWritesOneSector) {
  MemCard& card = g_MemCards[0];
  Mount(card);
  Recorder rec;
  MemCard::MC_FILE* file = nullptr;
  // The 100 bytes are rounded up to one data sector behind the one-sector header, which gives the
  // file length of 8192 + 8192 = 16384.
  ASSERT_EQ(card.CreateFile("data", 100, nullptr, file, rec.Functor()), 0);
  Pump();
  ASSERT_EQ(rec.calls.size(), 1u);
  ASSERT_EQ(rec.calls[0].second, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->TotalHeaderSize, 8192u);
  EXPECT_EQ(file->FileInfo.length, 16384);
  std::vector<u8> buffer(8192, 0);
  for (int i = 0; i < 100; ++i) buffer[i] = u8(i + 1);
  // The transfer counter may already have moved during the create, so the write is measured as a
  // difference.
  const s32 xferred = CARDGetXferredBytes(0);
  // The buffer is a full sector although only 100 bytes are asked for, since a whole sector is
  // written from it. With the last argument true the target is 16384, while the library's counter
  // rises by 8192.
  ASSERT_EQ(card.InternalWriteFile(file, buffer.data(), 100, file->TotalHeaderSize, rec.Functor(), true), 0);
  EXPECT_EQ(card.m_TargetTransferSize, 8192u + 8192u);
  Pump();
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[1].second, 0);
  EXPECT_EQ(CARDGetXferredBytes(0) - xferred, 8192);
  // Filled with 0xEE so that a read which stores nothing can't match. Bytes 100 to 511 of the
  // source are zero, so the comparison covers the padding too.
  std::vector<u8> back(512, 0xEE);
  ASSERT_EQ(card.InternalReadFile(file, back.data(), 512, 8192, rec.Functor()), 0);
  Pump();
  EXPECT_EQ(std::memcmp(back.data(), buffer.data(), 512), 0);
  // A read must be whole 512-byte units: the library refuses anything else and
  // the slot goes back to mounted with no callback.
  EXPECT_EQ(card.InternalReadFile(file, back.data(), 100, 0, rec.Functor()), CARD_RESULT_FATAL_ERROR);
  EXPECT_EQ(card.m_State, MemCard::IS_MOUNTED);
  Pump();
  // Three completions in all: the create, the write and the good read.
  EXPECT_EQ(rec.calls.size(), 3u);
}

TEST_F(MemCardTest, UnusableMountFormatsButDoesNotOpen) {
  for (s32 mountResult : {CARD_RESULT_ENCODING, CARD_RESULT_BROKEN}) {
    MemCard& card = g_MemCards[0];
    // The previous round ends with a formatted, mounted card, and a mount may start only from
    // idle.
    card.Unmount();
    CARDFaultSetMountResult(0, mountResult);
    Recorder rec;
    // The mount starts normally even though it is set to fail; the failure arrives as the
    // callback's result and leaves the slot in IS_MOUNTED_ERROR, from which a format is still
    // accepted.
    ASSERT_EQ(card.BeginCardAccess(rec.Functor()), 0);
    Pump();
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].second, mountResult);
    EXPECT_EQ(card.m_State, MemCard::IS_MOUNTED_ERROR);
    MemCard::MC_FILE* file = nullptr;
    EXPECT_EQ(card.OpenFile("x", file), MEMCARD_RESULT_WRONG_STATE);
    ASSERT_EQ(card.FormatCard(rec.Functor()), 0);
    Pump();
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[1].second, 0);
    EXPECT_EQ(card.m_State, MemCard::IS_MOUNTED);
    EXPECT_EQ(card.m_CardInfo.FreeBytes, (CARD_BLOCKS - CARD_SYSTEM_BLOCKS) * CARD_SECTOR_SIZE);
  }
}

TEST_F(MemCardTest, OpenTableHoldsSixteenAndMissingFilesLeaveItAlone) {
  MemCard& card = g_MemCards[0];
  Mount(card);
  Recorder rec;
  MemCard::MC_FILE* file = nullptr;
  ASSERT_EQ(card.CreateFile("one", 8192, nullptr, file, rec.Functor()), 0);
  Pump();
  // CreateFile leaves its file open, so it is closed first to start the count from an empty table.
  ASSERT_EQ(card.CloseFile(file), 0);
  EXPECT_EQ(card.m_OpenFiles.GetCount(), 0u);
  EXPECT_EQ(card.OpenFile("missing", file), CARD_RESULT_NOFILE);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(card.m_OpenFiles.GetCount(), 0u);
  u32 length = 0;
  // Opening the same name again takes another record each time, so one file is enough to fill the
  // table.
  for (int i = 0; i < 16; ++i) ASSERT_EQ(card.OpenFile("one", file, &length), 0) << i;
  EXPECT_EQ(length, 8192u);
  EXPECT_EQ(card.m_OpenFiles.GetCount(), 16u);
  // With sixteen records in use the next open fails, clears the caller's pointer and leaves the
  // count as it was.
  EXPECT_NE(card.OpenFile("one", file), 0);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(card.m_OpenFiles.GetCount(), 16u);
  // The unmount lets every record go.
  card.Unmount();
  EXPECT_EQ(card.m_OpenFiles.GetCount(), 0u);
}

TEST_F(MemCardTest, PulledCardEmptiesTheTableAndCompletesOnce) {
  MemCard& card = g_MemCards[0];
  Mount(card);
  Recorder rec;
  MemCard::MC_FILE* file = nullptr;
  ASSERT_EQ(card.CreateFile("one", 8192, nullptr, file, rec.Functor()), 0);
  Pump();
  std::vector<u8> buffer(8192, 1);
  // The write has been started but not polled when the card is pulled, so it has to end through
  // its callback with the no-card result.
  ASSERT_EQ(card.InternalWriteFile(file, buffer.data(), 8192, 0, rec.Functor(), false), 0);
  CARDFaultPull(0);
  Pump();
  // One completion for the create and exactly one for the broken write.
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[1].second, CARD_RESULT_NOCARD);
  EXPECT_EQ(card.m_State, MemCard::IS_IDLE);
  EXPECT_EQ(card.m_OpenFiles.GetCount(), 0u);
  // No card: the probe's code, and the slot stays idle.
  EXPECT_EQ(card.BeginCardAccess(rec.Functor()), CARD_RESULT_NOCARD);
  EXPECT_EQ(card.m_State, MemCard::IS_IDLE);
}

TEST_F(MemCardTest, SlotTwoIsEmptyUntilItsImageExists) {
  MemCard& card = g_MemCards[1];
  Recorder rec;
  EXPECT_EQ(card.BeginCardAccess(rec.Functor()), CARD_RESULT_NOCARD);
  ASSERT_EQ(CARDProbeEx(0, nullptr, nullptr), 0);   // makes slot 0's image
  std::system(("cp " + std::string(CARDGetImagePath(0)) + " " + CARDGetImagePath(1)).c_str());
  // Mount works on whichever card it is given, here the second slot, whose image is now a copy of
  // the first.
  Mount(card);
}

}  // namespace
