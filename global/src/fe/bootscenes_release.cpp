// The display-mode question and the health warning.
#include "global/src/fe/bootscenes.h"

#include <cstdio>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "global/src/audio/audioloader.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/main/gameclock.h"
#include "engine/global/src/font/localization.h"
#include "sdk/os/os.h"

namespace {

// A raw pad bit, so it is asked for with remap off.
constexpr int kRawA = 0x100;
// A, B, X, Y, L, R and Z: any of them, newly pressed, passes the warning.
constexpr int kRawWarningButtons = 0xF70;
// The row count of the four tables below. A new language needs a row in each, at the same index.
constexpr int kNumLanguages = 7;

// These times are in seconds and are compared with mElapsedTime, which the scenes restart at each
// phase. Presses before this delay are ignored.
constexpr f32 kInputDelay = 0.5f;
// The input delay plus 30 seconds. Changing the answer sets the clock back to 0.5, so the
// highlighted answer is accepted after 30 seconds without a change.
constexpr f32 kAutoAccept = 30.5f;
// The pause after a switch of the video mode before the confirmation page is queued.
constexpr f32 kSwitchSettle = 3.0f;
constexpr f32 kConfirmationTime = 3.5f;
constexpr f32 kPromptDelay = 2.0f;
constexpr f32 kWarningTimeout = 60.0f;

constexpr const char* kBootLayer = "Layer";
// The name of the image instance in the scene, the same for every language; the language shown
// depends on the picture loaded into it.
constexpr const char* kPagePicture = "ProgressiveScan_deu";
constexpr const char* kWarningPicture = "health_and_safety_EU_english";

// Rows follow the language index, and the tables below keep the same order.
const char* const kQuestionPictures[kNumLanguages] = {
    "fe/health_and_safety/ProgressiveScan_eng", "fe/health_and_safety/ProgressiveScan_fre",
    "fe/health_and_safety/ProgressiveScan_deu", "fe/health_and_safety/ProgressiveScan_spa",
    "fe/health_and_safety/ProgressiveScan_ita", "fe/health_and_safety/ProgressiveScan_jpn",
    "fe/health_and_safety/ProgressiveScan_uke",
};
const char* const kLanguageCodes[kNumLanguages] = {"eng", "fre", "deu", "spa", "ita", "jpn", "uke"};
const char* const kWarningPictures[kNumLanguages] = {
    "fe/health_and_safety/health_and_safety_US_english", "fe/health_and_safety/health_and_safety_EU_french",
    "fe/health_and_safety/health_and_safety_EU_german",  "fe/health_and_safety/health_and_safety_EU_spanish",
    "fe/health_and_safety/health_and_safety_EU_italian", "fe/health_and_safety/health_and_safety_EU_japan",
    "fe/health_and_safety/health_and_safety_EU_english",
};
const char* const kPressPictures[kNumLanguages] = {
    "fe/health_and_safety/health_and_safety_US_english_press",
    "fe/health_and_safety/health_and_safety_EU_french_press",
    "fe/health_and_safety/health_and_safety_EU_german_press",
    "fe/health_and_safety/health_and_safety_EU_spanish_press",
    "fe/health_and_safety/health_and_safety_EU_italian_press",
    "fe/health_and_safety/health_and_safety_JP_japan_press",
    "fe/health_and_safety/health_and_safety_EU_english_press",
};

// The language the boot loaded its strings in (the start-up's choice).
int BootLanguage() {
  // Without a localization object the boot scenes fall back to English.
  return g_pLocalization != nullptr ? g_pLocalization->GetLanguage() : tzLocalization::LangEnglish;
}

// Keeps every table lookup in range: 6 stays 6, while 7 and -1 both give row 0.
int LanguageRow(int language) { return language >= 0 && language < kNumLanguages ? language : 0; }

bool BootJustPressed(int button, bool remap) {
  // Without an input object nothing counts as pressed, and the scenes still move on through their
  // timeouts.
  return g_pFEInput != nullptr && g_pFEInput->JustPressed(FE_ALL_PADS, button, remap);
}

bool BootAutoPressed(int action) { return g_pFEInput != nullptr && g_pFEInput->IsAutoPressed(FE_ALL_PADS, action, true); }

void Show(TLInstance* instance, bool visible) {
  // Null is accepted because the callers pass on lookups that may have found nothing.
  if (instance != nullptr) instance->m_bVisible = visible ? 1 : 0;
}

TLImageInstance* PagePicture(FEPresentation* presentation, const char* slide) {
  return FEFinder<TLImageInstance, TLAT_IMAGE>::Find(presentation, slide, kBootLayer, kPagePicture);
}

// With no texture name each image draws its own handle, so the images of a scene do not share one
// by name. The caller owns the result.
AsyncImage* NewBootImage() { return new AsyncImage(BOOT_PICTURE_BUNDLE, nullptr); }

void ShowSlide(FEPresentation* presentation, const char* slide) {
  if (presentation == nullptr) return;
  presentation->SetActiveSlide(slide);
  // A zero step updates the presentation on its new slide at once, with no time passing.
  presentation->Update(0.0f);
}

void ShowComponentSlide(TLComponentInstance* component, const char* slide) {
  if (component == nullptr) return;
  component->SetActiveSlide(slide);
  component->Update(0.0f);
}

}  // namespace

