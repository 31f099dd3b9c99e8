// Retarget lists: per character, the maps that let an animation made for
// another skeleton drive this character's skeleton.
//
// A list is read from a container of type ANIM_RETARGET_CHUNK_TYPE in the
// character's ".bin" file.  The file stays big-endian and alive as long as
// the list; the native list keeps the record array the console patched into
// the file, and each map is read from the file through AnimRetarget.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/sanim/identifier.h"

class cSAnim;

// ---- constants -------------------------------------------------------------------

// Type of a top-level retarget-list container.
constexpr u32 ANIM_RETARGET_CHUNK_TYPE = 0x80017104u;
// Bytes of the list header and of one record as stored.
constexpr u32 ANIM_RETARGET_HEADER_BYTES = 16;
constexpr u32 ANIM_RETARGET_RECORD_BYTES = 12;
// Offsets in the header and in a record.
constexpr u32 ANIM_RETARGET_OFFSET_HASH_ID = 4;
constexpr u32 ANIM_RETARGET_OFFSET_COUNT = 8;
constexpr u32 ANIM_RETARGET_OFFSET_SIGNATURE = 0;
constexpr u32 ANIM_RETARGET_OFFSET_NUM_BONES = 4;
// Map entry of a joint the animation's skeleton does not have.
constexpr s32 ANIM_RETARGET_NO_NODE = -1;

// ---- structs ---------------------------------------------------------------------

// One map: indexed by a node of the character's skeleton, it gives the node
// of the skeleton the animation was made for.
struct AnimRetarget {
  u32 m_TargetHierarchySignature = 0;
  s32 m_NumBones = 0;
  const u8* m_pMap = nullptr;   // m_NumBones big-endian signed 16-bit entries

  // The animation node for skeleton node `node`; ANIM_RETARGET_NO_NODE when
  // the animation's skeleton has no such joint, or when the map is shorter
  // than the skeleton it is applied to.
  int GetMapEntry(int node) const {
    if (node < 0 || node >= m_NumBones) return ANIM_RETARGET_NO_NODE;
    return static_cast<s16>(tzReadBigU16(m_pMap + 2 * node));
  }
};

// ---- classes ---------------------------------------------------------------------

class AnimRetargetList : public cIdentifier {
public:
  // ---- loading

  // Call once per retarget-list container of a loaded file whose top-level
  // chunks lie inside it.  Returns a new native list over the file, or null
  // with a report naming `fileName` when a record, a map or an entry does not
  // fit its chunk.  The stored name word is not used (GetName() is "").  The
  // caller deletes the list before it frees the file.
  static AnimRetargetList* Initialize(tzChunk* container, const char* fileName = "retarget list");
  ~AnimRetargetList();

  // ---- lookups

  // The first record, in file order, made for the skeleton that `anim` was
  // made for; null when there is none (the animation then plays on its own
  // node indices).
  const AnimRetarget* GetAnimRetargetWithSignature(const cSAnim& anim) const;
  // The same by the skeleton signature itself.
  const AnimRetarget* GetAnimRetargetWithSignature(u32 signature) const;

  int GetNumAnimRetargets() const { return m_NumAnimRetargets; }
  const AnimRetarget& GetAnimRetarget(int i) const { return m_pAnimRetarget[i]; }

private:
  AnimRetargetList() = default;
  AnimRetargetList(const AnimRetargetList&) = delete;
  AnimRetargetList& operator=(const AnimRetargetList&) = delete;

  s32 m_NumAnimRetargets = 0;
  AnimRetarget* m_pAnimRetarget = nullptr;   // owned, m_NumAnimRetargets records
};
