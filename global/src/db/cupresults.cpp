// Cup results: what a cup match must achieve, the round results, the next
// cup's qualification, the screens after a cup match, the cup's winner, the
// user's placement and the cup's history in the profile.
#include "global/src/db/gameinfo.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/fe/cup/cuphubscene.h"
#include "sdk/os/os.h"

namespace {

// Frames a cup match with a before and an after step and closes the cup when its last round is
// done. OnPreCupGameState must run first: it stores the unlock bits and milestone levels that
// OnPostCupGameState later compares with the new ones. The after step then unlocks the next cup,
// steps the round number and pushes the next screen, and a finished round number leads on to
// TimeStampCupEnd, which asks for the user's place and the winning team and puts a record into the
// profile. mDisplayTrophy carries the trophies still to be shown between these steps.
bool IsGorathCup(eGameModes mode) { return mode == GM_GORATH_CUP || mode == GM_SUPER_GORATH_CUP; }

// The first place of a cup.
constexpr s8 kPlaceFirst = 0;

// The clamp comes before the narrowing, so a sum made in u32 saturates at SPOIL_MAX_COUNT instead
// of wrapping in the u16.
u16 Limited(u32 count) { return static_cast<u16>(count > SPOIL_MAX_COUNT ? SPOIL_MAX_COUNT : count); }

}  // namespace

// ---- the standings ---------------------------------------------------------------------------

TeamStats* GameInfoManager::pGetTeamStatsByIndex(unsigned short index) {
  // In the two Gorath modes mCurrentCup may point to the knockout, so the league series is named
  // directly and the standings stay those of the league.
  BaseCup* cup = mCurrentCup;
  if (mCurrentMode == GM_GORATH_CUP) cup = &mGorathCupSeries;
  if (mCurrentMode == GM_SUPER_GORATH_CUP) cup = &mSuperGorathCupSeries;
  if (cup == nullptr || index >= cup->GetNumTeams()) return nullptr;
  return cup->GetTeamStats(index);
}

// Returns a copy, and a default entry for an index past the teams or with no cup, so loops over
// the teams need no null test.
TeamStats GameInfoManager::GetTeamStatsByIndex(unsigned short index) {
  const TeamStats* entry = pGetTeamStatsByIndex(index);
  return entry != nullptr ? *entry : TeamStats();
}

// Keeps the standings by value, so later changes to the live entries do not reach them. Slots past
// the number of playing teams keep what they held.
void GameInfoManager::SetPreviousTeamStats() {
  if (!IsInCupOrTournamentMode()) return;
  const int teams = GetNumPlayingTeams();
  for (int k = 0; k < teams && k < GAMEINFO_MAX_CUP_TEAMS; ++k)
    mPreviousTeamStats[k] = GetTeamStatsByIndex(static_cast<unsigned short>(k));
}

// ---- a cup match ---------------------------------------------------------------------------------

eTrophyType GameInfoManager::GetTrophyTypeByCurrentMode() const {
  // The subtraction relies on the cup modes and the trophy types being listed in the same order,
  // one apart. TimeStampCupEnd indexes mSpoils with the same offset.
  if (mCurrentMode >= GM_MUSHROOM_CUP && mCurrentMode <= GM_SUPER_GORATH_CUP)
    return static_cast<eTrophyType>(mCurrentMode - 1);
  return INVALID_TROPHY;
}

// Stores 0 for a win of the user's team, in overtime or not, 2 for a loss in overtime and 1 for
// another loss. 1 is also the value the schedule setup fills in.
void GameInfoManager::SetRoundResult(bool overtime, int winningSide) {
  BaseCup* cup = mCurrentCup;
  if (cup == nullptr) return;
  const BasicGameInfo* record = CurrentRecord();
  // With no record, or a side other than 0 and 1, there is no winner to name, and the result is
  // stored as a loss of the user.
  const eTeamID winner =
      record != nullptr && (winningSide == 0 || winningSide == 1) ? record->mTeamIndex[winningSide] : TEAM_INVALID;
  const bool userWon = winner == cup->mUserSelectedTeam;
  int index = cup->mRoundNumber;
  const int rounds = cup->GetNumRounds();
  // Knockout rounds are named, not counted, so they map to the end of the cup: with three rounds
  // the quarter-final is 0, the semi-final 1 and the final 2. The super team round shares the last
  // index with the final.
  if (index == GAMEINFO_ROUND_QUARTER_FINAL) index = rounds - 3;
  else if (index == GAMEINFO_ROUND_SEMI_FINAL) index = rounds - 2;
  else if (index == GAMEINFO_ROUND_FINAL || index == GAMEINFO_ROUND_SUPER_TEAM) index = rounds - 1;
  // A round the cup does not hold keeps no result.
  if (index < 0 || index >= rounds) return;
  *cup->GetRoundResults(index) = static_cast<s8>(userWon ? 0 : overtime ? 2 : 1);
}