// ---- pictures ------------------------------------------------------------------------

const char* ProgressiveQuestionPicture(int language) { return kQuestionPictures[LanguageRow(language)]; }

void ProgressiveConfirmationPicture(char (&out)[BOOT_PICTURE_NAME_LENGTH], bool yes, int language) {
  // The longest result, such as fe/health_and_safety/ProgressiveYes_eng, has 39 characters and so
  // fits the 64 bytes with its terminator.
  std::snprintf(out, sizeof(out), "fe/health_and_safety/Progressive%s_%s", yes ? "Yes" : "No",
                kLanguageCodes[LanguageRow(language)]);
  out[BOOT_PICTURE_NAME_LENGTH - 1] = 0;
}

const char* HealthWarningPicture(int language) { return kWarningPictures[LanguageRow(language)]; }

const char* HealthWarningPressPicture(int language) { return kPressPictures[LanguageRow(language)]; }

// ---- the display-mode question ---------------------------------------------------------

ProgressiveScanScene::ProgressiveScanScene(bool doRGB60Instead) : mDoRGB60Instead(doRGB60Instead) {
  // An image is bound to one instance, so the question needs two: one for the slide where it is
  // asked and one for the slide that fades it out.
  mUseProgressiveImage[0] = NewBootImage();
  mUseProgressiveImage[1] = NewBootImage();
  mConfirmationImage = NewBootImage();
}

ProgressiveScanScene::~ProgressiveScanScene() {
  // Deleting an image waits for its read, so leaving the scene during a load can block for a
  // moment.
  delete mUseProgressiveImage[0];
  delete mUseProgressiveImage[1];
  delete mConfirmationImage;
}

void ProgressiveScanScene::SceneCreated() {
  mSelectorComponent =
      FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_pFEPresentation, "Slide1", kBootLayer, "highlite");
  // The highlight stays hidden until input is accepted, which Update decides.
  Show(mSelectorComponent, false);

  TLImageInstance* question = PagePicture(m_pFEPresentation, "Slide1");
  // The instance is bound before the load is queued, so the first finished read can be swapped in
  // by the next Update.
  mUseProgressiveImage[0]->mImageInstance = question;
  // Hidden until its own picture has arrived; Update shows it in the frame in which the swap
  // succeeds.
  Show(question, false);
  mUseProgressiveImage[1]->mImageInstance = PagePicture(m_pFEPresentation, "Slide3");
  mConfirmationImage->mImageInstance = PagePicture(m_pFEPresentation, "Slide2");

  const char* page = ProgressiveQuestionPicture(BootLanguage());
  mUseProgressiveImage[0]->QueueLoad(page, false);
  mUseProgressiveImage[1]->QueueLoad(page, false);
}

void ProgressiveScanScene::SwitchMessageImage() {
  ShowSlide(m_pFEPresentation, "Slide1");
  char name[BOOT_PICTURE_NAME_LENGTH];
  // The highlighted answer picks the page, so mUseProgressiveMode must not change once the choice
  // has been made.
  ProgressiveConfirmationPicture(name, mUseProgressiveMode, BootLanguage());
  mConfirmationImage->QueueLoad(name, false);
}

