// The model loader's first pass: proves that every offset, size, count and
// vertex index of a ".glg" file lies inside the chunk it names, so that the
// second pass can patch and copy without a single test.  A refused file has
// changed nothing.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "engine/lunabox/src/glplat/glxskin.h"
#include "sdk/os/os.h"

namespace {

// What the reports print offsets and counts as.
using ull = unsigned long long;

// One byte of the vertex chunk as the streams read it: word size in the high
// nibble, the byte's place in its word in the low one; 0 = not read yet.
u8 WordTag(u32 wordBytes, u32 place) { return static_cast<u8>((wordBytes << 4) | place); }

// Byte distance for the reports; both pointers must lie in the same block.
ull Offset(const void* file, const void* p) {
  return static_cast<ull>(static_cast<const u8*>(p) - static_cast<const u8*>(file));
}

// One object checks all groups of a file in turn. It writes nothing to the file and owns only the
// word map, which the destructor releases when a check stops halfway.
class ModelFileCheck {
public:
  ModelFileCheck(const void* file, const char* name) : m_File(file), m_Name(name) {}
  ~ModelFileCheck() { tzFree(m_WordMap); }
  // A copy would hold the same m_WordMap and free it a second time.
  ModelFileCheck(const ModelFileCheck&) = delete;
  ModelFileCheck& operator=(const ModelFileCheck&) = delete;

