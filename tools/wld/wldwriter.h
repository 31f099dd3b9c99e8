// md_wldwriter: writes world object files ".wld", the placed objects, lights,
// helpers and static physics elements of a stadium.
//
// The format, written here on its own terms (chunk trees of md_chunkwriter,
// every value big-endian): one container 0x80019000 around leaves of
//   0x19003 object, 0xE0 bytes: 128 bytes of zeros, name hash, model hash, 0,
//           shadow-volume hash, creation flags, render layer, bounding radius,
//           0, world matrix (16 floats, row-major, translation in row 4);
//   0x19005 light, 0x9C bytes: 64 zero bytes, name hash, intensity,
//           attenuation start and end, red, green, blue, emit flags, 48 zero
//           bytes, position x, y, z;
//   0x19101 helper, 0xA0 bytes: name (64 bytes, zero-terminated), name hash,
//           28 zero bytes, world matrix;
//   0x19201 path helper, 0x80 bytes: "parent/name" (60 bytes, zero-terminated),
//           hash of the path, world matrix;
// and, when the file has elements, a container 0x8001D000 holding the count
// 0x1D001 (u32) and then the elements 0x1D002 (160 bytes each: matrix, name
// (32 bytes), name hash, parent name (32 bytes), parent hash, primitive type,
// width, length, height, radius, 0).
// Every name is written in lower case and hashed from that text, so the
// game's case-sensitive and lower-case hashes agree on it (unless the file
// keeps its names' case or a record gives its hash).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools::wld {

// ---- constants ---------------------------------------------------------------------------

inline constexpr std::uint32_t WLD_ID_FILE = 0x80019000u;
inline constexpr std::uint32_t WLD_ID_OBJECT = 0x19003u;
inline constexpr std::uint32_t WLD_ID_LIGHT = 0x19005u;
inline constexpr std::uint32_t WLD_ID_HELPER = 0x19101u;
inline constexpr std::uint32_t WLD_ID_PATH_HELPER = 0x19201u;
inline constexpr std::uint32_t WLD_ID_PHYSICS = 0x8001D000u;
inline constexpr std::uint32_t WLD_ID_ELEMENT_COUNT = 0x1D001u;
inline constexpr std::uint32_t WLD_ID_ELEMENTS = 0x1D002u;

inline constexpr std::uint32_t WLD_OBJECT_BYTES = 0xE0u;
inline constexpr std::uint32_t WLD_LIGHT_BYTES = 0x9Cu;
inline constexpr std::uint32_t WLD_HELPER_BYTES = 0xA0u;
inline constexpr std::uint32_t WLD_PATH_HELPER_BYTES = 0x80u;
inline constexpr std::uint32_t WLD_ELEMENT_BYTES = 160u;
// Longest names, the terminator excluded.
inline constexpr std::size_t WLD_HELPER_NAME_MAX = 63;
inline constexpr std::size_t WLD_PATH_NAME_MAX = 59;
inline constexpr std::size_t WLD_ELEMENT_NAME_MAX = 31;

// No shadow volume.
inline constexpr std::uint32_t WLD_NO_HASH = 0xFFFFFFFFu;

// Element primitive types.
inline constexpr std::uint32_t WLD_ELEMENT_SPHERE = 1;
inline constexpr std::uint32_t WLD_ELEMENT_CAPSULE = 2;
inline constexpr std::uint32_t WLD_ELEMENT_FINITE_PLANE = 4;

// ---- records ------------------------------------------------------------------------------

using Matrix = std::array<float, 16>;
inline constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A translation matrix.
Matrix Translation(float x, float y, float z);

// Each record's hash is its name's unless `hash` is given (not 0).
struct WldObject {
  std::string name;          // "<world>/<object>"; the object's hash
  std::uint32_t hash = 0;
  std::uint32_t modelHash = 0;   // not 0: instead of the model name's
  std::string model;         // the model's name; its hash finds the model
  std::string shadow;        // empty: none
  std::uint32_t flags = 0;   // creation flags
  std::uint32_t layer = 0;
  float radius = 1.0f;
  Matrix matrix = kIdentity;
};

struct WldLight {
  std::string name;
  std::uint32_t hash = 0;
  float intensity = 1.0f;
  float attenStart = 0.0f;
  float attenEnd = 0.0f;
  float colour[3] = {1, 1, 1};
  std::uint32_t flags = 0;
  float position[3] = {0, 0, 0};
};

struct WldHelper {
  std::string name;
  std::uint32_t hash = 0;
  Matrix matrix = kIdentity;
};

struct WldPathHelper {
  std::string path;          // "<parent>/<name>"
  std::uint32_t hash = 0;
  Matrix matrix = kIdentity;
};

struct WldElement {
  Matrix matrix = kIdentity;
  std::string name;
  std::string parent;
  std::uint32_t type = WLD_ELEMENT_SPHERE;
  float width = 0.0f;
  float length = 0.0f;
  float height = 0.0f;
  float radius = 0.0f;
};

struct WldFile {
  std::vector<WldObject> objects;
  std::vector<WldLight> lights;
  std::vector<WldHelper> helpers;
  std::vector<WldPathHelper> pathHelpers;
  std::vector<WldElement> elements;   // none: no physics container
  // Names are stored as given rather than in lower case (for files that
  // test what the game does with any name).
  bool keepNameCase = false;
};

// ---- writing -----------------------------------------------------------------------------

// The name as stored (lower case) and its hash.
std::string WldName(const std::string& name);
std::uint32_t WldHash(const std::string& name);

// Lays the file out: objects, lights, helpers, path helpers, then the physics
// container.  A name too long for its field is a line of errors and nothing
// is made.
bool WldWrite(const WldFile& file, std::vector<std::uint8_t>* bytes, std::vector<std::string>* errors);

}  // namespace tools::wld
