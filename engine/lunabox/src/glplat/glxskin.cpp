// Skin meshes, platform half: checking and building from the skin chunk,
// stitching the display lists, and each frame's software skinning and
// packet stamping.
#include "engine/lunabox/src/glplat/glxskin.h"

#include <cmath>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "sdk/os/os.h"

namespace {

// ---- reading the chunk --------------------------------------------------------------------------

tzMatrix4 ReadMatrix(const u8* p) {
  // Sixteen big-endian floats, 64 bytes, go into e in stored order; with the 4-byte key in front
  // they make the 68-byte bone record.
  tzMatrix4 m;
  for (int i = 0; i < 16; ++i) m.e[i] = tzReadBigF32(p + 4 * i);
  return m;
}

// ---- building -------------------------------------------------------------------------------------

void BoneMatrices(ShaderSkinMesh& mesh, const tzChunk* c, const char* name) {
  const u32 n = glxSkinRecords(c, GLX_SKIN_BONE_RECORD);
  for (u32 i = 0; i < n; ++i) {
    const u8* record = c->GetData() + i * GLX_SKIN_BONE_RECORD;
    const u32 key = tzReadBigU32(record);
    tzMatrix4 inverse;
    if (!tzInvertMatrix(inverse, ReadMatrix(record + 4))) {
      OSReport("%s: bone 0x%08X has a bind matrix without an inverse; it is skinned by the identity\n", name, key);
      inverse.SetIdentity();
    }
    // Add fails when the key is already there and hands back the existing entry, so the last
    // record of a repeated bone wins.
    GLSkinMatrixMap::Entry* existing = nullptr;
    if (!mesh.boneMatrices.Add(key, inverse, &existing) && existing != nullptr) existing->value = inverse;
  }
}

// The order of these maps carries meaning. AttachSkinData takes the first as the matrix table for
// software skinning and pairs the following ones with packets 0, 1, 2 and so on.
void BoneMap(ShaderSkinMesh& mesh, const tzChunk* c) {
  GLSkinBoneMap* map = mesh.AppendBoneMap();
  const u32 n = glxSkinRecords(c, GLX_SKIN_MAP_RECORD);
  for (u32 i = 0; i < n; ++i) {
    const u8* record = c->GetData() + i * GLX_SKIN_MAP_RECORD;
    GLSkinBoneMap::Entry* existing = nullptr;
    const u32 key = tzReadBigU32(record), slot = tzReadBigU32(record + 4);
    if (!map->Add(key, slot, &existing) && existing != nullptr) existing->value = slot;
  }
}

// The data is two counts, the ids, the delta counts, a total and then the delta records. With 2
// morphs the ids start at byte 8, the counts at 16, the total at 24 and the deltas at 28. The
// fixed arrays are not guarded here: glxCheckSkinChunk has already limited the number of morphs.
void Morphs(ShaderSkinMesh& mesh, const tzChunk* c) {
  const u8* data = c->GetData();
  const u32 morphs = tzReadBigU32(data);
  mesh.numMorphs = s32(morphs);
  mesh.numBaseVerts = s32(tzReadBigU32(data + 4));
  u32 ids[GL_SKIN_MAX_MORPHS] = {}, counts[GL_SKIN_MAX_MORPHS] = {};
  for (u32 m = 0; m < morphs; ++m) {
    ids[m] = tzReadBigU32(data + 8 + 4 * m);
    counts[m] = tzReadBigU32(data + 8 + 4 * (morphs + m));
  }
  mesh.SetMorphIDs(ids);
  mesh.SetMorphNumDeltas(counts);
  const u32 total = tzReadBigU32(data + 8 + 8 * morphs);
  if (total == 0) {
    mesh.SetMorphDeltas(0, nullptr);
    return;
  }
  // Deltas are converted to native order in a temporary array that is freed below, so the mesh
  // must not hold on to this pointer after SetMorphDeltas.
  MorphDelta* deltas = static_cast<MorphDelta*>(TZ_MALLOC(total * sizeof(MorphDelta), 8, true, "skin/delta staging"));
  const u8* from = data + 8 + 8 * morphs + 4;
  for (u32 d = 0; d < total; ++d) {
    const u8* record = from + d * GLX_SKIN_DELTA_RECORD;
    deltas[d].delta.Set(tzReadBigF32(record), tzReadBigF32(record + 4), tzReadBigF32(record + 8));
    deltas[d].index = static_cast<s32>(tzReadBigU32(record + 12));
  }
  mesh.SetMorphDeltas(s32(total), deltas);
  tzFree(deltas);
}

void SoftwareVertices(ShaderSkinMesh& mesh, const tzChunk* c) {
  const u32 n = glxSkinRecords(c, GLX_SKIN_VERTEX_RECORD);
  if (n == 0) return;
  SkinVertex* vertices = static_cast<SkinVertex*>(TZ_MALLOC(n * sizeof(SkinVertex), 8, false, "skin/vertices"));
  for (u32 v = 0; v < n; ++v) {
    const u8* record = c->GetData() + v * GLX_SKIN_VERTEX_RECORD;
    vertices[v].position.Set(tzReadBigF32(record), tzReadBigF32(record + 4), tzReadBigF32(record + 8));
    // The packed normal is single signed bytes, which have no byte order, so it is copied as it
    // stands.
    std::memcpy(vertices[v].packed_normal, record + 12, 4);
  }
  // The array is handed over rather than freed: from here on it belongs to the mesh.
  mesh.AdoptSoftwareVertices(s32(n), vertices);
}

void Pairs(ShaderSkinMesh& mesh, const tzChunk* c) {
  const u32 n = glxSkinRecords(c, GLX_SKIN_PAIR_RECORD);
  if (n == 0) {
    // An empty list is still appended, because a list's position picks its matrix. Dropping list 1
    // of 3 would skin list 2 with matrix 1.
    mesh.AppendSkinPairList(0, nullptr);
    return;
  }
  SkinPair* pairs = static_cast<SkinPair*>(TZ_MALLOC(n * sizeof(SkinPair), 8, false, "skin/pairs"));
  for (u32 i = 0; i < n; ++i) {
    const u8* record = c->GetData() + i * GLX_SKIN_PAIR_RECORD;
    pairs[i] = SkinPair{tzReadBigU16(record), tzReadBigU16(record + 2)};
  }
  mesh.AdoptSkinPairList(s32(n), pairs);
}

void Stitching(ShaderSkinMesh& mesh, const tzChunk* c, const char* name) {
  const u8* data = c->GetData();
  const u32 packets = tzReadBigU32(data);
  const u32 packet = tzReadBigU32(data + 4);
  // This cannot wrap below zero, since the check refuses stitching chunks shorter than the header.
  // What remains is one byte per vertex.
  u32 size = c->GetDataSize() - GLX_SKIN_STITCH_HEADER;
  // The display list is stitched for every vertex the packet draws.
  const glModel* model = mesh.pModel;
  // Only here are chunk and model compared; glxCheckSkinChunk never sees the model. A bad packet
  // is still recorded, but with size 0, and the mesh is built without refusing the file.
  if (size > 0 && (packet >= model->numPackets || size < model->packets[packet].numVertices)) {
    OSReport("%s: stitching of packet %u (%u bytes) does not cover the model's packet; it is not stitched\n", name,
             packet, size);
    size = 0;
  }
  mesh.AppendStitchingInfo(s32(packet), s32(packets), s32(size), data + GLX_SKIN_STITCH_HEADER);
}

// The software-skinned packets draw from the skinned buffers, which hold
// exactly the software vertices: an index past them would read beyond.
bool SoftwarePacketsFit(const ShaderSkinMesh& mesh) {
  // Without entries in the first bone map AttachSkinData skins nothing in software and leaves the
  // streams alone, so there is no limit to hold.
  const BoneMapList* first = mesh.FirstBoneMap();
  if (first == nullptr || first->boneMap.IsEmpty()) return true;
  for (u32 p = 0; p < mesh.pModel->numPackets; ++p) {
    const glModelPacket& packet = mesh.pModel->packets[p];
    // A packet with GLS_SolidOffset at 1 is the hardware-skinned kind; its streams are not
    // replaced, so its indices do not matter here.
    if (glGetRasterState(packet.state.raster, GLS_SolidOffset) == 1) continue;
    const u16* indices = dlGetIndices(packet.indexBuffer);
    for (u32 v = 0; v < packet.numVertices; ++v) {
      // A packet without an index list draws its vertices in order, so the running number is the
      // index. With 100 software vertices, index 99 passes and 100 refuses the mesh.
      const u32 index = indices != nullptr ? indices[v] : v;
      if (index >= u32(mesh.numSoftwareVerts)) {
        OSReport("glx_MakeSkinMesh: refused: packet %u draws vertex %u of %d software vertices\n", p, index,
                 mesh.numSoftwareVerts);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// ---- checking and building ----------------------------------------------------------------------------

GLSkinMesh* glx_MakeSkinMesh(const tzChunk* skin, glModel* model) {
  if (skin == nullptr || model == nullptr) {
    OSReport("glx_MakeSkinMesh: refused: no %s\n", skin == nullptr ? "skin chunk" : "model");
    return nullptr;
  }
  const char* name = "glx_MakeSkinMesh";
  // The readers below trust counts and offsets in the chunk, so this has to come before any of
  // them.
  if (!glxCheckSkinChunk(skin, name)) return nullptr;
  ShaderSkinMesh* mesh = new ShaderSkinMesh;
  // Set before the walk, because Stitching looks up the model's packets through it.
  mesh->pModel = model;
  glxForEachSkinChild(skin, [&](const tzChunk* c) {
    switch (c->GetType()) {
      case GLG_SKIN_BONE_MATRICES: BoneMatrices(*mesh, c, name); break;
      case GLG_SKIN_BONE_MAP: BoneMap(*mesh, c); break;
      case GLG_SKIN_MORPHS: Morphs(*mesh, c); break;
      case GLG_SKIN_VERTICES: SoftwareVertices(*mesh, c); break;
      case GLG_SKIN_PAIRS: Pairs(*mesh, c); break;
      case GLG_SKIN_STITCH: Stitching(*mesh, c, name); break;
      default: break;
    }
  });
  // Tested after the whole walk, since bone maps and vertices may come in any order, and before
  // StitchModel, so that a refused mesh leaves the model's display lists untouched.
  if (!SoftwarePacketsFit(*mesh)) {
    delete mesh;
    return nullptr;
  }
  mesh->StitchModel();
  return mesh;
}

void ShaderSkinMesh::StitchModel() {
  if (pModel == nullptr || stitchArray == nullptr) return;
  // The model and the stitching data each have their own packet count; the loop stops at the
  // smaller. Packets without stitching keep a null entry and are skipped.
  for (u32 p = 0; p < pModel->numPackets && s32(p) < numPackets; ++p) {
    const glModelPacket& packet = pModel->packets[p];
    if (glGetRasterState(packet.state.raster, GLS_SolidOffset) != 1 || stitchArray[p] == nullptr) continue;
    // False without a report when another mesh of the same model stitched it first.
    dlStitchMatrixSlots(&packet, stitchArray[p], packet.numVertices);
  }
}

// ---- software skinning ------------------------------------------------------------------------------------

void TempMatrixCopier::CopyMatrix(const u32& boneID, u32* index) {
  // The index is the matrix slot from the first bone map, which the check keeps below the map's
  // entry count, the size of the destination array.
  const tzMatrix4* pose = m_Mesh->GetPoseMatrix(boneID);
  if (pose != nullptr) {
    std::memcpy(&m_TempMatrices[*index], pose, sizeof(tzMatrix4));
  } else {
    // Not posed yet: the vertices stay where the bind pose put them.
    m_TempMatrices[*index].SetIdentity();
  }
}

// Works in two halves: first it blends the software vertices into freshly allocated frame buffers,
// then it stamps matrix, program and streams or bone data into the model's packets. The packets
// are changed in place, so meshes sharing a model overwrite each other's stamps.
void ShaderSkinMesh::AttachSkinData(u32 program, const tzMatrix4* world) {
  BoneMapList* first = FirstBoneMap();
  const u32 n = first != nullptr ? first->boneMap.CountElements() : 0;
  f32* positions = nullptr;
  f32* normals = nullptr;
  if (n > 0 && numSoftwareVerts > 0) {
    // Allocated on first use and kept for later frames; its size is the entry count of the first
    // bone map, which must therefore not grow afterwards.
    if (tempMatrices == nullptr)
      tempMatrices = static_cast<tzMatrix4*>(TZ_MALLOC(n * sizeof(tzMatrix4), 8, false, "skin/temp matrices"));
    const u32 bytes = u32(numSoftwareVerts) * 12;
    positions = static_cast<f32*>(glFrameAlloc(bytes, GLM_VertexData));
    normals = static_cast<f32*>(glFrameAlloc(bytes, GLM_VertexData));
    if (positions == nullptr || normals == nullptr) {
      OSReport("ShaderSkinMesh: no frame memory for %d skinned vertices; they are not drawn\n", numSoftwareVerts);
      // Positions and normals are used as a pair; if either is missing, both are dropped and the
      // skinning and stream changes below are skipped.
      positions = normals = nullptr;
    }
  }
  if (positions != nullptr) {
    const u32 bytes = u32(numSoftwareVerts) * 12;
    // Each weight list adds its share to what is already there, so the sums must start at zero. A
    // vertex that no pair names ends at the origin.
    std::memset(positions, 0, bytes);
    std::memset(normals, 0, bytes);
    TempMatrixCopier copier{tempMatrices, this};
    for (tzAVLTreeIterator<u32, u32> it(first->boneMap.GetRoot(), first->boneMap.GetHeight()); !it.Done(); it.Next())
      copier.CopyMatrix(it.Key(), &it.Value());

    u32 i = 0;
    SkinPairList* list = FirstSkinPairList();
    // The lists form a ring, so the walk ends on coming back to the first one; the test on l lets
    // the first pass through. The index i advances with the list and selects its matrix.
    for (u32 l = 0; list != nullptr && (l == 0 || list != FirstSkinPairList()); ++l, list = list->next, ++i) {
      if (i >= n) break;  // refused at load; a list without a matrix skins nothing
      const tzMatrix4& m = tempMatrices[i];
      for (u32 k = 0; k < list->num; ++k) {
        const SkinPair& pair = list->pairs[k];
        const u32 v = pair.vertexIndex;
        if (v >= u32(numSoftwareVerts)) continue;
        // The stored weight is a fraction of GL_SKIN_WEIGHT_ONE. If two bones move x to 2 and to 4
        // with half weight each, the sum goes 0, 1, 3.
        const f32 w = f32(pair.vertexWeight) / GL_SKIN_WEIGHT_ONE;
        // Morphed positions, when present, take the place of the stored ones; normals are read
        // from the stored vertices either way.
        const tzVector3& p = morphBuffer != nullptr ? morphBuffer[v] : softwareVertices[v].position;
        const s8* packed = softwareVertices[v].packed_normal;
        const f32 nx = f32(packed[0]) * GL_SKIN_NORMAL_SCALE, ny = f32(packed[1]) * GL_SKIN_NORMAL_SCALE,
                  nz = f32(packed[2]) * GL_SKIN_NORMAL_SCALE;
        f32* outP = positions + 3 * v;
        f32* outN = normals + 3 * v;
        for (int c = 0; c < 3; ++c) {
          // Points are row vectors: row 3 of the matrix is the translation, added to positions but
          // left out for normals. The blended normal is not brought back to unit length.
          const f32 tp = p.x * m.e2[0][c] + p.y * m.e2[1][c] + p.z * m.e2[2][c] + m.e2[3][c];
          const f32 tn = nx * m.e2[0][c] + ny * m.e2[1][c] + nz * m.e2[2][c];
          outP[c] = std::fma(w, tp, outP[c]);
          outN[c] = std::fma(w, tn, outN[c]);
        }
      }
    }
    // The graphics processor reads main memory, so the results must leave the CPU's data cache
    // before the packets are drawn.
    DCFlushRange(positions, bytes);
    DCFlushRange(normals, bytes);
  }

  u32 handle = glGetIdentityMatrix();
  if (world != nullptr) {
    handle = glAllocMatrix();
    if (handle == GL_MATRIX_INVALID) {
      OSReport("ShaderSkinMesh: no frame matrix for the world; drawn with the identity\n");
      handle = glGetIdentityMatrix();
    } else {
      glSetMatrix(handle, *world);
    }
  }

  if (pModel == nullptr) return;
  // The first map served the software vertices, so packet 0 starts with the second one.
  BoneMapList* cursor = first != nullptr ? first->next : nullptr;
  for (u32 p = 0; p < pModel->numPackets; ++p) {
    glModelPacket& packet = pModel->packets[p];
    packet.state.matrix = handle;
    if (program != GL_SKIN_KEEP_PROGRAM) packet.state.program = program;
    if (glGetRasterState(packet.state.raster, GLS_SolidOffset) == 1) {
      if (cursor != nullptr) {
        void* block = MakeUserData(&cursor->boneMap);
        if (block != nullptr) glUserAttach(block, &packet, false);
      }
    } else if (positions != nullptr) {
      // Only the streams the packet already has are replaced. Each element is three floats, 12
      // bytes, and the packet's own indices still apply, which is why SoftwarePacketsFit tested
      // them at load.
      if (packet.numStreams >= 1) packet.streams[0] = glModelStream{positions, GLStream_Position, 12};
      if (packet.numStreams >= 2) packet.streams[1] = glModelStream{normals, GLStream_Normal, 12};
    }
    // Advances for software-skinned packets too; otherwise later packets would get the bone map of
    // an earlier one.
    if (cursor != nullptr) cursor = cursor->next;
  }
}
