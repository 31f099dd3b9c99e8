// The development program's save and load scene: the mode stack, the
// operations it starts, the decision on their results and the answers of its
// questions.
#include "global/src/fe/saveloadscene.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/lunabox/src/card/memcard.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "global/src/db/useroptions.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/titlescenes.h"
#include "sdk/card/card.h"
#include "sdk/os/os.h"

bool gSaveLoadEnabled = true;
bool SaveLoadScene::mLastSaveLoadSuccess = false;

namespace {

// ---- the state the scene shares with its answers ---------------------------------------------

eSaveLoad gSceneTypeStack[SAVELOAD_MODE_STACK_DEPTH] = {ST_INVALID, ST_INVALID, ST_INVALID, ST_INVALID};
int gSceneTypeStackDepth = 0;
bool gSaveLoadStarted = false;
bool gSaveLoadFinished = false;
bool gCallbackMade = false;
bool gIgnoreMinWait = false;
f32 gSceneTime = 0.0f;
s32 gResult = -1;
// The scene whose text the answers show and hide: the last one constructed,
// null once it is gone.
SaveLoadScene* mPrivateInstance = nullptr;

constexpr const char* kSaveLoadSlide = "Slide1";
constexpr const char* kSaveLoadAutoSaveSlide = "Slide2";
constexpr const char* kSaveLoadLayer = "Layer";
constexpr const char* kSaveLoadText = "Text";

// The input lock's tags: the save's scene number, the load's for every other mode.
constexpr int kSaveLockTag = SCENE_SAVE;
constexpr int kLoadLockTag = SCENE_LOAD;

// The start answers for a busy card system: nothing was started.
constexpr s32 kResultBusy = CARD_RESULT_BUSY;
constexpr s32 kResultRefused = MEMCARD_RESULT_WRONG_STATE;

eSaveLoad TopMode() { return gSceneTypeStackDepth > 0 ? gSceneTypeStack[gSceneTypeStackDepth - 1] : ST_INVALID; }

void PushMode(eSaveLoad mode) {
  if (gSceneTypeStackDepth >= SAVELOAD_MODE_STACK_DEPTH) {
    OSReport("SaveLoadScene: the mode stack is full; mode %d not pushed\n", static_cast<int>(mode));
    return;
  }
  gSceneTypeStack[gSceneTypeStackDepth++] = mode;
}

void PopMode() {
  if (gSceneTypeStackDepth > 1) gSceneTypeStack[--gSceneTypeStackDepth] = ST_INVALID;
}

void ReplaceTopMode(eSaveLoad mode) {
  if (gSceneTypeStackDepth == 0) {
    PushMode(mode);
    return;
  }
  gSceneTypeStack[gSceneTypeStackDepth - 1] = mode;
}

// The top mode starts afresh next frame, its clock from 0.
void RestartTopMode() {
  gSaveLoadStarted = false;
  gSaveLoadFinished = false;
  gCallbackMade = false;
  gSceneTime = 0.0f;
}

// The checking step on top: shown, never started.
void PushChecking() {
  PushMode(ST_CHECKING);
  gSaveLoadStarted = true;
  gSaveLoadFinished = true;
  gCallbackMade = false;
  gIgnoreMinWait = false;
  gSceneTime = 0.0f;
}

u32 ModeTextId(eSaveLoad mode) {
  switch (mode) {
    case ST_SAVE:
    case ST_GAMESAVEIDTEST:
    case ST_ASK_SAVE: return 0xCF941DC9u;
    case ST_LOAD:
    case ST_ASK_LOAD: return 0xFAA420FAu;
    case ST_DELETE: return 0x1A7FDB2Du;
    case ST_FORMAT: return 0x81D26163u;
    case ST_CHECKING: return 0xE8E70E54u;
    default: return 0;
  }
}

void ShowText(bool visible) {
  if (mPrivateInstance != nullptr && mPrivateInstance->m_displayText != nullptr)
    mPrivateInstance->m_displayText->m_bVisible = visible ? 1 : 0;
}

void Delivered(s32 result) { SaveLoadCallback(result); }

// ---- the questions ------------------------------------------------------------------------------

using Answer = void (*)();

// Pushes the pop-up scene and creates it as the kind with the answers; the
// missing answers do nothing.
void Ask(ePopupMenu kind, Answer a1, Answer a2, Answer a3 = nullptr) {
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  if (manager == nullptr) return;
  auto* popup = static_cast<FEPopupMenu*>(manager->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false));
  if (popup == nullptr) return;
  const FEPopupMenu::Callback none(&FEPopupMenu::Nothing);
  popup->Create(kind, a1 != nullptr ? FEPopupMenu::Callback(a1) : none, a2 != nullptr ? FEPopupMenu::Callback(a2) : none,
                a3 != nullptr ? FEPopupMenu::Callback(a3) : none);
}

