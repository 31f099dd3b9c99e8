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
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/scenelist.h"

class TLTextInstance;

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
