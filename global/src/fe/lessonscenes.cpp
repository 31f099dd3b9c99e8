// The lesson list, a lesson's page, the lesson ticker and the quick gameplay
// options.
#include "global/src/fe/lessonscenes.h"

#include "engine/global/src/core/function.h"
#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/messenger.h"
#include "global/src/fe/optionssubmenu.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/pausemenu.h"
#include "global/src/fe/scrolltext.h"
#include "global/src/fe/titlescenes.h"

// Drives the lesson menus through OverlayManager: the list pushes the page of the highlighted
// lesson, and the page pushes its movie or goes back to the list. The list position and the chosen
// lesson are static, so they outlive the scene objects that replace one another. In the list,
// sCurrentRow is kept equal to sRowOffset plus the menu's index, and the rows are refilled after
// each move. The ticker keeps a separate static tip history and, in random mode, starts its next
// tip from its own finished callback. The quick options scene stands apart: it edits the current
// game's options through a menu it owns and saves them on leaving.
s32 LessonSelectScene::sRowOffset = 0;
s32 LessonSelectScene::sCurrentRow = 0;
s32 LessonScene::mLessonIndex = 1;

namespace {

constexpr int kLessonButtonA = 0x100;
constexpr int kLessonButtonB = 0x200;
constexpr int kLessonButtonY = 0x800;
constexpr const char* kLessonLayer = "Layer";
// The highest first row: lessons 8 to 11 shown.
constexpr s32 kLessonLastOffset = LESSON_COUNT - LESSON_ROWS;
constexpr int kLessonIdLength = 64;
constexpr int kLessonMovieLength = 128;
// The level the gameplay page offers only once it is unlocked.
constexpr int kQuickLegendSkill = 4;
// Passed as the locked skill when nothing is locked; it lies outside the skill numbers, which
// kQuickLegendSkill belongs to.
constexpr int kQuickNoLockedSkill = -1;

void LessonPlaySound(const char* name) { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

bool LessonJustPressed(int button) { return g_pFEInput != nullptr && g_pFEInput->JustPressed(FE_ALL_PADS, button, false); }

bool LessonAutoPressed(int action) { return g_pFEInput != nullptr && g_pFEInput->IsAutoPressed(FE_ALL_PADS, action, true); }

TLComponentInstance* LessonRow(FEPresentation* presentation, int row) {
  if (presentation == nullptr || presentation->m_pActiveSlide == nullptr) return nullptr;
  char name[16];
  // Component names count from 1, so row 0 is "MENU ITEM1" and row 3 is "MENU ITEM4".
  tzSNPrintf(name, sizeof name, "MENU ITEM%d", row + 1);
  return FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(presentation->m_pActiveSlide, kLessonLayer, name);
}

// Plays the instance's active slide to its end.
void PlayToEnd(TLComponentInstance* row) {
  const TLSlide* slide = row->GetActiveSlide();
  if (slide != nullptr) row->Update(slide->m_fStartTime + slide->m_fDuration);
}

// ---- the ticker's tips --------------------------------------------------------------------

s8 s_tipHistory[LESSON_TIP_HISTORY] = {-1, -1, -1, -1, -1};
// The slot the next random tip overwrites, always 0 to LESSON_TIP_HISTORY - 1.
int s_tipInsert = 0;
bool s_tipHistoryReset = true;

// Unused slots hold -1, which equals no tip number, so a part-filled history excludes only tips
// really shown.
bool TipInHistory(int tip) {
  for (s8 past : s_tipHistory)
    if (past == tip) return true;
  return false;
}

}  // namespace

// ---- the lesson list ------------------------------------------------------------------------

LessonSelectScene::LessonSelectScene() {
  for (auto& buffer : mNumberBuffers) buffer[0] = 0;
}

// Prepares each row in three steps: register it with the menu, run its slide to the end so that
// nothing is seen moving, then leave it open or closed according to the saved position. The texts
// come last, through UpdateAllRows, once the menu's current index is set.
void LessonSelectScene::SceneCreated() {
  using Callback = MenuList<TLComponentInstance>::Callback;
  for (int row = 0; row < LESSON_ROWS; ++row) {
    TLComponentInstance* item = LessonRow(m_pFEPresentation, row);
    if (item == nullptr) continue;
    item->SetActiveSlide(row == 0 ? DoubleHighlite::SLIDE_IN : DoubleHighlite::SLIDE_OUT);
    if (mDoSlideIn) {
      // UpdateRow uses the row number as an index into mMenuItems, which matches as long as each
      // row's component was found and added here in order. Selecting goes to this scene's
      // StartLesson, while opening and closing go to the shared DoubleHighlite functions.
      mMenuItems.AddItem(item, Callback(Bind<void>(MemFun(&LessonSelectScene::StartLesson), this)),
                         Callback(&DoubleHighlite::OpenItem), Callback(&DoubleHighlite::CloseItem));
      if (row == 0) {
        DoubleHighlite::OpenItem(item);
      } else {
        DoubleHighlite::CloseItem(item);
      }
    }
    PlayToEnd(item);
    // Turns the saved lesson back into a visible row: with sRowOffset 3 and sCurrentRow 5, row 2
    // is opened and the other rows take the closed look.
    if (row == sCurrentRow - sRowOffset) {
      DoubleHighlite::OpenItem(item);
    } else {
      item->SetActiveSlide(DoubleHighlite::SLIDE_OUT);
      TLSlide* slide = item->GetActiveSlide();
      auto* highlite = slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "highlite") : nullptr;
      if (highlite != nullptr) {
        highlite->m_bVisible = 1;
        highlite->SetActiveSlide(DoubleHighlite::SLIDE_OUT);
        highlite->SetAssetColour(MenuHighliteColour);
      }
      // A zero step applies the slide and colour just set without moving time on.
      item->Update(0.0f);
    }
  }
  const int current = sCurrentRow - sRowOffset;
  // The range test covers the case where fewer items were added than there are rows; the menu then
  // keeps the index it had.
  if (current >= 0 && current < mMenuItems.mNumItemsAdded) mMenuItems.SetCurrent(current);
  UpdateAllRows();
}

