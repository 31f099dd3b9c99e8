// The skin check of the model loader: refuses skin containers whose counts
// would overrun the skin mesh's fixed arrays or name what is not there.
#include <cstdarg>
#include <cstdio>

#include "engine/lunabox/src/glplat/glxmodel.h"
#include "engine/lunabox/src/glplat/glxskin.h"
#include "sdk/os/os.h"

namespace {

// The facts the check and the builder both need, gathered in one walk.
struct SkinCounts {
  // Filled by a first walk of its own, as the limit for the vertex numbers in deltas and pairs.
  u32 softwareVerts = 0;
  u32 morphs = 0;
  // The number of matrices software skinning will have, and so the limit for the number of weight
  // lists.
  u32 firstMapEntries = 0;
  u32 boneMaps = 0;
  u32 pairLists = 0;
  bool hasVertices = false;
};

// Walks the container twice, first for the vertex count and then to check each child by type. The
// counts build up during the walks, so one object serves one container.
class SkinCheck {
public:
  explicit SkinCheck(const char* name) : m_Name(name) {}

  bool Run(const tzChunk* skin);

private:
  // Returns false so that a caller can report and leave in one statement. The format attribute
  // counts the hidden this as argument 1, hence 2 and 3. Text past 255 characters is cut off.
  bool Refuse(const char* why, ...) __attribute__((format(printf, 2, 3))) {
    char text[256];
    va_list args;
    va_start(args, why);
    std::vsnprintf(text, sizeof text, why, args);
    va_end(args);
    OSReport("%s: skin refused: %s\n", m_Name, text);
    return false;
  }
  bool Whole(const tzChunk* c, u32 record, const char* what);
  bool Morphs(const tzChunk* c);
  bool Pairs(const tzChunk* c);
  bool BoneMap(const tzChunk* c);
  bool Stitch(const tzChunk* c);

