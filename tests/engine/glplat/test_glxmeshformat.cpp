// Vertex formats of the mesh writer: fixed-point texture coordinates and normals.
#include <gtest/gtest.h>

#include "engine/lunabox/src/glplat/glxmeshformat.h"

namespace {

TEST(GlxMeshFormat, TexcoordsKeepTenFractionBitsTruncatedTowardsZero) {
  struct Case {
    float u, v;
    s16 su, sv;
  };
  const Case cases[] = {
      {0.5f, -0.25f, 512, -256},
      {1.0009f, 0.0f, 1024, 0},
      {-1.0009f, 0.0009f, -1024, 0},       // towards zero on both sides
      {31.999f, -32.0f, 32766, -32768},    // the ends of the range
      {32.0f, 40.0f, -32768, -24576},      // beyond: the low 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
    s16 out[2];
    glxPackTexcoord(tzVector2{{{c.u, c.v}}}, out);
    EXPECT_EQ(out[0], c.su);
    EXPECT_EQ(out[1], c.sv);
  }
}

TEST(GlxMeshFormat, NormalsAreNormalisedToSixFractionBits) {
  struct Case {
    float x, y, z;
    s8 nx, ny, nz;
  };
  const Case cases[] = {
      {0, 0, 2, 0, 0, 64},
      {1, 1, 0, 45, 45, 0},
      {-3, 0, 4, -38, 0, 51},   // (-0.6, 0, 0.8) x 64 = (-38.4, 0, 51.2)
      {0, -0.001f, 0, 0, -64, 0},
      {0, 0, 0, 0, 0, 0},       // no direction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    s8 out[3];
    glxPackNormal(tzVector3{{{c.x, c.y, c.z}}}, out);
    EXPECT_EQ(out[0], c.nx);
    EXPECT_EQ(out[1], c.ny);
    EXPECT_EQ(out[2], c.nz);
  }
}

}  // namespace
