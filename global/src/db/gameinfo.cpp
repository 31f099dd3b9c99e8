// The game database (interim: the friendly and demonstration match records,
// default options, the configured match set-up and the AI difficulties).
#include "global/src/db/gameinfo.h"

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/pad/padmanager.h"

namespace {

// The captain names and the sidekick names, by eTeamID and eSidekickID.
const char* const kTeamNames[TEAM_NUM] = {"fennet", "hulgar", "belmo",   "vantor", "querra",
                                          "skelvin", "grumbo", "pokko", "derivev"};
const char* const kSidekickNames[SK_NUM] = {"nibbet", "drubble", "clango", "snouta"};

const char* const kTrophyModelNames[NUM_BATTLE_TROPHIES] = {
    "gameplay/MushroomCup",      "gameplay/FlowerCup",      "gameplay/StarCup",      "gameplay/GorathCup",
    "gameplay/SuperMushroomCup", "gameplay/SuperFlowerCup", "gameplay/SuperStarCup", "gameplay/SuperGorathCup"};

// The first stadium whose world name equals the text in any letter case, else STAD_INVALID.
eStadiumID StadiumByName(const char* text) {
  for (s32 s = 0; s < STAD_NUM; ++s)
    if (tzStrICmp(g_szStadiumName[s], text) == 0) return static_cast<eStadiumID>(s);
  return STAD_INVALID;
}

// The AI difficulty of a side by skill level: a side a pad plays gets the
// human difficulty (the computer then runs only the pad's teammates).
struct DifficultyMapRow {
  eDifficultyID withPad;
  eDifficultyID withoutPad;
};
const DifficultyMapRow kDifficultyMap[NUM_SKILL_LEVELS] = {
    {DIFF_HUMAN, DIFF_BRAINDEAD},   // TRAINING
    {DIFF_HUMAN, DIFF_EASY},        // ROOKIE
    {DIFF_HUMAN, DIFF_MEDIUM},      // PROFESSIONAL
    {DIFF_HUMAN, DIFF_HARD},        // SUPERSTAR
    {DIFF_HUMAN, DIFF_VERYHARD},    // LEGEND
};

// The sides a "skipfe" start puts the connected pads on.
const s16 kSkipFrontEndPadSides[GAMEINFO_MAX_PADS] = {0, 1, 0, 1};

// The configuration's text under key, when the key exists.
bool ConfiguredName(const char* key, BasicString<char>& name) {
  Config& config = Config::Global();
  if (!config.Exists(key)) return false;
  name = config.Get<BasicString<char>>(key, BasicString<char>());
  return true;
}

bool ValidSide(short side) { return side == 0 || side == 1; }

}  // namespace

eTeamID ConvertToTeamID(const char* name) {
  if (name == nullptr) return TEAM_INVALID;
  for (int team = 0; team < TEAM_NUM; ++team) {
    if (tzStrICmp(name, kTeamNames[team]) == 0) return static_cast<eTeamID>(team);
  }
  return TEAM_INVALID;
}

eSidekickID ConvertToSidekickID(const char* name) {
  if (name == nullptr) return SK_INVALID;
  for (int sidekick = 0; sidekick < SK_NUM; ++sidekick) {
    if (tzStrICmp(name, kSidekickNames[sidekick]) == 0) return static_cast<eSidekickID>(sidekick);
  }
  return SK_INVALID;
}

GameInfoManager::GameInfoManager() {
  Config& config = Config::Global();
  if (config.Get<bool>("skipfe", false)) {
    // Straight into a match: a friendly in the Querra and Nibbet stadium with
    // every connected pad on a side.
    SetMode(GM_FRIENDLY);
    BasicGameInfo& record = mGameInfo[GM_FRIENDLY];
    record.mTeamIndex[0] = TEAM_VANTOR;
    record.mTeamIndex[1] = TEAM_BELMO;
    record.mStadiumIndex = STAD_QUERRA_NIBBET_STADIUM;
    if (!config.Get<bool>("dont_set_sides_when_skipfe", false)) {
      for (int pad = 0; pad < GAMEINFO_MAX_PADS; ++pad) {
        cGlobalPad* device = cPadManager::GetPad(pad);
        if (device != nullptr && device->IsConnected()) record.mPadSides[pad] = kSkipFrontEndPadSides[pad];
      }
    }
  }
}

const BasicGameInfo* GameInfoManager::CurrentRecord() const {
  return mCurrentMode >= GM_FRIENDLY && mCurrentMode <= GM_DEMO ? &mGameInfo[mCurrentMode] : nullptr;
}

BasicGameInfo* GameInfoManager::CurrentRecord() {
  return const_cast<BasicGameInfo*>(static_cast<const GameInfoManager*>(this)->CurrentRecord());
}

s32 GameInfoManager::GetPlayingSide(unsigned short pad) const {
  const BasicGameInfo* record = CurrentRecord();
  return record != nullptr && pad < GAMEINFO_MAX_PADS ? record->mPadSides[pad] : -1;
}

void GameInfoManager::SetPlayingSide(unsigned short pad, s32 side) {
  BasicGameInfo* record = CurrentRecord();
  if (record != nullptr && pad < GAMEINFO_MAX_PADS) record->mPadSides[pad] = static_cast<s16>(side);
}

void GameInfoManager::ResetPlayingSides() {
  BasicGameInfo* record = CurrentRecord();
  if (record == nullptr) return;
  for (s16& side : record->mPadSides) side = -1;
}

