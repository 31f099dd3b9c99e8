// The big screen: its clips, their frames and the script's operations.
#include "global/src/gamerender/jumbotron.h"

#include <cstdio>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gamerender/runtimetexture.h"
#include "global/src/render/presentation.h"
#include "sdk/os/os.h"

// Plays short looping clips by loading a texture bundle into a fixed set of frame textures and
// stepping through them by name. Initialize must create those textures first; then a clip class is
// set, BeginLoad starts the read, ClipLoaded fills the frames when it completes, and BeginPlaying
// lets Update advance them. m_State decides which of these steps take effect. The clips share the
// same textures, so loading one overwrites the last, and Reset waits for a pending read before it
// clears anything.
Jumbotron Jumbotron::instance;

#if !TZ_RELEASE
// These flags are one-shot commands: Update clears each as it carries it out, and looks at them
// only while g_bJumboTweaking is set.
bool g_bJumboTweaking = false;
eJumboType g_eAnimation = Jumbo_Kickoff;
bool g_bSetAnimation = false;
bool g_bBeginLoad = false;
bool g_bBeginPlaying = false;
bool g_bStopPlaying = false;
bool g_bReset = false;

namespace {
const char* kJumboTypeNames[] = {"nothing", "Kickoff", "Goal", "VantorWins", "HGWins", "CaptainWins"};
}  // namespace

// Registered at start-up with the other tables of the match rendering.
extern const Tweakable jumbotron_tweaks[8];
const Tweakable jumbotron_tweaks[8] = {
    {TWEAK_Title, nullptr, "Jumbotron", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bJumboTweaking, "allow tweaking", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Enum, &g_eAnimation, "animation", 0.0f, static_cast<f32>(Jumbo_Num - 1), 1.0f, kJumboTypeNames},
    {TWEAK_Bool, &g_bSetAnimation, "set animation", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bBeginLoad, "begin load", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bBeginPlaying, "begin playing", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bStopPlaying, "stop playing", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bReset, "reset", 0.0f, 1.0f, 1.0f, nullptr},
};
#endif

namespace {

// The frame slot the next texture of a clip's bundle goes to.
s32 g_nIndex = 0;
s32 g_nMaxNumFrames = JUMBO_MAX_FRAMES;

// Frames are found by formatted name, so creation, loading and playback must all go through
// JUMBO_FRAME_FORMAT to meet at the same texture.
u32 FrameTexture(s32 frame) {
  char name[JUMBO_TEXTURE_NAME_SIZE];
  std::snprintf(name, sizeof name, JUMBO_FRAME_FORMAT, static_cast<int>(frame));
  return glGetTexture(name);
}

// The bundle's textures, in their order, go to the frame textures in order;
// past the sixteenth the names are not registered and the textures are
// skipped.
u32 ToNextFrame(u32) { return FrameTexture(g_nIndex++); }

// A plain function for the loader's callback; user is the Jumbotron that BeginLoad passed as this.
void ClipLoadedEntry(void* block, unsigned long size, void* user) {
  static_cast<Jumbotron*>(user)->ClipLoaded(block, static_cast<u32>(size));
}

// True while any read is active in the manager, not just the clip's own.
bool ReadsPending() { return s_pAsyncManager != nullptr && s_pAsyncManager->m_activeEntryList != nullptr; }

bool IsLoading(eJumboState state) {
#if TZ_RELEASE
  // A clip asked to play early is still being read, so it counts as loading too.
  return state == JState_Loading || state == JState_PlayingButWaiting;
#else
  return state == JState_Loading;
#endif
}

}  // namespace

// ---- the match --------------------------------------------------------------------------------------

void Jumbotron::Clear() {
  // Resets only the playback fields; the frame textures and m_nMaxNumFrames stay as Initialize
  // left them.
  m_State = JState_Nothing;
  m_AnimationClass = Jumbo_Nothing;
  m_fTime = 0.0f;
  m_fFramerate = JUMBO_FRAME_TIME;
  m_CurrentTexture = JUMBO_NO_TEXTURE;
  m_szPrefix[0] = '\0';
  m_szTexture[0] = '\0';
  m_nCurrentFrame = -1;
  m_nNumFrames = 0;
}

