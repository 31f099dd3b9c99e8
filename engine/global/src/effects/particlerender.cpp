// Drawing particle systems: the facing vectors and GL state of a system, its
// quads (through the platform's sprite renderer, or a mesh when none is
// installed), its models, and the effect lights of light entries with their
// glow on the ground.
#include <cmath>
#include <cstring>

#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/effects/effectsreader.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glanim.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/glu/meshwriter.h"
#include "engine/global/src/math/scalar.h"
#include "sdk/os/os.h"

namespace {

// The sprite mesh of the fallback path needs no normals.
class SpriteMeshWriter final : public GLMeshWriterCore {
public:
  void Normal(const tzVector3&) override {}
};

}  // namespace

// Returns before touching any GL state when there is nothing to draw. Otherwise the order is
// facing vectors, shared state, then one drawing form. A light entry wins over a model ID, a model
// ID wins over the installed callback, and RenderQuadMesh is the last resort.
void ParticleSystem::RenderAllParticles(eGLView view) {
  if (m_Particles.IsEmpty()) return;
  const EffectsTemplate& t = *m_pTemplate;

  tzVector3 right, up;
  switch (t.m_eBillboard) {
    // The quad lies flat in the xy plane: right cross up is +z, so its front faces upwards.
    case EfBill_Groundboard:
      right = tzVector3{1.0f, 0.0f, 0.0f};
      up = tzVector3{0.0f, 1.0f, 0.0f};
      break;
    // The quad stands upright and faces along m_aFacing. At facing 0 the added quarter turn gives
    // right = (0, 1, 0), and with up = (0, 0, 1) the front looks along +x. The u16 cast wraps the
    // sum back into one turn.
    case EfBill_SoftwareControlled: {
      f32 sn, cs;
      tzSinCos(&sn, &cs, u16(m_aFacing + TZ_ANGLE_QUARTER_TURN));
      right = tzVector3{cs, sn, 0.0f};
      up = tzVector3{0.0f, 0.0f, 1.0f};
      break;
    }
    case EfBill_Billboard:
    default: {
      // The view matrix supplies the quad's axes, so it stays square to the camera. m_fAspect
      // scales right alone, which changes the width of a billboard and leaves its height.
      tzMatrix4 m;
      glViewGetViewMatrix(view, m);
      up = tzVector3{m.e[1], m.e[5], m.e[9]};
      right = tzVector3{m_fAspect * m.e[0], m_fAspect * m.e[4], m_fAspect * m.e[8]};
      break;
    }
  }

  glSetDefaultState(true);
  glSetRasterState(GLS_DepthWrite, 0);
  // An upright quad has a fixed heading and can be seen from behind, so it is drawn from both
  // sides. The other kinds drop their back faces.
  glSetRasterState(GLS_Culling, t.m_eBillboard == EfBill_SoftwareControlled ? GLC_None : GLC_Back);
  // Either the template or the entry can ask to be drawn over the scene, but m_AllowInFront has
  // the final say for all systems.
  const bool inFront = t.m_bInFront || (m_pSpec != nullptr && m_pSpec->m_bInFront);
  if (m_AllowInFront && inFront) glSetRasterState(GLS_DepthTest, 0);
  glSetRasterState(GLS_AlphaBlend, t.m_eBlend == EfBlend_Additive ? GLB_ScaledAdditive : GLB_Standard);
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(t.m_hTexture, GLTT_Diffuse);
  glSetCurrentProgram(glGetProgram(FX_PARTICLE_PROGRAM));

  // Only local-space templates need the frame here. Others had it applied when their particles
  // were born, and passing it again would move them twice.
  const tzMatrix4* localFrame = t.m_bLocalSpace ? &m_mCoordSys : nullptr;
  if (m_pSpec != nullptr && m_pSpec->m_bLight) {
    RenderLights(right, up, localFrame);
  } else if (t.m_uModelID != FX_NO_MODEL) {
    RenderModels(view, right, up, localFrame);
  } else if (m_Callback != nullptr) {
    m_Callback(view, m_uLayer, m_Particles, m_pTemplate, right, up, localFrame);
  } else {
    RenderQuadMesh(view, right, up, localFrame);
  }
}

