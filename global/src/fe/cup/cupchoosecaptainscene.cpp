// The cup's captain choice.
#include "global/src/fe/cup/cupchoosecaptainscene.h"

#include <cstdio>

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/math/random.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/gridcomponents.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/fe/scrolltext.h"
#include "sdk/os/os.h"

// Lets the user choose a captain and a sidekick, then draws the rest of the cup's field and opens
// the standings. Update advances the pictures and hands the pad to the handler of mState: captain,
// sidekick or ready. The handlers keep the choice in mCurrentCaptain and mCurrentSK and move
// between states through ChangeState, which sets slides, visibility, ticker and sounds. Entering
// the ready state queues the portraits, and input there waits until they are all accounted for.
// Confirm stores the choice, builds the schedule through CreateLineup and changes scenes. Derivev
// has no sidekick step and must be unlocked first.
const u32 CAPTAIN_DESCRIPTIONS[CUP_CAPT_NUM_TEAMS] = {
    tzStringLowerHash("CUP_ATTR_FENNET"),  tzStringLowerHash("CUP_ATTR_HULGAR"),  tzStringLowerHash("CUP_ATTR_BELMO"),
    tzStringLowerHash("CUP_ATTR_VANTOR"),  tzStringLowerHash("CUP_ATTR_QUERRA"),  tzStringLowerHash("CUP_ATTR_SKELVIN"),
    tzStringLowerHash("CUP_ATTR_GRUMBO"),  tzStringLowerHash("CUP_ATTR_POKKO"),   tzStringLowerHash("CUP_ATTR_DERIVEV"),
};

namespace {

constexpr int kCaptButtonA = 0x100;
constexpr int kCaptButtonB = 0x200;
constexpr const char* kCaptLayer = "Layer";
constexpr const char* kCaptNamePage = "Slide1";
constexpr const char* kCaptSidekickPage = "Slide2";
constexpr const char* kCaptPortraitSlide = "Slide1";
constexpr u32 kCaptTickerChoose = tzStringLowerHash("CHOOSE_CAPTAIN_TICKER_CHOOSE_CAPTAIN");
constexpr u32 kCaptTickerCupStart = tzStringLowerHash("CHOOSE_CAPTAIN_TICKER_CUP_START");
// The opponents are drawn from the eight regular captains, the sidekicks
// from the four kinds.
constexpr u32 kCaptRegularTeams = 8;
// Bound of the sidekick draw in CreateLineup.
constexpr u32 kCaptSidekicks = 4;

// Looked up by index in SceneCreated, while the rest of the code reads mComponents by the CUP_CAPT
// constants, so the names must stay in the order of those constants.
const char* const kCaptComponentNames[CUP_CAPT_NUM_COMPONENTS] = {
    "CAPTAIN_NAME_RIGHT", "CAPTAIN_CHOOSER_LEFT", "LEFT_CAPT", "CHOOSE_SIDEKICKS_LEFT", "LEFT_SK"};

GameInfoManager* CaptInfo() { return GameInfoManager::s_pInstance; }

// The helpers below reach a panel's parts through this slide. Null stands for a missing component
// or one without content, and they then do nothing, so a missing panel costs its display but not
// the scene.
TLSlide* CaptSlideOf(TLComponentInstance* component) {
  return component != nullptr && component->GetComponent() != nullptr ? component->GetActiveSlide() : nullptr;
}

void CaptShow(TLInstance* instance, bool shown) {
  if (instance != nullptr) instance->m_bVisible = shown ? 1 : 0;
}

// The component's slide made active and updated by 0 s.
void CaptSlide(TLComponentInstance* component, const char* slide) {
  if (component == nullptr) return;
  component->SetActiveSlide(slide);
  component->Update(0.0f);
}

void CaptShowHighlight(TLComponentInstance* chooser, bool shown) {
  TLSlide* slide = CaptSlideOf(chooser);
  if (slide != nullptr) CaptShow(FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "HIGHLIGHT"), shown);
}