void Jumbotron::Initialize() {
  Clear();
  for (s32 frame = 0; frame < JUMBO_MAX_FRAMES; ++frame)
    CreateClearedTexture(FrameTexture(frame), JUMBO_FRAME_SIZE, JUMBO_FRAME_SIZE, JUMBO_FRAME_LEVELS);
  m_nMaxNumFrames = JUMBO_MAX_FRAMES;
  g_nMaxNumFrames = JUMBO_MAX_FRAMES;
}

void Jumbotron::Update(float dt) {
#if !TZ_RELEASE
  if (g_bJumboTweaking) {
    // The order here must match the case numbers in the switch below.
    bool* const commands[] = {&g_bSetAnimation, &g_bBeginLoad, &g_bBeginPlaying, &g_bStopPlaying, &g_bReset};
    for (int command = 0; command < 5; ++command) {
      if (!*commands[command]) continue;
      *commands[command] = false;
      switch (command) {
        case 0: m_AnimationClass = g_eAnimation; break;
        case 1: BeginLoad(); break;
        case 2: BeginPlaying(); break;
        case 3: StopPlaying(); break;
        default: Reset(); break;
      }
      // One command per update, and the clip does not advance in that update. If "set animation"
      // and "begin load" are both on, the class is set now and the load starts on the next call.
      return;
    }
  }
#endif
  if (m_State != JState_Playing) return;
  m_fTime += dt;
  // ClipLoaded and StopPlaying clear the handle, so the first playing update looks it up again
  // from the kept name.
  if (m_CurrentTexture == JUMBO_NO_TEXTURE) m_CurrentTexture = glGetTexture(m_szTexture);
  // The remainder is dropped: a frame stays at least its time.
  if (m_fTime > m_fFramerate) {
    m_fTime = 0.0f;
    m_nCurrentFrame += 1;
    // Wraps to the start: with 16 frames, 15 is followed by 0. However long dt is, one update
    // moves at most one frame.
    if (m_nCurrentFrame >= m_nNumFrames) m_nCurrentFrame = 0;
    std::snprintf(m_szTexture, sizeof m_szTexture, JUMBO_FRAME_FORMAT, static_cast<int>(m_nCurrentFrame));
    m_CurrentTexture = glGetTexture(m_szTexture);
  }
}

// ---- the script's operations ---------------------------------------------------------------------------

const char* Jumbotron::ClipOf(eJumboType type) const {
  switch (type) {
    case Jumbo_Kickoff: return "kickoff";
    case Jumbo_Goal: return "goal";
#if TZ_RELEASE
    case Jumbo_Wins: return "wins";
#else
    case Jumbo_VantorWins: return "vantor_wins";
    case Jumbo_HulgarWins: return "hg_wins";
    case Jumbo_WinnerCaptain: {
      // Without game info, or for a winning team that has no clip of its own, the kickoff clip is
      // used.
      const GameInfoManager* info = GameInfoManager::s_pInstance;
      const short side = static_cast<short>(NisPlayer::Instance()->mWinnerSide);
      const eTeamID team = info != nullptr ? info->GetTeam(side) : TEAM_INVALID;
      if (team == TEAM_VANTOR) return "vantor_wins";
      if (team == TEAM_HULGAR) return "hg_wins";
      return "kickoff";
    }
#endif
    default: return nullptr;
  }
}

