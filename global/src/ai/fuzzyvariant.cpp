// The AI's tagged values, the ramp, FGREATER and RandomChance.
#include "global/src/ai/fuzzyvariant.h"

#include <cstdint>

#include "engine/global/src/core/format.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/filteredrandom.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/team.h"

// Implements the tagged values and the fuzzy comparisons built on them. Constructors reset the
// value, then set a tag and the union member that belongs to it; hashing, text and equality switch
// on that tag to read the same member, so tag and payload must always change together.
// Enumerators, fielders and goalies are funnelled into the int and player forms. FGREATER and
// RandomChance both turn a difference into a degree of truth through FuzzyRamp and the shared
// threshold.
const f32 g_fFuzzyCompareThreshold = 0.5f;

// Built by a constructor at start-up, so static initialisers in other source files must not rely
// on it being ready.
const FuzzyVariant fvNotSet;
const Variant gvNotSet;

namespace {

// A float as the cache key takes it: truncated toward zero into 0 .. 2^32 - 1
// (negative values and NaN give 0).
u32 VariantFloatHash(f32 value) {
  // Written as a negated test because every comparison with NaN is false; value <= 0.0f would let
  // NaN through to the cast, which is undefined for it.
  if (!(value > 0.0f)) return 0;
  // 2^32 is the first float that no longer fits in a u32, and converting it would be undefined.
  if (value >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<u32>(value);
}

// A pointer folded into the 32-bit key: both halves of the address count, so
// two objects 4 GiB apart do not share a key by construction.
u32 VariantPointerHash(const void* p) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
  // Widening to 64 bits first keeps the shift by 32 defined even where addresses have 32 bits.
  // Address 0x100000010 gives 0x10 ^ 0x1 = 0x11.
  return static_cast<u32>(address) ^ static_cast<u32>(static_cast<std::uint64_t>(address) >> 32);
}

}  // namespace

// ---- Variant -----------------------------------------------------------------------

Variant::Variant(int value) {
  // Clears the whole union first, since writing i alone would leave the bytes of the larger
  // members unset.
  Variant::Reset();
  mType = FT_INT;
  mData.i = value;
}

Variant::Variant(float value) {
  Variant::Reset();
  mType = FT_FLOAT;
  mData.f = value;
}

void Variant::Reset() {
  mType = FT_UNSPECIFIED;
  // The vector spans every other member, pointers included.
  mData.vector = tzVector3{0.0f, 0.0f, 0.0f};
}

// The tag is not mixed in, so different types can share a key: true, int 1 and float 1.5 all give
// 1. Equal keys do not prove equal values.
u32 Variant::GetHash() const {
  switch (mType) {
    case FT_BOOL:
      return mData.b != 0 ? 1u : 0u;
    case FT_CHAR:
      return static_cast<u32>(static_cast<s32>(mData.c));
    case FT_SHORT:
      return static_cast<u32>(static_cast<s32>(mData.s));
    case FT_INT:
      return static_cast<u32>(mData.i);
    case FT_U32:
      return mData.u;
    case FT_FLOAT:
      return VariantFloatHash(mData.f);
    case FT_PLAYER:
      return VariantPointerHash(mData.pPlayer);
    case FT_TEAM:
      return VariantPointerHash(mData.pTeam);
    case FT_VECTOR:
      // For (8.9, 5.2, 6.0) this is 8 | (5 ^ 6) = 11. Negative coordinates count as 0, so vectors
      // that differ only in those share a key.
      return VariantFloatHash(mData.vector.x) | (VariantFloatHash(mData.vector.y) ^ VariantFloatHash(mData.vector.z));
    default:
      return 0;
  }
}

BasicString<char> Variant::ToString() const {
  switch (mType) {
    case FT_UNSPECIFIED:
      return BasicString<char>("N/A");
    case FT_BOOL:
      return BasicString<char>(mData.b != 0 ? "TRUE" : "FALSE");
    case FT_CHAR:
      return Format("{0}", static_cast<char>(mData.c));
    case FT_SHORT:
      return Format("{0}", static_cast<int>(mData.s));
    case FT_INT:
      return Format("{0}", static_cast<int>(mData.i));
    case FT_U32:
      return Format("{0}", mData.u);
    case FT_FLOAT:
      return Format("{0}", mData.f);
    case FT_PLAYER:
      if (mData.pPlayer == nullptr) break;
      // The player's unique number: its team's side times five plus its slot.
      return Format("UPID={0}", (mData.pPlayer->m_pTeam != nullptr ? mData.pPlayer->m_pTeam->m_nSide : 0) *
                                        g_nNumPlayersPerTeam +
                                    mData.pPlayer->m_ID);
    case FT_TEAM:
      if (mData.pTeam == nullptr) break;
      return Format("Team={0}", mData.pTeam->m_nSide == 0 ? "Home" : "Away");
    case FT_VECTOR:
      return Format("({0},{1},{2})", mData.vector.x, mData.vector.y, mData.vector.z);
    default:
      break;
  }
  return BasicString<char>("???");
}

// ---- FuzzyVariant -------------------------------------------------------------------

FuzzyVariant::FuzzyVariant(bool value) : FuzzyVariant() {
  // The delegated default constructor has already set the weights and cleared ExtraData, so only
  // tag and payload remain to be set.
  mType = FT_BOOL;
  mData.b = value ? 1 : 0;
}

FuzzyVariant::FuzzyVariant(float value) : FuzzyVariant() {
  mType = FT_FLOAT;
  mData.f = value;
}

