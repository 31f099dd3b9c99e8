// The emission manager and its controllers: every effect that plays is an
// EmissionController, one instance of an effects group with a position, a
// direction, a velocity, optionally a pose to follow, two callbacks and one
// particle system per entry.  The manager owns the live controllers: it
// creates them for the game, updates and draws them once a frame, evicts the
// oldest when there are too many, collects the effect lights of the frame,
// keeps the effects error log, and records and replays effects.
//
// Usual sequence: fxGetGroup(name), EmissionManager::Create(group, 0), then
// set position, velocity, direction, pose and callbacks on the controller;
// afterwards move it from its update callback, Kill/Die it, Destroy it, or let
// it end by itself.  Main thread only.
#pragma once

#include <cstdint>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/function.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectsreader.h"
#include "engine/global/src/effects/particlelist.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/replay/replayframe.h"

class cPoseAccumulator;
class cPN_SAnimController;
class EmissionController;

// ---- constants ---------------------------------------------------------------------

// Controllers beyond this are told to die, oldest first (a soft limit).
constexpr s32 FX_MAX_CONTROLLERS = 128;
// Lingering controllers beyond this are told to die, oldest first.
constexpr s32 FX_MAX_LINGERING_CONTROLLERS = 12;
// Effect lights kept per frame; further ones are dropped.
constexpr s32 FX_MAX_EFFECT_LIGHTS = 3;
// Controllers one replay record may hold.
constexpr s32 FX_MAX_RECORDED_CONTROLLERS = 255;
// Automatic ids run 1 .. FX_MAX_AUTOMATIC_ID, then 0, 1, ...
constexpr u16 FX_MAX_AUTOMATIC_ID = 32278;
// User data that exempts a controller from eviction (the world's replay-only effects).
constexpr u32 FX_USERDATA_NO_EVICT = 0xDEADBEEFu;
// Ground height of a new controller.
constexpr f32 FX_DEFAULT_GROUND = 0.015625f;
// Seconds the error panel is shown after the first error.
constexpr f32 FX_ERROR_DISPLAY_SECONDS = 5.0f;
// Joint hash meaning "no joint" in an entry: such an entry gets no system.
constexpr u32 FX_NO_JOINT = 0xFFFFFFFFu;

// ---- structs -----------------------------------------------------------------------

// A light a particle gives off this frame.
struct EffectsLight {
  tzVector3 m_v3Position;
  f32 m_fRadius;
  tzColour m_Colour;
};

// One line of the effects error log.
struct ErrorMessage : efNode {
  char szErrorMessage[FX_ERROR_MESSAGE_SIZE];
};

// What a user effect instance is given of its controller.
struct UserEffectInfo {
  const tzVector3* pv3Position;
  const tzVector3* pv3Direction;
};

// A user effect read from a group that can play: the group holds the entry,
// each controller an instance made with NewInstance.  Entries of other kinds
// are reported once per controller and play nothing.
class UserEffect : public UserEffectSpec {
public:
  // A new instance for one controller (the controller owns and deletes it).
  virtual UserEffect* NewInstance() const = 0;
  // Once a frame with the step and the controller's position and direction.
  virtual void Update(f32 dt, const UserEffectInfo& info) = 0;
  // True once the instance has nothing more to show.
  virtual bool IsFinished() const = 0;
  // Draws the instance into the view.
  virtual void Render(const UserEffectInfo& info, eGLView view) = 0;
};

// The callbacks a controller holds.
typedef Function1<void, EmissionController&> EmissionCallback;
typedef void (*EmissionCallbackFunction)(EmissionController&);

// ---- the controller ----------------------------------------------------------------

class EmissionController : public efNode, public NotReplayablePod {
public:
  // Every field as documented, one system per entry that can be bound, one
  // user effect instance per user entry.  The manager calls this; the game
  // goes through EmissionManager::Create.
  EmissionController(EffectsGroup* group, u16 id, eGLView view);
  // Fires a pending finished callback, then frees systems, particles and
  // user effect instances and leaves the lingering count.
  ~EmissionController();
  EmissionController(const EmissionController&) = delete;
  EmissionController& operator=(const EmissionController&) = delete;

  // ---- placing (any time)

  void SetPosition(const tzVector3& v) { m_vPosition = v; }
  const tzVector3& GetPosition() const { return m_vPosition; }
  void SetDirection(const tzVector3& v) { m_vDirection = v; }
  void SetVelocity(const tzVector3& v) { m_vVelocity = v; }
  // The pose whose joints bind joint entries, and the animation whose mirroring
  // mirrors them; neither is owned and both must outlive the controller or be reset.
  void SetPoseAccumulator(const cPoseAccumulator* pose) { m_pPose = pose; }
  void SetAnimController(const cPN_SAnimController* controller) { m_pAnimController = controller; }

  // ---- callbacks

  // Replaces the finished callback (fires once: systems done, Die or destruction).
  void SetFinishedCallback(const EmissionCallback& f);
  void SetFinishedCallback(EmissionCallbackFunction f);
  // Replaces the update callback and calls it once at once, so the game's
  // callback places the effect before its first update.
  void SetUpdateCallback(const EmissionCallback& f);
  void SetUpdateCallback(EmissionCallbackFunction f);

  // ---- playing

  // The manager's per-frame step; false once the effect is over.
  bool Update(f32 dt);
  // Draws every visible system and every unfinished user effect instance.
  void Render();
  // Stops emission and lingering; fires the finished callback.  The
  // controller stays until its particles are gone.
  void Die();
  // The group's lingering flag.
  bool IsLingering() const;
  // The largest remaining emission time of the systems, at least 0.
  f32 GetRemainingTime() const;
  // Builds the systems and user effect instances from the group (the constructor does).
  void InitializeSystemsFromGroup();

