// Render lists: attaching packets by sort mode, the depth keys, and replaying
// the packets with their change flags.
#include "engine/global/src/gl/glrenderlist.h"

#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/scalar.h"

namespace {

// The structures come from the heap under their own categories, so the memory
// report shows what the render lists hold.
template <typename T>
T* NewStructure(const char* category) {
  void* memory = TZ_MALLOC(u32(sizeof(T)), 8, false, category);
  // Placement new runs the constructor in heap memory from TZ_MALLOC, so the result must go back
  // through DeleteStructure and not through plain delete.
  return new (memory) T();
}

template <typename T>
void DeleteStructure(T* structure) {
  // The destructor has to run while the memory is still held; tzFree only takes back the bytes.
  structure->~T();
  tzFree(structure);
}

// The view-space z of a point: the point as a row vector times the view matrix.
f32 ViewZ(const tzVector3& point, const tzMatrix4& m) {
  tzVector3 out;
  tzMultPosVectorMatrix(out, point, m);
  return out.z;
}

}  // namespace

// ---- callbacks ------------------------------------------------------------------------------

void PacketCallbackManager::DoCallback(const glModelPacket* packet, u32 count) {
  const glStateBundle& s = packet->state;
  u32 flags = 0;
  // A new program also raises the texture and config flags, even when the handles are the same as
  // before, so the callback sets textures up again for it.
  if (s.program != m_LastProgram) {
    flags |= glv_ProgramChanged | glv_TextureChanged | glv_TexConfigChanged;
    m_LastProgram = s.program;
  }
  // The table pointers are not compared: two packets sharing one table still raise the flag. A
  // packet without a table raises it too when the one before had one, which lets the callback drop
  // the old user data.
  if (packet->userData != nullptr || m_LastUserdata != nullptr) flags |= glv_UserDataChanged;
  m_LastUserdata = packet->userData;
  if (packet->materialset != m_LastMaterialSet) {
    flags |= glv_MaterialChanged;
    m_LastMaterialSet = packet->materialset;
  }
  u32 userStateKey = s.userStateKey;
  if (userStateKey != m_LastUserStateKey) {
    flags |= glv_UserStateKeyChanged;
    m_LastUserStateKey = userStateKey;
  }
  if (s.raster != m_LastRaster) {
    flags |= glv_RasterChanged;
    m_LastRaster = s.raster;
  }
  if (s.texturestate != m_LastTextureState) {
    flags |= glv_TextureStateChanged;
    m_LastTextureState = s.texturestate;
  }
  if (s.matrix != m_LastMatrix) {
    flags |= glv_MatrixChanged;
    m_LastMatrix = s.matrix;
  }
  // The packet's value is one byte, so it cannot equal the initial 0xFFFFFFFF and the first packet
  // always raises these flags.
  if (u32(s.texconfig) != m_LastTexconfig) {
    flags |= glv_TexConfigChanged | glv_TextureChanged;
    m_LastTexconfig = s.texconfig;
  }
  // The loop does not stop at the first difference, because the remaining slots must be remembered
  // as well.
  for (u32 t = 0; t < GLTT_Num; ++t) {
    if (s.texture[t] != m_LastTexture[t]) {
      flags |= glv_TextureChanged;
      m_LastTexture[t] = s.texture[t];
    }
  }
  // Streams are compared by count and then by data address, so separate descriptor arrays pointing
  // at the same data count as unchanged. The addresses are read only when the counts match, which
  // keeps the index inside the remembered array. Only a pointer to that array is kept, so
  // descriptors must outlive the iteration.
  bool streamsChanged = packet->numStreams != m_LastNumStreams;
  for (u32 i = 0; !streamsChanged && i < packet->numStreams; ++i) {
    streamsChanged = packet->streams[i].address != m_LastStreams[i].address;
  }
  if (streamsChanged) {
    flags |= glv_StreamsChanged;
    m_LastNumStreams = packet->numStreams;
    m_LastStreams = packet->streams;
  }
  flags |= glv_DrawPacket;
  for (u32 i = 0; i < count; ++i) m_Cb(m_View, flags, packet);
}

