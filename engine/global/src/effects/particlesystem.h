// Particle systems: one template played for one entry inside an emission
// controller.  A system decides how many particles to make each frame, places
// them with its emitter, ages them and draws them.  Particles come from one
// fixed pool made when the match loads and are never integrated: each keeps
// its birth values and is evaluated in closed form from its age when drawn.
// Main thread only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/particlelist.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

// ---- constants ---------------------------------------------------------------------

// Particles the match's graphics loader makes the pool with.
constexpr s32 FX_MATCH_PARTICLE_COUNT = 1536;
// Heap label of the pool.
constexpr const char* FX_PARTICLE_POOL_LABEL = "Rendering/ParticleSystem/Particles";
// Slots of the texture-frame tables (frame counts 1 to 36); only square counts have a table.
constexpr int FX_MAX_TEXTURE_FRAMES = 36;
// Views the game's view set-up may list for particles.
constexpr int FX_MAX_PARTICLE_VIEWS = 8;
// Gravity along z (up), units per second squared.
constexpr f32 FX_GRAVITY = -9.81f;
// Program quads and models are drawn with.
constexpr const char* FX_PARTICLE_PROGRAM = "3d unlit";
// The ground glow of light entries.
constexpr const char* FX_LIGHT_BLOB_TEXTURE = "global/light_blob";
constexpr f32 FX_LIGHT_BLOB_HEIGHT = 0.03125f;
constexpr f32 FX_LIGHT_BLOB_SCALE = 1.4f;
constexpr u32 FX_LIGHT_BLOB_LAYER = 2;
// Alpha reference of model particles.
constexpr u32 FX_MODEL_ALPHA_REF = 3;
// What Die puts in the elapsed time: past any fountain's life.
constexpr f32 FX_DEAD_ELAPSED_TIME = 1e20f;

// ---- structs -----------------------------------------------------------------------

// One particle's birth values; only timeElapsed changes after birth.
struct Particle : efNode {
  f32 timeElapsed;   // age t, seconds
  f32 lifeSpan;      // life L; removed when t >= L
  tzVector3 position;  // birth point
  tzVector3 velDir;    // unit direction of motion, or (0, 0, 0)
  f32 mass;          // gravity factor
  f32 size;          // edge length at birth
  f32 dSize;         // change of edge length per second
  f32 rot;           // quad angle at birth, degrees
  f32 dRot;          // spin, degrees per second
  f32 velocity;      // speed at birth along velDir
  f32 acceleration;  // acceleration along velDir
  f32 frame;         // texture frame at birth
  f32 FPS;           // texture frames per second
};

// One particle evaluated at its age.  Quads: four corners and their texture
// coordinates.  Models: position[0] the centre, position[1].x the size and
// position[1].y the angle in degrees.
struct ParticleReturn {
  tzVector2 texcoord[4];
  tzVector3 position[4];
  tzColour c;
};

// One cell of a texture sheet.
struct fxTextureFrame {
  f32 u, v, s;
};

// ---- callbacks ---------------------------------------------------------------------

// The sprite renderer: draws a system's quads into the view at the layer.
typedef void (*fxParticleRenderCallback)(eGLView view, u32 layer, const efList<Particle>& particles,
                                         const EffectsTemplate* effectsTemplate, const tzVector3& right,
                                         const tzVector3& up, const tzMatrix4* localFrame);
// The game's lighting of model particles: takes a model, returns the one to draw.
typedef glModel* (*fxParticleLightingCallback)(glModel* model);

// The platform's sprite renderer, which fxParticleStartup installs as
// ParticleSystem::m_Callback: evaluates every particle and attaches one packet
// of their quads to the view at the layer (engine/lunabox/src/glplat/
// glxparticle.h says how).  Bound at link time: the graphics platform
// (md_glplat, named in md_effects' HOOKS) defines it.
void lb_particle_cb(eGLView view, u32 layer, const efList<Particle>& particles,
                    const EffectsTemplate* effectsTemplate, const tzVector3& right, const tzVector3& up,
                    const tzMatrix4* localFrame);

// ---- the pool ----------------------------------------------------------------------

