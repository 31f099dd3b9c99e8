// The game-information store: its construction, the modes and their cups, the
// match record accessors, the user's cup choices, the options in force, and
// the match set-up before a game.
#include "global/src/db/gameinfo.h"

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/fe/fehelpers.h"

namespace {

// The sides a "skipfe" start puts the connected pads on.
const s16 kSkipFrontEndPadSides[GAMEINFO_MAX_PADS] = {0, 1, 0, 1};

// The AI difficulty of a side by skill level: a side a pad plays gets the
// human difficulty (the computer then runs only the pad's teammates).
struct DifficultyMapRow {
  // Used as soon as one pad is on the side; a second pad there changes nothing.
  eDifficultyID withPad;
  // Used when no pad is on the side, so this is the column that follows the chosen skill level.
  eDifficultyID withoutPad;
};
// Rows are indexed directly by skill level, so their order must follow the level values, and
// ApplyDifficultySettings bounds the level before it looks here.
const DifficultyMapRow kDifficultyMap[NUM_SKILL_LEVELS] = {
    {DIFF_HUMAN, DIFF_BRAINDEAD},   // TRAINING
    {DIFF_HUMAN, DIFF_EASY},        // ROOKIE
    {DIFF_HUMAN, DIFF_MEDIUM},      // PROFESSIONAL
    {DIFF_HUMAN, DIFF_HARD},        // SUPERSTAR
    {DIFF_HUMAN, DIFF_VERYHARD},    // LEGEND
};

// The stadium of each cup's last round and knockout, by mode (the friendly,
// the tournament and the demonstration have none).
const eStadiumID kFinalStadium[GM_NUM_MODES] = {
    STAD_INVALID,                 // GM_FRIENDLY
    STAD_QUERRA_NIBBET_STADIUM,   // GM_MUSHROOM_CUP
    STAD_VANTOR_STADIUM,          // GM_FLOWER_CUP
    STAD_GRUMBO_STADIUM,          // GM_STAR_CUP
    STAD_SUPER_STADIUM,           // GM_GORATH_CUP
    STAD_POKKO_STADIUM,           // GM_SUPER_MUSHROOM_CUP
    STAD_HG_FENNET,               // GM_SUPER_FLOWER_CUP
    STAD_FORBIDDEN_DOME,          // GM_SUPER_STAR_CUP
    STAD_SUPER_STADIUM,           // GM_SUPER_GORATH_CUP
    STAD_INVALID,                 // GM_TOURNAMENT
    STAD_INVALID,                 // GM_DEMO
};

// Guards every lookup by mode in this file: GM_NUM_MODES itself and negative values are refused,
// so a mode that passes can index mGameInfo, mUserLastResults and kFinalStadium.
bool ValidMode(s32 mode) { return mode >= GM_FRIENDLY && mode < GM_NUM_MODES; }
bool ValidSide(short side) { return side == 0 || side == 1; }

// The configuration's text under key, when the key exists.
bool ConfiguredName(const char* key, BasicString<char>& name) {
  // When the key is missing, name keeps whatever it held, so a caller may reuse one string for
  // several keys as long as it reads it only after a true result.
  Config& config = Config::Global();
  if (!config.Exists(key)) return false;
  name = config.Get<BasicString<char>>(key, BasicString<char>());
  return true;
}

// The first stadium whose world name equals the text in any letter case, else STAD_INVALID.
eStadiumID StadiumByName(const char* text) {
  // The position in g_szStadiumName is the stadium's ID, which is why the loop index can be cast
  // straight to the result.
  for (s32 s = 0; s < STAD_NUM; ++s)
    if (tzStrICmp(g_szStadiumName[s], text) == 0) return static_cast<eStadiumID>(s);
  return STAD_INVALID;
}

}  // namespace

// Order matters: entry n names stadium ID n. The texts need not resemble the enumerators: entry 1,
// "The_Palace", is STAD_QUERRA_NIBBET_STADIUM, and that text is what the "stadium" configuration
// key has to hold to select it.
const char* const g_szStadiumName[STAD_NUM] = {"Vantor_Stadium", "The_Palace",    "HG_Fennet",     "Grumbo_Stadium",
                                               "Pokko_Stadium",  "Super_Stadium", "Forbidden_Dome"};

