// Files and asynchronous reads, in both back ends: the head-and-tail transfer
// rule, the queue's order and limits, cancelling, the blocking read, the drive
// watch, whole-file loads and the host folder laid over the disc.
#include "engine/global/src/core/file.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "sdk/dvd/dvd.h"
#include "sdk/dvd/dvd_faults.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/scratch_folder.h"

namespace {

// ---- what the callbacks saw ------------------------------------------------------------

struct Completion {
  tzFile* file;
  // The place one past the last byte asked for, not the start of the buffer. The tests compare it
  // with buffer + size.
  void* end;
  unsigned size;
  unsigned long param;
};

// What a cancelled read hands back. Unlike a completion it carries the start of the buffer and the
// read's own callback, which is enough to queue the same read again.
struct Cancellation {
  tzFile* file;
  void* buffer;
  unsigned size;
  unsigned long param;
  tzAsyncReadCallback callback;
};

// The engine takes plain function pointers here, so the recorders below have no object to write to
// and share these lists. SetUp empties them, and tests that loop over cases empty them again
// before each case that counts on them.
std::vector<Completion> g_Completions;
std::vector<Cancellation> g_Cancellations;
std::vector<int> g_Messages;
std::vector<int> g_AllClears;

void RecordCompletion(tzFile* file, void* end, unsigned size, unsigned long param) {
  g_Completions.push_back({file, end, size, param});
}
void RecordCancellation(tzFile* file, void* buffer, unsigned size, unsigned long param, tzAsyncReadCallback callback) {
  g_Cancellations.push_back({file, buffer, size, param, callback});
}
void RecordMessage(int status) { g_Messages.push_back(status); }
void RecordAllClear(int status) { g_AllClears.push_back(status); }

// The step of 7 is odd, so the values run through all 256 bytes before they repeat: byte 0 is 3,
// and byte 40 is 283 - 256 = 27. Data read from a place less than 256 bytes off therefore never
// matches.
u8 PatternByte(std::size_t i) { return static_cast<u8>(i * 7 + 3); }

// A shorter pattern is the start of a longer one, so Pattern(100) also serves as the first 100
// bytes of big.bin.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(PatternByte(i));
  return s;
}

// Looks at the manager's own list, so it covers reads of every file, including those whose
// callback is not RecordCompletion.
bool QueueEmpty() { return s_pAsyncManager->m_activeEntryList == nullptr; }

// ---- the fixture: a disc and a host folder, one back end per instance -------------------

class FileTest : public testing::TestWithParam<LBFileSystem> {
protected:
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    // Clears faults and the log of issued reads, so that a test counts only its own disc
    // transfers.
    DVDFaultReset();
    m_Disc.Write("data.bin", Pattern(1000));
    m_Disc.Write("big.bin", Pattern(40000));
    m_Disc.Write("empty.bin", "");
    m_Disc.Write("shadow.txt", "disc");
    m_Host.Write("shadow.txt", "host");
    m_Host.Write("host.ini", "[host]");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its folders
    // or on the wrong back end.
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(GetParam()));
    tzRegHandleDVDMessageCB(Function<void (*)(int)>(RecordMessage));
    tzRegHandleDVDAllClearCB(Function<void (*)(int)>(RecordAllClear));
    g_Completions.clear();
    g_Cancellations.clear();
    g_Messages.clear();
    g_AllClears.clear();
  }

  void TearDown() override {
    // Draining comes first, while the recorders are still registered and any faults still set, so
    // that leftover reads finish under the conditions the test made. A read that never finishes
    // shows up as a queue that is not empty.
    Drain();
    EXPECT_TRUE(QueueEmpty());
    DVDFaultReset();
    // An empty Function takes the callback away again.
    tzRegHandleDVDMessageCB(Function<void (*)(int)>());
    tzRegHandleDVDAllClearCB(Function<void (*)(int)>());
  }

  bool Disc() const { return GetParam() == eLB_DVDOPEN; }

  // Service steps until count reads have called back; false when they never do.
  static bool ServiceUntil(std::size_t count, int maxSteps = 1000) {
    // Compares with the whole of g_Completions, so the caller must have cleared the list or count
    // earlier completions in. The step limit turns a stuck read into a failed test instead of a
    // hang.
    for (int i = 0; i < maxSteps && g_Completions.size() < count; ++i) tzServiceFileSystem();
    return g_Completions.size() >= count;
  }
  // Waits for the queue instead of the completion list, which suits cancelled reads and loads that
  // report through another callback. It gives up quietly after 10000 steps, so a caller that cares
  // has to check the outcome.
  static void Drain() {
    for (int i = 0; i < 10000 && !QueueEmpty(); ++i) tzServiceFileSystem();
  }

  // Copies the fault layer's log of disc reads in the order they were issued, counted from the
  // last DVDFaultReset.
  static std::vector<DVDIssuedRead> IssuedReads() {
    std::vector<DVDIssuedRead> reads;
    for (std::uint32_t i = 0; i < DVDFaultIssuedReadCount(); ++i) {
      DVDIssuedRead read;
      if (DVDFaultIssuedRead(i, &read)) reads.push_back(read);
    }
    return reads;
  }

  ScratchFolder m_Disc;
  ScratchFolder m_Host;
};