// Called by the match's graphics loader after the effects files: builds the
// frame tables, allocates `count` particles from the main heap, puts them all
// on the free list and installs the platform's quad renderer.  A second call
// without fxParticleShutdown, or a count below 1, is refused (false, reported).
bool fxParticleStartup(s32 count);
// Called at match teardown after EmissionManager::Shutdown (every system
// gone): frees the tables and the pool.  Always true; while some system still
// holds particles the pool is kept, reported, so they never return into freed memory.
bool fxParticleShutdown();
// Particles in systems' lists (pool size minus the free list).
s32 fxNumParticlesActive();
// Particles the pool holds: the count given to fxParticleStartup, 0 without a pool.
s32 fxParticlePoolSize();
// The frame table for a sheet of `numFrames` frames; null when that count has none.
const fxTextureFrame* fxGetTextureFrames(s32 numFrames);

// ---- the system --------------------------------------------------------------------

class ParticleSystem : public efNode {
public:
  // A system waiting for nothing, at the origin facing +z; the entry may be
  // null (developer preview).
  ParticleSystem(EffectsTemplate* effectsTemplate, EffectsSpec* spec);
  // Gives every particle back to the tail of the free list.
  ~ParticleSystem();
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  // ---- playing

  // Call once a frame with the step: waits out the delay, emits, ages and
  // frees particles.  False once the system is dying and has no particles.
  bool Update(f32 dt);
  // No more emission and no more lingering; the system ends when its
  // particles are gone.
  void Die();
  // The template's fountain life minus the elapsed time (negative for bursts
  // and ended fountains).
  f32 GetRemainingTime() const;
  // Call after moving the emitter: rebuilds m_mCoordSys from m_vForward and m_vPosition.
  void UpdateCoordSys();

  // ---- drawing

  // Draws the particles into the view: quads through m_Callback, models, or
  // effect lights with their ground glow for light entries.
  void RenderAllParticles(eGLView view);
  // Evaluates one particle at its age.  `frame` is the emitter frame for
  // templates with m_bLocalSpace, otherwise null.  Any life, even 0 or less,
  // gives an in-range colour and no division by zero.
  static void UpdateParticle(ParticleReturn& out, const Particle& particle, const EffectsTemplate* effectsTemplate,
                             const tzVector3& right, const tzVector3& up, const tzMatrix4* frame);

  // ---- the game's particle views

  // Appends a view; the ninth and later are refused with a report.
  static void AddView(eGLView view);
  static void ClearViews();

  // fields, in the record's order
  EffectsSpec* m_pSpec;
  EffectsTemplate* m_pTemplate;
  f32 m_fElapsedTime = 0.0f;
  f32 m_fNumParticlesToCreate = 0.0f;
  f32 m_fDelay = 0.0f;
  u32 m_uLayer = 0;
  tzVector3 m_vVelocity = {0.0f, 0.0f, 0.0f};
  tzVector3 m_vPosition = {0.0f, 0.0f, 0.0f};
  tzVector3 m_vForward = {0.0f, 0.0f, 1.0f};
  tzVector3 m_vSourcePosition = {0.0f, 0.0f, 0.0f};
  tzMatrix4 m_mCoordSys;
  u8 m_bAmDying = false;
  efList<Particle> m_Particles;
  u16 m_aFacing = 0;
  u8 m_bVisible = false;

  // class-wide
  static fxParticleRenderCallback m_Callback;
  static fxParticleLightingCallback m_LightingCallback;
  static bool m_AllowInFront;
  static f32 m_fAspect;
  static eGLView m_eViews[FX_MAX_PARTICLE_VIEWS];
  static s32 m_nNumViews;

private:
  // Takes up to n particles from the free list and gives them their birth values.
  void CreateNewParticles(s32 n);
  // The emitter's birth point (world, or local for m_bLocalSpace) and direction.
  void EmitCircle(tzVector3& position, tzVector3& direction) const;
  void EmitSphere(tzVector3& position, tzVector3& direction, bool hemisphere) const;
  void EmitSpindle(tzVector3& position, tzVector3& direction) const;
  // The entry's local offset, or none.
  tzVector3 LocalOffset() const;

  // drawing forms
  void RenderLights(const tzVector3& right, const tzVector3& up, const tzMatrix4* localFrame);
  void RenderModels(eGLView view, const tzVector3& right, const tzVector3& up, const tzMatrix4* localFrame);
  void RenderQuadMesh(eGLView view, const tzVector3& right, const tzVector3& up, const tzMatrix4* localFrame);
};
