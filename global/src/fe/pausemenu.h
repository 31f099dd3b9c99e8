// The menus over a paused match: the pause menu (PauseMenuScene, the regular
// menu of IGSCENE_PAUSE and the lesson match's of IGSCENE_SCORZA_101_PAUSE)
// and the menu after a friendly match (PausePostGameScene,
// IGSCENE_PAUSE_POST_GAME).  Both live on the overlay manager's stack.
//
// The pause menu resumes the match (once its entries have slid out), opens
// the choose-sides, options, statistics or lesson scenes in its place, or
// quits the match after a question that can count as a forfeit.  The
// post-game menu shows the series score and a line about the series and
// offers a rematch, a change of teams or the way back to the front end.
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/menulist.h"

class TLComponentInstance;
class TLTextInstance;

// The pause menu's two menus, by the scene that creates it.
enum ScreenContext : s32 { SC_UNKNOWN = -1, SC_REGULAR_PAUSE = 0, SC_101_PAUSE = 1, SC_LAST = 2 };

constexpr int PAUSE_REGULAR_ENTRIES = 6;
constexpr int PAUSE_101_ENTRIES = 3;
constexpr int POST_GAME_ENTRIES = 3;
constexpr int POST_GAME_SCORE_LENGTH = 8;
constexpr int POST_GAME_LINE_LENGTH = 128;
#if TZ_RELEASE
// A forfeit's answer leaves the match this long after it.
constexpr f32 PAUSE_FORFEIT_LEAVE_DELAY = 1.0f;
#endif

// The in-match closing of the menu state and the way back to the front end,
// shared by the menus over the paused match.
//
// The front end's ExitMenuState, which does nothing while a scene is still
// loading; true when it ran.
bool PauseCloseMenuState();
// Blanks the display, unlocks a paused task manager and requests the front
// end.
void PauseReturnToFrontEnd();

class PauseMenuScene : public BaseSceneHandler {
public:
  // What follows the closing slide (the loading scene's transitions share
  // the name at file level).
  enum TransitionType : s32 { TRANSITION_INVALID = 0, TRANSITION_TO_UNPAUSE = 1 };

  explicit PauseMenuScene(ScreenContext context) : mContext(context) {}

  void SceneCreated() override;
  void Update(float dt) override;

  void OnSelectRESUME(TLComponentInstance* item);
  void OnSelectCHOOSESIDES(TLComponentInstance* item);
  void OnSelectAUDIOOPTIONS(TLComponentInstance* item);
  void OnSelectVISUALOPTIONS(TLComponentInstance* item);
  void OnSelectSTATISTICS(TLComponentInstance* item);
  void OnSelectQUIT(TLComponentInstance* item);
  void OnSelectLESSONS(TLComponentInstance* item);
  // The quit question's answers.
  void OnSelectPopupYESFORFEIT();
  void OnSelectPopupNOFORFEIT() {}

  // Starts the closing slide; TRANSITION_TO_UNPAUSE resumes at its end.
  void TransitionOut(TransitionType type);

  // The entries' instance names of a context and their count.
  static const char* const* EntryNames(ScreenContext context, int* count);

  ScreenContext mContext;
  // The pad that last pressed A here: the quit question's pad and the
  // forfeit's side.
  eFEINPUT_PAD mQuittingController = FE_ALL_PADS;
  MenuList<TLComponentInstance> mMenuItems;
  TransitionType mTransitionTo = TRANSITION_INVALID;
  bool mIsInTransition = false;
  // Set by the release program's pause options on the menu they push back:
  // its intro starts at its end.
  bool mStartIntroAtEnd = false;
#if TZ_RELEASE
  // Seconds left before a forfeit's answer leaves the match; negative while
  // none runs.
  f32 mLeaveCountdown = -1.0f;
  // The pads connected when the menu was made, to see one pulled out.
  u8 mPadConnected[4] = {};
#endif

  // The pad (or every pad) whose input every pause menu reads.
  static eFEINPUT_PAD mControllingInput;
};

class PausePostGameScene : public BaseSceneHandler {
public:
  PausePostGameScene();

  void SceneCreated() override;
  void Update(float dt) override;

  void OnSelectRematch();
  void OnSelectChangeTeams();
  void OnSelectQuit();
  // At most 127 characters of the text into mRematchTextBuffer, terminated,
  // shown by the text instance.
  void SetText(TLTextInstance& text, const BasicString<unsigned short>& string);

  MenuList<TLComponentInstance> mMenuItems;
  unsigned short mScoreBuffer[2][POST_GAME_SCORE_LENGTH];
  unsigned short mRematchTextBuffer[POST_GAME_LINE_LENGTH];

private:
  void ShowSeriesLine();
  void Leave(bool changeTeams);
};

// The post-game line's string keys (lower-case hashes of their ids).
namespace PostGameLine {
// Both sides human.
constexpr u32 BOTH_LEVEL = 0x317831E4u;
constexpr u32 BOTH_CLOSE = 0x29199065u;
constexpr u32 BOTH_CLEAR = 0x1214A3EBu;
constexpr u32 BOTH_ROUT = 0xAACD893Bu;
// One human side against the computer.
constexpr u32 ONE_LEVEL = 0xFF559E6Au;
constexpr u32 ONE_AHEAD_CLOSE = 0x8BFA3E58u;
constexpr u32 ONE_AHEAD_CLEAR = 0xDBBFA4DEu;
constexpr u32 ONE_AHEAD_ROUT = 0x460AB22Eu;
constexpr u32 ONE_BEHIND_CLOSE = 0x0B3C1BCBu;
constexpr u32 ONE_BEHIND_CLEAR = 0x53AE5311u;
constexpr u32 ONE_BEHIND_ROUT = 0x075B0A61u;
}  // namespace PostGameLine
