// Skin meshes, portable half: building, posing, morph blending, skin user
// data and the pose access of replays.
#include "engine/global/src/glu/glskinmesh.h"

#include <cmath>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "sdk/os/os.h"

// Holds a skin mesh's source data and turns a pose into what drawing needs. The setters copy,
// borrow or adopt their input, and the destructor frees only what the mesh owns. Pose passes an
// accumulator's matrices and morph weights to PoseFromNodes, which stores them in the mesh.
// PrepareToRender then blends the morphs and attaches the skin data, so posing has to come first.
// MakeUserData packs the stored pose matrices for one bone map, and the pose access methods read
// or overwrite them directly.
bool tweakMorphEnable = false;
f32 tweakMorph[GL_SKIN_MAX_MORPHS] = {};
// One buffer serves all meshes, so blended positions last only until the next morphed mesh is
// blended.
tzVector3 sharedMorphBuffer[GL_SKIN_MORPH_BUFFER_VERTS];

namespace {

// Morph deltas stay out of main memory when the virtual heap has this much
// to spare beyond them.
constexpr u32 kVirtualSlack = 256;

#if !TZ_RELEASE
// The rows are written out by hand and must stay in step with GL_SKIN_MAX_MORPHS; the last one
// needs at least eight weights.
const Tweakable morphTweaks[] = {
    {TWEAK_Title, nullptr, "Morph", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &tweakMorphEnable, "Enable", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &tweakMorph[0], "0", 0.0f, 1.0f, 0.2f, nullptr},
    {TWEAK_Float, &tweakMorph[1], "1", 0.0f, 1.0f, 0.2f, nullptr},
    {TWEAK_Float, &tweakMorph[2], "2", 0.0f, 1.0f, 0.2f, nullptr},
    {TWEAK_Float, &tweakMorph[3], "3", 0.0f, 1.0f, 0.2f, nullptr},
    {TWEAK_Float, &tweakMorph[4], "4", 0.0f, 1.0f, 0.2f, nullptr},
    {TWEAK_Float, &tweakMorph[5], "5", 0.0f, 1.0f, 0.2f, nullptr},
    {TWEAK_Float, &tweakMorph[6], "6", 0.0f, 1.0f, 0.2f, nullptr},
    {TWEAK_Float, &tweakMorph[7], "7", 0.0f, 1.0f, 0.2f, nullptr},
};

struct MorphTweakRegistration {
  MorphTweakRegistration() {
    TweakRegister(nullptr, morphTweaks, int(sizeof(morphTweaks) / sizeof(morphTweaks[0])), /*runtime=*/false);
  }
};
// Constructing this object registers the table during static initialisation, so TweakRegister must
// not depend on other files' static objects being ready.
const MorphTweakRegistration s_MorphTweakRegistration;
#endif

// Returns a tzMalloc block that the caller owns, or null when there is nothing to copy.
u32* CopyWords(const u32* from, s32 count) {
  if (count <= 0 || from == nullptr) return nullptr;
  u32* to = static_cast<u32*>(TZ_MALLOC(u32(count) * sizeof(u32), 8, false, "skin/morph words"));
  std::memcpy(to, from, u32(count) * sizeof(u32));
  return to;
}

}  // namespace

ShaderSkinMesh::~ShaderSkinMesh() {
  tzFree(morphIDs);
  tzFree(morphNumDeltas);
  tzFree(morphData);
  tzFree(tempNormals);
  tzFree(tempMatrices);
  tzFree(stitchArray);
  tzFree(ownedVertices);
  if (boneMaps != nullptr) {
    BoneMapList* map = boneMaps->next;
    // The list is a ring entered at its last node. Cutting the link from last to first gives the
    // walk an end: with A, B, C it starts at A and stops after C, and a single node is still
    // visited once.
    boneMaps->next = nullptr;
    while (map != nullptr) {
      BoneMapList* next = map->next;
      delete map;
      map = next;
    }
  }
  if (skinPairs != nullptr) {
    SkinPairList* list = skinPairs->next;
    skinPairs->next = nullptr;
    while (list != nullptr) {
      SkinPairList* next = list->next;
      // Borrowed pair arrays belong to whoever appended them; only adopted ones are freed.
      if (list->owned) tzFree(list->pairs);
      delete list;
      list = next;
    }
  }
}

