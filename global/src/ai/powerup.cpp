// The thrown items: construction, throw, update, collisions and end; the
// model pool and the registry; the match's reset, blow-up and tear-down of
// its items.
#include "global/src/ai/powerup.h"

#include <cmath>
#include <cstdio>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/math/solvers.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"
#include "global/src/audio/GameAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/render/drawableobject.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/world/stadium.h"
#include "global/src/world/worldmanager.h"

// Runs the items players and the boss throw, from the throw to the end. Init takes a drawn model,
// enters the item in the registry and places it in the throwing hand, and ThrowAt gives it its
// velocity. Each Update then reads position and velocity back from the physics body, derives
// scale, spin and trail, and ends a marked item as its last step. Collisions and blow-ups set
// flags that a later Update acts on, whereas clearing the match's items destroys them at once.
// Destroy frees the item itself, so no caller may use it afterwards.
f32 g_fNoHitTimer = 0.4f;
// Developer builds add this to a small shell's speed and take it from a large one's; release
// builds take a fixed 1.0 from large shells alone.
f32 gfLargeShellSpeedAdjust = 1.5f;
// Upward speed of a large shell after hitting a player, as a share of its ground speed: at 10
// along the ground it hops at 5.
f32 gfLargeShellHittingPlayerZBurst = 0.5f;
// Once its no-hit time is over, a shell whose ground speed falls below this is marked to end.
f32 g_fShellBlowUpSpeed = 3.0f;
// A shell faster than this along the ground is slowed to one unit below it, here 19.
f32 g_fShellTooFastSpeed = 20.0f;
// Ground speed below which a trail is dropped and no new one is started; sharing one limit keeps a
// slow item from gaining and losing a trail over and over.
f32 g_fDestroyPowerUpBlurSpeed = 0.5f;
f32 gfDestroyPowerUpBlurTime = 0.5f;
f32 g_fMinAngleOfRotationZAxis = 0.0f;
// Spin at full speed, added once per update and not scaled by dt. A full turn is 65536 units, so
// 1875 is about 10.3 degrees an update.
f32 g_fMaxAngleOfRotationZAxis = 1875.0f;
f32 gfBlastikUseDivotHeight = 1.25f;
f32 gfPowerupOffSet = 0.5f;
bool gbAlwaysSurround = false;
bool gbNoGorathPowerups = false;

SlotPool<GreenShell> GreenShell::m_GreenShellSlotPool(POWERUP_POOL_BLOCK, POWERUP_POOL_BLOCK);
SlotPool<RedShell> RedShell::m_RedShellSlotPool(POWERUP_POOL_BLOCK, POWERUP_POOL_BLOCK);
SlotPool<QuilloShell> QuilloShell::m_QuilloShellSlotPool(POWERUP_POOL_BLOCK, POWERUP_POOL_BLOCK);
SlotPool<FreezeShell> FreezeShell::m_FreezeShellSlotPool(POWERUP_POOL_BLOCK, POWERUP_POOL_BLOCK);
SlotPool<Banana> Banana::m_BananaSlotPool(POWERUP_POOL_BLOCK, POWERUP_POOL_BLOCK);
SlotPool<Blastik> Blastik::m_BlastikSlotPool(POWERUP_POOL_BLOCK, POWERUP_POOL_BLOCK);

PowerupModelPool g_PowerupModelPool;

// Indexed by ePowerUpType, so the order of the names must follow the enum.
const u32 g_uPowerupMasterHashes[POWERUP_NUM_THROWN_KINDS] = {
    tzStringLowerHash("gameplay/greenshell"), tzStringLowerHash("gameplay/redshell"),
    tzStringLowerHash("gameplay/spikeshell"), tzStringLowerHash("gameplay/blueshell"),
    tzStringLowerHash("gameplay/banana"),     tzStringLowerHash("gameplay/blastik"),
};