// Gives the suffix of each test's name. Gtest wants these unique and made of letters, digits and
// underscores.
std::string ModeName(const testing::TestParamInfo<LBFileSystem>& info) {
  return info.param == eLB_DVDOPEN ? "Disc" : "Host";
}

INSTANTIATE_TEST_SUITE_P(BothModes, FileTest, testing::Values(eLB_DVDOPEN, eLB_HDEV), ModeName);

// ---- the transfer rule ------------------------------------------------------------------------

TEST_P(FileTest, AReadIsAWholeUnitHeadAndATailThroughTheStaticBuffer) {
  struct Transfer {
    // The place in the file and the length of one expected disc read, both in whole 32-byte units
    // in the cases below.
    std::uint32_t offset, length;
    bool intoCallerBuffer;
  };
  struct Case {
    unsigned size;
    std::vector<Transfer> transfers;
  };
  // A size splits at its last multiple of 32. For 100 the head is 96 bytes and the 4 left over
  // cost a full 32-byte transfer from offset 96. 20 has no head, 64 has no tail, and 0 needs no
  // transfer but must still call back.
  const Case cases[] = {
      {100, {{0, 96, true}, {96, 32, false}}},
      {20, {{0, 32, false}}},
      {64, {{0, 64, true}}},
      {0, {}},
  };
  const std::string pattern = Pattern(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The 160 bytes reach beyond 128, where a 100-byte read rounded up to whole units would end,
    // so an overrun would land in bytes that are still '#'.
    alignas(32) u8 buffer[160];
    std::memset(buffer, '#', sizeof buffer);
    g_Completions.clear();
    DVDFaultReset();
    tzFile* file = tzOpen("data.bin");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(tzReadAsync(file, buffer, c.size, RecordCompletion, 77));
    // The 0-byte case passes through here too: its callback also comes from the service steps,
    // though nothing is transferred.
    ASSERT_TRUE(ServiceUntil(1));
    ASSERT_EQ(g_Completions.size(), 1u);
    EXPECT_EQ(g_Completions[0].file, file);
    EXPECT_EQ(g_Completions[0].end, buffer + c.size);
    EXPECT_EQ(g_Completions[0].size, c.size);
    EXPECT_EQ(g_Completions[0].param, 77u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), c.size), pattern.substr(0, c.size));
    // The tail goes through the static buffer: nothing past the read is touched.
    for (std::size_t i = c.size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << i;
    if (Disc()) {
      const std::vector<DVDIssuedRead> reads = IssuedReads();
      ASSERT_EQ(reads.size(), c.transfers.size());
      for (std::size_t i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i].offset, c.transfers[i].offset);
        EXPECT_EQ(reads[i].length, c.transfers[i].length);
        // Only a head begins at the caller's buffer. A tail must show another address, that of the
        // static buffer.
        EXPECT_EQ(reads[i].addr == buffer, c.transfers[i].intoCallerBuffer);
        EXPECT_EQ(reads[i].prio, TZ_DISC_READ_PRIORITY);
      }
    }
    tzClose(file);
  }
}

TEST_P(FileTest, QueuedReadsOfOneFileReadConsecutiveParts) {
  tzFile* file = tzOpen("data.bin");
  ASSERT_NE(file, nullptr);
  alignas(32) u8 first[64];
  alignas(32) u8 second[64];
  // 40 is not a multiple of 32, so the second read has to start at byte 40 itself and not at the
  // end of the last whole unit the first one fetched.
  ASSERT_TRUE(tzReadAsync(file, first, 40, RecordCompletion, 1));
  ASSERT_TRUE(tzReadAsync(file, second, 50, RecordCompletion, 2));
  EXPECT_EQ(tzGetFilePosition(file), 90u);   // moved at queue time
  EXPECT_TRUE(tzAsyncReadsPending(file));
  ASSERT_TRUE(ServiceUntil(2));
  EXPECT_FALSE(tzAsyncReadsPending(file));
  const std::string pattern = Pattern(1000);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 40), pattern.substr(0, 40));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second), 50), pattern.substr(40, 50));
  tzClose(file);
}

TEST_P(FileTest, ReadsCompleteOnePerServiceStepInQueueOrder) {
  tzFile* a = tzOpen("data.bin");
  tzFile* b = tzOpen("big.bin");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  alignas(32) u8 buffers[4][128];
  // The two files alternate, so finishing one file's reads before the other's would break the
  // order checked below. Each file keeps its own position: the third read takes bytes 100 to 119
  // of data.bin.
  tzFile* files[4] = {a, b, a, b};
  const unsigned sizes[4] = {100, 64, 20, 128};
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tzReadAsync(files[i], buffers[i], sizes[i], RecordCompletion, i));
  // The difference from the previous count gives the callbacks of a single step, which the total
  // alone would hide.
  std::size_t before = g_Completions.size();
  for (int step = 0; step < 100 && g_Completions.size() < 4; ++step) {
    tzServiceFileSystem();
    const std::size_t done = g_Completions.size() - before;
    EXPECT_LE(done, 1u) << "step " << step;
    // The host moves a small read whole in one step; the disc needs a poll to work.
    if (!Disc()) {
      EXPECT_EQ(done, 1u) << "step " << step;
    }
    before = g_Completions.size();
  }
  ASSERT_EQ(g_Completions.size(), 4u);
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(g_Completions[i].param, i);
    EXPECT_EQ(g_Completions[i].end, buffers[i] + sizes[i]);
  }
  tzClose(a);
  tzClose(b);
}

