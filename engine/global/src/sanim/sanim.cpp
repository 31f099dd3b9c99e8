// Skeletal animations: loading a ".sanim" container, sampling keys, the root
// track and morph weights, and the callback list.
#include "engine/global/src/sanim/sanim.h"

#include <limits>

#include "engine/global/src/math/scalar.h"
#include "engine/global/src/sanim/chunkfit.h"
#include "sdk/os/os.h"

namespace {

// Header, name, the three key tables and the two root tracks come first.
constexpr u32 LEADING_CHILDREN = 7;
// Morph key counts, morph ids, morph keys and node properties come last.
constexpr u32 TRAILING_CHILDREN = 4;

// Indexes into CheckedAnimation::lead. Places 2 to 4 are the three key tables, which must be
// present but are not read through this array.
enum eLeadingChunk {
  LEAD_HEADER = 0,
  LEAD_NAME = 1,
  LEAD_ROOT_ROT = 5,
  LEAD_ROOT_TRANS = 6,
};
// Places counted from the first chunk after the node containers. TRAIL_MORPH_COUNTS is also where
// the walks over those containers stop.
enum eTrailingChunk {
  TRAIL_MORPH_COUNTS = 0,
  TRAIL_MORPH_IDS = 1,
  TRAIL_MORPH_KEYS = 2,
  TRAIL_PROPERTIES = 3,
};

// The key chunks of one node container, before the property words are known.
struct NodeKeys {
  // Null means that the node has no chunk for that channel, which is allowed and leaves its entry
  // in the animation's key table null.
  const tzChunk* rot = nullptr;
  const tzChunk* trans = nullptr;
  const tzChunk* scale = nullptr;
};

// Keys a channel holds: one when its constant bit is set, else K.
u64 ChannelKeys(u32 properties, u32 constantBit, u32 numKeys) {
  // With 30 keys in the animation, a constant channel needs room for 1 key and a varying one for
  // 30.
  return (properties & constantBit) != 0 ? 1u : numKeys;
}

// The key chunks of a node container; false when one runs past the container.
bool FindNodeKeys(const tzChunk* node, NodeKeys* keys) {
  const u8* nodeEnd = node->GetEnd();
  // The walk must land exactly on the container's end, and each chunk is checked to fit before its
  // type or successor is read. If a type occurs twice the later chunk wins; unknown types are
  // passed over.
  for (const tzChunk* k = node->GetFirstChild(); reinterpret_cast<const u8*>(k) != nodeEnd; k = k->GetNext()) {
    if (!sanimChunkFits(k, nodeEnd)) return false;
    switch (k->GetType()) {
      case SANIM_ROT_KEYS_CHUNK_TYPE: keys->rot = k; break;
      case SANIM_TRANS_KEYS_CHUNK_TYPE: keys->trans = k; break;
      case SANIM_SCALE_KEYS_CHUNK_TYPE: keys->scale = k; break;
      default: break;
    }
  }
  return true;
}

// True when each key chunk holds the keys the node's property word asks for.
bool NodeKeysFit(const NodeKeys& keys, u32 properties, u32 numKeys) {
  // A rotation about z alone is stored as one angle per key instead of a quaternion, so the
  // property word decides the key size as well as the key count.
  const u32 rotBytes = (properties & SANIM_PROP_ROT_AROUND_Z) != 0 ? SANIM_ANGLE_KEY_BYTES : SANIM_QUAT_KEY_BYTES;
  return (keys.rot == nullptr ||
          sanimPayloadHolds(keys.rot, ChannelKeys(properties, SANIM_PROP_ROT_CONSTANT, numKeys), rotBytes)) &&
         (keys.trans == nullptr || sanimPayloadHolds(keys.trans, ChannelKeys(properties, SANIM_PROP_TRANS_CONSTANT,
                                                                             numKeys), SANIM_TRANS_KEY_BYTES)) &&
         (keys.scale == nullptr || sanimPayloadHolds(keys.scale, ChannelKeys(properties, SANIM_PROP_SCALE_CONSTANT,
                                                                             numKeys), SANIM_SCALE_KEY_BYTES));
}

// What the check found in a well-formed animation container, for the fill.
struct CheckedAnimation {
  // The chunk pointers, record and name point into the container itself; nothing is copied, so
  // they last only as long as its memory.
  tzChunk* lead[LEADING_CHILDREN];
  tzChunk* trail[TRAILING_CHILDREN];
  tzChunk* firstNode;
  const u8* record;
  const char* name;
  u32 numKeys;
  u32 numNodes;
  u32 numMorphs;
  u32 numRootKeys;
  // Index of each channel's first key in the shared morph key chunk. The array has a fixed size,
  // which is why CheckHeader limits numMorphs before CheckMorphTables fills it.
  u32 morphStart[SANIM_MAX_MORPH_CHANNELS];
};

// ---- the check: each step reports the first fault with the file's name ----

// The leading chunks and the header's counts.
bool CheckHeader(tzChunk* container, const char* fileName, CheckedAnimation* a) {
  tzChunk** lead = a->lead;
  // Later messages print the name, so its terminator is checked here first; this message can give
  // only the file name.
  if (!sanimTakeChildren(container, lead, LEADING_CHILDREN) ||
      !sanimPayloadHolds(lead[LEAD_HEADER], 1, SANIM_HEADER_BYTES) || !sanimHoldsText(lead[LEAD_NAME])) {
    OSReport("sanim: animation in \"%s\" refused: it lacks the %u-byte header, a terminated name or the key "
             "tables\n", fileName, SANIM_HEADER_BYTES);
    return false;
  }
  a->record = lead[LEAD_HEADER]->GetData();
  a->name = reinterpret_cast<const char*>(lead[LEAD_NAME]->GetData());
  const char* name = a->name;
  const u32 numKeys = a->numKeys = tzReadBigU32(a->record + SANIM_OFFSET_NUM_KEYS);
  a->numNodes = tzReadBigU32(a->record + SANIM_OFFSET_NUM_NODES);
  const u32 numMorphs = a->numMorphs = tzReadBigU32(a->record + SANIM_OFFSET_NUM_MORPHS);
  const u32 numRootKeys = a->numRootKeys = tzReadBigU32(a->record + SANIM_OFFSET_NUM_ROOT_KEYS);
  // KeyPosition subtracts 1 from an unsigned count and ComputeLinearSpeed divides by the duration,
  // so neither could work with zero keys.
  if (numKeys == 0) {
    OSReport("sanim: animation \"%s\" in \"%s\" refused: it has no keys (its duration would be 0)\n", name,
             fileName);
    return false;
  }
  if (numMorphs > SANIM_MAX_MORPH_CHANNELS) {
    OSReport("sanim: animation \"%s\" in \"%s\" refused: %u morph channels, at most %u are held\n", name, fileName,
             numMorphs, SANIM_MAX_MORPH_CHANNELS);
    return false;
  }
  // Zero root keys pass this test; the root samplers then return no turn and no movement.
  if (!sanimPayloadHolds(lead[LEAD_ROOT_ROT], numRootKeys, SANIM_ANGLE_KEY_BYTES) ||
      !sanimPayloadHolds(lead[LEAD_ROOT_TRANS], numRootKeys, SANIM_TRANS_KEY_BYTES)) {
    OSReport("sanim: animation \"%s\" in \"%s\" refused: its root tracks hold fewer than %u keys\n", name, fileName,
             numRootKeys);
    return false;
  }
  return true;
}

// The run of node containers and the four chunks after it.
bool FindTrailingChunks(tzChunk* container, const char* fileName, CheckedAnimation* a) {
  const char* name = a->name;
  const u8* end = container->GetEnd();
  a->firstNode = a->lead[LEADING_CHILDREN - 1]->GetNext();
  tzChunk* child = a->firstNode;
  u32 numContainers = 0;
  for (;; child = child->GetNext()) {
    // The fit is tested before the type is read, at every step. The run ends at the first chunk
    // that is neither a node container nor a skipped one.
    if (!sanimChunkFits(child, end)) {
      OSReport("sanim: animation \"%s\" in \"%s\" refused: it ends before its morph and property chunks\n", name,
               fileName);
      return false;
    }
    const u32 type = child->GetType();
    if (type == SANIM_NODE_CHUNK_TYPE) {
      ++numContainers;
    } else if (type != SANIM_SKIPPED_CHUNK_TYPE) {
      break;
    }
  }
  tzChunk** trail = a->trail;
  // These four are taken by position alone; their types are not looked at.
  for (u32 k = 0; k < TRAILING_CHILDREN; ++k, child = child->GetNext()) {
    if (!sanimChunkFits(child, end)) {
      OSReport("sanim: animation \"%s\" in \"%s\" refused: it ends before its morph and property chunks\n", name,
               fileName);
      return false;
    }
    trail[k] = child;
  }
  // Fewer containers than nodes is fine, since the nodes left over simply have no keys. More would
  // index past the key tables, which have numNodes entries. Every node needs a property word, with
  // or without a container.
  if (numContainers > a->numNodes || !sanimPayloadHolds(trail[TRAIL_PROPERTIES], a->numNodes, SANIM_WORD_BYTES)) {
    OSReport("sanim: animation \"%s\" in \"%s\" refused: %u node containers and %u property bytes for %u nodes\n",
             name, fileName, numContainers, trail[TRAIL_PROPERTIES]->GetDataSize(), a->numNodes);
    return false;
  }
  return true;
}

// The morph tables: a count and an identifier per channel, and their keys.
bool CheckMorphTables(const char* fileName, CheckedAnimation* a) {
  const char* name = a->name;
  const u32 numMorphs = a->numMorphs;
  tzChunk** trail = a->trail;
  if (!sanimPayloadHolds(trail[TRAIL_MORPH_COUNTS], numMorphs, SANIM_WORD_BYTES) ||
      !sanimPayloadHolds(trail[TRAIL_MORPH_IDS], numMorphs, SANIM_WORD_BYTES)) {
    OSReport("sanim: animation \"%s\" in \"%s\" refused: the morph tables hold fewer than %u channels\n", name,
             fileName, numMorphs);
    return false;
  }
  const u8* morphCounts = trail[TRAIL_MORPH_COUNTS]->GetData();
  // The sum is 64 bits wide because several 32-bit counts could wrap a narrower one and pass the
  // size test below.
  u64 morphKeys = 0;
  for (u32 k = 0; k < numMorphs; ++k) {
    const u32 count = tzReadBigU32(morphCounts + SANIM_WORD_BYTES * k);
    // An empty channel would make KeyPosition compute key 0 - 1, far outside the table.
    if (count == 0) {
      OSReport("sanim: animation \"%s\" in \"%s\" refused: morph channel %u has no keys\n", name, fileName, k);
      return false;
    }
    // Counts of 3, 5 and 2 give starts 0, 3 and 8 and a total of 10. The narrowing loses nothing
    // in an accepted file, because the total must fit the chunk's size.
    a->morphStart[k] = static_cast<u32>(morphKeys);
    morphKeys += count;
  }
  if (!sanimPayloadHolds(trail[TRAIL_MORPH_KEYS], morphKeys, 1)) {
    OSReport("sanim: animation \"%s\" in \"%s\" refused: %llu morph keys in %u bytes\n", name, fileName,
             static_cast<unsigned long long>(morphKeys), trail[TRAIL_MORPH_KEYS]->GetDataSize());
    return false;
  }
  return true;
}

// Each node's key chunks, which must hold the keys its property word asks for.
bool CheckNodeKeys(const char* fileName, const CheckedAnimation& a) {
  const char* name = a.name;
  const u32 numKeys = a.numKeys;
  const u8* properties = a.trail[TRAIL_PROPERTIES]->GetData();
  u32 node = 0;
  // FindTrailingChunks has already walked this run, so the end marker is sure to be reached.
  // Skipped chunks do not advance node, which therefore counts containers only.
  for (const tzChunk* c = a.firstNode; c != a.trail[TRAIL_MORPH_COUNTS]; c = c->GetNext()) {
    if (c->GetType() != SANIM_NODE_CHUNK_TYPE) continue;
    NodeKeys keys;
    if (!FindNodeKeys(c, &keys)) {
      OSReport("sanim: animation \"%s\" in \"%s\" refused: a key chunk of node %u runs past its container\n", name,
               fileName, node);
      return false;
    }
    // The property word can be read because there are no more containers than nodes and the chunk
    // was found to hold a word for each node.
    if (!NodeKeysFit(keys, tzReadBigU32(properties + SANIM_WORD_BYTES * node), numKeys)) {
      OSReport("sanim: animation \"%s\" in \"%s\" refused: node %u holds fewer keys than its %u keys ask for\n",
               name, fileName, node, numKeys);
      return false;
    }
    ++node;
  }
  return true;
}

// Every count, size and chunk of the container against the others; true when
// the animation can be read without another check.
bool CheckAnimation(tzChunk* container, const char* fileName, CheckedAnimation* a) {
  // The order matters: each step relies on counts and chunks that the earlier ones stored and
  // checked, and the first failure stops the rest.
  return CheckHeader(container, fileName, a) && FindTrailingChunks(container, fileName, a) &&
         CheckMorphTables(fileName, a) && CheckNodeKeys(fileName, *a);
}

}  // namespace

