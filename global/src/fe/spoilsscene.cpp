// The trophy room and the milestone trophy scene.
#include "global/src/fe/spoilsscene.h"

#include <cstdio>

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/cup/choosecupscene.h"
#include "global/src/fe/cup/cuptrophyscene.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaytext.h"

#if TZ_RELEASE
// Runs the trophy room menu and the milestone trophy display it leads to. Selecting a menu entry
// pushes a trophy scene and then hands it its trophy and button state, which have to be in place
// before the scene's creation step reads them. That step finds the trophy's row in the table
// below, reads the user's counter through it, and fills the texts, picture and button legend of
// the active slide. Turning left or right changes the trophy, restarts the change slide and runs
// the same creation step again.
const MilestoneEntry MILESTONE_TABLE[GAMEINFO_NUM_MILESTONES] = {
    {TROPHY_VETERAN_CUP, &UserInfo::mNumGamesPlayed, 25, 50, 100, 0x8A5C9314u, 0x759CD858u},
    {TROPHY_SNIPER_CUP, &UserInfo::mNumGoalsScored, 75, 150, 300, 0x49772A70u, 0xE3FA84B4u},
    {TROPHY_STRIKER_CUP, &UserInfo::mNumSTSAttempts, 25, 50, 100, 0x593E7EE3u, 0x1D5A2367u},
    {TROPHY_TACTICIAN_CUP, &UserInfo::mNumPerfectPasses, 150, 300, 600, 0x243FB12Fu, 0x1F42DEB3u},
    {TROPHY_PARAMEDIC_CUP, &UserInfo::mNumHits, 500, 1000, 2000, 0xD9A2F4C5u, 0xAB6BFAC9u},
};
#else
// The scene prints these thresholds but takes the level itself from GetMilestoneLevel, so the two
// have to agree or the text names the wrong target. In each row here silver is twice bronze.
const MilestoneEntry MILESTONE_TABLE[GAMEINFO_NUM_MILESTONES] = {
    {TROPHY_VETERAN_CUP, &UserInfo::mNumGamesPlayed, 33, 66, 100, 0x8A5C9314u, 0x759CD858u},
    {TROPHY_SNIPER_CUP, &UserInfo::mNumGoalsScored, 66, 132, 200, 0x49772A70u, 0xE3FA84B4u},
    {TROPHY_STRIKER_CUP, &UserInfo::mNumSTSAttempts, 33, 66, 100, 0x593E7EE3u, 0x1D5A2367u},
    {TROPHY_TACTICIAN_CUP, &UserInfo::mNumPerfectPasses, 33, 66, 100, 0x243FB12Fu, 0x1F42DEB3u},
    {TROPHY_PARAMEDIC_CUP, &UserInfo::mNumHits, 165, 330, 500, 0xD9A2F4C5u, 0xAB6BFAC9u},
};
#endif

namespace {

constexpr int kSpoilsButtonA = 0x100;
constexpr int kSpoilsButtonB = 0x200;
constexpr const char* kSpoilsLayer = "Layer";
constexpr u32 kMilestoneTotals = 0x3C479468u;
constexpr u32 kMilestoneBlack = 0x138E19E5u;
constexpr u32 kMilestoneBronze = 0x3A916A4Au;
constexpr u32 kMilestoneSilver = 0x0AD790FBu;
constexpr u32 kMilestoneHeld = 0x59B161FFu;
constexpr u32 kDescriptionHeld = 0xF8710578u;
constexpr u32 kDescriptionToGo = 0x42FDAE95u;

GameInfoManager* SpoilsInfo() { return GameInfoManager::s_pInstance; }

// Searches the slide that is active at the time of the call, so a slide change has to come before
// the lookup. Without a presentation or an active slide the result is null, which callers have to
// expect.
template <typename T, u32 K>
T* SpoilsFind(FEPresentation* presentation, const char* name) {
  TLSlide* slide = presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
  return slide != nullptr ? FEFinder<T, K>::Find(slide, kSpoilsLayer, name) : nullptr;
}

#if TZ_RELEASE
constexpr ScreenMovement kSpoilsOpen = SCREEN_FORWARD;
#else
constexpr ScreenMovement kSpoilsOpen = SCREEN_NOTHING;
#endif

}  // namespace

// Rows are matched by their trophy value, so the table's order does not matter to this lookup.
const MilestoneEntry* FindMilestoneEntry(eTrophyType trophy) {
  for (const MilestoneEntry& entry : MILESTONE_TABLE)
    if (entry.trophy == trophy) return &entry;
  return nullptr;
}

