// Vertex decoding: every component type, count, byte order and index width
// the vertex descriptions allow, decoded into the vertex buffer's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sdk/zk/zk_internal.h"
#include "tests/sdk/zk_fixture.h"

namespace {

using zktest::ZkTest;

// Vertex bytes written as the program would lay them out.
struct Bytes {
  std::vector<u8> data;
  bool big = false;

  void U8(u32 v) { data.push_back(static_cast<u8>(v)); }
  void U16(u32 v) {
    if (big) {
      U8(v >> 8), U8(v);
    } else {
      U8(v), U8(v >> 8);
    }
  }
  void U32(u32 v) {
    if (big) {
      U16(v >> 16), U16(v);
    } else {
      U16(v), U16(v >> 16);
    }
  }
  void F32(float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    U32(bits);
  }
};

// One component of `type` with raw value `raw` (F32: the float itself).
void PutComp(Bytes& b, u8 type, double raw) {
  switch (type) {
    case ZK_U8: case ZK_S8: b.U8(static_cast<u32>(static_cast<int>(raw))); break;
    case ZK_U16: case ZK_S16: b.U16(static_cast<u32>(static_cast<int>(raw))); break;
    default: b.F32(static_cast<float>(raw)); break;
  }
}

// A raw value of each type that uses its sign or its top bit.
double RawOf(u8 type, u32 i) {
  switch (type) {
    case ZK_U8: return 200 + i;
    case ZK_S8: return -100 - static_cast<int>(i);
    case ZK_U16: return 50000 + i;
    case ZK_S16: return -20000 - static_cast<int>(i);
    default: return -1.5 - i;
  }
}

void Decode(u32 fmt, const Bytes& b, u32 count, std::vector<ZkVertex>& out) {
  ZKDrawDone();   // the description and arrays reach the processor
  out.assign(count, ZkVertex{});
  ZkDecodeVertices(fmt, b.data.data(), count, out.data());
}

struct CompCase {
  ZKAttr attr;
  ZKCompCnt count;
  u32 components;
  u8 frac;
};

// Position, normal and texture coordinates in every type and order, sent
// directly and through 8- and 16-bit indices: each component is its raw value
// over 2^frac (normals: the type's fixed fraction; floats as they are) and the
// components a count leaves out keep their defaults.
TEST_F(ZkTest, ComponentAttributesDecodeInEveryTypeOrderAndIndexWidth) {
  const CompCase cases[] = {
      {ZK_VA_POS, ZK_POS_XY, 2, 3},  {ZK_VA_POS, ZK_POS_XYZ, 3, 7}, {ZK_VA_NRM, ZK_NRM_XYZ, 3, 0},
      {ZK_VA_TEX0, ZK_TEX_S, 1, 5},  {ZK_VA_TEX3, ZK_TEX_ST, 2, 2}, {ZK_VA_TEX7, ZK_TEX_ST, 2, 0},
  };
  const u8 types[] = {ZK_U8, ZK_S8, ZK_U16, ZK_S16, ZK_F32};
  const ZKAttrType widths[] = {ZK_DIRECT, ZK_INDEX8, ZK_INDEX16};
  for (const CompCase& c : cases)
    for (u8 type : types)
      for (bool big : {false, true})
        for (ZKAttrType width : widths) {
          SCOPED_TRACE(testing::Message() << "attr " << c.attr << " count " << c.components << " type " << int(type)
                                          << (big ? " big" : " native") << " desc " << width);
          ZKClearVtxDesc();
          ZKSetVtxDesc(ZK_VA_POS, ZK_DIRECT);
          ZKSetVtxAttrFmt(ZK_VTXFMT2, ZK_VA_POS, ZK_POS_XYZ, ZK_F32, 0);
          ZKSetVtxDesc(c.attr, width);
          ZKSetVtxAttrFmt(ZK_VTXFMT2, c.attr, c.count, static_cast<ZKCompType>(type), c.frac);
          ZKSetVtxByteOrder(ZK_VTXFMT2, big ? ZK_ORDER_BIG : ZK_ORDER_NATIVE);

          // Two vertices; an indexed attribute reads array entries 2 and 1
          // of a padded stride.
          Bytes array;
          array.big = big;
          const u32 stride = 16;
          array.data.resize(3 * stride, 0xEE);
          Bytes v;
          v.big = big;
          for (u32 n = 0; n < 2; ++n) {
            if (c.attr != ZK_VA_POS) v.F32(0.25f), v.F32(0.5f), v.F32(0.75f);
            Bytes comps;
            comps.big = big;
            for (u32 i = 0; i < c.components; ++i) PutComp(comps, type, RawOf(type, i + 3 * n));
            if (width == ZK_DIRECT) {
              v.data.insert(v.data.end(), comps.data.begin(), comps.data.end());
            } else {
              const u32 entry = 2 - n;
              std::memcpy(&array.data[entry * stride], comps.data.data(), comps.data.size());
              width == ZK_INDEX8 ? v.U8(entry) : v.U16(entry);
            }
          }
          if (width != ZK_DIRECT) ZKSetArray(c.attr, array.data.data(), stride);
          std::vector<ZkVertex> out;
          Decode(ZK_VTXFMT2, v, 2, out);

          const u32 normalFrac[] = {7, 6, 15, 14, 0};
          const u32 frac = type == ZK_F32 ? 0 : c.attr == ZK_VA_NRM ? normalFrac[type] : c.frac;
          for (u32 n = 0; n < 2; ++n) {
            const ZkVertex& x = out[n];
            const float* got = c.attr == ZK_VA_POS   ? x.pos
                               : c.attr == ZK_VA_NRM ? x.nrm
                                                     : x.tex[c.attr - ZK_VA_TEX0];
            const u32 total = c.attr == ZK_VA_POS || c.attr == ZK_VA_NRM ? 3 : 2;
            for (u32 i = 0; i < total; ++i) {
              const float want = i < c.components ? static_cast<float>(RawOf(type, i + 3 * n) / std::ldexp(1.0, frac))
                                                  : 0.0f;
              EXPECT_EQ(got[i], want) << "vertex " << n << " component " << i;
            }
            if (c.attr != ZK_VA_POS) {
              EXPECT_EQ(x.pos[0], 0.25f);
              EXPECT_EQ(x.pos[2], 0.75f);
            }
          }
        }
}

// Every colour type in both orders, and the alpha a type lacks is opaque.
TEST_F(ZkTest, ColoursDecodeInEveryTypeAndOrder) {
  struct ColourCase {
    ZKCompType type;
    ZKCompCnt count;
    std::vector<u8> bytes;   // as big-endian words
    float want[4];
  };
  const ColourCase cases[] = {
      {ZK_RGB565, ZK_CLR_RGB, {0xF8, 0x1F}, {1.0f, 0.0f, 1.0f, 1.0f}},
      {ZK_RGB565, ZK_CLR_RGB, {0x84, 0x10}, {132 / 255.0f, 130 / 255.0f, 132 / 255.0f, 1.0f}},
      {ZK_RGB8, ZK_CLR_RGB, {10, 20, 30}, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f}},
      {ZK_RGBX8, ZK_CLR_RGB, {40, 50, 60, 0}, {40 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1.0f}},
      {ZK_RGBA4, ZK_CLR_RGBA, {0x12, 0x3F}, {17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 1.0f}},
      {ZK_RGBA6, ZK_CLR_RGBA, {0xFC, 0x0F, 0xE1}, {1.0f, 0.0f, 1.0f, 134 / 255.0f}},
      {ZK_RGBA8, ZK_CLR_RGBA, {1, 2, 3, 4}, {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f}},
  };
  for (const ColourCase& c : cases)
    for (bool big : {false, true})
      for (ZKAttr attr : {ZK_VA_CLR0, ZK_VA_CLR1}) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << (big ? " big" : " native") << " attr " << attr);
        ZKClearVtxDesc();
        ZKSetVtxDesc(attr, ZK_DIRECT);
        ZKSetVtxAttrFmt(ZK_VTXFMT1, attr, c.count, c.type, 0);
        ZKSetVtxByteOrder(ZK_VTXFMT1, big ? ZK_ORDER_BIG : ZK_ORDER_NATIVE);
        Bytes v;
        v.data = c.bytes;
        // A 16-bit word in native order has its bytes the other way round.
        if (!big && (c.type == ZK_RGB565 || c.type == ZK_RGBA4)) std::swap(v.data[0], v.data[1]);
        std::vector<ZkVertex> out;
        Decode(ZK_VTXFMT1, v, 1, out);
        const float* other = out[0].clr[attr == ZK_VA_CLR0 ? 1 : 0];
        for (int k = 0; k < 4; ++k) {
          EXPECT_EQ(out[0].clr[attr - ZK_VA_CLR0][k], c.want[k]) << "channel " << k;
          EXPECT_EQ(other[k], 1.0f) << "the colour not sent stays white";
        }
      }
}

