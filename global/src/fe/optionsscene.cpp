// The options screen and the pause options page.
#include "global/src/fe/optionsscene.h"

#include "engine/global/src/core/checksum.h"
#include "engine/global/src/core/function.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/optionssubmenu.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/fe/scenehandlers.h"
#if TZ_RELEASE
#endif

namespace {

// Runs the options screen as a main list plus one page at a time, and the pause version that shows
// a single page. Selecting a row goes through the list's callback to ChangeMenuState, which
// replaces the page; Update then feeds either the list or the page. Leaving a changed page opens a
// popup whose callbacks just store an answer in mPopupResult, and a later update acts on it
// through LeavePage. A checksum of the profile, taken on entry, tells whether anything needs
// saving.
constexpr int kOptionsButtonA = 0x100;
constexpr int kOptionsButtonB = 0x200;
// The level the gameplay page offers only once it is unlocked.
constexpr int kOptionsLegendSkill = 4;
// Passed to the gameplay page in place of level 4 once that level is unlocked.
constexpr int kOptionsNoLockedSkill = -1;

void OptionsPlaySound(const char* name) { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

UserInfo* OptionsProfile() {
  return GameInfoManager::s_pInstance != nullptr ? &GameInfoManager::s_pInstance->mUserInfo : nullptr;
}

// The options scene on the game scene manager's stack, or null.
OptionsScene* StackedOptions() {
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  if (manager == nullptr) return nullptr;
  // The cast is unchecked and relies on SCENE_OPTIONS being made as an OptionsScene; a null scene
  // stays null.
  return static_cast<OptionsScene*>(manager->GetScene(SCENE_OPTIONS));
}

}  // namespace

// Runs parallel to kMenuItemNames: row 0 is "MENU ITEM1" and opens MS_AUDIO. Reordering one table
// means reordering the other.
const OptionsScene::eMenuState OptionsScene::MenuToMenuStateMap[OPTIONS_MAIN_ROWS] = {
    MS_AUDIO, MS_VISUAL, MS_GAMEPLAY, MS_CHEATS, MS_SAVE_LOAD};
const char* const OptionsScene::kMenuItemNames[OPTIONS_MAIN_ROWS] = {"MENU ITEM1", "MENU ITEM2", "MENU ITEM3",
                                                                     "MENU ITEM4", "MENU ITEM5"};

// Covers the raw bytes of the whole profile, so an option changed and then set back gives the old
// value again and no save is asked for. Without a profile it is 0.
u32 UserInfoChecksum() {
  const UserInfo* info = OptionsProfile();
  return info != nullptr ? tzChecksum32(info, sizeof(UserInfo)) : 0;
}

// ---- the options screen ---------------------------------------------------------------------------

OptionsScene::OptionsScene() : mUserInfoCRC(UserInfoChecksum()) {}

OptionsScene::~OptionsScene() {
  delete m_subMenu;
  m_subMenu = nullptr;
}

void OptionsScene::SceneCreated() {
  using Callback = MenuList<TLComponentInstance>::Callback;
  TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  for (int i = 0; i < OPTIONS_MAIN_ROWS; ++i) {
    TLComponentInstance* row =
        slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "Layer", kMenuItemNames[i])
                         : nullptr;
    // A row missing from the package is still added below, with a null object, so that list
    // indices keep matching the state table.
    if (row != nullptr) {
      row->SetActiveSlide(i == 0 ? DoubleHighlite::SLIDE_IN : DoubleHighlite::SLIDE_OUT);
      row->Update(0.0f);
    }
    // The select callback carries this row's state, so mMenuItems.Select() ends in ChangeMenuState
    // for that page.
    mMenuItems.AddItem(row, Callback(Bind<void>(MemFun(&OptionsScene::ChangeMenuState), this, MenuToMenuStateMap[i])),
                       Callback(&DoubleHighlite::OpenItem), Callback(&DoubleHighlite::CloseItem));
  }
  // The list already starts at index 0, so the rows are opened and closed directly here instead of
  // through SetCurrent.
  for (int i = 0; i < mMenuItems.mNumItemsAdded; ++i) {
    TLComponentInstance* row = mMenuItems.mMenuItems[i].mType;
    if (row == nullptr) continue;
    if (i == 0) {
      DoubleHighlite::OpenItem(row);
    } else {
      DoubleHighlite::CloseItem(row);
    }
  }
  // Wraps without skipping: up from row 0 gives -1, and (-1 + 5) % 5 lands on row 4.
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP;
  ChangeMenuState(MS_MAIN);
}

