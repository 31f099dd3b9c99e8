// The pause menu and the post-game menu over a paused match.
#include "global/src/fe/pausemenu.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/core/function.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/core/snprintf.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/ai/game.h"
#include "global/src/camera/animcamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/overlay/summaryoverlay.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/main/gameclock.h"

// Runs the menu drawn over a paused match and the menu shown after a match has finished.
// SceneCreated finds the entries by name in the presentation and binds each to a member callback
// through a MenuList; Update then turns pad input into Next, Previous and Select, and Select leads
// to the callbacks. Resuming is spread over several frames: TransitionOut starts a closing slide
// and Update closes the menu state once that has played. Leaving a match ends in
// PauseReturnToFrontEnd, directly or after a countdown. Series wins come from StatsTracker, while
// GameInfoManager supplies mode, teams and pad sides.
eFEINPUT_PAD PauseMenuScene::mControllingInput = FE_ALL_PADS;

namespace {

constexpr int kPauseButtonA = 0x100;
constexpr int kPauseButtonB = 0x200;
constexpr int kPauseButtonStart = 0x1000;
constexpr const char* kPauseLayer = "Layer";
constexpr const char* kPauseClosingSlide = "menu in2";
constexpr const char* kPauseHighlite = "highlite";
// A forfeited match's final score: the forfeiting side's and the winner's.
constexpr int kForfeitScore = -5;
// Paired with kForfeitScore in OnSelectPopupYESFORFEIT, so a home forfeit is tracked as -5 to 1
// and an away forfeit as 1 to -5.
constexpr int kForfeitWinnerScore = 1;
constexpr f32 kRematchCameraBlend = 1.0f;
// The key of a team without a captain class.
constexpr u32 kPostGameNoTeamName = 0x094D126Fu;
// The series lead that is no longer close, and the one that is a rout.
constexpr int kSeriesClose = 2;
// Both limits are inclusive: a lead of 1 or 2 wins is close, 3 to 6 is clear, and 7 or more is a
// rout.
constexpr int kSeriesClear = 6;

void PausePlaySound(const char* name) { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

// When which is given, it is passed on to receive the pad that pressed, which matters when pad
// stands for all pads. Without an input object nothing counts as pressed.
bool PauseJustPressed(eFEINPUT_PAD pad, int button, eFEINPUT_PAD* which = nullptr) {
  return g_pFEInput != nullptr && g_pFEInput->JustPressed(pad, button, false, which);
}

bool PauseAutoPressed(eFEINPUT_PAD pad, int action) {
  return g_pFEInput != nullptr && g_pFEInput->IsAutoPressed(pad, action, true);
}

GameInfoManager* PauseInfo() { return GameInfoManager::s_pInstance; }

bool PauseInLesson() { return PauseInfo() != nullptr && PauseInfo()->mIsInScorza101Mode; }

// Reads the match's own state, which is separate from the FrontEnd::m_bGameOver flag that Update
// and OnSelectQUIT test. Without a game the answer is false.
bool PauseMatchEnded() { return g_pGame != nullptr && g_pGame->m_eGameState == GS_END_GAME; }

eGameModes PauseMode() { return PauseInfo() != nullptr ? PauseInfo()->mCurrentMode : GM_INVALID; }

// True from the moment the slide's time reaches its start plus its duration: a slide starting at
// 2.0 and lasting 0.5 counts as played at 2.5. With no presentation or active slide it is false,
// so a caller that waits on it keeps waiting.
bool SlidePlayed(const FEPresentation* presentation) {
  const TLSlide* slide = presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
  return slide != nullptr && presentation->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration;
}

// Searches only the slide that is active now, so the same name can give a different instance after
// SetActiveSlide. A null result is normal and callers check for it.
TLComponentInstance* FindEntry(FEPresentation* presentation, const char* name) {
  if (presentation == nullptr || presentation->m_pActiveSlide == nullptr) return nullptr;
  return FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(presentation->m_pActiveSlide, kPauseLayer, name);
}

TLComponentInstance* FindHighlite(TLComponentInstance* entry) {
  TLSlide* slide = entry != nullptr ? entry->GetActiveSlide() : nullptr;
  return slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kPauseHighlite) : nullptr;
}

// The entries' tables, names and callbacks in parallel.
using PauseCallback = void (PauseMenuScene::*)(TLComponentInstance*);

// Order here is menu order, not the order of the instance numbers: "MENU ITEM6" stands fourth and
// opens the visual options, while "MENU ITEM4" and "MENU ITEM5" follow with statistics and quit.
// Index i must mean the same entry in kRegularCallbacks, so a change to one table needs the same
// change in the other.
const char* const kRegularNames[PAUSE_REGULAR_ENTRIES] = {"MENU ITEM1", "MENU ITEM2", "MENU ITEM3",
                                                          "MENU ITEM6", "MENU ITEM4", "MENU ITEM5"};
const PauseCallback kRegularCallbacks[PAUSE_REGULAR_ENTRIES] = {
    &PauseMenuScene::OnSelectRESUME,        &PauseMenuScene::OnSelectCHOOSESIDES,
    &PauseMenuScene::OnSelectAUDIOOPTIONS,  &PauseMenuScene::OnSelectVISUALOPTIONS,
    &PauseMenuScene::OnSelectSTATISTICS,    &PauseMenuScene::OnSelectQUIT};
const char* const kLessonNames[PAUSE_101_ENTRIES] = {"MENU ITEM1", "MENU ITEM2", "MENU ITEM3"};
const PauseCallback kLessonCallbacks[PAUSE_101_ENTRIES] = {
    &PauseMenuScene::OnSelectLESSONS, &PauseMenuScene::OnSelectRESUME, &PauseMenuScene::OnSelectQUIT};

// Must choose by the same test as EntryNames. The lesson table has 3 callbacks and the regular one
// 6, so a mismatch would read past the shorter table or run the wrong action.
const PauseCallback* EntryCallbacks(ScreenContext context) {
  return context == SC_101_PAUSE ? kLessonCallbacks : kRegularCallbacks;
}

}  // namespace

