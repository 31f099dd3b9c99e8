// md_glgwriter: writes model files ".glg" from models described as packets
// of vertices, with optional skins, texture animations, vertex animations
// and material lists.
//
// The format, written here on its own terms (chunk trees of md_chunkwriter,
// every value big-endian): a file is one container 0x8001B100 around its
// groups, or the groups alone; a group is a container 0x80000001 holding,
// in this order:
// - 0x1B002 matrices, 64 bytes each: the identity first, then each other
//   placement a packet names, once (16 floats, rows of the engine's matrices,
//   the translation in the fourth row);
// - 0x1B003 models, 16 bytes: packet count, name hash, 0, byte offset of the
//   first packet in the packets chunk;
// - 0x1B004 packets, 74 bytes: user data 0, byte offset of its indices in the
//   index chunk, vertex count u16, primitive u8, stream count u8, byte offset
//   of its streams in the streams chunk, the state (texture word u64,
//   material word, program hash, raster word, matrix byte offset, six texture
//   hashes, tex config u8, pad u8, user state key), material set;
// - 0x1B005 streams, 6 bytes: byte offset in the vertex chunk, kind u8,
//   stride u8;
// - 0x1B006 vertex data: per packet, positions (3 floats), then normals
//   (3 signed bytes, 6 fractional bits), colours (RGBA bytes), texture
//   coordinates (2 signed 16-bit values, 10 fractional bits) as asked, each
//   array on a 32-byte boundary of the chunk;
// - 0x1B007 indices, u16 per packet vertex;
// - 0x8001B008 the skin container (bone matrices 0x1B00A, a bone map 0x1B00B
//   per map, morphs 0x1B00C, software vertices 0x1B00D, a pair list 0x1B00E
//   per list, stitching 0x1B010 per skinned packet);
// - 0x1B00F texture animations, 0x1B011 vertex animations, 0x1B012 material lists.
// Chunks counted in records carry no alignment request.  Names hash as the
// engine's name hash (case as written).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools::glg {

// ---- constants ---------------------------------------------------------------------------

inline constexpr std::uint32_t GLG_ID_FILE = 0x8001B100u;
inline constexpr std::uint32_t GLG_ID_GROUP = 0x80000001u;
inline constexpr std::uint32_t GLG_ID_MATRICES = 0x1B002u;
inline constexpr std::uint32_t GLG_ID_MODELS = 0x1B003u;
inline constexpr std::uint32_t GLG_ID_PACKETS = 0x1B004u;
inline constexpr std::uint32_t GLG_ID_STREAMS = 0x1B005u;
inline constexpr std::uint32_t GLG_ID_VERTICES = 0x1B006u;
inline constexpr std::uint32_t GLG_ID_INDICES = 0x1B007u;
inline constexpr std::uint32_t GLG_ID_SKIN = 0x8001B008u;
inline constexpr std::uint32_t GLG_ID_BONE_MATRICES = 0x1B00Au;
inline constexpr std::uint32_t GLG_ID_BONE_MAP = 0x1B00Bu;
inline constexpr std::uint32_t GLG_ID_MORPHS = 0x1B00Cu;
inline constexpr std::uint32_t GLG_ID_SKIN_VERTICES = 0x1B00Du;
inline constexpr std::uint32_t GLG_ID_SKIN_PAIRS = 0x1B00Eu;
inline constexpr std::uint32_t GLG_ID_STITCH = 0x1B010u;
inline constexpr std::uint32_t GLG_ID_TEXTURE_ANIM = 0x1B00Fu;
inline constexpr std::uint32_t GLG_ID_VERTEX_ANIM = 0x1B011u;
inline constexpr std::uint32_t GLG_ID_MATERIAL_LIST = 0x1B012u;

inline constexpr std::uint32_t GLG_PACKET_BYTES = 74;
inline constexpr std::uint32_t GLG_ARRAY_ALIGNMENT = 32;
inline constexpr std::uint32_t GLG_NO_HANDLE = 0xFFFFFFFFu;

// The programs a packet may name.
inline constexpr std::array<const char*, 8> GLG_PROGRAMS = {
    "3d unlit", "3d unlit 2x", "3d pointlit", "3d pointlit dirt", "3d crowd", "3d crowd lit", "2d unlit", "2d movie"};

// ---- enums ------------------------------------------------------------------------------------

enum class GlgPrimitive : std::uint8_t { TriList = 0, TriStrip = 1, TriFan = 2, QuadList = 3, LineList = 4, LineStrip = 5 };

// Stream kinds as the packets' stream records number them.
enum GlgStream : std::uint8_t { GLG_STREAM_POSITION = 0, GLG_STREAM_NORMAL = 1, GLG_STREAM_COLOUR = 2, GLG_STREAM_DIFFUSE = 3 };

// Which optional streams a packet carries besides positions.
enum GlgStreamBits : std::uint32_t { GLG_NORMALS = 1u, GLG_COLOURS = 2u, GLG_TEXCOORDS = 4u };

// Blend modes of the raster word.
enum class GlgBlend : std::uint8_t { None = 0, Standard = 1, Additive = 2 };

// ---- models ------------------------------------------------------------------------------------

