// The match's overlays on the built disc, headless: the match's front end as
// the game frame builds it (the fonts, the match's string table, the match's
// permanent and on-demand bundles, the scene manager drawing into the
// front-end view), a match with two teams and its tuning, the game
// information and statistics, the task manager in match play, the event
// manager, and the overlay manager with the overlays a match starts with
// (the in-game text, the HUD hidden, the goal overlay).  The HUD's sounds are
// heard by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/font/fontmanager.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/ai/game.h"
#include "global/src/ai/matchclock.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/overlay/hudoverlay.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/fegraphicsstart.h"
#include "tests/support/fetestframe.h"
#include "tests/support/glplat_fixture.h"

namespace matchoverlaystest {

// A sound the HUD asked for.
struct HeardSound {
  Audio::eWorldSFX sound;
  f32 volume;
  f32 delay;
  bool track;
  f32 pan;
};

inline std::vector<HeardSound>& Heard() {
  static std::vector<HeardSound> s_heard;
  return s_heard;
}

inline void Hear(Audio::eWorldSFX sound, f32 volume, f32 delay, bool track, f32 pan) {
  Heard().push_back({sound, volume, delay, track, pan});
}

// Every event raised and dispatched, by number.
inline std::vector<u32>& Dispatched() {
  static std::vector<u32> s_events;
  return s_events;
}
inline void NoteEvent(Event* event, void*) { Dispatched().push_back(event->m_uEventID); }

// The match's text, from a UTF-16 string.
inline std::string Narrow(const unsigned short* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

class MatchOverlaysTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (s_Tried) return;
    s_Tried = true;
    if (!fetestscenes::SelectDisc(MD_DISC_DIR)) return;
    s_Started = fetestscenes::StartGraphics();
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
    if (g_pEventManager == nullptr) EventManager::Create(64, 64);
    g_pEventManager->AddEventHandler(&NoteEvent, nullptr, 0xFFFFFFFFu);
    tzLocalization::Initialize();
  }

  void SetUp() override {
    ASSERT_TRUE(s_Started) << "the graphics did not start from " << MD_DISC_DIR;
    m_GraphicsMark = glResourceMark();
    SetState(GAMESTATE_MATCH_PLAY);
    FontManager::CreateInstance();
    ASSERT_TRUE(FontManager::s_pInstance->LoadFont("art/fe/fonts/engfonttext18.res", "fe/fonts/engfonttext18",
                                                   "fot-rodinprob18"));
    ASSERT_TRUE(FontManager::s_pInstance->LoadFont("art/fe/fonts/engfontheading24.res", "fe/fonts/engfontheading24",
                                                   "cepoitalic24"));
    ASSERT_TRUE(g_pLocalization->Load(tzLocalization::LangEnglish, /*game=*/true));
    FEInput::Initialize();
    g_pFEInput->Reset();
    FEResourceManager::CreateInstance();
    FEResourceManager* resources = FEResourceManager::s_pInstance;
    resources->Initialize();
    resources->LoadPermanentResourceBundle("art/fe/InGameUI.Res");
    resources->OpenOnDemandResourceBundle("art/fe/InGameUI.Dmn");
    FESceneManager::CreateInstance();
    FESceneManager::s_pInstance->m_uDefaultRenderView = GLV_Anark;
    glViewSetSortMode(GLV_Anark, GLVSort_Reverse);

    // A 180-s match: the HUD's length comes from the match tuning, the
    // normalised time from the match's own length.
    g_pGame = new cGame();
    g_pGame->m_pGameTweaks->fGameDuration = 180.0f;
    g_pGame->m_fGameDuration = 180.0f;
    for (cTeam*& team : g_pTeams) team = new cTeam();
    g_pTeams[1]->m_nSide = 1;
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    GameInfoManager::s_pInstance->mCurrentMode = GM_FRIENDLY;
    GameInfoManager::s_pInstance->mIsInScorza101Mode = false;
    GameInfoManager::s_pInstance->SetTeam(0, TEAM_VANTOR);
    GameInfoManager::s_pInstance->SetTeam(1, TEAM_BELMO);
    StatsTracker::CreateInstance();
    isGoalScored = false;
    isSlowMotionOn = false;

    g_HUDSoundSink = HUDSoundSink{&Hear};
    Heard().clear();
    g_pEventManager->DispatchEvents();
    Dispatched().clear();
  }

