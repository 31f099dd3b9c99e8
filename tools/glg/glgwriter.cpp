// Model files: records, streams, skins and animations laid out as chunks.
#include "tools/glg/glgwriter.h"

#include <algorithm>
#include <cmath>

#include "tools/chunk/chunkwriter.h"
#include "tools/common/namehash.h"

namespace tools::glg {

using chunk::PutF32;
using chunk::PutS32;
using chunk::PutU16;
using chunk::PutU32;
using chunk::PutU8;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Turns described models into the bytes of a model file and makes simple shapes to put in one.
// GlgWrite passes each group to WriteGroup, which checks every packet and lets WritePacket grow
// several byte arrays side by side before any chunk of the group is opened. Records refer to each
// other by byte offsets within those arrays, so an offset has to be taken just before the data it
// points to is appended. Faults are gathered as lines of errors, and one fault anywhere keeps the
// whole file from being handed out.
constexpr std::uint32_t kMaxVertices = 0xFFFF;
constexpr float kTexcoordScale = 1024.0f;   // 10 fractional bits
constexpr float kNormalScale = 64.0f;       // 6 fractional bits
constexpr std::uint32_t kTextureSlots = 6;
constexpr std::uint32_t kDetailSlot = 1;
constexpr std::uint32_t kGlossSlot = 4;
constexpr std::uint32_t kLevelBits = 6, kFirstLevelBit = 18, kFullLevel = 63;

// Raster fields from bit 0: depth test 1, depth write 1, depth function 2,
// alpha test 1, alpha reference 8, blend 3, culling 2, colour write 2, solid
// offset 1, fill mode 1.
constexpr std::uint32_t kDepthTestBit = 0, kDepthWriteBit = 1, kDepthFuncBit = 2, kBlendBit = 13, kCullBit = 16,
                        kColourWriteBit = 18, kSolidOffsetBit = 20;
constexpr std::uint32_t kDepthFuncStandard = 1, kColourWriteBoth = 3;

// Pads with zeros up to the next multiple: 36 bytes at alignment 32 become 64, while 64 stay 64.
void Align(Bytes& out, std::size_t alignment) { out.resize((out.size() + alignment - 1) / alignment * alignment, 0); }

// Truncates toward zero, then clamps before the cast, since converting an out-of-range float to an
// integer is undefined. At scale 1024 a coordinate of 1.0 gives 1024, and values from 32 up stick
// at 32767.
std::int16_t Fixed16(float value, float scale) {
  const float scaled = std::trunc(value * scale);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// The same steps for a signed byte: at scale 64 a normal component of -1.0 gives -64, so unit
// normals stay well inside the clamp.
std::int8_t Fixed8(float value, float scale) {
  const float scaled = std::trunc(value * scale);
  return static_cast<std::int8_t>(std::clamp(scaled, -128.0f, 127.0f));
}

bool KnownProgram(const std::string& name) {
  return std::find_if(GLG_PROGRAMS.begin(), GLG_PROGRAMS.end(), [&](const char* p) { return name == p; }) !=
         GLG_PROGRAMS.end();
}

// The records of one group, built side by side.
struct GroupBytes {
  // Each array becomes one chunk of the group, and an offset stored in a record counts from the
  // start of its target array.
  Bytes models, packets, streams, vertices, indices;
  // Each distinct placement once, the identity first.
  std::vector<std::array<float, 16>> matrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};

// The byte offset of the packet's placement in the matrix chunk.
std::uint32_t MatrixOffset(GroupBytes& g, const std::array<float, 16>& matrix) {
  // Placements match only when all 16 floats compare equal; nearly equal ones are stored
  // separately.
  std::size_t index = std::find(g.matrices.begin(), g.matrices.end(), matrix) - g.matrices.begin();
  if (index == g.matrices.size()) g.matrices.push_back(matrix);
  // 16 floats of 4 bytes make 64, so the identity is at offset 0 and the first other placement at
  // 64.
  return static_cast<std::uint32_t>(index * 64);
}

// Reports each kind of fault in the packet instead of stopping at the first, so one run shows as
// much as possible.
bool CheckPacket(const GlgModel& model, std::size_t p, const GlgPacket& packet, std::vector<std::string>* errors) {
  const std::string where = "model \"" + model.name + "\" packet " + std::to_string(p) + ": ";
  bool ok = true;
  // Without indices the vertices are drawn in order, so their number is the drawn count.
  // WritePacket counts the same way, and the two must agree.
  const std::size_t drawn = packet.indices.empty() ? packet.vertices.size() : packet.indices.size();
  if (!KnownProgram(packet.program)) {
    errors->push_back(where + "unknown program \"" + packet.program + "\"");
    ok = false;
  }
  // The drawn count and the indices are written as 16-bit values, so both the stored and the drawn
  // vertices are limited.
  if (packet.vertices.size() > kMaxVertices || drawn > kMaxVertices) {
    errors->push_back(where + "more than 65535 vertices");
    ok = false;
  }
  for (std::uint16_t i : packet.indices) {
    if (i >= packet.vertices.size()) {
      errors->push_back(where + "index " + std::to_string(i) + " past its " + std::to_string(packet.vertices.size()) +
                        " vertices");
      ok = false;
      // One bad index is enough; a wrong list could otherwise add thousands of lines.
      break;
    }
  }
  if (packet.skinned && packet.boneSlots.size() != drawn) {
    errors->push_back(where + "a skinned packet needs one bone slot per drawn vertex");
    ok = false;
  }
  return ok;
}

// Has to be called right before its array is appended: the padding comes first, so the recorded
// offset is where the array starts. Four positions take 48 bytes, so a following normal array
// starts at 64.
void WriteStream(GroupBytes& g, GlgStream id, std::uint8_t stride) {
  Align(g.vertices, GLG_ARRAY_ALIGNMENT);
  PutU32(g.streams, static_cast<std::uint32_t>(g.vertices.size()));
  PutU8(g.streams, id);
  PutU8(g.streams, stride);
}

void WritePacket(GroupBytes& g, const GlgPacket& packet) {
  const std::size_t drawn = packet.indices.empty() ? packet.vertices.size() : packet.indices.size();
  // Taken before the first WriteStream call, so that it points at this packet's first stream
  // record.
  const std::uint32_t streamOffset = static_cast<std::uint32_t>(g.streams.size());
  // Starts at one because positions are written for every packet; each optional stream adds one.
  std::uint8_t numStreams = 1;

  WriteStream(g, GLG_STREAM_POSITION, 12);
  for (const GlgVertex& v : packet.vertices)
    for (float c : v.position) PutF32(g.vertices, c);
  if (packet.streams & GLG_NORMALS) {
    ++numStreams;
    WriteStream(g, GLG_STREAM_NORMAL, 3);
    for (const GlgVertex& v : packet.vertices)
      for (float c : v.normal) PutU8(g.vertices, static_cast<std::uint8_t>(Fixed8(c, kNormalScale)));
  }
  if (packet.streams & GLG_COLOURS) {
    ++numStreams;
    WriteStream(g, GLG_STREAM_COLOUR, 4);
    for (const GlgVertex& v : packet.vertices)
      for (std::uint8_t c : v.colour) PutU8(g.vertices, c);
  }
  if (packet.streams & GLG_TEXCOORDS) {
    ++numStreams;
    WriteStream(g, GLG_STREAM_DIFFUSE, 4);
    for (const GlgVertex& v : packet.vertices)
      for (float c : v.uv) PutU16(g.vertices, static_cast<std::uint16_t>(Fixed16(c, kTexcoordScale)));
  }

  const std::uint32_t indexOffset = static_cast<std::uint32_t>(g.indices.size());
  // A packet without indices gets 0, 1, 2 and so on written out, so the file holds an index list
  // for every packet.
  for (std::size_t i = 0; i < drawn; ++i)
    PutU16(g.indices, packet.indices.empty() ? static_cast<std::uint16_t>(i) : packet.indices[i]);

  // The fields below must add up to GLG_PACKET_BYTES, as WriteGroup's offsets count these bytes:
  // 16 up to the stream offset, 24 of state words, 24 of texture hashes, 2 single bytes and 8 for
  // the last two words make 74.
  Bytes& out = g.packets;
  PutU32(out, 0);   // user data
  PutU32(out, indexOffset);
  PutU16(out, static_cast<std::uint16_t>(drawn));
  PutU8(out, static_cast<std::uint8_t>(packet.primitive));
  PutU8(out, numStreams);
  PutU32(out, streamOffset);
  const std::uint64_t texture = GlgTextureWord(packet.glossLevel);
  // The 64-bit word goes out as two halves, the high one first, to keep big-endian order.
  PutU32(out, static_cast<std::uint32_t>(texture >> 32));
  PutU32(out, static_cast<std::uint32_t>(texture));
  PutU32(out, GlgMaterialWord());
  PutU32(out, NameHash(packet.program));
  PutU32(out, GlgRasterWord(packet));
  PutU32(out, MatrixOffset(g, packet.matrix));
  PutU32(out, packet.diffuse.empty() ? GLG_NO_HANDLE : NameHash(packet.diffuse));
  // Slot 0 was the diffuse texture above. Slots other than detail and gloss are always without a
  // handle. The config byte after the loop mirrors this: diffuse and gloss together give 1 + 16 =
  // 17.
  for (std::uint32_t t = 1; t < kTextureSlots; ++t) {
    if (t == kDetailSlot && !packet.detail.empty())
      PutU32(out, NameHash(packet.detail));
    else
      PutU32(out, t == kGlossSlot && !packet.gloss.empty() ? NameHash(packet.gloss) : GLG_NO_HANDLE);
  }
  // Tex config: a bit per slot present.
  PutU8(out, static_cast<std::uint8_t>((packet.diffuse.empty() ? 0 : 1) | (packet.detail.empty() ? 0 : 1u << kDetailSlot) |
                                       (packet.gloss.empty() ? 0 : 1u << kGlossSlot)));
  PutU8(out, 0);
  PutU32(out, 0);   // user state key
  PutU32(out, packet.materialSet);
}

// The group must have a model, which WriteGroup checks first. One buffer serves all the leaves, so
// it has to be cleared before each is filled.
void WriteSkin(chunk::ChunkWriter& w, const GlgGroup& group) {
  w.Open(GLG_ID_SKIN);
  const GlgSkin& skin = group.skin;
  Bytes b;
  for (const GlgBoneMatrix& bone : skin.bones) {
    PutU32(b, bone.key);
    for (float f : bone.matrix) PutF32(b, f);
  }
  w.Leaf(GLG_ID_BONE_MATRICES, b);
  for (const auto& map : skin.boneMaps) {
    b.clear();
    for (const GlgBoneMapEntry& e : map) {
      PutU32(b, e.key);
      PutU32(b, e.slot);
    }
    w.Leaf(GLG_ID_BONE_MAP, b);
  }
  // The ids and the delta counts are separate runs, and the total can only follow the counts it
  // sums. Two morphs with 3 and 5 deltas give 2, the base count, both ids, 3, 5, 8 and then the 8
  // deltas.
  if (!skin.morphs.empty()) {
    b.clear();
    std::uint32_t total = 0;
    PutU32(b, static_cast<std::uint32_t>(skin.morphs.size()));
    PutU32(b, skin.baseVertices);
    for (const GlgMorph& m : skin.morphs) PutU32(b, m.id);
    for (const GlgMorph& m : skin.morphs) {
      PutU32(b, static_cast<std::uint32_t>(m.deltas.size()));
      total += static_cast<std::uint32_t>(m.deltas.size());
    }
    PutU32(b, total);
    for (const GlgMorph& m : skin.morphs)
      for (const GlgMorphDelta& d : m.deltas) {
        for (float f : d.delta) PutF32(b, f);
        PutS32(b, d.vertex);
      }
    w.Leaf(GLG_ID_MORPHS, b);
  }
  b.clear();
  for (const GlgSkinVertex& v : skin.vertices) {
    for (float f : v.position) PutF32(b, f);
    // All four normal bytes are written, the unused fourth too, which makes a record of 12 + 4 =
    // 16 bytes.
    for (std::int8_t n : v.normal) PutU8(b, static_cast<std::uint8_t>(n));
  }
  w.Leaf(GLG_ID_SKIN_VERTICES, b);
  // An empty list still gets its leaf, so a list's place in the sequence stays the same as in
  // pairLists.
  for (const auto& list : skin.pairLists) {
    b.clear();
    for (const GlgSkinPair& p : list) {
      PutU16(b, p.vertex);
      PutU16(b, p.weight);
    }
    w.Leaf(GLG_ID_SKIN_PAIRS, b);
  }
  const GlgModel& model = group.models.front();
  for (std::size_t p = 0; p < model.packets.size(); ++p) {
    const GlgPacket& packet = model.packets[p];
    if (!packet.skinned) continue;
    b.clear();
    PutU32(b, static_cast<std::uint32_t>(model.packets.size()));
    // The packet's place among all packets of the model, counting the unskinned ones passed over
    // above.
    PutU32(b, static_cast<std::uint32_t>(p));
    b.insert(b.end(), packet.boneSlots.begin(), packet.boneSlots.end());
    w.Leaf(GLG_ID_STITCH, b);
  }
  w.Close();
}

bool WriteGroup(chunk::ChunkWriter& w, const GlgGroup& group, std::vector<std::string>* errors) {
  bool ok = true;
  GroupBytes g;
  for (const GlgModel& model : group.models) {
    PutU32(g.models, static_cast<std::uint32_t>(model.packets.size()));
    PutU32(g.models, NameHash(model.name));
    PutU32(g.models, 0);
    // Taken before this model's packets are appended: after one model of 3 packets the next starts
    // at 3 x 74 = 222.
    PutU32(g.models, static_cast<std::uint32_t>(g.packets.size()));
    for (std::size_t p = 0; p < model.packets.size(); ++p) {
      if (!CheckPacket(model, p, model.packets[p], errors)) {
        ok = false;
        // Goes on so that later packets are checked too. The skipped record leaves the offsets
        // short, which is harmless as the group is then dropped.
        continue;
      }
      WritePacket(g, model.packets[p]);
    }
  }
  if (group.hasSkin && group.models.empty()) {
    errors->push_back("a skin needs a model in its group");
    ok = false;
  }
  for (const GlgVertexAnim& anim : group.vertexAnims) {
    // The zero test comes first because it guards the remainder here and the division that later
    // gives the frame count. With 24 vertices, 48 positions are two frames and 50 are refused.
    if (anim.vertices == 0 || anim.positions.empty() || anim.positions.size() % anim.vertices != 0) {
      errors->push_back("vertex animation of \"" + anim.model + "\": positions are not whole frames");
      ok = false;
    }
  }
  // Leaves before the container is opened, so a refused group adds nothing to the chunk writer.
  if (!ok) return false;

  w.Open(GLG_ID_GROUP);
  Bytes matrices;
  // Written only now because WritePacket may add a placement for any packet; the list is complete
  // once all have been laid out.
  for (const std::array<float, 16>& m : g.matrices)
    for (float f : m) PutF32(matrices, f);
  w.Leaf(GLG_ID_MATRICES, matrices);
  w.Leaf(GLG_ID_MODELS, g.models);
  w.Leaf(GLG_ID_PACKETS, g.packets);
  w.Leaf(GLG_ID_STREAMS, g.streams);
  w.Leaf(GLG_ID_VERTICES, g.vertices);
  w.Leaf(GLG_ID_INDICES, g.indices);
  if (group.hasSkin) WriteSkin(w, group);
  for (const GlgTextureAnim& anim : group.textureAnims) {
    Bytes b;
    PutU32(b, NameHash(anim.name));
    PutU32(b, static_cast<std::uint32_t>(anim.frames.size()));
    PutU32(b, anim.mode);
    PutF32(b, anim.startFrame);
    for (const GlgTextureFrame& f : anim.frames) {
      PutU32(b, NameHash(f.texture));
      PutF32(b, f.time);
    }
    w.Leaf(GLG_ID_TEXTURE_ANIM, b);
  }
  for (const GlgVertexAnim& anim : group.vertexAnims) {
    Bytes b;
    PutU32(b, NameHash(anim.model));
    PutU32(b, static_cast<std::uint32_t>(anim.positions.size() / anim.vertices));
    PutU32(b, anim.vertices);
    PutU32(b, anim.frameRate);
    for (const auto& p : anim.positions)
      for (float f : p) PutF32(b, f);
    w.Leaf(GLG_ID_VERTEX_ANIM, b);
  }
  for (const GlgMaterialList& list : group.materialLists) {
    Bytes b;
    PutU32(b, NameHash(list.name));
    PutU32(b, static_cast<std::uint32_t>(list.entries.size()));
    for (const GlgMaterialEntry& e : list.entries) {
      PutU32(b, e.material);
      PutU32(b, e.firstPacket);
      PutU32(b, e.numPackets);
    }
    w.Leaf(GLG_ID_MATERIAL_LIST, b);
  }
  w.Close();
  return ok;
}

}  // namespace

// Fields not set here, such as the alpha test, stay 0. A default packet gives 3 for the depth
// bits, 4 for the depth function, 0x10000 for culling and 0xC0000 for colour write, together
// 0xD0007; a skinned one adds 0x100000.
std::uint32_t GlgRasterWord(const GlgPacket& packet) {
  std::uint32_t word = 0;
  word |= (packet.depthTest ? 1u : 0u) << kDepthTestBit;
  word |= (packet.depthWrite ? 1u : 0u) << kDepthWriteBit;
  word |= kDepthFuncStandard << kDepthFuncBit;
  word |= static_cast<std::uint32_t>(packet.blend) << kBlendBit;
  // The mask keeps a larger value from spilling into the colour-write field next to it.
  word |= static_cast<std::uint32_t>(packet.culling & 3u) << kCullBit;
  word |= kColourWriteBoth << kColourWriteBit;
  word |= (packet.skinned ? 1u : 0u) << kSolidOffsetBit;
  return word;
}

std::uint64_t GlgTextureWord(std::uint8_t glossLevel) {
  // Wraps (2 bits x 6) and filters (1 bit x 6) 0; six 6-bit levels from bit
  // 18, full for every slot but the detail slot, the gloss slot's as given.
  std::uint64_t word = 0;
  for (std::uint32_t slot = 0; slot < kTextureSlots; ++slot) {
    if (slot == 1) continue;
    // The cap keeps a gloss level above 63 from running into the next slot's bits.
    const std::uint64_t level = slot == kGlossSlot ? std::min<std::uint32_t>(glossLevel, kFullLevel) : kFullLevel;
    // The gloss slot lands at bit 18 + 6 x 4 = 42, beyond 32 bits, so level has to be a 64-bit
    // value before the shift.
    word |= level << (kFirstLevelBit + kLevelBits * slot);
  }
  return word;
}

std::uint32_t GlgMaterialWord() { return 1; }   // glossiness 1

bool GlgWrite(const GlgFile& file, std::vector<std::uint8_t>* bytes, std::vector<std::string>* errors) {
  chunk::ChunkWriter w;
  if (file.wrapped) w.Open(GLG_ID_FILE);
  bool ok = true;
  // WriteGroup stands before ok in the condition, so later groups are still checked after one has
  // failed.
  for (const GlgGroup& group : file.groups) ok = WriteGroup(w, group, errors) && ok;
  if (file.wrapped) w.Close();
  for (const std::string& e : w.Errors()) errors->push_back(e);
  // On failure the caller's bytes are left untouched.
  if (!ok || !w.Errors().empty()) return false;
  *bytes = w.Bytes();
  return true;
}

// ---- shapes ------------------------------------------------------------------------------------------

GlgPacket GlgQuad(float size) {
  GlgPacket p;
  p.primitive = GlgPrimitive::TriStrip;
  p.streams = GLG_NORMALS | GLG_COLOURS | GLG_TEXCOORDS;
  const float h = size / 2;
  // Each row is x, y, u, v in strip order: upper left, upper right, lower left, lower right.
  // Texture v grows downward, and z and the normal keep GlgVertex's defaults.
  const float corners[4][4] = {{-h, h, 0, 0}, {h, h, 1, 0}, {-h, -h, 0, 1}, {h, -h, 1, 1}};
  for (const auto& c : corners) {
    GlgVertex v;
    v.position[0] = c[0];
    v.position[1] = c[1];
    v.uv[0] = c[2];
    v.uv[1] = c[3];
    p.vertices.push_back(v);
  }
  return p;
}

// Every face has its own four vertices, because corners shared between faces would need three
// normals; that makes 24 vertices and 36 indices.
GlgPacket GlgBox(float size) {
  GlgPacket p;
  p.primitive = GlgPrimitive::TriList;
  p.streams = GLG_NORMALS | GLG_COLOURS | GLG_TEXCOORDS;
  const float h = size / 2;
  // Per face: the normal axis and sign; corners go round counter-clockwise
  // as seen from outside.
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const std::uint16_t base = static_cast<std::uint16_t>(p.vertices.size());
      const float uvs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : uvs) {
        GlgVertex vert;
        vert.position[axis] = sign * h;
        // Multiplying by sign mirrors the corners on negative faces, which keeps them
        // counter-clockwise from outside. Without it those three faces would be wound inward and
        // lost to back-face culling.
        vert.position[u] = c[0] * h * sign;
        vert.position[v] = c[1] * h;
        vert.normal[0] = vert.normal[1] = vert.normal[2] = 0;
        vert.normal[axis] = static_cast<float>(sign);
        vert.uv[0] = (c[0] + 1) / 2;
        vert.uv[1] = (c[1] + 1) / 2;
        p.vertices.push_back(vert);
      }
      const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
      for (std::uint16_t i : quad) p.indices.push_back(static_cast<std::uint16_t>(base + i));
    }
  }
  return p;
}

