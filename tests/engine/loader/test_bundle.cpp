// Bundle archives read through both file back ends: name hashing, member
// placement, blocking and queued reads, bounds, and archives the tool wrote.
#include "engine/global/src/loader/bundle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "sdk/dvd/dvd.h"
#include "sdk/dvd/dvd_faults.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/scratch_folder.h"
#include "tools/bundle/bundlewriter.h"

namespace {

using namespace tools::bundle;

// Byte i is i * 13 + seed modulo 256, so seed 1 gives 1, 14, 27. The pattern repeats only after
// 256 bytes, and two seeds below 256 differ at each position, so a read from the wrong member
// shows up.
std::string Bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 + seed);
  return s;
}

// A bundle laid out by hand, for what the tool never writes: equal hashes, an
// unsorted directory, headers that lie.
struct RawEntry {
  // The three words are in the order RawBundle writes them. The sector counts from the start of
  // the file, not from the start of the data.
  u32 hash, sector, size;
};

// Stores the value high byte first, so 2048 becomes 00 00 08 00. The string grows with zero bytes
// when needed, which lets words be put down in any order.
void PutWord(std::string* out, std::size_t at, u32 value) {
  if (out->size() < at + 4) out->resize(at + 4, '\0');
  (*out)[at] = static_cast<char>(value >> 24);
  (*out)[at + 1] = static_cast<char>(value >> 16);
  (*out)[at + 2] = static_cast<char>(value >> 8);
  (*out)[at + 3] = static_cast<char>(value);
}

// numFiles goes into the header as given and is not tied to entries.size(), so a header can claim
// more members than the directory holds. With no entries the result is the 16-byte header alone.
std::string RawBundle(u32 sectorSize, u32 directorySector, const std::vector<RawEntry>& entries, u32 numFiles) {
  std::string out;
  PutWord(&out, 0, sectorSize);
  PutWord(&out, 4, numFiles);
  PutWord(&out, 8, directorySector);
  PutWord(&out, 12, 0xDEADBEEF);   // the data offset: never read
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The cast widens the product to size_t, because two u32 factors would wrap at 2^32. With
    // sector 1 of 64 bytes the first entry lands at byte 64.
    const std::size_t at = static_cast<std::size_t>(directorySector) * sectorSize + i * BUNDLE_ENTRY_SIZE;
    PutWord(&out, at, entries[i].hash);
    PutWord(&out, at + 4, entries[i].sector);
    PutWord(&out, at + 8, entries[i].size);
  }
  return out;
}

// Replaces as many bytes as it writes, so whatever lies behind them keeps its place.
void PutBytes(std::string* out, std::size_t at, const std::string& bytes) {
  if (out->size() < at + bytes.size()) out->resize(at + bytes.size(), '\0');
  out->replace(at, bytes.size(), bytes);
}

// The arguments of one completion, kept so that a test can check them after servicing.
struct AsyncRead {
  void* end;
  unsigned long size;
  unsigned long param;
};
// RecordRead is a plain function and can't carry a test's own state, so the results go through
// this global. SetUp empties it for each test.
std::vector<AsyncRead> g_Reads;
void RecordRead(void* end, unsigned long size, unsigned long param) { g_Reads.push_back({end, size, param}); }