// ---- the shared steps ------------------------------------------------------------------------

bool PauseCloseMenuState() {
  // Refuses while a scene is still loading and reports that through the result. A missing scene
  // manager does not block the exit.
  if (FESceneManager::s_pInstance != nullptr && !FESceneManager::s_pInstance->AreAllScenesValid()) return false;
  FrontEnd::ExitMenuState();
  return true;
}

void PauseReturnToFrontEnd() {
  glxSwapSetBlack();
  tzTaskManager* tasks = tzTaskManager::m_pInstance;
  // The lock is cleared only in the paused state, and ahead of the state request below. In other
  // states it is left as it was.
  if (tasks != nullptr && tasks->m_CurrState == GAMESTATE_PAUSED) tasks->m_Locked = 0;
  tzTaskManager::SetNextState(GAMESTATE_FRONT_END);
}

// ---- the pause menu ---------------------------------------------------------------------------

const char* const* PauseMenuScene::EntryNames(ScreenContext context, int* count) {
  // Contexts other than the lesson one, SC_UNKNOWN included, get the regular menu. The count is
  // written on both paths, so callers need not preset it.
  if (context == SC_101_PAUSE) {
    *count = PAUSE_101_ENTRIES;
    return kLessonNames;
  }
  *count = PAUSE_REGULAR_ENTRIES;
  return kRegularNames;
}

