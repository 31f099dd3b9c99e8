// The friendly set-up's captain scene and its versus transition.
#include "global/src/fe/friendly/choosecaptainsscene.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/scenelist.h"
#include "global/src/fe/scrolltext.h"
#include "global/src/fe/superloadingscene.h"
#include "engine/global/src/pad/padmanager.h"

namespace {

// Runs the friendly's two set-up phases and the versus animation before loading.
// ChooseCaptainsSceneV2 hands each Update to the component of the current phase and turns its
// result into a phase change or a scene push. The pushed-player list tells the captain component
// which pad acts for which side, and is rebuilt from GameInfoManager's playing sides when the
// sides phase goes back. LoadingTransitionScene waits for its slide to end, pops what is no longer
// needed and pushes the loading scene.
constexpr const char* kCaptainsLayer = "Layer";
#if TZ_RELEASE
// A confirmed sides phase leaves this many frames after hiding "continue".
constexpr s32 kLeaveFrames = 2;
#endif

GameInfoManager* CaptainsInfo() { return GameInfoManager::s_pInstance; }
GameSceneManager* CaptainsManager() { return GameSceneManager::s_pInstance; }

TLInstance* CaptainsOnLayer(FEPresentation* presentation, const char* name, u32 type) {
  TLSlide* slide = presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
  if (slide == nullptr) return nullptr;
  TLInstance* found = FEFinder<TLInstance, 0>::Find(slide, kCaptainsLayer, name);
  // Type 0 accepts any instance. Otherwise one of another type counts as not found, which is what
  // allows CaptainsSetButtons to cast the result.
  return found != nullptr && (type == 0 || u32(found->GetType()) == type) ? found : nullptr;
}

void CaptainsSetButtons(FEPresentation* presentation, const char* slide) {
  if (auto* buttons = static_cast<TLComponentInstance*>(CaptainsOnLayer(presentation, "buttons", TLAT_COMPONENT)))
    buttons->SetActiveSlide(slide);
}

bool CaptainsPadConnected(int pad) { return g_pFEInput != nullptr && g_pFEInput->IsConnected(static_cast<eFEINPUT_PAD>(pad)); }

bool CaptainsInLesson() { return CaptainsInfo() != nullptr && CaptainsInfo()->mIsInScorza101Mode; }

void CaptainsPushLoading(ScreenMovement movement, bool replace) {
  if (CaptainsManager() == nullptr) return;
  BaseSceneHandler* loading = CaptainsManager()->Push(SCENE_SUPER_LOADING, movement, replace);
  if (loading != nullptr) static_cast<SuperLoadingScene*>(loading)->SetTransitionType(TT_IN);
}

}  // namespace

// ---- the captain scene -----------------------------------------------------------------

ChooseCaptainsSceneV2::ChooseCaptainsSceneV2(SceneType type)
    : mChooseCaptain(/*singlePlayerInput=*/true), mSceneType(type), mDesiredSceneType(type) {}

ChooseCaptainsSceneV2::~ChooseCaptainsSceneV2() { delete mTicker; }

// Appends a pad and its side to two parallel arrays; once CHOOSE_CAPTAIN_PADS entries are held,
// further ones are dropped.
void ChooseCaptainsSceneV2::RegisterPushedPlayer(eFEINPUT_PAD pad, s32 side) {
  IChooseCaptain& c = mChooseCaptain;
  if (c.mNumTotalPushedPlayers >= CHOOSE_CAPTAIN_PADS) return;
  c.mAllPushedPlayers[c.mNumTotalPushedPlayers] = pad;
  c.mAllPushedPlayerSides[c.mNumTotalPushedPlayers] = side;
  ++c.mNumTotalPushedPlayers;
}

