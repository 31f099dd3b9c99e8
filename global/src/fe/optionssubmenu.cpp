// The options screens' pages.
#include "global/src/fe/optionssubmenu.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/global/src/core/checksum.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/main/gameclock.h"
#include "sdk/os/os.h"

namespace {

// The raw mask of A.
constexpr int kPageButtonA = 0x100;
// The text a locked cheat shows.
constexpr const char* kPageCheatLocked = "CHEAT_LOCKED";

void PagePlaySound(const char* name) { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

// Without a task manager the game counts as not paused, so the page constructors that ask pick
// their main-menu slides.
bool PageGamePaused() {
  return tzTaskManager::m_pInstance != nullptr && tzTaskManager::m_pInstance->m_CurrState == GAMESTATE_PAUSED;
}

// Listens to every pad at once. With no input manager nothing fires, and a page's rows and values
// stay put.
bool PageFired(int action) { return g_pFEInput != nullptr && g_pFEInput->IsAutoPressed(FE_ALL_PADS, action, true); }

// The bounds must be in order. ShowNearest returns early on an empty list, where the upper bound
// would be -1.
int PageClamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// The on/off rows: on is the first value.
int OnOffPosition(u8 flag) { return flag != 0 ? 0 : 1; }

// A null slide gives null, so callers can pass GetActiveSlide() straight in and test only the
// result.
TLComponentInstance* PageChildComponent(TLSlide* slide, const char* name) {
  return slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, name) : nullptr;
}

TLTextInstance* PageChildText(TLSlide* slide, const char* name) {
  return slide != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, name) : nullptr;
}

// A locked cheat's text: "CHEAT_LOCKED" in the locked colour.
void PageShowLocked(TLComponentInstance* component, const char* textName) {
  // Only the slide now showing is searched, so the caller must select the list's value before
  // calling this. Both list builders call SetCurrent first.
  TLTextInstance* text = PageChildText(component->GetActiveSlide(), textName);
  if (text == nullptr) return;
  text->SetStringId(kPageCheatLocked);
  text->SetAssetColour(tzColour{{OPTIONS_LOCKED_RED, OPTIONS_LOCKED_GREEN, OPTIONS_LOCKED_BLUE, 0xFF}});
}

// The release program opens the first row of a page being built without the
// highlight's sound.
void PageOpenFirst(void (*open)(TLComponentInstance*), TLComponentInstance* item) {
#if TZ_RELEASE
  // The old flag is saved and put back rather than set to true, so audio events that were already
  // off stay off.
  const bool enabled = FEAudio::mIsEnabled;
  FEAudio::mIsEnabled = false;
  open(item);
  FEAudio::mIsEnabled = enabled;
#else
  open(item);
#endif
}

}  // namespace

// ---- the page ----------------------------------------------------------------------

OptionsSubMenu::OptionsSubMenu(FEPresentation* pres) : m_pres(pres) {}

// The page owns its value lists but not the presentation, which stays in use after the page is
// gone. Rows that never got a list hold null, which delete accepts.
OptionsSubMenu::~OptionsSubMenu() {
  for (SlideMenuList*& list : mSlideMenuLists) {
    delete list;
    list = nullptr;
  }
}

// Looks the legend up again on the active slide, so the page's slide must be switched before this
// call. The accept text goes back to "continue" each time; a page that wants another text must
// call SetAButtonLOC afterwards.
void OptionsSubMenu::SetButtonState(ButtonComponent::ButtonState state) {
  m_buttons = FindOnPage("buttons");
#if TZ_RELEASE
  // The release legend binds the prompts and is centred by the page's update.
  mButtonComponent.mButtonInstance = m_buttons;
  mButtonComponent.SetState(state);
#else
  if (m_buttons != nullptr) {
    // A state without a slide name leaves the legend on the slide it has.
    const char* slide = ButtonComponent::SlideName(state);
    if (slide != nullptr) m_buttons->SetActiveSlide(slide);
  }
#endif
  m_currentButtonState = state;
  SetAButtonLOC(tzStringLowerHash("continue"));
}

// Searches the legend's current slide, so the legend's state has to be set first. With no legend
// or no "accept" text the call does nothing.
void OptionsSubMenu::SetAButtonLOC(unsigned long id) {
  if (m_buttons == nullptr) return;
  TLTextInstance* accept = PageChildText(m_buttons->GetActiveSlide(), "accept");
  if (accept == nullptr) return;
  accept->m_LocStrId = static_cast<u32>(id);
  accept->m_OverloadFlags |= TL_TEXT_OVERLOAD_LOC_STRING;
}

// Must run before a page looks up its rows or values, because FindOnPage searches the active slide
// only. The update with zero time runs the new slide once without advancing it.
void OptionsSubMenu::ShowPage(const char* slide, ButtonComponent::ButtonState state) {
  if (m_pres != nullptr) {
    m_pres->SetActiveSlide(slide);
    m_pres->Update(0.0f);
  }
  SetButtonState(state);
}

