// Texture animations, vertex animations and material lists.
#include "engine/global/src/glu/glanim.h"

#include <cstring>

#include "engine/global/src/core/memory.h"
#include "sdk/os/os.h"

// ---- texture animations ----------------------------------------------------------------------

GLTextureAnim::~GLTextureAnim() { delete[] m_pAnimTex; }

// The old frames go first, so any pointer from GetTexture is dead after this call. The new entries
// hold indeterminate values until SetTexture fills them. Play mode and pause are left as they
// were.
void GLTextureAnim::SetNumTextures(int n) {
  delete[] m_pAnimTex;
  m_pAnimTex = nullptr;
  if (n < 0) {
    OSReport("GLTextureAnim %08x: %d frames refused, the animation has none\n", m_uHashID, n);
    n = 0;
  }
  if (n > 0) m_pAnimTex = new GLAnimTex[n];
  m_nNumTextures = n;
  m_nPlayDir = 1;
  m_nFrame = 0;
  m_fTime = 0.0f;
}

void GLTextureAnim::SetTexture(int i, const GLAnimTex& tex) {
  if (i < 0 || i >= m_nNumTextures) {
    OSReport("GLTextureAnim %08x: frame %d refused, the animation has %d\n", m_uHashID, i, m_nNumTextures);
    return;
  }
  m_pAnimTex[i] = tex;
}

void GLTextureAnim::SetFrame(int f) {
  if (m_nNumTextures <= 0) {
    OSReport("GLTextureAnim %08x: frame %d refused, the animation has no frames\n", m_uHashID, f);
    m_nFrame = 0;
    return;
  }
  // A negative remainder would index in front of the frames.
  s32 frame = f % m_nNumTextures;
  // With 4 frames, f = -1 gives a remainder of -1, which becomes frame 3; f = 6 gives 2. The time
  // already spent in the frame is not reset.
  if (frame < 0) frame += m_nNumTextures;
  m_nFrame = frame;
}

GLAnimTex* GLTextureAnim::GetTexture(int i) {
  if (i < 0) i = m_nFrame;
  // This also catches a negative i on an animation without frames, since the current frame 0 is
  // not below a count of 0.
  if (i >= m_nNumTextures) {
    OSReport("GLTextureAnim %08x: frame %d asked for, the animation has %d\n", m_uHashID, i, m_nNumTextures);
    return nullptr;
  }
  return &m_pAnimTex[i];
}

void GLTextureAnim::Update(float dt) {
  // With fewer than two frames there is nothing to advance to, and the ping-pong turn below needs
  // a second frame to land on.
  if (m_bPaused || m_nNumTextures < 2) return;
  m_fTime += dt;
  // The frame's own duration decides, so one of 0 seconds still shows until the next unpaused
  // Update.
  if (m_fTime < m_pAnimTex[m_nFrame].m_fTime) return;
  m_fTime = 0.0f;  // the excess is dropped
  switch (m_ePlayMode) {
    case GLAnimMode_Loop:
      if (++m_nFrame >= m_nNumTextures) m_nFrame = 0;
      break;
    case GLAnimMode_PingPong:
      if (m_nPlayDir > 0) {
        if (++m_nFrame >= m_nNumTextures) {
          // The end frame has just been shown, so the turn steps to its neighbour: three frames
          // play 0, 1, 2, 1, 0, 1. With two frames this lands on 0, and the turn at the start
          // lands on 1.
          m_nFrame = m_nNumTextures - 2;
          m_nPlayDir = -1;
        }
      } else {
        if (--m_nFrame < 0) {
          m_nFrame = 1;
          m_nPlayDir = 1;
        }
      }
      break;
    case GLAnimMode_Hold:
      if (++m_nFrame > m_nNumTextures - 1) m_nFrame = m_nNumTextures - 1;
      break;
    default:
      break;
  }
}

