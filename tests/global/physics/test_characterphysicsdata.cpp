// Character physics files ".cph": what md_cph's writer makes is read back
// field for field, damaged files are refused whole with the table left
// empty, and the default disc's two files hold their volumes on joints of the
// test character's skeleton.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "global/src/physics/characterphysicsdata.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/sanim_test_files.h"
#include "tools/chunk/chunkwriter.h"
#include "tools/common/namehash.h"
#include "tools/cph/cphwriter.h"

namespace {

using tools::chunk::ChunkWriter;
using tools::cph::CphElement;

// The report channel's output of f.
template <class F>
std::string Said(F&& f) {
  // Both channels are captured, so a message counts whichever one it went to. The result holds all
  // of stdout, then all of stderr, and so says nothing about the order in which the two were
  // written. Googletest allows one capture per stream at a time, so f must not call Said itself.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}

// Sets only what a sphere or a capsule needs. Width, length and matrix keep CphElement's defaults,
// and a case that needs others assigns them afterwards.
CphElement Volume(const char* name, const char* joint, std::uint32_t type, float radius, float height) {
  CphElement e;
  e.name = name;
  e.joint = joint;
  e.type = type;
  e.radius = radius;
  e.height = height;
  return e;
}

// One element's bytes without any chunk around them, for cases that lay out the chunks by hand,
// where WriteCph would write only a well-formed file. A refusal by the writer fails the test but
// does not stop it, so the caller goes on with whatever r holds.
std::vector<std::uint8_t> Record(const CphElement& e) {
  std::vector<std::uint8_t> r;
  std::vector<std::string> errors;
  EXPECT_TRUE(tools::cph::ElementRecord(e, &r, &errors));
  return r;
}

std::vector<std::uint8_t> U32(std::uint32_t v) {
  std::vector<std::uint8_t> out;
  tools::chunk::PutU32(out, v);
  return out;
}

// Reads bytes as the game would, from a 32-byte boundary.
bool Load(const std::vector<std::uint8_t>& bytes, CharacterPhysicsData* data, std::string* said = nullptr) {
  // An empty file is one byte of room that holds nothing.
  sanimtest::LoadedFile file(bytes.empty() ? std::vector<std::uint8_t>{0} : bytes);
  // Stays false unless the loader's result is assigned inside the lambda, which returns nothing
  // itself.
  bool loaded = false;
  const std::string out = Said([&] {
    // The length passed is that of bytes, not of the buffer, so an empty input reaches the loader
    // as a valid pointer with length 0. The name "test.cph" is what the damaged-file cases look
    // for in the reports.
    loaded = LoadCharacterPhysicsElementsFromMemory(file.Data(), static_cast<u32>(bytes.size()), "test.cph", data);
  });
  if (said != nullptr) *said = out;
  return loaded;
}

TEST(CharacterPhysicsFile, WhatTheWriterWritesIsReadBackFieldForField) {
  CphElement arm = Volume("PHYSBONE_R_ARM", "bip01 r upperarm", tools::cph::CPH_CAPSULE, 0.07f, 0.4f);
  // Four rows of four, with the translation in the last. The values tell a transposed read apart:
  // flat index 4 is e2[1][0] = -1, where a transposed read would find the 1 at index 1, and index
  // 14 is m43 = -0.26, where it would find the 0 at index 11.
  arm.matrix = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.1f, 0.2f, -0.26f, 1};
  // The plane fills width and length, which the capsule leaves alone, so between them the two
  // elements use all four sizes.
  CphElement plane = Volume("floor", "bip01", tools::cph::CPH_FINITE_PLANE, 0.0f, 0.0f);
  plane.width = 3.0f;
  plane.length = 4.0f;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  ASSERT_TRUE(tools::cph::WriteCph({arm, plane}, &bytes, &errors));
  CharacterPhysicsData data;
  ASSERT_TRUE(Load(bytes, &data));
  // Fatal on purpose: the checks below index elements 0 and 1.
  ASSERT_EQ(data.physicsElementCount, 2u);
  const CharacterPhysicsElement& a = data.pPhysicsElements[0];
  EXPECT_STREQ(a.szName, "PHYSBONE_R_ARM");
  EXPECT_STREQ(a.szParentName, "bip01 r upperarm");
  // The two hashes come from different functions: NameHash for the volume's own name,
  // LowerNameHash for the joint's. The joint's hash is the one used to find a node in a skeleton.
  EXPECT_EQ(a.uHashID, tools::NameHash("PHYSBONE_R_ARM"));
  EXPECT_EQ(a.uParentHashID, tools::LowerNameHash("bip01 r upperarm"));
  EXPECT_EQ(a.uPrimitiveType, PHYSICS_ELEMENT_CAPSULE);
  EXPECT_FLOAT_EQ(a.fRadius, 0.07f);
  EXPECT_FLOAT_EQ(a.fHeight, 0.4f);
  EXPECT_FLOAT_EQ(a.matLocalToParent.e2[1][0], -1.0f);
  EXPECT_FLOAT_EQ(a.matLocalToParent.m43, -0.26f);
  const CharacterPhysicsElement& b = data.pPhysicsElements[1];
  EXPECT_EQ(b.uPrimitiveType, PHYSICS_ELEMENT_FINITE_PLANE);
  EXPECT_FLOAT_EQ(b.fWidth, 3.0f);
  EXPECT_FLOAT_EQ(b.fLength, 4.0f);
}

TEST(CharacterPhysicsFile, OtherChildrenAndAlignmentAreHonoured) {
  const std::vector<std::uint8_t> head = Record(Volume("PHYSBONE_HEAD", "bip01 head", tools::cph::CPH_SPHERE, 0.14f, 0));
  ChunkWriter w;
  // No container bit on the file's chunk: its identifier is not looked at.
  w.Open(0x1234u);
  w.Leaf(0x1D777u, {1, 2, 3});                         // skipped
  // The identifier's top byte carries the alignment as a power of two: 0x02 gives 4 and 0x03, on
  // the elements below, gives 8. The low bits are still 0x1D001 and 0x1D002, the identifiers of
  // the plain count and elements.
  w.Leaf(0x0201D001u, U32(1));                        // the count, payload on a multiple of 4
  w.Leaf(0x1D003u, std::vector<std::uint8_t>(20, 7));  // skipped
  w.Leaf(0x0301D002u, head);                          // the elements, on a multiple of 8
  w.Close();
  std::vector<std::uint8_t> bytes = w.Bytes();
  // The identifier is stored high byte first, so its container bit is the top bit of the file's
  // first byte.
  bytes[0] &= 0x7F;
  CharacterPhysicsData data;
  std::string said;
  ASSERT_TRUE(Load(bytes, &data, &said)) << said;
  ASSERT_EQ(data.physicsElementCount, 1u);
  EXPECT_STREQ(data.pPhysicsElements[0].szName, "PHYSBONE_HEAD");
  EXPECT_FLOAT_EQ(data.pPhysicsElements[0].fRadius, 0.14f);
  // No count at all: an empty table.
  ChunkWriter empty;
  empty.Open(tools::cph::CPH_CHUNK_FILE);
  empty.Leaf(0x1D777u, {1});
  empty.Close();
  // The table still holds PHYSBONE_HEAD from the load above, so this also shows that a load with
  // no count clears what was there.
  ASSERT_TRUE(Load(empty.Bytes(), &data));
  EXPECT_EQ(data.physicsElementCount, 0u);
  EXPECT_EQ(data.pPhysicsElements, nullptr);
}

TEST(CharacterPhysicsFile, DamagedFilesAreRefusedWholeAndLeaveTheTableEmpty) {
  const std::vector<std::uint8_t> record =
      Record(Volume("PHYSBONE_HEAD", "bip01 head", tools::cph::CPH_SPHERE, 0.14f, 0.0f));
  std::vector<std::uint8_t> two = record;
  two.insert(two.end(), record.begin(), record.end());
  std::vector<std::uint8_t> unendedName = record, unendedJoint = record;
  // Fills the whole field, leaving no zero byte to end the string. The copies keep the rest of the
  // record well formed, so the name is the only thing to refuse.
  std::memset(unendedName.data() + PHYSICS_ELEMENT_NAME_OFFSET, 'a', PHYSICS_ELEMENT_NAME_SIZE);
  std::memset(unendedJoint.data() + PHYSICS_ELEMENT_PARENT_NAME_OFFSET, 'b', PHYSICS_ELEMENT_NAME_SIZE);

  // children writes what goes inside the file's chunk, and said is a fragment the report must
  // contain, so that a file refused for some other reason does not pass.
  struct Case {
    const char* what;
    std::function<void(ChunkWriter&)> children;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"elements before the count",
       [&](ChunkWriter& w) {
         w.Leaf(0x1D002u, record);
         w.Leaf(0x1D001u, U32(1));
       },
       "before their count"},
      {"a second count",
       [&](ChunkWriter& w) {
         w.Leaf(0x1D001u, U32(1));
         w.Leaf(0x1D002u, record);
         w.Leaf(0x1D001u, U32(1));
       },
       "a second one"},
      {"fewer bytes than the count needs",
       [&](ChunkWriter& w) {
         w.Leaf(0x1D001u, U32(2));
         w.Leaf(0x1D002u, record);
       },
       "not 2 elements"},
      {"a count past anything a file holds",
       [&](ChunkWriter& w) {
         // The largest 32-bit count. Multiplied by the record size it no longer fits in 32 bits,
         // so the comparison with the bytes present has to hold up without wrapping.
         w.Leaf(0x1D001u, U32(0xFFFFFFFFu));
         w.Leaf(0x1D002u, two);
       },
       "not 4294967295 elements"},
      {"a count without elements", [&](ChunkWriter& w) { w.Leaf(0x1D001u, U32(3)); }, "hold none"},
      {"a short count", [&](ChunkWriter& w) { w.Leaf(0x1D001u, {0, 1}); }, "malformed"},
      {"a second run of elements",
       [&](ChunkWriter& w) {
         // Each run alone matches the count of 1; it is the repetition that is refused.
         w.Leaf(0x1D001u, U32(1));
         w.Leaf(0x1D002u, record);
         w.Leaf(0x1D002u, record);
       },
       "a second run"},
      {"a name that does not end",
       [&](ChunkWriter& w) {
         w.Leaf(0x1D001u, U32(1));
         w.Leaf(0x1D002u, unendedName);
       },
       "element 0"},
      {"a joint name that does not end",
       [&](ChunkWriter& w) {
         w.Leaf(0x1D001u, U32(2));
         // A good record comes first, so the report must name element 1, counting from zero, and
         // the good element 0 must not stay in the table.
         std::vector<std::uint8_t> both = record;
         both.insert(both.end(), unendedJoint.begin(), unendedJoint.end());
         w.Leaf(0x1D002u, both);
       },
       "element 1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ChunkWriter w;
    w.Open(tools::cph::CPH_CHUNK_FILE);
    k.children(w);
    w.Close();
    CharacterPhysicsData data(4);   // a table that had something in it
    std::string said;
    EXPECT_FALSE(Load(w.Bytes(), &data, &said));
    EXPECT_EQ(data.physicsElementCount, 0u);
    EXPECT_EQ(data.pPhysicsElements, nullptr);
    EXPECT_NE(said.find("test.cph"), std::string::npos) << said;
    EXPECT_NE(said.find(k.said), std::string::npos) << said;
  }

  // The tree itself: a child running past its container, and bytes after
  // the file's chunk.
  ChunkWriter w;
  w.Open(tools::cph::CPH_CHUNK_FILE);
  w.Leaf(0x1D001u, U32(1));
  w.Leaf(0x1D002u, record);
  w.Close();
  std::vector<std::uint8_t> cut = w.Bytes();
  // The headers keep their sizes, so they now claim eight bytes more than the loader is given.
  cut.resize(cut.size() - 8);
  CharacterPhysicsData data;
  EXPECT_FALSE(Load(cut, &data));
  std::vector<std::uint8_t> trailing = w.Bytes();
  // A complete chunk header, identifier 1 and size 0, so it is refused for being there and not for
  // its shape.
  trailing.insert(trailing.end(), {0, 0, 0, 1, 0, 0, 0, 0});
  std::string said;
  EXPECT_FALSE(Load(trailing, &data, &said));
  EXPECT_NE(said.find("follow"), std::string::npos) << said;
  EXPECT_FALSE(Load({}, &data));
  EXPECT_EQ(data.physicsElementCount, 0u);
  // The file's chunk without the container bit still has its children checked.
  std::vector<std::uint8_t> leaf = w.Bytes();
  leaf[0] &= 0x7F;
  // Skips the file chunk's 8-byte header and the 12 bytes of the count (8 of header, 4 of
  // payload). Byte 7 of the next header is the low byte of the elements' size.
  leaf[8 + 12 + 7] = 0xFF;   // the elements claim more than the file holds
  EXPECT_FALSE(Load(leaf, &data, &said));
  EXPECT_NE(said.find("claims"), std::string::npos) << said;
}

// Runs the loaders on the real disc directory through the game's own memory and file system. A
// failed assertion in SetUp keeps the test body from running, so no case starts without a disc
// root.
class ShippedVolumes : public ::testing::Test {
protected:
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  }
};

