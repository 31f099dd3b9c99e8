// The options screens' pages: gameplay, visual, audio, cheats, save and load.
//
// A page is one slide of its owner's presentation: rows "MENU ITEM<n>" under
// the slide's layer "Layer", each (but on the save and load page) with an
// option component whose slides "Slide1", "Slide2", ... are the row's values.
// Up and Down move between rows, Left and Right step the highlighted row's
// value and store it at once in the settings record the page edits.  The
// page copies the record when it is built, so that its owner can undo
// everything (Revert) or ask whether anything changed (ChangesMade, by a
// CRC-32 of the record).  A and B belong to the owner; only the save and load
// page reads A.
//
// Records come from a save: a stored value with no slide of its own (a skill
// level below the list, a volume, zoom or mode past the component's slides)
// shows the nearest value, reported.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/menulist.h"
#include "global/src/fe/releasefe.h"
#include "global/src/fe/slidemenulist.h"

class FEPresentation;
class TLComponentInstance;

// ---- constants -------------------------------------------------------------------

// The slides of the options presentation.
constexpr const char* MAIN_MENU_SLIDE = "Slide1";
constexpr const char* AUDIO_MENU_SLIDE = "Slide2";
constexpr const char* GAMEPLAY_MENU_SLIDE = "Slide3";
constexpr const char* SAVE_LOAD_SLIDE = "Slide4";
constexpr const char* CHEATS_MENU_SLIDE = "Slide5";
constexpr const char* VISUAL_MENU_SLIDE = "Slide6";
// The paused match's slides of the visual and audio pages.
constexpr const char* PAUSED_VISUAL_MENU_SLIDE = "Slide2";
constexpr const char* PAUSED_AUDIO_MENU_SLIDE = "Slide1";

// The value lists a page holds, by row.
constexpr int OPTIONS_MAX_VALUE_LISTS = 8;
// The colour of a locked cheat's "CHEAT_LOCKED".
constexpr u8 OPTIONS_LOCKED_RED = 0xFE;
constexpr u8 OPTIONS_LOCKED_GREEN = 0xEE;
constexpr u8 OPTIONS_LOCKED_BLUE = 0x00;

// The game times a match may last, seconds.
#if TZ_RELEASE
constexpr int OPTIONS_NUM_GAME_TIMES = 6;
constexpr s32 OptionsGameTimes[OPTIONS_NUM_GAME_TIMES] = {120, 180, 240, 300, 600, 900};
#else
constexpr int OPTIONS_NUM_GAME_TIMES = 4;
constexpr s32 OptionsGameTimes[OPTIONS_NUM_GAME_TIMES] = {120, 300, 600, 900};
#endif

// ---- the page ----------------------------------------------------------------------

class OptionsSubMenu {
public:
  explicit OptionsSubMenu(FEPresentation* pres);
  // Deletes the value lists.
  virtual ~OptionsSubMenu();
  OptionsSubMenu(const OptionsSubMenu&) = delete;
  OptionsSubMenu& operator=(const OptionsSubMenu&) = delete;

  // One frame of input, any pad with auto-repeat: the first of Up, Down,
  // Left and Right that fires.
  virtual void Update(float dt);
  // Writes the displayed values into the record and applies them.
  virtual void Save() = 0;
  // Puts the record back as it was when the page was built.
  virtual void Revert() = 0;
  // The record differs from the record as the page was built.
  virtual bool ChangesMade() = 0;
  // Back to the options screen's main list, prompts "a and b".
  virtual void GoBack();

  // Shows the prompts of the state on "buttons" (when the slide has it) and
  // labels A "continue".
  void SetButtonState(ButtonComponent::ButtonState state);
  // Labels A with the string id (lower-case hash of its name).
  void SetAButtonLOC(unsigned long id);
  // The value list of a row over the component's slides "Slide1", ...: value
  // k - 1 on "Slide<k>", the value at initial shown (the nearest value for a
  // position outside the list, reported); wrapping when asked.
  void BuildSubMenuList(int row, TLComponentInstance* component, bool wrap, int initial);
  // The number of the row's current value; -1 for a row without a list.
  int GetValue(int row) const;

  FEPresentation* m_pres;
  TLComponentInstance* m_buttons = nullptr;
  ButtonComponent::ButtonState m_currentButtonState = ButtonComponent::BS_A_AND_B;
#if TZ_RELEASE
  ButtonComponent mButtonComponent;
#endif
  MenuList<TLComponentInstance> mMenuItems;
  SlideMenuList* mSlideMenuLists[OPTIONS_MAX_VALUE_LISTS] = {};
  u32 mSettingsCRC = 0;

protected:
  typedef void (*Highlight)(TLComponentInstance*);

