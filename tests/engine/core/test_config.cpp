// The configuration store: slots and their hash, the type a text chooses,
// typed reads with defaults, and the refusals of a full store.
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

typedef BasicString<char> String;

// A fresh store per test; stores are large, so they live on the heap.
class ConfigStore : public ::testing::Test {
protected:
  void SetUp() override { config_ = std::make_unique<Config>(); }
  Config& config() { return *config_; }
  // Call this only for keys already stored. An absent key yields a free slot whose tag is null or,
  // when every slot is taken, no slot at all, and neither can be returned here as an entry.
  const Config::TagValuePair& Slot(const char* key) {
    const Config::TagValuePair* tvp = config().FindTvp(key);
    EXPECT_NE(tvp, nullptr) << key;
    EXPECT_NE(tvp->tag, nullptr) << key;
    return *tvp;
  }

  std::unique_ptr<Config> config_;
};

// The documented slot of a key, computed independently of the store.
s32 ReferenceSlot(const std::string& key) {
  // Start value and multiplier decide every slot below. The arithmetic is unsigned, so a long key
  // wraps modulo 2^32 instead of overflowing.
  u32 h = 5381;
  for (char c : key) {
    // Only a to z are folded, which is what puts "a" and "A" in one slot. Other bytes, including
    // those from 0x80 up, pass through unchanged.
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // Going through signed char fixes the sign of bytes from 0x80 up, whether plain char is signed
    // on the host or not. Without it the same key could get different slots on different
    // platforms.
    h = h * 33u + static_cast<u32>(static_cast<s32>(static_cast<signed char>(upper)));
  }
  // The remainder is taken while h is still unsigned, so the result lies in 0 to 1023 and cannot
  // be negative.
  return static_cast<s32>(h % 1024u);
}

// ---- reads with defaults -------------------------------------------------------------

TEST_F(ConfigStore, AMissingTagStoresTheFirstDefaultAndKeepsIt) {
  EXPECT_FALSE(config().Exists("timescale"));
  EXPECT_EQ(config().Get("timescale", 1.0f), 1.0f);
  ASSERT_TRUE(config().Exists("timescale"));
  EXPECT_EQ(Slot("timescale").type, Config::FLOAT);
  EXPECT_EQ(Slot("timescale").value.asFloat, 1.0f);
  // A default counts only while the tag is absent. The first read stored 1.0, so the 2.0 offered
  // here is ignored.
  EXPECT_EQ(config().Get("timescale", 2.0f), 1.0f);

  // A text default is stored by its content.
  EXPECT_STREQ(config().Get("swapmode", "kappel"), "kappel");
  EXPECT_EQ(Slot("swapmode").type, Config::STRING);
  // A String default goes through the same choice of type as a text given to Set. "12" is
  // therefore stored as the integer 12 and turned back into text for the caller, which is why the
  // slot says INT.
  EXPECT_EQ(config().Get("count", String("12")), String("12"));
  EXPECT_EQ(Slot("count").type, Config::INT);
  EXPECT_EQ(config().Get("flag", false), false);
  EXPECT_EQ(Slot("flag").type, Config::BOOL);
}

TEST_F(ConfigStore, ExistsNeverCreatesAnEntry) {
  EXPECT_FALSE(config().Exists("nothing"));
  EXPECT_FALSE(config().Exists("nothing"));
  // For an absent key FindTvp hands back the free slot where the key would go. The null tag is
  // what marks it as free, so a non-null pointer alone does not mean that the key exists.
  const Config::TagValuePair* tvp = config().FindTvp("nothing");
  ASSERT_NE(tvp, nullptr);
  EXPECT_EQ(tvp->tag, nullptr);
}

TEST_F(ConfigStore, KeysIgnoreLetterCase) {
  config().Set("Language", "eng");
  EXPECT_STREQ(config().Get("language", "x"), "eng");
  // A different spelling replaces the value of the same entry instead of adding a second one.
  config().Set("LANGUAGE", "fre");
  EXPECT_STREQ(config().Get("Language", "x"), "fre");
  EXPECT_EQ(config().FindTvp("language"), config().FindTvp("LaNgUaGe"));
  EXPECT_STREQ(Slot("language").tag, "LANGUAGE");
}

// ---- the type a text chooses ----------------------------------------------------------