void GameInfoManager::OnPreCupGameState() {
  mPreGameUnlockedState = GetUnlockedState();
  GetMilestoneLevels(mTrophyColourState);
  BaseCup* cup = mCurrentCup;
  const short round = GetCurrentRoundNumber();
  eUserGameResult requirement = RESULT_INVALID;
  // The first three cases pick the match that decides a Gorath cup. With the super team still
  // locked that is the super team round, otherwise the final.
  if (mCurrentMode == GM_GORATH_CUP && round == GAMEINFO_ROUND_SUPER_TEAM && !IsSuperTeamUnlocked()) {
    requirement = RESULT_USER_OT_WINS;
  } else if (mCurrentMode == GM_GORATH_CUP && round == GAMEINFO_ROUND_FINAL && IsSuperTeamUnlocked()) {
    requirement = RESULT_USER_OT_WINS;
  } else if (mCurrentMode == GM_SUPER_GORATH_CUP && round == GAMEINFO_ROUND_FINAL) {
    requirement = RESULT_USER_OT_WINS;
  } else if (IsGorathCup(mCurrentMode)) {
    // Catches the other Gorath matches before the points test below, which therefore runs for the
    // remaining modes only.
    requirement = RESULT_INVALID;
  } else if (cup != nullptr && round == cup->GetNumRounds() - 1) {
    // The points of the user's team, of the leader and of this match's opponent.
    const eTeamID user = cup->mUserSelectedTeam;
    const BasicGameInfo* record = CurrentRecord();
    eTeamID opponent = TEAM_INVALID;
    if (record != nullptr) opponent = record->mTeamIndex[0] == user ? record->mTeamIndex[1] : record->mTeamIndex[0];
    // u, l and o are the points before this match of the user, the leader and the opponent. The
    // leader may be the user or the opponent, so u >= l means that nobody is ahead of the user.
    int u = 0, l = 0, o = 0;
    for (int k = 0; k < cup->GetNumTeams(); ++k) {
      const TeamStats* entry = cup->GetTeamStats(k);
      const int points = entry->mNumPoints;
      if (points > l) l = points;
      if (entry->mTeamIndex == user) u = points;
      if (entry->mTeamIndex == opponent) o = points;
    }
    // Tests from the least to the most demanding result and takes the first that suffices: a win
    // gives 3 points, an overtime loss 1, and a tie on points is enough. With u 10 and l and o
    // both 12, a win gives 13 against at most 13 when the opponent takes 1 for overtime, so
    // RESULT_USER_OT_WINS. With l and o at 13 the opponent must get nothing, so RESULT_USER_WINS;
    // at 14 even that fails.
    if (u >= l && u >= o + 3)
      requirement = RESULT_CUP_WIN;
    else if (u + 1 >= l && u + 1 >= o + 3)
      requirement = RESULT_USER_OT_LOSES;
    else if (u + 3 >= l && u + 3 >= o + 1)
      requirement = RESULT_USER_OT_WINS;
    else if (u + 3 >= l && u + 3 >= o)
      requirement = RESULT_USER_WINS;
    else
      requirement = RESULT_USER_LOSES;
  }
  mCupMatchRequirement = requirement;
}

void GameInfoManager::OnPostCupGameState() {
  eMilestoneColour levels[GAMEINFO_NUM_MILESTONES];
  GetMilestoneLevels(levels);
  // Shifted by one because slot 0 belongs to the end of the cup, set in DetermineNextCupScreen.
  for (int i = 0; i < GAMEINFO_NUM_MILESTONES; ++i) mDisplayTrophy[i + 1] = levels[i] != mTrophyColourState[i];
  mCupMatchRequirement = RESULT_INVALID;

  BaseCup* cup = mCurrentCup;
  const bool qualifies = (mCurrentMode == GM_MUSHROOM_CUP && !mUserInfo.mIsFlowerCupUnlocked) ||
                         (mCurrentMode == GM_FLOWER_CUP && !mUserInfo.mIsStarCupUnlocked);
  // Must be tested before IncreaseRoundNumber below, which moves the round number off the last
  // round.
  if (qualifies && cup != nullptr && cup->mRoundNumber == cup->GetNumRounds() - 1) {
    TeamStats standings[GAMEINFO_MAX_CUP_TEAMS];
    const int teams = cup->GetNumTeams() < GAMEINFO_MAX_CUP_TEAMS ? cup->GetNumTeams() : GAMEINFO_MAX_CUP_TEAMS;
    for (int k = 0; k < teams; ++k) standings[k] = *cup->GetTeamStats(k);
    // Indices into standings, best first. Without a tracker the table's own order stands.
    int order[3] = {0, 1, 2};
    if (StatsTracker::s_pInstance != nullptr) StatsTracker::s_pInstance->GetSortedTeamStats(standings, teams, order, 3);
    // A place among the first three of the final table opens the next cup: the Mushroom Cup opens
    // the Flower Cup, the Flower Cup the Star Cup.
    for (int k = 0; k < 3 && k < teams; ++k) {
      if (standings[order[k]].mTeamIndex != cup->mUserSelectedTeam) continue;
      if (mCurrentMode == GM_MUSHROOM_CUP)
        mUserInfo.mIsFlowerCupUnlocked = true;
      else
        mUserInfo.mIsStarCupUnlocked = true;
    }
  }
  // The round steps first because DetermineNextCupScreen chooses by the new round number.
  IncreaseRoundNumber();
  DetermineNextCupScreen();
  // The exclusive or leaves the bits that differ from before the match. It comes last, so that
  // changes made by the steps above are included.
  mUnlockedTriggers = GetUnlockedState() ^ mPreGameUnlockedState;
}

