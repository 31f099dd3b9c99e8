// The choose-cup scene.
#include "global/src/fe/cup/choosecupscene.h"

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/scrolltext.h"

// Indexed by the trophy type, so the order must match the enumeration: the four cups, then the
// four super cups.
const u32 CUP_EXPLANATIONS[CHOOSE_CUP_NUM_CUPS] = {
    tzStringLowerHash("CUPEXP_MUSHROOM"),       tzStringLowerHash("CUPEXP_FLOWER"),
    tzStringLowerHash("CUPEXP_STAR"),           tzStringLowerHash("CUPEXP_GORATH"),
    tzStringLowerHash("CUPEXP_SUPER_MUSHROOM"), tzStringLowerHash("CUPEXP_SUPER_FLOWER"),
    tzStringLowerHash("CUPEXP_SUPER_STAR"),     tzStringLowerHash("CUPEXP_SUPER_GORATH"),
};

// Also indexed by the trophy type. This scene reaches only the first eight entries, as its range
// ends at the super Gorath cup.
const char* const TROPHY_TEXTURE_FILENAMES[NUM_TROPHIES] = {
    "fe/trophies/cups_mushroom",       "fe/trophies/cups_flower",        "fe/trophies/cups_star",
    "fe/trophies/cups_gorath",         "fe/trophies/cups_super_mushroom", "fe/trophies/cups_super_flower",
    "fe/trophies/cups_super_star",     "fe/trophies/cups_super_gorath",  "fe/trophies/cups_veteran",
    "fe/trophies/cups_sniper",         "fe/trophies/cups_super_striker", "fe/trophies/cups_super_team",
    "fe/trophies/cups_hovrel",
};

namespace {

constexpr int kChooseCupButtonA = 0x100;
constexpr int kChooseCupButtonB = 0x200;
constexpr const char* kChooseCupLayer = "Layer";
constexpr u32 kChooseCupTicker = tzStringLowerHash("CHOOSE_CUP_TICKER");

GameInfoManager* ChooseCupInfo() { return GameInfoManager::s_pInstance; }

// The cups' game modes follow the trophy types in the same order, one higher: trophy value 3 is
// mode 4. Both enumerations must keep this offset.
eGameModes ChooseCupMode(eTrophyType cup) { return static_cast<eGameModes>(cup + 1); }

// K must be the asset type that belongs to T. A missing slide gives null, so callers test the
// result or pass it to helpers.
template <typename T, u32 K>
T* ChooseCupFind(TLSlide* slide, const char* name) {
  return slide != nullptr ? FEFinder<T, K>::Find(slide, kChooseCupLayer, name) : nullptr;
}

TLTextInstance* ChooseCupPanelText(TLComponentInstance* panel) {
  TLSlide* slide = panel != nullptr ? panel->GetActiveSlide() : nullptr;
  return slide != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "Text") : nullptr;
}

void ChooseCupPush(SceneList scene, ScreenMovement movement, bool replace) {
  if (GameSceneManager::s_pInstance != nullptr) GameSceneManager::s_pInstance->Push(scene, movement, replace);
}

}  // namespace

// ---- the start-new question's answers -----------------------------------------------------

void CopyNewCupSettingsAndGoOn(bool superCup) {
  // The current cup must already be selected, which Proceed does through SetMode. The settings are
  // a reference into that cup, so the skill limits below change the cup's copy and leave the
  // user's own options alone.
  GameInfoManager* info = ChooseCupInfo();
  if (info == nullptr || info->mCurrentCup == nullptr) return;
  GameplaySettings& settings = info->mCurrentCup->mCupSettings;
  settings = info->mUserInfo.mGameplayOptions;
  // Each kind of cup leaves out one end of the skill range: a user set to LEGEND enters a normal
  // cup at SUPERSTAR, and one set to ROOKIE enters a super cup at PROFESSIONAL.
  if (!superCup && settings.SkillLevel == LEGEND) settings.SkillLevel = SUPERSTAR;
  if (superCup && settings.SkillLevel == ROOKIE) settings.SkillLevel = PROFESSIONAL;
  ChooseCupPush(superCup ? SCENE_CUP_OPTIONS_INITIAL_SUPER : SCENE_CUP_OPTIONS_INITIAL_CUP, SCREEN_NOTHING, true);
}

void continueCup(bool superCup) {
  ChooseCupPush(superCup ? SCENE_SUPER_CUP_STANDINGS : SCENE_CUP_STANDINGS, SCREEN_NOTHING, true);
}

