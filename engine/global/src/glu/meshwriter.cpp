// The portable mesh writer: allocation of the one-packet model and the writes
// of positions, colours and texture coordinates.
#include "engine/global/src/glu/meshwriter.h"

#include <cstring>

#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glstate.h"
#include "sdk/os/os.h"

namespace {

// The resource flag decides how long the block lives. Begin passes the same flag for every buffer
// and record, so a model never mixes frame memory with resource memory.
void* MeshAlloc(u32 size, eGLMemory kind, bool resource) {
  return resource ? glResourceAlloc(size, kind) : glFrameAlloc(size, kind);
}

// Zero-filled, as the model records must start.
void* MeshAllocZero(u32 size, eGLMemory kind, bool resource) {
  void* p = MeshAlloc(size, kind, resource);
  // A failed allocation passes through as null, so Begin can test its three records together.
  if (p != nullptr) std::memset(p, 0, size);
  return p;
}

}  // namespace

GLMeshWriterCore::GLMeshWriterCore() : currentIndex(0), maximumVerts(0), elementCount(0) { Reset(); }

// Only forgets pointers. Buffers that a failed Begin had already taken stay in GL memory until
// their frame or resource level goes.
void GLMeshWriterCore::Reset() {
  pModel = nullptr;
  maximumVerts = 0;
  currentIndex = 0;
  elementCount = 0;
  for (glModelStream& slot : stream) {
    slot.address = nullptr;
    // AttributeSlot tests this id, not the address, to tell whether a kind was requested.
    slot.id = GLStream_Invalid;
    slot.stride = 0;
  }
}

// Checks the whole request before allocating, so a refused one takes no GL memory. pModel is set
// last, which keeps GetModel null on every failing path.
bool GLMeshWriterCore::Begin(int maxVerts, eGLPrimitive prim, int numStreams, const eGLStream* kinds,
                             bool resource) {
  Reset();
  // A count of 65536 would become 0 in the packet's u16.
  if (maxVerts < 1 || maxVerts > GL_MESH_MAX_VERTS) {
    OSReport("GLMeshWriter::Begin: refused %d vertices (1 to %d fit a packet)\n", maxVerts,
             GL_MESH_MAX_VERTS);
    return false;
  }
  if (numStreams < 1 || numStreams > GLStream_Num || kinds == nullptr) {
    OSReport("GLMeshWriter::Begin: refused %d streams at %p (1 to %d kinds)\n", numStreams,
             static_cast<const void*>(kinds), static_cast<int>(GLStream_Num));
    return false;
  }
  // Each kind has one slot: an unknown or repeated kind would write past or
  // share a buffer.
  for (int i = 0; i < numStreams; ++i) {
    const int k = static_cast<int>(kinds[i]);
    bool repeated = false;
    for (int j = 0; j < i; ++j) repeated = repeated || kinds[j] == kinds[i];
    if (k < 0 || k >= GLStream_Num || repeated) {
      OSReport("GLMeshWriter::Begin: refused stream kind %d at %d (%s)\n", k, i,
               repeated ? "requested twice" : "no such kind");
      return false;
    }
  }

  currentIndex = 0;
  maximumVerts = maxVerts;
  elementCount = 0;

  for (int i = 0; i < numStreams; ++i) {
    const int k = static_cast<int>(kinds[i]);
    const u32 stride = static_cast<u32>(gl_stream_stride[k]);
    void* buffer = MeshAlloc(static_cast<u32>(maxVerts) * stride, GLM_VertexData, resource);
    if (buffer == nullptr) {
      OSReport("GLMeshWriter::Begin: no memory for %d vertices of stream %d\n", maxVerts, k);
      // Earlier rounds may have filled slots, and maximumVerts is already set. Without the reset,
      // attribute writes would still be accepted although there is no model.
      Reset();
      return false;
    }
    stream[k].address = buffer;
    stream[k].id = static_cast<u8>(k);
    stream[k].stride = static_cast<u8>(stride);
  }

  glModel* model = static_cast<glModel*>(MeshAllocZero(sizeof(glModel), GLM_Header, resource));
  glModelPacket* packet =
      static_cast<glModelPacket*>(MeshAllocZero(sizeof(glModelPacket), GLM_Header, resource));
  glModelStream* descriptors = static_cast<glModelStream*>(
      MeshAllocZero(static_cast<u32>(numStreams) * sizeof(glModelStream), GLM_Header, resource));
  if (model == nullptr || packet == nullptr || descriptors == nullptr) {
    OSReport("GLMeshWriter::Begin: no memory for the model of %d vertices\n", maxVerts);
    Reset();
    return false;
  }

  model->numPackets = 1;
  model->packets = packet;
  // The packet covers all announced vertices from the start, before any is written. This is why
  // End compares the counts.
  packet->numVertices = static_cast<u16>(maxVerts);
  packet->primType = static_cast<u8>(prim);
  packet->numStreams = static_cast<u8>(numStreams);
  packet->streams = descriptors;
  packet->materialset = 0;
  packet->indexBuffer = 0;
  packet->userData = nullptr;
  // The state is taken here, so render state changed after Begin does not reach this packet.
  glStateSave(packet->state);
  // The slots are indexed by kind, while the packet's descriptors are packed in the order the
  // caller listed the kinds.
  for (int i = 0; i < numStreams; ++i) descriptors[i] = stream[kinds[i]];

  pModel = model;
  return true;
}

