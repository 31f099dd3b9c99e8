// The bragging rights scene and the awards overlay.
#include "global/src/fe/braggingrights.h"

#include <cstdio>

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/mainmenu.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/pausemenu.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/fe/scrolltext.h"

#if TZ_RELEASE
// Fills and drives two front-end screens: the closing scene of a cup and the five-award overlay.
// Each SceneCreated reads the records held by GameInfoManager or StatsTracker, formats them into
// member buffers and puts them on named instances of the presentation. Each Update then lets the
// opening slide play, where A or B only skips to its end, before the buttons lead anywhere. In the
// overlay the awards are decided once, by BragAwardOf and BragSelectWinner, and kept in
// mHighestStats and mAwardWinners; ChangeTicker reads those arrays whenever the highlight moves,
// so they must be filled first. Rows, awards and pads are plain indices shared by several tables,
// whose orders must agree.
const CupBragRow CUP_BRAG_TEXT[BRAG_ROWS] = {
    {"Goals", "CUP_MILESTONEUPDATE_VETERAN", "Goals_Detail", "Goals_Detail2", "CUP_MILESTONEUPDATE_VETERAN_DETAIL"},
    {"Hits", "CUP_MILESTONEUPDATE_SNIPER", "Hits_Detail", "Hits_Detail2", "CUP_MILESTONEUPDATE_SNIPER_DETAIL"},
    {"Steals", "CUP_MILESTONEUPDATE_SUPERSTRIKER", "Steals_Detail", "Steals_Detail2",
     "CUP_MILESTONEUPDATE_SUPERSTRIKER_DETAIL"},
    {"Weapons", "CUP_MILESTONEUPDATE_TACTICIAN", "Weapons_Detail", "Weapons_Detail2",
     "CUP_MILESTONEUPDATE_TACTICIAN_DETAIL"},
    {"Buttons2", "CUP_MILESTONEUPDATE_PARAMEDIC", "Buttons_Detail", "Buttons_Detail2",
     "CUP_MILESTONEUPDATE_PARAMEDIC_DETAIL"},
};
#else
// This variant has no separate career instance, so each row has four names and the career count
// goes into the detail instance. A row's position, not its name, picks its counter: the row named
// Goals shows what CareerValue returns for row 0, the games played.
const CupBragRow CUP_BRAG_TEXT[BRAG_ROWS] = {
    {"Goals", "CUP_MILESTONEUPDATE_VETERAN", "Goals_Detail", "CUP_MILESTONEUPDATE_VETERAN_DETAIL"},
    {"Hits", "CUP_MILESTONEUPDATE_SNIPER", "Hits_Detail", "CUP_MILESTONEUPDATE_SNIPER_DETAIL"},
    {"Steals", "CUP_MILESTONEUPDATE_SUPERSTRIKER", "Steals_Detail", "CUP_MILESTONEUPDATE_SUPERSTRIKER_DETAIL"},
    {"Weapons", "CUP_MILESTONEUPDATE_TACTICIAN", "Weapons_Detail", "CUP_MILESTONEUPDATE_TACTICIAN_DETAIL"},
    {"Buttons", "CUP_MILESTONEUPDATE_PARAMEDIC", "Buttons_Detail", "CUP_MILESTONEUPDATE_PARAMEDIC_DETAIL"},
};
#endif

// Indexed by award in ChangeTicker. Entries 0 to 3 serve both variants of the overlay, entry 4 is
// the last award in game and entry 5 the last award of a tournament, hence one entry more than
// there are awards.
const u32 DETAIL_NAMES[BRAG_DETAILS] = {0x1583A4AFu, 0x14C01771u, 0x361BDF85u, 0x311076D6u, 0xB3863DA8u, 0x724E4E75u};
const char* const TEXT_NAMES[BRAG_AWARDS] = {"PLAYER", "PLAYER2", "PLAYER3", "PLAYER4", "PLAYER5"};
// Indexed by pad number, 0 to 3, and used both for the winner texts and for the name in the
// ticker.
const u32 CONTROLLER_TEXT[BRAG_PADS] = {0x0A60u, 0x0A61u, 0x0A62u, 0x0A63u};