namespace {

// The crowd's anticipation while a blastik flies (Audio::SFX_NO_HANDLE: none).
Audio::SFXHandle gBlastikAnticipationVoiceID = Audio::SFX_NO_HANDLE;
// Set while the match clears its items: those ends explode nothing.
bool s_bClearingItems = false;

// The registry: which item has which drawn model.
struct PowerupRegistryEntry {
  u32 hash = 0;
  PowerupBase* item = nullptr;
};
// An entry is free while its item is null. Init fills the first free one and Destroy empties it;
// items without a model are not entered.
PowerupRegistryEntry s_PowerupRegistry[POWERUP_NUM_SLOTS];

// Marks a kind that has no sound for an occasion; PlayTableSound turns it into "no handle" before
// any audio call.
constexpr s32 kNoSound = -1;
// The world sound of each kind and PowerupSound.
const s32 kPowerupSounds[POWERUP_NUM_KINDS][PowerupBase::NUM_PWRUP_SOUNDS] = {
    {Audio::PWRUPSFX_SHELL_GREEN_ACQUIRE, Audio::PWRUPSFX_SHELL_GREEN_ACTIVATE, Audio::PWRUPSFX_SHELL_GREEN_MOVE, Audio::PWRUPSFX_SHELL_GREEN_HIT,
     Audio::PWRUPSFX_SHELL_GREEN_BOUNCE_WALL, Audio::PWRUPSFX_SHELL_GREEN_BOUNCE_GROUND, Audio::PWRUPSFX_BOMB_HIT, Audio::PWRUPSFX_SHELL_GREEN_HIT},
    {Audio::PWRUPSFX_SHELL_RED_ACQUIRE, Audio::PWRUPSFX_SHELL_RED_ACTIVATE, Audio::PWRUPSFX_SHELL_RED_MOVE, Audio::PWRUPSFX_SHELL_RED_HIT,
     Audio::PWRUPSFX_SHELL_RED_BOUNCE_WALL, Audio::PWRUPSFX_SHELL_RED_BOUNCE_GROUND, Audio::PWRUPSFX_BOMB_HIT, Audio::PWRUPSFX_SHELL_RED_HIT},
    {Audio::PWRUPSFX_SHELL_QUILLO_ACQUIRE, Audio::PWRUPSFX_SHELL_QUILLO_ACTIVATE, Audio::PWRUPSFX_SHELL_QUILLO_MOVE,
     Audio::PWRUPSFX_SHELL_QUILLO_HIT, Audio::PWRUPSFX_SHELL_QUILLO_BOUNCE_WALL, Audio::PWRUPSFX_SHELL_QUILLO_BOUNCE_GROUND, kNoSound,
     Audio::PWRUPSFX_SHELL_QUILLO_HIT},
    {Audio::PWRUPSFX_SHELL_FREEZE_ACQUIRE, Audio::PWRUPSFX_SHELL_FREEZE_ACTIVATE, Audio::PWRUPSFX_SHELL_FREEZE_MOVE,
     Audio::PWRUPSFX_SHELL_FREEZE_HIT, Audio::PWRUPSFX_SHELL_FREEZE_BOUNCE_WALL, Audio::PWRUPSFX_SHELL_FREEZE_BOUNCE_GROUND,
     Audio::PWRUPSFX_BOMB_HIT, Audio::PWRUPSFX_SHELL_FREEZE_HIT},
    {Audio::PWRUPSFX_BANA_ACQUIRE, Audio::PWRUPSFX_BANA_ACTIVATE, kNoSound, Audio::PWRUPSFX_BANA_HIT, Audio::PWRUPSFX_BANA_BOUNCE,
     Audio::PWRUPSFX_SHELL_GREEN_BOUNCE_GROUND, Audio::PWRUPSFX_BOMB_HIT, Audio::PWRUPSFX_BANA_HIT},
    {Audio::PWRUPSFX_BOMB_ACQUIRE, Audio::PWRUPSFX_BOMB_MOVE, Audio::PWRUPSFX_BOMB_ACTIVATE, Audio::PWRUPSFX_BOMB_END, kNoSound, kNoSound,
     Audio::PWRUPSFX_BOMB_HIT, Audio::PWRUPSFX_BOMB_HIT},
    {Audio::PWRUPSFX_GRINDEL_ACQUIRE, Audio::PWRUPSFX_GRINDEL_ACTIVATE, Audio::PWRUPSFX_GRINDEL_MOVE, Audio::PWRUPSFX_GRINDEL_HIT, kNoSound,
     Audio::PWRUPSFX_GRINDEL_BOUNCE, kNoSound, kNoSound},
    {Audio::PWRUPSFX_MUSH_ACQUIRE, Audio::PWRUPSFX_MUSH_ACTIVATE, kNoSound, kNoSound, kNoSound, kNoSound, kNoSound,
     Audio::PWRUPSFX_MUSH_END},
    {Audio::PWRUPSFX_STAR_ACQUIRE, Audio::PWRUPSFX_STAR_ACTIVATE, kNoSound, Audio::PWRUPSFX_STAR_HIT, kNoSound, kNoSound, kNoSound,
     Audio::PWRUPSFX_STAR_END},
};

// The end effects of the shells and the banana, large, medium, small.
const char* const kGreenShellEnd[3] = {"green_shell_explode_big", "green_shell_explode_med", "green_shell_explode"};
const char* const kRedShellEnd[3] = {"red_shell_explode_big", "red_shell_explode_med", "red_shell_explode"};
const char* const kQuilloShellEnd[3] = {"quillo_shell_explode_big", "quillo_shell_explode_med",
                                        "quillo_shell_explode"};
const char* const kFreezeShellEnd[3] = {"freeze_shell_explode_big", "freeze_shell_explode_med",
                                        "freeze_shell_explode"};
const char* const kBananaEnd[3] = {"banana_explode_big", "banana_explode_med", "banana_explode"};
// An exploding item's effects by size, large first, and its ground marks.
const char* const kExplosion[3] = {"blastik_explode_big", "blastik_explode_med", "blastik_explode_small"};
const char* const kExplosionGround[3] = {"blastik_explode_ground_big", "blastik_explode_ground_med",
                                         "blastik_explode_ground_small"};
// Same large-first order as the effect tables above, so one index from LargeFirst serves all
// three.
constexpr f32 kExplosionVolume[3] = {1.0f, 0.75f, 0.5f};
constexpr const char* kBlastikTick = "blastik_tick";
constexpr const char* kPerfectShotCatch = "perfect_shot_catch";
constexpr const char* kGoalieCatch = "goalie_catch";
constexpr const char* kGeneratedModelName = "powerup_generated_%d";
// The camera's shake at an explosion.
constexpr f32 kExplosionRumbleX = 0.0f;
constexpr f32 kExplosionRumbleY = 0.2f;

inline tzVector3 V3(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }
inline f32 GroundLength(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline bool Running(const Timer& t) { return t.m_uPackedTime != 0; }

// Null when no match exists; each user in this file then falls back to zero values.
const GameTweaks* Tweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }

// A range test: it holds only while the shell kinds stay next to each other in the enum, green
// first and freeze last.
bool IsShell(ePowerUpType type) { return type >= POWER_UP_GREEN_SHELL && type <= POWER_UP_FREEZE_SHELL; }

// Index into the large-first tables.
int LargeFirst(ePowerupSize size) { return POWERUPSIZE_LARGE - size; }

// An unchecked cast, so pass it item bodies only: both body classes the constructor makes are used
// as spheres.
PhysicsSphere* Sphere(PhysicsObject* body) { return static_cast<PhysicsSphere*>(body); }

// One effect of the named group at the position, or none without the group.
void StartEffectAt(const char* name, const tzVector3& at) {
  EffectsGroup* group = fxGetGroup(name);
  if (group == nullptr) return;
  EmissionController* e = EmissionManager::Create(group, 0);
  e->SetPosition(at);
  e->SetDirection(V3(0.0f, 0.0f, 1.0f));
  e->SetVelocity(V3(0.0f, 0.0f, 0.0f));
}

// The item behind an item body, or none.
PowerupBase* ItemOf(PhysicsObject* body) {
  if (body == nullptr) return nullptr;
  // The body's type has to be tested before the cast, because each class keeps its own back
  // pointer to the item. Blastiks are found under the banana type, since they use that body too.
  switch (body->GetObjectType()) {
    case PHYSICS_OBJECT_SHELL: return static_cast<PhysicsShell*>(body)->m_pPowerupObject;
    case PHYSICS_OBJECT_BANANA: return static_cast<PhysicsBanana*>(body)->m_pPowerupObject;
    default: return nullptr;
  }
}

// Sets flags and deletes nothing, so it can be called from within a physics callback or while
// g_pPowerups is being walked. FinishUpdate does the ending. When an item is marked twice, the
// later call decides whether it ends silently.
void MarkDestroyed(PowerupBase* item, bool silent) {
  if (item == nullptr) return;
  item->m_bShouldDestroy = true;
  item->m_bSilentDestroy = silent;
}

int PadNumberOf(const cFielder* f) {
  const cGlobalPad* pad = f != nullptr ? f->GetGlobalPad() : nullptr;
  return pad != nullptr ? pad->m_nPadNum : -1;
}

void StopEmitter(std::uintptr_t& handle) {
  // A zero handle means nothing is playing. Clearing it after the stop makes a second call
  // harmless, which matters because both Destroy and the destructor stop m_uVoiceID.
  if (handle == 0) return;
  PowerupBase::StopPowerupInEffectSound(reinterpret_cast<SFXEmitter*>(handle));
  handle = 0;
}

// A played sound's handle as the items keep it: 0 for none.
std::uintptr_t Kept(Audio::SFXHandle handle) { return handle == Audio::SFX_NO_HANDLE ? 0 : handle; }

// The crowd's small reaction to a throw at the target.
void CrowdReactsToThrow(const cFielder* target) {
  // A throw without a target counts as one not aimed at side 1 and gets the "oh" reaction.
  const bool away = target != nullptr && target->GetSide() == 1;
  Audio::gCrowdSFX.PlayRandomReaction(away ? Audio::cWorldSFX::CROWD_REACTION_YEAH_SMALL : Audio::cWorldSFX::CROWD_REACTION_OH_SMALL,
                               Audio::SFX_TABLE_LEVEL, Audio::SFX_NO_DELAY, 0, 0.0f);
}

// The stadium's chained biter, or none.
Grindel* StadiumGrindel() {
  BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  return stadium != nullptr && stadium->mpNPCManager != nullptr ? stadium->mpNPCManager->mpGrindel : nullptr;
}

// The meeting time of an item at p of speed s with a target at t moving at
// v, in the ground plane: the smallest positive root, or 0 for none.
f32 MeetingTime(const tzVector3& p, const tzVector3& t, const tzVector3& v, f32 s) {
  const f32 dx = t.x - p.x, dy = t.y - p.y;
  // Solves |d + v*t| = s*t, that is (v*v - s*s)*t*t + 2*(v.d)*t + d*d = 0. For a target standing
  // 10 away and s = 20 this is -400*t*t + 100 = 0, with roots 0.5 and -0.5, of which 0.5 is taken.
  const f32 a = v.x * v.x + v.y * v.y - s * s;
  const f32 b = 2.0f * (v.x * dx + v.y * dy);
  const f32 e = dx * dx + dy * dy;
  // An item already on its target has no direction to fly in; the 0 sends the caller to its
  // fallback.
  if (e <= 0.0f) return 0.0f;
  int count = 0;
  f32 r1 = 0.0f, r2 = 0.0f;
  SolveQuadratic(a, b, e, count, r1, r2);
  f32 best = 0.0f;
  // Roots at or below zero lie in the past and are passed over. A target that outruns the item may
  // leave no root at all, and then 0 is returned.
  if (count >= 1 && r1 > 0.0f) best = r1;
  if (count >= 2 && r2 > 0.0f && (best == 0.0f || r2 < best)) best = r2;
  return best;
}

// The ground-plane velocity of speed s from p toward t, or along the facing
// when t stands on p.
tzVector3 Toward(const tzVector3& p, const tzVector3& t, f32 s, u16 facing) {
  const f32 dx = t.x - p.x, dy = t.y - p.y;
  const f32 d = std::sqrt(dx * dx + dy * dy);
  // The test also guards the division: with both points equal the facing supplies the direction
  // instead.
  if (d > 0.0f) return V3(s * dx / d, s * dy / d, 0.0f);
  return V3(s * tzCos(facing), s * tzSin(facing), 0.0f);
}

// The thrower's (or the boss's) facing.
u16 ThrowerFacing(const cFielder* thrower, const Gorath* boss) {
  if (thrower != nullptr) return thrower->m_aActualFacingDirection;
  return boss != nullptr ? boss->maFacingDirection : 0;
}

// The aim of a throw at speed s: the horizontal velocity that meets the
// target, and the meeting time (0 for none).
tzVector3 Aim(const PowerupBase* item, const cFielder* thrower, const Gorath* boss, f32 s, f32& t) {
  const u16 facing = ThrowerFacing(thrower, boss);
  const cFielder* target = item->m_pTarget;
  // Giving the item's own position as the goal makes the distance zero, so Toward throws along the
  // facing at speed s.
  if (target == nullptr) {
    t = 0.0f;
    return Toward(item->m_v3Position, item->m_v3Position, s, facing);
  }
  const tzVector3& p = item->m_v3Position;
  const tzVector3& T = target->m_v3Position;
  const tzVector3& v = target->m_v3Velocity;
  t = MeetingTime(p, T, v, s);
  // The way to the meeting point divided by the time has length s again. With s = 5, a target 10
  // ahead on x and running at 3 along y, t is 2.5 and the velocity is (4, 3).
  if (t > 0.0f) return V3((T.x + v.x * t - p.x) / t, (T.y + v.y * t - p.y) / t, 0.0f);
  // No meeting is possible, so the throw goes at where the target stands now; t stays 0, which
  // tells Blastik::ThrowAt to use its full lift.
  return Toward(p, T, s, facing);
}

}  // namespace

