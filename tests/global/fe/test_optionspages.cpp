// The options pages over the content's options test package (the program's
// own: the release program's game times differ), driven by scripted pads:
// rows and values, what each page stores and reverts, the locked levels and
// cheats, stored values without a slide of their own, the prompts, and the
// save and load page's pushes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/audio/mastervolume.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/optionssubmenu.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/main/gameclock.h"
#include "sdk/pad/pad.h"
#include "tests/global/fe/heardsounds.h"
#include "tests/global/fe/standinpackages.h"
#include "tests/support/fe_test_support.h"
#include "tests/support/fetestframe.h"
#include "tools/common/toolio.h"
#include "tools/fen/fenwriter.h"

namespace {

using fetestscenes::kDt;

// The program's options package, built from its parts.
std::vector<std::uint8_t> OptionsPackage() {
  const std::string content = MD_CONTENT_DIR;
#if TZ_RELEASE
  const std::string name = "options_release";
#else
  const std::string name = "options";
#endif
  // A failed read leaves `source` empty, and the build below then reports its own failure. These
  // are EXPECT and not ASSERT because a fatal gtest assertion can only stand in a function that
  // returns void.
  std::string source;
  EXPECT_TRUE(tools::ReadWholeFile(content + "/fe/packages/test/" + name + ".txt", &source));
  // The package source names its parts by relative path; the builder calls back here and each is
  // read from the content's parts folder. `content` is captured by copy, so the reader doesn't
  // depend on the local.
  const tools::fen::PartReader parts = [content](const std::string& part, std::string* text) {
    return tools::ReadWholeFile(content + "/fe/parts/" + part, text);
  };
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  // The first build error is printed with the failure; the empty check keeps `front()` from being
  // called on a build that fails without a message.
  EXPECT_TRUE(tools::fen::BuildPackage(source, name + ".txt", "options", "art/fe/test/options.fen", {}, &bytes,
                                       &errors, nullptr, parts))
      << (errors.empty() ? "" : errors.front());
  return bytes;
}

// The front-end sounds the pages play, heard by short names.
const char kSounds[] =
    "sfx_deny = deny\nsfx_option_scroll_left = left\nsfx_option_scroll_right = right\n"
    "sfx_menu_highlight_open = open\nsfx_accept = accept\nsfx_accept_vantor = voice\nsfx_tzg_vantor = voice\n"
    "sfx_kalvoro_vantor = voice\nsfx_focus_vantor = voice\n";

// The built package bytes are made once for the whole suite, while each test parses them into a
// package of its own, so slides and components a page has changed don't reach the next test.
// Settings are locals of the tests: pages write their steps straight into them, so the tests read
// results from them without calling Save.
class OptionsPageTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    tzInitFileSystem();
    s_pPackages = new standin::Packages();
    s_pPackages->Write();
    // Started only if another suite in the same process hasn't done so; it is left running at the
    // end of the suite.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_FRONT_END);
    s_pFile = new std::vector<std::uint8_t>(OptionsPackage());
  }
  static void TearDownTestSuite() {
    delete s_pPackages;
    s_pPackages = nullptr;
    delete s_pFile;
    s_pFile = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(s_pPackages->Select());
    m_package = std::make_unique<fetest::Package>(*s_pFile);
    ASSERT_NE(m_package->get(), nullptr);
    FEInput::Initialize();
    g_pFEInput->Reset();
    GameInfoManager::CreateInstance();
    // Config, the task manager's state and the rumble flag outlive a test, and tests here change
    // all of them, even stopping early on a failed ASSERT. They are put back before each test
    // rather than relying on the last one to clean up.
    Config::Global().Set("givealltrophies", false);
    Config::Global().Set("DisableMemCard", false);
    tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_FRONT_END;
    heard::UseTable(kSounds);
    heard::SetAudioUp(true);
    heard::Clear();
    cPlatPad::m_bDisableRumble = false;
  }
  void TearDown() override {
    // The page goes first, while the game info, the input and the presentation it was built on
    // still exist.
    m_page.reset();
    GameInfoManager::DestroyInstance();
    g_pFEInput->Reset();
    PADClearScript();
    heard::UseTable("");
    heard::SetAudioUp(false);
  }

  FEPresentation* Presentation() const { return m_package->Presentation(); }
  TLComponentInstance* OnPage(const char* name) const {
    return FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(Presentation()->m_pActiveSlide, "Layer", name);
  }
  static TLTextInstance* Text(TLComponentInstance* component, const char* name) {
    return FEFinder<TLTextInstance, TLAT_TEXT>::Find(component->GetActiveSlide(), name);
  }
  // Gives 0 for a missing component or one without an active slide, so a comparison with a slide
  // name's hash fails as an expectation instead of crashing on null.
  static u32 SlideOf(TLComponentInstance* component) {
    return component != nullptr && component->GetActiveSlide() != nullptr ? component->GetActiveSlide()->m_hashID : 0;
  }

  // The pads: pad 0 presses each button for one frame at its frame, the
  // other pads plugged in and idle; then the page runs a frame after each
  // pad frame up to the last press and one more.
  void Play(const std::vector<std::pair<int, const char*>>& presses) {
    // A script line is frame, pad, buttons, with "-" for none. Frame 0 gives all four pads an
    // entry, so pads 1 to 3 count as plugged in though they never press.
    std::string script = "0 0 -\n0 1 -\n0 2 -\n0 3 -\n";
    int last = 0;
    for (const auto& [frame, buttons] : presses) {
      // Each press is followed by a release one frame later: {2, "down"} becomes "2 0 down" and "3
      // 0 -". Without the release, the same button twice running would be one long hold rather
      // than two presses.
      script += std::to_string(frame) + " 0 " + buttons + "\n" + std::to_string(frame + 1) + " 0 -\n";
      last = frame + 1;
    }
    ASSERT_TRUE(PADLoadScriptText(script.c_str(), "options test"));
    InitPads();
    // The pad frame comes before the page's update, so the page sees a press in the frame it is
    // scripted for. A single press at frame 2 sets `last` to 3 and runs four frames, 0 to 3.
    for (int frame = 0; frame <= last; ++frame) {
      fetestscenes::PadFrame(kDt);
      m_page->Update(kDt);
    }
  }
  // Presses one after the other, two frames apart.
  void Press(std::initializer_list<const char*> buttons) {
    std::vector<std::pair<int, const char*>> presses;
    // Frames 0 and 1 stay idle before the first press. {"down", "right"} presses at frames 2 and 4
    // and releases at 3 and 5, six frames in all. Each call loads a new script from frame 0, but
    // the page keeps its row and values, so successive calls carry on from each other.
    int frame = 2;
    for (const char* b : buttons) {
      presses.emplace_back(frame, b);
      frame += 2;
    }
    Play(presses);
  }

  template <typename Page, typename... Args>
  Page* Make(Args&&... args) {
    // The old page is destroyed before the new one is built, since both work on the same
    // presentation. Sounds are cleared between the two, so what is heard afterwards starts with
    // the new page's constructor.
    m_page.reset();
    heard::Clear();
    Page* page = new Page(Presentation(), std::forward<Args>(args)...);
    m_page.reset(page);
    return page;
  }

  static GameInfoManager& Info() { return *GameInfoManager::s_pInstance; }
  // Trophies unlock the cheats. They are held by the game info, which TearDown destroys, so they
  // last for one test only. Give them before making the page that should see them.
  static void GiveTrophy(eTrophyType trophy) { Info().SetTrophy(trophy); }

  static inline standin::Packages* s_pPackages = nullptr;
  static inline std::vector<std::uint8_t>* s_pFile = nullptr;
  // Declared before the page, so that even by member order alone the page is destroyed before the
  // package it points into.
  std::unique_ptr<fetest::Package> m_package;
  std::unique_ptr<OptionsSubMenu> m_page;
};

