/*
 * Keeps a tally of goals for the two sides, split between captain and sidekicks, and turns goal
 * events into a bar of three texts: a name, a time and a description. The constructor registers a
 * static handler; it passes goals to OnGoal, which settles who scored, and UpdateGoalInfo then
 * compares the tallies before and after to pick the wording. The title methods write over the same
 * texts with a final score, highlight or match-end line, taking scores from outside the tallies.
 * Formatted text goes through member buffers before it reaches the slide.
 */
#include "global/src/fe/overlay/goaloverlay.h"

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/fe/fepackage.h"
#include "sdk/os/os.h"
#include "global/src/ai/matchclock.h"
#include "global/src/ai/player.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"

namespace {

// The package's one slide, its layer and texts.
constexpr const char* kGoalSlide = "Slide1";
constexpr const char* kGoalLayer = "Layer";
constexpr const char* kGoalName = "Name";
constexpr const char* kGoalTime = "Time";
constexpr const char* kGoalDescription = "Description";

// The texts, by id hash.
constexpr u32 LOC_GOAL_TIME = 0x04E76F8Bu;          // "{0}:{1}": minutes, seconds
constexpr u32 LOC_GOAL_OVERTIME_TIME = 0x7244A05Fu;
constexpr u32 LOC_GOAL_OVERTIME = 0xAD90B5E0u;
constexpr u32 LOC_GOAL_SNIPER = 0x25801546u;
constexpr u32 LOC_GOAL_DOUBLE = 0x831AAC58u;
constexpr u32 LOC_GOAL_FIRST = 0x80675849u;
constexpr u32 LOC_GOAL_EQUALISER = 0x43AB49F3u;
constexpr u32 LOC_GOAL_LEAD = 0x78446837u;          // team
constexpr u32 LOC_GOAL_HAT_TRICK = 0xD8976F68u;     // team
constexpr u32 LOC_GOAL_CAPTAIN = 0x3DE2ABC1u;       // count, team
constexpr u32 LOC_GOAL_SIDEKICKS = 0x091F7BA8u;     // count, team
constexpr u32 LOC_GOAL_TITLE = 0x4543196Bu;         // winner, winner's score, loser's score
constexpr u32 LOC_GOAL_CUP_WON = 0x736E7F17u;       // team, trophy
constexpr u32 LOC_GOAL_MATCH_END = 0x09B4BC7Cu;     // winner, loser
#if TZ_RELEASE
constexpr u32 LOC_GOAL_CUP_WINNER = 0xB49CF8B5u;    // team
constexpr u32 LOC_GOAL_CUP_TROPHY = 0x4E704897u;    // trophy
#endif
constexpr const char* kGoalHighlightFirst = "HIGHLIGHTS1";
constexpr const char* kGoalHighlightNumbered = "HIGHLIGHTS2";   // number

// A captain's third goal of the match earns the hat-trick line.
constexpr s32 GOAL_HAT_TRICK_GOALS = 3;

// Null when there is no game info, so callers test the result before using it.
GameInfoManager* GoalInfo() { return GameInfoManager::s_pInstance; }

// Without game info the side has TEAM_INVALID, which is still passed on to the name lookups.
eTeamID GoalTeamOfSide(int side) { return GoalInfo() != nullptr ? GoalInfo()->GetTeam(short(side)) : TEAM_INVALID; }

// The trophy's localised name; a mode without a trophy names none.
OverlayString GoalTrophyName(eTrophyType trophy) {
  // The range test protects the table index below; a value outside the table gets whatever name
  // OverlayTeamName has for TEAM_INVALID.
  if (trophy < 0 || trophy >= FE_NUM_TROPHY_NAMES) return OverlayTeamName(TEAM_INVALID);
  return OverlayLocString(TrophyTypeToStringName[trophy]);
}

// A pattern may hold numbered places such as {0}; those that do are passed on to Format by the
// caller.
OverlayString GoalPattern(u32 hash) { return OverlayLocString(hash); }

}  // namespace

// ---- life ------------------------------------------------------------------------------

GoalOverlay::GoalOverlay() : BaseOverlayHandler(POSITION_BOTTOM, GOAL_OVERLAY_VISIBILITY) {
  mCaptainGoals[0] = mCaptainGoals[1] = 0;
  mSidekickGoals[0] = mSidekickGoals[1] = 0;
  mClockBuffer[0] = 0;
  mDescriptionBuffer[0] = 0;
  mScoresBuffer[0] = 0;
  // The object passes itself as the handler's context, which is how the static eventHandler finds
  // its way back. The handle stays null without an event manager, and the destructor relies on
  // that.
  if (g_pEventManager != nullptr) mEventHandler = g_pEventManager->AddEventHandler(eventHandler, this, GE_HANDLER_MATCH_LOGIC);
  GameInfoManager* info = GoalInfo();
  // True here means there is no sniper cup to announce. In a friendly, a tournament or without
  // game info the flag starts true, which shuts off the sniper line in UpdateGoalInfo; in other
  // modes it starts from whether the cup is already held.
  const bool sniperCannotBeWon = info == nullptr || info->mCurrentMode == GM_FRIENDLY || info->IsInTournamentMode();
  mHasSniperCup = sniperCannotBeWon || info->HasTrophy(TROPHY_SNIPER_CUP);
}

