// The custom tournament's team set-up.
#include "global/src/fe/cup/tournteamsetupscene.h"

#include <cstdio>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/db/customtournament.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/cup/cupchoosecaptainscene.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/gridcomponents.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/fe/scrolltext.h"
#include "sdk/os/os.h"

// Runs the team set-up screen as a small state machine around mTeamData, the one record of the
// choices made so far. Update waits in STATE_IN for the opening slide to finish, then runs
// SceneCreated again to build the menu, grids and ticker. From then on each frame goes to the
// handler of the current state, and ChangeState swaps the visible panels as the player moves
// between rows, captains and sidekicks. The handlers edit the team at mCurrentRow, which must stay
// equal to mRowOffset plus the menu's index. Proceed finally hands the teams to GameInfoManager
// and opens the standings.
const u32 TOURN_CAPTAIN_DESCRIPTIONS[9] = {
    tzStringLowerHash("CUP_ATTR_FENNET"),  tzStringLowerHash("CUP_ATTR_HULGAR"),  tzStringLowerHash("CUP_ATTR_BELMO"),
    tzStringLowerHash("CUP_ATTR_VANTOR"),  tzStringLowerHash("CUP_ATTR_QUERRA"),  tzStringLowerHash("CUP_ATTR_SKELVIN"),
    tzStringLowerHash("CUP_ATTR_GRUMBO"),  tzStringLowerHash("CUP_ATTR_POKKO"),   tzStringLowerHash("CUP_ATTR_DERIVEV"),
};

namespace {

constexpr int kSetupButtonA = 0x100;
constexpr int kSetupButtonB = 0x200;
constexpr int kSetupButtonY = 0x800;
constexpr int kSetupButtonStart = 0x1000;
constexpr int kSetupRowNameLength = 64;
constexpr const char* kSetupLayer = "Layer";
constexpr u32 kSetupTicker = tzStringLowerHash("CHOOSE_CAPTAIN_CUSTOM_TOURNAMENT");
// The tournament's last knockout round numbers: four teams play two rounds.
constexpr int kSetupFourTeamRounds = 2;
// Stop at the first human game, step past each game, stop at the end of the
// round, simulate the computer-only games.
constexpr int kSetupFastForwardFlags =
    MATCHUP_STOP_AT_HUMAN | MATCHUP_ADVANCE | MATCHUP_STOP_AT_ROUND_END | MATCHUP_SIMULATE;
// Upper bounds for AutoFill's random team ids. The ninth captain is drawn only when the super team
// is unlocked.
constexpr u32 kSetupRegularCaptains = 8;
constexpr u32 kSetupAllCaptains = 9;
constexpr u32 kSetupSidekicks = 4;

// The constructor binds mTournInfo to this result, so a reference must come back even without a
// manager. The fallback is static so that it outlives the call.
CustomTournament& SetupTournament() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr) return info->mCustomTournamentInfo;
  static CustomTournament none;
  return none;
}

void SetupShow(TLInstance* instance, bool shown) {
  if (instance != nullptr) instance->m_bVisible = shown ? 1 : 0;
}

// Gives null for a missing component or one without component data; the helpers below test for
// that instead of checking each step themselves.
TLSlide* SetupSlideOf(TLComponentInstance* component) {
  return component != nullptr && component->GetComponent() != nullptr ? component->GetActiveSlide() : nullptr;
}

// The zero-length Update follows the switch directly, so the new slide is processed without moving
// its time on.
void SetupSlide(TLComponentInstance* component, const char* slide) {
  if (component == nullptr) return;
  component->SetActiveSlide(slide);
  component->Update(0.0f);
}

// The component's active slide played to its end.
void SetupToEnd(TLComponentInstance* component) {
  // The whole duration is passed as elapsed time, so the slide should be at its start, as it is
  // right after SetupSlide.
  const TLSlide* slide = SetupSlideOf(component);
  if (slide != nullptr) component->Update(slide->m_fDuration);
}

// Looks for the highlight on the chooser's active slide, so a slide change has to come before this
// call.
void SetupShowHighlight(TLComponentInstance* chooser, bool shown) {
  TLSlide* slide = SetupSlideOf(chooser);
  if (slide != nullptr) SetupShow(FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "HIGHLIGHT"), shown);
}

bool SetupSuperTeamUnlocked() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  return info != nullptr && info->IsSuperTeamUnlocked();
}

// One side ("IN" or "OUT") of a row's instances.
struct SetupRowParts {
  TLTextInstance* number = nullptr;
  TLComponentInstance* captainHeads = nullptr;
  TLComponentInstance* sidekickHeads = nullptr;
  TLComponentInstance* controller = nullptr;
  TLTextInstance* name = nullptr;
};

