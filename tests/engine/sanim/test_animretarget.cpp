// Retarget lists: the signature lookup, the maps, and the files refused at load.
#include <gtest/gtest.h>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/animretarget.h"
#include "engine/global/src/sanim/sanim.h"
#include "tests/support/sanim_test_files.h"

namespace {

using sanimtest::LoadedFile;

// Serialises a list to the bytes of a file, so that the tests go through the same loading path as
// stored data.
std::vector<uint8_t> ListBytes(const tools::sanim::RetargetList& list) {
  tools::sanim::ChunkBuilder out;
  tools::sanim::WriteRetargetList(out, list);
  return out.Bytes();
}

// Three records: signature 7 twice (the first mapping node 0 to 4), then 9.
tools::sanim::RetargetList ThreeRecords() {
  tools::sanim::RetargetList list;
  list.hashId = 0x1234;
  // Each entry is a signature and its map, where the index is the node and -1 means that it has no
  // counterpart.
  list.retargets = {{7, {4, -1, 2}}, {7, {0, 1, 2}}, {9, {1}}};
  return list;
}

TEST(AnimRetargetListTest, FindsTheFirstRecordOfASignature) {
  LoadedFile file(ListBytes(ThreeRecords()));
  AnimRetargetList* list = AnimRetargetList::Initialize(file.TopChunk(0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetHashID(), 0x1234u);
  EXPECT_STREQ(list->GetName(), "");
  ASSERT_EQ(list->GetNumAnimRetargets(), 3);
  const AnimRetarget* first = list->GetAnimRetargetWithSignature(7u);
  // Compares addresses, because records 0 and 1 share signature 7 and only the address tells which
  // was found.
  ASSERT_EQ(first, &list->GetAnimRetarget(0));
  EXPECT_EQ(first->m_NumBones, 3);
  EXPECT_EQ(first->GetMapEntry(0), 4);
  EXPECT_EQ(first->GetMapEntry(1), ANIM_RETARGET_NO_NODE);
  EXPECT_EQ(first->GetMapEntry(2), 2);
  // A skeleton with more nodes than the map: the missing entries have no joint.
  EXPECT_EQ(first->GetMapEntry(3), ANIM_RETARGET_NO_NODE);
  EXPECT_EQ(list->GetAnimRetargetWithSignature(9u), &list->GetAnimRetarget(2));
  // A signature that no record has gives null, not a default map.
  EXPECT_EQ(list->GetAnimRetargetWithSignature(8u), nullptr);
  delete list;
}

TEST(AnimRetargetListTest, LooksUpByTheAnimationsSkeleton) {
  const tools::sanim::Skeleton skeleton = tools::sanim::TestSkeleton("vantor");
  std::vector<std::string> errors;
  tools::sanim::ChunkBuilder anims;
  for (const auto& anim : tools::sanim::TestAnimations(skeleton, &errors)) tools::sanim::WriteAnimation(anims, anim, &errors);
  ASSERT_TRUE(errors.empty());
  LoadedFile animFile(anims.Bytes());
  cSAnim* idle = cSAnim::Initialize(animFile.TopChunk(0));
  ASSERT_NE(idle, nullptr);

  tools::sanim::RetargetList list;
  // The record with signature 0x1111 comes first, so the lookup has to pass over it. Mapping the
  // skeleton to itself by name gives the identity map checked below.
  list.retargets = {{0x1111, {0}}, {skeleton.hashId, tools::sanim::MapByName(skeleton, skeleton, &errors)}};
  LoadedFile file(ListBytes(list));
  AnimRetargetList* retargets = AnimRetargetList::Initialize(file.TopChunk(0));
  ASSERT_NE(retargets, nullptr);
  // This overload takes the signature from the animation, which is the hash of the skeleton it was
  // made for.
  const AnimRetarget* r = retargets->GetAnimRetargetWithSignature(*idle);
  ASSERT_EQ(r, &retargets->GetAnimRetarget(1));
  for (int i = 0; i < r->m_NumBones; ++i) EXPECT_EQ(r->GetMapEntry(i), i);

  // Leaves only the record that does not match, so the same animation must now find nothing.
  list.retargets.pop_back();
  LoadedFile other(ListBytes(list));
  AnimRetargetList* none = AnimRetargetList::Initialize(other.TopChunk(0));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetAnimRetargetWithSignature(*idle), nullptr);
  delete none;
  delete retargets;
  delete idle;
}

TEST(AnimRetargetListTest, NameWordIsLeftAsStored) {
  std::vector<uint8_t> bytes = ListBytes(ThreeRecords());
  LoadedFile file(bytes);
  u8* header = sanimtest::Child(file.TopChunk(0), 0)->GetData();
  // Patched in the loaded file before Initialize runs, with a value that would show if the word
  // were byte-swapped or replaced by a pointer.
  tzWriteBigU32(header, 0xDEADBEEFu);
  AnimRetargetList* list = AnimRetargetList::Initialize(file.TopChunk(0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(tzReadBigU32(header), 0xDEADBEEFu);
  delete list;
}

TEST(AnimRetargetListTest, EmptyListFindsNothing) {
  LoadedFile file(ListBytes(tools::sanim::RetargetList{}));
  AnimRetargetList* list = AnimRetargetList::Initialize(file.TopChunk(0));
  // A list without records is valid: it loads, and lookups in it return null.
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetAnimRetargetWithSignature(0u), nullptr);
  delete list;
}

// ---- refused files ----------------------------------------------------------------

struct RetargetDamage {
  const char* what;
  bool inRecords;   // patch the records chunk, else the header
  // Index of the 32-bit word to overwrite, counted from the start of the chunk's data.
  int word;
  u32 value;
  // Text that the report must contain, so that a refusal for another reason fails the test.
  const char* message;
};

class AnimRetargetDamageTest : public testing::TestWithParam<RetargetDamage> {};

TEST_P(AnimRetargetDamageTest, IsRefusedWithAReport) {
  const RetargetDamage& c = GetParam();
  LoadedFile file(ListBytes(ThreeRecords()));
  tzChunk* container = file.TopChunk(0);
  // The container's first child is the header. The records chunk lies one level deeper, as the
  // first child of the second.
  tzChunk* target = c.inRecords ? sanimtest::Child(sanimtest::Child(container, 1), 0) : sanimtest::Child(container, 0);
  // Overwrites one big-endian word of an otherwise valid file, so that the refusal can come only
  // from that word. Word 2, for example, is at byte 8.
  tzWriteBigU32(target->GetData() + 4 * c.word, c.value);
  // Initialize runs inside the callback so that its report is captured as text; it must also
  // return null.
  const std::string report = sanimtest::Reported([&] { EXPECT_EQ(AnimRetargetList::Initialize(container, "x.bin"), nullptr); });
  EXPECT_NE(report.find(c.message), std::string::npos) << c.what << ": " << report;
}

// Header word 2 is the record count. Three records are stored, so 4 is one too many, and
// 0xFFFFFFFF reads as -1 when signed. 0x80000000 is the lowest signed 32-bit value.
INSTANTIATE_TEST_SUITE_P(
    Damage, AnimRetargetDamageTest,
    testing::Values(RetargetDamage{"more records than stored", false, 2, 4, "records do not fit"},
                    RetargetDamage{"negative record count", false, 2, 0xFFFFFFFFu, "records do not fit"},
                    RetargetDamage{"map longer than its chunk", true, 1, 40, "missing or short"},
                    RetargetDamage{"negative bone count", true, 4, 0x80000000u, "missing or short"}));

TEST(AnimRetargetListTest, EntryBelowMinusOneIsRefused) {
  tools::sanim::RetargetList list;
  // -1 is the only negative entry a map may hold. The bad entry is the second one, so the report
  // has to name node 1 along with the value.
  list.retargets = {{7, {0, -2}}};
  LoadedFile file(ListBytes(list));
  const std::string report = sanimtest::Reported([&] { EXPECT_EQ(AnimRetargetList::Initialize(file.TopChunk(0)), nullptr); });
  EXPECT_NE(report.find("maps node 1 to -2"), std::string::npos) << report;
}

}  // namespace