void ChooseCaptainsSceneV2::SceneCreated() {
  mChooseCaptain.Initialize(CHOOSE_CAPTAINS_CAPTAIN_BUNDLE, CHOOSE_CAPTAINS_SIDEKICK_BUNDLE);
  mChooseCaptain.SceneCreated(m_pFEPresentation);
  GameInfoManager* info = CaptainsInfo();
  if (mDesiredSceneType == ST_CHOOSE_SIDES) {
    // Starting at the sides skips the picking, so both captain phases are marked ready by hand.
    mChooseCaptain.SetPhaseReady(0);
    mChooseCaptain.SetPhaseReady(1);
    for (int pad = 0, n = 0; pad < CHOOSE_SIDE_PADS; ++pad) {
      if (info == nullptr || info->GetPlayingSide(static_cast<unsigned short>(pad)) == -1) continue;
      // Pads that have a side are dealt alternately, whatever side they had: pads 0, 2 and 3 get
      // sides 0, 1 and 0.
      RegisterPushedPlayer(static_cast<eFEINPUT_PAD>(pad), n % 2);
      ++n;
    }
  } else if (info != nullptr) {
    RegisterPushedPlayer(info->mMainUserPadNumber, 0);
    // Only a start at the captains phase loads the user's own gameplay options; a start at the
    // sides keeps the current ones.
    info->mCurGameGameplayOptions = info->mUserInfo.mGameplayOptions;
  }
  BindChooseSideInstances();
  CreateTicker();
  // Comes last because preparing a phase sets the ticker's message and needs the ticker to exist.
  ChangeSceneType(mDesiredSceneType);
}

void ChooseCaptainsSceneV2::BindChooseSideInstances() { BindChooseSideComponent(mChooseSide, m_pFEPresentation); }

void ChooseCaptainsSceneV2::CreateTicker() {
  // Deleting the old ticker first lets this be called again without a leak.
  delete mTicker;
  mTicker = CreateSceneTicker(m_pFEPresentation);
  if (mTicker != nullptr) mTicker->SetDisplayMessage(BasicString<unsigned short>());
}

void ChooseCaptainsSceneV2::ChangeSceneType(SceneType type) {
  mSceneType = type;
  if (type == ST_CHOOSE_CAPTAINS) ResetForCHOOSECAPTAINS();
  if (type == ST_CHOOSE_SIDES) ResetForCHOOSESIDES();
}

void ChooseCaptainsSceneV2::ResetForCHOOSECAPTAINS() {
  if (TLInstance* strip = CaptainsOnLayer(m_pFEPresentation, "CHOOSE_SIDE", 0)) strip->m_bVisible = 0;
  if (mTicker != nullptr) mTicker->SetDisplayMessage(LOC_CHOOSE_CAPTAINS_TICKER);
  CaptainsSetButtons(m_pFEPresentation, "a and b");
}

void ChooseCaptainsSceneV2::ResetForCHOOSESIDES() {
  if (TLInstance* strip = CaptainsOnLayer(m_pFEPresentation, "CHOOSE_SIDE", 0)) strip->m_bVisible = 1;
  if (mTicker != nullptr) mTicker->SetDisplayMessage(LOC_CHOOSE_CAPTAINS_SIDES_TICKER);
  // A lesson keeps the buttons as they are, because UpdateSidesPhase ignores Y there.
  if (!CaptainsInLesson()) CaptainsSetButtons(m_pFEPresentation, "a b y");
}

void ChooseCaptainsSceneV2::Update(float dt) {
  BaseSceneHandler::Update(dt);
  const FEPresentation* presentation = m_pFEPresentation;
  if (mTicker != nullptr && presentation != nullptr && presentation->m_pActiveSlide != nullptr &&
      presentation->m_fCurrentTime >= CHOOSE_CAPTAINS_TICKER_START)
    mTicker->Update(dt);
  // With a pop queued, the base update and the ticker still run, but no phase may act on input any
  // more.
  if (FEIsPopQueuedFor(this)) return;
#if TZ_RELEASE
  if (mLeaveFrames >= 0) {
    // Tested before it is decremented. Set to 1 on confirmation, it only drops to 0 on the next
    // update; the one after calls Proceed and leaves -1. Input is ignored meanwhile.
    if (mLeaveFrames-- == 0) Proceed();
    return;
  }
#endif
  if (mSceneType == ST_CHOOSE_CAPTAINS) {
    UpdateCaptainsPhase(dt);
    return;
  }
  UpdateSidesPhase(dt);
}

