// The release program's boot scenes: the display-mode question (progressive
// scan on a component cable, 60 Hz RGB on a 50 Hz console) and the health
// warning every start passes through.  The transition task pushes one of
// them into the reduced boot front end; the warning ends the boot scenes.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"

class AsyncImage;
class TLComponentInstance;

constexpr const char* BOOT_PICTURE_BUNDLE = "art/fe/HealthSafetyUI.res";
constexpr int BOOT_PICTURE_NAME_LENGTH = 64;

// The pictures of a language index (0 English .. 6 British English; any
// other index is English).
const char* ProgressiveQuestionPicture(int language);
// "fe/health_and_safety/Progressive<Yes|No>_<code>" into out (64 bytes).
void ProgressiveConfirmationPicture(char (&out)[BOOT_PICTURE_NAME_LENGTH], bool yes, int language);
const char* HealthWarningPicture(int language);
const char* HealthWarningPressPicture(int language);

// Asks whether to switch the video output; a yes switches it and stores the
// choice for the next start, a no stores it off.  Replaced by the warning.
class ProgressiveScanScene : public BaseSceneHandler {
public:
  explicit ProgressiveScanScene(bool doRGB60Instead);
  ~ProgressiveScanScene() override;
  ProgressiveScanScene(const ProgressiveScanScene&) = delete;
  ProgressiveScanScene& operator=(const ProgressiveScanScene&) = delete;

  void Update(float dt) override;
  void SceneCreated() override;
  // Shows "Slide1" and queues the confirmation page of the answer.
  void SwitchMessageImage();

  AsyncImage* mUseProgressiveImage[2] = {};   // owned: the question on "Slide1" and "Slide3"
  AsyncImage* mConfirmationImage = nullptr;   // owned: the answer on "Slide2"
  bool mHasChoiceBeenMade = false;
  bool mUseProgressiveMode = true;            // the highlighted answer: yes
  bool mCanProceed = false;
  bool mFadingOut = false;
  bool mDoRGB60Instead;
  TLComponentInstance* mSelectorComponent = nullptr;   // not owned
  f32 mElapsedTime = 0.0f;
};

// The full-screen warning: a press prompt from two seconds on; a new press
// (or a minute) ends the boot scenes.
class HealthWarningSceneV2 : public BaseSceneHandler {
public:
  HealthWarningSceneV2();
  ~HealthWarningSceneV2() override;
  HealthWarningSceneV2(const HealthWarningSceneV2&) = delete;
  HealthWarningSceneV2& operator=(const HealthWarningSceneV2&) = delete;

  void Update(float dt) override;
  void SceneCreated() override;

  AsyncImage* mMessageImage = nullptr;       // owned
  AsyncImage* mPressButtonImage = nullptr;   // owned
  f32 mElapsedTime = 0.0f;
  bool mIsPressButtonVisible = false;
  // The end of the boot scenes has been asked for (once).
  bool mDone = false;
};
