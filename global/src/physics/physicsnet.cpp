// The goals: walls, frame, the swept frame test and the debug drawings.
#include "global/src/physics/physicsnet.h"

#include <cmath>
#include <iterator>

#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/solvers.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/netmesh.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsball.h"
#include "global/src/physics/physicshelpers.h"
#include "sdk/os/os.h"

using namespace physicshelpers;

// Builds the inside walls of both goals, tells whether a body belongs to a goal, and finds where a
// moving ball touches the frame. StaticInit makes the positive goal, then the negative one; the
// constructor takes the class-wide sizes, the goal line and the teams' nets as they stand at that
// moment, so they must be ready first. Two class-wide pointers, null before StaticInit and after
// StaticDestroy, lead the drawings and the body tests to the goals. The swept test works from the
// cNet chosen in the constructor and needs no frame bodies. A hit also changes the match ball's
// damage state and may raise an event.
PhysicsNet* PhysicsNet::spPhysNetPositiveX = nullptr;
PhysicsNet* PhysicsNet::spPhysNetNegativeX = nullptr;
// These start at zero, and the constructor needs real values: with a height of 0 all three walls
// have a zero extent, so MakeCheckedFinitePlane refuses them and the wall pointers stay null.
f32 PhysicsNet::sfPhysicsNetWidth = 0.0f;
f32 PhysicsNet::sfPhysicsNetHeight = 0.0f;
f32 PhysicsNet::sfPhysicsNetDepth = 0.0f;
f32 PhysicsNet::sfWallSoftness = PHYSICS_NET_DEFAULT_WALL_SOFTNESS;
// Read when a goal is built: while it is true the three post pointers stay null, and switching it
// off later adds no bodies to a goal that already exists.
bool PhysicsNet::sbSweepTestEnabled = true;
bool PhysicsNet::sbTestMiddlePost = false;
bool PhysicsNet::sbTestLowerHorizontalGoalpost = false;

namespace {

bool Finite(const tzVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }


// A static capsule of the frame in the space.
PhysicsCapsule* MakePost(dSpaceID space, f32 radius, f32 length, const tzVector3& centre, bool alongY) {
  PhysicsCapsule* post = new PhysicsCapsule(space, nullptr, radius, length);
  if (alongY) {
    // A quarter turn about x: the capsule's own z axis along y.
    tzMatrix4 turn;
    turn.SetIdentity();
    // With c = 0 and s = 1 the y row becomes (0, 0, 1) and the z row (0, -1, 0). The capsule is
    // symmetric end to end, so it does not matter that its z axis lands on -y rather than +y.
    turn.e2[1][1] = 0.0f;
    turn.e2[1][2] = 1.0f;
    turn.e2[2][1] = -1.0f;
    turn.e2[2][2] = 0.0f;
    post->SetRotation(turn);
  }
  post->SetPosition(centre, WORLD_COORDINATES);
  return post;
}

#if !TZ_RELEASE
TweakCFunc s_DrawPosts = {0, &PhysicsNet::DrawPosts};
TweakCFunc s_DrawFinitePlanes = {0, &PhysicsNet::DrawFinitePlanes};
constexpr f32 kNetSizeMax = 20.0f;
constexpr f32 kNetSizeStep = 0.01f;
constexpr f32 kSoftnessStep = 0.005f;
// The three net sizes are read by the constructor, so a change made here does not move walls that
// already stand.
const Tweakable kPhysicsNetTweaks[] = {
    {TWEAK_Title, nullptr, "PhysicsNet", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_DrawPosts, "Draw Posts", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_DrawFinitePlanes, "Draw Finite Planes", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &PhysicsNet::sbTestMiddlePost, "Test Middle Post", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &PhysicsNet::sbTestLowerHorizontalGoalpost, "Test Lower Horiz Post", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &PhysicsNet::sfPhysicsNetWidth, "Net Width", 0.0f, kNetSizeMax, kNetSizeStep, nullptr},
    {TWEAK_Float, &PhysicsNet::sfPhysicsNetHeight, "Net Height", 0.0f, kNetSizeMax, kNetSizeStep, nullptr},
    {TWEAK_Float, &PhysicsNet::sfPhysicsNetDepth, "Net Depth", 0.0f, kNetSizeMax, kNetSizeStep, nullptr},
    {TWEAK_Float, &PhysicsNet::sfWallSoftness, "Goal Wall Softness", 0.0f, 1.0f, kSoftnessStep, nullptr},
};
// The comma expression runs the registration while the program's globals are initialised and then
// yields true; the variable exists to make that call happen.
const bool s_bPhysicsNetTweaksRegistered =
    (TweakRegister("Physics", kPhysicsNetTweaks, static_cast<int>(std::size(kPhysicsNetTweaks)), /*runtime=*/false),
     true);

constexpr tzColour kPostColour = {{250, 250, 50, 255}};
constexpr tzColour kWallColour = {{50, 250, 250, 255}};
#endif

}  // namespace

