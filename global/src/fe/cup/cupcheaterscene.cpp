// The cup cheater.
#include "global/src/fe/cup/cupcheaterscene.h"

#include "engine/global/src/core/function.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/cup/cuphubscene.h"
#include "global/src/fe/feslidemenu.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/fe/superloadingscene.h"

namespace {

// Runs a slide menu whose first entry goes on to the match and whose next four record an invented
// win for one side, with or without overtime. The remaining entries hold counters. Update turns
// pad input into menu moves, counter changes or the entry's callback, and UpdateSlides writes the
// counters into the slides' texts. The win callbacks meet in RecordResult, which takes the
// counters before the scene stack is emptied, then feeds result and extra amounts to the
// statistics tracker and game info, and for a tournament also moves the schedule on.
constexpr int kCheatButtonA = 0x100;
constexpr int kCheatButtonR = 0x20;
constexpr int kCheatButtonL = 0x40;
// The tournament's walk to its next human match after a result.
constexpr int kTournamentMatchups = MATCHUP_STOP_AT_HUMAN | MATCHUP_ADVANCE | MATCHUP_STOP_AT_ROUND_END | MATCHUP_SIMULATE;
// The position here is the entry's index in the menu: 0 to 4 get callbacks in SceneCreated, 5 to 8
// are the indices EntryCounter knows. Reordering one side means reordering the other.
constexpr const char* kEntrySlides[CUP_CHEATER_ENTRIES] = {"Slide1", "Slide2", "Slide3", "Slide4", "Slide5",
                                                           "Slide6", "Slide7", "Slide8", "Slide9"};
// Same order as the value and buffer arrays in UpdateSlides, so "number1" shows mSniper and
// "number5" mVeteran.
constexpr const char* kNumberNames[5] = {"number1", "number2", "number3", "number4", "number5"};

}  // namespace

CupCheaterScene::~CupCheaterScene() { delete m_SlideMenu; }

void CupCheaterScene::SceneCreated() {
  FEPresentation* presentation = m_pFEPresentation;
  // Without a presentation or its "Menu" component m_SlideMenu stays null, and Update and
  // UpdateSlides then do nothing with the menu.
  TLComponentInstance* menu =
      presentation != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(presentation, "Slide1", "Layer", "Menu")
                              : nullptr;
  // A menu from an earlier call is freed first and the pointer cleared, so that the early return
  // below cannot leave it dangling for the destructor.
  delete m_SlideMenu;
  m_SlideMenu = nullptr;
  if (menu == nullptr) return;
  m_SlideMenu = new FESlideMenu(menu);
  using Callback = Function0<void>;
  m_SlideMenu->AddMenuItem(kEntrySlides[0], Callback(Bind<void>(MemFun(&CupCheaterScene::OnSelectGameplay), this)));
  m_SlideMenu->AddMenuItem(kEntrySlides[1], Callback(Bind<void>(MemFun(&CupCheaterScene::OnSelectHomeWin), this)));
  m_SlideMenu->AddMenuItem(kEntrySlides[2], Callback(Bind<void>(MemFun(&CupCheaterScene::OnSelectAwayWin), this)));
  m_SlideMenu->AddMenuItem(kEntrySlides[3], Callback(Bind<void>(MemFun(&CupCheaterScene::OnSelectHomeOTWin), this)));
  m_SlideMenu->AddMenuItem(kEntrySlides[4], Callback(Bind<void>(MemFun(&CupCheaterScene::OnSelectAwayOTWin), this)));
  // The counter entries carry no callback; Update changes them with left and right instead.
  for (int i = 5; i < CUP_CHEATER_ENTRIES; ++i) m_SlideMenu->AddMenuItem(kEntrySlides[i]);
  m_SlideMenu->m_doWrapAround = 1;
  m_SlideMenu->UpdatePresentation();
}

// Handing out the counter's address lets left and right share one path for the four counters.
// Entry 7, say, yields mTactician, while entries 0 to 4 yield null and ignore both directions.
s32* CupCheaterScene::EntryCounter(int index) {
  switch (index) {
    case 5: return &mSniper;
    case 6: return &mStriker;
    case 7: return &mTactician;
    case 8: return &mParamedic;
    default: return nullptr;
  }
}

void CupCheaterScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (g_pFEInput == nullptr || m_SlideMenu == nullptr) return;
  // The tests form one chain, so a frame does at most one thing and an earlier test wins: A
  // pressed together with a direction only runs the entry.
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kCheatButtonA, false)) {
    // The callback may leave the scene: nothing of it is touched after.
    if (m_SlideMenu->ApplyFunction()) PlaySceneSound("sfx_accept");
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_UP, true)) {
    if (m_SlideMenu->PrevItem()) PlaySceneSound("sfx_menu_move_up");
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_DOWN, true)) {
    if (m_SlideMenu->NextItem()) PlaySceneSound("sfx_menu_move_down");
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_LEFT, true)) {
    // The counter stops at 0 here and at 0x7FFFFFFF on the way up, which keeps the signed value
    // from overflowing. The sound and the redraw come even when the value is already at its limit.
    if (s32* counter = EntryCounter(m_SlideMenu->m_currentSlide)) {
      if (*counter > 0) --*counter;
      PlaySceneSound("sfx_option_scroll_left");
      UpdateSlides();
    }
  } else if (g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_RIGHT, true)) {
    if (s32* counter = EntryCounter(m_SlideMenu->m_currentSlide)) {
      if (*counter < 0x7FFFFFFF) ++*counter;
      PlaySceneSound("sfx_option_scroll_right");
      UpdateSlides();
    }
  } else if (g_pFEInput->JustPressed(FE_ALL_PADS, kCheatButtonL, false)) {
    // mVeteran has no menu entry: L and R change it whatever entry is current, within the same
    // limits but without a sound.
    if (mVeteran > 0) --mVeteran;
    UpdateSlides();
  } else if (g_pFEInput->JustPressed(FE_ALL_PADS, kCheatButtonR, false)) {
    if (mVeteran < 0x7FFFFFFF) ++mVeteran;
    UpdateSlides();
  }
}

void CupCheaterScene::UpdateSlides() {
  if (m_SlideMenu == nullptr) return;
  // The loop below moves the menu through its slides to reach their texts, so the current entry is
  // kept here and set again at the end. Without that the cursor would end on the last entry.
  const u8 current = m_SlideMenu->m_currentSlide;
  const s32 values[5] = {mSniper, mStriker, mTactician, mParamedic, mVeteran};
  u16* buffers[5] = {mSniperBuffer, mStrikerBuffer, mTacticianBuffer, mParamedicBuffer, mVeteranBuffer};
  // The texts are set from member buffers, which last as long as the scene, and not from
  // temporaries of this call.
  for (int k = 0; k < 5; ++k) OverlayCopyText(buffers[k], CUP_CHEATER_NUMBER_LENGTH, OverlayNumber(values[k]));
  for (u8 entry = 0; entry < m_SlideMenu->m_size; ++entry) {
    m_SlideMenu->SetSlideByIndex(entry);
    TLComponentInstance* menu = m_SlideMenu->m_pMenuComp;
    TLSlide* slide = menu != nullptr ? menu->GetActiveSlide() : nullptr;
    // An entry without an active slide is passed over; the others still get their numbers.
    if (slide == nullptr) continue;
    for (int k = 0; k < 5; ++k) {
      TLTextInstance* text = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, kNumberNames[k]);
      if (text != nullptr) text->SetString(buffers[k]);
    }
  }
  m_SlideMenu->SetSlideByIndex(current);
}

void CupCheaterScene::OnSelectGameplay() {
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  // The loading scene is pushed in place of a made-up result, so the game gets played; the
  // counters are not applied on this path.
  BaseSceneHandler* loading = scenes != nullptr ? scenes->Push(SCENE_SUPER_LOADING, SCREEN_NOTHING, true) : nullptr;
  if (loading != nullptr) static_cast<SuperLoadingScene*>(loading)->SetTransitionType(TT_IN);
}

// Side 0 is home and side 1 away, the numbering RecordResult passes on to the tracker and to
// SetRoundResult.
void CupCheaterScene::OnSelectHomeWin() { RecordResult(0, false); }
void CupCheaterScene::OnSelectAwayWin() { RecordResult(1, false); }
void CupCheaterScene::OnSelectHomeOTWin() { RecordResult(0, true); }
void CupCheaterScene::OnSelectAwayOTWin() { RecordResult(1, true); }