// Builds the list from the two parallel tables, then opens the first entry and closes the others
// so that the picture agrees with a selection at the top.
void PauseMenuScene::SceneCreated() {
  using Callback = MenuList<TLComponentInstance>::Callback;
  int count = 0;
  const char* const* names = EntryNames(mContext, &count);
  const PauseCallback* callbacks = EntryCallbacks(mContext);
  for (int i = 0; i < count; ++i) {
    TLComponentInstance* entry = FindEntry(m_pFEPresentation, names[i]);
    if (entry != nullptr) entry->SetActiveSlide(i == 0 ? DoubleHighlite::SLIDE_IN : DoubleHighlite::SLIDE_OUT);
    // An entry missing from the presentation is still handed to the list as null. That keeps list
    // positions equal to table positions, which TransitionOut relies on when it compares its index
    // with mCurrentIndex. The loop below skips such nulls.
    mMenuItems.AddItem(entry, Callback(Bind<void>(MemFun(callbacks[i]), this, placeholder0)), Callback(&DoubleHighlite::OpenItem),
                       Callback(&DoubleHighlite::CloseItem));
  }
  for (int i = 0; i < mMenuItems.mNumItemsAdded; ++i) {
    TLComponentInstance* entry = mMenuItems.mMenuItems[i].mType;
    if (entry == nullptr) continue;
    if (i == 0) {
      DoubleHighlite::OpenItem(entry);
    } else {
      DoubleHighlite::CloseItem(entry);
    }
  }
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP;
  EnableAutoPressed();
#if TZ_RELEASE
  // Takes the starting state for the comparison in Update. A pad that is absent now holds 0 and so
  // cannot be seen as pulled out until it has been connected once.
  for (int pad = 0; pad < 4; ++pad)
    mPadConnected[pad] = g_pFEInput != nullptr && g_pFEInput->IsConnected(static_cast<eFEINPUT_PAD>(pad)) ? 1 : 0;
#endif
}

// The stages go in strict order, and each one that is active returns: first the forfeit countdown,
// then the closing slide, then pulled pads, and the menu input last. The player therefore cannot
// move or select while the menu is on its way out.
void PauseMenuScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
#if TZ_RELEASE
  // Zero still counts as running and only a value below it fires. From 1.0 with steps of 0.25 the
  // countdown reads 0.0 after four updates and leaves on the fifth. The negative value then also
  // marks it as idle, so the request is made once.
  if (mLeaveCountdown >= 0.0f) {
    mLeaveCountdown -= dt;
    // Blacks the display on each update of the countdown, but not while the question popup is
    // still the top scene.
    if (OverlayManager::s_pInstance == nullptr || OverlayManager::s_pInstance->GetTopScene() != OVERLAY_POPUP)
      glxSwapSetBlack();
    if (mLeaveCountdown < 0.0f) PauseReturnToFrontEnd();
    return;
  }
#endif
  if (mIsInTransition) {
    // Until the closing slide has played, nothing else happens. The match resumes at the slide's
    // end, not when the entry was chosen.
    if (!SlidePlayed(m_pFEPresentation)) return;
    if (mTransitionTo == TRANSITION_TO_UNPAUSE) {
      PauseCloseMenuState();
      PausePlaySound("sfx_back");
    }
    mIsInTransition = false;
    mTransitionTo = TRANSITION_INVALID;
    return;
  }
  if (m_pFEPresentation == nullptr || m_pFEPresentation->m_pActiveSlide == nullptr) return;
#if TZ_RELEASE
  // A playing pad pulled out: the choose-sides scene in the menu's place.
  for (int pad = 0; pad < 4; ++pad) {
    const bool connected = g_pFEInput != nullptr && g_pFEInput->IsConnected(static_cast<eFEINPUT_PAD>(pad));
    const bool pulled = mPadConnected[pad] != 0 && !connected;
    // The new state is stored before the test below acts, so one disconnection is reported once.
    // Pads later in the loop keep their old state when the push returns early, so their removal is
    // still noticed on a later update.
    mPadConnected[pad] = connected ? 1 : 0;
    // A side of -1 means the pad is not playing, and pulling such a pad out is ignored. Lessons
    // ignore it too.
    if (pulled && PauseInfo() != nullptr && PauseInfo()->GetPlayingSide(static_cast<unsigned short>(pad)) != -1 &&
        !PauseInLesson() && OverlayManager::s_pInstance != nullptr) {
      OverlayManager::s_pInstance->Push(IGSCENE_CHOOSE_SIDES, SCREEN_FORWARD, true);
      return;
    }
  }