// Searches only the row's active slide: switch the row to "IN" or "OUT" first to get that side's
// instances. Whatever isn't found stays null, and the code using the parts tests for it.
SetupRowParts SetupFindParts(TLComponentInstance* row) {
  SetupRowParts parts;
  TLSlide* slide = SetupSlideOf(row);
  if (slide == nullptr) return parts;
  parts.number = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "NUMBER");
  parts.captainHeads = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "captain heads");
  parts.sidekickHeads = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "sidekick heads");
  parts.controller = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "CONTROLLER");
  parts.name = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "pauseresume");
  return parts;
}

void SetupControllerSlide(TLComponentInstance* controller, bool human, bool arrows) {
  if (controller == nullptr) return;
  controller->SetActiveSlide(human ? "CONTROLLER" : "CPU");
  controller->Update(0.0f);
  // The arrows are looked up after the switch because they are searched for on the slide now
  // active, "CONTROLLER" or "CPU".
  TLSlide* slide = SetupSlideOf(controller);
  if (slide != nullptr) SetupShow(FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "arrows"), arrows);
}

}  // namespace

// ---- construction --------------------------------------------------------------------------

TournTeamSetupSceneV2::TournTeamSetupSceneV2() : mTournInfo(SetupTournament()) {
  for (int t = 0; t < TOURN_SETUP_MAX_TEAMS; ++t) mTeamData[t] = TeamData{};
}

// Only the grids and the ticker are owned here. They are still null if the scene ends before the
// opening slide has finished, and deleting null does nothing.
TournTeamSetupSceneV2::~TournTeamSetupSceneV2() {
  delete mCaptainGrid;
  delete mSKGrid;
  delete mTicker;
}

// Clamped to 0 to 8 because the result bounds indexing into mTeamData: a stored 10 gives 8 and a
// stored -1 gives 0.
int TournTeamSetupSceneV2::NumTeams() const {
  const int n = mTournInfo.m_numTeams;
  return n < 0 ? 0 : n > TOURN_SETUP_MAX_TEAMS ? TOURN_SETUP_MAX_TEAMS : n;
}

int TournTeamSetupSceneV2::VisibleRows() const {
  return NumTeams() < TOURN_SETUP_VISIBLE_ROWS ? NumTeams() : TOURN_SETUP_VISIBLE_ROWS;
}

// An empty team outranks a missing human, so the player is asked to fill the rows first. With no
// teams at all the answer is TOURN_NO_HUMAN.
int TournTeamSetupSceneV2::ReadyCheck() const {
  bool human = false;
  for (int t = 0; t < NumTeams(); ++t) {
    if (mTeamData[t].isEmpty) return TOURN_NOT_FILLED;
    human = human || mTeamData[t].isHumanPlayer;
  }
  return human ? TOURN_READY : TOURN_NO_HUMAN;
}

// Searches the presentation's active slide only, so instances have to be looked up again after the
// presentation changes slide.
TLComponentInstance* TournTeamSetupSceneV2::Find(const char* name) const {
  TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  return slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kSetupLayer, name) : nullptr;
}

TLComponentInstance* TournTeamSetupSceneV2::RowComponent(int row) const {
  char name[kSetupRowNameLength];
  // Rows count from 0 but the layout's names count from 1: row 0 is "MENU ITEM1".
  std::snprintf(name, sizeof(name), "MENU ITEM%d", row + 1);
  return Find(name);
}

// These are slide names of the "captain heads" component and must match it exactly, which is why
// some are not the team's name, such as "hg" and "super".
const char* TournTeamSetupSceneV2::FindCaptainSlideName(eTeamID team) {
  switch (team) {
    case TEAM_FENNET: return "fennet";
    case TEAM_HULGAR: return "hg";
    case TEAM_BELMO: return "belmo";
    case TEAM_VANTOR: return "vantor";
    case TEAM_QUERRA: return "querra";
    case TEAM_SKELVIN: return "skelvin";
    case TEAM_GRUMBO: return "grumbo";
    case TEAM_POKKO: return "pokko";
    case TEAM_DERIVEV: return "super";
    default: return "";
  }
}

const char* TournTeamSetupSceneV2::FindSidekickSlideName(eSidekickID sidekick) {
  switch (sidekick) {
    case SK_NIBBET: return "nibbet";
    case SK_DRUBBLE: return "drubble";
    case SK_CLANGOS: return "clango";
    case SK_SNOUTA: return "snouta";
    default: return "";
  }
}