// The result belongs to the slide active at the time of the call; look it up again after switching
// slides. Null means no presentation, no active slide or no such component, and callers have to
// allow for each.
TLComponentInstance* OptionsSubMenu::FindOnPage(const char* name) const {
  if (m_pres == nullptr || m_pres->m_pActiveSlide == nullptr) return nullptr;
  return FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_pres->m_pActiveSlide, "Layer", name);
}

// The order of the names fixes the row indices, and StepValue uses the same index to choose the
// value list. A row missing from the slide is therefore still handed to AddItem as null instead of
// being skipped: were the third of six dropped, the fourth row would step the third row's values.
void OptionsSubMenu::AddRows(const char* const* names, int count, Highlight open, Highlight close) {
  const MenuList<TLComponentInstance>::Callback none;
  for (int i = 0; i < count; ++i) {
    TLComponentInstance* row = FindOnPage(names[i]);
    if (row == nullptr) OSReport("OptionsSubMenu: the page has no row \"%s\"\n", names[i]);
    mMenuItems.AddItem(row, none, MenuList<TLComponentInstance>::Callback(open),
                       MenuList<TLComponentInstance>::Callback(close));
  }
  // Highlights are set by hand to agree with the current index of 0 below: the first row opens and
  // the others close. This must wait until the rows have been added.
  for (int i = 0; i < mMenuItems.mNumItemsAdded; ++i) {
    TLComponentInstance* row = mMenuItems.mMenuItems[i].mType;
    if (row == nullptr) continue;
    if (i == 0) {
      PageOpenFirst(open, row);
    } else {
      close(row);
    }
  }
  mMenuItems.mCurrentIndex = 0;
}

// Replaces the list the row had, so pointers to the old one are dead after this call. The page
// keeps ownership of the returned list. A row outside the array gives null.
SlideMenuList* OptionsSubMenu::NewValueList(int row, TLComponentInstance* component) {
  if (row < 0 || row >= OPTIONS_MAX_VALUE_LISTS) return nullptr;
  delete mSlideMenuLists[row];
  mSlideMenuLists[row] = new SlideMenuList(component);
  return mSlideMenuLists[row];
}

// Brings a stored position into the list and reports when it had to move. With 11 values, position
// 1000 shows 10 and position -1 shows 0. An empty list is left alone, since it has no position to
// show.
void OptionsSubMenu::ShowNearest(SlideMenuList* list, int position, const char* what) {
  if (list->mNumItemsAdded <= 0) return;
  const int shown = PageClamp(position, 0, list->mNumItemsAdded - 1);
  if (shown != position) {
    OSReport("OptionsSubMenu: the stored %s (position %d) has no value of its own: %d shows\n", what, position, shown);
  }
  list->SetCurrent(shown);
}

// Makes one value for each of the component's slides, as BuildFromSlides finds them, and shows the
// stored one. Without wrap the list stops at its ends, which StepValue answers with the deny
// sound; the volumes and the zoom are built that way.
void OptionsSubMenu::BuildSubMenuList(int row, TLComponentInstance* component, bool wrap, int initial) {
  SlideMenuList* list = NewValueList(row, component);
  if (list == nullptr) return;
  list->BuildFromSlides(0, false);
  ShowNearest(list, initial, component != nullptr && component->m_szName[0] != '\0' ? component->m_szName : "value");
  list->mFlags = wrap ? MENU_LIST_FLAG_WRAP : 0;
}

// Returns the number attached to the current value, which need not be its position: skill levels
// count from 1, and the custom power-ups carry their enum values. -1 stands for no list, no
// current value or a null item, so callers must decide what -1 means for their field.
int OptionsSubMenu::GetValue(int row) const {
  if (row < 0 || row >= OPTIONS_MAX_VALUE_LISTS) return -1;
  const SlideMenuList* list = mSlideMenuLists[row];
  if (list == nullptr || !list->HasCurrent()) return -1;
  const SlideMenuItem* item = list->mMenuItems[list->mCurrentIndex].mType;
  return item != nullptr ? item->mUserEnumType : -1;
}

void OptionsSubMenu::StepRow(int step) {
  if (step < 0) {
    mMenuItems.Previous();
  } else {
    mMenuItems.Next();
  }
}

// At most one row move per update. True tells the caller to ignore left and right for this frame,
// so a value never changes together with the row.
bool OptionsSubMenu::UpdateRows() {
  if (PageFired(PAD_DPAD_UP)) {
    StepRow(-1);
    return true;
  }
  if (PageFired(PAD_DPAD_DOWN)) {
    StepRow(+1);
    return true;
  }
  return false;
}

