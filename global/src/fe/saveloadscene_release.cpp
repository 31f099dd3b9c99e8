// The release program's save and load scene: the operation stack, the
// operations it starts on slot 0, the outcome table of their results and the
// choices of its questions.
#include "global/src/fe/saveloadscene.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/card/memcard.h"
#include "global/src/audio/audioloader.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "global/src/db/useroptions.h"
#include "global/src/fe/buttoncomponent.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/titlescenes.h"
#include "sdk/card/card.h"
#include "sdk/os/os.h"

// Drives one save or load at a time as a stack of operations held in file-level state, which the
// scene, the questions' choices and the save system's callback share. Each frame Update shows the
// top operation's text, starts it once its minimum time is over and waits for a result.
// ApplyOutcome then looks the result up in a table and either marks the operation finished or puts
// up a question. The choices run outside Update and steer it only by changing the stack, the
// flags, the clock and the stored result. HandleSaveLoadFinishedResult removes a finished step or
// leaves the scene, and an empty stack means there is nothing left to do.
bool gSaveLoadEnabled = true;
bool SaveLoadScene::mLastSaveLoadSuccess = false;
bool SaveLoadScene::mIsFirstTimeAboutIPL = true;
void (*gSaveLoadManageCardReset)() = nullptr;

namespace {

using Op = SaveLoadScene::eSaveLoad;

// ---- the state the scene shares with its choices ---------------------------------------------

Op gSceneTypeStack[SAVELOAD_OPERATION_STACK_DEPTH] = {};
int gSceneTypeStackDepth = 0;
// Started also covers steps that have no operation of their own; while it is false, Update tries
// to start the top.
bool gSaveLoadStarted = false;
bool gSaveLoadFinished = false;
bool gCallbackMade = false;
// Outlives the operation that set it: the confirmation step and the leaving code both read the
// last result here, so a new path must not leave a stale 0 behind.
long gResult = 0;
f32 gSceneTime = 0.0f;
bool gIgnoreMinWait = false;
// Counts down only during the minimum time, and is set only by RetryCB; at or below 0 a missing
// card is reported at once.
f32 gRetryTimerDelay = 0.0f;
// The sound output before a load, to restart the music after it when either
// side is surround.
eAudioMode gModeBeforeLoad = STEREO;
// The scene constructed last, null once it is destroyed. The choices are plain functions and reach
// the scene only through this pointer, so they have to test it.
SaveLoadScene* mPrivateInstance = nullptr;

constexpr const char* kSlide = "Slide1";
constexpr const char* kAutoSaveSlide = "Slide2";
constexpr const char* kAboutToSaveSlide = "Slide3";
constexpr const char* kLayer = "Layer";
constexpr const char* kText = "Text";
constexpr const char* kButtons = "buttons";
// The input lock's tag.
constexpr int kLockTag = SCENE_SAVE;
// The start answers of a busy card system: nothing was started.
constexpr long kResultBusy = CARD_RESULT_BUSY;
constexpr long kResultWrongState = MEMCARD_RESULT_WRONG_STATE;
// The minimum clock after a format's confirmation: the next operation goes at once.
constexpr f32 kNoWait = 999.9f;

Op Top() { return gSceneTypeStackDepth > 0 ? gSceneTypeStack[gSceneTypeStackDepth - 1] : SaveLoadScene::ST_INVALID; }

// Makes the top operation start afresh, its minimum time counted from 0. The stored result is kept
// on purpose, because the confirmation step depends on it.
void ClearFlags() {
  gSaveLoadStarted = false;
  gSaveLoadFinished = false;
  gCallbackMade = false;
  gSceneTime = 0.0f;
}

// Clears the flags and the clock as well, so a caller that wants other values must set them after
// the push, not before. A full stack drops the operation and leaves the flags as they were.
void Push(Op op) {
  if (gSceneTypeStackDepth >= SAVELOAD_OPERATION_STACK_DEPTH) {
    OSReport("SaveLoadScene: the operation stack is full; operation %d not pushed\n", static_cast<int>(op));
    return;
  }
  gSceneTypeStack[gSceneTypeStackDepth++] = op;
  ClearFlags();
}

// Leaves the flags and the clock alone; callers decide whether the operation uncovered starts
// again and whether it waits.
void Pop() {
  if (gSceneTypeStackDepth > 0) gSceneTypeStack[--gSceneTypeStackDepth] = SaveLoadScene::ST_INVALID;
}

// Goes through Push, so the replacement starts with cleared flags and its own full minimum time.
// The operations below stay.
void ReplaceTop(Op op) {
  Pop();
  Push(op);
}

// The stack a mode starts with, the checking step on top.
void BuildStack(SaveLoadScene::eSaveLoadMode mode) {
  gSceneTypeStackDepth = 0;
  for (Op& op : gSceneTypeStack) op = SaveLoadScene::ST_INVALID;
  switch (mode) {
    case SaveLoadScene::SLM_AT_BOOT: Push(SaveLoadScene::ST_SHOULD_LOAD_OR_SAVE); break;
    case SaveLoadScene::SLM_SAVING:
      // Pushed in reverse order of running: the stack becomes save, identifier test, checking, and
      // the test therefore ends before the save may write.
      Push(SaveLoadScene::ST_SAVE);
      Push(SaveLoadScene::ST_GAMESAVEIDTEST);
      break;
    case SaveLoadScene::SLM_ASK_BEFORE_SAVING: Push(SaveLoadScene::ST_ASK_SAVE); break;
    case SaveLoadScene::SLM_LOADING: Push(SaveLoadScene::ST_LOAD); break;
    case SaveLoadScene::SLM_ASK_BEFORE_LOADING: Push(SaveLoadScene::ST_ASK_LOAD); break;
    default: break;
  }
  Push(SaveLoadScene::ST_CHECKING);
  // These have to follow the push, which clears them. Started and finished together make the
  // checking step end by itself as soon as the minimum time has passed.
  gSaveLoadStarted = true;
  gSaveLoadFinished = true;
  gCallbackMade = false;
  gIgnoreMinWait = false;
  gSceneTime = 0.0f;
}

u32 MessageId(Op op) {
  switch (op) {
    case SaveLoadScene::ST_SAVE:
    case SaveLoadScene::ST_GAMESAVEIDTEST: return 0xCF941DC9u;
    case SaveLoadScene::ST_LOAD: return 0xFAA420FAu;
    case SaveLoadScene::ST_DELETE: return 0x1A7FDB2Du;
    case SaveLoadScene::ST_FORMAT:
    case SaveLoadScene::ST_CONFIRM_FORMAT: return 0x81D26163u;
    case SaveLoadScene::ST_ASK_SAVE:
    case SaveLoadScene::ST_ASK_LOAD:
    case SaveLoadScene::ST_CHECKING:
    case SaveLoadScene::ST_SHOULD_LOAD_OR_SAVE: return 0xE8E70E54u;
    default: return 0;
  }
}

void SetMessage() {
  if (mPrivateInstance == nullptr || mPrivateInstance->m_displayText == nullptr) return;
  const u32 id = MessageId(Top());
  // An operation without a text keeps the line that is already showing.
  if (id == 0) return;
  mPrivateInstance->m_displayText->m_LocStrId = id;
  mPrivateInstance->m_displayText->m_OverloadFlags |= TL_TEXT_OVERLOAD_LOC_STRING;
}

void ShowText(bool visible) {
  if (mPrivateInstance != nullptr && mPrivateInstance->m_displayText != nullptr)
    mPrivateInstance->m_displayText->m_bVisible = visible ? 1 : 0;
}

// ---- the questions ------------------------------------------------------------------------------

using Choice = void (*)();

// The choices go in by position, as the pop-up numbers them. The push comes first because the
// handler it returns is the object that gets the kind and the callbacks; without a manager or a
// handler no question appears.
void Ask(ePopupMenu kind, Choice c1, Choice c2, Choice c3 = nullptr) {
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  if (manager == nullptr) return;
  auto* popup = static_cast<FEPopupMenu*>(manager->Push(SCENE_POPUP_MENU, SCREEN_FORWARD, false));
  if (popup == nullptr) return;
  const FEPopupMenu::Callback none(&FEPopupMenu::Nothing);
  popup->Create(kind, c1 != nullptr ? FEPopupMenu::Callback(c1) : none, c2 != nullptr ? FEPopupMenu::Callback(c2) : none,
                c3 != nullptr ? FEPopupMenu::Callback(c3) : none);
}

// ---- the outcome table --------------------------------------------------------------------------

enum OpMask : u32 {
  // One bit for each operation, its position being the enum value: ST_SHOULD_LOAD_OR_SAVE is 10,
  // so its bit is 0x400.
  OM_SAVE = 1u << SaveLoadScene::ST_SAVE,
  OM_LOAD = 1u << SaveLoadScene::ST_LOAD,
  OM_IDTEST = 1u << SaveLoadScene::ST_GAMESAVEIDTEST,
  OM_ASK_SAVE = 1u << SaveLoadScene::ST_ASK_SAVE,
  OM_ASK_LOAD = 1u << SaveLoadScene::ST_ASK_LOAD,
  OM_SHOULD = 1u << SaveLoadScene::ST_SHOULD_LOAD_OR_SAVE,
  // Bits 0 to 10. An operation added with the value 11 would not be matched until this mask grows.
  OM_ALL = 0x7FFu,
};

enum Outcome : s32 {
  OUT_ASK,        // the message with the choices
  OUT_FINISHED,   // the operation is finished
  OUT_ROOM,       // the message when the card has room for a new file, else as -9
  OUT_SPACE,      // the managing question the first time in a run, the plain one after
};

struct OutcomeRow {
  long result;
  u32 ops;
  Outcome outcome;
  ePopupMenu kind;
  Choice choices[3];
};

// Searched from the top, and the first row matching both result and operation wins, so rows for
// single operations must stand before an OM_ALL row with the same result. With result 0,
// ST_ASK_SAVE meets its overwrite question in the first row, while ST_SAVE falls through to the
// third and finishes.
const OutcomeRow kOutcomes[] = {
    {0, OM_ASK_SAVE, OUT_ASK, POPUP_MEMCARD_ASK_SAVE_OVERWRITE, {&ContinueWithoutSavingCB, &OverwriteFileAndContinueCB}},
    {0, OM_ASK_LOAD, OUT_ASK, POPUP_MEMCARD_ASK_LOAD_OVERWRITE, {&ContinueWithoutLoadingCB, &ContinueLoadingCB}},
    {0, OM_ALL, OUT_FINISHED, INVALID_TYPE, {}},
    {CARD_RESULT_WRONGDEVICE, OM_ALL, OUT_ASK, POPUP_WRONG_DEVICE, {&RetryCB, &ContinueWithoutSavingCB}},
    {CARD_RESULT_NOCARD, OM_ALL, OUT_ASK, POPUP_NO_MEMCARD, {&RetryCB, &ContinueWithoutSavingCB}},
    {CARD_RESULT_NOFILE, OM_LOAD | OM_ASK_SAVE | OM_ASK_LOAD, OUT_ASK, POPUP_MEMCARD_ASK_SAVE_NO_FILE,
     {&CreateFileAndSaveCB, &ContinueWithoutSavingCB}},
    {CARD_RESULT_NOFILE, OM_SHOULD, OUT_ROOM, POPUP_MEMCARD_ASK_SAVE_NO_FILE,
     {&CreateFileAndSaveCB, &ContinueWithoutSavingCB}},
    {CARD_RESULT_NOFILE, OM_IDTEST, OUT_FINISHED, INVALID_TYPE, {}},
    {CARD_RESULT_IOERROR, OM_ALL, OUT_ASK, POPUP_MEMCARD_DAMAGED, {&RetryCB, &ContinueWithoutSavingCB}},
    {CARD_RESULT_BROKEN, OM_ALL, OUT_ASK, POPUP_MEMCARD_CORRUPTED, {&RetryCB, &ContinueWithoutSavingCB, &FormatConfirmCB}},
    {CARD_RESULT_NOENT, OM_ALL, OUT_SPACE, INVALID_TYPE, {}},
    {CARD_RESULT_INSSPACE, OM_ALL, OUT_SPACE, INVALID_TYPE, {}},
    {CARD_RESULT_LIMIT, OM_ALL, OUT_ASK, POPUP_FILE_CORRUPTED, {&RetryCB, &ContinueWithoutSavingCB, &DeleteFileCB}},
    {SAVELOAD_RESULT_NOT_OUR_SAVE, OM_ALL, OUT_ASK, POPUP_FILE_CORRUPTED,
     {&RetryCB, &ContinueWithoutSavingCB, &DeleteFileCB}},
    {CARD_RESULT_ENCODING, OM_ALL, OUT_ASK, POPUP_MEMCARD_WRONGFORMAT, {&RetryCB, &ContinueWithoutSavingCB, &FormatConfirmCB}},
};

// The operations whose lack of space offers to manage the card.
constexpr u32 kSpaceOps = OM_SAVE | OM_LOAD | OM_IDTEST | OM_ASK_SAVE | OM_SHOULD;

// Turns the stored result into a question or the finished flag, for results of the callback and
// for errors returned by a start alike. A result without a matching row changes neither.
void ApplyOutcome() {
  const Op top = Top();
  // A failed delete or format is reported as a damaged card whatever the error was; only a card
  // missing during a format keeps its own message.
  if ((top == SaveLoadScene::ST_DELETE || top == SaveLoadScene::ST_FORMAT) && gResult != 0 && gResult != kResultBusy &&
      !(top == SaveLoadScene::ST_FORMAT && gResult == CARD_RESULT_NOCARD))
    gResult = CARD_RESULT_IOERROR;
  // Handled ahead of the table because this question does not depend on the result, which still
  // holds the error that led here.
  if (top == SaveLoadScene::ST_CONFIRM_FORMAT) {
    Ask(POPUP_MEMCARD_CONFIRM_FORMAT, &ContinueWithoutSavingCB, &FormatCB);
    return;
  }
  ShowText(true);
  // An empty stack gives ST_INVALID, which is -1 and no valid shift count; the zero mask matches
  // no row.
  const u32 mask = top >= 0 ? 1u << top : 0u;
  for (const OutcomeRow& row : kOutcomes) {
    if (row.result != gResult || (row.ops & mask) == 0) continue;
    switch (row.outcome) {
      case OUT_FINISHED: gSaveLoadFinished = true; return;
      case OUT_ASK: Ask(row.kind, row.choices[0], row.choices[1], row.choices[2]); return;
      case OUT_ROOM:
        if (SaveLoad::HasEnoughFreeSpace(SAVELOAD_SLOT)) {
          Ask(row.kind, row.choices[0], row.choices[1], row.choices[2]);
          return;
        }
        // Changes the result and searches again. The second pass meets the OUT_SPACE row, which
        // asks and returns, so the recursion goes one level deep.
        gResult = CARD_RESULT_INSSPACE;
        ApplyOutcome();
        return;
      case OUT_SPACE:
        // Another operation has no managing question: the plain one.
        if (SaveLoadScene::mIsFirstTimeAboutIPL && (mask & kSpaceOps) != 0)
          Ask(POPUP_NOT_ENOUGH_SPACE_CANMANAGE, &RetryCB, &ContinueWithoutSavingCB, &ManageMemCardCB);
        else
          Ask(POPUP_NOT_ENOUGH_SPACE, &RetryCB, &ContinueWithoutSavingCB);
        return;
    }
  }
}

// Adapts the save system's s32 callback to the public one that takes a long.
void Delivered(s32 result) { SaveLoadCallback(result); }

// The next scene in place of this one; the movie player plays the intro
// movie, then the title.
void PushNextScene(SceneList next) {
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  if (manager == nullptr) return;
  BaseSceneHandler* pushed = manager->Push(next, SCREEN_NOTHING, true);
  if (pushed != nullptr && next == SCENE_MOVIE_PLAYER)
    static_cast<MoviePlayerScene*>(pushed)->Configure(INTRO_MOVIE_FILE, true, false, SCENE_TITLE);
}

}  // namespace