// Keeps a captain from being used by two teams. Confirming a pick, backing out of a filled row and
// AutoFill pass false; StartChooseCaptain passes true for the row's own captain.
void TournTeamSetupSceneV2::SetCellValid(eTeamID team, bool valid) {
  if (mCaptainGrid != nullptr) mCaptainGrid->SetValid(team, valid);
}

// ---- the rows ------------------------------------------------------------------------------

void TournTeamSetupSceneV2::UpdateRow(int row) {
  // Row is a position on screen and t the team shown there: with mRowOffset 2, row 1 shows team 3.
  const int t = row + mRowOffset;
  TLComponentInstance* component = RowComponent(row);
  if (component == nullptr || t < 0 || t >= NumTeams()) return;
  // The "IN" and "OUT" slides each have their own instances, so both are visited and played to the
  // end to collect them. Filling only one side would leave old data showing when the highlight
  // moves. The row is left on "OUT".
  SetupSlide(component, "IN");
  SetupToEnd(component);
  const SetupRowParts in = SetupFindParts(component);
  SetupSlide(component, "OUT");
  SetupToEnd(component);
  const SetupRowParts out = SetupFindParts(component);
  const TeamData& team = mTeamData[t];
  // Turns the current team back into a screen row: team 5 at offset 2 is row 3.
  const bool highlighted = row == mCurrentRow - mRowOffset;
  char id[] = "TOURNAMENT_?";
  // Index 11 is the '?'. A single digit is enough because t is at most 7, giving '8'.
  id[11] = static_cast<char>('1' + t);
  for (const SetupRowParts& parts : {in, out}) {
    SetupControllerSlide(parts.controller, team.isHumanPlayer, highlighted);
    OverlayShowStringId(parts.number, tzStringLowerHash(id));
    // An empty team still holds a default captain and sidekick, so its heads and controller mark
    // are hidden rather than drawn from those values.
    if (team.isEmpty) {
      SetupShow(parts.captainHeads, false);
      SetupShow(parts.sidekickHeads, false);
      SetupShow(parts.controller, false);
      OverlayShowStringId(parts.name, tzStringLowerHash("FIELD_EMPTY"));
      continue;
    }
    SetupShow(parts.captainHeads, true);
    if (parts.captainHeads != nullptr) parts.captainHeads->SetActiveSlide(FindCaptainSlideName(team.captain));
    SetupShow(parts.controller, true);
    // This captain plays without a chosen sidekick, so the sidekick head is hidden even though the
    // team's sidekick field holds a value.
    const bool sidekickHead = team.captain != TEAM_DERIVEV;
    SetupShow(parts.sidekickHeads, sidekickHead);
    if (sidekickHead && parts.sidekickHeads != nullptr)
      parts.sidekickHeads->SetActiveSlide(FindSidekickSlideName(team.sidekick));
    OverlayShowStringId(parts.name, GetLOCTeamName(team.captain));
  }
  // Collecting the parts left the row on "OUT", so the highlighted row is put back on "IN" and its
  // highlight callback, if set, is run again.
  if (highlighted) {
    SetupSlide(component, "IN");
    if (mMenuItems.HasCurrent()) {
      MenuItem<TLComponentInstance>& item = mMenuItems.mMenuItems[mMenuItems.mCurrentIndex];
      if (!item.mCallbacks[MenuItem<TLComponentInstance>::CB_HIGHLIGHT].IsEmpty())
        item.mCallbacks[MenuItem<TLComponentInstance>::CB_HIGHLIGHT](item.mType);
    }
  }
}

// A lighter UpdateRow for the human or computer toggle: it changes the mark on both slides so that
// they agree when the row later loses the highlight.
void TournTeamSetupSceneV2::UpdateControllerIcon(int row) {
  const int t = row + mRowOffset;
  TLComponentInstance* component = RowComponent(row);
  if (component == nullptr || t < 0 || t >= NumTeams()) return;
  const bool human = mTeamData[t].isHumanPlayer;
  SetupSlide(component, "IN");
  SetupToEnd(component);
  const SetupRowParts in = SetupFindParts(component);
  SetupSlide(component, "OUT");
  SetupToEnd(component);
  const SetupRowParts out = SetupFindParts(component);
  // Unlike UpdateRow, this leaves the row on "IN" whatever its position, so call it only for the
  // highlighted row.
  SetupSlide(component, "IN");
  for (TLComponentInstance* controller : {in.controller, out.controller}) {
    if (controller == nullptr) continue;
    controller->SetActiveSlide(human ? "CONTROLLER" : "CPU");
    controller->Update(0.0f);
  }
}