// ---- rows and values ------------------------------------------------------------------------

TEST_F(OptionsPageTest, GameplayRowsWrapAndTheLockedLevelIsSteppedOver) {
  GameplaySettings settings;
  settings.SkillLevel = SUPERSTAR;
  // The last argument names the locked level. Other tests pass -1, with which LEGEND can still be
  // shown.
  auto* page = Make<OptionsGameplayMenuV2>(ButtonComponent::BS_B_ONLY, settings, LEGEND);
  EXPECT_EQ(SlideOf(OnPage("MENU ITEM1")), tzStringLowerHash("in"));
  EXPECT_EQ(SlideOf(OnPage("MENU ITEM2")), tzStringLowerHash("out"));
  EXPECT_EQ(page->GetValue(0), SUPERSTAR);
  EXPECT_EQ(SlideOf(OnPage("SKILLLEVEL")), tzStringLowerHash("Slide3"));

  Press({"up"});
  EXPECT_EQ(page->mMenuItems.mCurrentIndex, 5) << "Up on the first row reaches the sixth";
  EXPECT_EQ(SlideOf(OnPage("MENU ITEM6")), tzStringLowerHash("in"));
  EXPECT_EQ(SlideOf(OnPage("MENU ITEM1")), tzStringLowerHash("out"));
  Press({"down"});
  // Fatal, because the presses that follow would change another row's value if the selection
  // weren't back on the first.
  ASSERT_EQ(page->mMenuItems.mCurrentIndex, 0);

  heard::Clear();
  Press({"right"});
  EXPECT_EQ(page->GetValue(0), ROOKIE) << "LEGEND is locked: Right from SUPERSTAR wraps to ROOKIE";
  EXPECT_EQ(settings.SkillLevel, ROOKIE) << "stored at once";
  EXPECT_EQ(SlideOf(OnPage("SKILLLEVEL")), tzStringLowerHash("Slide1"));
  Press({"left"});
  EXPECT_EQ(page->GetValue(0), SUPERSTAR);
  EXPECT_EQ(settings.SkillLevel, SUPERSTAR);
  // One sound per step, gathered over both presses: loading a new script doesn't clear what was
  // heard.
  EXPECT_EQ(heard::WorldPlays(), (std::vector<std::string>{"right", "left"}));
  // The page compares values with those it started from; a flag set by the first step would still
  // be true here.
  EXPECT_FALSE(page->ChangesMade()) << "changed and changed back";

  // The on/off rows wrap both ways, every step stored.
  Press({"down", "down", "left"});
  // Two downs from row 0 reach the power-ups row, and Left takes its default of 1 to 0.
  EXPECT_EQ(page->mMenuItems.mCurrentIndex, 2);
  EXPECT_EQ(settings.PowerUps, 0);
  EXPECT_TRUE(page->ChangesMade());
  Press({"left"});
  EXPECT_EQ(settings.PowerUps, 1);
  EXPECT_FALSE(page->ChangesMade());
}

