// Chunk files: header fields, payload alignment, walking, and the tree check
// that refuses malformed files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/gl/glchunk.h"

namespace {

// A 64-byte-aligned scratch buffer, so offsets and addresses agree modulo 64.
struct alignas(64) Buffer {
  // The tests create it with empty braces, so bytes they do not write are zero; a header with only
  // its id written has size 0.
  u8 bytes[512];
};

// Writes the most significant byte first, so 0x8501B008 becomes 85 01 B0 08 whatever the byte
// order of the machine. Going byte by byte also allows odd addresses.
void PutU32(u8* p, u32 v) {
  p[0] = u8(v >> 24);
  p[1] = u8(v >> 16);
  p[2] = u8(v >> 8);
  p[3] = u8(v);
}

// Little builder of raw big-endian chunk bytes, sizes given explicitly so that
// malformed trees can be written as easily as sound ones.
struct Bytes {
  std::vector<u8> data;
  // The size is written as given and never checked against what follows. Returning the builder
  // lets a tree be written as one chain in file order.
  Bytes& Header(u32 id, u32 size) {
    u8 h[8];
    PutU32(h, id);
    PutU32(h + 4, size);
    data.insert(data.end(), h, h + 8);
    return *this;
  }
  // Adds payload bytes only; the sizes of the headers before them must already include the count.
  Bytes& Fill(u32 count, u8 value = 0xAB) {
    data.insert(data.end(), count, value);
    return *this;
  }
};

// The chunk is a view of the buffer's bytes, not a copy, so the buffer must stay alive while it is
// used.
const tzChunk* At(const Buffer& b, u32 offset) { return reinterpret_cast<const tzChunk*>(b.bytes + offset); }

// ---- header fields and alignment ----------------------------------------------------------

TEST(ChunkHeader, TypeMasksTheAlignmentAndKeepsTheContainerBit) {
  struct Case {
    u32 id;
    u32 type;
    bool container;
    u32 exponent;
  };
  // The top bit marks a container, the seven bits below it are the exponent and the low 24 bits
  // the type. In 0x8501B008 the top byte 0x85 is the container bit plus exponent 5; the type drops
  // the 5 and keeps the bit.
  const Case cases[] = {
      {0x05017101u, 0x00017101u, false, 5},
      {0x8501B008u, 0x8001B008u, true, 5},
      {0x8001B100u, 0x8001B100u, true, 0},
      {0x0001B003u, 0x0001B003u, false, 0},
      {0xFF01B006u, 0x8001B006u, true, 127},
  };
  for (const Case& c : cases) {
    Buffer b{};
    PutU32(b.bytes, c.id);
    const tzChunk* chunk = At(b, 0);
    EXPECT_EQ(chunk->GetID(), c.id);
    EXPECT_EQ(chunk->GetType(), c.type) << std::hex << c.id;
    EXPECT_EQ(chunk->IsContainer(), c.container) << std::hex << c.id;
    EXPECT_EQ(chunk->GetAlignExponent(), c.exponent) << std::hex << c.id;
  }
}

TEST(ChunkHeader, PayloadAndLengthFollowTheAlignmentRule) {
  struct Case {
    const char* what;
    u32 offset;   // of the header within a 64-aligned buffer
    u32 id;
    u32 size;
    u32 gap;      // expected payload - (header + 8)
  };
  // The size covers the gap as well as the payload. With the header at 32 it ends at 40, the next
  // multiple of 32 is 64, so the gap is 24 and only 16 of the 40 bytes are payload. At offset 3
  // the header ends at 11 and one byte of gap reaches 12.
  const Case cases[] = {
      {"no alignment", 4, 0x0001B003u, 32, 0},
      {"header ends on a 32-byte boundary", 24, 0x0501B006u, 40, 0},
      {"header ends 8 past a boundary", 32, 0x0501B006u, 40, 24},
      {"2-byte alignment at an odd header", 3, 0x0101B007u, 10, 1},
      {"bare header", 0, 0x00017101u, 0, 0},
  };
  for (const Case& c : cases) {
    Buffer b{};
    PutU32(b.bytes + c.offset, c.id);
    PutU32(b.bytes + c.offset + 4, c.size);
    const tzChunk* chunk = At(b, c.offset);
    const u8* header = b.bytes + c.offset;
    EXPECT_EQ(chunk->GetData(), header + 8 + c.gap) << c.what;
    EXPECT_EQ(chunk->GetDataSize(), c.size - c.gap) << c.what;
    EXPECT_EQ(chunk->GetEnd(), header + 8 + c.size) << c.what;
    EXPECT_EQ(reinterpret_cast<const u8*>(chunk->GetNext()), header + 8 + c.size) << c.what;
    // The first child directly follows the header, without the gap that GetData skips, so a
    // container's children are found by a different rule than a leaf's payload.
    EXPECT_EQ(reinterpret_cast<const u8*>(chunk->GetFirstChild()), header + 8) << c.what;
  }
}

TEST(ChunkHeader, EmptyContainerHasNoChildren) {
  Buffer b{};
  PutU32(b.bytes, 0x8001B100u);
  const tzChunk* chunk = At(b, 0);
  EXPECT_EQ(reinterpret_cast<const u8*>(chunk->GetFirstChild()), chunk->GetEnd());
  EXPECT_TRUE(tzChunkCheckTree(b.bytes, 8, "empty.glg"));
}

// ---- walking ------------------------------------------------------------------------------

TEST(ChunkWalk, ScanVisitsChildrenInFileOrder) {
  // container { bare 0x17101, leaf 0x17102 (4 bytes), aligned leaf 0x05017103, nested container { leaf } }
  Bytes tree;
  // The size counts the children's headers but not the container's own: 8 + 12 + 36 + 18 = 74,
  // which makes the whole file 82 bytes.
  tree.Header(0x80017100u, 8 + 8 + 4 + 8 + 28 + 8 + 8 + 2)
      .Header(0x00017101u, 0)
      .Header(0x00017102u, 4).Fill(4)
      .Header(0x05017103u, 28).Fill(28)   // header ends at 36: 28 bytes of gap reach 64, none left
      .Header(0x80019000u, 10).Header(0x00019001u, 2).Fill(2);
  Buffer b{};
  ASSERT_LE(tree.data.size(), sizeof b.bytes);
  std::memcpy(b.bytes, tree.data.data(), tree.data.size());
  // The walk below trusts every size it meets, so it may run only on a tree that passed the check.
  ASSERT_TRUE(tzChunkCheckTree(b.bytes, u32(tree.data.size()), "walk.sanim"));

  const tzChunk* root = At(b, 0);
  std::vector<u32> types;
  // The loop ends only when a chunk starts exactly at the container's end, so the children must
  // fill it without a remainder. It stays on one level: the nested container is listed, its leaf
  // is not.
  for (const tzChunk* c = root->GetFirstChild(); reinterpret_cast<const u8*>(c) != root->GetEnd(); c = c->GetNext())
    types.push_back(c->GetType());
  EXPECT_EQ(types, (std::vector<u32>{0x17101u, 0x17102u, 0x17103u, 0x80019000u}));
  const tzChunk* aligned = At(b, 28);
  EXPECT_EQ(aligned->GetData(), b.bytes + 64);
  EXPECT_EQ(aligned->GetDataSize(), 0u);
}

// ---- refusing malformed trees -------------------------------------------------------------

TEST(ChunkCheck, MalformedTreesAreRefusedWithTheFileNamed) {
  struct Case {
    const char* what;
    Bytes bytes;
    u32 cut;      // bytes taken off the end; 0 = none
  };
  std::vector<Case> cases;
  cases.push_back({"size runs past the file", Bytes().Header(0x0001B003u, 17).Fill(16), 0});
  cases.push_back({"truncated header", Bytes().Header(0x0001B003u, 0).Fill(5), 0});
  cases.push_back({"file cut inside a payload", Bytes().Header(0x0001B003u, 16).Fill(16), 3});
  cases.push_back({"child runs past its container",
                   Bytes().Header(0x8001B100u, 12).Header(0x0001B003u, 8).Fill(8), 0});
  // The child ends at 32, which is still inside the file, so a check against the file's end alone
  // would pass it; only the container's end at 24 shows the fault.
  cases.push_back({"child overlaps the container's sibling",
                   Bytes().Header(0x8001B100u, 16).Header(0x0001B003u, 16).Fill(8).Header(0x0001B004u, 0), 0});
  cases.push_back({"container ends inside a child header",
                   Bytes().Header(0x8001B100u, 4).Fill(4), 0});
  cases.push_back({"alignment gap larger than the size",
                   Bytes().Header(0x0501B006u, 4).Fill(4), 0});   // header ends at 8: gap 24
  cases.push_back({"alignment exponent beyond 31", Bytes().Header(0x7F01B006u, 8).Fill(8), 0});
  // Eight bytes of header plus 0xFFFFFFF8 is exactly 2^32 and becomes 0 in 32 bits, so an end
  // computed that way would seem to lie inside the file.
  cases.push_back({"size near 4 GiB", Bytes().Header(0x0001B003u, 0xFFFFFFF8u).Fill(8), 0});
  Bytes deep;
  // The loop includes the limit and so writes one container more than the depth allows. Each size
  // fits the headers inside it, down to 0 for the innermost, so depth is the only reason to refuse
  // this tree.
  for (u32 i = 0; i <= TZ_CHUNK_MAX_DEPTH; ++i) deep.Header(0x8001B100u, 8 * (TZ_CHUNK_MAX_DEPTH - i));
  cases.push_back({"nested too deep", deep, 0});

  for (const Case& c : cases) {
    std::vector<u8> file = c.bytes.data;
    file.resize(file.size() - c.cut);
    // A heap copy of exactly the file's size, so a read past the end is an ASan error.
    std::vector<u8> exact(file);
    testing::internal::CaptureStderr();
    const bool accepted = tzChunkCheckTree(exact.data(), u32(exact.size()), "broken.glg");
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(accepted) << c.what;
    EXPECT_NE(report.find("broken.glg"), std::string::npos) << c.what << ": " << report;
  }
}

TEST(ChunkCheck, SoundTreesAreAccepted) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The valid neighbours of the refused cases. After an odd size the next header follows at once,
  // here at offset 11, since no padding is expected between chunks.
  const Case cases[] = {
      {"run of bare siblings", Bytes().Header(0x0001B003u, 0).Header(0x0001B004u, 0)},
      {"odd sizes", Bytes().Header(0x0001B005u, 3).Fill(3).Header(0x0001B007u, 1).Fill(1)},
      {"nested containers exactly filled",
       Bytes().Header(0x8001B100u, 24).Header(0x80000001u, 16).Header(0x0001B003u, 8).Fill(8)},
      {"deepest nesting accepted", [] {
         Bytes b;
         // One header fewer than in the refused tree, again with sizes that fit exactly, so the
         // two cases together pin down the limit.
         for (u32 i = 0; i < TZ_CHUNK_MAX_DEPTH; ++i) b.Header(0x8001B100u, 8 * (TZ_CHUNK_MAX_DEPTH - 1 - i));
         return b;
       }()},
  };
  for (const Case& c : cases) {
    std::vector<u8> exact(c.bytes.data);
    EXPECT_TRUE(tzChunkCheckTree(exact.data(), u32(exact.size()), "sound.glg")) << c.what;
  }
}

TEST(ChunkCheck, EmptyFileIsRefused) {
  testing::internal::CaptureStderr();
  // A null pointer with size 0 has no header to read, so it must be refused by its size before any
  // byte is touched.
  EXPECT_FALSE(tzChunkCheckTree(nullptr, 0, "none.glg"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.glg"), std::string::npos);
}

}  // namespace