// ---- construction and the end ---------------------------------------------------------------

PowerupBase::PowerupBase(cFielder* target, ePowerUpType type, f32 radius, ePowerupSize size, bool exploder, int slot)
    : m_pTarget(target), m_eType(type), m_nIndex(slot), meSize(size), mbExploder(exploder) {
  const GameTweaks* t = Tweaks();
  const f32 r = radius;
  // Bananas and blastiks share one body class, the shells use the other. In CollisionCallback a
  // body of banana type may therefore belong to a blastik.
  if (type == POWER_UP_BANANA || type == POWER_UP_BLASTIK) {
    PhysicsBanana* body = new PhysicsBanana(r);
    body->m_pTriggerCallbackFunc = &PowerupBase::CollisionCallback;
    // Two links lead from the body back to the item: the callback parameter finds the item whose
    // body reports the contact, and m_pPowerupObject lets another item's callback find this one
    // through ItemOf.
    body->m_pCallbackParam = this;
    body->m_pPowerupObject = this;
    m_pPhysicsObject = body;
  } else {
    PhysicsShell* body = new PhysicsShell(r);
    body->m_pTriggerCallbackFunc = &PowerupBase::CollisionCallback;
    body->m_pCallbackParam = this;
    body->m_pPowerupObject = this;
    m_pPhysicsObject = body;
  }
  f32 life = 0.0f;
  switch (type) {
    case POWER_UP_GREEN_SHELL:
      m_szStreakTexture = "global/greenshellstreak";
      life = t != nullptr ? t->fGreenShellActiveTime : 0.0f;
      break;
    case POWER_UP_RED_SHELL:
      m_szStreakTexture = "global/redshellstreak";
      life = t != nullptr ? t->fRedShellActiveTime : 0.0f;
      break;
    case POWER_UP_QUILLO_SHELL:
      m_szStreakTexture = "global/redshellstreak";
      life = t != nullptr ? t->fQuilloShellActiveTime : 0.0f;
      break;
    case POWER_UP_FREEZE_SHELL:
      m_szStreakTexture = "global/blueshellstreak";
      life = t != nullptr ? t->fFreezeShellActiveTime : 0.0f;
      break;
    // No streak texture is set for the banana, and UpdateTransform starts a trail only for an item
    // that has one.
    case POWER_UP_BANANA: life = t != nullptr ? t->fBananaActiveTime : 0.0f; break;
    case POWER_UP_BLASTIK:
      m_szStreakTexture = "global/blastikstreak";
      life = t != nullptr ? t->fBlastikActiveTime : 0.0f;
      break;
    default: break;
  }
  if (IsShell(type)) {
    // Trail sizes follow the radius given here: a shell of radius 0.3 gets a trail 0.2 wide.
    m_fBlurWidth = 2.0f * r / 3.0f;
    m_fBlurLength = 2.0f * r;
  } else if (type == POWER_UP_BLASTIK) {
    m_fBlurWidth = r / 2.0f;
    m_fBlurLength = 2.0f * r;
  }
  mtActiveTimer.SetSeconds(life);
  // A random start angle keeps items thrown together from spinning in step.
  m_aOrientation = static_cast<u16>(tzRandom(65000u, &tzDefaultSeed));
  // During this time after construction the item grows to full size, shells are not checked for
  // speed and a red shell does not steer.
  mtNoHitTimer.SetSeconds(g_fNoHitTimer);
  // Rests the sphere on the ground until PreThrow moves it to the hand or in front of the boss.
  m_v3Position = m_v3PrevPosition = V3(0.0f, 0.0f, r);
  m_v3Velocity = V3(0.0f, 0.0f, 0.0f);
  m_pPhysicsObject->SetPosition(m_v3Position, WORLD_COORDINATES);
  m_pPhysicsObject->SetLinearVelocity(m_v3Velocity);
  m_pPhysicsObject->SetAngularVelocity(m_v3Velocity);
  m_pPhysicsObject->EnableCollisions();
}

PowerupBase::~PowerupBase() {
  StopEmitter(m_uVoiceID);
  // The model belongs to the pool, so it is hidden and handed back for the next throw, whereas the
  // physics body is the item's own and is deleted.
  if (m_pDrawableObj != nullptr) {
    m_pDrawableObj->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
    g_PowerupModelPool.Give(m_pDrawableObj);
    m_pDrawableObj = nullptr;
  }
  delete m_pPhysicsObject;
  m_pPhysicsObject = nullptr;
}

void PowerupBase::Destroy(bool silent) {
  const GameTweaks* t = Tweaks();
  // Blastiks and items made as exploders blow up here, unless the match is clearing its items. A
  // cleared item falls through to the other branch, where silent keeps it quiet.
  if ((m_eType == POWER_UP_BLASTIK || mbExploder) && !s_bClearingItems) {
    const int i = LargeFirst(meSize);
    if (!silent) {
      // The sound comes from the blastik's row whatever kind of item explodes, picked at random
      // from two entries and played more softly for smaller sizes. Silent suppresses this sound
      // but not the effects, the event or the camera shake.
      const PowerupSound which = tzRandom(2u, &tzDefaultSeed) == 0 ? PWRUP_SOUND_HIT : PWRUP_SOUND_EXPLODE;
      PlayPowerupSound(POWER_UP_BLASTIK, which, m_v3Position, kExplosionVolume[i]);
    }
    StartEffectAt(kExplosion[i], m_v3Position);
    // An explosion higher than this leaves no mark on the ground.
    if (m_v3Position.z < gfBlastikUseDivotHeight) StartEffectAt(kExplosionGround[i], m_v3Position);
    if (CollisionBlastikData* data = GameEvents::Raise<CollisionBlastikData>(GE_BLASTIK_EXPLOSION)) {
      // The blast grows with size, small counting 1, medium 2 and large 3: a tuned radius of 2
      // gives 2, 4 or 6. The thrower and the pad number are copied into the event because the item
      // is gone once this method ends.
      data->v3ExplosionLocation = m_v3Position;
      data->fExplosionRadius =
          static_cast<f32>(meSize + 1) * (t != nullptr ? t->fPowerupExplosionRadius : 0.0f);
      data->pThrower = m_pThrower;
      data->nThrowerPadID = m_nThrowerPadID;
      data->bIsFreezeBomb = m_eType == POWER_UP_FREEZE_SHELL;
    }
    cCameraManager::FireCameraRumbleFilter(kExplosionRumbleX, kExplosionRumbleY);
  } else if (!silent) {
    PlayPowerupSound(m_eType, PWRUP_SOUND_END, m_v3Position, POWERUP_DEFAULT_VOLUME);
  }
  StopEmitter(m_uVoiceID);
  // The slot is cleared only if it still holds this item; ClearItems empties the slot before it
  // calls here.
  if (m_nIndex >= 0 && m_nIndex < POWERUP_NUM_SLOTS && g_pPowerups[m_nIndex] == this) g_pPowerups[m_nIndex] = nullptr;
  m_pTarget = nullptr;
  if (m_pBlurHandler != nullptr) {
    // The trail is handed over to fade out in its own time, so it may outlast the item.
    BlurManager::DestroyHandler(m_pBlurHandler, gfDestroyPowerUpBlurTime);
    m_pBlurHandler = nullptr;
  }
  // Init registers an item exactly when it got a model, so an entry must be found here. It has to
  // go before the item is freed, or FindPowerUp would return a dead pointer.
  if (m_pDrawableObj != nullptr) {
    bool found = false;
    for (PowerupRegistryEntry& entry : s_PowerupRegistry) {
      if (entry.item != this) continue;
      entry = PowerupRegistryEntry{};
      found = true;
      break;
    }
    TZ_ASSERT(found);
    (void)found;
  }
  // Frees the item, so the overriding Destroy methods and FinishUpdate call this as their last
  // step.
  delete this;
}

