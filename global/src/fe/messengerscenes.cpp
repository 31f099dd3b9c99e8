// The two messenger scenes: the lesson ticker over a match and the front
// end's ticker.
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/gl/glframe.h"
#include "global/src/fe/messenger.h"
#include "global/src/fe/scrolltext.h"

namespace {

// Drives two message displays behind one interface. The lesson ticker steps through opening, open,
// closing and closed: the animated calls start an authored slide, and Update finishes the move
// once that slide has ended. The front end's ticker is moved in code: chains of tweens call back
// into ApplySize and ApplyScale, and the last tween of a chain reports through tickerOpened or
// tickerClosed. Both count as open while visible, so a closing animation still counts as open. The
// front end's ticker takes text once SceneCreated has made its scroller.
constexpr const char* kMessengerIntro = "Intro";
constexpr const char* kMessengerNormal = "Normal";
constexpr const char* kMessengerOutro = "Outro";
constexpr const char* kMessengerLayer = "Layer";
constexpr const char* kMessengerGroup = "Group";
constexpr const char* kMessengerText = "Text";

// The same instance names are looked up on both slides: the closed slide gives one end of the
// movement, the open slide gives the other end and the instances that are really moved.
constexpr const char* kTickerClosed = "closed";
constexpr const char* kTickerOpen = "open";
constexpr const char* kTickerLayer = "Layer";
constexpr const char* kTickerLeftBall = "ticker_ball_left";
constexpr const char* kTickerRightBall = "ticker_ball_right";
constexpr const char* kTickerBar = "Rectangle";
constexpr const char* kTickerText = "Text";

// True once the active slide has played through: with a start of 1.0 and a duration of 0.5 that is
// from time 1.5 on. Without a presentation or an active slide it is false, so an opening or
// closing state then stays as it is.
bool SlideAtEnd(const FEPresentation* presentation) {
  const TLSlide* slide = presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
  return slide != nullptr && slide->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration;
}

}  // namespace

// ---- the lesson ticker ----------------------------------------------------------------------------

KSBMessengerScene::KSBMessengerScene() : BaseOverlayHandler(POSITION_BOTTOM, MESSENGER_VISIBILITY_MASK) {}

KSBMessengerScene::~KSBMessengerScene() { delete m_scrollText; }

void KSBMessengerScene::SceneCreated() { CloseMessengerNow(); }

// Starts the slide from time 0, since one left at its end by an earlier showing could satisfy
// SlideAtEnd at once. The update by zero seconds poses the slide without moving its time on.
void KSBMessengerScene::ActivateSlide(const char* name) {
  if (m_pFEPresentation == nullptr) return;
  m_pFEPresentation->SetActiveSlide(name);
  TLSlide* slide = m_pFEPresentation->m_pActiveSlide;
  if (slide == nullptr) return;
  slide->m_fCurrentTime = 0.0f;
  slide->Update(0.0f);
}

void KSBMessengerScene::OpenMessenger() {
  SetVisible(true);
  ActivateSlide(kMessengerIntro);
  m_curState = MS_OPENING;
}

// Also the last step of the animated opening, reached from Update when the intro slide is over.
void KSBMessengerScene::OpenMessengerNow() {
  SetVisible(true);
  if (m_pFEPresentation != nullptr) m_pFEPresentation->SetActiveSlide(kMessengerNormal);
  m_curState = MS_OPEN;
}

// The scene stays visible while the outro plays; hiding is left to CloseMessengerNow, which Update
// calls at the slide's end.
void KSBMessengerScene::CloseMessenger() {
  ActivateSlide(kMessengerOutro);
  m_curState = MS_CLOSING;
}

void KSBMessengerScene::CloseMessengerNow() {
  SetVisible(false);
  m_curState = MS_CLOSED;
}

