// The main menu: its items, their highlight, the description line, the pads
// and the modes it starts.
#include "global/src/fe/mainmenu.h"

#include "engine/global/src/core/function.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/releasefe.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/fe/scrolltext.h"
#include "global/src/fe/titlescenes.h"

namespace {

// Builds the main menu and turns pad input into scene changes. SceneCreated pairs each item
// component with a select callback and with OpenItem and CloseItem, then restores the highlight.
// Update passes pad presses to mMenuItems, which calls those functions back. The callbacks are
// static and work through the GameSceneManager and GameInfoManager singletons, usually setting the
// mode, clearing the stack and pushing a scene. As clearing the stack takes this scene off it,
// code that runs after a callback must not depend on the scene's members.
constexpr const char* kMenuLayer = "Layer";
constexpr const char* kTicker = "TickerText";
constexpr const char* kHigh = "high";
constexpr const char* kHighlite = "may_highlite";
constexpr const char* kLockedText = "R JUST";
// The caption a locked item shows.
constexpr u32 kLockedCaption = 0x38202C30u;
// The description line runs this much wider than the screen.
constexpr int kTickerExtraWidth = 50;
#if TZ_RELEASE
constexpr int kButtonB = 0x200;
constexpr int kSuperCupItem = 2;
// Y held this long on any pad goes to the logo movie and the credits.
constexpr u32 kCreditsButton = 0x800;
constexpr f32 kCreditsHoldSeconds = 3.0f;

// One pad must reach the full time alone: two pads each held for 2 seconds do not count as 3. Pads
// that are absent are skipped.
bool CreditsButtonHeld() {
  for (int i = 0; i < FE_NUM_PADS; ++i) {
    cGlobalPad* pad = cPadManager::GetPad(i);
    if (pad != nullptr && pad->IsPressed(kCreditsButton, false) &&
        pad->GetButtonStateTime(kCreditsButton, false) >= kCreditsHoldSeconds)
      return true;
  }
  return false;
}
#endif

void MenuSound(const char* name) { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

GameSceneManager* MenuManager() { return GameSceneManager::s_pInstance; }

void MenuClearStack() {
  if (MenuManager() != nullptr) MenuManager()->PopEntireStack();
}

// Returns null without a manager, so callers test the result before casting it. Their static casts
// rely on the scene id matching the class they name.
BaseSceneHandler* MenuPush(SceneList scene, ScreenMovement movement = SCREEN_FORWARD) {
  return MenuManager() != nullptr ? MenuManager()->Push(scene, movement, false) : nullptr;
}

// The release program starts a menu's stream by its index in the front
// end's music table, and only when another one plays.
void MenuStream(int index, const char* name) {
#if TZ_RELEASE
  (void)name;
  // Both builds take the same two arguments and each ignores one, so a caller has to pass an index
  // and a name that belong together.
  FEMusic::StartStreamIfDifferent(index);
#else
  (void)index;
  AudioLoader::StartFEStream(name, true, "FE");
#endif
}

// A slide of an instance's component, updated at time 0.
void MenuShowSlide(TLComponentInstance* inst, const char* slide) {
  if (inst == nullptr) return;
  inst->SetActiveSlide(slide);
  inst->Update(0.0f);
}

// The item's "high" child on its active slide, in the slide's layer when it
// has one.
TLComponentInstance* MenuHigh(TLComponentInstance* item) {
  // The search covers only the active slide, so the item's slide has to be chosen first; a "high"
  // found earlier belongs to the slide that was active then.
  TLSlide* slide = item->GetActiveSlide();
  if (slide == nullptr) return nullptr;
  TLComponentInstance* high = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kHigh);
  if (high == nullptr) high = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kMenuLayer, kHigh);
  return high;
}

// Finds an instance of whatever type, first directly on the slide and then inside its layer. A
// caller that needs a certain type has to check it, as MenuShowLocked does before its cast.
TLInstance* MenuFind(TLSlide* slide, const char* name) {
  if (slide == nullptr) return nullptr;
  TLInstance* inst = FEFinder<TLInstance, 0>::Find(slide, name);
  if (inst == nullptr) inst = FEFinder<TLInstance, 0>::Find(slide, kMenuLayer, name);
  return inst;
}

