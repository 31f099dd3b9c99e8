// The messengers: two scenes that show a one-line message, opening with an
// animation, showing or scrolling the text and closing again, both driven
// through FEIMessenger; and the in-match scheduler that queues news items as
// the match time passes and hands them to a messenger one at a time.
//
// KSBMessengerScene is the lesson ticker over a match (three authored
// slides: "Intro", "Normal", "Outro"); ScrollingTickerScene is the front
// end's ticker, opened and closed in code by tweens (two balls springing
// apart with a bar stretching between them).
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/function.h"
#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/fetween.h"
#include "global/src/fe/overlay/baseoverlayhandler.h"

class FEScrollText;
class TLTextInstance;

// ---- the interface -----------------------------------------------------------------------

class FEIMessenger {
public:
  using Callback = Function<void (*)()>;
  virtual ~FEIMessenger() = default;
  virtual void OpenMessenger() = 0;
  virtual void OpenMessengerNow() = 0;
  virtual void SetDisplayMessage(const BasicString<unsigned short>& message) = 0;
  virtual void SetMessageFinishedCB(const Callback& callback) = 0;
  virtual void CloseMessenger() = 0;
  virtual void CloseMessengerNow() = 0;
  virtual bool IsMessengerOpen() const = 0;
};

enum eMessengerState : s32 { MS_INVALID = -1, MS_OPENING = 0, MS_OPEN = 1, MS_CLOSING = 2, MS_CLOSED = 3,
                             MS_NUMSTATES = 4 };

// ---- the lesson ticker --------------------------------------------------------------------

// Seconds a still message shows before the finished callback.
constexpr f32 MESSAGE_DISPLAY_TIME = 3.0f;
// The messenger's own copy of its message, with the terminator.
constexpr s32 MESSENGER_MESSAGE_LENGTH = 255;
// The messenger's visibility mask: match play.
constexpr u32 MESSENGER_VISIBILITY_MASK = 2;

class KSBMessengerScene : public FEIMessenger, public BaseOverlayHandler {
public:
  KSBMessengerScene();
  ~KSBMessengerScene() override;

  void SceneCreated() override;
  void Update(float dt) override;

  void OpenMessenger() override;
  void OpenMessengerNow() override;
  void SetDisplayMessage(const BasicString<unsigned short>& message) override;
  void SetMessageFinishedCB(const Callback& callback) override;
  void CloseMessenger() override;
  void CloseMessengerNow() override;
  bool IsMessengerOpen() const override { return m_bVisible; }
#if TZ_RELEASE
  // The localised string whose id is the lower-case hash of `id` ("missing
  // loc string" when the table lacks it).
  void SetDisplayMessage(const char* id);
  // Shown at once, open, on its "Normal" slide, without the opening slide.
  void ForceMessengerVisibleNow();
#endif

  // Scrolls the text of the active slide (true), or stops scrolling and
  // forgets the scroll text (false).
  void EnableScrolling(bool on);

  Callback m_messageFinishedCB;
  eMessengerState m_curState = MS_INVALID;
  f32 m_messageDisplayTime = 0.0f;
  bool m_messageDisplaying = false;
  unsigned short m_displayMessage[MESSENGER_MESSAGE_LENGTH] = {};
  FEScrollText* m_scrollText = nullptr;

private:
  void ActivateSlide(const char* name);
};

// ---- the front end's ticker -------------------------------------------------------------------

// The ticker's tweens.
constexpr f32 TICKER_OPEN_SCALE_TIME = 0.15f;
constexpr f32 TICKER_OPEN_SIZE_TIME = 1.0f;
constexpr f32 TICKER_CLOSE_SIZE_TIME = 0.1f;
constexpr f32 TICKER_CLOSE_SCALE_TIME = 0.4f;
constexpr f32 TICKER_CLOSE_SCALE_DELAY = -0.3f;

class ScrollingTickerScene : public FEIMessenger, public BaseSceneHandler {
public:
  ScrollingTickerScene() = default;
  ~ScrollingTickerScene() override;

  void SceneCreated() override;
  void Update(float dt) override;