TEST_F(OptionsPageTest, GameTimesAreTheProgramsAndAnyOtherStoredTimeShowsTheFirst) {
  // Copied into a vector so that a mismatch in count or in value shows up in one comparison.
  const std::vector<s32> times(OptionsGameTimes, OptionsGameTimes + OPTIONS_NUM_GAME_TIMES);
#if TZ_RELEASE
  EXPECT_EQ(times, (std::vector<s32>{120, 180, 240, 300, 600, 900}));
#else
  EXPECT_EQ(times, (std::vector<s32>{120, 300, 600, 900}));
#endif
  for (int i = 0; i < OPTIONS_NUM_GAME_TIMES; ++i) {
    GameplaySettings settings;
    settings.GameTime = times[static_cast<std::size_t>(i)];
    auto* page = Make<OptionsGameplayMenuV2>(ButtonComponent::BS_B_ONLY, settings, -1);
    // GetValue gives the position in the list, not the seconds: a stored 300 shows as 3 in the
    // release list and as 1 in the other.
    EXPECT_EQ(page->GetValue(1), i) << times[static_cast<std::size_t>(i)];
    EXPECT_EQ(page->mSlideMenuLists[1]->mNumItemsAdded, OPTIONS_NUM_GAME_TIMES) << "one slide per time";
  }
  GameplaySettings settings;
  // 200 seconds is in neither program's list, so the test holds for both builds.
  settings.GameTime = 200;
  auto* page = Make<OptionsGameplayMenuV2>(ButtonComponent::BS_B_ONLY, settings, -1);
  EXPECT_EQ(page->GetValue(1), 0);
  page->Save();
  // Save writes the time of the entry shown, not the one it was given: position 0 turns the stored
  // 200 into 120.
  EXPECT_EQ(settings.GameTime, 120);
  // Down selects the time row, then Left from position 0 wraps to the end. The last entry is 900
  // in both lists.
  Press({"down", "left"});
  EXPECT_EQ(settings.GameTime, 900) << "the list wraps to the last time";
}

TEST_F(OptionsPageTest, RumbleOffSwitchesTheMotorsOffAtOnceAndRevertRestoresThem) {
  GameplaySettings settings;
  auto* page = Make<OptionsGameplayMenuV2>(ButtonComponent::BS_B_ONLY, settings, -1);
  Press({"down", "down", "down", "down", "right"});
  EXPECT_EQ(page->mMenuItems.mCurrentIndex, 4);
  EXPECT_EQ(settings.RumbleEnabled, 0);
  // No Save has been called: the step itself reaches the pad code, so Revert has to undo the motor
  // switch as well as the stored setting.
  EXPECT_TRUE(cPlatPad::m_bDisableRumble);
  page->Revert();
  EXPECT_EQ(settings.RumbleEnabled, 1);
  EXPECT_FALSE(cPlatPad::m_bDisableRumble);
  EXPECT_FALSE(page->ChangesMade());
}

