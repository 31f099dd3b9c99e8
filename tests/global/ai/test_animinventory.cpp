// The characters' inventories: skeleton files, retarget maps and animation
// bundles walked chunk by chunk (unknown chunks warned about, a chunk past
// the file's end refused with the file named), and the animation rows bound
// by name with their fallbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/strings.h"
#include "global/src/ai/animinventory.h"
#include "tools/sanim/sanimwriter.h"

namespace {

namespace ts = tools::sanim;

// A file as the inventories hold it: whole, at an aligned address.
class Buffer {
public:
  // The bytes are held in 64-bit words, which aligns the start to 8. The count rounds up and adds
  // a spare zero word: 13 bytes take (13 + 7) / 8 + 1 = 3 words. Even an empty file thus has an
  // address.
  explicit Buffer(const std::vector<uint8_t>& bytes) : m_Words((bytes.size() + 7) / 8 + 1, 0), m_Size(bytes.size()) {
    std::memcpy(m_Words.data(), bytes.data(), bytes.size());
  }
  // The pointer is into this object's own storage, so the Buffer has to outlive whatever still
  // reads the file.
  u8* Data() { return reinterpret_cast<u8*>(m_Words.data()); }
  // This is the true length without the padding, so a chunk that runs one word over is seen as too
  // long.
  u32 Size() const { return static_cast<u32>(m_Size); }

private:
  std::vector<u64> m_Words;
  size_t m_Size;
};

// Whatever f returns is dropped, so callers write their result to a captured variable. Calls must
// not be nested, because gtest allows one capture of stderr at a time.
template <class F>
std::string Reported(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

ts::Skeleton SmallSkeleton(const std::string& name) {
  ts::Skeleton s;
  s.name = name;
  // The cases look skeletons up with tzStringHash of the same name, so the two hashes have to
  // agree on these lower-case names.
  s.hashId = tools::LowerNameHash(name);
  // Parents come before their children and the root has an empty parent. The three joints are the
  // node count checked after loading.
  for (const auto& [joint, parent] : std::vector<std::pair<std::string, std::string>>{
           {"bip01", ""}, {"bip01 pelvis", "bip01"}, {"bip01 spine", "bip01 pelvis"}}) {
    ts::Joint j;
    j.name = joint;
    j.parent = parent;
    s.joints.push_back(j);
  }
  s.pelvis = "bip01 pelvis";
  s.spine = "bip01 spine";
  return s;
}

ts::Animation Clip(const std::string& name, const ts::Skeleton& skeleton) {
  ts::Animation a;
  a.name = name;
  a.numKeys = 2;
  // The signature ties the clip to the skeleton it was built from, and the node count above must
  // match that skeleton's joints.
  a.hierarchySignature = skeleton.hashId;
  a.nodes.resize(skeleton.joints.size());
  for (auto& node : a.nodes) {
    // Each node holds one constant rotation, the identity, so four numbers do for both keys.
    node.properties = ts::kPropRotConstant;
    node.rotQuats = {0, 0, 0, 1};
  }
  a.rootRot = {0, 0};
  // There are three numbers per key, so the root moves 0.1 along x between the two keys. The
  // rotations above are one number per key.
  a.rootTrans = {0, 0, 0, 0.1f, 0, 0};
  return a;
}

// An 8-byte leaf of a type no inventory takes.
void UnknownLeaf(ts::ChunkBuilder& out) { out.Leaf(0x00012345u, {1, 2, 3, 4}); }

// The clips keep the order of the names. With unknown chunks asked for, one follows each clip, so
// a bundle of two names gives two warnings.
std::vector<uint8_t> Bundle(const std::vector<std::string>& names, bool withUnknown = false) {
  const ts::Skeleton skeleton = SmallSkeleton("vantor");
  ts::ChunkBuilder out;
  std::vector<std::string> errors;
  for (const std::string& name : names) {
    ts::WriteAnimation(out, Clip(name, skeleton), &errors);
    if (withUnknown) UnknownLeaf(out);
  }
  EXPECT_TRUE(errors.empty());
  return out.Bytes();
}

// Grows the size word of the last top-level chunk so that it runs past the end.
void OverrunLastChunk(std::vector<uint8_t>& bytes, u32 lastOffset, u32 extra) {
  // The size is the second word of the chunk's header and is stored big-endian, so it is written
  // back from the highest byte down. The file keeps its length: the chunk merely claims more than
  // there is.
  const u32 size = tzReadBigU32(&bytes[lastOffset + 4]) + extra;
  bytes[lastOffset + 4] = u8(size >> 24);
  bytes[lastOffset + 5] = u8(size >> 16);
  bytes[lastOffset + 6] = u8(size >> 8);
  bytes[lastOffset + 7] = u8(size);
}

// This is only a part of the message, so counting it does not depend on what the rest of the line
// says.
const char* const kMissingWarning = "Warning: inventory encountered an unknown chunk type";

// ---- the walks -----------------------------------------------------------------------

TEST(InventoryWalk, SkeletonsAreTakenAndUnknownChunksWarned) {
  ts::ChunkBuilder out;
  std::vector<std::string> errors;
  ts::WriteSkeleton(out, SmallSkeleton("vantor"), &errors);
  UnknownLeaf(out);
  // A second skeleton after the unknown chunk shows that the walk steps over what it does not know
  // by its size, instead of ending there.
  ts::WriteSkeleton(out, SmallSkeleton("vantorgoalie"), &errors);
  ASSERT_TRUE(errors.empty());
  Buffer file(out.Bytes());
  cInventory<cSHierarchy> inventory;
  // It starts as the opposite of what is expected, so a result that was not written cannot pass.
  bool whole = false;
  const std::string log =
      Reported([&] { whole = AddHierarchyChunks(&inventory, file.Data(), file.Size(), "art/animation/vantor.shier"); });
  EXPECT_TRUE(whole);
  EXPECT_EQ(inventory.m_nItemCount, 2);
  EXPECT_EQ(Count(log, kMissingWarning), 1);
  // The check is fatal because the next line dereferences the result.
  ASSERT_NE(FindHierarchy(&inventory, tzStringHash("vantorgoalie")), nullptr);
  EXPECT_EQ(FindHierarchy(&inventory, tzStringHash("vantorgoalie"))->GetNumNodes(), 3);
  EXPECT_EQ(FindHierarchy(&inventory, tzStringHash("snouta")), nullptr);
}

// A chunk whose size reaches past the file is refused with the file named:
// the walk stops there and keeps what it took before, in each of the three
// walks (header cut short, body cut short, size word near 4 GiB).
TEST(InventoryWalk, AChunkPastTheFilesEndIsRefusedNamingTheFile) {
  struct Case {
    const char* what;
    u32 extra;       // added to the last chunk's size
    bool truncate;   // cut the file inside the last chunk's header instead
  };
  const Case cases[] = {{"body one word long", 4, false},
                        {"size near 4 GiB", 0xFFFFFF00u, false},
                        {"header cut short", 0, true}};
  const ts::Skeleton skeleton = SmallSkeleton("vantor");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // skeletons: one good, then the damaged one
    {
      ts::ChunkBuilder out;
      std::vector<std::string> errors;
      ts::WriteSkeleton(out, skeleton, &errors);
      // The size after the first chunk is the offset of the second, which is the one to be
      // damaged.
      const u32 second = static_cast<u32>(out.Bytes().size());
      ts::WriteSkeleton(out, SmallSkeleton("other"), &errors);
      std::vector<uint8_t> bytes = out.Bytes();
      // Five bytes of an 8-byte header remain: the type is whole, but the size word has only one
      // of its four bytes.
      if (c.truncate) bytes.resize(second + 5); else OverrunLastChunk(bytes, second, c.extra);
      Buffer file(bytes);
      cInventory<cSHierarchy> inventory;
      bool whole = true;
      const std::string log = Reported([&] { whole = AddHierarchyChunks(&inventory, file.Data(), file.Size(), "bad.shier"); });
      EXPECT_FALSE(whole);
      // The good chunk before the damage stays in the inventory even though the walk reports
      // failure.
      EXPECT_EQ(inventory.m_nItemCount, 1);
      EXPECT_NE(log.find("\"bad.shier\""), std::string::npos) << log;
      EXPECT_NE(log.find("past the file's end"), std::string::npos) << log;
    }
    // retarget lists
    {
      ts::ChunkBuilder out;
      ts::RetargetList list;
      list.hashId = 7;
      // The same list is written twice, and only the damage to its second copy keeps the count at
      // 1.
      list.retargets.push_back({skeleton.hashId, {0, 1, 2}});
      ts::WriteRetargetList(out, list);
      const u32 second = static_cast<u32>(out.Bytes().size());
      ts::WriteRetargetList(out, list);
      std::vector<uint8_t> bytes = out.Bytes();
      if (c.truncate) bytes.resize(second + 5); else OverrunLastChunk(bytes, second, c.extra);
      Buffer file(bytes);
      cInventory<AnimRetargetList> inventory;
      bool whole = true;
      const std::string log = Reported([&] { whole = AddRetargetChunks(&inventory, file.Data(), file.Size(), "bad.bin"); });
      EXPECT_FALSE(whole);
      EXPECT_EQ(inventory.m_nItemCount, 1);
      EXPECT_NE(log.find("\"bad.bin\""), std::string::npos) << log;
    }
    // animations
    {
      std::vector<uint8_t> bytes = Bundle({"idle"});
      const u32 second = static_cast<u32>(bytes.size());
      const std::vector<uint8_t> more = Bundle({"run"});
      // A bundle is a plain run of top-level chunks with no header of its own, so two can be
      // joined end to end and the second clip starts at the old size.
      bytes.insert(bytes.end(), more.begin(), more.end());
      if (c.truncate) bytes.resize(second + 5); else OverrunLastChunk(bytes, second, c.extra);
      Buffer file(bytes);
      cInventory<cSAnim> inventory;
      bool whole = true;
      const std::string log = Reported([&] { whole = AddSAnimChunks(&inventory, file.Data(), file.Size(), "bad.sanim"); });
      EXPECT_FALSE(whole);
      EXPECT_EQ(inventory.m_nItemCount, 1);
      EXPECT_NE(log.find("\"bad.sanim\""), std::string::npos) << log;
    }
  }
}

TEST(InventoryWalk, RetargetListsAreTakenInFileOrder) {
  ts::ChunkBuilder out;
  ts::RetargetList first, second;
  first.hashId = 11;
  first.retargets.push_back({0x1234, {0, -1}});
  // The second list holds no retargets at all and is still counted below.
  second.hashId = 12;
  ts::WriteRetargetList(out, first);
  UnknownLeaf(out);
  ts::WriteRetargetList(out, second);
  Buffer file(out.Bytes());
  cInventory<AnimRetargetList> inventory;
  const std::string log = Reported([&] { AddRetargetChunks(&inventory, file.Data(), file.Size(), "r.bin"); });
  EXPECT_EQ(inventory.m_nItemCount, 2);
  EXPECT_EQ(Count(log, kMissingWarning), 1);
  ASSERT_NE(FirstRetargetList(&inventory), nullptr);
  // The list written first is the one returned, also with an unknown chunk between the two.
  EXPECT_EQ(FirstRetargetList(&inventory)->GetHashID(), 11u);
  EXPECT_EQ(FirstRetargetList(nullptr), nullptr);
}

// ---- the animation rows -------------------------------------------------------------

const AnimProperties kRows[] = {
    {"ROW_IDLE", "idle", PM_CYCLIC, 0.133f, 0, BRM_MATCH_VELOCITY, REGULAR_FOOT, 0},
    {"ROW_RUN", "run", PM_CYCLIC, 0.133f, 0, BRM_ANIMATED, REGULAR_FOOT, 1},
    {"ROW_KICK", "kick", PM_HOLD, 0.1f, 1, BRM_ANIMATED, GOOFY_FOOT, 0},
};

class AnimRowsTest : public ::testing::Test {
protected:
  // The default store is global, so it must be empty again once the inventories of a case are
  // gone. Otherwise the next case would not get its own first store.
  void TearDown() override {
    for (cAnimInventory* inventory : m_Made) DestroyAnimInventory(inventory);
    EXPECT_EQ(g_pDefaultSAnimInventory, nullptr);
  }
  cAnimInventory* Make() {
    // The 3 must match the number of rows in kRows, since a row's index is what GetAnim takes.
    // Each inventory is recorded here because TearDown destroys what is on the list.
    m_Made.push_back(CreateAnimInventory(3, kRows));
    return m_Made.back();
  }
  std::vector<cAnimInventory*> m_Made;
};

TEST_F(AnimRowsTest, RowsBindByNameAndAMissingClipWarnsAndPlaysRowZero) {
  cAnimInventory* inventory = Make();
  EXPECT_EQ(g_pDefaultSAnimInventory, inventory->m_pSAnimInventory);
  // The clips stand in the file as run, idle, while the rows ask for idle, run, so a binding by
  // position would swap them.
  Buffer file(Bundle({"run", "idle"}, /*withUnknown=*/true));
  const std::string log =
      Reported([&] { EXPECT_TRUE(AddAnimBundleFromMemory(inventory, file.Data(), file.Size(), "a.sanim")); });
  EXPECT_EQ(Count(log, kMissingWarning), 2);
  EXPECT_EQ(Count(log, "Warning! Could not find \"kick\" in bundle \"a.sanim\""), 1) << log;
  ASSERT_NE(inventory->GetAnim(0), nullptr);
  EXPECT_EQ(inventory->GetAnim(0)->GetHashID(), tzStringHash("idle"));
  EXPECT_EQ(inventory->GetAnim(1)->GetHashID(), tzStringHash("run"));
  // This inventory is itself the default store, so looking there finds no kick either and row 2
  // shares the clip of row 0.
  EXPECT_EQ(inventory->GetAnim(2), inventory->GetAnim(0));
}

// A class's missing clip is taken from the first store made before row 0.
TEST_F(AnimRowsTest, AMissingClipIsTakenFromTheDefaultStoreFirst) {
  // The order of creation matters: the first inventory made becomes the default that the second
  // falls back on.
  cAnimInventory* first = Make();
  Buffer full(Bundle({"idle", "run", "kick"}));
  Reported([&] { AddAnimBundleFromMemory(first, full.Data(), full.Size(), "first.sanim"); });
  cAnimInventory* second = Make();
  EXPECT_EQ(g_pDefaultSAnimInventory, first->m_pSAnimInventory);
  Buffer partial(Bundle({"idle", "run"}));
  const std::string log =
      Reported([&] { AddAnimBundleFromMemory(second, partial.Data(), partial.Size(), "second.sanim"); });
  // The warning names the bundle that lacks the clip even though the default store supplies it.
  EXPECT_EQ(Count(log, "Could not find \"kick\" in bundle \"second.sanim\""), 1);
  EXPECT_EQ(second->GetAnim(2), first->GetAnim(2));
  // Only the missing row is borrowed. Clips the second bundle does hold stay its own.
  EXPECT_NE(second->GetAnim(0), first->GetAnim(0));
  // The default store goes with its inventory.
  DestroyAnimInventory(first);
  // Without this TearDown would destroy the same inventory a second time.
  m_Made.erase(m_Made.begin());
  // The second inventory still exists but does not take over as the default.
  EXPECT_EQ(g_pDefaultSAnimInventory, nullptr);
}

}  // namespace