TEST_F(ConfigStore, TextsChooseTheirType) {
  // Only the value column that matches the type is compared. In these rows, digits and minus signs
  // alone give INT, and a point or comma among them gives FLOAT. Parsing then stops at the first
  // character that does not fit: "12-3" gives 12 and "1,5" gives 1.0. An empty text is the integer
  // 0. A plus sign, an exponent or a blank makes the text a STRING, and a blank around a word
  // keeps it from being a BOOL.
  const struct {
    const char* text;
    Config::Type type;
    s32 asInt;          // INT
    f32 asFloat;        // FLOAT
    bool asBool;        // BOOL
  } cases[] = {
      {"12", Config::INT, 12, 0, false},
      {"-7", Config::INT, -7, 0, false},
      {"", Config::INT, 0, 0, false},
      {"-", Config::INT, 0, 0, false},
      {"12-3", Config::INT, 12, 0, false},
      {"1.5", Config::FLOAT, 0, 1.5f, false},
      {"1,5", Config::FLOAT, 0, 1.0f, false},
      {"1.2.3", Config::FLOAT, 0, 1.2f, false},
      {"-.25", Config::FLOAT, 0, -0.25f, false},
      {".", Config::FLOAT, 0, 0.0f, false},
      {"Yes", Config::BOOL, 0, 0, true},
      {"TRUE", Config::BOOL, 0, 0, true},
      {"on", Config::BOOL, 0, 0, true},
      {"Enable", Config::BOOL, 0, 0, true},
      {"false", Config::BOOL, 0, 0, false},
      {"NO", Config::BOOL, 0, 0, false},
      {"Off", Config::BOOL, 0, 0, false},
      {"disable", Config::BOOL, 0, 0, false},
      {" true", Config::STRING, 0, 0, false},
      {"true ", Config::STRING, 0, 0, false},
      {"1e3", Config::STRING, 0, 0, false},
      {"+5", Config::STRING, 0, 0, false},
      {"1 2", Config::STRING, 0, 0, false},
      {"0x10", Config::STRING, 0, 0, false},
      {"Hello World", Config::STRING, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    // Each row gets its own store, so the type left by an earlier text cannot influence the next
    // one.
    Config store;
    store.Set("key", c.text);
    const Config::TagValuePair* tvp = store.FindTvp("key");
    ASSERT_NE(tvp->tag, nullptr);
    ASSERT_EQ(tvp->type, c.type);
    // The type tells which member of value holds the result, so only that member is read.
    switch (c.type) {
      case Config::INT: EXPECT_EQ(tvp->value.asInt, c.asInt); break;
      case Config::FLOAT: EXPECT_EQ(tvp->value.asFloat, c.asFloat); break;
      case Config::BOOL: EXPECT_EQ(tvp->value.asBool, c.asBool); break;
      case Config::STRING: EXPECT_STREQ(tvp->value.asString, c.text); break;
    }
  }
}

TEST_F(ConfigStore, OneTagChangesTypeInItsSlot) {
  config().Set("Mixed", "12");
  // This pointer is kept across all the steps. Later Sets must rewrite the entry in place, since a
  // key's slot depends on its name and not on its value.
  const Config::TagValuePair* first = config().FindTvp("mixed");
  const struct {
    const char* text;
    Config::Type type;
  } steps[] = {{"12", Config::INT}, {"1.5", Config::FLOAT}, {"Yes", Config::BOOL}, {"hello", Config::STRING}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text);
    config().Set("mixed", step.text);
    EXPECT_EQ(config().FindTvp("MIXED"), first);
    EXPECT_EQ(first->type, step.type);
    // The tag is kept in upper case, although the key was set as "Mixed" and then as "mixed".
    EXPECT_STREQ(first->tag, "MIXED");
  }
  EXPECT_STREQ(first->value.asString, "hello");
}