// ---- construction -------------------------------------------------------------------

GameInfoManager::GameInfoManager() {
  // The leagues wait to be scheduled; the two knockouts stay at 0 until a
  // league feeds them.
  for (BaseCup* league : {static_cast<BaseCup*>(&mMushroomCupSeries), static_cast<BaseCup*>(&mFlowerCupSeries),
                          static_cast<BaseCup*>(&mStarCupSeries), static_cast<BaseCup*>(&mGorathCupSeries),
                          static_cast<BaseCup*>(&mSuperMushroomCupSeries),
                          static_cast<BaseCup*>(&mSuperFlowerCupSeries), static_cast<BaseCup*>(&mSuperStarCupSeries),
                          static_cast<BaseCup*>(&mSuperGorathCupSeries)})
    league->mRoundNumber = GAMEINFO_ROUND_NOT_STARTED;
  for (eUserGameResult& result : mUserLastResults) result = RESULT_INVALID;
  // The friendly and the demonstration use records held inside this object. CurrentRecord reaches
  // them through this table, so the accessors need no special case for either mode.
  mGameInfo[GM_FRIENDLY] = &mFriendlyGameInfo;
  mGameInfo[GM_DEMO] = &mDemoGameInfo;

  Config& config = Config::Global();
  if (config.Get<bool>("skipfe", false)) {
    // Straight into a match.
    SetMode(GM_FRIENDLY);
    // Written to the friendly's record directly; with the friendly as current mode, GetTeam and
    // GetStadium then return these values.
    mFriendlyGameInfo.mTeamIndex[0] = TEAM_VANTOR;
    mFriendlyGameInfo.mTeamIndex[1] = TEAM_BELMO;
    mFriendlyGameInfo.mStadiumIndex = STAD_QUERRA_NIBBET_STADIUM;
    // The second key keeps the teams and stadium above but leaves the pads' sides as they were.
    if (!config.Get<bool>("dont_set_sides_when_skipfe", false)) {
      for (int pad = 0; pad < GAMEINFO_MAX_PADS; ++pad) {
        cGlobalPad* device = cPadManager::GetPad(pad);
        // Connected pads alternate: 0 and 2 go to side 0, 1 and 3 to side 1. A pad that is absent
        // or not connected keeps its present side.
        if (device != nullptr && device->IsConnected()) mFriendlyGameInfo.mPadSides[pad] = kSkipFrontEndPadSides[pad];
      }
    }
  }

  // Each construction draws a new save ID from the shared default seed, which also advances the
  // sequence that PickStadium draws from.
  mUserInfo.mSaveID = tzRandom(0xFFFFFFFFu, &tzDefaultSeed);
  for (int pad = 0; pad < GAMEINFO_MAX_USERS; ++pad) {
    // The whole record is reset first, because the assignment would wipe the controller ID and
    // type set after it.
    mUserStats[pad] = PlayerStats();
    mUserStats[pad].mRecordType.mControllerID = pad;
    mUserStats[pad].mType = PlayerStats::TYPE_USER;
  }
  mUserInfo.mAudioOptions.InitializeDefaults();
  mUserInfo.mVisualOptions.InitializeDefaults();
  mUserInfo.mGameplayOptions.InitializeDefaults();
  mUserInfo.mPowerupOptions.InitializeDefaults();
  mUserInfo.mCheatOptions.InitializeDefaults();
}

GameInfoManager::~GameInfoManager() = default;

// ---- modes -----------------------------------------------------------------------------