void startNewCup(bool superCup) {
#if TZ_RELEASE
  // The cup in progress is lost once the captain is confirmed: ask first.
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  // Pushed without replacing, so the choose-cup scene stays underneath and is there again if the
  // first answer, which does nothing, is picked. The second answer holds only a copy of the flag
  // and needs no pointer to the scene.
  BaseSceneHandler* popup = scenes != nullptr ? scenes->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false) : nullptr;
  if (popup != nullptr)
    static_cast<FEPopupMenu*>(popup)->Create(POPUP_REALLY_OVERWRITE, FEPopupMenu::Callback(&FEPopupMenu::Nothing),
                                             FEPopupMenu::Callback([superCup]() { CopyNewCupSettingsAndGoOn(superCup); }));
#else
  CopyNewCupSettingsAndGoOn(superCup);
#endif
}

// ---- construction ------------------------------------------------------------------------

ChooseCupSceneV2::ChooseCupSceneV2(bool superCup)
    : mIsSuperCup(superCup),
      mCupToDisplay(superCup ? TROPHY_SUPER_MUSHROOM_CUP : TROPHY_MUSHROOM_CUP),
      mMinCup(superCup ? TROPHY_SUPER_MUSHROOM_CUP : TROPHY_MUSHROOM_CUP),
      mMaxCup(superCup ? TROPHY_SUPER_GORATH_CUP : TROPHY_GORATH_CUP) {
  // Only the loader is made here. The picture it fills is bound in SceneCreated, once there is a
  // slide to search.
  mCupImage = AsyncImageCreate(CHOOSE_CUP_TROPHY_BUNDLE, nullptr);
}

ChooseCupSceneV2::~ChooseCupSceneV2() {
  delete mCupImage;
  delete mTicker;
}

void ChooseCupSceneV2::SceneCreated() {
  TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  if (mCupImage != nullptr) mCupImage->mImageInstance = ChooseCupFind<TLImageInstance, TLAT_IMAGE>(slide, "TROPHY");
  DisplayCup();
  mTicker = CreateSceneTicker(m_pFEPresentation);
  if (mTicker != nullptr) mTicker->SetDisplayMessage(kChooseCupTicker);
}

// ---- the cup on show ---------------------------------------------------------------------

bool ChooseCupSceneV2::IsCupAvailable(eTrophyType cup) const {
  // Super cups and the Mushroom Cup are open without a check. The other three need the user's
  // qualification, and count as locked when there is no game information.
  if (mIsSuperCup || cup == TROPHY_MUSHROOM_CUP) return true;
  const GameInfoManager* info = ChooseCupInfo();
  return info != nullptr && info->IsUserQualified(ChooseCupMode(cup));
}

void ChooseCupSceneV2::DisplayCup() {
  if (m_pFEPresentation == nullptr) return;
  TLSlide* slide = m_pFEPresentation->m_pActiveSlide;
  if (slide == nullptr) return;
  // Rewinds both the presentation and the slide, so the slide plays from its start for the cup now
  // shown. Update takes no buttons until it has run through.
  m_pFEPresentation->m_fCurrentTime = slide->m_fStartTime;
  slide->m_fCurrentTime = slide->m_fStartTime;
  const eTrophyType cup = mCupToDisplay;
  OverlayShowStringId(ChooseCupFind<TLTextInstance, TLAT_TEXT>(slide, "TITLE"), TrophyTypeToStringName[cup]);

  TLImageInstance* trophy = ChooseCupFind<TLImageInstance, TLAT_IMAGE>(slide, "TROPHY");
  if (mCupImage != nullptr) {
    // Bound again on each call, because ChangeCup may have switched to another slide with its own
    // trophy picture.
    mCupImage->mImageInstance = trophy;
    mCupImage->QueueLoad(TROPHY_TEXTURE_FILENAMES[cup], /*blocking=*/false);
  }
  TLTextInstance* descriptor = ChooseCupFind<TLTextInstance, TLAT_TEXT>(slide, "DESCRIPTOR");
  if (IsCupAvailable(cup)) {
    // The two Gorath cups are knockouts and the other six are leagues; the matching sentence is
    // added after the cup's own explanation.
    const bool knockout = cup == TROPHY_GORATH_CUP || cup == TROPHY_SUPER_GORATH_CUP;
    OverlayString text = OverlayLocString(CUP_EXPLANATIONS[cup]);
    text.AppendInPlace(OverlayLocString(tzStringLowerHash(knockout ? "CUPEXP_KNOCKOUT" : "CUPEXP_LEAGUE")));
    // The joined text is a local, so it is copied to a member buffer that outlives this call
    // before it is shown.
    OverlayCopyText(mDescriptorBuffer, CHOOSE_CUP_BUFFER_LENGTH, text);
    OverlayShowText(descriptor, mDescriptorBuffer);
    // Undoes the black that a locked cup shown earlier may have left on this picture.
    if (trophy != nullptr) trophy->m_overloadFlags &= ~TL_OVERLOAD_COLOUR;
  } else {
    if (trophy != nullptr) trophy->SetAssetColour(CHOOSE_CUP_BLACK);
    // Only the Flower, Star and Gorath cups can be locked, so the last choice needs no test of its
    // own.
    const char* lock = cup == TROPHY_FLOWER_CUP ? "FLOWER_LOCKED" : cup == TROPHY_STAR_CUP ? "STAR_LOCKED" : "GORATH_LOCKED";
    OverlayShowStringId(descriptor, tzStringLowerHash(lock));
  }

  TLComponentInstance* panel = ChooseCupFind<TLComponentInstance, TLAT_COMPONENT>(slide, "cup in progress");
  if (panel == nullptr) return;
  GameInfoManager* info = ChooseCupInfo();
  if (info == nullptr) return;
  const BaseCup* record = info->GetCup(ChooseCupMode(cup));
  // A cup in progress takes precedence over its champion: the panel shows one or the other, and is
  // hidden when there is neither.
  if (record != nullptr && record->mCupStarted) {
    panel->m_bVisible = 1;
    OverlayShowStringId(ChooseCupPanelText(panel), tzStringLowerHash("INPROGRESS"));
    return;
  }
  const Spoil& spoil = info->mUserInfo.mSpoils[cup];
  if (spoil.mCurrentChamp == TEAM_INVALID) {
    panel->m_bVisible = 0;
    return;
  }
  SetCurrentChamp(spoil.mCurrentChamp, spoil.mIsCPUChamp, panel);
  panel->m_bVisible = 1;
}