// ---- the scene ---------------------------------------------------------------------------------------

SaveLoadScene::SaveLoadScene(SceneList next, eSaveLoadMode mode) : mNextScene(next), mSaveLoadMode(mode) {
  // The stack is file-level state, so constructing a scene discards whatever an earlier one left
  // there.
  BuildStack(mode);
  if (g_pFEInput != nullptr) g_pFEInput->PushExclusiveInputLock(this, kLockTag);
  mPrivateInstance = this;
}

SaveLoadScene::~SaveLoadScene() {
  // The lock is popped only if this scene holds it at that moment.
  if (g_pFEInput != nullptr && g_pFEInput->HasInputLock(this)) g_pFEInput->PopExclusiveInputLock(this);
  // A scene constructed later may already have registered itself; its pointer must survive this
  // destructor.
  if (mPrivateInstance == this) mPrivateInstance = nullptr;
  delete mButtonComponent;
  mButtonComponent = nullptr;
  // From here on a lack of space gets the plain question, whatever the operation.
  mIsFirstTimeAboutIPL = false;
}

bool SaveLoadScene::IsIOEnabled() {
  if (!gSaveLoadEnabled) return false;
  if (g_e3_Build) return false;
  // A missing setting counts as false, so the card stays in use.
  return !Config::Global().Get<bool>("DisableMemCard", false);
}

