// The generated function table of the presentation script
// (presentation.natives, and presentation_release.natives in the release
// program): the natives that load and play cut-scenes, start automatic
// replays, schedule overlays, wipe the screen, send the players to their
// places, drive the big screen and the crowd, play sounds and keep highlights.
//
// Arguments come off the stack last first.  A wait stops the machine with the
// call undone, so the same call comes again on the next frame's Run.  While a
// skipped section is passed over, the natives that play or wait do nothing.
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/replay/replay.h"
#include "engine/global/src/transitions/screentransition.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gamerender/jumbotron.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/nisplayer.h"
#include "global/src/render/presentation.h"
#include "global/src/render/replaychoreo.h"
#include "global/src/render/replaymanager.h"
#include "global/src/render/wiper.h"
#include "global/src/world/stadium.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#if TZ_RELEASE
#include "global/src/db/statstracker.h"
#include "global/src/gamerender/electricfence.h"
#endif

#if TZ_RELEASE
#define MD_PRESENTATION_KEEP_TRACK false,
#else
#define MD_PRESENTATION_KEEP_TRACK
#endif

namespace {

constexpr f32 kSoundVolume = 100.0f;
constexpr f32 kSoundNoDelay = -1.0f;
constexpr f32 kSwipePan = 100.0f;
// The away fielders' begin positions follow the home fielders' four.
constexpr int kAwayBeginPositions = 4;
#if TZ_RELEASE
// A wait before a wipe ends so long before the scene's end that the wipe's
// cut falls on it.
constexpr f32 kWipeLead = 0.2f;
#endif

#if !TZ_RELEASE
int NumReels() {
  ReplayManager* manager = ReplayManager::Instance();
  return manager != nullptr && manager->mReplay != nullptr ? manager->mReplay->NumReels() : 0;
}
#endif

void ShowCupTrophy(bool visible) {
  if (cupTrophyHash == 0 || WorldManager::s_World == nullptr) return;
  DrawableObject* trophy = WorldManager::s_World->FindDrawableObject(cupTrophyHash);
  if (trophy == nullptr) return;
  if (visible)
    trophy->m_uObjectFlags |= 1u;
  else
    trophy->m_uObjectFlags &= ~1u;
}

#if TZ_RELEASE
// Selects a transition of the name when none is selected yet.
void SelectWipe(const char* name) {
  ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  if (manager != nullptr && manager->m_pSelectedTransition == nullptr && name != nullptr)
    manager->SelectRandomTransition(name);
}
#endif

}  // namespace

