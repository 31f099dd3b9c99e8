// The scroll text over the ticker package's text, the in-match messenger's
// scheduler with a recording messenger, and the two messenger scenes on
// their built packages: the lesson ticker's still and scrolling messages and
// slides, the front-end ticker's tweens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/gl/glframe.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/goalie.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/messenger.h"
#include "global/src/fe/scrolltext.h"
#include "tests/global/fe/popupfixture.h"

using namespace popuptest;
using overlaytest::Wide;

namespace {

using WString = BasicString<unsigned short>;

WString W(const std::string& text) {
  std::vector<unsigned short> wide(text.begin(), text.end());
  // The string is built from a bare pointer, so the characters need a terminator of their own. An
  // empty text becomes the terminator alone.
  wide.push_back(0);
  return WString(wide.data());
}

// Counts the calls of Count, which stands in for a message-finished callback. It is shared by all
// tests, so the fixtures that use it set it to 0 in SetUp.
int g_calls = 0;
void Count() { ++g_calls; }

// ---- the scroll text ----------------------------------------------------------------------

class ScrollTextTest : public PopupTest {
protected:
  // Loads the ticker scene only for its text box. The tests put scroll texts of their own over
  // that box, so they depend on the box but not on the scene's scroller.
  void SetUp() override {
    PopupTest::SetUp();
    g_calls = 0;
    m_Ticker = PushAndLoad(new ScrollingTickerScene(), "art/fe/ticker.fen");
    ASSERT_NE(m_Ticker, nullptr);
    ASSERT_NE(m_Ticker->m_textBox, nullptr);
    const gl_ScreenInfo* screen = glGetScreenInfo();
    m_W = screen->ScreenWidth;
    m_H = screen->ScreenHeight;
  }
  // Measures a text with a scratch scroll text in a band 400 wide. The scratch object takes over
  // the shared text box, so a test has to check what the box shows before calling this.
  s32 WidthOf(const std::string& text) {
    FEScrollText s(m_Ticker->m_textBox, 0, 400);
    s.SetDisplayMessage(W(text));
    return s.m_messageWidth;
  }
  // Seconds of updates of dt until the callback is first called.
  static f32 TimeToLeave(FEScrollText& s, f32 dt) {
    f32 t = 0.0f;
    // g_calls must be 0 on entry, or the loop ends at once and returns 0. The limit on steps ends
    // a run whose callback never comes.
    for (int i = 0; i < 100000 && g_calls == 0; ++i) {
      s.Update(dt);
      t += dt;
    }
    return t;
  }