void GameInfoManager::SetMode(eGameModes mode) {
  // From here on the record accessors work on the new mode's match record; the old mode's teams,
  // sides and stadium stay in their own record.
  mCurrentMode = mode;
  // These three belong to the mode being left and are cleared on each call, even when the same
  // mode is set again.
  mCupMatchRequirement = RESULT_INVALID;
  mIsInScorza101Mode = false;
  mDidRoundJustEnd = false;
  switch (mode) {
    case GM_FRIENDLY: mCurrentCup = nullptr; break;
    case GM_MUSHROOM_CUP:
    case GM_FLOWER_CUP:
    case GM_STAR_CUP:
    case GM_SUPER_MUSHROOM_CUP:
    case GM_SUPER_FLOWER_CUP:
    case GM_SUPER_STAR_CUP:
      // None of these six cups has a knockout stage, so GetCup returns the same league whatever
      // its round.
      mCurrentCup = GetCup(mode);
      mDoingKnockout = false;
      break;
    case GM_GORATH_CUP:
    case GM_SUPER_GORATH_CUP: {
      BaseCup* league = mode == GM_GORATH_CUP ? static_cast<BaseCup*>(&mGorathCupSeries) : &mSuperGorathCupSeries;
      BaseCup* knockout = mode == GM_GORATH_CUP ? static_cast<BaseCup*>(&mGorathCupKnockout) : &mSuperGorathCupKnockout;
      mCurrentCup = league;
      mDoingKnockout = false;
      // A saved cup left between its two stages resumes in its knockout.
      if (league->mRoundNumber == GAMEINFO_ROUND_FINISHED && knockout->mRoundNumber != GAMEINFO_ROUND_FINISHED) {
        // The finished league stays reachable through mPreviousCup while the knockout is current.
        // If both stages are finished, the test above fails and the league remains the current
        // cup.
        mPreviousCup = league;
        mCurrentCup = knockout;
        mDoingKnockout = true;
      }
      break;
    }
    case GM_TOURNAMENT:
      // This is a plain copy of the tournament's pointer, null when no cup is built. ConstructCup
      // destroys the cup it points at, so the pointer has to be fetched again after a rebuild.
      mCurrentCup = mCustomTournamentInfo.m_cup;
      mDoingKnockout = mCustomTournamentInfo.m_tournMode == TM_KNOCKOUT;
      // A tournament that has not started forgets an earlier team pick; one in progress keeps it.
      if (mCurrentCup != nullptr && !mCurrentCup->mCupStarted) mCurrentCup->mUserSelectedTeam = TEAM_INVALID;
      break;
    default: mCurrentCup = nullptr; break;
  }
}

// Looks a cup up without changing the current mode or cup. For the two Gorath cups it applies the
// same rule as SetMode: the knockout only while the league is finished and the knockout is not,
// otherwise the league. Modes without a cup give null, as does a tournament not yet built.
BaseCup* GameInfoManager::GetCup(eGameModes mode) {
  switch (mode) {
    case GM_MUSHROOM_CUP: return &mMushroomCupSeries;
    case GM_FLOWER_CUP: return &mFlowerCupSeries;
    case GM_STAR_CUP: return &mStarCupSeries;
    case GM_SUPER_MUSHROOM_CUP: return &mSuperMushroomCupSeries;
    case GM_SUPER_FLOWER_CUP: return &mSuperFlowerCupSeries;
    case GM_SUPER_STAR_CUP: return &mSuperStarCupSeries;
    case GM_GORATH_CUP:
      return mGorathCupSeries.mRoundNumber == GAMEINFO_ROUND_FINISHED &&
                     mGorathCupKnockout.mRoundNumber != GAMEINFO_ROUND_FINISHED
                 ? static_cast<BaseCup*>(&mGorathCupKnockout)
                 : &mGorathCupSeries;
    case GM_SUPER_GORATH_CUP:
      return mSuperGorathCupSeries.mRoundNumber == GAMEINFO_ROUND_FINISHED &&
                     mSuperGorathCupKnockout.mRoundNumber != GAMEINFO_ROUND_FINISHED
                 ? static_cast<BaseCup*>(&mSuperGorathCupKnockout)
                 : &mSuperGorathCupSeries;
    case GM_TOURNAMENT: return mCustomTournamentInfo.m_cup;
    default: return nullptr;
  }
}

// ---- the match record ------------------------------------------------------------------

BasicGameInfo* GameInfoManager::CurrentRecord() const {
  // Null for a mode out of range or one whose table entry is null. The getters below then return
  // their invalid value and the setters do nothing.
  return ValidMode(mCurrentMode) ? mGameInfo[mCurrentMode] : nullptr;
}