// Handles one thing per call. Pending milestone trophies go first, one for each call, and the
// standings are reached by a call that finds none left.
void GameInfoManager::DetermineNextCupScreen() {
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  for (int i = 1; i <= GAMEINFO_NUM_MILESTONES; ++i) {
    if (!mDisplayTrophy[i]) continue;
    BaseSceneHandler* pushed = scenes != nullptr ? scenes->Push(SCENE_MILESTONE_TROPHY, SCREEN_NOTHING, false) : nullptr;
    if (pushed != nullptr) static_cast<MilestoneTrophyScene*>(pushed)->CreateTrophyScene(MILESTONES[i - 1], ButtonComponent::BS_A_ONLY, true);
    // Cleared even when nothing could be pushed, so the next call moves on to the next trophy.
    mDisplayTrophy[i] = false;
    return;
  }
  const short round = GetCurrentRoundNumber();
  if (round == GAMEINFO_ROUND_FINISHED) {
    // Comes before the test for a scene manager, so the cup is recorded even when no screen can be
    // shown.
    TimeStampCupEnd();
    mDisplayTrophy[0] = true;
  }
  const SceneList next = round == GAMEINFO_ROUND_SUPER_TEAM ? SCENE_CUP_SUPER_TEAM
                         : IsInSuperCupMode()               ? SCENE_SUPER_CUP_STANDINGS_ANIM
                                                            : SCENE_CUP_STANDINGS_ANIM;
  if (scenes == nullptr) return;
#if TZ_RELEASE
  // The hub saves once its captain picture is in.
  BaseSceneHandler* hub = scenes->Push(next, SCREEN_FORWARD, false);
  // The cast holds for the standings screens, so the super team screen is left out here.
  if (hub != nullptr && next != SCENE_CUP_SUPER_TEAM) static_cast<CupHubScene*>(hub)->mDoAutoSave = true;
#else
  scenes->Push(next, SCREEN_FORWARD, false);
  // The save scene is pushed after the standings, so it lies on top of them.
  if (SaveLoadScene::IsIOEnabled() && next != SCENE_CUP_SUPER_TEAM) {
    BaseSceneHandler* save = scenes->Push(SCENE_SAVE, SCREEN_NOTHING, false);
    if (save != nullptr) static_cast<SaveLoadScene*>(save)->mIsAutoSaving = true;
  }
#endif
}

// ---- the end of a cup ------------------------------------------------------------------------------

eTeamID GameInfoManager::FindWinningTeam() {
  BaseCup* cup = mCurrentCup;
  if (cup == nullptr) return TEAM_INVALID;
  if (mDoingKnockout) {
    // A Gorath knockout has its semi-finals at index 0 and its final at index 1.
    const int index = IsGorathCup(mCurrentMode) ? 1 : cup->GetNumRounds() - 1;
    const BasicGameInfo* final = cup->GetGameInfo(index, 0);
    // Level scores go to the second team, as in the schedule's KnockoutWinner. The two must agree,
    // or the champion would differ from the team that advanced.
    return final->mFinalScore[1] >= final->mFinalScore[0] ? final->mTeamIndex[1] : final->mTeamIndex[0];
  }
  TeamStats standings[GAMEINFO_MAX_CUP_TEAMS];
  const int teams = GetNumPlayingTeams() < GAMEINFO_MAX_CUP_TEAMS ? GetNumPlayingTeams() : GAMEINFO_MAX_CUP_TEAMS;
  if (teams <= 0) return TEAM_INVALID;
  for (int k = 0; k < teams; ++k) standings[k] = GetTeamStatsByIndex(static_cast<unsigned short>(k));
  // The sort is asked for one index only, the leader's.
  int first = 0;
  if (StatsTracker::s_pInstance != nullptr) StatsTracker::s_pInstance->GetSortedTeamStats(standings, teams, &first, 1);
  return standings[first].mTeamIndex;
}

