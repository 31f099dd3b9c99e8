/*
 * Shows the match statistics as a table with one column per team and handles the ways out of it.
 * The constructor copies the totals, SceneCreated sets up the page menu and the button prompts,
 * and the first Update fills the table. From then on Update turns button presses into Page, Accept
 * or Back. The context and mButtonState together decide which button leaves the overlay.
 */
#include "global/src/fe/overlay/summaryoverlay.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/fe/feslidemenu.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/main/gameclock.h"

const char* const SUMMARY_SLIDE_NAME = "SUMMARY";
const char* const SUMMARY_COL_NAMES[4] = {"numeric_column_sm", "numeric_column_sm2", "numeric_column_sm3",
                                          "numeric_column_sm4"};
const char* const SUMMARY_ROW_NAMES[SUMMARY_ROWS] = {"LINE_0", "LINE_1", "LINE_2", "LINE_3", "LINE_4", "LINE_5"};

namespace {

constexpr const char* kSummarySlide = "Slide1";
constexpr const char* kSummaryLayer = "layer";
constexpr const char* kSummaryPages = "summary";
constexpr const char* kSummaryButtons = "buttons";
constexpr u32 LOC_SUMMARY_TITLE_ENDGAME = 0xC6C81979u;
constexpr u32 LOC_SUMMARY_TITLE_PAUSE = 0x776AF58Au;

bool SummaryJustPressed(eFEINPUT_PAD pad, int button) { return g_pFEInput != nullptr && g_pFEInput->JustPressed(pad, button, false); }

bool SummaryProcessingMenuInput() { return FrontEnd::m_feStateCurrent == eFE_PROCESS_MENU_INPUT; }

// Null for a state without a prompt slide, such as BS_INVALID; SceneCreated then leaves the
// component's slide as it is.
const char* SummaryPromptSlide(SummaryOverlay::ButtonState state) {
  switch (state) {
    case SummaryOverlay::BS_A_AND_B: return "a and b";
    case SummaryOverlay::BS_A_ONLY: return "a";
    case SummaryOverlay::BS_B_ONLY: return "b";
    case SummaryOverlay::BS_SPECIAL_CHOOSE_CAPTAINS_SIDE_SELECT: return "a b y";
    default: return nullptr;
  }
}

void SummaryPlaySound(const char* name) {
#if TZ_RELEASE
  FEAudio::PlayAnimAudioEvent(name, false);
#else
  FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name));
#endif
}

// Searches the slide that is active now, so the result belongs to that slide and is looked up
// again on each call.
TLComponentInstance* SummaryButtons(FEPresentation* presentation) {
  if (presentation == nullptr || presentation->m_pActiveSlide == nullptr) return nullptr;
  return FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(presentation->m_pActiveSlide, kSummaryLayer, kSummaryButtons);
}

// A text of a team column: the column is a component, so its texts are on the
// component's active slide (a column authored as a group holds them itself).
TLTextInstance* SummaryColumnText(TLSlide* page, const char* column, const char* name) {
  TLInstance* found = FEFinder<TLInstance, TLAT_LAYER>::Find(page, column);
  if (found == nullptr) return nullptr;
  // The type test must come before the cast: the search returns a plain instance, and only a
  // component has an active slide to descend into.
  if (found->type == TLAT_COMPONENT) {
    TLSlide* slide = static_cast<TLComponentInstance*>(found)->GetActiveSlide();
    return slide != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, name) : nullptr;
  }
  return FEFinder<TLTextInstance, TLAT_TEXT>::Find(found, name);
}

}  // namespace