// A layout of everything at once: matrix indices (rounded down to a matrix,
// out-of-range ones to the first position matrix and the identity), an index
// into a missing array that keeps its default yet still takes its bytes, and
// the defaults of what is not sent.
TEST_F(ZkTest, MixedLayoutReadsEachAttributeAtItsOffset) {
  ZKSetCurrentMtx(ZK_PNMTX0 + 9);
  ZKSetTexCoordGen(ZK_TEXCOORD2, ZK_TG_MTX2x4, ZK_TG_TEX0, ZK_TEXMTX0 + 6);
  ZKClearVtxDesc();
  ZKSetVtxDesc(ZK_VA_PNMTXIDX, ZK_DIRECT);
  ZKSetVtxDesc(ZK_VA_TEX1MTXIDX, ZK_DIRECT);
  ZKSetVtxDesc(ZK_VA_POS, ZK_INDEX16);
  ZKSetVtxDesc(ZK_VA_NRM, ZK_INDEX8);   // no array set
  ZKSetVtxDesc(ZK_VA_CLR0, ZK_INDEX8);
  ZKSetVtxDesc(ZK_VA_TEX0, ZK_DIRECT);
  ZKSetVtxAttrFmt(ZK_VTXFMT3, ZK_VA_POS, ZK_POS_XYZ, ZK_S16, 4);
  ZKSetVtxAttrFmt(ZK_VTXFMT3, ZK_VA_NRM, ZK_NRM_XYZ, ZK_S8, 0);
  ZKSetVtxAttrFmt(ZK_VTXFMT3, ZK_VA_CLR0, ZK_CLR_RGBA, ZK_RGBA8, 0);
  ZKSetVtxAttrFmt(ZK_VTXFMT3, ZK_VA_TEX0, ZK_TEX_ST, ZK_U16, 8);
  ZKSetVtxByteOrder(ZK_VTXFMT3, ZK_ORDER_BIG);
  ZKSetArray(ZK_VA_NRM, nullptr, 3);

  Bytes positions;
  positions.big = true;
  for (int i = 0; i < 6; ++i) positions.U16(static_cast<u32>(16 * (i - 2)));   // entries of 6 bytes
  const u8 colours[8] = {255, 0, 0, 255, 0, 0, 255, 128};
  ZKSetArray(ZK_VA_POS, positions.data.data(), 6);
  ZKSetArray(ZK_VA_CLR0, colours, 4);

  Bytes v;
  v.big = true;
  const u32 pn[2] = {7, 45}, tm[2] = {34, 63};
  for (u32 n = 0; n < 2; ++n) {
    v.U8(pn[n]), v.U8(tm[n]);
    v.U16(n);           // position entry
    v.U8(9);            // normal entry (no array)
    v.U8(1 - n);        // colour entry
    v.U16(256 * (n + 1)), v.U16(128);
  }
  std::vector<ZkVertex> out;
  Decode(ZK_VTXFMT3, v, 2, out);

  EXPECT_EQ(out[0].pnmtx, 6.0f);
  EXPECT_EQ(out[1].pnmtx, 0.0f);
  EXPECT_EQ(out[0].texmtx[1], 33.0f);
  EXPECT_EQ(out[1].texmtx[1], static_cast<float>(ZK_IDENTITY));
  EXPECT_EQ(out[0].texmtx[2], static_cast<float>(ZK_TEXMTX0 + 6)) << "not sent: the coordinate's generator matrix";
  EXPECT_EQ(out[0].pos[0], -2.0f);
  EXPECT_EQ(out[0].pos[2], 0.0f);
  EXPECT_EQ(out[1].pos[0], 1.0f);
  EXPECT_EQ(out[1].pos[2], 3.0f);
  for (u32 n = 0; n < 2; ++n) {
    EXPECT_EQ(out[n].nrm[0], 0.0f);
    EXPECT_EQ(out[n].nrm[2], 1.0f);
    EXPECT_EQ(out[n].tex[0][0], static_cast<float>(n + 1));
    EXPECT_EQ(out[n].tex[0][1], 0.5f);
  }
  EXPECT_EQ(out[0].clr[0][2], 1.0f);
  EXPECT_EQ(out[0].clr[0][3], 128 / 255.0f);
  EXPECT_EQ(out[1].clr[0][0], 1.0f);
  EXPECT_EQ(out[1].clr[0][2], 0.0f);
}

}  // namespace
