// The match rendering's screen and stadium effects that the game frame starts,
// updates and tears down: wiper, depth of field, motion blur, the electric
// fence, the side-line explodables and characters and the stadium characters'
// loader.
//
// Interim: nothing is drawn or loaded.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class BlurHandler;

// ---- screen effects ----------------------------------------------------------------

class Wiper {
public:
  static void Initialize();
};

class DepthOfFieldManager {
public:
  static void Initialize();
  static void TurnOn();
  static void TurnOff();
  // The pass's focus, once a frame.
  static void Update();
  static bool s_bOn;
  // The developer's view of the focus ("Dof Debug").
  static bool s_bDebug;

  static DepthOfFieldManager instance;
  // Focus distance of the pass, metres; the animated camera writes it.
  f32 m_fDistanceFromCamera = 0.0f;
};

class BlurManager {
public:
  static void Shutdown();
  // A new trail drawn with the texture (copied), width, length and blending
  // (additive or not); its owner adds its points and lets it die.
  static BlurHandler* GetNewHandler(const char* texture, f32 width, f32 length, bool additive);
  // The trail fades over the time and is freed: drop the pointer after.
  static void DestroyHandler(BlurHandler* handler, f32 seconds);
  // The motion trails, once a frame outside the replays.
  static void Update(float dt) { ++s_nUpdates; }
  static u32 s_nUpdates;
};

// The darkening around a super shot, the super-shot meter and the player
// indicators, drawn once a frame (the photo flash and the flares are
// gamerender/lighteffects.h).

// The darkening of the world around a super shot.  Interim: it never
// darkens (mActive false, mPos 0); the super-shot meter's work replaces it.
class WorldDarkening {
public:
  static WorldDarkening* Instance();
  static void UpdateAndRender(float dt) {}

  // On while the world is darkened: the packet hooks then draw translucent
  // world packets under the darkening.
  bool mActive = false;
  // The darkening's present strength, 0 for none.
  f32 mPos = 0.0f;
};

class ShootToScoreMeter {
public:
  static void UpdateAndRender(float dt) {}
};

// Counts its calls.
void UpdateAndRenderIndicators(float dt);
extern u32 g_nIndicatorUpdates;

// ---- the electric fence ---------------------------------------------------------------

void InitializeElectricFence();
void FreeElectricFence();
// The fence's effect where a character hits it: position, the wall's normal
// and the character's index (interim: counted).
void EmitElectricFenceCharacterEffect(const tzVector3& position, const tzVector3& normal, u32 characterIndex);
extern u32 g_nElectricFenceCharacterEffects;
// The fence's spark where the ball or a thrown item meets it, owned by that
// object (interim: counted, with the last spark's place and owner).
void EmitElectricFenceBallEffect(const tzVector3& position, const tzVector3& normal, const void* owner);
// Whether a spark owned by the object is still playing (interim: a spark
// plays nothing, so none is).
bool IsElectricFenceEffectPlaying(const void* owner);
extern u32 g_nElectricFenceBallEffects;
extern tzVector3 g_v3LastElectricFenceBallEffect;
extern const void* g_pLastElectricFenceBallEffectOwner;

// ---- the stadium's side-line objects and characters -----------------------------------

class SidelineExplodableManager {
public:
  static void Update(float dt);
  static void DestroyAllActiveFragments(bool all);
  static void CleanUp();
};

// The side-line objects the stadium loads (interim: nothing, always loaded).
class StaticModelExplodable {
public:
  static bool LoadGeometry() { return true; }
  static void CreateExplodablesFromHelperObjects() {}
};

class AnimatedModelExplodable {
public:
  static bool LoadGeometry() { return true; }
};

// ---- the stadium's characters -----------------------------------------------------------

class cFielder;
class cTeam;
namespace Audio {
class cCharacterSFX;
}

enum SkinAnimatedNPC_Type : s32 {
  SkinAnimatedNPC_BASE = 0,
  SkinAnimatedNPC_MOVABLE = 1,
  SkinAnimatedNPC_CAMERA_GUY = 2,
  SkinAnimatedNPC_GRINDEL = 3,
  SkinAnimatedNPC_GORATH = 4,
  NUM_SkinAnimatedNPC_TYPES = 5,
};

class DrawableCharacter;
class cPoseAccumulator;
class cPoseNode;

// A stadium character (interim until the stadium characters land: its kind,
// its pose and its visibility; drawing from a replay draws nothing).
class SkinAnimatedNPC {
public:
  virtual ~SkinAnimatedNPC() = default;
  virtual SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const { return SkinAnimatedNPC_BASE; }
  // Draws the character posed by the accumulator (in the release program at
  // the world matrix).
#if TZ_RELEASE
  virtual void RenderFromReplay(cPoseAccumulator* accumulator, const tzMatrix4& world) {}
#else
  virtual void RenderFromReplay(cPoseAccumulator* accumulator) {}
#endif