// ---- effect lights ------------------------------------------------------------------------

void ParticleSystem::RenderLights(const tzVector3& right, const tzVector3& up, const tzMatrix4* localFrame) {
  // Takes no view: the lights go to EmissionManager and the glows to a fixed view.
  for (const Particle* p = m_Particles.Head(); p != nullptr; p = efList<Particle>::Next(p)) {
    ParticleReturn r;
    UpdateParticle(r, *p, m_pTemplate, right, up, localFrame);
    // The centre of a quad is the mean of its opposite corners; a model's is given.
    const tzVector3 centre =
        m_pTemplate->m_uModelID != FX_NO_MODEL
            ? r.position[0]
            : tzVector3{0.5f * (r.position[0].x + r.position[2].x), 0.5f * (r.position[0].y + r.position[2].y),
                        0.5f * (r.position[0].z + r.position[2].z)};
    // For quads UpdateParticle returns corners and no size, so the edge length is worked out again
    // with the same formula. Keep the two in step.
    const f32 size = p->size + p->dSize * p->timeElapsed;
    const f32 radius = size / 2.0f;
    EffectsLight light;
    light.m_v3Position = centre;
    light.m_fRadius = radius;
    light.m_Colour = r.c;
    // The light is registered before the tests below, so a light too high for a glow, or with no
    // radius, is still added.
    EmissionManager::AddEffectsLight(light);
    // Written as a negated test so that NaN is skipped too. It also protects the division by
    // radius that follows.
    if (!(radius > 0.0f)) continue;
    // The glow fades with height over z = 0: k is 1 on the ground and 0 at one radius up. Radius 2
    // at height 0.5 gives k = 0.75, and the edge below becomes 1.4 * 2 * 2 * 0.5625 = 3.15. A
    // centre below the ground is capped at 1.
    f32 k = 1.0f - centre.z / radius;
    if (!(k > 0.0f)) continue;
    if (k > 1.0f) k = 1.0f;

    glSetDefaultState(true);
    glSetCurrentTexture(glGetTexture(FX_LIGHT_BLOB_TEXTURE), GLTT_Diffuse);
    glSetRasterState(GLS_AlphaBlend, GLB_ScaledAdditive);
    glSetRasterState(GLS_DepthWrite, 0);
    glSetCurrentRasterState(glHandleizeRasterState());
    const f32 edge = FX_LIGHT_BLOB_SCALE * 2.0f * radius * k * k;
    // Only x and y of the centre are used; the height is set on the corners afterwards, so the
    // glow stays on the ground however high the light is.
    tzMatrix4 at;
    at.SetIdentity();
    at.m41 = centre.x;
    at.m42 = centre.y;
    glQuad3 quad;
    quad.SetupRotatedRectangle(edge, edge, at, /*flipU=*/false, /*flipV=*/false);
    for (tzVector3& corner : quad.pos) corner.z = FX_LIGHT_BLOB_HEIGHT;
    // Works on a copy with a third of the alpha, for example 255 becomes 85.
    tzColour colour = r.c;
    colour.c[TZ_COLOUR_ALPHA] = u8(colour.c[TZ_COLOUR_ALPHA] / 3);
    quad.SetColour(colour);
    glModel* model = quad.GetModel(/*defaultProgram=*/true);
    if (model == nullptr) continue;
    // One block with no payload is shared by the packets. If it cannot be had, the glow is still
    // attached without it.
    void* noFog = glUserAlloc(GLUD_NoFog, 0, /*resource=*/false);
    if (noFog != nullptr) {
      for (u32 i = 0; i < model->numPackets; ++i) glUserAttach(noFog, &model->packets[i], /*resource=*/false);
    }
    glViewAttachModel(GLV_Unshadowed, FX_LIGHT_BLOB_LAYER, model);
  }
}

