// The release program's boot scenes and credits over the disc's packages:
// the first boot scene's choice, the pictures by language, the stored
// display-mode settings, the display-mode question's timing and answers, the
// health warning's prompt and presses, and the credits' scrolling and ways
// out.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/global/src/fe/fefinder.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/bootscenes.h"
#include "global/src/fe/creditscene.h"
#include "global/src/main/transitiontask.h"
#include "sdk/os/os.h"
#include "tests/global/fe/friendlyfixture.h"

#if TZ_RELEASE

namespace {

using friendlytest::FriendlyTest;

// Drives the boot question, the health warning and the credits through their public state, and
// checks what they show, store and request. Pure choices such as the first scene and the picture
// names are tested as tables. The timed tests share one pattern: a fixture opens the scene and
// zeroes its clock, Run steps that scene alone at 60 updates a second, and Press or Frame steps
// the whole front end when pad input or a scene change matters. A scene change reaches the stack
// only through a Frame, so tests call one before they look at Stack. The last group compares
// screenshots with reference pictures.
constexpr f32 k60Hz = 1.0f / 60.0f;

// ---- the first boot scene ----------------------------------------------------------

TEST(BootSceneChoice, TheQuestionIsDueOnlyWhereTheConsoleCanShowTheBetterMode) {
  // The fields stand in the order of ChooseBootScene's arguments. On NTSC the question needs the
  // cable and then either the stored progressive setting or a held B; on PAL and EURGB60 the rgb60
  // setting or B is enough and the cable plays no part; MPAL goes to the warning even with
  // everything set.
  struct Row {
    VITVFormat format;
    bool cable, progressive, rgb60, bHeld;
    SceneList expected;
  };
  const Row rows[] = {
      {VI_NTSC, true, true, false, false, SCENE_PROGRESSIVE_SCAN},
      {VI_NTSC, true, false, false, true, SCENE_PROGRESSIVE_SCAN},
      {VI_NTSC, true, false, true, false, SCENE_HEALTH_WARNING},    // the other setting asks nothing
      {VI_NTSC, false, true, false, true, SCENE_HEALTH_WARNING},    // no cable, no question
      {VI_PAL, false, false, true, false, SCENE_EURO_RGB60},
      {VI_PAL, false, false, false, true, SCENE_EURO_RGB60},
      {VI_PAL, true, true, false, false, SCENE_HEALTH_WARNING},
      {VI_EURGB60, false, false, false, false, SCENE_HEALTH_WARNING},   // the setting decides, not the format
      {VI_EURGB60, false, false, true, false, SCENE_EURO_RGB60},
      {VI_MPAL, true, true, true, true, SCENE_HEALTH_WARNING},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ChooseBootScene(r.format, r.cable, r.progressive, r.rgb60, r.bHeld), r.expected)
        << "format " << int(r.format) << " cable " << r.cable << " progressive " << r.progressive << " rgb60 "
        << r.rgb60 << " B " << r.bHeld;
  }
}

// ---- pictures ----------------------------------------------------------------------