GoalOverlay::~GoalOverlay() {
  // The registration holds a raw pointer to this object, so it must go before the object does, or
  // a later goal would call into freed memory.
  if (mEventHandler != nullptr && g_pEventManager != nullptr) g_pEventManager->RemoveEventHandler(mEventHandler);
}

void GoalOverlay::Rewind() {
  FEPresentation* presentation = m_pFEPresentation;
  // There may be no presentation or active slide yet, and then there is nothing to rewind.
  if (presentation == nullptr || presentation->m_pActiveSlide == nullptr) return;
  // Goes to the slide's own start time, which need not be zero.
  presentation->m_fCurrentTime = presentation->m_pActiveSlide->m_fStartTime;
}

void GoalOverlay::SceneCreated() {
  mIsCreated = true;
  // A game state of 0 matches no mask at all, so it is left out here; otherwise it would hide the
  // bar whatever the mask holds.
  if (m_bVisible && OverlayGameState() != 0 && !IsVisibleInState(OverlayGameState())) {
    mWasLastVisible = true;
    // Calls the base version because mIsCreated is already true and the override would also rewind
    // the slide.
    BaseOverlayHandler::SetVisible(false);
  }
}

void GoalOverlay::SetVisible(bool visible) {
  BaseOverlayHandler::SetVisible(visible);
  // Visibility can be set before the scene exists; the rewind waits until SceneCreated has run.
  if (mIsCreated) Rewind();
}

#if TZ_RELEASE
void GoalOverlay::Restart() {
  if (mIsCreated) Rewind();
}
#endif

void GoalOverlay::Update(float dt) {
  BaseOverlayHandler::Update(dt);
  // Overtime is latched: once seen it stays set, even if the game stops reporting it, until
  // GE_PRESENTATION_FINISHED clears it.
  if (!mIsInOvertime && GameIsInOvertime()) mIsInOvertime = true;
}

// ---- events ----------------------------------------------------------------------------

void GoalOverlay::eventHandler(Event* event, void* overlay) {
  if (event == nullptr || overlay == nullptr) return;
  GoalOverlay* self = static_cast<GoalOverlay*>(overlay);
  switch (event->m_uEventID) {
    case GE_GOAL_SCORED: self->OnGoal(event); break;
    case GE_PRESENTATION_FINISHED:
      // The tallies and the overtime latch describe one match, so they are cleared together; left
      // over, they would make the next match's first goal read as a later one.
      for (int side = 0; side < 2; ++side) self->mCaptainGoals[side] = self->mSidekickGoals[side] = 0;
      self->mIsInOvertime = false;
      break;
    default: break;
  }
}

void GoalOverlay::OnGoal(Event* event) {
  const GoalScoredData* goal = event->GetData<GoalScoredData>();
  if (goal == nullptr) return;
  // The mask keeps the index at 0 or 1, as it subscripts pLastTouch here and the tallies later.
  const int side = goal->uTeamIndex & 1;
  // For an own goal pScorer is passed over and the credit goes to the scoring side's last player
  // on the ball, who may be null.
  const cPlayer* scorer = goal->uGoalType == GOAL_TYPE_OWN_GOAL ? goal->pLastTouch[side] : goal->pScorer;
  int scorerId = 0;
  if (scorer != nullptr) {
    scorerId = scorer->m_ID;
  } else {
    // A goal that names no player still counts, as the captain's.
    OSReport("GoalOverlay: a goal of side %d (type %d) names no scorer; counted as the captain's\n", side,
             int(goal->uGoalType));
  }
  // The number of goals is passed separately from the double flag: the number feeds the tallies
  // and the flag only picks the wording.
  UpdateGoalInfo(side, scorerId, goal->uGoalType == GOAL_TYPE_DOUBLE_SUPER_SHOT, goal->uNumGoalsScored);
}

// ---- the bar ---------------------------------------------------------------------------