void MilestonePictureName(eTrophyType trophy, eMilestoneColour level, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  // Emptied before the range check, so a trophy outside the table of file names yields an empty
  // name and not leftover characters.
  buffer[0] = 0;
  if (trophy < 0 || trophy >= NUM_TROPHIES) return;
  const char* suffix = level == MILESTONE_BRONZE ? "_bronze" : level == MILESTONE_SILVER ? "_silver" : "";
  snprintf(buffer, static_cast<size_t>(size), "%s%s", TROPHY_TEXTURE_FILENAMES[trophy], suffix);
}

// ---- the trophy room --------------------------------------------------------------

void SpoilsScene::SceneCreated() {
  using Callback = MenuList<TLComponentInstance>::Callback;
  for (int i = 0; i < SPOILS_MENU_ITEMS; ++i) {
    char name[16];
    // The layout's numbering starts at 2: entries 0, 1 and 2 are MENU ITEM2, MENU ITEM3 and MENU
    // ITEM4.
    snprintf(name, sizeof name, "MENU ITEM%d", i + 2);
    TLComponentInstance* item = SpoilsFind<TLComponentInstance, TLAT_COMPONENT>(m_pFEPresentation, name);
    if (item != nullptr) item->SetActiveSlide(i == 0 ? DoubleHighlite::SLIDE_IN : DoubleHighlite::SLIDE_OUT);
    const eSpoils kind = static_cast<eSpoils>(i);
    // The entry is added even when its component was not found, so the list still holds all three
    // choices. The lambda captures kind by value because it runs long after this loop has ended.
    mMenuItems.AddItem(item, Callback([kind](TLComponentInstance*) { ShowSpoils(kind); }),
                       Callback(&DoubleHighlite::OpenItem), Callback(&DoubleHighlite::CloseItem));
    if (item == nullptr) continue;
    if (i == 0)
      DoubleHighlite::OpenItem(item);
    else
      DoubleHighlite::CloseItem(item);
  }
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP;
}

void SpoilsScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (g_pFEInput == nullptr) return;
  // The tests form one chain, so a frame performs at most one action: A goes before B, and both go
  // before the direction pad.
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kSpoilsButtonA, false)) {
    mMenuItems.Select();
    PlaySceneSound("sfx_accept");
  } else if (g_pFEInput->JustPressed(FE_ALL_PADS, kSpoilsButtonB, false)) {
    // Leaving pushes the main menu with the backward movement; it does not pop this scene.
    if (GameSceneManager::s_pInstance != nullptr) GameSceneManager::s_pInstance->Push(SCENE_MAIN_MENU, SCREEN_BACK, true);
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_UP, true)) {
    mMenuItems.Previous();
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_DOWN, true)) {
    mMenuItems.Next();
  }
}

void SpoilsScene::ShowSpoils(eSpoils kind) {
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  if (scenes == nullptr) return;
  if (kind == SPOILS_MILESTONE) {
    BaseSceneHandler* pushed = scenes->Push(SCENE_MILESTONE_TROPHY, kSpoilsOpen, true);
    // The cast is unchecked, so the scene id pushed above has to belong to a MilestoneTrophyScene.
    // The trophy is set after the push because the handler does not exist until then.
    if (pushed != nullptr)
      static_cast<MilestoneTrophyScene*>(pushed)->CreateTrophyScene(TROPHY_VETERAN_CUP, ButtonComponent::BS_B_ONLY, false);
    return;
  }
  const bool super = kind == SPOILS_SUPER_CUP;
  auto* trophy = static_cast<CupTrophyScene*>(scenes->Push(SCENE_CUP_TROPHY, kSpoilsOpen, true));
  if (trophy == nullptr) return;
#if TZ_RELEASE
  trophy->CreateTrophyScene(super ? TROPHY_SUPER_MUSHROOM_CUP : TROPHY_MUSHROOM_CUP, ButtonComponent::BS_B_ONLY, false);
#else
  trophy->mTrophy = super ? TROPHY_SUPER_MUSHROOM_CUP : TROPHY_MUSHROOM_CUP;
  trophy->mIsNew = false;
  trophy->mCreated = true;
  trophy->mFirstTrophy = super ? TROPHY_SUPER_MUSHROOM_CUP : TROPHY_MUSHROOM_CUP;
  // First and last bound the run of cups for this entry, so the super cup entry gets the super
  // cups and the other entry the ordinary ones.
  trophy->mLastTrophy = super ? TROPHY_SUPER_GORATH_CUP : TROPHY_GORATH_CUP;
  trophy->mButtonState = ButtonComponent::BS_B_ONLY;
#endif
}

// ---- the milestone trophy ---------------------------------------------------------

MilestoneTrophyScene::MilestoneTrophyScene() { mAsyncTrophy = AsyncImageCreate(CUP_TROPHY_BUNDLE, nullptr); }