#endif
  const eFEINPUT_PAD pads = mControllingInput;
  // Preset to the pads being read, so mQuittingController gets a defined value even if the press
  // does not report a single pad.
  eFEINPUT_PAD which = pads;
  if (PauseAutoPressed(pads, PAD_DPAD_UP)) {
    mMenuItems.Previous();
  } else if (PauseAutoPressed(pads, PAD_DPAD_DOWN)) {
    mMenuItems.Next();
  } else if (PauseJustPressed(pads, kPauseButtonA, &which)) {
    // Stored before Select, because the quit callback reached from there passes this pad to the
    // question popup.
    mQuittingController = which;
    mMenuItems.Select();
    PausePlaySound("sfx_accept");
  } else if (PauseJustPressed(pads, kPauseButtonB) ||
             (!FrontEnd::m_bGameOver && PauseJustPressed(pads, kPauseButtonStart))) {
    // With the match still on, B or Start resumes through the closing slide. Once the game is over
    // Start is ignored, and B closes the menu state at once without the slide.
    if (!FrontEnd::m_bGameOver) {
      // "sfx_back" plays when the closing slide ends.
      OnSelectRESUME(nullptr);
    } else {
      PauseCloseMenuState();
      PausePlaySound("sfx_back");
    }
  }
}

// The flag and target are set before the early return, since Update drives the rest from them.
// Only the unpause transition changes the picture.
void PauseMenuScene::TransitionOut(TransitionType type) {
  mIsInTransition = true;
  mTransitionTo = type;
  if (type != TRANSITION_TO_UNPAUSE || m_pFEPresentation == nullptr) return;
  m_pFEPresentation->SetActiveSlide(kPauseClosingSlide);
  m_pFEPresentation->Update(0.0f);
  int count = 0;
  const char* const* names = EntryNames(mContext, &count);
  for (int i = 0; i < count && i < mMenuItems.mNumItemsAdded; ++i) {
    // The entries are looked up again because the closing slide is now active and FindEntry
    // searches that one. The instances held by mMenuItems were found in the slide active when the
    // scene was created.
    TLComponentInstance* entry = FindEntry(m_pFEPresentation, names[i]);
    if (entry == nullptr) continue;
    entry->SetActiveSlide(DoubleHighlite::SLIDE_OUT);
    entry->Update(0.0f);
    TLComponentInstance* highlite = FindHighlite(entry);
    if (highlite == nullptr) continue;
    // Only the selected entry keeps its highlite, which plays out in the menu's colour. The
    // highlites of the others are hidden, so they do not show during the closing slide.
    if (i == mMenuItems.mCurrentIndex) {
      highlite->SetActiveSlide(DoubleHighlite::SLIDE_OUT);
      highlite->Update(0.0f);
      highlite->SetAssetColour(MenuHighliteColour);
    } else {
      highlite->m_bVisible = 0;
    }
  }
}

void PauseMenuScene::OnSelectRESUME(TLComponentInstance*) {
  // Only starts the closing; Update leaves the menu state later. The item is not used, which lets
  // the B and Start path call this with null.
  TransitionOut(TRANSITION_TO_UNPAUSE);
  if (g_pFEInput != nullptr) g_pFEInput->Reset();
#if TZ_RELEASE
  PausePlaySound("sfx_screen_back");
  PausePlaySound("sfx_pause_resume");
#endif
}

void PauseMenuScene::OnSelectCHOOSESIDES(TLComponentInstance*) {
  if (OverlayManager::s_pInstance != nullptr) OverlayManager::s_pInstance->Push(IGSCENE_CHOOSE_SIDES, SCREEN_FORWARD, true);
}

void PauseMenuScene::OnSelectAUDIOOPTIONS(TLComponentInstance*) {
  if (OverlayManager::s_pInstance != nullptr) OverlayManager::s_pInstance->Push(IGSCENE_PAUSE_AUDIO, SCREEN_FORWARD, true);
}

void PauseMenuScene::OnSelectVISUALOPTIONS(TLComponentInstance*) {
  if (OverlayManager::s_pInstance != nullptr) OverlayManager::s_pInstance->Push(IGSCENE_PAUSE_VISUAL, SCREEN_FORWARD, true);
}