// Steps the value list that belongs to the highlighted row. A row without a list returns STEP_NONE
// silently. A list that refuses to move, such as a volume already at its last value when right is
// pressed, plays the deny sound and returns STEP_DENIED, so the caller stores nothing.
OptionsSubMenu::StepResult OptionsSubMenu::StepValue(int step, bool playSound) {
  const int row = mMenuItems.mCurrentIndex;
  if (row < 0 || row >= OPTIONS_MAX_VALUE_LISTS || mSlideMenuLists[row] == nullptr) return STEP_NONE;
  SlideMenuList* list = mSlideMenuLists[row];
  const bool moved = step < 0 ? list->Previous() : list->Next();
  if (!moved) {
    PagePlaySound("sfx_deny");
    return STEP_DENIED;
  }
  // Turning playSound off silences only the scroll sound, for a row that plays a sample of its
  // own; the deny sound above is heard either way.
  if (playSound) PagePlaySound(step < 0 ? "sfx_option_scroll_left" : "sfx_option_scroll_right");
  return STEP_MOVED;
}

void OptionsSubMenu::Update(float) {
#if TZ_RELEASE
  // Stands before the early returns so that the legend is centred on frames with input too.
  mButtonComponent.CentreButtons();
#endif
  if (UpdateRows()) return;
  for (int step : {-1, +1}) {
    if (!PageFired(step < 0 ? PAD_DPAD_LEFT : PAD_DPAD_RIGHT)) continue;
    // Each successful step is saved at once, so the settings already hold the new value while the
    // page is open. Undoing therefore needs the copy taken in the page's constructor.
    if (StepValue(step) == STEP_MOVED) Save();
    return;
  }
}

// The slide is switched first because SetButtonState finds the legend on whichever slide is
// active.
void OptionsSubMenu::GoBack() {
  if (m_pres != nullptr) m_pres->SetActiveSlide(MAIN_MENU_SLIDE);
  SetButtonState(ButtonComponent::BS_A_AND_B);
}

// ---- gameplay ------------------------------------------------------------------------------

namespace {

// These numbers index the row names below, the menu rows and the value lists alike. Change the
// order in all three together.
enum GameplayRow { GP_SKILL, GP_TIME, GP_POWERUPS, GP_SHOOT2SCORE, GP_RUMBLE, GP_GORATH, GP_ROWS };
const char* const kGameplayRows[GP_ROWS] = {"MENU ITEM1", "MENU ITEM2", "MENU ITEM3",
                                            "MENU ITEM4", "MENU ITEM5", "MENU ITEM6"};

// Turns a stored length in seconds into its place in OptionsGameTimes. A length not in the table
// becomes 0, so the first length shows, and the next Save stores that one.
int GameTimePosition(s32 seconds) {
  for (int i = 0; i < OPTIONS_NUM_GAME_TIMES; ++i) {
    if (OptionsGameTimes[i] == seconds) return i;
  }
  return 0;
}

// The pad's flag has the opposite sense of the setting. It is static, so both Save and Revert must
// call this for the pads to follow the setting.
void ApplyRumble(const GameplaySettings& settings) { cPlatPad::m_bDisableRumble = settings.RumbleEnabled == 0; }

}  // namespace

OptionsGameplayMenuV2::OptionsGameplayMenuV2(FEPresentation* pres, ButtonComponent::ButtonState state,
                                             GameplaySettings& settings, int lockedSkill)
    : OptionsSubMenu(pres), mSettings(settings), mBackupSettings(settings) {
  ShowPage(GAMEPLAY_MENU_SLIDE, state);
  // ShowPage has just set the text to "continue", so this replacement has to come after it.
  if (state == ButtonComponent::BS_A_AND_B) SetAButtonLOC(tzStringLowerHash("accept"));
  AddRows(kGameplayRows, GP_ROWS, &OpenItem, &CloseItem);
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP;
  BuildSkillLevelMenu(FindOnPage("SKILLLEVEL"), mSettings.SkillLevel, lockedSkill);
  BuildSubMenuList(GP_TIME, FindOnPage("GAME TIME"), true, GameTimePosition(mSettings.GameTime));
  BuildSubMenuList(GP_POWERUPS, FindOnPage("PUPS"), true, OnOffPosition(mSettings.PowerUps));
  BuildSubMenuList(GP_SHOOT2SCORE, FindOnPage("S2S"), true, OnOffPosition(mSettings.Shoot2Score));
  BuildSubMenuList(GP_RUMBLE, FindOnPage("RUMBLE"), true, OnOffPosition(mSettings.RumbleEnabled));
  BuildSubMenuList(GP_GORATH, FindOnPage("GORATH"), true, OnOffPosition(mSettings.GorathAttackEnabled));
  // Keeps the values to return to and the checksum to compare with. The checksum spans the whole
  // struct, so a field added later takes part in ChangesMade without further code.
  mBackupSettings = mSettings;
  mSettingsCRC = tzChecksum32(&mBackupSettings, sizeof(GameplaySettings));
}