cSAnim* cSAnim::Initialize(tzChunk* container, const char* fileName) {
  CheckedAnimation checked{};
  // Nothing is allocated before this point, so a refused file returns null with nothing to free.
  if (!CheckAnimation(container, fileName, &checked)) return nullptr;

  // The checked container, read without further checks.
  const u32 numNodes = checked.numNodes;
  cSAnim* anim = new cSAnim;
  // From here on the animation keeps pointers into the container, so the container's memory must
  // outlive it.
  anim->m_szName = checked.name;
  anim->m_uHashID = tzReadBigU32(checked.record + SANIM_OFFSET_HASH_ID);
  anim->m_nNumKeys = checked.numKeys;
  anim->m_nNumNodes = numNodes;
  anim->m_nNumMorphChannels = checked.numMorphs;
  anim->m_nNumRootKeys = checked.numRootKeys;
  anim->m_nHierarchySignature = tzReadBigU32(checked.record + SANIM_OFFSET_SIGNATURE);
  anim->m_pRootRot = checked.lead[LEAD_ROOT_ROT]->GetData();
  anim->m_pRootTrans = checked.lead[LEAD_ROOT_TRANS]->GetData();
  anim->m_pNumMorphKeys = checked.trail[TRAIL_MORPH_COUNTS]->GetData();
  anim->m_nMorphIds = checked.trail[TRAIL_MORPH_IDS]->GetData();
  anim->m_pMorphKeys = checked.trail[TRAIL_MORPH_KEYS]->GetData();
  anim->m_pNodeProperties = checked.trail[TRAIL_PROPERTIES]->GetData();
  for (u32 k = 0; k < checked.numMorphs; ++k) anim->m_aMorphKeyStart[k] = checked.morphStart[k];
  // The trailing parentheses clear the tables, so nodes without a container or without a channel
  // read as null. At least one entry is allocated even for zero nodes.
  anim->m_pRotKeys = new const u8*[numNodes > 0 ? numNodes : 1]();
  anim->m_pTransKeys = new const u8*[numNodes > 0 ? numNodes : 1]();
  anim->m_pScaleKeys = new const u8*[numNodes > 0 ? numNodes : 1]();
  u32 node = 0;
  // The same walk and counting as in CheckNodeKeys, so each chunk lands at the node index whose
  // property word it was checked against.
  for (const tzChunk* c = checked.firstNode; c != checked.trail[TRAIL_MORPH_COUNTS]; c = c->GetNext()) {
    if (c->GetType() != SANIM_NODE_CHUNK_TYPE) continue;
    NodeKeys keys;
    FindNodeKeys(c, &keys);
    if (keys.rot != nullptr) anim->m_pRotKeys[node] = keys.rot->GetData();
    if (keys.trans != nullptr) anim->m_pTransKeys[node] = keys.trans->GetData();
    if (keys.scale != nullptr) anim->m_pScaleKeys[node] = keys.scale->GetData();
    ++node;
  }
  // Comes last because it reads the root track, the root key count and the duration, which depend
  // on the fields set above.
  anim->ComputeLinearSpeed();
  return anim;
}