void PauseMenuScene::OnSelectSTATISTICS(TLComponentInstance*) {
  OverlayManager* overlays = OverlayManager::s_pInstance;
  BaseSceneHandler* h = overlays != nullptr ? overlays->Push(OVERLAY_SUMMARY_PAUSE, SCREEN_FORWARD, true) : nullptr;
  // The cast gives null both when nothing was pushed and when the scene is of another type, so one
  // check covers both cases.
  auto* summary = dynamic_cast<SummaryOverlay*>(h);
  if (summary == nullptr) return;
  summary->m_controllingInput = mControllingInput;
  summary->mButtonState = SummaryOverlay::BS_B_ONLY;
}

void PauseMenuScene::OnSelectLESSONS(TLComponentInstance*) {
  if (OverlayManager::s_pInstance != nullptr)
    OverlayManager::s_pInstance->Push(IGSCENE_LESSON_SELECT, SCREEN_FORWARD, true);
}

void PauseMenuScene::OnSelectQUIT(TLComponentInstance*) {
  OverlayManager* overlays = OverlayManager::s_pInstance;
  if (overlays == nullptr) return;
  // After the game is over no question is asked: the top two scenes come off the stack and the
  // brag overlay takes their place.
  if (FrontEnd::m_bGameOver) {
    overlays->Pop();
    overlays->Pop();
    overlays->Push(OVERLAY_BRAG, SCREEN_FORWARD, false);
    return;
  }
  auto* popup = dynamic_cast<FEPopupMenu*>(overlays->Push(OVERLAY_POPUP, SCREEN_NOTHING, false));
  if (popup == nullptr) return;
  popup->mControlInput = mQuittingController;
  // A forfeit is the default question. A lesson takes precedence over the mode, and a friendly or
  // already ended match asks only about quitting, since neither is recorded as a forfeit.
  ePopupMenu kind = POPUP_INGAME_FORFEIT_MATCH;
  if (PauseInLesson()) {
    kind = POPUP_INGAME_QUIT_SCORZA_101;
  } else if (PauseMode() == GM_FRIENDLY || PauseMatchEnded()) {
    kind = POPUP_INGAME_QUIT_MATCH;
  }
  using Answer = FEPopupMenu::Callback;
  popup->Create(kind, Answer(Bind<void>(MemFun(&PauseMenuScene::OnSelectPopupNOFORFEIT), this)),
                Answer(Bind<void>(MemFun(&PauseMenuScene::OnSelectPopupYESFORFEIT), this)));
}

void PauseMenuScene::OnSelectPopupYESFORFEIT() {
  GameInfoManager* info = PauseInfo();
  // Lessons and ended matches skip all recording and go straight to the front end.
  if (!PauseInLesson() && !PauseMatchEnded() && info != nullptr) {
#if TZ_RELEASE
    // Counted only in a cup (for the side of the user's cup team) and in a
    // tournament (for the side of the quitting pad).
    s32 side = -1;
    // In a cup the side follows the user's team, whichever pad answered. With that team on side 1,
    // side becomes 1 and an away forfeit is recorded. If neither side matches, side stays -1 and
    // no result is written.
    if (info->IsInCupMode()) {
      const eTeamID team = info->GetUserSelectedCupTeam();
      for (short s = 0; s < 2; ++s)
        if (team != TEAM_INVALID && info->GetTeam(s) == team) side = s;
    } else if (info->IsInTournamentMode() && mQuittingController >= FE_PAD1_ID && mQuittingController <= FE_PAD4_ID) {
      side = info->GetPlayingSide(static_cast<unsigned short>(mQuittingController));
    }
#else
    s32 side = -1;
    if (info->mCurrentMode != GM_FRIENDLY && mQuittingController >= FE_PAD1_ID && mQuittingController <= FE_PAD4_ID)
      side = info->GetPlayingSide(static_cast<unsigned short>(mQuittingController));
#endif
    if (side == 0) {
      // The 1 after STATS_WIN is the winning side, the opposite of the forfeiting side 0, and the
      // two scores follow in side order. The branch below mirrors this for side 1.
      StatsTracker::Track(STATS_WIN, 1, 0, kForfeitScore, kForfeitWinnerScore, 0);
      info->SetResultsOfLastUserGame(RESULT_HOME_FORFEITS);
    } else if (side == 1) {
      StatsTracker::Track(STATS_WIN, 0, 0, kForfeitWinnerScore, kForfeitScore, 0);
      info->SetResultsOfLastUserGame(RESULT_AWAY_FORFEITS);
    }
#if TZ_RELEASE
    // Cup and tournament matches do not leave here. The countdown is started and Update makes the
    // request when it runs out, whether or not a side was found above.
    if (info->IsInCupOrTournamentMode()) {
      mLeaveCountdown = PAUSE_FORFEIT_LEAVE_DELAY;
      return;
    }
#endif
  }
  PauseReturnToFrontEnd();
}