// Mended: a stored value with no slide of its own (TRAINING, a volume, zoom,
// mode or cheat switch past the component's slides, a zoom that is no
// number) made the lists show nothing or converted out of range; the nearest
// value shows now.
TEST_F(OptionsPageTest, StoredValuesOutsideTheirListsShowTheNearestValue) {
  {
    GameplaySettings settings;
    settings.SkillLevel = TRAINING;
    auto* page = Make<OptionsGameplayMenuV2>(ButtonComponent::BS_B_ONLY, settings, -1);
    EXPECT_EQ(page->GetValue(0), ROOKIE);
    // A value past the last level shows the highest one, as TRAINING above shows the lowest
    // selectable one.
    settings.SkillLevel = static_cast<eSkillLevel>(77);
    page = Make<OptionsGameplayMenuV2>(ButtonComponent::BS_B_ONLY, settings, -1);
    EXPECT_EQ(page->GetValue(0), LEGEND);
  }
  struct Zoom {
    f32 level;
    int shown;
  };
  // Steps are tenths, with the rest cut off and not rounded: 0.55 is 5.5 steps and shows 5. Values
  // beyond the ends show 0 or 10. NaN, infinity and 1e30 are here because converting them, or ten
  // times them, straight to an int is undefined in C++; NaN has no nearest end and shows 0.
  for (const Zoom& z : {Zoom{0.55f, 5}, Zoom{-0.5f, 0}, Zoom{7.9f, 10}, Zoom{std::numeric_limits<f32>::quiet_NaN(), 0},
                        Zoom{std::numeric_limits<f32>::infinity(), 10}, Zoom{1e30f, 10}}) {
    VisualSettings settings;
    settings.mCameraZoomLevel = z.level;
    auto* page = Make<OptionsVisualMenuV2>(ButtonComponent::BS_B_ONLY, settings);
    EXPECT_EQ(page->GetValue(1), z.shown) << z.level;
  }
  struct AudioCase {
    s32 volume;
    s32 mode;
    int shownVolume;
    int shownMode;
  };
  // The first two cases lie above and below both ranges; the third is within them and must come
  // through unchanged.
  for (const AudioCase& a : {AudioCase{15, 9, 10, DOLBY}, AudioCase{-3, -1, 0, STEREO}, AudioCase{4, MONO, 4, MONO}}) {
    AudioSettings settings;
    settings.MusicVolume = settings.SFXVolume = settings.VoiceVolume = a.volume;
    settings.Mode = static_cast<eAudioMode>(a.mode);
    auto* page = Make<OptionsAudioMenuV2>(ButtonComponent::BS_B_ONLY, settings);
    // Rows 0 to 2 are the three volumes, all given the same stored value; row 3 is the output
    // mode.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(page->GetValue(row), a.shownVolume) << a.volume << " row " << row;
    EXPECT_EQ(page->GetValue(3), a.shownMode) << a.mode;
  }
  // Unlocks every cheat, so that the values shown come from the range handling and not from the
  // lock, which would also show off.
  Config::Global().Set("givealltrophies", true);
  CheatSettings cheats;
  cheats.mStunnedGoalies = 7;
  cheats.mCustomPowerups = static_cast<CheatSettings::CustomPowerups>(40);
  auto* page = Make<OptionsCheatsMenu>(ButtonComponent::BS_B_ONLY, cheats);
  EXPECT_EQ(page->GetValue(1), 1) << "a switch byte other than 0 shows on";
  EXPECT_EQ(page->GetValue(0), CheatSettings::CP_OFF) << "a set that is none shows off";
  // Saving writes what is shown, so the odd bytes are tidied in the record: 7 becomes 1, and 40
  // becomes CP_OFF.
  page->Save();
  EXPECT_EQ(cheats.mStunnedGoalies, 1);
  EXPECT_EQ(cheats.mCustomPowerups, CheatSettings::CP_OFF);
  Config::Global().Set("givealltrophies", false);
}

// ---- visual ---------------------------------------------------------------------------------------