// ---- building ------------------------------------------------------------------------------------

void ShaderSkinMesh::SetMorphIDs(const u32* ids) {
  tzFree(morphIDs);
  // numMorphs sets how many words are read, so it must be set before this call and before
  // SetMorphNumDeltas.
  morphIDs = CopyWords(ids, numMorphs);
}

void ShaderSkinMesh::SetMorphNumDeltas(const u32* counts) {
  tzFree(morphNumDeltas);
  // The counts cut morphData into consecutive runs, one per morph in order, which is how
  // BlendMorphs reads them.
  morphNumDeltas = CopyWords(counts, numMorphs);
}

void ShaderSkinMesh::SetMorphDeltas(int count, const MorphDelta* deltas) {
  // The old deltas are dropped even when the new input is empty, which leaves the mesh with none.
  tzFree(morphData);
  morphData = nullptr;
  numMorphDeltas = 0;
  if (count <= 0 || deltas == nullptr) return;
  const u32 bytes = u32(count) * sizeof(MorphDelta);
  morphData = static_cast<MorphDelta*>(tzVirtualLargestBlock() >= bytes + kVirtualSlack
                                           ? TZ_VIRTUAL_ALLOC(bytes, "skin/morph deltas")
                                           : TZ_MALLOC(bytes, 32, false, "skin/morph deltas"));
  std::memcpy(morphData, deltas, bytes);
  numMorphDeltas = count;
}

void ShaderSkinMesh::SetSoftwareVertices(int count, const SkinVertex* vertices) {
  // The vertices are borrowed, not copied, and must outlive their use by the mesh. A block adopted
  // earlier stays owned until the next adoption or the destructor.
  numSoftwareVerts = count;
  softwareVertices = const_cast<SkinVertex*>(vertices);
}

void ShaderSkinMesh::AdoptSoftwareVertices(int count, SkinVertex* vertices) {
  // The previous block is freed first, so the same block must not be adopted twice. The new one
  // must be a block that tzFree accepts.
  tzFree(ownedVertices);
  ownedVertices = vertices;
  SetSoftwareVertices(count, vertices);
}

void ShaderSkinMesh::AppendSkinPairList(int count, const SkinPair* pairs) {
  // A count of 0 or less still adds a node, with no pairs, so the list keeps one node per call.
  SkinPairList* list = new SkinPairList{nullptr, u32(count > 0 ? count : 0),
                                        count > 0 ? const_cast<SkinPair*>(pairs) : nullptr, false};
  if (skinPairs == nullptr) {
    list->next = list;
  } else {
    // skinPairs points at the last node and its next at the first. Appending C to A, B links C to
    // A and B to C, then makes C the entry, which keeps the order of the calls without a walk.
    list->next = skinPairs->next;
    skinPairs->next = list;
  }
  skinPairs = list;
}

void ShaderSkinMesh::AdoptSkinPairList(int count, SkinPair* pairs) {
  AppendSkinPairList(count, pairs);
  if (count > 0) {
    // The append has just made skinPairs the new node, so this marks the right one.
    skinPairs->owned = true;
  } else {
    // The empty node did not keep the pointer, so the block would otherwise be lost.
    tzFree(pairs);
  }
}

void ShaderSkinMesh::AppendStitchingInfo(int packet, int packets, int size, const u8* data) {
  // The first accepted call sizes the table; later calls are checked against that size and their
  // packets argument is ignored.
  if (stitchArray == nullptr) {
    if (packets <= 0) {
      OSReport("ShaderSkinMesh: stitching for %d packets refused\n", packets);
      return;
    }
    stitchArray = static_cast<u8**>(TZ_MALLOC(u32(packets) * sizeof(u8*), 8, false, "skin/stitching"));
    std::memset(stitchArray, 0, u32(packets) * sizeof(u8*));
    numPackets = packets;
  }
  if (packet < 0 || packet >= numPackets) {
    OSReport("ShaderSkinMesh: stitching of packet %d refused: the table has %d packets\n", packet, numPackets);
    return;
  }
  // Only the pointer is stored, so the data must outlive the mesh's use of it. A size of 0 or less
  // leaves the entry as it was.
  if (size > 0) stitchArray[packet] = const_cast<u8*>(data);
}