  ScrollingTickerScene* m_Ticker = nullptr;
  s32 m_W = 0;
  s32 m_H = 0;
};

TEST_F(ScrollTextTest, AMessageCrossesAnEvenBandInItsTime) {
  for (const char* text : {"Live: Vantor 2 - 1 Belmo", "x", ""}) {
    g_calls = 0;
    FEScrollText s(m_Ticker->m_textBox, 0, 400);
    s.m_messageFinishedCB = &Count;
    s.SetDisplayMessage(W(text));
    EXPECT_EQ(s.m_textFont != nullptr, true);
    if (*text != 0) {
      EXPECT_GT(s.m_messageWidth, 0) << text;
    } else {
      EXPECT_EQ(s.m_messageWidth, 0);
    }
    EXPECT_TRUE(m_Ticker->m_textBox->IsVisible()) << "shown from the first message";
    EXPECT_FLOAT_EQ(m_Ticker->m_textBox->GetPosition().x, 200.0f) << "at the band's right end";
    const f32 dt = 0.01f;
    // The text starts at the band's right end and has left once it has moved by the band's width
    // plus its own. With TEXT_TIME at 3.5 s, a message 200 wide needs 3.5 * 600 / 400 = 5.25 s,
    // and an empty one needs 3.5 s.
    const f32 expected = TEXT_TIME * f32(400 + s.m_messageWidth) / 400.0f;
    // The callback can come only on an update, so the measured time may overshoot by up to one
    // step. The extra half step allows for rounding in the sum.
    EXPECT_NEAR(TimeToLeave(s, dt), expected, dt * 1.5f) << text;
    // The time is not reset: every update calls again until a new message.
    s.Update(dt);
    s.Update(dt);
    EXPECT_EQ(g_calls, 3);
    s.SetDisplayMessage(W(text));
    s.Update(dt);
    EXPECT_EQ(g_calls, 3) << "a new message starts again";
  }
}

TEST_F(ScrollTextTest, WithoutACallbackTheMessageRunsAgain) {
  FEScrollText s(m_Ticker->m_textBox, 0, 400);
  s.SetDisplayMessage(W(""));
  // An empty message crosses in 3.5 s, which is just what 350 steps of 0.01 s add up to. Rounding
  // decides whether the last of them reaches the end, so only a time above 3 s is checked here,
  // and two more steps take it surely past.
  for (int i = 0; i < 350; ++i) s.Update(0.01f);
  EXPECT_GT(s.m_msgTime, 3.0f);
  s.Update(0.01f);
  s.Update(0.01f);
  EXPECT_LT(s.m_msgTime, 0.05f) << "started again";
}

TEST_F(ScrollTextTest, EscapesAddNoWidth) {
  EXPECT_EQ(WidthOf("AB"), WidthOf("A{clr:FF0000}B{clr:p}"));
  EXPECT_EQ(WidthOf("{{}"), 0);
  EXPECT_EQ(WidthOf("{clr:FF0000}"), 0);
  // Guards the equalities above, which would also hold if every text measured the same.
  EXPECT_GT(WidthOf("AB"), WidthOf("A"));
}

TEST_F(ScrollTextTest, TheScissorBoxClipsToTheBandAndTheScreen) {
  const struct {
    int pos, width;
    // The expected box in screen pixels, counted from the left edge. A band is placed from the
    // screen's centre, so its left pixel is pos + W/2 - width/2: on a screen 640 wide, the band at
    // -100 of width 300 starts at -100 + 320 - 150 = 70. The first case would start at -50, so it
    // is held to 0.
    u16 x, w;
  } cases[] = {
      {0, m_W + 100, 0, u16(m_W - 1)},                  // wider than the screen, at 0
      {0, 400, u16(m_W / 2 - 200), 400},                // inside
      {-100, 300, u16(-100 + m_W / 2 - 150), 300},
  };
  for (const auto& c : cases) {
    FEScrollText s(m_Ticker->m_textBox, c.pos, c.width);
    const u16* box = m_Ticker->m_textBox->m_ScissorRect;
    EXPECT_EQ(box[0], c.x) << c.pos << "," << c.width;
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], c.w) << c.pos << "," << c.width;
    EXPECT_EQ(box[3], u16(m_H));
    // The left edge stays in centred units and is not clipped to the screen: for the band at -100
    // of width 300 it is -250.
    EXPECT_FLOAT_EQ(s.m_leftEdge, f32(c.pos - c.width / 2));
    EXPECT_FALSE(m_Ticker->m_textBox->IsVisible()) << "hidden until its first message";
    // Tests only the box-size bit, as other overloads may be set on the same text. Without this
    // bit the size below would not be marked as overriding the text's own.
    EXPECT_EQ(m_Ticker->m_textBox->m_OverloadFlags & TL_TEXT_OVERLOAD_BOX_SIZE, TL_TEXT_OVERLOAD_BOX_SIZE);
    EXPECT_FLOAT_EQ(m_Ticker->m_textBox->m_OverloadedAttributes.BoxSize.x, SCROLL_TEXT_BOX_WIDTH);
  }
}

TEST_F(ScrollTextTest, ALongMessageIsCutToTheBufferAndMeasuredSo) {
  const std::string longText(300, 'a');
  FEScrollText s(m_Ticker->m_textBox, 0, 400);
  s.SetDisplayMessage(W(longText));
  EXPECT_EQ(s.m_message.length(), 300) << "the message is kept whole";
  // One place of the buffer goes to the terminator, so it holds SCROLL_TEXT_BUFFER - 1 characters.
  EXPECT_EQ(Wide(s.m_textBuffer).size(), size_t(SCROLL_TEXT_BUFFER - 1));
  // Compares pointers: the text instance reads the scroll text's own buffer, so the buffer has to
  // stay alive for as long as the text shows it.
  EXPECT_EQ(m_Ticker->m_textBox->m_wcUserString, s.m_textBuffer) << "the text shows the buffer";
  // The width comes from the cut text, not from the 300 characters kept in m_message. Otherwise
  // the scroll would run on after the visible text had gone.
  EXPECT_EQ(s.m_messageWidth, WidthOf(std::string(SCROLL_TEXT_BUFFER - 1, 'a')));
  // An escape cut open at the end takes no width either.
  const std::string cut = std::string(250, 'a') + "{clr:FF0000}b";
  s.SetDisplayMessage(W(cut));
  EXPECT_EQ(s.m_messageWidth, WidthOf(std::string(250, 'a')));
}

TEST_F(ScrollTextTest, ALocalisedMessageAndANewTextInstance) {
  FEScrollText s(m_Ticker->m_textBox, 0, 400);
  // The cast selects the overload that takes the hash of a string's ID, as opposed to the ones
  // that take the ID's name or the text itself.
  s.SetDisplayMessage(static_cast<unsigned long>(tzStringLowerHash("POPUP_OK")));
  EXPECT_EQ(Wide(s.m_textBuffer), u"OK");
#if TZ_RELEASE
  s.SetDisplayMessage("POPUP_RETRY");
  EXPECT_EQ(Wide(s.m_textBuffer), u"Retry");
#endif
  TLTextInstance other;
  // Moves the scroll text over to another instance and gives that one the box size passed here,
  // since the overload set on the first text box does not follow.
  s.ApplyNewTextInstancePointer(&other, 8000.0f, 100.0f);
  EXPECT_EQ(s.m_controlText, &other);
  EXPECT_FLOAT_EQ(other.m_OverloadedAttributes.BoxSize.y, 100.0f);
  EXPECT_EQ(other.m_OverloadFlags & TL_TEXT_OVERLOAD_BOX_SIZE, TL_TEXT_OVERLOAD_BOX_SIZE);
}