// The second answer of the no-card question: going on without the mode.
Answer ContinueWithoutTopMode() {
  return TopMode() == ST_LOAD ? &ContinueWithoutLoadingCB : &ContinueWithoutSavingCB;
}

// What a result asks, by the top mode.  The first row that matches the
// result and the mode wins; a row with the kind INVALID_TYPE finishes the
// mode, and a result without a row asks nothing (the time-out follows).
enum ModeMask : u32 {
  MM_SAVE = 1u << ST_SAVE,
  MM_LOAD = 1u << ST_LOAD,
  MM_IDTEST = 1u << ST_GAMESAVEIDTEST,
  MM_DELETE = 1u << ST_DELETE,
  MM_FORMAT = 1u << ST_FORMAT,
  MM_ASK_SAVE = 1u << ST_ASK_SAVE,
  MM_ASK_LOAD = 1u << ST_ASK_LOAD,
  MM_CHECKING = 1u << ST_CHECKING,
  MM_ANY = 0xFFu,
  MM_ASK = MM_ASK_SAVE | MM_ASK_LOAD,
};

struct ResultRow {
  s32 result;
  u32 modes;
  ePopupMenu kind;   // INVALID_TYPE: the mode is finished
  Answer answers[3];
};

const ResultRow kResultRows[] = {
    {0, MM_ASK_SAVE, POPUP_MEMCARD_ASK_SAVE_OVERWRITE, {&CreateFileAndContinueCB, &ContinueWithoutSavingCB, nullptr}},
    {0, MM_ASK_LOAD, POPUP_MEMCARD_ASK_LOAD_OVERWRITE, {&ContinueLoadingCB, &ContinueWithoutLoadingCB, nullptr}},
    {0, MM_ANY, INVALID_TYPE, {}},
    {CARD_RESULT_WRONGDEVICE, MM_ANY, POPUP_WRONG_DEVICE, {&RetryCB, &ContinueWithoutSavingCB, nullptr}},
    {CARD_RESULT_NOCARD, MM_ANY, POPUP_NO_MEMCARD, {&RetryCB, &ContinueWithoutSavingCB, nullptr}},
    {CARD_RESULT_NOFILE, MM_LOAD, POPUP_ABOUTTOSAVE, {&CreateFileAndContinueCB, &ContinueWithoutSavingCB, nullptr}},
    {CARD_RESULT_NOFILE, MM_ASK, POPUP_MEMCARD_ASK_SAVE_NO_FILE,
     {&CreateFileAndContinueCB, &ContinueWithoutSavingCB, nullptr}},
    // No file yet: the save goes ahead and creates it.
    {CARD_RESULT_NOFILE, MM_IDTEST, INVALID_TYPE, {}},
    {CARD_RESULT_IOERROR, MM_ANY, POPUP_MEMCARD_DAMAGED, {&RetryCB, &ContinueWithoutSavingCB, nullptr}},
    {CARD_RESULT_BROKEN, MM_ANY, POPUP_MEMCARD_CORRUPTED, {&RetryCB, &FormatCB, nullptr}},
    {CARD_RESULT_INSSPACE, MM_LOAD, POPUP_NOT_ENOUGH_SPACE_CANMANAGE,
     {&RetryCB, &ContinueWithoutSavingCB, &ManageMemCardCB}},
    // The ask modes too: their answers save.
    {CARD_RESULT_INSSPACE, MM_SAVE | MM_IDTEST | MM_ASK, POPUP_NOT_ENOUGH_SPACE,
     {&RetryCB, &ContinueWithoutSavingCB, nullptr}},
    {CARD_RESULT_LIMIT, MM_ANY, POPUP_FILE_CORRUPTED, {&RetryCB, &ContinueWithoutSavingCB, &DeleteFileCB}},
    {SAVELOAD_RESULT_NOT_OUR_SAVE, MM_ANY, POPUP_FILE_CORRUPTED, {&RetryCB, &ContinueWithoutSavingCB, &DeleteFileCB}},
    {CARD_RESULT_ENCODING, MM_ANY, POPUP_MEMCARD_WRONGFORMAT, {&RetryCB, &ContinueWithoutSavingCB, &FormatCB}},
};

