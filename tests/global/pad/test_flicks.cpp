// Flick detection: the direction of a sample, the history's reading newest
// to oldest, one answer per flick, and flicks made on the second stick.
#include <string>

#include "global/src/pad/flicks.h"
#include "tests/global/pad/pad_fixture.h"

namespace {

// Drives flick detection with hand-made stick histories, with scripted pads and with a reader
// installed in the pads' place. Samples are added per pad, by Feed directly or by Update from the
// current reader, and Flicked then compares the history's directions with a pattern. The
// detector's state is static, so SetUp removes any reader and initializes the histories before
// each test.
class FlickTest : public PadTest {
protected:
  void SetUp() override {
    PadTest::SetUp();
    FlickDetection::SetStickReader(nullptr);
    FlickDetection::Initialize();
  }

  // Appends the samples of a text, oldest first: u l d r or ' '.
  static void Feed(int pad, const char* samples) {
    for (const char* c = samples; *c != '\0'; ++c) FlickDetection::AddSample(pad, *c == ' ' ? 0.0f : 1.0f, AngleOf(*c));
  }
  // Angles are 16-bit fractions of a turn, counted from the right: a quarter is 0x4000. A rest
  // also gets 0, but Feed gives it no magnitude, so it is not read as right.
  static u16 AngleOf(char c) {
    switch (c) {
      case 'u': return 0x4000;
      case 'l': return 0x8000;
      case 'd': return 0xC000;
      default: return 0;
    }
  }
};

TEST_F(FlickTest, SamplesReadAsTheDirectionOfTheirQuarter) {
  struct Case {
    float magnitude;
    u16 angle;
    char expected;
  };
  // Each direction covers a quarter turn centred on its axis, so up runs from 0x2000 to 0x5FFF and
  // right wraps from 0xE000 through 0 to 0x1FFF. The stick must be beyond 0.6; exactly 0.6 is a
  // rest.
  const Case cases[] = {
      {0.61f, 0x0000, 'r'}, {0.61f, 0x1FFF, 'r'}, {0.61f, 0x2000, 'u'}, {0.61f, 0x5FFF, 'u'},
      {0.61f, 0x6000, 'l'}, {0.61f, 0x9FFF, 'l'}, {0.61f, 0xA000, 'd'}, {0.61f, 0xDFFF, 'd'},
      {0.61f, 0xE000, 'r'}, {0.61f, 0xFFFF, 'r'}, {0.6f, 0x4000, FLICK_NONE}, {-1.0f, 0x4000, FLICK_NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FlickDetection::DirectionOf(c.magnitude, c.angle), c.expected) << c.magnitude << " " << c.angle;
}

TEST_F(FlickTest, AShortHistoryNeverFlicks) {
  Feed(0, "         uuuuuu");   // 15 samples
  EXPECT_FALSE(FlickDetection::Flicked(0, "u"));
  Feed(0, "u");
  EXPECT_TRUE(FlickDetection::Flicked(0, "u"));
}

TEST_F(FlickTest, DirectionsReadOldestFirstWithoutRestsOrRepeats) {
  // Sixteen samples whose rests and repeats drop out, leaving "ru". The pattern must match all
  // that is left, in order, and the two failed queries do not use the flick up.
  Feed(1, "         rrr  uu");
  EXPECT_FALSE(FlickDetection::Flicked(1, "u")) << "r came before u";
  EXPECT_FALSE(FlickDetection::Flicked(1, "ur"));
  EXPECT_TRUE(FlickDetection::Flicked(1, "ru"));
  EXPECT_FALSE(FlickDetection::Flicked(1, "ru")) << "a flick answers once";
  Feed(1, "d");
  // One sample is enough after the clear, so answering a flick empties the directions without
  // demanding sixteen new samples.
  EXPECT_TRUE(FlickDetection::Flicked(1, "d")) << "new directions after the clear";

  // At most four directions are read, the newest ones.
  Feed(2, "     rudlrudlrud");
  // These are the true last seven directions, but only the newest four, "lrud", are kept for the
  // comparison.
  EXPECT_FALSE(FlickDetection::Flicked(2, "rudlrud"));
  EXPECT_TRUE(FlickDetection::Flicked(2, "lrud"));
}

TEST_F(FlickTest, QueriesForOtherPadsOrNoPatternAreRefused) {
  Feed(3, "dddddddddddddddd");
  EXPECT_FALSE(FlickDetection::Flicked(3, nullptr));
  EXPECT_FALSE(FlickDetection::Flicked(4, "d"));
  EXPECT_FALSE(FlickDetection::Flicked(-1, "d"));
  EXPECT_FALSE(FlickDetection::Flicked(3, "u"));
  // The refused queries before this left the history alone, so the matching one still succeeds.
  EXPECT_TRUE(FlickDetection::Flicked(3, "d"));
}

TEST_F(FlickTest, TheSecondStickOfAScriptedPadFlicks) {
  // Pad 2 pushes its second stick left for two samples after resting.
  Start("0 2 -\n10 2 - 0 0 -1 0\n12 2 -\n");
  // The start-up takes read 0, so these are reads 1 to 20: left at 10 and 11, rest from 12 on.
  // Twenty samples fill the history and keep the push within its newest sixteen. Each pad sample
  // must come before the Update that reads it.
  for (int i = 0; i < 20; ++i) {
    Sample(PLATPAD_RETRACE_FRAME_TIME);
    FlickDetection::Update();
  }
  EXPECT_FALSE(FlickDetection::Flicked(2, "u"));
  EXPECT_FALSE(FlickDetection::Flicked(0, "l")) << "the other pads read nothing";
  EXPECT_TRUE(FlickDetection::Flicked(2, "l"));
  EXPECT_FALSE(FlickDetection::Flicked(2, "l"));
}

TEST_F(FlickTest, AnInstalledReaderReplacesThePads) {
  // Every pad gets the same downward direction, but only pad 1 a magnitude, so pad 0 has to stay
  // at rest.
  FlickDetection::SetStickReader([](int pad, f32& magnitude, u16& direction) {
    magnitude = pad == 1 ? 1.0f : 0.0f;
    direction = 0xC000;
    return true;
  });
  for (int i = 0; i < FLICK_HISTORY_LENGTH; ++i) FlickDetection::Update();
  EXPECT_TRUE(FlickDetection::Flicked(1, "d"));
  EXPECT_FALSE(FlickDetection::Flicked(0, "d"));
  // The reader is static and would outlast the test; null returns to reading the pads.
  FlickDetection::SetStickReader(nullptr);
}

}  // namespace