// Also called again by RetryCB and when the about-to-save slide is left, to bring back the normal
// slide and text. It must therefore stay repeatable.
void SaveLoadScene::SceneCreated() {
  if (m_pFEPresentation == nullptr) return;
  m_pFEPresentation->SetActiveSlide(kSlide);
  m_displayText = FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation, kSlide, kLayer, kText);
  if (mIsAutoSaving) m_pFEPresentation->SetActiveSlide(kAutoSaveSlide);
  mAboutAutoSaveSlide = FEFinder<TLSlide, TLAT_LAYER>::Find(m_pFEPresentation, kAboutToSaveSlide);
  SetMessage();
}

// Only changes the picture. The save is already on the stack, and Update holds it back for as long
// as this slide is the active one.
void SaveLoadScene::SetupForAboutAutoSave() {
  if (m_pFEPresentation == nullptr || mAboutAutoSaveSlide == nullptr) return;
  m_pFEPresentation->SetActiveSlide(kAboutToSaveSlide);
  // Created at the first showing and reused later; the scene owns it and its destructor deletes
  // it.
  if (mButtonComponent == nullptr) {
    mButtonComponent = new ButtonComponent();
    mButtonComponent->mButtonInstance =
        FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(mAboutAutoSaveSlide, kLayer, kButtons);
  }
  mButtonComponent->SetState(ButtonComponent::BS_A_ONLY);
  mButtonComponent->CentreButtons();
  // Hidden until UpdateForAboutToSaveSlide first runs. Update gets there only after the minimum
  // time, so the legend appears when A begins to count.
  if (mButtonComponent->mButtonInstance != nullptr) mButtonComponent->mButtonInstance->m_bVisible = 0;
}