// Frees the callbacks and the three pointer tables, but not the keys they point to, which lie in
// the container.
cSAnim::~cSAnim() {
  Destroy();
  delete[] m_pRotKeys;
  delete[] m_pTransKeys;
  delete[] m_pScaleKeys;
}

// Uses the straight line between the first and last root keys, not the path between them: an
// offset of (3, 4, 0) over 2 seconds gives 2.5, and a root that returns to its start gives 0. With
// no root keys both ends stay at the origin.
void cSAnim::ComputeLinearSpeed() {
  tzVector3 start{{{0.0f, 0.0f, 0.0f}}};
  tzVector3 finish{{{0.0f, 0.0f, 0.0f}}};
  if (m_nNumRootKeys > 0) {
    start = GetRootTransKey(0);
    finish = GetRootTransKey(m_nNumRootKeys - 1);
  }
  const f32 dx = finish.x - start.x;
  const f32 dy = finish.y - start.y;
  const f32 dz = finish.z - start.z;
  const f32 length = tzSqrt(dx * dx + dy * dy + dz * dz, /*precise=*/true);
  m_fLinearSpeed = length / GetDuration();
}

// ---- sampling --------------------------------------------------------------------

sanimKeyPosition cSAnim::KeyPosition(u32 n, f32 t) {
  // n must be at least 1. The single flag tells callers to read key i alone, since no key follows
  // the last one.
  if (t == 1.0f || t > 1.0f) return sanimKeyPosition{n - 1, 0.0f, true};
  if (n <= 1) return sanimKeyPosition{0, 0.0f, true};
  // Written as a negation so that a time that is not a number also lands on key 0. Callers still
  // read key 1 here, with weight 0, and it exists because n is at least 2.
  if (!(t > 0.0f)) return sanimKeyPosition{0, 0.0f, false};
  // n keys span n - 1 intervals: with 5 keys and t = 0.6, x is 2.4, so keys 2 and 3 are blended
  // with f = 0.4.
  const f32 x = t * static_cast<f32>(n - 1);
  u32 i = static_cast<u32>(x);
  // A t just below 1 can round onto the last key; blend n-2 and n-1 instead
  // so the second key is never read past the channel.
  if (i > n - 2) i = n - 2;
  return sanimKeyPosition{i, x - static_cast<f32>(i), false};
}