// The text is sought on the panel's active slide, so the wanted page has to be made active before
// its texts are set.
void CaptShowText(TLComponentInstance* panel, const char* name, u32 id) {
  TLSlide* slide = CaptSlideOf(panel);
  if (slide != nullptr) OverlayShowStringId(FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, name), id);
}

void CaptShowLogo(TLComponentInstance* panel, eTeamID captain) {
  TLSlide* slide = CaptSlideOf(panel);
  TLComponentInstance* logo =
      slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "COMPONENT") : nullptr;
  if (logo == nullptr) return;
  // The team's name doubles as the name of the logo's slide. An empty name leaves the logo on the
  // slide it has.
  const char* word = GetTeamName(captain);
  if (word[0] != 0) logo->SetActiveSlide(word);
}

u32 CaptDescription(eTeamID captain, const u32* descriptions) {
  // The range check guards the table, so TEAM_INVALID or a team beyond the nine shows the "not yet
  // defined" text.
  return captain >= 0 && captain < CUP_CAPT_NUM_TEAMS ? descriptions[captain] : tzStringLowerHash("NOT_YET_DEFINED");
}

// Without a game info manager the team counts as locked.
bool CaptSuperTeamUnlocked() {
  const GameInfoManager* info = CaptInfo();
  return info != nullptr && info->IsSuperTeamUnlocked();
}

void CaptSound(const char* name) { PlaySceneSound(name); }

// In-scene steps: the release program's own accept and back.
void CaptStayAccept() {
#if TZ_RELEASE
  CaptSound("sfx_accept_no_screen_change");
#else
  CaptSound("sfx_accept");
#endif
}

void CaptStayBack() {
#if TZ_RELEASE
  CaptSound("sfx_back_no_screen_change");
#else
  CaptSound("sfx_back");
#endif
}

// Makes a sound in the release program only; in the other build the calls do nothing.
void CaptChooserSound(bool enter) {
#if TZ_RELEASE
  CaptSound(enter ? "sfx_character_group_left_enter" : "sfx_character_group_left_exit");
#else
  (void)enter;
#endif
}

}  // namespace

// ---- the name panel ---------------------------------------------------------------------------

u32 CupSidekickNameId(eSidekickID sidekick) {
  // The name table is indexed by character class, not by sidekick, hence the conversion; an
  // invalid class must be caught before it is used as an index.
  const eCharacterClass characterClass = ConvertToCharacterClass(sidekick);
  if (characterClass == CHARACTER_CLASS_INVALID) return tzStringLowerHash("NOT_YET_DEFINED");
  return CCToStringName[characterClass];
}

void CupShowCaptainName(TLComponentInstance* panel, eTeamID captain, const u32* descriptions, bool lockCheck) {
  // The lock replaces both the name and the description, and only if the caller asks for the
  // check. The logo follows the captain either way.
  const bool locked = lockCheck && captain == TEAM_DERIVEV && !CaptSuperTeamUnlocked();
  CaptShowText(panel, "CAPTAIN_NAME", locked ? LOC_NAME_DERIVEV_LOCKED : GetLOCTeamName(captain));
  CaptShowText(panel, "CAPTAIN_NAME2", locked ? LOC_CUP_ATTR_DERIVEV_LOCKED : CaptDescription(captain, descriptions));
  CaptShowLogo(panel, captain);
}

void CupShowSidekickName(TLComponentInstance* panel, eTeamID captain, eSidekickID sidekick, const u32* descriptions) {
  // Here the lock changes the description alone; the captain's name is shown as it is.
  const bool locked = captain == TEAM_DERIVEV && !CaptSuperTeamUnlocked();
  CaptShowText(panel, "CAPTAIN_NAME", GetLOCTeamName(captain));
  CaptShowText(panel, "SIDEKICK_NAME", CupSidekickNameId(sidekick));
  CaptShowText(panel, "CAPTAIN_NAME2", locked ? LOC_CUP_ATTR_DERIVEV_LOCKED : CaptDescription(captain, descriptions));
  CaptShowLogo(panel, captain);
}