void SaveLoadScene::UpdateForAboutToSaveSlide() {
  if (PushNoCardMessage()) {
    // The slide has to be left with the question up, or Update would keep returning to this method
    // after the answer and not act on the flags it set.
    SceneCreated();
  } else if (g_pFEInput != nullptr && g_pFEInput->JustPressed(FE_ALL_PADS, PAD_BUTTON_A, false)) {
    SceneCreated();
    // Cuts the stack to the save alone. The push also sets the clock to 0, so the saving text
    // shows for its full 1.75 s before the write starts.
    gSceneTypeStackDepth = 0;
    for (Op& op : gSceneTypeStack) op = ST_INVALID;
    Push(ST_SAVE);
  }
  if (mButtonComponent != nullptr && mButtonComponent->mButtonInstance != nullptr) {
    mButtonComponent->CentreButtons();
    mButtonComponent->mButtonInstance->m_bVisible = 1;
  }
}

// Runs once the top operation is marked finished. Steps that only prepare something are popped and
// uncover the next one; a save, a load or an ask operation ends the scene, successful or not.
void SaveLoadScene::HandleSaveLoadFinishedResult() {
  const Op top = Top();
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  switch (top) {
    case ST_SAVE:
    case ST_LOAD:
    case ST_ASK_SAVE:
    case ST_ASK_LOAD: {
      if (mIsAutoSaving || mNextScene == SCENE_INVALID) {
        // Without a next scene the scene leaves as an automatic save does.
        if (manager != nullptr && manager->GetTopHandler() == this) manager->Pop();
        // Going on without saving arrives here with the busy result, so it counts as no success
        // and card access stays off.
        mLastSaveLoadSuccess = gResult == 0;
        if (gResult == 0) gSaveLoadEnabled = true;
        // Update returns early on an empty stack, so nothing is started while the scene waits to
        // be removed.
        gSceneTypeStackDepth = 0;
        break;
      }
      PushNextScene(mNextScene);
      ShowText(false);
      // The loaded settings are applied only after a real success.
      if (top == ST_LOAD && mNextScene != SCENE_LEGAL && gResult == 0 && GameInfoManager::s_pInstance != nullptr) {
        AudioSettings& audio = GameInfoManager::s_pInstance->mUserInfo.mAudioOptions;
        audio.ForceApplySettings();
        // With STEREO before and DOLBY after the load, or the reverse, the music restarts; with
        // STEREO on both sides it plays on.
        if (gModeBeforeLoad == DOLBY || audio.Mode == DOLBY) AudioLoader::PlayFEMenuMusic();
      }
      mLastSaveLoadSuccess = gResult == 0;
      if (gResult == 0) gSaveLoadEnabled = true;
      // The scene is done: nothing more runs until it is gone.
      gSaveLoadStarted = true;
      gSaveLoadFinished = false;
      gCallbackMade = false;
      gSceneTypeStackDepth = 0;
      break;
    }
    case ST_GAMESAVEIDTEST:
    case ST_DELETE:
    case ST_FORMAT:
      // The clock is not reset, so the operation below has its minimum time behind it and starts
      // next frame. After a passed identifier test the save follows without a second wait.
      Pop();
      gSaveLoadStarted = false;
      gSaveLoadFinished = false;
      break;
    case ST_CHECKING:
      Pop();
      gSaveLoadStarted = false;
      gSaveLoadFinished = false;
      // The operation below now shows its own text for the full minimum time, counted from 0.
      gSceneTime = 0.0f;
      gIgnoreMinWait = false;
      break;
    case ST_CONFIRM_FORMAT:
      Pop();
      gSaveLoadStarted = false;
      gSaveLoadFinished = false;
      // The format has been shown already, so the operation that met the bad card is tried again
      // at once.
      gSceneTime = kNoWait;
      break;
    case ST_ABOUT_AUTOSAVE: break;
    case ST_SHOULD_LOAD_OR_SAVE:
      if (gResult == 0) {
        // A file exists, so the check becomes a load, with cleared flags and the loading text for
        // its minimum time.
        ReplaceTop(ST_LOAD);
      } else {
        // Reached with a result other than 0, as when the player goes on without saving; no load
        // follows.
        PushNextScene(mNextScene);
        gSaveLoadStarted = true;
        gSaveLoadFinished = false;
        gSceneTypeStackDepth = 0;
      }
      break;
    default: break;
  }
  // Runs after every finished step, those without an operation of their own included.
  SaveLoad::FreeAllCallbackMemory();
}

