// The drive: asynchronous reads moved by status polls, their order and
// priorities, refusals, cancelling, and the fault injector's troubles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/dvd/dvd.h"
#include "sdk/dvd/dvd_faults.h"
#include "tests/support/scratch_folder.h"

namespace {

// One finished read as the callback reported it. The order of entries in g_Done is the order of
// completion, which the tests check.
struct Done {
  std::int32_t result;
  DVDFileInfo* info;
};
// Lives at file scope because the callback is a plain function that gets no pointer to the
// fixture. SetUp empties it, so entries left by an earlier test's TearDown do not count.
std::vector<Done> g_Done;

void RecordDone(std::int32_t result, DVDFileInfo* info) { g_Done.push_back({result, info}); }

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  // The step of 5 is odd, so any 256 bytes in a row are all different and a read from the wrong
  // offset shows. Offset 32, for example, holds 161.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 5 + 1);
  return s;
}

class DriveTest : public testing::Test {
protected:
  void SetUp() override {
    m_Disc.Write("a.bin", Pattern(300));
    m_Disc.Write("b.bin", Pattern(300));
    m_Disc.Write("c.bin", Pattern(300));
    // The root must be set before the opens below, which look the names up in it.
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    DVDFaultReset();
    g_Done.clear();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(DVDOpen(kNames[i], &m_Files[i]));
  }
  void TearDown() override {
    // The file blocks and buffers belong to the fixture, so a read still queued must come off
    // before they go away. Cancelling first also keeps DVDClose from reporting a cancelled read;
    // on an idle block DVDCancel just returns false.
    for (DVDFileInfo& info : m_Files) {
      DVDCancel(&info.cb);
      DVDClose(&info);
    }
    DVDFaultReset();
  }

  static constexpr const char* kNames[3] = {"a.bin", "b.bin", "c.bin"};
  ScratchFolder m_Disc;
  DVDFileInfo m_Files[3];
  // Asynchronous reads refuse a buffer that is not 32-byte aligned. 128 is a multiple of 32, so
  // the second and third rows are aligned as well as the first.
  alignas(32) char m_Buffers[3][128] = {};
};

TEST_F(DriveTest, AReadIsBusyForItsPollsThenDoneWithItsCallback) {
  // With busy = 3 the status check after the issue is the first busy poll, the loop makes two
  // more, and the fourth poll finishes the read. With busy = 0 the first poll already finishes it,
  // and the later one must not run the callback again.
  for (std::uint32_t busy : {0u, 1u, 3u}) {
    SCOPED_TRACE(busy);
    g_Done.clear();
    DVDFaultSetReadBusyPolls(busy);
    ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[0], m_Buffers[0], 64, 32, RecordDone, DVD_PRIO_DEFAULT));
    EXPECT_EQ(DVDGetDriveStatus(), busy == 0 ? DVD_STATE_END : DVD_STATE_BUSY);   // that poll counted too
    // Starts at 1 because the drive status check above used up one busy poll.
    for (std::uint32_t i = 1; i < busy; ++i) {
      EXPECT_EQ(DVDGetCommandBlockStatus(&m_Files[0].cb), DVD_STATE_BUSY);
      EXPECT_TRUE(g_Done.empty());
    }
    EXPECT_EQ(DVDGetCommandBlockStatus(&m_Files[0].cb), DVD_STATE_END);
    ASSERT_EQ(g_Done.size(), 1u);
    EXPECT_EQ(g_Done[0].result, 64);
    EXPECT_EQ(g_Done[0].info, &m_Files[0]);
    EXPECT_EQ(std::string(m_Buffers[0], 64), Pattern(300).substr(32, 64));
    // An idle drive reports the end state, and asking again leaves the finished read alone.
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
  }
}

TEST_F(DriveTest, ReadsCompleteInIssueOrderWithinAPriority) {
  DVDFaultSetReadBusyPolls(0);
  // A lower number is a higher priority: the read issued last with 0 overtakes the waiting one
  // with 2, so the files finish in the order 0, 2, 1.
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[0], m_Buffers[0], 32, 0, RecordDone, 2));
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[1], m_Buffers[1], 32, 0, RecordDone, 2));
  // Higher priority: ahead of the waiting read, never of the one being served.
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[2], m_Buffers[2], 32, 0, RecordDone, 0));
  // The state fields are read directly because asking through a status call is itself a poll and
  // would move the queue on.
  EXPECT_EQ(m_Files[0].cb.state, DVD_STATE_BUSY);
  EXPECT_EQ(m_Files[1].cb.state, DVD_STATE_WAITING);
  EXPECT_EQ(m_Files[2].cb.state, DVD_STATE_WAITING);
  // With no busy polls one poll finishes one read, so three polls empty the queue.
  for (int poll = 0; poll < 3; ++poll) DVDGetDriveStatus();
  ASSERT_EQ(g_Done.size(), 3u);
  EXPECT_EQ(g_Done[0].info, &m_Files[0]);
  EXPECT_EQ(g_Done[1].info, &m_Files[2]);
  EXPECT_EQ(g_Done[2].info, &m_Files[1]);
}

