// The AI's answers: a Variant is a small tagged value (a boolean, a number, a
// player, a team or a vector); a FuzzyVariant adds the degree of truth the AI
// gives it and the weight with which a script action carrying it may be
// chosen.  Every fuzzy question, decision script and script action passes
// these around by value.  Also the AI's ramp, the two fuzzy helpers FGREATER
// and RandomChance, the scripts' operators (ORF, ANDF, NOTF, WSUM, FBOOL) and
// the confidence scope SaveConfidence.
//
// Pointers are kept whole (64 bits here); they compare as whole pointers and
// fold into the question cache's 32-bit hash key.
#pragma once

#include <cstddef>

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

class Goalie;
class cBall;
class cFielder;
class cGame;
class cPlayer;
class cTeam;

// The enumerators a FuzzyVariant carries as integers (declared with their
// owners).
enum ePowerUpType : s32;
enum eFielderActionState : s32;
enum eFormationSet : s32;
enum eScriptFielderDesire : s32;

// ---- enums -----------------------------------------------------------------------

enum eVariantType : s32 {
  FT_UNSPECIFIED = -1,   // not set
  FT_BOOL = 0,           // b: 0 or 1
  FT_CHAR = 1,           // c
  FT_SHORT = 2,          // s
  FT_INT = 3,            // i (also enumerators)
  FT_U32 = 4,            // u
  FT_FLOAT = 5,          // f
  FT_PLAYER = 6,         // pPlayer (field player or goalkeeper, not owned)
  FT_TEAM = 7,           // pTeam (not owned)
  FT_VECTOR = 8,         // vector
  NUM_V_TYPES = 9
};

// ---- tunables --------------------------------------------------------------------

// The width over which FGREATER and RandomChance ramp from 0 to 1.
extern const f32 g_fFuzzyCompareThreshold;

// ---- the values ------------------------------------------------------------------

class Variant {
public:
  // Reset: unspecified.
  Variant() { Variant::Reset(); }
  explicit Variant(int value);
  explicit Variant(float value);

  // Unspecified, every payload member reading zero.
  virtual void Reset();
  // The question cache's key: booleans 0 or 1, characters and shorts
  // sign-extended, ints and unsigned values their bits, floats truncated
  // toward zero into 0 .. 0xFFFFFFFF, vectors x | (y ^ z) of those, pointers
  // their address folded to 32 bits; 0 for anything else.
  virtual u32 GetHash() const;
  // The value for the decision recorder and the debug views: "N/A", "TRUE" /
  // "FALSE", the number, "UPID=n", "Team=Home" / "Team=Away", "(x,y,z)";
  // "???" for a null player or team and for an unknown tag.
  virtual BasicString<char> ToString() const;

  eVariantType mType;
  union {
    u8 b;
    s8 c;
    s16 s;
    f32 f;
    s32 i;
    u32 u;
    cPlayer* pPlayer;
    cTeam* pTeam;
    tzVector3 vector;
  } mData;
};

class FuzzyVariant : public Variant {
public:
  // Reset: unspecified, confidence 0, chance 1, extra data unspecified.
  FuzzyVariant() { FuzzyVariant::Reset(); }
  // A value with confidence 0 (the caller sets one), chance 1 and no extra
  // data.
  explicit FuzzyVariant(bool value);
  explicit FuzzyVariant(float value);
  explicit FuzzyVariant(int value);
  explicit FuzzyVariant(ePowerUpType value);
  explicit FuzzyVariant(eScriptFielderDesire value);
  explicit FuzzyVariant(eFormationSet value);
  explicit FuzzyVariant(eFielderActionState value);
  explicit FuzzyVariant(cPlayer* value);
  explicit FuzzyVariant(cFielder* value);
  explicit FuzzyVariant(Goalie* value);
  explicit FuzzyVariant(cTeam* value);
  // The ball and the match answer whether they exist.
  explicit FuzzyVariant(cBall* value);
  explicit FuzzyVariant(cGame* value);
  explicit FuzzyVariant(const tzVector3& value);
  // The tag and payload of v with the two weights; no extra data.
  FuzzyVariant(const Variant& v, float confidence, float chance);
  // Copies carry the extra data's tag and payload too.
  FuzzyVariant(const FuzzyVariant& other);
  FuzzyVariant& operator=(const FuzzyVariant& other);

  // The value's reset, then the extra data's; confidence 0, chance 1.
  void Reset() override;

