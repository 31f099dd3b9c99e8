// The credits: "credits.txt" scrolled up the screen line by line through a
// pool of ten texts, with the credits' stream playing; back to the main menu
// when the last line has left or on Start, A or B.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/parser/simpleparser.h"

class TLTextInstance;

constexpr int CREDIT_NUM_LINES = 10;
// Characters a line shows; a longer credit is cut to it.
constexpr int CREDIT_LINE_LENGTH = 64;
constexpr const char* CREDITS_FILE = "credits.txt";
// The band the lines scroll through, and the spacing of the pool below it.
constexpr f32 CREDIT_BAND_BOTTOM = -260.0f;
constexpr f32 CREDIT_BAND_TOP = 260.0f;
constexpr f32 CREDIT_LINE_SPACING = 52.0f;

// The whole-unit step of a frame: 104 units a second, truncated.
s32 CreditScrollStep(f32 dt);

class CreditScene : public BaseSceneHandler {
public:
  CreditScene() = default;
  ~CreditScene() override;
  CreditScene(const CreditScene&) = delete;
  CreditScene& operator=(const CreditScene&) = delete;

  void Update(float dt) override;
  void SceneCreated() override;

  struct CreditParser {
    u32 mFileSize = 0;
    void* mFileData = nullptr;   // owned
    SimpleParser mParser;
    // The parser holds lines (an unreadable or empty file leaves none).
    bool mHasData = false;
  };

  TLTextInstance* m_pTextLines[CREDIT_NUM_LINES] = {};   // not owned
  bool mLineOnScreen[CREDIT_NUM_LINES] = {};
  bool mAreCreditsOver = false;
  // Not used here: the package's final message stays hidden.
  bool mFinalMessageDisplayed = false;
  f32 mTimeElapsed = 0.0f;
  CreditParser mCreditParser;
  unsigned short mStrings[CREDIT_NUM_LINES][CREDIT_LINE_LENGTH + 1] = {};
  // The way back has been asked for (once).
  bool mLeaving = false;
};
