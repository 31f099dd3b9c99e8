// The goal nets' cloth: every vertex of the stadium's net model a particle,
// every edge shared by two triangles a distance constraint, every vertex on
// the model's border pinned where the model puts it.  Each fixed step, after
// the match ball has recorded its new position, a net that is awake moves by
// Verlet integration under a gravity that follows the camera's up vector, is
// relaxed against its constraints and pushed out by the match ball when the
// ball is inside that goal; the ball in turn gets a rebound force, a damped
// velocity and a rolling spin from the net.  A net that has come to rest
// sleeps until the ball moves in it again or something jolts it.
//
// NetMeshModelLoader turns the net model (a drawable of the stadium world)
// into the particle arrays once per match.  The goals (physicsnet.h) make the
// two nets; the physics loader initialises them.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class PhysicsSphere;
struct glModel;
struct glModelPacket;

// ---- constants -------------------------------------------------------------------

// The match ball's radius, by which the nets measure it.
constexpr f32 NET_MESH_BALL_RADIUS = 0.18f;
// Edges shorter than this take no part in the relaxation.
constexpr f32 NET_MESH_MIN_CONSTRAINT_LENGTH = 0.001f;
// Normals in the model are signed bytes of 6 fractional bits.
constexpr f32 NET_MESH_NORMAL_SCALE = 1.0f / 64.0f;
// Texture coordinates in the model are signed 16-bit of 10 fractional bits.
constexpr f32 NET_MESH_TEXTURE_SCALE = 1.0f / 1024.0f;
// Release program: the net steers the ball's spin toward rolling on it with
// this gain.
constexpr f32 NET_MESH_SPIN_TORQUE_GAIN = 0.1f;
// The strip index array's filler, and so the most particles a net may have.
constexpr u16 NET_MESH_NO_INDEX = 0xFFFF;
// The bounding rectangle's start values.
constexpr f32 NET_MESH_BOUNDS_START = 10000.0f;
// The model's primitive kind the loader takes edges from: a triangle strip.
constexpr u8 NET_MESH_TRI_STRIP = 1;
// Heap categories of the particle arrays and of the loader's maps.
constexpr const char* NET_MESH_ALLOC_CATEGORY = "Physics/NetMesh";
// The most steps UpdateUntilRelaxed takes (ten seconds of fixed steps): a net
// whose update never reports rest must not hold the frame for ever.
constexpr int NET_MESH_RELAX_MAX_STEPS = 500;

// ---- records ----------------------------------------------------------------------

// Texture coordinates as the model keeps them: 16-bit, 1/1024 units.
struct shortVector2 {
  s16 x;
  s16 y;
};

struct cDistanceConstraint {
  int nParticleA;
  int nParticleB;
  f32 fDistance;   // rest length
};

struct cPositionConstraint {
  int nParticle;
  tzVector3 v3Position;   // where the particle is pinned
};

// ---- the net ------------------------------------------------------------------------

class NetMesh {
public:
  // An empty net at the positive or negative end: not initialised, awake, the
  // first update pending, ball outside, every count, bound, depth and motion
  // 0.  It becomes that end's net (spPositiveXNetMesh or spNegativeXNetMesh).
  explicit NetMesh(bool positiveEnd);
  // Frees every array, and stops being its end's net.
  ~NetMesh();
  NetMesh(const NetMesh&) = delete;
  NetMesh& operator=(const NetMesh&) = delete;

  // Builds the particles from the stadium world's drawable with that ID and
  // hides the drawable (the animated net takes its place).  A model the
  // loader refuses leaves the net uninitialised and the static net shown;
  // name is for the reports (null: the ID is named).
  void Initialize(unsigned long drawableObjectID, const char* name = nullptr);
  // The same from a model placed by the matrix, without a world (what
  // Initialize does once it has found the drawable).  False, reported, when
  // the model is refused; the net then has no particles.
  bool InitializeFromModel(const glModel* model, const tzMatrix4& world, const char* name);

  // One fixed step: the ball's current and previous recorded positions,
  // whether a goalkeeper stands behind a goal line, and the ball's body
  // (null: none, and nothing acts on a ball).
  void Update(f32 dt, const tzVector3& ballPosition, const tzVector3& ballPrevPosition, bool goalieBehindLine,
              PhysicsSphere* ball);
  // Steps of Update: the net's push on the ball from the last relaxation,
  // and the relaxation.
  void AddForcesToBall(const tzVector3& ballPosition, PhysicsSphere* ball);
  void SatisfyConstraints(const tzVector3& ballPosition, bool goalieBehindLine);
  // Lifts every particle by the amount, records it, wakes the net and makes
  // the next update a first one.
  void JoltNet(f32 amount);
  // Wakes the net and steps it with the fixed tick, no ball and no keeper,
  // until it has come to rest (before an automatic replay), but at most
  // NET_MESH_RELAX_MAX_STEPS times.  False, reported, when it did not rest.
  bool UpdateUntilRelaxed();