u32 GLTextureAnim::GetTextureHandle(float t) const {
  if (m_nNumTextures <= 0) {
    OSReport("GLTextureAnim %08x: texture asked for, the animation has no frames\n", m_uHashID);
    return GL_HANDLE_NONE;
  }
  if (m_ePlayMode == GLAnimMode_Loop) {
    // Frames of no time (or less) take none of t; when no frame takes any,
    // the walk would go round for ever.
    bool anyTime = false;
    for (s32 i = 0; i < m_nNumTextures; ++i) anyTime = anyTime || m_pAnimTex[i].m_fTime > 0.0f;
    if (!anyTime) {
      OSReport("GLTextureAnim %08x: no frame has a duration above 0, showing frame 0\n", m_uHashID);
      return m_pAnimTex[0].m_TexHandle;
    }
  }
  s32 frame = 0;
  for (;;) {
    float duration = m_pAnimTex[frame].m_fTime;
    // Durations are taken off t until nothing is left. With frames of 0.1, 0 and 0.2 seconds, t =
    // 0.15 leaves 0.05 after the first, passes the second and ends in the third. A t of 0 or less
    // gives frame 0.
    if (duration > 0.0f) t -= duration;
    if (t <= 0.0f) return m_pAnimTex[frame].m_TexHandle;
    switch (m_ePlayMode) {
      case GLAnimMode_Loop:
        if (++frame >= m_nNumTextures) frame = 0;
        break;
      case GLAnimMode_Hold:
        if (++frame >= m_nNumTextures) return m_pAnimTex[m_nNumTextures - 1].m_TexHandle;
        break;
      default:
        // No time-to-frame mapping for the other modes: the first frame.
        return m_pAnimTex[0].m_TexHandle;
    }
  }
}

// ---- vertex animations -------------------------------------------------------------------------

void GLVertexAnim::Reset() {
  m_fTimeScale = 1.0f;
  m_fFrame = 0.0f;
  m_bDone = false;
}

void GLVertexAnim::Update(float dt) {
  if (m_bDone) return;
  // The position is fractional: at 30 frames a second and normal scale, a dt of 1/60 adds half a
  // frame. GetModel cuts the fraction off, so positions are not blended between frames.
  m_fFrame = m_fFrameRate * (m_fTimeScale * dt) + m_fFrame;
  if (m_fFrame >= float(m_nNumFrames)) {
    if (m_eMode == GLVAnimMode_Hold) {
      m_bDone = true;
      // Hold stays on the last valid index, 9 for 10 frames, and ignores further updates until
      // Reset clears m_bDone.
      m_fFrame = float(m_nNumFrames - 1);
    } else {
      m_fFrame = 0.0f;  // the excess is dropped
    }
  }
}

glModel* GLVertexAnim::GetModel(int frame) {
  if (frame < 0) frame = int(m_fFrame);
  if (m_pModel == nullptr || m_pVertices == nullptr) {
    OSReport("GLVertexAnim %08x: no model or no positions to animate\n", m_uHashID);
    return nullptr;
  }
  if (frame < 0 || frame >= m_nNumFrames) {
    OSReport("GLVertexAnim %08x: frame %d refused, the animation has %d\n", m_uHashID, frame, m_nNumFrames);
    return nullptr;
  }
  glModel* copy = glModelDup(m_pModel, true);
  if (copy == nullptr) return nullptr;
  // Frames lie back to back, so frame 2 of a 100-vertex mesh starts at position 200. Widening
  // before the multiplication keeps large animations from overflowing 32 bits.
  tzVector3* positions = m_pVertices + size_t(frame) * size_t(m_nNumVertices);
  for (u32 p = 0; p < copy->numPackets; ++p) {
    glModelPacket& packet = copy->packets[p];
    for (u32 s = 0; s < packet.numStreams; ++s) {
      if (packet.streams[s].id == GLStream_Position) {
        // Only the copy is redirected, so m_pModel keeps its own positions. The address points
        // straight into m_pVertices, which must outlive the use of the copy.
        packet.streams[s].address = positions;
        break;
      }
    }
  }
  return copy;
}

// ---- material lists ------------------------------------------------------------------------------

GLMaterialList::~GLMaterialList() { tzFree(m_pMaterials); }

void GLMaterialList::SetMaterials(int n, const GLMaterialEntry* materials) {
  // The old entries are freed before the copy, so the source must not point into this list.
  tzFree(m_pMaterials);
  m_pMaterials = nullptr;
  m_nNumMaterials = 0;
  if (n <= 0) return;
  u32 bytes = u32(n) * u32(sizeof(GLMaterialEntry));
  m_pMaterials = static_cast<GLMaterialEntry*>(TZ_MALLOC(bytes, 8, false, "GL/MaterialList"));
  std::memcpy(m_pMaterials, materials, bytes);
  m_nNumMaterials = n;
}

const GLMaterialEntry* GLMaterialList::FindMaterial(u32 id) const {
  for (s32 i = 0; i < m_nNumMaterials; ++i) {
    // The pointer goes into the list's own array and dies with the next SetMaterials.
    if (m_pMaterials[i].materialID == id) return &m_pMaterials[i];
  }
  return nullptr;
}