TEST(BootPictures, EachLanguageHasItsPagesAndTheOthersAreEnglish) {
  // Languages 7, 8 and -1 expect the same four names as language 0, so a value without pages of
  // its own, negative ones included, must end in a usable name. In row 5 the warning and its
  // prompt differ in the middle (EU_japan, JP_japan), so the prompt's name cannot be built by
  // adding "_press" to the warning's.
  struct Row {
    int language;
    const char* question;
    const char* yes;
    const char* warning;
    const char* press;
  };
  const Row rows[] = {
      {0, "ProgressiveScan_eng", "ProgressiveYes_eng", "health_and_safety_US_english",
       "health_and_safety_US_english_press"},
      {2, "ProgressiveScan_deu", "ProgressiveYes_deu", "health_and_safety_EU_german",
       "health_and_safety_EU_german_press"},
      {5, "ProgressiveScan_jpn", "ProgressiveYes_jpn", "health_and_safety_EU_japan",
       "health_and_safety_JP_japan_press"},
      {6, "ProgressiveScan_uke", "ProgressiveYes_uke", "health_and_safety_EU_english",
       "health_and_safety_EU_english_press"},
      {7, "ProgressiveScan_eng", "ProgressiveYes_eng", "health_and_safety_US_english",
       "health_and_safety_US_english_press"},
      {8, "ProgressiveScan_eng", "ProgressiveYes_eng", "health_and_safety_US_english",
       "health_and_safety_US_english_press"},
      {-1, "ProgressiveScan_eng", "ProgressiveYes_eng", "health_and_safety_US_english",
       "health_and_safety_US_english_press"},
  };
  const std::string folder = "fe/health_and_safety/";
  for (const Row& r : rows) {
    EXPECT_EQ(ProgressiveQuestionPicture(r.language), folder + r.question) << r.language;
    // The confirmation's name is written into the caller's buffer, which must have
    // BOOT_PICTURE_NAME_LENGTH characters; it is turned into a std::string so that the characters
    // are compared and not the addresses.
    char name[BOOT_PICTURE_NAME_LENGTH];
    ProgressiveConfirmationPicture(name, true, r.language);
    EXPECT_EQ(std::string(name), folder + r.yes) << r.language;
    EXPECT_EQ(HealthWarningPicture(r.language), folder + r.warning) << r.language;
    EXPECT_EQ(HealthWarningPressPicture(r.language), folder + r.press) << r.language;
  }
  // The table covers only the yes answer; this is the no answer, with a language the table leaves
  // out.
  char no[BOOT_PICTURE_NAME_LENGTH];
  ProgressiveConfirmationPicture(no, false, 3);
  EXPECT_STREQ(no, "fe/health_and_safety/ProgressiveNo_spa");
}

// ---- the stored settings -------------------------------------------------------------

class StoredVideoSettings : public ::testing::Test {
protected:
  // Runs before m_Folder is destroyed, so the settings no longer point into the scratch folder
  // when a later test starts.
  void TearDown() override { OSSetSettingsFolder(""); }
  std::string File() const { return (m_Folder.Path() / "videomode.txt").string(); }
  // Binary mode keeps "\n" as one byte on each platform. The stream is a temporary, so the file is
  // closed when the statement ends and the next read sees the whole text.
  void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
  ScratchFolder m_Folder;
};

// Setting the folder, even to the same path, reads the file again, which is how the test stands in
// for a restart: a value that lived only in memory would be lost at that call.
TEST_F(StoredVideoSettings, AChoiceIsReadBackByTheNextStart) {
  OSSetSettingsFolder(m_Folder.Path().c_str());
  EXPECT_FALSE(OSGetProgressiveMode()) << "never written: off";
  EXPECT_FALSE(OSGetEuRgb60Mode());
  OSSetProgressiveMode(true);
  OSSetSettingsFolder(m_Folder.Path().c_str());   // as a new start reads it
  EXPECT_TRUE(OSGetProgressiveMode());
  EXPECT_FALSE(OSGetEuRgb60Mode());
  OSSetEuRgb60Mode(true);
  // Each setter must keep the other setting. Here rgb60 was turned on just before progressive is
  // turned off, and both have to survive the reload.
  OSSetProgressiveMode(false);
  OSSetSettingsFolder(m_Folder.Path().c_str());
  EXPECT_FALSE(OSGetProgressiveMode());
  EXPECT_TRUE(OSGetEuRgb60Mode());
  EXPECT_FALSE(std::ifstream(File() + ".tmp").good()) << "the temporary file is renamed over the settings";
}