// Values are numbered from 1 while positions count from 0: a stored skill of 3 shows position 2,
// and GetValue gives 3 back to Save. The subtraction is left out for the smallest int, where it
// would overflow.
void OptionsGameplayMenuV2::BuildSkillLevelMenu(TLComponentInstance* component, int skill, int locked) {
  SlideMenuList* list = NewValueList(GP_SKILL, component);
  if (list == nullptr) return;
  list->BuildFromSlides(0, false);
  for (int i = 0; i < list->mNumItemsAdded; ++i) {
    SlideMenuItem* item = list->mMenuItems[i].mType;
    item->mUserEnumType = i + 1;
    // At most one level is disabled. A locked number that matches no value disables none.
    list->mMenuItems[i].mDisabled = item->mUserEnumType == locked;
  }
  // TRAINING has no slide: the nearest level shows.
  ShowNearest(list, skill > std::numeric_limits<int>::min() ? skill - 1 : skill, "skill level");
  // Skipping disabled values is what keeps left and right from stopping on the locked level.
  list->mFlags = MENU_LIST_FLAG_WRAP | MENU_LIST_FLAG_SKIP_DISABLED;
}

void OptionsGameplayMenuV2::OpenItem(TLComponentInstance* item) { SingleHighlite::OpenItem(item); }
void OptionsGameplayMenuV2::CloseItem(TLComponentInstance* item) { SingleHighlite::CloseItem(item); }

// Rebuilds the settings from the lists, starting from a default-constructed set, so a skill
// without a valid value falls back to the default. Any field added without a row here would go
// back to its default on every save.
void OptionsGameplayMenuV2::Save() {
  GameplaySettings fresh;
  const int skill = GetValue(GP_SKILL);
  if (skill >= 0) fresh.SkillLevel = static_cast<eSkillLevel>(skill);
  const int time = GetValue(GP_TIME);
  if (time >= 0 && time < OPTIONS_NUM_GAME_TIMES) {
    fresh.GameTime = OptionsGameTimes[time];
  } else {
#if TZ_RELEASE
    fresh.GameTime = OptionsGameTimes[0];
#endif
  }
  // On is the first value, hence the comparison with 0, the reverse of OnOffPosition. A missing
  // list gives -1 and so reads as off.
  fresh.PowerUps = GetValue(GP_POWERUPS) == 0;
  fresh.Shoot2Score = GetValue(GP_SHOOT2SCORE) == 0;
  fresh.RumbleEnabled = GetValue(GP_RUMBLE) == 0;
  fresh.GorathAttackEnabled = GetValue(GP_GORATH) == 0;
  mSettings = fresh;
  mSettings.OnSettingsUpdated();
  ApplyRumble(mSettings);
}

// Restores the settings but does not move the value lists, which go on showing the undone choices.
// It suits a page that is about to close, since another Save would read those lists again.
void OptionsGameplayMenuV2::Revert() {
  mSettings = mBackupSettings;
  mSettings.OnSettingsUpdated();
  ApplyRumble(mSettings);
}

// Compares contents instead of remembering steps, so a value that was changed and then put back
// does not count as a change.
bool OptionsGameplayMenuV2::ChangesMade() {
  return tzChecksum32(&mSettings, sizeof(GameplaySettings)) != mSettingsCRC;
}

// ---- visual ----------------------------------------------------------------------------------

namespace {

enum VisualRow { VIS_CAMERA, VIS_ZOOM, VIS_ASPECT, VIS_ROWS };
// The rows' order comes from this array, not from the numbers in the names: the zoom row, "MENU
// ITEM6", sits between the camera and the aspect.
const char* const kVisualRows[VIS_ROWS] = {"MENU ITEM3", "MENU ITEM6", "MENU ITEM4"};
const char* const kVisualComponents[VIS_ROWS] = {"CAMERA", "ZOOM", "ASPECT"};
// The zoom's values are tenths.
constexpr f32 kZoomSteps = 10.0f;

// Ten times the zoom level, truncated; a stored level no value holds (below 0,
// past the last slide, not a number) is brought to the nearest end first.
int ZoomPosition(f32 level) {
  // A level of 0.25 scales to 2.5 and gives position 2, which Save would store as 0.2.
  const f32 scaled = level * kZoomSteps;
  if (!(scaled >= 0.0f)) return scaled < 0.0f ? -1 : 0;   // below the list, or not a number
  // Capped before the cast, because converting a float too large for int is undefined. ShowNearest
  // then brings 1000 down to the last value.
  if (scaled > 1000.0f) return 1000;
  return static_cast<int>(scaled);
}

}  // namespace

