// The cup trophy scene.
#include "global/src/fe/cup/cuptrophyscene.h"

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/cup/choosecupscene.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaytext.h"

#if TZ_RELEASE
// Fills a page for one trophy from the profile's Spoil for that cup, and moves through its records
// or on to other trophies. SceneCreated builds everything from mTrophy, so Browse only has to
// change mTrophy, switch the slide and build again. mScrollOffset and mRow together pick the
// highlighted record; Update moves them and SetHistory redraws the rows from them. A new trophy
// accepts only the way forward: HandleUnlockedTriggers shows one pop-up per call and is called
// back by it until the trigger mask is empty. mTrophy must be valid before the page is built, or
// SceneCreated leaves it unfilled.
const char* const TROPHY_RECORD_ROW_NAMES[CUP_TROPHY_HISTORY_ROWS] = {"THE HISTORY", "THE HISTORY2", "THE HISTORY3"};
#else
const char* const TROPHY_RECORD_ROW_NAMES[CUP_TROPHY_HISTORY_ROWS] = {"THE HISTORY", "THE HISTORY2", "THE HISTORY3",
                                                                      "THE HISTORY4", "THE HISTORY5"};
#endif

// The index is the bit number in mUnlockedTriggers, and lower bits are announced first. With bits
// 0 and 3 set (mask 9) the Ruvva stadium comes up before the super cups, so moving an entry
// changes both the meaning of a bit and the order.
const ePopupMenu PopupMap[CUP_TROPHY_NUM_UNLOCKS] = {
    POPUP_UNLOCKED_RUVVA_STADIUM,   POPUP_UNLOCKED_POKKO_STADIUM,      POPUP_UNLOCKED_FORBIDDEN_STADIUM,
    POPUP_UNLOCKED_SUPER_CUPS,      POPUP_UNLOCKED_SUPER_TEAM,         POPUP_UNLOCKED_LEGEND_DIFFICULTY,
    POPUP_UNLOCKED_SUPER_STADIUM,   POPUP_UNLOCKED_ALL_STS,            POPUP_UNLOCKED_CHEAT_TILT,
    POPUP_UNLOCKED_CHEAT_INFINITE,  POPUP_UNLOCKED_FLOWER_CUP,         POPUP_UNLOCKED_STAR_CUP,
    POPUP_UNLOCKED_GORATH_CUP,      POPUP_UNLOCKED_CHEAT_GOALIE,
};

namespace {

constexpr int kTrophyButtonA = 0x100;
constexpr int kTrophyButtonB = 0x200;
constexpr const char* kTrophyLayer = "Layer";
// A list this long is scrolled with a highlight; a shorter one shows whole.
constexpr int kTrophyScrollRecords = CUP_TROPHY_HISTORY_ROWS + 1;
// Text ids held as hashes. The format with a place takes five arguments and the one without takes
// four; both begin with month, day, year and team.
constexpr u32 kNoHistory = 0x745863BCu;
constexpr u32 kHistoryWithPlace = 0x4EEF03CBu;
constexpr u32 kHistoryWithoutPlace = 0xB4B37E9Eu;
constexpr u32 kDerivevName = 0xFA6F322Bu;

GameInfoManager* TrophyInfo() { return GameInfoManager::s_pInstance; }

// K is the finder's type tag and has to agree with T. A null slide gives null, so callers can pass
// TrophyActive's result without checking it first.
template <typename T, u32 K>
T* TrophyFind(TLSlide* slide, const char* name) {
  return slide != nullptr ? FEFinder<T, K>::Find(slide, kTrophyLayer, name) : nullptr;
}

TLSlide* TrophyActive(FEPresentation* presentation) {
  return presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
}

// A number in two digits, a leading 0 below 10.
OverlayString TwoDigits(s32 value) {
  OverlayString text;
  // 7 becomes "0" followed by "7", while 12 is appended alone. A negative value gets no leading 0.
  if (value >= 0 && value < 10) text = OverlayNumber(0);
  text.AppendInPlace(OverlayNumber(value));
  return text;
}

}  // namespace

Spoil& CupTrophySpoil(eTrophyType trophy) {
  // Stands in when there is no profile or the trophy is out of range. It is shared and therefore
  // emptied on each such call, so nothing written through an earlier reference shows up later. In
  // the normal case the reference points into the profile itself, and a write through it changes
  // the profile.
  static Spoil none;
  GameInfoManager* info = TrophyInfo();
  if (info == nullptr || trophy < TROPHY_MUSHROOM_CUP || trophy >= NUM_BATTLE_TROPHIES) {
    none = Spoil();
    return none;
  }
  return info->mUserInfo.mSpoils[trophy];
}

