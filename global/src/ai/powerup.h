// The thrown power-ups: the items that fly or lie on the pitch (green, red,
// quillo and freeze shells, the banana and the blastik bomb), their drawn
// models lent from a pool, their trails and sounds and their rules for what
// happens when they meet players, the ball and each other; and the award of
// a power-up to a team, the throw that turns a queued power-up into items and
// the choice of whom it is thrown at.
//
// Items live in the match's 25 slots (g_pPowerups); the match updates every
// occupied slot once per update and destroys them all when it resets.  Each
// kind takes its objects from its own pool.  Main thread only: the collision
// callback runs inside the physics step of the fixed update and only marks
// items; they end in their own update.
#pragma once

#include <cstdint>

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "global/src/ai/fielder.h"

class BlurHandler;
class DrawableObject;
class Gorath;
class PhysicsObject;
class cTeam;
struct SFXEmitter;

// ---- enums -----------------------------------------------------------------------

enum ePowerupSize : s32 {
  POWERUPSIZE_SMALL = 0,
  POWERUPSIZE_MEDIUM = 1,
  POWERUPSIZE_LARGE = 2,
};

// How the items of one throw are laid out.
enum eThrowStyle : s32 {
  THROW_ARROW = 0,
  THROW_HORIZONTAL_LINE = 1,
  THROW_SURROUND = 2,
  THROW_SPREAD = 3,
};

// ---- constants -------------------------------------------------------------------

// The match's item slots.
constexpr int POWERUP_NUM_SLOTS = 25;
// The kinds thrown as items (0 to 5) and every kind of power-up (0 to 8).
constexpr int POWERUP_NUM_THROWN_KINDS = 6;
constexpr int POWERUP_NUM_KINDS = 9;
// Objects per block of each kind's pool.
constexpr u32 POWERUP_POOL_BLOCK = 16;
// The red shell's pull toward its target, and the cosine below which it has
// passed it.
constexpr f32 POWERUP_RED_SHELL_SEEK_SPEED = 8.5f;
constexpr f32 POWERUP_RED_SHELL_SEEK_COS_LIMIT = 0.0f;
// An item grows from this share of its size while it is new.
constexpr f32 POWERUP_START_SCALE = 0.33f;
// The trail appears this long after the throw, and its length.
constexpr f32 POWERUP_TRAIL_DELAY = 0.1f;
constexpr f32 POWERUP_TRAIL_LENGTH = 0.25f;
// A sound volume that asks for the sound's own default.
constexpr f32 POWERUP_DEFAULT_VOLUME = 100.0f;
// Layout of several items: the turn between the fans of a surround and a spread.
constexpr u16 POWERUP_SURROUND_STEP = 0x3333;
constexpr u16 POWERUP_SPREAD_STEP = 0x1999;
// The boss throws from this far ahead of it and this high.
constexpr f32 POWERUP_BOSS_THROW_AHEAD = 2.5f;
constexpr f32 POWERUP_BOSS_THROW_HEIGHT = 1.2f;
// The target scores of FindPowerupTarget: a fallen or frozen candidate, and
// the distance of one too far away.
constexpr f32 POWERUP_TARGET_UNAVAILABLE = 99999.9f;
constexpr f32 POWERUP_TARGET_FAR = 9999.9f;
constexpr f32 POWERUP_TARGET_MAX_DISTANCE = 9999.0f;
// The release banana takes its thrower's speed when the target lies within
// the first angle of its facing, none beyond the second.
constexpr u16 POWERUP_BANANA_FULL_SPEED_ANGLE = 12500;
constexpr u16 POWERUP_BANANA_NO_SPEED_ANGLE = 32000;

// Tuning that no file sets (plain globals).
extern f32 g_fNoHitTimer;                      // 0.4 s: new items grow and shells are not blown up
extern f32 gfLargeShellSpeedAdjust;            // 1.5: a small item is faster, a large one slower
extern f32 gfLargeShellHittingPlayerZBurst;    // 0.5: a large shell's hop over a player, times its speed
extern f32 g_fShellBlowUpSpeed;                // 3: a slower shell ends
extern f32 g_fShellTooFastSpeed;               // 20: a faster shell is slowed to 1 below it
extern f32 g_fDestroyPowerUpBlurSpeed;         // 0.5: a slower item's trail dies
extern f32 gfDestroyPowerUpBlurTime;           // 0.5 s
extern f32 g_fMinAngleOfRotationZAxis;         // 0 binary-angle units an update
extern f32 g_fMaxAngleOfRotationZAxis;         // 1875
extern f32 gfBlastikUseDivotHeight;            // 1.25: a lower explosion marks the ground
extern f32 gfPowerupOffSet;                    // 0.5: the gap between items of a line
// Development switches: "Powerups always surround player", and no items from
// the boss.
extern bool gbAlwaysSurround;
extern bool gbNoGorathPowerups;

// ---- the items -------------------------------------------------------------------

