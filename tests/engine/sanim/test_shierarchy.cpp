// Skeleton hierarchies: the children table and push/pop plan built at load,
// the lookups, the test character's joints, and the files refused at load.
#include <gtest/gtest.h>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "tests/support/sanim_test_files.h"

namespace {

using sanimtest::LoadedFile;
using tools::sanim::PutU32;

// A skeleton container written field by field from a parent table (nodes in
// the order given), so damaged files can be made that the writer refuses.
std::vector<uint8_t> RawSkeleton(const std::vector<int>& parents, int numNodesField = -1) {
  const int n = static_cast<int>(parents.size());
  // Child lists are gathered in ascending node order. The loop starts at 1 because the root's
  // parent is -1, which can't index this table; each later entry of `parents` must lie in 0..n-1.
  std::vector<std::vector<int>> children(n);
  for (int i = 1; i < n; ++i) children[parents[i]].push_back(i);
  std::vector<uint8_t> header, name{'r', 'a', 'w', 0}, ids, par, counts, zeros, lists, mirror, offsets, preserve;
  PutU32(header, 0);
  PutU32(header, 0xABCD);
  // A negative `numNodesField` means the true count. Another value changes only this header word,
  // while the tables below keep n entries, so header and tables can disagree.
  PutU32(header, static_cast<uint32_t>(numNodesField < 0 ? n : numNodesField));
  for (int k = 0; k < 10; ++k) PutU32(header, 0);
  for (int i = 0; i < n; ++i) {
    // IDs are 1000 plus the node index, so a test can look up node 3 as 1003.
    PutU32(ids, 1000u + i);
    PutU32(par, static_cast<uint32_t>(parents[i]));
    PutU32(counts, static_cast<uint32_t>(children[i].size()));
    // One zero per node; this payload goes out twice, as children 5 and 6. The loader overwrites
    // child 5 in place, as the one-node test shows by reading it back after loading.
    PutU32(zeros, 0);
    // The child lists of all nodes are joined end to end in node order, with only the counts table
    // to divide them. Parents {-1, 0, 1, 0} give counts 2, 1, 0, 0 and lists 1, 3, 2.
    for (int c : children[i]) PutU32(lists, static_cast<uint32_t>(c));
    PutU32(mirror, static_cast<uint32_t>(i));
    for (int k = 0; k < 3; ++k) PutU32(offsets, 0);
    preserve.push_back(0);
  }
  tools::sanim::ChunkBuilder out;
  out.Open(tools::sanim::kSkeletonContainer);
  // The order here fixes the zero-based child numbers the tests use: 0 header, 3 parents, 4
  // counts, 7 lists, 8 mirrors. All eleven leaves carry the same chunk ID, so only position tells
  // them apart; moving one would misdirect the damage cases.
  for (const auto* payload : {&header, &name, &ids, &par, &counts, &zeros, &zeros, &lists, &mirror, &offsets, &preserve}) {
    out.Leaf(0x18001, *payload);
  }
  out.Close();
  return out.Bytes();
}

// A chain of `levels` nodes, each the child of the one before.
std::vector<int> Chain(int levels) {
  // The root is present from the start, so Chain(1) gives {-1} and Chain(3) gives {-1, 0, 1}.
  std::vector<int> parents{-1};
  for (int i = 1; i < levels; ++i) parents.push_back(i - 1);
  return parents;
}

// ---- push/pop plan and children table --------------------------------------------

struct PlanCase {
  const char* what;
  std::vector<int> parents;
  // Expected GetPushPop value per node: the depth of the next node minus the depth of this one,
  // and 0 for the last node.
  std::vector<int> plan;
};

class PushPopPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PushPopPlanTest, MatchesTheDepthFirstWalk) {
  const PlanCase& c = GetParam();
  LoadedFile file(RawSkeleton(c.parents));
  cSHierarchy* s = cSHierarchy::Initialize(file.TopChunk(0), c.what);
  ASSERT_NE(s, nullptr);
  // This has to stop the test on a mismatch, since the loop below indexes `c.plan` by the
  // skeleton's node count.
  ASSERT_EQ(s->GetNumNodes(), static_cast<int>(c.plan.size()));
  for (int i = 0; i < s->GetNumNodes(); ++i) EXPECT_EQ(s->GetPushPop(i), c.plan[i]) << c.what << " node " << i;
  delete s;
}

// Worked example, "deep pop": the nodes lie at depths 0, 1, 2, 3, 4, 1, 2. Going from node 4 to
// node 5 drops from depth 4 to 1, hence the single entry -3. A step between siblings leaves the
// depth alone and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Skeletons, PushPopPlanTest,
    testing::Values(PlanCase{"one node", {-1}, {0}},
                    // A root with children 1 and 3 and node 2 under node 1.
                    PlanCase{"small", {-1, 0, 1, 0}, {1, 1, -1, 0}},
                    PlanCase{"siblings", {-1, 0, 0, 0}, {1, 0, 0, 0}},
                    PlanCase{"chain then sibling of the root's child", {-1, 0, 1, 2, 0}, {1, 1, 1, -2, 0}},
                    PlanCase{"deep pop", {-1, 0, 1, 2, 3, 0, 5}, {1, 1, 1, 1, -3, 1, 0}}));