TEST_F(ScrollTextTest, TheTextMovesAtTheBandsWidthOverTextTimeFromItsRightEnd) {
  FEScrollText s(m_Ticker->m_textBox, 0, 350);
  s.SetDisplayMessage(W("Goal!"));
  // Speed 350 / 3.5 = 100 a second, from 0 + 350 / 2.
  for (int step = 0; step <= 20; ++step) {
    const f32 t = 0.05f * static_cast<f32>(step);
    // The place is checked before each update, so step 0 sees the start at 175 and step 20, at t =
    // 1 s, sees 75.
    EXPECT_NEAR(m_Ticker->m_textBox->GetPosition().x, 175.0f - 100.0f * t, 1e-3f) << t;
    s.Update(0.05f);
  }
  // An odd band halves towards zero.
  FEScrollText odd(m_Ticker->m_textBox, -3, 351);
  odd.SetDisplayMessage(W("Goal!"));
  // The band's width is an integer, so 351 / 2 gives 175 and the text starts at -3 + 175 = 172,
  // not 172.5.
  EXPECT_FLOAT_EQ(m_Ticker->m_textBox->GetPosition().x, static_cast<f32>(-3 + 175));
}

#if TZ_RELEASE
TEST_F(ScrollTextTest, AnIdTheTableLacksShowsMissingLocString) {
  FEScrollText s(m_Ticker->m_textBox, 0, 400);
  s.SetDisplayMessage("NO_SUCH_STRING_ID");
  EXPECT_EQ(Wide(s.m_textBuffer), u"missing loc string");
}
#endif

// ---- the in-match scheduler --------------------------------------------------------------------

class RecordingMessenger : public FEIMessenger {
public:
  void OpenMessenger() override {
    open = true;
    // Counts only the animated opening. OpenMessengerNow leaves the count alone, so a test can
    // tell which of the two the manager used.
    ++opened;
  }
  void OpenMessengerNow() override { open = true; }
  void SetDisplayMessage(const WString& message) override { shown.push_back(Wide(message.c_str())); }
  void SetMessageFinishedCB(const Callback& callback) override {
    callbackSet = true;
    // Keeps the state of the last callback set, which lets a test see that the messenger was left
    // with an empty one.
    callbackEmpty = callback.IsEmpty();
  }
  void CloseMessenger() override { open = false; }
  void CloseMessengerNow() override { open = false; }
  bool IsMessengerOpen() const override { return open; }

  // Tests also set this by hand: true holds the manager's queue back, and false lets the next item
  // through.
  bool open = false;
  int opened = 0;
  bool callbackSet = false;
  bool callbackEmpty = false;
  std::vector<std::u16string> shown;
};

class MessengerManagerTest : public PopupTest {
protected:
  void SetUp() override {
    PopupTest::SetUp();
    // With a game of 100 s, a clock reading of 30 s is the normalised time 0.3.
    g_pGame->m_fGameDuration = 100.0f;
    m_Manager = new FEInGameMessengerManager(&m_Messenger);
    // Gives every message a text, because items with an empty text are not queued. Tests blank
    // single entries to see them passed over.
    for (int i = 0; i < MSG_NUMMESSAGES; ++i) m_Manager->m_messageList[i] = W("item " + std::to_string(i));
  }
  void TearDown() override {
    // Deletes the manager before the base fixture takes the game down. A test that has already had
    // it destroyed sets the pointer to null, which makes this delete do nothing.
    delete m_Manager;
    PopupTest::TearDown();
  }
  // Sets the match clock and runs one update. The two times are independent: the clock picks the
  // time state, while dt is what counts towards an item's wait, so the default of 0 changes state
  // without any waiting.
  void At(f32 normalised, f32 dt = 0.0f) {
    g_pGame->m_pGameClock->m_fTimer = normalised * 100.0f;
    m_Manager->Update(dt);
  }
  // Copies the queue through an iterator, so looking at it takes nothing off.
  std::vector<int> Queue() const {
    std::vector<int> out;
    for (auto it = m_Manager->m_messageQueue.GetIterator(); !it.Done(); it.Next()) out.push_back(it.Value());
    return out;
  }

  RecordingMessenger m_Messenger;
  FEInGameMessengerManager* m_Manager = nullptr;
};