TEST_F(OptionsPageTest, AutomaticZoomHidesAndStepsOverTheZoomRow) {
  VisualSettings settings;
  settings.mIsAutoZoomCamera = 1;
  settings.mCameraZoomLevel = 0.55f;
  auto* page = Make<OptionsVisualMenuV2>(ButtonComponent::BS_B_ONLY, settings);
  // The zoom row still holds its value while hidden: 0.55 gives step 5.
  EXPECT_EQ(page->GetValue(1), 5);
  Press({"down"});
  EXPECT_EQ(page->mMenuItems.mCurrentIndex, 2) << "from the camera row straight to the aspect row";
  EXPECT_FALSE(OnPage("MENU ITEM6")->IsVisible());
  EXPECT_FALSE(OnPage("ZOOM")->IsVisible());
  Press({"up", "right"});
  ASSERT_EQ(page->mMenuItems.mCurrentIndex, 0);
  // Up steps over the hidden row again on the way back, then Right on the camera row turns the
  // automatic zoom from 1 to 0.
  EXPECT_EQ(settings.mIsAutoZoomCamera, 0);
  EXPECT_TRUE(OnPage("MENU ITEM6")->IsVisible()) << "shown in the frame that turned the automatic zoom off";
  EXPECT_TRUE(OnPage("ZOOM")->IsVisible());
  // The zoom row wasn't touched, yet the camera step saved the whole page, and step 5 goes back as
  // 0.5 in place of 0.55.
  EXPECT_FLOAT_EQ(settings.mCameraZoomLevel, 0.5f) << "any save stores the shown tenth";
  // The same Down that went to row 2 before now stops on row 1, as the zoom row is visible. Right
  // moves step 5 to 6, and since slides count from 1, step 6 is Slide7.
  Press({"down", "right"});
  EXPECT_EQ(page->mMenuItems.mCurrentIndex, 1);
  EXPECT_FLOAT_EQ(settings.mCameraZoomLevel, 0.6f);
  EXPECT_EQ(SlideOf(OnPage("ZOOM")), tzStringLowerHash("Slide7"));
  // From step 6, four presses reach 10 and the fifth is already refused. The clear after the loop
  // drops those sounds, so the single deny below belongs to the one press after it.
  for (int i = 0; i < 5; ++i) Press({"right"});
  heard::Clear();
  Press({"right"});
  EXPECT_EQ(page->GetValue(1), 10);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"deny"}) << "the zoom does not wrap";
  page->Revert();
  // Compares every byte with the page's backup, so a field that Revert forgot would show even if
  // no row displays it.
  EXPECT_EQ(std::memcmp(&settings, &page->mBackupSettings, sizeof settings), 0);
  EXPECT_FALSE(page->ChangesMade());
}

// ---- audio ---------------------------------------------------------------------------------------------

// The master music level of a step: a tenth (the release program lifts a
// level above 0 into 0.2 to 1).
f32 MusicLevel(s32 step) { return TZ_RELEASE ? 0.2f + 0.8f * (step / 10.0f) : step / 10.0f; }

TEST_F(OptionsPageTest, AudioStepsApplyAndRevertReappliesEveryValue) {
  AudioSettings settings;
  auto* page = Make<OptionsAudioMenuV2>(ButtonComponent::BS_B_ONLY, settings);
  Press({"right"});
  EXPECT_EQ(settings.MusicVolume, 9);
  // The Default fields hold the value last applied to the audio, beside the one the row stores.
  // ChangesMade looks at both, so both must return to their old values before it is false again.
  EXPECT_EQ(settings.DefaultMusicVolume, 9) << "applied and recorded";
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, MusicLevel(9));
  EXPECT_TRUE(page->ChangesMade());
  Press({"left"});
  EXPECT_FALSE(page->ChangesMade()) << "the applied values are back too";

  // The live levels are changed behind the page's back. The settings equal the backup here, so a
  // Revert that skipped unchanged values would leave 0.1 in place.
  Audio::gMusicVolume = 0.1f;
  Audio::gVoiceVolume = 0.1f;
  page->Revert();
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, MusicLevel(8)) << "applied though nothing changed";
  // Only music has the release program's lift; voice step 8 is 0.8 in both builds.
  EXPECT_FLOAT_EQ(Audio::gVoiceVolume, 0.8f);
  EXPECT_EQ(settings.DefaultVoiceVolume, 8);
  EXPECT_EQ(settings.DefaultMode, STEREO);
}

// Mended: a save's volume outside 0 to 10 went to the audio as it stood (a
// level far outside 0 to 1, converted out of range); it applies at the
// nearest end now, and the record keeps what it held.
TEST_F(OptionsPageTest, AStoredVolumeOutsideItsRangeAppliesAtTheNearestEnd) {
  AudioSettings settings;
  settings.MusicVolume = 1 << 30;
  settings.VoiceVolume = -7;
  auto* page = Make<OptionsAudioMenuV2>(ButtonComponent::BS_B_ONLY, settings);
  // Revert serves to apply the stored values without a step, which would first replace them with a
  // value in range.
  page->Revert();
  // The nearest end is step 10, which is 1.0 in either build, since 0.2 + 0.8 is 1 as well.
  EXPECT_FLOAT_EQ(Audio::gMusicVolume, 1.0f);
  EXPECT_FLOAT_EQ(Audio::gVoiceVolume, 0.0f);
  EXPECT_EQ(settings.MusicVolume, 1 << 30);
  EXPECT_EQ(settings.DefaultMusicVolume, 1 << 30);
}