// The locked caption on an item.
void MenuShowLocked(TLComponentInstance* item) {
  if (item == nullptr) return;
  TLInstance* locked = MenuFind(item->GetActiveSlide(), kLockedText);
  if (locked == nullptr || locked->GetType() != TLAT_TEXT) return;
  auto* text = static_cast<TLTextInstance*>(locked);
  text->m_LocStrId = kLockedCaption;
  // The flag is added with OR so that other overrides on the text stay as they are.
  text->m_OverloadFlags |= TL_TEXT_OVERLOAD_LOC_STRING;
}

// Shared by the friendly and the 101 items. The mode, the playing sides and, in the release build,
// both teams are set before the captain scene is pushed, so that scene starts from a fresh choice.
void MenuCaptainChoice() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr) info->SetMode(GM_FRIENDLY);
  MenuClearStack();
  if (info != nullptr) {
    info->ResetPlayingSides();
#if TZ_RELEASE
    info->SetTeam(0, TEAM_VANTOR);
    info->SetTeam(1, TEAM_VANTOR);
#endif
  }
  MenuPush(SCENE_CHOOSE_CAPTAINS);
}

}  // namespace

// ---- the tables --------------------------------------------------------------------------

const char* const SHMainMenu::kItemNames[MAIN_MENU_NUM_ITEMS] = {
    "MENU ITEM1", "MENU ITEM2", "MENU ITEM3", "MENU ITEM4", "MENU ITEM7", "MENU ITEM5", "MENU ITEM6"};
const char* const SHMainMenu::kItemDescriptions[MAIN_MENU_NUM_ITEMS] = {
    "MENUDESC_FRIENDLY", "MENUDESC_CUP",        "MENUDESC_SUPERCUP", "MENUDESC_CUSTOM",
    "MENUDESC_SCORZA101", "MENUDESC_TROPHYROOM", "MENUDESC_OPTIONS"};

namespace {
// The names, descriptions and callbacks share one index, so a change of order must be made in all
// three. The component numbers do not follow that order: index 4 is "MENU ITEM7", with the
// SCORZA101 description and onSelect101.
void (*const kItemCallbacks[MAIN_MENU_NUM_ITEMS])(TLComponentInstance*) = {
    &SHMainMenu::onSelectFriendly, &SHMainMenu::onSelectCup,      &SHMainMenu::onSelectSuperCup,
    &SHMainMenu::onSelectTournament, &SHMainMenu::onSelect101, &SHMainMenu::onSelectTrophies,
    &SHMainMenu::onSelectOptions};
}  // namespace

// ---- the scene ---------------------------------------------------------------------------

SHMainMenu::SHMainMenu() : mHighlightColour(MenuHighliteColour) {}

SHMainMenu::~SHMainMenu() {
  delete m_itemDescriptions;
  m_itemDescriptions = nullptr;
  Audio::gWorldSFX.StopPlayingAllTrackedSFX();
}

// Looked up at each use and not stored, so no pointer is left behind when the backdrop is popped.
// The result may be null, and callers check for that.
BackgroundScene* SHMainMenu::Background() const {
  if (MenuManager() == nullptr) return nullptr;
  return static_cast<BackgroundScene*>(MenuManager()->GetScene(SCENE_VANTOR_BACKGROUND));
}

void SHMainMenu::SceneCreated() {
#if TZ_RELEASE
  MenuStream(0, "FE_Main_Options");
#else
  AudioLoader::PlayFEMenuMusic();
#endif
  TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  TLTextInstance* ticker =
      slide != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, kMenuLayer, kTicker) : nullptr;
  // Created before any item is opened, because OpenItem writes the description into it. It starts
  // with an empty message and is deleted by the destructor.
  m_itemDescriptions = new FEScrollText(ticker, 0, glGetScreenWidth() + kTickerExtraWidth);
  static const unsigned short kEmpty[1] = {0};
  m_itemDescriptions->SetDisplayMessage(BasicString<unsigned short>(kEmpty));

  BackgroundScene* background = Background();
  // OpenItem and CloseItem play their sounds only while the backdrop is visible. Hiding it here
  // keeps the six closes and one open below silent; it is shown again once the highlight is in
  // place.
  if (background != nullptr) background->SetVisible(false);
  for (int i = 0; i < MAIN_MENU_NUM_ITEMS; ++i) {
    auto* item = slide != nullptr
                     ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kMenuLayer, kItemNames[i])
                     : nullptr;
    // An item is added even if its component was not found, so the list index keeps matching the
    // tables. OpenItem and CloseItem accept null for this reason.
    mMenuItems.AddItem(item, kItemCallbacks[i], Bind<void>(MemFun(&SHMainMenu::OpenItem), this, placeholder0),
                       Bind<void>(MemFun(&SHMainMenu::CloseItem), this, placeholder0));
  }