TEST_P(FileTest, TheDiscStartsAReadIntoAnIdleQueueAtOnceTheHostAtTheNextStep) {
  tzFile* file = tzOpen("data.bin");
  ASSERT_NE(file, nullptr);
  alignas(32) u8 buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  ASSERT_TRUE(tzReadAsync(file, buffer, 64, RecordCompletion, 0));
  if (Disc()) {
    // The transfer is already issued inside tzReadAsync, before any service step.
    EXPECT_EQ(DVDFaultIssuedReadCount(), 1u);
  } else {
    EXPECT_EQ(buffer[0], '#');
  }
  // Even where the transfer has started, the callback waits for a service step and never comes
  // from inside tzReadAsync.
  EXPECT_TRUE(g_Completions.empty());
  tzServiceFileSystem();
  EXPECT_EQ(g_Completions.size(), 1u);
  EXPECT_EQ(buffer[0], PatternByte(0));
  tzClose(file);
}

TEST_P(FileTest, AReadPastTheEndEndsShort) {
  tzFile* file = tzOpen("data.bin");
  ASSERT_NE(file, nullptr);
  alignas(32) u8 buffer[128];
  std::memset(buffer, '#', sizeof buffer);
  // From 980 only 20 of the 1000 bytes are left. The read still returns true, so its result does
  // not tell a caller that the data ran out.
  tzSeek(file, 980, 0);
  EXPECT_TRUE(tzRead(file, buffer, 100));   // 96-byte head past the end, then the tail
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 20), Pattern(1000).substr(980, 20));
  tzSeek(file, 2000, 0);
  EXPECT_TRUE(tzRead(file, buffer, 64));    // wholly past the end
  tzClose(file);
}

// ---- the queue's limits and cancelling -----------------------------------------------------------

TEST_P(FileTest, TheSixtyFifthQueuedReadIsRefusedAndReported) {
  tzFile* file = tzOpen("data.bin");
  ASSERT_NE(file, nullptr);
  // One slot more than the queue holds, for the read that is refused. Being static, the slots
  // outlive the test body, so TearDown can still drain into them if an ASSERT returns early.
  alignas(32) static u8 buffer[TZ_ASYNC_ENTRIES + 1][32];
  for (u32 i = 0; i < TZ_ASYNC_ENTRIES; ++i) ASSERT_TRUE(tzReadAsync(file, buffer[i], 10, RecordCompletion, i));
  // 640 by now, 64 reads of 10 bytes. The refused read must leave it there, although an accepted
  // one moves it at queue time.
  const unsigned position = tzGetFilePosition(file);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(tzReadAsync(file, buffer[TZ_ASYNC_ENTRIES], 10, RecordCompletion, 99));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("all 64 read entries are queued"), std::string::npos) << report;
  EXPECT_EQ(tzGetFilePosition(file), position);   // a retry reads the same part
  ASSERT_TRUE(ServiceUntil(TZ_ASYNC_ENTRIES, 10000));
  EXPECT_EQ(g_Completions.size(), TZ_ASYNC_ENTRIES);
  for (u32 i = 0; i < TZ_ASYNC_ENTRIES; ++i) EXPECT_EQ(g_Completions[i].param, i);
  // Room again: the refused read can be queued now.
  EXPECT_TRUE(tzReadAsync(file, buffer[TZ_ASYNC_ENTRIES], 10, RecordCompletion, 99));
  Drain();
  tzClose(file);
}

TEST_P(FileTest, CancellingRemovesOnlyTheFilesReadsThatHaveNotStarted) {
  tzFile* file = tzOpen("big.bin");
  tzFile* other = tzOpen("data.bin");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(other, nullptr);
  // 0x8000 is 32768 bytes. Static storage keeps this large buffer off the stack and valid for
  // reads drained after an early return.
  alignas(32) static u8 started[0x8000];
  alignas(32) u8 second[64];
  alignas(32) u8 third[64];
  alignas(32) u8 others[64];
  // The first read is larger than one service step moves on the host (two host
  // steps), so it is still going after one.
  ASSERT_TRUE(tzReadAsync(file, started, sizeof started, RecordCompletion, 1));
  // Another file's read stands between the reads to be cancelled, so the cancelling has to pass
  // over it and leave the queue linked around it.
  ASSERT_TRUE(tzReadAsync(other, others, 64, RecordCompletion, 9));
  ASSERT_TRUE(tzReadAsync(file, second, 64, RecordCompletion, 2));
  ASSERT_TRUE(tzReadAsync(file, third, 30, RecordCompletion, 3));
  // The disc started the first read when it was queued. The host needs this step to start it, and
  // an unstarted read would be cancelled with the others.
  if (!Disc()) tzServiceFileSystem();
  ASSERT_TRUE(g_Completions.empty());

  tzCancelPendingAsyncReads(file, RecordCancellation);
  // The cancel callbacks have run by the time the call returns, in queue order.
  ASSERT_EQ(g_Cancellations.size(), 2u);
  EXPECT_EQ(g_Cancellations[0].buffer, second);
  EXPECT_EQ(g_Cancellations[0].size, 64u);
  EXPECT_EQ(g_Cancellations[0].param, 2u);
  // The read's own callback is handed over, not called: the completions after the drain are only
  // those of reads 1 and 9.
  EXPECT_EQ(g_Cancellations[0].callback, &RecordCompletion);
  EXPECT_EQ(g_Cancellations[1].buffer, third);
  EXPECT_EQ(g_Cancellations[1].file, file);
  EXPECT_TRUE(tzAsyncReadsPending(file));   // the started one

  Drain();
  ASSERT_EQ(g_Completions.size(), 2u);
  EXPECT_EQ(g_Completions[0].param, 1u);
  EXPECT_EQ(g_Completions[1].param, 9u);
  EXPECT_FALSE(tzAsyncReadsPending(file));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(started), 100), Pattern(100));

  // Nothing to cancel: nothing happens.
  tzCancelPendingAsyncReads(file, RecordCancellation);
  // A null file matches no reads and is accepted.
  tzCancelPendingAsyncReads(nullptr, RecordCancellation);
  EXPECT_EQ(g_Cancellations.size(), 2u);
  tzClose(file);
  tzClose(other);
}

