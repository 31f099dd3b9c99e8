// md_loc: string ids and their hashes, the sources' refusals, the nine
// languages made from the sources (English standing in, the longest texts,
// the ids themselves), the table bytes and the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/tools_test_util.h"
#include "tools/common/namehash.h"
#include "tools/loc/locwriter.h"

namespace fs = std::filesystem;
namespace loc = tools::loc;

namespace {

std::uint32_t Lower(const std::string& text) { return tools::LowerNameHash(text); }

// Searches by hash, not by spelling, so "HELLO" finds a string whose source wrote LOC_HELLO. The
// pointer leads into the vector passed in and holds only while that vector is alive and unchanged;
// null means a refused id or no such string.
const loc::LocString* Find(const std::vector<loc::LocString>& strings, const std::string& id) {
  std::uint32_t hash = 0;
  if (!loc::StringIdHash(id, &hash)) return nullptr;
  for (const loc::LocString& s : strings) {
    if (s.hash == hash) return &s;
  }
  return nullptr;
}

TEST(LocTool, StringIdsHashWithoutTheirPrefix) {
  struct Case {
    const char* id;
    bool ok;
    std::uint32_t hash;
  };
  // An id of "0x" and eight hex digits is the hash itself. With eight characters of which one is
  // no hex digit it is refused, while "0x12345" is too short for that form and is hashed as a
  // name. A bare "LOC_" leaves nothing to hash and fails like the empty id.
  const Case cases[] = {
      {"LOC_PLAY", true, Lower("play")},
      {"loc_Play", true, Lower("play")},
      {"Loc_Play", true, Lower("play")},
      {"lod>PLAY", true, Lower("lod>play")},  // hashes as "loc_" does, yet no prefix
      {"LOCAL", true, Lower("local")},
      {"PLAY", true, Lower("play")},
      {"0x1234ABCD", true, 0x1234ABCDu},
      {"0X00000001", true, 1u},
      {"0x1234ABCG", false, 0},
      {"0x12345", true, Lower("0x12345")},   // not eight digits: a name
      {"LOC_", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t hash = 0;
    EXPECT_EQ(loc::StringIdHash(c.id, &hash), c.ok) << c.id;
    if (c.ok) {
      EXPECT_EQ(hash, c.hash) << c.id;
    }
  }
}

TEST(LocTool, SourcesAreReadAsUtf8WithTheirEscapes) {
  std::vector<std::string> errors;
  const auto strings = loc::ParseStrings(
      "# a comment\n\n  LOC_A   Caf\xC3\xA9 {clr:FF8000}hot{clr:p}{p}two {0} and {12}\t \r\n"
      "0x0000000B  {nbs}{{}\xE2\x82\xAC\n",
      "English.txt", &errors);
  EXPECT_TRUE(errors.empty()) << toolstest::Joined(errors);
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0].id, "LOC_A");
  EXPECT_EQ(strings[0].line, 3);
  EXPECT_EQ(strings[0].text, u"Caf\u00E9 {clr:FF8000}hot{clr:p}{p}two {0} and {12}") << "trailing blanks are cut";
  EXPECT_EQ(strings[1].hash, 0x0000000Bu);
  EXPECT_EQ(strings[1].text, u"{nbs}{{}\u20AC");
}

TEST(LocTool, FaultySourceLinesAreRefused) {
  // Spells the hash of SAME as an eight-digit id. LOC_SAME loses its prefix and gets the same
  // hash, so two ids that look different collide. The buffer holds eight digits and the
  // terminator.
  const std::string collide = "0x" + [] {
    char hex[9];
    std::snprintf(hex, sizeof(hex), "%08X", Lower("SAME"));
    return std::string(hex);
  }();
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"A one\nA two\n", "s.txt:2: the id A is given twice"},
      {"LOC_SAME one\n" + collide + " two\n", "have one hash; rename one"},
      {"LOC_B\n", "s.txt:1: the id LOC_B has no text"},
      {"0x1234567Z text\n", "is no string id"},
      {"A bad \xC3(\n", "malformed UTF-8"},
      {"A over \xF0\x9F\x98\x80\n", "beyond the 16-bit range"},
      {"A over \xC0\xAF\n", "malformed UTF-8"},   // an overlong form
      {"A tab\there\n", "a control character"},
      {"A {clr:FF00}\n", "an escape the game does not know"},
      {"A {colour:FF0000}\n", "an escape the game does not know"},
      {"A {open\n", "an escape without its \"}\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> errors;
    loc::ParseStrings(c.text, "s.txt", &errors);
    EXPECT_TRUE(toolstest::Mentions(errors, c.error)) << toolstest::Joined(errors);
  }
}

