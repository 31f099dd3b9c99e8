// SaveLoadScene: reads or writes the user's save file on the memory card in
// slot 0 and walks the player through every card problem with pop-up
// questions.  It serves SCENE_SAVE, SCENE_LOAD, SCENE_ASK_SAVE and
// SCENE_ASK_LOAD over "art/fe/saving_loading.fen".
//
// The work is a stack of modes (file-level state: one save or load runs at a
// time): the top is being worked on, the bottom is the mode the scene was made
// for.  Each mode starts one asynchronous operation of the save system, shows
// its line of text for at least 2.5 s, and its result either finishes the mode
// or asks a question whose answer changes the stack.  When the bottom mode is
// done the scene pops itself (an automatic save) or puts its next scene in its
// place.  The save system's callback only stores the result; every decision is
// taken in Update.
//
// The release program's scene (saveloadscene_release.cpp) is built from a
// mode (SLM_*) and its next scene; it adds the power-on check
// (SCENE_SHOULD_LOAD_OR_SAVE: a file loads, none asks to create one), the
// format's confirmation and the slide that announces automatic saving before
// a new file's first save, shows each operation for at least 1.75 s and asks
// about a missing card already during that time.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/scenelist.h"


class TLTextInstance;

#if TZ_RELEASE
class ButtonComponent;
class TLSlide;

// The operations the stack holds at most.
constexpr int SAVELOAD_OPERATION_STACK_DEPTH = 6;
// The least time an operation's text shows before it starts.
constexpr f32 SAVELOAD_MIN_TIME = 1.75f;
// After a retry, the time before a missing card is reported.
constexpr f32 SAVELOAD_RETRY_DELAY = 1.0f;
// The card slot every operation uses.
constexpr int SAVELOAD_SLOT = 0;

class SaveLoadScene : public BaseSceneHandler {
public:
  enum eSaveLoad : s32 {
    ST_INVALID = -1,
    ST_SAVE = 0,
    ST_LOAD = 1,
    ST_GAMESAVEIDTEST = 2,   // the card's save carries the profile's save identifier
    ST_DELETE = 3,
    ST_FORMAT = 4,
    ST_ASK_SAVE = 5,         // is there a file? then ask before saving
    ST_ASK_LOAD = 6,         // is there a file? then ask before loading
    ST_CHECKING = 7,         // the checking text for the minimum time; no operation
    ST_ABOUT_AUTOSAVE = 8,
    ST_CONFIRM_FORMAT = 9,   // asks before a format
    ST_SHOULD_LOAD_OR_SAVE = 10,   // power-on: a file loads, none asks to create one
  };
  enum eSaveLoadMode : s32 {
    SLM_INVALID = -1,
    SLM_AT_BOOT = 0,
    SLM_SAVING = 1,
    SLM_ASK_BEFORE_SAVING = 2,
    SLM_LOADING = 3,
    SLM_ASK_BEFORE_LOADING = 4,
  };

  // The stack from the mode with the checking step on top; the input lock taken.
  SaveLoadScene(SceneList next, eSaveLoadMode mode);
  ~SaveLoadScene() override;

  void SceneCreated() override;
  void Update(float dt) override;

  // What the finished top operation leads to.
  void HandleSaveLoadFinishedResult();
  // The about-to-save slide: A goes on to the save.
  void UpdateForAboutToSaveSlide();
  void SetupForAboutAutoSave();

  // False once the player went on without saving or loading, on a show-floor
  // build, or with "DisableMemCard" set.
  static bool IsIOEnabled();

  TLTextInstance* m_displayText = nullptr;
  // Replaces the scene when it is done (a pusher may set it after the push).
  SceneList mNextScene = SCENE_INVALID;
  // An automatic save (set by its pusher): "Slide2", and the scene pops
  // itself when done.
  bool mIsAutoSaving = false;
  bool mIsFirstTimeCreateFile = true;
  TLSlide* mAboutAutoSaveSlide = nullptr;
  ButtonComponent* mButtonComponent = nullptr;
  eSaveLoadMode mSaveLoadMode = SLM_INVALID;