// ---- models -------------------------------------------------------------------------------

void ParticleSystem::RenderModels(eGLView view, const tzVector3& right, const tzVector3& up,
                                  const tzMatrix4* localFrame) {
  // Each way out of this method must call Stop_Profile, the early return included.
  CProfileManager::Start_Profile("ParticleMeshes");
  const EffectsTemplate& t = *m_pTemplate;
  glModel* source = glInventory.GetModel(t.m_uModelID);
  GLVertexAnim* vertexAnim = glInventory.GetVertexAnim(t.m_uModelID);
  if (source == nullptr && (vertexAnim == nullptr || vertexAnim->m_pModel == nullptr)) {
    OSReport("ParticleSystem: refused to draw model %08x, the inventory does not hold it\n", t.m_uModelID);
    CProfileManager::Stop_Profile();
    return;
  }
  // UpdateCoordSys stores the negated forward vector in the third column; this turns its sign
  // back. The change to m43 has no effect, because the translation row is overwritten for each
  // particle.
  tzMatrix4 B = m_mCoordSys;
  B.m13 = -B.m13;
  B.m23 = -B.m23;
  B.m33 = -B.m33;
  B.m43 = -B.m43;

  for (const Particle* p = m_Particles.Head(); p != nullptr; p = efList<Particle>::Next(p)) {
    const f32 age = p->timeElapsed;
    const f32 life = p->lifeSpan;
    f32 rate = 1.0f;
    glModel* model = nullptr;
    if (vertexAnim != nullptr && vertexAnim->m_nNumFrames > 0) {
      const s32 frames = vertexAnim->m_nNumFrames;
      const f32 animFps = vertexAnim->m_fFrameRate > 0.0f ? vertexAnim->m_fFrameRate : 1.0f;
      s32 frame;
      if (t.m_bMatchLifespan && life > 0.0f) {
        // Stretches the clip over the particle's life. With 30 frames at 30 per second, life 2 and
        // age 1, the frame is 0.5 * 29 = 14 after truncation, and rate is 1 / 2 = 0.5.
        frame = fxTruncateToInt(age / life * f32(frames - 1));
        rate = (f32(frames) / animFps) / life;
      } else {
        f32 time = p->FPS * age;
        // Catches a negative FPS and NaN before fmod, which keeps the sign of its input. Then the
        // clip loops: FPS 15 at age 3 is 45, which wraps to frame 15 of 30.
        if (!(time >= 0.0f)) time = 0.0f;
        time = std::fmod(time, f32(frames));
        frame = fxTruncateToInt(time);
        rate = p->FPS / animFps;
      }
      if (frame < 0) frame = 0;
      if (frame >= frames) frame = frames - 1;
      model = vertexAnim->GetModel(frame);
    } else {
      // A duplicate is needed because the packet states are rewritten below for this one particle.
      model = glModelDupNoStreams(source, /*dupUserData=*/false, /*resource=*/false);
    }
    if (model == nullptr) continue;

    ParticleReturn r;
    UpdateParticle(r, *p, m_pTemplate, right, up, localFrame);
    const f32 size = r.position[1].x;
    f32 a = tzDegreesToRadians(r.position[1].y);
    // Billboard models are also turned by the system's facing plus half a turn, on top of their
    // own spin.
    if (t.m_eBillboard == EfBill_Billboard) a += tzAngleToRadians(u16(m_aFacing + TZ_ANGLE_HALF_TURN));
    tzMatrix4 S, R, BS, M;
    tzMakeScaleMatrix(S, size, size, size);
    tzMakeRotationMatrixZ(R, a);
    tzMultMatrices(BS, B, S);
    tzMultMatrices(M, BS, R);
    // Written after the products so that scale and rotation cannot disturb the centre, which
    // UpdateParticle has already placed.
    M.m41 = r.position[0].x;
    M.m42 = r.position[0].y;
    M.m43 = r.position[0].z;
    // Without a free slot the model is still drawn, with whatever matrix its packets already
    // carry.
    const u32 slot = glAllocMatrix();
    if (slot != GL_MATRIX_INVALID) glSetMatrix(slot, M);

    void* colour = glUserAlloc(GLUD_ConstantColour, sizeof(tzColour), /*resource=*/false);
    if (colour != nullptr) std::memcpy(glUserGetData(colour), &r.c, sizeof(tzColour));
    for (u32 i = 0; i < model->numPackets; ++i) {
      glModelPacket& packet = model->packets[i];
      // These settings go into each packet's own raster state, not the current state that
      // RenderAllParticles set up.
      glSetRasterState(packet.state.raster, GLS_Culling, GLC_None);
      glSetRasterState(packet.state.raster, GLS_AlphaBlend,
                       t.m_eBlend == EfBlend_Additive ? GLB_ScaledAdditive : GLB_Standard);
      glSetRasterState(packet.state.raster, GLS_AlphaTest, GLA_Greater);
      glSetRasterState(packet.state.raster, GLS_AlphaTestRef, FX_MODEL_ALPHA_REF);
      if (slot != GL_MATRIX_INVALID) packet.state.matrix = slot;
      if (colour != nullptr) glUserAttach(colour, &packet, /*resource=*/false);
      // The texture animation runs at the same relative speed as the vertex animation. Without
      // vertex frames rate stays 1 and it follows the particle's age in seconds.
      if (const GLTextureAnim* anim = glInventory.GetTextureAnim(packet.state.texture[GLTT_Diffuse])) {
        packet.state.texture[GLTT_Diffuse] = anim->GetTextureHandle(rate * age);
      }
    }
    // The callback may swap the model or return null, in which case this particle is not drawn.
    // Models go one layer above the one quads use.
    if (t.m_bLit && m_LightingCallback != nullptr) model = m_LightingCallback(model);
    if (model != nullptr) glViewAttachModel(view, m_uLayer + 1, model);
  }
  CProfileManager::Stop_Profile();
}

