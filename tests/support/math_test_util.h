// Helpers of the maths tests (and the match tests' vector): bit-exact float
// comparison, a vector from its components, element-wise matrix and
// quaternion comparison, and capture of the report channel.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "engine/global/src/math/tzmath.h"

namespace mathtest {

inline u32 Bits(f32 v) { return std::bit_cast<u32>(v); }

// Both the value and the sign of zero must match.
#define EXPECT_SAME_FLOAT(expected, actual) EXPECT_EQ(mathtest::Bits(expected), mathtest::Bits(actual)) \
    << "expected " << (expected) << ", got " << (actual)

inline tzVector3 V(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

inline tzMatrix4 Filled(f32 v) {
  tzMatrix4 m;
  for (f32& x : m.e) x = v;
  return m;
}

inline tzMatrix4 Identity() {
  tzMatrix4 m;
  m.SetIdentity();
  return m;
}

inline ::testing::AssertionResult MatrixNear(const tzMatrix4& expected, const tzMatrix4& actual, f32 tolerance) {
  for (int i = 0; i < 16; ++i) {
    if (!(std::fabs(expected.e[i] - actual.e[i]) <= tolerance)) {
      return ::testing::AssertionFailure() << "element m" << (i / 4 + 1) << (i % 4 + 1) << ": expected "
                                           << expected.e[i] << ", got " << actual.e[i];
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult QuatNear(const tzQuaternion& expected, const tzQuaternion& actual, f32 tolerance) {
  for (int i = 0; i < 4; ++i) {
    if (!(std::fabs(expected.e[i] - actual.e[i]) <= tolerance)) {
      return ::testing::AssertionFailure() << "component " << "xyzw"[i] << ": expected " << expected.e[i]
                                           << ", got " << actual.e[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// Runs body and returns what it wrote to the report channel (stderr).
template <typename Body>
std::string CaptureReport(Body body) {
  ::testing::internal::CaptureStderr();
  body();
  return ::testing::internal::GetCapturedStderr();
}

}  // namespace mathtest