// The order of the steps matters: a question or the minimum time stops everything after it, a
// start comes before the look at the callback, and finishing comes last, so that a result can be
// judged and finished within one frame.
void SaveLoadScene::Update(float dt) {
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  // 1: a question is up.
  if (g_pFEInput != nullptr && !g_pFEInput->HasInputLock(this)) {
    // The stack and the clock stand still while a question is open; only the card is watched, so
    // that pulling it out changes the question.
    if (manager != nullptr && manager->GetTopScene() == SCENE_POPUP_MENU) PushNoCardMessage();
    return;
  }
  // The scene has handed over to its next one.
  if (gSceneTypeStackDepth == 0) return;
  // 2.
  BaseSceneHandler::Update(dt);
  gSceneTime += dt;
  SetMessage();
  // 3: the minimum time; a missing card is reported once the retry delay is over.
  if (!gIgnoreMinWait && gSceneTime < SAVELOAD_MIN_TIME) {
    // After a retry the countdown begins at 1.0 s, so a card still missing is reported about 1 s
    // into the 1.75 s, which leaves time to insert one. Otherwise the check runs from the first
    // frame.
    gRetryTimerDelay -= dt;
    if (gRetryTimerDelay <= 0.0f) PushNoCardMessage();
    return;
  }
  // 4.
  if (Top() == ST_CHECKING) {
    // Checking has nothing to start or wait for; with these flags the start is skipped and the
    // last step pops it.
    gSaveLoadStarted = true;
    gSaveLoadFinished = true;
    gCallbackMade = false;
  }
  // 5.
  if (m_pFEPresentation != nullptr && mAboutAutoSaveSlide != nullptr &&
      m_pFEPresentation->m_pActiveSlide == mAboutAutoSaveSlide) {
    UpdateForAboutToSaveSlide();
    return;
  }
  // 6.
  if (!gSaveLoadStarted) {
    // Set before the start call, and the old callback flag is cleared there too, so a result left
    // from an earlier operation cannot be taken for this one's.
    gSaveLoadStarted = true;
    gSaveLoadFinished = false;
    gCallbackMade = false;
    long started = 0;
    bool handled = false;
    switch (Top()) {
      case ST_SAVE: started = SaveLoad::StartSave(SAVELOAD_SLOT, &Delivered); break;
      case ST_LOAD:
        if (GameInfoManager::s_pInstance != nullptr)
          gModeBeforeLoad = GameInfoManager::s_pInstance->mUserInfo.mAudioOptions.Mode;
        started = SaveLoad::StartLoad(SAVELOAD_SLOT, &Delivered, true, false);
        break;
      case ST_GAMESAVEIDTEST: started = SaveLoad::StartLoad(SAVELOAD_SLOT, &Delivered, true, true); break;
      case ST_DELETE: started = SaveLoad::StartDelete(SAVELOAD_SLOT, &Delivered); break;
      case ST_FORMAT: started = SaveLoad::StartFormat(SAVELOAD_SLOT, &Delivered); break;
      case ST_ASK_SAVE:
      case ST_SHOULD_LOAD_OR_SAVE: started = SaveLoad::StartFileExistsCheck(SAVELOAD_SLOT, &Delivered); break;
      case ST_ASK_LOAD: started = SaveLoad::StartLoad(SAVELOAD_SLOT, &Delivered, false, false); break;
      case ST_CONFIRM_FORMAT:
        // After the confirmed format (its result 0) the step is done; before
        // it, the confirmation is asked.
        if (gResult == 0) {
          gSaveLoadFinished = true;
        } else {
          ApplyOutcome();
        }
        handled = true;
        break;
      default: handled = true; break;
    }
    // The confirmation step stays out of this: it must keep the stored result, which tells it
    // whether the format has been done.
    if (!handled) {
      gResult = started;
      // Started goes back to false and the clock keeps running, so the same operation is tried
      // again next frame. Any other non-zero answer is judged at once, and 0 means the callback
      // will bring the result.
      if (started == kResultBusy || started == kResultWrongState) gSaveLoadStarted = false;
      else if (started != 0) ApplyOutcome();
    }
  }
  // 7.
  if (gCallbackMade) {
    gCallbackMade = false;
    ApplyOutcome();
    // The result 0 has just marked the test as finished. Taking that back keeps the save below
    // from running on a card with another identifier until the player has answered. A card without
    // a file gives a non-zero result and skips this question.
    if (gResult == 0 && Top() == ST_GAMESAVEIDTEST && SaveLoad::DidGameIDChange()) {
      Ask(POPUP_NOTSAMECARD, &RetryCB, &ContinueWithoutSavingCB);
      gSaveLoadFinished = false;
    }
  }
  // 8.
  if (gSaveLoadFinished) {
    // Any finished step clears the success of an earlier one; only leaving after a save or load
    // sets it again.
    mLastSaveLoadSuccess = false;
    HandleSaveLoadFinishedResult();
  }
}

