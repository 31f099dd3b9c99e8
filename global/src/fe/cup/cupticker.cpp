// The cup hub's news line.
#include "global/src/fe/cup/cupticker.h"

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/function.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/gl/glframe.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/scrolltext.h"

namespace {

// Feeds a scrolling text with one news message after another. SetTickerTextInstance creates the
// scroller on its first call and registers CreateNewMessage as the callback for a finished
// message, while Update moves the scroller on. CreateNewMessage walks mState through the kinds of
// news, passing over those that don't apply to the current mode and round, and leaves mState ready
// for the next call. The finished text stays in mMessageBuffer, so it can be shown again when the
// text instance changes.
GameInfoManager* TickerInfo() { return GameInfoManager::s_pInstance; }

bool TickerGorathCup(eGameModes mode) { return mode == GM_GORATH_CUP || mode == GM_SUPER_GORATH_CUP; }

// The tournament, two or more human teams, a league.
bool FriendsLeague(const GameInfoManager& info) {
  return info.IsInTournamentMode() && info.GetNumHumanTeams() >= 2 &&
         info.mCustomTournamentInfo.m_tournMode == TM_LEAGUE;
}

// A stored score as the ticker prints it: a forfeit keeps a negative score
// in the record, which reads as no goals.
s32 ShownGoals(s16 goals) { return goals < 0 ? 0 : goals; }

OverlayString ModeName(eGameModes mode) {
  // The range test guards the table lookup; a mode outside it gets a placeholder string instead.
  return OverlayLocString(mode >= 0 && mode < FE_NUM_MODE_NAMES ? ModeToStringName[mode] : tzStringLowerHash("NOT_YET_DEFINED"));
}

// The record of a game of a round: the Gorath cup's extra final game in its
// last round, else the schedule's.
BasicGameInfo* RoundGame(GameInfoManager& info, short round, unsigned short game) {
  if (round == GAMEINFO_ROUND_SUPER_TEAM) {
#if TZ_RELEASE
    return &info.mUserInfo.mGorathCupFinalRound;
#else
    return &info.mGorathFinalRoundGame;
#endif
  }
  return info.GetMatchupInfo(round, game);
}

}  // namespace

// Can be called again with another text instance: the scroller is kept, and the current message is
// shown again without moving mState on. A null text changes nothing.
void CupTickerManager::SetTickerTextInstance(TLTextInstance* text) {
  if (text == nullptr) return;
  if (mTicker != nullptr) {
    mTicker->ApplyNewTextInstancePointer(text, SCROLL_TEXT_BOX_WIDTH, SCROLL_TEXT_BOX_HEIGHT);
  } else {
    mTicker = new FEScrollText(text, 0, glGetScreenWidth() + CUP_TICKER_EXTRA_WIDTH);
    // The callback holds this manager's address, so the manager must stay where it is for as long
    // as the scroller can call back.
    mTicker->m_messageFinishedCB = FEScrollText::Callback(Bind<void>(MemFun(&CupTickerManager::CreateNewMessage), this));
    // Has to follow the creation of mTicker, since CreateNewMessage returns at once without one.
    CreateNewMessage();
  }
  mTicker->SetDisplayMessage(BasicString<unsigned short>(mMessageBuffer));
}

void CupTickerManager::Update(float dt) {
  if (mTicker != nullptr) mTicker->Update(dt);
}

