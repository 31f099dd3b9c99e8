// The goalkeepers' debug display: the state and clip of the keeper that acted
// last, both keepers' positioning targets and energy, the loose-ball clips'
// reach, the clips of the last blended save, the pad-driven ball mover and
// the nets; and the state packed for each replay frame and drawn again over
// the replayed keeper.  Only the ball mover changes play.
#include <cstdio>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/debugtext.h"
#include "global/src/ai/debugvalue.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/team.h"
#include "global/src/render/drawablecharacter.h"

// Holds the total width of the packed replay value. It stays -1 until PackGoalieDebugState first
// runs and stores the width there, and UnpackGoalieDebugState reads it back, so a value has to be
// packed before one can be unpacked.
int g_DebugGoalieReplayPackedBits = -1;
#if !TZ_RELEASE
bool gbShowGoalieMainAnim = false;
bool gbShowTargets = false;
bool gbShowFatigueInfo = false;
bool gbShowLooseBallInfo = false;
// Speed of the thrown ball at full stick. Each stick axis scales it, so half deflection on one
// axis gives 5.0 along that axis.
f32 gfMoveSpeed = 10.0f;
#endif
// Lives outside the function because the held point and the armed flag must survive from one call
// of KeeperDebugMoveBall to the next.
GoalieBallMover gGoalieBallMover;