TEST_F(MessengerManagerTest, TimeStatesBeginAtTheirTimes) {
  const struct {
    f32 t;
    eTimeStates state;
  } steps[] = {{0.0f, TS_GAME_BEGINNING}, {0.29f, TS_GAME_BEGINNING}, {0.3f, TS_GAME_EARLYMID},
               {0.59f, TS_GAME_EARLYMID}, {0.6f, TS_GAME_MIDLATE},    {0.84f, TS_GAME_MIDLATE},
               {0.85f, TS_GAME_LATE},     {1.0f, TS_GAME_LATE},       {0.1f, TS_GAME_LATE}};
  // One manager runs through all the rows, so their order matters. Each state begins exactly on
  // its limit (0.3, 0.6, 0.85), and the last row turns the clock back to 0.1 to show that a state
  // once reached is not left for an earlier one.
  for (const auto& s : steps) {
    At(s.t);
    EXPECT_EQ(m_Manager->m_curTimeState, s.state) << "at " << s.t;
  }
}

TEST_F(MessengerManagerTest, EachStateQueuesItsItems) {
  m_Manager->m_numWatchGames = 2;
  // With the first rank change blank, the two places go to the second and third.
  m_Manager->m_messageList[MSG_RANKCHANGE1] = WString();
  GameInfoManager::s_pInstance->mCurrentMode = GM_TOURNAMENT;
  m_Messenger.open = true;   // nothing is taken off the queue
  At(0.0f);
  EXPECT_TRUE(Queue().empty());
  At(0.3f);
  EXPECT_EQ(Queue(), (std::vector<int>{MSG_LIVESCOREUPDATE1, MSG_LIVESCOREUPDATE2}));
  EXPECT_EQ(m_Manager->m_waitingToDisplay, 1);
  At(0.6f);
  // The messenger counts as open, so nothing leaves the queue and the new items join behind the
  // two live scores, items 0 and 1.
  EXPECT_EQ(Queue(), (std::vector<int>{0, 1, MSG_FINALSCOREUPDATE1, MSG_FINALSCOREUPDATE2}));
  At(0.85f);
  // The first two rank changes with a text, once each, then the pairing.
  EXPECT_EQ(Queue(), (std::vector<int>{0, 1, 2, 3, MSG_RANKCHANGE2, MSG_RANKCHANGE3, MSG_CUSTOMTOURNNEXTMATCHUP}));
}

TEST_F(MessengerManagerTest, AJumpToLateQueuesOnlyTheLateItems) {
  m_Manager->m_numWatchGames = 2;
  GameInfoManager::s_pInstance->mCurrentMode = GM_MUSHROOM_CUP;
  m_Messenger.open = true;
  At(0.0f);
  // The clock jumps from the beginning past both middle states. Only the state it lands in queues
  // its items, so no live or final scores appear.
  At(0.9f);
  EXPECT_EQ(m_Manager->m_curTimeState, TS_GAME_LATE);
  EXPECT_EQ(Queue(), (std::vector<int>{MSG_RANKCHANGE1, MSG_RANKCHANGE2})) << "no pairing outside a tournament";
}

TEST_F(MessengerManagerTest, WatchedGamesAreHeldToTwoAndEmptyTextsAreNotQueued) {
  m_Messenger.open = true;
  const struct {
    s32 watched;
    std::vector<int> early;
  } cases[] = {{0, {}}, {1, {0}}, {2, {0, 1}}, {3, {0, 1}}, {9, {0, 1}}};
  for (const auto& c : cases) {
    delete m_Manager;
    // A new manager for each case, so that the queue and time state start afresh. The messages
    // have to be filled in again as well, or their empty texts would keep them out.
    m_Manager = new FEInGameMessengerManager(&m_Messenger);
    for (int i = 0; i < MSG_NUMMESSAGES; ++i) m_Manager->m_messageList[i] = W("item " + std::to_string(i));
    m_Manager->m_numWatchGames = c.watched;
    m_Manager->EnterNewTimeState(TS_GAME_EARLYMID);
    EXPECT_EQ(Queue(), c.early) << c.watched << " watched";
  }
  m_Manager->m_messageList[MSG_FINALSCOREUPDATE1] = WString();
  // This is still the manager of the last case, with nine games watched, so items 0 and 1 are
  // already queued. The blank first final score is passed over and only the second is added.
  m_Manager->EnterNewTimeState(TS_GAME_MIDLATE);
  EXPECT_EQ(Queue(), (std::vector<int>{0, 1, MSG_FINALSCOREUPDATE2}));
}

TEST_F(MessengerManagerTest, AnItemShowsAfterItsWaitAndTheNextOnceTheMessengerCloses) {
  m_Manager->m_numWatchGames = 2;
  At(0.3f);
  ASSERT_EQ(Queue().size(), 2u);
  // The clock stays at 0.3, so only dt counts. These steps bring the wait to exactly 25 s, which
  // is not enough, and the further 0.5 s takes it past the limit.
  for (int i = 0; i < 25; ++i) At(0.3f, 1.0f);
  EXPECT_TRUE(m_Messenger.shown.empty()) << "25 s is not yet past";
  At(0.3f, 0.5f);
  ASSERT_EQ(m_Messenger.shown, std::vector<std::u16string>{u"item 0"});
  EXPECT_EQ(m_Messenger.opened, 1);
  EXPECT_EQ(m_Manager->m_waitingToDisplay, 0);
  At(0.3f, 0.02f);
  EXPECT_EQ(m_Messenger.shown.size(), 1u) << "not while the messenger is open";
  m_Messenger.open = false;
  // The second item does not wait another 25 s: one short update after the messenger closes is
  // enough.
  At(0.3f, 0.02f);
  EXPECT_EQ(m_Messenger.shown, (std::vector<std::u16string>{u"item 0", u"item 1"})) << "as soon as it closed";
}

