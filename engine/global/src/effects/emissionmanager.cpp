// The emission manager: the controller list, creation and ids, selection by
// user data, eviction and the lingering limit, the frame's effect lights, the
// error log and its panel, and the terrain.
#include "engine/global/src/effects/emissionmanager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "sdk/os/os.h"

namespace {

// Screen rows of the error panel, in units of the debug font's line advance.
constexpr f32 kErrorPanelTop = 32.0f;
constexpr f32 kErrorPanelWidth = 640.0f;
constexpr f32 kErrorLineHeight = 11.0f;
constexpr u8 kErrorPanelAlpha = 96;
constexpr int kOverloadRow = 4;

// One shared block behind all the static methods; the object from InstanceForReplayOnly adds only
// its mRecording flag. Controllers carry their own list links, so one can sit in a single list at
// a time.
struct ManagerState {
  efList<EmissionController> controllers;
  efList<ErrorMessage> errors;
  eGLView defaultView = GLV_Particles;
  bool started = false;
  s32 lingeringCount = 0;
  u16 idCounter = 1;
  EffectsLight lights[FX_MAX_EFFECT_LIGHTS] = {};
  s32 numLights = 0;
  u32 terrain = 0;
  f32 errorDisplayTime = 0.0f;
  s32 averageCount = 0;
  // Shutdown does not reset this, the average, the id counter or the terrain, so they carry over
  // into the next Startup.
  s32 recordedHighWater = 0;
  fxErrorSink previousSink = nullptr;
};

// Built on first use, so a call made before Startup still finds initialised fields and empty
// lists.
ManagerState& State() {
  static ManagerState state;
  return state;
}

// Keeps a message in the log; the first opens the panel.
void RecordError(const char* message) {
#if !TZ_RELEASE
  ManagerState& s = State();
  ErrorMessage* error = new ErrorMessage();
  std::snprintf(error->szErrorMessage, sizeof error->szErrorMessage, "%s", message);
  // Tested before the append, since afterwards the list is never empty. Later messages join the
  // log without restarting the time.
  if (s.errors.IsEmpty()) s.errorDisplayTime = FX_ERROR_DISPLAY_SECONDS;
  s.errors.Append(error);
  tDebugPrintManager::Print(DC_RENDER, "%s", error->szErrorMessage);
#else
  (void)message;
#endif
}

// The effects reader's errors, printed by it already.
void ErrorSink(const char* message) { RecordError(message); }

// User data is compared exactly, so 0 selects only controllers whose user data is 0; IsPlaying
// treats 0 as a wildcard instead. A null group matches any group.
bool Matches(const EmissionController* c, u32 userData, const EffectsGroup* group) {
  return c->m_uUserData == userData && (group == nullptr || c->m_pGroup == group);
}

// Unlinks and deletes a controller of the list.
void DestroyController(EmissionController* c) {
  // Unlinked first because the links live inside the object. While the destructor runs,
  // IsStillAlive already answers false for this controller.
  State().controllers.Remove(c);
  delete c;
}

// Destroys every controller drawn into the default view.
void DestroyDefaultView() {
  ManagerState& s = State();
  for (EmissionController* c = s.controllers.Head(); c != nullptr;) {
    // Fetched before the destruction, which clears the links of c and frees it.
    EmissionController* next = efList<EmissionController>::Next(c);
    if (c->m_GlView == s8(s.defaultView)) DestroyController(c);
    c = next;
  }
}

#if !TZ_RELEASE
void DrawErrorPanel(f32 dt) {
  ManagerState& s = State();
  // Once the time has run out the panel stays closed, because the log keeps its messages until
  // Shutdown and only a first message sets the time.
  if (s.errors.IsEmpty() || !(s.errorDisplayTime > 0.0f)) return;
  s.errorDisplayTime -= dt;
  glStateBundle saved;
  glStateSave(saved);
  glSetDefaultState(false);
  glSetRasterState(GLS_AlphaBlend, GLB_Standard);
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetRasterState(GLS_AlphaTestRef, 0);
  glSetCurrentRasterState(glHandleizeRasterState());
  glPoly2 panel;
  tzColour shade;
  shade.Set(0, 0, 0, kErrorPanelAlpha);
  panel.SetColour(shade);
  // Two rows more than there are messages: with 3 errors the height is 11 * (3 + 2) = 55.
  const f32 height = kErrorLineHeight * f32(s.errors.Count() + 2);
  panel.SetupRectangle(0.0f, kErrorPanelTop, kErrorPanelWidth, height, 0.0f);
  panel.Attach(GLV_Debug, 0);
  glStateRestore(saved);

  tzColour yellow;
  yellow.Set(255, 255, 64, 255);
  glFontBegin(/*shadow=*/false);
  int row = 1;
  for (const ErrorMessage* e = s.errors.Head(); e != nullptr; e = efList<ErrorMessage>::Next(e), ++row) {
    glFontPrint(GLV_Debug, 0.0f, f32(row), yellow, e->szErrorMessage);
  }
  glFontEnd();
}
#endif

}  // namespace