void GoalOverlay::UpdateGoalInfo(int side, int scorerId, bool doubleGoal, int goals) {
  side &= 1;
  const eTeamID team = GoalTeamOfSide(side);
  // This team's goals all count as the captain's, so the sidekick line never appears for it. The
  // hat-trick case below also leaves it out, and its third goal gets the ordinary count line.
  if (team == TEAM_DERIVEV) scorerId = 0;
  const OverlayString teamName = OverlayTeamName(team);

  FEPresentation* presentation = m_pFEPresentation;
  OverlayShowStringId(OverlayFindText(presentation, kGoalSlide, kGoalLayer, kGoalName), GetLOCTeamName(team));

  // Must be taken before the tallies change, since the wording depends on the score on both sides
  // of this goal.
  const s32 previous[2] = {mCaptainGoals[0] + mSidekickGoals[0], mCaptainGoals[1] + mSidekickGoals[1]};

  if (mIsInOvertime) {
    OverlayCopyText(mClockBuffer, GOAL_OVERLAY_CLOCK_LENGTH, GoalPattern(LOC_GOAL_OVERTIME_TIME));
  } else {
    // The fraction is dropped before the split: 125.9 seconds become 125, then 2 minutes and 5
    // seconds, shown as 2:05.
    const s32 elapsed = s32(GameClockTime());
    const s32 minutes = elapsed / 60;
    const s32 seconds = elapsed % 60;
    OverlayString secondsText = OverlayNumber(seconds);
    // Pads a single digit, so 5 becomes 05; 10 and above stay as they are.
    if (seconds < 10) secondsText = OverlayNumber(0).Append(secondsText);
    OverlayCopyText(mClockBuffer, GOAL_OVERLAY_CLOCK_LENGTH, Format(GoalPattern(LOC_GOAL_TIME), OverlayNumber(minutes), secondsText));
  }
  if (TLTextInstance* time = OverlayFindText(presentation, kGoalSlide, kGoalLayer, kGoalTime)) {
    time->SetString(mClockBuffer);
    // The title methods hide this text, so a goal has to turn it on again.
    time->m_bVisible = 1;
  }

  // Id 0 is the captain, and OnGoal also passes 0 when no scorer is known. One event can add more
  // than one goal.
  if (scorerId > 0)
    mSidekickGoals[side] += goals;
  else
    mCaptainGoals[side] += goals;
  const s32 now[2] = {mCaptainGoals[0] + mSidekickGoals[0], mCaptainGoals[1] + mSidekickGoals[1]};

  OverlayString line;
  if (mIsInOvertime) {
    // The first case that fits wins, so the order of the tests is their priority. Overtime comes
    // first and hides all the other meanings of the goal.
    line = GoalPattern(LOC_GOAL_OVERTIME);
  } else if (!mHasSniperCup && GoalInfo() != nullptr && GoalInfo()->HasTrophy(TROPHY_SNIPER_CUP)) {
    // Setting the flag makes the announcement happen once; the next goal falls through to the
    // cases below.
    mHasSniperCup = true;
    line = GoalPattern(LOC_GOAL_SNIPER);
  } else if (doubleGoal) {
    line = GoalPattern(LOC_GOAL_DOUBLE);
  } else if (previous[0] == 0 && previous[1] == 0) {
    // Tested before the equaliser and the lead, because a first goal also puts a side ahead and
    // would otherwise be worded as taking the lead.
    line = GoalPattern(LOC_GOAL_FIRST);
  } else if (now[0] == now[1]) {
    // Both sides level after the goal, as when 1-0 becomes 1-1.
    line = GoalPattern(LOC_GOAL_EQUALISER);
  } else if ((previous[0] >= previous[1] && now[0] < now[1]) || (previous[1] >= previous[0] && now[1] < now[0])) {
    // The scoring side was level or behind and is now ahead: 1-1 to 2-1 fits, while 2-1 to 3-1
    // does not and goes on to the cases below.
    line = Format(GoalPattern(LOC_GOAL_LEAD), teamName);
  } else if (scorerId == 0 && mCaptainGoals[side] == GOAL_HAT_TRICK_GOALS && team != TEAM_DERIVEV) {
    // The tally must equal three exactly; from the fourth goal on the captain's count line takes
    // over.
    line = Format(GoalPattern(LOC_GOAL_HAT_TRICK), teamName);
  } else if (scorerId == 0) {
    // Left for goals that change neither level nor lead, such as 3-1 to 4-1 or 3-0 to 3-1.
    line = Format(GoalPattern(LOC_GOAL_CAPTAIN), OverlayNumber(mCaptainGoals[side]), teamName);
  } else {
    line = Format(GoalPattern(LOC_GOAL_SIDEKICKS), OverlayNumber(mSidekickGoals[side]), teamName);
  }
  OverlayCopyText(mDescriptionBuffer, GOAL_OVERLAY_TEXT_LENGTH, line);
  OverlayShowText(OverlayFindText(presentation, kGoalSlide, kGoalLayer, kGoalDescription), mDescriptionBuffer);
}