  const char* m_Name;
  SkinCounts m_Counts;
};

// For 68-byte records, 136 bytes pass as two records and 140 are refused with 4 left over. An
// empty chunk passes.
bool SkinCheck::Whole(const tzChunk* c, u32 record, const char* what) {
  if (c->GetDataSize() % record == 0) return true;
  OSReport("%s: skin refused: its %s chunk of %u bytes is not whole %u-byte records\n", m_Name, what,
           c->GetDataSize(), record);
  return false;
}

bool SkinCheck::Run(const tzChunk* skin) {
  if (skin == nullptr || skin->GetType() != GLG_SKIN) {
    OSReport("%s: skin refused: not a skin container\n", m_Name);
    return false;
  }
  // Vertex counts first: morphs and pairs are checked against them.
  u32 vertexChunks = 0;
  glxForEachSkinChild(skin, [&](const tzChunk* c) {
    if (c->GetType() != GLG_SKIN_VERTICES) return;
    ++vertexChunks;
    m_Counts.softwareVerts = glxSkinRecords(c, GLX_SKIN_VERTEX_RECORD);
    m_Counts.hasVertices = true;
  });
  // The walk above keeps only the last chunk's count, so with two chunks the limits could belong
  // to the wrong vertices.
  if (vertexChunks > 1) return Refuse("it holds %u software-vertex chunks (one is used)", vertexChunks);
  bool ok = true;
  glxForEachSkinChild(skin, [&](const tzChunk* c) {
    // The walk cannot be broken off from inside the visitor; after the first fault the remaining
    // children are passed over, so one fault is reported.
    if (!ok) return;
    switch (c->GetType()) {
      case GLG_SKIN_BONE_MATRICES: ok = Whole(c, GLX_SKIN_BONE_RECORD, "bone-matrix"); break;
      case GLG_SKIN_BONE_MAP: ok = BoneMap(c); break;
      case GLG_SKIN_MORPHS: ok = Morphs(c); break;
      case GLG_SKIN_VERTICES: ok = Whole(c, GLX_SKIN_VERTEX_RECORD, "software-vertex"); break;
      case GLG_SKIN_PAIRS: ok = Pairs(c); break;
      case GLG_SKIN_STITCH: ok = Stitch(c); break;
      default: break;
    }
  });
  if (!ok) return false;
  // Weight list i is skinned with matrix i of the first bone map.
  if (m_Counts.pairLists > m_Counts.firstMapEntries)
    return Refuse("%u weight lists for the %u matrices of the first bone map", m_Counts.pairLists,
                  m_Counts.firstMapEntries);
  return true;
}

bool SkinCheck::BoneMap(const tzChunk* c) {
  if (!Whole(c, GLX_SKIN_MAP_RECORD, "bone-map")) return false;
  const u32 n = glxSkinRecords(c, GLX_SKIN_MAP_RECORD);
  const u8* data = c->GetData();
  const bool first = m_Counts.boneMaps == 0;
  ++m_Counts.boneMaps;
  if (first) m_Counts.firstMapEntries = n;
  for (u32 i = 0; i < n; ++i) {
    const u32 value = tzReadBigU32(data + i * GLX_SKIN_MAP_RECORD + 4);
    // In the first map the value indexes an array with one matrix per entry: 3 entries allow 0 to
    // 2. Later maps belong to packets and are held to the hardware slots instead.
    if (first) {
      if (value >= n) return Refuse("the first bone map names matrix %u of %u", value, n);
    } else if (value >= GLX_SKIN_MAX_PACKET_BONES) {
      // The frame send loads slot k into position matrix k + 1, the one the
      // stitched vertices of bone k name.
      return Refuse("a packet's bone map names slot %u (slots 0 to %u are position matrices 1 to 9)", value,
                    GLX_SKIN_MAX_PACKET_BONES - 1);
    }
  }
  return true;
}

bool SkinCheck::Morphs(const tzChunk* c) {
  const u64 size = c->GetDataSize();
  const u8* data = c->GetData();
  if (size < 8) return Refuse("its morph chunk of %u bytes has no counts", u32(size));
  const u32 morphs = tzReadBigU32(data);
  // Tested before the arrays are sized or read: the builder copies ids and counts into arrays of
  // GL_SKIN_MAX_MORPHS entries.
  if (morphs > u32(GL_SKIN_MAX_MORPHS)) return Refuse("%u morphs (at most %u)", morphs, u32(GL_SKIN_MAX_MORPHS));
  if (m_Counts.softwareVerts > u32(GL_SKIN_MORPH_BUFFER_VERTS) && morphs > 0)
    return Refuse("%u morphed vertices (at most %u)", m_Counts.softwareVerts, u32(GL_SKIN_MORPH_BUFFER_VERTS));
  m_Counts.morphs = morphs;
  // Two counts, an id and a delta count per morph, then the total: 28 bytes for 2 morphs, and 12
  // even for none.
  const u64 header = 8 + 8ull * morphs + 4;
  if (size < header) return Refuse("its morph chunk of %u bytes cannot hold %u morphs", u32(size), morphs);
  // Summed in 64 bits so that large counts cannot wrap round to match the stored total.
  u64 sum = 0;
  for (u32 m = 0; m < morphs; ++m) sum += tzReadBigU32(data + 8 + 4 * (morphs + m));
  const u32 total = tzReadBigU32(data + 8 + 8 * morphs);
  if (sum != total) return Refuse("the morphs' delta counts add up to %u, the chunk says %u", u32(sum), total);
  // The product needs 64 bits: 0x10000000 deltas of 16 bytes are 2 to the power 32, which would be
  // 0 in 32 bits and seem to fit.
  if (header + u64(total) * GLX_SKIN_DELTA_RECORD > size)
    return Refuse("%u morph deltas do not fit %u bytes", total, u32(size));
  const u8* deltas = data + header;
  for (u32 d = 0; d < total; ++d) {
    const s32 index = static_cast<s32>(tzReadBigU32(deltas + d * GLX_SKIN_DELTA_RECORD + 12));
    if (index < 0 || u32(index) >= m_Counts.softwareVerts)
      return Refuse("a morph delta moves vertex %u of %u", u32(index), m_Counts.softwareVerts);
  }
  return true;
}

bool SkinCheck::Pairs(const tzChunk* c) {
  if (!Whole(c, GLX_SKIN_PAIR_RECORD, "skin-pair")) return false;
  // Empty lists count as well, since the builder appends them and each takes up a matrix position.
  ++m_Counts.pairLists;
  const u32 n = glxSkinRecords(c, GLX_SKIN_PAIR_RECORD);
  for (u32 i = 0; i < n; ++i) {
    const u32 vertex = tzReadBigU16(c->GetData() + i * GLX_SKIN_PAIR_RECORD);
    if (vertex >= m_Counts.softwareVerts)
      return Refuse("a weight names vertex %u of %u", vertex, m_Counts.softwareVerts);
  }
  return true;
}

bool SkinCheck::Stitch(const tzChunk* c) {
  const u32 size = c->GetDataSize();
  // The builder subtracts the header from an unsigned size, so a shorter chunk would wrap to a
  // huge length there.
  if (size < GLX_SKIN_STITCH_HEADER) return Refuse("a stitching chunk of %u bytes has no header", size);
  const u32 packets = tzReadBigU32(c->GetData());
  const u32 packet = tzReadBigU32(c->GetData() + 4);
  if (packet >= packets) return Refuse("stitching of packet %u of %u", packet, packets);
  // Each byte after the header is the bone slot of one vertex, 0 to 8. Whether there are enough of
  // them for the packet is left to the builder, which has the model.
  for (u32 i = GLX_SKIN_STITCH_HEADER; i < size; ++i)
    if (c->GetData()[i] >= GLX_SKIN_MAX_PACKET_BONES)
      return Refuse("a stitched vertex names bone slot %u (at most %u)", c->GetData()[i],
                    GLX_SKIN_MAX_PACKET_BONES - 1);
  return true;
}

}  // namespace

// A new SkinCheck per call starts its counts from zero, so nothing carries over from one skin to
// the next.
bool glxCheckSkinChunk(const tzChunk* skin, const char* name) { return SkinCheck(name).Run(skin); }