// The file counts as a whole or not at all. "progressive 1\n" holds a valid line, yet progressive
// reads as off because the rgb60 line is missing. The same goes for a value other than 0 or 1, a
// last line without its newline, an extra line and a repeated key.
TEST_F(StoredVideoSettings, ADamagedFileReadsAsOff) {
  const char* damaged[] = {"progressive 1\n", "progressive 1\nrgb60 2\n", "progressive 1\nrgb60 1",
                           "progressive 1\nrgb60 1\nextra 1\n", "rgb60 1\nrgb60 1\n", "\x01\x02garbage", ""};
  for (const char* text : damaged) {
    WriteFile(text);
    OSSetSettingsFolder(m_Folder.Path().c_str());
    EXPECT_FALSE(OSGetProgressiveMode()) << '"' << text << '"';
    EXPECT_FALSE(OSGetEuRgb60Mode()) << '"' << text << '"';
  }
  // A good file after the bad ones shows that a rejected file leaves nothing behind that would
  // block the next read.
  WriteFile("rgb60 1\nprogressive 1\n");
  OSSetSettingsFolder(m_Folder.Path().c_str());
  EXPECT_TRUE(OSGetProgressiveMode()) << "either order reads";
  EXPECT_TRUE(OSGetEuRgb60Mode());
}

// ---- the scenes ---------------------------------------------------------------------

constexpr char kBootSounds[] = "sfx_screen_forward = sfx_screen_forward\n";

// Base for the scene tests: the sound table, a private settings folder and a known game state are
// set up on top of the friendly fixture, and the settings folder is let go before the base is torn
// down.
class BootScenes : public FriendlyTest {
protected:
  void SetUp() override {
    FriendlyTest::SetUp();
    heard::UseTable(kBootSounds);
    // The question scene stores its answer, so the settings have to point at this test's own
    // folder before a scene opens.
    OSSetSettingsFolder(m_Settings.Path().c_str());
    // The baseline for StateRequested: tests tell that the boot has ended by seeing this value
    // replaced with GAMESTATE_BOOT_FRONT_END_DONE.
    SetState(GAMESTATE_FRONT_END);
  }
  void TearDown() override {
    OSSetSettingsFolder("");
    FriendlyTest::TearDown();
  }
  // Updates the scene alone for the seconds, at 60 updates a second.
  template <typename Scene>
  static void Run(Scene* scene, f32 seconds) {
    // Rounds to the nearest whole update, since a product such as 0.2 * 60 may land just under 12
    // and would otherwise lose one. A zero or negative time gives no updates, so callers may pass
    // "target minus elapsed" even when the target has passed.
    const int updates = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < updates; ++i) scene->Update(k60Hz);
  }
  // Settling runs frames that move the scene's clock, so the clock is put back to zero and the
  // times in the tests count from there.
  ProgressiveScanScene* OpenQuestion(SceneList scene) {
    auto* question = Push<ProgressiveScanScene>(scene);
    EXPECT_TRUE(Settle(question));
    // As it stands when the scene first appears.
    question->mElapsedTime = 0.0f;
    return question;
  }

  ScratchFolder m_Settings;
};

TEST_F(BootScenes, UntouchedTheQuestionAcceptsYesAfterThirtyAndAHalfSeconds) {
  ProgressiveScanScene* q = OpenQuestion(SCENE_PROGRESSIVE_SCAN);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->mUseProgressiveMode) << "yes is the default";
  // The time-out is 30.5 s: half a second in which input is not read, then thirty more. These 1824
  // updates stop at 30.4 s and the next 12 reach 30.6 s.
  Run(q, 30.4f);
  EXPECT_FALSE(q->mHasChoiceBeenMade);
  Run(q, 0.2f);
  EXPECT_TRUE(q->mHasChoiceBeenMade);
  EXPECT_TRUE(q->mUseProgressiveMode);
}