void ChooseCaptainsSceneV2::UpdateCaptainsPhase(float dt) {
  const UpdateResult result = mChooseCaptain.Update(dt);
  if (result == UPDATE_GO_BACK) {
    if (CaptainsManager() == nullptr) return;
    // The whole stack goes, so the main menu has no set-up scene beneath it.
    CaptainsManager()->PopEntireStack();
    CaptainsManager()->Push(SCENE_MAIN_MENU, SCREEN_BACK, false);
  } else if (result == UPDATE_GO_FORWARD) {
    ChangeSceneType(ST_CHOOSE_SIDES);
    // Runs on each entry to the sides phase, so a return from the captains starts with freshly
    // placed controllers.
    mChooseSide.ResetAndPositionControllers();
  }
}

void ChooseCaptainsSceneV2::UpdateSidesPhase(float dt) {
  bool yAllowed = !CaptainsInLesson();
#if TZ_RELEASE
  yAllowed = yAllowed && !g_e3_Build;
#endif
  // Checked before the component updates, so a press of Y opens the options and the sides ignore
  // all other input of that frame.
  if (yAllowed && g_pFEInput != nullptr && g_pFEInput->JustPressed(FE_ALL_PADS, PAD_BUTTON_Y, false)) {
    if (CaptainsManager() != nullptr) CaptainsManager()->Push(SCENE_QUICK_GAMEPLAY_OPTIONS, SCREEN_FORWARD, false);
    return;
  }
  // Passed by address for the component to fill in; if it writes nothing, SetupForLastPhase
  // receives FE_ALL_PADS.
  eFEINPUT_PAD pad = FE_ALL_PADS;
  const UpdateResult result = mChooseSide.Update(dt, &pad, -1);
  GameInfoManager* info = CaptainsInfo();
  if (result == UPDATE_GO_BACK) {
    ChangeSceneType(ST_CHOOSE_CAPTAINS);
    // Must stay ahead of the loop below, which rebuilds the player list from the stored sides.
    WriteChosenSides(mChooseSide);
    IChooseCaptain& c = mChooseCaptain;
    // Every slot is cleared, not just the count, so no pad of the earlier list lingers behind the
    // new entries.
    for (int i = 0; i < CHOOSE_CAPTAIN_PADS; ++i) {
      c.mAllPushedPlayers[i] = FE_ALL_PADS;
      c.mAllPushedPlayerSides[i] = -1;
    }
    c.mNumTotalPushedPlayers = 0;
    for (int p = 0; p < CHOOSE_SIDE_PADS; ++p) {
      if (!CaptainsPadConnected(p)) {
        // A disconnected pad loses its stored side and is not registered.
        if (info != nullptr) info->SetPlayingSide(static_cast<unsigned short>(p), -1);
        continue;
      }
      const s32 side = info != nullptr ? info->GetPlayingSide(static_cast<unsigned short>(p)) : -1;
      if (side != -1) RegisterPushedPlayer(static_cast<eFEINPUT_PAD>(p), side);
    }
    mChooseCaptain.SetupForLastPhase(pad);
  } else if (result == UPDATE_GO_FORWARD) {
    // Starts true and is cleared only by a connected pad that is not ready, so with no pad
    // connected the set-up proceeds.
    bool allConnectedReady = true;
    bool anyReady = false;
    for (int p = 0; p < CHOOSE_SIDE_PADS; ++p) {
      anyReady = anyReady || mChooseSide.mPlayerReady[p];
      if (CaptainsPadConnected(p) && !mChooseSide.mPlayerReady[p]) allConnectedReady = false;
    }
    const bool proceed = ChooseSideReadyCondition(mChooseSide) || allConnectedReady ||
                         Config::Global().Get<bool>("no_humans", false);
    if (proceed) {
#if TZ_RELEASE
      if (mChooseSide.mInstanceTable[CHOOSE_SIDE_CONTINUE] != nullptr)
        mChooseSide.mInstanceTable[CHOOSE_SIDE_CONTINUE]->m_bVisible = 0;
      mLeaveFrames = kLeaveFrames - 1;
#else
      Proceed();
#endif
    } else if (!anyReady && CaptainsManager() != nullptr) {
      BaseSceneHandler* popup = CaptainsManager()->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false);
      if (popup != nullptr) static_cast<FEPopupMenu*>(popup)->Create(POPUP_NO_SIDES_CHOSEN);
    }
  }
  // The captain component gets no Update in this phase, so its asynchronous images are driven from
  // here.
  mChooseCaptain.UpdateAsyncImages();
}