// The poles lie on the y axis. Both counts must be at least 1, as they are divisors, and (rings +
// 1) x (segments + 1) vertices must fit 16-bit indices.
GlgPacket GlgSphere(float radius, int rings, int segments) {
  GlgPacket p;
  p.primitive = GlgPrimitive::TriList;
  p.streams = GLG_NORMALS | GLG_COLOURS | GLG_TEXCOORDS;
  const float pi = 3.14159265358979f;
  for (int r = 0; r <= rings; ++r) {
    const float theta = pi * static_cast<float>(r) / static_cast<float>(rings);
    // Runs one past the last segment: the extra column repeats the first one's positions with u =
    // 1, so the texture closes without running backwards.
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
      GlgVertex v;
      v.normal[0] = std::sin(theta) * std::cos(phi);
      v.normal[1] = std::cos(theta);
      v.normal[2] = std::sin(theta) * std::sin(phi);
      for (int k = 0; k < 3; ++k) v.position[k] = v.normal[k] * radius;
      v.uv[0] = static_cast<float>(s) / static_cast<float>(segments);
      v.uv[1] = static_cast<float>(r) / static_cast<float>(rings);
      p.vertices.push_back(v);
    }
  }
  const int row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // b lies one ring below a. With 16 segments a row is 17 long, so ring 1, segment 2 gives a =
      // 19 and b = 36, and the triangles 19, 36, 20 and 20, 36, 37. At each pole one triangle of
      // every pair has no area.
      const std::uint16_t a = static_cast<std::uint16_t>(r * row + s), b = static_cast<std::uint16_t>(a + row);
      const std::uint16_t tri[6] = {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
                                    static_cast<std::uint16_t>(b + 1)};
      for (std::uint16_t i : tri) p.indices.push_back(i);
    }
  return p;
}

}  // namespace tools::glg