u32 cSAnim::GetNodeProperties(int animNode) const {
  // A node out of range reads as a word with no property bits set.
  return InRange(animNode) ? tzReadBigU32(m_pNodeProperties + SANIM_WORD_BYTES * animNode) : 0;
}

// Neither this nor the other node key readers check their arguments: the node must be in range and
// have that channel, and k must be below the channel's key count, which is 1 for a constant
// channel.
u16 cSAnim::GetRotAngleKey(int animNode, u32 k) const {
  return tzReadBigU16(m_pRotKeys[animNode] + SANIM_ANGLE_KEY_BYTES * k);
}

tzQuaternion cSAnim::GetRotQuatKey(int animNode, u32 k) const {
  const u8* p = m_pRotKeys[animNode] + SANIM_QUAT_KEY_BYTES * k;
  tzQuaternion q;
  // The cast through s16 restores the sign before scaling: 0xFFFF is -1, not 65535.
  for (int c = 0; c < 4; ++c) q.e[c] = static_cast<f32>(static_cast<s16>(tzReadBigU16(p + 2 * c))) * SANIM_QUAT_KEY_SCALE;
  return q;
}

tzVector3 cSAnim::GetTransKey(int animNode, u32 k) const {
  const u8* p = m_pTransKeys[animNode] + SANIM_TRANS_KEY_BYTES * k;
  return tzVector3{{{tzReadBigF32(p), tzReadBigF32(p + 4), tzReadBigF32(p + 8)}}};
}