namespace {

constexpr int kBragButtonA = 0x100;
constexpr int kBragButtonB = 0x200;
constexpr const char* kBragLayer = "Layer";
constexpr const char* kBragSlide = "Slide1";
constexpr u32 kBragTitle = 0xB1829C7Au;
constexpr u32 kRJust = 0xB6940BE2u;
constexpr int kTickerExtra = 50;
// The winner text of an award without a candidate.
const unsigned short kNobody[1] = {0};

// The result can be null, so callers test it before use.
GameInfoManager* BragInfo() { return GameInfoManager::s_pInstance; }

TLSlide* BragActive(FEPresentation* presentation) {
  return presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
}

// Looks on whichever slide is active at the time of the call, so the same name can give another
// instance, or null, once the presentation changes slide. OnSlide1 names its slide and doesn't
// depend on that.
template <typename T, u32 K>
T* OnLayer(FEPresentation* presentation, const char* name) {
  TLSlide* slide = BragActive(presentation);
  return slide != nullptr ? FEFinder<T, K>::Find(slide, kBragLayer, name) : nullptr;
}

template <typename T, u32 K>
T* OnSlide1(FEPresentation* presentation, const char* name) {
  return presentation != nullptr ? FEFinder<T, K>::Find(presentation, kBragSlide, kBragLayer, name) : nullptr;
}

// A slide that starts at 2 and lasts 3 is playing at 4.9 and finished at 5. A missing presentation
// or slide counts as finished.
bool SlidePlaying(const FEPresentation* presentation) {
  const TLSlide* slide = presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
  return slide != nullptr && presentation->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration;
}

// Neither pointer is tested here: call it only after SlidePlaying has returned true, which proves
// both. The time set is the exact end, and SlidePlaying compares with a strict less-than, so the
// slide then counts as finished.
void SkipToEnd(FEPresentation* presentation) {
  TLSlide* slide = presentation->m_pActiveSlide;
  presentation->m_fCurrentTime = slide->m_fStartTime + slide->m_fDuration;
}

// The career counter of each row of the cup's bragging rights.
u16 CareerValue(const UserInfo& user, int row) {
  switch (row) {
    case 0: return user.mNumGamesPlayed;
    case 1: return user.mNumGoalsScored;
    case 2: return user.mNumSTSAttempts;
    case 3: return user.mNumPerfectPasses;
    // Row 4, the last one, lands here, and so would any row number outside the table.
    default: return user.mNumHits;
  }
}

#if TZ_RELEASE
// The row's total of the user's team in this cup, and the career count from
// which the row shows the counter alone (the gold levels).
s32 CupValue(const PlayerStats& totals, int row) {
  // The cases must stay in the order of CareerValue and CUP_BRAG_TEXT, since a row shows its cup
  // total and its career count side by side.
  switch (row) {
    case 0: return totals.mNumGamesPlayed;
    case 1: return totals.mNumGoalsFor;
    case 2: return totals.mNumSTSAttempts;
    case 3: return totals.mNumPerfectPasses;
    default: return totals.mNumHitsMade;
  }
}
constexpr u16 kCareerGold[BRAG_ROWS] = {100, 300, 100, 600, 2000};
#endif

// The display name id of a captain team.
u32 CaptainNameId(eTeamID team) {
  const eCharacterClass cc = ConvertToCharacterClass(team);
  // The class is used as an index, so both bounds are tested first; a team whose class is outside
  // the name table gets the fallback id.
  if (cc < 0 || cc >= FE_NUM_CHARACTER_NAMES) return BRAG_NO_CAPTAIN_NAME;
  return CCToStringName[cc];
}

// Everything popped, then the save scene (going on to next) when saving is
// on, else next itself.
void LeaveForMenu(SceneList next) {
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  // Without a manager nothing is popped and the current scene stays.
  if (scenes == nullptr) return;
  scenes->PopEntireStack();
  if (SaveLoadScene::IsIOEnabled()) {
    BaseSceneHandler* save = scenes->Push(SCENE_SAVE, SCREEN_FORWARD, false);
    // The destination is handed over after the push, since the save scene object only exists then.
    // The cast is unchecked and relies on SCENE_SAVE creating a SaveLoadScene.
    if (save != nullptr) static_cast<SaveLoadScene*>(save)->mNextScene = next;
  } else {
    scenes->Push(next, SCREEN_FORWARD, false);
  }
}

}  // namespace