  // ---- storage

  // The arrays of n particles (four vectors, texture coordinates, fixed flags
  // cleared), d distance and p position constraints; counts stay 0.  Any
  // arrays held before are freed.
  void Allocate(int particles, int distanceConstraints, int positionConstraints);
  // Appends a distance constraint; false, reported, when its array is full.
  bool SetDistanceConstraint(int particleA, int particleB, f32 distance);
  // Appends a position constraint, marks the particle fixed and returns the
  // constraint's index; -1, reported, when its array is full or the particle
  // is not one of the net's.
  int SetPositionConstraint(int particle, const tzVector3& position);
  // Keeps a copy of the strip indices.
  void SetTriStripIndices(int count, const u16* indices);

  // The release stadium set-up: the net texture keeps its lowest level out of use.
  static void SetDontUseLowestNetTextureLOD(bool flag) { sbDontUseLowestNetTextureLOD = flag; }
#if TZ_RELEASE
  // The net model's texture for the drawable.  With the lowest level out of
  // use, a registered texture of two or more levels loses its last one and
  // is prepared again, once however often its nets name it.
  static void SetTexture(u32 handle);
#endif

  // ---- fields, in order

  int m_numAffectedParticles = 0;
  int m_iClosestParticle = 0;
  bool mbInitialized = false;
  bool mbFirstUpdate = true;
  tzVector3* m_v3Position = nullptr;
  tzVector3* m_v3PrevPosition = nullptr;
  tzVector3* m_v3Accel = nullptr;
  u8* m_bIsParticleFixed = nullptr;
  u16* m_TriStripIndices = nullptr;
  int m_NumTriStripIndices = 0;
  shortVector2* m_v2TextureCoords = nullptr;
  tzVector3* m_v3Normal = nullptr;
  u32 mNetMeshDrawableObjectID = 0;
  bool mbPositiveEnd = false;
  int m_NumParticles = 0;
  f32 m_fBallPenetrationDepth = 0.0f;
  tzVector3 m_v3BallPenetrationNormal = {};
  f32 mfMinX = 0.0f;
  f32 mfMaxX = 0.0f;
  f32 mfMinY = 0.0f;
  f32 mfMaxY = 0.0f;
  int m_NumPositionConstraints = 0;
  int m_NumDistanceConstraints = 0;
  bool mbIsActive = true;
  bool mbBallIsInsideNet = false;
  f32 mfMotion = 0.0f;
  f32 mJolt = 0.0f;
  cDistanceConstraint* m_aDistanceConstraints = nullptr;
  cPositionConstraint* m_aPositionConstraints = nullptr;

  // Room of the constraint arrays.
  int m_MaxDistanceConstraints = 0;
  int m_MaxPositionConstraints = 0;

  // ---- class-wide values

  static NetMesh* spPositiveXNetMesh;
  static NetMesh* spNegativeXNetMesh;
  // Animated nets are on (set by the stadium).
  static bool s_bAnimatedNetMeshEnabled;
  // The net model's texture, for the net's drawable.
  static u32 sNetTextureHandle;
  static bool sbDontUseLowestNetTextureLOD;
  // Simulate while asleep; apply the stretch limit.
  static bool s_bAlwaysActive;
  static bool s_bUseStretchLimit;

  // Tuning ("NetMesh" under "Physics" in the development program).
  static f32 s_fReboundForceCoefficient;
  static f32 s_fVelocityDampingCoefficient;
  static f32 s_fBallRadiusExaggerationFactor;
  static f32 s_fBallRadiusExaggerationFactor2;
  static f32 s_fNetGravityMagnitude;
  static f32 s_fLooseness;
  static s32 s_NumConstraintIterations;
  static f32 s_fInactivityThreshold;
  static f32 s_fIsBallMovingThreshold;
  static f32 s_fDampening;
  static f32 s_fNetStretchLimit;

private:
  // Frees every array and zeroes the counts.
  void FreeArrays();
  // The ball-in-this-net test of one update.
  void UpdateBallInsideNet(const tzVector3& ballPosition, const tzVector3& ballPrevPosition);
};

#if !TZ_RELEASE
// The nets' debug drawings, for the tweaker's function rows (the positive
// net, or the negative one with sbRenderNegativeNet).
extern bool sbRenderNegativeNet;
void RenderNetMesh();
void RenderFixedParticles();
void RenderClosestParticles();
// Text: both nets' affected-particle counts, and both nets' motion.
void DrawNumAffectedParticles();
void DrawMotionText();
#endif