TEST_F(BootScenes, UpOrDownIsReadFromHalfASecondAndEachFlipRestartsTheTimeOut) {
  ProgressiveScanScene* q = OpenQuestion(SCENE_PROGRESSIVE_SCAN);
  ASSERT_NE(q, nullptr);
  // The clock starts three fixture frames before 0.2 s, so the press falls well inside the half
  // second in which the scene ignores the stick and buttons.
  q->mElapsedTime = 0.2f - 3 * friendlytest::kDt;
  Press("up");
  EXPECT_TRUE(q->mUseProgressiveMode) << "too early: nothing";
  // Press has moved the clock by some frames, so the run is measured from where the clock stands,
  // to end at 10 s.
  Run(q, 10.0f - q->mElapsedTime);
  Press("down");
  EXPECT_FALSE(q->mUseProgressiveMode) << "down at 10 s flips to no";
  EXPECT_FALSE(q->mHasChoiceBeenMade);
  // The flip put the timer back to half a second: thirty more to the time-out.
  Run(q, 29.8f - q->mElapsedTime + 0.5f);
  EXPECT_FALSE(q->mHasChoiceBeenMade);
  // The clock stood near 30.3 s; 0.3 s more takes it past 30.5 s. The time-out accepts the answer
  // that is selected, here no, and does not go back to the default.
  Run(q, 0.3f);
  EXPECT_TRUE(q->mHasChoiceBeenMade);
  EXPECT_FALSE(q->mUseProgressiveMode);
}

TEST_F(BootScenes, AHeldFromTheStartDoesNotAcceptButANewPressDoes) {
  ProgressiveScanScene* q = OpenQuestion(SCENE_PROGRESSIVE_SCAN);
  ASSERT_NE(q, nullptr);
  // A down on every read for a second.
  ASSERT_TRUE(PADLoadScriptText("0 0 a\n", "held"));
  // The pads are started again after the script is loaded, so that A is already down on the first
  // read and no change from up to down falls inside the test.
  InitPads();
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_GE(q->mElapsedTime, 0.5f);
  EXPECT_FALSE(q->mHasChoiceBeenMade) << "a held A is not a press";
  // One frame with no button down is needed first; without the release the next A would still be
  // the held one.
  Pads({0});
  Frame();
  Press("a");
  EXPECT_TRUE(q->mHasChoiceBeenMade);
}

TEST_F(BootScenes, NoWritesTheSettingOffLeavesTheModeAndShowsTheNoPageAtOnce) {
  // Stored as on beforehand, so that the off written by the answer no is a visible change and not
  // just the default.
  OSSetEuRgb60Mode(true);
  const s32 modeWas = glx_Mode;
  ProgressiveScanScene* q = OpenQuestion(SCENE_EURO_RGB60);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->mDoRGB60Instead);
  // Takes the clock past the half second before which the down and the A would be ignored.
  Run(q, 1.0f);
  Press("down");
  Press("a");
  ASSERT_TRUE(q->mHasChoiceBeenMade);
  // The limit of 600 updates, ten seconds, makes a fade that never ends fail on the next line
  // instead of hanging the test.
  for (int i = 0; i < 600 && q->mFadingOut; ++i) q->Update(k60Hz);   // the fade plays out
  EXPECT_FALSE(q->mFadingOut);
  EXPECT_TRUE(q->mCanProceed) << "the No page follows the fade at once";
  EXPECT_FALSE(OSGetEuRgb60Mode());
  EXPECT_EQ(glx_Mode, modeWas) << "no switch";
  // The clock starts over when the fade ends, so a value under 0.1 s shows that the No page came
  // up without the settling time that the answer yes has.
  const f32 shown = q->mElapsedTime;
  EXPECT_LT(shown, 0.1f);
  // Brackets the page's 3.5 s: this run stops two updates short, with the question still on the
  // stack, and the four updates after it end two past. The Frame then carries out the scene
  // change.
  Run(q, 3.5f - shown - 2 * k60Hz);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_EURO_RGB60});
  Run(q, 4 * k60Hz);
  Frame();
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_HEALTH_WARNING}) << "the warning replaces the question";
}