TEST(ConfigIsBool, KnowsTheWordsAndLeavesOthersAlone) {
  // The whole text must be one of the words, in any letter case. Nothing is trimmed, and neither a
  // prefix such as "tru" nor a longer form such as "enabled" counts.
  const struct {
    const char* text;
    bool isBool;
    bool result;
  } cases[] = {
      {"true", true, true},   {"YES", true, true},     {"On", true, true},      {"eNaBlE", true, true},
      {"false", true, false}, {"No", true, false},     {"OFF", true, false},    {"Disable", true, false},
      {"yes ", false, false}, {"\tno", false, false},  {"y", false, false},     {"1", false, false},
      {"", false, false},     {"enabled", false, false}, {"tru", false, false},
  };
  Config store;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at true makes a false word visible, because IsBool has to write the result. For a
    // text that is no such word, the start value must survive.
    bool result = true;
    bool untouched = false;
    EXPECT_EQ(store.IsBool(c.text, result), c.isBool);
    if (c.isBool) {
      EXPECT_EQ(result, c.result);
    } else {
      EXPECT_TRUE(result);
      // The same refusal with the opposite start value: together the two calls show that the
      // output is left alone, not set to some fixed value.
      EXPECT_FALSE(store.IsBool(c.text, untouched));
      EXPECT_FALSE(untouched);
    }
  }
}

// ---- typed reads ------------------------------------------------------------------------

TEST_F(ConfigStore, ReadsConvertFromTheStoredType) {
  config().Set("int2", 2);
  config().Set("float0", 0.0f);
  config().Set("quarter", 0.25f);
  config().Set("negative", -2.7f);
  config().Set("no", false);
  config().Set("yes", true);
  config().Set("word", "hello");
  // The blank and the letters make this a STRING despite its leading digit.
  config().Set("apples", "7 apples");

  EXPECT_TRUE(config().Get("int2", false));
  EXPECT_FALSE(config().Get("float0", true));
  // A stored text that is no number reads as false. The default of true does not step in, since it
  // serves absent keys and not failed conversions.
  EXPECT_FALSE(config().Get("word", true));
  // The conversion truncates toward zero, so -2.7 gives -2, where rounding down would give -3.
  EXPECT_EQ(config().Get("negative", 0), -2);
  EXPECT_EQ(config().Get("yes", 0), 1);
  // An integer read of a text takes the leading digits and stops at the blank, giving 7.
  EXPECT_EQ(config().Get("apples", 0), 7);
  EXPECT_EQ(config().Get("int2", 0.0f), 2.0f);
  EXPECT_EQ(config().Get("no", 9.0f), 0.0f);
  // Floats become text with six decimals, so 0.25 turns into "0.250000".
  EXPECT_EQ(config().Get("quarter", String()), String("0.250000"));
  EXPECT_EQ(config().Get("no", String()), String("false"));
  EXPECT_EQ(config().Get("int2", String()), String("2"));
  EXPECT_EQ(config().Get("word", String()), String("hello"));

  // The text view: a pool pointer for a text, a usable text for the others.
  EXPECT_EQ(config().Get("word", "x"), Slot("word").value.asString);
  EXPECT_STREQ(config().Get("yes", "x"), "true");
  EXPECT_STREQ(config().Get("int2", "x"), "2");
  EXPECT_STREQ(config().Get("quarter", "x"), "0.250000");
}

TEST_F(ConfigStore, AnUnknownTypeReadsAsZero) {
  config().Set("broken", 5);
  // The slot from FindTvp is writable and is the store's own entry, so changing the type here
  // affects the reads below.
  config().FindTvp("broken")->type = static_cast<Config::Type>(7);
  EXPECT_FALSE(config().Get("broken", true));
  // The key still exists, so its default is not used. The unrecognised type yields 0 instead of
  // the stored 5 or the offered 3.
  EXPECT_EQ(config().Get("broken", 3), 0);
  EXPECT_EQ(config().Get("broken", 3.0f), 0.0f);
  EXPECT_EQ(config().Get("broken", String("x")).length(), 0);
  // The text view gives a null pointer in this case, unlike the String read above, which gives an
  // empty string.
  EXPECT_EQ(config().Get("broken", "x"), nullptr);
}

// ---- slots ----------------------------------------------------------------------------

TEST(ConfigHash, ReferenceSlotsByHand) {
  // 5381 * 33 + 'A' = 177638; 177638 mod 1024 = 486.
  EXPECT_EQ(ReferenceSlot("A"), 486);
  EXPECT_EQ(ReferenceSlot("a"), 486);
  // 0xE9 counts as -23: 177573 - 23 = 177550, mod 1024 = 398.
  EXPECT_EQ(ReferenceSlot("\xE9"), 398);
}

