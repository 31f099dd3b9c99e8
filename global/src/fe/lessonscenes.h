// The lesson match's scenes over the paused match (the lesson list,
// IGSCENE_LESSON_SELECT, and a lesson's page, IGSCENE_LESSON), the lesson
// ticker's tips, and the quick gameplay options of the coming match
// (SCENE_QUICK_GAMEPLAY_OPTIONS).
//
// Lessons are numbered 0 to 11 in the list and 1 to 12 in every text id,
// movie name and page.  The list shows four at a time and keeps its place
// while the lesson scenes replace each other.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/menulist.h"

class OptionsGameplayMenuV2;
class TLComponentInstance;

constexpr int LESSON_COUNT = 12;
constexpr int LESSON_ROWS = 4;
constexpr int LESSON_NUMBER_LENGTH = 16;
// Tips the random cycle does not repeat.
constexpr int LESSON_TIP_HISTORY = 5;

class LessonSelectScene : public BaseSceneHandler {
public:
  LessonSelectScene();

  void SceneCreated() override;
  void Update(float dt) override;

  // Shows lesson sRowOffset + row in the row.
  void UpdateRow(int row);
  void UpdateAllRows();
  // Opens the highlighted lesson's page and starts its tip.
  void StartLesson();

  MenuList<TLComponentInstance> mMenuItems;
  bool mDoSlideIn = true;
  unsigned short mNumberBuffers[LESSON_ROWS][LESSON_NUMBER_LENGTH];

  // The lesson in the first row (0 to 8) and the highlighted one (0 to 11).
  static s32 sRowOffset;
  static s32 sCurrentRow;
};

class LessonScene : public BaseSceneHandler {
public:
  void SceneCreated() override;
  void Update(float dt) override;

  bool mHUDWasVisible = false;
  BaseSceneHandler* mHUDScene = nullptr;

  // The lesson shown, 1 to 12, and its movie's number.
  static s32 mLessonIndex;
  // Called by the lesson selection when a lesson starts.
  static void SetLesson(int lesson);
};

// The lesson ticker: lesson 0 to 11 scrolls that lesson's tip again and
// again; a negative value starts the random cycle, a new tip each time the
// last has scrolled out, never one of the last five.
void SetTickerLesson(int lesson);
// The ticker's message-finished callback: the next random tip.
void LessonTickerDoneCB();
// The tips the random cycle showed last, oldest at the insert position.
const s8* LessonTipHistory();

class QuickGameplayOptionsScene : public BaseSceneHandler {
public:
  ~QuickGameplayOptionsScene() override;

  void SceneCreated() override;
  void Update(float dt) override;

  OptionsGameplayMenuV2* m_gameplayMenu = nullptr;
};