void CupTickerManager::CreateNewMessage() {
  GameInfoManager* infoPtr = TickerInfo();
  if (mTicker == nullptr || infoPtr == nullptr) return;
  GameInfoManager& info = *infoPtr;
  const short round = info.GetCurrentRoundNumber();
  const eGameModes mode = info.mCurrentMode;
  OverlayString message;
  bool built = false;
  // Every kind is looked at once a pass; two passes always find one (the
  // information kind always speaks).
  for (int pass = 0; pass < 2 * NUM_TICKER_STATES && !built; ++pass) {
    // A finished cup alternates between two messages. The winner line sets mState to the previous
    // match and breaks out before the step at the loop's end, so the next call prints the last
    // round's results; that call does step on, which brings the winner line back.
    if (round == GAMEINFO_ROUND_FINISHED && mState != TICKER_STATE_PREVIOUS_MATCH) {
      mState = TICKER_STATE_PREVIOUS_MATCH;
      message = Format(OverlayLocString(LOC_TICKER_CUP_WINNER), ModeName(mode), OverlayTeamName(info.FindWinningTeam()));
      built = true;
      break;
    }
    if (mState == TICKER_STATE_INFO) {
      message = OverlayLocString(tzStringLowerHash(info.mDoingKnockout ? "CUPHUB_TICKER_KNOCKOUT" : "CUPHUB_TICKER_LEAGUE"));
      built = true;
    }
    if (mState == TICKER_STATE_CUSTOM_TIES) {
      if (FriendsLeague(info)) {
        message = OverlayLocString(LOC_TICKER_TIE_RULE);
        built = true;
      } else {
        // Changing mState here takes effect in the same pass, because the later tests read it
        // again; their order therefore matters. Outside a friends' league this jumps over the
        // goals list straight to the next match.
        mState = TICKER_STATE_NEXT_MATCH;
      }
    }
    if (mState == TICKER_STATE_CUSTOM_POINTS) {
      // Before the first game there are no goals to rank, so the list is passed over.
      const bool start = round == 0 && info.mCurrentCup != nullptr && info.mCurrentCup->mGameNumber == 0;
      if (!FriendsLeague(info) || start) {
        mState = TICKER_STATE_NEXT_MATCH;
      } else {
        PlayerStats totals[GAMEINFO_MAX_CUP_TEAMS];
        eTeamID teams[GAMEINFO_MAX_CUP_TEAMS];
        int count = 0;
        const int playing = info.GetNumPlayingTeams();
        for (int i = 0; i < playing && i < GAMEINFO_MAX_CUP_TEAMS; ++i) {
          const TeamStats stats = info.GetTeamStatsByIndex(static_cast<unsigned short>(i));
          // Keeps the index within the bits tested by the shift below: team 3 tests mask 8, while
          // a negative index would make the shift undefined.
          if (stats.mTeamIndex < 0 || stats.mTeamIndex >= 16) continue;
          if ((info.mCurrentCup->mHumanTeams & (1u << unsigned(stats.mTeamIndex))) == 0) continue;
          // totals and teams are filled in step, so one index serves both, and count can end up
          // below the number of playing teams because computer teams are left out.
          totals[count] = stats.mPlayerTotalStats;
          teams[count] = stats.mTeamIndex;
          ++count;
        }
        int order[GAMEINFO_MAX_CUP_TEAMS] = {};
        StatsTracker::GetSortedStats(totals, count, order, count, STATS_GOALS_FOR, SORT_DESCENDING);
        for (int k = 0; k < count; ++k) {
          // order holds positions in totals, not team ids. With goals of 4, 9 and 6 it reads 1, 2,
          // 0, and the first entry takes the opening pattern while the others take the follow-on
          // one.
          const int i = order[k];
          message.AppendInPlace(Format(OverlayLocString(k == 0 ? LOC_TICKER_GOALS_FIRST : LOC_TICKER_GOALS_LATER),
                                       OverlayTeamName(teams[i]), OverlayNumber(totals[i].mNumGoalsFor)));
        }
        built = true;
      }
    }
    if (mState == TICKER_STATE_NEXT_MATCH) {
      if (round == GAMEINFO_ROUND_FINISHED) {
        mState = TICKER_STATE_QUALIFY;
      } else {
        message = Format(OverlayLocString(tzStringLowerHash("CUPHUB_TICKER_NEXT_MATCH")), OverlayTeamName(info.GetTeam(0)),
                         OverlayTeamName(info.GetTeam(1)));
        built = true;
      }
    }
    if (mState == TICKER_STATE_QUALIFY) {
      const bool flower = info.IsUserQualified(GM_FLOWER_CUP);
      const bool star = info.IsUserQualified(GM_STAR_CUP);
      const bool gorath = info.IsUserQualified(GM_GORATH_CUP);
      // The closed next cup takes precedence over the Gorath messages. In the Flower Cup with the
      // Star Cup still closed this branch speaks; once both are open but Gorath is not, the next
      // one does.
      if ((mode == GM_MUSHROOM_CUP && !flower) || (mode == GM_FLOWER_CUP && !star)) {
        message = OverlayLocString(LOC_TICKER_NEXT_CUP_CLOSED);
        built = true;
      } else if (flower && star && !gorath && info.IsInCupMode()) {
        message = OverlayLocString(tzStringLowerHash("GORATH_LOCKED"));
        built = true;
      } else if (TickerGorathCup(mode) && !info.mDoingKnockout) {
        message = OverlayLocString(LOC_TICKER_GORATH_LEAGUE);
        built = true;
      } else {
        mState = TICKER_STATE_PREVIOUS_MATCH;
      }
    }
    if (mState == TICKER_STATE_PREVIOUS_MATCH) {
      if (round == info.GetFirstRoundNumber()) {
        // Nothing yet: the step below starts the cycle again with the
        // information.
      } else {
        const short previous = info.GetPreviousRoundNumber(GAMEINFO_ROUND_CURRENT);
        const unsigned short games = info.GetNumGamesPerRound(previous);
        for (unsigned short g = 0; g < games; ++g) {
          const BasicGameInfo* game = RoundGame(info, previous, g);
          if (game == nullptr) continue;
          // Compares the stored scores, not the shown ones, so a forfeit still decides the winner:
          // scores of -1 and 0 make side 1 the winner although both print as 0. Equal scores also
          // pick side 1.
          const int winner = game->mFinalScore[1] >= game->mFinalScore[0] ? 1 : 0;
          const int loser = 1 - winner;
          message.AppendInPlace(Format(OverlayLocString(g == 0 ? LOC_TICKER_RESULTS_FIRST : LOC_TICKER_RESULTS_LATER),
                                       OverlayTeamName(game->mTeamIndex[winner]), OverlayTeamName(game->mTeamIndex[loser]),
                                       OverlayNumber(ShownGoals(game->mFinalScore[winner])), OverlayNumber(ShownGoals(game->mFinalScore[loser]))));
        }
        built = true;
      }
    }
    // Runs after a message was built as well, so the next call starts with the following kind
    // instead of repeating this one.
    mState = static_cast<eCupTickerState>((mState + 1) % NUM_TICKER_STATES);
  }
  OverlayCopyText(mMessageBuffer, CUP_TICKER_MESSAGE_LENGTH, message);
  mTicker->SetDisplayMessage(BasicString<unsigned short>(mMessageBuffer));
}