// ---- construction ------------------------------------------------------------------------

CupTrophyScene::CupTrophyScene() { mAsyncTrophy = AsyncImageCreate(CUP_TROPHY_BUNDLE, nullptr); }

CupTrophyScene::~CupTrophyScene() { delete mAsyncTrophy; }

#if TZ_RELEASE
void CupTrophyScene::CreateTrophyScene(eTrophyType trophy, ButtonComponent::ButtonState buttons, bool isNew) {
  mTrophy = trophy;
  mIsNew = isNew;
  mCreated = true;
  if (!isNew) {
    // The trophy's place in the enum decides the group: everything from TROPHY_SUPER_MUSHROOM_CUP
    // up browses the super cups. A new trophy leaves the range alone, because Update does not
    // browse then.
    const bool super = trophy >= TROPHY_SUPER_MUSHROOM_CUP;
    mFirstTrophy = super ? TROPHY_SUPER_MUSHROOM_CUP : TROPHY_MUSHROOM_CUP;
    mLastTrophy = super ? TROPHY_SUPER_GORATH_CUP : TROPHY_GORATH_CUP;
  }
  mButtonState = buttons;
}
#endif

// ---- the page ------------------------------------------------------------------------------

void CupTrophyScene::SceneCreated() {
  // Both go back to the top before anything is drawn, since another trophy may have fewer records
  // than the old position needs.
  mScrollOffset = 0;
  mRow = 0;
  TLSlide* slide = TrophyActive(m_pFEPresentation);
  // The trophy indexes the name and texture tables below, so INVALID_TROPHY must not get past
  // here.
  if (slide == nullptr || mTrophy < TROPHY_MUSHROOM_CUP || mTrophy >= NUM_BATTLE_TROPHIES) return;
  Spoil& spoil = CupTrophySpoil(mTrophy);
  OverlayShowStringId(TrophyFind<TLTextInstance, TLAT_TEXT>(slide, CUP_TROPHY_TEXT_NAME), TrophyTypeToStringName[mTrophy]);

  TLImageInstance* trophy = TrophyFind<TLImageInstance, TLAT_IMAGE>(slide, CUP_TROPHY_IMAGE_NAME);
  if (mAsyncTrophy != nullptr) {
    // The image was looked up on the slide now active. Browsing changes the slide, so the loader
    // is pointed at the current instance on each build.
    mAsyncTrophy->mImageInstance = trophy;
    // A read under way is left to finish (QueueLoad ignores the request).
    mAsyncTrophy->QueueLoad(TROPHY_TEXTURE_FILENAMES[mTrophy], mDoBlockLoad);
  }
  // Only the first filled page passes true to QueueLoad; pages built by browsing pass false. The
  // early return above leaves the flag as it was.
  mDoBlockLoad = false;

  TLComponentInstance* arrows2 = TrophyFind<TLComponentInstance, TLAT_COMPONENT>(slide, "ARROWS2");
  // Shown from one record more than there are rows: 4 in the release build, 6 otherwise.
  // SetHistory then decides on the up and down arrows inside it.
  if (arrows2 != nullptr) arrows2->m_bVisible = spoil.mNumRecords >= kTrophyScrollRecords ? 1 : 0;
  GameInfoManager* info = TrophyInfo();
  if (mIsNew) {
    // These arrows go away for a new trophy because Update ignores left and right in that case.
    TLComponentInstance* arrows = TrophyFind<TLComponentInstance, TLAT_COMPONENT>(slide, "ARROWS");
    if (arrows != nullptr) arrows->m_bVisible = 0;
    if (info != nullptr) info->mDisplayTrophy[0] = false;
  }
  if (trophy != nullptr) {
    // A trophy already won must drop the colour override, as an earlier page on the same slide may
    // have blackened this image.
    if (info != nullptr && info->HasTrophy(mTrophy))
      trophy->m_overloadFlags &= ~TL_OVERLOAD_COLOUR;
    else
      trophy->SetAssetColour(TROPHY_BLACK_CUP);
  }

  SetWinLossRecord(spoil);
  SetHistory(spoil);

  TLComponentInstance* buttons = TrophyFind<TLComponentInstance, TLAT_COMPONENT>(slide, "buttons");
#if TZ_RELEASE
  mButtons.mButtonInstance = buttons;
  mButtons.SetState(mButtonState);
#else
  // Without the button component the legend is chosen by slide name; a state with no name leaves
  // the legend as it is.
  const char* legend = ButtonComponent::SlideName(mButtonState);
  if (buttons != nullptr && legend != nullptr) buttons->SetActiveSlide(legend);
#endif

  const OverlayString won = Format(OverlayLocString(tzStringLowerHash("SPOILS_TIMES_WON")), OverlayNumber(spoil.mNumCupWins));
  OverlayCopyText(mWonBuffer, CUP_TROPHY_BUFFER_LENGTH, won);
  OverlayShowText(TrophyFind<TLTextInstance, TLAT_TEXT>(slide, CUP_TOTAL_TEXT_NAME), mWonBuffer);

  PlaySceneSound("sfx_text_fly_left");
  PlaySceneSound("sfx_text_fly_right");
}