// ---- construction --------------------------------------------------------------------------------

CupChooseCaptainSceneV2::CupChooseCaptainSceneV2(bool superCup) : mIsSuperCup(superCup) {
  // The three captain pictures share one bundle and the two sidekick pictures another, each in a
  // regular and a super cup form. Their places on the screen are set later, in SceneCreated, when
  // the slides exist.
  const char* captains = superCup ? "art/fe/SuperCupLoadingScreensUI.res" : "art/fe/CupLoadingScreensUI.res";
  const char* sidekicks =
      superCup ? "art/fe/SuperCupLoadingScreensSidekicksUI.res" : "art/fe/CupLoadingScreensSidekicksUI.res";
  mCaptainImageMain = AsyncImageCreate(captains, nullptr);
  mCaptainImageBG = AsyncImageCreate(captains, nullptr);
  mCaptainImageFlash = AsyncImageCreate(captains, nullptr);
  mSKImageMain = AsyncImageCreate(sidekicks, nullptr);
  mSKImageBG = AsyncImageCreate(sidekicks, nullptr);
}

CupChooseCaptainSceneV2::~CupChooseCaptainSceneV2() {
  // The scene owns its pictures, grids and ticker. Going through Image() covers the same five
  // pictures that the loading code counts.
  for (int i = 0; i < CUP_CAPT_NUM_IMAGES; ++i) {
    delete *Image(i);
    *Image(i) = nullptr;
  }
  delete mCaptainGrid;
  delete mSKGrid;
  delete mTicker;
}

// Gives the pictures one fixed order, which names and mImageAwaited in UpdateImages follow too:
// main, background and flash of the captain, then main and background of the sidekick. It returns
// the address of the pointer so that the destructor can clear it.
AsyncImage** CupChooseCaptainSceneV2::Image(int index) {
  switch (index) {
    case 0: return &mCaptainImageMain;
    case 1: return &mCaptainImageBG;
    case 2: return &mCaptainImageFlash;
    case 3: return &mSKImageMain;
    default: return &mSKImageBG;
  }
}

void CupChooseCaptainSceneV2::SceneCreated() {
  TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  for (int i = 0; i < CUP_CAPT_NUM_COMPONENTS; ++i) {
    mComponents[i] =
        slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kCaptLayer, kCaptComponentNames[i])
                         : nullptr;
    // A missing component is reported and stays null; the scene goes on without it.
    if (mComponents[i] == nullptr) OSReport("CupChooseCaptainSceneV2: \"%s\" is missing\n", kCaptComponentNames[i]);
  }
  // The scene opens on the captain choice, so the sidekick chooser and both portraits are hidden
  // until ChangeState shows them.
  CaptShow(mComponents[CUP_CAPT_SK_CHOOSER], false);
  CaptShow(mComponents[CUP_CAPT_SK_PORTRAIT], false);
  CaptShow(mComponents[CUP_CAPT_PORTRAIT], false);
  UpdateCaptainName();

  mTicker = CreateSceneTicker(m_pFEPresentation);
  if (mTicker != nullptr) mTicker->SetDisplayMessage(kCaptTickerChoose);

  TLSlide* captain = CaptSlideOf(mComponents[CUP_CAPT_PORTRAIT]);
  TLSlide* sidekick = CaptSlideOf(mComponents[CUP_CAPT_SK_PORTRAIT]);
  // Each picture is tied to the image instance it fills. This comes before UpdateImages below, so
  // that the instances are known when the first loads are queued.
  if (mCaptainImageMain != nullptr) mCaptainImageMain->mImageInstance = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(captain, "CAPT_L");
  if (mCaptainImageFlash != nullptr)
    mCaptainImageFlash->mImageInstance = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(captain, "CAPT_L_WHITE");
  if (mCaptainImageBG != nullptr) mCaptainImageBG->mImageInstance = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(captain, "CAPT_L_OUT");
  if (mSKImageMain != nullptr) mSKImageMain->mImageInstance = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(sidekick, "SK_L");
  if (mSKImageBG != nullptr) mSKImageBG->mImageInstance = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(sidekick, "SK_L_OUT");

  // Grids from an earlier call are freed before new ones are built, since SceneCreated makes them
  // and not the constructor.
  delete mCaptainGrid;
  mCaptainGrid = new ICaptainGridComponent(mComponents[CUP_CAPT_CHOOSER], false);
  mCaptainGrid->BuildMapMenu();
  delete mSKGrid;
  mSKGrid = new ISidekickGridComponent(mComponents[CUP_CAPT_SK_CHOOSER], false);
  mSKGrid->BuildMapMenu();

  // Queues the pictures of the initial choice; the ready state queues again for the final one.
  UpdateImages();
  mPressAComponent = slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kCaptLayer, "continue") : nullptr;
  CaptShow(mPressAComponent, false);

  GameInfoManager* info = CaptInfo();
  const int mode = info != nullptr ? static_cast<int>(info->mCurrentMode) : 0;
  // A mode outside the name table falls back to its first entry, so the lookup stays within
  // bounds.
  const u32 modeName = mode >= 0 && mode < FE_NUM_MODE_NAMES ? ModeToStringName[mode] : ModeToStringName[0];
  // Built once here and kept in a member, because SetTickerMessage shows it each time the ready
  // state is entered.
  mCupStartString = Format(OverlayLocString(kCaptTickerCupStart), OverlayLocString(modeName));
}