unsigned short GameInfoManager::GetNumPlayers() const {
  unsigned short players = 0;
  for (unsigned short pad = 0; pad < GAMEINFO_MAX_PADS; ++pad) {
    if (GetPlayingSide(pad) != -1) ++players;
  }
  return players;
}

eTeamID GameInfoManager::GetTeam(short side) const {
  const BasicGameInfo* record = CurrentRecord();
  return record != nullptr && ValidSide(side) ? record->mTeamIndex[side] : TEAM_INVALID;
}

void GameInfoManager::SetTeam(short side, eTeamID team) {
  BasicGameInfo* record = CurrentRecord();
  if (record != nullptr && ValidSide(side)) record->mTeamIndex[side] = team;
}

eSidekickID GameInfoManager::GetSidekick(short side) const {
  const BasicGameInfo* record = CurrentRecord();
  return record != nullptr && ValidSide(side) ? record->mSidekickIndex[side] : SK_INVALID;
}

void GameInfoManager::SetSidekick(short side, eSidekickID sidekick) {
  BasicGameInfo* record = CurrentRecord();
  if (record != nullptr && ValidSide(side)) record->mSidekickIndex[side] = sidekick;
}

eStadiumID GameInfoManager::GetStadium() const {
  const BasicGameInfo* record = CurrentRecord();
  return record != nullptr ? record->mStadiumIndex : STAD_INVALID;
}

void GameInfoManager::SetStadium(eStadiumID stadium) {
  BasicGameInfo* record = CurrentRecord();
  if (record != nullptr) record->mStadiumIndex = stadium;
}

const GameplaySettings& GameInfoManager::GetGameplayOptions() const {
  return mUseCurGameSettings ? mCurGameGameplayOptions : mUserInfo.mGameplayOptions;
}

void GameInfoManager::OnPreGameState() {
  if (!mUseCurGameSettings) mCurGameGameplayOptions = mUserInfo.mGameplayOptions;
  mUseCurGameSettings = true;

  const char* const teamKeys[2] = {"team1", "team2"};
  const char* const sidekickKeys[2] = {"sidekick1", "sidekick2"};
  BasicString<char> name;
  for (short side = 0; side < 2; ++side) {
    if (ConfiguredName(teamKeys[side], name)) SetTeam(side, ConvertToTeamID(name.c_str()));
    if (ConfiguredName(sidekickKeys[side], name)) SetSidekick(side, ConvertToSidekickID(name.c_str()));
  }

  if (IsInDemoMode()) {
    mCurGameGameplayOptions.SkillLevel = PROFESSIONAL;
    mCurGameGameplayOptions.GameTime = 120;
  } else if (mIsInScorza101Mode) {
    mCurGameGameplayOptions.GameTime = 59940;
  }
  ApplyDifficultySettings();
  if (ConfiguredName("stadium", name)) SetStadium(StadiumByName(name.c_str()));
}

void GameInfoManager::ApplyDifficultySettings() {
  s32 level = mIsInScorza101Mode ? TRAINING : GetGameplayOptions().SkillLevel;
  if (level < TRAINING || level >= NUM_SKILL_LEVELS) level = PROFESSIONAL;
  for (int side = 0; side < 2; ++side) {
    bool human = false;
    for (unsigned short pad = 0; pad < GAMEINFO_MAX_PADS; ++pad) human = human || GetPlayingSide(pad) == side;
    mCurrentDifficulty[side] = human ? kDifficultyMap[level].withPad : kDifficultyMap[level].withoutPad;
  }
}

VisualSettings::VisualSettings() : mIsWidescreen(Config::Global().Get<bool>("widescreen", false) ? 1 : 0) {}

bool GameInfoManager::HasTrophy(eTrophyType trophy) const {
  if (Config::Global().Get<bool>("givealltrophies", false)) return true;
  if (trophy < 0 || trophy >= NUM_TROPHIES) return false;
  return (mUserInfo.mTrophyMask & (1u << trophy)) != 0;
}

bool GameInfoManager::IsSuperCupModeUnlocked() const {
  if (mUnlockEverything) return true;
  for (s32 trophy = TROPHY_MUSHROOM_CUP; trophy <= TROPHY_GORATH_CUP; ++trophy)
    if (!HasTrophy(static_cast<eTrophyType>(trophy))) return false;
  return true;
}

const char* const g_szStadiumName[STAD_NUM] = {"Vantor_Stadium", "The_Palace",    "HG_Fennet",     "Grumbo_Stadium",
                                               "Pokko_Stadium",  "Super_Stadium", "Forbidden_Dome"};

const char* GetThrophyModelName(eTrophyType trophy) {
  if (trophy < 0 || trophy >= NUM_BATTLE_TROPHIES) return "invalid eTrophyType";
  return kTrophyModelNames[trophy];
}

bool SaveLoad::CardBusy() { return false; }

s32 SaveLoad::GetSaveBlockSize(int /*slot*/) {
  // The game's data with its 8-byte header, then the banner and icon file.
  constexpr u32 kBlockBytes = 8192;
  constexpr u32 kDataBytes = 18178 + 8;
  constexpr u32 kBannerBytes = 8256;
  return s32((kDataBytes + kBlockBytes - 1) / kBlockBytes + (kBannerBytes + kBlockBytes - 1) / kBlockBytes);
}