void PowerupBase::StartEndEffect(const char* const names[3], bool silent) {
  // Reads the item's size and position, so it has to run before PowerupBase::Destroy, which frees
  // the item.
  if (!silent) StartEffectAt(names[LargeFirst(meSize)], m_v3Position);
}

void GreenShell::Destroy(bool silent) {
  StartEndEffect(kGreenShellEnd, silent);
  PowerupBase::Destroy(silent);
}
void RedShell::Destroy(bool silent) {
  StartEndEffect(kRedShellEnd, silent);
  PowerupBase::Destroy(silent);
}
void QuilloShell::Destroy(bool silent) {
  StartEndEffect(kQuilloShellEnd, silent);
  PowerupBase::Destroy(silent);
}
void FreezeShell::Destroy(bool silent) {
  StartEndEffect(kFreezeShellEnd, silent);
  PowerupBase::Destroy(silent);
}
void Banana::Destroy(bool silent) {
  StartEndEffect(kBananaEnd, silent);
  PowerupBase::Destroy(silent);
}

void Blastik::Destroy(bool silent) {
  // One crowd voice serves all blastiks. Resetting the handle lets the next throw start a new one.
  if (gBlastikAnticipationVoiceID != Audio::SFX_NO_HANDLE) {
    Audio::StopSFX(static_cast<u32>(gBlastikAnticipationVoiceID));
    gBlastikAnticipationVoiceID = Audio::SFX_NO_HANDLE;
  }
  // The base stops only m_uVoiceID; this second emitter, started by ThrowAt, has to be stopped
  // here.
  StopEmitter(pMovementEmitter);
  PowerupBase::Destroy(silent);
}

// ---- the throw ------------------------------------------------------------------------------

void PowerupBase::Init(cFielder* thrower, Gorath* boss) {
  // Without a free model the item still flies and collides, but it is not drawn and FindPowerUp
  // cannot find it.
  if (m_eType >= 0 && m_eType < POWERUP_NUM_THROWN_KINDS) m_pDrawableObj = g_PowerupModelPool.Take(m_eType);
  if (m_pDrawableObj != nullptr) {
    bool entered = false;
    for (PowerupRegistryEntry& entry : s_PowerupRegistry) {
      if (entry.item != nullptr) continue;
      entry.hash = m_pDrawableObj->m_uHashID;
      entry.item = this;
      entered = true;
      break;
    }
    TZ_ASSERT(entered);
    (void)entered;
  }
  PreThrow(thrower, boss);
  m_pThrower = thrower;
  // The pad number is fixed at the throw, so a hit still counts for that pad after the player has
  // handed it to a teammate.
  if (thrower != nullptr) m_nThrowerPadID = PadNumberOf(thrower);
}

void PowerupBase::PreThrow(cFielder* thrower, Gorath* boss) {
  tzVector3 at = m_v3Position;
  if (thrower != nullptr) {
    // The throwing animation tells the hand: its two left-hand variants use the left joint, any
    // other animation the right.
    const bool left =
        thrower->m_nPowerupAnimID == ANIM_THROW_POWERUP_LEFT || thrower->m_nPowerupAnimID == ANIM_THROW_POWERUP_LEFT_BACK;
    const s32 hand = left ? thrower->m_nLeftHandJointIndex : thrower->m_nRightHandJointIndex;
    // A player without a pose throws from where it stands.
    at = hand >= 0 && thrower->m_pPoseAccumulator != nullptr ? thrower->GetJointPosition(hand) : thrower->m_v3Position;
  } else if (boss != nullptr) {
    // A boss throw starts a set distance ahead of the boss along its facing and at a set height,
    // since no hand joint is read for it.
    const u16 a = boss->maFacingDirection;
    at = V3(boss->mv3Position.x + POWERUP_BOSS_THROW_AHEAD * tzCos(a),
            boss->mv3Position.y + POWERUP_BOSS_THROW_AHEAD * tzSin(a), POWERUP_BOSS_THROW_HEIGHT);
  }
  // The previous position is moved along with the current one, so the jump to the hand does not
  // look like motion. The item has no speed until ThrowAt.
  m_v3Position = m_v3PrevPosition = at;
  m_v3Velocity = V3(0.0f, 0.0f, 0.0f);
  if (m_pPhysicsObject != nullptr) {
    m_pPhysicsObject->SetPosition(at, WORLD_COORDINATES);
    m_pPhysicsObject->SetLinearVelocity(m_v3Velocity);
  }
}

void PowerupBase::ThrowAt(cFielder* thrower, Gorath* boss) {
  StopEmitter(m_uVoiceID);
  PlayPowerupSound(m_eType, PWRUP_SOUND_ACTIVATE, m_v3Position, POWERUP_DEFAULT_VOLUME);
  CrowdReactsToThrow(m_pTarget);

  const GameTweaks* tweaks = Tweaks();
  f32 s = 0.0f;
  if (tweaks != nullptr) {
    // The blastik is missing here because its own ThrowAt reads its speed. Without tuning the
    // speed stays 0.
    switch (m_eType) {
      case POWER_UP_GREEN_SHELL: s = tweaks->fGreenShellSpeed; break;
      case POWER_UP_RED_SHELL: s = tweaks->fRedShellSpeed; break;
      case POWER_UP_QUILLO_SHELL: s = tweaks->fQuilloShellSpeed; break;
      case POWER_UP_FREEZE_SHELL: s = tweaks->fFreezeShellSpeed; break;
      case POWER_UP_BANANA: s = tweaks->fBananaSpeed; break;
      default: break;
    }
  }
  if (m_eType != POWER_UP_BANANA) {
#if TZ_RELEASE
    if (meSize == POWERUPSIZE_LARGE) s -= 1.0f;
#else
    if (meSize == POWERUPSIZE_SMALL) s += gfLargeShellSpeedAdjust;
    if (meSize == POWERUPSIZE_LARGE) s -= gfLargeShellSpeedAdjust;
#endif
  }
#if TZ_RELEASE
  else if (thrower != nullptr) {
    // A banana dropped ahead takes the thrower's run with it.
    f32 share = 0.0f;
    if (m_pTarget != nullptr) {
      const f32 dx = m_pTarget->m_v3Position.x - thrower->m_v3Position.x;
      const f32 dy = m_pTarget->m_v3Position.y - thrower->m_v3Position.y;
      tzPolar toward;
      tzCartesianToPolar(toward, dx, dy);
      // Taking the 16-bit difference as signed gives the shorter way round: from a facing of 65520
      // to a direction of 16 it is 32 units, not nearly a full turn. The sign is then dropped, as
      // left and right count alike.
      s32 off = static_cast<s16>(static_cast<u16>(toward.a - thrower->m_aActualFacingDirection));
      if (off < 0) off = -off;
      // The share of the run is full up to the first angle, none from the second on, and falls
      // evenly between them: halfway it is 0.5, so a thrower running at 6 adds 3. Without a target
      // the share stays 0.
      if (off <= POWERUP_BANANA_FULL_SPEED_ANGLE)
        share = 1.0f;
      else if (off < POWERUP_BANANA_NO_SPEED_ANGLE)
        share = static_cast<f32>(POWERUP_BANANA_NO_SPEED_ANGLE - off) /
                static_cast<f32>(POWERUP_BANANA_NO_SPEED_ANGLE - POWERUP_BANANA_FULL_SPEED_ANGLE);
    }
    s += share * thrower->m_fActualSpeed;
  }
#endif

  f32 t = 0.0f;
  tzVector3 v = Aim(this, thrower, boss, s, t);
  // Lifts the banana so that it is back at its release height when the no-hit time has passed.
  // Gravity is negative: at -10 and 0.4 s the upward speed is 2. The other items that come through
  // here start level.
  if (m_eType == POWER_UP_BANANA && m_pPhysicsObject != nullptr)
    v.z = -0.5f * m_pPhysicsObject->m_Gravity * g_fNoHitTimer;
  m_v3Velocity = v;
  if (m_pPhysicsObject != nullptr) m_pPhysicsObject->SetLinearVelocity(v);
}

