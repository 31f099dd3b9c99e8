// The model loader's second pass: copies a checked ".glg" file's data into
// resource memory as native records, registers what it holds with the
// inventory and compiles the packets' display lists.  Every offset it turns
// into an address was proven to fit by glxCheckModelFile.
#include "engine/lunabox/src/glplat/glxmodel.h"

#include <cstdio>
#include <cstring>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/math/scalar.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "sdk/os/os.h"

namespace {

// Read by ModelFileLoad::Models at the moment a model would be registered. It belongs to no single
// load: it stays as set until glSetIgnoreDuplicateModels changes it.
bool s_IgnoreDuplicateModels = false;

// The alpha reference of packets whose diffuse texture has one alpha bit.
constexpr u32 kAlphaTestRef = 64;

// Leaves the data cache alone. The vertex copy made with it is still rewritten by Patch, which
// flushes the whole block once at its end.
void* Copy(const void* from, u32 bytes, eGLMemory kind) {
  void* to = glplatResourceAlloc(bytes, kind);
  std::memcpy(to, from, bytes);
  return to;
}

// Compares exactly, with no tolerance: a matrix that is off by rounding counts as a real placement
// and gets a handle of its own.
bool IsIdentity(const tzMatrix4& m) {
  for (u32 r = 0; r < 4; ++r)
    for (u32 c = 0; c < 4; ++c)
      if (m.e2[r][c] != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}

// Swaps the words of one vertex's element from the file's bytes into the
// copy.  Reading from the untouched file makes a second visit of a shared
// vertex harmless.
void SwapElement(const u8* from, u8* to, u32 bytes, u32 word) {
  // A 12-byte position with 4-byte words fills to[0..3] from from[3..0], then to[4..7] from
  // from[7..4], and so on. The bound on b + k keeps the writes inside the element.
  for (u32 b = 0; b < bytes; b += word)
    for (u32 k = 0; k < word && b + k < bytes; ++k) to[b + k] = from[b + word - 1 - k];
}

// One object serves all groups of a file. Group resets the chunk copies for each group, while
// m_HasSkin and m_LastModels carry over to the next one.
class ModelFileLoad {
public:
  ModelFileLoad(const char* name, unsigned long* outCount) : m_Name(name), m_OutCount(outCount) {}

  void Group(const tzChunk* group);
  // The models of the last group that had a models chunk; null when no group had one.
  glModel* Result() const { return m_LastModels; }

private:
  void Models(const tzChunk* chunk);
  void Skin(const tzChunk* chunk);
  void TextureAnim(const tzChunk* chunk);
  void VertexAnim(const tzChunk* chunk);
  void MaterialList(const tzChunk* chunk);
  void CopyData();
  void Patch();
  void AdjustAlpha(glModelPacket& packet);
  u32 MatrixHandle(u32 offset);
  void MakeDisplayLists();

  const char* m_Name;
  unsigned long* m_OutCount;
  // Set by Skin and not cleared between groups, so once a skin has been met, MakeDisplayLists
  // treats the packets of later groups as possibly skinned too.
  bool m_HasSkin = false;
  glModel* m_LastModels = nullptr;
  // The group being loaded: its chunks and their copies.
  GLXGroupChunks m_Chunks = {};
  glModel* m_Models = nullptr;
  glModelPacket* m_Packets = nullptr;
  glModelStream* m_Streams = nullptr;
  u8* m_Vertices = nullptr;
  u16* m_Indices = nullptr;
  GLMatrix* m_Matrices = nullptr;
  // The handle of each matrix record, made when a packet first names it (0: not yet).
  u32* m_MatrixHandles = nullptr;
};

// The order matters: the copies must exist before the walk takes addresses in them, Patch needs
// the raw indices, and MakeDisplayLists then replaces those indices with compiled lists.
void ModelFileLoad::Group(const tzChunk* group) {
  // The result needs no test, because glxCheckModelFile makes the same call on each group and
  // refuses the file when it fails.
  glx_CollectGroup(group, m_Chunks, m_Name);
  // Cleared so that a group lacking one kind of chunk sees null here and not the previous group's
  // copy.
  m_Models = nullptr;
  m_Packets = nullptr;
  m_Streams = nullptr;
  m_Vertices = nullptr;
  m_Indices = nullptr;
  m_Matrices = nullptr;
  CopyData();
  for (const tzChunk* c = group->GetFirstChild(); reinterpret_cast<const u8*>(c) != group->GetEnd(); c = c->GetNext()) {
    switch (c->GetType()) {
      case GLG_MODELS: Models(c); break;
      case GLG_SKIN: Skin(c); break;
      case GLG_TEXTURE_ANIM: TextureAnim(c); break;
      case GLG_MATERIAL_LIST: MaterialList(c); break;
      default: break;
    }
  }
  Patch();
  // The table only serves MatrixHandle during Patch; the handles themselves live on in the
  // packets' state.
  tzFree(m_MatrixHandles);
  m_MatrixHandles = nullptr;
  MakeDisplayLists();
  // Vertex animations attach to a model of this group too, so they wait
  // until its packets are patched.
  for (const tzChunk* c = group->GetFirstChild(); reinterpret_cast<const u8*>(c) != group->GetEnd(); c = c->GetNext())
    if (c->GetType() == GLG_VERTEX_ANIM) VertexAnim(c);
}

// Packets, streams, vertex, index and matrix data become copies first, so
// models registered during the walk already point at their final records.
void ModelFileLoad::CopyData() {
  const GLXGroupChunks& g = m_Chunks;
  // Native records are larger than the file's, so the block is sized by record count and not by
  // chunk size. Packets and streams stay unfilled until Patch.
  if (g.packets != nullptr)
    m_Packets = static_cast<glModelPacket*>(glplatResourceAlloc(g.numPackets * sizeof(glModelPacket), GLM_Header));
  if (g.streams != nullptr)
    m_Streams = static_cast<glModelStream*>(glplatResourceAlloc(g.numStreams * sizeof(glModelStream), GLM_Header));
  if (g.vertices != nullptr) {
    // Raw first; the words the streams read are swapped when they are patched.
    m_Vertices = static_cast<u8*>(Copy(g.vertices->GetData(), g.vertices->GetDataSize(), GLM_VertexData));
  }
  if (g.indices != nullptr) {
    const u32 count = g.indices->GetDataSize() / GLG_INDEX_BYTES;
    m_Indices = static_cast<u16*>(glplatResourceAlloc(g.indices->GetDataSize(), GLM_IndexData));
    // Indices are swapped here in one go, since all of them are 16-bit words. Vertex data has to
    // wait until the streams tell its word sizes.
    for (u32 i = 0; i < count; ++i) m_Indices[i] = tzReadBigU16(g.indices->GetData() + i * GLG_INDEX_BYTES);
    DCFlushRange(m_Indices, g.indices->GetDataSize());
  }
  if (g.matrices != nullptr && g.numMatrices > 0) {
    // The block is sized with the file's 64 bytes per record but indexed as GLMatrix, so a
    // GLMatrix must not be larger than that.
    m_Matrices = static_cast<GLMatrix*>(glplatResourceAlloc(g.numMatrices * GLG_MATRIX_BYTES, GLM_Matrix));
    for (u32 m = 0; m < g.numMatrices; ++m) {
      tzMatrix4 matrix;
      // Element e of matrix m lies at byte m * 64 + 4 * e: element 2 of matrix 1 is read from byte
      // 72.
      for (u32 e = 0; e < 16; ++e) matrix.e[e] = tzReadBigF32(g.matrices->GetData() + m * GLG_MATRIX_BYTES + 4 * e);
      m_Matrices[m].Set(matrix);
    }
    m_MatrixHandles = static_cast<u32*>(TZ_MALLOC(g.numMatrices * sizeof(u32), 4, false, "model matrix handles"));
    // Zero is the mark MatrixHandle tests for a record without a handle, so the table has to be
    // cleared before Patch runs.
    for (u32 m = 0; m < g.numMatrices; ++m) m_MatrixHandles[m] = 0;
  }
}

void ModelFileLoad::Models(const tzChunk* chunk) {
  const u32 count = m_Chunks.numModels;
  m_Models = static_cast<glModel*>(glplatResourceAlloc(count * sizeof(glModel), GLM_Header));
  // Result and count are set together and overwritten by a later group that has models, so the
  // pair handed to the caller belongs to the same group.
  m_LastModels = m_Models;
  if (m_OutCount != nullptr) *m_OutCount = count;
  for (u32 m = 0; m < count; ++m) {
    const u8* record = chunk->GetData() + m * GL_MODEL_RECORD_BYTES;
    glModel& model = m_Models[m];
    model.numPackets = tzReadBigU32(record);
    model.id = tzReadBigU32(record + 4);
    model.pad = tzReadBigU32(record + 8);
    // The file holds a byte offset counted in its own 74-byte records. Dividing turns it into an
    // index that also fits the wider native array: offset 148 is packet 2.
    model.packets = m_Packets != nullptr ? m_Packets + tzReadBigU32(record + 12) / GL_PACKET_RECORD_BYTES : nullptr;
    // Only the registration is skipped. The record is already filled, gets its packets patched and
    // compiled like the others, and can still be the model returned.
    if (s_IgnoreDuplicateModels && glInventory.GetModel(model.id) != nullptr) continue;
    glInventory.AddModel(model.id, &model);
  }
}

void ModelFileLoad::Skin(const tzChunk* chunk) {
  // GetSize leaves out the chunk's header, which the copy needs because the inventory is handed a
  // complete chunk.
  const u32 bytes = chunk->GetSize() + TZ_CHUNK_HEADER_BYTES;
  // With a copy of 1000 bytes the largest free virtual block must have at least 1264; otherwise
  // the copy comes from the ordinary heap on a 32-byte boundary.
  void* copy = tzVirtualLargestBlock() >= bytes + GLX_SKIN_VIRTUAL_SLACK ? TZ_VIRTUAL_ALLOC(bytes, "skin chunk")
                                                                          : TZ_MALLOC(bytes, 32, false, "skin chunk");
  std::memcpy(copy, chunk, bytes);
  // Set before the inventory answers, so the packets get their matrix-slot streams even when this
  // copy of the skin is dropped as a duplicate.
  m_HasSkin = true;
  // A skin is filed under the first model of its group. Index 0 exists because the check refuses a
  // skin that precedes the models chunk or follows an empty one.
  const u32 hash = m_Models[0].id;
  // The inventory keeps the first skin of a hash; a second one would be lost.
  if (glInventory.AddSkinData(hash, static_cast<tzChunk*>(copy)) == 0) {
    OSReport("%s: the skin of model 0x%08X is already held; this one is dropped\n", m_Name, hash);
    tzFree(copy);
  }
}

void ModelFileLoad::TextureAnim(const tzChunk* chunk) {
  const u8* data = chunk->GetData();
  const u32 hash = tzReadBigU32(data);
  // Looked up before anything is allocated, so a duplicate costs nothing to skip and the animation
  // held first stays.
  if (glInventory.GetTextureAnim(hash) != nullptr) {
    tDebugPrintManager::Print(DC_LOADER, "skipping duplicate texanim 0x%08X\n", hash);
    OSReport("%s: skipping duplicate texanim 0x%08X\n", m_Name, hash);
    return;
  }
  const s32 count = static_cast<s32>(tzReadBigU32(data + 4));
  GLTextureAnim* anim = new GLTextureAnim;
  anim->m_uHashID = hash;
  // The count goes in ahead of the frame and the entries, since the frame is wrapped into the
  // animation's own range.
  anim->SetNumTextures(count);
  // The cast cannot give an unknown mode: the check refused values above GLAnimMode_Hold.
  anim->m_ePlayMode = static_cast<eGLTexAnimMode>(tzReadBigU32(data + 8));
  // The file's frame is a float; out of range or not a number it still
  // gives a frame (the animation wraps it into its own).
  anim->SetFrame(tzTruncateToInt(tzReadBigF32(data + 12)));
  for (s32 i = 0; i < count; ++i) {
    // Entries follow the 16-byte header at 8 bytes each, a texture word and then a float: entry 2
    // starts at byte 32.
    const u8* entry = data + GLG_TEXTURE_ANIM_HEADER + i * GLG_TEXTURE_ANIM_ENTRY;
    anim->SetTexture(i, GLAnimTex{tzReadBigU32(entry), tzReadBigF32(entry + 4)});
  }
  // Zero means the inventory did not take the animation, so it is still owned here and must be
  // deleted.
  if (glInventory.AddTextureAnim(hash, anim) == 0) delete anim;
}

void ModelFileLoad::VertexAnim(const tzChunk* chunk) {
  const u8* data = chunk->GetData();
  const u32 hash = tzReadBigU32(data);
  const u32 frames = tzReadBigU32(data + 4);
  const u32 vertices = tzReadBigU32(data + 8);
  // The lookup goes through the inventory, so the model may also come from an earlier load. Null
  // is accepted: the vertex test is skipped and the animation is registered without a model.
  glModel* model = glInventory.GetModel(hash);
  // The animation's frames stand in for the model's position stream, so
  // they must hold every vertex the model's packets draw.
  if (model != nullptr) {
    for (u32 p = 0; p < model->numPackets; ++p) {
      const glModelPacket& packet = model->packets[p];
      // By now MakeDisplayLists may have replaced the packet's raw indices with a compiled list,
      // so they are fetched through dlGetIndices. Null means the vertices are drawn in order, from
      // 0.
      const u16* indices = dlGetIndices(packet.indexBuffer);
      for (u32 v = 0; v < packet.numVertices; ++v) {
        const u32 index = indices != nullptr ? indices[v] : v;
        // With 100 vertices per frame the highest index allowed is 99. One bad index drops the
        // animation alone; the models already registered stay.
        if (index >= vertices) {
          OSReport("%s: refused: vertex animation 0x%08X holds %u vertices, its model draws vertex %u\n", m_Name,
                   hash, vertices, index);
          return;
        }
      }
    }
  }
  // The check bounded frames * vertices by the payload divided by 12, so neither this product nor
  // its size in bytes can overflow 32 bits. Ten frames of 24 vertices make 720 floats, 2880 bytes.
  const u32 floats = frames * vertices * 3;
  f32* positions = static_cast<f32*>(glplatResourceAlloc(floats * sizeof(f32), GLM_VertexData));
  for (u32 i = 0; i < floats; ++i) positions[i] = tzReadBigF32(data + GLG_VERTEX_ANIM_HEADER + 4 * i);
  DCFlushRange(positions, floats * sizeof(f32));

  GLVertexAnim* anim = new GLVertexAnim;
  anim->m_uHashID = hash;
  anim->m_nNumFrames = static_cast<s32>(frames);
  anim->m_nNumVertices = static_cast<s32>(vertices);
  // The rate is stored as a whole number and converted by value, unlike the positions, whose bits
  // are already floats.
  anim->m_fFrameRate = static_cast<f32>(tzReadBigU32(data + 12));
  // Relies on tzVector3 being exactly three consecutive floats.
  anim->m_pVertices = reinterpret_cast<tzVector3*>(positions);
  anim->m_pModel = model;
  anim->Reset();
  if (glInventory.AddVertexAnim(hash, anim) == 0) delete anim;
}

void ModelFileLoad::MaterialList(const tzChunk* chunk) {
  const u8* data = chunk->GetData();
  const u32 hash = tzReadBigU32(data);
  const u32 count = tzReadBigU32(data + 4);
  // The extra byte keeps the request above zero when the list has no entries.
  GLMaterialEntry* entries = static_cast<GLMaterialEntry*>(tzMalloc(count * sizeof(GLMaterialEntry) + 1));
  for (u32 i = 0; i < count; ++i) {
    // Entries of three words follow the 8-byte header: entry 5 starts at byte 68.
    const u8* entry = data + GLG_MATERIAL_LIST_HEADER + i * GLG_MATERIAL_ENTRY;
    entries[i] = GLMaterialEntry{tzReadBigU32(entry), tzReadBigU32(entry + 4), tzReadBigU32(entry + 8)};
  }
  GLMaterialList* list = new GLMaterialList;
  list->m_uHashID = hash;
  list->SetMaterials(static_cast<int>(count), entries);
  tzFree(entries);
  if (glInventory.AddMaterialList(hash, list) == 0) delete list;
}

// The packet's own placement: identities share the identity's handle (the
// frame send skips the product for it); any other record gets one handle,
// living as long as the model, however many packets name it.
u32 ModelFileLoad::MatrixHandle(u32 offset) {
  // Without a matrix chunk the check let only offset 0 through, which then means no placement at
  // all.
  if (m_Matrices == nullptr) return GL_MATRIX_IDENTITY;
  // The offset counts bytes in the matrix chunk: 128 is record 2.
  const u32 record = offset / GLG_MATRIX_BYTES;
  if (m_MatrixHandles[record] != 0) return m_MatrixHandles[record];
  tzMatrix4 matrix;
  m_Matrices[record].Get(matrix);
  u32 handle = GL_MATRIX_IDENTITY;
  if (!IsIdentity(matrix)) {
    handle = gl_AddResourceMatrix(&m_Matrices[record]);
    if (handle == GL_MATRIX_INVALID) {
      OSReport("%s: packet matrix at byte 0x%x has no handle; its packets draw untransformed\n", m_Name, offset);
      handle = GL_MATRIX_IDENTITY;
    }
  }
  m_MatrixHandles[record] = handle;
  return handle;
}

void ModelFileLoad::AdjustAlpha(glModelPacket& packet) {
  u32& raster = packet.state.raster;
  const u32 diffuse = packet.state.texture[GLTT_Diffuse];
  // A packet that already blends, or has no diffuse texture, keeps the state its file gave it. The
  // same goes for a texture that fails to load.
  if (glGetRasterState(raster, GLS_AlphaBlend) != GLB_None || diffuse == GL_HANDLE_NONE) return;
  if (!glTextureLoad(diffuse)) return;
  // The query names no texture: it answers for the one glTextureLoad has just selected, so the two
  // calls must stay together. Component 3 is alpha.
  const u32 bits = glTextureGetNumBits(3);
  // One alpha bit only says on or off, so the alpha test cuts the shape out and depth writes stay
  // as they were. With no alpha bits neither branch runs.
  if (bits == 1) {
    glSetRasterState(raster, GLS_AlphaBlend, GLB_None);
    glSetRasterState(raster, GLS_AlphaTest, GLA_Greater);
    glSetRasterState(raster, GLS_AlphaTestRef, kAlphaTestRef);
  } else if (bits > 1) {
    // Finer alpha is blended. The test against 0 drops only fully transparent pixels, and depth
    // writes go off so that translucent surfaces do not hide what is drawn behind them later.
    glSetRasterState(raster, GLS_AlphaBlend, GLB_Standard);
    glSetRasterState(raster, GLS_AlphaTest, GLA_Greater);
    glSetRasterState(raster, GLS_AlphaTestRef, 0);
    glSetRasterState(raster, GLS_DepthWrite, 0);
  }
}

// Streams are filled before packets, because the packet loop reads each stream's kind and stride
// from the native records to find the words to swap.
void ModelFileLoad::Patch() {
  const GLXGroupChunks& g = m_Chunks;
  for (u32 s = 0; s < g.numStreams; ++s) {
    const u8* record = g.streams->GetData() + s * GL_STREAM_RECORD_BYTES;
    // A file offset becomes an address in the copy, not in the file, whose memory may be released
    // after the load.
    m_Streams[s].address = m_Vertices != nullptr ? m_Vertices + tzReadBigU32(record) : nullptr;
    m_Streams[s].id = record[4];
    m_Streams[s].stride = record[5];
  }
  for (u32 p = 0; p < g.numPackets; ++p) {
    const u8* record = g.packets->GetData() + p * GL_PACKET_RECORD_BYTES;
    glModelPacket& packet = m_Packets[p];
    packet.userData = nullptr;
    const u32 indexOffset = tzReadBigU32(record + GLG_PACKET_INDEX);
    // The byte offset is halved to count 16-bit indices: byte 12 is index 6. Zero marks a packet
    // without indices.
    packet.indexBuffer = m_Indices != nullptr ? reinterpret_cast<uintptr_t>(m_Indices + indexOffset / GLG_INDEX_BYTES) : 0;
    packet.numVertices = tzReadBigU16(record + GLG_PACKET_NUM_VERTICES);
    packet.primType = record[GLG_PACKET_PRIMITIVE];
    packet.numStreams = record[GLG_PACKET_NUM_STREAMS];
    const u32 streamOffset = tzReadBigU32(record + GLG_PACKET_STREAMS);
    packet.streams = m_Streams != nullptr ? m_Streams + streamOffset / GL_STREAM_RECORD_BYTES : nullptr;
    gl_ReadStateBundle(record + GLG_PACKET_STATE, packet.state);
    // Must come after gl_ReadStateBundle: the matrix word lies within the state bytes and is a
    // file offset there, which the handle has to replace.
    packet.state.matrix = MatrixHandle(tzReadBigU32(record + GLG_PACKET_MATRIX));
    packet.materialset = tzReadBigU32(record + GLG_PACKET_MATERIAL_SET);
    if (tzReadBigU32(record + GLG_PACKET_USER_DATA) != 0)
      OSReport("%s: packet %u carries a user-data word; files hold none, it is ignored\n", m_Name, p);
    // Needs the finished raster state and texture handles, and runs before the packet is handed to
    // the display list compiler.
    AdjustAlpha(packet);

    // The words this packet's streams read come into the host's order.
    const u8* fileVertices = g.vertices != nullptr ? g.vertices->GetData() : nullptr;
    const u16* indices = dlGetIndices(packet.indexBuffer);
    for (u32 s = 0; s < packet.numStreams; ++s) {
      const glModelStream& stream = packet.streams[s];
      const u32 word = glxStreamWordBytes(stream.id);
      // Single bytes have no order to change, and the 0 of GLStream_Indices marks a kind that has
      // nothing in the vertex data.
      if (word <= 1) continue;
      // Read from the file again because the native stream now holds an address, while the swap
      // needs one offset valid in both the file and the copy.
      const u32 base = tzReadBigU32(g.streams->GetData() + (streamOffset / GL_STREAM_RECORD_BYTES + s) * GL_STREAM_RECORD_BYTES);
      // The element is what the kind reads per vertex. A larger stride leaves gaps between
      // elements, and this stream does not touch them.
      const u32 element = static_cast<u32>(gl_stream_stride[stream.id]);
      // Only vertices that packets draw are swapped; the rest of the copy stays in the file's byte
      // order.
      for (u32 v = 0; v < packet.numVertices; ++v) {
        // With base 0x100 and stride 12, index 5 lies at byte 0x13C.
        const u32 at = base + (indices != nullptr ? indices[v] : v) * stream.stride;
        SwapElement(fileVertices + at, m_Vertices + at, element, word);
      }
    }
  }
  // One flush after all packets, since several of them may write into the same part of the block.
  if (m_Vertices != nullptr) DCFlushRange(m_Vertices, g.vertices->GetDataSize());
}

void ModelFileLoad::MakeDisplayLists() {
  // Packets are reached through their models, so a group without models keeps its raw index lists.
  if (m_Models == nullptr) return;
  for (u32 m = 0; m < m_Chunks.numModels; ++m) {
    glModel& model = m_Models[m];
    for (u32 p = 0; p < model.numPackets; ++p) {
      glModelPacket& packet = model.packets[p];
      // Only packets whose solid offset is 1 get a matrix-slot stream, and only once this file has
      // shown a skin.
      if (m_HasSkin && glGetRasterState(packet.state.raster, GLS_SolidOffset) == 1) {
        bool hasSlot = false;
        for (u32 s = 0; s < packet.numStreams; ++s) hasSlot |= packet.streams[s].id == GLStream_Indices;
        // A packet shared by two models gets its matrix-slot stream once.
        if (!hasSlot && packet.numStreams < 0xFF) {
          // The descriptors move to a new array because the record after this packet's last one
          // may belong to another packet. The limit of 0xFF keeps the one-byte stream count from
          // wrapping to 0.
          glModelStream* streams = static_cast<glModelStream*>(
              glplatResourceAlloc((packet.numStreams + 1u) * sizeof(glModelStream), GLM_Header));
          for (u32 s = 0; s < packet.numStreams; ++s) streams[s] = packet.streams[s];
          // The address is null because matrix slots have no vertex data; they travel in the
          // display list. The stream must therefore be in place before the list is compiled below.
          streams[packet.numStreams] = glModelStream{nullptr, GLStream_Indices, 1};
          packet.streams = streams;
          ++packet.numStreams;
        }
      }
      // From here on indexBuffer holds the compiled list in place of the raw indices. Packets
      // without indices are left as they are.
      if (packet.indexBuffer != 0) packet.indexBuffer = dlMakeDisplayList(&packet, true);
    }
  }
}

}  // namespace

void glSetIgnoreDuplicateModels(bool ignore) { s_IgnoreDuplicateModels = ignore; }

bool glGetIgnoreDuplicateModels() { return s_IgnoreDuplicateModels; }

glModel* glxLoadModelFromMemory(const void* data, u32 size, const char* name, unsigned long* outCount) {
  if (data == nullptr || size == 0) {
    OSReport("%s: refused: the model file is empty\n", name);
    return nullptr;
  }
  // Aligned payloads are placed by address, so the file must sit where the
  // whole-file read would have put it.
  void* aligned = nullptr;
  // An address ending in 0x10 leaves 16 here and is copied; one ending in 0x20 or 0x40 is used
  // directly.
  if ((reinterpret_cast<uintptr_t>(data) & 31) != 0) {
    aligned = TZ_MALLOC(size, 32, false, "model file");
    std::memcpy(aligned, data, size);
    data = aligned;
  }
  glModel* result = nullptr;
  // A refused file returns null and leaves *outCount untouched, so a caller should test the result
  // before using the count.
  if (glxCheckModelFile(data, size, name)) {
    ModelFileLoad load(name, outCount);
    const u8* end = nullptr;
    for (const tzChunk* g = glxFirstGroup(data, size, &end); reinterpret_cast<const u8*>(g) != end; g = g->GetNext())
      load.Group(g);
    result = load.Result();
  }
  // Still null when the caller's block was used directly, so memory owned by the caller is not
  // released here.
  tzFree(aligned);
  return result;
}

glModel* glxLoadModelFromDisk(const char* path, unsigned long* outCount) {
  // Opened only to learn that the file exists and is not empty; the whole-file read below opens it
  // again by its path.
  tzFile* file = tzOpen(path);
  if (file == nullptr) return nullptr;
  const unsigned size = tzFileSize(file, nullptr);
  tzClose(file);
  if (size == 0) return nullptr;
  int loaded = 0;
  void* data = tzLoadEntireFileToVirtualMemory(path, &loaded, GLX_MODEL_STAGING_SIZE, nullptr);
  if (data == nullptr) return nullptr;
  glModel* result = glxLoadModelFromMemory(data, static_cast<u32>(loaded), path, outCount);
  // What the load keeps has been copied out by now, so the file image can go whether or not it was
  // accepted.
  tzFree(data);
  return result;
}

glModel* glplatLoadModel(const char* name, unsigned long* outCount) {
  // Paired with glx_FreeMemory1 below. There is no return between them, so a failed load closes
  // the pair as well.
  glx_FreeMemory0();
  char path[GLX_MODEL_PATH_MAX];
  // A null name leaves just the folder, "art/".
  const int length = std::snprintf(path, sizeof path, "%s%s", GLX_MODEL_FOLDER, name != nullptr ? name : "");
  // snprintf returns the length the full path would have had. A length of 256 already loses a
  // character to the terminator, and the load then goes on with the cut path.
  if (length >= static_cast<int>(sizeof path))
    OSReport("glplatLoadModel: the path of \"%s\" is cut to %u characters\n", name, GLX_MODEL_PATH_MAX - 1);
  glModel* result = glxLoadModelFromDisk(path, outCount);
  glx_FreeMemory1(path);
  return result;
}