TEST_F(DriveTest, ReadsTheConsoleLibraryWouldAssertOnAreRefused) {
  struct Case {
    const char* name;
    int file;
    int bufferOffset;
    std::int32_t length, offset, prio;
    const char* reason;
  };
  // Each row breaks a single rule, so the reason in the report can be tied to it. The offset -32
  // is still a multiple of 32 and wrong by its sign alone; priority 4 is one past 3, which a later
  // test uses successfully.
  const Case cases[] = {
      {"odd length", 0, 0, 33, 0, 2, "32-byte units"},
      {"misaligned", 0, 8, 32, 0, 2, "not 32-byte aligned"},
      {"negative offset", 0, 0, 32, -32, 2, "offset is negative"},
      {"priority", 0, 0, 32, 0, 4, "priority"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Google Test allows one stderr capture at a time, so it has to be fetched before the next one
    // starts.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DVDReadAsyncPrio(&m_Files[c.file], m_Buffers[0] + c.bufferOffset, c.length, c.offset, RecordDone,
                                  c.prio));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    // A refusal must leave the block off the queue, or the following cases would fail for being
    // queued already.
    EXPECT_FALSE(m_Files[c.file].cb.queued);
  }
  // No poll follows, so this read stays queued while the same block is offered again, first to an
  // asynchronous read and then to a blocking one.
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[0], m_Buffers[0], 32, 0, RecordDone, 2));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(DVDReadAsyncPrio(&m_Files[0], m_Buffers[1], 32, 0, RecordDone, 2));
  char byte;
  EXPECT_LT(DVDRead(&m_Files[0], &byte, 1, 0), 0);   // the blocking read would clobber the block
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("already queued"), std::string::npos) << report;
  EXPECT_NE(report.find("still queued"), std::string::npos) << report;
}

TEST_F(DriveTest, TroubleHoldsTheQueueForItsPollsAndThenTheReadGoesOn) {
  DVDFaultSetReadBusyPolls(0);
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[0], m_Buffers[0], 32, 0, RecordDone, 2));
  // The two kinds of trouble follow one another: two polls show the open cover, the third shows
  // the wrong disk, and the fourth finishes the read. The block's state shows the first trouble at
  // once, before any poll.
  ASSERT_TRUE(DVDFaultSetDriveStatus(DVD_STATE_COVER_OPEN, 2));
  ASSERT_TRUE(DVDFaultQueueDriveStatus(DVD_STATE_WRONG_DISK, 1));
  EXPECT_EQ(m_Files[0].cb.state, DVD_STATE_COVER_OPEN);
  EXPECT_EQ(DVDGetCommandBlockStatus(&m_Files[0].cb), DVD_STATE_COVER_OPEN);
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_COVER_OPEN);
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_WRONG_DISK);
  EXPECT_TRUE(g_Done.empty());
  EXPECT_EQ(DVDGetCommandBlockStatus(&m_Files[0].cb), DVD_STATE_END);
  EXPECT_EQ(g_Done.size(), 1u);

  // Until reset.
  ASSERT_TRUE(DVDFaultSetDriveStatus(DVD_STATE_FATAL_ERROR, DVD_FAULT_FOREVER));
  for (int i = 0; i < 50; ++i) ASSERT_EQ(DVDGetDriveStatus(), DVD_STATE_FATAL_ERROR);
  // Setting the end state with a count of 0 lifts a trouble that would otherwise last until reset.
  ASSERT_TRUE(DVDFaultSetDriveStatus(DVD_STATE_END, 0));
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);

  testing::internal::CaptureStderr();
  // Busy belongs to normal service, so the injector refuses it as a trouble.
  EXPECT_FALSE(DVDFaultSetDriveStatus(DVD_STATE_BUSY, 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a drive trouble state"), std::string::npos);
}

TEST_F(DriveTest, AFailedReadShowsTheTroubleAndIsReadAgain) {
  DVDFaultSetReadBusyPolls(0);
  // One read fails and shows the retry state for two polls. The third poll completes it, with a
  // single callback carrying the full 32 bytes, so the caller does not issue it again.
  ASSERT_TRUE(DVDFaultFailNextReads(1, DVD_STATE_RETRY, 2));
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[0], m_Buffers[0], 32, 0, RecordDone, 2));
  EXPECT_EQ(DVDGetCommandBlockStatus(&m_Files[0].cb), DVD_STATE_RETRY);
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_RETRY);
  EXPECT_TRUE(g_Done.empty());
  EXPECT_EQ(DVDGetCommandBlockStatus(&m_Files[0].cb), DVD_STATE_END);
  ASSERT_EQ(g_Done.size(), 1u);
  EXPECT_EQ(g_Done[0].result, 32);
}