PhysicsFinitePlane* MakeCheckedFinitePlane(dSpaceID space, const tzVector3& centre, const tzVector3& axisX,
                                           const tzVector3& axisY, f32 depth, const char* who) {
  // The plane faces along axisX x axisY, so the order of the two extents chooses its side: x then
  // z faces -y, z then x faces +y.
  const tzVector3 normal = Cross(axisX, axisY);
  const f32 normal2 = Dot(normal, normal);
  // The comparisons are written as !(a > 0) so that a NaN fails them too. Testing normal2 as well
  // catches parallel extents, whose cross product is zero, and finite extents so large that the
  // product overflows.
  if (!Finite(centre) || !Finite(axisX) || !Finite(axisY) || !std::isfinite(depth) || !(Dot(axisX, axisX) > 0.0f) ||
      !(Dot(axisY, axisY) > 0.0f) || !(normal2 > 0.0f) || !std::isfinite(normal2)) {
    OSReport("%s: a finite plane at (%g, %g, %g) with extents (%g, %g, %g) and (%g, %g, %g) has no normal; "
             "it is not made\n",
             who, centre.x, centre.y, centre.z, axisX.x, axisX.y, axisX.z, axisY.x, axisY.y, axisY.z);
    return nullptr;
  }
  // The constructor is handed local copies, so the caller's vectors stay as they were whatever it
  // does with them.
  tzVector3 c = centre, x = axisX, y = axisY;
  return new PhysicsFinitePlane(space, c, x, y, /*flag=*/true, depth);
}

// ---- construction -------------------------------------------------------------------------------

