// The "Physics" tweaker folder (physicsdebug.h).
#include "global/src/physics/physicsdebug.h"

#include <cmath>
#include <iterator>

#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/physics/physicsobject.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/character.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsworld.h"

// Feeds a tweaker folder whose rows draw collision shapes and pitch lines or act on the live
// match. The table of rows is registered during static initialisation, and from then on the
// tweaker calls the functions through the wrappers that the rows point to. What must outlast a
// frame, such as the box ring, the placed ball and target, and the net counter, is kept in
// globals. The actions that place the ball share one path: they pick a position and velocity and
// hand both to PlaceBall, which also removes the spin. The world, ball and players are looked up
// on each call and tested for null, so a row left on outside a match does nothing to them.
DebugPhysicsObjects g_DebugObjects = {};

f32 sfBallDebugShotSpeed = 60.0f;
// Copied into the row once, at registration; changing it later does not move the row's limit.
f32 sfBallDebugShotMaxSpeed = 120.0f;
tzVector3 sv3BallDebugPosition = {{{15.0f, 0.0f, 0.0f}}};
tzVector3 sv3BallDebugTarget = {{{19.0f, 0.0f, 0.0f}}};
bool sbBallDebugPositionPlaced = false;
// Starting far above the 30-frame limit keeps the text hidden until the ball has really been
// inside a net.
s32 snBallInNetFrames = PHYSICS_DEBUG_NEVER_IN_NET;

