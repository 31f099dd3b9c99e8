// Per-model data carried by model files besides geometry: flip-book texture
// animations, whole-mesh vertex animations and named material runs.  The
// model loader files them in the graphics inventory by name hash, and the
// inventory advances every animation once a frame.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/vector.h"

// ---- enums ---------------------------------------------------------------------------------

enum eGLTexAnimMode : s32 {  // fixed width: modes come from model files and unknown ones are refused
  GLAnimMode_Loop = 0,
  GLAnimMode_PingPong = 1,
  GLAnimMode_Hold = 2
};

enum eGLVertAnimMode : s32 {  // fixed width, as above
  GLVAnimMode_Loop = 0,
  GLVAnimMode_Hold = 1
};

// ---- records -------------------------------------------------------------------------------

// One frame of a texture animation.
struct GLAnimTex {
  u32 m_TexHandle;  // texture handle
  float m_fTime;    // how long the frame shows, in seconds
};
static_assert(sizeof(GLAnimTex) == 8, "a texture-animation frame is 8 bytes");

// A run of a model's packets that share one material.
struct GLMaterialEntry {
  u32 materialID;
  u32 packetIndex;  // first packet of the material in the model
  u32 numPackets;
};
static_assert(sizeof(GLMaterialEntry) == 12, "a material entry is 12 bytes");

// ---- texture animations ----------------------------------------------------------------------

// A texture handle that stands for a timed sequence of textures.
class GLTextureAnim {
public:
  GLTextureAnim() = default;
  // Frees the frames.
  ~GLTextureAnim();
  GLTextureAnim(const GLTextureAnim&) = delete;
  GLTextureAnim& operator=(const GLTextureAnim&) = delete;

  // Replaces the frames with n unset ones and restarts at frame 0, forward.
  // Fill them with SetTexture before the first Update.
  void SetNumTextures(int n);
  // Entry i becomes the given frame; an index outside the frames is refused.
  void SetTexture(int i, const GLAnimTex& tex);
  // Selects frame f modulo the number of frames (never negative).
  void SetFrame(int f);
  // Entry i, or the current frame's when i < 0; null (reported) outside the frames.
  GLAnimTex* GetTexture(int i);
  // Once a frame with the elapsed seconds: at most one frame advance per call.
  void Update(float dt);
  // The texture shown t seconds after the start, for users that keep their own
  // age (particles); frames of no time are passed over.
  u32 GetTextureHandle(float t) const;

  u32 m_uHashID = 0xFFFFFFFFu;
  s32 m_nNumTextures = 0;
  eGLTexAnimMode m_ePlayMode = GLAnimMode_Loop;
  s32 m_nPlayDir = 1;       // +1 forward, -1 backward (ping-pong)
  u8 m_bPaused = false;
  s32 m_nFrame = 0;
  float m_fTime = 0.0f;     // seconds spent in the current frame
  GLAnimTex* m_pAnimTex = nullptr;  // the frames, owned
};

// ---- vertex animations -------------------------------------------------------------------------

// Whole-mesh vertex positions per frame, played by swapping the position
// stream of a copy of the model.
class GLVertexAnim {
public:
  GLVertexAnim() = default;
  ~GLVertexAnim() = default;
  GLVertexAnim(const GLVertexAnim&) = delete;
  GLVertexAnim& operator=(const GLVertexAnim&) = delete;

  // Back to the start at normal speed; a held animation plays again.
  void Reset();
  // Once a frame with the elapsed seconds.
  void Update(float dt);
  // A frame-memory copy of m_pModel whose packets take their positions from
  // the frame (negative: the current one).  Null when frame memory is
  // exhausted, and (reported) without a model or for a frame outside the
  // animation.  Valid for the current frame only.
  glModel* GetModel(int frame);

  u32 m_uHashID = 0xFFFFFFFFu;
  s32 m_nNumFrames = 0;
  s32 m_nNumVertices = 0;    // positions per frame
  float m_fFrameRate = 30.0f;
  eGLVertAnimMode m_eMode = GLVAnimMode_Loop;
  u8 m_bDone = false;        // a held animation reached its end
  float m_fTimeScale = 1.0f;
  float m_fFrame = 0.0f;     // current frame position
  tzVector3* m_pVertices = nullptr;  // m_nNumFrames x m_nNumVertices, frame after frame
  glModel* m_pModel = nullptr;       // the model whose position stream is animated
};

// ---- material lists ------------------------------------------------------------------------------

// Named runs of a model's packets, for changing one part of a model.
class GLMaterialList {
public:
  GLMaterialList() = default;
  // Frees the entries.
  ~GLMaterialList();
  GLMaterialList(const GLMaterialList&) = delete;
  GLMaterialList& operator=(const GLMaterialList&) = delete;

  // Replaces the entries with a copy of n of them (main heap); n <= 0 leaves none.
  void SetMaterials(int n, const GLMaterialEntry* materials);
  // The first entry of the material, null when none.
  const GLMaterialEntry* FindMaterial(u32 id) const;

  u32 m_uHashID = 0xFFFFFFFFu;
  s32 m_nNumMaterials = 0;
  GLMaterialEntry* m_pMaterials = nullptr;  // owned
};