MilestoneTrophyScene::~MilestoneTrophyScene() { delete mAsyncTrophy; }

// Stores the choice and touches no presentation. If it is not called, mTrophy stays
// INVALID_TROPHY, no row is found and SceneCreated leaves the slide as it is.
void MilestoneTrophyScene::CreateTrophyScene(eTrophyType trophy, ButtonComponent::ButtonState buttons, bool isNew) {
  mTrophy = trophy;
  mButtonState = buttons;
  mIsNew = isNew;
  mCreated = true;
}

// Runs once for the new scene and again from each Turn. It therefore looks up its instances anew
// every time, since the active slide may have been restarted.
void MilestoneTrophyScene::SceneCreated() {
  const MilestoneEntry* entry = FindMilestoneEntry(mTrophy);
  GameInfoManager* info = SpoilsInfo();
  if (m_pFEPresentation == nullptr || entry == nullptr || info == nullptr) return;
  OverlayShowStringId(SpoilsFind<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, MILESTONE_TROPHY_TEXT_NAME),
                      TrophyTypeToStringName[mTrophy]);
  TLImageInstance* picture = SpoilsFind<TLImageInstance, TLAT_IMAGE>(m_pFEPresentation, MILESTONE_TROPHY_IMAGE_NAME);
  // The loader is given its target image before the load is queued further down.
  if (mAsyncTrophy != nullptr) mAsyncTrophy->mImageInstance = picture;
  if (picture != nullptr) picture->m_bVisible = 1;

  // The arrow binds tighter than the member pointer operator, so this reads the UserInfo field
  // that the row's counter points to.
  const u16 value = info->mUserInfo.*entry->counter;
  const OverlayString totals = Format(OverlayLocString(kMilestoneTotals), OverlayLocString(entry->nameId));
  // The formatted string is a local, so its text is copied into a member buffer that lives as long
  // as the scene, and that buffer is what the text instance is given. The other two texts follow
  // the same path.
  OverlayCopyText(mTotalBuffer, MILESTONE_BUFFER_LENGTH, totals);
  OverlayShowText(SpoilsFind<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, MILESTONE_TOTAL_TEXT_NAME), mTotalBuffer);

  if (mIsNew) {
    // An announcement does not react to left and right in Update, so the arrows would promise a
    // movement that is not there.
    TLComponentInstance* arrows = SpoilsFind<TLComponentInstance, TLAT_COMPONENT>(m_pFEPresentation, "ARROWS");
    if (arrows != nullptr) arrows->m_bVisible = 0;
  }

  const eMilestoneColour level = info->GetMilestoneLevel(mTrophy);
  char name[96];
  MilestonePictureName(mTrophy, level, name, sizeof name);
  // The first load passes true for mDoBlockLoad; the flag is then cleared, so loads started by
  // later turns pass false.
  if (mAsyncTrophy != nullptr) mAsyncTrophy->QueueLoad(name, mDoBlockLoad);
  mDoBlockLoad = false;
  // The switch replaces these for the black, bronze and silver levels. They matter only while the
  // trophy is not held, because the held text takes just the count.
  u32 progress = kMilestoneTotals;
  u32 next = 0;
  switch (level) {
    case MILESTONE_BLACK:
      // Black and gold share the picture without a suffix, so an unreached level is told apart by
      // this colour alone.
      if (picture != nullptr) picture->SetAssetColour(TROPHY_BLACK_MILESTONE);
      progress = kMilestoneBlack;
      next = entry->bronze;
      break;
    case MILESTONE_BRONZE:
      // Without the colour override the picture shows its own colours, not the black of an
      // unreached level.
      if (picture != nullptr) picture->m_overloadFlags &= ~TL_OVERLOAD_COLOUR;
      progress = kMilestoneBronze;
      // The target is the threshold of the following level. For the release Veteran row at bronze
      // with 30 games, the text receives 30 and 50.
      next = entry->silver;
      break;
    case MILESTONE_SILVER:
      if (picture != nullptr) picture->m_overloadFlags &= ~TL_OVERLOAD_COLOUR;
      progress = kMilestoneSilver;
      next = entry->gold;
      break;
    default:
      if (picture != nullptr) picture->m_overloadFlags &= ~TL_OVERLOAD_COLOUR;
      break;
  }

  const bool held = info->HasTrophy(mTrophy);
  OverlayString stat;
  if (held)
    stat = Format(OverlayLocString(kMilestoneHeld), OverlayNumber(value));
  else
    stat = Format(OverlayLocString(progress), OverlayNumber(value), OverlayNumber(static_cast<s32>(next)));
  OverlayCopyText(mStatBuffer, MILESTONE_BUFFER_LENGTH, stat);
  OverlayShowText(SpoilsFind<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, MILESTONE_STAT_TEXT_NAME), mStatBuffer);

  OverlayString description;