namespace {

const tzColour kPhysicsDebugYellow = {{255, 255, 0, 255}};
const tzColour kPhysicsDebugBlue = {{0, 0, 255, 255}};
const tzColour kPhysicsDebugGrey = {{127, 127, 127, 255}};
// An alpha of 80 out of 255 leaves the goal visible through the plane, which works because
// DrawNetPlane turns blending on.
const tzColour kPhysicsDebugNetPlane = {{255, 255, 0, 80}};

tzVector3 PhysicsDebugVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

// A fresh random number in [0, 1) from the engine's default seed.
f32 PhysicsDebugRandom() {
  f32 r = tzRandomf(1.0f, &tzDefaultSeed);
  // tzRandomf may round up to its maximum itself.
  if (r >= 1.0f) r = 0.0f;
  // The 1 is wrapped to 0 instead of clamped, so the ranges built from this number keep their
  // upper end open.
  return r;
}

// The match ball's holder lets it go.
void ReleaseBallFromHolder() {
  // Unlike ReleaseBallFromFielder below, this takes an owner of whatever kind and starts no new
  // action for him.
  if (g_pBall != nullptr && g_pBall->m_pOwner != nullptr) g_pBall->m_pOwner->ReleaseBall();
}

// The ball at a place, moving with the velocity and without spin.
void PlaceBall(const tzVector3& at, const tzVector3& velocity) {
  // Uses g_pBall without a test, so a caller has to check it first. The spin is cleared twice,
  // once as the parameter of SetVelocity and once as angular velocity, so a ball that was spinning
  // does not carry it into the new flight.
  const tzVector3 noSpin = PhysicsDebugVec(0.0f, 0.0f, 0.0f);
  g_pBall->WarpTo(at);
  g_pBall->SetVelocity(velocity, SPINTYPE_PARAMETER, &noSpin);
  g_pBall->SetAngularVelocity(noSpin);
}

void DrawCharacterBody(cCharacter* character) {
  if (character != nullptr && character->m_pPhysicsCharacter != nullptr)
    character->m_pPhysicsCharacter->Draw(kPhysicsDebugGrey);
}

void SetStaticCollide(u32 bits) {
  // Writes one value to the whole list and does not remember what a shape had before. Enabling
  // after disabling therefore gives each shape the same constant, not its earlier value.
  for (auto* e = g_StaticPhysicsPrimitives.GetHead(); e != nullptr; e = e->next) {
    if (e->entry != nullptr) e->entry->SetCollide(bits);
  }
}

// ---- the rows ----

TweakCFunc s_DrawNetPlane = {0, DrawNetPlane};
TweakCFunc s_BallDebugControl = {0, BallDebugControl};
// CreateObject is a member function, so its wrapper also carries the object it runs on; the table
// marks this row TWEAK_MembFunc for the same reason.
TweakMemberFunc<DebugPhysicsObjects> s_CreateObject(&g_DebugObjects, &DebugPhysicsObjects::CreateObject);
TweakCFunc s_CheckForBallInNet = {0, CheckForBallInNet};
TweakCFunc s_DrawGeoms = {0, DrawGeoms};
TweakCFunc s_DrawBoneGeoms = {0, DrawBoneGeoms};
TweakCFunc s_DrawStaticGeoms = {0, DrawStaticGeoms};
TweakCFunc s_ShootBallAtPlayer = {0, ShootBallAtPlayer};
TweakCFunc s_DropBallOnGoalie = {0, DropBallOnGoalie};
TweakCFunc s_TeleportPlayer = {0, TeleportPlayer};
TweakCFunc s_EnableStaticPhysicsObjects = {0, EnableStaticPhysicsObjects};
TweakCFunc s_DisableStaticPhysicsObjects = {0, DisableStaticPhysicsObjects};
TweakCFunc s_DrawSidelines = {0, DrawSidelines};
// Wrapped as tweak functions, in no row.
[[maybe_unused]] TweakCFunc s_DrawBones = {0, DrawBones};
[[maybe_unused]] TweakCFunc s_ApplyUpwardForces = {0, ApplyUpwardForces};

// Continuous rows run every frame while on (increment 1), one-shot rows once (0).
Tweakable s_PhysicsDebugTweaks[PHYSICS_DEBUG_ROWS] = {
    {TWEAK_Title, nullptr, "Physics", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_DrawNetPlane, "Draw Net Plane", 0.0f, 0.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_BallDebugControl, "Ball Debug Control", 0.0f, 0.0f, 1.0f, nullptr},
    {TWEAK_Float, &sfBallDebugShotSpeed, "Ball Debug Shot Speed", 0.0f, 0.0f, 5.0f, nullptr},
    {TWEAK_MembFunc, &s_CreateObject, "Create Object", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_CheckForBallInNet, "Check for ball in net", 0.0f, 0.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_DrawGeoms, "Draw Physics Geoms", 0.0f, 0.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_DrawBoneGeoms, "Draw Bone Geoms", 0.0f, 0.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_DrawStaticGeoms, "Draw Static Geoms", 0.0f, 0.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_ShootBallAtPlayer, "Shoot Ball at Player", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_DropBallOnGoalie, "Drop Ball on Goalie", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_TeleportPlayer, "Teleport Player", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_EnableStaticPhysicsObjects, "Enable Static Physics Object", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_DisableStaticPhysicsObjects, "Disable Static Physics Object", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_DrawSidelines, "Draw sidelines", 0.0f, 0.0f, 1.0f, nullptr},
};

// Its initialiser runs the registration, so it has to stay below the table it changes. Index 3 is
// the shot speed's row, counted from the title at 0; a row inserted above that one means changing
// the index too.
const bool s_PhysicsDebugTweaksRegistered = [] {
  // The shot speed's maximum is filled in before the table is registered.
  s_PhysicsDebugTweaks[3].maximum = sfBallDebugShotMaxSpeed;
  // The count must match the entries written in the table. If the constant were larger, the array
  // would end in zeroed rows that get registered as well.
  TweakRegister(nullptr, s_PhysicsDebugTweaks, PHYSICS_DEBUG_ROWS, /*runtime=*/false);
  return true;
}();

}  // namespace

// ---- the boxes ----------------------------------------------------------------------------------