GLSkinBoneMap* ShaderSkinMesh::AppendBoneMap() {
  BoneMapList* map = new BoneMapList;
  if (boneMaps == nullptr) {
    map->next = map;
  } else {
    map->next = boneMaps->next;
    boneMaps->next = map;
  }
  boneMaps = map;
  // The map stays owned by the mesh; the caller only fills it in.
  return &map->boneMap;
}

// ---- posing --------------------------------------------------------------------------------------

void ShaderSkinMesh::ConnectToPose(cPoseAccumulator* accumulator) {}

void ShaderSkinMesh::Pose(cPoseAccumulator* accumulator) {
  if (accumulator == nullptr) {
    OSReport("ShaderSkinMesh::Pose: refused: no accumulator\n");
    return;
  }
  const int nodes = accumulator->GetNumNodes();
  f32 weights[GL_SKIN_MAX_MORPHS];
  for (int m = 0; m < GL_SKIN_MAX_MORPHS; ++m) weights[m] = accumulator->GetMorphWeight(u32(m));
  // Matrix 0 is asked for only when there are nodes; its address then serves as the start of the
  // whole array.
  PoseFromNodes(accumulator->GetBaseSHierarchy(), nodes > 0 ? &accumulator->GetNodeMatrix(0) : nullptr, nodes,
                weights, GL_SKIN_MAX_MORPHS);
}

void ShaderSkinMesh::PoseFromNodes(const cSHierarchy* skeleton, const tzMatrix4* nodeMatrices, int numNodes,
                                   const f32* weights, int numWeights) {
  for (int i = 0; i < numNodes && skeleton != nullptr && nodeMatrices != nullptr; ++i) {
    const u32 id = skeleton->GetNodeID(i);
    tzMatrix4* bone = nullptr;
    // Skeleton nodes without a bone in this skin have nothing to pose.
    if (!boneMatrices.Find(id, &bone)) continue;
    tzMatrix4 pose;
    tzMultMatrices(pose, *bone, nodeMatrices[i]);
    GLSkinMatrixMap::Entry* existing = nullptr;
    // Add does not replace an entry that exists, so from the second pose on the matrix is
    // overwritten in place. Entries are not removed here: a bone that this pose does not reach
    // keeps its previous matrix.
    if (!poseMatrices.Add(id, pose, &existing) && existing != nullptr) existing->value = pose;
  }
  // The loader refuses skins of more than eight morphs, so every morph has a weight.
  const int morphs = numMorphs < GL_SKIN_MAX_MORPHS ? numMorphs : GL_SKIN_MAX_MORPHS;
  // Morphs without a supplied weight are set to 0, so none keeps its weight from an earlier pose.
  for (int m = 0; m < morphs; ++m) morphWeights[m] = m < numWeights && weights != nullptr ? weights[m] : 0.0f;
#if !TZ_RELEASE
  if (tweakMorphEnable)
    for (int m = 0; m < morphs; ++m) morphWeights[m] = tweakMorph[m];
#endif
}

// ---- drawing -------------------------------------------------------------------------------------

void ShaderSkinMesh::PrepareToRender(u32 program, const tzMatrix4* world) {
  // Clearing comes before attaching, so no packet goes on with a pointer left from an earlier
  // draw.
  if (pModel != nullptr)
    for (u32 p = 0; p < pModel->numPackets; ++p) pModel->packets[p].userData = nullptr;
  // Blending runs first so that morphBuffer is settled, either filled or null, when the skin data
  // is attached.
  BlendMorphs();
  AttachSkinData(program, world);
}

