// What the match physics tests build in memory: the elements of a stadium's
// static physics data, the frames they stand in, and a net model as the model
// loader leaves one.
#pragma once

#include <cstring>
#include <vector>

#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/matrix.h"
#include "global/src/physics/characterphysicsdata.h"

namespace physicstest {

// One element of a stadium's static physics data.
inline CharacterPhysicsElement Element(u32 type, const tzMatrix4& m, f32 width, f32 length, f32 height, f32 radius,
                                       const char* name = "element") {
  CharacterPhysicsElement e = {};
  e.matLocalToParent = m;
  std::strncpy(e.szName, name, sizeof e.szName - 1);
  e.uPrimitiveType = type;
  e.fWidth = width;
  e.fLength = length;
  e.fHeight = height;
  e.fRadius = radius;
  return e;
}

// A matrix of three rows and a translation.
inline tzMatrix4 Frame(const tzVector3& row0, const tzVector3& row1, const tzVector3& row2, const tzVector3& at) {
  tzMatrix4 m;
  m.SetIdentity();
  for (int i = 0; i < 3; ++i) {
    m.e2[0][i] = row0.e[i];
    m.e2[1][i] = row1.e[i];
    m.e2[2][i] = row2.e[i];
  }
  m.SetTranslation(at);
  return m;
}

// A net model built in memory, as the model loader leaves one: per packet a
// position, normal and texture stream and its strip indices.
class MemoryNetModel {
public:
  struct Vertex {
    tzVector3 position;
    tzVector3 normal;
  };
  // Adds a packet of the primitive kind over the vertices, drawn in the order
  // of the indices.
  void AddPacket(u8 primitive, const std::vector<Vertex>& vertices, const std::vector<u16>& indices) {
    PacketData data;
    for (size_t i = 0; i < vertices.size(); ++i) {
      const Vertex& v = vertices[i];
      data.positions.insert(data.positions.end(), {v.position.x, v.position.y, v.position.z});
      for (f32 n : {v.normal.x, v.normal.y, v.normal.z}) data.normals.push_back(static_cast<s8>(n * 64.0f));
      data.uvs.insert(data.uvs.end(), {static_cast<s16>(i * 1024), static_cast<s16>(-static_cast<int>(i))});
    }
    data.indices = indices;
    m_Data.push_back(data);
    m_Primitive.push_back(primitive);
  }
  // The model; valid until the next AddPacket.
  const glModel* Model() {
    m_Packets.assign(m_Data.size(), glModelPacket{});
    m_Streams.assign(m_Data.size() * 3, glModelStream{});
    for (size_t p = 0; p < m_Data.size(); ++p) {
      PacketData& d = m_Data[p];
      glModelStream* s = &m_Streams[p * 3];
      s[0] = glModelStream{d.positions.data(), GLStream_Position, 12};
      s[1] = glModelStream{d.normals.data(), GLStream_Normal, 3};
      s[2] = glModelStream{d.uvs.data(), GLStream_Diffuse, 4};
      glModelPacket& packet = m_Packets[p];
      packet.indexBuffer = reinterpret_cast<uintptr_t>(d.indices.data());
      packet.numVertices = static_cast<u16>(d.indices.size());
      packet.primType = m_Primitive[p];
      packet.numStreams = 3;
      packet.streams = s;
      packet.state.texture[0] = 0x1234u + static_cast<u32>(p);
    }
    m_Model = glModel{static_cast<u32>(m_Packets.size()), 0, 0, m_Packets.data()};
    return &m_Model;
  }
private:
  struct PacketData {
    std::vector<f32> positions;
    std::vector<s8> normals;
    std::vector<s16> uvs;
    std::vector<u16> indices;
  };
  std::vector<PacketData> m_Data;
  std::vector<u8> m_Primitive;
  std::vector<glModelPacket> m_Packets;
  std::vector<glModelStream> m_Streams;
  glModel m_Model = {};
};

}  // namespace physicstest