void DebugPhysicsObjects::CreateObject() {
  if (g_PhysicsWorld == nullptr || g_CollisionSpace == nullptr) return;
  // A reference to the array element, so the delete and the new below update the ring itself.
  PhysicsBox*& slot = m_DebugPhysicsObjects[m_CurrentObj];
  // On the first lap the slots are still empty. At the 21st call m_NumObj is 20 and m_CurrentObj
  // is back at 0, so the box from the first call is deleted before its slot is filled again.
  if (m_NumObj >= PHYSICS_DEBUG_NUM_OBJECTS && slot != nullptr) {
    delete slot;
    slot = nullptr;
  }
  // Sides run from 0.1 to 0.6 in x and y and from 0.1 to 1.1 in z; the 0.1 keeps a box from having
  // no thickness. One draw per statement also fixes the order of the random numbers, which would
  // be unspecified inside an argument list.
  const f32 x = 0.1f + 0.5f * PhysicsDebugRandom();
  const f32 y = 0.1f + 0.5f * PhysicsDebugRandom();
  const f32 z = 0.1f + PhysicsDebugRandom();
  slot = new PhysicsBox(g_CollisionSpace->m_Space, g_PhysicsWorld, x, y, z);
  // Maps [0, 1) to [-1, 1): a draw of 0.25 gives -0.5. The box starts near the centre of the
  // pitch, 4 to 5 units up, and falls from there.
  const f32 px = 2.0f * PhysicsDebugRandom() - 1.0f;
  const f32 py = 2.0f * PhysicsDebugRandom() - 1.0f;
  const f32 pz = 4.0f + PhysicsDebugRandom();
  slot->SetPosition(PhysicsDebugVec(px, py, pz), WORLD_COORDINATES);
  const f32 ax = 2.0f * PhysicsDebugRandom() - 1.0f;
  const f32 ay = 2.0f * PhysicsDebugRandom() - 1.0f;
  const f32 az = 2.0f * PhysicsDebugRandom() - 1.0f;
  const f32 angle = 10.0f * PhysicsDebugRandom() - 5.0f;
  slot->SetAxisAndAngle(ax, ay, az, angle);
  // Setting a density instead of a mass makes the larger boxes heavier.
  slot->SetDensity(PHYSICS_DEBUG_OBJECT_DENSITY);
  ++m_NumObj;
  // The count above goes on past 20, while this index wraps: after the 20th box it goes from 19 to
  // 20 and back to 0, the oldest slot.
  if (++m_CurrentObj >= PHYSICS_DEBUG_NUM_OBJECTS) m_CurrentObj = 0;
}

// ---- views ----------------------------------------------------------------------------------------

void DrawSidelines() {
  // One end and one side are enough, because the pitch is mirrored about the origin; the four
  // lines below use both signs.
  const f32 x = cField::GetGoalLineX(1u);
  const f32 y = cField::GetSidelineY(1u);
  g_ShapeRenderer.DrawLine3D(PhysicsDebugVec(-x, y, 0.0f), PhysicsDebugVec(x, y, 0.0f), kPhysicsDebugYellow, false);
  g_ShapeRenderer.DrawLine3D(PhysicsDebugVec(-x, -y, 0.0f), PhysicsDebugVec(x, -y, 0.0f), kPhysicsDebugYellow, false);
  g_ShapeRenderer.DrawLine3D(PhysicsDebugVec(x, -y, 0.0f), PhysicsDebugVec(x, y, 0.0f), kPhysicsDebugYellow, false);
  g_ShapeRenderer.DrawLine3D(PhysicsDebugVec(-x, -y, 0.0f), PhysicsDebugVec(-x, y, 0.0f), kPhysicsDebugYellow, false);
  // The corners are not part of the rectangle above, so their segments are added from the
  // collision list. Only x and y are used, which lays them flat on the ground.
  for (auto* e = g_CornerSegments.GetHead(); e != nullptr; e = e->next) {
    const CornerSegment& segment = e->entry;
    g_ShapeRenderer.DrawLine3D(PhysicsDebugVec(segment.start.x, segment.start.y, 0.0f),
                               PhysicsDebugVec(segment.end.x, segment.end.y, 0.0f), kPhysicsDebugYellow, false);
  }
}

void DrawNetPlane() {
  const f32 x = cField::GetGoalLineX(1u) - PHYSICS_DEBUG_NET_PLANE_INSET;
  const f32 height = cNet::GetNetHeight();
  const f32 width = cNet::GetNetWidth();
  glSetDefaultState(true);
  glSetRasterState(GLS_AlphaBlend, 1);
  // Without culling the plane shows from both sides, from the pitch and from behind the goal.
  glSetRasterState(GLS_Culling, GLC_None);
  // The handle is made from the raster settings in force at this point, so blending and culling
  // have to be set before it.
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(glGetTexture(SHAPE_WHITE_TEXTURE), GLTT_Diffuse);
  glSetCurrentTextureState(0);
  for (const f32 at : {x, -x}) {
    // Upright in the plane x = at: the rectangle's local x (the net's height)
    // turned onto the vertical, its local y along the goal line.
    tzMatrix4 m;
    tzMakeRotationMatrixY(m, TZ_PI * 0.5f);
    // The centre sits at half the net's height so that the lower edge meets the ground: a height
    // of 2 puts it at z = 1 and spans 0 to 2.
    m.SetTranslation(PhysicsDebugVec(at, 0.0f, height * 0.5f));
    glQuad3 quad;
    quad.SetupRotatedRectangle(height, width, m, false, false);
    quad.SetColour(kPhysicsDebugNetPlane);
    quad.Attach(GLV_UnsortedPerspective, 1, /*defaultProgram=*/true);
  }
  glSetDefaultState(false);
}

