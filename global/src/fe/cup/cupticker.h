// The cup hub's news line: one scrolling text over a text instance of the
// hub's current view.  Each time a message has scrolled out the next one is
// built from the cup's state: the kind of cup, the tie rule and the goals of a
// league among friends, the next match, a qualification hint and the last
// round's results; once the cup is over, the winner and the final results.
#pragma once

#include "engine/global/src/core/types.h"

class FEScrollText;
class TLTextInstance;

// ---- constants -------------------------------------------------------------------

// Characters of a message with its terminator.
constexpr int CUP_TICKER_MESSAGE_LENGTH = 512;
// The band runs this much wider than the screen.
constexpr int CUP_TICKER_EXTRA_WIDTH = 50;
// The string ids known only by their hash.
constexpr u32 LOC_TICKER_TIE_RULE = 0xA81870D8u;
constexpr u32 LOC_TICKER_GOALS_FIRST = 0xD517194Du;
constexpr u32 LOC_TICKER_GOALS_LATER = 0x1DB17A6Du;
constexpr u32 LOC_TICKER_NEXT_CUP_CLOSED = 0x751FA62Fu;
constexpr u32 LOC_TICKER_GORATH_LEAGUE = 0x4B50DF6Au;
constexpr u32 LOC_TICKER_RESULTS_FIRST = 0x97372F0Fu;
constexpr u32 LOC_TICKER_RESULTS_LATER = 0x3E3B44CAu;
constexpr u32 LOC_TICKER_CUP_WINNER = 0x273CF730u;

// ---- enums -----------------------------------------------------------------------

enum eCupTickerState : s32 {
  TICKER_STATE_INFO = 0,
  TICKER_STATE_CUSTOM_TIES = 1,
  TICKER_STATE_CUSTOM_POINTS = 2,
  TICKER_STATE_NEXT_MATCH = 3,
  TICKER_STATE_QUALIFY = 4,
  TICKER_STATE_PREVIOUS_MATCH = 5,
  NUM_TICKER_STATES = 6
};

// ---- the ticker --------------------------------------------------------------------

class CupTickerManager {
public:
  CupTickerManager() = default;
  CupTickerManager(const CupTickerManager&) = delete;
  CupTickerManager& operator=(const CupTickerManager&) = delete;

  // Puts the scroll text over the text (creating it, with the first message,
  // on the first call) and gives it the current message again.
  void SetTickerTextInstance(TLTextInstance* text);
  // Builds the next message and hands it to the scroll text; nothing
  // without one.  Also the scroll text's callback when a message is out.
  void CreateNewMessage();
  // Moves the scroll text on by dt.
  void Update(float dt);

  // Owned; the hub deletes it.
  FEScrollText* mTicker = nullptr;
  eCupTickerState mState = TICKER_STATE_INFO;
  u16 mMessageBuffer[CUP_TICKER_MESSAGE_LENGTH] = {};
};
