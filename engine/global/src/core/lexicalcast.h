// LexicalCast: conversion of a value among bool, int, float and text.
//
// The configuration store reads every typed value through it and game code
// turns numbers into strings with it.  Conversion never fails: a text that holds
// no number gives 0, any text but "true" gives false.  Scalar conversions are
// inline and allocate nothing; every conversion to a string makes a new one.
//
//   from \ to        bool        int          float        BasicString<char>   const char*
//   bool             the value   0 or 1       0.0 or 1.0   "true"/"false"      "true"/"false"
//   int              != 0        the value    nearest      "%i"                "%i" (ring)
//   float            != 0        truncated    the value    "%f"                "%f" (ring)
//   const char*      == "true"   decimal      decimal      a copy              the same pointer
//   BasicString<char>            its text     its text     shared
//   char, u32, unsigned long                               "%c", "%u", "%u"
//
// 16-bit strings: from a BasicString<unsigned short> (shared) or from a
// terminated 16-bit text (copied).  Character arrays and non-const text
// pointers convert as the const text they hold.
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/scalar.h"

#include <cstddef>

// The buffer that numbers are formatted into before their text is copied.
constexpr u32 TZ_LEXICAL_CAST_BUFFER_SIZE = 64;
// How many int and float texts handed out as const char* stay valid at once:
// each conversion reuses the oldest of these buffers.
constexpr u32 TZ_LEXICAL_CAST_TEXT_RING = 16;

namespace Detail {

// The type a source converts as: arrays and non-const pointers of characters
// become the const text pointer.
template <typename From>
struct LexicalSource { typedef From Type; };
template <>
struct LexicalSource<char*> { typedef const char* Type; };
template <std::size_t N>
struct LexicalSource<char[N]> { typedef const char* Type; };
template <std::size_t N>
struct LexicalSource<const char[N]> { typedef const char* Type; };
template <>
struct LexicalSource<unsigned short*> { typedef const unsigned short* Type; };
template <std::size_t N>
struct LexicalSource<unsigned short[N]> { typedef const unsigned short* Type; };
template <std::size_t N>
struct LexicalSource<const unsigned short[N]> { typedef const unsigned short* Type; };

// Only the conversions specialised below exist; any other pair does not compile.
template <typename To, typename From>
struct LexicalCastImpl;

// The decimal number at the start of text: optional white space, an optional
// sign, digits with an optional decimal point, an optional exponent, read by the
// standard conversion to double.  0.0 when the text starts with none (words
// such as "inf" or "nan" and hexadecimal forms are not numbers here).
double LexicalDecimal(const char* text);
// True only for exactly "true".
bool LexicalIsTrue(const char* text);
// value formatted with "%i" / "%f" into the oldest buffer of the text ring.
const char* LexicalRingText(int value);
const char* LexicalRingText(float value);

// ---- to bool ------------------------------------------------------------------------

template <>
struct LexicalCastImpl<bool, bool> {
  static bool Do(const bool& value) { return value; }
};
template <>
struct LexicalCastImpl<bool, int> {
  static bool Do(const int& value) { return value != 0; }
};
template <>
struct LexicalCastImpl<bool, float> {
  // -0.0 compares equal to 0.0, so it is false as well.
  static bool Do(const float& value) { return value != 0.0f; }
};
template <>
struct LexicalCastImpl<bool, const char*> {
  static bool Do(const char* const& text) { return LexicalIsTrue(text); }
};

// ---- to int ----------------------------------------------------------------------------

template <>
struct LexicalCastImpl<int, bool> {
  static int Do(const bool& value) { return value ? 1 : 0; }
};
template <>
struct LexicalCastImpl<int, int> {
  static int Do(const int& value) { return value; }
};
template <>
struct LexicalCastImpl<int, float> {
  static int Do(const float& value) { return tzTruncateToIntOrZero(value); }
};
template <>
struct LexicalCastImpl<int, const char*> {
  static int Do(const char* const& text) { return tzTruncateToIntOrZero(LexicalDecimal(text)); }
};
template <>
struct LexicalCastImpl<int, BasicString<char>> {
  static int Do(const BasicString<char>& s) { return tzTruncateToIntOrZero(LexicalDecimal(s.c_str())); }
};

// ---- to float --------------------------------------------------------------------------

template <>
struct LexicalCastImpl<float, bool> {
  static float Do(const bool& value) { return value ? 1.0f : 0.0f; }
};
template <>
struct LexicalCastImpl<float, int> {
  static float Do(const int& value) { return static_cast<float>(value); }
};
template <>
struct LexicalCastImpl<float, float> {
  static float Do(const float& value) { return value; }
};
template <>
struct LexicalCastImpl<float, const char*> {
  static float Do(const char* const& text) { return static_cast<float>(LexicalDecimal(text)); }
};
template <>
struct LexicalCastImpl<float, BasicString<char>> {
  static float Do(const BasicString<char>& s) { return static_cast<float>(LexicalDecimal(s.c_str())); }
};

// ---- to const char* ---------------------------------------------------------------------

template <>
struct LexicalCastImpl<const char*, bool> {
  static const char* Do(const bool& value) { return value ? "true" : "false"; }
};
template <>
struct LexicalCastImpl<const char*, const char*> {
  static const char* Do(const char* const& text) { return text; }
};
// The text stays valid until TZ_LEXICAL_CAST_TEXT_RING more int or float texts
// have been made; keep a copy (a BasicString) to hold it longer.
template <>
struct LexicalCastImpl<const char*, int> {
  static const char* Do(const int& value) { return LexicalRingText(value); }
};
template <>
struct LexicalCastImpl<const char*, float> {
  static const char* Do(const float& value) { return LexicalRingText(value); }
};

// ---- to BasicString<char> -----------------------------------------------------------------

template <>
struct LexicalCastImpl<BasicString<char>, bool> {
  static BasicString<char> Do(const bool& value);
};
template <>
struct LexicalCastImpl<BasicString<char>, int> {
  static BasicString<char> Do(const int& value);
};
template <>
struct LexicalCastImpl<BasicString<char>, float> {
  static BasicString<char> Do(const float& value);
};
template <>
struct LexicalCastImpl<BasicString<char>, char> {
  static BasicString<char> Do(const char& value);
};
template <>
struct LexicalCastImpl<BasicString<char>, unsigned int> {
  static BasicString<char> Do(const unsigned int& value);
};
template <>
struct LexicalCastImpl<BasicString<char>, unsigned long> {
  static BasicString<char> Do(const unsigned long& value);
};
template <>
struct LexicalCastImpl<BasicString<char>, const char*> {
  static BasicString<char> Do(const char* const& text) { return BasicString<char>(text); }
};
template <>
struct LexicalCastImpl<BasicString<char>, BasicString<char>> {
  static BasicString<char> Do(const BasicString<char>& s) { return s; }
};

// ---- to BasicString<unsigned short> -----------------------------------------------------------

template <>
struct LexicalCastImpl<BasicString<unsigned short>, BasicString<unsigned short>> {
  static BasicString<unsigned short> Do(const BasicString<unsigned short>& s) { return s; }
};
template <>
struct LexicalCastImpl<BasicString<unsigned short>, const unsigned short*> {
  static BasicString<unsigned short> Do(const unsigned short* const& text) {
    return BasicString<unsigned short>(text);
  }
};

}  // namespace Detail

// Converts value to To.  Call with the target named: LexicalCast<int>(text).
template <typename To, typename From>
inline To LexicalCast(const From& value) {
  typedef typename Detail::LexicalSource<From>::Type Source;
  return Detail::LexicalCastImpl<To, Source>::Do(value);
}