void Jumbotron::BeginLoad() {
  const char* clip = ClipOf(m_AnimationClass);
  if (clip == nullptr) {
    // The script sets the class as a number: one without a clip loads nothing.
    OSReport("Jumbotron::BeginLoad: class %d has no clip; the screen is left as it is\n",
             static_cast<int>(m_AnimationClass));
    return;
  }
  if (m_State != JState_Nothing) {
    // Reset ends in Clear, which sets the class to Jumbo_Nothing, so the class just chosen is
    // saved across it.
    const eJumboType kept = m_AnimationClass;
    Reset();
    m_AnimationClass = kept;
  }
  // Set before the read is requested, so the completion finds the loading state whenever it
  // arrives.
  m_State = JState_Loading;
  m_fTime = 0.0f;
  std::snprintf(m_szPrefix, sizeof m_szPrefix, "%s", clip);
  char file[JUMBO_FILE_NAME_SIZE];
  std::snprintf(file, sizeof file, JUMBO_CLIP_FORMAT, m_szPrefix);
  glBeginLoadTextureBundle(file, ClipLoadedEntry, this);
}

void Jumbotron::BeginPlaying() {
#if TZ_RELEASE
  if (m_State == JState_Loading || m_State == JState_PlayingButWaiting) {
    // Remembers the request; ClipLoaded turns this state into JState_Playing when the clip lands.
    m_State = JState_PlayingButWaiting;
    return;
  }
#else
  // In this build a request made during loading is dropped, so the caller has to ask again once
  // the clip is ready.
  if (m_State == JState_Loading) return;
#endif
  m_State = JState_Playing;
}

void Jumbotron::StopPlaying() {
  // The frame number and texture name are kept, so BeginPlaying resumes at the frame where the
  // clip stopped.
  m_State = JState_Ready;
  m_CurrentTexture = JUMBO_NO_TEXTURE;
}

void Jumbotron::Reset() {
  // Must come first: a read that completed after Clear would have ClipLoaded write its frame data
  // and state over the cleared fields.
  WaitForPendingClip("Jumbotron::Reset");
  if (m_State == JState_Playing) StopPlaying();
  Clear();
}

void Jumbotron::WaitForLoad() {
  if (!IsLoading(m_State)) return;
  // Waits until the whole read queue is empty, so unrelated reads prolong it; WaitForPendingClip
  // stops as soon as this clip has landed.
  while (ReadsPending()) {
    tzServiceFileSystem();
    OSYieldThread();
  }
}

void Jumbotron::WaitForPendingClip(const char* caller) {
  if (!IsLoading(m_State)) return;
#if !TZ_RELEASE
  OSReport("%s: the clip \"%s\" is still loading; waiting for it\n", caller, m_szPrefix);
#endif
  // Until the clip has landed, or nothing more can land.
  while (IsLoading(m_State) && ReadsPending()) {
    // Servicing the file system inside the loop lets reads finish while this thread is held here.
    tzServiceFileSystem();
    OSYieldThread();
  }
}

// ---- the clip's completion ---------------------------------------------------------------------------------

void Jumbotron::ClipLoaded(void* block, u32 size) {
  // Initialize creates the frame textures together, so the first stands for the set. Without it
  // there is nowhere to load to, and the block is freed here.
  if (!IsTextureRegistered(FrameTexture(0))) {
    tzFree(block);
  } else {
    // Slots count from 0 for each bundle, so its third texture goes to frame 2. ToNextFrame is
    // installed only around this load and the previous callback is put back, or later bundles
    // would land in the frame textures as well.
    g_nIndex = 0;
    const glxTextureLoadCallback previous = glx_SetLoadCallback(ToNextFrame);
    glEndLoadTextureBundle(block, size);
    glx_SetLoadCallback(previous);
  }
  m_nCurrentFrame = 0;
  // The length is the full set of frame textures, not a count of what the bundle held.
  m_nNumFrames = m_nMaxNumFrames;
  std::snprintf(m_szTexture, sizeof m_szTexture, JUMBO_FRAME_FORMAT, 0);
  m_CurrentTexture = JUMBO_NO_TEXTURE;
#if TZ_RELEASE
  m_State = m_State == JState_PlayingButWaiting ? JState_Playing : JState_Ready;
#else
  m_State = JState_Ready;
#endif
}