TEST_F(BootScenes, YesSwitchesOnceStoresTheSettingAndShowsTheYesPageThreeSecondsLater) {
  ProgressiveScanScene* q = OpenQuestion(SCENE_PROGRESSIVE_SCAN);
  ASSERT_NE(q, nullptr);
  Run(q, 1.0f);
  // NTSC is the mode that the answer yes selects, so the mode is first set to something else;
  // otherwise a missing switch would go unnoticed.
  glx_Mode = GLX_MODE_RGB60;   // so that the switch shows
  Press("a");
  ASSERT_TRUE(q->mHasChoiceBeenMade);
  for (int i = 0; i < 600 && q->mFadingOut; ++i) q->Update(k60Hz);
  EXPECT_FALSE(q->mFadingOut);
  EXPECT_EQ(glx_Mode, GLX_MODE_NTSC) << "switched to progressive scan";
  EXPECT_TRUE(OSGetProgressiveMode());
  EXPECT_FALSE(q->mCanProceed) << "the switch settles first";
  // The mode is changed again behind the scene's back. A second switch during the three seconds of
  // settling would put NTSC back and fail the check below.
  glx_Mode = GLX_MODE_RGB60;
  Run(q, 3.0f - q->mElapsedTime + k60Hz);
  EXPECT_TRUE(q->mCanProceed);
  EXPECT_EQ(glx_Mode, GLX_MODE_RGB60) << "the switch happens once";
  // Puts back the mode that the switch had really chosen before the scene goes on.
  glx_Mode = GLX_MODE_NTSC;
  // The Yes page for 3.5 s, then the warning alone.
  Run(q, 3.5f - q->mElapsedTime - 2 * k60Hz);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_PROGRESSIVE_SCAN});
  Run(q, 4 * k60Hz);
  Frame();
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_HEALTH_WARNING});
}

class HealthWarning : public BootScenes {
protected:
  // Settling may already have moved the clock, raised the prompt or played sounds. All three are
  // cleared, so the test sees only what happens from second zero.
  HealthWarningSceneV2* Open() {
    auto* warning = Push<HealthWarningSceneV2>(SCENE_HEALTH_WARNING);
    EXPECT_TRUE(Settle(warning));
    warning->mElapsedTime = 0.0f;
    warning->mIsPressButtonVisible = false;
    heard::Clear();
    return warning;
  }
};

TEST_F(HealthWarning, APressBeforeTwoSecondsIsIgnoredAndANewOneAfterEndsTheBoot) {
  HealthWarningSceneV2* w = Open();
  ASSERT_NE(w, nullptr);
  // As with the question, the clock is set three frames early, here so that the press comes near
  // 1.9 s, before the warning takes input.
  w->mElapsedTime = 1.9f - 3 * friendlytest::kDt;
  Press("a");
  EXPECT_FALSE(w->mIsPressButtonVisible);
  EXPECT_EQ(StateRequested(), GAMESTATE_FRONT_END);
  // Held through the two seconds: no new press.
  ASSERT_TRUE(PADLoadScriptText("0 0 b\n", "held"));
  InitPads();
  // Thirty frames carry the clock over the two-second mark with B down all the while, so the
  // prompt appears but there is no new press to count.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_TRUE(w->mIsPressButtonVisible) << "the prompt is up from two seconds";
  EXPECT_EQ(StateRequested(), GAMESTATE_FRONT_END) << "a held button never counts";
  Pads({0});
  Frame();
  // Brings the clock to 2.5 s if it is not there yet; a time already past gives no updates.
  Run(w, 2.5f - w->mElapsedTime);
  Press("a");
  EXPECT_EQ(StateRequested(), GAMESTATE_BOOT_FRONT_END_DONE);
  EXPECT_TRUE(Heard("sfx_screen_forward"));
}

TEST_F(HealthWarning, TheDPadNeverCountsStartDoes) {
  HealthWarningSceneV2* w = Open();
  ASSERT_NE(w, nullptr);
  // Past the two seconds, so the D-pad is ignored for being the D-pad and not for coming too
  // early.
  Run(w, 2.5f);
  for (const char* d : {"up", "down", "left", "right"}) Press(d);
  EXPECT_EQ(StateRequested(), GAMESTATE_FRONT_END);
  Press("start");
  EXPECT_EQ(StateRequested(), GAMESTATE_BOOT_FRONT_END_DONE);
}