TEST_F(ConfigStore, KeysStartAtTheirHashSlot) {
  // The start of the slot table is not visible from here, so positions are compared as distances
  // from the slot of "A", which is 486. For "B" the hash is 177573 + 66 = 177639, slot 487, so the
  // distance must be 1. The store stays empty throughout, so no collision can shift a key.
  const Config::TagValuePair* base = config().FindTvp("A");
  for (const char* key : {"B", "timescale", "Language", "resource total memory", "\xE9", "\xE9x", "sec/b"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(config().FindTvp(key) - base, ReferenceSlot(key) - ReferenceSlot("A"));
  }
}

TEST_F(ConfigStore, CollidingKeysTakeTheNextFreeSlotAndWrapAround) {
  // Two-character keys meeting in one slot away from the ends, and a pair
  // meeting in the last slot, whose second key wraps to slot 0.
  std::string first, second, lastFirst, lastSecond;
  // Holds the first key met for each slot. The 38 characters give 1444 two-character keys for 1024
  // slots, so some must collide.
  std::string bySlot[1024];
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_/";
  for (char a : chars) {
    for (char b : chars) {
      const std::string key{a, b};
      std::string& seen = bySlot[ReferenceSlot(key)];
      if (seen.empty()) {
        seen = key;
      } else if (first.empty() && ReferenceSlot(key) > 8 && ReferenceSlot(key) < 1000) {
        first = seen;
        second = key;
      } else if (lastFirst.empty() && ReferenceSlot(key) == 1023) {
        lastFirst = seen;
        lastSecond = key;
      }
    }
  }
  // Without both pairs the Sets below would run on empty keys and prove nothing.
  ASSERT_FALSE(second.empty());
  ASSERT_FALSE(lastSecond.empty());

  config().Set(first.c_str(), 1);
  config().Set(second.c_str(), 2);
  // Both keys hash to one slot. The one stored first keeps it, and the second moves on by one.
  EXPECT_EQ(config().FindTvp(second.c_str()) - config().FindTvp(first.c_str()), 1);
  EXPECT_EQ(config().Get(first.c_str(), 0), 1);
  EXPECT_EQ(config().Get(second.c_str(), 0), 2);

  config().Set(lastFirst.c_str(), 3);
  config().Set(lastSecond.c_str(), 4);
  // Slot 1023 is taken, so the search continues at slot 0, and 0 - 1023 = -1023.
  EXPECT_EQ(config().FindTvp(lastSecond.c_str()) - config().FindTvp(lastFirst.c_str()), -1023);
  EXPECT_EQ(config().Get(lastFirst.c_str(), 0), 3);
  EXPECT_EQ(config().Get(lastSecond.c_str(), 0), 4);
}

// ---- a full store ------------------------------------------------------------------------

TEST_F(ConfigStore, WithEverySlotTakenANewKeyIsRefusedLoudly) {
  // The keys are all different, so each takes a slot of its own wherever its search ends, and the
  // table finishes without a gap.
  for (int i = 0; i < CONFIG_NUM_SLOTS; ++i) config().Set(("K" + std::to_string(i)).c_str(), i);
  // A stride of 97 samples eleven keys, from 0 to 970. They are read with a small k, so letter
  // case is still ignored in a full table.
  for (int i = 0; i < CONFIG_NUM_SLOTS; i += 97) {
    EXPECT_EQ(config().Get(("k" + std::to_string(i)).c_str(), -1), i);
  }

  EXPECT_FALSE(config().Exists("missing"));
  // With no free slot left to offer, the search must end after visiting the table and give null,
  // where a store with room would give a free slot.
  EXPECT_EQ(config().FindTvp("missing"), nullptr);

  ::testing::internal::CaptureStderr();
  config().Set("missing", 1);
  // The default cannot be stored, so it is only handed back. The next read brings its own default
  // and gets that one.
  EXPECT_EQ(config().Get("missing", 7), 7);
  EXPECT_STREQ(config().Get("missing", "default"), "default");
  config().Set("missing", "text");
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("refused the new key \"missing\": all 1024 slots are taken"), std::string::npos) << report;
  EXPECT_FALSE(config().Exists("missing"));

  // Keys already in the store still change.
  config().Set("K5", "five");
  EXPECT_STREQ(config().Get("K5", "x"), "five");
}

