// Skin meshes, platform half: the skin builder that turns a model file's
// skin chunk into a ShaderSkinMesh, the check that refuses skin chunks whose
// counts would overrun the mesh's fixed arrays, and (in glxskin.cpp) the
// per-frame software skinning and packet stamping of ShaderSkinMesh.  The GL
// utilities call glx_MakeSkinMesh and ShaderSkinMesh::AttachSkinData: hooks
// bound at link time (the platform seam, glplat.h).
//
// Skin chunks are big-endian: the builder converts every record it keeps
// into a native copy owned by the mesh.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/glu/glskinmesh.h"

// ---- record sizes of a skin chunk's children ----------------------------------------------------

constexpr u32 GLX_SKIN_BONE_RECORD = 68;      // bone key, then a 4 x 4 float matrix
constexpr u32 GLX_SKIN_MAP_RECORD = 8;        // bone key, matrix slot
constexpr u32 GLX_SKIN_VERTEX_RECORD = 16;    // position, packed normal
constexpr u32 GLX_SKIN_PAIR_RECORD = 4;       // vertex index, weight
constexpr u32 GLX_SKIN_DELTA_RECORD = 16;     // delta, vertex index
constexpr u32 GLX_SKIN_STITCH_HEADER = 8;     // number of packets, packet index
// Bones one hardware-skinned packet can name: position matrices 1 to 9.
constexpr u32 GLX_SKIN_MAX_PACKET_BONES = 9;

// ---- walking a skin chunk (the check and the builder) --------------------------------------------

// Calls visit(child) for every child of a skin container that has passed its check.
template <typename Visit>
void glxForEachSkinChild(const tzChunk* skin, Visit visit) {
  for (const tzChunk* c = skin->GetFirstChild(); reinterpret_cast<const u8*>(c) != skin->GetEnd(); c = c->GetNext())
    visit(c);
}
// Whole records of `bytes` bytes in a child's data.
inline u32 glxSkinRecords(const tzChunk* c, u32 bytes) { return c->GetDataSize() / bytes; }

// ---- the skin builder ---------------------------------------------------------------------------

// True when a skin container's children fit together and within the mesh's
// fixed arrays: whole records, at most 8 morphs, at most 3072 software
// vertices when it has morphs, deltas and pairs naming existing vertices,
// no more weight lists than the first bone map has matrices, first-map
// indices below its size, packet slots within position matrices 1 to 9.
// False, reported with name, at the first fault.  The model loader calls it
// for every skin it loads, so such files are refused whole.
bool glxCheckSkinChunk(const tzChunk* skin, const char* name);

// Builds a ShaderSkinMesh for the model from a stored skin container (the
// inventory's MakeSkinMesh): bone matrices inverted, one bone map per chunk,
// morphs, software vertices and weight lists copied into native records,
// stitching per packet, then StitchModel.  Null, reported, when either is
// missing or the chunk fails glxCheckSkinChunk.  The caller owns the mesh;
// the chunk must outlive it (the stitching is read in place).
GLSkinMesh* glx_MakeSkinMesh(const tzChunk* skin, glModel* model);

// ---- software skinning ----------------------------------------------------------------------------

// The visitor that fills a mesh's tempMatrices from its first bone map.
struct TempMatrixCopier {
  tzMatrix4* m_TempMatrices;
  ShaderSkinMesh* m_Mesh;

  // tempMatrices[*index] = the bone's pose matrix (the identity when the
  // bone has none yet).
  void CopyMatrix(const u32& boneID, u32* index);
};
