// String tables: loading from the disc, the header and bounds checks that
// refuse damaged tables, lookups and the two missing-text strings, and the
// tables md_loc writes into the default disc.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/font/localization.h"
#include "sdk/dvd/dvd.h"
#include "tests/engine/font/font_test_support.h"
#include "tools/loc/locwriter.h"

using namespace fonttest;

namespace {

// Builds string tables in memory or on a temporary disc, hands them to tzLocalization and reads
// the texts back by the hash of their ids. Table makes a good table with the tools' writer, and
// Adopt passes a copy of its bytes straight to the engine; the disc tests go through Load instead.
// The damage test changes one thing at a time in a good table and expects each change to be
// refused with its own message. Looked-up strings point into the loaded table, so Wide copies them
// for comparison, and each test ends by calling Free.
std::u16string Wide(const unsigned short* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

std::vector<std::uint8_t> Table(const std::string& language, const std::vector<std::pair<std::string, std::string>>& strings) {
  std::vector<tools::loc::LocString> list;
  for (const auto& [id, text] : strings) {
    tools::loc::LocString s;
    s.id = id;
    // The hash is worked out from the id by the writer's own rule: a leading LOC_ is dropped in
    // either case, and an id written as "0x00000007" is taken as the number 7.
    EXPECT_TRUE(tools::loc::StringIdHash(id, &s.hash));
    s.text = W(text);
    list.push_back(s);
  }
  return tools::loc::BuildTable(language, list);
}

void Set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  // Highest byte first, whatever the host's order: 500 is written as 00 00 01 F4. The caller makes
  // sure that four bytes exist at the position.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Adopts a copy of the bytes as the engine's own block.
bool Adopt(tzLocalization& loc, const std::vector<std::uint8_t>& bytes, tzLocalization::tzLanguage language) {
  // The block comes from the engine's allocator with the alignment of a table file, because the
  // localization object takes it over. Empty input still gets a block of one byte, while the size
  // passed on stays 0.
  void* block = TZ_MALLOC(bytes.empty() ? 1 : u32(bytes.size()), LOC_FILE_ALIGNMENT, false, "test");
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  return loc.Adopt(block, u32(bytes.size()), language, "test.loc");
}

// ---- lookups --------------------------------------------------------------------------------

TEST(StringTables, IdsAreFoundByTheirHashAndMissingTextSaysSo) {
  tzLocalization loc;
  // Two different texts tell the cases apart: this one when no table is loaded, "missing loc
  // string" when there is a table without the id.
  EXPECT_EQ(Wide(loc.GetString(tzStringLowerHash("anything"))), u"Localization Table Not Found");
  const auto bytes = Table("English", {{"LOC_TEST_ONE", "One"}, {"TEST_TWO", "Two {0}"}, {"0x00000007", "Seven"},
                                       {"loc_three", "caf\xE9"}});
  ASSERT_TRUE(Adopt(loc, bytes, tzLocalization::LangEnglish));
  EXPECT_EQ(loc.GetStringCount(), 4u);
  EXPECT_EQ(Wide(loc.GetString(tzStringLowerHash("test_one"))), u"One");
  EXPECT_EQ(Wide(loc.GetString(tzStringLowerHash("TEST_TWO"))), u"Two {0}");
  EXPECT_EQ(Wide(loc.GetString(7)), u"Seven");
  EXPECT_EQ(Wide(loc.GetString(tzStringLowerHash("THREE"))), u"caf\u00E9") << "characters in this host's order";
  EXPECT_EQ(Wide(loc.GetString(tzStringLowerHash("LOC_TEST_ONE"))), u"missing loc string")
      << "the table's hashes are of the ids without their LOC_";
  EXPECT_EQ(Wide(loc.GetString(8)), u"missing loc string");
  loc.Free();
  EXPECT_EQ(Wide(loc.GetString(7)), u"Localization Table Not Found");
}

TEST(StringTables, DamagedTablesAreRefused) {
  const auto good = Table("French", {{"A", "x"}, {"B", "yy"}, {"C", "zzz"}});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* report;
  };
  std::vector<Case> cases;
  // Each case starts from its own copy of the good table, so one edit cannot hide behind another.
  auto change = [&](const char* what, auto edit, const char* report) {
    Case c{what, good, report};
    edit(c.bytes);
    cases.push_back(c);
  };
  // The edits rely on the table's layout: the thumbprint at 0, the version at 4, the language hash
  // at 8, the count at 12, and from 20 on entries of 8 bytes, a hash and then an offset.
  change("version 2", [](auto& b) { Set32(b, 4, 2); }, "version is not 1");
  change("another thumbprint", [](auto& b) { b[3] = 'X'; }, "\"TZOC\"");
  change("another language", [](auto& b) { Set32(b, 8, tzStringLowerHash("German")); }, "another language");
  change("a table past the end", [](auto& b) { Set32(b, 12, 1000); }, "lookup table runs past");
  // 0x20000000 entries of 8 bytes come to 2 to the power 32, which is 0 in 32 bits; a size check
  // done in 32 bits would let this count through.
  change("a count that wraps", [](auto& b) { Set32(b, 12, 0x20000000); }, "lookup table runs past");
  // 20 + 8 + 4 is the offset field of the second entry.
  change("an offset outside the strings", [](auto& b) { Set32(b, 20 + 8 + 4, 500); }, "starts outside");
  // Two bytes are one character, so this cuts off the zero that ends the last string.
  change("a last string without its end", [](auto& b) { b.resize(b.size() - 2); }, "runs past the end");
  // Swaps the hashes of the first two entries and leaves their offsets in place.
  change("ids out of order", [](auto& b) { std::swap_ranges(b.begin() + 20, b.begin() + 24, b.begin() + 28); },
         "ascending");
  change("shorter than a header", [](auto& b) { b.resize(19); }, "shorter than its header");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tzLocalization loc;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Adopt(loc, c.bytes, tzLocalization::LangFrench));
    const std::string report = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(c.report), std::string::npos) << report;
    // After a refusal the object answers as if no table had ever been given to it.
    EXPECT_EQ(Wide(loc.GetString(tzStringLowerHash("A"))), u"Localization Table Not Found");
    loc.Free();
  }
  tzLocalization loc;
  // The unchanged table is accepted, so the refusals above come from the edits.
  EXPECT_TRUE(Adopt(loc, good, tzLocalization::LangFrench));
  loc.Free();
}