// ---- names and portraits -------------------------------------------------------------------------

bool CupChooseCaptainSceneV2::LockedDerivev() const {
  return mCurrentCaptain == TEAM_DERIVEV && !CaptSuperTeamUnlocked();
}

void CupChooseCaptainSceneV2::UpdateCaptainName() {
  CupShowCaptainName(mComponents[CUP_CAPT_NAME], mCurrentCaptain, CAPTAIN_DESCRIPTIONS, /*lockCheck=*/true);
}

void CupChooseCaptainSceneV2::UpdateSKName() {
  CupShowSidekickName(mComponents[CUP_CAPT_NAME], mCurrentCaptain, mCurrentSK, CAPTAIN_DESCRIPTIONS);
}

void CupChooseCaptainSceneV2::UpdateImages() {
  const char* captain = GetTeamName(mCurrentCaptain);
  const char* sidekick = GetSidekickName(mCurrentSK);
  const char* captainRoot = mIsSuperCup ? "fe/supercup_loadingscreens/" : "fe/cup_loadingscreens/";
  const char* sidekickRoot = mIsSuperCup ? "fe/supercup_loadingscreenssidekicks/" : "fe/cup_loadingscreenssidekicks/";
  // File names come from the form of the cup, the captain and, for the last two, the sidekick
  // before the captain. For a regular cup the third name is "fe/cup_loadingscreens/", the
  // captain's name and "_l_white". snprintf cuts a name that is longer than the buffer.
  char names[CUP_CAPT_NUM_IMAGES][CUP_CAPT_NAME_BUFFER];
  std::snprintf(names[0], CUP_CAPT_NAME_BUFFER, "%s%s_l", captainRoot, captain);
  std::snprintf(names[1], CUP_CAPT_NAME_BUFFER, "%s%s_l_bg", captainRoot, captain);
  std::snprintf(names[2], CUP_CAPT_NAME_BUFFER, "%s%s_l_white", captainRoot, captain);
  std::snprintf(names[3], CUP_CAPT_NAME_BUFFER, "%s%s_%s_l", sidekickRoot, sidekick, captain);
  std::snprintf(names[4], CUP_CAPT_NAME_BUFFER, "%s%s_%s_l_bg", sidekickRoot, sidekick, captain);
  // Counts the pictures that need no more waiting, and starts again with each request. If one of
  // the five is missing and one is refused, the count is 2 after this loop, and three arrivals in
  // Update bring it to the 5 that UpdateReadyState waits for.
  mNumImagesLoaded = 0;
  for (int i = 0; i < CUP_CAPT_NUM_IMAGES; ++i) {
    AsyncImage* image = *Image(i);
    if (image == nullptr) {
      // A picture that was never created counts as in, or the ready state would wait for it for
      // ever.
      ++mNumImagesLoaded;
      mImageAwaited[i] = false;
      continue;
    }
    image->QueueLoad(names[i], /*blocking=*/false);
    // A picture the bundle refuses (reported by the image) never arrives:
    // it counts as in, so that the confirmation is not held for good.
    mImageAwaited[i] = image->mLoadState != AsyncImage::LS_IDLE;
    if (!mImageAwaited[i]) ++mNumImagesLoaded;
  }
}