TEST_F(HealthWarning, UntouchedItEndsTheBootAfterAMinute) {
  HealthWarningSceneV2* w = Open();
  ASSERT_NE(w, nullptr);
  Run(w, 59.9f);
  EXPECT_EQ(StateRequested(), GAMESTATE_FRONT_END);
  EXPECT_FALSE(Heard("sfx_screen_forward"));
  // Twelve updates take the clock from 59.9 s to 60.1 s, so several of them run after the minute
  // is up. The exact list below shows that these later updates do not play the sound again.
  Run(w, 0.2f);
  EXPECT_EQ(StateRequested(), GAMESTATE_BOOT_FRONT_END_DONE);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_screen_forward"}) << "played once";
}

// ---- the credits ----------------------------------------------------------------------

// The credits scene on its own (no package: its ten text lines are the
// test's, placed as the scene places them) over a credits text of the test's
// own.
class Credits : public BootScenes {
protected:
  // The scene is not on the stack, so Frame does not update it and tests call Update themselves.
  // The parser is handed a pointer to the text, which is why the text is kept in m_Text and not in
  // the argument.
  CreditScene* Open(const std::string& text) {
    m_Scene = std::make_unique<CreditScene>();
    CreditScene* credits = m_Scene.get();
    m_Text = text;
    credits->mCreditParser.mFileSize = static_cast<u32>(m_Text.size());
    credits->mCreditParser.mHasData =
        credits->mCreditParser.mParser.StartParsing(m_Text.c_str(), static_cast<int>(m_Text.size()), false);
    // Line i starts i spacings below the bottom of the band, so the lines enter one after another.
    // The x of 7 is there to be found unchanged after scrolling.
    for (int i = 0; i < CREDIT_NUM_LINES; ++i) {
      m_Lines[i].type = TLAT_TEXT;
      m_Lines[i].SetAssetPosition(7.0f, CREDIT_BAND_BOTTOM - CREDIT_LINE_SPACING * static_cast<f32>(i), 3.0f);
      credits->m_pTextLines[i] = &m_Lines[i];
    }
    return credits;
  }
  // Narrows each 16-bit character to a char, which is enough for the plain ASCII used here. A line
  // without a string reads as empty.
  static std::string Shown(const TLTextInstance& line) {
    std::string out;
    for (const unsigned short* c = line.m_wcUserString; c != nullptr && *c != 0; ++c) out.push_back(char(*c));
    return out;
  }
  // An empty stack gives SCENE_INVALID, because back() on an empty vector is undefined.
  static SceneList Top() { return Stack().empty() ? SCENE_INVALID : Stack().back(); }
  std::unique_ptr<CreditScene> m_Scene;
  std::string m_Text;
  TLTextInstance m_Lines[CREDIT_NUM_LINES];
};

// The values fit 104 units a second, cut to a whole number on each update: 104/60 is 1.73 and
// gives 1, 104/50 is 2.08 and gives 2, 104/120 is 0.87 and gives 0. The lost fraction is not
// carried over, so the real speed depends on the update rate, 60 units a second at 60 Hz but 100
// at 50 Hz.
TEST(CreditStep, OneUnitAnUpdateAtSixtyHertzAndTruncatedOtherwise) {
  EXPECT_EQ(CreditScrollStep(1.0f / 60.0f), 1);
  EXPECT_EQ(CreditScrollStep(1.0f / 50.0f), 2);
  EXPECT_EQ(CreditScrollStep(1.0f / 120.0f), 0);
  EXPECT_EQ(CreditScrollStep(1.0f), 104);
}

class NoCredits : public Credits, public ::testing::WithParamInterface<const char*> {};

// With no credit to show, no line ever enters the band, so the end has to be noticed on the very
// first update instead of when a last line leaves.
TEST_P(NoCredits, ReturnToTheMenuOnTheFirstUpdate) {
  CreditScene* c = Open(GetParam());
  ASSERT_NE(c, nullptr);
  c->Update(k60Hz);
  EXPECT_TRUE(c->mAreCreditsOver);
  Frame();
  EXPECT_EQ(Top(), SCENE_MAIN_MENU);
}

