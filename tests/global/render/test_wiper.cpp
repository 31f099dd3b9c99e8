// The screen wiper over a scratch disc of a few transitions: the transitions
// loaded once into the manager that is there, the callback ending the wipe
// and, in the development program, the cut notification; in the release
// program the wipes it starts itself.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/transitions/screentransition.h"
#include "global/src/render/wiper.h"
#include "sdk/dvd/dvd.h"
#include "tests/global/render/render_fixture.h"
#include "tests/support/gl_test_drawn.h"
#include "tests/support/scratch_folder.h"

namespace {

using rendertest::RenderTest;

// Five colour blends of a tenth of a second; the names are what the wipes
// look for.
const char* const kTransitions =
    "colourblend break_glass 0.1  0 0 0 0  0 0 0 1\n"
    "colourblend fade_to_black 0.1  0 0 0 0  0 0 0 1\n"
    "colourblend crossfade 0.1  0 0 0 0  0 0 0 1\n"
    "colourblend double_ball 0.1  0 0 0 0  0 0 0 1\n"
    "colourblend swirl 0.1  0 0 0 0  0 0 0 1\n";
// Must match the number of lines in kTransitions.
constexpr size_t kNumTransitions = 5;

class WiperTest : public RenderTest {
protected:
  // The disc is written once for all tests of the suite, as they only read it.
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    s_Disc = ScratchFolder::UntilExit();
    s_Disc->Write(TRANSITIONS_FILE, kTransitions);
  }
  void SetUp() override {
    RenderTest::SetUp();
    tzInitFileSystem();
    // The root has to be set before the disc file system is selected. ASSERT ends SetUp early
    // here, leaving m_Manager null.
    ASSERT_TRUE(DVDSetRoot(s_Disc->Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    // The manager is there before the wiper, as when the front end made it.
    if (s_pFirstManager == nullptr) {
      // Made only by the first test that runs. The manager then lives on through the suite, and so
      // do its loaded transitions.
      ScreenTransitionManager::CreateInstance();
      s_pFirstManager = ScreenTransitionManager::s_pInstance;
    }
    m_Manager = ScreenTransitionManager::s_pInstance;
    transitionSpeed = 1.0f;
  }
  // Runs even when SetUp stopped early, hence the check for null. The manager and the switches
  // outlive the test, so whatever a test set on them has to be put back.
  void TearDown() override {
    if (m_Manager != nullptr) {
      m_Manager->CancelAllTransitions();
      m_Manager->m_pCallback = nullptr;
#if TZ_RELEASE
      m_Manager->m_pSelectedTransition = nullptr;
#endif
    }
    wiperCallback.mTransitionActive = false;
#if TZ_RELEASE
    g_ForceDoubleBallTransition = false;
#else
    renderCutNotification = false;
#endif
    RenderTest::TearDown();
  }

  // The map is keyed by the hash of the name. An unknown name gives null, and a known one the
  // pointer that can be compared with the active transition.
  ScreenTransition* Find(const char* name) {
    ScreenTransition** found = nullptr;
    return m_Manager->m_TransitionMap.Find(tzStringHash(name), &found) ? *found : nullptr;
  }

  static inline ScratchFolder* s_Disc = nullptr;
  // Kept to show that Wiper::Instance does not put another manager in its place.
  static inline ScreenTransitionManager* s_pFirstManager = nullptr;
  ScreenTransitionManager* m_Manager = nullptr;
};

TEST_F(WiperTest, ManyInstanceCallsLoadTheTransitionsOnceIntoTheManagerThatIsThere) {
  Wiper* wiper = Wiper::Instance();
  ASSERT_EQ(ScreenTransitionManager::s_pInstance, s_pFirstManager) << "kept, not replaced";
  EXPECT_EQ(m_Manager->m_Transitions.size(), kNumTransitions);
  // A second read would list every name again.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Wiper::Instance(), wiper);
  EXPECT_EQ(m_Manager->m_Transitions.size(), kNumTransitions);
  EXPECT_EQ(ScreenTransitionManager::s_pInstance, s_pFirstManager);
  EXPECT_NE(Find("swirl"), nullptr);
}

TEST_F(WiperTest, TheEndOfTheTransitionEndsTheWipe) {
  // Called for its effect only: the transitions must be loaded before one can be started.
  Wiper::Instance();
  // The flag and the callback are set by hand, which leaves out DoWipe and tests the callback
  // alone.
  wiperCallback.mTransitionActive = true;
  m_Manager->m_pCallback = &wiperCallback;
  m_Manager->EnableRandomTransition("swirl");
  ASSERT_NE(m_Manager->m_pActiveTransition, nullptr);
  int frames = 0;
  // The limit of 100 frames keeps a callback that never comes from hanging the test.
  while (wiperCallback.mTransitionActive && frames < 100) {
    m_Manager->Render(0.02f);
    ++frames;
  }
  EXPECT_FALSE(wiperCallback.mTransitionActive);
  // 0.1 s in frames of 0.02 s is 5 frames; up to 7 leaves room for rounding and for the frame that
  // notices the end.
  EXPECT_GE(frames, 5) << "not before its tenth of a second";
  EXPECT_LE(frames, 7);
}

#if !TZ_RELEASE
TEST_F(WiperTest, WithCutNotificationOnAMagentaSquareMarksThePassedCut) {
  g_ShapeRenderer.Initialize();
  struct Case {
    bool notification;
    u8 cut;
    bool square;
  };
  // The square needs both the switch and a passed cut; each of the first two cases lacks one of
  // them.
  const Case cases[] = {{false, 1, false}, {true, 0, false}, {true, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "notification " << c.notification << ", cut " << int(c.cut));
    // Empties the views, so that only this case's drawing is counted.
    gl_ViewReset();
    renderCutNotification = c.notification;
    m_Manager->m_Cut = c.cut;
    // The callback is called directly; it draws the square in the debug view.
    wiperCallback.TransitionProgressed(0.5f);
    const std::vector<const glModelPacket*> drawn = gldrawntest::DrawnIn(GLV_Debug);
    ASSERT_EQ(drawn.size(), c.square ? 1u : 0u);
    if (!c.square) continue;
    const glModelPacket* p = drawn[0];
    ASSERT_GE(p->numVertices, 4);
    // A square of 20 units a side, 4 from the origin on both axes, in the order of the vertices.
    const float corners[4][2] = {{4, 4}, {4, 24}, {24, 24}, {24, 4}};
    for (int i = 0; i < 4; ++i) {
      const tzVector3 v = gldrawntest::Position(p, i);
      EXPECT_EQ(v.x, corners[i][0]) << i;
      EXPECT_EQ(v.y, corners[i][1]) << i;
      EXPECT_EQ(v.z, 0.0f) << i;
    }
    EXPECT_TRUE(gldrawntest::SameColour(gldrawntest::Colour(p, 0), gldrawntest::Rgba(0xFF, 0x00, 0xFF, 0xFF)));
  }
  // The manager is shared with the next test, so the cut must not stay set.
  m_Manager->m_Cut = 0;
  EXPECT_FALSE(wiperCallback.mTransitionActive) << "progress alone changes nothing";
}
#else
TEST_F(WiperTest, TheReleaseWiperStartsItsWipesByNameSelectionAndTheForcedDoubleBall) {
  Wiper* wiper = Wiper::Instance();
  struct Case {
    const char* what;
    const char* name;
    const char* selected;   // selected beforehand, or null
    bool forced;
    const char* started;    // null: nothing starts
  };
  // The part "fade" occurs in fade_to_black and also in crossfade; the case expects fade_to_black.
  // The forced double ball comes before the selection, and the selection before the name.
  const Case cases[] = {
      {"by its name", "break_glass", nullptr, false, "break_glass"},
      {"part of a name", "fade", nullptr, false, "fade_to_black"},
      {"exactly cut: a cut without a transition", "cut", nullptr, false, nullptr},
      {"CUT is not cut, and matches no transition", "CUT", nullptr, false, nullptr},
      {"a name of no transition", "wobble", nullptr, false, nullptr},
      {"the selection wins", "fade", "swirl", false, "swirl"},
      {"the forced double ball wins over the selection", "fade", "swirl", true, "double_ball"},
      {"the forced double ball over a cut", "cut", nullptr, true, "double_ball"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A wipe still running from the last case would make DoWipe do nothing. Reset also drops the
    // selection, so it has to come before the select call below.
    wiper->Reset();
    m_Manager->CancelAllTransitions();
    if (c.selected != nullptr) m_Manager->SelectRandomTransition(c.selected);
    g_ForceDoubleBallTransition = c.forced;
    // Cleared so that the check after DoWipe shows whether this very call set it.
    m_Manager->m_pCallback = nullptr;
    wiper->DoWipe(c.name);
    // Only an exact "cut" goes without asking the manager for a transition.
    const bool cut = std::string(c.name) == "cut" && !c.forced;
    // The callback is handed over even when no transition matches; only the plain cut leaves the
    // manager alone.
    EXPECT_EQ(m_Manager->m_pCallback, cut ? nullptr : &wiperCallback);
    if (c.started == nullptr) {
      EXPECT_FALSE(wiper->WipeInProgress()) << "a wipe that starts nothing would wait for ever";
      EXPECT_EQ(m_Manager->m_pActiveTransition, nullptr);
    } else {
      EXPECT_TRUE(wiper->WipeInProgress());
      EXPECT_EQ(m_Manager->m_pActiveTransition, Find(c.started));
    }
    if (c.forced) {
      // The switch holds for one wipe and is cleared when used.
      EXPECT_FALSE(g_ForceDoubleBallTransition) << "taken";
    }
    if (c.selected != nullptr && !c.forced) {
      EXPECT_EQ(m_Manager->m_pSelectedTransition, nullptr) << "used up";
    }
  }

  // While a wipe runs another does nothing; the end of the transition ends it.
  wiper->Reset();
  // The last case left a double ball running.
  m_Manager->CancelAllTransitions();
  wiper->DoWipe("swirl");
  ASSERT_TRUE(wiper->WipeInProgress());
  wiper->DoWipe("break_glass");
  EXPECT_EQ(m_Manager->m_pActiveTransition, Find("swirl"));
  EXPECT_FALSE(wiper->CutHasOccured());
  // Set by hand, as if the transition had reached its cut; the wiper reads it from the manager.
  m_Manager->m_Cut = 1;
  EXPECT_TRUE(wiper->CutHasOccured());
  m_Manager->m_Cut = 0;
  // The configuration's speed: twice as fast, half the frames.
  Config::Global().Set(WIPER_SPEED_KEY, 2.0f);
  int frames = 0;
  while (wiper->WipeInProgress() && frames < 100) {
    wiper->Render(0.02f);
    ++frames;
  }
  EXPECT_GE(frames, 3);
  EXPECT_LE(frames, 4);
  // The configuration is global and keeps its value after the test.
  Config::Global().Set(WIPER_SPEED_KEY, 1.0f);

  // Reset drops the wipe and the selection.
  wiper->DoWipe("swirl");
  // Selected while the wipe runs, so it is still unused when Reset is called.
  m_Manager->SelectRandomTransition("crossfade");
  wiper->Reset();
  EXPECT_FALSE(wiper->WipeInProgress());
  EXPECT_EQ(m_Manager->m_pSelectedTransition, nullptr);
}
#endif

}  // namespace
