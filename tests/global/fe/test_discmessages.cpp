// The disc messages drawn into the frame on screen: each message state's
// picture centred at (120, 124), white exactly where its bits are set (pixel
// x of a row is bit x mod 8 from the low end) and the screen untouched
// elsewhere; a state without a message draws nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/font/localization.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "global/src/fe/discmessages.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"
#include "tests/global/fe/test_feservices_fixture.h"

namespace {

// Fixture for the disc message tests. SetUp leaves a black picture on display, the tests draw
// through the message functions, and Mismatches then reads back the whole displayed buffer, so a
// stray pixel outside the picture counts as much as a missing one inside it.
class DiscMessageTest : public feservicestest::StartedGraphics {
protected:
  void SetUp() override {
    // The base set-up runs first because the pokes and the copy below need graphics already
    // started.
    StartedGraphics::SetUp();
    // A black frame buffer, shown.
    ZKSetColorUpdate(true);
    for (u16 y = 0; y < DISC_MESSAGE_SCREEN_HEIGHT; ++y) {
      for (u16 x = 0; x < DISC_MESSAGE_SCREEN_WIDTH; ++x) ZKPokeARGB(x, y, 0xFF000000u);
    }
    // The pokes only fill the frame being drawn. This copy carries the black to the displayed
    // buffer, which is the one Mismatches reads.
    ZKCopyDisp(glxGetDisplayedBuffer(), false);
    ZKDrawDone();
  }

