// Packet modifiers: global program and texture rewrites of attached packets.
#include <cstring>

#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glmodel.h"
#include "sdk/os/os.h"

// Keeps a small ordered table of rewrites and applies it to packets on their way into a render
// list. The add and clear functions treat the table as a stack whose height is glNumModifiers, so
// entries above that count are stale and are not read. gl_Modify walks it from oldest to newest,
// asking Applies about the original packet and letting Apply change a copy. A caller must
// therefore add its mappings before the packets are attached.
GLModifier glModifier[GL_MAX_MODIFIERS] = {};
s32 glNumModifiers = 0;

void gl_ModifyAddMapping(eGLModifier type, u32 willBe) { gl_ModifyAddMapping(type, GL_HANDLE_NONE, willBe); }

void gl_ModifyAddMapping(eGLModifier type, u32 was, u32 willBe) {
  if (glNumModifiers >= GL_MAX_MODIFIERS) {
    OSReport("gl_ModifyAddMapping: mapping {%d, 0x%08X, 0x%08X} refused: all %d mappings are in use\n",
             static_cast<int>(type), was, willBe, GL_MAX_MODIFIERS);
    return;
  }
  glModifier[glNumModifiers] = GLModifier{type, was, willBe};
  ++glNumModifiers;
}

void gl_ModifyClearLastMapping() {
  if (glNumModifiers > 0) --glNumModifiers;
}

void gl_ModifyClearMappings() { glNumModifiers = 0; }

s32 gl_ModifyGetNum() { return glNumModifiers; }

namespace {

// Whether the mapping changes the packet; the conditions look at the packet as
// attached, never at a copy being made.
bool Applies(const GLModifier& mapping, const glModelPacket& packet) {
  switch (mapping.type) {
    case GLMod_Program:
      return packet.state.program == mapping.was;
    case GLMod_DiffuseTex:
      return mapping.was == GL_HANDLE_NONE || packet.state.texture[GLTT_Diffuse] == mapping.was;
    case GLMod_GlossTex:
    case GLMod_TextureMask:
      return true;
    default:
      return false;
  }
}

void Apply(const GLModifier& mapping, glModelPacket& copy) {
  switch (mapping.type) {
    case GLMod_Program:
      copy.state.program = mapping.willBe;
      break;
    case GLMod_DiffuseTex:
      copy.state.texture[GLTT_Diffuse] = mapping.willBe;
      copy.state.texconfig = static_cast<u8>(copy.state.texconfig | GLTT_Diffuse_bit);
      break;
    case GLMod_GlossTex:
      copy.state.texture[GLTT_Gloss] = mapping.willBe;
      copy.state.texconfig = static_cast<u8>(copy.state.texconfig | GLTT_Gloss_bit);
      break;
    case GLMod_TextureMask:
      // Order matters here: a mask drops the slot bit set by an earlier texture mapping, while a
      // texture mapping after the mask sets its bit again.
      copy.state.texconfig = static_cast<u8>(copy.state.texconfig & mapping.willBe);
      break;
    default:
      break;
  }
}

}  // namespace

// With program mappings A to B and then B to C, a packet using A ends with B, because the second
// test still sees A. With A to B and then A to C it ends with C, the later write.
glModelPacket* gl_Modify(const glModelPacket* packet) {
  glModelPacket* copy = nullptr;
  for (s32 i = 0; i < glNumModifiers; ++i) {
    const GLModifier& mapping = glModifier[i];
    if (!Applies(mapping, *packet)) continue;
    // The first mapping that applies makes the copy; later ones change it.
    if (copy == nullptr) {
      copy = static_cast<glModelPacket*>(glFrameAlloc(sizeof(glModelPacket), GLM_Header));
      if (copy == nullptr) {
        OSReport("gl_Modify: no frame memory for a modified packet; the packet is drawn unmodified\n");
        return nullptr;
      }
      // A flat copy: streams, user data and vertex data stay shared with the original, so only the
      // state fields may be changed through it.
      std::memcpy(copy, packet, sizeof(glModelPacket));
    }
    Apply(mapping, *copy);
  }
  return copy;
}