// ---- the choices and the no-card message -----------------------------------------------------------

bool PushNoCardMessage() {
  MemCard& card = g_MemCards[SAVELOAD_SLOT];
  s32 memSize = 0;
  s32 sectorSize = 0;
  const s32 probe = CARDProbeEx(static_cast<s32>(card.m_Slot), &memSize, &sectorSize);
  // A card busy with an operation is there.
  if (probe != CARD_RESULT_READY && probe != CARD_RESULT_BUSY) {
    // The card object's state belongs to the card that was there; back at idle, a later operation
    // can begin anew on whatever card is inserted.
    card.m_State = MemCard::IS_IDLE;
    card.m_CardState = MemCard::CS_IDLE;
  }
  if (probe != CARD_RESULT_NOCARD) return false;
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  if (manager == nullptr) return false;
  if (manager->GetTopScene() == SCENE_POPUP_MENU) {
    // The cast holds because the top scene was just seen to be the pop-up menu.
    const auto* question = static_cast<const FEPopupMenu*>(manager->GetTopHandler());
    if (question != nullptr && question->mType == POPUP_NO_MEMCARD) return false;
    manager->Pop();
    // Carries out the removal now, so the new question is not pushed on top of the old one.
    if (FESceneManager::s_pInstance != nullptr) FESceneManager::s_pInstance->ForceImmediateStackProcessing();
  }
  Ask(POPUP_NO_MEMCARD, &RetryCB, Top() == SaveLoadScene::ST_LOAD ? &ContinueWithoutLoadingCB : &ContinueWithoutSavingCB);
  return true;
}