struct GlgVertex {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 1};
  std::uint8_t colour[4] = {255, 255, 255, 255};
  float uv[2] = {0, 0};
};

struct GlgPacket {
  GlgPrimitive primitive = GlgPrimitive::TriList;
  std::vector<GlgVertex> vertices;
  std::vector<std::uint16_t> indices;   // one per packet vertex, into vertices; empty: 0 to n - 1
  std::uint32_t streams = 0;            // GlgStreamBits
  std::string program = "3d unlit";
  std::string diffuse;                  // texture name; empty: none
  std::string gloss;                    // the gloss (environment) texture's name; empty: none
  std::string detail;                   // the detail texture's name (a character's dirt map); empty: none
  std::uint8_t glossLevel = 63;         // the gloss slot's level, 0 to 63
  bool depthTest = true;
  bool depthWrite = true;
  GlgBlend blend = GlgBlend::None;
  std::uint8_t culling = 1;             // 0 none, 1 back, 2 front, 3 all
  bool skinned = false;                 // the raster word's solid-offset bit: drawn through the skin
  std::vector<std::uint8_t> boneSlots;  // skinned: the bone-map slot of each packet vertex
  std::uint32_t materialSet = 0;
  // The packet's placement within its model (row vectors, translation in row 4).
  std::array<float, 16> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct GlgModel {
  std::string name;
  std::vector<GlgPacket> packets;
};

// ---- skins -------------------------------------------------------------------------------------

struct GlgBoneMatrix {
  std::uint32_t key = 0;
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct GlgBoneMapEntry {
  std::uint32_t key = 0;
  std::uint32_t slot = 0;
};

struct GlgMorphDelta {
  float delta[3] = {0, 0, 0};
  std::int32_t vertex = 0;
};

struct GlgMorph {
  std::uint32_t id = 0;
  std::vector<GlgMorphDelta> deltas;
};

struct GlgSkinVertex {
  float position[3] = {0, 0, 0};
  std::int8_t normal[4] = {0, 0, 64, 0};
};

struct GlgSkinPair {
  std::uint16_t vertex = 0;
  std::uint16_t weight = 0;
};

// The skin of a group's first model.  Stitching comes from its skinned packets.
struct GlgSkin {
  std::vector<GlgBoneMatrix> bones;
  std::vector<std::vector<GlgBoneMapEntry>> boneMaps;
  std::uint32_t baseVertices = 0;
  std::vector<GlgMorph> morphs;
  std::vector<GlgSkinVertex> vertices;
  std::vector<std::vector<GlgSkinPair>> pairLists;
};

// ---- animations and materials -------------------------------------------------------------------

struct GlgTextureFrame {
  std::string texture;
  float time = 0.1f;
};

struct GlgTextureAnim {
  std::string name;
  std::uint32_t mode = 0;   // 0 loop, 1 ping-pong, 2 hold
  float startFrame = 0;
  std::vector<GlgTextureFrame> frames;
};

// Whole-mesh positions per frame for the model of the same name.
struct GlgVertexAnim {
  std::string model;
  std::uint32_t frameRate = 30;
  std::uint32_t vertices = 0;                    // per frame
  std::vector<std::array<float, 3>> positions;   // frames x vertices
};

struct GlgMaterialEntry {
  std::uint32_t material = 0;
  std::uint32_t firstPacket = 0;
  std::uint32_t numPackets = 0;
};

struct GlgMaterialList {
  std::string name;
  std::vector<GlgMaterialEntry> entries;
};

// ---- files -----------------------------------------------------------------------------------------

struct GlgGroup {
  std::vector<GlgModel> models;
  bool hasSkin = false;
  GlgSkin skin;
  std::vector<GlgTextureAnim> textureAnims;
  std::vector<GlgVertexAnim> vertexAnims;
  std::vector<GlgMaterialList> materialLists;
};

struct GlgFile {
  bool wrapped = true;   // inside the 0x8001B100 container
  std::vector<GlgGroup> groups;
};

// The engine's packed words for a packet, as the writer fills them in.
std::uint32_t GlgRasterWord(const GlgPacket& packet);
// The texture word; the gloss slot's level is the packet's (63 by default).
std::uint64_t GlgTextureWord(std::uint8_t glossLevel = 63);
std::uint32_t GlgMaterialWord();

// Lays the file out.  Every fault becomes a line of errors (naming the model
// or packet) and nothing is made: an unknown program, an index past the
// packet's vertices, more than 65535 vertices, a skin without models, bone
// slots that do not match the vertices, a vertex animation of the wrong size.
bool GlgWrite(const GlgFile& file, std::vector<std::uint8_t>* bytes, std::vector<std::string>* errors);

// ---- shapes ----------------------------------------------------------------------------------------
// Simple packets for the default disc and the tests, centred on the origin.

// A square of side `size` in the x-y plane facing +z, as a triangle strip.
GlgPacket GlgQuad(float size);
// A box of side `size`, 12 triangles with outward normals.
GlgPacket GlgBox(float size);
// A sphere of the radius, triangle list of rings x segments quads.
GlgPacket GlgSphere(float radius, int rings, int segments);

}  // namespace tools::glg