SummaryOverlay::SummaryOverlay(eSummaryContext context)
    : BaseOverlayHandler(POSITION_ALL, OVERLAY_VISIBLE_ALWAYS), mContext(context) {
  if (StatsTracker* stats = StatsTracker::s_pInstance) {
    for (int side = 0; side < 2; ++side) {
      mCurrentPlayerStats[side] = stats->mCurrentTeamStats[side].mPlayerTotalStats;
      mCumulativePlayerStats[side] = stats->mCumulativeTeamStats[side].mPlayerTotalStats;
    }
  }
  // The text buffers have no initialisers, so each gets a terminator here and reads as an empty
  // string until it is filled.
  for (auto& column : mBuffersColBySide)
    for (auto& cell : column) cell[0] = 0;
  for (auto& column : mBuffersColByUser)
    for (auto& cell : column) cell[0] = 0;
  mTitleBuffer[0] = 0;
}

SummaryOverlay::~SummaryOverlay() { delete mSlideMenu; }

void SummaryOverlay::SceneCreated() {
  auto* pages = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_pFEPresentation, kSummarySlide, kSummaryLayer, kSummaryPages);
  // Without the component mSlideMenu stays null, and Page then does nothing.
  if (pages != nullptr) {
    mSlideMenu = new FESlideMenu(pages);
    mSlideMenu->AddMenuItem(SUMMARY_SLIDE_NAME);
    mSlideMenu->m_doWrapAround = true;
  }
  const char* prompt = SummaryPromptSlide(mButtonState);
  TLComponentInstance* buttons = SummaryButtons(m_pFEPresentation);
  if (prompt != nullptr && buttons != nullptr) buttons->SetActiveSlide(prompt);
}

void SummaryOverlay::DisplayMatchSummary(eSummaryType type) {
  if (type != SUMMARY_MATCH) return;
  auto* pages = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_pFEPresentation, kSummarySlide, kSummaryLayer, kSummaryPages);
  TLSlide* page = pages != nullptr ? pages->GetActiveSlide() : nullptr;
  if (page == nullptr) return;
  OverlayShowStringId(FEFinder<TLTextInstance, TLAT_TEXT>::Find(page, "Title"),
                      mContext == ENDGAME ? LOC_SUMMARY_TITLE_ENDGAME : LOC_SUMMARY_TITLE_PAUSE);
  for (int side = 0; side < 2; ++side) {
    const PlayerStats& stats = mCurrentPlayerStats[side];
    OverlayShowStringId(SummaryColumnText(page, SUMMARY_COL_NAMES[side], "TEAM"),
                        GetLOCTeamName(stats.mRecordType.mTeamID));
    // The order here must match SUMMARY_ROW_NAMES: goals go to LINE_0 and perfect passes to
    // LINE_5. A new row needs an entry in both lists and a larger SUMMARY_ROWS.
    const s32 rows[SUMMARY_ROWS] = {stats.mNumGoalsFor, stats.mNumShotsOnGoal,  stats.mNumHitsMade,
                                    stats.mNumSteals,   stats.mNumSTSAttempts, stats.mNumPerfectPasses};
    for (int row = 0; row < SUMMARY_ROWS; ++row) {
      // Every cell has its own buffer inside the overlay, so the pointer handed to the text
      // instance stays valid as long as the overlay lives.
      unsigned short* cell = mBuffersColBySide[side][row];
      OverlayCopyText(cell, SUMMARY_CELL_LENGTH, OverlayNumber(rows[row]));
      OverlayShowText(SummaryColumnText(page, SUMMARY_COL_NAMES[side], SUMMARY_ROW_NAMES[row]), cell);
    }
  }
}

// Moves the slide menu and the summary index together, then refills the table for the page
// reached.
void SummaryOverlay::Page(bool forward) {
  if (mSlideMenu == nullptr) return;
  if (!(forward ? mSlideMenu->NextItem() : mSlideMenu->PrevItem())) {
    // A single page cannot move: it is shown again.
    if (mSlideMenu->m_size > 1) return;
  }
  mCurrentSummaryIndex += forward ? 1 : -1;
  // The index wraps by hand: back from 0 gives -1 and becomes 3, forward from 3 gives 4 and
  // becomes 0. All four entries of summaryOrder are SUMMARY_MATCH, so the same table is drawn
  // whichever is reached.
  if (mCurrentSummaryIndex < 0) mCurrentSummaryIndex = SUMMARY_PAGES - 1;
  if (mCurrentSummaryIndex >= SUMMARY_PAGES) mCurrentSummaryIndex = 0;
  DisplayMatchSummary(summaryOrder[mCurrentSummaryIndex]);
}