// ---- award selection -----------------------------------------------------------------

BragAwardValues BragAwardOf(int award, const PlayerStats& stats, bool tournament, s32 random) {
  // The main value decides the award and is the number shown in the ticker; the second value only
  // separates equal main values.
  switch (award) {
    case 0: {
      const s32 shots = stats.mNumShotsOnGoal;
      // The tie-break is the scoring percentage in whole numbers: 3 goals from 8 shots give {8,
      // 37}. The test for shots above 0 avoids a division by zero.
      return {shots, shots > 0 ? 100 * stats.mNumGoalsFor / shots : 0};
    }
    case 1: return {stats.mNumHitsMade, stats.mNumFouls};
    // Steals count in the sum and again as the tie-break: 4 interceptions and 3 steals give {7,
    // 3}.
    case 2: return {stats.mNumPassesIntercepted + stats.mNumSteals, stats.mNumSteals};
    case 3: return {stats.mNumPowerupsUsed, stats.mNumPowerupsHit};
    default:
      // The last award measures different things in the two variants, which is why ChangeTicker
      // picks a different detail string for it.
      if (tournament) return {stats.mNumPerfectPasses, stats.mNumPassesReceived};
      return {static_cast<s32>(stats.mNumButtonPresses), random};
  }
}

int BragSelectWinner(const BragAwardValues* values, int count, s32* best) {
  // Starting from -1 lets a candidate with {0, 0} win, so with counts that are not negative there
  // is a winner as soon as there is one candidate.
  s32 bestMain = -1;
  s32 bestTie = -1;
  int winner = -1;
  for (int i = 0; i < count; ++i) {
    // For {5, 2}, {7, 0}, {7, 3}, {7, 3} the winner moves from 0 to 1 to 2 and stays there,
    // because an exact tie does not replace it.
    if (values[i].main > bestMain || (values[i].main == bestMain && values[i].tieBreak > bestTie)) {
      bestMain = values[i].main;
      bestTie = values[i].tieBreak;
      winner = i;
    }
  }
  // The caller may pass null when it doesn't need the value. Only the main value is given back,
  // never the tie-break.
  if (best != nullptr) *best = winner >= 0 ? bestMain : 0;
  return winner;
}

// ---- the cup's bragging rights ----------------------------------------------------

void BraggingRightsScene::SceneCreated() {
  GameInfoManager* info = BragInfo();
  if (m_pFEPresentation == nullptr || info == nullptr) return;
  OverlayShowStringId(OnLayer<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, "Title"), kBragTitle);

  // The user's team's record in this cup.
  TeamStats user;
  bool found = false;
  // The user's team is known only through the current cup; without one the search runs with
  // TEAM_INVALID.
  const eTeamID chosen = info->mCurrentCup != nullptr ? info->mCurrentCup->mUserSelectedTeam : TEAM_INVALID;
  const int teams = info->GetNumPlayingTeams();
  for (int k = 0; k < teams && !found; ++k) {
    const TeamStats entry = info->GetTeamStatsByIndex(static_cast<unsigned short>(k));
    if (entry.mTeamIndex != chosen) continue;
    user = entry;
    found = true;
  }
  // With no matching entry the record is a fresh one, and its totals come from TeamTotals for
  // TEAM_INVALID, so the rows and the ratio below still have something to read.
  if (!found) {
    user = TeamStats();
    user.mPlayerTotalStats = TeamStats::TeamTotals(TEAM_INVALID);
  }

  for (int row = 0; row < BRAG_ROWS; ++row) {
    const CupBragRow& names = CUP_BRAG_TEXT[row];
    TLTextInstance* label = OnLayer<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, names.label);
    if (label != nullptr) label->SetStringId(names.labelString);
    const u16 career = CareerValue(info->mUserInfo, row);
    // The pattern is looked up by the hash of its name, and takes the career count as its one
    // argument.
    const OverlayString pattern = OverlayLocString(tzStringLowerHash(names.detailString));