#if TZ_RELEASE
  // An index outside 0 to 6 falls back to the first item, so the accesses below stay inside the
  // list.
  const int first = mLastMenuItem >= 0 && mLastMenuItem < MAIN_MENU_NUM_ITEMS ? mLastMenuItem : 0;
#else
  const int first = 0;
#endif
  // Written directly, so no open or close callback runs yet. It must be set before OpenItem, which
  // takes the description from the current index and not from the item it is given.
  mMenuItems.mCurrentIndex = first;
  for (int i = 0; i < MAIN_MENU_NUM_ITEMS; ++i) {
    if (i == first) continue;
    CloseItem(mMenuItems.mMenuItems[i].mType);
  }
  OpenItem(mMenuItems.mMenuItems[first].mType);
  mMenuItems.mMenuItems[first].mDisabled = false;
#if TZ_RELEASE
  // Locked super cups show it; accepting the item still explains why.
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr && !info->IsSuperCupModeUnlocked()) MenuShowLocked(mMenuItems.mMenuItems[kSuperCupItem].mType);
#endif
  // Lets the highlight pass from the last item to the first and back.
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP;
  if (background != nullptr) {
    background->SetVisible(true);
    background->mDesiredPlayMode = BackgroundScene::PM_STOP_AT_END;
  }
  TLComponentInstance* buttons =
      slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kMenuLayer, "buttons") : nullptr;
#if TZ_RELEASE
  mButtons.mButtonInstance = buttons;
  mButtons.SetState(ButtonComponent::BS_A_AND_B);
  if (mSnapMenuIntoPosition && slide != nullptr) {
    // Coming back: the intro is skipped to its end, without its sounds.
    const bool enabled = FEAudio::mIsEnabled;
    FEAudio::mIsEnabled = false;
    // One step of the slide's start plus its duration takes the intro to its end. The base class's
    // Update is called, not this one, so no input is read and the description does not scroll
    // during the skip.
    BaseSceneHandler::Update(slide->m_fDuration + slide->m_fStartTime);
    // Puts back the earlier setting and not simply true, so audio that was already off stays off.
    FEAudio::mIsEnabled = enabled;
  }
  // Static, so it outlives this scene: the next menu created in this run skips its intro.
  mSnapMenuIntoPosition = true;
#else
  if (buttons != nullptr) buttons->SetActiveSlide("A");
#endif
}

// Works from the outside in: the item's slide is switched first, then "high" is looked up on that
// new slide and switched, and only then is the highlight found and coloured. Looking up a child
// before its parent's slide changes would reach the wrong slide's instance.
void SHMainMenu::OpenItem(TLComponentInstance* item) {
  if (item != nullptr) {
    MenuShowSlide(item, "in");
    TLComponentInstance* high = MenuHigh(item);
    MenuShowSlide(high, "in");
    TLInstance* highlite = high != nullptr ? MenuFind(high->GetActiveSlide(), kHighlite) : nullptr;
    if (highlite != nullptr) highlite->SetAssetColour(mHighlightColour);
    // This reads the list's current entry, so the item passed in has to be the current one, and
    // mCurrentIndex must already point at it when the callback runs.
    if (mMenuItems.HasCurrent() && mMenuItems.mMenuItems[mMenuItems.mCurrentIndex].mDisabled) MenuShowLocked(item);
  }
  if (m_itemDescriptions != nullptr && mMenuItems.HasCurrent()) {
    const u32 id = tzStringLowerHash(kItemDescriptions[mMenuItems.mCurrentIndex]);
    // Without a localization table the not-found text is shown instead.
    const unsigned short* text = g_pLocalization != nullptr ? g_pLocalization->GetString(id) : LOC_TABLE_NOT_FOUND;
    m_itemDescriptions->SetDisplayMessage(BasicString<unsigned short>(text));
  }
  BackgroundScene* background = Background();
  if (background != nullptr && background->m_bVisible) MenuSound("sfx_main_menu_highlight_open");
}

