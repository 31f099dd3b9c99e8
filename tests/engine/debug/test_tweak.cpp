// Developer tool hooks: tweak-table registration and the profiler brackets.
#include "engine/global/src/debug/tweak.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#if !TZ_RELEASE

namespace {

// Each test starts from empty stores.
class TweakRegistration : public ::testing::Test {
protected:
  // The stores are globals: without the reset, the counts and the index 0 used below would depend
  // on the tests run before.
  void SetUp() override { TweakerReset(); }
};

float gSpeed = 1.0f;
u8 gShow = 0;
int gCalls = 0;
void CountCall() { ++gCalls; }
TweakCFunc gReset = {0, CountCall};

// Registered without a copy, this table stays in use by address, so it and the variables its rows
// point at need static lifetime.
Tweakable gStaticTable[] = {
    {TWEAK_Title, nullptr, "Ball", 1, 0, 0, nullptr},
    {TWEAK_Float, &gSpeed, "Speed", 0.0f, 10.0f, 0.5f, nullptr},
    {TWEAK_Bool, &gShow, "Show", 0, 0, 0, nullptr},
    {TWEAK_Func, &gReset, "Reset", 0, 0, 0, nullptr},
};

TEST_F(TweakRegistration, AStaticTableIsKeptInPlace) {
  TweakRegister("Physics", gStaticTable, 4, false);
  ASSERT_EQ(numInitRecords, 1);
  const t_tweakInitRecord& record = gTweakerInitRecords[0];
  EXPECT_STREQ(record.parent, "Physics");
  EXPECT_EQ(record.pTweaks, gStaticTable);
  EXPECT_EQ(record.numTweaks, 4);
  EXPECT_EQ(record.processed, 0);
  EXPECT_EQ(numRuntimeTweakables, 0);
  // The row's untyped pointer comes back as the very record it was built from.
  EXPECT_EQ(record.pTweaks[3].GetCFunc(), &gReset);
}

TEST_F(TweakRegistration, NullAndEmptyPathsNameTheRoot) {
  TweakRegister(nullptr, gStaticTable, 1, false);
  TweakRegister("", gStaticTable, 1, false);
  ASSERT_EQ(numInitRecords, 2);
  EXPECT_STREQ(gTweakerInitRecords[0].parent, "");
  EXPECT_STREQ(gTweakerInitRecords[1].parent, "");
}

TEST_F(TweakRegistration, ARuntimeTableIsCopiedWithItsNames) {
  {
    // The buffer, the long string and the table all end with this block, so the checks after it
    // can pass only on copies.
    char name[64];
    std::strcpy(name, "Temporary Row");
    const std::string longName(60, 'n');
    Tweakable temporary[] = {
        {TWEAK_Title, nullptr, "Difficulty", 1, 0, 0, nullptr},
        {TWEAK_Int, &gCalls, name, -3, 3, 1, nullptr},
        {TWEAK_Float, &gSpeed, longName.c_str(), 0, 1, 0.1f, nullptr},
    };
    TweakRegister("Game", temporary, 3, true);
    // Spoils the caller's name and row after the call: a kept pointer would show x's and a minimum
    // of 99.
    std::memset(name, 'x', sizeof(name) - 1);
    temporary[1].minimum = 99;
  }
  ASSERT_EQ(numInitRecords, 1);
  // The three rows, then the title of the folder made for the path.
  ASSERT_EQ(numRuntimeTweakables, 4);
  EXPECT_STREQ(runtimeTweakableNames[3], "Game");
  EXPECT_EQ(runtimeTweakables[3].type, TWEAK_Title);
  const t_tweakInitRecord& record = gTweakerInitRecords[0];
  EXPECT_EQ(record.pTweaks, &runtimeTweakables[0]);
  EXPECT_STREQ(record.pTweaks[0].name, "Difficulty");
  EXPECT_STREQ(record.pTweaks[1].name, "Temporary Row");
  EXPECT_EQ(record.pTweaks[1].name, runtimeTweakableNames[1]);
  EXPECT_EQ(record.pTweaks[1].type, TWEAK_Int);
  EXPECT_EQ(record.pTweaks[1].pointer, &gCalls);
  EXPECT_EQ(record.pTweaks[1].minimum, -3.0f);
  // Names are cut to 39 characters, so 60 n's come back as 39.
  EXPECT_EQ(std::string(record.pTweaks[2].name), std::string(39, 'n'));
}

TEST_F(TweakRegistration, LongPathsKeepThirtyNineCharacters) {
  const std::string path(50, 'p');
  TweakRegister(path.c_str(), gStaticTable, 1, false);
  EXPECT_EQ(std::string(gTweakerInitRecords[0].parent), std::string(39, 'p'));
}

TEST_F(TweakRegistration, FullStoresRefuseLoudly) {
  // One case for each ground of refusal: no record left, 3 rows for 2 free places, and a count
  // below 0.
  const struct {
    const char* name;
    int records, runtimeUsed, count;
    bool runtime;
  } cases[] = {
      {"NoRecordLeft", TWEAK_MAX_INIT_RECORDS, 0, 1, false},
      {"RuntimeRowsDoNotFit", 0, TWEAK_MAX_RUNTIME_TWEAKABLES - 2, 3, true},
      {"NegativeCount", 0, 0, -1, false},
  };
  for (const auto& c : cases) {
    // Setting the counters stands in for filling the stores. Both are set on every pass, so one
    // case does not lean on another.
    numInitRecords = c.records;
    numRuntimeTweakables = c.runtimeUsed;
    ::testing::internal::CaptureStderr();
    TweakRegister("Full", gStaticTable, c.count, c.runtime);
    const std::string report = ::testing::internal::GetCapturedStderr();
    // A refusal has to be reported and must leave both counters alone, so that no record exists
    // without its rows and no rows without a record.
    EXPECT_NE(report.find("TweakRegister: refused"), std::string::npos) << c.name << ": " << report;
    EXPECT_EQ(numInitRecords, c.records) << c.name;
    EXPECT_EQ(numRuntimeTweakables, c.runtimeUsed) << c.name;
  }
}

TEST_F(TweakRegistration, RuntimeRowsThatExactlyFitAreTaken) {
  // At the root: no folder title of the tweaker's own is needed.
  numRuntimeTweakables = TWEAK_MAX_RUNTIME_TWEAKABLES - 4;
  TweakRegister(nullptr, gStaticTable, 4, true);
  // Four rows take the four free places. Under a named path not yet known they would need a fifth
  // for the folder's title, as in the copy test above.
  EXPECT_EQ(numRuntimeTweakables, TWEAK_MAX_RUNTIME_TWEAKABLES);
  EXPECT_EQ(numInitRecords, 1);
}

TEST(TweakTypes, KeepTheirNumbers) {
  EXPECT_EQ(TWEAK_Int, 0);
  EXPECT_EQ(TWEAK_Bool, 2);
  EXPECT_EQ(TWEAK_Float, 3);
  EXPECT_EQ(TWEAK_Func, 6);
  EXPECT_EQ(TWEAK_Title, 15);
  // Directions are numbered apart from row types, so 2 and 3 occur in both: 2 is TWEAK_Bool as a
  // type and TWEAK_Left as a direction.
  EXPECT_EQ(TWEAK_Left, 2);
  EXPECT_EQ(TWEAK_Right, 3);
  // A default-built record is switched off and holds a null function.
  TweakCFunc off;
  EXPECT_EQ(off.isActive, 0);
  EXPECT_EQ(off.function, nullptr);
}

struct Counter {
  int hits = 0;
  void Hit() { ++hits; }
};

TEST(TweakTypes, AMemberFunctionRecordCallsItsObject) {
  Counter counter;
  TweakMemberFunc<Counter> record(&counter, &Counter::Hit);
  // The call goes through the base, which knows nothing of Counter. The record was given the
  // object's address, so counter has to outlive it.
  TweakMemberFuncBase& base = record;
  base.Call();
  EXPECT_EQ(counter.hits, 1);
}

}  // namespace

#endif  // !TZ_RELEASE