void Presentation::DoFunctionCall(u32 func) {
  if (func >= PRES_NUM_FUNCTIONS) {
    FailUnknownFunction(func);
    return;
  }
  s32 word = 0;
  s32 target = 0;
  s32 offset = 0;
  f32 value = 0.0f;
  f32 length = 0.0f;
  const char* name = nullptr;
  const char* param = nullptr;
  // A failed take has stopped the script with its reason; nothing is done.
  switch (func) {
    case PRES_FN_BEGIN_SKIPPABLE:
      mByPassWasSkipped = false;
      mInsideByPass = true;
      break;
    case PRES_FN_END_SKIPPABLE:
      if (mByPassing) mByPassWasSkipped = true;
      mInsideByPass = false;
      mByPassing = false;
      break;
    case PRES_FN_SUSPEND: StopWithUndo(); break;
    case PRES_FN_SET_INTERRUPT_WIPE:
      if (!PopString(&name)) return;
      mInterruptWipe = name;
      break;
    case PRES_FN_LOAD_JUMBOTRON:
      if (!PopInt(&word)) return;
      Jumbotron::instance.m_AnimationClass = static_cast<eJumboType>(word);
      Jumbotron::instance.BeginLoad();
      break;
    case PRES_FN_LOAD_NIS: {
#if TZ_RELEASE
      s32 filter = 0;
      s32 winner = 0;
      if (!PopInt(&winner) || !PopInt(&filter) || !PopInt(&offset) || !PopInt(&target) || !PopString(&name)) return;
      if (mByPassing) break;
      if (std::strcmp(name, "trophy") == 0) {
        const bool cupWon = StatsTracker::s_pInstance != nullptr && StatsTracker::s_pInstance->mIsUserCupWinner;
        if (!Config::Global().Exists("gimme_cup_trophy") && !cupWon) break;
      }
      NisPlayer::Instance()->Load(name, static_cast<NisTarget>(target), static_cast<NisUseStadiumOffset>(offset),
                                  static_cast<NisUseFilter>(filter), static_cast<NisWinnerType>(winner));
#else
      if (!PopInt(&offset) || !PopInt(&target) || !PopString(&name)) return;
      if (mByPassing) break;
      NisPlayer::Instance()->Load(name, static_cast<NisTarget>(target), static_cast<NisUseStadiumOffset>(offset));
#endif
      break;
    }
    case PRES_FN_PLAY_AUTO_REPLAY:
      if (!PopInt(&word)) return;
      PlayAutoReplay(static_cast<ReplayType>(word));
      break;
    case PRES_FN_SEND_CHARACTERS_TO_BEGIN_POSITIONS: {
      if (mByPassing) break;
      mWaitingForCharacterDirectionSince = FixedUpdateClock::mSimulationTime;
      NisPlayer* nis = NisPlayer::Instance();
      if (CharacterDirectionData* d = GameEvents::Raise<CharacterDirectionData>(GE_CHARACTER_DIRECTION)) {
        d->home = &nis->mBeginPositions[0];
        d->away = &nis->mBeginPositions[kAwayBeginPositions];
      }
      break;
    }
    case PRES_FN_PLAY_HIGHLIGHT_IF_ANY:
#if TZ_RELEASE
      sHighLightCounter = 0;
      if (ReplayChoreo::Instance()->NumHighlights() > 0) Call("PlayHighlight", "");
#else
      if (NumReels() > 1) Call("PlayHighlight", "");
#endif
      break;
    case PRES_FN_PLAY_JUMBOTRON:
#if TZ_RELEASE
      if (Jumbotron::instance.m_State == JState_Loading) {
        StopWithUndo();
        break;
      }
#endif
      Jumbotron::instance.BeginPlaying();
      break;
    case PRES_FN_PLAY_NIS: PlayNis(); break;
    case PRES_FN_PLAY_OR_SKIP_CUP_TROPHY: PlayOrSkipCupTrophy(); break;
    case PRES_FN_PLAY_SOUND:
      if (!PopString(&name)) return;
      if (mByPassing) break;
      Audio::PlayWorldSFXbyStr(name, kSoundVolume, kSoundNoDelay, false, MD_PRESENTATION_KEEP_TRACK nullptr, nullptr);
      break;
    case PRES_FN_PLAY_SOUND_AT_VOLUME:
      if (!PopFloat(&value) || !PopString(&name)) return;
      if (mByPassing) break;
      Audio::PlayWorldSFXbyStr(name, value, kSoundNoDelay, false, MD_PRESENTATION_KEEP_TRACK nullptr, nullptr);
      break;
    case PRES_FN_NO_OP4:
      for (int i = 0; i < 4; ++i)
        if (!PopInt(&word)) return;
      break;
    case PRES_FN_RAISE_NIS_EVENT:
      if (!PopString(&param) || !PopString(&name)) return;
      if (NISData* d = GameEvents::Raise<NISData>(GE_NIS)) {
        d->Type = name;
        d->Param = param;
      }
      break;
    case PRES_FN_REMEMBER_GOAL_HIGHLIGHT:
      if (mByPassing) break;
#if TZ_RELEASE
      ReplayChoreo::Instance()->SaveHighlight(mGoalQuality);
#else
      ReplayChoreo::Instance()->SaveHighlight(HIGHLIGHT_QUALITY_GOAL);
#endif
      break;
    case PRES_FN_SET_CROWD_STATE:
      if (!PopInt(&word)) return;
      CrowdManager::instance.SetState(static_cast<eCrowdState>(word));
      break;
    case PRES_FN_SHOW_CUP_TROPHY:
      if (!PopInt(&word)) return;
      ShowCupTrophy(word != 0);
#if TZ_RELEASE
      // The crowd warms to the trophy and holds that mood while it shows.
      if (word != 0) CrowdMood::AdjustMood(CrowdMood::CM_Positive, 10);
      CrowdMood::EnableDecay(word == 0);
#endif
      break;
    case PRES_FN_PLAY_OVERLAY:
      if (!PopFloat(&length) || !PopFloat(&value) || !PopString(&name)) return;
      PlayOverlay(name, value, length);
      break;
    case PRES_FN_STOP_STREAMING: Audio::StopStreaming(); break;
    case PRES_FN_STOP_JUMBOTRON:
      if (Jumbotron::instance.m_State == JState_Playing) Jumbotron::instance.StopPlaying();
      break;
    case PRES_FN_STOP_OVERLAY: StopOverlay(); break;
    case PRES_FN_NO_OP1:
      if (!PopInt(&word)) return;
      break;
    case PRES_FN_RESET_JUMBOTRON:
      if (Jumbotron::instance.m_State == JState_Playing) Jumbotron::instance.StopPlaying();
      Jumbotron::instance.Reset();
      break;
    case PRES_FN_WAIT_FOR_AUTO_REPLAY:
#if TZ_RELEASE
      if (!PopString(&name)) return;
      if (mByPassing) break;
      SelectWipe(name);
#else
      if (mByPassing) break;
#endif
      if (!ReplayChoreo::Instance()->Done()) StopWithUndo();
      break;
    case PRES_FN_WAIT_FOR_CHARACTER_DIRECTION:
      if (mByPassing) break;
      if (mWaitingForCharacterDirectionSince > 0.0f &&
          FixedUpdateClock::mSimulationTime - mWaitingForCharacterDirectionSince < PRESENTATION_CHARACTER_DIRECTION_TIMEOUT)
        StopWithUndo();
      break;
    case PRES_FN_WAIT_FOR_NIS_TIME_LEFT: {
#if TZ_RELEASE
      if (!PopString(&name)) return;
      if (mByPassing) break;
      SelectWipe(name);
      ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
      const f32 t = manager != nullptr && manager->m_pSelectedTransition != nullptr
                        ? manager->GetSelectedTransitionCutTime() + kWipeLead
                        : 0.0f;
#else
      f32 t = 0.0f;
      if (!PopFloat(&t)) return;
      if (mByPassing) break;
#endif
      if (NisPlayer::Instance()->TimeLeft() > t) StopWithUndo();
      break;
    }
    case PRES_FN_WIPE: {
      if (!PopString(&name)) return;
      if (mByPassing) {
        mWipeStarted = false;
        break;
      }
      const char* wipe = mUseInterruptWipe != nullptr ? mUseInterruptWipe : name;
      Wiper* wiper = Wiper::Instance();
      // Only the first of the call's repeats starts the wipe: one that ends
      // without passing a cut point would otherwise start again for ever.
#if TZ_RELEASE
      if (!mWipeStarted) wiper->DoWipe(wipe);
      mWipeStarted = true;
      if (wiper->WipeInProgress() && !wiper->CutHasOccured()) {
        StopWithUndo();
        break;
      }
#else
      (void)wiper;
      ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
      if (!mWipeStarted && !wiperCallback.mTransitionActive) {
        wiperCallback.mTransitionActive = true;
        Audio::gWorldSFX.Play(Audio::WORLDSFX_HUD_REPLAY_SWIPE, kSoundVolume, kSoundNoDelay, /*bKeepTrack=*/true,
                              kSwipePan);
        if (std::strcmp(wipe, "cut") == 0 || manager == nullptr) {
          wiperCallback.mTransitionActive = false;
        } else {
          manager->m_pCallback = &wiperCallback;
          const ScreenTransition* before = manager->m_pActiveTransition;
          manager->EnableRandomTransition(wipe);
          // A name that starts no transition ends the wipe at once: nothing
          // would ever clear the active mark, and the wiper would stay taken.
          const bool started = manager->m_pActiveTransition != nullptr &&
                               (manager->m_pActiveTransition != before || manager->m_fCurrentTime == 0.0f);
          if (!started) wiperCallback.mTransitionActive = false;
        }
      }
      mWipeStarted = true;
      if (manager != nullptr && manager->m_Cut == 0 && wiperCallback.mTransitionActive) {
        StopWithUndo();
        break;
      }
#endif
      mWipeStarted = false;
      mUseInterruptWipe = nullptr;
      break;
    }
#if TZ_RELEASE
    case PRES_FN_DISPLAY_ELECTRIC_FENCE: DisplayElectricFence(); break;
    case PRES_FN_RESET_NIS: NisPlayer::Instance()->Reset(); break;
#endif
    default: FailUnknownFunction(func); break;
  }
}
