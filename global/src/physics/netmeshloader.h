// The goal nets' model loader: turns a net model's triangle strips into a
// net's particles, distance constraints and pinned border on construction,
// then is discarded.  Its vertex records read the model's streams.
#pragma once

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class NetMesh;

// Builds a net's particles from its model on construction and is discarded.
class NetMeshModelLoader {
public:
  struct NetMeshVertex {
    // The vertex's position in its packet's position stream (the stream's
    // base plus its index times the stride).
    tzVector3 GetPosition() const;
    // Its normal (signed bytes over 64), zero without a normal stream.
    void GetNormal(tzVector3& out) const;
    // Its texture coordinate (signed 16-bit over 1024), zero without one.
    void GetTextureCoord(tzVector2& out) const;

    const glModelPacket* mpPacket;
    u16 mIndex;
    int mParticleIndex;
    u8 mbIsConstrained;
  };
  struct NetMeshEdge {
    const glModelPacket* mpPacket;
    NetMeshVertex* mpVertex1;   // the one with the smaller index
    NetMeshVertex* mpVertex2;
  };
  struct VertexKey {
    const glModelPacket* packet;
    u16 index;
  };
  struct VertexOrder {
    int operator()(const VertexKey& a, const VertexKey& b) const {
      if (a.packet != b.packet) return a.packet < b.packet ? -1 : 1;
      if (a.index != b.index) return a.index < b.index ? -1 : 1;
      return 0;
    }
  };
  struct EdgeOrder {
    int operator()(const NetMeshEdge& a, const NetMeshEdge& b) const {
      if (a.mpPacket != b.mpPacket) return a.mpPacket < b.mpPacket ? -1 : 1;
      if (a.mpVertex1->mIndex != b.mpVertex1->mIndex) return a.mpVertex1->mIndex < b.mpVertex1->mIndex ? -1 : 1;
      if (a.mpVertex2->mIndex != b.mpVertex2->mIndex) return a.mpVertex2->mIndex < b.mpVertex2->mIndex ? -1 : 1;
      return 0;
    }
  };

  // The maps' slot pools grow by this many entries.
  static constexpr u32 kPoolGrowth = 16;

  NetMeshModelLoader(NetMesh* mesh, u32 drawableID, const glModel* model, const tzMatrix4& world, const char* name);
  ~NetMeshModelLoader();
  NetMeshModelLoader(const NetMeshModelLoader&) = delete;
  NetMeshModelLoader& operator=(const NetMeshModelLoader&) = delete;

  // The model was turned into the mesh.
  bool Succeeded() const { return m_bSucceeded; }

  NetMesh* m_NetMesh;
  u32 m_NetMeshDrawableObjectID;
  tzAVLTreeSlotPool<NetMeshEdge, int, EdgeOrder> m_EdgeList;
  tzAVLTreeSlotPool<VertexKey, NetMeshVertex, VertexOrder> m_VertexList;
  int m_NumParticles = 0;
  u16* m_TriStripIndices = nullptr;
  int m_CurrentTriStripIndex = 0;
  int m_NumTriStripIndices = 0;

private:
  // The checks before anything is made: every strip index within its
  // packet's vertices, a position stream wherever there are indices, and no
  // more particles than a 16-bit strip index can name.
  bool CheckModel(const glModel* model, const char* name) const;
  // The edge of two vertex records, counted once more.
  void AddEdge(const glModelPacket* packet, NetMeshVertex* a, NetMeshVertex* b);
  NetMeshVertex* FindVertex(const glModelPacket* packet, u16 index);

  bool m_bSucceeded = false;
};