// Runs the scene in phases: the question, the fade on "Slide3", a pause if the video mode was
// switched, then the confirmation and the health warning. mHasChoiceBeenMade, mFadingOut and
// mCanProceed select the phase, and mElapsedTime times the current one. The images are advanced
// first, so loads finish in every phase.
void ProgressiveScanScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (mUseProgressiveImage[0]->Update(true)) Show(PagePicture(m_pFEPresentation, "Slide1"), true);
  mUseProgressiveImage[1]->Update(true);
  mConfirmationImage->Update(true);

  if (mHasChoiceBeenMade && mFadingOut) {
    const TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
    // The mode is not touched until the fade slide has played to its end. A slide starting at 2.0
    // with a duration of 1.0 holds the scene here until time 3.0. Without an active slide the fade
    // counts as over.
    if (slide != nullptr && m_pFEPresentation->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration) return;
    mFadingOut = false;
    // The answer is stored for a no as well, so an earlier yes does not survive it.
    if (mDoRGB60Instead) OSSetEuRgb60Mode(mUseProgressiveMode);
    else OSSetProgressiveMode(mUseProgressiveMode);
    // A yes switches the output and leaves mCanProceed false, which leads to the settling pause
    // below. A no changes no mode, so its confirmation page is queued at once.
    if (mUseProgressiveMode) {
      if (mDoRGB60Instead) glx_SetRGB60Mode();
      else glx_SetProgressiveMode();
    } else {
      SwitchMessageImage();
      mCanProceed = true;
      mElapsedTime = 0.0f;
    }
  }

  if (!mHasChoiceBeenMade) {
    mElapsedTime += dt;
    if (mElapsedTime < kInputDelay) return;
    Show(mSelectorComponent, true);
    // There are just two answers, so up and down both flip the choice.
    if (BootAutoPressed(PAD_DPAD_DOWN) || BootAutoPressed(PAD_DPAD_UP)) {
      mUseProgressiveMode = !mUseProgressiveMode;
      // Back to the delay and not to zero, so that input stays open while the 30 seconds start
      // again.
      mElapsedTime = kInputDelay;
      ShowComponentSlide(mSelectorComponent, mUseProgressiveMode ? "Slide1" : "Slide2");
    } else if (BootJustPressed(kRawA, false) || mElapsedTime >= kAutoAccept) {
      // This branch is an else, so a frame that flips the answer does not also accept it. The
      // clock restarts at zero for the phases after the fade.
      mHasChoiceBeenMade = true;
      mFadingOut = true;
      mElapsedTime = 0.0f;
      Show(mSelectorComponent, false);
      ShowSlide(m_pFEPresentation, "Slide3");
    }
    return;
  }
  // Reached only in the frame the answer was accepted or while a fade is pending; the timers below
  // must not start before it ends.
  if (mFadingOut) return;

  if (!mCanProceed) {
    mElapsedTime += dt;
    // After a yes the warning follows about 6.5 seconds after the fade, 3.0 here and 3.5 for the
    // confirmation; after a no only the 3.5 remain.
    if (mElapsedTime >= kSwitchSettle) {
      SwitchMessageImage();
      mCanProceed = true;
      mElapsedTime = 0.0f;
    }
    return;
  }

  mElapsedTime += dt;
  // Without a scene manager the scene simply stays up.
  if (mElapsedTime >= kConfirmationTime && GameSceneManager::s_pInstance != nullptr)
    GameSceneManager::s_pInstance->Push(SCENE_HEALTH_WARNING, SCREEN_NOTHING, true);
}

// ---- the health warning ----------------------------------------------------------------

HealthWarningSceneV2::HealthWarningSceneV2() {
  mMessageImage = NewBootImage();
  mPressButtonImage = NewBootImage();
}

HealthWarningSceneV2::~HealthWarningSceneV2() {
  delete mMessageImage;
  delete mPressButtonImage;
}

void HealthWarningSceneV2::SceneCreated() {
  TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  if (slide != nullptr) {
    mMessageImage->mImageInstance = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(slide, kBootLayer, kWarningPicture);
    // The prompt's picture is nested: it lies on the active slide of the "press" component, not on
    // the scene's own slide. A failed lookup leaves the image unbound, and its Update then does
    // nothing.
    TLComponentInstance* press = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kBootLayer, "press");
    TLSlide* pressSlide = press != nullptr ? press->GetActiveSlide() : nullptr;
    if (pressSlide != nullptr)
      mPressButtonImage->mImageInstance = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(pressSlide, "health_press");
  }
  // The prompt stays hidden until kPromptDelay has passed, even if its picture arrives sooner.
  Show(mPressButtonImage->mImageInstance, false);
  mIsPressButtonVisible = false;
  mMessageImage->QueueLoad(HealthWarningPicture(BootLanguage()), false);
  mPressButtonImage->QueueLoad(HealthWarningPressPicture(BootLanguage()), false);
}

void HealthWarningSceneV2::Update(float dt) {
  BaseSceneHandler::Update(dt);
  mMessageImage->Update(true);
  mPressButtonImage->Update(true);

  mElapsedTime += dt;
  // Buttons are ignored for the first two seconds, so the warning cannot be passed before the
  // prompt appears. After mDone only the images are still advanced.
  if (mElapsedTime < kPromptDelay || mDone) return;
  if (!mIsPressButtonVisible) {
    // Runs once, and before the button test below, so the load is asked for ahead of the sound
    // played on leaving.
    AudioLoader::LoadFEButtonSoundGroup();
    TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
    ShowComponentSlide(
        slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kBootLayer, "press") : nullptr,
        "Slide1");
    Show(mPressButtonImage->mImageInstance, true);
    mIsPressButtonVisible = true;
  }
  // The timeout counts from the start of the scene, which leaves about 58 seconds after the prompt
  // appears.
  if (BootJustPressed(PAD_START, true) || BootJustPressed(kRawWarningButtons, false) || mElapsedTime >= kWarningTimeout) {
    FEAudio::PlayAnimAudioEvent(tzStringLowerHash("sfx_screen_forward"));
    tzTaskManager::SetNextState(GAMESTATE_BOOT_FRONT_END_DONE);
    // Keeps later frames from playing the sound and asking for the next state again.
    mDone = true;
  }
}