// A friendly match replaces the summary with the post-game menu; any other mode asks the task
// manager for the front end. Nothing after the push touches this overlay's members.
void SummaryOverlay::Accept() {
  OverlayManager* overlays = OverlayManager::s_pInstance;
  if (OverlayGameMode() == GM_FRIENDLY) {
    if (overlays != nullptr) overlays->Push(IGSCENE_PAUSE_POST_GAME, SCREEN_FORWARD, true);
    FrontEnd::EnterMenuState(FrontEnd::MET_END);
  } else {
    glxSwapSetBlack();
    // The lock is cleared only when the current state is the paused one, and before the next state
    // is requested.
    if (tzTaskManager* tasks = tzTaskManager::m_pInstance; tasks != nullptr && tasks->m_CurrState == GAMESTATE_PAUSED)
      tasks->m_Locked = 0;
    tzTaskManager::SetNextState(GAMESTATE_FRONT_END);
  }
  SummaryPlaySound("sfx_accept");
}

void SummaryOverlay::Back() {
  if (OverlayManager* overlays = OverlayManager::s_pInstance) overlays->Push(IGSCENE_PAUSE, SCREEN_BACK, true);
#if TZ_RELEASE
  SummaryPlaySound("sfx_back");
#endif
}

void SummaryOverlay::Update(float dt) {
  BaseOverlayHandler::Update(dt);
  // The first fill waits for the first Update; later fills come from Page.
  if (!mSummaryDisplayed) {
    DisplayMatchSummary(summaryOrder[mCurrentSummaryIndex]);
    mSummaryDisplayed = true;
  }
  // Once this overlay is due to be popped its input is ignored, so a further press cannot push a
  // second scene or change state again.
  if (FEIsPopQueuedFor(this)) return;

  // At the end of a match paging waits while the front end is processing menu input; from the
  // pause menu it is open at once.
  const bool pagingAllowed = mContext == PAUSE_SUMMARY || !SummaryProcessingMenuInput();
  if (pagingAllowed) {
    // When both are pressed in the same frame, L wins.
    if (SummaryJustPressed(m_controllingInput, OVERLAY_BUTTON_L))
      Page(false);
    else if (SummaryJustPressed(m_controllingInput, OVERLAY_BUTTON_R))
      Page(true);
  }

#if TZ_RELEASE
  // The prompts stay centred under the table.
  if (TLComponentInstance* buttons = SummaryButtons(m_pFEPresentation)) {
    const feVector3& at = buttons->GetPosition();
    buttons->SetAssetPosition(0.0f, at.y, at.z);
  }
#endif

  // BS_INVALID and the captain-select state accept neither button, so a pusher has to set
  // mButtonState for the overlay to react to A or B.
  const bool acceptsA = mButtonState == BS_A_AND_B || mButtonState == BS_A_ONLY;
  const bool acceptsB = mButtonState == BS_A_AND_B || mButtonState == BS_B_ONLY;
  // The context limits the exits further: under BS_A_AND_B the pause summary still ignores A, and
  // the end-of-match one ignores B. B is read from the controlling pad, while A is taken from any
  // pad.
  if (mContext == PAUSE_SUMMARY) {
    if (acceptsB && SummaryJustPressed(m_controllingInput, OVERLAY_BUTTON_B)) Back();
  } else if (acceptsA && !SummaryProcessingMenuInput() && SummaryJustPressed(FE_ALL_PADS, OVERLAY_BUTTON_A)) {
    Accept();
  }
}