namespace {

// The packed value's fields: their largest values.
constexpr s32 kMaxSubstate = 8;
constexpr s32 kMaxState = NUM_GOALIE_ACTIONS;  // 24
// The clip time limit in seconds. It has to agree with kMaxClipHundredths, which is the same limit
// times 100 (5.0 becomes 500); change the two together.
constexpr f32 kMaxClipTime = 5.0f;
constexpr s32 kMaxClipHundredths = 500;
constexpr s32 kMaxAnim = 166;

constexpr tzColour kRed = {{250, 50, 50, 255}};
constexpr tzColour kBlue = {{50, 50, 250, 255}};
constexpr tzColour kMoverGreen = {{50, 250, 50, 255}};
constexpr tzColour kPickupRed = {{200, 50, 50, 255}};
// The positioning target is drawn this much above the ground.
constexpr f32 kTargetRaise = 0.02f;
constexpr f32 kTargetRadius = 0.3f;
constexpr f32 kMoverSphereRadius = 0.1f;
constexpr f32 kPickupRadius = 0.2f;
// The facing lines start this much above the keeper's root.
constexpr f32 kFacingLineRaise = 0.05f;
// Text rows and columns of the fixed lines.
constexpr f32 kTextColumn = 2.0f;
constexpr f32 kAnimRow = 4.0f;
constexpr f32 kHomeEnergyRow = 6.0f;
constexpr f32 kAwayEnergyRow = 7.0f;
constexpr f32 kSaveAnimColumn = 28.0f;
// One row for each of the four controllers in DrawSaveAnimInfo, taken by the same index.
constexpr f32 kSaveAnimRows[4] = {32.0f, 34.0f, 36.0f, 38.0f};
// The replay's state lines below the character's position.
constexpr f32 kReplayStateDrop = 0.2f;
constexpr f32 kReplayClipDrop = 0.3f;

// The ball mover: the trigger that holds the ball, the stick's dead zone
// (squared), the held point's step per frame and its lowest height.
constexpr int kMoverButton = PAD_TRIGGER_R;
constexpr f32 kMoverButtonOn = 0.5f;
// Compared with squared deflection, so no square root is needed: 0.04 means a stick must be pushed
// past 0.2.
constexpr f32 kMoverDeadZoneSq = 0.04f;
constexpr f32 kMoverStep = 0.2f;
constexpr f32 kMoverLowest = 0.1f;
constexpr f32 kMoverSpin = 25.0f;

// The keepers in character slots 8 and 9.
constexpr int kHomeKeeperSlot = 8;
constexpr int kAwayKeeperSlot = 9;

tzVector3 KeeperDebugVec(f32 x, f32 y, f32 z) {
  tzVector3 v;
  v.Set(x, y, z);
  return v;
}

tzMatrix4 KeeperDebugAt(const tzVector3& p) {
  tzMatrix4 m;
  m.SetIdentity();
  m.SetTranslation(p);
  return m;
}

// Tries the keeper's own inventory first, then the static goalie table when the inventory is
// absent or too short for the index. Both lookups are bounds-checked, so a negative or too large
// index ends as "Unknown".
const char* KeeperAnimName(const Goalie* keeper, s32 anim) {
  const cAnimInventory* inventory = keeper != nullptr ? keeper->m_pAnimInventory : nullptr;
  if (inventory != nullptr && inventory->m_pAnimProperties != nullptr && anim >= 0 &&
      anim < inventory->m_nNumProperties)
    return inventory->m_pAnimProperties[anim].enumName;
  if (anim >= 0 && anim < NUM_GOALIE_ANIM_PROPERTIES) return GOALIEAnimProperties[anim].enumName;
  return "Unknown";
}

// The name of the clip a controller plays, from the keeper's inventory.
const char* KeeperClipName(const Goalie* keeper, const cPN_SAnimController* controller) {
  // Searches by clip pointer, relying on m_pSAnims and m_pAnimProperties sharing the same index.
  // If a clip is listed twice, the first entry gives the name. The controller must not be null;
  // DrawSaveAnimInfo skips null ones before calling.
  const cAnimInventory* inventory = keeper != nullptr ? keeper->m_pAnimInventory : nullptr;
  if (inventory != nullptr && inventory->m_pSAnims != nullptr && inventory->m_pAnimProperties != nullptr) {
    for (s32 i = 0; i < inventory->m_nNumProperties; ++i)
      if (inventory->m_pSAnims[i] == controller->m_pSAnim) return inventory->m_pAnimProperties[i].enumName;
  }
  return "Unknown";
}

#if !TZ_RELEASE
// The class check has to come before the cast, since a slot may be empty or hold a character that
// is not a goalie. Callers get null in both cases.
const Goalie* KeeperDebugInSlot(int slot) {
  const cCharacter* c = g_pCharacters[slot];
  if (c == nullptr || c->GetClassType() != GOALIE) return nullptr;
  return static_cast<const Goalie*>(c);
}

// Matches on the state field of each row, so the table's order does not matter. Null means no row
// has that state, and ReplayDebugDraw then leaves out the state line.
const char* KeeperStateName(s32 state) {
  for (const GoalieStateInfo& info : gStateInfo)
    if (info.state == state) return info.name;
  return nullptr;
}

void KeeperDebugTargets() {
  for (int slot : {kHomeKeeperSlot, kAwayKeeperSlot}) {
    const Goalie* keeper = KeeperDebugInSlot(slot);
    if (keeper == nullptr) continue;
    // Works on a copy, so raising the circle does not alter the keeper's stored position.
    tzVector3 target = keeper->mDebugDesiredPos;
    target.z += kTargetRaise;
    g_ShapeRenderer.DrawCircle2D(target, kTargetRadius, kRed);
    g_ShapeRenderer.DrawCircle2D(keeper->mDebugTargetPos, kTargetRadius, kBlue);
    const cNet* net = keeper->m_pTeam != nullptr ? keeper->m_pTeam->m_pNet : nullptr;
    if (net == nullptr) continue;
    // The pivot lies on the net's x axis, gfPivotDist away from the net location, with the sign of
    // m_fDirection choosing the side. The line from it to the blue circle shows the angle the
    // target is taken from.
    const tzVector3 pivot =
        KeeperDebugVec(net->m_v3NetLocation.x + gfPivotDist * net->m_fDirection, net->m_v3NetLocation.y, net->m_v3NetLocation.z);
    g_ShapeRenderer.DrawLine3D(pivot, keeper->mDebugTargetPos, kBlue, true);
  }
}

void KeeperDebugEnergy() {
  char line[64];
  // Each keeper has a fixed row, so a missing keeper leaves its row blank and the other line does
  // not move.
  if (const Goalie* home = KeeperDebugInSlot(kHomeKeeperSlot)) {
    std::snprintf(line, sizeof line, "Home NRG: %0.02f", home->mFatigue.mfEnergyLevel);
    AIDebugTextAtCell(kTextColumn, kHomeEnergyRow, line, kAIDebugTextBackground);
  }
  if (const Goalie* away = KeeperDebugInSlot(kAwayKeeperSlot)) {
    std::snprintf(line, sizeof line, "Away NRG: %0.02f", away->mFatigue.mfEnergyLevel);
    AIDebugTextAtCell(kTextColumn, kAwayEnergyRow, line, kAIDebugTextBackground);
  }
}

void DrawLooseBallReach(const Goalie& keeper) {
  if (LooseBallAnims::mpLooseBallInfo == nullptr) return;
  for (u32 i = 0; i < LooseBallAnims::muNumLooseBallAnims; ++i) {
    tzVector3 offset;
    // Pickup points are stored relative to the keeper, so each is turned by his actual facing and
    // then added to his position to get a world point.
    RotateVectorZAxis(offset, LooseBallAnims::mpLooseBallInfo[i].mv3PickupPos, keeper.m_aActualFacingDirection);
    const tzVector3 at =
        KeeperDebugVec(keeper.m_v3Position.x + offset.x, keeper.m_v3Position.y + offset.y, keeper.m_v3Position.z + offset.z);
    g_ShapeRenderer.DrawCircle2D(at, kPickupRadius, kPickupRed);
  }
}
#endif

// Pad 0 holds the ball with its right trigger and moves it with its sticks;
// let go, the ball flies off along the left stick.
void KeeperDebugMoveBall(const Goalie* keeper) {
  cGlobalPad* pad = cPadManager::GetPad(0);
  cBall* ball = g_pBall;
  if (pad == nullptr || ball == nullptr) return;
  GoalieBallMover& mover = gGoalieBallMover;
  const f32 x = pad->AnalogLeftX(), y = pad->AnalogLeftY(), z = pad->AnalogRightY();
  if (pad->GetPressure(kMoverButton, false) > kMoverButtonOn) {
    // The ball's position is taken only on the first call of a hold. After that the held point
    // builds up by itself, and the next stick movement places the ball from that point, not from
    // wherever the ball has since gone.
    if (!mover.mbHeld) mover.mv3Held = ball->m_v3Position;
    mover.mbHeld = true;
    bool moved = false;
    if (x * x + y * y > kMoverDeadZoneSq) {
      mover.mv3Held.x += kMoverStep * x;
      mover.mv3Held.y += kMoverStep * y;
      moved = true;
    }
    if (z * z > kMoverDeadZoneSq) {
      mover.mv3Held.z += kMoverStep * z;
      moved = true;
    }
    // Applied after the stick steps and before the warp, so the ball is never placed below 0.1.
    if (mover.mv3Held.z < kMoverLowest) mover.mv3Held.z = kMoverLowest;
    // With the sticks at rest the ball is left alone and the mover is not armed, so pressing and
    // releasing the trigger without moving anything throws nothing.
    if (moved) {
      DropBall();
      ball->WarpTo(mover.mv3Held);
      // Velocity and spin are cleared on every moved call, otherwise the ball would carry its
      // earlier motion away from the held point.
      const tzVector3 still = {};
      ball->SetVelocity(still, SPINTYPE_NONE, nullptr);
      ball->SetAngularVelocity(still);
      ball->ClearShotInProgress();
      mover.mbArmed = true;
    }
  } else {
    mover.mbHeld = false;
    mover.mv3Held = ball->m_v3Position;
    // Cleared before the throw, so one hold gives one throw although this branch runs on every
    // call with the trigger up.
    if (mover.mbArmed) {
      mover.mbArmed = false;
      tzVector3 spin;
      // Centres the random draw on zero: a draw of 10 gives a spin of 15, and a draw of 40 gives
      // -15.
      spin.x = kMoverSpin - tzRandomf(2.0f * kMoverSpin, &tzDefaultSeed);
      spin.y = kMoverSpin - tzRandomf(2.0f * kMoverSpin, &tzDefaultSeed);
      spin.z = kMoverSpin - tzRandomf(2.0f * kMoverSpin, &tzDefaultSeed);
      // The stick is read at the moment of release with no dead zone, and the throw has no
      // vertical speed. A centred stick therefore leaves the ball with spin but next to no
      // velocity.
      ball->SetVelocity(KeeperDebugVec(gfMoveSpeed * x, gfMoveSpeed * y, 0.0f), SPINTYPE_PARAMETER, &spin);
    }
  }
  // Drawn whether or not the trigger is held, as long as the pad and the ball exist.
  if (keeper != nullptr) g_ShapeRenderer.DrawSpherePrimitive(KeeperDebugAt(keeper->mv3TargetPosition), kMoverSphereRadius,
                                                             kMoverGreen);
}

// Draws the wanted facing in red, one unit long from its cosine and sine, and the facing in the
// world matrix's first row in blue. The gap between the lines is the turn still to be made.
void DrawFacingLines(const Goalie& keeper) {
  tzVector3 from = keeper.m_v3Position;
  from.z += kFacingLineRaise;
  const tzVector3 desired = KeeperDebugVec(from.x + tzCos(keeper.m_aDesiredFacingDirection),
                                from.y + tzSin(keeper.m_aDesiredFacingDirection), from.z);
  g_ShapeRenderer.DrawLine3D(from, desired, kRed, true);
  const tzMatrix4& world = keeper.m_m4WorldMatrix;
  const tzVector3 forward = KeeperDebugVec(from.x + world.m11, from.y + world.m12, from.z + world.m13);
  g_ShapeRenderer.DrawLine3D(from, forward, kBlue, true);
}

}  // namespace