TEST_F(DriveTest, CancelAllEmptiesTheQueue) {
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[0], m_Buffers[0], 32, 0, RecordDone, 2));
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[1], m_Buffers[1], 32, 0, RecordDone, 2));
  // The return value counts the reads taken off, here 2, and both callbacks run with the cancelled
  // result before the call returns. On an empty queue it is 0.
  EXPECT_EQ(DVDCancelAll(), 2);
  EXPECT_EQ(m_Files[0].cb.state, DVD_STATE_CANCELED);
  EXPECT_EQ(m_Files[1].cb.state, DVD_STATE_CANCELED);
  ASSERT_EQ(g_Done.size(), 2u);
  EXPECT_EQ(g_Done[0].result, DVD_RESULT_CANCELED);
  EXPECT_EQ(g_Done[1].result, DVD_RESULT_CANCELED);
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
  EXPECT_EQ(DVDCancelAll(), 0);
}

TEST_F(DriveTest, CancelAndCloseTakeReadsOffTheQueue) {
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[0], m_Buffers[0], 32, 0, RecordDone, 2));
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[1], m_Buffers[1], 32, 0, RecordDone, 2));
  EXPECT_TRUE(DVDCancel(&m_Files[0].cb));
  EXPECT_EQ(m_Files[0].cb.state, DVD_STATE_CANCELED);
  EXPECT_EQ(m_Files[1].cb.state, DVD_STATE_BUSY);   // now served
  // A second cancel finds nothing queued: it returns false and adds no callback, so the count
  // below stays at 1.
  EXPECT_FALSE(DVDCancel(&m_Files[0].cb));
  ASSERT_EQ(g_Done.size(), 1u);
  EXPECT_EQ(g_Done[0].result, DVD_RESULT_CANCELED);

  testing::internal::CaptureStderr();
  // Closing a file whose read is queued succeeds, but the read is cancelled with a report and its
  // callback still runs.
  EXPECT_TRUE(DVDClose(&m_Files[1]));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cancelled"), std::string::npos);
  EXPECT_EQ(g_Done.size(), 2u);
  EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
  // TearDown closes all three files, so the one closed here is opened again.
  ASSERT_TRUE(DVDOpen(kNames[1], &m_Files[1]));
}

TEST_F(DriveTest, AReadPastTheEndEndsShortAndTheLogKeepsEveryRead) {
  DVDFaultSetReadBusyPolls(0);
  // The file has 300 bytes, so a read at 288 finds 12 of the 64 it asks for. That is a short
  // result and not an error.
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[0], m_Buffers[0], 64, 288, RecordDone, 1));
  // A read of no bytes is accepted even at 500, past the end, and completes with 0.
  ASSERT_TRUE(DVDReadAsyncPrio(&m_Files[1], m_Buffers[1], 0, 500, RecordDone, 3));
  DVDGetDriveStatus();
  DVDGetDriveStatus();
  ASSERT_EQ(g_Done.size(), 2u);
  EXPECT_EQ(g_Done[0].result, 12);
  EXPECT_EQ(m_Files[0].cb.transferredSize, 12u);
  EXPECT_EQ(g_Done[1].result, 0);
  ASSERT_EQ(DVDFaultIssuedReadCount(), 2u);
  DVDIssuedRead read;
  // The log holds what was asked for, so the length is 64 although 12 bytes arrived, and finished
  // reads stay in it. Two reads give indexes 0 and 1; index 2 is refused.
  ASSERT_TRUE(DVDFaultIssuedRead(0, &read));
  EXPECT_EQ(read.entrynum, m_Files[0].entrynum);
  EXPECT_EQ(read.offset, 288u);
  EXPECT_EQ(read.length, 64u);
  EXPECT_EQ(read.addr, m_Buffers[0]);
  EXPECT_EQ(read.prio, 1);
  EXPECT_FALSE(DVDFaultIssuedRead(2, &read));
}

}  // namespace