  // The last save or load completed with result 0.
  static bool mLastSaveLoadSuccess;
  // Until the first of these scenes is destroyed in the run.
  static bool mIsFirstTimeAboutIPL;
};

// Card access allowed; cleared when the player goes on without saving or
// loading, set by ResetEnableSaveLoadFlag and by a save or load that succeeds.
extern bool gSaveLoadEnabled;
void ResetEnableSaveLoadFlag();

// Puts up the no-card question when slot 0 holds no card (replacing another
// question); false when it did not (a card, or the question is up already).
bool PushNoCardMessage();

// The pop-up choices.
void CreateFileAndSaveCB();
void OverwriteFileAndContinueCB();
void FormatConfirmCB();
void FormatCB();
void DeleteFileCB();
void RetryCB();
void ContinueLoadingCB();
void ContinueWithoutLoadingCB();
void ContinueWithoutSavingCB();
void ManageMemCardCB();
// The save system's completion: stores the result.
void SaveLoadCallback(long result);
// The reset into the console's menu that managing the card asks for; the
// game frame sets it.
extern void (*gSaveLoadManageCardReset)();

// The operation stack, bottom first (for tests).
int SaveLoadOperationCount();
SaveLoadScene::eSaveLoad SaveLoadOperation(int index);

#else

enum eSaveLoad : s32 {
  ST_INVALID = -1,
  ST_SAVE = 0,
  ST_LOAD = 1,
  ST_GAMESAVEIDTEST = 2,   // the card's save carries the profile's save ID
  ST_DELETE = 3,
  ST_FORMAT = 4,
  ST_ASK_SAVE = 5,         // is there a file? then ask before saving
  ST_ASK_LOAD = 6,         // is there a file? then ask before loading
  ST_CHECKING = 7,         // the checking text for at least 2.5 s; no operation
};

// The modes the stack holds at most: the scene's own, the save-ID test or the
// checking step, and a format or delete an answer inserts.
constexpr int SAVELOAD_MODE_STACK_DEPTH = 4;
// The least time a mode's text shows, and the time after which a mode without
// an answer asks whether to try again.
constexpr f32 SAVELOAD_MIN_DISPLAY_TIME = 2.5f;
constexpr f32 SAVELOAD_TIMEOUT = 10.0f;
// The card slot every operation uses.
constexpr int SAVELOAD_SLOT = 0;

class SaveLoadScene : public BaseSceneHandler {
public:
  // The mode stack from the mode (a save runs the save-ID test first, the ask
  // modes show the checking text first), the input lock taken.
  explicit SaveLoadScene(eSaveLoad type);
  // Gives the input lock back; the pop-up answers then find no scene.
  ~SaveLoadScene() override;

  void SceneCreated() override;
  void Update(float dt) override;

  // The decision on the last result: finish the mode or ask.
  void CheckResults();

  // True while saving is switched on and "DisableMemCard" is not set.
  static bool IsIOEnabled();

  TLTextInstance* m_displayText = nullptr;
  // Replaces the scene when it is done; set by the pusher.
  SceneList mNextScene = SCENE_INVALID;
  // An automatic save (set by its pusher): "Slide2", and the scene pops
  // itself when done.
  bool mIsAutoSaving = false;

  // The last save or load completed with result 0.
  static bool mLastSaveLoadSuccess;

private:
  void ShowModeText();
  void StartTopMode();
  void FinishTopMode();
  // The card left its slot while a question is open: the question becomes
  // the no-card one.
  void WatchCardWhileAsking();

  // The mode the scene was made for.
  eSaveLoad mOwnMode = ST_INVALID;
  // Finished: the pop or the push that ends the scene is queued.
  bool mDone = false;
};

// Saving is switched on; cleared when the player goes on without saving or
// loading, set again by any save or load that succeeds (and by the options'
// save and load page).
extern bool gSaveLoadEnabled;

// The pop-up answers (each runs after its pop-up has closed itself).
void RetryCB();
void ContinueWithoutSavingCB();
void ContinueWithoutLoadingCB();
void CreateFileAndContinueCB();
void ContinueLoadingCB();
void FormatCB();
void DeleteFileCB();
void ManageMemCardCB();
// The save system's completion: stores the result.
void SaveLoadCallback(long result);
#endif