// ---- the post-game menu ---------------------------------------------------------------------------

PausePostGameScene::PausePostGameScene() {
  for (auto& score : mScoreBuffer) score[0] = 0;
  mRematchTextBuffer[0] = 0;
}

namespace {

const char* const kPostGameNames[POST_GAME_ENTRIES] = {"MENU ITEM1", "MENU ITEM2", "MENU ITEM3"};

// The string key of a side's captain, or "NOT_YET_DEFINED".
u32 PostGameTeamKey(int side) {
  // Finds the row for the side's team and uses its character class as an index into
  // CCToStringName. The range check guards that index, and a team with no usable row ends at the
  // fallback key.
  GameInfoManager* info = PauseInfo();
  const eTeamID team = info != nullptr ? info->GetTeam(static_cast<short>(side)) : TEAM_INVALID;
  for (const TeamClassEntry& row : TeamID2CharacterClassTable) {
    if (row.team != team) continue;
    const int cc = static_cast<int>(row.characterClass);
    if (cc >= 0 && cc < FE_NUM_CHARACTER_NAMES) return CCToStringName[cc];
  }
  return kPostGameNoTeamName;
}

void PostGameShowKey(TLTextInstance* text, u32 key) {
  if (text == nullptr) return;
  text->m_LocStrId = key;
  // Added with OR so that other overload flags on the text stay set.
  text->m_OverloadFlags |= TL_TEXT_OVERLOAD_LOC_STRING;
}

TLTextInstance* PostGameColumnText(FEPresentation* presentation, int side, const char* name) {
  char column[32];
  // Sides count from 0 but the columns from 1, so side 0 reads "numeric_column_sm1".
  tzSNPrintf(column, sizeof column, "numeric_column_sm%d", side + 1);
  TLComponentInstance* c = FindEntry(presentation, column);
  TLSlide* slide = c != nullptr ? c->GetActiveSlide() : nullptr;
  return slide != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, name) : nullptr;
}

}  // namespace

void PausePostGameScene::SceneCreated() {
  using Callback = MenuList<TLComponentInstance>::Callback;
  EnableAutoPressed();
  if (TLComponentInstance* buttons = FindEntry(m_pFEPresentation, "buttons")) buttons->SetActiveSlide("A");
  // Parallel to kPostGameNames: the position in this array decides which entry runs which
  // callback.
  void (PausePostGameScene::*const callbacks[POST_GAME_ENTRIES])() = {
      &PausePostGameScene::OnSelectRematch, &PausePostGameScene::OnSelectChangeTeams, &PausePostGameScene::OnSelectQuit};
  for (int i = 0; i < POST_GAME_ENTRIES; ++i) {
    TLComponentInstance* entry = FindEntry(m_pFEPresentation, kPostGameNames[i]);
    if (entry != nullptr) entry->SetActiveSlide(i == 0 ? DoubleHighlite::SLIDE_IN : DoubleHighlite::SLIDE_OUT);
    mMenuItems.AddItem(entry, Callback(Bind<void>(MemFun(callbacks[i]), this)),
                       Callback(&DoubleHighlite::OpenItem), Callback(&DoubleHighlite::CloseItem));
  }
  for (int i = 0; i < mMenuItems.mNumItemsAdded; ++i) {
    TLComponentInstance* entry = mMenuItems.mMenuItems[i].mType;
    if (entry == nullptr) continue;
    if (i == 0) {
      DoubleHighlite::OpenItem(entry);
    } else {
      DoubleHighlite::CloseItem(entry);
    }
  }
  mMenuItems.mFlags = MENU_LIST_FLAG_WRAP;
  const StatsTracker* stats = StatsTracker::s_pInstance;
  // Fills one column per side with the captain's name and the games won. Without a tracker both
  // scores read 0.
  for (int side = 0; side < 2; ++side) {
    PostGameShowKey(PostGameColumnText(m_pFEPresentation, side, "TEAM"), PostGameTeamKey(side));
    OverlayCopyText(mScoreBuffer[side], POST_GAME_SCORE_LENGTH, OverlayNumber(stats != nullptr ? stats->mNumGamesWon[side] : 0));
    OverlayShowText(PostGameColumnText(m_pFEPresentation, side, "LINE_0"), mScoreBuffer[side]);
  }
  ShowSeriesLine();
}