OptionsVisualMenuV2::OptionsVisualMenuV2(FEPresentation* pres, ButtonComponent::ButtonState state,
                                         VisualSettings& settings)
    : OptionsSubMenu(pres), mSettings(settings), mBackupSettings(settings) {
  ShowPage(PageGamePaused() ? PAUSED_VISUAL_MENU_SLIDE : VISUAL_MENU_SLIDE, state);
  if (state == ButtonComponent::BS_A_AND_B) SetAButtonLOC(tzStringLowerHash("accept"));
  AddRows(kVisualRows, VIS_ROWS, &SingleHighlite::OpenItem, &SingleHighlite::CloseItem);
  // Update disables the zoom row while the camera is automatic; this flag makes up and down pass
  // over it.
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP | MENU_LIST_FLAG_SKIP_DISABLED;
  BuildSubMenuList(VIS_CAMERA, FindOnPage("CAMERA"), true, OnOffPosition(mSettings.mIsAutoZoomCamera));
  BuildSubMenuList(VIS_ZOOM, FindOnPage("ZOOM"), false, ZoomPosition(mSettings.mCameraZoomLevel));
  // Here the second value is the "on" one, unlike the on/off rows, so OnOffPosition does not fit.
  // Save tests for a nonzero value to match.
  BuildSubMenuList(VIS_ASPECT, FindOnPage("ASPECT"), true, mSettings.mIsWidescreen != 0 ? 1 : 0);
  // The presentation outlives the page, and Update may have hidden the zoom during an earlier
  // visit. Everything starts visible; Update hides the zoom again if the camera is automatic.
  for (int i = 0; i < VIS_ROWS; ++i) {
    if (TLComponentInstance* component = FindOnPage(kVisualComponents[i])) component->m_bVisible = 1;
    if (TLComponentInstance* row = mMenuItems.mMenuItems[i].mType) row->m_bVisible = 1;
  }
  mBackupSettings = mSettings;
  mSettingsCRC = tzChecksum32(&mBackupSettings, sizeof(VisualSettings));
}

// The base class handles input first, so a camera change shows or hides the zoom within the same
// call. The row's visibility doubles as the memory of the last state: the disabled flag and the
// zoom component are touched only when the two disagree.
void OptionsVisualMenuV2::Update(float dt) {
  OptionsSubMenu::Update(dt);
  MenuItem<TLComponentInstance>& zoomRow = mMenuItems.mMenuItems[VIS_ZOOM];
  TLComponentInstance* row = zoomRow.mType;
  if (row == nullptr) return;
  TLComponentInstance* zoom = FindOnPage("ZOOM");
  const bool automatic = GetValue(VIS_CAMERA) == 0;
  if (automatic && row->m_bVisible != 0) {
    row->m_bVisible = 0;
    zoomRow.mDisabled = true;
    if (zoom != nullptr) zoom->m_bVisible = 0;
  } else if (!automatic && row->m_bVisible == 0) {
    row->m_bVisible = 1;
    zoomRow.mDisabled = false;
    if (zoom != nullptr) zoom->m_bVisible = 1;
  }
}

void OptionsVisualMenuV2::Save() {
  mSettings.mIsAutoZoomCamera = GetValue(VIS_CAMERA) == 0;
  // Undoes the scaling of ZoomPosition: value 7 becomes 0.7. The divisor must stay a
  // floating-point number, as integer division would turn every value below 10 into 0.
  mSettings.mCameraZoomLevel = static_cast<f32>(GetValue(VIS_ZOOM) / 10.0);
  mSettings.mIsWidescreen = GetValue(VIS_ASPECT) != 0;
}

void OptionsVisualMenuV2::Revert() { mSettings = mBackupSettings; }

bool OptionsVisualMenuV2::ChangesMade() { return tzChecksum32(&mSettings, sizeof(VisualSettings)) != mSettingsCRC; }

// ---- audio ----------------------------------------------------------------------------------------

namespace {

enum AudioRow { AUD_MUSIC, AUD_EFFECTS, AUD_VOICE, AUD_MODE, AUD_ROWS };
const char* const kAudioRows[AUD_ROWS] = {"MENU ITEM1", "MENU ITEM2", "MENU ITEM3", "MENU ITEM4"};

}  // namespace

OptionsAudioMenuV2::OptionsAudioMenuV2(FEPresentation* pres, ButtonComponent::ButtonState state,
                                       AudioSettings& settings)
    : OptionsSubMenu(pres), mSettings(settings), mBackupSettings(settings) {
  const bool paused = PageGamePaused();
  ShowPage(paused ? PAUSED_AUDIO_MENU_SLIDE : AUDIO_MENU_SLIDE, state);
  if (state == ButtonComponent::BS_A_AND_B) SetAButtonLOC(tzStringLowerHash("accept"));
  AddRows(kAudioRows, AUD_ROWS, &SingleHighlite::OpenItem, &SingleHighlite::CloseItem);
  // The output mode row is disabled during a pause, and this flag lets up and down skip it.
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP | MENU_LIST_FLAG_SKIP_DISABLED;
  if (paused) {
    // No output mode during a match.
    mMenuItems.mMenuItems[AUD_MODE].mDisabled = true;
    if (TLComponentInstance* row = mMenuItems.mMenuItems[AUD_MODE].mType) row->m_bVisible = 0;
    if (TLComponentInstance* mode = FindOnPage("mode")) mode->m_bVisible = 0;
  }
  // The volumes are used as list positions directly: a stored 7 shows position 7, and Save reads
  // the current value back as the volume. None of the three wraps, so one step cannot jump from
  // loudest to silent.
  BuildSubMenuList(AUD_MUSIC, FindOnPage("volume1"), false, mSettings.MusicVolume);
  BuildSubMenuList(AUD_EFFECTS, FindOnPage("volume2"), false, mSettings.SFXVolume);
  BuildSubMenuList(AUD_VOICE, FindOnPage("volume3"), false, mSettings.VoiceVolume);
  // Built even when the row is hidden, so that Save finds the stored mode in the list and writes
  // the same one back.
  BuildSubMenuList(AUD_MODE, FindOnPage("mode"), true, mSettings.Mode);
  mBackupSettings = mSettings;
  mSettingsCRC = tzChecksum32(&mBackupSettings, sizeof(AudioSettings));
}