TEST(SHierarchyTest, ChildrenFollowTheChildLists) {
  LoadedFile file(RawSkeleton({-1, 0, 1, 0}));
  cSHierarchy* s = cSHierarchy::Initialize(file.TopChunk(0));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetNumChildren(0), 2);
  EXPECT_EQ(s->GetChild(0, 0), 1);
  // The second argument counts within the node's own list, and the result is a node index. The
  // root's second child is node 3 because node 2 belongs to node 1.
  EXPECT_EQ(s->GetChild(0, 1), 3);
  EXPECT_EQ(s->GetChild(1, 0), 2);
  EXPECT_EQ(s->GetNumChildren(2), 0);
  EXPECT_EQ(s->GetParent(2), 1);
  EXPECT_EQ(s->GetParent(0), -1);
  EXPECT_EQ(s->GetNodeIndexByID(1003u), 3);
  // An ID that no node carries yields -1 rather than a failure.
  EXPECT_EQ(s->GetNodeIndexByID(999u), -1);
  EXPECT_STREQ(s->GetName(), "raw");
  EXPECT_EQ(s->GetHashID(), 0xABCDu);
  delete s;
}

TEST(SHierarchyTest, OneNodeHasNoChildrenEntry) {
  LoadedFile file(RawSkeleton({-1}));
  cSHierarchy* s = cSHierarchy::Initialize(file.TopChunk(0));
  ASSERT_NE(s, nullptr);
  // The children chunk (child 6) holds -1: the node has no child list.
  EXPECT_EQ(static_cast<s32>(tzReadBigU32(sanimtest::Child(file.TopChunk(0), 5)->GetData())), SHIER_NO_CHILDREN);
  EXPECT_EQ(s->GetPushPop(0), 0);
  delete s;
}

TEST(SHierarchyTest, LoadingTwiceGivesTheSamePlan) {
  LoadedFile file(RawSkeleton({-1, 0, 1, 0}));
  cSHierarchy* a = cSHierarchy::Initialize(file.TopChunk(0));
  // The second load runs over chunk data the first one has already filled in, so the loader must
  // not depend on finding its tables still zero.
  cSHierarchy* b = cSHierarchy::Initialize(file.TopChunk(0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a->GetPushPop(i), b->GetPushPop(i));
  delete a;
  delete b;
}

TEST(SHierarchyTest, DuplicateIdsFindTheLowestIndex) {
  // Names that differ only in case share their lower-case hash.
  LoadedFile file(sanimtest::SkeletonBytes(sanimtest::MakeSkeleton({{"root", ""}, {"Arm", "root"}, {"arm", "root"}})));
  cSHierarchy* s = cSHierarchy::Initialize(file.TopChunk(0));
  ASSERT_NE(s, nullptr);
  // Nodes 1 and 2 both match this hash; the lookup must settle on 1.
  EXPECT_EQ(s->GetNodeIndexByID(tzStringLowerHash("arm")), 1);
  delete s;
}

// ---- the test character -----------------------------------------------------------

TEST(SHierarchyTest, TestCharacterHasTheJointsTheGameLooksUp) {
  const tools::sanim::Skeleton skeleton = tools::sanim::TestSkeleton("vantor");
  LoadedFile file(sanimtest::SkeletonBytes(skeleton));
  cSHierarchy* s = cSHierarchy::Initialize(file.TopChunk(0), "vantor.shier");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->GetName(), "vantor");
  EXPECT_EQ(s->GetHashID(), tzStringLowerHash("vantor"));
  for (const char* joint : {"bip01", "bip01 head", "bip01 spine1", "bip01 l clavicle", "bip01 r clavicle",
                            "bip01 l hand", "bip01 r hand", "bip01 l foot", "bip01 r foot", "prop01", "ball"}) {
    // A missing joint would come back as -1, and 0 is a valid result because "bip01" is the root.
    EXPECT_GE(s->GetNodeIndexByID(tzStringLowerHash(joint)), 0) << joint;
  }
  const int left = s->GetNodeIndexByID(tzStringLowerHash("bip01 l hand"));
  const int right = s->GetNodeIndexByID(tzStringLowerHash("bip01 r hand"));
  const int head = s->GetNodeIndexByID(tzStringLowerHash("bip01 head"));
  // Mirroring has to work in both directions for a left/right pair, while a joint on the centre
  // line maps to itself.
  EXPECT_EQ(s->GetMirroredNode(left), right);
  EXPECT_EQ(s->GetMirroredNode(right), left);
  EXPECT_EQ(s->GetMirroredNode(head), head);
  EXPECT_EQ(s->GetNodeIndexByID(tzStringLowerHash("bip01")), 0);
  EXPECT_FALSE(s->PreserveBoneLength(0));
  EXPECT_TRUE(s->PreserveBoneLength(head));
  EXPECT_EQ(s->GetPelvisNodeIndex(), s->GetNodeIndexByID(tzStringLowerHash("bip01 pelvis")));
  EXPECT_EQ(s->GetSpineNodeIndex(), s->GetNodeIndexByID(tzStringLowerHash("bip01 spine")));
  EXPECT_FLOAT_EQ(s->GetTranslationOffset(0).z, 0.95f);
  // Pushes and pops balance out over the whole skeleton: the walk ends on the root.
  int depth = 0;
  for (int i = 0; i < s->GetNumNodes(); ++i) {
    // After node i the running sum is the depth of node i + 1, so a negative value would mean
    // popping past the root. The plan {1, 1, -1, 0} runs through 1, 2, 1, 1.
    depth += s->GetPushPop(i);
    EXPECT_GE(depth, 0) << "node " << i;
  }
  delete s;
}