void Blastik::ThrowAt(cFielder* thrower, Gorath* boss) {
  // This sound follows the body, so an emitter is returned and kept for Destroy to stop.
  pMovementEmitter = Kept(PlayPowerupSound(POWER_UP_BLASTIK, PWRUP_SOUND_ACTIVATE, m_pPhysicsObject,
                                           POWERUP_DEFAULT_VOLUME));
  // Keeps a second blastik from starting the crowd's anticipation again while it is still playing.
  if (gBlastikAnticipationVoiceID == Audio::SFX_NO_HANDLE ||
      !Audio::IsSFXPlaying(static_cast<u32>(gBlastikAnticipationVoiceID))) {
    gBlastikAnticipationVoiceID = Audio::gCrowdSFX.Play(Audio::CROWDSFX_EVENT_ANT_BIG, Audio::SFX_TABLE_LEVEL, Audio::SFX_NO_DELAY, true,
                                                 Audio::SFX_TABLE_LEVEL);
  }
  CrowdReactsToThrow(m_pTarget);

  const GameTweaks* tweaks = Tweaks();
  const f32 s = tweaks != nullptr ? tweaks->fBlastikSpeed : 0.0f;
  const f32 maxZ = tweaks != nullptr ? tweaks->fBlastikMaxZSpeed : 0.0f;
  const f32 g = m_pPhysicsObject != nullptr ? m_pPhysicsObject->m_Gravity : PHYSICS_ITEM_GRAVITY;
  f32 t = 0.0f;
  tzVector3 v = Aim(this, thrower, boss, s, t);
  if (t > 0.0f) {
    // The upward speed that brings the blastik back to its starting height just when it meets the
    // target: with gravity -10 and a meeting after 1 s it is 5. The cap keeps long throws low, so
    // those come down sooner.
    v.z = -0.5f * g * t;
    if (v.z > maxZ) v.z = maxZ;
  } else {
    // With no meeting time to fit the arc to, the highest allowed lift is used.
    v.z = maxZ;
  }
  m_v3Velocity = v;
  if (m_pPhysicsObject != nullptr) m_pPhysicsObject->SetLinearVelocity(v);
}

// ---- the update ------------------------------------------------------------------------------

void PowerupBase::Update(float dt) {
  // The Update of each kind calls this first, because its own checks use the position, velocity
  // and timers refreshed here.
  m_v3PrevPosition = m_v3Position;
  if (m_pPhysicsObject != nullptr) {
    m_pPhysicsObject->GetPosition(m_v3Position);
    m_pPhysicsObject->GetLinearVelocity(m_v3Velocity);
    const f32 r = Sphere(m_pPhysicsObject)->GetRadius();
    // A sphere's centre may not lie lower than its radius. The corrected height is written back to
    // the body as well, or the next update would read the sunken position again.
    if (m_v3Position.z < r) {
      m_v3Position.z = r;
      m_pPhysicsObject->SetPosition(m_v3Position, WORLD_COORDINATES);
    }
  }
  if (m_pBlurHandler != nullptr) m_pBlurHandler->AddViewOrientedPoint(m_v3Position, m_v3Velocity);
  mtActiveTimer.Countdown(dt, 0.0f);
  mtNoHitTimer.Countdown(dt, 0.0f);
  UpdateTransform();
  // Done after UpdateTransform, which starts a trail only at or above this same speed.
  if (m_pBlurHandler != nullptr && GroundLength(m_v3Velocity) < g_fDestroyPowerUpBlurSpeed) {
    BlurManager::DestroyHandler(m_pBlurHandler, gfDestroyPowerUpBlurTime);
    m_pBlurHandler = nullptr;
  }
}

void PowerupBase::UpdateTransform() {
  const GameTweaks* t = Tweaks();
  const f32 speed = GroundLength(m_v3Velocity);
  // The green shell's tuned speed is the yardstick for the spin of every kind. Without it the
  // factor stays 1 and the item spins at the full rate.
  const f32 reference = t != nullptr ? t->fGreenShellSpeed : 0.0f;
  f32 f = 1.0f;
  if (reference != 0.0f) {
    f = speed / reference;
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
  }
  // At half the reference speed the step is 937 units, about 5 degrees. The 16-bit angle wraps by
  // itself after a full turn.
  m_aOrientation = static_cast<u16>(
      m_aOrientation +
      static_cast<u16>(g_fMinAngleOfRotationZAxis + f * (g_fMaxAngleOfRotationZAxis - g_fMinAngleOfRotationZAxis)));

  f32 radii[3] = {0.0f, 0.0f, 0.0f};
  if (t != nullptr) {
    if (m_eType == POWER_UP_BANANA) {
      radii[0] = t->fBananaSmallRadius, radii[1] = t->fBananaMediumRadius, radii[2] = t->fBananaBigRadius;
    } else if (m_eType == POWER_UP_BLASTIK) {
      radii[0] = t->fBlastikSmallRadius, radii[1] = t->fBlastikMediumRadius, radii[2] = t->fBlastikBigRadius;
    } else {
      radii[0] = t->fShellSmallRadius, radii[1] = t->fShellMediumRadius, radii[2] = t->fShellBigRadius;
    }
  }
  const f32 small = radii[POWERUPSIZE_SMALL];
  PhysicsSphere* sphere = m_pPhysicsObject != nullptr ? Sphere(m_pPhysicsObject) : nullptr;
  // The radii are read from the tuning table in each update. Without them, scale and body radius
  // stay as they are.
  if (small > 0.0f) {
    const f32 r = radii[meSize];
    // Scale is measured against the small size of the same kind: a radius of 0.6 where the small
    // one is 0.3 draws the model at 2.
    m_scale = r / small;
    if (sphere != nullptr) sphere->SetRadius(r);
    if (Running(mtNoHitTimer)) {
      const f32 left = mtNoHitTimer.GetSeconds();
      const f32 whole = g_fNoHitTimer > 0.0f ? g_fNoHitTimer : 1.0f;
      // Grows the item evenly from the start scale to its full scale over the no-hit time: with
      // 0.2 s of 0.4 left it is halfway. The body's radius grows with it, so collisions match what
      // is drawn.
      m_scale = POWERUP_START_SCALE + (1.0f - left / whole) * (m_scale - POWERUP_START_SCALE);
      if (sphere != nullptr) sphere->SetRadius(m_scale * small);
      if (m_pBlurHandler != nullptr && m_scale <= 1.0f) m_pBlurHandler->m_fLineWidth = m_scale * m_fBlurWidth;
    }
  }
  // The trail starts a moment after the throw; an item too slow for one
  // would lose it again in this update.
  if (mtNoHitTimer.GetSeconds() < g_fNoHitTimer - POWERUP_TRAIL_DELAY && m_szStreakTexture != nullptr &&
      m_pBlurHandler == nullptr && speed >= g_fDestroyPowerUpBlurSpeed) {
    m_pBlurHandler = BlurManager::GetNewHandler(m_szStreakTexture, m_scale * m_fBlurWidth, POWERUP_TRAIL_LENGTH, true);
  }

  if (m_pDrawableObj != nullptr) {
    tzMakeQuat(m_pDrawableObj->m_orientation, V3(0.0f, 0.0f, 1.0f),
               static_cast<f32>(m_aOrientation) * CHARACTER_ANGLE_TO_RADIANS);
    m_pDrawableObj->m_translation = m_v3Position;
    m_pDrawableObj->m_scale = m_scale;
    // Rotation, position and scale were set directly, so the stored world matrix is marked out of
    // date.
    m_pDrawableObj->m_worldMatrixUpToDate = 0;
  }
}