void ChooseCaptainsSceneV2::Proceed() {
  GameInfoManager* info = CaptainsInfo();
  bool straightToLoading = CaptainsInLesson();
  eStadiumID stadium = STAD_VANTOR_STADIUM;
#if TZ_RELEASE
  if (g_e3_Build) {
    straightToLoading = true;
    stadium = STAD_GRUMBO_STADIUM;
  }
#endif
  if (straightToLoading) {
    CaptainsPushLoading(SCREEN_FORWARD, true);
    // This path skips the stadium select, so the stadium has to be set here.
    if (info != nullptr) info->SetStadium(stadium);
  } else if (CaptainsManager() != nullptr) {
    CaptainsManager()->Push(SCENE_STADIUM_SELECT, SCREEN_FORWARD, true);
  }
  // Reads the component after the push, so this scene must outlive a push that replaces it.
  WriteChosenSides(mChooseSide);
}

// ---- the versus transition -----------------------------------------------------------------

// The game scene manager takes the exclusive input lock for the scene's push.
LoadingTransitionScene::LoadingTransitionScene() = default;

LoadingTransitionScene::~LoadingTransitionScene() {
  // Pairs with the lock taken at the push. Input stays held until the scene is destroyed, not
  // merely until its pop is requested.
  if (g_pFEInput != nullptr) g_pFEInput->PopExclusiveInputLock(this);
}

void LoadingTransitionScene::SceneCreated() {
  // Stops the slide at its end, the moment Update waits for.
  if (m_pFEPresentation != nullptr && m_pFEPresentation->m_pActiveSlide != nullptr)
    m_pFEPresentation->m_pActiveSlide->m_uPlayMode = TLPM_STOP_AT_END;
}

void LoadingTransitionScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  const FEPresentation* presentation = m_pFEPresentation;
  // The check for a queued pop keeps the pops and the push below from happening twice.
  if (presentation == nullptr || presentation->m_pActiveSlide == nullptr || FEIsPopQueuedFor(this)) return;
  const TLSlide* slide = presentation->m_pActiveSlide;
  if (presentation->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration) return;
  GameSceneManager* manager = CaptainsManager();
  if (manager == nullptr) return;
  bool popBelow = true;
#if TZ_RELEASE
  // Other set-up flows use the transition too; only the friendly's has the stadium select below.
  const GameInfoManager* info = CaptainsInfo();
  // In a cup, tournament or lesson, or with g_e3_Build set, only the transition itself is popped
  // and the scene beneath it stays.
  popBelow = !g_e3_Build && !(info != nullptr && (info->IsInCupOrTournamentMode() || info->mIsInScorza101Mode));
#endif
  // The first pop takes this scene and the second the one below. Both come before the push, which
  // would otherwise put the loading scene on top and have it popped instead.
  manager->Pop();
  if (popBelow) manager->Pop();
  CaptainsPushLoading(SCREEN_NOTHING, false);
}