TEST_F(MessengerManagerTest, AnItemShowsWhileAKeeperHoldsTheBall) {
  cBall ball(BALL_BARE);
  Goalie keeper;
  g_pBall = &ball;
  m_Manager->m_numWatchGames = 1;
  // With nobody holding the ball the usual wait applies, and 0.02 s is far too short for it. The
  // next update differs only in the ball's owner, so it is the keeper that lets the item through
  // early.
  At(0.3f, 0.02f);
  EXPECT_TRUE(m_Messenger.shown.empty());
  ball.m_pOwner = &keeper;
  At(0.3f, 0.02f);
  EXPECT_EQ(m_Messenger.shown, std::vector<std::u16string>{u"item 0"});
  // The ball and the keeper are local to this test, so the global pointer has to be cleared before
  // they go out of scope.
  ball.m_pOwner = nullptr;
  g_pBall = nullptr;
}

TEST_F(MessengerManagerTest, TheOverlayManagerStepsAndDestroysIt) {
  OverlayManager* overlays = OverlayManager::s_pInstance;
  overlays->mIGMessengerManager = m_Manager;
  m_Manager->m_numWatchGames = 1;
  g_pGame->m_pGameClock->m_fTimer = 30.0f;
  overlays->Update(0.02f);
  EXPECT_EQ(m_Manager->m_curTimeState, TS_GAME_EARLYMID);
  overlays->DestroyMessengerManager();
  // The overlay manager has destroyed the object, so the fixture must let go of its pointer or
  // TearDown would delete it a second time.
  m_Manager = nullptr;
  EXPECT_EQ(overlays->mIGMessengerManager, nullptr);
  EXPECT_TRUE(m_Messenger.callbackSet);
  EXPECT_TRUE(m_Messenger.callbackEmpty) << "the messenger is left with an empty callback";
  overlays->DestroyMessengerManager();   // nothing left: harmless
}

// ---- the lesson ticker ---------------------------------------------------------------------------

class LessonTickerTest : public PopupTest {
protected:
  void SetUp() override {
    PopupTest::SetUp();
    g_calls = 0;
    // The casts are not checked at run time, so the overlay ID has to be the one whose scene is a
    // KSBMessengerScene.
    m_Ticker = static_cast<KSBMessengerScene*>(static_cast<BaseOverlayHandler*>(
        OverlayManager::s_pInstance->Push(OVERLAY_LESSON_TICKER, SCREEN_NOTHING, false)));
    ASSERT_NE(m_Ticker, nullptr);
    ASSERT_TRUE(Loaded(m_Ticker));
  }
  // The slides Intro, Normal and Outro each have a text instance of their own, so the slide has to
  // be named.
  TLTextInstance* Text(const char* slide) const {
    return FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_Ticker->m_pFEPresentation, slide, "Layer", "Group", "Text");
  }
  void Run(f32 seconds, f32 dt = overlaytest::kDt) {
    // The small margin keeps a sum that rounds just short of the end from adding another frame.
    for (f32 t = 0.0f; t < seconds - 1e-4f; t += dt) Frame(dt);
  }
  u32 ActiveSlide() const { return m_Ticker->m_pFEPresentation->m_pActiveSlide->m_hashID; }

  KSBMessengerScene* m_Ticker = nullptr;
};

TEST_F(LessonTickerTest, AStillMessageCallsBackOnceOnTheFirstFrameAfterThreeSeconds) {
  EXPECT_EQ(m_Ticker->m_curState, MS_CLOSED);
  EXPECT_FALSE(m_Ticker->IsMessengerOpen()) << "hidden once created";
  EXPECT_EQ(m_Ticker->mPosition, POSITION_BOTTOM);
  EXPECT_EQ(m_Ticker->mVisibilityMask, 2u);
  m_Ticker->SetMessageFinishedCB(&Count);
  m_Ticker->SetDisplayMessage(W("Press A to pass"));
  f32 before = 0.0f;
  f32 at = 0.0f;
  // 250 frames of 0.02 s make 5 s, well past the 3 s limit, so a second call would show up in the
  // count.
  for (int i = 0; i < 250; ++i) {
    const int calls = g_calls;
    before = m_Ticker->m_messageDisplayTime;
    Frame(0.02f);
    // Notes the display time on the frame that made the call. Taking one frame off it must give a
    // time not yet past the limit, which proves that no earlier frame could have called.
    if (g_calls != calls) at = m_Ticker->m_messageDisplayTime;
  }
  EXPECT_EQ(g_calls, 1);
  EXPECT_GT(at, MESSAGE_DISPLAY_TIME);
  EXPECT_LE(at - 0.02f, MESSAGE_DISPLAY_TIME + 1e-4f) << "the first frame past 3 s";
  (void)before;
  EXPECT_FALSE(m_Ticker->m_messageDisplaying);
}

