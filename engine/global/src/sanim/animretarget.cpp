// Retarget lists: loading the records and maps, and the signature lookup.
#include "engine/global/src/sanim/animretarget.h"

#include "engine/global/src/sanim/chunkfit.h"
#include "engine/global/src/sanim/sanim.h"
#include "sdk/os/os.h"

namespace {

// Turns one retarget-list container into a native list and finds its records by skeleton
// signature. The container's first child is the header; the second wraps the record chunk followed
// by one map chunk per record, in record order. Each chunk is checked before it is read, and a
// refusal returns null with nothing left allocated.
constexpr u32 RETARGET_LIST_CHILDREN = 2;
constexpr u32 MAP_ENTRY_BYTES = 2;

}  // namespace

AnimRetargetList* AnimRetargetList::Initialize(tzChunk* container, const char* fileName) {
  tzChunk* parts[RETARGET_LIST_CHILDREN];
  if (!sanimTakeChildren(container, parts, RETARGET_LIST_CHILDREN) ||
      !sanimPayloadHolds(parts[0], 1, ANIM_RETARGET_HEADER_BYTES)) {
    OSReport("sanim: retarget list in \"%s\" refused: it needs a %u-byte header and a map container\n", fileName,
             ANIM_RETARGET_HEADER_BYTES);
    return nullptr;
  }
  const u8* header = parts[0]->GetData();
  const s32 count = static_cast<s32>(tzReadBigU32(header + ANIM_RETARGET_OFFSET_COUNT));
  const tzChunk* maps = parts[1];
  const u8* mapsEnd = maps->GetEnd();
  tzChunk* records = maps->GetFirstChild();
  // The sign test comes first because a negative count cast to u64 would become huge. A count of 0
  // still needs a record chunk that fits, since GetNext() is taken from it.
  if (count < 0 || !sanimChunkFits(records, mapsEnd) ||
      !sanimPayloadHolds(records, static_cast<u64>(count), ANIM_RETARGET_RECORD_BYTES)) {
    OSReport("sanim: retarget list in \"%s\" refused: %d records do not fit their chunk\n", fileName, count);
    return nullptr;
  }

  AnimRetargetList* list = new AnimRetargetList;
  list->m_uHashID = tzReadBigU32(header + ANIM_RETARGET_OFFSET_HASH_ID);
  list->m_NumAnimRetargets = count;
  list->m_pAnimRetarget = count > 0 ? new AnimRetarget[count] : nullptr;
  const u8* record = records->GetData();
  tzChunk* map = records->GetNext();
  for (s32 j = 0; j < count; ++j, record += ANIM_RETARGET_RECORD_BYTES) {
    AnimRetarget& retarget = list->m_pAnimRetarget[j];
    retarget.m_TargetHierarchySignature = tzReadBigU32(record + ANIM_RETARGET_OFFSET_SIGNATURE);
    retarget.m_NumBones = static_cast<s32>(tzReadBigU32(record + ANIM_RETARGET_OFFSET_NUM_BONES));
    if (retarget.m_NumBones < 0 || !sanimChunkFits(map, mapsEnd) ||
        !sanimPayloadHolds(map, static_cast<u64>(retarget.m_NumBones), MAP_ENTRY_BYTES)) {
      OSReport("sanim: retarget list in \"%s\" refused: the map of record %d (%d bones) is missing or short\n",
               fileName, j, retarget.m_NumBones);
      // The destructor frees the record array too. The maps point into the file, so there is
      // nothing to free for them.
      delete list;
      return nullptr;
    }
    retarget.m_pMap = map->GetData();
    for (s32 b = 0; b < retarget.m_NumBones; ++b) {
      // Entries are signed 16-bit: 0xFFFF reads as -1, "no node", and passes, while 0xFFFE reads
      // as -2 and refuses the whole list.
      if (retarget.GetMapEntry(b) < ANIM_RETARGET_NO_NODE) {
        OSReport("sanim: retarget list in \"%s\" refused: record %d maps node %d to %d\n", fileName, j, b,
                 retarget.GetMapEntry(b));
        delete list;
        return nullptr;
      }
    }
    map = map->GetNext();
  }
  return list;
}

AnimRetargetList::~AnimRetargetList() { delete[] m_pAnimRetarget; }

const AnimRetarget* AnimRetargetList::GetAnimRetargetWithSignature(u32 signature) const {
  for (s32 j = 0; j < m_NumAnimRetargets; ++j) {
    // Returns a pointer into the list's own array, so it dies with the list.
    if (m_pAnimRetarget[j].m_TargetHierarchySignature == signature) return &m_pAnimRetarget[j];
  }
  return nullptr;
}

const AnimRetarget* AnimRetargetList::GetAnimRetargetWithSignature(const cSAnim& anim) const {
  return GetAnimRetargetWithSignature(anim.GetHierarchySignature());
}