// Has to be the last call in an Update, since Destroy frees the item. With alwaysLoud a silent
// mark is overruled, as the blastik does.
void PowerupBase::FinishUpdate(bool alwaysLoud) {
  if (!m_bShouldDestroy) return;
  if (m_pDrawableObj != nullptr) m_pDrawableObj->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
  Destroy(alwaysLoud ? false : m_bSilentDestroy != 0);
}

void PowerupBase::UpdateShellSpeed() {
  // A fresh throw is left alone until the no-hit time has passed.
  if (Running(mtNoHitTimer) || m_pPhysicsObject == nullptr) return;
  const f32 speed = GroundLength(m_v3Velocity);
  if (speed < g_fShellBlowUpSpeed) {
    MarkDestroyed(this, false);
  } else if (speed > g_fShellTooFastSpeed) {
    // Scales both ground components alike, so the direction is kept: a shell at 30 is multiplied
    // by 19/30 and goes on at 19. Vertical speed is not touched.
    const f32 k = (g_fShellTooFastSpeed - 1.0f) / speed;
    m_v3Velocity.x *= k;
    m_v3Velocity.y *= k;
    m_pPhysicsObject->SetLinearVelocity(m_v3Velocity);
  }
}

void GreenShell::Update(float dt) {
  PowerupBase::Update(dt);
  // The life timer is not looked at for this shell: it ends when it gets too slow or something
  // marks it. The quillo and freeze shells work the same way.
  UpdateShellSpeed();
  FinishUpdate(false);
}

void QuilloShell::Update(float dt) {
  PowerupBase::Update(dt);
  UpdateShellSpeed();
  FinishUpdate(false);
}

void FreezeShell::Update(float dt) {
  PowerupBase::Update(dt);
  UpdateShellSpeed();
  FinishUpdate(false);
}

void RedShell::Update(float dt) {
  PowerupBase::Update(dt);
  UpdateShellSpeed();
  // When its active time is over, a red shell does not end; it loses its target and flies on
  // straight like a green one.
  if (!Running(mtActiveTimer))
    m_pTarget = nullptr;
  else if (!Running(mtNoHitTimer))
    SeekTarget();
  FinishUpdate(false);
}

void RedShell::SeekTarget() {
  if (m_pTarget == nullptr || m_pPhysicsObject == nullptr) return;
  const f32 dx = m_pTarget->m_v3Position.x - m_v3Position.x;
  const f32 dy = m_pTarget->m_v3Position.y - m_v3Position.y;
  const f32 d = std::sqrt(dx * dx + dy * dy);
  if (!(d > 0.0f)) return;
  const f32 nx = dx / d, ny = dy / d;
  // Adds a small pull toward the target to the velocity and keeps only the resulting direction.
  // Flying at (10, 0) with the target along y and a pull of 2, the sum (10, 2) becomes (9.81,
  // 1.96), so speed stays 10 while the path bends.
  const f32 wx = m_v3Velocity.x + POWERUP_RED_SHELL_SEEK_SPEED * nx;
  const f32 wy = m_v3Velocity.y + POWERUP_RED_SHELL_SEEK_SPEED * ny;
  const f32 w = std::sqrt(wx * wx + wy * wy);
  if (!(w > 0.0f)) return;
  const f32 ux = wx / w, uy = wy / w;
  // Compares the new direction with the direction to the target. Once the target lies too far to
  // the side or behind, the shell gives it up for good instead of circling.
  if (ux * nx + uy * ny < POWERUP_RED_SHELL_SEEK_COS_LIMIT) {
    m_pTarget = nullptr;
    return;
  }
  const f32 speed = GroundLength(m_v3Velocity);
  m_v3Velocity = V3(ux * speed, uy * speed, 0.0f);
  m_pPhysicsObject->SetLinearVelocity(m_v3Velocity);
}

void Banana::Update(float dt) {
  PowerupBase::Update(dt);
  // A banana lies until its time is over and then ends with its sound and effect.
  if (!Running(mtActiveTimer)) MarkDestroyed(this, false);
  FinishUpdate(false);
}

void Blastik::Update(float dt) {
  PowerupBase::Update(dt);
  // The flying sound starts in the first update, and is tried again in later ones while no handle
  // came back.
  if (m_uVoiceID == 0)
    m_uVoiceID = Kept(PlayPowerupSound(POWER_UP_BLASTIK, PWRUP_SOUND_IN_EFFECT, m_pPhysicsObject,
                                       POWERUP_DEFAULT_VOLUME));
  const f32 r = m_pPhysicsObject != nullptr ? Sphere(m_pPhysicsObject)->GetRadius() : 0.0f;
  StartEffectAt(kBlastikTick, V3(m_v3Position.x, m_v3Position.y, m_v3Position.z + r));
  if (!Running(mtActiveTimer)) MarkDestroyed(this, false);
  // A blastik ends with its sound even if it was marked silent.
  FinishUpdate(true);
}

// ---- collisions ------------------------------------------------------------------------------