TEST_F(OptionsPageTest, WhilePausedTheOutputModeIsNotOffered) {
  // Set before the page is made: its constructor already chooses the paused slide, as the next
  // check shows before any update has run.
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_PAUSED;
  AudioSettings settings;
  auto* page = Make<OptionsAudioMenuV2>(ButtonComponent::BS_B_ONLY, settings);
  EXPECT_EQ(Presentation()->m_pActiveSlide->m_hashID, tzStringLowerHash(PAUSED_AUDIO_MENU_SLIDE));
  Press({"up"});
  // Up from row 0 wraps to row 3, finds it disabled and goes on to row 2.
  EXPECT_EQ(page->mMenuItems.mCurrentIndex, 2) << "Up from the first row skips the hidden mode row";
  EXPECT_TRUE(page->mMenuItems.mMenuItems[3].mDisabled);
}

#if TZ_RELEASE
TEST_F(OptionsPageTest, ReleaseVoiceStepsSpeakAndTheModeWaitsForSave) {
  AudioSettings settings;
  auto* page = static_cast<OptionsAudioMenuV2*>(Make<OptionsAudioMenuV2>(ButtonComponent::BS_B_ONLY, settings));
  Press({"down", "down"});
  heard::Clear();
  Press({"right"});
  EXPECT_EQ(settings.VoiceVolume, 9);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"voice"}) << "a voice, not the scroll sound";
  // Unlike the volumes, a mode step only stores the mode and raises `mbUpdateMode`. Save applies
  // it, which is when DefaultMode follows, and lowers the flag.
  Press({"down", "right"});
  EXPECT_EQ(settings.Mode, MONO);
  EXPECT_EQ(settings.DefaultMode, STEREO) << "not applied yet";
  EXPECT_TRUE(page->mbUpdateMode);
  page->Save();
  EXPECT_EQ(settings.DefaultMode, MONO);
  EXPECT_FALSE(page->mbUpdateMode);
}
#endif

// ---- cheats --------------------------------------------------------------------------------------------

TEST_F(OptionsPageTest, ALockedCheatShowsLockedHasNoArrowsDeniesAndSavesOff) {
  GiveTrophy(TROPHY_SUPER_STAR_CUP);   // glass-jaw goalies only
  CheatSettings settings;
  settings.mInfinitePowerups = 1;   // locked, yet stored on
  settings.mStunnedGoalies = 1;
  auto* page = Make<OptionsCheatsMenu>(ButtonComponent::BS_B_ONLY, settings);
  // Component numbers don't follow the rows here: this switch belongs to the third row, whose
  // label is MENU ITEM3 and whose value is GetValue(2).
  TLComponentInstance* locked = OnPage("ON/OFF4");
  ASSERT_NE(locked, nullptr);
  TLTextInstance* off = Text(locked, "OFF");
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(off->m_LocStrId, tzStringLowerHash("CHEAT_LOCKED"));
  const tzColour colour = off->GetAssetColour();
  EXPECT_EQ((std::vector<int>{colour.c[0], colour.c[1], colour.c[2], colour.c[3]}),
            (std::vector<int>{0xFE, 0xEE, 0x00, 0xFF}));
  TLComponentInstance* row = OnPage("MENU ITEM3");
  // The arrows are looked up on the row's "in" slide, and this row isn't selected yet. It is
  // switched in just for the check and put back to "out" below, so the presses start from the
  // state the page left.
  row->SetActiveSlide("in");
  TLComponentInstance* arrows = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(row->GetActiveSlide(), "ARROWS");
  ASSERT_NE(arrows, nullptr);
  EXPECT_FALSE(arrows->IsVisible());
  row->SetActiveSlide("out");
  EXPECT_EQ(page->GetValue(1), 1) << "the unlocked switch shows what was stored";
  // Stored as 1, but a locked switch shows off whatever the record holds.
  EXPECT_EQ(page->GetValue(2), 0);

  Press({"down", "down"});
  ASSERT_EQ(page->mMenuItems.mCurrentIndex, 2);
  heard::Clear();
  Press({"right", "left"});
  EXPECT_EQ(heard::WorldPlays(), (std::vector<std::string>{"deny", "deny"}));
  page->Save();
  // The denied presses changed nothing; it is the save that clears the stored 1, so a cheat can't
  // stay on in the settings while it is locked.
  EXPECT_EQ(settings.mInfinitePowerups, 0) << "saved off";
  EXPECT_EQ(settings.mStunnedGoalies, 1);
}