  void TearDown() override {
    OverlayManager::DestroyInstance();
    FESceneManager* scenes = FESceneManager::s_pInstance;
    scenes->ProcessPushPopQueue();
    fetestscenes::PopAllScenes(*scenes);
    FESceneManager::DestroyInstance();
    FEResourceManager::s_pInstance->UnloadPermanentResourceBundle();
    FEResourceManager::DestroyInstance();
    g_pLocalization->Free();
    FontManager::DestroyInstance();
    glResourceRelease(m_GraphicsMark);
    StatsTracker::DestroyInstance();
    GameInfoManager::DestroyInstance();
    for (cTeam*& team : g_pTeams) {
      delete team;
      team = nullptr;
    }
    delete g_pGame;
    g_pGame = nullptr;
    g_pEventManager->DispatchEvents();
    g_pFEInput->Reset();
  }

  // The overlays a match starts with, as the game frame pushes them, all
  // loaded; the HUD's handler.
  HUDOverlay* StartMatchOverlays(bool demo = false) {
    if (demo) GameInfoManager::s_pInstance->mCurrentMode = GM_DEMO;
    OverlayManager::CreateInstance();
    OverlayManager& overlays = *OverlayManager::s_pInstance;
    overlays.Push(OVERLAY_TEXT, SCREEN_NOTHING, false);
    BaseSceneHandler* hud = overlays.Push(OVERLAY_HUD, SCREEN_NOTHING, false);
    if (hud != nullptr) hud->SetVisible(false);
    overlays.Push(OVERLAY_GOAL, SCREEN_NOTHING, false);
    if (demo) overlays.Push(OVERLAY_DEMO, SCREEN_NOTHING, false);
    WaitForScenes();
    return static_cast<HUDOverlay*>(hud);
  }

  static void WaitForScenes() {
    FESceneManager* scenes = FESceneManager::s_pInstance;
    for (int i = 0; i < 100000 && !scenes->AreAllScenesValid(); ++i) {
      tzServiceFileSystem();
      scenes->Update(0.0f);
      FEResourceManager::s_pInstance->Update(0.0f);
    }
    ASSERT_TRUE(scenes->AreAllScenesValid()) << "the overlays' packages and textures load";
  }

  static void SetState(u32 state) {
    tzTaskManager::m_pInstance->m_CurrState = state;
    tzTaskManager::m_pInstance->m_PendingState = state;
  }

  // One frame of the front end: the overlay manager, then the scenes.
  static void Frame(f32 dt) {
    if (OverlayManager::s_pInstance != nullptr) OverlayManager::s_pInstance->Update(dt);
    FESceneManager::s_pInstance->Update(dt);
    FEResourceManager::s_pInstance->Update(dt);
  }

  // An event straight to the overlay manager's handler.
  static void Send(u32 type) {
    Event* event = g_pEventManager->CreateValidEvent(type, 64);
    ASSERT_NE(event, nullptr);
    OverlayManager::FEEventHandler(event, nullptr);
  }
  static void SendGoal(u16 goalType) {
    GoalScoredData* goal = GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED);
    ASSERT_NE(goal, nullptr);
    goal->uGoalType = goalType;
    // The raised event is the newest of the queue.
    Event* event = reinterpret_cast<Event*>(reinterpret_cast<u8*>(goal) - EVENT_PAYLOAD_OFFSET);
    OverlayManager::FEEventHandler(event, nullptr);
  }

  // The HUD's active slide: "IN", "OUT" or "" when none.
  static std::string HUDSlide(const HUDOverlay* hud) {
    if (hud == nullptr || hud->m_pFEPresentation == nullptr || hud->m_pFEPresentation->m_pActiveSlide == nullptr) return "";
    const u32 hash = hud->m_pFEPresentation->m_pActiveSlide->m_hashID;
    return hash == tzStringLowerHash(HUD_SLIDE_IN_NAME) ? "IN" : hash == tzStringLowerHash(HUD_SLIDE_OUT_NAME) ? "OUT" : "?";
  }

  u64 m_GraphicsMark = 0;
  static inline bool s_Tried = false;
  static inline bool s_Started = false;
};

}  // namespace matchoverlaystest