TEST_P(FileTest, ABlockingReadCompletesEveryReadQueuedBeforeIt) {
  tzFile* file = tzOpen("data.bin");
  ASSERT_NE(file, nullptr);
  alignas(32) u8 queued[2][64];
  alignas(32) u8 blocking[64];
  ASSERT_TRUE(tzReadAsync(file, queued[0], 40, RecordCompletion, 1));
  ASSERT_TRUE(tzReadAsync(file, queued[1], 40, RecordCompletion, 2));
  // The two queued reads have moved the position to 80, so this one covers bytes 80 to 112 and
  // leaves the position at 113. Its 33 bytes make a 32-byte head and a 1-byte tail.
  EXPECT_TRUE(tzRead(file, blocking, 33));
  // No service step was called here: the earlier reads called back from inside tzRead. Code that
  // blocks must expect other callbacks to run meanwhile.
  ASSERT_EQ(g_Completions.size(), 2u);
  EXPECT_EQ(g_Completions[0].param, 1u);
  EXPECT_EQ(g_Completions[1].param, 2u);
  EXPECT_TRUE(QueueEmpty());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(blocking), 33), Pattern(1000).substr(80, 33));
  EXPECT_EQ(tzGetFilePosition(file), 113u);
  tzClose(file);
}

TEST_P(FileTest, ClosingAFileWithQueuedReadsCompletesThemFirst) {
  tzFile* file = tzOpen("data.bin");
  ASSERT_NE(file, nullptr);
  alignas(32) u8 buffer[64];
  ASSERT_TRUE(tzReadAsync(file, buffer, 50, RecordCompletion, 5));
  testing::internal::CaptureStderr();
  // The callback runs inside tzClose, so the buffer and whatever the callback uses must still be
  // alive when the file is closed.
  tzClose(file);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("reads queued was closed"), std::string::npos) << report;
  ASSERT_EQ(g_Completions.size(), 1u);
  EXPECT_TRUE(QueueEmpty());
}

// ---- the drive watch ----------------------------------------------------------------------------

TEST_P(FileTest, EachDriveTroubleShowsItsMessageThenOneAllClear) {
  for (int status : {DVD_STATE_FATAL_ERROR, DVD_STATE_NO_DISK, DVD_STATE_COVER_OPEN, DVD_STATE_WRONG_DISK,
                     DVD_STATE_RETRY}) {
    SCOPED_TRACE(status);
    g_Messages.clear();
    g_AllClears.clear();
    ASSERT_TRUE(DVDFaultSetDriveStatus(status, 3));
    // One service step waits the trouble out. By its return both the message and the all-clear
    // have come, and the message only once however long the state lasted.
    tzServiceFileSystem();
    EXPECT_EQ(g_Messages, std::vector<int>{status});
    EXPECT_EQ(g_AllClears, std::vector<int>{0});
  }
  // One trouble after another: a message for each, one all-clear at the end.
  g_Messages.clear();
  g_AllClears.clear();
  ASSERT_TRUE(DVDFaultSetDriveStatus(DVD_STATE_COVER_OPEN, 2));
  // The second state follows directly on the first, with no good state between them, so no
  // all-clear may come in the middle.
  ASSERT_TRUE(DVDFaultQueueDriveStatus(DVD_STATE_WRONG_DISK, 2));
  tzServiceFileSystem();
  EXPECT_EQ(g_Messages, (std::vector<int>{DVD_STATE_COVER_OPEN, DVD_STATE_WRONG_DISK}));
  EXPECT_EQ(g_AllClears, std::vector<int>{0});
  // A good drive: nothing.
  tzServiceFileSystem();
  EXPECT_EQ(g_Messages.size(), 2u);
  EXPECT_EQ(g_AllClears.size(), 1u);
}