// The team is named only for a champion played by the computer; for the user a fixed text is shown
// and the team is not used.
void ChooseCupSceneV2::SetCurrentChamp(eTeamID champ, bool cpuChamp, TLComponentInstance* panel) {
  TLTextInstance* text = ChooseCupPanelText(panel);
  if (!cpuChamp) {
    OverlayShowStringId(text, tzStringLowerHash("CUPCHAMP_USER"));
    return;
  }
  const OverlayString pattern = OverlayLocString(tzStringLowerHash("CUPCHAMP"));
  const OverlayString name = OverlayLocString(GetLOCTeamName(champ));
  OverlayCopyText(mChampBuffer, CHOOSE_CUP_BUFFER_LENGTH, Format(pattern, name));
  OverlayShowText(text, mChampBuffer);
}

// ---- the frame ---------------------------------------------------------------------------

bool ChooseCupSceneV2::ActiveSlidePlaying() const {
  const TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  // The end is exclusive: a slide starting at 0 and lasting 1 second plays at 0.99 and is finished
  // at 1.0. Without a slide nothing plays, so Update goes on to read the buttons.
  return slide != nullptr && m_pFEPresentation->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration;
}

void ChooseCupSceneV2::Update(float dt) {
  BaseSceneHandler::Update(dt);
  AsyncImageAdvance(mCupImage);
  if (m_pFEPresentation == nullptr) return;
  // The ticker is held still while the first slide plays in. After the first change of cup it runs
  // in every frame, also during the change slide.
  if (mTicker != nullptr && (!mIsFirstSlide || !ActiveSlidePlaying())) mTicker->Update(dt);
#if TZ_RELEASE
  GameSceneManager* top = GameSceneManager::s_pInstance;
  // The buttons are centred only while this scene is on top, not while a popup lies over it.
  if (top != nullptr && top->GetTopHandler() == this) mButtons.CentreButtons();
#endif
  if (ActiveSlidePlaying()) {
    // The first frame after ChangeCup fills the new slide here, once. DisplayCup also rewinds it,
    // so the change is seen from its start. The return below keeps buttons from acting on a cup
    // that is still moving in.
    if (mUpdateSlide) {
      DisplayCup();
      mUpdateSlide = false;
    }
    return;
  }
  if (g_pFEInput == nullptr) return;
  // One action a frame, in a fixed order: A before B, then left, then right.
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kChooseCupButtonA, false)) {
    if (IsCupAvailable(mCupToDisplay)) {
      PlaySceneSound("sfx_accept");
      Proceed();
    } else {
#if TZ_RELEASE
      PlaySceneSound("sfx_deny");
#endif
    }
  } else if (g_pFEInput->JustPressed(FE_ALL_PADS, kChooseCupButtonB, false)) {
    GameSceneManager* scenes = GameSceneManager::s_pInstance;
    if (scenes != nullptr) {
      // The whole stack goes first, so the main menu is pushed without replacing anything. What
      // follows uses no member of this scene.
      scenes->PopEntireStack();
      scenes->Push(SCENE_MAIN_MENU, SCREEN_BACK, false);
    }
    PlaySceneSound("sfx_back");
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_LEFT, true)) {
    ChangeCup(-1, dt);
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_RIGHT, true)) {
    ChangeCup(+1, dt);
  }
}

