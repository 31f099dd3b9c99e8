// md_camwriter: camera animation files ".cam" from a list of timed keys.
//
// The format, on its own terms: one container chunk whose children hold the
// keys, every value big-endian: the key count (u32) first, then the camera
// positions (3 floats a key), the aim points (3), the camera's world rotations
// (4: x, y, z, w), the fields of view (1, degrees) and the focal lengths (1).
// Keys are 30 a second; the game plays them in file order.
//
// A source text has one key a line ('#' starts a comment):
//   seconds  camera-x camera-y camera-z  target-x target-y target-z  fov  focal-length
// with strictly increasing times.  The writer resamples it at 30 keys a
// second, blending position, aim, field of view and focal length linearly
// between the source keys, and gives each key the rotation of a camera at
// its position looking at its aim with z up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::cam {

// ---- constants ------------------------------------------------------------------------

inline constexpr double KEYS_PER_SECOND = 30.0;
// The container (the writer adds the container bit) and its children.
inline constexpr std::uint32_t CAM_CHUNK_ANIMATION = 0x15501u;
inline constexpr std::uint32_t CAM_CHUNK_KEY_COUNT = 0x15508u;
inline constexpr std::uint32_t CAM_CHUNK_CAMERA_POSITIONS = 0x15509u;
inline constexpr std::uint32_t CAM_CHUNK_TARGET_POSITIONS = 0x1550Cu;
inline constexpr std::uint32_t CAM_CHUNK_ROTATIONS = 0x15511u;
inline constexpr std::uint32_t CAM_CHUNK_FIELDS_OF_VIEW = 0x1550Fu;
inline constexpr std::uint32_t CAM_CHUNK_FOCAL_LENGTHS = 0x15510u;
// The longest animation the writer makes, seconds.
inline constexpr double MAX_SECONDS = 3600.0;

// ---- keys -------------------------------------------------------------------------------

struct SourceKey {
  double seconds = 0.0;
  double position[3] = {};
  double target[3] = {};
  double fov = 0.0;
  double focalLength = 0.0;
};

struct CamKey {
  float position[3] = {};
  float target[3] = {};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float fov = 0.0f;
  float focalLength = 0.0f;
};

// The keys of a source text; errors name the line.
std::vector<SourceKey> ParseCamText(const std::string& text, std::vector<std::string>* errors);

// The keys at 30 a second from the first source key's time to the last's.
// Errors for no keys, times that do not increase, a field of view that is not
// positive, or a camera on its aim or looking straight up or down.
std::vector<CamKey> ResampleKeys(const std::vector<SourceKey>& keys, std::vector<std::string>* errors);

// The world rotation (x, y, z, w) of a camera at eye looking at target with z
// up: its rows are the camera's right, up and back directions.  False when the
// look is undefined (eye on target, or a look along z).
bool LookAtRotation(const double eye[3], const double target[3], double out[4]);

// The file's bytes.
std::vector<std::uint8_t> WriteCam(const std::vector<CamKey>& keys);

}  // namespace tools::cam