// ---- the packed replay value ----------------------------------------------------------------

int PackGoalieDebugState(const GoalieDebugState& state) {
  DebugValuePacker packer;
  packer.Add(state.substate, kMaxSubstate);
  packer.Add(state.state, kMaxState);
  packer.Add(state.timeHundredths, kMaxClipHundredths);
  packer.Add(state.anim, kMaxAnim);
  packer.Add(state.intercept, 1);
  packer.Add(state.holdsBall, 1);
  g_DebugGoalieReplayPackedBits = packer.Width();
  return packer.Value();
}

GoalieDebugState UnpackGoalieDebugState(int value) {
  DebugValueUnpacker unpacker(value, g_DebugGoalieReplayPackedBits);
  GoalieDebugState state;
  state.substate = unpacker.Take(kMaxSubstate);
  state.state = unpacker.Take(kMaxState);
  state.timeHundredths = unpacker.Take(kMaxClipHundredths);
  state.anim = unpacker.Take(kMaxAnim);
  state.intercept = unpacker.Take(1);
  state.holdsBall = unpacker.Take(1);
  return state;
}

int Goalie::GetDebugValue() {
  GoalieDebugState state;
  state.substate = mnSubstate;
  state.state = mGoalieActionState;
  // A keeper with no current controller is recorded at time zero.
  const f32 time = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
  state.timeHundredths = DebugValueHundredths(time, kMaxClipTime);
  state.anim = m_eAnimID;
  state.intercept = mbDoIntercept ? 1 : 0;
  state.holdsBall = m_pBall != nullptr ? 1 : 0;
  return PackGoalieDebugState(state);
}

