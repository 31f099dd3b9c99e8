// The AI's tagged values: what each constructor makes, equality, the
// question cache's hash, the recorder's text, copies and resets, the ramp,
// FGREATER and RandomChance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/fuzzyvariant.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/team.h"
#include "tests/support/math_test_util.h"

namespace {

using mathtest::V;

// Builds tagged values and checks their public fields, operators, hash and text against literal
// expectations, mostly from tables whose first column labels the failing row. The tests share no
// state: a value comes from a constructor, or has its tag and payload written by hand, and is then
// read back, compared, copied or reset. Text turns the engine's string into a std::string so that
// comparisons work on contents. Players and teams are real objects where their text is wanted,
// because that text is read out of the object.
std::string Text(const Variant& v) { return v.ToString().c_str(); }

// A pointer value that is only compared and hashed, never followed.
template <typename T>
T* FakePointer(std::uint64_t address) {
  // The step through uintptr_t makes the integer pointer-sized. With 32-bit pointers it would turn
  // 0x0000000100001230 into 0x1230, so the cases about high addresses need 64-bit pointers.
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

// Leaves the payload to the caller, since the member of mData to read depends on the tag. The
// label goes into each message because a failure is reported at a line in here.
void ExpectPlainValue(const FuzzyVariant& v, eVariantType type, const char* what) {
  EXPECT_EQ(v.mType, type) << what;
  EXPECT_EQ(v.Confidence, 0.0f) << what;
  EXPECT_EQ(v.SelectionChance, 1.0f) << what;
  EXPECT_EQ(v.ExtraData.mType, FT_UNSPECIFIED) << what;
}

TEST(FuzzyVariant, EachConstructorGivesItsTagAndPayloadWithConfidenceZeroAndChanceOne) {
  cFielder fielder;
  Goalie goalie;
  cTeam team;
  cBall ball(BALL_BARE);

  ExpectPlainValue(FuzzyVariant(), FT_UNSPECIFIED, "default");
  const FuzzyVariant yes(true);
  ExpectPlainValue(yes, FT_BOOL, "bool");
  EXPECT_EQ(yes.mData.b, 1);
  const FuzzyVariant f(2.5f);
  ExpectPlainValue(f, FT_FLOAT, "float");
  EXPECT_EQ(f.mData.f, 2.5f);
  const FuzzyVariant i(-7);
  ExpectPlainValue(i, FT_INT, "int");
  EXPECT_EQ(i.mData.i, -7);
  const FuzzyVariant powerup(POWER_UP_BANANA);
  ExpectPlainValue(powerup, FT_INT, "power-up kind");
  EXPECT_EQ(powerup.mData.i, static_cast<int>(POWER_UP_BANANA));
  const FuzzyVariant action(ACTION_SHOT);
  ExpectPlainValue(action, FT_INT, "action state");
  EXPECT_EQ(action.mData.i, static_cast<int>(ACTION_SHOT));
  const FuzzyVariant set(static_cast<eFormationSet>(2));
  ExpectPlainValue(set, FT_INT, "formation set");
  EXPECT_EQ(set.mData.i, 2);

  // Fielder and goalkeeper share one tag and are stored as cPlayer pointers, so the expected
  // address is converted to the base type too. Pointers also convert to bool in C++, and the tag
  // check shows that the pointer constructor was chosen instead.
  const FuzzyVariant asFielder(&fielder);
  ExpectPlainValue(asFielder, FT_PLAYER, "field player");
  EXPECT_EQ(asFielder.mData.pPlayer, static_cast<cPlayer*>(&fielder));
  const FuzzyVariant asGoalie(&goalie);
  ExpectPlainValue(asGoalie, FT_PLAYER, "goalkeeper");
  EXPECT_EQ(asGoalie.mData.pPlayer, static_cast<cPlayer*>(&goalie));
  const FuzzyVariant asTeam(&team);
  ExpectPlainValue(asTeam, FT_TEAM, "team");
  EXPECT_EQ(asTeam.mData.pTeam, &team);
  const FuzzyVariant vector(V(1, 2, 3));
  ExpectPlainValue(vector, FT_VECTOR, "vector");
  EXPECT_EQ(vector.mData.vector.z, 3.0f);

  // The ball and the match answer only whether they exist.
  const struct {
    const char* what;
    FuzzyVariant value;
    u8 expected;
  } exists[] = {
      {"a ball", FuzzyVariant(&ball), 1},
      {"no ball", FuzzyVariant(static_cast<cBall*>(nullptr)), 0},
      {"a match", FuzzyVariant(FakePointer<cGame>(0x1000)), 1},
      {"no match", FuzzyVariant(static_cast<cGame*>(nullptr)), 0},
  };
  // No match lives at address 0x1000, so its row works because the constructor just tests the
  // pointer against null and leaves the object alone.
  for (const auto& c : exists) {
    ExpectPlainValue(c.value, FT_BOOL, c.what);
    EXPECT_EQ(c.value.mData.b, c.expected) << c.what;
    EXPECT_EQ(Text(c.value), c.expected ? "TRUE" : "FALSE") << c.what;
  }

  // From a value with the two weights: no extra data.
  const FuzzyVariant weighted(Variant(3), 0.25f, 0.5f);
  EXPECT_EQ(weighted.mType, FT_INT);
  EXPECT_EQ(weighted.mData.i, 3);
  EXPECT_EQ(weighted.Confidence, 0.25f);
  EXPECT_EQ(weighted.SelectionChance, 0.5f);
  EXPECT_EQ(weighted.ExtraData.mType, FT_UNSPECIFIED);
}

TEST(FuzzyVariant, EqualityComparesTagAndPayloadOnly) {
  FuzzyVariant sure(4);
  sure.Confidence = 1.0f;
  sure.SelectionChance = 0.1f;
  sure.ExtraData = Variant(9.0f);
  FuzzyVariant unsure(4);
  unsure.Confidence = 0.2f;
  FuzzyVariant unspecified;
  unspecified.Confidence = 0.7f;

  FuzzyVariant negativeZero(-0.0f);
  FuzzyVariant nan(std::numeric_limits<float>::quiet_NaN());
  FuzzyVariant char1, char2, short1, short2;
  char1.mType = char2.mType = FT_CHAR;
  char1.mData.c = 'a';
  char2.mData.c = 'b';
  short1.mType = short2.mType = FT_SHORT;
  short1.mData.s = -3;
  short2.mData.s = -3;
  FuzzyVariant unknown1, unknown2;
  // A tag outside the known ones gives no member to compare, so the payloads 1 and 2 are not
  // looked at and the two count as equal.
  unknown1.mType = unknown2.mType = static_cast<eVariantType>(42);
  unknown1.mData.i = 1;
  unknown2.mData.i = 2;
  // Two players whose addresses differ only above the low 32 bits.
  const FuzzyVariant low(FakePointer<cPlayer>(0x0000000000001230ull));
  const FuzzyVariant high(FakePointer<cPlayer>(0x0000000100001230ull));

  const struct {
    const char* what;
    // Some rows bind these references to temporaries. Brace initialisation of an aggregate
    // stretches the life of such a temporary to that of the array; giving the struct a constructor
    // would end that and leave the references dangling.
    const FuzzyVariant& a;
    const FuzzyVariant& b;
    bool equal;
  } cases[] = {
      {"confidence, chance and extra data ignored", sure, unsure, true},
      {"not set equals a default value", fvNotSet, FuzzyVariant(), true},
      {"not set equals any unspecified value", fvNotSet, unspecified, true},
      {"different tags", FuzzyVariant(4), FuzzyVariant(4.0f), false},
      {"different ints", FuzzyVariant(4), FuzzyVariant(5), false},
      {"0.0 and -0.0", FuzzyVariant(0.0f), negativeZero, true},
      {"NaN is no float's equal", nan, nan, false},
      {"vectors differing in z", FuzzyVariant(V(1, 2, 3)), FuzzyVariant(V(1, 2, 4)), false},
      {"equal vectors", FuzzyVariant(V(1, 2, 3)), FuzzyVariant(V(1, 2, 3)), true},
      {"characters", char1, char2, false},
      {"shorts", short1, short2, true},
      {"one unknown tag", unknown1, unknown2, true},
      {"whole pointers", low, high, false},
      {"booleans", FuzzyVariant(true), FuzzyVariant(false), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    // Both operators are checked so that they stay opposites. In the NaN row a and b are the same
    // object, so a shortcut on equal addresses would give the wrong answer.
    EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
  }
}

TEST(FuzzyVariant, TheHashTruncatesFloatsAndFoldsWholePointers) {
  FuzzyVariant negativeChar, bigFloat, nanFloat, u;
  negativeChar.mType = FT_CHAR;
  negativeChar.mData.c = -1;
  // 5.0e9 lies above the largest 32-bit value, 4294967295. A plain C++ cast of such a float, of
  // NaN or of -3.7 to unsigned is undefined, so the hash has to sort these out before converting:
  // too large gives all ones, the other two give 0.
  bigFloat = FuzzyVariant(5.0e9f);
  nanFloat = FuzzyVariant(std::numeric_limits<float>::quiet_NaN());
  u.mType = FT_U32;
  u.mData.u = 0xDEADBEEFu;
  const struct {
    const char* what;
    FuzzyVariant value;
    // Worked rows: (1, 2, 3) gives 1 | (2 ^ 3) = 1 | 1 = 1. The high player address has the halves
    // 0x1230 and 1, giving 0x1231, and the team's halves 0x40 and 2 give 0x42. Without the upper
    // half, the low and the high player would share a hash.
    u32 hash;
  } cases[] = {
      {"-3.7", FuzzyVariant(-3.7f), 0},
      {"3.7", FuzzyVariant(3.7f), 3},
      {"a float beyond 32 bits", bigFloat, 0xFFFFFFFFu},
      {"NaN", nanFloat, 0},
      {"(1, 2, 3)", FuzzyVariant(V(1, 2, 3)), 1u | (2u ^ 3u)},
      {"true", FuzzyVariant(true), 1},
      {"false", FuzzyVariant(false), 0},
      {"-1 as a character, sign-extended", negativeChar, 0xFFFFFFFFu},
      {"an int's bits", FuzzyVariant(-2), 0xFFFFFFFEu},
      {"an unsigned value", u, 0xDEADBEEFu},
      {"unspecified", fvNotSet, 0},
      {"a low pointer", FuzzyVariant(FakePointer<cPlayer>(0x1230)), 0x1230u},
      {"a high pointer folds its upper half", FuzzyVariant(FakePointer<cPlayer>(0x0000000100001230ull)), 0x1231u},
      {"a team", FuzzyVariant(FakePointer<cTeam>(0x0000000200000040ull)), 0x42u},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.GetHash(), c.hash) << c.what;
}

TEST(FuzzyVariant, ToStringNamesTheValueForTheRecorder) {
  cTeam home, away;
  home.m_nSide = 0;
  away.m_nSide = 1;
  cFielder sidekick;
  // Player 2 of side 1 is expected as 7, five above its own number, while the player without a
  // team keeps its plain 3. A null team therefore has to be noticed before the side is read.
  sidekick.m_ID = 2;
  sidekick.m_pTeam = &away;
  cFielder teamless;
  teamless.m_ID = 3;
  FuzzyVariant unknown;
  unknown.mType = static_cast<eVariantType>(42);
  FuzzyVariant shortValue;
  shortValue.mType = FT_SHORT;
  shortValue.mData.s = -12;
  const struct {
    const char* what;
    FuzzyVariant value;
    const char* text;
  } cases[] = {
      {"unspecified", fvNotSet, "N/A"},
      {"true", FuzzyVariant(true), "TRUE"},
      {"false", FuzzyVariant(false), "FALSE"},
      {"an int", FuzzyVariant(42), "42"},
      {"a short", shortValue, "-12"},
      {"the away team's player 2", FuzzyVariant(&sidekick), "UPID=7"},
      {"a player without a team", FuzzyVariant(&teamless), "UPID=3"},
      {"no player", FuzzyVariant(static_cast<cPlayer*>(nullptr)), "???"},
      {"the home team", FuzzyVariant(&home), "Team=Home"},
      {"the away team", FuzzyVariant(&away), "Team=Away"},
      {"no team", FuzzyVariant(static_cast<cTeam*>(nullptr)), "???"},
      {"an unknown tag", unknown, "???"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.value), c.text) << c.what;
  // Floats and vectors go through the engine's float text.
  EXPECT_EQ(Text(FuzzyVariant(V(1, 2, 3))), "(" + Text(FuzzyVariant(1.0f)) + "," + Text(FuzzyVariant(2.0f)) + "," +
                                                 Text(FuzzyVariant(3.0f)) + ")");
  EXPECT_NE(Text(FuzzyVariant(0.5f)).find('5'), std::string::npos);
}

TEST(FuzzyVariant, CopiesCarryTheExtraDataAndResetsClearEverything) {
  cTeam team;
  FuzzyVariant original(&team);
  original.Confidence = 0.8f;
  original.SelectionChance = 0.3f;
  original.ExtraData = Variant(5);

  const FuzzyVariant copy(original);
  EXPECT_EQ(copy.mType, FT_TEAM);
  EXPECT_EQ(copy.mData.pTeam, &team);
  EXPECT_EQ(copy.Confidence, 0.8f);
  EXPECT_EQ(copy.SelectionChance, 0.3f);
  EXPECT_EQ(copy.ExtraData.mType, FT_INT);
  EXPECT_EQ(copy.ExtraData.mData.i, 5);

  FuzzyVariant assigned;
  assigned = original;
  EXPECT_EQ(assigned.ExtraData.mData.i, 5);
  EXPECT_EQ(assigned.Confidence, 0.8f);

  // A reset through the base class is the fuzzy value's own.
  Variant& base = assigned;
  // The static type here is Variant, so the derived fields are cleared because the call is
  // virtual. Otherwise Confidence would still read 0.8 and the extra data would still hold 5.
  base.Reset();
  EXPECT_EQ(assigned.mType, FT_UNSPECIFIED);
  EXPECT_EQ(assigned.ExtraData.mType, FT_UNSPECIFIED);
  EXPECT_EQ(assigned.Confidence, 0.0f);
  EXPECT_EQ(assigned.SelectionChance, 1.0f);
  // Every payload member reads zero after a reset.
  EXPECT_EQ(assigned.mData.pPlayer, nullptr);
  EXPECT_EQ(assigned.mData.vector.z, 0.0f);
  EXPECT_EQ(assigned.mData.u, 0u);
}

// The FGREATER rows fit a ramp that starts at the second argument and is full at 1: (0.7 - 0.5) /
// (1 - 0.5) = 0.4. FuzzyRamp takes the value, the end that gives 0 and the end that gives 1, so
// the falling case is (1.5 - 3) / (0 - 3) = 0.5. For -1 the same sum gives about 1.33, which is
// cut to 1. Equal ends would divide by zero and need their own answer.
TEST(FuzzyHelpers, TheRampFGreaterAndRandomChanceStayWithinZeroToOne) {
  const struct {
    const char* what;
    f32 result;
    f32 expected;
  } cases[] = {
      {"FGREATER(0.7, 0.5)", FGREATER(0.7f, 0.5f), 0.4f},
      {"FGREATER(0.5, 0.7)", FGREATER(0.5f, 0.7f), 0.0f},
      {"FGREATER(1.5, 0.2)", FGREATER(1.5f, 0.2f), 1.0f},
      {"FGREATER(0.5, 0.5)", FGREATER(0.5f, 0.5f), 0.0f},
      {"a ramp with equal ends", FuzzyRamp(3.0f, 2.0f, 2.0f), 1.0f},
      {"a falling ramp", FuzzyRamp(1.5f, 3.0f, 0.0f), 0.5f},
      {"beyond a falling ramp's full end", FuzzyRamp(-1.0f, 3.0f, 0.0f), 1.0f},
      {"NaN", FuzzyRamp(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f), 0.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.result, c.expected, 1e-6f) << c.what;

  bool between = false;
  // One draw at 0.5 may land on an end, hence the repetition. Chances of 0 and 1.5 must give
  // exactly 0 and 1 in all 200 rounds, while for 0.5 a single round strictly between is enough.
  for (int draw = 0; draw < 200; ++draw) {
    EXPECT_EQ(RandomChance(0.0f), 0.0f);
    EXPECT_EQ(RandomChance(1.5f), 1.0f);
    const f32 half = RandomChance(0.5f);
    EXPECT_GE(half, 0.0f);
    EXPECT_LE(half, 1.0f);
    between = between || (half > 0.0f && half < 1.0f);
  }
  EXPECT_TRUE(between) << "a chance of 0.5 sometimes answers between 0 and 1";
}

}  // namespace