  void OpenMessenger() override;
  void OpenMessengerNow() override;
  void SetDisplayMessage(const BasicString<unsigned short>& message) override;
  void SetMessageFinishedCB(const Callback& callback) override;
  void CloseMessenger() override;
  void CloseMessengerNow() override;
  bool IsMessengerOpen() const override { return m_bVisible; }

  // The tweens' targets and the chains' ends; the object is the scene.
  static void setSizeTweenCallback(void* object, float* values);
  static void setScaleTweenCallback(void* object, float* values);
  static void tickerOpened(void* object);
  static void tickerClosed(void* object);

  // The balls apart by w (0 closed, 1 open), the bar stretched with them.
  void ApplySize(f32 w);
  // Balls and bar grown by s from nothing to their closed scale.
  void ApplyScale(f32 s);

  bool m_active = false;
  feVector3 m_leftBallClosedPos = {};
  feVector3 m_rightBallClosedPos = {};
  feVector3 m_leftBallOpenPos = {};
  feVector3 m_rightBallOpenPos = {};
  feVector3 m_ballClosedScale = {};
  feVector3 m_grayClosedScale = {};
  feVector3 m_grayOpenScale = {};
  TLTextInstance* m_textBox = nullptr;
  TLInstance* m_leftBall = nullptr;
  TLInstance* m_rightBall = nullptr;
  TLInstance* m_backRectangle = nullptr;
  Callback m_cbFunc;
  FEScrollText* m_textScroller = nullptr;
  FETweenManager m_pFETweenManager;

private:
  void ShowText(bool on);
};

// ---- the in-match scheduler -------------------------------------------------------------------

enum eTimeStates : s32 { TS_INVALID = -1, TS_GAME_BEGINNING = 0, TS_GAME_EARLYMID = 1, TS_GAME_MIDLATE = 2,
                         TS_GAME_LATE = 3, TS_NUMTIMESTATES = 4 };

enum eInGameMessages : s32 {
  MSG_INVALID = -1,
  MSG_LIVESCOREUPDATE1 = 0,
  MSG_LIVESCOREUPDATE2 = 1,
  MSG_FINALSCOREUPDATE1 = 2,
  MSG_FINALSCOREUPDATE2 = 3,
  MSG_RANKCHANGE1 = 4,
  MSG_RANKCHANGE2 = 5,
  MSG_RANKCHANGE3 = 6,
  MSG_RANKCHANGE4 = 7,
  MSG_CUSTOMTOURNNEXTMATCHUP = 8,
  MSG_NUMMESSAGES = 9
};

// The normalised match time at which each time state begins.
extern const f32 TIMESTATE_TIMES[TS_NUMTIMESTATES];
// An item waits this long before it shows even while play runs.
constexpr f32 MESSENGER_MAX_WAIT = 25.0f;
// Other matches followed, at most.
constexpr s32 MESSENGER_MAX_WATCH_GAMES = 2;
// Rank-change items shown in a match, at most.
constexpr s32 MESSENGER_MAX_RANK_CHANGES = 2;

class FEInGameMessengerManager {
public:
  explicit FEInGameMessengerManager(FEIMessenger* messenger) : m_messenger(messenger) {}
  // Deletes the queued entries.
  ~FEInGameMessengerManager();
  FEInGameMessengerManager(const FEInGameMessengerManager&) = delete;
  FEInGameMessengerManager& operator=(const FEInGameMessengerManager&) = delete;

  // Queues the items of the state and makes it the current one.
  void EnterNewTimeState(eTimeStates state);
  // Once a frame: the time state, then the next item when play allows.
  void Update(float dt);

  FEIMessenger* m_messenger = nullptr;
  eTimeStates m_curTimeState = TS_INVALID;
  s32 m_numWatchGames = 0;
  BasicString<unsigned short> m_messageList[MSG_NUMMESSAGES];
  tzDLListContainer<eInGameMessages> m_messageQueue;
  f32 m_openFor = 0.0f;
  u8 m_isOpen = 0;
  u8 m_waitingToDisplay = 0;
  f32 m_waitedToDisplay = 0.0f;

private:
  void Queue(eInGameMessages item);
};