void ShaderSkinMesh::BlendMorphs() {
  if (numMorphs == 0) {
    morphBuffer = nullptr;
    return;
  }
  // The builder refuses morphed skins that exceed the shared buffer.
  if (numSoftwareVerts > GL_SKIN_MORPH_BUFFER_VERTS || numMorphs > GL_SKIN_MAX_MORPHS) {
    OSReport("ShaderSkinMesh: morphs of %d vertices and %d targets refused\n", numSoftwareVerts, numMorphs);
    morphBuffer = nullptr;
    return;
  }
  morphBuffer = sharedMorphBuffer;
  // Each blend restarts from the unmorphed positions, so deltas do not pile up from one draw to
  // the next.
  for (s32 v = 0; v < numSoftwareVerts; ++v) morphBuffer[v] = softwareVertices[v].position;
  const MorphDelta* run = morphData;
  const MorphDelta* end = morphData + numMorphDeltas;
  for (s32 m = 0; m < numMorphs; ++m) {
    const u32 count = morphNumDeltas != nullptr ? morphNumDeltas[m] : 0;
    const f32 w = morphWeights[m];
    if (w > 0.0f) {
      // The second test stops at the end of morphData should the counts add up to more deltas than
      // are stored.
      for (u32 d = 0; d < count && run + d < end; ++d) {
        const MorphDelta& delta = run[d];
        if (delta.index < 0 || delta.index >= numSoftwareVerts) continue;
        tzVector3& p = morphBuffer[delta.index];
        // A weight of 0.5 and a delta of 2 move a coordinate from 1 to 2. Several morphs may touch
        // the same vertex, and their shares add up.
        p.x = std::fma(w, delta.delta.x, p.x);
        p.y = std::fma(w, delta.delta.y, p.y);
        p.z = std::fma(w, delta.delta.z, p.z);
      }
    }
    // The run is skipped even when its weight is not above 0. With counts 3 and 2 and weights 0
    // and 0.5, the second morph must still start at delta 3.
    run += count;
  }
}

void* ShaderSkinMesh::MakeUserData(GLSkinBoneMap* boneMap) {
  // A null or empty map still yields a block, whose count of 0 tells it apart from the null
  // returned when allocation fails.
  const u32 n = boneMap != nullptr ? boneMap->CountElements() : 0;
  void* block = glUserAlloc(GLUD_Skin, GL_SKIN_USER_COUNT_BYTES + GL_SKIN_USER_RECORD_BYTES * n, false);
  if (block == nullptr) return nullptr;
  u8* payload = static_cast<u8*>(glUserGetData(block));
  std::memcpy(payload, &n, sizeof(n));
  GLSkinUserData* records = reinterpret_cast<GLSkinUserData*>(payload + GL_SKIN_USER_COUNT_BYTES);
  if (n == 0) return block;
  u32 i = 0;
  // Records follow ascending bone ID, not register order, so each carries its own register.
  for (tzAVLTreeIterator<u32, u32> it(boneMap->GetRoot(), boneMap->GetHeight()); !it.Done(); it.Next(), ++i) {
    GLSkinUserData record;
    record.reg = GL_SKIN_REG_PER_SLOT * s32(it.Value()) - GL_SKIN_REG_BIAS;
    // A bone the pose never reached is drawn at its bind position: the
    // identity skinning matrix, rather than whatever the frame memory held.
    tzMatrix4 identity;
    identity.SetIdentity();
    const tzMatrix4* pose = GetPoseMatrix(it.Key());
    const tzMatrix4& m = pose != nullptr ? *pose : identity;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) record.mat[r * 4 + c] = m.e2[c][r];
    std::memcpy(&records[i], &record, sizeof(record));
  }
  return block;
}

// ---- pose access ---------------------------------------------------------------------------------

tzMatrix4* ShaderSkinMesh::GetPoseMatrix(u32 boneID) {
  tzMatrix4* m = nullptr;
  return poseMatrices.Find(boneID, &m) ? m : nullptr;
}

void ShaderSkinMesh::GetPoseMatrices(GLSkinMeshMatrix* out) {
  if (out == nullptr || poseMatrices.IsEmpty()) return;
  u32 i = 0;
  for (tzAVLTreeIterator<u32, tzMatrix4> it(poseMatrices.GetRoot(), poseMatrices.GetHeight()); !it.Done();
       it.Next(), ++i)
    out[i] = GLSkinMeshMatrix{it.Key(), it.Value()};
}

void ShaderSkinMesh::SetPoseMatrices(int count, GLSkinMeshMatrix* in) {
  for (int i = 0; i < count && in != nullptr; ++i) {
    if (!boneMatrices.Find(in[i].boneID)) continue;
    GLSkinMatrixMap::Entry* existing = nullptr;
    if (!poseMatrices.Add(in[i].boneID, in[i].matrix, &existing) && existing != nullptr)
      existing->value = in[i].matrix;
  }
}