void Goalie::ReplayDebugDraw(int nIndex, const DrawableCharacter& drawable) {
#if !TZ_RELEASE
  if (!gbShowGoalieState) return;
  // nIndex is the packed value from GetDebugValue, not an index.
  const GoalieDebugState state = UnpackGoalieDebugState(nIndex);
  char line[160];
  if (const char* name = KeeperStateName(state.state)) {
    int n = std::snprintf(line, sizeof line, "%s%s", name, state.intercept != 0 ? " <I>" : "");
    // snprintf returns the length it wanted to write, so the check keeps the append inside the
    // buffer and stops the remaining size from wrapping. Substate 0 gets no label.
    if (state.substate != 0 && n >= 0 && static_cast<size_t>(n) < sizeof line) {
      // Substates beyond the name table show "?" instead of reading past its end.
      const char* label = state.substate < NUM_GOALIE_MOVE_SUBSTATES ? substatenames[state.substate] : "?";
      std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " : %s", label);
    }
    tzVector3 at = drawable.mPosition;
    at.z -= kReplayStateDrop;
    AIDebugTextAtWorld(at, line, kAIDebugTextBackground);
  }
  // Hundredths are turned back into seconds, so a stored 125 prints as 1.250. The clip name comes
  // from this keeper's inventory, while the position comes from the replayed drawable.
  std::snprintf(line, sizeof line, "%s : %0.3f", KeeperAnimName(this, state.anim),
                static_cast<f32>(state.timeHundredths) / 100.0f);
  tzVector3 at = drawable.mPosition;
  at.z -= kReplayClipDrop;
  AIDebugTextAtWorld(at, line, kAIDebugTextBackground);