TEST_F(OptionsPageTest, CustomPowerUpsListOffAndTheUnlockedSetsInOrder) {
  {
    CheatSettings settings;
    auto* page = Make<OptionsCheatsMenu>(ButtonComponent::BS_B_ONLY, settings);
    // With no trophies the list holds the off entry alone. Having nothing to step to, the row
    // shows the locked text, hides its arrows and denies, as a locked switch does.
    EXPECT_EQ(page->mSlideMenuLists[0]->mNumItemsAdded, 1);
    EXPECT_EQ(Text(OnPage("CHOICES"), "EXPLOSIVE")->m_LocStrId, tzStringLowerHash("CHEAT_LOCKED"));
    TLComponentInstance* arrows =
        FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(OnPage("MENU ITEM1")->GetActiveSlide(), "ARROWS");
    ASSERT_NE(arrows, nullptr);
    EXPECT_FALSE(arrows->IsVisible());
    heard::Clear();
    Press({"left"});
    EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"deny"});
  }
  GiveTrophy(TROPHY_PARAMEDIC_CUP);   // giant
  GiveTrophy(TROPHY_STRIKER_CUP);     // explosive
  CheatSettings settings;
  settings.mCustomPowerups = CheatSettings::CP_FREEZING;   // locked: shows off
  auto* page = Make<OptionsCheatsMenu>(ButtonComponent::BS_B_ONLY, settings);
  SlideMenuList* list = page->mSlideMenuLists[0];
  // Off plus two unlocked sets. Explosive comes before giant though its trophy was given second,
  // so the list's order is fixed and not that of winning.
  ASSERT_EQ(list->mNumItemsAdded, 3);
  EXPECT_EQ(list->mMenuItems[1].mType->mUserEnumType, CheatSettings::CP_EXPLOSIVE);
  EXPECT_EQ(list->mMenuItems[2].mType->mUserEnumType, CheatSettings::CP_GIANT);
  // A set keeps its own slide wherever it lands in the list: giant is the third entry here but
  // still shows Slide5.
  EXPECT_EQ(list->mMenuItems[2].mType->mSlideMenuHash, tzStringLowerHash("Slide5"));
  EXPECT_EQ(page->GetValue(0), CheatSettings::CP_OFF);
  Press({"left"});
  EXPECT_EQ(settings.mCustomPowerups, CheatSettings::CP_GIANT) << "Left from off reaches the last unlocked set";
  EXPECT_EQ(SlideOf(OnPage("CHOICES")), tzStringLowerHash("Slide5"));
}

// ---- prompts ---------------------------------------------------------------------------------------------

TEST_F(OptionsPageTest, PromptsFollowTheStateAndGoBackLabelsContinue) {
  GameplaySettings gameplay;
  auto* page = Make<OptionsGameplayMenuV2>(ButtonComponent::BS_A_AND_B, gameplay, -1);
  ASSERT_NE(page->m_buttons, nullptr);
  EXPECT_EQ(SlideOf(page->m_buttons), tzStringLowerHash("a and b"));
  TLTextInstance* accept = Text(page->m_buttons, "accept");
  ASSERT_NE(accept, nullptr);
  EXPECT_EQ(accept->m_LocStrId, tzStringLowerHash("accept"));
  // The flag marks the text's string as replaced by the page, so the id checked above is the one
  // in force and not just the package's own.
  EXPECT_NE(accept->m_OverloadFlags & TL_TEXT_OVERLOAD_LOC_STRING, 0u);
  // GoBack moves the presentation to another slide, which has its own prompts component. The page
  // must look up `m_buttons` again there and put the label on the new one, hence the repeated null
  // check.
  page->GoBack();
  EXPECT_EQ(Presentation()->m_pActiveSlide->m_hashID, tzStringLowerHash(MAIN_MENU_SLIDE));
  EXPECT_EQ(page->m_currentButtonState, ButtonComponent::BS_A_AND_B);
  ASSERT_NE(page->m_buttons, nullptr) << "the main list holds the prompts too";
  EXPECT_EQ(Text(page->m_buttons, "accept")->m_LocStrId, tzStringLowerHash("continue"));

  auto* saveLoad = Make<OptionsSaveLoad>(ButtonComponent::BS_A_AND_B);
  EXPECT_EQ(Text(saveLoad->m_buttons, "accept")->m_LocStrId, tzStringLowerHash("continue"));
  VisualSettings visual;
  auto* visualPage = Make<OptionsVisualMenuV2>(ButtonComponent::BS_B_ONLY, visual);
  EXPECT_EQ(SlideOf(visualPage->m_buttons), tzStringLowerHash("b"));
  // Changes the prompts of a page that is already up; "a b y" is the slide for this state, with
  // the three buttons counted below.
  visualPage->SetButtonState(ButtonComponent::BS_SPECIAL_CHOOSE_CAPTAINS_SIDE_SELECT);
  EXPECT_EQ(SlideOf(visualPage->m_buttons), tzStringLowerHash("a b y"));
#if TZ_RELEASE
  // The release pages bind the legend to the prompts and lay it out in
  // their update.
  EXPECT_EQ(visualPage->mButtonComponent.mButtonInstance, visualPage->m_buttons);
  EXPECT_EQ(visualPage->mButtonComponent.mNumButtons, 3);
  EXPECT_FALSE(visualPage->mButtonComponent.mAlreadyCentred);
  // The first update does the layout. A step of 0 seconds is enough, so it doesn't depend on time
  // passing.
  visualPage->Update(0.0f);
  EXPECT_TRUE(visualPage->mButtonComponent.mAlreadyCentred);
#endif
}