INSTANTIATE_TEST_SUITE_P(EmptyOrAllComments, NoCredits, ::testing::Values("", "# nobody\n# at all\n"));

TEST_F(Credits, LinesTakeTheCreditsInTurnAndScrollOneUnitAnUpdate) {
  // Longer than CREDIT_LINE_LENGTH, to have one credit that must be cut.
  const std::string longCredit(70, 'x');
  CreditScene* c = Open("# heading comment\nFirst Role  Some One\n+\nThird\n" + longCredit + "\n");
  ASSERT_NE(c, nullptr);
  c->Update(k60Hz);
  EXPECT_EQ(Shown(m_Lines[0]), "First Role  Some One") << "spaces belong to the credit";
  EXPECT_TRUE(c->mLineOnScreen[0]);
  EXPECT_FLOAT_EQ(m_Lines[0].GetPosition().y, CREDIT_BAND_BOTTOM + 1.0f);
  EXPECT_FLOAT_EQ(m_Lines[0].GetPosition().x, 7.0f) << "only the height moves";
  EXPECT_FLOAT_EQ(m_Lines[1].GetPosition().y, CREDIT_BAND_BOTTOM - CREDIT_LINE_SPACING + 1.0f);
  EXPECT_FALSE(c->mLineOnScreen[1]);
  Run(c, 52.0f / 60.0f);
  EXPECT_EQ(Shown(m_Lines[1]), " ") << "a spacer is an empty row";
  Run(c, 52.0f / 60.0f);
  EXPECT_EQ(Shown(m_Lines[2]), "Third");
  Run(c, 52.0f / 60.0f);
  EXPECT_EQ(Shown(m_Lines[3]), std::string(CREDIT_LINE_LENGTH, 'x')) << "cut to the line's length";
  Run(c, 52.0f / 60.0f);
  EXPECT_FALSE(c->mLineOnScreen[4]) << "the file is used up";
  EXPECT_FALSE(c->mAreCreditsOver);
  // The first line reaches the top, 520 units up, and the rest follow.
  Run(c, 520.0f / 60.0f - 4 * 52.0f / 60.0f);
  EXPECT_FALSE(c->mLineOnScreen[0]);
  EXPECT_FLOAT_EQ(m_Lines[0].GetPosition().y, CREDIT_BAND_BOTTOM);
  EXPECT_FALSE(c->mAreCreditsOver);
  Run(c, 4 * 52.0f / 60.0f);
  EXPECT_TRUE(c->mAreCreditsOver);
}

TEST_F(Credits, BLeavesEarly) {
  CreditScene* c = Open("One\nTwo\n");
  // The first update puts a credit on the screen, so the scene is running normally when B arrives.
  c->Update(k60Hz);
  ASSERT_FALSE(c->mAreCreditsOver);
  ASSERT_FALSE(c->mLeaving);
  ASSERT_TRUE(PADLoadScriptText("0 0 -\n1 0 b\n2 0 -\n", "press"));
  InitPads();
  // Frame reads the pads and Update lets the scene see them, in that order. The loop stops once
  // the scene is leaving, so it is not updated again afterwards.
  for (int i = 0; i < 3 && !c->mLeaving; ++i) {
    Frame();
    c->Update(k60Hz);
  }
  EXPECT_TRUE(c->mLeaving);
  // Leaving by B and running out of credits are told apart by this flag, though both lead to the
  // menu.
  EXPECT_FALSE(c->mAreCreditsOver);
  Frame();
  EXPECT_EQ(Top(), SCENE_MAIN_MENU);
}

// ---- the scenes over the disc's packages and pictures ----------------------------------

