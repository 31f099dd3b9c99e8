// The cup trophy scene: one cup trophy with its history (the picture, black
// until it is won; the cup's name; the user's win and loss record in it; the
// times it was won; the last finishes with their dates, scrolled up and down).
// Reached right after a cup is won, where it presents the new trophy and then
// announces the cup's unlocks one pop-up at a time before the bragging
// rights, and from the trophy room, where left and right browse the four
// regular or the four super cup trophies.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/buttoncomponent.h"
#include "global/src/fe/popupmenu.h"

class AsyncImage;
struct Spoil;

// ---- constants -------------------------------------------------------------------

constexpr int CUP_TROPHY_BUFFER_LENGTH = 128;
#if TZ_RELEASE
constexpr int CUP_TROPHY_HISTORY_ROWS = 3;
#else
constexpr int CUP_TROPHY_HISTORY_ROWS = 5;
#endif
// The buffers of the visible rows (the release program fills three of them).
constexpr int CUP_TROPHY_ROW_BUFFERS = 5;
constexpr int CUP_TROPHY_NUM_UNLOCKS = 14;

constexpr const char* CUP_TROPHY_TEXT_NAME = "CUP TITLE";
constexpr const char* CUP_FIRST_TEXT_NAME = "FIRST WON TIME";
constexpr const char* CUP_TOTAL_TEXT_NAME = "TOTAL CUPS";
constexpr const char* CUP_TROPHY_IMAGE_NAME = "Trophy";
constexpr const char* CUP_TROPHY_BUNDLE = "art/fe/TrophiesUI.res";
constexpr const char* CUP_TROPHY_CHANGE_SLIDE = "IN2";
constexpr tzColour TROPHY_BLACK_CUP = {{0, 0, 0, 255}};
constexpr tzColour SPOILS_COLOUR_HIGHLIGHT = {{254, 238, 0, 255}};
constexpr tzColour SPOILS_COLOUR_NORMAL = {{255, 255, 255, 255}};

// The history row texts, top to bottom.
extern const char* const TROPHY_RECORD_ROW_NAMES[CUP_TROPHY_HISTORY_ROWS];
// The pop-up announcing each bit of the unlocked-trigger mask.
extern const ePopupMenu PopupMap[CUP_TROPHY_NUM_UNLOCKS];

// ---- the scene -------------------------------------------------------------------

class CupTrophyScene : public BaseSceneHandler {
public:
  CupTrophyScene();
  ~CupTrophyScene() override;

  void Update(float dt) override;
  // Builds the page for mTrophy; again whenever the trophy changes.
  void SceneCreated() override;

  void SetHistory(Spoil& spoil);
  void SetWinLossRecord(Spoil& spoil);
  // Announces the lowest unlock still to announce, or goes on to the cup's
  // bragging rights when none is left.
  void HandleUnlockedTriggers();
#if TZ_RELEASE
  // The set-up the callers give right after the push: a scene that is not
  // new browses the four regular or the four super cup trophies.
  void CreateTrophyScene(eTrophyType trophy, ButtonComponent::ButtonState buttons, bool isNew);
  // A browse step: the turning star keeps its time across the change slide.
  void ChangeSlides();
#endif

  eTrophyType mTrophy = INVALID_TROPHY;
  eTrophyType mFirstTrophy = TROPHY_MUSHROOM_CUP;
  eTrophyType mLastTrophy = TROPHY_GORATH_CUP;
  bool mCreated = false;
  bool mIsNew = false;
  unsigned short mFirstWinBuffer[CUP_TROPHY_BUFFER_LENGTH] = {};
  unsigned short mHistoryBuffer[CUP_TROPHY_BUFFER_LENGTH] = {};
  unsigned short mRecordBuffer[CUP_TROPHY_ROW_BUFFERS][CUP_TROPHY_BUFFER_LENGTH] = {};
  unsigned short mWonBuffer[CUP_TROPHY_BUFFER_LENGTH] = {};
  s32 mScrollOffset = 0;
  s32 mRow = 0;
  AsyncImage* mAsyncTrophy = nullptr;   // owned
  bool mDoBlockLoad = true;
  ButtonComponent::ButtonState mButtonState = ButtonComponent::BS_A_AND_B;
#if TZ_RELEASE
  ButtonComponent mButtons;
#endif

private:
  bool ActiveSlidePlaying() const;
  // One browse step left (-1) or right (+1).
  void Browse(int step);
  // The history moved (or could not): the sound of the direction.
  void ScrollHistory(bool down);
};

// The profile's record of a trophy's cup.
Spoil& CupTrophySpoil(eTrophyType trophy);