// ---- life ---------------------------------------------------------------------------------

bool EmissionManager::Startup(eGLView view) {
  ManagerState& s = State();
  s.defaultView = view;
  s.started = true;
  // The sink handed back is kept for Shutdown to reinstall, so each Startup needs its own
  // Shutdown.
  s.previousSink = fxSetErrorSink(ErrorSink);
  return true;
}

bool EmissionManager::Shutdown() {
  ManagerState& s = State();
  // Controllers go before the messages, so an error logged while they are destroyed is freed as
  // well. The loop takes the head afresh each time, which also covers a controller added during
  // the teardown.
  if (!s.controllers.IsEmpty()) tDebugPrintManager::Print(DC_RENDER, "EmissionManager being deleted non-empty\n");
  while (EmissionController* c = s.controllers.Head()) DestroyController(c);
  while (ErrorMessage* e = s.errors.Remove()) delete e;
  // Without a Startup there is no saved sink, and the installed one must stay.
  if (s.started) fxSetErrorSink(s.previousSink);
  s.previousSink = nullptr;
  s.started = false;
  s.errorDisplayTime = 0.0f;
  s.numLights = 0;
  return true;
}

// ---- effects --------------------------------------------------------------------------------

u16 EmissionManager::NextId() {
  // Hands out the current value and steps on. The wrap is not done here but by the callers, Create
  // and the loading Replay.
  ManagerState& s = State();
  return s.idCounter++;
}

EmissionController* EmissionManager::Create(EffectsGroup* group, u16 id) {
  ManagerState& s = State();
  // Only reported: the controller is still created, in whatever view is stored, which is
  // GLV_Particles until a Startup changes it.
  if (!s.started) OSReport("EmissionManager::Create: called before Startup; the effect draws into view %d\n", int(s.defaultView));
  if (group == nullptr) {
    OSReport("EmissionManager::Create: refused a missing group; the effect plays nothing\n");
    group = fxGetEmptyGroup();
  }
  if (id == 0) id = NextId();
  // After id 32278 is handed out the counter is 32279 and returns to 0, so the next automatic ids
  // are 0, 1 and so on. Ids are not compared with those of live controllers.
  if (s.idCounter > FX_MAX_AUTOMATIC_ID) s.idCounter = 0;
  EmissionController* c = new EmissionController(group, id, s.defaultView);
  // Appending keeps the list in order of creation, oldest first, which KillOldest relies on.
  s.controllers.Append(c);
  return c;
}

// Die leaves the controller in the list, so the walk can go on from it; Update removes it once its
// own Update returns false.
void EmissionManager::Kill(u32 userData, const EffectsGroup* group) {
  for (EmissionController* c = State().controllers.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
    if (Matches(c, userData, group)) c->Die();
  }
}

