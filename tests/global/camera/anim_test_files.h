// Camera animations for the tests: written by md_cam's writer from timed
// keys, or chunk by chunk for files the writer would never make.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "global/src/camera/animcamera.h"
#include "tools/cam/camwriter.h"
#include "tools/chunk/chunkwriter.h"

namespace cameratest {

// One source key: seconds, camera, aim, field of view, focal length.
inline tools::cam::SourceKey Key(double seconds, std::initializer_list<double> camera,
                                 std::initializer_list<double> target, double fov = 40.0, double focal = 10.0) {
  tools::cam::SourceKey key;
  key.seconds = seconds;
  int i = 0;
  for (double v : camera) key.position[i++] = v;
  i = 0;
  for (double v : target) key.target[i++] = v;
  key.fov = fov;
  key.focalLength = focal;
  return key;
}

// The ".cam" bytes md_cam writes for the keys.
inline std::vector<std::uint8_t> CamFile(const std::vector<tools::cam::SourceKey>& keys) {
  std::vector<std::string> errors;
  const std::vector<tools::cam::CamKey> resampled = tools::cam::ResampleKeys(keys, &errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  return tools::cam::WriteCam(resampled);
}

inline bool Load(const std::vector<std::uint8_t>& file, const char* name) {
  return cAnimCamera::LoadCameraAnimationFromMemory(file.data(), static_cast<u32>(file.size()), name);
}

// Big-endian payloads.
inline std::vector<std::uint8_t> U32s(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t v : values) tools::chunk::PutU32(out, v);
  return out;
}
inline std::vector<std::uint8_t> Floats(std::size_t count, float value) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < count; ++i) tools::chunk::PutF32(out, value);
  return out;
}

// A file of the given children, in order, inside one container.
struct RawChunk {
  std::uint32_t id;
  std::vector<std::uint8_t> payload;
};
inline std::vector<std::uint8_t> RawCamFile(const std::vector<RawChunk>& children) {
  tools::chunk::ChunkWriter writer;
  writer.Open(tools::cam::CAM_CHUNK_ANIMATION);
  for (const RawChunk& c : children) writer.Leaf(c.id, c.payload);
  writer.Close();
  return writer.Bytes();
}

}  // namespace cameratest