// ---- the list ---------------------------------------------------------------------------------

GLRenderList::GLRenderList(eGLView owner) : view(owner) {
  for (u32 l = 0; l < GL_RENDER_LIST_LAYERS; ++l) {
    texPacketTree[l] = NewStructure<GLTexturePacketTree>("Rendering/RenderList/Texture Packet Tree");
  }
  depthPacketTree = NewStructure<GLDepthPacketTree>("Rendering/RenderList/Depth Packet Tree");
  packetList = NewStructure<GLPacketList>("Rendering/RenderList/Packet List");
}

GLRenderList::~GLRenderList() {
  for (u32 l = 0; l < GL_RENDER_LIST_LAYERS; ++l) DeleteStructure(texPacketTree[l]);
  DeleteStructure(depthPacketTree);
  DeleteStructure(packetList);
}

// The packet's place is the translation row of its matrix. The upper 20 bits hold the negated view
// z in hundredths and the lower 12 the insertion number, which gives packets at equal depth
// different keys. A view z of -12.5 with insertion number 3 gives 1250, or 0x4E2, and the key
// 0x4E2003. The insertion part repeats after 4096 packets.
u32 GLRenderList::MatrixDepthKey(const glModelPacket* packet, const tzMatrix4& m, u32 insertNumber) {
  tzMatrix4 pm;
  glGetMatrix(packet->state.matrix, pm);
  tzVector3 position;
  position.x = pm.m41;
  position.y = pm.m42;
  position.z = pm.m43;
  s32 d = tzTruncateToInt(double(-ViewZ(position, m)) * 100.0);
  return ((u32(d) & 0xFFFFFu) << 12) | (insertNumber & 0xFFFu);
}

// Uses the first vertex alone, so the packet needs at least one stream and stream 0 must begin
// with three floats. The packet's own matrix is not applied: the vertex is taken as already in
// world space. A view z of -0.25 gives 0.25 times 2^31, the key 0x20000000.
u32 GLRenderList::VertexDepthKey(const glModelPacket* packet, const tzMatrix4& m) {
  const f32* first = static_cast<const f32*>(packet->streams[0].address);
  tzVector3 position;
  position.x = first[0];
  position.y = first[1];
  position.z = first[2];
  return u32(tzTruncateToInt(double(-ViewZ(position, m)) * 2147483648.0));
}

bool GLRenderList::AttachModel(const glModel* model, u32 layer) {
  switch (sortMode) {
    case GLVSort_Texture:
      for (u32 i = 0; i < model->numPackets; ++i) {
        const glModelPacket* packet = &model->packets[i];
        if (gl_ModifyGetNum() > 0) {
          // Null means that no mapping applied or that frame memory ran out; either way the
          // original packet is attached.
          const glModelPacket* modified = gl_Modify(packet);
          if (modified != nullptr) packet = modified;
        }
        glplatAttachPacket(view, layer, packet);
      }
      break;
    case GLVSort_TransformedDepth:
    case GLVSort_TransformedMatrixDepth: {
      tzMatrix4 m;
      // The view matrix is fetched once and serves the whole model. In the depth modes packets go
      // into the tree as they are, without gl_Modify or a platform hook.
      glGetMatrix(glViewGetViewMatrix(view), m);
      for (u32 i = 0; i < model->numPackets; ++i) {
        const glModelPacket* packet = &model->packets[i];
        GLDepthPacketPair pair;
        pair.packet = packet;
        if (sortMode == GLVSort_TransformedMatrixDepth) {
          pair.sortKey = MatrixDepthKey(packet, m, uDepthInsertNumber);
          // The number runs on from model to model until Clear resets it.
          uDepthInsertNumber += 1;
        } else {
          pair.sortKey = VertexDepthKey(packet, m);
        }
        depthPacketTree->Insert(pair);
      }
      break;
    }
    case GLVSort_None:
      for (u32 i = 0; i < model->numPackets; ++i) {
        packetList->AddEnd(glplatModifyPacket(view, &model->packets[i]));
      }
      break;
    case GLVSort_Reverse:
      for (u32 i = 0; i < model->numPackets; ++i) {
        // Adding at the front reverses packets within a model as well as the models themselves: A,
        // B, C is replayed as C, B, A.
        packetList->AddStart(glplatModifyPacket(view, &model->packets[i]));
      }
      break;
    default:
      break;
  }
  return true;
}

