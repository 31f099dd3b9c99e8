// Emission controllers: building one from its group, following its object or
// pose, updating and drawing its systems and user effects, and dying.
#include <cmath>

#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "sdk/os/os.h"

namespace {

// Runs one playing effect from its group's specs to its end. The constructor builds a particle
// system per usable spec plus the user effects, Update places each system at the object or at a
// skeleton joint and steps it, and Render draws what is left. Update returns false once nothing is
// left to play. Replay saves or loads the state, and a load also sets the step that the next
// Update takes instead of its own dt. Lingering controllers share a count held by EmissionManager.
constexpr const char* kNoPoseError = "No Pose Buffer To Play Effect - playing at default position";

f32 Distance(const tzVector3& a, const tzVector3& b) {
  const f32 dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool IsMirrored(const cPN_SAnimController* controller) { return controller->m_bMirror != 0; }

}  // namespace

// ---- building ---------------------------------------------------------------------------

EmissionController::EmissionController(EffectsGroup* group, u16 id, eGLView view)
    : m_pGroup(group), m_GlView(s8(view)), m_Id(id) {
  // Set before InitializeSystemsFromGroup, which sizes the user effect array with it.
  m_nUserEffects = group != nullptr ? group->m_nUserSpecs : 0;
  InitializeSystemsFromGroup();
  if (IsLingering()) {
    // Remembers that this controller was counted, so the destructor takes back exactly what was
    // added here.
    m_bCountedLingering = true;
    EmissionManager::AddLingering();
  }
  // The count already includes this controller if it lingers: at one over the limit, excess is 1
  // and the manager is asked to kill one.
  const s32 excess = EmissionManager::GetLingeringCount() - FX_MAX_LINGERING_CONTROLLERS;
  if (excess > 0) EmissionManager::KillOldest(excess, /*lingeringOnly=*/true);
}

void EmissionController::InitializeSystemsFromGroup() {
  if (m_pGroup == nullptr) return;
  for (s32 i = 0; i < m_pGroup->m_nNumSpecs; ++i) {
    EffectsSpec& spec = m_pGroup->m_pSpecs[i];
    // A joint spec without a joint is passed over silently, while a missing template below is
    // reported.
    if (spec.m_eAttach == FXBind_Joint && spec.m_uJointID == FX_NO_JOINT) continue;
    if (spec.m_pTemplate == nullptr) {
      EmissionManager::AddError("effect group %08x: entry %d has no template", m_pGroup->m_uHashID, int(i));
      continue;
    }
    ParticleSystem* system = new ParticleSystem(spec.m_pTemplate, &spec);
    system->m_fDelay = spec.m_fDelay;
    m_Systems.Append(system);
  }
  if (m_nUserEffects <= 0 || m_pGroup->m_pUserSpecs == nullptr) {
    // With the count at zero, the loops in Update, Render and the destructor never touch the array
    // that was not allocated.
    m_nUserEffects = 0;
    return;
  }
  m_pUserEffects = new UserEffect*[m_nUserEffects];
  for (s32 i = 0; i < m_nUserEffects; ++i) {
    // The cast gives null for an empty entry or one of another type. The slot then stays null, so
    // every loop over m_pUserEffects except the deleting one has to test for it.
    const UserEffect* kind = dynamic_cast<const UserEffect*>(m_pGroup->m_pUserSpecs[i]);
    m_pUserEffects[i] = kind != nullptr ? kind->NewInstance() : nullptr;
    if (m_pUserEffects[i] == nullptr) {
      EmissionManager::AddError("effect group %08x: user effect %d cannot play", m_pGroup->m_uHashID, int(i));
    }
  }
}

EmissionController::~EmissionController() {
  // Fired first, while the systems and user effects still exist for the callback to look at. It
  // does nothing if Update or Die already fired it.
  FireFinished();
  while (ParticleSystem* system = m_Systems.Remove()) delete system;
  for (s32 i = 0; i < m_nUserEffects; ++i) delete m_pUserEffects[i];
  delete[] m_pUserEffects;
  m_pUserEffects = nullptr;
  m_nUserEffects = 0;
  if (m_bCountedLingering) EmissionManager::RemoveLingering();
  mUpdateCallback = EmissionCallback();
  m_pfnUpdate = nullptr;
}

// ---- callbacks ----------------------------------------------------------------------------

void EmissionController::SetFinishedCallback(const EmissionCallback& f) {
  mFinishedCallback = f;
  // A functor has no plain function word, so the old one is dropped and Replay has nothing stale
  // to record.
  m_pfnFinished = nullptr;
}

void EmissionController::SetFinishedCallback(EmissionCallbackFunction f) {
  mFinishedCallback = EmissionCallback(f);
  m_pfnFinished = f;
}

void EmissionController::SetUpdateCallback(const EmissionCallback& f) {
  mUpdateCallback = f;
  m_pfnUpdate = nullptr;
  // Called at once, so the callback must be ready to run before SetUpdateCallback returns, ahead
  // of the next Update.
  if (!mUpdateCallback.IsEmpty()) mUpdateCallback(*this);
}

void EmissionController::SetUpdateCallback(EmissionCallbackFunction f) {
  mUpdateCallback = EmissionCallback(f);
  m_pfnUpdate = f;
  if (!mUpdateCallback.IsEmpty()) mUpdateCallback(*this);
}

void EmissionController::FireFinished() {
  if (mFinishedCallback.IsEmpty()) return;
  // Cleared before the call, so a callback that destroys effects cannot fire it twice.
  EmissionCallback callback = static_cast<EmissionCallback&&>(mFinishedCallback);
  mFinishedCallback = EmissionCallback();
  m_pfnFinished = nullptr;
  callback(*this);
}

// ---- playing ------------------------------------------------------------------------------

bool EmissionController::IsLingering() const { return m_pGroup != nullptr && m_pGroup->m_bIsLingering; }

// The longest remaining time among the systems, or 0 when there are none. User effects are not
// counted.
f32 EmissionController::GetRemainingTime() const {
  f32 remaining = 0.0f;
  for (const ParticleSystem* s = m_Systems.Head(); s != nullptr; s = efList<ParticleSystem>::Next(s)) {
    const f32 r = s->GetRemainingTime();
    if (r > remaining) remaining = r;
  }
  return remaining;
}

// Finds where a joint-bound system belongs in the current pose; m_pPose must not be null. The
// velocity is changed only for JB_Ascend, which zeroes it. A joint the skeleton lacks falls back
// to the object's position.
tzVector3 EmissionController::JointPosition(const EffectsSpec& spec, tzVector3& velocity) {
  const cSHierarchy* hierarchy = m_pPose->GetBaseSHierarchy();
  if (spec.m_eJointBinding == JB_Ascend) {
    velocity = tzVector3{0.0f, 0.0f, 0.0f};
    const u32 joint = m_uJointIDOverride != 0 ? m_uJointIDOverride : spec.m_uJointID;
    int node = hierarchy != nullptr ? hierarchy->GetNodeIndexByID(joint) : -1;
    if (node < 0) return m_vPosition;   // a joint this skeleton lacks: play at the object
    // Distance to climb from the joint towards the root. With velocity 2 and age 1.5, D is 3: a
    // first bone of length 2 leaves 1, and on a next bone of length 4 f is 0.25, a quarter of the
    // way to the parent.
    f32 D = spec.m_fJointVelocity * m_Age;
    for (int parent = hierarchy->GetParent(node); parent >= 0; parent = hierarchy->GetParent(node)) {
      const tzVector3& a = m_pPose->GetNodeMatrix(node).GetTranslation();
      const tzVector3& b = m_pPose->GetNodeMatrix(parent).GetTranslation();
      const f32 d = Distance(a, b);
      if (d >= D) {
        if (d <= 0.0f) return a;   // no distance left on a bone of no length
        const f32 f = D / d;
        return tzVector3{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
      }
      D -= d;
      node = parent;
    }
    // The climb has passed the last bone, so the effect rests at the root.
    return m_pPose->GetNodeMatrix(node).GetTranslation();
  }
  u32 joint = spec.m_uJointID;
  if (m_pAnimController != nullptr && IsMirrored(m_pAnimController) && hierarchy != nullptr) {
    const int node = hierarchy->GetNodeIndexByID(joint);
    // A mirrored animation swaps the joint for its counterpart. The override is applied afterwards
    // and so is never mirrored.
    if (node >= 0) joint = hierarchy->GetNodeID(hierarchy->GetMirroredNode(node));
  }
  if (m_uJointIDOverride != 0) joint = m_uJointIDOverride;
  const int node = hierarchy != nullptr ? hierarchy->GetNodeIndexByID(joint) : -1;
  if (node < 0) return m_vPosition;
  return m_pPose->GetNodeMatrix(node).GetTranslation();
}

bool EmissionController::Update(f32 dt) {
  if (m_bDisabled) return true;
  f32 step = dt;
  // Replay has already moved m_Age to the playback time, so only the step is taken here and the
  // age is not advanced again.
  if (m_Replaying) {
    step = m_ReplayDeltaTime;
  } else {
    m_Age += dt;
  }
  // Runs before the systems are placed, so a position the callback sets takes effect in this same
  // update. It also runs when the step is zero.
  if (!mUpdateCallback.IsEmpty()) mUpdateCallback(*this);
  // A zero or negative step, as when a replay goes backwards, moves nothing and keeps the
  // controller alive.
  if (step <= 0.0f) return true;

  s32 considered = 0, ended = 0;
  const u32 terrain = fxGetTerrain();
  for (ParticleSystem* system = m_Systems.Head(); system != nullptr;) {
    // Taken before the step, since the system may be deleted below.
    ParticleSystem* next = efList<ParticleSystem>::Next(system);
    system->m_aFacing = m_aFacing;
    const EffectsSpec* spec = system->m_pSpec;
    // A system whose spec excludes the current terrain stays in the list but is neither stepped
    // nor counted as considered. Terrain 0 switches this filter off.
    if (spec != nullptr && spec->m_pTerrainSpec != nullptr && terrain != 0 &&
        !spec->m_pTerrainSpec->HasTerrain(terrain)) {
      system = next;
      continue;
    }
    ++considered;
    tzVector3 P = m_vPosition;
    tzVector3 V = m_vVelocity;
    if (spec != nullptr) {
      system->m_uLayer = spec->m_uLayer;
      if (spec->m_eAttach == FXBind_Joint) {
        if (m_pPose != nullptr) {
          P = JointPosition(*spec, V);
        } else if (!m_bPoseErrorDisplayed) {
          // Reported once per controller; the system goes on playing at m_vPosition.
          m_bPoseErrorDisplayed = true;
          EmissionManager::AddError("%s", kNoPoseError);
        }
      }
      // Ground height replaces z before the offset is added: ground 0.5 and offset 0.25 give 0.75.
      if (spec->m_bGround) P.z = m_fGround;
      P.z += spec->m_fOffset;
    }
    system->m_vPosition = P;
    system->m_vForward = m_vDirection;
    system->m_vVelocity = V;
    system->UpdateCoordSys();
    system->m_bVisible = m_bVisible;
    if (!system->Update(step)) {
      delete m_Systems.Remove(system);
      ++ended;
    }
    system = next;
  }
  // Ended systems leave the list, so only survivors are considered next time. If two of three end
  // now, 2 is not 3; later the last gives 1 of 1. With none considered, 0 equals 0 also counts as
  // finished.
  bool finished = ended == considered;
  // Tells of the particles' end only: a user effect may still keep the controller alive below.
  // Later updates do not repeat the call, as FireFinished clears the callback.
  if (finished) FireFinished();

  if (m_nUserEffects > 0) {
    const UserEffectInfo info{&m_vPosition, &m_vDirection};
    for (s32 i = 0; i < m_nUserEffects; ++i) {
      UserEffect* effect = m_pUserEffects[i];
      if (effect == nullptr) continue;
      effect->Update(step, info);
      if (!effect->IsFinished()) finished = false;
    }
  }
  return !finished;
}

void EmissionController::Render() {
  if (m_bDisabled) return;
  for (ParticleSystem* s = m_Systems.Head(); s != nullptr; s = efList<ParticleSystem>::Next(s)) {
    if (!s->m_bVisible) continue;
    // The view is chosen per system, so one controller can draw into both the lingering view and
    // its own.
    const bool lingering = s->m_pSpec == nullptr || s->m_pSpec->m_fLingerStart > 0.0f;
    s->RenderAllParticles(lingering ? GLV_LingeringParticles : eGLView(m_GlView));
  }
  const UserEffectInfo info{&m_vPosition, &m_vDirection};
  for (s32 i = 0; i < m_nUserEffects; ++i) {
    UserEffect* effect = m_pUserEffects[i];
    if (effect != nullptr && !effect->IsFinished()) effect->Render(info, eGLView(m_GlView));
  }
}

// Systems are told to die but stay in the list until Update finds them ended. The finished
// callback fires right away, without waiting for the last particle, and user effects are not told.
void EmissionController::Die() {
  for (ParticleSystem* s = m_Systems.Head(); s != nullptr; s = efList<ParticleSystem>::Next(s)) s->Die();
  FireFinished();
}

// ---- replay -------------------------------------------------------------------------------

namespace {

using Compressed = FloatCompressor<-255, 255, 6>;

template <typename Frame>
void ReplayPlacement(Frame& frame, tzVector3& position, tzVector3& direction, tzVector3& velocity) {
  for (tzVector3* v : {&position, &direction, &velocity}) {
    for (f32& e : v->e) Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, Compressed(e));
  }
}

}  // namespace

// One body serves saving and loading, so both visit the fields in the same order.
template <typename Frame>
void EmissionController::Replay(Frame& frame) {
  constexpr bool kLoading = kReplayLoading<Frame>;
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, m_pPose);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, m_pAnimController);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, m_uUserData);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, m_fGround);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, m_aFacing);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, m_GlView);
  ReplayPlacement(frame, m_vPosition, m_vDirection, m_vVelocity);
  // A loaded record steps the systems from the effect's own age to the
  // recorded one, moved on to the playback time.
  m_Replaying = kLoading;
  // A local copy, so that a load leaves m_Age intact for the difference below.
  f32 age = m_Age;
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, age);
  if constexpr (kLoading) {
    // With an own age of 2.0, a recorded age of 2.5 and 0.1 ahead of the frame, now is 2.6 and the
    // step 0.6. An own age of 3.0 gives -0.4, on which Update moves nothing.
    const f32 now = age + frame.mNonBlendableAheadOfFrame;
    m_ReplayDeltaTime = now - m_Age;
    m_Age = now;
  } else {
    m_ReplayDeltaTime = 0.0f;
  }
  // Callbacks as the words of their plain functions (none for functors), for
  // records that never leave the program; a loaded one replaces the callback.
  EmissionCallbackFunction update = nullptr, finished = nullptr;
  if constexpr (!kLoading) {
    if (mUpdateCallback.GetTag() == EmissionCallback::FREE_FUNCTION) update = m_pfnUpdate;
    if (mFinishedCallback.GetTag() == EmissionCallback::FREE_FUNCTION) finished = m_pfnFinished;
  }
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, update);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, finished);
  if constexpr (kLoading) {
    // A null word leaves the present callback in place, so a functor set on this controller
    // survives the load.
    if (update != nullptr) {
      mUpdateCallback = EmissionCallback(update);
      m_pfnUpdate = update;
    }
    if (finished != nullptr) {
      mFinishedCallback = EmissionCallback(finished);
      m_pfnFinished = finished;
    }
  }
}

// The template's body is in this source file, so each frame type used elsewhere needs its
// instantiation here.
template void EmissionController::Replay(SaveFrame&);
template void EmissionController::Replay(LoadFrame&);