class BundleTest : public testing::TestWithParam<LBFileSystem> {
protected:
  // A failed ASSERT in here makes gtest skip the test body, so no test runs on a half-prepared
  // file system. TearDown still runs.
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    DVDFaultReset();
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    // Both roots are set whichever back end the parameter picks.
    ASSERT_TRUE(tzSelectFileSystem(GetParam()));
    g_Reads.clear();
  }
  void TearDown() override {
    // Drains reads that are still active so they don't run on into the next test; the cap ends the
    // loop if one never completes. The test body's locals are gone by now, so a test that queues a
    // read must call Service() while its buffer still exists.
    for (int i = 0; i < 10000 && s_pAsyncManager->m_activeEntryList != nullptr; ++i) tzServiceFileSystem();
  }

  // Writes a bundle with the tool into the disc folder.
  void WriteToolBundle(const std::string& path, const std::vector<BundleWriterMember>& members,
                       u32 sectorSize = BUNDLEWRITER_DEFAULT_SECTOR_SIZE) {
    // The message is built only when the assertion fails, so errors.front() is not touched while
    // the list is empty. A failure returns from this helper only; the calling test goes on.
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildBundle(members, sectorSize, &bytes, nullptr, &errors)) << errors.front();
    m_Disc.Write(path, std::string(bytes.begin(), bytes.end()));
  }

  // Pumps until no read is active, so a read queued from inside a completion is carried through by
  // the same call. After 1000 rounds it gives up, and the checks that follow fail instead of the
  // test hanging.
  static void Service() {
    for (int i = 0; i < 1000 && s_pAsyncManager->m_activeEntryList != nullptr; ++i) tzServiceFileSystem();
  }

  // Archives are written to m_Disc in both modes; the tests in this suite leave m_Host empty.
  ScratchFolder m_Disc;
  ScratchFolder m_Host;
};

// gtest appends this to the test name, so it must be unique per parameter and free of spaces and
// punctuation.
std::string ModeName(const testing::TestParamInfo<LBFileSystem>& info) {
  return info.param == eLB_DVDOPEN ? "Disc" : "Host";
}

INSTANTIATE_TEST_SUITE_P(BothModes, BundleTest, testing::Values(eLB_DVDOPEN, eLB_HDEV), ModeName);

// With 2048-byte sectors the header is sector 0 and the directory sector 1. The members then start
// at sectors 2, 3 and 4, and the last one takes three sectors for its 5000 bytes.
const std::vector<BundleWriterMember> kPortraits = {
    {"fe/captains/vantor.tga", Bytes(100, 1)},
    {"fe/loadingscreens/hulgar_l.tga", Bytes(100, 2)},
    {"fe/loadingscreens/hulgar_r.tga", Bytes(5000, 3)},
};

// ---- lookups ------------------------------------------------------------------------------------

TEST_P(BundleTest, MembersAreFoundByTheHashOfTheLowerCaseSlashedPath) {
  WriteToolBundle("art/fe/loadingscreensui.res", kPortraits);   // stored at its normalised path
  BundleFile bundle;
  ASSERT_TRUE(bundle.Open("art/fe/LoadingScreensUI.Res"));
  EXPECT_EQ(bundle.m_pHeader->nNumFiles, 3u);
  EXPECT_EQ(bundle.m_pHeader->nSectorSize, 2048u);
  // The spellings differ in case and slash direction only, so all of them must come down to one
  // hash.
  for (const char* name : {"fe/loadingscreens/hulgar_l.tga", "FE\\LoadingScreens\\Hulgar_L.TGA",
                           "Fe/LOADINGSCREENS\\hulgar_l.tga"}) {
    SCOPED_TRACE(name);
    BundleFileDirectoryEntry entry{};
    ASSERT_TRUE(bundle.GetFileInfo(name, &entry, true));
    EXPECT_EQ(entry.nHash, tzStringHash("fe/loadingscreens/hulgar_l.tga"));
    EXPECT_EQ(entry.nSector, 3u);
    EXPECT_EQ(entry.nSize, 100u);
    BundleFileDirectoryEntry byHash{};
    // The cast picks the overload that takes a hash instead of a name.
    ASSERT_TRUE(bundle.GetFileInfo(static_cast<unsigned long>(entry.nHash), &byHash, true));
    EXPECT_EQ(byHash.nSector, 3u);
  }
  // Sector 3 of 2048 bytes, 100 bytes: bytes 6144 to 6243 of the file.
  const std::string file = m_Disc.Read("art/fe/loadingscreensui.res");
  alignas(32) char buffer[128];
  ASSERT_TRUE(bundle.ReadFile("FE\\LOADINGSCREENS\\HULGAR_L.TGA", buffer, sizeof buffer));
  // The first check proves the placement in the archive, the second that the writer stored the
  // right contents there.
  EXPECT_EQ(std::string(buffer, 100), file.substr(6144, 100));
  EXPECT_EQ(std::string(buffer, 100), kPortraits[1].contents);
}