void CupTrophyScene::SetWinLossRecord(Spoil& spoil) {
  // Wins go in first and losses second. The buffer and the text instance are named after a first
  // win, but this record is what they carry.
  const OverlayString record = Format(OverlayLocString(tzStringLowerHash("SPOILS_WINLOSS")),
                                      OverlayNumber(spoil.mNumWins), OverlayNumber(spoil.mNumLosses));
  OverlayCopyText(mFirstWinBuffer, CUP_TROPHY_BUFFER_LENGTH, record);
  OverlayShowText(TrophyFind<TLTextInstance, TLAT_TEXT>(TrophyActive(m_pFEPresentation), CUP_FIRST_TEXT_NAME),
                  mFirstWinBuffer);
}

// Draws a window onto the records: row k shows record k + mScrollOffset. It runs on each build and
// after each up or down press, and works out every row it finds afresh from the two positions.
void CupTrophyScene::SetHistory(Spoil& spoil) {
  TLComponentInstance* history =
      TrophyFind<TLComponentInstance, TLAT_COMPONENT>(TrophyActive(m_pFEPresentation), "HISTORY");
  TLSlide* rows = history != nullptr ? history->GetActiveSlide() : nullptr;
  // The load check keeps both within the history and the place names.
  const int n = spoil.mNumRecords <= SPOIL_MAX_RECORDS ? spoil.mNumRecords : SPOIL_MAX_RECORDS;
  TZ_ASSERT(spoil.mNumRecords <= SPOIL_MAX_RECORDS);
  for (int k = 0; k < CUP_TROPHY_HISTORY_ROWS; ++k) {
    TLTextInstance* text = rows != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(rows, TROPHY_RECORD_ROW_NAMES[k]) : nullptr;
    if (text == nullptr) continue;
    // A list that fits on the page has no highlight, because there is nothing to move through. An
    // empty list lights row 0, which carries the no-history message.
    const bool lit = k == mRow && (n == 0 || n >= kTrophyScrollRecords);
    text->SetAssetColour(lit ? SPOILS_COLOUR_HIGHLIGHT : SPOILS_COLOUR_NORMAL);
    const int i = k + mScrollOffset;
    // Only the top row gets the message; with n at 0 the other rows fail the next check and are
    // hidden.
    if (i == 0 && n == 0) {
      text->m_bVisible = 1;
      OverlayShowStringId(text, kNoHistory);
      continue;
    }
    // Rows without a record are hidden: with two records, row 2 disappears.
    if (k >= n || i >= n) {
      text->m_bVisible = 0;
      continue;
    }
    text->m_bVisible = 1;
    const CupRecord& record = spoil.mCupHistory[i];
    const OverlayString day = TwoDigits(record.mDate.mday);
    // The stored month counts from 0, so 0 is shown as "01" and 11 as "12". Day and year are used
    // as stored.
    const OverlayString month = TwoDigits(record.mDate.mon + 1);
    const OverlayString year = OverlayNumber(record.mDate.year);
    // TEAM_DERIVEV takes its name from its own text id instead of going through GetLOCTeamName.
    const OverlayString team = OverlayLocString(record.mTeam == TEAM_DERIVEV ? kDerivevName : GetLOCTeamName(record.mTeam));
    OverlayString row;
    // CUP_PLACE_KNOCKED_OUT is not a rank and must not reach RankToRankString, hence the shorter
    // format.
    if (record.mPlace == CUP_PLACE_KNOCKED_OUT) {
      row = Format(OverlayLocString(kHistoryWithoutPlace), month, day, year, team);
    } else {
      TZ_ASSERT(record.mPlace >= 0 && record.mPlace < FE_NUM_RANK_NAMES);
      // Keeps the table index in range where the assert does not stop the program; a bad place is
      // then shown as rank 0.
      const int place = record.mPlace >= 0 && record.mPlace < FE_NUM_RANK_NAMES ? record.mPlace : 0;
      row = Format(OverlayLocString(kHistoryWithPlace), month, day, year, team, OverlayLocString(RankToRankString[place]));
    }
    OverlayCopyText(mRecordBuffer[k], CUP_TROPHY_BUFFER_LENGTH, row);
    OverlayShowText(text, mRecordBuffer[k]);
  }
  TLComponentInstance* arrows = TrophyFind<TLComponentInstance, TLAT_COMPONENT>(TrophyActive(m_pFEPresentation), "ARROWS2");
  TLSlide* arrowSlide = arrows != nullptr ? arrows->GetActiveSlide() : nullptr;
  // The rows are already written by now, so a page without arrows still shows its history.
  if (arrowSlide == nullptr) return;
  TLImageInstance* down = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(arrowSlide, "arrow");
  TLImageInstance* up = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(arrowSlide, "arrow2");
  // Down shows while the highlighted record is not the last. With n = 5, offset 2 and row 1 the
  // record is 3, below 4, so it shows; on row 2 the record is 4 and it goes. With no records both
  // arrows are hidden.
  if (down != nullptr) down->m_bVisible = mScrollOffset + mRow < n - 1 ? 1 : 0;
  if (up != nullptr) up->m_bVisible = mScrollOffset + mRow >= 1 ? 1 : 0;
}