eTeamID GameInfoManager::GetTeam(short side) const {
  const BasicGameInfo* record = CurrentRecord();
  return record != nullptr && ValidSide(side) ? record->mTeamIndex[side] : TEAM_INVALID;
}

void GameInfoManager::SetTeam(short side, eTeamID team) {
  if (BasicGameInfo* record = CurrentRecord(); record != nullptr && ValidSide(side)) record->mTeamIndex[side] = team;
}

eSidekickID GameInfoManager::GetSidekick(short side) const {
  const BasicGameInfo* record = CurrentRecord();
  return record != nullptr && ValidSide(side) ? record->mSidekickIndex[side] : SK_INVALID;
}

void GameInfoManager::SetSidekick(short side, eSidekickID sidekick) {
  if (BasicGameInfo* record = CurrentRecord(); record != nullptr && ValidSide(side))
    record->mSidekickIndex[side] = sidekick;
}

eStadiumID GameInfoManager::GetStadium() const {
  const BasicGameInfo* record = CurrentRecord();
  return record != nullptr ? record->mStadiumIndex : STAD_INVALID;
}

void GameInfoManager::SetStadium(eStadiumID stadium) {
  if (BasicGameInfo* record = CurrentRecord()) record->mStadiumIndex = stadium;
}

s32 GameInfoManager::GetPlayingSide(unsigned short pad) const {
  const BasicGameInfo* record = CurrentRecord();
  // -1 stands for a pad on no side, and is also the answer for a pad number out of range or when
  // there is no record.
  return record != nullptr && pad < GAMEINFO_MAX_PADS ? record->mPadSides[pad] : -1;
}

void GameInfoManager::SetPlayingSide(unsigned short pad, s32 side) {
  if (BasicGameInfo* record = CurrentRecord(); record != nullptr && pad < GAMEINFO_MAX_PADS)
    record->mPadSides[pad] = static_cast<s16>(side);
}

void GameInfoManager::ResetPlayingSides() {
  if (BasicGameInfo* record = CurrentRecord())
    for (s16& side : record->mPadSides) side = -1;
}

unsigned short GameInfoManager::GetNumPlayers() const {
  unsigned short players = 0;
  // Counts pads, not sides: with pads 0 and 2 on side 0 and the others at -1, the result is 2.
  for (unsigned short pad = 0; pad < GAMEINFO_MAX_PADS; ++pad)
    if (GetPlayingSide(pad) != -1) ++players;
  return players;
}

// ---- the user's cup choices ---------------------------------------------------------------

void GameInfoManager::SetUserSelectedCupTeam(eTeamID team) {
  if (mCurrentCup == nullptr) return;
  mCurrentCup->mUserSelectedTeam = team;
  // The mask is replaced, not added to, so the picked team becomes the cup's only human team: team
  // 3 gives 1 << 3 = 8. A team outside the range, such as TEAM_INVALID, is stored as the pick but
  // leaves the mask alone.
  if (team >= TEAM_FENNET && team < TEAM_NUM) mCurrentCup->mHumanTeams = static_cast<u16>(1u << team);
}

eTeamID GameInfoManager::GetUserSelectedCupTeam() const {
  return mCurrentCup != nullptr ? mCurrentCup->mUserSelectedTeam : TEAM_INVALID;
}

void GameInfoManager::SetUserSelectedCupSidekick(eSidekickID sidekick) {
  if (mCurrentCup != nullptr) mCurrentCup->mUserSelectedSidekick = sidekick;
}

int GameInfoManager::GetNumHumanTeams() const {
  BaseCup* cup = mCurrentCup;
  // The Gorath cups' standings are the league's eight, in the knockout too.
  if (mCurrentMode == GM_GORATH_CUP) cup = const_cast<Cup<8, 7>*>(&mGorathCupSeries);
  if (mCurrentMode == GM_SUPER_GORATH_CUP) cup = const_cast<Cup<8, 14>*>(&mSuperGorathCupSeries);
  if (cup == nullptr) return 0;
  int humans = 0;
  for (int t = 0; t < cup->GetNumTeams(); ++t) {
    const eTeamID team = cup->GetTeamStats(t)->mTeamIndex;
    // The range test must come before the shift, since shifting by a negative team ID is
    // undefined. Both the standings and the mask come from the cup chosen above, so in a Gorath
    // knockout the league's mask is the one read.
    if (team >= TEAM_FENNET && team < TEAM_NUM && (cup->mHumanTeams & (1u << team)) != 0) ++humans;
  }
  return humans;
}