void PowerupBase::CollisionCallback(PhysicsObject* self, PhysicsObject* other, const tzVector3& contact, void* param) {
  // First sorts out what was touched. Contacts with a free ball, another item or the world are
  // settled within their branches and return; a character, or the holder of a touched ball, goes
  // on to the player part below. Items are only marked here, not freed.
  PowerupBase* item = static_cast<PowerupBase*>(param);
  if (item == nullptr || other == nullptr) return;
  const u32 type = other->GetObjectType();
  cCharacter* hit = nullptr;

  if (type == PHYSICS_OBJECT_BONE_SPHERE || type == PHYSICS_OBJECT_BONE_CAPSULE) {
    hit = CharacterOfPart(other);
  } else if (type == PHYSICS_OBJECT_AI_BALL) {
    cBall* ball = static_cast<PhysicsAIBall*>(other)->m_pAIBall;
    if (ball == nullptr) return;
    // Striking a held ball counts as striking the player who holds it.
    if (ball->m_pOwner != nullptr) {
      hit = ball->m_pOwner;
#if TZ_RELEASE
      // A holder who has let the ball run ahead: the shell strikes the ball.
      cPlayer* owner = ball->m_pOwner;
      if (owner->IsFielderType() && static_cast<cFielder*>(owner)->IsBallAwayFromCarrier()) {
        if (CollisionBallShellData* data = GameEvents::Raise<CollisionBallShellData>(GE_BALL_SHELL_COLLISION)) {
          self->GetLinearVelocity(data->v3CollisionVelocity);
        }
      }
#endif
    } else {
#if TZ_RELEASE
      StartEffectAt(ball->mbIsPerfectShot && Running(ball->m_tShotTimer) ? kPerfectShotCatch : kGoalieCatch,
                    ball->m_v3Position);
      ball->ClearShotInProgress();
      ball->ClearPassTarget();
      ball->mbCanDamage = false;
      ball->mpDamageTarget = nullptr;
#else
      // A free ball that is struck loses its pass target and its shot. In developer builds a small
      // item other than a quillo shell is used up by this.
      ball->ClearPassTarget();
      ball->ClearShotInProgress();
      if (item->meSize == POWERUPSIZE_SMALL && item->m_eType != POWER_UP_QUILLO_SHELL) MarkDestroyed(item, false);
#endif
      return;
    }
  } else if (type == PHYSICS_OBJECT_SHELL) {
    PowerupBase* theirs = ItemOf(other);
    if (theirs == nullptr) return;
    // Between items of different size the smaller one ends and the larger flies on, whatever their
    // kinds.
    if (item->meSize != theirs->meSize) {
      // At equal size the branches below decide. A banana or blastik ends itself against a shell,
      // a quillo shell outlasts any other shell, and two quillos, or two shells of other kinds,
      // both end.
      MarkDestroyed(item->meSize < theirs->meSize ? item : theirs, false);
    } else if (!IsShell(item->m_eType)) {
      MarkDestroyed(item, false);
    } else if (item->m_eType == POWER_UP_QUILLO_SHELL) {
      MarkDestroyed(theirs, false);
      if (theirs->m_eType == POWER_UP_QUILLO_SHELL) MarkDestroyed(item, false);
    } else if (theirs->m_eType == POWER_UP_QUILLO_SHELL) {
      MarkDestroyed(item, false);
    } else {
      MarkDestroyed(item, false);
      MarkDestroyed(theirs, false);
    }
    return;
  } else if (type == PHYSICS_OBJECT_BANANA) {
    PowerupBase* theirs = ItemOf(other);
    if (theirs == nullptr) return;
    // This branch also covers blastiks, which use the banana's body. At equal size the other item
    // ends, and this one too unless it is a quillo shell.
    if (item->meSize != theirs->meSize) {
      MarkDestroyed(item->meSize < theirs->meSize ? item : theirs, false);
    } else {
      MarkDestroyed(theirs, false);
      if (item->m_eType != POWER_UP_QUILLO_SHELL) MarkDestroyed(item, false);
    }
    return;
  } else {
    // Reached for anything that is neither character, ball nor item: a blastik that is not
    // mbIsMine goes off once its body rests on the ground. The body type is tested before the cast
    // that reads the ground flag.
    if (item->m_eType == POWER_UP_BLASTIK && !static_cast<Blastik*>(item)->mbIsMine &&
        self->GetObjectType() == PHYSICS_OBJECT_BANANA && static_cast<PhysicsBanana*>(self)->m_bIsSupportedByGround)
      MarkDestroyed(item, false);
    return;
  }

  if (hit == nullptr) return;
  // A goalkeeper stops any item: it ends loudly and no hit event is raised from here.
  if (hit->GetClassType() == GOALIE) {
    MarkDestroyed(item, false);
    return;
  }
  if (hit->GetClassType() != FIELDER) return;
  cFielder* player = static_cast<cFielder*>(hit);
  // A character is made of many bone bodies, so one item can report several contacts in a frame.
  // The first one counts; later contacts, also those of other items, leave both player and item as
  // they are.
  if (player->mbWasHitByPowerupThisFrame) return;
  player->mbWasHitByPowerupThisFrame = true;
#if TZ_RELEASE
  // An invincible player uses the item up without a hit event.
  if (player->IsInvincible()) {
    MarkDestroyed(item, false);
    return;
  }
#endif
  tzVector3 velocity;
  self->GetLinearVelocity(velocity);
  switch (item->m_eType) {
    case POWER_UP_BANANA:
      if (CollisionPlayerBananaData* data = GameEvents::Raise<CollisionPlayerBananaData>(GE_BANANA_HIT)) {
        data->pPlayer = player;
        data->pThrower = item->m_pThrower;
        data->nThrowerPadID = item->m_nThrowerPadID;
        data->v3CollisionLocation = contact;
      }
      MarkDestroyed(item, false);
      break;
    // No hit event is needed here: the explosion event raised in Destroy carries the place, radius
    // and thrower.
    case POWER_UP_BLASTIK: MarkDestroyed(item, false); break;
    case POWER_UP_FREEZE_SHELL:
      if (CollisionPlayerFreezeData* data = GameEvents::Raise<CollisionPlayerFreezeData>(GE_FREEZE_HIT)) {
        data->pPlayer = player;
        data->pPowerup = item;
        data->eType = item->m_eType;
        data->pThrower = item->m_pThrower;
        data->nThrowerPadID = item->m_nThrowerPadID;
      }
      break;
    // The green, red and quillo shells share this event. It carries the size and the velocity at
    // contact, read before a large shell's hop changes it.
    default:
      if (CollisionPlayerShellData* data = GameEvents::Raise<CollisionPlayerShellData>(GE_SHELL_HIT)) {
        data->pPlayer = player;
        data->pPowerup = item;
        data->eType = item->m_eType;
        data->eSize = item->meSize;
        data->pThrower = item->m_pThrower;
        data->nThrowerPadID = item->m_nThrowerPadID;
        data->v3CollisionLocation = contact;
        data->v3CollisionVelocity = velocity;
      }
      break;
  }
  if (IsShell(item->m_eType)) {
    // Small and medium shells end here without their end sound and effect.
    if (item->meSize != POWERUPSIZE_LARGE) {
      MarkDestroyed(item, true);
    } else {
      // A large shell hops over the player and flies on.
      velocity.z = gfLargeShellHittingPlayerZBurst * GroundLength(velocity);
      self->SetLinearVelocity(velocity);
      item->m_v3Velocity = velocity;
      // Without its target a large red shell does not turn back to the player it has just hit.
      item->m_pTarget = nullptr;
    }
  }
  // A quillo shell goes through the players it hits: this takes back the mark set just above for
  // the small and medium sizes.
  if (item->m_eType == POWER_UP_QUILLO_SHELL) {
    item->m_bShouldDestroy = false;
    item->m_bSilentDestroy = false;
  }
#if TZ_RELEASE
  // Raised for every kind after its own handling, so listeners have one event for any item that
  // hit a fielder.
  if (PowerupHitPlayerEventData* data = GameEvents::Raise<PowerupHitPlayerEventData>(GE_POWERUP_HIT_PLAYER)) {
    data->Type = item->m_eType;
    data->Thrower = item->m_pThrower;
    data->Target = player;
  }
#endif
}

// ---- sounds -----------------------------------------------------------------------------------

namespace {

// The table's sound, or none (-1) for a kind out of range or an empty entry.
s32 TableSound(ePowerUpType type, PowerupBase::PowerupSound which) {
  if (type < 0 || type >= POWERUP_NUM_KINDS || which < 0 || which >= PowerupBase::NUM_PWRUP_SOUNDS) return kNoSound;
  return kPowerupSounds[type][which];
}

Audio::SFXHandle PlayTableSound(s32 sound, PowerupBase::PowerupSound which, PhysicsObject* body, const tzVector3* at,
                         f32 volume, bool attach) {
  if (sound == kNoSound) return Audio::SFX_NO_HANDLE;
  // Picking an item up is played without a place in the world, so body and position are not used.
  if (which == PowerupBase::PWRUP_SOUND_ACQUIRE)
    return Audio::gPowerupSFX.Play(static_cast<Audio::eWorldSFX>(sound), volume, Audio::SFX_NO_DELAY, false, Audio::SFX_TABLE_LEVEL);
  Audio::SoundAttributes request;
  request.Init();
  request.SetSoundType(static_cast<u32>(sound), true);
  request.mf_Volume = volume;
  // An attached sound moves with the body and returns its emitter, which the item needs in order
  // to stop it later.
  if (attach && body != nullptr) {
    request.UsePhysObj(body);
    request.mf_ReturnEmitterOnPlay = true;
  } else if (at != nullptr) {
    request.UseStationaryPosVector(*at);
  } else if (body != nullptr) {
    // Without attachment the body's position is read once, so the sound stays there and does not
    // depend on the body afterwards.
    tzVector3 p;
    body->GetPosition(p);
    request.UseStationaryPosVector(p);
  }
  return Audio::gPowerupSFX.Play(request);
}

}  // namespace

std::uintptr_t PowerupBase::PlayPowerupSound(ePowerUpType type, PowerupSound which, PhysicsObject* body, f32 volume) {
  // The two sounds that accompany an item in flight follow its body; their returned handles are
  // what StopEmitter later takes as emitters.
  const bool attach = which == PWRUP_SOUND_IN_EFFECT || (type == POWER_UP_BLASTIK && which == PWRUP_SOUND_ACTIVATE);
  return PlayTableSound(TableSound(type, which), which, body, nullptr, volume, attach);
}

std::uintptr_t PowerupBase::PlayPowerupSound(ePowerUpType type, PowerupSound which, const tzVector3& position,
                                             f32 volume) {
  return PlayTableSound(TableSound(type, which), which, nullptr, &position, volume, false);
}