void CupCheaterScene::RecordResult(int side, bool overtime) {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  StatsTracker* stats = StatsTracker::s_pInstance;
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  // Checked before anything is recorded, so a missing manager leaves the statistics and the
  // schedule as they were.
  if (info == nullptr || stats == nullptr || scenes == nullptr) return;
  // The counters go with the scene, which the stack's pop deletes.
  const s32 sniper = mSniper;
  const s32 striker = mStriker;
  const s32 tactician = mTactician;
  const s32 paramedic = mParamedic;
  const s32 veteran = mVeteran;
  // Asked once and kept, as the answer steers three later steps, two of them after the scenes are
  // popped. For a cup the other games are simulated before the user's result goes in.
  const bool cup = info->IsInCupMode();
  if (cup) {
    stats->SimulateRemainingGames();
    info->OnPreCupGameState();
  }
  // The mode is an index into mGameInfo, so one outside 0 to GM_NUM_MODES - 1 gives a null record
  // instead of a read past the array.
  BasicGameInfo* record =
      info->mCurrentMode >= 0 && info->mCurrentMode < GM_NUM_MODES ? info->mGameInfo[info->mCurrentMode] : nullptr;
  stats->SetBasicGameInfoPointer(record, true);
  // The winner gets a single goal, credited to a scorer drawn from four.
  const int scorer = int(tzRandom(4, &tzDefaultSeed));
  stats->TrackStat(STATS_GOALS_FOR, side, scorer, -1, 0, 1);
  // The last arguments but one mark the winner: 1, 0 for a home win and 0, 1 for an away win.
  stats->TrackStat(overtime ? STATS_OT_WIN : STATS_WIN, side, 0, side == 0 ? 1 : 0, side == 0 ? 0 : 1, 0);
  info->SetRoundResult(overtime, side);
  // This deletes the scene, so from here on the code may use only locals and the managers, no
  // member.
  scenes->PopEntireStack();
  if (cup) {
    // The user is on side 0 if the record's first team is the chosen cup team, otherwise on side
    // 1, also when there is no record. The amounts go in before CompileEndOfGameStats so that they
    // count with this game: a sniper counter of 3 adds 3 goals.
    const int userSide = record != nullptr && info->GetUserSelectedCupTeam() == record->mTeamIndex[0] ? 0 : 1;
    if (sniper > 0) stats->AddStat(STATS_GOALS_FOR, userSide, 0, sniper);
    if (striker > 0) stats->AddStat(STATS_STS_ATTEMPTS, userSide, 0, striker);
    if (tactician > 0) stats->AddStat(STATS_PERFECT_PASSES, userSide, 0, tactician);
    if (paramedic > 0) stats->AddStat(STATS_HITS_MADE, userSide, 0, paramedic);
    // This amount goes to the user's milestone statistics through a static call, not to a side of
    // the game.
    if (veteran > 0) StatsTracker::AddMilestoneUserStat(STATS_GAMES_PLAYED, veteran);
  }
  stats->CompileEndOfGameStats();
  // A cup leaves its follow-up to OnPostCupGameState; the code below is for the other modes.
  if (cup) {
    info->OnPostCupGameState();
    return;
  }
  info->IncreaseGameNumber(true);
  // Rounds are raised until DetermineNextMatchups reports true or the rounds are finished, so a
  // round for which it reports false is passed over.
  while (info->GetCurrentRoundNumber() != GAMEINFO_ROUND_FINISHED) {
    if (info->DetermineNextMatchups(kTournamentMatchups)) break;
    info->IncreaseRoundNumber();
  }
  BaseSceneHandler* hub = scenes->Push(SCENE_TOURNAMENT_STANDINGS_ANIM, SCREEN_NOTHING, false);
#if TZ_RELEASE
  // The release program leaves the autosave to the standings scene through this flag; the other
  // build pushes a save scene on top of it, if saving is enabled.
  if (hub != nullptr) static_cast<CupHubScene*>(hub)->mDoAutoSave = true;
#else
  (void)hub;
  if (SaveLoadScene::IsIOEnabled()) {
    BaseSceneHandler* save = scenes->Push(SCENE_SAVE, SCREEN_NOTHING, false);
    if (save != nullptr) static_cast<SaveLoadScene*>(save)->mIsAutoSaving = true;
  }
#endif
}
