// The platform's sprite renderer for particle systems.
#include "engine/lunabox/src/glplat/glxparticle.h"

#include <cstring>

#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "sdk/os/os.h"

namespace {

// Position, colour and texture coordinate, in that order. The last one is dropped for untextured
// systems, so it has to stay last.
constexpr u32 kStreams = 3;
// The vertex count is stored in 16 bits in both the packet and the list header.
constexpr u32 kMaxVertices = 0xFFFF;

// The upper bound is exclusive because 128 x 256 is 32768, one more than an s16 holds, while -128
// gives exactly -32768. A NaN fails the comparison and is rejected too.
bool InRange(f32 value) { return value >= GLX_PARTICLE_POSITION_MIN && value < GLX_PARTICLE_POSITION_LIMIT; }

// Truncates towards zero: with 8 fraction bits 1.5 becomes 384 and -0.001 becomes 0. The caller
// must have checked the range.
s16 PackFixed(f32 value, u32 fractionBits) { return s16(s32(value * f32(1u << fractionBits))); }

}  // namespace

bool glxPackParticleVertex(const tzVector3& position, const tzColour& colour, const tzVector2& texcoord,
                           glxParticleVertex& out) {
  if (!InRange(position.x) || !InRange(position.y) || !InRange(position.z)) return false;
  out.x = PackFixed(position.x, GLX_PARTICLE_POSITION_FRACTION_BITS);
  out.y = PackFixed(position.y, GLX_PARTICLE_POSITION_FRACTION_BITS);
  out.z = PackFixed(position.z, GLX_PARTICLE_POSITION_FRACTION_BITS);
  out.r = colour.c[TZ_COLOUR_RED];
  out.g = colour.c[TZ_COLOUR_GREEN];
  out.b = colour.c[TZ_COLOUR_BLUE];
  out.a = colour.c[TZ_COLOUR_ALPHA];
  // Texture coordinates of a sheet lie in [0, 1]; truncated to 16 bits as the format does.
  out.u = s16(s32(texcoord.x * f32(1u << GLX_PARTICLE_TEXCOORD_FRACTION_BITS)));
  // No range check guards u and v. With 10 fraction bits 1.0 becomes 1024.
  out.v = s16(s32(texcoord.y * f32(1u << GLX_PARTICLE_TEXCOORD_FRACTION_BITS)));
  return true;
}

void lb_particle_cb(eGLView view, u32 layer, const efList<Particle>& particles,
                    const EffectsTemplate* effectsTemplate, const tzVector3& right, const tzVector3& up,
                    const tzMatrix4* localFrame) {
  const u32 N = 4u * u32(particles.Count());
  if (N == 0) return;
  // 16383 particles make 65532 vertices and pass; one more makes 65536 and the whole system is
  // refused before any frame memory is taken.
  if (N > kMaxVertices) {
    OSReport("lb_particle_cb: refused %u vertices, a packet holds at most %u\n", N, kMaxVertices);
    return;
  }
  auto* packet = static_cast<glModelPacket*>(glx_FrameAlloc(sizeof(glModelPacket), GLM_Header, true));
  auto* streams = static_cast<glModelStream*>(glx_FrameAlloc(sizeof(glModelStream) * kStreams, GLM_Header, true));
  if (packet == nullptr || streams == nullptr) return;
  std::memset(packet, 0, sizeof(glModelPacket));

  // The frame send reads texture coordinates only for a packet with a diffuse
  // texture; an untextured template's vertices must not carry them.
  const bool textured = (gl_GetCurrentStateBundle()->texconfig & GLTT_Diffuse_bit) != 0;
  const u32 vertexBytes = textured ? GLX_PARTICLE_VERTEX_BYTES : GLX_PARTICLE_UNTEXTURED_VERTEX_BYTES;
  // Sized as if no particle were culled, since that is known only after each one is updated. Ten
  // textured particles need 560 bytes plus the header.
  const u32 used = N * vertexBytes + DL_HEADER_BYTES;
  DisplayList* list = dlMakeDisplayList(GLP_QuadList, int(N), used, /*mayFail=*/true);
  if (list == nullptr) return;

  u8* out = list->list + DL_HEADER_BYTES;
  u32 written = 0;
  for (const Particle* p = particles.Head(); p != nullptr; p = efList<Particle>::Next(p)) {
    ParticleReturn r;
    ParticleSystem::UpdateParticle(r, *p, effectsTemplate, right, up, localFrame);
    glxParticleVertex quad[4];
    bool inside = true;
    for (int corner = 0; corner < 4 && inside; ++corner) {
      inside = glxPackParticleVertex(r.position[corner], r.c, r.texcoord[corner], quad[corner]);
    }
    // Nothing was copied for this particle and out has not moved, so the surviving quads stay
    // contiguous.
    if (!inside) continue;
    for (const glxParticleVertex& vertex : quad) {
      // Copying 10 bytes instead of 14 leaves out u and v, the last fields of the packed struct.
      std::memcpy(out, &vertex, vertexBytes);
      out += vertexBytes;
    }
    written += 4;
  }
  // With each particle culled, no packet is attached to the view.
  if (written == 0) return;
  if (written != N) {
    // Culled particles shorten the list; the bytes after the last vertex are no-ops.
    const u16 count = u16(written);
    // The count follows the one-byte command at the start of the list, an odd offset, hence the
    // byte copy.
    std::memcpy(list->list + 1, &count, sizeof count);
    std::memset(out, 0, list->size - u32(out - list->list));
  }
  // Has to follow the last write to the list, or the graphics hardware could read stale memory.
  list->FlushFromCache(false);

  // Null addresses make glx_SwitchStreams describe these attributes as direct data inside the
  // list.
  streams[0] = glModelStream{nullptr, GLStream_Position, GLX_PARTICLE_POSITION_STRIDE};
  streams[1] = glModelStream{nullptr, GLStream_Colour, GLX_PARTICLE_COLOUR_STRIDE};
  streams[2] = glModelStream{nullptr, GLStream_Diffuse, GLX_PARTICLE_TEXCOORD_STRIDE};
  packet->indexBuffer = reinterpret_cast<uintptr_t>(list);
  packet->numVertices = u16(written);
  packet->primType = GLP_QuadList;
  packet->numStreams = textured ? kStreams : kStreams - 1;
  packet->streams = streams;
  glStateSave(packet->state);
  // Attached last, once the packet, its streams and its saved state are complete.
  glViewAttachPacket(view, layer, packet);
}