// AttributeSlot stops the index at the announced count, so false means too few vertices. Without a
// successful Begin both values are 0 and the result is true.
bool GLMeshWriterCore::End() { return currentIndex == maximumVerts; }

u8* GLMeshWriterCore::AttributeSlot(eGLStream kind, const char* what) {
  const glModelStream& slot = stream[kind];
  if (slot.id == GLStream_Invalid) {
    OSReport("GLMeshWriter: refused %s: stream %d was not requested\n", what, static_cast<int>(kind));
    return nullptr;
  }
  // With 3 vertices announced, indices 0 to 2 pass and anything for a fourth is refused.
  if (currentIndex < 0 || currentIndex >= maximumVerts) {
    OSReport("GLMeshWriter: refused %s of vertex %d: %d vertices were announced\n", what, currentIndex,
             maximumVerts);
    return nullptr;
  }
  // With a stride of 16, vertex 5 starts at byte 80.
  return static_cast<u8*>(slot.address) + static_cast<u32>(currentIndex) * slot.stride;
}

// Does not move to the next vertex, so a second colour before Vertex overwrites the first.
void GLMeshWriterCore::Colour(const tzColour& colour) {
  u8* out = AttributeSlot(GLStream_Colour, "colour");
  if (out == nullptr) return;
  std::memcpy(out, colour.c, sizeof(colour.c));
  ++elementCount;
}

void GLMeshWriterCore::ColourPlat(u32 colour) {
  u8* out = AttributeSlot(GLStream_Colour, "colour word");
  if (out == nullptr) return;
  std::memcpy(out, &colour, sizeof(colour));
  ++elementCount;
}

// For example, 1.5 is stored as 1536. The range is -32 to just under 32, and 32.0 would wrap to
// -32768.
void GLMeshWriterCore::Texcoord(const tzVector2& texcoord) {
  u8* out = AttributeSlot(GLStream_Diffuse, "texture coordinates");
  if (out == nullptr) return;
  // Truncated towards zero, then the low 16 bits kept: out-of-range values wrap.
  const s16 uv[2] = {static_cast<s16>(static_cast<s32>(texcoord.x * GL_MESH_TEXCOORD_SCALE)),
                     static_cast<s16>(static_cast<s32>(texcoord.y * GL_MESH_TEXCOORD_SCALE))};
  std::memcpy(out, uv, sizeof(uv));
  ++elementCount;
}

// Moving the index commits the vertex, so its other attributes must be written before this call. A
// refused position leaves the index where it was.
void GLMeshWriterCore::Vertex(const tzVector3& position) {
  u8* out = AttributeSlot(GLStream_Position, "position");
  if (out == nullptr) return;
  const f32 xyz[3] = {position.x, position.y, position.z};
  std::memcpy(out, xyz, sizeof(xyz));
  elementCount = 0;
  ++currentIndex;
}

// Both overloads advance the same index, so calling both for one vertex would use up two.
void GLMeshWriterCore::Vertex(const tzVector4& position) {
  u8* out = AttributeSlot(GLStream_Position4, "four-component position");
  if (out == nullptr) return;
  const f32 xyzw[4] = {position.x, position.y, position.z, position.w};
  std::memcpy(out, xyzw, sizeof(xyzw));
  elementCount = 0;
  ++currentIndex;
}