PhysicsNet::PhysicsNet(CollisionSpace* space, bool positiveX) {
  // The ball's largest travel in a step sets how deep a wall still corrects, so a ball that
  // crosses a wall within one step is still within its depth.
  errorCorrectionDepth = ballMaxMotionPerTick;
  const f32 e = errorCorrectionDepth;
  const f32 s = positiveX ? 1.0f : -1.0f;
  const f32 D = sfPhysicsNetDepth, W = sfPhysicsNetWidth, H = sfPhysicsNetHeight;
  const f32 GL = cField::GetGoalLineX(1u);
  const dSpaceID ode = space != nullptr ? space->m_Space : nullptr;

  if (NetMesh::s_bAnimatedNetMeshEnabled) mpNetMesh = new NetMesh(positiveX);

  const char* who = positiveX ? "PhysicsNet (+x)" : "PhysicsNet (-x)";
  // The side walls run from the goal line to e beyond the back wall. With GL = 20, D = 2 and e =
  // 0.5 they are centred on x = 21.25 with a half length of 1.25, covering 20 to 22.5.
  const f32 sideX = s * (GL + (D + e) * 0.5f);
  // Extents x then z make this wall at +W/2 face -y, into the goal. The wall at -W/2 takes them
  // the other way round to face +y. The x extent is positive at both ends, so the order does not
  // depend on positiveX.
  mpSideWall1 = MakeCheckedFinitePlane(ode, V(sideX, W * 0.5f, H * 0.5f), V((D + e) * 0.5f, 0.0f, 0.0f),
                                       V(0.0f, 0.0f, H * 0.5f), e, who);
  mpSideWall2 = MakeCheckedFinitePlane(ode, V(sideX, -W * 0.5f, H * 0.5f), V(0.0f, 0.0f, H * 0.5f),
                                       V((D + e) * 0.5f, 0.0f, 0.0f), e, who);
  const tzVector3 up = V(0.0f, 0.0f, H * 0.5f);
  // The back wall reaches e past each side wall, so the walls overlap at the rear corners and
  // leave no gap there.
  const tzVector3 across = V(0.0f, W * 0.5f + e, 0.0f);
  // Up then across faces -x and across then up faces +x, so either goal's back wall faces the
  // pitch.
  mpBackWall = MakeCheckedFinitePlane(ode, V(s * (GL + D), 0.0f, H * 0.5f), positiveX ? up : across,
                                      positiveX ? across : up, e, who);
  for (PhysicsFinitePlane* wall : {mpSideWall1, mpSideWall2, mpBackWall}) {
    // A refused wall leaves its pointer null, and the goal goes on with the walls it has.
    if (wall == nullptr) continue;
    wall->SetCategory(PHYSICS_CATEGORY_NET);
    wall->SetCollide(PHYSICS_COLLIDE_NET);
  }

  if (!sbSweepTestEnabled) {
    const f32 radius = cNet::m_fNetPostRadius + PHYSICS_NET_POST_BODY_EXTRA_RADIUS;
    // The frame's bodies are sized from the cNet mouth, not from the inside sizes used for the
    // walls above.
    const f32 width = cNet::m_fNetWidth, height = cNet::m_fNetHeight;
    if (radius > 0.0f && std::isfinite(radius) && std::isfinite(width) && std::isfinite(height)) {
      mpSideGoalPost1 = MakePost(ode, radius, height, V(s * GL, width * 0.5f, height * 0.5f), false);
      mpSideGoalPost2 = MakePost(ode, radius, height, V(s * GL, -width * 0.5f, height * 0.5f), false);
      mpTopGoalPost = MakePost(ode, radius, width, V(s * GL, 0.0f, height), true);
    } else {
      OSReport("%s: the frame's bodies need a positive post radius; none are made\n", who);
    }
  }

  // The goal's net: team 0's unless it faces the other way.
  cTeam* home = g_pTeams[0];
  cTeam* away = g_pTeams[1];
  cNet* first = home != nullptr ? home->m_pNet : nullptr;
  // A positive direction belongs to the +x goal and a negative one to the -x goal; zero suits
  // both. For the +x goal, a team 0 net with direction -1 is passed over for team 1's, whose own
  // direction is not checked. Without either net mpNet stays null and the swept test reports no
  // hit.
  const bool wrongWay = first != nullptr && (positiveX ? first->m_fDirection < 0.0f : first->m_fDirection > 0.0f);
  mpNet = wrongWay || first == nullptr ? (away != nullptr ? away->m_pNet : nullptr) : first;
}

// mpNet is not deleted here because it was borrowed from a team. The other pointers may be null,
// which delete ignores.
PhysicsNet::~PhysicsNet() {
  delete mpBackWall;
  delete mpSideWall1;
  delete mpSideWall2;
  delete mpSideGoalPost1;
  delete mpSideGoalPost2;
  delete mpTopGoalPost;
  delete mpNetMesh;
}

u32 PhysicsNet::GetObjectType() const { return PHYSICS_OBJECT_NET; }

// ---- the swept frame test -----------------------------------------------------------------------------

