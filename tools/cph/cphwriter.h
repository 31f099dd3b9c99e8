// md_cphwriter: character physics files ".cph", the bone volumes of a
// character, from a list of volumes on skeleton joints.
//
// The format, on its own terms (chunk trees of md_chunkwriter, every value
// big-endian): one container 0x8001D000 holding the element count 0x1D001
// (u32) and then the elements 0x1D002, 160 bytes each: the volume's matrix
// relative to its joint (16 floats, row-major, translation in row 4), its name
// (32 bytes, zero-terminated), the name's hash, the joint's name (32 bytes),
// the joint's lower-case name hash (the skeleton's node identifier), the
// primitive type (1 sphere, 2 capsule, 4 finite plane), width, length,
// height (a capsule's cylinder length), radius and a zero word.
//
// A volume list text has one volume a line ('#' starts a comment):
//   sphere  NAME RADIUS        X Y Z JOINT...
//   capsule NAME RADIUS LENGTH X Y Z JOINT...
// X Y Z place the volume in the joint's frame (a capsule lies along the
// joint's z); the joint's name is the rest of the line, its words joined by
// single blanks ("bip01 r upperarm").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools::cph {

// ---- constants --------------------------------------------------------------------------

inline constexpr std::uint32_t CPH_CHUNK_FILE = 0x8001D000u;
inline constexpr std::uint32_t CPH_CHUNK_COUNT = 0x1D001u;
inline constexpr std::uint32_t CPH_CHUNK_ELEMENTS = 0x1D002u;
inline constexpr std::uint32_t CPH_ELEMENT_BYTES = 160u;
// The longest name, the terminator excluded.
inline constexpr std::size_t CPH_NAME_MAX = 31;

inline constexpr std::uint32_t CPH_SPHERE = 1;
inline constexpr std::uint32_t CPH_CAPSULE = 2;
inline constexpr std::uint32_t CPH_FINITE_PLANE = 4;

// ---- records -------------------------------------------------------------------------------

using Matrix = std::array<float, 16>;
inline constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct CphElement {
  Matrix matrix = kIdentity;
  std::string name;
  std::string joint;
  std::uint32_t type = CPH_SPHERE;
  float width = 0.0f;
  float length = 0.0f;
  float height = 0.0f;   // a capsule's cylinder length
  float radius = 0.0f;
};

// ---- reading and writing --------------------------------------------------------------------

// The volumes of a list text; errors name the line.  A list without volumes
// is an error.
std::vector<CphElement> ParseCphText(const std::string& text, std::vector<std::string>* errors);

// One element's 160-byte record.  A name or joint name longer than 31
// characters is an error and gives no record.
bool ElementRecord(const CphElement& element, std::vector<std::uint8_t>* record, std::vector<std::string>* errors);

// The file's bytes: the count, then every element in order.
bool WriteCph(const std::vector<CphElement>& elements, std::vector<std::uint8_t>* bytes,
              std::vector<std::string>* errors);

}  // namespace tools::cph