  // ---- replay

  // The controller's own record (SaveFrame or LoadFrame); saving clears the
  // replaying state, loading sets it and the step from the recorded age.
  template <typename Frame>
  void Replay(Frame& frame);

  // fields, in the record's order
  EffectsGroup* m_pGroup;
  efList<ParticleSystem> m_Systems;
  EmissionCallback mUpdateCallback;
  EmissionCallback mFinishedCallback;
  s8 m_GlView;
  u8 m_Replaying = false;
  f32 m_Age = 0.0f;
  f32 m_ReplayDeltaTime = 0.0f;
  f32 m_fGround = FX_DEFAULT_GROUND;
  u16 m_aFacing = 0;
  u8 m_bVisible = true;
  u8 m_bDisabled = false;
  tzVector3 m_vPosition = {0.0f, 0.0f, 0.0f};
  tzVector3 m_vDirection = {0.0f, 0.0f, 1.0f};
  tzVector3 m_vVelocity = {0.0f, 0.0f, 0.0f};
  const cPoseAccumulator* m_pPose = nullptr;
  const cPN_SAnimController* m_pAnimController = nullptr;
  u16 m_Id;
  u32 m_uUserData = 0;
  u32 m_uJointIDOverride = 0;
  s32 m_nUserEffects = 0;
  UserEffect** m_pUserEffects = nullptr;
  u8 m_bPoseErrorDisplayed = false;

private:
  // The emitter position of a system bound to a joint of the pose.
  tzVector3 JointPosition(const EffectsSpec& spec, tzVector3& velocity);
  // Fires the finished callback if set, and clears it.
  void FireFinished();

  // The plain functions behind the callbacks (0 for functors), for the replay record.
  EmissionCallbackFunction m_pfnUpdate = nullptr;
  EmissionCallbackFunction m_pfnFinished = nullptr;
  bool m_bCountedLingering = false;
};

// ---- the manager -------------------------------------------------------------------

class EmissionManager : public NotReplayablePod {
public:
  // ---- life (per match)

  // Before the effects files are read: stores the default view, makes the
  // lists and installs the error log as the effects error sink.  Always true.
  static bool Startup(eGLView view);
  // At match teardown, before fxParticleShutdown: destroys every controller
  // (callbacks fire), frees the error log.  Always true.
  static bool Shutdown();

  // ---- effects

  // A new controller for the group, appended to the list; id 0 takes an
  // automatic id.  A null group, or a call before Startup, gives a
  // controller that plays nothing (reported), never null.
  static EmissionController* Create(EffectsGroup* group, u16 id);
  // Tells every controller with that user data (and group, when given) to die.
  static void Kill(u32 userData, const EffectsGroup* group);
  // Destroys every controller with that user data (and group, when given) at once.
  static void Destroy(u32 userData, const EffectsGroup* group);
  // Destroys every controller of the default view at once, sparing those of
  // user data 0xDEADBEEF when asked.
  static void DestroyAll(bool spareNoEvict);
  // Some controller matches: user data 0 matches any, a null group any group.
  static bool IsPlaying(u32 userData, const EffectsGroup* group);
  // The controller is still in the list (ask before using a held pointer).
  static bool IsStillAlive(const EmissionController* controller);
  // The controller list, for walking.
  static efList<EmissionController>& GetContainer();
  // Up to n passes, each telling the oldest eligible controller to die
  // (lingering ones only, when asked); 0xDEADBEEF and age 0 are never chosen.
  static void KillOldest(s32 n, bool lingeringOnly);

  // ---- per frame

  // Updates every controller, destroys the finished, evicts above 128 and
  // draws the error panel and overload warnings (development configuration).
  static void Update(f32 dt);
  // Resets the frame's effect lights and draws every controller.
  static void Render();

  // ---- effect lights

  // Keeps a copy when fewer than 3 are kept this frame.
  static void AddEffectsLight(const EffectsLight& light);
  static s32 GetNumLights();
  // The i-th light of this frame, or null outside 0 .. count - 1.
  static const EffectsLight* GetLight(s32 i);

  // ---- error log

  // Formats into 256 characters, keeps a copy, prints it; the first error
  // opens the error panel for 5 seconds.  Records nothing in the release configuration.
  static void AddError(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // Messages in the log.
  static s32 GetNumErrors();

  // ---- replay

  // The one object the render snapshot records and replays (recording at first).
  static EmissionManager* InstanceForReplayOnly();
  // Records the default view's controllers / plays them back.
  void Replay(SaveFrame& frame);
  void Replay(LoadFrame& frame);

  // ---- queries for the game's displays and tests

  // Lingering controllers alive, the running average count, the largest record.
  static s32 GetLingeringCount();
  static s32 GetAverageCount();
  static s32 GetRecordedHighWater();
  // The default view given to Startup.
  static eGLView GetDefaultView();

  // ---- for controllers

  // A controller of a lingering group was built / destroyed.
  static void AddLingering();
  static void RemoveLingering();
  // The next automatic id.
  static u16 NextId();

  bool mRecording = true;

private:
  EmissionManager() = default;
};

// ---- terrain -----------------------------------------------------------------------

// The current terrain hash (0 = none); entries with a terrain list play only on theirs.
void fxSetTerrain(u32 hash);
u32 fxGetTerrain();