// Every visible row is redrawn because a change of mRowOffset puts a different team under each of
// them. The grids then follow the current team; an empty one puts them on the TeamData defaults.
void TournTeamSetupSceneV2::UpdateForCurrentRow() {
  for (int row = 0; row < VisibleRows(); ++row) UpdateRow(row);
  mCurrentCaptain = CurrentTeam().captain;
  mCurrentSK = CurrentTeam().sidekick;
  if (mCaptainGrid != nullptr) mCaptainGrid->MoveHighlightToTarget(mCurrentCaptain);
  if (mSKGrid != nullptr) mSKGrid->MoveHighlightToTarget(mCurrentSK);
  UpdateCaptainName();
}

void TournTeamSetupSceneV2::UpdateCaptainName() {
  CupShowCaptainName(mComponents[0], mCurrentCaptain, TOURN_CAPTAIN_DESCRIPTIONS, /*lockCheck=*/true);
}

void TournTeamSetupSceneV2::UpdateSKName() {
  CupShowSidekickName(mComponents[0], mCurrentCaptain, mCurrentSK, TOURN_CAPTAIN_DESCRIPTIONS);
}

void TournTeamSetupSceneV2::SetArrows() {
  // The arrows follow the current team, not the scroll offset: with six teams and team 1 current,
  // both show although the list itself hasn't scrolled.
  const bool first = mCurrentRow == 0;
  const bool last = mCurrentRow == NumTeams() - 1;
  SetupShow(mUpArrow, !first);
  SetupShow(mDownArrow, first || !last);
}

void TournTeamSetupSceneV2::ShowPressStart() {
  // Depends on both the state and the teams, so call it after changing either. It stays hidden
  // while a grid is open, since START is only read in UpdateScrolling.
  SetupShow(mPressStartComponent, mCurrentState == STATE_SCROLLING && ReadyCheck() == TOURN_READY);
}

// ---- set-up --------------------------------------------------------------------------------

void TournTeamSetupSceneV2::SceneCreated() {
  // In STATE_IN only the rows are drawn. The menu items, grids and ticker are built in the call
  // that Update makes after setting STATE_SCROLLING, so the state must be set before that call.
  const bool scrolling = mCurrentState == STATE_SCROLLING;
  for (int k = 0; k < TOURN_SETUP_VISIBLE_ROWS; ++k) {
    TLComponentInstance* row = RowComponent(k);
    if (row == nullptr) continue;
    // With three teams the fourth row is hidden and never becomes a menu item, so the cursor can't
    // reach it.
    if (k >= NumTeams()) {
      row->m_bVisible = 0;
      continue;
    }
    row->SetActiveSlide(k == 0 ? DoubleHighlite::SLIDE_IN : DoubleHighlite::SLIDE_OUT);
    UpdateRow(k);
    if (scrolling) {
      // The callback captures the screen row, not the team. StartChooseCaptain adds mRowOffset
      // when the row is selected, so it stays right after scrolling.
      mMenuItems.AddItem(row, MenuList<TLComponentInstance>::Callback([this, k](TLComponentInstance*) { StartChooseCaptain(k); }),
                         &DoubleHighlite::OpenItem, &DoubleHighlite::CloseItem);
    }
    if (k == 0)
      DoubleHighlite::OpenItem(row);
    else
      DoubleHighlite::CloseItem(row);
    if (scrolling) SetupToEnd(row);
  }
  if (scrolling) {
    // The order is fixed: 0 is the name panel, 1 the captain chooser, 2 the sidekick chooser.
    // ChangeState and the name updates use these indexes, and the grids below are built on 1 and
    // 2.
    mComponents[0] = Find("CAPTAIN_NAME_RIGHT");
    mComponents[1] = Find("CAPTAIN_CHOOSER_LEFT");
    mComponents[2] = Find("CHOOSE_SIDEKICKS_LEFT");
    for (TLComponentInstance* component : mComponents) SetupShow(component, false);
    SetupShowHighlight(mComponents[1], false);
    SetupShowHighlight(mComponents[2], false);
    UpdateCaptainName();
    delete mCaptainGrid;
    mCaptainGrid = new ICaptainGridComponent(mComponents[1], false);
    mCaptainGrid->BuildMapMenu();
    delete mSKGrid;
    mSKGrid = new ISidekickGridComponent(mComponents[2], false);
    mSKGrid->BuildMapMenu();
    TLComponentInstance* holder = Find("Component");
    TLSlide* holderSlide = SetupSlideOf(holder);
    TLTextInstance* ticker =
        holderSlide != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(holderSlide, "Group", "TickerText") : nullptr;
    delete mTicker;
    mTicker = ticker != nullptr ? new FEScrollText(ticker, 0, glGetScreenWidth() + CHOOSE_SIDES_TICKER_EXTRA) : nullptr;
    if (mTicker != nullptr) mTicker->SetDisplayMessage(kSetupTicker);
    mPressStartComponent = Find("START TO CONTINUE");
    SetupShow(mPressStartComponent, false);
  }
  TLComponentInstance* arrows = Find("ARROWS");
  // Up to four teams fit on the visible rows, so there is nothing to scroll to and the whole arrow
  // group is hidden.
  if (NumTeams() < 5) SetupShow(arrows, false);
  TLSlide* arrowSlide = SetupSlideOf(arrows);
  mUpArrow = arrowSlide != nullptr ? FEFinder<TLImageInstance, TLAT_IMAGE>::Find(arrowSlide, "arrow2") : nullptr;
  mDownArrow = arrowSlide != nullptr ? FEFinder<TLImageInstance, TLAT_IMAGE>::Find(arrowSlide, "arrow") : nullptr;
  SetArrows();
}