void KSBMessengerScene::SetDisplayMessage(const BasicString<unsigned short>& message) {
  // A new message restarts the display time, even when the one before it has not finished.
  m_messageDisplaying = true;
  m_messageDisplayTime = 0.0f;
  const unsigned short* text = message.c_str();
  s32 n = 0;
  // Stops one short of the array so the terminator fits: at most 254 characters are kept, and the
  // terminator then lands at index 254.
  for (; n < MESSENGER_MESSAGE_LENGTH - 1 && text[n] != 0; ++n) m_displayMessage[n] = text[n];
  m_displayMessage[n] = 0;
  // All three slides have their own text instance, so each gets the message; otherwise the text
  // would change when Update moves from the intro to the normal slide.
  for (const char* slide : {kMessengerNormal, kMessengerIntro, kMessengerOutro}) {
    TLTextInstance* t = FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation, slide, kMessengerLayer,
                                                                  kMessengerGroup, kMessengerText);
    if (t != nullptr) t->SetString(m_displayMessage);
  }
  // The scroller is handed the whole message, not the shortened copy.
  if (m_scrollText != nullptr) m_scrollText->SetDisplayMessage(message);
}

void KSBMessengerScene::SetMessageFinishedCB(const Callback& callback) { m_messageFinishedCB = callback; }

void KSBMessengerScene::EnableScrolling(bool on) {
  if (!on) {
    delete m_scrollText;
    // A null scroller is what lets Update time the message again, so the pointer must be cleared
    // along with the delete.
    m_scrollText = nullptr;
    return;
  }
  TLTextInstance* text = nullptr;
  if (m_pFEPresentation != nullptr && m_pFEPresentation->m_pActiveSlide != nullptr) {
    // Looked up on the slide active at this moment. After a change of slide, another call with
    // true is what points the scroller at the new slide's text.
    text = FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation->m_pActiveSlide, kMessengerLayer,
                                                     kMessengerGroup, kMessengerText);
  }
  if (m_scrollText == nullptr) {
    const gl_ScreenInfo* screen = glGetScreenInfo();
    m_scrollText = new FEScrollText(text, 0, screen != nullptr ? screen->ScreenWidth : 0);
  } else {
    m_scrollText->ApplyNewTextInstancePointer(text, SCROLL_TEXT_BOX_WIDTH, SCROLL_TEXT_BOX_HEIGHT);
  }
}

void KSBMessengerScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (m_messageDisplaying) {
    m_messageDisplayTime += dt;
    // While a scroller exists the timed finish is held back, but the time keeps counting. With no
    // callback set the message also stays pending, so one set after five seconds runs on the next
    // update.
    if (m_messageDisplayTime > MESSAGE_DISPLAY_TIME && m_scrollText == nullptr && !m_messageFinishedCB.IsEmpty()) {
      // Cleared before the call, because the callback may set the next message, which raises the
      // flag again; clearing it afterwards would lose that message's finish.
      m_messageDisplaying = false;
      m_messageFinishedCB();
    }
  }
  if (m_scrollText != nullptr) m_scrollText->Update(dt);
  if (m_curState == MS_OPENING && SlideAtEnd(m_pFEPresentation)) {
    OpenMessengerNow();
  } else if (m_curState == MS_CLOSING && SlideAtEnd(m_pFEPresentation)) {
    CloseMessengerNow();
  }
}

// ---- the front end's ticker -------------------------------------------------------------------------

ScrollingTickerScene::~ScrollingTickerScene() { delete m_textScroller; }

void ScrollingTickerScene::ShowText(bool on) {
  if (m_textBox != nullptr) m_textBox->m_bVisible = on ? 1 : 0;
}

