// The in-match messenger's scheduler: news items by time state, shown one
// at a time when play allows.
#include "global/src/ai/ball.h"
#include "global/src/ai/matchclock.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/messenger.h"

// Update turns the normalized match clock into a time state, and entering a state queues the items
// that have text for it. The queue is then shown from the front, one item each time the messenger
// is closed and either the wait has run out or a goalie owns the ball. Each entry here is the
// clock value at which the state of that index begins, so the values must rise.
const f32 TIMESTATE_TIMES[TS_NUMTIMESTATES] = {0.0f, 0.3f, 0.6f, 0.85f};

FEInGameMessengerManager::~FEInGameMessengerManager() {
  while (!m_messageQueue.IsEmpty()) m_messageQueue.RemoveStart();
}

// The wait is timed from the first item put in an empty queue; items added behind it do not
// restart it.
void FEInGameMessengerManager::Queue(eInGameMessages item) {
  if (m_messageQueue.IsEmpty()) {
    m_waitingToDisplay = 1;
    m_waitedToDisplay = 0.0f;
  }
  m_messageQueue.AddEnd(item);
}

void FEInGameMessengerManager::EnterNewTimeState(eTimeStates state) {
  // A count above the items there are for watched matches is held to them.
  s32 watched = m_numWatchGames;
  if (watched > MESSENGER_MAX_WATCH_GAMES) watched = MESSENGER_MAX_WATCH_GAMES;
  switch (state) {
    case TS_GAME_EARLYMID:
      for (s32 i = 0; i < watched; ++i) {
        const auto item = static_cast<eInGameMessages>(MSG_LIVESCOREUPDATE1 + i);
        if (m_messageList[item].length() > 0) Queue(item);
      }
      break;
    case TS_GAME_MIDLATE:
      for (s32 i = 0; i < watched; ++i) {
        const auto item = static_cast<eInGameMessages>(MSG_FINALSCOREUPDATE1 + i);
        if (m_messageList[item].length() > 0) Queue(item);
      }
      break;
    case TS_GAME_LATE: {
      // The first two rank changes that have a text, once each.
      s32 shown = 0;
      for (s32 item = MSG_RANKCHANGE1; item <= MSG_RANKCHANGE4 && shown < MESSENGER_MAX_RANK_CHANGES; ++item) {
        // Items without text do not count towards the limit: with texts for changes 2, 3 and 4
        // only, 2 and 3 are queued.
        if (m_messageList[item].length() == 0) continue;
        Queue(static_cast<eInGameMessages>(item));
        ++shown;
      }
      GameInfoManager* info = GameInfoManager::s_pInstance;
      if (info != nullptr && info->mCurrentMode == GM_TOURNAMENT &&
          m_messageList[MSG_CUSTOMTOURNNEXTMATCHUP].length() > 0) {
        Queue(MSG_CUSTOMTOURNNEXTMATCHUP);
      }
      break;
    }
    default: break;
  }
  // Recording the state is what keeps Update from queuing the same items again on the next frame.
  m_curTimeState = state;
}

void FEInGameMessengerManager::Update(float dt) {
  if (m_waitingToDisplay != 0) m_waitedToDisplay += dt;

  const f32 t = GameClockNormalizedTime();
  // The search starts at the current state, so a clock that runs back never re-enters an earlier
  // one. From index 0, t = 0.65 passes 0.3 and 0.6 but not 0.85 and ends at 2; only that last
  // state is entered.
  s32 s = m_curTimeState;
  if (s < TS_GAME_BEGINNING) s = TS_GAME_BEGINNING;
  while (s + 1 < TS_NUMTIMESTATES && t >= TIMESTATE_TIMES[s + 1]) ++s;
  if (s != m_curTimeState) EnterNewTimeState(static_cast<eTimeStates>(s));

  if (m_messenger == nullptr || m_messageQueue.IsEmpty() || m_messenger->IsMessengerOpen()) return;
  const bool keeperHolds = g_pBall != nullptr && g_pBall->GetOwnerGoalie() != nullptr;
  if (m_waitedToDisplay > MESSENGER_MAX_WAIT || keeperHolds) {
    const eInGameMessages item = m_messageQueue.RemoveStart();
    m_messenger->SetDisplayMessage(m_messageList[item]);
    m_messenger->OpenMessenger();
    // Stops the wait without resetting it, so once it has run out, the items left in the queue
    // follow as soon as the messenger closes.
    m_waitingToDisplay = 0;
  }
}