#else
  (void)nIndex;
  (void)drawable;
#endif
}

// ---- the overlays ------------------------------------------------------------------------------

void DrawSaveAnimInfo() {
  if (!gbSaveDebug) return;
  const cPN_SAnimController* const controllers[4] = {gpAnimCtrl1, gpAnimCtrl2, gpAnimCtrl3, gpAnimCtrl4};
  char line[96];
  for (int i = 0; i < 4; ++i) {
    const cPN_SAnimController* controller = controllers[i];
    if (controller == nullptr) continue;
    // Scales the controller's time by the clip's key count to show a key position: time 0.5 in a
    // 30-key clip prints 15.00. A controller without a clip prints 0.00.
    const f32 keys = controller->m_pSAnim != nullptr ? static_cast<f32>(controller->m_pSAnim->GetNumKeys()) : 0.0f;
    std::snprintf(line, sizeof line, "%0.2f - %s", controller->m_fTime * keys,
                  KeeperClipName(Goalie::pCurGoalie, controller));
    AIDebugTextAtCell(kSaveAnimColumn, kSaveAnimRows[i], line, kAIDebugTextBackground);
  }
}

void Goalie::DebugDraw() {
  // Everything tied to one keeper uses pCurGoalie, which may be null, so each such overlay checks
  // it. The target and energy overlays look up both keeper slots instead.
  const Goalie* current = pCurGoalie;
  char line[96];
#if !TZ_RELEASE
  if (gbShowTargets) KeeperDebugTargets();
#endif
  if (gbShowGoalieState && current != nullptr && current->mpPassTarget != nullptr)
    AIDebugTextAtWorld(current->mpPassTarget->m_v3Position, "Pass Targ", kAIDebugTextBackground);
  if (gbShowGoalieMainAnim && current != nullptr) {
    std::snprintf(line, sizeof line, "Anim: %s", KeeperAnimName(current, current->m_eAnimID));
    AIDebugTextAtCell(kTextColumn, kAnimRow, line, kAIDebugTextBackground);
  }
  if (gbMoveBall) KeeperDebugMoveBall(current);
#if !TZ_RELEASE
  if (gbShowFatigueInfo) KeeperDebugEnergy();
  if (gbShowLooseBallInfo && current != nullptr) DrawLooseBallReach(*current);
#endif
  // Needs save data here and gbSaveDebug inside the call, whereas the facing lines below need only
  // the flag and a current keeper.
  if (current != nullptr && current->mpSaveData != nullptr) DrawSaveAnimInfo();
  if (gbSaveDebug && current != nullptr) DrawFacingLines(*current);
  // Called on every pass, whatever the flags above say.
  cNet::ShowNets();
}