// ---- the states ----------------------------------------------------------------------------

void TournTeamSetupSceneV2::StartChooseCaptain(int row) {
  // Must come first: CurrentTeam below reads mCurrentRow.
  mCurrentRow = row + mRowOffset;
  // The row's own captain may be chosen again while the row is edited.
  if (!CurrentTeam().isEmpty) SetCellValid(CurrentTeam().captain, true);
  ChangeState(STATE_SCROLLING, STATE_CAPTAIN);
}

// Swaps the panels for the five known moves; any other pair only sets the state. It doesn't touch
// mTeamData, so callers store a confirmed choice themselves before returning to the rows.
void TournTeamSetupSceneV2::ChangeState(eTeamChooserState from, eTeamChooserState to) {
  TLComponentInstance* name = mComponents[0];
  TLComponentInstance* captains = mComponents[1];
  TLComponentInstance* sidekicks = mComponents[2];
  if (from == STATE_SCROLLING && to == STATE_CAPTAIN) {
    SetupShow(name, true);
    SetupShow(captains, true);
    SetupSlide(captains, "IN");
    // Instances are found through a slide, so the grid's table is rebuilt after the chooser has
    // switched slide, and the highlight is bound after that.
    if (mCaptainGrid != nullptr) {
      mCaptainGrid->RebuildInstanceTable();
      mCaptainGrid->RebindHighliteComponent(GRID_REBIND_HIGHLIGHT_NAME);
    }
    SetupShowHighlight(captains, true);
  } else if (from == STATE_CAPTAIN && to == STATE_SIDEKICK) {
    // The name panel uses "Slide2" while a sidekick is chosen and "Slide1" for a captain; the grid
    // handlers set the same slides.
    SetupSlide(name, "Slide2");
    UpdateSKName();
    if (name != nullptr) name->Update(0.0f);
    SetupSlide(captains, "OUT");
    if (mCaptainGrid != nullptr) mCaptainGrid->RebuildInstanceTable();
    SetupShowHighlight(captains, false);
    SetupSlide(sidekicks, "IN");
    SetupShow(sidekicks, true);
    if (mSKGrid != nullptr) mSKGrid->RebindHighliteComponent(GRID_REBIND_HIGHLIGHT_NAME);
    SetupShowHighlight(sidekicks, true);
  } else if (from == STATE_CAPTAIN && to == STATE_SCROLLING) {
    SetupSlide(captains, "OUT");
    SetupShow(name, false);
    SetupShowHighlight(sidekicks, false);
  } else if (from == STATE_SIDEKICK && to == STATE_CAPTAIN) {
    SetupSlide(name, "Slide1");
    SetupSlide(captains, "SELECT");
    if (mCaptainGrid != nullptr) mCaptainGrid->RebuildInstanceTable();
    SetupShowHighlight(captains, true);
    if (mCaptainGrid != nullptr) mCaptainGrid->RebindHighliteComponent(GRID_REBIND_HIGHLIGHT_NAME);
    SetupShow(sidekicks, false);
  } else if (from == STATE_SIDEKICK && to == STATE_SCROLLING) {
    SetupSlide(sidekicks, "OUT");
    SetupSlide(name, "Slide1");
    SetupShow(name, false);
    SetupShowHighlight(sidekicks, false);
  }
  // Set before ShowPressStart, which reads it.
  mCurrentState = to;
  ShowPressStart();
}