void ScrollingTickerScene::SceneCreated() {
  using Find = FEFinder<TLInstance, TLAT_IMAGE>;
  // The closed slide is read for its poses alone; its instances are not kept. The right ball's
  // scale serves for both balls.
  TLInstance* left = Find::Find(m_pFEPresentation, kTickerClosed, kTickerLayer, kTickerLeftBall);
  TLInstance* right = Find::Find(m_pFEPresentation, kTickerClosed, kTickerLayer, kTickerRightBall);
  TLInstance* bar = Find::Find(m_pFEPresentation, kTickerClosed, kTickerLayer, kTickerBar);
  if (left != nullptr) m_leftBallClosedPos = left->GetPosition();
  if (right != nullptr) {
    m_rightBallClosedPos = right->GetPosition();
    m_ballClosedScale = right->GetScale();
  }
  if (bar != nullptr) m_grayClosedScale = bar->GetScale();

  if (m_pFEPresentation != nullptr) m_pFEPresentation->SetActiveSlide(kTickerOpen);
  m_textBox = FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation, kTickerOpen, kTickerLayer, kTickerText);
  m_leftBall = Find::Find(m_pFEPresentation, kTickerOpen, kTickerLayer, kTickerLeftBall);
  m_rightBall = Find::Find(m_pFEPresentation, kTickerOpen, kTickerLayer, kTickerRightBall);
  m_backRectangle = Find::Find(m_pFEPresentation, kTickerOpen, kTickerLayer, kTickerBar);
  // The open poses have to be read before ApplySize below moves these same instances, or the open
  // end would be recorded as the closed one.
  if (m_leftBall != nullptr) m_leftBallOpenPos = m_leftBall->GetPosition();
  if (m_rightBall != nullptr) m_rightBallOpenPos = m_rightBall->GetPosition();
  if (m_backRectangle != nullptr) m_grayOpenScale = m_backRectangle->GetScale();

  ApplySize(0.0f);
  ApplyScale(0.0f);
  ShowText(false);
  delete m_textScroller;
  // The scrolling width is the gap between the open balls: with the left at -200 and the right at
  // 200 it is 400.
  m_textScroller = new FEScrollText(m_textBox, 0, static_cast<int>(m_rightBallOpenPos.x - m_leftBallOpenPos.x));
  // Hands over a callback that was set before the scroller existed.
  m_textScroller->m_messageFinishedCB = m_cbFunc;
  SetVisible(false);
}

// Blends from closed (0) to open (1) in a straight line. Values beyond that range are not clamped,
// so an elastic tween can overshoot: from 0 to 100, a w of 1.1 puts a ball at 110. Both balls take
// the left ball's closed height, which keeps them level.
void ScrollingTickerScene::ApplySize(f32 w) {
  if (m_leftBall != nullptr) {
    m_leftBall->SetAssetPosition(m_leftBallClosedPos.x + w * (m_leftBallOpenPos.x - m_leftBallClosedPos.x),
                                 m_leftBallClosedPos.y, 0.0f);
  }
  if (m_rightBall != nullptr) {
    m_rightBall->SetAssetPosition(m_rightBallClosedPos.x + w * (m_rightBallOpenPos.x - m_rightBallClosedPos.x),
                                  m_leftBallClosedPos.y, 0.0f);
  }
  if (m_backRectangle != nullptr) {
    m_backRectangle->SetAssetScale(m_grayClosedScale.x + w * (m_grayOpenScale.x - m_grayClosedScale.x),
                                   m_grayOpenScale.y, 1.0f);
  }
}

// Scales from the closed sizes, so 0 makes everything vanish and 1 gives the closed look. The
// bar's scale is written by ApplySize too, and the later call wins.
void ScrollingTickerScene::ApplyScale(f32 s) {
  const feVector3& b = m_ballClosedScale;
  if (m_leftBall != nullptr) m_leftBall->SetAssetScale(b.x * s, b.y * s, b.z * s);
  if (m_rightBall != nullptr) m_rightBall->SetAssetScale(b.x * s, b.y * s, b.z * s);
  const feVector3& g = m_grayClosedScale;
  if (m_backRectangle != nullptr) m_backRectangle->SetAssetScale(g.x * s, g.y * s, g.z * s);
}

// The object must have been stored as a ScrollingTickerScene pointer, as the tweens below do with
// this. The class has two bases, so a pointer to one of them could hold another address and would
// not survive the trip through void*.
void ScrollingTickerScene::setSizeTweenCallback(void* object, float* values) {
  static_cast<ScrollingTickerScene*>(object)->ApplySize(values[0]);
}

void ScrollingTickerScene::setScaleTweenCallback(void* object, float* values) {
  static_cast<ScrollingTickerScene*>(object)->ApplyScale(values[0]);
}