class PowerupBase {
public:
  enum PowerupSound : s32 {
    PWRUP_SOUND_ACQUIRE = 0,
    PWRUP_SOUND_ACTIVATE = 1,
    PWRUP_SOUND_IN_EFFECT = 2,
    PWRUP_SOUND_HIT = 3,
    PWRUP_SOUND_BOUNCE_WALL = 4,
    PWRUP_SOUND_BOUNCE_GROUND = 5,
    PWRUP_SOUND_EXPLODE = 6,
    PWRUP_SOUND_END = 7,
    NUM_PWRUP_SOUNDS = 8,
  };

  // An item of the kind and size for the match's slot, thrown at the target:
  // its sphere of that radius (a shell's or a banana's body, with the
  // collision callback), trail and life time by kind, a random spin, the
  // no-hit time running, resting at (0, 0, radius).
  PowerupBase(cFielder* target, ePowerUpType type, f32 radius, ePowerupSize size, bool exploder, int slot);
  // A bare item without body or model (the item bodies' tests).
  PowerupBase() = default;
  PowerupBase(const PowerupBase&) = delete;
  PowerupBase& operator=(const PowerupBase&) = delete;
  // Stops the in-effect sound, hides the model and gives it back to the pool,
  // deletes the sphere.
  virtual ~PowerupBase();

  // The end: the explosion (an exploder) or the end sound, unless silent;
  // then the slot, the trail and the registry entry are freed and the item
  // deletes itself.  Nothing of it may be touched afterwards.
  virtual void Destroy(bool silent);
  // Places the item in the thrower's throwing hand, or ahead of the boss.
  virtual void PreThrow(cFielder* thrower, Gorath* boss);
  // Sends the item at its target.
  virtual void ThrowAt(cFielder* thrower, Gorath* boss);
  // Takes a model from the pool, enters the registry and places the item.
  virtual void Init(cFielder* thrower, Gorath* boss);
  // One match update: state from the sphere, timers, transform, trail (each
  // kind then decides its end).
  virtual void Update(float dt);

  // Spin, size (growing while new) and the trail's start.
  void UpdateTransform();

  // The items' sphere trigger: what the item met (the other object at the
  // contact point); item is the PowerupBase.
  static void CollisionCallback(PhysicsObject* self, PhysicsObject* other, const tzVector3& contact, void* item);
  // A sound of the kind's table: an acquire sound plain, the in-effect sound
  // (and the blastik's activate sound) attached to the body, any other at
  // the body's or the given position.  The emitter, or -1.
  static std::uintptr_t PlayPowerupSound(ePowerUpType type, PowerupSound which, PhysicsObject* body, f32 volume);
  static std::uintptr_t PlayPowerupSound(ePowerUpType type, PowerupSound which, const tzVector3& position,
                                         f32 volume);
  static void StopPowerupInEffectSound(SFXEmitter* emitter);
  // The award when a team's meter fills: the kind put into the team's first
  // empty queue slot, or POWER_UP_NONE.
  static ePowerUpType AwardPowerup(cTeam* team);

  // ---- fields, in declaration order

  u8 m_bShouldDestroy = false;
  u8 m_bSilentDestroy = false;
  DrawableObject* m_pDrawableObj = nullptr;
  PhysicsObject* m_pPhysicsObject = nullptr;
  cFielder* m_pTarget = nullptr;
  // None when the boss threw it.
  cFielder* m_pThrower = nullptr;
  ePowerUpType m_eType = POWER_UP_GREEN_SHELL;
  Timer mtActiveTimer;
  Timer mtNoHitTimer;
  u16 m_aOrientation = 0;
  f32 m_scale = 1.0f;
  tzVector3 m_v3Position = {};
  tzVector3 m_v3PrevPosition = {};
  tzVector3 m_v3Velocity = {};
  const char* m_szStreakTexture = nullptr;
  f32 m_fBlurWidth = 0.0f;
  f32 m_fBlurLength = 0.0f;
  // The running in-effect sound's emitter, or 0.
  std::uintptr_t m_uVoiceID = 0;
  BlurHandler* m_pBlurHandler = nullptr;
  s32 m_nIndex = -1;
  s32 m_nThrowerPadID = -1;
  ePowerupSize meSize = POWERUPSIZE_SMALL;
  u8 mbExploder = false;

protected:
  // The kind's end: a kind's Update ends with it.
  void FinishUpdate(bool alwaysLoud);
  // The shells' common end: blown up below the blow-up speed once the no-hit
  // time is over, slowed above the too-fast speed.
  void UpdateShellSpeed();
  // The kind's explosion effect of its size, unless silent (shells, banana).
  void StartEndEffect(const char* const names[3], bool silent);
};

class GreenShell final : public PowerupBase {
public:
  GreenShell(cFielder* target, f32 radius, ePowerupSize size, bool exploder, int slot)
      : PowerupBase(target, POWER_UP_GREEN_SHELL, radius, size, exploder, slot) {}
  ~GreenShell() override = default;
  void Destroy(bool silent) override;
  void Update(float dt) override;
  TZ_SLOTPOOL_ALLOCATION(GreenShell, m_GreenShellSlotPool)
};

