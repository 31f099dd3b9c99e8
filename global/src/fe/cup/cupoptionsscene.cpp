// The cup options scene and the super team reveal.
#include "global/src/fe/cup/cupoptionsscene.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/optionssubmenu.h"
#include "global/src/fe/saveloadscene.h"
#if TZ_RELEASE
#include "global/src/audio/audioloader.h"
#include "global/src/fe/cup/cuphubscene.h"
#include "global/src/fe/cup/tournsetparamsscene.h"
#endif

namespace {

// Runs two scenes from button presses: one wraps a settings page built on the current cup's
// settings, the other holds until its slide has played out. In the first, SceneCreated builds the
// page, and Update looks at A, then B, and hands the frame to the page when neither was pressed.
// The page is saved or reverted before the next scene is pushed. The second goes on to the cup
// standings, where the build decides whether the hub or a separate save scene carries the
// automatic save.
constexpr int kCupOptionsButtonA = 0x100;
constexpr int kCupOptionsButtonB = 0x200;

}  // namespace

// ---- the cup options -----------------------------------------------------------------------

CupOptionsScene::~CupOptionsScene() { delete m_gameplayMenu; }

// The super cup test comes before the Legend one, so ROOKIE is barred there even with Legend
// unlocked. A missing game info manager counts as Legend still locked.
int CupOptionsScene::BarredSkillLevel() const {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  const bool legendOpen = info != nullptr && info->IsLegendSkillUnlocked();
  if (m_backScene == SCENE_SUPER_CUP_CHOOSE_CUP) return ROOKIE;
#if TZ_RELEASE
  return legendOpen ? -1 : LEGEND;
#else
  if (m_backScene == SCENE_CUP_CHOOSE_CUP) return LEGEND;
  return legendOpen ? -1 : LEGEND;
#endif
}

// The current cup must exist before this scene is created, because the page works on that cup's
// settings. The early return can leave m_gameplayMenu null, which is why Update tests it before
// each use.
void CupOptionsScene::SceneCreated() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr || info->mCurrentCup == nullptr || m_pFEPresentation == nullptr) return;
  // Frees the page of an earlier call, so creating the scene again does not leak it.
  delete m_gameplayMenu;
  m_gameplayMenu = new OptionsGameplayMenuV2(m_pFEPresentation, ButtonComponent::BS_A_AND_B,
                                             info->mCurrentCup->mCupSettings, BarredSkillLevel());
}

void CupOptionsScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (g_pFEInput == nullptr) return;
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  // A is tested before B and returns, so if both go down in one frame the choices are kept and the
  // scene moves forward.
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kCupOptionsButtonA, false)) {
    if (m_gameplayMenu != nullptr) m_gameplayMenu->Save();
    if (scenes != nullptr) scenes->Push(m_forwardScene, SCREEN_FORWARD, true);
    PlaySceneSound("sfx_accept");
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kCupOptionsButtonB, false)) {
    // The page writes each step into the cup's settings as it is made:
    // going back without saving puts them back as they were.
    if (m_gameplayMenu != nullptr) m_gameplayMenu->Revert();
    BaseSceneHandler* back = scenes != nullptr ? scenes->Push(m_backScene, SCREEN_BACK, true) : nullptr;
#if TZ_RELEASE
    const GameInfoManager* info = GameInfoManager::s_pInstance;
    // The scene id is what makes the cast below valid, so the two must change together. The set-up
    // screen gets back the mode, team count and games per team stored in the tournament.
    if (back != nullptr && m_backScene == SCENE_TOURN_SETPARAMS && info != nullptr) {
      const CustomTournament& tournament = info->mCustomTournamentInfo;
      static_cast<TournSetParamsScene*>(back)->SetInitialParams(tournament.m_tournMode == TM_LEAGUE,
                                                                tournament.m_numTeams, tournament.m_numGamesPerTeam);
    }
#else
    (void)back;
#endif
    PlaySceneSound("sfx_back");
    return;
  }
  if (m_gameplayMenu != nullptr) m_gameplayMenu->Update(dt);
}

// ---- the super team reveal ---------------------------------------------------------------------

void SuperTeamScene::SceneCreated() {
  TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  TLComponentInstance* buttons =
      slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "Layer", "buttons") : nullptr;
#if TZ_RELEASE
  mButtons.mButtonInstance = buttons;
  mButtons.SetState(ButtonComponent::BS_A_ONLY);
  AudioLoader::StartFEStream(SUPER_TEAM_STINGER, false, "FE");
#else
  if (buttons != nullptr) buttons->SetActiveSlide("A");
#endif
}

void SuperTeamScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
#if TZ_RELEASE
  mButtons.CentreButtons();
#endif
  const TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  // Presses during the reveal are dropped, not queued: with a start time of 2 and a duration of 3,
  // A is first read once the current time reaches 5.
  if (slide == nullptr || m_pFEPresentation->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration) return;
  if (g_pFEInput == nullptr || !g_pFEInput->JustPressed(FE_ALL_PADS, kCupOptionsButtonA, false)) return;
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  if (scenes == nullptr) return;
  BaseSceneHandler* hub = scenes->Push(SCENE_CUP_STANDINGS, SCREEN_NOTHING, true);
#if TZ_RELEASE
  // The hub saves once its captain picture is in.
  if (hub != nullptr) static_cast<CupHubScene*>(hub)->mDoAutoSave = true;
#else
  (void)hub;
  // The save scene is pushed after the hub, and not at all when saving is disabled; the hub opens
  // either way.
  if (SaveLoadScene::IsIOEnabled()) {
    BaseSceneHandler* save = scenes->Push(SCENE_SAVE, SCREEN_NOTHING, false);
    if (save != nullptr) static_cast<SaveLoadScene*>(save)->mIsAutoSaving = true;
  }
#endif
}