TEST_F(ShippedVolumes, EveryClasssVolumesLieOnTheSharedSkeletonsJoints) {
  unsigned long size = 0;
  void* skeletonFile = tzLoadEntireFile("art/animation/vantor.shier", &size, 32, AllocateStart);
  ASSERT_NE(skeletonFile, nullptr);
  cSHierarchy* skeleton = cSHierarchy::Initialize(static_cast<tzChunk*>(skeletonFile));
  ASSERT_NE(skeleton, nullptr);

  // type is the shape expected of the file, though spheres are accepted beside it. The fielders'
  // files may therefore mix capsules and spheres, while the keeper's, whose type is sphere, may
  // hold nothing else.
  struct File {
    const char* path;
    u32 count;
    u32 type;
    const char* prefix;
  } files[] = {
      // Every field class's file as the game opens it (Belmo wears Vantor's).
      {"art/animation/snouta.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/fennet.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/Hulgar.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/clango.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/drubble.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/vantor.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/querra.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/nibbet.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/skelvin.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/grumbo.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/pokko.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/superteam.cph", 5, PHYSICS_ELEMENT_CAPSULE, "PHYSBONE_"},
      {"art/animation/vantorgoalie.cph", 22, PHYSICS_ELEMENT_SPHERE, "PhySphere_"},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.path);
    CharacterPhysicsData data;
    ASSERT_TRUE(LoadCharacterPhysicsElements(f.path, &data));
    ASSERT_EQ(data.physicsElementCount, f.count);
    std::vector<std::string> names;
    for (u32 i = 0; i < data.physicsElementCount; ++i) {
      const CharacterPhysicsElement& e = data.pPhysicsElements[i];
      SCOPED_TRACE(e.szName);
      EXPECT_EQ(std::strncmp(e.szName, f.prefix, std::strlen(f.prefix)), 0);
      // Looks the joint up by its hash, as the name is only for the message. Index 0 is a real
      // joint, so the bound includes it.
      EXPECT_GE(skeleton->GetNodeIndexByID(e.uParentHashID), 0) << e.szParentName;
      EXPECT_GT(e.fRadius, 0.0f);
      EXPECT_TRUE(e.uPrimitiveType == f.type || e.uPrimitiveType == PHYSICS_ELEMENT_SPHERE);
      // n is a std::string, so this compares the text and not the pointers. Each name is checked
      // against those before it, at most 231 pairs for the keeper's 22.
      for (const std::string& n : names) EXPECT_NE(n, e.szName) << "each volume once";
      names.push_back(e.szName);
    }
  }
  // The skeleton goes before the file it was built from, the same order in which TestGoalie's
  // members are destroyed.
  delete skeleton;
  tzFree(skeletonFile);
}

TEST_F(ShippedVolumes, AMissingFileIsReportedAndLeavesTheTableEmpty) {
  // Starts with room for two elements, so a count of 0 afterwards shows that the failed load
  // cleared the table.
  CharacterPhysicsData data(2);
  // EXPECT and not ASSERT: a fatal check would return only from the lambda, and the test would
  // carry on regardless.
  std::string said = Said([&] { EXPECT_FALSE(LoadCharacterPhysicsElements("art/animation/nobody.cph", &data)); });
  EXPECT_EQ(data.physicsElementCount, 0u);
  EXPECT_NE(said.find("nobody.cph"), std::string::npos) << said;
}

}  // namespace