void ScrollingTickerScene::tickerOpened(void* object) {
  auto* scene = static_cast<ScrollingTickerScene*>(object);
  // From here on Update advances the scroller, whose message time starts again at zero.
  scene->m_active = true;
  if (scene->m_textScroller != nullptr) scene->m_textScroller->m_msgTime = 0.0f;
}

void ScrollingTickerScene::tickerClosed(void* object) { static_cast<ScrollingTickerScene*>(object)->SetVisible(false); }

void ScrollingTickerScene::OpenMessenger() {
  m_pFETweenManager.clearTweens();
  // The first tween changes scales alone, so the balls must already be at their closed positions
  // when it starts.
  ApplySize(0.0f);
  ApplyScale(0.0f);
  ShowText(false);
  const f32 from = 0.0f;
  const f32 to = 1.0f;
  FETweener* scale = m_pFETweenManager.createTween(&from, &to, TICKER_OPEN_SCALE_TIME, 0.0f, 1, TweenFunctions::linear,
                                                   this, &setScaleTweenCallback);
  FETweener* size = m_pFETweenManager.createTween(&from, &to, TICKER_OPEN_SIZE_TIME, 0.0f, 1,
                                                  TweenFunctions::easeoutelastic, this, &setSizeTweenCallback);
  // Set on the size tween because it ends the chain: 0.15 seconds of growing, then 1 second of
  // springing apart.
  size->setDoneCallFunc(&tickerOpened, this);
  scale->setNextTween(size);
  m_pFETweenManager.startTween(scale);
  // Visible from the start, so IsMessengerOpen is already true during the animation.
  SetVisible(true);
}

void ScrollingTickerScene::OpenMessengerNow() {
  m_pFETweenManager.clearTweens();
  ApplySize(1.0f);
  ApplyScale(1.0f);
  ShowText(true);
  SetVisible(true);
  m_active = true;
  if (m_textScroller != nullptr) m_textScroller->m_msgTime = 0.0f;
}

void ScrollingTickerScene::CloseMessenger() {
  // Drops an opening that is still running, which would otherwise write to the same balls and bar
  // as the closing tweens.
  m_pFETweenManager.clearTweensOnObj(this);
  const f32 from = 1.0f;
  const f32 to = 0.0f;
  FETweener* size = m_pFETweenManager.createTween(&from, &to, TICKER_CLOSE_SIZE_TIME, 0.0f, 1, TweenFunctions::linear,
                                                  this, &setSizeTweenCallback);
  FETweener* scale = m_pFETweenManager.createTween(&from, &to, TICKER_CLOSE_SCALE_TIME, TICKER_CLOSE_SCALE_DELAY, 1,
                                                   TweenFunctions::easeinelastic, this, &setScaleTweenCallback);
  // Hiding waits for the end of the chain, since hiding now would cut off the closing animation.
  scale->setDoneCallFunc(&tickerClosed, this);
  size->setNextTween(scale);
  m_pFETweenManager.startTween(size);
  ShowText(false);
  // Stops the scroller at once, before the balls have come together.
  m_active = false;
}

void ScrollingTickerScene::CloseMessengerNow() {
  m_pFETweenManager.clearTweensOnObj(this);
  ApplySize(0.0f);
  ApplyScale(0.0f);
  ShowText(false);
  m_active = false;
  SetVisible(false);
}

// Without a scroller the message is dropped, so it has to be set after SceneCreated.
void ScrollingTickerScene::SetDisplayMessage(const BasicString<unsigned short>& message) {
  if (m_textScroller != nullptr) m_textScroller->SetDisplayMessage(message);
}

void ScrollingTickerScene::SetMessageFinishedCB(const Callback& callback) {
  // Kept here as well, so that SceneCreated can pass it to a scroller made later.
  m_cbFunc = callback;
  if (m_textScroller != nullptr) m_textScroller->m_messageFinishedCB = callback;
}

void ScrollingTickerScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  // Tweens go first, so a chain that ends in this update can let the scroller start in the same
  // frame.
  m_pFETweenManager.Update(dt);
  if (m_active && m_textScroller != nullptr) m_textScroller->Update(dt);
}
