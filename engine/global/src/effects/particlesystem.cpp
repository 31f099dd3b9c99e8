// Particle systems: the pool, the frame tables, emission, the emitters and the
// closed-form evaluation of a particle at its age.
#include "engine/global/src/effects/particlesystem.h"

#include <cmath>
#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/effects/effectsreader.h"
#include "engine/global/src/math/scalar.h"
#include "sdk/os/os.h"

// ---- class-wide data ------------------------------------------------------------------

fxParticleRenderCallback ParticleSystem::m_Callback = nullptr;
// While this is null, models of lit templates are drawn as they are.
fxParticleLightingCallback ParticleSystem::m_LightingCallback = nullptr;
// When false, systems that ask to be in front are depth tested like the rest.
bool ParticleSystem::m_AllowInFront = true;
// Width factor for camera-facing quads; ground and upright quads ignore it.
f32 ParticleSystem::m_fAspect = 1.0f;
// Only the first m_nNumViews entries count; ClearViews leaves old values behind them.
eGLView ParticleSystem::m_eViews[FX_MAX_PARTICLE_VIEWS] = {};
s32 ParticleSystem::m_nNumViews = 0;

namespace {

// ---- the pool and the tables --------------------------------------------------------------

efList<Particle> freeParticles;
// Non-null means the pool exists, which is what startup and shutdown test.
Particle* s_pPool = nullptr;
// Free and active particles together. The active count is found by subtracting the free list from
// it, so a particle must be in exactly one list between calls.
s32 MaxNumParticles = 0;
// Indexed by frame count minus one. Slots of counts that are not squares stay null.
fxTextureFrame* textureFrames[FX_MAX_TEXTURE_FRAMES] = {};

// Sheets are n x n cells; u runs across, then v down.
void BuildTextureFrames() {
  // Fills the slots for 1, 4, 9, 16, 25 and 36 frames.
  for (s32 n = 1; n * n <= FX_MAX_TEXTURE_FRAMES; ++n) {
    const s32 count = n * n;
    fxTextureFrame* table = static_cast<fxTextureFrame*>(
        TZ_MALLOC(u32(sizeof(fxTextureFrame) * count), 4, false, "Rendering/ParticleSystem/Frames"));
    const f32 s = 1.0f / f32(n);
    f32 u = 0.0f, v = 0.0f;
    for (s32 k = 0; k < count; ++k) {
      table[k] = fxTextureFrame{u, v, s};
      u += s;
      // Adding 1/n repeatedly may end just under 1, so the row ends at 0.999 instead of an exact
      // 1. For n = 3 the cells start at u = 0, 0.333 and 0.667, then u returns to 0 and v moves
      // down a row.
      if (u >= 0.999f) {
        u = 0.0f;
        v += s;
      }
    }
    textureFrames[count - 1] = table;
  }
}

void FreeTextureFrames() {
  // Iterates by reference so that the slots themselves are cleared; lookups after this return null
  // instead of a freed table.
  for (fxTextureFrame*& table : textureFrames) {
    if (table != nullptr) tzFree(table);
    table = nullptr;
  }
}

// ---- small maths ----------------------------------------------------------------------------

f32 Draw(const fxRange& range) { return RandomizedValue(range.base, range.range); }

tzVector3 Vec(f32 x, f32 y, f32 z) { return tzVector3{x, y, z}; }
tzVector3 Add(const tzVector3& a, const tzVector3& b) { return Vec(a.x + b.x, a.y + b.y, a.z + b.z); }
tzVector3 Sub(const tzVector3& a, const tzVector3& b) { return Vec(a.x - b.x, a.y - b.y, a.z - b.z); }
tzVector3 Scale(const tzVector3& a, f32 k) { return Vec(a.x * k, a.y * k, a.z * k); }
tzVector3 Cross(const tzVector3& a, const tzVector3& b) {
  return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
f32 Length(const tzVector3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The frame's rotation alone, and the rotation and translation, on a row vector.
tzVector3 Rotate(const tzVector3& v, const tzMatrix4& m) {
  tzVector3 out;
  tzMultDirVectorMatrix(out, v, m);
  return out;
}
tzVector3 Transform(const tzVector3& v, const tzMatrix4& m) {
  tzVector3 out;
  tzMultPosVectorMatrix(out, v, m);
  return out;
}

}  // namespace

// ---- the pool --------------------------------------------------------------------------------

bool fxParticleStartup(s32 count) {
  if (s_pPool != nullptr) {
    OSReport("fxParticleStartup: refused, the particle pool is already made\n");
    return false;
  }
  if (count < 1) {
    OSReport("fxParticleStartup: refused a pool of %d particles\n", count);
    return false;
  }
  MaxNumParticles = count;
  BuildTextureFrames();
  const u32 bytes = u32(sizeof(Particle)) * u32(count);
  s_pPool = static_cast<Particle*>(TZ_MALLOC(bytes, alignof(Particle) > 4 ? alignof(Particle) : 4, false,
                                            FX_PARTICLE_POOL_LABEL));
  tDebugPrintManager::Print(DC_RENDER, "%dKB used by Particle pool\n", s32(bytes / 1024));
  for (s32 i = 0; i < count; ++i) {
    // The pool is raw memory, so each particle is constructed in place before it is linked.
    Particle* particle = new (&s_pPool[i]) Particle();
    freeParticles.Insert(particle);
  }
  ParticleSystem::m_Callback = lb_particle_cb;
  return true;
}

bool fxParticleShutdown() {
  // A free list shorter than the pool means some system still owns particles. Tables, pool and
  // MaxNumParticles are then all kept, and a later startup is refused because s_pPool is still
  // set.
  if (s_pPool != nullptr && freeParticles.Count() != MaxNumParticles) {
    // Their systems would hand them back into freed memory: keep the pool.
    OSReport("fxParticleShutdown: refused to free the pool, %d particles still belong to systems\n",
             MaxNumParticles - freeParticles.Count());
    return true;
  }
  FreeTextureFrames();
  // The list must be emptied before the memory goes, or it would keep links into the freed pool.
  while (freeParticles.Remove() != nullptr) {
  }
  if (s_pPool != nullptr) tzFree(s_pPool);
  s_pPool = nullptr;
  MaxNumParticles = 0;
  return true;
}

s32 fxNumParticlesActive() { return MaxNumParticles - freeParticles.Count(); }

s32 fxParticlePoolSize() { return s_pPool != nullptr ? MaxNumParticles : 0; }

const fxTextureFrame* fxGetTextureFrames(s32 numFrames) {
  // Guards the index only; a count such as 5 passes and still yields null from its empty slot.
  if (numFrames < 1 || numFrames > FX_MAX_TEXTURE_FRAMES) return nullptr;
  return textureFrames[numFrames - 1];
}

// ---- construction ------------------------------------------------------------------------------

ParticleSystem::ParticleSystem(EffectsTemplate* effectsTemplate, EffectsSpec* spec)
    : m_pSpec(spec), m_pTemplate(effectsTemplate) {
  // The frame is the identity until UpdateCoordSys runs. That call gives a different matrix even
  // for the default position and forward, with -1, 1, -1 on the diagonal.
  m_mCoordSys.SetIdentity();
}

// The particles belong to the pool and are handed back, not deleted, so the pool must outlive
// every system.
ParticleSystem::~ParticleSystem() {
  while (Particle* particle = m_Particles.Remove()) freeParticles.Append(particle);
}

// ---- playing -------------------------------------------------------------------------------------

bool ParticleSystem::Update(f32 dt) {
  // The frame that finishes the delay emits nothing and drops its surplus time: a delay of 0.01
  // with a step of 0.03 becomes 0, and playing starts on the next call.
  if (m_fDelay > 0.0f) {
    m_fDelay -= dt;
    if (m_fDelay < 0.0f) m_fDelay = 0.0f;
    return true;
  }
  f32 step = dt;
  m_fElapsedTime += dt;
  const EffectsTemplate& t = *m_pTemplate;
  // A template without fountain life emits its whole number at once; otherwise m_rNumber is a rate
  // per second.
  const bool burst = t.m_fFountainLife <= 0.0f;
  // Lingering loops the clock from its end back to its start until Die is called. For a burst the
  // step is also zeroed, so its particles do not age in the frame of the jump.
  if (m_pSpec != nullptr && m_pSpec->m_fLingerEnd >= 0.0f && !m_bAmDying && m_fElapsedTime > m_pSpec->m_fLingerEnd) {
    m_fElapsedTime = m_pSpec->m_fLingerStart;
    if (burst) step = 0.0f;
  }
  if (burst) {
    // A burst waits for an empty list. Without a linger start it is marked dying at once and fires
    // a single time; with one, it fires again whenever its last particles have gone.
    if (!m_bAmDying && m_Particles.IsEmpty()) {
      if (m_pSpec == nullptr || m_pSpec->m_fLingerStart < 0.0f) m_bAmDying = true;
      m_fNumParticlesToCreate += Draw(t.m_rNumber);
    }
  } else if (m_fElapsedTime >= t.m_fFountainLife) {
    // Pinning the clock to the fountain life makes GetRemainingTime return 0 from here on, also
    // after Die has set its huge value.
    m_fElapsedTime = t.m_fFountainLife;
    m_bAmDying = true;
  } else {
    m_fNumParticlesToCreate += step * Draw(t.m_rNumber);
  }
  // Only whole particles are made and the fraction is carried over. At 50 per second and a step of
  // 1/60, the first frame owes 0.83 and makes none; the second owes 1.67, makes one and keeps
  // 0.67.
  const s32 n = fxTruncateToInt(m_fNumParticlesToCreate);
  m_fNumParticlesToCreate -= f32(n);
  // A negative draw must not leave a debt that would hold back later emission.
  if (m_fNumParticlesToCreate < 0.0f) m_fNumParticlesToCreate = 0.0f;
  if (n > 0) CreateNewParticles(n);
  // Runs after creation, so new particles age by this step too. The next pointer is read first,
  // because removing a particle and appending it to the free list changes its links.
  for (Particle* p = m_Particles.Head(); p != nullptr;) {
    Particle* next = efList<Particle>::Next(p);
    p->timeElapsed += step;
    if (p->timeElapsed >= p->lifeSpan) freeParticles.Append(m_Particles.Remove(p));
    p = next;
  }
  return !(m_bAmDying && m_Particles.IsEmpty());
}

void ParticleSystem::Die() {
  // Clearing the delay lets the next Update get past its early return, so a system that was still
  // waiting can end at once. The dying flag stops both lingering and new bursts.
  m_fDelay = 0.0f;
  m_fElapsedTime = FX_DEAD_ELAPSED_TIME;
  m_bAmDying = true;
}

f32 ParticleSystem::GetRemainingTime() const { return m_pTemplate->m_fFountainLife - m_fElapsedTime; }

void ParticleSystem::UpdateCoordSys() {
  f32 length = Length(m_vForward);
  // A zero forward vector cannot be normalised, so +z stands in for it.
  const tzVector3 F = length > 0.0f ? Scale(m_vForward, 1.0f / length) : Vec(0.0f, 0.0f, 1.0f);
  // The helper axis must not be nearly parallel to F, or the cross product would shrink towards
  // zero. Within about 8 degrees of vertical, y replaces z.
  const tzVector3 U = std::fabs(F.z) > 0.99f ? Vec(0.0f, 1.0f, 0.0f) : Vec(0.0f, 0.0f, 1.0f);
  const tzVector3 R = Cross(F, U);
  const tzVector3 U2 = Cross(R, F);
  tzMatrix4& m = m_mCoordSys;
  m.m11 = R.x; m.m12 = U2.x; m.m13 = -F.x; m.m14 = 0.0f;
  m.m21 = R.y; m.m22 = U2.y; m.m23 = -F.y; m.m24 = 0.0f;
  m.m31 = R.z; m.m32 = U2.z; m.m33 = -F.z; m.m34 = 0.0f;
  m.m41 = m_vPosition.x; m.m42 = m_vPosition.y; m.m43 = m_vPosition.z; m.m44 = 1.0f;
}

// ---- creation ------------------------------------------------------------------------------------

tzVector3 ParticleSystem::LocalOffset() const {
  return m_pSpec != nullptr ? m_pSpec->m_vLocalOffset : Vec(0.0f, 0.0f, 0.0f);
}

// Leaves direction untouched, so the particle keeps the default that CreateNewParticles passes in.
// A local-space position stays local here, and the frame is applied when it is drawn.
void ParticleSystem::EmitCircle(tzVector3& position, tzVector3& direction) const {
  const f32 a = RandomizedValue(0.0f, TZ_TWO_PI);
  const f32 r = Draw(m_pTemplate->m_rRadius);
  f32 sn, cs;
  tzSinCos(&sn, &cs, tzRadiansToAngle(a));
  const tzVector3 local = Add(Vec(r * cs, -r * sn, 0.0f), LocalOffset());
  position = m_pTemplate->m_bLocalSpace ? local : Transform(local, m_mCoordSys);
  (void)direction;
}

void ParticleSystem::EmitSphere(tzVector3& position, tzVector3& direction, bool hemisphere) const {
  const f32 z = hemisphere ? RandomizedValue(-0.5f, 1.0f) : RandomizedValue(0.0f, 2.0f);
  const f32 a = RandomizedValue(TZ_TWO_PI);
  // Completes a unit vector from its height: z = 0.6 gives q = 0.8. The guard returns 0 instead of
  // the root of a negative number when z lies slightly beyond 1 or -1.
  const f32 q2 = 1.0f - z * z;
  const f32 q = q2 > 0.0f ? std::sqrt(q2) : 0.0f;
  f32 sn, cs;
  tzSinCos(&sn, &cs, tzRadiansToAngle(a));
  const tzVector3 u = Vec(q * cs, q * sn, z);
  const f32 r = Draw(m_pTemplate->m_rRadius);
  const tzVector3 local = Add(Scale(u, r), LocalOffset());
  if (m_pTemplate->m_bLocalSpace) {
    position = local;
    direction = u;
  } else {
    // The position takes the frame's translation but the direction only its rotation; otherwise
    // the emitter's place in the world would leak into the velocity.
    position = Transform(local, m_mCoordSys);
    direction = Rotate(u, m_mCoordSys);
  }
}

void ParticleSystem::EmitSpindle(tzVector3& position, tzVector3& direction) const {
  const f32 a = RandomizedValue(0.0f, TZ_TWO_PI);
  const f32 r = Draw(m_pTemplate->m_rRadius);
  f32 sn, cs;
  tzSinCos(&sn, &cs, tzRadiansToAngle(a));
  tzVector3 P = Add(Vec(r * cs, -r * sn, 0.0f), LocalOffset());

  f32 e = Draw(m_pTemplate->m_rAngle);
  // The tangent runs away at 90 degrees, so the angle stops just short of it.
  if (e <= -90.0f) e = -89.9f;
  if (e >= 90.0f) e = 89.9f;
  const f32 t = tzTan(tzDegreesToAngle(-e));
  // The horizontal part has length 1, so t alone sets the slope and the length is never 0. An
  // angle of 45 gives t = -1 and, once normalised, about 0.707 outwards and -0.707 along z.
  // Positive angles thus lean towards local -z, the forward direction of local-space templates.
  tzVector3 D = Vec(cs, -sn, t);
  const f32 length = Length(D);
  D = Scale(D, 1.0f / length);

  const f32 w = Draw(m_pTemplate->m_rTilt);
  const f32 tilt = tzDegreesToRadians(-w);
  // Turns point and direction together about the y axis. The local offset is already in P, so it
  // swings with them.
  if (tilt != 0.0f) {
    f32 ts, tc;
    tzSinCos(&ts, &tc, tzRadiansToAngle(tilt));
    P = Vec(P.x * tc + P.z * ts, P.y, -P.x * ts + P.z * tc);
    D = Vec(D.x * tc + D.z * ts, D.y, -D.x * ts + D.z * tc);
  }
  if (m_pTemplate->m_bLocalSpace) {
    position = P;
    direction = D;
    return;
  }
  // Only the rotation is applied here. The translation is added last, so that the facing turn goes
  // around the emitter and not around the world origin.
  P = Rotate(P, m_mCoordSys);
  D = Rotate(D, m_mCoordSys);
  if (m_aFacing != 0) {
    f32 fs, fc;
    tzSinCos(&fs, &fc, m_aFacing);
    P = Vec(P.x * fc - P.y * fs, P.x * fs + P.y * fc, P.z);
    D = Vec(D.x * fc - D.y * fs, D.x * fs + D.y * fc, D.z);
  }
  position = Add(P, m_mCoordSys.GetTranslation());
  direction = D;
}

void ParticleSystem::CreateNewParticles(s32 n) {
  const EffectsTemplate& t = *m_pTemplate;
  // Forward is -z in local space, matching the negated forward column of m_mCoordSys.
  const tzVector3 d0 = t.m_bLocalSpace ? Vec(0.0f, 0.0f, -1.0f) : m_vForward;
  for (s32 i = 0; i < n; ++i) {
    Particle* p = freeParticles.Remove();
    if (p == nullptr) return;   // pool exhausted: the rest are not made, nor owed
    // The empty parentheses zero the whole particle, and this is the only place where a recycled
    // one gets its age reset to 0. It must come before Insert, since it wipes the list links as
    // well.
    new (p) Particle();
    m_Particles.Insert(p);

    tzVector3 d = d0;
    switch (t.m_eEmitter) {
      case Emitter_Sphere: EmitSphere(p->position, d, /*hemisphere=*/false); break;
      case Emitter_Hemisphere: EmitSphere(p->position, d, /*hemisphere=*/true); break;
      case Emitter_Spindle: EmitSpindle(p->position, d); break;
      case Emitter_Circle:
      default: EmitCircle(p->position, d); break;
    }
    // The source position is added as it stands, in whichever space the emitter answered, without
    // being rotated.
    p->position = Add(p->position, m_vSourcePosition);
    p->lifeSpan = Draw(t.m_rParticleLife);
    p->dRot = Draw(t.m_rRotation);
    // A particle that does not spin starts unrotated; a spinning one starts at a random angle.
    p->rot = p->dRot == 0.0f ? 0.0f : RandomizedValue(0.0f, 360.0f);
    p->mass = Draw(t.m_rMass);
    p->size = Draw(t.m_rSizeBegin);
    const f32 sizeEnd = Draw(t.m_rSizeEnd);
    // A life of 0 or less ends the particle before it is ever drawn; it must
    // not turn its size into infinities on the way.
    p->dSize = p->lifeSpan > 0.0f ? (sizeEnd - p->size) / p->lifeSpan : 0.0f;
    const f32 k = Draw(t.m_rInheritVelocity);
    const f32 v = Draw(t.m_rVelocity);
    const tzVector3 W = Add(Scale(m_vVelocity, k), Scale(d, v));
    // Velocity is stored as a length and a unit direction. A negative draw therefore flips the
    // direction: -3 along +z becomes speed 3 along -z. With no speed the direction is zero, and
    // acceleration then moves nothing.
    const f32 speed = Length(W);
    p->velocity = speed;
    p->velDir = speed != 0.0f ? Scale(W, 1.0f / speed) : Vec(0.0f, 0.0f, 0.0f);
    p->acceleration = Draw(t.m_rAcceleration);
    p->frame = 0.0f;
    p->FPS = Draw(t.m_rFPS);
  }
}

// ---- evaluation ------------------------------------------------------------------------------------

void ParticleSystem::UpdateParticle(ParticleReturn& out, const Particle& particle,
                                    const EffectsTemplate* effectsTemplate, const tzVector3& right,
                                    const tzVector3& up, const tzMatrix4* frame) {
  const f32 t = particle.timeElapsed;
  const f32 L = particle.lifeSpan;
  // The colour curve's last key stands for a life that has no length.
  s32 key = L > 0.0f ? fxTruncateToInt(49.5f * t / L) : FX_NUM_COLOUR_KEYS - 1;
  // Half way through its life a particle gets 49.5 * 0.5 = 24.75, so key 24. The clamps keep the
  // index valid when the age is negative or past the life.
  if (key < 0) key = 0;
  if (key >= FX_NUM_COLOUR_KEYS) key = FX_NUM_COLOUR_KEYS - 1;
  out.c = effectsTemplate->m_cColour[key];

  // Distance along velDir under constant acceleration: speed 4 and acceleration -2 give 3 after
  // one second.
  const f32 s = t * (particle.velocity + 0.5f * particle.acceleration * t);
  tzVector3 P = Add(particle.position, Scale(particle.velDir, s));
  const f32 size = particle.size + particle.dSize * t;
  const f32 h = size / 2.0f;
  const f32 angle = particle.rot + particle.dRot * t;
  if (frame != nullptr) P = Transform(P, *frame);
  // Added after the frame so that gravity pulls along world z however the emitter is turned. There
  // is no factor of one half: mass 0.5 gives ordinary free fall, and a negative mass rises.
  P.z += particle.mass * FX_GRAVITY * t * t;

  // Models stop here; the texture coordinates and the remaining positions are left unset and must
  // not be read.
  if (effectsTemplate->m_uModelID != FX_NO_MODEL) {
    out.position[0] = P;
    out.position[1].x = size;
    out.position[1].y = angle;
    return;
  }

  const fxTextureFrame* table = fxGetTextureFrames(effectsTemplate->m_nFrames);
  s32 frames = effectsTemplate->m_nFrames;
  if (table == nullptr) {   // a count without a sheet: the whole texture
    table = fxGetTextureFrames(1);
    frames = 1;
  }
  fxTextureFrame cell{0.0f, 0.0f, 1.0f};
  // Still null when the tables have not been built; the cell then covers the whole texture.
  if (table != nullptr) {
    s32 f = fxTruncateToInt(particle.frame + particle.FPS * t) % frames;
    // The remainder keeps the sign of a backward animation: -1 of 4 frames becomes frame 3.
    if (f < 0) f += frames;
    cell = table[f];
  }
  out.texcoord[0] = tzVector2{cell.u + cell.s, cell.v};
  out.texcoord[1] = tzVector2{cell.u, cell.v};
  out.texcoord[2] = tzVector2{cell.u, cell.v + cell.s};
  out.texcoord[3] = tzVector2{cell.u + cell.s, cell.v + cell.s};

  f32 sn, cs;
  tzSinCos(&sn, &cs, tzDegreesToAngle(angle));
  // A and B are half-edge vectors along right and up, turned by the particle's angle. At angle 0
  // and size 2 corner 0 is P + right + up. Corners 0 and 2 lie opposite each other, which
  // RenderLights relies on to find the centre.
  const tzVector3 A = Scale(Add(Scale(right, cs), Scale(up, sn)), h);
  const tzVector3 B = Scale(Sub(Scale(up, cs), Scale(right, sn)), h);
  out.position[0] = Add(Add(P, A), B);
  out.position[1] = Add(Sub(P, A), B);
  out.position[2] = Sub(Sub(P, A), B);
  out.position[3] = Sub(Add(P, A), B);
}

// ---- views ---------------------------------------------------------------------------------------

void ParticleSystem::AddView(eGLView view) {
  if (m_nNumViews >= FX_MAX_PARTICLE_VIEWS) {
    OSReport("ParticleSystem::AddView: refused view %d, the list holds %d already\n", int(view),
             FX_MAX_PARTICLE_VIEWS);
    return;
  }
  m_eViews[m_nNumViews++] = view;
}

void ParticleSystem::ClearViews() { m_nNumViews = 0; }
