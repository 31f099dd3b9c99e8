// The skeleton writer: joints put into depth-first pre-order, then the
// eleven chunks of a skeleton container.
#include <map>

#include "tools/sanim/sanimwriter.h"

namespace tools::sanim {

namespace {

// Kinds of the eleven children (readers take them by position).
enum : uint32_t {
  // The ids run on from 0x18001 to 0x1800B in this order, so a name put in between would renumber
  // the rest.
  kShierHeader = 0x18001, kShierName, kShierNodeIds, kShierParents, kShierNumChildren, kShierChildren,
  kShierPushPop, kShierChildLists, kShierMirror, kShierTranslation, kShierPreserve,
};

}  // namespace

// On an error the result may be empty or incomplete, so callers must compare the error count
// before and after, not look at the list.
std::vector<Joint> OrderJoints(const Skeleton& skeleton, std::vector<std::string>* errors) {
  std::map<std::string, size_t> index;
  std::vector<std::vector<size_t>> children(skeleton.joints.size());
  for (size_t i = 0; i < skeleton.joints.size(); ++i) {
    if (!index.emplace(skeleton.joints[i].name, i).second) errors->push_back("joint listed twice: " + skeleton.joints[i].name);
  }
  if (skeleton.joints.empty() || !skeleton.joints[0].parent.empty()) {
    errors->push_back("skeleton " + skeleton.name + ": the first joint must be the root");
    return {};
  }
  for (size_t i = 1; i < skeleton.joints.size(); ++i) {
    // All names are indexed before this lookup, so a parent may be listed after its child.
    auto parent = index.find(skeleton.joints[i].parent);
    if (parent == index.end()) {
      errors->push_back("joint " + skeleton.joints[i].name + ": unknown parent '" + skeleton.joints[i].parent + "'");
      return {};
    }
    children[parent->second].push_back(i);
  }
  // Pre-order with an explicit stack of (joint, level).
  std::vector<Joint> ordered;
  // The root is level 1, so a joint on level 32 is still accepted and one below it is refused.
  std::vector<std::pair<size_t, int>> stack{{0, 1}};
  while (!stack.empty()) {
    // Copied, not referenced, because pop_back() destroys the entry.
    const auto [joint, level] = stack.back();
    stack.pop_back();
    if (level > kMaxSkeletonLevels) {
      errors->push_back("skeleton " + skeleton.name + " is deeper than 32 levels at " + skeleton.joints[joint].name);
      return {};
    }
    ordered.push_back(skeleton.joints[joint]);
    // Children are pushed last to first, so the first listed is popped next and its whole subtree
    // comes out before its sibling.
    for (auto c = children[joint].rbegin(); c != children[joint].rend(); ++c) stack.push_back({*c, level + 1});
  }
  // Joints that name each other as parents pass the lookup above but are never reached from the
  // root; the shorter result shows them.
  if (ordered.size() != skeleton.joints.size()) errors->push_back("skeleton " + skeleton.name + " is not one tree");
  return ordered;
}

void WriteSkeleton(ChunkBuilder& out, const Skeleton& skeleton, std::vector<std::string>* errors) {
  const size_t before = errors->size();
  const std::vector<Joint> joints = OrderJoints(skeleton, errors);
  if (errors->size() != before) return;
  const int n = static_cast<int>(joints.size());
  std::map<std::string, int> node;
  for (int i = 0; i < n; ++i) node[joints[i].name] = i;
  // A missing name adds an error and gives -1, while the container is still written; callers must
  // check the errors before they use the bytes.
  auto find = [&](const std::string& name, const char* what) {
    auto it = node.find(name);
    if (it == node.end()) {
      errors->push_back(std::string(what) + " joint '" + name + "' is not in skeleton " + skeleton.name);
      return -1;
    }
    return it->second;
  };
  // The root keeps -1, which is written as 0xFFFFFFFF.
  std::vector<int> parent(n, -1);
  std::vector<std::vector<int>> children(n);
  for (int i = 1; i < n; ++i) {
    // In pre-order a parent comes before its children, so parent[i] is less than i and each child
    // list is ascending.
    parent[i] = node[joints[i].parent];
    children[parent[i]].push_back(i);
  }
  const int pelvis = find(skeleton.pelvis, "pelvis");
  const int spine = find(skeleton.spine, "spine");

  std::vector<uint8_t> header, name, ids, parents, counts, zeros, lists, mirror, offsets, preserve;
  PutU32(header, 0);   // name address, set at load
  PutU32(header, skeleton.hashId);
  PutU32(header, static_cast<uint32_t>(n));
  for (int k = 0; k < 6; ++k) PutU32(header, 0);   // table addresses
  PutU32(header, static_cast<uint32_t>(pelvis));
  PutU32(header, static_cast<uint32_t>(spine));
  PutU32(header, 0);
  PutU32(header, 0);
  PutText(name, skeleton.name);
  for (int i = 0; i < n; ++i) {
    const Joint& joint = joints[i];
    PutU32(ids, LowerNameHash(joint.name));
    PutU32(parents, static_cast<uint32_t>(parent[i]));
    PutU32(counts, static_cast<uint32_t>(children[i].size()));
    PutU32(zeros, 0);
    // Child lists are joined in node order and split by the counts: a root with children 1 and 3,
    // where node 1 has child 2, gives counts 2, 1, 0, 0 and lists 1, 3, 2.
    for (int c : children[i]) PutU32(lists, static_cast<uint32_t>(c));
    // A joint without a partner is written as its own mirror.
    PutU32(mirror, static_cast<uint32_t>(joint.mirror.empty() ? i : find(joint.mirror, "mirror")));
    for (float v : joint.offset) PutF32(offsets, v);
    // One byte a node, unlike the 4-byte tables; Leaf() pads the end, so 22 nodes take 24 bytes.
    preserve.push_back(joint.preserveBoneLength ? 1 : 0);
  }
  out.Open(kSkeletonContainer);
  out.Leaf(kShierHeader, header);
  out.Leaf(kShierName, name);
  out.Leaf(kShierNodeIds, ids);
  out.Leaf(kShierParents, parents);
  out.Leaf(kShierNumChildren, counts);
  out.Leaf(kShierChildren, zeros);
  out.Leaf(kShierPushPop, zeros);
  out.Leaf(kShierChildLists, lists);
  out.Leaf(kShierMirror, mirror);
  out.Leaf(kShierTranslation, offsets);
  out.Leaf(kShierPreserve, preserve);
  out.Close();
}

}  // namespace tools::sanim