FuzzyVariant::FuzzyVariant(int value) : FuzzyVariant() {
  mType = FT_INT;
  mData.i = value;
}

// Enumerators are kept as FT_INT with no trace of their type, so two from different enums with the
// same number compare equal.
FuzzyVariant::FuzzyVariant(ePowerUpType value) : FuzzyVariant(static_cast<int>(value)) {}
FuzzyVariant::FuzzyVariant(eScriptFielderDesire value) : FuzzyVariant(static_cast<int>(value)) {}
FuzzyVariant::FuzzyVariant(eFormationSet value) : FuzzyVariant(static_cast<int>(value)) {}
FuzzyVariant::FuzzyVariant(eFielderActionState value) : FuzzyVariant(static_cast<int>(value)) {}

FuzzyVariant::FuzzyVariant(cPlayer* value) : FuzzyVariant() {
  mType = FT_PLAYER;
  mData.pPlayer = value;
}

// The cast selects the cPlayer* constructor; passing value as it is would make this constructor
// delegate to itself. It also needs the full class definition, hence the include.
FuzzyVariant::FuzzyVariant(cFielder* value) : FuzzyVariant(static_cast<cPlayer*>(value)) {}
FuzzyVariant::FuzzyVariant(Goalie* value) : FuzzyVariant(static_cast<cPlayer*>(value)) {}

FuzzyVariant::FuzzyVariant(cTeam* value) : FuzzyVariant() {
  mType = FT_TEAM;
  mData.pTeam = value;
}

// The comparison yields a bool, so the tag is FT_BOOL and the pointer is not kept: any two
// non-null balls compare equal.
FuzzyVariant::FuzzyVariant(cBall* value) : FuzzyVariant(value != nullptr) {}
FuzzyVariant::FuzzyVariant(cGame* value) : FuzzyVariant(value != nullptr) {}

FuzzyVariant::FuzzyVariant(const tzVector3& value) : FuzzyVariant() {
  mType = FT_VECTOR;
  mData.vector = value;
}

// If v is itself a FuzzyVariant, its own confidence, chance and extra data are ignored.
FuzzyVariant::FuzzyVariant(const Variant& v, float confidence, float chance) : FuzzyVariant() {
  mType = v.mType;
  mData = v.mData;
  Confidence = confidence;
  SelectionChance = chance;
}

FuzzyVariant::FuzzyVariant(const FuzzyVariant& other) : Variant() { *this = other; }

// Copies field by field, and the copy constructor relies on it too, so a field added to the class
// must be added here or copies will lack it.
FuzzyVariant& FuzzyVariant::operator=(const FuzzyVariant& other) {
  mType = other.mType;
  mData = other.mData;
  Confidence = other.Confidence;
  SelectionChance = other.SelectionChance;
  ExtraData.mType = other.ExtraData.mType;
  ExtraData.mData = other.ExtraData.mData;
  return *this;
}

void FuzzyVariant::Reset() {
  // The qualified name matters: a plain Reset() would call this override again without end.
  Variant::Reset();
  ExtraData.Reset();
  Confidence = 0.0f;
  SelectionChance = 1.0f;
}

// Tags are compared first, so int 1 and float 1.0 differ. A NaN float is unequal even to itself.
bool FuzzyVariant::operator==(const FuzzyVariant& other) const {
  if (mType != other.mType) return false;
  switch (mType) {
    case FT_BOOL:
      return mData.b == other.mData.b;
    case FT_CHAR:
      return mData.c == other.mData.c;
    case FT_SHORT:
      return mData.s == other.mData.s;
    case FT_INT:
      return mData.i == other.mData.i;
    case FT_U32:
      return mData.u == other.mData.u;
    case FT_FLOAT:
      return mData.f == other.mData.f;
    case FT_PLAYER:
      return mData.pPlayer == other.mData.pPlayer;
    case FT_TEAM:
      return mData.pTeam == other.mData.pTeam;
    case FT_VECTOR:
      return mData.vector.x == other.mData.vector.x && mData.vector.y == other.mData.vector.y &&
             mData.vector.z == other.mData.vector.z;
    default:
      return true;
  }
}

// ---- fuzzy helpers ------------------------------------------------------------------

f32 FuzzyRamp(f32 x, f32 noConfidence, f32 fullConfidence) {
  // Guards the division below against a zero width.
  if (fullConfidence == noConfidence) return 1.0f;
  // The signs cancel when the ends are reversed: x = 3 with noConfidence 10 and fullConfidence 2
  // gives -7 / -8 = 0.875.
  f32 t = (x - noConfidence) / (fullConfidence - noConfidence);
  // The negated test also catches NaN and turns it into 0, which t < 0.0f would miss.
  if (!(t >= 0.0f)) t = 0.0f;
  if (!(t <= 1.0f)) t = 1.0f;
  return t;
}

// With a = 0.75 and b = 0.5 the difference of 0.25 is half the threshold, so the answer is 0.5.
f32 FGREATER(float a, float b) { return FuzzyRamp(a - b, 0.0f, g_fFuzzyCompareThreshold); }

f32 RandomChance(float chance) {
  // One generator of its own, so that the dice of the scripts do not disturb
  // the other filtered draws.
  static FilteredRandomReal s_Random;
  // The draw is made whatever the chance is, so the generator advances once per call and later
  // results do not shift when a script's chance changes.
  const f32 r = s_Random.genrand();
  // A chance of 0.75 against a draw of 0.5 gives 0.5. A chance of 1 reaches full confidence only
  // for draws up to 0.5.
  return FuzzyRamp(chance - r, 0.0f, g_fFuzzyCompareThreshold);
}
