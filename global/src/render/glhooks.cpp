// The GL core's packet hooks, in their plain form: every packet of a
// texture-sorted view goes unchanged to its layer and every unsorted packet is
// stored as it is.  The match rendering replaces them with its shadow passes,
// view moves and movie packets.
#include "engine/global/src/gl/glview.h"

void glplatAttachPacket(eGLView view, u32 layer, const glModelPacket* packet) {
  gl_ViewAttachPacket(view, layer > 6 ? 6 : layer, packet);
}

const glModelPacket* glplatModifyPacket(eGLView view, const glModelPacket* packet) { return packet; }