// Only records. Update takes the result up in a later step, so no question or scene change happens
// inside the save system's call.
void SaveLoadCallback(long result) {
  gResult = result;
  gCallbackMade = true;
}

void ResetEnableSaveLoadFlag() { gSaveLoadEnabled = true; }

void CreateFileAndSaveCB() {
  // Takes the place of the operation that found no file, so once the save is done the scene leaves
  // instead of checking or loading again.
  ReplaceTop(SaveLoadScene::ST_SAVE);
  if (mPrivateInstance != nullptr) mPrivateInstance->SetupForAboutAutoSave();
}

// The file exists already, so this goes to the save without the slide about automatic saving.
// Unlike SLM_SAVING it runs no identifier test first.
void OverwriteFileAndContinueCB() { ReplaceTop(SaveLoadScene::ST_SAVE); }

void FormatConfirmCB() {
  Push(SaveLoadScene::ST_CONFIRM_FORMAT);
  // The push set the clock to 0; with 999.9 the 1.75 s minimum is already over and the
  // confirmation appears without a wait.
  gSceneTime = kNoWait;
}

void FormatCB() {
  // Lies on top of the confirmation step: from a save's identifier test the stack is save, test,
  // confirmation, format. When the format succeeds, the steps above the test are popped and the
  // test runs again.
  Push(SaveLoadScene::ST_FORMAT);
  // Confirmed: the format starts at once.
  gSceneTime = kNoWait;
}