TEST_P(BundleTest, AMissingMemberIsNotFoundAndReadsNothing) {
  WriteToolBundle("b.res", kPortraits);
  BundleFile bundle;
  ASSERT_TRUE(bundle.Open("b.res"));
  // Distinct non-zero values make it visible if a failed lookup writes to the entry.
  BundleFileDirectoryEntry entry{7, 8, 9};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(bundle.GetFileInfo("fe/nobody.tga", &entry, true));
  EXPECT_FALSE(bundle.GetFileInfo("fe/nobody.tga", &entry, false));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");   // lookups may probe quietly
  EXPECT_EQ(entry.nHash, 7u);
  EXPECT_EQ(entry.nSector, 8u);
  alignas(32) char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  testing::internal::CaptureStderr();
  // Unlike the lookups above, a read of a missing member must say so. The blocking and queued
  // paths use different words, and both are looked for below.
  EXPECT_FALSE(bundle.ReadFile("fe/nobody.tga", buffer, sizeof buffer));
  EXPECT_FALSE(bundle.LoadFile("fe/nobody.tga", buffer));
  EXPECT_FALSE(bundle.ReadFileAsync("fe/nobody.tga", buffer, 32, RecordRead, 0));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("nothing read"), std::string::npos) << report;
  EXPECT_NE(report.find("nothing queued"), std::string::npos) << report;
  EXPECT_EQ(buffer[0], '#');
  EXPECT_TRUE(g_Reads.empty());
}

TEST_P(BundleTest, TheFirstOfTwoEqualHashesWinsAndTheDirectoryNeedNotBeSorted) {
  const u32 a = tzStringHash("a.tga");
  const u32 b = tzStringHash("b.tga");
  // The entry for b comes first although its data lies last, and a has two entries, at sectors 2
  // and 3. Taking the first match in directory order gives sector 2.
  std::string raw = RawBundle(64, 1, {{b, 4, 10}, {a, 2, 8}, {a, 3, 9}}, 3);
  // Contents go in at sector * 64. Byte 128 is already clear of the three directory entries, which
  // begin at byte 64.
  PutBytes(&raw, 2 * 64, "AAAAAAAA");
  PutBytes(&raw, 3 * 64, "second-a!");
  PutBytes(&raw, 4 * 64, "BBBBBBBBBB");
  m_Disc.Write("raw.res", raw);
  BundleFile bundle;
  ASSERT_TRUE(bundle.Open("raw.res"));
  BundleFileDirectoryEntry entry{};
  ASSERT_TRUE(bundle.GetFileInfo("A.TGA", &entry, true));
  EXPECT_EQ(entry.nSector, 2u);
  alignas(32) char buffer[64] = {};
  ASSERT_TRUE(bundle.ReadFile("a.tga", buffer, sizeof buffer));
  // STREQ needs a terminator: the buffer started zeroed and the member fills only its first 8
  // bytes.
  EXPECT_STREQ(buffer, "AAAAAAAA");
  ASSERT_TRUE(bundle.ReadFile("b.tga", buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer, 10), "BBBBBBBBBB");
}

TEST_P(BundleTest, IndexesBeyondTheDirectoryAreRefused) {
  WriteToolBundle("b.res", kPortraits);
  BundleFile bundle;
  ASSERT_TRUE(bundle.Open("b.res"));
  BundleFileDirectoryEntry entry{1, 2, 3};
  // Three members make 0 to 2 the valid indexes, so 3 is the first one refused, and the entry must
  // stay as it was.
  EXPECT_FALSE(bundle.GetFileInfoByIndex(3, &entry));
  EXPECT_EQ(entry.nHash, 1u);
  EXPECT_EQ(entry.nSize, 3u);
  ASSERT_TRUE(bundle.GetFileInfoByIndex(2, &entry));
  EXPECT_EQ(entry.nSize, 5000u);
  // Disc reads go straight into the caller's buffer, which must be 32-aligned.
  alignas(32) static char buffer[5000];
  // 5000 is not a multiple of 32 (156 * 32 is 4992), and the buffer has no spare room, so a read
  // rounded up to whole 32-byte blocks would overrun it.
  EXPECT_TRUE(bundle.ReadFileByIndex(2, buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer, sizeof buffer), kPortraits[2].contents);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(bundle.ReadFileByIndex(3, buffer, sizeof buffer));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused index 3"), std::string::npos);
}