TEST_F(LessonTickerTest, WithoutACallbackAStillMessageStays) {
  m_Ticker->SetDisplayMessage(W("Shoot!"));
  Run(4.0f);
  // The time runs on past the 3 s limit, but without a callback nothing ends the message.
  EXPECT_TRUE(m_Ticker->m_messageDisplaying);
  EXPECT_GT(m_Ticker->m_messageDisplayTime, 3.9f);
}

TEST_F(LessonTickerTest, OfALongMessageTheOwnCopyKeeps254Characters) {
  const std::string text(300, 'k');
  m_Ticker->SetDisplayMessage(W(text));
  EXPECT_EQ(Wide(m_Ticker->m_displayMessage), std::u16string(254, u'k'));
  for (const char* slide : {"Intro", "Normal", "Outro"}) {
    ASSERT_NE(Text(slide), nullptr) << slide;
    // All three texts point at the scene's one buffer, so a new message shows on whichever slide
    // is active, even in the middle of an opening or closing.
    EXPECT_EQ(Text(slide)->m_wcUserString, m_Ticker->m_displayMessage) << slide;
  }
  m_Ticker->EnableScrolling(true);
  m_Ticker->SetDisplayMessage(W(text));
  ASSERT_NE(m_Ticker->m_scrollText, nullptr);
  // The scroll text receives all 300 characters, not the copy of 254, and does its own cutting for
  // its buffer.
  EXPECT_EQ(m_Ticker->m_scrollText->m_message.length(), 300) << "the scroll text is given the message itself";
}

TEST_F(LessonTickerTest, SlidesOpenAndClose) {
  m_Ticker->OpenMessenger();
  EXPECT_TRUE(m_Ticker->IsMessengerOpen());
  EXPECT_EQ(m_Ticker->m_curState, MS_OPENING);
  EXPECT_EQ(ActiveSlide(), tzStringLowerHash("Intro"));
  Run(0.2f);
  EXPECT_EQ(m_Ticker->m_curState, MS_OPENING);
  // Together with the run above this makes 0.34 s, so the Intro slide ends somewhere between 0.2 s
  // and 0.34 s, and the scene then moves to Normal by itself.
  Run(0.14f);
  EXPECT_EQ(m_Ticker->m_curState, MS_OPEN);
  EXPECT_EQ(ActiveSlide(), tzStringLowerHash("Normal"));
  m_Ticker->CloseMessenger();
  EXPECT_EQ(m_Ticker->m_curState, MS_CLOSING);
  EXPECT_EQ(ActiveSlide(), tzStringLowerHash("Outro"));
  // The closing slide has to start from its beginning, or a second close would show it already
  // played out.
  EXPECT_FLOAT_EQ(m_Ticker->m_pFEPresentation->m_pActiveSlide->m_fCurrentTime, 0.0f);
  EXPECT_TRUE(m_Ticker->IsMessengerOpen()) << "visible while it slides out";
  Run(0.34f);
  EXPECT_EQ(m_Ticker->m_curState, MS_CLOSED);
  EXPECT_FALSE(m_Ticker->IsMessengerOpen());
  m_Ticker->OpenMessengerNow();
  EXPECT_EQ(m_Ticker->m_curState, MS_OPEN);
  EXPECT_TRUE(m_Ticker->IsMessengerOpen());
}

#if TZ_RELEASE
TEST_F(LessonTickerTest, AMessageByIdAndTheForcedOpening) {
  m_Ticker->SetDisplayMessage("POPUP_RETRY");
  EXPECT_EQ(Wide(m_Ticker->m_displayMessage), u"Retry");
  m_Ticker->SetDisplayMessage("NO_SUCH_STRING_ID");
  EXPECT_EQ(Wide(m_Ticker->m_displayMessage), u"missing loc string");
  EXPECT_TRUE(m_Ticker->m_messageDisplaying);

  ASSERT_EQ(m_Ticker->m_curState, MS_CLOSED);
  m_Ticker->ForceMessengerVisibleNow();
  EXPECT_EQ(m_Ticker->m_curState, MS_OPEN);
  EXPECT_TRUE(m_Ticker->IsMessengerOpen());
  EXPECT_EQ(ActiveSlide(), tzStringLowerHash("Normal")) << "no opening slide";
  // Longer than the 0.34 s in which an opening or closing slide plays out, so a transition left
  // running would have changed the state by now.
  Run(0.5f);
  EXPECT_EQ(m_Ticker->m_curState, MS_OPEN) << "and it stays open";
}
#endif

