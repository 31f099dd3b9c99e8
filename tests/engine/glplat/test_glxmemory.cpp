// Graphics memory: pool sizes from "glx.ini" keys, frame pools, double
// buffering, resource marks and releases.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxpending.h"
#include "tests/support/glplat_fixture.h"

namespace {

// ---- sizes from the configuration store --------------------------------------------------
// Keys can be added to the global store but never removed, so the rows run in
// order: the first sees no key at all, each later one adds keys to the last.
// No case of this program may have written to the store before them, so they
// run in a fresh process of the program (whatever order the cases run in).

struct PoolSizeCase {
  const char* what;
  const char* key;     // null: set nothing
  const char* value;
  u32 resource;
  u32 real;
  u32 virt;
};

// What differs from the rows, a line each; empty when every row holds.
std::string PoolSizeMismatches() {
  const PoolSizeCase cases[] = {
      {"no keys", nullptr, nullptr, 14u << 20, 768u << 10, 512u << 10},
      {"frame vertex memory", "frame vertex memory", "1.5", 14u << 20, 1572864, 512u << 10},
      {"frame header memory", "frame header memory", "0.25", 14u << 20, 1572864, 262144},
      {"resource total memory", "resource total memory", "2", 2u << 20, 1572864, 262144},
      {"resource debug add", "resource debug add", "0.5", (2u << 20) + (512u << 10), 1572864, 262144},
      // e3_build picks the other resource key, which is still absent.
      {"e3_build, no e3 size", "e3_build", "true", (14u << 20) + (512u << 10), 1572864, 262144},
      {"e3 resource total memory", "e3 resource total memory", "3", (3u << 20) + (512u << 10), 1572864, 262144},
  };
  Config& config = Config::Global();
  if (config.Exists("e3_build")) return "another test set glx.ini keys first\n";
  std::ostringstream out;
  for (const PoolSizeCase& c : cases) {
    if (c.key != nullptr) config.Set(c.key, c.value);
    if (!glxInitMemory()) {
      out << c.what << ": glxInitMemory refused\n";
      break;
    }
    const auto expect = [&](const char* what, std::uintmax_t got, std::uintmax_t want) {
      if (got != want) out << c.what << ": " << what << " " << got << ", expected " << want << "\n";
    };
    expect("resource bytes", ResourceMemSize, c.resource);
    expect("frame real bytes", FrameMemSizes[GLXPool_Real], c.real);
    expect("frame virtual bytes", FrameMemSizes[GLXPool_Virtual], c.virt);
    // Each frame's pool follows the other's in one block.
    expect("second frame's real pool after the first's", p_frame[1][GLXPool_Real] - p_frame[0][GLXPool_Real], c.real);
    expect("second frame's virtual pool after the first's", p_frame[1][GLXPool_Virtual] - p_frame[0][GLXPool_Virtual],
           c.virt);
    expect("frame", i_frame, 0);
    expect("resource bytes used", n_phys, 0);
    // Reading the absent switch stored its default.
    if (!config.Exists("e3_build")) out << c.what << ": the absent e3_build was not stored\n";
  }
  return out.str();
}

TEST(GlxMemorySizes, KeysOfGlxIniSizeThePoolsAndAbsentKeysKeepTheBuiltInSizes) {
  // "threadsafe" runs the statement in the program started again, with only
  // this case selected; what differs is printed with the exit status.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string mismatches = PoolSizeMismatches();
        std::fputs(mismatches.c_str(), stderr);
        std::exit(mismatches.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(GlxMemorySizes, UnusableSizesAreRefused) {
  const char* const values[] = {"-1", "600", "4096", "5000"};
  Config& config = Config::Global();
  for (const char* value : values) {
    SCOPED_TRACE(value);
    config.Set("frame header memory", value);
    EXPECT_FALSE(glxInitMemory());
  }
  config.Set("frame header memory", 0.25f);
  EXPECT_TRUE(glxInitMemory());
}

using glplattest::kPool;
using GlxMemory = glplattest::SmallMemoryTest;

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// ---- frame memory ---------------------------------------------------------------------------------

TEST_F(GlxMemory, EachKindAllocatesFromItsPoolOnThirtyTwoByteSteps) {
  struct KindCase {
    eGLMemory kind;
    eGLXFramePool pool;
    const char* name;
  };
  const KindCase cases[] = {
      {GLM_Header, GLXPool_Virtual, "header"}, {GLM_Matrix, GLXPool_Virtual, "matrix"},
      {GLM_IndexData, GLXPool_Virtual, "index"}, {GLM_VertexData, GLXPool_Real, "vert"},
      {GLM_TextureData, GLXPool_Real, "tex"},   {GLM_Target, GLXPool_Real, "target"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(glxInitMemory());
    u8* base = p_frame[0][c.pool];
    EXPECT_EQ(Address(base) % GLX_MEM_ALIGNMENT, 0u);
    EXPECT_EQ(glplatFrameAlloc(1, c.kind), base);
    EXPECT_EQ(glplatFrameAlloc(1, c.kind), base + 32);
    EXPECT_EQ(glplatFrameAlloc(33, c.kind), base + 64);
    EXPECT_EQ(glplatFrameAlloc(0, c.kind), base + 128);
    EXPECT_EQ(n_frame[0][c.pool], 128u);
    EXPECT_EQ(n_frame[0][1 - c.pool], 0u);
    EXPECT_STREQ(glxMemoryName(c.kind), c.name);
  }
}

TEST_F(GlxMemory, ExactlyFullPoolSucceedsAndOneByteMoreFailsWithoutMovingTheFill) {
  u8* base = p_frame[0][GLXPool_Real];
  EXPECT_EQ(glplatFrameAlloc(100, GLM_VertexData), base);
  EXPECT_EQ(glplatFrameAlloc(kPool - 128, GLM_VertexData), base + 128);
  EXPECT_EQ(n_frame[0][GLXPool_Real], kPool);
  // Full: the particle renderer's request fails quietly, and the fill stays.
  EXPECT_EQ(glx_FrameAlloc(1, GLM_VertexData, true), nullptr);
  EXPECT_EQ(n_frame[0][GLXPool_Real], kPool);
  // A request so large that the sum would wrap a 32-bit fill is still refused.
  ASSERT_TRUE(glxInitMemory());
  EXPECT_NE(glplatFrameAlloc(40, GLM_Header), nullptr);
  EXPECT_EQ(glx_FrameAlloc(0xFFFFFFF0u, GLM_Header, true), nullptr);
  EXPECT_EQ(n_frame[0][GLXPool_Virtual], 40u);
}

TEST_F(GlxMemory, FullPoolWithoutAllowFailStopsTheProgram) {
  EXPECT_EQ(glplatFrameAlloc(kPool, GLM_TextureData), p_frame[0][GLXPool_Real]);
  EXPECT_DEATH(glplatFrameAlloc(1, GLM_TextureData), "out of frame memory \\(tex\\)");
  EXPECT_DEATH(glplatFrameAlloc(kPool + 1, GLM_Matrix), "out of frame memory \\(matrix\\)");
  EXPECT_DEATH(glplatFrameAlloc(1, static_cast<eGLMemory>(GLM_Num)), "not a graphics memory kind");
}

TEST_F(GlxMemory, FrameMemoryStaysValidUntilTheFrameAfterNextBegins) {
  // Frame N.
  u8* a = static_cast<u8*>(glplatFrameAlloc(256, GLM_VertexData));
  u8* h = static_cast<u8*>(glplatFrameAlloc(256, GLM_Header));
  std::memset(a, 0xA1, 256);
  std::memset(h, 0xB2, 256);
  // Frame N + 1 fills other pools to the brim; N's data is untouched.
  glplatFrameAllocNextFrame();
  EXPECT_EQ(i_frame, 1u);
  u8* b = static_cast<u8*>(glplatFrameAlloc(kPool, GLM_VertexData));
  u8* hb = static_cast<u8*>(glplatFrameAlloc(kPool, GLM_Matrix));
  EXPECT_EQ(b, p_frame[1][GLXPool_Real]);
  EXPECT_EQ(hb, p_frame[1][GLXPool_Virtual]);
  std::memset(b, 0xC3, kPool);
  std::memset(hb, 0xD4, kPool);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(a[i], 0xA1) << i;
    ASSERT_EQ(h[i], 0xB2) << i;
  }
  // Frame N + 2 starts empty in N's pools and hands out N's addresses again.
  glplatFrameAllocNextFrame();
  EXPECT_EQ(i_frame, 0u);
  EXPECT_EQ(n_frame[0][GLXPool_Real], 0u);
  EXPECT_EQ(n_frame[0][GLXPool_Virtual], 0u);
  EXPECT_EQ(glplatFrameAlloc(16, GLM_VertexData), a);
  EXPECT_EQ(glplatFrameAlloc(16, GLM_Header), h);
  // The dump switch is one-shot.
  glx_MemoryDump = true;
  glplatFrameAllocNextFrame();
  EXPECT_FALSE(glx_MemoryDump);
}

// ---- resource memory ---------------------------------------------------------------------------------

TEST_F(GlxMemory, ReleaseToAMarkReusesTheFirstAddressAfterIt) {
  u8* before = static_cast<u8*>(glplatResourceAlloc(100, GLM_Header));
  EXPECT_EQ(before, p_phys);
  const u64 mark = glplatResourceMark();
  EXPECT_EQ(mark >> 32, 100u);            // the fill when marked
  EXPECT_EQ(mark & 0xFFFFFFFFu, 0u);      // the texture level when marked
  EXPECT_EQ(g_uResourceMarker, 1u);
  EXPECT_EQ(glx_GetTexMarkerLevel(), 1);
  void* first = glplatResourceAlloc(64, GLM_TextureData);
  EXPECT_EQ(first, p_phys + 128);
  glplatResourceAlloc(5000, GLM_VertexData);
  glplatResourceRelease(mark);
  EXPECT_EQ(n_phys, 100u);
  EXPECT_EQ(g_uResourceMarker, 0u);
  EXPECT_EQ(glx_GetTexMarkerLevel(), 0);
  EXPECT_EQ(glplatResourceAlloc(64, GLM_TextureData), first);
}

TEST_F(GlxMemory, MarksNestAndEachLevelCountsItsBytesByKind) {
  glplatResourceAlloc(10, GLM_TextureData);
  const u64 outer = glplatResourceMark();
  glplatResourceAlloc(20, GLM_TextureData);
  glplatResourceAlloc(30, GLM_Matrix);
  // A GL constant first set at the outer level is forgotten with it.
  glConstantSet("glplat/test", tzVector4{{{1, 2, 3, 4}}});
  const u64 inner = glplatResourceMark();
  EXPECT_EQ(inner & 0xFFFFFFFFu, 1u);
  glplatResourceAlloc(40, GLM_Target);
  EXPECT_EQ(g_uResourceAlloc[0].m_uBytes[GLM_TextureData], 10u);
  EXPECT_EQ(g_uResourceAlloc[1].m_uBytes[GLM_TextureData], 20u);
  EXPECT_EQ(g_uResourceAlloc[1].m_uBytes[GLM_Matrix], 30u);
  EXPECT_EQ(g_uResourceAlloc[2].m_uBytes[GLM_Target], 40u);
  EXPECT_EQ(g_uResourceAlloc[2].m_uBytes[GLM_TextureData], 0u);
  glplatResourceRelease(inner);
  EXPECT_EQ(g_uResourceMarker, 1u);
  tzVector4 value;
  EXPECT_TRUE(glConstantGet("glplat/test", value));
  glplatResourceRelease(outer);
  EXPECT_EQ(g_uResourceMarker, 0u);
  EXPECT_FALSE(glConstantGet("glplat/test", value));
  EXPECT_EQ(n_phys, 10u);
}

TEST_F(GlxMemory, MarksThatAreNotOpenAreRefused) {
  const u64 mark = glplatResourceMark();
  glplatResourceAlloc(64, GLM_Header);
  glplatResourceRelease(mark);
  const u32 fill = n_phys;
  // Released already: its level is above the current one.
  glplatResourceRelease(mark);
  EXPECT_EQ(g_uResourceMarker, 0u);
  // A mark whose fill lies past the current fill would hand out live memory.
  glplatResourceAlloc(32, GLM_Header);
  glplatResourceRelease((static_cast<u64>(n_phys + 32) << 32) | 0u);
  EXPECT_EQ(n_phys, fill + 32);
}

TEST_F(GlxMemory, FullResourceRegionAndSeventeenthLevelStopTheProgram) {
  EXPECT_DEATH(glplatResourceAlloc(ResourceMemSize + 1, GLM_VertexData), "out of resource memory \\(vert\\)");
  for (u32 level = 1; level < GLX_NUM_RESOURCE_LEVELS; ++level) glplatResourceMark();
  EXPECT_EQ(g_uResourceMarker, GLX_NUM_RESOURCE_LEVELS - 1);
  EXPECT_DEATH(glplatResourceMark(), "all 16 resource levels are open");
  glplatResourceRelease(0);
  EXPECT_EQ(g_uResourceMarker, 0u);
}

TEST_F(GlxMemory, FreeMemoryBracketSeesWhatALoadTook) {
  glx_FreeMemory0();
  const u32 before = glxResourceFree();
  glplatResourceAlloc(1000, GLM_TextureData);
  EXPECT_EQ(before - glxResourceFree(), 1000u);
  glx_FreeMemory1("test bundle");
}

}  // namespace