void CupChooseCaptainSceneV2::SetTickerMessage(bool cupStart) {
  if (mTicker == nullptr) return;
  if (cupStart)
    mTicker->SetDisplayMessage(mCupStartString);
  else
    mTicker->SetDisplayMessage(kCaptTickerChoose);
}

// ---- the states ------------------------------------------------------------------------------------

void CupChooseCaptainSceneV2::ChangeState(eCupCaptainState from, eCupCaptainState to) {
  TLComponentInstance* name = mComponents[CUP_CAPT_NAME];
  TLComponentInstance* chooser = mComponents[CUP_CAPT_CHOOSER];
  TLComponentInstance* portrait = mComponents[CUP_CAPT_PORTRAIT];
  TLComponentInstance* skChooser = mComponents[CUP_CAPT_SK_CHOOSER];
  TLComponentInstance* skPortrait = mComponents[CUP_CAPT_SK_PORTRAIT];
  if (from == CUP_STATE_CAPTAIN && to == CUP_STATE_SK) {
    // The sidekick page has to be active before UpdateSKName, which looks for the texts on the
    // active slide. The update by 0 s afterwards applies the new texts without moving the
    // animation.
    CaptSlide(name, kCaptSidekickPage);
    UpdateSKName();
    if (name != nullptr) name->Update(0.0f);
    CaptSlide(chooser, "OUT");
    // Done after the chooser has changed slides, so the table is rebuilt from the slide now
    // active.
    if (mCaptainGrid != nullptr) mCaptainGrid->RebuildInstanceTable();
    CaptShowHighlight(chooser, false);
    CaptSlide(skChooser, "IN");
    CaptShow(skChooser, true);
    if (mSKGrid != nullptr) {
      mSKGrid->RebindHighliteComponent(GRID_REBIND_HIGHLIGHT_NAME);
      mSKGrid->RebuildInstanceTable();
    }
    // One chooser leaves and the other comes in, hence both sounds; the ways to and from the ready
    // state move a single chooser and play one.
    CaptChooserSound(false);
    CaptChooserSound(true);
  } else if (from == CUP_STATE_CAPTAIN && to == CUP_STATE_READY) {
    // The way Derivev takes: no sidekick was chosen, so only the captain's portrait is shown.
    CaptSlide(chooser, "OUT");
    CaptShowHighlight(skChooser, false);
    CaptSlide(portrait, kCaptPortraitSlide);
    CaptShow(portrait, true);
    CaptShow(mPressAComponent, true);
    // Queues the pictures for the choice just made and resets the count, which makes the ready
    // state wait for them. Moving through the grids loads nothing.
    UpdateImages();
    SetTickerMessage(true);
    CaptChooserSound(false);
  } else if (from == CUP_STATE_SK && to == CUP_STATE_CAPTAIN) {
    CaptSlide(name, kCaptNamePage);
    CaptSlide(chooser, "SELECT");
    if (mCaptainGrid != nullptr) mCaptainGrid->RebuildInstanceTable();
    CaptShowHighlight(chooser, true);
    if (mCaptainGrid != nullptr) mCaptainGrid->RebindHighliteComponent(GRID_REBIND_HIGHLIGHT_NAME);
    // The sidekick chooser is hidden rather than slid out, as the captain chooser takes the screen
    // back.
    CaptShow(skChooser, false);
    CaptChooserSound(false);
    CaptChooserSound(true);
  } else if (from == CUP_STATE_SK && to == CUP_STATE_READY) {
    CaptSlide(skChooser, "OUT");
    CaptShowHighlight(skChooser, false);
    CaptSlide(portrait, kCaptPortraitSlide);
    CaptShow(portrait, true);
    CaptSlide(skPortrait, kCaptPortraitSlide);
    CaptShow(skPortrait, true);
    CaptShow(mPressAComponent, true);
    // As on the way from the captain choice, the wait for the pictures starts here.
    UpdateImages();
    SetTickerMessage(true);
    CaptChooserSound(false);
  } else if (from == CUP_STATE_READY && to == CUP_STATE_CAPTAIN) {
    CaptSlide(chooser, "SELECT");
    CaptShowHighlight(skChooser, true);
    CaptShow(portrait, false);
    CaptShow(mPressAComponent, false);
    if (mCaptainGrid != nullptr) mCaptainGrid->RebindHighliteComponent(GRID_REBIND_HIGHLIGHT_NAME);
    SetTickerMessage(false);
    CaptChooserSound(true);
  } else if (from == CUP_STATE_READY && to == CUP_STATE_SK) {
    CaptSlide(skChooser, "SELECT");
    CaptShowHighlight(skChooser, true);
    if (mSKGrid != nullptr) {
      mSKGrid->RebindHighliteComponent(GRID_REBIND_HIGHLIGHT_NAME);
      mSKGrid->RebuildInstanceTable();
    }
    // Both portraits are hidden, whereas the way back to the captain hides just the captain's, the
    // only one Derivev showed.
    CaptShow(portrait, false);
    CaptShow(skPortrait, false);
    CaptShow(mPressAComponent, false);
    SetTickerMessage(false);
    CaptChooserSound(true);
  }
  // Set last, for all pairs. The handlers pass mState as the old state, so they need not keep
  // track of it.
  mState = to;
}

