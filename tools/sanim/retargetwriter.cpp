// The retarget-list writer: a header, then a container of the records chunk
// and one map chunk per record.
#include <map>

#include "tools/sanim/sanimwriter.h"

namespace tools::sanim {

namespace {

enum : uint32_t {
  kRetargetHeader = 0x17105,
  kRetargetMaps = 0x80017106,
  kRetargetRecords = 0x17107,
  kRetargetMap = 0x17108,
};

}  // namespace

void WriteRetargetList(ChunkBuilder& out, const RetargetList& list) {
  std::vector<uint8_t> header, records;
  PutU32(header, 0);   // name word, not used
  PutU32(header, list.hashId);
  PutU32(header, static_cast<uint32_t>(list.retargets.size()));
  PutU32(header, 0);   // record address, set at load
  for (const Retarget& r : list.retargets) {
    PutU32(records, r.targetSignature);
    PutU32(records, static_cast<uint32_t>(r.map.size()));
    PutU32(records, 0);   // map address, set at load
  }
  out.Open(kRetargetContainer);
  out.Leaf(kRetargetHeader, header);
  out.Open(kRetargetMaps);
  out.Leaf(kRetargetRecords, records);
  for (const Retarget& r : list.retargets) {
    std::vector<uint8_t> map;
    for (int16_t entry : r.map) PutU16(map, static_cast<uint16_t>(entry));
    out.Leaf(kRetargetMap, map);
  }
  out.Close();
  out.Close();
}

std::vector<int16_t> MapByName(const Skeleton& character, const Skeleton& source, std::vector<std::string>* errors) {
  const std::vector<Joint> from = OrderJoints(character, errors);
  const std::vector<Joint> to = OrderJoints(source, errors);
  std::map<std::string, int16_t> sourceNode;
  for (size_t i = 0; i < to.size(); ++i) sourceNode[to[i].name] = static_cast<int16_t>(i);
  std::vector<int16_t> map;
  for (const Joint& joint : from) {
    auto it = sourceNode.find(joint.name);
    map.push_back(it == sourceNode.end() ? int16_t(-1) : it->second);
  }
  return map;
}

}  // namespace tools::sanim