void EmissionManager::Destroy(u32 userData, const EffectsGroup* group) {
  for (EmissionController* c = State().controllers.Head(); c != nullptr;) {
    EmissionController* next = efList<EmissionController>::Next(c);
    if (Matches(c, userData, group)) DestroyController(c);
    c = next;
  }
}

void EmissionManager::DestroyAll(bool spareNoEvict) {
  // Controllers of other views are left alone, whatever their user data.
  const s8 view = static_cast<s8>(GetDefaultView());
  for (EmissionController* c = State().controllers.Head(); c != nullptr;) {
    EmissionController* next = efList<EmissionController>::Next(c);
    if (c->m_GlView == view && !(spareNoEvict && c->m_uUserData == FX_USERDATA_NO_EVICT)) DestroyController(c);
    c = next;
  }
}

bool EmissionManager::IsPlaying(u32 userData, const EffectsGroup* group) {
  for (const EmissionController* c = State().controllers.Head(); c != nullptr;
       c = efList<EmissionController>::Next(c)) {
    // With user data 0 and a null group this is true as soon as the list holds one controller.
    if ((userData == 0 || c->m_uUserData == userData) && (group == nullptr || c->m_pGroup == group)) return true;
  }
  return false;
}

// Compares addresses and never dereferences the argument, so a pointer to a deleted controller may
// be passed. True says only that a live controller sits at that address.
bool EmissionManager::IsStillAlive(const EmissionController* controller) {
  for (const EmissionController* c = State().controllers.Head(); c != nullptr;
       c = efList<EmissionController>::Next(c)) {
    if (c == controller) return true;
  }
  return false;
}

efList<EmissionController>& EmissionManager::GetContainer() { return State().controllers; }

// Takes the first eligible controller in list order, so it depends on the list running from oldest
// to youngest. A chosen controller stays listed after Die, so each pass must look for an age
// strictly below the last one. With ages 9, 7, 7, 4 and n = 3 the passes choose 9, the first 7 and
// then 4: equal ages give one choice per call.
void EmissionManager::KillOldest(s32 n, bool lingeringOnly) {
  const EmissionController* previous = nullptr;
  for (s32 pass = 0; pass < n; ++pass) {
    EmissionController* chosen = nullptr;
    for (EmissionController* c = State().controllers.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
      if (lingeringOnly && !c->IsLingering()) continue;
      if (c->m_uUserData == FX_USERDATA_NO_EVICT) continue;
      // Passes over controllers whose age has not yet advanced from 0.
      if (!(c->m_Age > 0.0f)) continue;
      if (previous != nullptr && !(c->m_Age < previous->m_Age)) continue;
      chosen = c;
      break;
    }
    // Later passes would find nothing either.
    if (chosen == nullptr) return;
    chosen->Die();
    previous = chosen;
  }
}

// ---- per frame ------------------------------------------------------------------------------

void EmissionManager::Update(f32 dt) {
  ManagerState& s = State();
  for (EmissionController* c = s.controllers.Head(); c != nullptr;) {
    EmissionController* next = efList<EmissionController>::Next(c);
    // False means the effect is over; this is where controllers that were told to die finally
    // leave the list.
    if (!c->Update(dt)) DestroyController(c);
    c = next;
  }
  const s32 count = s.controllers.Count();
  // With 131 controllers, up to 3 are told to die. They remain listed until their Update returns
  // false, so the count can stay above the limit for some frames.
  if (count > FX_MAX_CONTROLLERS) KillOldest(count - FX_MAX_CONTROLLERS, /*lingeringOnly=*/false);

#if !TZ_RELEASE
  DrawErrorPanel(dt);
#endif

  // An average of 0 counts as not yet started and takes the count directly.
  if (s.averageCount == 0) {
    s.averageCount = count;
  } else {
    // The cast drops the fraction. From an average of 10, a count of 12 gives 10.1 and stays 10, a
    // count of 40 gives 11.5 and becomes 11, and a count of 8 gives 9.9 and becomes 9.
    s.averageCount = s32(0.05f * f32(count) + 0.95f * f32(s.averageCount));
  }

#if !TZ_RELEASE
  if (count > FX_MAX_CONTROLLERS) {
    glFontBegin(/*shadow=*/false);
    glFontPrint(GLV_Debug, 0.0f, f32(kOverloadRow), "TOO MANY EFFECTS");
    glFontPrintf(GLV_Debug, 0.0f, f32(kOverloadRow + 1), "REASONABLE %d ACTUAL %d AVERAGE %d", int(FX_MAX_CONTROLLERS),
                 int(count), int(s.averageCount));
    glFontEnd();
  }
#endif
}