// Fills both the "IN" and the "OUT" slide, because each has its own text instances. A row
// therefore shows the right lesson whichever slide a later highlight change selects.
void LessonSelectScene::UpdateRow(int row) {
  TLComponentInstance* item = LessonRow(m_pFEPresentation, row);
  if (item == nullptr || row < 0 || row >= LESSON_ROWS) return;
  const s32 lesson = sRowOffset + row;
  TLTextInstance* numbers[2] = {};
  TLTextInstance* titles[2] = {};
  const char* const slides[2] = {"IN", "OUT"};
  for (int i = 0; i < 2; ++i) {
    // The lookup goes through the active slide, so each slide has to be made active in turn. A
    // slide or text that isn't found leaves its entry null and is skipped when the strings are
    // set.
    item->SetActiveSlide(slides[i]);
    PlayToEnd(item);
    TLSlide* slide = item->GetActiveSlide();
    if (slide == nullptr) continue;
    numbers[i] = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "Text");
    titles[i] = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "pauseresume");
  }
  // The loop above ends on the "OUT" slide, so the highlighted row has to be put back on "IN" and
  // its highlight callback run again. Without this the highlight would vanish each time the rows
  // are refilled.
  if (row == sCurrentRow - sRowOffset) {
    item->SetActiveSlide(slides[0]);
    MenuItem<TLComponentInstance>& current = mMenuItems.mMenuItems[row];
    if (row < mMenuItems.mNumItemsAdded && !current.mCallbacks[MenuItem<TLComponentInstance>::CB_HIGHLIGHT].IsEmpty())
      current.mCallbacks[MenuItem<TLComponentInstance>::CB_HIGHLIGHT](current.mType);
  }
  // The shown number counts from 1: with sRowOffset 8, row 3 is lesson 11 and reads 12. Each row
  // has its own buffer, so filling one leaves the others' numbers alone.
  OverlayCopyText(mNumberBuffers[row], LESSON_NUMBER_LENGTH, OverlayNumber(lesson + 1));
  char id[kLessonIdLength];
  tzSNPrintf(id, sizeof id, "TUTORIAL_INSTRUCTION_TITLE_%d", static_cast<int>(lesson + 1));
  for (int i = 0; i < 2; ++i) {
    if (numbers[i] != nullptr) numbers[i]->SetString(mNumberBuffers[row]);
    if (titles[i] != nullptr) titles[i]->SetStringId(id);
  }
}

void LessonSelectScene::UpdateAllRows() {
  for (int row = 0; row < LESSON_ROWS; ++row) UpdateRow(row);
}

// The page counts lessons from 1 and the ticker from 0, hence the different arguments: with
// sCurrentRow 5 the page gets 6 and the ticker gets 5. The ticker value is never negative here, so
// this picks a fixed tip and not the random cycle.
void LessonSelectScene::StartLesson() {
  if (OverlayManager::s_pInstance != nullptr) OverlayManager::s_pInstance->Push(IGSCENE_LESSON, SCREEN_NOTHING, true);
  LessonScene::SetLesson(sCurrentRow + 1);
  SetTickerLesson(sCurrentRow);
}

void LessonSelectScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (LessonJustPressed(kLessonButtonA)) {
    mMenuItems.Select();
    LessonPlaySound("sfx_accept");
  } else if (LessonJustPressed(kLessonButtonB)) {
    if (OverlayManager::s_pInstance != nullptr)
      OverlayManager::s_pInstance->Push(IGSCENE_SCORZA_101_PAUSE, SCREEN_NOTHING, true);
    LessonPlaySound("sfx_back");
    // Going back to the pause menu forgets the position, so the list next opens at its first
    // lesson. Opening a lesson with A leaves both values alone, which is how the list returns to
    // the same place.
    sRowOffset = 0;
    sCurrentRow = 0;
  } else if (LessonAutoPressed(PAD_DPAD_UP)) {
    // A false result means the highlight could not move up within the four rows, so the window
    // moves instead. At offset 3 on the top row, up gives offset 2 and lesson 2; at offset 0 it
    // jumps to offset 8 and row 3, which is lesson 11.
    if (!mMenuItems.Previous()) {
      if (sRowOffset > 0) {
        --sRowOffset;
      } else {
        sRowOffset = kLessonLastOffset;
        mMenuItems.SetCurrent(LESSON_ROWS - 1);
      }
    }
    // Recomputed after the index and the offset have both settled; UpdateAllRows depends on it to
    // find the highlighted row.
    sCurrentRow = sRowOffset + mMenuItems.mCurrentIndex;
    UpdateAllRows();
    LessonPlaySound("sfx_menu_move_up");
  } else if (LessonAutoPressed(PAD_DPAD_DOWN)) {
    if (!mMenuItems.Next()) {
      // Tests whether a lesson lies below the last visible row. At offset 7 the last row shows
      // lesson 10, so the window moves to 8; at offset 8 it shows 11, so the list starts again
      // from lesson 0.
      if (sRowOffset + LESSON_ROWS - 1 < LESSON_COUNT - 1) {
        ++sRowOffset;
      } else {
        sRowOffset = 0;
        mMenuItems.SetCurrent(0);
      }
    }
    sCurrentRow = sRowOffset + mMenuItems.mCurrentIndex;
    UpdateAllRows();
    LessonPlaySound("sfx_menu_move_down");
  }
}

// ---- a lesson's page ------------------------------------------------------------------------------

void LessonScene::SetLesson(int lesson) { mLessonIndex = lesson; }

// Reads mLessonIndex to build the ids, so lesson 3 asks for the title and body ids ending in _3.
// Title and body are looked up separately, and one that is missing doesn't stop the other.
void LessonScene::SceneCreated() {
  char title[kLessonIdLength];
  char body[kLessonIdLength];
  tzSNPrintf(title, sizeof title, "LOC_TUTORIAL_INSTRUCTION_TITLE_%d", static_cast<int>(mLessonIndex));
  tzSNPrintf(body, sizeof body, "LOC_TUTORIAL_INSTRUCTION_BODY_%d", static_cast<int>(mLessonIndex));
  TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  if (slide == nullptr) return;
  if (auto* text = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, kLessonLayer, "title")) text->SetStringId(title);
  if (auto* text = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, kLessonLayer, "body")) text->SetStringId(body);
}

// The buttons are tested as one chain, so A wins over B, and B over Y, when they are pressed in
// the same update.
void LessonScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  OverlayManager* overlays = OverlayManager::s_pInstance;
  if (LessonJustPressed(kLessonButtonA)) {
    if (overlays == nullptr) return;
    char file[kLessonMovieLength];
    tzSNPrintf(file, sizeof file, "movies/lesson%d.qmv", static_cast<int>(mLessonIndex));
    // Guarantees an ended string even if the formatted name were to fill the whole buffer.
    file[kLessonMovieLength - 1] = 0;
#if TZ_RELEASE
    // The release program's own lesson movie scene, over the page: it pops
    // itself when done, and holds the input meanwhile.
    auto* movie = dynamic_cast<MoviePlayerScene*>(overlays->Push(IGSCENE_LESSON_MOVIE_PLAYER, SCREEN_FORWARD, false));
    if (movie == nullptr) return;
    movie->SetMovieDetails(file, /*withSound=*/true, /*loop=*/false);
    movie->mNextScene = IGSCENE_LESSON;
    movie->mPushWithPop = false;
    if (g_pFEInput != nullptr) g_pFEInput->PushExclusiveInputLock(movie, IGSCENE_LESSON_MOVIE_PLAYER);
    LessonPlaySound("sfx_accept");
#else
    // Here the movie replaces the page, so it is told to come back to IGSCENE_LESSON when it ends.
    auto* movie = dynamic_cast<MoviePlayerScene*>(overlays->Push(SCENE_MOVIE_PLAYER, SCREEN_NOTHING, true));
    if (movie == nullptr) return;
    movie->Configure(file, true, false, IGSCENE_LESSON);
#endif
  } else if (LessonJustPressed(kLessonButtonB)) {
    if (overlays != nullptr) overlays->Push(IGSCENE_LESSON_SELECT, SCREEN_NOTHING, true);
  } else if (LessonJustPressed(kLessonButtonY)) {
    PauseCloseMenuState();
  }
}