// ---- the unlocks ---------------------------------------------------------------------------

void CupTrophyScene::HandleUnlockedTriggers() {
  GameInfoManager* info = TrophyInfo();
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  if (info == nullptr || scenes == nullptr) return;
  // One bit is handled per call. Mask 9 pushes the pop-up of bit 0 and leaves 8; the callback
  // comes back here, pushes that of bit 3 and leaves 0; the next call finds nothing and goes on to
  // the bragging rights.
  for (int m = 0; m < CUP_TROPHY_NUM_UNLOCKS; ++m) {
    if ((info->mUnlockedTriggers & (1u << m)) == 0) continue;
    // The pop-up's callback is bound to this scene, so the scene has to stay alive beneath it.
    BaseSceneHandler* popup = scenes->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false);
    if (popup != nullptr)
      static_cast<FEPopupMenu*>(popup)->Create(
          PopupMap[m], FEPopupMenu::Callback(Bind<void>(MemFun(&CupTrophyScene::HandleUnlockedTriggers), this)));
    info->mUnlockedTriggers &= ~(1u << m);
    return;
  }
  // Bits past the table announce nothing.
  info->mUnlockedTriggers = 0;
  scenes->Push(SCENE_CUP_BRAG, SCREEN_NOTHING, true);
}

// ---- the frame ---------------------------------------------------------------------------

bool CupTrophyScene::ActiveSlidePlaying() const {
  const TLSlide* slide = TrophyActive(m_pFEPresentation);
  // A slide starting at 1.0 and lasting 0.5 counts as playing until the time reaches 1.5. Having
  // no slide counts as not playing.
  return slide != nullptr && m_pFEPresentation->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration;
}

// The picture's loading is advanced before any return, so it goes on while the slide animates and
// input is held back. The tests below form one else-if chain, so at most one action is taken per
// frame.
void CupTrophyScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  AsyncImageAdvance(mAsyncTrophy);
  if (m_pFEPresentation == nullptr) return;
#if TZ_RELEASE
  mButtons.CentreButtons();