// The operation that met the bad file stays below and runs again after the deletion. In a save,
// the identifier test then finds no file, which finishes it, and the save creates a new one.
void DeleteFileCB() { Push(SaveLoadScene::ST_DELETE); }

void ContinueLoadingCB() { ReplaceTop(SaveLoadScene::ST_LOAD); }

// Starts over from the scene's mode, not from the failed operation: a format, delete or replaced
// top is dropped, and checking shows again.
void RetryCB() {
  if (mPrivateInstance == nullptr) return;
  BuildStack(mPrivateInstance->mSaveLoadMode);
  ShowText(true);
  gRetryTimerDelay = SAVELOAD_RETRY_DELAY;
  mPrivateInstance->SceneCreated();
}

void ContinueWithoutSavingCB() {
  // Only the bottom operation is kept, as it is the one whose finishing leaves the scene. An empty
  // stack stays empty.
  if (gSceneTypeStackDepth > 1) gSceneTypeStackDepth = 1;
  for (int i = gSceneTypeStackDepth; i < SAVELOAD_OPERATION_STACK_DEPTH; ++i) gSceneTypeStack[i] = SaveLoadScene::ST_INVALID;
  gIgnoreMinWait = true;
  // Started and finished without a minimum wait: the next Update that gets past the input lock
  // goes straight to leaving.
  gSaveLoadStarted = true;
  gSaveLoadFinished = true;
  gCallbackMade = false;
  // The last result forgotten, or a success before the question (a file
  // found, another card's identifier read) would count as done and switch
  // card access on again.
  gResult = CARD_RESULT_BUSY;
  gSaveLoadEnabled = false;
  SaveLoadScene::mLastSaveLoadSuccess = false;
}

void ContinueWithoutLoadingCB() { ContinueWithoutSavingCB(); }

void ManageMemCardCB() {
  if (gSaveLoadManageCardReset != nullptr) gSaveLoadManageCardReset();
}

int SaveLoadOperationCount() { return gSceneTypeStackDepth; }

SaveLoadScene::eSaveLoad SaveLoadOperation(int index) {
  // Index 0 is the bottom operation; an index outside the stack gives ST_INVALID.
  return index >= 0 && index < gSceneTypeStackDepth ? gSceneTypeStack[index] : SaveLoadScene::ST_INVALID;
}