  // Not owned.
  cPoseAccumulator* mpPoseAccumulator = nullptr;
  cPoseNode* mpPoseTree = nullptr;
  bool mbIsVisible = false;
};

// One that moves over the pitch, with a physics sphere.
class SkinAnimatedMovableNPC : public SkinAnimatedNPC {
public:
  SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const override { return SkinAnimatedNPC_MOVABLE; }
  // The head tracking's angles (16-bit units); the base looks straight ahead.
  virtual f32 GetHeadSpin() const { return 0.0f; }
  virtual f32 GetHeadTilt() const { return 0.0f; }
  // The debug state a replay hands back to ReplayDebugDraw; -1 for none.
  virtual int GetDebugState() const { return -1; }
  virtual void ReplayDebugDraw(int state, const DrawableCharacter& drawable) {}

  tzVector3 mv3Position = {};
  u16 maFacingDirection = 0;
};

// The chained biter (interim: it stays off the pitch; a fall only notes its
// thrower and target).
class Grindel : public SkinAnimatedMovableNPC {
public:
  SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const override { return SkinAnimatedNPC_GRINDEL; }
  // Off the pitch.
  bool IsHidden() const { return mbHidden; }
  // Takes it off the pitch; its target and thrower are dropped.
  void Hide() {
    mbHidden = true;
    mpTarget = nullptr;
    mpThrower = nullptr;
    mnThrowerPadID = -1;
  }
  // Drops it onto the target for the thrower's team.
  void Fall(cFielder* pThrower, cFielder* pTarget) {
    mpThrower = pThrower;
    mpTarget = pTarget;
  }
  // Chooses a new target among the team's field players: the one holding the
  // ball or receiving the pass when it plays for the team, else the nearest;
  // never one lying down or the present target; the team's striker when
  // nobody qualifies.  Defined with the power-up targets (ai/powerupthrow.cpp).
  void FindTarget(cTeam* pTeam);

  tzVector3 mv3Velocity = {};
  // The field player it hunts, or none.
  cFielder* mpTarget = nullptr;
  cFielder* mpThrower = nullptr;
  s32 mnThrowerPadID = -1;
  bool mbHidden = true;
};

enum eGorathState : s32 {
  GORATH_STATE_HIDDEN = 0,
};

// The boss (interim: it stays hidden; its attacks and the field tilt it is
// given are noted).
class Gorath : public SkinAnimatedMovableNPC {
public:
  SkinAnimatedNPC_Type GetSkinAnimatedNPC_Type() const override { return SkinAnimatedNPC_GORATH; }
  // Starts its attack.
  void ActionInit() { ++mnAttacks; }
  // Leaves the pitch.
  void ActionHide() { meGorathState = GORATH_STATE_HIDDEN; }
  // The field tilt the boss uses.
  static void SetTiltParameters(float tilt) { sfTilt = tilt; }
  // Chooses a new target: the field player holding the ball unless it is
  // invincible, else the power-up target the boss would throw at.  Defined with
  // the power-up targets (ai/powerupthrow.cpp).
  void FindTarget();

  eGorathState meGorathState = GORATH_STATE_HIDDEN;
  // The head joint the drawing tracks; -1 for none.
  s32 mnHeadJointIndex = -1;
  // The field player it chases, or none.
  cFielder* mpTarget = nullptr;
  // Its sound player (not owned; none while the boss makes no sound).
  Audio::cCharacterSFX* m_pCharacterSFX = nullptr;
  s32 mnAttacks = 0;
  static float sfTilt;
};

// The stadium's characters: one chained biter and one boss for every stadium.
class NPCManager {
public:
  NPCManager() : mpGrindel(new Grindel()), mpGorath(new Gorath()) {}
  ~NPCManager() {
    delete mpGrindel;
    delete mpGorath;
  }
  NPCManager(const NPCManager&) = delete;
  NPCManager& operator=(const NPCManager&) = delete;

  // Side-line characters, once per fixed sub-step.
  void UpdateAINPCs(float dt) {}
  // Every frame: the stadium's characters' animation and drawing.
  void UpdateNPCs(float dt) {}
  void RenderNPCs() {}

  Grindel* mpGrindel;
  Gorath* mpGorath;
};

// ---- the loaders of a match ----------------------------------------------------------

class NPCLoader : public Loader {
public:
  bool StartLoad(LoadingManager* manager) override { return true; }
  const char* GetName() override { return "NPCLoader"; }
};

extern NPCLoader TheNPCLoader;