void CheckForBallInNet() {
  if (g_pBall == nullptr) return;
  if (g_pBall->m_pPhysicsBall != nullptr && g_pBall->m_pPhysicsBall->mbIsInsideNet) snBallInNetFrames = 0;
  // The order of reset, test and increment matters. The last frame inside draws at 0 and the
  // frames after it at 1 to 29, so the text shows for 30 frames in all and stops once the count
  // reaches 30.
  if (snBallInNetFrames < PHYSICS_DEBUG_BALL_IN_NET_FRAMES)
    Draw2dText(PHYSICS_DEBUG_BALL_IN_NET_X, PHYSICS_DEBUG_BALL_IN_NET_Y, "BALL IN NET");
  ++snBallInNetFrames;
}

void DrawGeoms() {
  if (g_PhysicsWorld != nullptr) g_PhysicsWorld->DrawAllGeoms();
}

void DrawStaticGeoms() {
  for (auto* e = g_StaticPhysicsPrimitives.GetHead(); e != nullptr; e = e->next) {
    if (e->entry != nullptr) e->entry->Draw(kPhysicsDebugGrey);
  }
}

void DrawBoneGeoms() {
  // Empty entries are passed on as they are; DrawCharacterBody skips them and characters without a
  // physics body.
  for (cCharacter* character : g_pCharacters) DrawCharacterBody(character);
}

void DrawBone(cCharacter* character, int bone) {
  if (character == nullptr || character->m_pPoseAccumulator == nullptr) return;
  // Skeletons may have fewer nodes than the fixed bone numbers DrawBones passes, so an index out
  // of range draws nothing.
  if (bone < 0 || bone >= character->m_pPoseAccumulator->GetNumNodes()) return;
  const tzMatrix4& m = character->m_pPoseAccumulator->GetNodeMatrix(bone);
  const tzVector3 origin = m.GetTranslation();
  const tzColour colours[3] = {{{255, 0, 0, 255}}, {{0, 255, 0, 255}}, {{0, 0, 255, 255}}};
  for (int row = 0; row < 3; ++row) {
    // Each of the first three matrix rows is one of the bone's axes, drawn half a unit long in
    // red, green and blue. With the origin at (2, 3, 1) and a first row of (1, 0, 0), the red line
    // ends at (2.5, 3, 1).
    const tzVector3 end =
        PhysicsDebugVec(origin.x + 0.5f * m.e2[row][0], origin.y + 0.5f * m.e2[row][1], origin.z + 0.5f * m.e2[row][2]);
    g_ShapeRenderer.DrawLine3D(origin, end, colours[row], true);
  }
}

void DrawBones() {
  for (cCharacter* character : g_pCharacters) {
    DrawBone(character, PHYSICS_DEBUG_BONE_A);
    DrawBone(character, PHYSICS_DEBUG_BONE_B);
  }
}

// ---- actions ---------------------------------------------------------------------------------------