// The time-out question; the release program's catalogue has none yet, so
// there a mode without an answer waits (until its own save and load flow).
#if !TZ_RELEASE
constexpr ePopupMenu kTimeoutKind = POPUP_CARDTIMEOUT;
#else
constexpr ePopupMenu kTimeoutKind = INVALID_TYPE;
#endif

}  // namespace

// ---- the scene ---------------------------------------------------------------------------------------

SaveLoadScene::SaveLoadScene(eSaveLoad type) {
  gSceneTypeStackDepth = 0;
  for (eSaveLoad& mode : gSceneTypeStack) mode = ST_INVALID;
  PushMode(type);
  if (type == ST_SAVE) PushMode(ST_GAMESAVEIDTEST);
  gSaveLoadStarted = false;
  gSaveLoadFinished = false;
  gCallbackMade = false;
  gIgnoreMinWait = false;
  gSceneTime = 0.0f;
  if (type == ST_ASK_SAVE || type == ST_ASK_LOAD) PushChecking();
  mOwnMode = type;
  if (g_pFEInput != nullptr) g_pFEInput->PushExclusiveInputLock(this, type == ST_SAVE ? kSaveLockTag : kLoadLockTag);
  mPrivateInstance = this;
}

SaveLoadScene::~SaveLoadScene() {
  if (g_pFEInput != nullptr && g_pFEInput->HasInputLock(this)) g_pFEInput->PopExclusiveInputLock(this);
  if (mPrivateInstance == this) mPrivateInstance = nullptr;
}

bool SaveLoadScene::IsIOEnabled() {
  if (!gSaveLoadEnabled) return false;
  return !Config::Global().Get<bool>("DisableMemCard", false);
}

void SaveLoadScene::ShowModeText() {
  if (m_displayText == nullptr) return;
  m_displayText->m_LocStrId = ModeTextId(TopMode());
  m_displayText->m_OverloadFlags |= TL_TEXT_OVERLOAD_LOC_STRING;
}

void SaveLoadScene::SceneCreated() {
  m_displayText = FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation, kSaveLoadSlide, kSaveLoadLayer, kSaveLoadText);
  if (mIsAutoSaving && m_pFEPresentation != nullptr) m_pFEPresentation->SetActiveSlide(kSaveLoadAutoSaveSlide);
  ShowModeText();
}