class RedShell final : public PowerupBase {
public:
  RedShell(cFielder* target, f32 radius, ePowerupSize size, bool exploder, int slot)
      : PowerupBase(target, POWER_UP_RED_SHELL, radius, size, exploder, slot) {}
  ~RedShell() override = default;
  void Destroy(bool silent) override;
  void Update(float dt) override;
  // Turns toward the target; loses it once past it.
  void SeekTarget();
  TZ_SLOTPOOL_ALLOCATION(RedShell, m_RedShellSlotPool)
};

class QuilloShell final : public PowerupBase {
public:
  QuilloShell(cFielder* target, f32 radius, ePowerupSize size, bool exploder, int slot)
      : PowerupBase(target, POWER_UP_QUILLO_SHELL, radius, size, exploder, slot) {}
  ~QuilloShell() override = default;
  void Destroy(bool silent) override;
  void Update(float dt) override;
  TZ_SLOTPOOL_ALLOCATION(QuilloShell, m_QuilloShellSlotPool)
};

class FreezeShell final : public PowerupBase {
public:
  FreezeShell(cFielder* target, f32 radius, ePowerupSize size, bool exploder, int slot)
      : PowerupBase(target, POWER_UP_FREEZE_SHELL, radius, size, exploder, slot) {}
  ~FreezeShell() override = default;
  void Destroy(bool silent) override;
  void Update(float dt) override;
  TZ_SLOTPOOL_ALLOCATION(FreezeShell, m_FreezeShellSlotPool)
};

class Banana final : public PowerupBase {
public:
  Banana(cFielder* target, f32 radius, ePowerupSize size, bool exploder, int slot)
      : PowerupBase(target, POWER_UP_BANANA, radius, size, exploder, slot) {}
  ~Banana() override = default;
  void Destroy(bool silent) override;
  void Update(float dt) override;
  TZ_SLOTPOOL_ALLOCATION(Banana, m_BananaSlotPool)
};

class Blastik final : public PowerupBase {
public:
  Blastik(cFielder* target, f32 radius, ePowerupSize size, bool exploder, int slot)
      : PowerupBase(target, POWER_UP_BLASTIK, radius, size, exploder, slot) {}
  ~Blastik() override = default;
  void Destroy(bool silent) override;
  // Lobbed at the target with its flight sound and the crowd's anticipation.
  void ThrowAt(cFielder* thrower, Gorath* boss) override;
  void Update(float dt) override;

  // A mine does not go off when it rests on the scenery.
  u8 mbIsMine = false;
  // The flight sound's emitter, or 0.
  std::uintptr_t pMovementEmitter = 0;
  TZ_SLOTPOOL_ALLOCATION(Blastik, m_BlastikSlotPool)
};

// ---- the model pool and the registry ----------------------------------------------

// 25 drawn models per thrown kind, cloned from the kind's master model when
// the stadium loads and lent to the items.
class PowerupModelPool {
public:
  // Finds the kind's master model in the world by its hash, hides it and
  // makes its 25 hidden, free clones "powerup_generated_<n>".
  void Initialize(int type, unsigned long masterHash);
  // The first free model of the kind (taken), or none.
  DrawableObject* Take(int type);
  // The model back into the pool (hidden, free).
  void Give(DrawableObject* model);
  // Every entry empty and the count 0.
  void Clear();

  s32 mNum = 0;
  DrawableObject* mObjs[POWERUP_NUM_THROWN_KINDS][POWERUP_NUM_SLOTS] = {};
  u8 mFree[POWERUP_NUM_THROWN_KINDS][POWERUP_NUM_SLOTS] = {};
};

extern PowerupModelPool g_PowerupModelPool;

// The item whose drawn model has that name hash (the replay snapshots find
// items by their models), or none.
PowerupBase* FindPowerUp(unsigned long hash);

// The lower-case name hashes of the thrown kinds' master models, by kind.
extern const u32 g_uPowerupMasterHashes[POWERUP_NUM_THROWN_KINDS];

// ---- the throw -------------------------------------------------------------------

// Throws count items of a thrown kind (0 to 5) for exactly one of the thrower
// and the boss: sizes, explosions, layout and targets chosen, the first item
// thrown at the target and the others laid out after it.  Fewer items when
// the slots run out.  Always true.
bool PowerupCreateAndThrow(cFielder* thrower, ePowerUpType type, int count, Gorath* boss);
// Places item i (1 and up) of a throw relative to the first.
void PowerupThrowPosition(int i, eThrowStyle style, PowerupBase* item, PowerupBase* first);
// Whom the thrower (or the boss) aims at: the best placed opponent not down
// or frozen, the ball's holder or pass target at once; the striker when all
// four are down or frozen.
cFielder* FindPowerupTarget(cFielder* thrower, Gorath* boss);
