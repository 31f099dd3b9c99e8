// Render lists: what one view draws in a frame, kept as pointers and counts in
// pooled entries, and replayed in the view's sort order through a callback
// that is told which parts of the render state changed since the last packet.
//
// Main thread only.  The lists are filled and walked within one pass of the
// task loop and cleared when the frame is sent.
#pragma once

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"

// ---- constants ------------------------------------------------------------------------------

// Texture-sorted layers per list; attachments above the last land in it.
constexpr u32 GL_RENDER_LIST_LAYERS = 7;
// Entries per pool block of every structure of a list.
constexpr u32 GL_RENDER_LIST_POOL_BLOCK = 16;

// Change flags passed to the packet callback.
constexpr u32 glv_ListBegin = 0x1;             // alone, no packet: a layer, tree or list begins
constexpr u32 glv_ProgramChanged = 0x2;
constexpr u32 glv_TextureChanged = 0x4;
constexpr u32 glv_RasterChanged = 0x8;
constexpr u32 glv_TextureStateChanged = 0x10;
constexpr u32 glv_MatrixChanged = 0x20;
constexpr u32 glv_StreamsChanged = 0x40;
constexpr u32 glv_TexConfigChanged = 0x80;
constexpr u32 glv_UserDataChanged = 0x100;
constexpr u32 glv_UserStateKeyChanged = 0x200;
constexpr u32 glv_MaterialChanged = 0x400;
constexpr u32 glv_DrawPacket = 0x800;          // every call that carries a packet

// ---- containers -----------------------------------------------------------------------------------

typedef DepthPacketPair<glModelPacket> GLDepthPacketPair;

// A pooled AVL map whose pool can give its blocks back (Compact).
template <typename K, typename Compare>
class GLPacketTree : public tzAVLTreeSlotPool<K, u32, Compare> {
public:
  GLPacketTree() : tzAVLTreeSlotPool<K, u32, Compare>(GL_RENDER_LIST_POOL_BLOCK, GL_RENDER_LIST_POOL_BLOCK) {}
  // Clears the map, then frees every pool block; later insertions grow the pool again.
  void Compact() {
    this->Clear();
    SlotPoolBase::BaseFreeBlocks(&this->m_Allocator, sizeof(AVLTreeEntry<K, u32>));
  }
  // Inserts the key with count 1, or raises the count of the equal key present.
  void Insert(const K& key) {
    AVLTreeEntry<K, u32>* existing = nullptr;
    if (!this->Add(key, 1u, &existing) && existing != nullptr) existing->value += 1;
  }
};

typedef GLPacketTree<const glModelPacket*, TextureTreeCompare<glModelPacket>> GLTexturePacketTree;
typedef GLPacketTree<GLDepthPacketPair, DepthTreeCompare<glModelPacket>> GLDepthPacketTree;

// A pooled ring of packet pointers whose pool can give its blocks back.
class GLPacketList : public tzDLListSlotPool<const glModelPacket*> {
public:
  GLPacketList() : tzDLListSlotPool<const glModelPacket*>(GL_RENDER_LIST_POOL_BLOCK, GL_RENDER_LIST_POOL_BLOCK) {}
  // Returns every entry to the pool; the pool keeps its blocks.
  void Clear() {
    while (!IsEmpty()) RemoveStart();
  }
  // Clear, then frees every pool block.
  void Compact() {
    Clear();
    SlotPoolBase::BaseFreeBlocks(&m_Allocator, sizeof(DLListEntry<const glModelPacket*>));
  }
};

// ---- the callback state -------------------------------------------------------------------------------

// Made on the stack for one iteration of one render list; remembers the state
// of the last packet passed on, across layers.
class PacketCallbackManager {
public:
  PacketCallbackManager(eGLView view, GLPacketCallback cb) : m_View(view), m_Cb(cb) {}

  // Works out the change flags against the last packet, remembers the
  // packet's state and calls the callback count times with the same flags.
  void DoCallback(const glModelPacket* packet, u32 count);
  // Calls the callback with glv_ListBegin and no packet.
  void ListBegin() { m_Cb(m_View, glv_ListBegin, nullptr); }

  eGLView m_View;
  GLPacketCallback m_Cb;
  u32 m_LastProgram = 0xFFFFFFFF;
  u32 m_LastRaster = 0xFFFFFFFF;
  u64 m_LastTextureState = 0x00000000FFFFFFFFull;
  u32 m_LastMatrix = 0xFFFFFFFF;
  u32 m_LastTexconfig = 0xFFFFFFFF;
  void** m_LastUserdata = reinterpret_cast<void**>(~uintptr_t(0));
  u32 m_LastNumStreams = 0;
  const glModelStream* m_LastStreams = nullptr;
  u32 m_LastTexture[GLTT_Num] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  u32 m_LastUserStateKey = 0xFFFFFFFF;
  u32 m_LastMaterialSet = 0xFFFFFFFF;
};

// ---- the render list -------------------------------------------------------------------------------------

class GLRenderList {
public:
  // Makes the seven texture trees, the depth tree and the list, each with its
  // first pool block.  Sort mode GLVSort_Texture.
  explicit GLRenderList(eGLView owner);
  ~GLRenderList();

  GLRenderList(const GLRenderList&) = delete;
  GLRenderList& operator=(const GLRenderList&) = delete;

  // Attaches every packet of the model as the sort mode says (through the
  // game's hooks for texture-sorted, unsorted and reverse lists); always true.
  bool AttachModel(const glModel* model, u32 layer);
  // Stores the packet in the layer's texture tree (above 6 counts as 6).
  void AttachTexturePacket(u32 layer, const glModelPacket* packet);
  // Replays the packets of the structure the sort mode names, in its order.
  void Iterate(eGLView view, GLPacketCallback callback) const;
  // True when the structure the sort mode names holds nothing.
  bool IsEmpty() const;
  // Empties every structure (entries back to their pools) and resets the
  // depth insertion number.
  void Clear();
  // Clear, then gives the pools' blocks back to the heap.
  void Compact();

  // The depth key of a packet in a depth-sorted mode, seen through view matrix M.
  static u32 MatrixDepthKey(const glModelPacket* packet, const tzMatrix4& m, u32 insertNumber);
  static u32 VertexDepthKey(const glModelPacket* packet, const tzMatrix4& m);

  eGLView view;
  eGLViewSort sortMode = GLVSort_Texture;
  u32 uDepthInsertNumber = 0;
  GLTexturePacketTree* texPacketTree[GL_RENDER_LIST_LAYERS];
  GLDepthPacketTree* depthPacketTree;
  GLPacketList* packetList;
};
