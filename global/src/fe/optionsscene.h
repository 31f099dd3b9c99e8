// The options screen of the main menu (OptionsScene, SCENE_OPTIONS over
// "art/fe/main_options_v2.fen") and the paused match's audio and visual page
// (PauseOptionsScene, IGSCENE_PAUSE_AUDIO and IGSCENE_PAUSE_VISUAL over
// "art/fe/pause_options_v2.fen").
//
// The options screen's main list names five pages; accepting one builds that
// page over the scene's own presentation.  Leaving a page that changed its
// settings asks whether to keep or undo the changes.  Leaving the screen goes
// back to the main menu, through an automatic save of the profile when it
// changed since the screen was built and saving is possible.  The pause page
// keeps whatever the player set and goes back to the pause menu.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/menulist.h"
#include "global/src/fe/overlay/baseoverlayhandler.h"

class OptionsSubMenu;
class TLComponentInstance;

// The main list's rows.
constexpr int OPTIONS_MAIN_ROWS = 5;
#if TZ_RELEASE
// The applying-audio notice closes this long after its slide has played.
constexpr f32 OPTIONS_APPLYING_AUDIO_HOLD = 0.5f;
#endif

class OptionsScene : public BaseSceneHandler {
public:
  // The scene's pages (the names are the messengers' states' too, so they
  // stand in the class).
  enum eMenuState : s32 { MS_INVALID = -1, MS_MAIN = 0, MS_AUDIO = 1, MS_VISUAL = 2, MS_GAMEPLAY = 3,
                          MS_CHEATS = 4, MS_SAVE_LOAD = 5, MS_NUMMENUSTATES = 6 };
  // The keep-or-undo question's answer, consumed on the next frame.
#if TZ_RELEASE
  enum ePopupResult : s32 { PR_DO_NOTHING = 0, PR_APPLY_CHANGES = 1, PR_REVERT_CHANGES = 2, PR_APPLYING_AUDIO = 3 };
#else
  enum ePopupResult : s32 { PR_DO_NOTHING = 0, PR_APPLY_CHANGES = 1, PR_REVERT_CHANGES = 2 };
#endif

  // No page, the profile's checksum taken.
  OptionsScene();
  ~OptionsScene() override;

  void SceneCreated() override;
  void Update(float dt) override;

  // Leaves the current page and enters the state.
  void ChangeMenuState(eMenuState state);
  void UpdateForMain(float dt);
  void UpdateForSubOptionMenus(float dt);

  // The page shown; null on the main list.
  OptionsSubMenu* m_subMenu = nullptr;
  // The page shown (the pop-up that asks whether to undo its changes names it).
  eMenuState m_curMenuState = MS_INVALID;
  MenuList<TLComponentInstance> mMenuItems;
  ePopupResult mPopupResult = PR_DO_NOTHING;
  // CRC-32 of the whole profile, at construction and after a successful save
  // or load from the save and load page.
  u32 mUserInfoCRC = 0;
#if TZ_RELEASE
  // Seconds the applying-audio notice has shown since its slide played.
  f32 mApplyingAudioTime = 0.0f;
#endif

  // The state each main-list row selects.
  static const eMenuState MenuToMenuStateMap[OPTIONS_MAIN_ROWS];
  static const char* const kMenuItemNames[OPTIONS_MAIN_ROWS];

private:
  void LeavePage(bool apply);
};

// The keep-or-undo question's answers: the options scene on the game scene
// manager's stack acts on them in its next update.
void ApplyChangesCB();
void RevertChangesCB();

// The CRC-32 of the whole profile.
u32 UserInfoChecksum();

// The pause options' page.
enum Mode : s32 { MODE_INVALID = -1, MODE_AUDIO = 0, MODE_VISUAL = 1, MODE_OLD = 2 };

class PauseOptionsScene : public BaseOverlayHandler {
public:
  // Shown over the whole screen in the paused state.
  explicit PauseOptionsScene(Mode mode);
  ~PauseOptionsScene() override;

  void SceneCreated() override;
  void Update(float dt) override;

  Mode m_desiredMode;
  OptionsSubMenu* m_pauseMenu = nullptr;
  // The pad that may use the page.
  eFEINPUT_PAD m_controllingInput = FE_ALL_PADS;
};