void SaveLoadScene::WatchCardWhileAsking() {
  MemCard& card = g_MemCards[SAVELOAD_SLOT];
  s32 memSize = 0;
  s32 sectorSize = 0;
  const s32 probe = CARDProbeEx(static_cast<s32>(card.m_Slot), &memSize, &sectorSize);
  if (probe != CARD_RESULT_READY) {
    card.m_State = MemCard::IS_IDLE;
    card.m_CardState = MemCard::CS_IDLE;
  }
  if (probe != CARD_RESULT_NOCARD) return;
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  if (manager == nullptr || manager->GetTopScene() != SCENE_POPUP_MENU) return;
  auto* question = static_cast<FEPopupMenu*>(manager->GetTopHandler());
  if (question == nullptr || question->mType == POPUP_NO_MEMCARD || question->m_pFEScene == nullptr) return;
  manager->Pop();
  if (FESceneManager::s_pInstance != nullptr) FESceneManager::s_pInstance->ForceImmediateStackProcessing();
  Ask(POPUP_NO_MEMCARD, &RetryCB, ContinueWithoutTopMode());
}

void SaveLoadScene::StartTopMode() {
  gSaveLoadStarted = true;
  gSaveLoadFinished = false;
  gCallbackMade = false;
  s32 started = 0;
  switch (TopMode()) {
    case ST_SAVE: started = SaveLoad::StartSave(SAVELOAD_SLOT, &Delivered); break;
    case ST_LOAD: started = SaveLoad::StartLoad(SAVELOAD_SLOT, &Delivered, true, false); break;
    case ST_GAMESAVEIDTEST: started = SaveLoad::StartLoad(SAVELOAD_SLOT, &Delivered, true, true); break;
    case ST_DELETE: started = SaveLoad::StartDelete(SAVELOAD_SLOT, &Delivered); break;
    case ST_FORMAT: started = SaveLoad::StartFormat(SAVELOAD_SLOT, &Delivered); break;
    case ST_ASK_SAVE: started = SaveLoad::StartFileExistsCheck(SAVELOAD_SLOT, &Delivered); break;
    case ST_ASK_LOAD: started = SaveLoad::StartLoad(SAVELOAD_SLOT, &Delivered, false, false); break;
    default: break;
  }
  gResult = started;
  // Busy, or refused while another operation runs: nothing started, tried
  // again next frame.
  if (started == kResultBusy || started == kResultRefused) {
    gSaveLoadStarted = false;
    return;
  }
  if (started != 0) CheckResults();
}

void SaveLoadScene::FinishTopMode() {
  mLastSaveLoadSuccess = false;
  switch (TopMode()) {
    case ST_CHECKING:
      PopMode();
      gSaveLoadStarted = false;
      gSaveLoadFinished = false;
      gSceneTime = 0.0f;
      gIgnoreMinWait = false;
      return;
    case ST_GAMESAVEIDTEST:
    case ST_DELETE:
    case ST_FORMAT:
      PopMode();
      gSaveLoadStarted = false;
      gSaveLoadFinished = false;
      return;
    default: break;
  }

  // The scene is done.
  mDone = true;
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  const eSaveLoad top = TopMode();
  if (mIsAutoSaving || mNextScene == SCENE_INVALID) {
    if (manager != nullptr && manager->GetTopHandler() == this) manager->Pop();
    if (mIsAutoSaving) return;
  } else if (manager != nullptr) {
    BaseSceneHandler* next = manager->Push(mNextScene, SCREEN_NOTHING, true);
    if (next != nullptr && mNextScene == SCENE_MOVIE_PLAYER)
      static_cast<MoviePlayerScene*>(next)->Configure(INTRO_MOVIE_FILE, true, false, SCENE_TITLE);
  }
  if (m_displayText != nullptr) m_displayText->m_bVisible = 0;
  // A load scene applies the profile's audio settings whether or not the
  // load succeeded (also when its answer saved a new file instead).
  if ((top == ST_LOAD || mOwnMode == ST_LOAD) && GameInfoManager::s_pInstance != nullptr)
    GameInfoManager::s_pInstance->mUserInfo.mAudioOptions.ForceApplySettings();
  mLastSaveLoadSuccess = gResult == 0;
  if (gResult == 0) gSaveLoadEnabled = true;
}