TEST_P(FileTest, DriveTroubleDuringAReadIsWaitedOutAndTheReadGoesOn) {
  if (!Disc()) GTEST_SKIP() << "only disc reads meet the drive";
  struct Case {
    const char* name;
    bool failTheRead;   // else the cover opens while the read waits
    int status;
  };
  const Case cases[] = {{"cover opened", false, DVD_STATE_COVER_OPEN}, {"read failed", true, DVD_STATE_RETRY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Completions.clear();
    g_Messages.clear();
    g_AllClears.clear();
    tzFile* file = tzOpen("data.bin");
    ASSERT_NE(file, nullptr);
    alignas(32) u8 buffer[128];
    // The failure is armed before the read is queued, because the disc issues a read into an idle
    // queue at once and would otherwise be past the fault.
    if (c.failTheRead) {
      ASSERT_TRUE(DVDFaultFailNextReads(1, c.status, 3));
    }
    ASSERT_TRUE(tzReadAsync(file, buffer, 100, RecordCompletion, 0));
    // Here the order is the reverse: the read must already be issued when the cover opens.
    if (!c.failTheRead) {
      ASSERT_TRUE(DVDFaultSetDriveStatus(c.status, 4));
    }
    ASSERT_TRUE(ServiceUntil(1));
    // The test does not queue the read again. One message, one all-clear and complete data show
    // that the file system brought the read to its end by itself.
    EXPECT_EQ(g_Messages, std::vector<int>{c.status});
    EXPECT_EQ(g_AllClears, std::vector<int>{0});
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 100), Pattern(100));
    tzClose(file);
  }
}

// The order of what the disc waits call, as one log.
std::vector<std::string> g_WaitLog;
// Counts every check, while the log folds neighbouring ones into a single entry.
int g_ResetChecks = 0;
void LogSave() { g_WaitLog.push_back("save"); }
void LogRestore() { g_WaitLog.push_back("restore"); }
void LogRetry(int status) { g_WaitLog.push_back("retry " + std::to_string(status)); }
void LogMessage(int status) { g_WaitLog.push_back("message " + std::to_string(status)); }
void LogAllClear(int status) { g_WaitLog.push_back("all clear " + std::to_string(status)); }
void CountResetCheck() {
  // One entry per spell of checks keeps the log readable.
  if (g_WaitLog.empty() || g_WaitLog.back() != "check") g_WaitLog.push_back("check");
  ++g_ResetChecks;
}