#if TZ_RELEASE
// Unlike the base class, this does not call Save on each step. Volume changes are applied
// immediately so the player hears them, while a new output mode is only noted and takes effect in
// Save.
void OptionsAudioMenuV2::Update(float) {
  if (UpdateRows()) return;
  for (int step : {-1, +1}) {
    if (!PageFired(step < 0 ? PAD_DPAD_LEFT : PAD_DPAD_RIGHT)) continue;
    const int row = mMenuItems.mCurrentIndex;
    const bool voice = row == AUD_VOICE;
    // The voice row keeps the scroll sound quiet because it plays a voice sample instead, and only
    // when the value really moved.
    if (StepValue(step, !voice) != STEP_MOVED) return;
    if (voice) FEAudio::PlayRandomVoiceToggleSFX();
    if (row == AUD_MODE) {
      const int mode = GetValue(AUD_MODE);
      if (mode >= 0) mSettings.Mode = static_cast<eAudioMode>(mode);
      // Compared with the default mode each time, so stepping away sets the flag and stepping back
      // clears it.
      mbUpdateMode = mSettings.Mode != mSettings.DefaultMode;
    } else {
      mSettings.MusicVolume = GetValue(AUD_MUSIC);
      mSettings.SFXVolume = GetValue(AUD_EFFECTS);
      mSettings.VoiceVolume = GetValue(AUD_VOICE);
      mSettings.ApplySettings(false);
    }
    return;
  }
}
#endif

void OptionsAudioMenuV2::Save() {
  mSettings.MusicVolume = GetValue(AUD_MUSIC);
  mSettings.SFXVolume = GetValue(AUD_EFFECTS);
  mSettings.VoiceVolume = GetValue(AUD_VOICE);
  const int mode = GetValue(AUD_MODE);
  if (mode >= 0) mSettings.Mode = static_cast<eAudioMode>(mode);
#if TZ_RELEASE
  mSettings.ApplySettings(mbUpdateMode);
  // The menu music is started only after the new mode has been applied. Clearing the flag keeps a
  // second Save from starting it again.
  if (mbUpdateMode) {
    AudioLoader::PlayFEMenuMusic();
    mbUpdateMode = false;
  }
#else
  mSettings.ApplySettings();
#endif
}

void OptionsAudioMenuV2::Revert() {
  mSettings = mBackupSettings;
  // Copying the old values back changes only the stored settings; this call makes the audio follow
  // them.
  mSettings.ForceApplySettings();
}

bool OptionsAudioMenuV2::ChangesMade() { return tzChecksum32(&mSettings, sizeof(AudioSettings)) != mSettingsCRC; }

// ---- cheats ----------------------------------------------------------------------------------------

namespace {

enum CheatRow { CH_POWERUPS, CH_GOALIES, CH_INFINITE, CH_TILT, CH_ALL_STS, CH_ROWS };
const char* const kCheatRows[CH_ROWS] = {"MENU ITEM1", "MENU ITEM2", "MENU ITEM3", "MENU ITEM4", "MENU ITEM5"};

}  // namespace

OptionsCheatsMenu::OptionsCheatsMenu(FEPresentation* pres, ButtonComponent::ButtonState state,
                                     CheatSettings& settings)
    : OptionsSubMenu(pres), mSettings(settings), mBackupSettings(settings) {
  ShowPage(CHEATS_MENU_SLIDE, state);
  if (state == ButtonComponent::BS_A_AND_B) SetAButtonLOC(tzStringLowerHash("accept"));
  AddRows(kCheatRows, CH_ROWS, &SingleHighlite::OpenItem, &SingleHighlite::CloseItem);
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  // Without a game info manager every cheat counts as locked.
  auto unlocked = [info](bool (GameInfoManager::*test)() const) { return info != nullptr && (info->*test)(); };
  BuildCustomPowerupsList(FindOnPage("CHOICES"), mSettings.mCustomPowerups, pres);
  BuildLockableSubMenuList(CH_GOALIES, FindOnPage("ON/OFF3"), pres, unlocked(&GameInfoManager::IsGlassJawGoalieUnlocked),
                           mSettings.mStunnedGoalies);
  BuildLockableSubMenuList(CH_INFINITE, FindOnPage("ON/OFF4"), pres,
                           unlocked(&GameInfoManager::IsUnlimtedPowerupsUnlocked), mSettings.mInfinitePowerups);
  BuildLockableSubMenuList(CH_TILT, FindOnPage("ON/OFF5"), pres, unlocked(&GameInfoManager::IsTiltCheatUnlocked),
                           mSettings.mCheatTBD1Enabled);
  BuildLockableSubMenuList(CH_ALL_STS, FindOnPage("ON/OFF6"), pres, unlocked(&GameInfoManager::IsAllSTSCheatUnlocked),
                           mSettings.mCheatTBD2Enabled);
  mBackupSettings = mSettings;
  mSettingsCRC = tzChecksum32(&mBackupSettings, sizeof(CheatSettings));
}