void BallDebugControl() {
  cGlobalPad* pad = cPadManager::GetPad(0);
  if (pad == nullptr || g_pBall == nullptr) return;
  // Done only once, so a height chosen later with the stick is not reset on the next frame.
  if (!sbBallDebugPositionPlaced) {
    sv3BallDebugPosition.z = BALL_RADIUS;
    sbBallDebugPositionPlaced = true;
  }
  // The right stick turned into the camera's frame moves across the pitch,
  // the left stick's Y up and down.
  f32 dx = 0.0f, dy = 0.0f;
  const f32 magnitude = pad->polarAnalogRight.r;
  if (magnitude > PHYSICS_DEBUG_STICK_DEAD_ZONE) {
    // The sum can drop below zero or pass a full turn; the cast to 16 bits wraps it back into the
    // angle range that tzSinCos takes.
    const u16 heading = static_cast<u16>(pad->polarAnalogRight.a + cCameraManager::m_aJoystickRemap - TZ_ANGLE_QUARTER_TURN);
    f32 s = 0.0f, c = 0.0f;
    tzSinCos(&s, &c, heading);
    dx = magnitude * c;
    dy = magnitude * s;
  }
  const f32 dz = pad->AnalogLeftY();
  // The limit is on the square, so an axis counts from a deflection of about 0.032: 0.03 gives
  // 0.0009 and is ignored, 0.04 gives 0.0016. One axis over the limit is enough for all three to
  // be applied.
  const bool moving = dx * dx > PHYSICS_DEBUG_MIN_MOVE_SQUARED || dy * dy > PHYSICS_DEBUG_MIN_MOVE_SQUARED ||
                      dz * dz > PHYSICS_DEBUG_MIN_MOVE_SQUARED;
  const tzVector3 zero = PhysicsDebugVec(0.0f, 0.0f, 0.0f);

  // Tested first, so with both buttons held the ball moves and the target stays.
  if (pad->GetPressure(PAD_CAMERA_DOWN, true) > PHYSICS_DEBUG_MOVE_BALL_PRESSURE) {
    Draw2dText(PHYSICS_DEBUG_MODE_TEXT_X, PHYSICS_DEBUG_MODE_TEXT_Y, "moving BALL");
    if (moving) {
      ReleaseBallFromHolder();
      sv3BallDebugPosition.x += PHYSICS_DEBUG_MOVE_STEP * dx;
      sv3BallDebugPosition.y += PHYSICS_DEBUG_MOVE_STEP * dy;
      // The height is held at the ball's radius so that the ball cannot be pushed into the ground.
      sv3BallDebugPosition.z = std::fmax(sv3BallDebugPosition.z + PHYSICS_DEBUG_MOVE_STEP * dz, BALL_RADIUS);
    }
    // Repeated on each frame in this mode, with no velocity, so gravity cannot carry the ball away
    // between frames.
    PlaceBall(sv3BallDebugPosition, zero);
  } else if (pad->GetPressure(PAD_CAMERA_UP, true) > PHYSICS_DEBUG_MOVE_TARGET_PRESSURE) {
    Draw2dText(PHYSICS_DEBUG_MODE_TEXT_X, PHYSICS_DEBUG_MODE_TEXT_Y, "moving TARGET");
    if (moving) {
      ReleaseBallFromHolder();
      sv3BallDebugTarget.x += PHYSICS_DEBUG_MOVE_STEP * dx;
      sv3BallDebugTarget.y += PHYSICS_DEBUG_MOVE_STEP * dy;
      // The target is only a point, so unlike the ball it may go right down to the ground.
      sv3BallDebugTarget.z = std::fmax(sv3BallDebugTarget.z + PHYSICS_DEBUG_MOVE_STEP * dz, 0.0f);
    }
  }

  // The points straight below the ball and the target; the blue lines down to them make height and
  // place on the pitch readable from the camera's angle.
  const tzVector3 ballGround = PhysicsDebugVec(sv3BallDebugPosition.x, sv3BallDebugPosition.y, 0.0f);
  const tzVector3 targetGround = PhysicsDebugVec(sv3BallDebugTarget.x, sv3BallDebugTarget.y, 0.0f);
  g_ShapeRenderer.DrawLine3D(sv3BallDebugPosition, sv3BallDebugTarget, kPhysicsDebugYellow, true);
  g_ShapeRenderer.DrawLine3D(sv3BallDebugPosition, ballGround, kPhysicsDebugBlue, true);
  g_ShapeRenderer.DrawLine3D(sv3BallDebugTarget, targetGround, kPhysicsDebugBlue, true);
  tzMatrix4 at;
  at.SetIdentity();
  at.SetTranslation(sv3BallDebugTarget);
  g_ShapeRenderer.DrawSpherePrimitive(at, PHYSICS_DEBUG_MARKER_RADIUS, kPhysicsDebugYellow);
  at.SetTranslation(targetGround);
  g_ShapeRenderer.DrawSpherePrimitive(at, PHYSICS_DEBUG_MARKER_RADIUS, kPhysicsDebugBlue);

  if (pad->JustPressed(PAD_SHOOT, true)) {
    tzVector3 direction = PhysicsDebugVec(sv3BallDebugTarget.x - sv3BallDebugPosition.x,
                                          sv3BallDebugTarget.y - sv3BallDebugPosition.y,
                                          sv3BallDebugTarget.z - sv3BallDebugPosition.z);
    const f32 length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // An offset of (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8), which at speed 60 gives (36,
    // 0, 48). When ball and target coincide the division is skipped and the ball is placed with no
    // speed.
    if (length > 0.0f) direction = PhysicsDebugVec(direction.x / length, direction.y / length, direction.z / length);
    PlaceBall(sv3BallDebugPosition, PhysicsDebugVec(sfBallDebugShotSpeed * direction.x,
                                                    sfBallDebugShotSpeed * direction.y,
                                                    sfBallDebugShotSpeed * direction.z));
  }
}

