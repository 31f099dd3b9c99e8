// The custom tournament's parameters scene.
#include "global/src/fe/cup/tournsetparamsscene.h"

#include <cstdio>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/slidemenulist.h"

namespace {

// Lets the player set up a custom tournament in three rows: format, number of teams and number of
// meetings. One row index serves both mMenuItems, which holds the highlighted row, and
// mSlideMenuLists, which holds the value chosen in each row. SceneCreated builds the lists from
// the slides found in the layout, and Update moves through them. A change of format runs
// ApplyMenuDefaults, which resets the other two rows to fit it. Pressing A reads the lists through
// ReadChoice, stores the result in the custom tournament and constructs the cup.
constexpr int kParamsButtonA = 0x100;
constexpr int kParamsButtonB = 0x200;
constexpr int kParamsRowNameLength = 16;
constexpr int kParamsSlideNameLength = 64;
// The most slides BuildSubMenuList tries for one chooser.
constexpr int kParamsListItems = 16;
constexpr int kParamsFormatRow = 0;
constexpr int kParamsTeamsRow = 1;
constexpr int kParamsMeetingsRow = 2;
// The menu's flags: wrap around and skip disabled rows.
constexpr int kParamsMenuFlags = MENU_LIST_FLAG_WRAP | MENU_LIST_FLAG_SKIP_DISABLED;

// A missing list or one without a current item reads as 0, which the callers take as league, the
// fewest teams or one game.
int ParamsValue(const SlideMenuList* list) {
  if (list == nullptr || !list->HasCurrent()) return 0;
  const SlideMenuItem* item = list->mMenuItems[list->mCurrentIndex].mType;
  return item != nullptr ? item->mUserEnumType : 0;
}

}  // namespace

TournSetParamsScene::~TournSetParamsScene() {
  for (SlideMenuList*& list : mSlideMenuLists) {
    delete list;
    list = nullptr;
  }
}

TLComponentInstance* TournSetParamsScene::Find(const char* name) const {
  TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  return slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "Layer", name) : nullptr;
}

void TournSetParamsScene::SceneCreated() {
  const MenuList<TLComponentInstance>::Callback none;
  for (int i = 1; i <= TOURN_PARAMS_ROWS; ++i) {
    char name[kParamsRowNameLength];
    std::snprintf(name, sizeof(name), "MENU ITEM%d", i);
    // Rows are added in the order of their numbers, so "MENU ITEM1" lands at index 0 and matches
    // kParamsFormatRow. The first is opened as the starting row and the others are closed.
    mMenuItems.AddItem(Find(name), none, &SingleHighlite::OpenItem, &SingleHighlite::CloseItem);
    if (i == 1)
      SingleHighlite::OpenItem(mMenuItems.mMenuItems[0].mType);
    else
      SingleHighlite::CloseItem(mMenuItems.mMenuItems[i - 1].mType);
  }
  mMenuItems.mFlags = kParamsMenuFlags;
  BuildSubMenuList(kParamsFormatRow, Find("CHOICES"), true, 0);
  BuildSubMenuList(kParamsTeamsRow, Find("numbers"), true, 0);
  // Has to follow the build, which overwrites the list's flags with wrap alone. The team list also
  // needs to skip disabled items, because a knockout disables some team counts.
  if (mSlideMenuLists[kParamsTeamsRow] != nullptr) mSlideMenuLists[kParamsTeamsRow]->mFlags = kParamsMenuFlags;
  BuildSubMenuList(kParamsMeetingsRow, Find("numbers2"), true, 0);
  ApplyMenuDefaults();
#if TZ_RELEASE
  if (mHasInitialParams) {
    MoveList(mSlideMenuLists[kParamsFormatRow], m_isLeagueMode ? 0 : 1);
    const int teams = m_numTeams, games = m_numGames;
    ApplyMenuDefaults();
    // Item 0 stands for TOURN_PARAMS_MIN_TEAMS, so a count becomes an index by subtraction.
    // MoveList ignores a result outside the list.
    MoveList(mSlideMenuLists[kParamsTeamsRow], teams - TOURN_PARAMS_MIN_TEAMS);
    if (m_isLeagueMode) MoveList(mSlideMenuLists[kParamsMeetingsRow], games == 2 ? 1 : 0);
  }
  mButtons.mButtonInstance = Find("buttons");
  mButtons.SetState(ButtonComponent::BS_A_AND_B);
#endif
}

