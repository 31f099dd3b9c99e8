// The crowd's pictures: the strips, the frames and the match's events.
#include "global/src/gamerender/crowd.h"

#include <cstdio>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/gamerender/runtimetexture.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "sdk/os/os.h"

CrowdManager CrowdManager::instance;

#if !TZ_RELEASE
bool g_bCrowdStall = false;
bool g_bCrowdTweaking = false;
eCrowdState g_eState = Crowd_Idle;
f32 g_fTimeScale = 1.0f;

namespace {
const char* kCrowdStateNames[] = {"Idle", "Happy", "Excited"};
}  // namespace

// Registered at start-up with the other tables of the match rendering.
extern const Tweakable crowd_tweaks[5];
const Tweakable crowd_tweaks[5] = {
    {TWEAK_Title, nullptr, "Crowd", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bCrowdStall, "stall", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bCrowdTweaking, "allow state tweaking", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Enum, &g_eState, "state", 0.0f, static_cast<f32>(Crowd_NumStates - 1), 1.0f, kCrowdStateNames},
    {TWEAK_Float, &g_fTimeScale, "time scale", 0.5f, 2.0f, 0.125f, nullptr},
};
#endif

namespace {

#if TZ_RELEASE
// The release program has no tweaker: the table's values are constants.
constexpr bool g_bCrowdStall = false;
constexpr f32 g_fTimeScale = 1.0f;
#endif

// The development timing of the crowd models' submission.
u32 g_tBegin = 0;
f32 g_fTimeSpent = 0.0f;

// Each state's strip and playback speed.
struct CrowdStateInfo {
  const char* strip;
  f32 animScale;
};
constexpr CrowdStateInfo kStates[Crowd_NumStates] = {
    {"idle", 1.0f},     // Crowd_Idle
    {"idle", 1.625f},   // Crowd_Happy
    {"happy", 1.0f},    // Crowd_Excited
};

u32 CrowdTexture() {
  static const u32 s_Handle = glGetTexture(CROWD_TEXTURE_NAME);
  return s_Handle;
}

// Every texture of a strip's bundle lands in the crowd texture.
u32 ToCrowdTexture(u32) { return CrowdTexture(); }

// The strip's whole file is in memory: its texels replace the crowd
// texture's, unless the match that made the texture is gone.
void StripLoaded(void* block, unsigned long size, void*) {
  if (!IsTextureRegistered(CrowdTexture())) {
    tzFree(block);
    return;
  }
  const glxTextureLoadCallback previous = glx_SetLoadCallback(ToCrowdTexture);
  glEndLoadTextureBundle(block, static_cast<u32>(size));
  glx_SetLoadCallback(previous);
}

void SetFrameConstant(s32 frame) {
  const f32 f = g_bCrowdStall ? 0.0f : static_cast<f32>(frame) * CROWD_FRAME_STEP;
  glConstantSet(CROWD_FRAME_CONSTANT, tzVector4{{{f, f, f, f}}});
}

bool InRange(eCrowdState state) { return state >= Crowd_Idle && state < Crowd_NumStates; }

}  // namespace

// ---- the match ----------------------------------------------------------------------------------

void CrowdManager::Initialize() {
  m_State = Crowd_Idle;
  m_fTime = 0.0f;
  m_fAnimScale = 1.0f;
  m_CurrentTexture = CROWD_NO_TEXTURE;
  m_nCurrentFrame = -1;
  m_nNumFrames = CROWD_NUM_FRAMES;
  std::snprintf(m_szTexture, sizeof m_szTexture, "%s", CROWD_TEXTURE_NAME);
  m_TextureHandle = glGetTexture(m_szTexture);
  CreateClearedTexture(m_TextureHandle, CROWD_TEXTURE_SIZE, CROWD_TEXTURE_SIZE, CROWD_TEXTURE_LEVELS);
}

void CrowdManager::Update(float dt) {
#if !TZ_RELEASE
  if (g_bCrowdTweaking && g_eState != m_State) SetState(g_eState);
#endif
  m_fTime += dt * m_fAnimScale * g_fTimeScale;
  if (m_CurrentTexture == CROWD_NO_TEXTURE) m_CurrentTexture = glGetTexture(m_szTexture);
  // The remainder is dropped: a frame stays at least its time.
  if (m_fTime > CROWD_FRAME_TIME) {
    m_fTime = 0.0f;
    m_nCurrentFrame += 1;
    if (m_nCurrentFrame >= m_nNumFrames) m_nCurrentFrame = 0;
    SetFrameConstant(m_nCurrentFrame);
  }
}

// ---- state ----------------------------------------------------------------------------------------

void CrowdManager::SetState(eCrowdState state) {
  if (state == m_State) return;
  if (!InRange(state)) {
    // The presentation script passes a number: one that names no state
    // would read past the table.
    OSReport("CrowdManager::SetState: %d is no crowd state; the crowd stays in %d\n", static_cast<int>(state),
             static_cast<int>(m_State));
    return;
  }
  m_State = state;
  m_fTime = 0.0f;
  m_fAnimScale = kStates[state].animScale;
#if TZ_RELEASE
  char file[CROWD_STADIUM_FILE_NAME_SIZE];
  const int length = std::snprintf(file, sizeof file, CROWD_STADIUM_STRIP_FORMAT, m_szStadium, kStates[state].strip);
#else
  char file[CROWD_FILE_NAME_SIZE];
  const int length = std::snprintf(file, sizeof file, CROWD_STRIP_FORMAT, kStates[state].strip);
#endif
  if (length < 0 || length >= static_cast<int>(sizeof file))
    OSReport("CrowdManager::SetState: the strip's file name \"%s\" is cut; nothing is loaded\n", file);
  else
    glBeginLoadTextureBundle(file, StripLoaded, nullptr);
  m_nCurrentFrame = 0;
  std::snprintf(m_szTexture, sizeof m_szTexture, "%s", CROWD_TEXTURE_NAME);
  SetFrameConstant(m_nCurrentFrame);
}

void CrowdManager::EventHandler(Event* event) {
  if (event == nullptr) return;
  switch (event->m_uEventID) {
    case GE_KICKOFF:
      if (m_State != Crowd_Idle) SetState(Crowd_Idle);
      break;
    case GE_GOAL_SCORED:
      if (event->GetData<GoalScoredData>() == nullptr) return;
      if (m_State != Crowd_Excited) SetState(Crowd_Excited);
      break;
    default:
      break;
  }
}

void CrowdManager::EventHandler(Event* event, void* user) {
  if (user != nullptr) static_cast<CrowdManager*>(user)->EventHandler(event);
}

#if TZ_RELEASE
void CrowdManager::SetStadium(const char* name) {
  std::snprintf(m_szStadium, sizeof m_szStadium, "%s", name != nullptr ? name : "");
}
#endif

// ---- drawing ----------------------------------------------------------------------------------------

u32 CrowdManager::GetTextureHandle(u32) const {
  return m_CurrentTexture == CROWD_NO_TEXTURE ? CROWD_NO_TEXTURE : m_TextureHandle;
}

void CrowdManager::BeginTiming() { g_tBegin = tzGetTicker(); }
void CrowdManager::EndTiming() { g_fTimeSpent += tzGetTickerDifference(g_tBegin, tzGetTicker()); }
f32 CrowdManager::GetTimeSpent() { return g_fTimeSpent; }
void CrowdManager::ResetTiming() { g_fTimeSpent = 0.0f; }