void SaveLoadScene::Update(float dt) {
  if (mDone) return;
  if (g_pFEInput != nullptr && !g_pFEInput->HasInputLock(this)) {
    WatchCardWhileAsking();
    return;
  }
  BaseSceneHandler::Update(dt);
  gSceneTime += dt;
  ShowModeText();

  if (gSceneTime > SAVELOAD_TIMEOUT && kTimeoutKind != INVALID_TYPE) {
    Ask(kTimeoutKind, &RetryCB, &ContinueWithoutSavingCB);
    return;
  }
  if (!gSaveLoadStarted) {
    StartTopMode();
    if (!gSaveLoadStarted) return;
  }
  if (!gIgnoreMinWait && gSceneTime < SAVELOAD_MIN_DISPLAY_TIME) return;
  if (gCallbackMade) {
    gCallbackMade = false;
    CheckResults();
    if (gResult == 0 && TopMode() == ST_GAMESAVEIDTEST && SaveLoad::DidGameIDChange()) {
      Ask(POPUP_NOTSAMECARD, &RetryCB, &ContinueWithoutSavingCB);
      gSaveLoadFinished = false;
    }
  }
  if (gSaveLoadFinished) FinishTopMode();
}

void SaveLoadScene::CheckResults() {
  const eSaveLoad top = TopMode();
  if ((top == ST_DELETE || top == ST_FORMAT) && gResult != 0 && gResult != kResultBusy &&
      !(top == ST_FORMAT && gResult == CARD_RESULT_NOCARD))
    gResult = CARD_RESULT_IOERROR;
  ShowText(true);
  const u32 mask = top >= 0 ? 1u << top : 0u;
  for (const ResultRow& row : kResultRows) {
    if (row.result != gResult || (row.modes & mask) == 0) continue;
    if (row.kind == INVALID_TYPE) {
      gSaveLoadFinished = true;
    } else {
      Ask(row.kind, row.answers[0], row.answers[1], row.answers[2]);
    }
    return;
  }
}

// ---- the answers -------------------------------------------------------------------------------------

void SaveLoadCallback(long result) {
  gResult = static_cast<s32>(result);
  gCallbackMade = true;
}

void RetryCB() {
  ShowText(true);
  const eSaveLoad top = TopMode();
  if (top == ST_DELETE || top == ST_FORMAT) {
    PopMode();
    gSaveLoadStarted = false;
    gSaveLoadFinished = false;
  }
  if (TopMode() == ST_ASK_SAVE || TopMode() == ST_ASK_LOAD) {
    PushChecking();
    return;
  }
  RestartTopMode();
}

void ContinueWithoutSavingCB() {
  gSceneTypeStackDepth = gSceneTypeStackDepth > 0 ? 1 : 0;
  for (int i = gSceneTypeStackDepth; i < SAVELOAD_MODE_STACK_DEPTH; ++i) gSceneTypeStack[i] = ST_INVALID;
  // Marked started too, or the next update would start the mode it leaves;
  // and the last result forgotten, or a success before the question (a file
  // found, another card's save ID read) would count as a save or load done
  // and switch saving on again.
  gSaveLoadStarted = true;
  gCallbackMade = false;
  gResult = CARD_RESULT_BUSY;
  gIgnoreMinWait = true;
  gSaveLoadFinished = true;
  gSaveLoadEnabled = false;
  SaveLoadScene::mLastSaveLoadSuccess = false;
  gSceneTime = 0.0f;
  ShowText(false);
}

void ContinueWithoutLoadingCB() { ContinueWithoutSavingCB(); }

void CreateFileAndContinueCB() {
  ReplaceTopMode(ST_SAVE);
  RestartTopMode();
}

void ContinueLoadingCB() {
  ReplaceTopMode(ST_LOAD);
  RestartTopMode();
}

void FormatCB() {
  PushMode(ST_FORMAT);
  RestartTopMode();
}

void DeleteFileCB() {
  PushMode(ST_DELETE);
  RestartTopMode();
}

// Managing the card is not offered here: the scene waits for its time-out.
void ManageMemCardCB() {}
