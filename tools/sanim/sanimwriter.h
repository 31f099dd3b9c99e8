// Writers of the skeleton (".shier"), retarget-list (".bin") and skeletal
// animation (".sanim") chunk files, and the generated test character.
//
// Written from the format description alone; nothing of the game's readers is
// linked.  Every number is big-endian; chunks carry no alignment exponent and
// every payload is padded to a multiple of 4 bytes, so every reading of the
// alignment rule finds the same payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/chunk/chunkwriter.h"
#include "tools/common/namehash.h"

namespace tools::sanim {

// ---- constants -------------------------------------------------------------------

constexpr uint32_t kSkeletonContainer = 0x80018000u;
constexpr uint32_t kRetargetContainer = 0x80017104u;
constexpr uint32_t kAnimationContainer = 0x80017000u;
constexpr uint32_t kAnimNodeContainer = 0x80017100u;
constexpr uint32_t kRotKeysChunk = 0x17101u;
constexpr uint32_t kTransKeysChunk = 0x17102u;
constexpr uint32_t kScaleKeysChunk = 0x17103u;
// Node property bits of an animation.
constexpr uint32_t kPropRotAroundZ = 1;
constexpr uint32_t kPropRotConstant = 2;
constexpr uint32_t kPropTransConstant = 4;
constexpr uint32_t kPropScaleConstant = 8;
// Most levels a skeleton may have; the game refuses deeper ones.
constexpr int kMaxSkeletonLevels = 32;
// Morph channels an animation may have.
constexpr int kMaxMorphChannels = 8;

// ---- hashes ----------------------------------------------------------------------

// Animation names are hashed as written, joint and skeleton names lower-cased.
using tools::NameHash;
using tools::LowerNameHash;

// ---- chunk trees -----------------------------------------------------------------

// Builds a chunk tree into a byte array: containers nest, leaves pad their
// payload to a multiple of 4 bytes.  The headers are the shared chunk
// writer's; these files only add the padding.
class ChunkBuilder {
public:
  // Opens a container; its size is filled in by the matching Close().
  void Open(uint32_t id) { m_Writer.Open(id); }
  void Close() { m_Writer.Close(); }
  // A leaf holding `payload`, padded with zero bytes.
  void Leaf(uint32_t id, const std::vector<uint8_t>& payload);
  // The tree so far; every Open() must have been closed.
  const std::vector<uint8_t>& Bytes() const { return m_Writer.Bytes(); }

private:
  tools::chunk::ChunkWriter m_Writer;
};

// Appends big-endian values to a payload.
using tools::chunk::PutU32;
using tools::chunk::PutU16;
using tools::chunk::PutF32;
void PutText(std::vector<uint8_t>& out, const std::string& text);

// ---- skeletons -------------------------------------------------------------------

struct Joint {
  std::string name;            // lower case; its lower-case hash is the node id
  std::string parent;          // empty for the root
  float offset[3] = {0, 0, 0}; // rest position in the parent's frame
  bool preserveBoneLength = false;
  std::string mirror;          // the left/right partner; empty: itself
};

struct Skeleton {
  std::string name;
  uint32_t hashId = 0;          // the skeleton's identifier (its signature)
  std::vector<Joint> joints;    // the first is the root; children keep list order
  std::string pelvis;
  std::string spine;
};

// The joints in depth-first pre-order (each followed by its children's
// subtrees in the order they were listed); errors when a parent is unknown,
// a joint is listed twice, the tree is not connected or deeper than
// kMaxSkeletonLevels.
std::vector<Joint> OrderJoints(const Skeleton& skeleton, std::vector<std::string>* errors);
// Appends one skeleton container to the builder.
void WriteSkeleton(ChunkBuilder& out, const Skeleton& skeleton, std::vector<std::string>* errors);

// ---- retarget lists --------------------------------------------------------------

struct Retarget {
  uint32_t targetSignature = 0;   // the skeleton the animations were made for
  std::vector<int16_t> map;       // per node of the character: the animation node, or -1
};

struct RetargetList {
  uint32_t hashId = 0;
  std::vector<Retarget> retargets;
};

// Appends one retarget-list container to the builder.
void WriteRetargetList(ChunkBuilder& out, const RetargetList& list);
// The map from `character`'s nodes to `source`'s, matched by joint name.
std::vector<int16_t> MapByName(const Skeleton& character, const Skeleton& source, std::vector<std::string>* errors);

// ---- animations ------------------------------------------------------------------

struct NodeChannels {
  uint32_t properties = 0;
  // Rotation keys: angles (kPropRotAroundZ) or quaternions x, y, z, w; one
  // key when constant, else the animation's key count; none: no rotation.
  std::vector<uint16_t> rotAngles;
  std::vector<float> rotQuats;        // four values a key
  std::vector<float> trans;           // three values a key
  std::vector<float> scale;           // three values a key
};

struct MorphChannel {
  uint32_t id = 0;
  std::vector<uint8_t> keys;          // weight x 255
};

struct Animation {
  std::string name;                   // hashed case-sensitively
  uint32_t numKeys = 0;
  uint32_t hierarchySignature = 0;
  std::vector<NodeChannels> nodes;    // one container per node, in node order
  std::vector<uint16_t> rootRot;      // root heading per root key
  std::vector<float> rootTrans;       // three values a root key
  std::vector<MorphChannel> morphs;
  // Node indices before which a skipped 0x1001 chunk is written.
  std::vector<uint32_t> skippedBefore;
};

// Appends one animation container; errors when a channel holds the wrong
// number of keys, there are no keys or too many morph channels.
void WriteAnimation(ChunkBuilder& out, const Animation& anim, std::vector<std::string>* errors);

// ---- the test character ----------------------------------------------------------

// The shared skeleton every field character uses, named `name`.
Skeleton TestSkeleton(const std::string& name);
// The character's loops on that skeleton: "idle", "run" and "run_with_ball"
// (the clip the run row of the field characters' property table names).
std::vector<Animation> TestAnimations(const Skeleton& skeleton, std::vector<std::string>* errors);

// ---- rigs ------------------------------------------------------------------------

// A skeleton and one animation from a rig text (lines; '#' starts a comment):
//   skeleton <name>
//   joint <name> <parent, or - for the root> x y z     rest offset in the parent's frame
//   animation <name> <keys>                           30 keys a second
//   key <joint> <frame> [pos x y z] [rot ax ay az degrees] [scale s]
//   root <frame> x y z                                the root track (the motion it gives)
// Joint names are lower case (each is the node id of its lower-case hash).
// A channel any key of a joint sets is keyed on every frame, linear between
// the keys that set it and held before the first and after the last (a
// rotation's axis and angle are interpolated, so a key may turn a joint by a
// whole circle or more); a joint's unkeyed rotation is the identity, its
// unkeyed position its rest offset, and without scale keys it has no scale
// channel.  Root keys, when there are any, make a root track keyed on every
// frame the same way, without a turn; without them the clip has no root track.
// False, with a line of errors per fault, when the rig does not hold together.
bool BuildRig(const std::string& text, Skeleton* skeleton, Animation* anim, std::vector<std::string>* errors);

// The tool's command line.
int SanimMain(int argc, char** argv);

}  // namespace tools::sanim