// Returns the place counted from 0 and, given a spoil, also adds the user's wins and losses to it,
// so a second call with the same spoil would count them twice.
s8 GameInfoManager::DetermineUserPlacement(Spoil* spoil) {
  BaseCup* cup = mCurrentCup;
  if (cup == nullptr) return 0;
  TeamStats standings[GAMEINFO_MAX_CUP_TEAMS];
  const int teams = GetNumPlayingTeams() < GAMEINFO_MAX_CUP_TEAMS ? GetNumPlayingTeams() : GAMEINFO_MAX_CUP_TEAMS;
  for (int k = 0; k < teams; ++k) standings[k] = GetTeamStatsByIndex(static_cast<unsigned short>(k));
  const eTeamID user = cup->mUserSelectedTeam;
  const TeamStats* userEntry = nullptr;
  for (int k = 0; k < teams; ++k)
    if (standings[k].mTeamIndex == user) userEntry = &standings[k];

  const eUserGameResult last = GetResultsOfLastUserGame();
  // A Gorath user who missed the playoffs is placed by the league table instead, since no knockout
  // match was played.
  const bool knockout = (IsGorathCup(mCurrentMode) && last != RESULT_USER_DOES_NOT_PLAYOFF_QUALIFY) ||
                        (IsInTournamentMode() && mCustomTournamentInfo.m_tournMode == TM_KNOCKOUT);
  s8 place = kPlaceFirst;
  if (knockout) {
    place = last == RESULT_CUP_WIN ? kPlaceFirst : CUP_PLACE_KNOCKED_OUT;
  } else {
    int order[GAMEINFO_MAX_CUP_TEAMS] = {0, 1, 2, 3, 4, 5, 6, 7};
    if (StatsTracker::s_pInstance != nullptr && teams > 0)
      StatsTracker::s_pInstance->GetSortedTeamStats(standings, teams, order, teams);
    for (int k = 0; k < teams; ++k)
      if (standings[order[k]].mTeamIndex == user) {
        place = static_cast<s8>(k);
        break;
      }
  }
  if (spoil != nullptr) {
    if (userEntry != nullptr) {
      spoil->mNumWins = Limited(u32(spoil->mNumWins) + userEntry->mNumWins);
      // Overtime losses have their own count in the standings but go into the profile as plain
      // losses.
      spoil->mNumLosses = Limited(u32(spoil->mNumLosses) + userEntry->mNumLosses + userEntry->mNumOTLosses);
    }
    spoil->mNumWins = Limited(spoil->mNumWins);
    spoil->mNumLosses = Limited(spoil->mNumLosses);
    spoil->mNumCupWins = Limited(spoil->mNumCupWins);
  }
  return place;
}

void GameInfoManager::TimeStampCupEnd() {
  if (!IsInCupMode()) return;
  Spoil& spoil = mUserInfo.mSpoils[mCurrentMode - 1];
  CupRecord record;
  OSCalendarTime now;
  OSTicksToCalendarTime(OSGetTime(), &now);
  record.mDate.sec = now.sec;
  record.mDate.min = now.min;
  record.mDate.hour = now.hour;
  record.mDate.mday = now.mday;
  record.mDate.mon = now.mon;
  record.mDate.year = now.year;
  record.mDate.wday = now.wday;
  record.mDate.yday = now.yday;
  record.mDate.msec = now.msec;
  record.mDate.usec = now.usec;
  // Also updates the spoil's win and loss counts, not just the place.
  record.mPlace = DetermineUserPlacement(&spoil);
  record.mTeam = mCurrentCup != nullptr ? mCurrentCup->mUserSelectedTeam : TEAM_INVALID;
#if TZ_RELEASE
  record.mDifficulty = GetGameplayOptions().SkillLevel;
#endif
  if (spoil.mNumRecords < SPOIL_MAX_RECORDS) ++spoil.mNumRecords;
  // Runs from the back so that no record is overwritten before it has been copied. The oldest
  // drops off the end and slot 0 becomes free.
  for (int k = SPOIL_MAX_RECORDS - 1; k > 0; --k) spoil.mCupHistory[k] = spoil.mCupHistory[k - 1];
  spoil.mCupHistory[0] = record;
  spoil.mNumWins = Limited(spoil.mNumWins);
  spoil.mNumLosses = Limited(spoil.mNumLosses);
  spoil.mNumCupWins = Limited(spoil.mNumCupWins);
  spoil.mCurrentChamp = FindWinningTeam();
  // The champion counts as a CPU team when it is not the user's, and the cup win is added only in
  // the other case.
  spoil.mIsCPUChamp = spoil.mCurrentChamp != record.mTeam;
  if (!spoil.mIsCPUChamp) spoil.mNumCupWins = Limited(u32(spoil.mNumCupWins) + 1);
}