tzVector3 cSAnim::GetScaleKey(int animNode, u32 k) const {
  const u8* p = m_pScaleKeys[animNode] + SANIM_SCALE_KEY_BYTES * k;
  tzVector3 s;
  for (int c = 0; c < 3; ++c) s.e[c] = static_cast<f32>(static_cast<s16>(tzReadBigU16(p + 2 * c))) * SANIM_SCALE_KEY_SCALE;
  return s;
}

tzVector3 cSAnim::GetRootTransKey(u32 k) const {
  const u8* p = m_pRootTrans + SANIM_TRANS_KEY_BYTES * k;
  return tzVector3{{{tzReadBigF32(p), tzReadBigF32(p + 4), tzReadBigF32(p + 8)}}};
}

u16 cSAnim::GetRootRotKey(u32 k) const { return tzReadBigU16(m_pRootRot + SANIM_ANGLE_KEY_BYTES * k); }

void cSAnim::GetRootRot(f32 t, u16& out) const {
  if (m_nNumRootKeys == 0) {
    out = 0;
    return;
  }
  const sanimKeyPosition at = KeyPosition(m_nNumRootKeys, t);
  if (at.single) {
    out = GetRootRotKey(at.i);
    return;
  }
  const u16 from = GetRootRotKey(at.i);
  // The signed difference picks the shorter way round. From 0xFF00 to 0x0100 it is 512, so f =
  // 0.25 steps 128 to 0xFF80 rather than turning back through most of a circle.
  const s16 difference = static_cast<s16>(static_cast<u16>(GetRootRotKey(at.i + 1) - from));
  const s32 step = static_cast<s32>(static_cast<f32>(difference) * at.f);
  out = static_cast<u16>(from + step);
}

