// The platform mesh writer: normals, texture coordinates and the write-back.
#include "engine/lunabox/src/glplat/glxmeshwriter.h"

#include <cstring>

#include "engine/lunabox/src/glplat/glxmeshformat.h"
#include "sdk/os/os.h"

// The vertex count is tested first, so a mesh that stopped short or ran over leaves without
// storing a single stream.
bool GLMeshWriter::End() {
  if (currentIndex != maximumVerts) return false;
  for (const glModelStream& slot : stream) {
    if (slot.id == GLStream_Invalid || slot.address == nullptr) continue;
    // The range is the vertex count times the slot's stride: 24 vertices at stride 6 store 144
    // bytes.
    DCStoreRange(slot.address, static_cast<std::size_t>(maximumVerts) * slot.stride);
  }
  // Stores need no separate wait on this host; the write-backs are complete here.
  return true;
}

void GLMeshWriter::Normal(const tzVector3& normal) {
  u8* out = AttributeSlot(GLStream_Normal, "normal");
  if (out == nullptr) return;
  s8 packed[3];
  glxPackNormal(normal, packed);
  // Copied as bytes, so the slot needs no alignment of its own. The count below moves only once an
  // attribute has really been stored.
  std::memcpy(out, packed, sizeof(packed));
  ++elementCount;
}

void GLMeshWriter::Texcoord(const tzVector2& texcoord) {
  u8* out = AttributeSlot(GLStream_Diffuse, "texture coordinates");
  if (out == nullptr) return;
  s16 uv[2];
  glxPackTexcoord(texcoord, uv);
  std::memcpy(out, uv, sizeof(uv));
  ++elementCount;
}

void GLMeshWriter::Texcoord(s16 u, s16 v) {
  u8* out = AttributeSlot(GLStream_Diffuse, "texture coordinates");
  if (out == nullptr) return;
  const s16 uv[2] = {u, v};
  std::memcpy(out, uv, sizeof(uv));
  ++elementCount;
}