void TournTeamSetupSceneV2::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (m_pFEPresentation == nullptr) return;
  if (mCurrentState == STATE_IN) {
    const TLSlide* slide = m_pFEPresentation->m_pActiveSlide;
    // Waits for the end of the opening slide: one that starts at 2.0 and lasts 1.0 holds the scene
    // until the time reaches 3.0.
    if (slide == nullptr || m_pFEPresentation->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration) return;
    // Order matters: SceneCreated tests the state to decide what to build, and Find searches the
    // active slide, so both are changed before it runs. Input is first read on the next frame.
    mCurrentState = STATE_SCROLLING;
    m_pFEPresentation->SetActiveSlide("CHANGER");
    SceneCreated();
    return;
  }
  TLComponentInstance* holder = Find("Component");
  const TLSlide* holderSlide = SetupSlideOf(holder);
  // The ticker starts to scroll only once the component that holds it has played its own slide
  // through.
  if (mTicker != nullptr && holderSlide != nullptr && holder->m_fCurrentTime >= holderSlide->m_fDuration) mTicker->Update(dt);
  // The three state handlers use g_pFEInput without testing it, so this check has to stay ahead of
  // them.
  if (g_pFEInput == nullptr) return;
  switch (mCurrentState) {
    case STATE_SCROLLING:
      UpdateScrolling();
      SetArrows();
      break;
    case STATE_CAPTAIN: UpdateCaptain(); break;
    case STATE_SIDEKICK: UpdateSidekick(); break;
    case STATE_IN: break;
  }
}

void TournTeamSetupSceneV2::Scroll(int step) {
  // The cursor moves within the visible rows first; only when the menu reports no move does the
  // window shift, with the cursor staying put. With six teams, offset 0 and the cursor on row 3, a
  // step down gives offset 1 and team 4, the next gives offset 2 and team 5, and a third is denied
  // because 2 + 4 is not below 6.
  const bool moved = step < 0 ? mMenuItems.Previous() : mMenuItems.Next();
  if (!moved) {
    const bool canScroll = step < 0 ? mRowOffset > 0 : mRowOffset + TOURN_SETUP_VISIBLE_ROWS < NumTeams();
    if (!canScroll) {
      PlaySceneSound("sfx_deny");
      return;
    }
    mRowOffset += step;
  }
  mCurrentRow = mRowOffset + mMenuItems.mCurrentIndex;
  UpdateForCurrentRow();
#if !TZ_RELEASE
  PlaySceneSound(step < 0 ? "sfx_menu_move_up" : "sfx_menu_move_down");
#endif
}

void TournTeamSetupSceneV2::UpdateScrolling() {
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  // Each input that is handled returns, so one frame does one action, and the order of the tests
  // decides which wins when several are pressed together.
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kSetupButtonA, false)) {
    if (mMenuItems.HasCurrent() && !mMenuItems.mMenuItems[mMenuItems.mCurrentIndex].mDisabled) {
      // Select runs the row's callback, StartChooseCaptain, which opens the captain grid.
      mMenuItems.Select();
      PlaySceneSound("sfx_accept");
    }
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kSetupButtonB, false)) {
    if (scenes != nullptr) scenes->Push(SCENE_CUP_OPTIONS_INITIAL_TOURN, SCREEN_BACK, true);
    PlaySceneSound("sfx_back");
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kSetupButtonY, false)) {
    AutoFill();
    ShowPressStart();
    return;
  }
  if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_UP, true)) {
    Scroll(-1);
    return;
  }
  if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_DOWN, true)) {
    Scroll(+1);
    return;
  }
  const bool left = g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_LEFT, true);
  // Left wins if both are pressed. With only two values either direction flips the mark; they
  // differ just in the sound.
  const bool right = !left && g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_RIGHT, true);
  if (left || right) {
    TeamData& team = CurrentTeam();
    // An empty team can't be made human, so teams that AutoFill fills start out as computer teams.
    if (team.isEmpty) return;
    team.isHumanPlayer = !team.isHumanPlayer;
    UpdateControllerIcon(mMenuItems.mCurrentIndex);
    ShowPressStart();
    PlaySceneSound(left ? "sfx_option_scroll_left" : "sfx_option_scroll_right");
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kSetupButtonStart, false)) {
    const int ready = ReadyCheck();
    if (ready == TOURN_READY) {
      Proceed();
      PlaySceneSound("sfx_accept");
      return;
    }
    BaseSceneHandler* popup = scenes != nullptr ? scenes->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false) : nullptr;
    if (popup != nullptr)
      static_cast<FEPopupMenu*>(popup)->Create(ready == TOURN_NOT_FILLED ? POPUP_FILLALLSLOTS : POPUP_NO_HUMAN_TOURNAMENT);
  }
}