TEST_F(OptionsPageTest, TheFirstRowOpensWithItsSoundOnlyInTheDevelopmentProgram) {
  GameplaySettings settings;
  // Nothing is pressed: Make cleared the sounds just before constructing, so anything heard comes
  // from opening the page.
  Make<OptionsGameplayMenuV2>(ButtonComponent::BS_B_ONLY, settings, -1);
#if TZ_RELEASE
  EXPECT_TRUE(heard::WorldPlays().empty());
#else
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"open"});
#endif
}

// ---- save and load ----------------------------------------------------------------------------------------

TEST_F(OptionsPageTest, AOnTheLoadRowAsksToLoadAndReturnsToTheOptions) {
  FESceneManager::CreateInstance();
  GameSceneManager::CreateInstance();
  GameSceneManager& scenes = *GameSceneManager::s_pInstance;
  ASSERT_NE(scenes.Push(SCENE_OPTIONS, SCREEN_NOTHING, false), nullptr);
  // Pushes and pops wait in a queue; running it here puts the options scene in place before the
  // page's A press has to replace it.
  FESceneManager::s_pInstance->ProcessPushPopQueue();

  auto* page = Make<OptionsSaveLoad>(ButtonComponent::BS_A_AND_B);
  // On this page the first row is the component named MENU ITEM2, so names and row numbers don't
  // match here either; the load row is row 1.
  EXPECT_EQ(SlideOf(OnPage("MENU ITEM2")), tzStringLowerHash("in"));
  Press({"down"});
  ASSERT_EQ(page->mMenuItems.mCurrentIndex, 1);
  // Cleared first, so that finding it true afterwards shows that A set it.
  gSaveLoadEnabled = false;
  heard::Clear();
  Press({"a"});
  EXPECT_TRUE(gSaveLoadEnabled);
  EXPECT_EQ(page->mMenuItems.mCurrentIndex, 1) << "the frame of A moves nothing";
  EXPECT_FALSE(scenes.IsOnStack(SCENE_OPTIONS));
  BaseSceneHandler* ask = scenes.GetScene(SCENE_ASK_LOAD);
  ASSERT_NE(ask, nullptr);
  // The options scene is off the stack by now, so this field is what leads back to it once the
  // question is done.
  EXPECT_EQ(static_cast<SaveLoadScene*>(ask)->mNextScene, SCENE_OPTIONS);
#if TZ_RELEASE
  EXPECT_EQ(heard::WorldPlays().front(), "accept");
#endif

  // With the memory card switched off A pushes nothing.
  Config::Global().Set("DisableMemCard", true);
  // The page is still on the load row. The ask-load scene on top is the one from the first press,
  // so it must still be the top scene afterwards.
  Press({"a"});
  EXPECT_EQ(scenes.GetScene(SCENE_ASK_SAVE), nullptr);
  EXPECT_EQ(scenes.GetTopScene(), SCENE_ASK_LOAD);
  EXPECT_EQ(page->ChangesMade(), false);

  // The page goes before the managers its presses call. The game scene manager sits on top of the
  // scene manager and is destroyed first; then whatever is still queued is run, so that popping
  // all scenes starts from a settled stack.
  m_page.reset();
  GameSceneManager::DestroyInstance();
  FESceneManager* fe = FESceneManager::s_pInstance;
  fe->ProcessPushPopQueue();
  fetestscenes::PopAllScenes(*fe);
  FESceneManager::DestroyInstance();
}

}  // namespace