// ---- the ticker -------------------------------------------------------------------------------

const s8* LessonTipHistory() { return s_tipHistory; }

// Does nothing lasting unless the ticker scene is stacked: the cast gives null for a missing or
// different scene, and the return comes before a tip is drawn, so the history records only tips
// that are handed to the ticker.
void SetTickerLesson(int lesson) {
  if (s_tipHistoryReset) {
    for (s8& tip : s_tipHistory) tip = -1;
    s_tipInsert = 0;
    s_tipHistoryReset = false;
  }
  OverlayManager* overlays = OverlayManager::s_pInstance;
  BaseSceneHandler* scene = overlays != nullptr ? overlays->GetScene(OVERLAY_LESSON_TICKER) : nullptr;
  auto* ticker = dynamic_cast<KSBMessengerScene*>(scene);
  if (ticker == nullptr) return;
  // Kept in its own variable because lesson is overwritten with the drawn tip, while the choice of
  // callback below still needs to know which mode was asked for.
  const bool random = lesson < 0;
  if (random) {
    int tip = 0;
    // The loop can always end: the history excludes at most 5 of the 12 tips, leaving at least 7
    // to draw.
    do {
      tip = static_cast<int>(tzRandom(LESSON_COUNT, &tzDefaultSeed));
    } while (TipInHistory(tip));
    s_tipHistory[s_tipInsert] = static_cast<s8>(tip);
    // The history is a ring: after slot 4 is written, (4 + 1) % 5 gives 0, and the oldest tip is
    // the next to be replaced.
    s_tipInsert = (s_tipInsert + 1) % LESSON_TIP_HISTORY;
    lesson = tip;
  }
  ticker->EnableScrolling(true);
  if (ticker->m_scrollText != nullptr) {
    // The callback keeps the random cycle going, since LessonTickerDoneCB calls back here with -1.
    // A fixed lesson sets an empty callback, which also ends a random cycle already running.
    ticker->m_scrollText->m_messageFinishedCB =
        random ? FEScrollText::Callback(&LessonTickerDoneCB) : FEScrollText::Callback();
  }
  char id[kLessonIdLength];
  tzSNPrintf(id, sizeof id, "TUTORIAL_INSTRUCTION_TICKER_%d", lesson + 1);
  ticker->SetDisplayMessage(OverlayLocString(tzStringLowerHash(id)));
  ticker->OpenMessengerNow();
}

void LessonTickerDoneCB() { SetTickerLesson(-1); }

// ---- the quick gameplay options --------------------------------------------------------------------

QuickGameplayOptionsScene::~QuickGameplayOptionsScene() {
  delete m_gameplayMenu;
  m_gameplayMenu = nullptr;
  // The lock is released only if this scene holds it, so a lock owned by another scene stays in
  // place.
  if (g_pFEInput != nullptr && g_pFEInput->HasInputLock(this)) g_pFEInput->PopExclusiveInputLock(this);
}

// On the first visit the user's saved options are copied into the current game's set and the flag
// is raised. While the flag stays set, later visits skip the copy and so keep what was changed for
// this game.
void QuickGameplayOptionsScene::SceneCreated() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr) return;
  if (!info->mUseCurGameSettings) {
    info->mCurGameGameplayOptions = info->mUserInfo.mGameplayOptions;
    info->mUseCurGameSettings = true;
  }
  m_gameplayMenu = new OptionsGameplayMenuV2(m_pFEPresentation, ButtonComponent::BS_B_ONLY, info->mCurGameGameplayOptions,
                                             info->IsLegendSkillUnlocked() ? kQuickNoLockedSkill : kQuickLegendSkill);
}

void QuickGameplayOptionsScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  // B leaves only when A is not pressed in the same update; with both, control goes on to the
  // menu's own Update.
  if (g_pFEInput != nullptr && g_pFEInput->JustPressed(FE_ALL_PADS, kLessonButtonB, false) &&
      !g_pFEInput->JustPressed(FE_ALL_PADS, kLessonButtonA, false)) {
    // Save has to come before Pop, because this scene's destructor deletes the menu. The return
    // then keeps the menu from being updated after the scene was popped.
    if (m_gameplayMenu != nullptr) m_gameplayMenu->Save();
    if (GameSceneManager::s_pInstance != nullptr) GameSceneManager::s_pInstance->Pop();
    LessonPlaySound("sfx_back");
    return;
  }
  if (m_gameplayMenu != nullptr) m_gameplayMenu->Update(dt);
}
