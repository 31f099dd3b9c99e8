// The whole fence lit in turn: a ray swept twice around the pitch, a patch
// where it meets the wall every few hundredths of a second, alternately at
// mirrored ends.
#include <cmath>

#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/field.h"
#include "global/src/ai/net.h"
#include "global/src/gamerender/electricfence.h"
#include "global/src/main/gameclock.h"

// Degrees per second. From 180 to 540 degrees the sweep takes 3.6 seconds at this rate.
f32 sfAngleAnimationRate = 100.0f;
f32 sfTimeBetweenEffects = 0.02f;
// A revolution here is 180 degrees of ray angle, as UpdateElectricFence multiplies it out.
s32 sNumRevolutionsToDisplay = 2;
f32 sfAngleRandomOffset = 10.0f;
f32 sfStartAngle = 180.0f;
bool sbUseSparksDuringElectricFenceFlyBy = true;
bool sbIsElectricFenceBeingDisplayed = false;
f32 sfElectricFenceDisplayAngle = 0.0f;

namespace {

// Kept across calls and displays.
u32 s_uDisplayCounter = 1;
// Seconds not yet turned into patches. DisplayElectricFence leaves it alone, so a remainder
// carries into the next display.
f32 s_fDisplayTime = 0.0f;

constexpr f32 kMaxHeight = 5.0f;
constexpr f32 kOnEndWall = 0.01f;

bool PlayingFor(u32 id, const EffectsGroup* group) {
  efList<EmissionController>& effects = EmissionManager::GetContainer();
  for (const EmissionController* c = effects.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
    if (c->m_uUserData == id && c->m_pGroup == group) return true;
  }
  return false;
}

// One patch of the sweep.
void DisplayStep() {
  const f32 X = cField::GetGoalLineX(1u), Y = cField::GetSidelineY(1u);
  const f32 degrees = sfElectricFenceDisplayAngle + tzRandomf(-sfAngleRandomOffset, sfAngleRandomOffset, &tzDefaultSeed);
  const u16 theta = tzDegreesToAngle(degrees);
  // Sine drives x and cosine drives y, so angle 0 points along +y and the starting 180 degrees
  // along -y.
  const f32 s = tzSin(theta), c = tzCos(theta);
  f32 distance;
  bool endWall;
  // An axis-parallel ray meets just one pair of walls. Taking these cases first keeps the
  // divisions below away from zero.
  if (s == 0.0f) {
    distance = Y, endWall = false;
  } else if (c == 0.0f) {
    distance = X, endWall = true;
  } else {
    // Lengths along the ray to the end wall and to the sideline; the shorter one is where it
    // leaves the pitch. With X 20, Y 10 and a 45 degree ray they are 28.3 and 14.1, so the patch
    // lands on the sideline at (10, 10).
    const f32 toEnd = std::fabs(X / s), toSide = std::fabs(Y / c);
    endWall = toEnd < toSide;
    distance = endWall ? toEnd : toSide;
  }
  tzVector3 p = {distance * s, distance * c, tzRandomf(0.0f, kMaxHeight, &tzDefaultSeed)};
  if (s_uDisplayCounter % 2 == 0) p.x = -p.x;
  if (std::fabs(p.x - X) < kOnEndWall && std::fabs(p.y) < cNet::m_fNetWidth)
    p.z = tzRandomf(cNet::m_fNetHeight, kMaxHeight, &tzDefaultSeed);
  const char* groupName = sbUseSparksDuringElectricFenceFlyBy ? ELECTRIC_FENCE_GROUP : ELECTRIC_FENCE_NOSPARK_GROUP;
  // The id is taken after the parity test above has used the same count, so odd ids keep their
  // side and even ids are mirrored in x.
  const u32 id = s_uDisplayCounter++;
  if (std::fabs(std::fabs(p.x) - X) < ELECTRIC_FENCE_END_WALL_SNAP) p.x = p.x > 0.0f ? X : -X;
  EffectsGroup* group = fxGetGroupOrEmpty(groupName);
  if (PlayingFor(id, group)) return;
  EmissionController* effect = EmissionManager::Create(group, 0);
  effect->m_uUserData = id;
  effect->SetPosition(p);
  // An end wall patch faces along x (angle 0), a sideline patch along y (a quarter turn).
  const tzVector3 facing = endWall ? tzVector3{1.0f, 0.0f, 0.0f} : tzVector3{0.0f, 1.0f, 0.0f};
  effect->m_aFacing = tzRadiansToAngle(tzATan2f(facing.y, facing.x));
  new ElectricFenceData(effect);
  effect->SetUpdateCallback(&RenderElectricFence);
  effect->SetFinishedCallback(&ElectricFenceFinished);
}

}  // namespace

void DisplayElectricFence() {
  sbIsElectricFenceBeingDisplayed = true;
  sfElectricFenceDisplayAngle = sfStartAngle;
}

void StopDisplayingElectricFence() {
  sbIsElectricFenceBeingDisplayed = false;
  EmissionManager::DestroyAll(true);
}

void UpdateElectricFence(float dt) {
  if (!sbIsElectricFenceBeingDisplayed) return;
  if (tzTaskManager::m_pInstance != nullptr && CurrentGameState() == GAMESTATE_PAUSED) return;
  // Patches are paid for with time from earlier updates, since dt is added after the loop. A long
  // frame makes several patches at one sweep angle, spread by the random offset alone.
  while (s_fDisplayTime > sfTimeBetweenEffects) {
    DisplayStep();
    s_fDisplayTime -= sfTimeBetweenEffects;
  }
  s_fDisplayTime += dt;
  sfElectricFenceDisplayAngle += sfAngleAnimationRate * dt;
  if (sfElectricFenceDisplayAngle > sfStartAngle + 180.0f * static_cast<f32>(sNumRevolutionsToDisplay))
    sbIsElectricFenceBeingDisplayed = false;
}