TEST_P(BundleTest, NamesOfTwoHundredFiftySixCharactersOrMoreAreRefused) {
  const std::string longest(255, 'x');
  WriteToolBundle("names.res", {{longest, "longest name"}});
  BundleFile bundle;
  ASSERT_TRUE(bundle.Open("names.res"));
  BundleFileDirectoryEntry entry{};
  // The longest accepted name is looked up in upper case, which shows that all 255 characters take
  // part in the lower-casing.
  EXPECT_TRUE(bundle.GetFileInfo(std::string(255, 'X').c_str(), &entry, true));
  // 256 is the first length over the limit; the others go well past it.
  for (std::size_t length : {256u, 300u, 5000u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'x');
    alignas(32) char buffer[32];
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bundle.GetFileInfo(name.c_str(), &entry, true));
    EXPECT_FALSE(bundle.ReadFile(name.c_str(), buffer, sizeof buffer));
    EXPECT_FALSE(bundle.ReadFileAsync(name.c_str(), buffer, sizeof buffer, RecordRead, 0));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("shorter than 256 characters"), std::string::npos) << report;
  }
}

// ---- reads --------------------------------------------------------------------------------------

TEST_P(BundleTest, ABlockingReadNeverWritesPastTheCallersSize) {
  WriteToolBundle("b.res", kPortraits);
  BundleFile bundle;
  ASSERT_TRUE(bundle.Open("b.res"));
  alignas(32) char buffer[128];
  std::memset(buffer, '#', sizeof buffer);
  testing::internal::CaptureStderr();
  // The member has 100 bytes but the caller allows 40. Those 40 are delivered and the result is
  // still false, so false does not mean that the buffer is unchanged.
  EXPECT_FALSE(bundle.ReadFile("fe/captains/vantor.tga", buffer, 40));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("only 40 are read"), std::string::npos);
  EXPECT_EQ(std::string(buffer, 40), kPortraits[0].contents.substr(0, 40));
  // 40 is not a multiple of 32 either, so bytes 40 to 63 would show a transfer rounded up to a
  // whole block.
  for (std::size_t i = 40; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << i;
  // Room enough: the member's whole size, whatever size says.
  EXPECT_TRUE(bundle.ReadFile("fe/captains/vantor.tga", buffer, sizeof buffer));
  EXPECT_EQ(std::string(buffer, 100), kPortraits[0].contents);
  // The limit was 128, yet the read stops at the member's 100 bytes.
  EXPECT_EQ(buffer[100], '#');
  std::memset(buffer, '#', sizeof buffer);
  // LoadFile takes no size, so the caller must provide room for the whole member.
  EXPECT_TRUE(bundle.LoadFile("FE/Captains/Vantor.tga", buffer));
  EXPECT_EQ(std::string(buffer, 100), kPortraits[0].contents);
}