// ---- refused files ----------------------------------------------------------------

TEST(SHierarchyTest, ThirtyTwoLevelsLoadAndThirtyThreeAreRefused) {
  // The root counts as a level: 32 levels put the last node at depth 31, and one more node crosses
  // the limit.
  LoadedFile deepest(RawSkeleton(Chain(32)));
  cSHierarchy* s = cSHierarchy::Initialize(deepest.TopChunk(0));
  EXPECT_NE(s, nullptr);
  delete s;
  LoadedFile tooDeep(RawSkeleton(Chain(33)));
  const std::string report = sanimtest::Reported([&] { EXPECT_EQ(cSHierarchy::Initialize(tooDeep.TopChunk(0), "deep.shier"), nullptr); });
  EXPECT_NE(report.find("deeper than 32 levels"), std::string::npos) << report;
  EXPECT_NE(report.find("deep.shier"), std::string::npos) << report;
}

// One word of a valid four-node skeleton is replaced, and `message` is a fragment the resulting
// report must contain.
struct DamageCase {
  const char* what;
  int chunk;            // child whose first word is overwritten, or -1
  int word;             // which word of its payload
  u32 value;
  const char* message;
};

class SHierarchyDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(SHierarchyDamageTest, IsRefusedWithAReport) {
  const DamageCase& c = GetParam();
  LoadedFile file(RawSkeleton({-1, 0, 1, 0}));
  // Payload words are four bytes and big-endian. The word is changed after the container is built,
  // so chunk sizes and the other tables stay valid and only the check under test can object.
  tzWriteBigU32(sanimtest::Child(file.TopChunk(0), c.chunk)->GetData() + 4 * c.word, c.value);
  const std::string report = sanimtest::Reported([&] { EXPECT_EQ(cSHierarchy::Initialize(file.TopChunk(0)), nullptr); });
  EXPECT_NE(report.find(c.message), std::string::npos) << c.what << ": " << report;
}

// The undamaged tables are parents -1, 0, 1, 0 and lists 1, 3, 2. Word 2 of the lists is therefore
// node 1's only child, and "parent disagrees" moves node 2 under the root while node 1 still lists
// it. Mirror value 4 is the first index past the last node, 3.
INSTANTIATE_TEST_SUITE_P(
    Damage, SHierarchyDamageTest,
    testing::Values(DamageCase{"no nodes", 0, 2, 0, "0 nodes"},
                    DamageCase{"more nodes than tables", 0, 2, 5, "table holds"},
                    DamageCase{"negative child count", 4, 1, 0xFFFFFFFFu, "children"},
                    DamageCase{"child list out of order", 7, 0, 3, "depth-first"},
                    DamageCase{"child list names the root", 7, 2, 0, "depth-first"},
                    DamageCase{"parent disagrees", 3, 2, 0, "depth-first"},
                    DamageCase{"root with a parent", 3, 0, 2, "root has parent"},
                    DamageCase{"mirror out of range", 8, 1, 4, "mirrors node"}));

TEST(SHierarchyTest, TruncatedContainerIsRefused) {
  std::vector<uint8_t> bytes = RawSkeleton({-1, 0});
  // Claim only the first five children.
  LoadedFile full(bytes);
  tzChunk* container = full.TopChunk(0);
  // The distance from the first child to child 5 covers children 0 to 4 exactly, so the shortened
  // container ends on a chunk boundary and it is the number of children that is wrong.
  const u32 keep = static_cast<u32>(reinterpret_cast<u8*>(sanimtest::Child(container, 5)) - reinterpret_cast<u8*>(container->GetFirstChild()));
  // Only the size field shrinks; the remaining chunks are still in memory behind it, so the loader
  // has to go by the stated size to notice they are gone.
  tzWriteBigU32(&container->m_Size, keep);
  const std::string report = sanimtest::Reported([&] { EXPECT_EQ(cSHierarchy::Initialize(container), nullptr); });
  EXPECT_NE(report.find("11 whole chunks"), std::string::npos) << report;
}

}  // namespace