// A holding field player lets the ball go and runs on.
void ReleaseBallFromFielder() {
  if (g_pBall == nullptr) return;
  if (cFielder* holder = g_pBall->GetOwnerFielder()) {
    holder->ReleaseBall();
    holder->InitActionRunning();
  }
}

void ShootBallAtPlayer() {
  cPlayer* player = GetPlayerFromPadIndex(0);
  if (g_pBall == nullptr || player == nullptr) return;
  // The match's pickup rules have no pass-target distance to clear: a pass's
  // target may take the ball at any distance once its no-pickup time is over.
  ReleaseBallFromFielder();
  const f32 a = PhysicsDebugRandom() * 360.0f * TZ_DEGREES_TO_RADIANS;
  const f32 h = 1.0f + PhysicsDebugRandom();
  const f32 s = 3.0f + 5.0f * PhysicsDebugRandom();
  const f32 c = std::cos(a), sn = std::sin(a);
  const tzVector3& p = player->m_v3Position;
  // The ball starts 3 units away at a random angle and flies back along the same line. With an
  // angle of 0 and a speed of 5 it starts at p.x + 3 with velocity (-5, 0, 0) and needs 0.6
  // seconds to reach the player. There is no vertical speed, so it falls on the way.
  PlaceBall(PhysicsDebugVec(p.x + 3.0f * c, p.y + 3.0f * sn, p.z + h), PhysicsDebugVec(-s * c, -s * sn, 0.0f));
}

void DropBallOnGoalie() {
  if (g_pBall == nullptr || g_pTeams[1] == nullptr) return;
  // The goalkeeper is taken from the team's last slot: with five players a side, index 4.
  cPlayer* keeper = g_pTeams[1]->m_pPlayers[g_nNumPlayersPerTeam - 1];
  if (keeper == nullptr) return;
  ReleaseBallFromFielder();
  const f32 d = PhysicsDebugRandom();
  const f32 a = PhysicsDebugRandom() * 360.0f * TZ_DEGREES_TO_RADIANS;
  const f32 h = 2.0f + PhysicsDebugRandom();
  const tzVector3& p = keeper->m_v3Position;
  // Placed up to one unit to the side and 2 to 3 units above him, with no speed; gravity does the
  // rest.
  PlaceBall(PhysicsDebugVec(p.x + d * std::cos(a), p.y + d * std::sin(a), p.z + h), PhysicsDebugVec(0.0f, 0.0f, 0.0f));
}

void TeleportPlayer() {
  cPlayer* player = GetPlayerFromPadIndex(0);
  if (player == nullptr || player->m_pPhysicsCharacter == nullptr) return;
  // Read from the physics body, not from the player's own position, because the body is what gets
  // moved. Repeated presses add up, 2 units each time.
  const tzVector3 at = player->m_pPhysicsCharacter->GetPosition();
  player->m_pPhysicsCharacter->SetPosition(PhysicsDebugVec(at.x + PHYSICS_DEBUG_TELEPORT_X, at.y, at.z),
                                           WORLD_COORDINATES);
}

void EnableStaticPhysicsObjects() { SetStaticCollide(PHYSICS_DEBUG_STATIC_COLLIDE); }
void DisableStaticPhysicsObjects() { SetStaticCollide(0); }

void ApplyUpwardForces() {
  for (cCharacter* character : g_pCharacters) {
    if (character != nullptr && character->m_pPhysicsCharacter != nullptr)
      character->m_pPhysicsCharacter->AddForceAtCentreOfMass(PhysicsDebugVec(0.0f, 0.0f, PHYSICS_DEBUG_UPWARD_FORCE));
  }
}