// ---- quads without a sprite renderer ----------------------------------------------------------

void ParticleSystem::RenderQuadMesh(eGLView view, const tzVector3& right, const tzVector3& up,
                                    const tzMatrix4* localFrame) {
  static const eGLStream kStreams[] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
  // Four vertices for each particle, which must match what the loop below writes. An oversized
  // system is refused whole, not cut short.
  const s32 vertices = 4 * m_Particles.Count();
  if (vertices > GL_MESH_MAX_VERTS) {
    OSReport("ParticleSystem: refused a sprite mesh of %d vertices\n", vertices);
    return;
  }
  SpriteMeshWriter writer;
  if (!writer.Begin(vertices, GLP_QuadList, 3, kStreams, /*resource=*/false)) {
    tDebugPrintManager::Print(DC_RENDER, "could not begin a mesh for sprites\n");
    OSReport("could not begin a mesh for sprites\n");
    return;
  }
  for (const Particle* p = m_Particles.Head(); p != nullptr; p = efList<Particle>::Next(p)) {
    ParticleReturn r;
    UpdateParticle(r, *p, m_pTemplate, right, up, localFrame);
    // UpdateParticle returns the corners in order around the quad, so they can be written straight
    // into a quad list.
    for (int corner = 0; corner < 4; ++corner) {
      writer.Texcoord(r.texcoord[corner]);
      writer.Colour(r.c);
      writer.Vertex(r.position[corner]);
    }
  }
  if (!writer.End()) {
    tDebugPrintManager::Print(DC_RENDER, "couldn't end mesh built by sprites\n");
    OSReport("couldn't end mesh built by sprites\n");
    return;
  }
  glViewAttachModel(view, m_uLayer, writer.GetModel());
}
