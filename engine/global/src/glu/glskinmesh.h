// Skin meshes: a model bound to a skeleton.  Each frame the mesh turns the
// node matrices of a pose accumulator into one skinning matrix per bone,
// blends the morph targets into the software-skinned vertex positions and
// hands everything to the platform half (glxskin.cpp), which skins the
// processor's vertices and stamps the model's packets for drawing.
//
// Meshes are built by the platform's skin builder (glx_MakeSkinMesh) from a
// model file's skin chunk and owned by whoever asked the inventory for one.
// The skin chunk is big-endian, so the builder gives the mesh native copies
// of its vertex and weight records; only the stitching bytes are read in
// place.  Main thread only: every mesh shares one morph buffer.
#pragma once

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class cPoseAccumulator;
class cSHierarchy;

// ---- constants ----------------------------------------------------------------------------

// Morph weights a mesh takes from its pose; a skin with more morphs is refused.
constexpr s32 GL_SKIN_MAX_MORPHS = 8;
// Entries of the shared morph buffer; a morphed skin with more software
// vertices is refused.
constexpr s32 GL_SKIN_MORPH_BUFFER_VERTS = 3072;
// Program value that leaves every packet's program as it is.
constexpr u32 GL_SKIN_KEEP_PROGRAM = 0xFFFFFFFFu;
// A bone-map slot value s is stored as register 3 x s - 96; the frame send
// adds 99, so slot k (0 to 8) lands in position matrix k + 1.
constexpr s32 GL_SKIN_REG_PER_SLOT = 3;
constexpr s32 GL_SKIN_REG_BIAS = 96;
// Bytes of one skin user-data record and of the count in front of them.
constexpr u32 GL_SKIN_USER_RECORD_BYTES = 52;
constexpr u32 GL_SKIN_USER_COUNT_BYTES = 4;
// A software vertex's packed normal component has 6 fractional bits.
constexpr f32 GL_SKIN_NORMAL_SCALE = 1.0f / 64.0f;
// Weights are fractions of this.
constexpr f32 GL_SKIN_WEIGHT_ONE = 65535.0f;

// ---- records ------------------------------------------------------------------------------

// A bone's stored matrix for replays.
struct GLSkinMeshMatrix {
  u32 boneID;
  tzMatrix4 matrix;
};

// A software vertex: position and a normal of three signed bytes (6
// fractional bits); the fourth byte is not read by skinning.
struct SkinVertex {
  tzVector3 position;
  s8 packed_normal[4];
};

// One vertex of a weight list and its weight (a fraction of 65535).
struct SkinPair {
  u16 vertexIndex;
  u16 vertexWeight;
};

// One morph delta: added, times the morph's weight, to vertex `index`.
struct MorphDelta {
  tzVector3 delta;
  s32 index;
};

static_assert(sizeof(SkinVertex) == 16 && sizeof(SkinPair) == 4 && sizeof(MorphDelta) == 16,
              "skin records keep the sizes of the skin chunk's records");

typedef tzAVLTree<u32, tzMatrix4> GLSkinMatrixMap;
typedef tzAVLTree<u32, u32> GLSkinBoneMap;

// One bone map: bone ID to matrix slot (or, for the first map, to an index
// into the software skinning's matrices).
struct BoneMapList {
  BoneMapList* next;
  GLSkinBoneMap boneMap;
};

// One weight list; pairs null when num is 0.
struct SkinPairList {
  SkinPairList* next;
  u32 num;
  SkinPair* pairs;
  bool owned;  // the mesh frees pairs (a native copy of the chunk's records)
};

// ---- tweaks ------------------------------------------------------------------------------------

// While set (development program only), morph weights come from tweakMorph.
extern bool tweakMorphEnable;
extern f32 tweakMorph[GL_SKIN_MAX_MORPHS];
// One buffer of morphed positions shared by every mesh with morphs; valid
// from a mesh's PrepareToRender until the next mesh's.
extern tzVector3 sharedMorphBuffer[GL_SKIN_MORPH_BUFFER_VERTS];

// ---- the interface --------------------------------------------------------------------------

class GLSkinMesh {
public:
  GLSkinMesh() = default;
  virtual ~GLSkinMesh() = default;
  GLSkinMesh(const GLSkinMesh&) = delete;
  GLSkinMesh& operator=(const GLSkinMesh&) = delete;

  // Once when the owner gets its pose accumulator.
  virtual void ConnectToPose(cPoseAccumulator* accumulator) = 0;
  // Each frame after the pose tree was evaluated: the skinning matrices and
  // morph weights of this frame.
  virtual void Pose(cPoseAccumulator* accumulator) = 0;
  // Each frame after Pose, before the model is attached to a view: blends the
  // morphs and prepares every packet with program (unless
  // GL_SKIN_KEEP_PROGRAM) and world (identity when null).
  virtual void PrepareToRender(u32 program, const tzMatrix4* world) = 0;
  // The bone's stored skinning matrix, null when it has none.
  virtual tzMatrix4* GetPoseMatrix(u32 boneID) = 0;
  // Every stored pose matrix in ascending bone ID into consecutive records
  // (the caller's array holds one per pose matrix).
  virtual void GetPoseMatrices(GLSkinMeshMatrix* out) = 0;
  // Stores each record's matrix for its bone when the mesh has that bone;
  // other records are ignored.
  virtual void SetPoseMatrices(int count, GLSkinMeshMatrix* in) = 0;