#if TZ_RELEASE
    // The texts are built in member buffers, one per row, which last as long as the scene does,
    // unlike the strings local to this loop.
    OverlayCopyText(mThisCupBuffer[row], BRAG_BUFFER_LENGTH, OverlayNumber(CupValue(user.mPlayerTotalStats, row)));
    OverlayShowText(OnLayer<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, names.detail), mThisCupBuffer[row]);
    // For row 0 a career count of 99 is put into the pattern, while 100 is shown as the bare
    // number.
    const OverlayString careerText = career < kCareerGold[row] ? Format(pattern, OverlayNumber(career)) : OverlayNumber(career);
    OverlayCopyText(mBuffer[row], BRAG_BUFFER_LENGTH, careerText);
    OverlayShowText(OnLayer<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, names.career), mBuffer[row]);
#else
    OverlayCopyText(mBuffer[row], BRAG_BUFFER_LENGTH, Format(pattern, OverlayNumber(career)));
    OverlayShowText(OnLayer<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, names.detail), mBuffer[row]);
#endif
  }

  const s32 wins = user.mNumWins;
  // Overtime losses are kept apart in the record but count as losses here: 5 wins, 2 losses and 1
  // overtime loss show as 5 and 3.
  const s32 losses = user.mNumLosses + user.mNumOTLosses;
  // Kept in a member because Leave needs it later to choose the next scene.
  mUserPlace = info->DetermineUserPlacement(nullptr);
  const OverlayString ratio =
      Format(OverlayLocString(tzStringLowerHash("BRAG_RATIO")), OverlayNumber(wins), OverlayNumber(losses));
  OverlayCopyText(mRatioBuffer, BRAG_BUFFER_LENGTH, ratio);
  OverlayShowText(OnSlide1<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, "Win_Loss_Record"), mRatioBuffer);
  u32 place = BRAG_KNOCKED_OUT;
  // The knocked-out value is tested first, so that it is not taken for a rank. Any other value
  // outside the rank table falls back to the name of rank 0.
  if (mUserPlace != CUP_PLACE_KNOCKED_OUT)
    place = mUserPlace >= 0 && mUserPlace < FE_NUM_RANK_NAMES ? RankToRankString[mUserPlace] : RankToRankString[0];
  OverlayShowStringId(OnSlide1<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, "Placement"), place);
}

bool BraggingRightsScene::ActiveSlidePlaying() const { return SlidePlaying(m_pFEPresentation); }

void BraggingRightsScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (m_pFEPresentation == nullptr || g_pFEInput == nullptr) return;
  const bool a = g_pFEInput->JustPressed(FE_ALL_PADS, kBragButtonA, false);
  // A wins when both buttons are pressed in the same frame.
  const bool b = !a && g_pFEInput->JustPressed(FE_ALL_PADS, kBragButtonB, false);
  if (ActiveSlidePlaying()) {
    // The press is used up by the skip: the function returns, and a further press is needed to
    // leave the scene.
    if (a || b) SkipToEnd(m_pFEPresentation);
    return;
  }
  if (a) {
    Leave();
    PlaySceneSound("sfx_accept");
    return;
  }
  if (!b) return;
  GameInfoManager* info = BragInfo();
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  if (info == nullptr || scenes == nullptr) return;
  // Going back means picking the standings that fit the mode. The first match decides, with the
  // two exact Gorath modes tested before the broader mode queries; a mode that matches nothing
  // keeps the tournament standings.
  SceneList back = SCENE_TOURNAMENT_STANDINGS;
  if (info->mCurrentMode == GM_GORATH_CUP)
    back = SCENE_CUP_STANDINGS_FINAL_ANIM;
  else if (info->mCurrentMode == GM_SUPER_GORATH_CUP)
    back = SCENE_SUPER_CUP_STANDINGS_FINAL_ANIM;
  else if (info->IsInTournamentMode() && info->mCustomTournamentInfo.m_tournMode == TM_KNOCKOUT)
    back = SCENE_TOURNAMENT_STANDINGS_FINAL_ANIM;
  else if (info->IsInRegularCupMode())
    back = SCENE_CUP_STANDINGS;
  else if (info->IsInSuperCupMode())
    back = SCENE_SUPER_CUP_STANDINGS;
  scenes->Push(back, SCREEN_BACK, true);
  PlaySceneSound("sfx_back");
}