#if TZ_RELEASE
void TournSetParamsScene::SetInitialParams(bool isLeague, int numTeams, int numGames) {
  m_isLeagueMode = isLeague;
  m_numTeams = numTeams;
  m_numGames = numGames;
  mHasInitialParams = true;
}
#endif

void TournSetParamsScene::BuildSubMenuList(int index, TLComponentInstance* chooser, bool wrap, int initial) {
  if (index < 0 || index >= TOURN_PARAMS_ROWS) return;
  // A rebuilt row replaces its old list, which the scene owns.
  delete mSlideMenuLists[index];
  SlideMenuList* list = new SlideMenuList(chooser);
  mSlideMenuLists[index] = list;
  if (chooser == nullptr) {
    // The empty list stays in its slot, so the row has no values to move through.
    OSReport("TournSetParamsScene: row %d has no value chooser\n", index);
    return;
  }
  const SlideMenuList::Callback none;
  // Bound to this list, so that choosing an item puts the chooser on that item's slide.
  const SlideMenuList::Callback showSlide(Bind<void>(MemFun(&SlideMenuList::SetSlide), list));
  for (int k = 1; k <= kParamsListItems; ++k) {
    char name[kParamsSlideNameLength];
    std::snprintf(name, sizeof(name), SlideMenuList::SLIDE_NAME_FORMAT, k);
    chooser->SetActiveSlide(name);
    // The layout decides how many values there are: slides are tried by number from 1, and the
    // first one missing ends the list.
    if (chooser->GetActiveSlide() == nullptr) break;
    SlideMenuItem* item = new SlideMenuItem;
    item->mSlideMenuHash = chooser->GetActiveSlide()->m_hashID;
    item->mComponentInstance = chooser;
    // Values count from 0 while slide numbers count from 1, so the third slide has value 2.
    item->mUserEnumType = k - 1;
    list->AddItem(item, none, showSlide, none);
  }
  // Trying the slides has moved the chooser off its starting value, so it is put back on the
  // initial item here.
  if (list->mNumItemsAdded > 0) MoveList(list, initial);
  if (wrap) list->mFlags = MENU_LIST_FLAG_WRAP;
}

void TournSetParamsScene::MoveList(SlideMenuList* list, int item) {
  // An index outside the list changes nothing; the current item and its slide stay.
  if (list == nullptr || item < 0 || item >= list->mNumItemsAdded) return;
  list->SetCurrent(item);
  list->SetSlide();
}

// Fits the team and meeting rows to the format now chosen. It throws away the values picked in
// both, so it should run only when the format is set or changed.
void TournSetParamsScene::ApplyMenuDefaults() {
  SlideMenuList* teams = mSlideMenuLists[kParamsTeamsRow];
  SlideMenuList* meetings = mSlideMenuLists[kParamsMeetingsRow];
  m_isLeagueMode = ParamsValue(mSlideMenuLists[kParamsFormatRow]) == 0;
  TLComponentInstance* meetingsRow = mMenuItems.mNumItemsAdded > kParamsMeetingsRow
                                         ? mMenuItems.mMenuItems[kParamsMeetingsRow].mType
                                         : nullptr;
  // A disabled row is skipped by the menu's flags, so in a knockout the highlight passes over the
  // meetings row, which is hidden as well.
  if (mMenuItems.mNumItemsAdded > kParamsMeetingsRow) mMenuItems.mMenuItems[kParamsMeetingsRow].mDisabled = !m_isLeagueMode;
  if (meetingsRow != nullptr) meetingsRow->m_bVisible = m_isLeagueMode ? 1 : 0;
  // A league starts on item 0, the minimum number of teams, and a knockout on item 1, one team
  // more.
  MoveList(teams, m_isLeagueMode ? 0 : 1);
  MoveList(meetings, 0);
  if (meetings != nullptr && meetings->HasCurrent()) meetings->mMenuItems[meetings->mCurrentIndex].mDisabled = !m_isLeagueMode;
  if (meetings != nullptr && meetings->mComponentInstance != nullptr)
    meetings->mComponentInstance->m_bVisible = m_isLeagueMode ? 1 : 0;
  // In a knockout a team count is disabled when its table entry is false. The test i < 6 comes
  // before the table is read, so later items stay enabled. In a league every item is enabled
  // again.
  if (teams != nullptr)
    for (int i = 0; i < teams->mNumItemsAdded; ++i)
      teams->mMenuItems[i].mDisabled = !m_isLeagueMode && i < 6 && !TOURN_KNOCKOUT_TEAMS[i];
}