// Chooses the message by who is human, who leads and by how much. It leaves the text as it stands
// when there is no game info or no human side.
void PausePostGameScene::ShowSeriesLine() {
  TLTextInstance* text = m_pFEPresentation != nullptr && m_pFEPresentation->m_pActiveSlide != nullptr
                             ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation->m_pActiveSlide,
                                                                         kPauseLayer, "MESSAGE 1")
                             : nullptr;
  GameInfoManager* info = PauseInfo();
  if (text == nullptr || info == nullptr) return;
  const eGameModes mode = info->mCurrentMode;
  // The mode indexes an array, so GM_INVALID and other values out of range must be turned into
  // null first.
  const BasicGameInfo* game = mode >= 0 && mode < GM_NUM_MODES ? info->mGameInfo[mode] : nullptr;
  bool human[2] = {false, false};
  if (game != nullptr) {
    // Several pads may share a side, and values other than 0 and 1 mark no side.
    for (s16 side : game->mPadSides)
      if (side == 0 || side == 1) human[side] = true;
  }
  if (!human[0] && !human[1]) return;
  const StatsTracker* stats = StatsTracker::s_pInstance;
  const s32 w0 = stats != nullptr ? stats->mNumGamesWon[0] : 0;
  const s32 w1 = stats != nullptr ? stats->mNumGamesWon[1] : 0;
  // Positive when side 0 leads. At 5 wins to 2, d is 3 and size is 3, which falls in the clear
  // band.
  const s32 d = w0 - w1;
  const s32 size = d < 0 ? -d : d;
  // The number of the coming game is the total of wins plus one: at 2 to 2 the level line names
  // game 5.
  const OverlayString nextGame = OverlayNumber(w0 + w1 + 1);
  auto teamName = [](int side) { return OverlayLocString(PostGameTeamKey(side)); };
  // Lines with an argument are built in mRematchTextBuffer through SetText. Those without one are
  // shown directly by their key.
  auto formatted = [&](u32 key, const OverlayString& argument) { SetText(*text, Format(OverlayLocString(key), argument)); };
  if (human[0] && human[1]) {
    if (d == 0) {
      formatted(PostGameLine::BOTH_LEVEL, nextGame);
    } else {
      const int leader = d > 0 ? 0 : 1;
      if (size <= kSeriesClose) {
        // A close series names the leader, whereas the clear and rout lines below name the side
        // that trails.
        formatted(PostGameLine::BOTH_CLOSE, teamName(leader));
      } else if (size <= kSeriesClear) {
        formatted(PostGameLine::BOTH_CLEAR, teamName(1 - leader));
      } else {
        formatted(PostGameLine::BOTH_ROUT, teamName(1 - leader));
      }
    }
    return;
  }
  const int humanSide = human[0] ? 0 : 1;
  if (d == 0) {
    formatted(PostGameLine::ONE_LEVEL, nextGame);
    return;
  }
  // Turns the sign to the human's view. A human on side 1 with wins at 1 to 4 has d of -3 and is
  // ahead, and the clear line then names side 0.
  const bool ahead = humanSide == 0 ? d > 0 : d < 0;
  if (ahead) {
    if (size <= kSeriesClose) {
      PostGameShowKey(text, PostGameLine::ONE_AHEAD_CLOSE);
    } else if (size <= kSeriesClear) {
      formatted(PostGameLine::ONE_AHEAD_CLEAR, teamName(1 - humanSide));
    } else {
      PostGameShowKey(text, PostGameLine::ONE_AHEAD_ROUT);
    }
  } else if (size <= kSeriesClose) {
    PostGameShowKey(text, PostGameLine::ONE_BEHIND_CLOSE);
  } else if (size <= kSeriesClear) {
    PostGameShowKey(text, PostGameLine::ONE_BEHIND_CLEAR);
  } else {
    PostGameShowKey(text, PostGameLine::ONE_BEHIND_ROUT);
  }
}