void GoalOverlay::SetWinnerTitle() {
  const s32 score[2] = {OverlayScore(0), OverlayScore(1)};
  // Side 1 is taken when the scores are equal, so the title has a defined pair of sides in every
  // case.
  const int winner = score[1] >= score[0] ? 1 : 0;
  const int loser = 1 - winner;
  // Uses a buffer of its own because the title and the description are on screen together.
  OverlayCopyText(mScoresBuffer, GOAL_OVERLAY_TEXT_LENGTH,
                  Format(GoalPattern(LOC_GOAL_TITLE), OverlayTeamName(GoalTeamOfSide(winner)), OverlayNumber(score[winner]),
                         OverlayNumber(score[loser])));
  OverlayShowText(OverlayFindText(m_pFEPresentation, kGoalSlide, kGoalLayer, kGoalName), mScoresBuffer);
  // The title is about the whole match, so the time of the last goal would be out of place beside
  // it.
  if (TLTextInstance* time = OverlayFindText(m_pFEPresentation, kGoalSlide, kGoalLayer, kGoalTime)) time->m_bVisible = 0;
}

void GoalOverlay::DoMatchEndOverlay() {
  SetWinnerTitle();
  OverlayString line;
  GameInfoManager* info = GoalInfo();
  if (info != nullptr && info->IsPossibleCupMatch() && StatsTracker::s_pInstance != nullptr &&
      StatsTracker::s_pInstance->mIsUserCupWinner) {
    // Reached only when the match could decide a cup and the user has won it. The name comes from
    // the user's chosen cup team, not from the score.
    line = Format(GoalPattern(LOC_GOAL_CUP_WON), OverlayTeamName(info->GetUserSelectedCupTeam()),
                  GoalTrophyName(info->GetTrophyTypeByCurrentMode()));
  } else {
    const s32 score0 = OverlayScore(0);
    const s32 score1 = OverlayScore(1);
    const int winner = score0 > score1 ? 0 : 1;
    const int loser = score0 < score1 ? 0 : 1;
    line = Format(GoalPattern(LOC_GOAL_MATCH_END), OverlayTeamName(GoalTeamOfSide(winner)), OverlayTeamName(GoalTeamOfSide(loser)));
  }
  OverlayCopyText(mDescriptionBuffer, GOAL_OVERLAY_TEXT_LENGTH, line);
  OverlayShowText(OverlayFindText(m_pFEPresentation, kGoalSlide, kGoalLayer, kGoalDescription), mDescriptionBuffer);
}

void GoalOverlay::SetHighlightNumber(int n) {
  SetWinnerTitle();
  TLTextInstance* description = OverlayFindText(m_pFEPresentation, kGoalSlide, kGoalLayer, kGoalDescription);
  if (n == 0) {
    // The first highlight has a fixed string without a number, so it needs no formatting or
    // buffer.
    OverlayShowStringId(description, tzStringLowerHash(kGoalHighlightFirst));
    return;
  }
  // Highlights count from 0 but are shown from 1, so n = 1 is displayed as 2.
  OverlayCopyText(mDescriptionBuffer, GOAL_OVERLAY_TEXT_LENGTH,
                  Format(OverlayLocString(tzStringLowerHash(kGoalHighlightNumbered)), OverlayNumber(n + 1)));
  OverlayShowText(description, mDescriptionBuffer);
}

#if TZ_RELEASE
void GoalOverlay::DoCupWinOverlay() {
  GameInfoManager* info = GoalInfo();
  // Without game info both lookups fall back to invalid values, and the bar is still filled in
  // with the fallback names.
  const eTeamID team = info != nullptr ? info->GetUserSelectedCupTeam() : TEAM_INVALID;
  const eTrophyType trophy = info != nullptr ? info->GetTrophyTypeByCurrentMode() : INVALID_TROPHY;
  OverlayCopyText(mScoresBuffer, GOAL_OVERLAY_TEXT_LENGTH, Format(GoalPattern(LOC_GOAL_CUP_WINNER), OverlayTeamName(team)));
  OverlayShowText(OverlayFindText(m_pFEPresentation, kGoalSlide, kGoalLayer, kGoalName), mScoresBuffer);
  OverlayCopyText(mDescriptionBuffer, GOAL_OVERLAY_TEXT_LENGTH, Format(GoalPattern(LOC_GOAL_CUP_TROPHY), GoalTrophyName(trophy)));
  OverlayShowText(OverlayFindText(m_pFEPresentation, kGoalSlide, kGoalLayer, kGoalDescription), mDescriptionBuffer);
  // Hidden for the same reason as in SetWinnerTitle, which this method does not call.
  if (TLTextInstance* time = OverlayFindText(m_pFEPresentation, kGoalSlide, kGoalLayer, kGoalTime)) time->m_bVisible = 0;
}
#endif