TEST_F(LessonTickerTest, ScrollingEnabledTwiceKeepsOneScrollTextOnTheActiveSlidesText) {
  m_Ticker->EnableScrolling(true);
  FEScrollText* first = m_Ticker->m_scrollText;
  ASSERT_NE(first, nullptr);
  // Looked up before the messenger opens, as opening changes the active slide and with it the text
  // that should be bound.
  TLTextInstance* active = FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_Ticker->m_pFEPresentation->m_pActiveSlide,
                                                                     "Layer", "Group", "Text");
  EXPECT_EQ(first->m_controlText, active);
  EXPECT_EQ(first->m_width, glGetScreenInfo()->ScreenWidth);
  m_Ticker->OpenMessengerNow();
  // Enabling again while a scroll text exists keeps the object and only points it at the text of
  // the slide now active. Without this, the scroll would go on moving the old slide's text.
  m_Ticker->EnableScrolling(true);
  EXPECT_EQ(m_Ticker->m_scrollText, first) << "one scroll text";
  EXPECT_EQ(first->m_controlText, Text("Normal")) << "rebound to the active slide's text";

  // A scrolling message never calls back; it repeats until closed.
  m_Ticker->SetMessageFinishedCB(&Count);
  m_Ticker->SetDisplayMessage(W("Scroll"));
  // A text narrower than the band crosses it in under 2 * 3.5 = 7 s, so 12 s hold at least one
  // full crossing at which a callback could have come.
  Run(12.0f, 0.05f);
  EXPECT_EQ(g_calls, 0);
  m_Ticker->EnableScrolling(false);
  EXPECT_EQ(m_Ticker->m_scrollText, nullptr);
}

// ---- the front end's ticker ------------------------------------------------------------------------

class TickerTest : public PopupTest {
protected:
  void SetUp() override {
    PopupTest::SetUp();
    g_calls = 0;
    m_Ticker = PushAndLoad(new ScrollingTickerScene(), "art/fe/ticker.fen");
    ASSERT_NE(m_Ticker, nullptr);
  }
  void Run(f32 seconds, f32 dt = 0.01f) {
    for (f32 t = 0.0f; t < seconds - 1e-4f; t += dt) Frame(dt);
  }
  void ExpectOpenPose() const {
    EXPECT_NEAR(m_Ticker->m_leftBall->GetPosition().x, m_Ticker->m_leftBallOpenPos.x, 0.01f);
    EXPECT_NEAR(m_Ticker->m_rightBall->GetPosition().x, m_Ticker->m_rightBallOpenPos.x, 0.01f);
    // The open balls are compared with the closed scale on purpose: they reach it in the first
    // growth, and the spring then changes only their positions.
    EXPECT_NEAR(m_Ticker->m_leftBall->GetScale().x, m_Ticker->m_ballClosedScale.x, 0.01f);
  }

  ScrollingTickerScene* m_Ticker = nullptr;
};

TEST_F(TickerTest, CreatedClosedAndInvisibleWithTheScrollBetweenTheBalls) {
  EXPECT_FALSE(m_Ticker->IsMessengerOpen());
  EXPECT_FALSE(m_Ticker->m_active);
  EXPECT_LT(m_Ticker->m_leftBallOpenPos.x, m_Ticker->m_leftBallClosedPos.x) << "the balls spring apart";
  ASSERT_NE(m_Ticker->m_textScroller, nullptr);
  // The band is the distance between the open balls, cut to whole units.
  EXPECT_EQ(m_Ticker->m_textScroller->m_width,
            s32(m_Ticker->m_rightBallOpenPos.x - m_Ticker->m_leftBallOpenPos.x));
  EXPECT_EQ(m_Ticker->m_textScroller->m_controlText, m_Ticker->m_textBox);
  // Closed, the balls and the back rectangle are scaled to nothing, and the opening grows them
  // from there.
  EXPECT_FLOAT_EQ(m_Ticker->m_leftBall->GetScale().x, 0.0f);
  EXPECT_FLOAT_EQ(m_Ticker->m_backRectangle->GetScale().x, 0.0f);
}

TEST_F(TickerTest, OpensInAQuickGrowthThenAnElasticSpring) {
  m_Ticker->OpenMessenger();
  EXPECT_TRUE(m_Ticker->IsMessengerOpen());
  // Just past the 0.15 s growth, so the balls have their full size while the spring has barely
  // begun to part them.
  Run(0.16f);
  EXPECT_NEAR(m_Ticker->m_leftBall->GetScale().x, m_Ticker->m_ballClosedScale.x, 0.01f) << "grown in 0.15 s";
  const f32 apart = m_Ticker->m_leftBallClosedPos.x - m_Ticker->m_leftBallOpenPos.x;
  EXPECT_LT(m_Ticker->m_leftBallClosedPos.x - m_Ticker->m_leftBall->GetPosition().x, apart / 2.0f) << "still together";
  EXPECT_FALSE(m_Ticker->m_active);
  // The time is now 1.06 s, and the opening needs 0.15 + 1 = 1.15 s. The next run brings it to
  // 1.21 s, past the end, when the ticker becomes active.
  Run(0.9f);
  EXPECT_FALSE(m_Ticker->m_active) << "the spring runs a second";
  Run(0.15f);
  EXPECT_TRUE(m_Ticker->m_active);
  ExpectOpenPose();
  EXPECT_NEAR(m_Ticker->m_backRectangle->GetScale().x, m_Ticker->m_grayOpenScale.x, 0.01f);
}