void CupChooseCaptainSceneV2::Update(float dt) {
  BaseSceneHandler::Update(dt);
  // Comes before the early returns below, so loading goes on while the input is held back.
  for (int i = 0; i < CUP_CAPT_NUM_IMAGES; ++i) {
    AsyncImage* image = *Image(i);
    if (image == nullptr) continue;
    AsyncImageAdvance(image);
    // A picture stops being awaited as soon as its load is no longer under way, whatever the
    // outcome. Clearing the flag makes each picture count once per request.
    if (mImageAwaited[i] && image->mLoadState != AsyncImage::LS_ISSUED_LOAD) {
      mImageAwaited[i] = false;
      ++mNumImagesLoaded;
    }
  }
  if (m_pFEPresentation == nullptr) return;
  if (mTicker != nullptr && m_pFEPresentation->m_fCurrentTime >= CUP_CAPT_TICKER_START) mTicker->Update(dt);
  if (mCaptainGrid != nullptr) mCaptainGrid->ApplyDerivevRule();
  // Holds back input, not loading or the ticker. The frame that uses up the delay still returns:
  // with 0.03 s left and frames of 0.02 s, two frames are skipped and the third reads the pad.
  if (mAnimationDelay > 0.0f) {
    mAnimationDelay -= dt;
    return;
  }
  if (g_pFEInput == nullptr) return;
  switch (mState) {
    case CUP_STATE_CAPTAIN: UpdateCaptainState(); break;
    case CUP_STATE_SK: UpdateSidekickState(); break;
    case CUP_STATE_READY: UpdateReadyState(); break;
  }
}