TEST(ConfigPool, ATextStoresWholeOrIsRefusedLoudly) {
  // The pool holds 10240 bytes; value and tag each take their length and a zero.
  const struct {
    u32 valueLength;
    bool stored;
  } cases[] = {
      {10237, true},    // 10238 + "P" 2 = 10240: exactly fits
      {10238, false},   // one byte more
      {20000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.valueLength);
    auto store = std::make_unique<Config>();
    // A run of the letter a is neither a number nor a truth word, so it is stored as text and
    // takes pool bytes.
    const std::string value(c.valueLength, 'a');
    ::testing::internal::CaptureStderr();
    store->Set("P", value.c_str());
    const std::string report = ::testing::internal::GetCapturedStderr();
    // A refused text leaves no entry behind, not even its tag.
    EXPECT_EQ(store->Exists("P"), c.stored);
    if (c.stored) {
      EXPECT_EQ(report, "");
      EXPECT_EQ(std::string(store->Get("P", "")), value);
    } else {
      EXPECT_NE(report.find("refused \"P\""), std::string::npos) << report;
      EXPECT_NE(report.find("text pool"), std::string::npos) << report;
      // A refusal takes nothing: a small text still fits afterwards.
      store->Set("P", "abc");
      EXPECT_STREQ(store->Get("P", ""), "abc");
    }
  }
}

TEST(ConfigPool, WhenFullNewKeysGetTheirDefaultAndOldValuesStay) {
  auto store = std::make_unique<Config>();
  // Value and tag take 10238 + 2 bytes, which fills the pool to the last one.
  store->Set("P", std::string(10237, 'a').c_str());
  // Turning the entry into a number does not free the bytes of its old text, so the pool stays
  // full for everything below.
  store->Set("P", 5);

  ::testing::internal::CaptureStderr();
  // The number itself needs no pool bytes, but the new tag "Q" needs two, so the entry is refused
  // and the caller gets the default.
  EXPECT_EQ(store->Get("Q", 9), 9);
  EXPECT_STREQ(store->Get("R", "fallback"), "fallback");
  // The tag is already pooled, yet the three bytes for "bb" are not to be had. The refusal leaves
  // the entry as it was, still an integer.
  store->Set("P", "bb");
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(store->Exists("Q"));
  EXPECT_FALSE(store->Exists("R"));
  EXPECT_NE(report.find("refused \"Q\""), std::string::npos) << report;
  EXPECT_NE(report.find("refused \"R\" = \"fallback\""), std::string::npos) << report;
  EXPECT_NE(report.find("refused \"P\" = \"bb\""), std::string::npos) << report;
  // Numbers need no pool bytes, so an existing entry still takes them.
  EXPECT_EQ(store->FindTvp("P")->type, Config::INT);
  store->Set("P", 2.5f);
  EXPECT_EQ(store->Get("P", 0.0f), 2.5f);
}

#if TZ_RELEASE
TEST(ConfigHeap, TheReleaseStoresTablesComeFromTheHeapEndAskedAndGoBack) {
  // Taken before the 64-byte block below, so the final comparison holds only when that block and
  // both stores have been given back.
  const u32 before = StandardAllocator.TotalFreeMemory();
  void* low = TZ_MALLOC(64, 8, false, "Tests/Low");
  {
    // Both stores live only within these inner braces, so their destructors have run before the
    // free memory is compared again.
    Config high(ALLOCATE_HIGH);
    Config bottom(ALLOCATE_LOW);
    EXPECT_LT(StandardAllocator.TotalFreeMemory(), before);
    high.Set("key", 5);
    bottom.Set("key", 6);
    const Config::TagValuePair* h = high.FindTvp("key");
    const Config::TagValuePair* b = bottom.FindTvp("key");
    // Slots and pooled names lie in the main heap, the high store's above the low one's.
    EXPECT_TRUE(StandardAllocator.Owns(h) && StandardAllocator.Owns(h->tag));
    EXPECT_GT(static_cast<const void*>(h), static_cast<const void*>(b));
    EXPECT_GT(static_cast<const void*>(h->tag), static_cast<const void*>(b->tag));
    EXPECT_EQ(high.Get("key", 0), 5);
    EXPECT_EQ(bottom.Get("key", 0), 6) << "two stores, two tables";
  }
  tzFree(low);
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), before) << "the destructor gave both tables back";
}
#endif

TEST(ConfigGlobal, IsOneStore) {
  Config& global = Config::Global();
  EXPECT_EQ(&global, &Config::Global());
  // The entry remains in the shared store after this test, so the key must be one that other users
  // of the store do not expect to find absent.
  global.Set("test_config_global_key", 3);
  EXPECT_EQ(Config::Global().Get("test_config_global_key", 0), 3);
}

}  // namespace