// ---- results and options ------------------------------------------------------------------

void GameInfoManager::SetResultsOfLastUserGame(eUserGameResult result) {
  // Results are kept per mode, so a cup's last result survives a friendly played in between.
  if (ValidMode(mCurrentMode)) mUserLastResults[mCurrentMode] = result;
}

eUserGameResult GameInfoManager::GetResultsOfLastUserGame() const {
  return ValidMode(mCurrentMode) ? mUserLastResults[mCurrentMode] : RESULT_INVALID;
}

const GameplaySettings& GameInfoManager::GetGameplayOptions() const {
  // While a match is set up or running, its own copy wins over both the cup's and the profile's
  // settings, so changes made by OnPreGameState reach the readers without altering what is stored.
  if (mUseCurGameSettings) return mCurGameGameplayOptions;
  // Without a cup (no mode yet, or a tournament not built) the profile's
  // settings stand, as in the friendly.
  if (mCurrentMode == GM_FRIENDLY || mCurrentMode == GM_DEMO || mCurrentCup == nullptr)
    return mUserInfo.mGameplayOptions;
  return mCurrentCup->mCupSettings;
}

#if TZ_RELEASE
// In demonstration mode this and the four cheat queries below answer off, whatever the profile
// holds; the stored options themselves are not changed.
CheatSettings::CustomPowerups GameInfoManager::GetCustomPowerups() const {
  return IsInDemoMode() ? CheatSettings::CP_OFF : mUserInfo.mCheatOptions.mCustomPowerups;
}
bool GameInfoManager::IsStunnedGoaliesOn() const { return !IsInDemoMode() && mUserInfo.mCheatOptions.mStunnedGoalies != 0; }
bool GameInfoManager::IsInfinitePowerupsOn() const {
  return !IsInDemoMode() && mUserInfo.mCheatOptions.mInfinitePowerups != 0;
}
// The field names do not tell the cheat: mCheatTBD1Enabled drives the tilting field here, and
// mCheatTBD2Enabled the perfect strikes below.
bool GameInfoManager::IsTiltingFieldOn() const { return !IsInDemoMode() && mUserInfo.mCheatOptions.mCheatTBD1Enabled != 0; }
bool GameInfoManager::IsPerfectStrikesOn() const {
  return !IsInDemoMode() && mUserInfo.mCheatOptions.mCheatTBD2Enabled != 0;
}

// Chooses its source in the same order as GetGameplayOptions, except that mIsInScorza101Mode comes
// first and forces TRAINING. A change to the order in one must be made in the other.
eSkillLevel GameInfoManager::GetSkillLevel() const {
  if (mIsInScorza101Mode) return TRAINING;
  if (mUseCurGameSettings) return mCurGameGameplayOptions.SkillLevel;
  if (mCurrentMode == GM_FRIENDLY || mCurrentMode == GM_DEMO || mCurrentCup == nullptr)
    return mUserInfo.mGameplayOptions.SkillLevel;
  return mCurrentCup->mCupSettings.SkillLevel;
}
#endif

void GameInfoManager::OnPostGameState() {
  // Cleared first, so that GetGameplayOptions below returns the stored settings of the cup or
  // profile again, not the copy made for the match just ended.
  mUseCurGameSettings = false;
  mUserInfo.mAudioOptions.ApplySettings();
  GetGameplayOptions().OnSettingsUpdated();
  mUserInfo.mPowerupOptions.OnSettingsUpdated();
  mUserInfo.mCheatOptions.OnSettingsUpdated();
}

// ---- the match set-up ------------------------------------------------------------------------