void GLRenderList::AttachTexturePacket(u32 layer, const glModelPacket* packet) {
  if (layer >= GL_RENDER_LIST_LAYERS) layer = GL_RENDER_LIST_LAYERS - 1;
  texPacketTree[layer]->Insert(packet);
}

void GLRenderList::Iterate(eGLView v, GLPacketCallback callback) const {
  // One manager serves the whole walk, and ListBegin does not reset it. The first packet of a
  // later layer is therefore flagged only for what differs from the last packet of the layer
  // before.
  PacketCallbackManager manager(v, callback);
  switch (sortMode) {
    case GLVSort_Texture:
      for (u32 l = 0; l < GL_RENDER_LIST_LAYERS; ++l) {
        const GLTexturePacketTree* tree = texPacketTree[l];
        // An empty layer is skipped before ListBegin, so the callback gets no begin call for it.
        if (tree->IsEmpty()) continue;
        manager.ListBegin();
        tzAVLTreeIterator<const glModelPacket*, u32> it(tree->GetRoot(), tree->GetHeight());
        for (; !it.Done(); it.Next()) manager.DoCallback(it.Key(), it.Value());
      }
      break;
    case GLVSort_TransformedDepth:
    case GLVSort_TransformedMatrixDepth: {
      if (depthPacketTree->IsEmpty()) break;
      manager.ListBegin();
      tzAVLTreeIterator<GLDepthPacketPair, u32> it(depthPacketTree->GetRoot(), depthPacketTree->GetHeight());
      for (; !it.Done(); it.Next()) manager.DoCallback(it.Key().packet, it.Value());
      break;
    }
    // Covers both the unsorted and the reverse mode, since their order was already fixed when the
    // packets were added. A packet added twice has two entries here and is not merged into a
    // count.
    default: {
      if (packetList->IsEmpty()) break;
      manager.ListBegin();
      for (tzDLListIterator<const glModelPacket*> it = packetList->GetIterator(); !it.Done(); it.Next()) {
        manager.DoCallback(it.Value(), 1);
      }
      break;
    }
  }
}

bool GLRenderList::IsEmpty() const {
  // Only the structure of the present sort mode is looked at, here and in Iterate, so sortMode
  // must not change between attaching and replaying.
  switch (sortMode) {
    case GLVSort_Texture:
      for (u32 l = 0; l < GL_RENDER_LIST_LAYERS; ++l) {
        if (!texPacketTree[l]->IsEmpty()) return false;
      }
      return true;
    case GLVSort_TransformedDepth:
    case GLVSort_TransformedMatrixDepth:
      return depthPacketTree->IsEmpty();
    default:
      return packetList->IsEmpty();
  }
}

void GLRenderList::Clear() {
  // Empties the structures of the other sort modes too, so nothing attached before a change of
  // mode is left behind.
  for (u32 l = 0; l < GL_RENDER_LIST_LAYERS; ++l) texPacketTree[l]->Clear();
  depthPacketTree->Clear();
  packetList->Clear();
  uDepthInsertNumber = 0;
}

void GLRenderList::Compact() {
  // Run first for the insertion number, which the structures' own Compact calls do not touch.
  Clear();
  for (u32 l = 0; l < GL_RENDER_LIST_LAYERS; ++l) texPacketTree[l]->Compact();
  depthPacketTree->Compact();
  packetList->Compact();
}