  glModel* pModel = nullptr;  // the skinned model; set by the builder
};

// ---- the one implementation ------------------------------------------------------------------

class ShaderSkinMesh : public GLSkinMesh {
public:
  // Empty: no model, no bones, no morphs, every weight 0.
  ShaderSkinMesh() = default;
  // Frees the owned arrays, the bone maps, the weight lists and both trees.
  ~ShaderSkinMesh() override;

  // ---- building (the skin builder, while it walks the skin chunk)

  // Replace the owned arrays with copies of numMorphs values.
  void SetMorphIDs(const u32* ids);
  void SetMorphNumDeltas(const u32* counts);
  // Replaces morphData with a copy of count deltas (virtual heap when it has room).
  void SetMorphDeltas(int count, const MorphDelta* deltas);
  // Takes count software vertices; the array must outlive the mesh
  // (AdoptSoftwareVertices hands ownership over instead).
  void SetSoftwareVertices(int count, const SkinVertex* vertices);
  // The same, and the mesh frees the array (tzFree) with itself.
  void AdoptSoftwareVertices(int count, SkinVertex* vertices);
  // Appends a weight list; the pairs must outlive the mesh (AdoptSkinPairList
  // hands ownership over instead).
  void AppendSkinPairList(int count, const SkinPair* pairs);
  void AdoptSkinPairList(int count, SkinPair* pairs);
  // First call: makes numPackets empty entries; then, when size > 0, the
  // packet's entry = data.  A packet outside the table is refused, reported.
  void AppendStitchingInfo(int packet, int numPackets, int size, const u8* data);
  // Appends an empty bone map and returns it for the builder to fill.
  GLSkinBoneMap* AppendBoneMap();

  // ---- per frame

  void ConnectToPose(cPoseAccumulator* accumulator) override;
  void Pose(cPoseAccumulator* accumulator) override;
  void PrepareToRender(u32 program, const tzMatrix4* world) override;
  // Pose from a skeleton and its node matrices (what Pose reads from an
  // accumulator): node i's ID selects the bone, morph weights from weights.
  void PoseFromNodes(const cSHierarchy* skeleton, const tzMatrix4* nodeMatrices, int numNodes,
                     const f32* weights, int numWeights);
  // Frame-memory skin user data of a bone map (count, then per entry in
  // ascending bone ID its register and transposed pose rows); null when
  // frame memory is exhausted.
  void* MakeUserData(GLSkinBoneMap* boneMap);

  // ---- pose access (replays)

  tzMatrix4* GetPoseMatrix(u32 boneID) override;
  void GetPoseMatrices(GLSkinMeshMatrix* out) override;
  void SetPoseMatrices(int count, GLSkinMeshMatrix* in) override;
  // Number of stored pose matrices (the size GetPoseMatrices needs).
  u32 GetNumPoseMatrices() const { return poseMatrices.CountElements(); }

  // ---- platform half (glxskin.cpp; bound at link time, the platform seam of glplat.h)

  // Called by PrepareToRender after the morphs: skins the software vertices
  // into frame memory and stamps every packet for this frame.
  void AttachSkinData(u32 program, const tzMatrix4* world);
  // Called once by the skin builder: writes the matrix slots into the
  // display lists of the skinned packets.
  void StitchModel();

  // ---- rings (the first entry, then next until it comes round)

  BoneMapList* FirstBoneMap() const { return boneMaps != nullptr ? boneMaps->next : nullptr; }
  SkinPairList* FirstSkinPairList() const { return skinPairs != nullptr ? skinPairs->next : nullptr; }

  GLSkinMatrixMap boneMatrices;     // bone ID -> inverse bind matrix
  GLSkinMatrixMap poseMatrices;     // bone ID -> current skinning matrix
  BoneMapList* boneMaps = nullptr;  // ring, points at the last map
  s32 numBaseVerts = 0;
  s32 numSoftwareVerts = 0;
  SkinVertex* softwareVertices = nullptr;
  tzVector3* tempNormals = nullptr;
  tzMatrix4* tempMatrices = nullptr;
  SkinPairList* skinPairs = nullptr;  // ring, points at the last list
  u8** stitchArray = nullptr;
  s32 numPackets = 0;
  s32 numMorphs = 0;
  u32* morphIDs = nullptr;
  u32* morphNumDeltas = nullptr;
  MorphDelta* morphData = nullptr;
  tzVector3* morphBuffer = nullptr;
  f32 morphWeights[GL_SKIN_MAX_MORPHS] = {};
  // Host additions: the number of deltas in morphData, and the blocks the
  // mesh owns because the chunk's records could not be used in place.
  s32 numMorphDeltas = 0;
  SkinVertex* ownedVertices = nullptr;

private:
  void BlendMorphs();
};