  bool Group(const tzChunk* group);

private:
  // Reports the fault with the file's name and the chunk's offset; false.
  bool Refuse(const tzChunk* at, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool Models(const GLXGroupChunks& g);
  bool Packet(const GLXGroupChunks& g, u32 index);
  bool Streams(const GLXGroupChunks& g, const u8* packet, u32 index);
  bool TextureAnim(const tzChunk* chunk);
  bool VertexAnim(const tzChunk* chunk);
  bool MaterialList(const tzChunk* chunk);
  bool Skin(const tzChunk* chunk, const GLXGroupChunks& seen);

  const void* m_File;
  const char* m_Name;
  u8* m_WordMap = nullptr;   // one tag per vertex-chunk byte, for the current group
};

// Returns false on every path, so that a check can report and leave in one statement. A longer
// text is cut to 255 characters.
bool ModelFileCheck::Refuse(const tzChunk* at, const char* format, ...) {
  char what[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  OSReport("%s: refused: %s (chunk at offset 0x%llx)\n", m_Name, what, Offset(m_File, at));
  return false;
}

bool ModelFileCheck::Group(const tzChunk* group) {
  // Tested before the children are walked, since only a container has any.
  if (!group->IsContainer())
    return Refuse(group, "a model group must be a container, this is chunk type 0x%08X", group->GetType());
  GLXGroupChunks g;
  if (!glx_CollectGroup(group, g, m_Name)) return false;

  // Chunks whose handling needs an earlier chunk of the group, in file order.
  GLXGroupChunks seen = {};
  for (const tzChunk* c = group->GetFirstChild(); reinterpret_cast<const u8*>(c) != group->GetEnd(); c = c->GetNext()) {
    switch (c->GetType()) {
      // Filled as the walk reaches the models chunk, unlike g, which knows the whole group from
      // the start. A skin placed earlier therefore still finds null here.
      case GLG_MODELS: seen.models = c; seen.numModels = g.numModels; break;
      case GLG_SKIN: if (!Skin(c, seen)) return false; break;
      case GLG_TEXTURE_ANIM: if (!TextureAnim(c)) return false; break;
      case GLG_VERTEX_ANIM: if (!VertexAnim(c)) return false; break;
      case GLG_MATERIAL_LIST: if (!MaterialList(c)) return false; break;
      default: break;
    }
  }

  // Vertex offsets count from the group's own vertex chunk, so the tags of the previous group mean
  // nothing here.
  tzFree(m_WordMap);
  m_WordMap = nullptr;
  // No map is made for a missing or empty vertex chunk. Streams compares with the chunk's size
  // before it touches the map, so any read of vertex data is refused first.
  if (g.vertices != nullptr && g.vertices->GetDataSize() > 0) {
    m_WordMap = static_cast<u8*>(tzMalloc(g.vertices->GetDataSize()));
    std::memset(m_WordMap, 0, g.vertices->GetDataSize());
  }
  // Model records need only the packet count, so they can be checked before the packets
  // themselves.
  if (!Models(g)) return false;
  for (u32 p = 0; p < g.numPackets; ++p)
    if (!Packet(g, p)) return false;
  return true;
}

bool ModelFileCheck::Models(const GLXGroupChunks& g) {
  for (u32 m = 0; m < g.numModels; ++m) {
    const u8* record = g.models->GetData() + m * GL_MODEL_RECORD_BYTES;
    const ull count = tzReadBigU32(record);
    const ull offset = tzReadBigU32(record + 12);
    // The sum is taken in 64 bits, where two 32-bit values cannot wrap. Offset 148 is packet 2, so
    // a model of 3 packets there needs at least 5 in the chunk.
    if (offset % GL_PACKET_RECORD_BYTES != 0 || offset / GL_PACKET_RECORD_BYTES + count > g.numPackets)
      return Refuse(g.models, "a model's %llu packets at byte 0x%llx lie outside the packets chunk", count, offset);
  }
  return true;
}

bool ModelFileCheck::Packet(const GLXGroupChunks& g, u32 index) {
  const u8* packet = g.packets->GetData() + index * GL_PACKET_RECORD_BYTES;
  const u32 primitive = packet[GLG_PACKET_PRIMITIVE];
  if (primitive >= DL_NUM_PRIMITIVES)
    return Refuse(g.packets, "packet %u has primitive %u, which is not a known one", index, primitive);

  const ull vertices = tzReadBigU16(packet + GLG_PACKET_NUM_VERTICES);
  const ull indexOffset = tzReadBigU32(packet + GLG_PACKET_INDEX);
  // Without an index chunk the packet draws its vertices in order, and only offset 0 is accepted.
  if (g.indices == nullptr) {
    if (indexOffset != 0) return Refuse(g.packets, "packet %u names index byte 0x%llx without an index chunk", index, indexOffset);
  } else if (indexOffset % GLG_INDEX_BYTES != 0 ||
             indexOffset + vertices * GLG_INDEX_BYTES > g.indices->GetDataSize()) {
    // The whole run must fit: 300 indices from byte 100 need a chunk of at least 700 bytes.
    return Refuse(g.packets, "packet %u's indices at byte 0x%llx run past the index chunk", index, indexOffset);
  }

  const ull matrixOffset = tzReadBigU32(packet + GLG_PACKET_MATRIX);
  if (g.matrices == nullptr) {
    if (matrixOffset != 0) return Refuse(g.packets, "packet %u names matrix byte 0x%llx without a matrix chunk", index, matrixOffset);
  } else if (matrixOffset % GLG_MATRIX_BYTES != 0 || matrixOffset / GLG_MATRIX_BYTES >= g.numMatrices) {
    return Refuse(g.packets, "packet %u's matrix at byte 0x%llx lies outside the matrix chunk", index, matrixOffset);
  }
  // Comes last because Streams reads the packet's indices without a bounds test, relying on the
  // range proven above.
  return Streams(g, packet, index);
}

bool ModelFileCheck::Streams(const GLXGroupChunks& g, const u8* packet, u32 index) {
  const ull count = packet[GLG_PACKET_NUM_STREAMS];
  const ull offset = tzReadBigU32(packet + GLG_PACKET_STREAMS);
  // The count is one byte and the offset 32 bits wide, so the 64-bit sum cannot wrap. A packet
  // with no streams passes if its offset is aligned and not past the end.
  if (offset % GL_STREAM_RECORD_BYTES != 0 || offset / GL_STREAM_RECORD_BYTES + count > g.numStreams)
    return Refuse(g.packets, "packet %u's streams at byte 0x%llx lie outside the streams chunk", index, offset);

  const u32 vertices = tzReadBigU16(packet + GLG_PACKET_NUM_VERTICES);
  const u8* indices =
      g.indices != nullptr ? g.indices->GetData() + tzReadBigU32(packet + GLG_PACKET_INDEX) : nullptr;
  const ull vertexBytes = g.vertices != nullptr ? g.vertices->GetDataSize() : 0;
  for (ull s = 0; s < count; ++s) {
    const u8* stream = g.streams->GetData() + offset + s * GL_STREAM_RECORD_BYTES;
    const u32 id = stream[4];
    const u32 stride = stream[5];
    if (id >= GLStream_Num) return Refuse(g.streams, "a stream of packet %u has kind %u, which is not a known one", index, id);
    const u32 word = glxStreamWordBytes(id);
    if (word == 0) continue;   // matrix slots travel in the display list itself
    const ull base = tzReadBigU32(stream);
    // The bytes read per vertex follow from the kind alone; the stride only sets the spacing. Even
    // a stride of 0 passes, with all vertices reading the same element.
    const u32 element = static_cast<u32>(gl_stream_stride[id]);
    for (u32 v = 0; v < vertices; ++v) {
      // Follows the indices as Patch will, or counts from 0 when there are none, so exactly the
      // vertices to be swapped are tested.
      const ull vertex = indices != nullptr ? tzReadBigU16(indices + v * GLG_INDEX_BYTES) : v;
      const ull at = base + vertex * stride;
      // Only the element has to fit, not a full stride after the last vertex: 10 vertices of 12
      // bytes at stride 16 need 9 * 16 + 12 = 156 bytes.
      if (at + element > vertexBytes)
        return Refuse(g.packets, "packet %u reads vertex data at byte 0x%llx, past the vertex chunk", index, at);
      for (u32 b = 0; b < element; ++b) {
        // A 4-byte word tags its bytes 0x40 to 0x43, a 2-byte word 0x20 and 0x21, a single byte
        // 0x10.
        const u8 tag = WordTag(word, b % word);
        u8& seen = m_WordMap[at + b];
        // Equal tags are fine: shared vertices are simply read again. Different ones would make
        // Patch swap the same byte in two ways, and the later stream would spoil the earlier one's
        // data.
        if (seen != 0 && seen != tag)
          return Refuse(g.packets, "packet %u reads vertex byte 0x%llx as another kind of word than an earlier stream",
                        index, at + b);
        seen = tag;
      }
    }
  }
  return true;
}

bool ModelFileCheck::TextureAnim(const tzChunk* chunk) {
  const ull length = chunk->GetDataSize();
  // The count and the mode lie inside the header, so its presence is proven before they are read.
  if (length < GLG_TEXTURE_ANIM_HEADER) return Refuse(chunk, "a texture animation of %llu bytes lacks its header", length);
  const u8* data = chunk->GetData();
  const ull textures = tzReadBigU32(data + 4);
  const ull mode = tzReadBigU32(data + 8);
  // Computed in 64 bits, so a huge count cannot wrap into a small size. Three textures need 16 + 3
  // * 8 = 40 bytes.
  if (GLG_TEXTURE_ANIM_HEADER + textures * GLG_TEXTURE_ANIM_ENTRY > length)
    return Refuse(chunk, "a texture animation of %llu textures does not fit its %llu bytes", textures, length);
  // The mode is compared unsigned, so a word with its top bit set is refused too.
  if (mode > GLAnimMode_Hold) return Refuse(chunk, "a texture animation has play mode %llu, which is not a known one", mode);
  return true;
}

bool ModelFileCheck::VertexAnim(const tzChunk* chunk) {
  const ull length = chunk->GetDataSize();
  if (length < GLG_VERTEX_ANIM_HEADER) return Refuse(chunk, "a vertex animation of %llu bytes lacks its header", length);
  const u8* data = chunk->GetData();
  const ull frames = tzReadBigU32(data + 4);
  const ull vertices = tzReadBigU32(data + 8);
  // Both counts end up in signed 32-bit fields of the animation, hence the upper limit. No frames
  // is refused, but no vertices is allowed.
  if (frames == 0 || frames > 0x7FFFFFFF || vertices > 0x7FFFFFFF)
    return Refuse(chunk, "a vertex animation of %llu frames of %llu vertices is out of range", frames, vertices);
  // Both factors are below 2^31, so the product fits 64 bits. A payload of 2896 bytes holds (2896
  // - 16) / 12 = 240 positions, enough for 10 frames of 24 vertices.
  if (frames * vertices > (length - GLG_VERTEX_ANIM_HEADER) / GLG_VERTEX_ANIM_POSITION)
    return Refuse(chunk, "a vertex animation of %llu frames of %llu vertices does not fit its payload", frames, vertices);
  return true;
}

bool ModelFileCheck::MaterialList(const tzChunk* chunk) {
  const ull length = chunk->GetDataSize();
  if (length < GLG_MATERIAL_LIST_HEADER) return Refuse(chunk, "a material list of %llu bytes lacks its header", length);
  const ull entries = tzReadBigU32(chunk->GetData() + 4);
  // The loader passes the count on as an int, hence the first limit. Two entries need 8 + 2 * 12 =
  // 32 bytes.
  if (entries > 0x7FFFFFFF || GLG_MATERIAL_LIST_HEADER + entries * GLG_MATERIAL_ENTRY > length)
    return Refuse(chunk, "a material list of %llu entries does not fit its %llu bytes", entries, length);
  return true;
}

bool ModelFileCheck::Skin(const tzChunk* chunk, const GLXGroupChunks& seen) {
  // The loader files a skin under the group's first model, so one must already have been met when
  // the skin comes up.
  if (seen.models == nullptr || seen.numModels == 0)
    return Refuse(chunk, "a skin container comes before any model of its group");
  // The skin is kept as a copy on a 32-byte boundary of its own, where
  // aligned children may fall differently than in the file: check the copy.
  const u32 bytes = chunk->GetSize() + TZ_CHUNK_HEADER_BYTES;
  // Same size and alignment as the heap copy the loader makes later, header included.
  void* copy = TZ_MALLOC(bytes, 32, false, "skin check");
  std::memcpy(copy, chunk, bytes);
  // The skin builder's fixed arrays (morph weights, the shared morph buffer,
  // the software skinning's matrices) must hold what the skin names.
  const bool fits = tzChunkCheckTree(copy, bytes, m_Name) && glxCheckSkinChunk(static_cast<tzChunk*>(copy), m_Name);
  // Released before the result is looked at, so a refusal does not leak it.
  tzFree(copy);
  if (!fits) return Refuse(chunk, "its skin container does not hold together when copied");
  return true;
}

}  // namespace

// The check steps over kinds that give 0 and the loader's swap over those that give 0 or 1.
// Unknown ids would land in the default, so the check compares with GLStream_Num before asking.
u32 glxStreamWordBytes(u32 streamId) {
  switch (streamId) {
    case GLStream_Position:
    case GLStream_BasisS:
    case GLStream_BasisT:
    case GLStream_BasisSxT:
    case GLStream_Weights:
    case GLStream_Position4:
      return 4;
    case GLStream_Diffuse:
    case GLStream_Detail:
    case GLStream_Shadow:
    case GLStream_SelfIllum:
    case GLStream_Gloss:
    case GLStream_BumpLocal:
      return 2;
    case GLStream_Indices:
      return 0;
    default:
      return 1;   // normals and colours are bytes
  }
}

bool glx_CollectGroup(const tzChunk* group, GLXGroupChunks& out, const char* name) {
  // Clears whatever the caller passed in, so kinds the group lacks read as null and 0.
  out = {};
  for (const tzChunk* c = group->GetFirstChild(); reinterpret_cast<const u8*>(c) != group->GetEnd(); c = c->GetNext()) {
    // Points at the member that belongs to the chunk's type, so one test below catches duplicates
    // of all six kinds.
    const tzChunk** slot = nullptr;
    switch (c->GetType()) {
      case GLG_MATRICES: slot = &out.matrices; break;
      case GLG_MODELS: slot = &out.models; break;
      case GLG_PACKETS: slot = &out.packets; break;
      case GLG_STREAMS: slot = &out.streams; break;
      case GLG_VERTICES: slot = &out.vertices; break;
      case GLG_INDICES: slot = &out.indices; break;
      // Skins, animations and material lists are not collected, so a group may hold several of
      // them.
      default: continue;
    }
    if (*slot != nullptr) {
      OSReport("%s: refused: a model group holds two chunks of type 0x%05X (the second at offset 0x%llx of its group)\n",
               name, c->GetType(), Offset(group, c));
      return false;
    }
    *slot = c;
  }
  // Division counts whole records only: a matrix chunk of 200 bytes gives 3, and its last 8 bytes
  // are ignored. The later bounds tests use these counts.
  if (out.matrices != nullptr) out.numMatrices = out.matrices->GetDataSize() / GLG_MATRIX_BYTES;
  if (out.models != nullptr) out.numModels = out.models->GetDataSize() / GL_MODEL_RECORD_BYTES;
  if (out.packets != nullptr) out.numPackets = out.packets->GetDataSize() / GL_PACKET_RECORD_BYTES;
  if (out.streams != nullptr) out.numStreams = out.streams->GetDataSize() / GL_STREAM_RECORD_BYTES;
  return true;
}

const tzChunk* glxFirstGroup(const void* data, u32 size, const u8** end) {
  const tzChunk* first = static_cast<const tzChunk*>(data);
  // A wrapper is recognised by its type alone. With one, the walk ends where the wrapper does;
  // without one, the groups run to the end of the data.
  if (first->GetType() == GLG_FILE) {
    *end = first->GetEnd();
    return first->GetFirstChild();
  }
  *end = static_cast<const u8*>(data) + size;
  return first;
}

bool glxCheckModelFile(const void* data, u32 size, const char* name) {
  // Must come first: the walks below step from chunk to chunk by the sizes the file itself states.
  if (!tzChunkCheckTree(data, size, name)) return false;
  const u8* end = nullptr;
  ModelFileCheck check(data, name);
  // The loader starts only after all groups have passed, so a fault in the last group also keeps
  // the first from being registered.
  for (const tzChunk* g = glxFirstGroup(data, size, &end); reinterpret_cast<const u8*>(g) != end; g = g->GetNext())
    if (!check.Group(g)) return false;
  return true;
}