void TournTeamSetupSceneV2::UpdateCaptain() {
  TeamData& team = CurrentTeam();
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kSetupButtonA, false)) {
    const ItemEntry* cell = mCaptainGrid != nullptr ? mCaptainGrid->FindCell(mCurrentCaptain) : nullptr;
    // Refuses a captain held by another team. The row's own captain passes because
    // StartChooseCaptain made its cell valid again.
    if (cell == nullptr || !cell->Active) {
      PlaySceneSound("sfx_deny");
      return;
    }
    // This captain has no sidekick step, so the team is stored at once and the scene goes straight
    // back to the rows.
    if (mCurrentCaptain == TEAM_DERIVEV) {
      team.isEmpty = false;
      team.captain = mCurrentCaptain;
      team.sidekick = mCurrentSK;
      SetCellValid(mCurrentCaptain, false);
      UpdateRow(mMenuItems.mCurrentIndex);
      ChangeState(STATE_CAPTAIN, STATE_SCROLLING);
    } else {
      ChangeState(STATE_CAPTAIN, STATE_SIDEKICK);
    }
    PlaySceneSound("sfx_accept");
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kSetupButtonB, false)) {
    // Backing out keeps the row's captain from the other rows.
    if (!team.isEmpty) SetCellValid(team.captain, false);
    ChangeState(STATE_CAPTAIN, STATE_SCROLLING);
    // Nothing was stored, so the grid and the name go back to the team's saved captain, or to the
    // default one if the team is still empty.
    mCurrentCaptain = team.captain;
    if (mCaptainGrid != nullptr) mCaptainGrid->MoveHighlightToTarget(mCurrentCaptain);
    UpdateCaptainName();
    PlaySceneSound("sfx_back");
    return;
  }
  if (mCaptainGrid == nullptr) return;
  mCaptainGrid->Update(FE_ALL_PADS);
  // The name panel is only redrawn when the grid reports a new selection.
  if (!mCaptainGrid->mHasChangedSinceLastUpdate) return;
  mCurrentCaptain = mCaptainGrid->GetSelectedItem();
  SetupSlide(mComponents[0], "Slide1");
  UpdateCaptainName();
  if (mComponents[0] != nullptr) mComponents[0]->Update(0.0f);
}

void TournTeamSetupSceneV2::UpdateSidekick() {
  TeamData& team = CurrentTeam();
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kSetupButtonA, false)) {
    // For the other captains this is where captain and sidekick are stored, both together, so
    // backing out of either grid leaves the team as it was.
    team.isEmpty = false;
    team.captain = mCurrentCaptain;
    team.sidekick = mCurrentSK;
    SetCellValid(mCurrentCaptain, false);
    UpdateRow(mMenuItems.mCurrentIndex);
    ChangeState(STATE_SIDEKICK, STATE_SCROLLING);
    PlaySceneSound("sfx_accept");
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kSetupButtonB, false)) {
    ChangeState(STATE_SIDEKICK, STATE_CAPTAIN);
    // Only the sidekick goes back to the saved one. mCurrentCaptain is kept, so the captain grid
    // reopens on the captain just picked.
    mCurrentSK = team.sidekick;
    if (mSKGrid != nullptr) mSKGrid->MoveHighlightToTarget(mCurrentSK);
    PlaySceneSound("sfx_back");
    return;
  }
  if (mSKGrid == nullptr) return;
  mSKGrid->Update(FE_ALL_PADS);
  if (!mSKGrid->mHasChangedSinceLastUpdate) return;
  mCurrentSK = mSKGrid->GetSelectedItem();
  SetupSlide(mComponents[0], "Slide2");
  UpdateSKName();
  if (mComponents[0] != nullptr) mComponents[0]->Update(0.0f);
}

// ---- filling and starting ------------------------------------------------------------------