void BraggingRightsScene::Leave() {
  SceneList next = SCENE_MAIN_MENU;
#if TZ_RELEASE
  GameInfoManager* info = BragInfo();
  const bool gorath = info != nullptr && (info->mCurrentMode == GM_GORATH_CUP || info->mCurrentMode == GM_SUPER_GORATH_CUP);
  // Only placing 0 in one of the two Gorath cups leads to the movie, and the music stream is
  // stopped before that scene is pushed. Other results go to the main menu.
  if (gorath && mUserPlace == 0) {
    FEMusic::StopStream();
    next = SCENE_TZG_MOVIE;
  }
  SHMainMenu::mLastMenuItem = 0;
  SHMainMenu::mSnapMenuIntoPosition = false;
#endif
  LeaveForMenu(next);
}

// ---- the awards ---------------------------------------------------------------------

BraggingRightsOverlay::~BraggingRightsOverlay() { delete mTicker; }

void BraggingRightsOverlay::SceneCreated() {
  using Callback = MenuList<TLComponentInstance>::Callback;
  if (m_pFEPresentation == nullptr) return;
  TLComponentInstance* component = OnLayer<TLComponentInstance, TLAT_COMPONENT>(m_pFEPresentation, "Component");
  // The ticker's text sits inside a nested component, so it is searched for on that component's
  // own active slide, not on the presentation's.
  TLSlide* inner = component != nullptr ? component->GetActiveSlide() : nullptr;
  TLTextInstance* ticker = inner != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(inner, "Group", "TickerText") : nullptr;
  if (ticker != nullptr) mTicker = new FEScrollText(ticker, 0, glGetScreenWidth() + kTickerExtra);

  for (int n = 1; n <= BRAG_AWARDS; ++n) {
    char name[16];
    // The instances are numbered from 1 while awards count from 0: MENU ITEM1 belongs to award 0.
    // The longest name has 10 characters, well within the buffer.
    snprintf(name, sizeof name, "MENU ITEM%d", n);
    TLComponentInstance* item = OnLayer<TLComponentInstance, TLAT_COMPONENT>(m_pFEPresentation, name);
    if (item != nullptr) item->SetActiveSlide(n == 1 ? SingleHighlite::SLIDE_IN : SingleHighlite::SLIDE_OUT);
    // Called before the null test below. The list's current index is later passed to ChangeTicker
    // as the award number, so the items must be added in award order.
    mMenuItems.AddItem(item, Callback(), Callback(&SingleHighlite::OpenItem), Callback(&SingleHighlite::CloseItem));
    if (item == nullptr) continue;
    // The first item is opened by hand to match the list's starting highlight and the
    // ChangeTicker(0) call below.
    if (n == 1)
      SingleHighlite::OpenItem(item);
    else
      SingleHighlite::CloseItem(item);
  }
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP;

  GameInfoManager* info = BragInfo();
  TLComponentInstance* buttons = OnLayer<TLComponentInstance, TLAT_COMPONENT>(m_pFEPresentation, "buttons");
  if (info != nullptr && info->IsInTournamentMode()) {
    // Set before ChangeTicker runs, which uses it to tell what the stored winner numbers mean.
    mIsTournamentScene = true;
    TournamentSceneCreated();
    if (buttons != nullptr) buttons->SetActiveSlide("a and b");
  } else {
    IngameSceneCreated();
    if (buttons != nullptr) buttons->SetActiveSlide("A");
  }
  // Must come last: it reads the winners and values that the two functions above have just stored.
  ChangeTicker(0);
}

