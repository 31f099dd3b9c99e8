// The packed debug value a character hands to the replay recorder with every
// recorded frame: a few small fields, each clamped to its range and stored in
// the fewest bits that hold the range's maximum, the first field highest.
// The drawing unpacks the same fields in the same order with the same widths.
#pragma once

#include <cmath>

#include "engine/global/src/core/types.h"

// Bits that hold every value from 0 to max (1 for 0).
constexpr int DebugValueBits(s32 max) {
  int bits = 1;
  while (bits < 31 && (max >> bits) != 0) ++bits;
  return bits;
}

// A time clamped to 0 to maxTime, times 100, rounded to nearest.
inline s32 DebugValueHundredths(f32 time, f32 maxTime) {
  if (!(time > 0.0f)) return 0;  // negative or not a number
  if (time > maxTime) time = maxTime;
  return static_cast<s32>(std::lround(time * 100.0f));
}

class DebugValuePacker {
public:
  // Appends value (clamped to 0 to max) below the fields so far.
  void Add(s32 value, s32 max) {
    if (value < 0) value = 0;
    if (value > max) value = max;
    const int bits = DebugValueBits(max);
    m_uValue = (m_uValue << bits) | static_cast<u32>(value);
    m_nWidth += bits;
  }
  int Value() const { return static_cast<int>(m_uValue); }
  int Width() const { return m_nWidth; }

private:
  u32 m_uValue = 0;
  int m_nWidth = 0;
};

class DebugValueUnpacker {
public:
  // A value packed with this total width.
  DebugValueUnpacker(int value, int width) : m_uValue(static_cast<u32>(value)), m_nLeft(width) {}
  // The next field, highest first; 0 once the width is used up.
  s32 Take(s32 max) {
    const int bits = DebugValueBits(max);
    if (bits > m_nLeft) {
      m_nLeft = 0;
      return 0;
    }
    m_nLeft -= bits;
    return static_cast<s32>((m_uValue >> m_nLeft) & ((1u << bits) - 1u));
  }

private:
  u32 m_uValue;
  int m_nLeft;
};