void ChooseCupSceneV2::ChangeCup(int step, float dt) {
  // Wraps within the scene's own range, so normal and super cups never mix: left from the Mushroom
  // Cup gives the Gorath Cup, and right from there gives the Mushroom Cup again.
  if (step < 0)
    mCupToDisplay = mCupToDisplay == mMinCup ? mMaxCup : static_cast<eTrophyType>(mCupToDisplay - 1);
  else
    mCupToDisplay = mCupToDisplay == mMaxCup ? mMinCup : static_cast<eTrophyType>(mCupToDisplay + 1);
#if TZ_RELEASE
  // The star keeps turning across the change.
  TLSlide* before = m_pFEPresentation->m_pActiveSlide;
  // The star's time must be read before the slide changes, since the new slide is searched for its
  // own star. That one is restarted below and advanced by the saved time.
  TLComponentInstance* star = ChooseCupFind<TLComponentInstance, TLAT_COMPONENT>(before, "star rotation");
  const f32 starTime = star != nullptr ? star->m_fCurrentTime : 0.0f;
#endif
  m_pFEPresentation->SetActiveSlide(CHOOSE_CUP_CHANGE_SLIDE);
  mUpdateSlide = true;
  // Read again after the switch; everything below has to be bound to the new slide, not the one
  // left behind.
  TLSlide* slide = m_pFEPresentation->m_pActiveSlide;
#if TZ_RELEASE
  PlaySceneSound(step < 0 ? "sfx_cup_toggle_left" : "sfx_cup_toggle_right");
  star = ChooseCupFind<TLComponentInstance, TLAT_COMPONENT>(slide, "star rotation");
  if (star != nullptr) {
    star->SetActiveSlide("Slide1");
    star->Update(starTime);
  }
  mButtons.mButtonInstance = ChooseCupFind<TLComponentInstance, TLAT_COMPONENT>(slide, "buttons");
  mButtons.SetState(ButtonComponent::BS_A_AND_B);
#else
  PlaySceneSound("sfx_text_fly_left");
#endif
  // Later changes select the same slide again, so the ticker has to be moved to that slide's text
  // only the first time. Clearing the flag also lifts the hold on the ticker in Update.
  if (!mIsFirstSlide) return;
  mIsFirstSlide = false;
  TLTextInstance* text = ChooseCupFind<TLTextInstance, TLAT_TEXT>(slide, "TickerText");
  if (text != nullptr) text->SetStringId("CHOOSE_CUP_TICKER");
  if (mTicker != nullptr) {
    mTicker->ApplyNewTextInstancePointer(text, SCROLL_TEXT_BOX_WIDTH, SCROLL_TEXT_BOX_HEIGHT);
    mTicker->Update(dt);
  }
}

// ---- going on ------------------------------------------------------------------------------

void ChooseCupSceneV2::Proceed() {
  GameInfoManager* info = ChooseCupInfo();
  if (info == nullptr) return;
  // Has to come before the tests below, as it makes the chosen cup the current one.
  // CopyNewCupSettingsAndGoOn relies on it too.
  info->SetMode(ChooseCupMode(mCupToDisplay));
  if (info->mCurrentCup == nullptr) return;
  // A cup not yet started has nothing to lose, so its settings are prepared without a question.
  if (!info->mCurrentCup->mCupStarted) {
    CopyNewCupSettingsAndGoOn(mIsSuperCup);
    return;
  }
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  BaseSceneHandler* popup = scenes != nullptr ? scenes->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false) : nullptr;
  if (popup == nullptr) return;
  // A local copy for the answers, so that they hold the flag itself rather than a pointer to this
  // scene.
  const bool superCup = mIsSuperCup;
  // The answers in order: go on to the standings, start anew, or stay here. In a release build,
  // starting anew asks once more before the settings are overwritten.
  static_cast<FEPopupMenu*>(popup)->Create(POPUP_START_NEW_CUP, FEPopupMenu::Callback([superCup]() { continueCup(superCup); }),
                                           FEPopupMenu::Callback([superCup]() { startNewCup(superCup); }),
                                           FEPopupMenu::Callback(&FEPopupMenu::Nothing));
}
