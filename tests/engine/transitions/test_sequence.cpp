// Colour blends and sequences: the blend's colour, the steps' overlap and
// switches, the cut, the step sounds.
#include "engine/global/src/transitions/colourblendtransition.h"
#include "engine/global/src/transitions/transitionsequence.h"
#include "tests/engine/transitions/transitions_fixture.h"

namespace {

using transitiontest::Sounds;
using transitiontest::TransitionTest;

TEST_F(TransitionTest, ABlendFromBlackToClearIsHalfTransparentHalfWay) {
  // The line gives the length, then the start and end colours as red, green, blue and alpha from 0
  // to 1. At 0.25 s of 0.5 the alpha is 0.5 * 255 = 127.5, cut to 127.
  Load("colourblend out 0.5  0 0 0 1  0 0 0 0\n");
  m_Manager->EnableRandomTransition("out");
  const auto drawn = Frame(0.25f);
  ASSERT_EQ(drawn.size(), 1u);
  for (int v = 0; v < 4; ++v) EXPECT_TRUE(gldrawntest::SameColour(gldrawntest::Colour(drawn[0], v), gldrawntest::Rgba(0, 0, 0, 127)));
  EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], glHash("global/white"));
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_AlphaBlend), u32(GLB_Standard));
}

TEST_F(TransitionTest, BlendChannelsOutsideZeroToOneAreHeldToItBeforeTheByte) {
  Load("colourblend odd 1  2 -1 0.5 1  2 -1 0.5 1\ncolourblend none 0  1 1 1 1  1 1 1 1\n");
  auto* odd = dynamic_cast<ColourBlendScreenTransition*>(Find("odd"));
  ASSERT_NE(odd, nullptr);
  odd->Reset();
  odd->Update(0.5f);
  // 2 is held to 1 and gives 255, -1 is held to 0, and 0.5 gives 127. Turned into bytes without
  // the limit, 2 and -1 would wrap round to other values.
  EXPECT_TRUE(gldrawntest::SameColour(odd->CurrentColour(), gldrawntest::Rgba(255, 0, 127, 255)));
  auto* none = dynamic_cast<ColourBlendScreenTransition*>(Find("none"));
  ASSERT_NE(none, nullptr);
  // With a length of 0 there is no progress to blend by, and the colour is clear black although
  // both authored colours are white.
  EXPECT_TRUE(gldrawntest::SameColour(none->CurrentColour(), gldrawntest::Rgba(0, 0, 0, 0)));
}

TEST_F(TransitionTest, AnEarlyStepStartsInsideTheStepBeforeItAndEveryOverlapFrameIsASwitch) {
  Load(
      "sequence two\n"
      "  transition\n    length 1.0\n  end\n"
      "  early 0.25\n"
      "  transition\n    length 1.0\n  end\n"
      "end\n");
  auto* seq = dynamic_cast<TransitionSequence*>(Find("two"));
  ASSERT_NE(seq, nullptr);
  // 1.0 + 1.0 less the 0.25 that the second step starts early.
  EXPECT_FLOAT_EQ(seq->GetTransitionLength(), 1.75f);
  m_Manager->EnableRandomTransition("two");
  std::vector<int> switchFrames;
  int secondStarted = -1;
  // A frame of 0.125 s is exact in binary, so the times add up without drift. The run needs 14 or
  // so of the 20 frames; the limit only keeps a sequence that never ends from hanging the test.
  for (int frame = 1; frame <= 20 && m_Manager->m_pActiveTransition != nullptr; ++frame) {
    const int before = m_Callback.switches;
    const auto drawn = Frame(0.125f);
    if (m_Callback.switches != before) switchFrames.push_back(frame);
    if (secondStarted < 0 && seq->m_pPlaying[1] == TransitionSequence::STEP_PLAYING) {
      secondStarted = frame;
      EXPECT_EQ(drawn.size(), 2u) << "both steps draw in the overlap";
      EXPECT_FLOAT_EQ(seq->m_pTransitions[1]->Time(), 0.125f) << "the started step moves on in its first frame";
    }
  }
  // Frame 6 ends at exactly 0.75, which does not yet count as past it; frame 7 ends at 0.875.
  EXPECT_EQ(secondStarted, 7) << "the first frame past 0.75 of the first step";
  EXPECT_EQ(switchFrames, (std::vector<int>{7, 8, 9})) << "inside the window, and the frame the first step ends";
  EXPECT_EQ(m_Callback.finished, 1);
}