  // Pixels of the buffer on screen that are not as expected: white where the
  // bitmap (at its centred place) has a bit set, black everywhere else.
  static int Mismatches(const unsigned char* bitmap, int width, int height, std::string* first) {
    const void* shown = glxGetDisplayedBuffer();
    const int left = (DISC_MESSAGE_SCREEN_WIDTH - width) / 2;
    const int top = (DISC_MESSAGE_SCREEN_HEIGHT - height) / 2;
    int wrong = 0;
    for (int y = 0; y < DISC_MESSAGE_SCREEN_HEIGHT; ++y) {
      for (int x = 0; x < DISC_MESSAGE_SCREEN_WIDTH; ++x) {
        // Screen position relative to the bitmap. For a 16 x 2 bitmap on a 640 x 448 screen, left
        // is 312 and top is 223, so pixel (313, 224) becomes bx 1, by 1.
        const int bx = x - left, by = y - top;
        // The null and range tests must precede the lookup, since bx and by are negative left of
        // and above the picture. Rows are padded to whole bytes: with width 16 the stride is 2, so
        // (1, 1) reads byte 2, bit 1.
        const bool set = bitmap != nullptr && bx >= 0 && by >= 0 && bx < width && by < height &&
                         ((bitmap[by * ((width + 7) / 8) + bx / 8] >> (bx % 8)) & 1) != 0;
        const VIColour c = VIReadDisplayPixel(shown, DISC_MESSAGE_SCREEN_WIDTH, u32(x), u32(y));
        // The thresholds allow small colour deviations, but a mid grey such as 128 is neither
        // white nor black and so fails in both cases.
        const bool white = c.r >= 250 && c.g >= 250 && c.b >= 250;
        const bool black = c.r <= 5 && c.g <= 5 && c.b <= 5;
        if (set ? white : black) continue;
        if (wrong++ == 0) {
          *first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(c.r) + "," +
                   std::to_string(c.g) + "," + std::to_string(c.b) + (set ? ", not white" : ", not black");
        }
      }
    }
    return wrong;
  }
};

TEST_F(DiscMessageTest, ABitmapLandsCentredWithTheLowBitLeftmost) {
  // A 16 x 2 bitmap: byte 0 = 0x01 (pixel 0), byte 1 = 0x80 (pixel 15),
  // second row byte 0 = 0x02 (pixel 1).
  const unsigned char bits[4] = {0x01, 0x80, 0x02, 0x00};
  zkSetColourUpdate(true);
  DisplayMessage(16, 2, bits);
  // The setter's return value is taken as the previous setting, so this checks that DisplayMessage
  // left colour updates on.
  EXPECT_TRUE(zkSetColourUpdate(true)) << "the frames keep their colour updates";
  std::string first;
  EXPECT_EQ(Mismatches(bits, 16, 2, &first), 0) << first;
  // Checks the corner at (312, 223) with literal numbers, independently of the bit arithmetic in
  // Mismatches.
  const VIColour corner = VIReadDisplayPixel(glxGetDisplayedBuffer(), 640, (640 - 16) / 2, (448 - 2) / 2);
  EXPECT_GE(corner.r, 250) << "bit 0 of byte 0 is the top-left pixel";
}

TEST_F(DiscMessageTest, EveryMessageStateDrawsItsPictureAt120By124) {
  const struct {
    int state;
    const DiscMessageImage* image;
  } cases[] = {{5, &HEADER_LidOpenImage}, {4, &HEADER_NoDiskImage}, {-1, &HEADER_FatalErrorImage},
               {11, &HEADER_RetryImage}};
  for (const auto& c : cases) {
    // Blackens the screen again for each state, as white pixels left by the previous picture would
    // count as mismatches.
    SetUp();
    const unsigned char* picture = DiscMessageForState(c.state);
    // Must stop the test here on null, because the bit count below reads through the pointer.
    ASSERT_NE(picture, nullptr) << c.state;
    EXPECT_EQ((DISC_MESSAGE_SCREEN_WIDTH - c.image->width) / 2, 120);
    EXPECT_EQ((DISC_MESSAGE_SCREEN_HEIGHT - c.image->height) / 2, 124);
    int set = 0;
    // Counts the white pixels. An empty picture would match a black screen, so the comparison
    // alone could not show that a message was drawn.
    for (u32 i = 0; i < DISC_MESSAGE_BYTES; ++i) set += __builtin_popcount(picture[i]);
    EXPECT_GT(set, 2000) << "state " << c.state << ": a picture with words on it";
    DisplayDVDMessageBrevanne(c.state);
    std::string first;
    EXPECT_EQ(Mismatches(picture, DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, &first), 0) << "state " << c.state << ": " << first;
    DVDAllClearBrevanne(0);
  }
  // The loop compares the screen with whatever DiscMessageForState returns, so it would not notice
  // two states sharing the same bits.
  EXPECT_NE(std::memcmp(HEADER_LidOpenImage.g_ImageData, HEADER_NoDiskImage.g_ImageData, DISC_MESSAGE_BYTES), 0);
}

TEST_F(DiscMessageTest, OtherStatesOnlySilence) {
  // The screen is not blackened between these states, so anything one of them draws also shows up
  // in the checks that follow.
  for (int state : {6, 0, 1, 3, 7}) {
    EXPECT_EQ(DiscMessageForState(state), nullptr) << state;
    DisplayDVDMessageBrevanne(state);
    std::string first;
    EXPECT_EQ(Mismatches(nullptr, 0, 0, &first), 0) << "state " << state << ": " << first;
  }
  // One call suffices for all five states, since the all clear resets the open count to zero
  // rather than lowering it by one.
  DVDAllClearBrevanne(0);
}

#if TZ_RELEASE
TEST_F(DiscMessageTest, TheReleaseProgramCountsErasesAndSpeaksTheLanguage) {
  if (g_pLocalization == nullptr) tzLocalization::Initialize();
  ASSERT_NE(g_pLocalization, nullptr);
  // The localization object is global, so the language found here is put back at the end for later
  // tests.
  const tzLocalization::tzLanguage before = g_pLocalization->m_CurrentLanguage;
  g_pLocalization->m_CurrentLanguage = tzLocalization::LangEnglish;
  // A copy of the English bits, kept as the reference while the language changes below.
  std::vector<unsigned char> english(DiscMessageForState(5), DiscMessageForState(5) + DISC_MESSAGE_BYTES);
  EXPECT_EQ(std::memcmp(english.data(), HEADER_LidOpenImage.g_ImageData, DISC_MESSAGE_BYTES), 0);
  g_pLocalization->m_CurrentLanguage = tzLocalization::LangFrench;
  EXPECT_NE(std::memcmp(english.data(), DiscMessageForState(5), DISC_MESSAGE_BYTES), 0) << "the French words";
  g_pLocalization->m_CurrentLanguage = tzLocalization::LangJapanese;
  EXPECT_EQ(std::memcmp(english.data(), DiscMessageForState(5), DISC_MESSAGE_BYTES), 0)
      << "a language without its own words shows the English ones";
  g_pLocalization->m_CurrentLanguage = tzLocalization::LangEnglish;

  DisplayDVDMessageBrevanne(5);
  // State 6 has no picture but still raises the open count to 2, and the lid message from state 5
  // must stay on screen unchanged.
  DisplayDVDMessageBrevanne(6);
  EXPECT_EQ(DiscMessagesOpen(), 2);
  std::string first;
  EXPECT_EQ(Mismatches(english.data(), DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, &first), 0) << first;
  // A single all clear takes the count from 2 to 0 and blackens the picture.
  DVDAllClearBrevanne(0);
  EXPECT_EQ(DiscMessagesOpen(), 0);
  EXPECT_EQ(Mismatches(nullptr, 0, 0, &first), 0) << "the all clear erases the message: " << first;
  g_pLocalization->m_CurrentLanguage = before;
}
#endif

}  // namespace