void PowerupBase::StopPowerupInEffectSound(SFXEmitter* emitter) {
  if (emitter != nullptr) cGameSFX::StopEmitter(emitter, 0);
}

// ---- the model pool and the registry -------------------------------------------------------------

void PowerupModelPool::Clear() {
  // Forgets the models without deleting them: the clones were added to the world. Restarting the
  // count makes Initialize build the same names again.
  mNum = 0;
  for (int k = 0; k < POWERUP_NUM_THROWN_KINDS; ++k) {
    for (int i = 0; i < POWERUP_NUM_SLOTS; ++i) {
      mObjs[k][i] = nullptr;
      mFree[k][i] = false;
    }
  }
}

void PowerupModelPool::Initialize(int type, unsigned long masterHash) {
  World* world = WorldManager::s_World;
  if (world == nullptr || type < 0 || type >= POWERUP_NUM_THROWN_KINDS) return;
  DrawableObject* master = world->FindDrawableObject(static_cast<u32>(masterHash));
  if (master == nullptr) return;
  // The master serves only as a template to clone and is kept from being drawn itself.
  master->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
  master->m_uObjectFlags |= DRAWABLE_FLAG_NOT_DRAWN;
  for (int i = 0; i < POWERUP_NUM_SLOTS; ++i) {
    char name[32];
    // The number runs on through all kinds, so each clone has its own name. After a Clear the same
    // names come up again, and clones still in the world are found and used once more.
    std::snprintf(name, sizeof name, kGeneratedModelName, mNum);
    const u32 hash = tzStringLowerHash(name);
    DrawableObject* clone = world->FindDrawableObject(hash);
    if (clone == nullptr) {
      clone = master->Clone();
      if (clone == nullptr) break;
      // The clone copies every flag: only the master is passed over.
      clone->m_uObjectFlags &= ~(DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_NOT_DRAWN);
      clone->m_uHashID = hash;
      // Once added, the clone is left to the world; if adding fails it is deleted here. The kind
      // then makes do with the models it already has.
      if (!world->AddDrawableObject(hash, clone)) {
        delete clone;
        break;
      }
    }
    clone->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
    mObjs[type][i] = clone;
    mFree[type][i] = true;
    ++mNum;
  }
}

// Hands out the first free model of the kind, already visible, or null when all are in flight.
// Each one taken has to come back through Give.
DrawableObject* PowerupModelPool::Take(int type) {
  if (type < 0 || type >= POWERUP_NUM_THROWN_KINDS) return nullptr;
  for (int i = 0; i < POWERUP_NUM_SLOTS; ++i) {
    if (mObjs[type][i] == nullptr || !mFree[type][i]) continue;
    mFree[type][i] = false;
    mObjs[type][i]->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE;
    return mObjs[type][i];
  }
  return nullptr;
}

void PowerupModelPool::Give(DrawableObject* model) {
  for (int k = 0; k < POWERUP_NUM_THROWN_KINDS; ++k) {
    for (int i = 0; i < POWERUP_NUM_SLOTS; ++i) {
      // Looks through all kinds, since the caller does not say which one the model belongs to. A
      // model that is not from the pool is left alone.
      if (mObjs[k][i] != model) continue;
      model->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
      mFree[k][i] = true;
      return;
    }
  }
}

PowerupBase* FindPowerUp(unsigned long hash) {
  for (const PowerupRegistryEntry& entry : s_PowerupRegistry) {
    // Free entries are skipped by their null item, so a hash of 0 does not match one of them.
    if (entry.item != nullptr && entry.hash == static_cast<u32>(hash)) return entry.item;
  }
  return nullptr;
}

void InitializePowerups() {
  g_PowerupModelPool.Clear();
  // The order has to stay the same from call to call: the generated names depend on it, and
  // another order would find clones of a different kind under them.
  static const ePowerUpType kOrder[POWERUP_NUM_THROWN_KINDS] = {POWER_UP_FREEZE_SHELL, POWER_UP_QUILLO_SHELL,
                                                                POWER_UP_GREEN_SHELL,  POWER_UP_RED_SHELL,
                                                                POWER_UP_BANANA,       POWER_UP_BLASTIK};
  for (ePowerUpType type : kOrder) g_PowerupModelPool.Initialize(type, g_uPowerupMasterHashes[type]);
}

// ---- the match's items ------------------------------------------------------------------------------

namespace {

// Every item ends silently, exploding nothing; the chained biter leaves.
void ClearItems() {
  // Destroy reads this flag to leave out explosions. It must be cleared again below, or later
  // blastiks would end without exploding.
  s_bClearingItems = true;
  for (PowerupBase*& item : g_pPowerups) {
    PowerupBase* doomed = item;
    // The slot is emptied first, so the array holds no pointer to the item while Destroy frees it.
    item = nullptr;
    if (doomed != nullptr) doomed->Destroy(true);
  }
  s_bClearingItems = false;
  if (Grindel* biter = StadiumGrindel()) biter->Hide();
}

}  // namespace

void cGame::ResetPowerups(bool clearQueues) {
  for (cTeam* team : g_pTeams) {
    if (team == nullptr) continue;
    if (clearQueues) {
      for (tPowerupSlot& slot : team->m_ePowerupList) slot = tPowerupSlot{};
    }
    // The meter is emptied in either case; the stored items go only when clearQueues is set.
    team->mfPowerupMeter = 0.0f;
  }
  ClearItems();
}

void cGame::BlowUpPowerups(const tzVector3& centre, float radius) {
  for (PowerupBase* item : g_pPowerups) {
    if (item == nullptr) continue;
    const f32 dx = item->m_v3Position.x - centre.x;
    const f32 dy = item->m_v3Position.y - centre.y;
    const f32 dz = item->m_v3Position.z - centre.z;
    // Compares squares, which spares a root; an item exactly at the radius is not caught. Marking
    // leaves the array unchanged during the loop, and each item blows up or ends in its own next
    // Update.
    if (dx * dx + dy * dy + dz * dz < radius * radius) MarkDestroyed(item, false);
  }
}

#if TZ_RELEASE
void CompactPowerups() {
  // Gives back blocks without live items, so this can run while others are in flight. The size
  // passed has to be that of the pool's own class.
  SlotPoolBase::BaseFreeUnusedBlocks(&GreenShell::m_GreenShellSlotPool, sizeof(GreenShell));
  SlotPoolBase::BaseFreeUnusedBlocks(&RedShell::m_RedShellSlotPool, sizeof(RedShell));
  SlotPoolBase::BaseFreeUnusedBlocks(&QuilloShell::m_QuilloShellSlotPool, sizeof(QuilloShell));
  SlotPoolBase::BaseFreeUnusedBlocks(&FreezeShell::m_FreezeShellSlotPool, sizeof(FreezeShell));
  SlotPoolBase::BaseFreeUnusedBlocks(&Banana::m_BananaSlotPool, sizeof(Banana));
  SlotPoolBase::BaseFreeUnusedBlocks(&Blastik::m_BlastikSlotPool, sizeof(Blastik));
}
#endif

void DestroyPowerups() {
  for (cTeam* team : g_pTeams) {
    if (team != nullptr) team->mfPowerupMeter = 0.0f;
  }
  // The items have to be gone before the pools' blocks are freed below, because their memory comes
  // from those blocks.
  ClearItems();
  SlotPoolBase::BaseFreeBlocks(&GreenShell::m_GreenShellSlotPool, sizeof(GreenShell));
  SlotPoolBase::BaseFreeBlocks(&RedShell::m_RedShellSlotPool, sizeof(RedShell));
  SlotPoolBase::BaseFreeBlocks(&QuilloShell::m_QuilloShellSlotPool, sizeof(QuilloShell));
  SlotPoolBase::BaseFreeBlocks(&FreezeShell::m_FreezeShellSlotPool, sizeof(FreezeShell));
  SlotPoolBase::BaseFreeBlocks(&Banana::m_BananaSlotPool, sizeof(Banana));
  SlotPoolBase::BaseFreeBlocks(&Blastik::m_BlastikSlotPool, sizeof(Blastik));
}