// ---- the disc ---------------------------------------------------------------------------------

class StringTablesOnDisc : public ::testing::Test {
protected:
  void SetUp() override {
    tzInitFileSystem();
    m_Root = std::filesystem::temp_directory_path() / ("md_loc_disc_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root / "art" / "fe");
    ASSERT_TRUE(DVDSetRoot(m_Root.c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  }
  void TearDown() override { std::filesystem::remove_all(m_Root); }
  void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes the file at the end of the statement, so Load can read it at
    // once.
    std::ofstream(m_Root / path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path m_Root;
};

TEST_F(StringTablesOnDisc, LoadReadsTheLanguagesTableAndKeepsTheOneBeforeUntilFree) {
  Write("art/fe/english.loc", Table("English", {{"HELLO", "Hello"}}));
  Write("art/fe/english_game.loc", Table("English", {{"HELLO", "Kick off"}}));
  tzLocalization loc;
  ASSERT_TRUE(loc.Load(tzLocalization::LangEnglish, false));
  const unsigned short* first = loc.GetString(tzStringLowerHash("hello"));
  EXPECT_EQ(Wide(first), u"Hello");
  // The second argument picks the "_game" table. It replaces the first in look-ups, but the first
  // table's memory is kept until Free, which is why the old pointer can still be read below.
  ASSERT_TRUE(loc.Load(tzLocalization::LangEnglish, true));
  EXPECT_EQ(Wide(loc.GetString(tzStringLowerHash("hello"))), u"Kick off");
  EXPECT_EQ(Wide(first), u"Hello") << "a string handed out before stays readable";

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(loc.Load(tzLocalization::LangFrench, false));
  // A number outside the enumeration is reported and refused. Both failures fall under one
  // capture, so the report holds both messages.
  EXPECT_FALSE(loc.Load(tzLocalization::tzLanguage(9), false));
  const std::string report = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("art/fe/French.loc"), std::string::npos) << report;
  EXPECT_NE(report.find("language 9"), std::string::npos) << report;
  // A failed load still changes the language and drops the table from look-ups: "hello" no longer
  // gives the English text.
  EXPECT_EQ(loc.GetLanguage(), tzLocalization::tzLanguage(9));
  EXPECT_EQ(Wide(loc.GetString(tzStringLowerHash("hello"))), u"Localization Table Not Found");
  loc.Free();
}

TEST(StringTablesGenerated, EveryTableOfTheDiscLoads) {
  tzInitFileSystem();
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  // Languages are numbered from 0 without gaps, and each must have both a plain table and a
  // "_game" one.
  for (int language = 0; language < tzLocalization::LangNum; ++language) {
    for (bool game : {false, true}) {
      SCOPED_TRACE(std::string(tzLocalization::GetLanguageName(tzLocalization::tzLanguage(language))) +
                   (game ? "_game" : ""));
      tzLocalization loc;
      ASSERT_TRUE(loc.Load(tzLocalization::tzLanguage(language), game));
      EXPECT_GT(loc.GetStringCount(), 0u);
      const std::u16string header = Wide(loc.GetString(tzStringLowerHash("TEST_MENU_HEADER")));
      if (language == tzLocalization::LangYemp) {
        EXPECT_EQ(header, u"LOC_TEST_MENU_HEADER") << "the test language shows the ids";
      } else {
        // A look-up never fails outright; an absent id shows only in the text that comes back.
        EXPECT_NE(header, u"missing loc string");
      }
      loc.Free();
    }
  }
  tzLocalization french;
  ASSERT_TRUE(french.Load(tzLocalization::LangFrench, false));
  EXPECT_EQ(Wide(french.GetString(tzStringLowerHash("TEST_MENU_ITEM6"))), u"R\u00E9glages");
  EXPECT_EQ(Wide(french.GetString(tzStringLowerHash("TEST_MENU_ITEM8"))), u"Credits") << "the English text stands in";
  french.Free();
}

}  // namespace