TEST_P(BundleTest, AQueuedReadReadsTheCallersSizeAndCallsBackWithTheEnd) {
  WriteToolBundle("b.res", kPortraits);
  BundleFile bundle;
  ASSERT_TRUE(bundle.Open("b.res"));
  alignas(32) char buffer[256];
  std::memset(buffer, '#', sizeof buffer);
  // 70 bytes of a 5000-byte member is a valid queued read, whereas ReadFile reports a size that is
  // too small as a failure.
  ASSERT_TRUE(bundle.ReadFileAsync("FE\\LoadingScreens\\hulgar_r.tga", buffer, 70, RecordRead, 123));
  EXPECT_EQ(bundle.m_pReadCallback, &RecordRead);
  testing::internal::CaptureStderr();
  // A bundle carries one queued read at a time. The refused call must leave the first one alone,
  // and its callback must not run, which is why a single record is expected below.
  EXPECT_FALSE(bundle.ReadFileAsync("fe/captains/vantor.tga", buffer + 128, 32, RecordRead, 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("still in flight"), std::string::npos);
  Service();
  ASSERT_EQ(g_Reads.size(), 1u);
  // The callback gets the address one past the last byte read, not the start of the buffer.
  EXPECT_EQ(g_Reads[0].end, buffer + 70);
  EXPECT_EQ(g_Reads[0].size, 70u);
  EXPECT_EQ(g_Reads[0].param, 123u);
  EXPECT_EQ(std::string(buffer, 70), kPortraits[2].contents.substr(0, 70));
  EXPECT_EQ(buffer[70], '#');
  // Clearing both fields frees the bundle for its next queued read.
  EXPECT_EQ(bundle.m_pReadCallback, nullptr);
  EXPECT_EQ(bundle.m_readUserParam, 0u);
}

// A completion that queues the bundle's next read at once.
struct Chain {
  // Travels through the read's param as a pointer, so it must outlive both reads.
  BundleFile* bundle;
  char* buffer;
  int reads;
};
void ChainNext(void* end, unsigned long size, unsigned long param) {
  // The round trip through param needs an unsigned long as wide as a pointer.
  Chain* chain = reinterpret_cast<Chain*>(param);
  // Only the first completion queues another read; the second raises the count to 2 and ends the
  // chain. The call succeeds only if the bundle has dropped its pending callback before running
  // it, or it would be refused as still in flight.
  if (++chain->reads == 1) {
    EXPECT_TRUE(chain->bundle->ReadFileAsync("fe/captains/vantor.tga", chain->buffer, 100, ChainNext, param));
  }
}

TEST_P(BundleTest, ACompletionMayQueueTheNextRead) {
  WriteToolBundle("b.res", kPortraits);
  BundleFile bundle;
  ASSERT_TRUE(bundle.Open("b.res"));
  alignas(32) char first[128];
  alignas(32) char second[128];
  Chain chain{&bundle, second, 0};
  ASSERT_TRUE(bundle.ReadFileAsync("fe/loadingscreens/hulgar_l.tga", first, 100, ChainNext,
                                   reinterpret_cast<unsigned long>(&chain)));
  Service();
  EXPECT_EQ(chain.reads, 2);
  EXPECT_EQ(std::string(second, 100), kPortraits[0].contents);
  // The field is empty again after the second read, so the first completion has not left a stale
  // callback behind.
  EXPECT_EQ(bundle.m_pReadCallback, nullptr);
}

// ---- opening and closing -------------------------------------------------------------------------

TEST_P(BundleTest, ReopeningUsesTheNewDirectory) {
  WriteToolBundle("one.res", {{"fe/only_in_one.tga", Bytes(10, 4)}});
  WriteToolBundle("two.res", {{"fe/only_in_two.tga", Bytes(20, 5)}, {"fe/also_two.tga", Bytes(30, 6)}});
  BundleFile bundle;
  BundleFileDirectoryEntry entry{};
  ASSERT_TRUE(bundle.Open("one.res"));
  EXPECT_TRUE(bundle.GetFileInfo("fe/only_in_one.tga", &entry, false));
  bundle.Close();
  // Both lookups, by name and by index, must fail cleanly on a closed bundle, though the same name
  // was found a moment ago.
  EXPECT_FALSE(bundle.GetFileInfo("fe/only_in_one.tga", &entry, false));   // closed: nothing
  EXPECT_FALSE(bundle.GetFileInfoByIndex(0, &entry));
  ASSERT_TRUE(bundle.Open("two.res"));
  // A member of the first archive must not be found through the second one's directory.
  EXPECT_FALSE(bundle.GetFileInfo("fe/only_in_one.tga", &entry, false));
  EXPECT_TRUE(bundle.GetFileInfo("fe/only_in_two.tga", &entry, false));
  EXPECT_EQ(bundle.m_pHeader->nNumFiles, 2u);
  // Open over an open bundle closes the first.
  ASSERT_TRUE(bundle.Open("one.res"));
  EXPECT_TRUE(bundle.GetFileInfo("fe/only_in_one.tga", &entry, false));
  EXPECT_EQ(bundle.m_pHeader->nNumFiles, 1u);
}

TEST_P(BundleTest, FilesThatAreNotBundlesAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;   // null: refused quietly (missing)
  };
  // The sizes are chosen to wrap in 32 bits. 0x40000000 entries of 12 bytes come to 3 * 2^32, and
  // 0x10000 * 0x10000 is 2^32; both would become 0 and seem to fit. The bounds check therefore has
  // to use wider arithmetic.
  const std::vector<Case> cases = {
      {"tiny", "0123456789", "cannot hold the 16-byte header"},
      {"directory past the end", RawBundle(2048, 1, {}, 1), "lies beyond"},
      {"huge count", RawBundle(16, 1, {}, 0x40000000), "lies beyond"},
      {"huge offset", RawBundle(0x10000, 0x10000, {}, 1).substr(0, 16), "lies beyond"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Disc.Write("bad.res", c.bytes);
    BundleFile bundle;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bundle.Open("bad.res"));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    // A refused open must not keep hold of the file.
    EXPECT_EQ(bundle.m_pFile, nullptr);
  }
  BundleFile bundle;
  EXPECT_FALSE(bundle.Open("missing.res"));
}