class BootScreens : public BootScenes {
protected:
  // Frames until the scene's pictures have arrived and been swapped in.
  void FramesUntil(const std::function<bool()>& done, int limit = 200) {
    // The condition is tested before each frame, so nothing runs when it already holds. Reaching
    // the limit is not a failure here; callers have to check the condition again.
    for (int i = 0; i < limit && !done(); ++i) Frame();
  }
  // The reference comes from the source tree, while the stem handed to the comparison lies in the
  // build tree, so the sources are not written to.
  void ExpectLooksLike(const char* name) {
    const tests::image::Image shot = Shot();
    const std::string reference = std::string(MD_TEST_SOURCE_DIR) + "/reference/" + name + ".png";
    const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/" + name;
    const tests::image::CompareResult result = tests::image::CompareToReference(shot, reference, stem);
    EXPECT_TRUE(result.passed) << result.message;
  }
  // A null instance counts as not shown, so the result of Page can be passed straight in.
  static bool Shown(TLInstance* instance) { return instance != nullptr && instance->m_bVisible != 0; }
  static TLImageInstance* Page(BaseSceneHandler* scene, const char* slide, const char* name) {
    return FEFinder<TLImageInstance, TLAT_IMAGE>::Find(scene->m_pFEPresentation, slide, "Layer", name);
  }
};

TEST_F(BootScreens, TheQuestionShowsItsPageAndAnswersThenTheAnswersPage) {
  auto* q = Push<ProgressiveScanScene>(SCENE_PROGRESSIVE_SCAN);
  ASSERT_TRUE(Settle(q));
  // Waits for the half second as well as the picture, because the down and the A pressed later
  // would be ignored before it.
  FramesUntil([&] { return Shown(Page(q, "Slide1", "ProgressiveScan_deu")) && q->mElapsedTime >= 0.5f; });
  ASSERT_TRUE(Shown(Page(q, "Slide1", "ProgressiveScan_deu"))) << "the question's picture arrived";
  ASSERT_TRUE(Shown(q->mSelectorComponent));
  ExpectLooksLike("boot_question_release");
  // No, then the page of the answer.
  Press("down");
  Press("a");
  for (int i = 0; i < 100 && !q->mCanProceed; ++i) Frame();
  ASSERT_TRUE(q->mCanProceed);
  EXPECT_FALSE(Shown(q->mSelectorComponent));
  // Time for the answer's picture to arrive, yet short of the 3.5 s after which the warning would
  // replace the page.
  Frames(40);
  ExpectLooksLike("boot_answer_no_release");
}

TEST_F(BootScreens, TheWarningShowsItsPageThenThePrompt) {
  auto* w = Push<HealthWarningSceneV2>(SCENE_HEALTH_WARNING);
  ASSERT_TRUE(Settle(w));
  FramesUntil([&] { return w->mMessageImage->mLoadState == AsyncImage::LS_IDLE; });
  Frames(2);
  // Guards the first screenshot: from two seconds on, the prompt would be in it.
  ASSERT_LT(w->mElapsedTime, 2.0f);
  ExpectLooksLike("boot_warning_release");
  FramesUntil([&] { return w->mIsPressButtonVisible && w->mElapsedTime >= 2.6f; });
  ASSERT_TRUE(w->mIsPressButtonVisible);
  ExpectLooksLike("boot_warning_prompt_release");
}

TEST_F(BootScreens, TheDiscsCreditsScrollUpTheScreen) {
  auto* c = Push<CreditScene>(SCENE_CREDITS);
  ASSERT_TRUE(Settle(c));
  ASSERT_TRUE(c->mCreditParser.mHasData) << "the disc holds its credits";
  // At 50 frames a second the lines climb two units a frame: ten seconds
  // bring the first ones well into the screen.
  Frames(250);
  // At two units a frame, 250 frames are 500 units of scrolling, a little under the 520 that one
  // line travels.
  ASSERT_FALSE(c->mLeaving) << "the credits run for a while";
  ExpectLooksLike("credits_release");
  // Every credit of the disc passes, and then the menu comes back.
  for (int i = 0; i < 50 * 120 && !c->mLeaving; ++i) Frame();
  // The loop also ends after 6000 frames, two minutes, and mLeaving alone would not say why the
  // scene left; this flag shows that the credits ran to their end.
  EXPECT_TRUE(c->mAreCreditsOver);
  Frames(3);
  EXPECT_EQ(Stack().back(), SCENE_MAIN_MENU);
}

}  // namespace

#endif