TEST_P(FileTest, TheReleaseWatchSavesTheLoadingStateChecksForResetAndShowsTheRetry) {
  // These take the place of the recorders from SetUp, so that messages and all-clears fall into
  // one log with the other calls and their order can be compared.
  tzRegHandleDVDMessageCB(Function<void (*)(int)>(LogMessage));
  tzRegHandleDVDAllClearCB(Function<void (*)(int)>(LogAllClear));
  tzRegHandleDVDRetryCB(Function<void (*)(int)>(LogRetry));
  tzRegCheckForResetFromFSCB(Function<void (*)()>(CountResetCheck));
  tzRegDiscGraphicsStateCB(LogSave, LogRestore);
  struct Case {
    const char* name;
    u32 reads;         // reads that meet the trouble (disc mode only); 0: the idle watch
    int status;
    // The expected logs for the two builds. TZ_RELEASE decides which one is compared.
    std::vector<std::string> release, development;
  };
  // The numbers are the states as passed to the callbacks: 5 for the open cover, 6 for the wrong
  // disk and 11 for the retry. In the release logs the save comes before the first message and the
  // restore before the all-clear, once per case even when there are two messages.
  const Case cases[] = {
      {"cover open while idle", 0, DVD_STATE_COVER_OPEN,
       {"save", "message 5", "check", "restore", "all clear 0"}, {"message 5", "all clear 0"}},
      {"wrong disc, then the right one", 0, DVD_STATE_WRONG_DISK,
       {"save", "message 6", "check", "message 5", "check", "restore", "all clear 0"},
       {"message 6", "message 5", "all clear 0"}},
      {"a read retried", 1, DVD_STATE_RETRY,
       {"save", "message 11", "check", "retry 1", "check", "restore", "all clear 0"},
       {"message 11", "all clear 0"}},
      // One spell of trouble for the loading state; a retry for each time the drive reads again.
      {"a read retried twice", 2, DVD_STATE_RETRY,
       {"save", "message 11", "check", "retry 1", "check", "message 11", "check", "retry 1", "check", "restore",
        "all clear 0"},
       {"message 11", "message 11", "all clear 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reads > 0 && !Disc()) continue;
    g_WaitLog.clear();
    g_ResetChecks = 0;
    g_Completions.clear();
    tzFile* file = nullptr;
    alignas(32) u8 buffer[128];
    if (c.reads > 0) {
      file = tzOpen("data.bin");
      ASSERT_NE(file, nullptr);
      // With two failures the read fails again when it is retried, which gives the second message
      // 11 in the same spell.
      ASSERT_TRUE(DVDFaultFailNextReads(c.reads, c.status, 3));
      // The drive reads again slowly after the trouble, long enough to show the retry.
      DVDFaultSetReadBusyPolls(4);
      ASSERT_TRUE(tzReadAsync(file, buffer, 100, RecordCompletion, 0));
      ASSERT_TRUE(ServiceUntil(1));
    } else {
      ASSERT_TRUE(DVDFaultSetDriveStatus(c.status, 3));
      if (c.status == DVD_STATE_WRONG_DISK) {
        // The wrong disk gives way to an open cover, as when discs are changed, so message 6 is
        // followed by message 5 without a new save.
        ASSERT_TRUE(DVDFaultQueueDriveStatus(DVD_STATE_COVER_OPEN, 3));
      }
      tzServiceFileSystem();
    }
#if TZ_RELEASE
    EXPECT_EQ(g_WaitLog, c.release);
    // How many checks a wait makes depends on its length, so only their presence is tested.
    EXPECT_GT(g_ResetChecks, 0);
#else
    EXPECT_EQ(g_WaitLog, c.development);
    EXPECT_EQ(g_ResetChecks, 0) << "the development program's waits only yield";
#endif
    if (file != nullptr) tzClose(file);
    DVDFaultReset();
  }
  // TearDown takes away only the message and all-clear callbacks. The others set here must go now,
  // or they would go on logging in later tests.
  tzRegHandleDVDRetryCB(Function<void (*)(int)>());
  tzRegCheckForResetFromFSCB(Function<void (*)()>());
  tzRegDiscGraphicsStateCB(nullptr, nullptr);
}

TEST_P(FileTest, TroubleWithoutARegisteredDisplayIsReported) {
  // Only the message display goes. The all-clear recorder stays and must still be called at the
  // end of the trouble.
  tzRegHandleDVDMessageCB(Function<void (*)(int)>());
  ASSERT_TRUE(DVDFaultSetDriveStatus(DVD_STATE_NO_DISK, 2));
  testing::internal::CaptureStderr();
  tzServiceFileSystem();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("state 4 and no disc-message display"), std::string::npos) << report;
  EXPECT_EQ(g_AllClears, std::vector<int>{0});
}

// ---- opening, the two back ends and plain access ---------------------------------------------------

TEST_P(FileTest, HostModeSeesTheHostFolderOverTheDisc) {
  struct Case {
    const char* path;
    const char* disc;   // what disc mode reads; null: missing
    const char* host;   // what host mode reads
  };
  // The second path adds a leading slash and capitals to the first, and both back ends must find
  // the same file. host.ini lies only in the host folder, so disc mode must miss it.
  const Case cases[] = {
      {"shadow.txt", "disc", "host"},
      {"/SHADOW.TXT", "disc", "host"},
      {"host.ini", nullptr, "[host]"},
      {"missing.txt", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const char* expected = Disc() ? c.disc : c.host;
    tzFile* file = tzOpen(c.path);
    if (expected == nullptr) {
      EXPECT_EQ(file, nullptr);
      continue;
    }
    ASSERT_NE(file, nullptr);
    unsigned size = 0;
    // The size comes back twice, as the result and through the pointer, and the two must agree.
    EXPECT_EQ(tzFileSize(file, &size), std::strlen(expected));
    EXPECT_EQ(size, std::strlen(expected));
    // The zeros end the string after the bytes read, so the comparison would also catch text
    // written past the size.
    alignas(32) char text[64] = {};
    EXPECT_TRUE(tzRead(file, text, size));
    EXPECT_STREQ(text, expected);
    tzClose(file);
  }
  testing::internal::CaptureStderr();
  // A path that climbs out of the root gives null and a report in both modes, while a file that is
  // merely missing is checked above for null alone.
  EXPECT_EQ(tzOpen("../data.bin"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
}

TEST_P(FileTest, SeekSetsAddsOrCountsFromTheEnd) {
  struct Case {
    unsigned offset;
    unsigned long whence;
    unsigned expect;
  };
  // The position carries over from row to row: set to 10, plus 5 is 15, 16 back from the end of
  // 100 is 84, an unknown whence of 7 leaves 84, and 0 from the end is 100. From the end the
  // offset is taken away, not added.
  const Case cases[] = {{10, 0, 10}, {5, 1, 15}, {16, 2, 84}, {3, 7, 84}, {0, 2, 100}};
  // Written after the roots were set, so opening must find files added since. Host mode finds it
  // too, through the disc folder beneath its own.
  m_Disc.Write("hundred.bin", Pattern(100));
  tzFile* file = tzOpen("hundred.bin");
  ASSERT_NE(file, nullptr);
  for (const Case& c : cases) {
    tzSeek(file, c.offset, c.whence);
    EXPECT_EQ(tzGetFilePosition(file), c.expect) << c.offset << " from " << c.whence;
  }
  tzClose(file);
}

TEST_P(FileTest, APoolHoldsThirtyTwoFiles) {
  if (Disc()) GTEST_SKIP() << "a full disc pool halts; see FileDeathTest";
  std::vector<tzFile*> files;
  // The same file is opened 32 times over: each open takes a slot of its own, and none is shared
  // by name.
  for (u32 i = 0; i < TZ_FILE_POOL_SLOTS; ++i) {
    files.push_back(tzOpen("data.bin"));
    ASSERT_NE(files.back(), nullptr);
  }
  // Counts the entries of Linux's list of open descriptors. The count takes in the two dot entries
  // and the descriptor of the listing itself, but these are the same in every call and cancel out
  // in a comparison.
  const auto countDescriptors = [] {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
      while (readdir(dir) != nullptr) ++n;
      closedir(dir);
    }
    return n;
  };
  // Taken before the capture begins, and compared after it has ended, because capturing stderr
  // holds descriptors of its own in between.
  const int before = countDescriptors();
  testing::internal::CaptureStderr();
  EXPECT_EQ(tzOpen("data.bin"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("all 32 file slots are in use"), std::string::npos);
  EXPECT_EQ(countDescriptors(), before);   // the host handle was not left open
  tzClose(files.back());
  files.pop_back();
  files.push_back(tzOpen("data.bin"));   // a closed slot is taken again
  EXPECT_NE(files.back(), nullptr);
  for (tzFile* f : files) tzClose(f);
}

TEST(FileDeathTest, AFullDiscPoolHalts) {
  ScratchFolder disc;
  disc.Write("data.bin", "x");
  // The statement runs in a child process, so the set-up and the halt leave the other tests
  // untouched. The loop runs to 32 inclusive, so the 33rd open is the one that must halt.
  EXPECT_DEATH(
      {
        tzInitMemory();
        tzInitFileSystem();
        DVDSetRoot(disc.Path().c_str());
        tzSelectFileSystem(eLB_DVDOPEN);
        for (u32 i = 0; i <= TZ_FILE_POOL_SLOTS; ++i) tzOpen("data.bin");
      },
      "all 32 file slots are in use");
}

TEST_P(FileTest, TheBackEndCannotChangeUnderOpenFiles) {
  tzFile* file = tzOpen("data.bin");
  ASSERT_NE(file, nullptr);
  testing::internal::CaptureStderr();
  // Asks for whichever back end is not in use, so the refusal is tested in both directions.
  EXPECT_FALSE(tzSelectFileSystem(Disc() ? eLB_HDEV : eLB_DVDOPEN));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("files are open"), std::string::npos);
  EXPECT_EQ(fileSystem, GetParam());
  tzClose(file);
}

// ---- whole files --------------------------------------------------------------------------------

TEST_P(FileTest, LoadEntireFile) {
  for (eAllocType where : {AllocateStart, AllocateEnd}) {
    unsigned long size = 0;
    // An alignment of 8 is asked for on purpose, less than the device needs, to show that the load
    // raises it.
    void* block = tzLoadEntireFile("data.bin", &size, 8, where);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % TZ_READ_UNIT, 0u);   // the device's alignment at least
    EXPECT_EQ(std::string(static_cast<char*>(block), 1000), Pattern(1000));
    tzFree(block);
  }
  // A value no load here would give. A missing file leaves it alone and an empty one sets it to 0,
  // which is how a caller can tell the two null results apart.
  unsigned long size = 12345;
  EXPECT_EQ(tzLoadEntireFile("missing.bin", &size, 32, AllocateStart), nullptr);
  EXPECT_EQ(size, 12345u);
  EXPECT_EQ(tzLoadEntireFile("empty.bin", &size, 32, AllocateStart), nullptr);
  EXPECT_EQ(size, 0u);
}

// Reaches the callback through userParam, so it must live until the load has finished. The call
// count separates a callback that never came from one that came twice.
struct LoadedFile {
  void* block = nullptr;
  unsigned long size = 0;
  int calls = 0;
};

void RecordLoad(void* block, unsigned long size, void* userParam) {
  LoadedFile* loaded = static_cast<LoadedFile*>(userParam);
  loaded->block = block;
  loaded->size = size;
  ++loaded->calls;
}

TEST_P(FileTest, LoadEntireFileAsync) {
  LoadedFile loaded;
  ASSERT_TRUE(tzLoadEntireFileAsync("data.bin", RecordLoad, &loaded, 32, AllocateEnd));
  Drain();
  ASSERT_EQ(loaded.calls, 1);
  EXPECT_EQ(loaded.size, 1000u);
  EXPECT_EQ(std::string(static_cast<char*>(loaded.block), 1000), Pattern(1000));
  // The block belongs to the receiver of the callback, who frees it.
  tzFree(loaded.block);

  LoadedFile none;
  EXPECT_FALSE(tzLoadEntireFileAsync("missing.bin", RecordLoad, &none, 32, AllocateStart));
  testing::internal::CaptureStderr();
  // An empty file is refused at the call, with a report. Nobody should wait for the callback after
  // a false result: the count stays at 0 even after a drain.
  EXPECT_FALSE(tzLoadEntireFileAsync("empty.bin", RecordLoad, &none, 32, AllocateStart));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("is empty"), std::string::npos);
  Drain();
  EXPECT_EQ(none.calls, 0);
}

TEST_P(FileTest, LoadEntireFileToVirtualMemory) {
  // Into a target through a small bounce buffer.
  std::vector<u8> target(40000, 0);
  int size = 0;
  // 40000 bytes in chunks of 7000 make five full chunks and a last one of 5000, and 7000 is not a
  // multiple of 32 either. With a target given, the result is the target itself and nothing is
  // left to free.
  EXPECT_EQ(tzLoadEntireFileToVirtualMemory("big.bin", &size, 7000, target.data()), target.data());
  EXPECT_EQ(size, 40000);
  EXPECT_EQ(std::string(target.begin(), target.end()), Pattern(40000));

  // Into a new virtual block.
  void* block = tzLoadEntireFileToVirtualMemory("data.bin", &size, 256, nullptr);
  ASSERT_NE(block, nullptr);
  // With no target the load allocates the block itself, and the caller has to free it.
  EXPECT_TRUE(VirtualAllocator.Owns(block));
  EXPECT_EQ(std::string(static_cast<char*>(block), 1000), Pattern(1000));
  tzFree(block);

  // The virtual heap without room: the main heap.
  std::vector<void*> fillers;
  // Goes by the largest free block, since a single gap big enough for the file and the slack would
  // let the load stay in the virtual heap. Each pass takes most of the largest gap, until none
  // will do.
  while (tzVirtualLargestBlock() >= 1000 + TZ_VIRTUAL_LOAD_SLACK) {
    fillers.push_back(TZ_VIRTUAL_ALLOC(tzVirtualLargestBlock() - 256, "test filler"));
  }
  testing::internal::CaptureStderr();
  block = tzLoadEntireFileToVirtualMemory("data.bin", &size, 256, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");   // the fall-back note is the engine's silent print
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(StandardAllocator.Owns(block));
  EXPECT_EQ(std::string(static_cast<char*>(block), 1000), Pattern(1000));
  // The same tzFree serves blocks of either heap, so a caller need not know where the load ended
  // up.
  tzFree(block);
  for (void* filler : fillers) tzFree(filler);

  size = 5;
  EXPECT_EQ(tzLoadEntireFileToVirtualMemory("missing.bin", &size, 256, nullptr), nullptr);
  EXPECT_EQ(size, 5);
  testing::internal::CaptureStderr();
  EXPECT_EQ(tzLoadEntireFileToVirtualMemory("data.bin", &size, 0, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("chunk size of 0"), std::string::npos);
}

TEST_P(FileTest, AsyncLoadToVirtualMemoryGoesInSixteenKilobyteChunks) {
  struct Case {
    int size;
    std::vector<std::uint32_t> transfers;   // lengths the disc sees
    unsigned lastChunk;
  };
  // 40000 is two chunks of 16384 and a rest of 7232, which is 226 whole units and so needs no tail
  // transfer. 32768 divides evenly, and a closing read of 0 bytes carries the callback.
  const Case cases[] = {
      {40000, {16384, 16384, 7232}, 7232},
      {32768, {16384, 16384}, 0},   // the last read is of 0 bytes: no transfer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    g_Completions.clear();
    DVDFaultReset();
    std::vector<u8> target(static_cast<std::size_t>(c.size), 0);
    tzFile* file = tzOpen("big.bin");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(tzAsyncLoadFileToVirtualMemory(file, c.size, target.data(), RecordCompletion, 42));
    Drain();
    // One callback for the whole load, however many chunks it was read in.
    ASSERT_EQ(g_Completions.size(), 1u);
    EXPECT_EQ(g_Completions[0].end, target.data() + c.size);
    // The end pointer covers the whole load, but the size is that of the last chunk alone, 0 in
    // the even case. A callback must not take it for the size of the load.
    EXPECT_EQ(g_Completions[0].size, c.lastChunk);
    EXPECT_EQ(g_Completions[0].param, 42u);
    EXPECT_EQ(std::string(target.begin(), target.end()), Pattern(40000).substr(0, static_cast<std::size_t>(c.size)));
    if (Disc()) {
      std::vector<std::uint32_t> lengths;
      for (const DVDIssuedRead& read : IssuedReads()) lengths.push_back(read.length);
      EXPECT_EQ(lengths, c.transfers);
    }
    tzClose(file);
  }
}

TEST_P(FileTest, AsyncLoadsToVirtualMemoryAreRefusedWhenTheyCannotAllBeQueued) {
  tzFile* file = tzOpen("big.bin");
  ASSERT_NE(file, nullptr);
  // One target for each load and one for the load that is refused. They must all stay in place
  // until the drain below.
  std::vector<u8> targets[TZ_VIRTUAL_LOADS + 1];
  for (u32 i = 0; i < TZ_VIRTUAL_LOADS; ++i) {
    targets[i].resize(100);
    ASSERT_TRUE(tzAsyncLoadFileToVirtualMemory(file, 100, targets[i].data(), RecordCompletion, i));
  }
  targets[TZ_VIRTUAL_LOADS].resize(100);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(tzAsyncLoadFileToVirtualMemory(file, 100, targets[TZ_VIRTUAL_LOADS].data(), RecordCompletion, 9));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("all 4 loads are running"), std::string::npos);
  Drain();
  // The refused load never calls back, so the count is exactly that of the accepted ones.
  EXPECT_EQ(g_Completions.size(), TZ_VIRTUAL_LOADS);

  // More chunks than free entries: refused whole, so no load waits for ever.
  std::vector<u8> huge(TZ_VIRTUAL_LOAD_CHUNK * 70);
  testing::internal::CaptureStderr();
  // 70 chunks cannot fit in 64 entries. The check comes before anything is queued, which the empty
  // queue afterwards confirms.
  EXPECT_FALSE(tzAsyncLoadFileToVirtualMemory(file, static_cast<int>(huge.size()), huge.data(), RecordCompletion, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("entries free"), std::string::npos);
  EXPECT_TRUE(QueueEmpty());
  tzClose(file);
}

TEST_P(FileTest, FlushFileIsReadAndForgottenExceptInTheReleaseProgram) {
  tzFlushFileCash();   // missing: nothing
  m_Disc.Write("flushfile.txt", Pattern(5000));
  // Starts the count of issued reads afresh, so that those found below come from the flush alone.
  DVDFaultReset();
  testing::internal::CaptureStderr();
  tzFlushFileCash();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(QueueEmpty());
  if (Disc()) {
    // The disc must see reads exactly when the build is not the release one. Host mode is held
    // only to the silence and the empty queue checked above.
    EXPECT_EQ(DVDFaultIssuedReadCount() > 0, !TZ_RELEASE);
  }
}

}  // namespace
