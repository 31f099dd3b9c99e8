// A goal net model of the generated stadiums' shape, built in memory for the
// net benchmarks: cells of the given size round the positive goal (the two
// sides and the back), as one indexed strip.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/global/src/gl/glmodel.h"

namespace benchnet {

constexpr f32 kGoalLine = 20.60211f;
constexpr f32 kDepth = 1.5f, kHalfWidth = 2.0f, kHeight = 2.0f;

struct NetModel {
  explicit NetModel(f32 cell) {
    const f32 back = kGoalLine + kDepth;
    std::vector<f32> path;   // y along the sides and the back, unrolled
    const int side = static_cast<int>(kDepth / cell + 0.5f), across = static_cast<int>(2 * kHalfWidth / cell + 0.5f);
    struct P {
      f32 x, y, nx, ny;
    };
    std::vector<P> columns;
    for (int c = 0; c <= side; ++c) columns.push_back({kGoalLine + kDepth * c / side, -kHalfWidth, 0, -1});
    for (int c = 1; c <= across; ++c) columns.push_back({back, -kHalfWidth + 2 * kHalfWidth * c / across, 1, 0});
    for (int c = 1; c <= side; ++c) columns.push_back({back - kDepth * c / side, kHalfWidth, 0, 1});
    const int rows = static_cast<int>(kHeight / cell + 0.5f), cols = static_cast<int>(columns.size());
    for (int r = 0; r <= rows; ++r)
      for (const P& p : columns) {
        positions.insert(positions.end(), {p.x, p.y, kHeight * r / rows});
        normals.insert(normals.end(), {static_cast<s8>(p.nx * 64), static_cast<s8>(p.ny * 64), 0});
        uvs.insert(uvs.end(), {0, 0});
      }
    for (int r = 0; r < rows; ++r) {
      if (r > 0) {
        indices.push_back(static_cast<u16>(r * cols + cols - 1));
        indices.push_back(static_cast<u16>(r * cols));
      }
      for (int c = 0; c < cols; ++c) {
        indices.push_back(static_cast<u16>(r * cols + c));
        indices.push_back(static_cast<u16>((r + 1) * cols + c));
      }
    }
    streams[0] = glModelStream{positions.data(), GLStream_Position, 12};
    streams[1] = glModelStream{normals.data(), GLStream_Normal, 3};
    streams[2] = glModelStream{uvs.data(), GLStream_Diffuse, 4};
    packet = glModelPacket{};
    packet.indexBuffer = reinterpret_cast<uintptr_t>(indices.data());
    packet.numVertices = static_cast<u16>(indices.size());
    packet.primType = GLP_TriStrip;
    packet.numStreams = 3;
    packet.streams = streams;
    model = glModel{1, 0, 0, &packet};
  }
  std::vector<f32> positions;
  std::vector<s8> normals;
  std::vector<s16> uvs;
  std::vector<u16> indices;
  glModelStream streams[3];
  glModelPacket packet;
  glModel model;
};

}  // namespace benchnet