// Mirrors OpenItem with the "out" slides but leaves the description alone, since the next OpenItem
// replaces it.
void SHMainMenu::CloseItem(TLComponentInstance* item) {
  if (item != nullptr) {
    MenuShowSlide(item, "out");
    TLComponentInstance* high = MenuHigh(item);
    MenuShowSlide(high, "out");
    TLInstance* highlite = high != nullptr ? MenuFind(high->GetActiveSlide(), kHighlite) : nullptr;
    if (highlite != nullptr) highlite->SetAssetColour(mHighlightColour);
  }
  BackgroundScene* background = Background();
  if (background != nullptr && background->m_bVisible) MenuSound("sfx_main_menu_highlight_close");
}

void SHMainMenu::Update(float dt) {
  BaseSceneHandler::Update(dt);
#if TZ_RELEASE
  mButtons.CentreButtons();
#endif
  TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  // The description waits until the scene's slide has played through: with a start of 0 and a
  // duration of 2 seconds, it begins to scroll at 2.
  if (slide != nullptr && m_itemDescriptions != nullptr &&
      m_pFEPresentation->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration) {
    m_itemDescriptions->Update(dt);
  }
  if (g_pFEInput == nullptr) return;
  // Receives the pad that pressed A, which becomes the main user's pad once the selection
  // succeeds.
  eFEINPUT_PAD pad = FE_ALL_PADS;
  // One action is taken per update, in the order down, up, A and, in the release build, B and then
  // the credits hold.
  if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_DOWN, true)) {
    mMenuItems.Next();
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_UP, true)) {
    mMenuItems.Previous();
  } else if (g_pFEInput->JustPressed(FE_ALL_PADS, FE_BUTTON_A, false, &pad)) {
#if TZ_RELEASE
    // Copied before Select, because the callback may clear the stack this scene is on. What
    // follows uses only locals, statics and singletons for the same reason.
    const int index = mMenuItems.mCurrentIndex;
#endif
    if (mMenuItems.Select()) {
      GameInfoManager* info = GameInfoManager::s_pInstance;
      if (info != nullptr) info->mMainUserPadNumber = pad;
#if TZ_RELEASE
      mLastMenuItem = index;
#endif
      MenuSound("sfx_accept");
    } else {
      // Select returned false, so neither the main pad nor the remembered item changes.
      MenuSound("sfx_deny");
    }
  }
#if TZ_RELEASE
  else if (g_pFEInput->JustPressed(FE_ALL_PADS, kButtonB, false)) {
    // B empties the whole stack before pushing the title, so the backdrop goes along with the
    // menu.
    MenuClearStack();
    MenuPush(SCENE_TITLE, SCREEN_BACK);
  } else if (CreditsButtonHeld()) {
    MenuClearStack();
    BaseSceneHandler* movie = MenuPush(SCENE_TZG_MOVIE, SCREEN_NOTHING);
    // The movie scene is told where to go next before it runs: the credits follow it. The menu's
    // stream is stopped as well.
    if (movie != nullptr) static_cast<MoviePlayerScene*>(movie)->mNextScene = SCENE_CREDITS;
    FEMusic::StopStream();
  }
#endif
}

// ---- the modes ---------------------------------------------------------------------------

void SHMainMenu::onSelectFriendly(TLComponentInstance*) { MenuCaptainChoice(); }

void SHMainMenu::onSelectCup(TLComponentInstance*) {
  MenuClearStack();
  MenuPush(SCENE_CUP_CHOOSE_CUP);
  MenuStream(2, "FE_Cup_Battle");
}