TEST_P(BundleTest, AMemberBeyondAnyFileIsRefused) {
  // Sector 0x4000000 of 64 bytes is at 2^32; "end.tga" starts 20 bytes before the end.
  std::string raw = RawBundle(64, 1, {{tzStringHash("far.tga"), 0x4000000, 8}, {tzStringHash("end.tga"), 2, 64}}, 2);
  // The directory ends at byte 88, and the fill runs from there to byte 147. Sector 2 starts at
  // 128, which leaves 20 of the 64 bytes that "end.tga" claims.
  raw.resize(2 * 64 + 20, 'e');
  m_Disc.Write("far.res", raw);
  BundleFile bundle;
  ASSERT_TRUE(bundle.Open("far.res"));
  alignas(32) char buffer[64];
  testing::internal::CaptureStderr();
  // In 32 bits the offset 2^32 would become 0, and the read would return the header as if it were
  // the member.
  EXPECT_FALSE(bundle.ReadFile("far.tga", buffer, sizeof buffer));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("beyond any file"), std::string::npos);
  // A member running past the end of the file ends short.
  EXPECT_TRUE(bundle.ReadFile("end.tga", buffer, sizeof buffer));
  // The read counts as a success although only 20 bytes exist, so nothing is checked beyond them.
  EXPECT_EQ(std::string(buffer, 20), std::string(20, 'e'));
}

TEST_P(BundleTest, AReadTheFileLayerRefusesIsAFailure) {
  // A member of more than 2 GiB is more than one read can move: the file layer
  // refuses it and writes nothing, and the bundle must not call that a read.
  std::string raw = RawBundle(64, 1, {{tzStringHash("huge.tga"), 1, 0x80000001u}}, 1);
  // Sector 1 does exist in the file, so the start is valid and the size alone causes the refusal.
  raw.resize(2 * 64, 'h');
  m_Disc.Write("huge.res", raw);
  BundleFile bundle;
  ASSERT_TRUE(bundle.Open("huge.res"));
  alignas(32) char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  testing::internal::CaptureStderr();
  // The largest possible limit keeps the bundle from cutting the request down to the caller's
  // size, so the full 0x80000001 bytes reach the file layer. The buffer holds just 64, so the test
  // depends on nothing being written.
  EXPECT_FALSE(bundle.ReadFile("huge.tga", buffer, ~0ul));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("was refused"), std::string::npos) << report;
  EXPECT_EQ(buffer[0], '#');
}

}  // namespace