TEST(LocTool, EveryLanguageHoldsEveryEnglishId) {
  std::vector<std::string> errors;
  std::map<std::string, std::vector<loc::LocString>> sources, tables;
  // French writes HELLO and English LOC_HELLO; without the prefix both have one hash, so they are
  // one string.
  sources["English"] = loc::ParseStrings("LOC_HELLO Hello\nLOC_BYE Bye\n0x000000AA Fixed\n", "English.txt", &errors);
  sources["French"] = loc::ParseStrings("HELLO Bonjour\n", "French.txt", &errors);
  sources["German"] = loc::ParseStrings("LOC_BYE Auf Wiedersehen\n", "German.txt", &errors);
  ASSERT_TRUE(loc::CompileTables(sources, &tables, &errors)) << toolstest::Joined(errors);
  // The count is checked before the lookups below, because operator[] on the map would quietly add
  // an empty table for a language that is not there.
  ASSERT_EQ(tables.size(), loc::kLanguageCount);
  EXPECT_EQ(Find(tables["French"], "HELLO")->text, u"Bonjour");
  EXPECT_EQ(Find(tables["French"], "BYE")->text, u"Bye") << "English stands in";
  EXPECT_EQ(Find(tables["Japanese"], "HELLO")->text, u"Hello");
  // "Bonjour" has 7 characters against 5 in "Hello"; for BYE the German text wins with 15 against
  // 3. The choice is made id by id.
  EXPECT_EQ(Find(tables["Longest"], "HELLO")->text, u"Bonjour");
  EXPECT_EQ(Find(tables["Longest"], "BYE")->text, u"Auf Wiedersehen");
  EXPECT_EQ(Find(tables["Yemp"], "HELLO")->text, u"LOC_HELLO");
  EXPECT_EQ(Find(tables["Yemp"], "0x000000AA")->text, u"0x000000AA");
  for (const auto& [language, strings] : tables) EXPECT_EQ(strings.size(), 3u) << language;

  sources["Spanish"] = loc::ParseStrings("LOC_EXTRA Más\n", "Spanish.txt", &errors);
  tables.clear();
  EXPECT_FALSE(loc::CompileTables(sources, &tables, &errors));
  EXPECT_TRUE(toolstest::Mentions(errors, "the id LOC_EXTRA is not in the English strings")) << toolstest::Joined(errors);
}

TEST(LocTool, TablesAreSortedByHashWithOffsetsInCharacters) {
  std::vector<std::string> errors;
  const auto strings = loc::ParseStrings("Z zed\nA ab\nM \xC3\xA9\n", "English.txt", &errors);
  const std::vector<std::uint8_t> table = loc::BuildTable("English", strings);
  // The header takes 20 bytes and each of the three entries 8, so the texts start at byte 44; the
  // check keeps the fixed reads below inside the table.
  ASSERT_GE(table.size(), 20u + 3 * 8);
  EXPECT_EQ(std::string(table.begin(), table.begin() + 4), "TZOC");
  EXPECT_EQ(toolstest::U32At(table, 4), 1u);
  EXPECT_EQ(toolstest::U32At(table, 8), Lower("English"));
  EXPECT_EQ(toolstest::U32At(table, 12), 3u);
  EXPECT_EQ(toolstest::U32At(table, 16), 0u);
  const std::size_t strings0 = 20 + 3 * 8;
  std::uint32_t previous = 0;
  std::size_t total = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t hash = toolstest::U32At(table, 20 + 8 * i);
    const std::uint32_t offset = toolstest::U32At(table, 24 + 8 * i);
    if (i > 0) {
      EXPECT_GT(hash, previous);
    }
    previous = hash;
    std::u16string text;
    // Offsets count 16-bit characters from the start of the texts, hence the doubling. A text ends
    // only where both bytes are zero: U+00E9 is stored as 00 E9, and a test of the first byte
    // alone would end it at once.
    for (std::size_t at = strings0 + 2 * offset; table[at] != 0 || table[at + 1] != 0; at += 2) {
      text.push_back(static_cast<char16_t>(table[at] << 8 | table[at + 1]));
    }
    total += text.size() + 1;
    if (hash == Lower("M")) {
      EXPECT_EQ(text, u"\u00E9") << "big-endian UTF-16";
    }
    if (hash == Lower("Z")) {
      EXPECT_EQ(text, u"zed");
    }
  }
  // The three texts take 4, 3 and 2 characters with their terminators, 18 bytes in all, so the
  // table is 44 + 18 = 62 bytes with no gap or tail.
  EXPECT_EQ(table.size(), strings0 + 2 * total);
}

TEST(LocTool, TheCommandLineWritesEveryTableOrNone) {
  const fs::path root = toolstest::FreshTempDir("md_loc_test");
  ASSERT_FALSE(root.empty());
  fs::create_directories(root / "strings");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the program is run.
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(root / "strings" / name) << text; };
  write("English.txt", "LOC_A One\n");
  write("English_game.txt", "LOC_A Kick off\n");
  write("French.txt", "LOC_A Un\n");
  const std::string command = std::string(MD_LOC_PROGRAM) + " --strings " + (root / "strings").string() + " --out " +
                              (root / "out").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int tables = 0;
  for (const char* language : loc::kLanguages) {
    for (const char* suffix : loc::kTableSuffixes) {
      tables += fs::exists(root / "out" / "art" / "fe" / (std::string(language) + suffix + ".loc"));
    }
  }
  EXPECT_EQ(tables, 18);

  // The output of the good run goes first; otherwise the check that the failed run wrote nothing
  // would find the old folder.
  fs::remove_all(root / "out");
  write("Frnch.txt", "LOC_A Un\n");
  EXPECT_NE(std::system(command.c_str()), 0) << "a source of no language's name";
  EXPECT_FALSE(fs::exists(root / "out"));
  // The misnamed source is taken away before the English one, so the missing game source is the
  // only fault left for this run.
  fs::remove(root / "strings" / "Frnch.txt");
  fs::remove(root / "strings" / "English_game.txt");
  EXPECT_NE(std::system(command.c_str()), 0) << "the match's English source is required";
  EXPECT_FALSE(fs::exists(root / "out"));
  fs::remove_all(root);
}

}  // namespace