void CupChooseCaptainSceneV2::UpdateCaptainState() {
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kCaptButtonA, false)) {
    // A regular captain goes on to the sidekicks. Derivev goes straight to the ready state, and
    // only once unlocked.
    if (mCurrentCaptain != TEAM_DERIVEV) {
      ChangeState(mState, CUP_STATE_SK);
      CaptStayAccept();
    } else if (CaptSuperTeamUnlocked()) {
      ChangeState(mState, CUP_STATE_READY);
      CaptStayAccept();
    } else {
      // A locked Derivev stays on this choice, and the return skips the captain's name being
      // spoken.
      CaptSound("sfx_deny");
      return;
    }
#if TZ_RELEASE
    FECharacterSound::PlayCaptainName(mCurrentCaptain);
#endif
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kCaptButtonB, false)) {
    GameSceneManager* scenes = GameSceneManager::s_pInstance;
    if (scenes != nullptr)
      scenes->Push(mIsSuperCup ? SCENE_CUP_OPTIONS_INITIAL_SUPER : SCENE_CUP_OPTIONS_INITIAL_CUP, SCREEN_NOTHING, true);
    CaptSound("sfx_back");
    return;
  }
  if (mCaptainGrid == nullptr) return;
  mCaptainGrid->Update(FE_ALL_PADS);
  // The name panel is restarted only when the selection moved; doing it each frame would keep its
  // slide at the start.
  if (!mCaptainGrid->mHasChangedSinceLastUpdate) return;
  // Stored before UpdateCaptainName, which reads the member and not the grid.
  mCurrentCaptain = mCaptainGrid->GetSelectedItem();
  CaptSlide(mComponents[CUP_CAPT_NAME], kCaptNamePage);
  UpdateCaptainName();
  if (mComponents[CUP_CAPT_NAME] != nullptr) mComponents[CUP_CAPT_NAME]->Update(0.0f);
#if TZ_RELEASE
  FECharacterSound::PlayCaptainSlideIn(mCurrentCaptain);
#endif
}

void CupChooseCaptainSceneV2::UpdateSidekickState() {
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kCaptButtonA, false)) {
    // No lock check is needed here, since UpdateCaptainState sends Derivev past this state.
    ChangeState(mState, CUP_STATE_READY);
    CaptStayAccept();
#if TZ_RELEASE
    FECharacterSound::PlaySidekickName(mCurrentSK);
#endif
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kCaptButtonB, false)) {
    ChangeState(mState, CUP_STATE_CAPTAIN);
    CaptStayBack();
    return;
  }
  if (mSKGrid == nullptr) return;
  mSKGrid->Update(FE_ALL_PADS);
  if (!mSKGrid->mHasChangedSinceLastUpdate) return;
  // Same order as for the captain: store the choice, make the page active, then fill in its texts.
  mCurrentSK = mSKGrid->GetSelectedItem();
  CaptSlide(mComponents[CUP_CAPT_NAME], kCaptSidekickPage);
  UpdateSKName();
  if (mComponents[CUP_CAPT_NAME] != nullptr) mComponents[CUP_CAPT_NAME]->Update(0.0f);
}

void CupChooseCaptainSceneV2::UpdateReadyState() {
  // Until the pictures are in, the return below holds back both A and B, so the user can neither
  // confirm nor go back during the load.
  if (mNumImagesLoaded < CUP_CAPT_NUM_IMAGES) {
    // The portraits wait at the start of their slide-in.
    for (TLComponentInstance* portrait : {mComponents[CUP_CAPT_PORTRAIT], mComponents[CUP_CAPT_SK_PORTRAIT]}) {
      TLSlide* slide = CaptSlideOf(portrait);
      if (slide == nullptr) continue;
      // Setting the slide that is already active starts it again, and the update by 0 s shows its
      // first moment. Repeated each frame, this lets the slide-in begin only when the pictures are
      // there.
      portrait->SetActiveSlide(slide);
      portrait->Update(0.0f);
    }
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kCaptButtonA, false)) {
    Confirm();
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kCaptButtonB, false)) {
    // Goes back the way the state was reached: Derivev came from the captain choice, the others
    // from the sidekicks.
    ChangeState(mState, mCurrentCaptain == TEAM_DERIVEV ? CUP_STATE_CAPTAIN : CUP_STATE_SK);
    CaptStayBack();
  }
}