#endif
  // A button works only if the legend offers it: A for a new trophy, B for a browsed one.
  const bool takesA = ButtonComponent::TakesA(mButtonState);
  const bool takesB = ButtonComponent::TakesB(mButtonState);
  if (ActiveSlidePlaying() || g_pFEInput == nullptr) return;
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  const int n = CupTrophySpoil(mTrophy).mNumRecords;
  if (mIsNew && takesA && g_pFEInput->JustPressed(FE_ALL_PADS, kTrophyButtonA, false)) {
    GameInfoManager* info = TrophyInfo();
    if (info != nullptr && info->mUnlockedTriggers != 0)
      HandleUnlockedTriggers();
    else if (scenes != nullptr)
      scenes->Push(SCENE_CUP_BRAG, SCREEN_FORWARD, true);
    PlaySceneSound("sfx_accept");
  } else if (!mIsNew && takesB && g_pFEInput->JustPressed(FE_ALL_PADS, kTrophyButtonB, false)) {
    if (scenes != nullptr) scenes->Push(SCENE_TROPHY_ROOM, SCREEN_BACK, true);
    PlaySceneSound("sfx_back");
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_DOWN, true) && n >= kTrophyScrollRecords) {
    bool moved = true;
    // The highlight moves down the rows first, then the list scrolls under it. With 5 records in 3
    // rows, row and offset go (0,0), (1,0), (2,0), (2,1), (2,2), and a further press moves
    // nothing.
    if (mRow < CUP_TROPHY_HISTORY_ROWS - 1 && mRow < n - 1)
      ++mRow;
    else if (mScrollOffset < n - CUP_TROPHY_HISTORY_ROWS)
      ++mScrollOffset;
    else
      moved = false;
    SetHistory(CupTrophySpoil(mTrophy));
#if TZ_RELEASE
    PlaySceneSound(moved ? "sfx_option_scroll_down" : "sfx_deny");
#else
    (void)moved;
    PlaySceneSound("sfx_option_scroll_down");
#endif
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_UP, true) && n >= kTrophyScrollRecords) {
    bool moved = true;
    // The mirror of going down: the highlight climbs to the top row before the offset shrinks.
    if (mRow >= 1)
      --mRow;
    else if (mScrollOffset >= 1)
      --mScrollOffset;
    else
      moved = false;
    SetHistory(CupTrophySpoil(mTrophy));
#if TZ_RELEASE
    PlaySceneSound(moved ? "sfx_option_scroll_up" : "sfx_deny");
#else
    (void)moved;
    PlaySceneSound("sfx_option_scroll_up");
#endif
  } else if (!mIsNew && g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_RIGHT, true)) {
    Browse(+1);
  } else if (!mIsNew && g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_LEFT, true)) {
    Browse(-1);
  }
}

// Wraps at both ends of the range from mFirstTrophy to mLastTrophy. The slide is switched before
// SceneCreated runs, because that looks up its instances on the active slide.
void CupTrophyScene::Browse(int step) {
  if (step > 0)
    mTrophy = mTrophy >= mLastTrophy ? mFirstTrophy : static_cast<eTrophyType>(mTrophy + 1);
  else
    mTrophy = mTrophy <= mFirstTrophy ? mLastTrophy : static_cast<eTrophyType>(mTrophy - 1);
#if TZ_RELEASE
  ChangeSlides();
  PlaySceneSound(step > 0 ? "sfx_cup_toggle_right" : "sfx_cup_toggle_left");
#else
  m_pFEPresentation->SetActiveSlide(CUP_TROPHY_CHANGE_SLIDE);
  m_pFEPresentation->Update(0.0f);
  SceneCreated();
  PlaySceneSound(step > 0 ? "sfx_option_scroll_right" : "sfx_option_scroll_left");
#endif
}

#if TZ_RELEASE
void CupTrophyScene::ChangeSlides() {
  // The star is read before the switch and looked up again after it, since the new active slide
  // has its own lookup.
  TLComponentInstance* star =
      TrophyFind<TLComponentInstance, TLAT_COMPONENT>(TrophyActive(m_pFEPresentation), "star rotation");
  const f32 starTime = star != nullptr ? star->m_fCurrentTime : 0.0f;
  m_pFEPresentation->SetActiveSlide(CUP_TROPHY_CHANGE_SLIDE);
  m_pFEPresentation->Update(0.0f);
  star = TrophyFind<TLComponentInstance, TLAT_COMPONENT>(TrophyActive(m_pFEPresentation), "star rotation");
  if (star != nullptr) {
    // Starting from 0 and updating by the saved time brings the star to the same moment: saved at
    // 2.5, it is advanced by 2.5.
    star->m_fCurrentTime = 0.0f;
    star->Update(starTime);
  }
  SceneCreated();
}
#endif