void EmissionManager::Render() {
  ManagerState& s = State();
  // Cleared before drawing, so lights added during the draw stay readable until the next Render;
  // lights added earlier in the frame are lost.
  s.numLights = 0;
  for (EmissionController* c = s.controllers.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
    c->Render();
  }
}

// ---- effect lights ------------------------------------------------------------------------------

void EmissionManager::AddEffectsLight(const EffectsLight& light) {
  ManagerState& s = State();
  // First come, first kept: nothing ranks the lights by distance or radius.
  if (s.numLights < FX_MAX_EFFECT_LIGHTS) s.lights[s.numLights++] = light;
}

s32 EmissionManager::GetNumLights() { return State().numLights; }

const EffectsLight* EmissionManager::GetLight(s32 i) {
  ManagerState& s = State();
  // The bound is the current count, not the array size, so slots left from an earlier frame are
  // not handed out. The pointer leads into the shared array, which later frames overwrite.
  return i >= 0 && i < s.numLights ? &s.lights[i] : nullptr;
}

// ---- error log ------------------------------------------------------------------------------------

void EmissionManager::AddError(const char* format, ...) {
#if TZ_RELEASE
  // The release program keeps no effects log: nothing is formatted, printed or shown.
  (void)format;
#else
  char message[FX_ERROR_MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  // A longer message is cut to fit and still terminated.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  OSReport("effects: %s\n", message);
  RecordError(message);
#endif
}

// Stays 0 in the release configuration, where RecordError appends nothing.
s32 EmissionManager::GetNumErrors() { return State().errors.Count(); }

// ---- queries and counts -------------------------------------------------------------------------------

s32 EmissionManager::GetLingeringCount() { return State().lingeringCount; }
s32 EmissionManager::GetAverageCount() { return State().averageCount; }
s32 EmissionManager::GetRecordedHighWater() { return State().recordedHighWater; }
eGLView EmissionManager::GetDefaultView() { return State().defaultView; }
// No bound is checked here, so every increment needs exactly one RemoveLingering.
void EmissionManager::AddLingering() { ++State().lingeringCount; }
void EmissionManager::RemoveLingering() { --State().lingeringCount; }

// ---- replay ------------------------------------------------------------------------------------------

// The record: the count of the default view's controllers, then for each its
// key and its own record.  Writing walks the controllers; reading matches the
// keys against them, so the two directions share only the key.

namespace {

// Shared by saving and loading, so both handle the id and then the group; a change of order here
// changes both together.
template <typename Frame>
void ReplayControllerKey(Frame& frame, u16& id, EffectsGroup*& group) {
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, id);
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, group);
}

}  // namespace

EmissionManager* EmissionManager::InstanceForReplayOnly() {
  static EmissionManager instance;
  return &instance;
}