void CupChooseCaptainSceneV2::Confirm() {
  GameInfoManager* info = CaptInfo();
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  // Checked before any change, so the cup is not left half set up when a manager is missing.
  if (info == nullptr || scenes == nullptr) return;
  // The choice is stored and the schedule built before the standings are pushed, so that scene
  // opens on a cup already set up.
  info->SetUserSelectedCupTeam(mCurrentCaptain);
  info->SetUserSelectedCupSidekick(mCurrentSK);
  CreateLineup();
  info->IncreaseRoundNumber();
  info->SetResultsOfLastUserGame(RESULT_CUP_START);
  scenes->Pop();
  scenes->Push(mIsSuperCup ? SCENE_SUPER_CUP_STANDINGS : SCENE_CUP_STANDINGS, SCREEN_FORWARD, false);
  // With saving enabled, the save scene goes on top of the standings and is told to save by
  // itself, so the new cup is written before the user sees them.
  if (SaveLoadScene::IsIOEnabled()) {
    BaseSceneHandler* save = scenes->Push(SCENE_SAVE, SCREEN_NOTHING, false);
    if (save != nullptr) static_cast<SaveLoadScene*>(save)->mIsAutoSaving = true;
  }
  CaptSound("sfx_accept");
}

void CupChooseCaptainSceneV2::CreateLineup() {
  GameInfoManager* info = CaptInfo();
  if (info == nullptr) return;
  const int n = info->GetNumPlayingTeams();
  // The arrays below have GAMEINFO_MAX_CUP_TEAMS places, and the draw needs at least one team. Any
  // other number leaves the schedule as it was.
  if (n <= 0 || n > GAMEINFO_MAX_CUP_TEAMS) return;
  eTeamID teams[GAMEINFO_MAX_CUP_TEAMS];
  eSidekickID sidekicks[GAMEINFO_MAX_CUP_TEAMS];
  // Free places must hold TEAM_INVALID before the draw, because the check for taken teams reads
  // all n places, including those not yet filled.
  for (int i = 0; i < GAMEINFO_MAX_CUP_TEAMS; ++i) {
    teams[i] = TEAM_INVALID;
    sidekicks[i] = SK_INVALID;
  }
  // The user gets a random place, so the position in the schedule differs from cup to cup. It is
  // filled first, which keeps the user's captain from being drawn for an opponent.
  const int user = static_cast<int>(tzRandom(u32(n), &tzDefaultSeed));
  teams[user] = mCurrentCaptain;
  sidekicks[user] = mCurrentSK;
  for (int i = 0; i < n; ++i) {
    if (i == user) continue;
    eTeamID team = TEAM_INVALID;
    // Draws again until the team is not in the field yet. This ends only while a regular captain
    // is free: a regular captain of the user's leaves seven for the opponents, enough for a field
    // of eight, and Derivev leaves all eight.
    for (bool taken = true; taken;) {
      team = static_cast<eTeamID>(tzRandom(kCaptRegularTeams, &tzDefaultSeed));
      taken = false;
      for (int k = 0; k < n; ++k) taken = taken || teams[k] == team;
    }
    teams[i] = team;
    // Sidekicks are drawn without such a check, so several teams may have the same one.
    sidekicks[i] = static_cast<eSidekickID>(tzRandom(kCaptSidekicks, &tzDefaultSeed));
  }
  // Both arrays go in together, with the same index meaning the same team; places from n on still
  // hold the invalid values.
  info->SetupRoundRobinSchedule(teams, sidekicks);
}