TEST_F(TransitionTest, TheCutFlagRisesOnceInTheFrameThatPassesTheCutPoint) {
  // The cut point is a fraction of the sequence's length: 0.5 of 2.0 s is 1.0 s. "plain" has no
  // such line and must never raise the flag, though its 20 frames run past the end at 2.5 s.
  Load("sequence cut\n  colourblend 2.0  1 1 1 1  1 1 1 1\n  cut_at 0.5\nend\n"
       "sequence plain\n  colourblend 2.0  1 1 1 1  1 1 1 1\nend\n");
  m_Manager->EnableRandomTransition("plain");
  std::vector<int> cutFrames;
  for (int frame = 1; frame <= 20; ++frame) {
    Frame(0.125f);
    if (m_Manager->m_Cut != 0) cutFrames.push_back(frame);
  }
  EXPECT_TRUE(cutFrames.empty());
  m_Manager->EnableRandomTransition("cut");
  for (int frame = 1; frame <= 20; ++frame) {
    Frame(0.125f);
    if (m_Manager->m_Cut != 0) cutFrames.push_back(frame);
    // The test lowers the flag itself, so a second entry in the list could only come from the flag
    // being raised again. Frame 8 ends at exactly 1.0 s and does not count.
    m_Manager->m_Cut = 0;
  }
  EXPECT_EQ(cutFrames, (std::vector<int>{9})) << "1.125 s is the first frame past 1.0 s";
}

TEST_F(TransitionTest, StepSoundsPlayAsTheirStepsStart) {
  // A sound or early line belongs to the step that follows it. The last two lines have no step
  // after them, so they are dropped and the sequence keeps two steps.
  Load(
      "sequence loud\n"
      "  sound worldsfx_fe_flash\n"
      "  colourblend 0.25  1 1 1 0  1 1 1 1\n"
      "  sound WORLDSFX_HUD_REPLAY_SWIPE\n"
      "  colourblend 0.25  1 1 1 1  1 1 1 0\n"
      "  sound dropped\n  early 0.5\n"
      "end\n");
  m_Manager->EnableRandomTransition("loud");
  // The first step's sound is already there before any frame has run: enabling the sequence starts
  // the step.
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].name, "worldsfx_fe_flash");
  EXPECT_FLOAT_EQ(Sounds()[0].volume, TRANSITION_STEP_VOLUME);
  EXPECT_FLOAT_EQ(TRANSITION_STEP_VOLUME, TZ_RELEASE ? 100.0f : 1.0f);
  for (int frame = 0; frame < 10; ++frame) Frame(0.1f);
  ASSERT_EQ(Sounds().size(), 2u);
  // The script has this name in capitals, and it reaches the sound call in lower case.
  EXPECT_EQ(Sounds()[1].name, "worldsfx_hud_replay_swipe");
  auto* seq = dynamic_cast<TransitionSequence*>(Find("loud"));
  EXPECT_EQ(seq->m_nNumTransitions, 2);
}

TEST_F(TransitionTest, SoundsMarkedToStopAtTheEndStopWhenTheSequenceIsCancelledInTheReleaseProgram) {
  Load("sequence s\n  soundstopatend worldsfx_fe_flash\n  colourblend 1  1 1 1 0  1 1 1 1\nend\n");
  m_Manager->EnableRandomTransition("s");
  m_Manager->CancelAllTransitions();
  // In the release program the stop shows up as a second entry with the same name and a volume of
  // -1. The development program does not know the word, so the step gets no sound at all and there
  // is nothing to stop.
  if (TZ_RELEASE) {
    ASSERT_EQ(Sounds().size(), 2u);
    EXPECT_EQ(Sounds()[1].name, "worldsfx_fe_flash");
    EXPECT_FLOAT_EQ(Sounds()[1].volume, -1.0f);
  } else {
    EXPECT_TRUE(Sounds().empty()) << "not a keyword of the development program";
  }
}

TEST_F(TransitionTest, ASequenceHoldsTwentyStepsAndOneWithoutStepsIsFinishedAtOnce) {
  std::string text = "sequence long\n";
  // One step over the limit of 20. The extra one is reported and left out, and the block after it
  // is still read.
  for (int i = 0; i < 21; ++i) text += "  colourblend 0.1  1 1 1 1  1 1 1 1\n";
  text += "end\nsequence empty\nend\n";
  const std::string report = Load(text);
  auto* seq = dynamic_cast<TransitionSequence*>(Find("long"));
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->m_nNumTransitions, TRANSITION_SEQUENCE_MAX_STEPS);
  EXPECT_NE(report.find("20 steps"), std::string::npos) << report;
  m_Manager->EnableRandomTransition("empty");
  // A sequence without steps draws nothing and still reports its finish once, in its first frame.
  EXPECT_TRUE(Frame(0.02f).empty());
  EXPECT_EQ(m_Callback.finished, 1);
}

}  // namespace