  // Same tag and payload (confidence, chance and extra data take no part);
  // floats compare as floats (0 equals -0), pointers whole; two unspecified
  // values are equal.
  bool operator==(const FuzzyVariant& other) const;
  bool operator!=(const FuzzyVariant& other) const { return !(*this == other); }

  f32 Confidence;
  f32 SelectionChance;
  Variant ExtraData;
};

// Not set: what scripts and questions return without an answer.
extern const FuzzyVariant fvNotSet;
extern const Variant gvNotSet;

// ---- fuzzy helpers ---------------------------------------------------------------

// The AI's ramp: 0 at noConfidence, 1 at fullConfidence, linear and clamped
// between (either end may be the larger); 1 when the two are equal; a NaN
// gives 0.
f32 FuzzyRamp(f32 x, f32 noConfidence, f32 fullConfidence);
// How far a exceeds b: 0 at or below b, 1 from b + g_fFuzzyCompareThreshold.
f32 FGREATER(float a, float b);
// How far chance beats a fresh draw in [0, 1) of this function's own
// filtered generator, ramped like FGREATER: 0 for a chance of 0 or less, 1
// for 1.5 or more.
f32 RandomChance(float chance);

// ---- the scripts' operators --------------------------------------------------------

// ORF, ANDF and WSUM take their operands in braces, so that they are evaluated
// left to right by every compiler: questions draw random numbers, and both
// builds must play the same match.  Nothing is checked or clamped.

// The largest of two or more values (pairwise from the left: a when a >= b).
class FuzzyOrOf {
public:
  template <typename... T>
  FuzzyOrOf(T... operands) {
    static_assert(sizeof...(T) >= 2, "ORF takes two or more operands");
    const f32 values[] = {static_cast<f32>(operands)...};
    m_fValue = values[0];
    for (const f32 v : values) m_fValue = m_fValue >= v ? m_fValue : v;
  }
  operator f32() const { return m_fValue; }

private:
  f32 m_fValue;
};

// The smallest of two to five values: ANDF(a, ANDF(b, ...)), a when a <= b.
class FuzzyAndOf {
public:
  template <typename... T>
  FuzzyAndOf(T... operands) {
    static_assert(sizeof...(T) >= 2 && sizeof...(T) <= 5, "ANDF takes two to five operands");
    const f32 values[] = {static_cast<f32>(operands)...};
    constexpr int count = static_cast<int>(sizeof...(T));
    m_fValue = values[count - 1];
    for (int i = count - 2; i >= 0; --i) m_fValue = values[i] <= m_fValue ? values[i] : m_fValue;
  }
  operator f32() const { return m_fValue; }

private:
  f32 m_fValue;
};

// The sum of value times weight over two to six (value, weight) pairs, in
// single precision, not normalised (the scripts' weights add up to 1).
class FuzzyWeightedSum {
public:
  template <typename... T>
  FuzzyWeightedSum(T... operands) {
    static_assert(sizeof...(T) >= 4 && sizeof...(T) <= 12 && sizeof...(T) % 2 == 0,
                  "WSUM takes two to six (value, weight) pairs");
    const f32 values[] = {static_cast<f32>(operands)...};
    m_fValue = 0.0f;
    for (size_t i = 0; i < sizeof...(T); i += 2) m_fValue += values[i] * values[i + 1];
  }
  operator f32() const { return m_fValue; }

private:
  f32 m_fValue;
};

#define ORF(...) (static_cast<f32>(::FuzzyOrOf{__VA_ARGS__}))
#define ANDF(...) (static_cast<f32>(::FuzzyAndOf{__VA_ARGS__}))
#define WSUM(...) (static_cast<f32>(::FuzzyWeightedSum{__VA_ARGS__}))

// 1 - a.
inline f32 NOTF(f32 a) { return 1.0f - a; }
// 1.0 when the comparison written in the script holds, else 0.0.
inline f32 FBOOL(bool condition) { return condition ? 1.0f : 0.0f; }

// ---- confidence scopes -------------------------------------------------------------------

// Keeps a float and writes it back at the end of the scope: a script's
// running confidence around a branch of a fuzzy IF.
class SaveConfidence {
public:
  explicit SaveConfidence(f32* pVal) : m_fSavedVal(*pVal), m_pVal(pVal) {}
  ~SaveConfidence() { *m_pVal = m_fSavedVal; }
  SaveConfidence(const SaveConfidence&) = delete;
  SaveConfidence& operator=(const SaveConfidence&) = delete;

  f32 m_fSavedVal;
  f32* m_pVal;
};