// Offers "off" plus each set that is unlocked. Slide numbers follow the table and do not close up
// over locked sets: with only freezing and giant unlocked, positions 0, 1 and 2 show slides 1, 3
// and 5. The table's order must therefore match the component's slides.
void OptionsCheatsMenu::BuildCustomPowerupsList(TLComponentInstance* component, CheatSettings::CustomPowerups stored,
                                                FEPresentation*) {
  SlideMenuList* list = NewValueList(CH_POWERUPS, component);
  if (list == nullptr || component == nullptr) return;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  struct Set {
    CheatSettings::CustomPowerups value;
    bool (GameInfoManager::*unlocked)() const;
  };
  const Set sets[] = {
      {CheatSettings::CP_EXPLOSIVE, &GameInfoManager::IsCustomExplosiveUnlocked},
      {CheatSettings::CP_FREEZING, &GameInfoManager::IsCustomFreezingUnlocked},
      {CheatSettings::CP_SHELLS, &GameInfoManager::IsCustomShellsUnlocked},
      {CheatSettings::CP_GIANT, &GameInfoManager::IsCustomGiantUnlocked},
      {CheatSettings::CP_ENCHANCEMENT, &GameInfoManager::IsCustomEnhanceUnlocked},
  };
  const MenuList<SlideMenuItem>::Callback none;
  // The callback keeps the list's raw address, which suits it because it is stored in that same
  // list.
  const MenuList<SlideMenuItem>::Callback showSlide(Bind<void>(MemFun(&SlideMenuList::SetSlide), list));
  auto add = [&](int slideNumber, int value) {
    char name[FE_NAME_LENGTH];
    std::snprintf(name, sizeof(name), SlideMenuList::SLIDE_NAME_FORMAT, slideNumber);
    SlideMenuItem* item = new SlideMenuItem;
    item->mSlideMenuHash = tzStringLowerHash(name);
    item->mComponentInstance = component;
    item->mUserEnumType = value;
    // An item the list refuses still belongs to this function and has to be freed here.
    if (!list->AddItem(item, none, showSlide, none)) delete item;
  };
  add(1, CheatSettings::CP_OFF);
  int initial = 0;
  for (int k = 0; k < 5; ++k) {
    if (info == nullptr || !(info->*sets[k].unlocked)()) continue;
    // Read before the add, so the count equals the index the set is about to get. A stored set
    // that is locked matches nothing, and "off" shows.
    if (sets[k].value == stored) initial = list->mNumItemsAdded;
    add(k + 2, sets[k].value);
  }
  list->SetCurrent(initial);
  if (list->mNumItemsAdded > 1) {
    list->mFlags = MENU_LIST_FLAG_WRAP;
    return;
  }
  // Only "off" was added, so the row is dressed as locked: no wrapping, the locked text and no
  // arrows.
  list->mFlags = 0;
  PageShowLocked(component, "EXPLOSIVE");
  if (TLComponentInstance* row = FindOnPage(kCheatRows[CH_POWERUPS])) {
    if (TLComponentInstance* arrows = PageChildComponent(row->GetActiveSlide(), "ARROWS")) arrows->m_bVisible = 0;
  }
}