void TournTeamSetupSceneV2::AutoFill() {
  const u32 captains = SetupSuperTeamUnlocked() ? kSetupAllCaptains : kSetupRegularCaptains;
  bool filled = false;
  for (int t = 0; t < NumTeams(); ++t) {
    TeamData& team = mTeamData[t];
    if (!team.isEmpty) continue;
    eTeamID captain = TEAM_INVALID;
    // Draws again until no filled team has the captain. It can end because the team being filled
    // is still empty: with eight teams at most seven captains are taken, which leaves at least one
    // of the eight. Clearing isEmpty before the loop would make the team's default captain count
    // as taken.
    for (bool taken = true; taken;) {
      captain = static_cast<eTeamID>(tzRandom(captains, &tzDefaultSeed));
      taken = false;
      for (int k = 0; k < NumTeams(); ++k) taken = taken || (!mTeamData[k].isEmpty && mTeamData[k].captain == captain);
    }
    team.captain = captain;
    team.isEmpty = false;
    team.sidekick = static_cast<eSidekickID>(tzRandom(kSetupSidekicks, &tzDefaultSeed));
    SetCellValid(captain, false);
    filled = true;
  }
  if (!filled) return;
  // Jumps to the last team: with six teams the offset becomes 2, the cursor goes to row 3 and
  // mCurrentRow to 5. With three teams they are 0, 2 and 2.
  mRowOffset = NumTeams() - VisibleRows();
  if (mMenuItems.mNumItemsAdded > 0) mMenuItems.SetCurrent(mMenuItems.mNumItemsAdded - 1);
  mCurrentRow = mRowOffset + mMenuItems.mCurrentIndex;
  mCurrentCaptain = CurrentTeam().captain;
  mCurrentSK = CurrentTeam().sidekick;
  if (mCaptainGrid != nullptr) mCaptainGrid->MoveHighlightToTarget(mCurrentCaptain);
  if (mSKGrid != nullptr) mSKGrid->MoveHighlightToTarget(mCurrentSK);
  UpdateCaptainName();
  // Done last, because UpdateRow reads mRowOffset and mCurrentRow to pick each row's team and the
  // highlight.
  for (int row = 0; row < VisibleRows(); ++row) UpdateRow(row);
}

// Expects ReadyCheck to have answered TOURN_READY, as UpdateScrolling makes sure. Without a
// manager or a cup it returns before changing anything.
void TournTeamSetupSceneV2::Proceed() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  BaseCup* cup = mTournInfo.m_cup;
  if (info == nullptr || cup == nullptr) return;
  cup->mHumanTeams = 0;
  // One bit per captain id, not per row: human teams with ids 2 and 5 give 0x24.
  for (int t = 0; t < NumTeams(); ++t)
    if (mTeamData[t].isHumanPlayer) cup->mHumanTeams = static_cast<u16>(cup->mHumanTeams | (1u << mTeamData[t].captain));
  info->SetMode(GM_TOURNAMENT);
  eTeamID captains[TOURN_SETUP_MAX_TEAMS];
  eSidekickID sidekicks[TOURN_SETUP_MAX_TEAMS];
  // All eight slots are copied, not just NumTeams, so the arrays passed on have no unset entries.
  // Slots past the last team hold the TeamData defaults.
  for (int t = 0; t < TOURN_SETUP_MAX_TEAMS; ++t) {
    captains[t] = mTeamData[t].captain;
    sidekicks[t] = mTeamData[t].sidekick;
  }
  const bool league = mTournInfo.m_tournMode == TM_LEAGUE;
  if (league) {
    info->SetupRoundRobinSchedule(captains, sidekicks);
    info->SetPreviousTeamStats();
    info->IncreaseRoundNumber();
  } else {
    // A knockout starts at the round that fits its size: two rounds begin at the semi-final,
    // otherwise at the quarter-final. The round is set before the bracket is built.
    cup->mRoundNumber = static_cast<s16>(cup->GetNumRounds() == kSetupFourTeamRounds ? GAMEINFO_ROUND_SEMI_FINAL
                                                                                      : GAMEINFO_ROUND_QUARTER_FINAL);
    info->SetupTournamentKnockout(captains, sidekicks);
  }
  // The computer-only games before the first human game are played out now.
  while (info->GetCurrentRoundNumber() != GAMEINFO_ROUND_FINISHED) {
    // A true result stops with the current round kept; false moves on to the next round. The test
    // for the finished round ends the loop if no call returns true.
    if (info->DetermineNextMatchups(kSetupFastForwardFlags)) break;
    info->IncreaseRoundNumber();
  }
  info->SetResultsOfLastUserGame(RESULT_CUP_START);
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  if (scenes == nullptr) return;
  scenes->Pop();
  // The user's team is recorded only when exactly one team is human; with several there is no
  // single team to name.
  if (info->GetNumHumanTeams() == 1) {
    for (int t = 0; t < NumTeams(); ++t) {
      if (!mTeamData[t].isHumanPlayer) continue;
      info->SetUserSelectedCupTeam(mTeamData[t].captain);
      break;
    }
  }
  scenes->Push(league ? SCENE_TOURNAMENT_STANDINGS_ANIM : SCENE_TOURNAMENT_STANDINGS, SCREEN_FORWARD, false);
  if (SaveLoadScene::IsIOEnabled()) {
    BaseSceneHandler* save = scenes->Push(SCENE_SAVE, SCREEN_NOTHING, false);
    if (save != nullptr) static_cast<SaveLoadScene*>(save)->mIsAutoSaving = true;
  }
}