TEST_F(TickerTest, ClosesInAShrinkThenTheTailOfAnElasticFall) {
  m_Ticker->OpenMessengerNow();
  EXPECT_TRUE(m_Ticker->m_active);
  EXPECT_TRUE(m_Ticker->m_textBox->IsVisible());
  ExpectOpenPose();
  m_Ticker->CloseMessenger();
  // The ticker stops being active and hides its text at once, before any closing tween has run.
  // Only the balls and the rectangle are animated away.
  EXPECT_FALSE(m_Ticker->m_active);
  EXPECT_FALSE(m_Ticker->m_textBox->IsVisible());
  Run(0.11f);
  EXPECT_NEAR(m_Ticker->m_leftBall->GetPosition().x, m_Ticker->m_leftBallClosedPos.x, 0.01f) << "together in 0.1 s";
  EXPECT_TRUE(m_Ticker->IsMessengerOpen());
  // The fall starts 0.3 s into its 0.4 s curve: 0.1 s more.
  Run(0.12f);
  EXPECT_FALSE(m_Ticker->IsMessengerOpen());
  EXPECT_NEAR(m_Ticker->m_leftBall->GetScale().x, 0.0f, 0.01f);
}

TEST_F(TickerTest, OpeningWhileClosingFinishesTheCloseFirst) {
  m_Ticker->OpenMessengerNow();
  m_Ticker->CloseMessenger();
  Run(0.05f);
  // The close is half-way through its first 0.1 s. Its end would hide the ticker, so it has to be
  // run to completion before the opening tweens are added, or it would hide the ticker in the
  // middle of opening.
  m_Ticker->OpenMessenger();
  EXPECT_TRUE(m_Ticker->IsMessengerOpen());
  EXPECT_TRUE(m_Ticker->m_pFETweenManager.m_activeTweenList.GetHead() != nullptr);
  // Past the 1.15 s of a full opening, and well past the time at which a leftover closing tween
  // would have ended.
  Run(1.3f);
  EXPECT_TRUE(m_Ticker->IsMessengerOpen()) << "no closing tween left to hide it";
  EXPECT_TRUE(m_Ticker->m_active);
  ExpectOpenPose();
}

TEST_F(TickerTest, ClosingWhileOpeningFinishesTheOpenFirst) {
  m_Ticker->OpenMessenger();
  Run(0.5f);
  // A marker value. The end of the opening sets the message time back to 0, so finding 0 after the
  // close shows that this step ran and was not dropped with its tweens.
  m_Ticker->m_textScroller->m_msgTime = 2.0f;
  m_Ticker->CloseMessenger();
  EXPECT_FLOAT_EQ(m_Ticker->m_textScroller->m_msgTime, 0.0f) << "the open's end ran";
  EXPECT_FALSE(m_Ticker->m_active);
  Run(0.5f);
  EXPECT_FALSE(m_Ticker->IsMessengerOpen());
}

TEST_F(TickerTest, TheOpenTickerCallsBackEachTimeTheMessageHasScrolledOut) {
  m_Ticker->SetMessageFinishedCB(&Count);
  m_Ticker->SetDisplayMessage(W("Cup news"));
  m_Ticker->OpenMessengerNow();
  const s32 w = m_Ticker->m_textScroller->m_width;
  // The same crossing time as in the scroll text tests, worked out from this scene's own band. The
  // message is set before opening, so its width is already known here.
  const f32 leave = TEXT_TIME * f32(w + m_Ticker->m_textScroller->m_messageWidth) / f32(w);
  Run(leave - 0.05f);
  EXPECT_EQ(g_calls, 0);
  Run(0.1f);
  // At least one and not exactly one, because the callback comes on every update after the text
  // has left until a new message is set.
  EXPECT_GE(g_calls, 1);
  m_Ticker->CloseMessengerNow();
  const int calls = g_calls;
  // Had the scroll gone on after the close, each of these frames would have called back again,
  // since the message has already left the band.
  Run(0.5f);
  EXPECT_EQ(g_calls, calls) << "closed, the text stops";
  EXPECT_FALSE(m_Ticker->IsMessengerOpen());
}

TEST_F(TickerTest, TheOpenTickerMatchesTheReference) {
  Pads("0 0 -\n");
  m_Ticker->SetDisplayMessage(W("Live: Vantor 2 - 1 Belmo"));
  m_Ticker->OpenMessenger();
  // Open, and the text half-way across.
  for (int i = 0; i < 60 + 50; ++i) Drawn();
  ASSERT_TRUE(m_Ticker->m_active);
  ExpectPicture("ticker");
}

}  // namespace