#if TZ_RELEASE
  // A held trophy shows its own description; otherwise the text lists all three thresholds, not
  // just the next one.
  if (held)
    description = Format(OverlayLocString(kDescriptionHeld), OverlayLocString(entry->descriptionId));
  else
    description = Format(OverlayLocString(kDescriptionToGo), OverlayNumber(entry->bronze), OverlayNumber(entry->silver),
                         OverlayNumber(entry->gold));
#else
  // The to-go text is shared with the release program, which fills its three
  // places with the thresholds: here the description and two empty texts.
  description = Format(OverlayLocString(held ? kDescriptionHeld : kDescriptionToGo), OverlayLocString(entry->descriptionId),
                       OverlayString(), OverlayString());
#endif
  OverlayCopyText(mDescriptionBuffer, MILESTONE_BUFFER_LENGTH, description);
  OverlayShowText(SpoilsFind<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, MILESTONE_DESCRIPTION_TEXT_NAME),
                  mDescriptionBuffer);

  TLComponentInstance* buttons = SpoilsFind<TLComponentInstance, TLAT_COMPONENT>(m_pFEPresentation, "buttons");
#if TZ_RELEASE
  mButtons.mButtonInstance = buttons;
  mButtons.SetState(mButtonState);
#else
  const char* legend = ButtonComponent::SlideName(mButtonState);
  if (buttons != nullptr && legend != nullptr) buttons->SetActiveSlide(legend);
#endif
  PlaySceneSound("sfx_text_fly_left");
  PlaySceneSound("sfx_text_fly_right");
}

// True until the slide's end time: one that starts at 2.0 and lasts 0.5 plays while the time is
// below 2.5. Without an active slide it is false, so input is not held back.
bool MilestoneTrophyScene::ActiveSlidePlaying() const {
  const TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  return slide != nullptr && m_pFEPresentation->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration;
}

void MilestoneTrophyScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  // Advanced ahead of the returns below, so the picture keeps loading while the slide plays and
  // input is ignored.
  AsyncImageAdvance(mAsyncTrophy);
  if (m_pFEPresentation == nullptr) return;
#if TZ_RELEASE
  mButtons.CentreButtons();
#endif
  const bool takesA = ButtonComponent::TakesA(mButtonState);
  const bool takesB = ButtonComponent::TakesB(mButtonState);
  if (ActiveSlidePlaying() || g_pFEInput == nullptr) return;
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  if (mIsNew) {
    if (takesA && g_pFEInput->JustPressed(FE_ALL_PADS, kSpoilsButtonA, false)) {
      // The pop is requested before the next cup screen is chosen, so that it concerns this scene
      // and not a screen that may follow it.
      if (scenes != nullptr) scenes->Pop();
      if (SpoilsInfo() != nullptr) SpoilsInfo()->DetermineNextCupScreen();
      PlaySceneSound("sfx_accept");
    }
    return;
  }
  if (takesB && g_pFEInput->JustPressed(FE_ALL_PADS, kSpoilsButtonB, false)) {
    if (scenes != nullptr) scenes->Push(SCENE_TROPHY_ROOM, SCREEN_BACK, true);
    PlaySceneSound("sfx_back");
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_RIGHT, true)) {
    Turn(+1);
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_LEFT, true)) {
    Turn(-1);
  }
}

// Steps through the milestone trophies and wraps at both ends: right from Paramedic gives Veteran,
// left from Veteran gives Paramedic. This needs the five to be consecutive in eTrophyType. The
// presentation is not checked here because Update, the caller, has already returned when it is
// null.
void MilestoneTrophyScene::Turn(int step) {
  if (step > 0)
    mTrophy = mTrophy >= TROPHY_PARAMEDIC_CUP ? TROPHY_VETERAN_CUP : static_cast<eTrophyType>(mTrophy + 1);
  else
    mTrophy = mTrophy <= TROPHY_VETERAN_CUP ? TROPHY_PARAMEDIC_CUP : static_cast<eTrophyType>(mTrophy - 1);
  m_pFEPresentation->SetActiveSlide(MILESTONE_CHANGE_SLIDE);
  // A step of zero applies the newly set slide without moving its time, before SceneCreated
  // searches it.
  m_pFEPresentation->Update(0.0f);
  // Refills the slide for the new trophy, and also plays the two fly-in sounds again.
  SceneCreated();
#if TZ_RELEASE
  PlaySceneSound(step > 0 ? "sfx_milestone_scroll_right" : "sfx_milestone_scroll_left");
#else
  PlaySceneSound(step > 0 ? "sfx_option_scroll_right" : "sfx_option_scroll_left");
#endif
}