void cSAnim::GetRootTrans(f32 t, tzVector3& out) const {
  if (m_nNumRootKeys == 0) {
    out = tzVector3{{{0.0f, 0.0f, 0.0f}}};
    return;
  }
  const sanimKeyPosition at = KeyPosition(m_nNumRootKeys, t);
  if (at.single) {
    out = GetRootTransKey(at.i);
    return;
  }
  const tzVector3 a = GetRootTransKey(at.i);
  const tzVector3 b = GetRootTransKey(at.i + 1);
  // Each component is blended linearly, so at f = 0 the result is key a.
  const f32 keep = 1.0f - at.f;
  for (int c = 0; c < 3; ++c) out.e[c] = keep * a.e[c] + at.f * b.e[c];
}

f32 cSAnim::GetMorphWeight(u32 channel, f32 t) const {
  if (channel >= m_nNumMorphChannels) return 0.0f;
  const u32 n = tzReadBigU32(m_pNumMorphKeys + SANIM_WORD_BYTES * channel);
  // All channels share one byte array, so keys are counted from the channel's own start;
  // KeyPosition gets this channel's count, not the animation's.
  const u8* keys = m_pMorphKeys + m_aMorphKeyStart[channel];
  const sanimKeyPosition at = KeyPosition(n, t);
  if (at.single) return static_cast<f32>(keys[at.i]) / SANIM_MORPH_KEY_MAX;
  return (1.0f - at.f) * static_cast<f32>(keys[at.i]) / SANIM_MORPH_KEY_MAX +
         at.f * static_cast<f32>(keys[at.i + 1]) / SANIM_MORPH_KEY_MAX;
}

u32 cSAnim::GetMorphID(u32 channel) const {
  return channel < m_nNumMorphChannels ? tzReadBigU32(m_nMorphIds + SANIM_WORD_BYTES * channel) : 0;
}

// ---- callbacks -------------------------------------------------------------------

cSAnimCallback* cSAnim::CreateCallback(f32 time, std::uintptr_t param, tSAnimCallbackFunc func) {
  cSAnimCallback* callback = new cSAnimCallback;
  callback->m_fTime = time;
  callback->m_nParam1 = param;
  callback->m_funcCallback = func;
  // New entries go to the front, so cues crossed in the same step fire in reverse order of
  // creation. The animation owns the entry and Destroy frees it; the returned pointer is only
  // borrowed.
  callback->next = m_pCallbackList;
  m_pCallbackList = callback;
  return callback;
}

void cSAnim::Destroy() {
  cSAnimCallback* callback = m_pCallbackList;
  while (callback != nullptr) {
    // The link is read before the entry is deleted.
    cSAnimCallback* next = callback->next;
    delete callback;
    callback = next;
  }
  // Clearing the head lets Destroy be called early and again by the destructor, and lets new
  // callbacks be added afterwards.
  m_pCallbackList = nullptr;
}

bool cSAnim::IsTimeCrossed(f32 q, f32 prevTime, f32 time) {
  // The test below excludes the previous time, so a cue at 0 would be missed by a step that starts
  // at 0. Moving it to the smallest normal positive value makes the first forward step cross it.
  if (q == 0.0f) q = std::numeric_limits<f32>::min();
  // Leaving out the start and including the end makes a cue on the border of two steps fire once,
  // in the earlier one. A step of no length crosses nothing.
  if (time >= prevTime) return prevTime < q && q <= time;
  // The cycle wrapped: going from 0.9 to 0.1 crosses cues at 0.95 and 0.05 but not one at 0.5.
  return q <= time || q > prevTime;
}

void cSAnim::FireCrossedCallbacks(f32 prevTime, f32 time) const {
  for (const cSAnimCallback* callback = m_pCallbackList; callback != nullptr;) {
    // Read before the call, so the loop does not touch this entry again once its function has run.
    const cSAnimCallback* next = callback->next;
    if (callback->m_funcCallback != nullptr && IsTimeCrossed(callback->m_fTime, prevTime, time)) {
      callback->m_funcCallback(callback->m_nParam1);
    }
    callback = next;
  }
}