void GameInfoManager::OnPreGameState() {
  // The copy is taken only when none is in force. If the flag is already set, the settings in
  // mCurGameGameplayOptions are kept as they stand.
  if (!mUseCurGameSettings) {
    const bool ownSettings = mCurrentMode == GM_FRIENDLY || mCurrentMode == GM_DEMO || mCurrentCup == nullptr;
    mCurGameGameplayOptions = ownSettings ? mUserInfo.mGameplayOptions : mCurrentCup->mCupSettings;
  }
  // Has to be set before ApplyDifficultySettings runs, which reads the level through
  // GetGameplayOptions and would otherwise miss the demonstration's override.
  mUseCurGameSettings = true;

  const char* const teamKeys[2] = {"team1", "team2"};
  const char* const sidekickKeys[2] = {"sidekick1", "sidekick2"};
  BasicString<char> name;
  for (short side = 0; side < 2; ++side) {
    // A team or sidekick named in the configuration replaces the one in the current mode's record;
    // without the key, the record's choice stands.
    if (ConfiguredName(teamKeys[side], name)) SetTeam(side, ConvertToTeamID(name.c_str()));
    if (ConfiguredName(sidekickKeys[side], name)) SetSidekick(side, ConvertToSidekickID(name.c_str()));
  }

  if (IsInCupMode()) OnPreCupGameState();
  if (IsInDemoMode()) {
    // Only the match's copy is changed, so the profile's skill level and game time are back in
    // force once OnPostGameState clears the flag.
    mCurGameGameplayOptions.SkillLevel = PROFESSIONAL;
    mCurGameGameplayOptions.GameTime = 120;
  } else if (mIsInScorza101Mode) {
    mCurGameGameplayOptions.GameTime = 59940;
  }
  ApplyDifficultySettings();
  // Done last, so a configured stadium overrides one chosen by any earlier step.
  if (ConfiguredName("stadium", name)) SetStadium(StadiumByName(name.c_str()));
}

void GameInfoManager::ApplyDifficultySettings() {
  s32 level = mIsInScorza101Mode ? TRAINING : GetGameplayOptions().SkillLevel;
  // A level no option offers plays as the default one.
  if (level < TRAINING || level >= NUM_SKILL_LEVELS) level = PROFESSIONAL;
  // With level LEGEND, a pad on side 0 and none on side 1, the result is DIFF_HUMAN and
  // DIFF_VERYHARD. With no pad on either side, as when there is no record, both sides get the
  // computer's difficulty for the level.
  for (int side = 0; side < 2; ++side) {
    bool human = false;
    for (unsigned short pad = 0; pad < GAMEINFO_MAX_PADS; ++pad) human = human || GetPlayingSide(pad) == side;
    mCurrentDifficulty[side] = human ? kDifficultyMap[level].withPad : kDifficultyMap[level].withoutPad;
  }
}

eStadiumID GameInfoManager::PickStadium(bool final, eStadiumID previous) const {
  const eStadiumID finalStadium = ValidMode(mCurrentMode) ? kFinalStadium[mCurrentMode] : STAD_INVALID;
  // The tournament has no stadium in kFinalStadium, so its last round is drawn like any other.
  if (IsInTournamentMode()) final = false;
  if (final) return finalStadium;
  const bool open[STAD_NUM] = {
      true,                       // STAD_VANTOR_STADIUM
      true,                       // STAD_QUERRA_NIBBET_STADIUM
      IsRuvvaUnlocked(),          // STAD_HG_FENNET
      true,                       // STAD_GRUMBO_STADIUM
      IsPokkoUnlocked(),          // STAD_POKKO_STADIUM
      IsSuperStadiumUnlocked(),   // STAD_SUPER_STADIUM
      IsForbiddenUnlocked(),      // STAD_FORBIDDEN_DOME
  };
  // Three stadiums are always open and at most two are refused, so the draw ends.
  for (;;) {
    // The draw indexes the open table directly, so it has to stay below STAD_NUM.
    const eStadiumID s = static_cast<eStadiumID>(tzRandom(STAD_NUM, &tzDefaultSeed));
    // A cup's final stadium is held back from its earlier rounds. In the Mushroom Cup,
    // STAD_QUERRA_NIBBET_STADIUM is refused here; if the previous match was at
    // STAD_VANTOR_STADIUM, that is refused next, and of the three stadiums always open
    // STAD_GRUMBO_STADIUM remains.
    if (IsInCupMode() && s == finalStadium) continue;
    if (s == previous || !open[s]) continue;
    return s;
  }
}

