// GL models and packets: stream strides and the copies made for one frame.
#include "engine/global/src/gl/glmodel.h"

#include <cstring>

#include "engine/global/src/gl/glmemory.h"
#include "sdk/os/os.h"

// Holds the stride of each stream kind and makes copies of models and packets that can be altered
// without touching the source. The table is indexed by stream kind, so its order must follow the
// enum. Every copy passes through Allocate, and CopyPackets gives a copied model its own packets.
// Only glModelDup also copies the stream arrays; the other copies keep pointing at the source's
// arrays, which must therefore outlive them.
const s32 gl_stream_stride[GLStream_Num] = {
    12,  // GLStream_Position
    3,   // GLStream_Normal
    4,   // GLStream_Colour
    4,   // GLStream_Diffuse
    4,   // GLStream_Detail
    4,   // GLStream_Shadow
    4,   // GLStream_SelfIllum
    4,   // GLStream_Gloss
    4,   // GLStream_BumpLocal
    12,  // GLStream_BasisS
    12,  // GLStream_BasisT
    12,  // GLStream_BasisSxT
    1,   // GLStream_Indices
    16,  // GLStream_Weights
    16,  // GLStream_Position4
};

namespace {

// Takes the size in 64 bits so that a large count is refused rather than cut short: 0x10000000
// items of 16 bytes would otherwise become a request for 0 bytes.
void* Allocate(u64 size, bool resource, const char* caller) {
  if (size > 0xFFFFFFFFu) {
    OSReport("%s: a copy of %llu bytes refused: too large\n", caller, static_cast<unsigned long long>(size));
    return nullptr;
  }
  const u32 bytes = static_cast<u32>(size);
  void* block = resource ? glResourceAlloc(bytes, GLM_Header) : glFrameAlloc(bytes, GLM_Header);
  if (block == nullptr) OSReport("%s: no graphics memory for %u bytes; nothing copied\n", caller, bytes);
  return block;
}

// Copies the model's packets into new memory and points the copy at them;
// with dupUserData each packet with a table gets its own (in frame memory).
bool CopyPackets(glModel& copy, bool dupUserData, bool resource, const char* caller) {
  // A model without packets counts as copied, and its packets pointer stays as it was in the
  // source.
  if (copy.numPackets == 0 || copy.packets == nullptr) return true;
  const u64 bytes = u64{copy.numPackets} * sizeof(glModelPacket);
  auto* packets = static_cast<glModelPacket*>(Allocate(bytes, resource, caller));
  if (packets == nullptr) return false;
  std::memcpy(packets, copy.packets, bytes);
  copy.packets = packets;
  if (dupUserData) {
    for (u32 p = 0; p < copy.numPackets; ++p) {
      // The packet is both source and destination: after the memcpy it still refers to the
      // original's table, and this call gives it one of its own.
      if (!glUserDup(&packets[p], &packets[p], false)) return false;
    }
  }
  return true;
}

bool Given(const void* source, const char* caller) {
  if (source != nullptr) return true;
  OSReport("%s: refused: nothing to copy\n", caller);
  return false;
}

}  // namespace

glModel* glModelDup(const glModel* model, bool dupUserData) {
  if (!Given(model, "glModelDup")) return nullptr;
  auto* copy = static_cast<glModel*>(Allocate(sizeof(glModel), false, "glModelDup"));
  if (copy == nullptr) return nullptr;
  *copy = *model;
  // Giving up halfway frees nothing, because frame memory is reclaimed as a whole and not piece by
  // piece.
  if (!CopyPackets(*copy, dupUserData, false, "glModelDup")) return nullptr;
  for (u32 p = 0; p < copy->numPackets; ++p) {
    glModelPacket& packet = copy->packets[p];
    if (packet.numStreams == 0 || packet.streams == nullptr) continue;
    const u64 bytes = u64{packet.numStreams} * sizeof(glModelStream);
    auto* streams = static_cast<glModelStream*>(Allocate(bytes, false, "glModelDup"));
    if (streams == nullptr) return nullptr;
    // Copies the stream descriptors only, so whatever data they point to is still shared with the
    // source. The packet is repointed afterwards because its old pointer is the source of this
    // copy.
    std::memcpy(streams, packet.streams, bytes);
    packet.streams = streams;
  }
  return copy;
}

// Reports from this path carry the array function's name, as the work is done there.
glModel* glModelDupNoStreams(const glModel* model, bool dupUserData, bool resource) {
  return glModelDupArrayNoStreams(model, 1, dupUserData, resource);
}

glModel* glModelDupArrayNoStreams(const glModel* models, u32 count, bool dupUserData, bool resource) {
  const char* caller = "glModelDupArrayNoStreams";
  if (!Given(models, caller)) return nullptr;
  auto* copies = static_cast<glModel*>(Allocate(u64{count} * sizeof(glModel), resource, caller));
  if (copies == nullptr) return nullptr;
  // The models land in one contiguous block with their packets pointers still on the source, until
  // CopyPackets replaces them one model at a time.
  std::memcpy(copies, models, u64{count} * sizeof(glModel));
  for (u32 m = 0; m < count; ++m) {
    if (!CopyPackets(copies[m], dupUserData, resource, caller)) return nullptr;
  }
  return copies;
}

glModelPacket* glModelPacketDup(const glModelPacket* packet, bool dupUserData) {
  if (!Given(packet, "glModelPacketDup")) return nullptr;
  auto* copy = static_cast<glModelPacket*>(Allocate(sizeof(glModelPacket), false, "glModelPacketDup"));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, packet, sizeof(glModelPacket));
  // The user data is read from the original packet, and a failure here gives null even though the
  // packet itself was copied.
  if (dupUserData && !glUserDup(copy, packet, false)) return nullptr;
  return copy;
}