  // The page's slide shown, updated by 0 seconds, and the prompts of the state.
  void ShowPage(const char* slide, ButtonComponent::ButtonState state);
  // A component by name under "Layer" of the presentation's active slide.
  TLComponentInstance* FindOnPage(const char* name) const;
  // The rows by name, each with the highlight style; the first highlighted,
  // the others closed.
  void AddRows(const char* const* names, int count, Highlight open, Highlight close);
  // A new value list over the component for the row (replacing any before it).
  SlideMenuList* NewValueList(int row, TLComponentInstance* component);
  // Makes the position current on the list, the nearest one when outside it
  // (reported, with what for).
  static void ShowNearest(SlideMenuList* list, int position, const char* what);
  // Up or Down.  True when the button fired (whether or not the row moved).
  bool UpdateRows();
  // Left (-1) or Right (+1) on the current row: moved, denied, or nothing
  // for a row without a list.  Plays the step's sound and saves when moved.
  enum StepResult { STEP_NONE, STEP_DENIED, STEP_MOVED };
  StepResult StepValue(int step, bool playSound = true);

private:
  void StepRow(int step);
};

// ---- the pages -------------------------------------------------------------------------

class OptionsGameplayMenuV2 : public OptionsSubMenu {
public:
  // lockedSkill: the skill level that may not be chosen, -1 for none.
  OptionsGameplayMenuV2(FEPresentation* pres, ButtonComponent::ButtonState state, GameplaySettings& settings,
                        int lockedSkill);

  void Save() override;
  void Revert() override;
  bool ChangesMade() override;

  // The skill levels ROOKIE to LEGEND on "Slide1" to "Slide4", the locked one
  // disabled and stepped over; the stored level shown.
  void BuildSkillLevelMenu(TLComponentInstance* component, int skill, int locked);
  // The rows' highlight: the single highlight's.
  static void OpenItem(TLComponentInstance* item);
  static void CloseItem(TLComponentInstance* item);

  GameplaySettings& mSettings;
  GameplaySettings mBackupSettings;
};

class OptionsVisualMenuV2 : public OptionsSubMenu {
public:
  OptionsVisualMenuV2(FEPresentation* pres, ButtonComponent::ButtonState state, VisualSettings& settings);

  // The base, then the zoom row hidden and stepped over while the camera
  // zooms by itself.
  void Update(float dt) override;
  void Save() override;
  void Revert() override;
  bool ChangesMade() override;

  VisualSettings& mSettings;
  VisualSettings mBackupSettings;
};

class OptionsAudioMenuV2 : public OptionsSubMenu {
public:
  OptionsAudioMenuV2(FEPresentation* pres, ButtonComponent::ButtonState state, AudioSettings& settings);

#if TZ_RELEASE
  // The voice row steps with a random voice; a change of the output mode
  // waits for Save.
  void Update(float dt) override;
#endif
  void Save() override;
  void Revert() override;
  bool ChangesMade() override;

  AudioSettings& mSettings;
  AudioSettings mBackupSettings;
#if TZ_RELEASE
  // The output mode changed and is applied by the next Save.
  bool mbUpdateMode = false;
#endif
};

class OptionsCheatsMenu : public OptionsSubMenu {
public:
  OptionsCheatsMenu(FEPresentation* pres, ButtonComponent::ButtonState state, CheatSettings& settings);

  void Save() override;
  void Revert() override;
  bool ChangesMade() override;

  // Off, then each unlocked set; locked ones left out.
  void BuildCustomPowerupsList(TLComponentInstance* component, CheatSettings::CustomPowerups stored,
                               FEPresentation* pres);
  // Off on "Slide2", and on on "Slide1" when unlocked; a locked cheat shows
  // "CHEAT_LOCKED" without arrows.
  void BuildLockableSubMenuList(int row, TLComponentInstance* component, FEPresentation* pres, bool unlocked,
                                int stored);

  CheatSettings& mSettings;
  CheatSettings mBackupSettings;
};

class OptionsSaveLoad : public OptionsSubMenu {
public:
  OptionsSaveLoad(FEPresentation* pres, ButtonComponent::ButtonState state);

  // A asks to save or load (the ask scene returns to the options), else the base.
  void Update(float dt) override;
  void Save() override {}
  void Revert() override {}
  bool ChangesMade() override { return false; }
};