// While super cups are locked, the popup is pushed over the menu without clearing the stack, and
// the early return leaves the music and the mode as they are. Once they are unlocked, it goes on
// like the other cup item.
void SHMainMenu::onSelectSuperCup(TLComponentInstance*) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr && !info->IsSuperCupModeUnlocked()) {
    BaseSceneHandler* popup = MenuPush(SCENE_POPUP_MENU);
    if (popup != nullptr) static_cast<FEPopupMenu*>(popup)->Create(POPUP_SUPER_CUPS_LOCKED);
    return;
  }
  MenuClearStack();
  MenuPush(SCENE_SUPER_CUP_CHOOSE_CUP);
  MenuStream(3, "FE_Cup_Super");
}

void SHMainMenu::onSelectTournament(TLComponentInstance*) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  const CustomTournament* tournament = info != nullptr ? &info->mCustomTournamentInfo : nullptr;
  // The order of the tests matters: the cup pointer is looked at only when the cup is marked as
  // constructed, and mCupStarted is read only when the pointer is not null.
  if (tournament != nullptr && tournament->m_cupConstructed && tournament->m_cup != nullptr &&
      tournament->m_cup->mCupStarted) {
    // The question is laid over the menu, and the stack is cleared only by the answer's callback.
    // continueTourn is passed first and the way to a new tournament second.
    BaseSceneHandler* popup = MenuPush(SCENE_POPUP_MENU, SCREEN_NOTHING);
    if (popup != nullptr)
#if TZ_RELEASE
      static_cast<FEPopupMenu*>(popup)->Create(POPUP_START_NEW_TOURNAMENT, &SHMainMenu::continueTourn,
                                               &SHMainMenu::confirmNewTourn);
#else
      static_cast<FEPopupMenu*>(popup)->Create(POPUP_START_NEW_TOURNAMENT, &SHMainMenu::continueTourn,
                                               &SHMainMenu::newTourn);
#endif
  } else {
    MenuClearStack();
    MenuPush(SCENE_TOURN_SETPARAMS);
  }
  // Reached on both paths, so the custom tournament's music is already requested while the
  // question is open.
  MenuStream(4, "FE_Custom");
}

// The only tournament path here that sets the mode itself; it goes straight to the standings of
// the cup already started.
void SHMainMenu::continueTourn() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr) info->SetMode(GM_TOURNAMENT);
  MenuClearStack();
  MenuPush(SCENE_TOURNAMENT_STANDINGS);
}

// Clearing the stack also removes the questions that led here. The stored tournament is not
// touched at this point; the parameter scene is simply opened.
void SHMainMenu::newTourn() {
  MenuClearStack();
  MenuPush(SCENE_TOURN_SETPARAMS);
}

#if TZ_RELEASE
// The first callback does nothing and the second is newTourn, so the started tournament is left
// alone unless the second answer is given.
void SHMainMenu::confirmNewTourn() {
  BaseSceneHandler* popup = MenuPush(SCENE_POPUP_MENU, SCREEN_NOTHING);
  if (popup != nullptr)
    static_cast<FEPopupMenu*>(popup)->Create(POPUP_REALLY_OVERWRITE, FEPopupMenu::Callback(&FEPopupMenu::Nothing),
                                             FEPopupMenu::Callback(&SHMainMenu::newTourn));
}
#endif

// Set up exactly like a friendly, including GM_FRIENDLY as the mode; mIsInScorza101Mode is what
// marks it as a 101 game.
void SHMainMenu::onSelect101(TLComponentInstance*) {
  MenuCaptainChoice();
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr) info->mIsInScorza101Mode = true;
}

// Requests no stream, so the music playing in the menu is left as it is.
void SHMainMenu::onSelectTrophies(TLComponentInstance*) {
  MenuClearStack();
  MenuPush(SCENE_TROPHY_ROOM);
}

void SHMainMenu::onSelectOptions(TLComponentInstance*) {
  MenuClearStack();
  MenuPush(SCENE_OPTIONS);
  // The name is the one SceneCreated passes for the menu, but the release build goes by the index,
  // which is 7 here and 0 there.
  MenuStream(7, "FE_Main_Options");
}