// The single place where pages are made and destroyed. The old page is deleted before the new one
// exists, so a caller must be done with m_subMenu before calling this.
void OptionsScene::ChangeMenuState(eMenuState state) {
  delete m_subMenu;
  m_subMenu = nullptr;
  UserInfo* info = OptionsProfile();
  if (state == MS_MAIN) {
    // After a successful save or load the profile as it stands becomes the new baseline, so
    // leaving does not ask for a save again. The test needs the old state, which is why
    // m_curMenuState is written last.
    if (SaveLoadScene::mLastSaveLoadSuccess && m_curMenuState == MS_SAVE_LOAD) mUserInfoCRC = UserInfoChecksum();
  } else if (info != nullptr) {
    FEPresentation* pres = m_pFEPresentation;
    switch (state) {
      case MS_AUDIO: m_subMenu = new OptionsAudioMenuV2(pres, ButtonComponent::BS_B_ONLY, info->mAudioOptions); break;
      case MS_VISUAL:
        m_subMenu = new OptionsVisualMenuV2(pres, ButtonComponent::BS_B_ONLY, info->mVisualOptions);
        break;
      case MS_GAMEPLAY: {
        // The manager cannot be null here, because info was taken from it.
        const bool legend = GameInfoManager::s_pInstance->IsLegendSkillUnlocked();
        m_subMenu = new OptionsGameplayMenuV2(pres, ButtonComponent::BS_B_ONLY, info->mGameplayOptions,
                                              legend ? kOptionsNoLockedSkill : kOptionsLegendSkill);
        break;
      }
      case MS_CHEATS: m_subMenu = new OptionsCheatsMenu(pres, ButtonComponent::BS_B_ONLY, info->mCheatOptions); break;
      case MS_SAVE_LOAD: m_subMenu = new OptionsSaveLoad(pres, ButtonComponent::BS_A_AND_B); break;
      default: break;
    }
  }
  m_curMenuState = state;
}

void OptionsScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  // The state is tested once per frame, so a page opened by a selection gets its first update on
  // the next frame.
  if (m_curMenuState == MS_MAIN) {
    UpdateForMain(dt);
  } else {
    UpdateForSubOptionMenus(dt);
  }
}

void OptionsScene::UpdateForMain(float dt) {
  if (g_pFEInput == nullptr) return;
  // A is tested before B and returns, so pressing both in one frame selects.
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kOptionsButtonA, false)) {
    OptionsPlaySound("sfx_accept");
    OptionsPlaySound("sfx_screen_forward");
    mMenuItems.Select();
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kOptionsButtonB, false)) {
    GameSceneManager* manager = GameSceneManager::s_pInstance;
    if (manager != nullptr) {
      manager->PopEntireStack();
      if (SaveLoadScene::IsIOEnabled() && UserInfoChecksum() != mUserInfoCRC) {
        BaseSceneHandler* save = manager->Push(SCENE_SAVE, SCREEN_NOTHING, false);
        // The save scene is told to go on to the main menu, so both ways out end there.
        if (save != nullptr) static_cast<SaveLoadScene*>(save)->mNextScene = SCENE_MAIN_MENU;
      } else {
        manager->Push(SCENE_MAIN_MENU, SCREEN_BACK, false);
      }
    }
    OptionsPlaySound("sfx_back");
    return;
  }
  // Up is tested first and wins if both directions are held.
  if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_UP, true)) {
    mMenuItems.Previous();
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_DOWN, true)) {
    mMenuItems.Next();
  }
}

// The page's changes kept or undone, and back to the main list.
void OptionsScene::LeavePage(bool apply) {
  // Save or Revert and GoBack need the page, so they come before ChangeMenuState deletes it.
  if (m_subMenu != nullptr) {
    if (apply) {
      m_subMenu->Save();
    } else {
      m_subMenu->Revert();
    }
    m_subMenu->GoBack();
  }
  ChangeMenuState(MS_MAIN);
  OptionsPlaySound(apply ? "sfx_accept" : "sfx_back");
  // Without this reset the old answer would still be waiting, and the next page opened would be
  // left on its first update.
  mPopupResult = PR_DO_NOTHING;
}

void OptionsScene::UpdateForSubOptionMenus(float dt) {
#if TZ_RELEASE
  // Keeping a pending change of the output mode shows the applying notice
  // first; the scene closes it itself and then applies.
  if (mPopupResult == PR_APPLY_CHANGES && m_curMenuState == MS_AUDIO && m_subMenu != nullptr &&
      static_cast<OptionsAudioMenuV2*>(m_subMenu)->mbUpdateMode && GameSceneManager::s_pInstance != nullptr) {
    // If the notice cannot be pushed, mPopupResult stays PR_APPLY_CHANGES and the general case
    // further down applies the changes without it.
    auto* notice = static_cast<FEPopupMenu*>(GameSceneManager::s_pInstance->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false));
    if (notice != nullptr) {
      notice->Create(POPUP_APPLYING_AUDIO);
      // Moves the wait into the answer itself, so the following updates go to the block below
      // until the hold time is over.
      mPopupResult = PR_APPLYING_AUDIO;
      mApplyingAudioTime = 0.0f;
      return;
    }
  }
  if (mPopupResult == PR_APPLYING_AUDIO) {
    GameSceneManager* manager = GameSceneManager::s_pInstance;
    BaseSceneHandler* top = manager != nullptr ? manager->GetTopHandler() : nullptr;
    // If the notice is no longer on top there is nothing left to wait for, and the changes are
    // applied at once.
    if (manager == nullptr || manager->GetTopScene() != SCENE_POPUP_MENU) {
      LeavePage(true);
      return;
    }
    const TLSlide* slide = top->m_pFEPresentation != nullptr ? top->m_pFEPresentation->m_pActiveSlide : nullptr;
    // Time counts only after the notice's slide has played to its end, so the hold is a full
    // showing of the finished notice and does not include its animation.
    if (slide != nullptr && slide->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration) mApplyingAudioTime += dt;
    if (mApplyingAudioTime <= OPTIONS_APPLYING_AUDIO_HOLD) return;
    // The notice is on top, as tested above, so this pop removes it and not the options screen.
    manager->Pop();
    // Applying the output mode holds the main thread; the dots keep the screen alive.
    glxSwapLoading(true);
    LeavePage(true);
    glxSwapLoading(false);
    return;
  }