void TournSetParamsScene::ReadChoice() {
  m_isLeagueMode = ParamsValue(mSlideMenuLists[kParamsFormatRow]) == 0;
  // The reverse of the index used for the list: value 2 means TOURN_PARAMS_MIN_TEAMS + 2 teams.
  // For meetings, value 0 means one game and anything else two.
  m_numTeams = ParamsValue(mSlideMenuLists[kParamsTeamsRow]) + TOURN_PARAMS_MIN_TEAMS;
  m_numGames = ParamsValue(mSlideMenuLists[kParamsMeetingsRow]) == 0 ? 1 : 2;
}

void TournSetParamsScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
#if TZ_RELEASE
  mButtons.CentreButtons();
#endif
  if (g_pFEInput == nullptr) return;
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kParamsButtonA, false)) {
    GameInfoManager* info = GameInfoManager::s_pInstance;
    if (info == nullptr) return;
    // The members may lag behind the lists, as left and right move only the lists, so they are
    // read again before use.
    ReadChoice();
    CustomTournament& tournament = info->mCustomTournamentInfo;
    tournament.m_tournMode = m_isLeagueMode ? TM_LEAGUE : TM_KNOCKOUT;
    tournament.m_numTeams = static_cast<u8>(m_numTeams);
    // A knockout leaves the stored number of games as it was.
    if (m_isLeagueMode) tournament.m_numGamesPerTeam = static_cast<u8>(m_numGames);
    // Comes after the mode and sizes have been stored in the tournament.
    tournament.ConstructCup();
    info->SetMode(GM_TOURNAMENT);
    // The current cup is looked up after SetMode and may still be null. It starts with the
    // profile's gameplay options.
    if (info->mCurrentCup != nullptr) info->mCurrentCup->mCupSettings = info->mUserInfo.mGameplayOptions;
    if (scenes != nullptr) scenes->Push(SCENE_CUP_OPTIONS_INITIAL_TOURN, SCREEN_NOTHING, true);
#if TZ_RELEASE
    PlaySceneSound("sfx_accept");
#endif
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kParamsButtonB, false)) {
    if (scenes != nullptr) {
      // The whole stack is emptied first, so no earlier scene is left under the main menu.
      scenes->PopEntireStack();
      scenes->Push(SCENE_MAIN_MENU, SCREEN_BACK, false);
    }
    PlaySceneSound("sfx_back");
    return;
  }
  if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_UP, true)) {
    mMenuItems.Previous();
    return;
  }
  if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_DOWN, true)) {
    mMenuItems.Next();
    return;
  }
  const bool left = g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_LEFT, true);
  // Left wins when both directions are reported in the same frame.
  const bool right = !left && g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_RIGHT, true);
  if (!left && !right) return;
  const int row = mMenuItems.mCurrentIndex;
  SlideMenuList* list = row >= 0 && row < TOURN_PARAMS_ROWS ? mSlideMenuLists[row] : nullptr;
  if (list == nullptr) return;
  const bool moved = left ? list->Previous() : list->Next();
  // A list that could not move leaves the choice alone, so the defaults are not applied again.
  if (!moved) {
    PlaySceneSound("sfx_deny");
    return;
  }
  PlaySceneSound(left ? "sfx_option_scroll_left" : "sfx_option_scroll_right");
  // Only a new format resets the other rows. Doing this for the team or meeting rows would undo
  // the step just made.
  if (row == kParamsFormatRow) ApplyMenuDefaults();
}