bool PhysicsNet::SweepTestForBallContact(const tzVector3& start, const tzVector3& end, const tzVector3& velocity,
                                         f32 r, tzVector3& position, tzVector3& normal, PhysicsObject** object) const {
  if (mpNet == nullptr) return false;
  tzVector3 p0, p1;
  mpNet->GetPostLocation(p0, 0, 0.0f);
  mpNet->GetPostLocation(p1, 1, 0.0f);
  const f32 postRadius = cNet::m_fNetPostRadius;
  // A cheap way out for a ball that ends the step short of the frame: with the posts at x = 20, a
  // post radius of 0.1 and a ball radius of 0.3, an end below 19.6 is skipped. Absolute values let
  // one comparison serve both goals.
  if (std::fabs(end.x) < std::fabs(p0.x) - (postRadius + r)) return false;

  // t is the fraction of the step at which the spheres touch. A value outside 0 to 1 counts as a
  // miss, and so does NaN, since both comparisons fail.
  const auto within = [](f32 t) { return t >= 0.0f && t <= 1.0f; };
  // The post is stood in for by a sphere that keeps level with the ball from start.z to end.z.
  // Height drops out of the relative motion, which reduces the upright to a circle test in x and
  // y.
  const auto sweepPost = [&](const tzVector3& post) {
    return SweepSpheres(r, start, end, postRadius, V(post.x, post.y, start.z), V(post.x, post.y, end.z));
  };
  const f32 barHeight = sbTestLowerHorizontalGoalpost ? cNet::m_fNetHeight * 0.5f : cNet::m_fNetHeight;

  // Each later part is tried when those before it have missed, so this order decides the result
  // and not the smallest t. part remembers which centre line to measure from below.
  enum { kPost0, kPost1, kMiddle, kBar } part = kPost0;
  f32 t = sweepPost(p0);
  if (!within(t)) {
    part = kPost1;
    t = sweepPost(p1);
  }
  if (!within(t) && sbTestMiddlePost) {
    part = kMiddle;
    t = sweepPost(V(p1.x, 0.0f, 0.0f));
  }
  if (!within(t)) {
    part = kBar;
    // The same device for the crossbar: its sphere follows the ball's y, leaving x and z to decide
    // the hit.
    t = SweepSpheres(r, start, end, postRadius, V(p1.x, start.y, barHeight), V(p1.x, end.y, barHeight));
  }
  if (!within(t)) return false;

  position = V(start.x + t * (end.x - start.x), start.y + t * (end.y - start.y), start.z + t * (end.z - start.z));
  // The point of the part's centre line nearest to the ball, so that the normal has no component
  // along the post or bar.
  tzVector3 touched;
  switch (part) {
    case kPost0: touched = V(p0.x, p0.y, position.z); break;
    case kPost1: touched = V(p1.x, p1.y, position.z); break;
    case kMiddle: touched = V(p1.x, 0.0f, position.z); break;
    default: touched = V(p1.x, position.y, barHeight); break;
  }
  const tzVector3 away = Sub(position, touched);
  const f32 distance = std::sqrt(Dot(away, away));
  // A ball centred on the frame itself is sent back toward the pitch.
  normal = distance > 0.0f ? V(away.x / distance, away.y / distance, away.z / distance)
                           : V(p0.x > 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
  // Rounding, or a start already in contact, can leave the centre too close. With radii of 0.3 and
  // 0.1 and a distance of 0.35, the position is moved out along the normal to 0.4.
  const f32 touching = r + postRadius;
  if (distance < touching)
    position = V(touched.x + normal.x * touching, touched.y + normal.y * touching, touched.z + normal.z * touching);

  // Any hit on the frame ends the ball's ability to do damage, whatever its speed; the event below
  // also needs the speed.
  if (g_pBall != nullptr) {
    g_pBall->mbCanDamage = false;
    g_pBall->mpDamageTarget = nullptr;
    if (g_pBall->m_pPhysicsBall != nullptr) {
      tzVector3 v;
      g_pBall->m_pPhysicsBall->GetLinearVelocity(v);
      // Squared lengths are compared to save the root: the limit of 5 becomes 25, and a ball at
      // exactly 5 raises nothing. The speed is the physics ball's own, not the velocity argument.
      if (Dot(v, v) > PHYSICS_NET_POST_EVENT_SPEED * PHYSICS_NET_POST_EVENT_SPEED) {
        if (CollisionBallGoalpostData* data =
                GameEvents::Raise<CollisionBallGoalpostData>(GE_BALL_GOALPOST_COLLISION)) {
          data->v3CollisionVelocity = v;
          data->v3CollisionPosition = position;
          data->uTeamIndex = g_pBall->m_v3Position.x < 0.0f ? 0u : 1u;
        }
      }
    }
  }
  return true;
}

// ---- debug drawings -----------------------------------------------------------------------------------

#if !TZ_RELEASE
void PhysicsNet::DrawPosts() {
  // The posts are drawn from the cNet and not from the capsules, so they show even when the frame
  // has no bodies.
  for (const PhysicsNet* goal : {spPhysNetPositiveX, spPhysNetNegativeX}) {
    if (goal == nullptr || goal->mpNet == nullptr) continue;
    for (unsigned int post = 0; post < 2; ++post) {
      tzVector3 at;
      goal->mpNet->GetPostLocation(at, post, 0.0f);
      tzMatrix4 m;
      m.SetIdentity();
      m.SetTranslation(at);
      g_ShapeRenderer.DrawFlatCylinderPrimitive(m, cNet::m_fNetPostRadius, cNet::m_fNetHeight, kPostColour,
                                                SHAPE_AXIS_Z);
    }
  }
}

void PhysicsNet::DrawFinitePlanes() {
  for (const PhysicsNet* goal : {spPhysNetPositiveX, spPhysNetNegativeX}) {
    if (goal == nullptr) continue;
    for (PhysicsFinitePlane* wall : {goal->mpBackWall, goal->mpSideWall1, goal->mpSideWall2})
      if (wall != nullptr) wall->Draw(kWallColour);
  }
}
#endif

// ---- the two goals --------------------------------------------------------------------------

void PhysicsNet::StaticInit(CollisionSpace* space) {
  spPhysNetPositiveX = new PhysicsNet(space, true);
  spPhysNetNegativeX = new PhysicsNet(space, false);
}

// Clearing the pointers lets the body tests and drawings skip a goal that is gone instead of
// reading freed memory.
void PhysicsNet::StaticDestroy() {
  delete spPhysNetNegativeX;
  spPhysNetNegativeX = nullptr;
  delete spPhysNetPositiveX;
  spPhysNetPositiveX = nullptr;
}

// ---- what a body is -------------------------------------------------------------------------

bool PhysicsNet::IsAGoalPost(const PhysicsObject* object) {
  // With the swept test on, the goals hold no post bodies and the answer is false for every
  // object.
  if (object == nullptr) return false;
  for (const PhysicsNet* goal : {PhysicsNet::spPhysNetPositiveX, PhysicsNet::spPhysNetNegativeX}) {
    if (goal == nullptr) continue;
    const PhysicsObject* posts[] = {goal->mpSideGoalPost1, goal->mpSideGoalPost2, goal->mpTopGoalPost};
    for (const PhysicsObject* post : posts)
      if (post != nullptr && post == object) return true;
  }
  return false;
}

bool PhysicsNet::IsAGoalWall(const PhysicsObject* object) {
  // A goal without one of its walls must not make "no body" a wall.
  if (object == nullptr) return false;
  for (const PhysicsNet* goal : {PhysicsNet::spPhysNetPositiveX, PhysicsNet::spPhysNetNegativeX}) {
    if (goal == nullptr) continue;
    if (object == goal->mpBackWall || object == goal->mpSideWall1 || object == goal->mpSideWall2) return true;
  }
  return false;
}
