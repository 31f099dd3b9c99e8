// The screen wiper: the transitions loaded once, the callback, and the
// release program's own wipes.
#include "global/src/render/wiper.h"

#include <strings.h>

#include <cstring>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/gl/glframe.h"
#include "sdk/os/os.h"
#if TZ_RELEASE
#include "engine/global/src/core/config.h"
#include "global/src/audio/WorldAudio.h"
#endif

#if TZ_RELEASE
// Loads the match's transitions into the shared ScreenTransitionManager once and, in the release
// program, starts and tracks wipes on it. DoWipe raises wiperCallback.mTransitionActive and hands
// the manager that callback; TransitionFinished lowers the flag again, and WipeInProgress reports
// it. Instance has to run before the first wipe, since it creates the manager: without one DoWipe
// gives up and Render returns at once.
bool g_ForceDoubleBallTransition = false;
#else
bool renderCutNotification = false;
#endif

namespace {

Wiper* s_pWiper = nullptr;

// The transition manager, made when there is none, with the match's
// transitions added.
void LoadTransitions() {
  ScreenTransitionManager::CreateInstance();
  glLoadTextureBundle(WIPER_TEXTURE_BUNDLE);
  u32 size = 0;
  void* text = fxLoadEntireFileHigh(TRANSITIONS_FILE, &size);
  if (text == nullptr) {
    OSReport("Wiper: \"%s\" could not be read: no wipes\n", TRANSITIONS_FILE);
    return;
  }
  ScreenTransitionManager::s_pInstance->AddTransitions(static_cast<char*>(text), size);
  tzFree(text);
}

#if TZ_RELEASE
// The wipes that play without the swipe sound.
constexpr const char* kSilentWipes[] = {"break_glass", "cut", "fade_to_white_and_back", "crossfade", "cross_fade"};

bool IsSilent(const char* name) {
  for (const char* silent : kSilentWipes) {
    // The case is ignored here, while DoWipe compares "cut" exactly: "Cut" is silent too, but it
    // still goes on to the manager as an ordinary transition name.
    if (strcasecmp(name, silent) == 0) return true;
  }
  return false;
}
#endif

}  // namespace

Wiper* Wiper::Instance() {
  if (s_pWiper == nullptr) {
    static Wiper s_Wiper;
    // Set before the loading, so a definitions file that could not be read is not tried again by
    // later calls.
    s_pWiper = &s_Wiper;
    LoadTransitions();
  }
  return s_pWiper;
}

void WiperCallback::TransitionFinished() { mTransitionActive = false; }

void WiperCallback::TransitionProgressed(f32 progress) {
#if !TZ_RELEASE
  const ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  // The progress value plays no part: the square shows for as long as the manager's m_Cut is
  // non-zero.
  if (!renderCutNotification || manager == nullptr || manager->m_Cut == 0) return;
  tzColour magenta;
  magenta.Set(WIPER_CUT_SQUARE_COLOUR >> 24, (WIPER_CUT_SQUARE_COLOUR >> 16) & 0xFF, (WIPER_CUT_SQUARE_COLOUR >> 8) & 0xFF,
              WIPER_CUT_SQUARE_COLOUR & 0xFF);
  g_ShapeRenderer.DrawRectangle2D(WIPER_CUT_SQUARE_X, WIPER_CUT_SQUARE_Y, WIPER_CUT_SQUARE_SIZE, WIPER_CUT_SQUARE_SIZE,
                                  0.0f, magenta, SHAPE_RECTANGLE_DEBUG_VIEW);
#endif
}

#if TZ_RELEASE
void Wiper::DoWipe(const char* name) {
  if (wiperCallback.mTransitionActive || name == nullptr) return;
  // Replaced before the sound and cut checks, so a forced wipe asked for as "cut" runs as
  // "double_ball", with the swipe sound.
  if (g_ForceDoubleBallTransition) name = WIPER_DOUBLE_BALL_NAME;
  wiperCallback.mTransitionActive = true;
  if (!IsSilent(name))
    Audio::gWorldSFX.Play(Audio::WORLDSFX_HUD_REPLAY_SWIPE, 100.0f, -1.0f, /*bKeepTrack=*/true, 100.0f);
  // A cut is over as soon as it is asked for, so the flag drops again and nobody waits for a
  // callback.
  if (std::strcmp(name, WIPER_CUT_NAME) == 0) {
    wiperCallback.mTransitionActive = false;
    return;
  }
  ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  if (manager == nullptr) {
    wiperCallback.mTransitionActive = false;
    return;
  }
  manager->m_pCallback = &wiperCallback;
  // Kept to tell a new start from a leftover: another active transition afterwards counts as
  // started, while the same one counts only if its time is 0.
  const ScreenTransition* before = manager->m_pActiveTransition;
  if (!g_ForceDoubleBallTransition && manager->m_pSelectedTransition != nullptr) {
    manager->EnableSelectedTransition();
  } else {
    manager->EnableRandomTransition(name);
    g_ForceDoubleBallTransition = false;
  }
  // A name that matches no transition starts none; a wipe left active would
  // keep its waiter waiting for an end that never comes.
  const bool started = manager->m_pActiveTransition != nullptr &&
                       (manager->m_pActiveTransition != before || manager->m_fCurrentTime == 0.0f);
  if (!started) {
    OSReport("Wiper: no transition for \"%s\"\n", name);
    wiperCallback.mTransitionActive = false;
  }
}

bool Wiper::WipeInProgress() const { return wiperCallback.mTransitionActive; }

bool Wiper::CutHasOccured() const {
  const ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  return manager != nullptr && manager->m_Cut != 0;
}

void Wiper::Reset() {
  wiperCallback.mTransitionActive = false;
  if (ScreenTransitionManager::s_pInstance != nullptr) ScreenTransitionManager::s_pInstance->m_pSelectedTransition = nullptr;
}

void Wiper::Render(f32 deltaT) {
  ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  if (manager == nullptr) return;
  // The factor scales time, not length: at 0.5 a step of 0.016 becomes 0.008 and the wipe takes
  // twice as long.
  manager->Render(deltaT * Config::Global().Get<f32>(WIPER_SPEED_KEY, 1.0f));
}
#endif