void BraggingRightsOverlay::TournamentSceneCreated() {
  GameInfoManager* info = BragInfo();
  if (info == nullptr) return;
  // One bit per team index: team 3 is human when the bit of value 8 is set. Without a current cup
  // the mask is 0 and there are no candidates.
  const u16 humans = info->mCurrentCup != nullptr ? info->mCurrentCup->mHumanTeams : 0;
  int index[GAMEINFO_MAX_CUP_TEAMS];
  PlayerStats stats[GAMEINFO_MAX_CUP_TEAMS];
  int count = 0;
  const int teams = info->GetNumPlayingTeams();
  for (int k = 0; k < teams && count < GAMEINFO_MAX_CUP_TEAMS; ++k) {
    const TeamStats entry = info->GetTeamStatsByIndex(static_cast<unsigned short>(k));
    // The range test comes before the shift, which a negative or too large team index would make
    // invalid.
    if (entry.mTeamIndex < 0 || entry.mTeamIndex >= TEAM_NUM || (humans & (1u << entry.mTeamIndex)) == 0) continue;
    // Maps a candidate's number back to its place in the statistics list. With human teams at
    // places 2 and 5, candidate 1 is stored as winner 5.
    index[count] = k;
    stats[count] = entry.mPlayerTotalStats;
    ++count;
  }
  for (int award = 0; award < BRAG_AWARDS; ++award) {
    BragAwardValues values[GAMEINFO_MAX_CUP_TEAMS];
    for (int c = 0; c < count; ++c) values[c] = BragAwardOf(award, stats[c], true, 0);
    const int winner = BragSelectWinner(values, count, &mHighestStats[award]);
    // Here the stored winner is a place in the statistics list; in IngameSceneCreated it is a pad
    // number.
    mAwardWinners[award] = winner >= 0 ? index[winner] : -1;
    TLTextInstance* text = OnSlide1<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, TEXT_NAMES[award]);
    if (winner < 0) {
      OverlayShowText(text, kNobody);
      continue;
    }
    const eTeamID team = info->GetTeamStatsByIndex(static_cast<unsigned short>(index[winner])).mTeamIndex;
    OverlayShowStringId(text, CaptainNameId(team));
  }
  const eTeamID champion = info->FindWinningTeam();
  OverlayShowStringId(OnSlide1<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, "Placement"), CaptainNameId(champion));
  TLComponentInstance* last =
      m_pFEPresentation != nullptr
          ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_pFEPresentation, kBragSlide, kBragLayer, "MENU ITEM5")
          : nullptr;
  if (last == nullptr) return;
  // The component's slides form a ring.
  TLSlide* first = last->GetComponent()->pChildren;
  // The walk ends when the next slide is the first again; waiting for a null pointer would loop
  // forever. Only the slides IN and OUT get the string.
  for (TLSlide* slide = first; slide != nullptr; slide = slide->next == first ? nullptr : slide->next) {
    if (slide->m_hashID != tzStringLowerHash("IN") && slide->m_hashID != tzStringLowerHash("OUT")) continue;
    TLTextInstance* just = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "R JUST");
    OverlayShowStringId(just, kRJust);
  }
}

void BraggingRightsOverlay::IngameSceneCreated() {
  GameInfoManager* info = BragInfo();
  StatsTracker* tracker = StatsTracker::s_pInstance;
  int pads[BRAG_PADS];
  int count = 0;
  for (int pad = 0; pad < BRAG_PADS; ++pad)
    if (info != nullptr && info->GetPlayingSide(static_cast<unsigned short>(pad)) != -1) pads[count++] = pad;
  for (int award = 0; award < BRAG_AWARDS; ++award) {
    BragAwardValues values[BRAG_PADS];
    for (int c = 0; c < count; ++c) {
      // A number is drawn for each candidate of each award, though with a tracker only the last
      // award uses it. With four pads that is 20 draws from the shared default seed. Without a
      // tracker it decides every award, at the value 0.
      const s32 random = static_cast<s32>(tzRandom(100, &tzDefaultSeed));
      values[c] = tracker != nullptr ? BragAwardOf(award, tracker->mCumulativeUserStats[pads[c]], false, random)
                                     : BragAwardValues{0, random};
    }
    // No pad on a side: the award names nobody, with the value 0.
    const int winner = BragSelectWinner(values, count, &mHighestStats[award]);
    // Stored before the text is tested for null, so the ticker can name the winner even if its
    // text instance is missing.
    mAwardWinners[award] = winner >= 0 ? pads[winner] : -1;
    TLTextInstance* text = OnSlide1<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, TEXT_NAMES[award]);
    if (text == nullptr) continue;
    if (winner < 0) {
      OverlayShowText(text, kNobody);
      continue;
    }
    const int pad = pads[winner];
    OverlayShowStringId(text, CONTROLLER_TEXT[pad]);
    const tzColour colour = {{PAD_COLOURS[pad][0], PAD_COLOURS[pad][1], PAD_COLOURS[pad][2], 255}};
    text->SetAssetColour(colour);
  }
  TLTextInstance* placement = OnSlide1<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, "Placement");
  TLTextInstance* placementTitle = OnSlide1<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, "Placement_Title");
  // In-game results have no overall champion to show, so the placing and its title are hidden.
  if (placement != nullptr) placement->m_bVisible = 0;
  if (placementTitle != nullptr) placementTitle->m_bVisible = 0;
}