void PausePostGameScene::SetText(TLTextInstance& text, const BasicString<unsigned short>& string) {
  OverlayCopyText(mRematchTextBuffer, POST_GAME_LINE_LENGTH, string);
  mRematchTextBuffer[POST_GAME_LINE_LENGTH - 1] = 0;
  text.SetString(mRematchTextBuffer);
}

void PausePostGameScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  // Input from any pad counts here, and at most one action is taken per update, with A ahead of
  // the D-pad.
  if (PauseJustPressed(FE_ALL_PADS, kPauseButtonA)) {
    mMenuItems.Select();
    PausePlaySound("sfx_accept");
  } else if (PauseAutoPressed(FE_ALL_PADS, PAD_DPAD_DOWN)) {
    mMenuItems.Next();
  } else if (PauseAutoPressed(FE_ALL_PADS, PAD_DPAD_UP)) {
    mMenuItems.Previous();
  }
}

void PausePostGameScene::OnSelectRematch() {
  // Saving has to come before the reset below, which would otherwise clear the stats first.
  // Without a game the time written is 0.
  if (Config::Global().Get<bool>("save_stats", false) && StatsTracker::s_pInstance != nullptr)
    StatsTracker::s_pInstance->WriteStats(g_pGame != nullptr ? g_pGame->GetGameTime() : 0.0f, -1.0f, nullptr);
  if (StatsTracker::s_pInstance != nullptr) StatsTracker::s_pInstance->ResetCurrentStats();
#if TZ_RELEASE
  if (OverlayManager* overlays = OverlayManager::s_pInstance; overlays != nullptr && overlays->IsOnStack(OVERLAY_WINNER))
    overlays->SetVisible(OVERLAY_WINNER, false, true);
  FrontEnd::m_bGameOver = 0;
#endif
  PauseCloseMenuState();
  // The camera is popped before it is deleted, and the shared pointer is cleared afterwards so
  // that no later code uses or deletes it again.
  cCameraManager::PopCameraWithTransition(kRematchCameraBlend, eCT_EASE_IN, nullptr);
  delete FrontEnd::m_pPauseMenuCamera;
  FrontEnd::m_pPauseMenuCamera = nullptr;
#if TZ_RELEASE
  // The menu came over the end of the game's pause, to which closing it
  // returns; the game no longer over, that pause would be one in the match,
  // which holds the new game's opening.  The rematch goes back to match play.
  tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
#endif
  // The new game begins last, once the menu state, the camera and the game-over flag have been
  // dealt with.
  if (g_pGame != nullptr) g_pGame->BeginGame(true, false);
}

void PausePostGameScene::Leave(bool changeTeams) {
  GameInfoManager* info = PauseInfo();
  // Set before the paths divide, so the choice holds both through the brag overlay and on the
  // direct way to the front end.
  if (changeTeams && info != nullptr) info->mGoToChooseCaptains = true;
  // With more than one player the brag overlay is pushed and this function makes no front-end
  // request. One player, or no game info, goes back directly.
  if (info != nullptr && info->GetNumPlayers() > 1) {
    if (OverlayManager::s_pInstance != nullptr) OverlayManager::s_pInstance->Push(OVERLAY_BRAG, SCREEN_NOTHING, true);
    return;
  }
  PauseReturnToFrontEnd();
}

void PausePostGameScene::OnSelectChangeTeams() { Leave(true); }
void PausePostGameScene::OnSelectQuit() { Leave(false); }
