// The transition manager and the transitions file: which definition runs,
// what a start, a finish and a cancel tell the callback, and how the reader
// treats what it cannot use.
#include <cstring>

#include "engine/global/src/math/random.h"
#include "engine/global/src/transitions/colourblendtransition.h"
#include "tests/engine/transitions/transitions_fixture.h"

namespace {

using transitiontest::FakeTransition;
using transitiontest::TransitionTest;

// -1 cannot be mistaken for a real length, whereas 0 is a length that a definition may have.
f32 LengthOfActive(ScreenTransitionManager* m) {
  return m->m_pActiveTransition != nullptr ? m->m_pActiveTransition->GetTransitionLength() : -1.0f;
}

// ---- choosing ---------------------------------------------------------------------------------

TEST_F(TransitionTest, OfTwoDefinitionsUnderOneNameTheFirstRunsAndTheNameIsListedTwice) {
  const std::string report = Load(
      "colourblend fade 0.5  0 0 0 0  0 0 0 1\n"
      "colourblend fade 0.7  0 0 0 0  0 0 0 1\n");
  EXPECT_NE(report.find("defined again"), std::string::npos) << report;
  // The map keeps the first definition while the name list takes both. Either listing leads to the
  // same map entry, so the length is 0.5 whichever one is picked.
  EXPECT_EQ(m_Manager->m_TransitionMap.CountElements(), 1u);
  ASSERT_EQ(m_Manager->m_Transitions.size(), 2);
  m_Manager->EnableRandomTransition("fade");
  EXPECT_FLOAT_EQ(LengthOfActive(m_Manager), 0.5f);
  EXPECT_FLOAT_EQ(m_Manager->m_fCurrentLength, 0.5f);
}

TEST_F(TransitionTest, NamesAreStoredInLowerCaseSoOnlyLowerCasePatternsFindThem) {
  // The name is lowered when stored, but the pattern is compared as given: "Fade" matches nothing,
  // while "to_bl" is found in the middle of fade_to_black.
  Load("colourblend Fade_To_Black 0.5  0 0 0 0  0 0 0 1\n");
  m_Manager->EnableRandomTransition("Fade");
  EXPECT_EQ(m_Manager->m_pActiveTransition, nullptr);
  m_Manager->EnableRandomTransition("to_bl");
  EXPECT_NE(m_Manager->m_pActiveTransition, nullptr);
  EXPECT_NE(Find("fade_to_black"), nullptr);
}

TEST_F(TransitionTest, APatternPicksAmongEveryListingWithEqualWeight) {
  FakeTransition* a = new FakeTransition;
  FakeTransition* b = new FakeTransition;
  m_Manager->AddTransitionToMap("wipe_a", a);
  m_Manager->AddTransitionToMap("wipe_a", new FakeTransition);  // listed again, not entered
  m_Manager->AddTransitionToMap("b_wipe", b);
  // A fixed seed makes the picks, and so the counts below, the same in each run of the test.
  tzDefaultSeed = 1234;
  int picked[2] = {};
  for (int i = 0; i < 3000; ++i) {
    m_Manager->EnableRandomTransition("wipe");
    picked[m_Manager->m_pActiveTransition == a ? 0 : 1]++;
  }
  // The pattern matches at the start of wipe_a, listed twice, and at the end of b_wipe, listed
  // once, so the shares are 2/3 and 1/3 of 3000. One standard deviation is about 26, so the margin
  // of 150 leaves ample room if the seed or the generator changes.
  EXPECT_NEAR(picked[0], 2000, 150);
  EXPECT_NEAR(picked[1], 1000, 150);
}

// The release program's start is a pick and an enable, and enabling with
// nothing picked stops the running transition.
TEST_F(TransitionTest, WithoutAMatchTheRunningTransitionGoesOnAndNothingIsReported) {
  FakeTransition* a = new FakeTransition;
  m_Manager->AddTransitionToMap("fade", a);
  m_Manager->EnableRandomTransition("fade");
  Frame(0.25f);
  // An unknown name and a null pattern both count as no match. In the release program the first of
  // these calls already stops the transition, so the second finds nothing to cancel and the count
  // of cancels stays at 1.
  m_Manager->EnableRandomTransition("cut");
  m_Manager->EnableRandomTransition(nullptr);
#if TZ_RELEASE
  EXPECT_EQ(m_Manager->m_pActiveTransition, nullptr);
  EXPECT_EQ(a->cancels, 1);
#else
  EXPECT_EQ(m_Manager->m_pActiveTransition, a);
  EXPECT_FLOAT_EQ(m_Manager->m_fCurrentTime, 0.25f);
  EXPECT_EQ(a->cancels, 0);
#endif
  // The one reset belongs to the start, so a miss does not restart the transition in either
  // program, and the callback hears of no end even where it was stopped.
  EXPECT_EQ(a->resets, 1);
  EXPECT_EQ(m_Callback.finished, 0);
}

TEST_F(TransitionTest, AStartOverARunningTransitionCancelsItWithoutReportingItFinished) {
  FakeTransition* a = new FakeTransition(1.0f);
  FakeTransition* b = new FakeTransition(2.0f);
  m_Manager->AddTransitionToMap("first", a);
  m_Manager->AddTransitionToMap("second", b);
  m_Manager->EnableRandomTransition("first");
  Frame(0.5f);
  // Set to values that a start has to overwrite, so the checks below cannot pass on what the first
  // start left behind.
  m_Manager->m_Cut = 1;
  m_Manager->m_eView = GLV_Debug;
  m_Manager->EnableRandomTransition("second");
  // The replaced transition is told through its cancel, while the callback hears nothing. Code
  // that acts on the finish report must therefore not expect one for each start.
  EXPECT_EQ(a->cancels, 1);
  EXPECT_EQ(m_Callback.finished, 0);
  EXPECT_EQ(m_Manager->m_pActiveTransition, b);
  EXPECT_EQ(b->resets, 1);
  EXPECT_EQ(m_Manager->m_Cut, 0);
  EXPECT_EQ(m_Manager->m_eView, GLV_Transitions);
  // The half second already spent on the first transition does not carry over to the second.
  EXPECT_FLOAT_EQ(m_Manager->m_fCurrentTime, 0.0f);
  EXPECT_FLOAT_EQ(m_Manager->m_fCurrentLength, 2.0f);
}

// ---- running ------------------------------------------------------------------------------------

TEST_F(TransitionTest, ProgressIsTheScaledTimeOverTheLengthAndTheEndIsReportedInTheFrameItComes) {
  FakeTransition* a = new FakeTransition(1.0f);
  m_Manager->AddTransitionToMap("a", a);
  m_Manager->EnableRandomTransition("a");
  // Time counts double: 0.25 s brings it to 0.5, another 0.125 s to 0.75, and the last 0.25 s to
  // 1.25, past the length of 1.
  transitionSpeed = 2.0f;
  Frame(0.25f);
  Frame(0.125f);
  ASSERT_EQ(m_Callback.progress.size(), 2u);
  EXPECT_FLOAT_EQ(m_Callback.progress[0], 0.5f);
  EXPECT_FLOAT_EQ(m_Callback.progress[1], 0.75f);
  EXPECT_EQ(a->renders, 2);
  Frame(0.25f);   // 1.25 s: finished
  // The frame that passes the end neither draws nor reports progress; it brings the cancel and the
  // finish report instead. A caller has to go by that report, since progress may jump from 0.75 to
  // the end without reaching 1.
  EXPECT_EQ(a->renders, 2);
  EXPECT_EQ(a->cancels, 1);
  EXPECT_EQ(m_Callback.finished, 1);
  EXPECT_EQ(m_Callback.progress.size(), 2u);
  EXPECT_EQ(m_Manager->m_pActiveTransition, nullptr);
}

TEST_F(TransitionTest, SpeedZeroFreezesTheTransitionStillDrawnAtTheSameProgress) {
  FakeTransition* a = new FakeTransition(1.0f);
  m_Manager->AddTransitionToMap("a", a);
  m_Manager->EnableRandomTransition("a");
  Frame(0.5f);
  // With speed 0 a frame adds nothing to the time, yet the transition stays active and drawn:
  // three renders in all, the last two at the same 0.5 as the first.
  transitionSpeed = 0.0f;
  Frame(0.5f);
  Frame(0.5f);
  ASSERT_EQ(m_Callback.progress.size(), 3u);
  EXPECT_FLOAT_EQ(m_Callback.progress[2], 0.5f);
  EXPECT_EQ(a->renders, 3);
}

TEST_F(TransitionTest, ATransitionFinishedByItsFirstUpdateIsNeverDrawn) {
  // The first step of 0.02 s is already past a length of 0, and the end is tested before drawing.
  // The frame therefore comes back empty although the finish is reported.
  Load("colourblend flash 0.0  1 1 1 1  1 1 1 1\n");
  m_Manager->EnableRandomTransition("flash");
  EXPECT_TRUE(Frame(0.02f).empty());
  EXPECT_EQ(m_Callback.finished, 1);
  EXPECT_TRUE(m_Callback.progress.empty());
  EXPECT_EQ(m_Manager->m_pActiveTransition, nullptr);
}

TEST_F(TransitionTest, ALengthOfZeroReportsProgressZero) {
  FakeTransition* a = new FakeTransition(0.0f);
  m_Manager->AddTransitionToMap("a", a);
  m_Manager->EnableRandomTransition("a");
  // A step of 0 keeps the time at 0, which does not yet end a transition of length 0. Progress
  // would be 0 / 0 at this point and has to come out as 0, not as a NaN.
  Frame(0.0f);
  ASSERT_EQ(m_Callback.progress.size(), 1u);
  EXPECT_FLOAT_EQ(m_Callback.progress[0], 0.0f);
}

TEST_F(TransitionTest, CancellingReportsTheEndAndDeletingKeepsTheNames) {
  FakeTransition* a = new FakeTransition;
  m_Manager->AddTransitionToMap("a", a);
  m_Manager->CancelAllTransitions();
  EXPECT_EQ(m_Callback.finished, 0) << "nothing ran";
  m_Manager->EnableRandomTransition("a");
  // Unlike a start over a running transition, this cancel does tell the callback that the
  // transition ended.
  m_Manager->CancelAllTransitions();
  EXPECT_EQ(a->cancels, 1);
  EXPECT_EQ(m_Callback.finished, 1);
  m_Manager->EnableRandomTransition("a");
  // Deleting ends the running transition and reports it too, which brings the count to 2. The
  // pointer a is not used after this.
  m_Manager->DeleteAllTransitions();
  EXPECT_EQ(m_Callback.finished, 2);
  EXPECT_TRUE(m_Manager->m_TransitionMap.IsEmpty());
  // The list keeps its name while the map is empty, so a pick can land on a name with nothing
  // behind it, and the start below has to cope with that.
  EXPECT_EQ(m_Manager->m_Transitions.size(), 1);
  m_Manager->EnableRandomTransition("a");   // listed, but gone from the map: nothing starts
  EXPECT_EQ(m_Manager->m_pActiveTransition, nullptr);
}

// ---- the file ---------------------------------------------------------------------------------------

TEST_F(TransitionTest, TheReaderRefusesWhatItCannotUseAndReadsOn) {
  struct Case {
    const char* what;
    const char* text;
    const char* reported;   // a piece of the report, or null for none
    // The full set of names the text leaves in the map. Its size is compared as well, so an extra
    // definition fails the case.
    std::vector<const char*> defined;
  };
  // A name has to stand on its keyword's own line, or the second colourblend would be taken for
  // the name of the first. A nameless block is read through to its end, so inner does not become a
  // definition of its own. The nine numbers are a length and two colours of four; the short blend
  // has 0.5 and seven zeros, which makes 8. A # works in the middle of a line too, here after
  // junk.
  const Case cases[] = {
      {"a keyword at the end of its line", "colourblend\ncolourblend fade 0.5 0 0 0 0 0 0 0 1\n", "without a name",
       {"fade"}},
      {"a block without a name is read to its end and dropped",
       "sequence\n  colourblend inner 0.5 0 0 0 0 0 0 0 1\nend\ncolourblend after 1 0 0 0 0 0 0 0 1\n",
       "without a name", {"after"}},
      {"a blend short of nine numbers", "colourblend short 0.5 0 0 0 0 0 0 0\ncolourblend next 1 0 0 0 0 0 0 0 1\n",
       "8 of its 9 numbers", {"next"}},
      {"a blend number that is not finite", "colourblend odd 0.5 0 0 0 inf 0 0 0 1\n", "not a finite number", {}},
      {"a token starting with # skips its line", "junk #colourblend hidden 1 0 0 0 0 0 0 0 1\n"
                                                 "colourblend shown 1 0 0 0 0 0 0 0 1\n",
       nullptr, {"shown"}},
      {"unknown words between definitions", "hello there\ncolourblend a 1 0 0 0 0 0 0 0 1\n", nullptr, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the map so that the count below covers this case's text alone.
    m_Manager->DeleteAllTransitions();
    const std::string report = Load(c.text);
    if (c.reported != nullptr) {
      EXPECT_NE(report.find(c.reported), std::string::npos) << report;
    }
    EXPECT_EQ(m_Manager->m_TransitionMap.CountElements(), c.defined.size());
    for (const char* name : c.defined) EXPECT_NE(Find(name), nullptr) << name;
  }
  EXPECT_EQ(Find("inner"), nullptr);
  EXPECT_EQ(Find("hidden"), nullptr);
}

TEST_F(TransitionTest, NamesAreCutTo63CharactersAndTinyBuffersDefineNothing) {
  const std::string longName(80, 'x');
  // The 17 characters over the limit are dropped and the nine numbers after them are still read,
  // since a blend short of its numbers would not be defined at all.
  Load("colourblend " + longName + " 1 0 0 0 0 0 0 0 1\n");
  EXPECT_NE(Find(std::string(63, 'x').c_str()), nullptr);
  char one[] = "c";
  // A buffer of one byte and a null one of size 0 both have to leave the count at 1.
  m_Manager->AddTransitions(one, 1);
  m_Manager->AddTransitions(nullptr, 0);
  EXPECT_EQ(m_Manager->m_TransitionMap.CountElements(), 1u);
}

TEST_F(TransitionTest, TheFourKindsAreReadAcrossLinesWithTheirOwnBlocks) {
  // Tabs and line ends separate words as spaces do. The texture name after a blend's nine numbers
  // may be left out, and where given it is kept as a hash. The blend inside the sequence has no
  // name, so the 0.25 after its keyword is its length, and the sequence takes its own length from
  // it. An empty block is enough to define a model.
  Load(
      "# a comment line\n"
      "colourblend blend 0.5\t1 1 1 1  0 0 0 0  global/black\n"
      "transition scripted\n  length 2\nend\n"
      "model modelled\nend\n"
      "sequence seq\n  colourblend 0.25 1 1 1 0 1 1 1 1\nend\n");
  EXPECT_EQ(m_Manager->m_TransitionMap.CountElements(), 4u);
  // The cast gives null if the word had created another class, so it checks the kind as well as
  // the name.
  auto* blend = dynamic_cast<ColourBlendScreenTransition*>(Find("blend"));
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(blend->m_nTexture, glHash("global/black"));
  ASSERT_NE(Find("scripted"), nullptr);
  EXPECT_FLOAT_EQ(Find("scripted")->GetTransitionLength(), 2.0f);
  ASSERT_NE(Find("seq"), nullptr);
  EXPECT_FLOAT_EQ(Find("seq")->GetTransitionLength(), 0.25f);
  ASSERT_NE(Find("modelled"), nullptr);
}

#if !TZ_RELEASE
// ---- the tweaker's entries ------------------------------------------------------------------------

TEST_F(TransitionTest, EachNewNameGetsOneRunEntryUpToTwentyAndARunEntryStartsItsTransition) {
  // The comparison with the cap holds only if the count starts from 0, so entries must not carry
  // over from an earlier test.
  EXPECT_EQ(gNumTweakableTransitions, 0);
  // 25 new names meet a cap of 20, so five of them get no entry, and naming t3 again afterwards
  // adds none.
  for (int i = 0; i < 25; ++i) m_Manager->AddTransitionToMap(("t" + std::to_string(i)).c_str(), new FakeTransition);
  m_Manager->AddTransitionToMap("t3", new FakeTransition);
  EXPECT_EQ(gNumTweakableTransitions, TRANSITION_MAX_TWEAK_ENTRIES);
  EXPECT_TRUE(m_Manager->StartTransitionByName("t3"));
  EXPECT_EQ(m_Manager->m_pActiveTransition, Find("t3"));
  EXPECT_FALSE(m_Manager->StartTransitionByName("t99"));
}
#else
// ---- the release program's separate choice ---------------------------------------------------------

TEST_F(TransitionTest, TheReleaseProgramSelectsTellsTheCutAndStartsApart) {
  Load("sequence wipe\n  colourblend 1 0 0 0 0 0 0 0 1\n  cut_at 0.4\nend\ncolourblend plain 1 0 0 0 0 0 0 0 1\n");
  // Selecting sets the pick without starting anything, so the cut time can be asked for before the
  // transition runs. A pick without cut_at gives 0, and so does no pick, so a 0 alone does not
  // tell the two apart.
  m_Manager->SelectRandomTransition("wipe");
  EXPECT_EQ(m_Manager->m_pActiveTransition, nullptr);
  EXPECT_FLOAT_EQ(m_Manager->GetSelectedTransitionCutTime(), 0.4f);
  m_Manager->EnableSelectedTransition();
  EXPECT_EQ(m_Manager->m_pActiveTransition, Find("wipe"));
  // Enabling uses up the pick, so a second enable would find nothing to start.
  EXPECT_EQ(m_Manager->m_pSelectedTransition, nullptr);
  m_Manager->SelectRandomTransition("plain");
  EXPECT_FLOAT_EQ(m_Manager->GetSelectedTransitionCutTime(), 0.0f);
  m_Manager->SelectRandomTransition("nothing");
  EXPECT_EQ(m_Manager->m_pSelectedTransition, nullptr) << "no match clears the earlier pick";
  EXPECT_FLOAT_EQ(m_Manager->GetSelectedTransitionCutTime(), 0.0f);
  m_Manager->EnableSelectedTransition();
  EXPECT_EQ(m_Manager->m_pActiveTransition, nullptr) << "enabling nothing only cancels the running one";
  m_Manager->SelectRandomTransition("plain");
  m_Manager->DeleteAllTransitions();
  // The pick is a bare pointer to one of the deleted transitions and would dangle if deleting did
  // not clear it.
  EXPECT_EQ(m_Manager->m_pSelectedTransition, nullptr);
}

TEST_F(TransitionTest, EnablingWithNothingPickedCancelsTheRunningTransitionAndTheSecondPickWins) {
  auto* a = new FakeTransition(2.0f);
  auto* b = new FakeTransition(3.0f);
  m_Manager->AddTransitionToMap("alpha", a);
  m_Manager->AddTransitionToMap("beta", b);
  m_Manager->SelectRandomTransition("alpha");
  // Replaces the pick of alpha, which is neither queued nor started.
  m_Manager->SelectRandomTransition("beta");
  m_Manager->EnableSelectedTransition();
  EXPECT_EQ(m_Manager->m_pActiveTransition, b) << "the second pick";
  EXPECT_FLOAT_EQ(m_Manager->m_fCurrentLength, 3.0f);
  EXPECT_EQ(m_Manager->m_eView, GLV_Transitions);

  // The enable above used up the pick, so this one only stops the running transition. The callback
  // is not told, unlike after CancelAllTransitions.
  m_Manager->EnableSelectedTransition();
  EXPECT_EQ(b->cancels, 1);
  EXPECT_EQ(m_Manager->m_pActiveTransition, nullptr);
  EXPECT_EQ(m_Callback.finished, 0) << "stopped, not finished";

  // An empty filter matches every name: over many picks both come up.
  bool seen[2] = {false, false};
  // Only the pick is examined, so no transition is started here. With two names of equal weight,
  // 64 picks would miss one of them with a chance of 2 in 2^64.
  for (int i = 0; i < 64; ++i) {
    m_Manager->SelectRandomTransition("");
    seen[0] = seen[0] || m_Manager->m_pSelectedTransition == a;
    seen[1] = seen[1] || m_Manager->m_pSelectedTransition == b;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}
#endif

}  // namespace