#endif
  if (mPopupResult != PR_DO_NOTHING) {
    // Any answer other than PR_APPLY_CHANGES gives false here and undoes the page's changes.
    LeavePage(mPopupResult == PR_APPLY_CHANGES);
    return;
  }
  if (m_subMenu == nullptr) return;
  if (g_pFEInput != nullptr && g_pFEInput->JustPressed(FE_ALL_PADS, kOptionsButtonB, false)) {
    // With changes pending, B only asks: the page stays as it is until the popup's answer arrives.
    // Without changes the page closes directly, with neither Save nor Revert.
    if (m_subMenu->ChangesMade()) {
      GameSceneManager* manager = GameSceneManager::s_pInstance;
      auto* popup =
          manager != nullptr ? static_cast<FEPopupMenu*>(manager->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false)) : nullptr;
      if (popup != nullptr) popup->Create(POPUP_REVERT_OPTION_CHANGES, &ApplyChangesCB, &RevertChangesCB);
    } else {
      m_subMenu->GoBack();
      ChangeMenuState(MS_MAIN);
      OptionsPlaySound("sfx_back");
      OptionsPlaySound("sfx_screen_back");
    }
    return;
  }
  // Reached on frames with no answer waiting and no B press, so the page does not see the press
  // that leaves it.
  m_subMenu->Update(dt);
}

// A plain function without a scene pointer, so the scene is looked up on the stack. It just
// records the choice; deleting the page is left to the scene's own update instead of happening
// inside the popup's callback.
void ApplyChangesCB() {
  if (OptionsScene* options = StackedOptions()) options->mPopupResult = OptionsScene::PR_APPLY_CHANGES;
}

void RevertChangesCB() {
  if (OptionsScene* options = StackedOptions()) options->mPopupResult = OptionsScene::PR_REVERT_CHANGES;
}

// ---- the pause options ---------------------------------------------------------------------------------

namespace {
// The pause options show in the paused state.
constexpr u32 kPauseOptionsStateMask = 1;
}  // namespace

PauseOptionsScene::PauseOptionsScene(Mode mode) : BaseOverlayHandler(POSITION_ALL, kPauseOptionsStateMask), m_desiredMode(mode) {}

PauseOptionsScene::~PauseOptionsScene() {
  delete m_pauseMenu;
  m_pauseMenu = nullptr;
}

void PauseOptionsScene::SceneCreated() {
  UserInfo* info = OptionsProfile();
  if (info == nullptr) return;
  // Audio and visual are the modes with a page. For another mode, or without a profile,
  // m_pauseMenu is not set here, and the code below tests it before use.
  if (m_desiredMode == MODE_AUDIO) {
    m_pauseMenu = new OptionsAudioMenuV2(m_pFEPresentation, ButtonComponent::BS_B_ONLY, info->mAudioOptions);
  } else if (m_desiredMode == MODE_VISUAL) {
    m_pauseMenu = new OptionsVisualMenuV2(m_pFEPresentation, ButtonComponent::BS_B_ONLY, info->mVisualOptions);
  }
}

void PauseOptionsScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  // Listens to the controlling pad alone, where the options screen reads all pads.
  if (g_pFEInput != nullptr && g_pFEInput->JustPressed(m_controllingInput, kOptionsButtonB, false)) {
    // No popup here: leaving the page keeps its changes.
    if (m_pauseMenu != nullptr) m_pauseMenu->Save();
    OverlayManager* overlays = OverlayManager::s_pInstance;
    BaseSceneHandler* pause = overlays != nullptr ? overlays->Push(IGSCENE_PAUSE, SCREEN_BACK, true) : nullptr;
#if TZ_RELEASE
    if (pause != nullptr) static_cast<PauseMenuScene*>(pause)->mStartIntroAtEnd = true;
#else
    (void)pause;
#endif
    PauseMenuScene::mControllingInput = m_controllingInput;
    OptionsPlaySound("sfx_back");
    return;
  }
  // Skipped on the frame that leaves, because the branch above returns.
  if (m_pauseMenu != nullptr) m_pauseMenu->Update(dt);
}