// "Off" is added first, so a value's position equals its flag, the opposite of the gameplay page's
// on/off rows. A locked cheat gets "off" alone, whatever was stored, and the next Save writes it
// as off.
void OptionsCheatsMenu::BuildLockableSubMenuList(int row, TLComponentInstance* component, FEPresentation*,
                                                 bool unlocked, int stored) {
  SlideMenuList* list = NewValueList(row, component);
  if (list == nullptr || component == nullptr) return;
  const MenuList<SlideMenuItem>::Callback none;
  const MenuList<SlideMenuItem>::Callback showSlide(Bind<void>(MemFun(&SlideMenuList::SetSlide), list));
  auto add = [&](const char* slide, int value) {
    SlideMenuItem* item = new SlideMenuItem;
    item->mSlideMenuHash = tzStringLowerHash(slide);
    item->mComponentInstance = component;
    item->mUserEnumType = value;
    if (!list->AddItem(item, none, showSlide, none)) delete item;
  };
  add("Slide2", 0);
  if (unlocked) {
    add("Slide1", 1);
    list->mFlags = MENU_LIST_FLAG_WRAP;
    // A flag byte of a save other than 0 or 1 shows the nearest value.
    ShowNearest(list, stored, "cheat switch");
    return;
  }
  list->mFlags = 0;
  list->SetCurrent(0);
  PageShowLocked(component, "OFF");
  char name[FE_NAME_LENGTH];
  // Gives the same name as kCheatRows: row 1 makes "MENU ITEM2".
  std::snprintf(name, sizeof(name), "MENU ITEM%d", row + 1);
  if (TLComponentInstance* item = FindOnPage(name)) {
    // The arrows are looked up on the active slide, so the row is opened for a moment to reach
    // those of its "IN" slide. It must end on "OUT", because the highlighted row at this point is
    // the first one, which is not built here.
    item->SetActiveSlide("IN");
    if (TLComponentInstance* arrows = PageChildComponent(item->GetActiveSlide(), "ARROWS")) arrows->m_bVisible = 0;
    item->SetActiveSlide("OUT");
  }
}

void OptionsCheatsMenu::Save() {
  CheatSettings fresh;
  const int powerups = GetValue(CH_POWERUPS);
  // "Off" and a missing value both leave the default-constructed choice in place.
  if (powerups > 0) fresh.mCustomPowerups = static_cast<CheatSettings::CustomPowerups>(powerups);
  // Testing for more than 0 makes a missing list, which gives -1, count as off.
  fresh.mStunnedGoalies = GetValue(CH_GOALIES) > 0;
  fresh.mInfinitePowerups = GetValue(CH_INFINITE) > 0;
  fresh.mCheatTBD1Enabled = GetValue(CH_TILT) > 0;
  fresh.mCheatTBD2Enabled = GetValue(CH_ALL_STS) > 0;
  mSettings = fresh;
  mSettings.OnSettingsUpdated();
}

void OptionsCheatsMenu::Revert() {
  mSettings = mBackupSettings;
  mSettings.OnSettingsUpdated();
}

bool OptionsCheatsMenu::ChangesMade() { return tzChecksum32(&mSettings, sizeof(CheatSettings)) != mSettingsCRC; }

// ---- save and load -------------------------------------------------------------------------------------

namespace {

enum SaveLoadRow { SL_SAVE, SL_LOAD, SL_ROWS };
const char* const kSaveLoadRows[SL_ROWS] = {"MENU ITEM2", "MENU ITEM3"};

}  // namespace

OptionsSaveLoad::OptionsSaveLoad(FEPresentation* pres, ButtonComponent::ButtonState state) : OptionsSubMenu(pres) {
  ShowPage(SAVE_LOAD_SLIDE, state);
  // Both rows are put on their starting slides and updated once before AddRows runs the highlight
  // callbacks on them. The page builds no value lists, so left and right have no effect.
  for (int i = 0; i < SL_ROWS; ++i) {
    TLComponentInstance* row = FindOnPage(kSaveLoadRows[i]);
    if (row == nullptr) continue;
    row->SetActiveSlide(i == 0 ? DoubleHighlite::SLIDE_IN : DoubleHighlite::SLIDE_OUT);
    row->Update(0.0f);
  }
  AddRows(kSaveLoadRows, SL_ROWS, &DoubleHighlite::OpenItem, &DoubleHighlite::CloseItem);
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP;
}

// A starts the save or load question; any other input goes to the base class, which moves between
// the rows.
void OptionsSaveLoad::Update(float dt) {
  if (g_pFEInput == nullptr || !g_pFEInput->JustPressed(FE_ALL_PADS, kPageButtonA, false)) {
    OptionsSubMenu::Update(dt);
    return;
  }
  gSaveLoadEnabled = true;
#if TZ_RELEASE
  PagePlaySound("sfx_accept");
  const ScreenMovement movement = SCREEN_FORWARD;
#else
  const ScreenMovement movement = SCREEN_NOTHING;
#endif
  // With memory cards disabled in the configuration the press has already made its sound in the
  // release program, but the page stays open.
  if (Config::Global().Get<bool>("DisableMemCard", false)) return;
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  if (scenes == nullptr) return;
  scenes->Pop();
  const SceneList ask = mMenuItems.mCurrentIndex == SL_SAVE ? SCENE_ASK_SAVE : SCENE_ASK_LOAD;
  BaseSceneHandler* pushed = scenes->Push(ask, movement, false);
  // Sends the player back to the options screen once the question is done with. The cast relies on
  // both question scenes being SaveLoadScene objects, so a different scene type must not be
  // registered for either.
  if (pushed != nullptr) static_cast<SaveLoadScene*>(pushed)->mNextScene = SCENE_OPTIONS;
}