void EmissionManager::Replay(SaveFrame& frame) {
  ManagerState& s = State();
  // On the change from playback to recording, the controllers left in the default view are
  // destroyed. The flag starts true, so a first recording destroys nothing.
  if (!mRecording) {
    DestroyDefaultView();
    mRecording = true;
  }
  s32 count = 0;
  for (const EmissionController* c = s.controllers.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
    // Must be the same test as in the writing loop below, or the stored count would not match the
    // entries that follow.
    if (c->m_GlView == s8(s.defaultView)) ++count;
  }
  if (count > s.recordedHighWater) s.recordedHighWater = count;
  // Reported, but the record is still written with its full count; loading refuses a count above
  // the limit.
  if (count > FX_MAX_RECORDED_CONTROLLERS) {
    OSReport("EmissionManager::Replay: %d effects to record, a record holds %d\n", int(count),
             int(FX_MAX_RECORDED_CONTROLLERS));
#if !TZ_RELEASE
    tzBreak();
#endif
  }
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, count);
  for (EmissionController* c = s.controllers.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
    if (c->m_GlView != s8(s.defaultView)) continue;
    EffectsGroup* group = c->m_pGroup;
    if (group == nullptr) {
      OSReport("EmissionManager::Replay: effect %u has no group\n", unsigned(c->m_Id));
#if !TZ_RELEASE
      tzBreak();
#endif
    }
    // The key comes first because loading must find or build the controller before that controller
    // can read its own part.
    ReplayControllerKey(frame, c->m_Id, group);
    c->Replay(frame);
  }
}

void EmissionManager::Replay(LoadFrame& frame) {
  ManagerState& s = State();
  // The first load after recording clears the default view, so that what plays there comes from
  // the record.
  if (mRecording) {
    DestroyDefaultView();
    mRecording = false;
  }
  s32 count = 0;
  Replayable<REPLAY_INTERVAL_EVERY_FRAME>(frame, count);
  // Checked before the list is taken apart, so a refused record leaves the controllers as they
  // are.
  if (count < 0 || count > FX_MAX_RECORDED_CONTROLLERS) {
    OSReport("EmissionManager::Replay: refused a record of %d effects\n", int(count));
    return;
  }
  // Every controller moves aside, and those the record names move back. What remains at the end
  // was not in the record.
  efList<EmissionController> scratch;
  while (EmissionController* c = s.controllers.Remove()) scratch.Append(c);
  // Stops once the stream has overflowed; default view controllers not reached by then are deleted
  // below.
  for (s32 i = 0; i < count && !frame.mStream.mOverflowed; ++i) {
    u16 id = 0;
    EffectsGroup* group = nullptr;
    ReplayControllerKey(frame, id, group);
    EmissionController* found = nullptr;
    for (EmissionController* c = scratch.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
      // The id alone decides; the recorded group is used only when a controller has to be built.
      if (c->m_Id == id) {
        found = c;
        break;
      }
    }
    if (found != nullptr) {
      scratch.Remove(found);
      // Matched controllers go to the head and new ones to the tail. With 5 and 7 live and a
      // record of 5, 7, 9, the list becomes 7, 5, 9.
      s.controllers.Insert(found);
    } else {
      if (group == nullptr) group = fxGetEmptyGroup();
      if (id == 0) id = NextId();
      if (s.idCounter > FX_MAX_AUTOMATIC_ID) s.idCounter = 0;
      found = new EmissionController(group, id, s.defaultView);
      s.controllers.Append(found);
    }
    // Runs for matched and new controllers alike, since it also moves the stream on to the next
    // key.
    found->Replay(frame);
  }
  while (EmissionController* c = scratch.Remove()) {
    // Other views are never recorded, so their absence from the record means nothing and they are
    // kept.
    if (c->m_GlView != s8(s.defaultView)) {
      s.controllers.Insert(c);
    } else {
      // A plain delete, because the controller is already unlinked; DestroyController would remove
      // it from a list it is not in.
      delete c;
    }
  }
}

// ---- terrain --------------------------------------------------------------------------------------------

void fxSetTerrain(u32 hash) { State().terrain = hash; }
// Reads 0 until a terrain is set.
u32 fxGetTerrain() { return State().terrain; }