void BraggingRightsOverlay::ChangeTicker(int award) {
  if (award < 0 || award >= BRAG_AWARDS) return;
  const OverlayString value = OverlayNumber(mHighestStats[award]);
  const s32 winner = mAwardWinners[award];
  OverlayString name;
  OverlayString pattern;
  if (mIsTournamentScene) {
    // Award 4 takes entry 5 here, as entry 4 belongs to the in-game variant.
    pattern = OverlayLocString(DETAIL_NAMES[award == 4 ? 5 : award]);
    GameInfoManager* info = BragInfo();
    // Without a winner the name stays empty and the pattern is filled with that and the value 0.
    if (winner >= 0 && info != nullptr)
      name = OverlayLocString(CaptainNameId(info->GetTeamStatsByIndex(static_cast<unsigned short>(winner)).mTeamIndex));
  } else {
    pattern = OverlayLocString(DETAIL_NAMES[award]);
    if (winner >= 0 && winner < BRAG_PADS) name = OverlayLocString(CONTROLLER_TEXT[winner]);
  }
  OverlayCopyText(mBuffer, BRAG_BUFFER_LENGTH, Format(pattern, name, value));
  if (mTicker != nullptr) mTicker->SetDisplayMessage(OverlayString(mBuffer));
}

bool BraggingRightsOverlay::ActiveSlidePlaying() const { return SlidePlaying(m_pFEPresentation); }

void BraggingRightsOverlay::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (m_pFEPresentation == nullptr || g_pFEInput == nullptr) return;
  const bool a = g_pFEInput->JustPressed(FE_ALL_PADS, kBragButtonA, false);
  const bool b = !a && g_pFEInput->JustPressed(FE_ALL_PADS, kBragButtonB, false);
  if (ActiveSlidePlaying()) {
    if (a || b) SkipToEnd(m_pFEPresentation);
    return;
  }
  TLComponentInstance* component = OnSlide1<TLComponentInstance, TLAT_COMPONENT>(m_pFEPresentation, "Component");
  const TLSlide* inner = component != nullptr ? component->GetActiveSlide() : nullptr;
  // The ticker stands still until the nested component's own slide has ended, which is a separate
  // clock from the presentation's. A non-null inner slide also proves that the component exists.
  if (mTicker != nullptr && inner != nullptr && component->m_fCurrentTime >= inner->m_fStartTime + inner->m_fDuration)
    mTicker->Update(dt);
  // B has no effect in the in-game variant; it falls through to the highlight keys below.
  if (!mIsTournamentScene && a) {
#if TZ_RELEASE
    PlaySceneSound("sfx_screen_forward");
#endif
    PauseReturnToFrontEnd();
    return;
  }
  if (mIsTournamentScene && b) {
    GameInfoManager* info = BragInfo();
    // Only the knockout mode goes back to the final standings animation; without the info manager
    // the plain standings are used.
    const bool knockout = info != nullptr && info->mCustomTournamentInfo.m_tournMode == TM_KNOCKOUT;
    if (GameSceneManager::s_pInstance != nullptr)
      GameSceneManager::s_pInstance->Push(knockout ? SCENE_TOURNAMENT_STANDINGS_FINAL_ANIM : SCENE_TOURNAMENT_STANDINGS,
                                          SCREEN_BACK, true);
    return;
  }
  if (mIsTournamentScene && a) {
#if TZ_RELEASE
    SHMainMenu::mLastMenuItem = 0;
    SHMainMenu::mSnapMenuIntoPosition = true;
#endif
    LeaveForMenu(SCENE_MAIN_MENU);
    return;
  }
  // Down is tested first, so it wins if both directions are held. The ticker is refreshed after
  // the move, from the list's new index.
  if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_DOWN, true)) {
    mMenuItems.Next();
    ChangeTicker(mMenuItems.mCurrentIndex);
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_UP, true)) {
    mMenuItems.Previous();
    ChangeTicker(mMenuItems.mCurrentIndex);
  }
}
