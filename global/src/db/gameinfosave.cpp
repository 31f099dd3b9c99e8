// The save payload of the game-information store: the profile, the ten cups
// in member order and the custom tournament, each at the end of the one
// before; the check a load runs on a payload before it is taken; and the
// profile identity test.
#include <cstdio>

#include "global/src/db/gameinfo.h"
#include "global/src/db/saveform.h"
#include "sdk/os/os.h"

namespace {

// The most the milestone counters reach.
constexpr u32 kMostMilestoneCount = 9999;
// The trophy bits of the second byte that name a trophy (8 to 12).
constexpr u8 kSecondTrophyByteBits = (1u << (NUM_TROPHIES - 8)) - 1;
// The last place a cup's history records (a league of eight).
constexpr s32 kLastPlace = GAMEINFO_MAX_CUP_TEAMS - 1;
constexpr s32 kLowestS32 = -0x7FFFFFFF - 1;
constexpr s32 kHighestS32 = 0x7FFFFFFF;

template <class Archive>
void TransferAudioSettings(Archive& a, AudioSettings& s) {
  // Volume steps are kept as an ini gave them; only their use is bounded.
  for (s32* step : {&s.MusicVolume, &s.SFXVolume, &s.VoiceVolume}) a.S32(*step, kLowestS32, kHighestS32);
  a.Enum(s.Mode, STEREO, DOLBY);
  for (s32* step : {&s.DefaultMusicVolume, &s.DefaultSFXVolume, &s.DefaultVoiceVolume})
    a.S32(*step, kLowestS32, kHighestS32);
  // Nothing applied yet (audio off in the release program) leaves INVALID.
  a.Enum(s.DefaultMode, INVALID, DOLBY);
}

template <class Archive>
void TransferVisualSettings(Archive& a, VisualSettings& s) {
  a.Bool(s.mIsAutoZoomCamera);
  a.Pad(3);
  a.F32(s.mCameraZoomLevel, 0.0f, 1.0f);
  a.Bool(s.mIsWidescreen);
  a.Pad(3);
}

template <class Archive>
void TransferPowerupSettings(Archive& a, PowerupSettings& s) {
  for (u8* flag : {&s.RedShells, &s.GreenShells, &s.BlueShells, &s.QuilloShells, &s.Glowkin, &s.Twister,
                   &s.Blastiks, &s.Bananas})
    a.Bool(*flag);
}

template <class Archive>
void TransferCheatSettings(Archive& a, CheatSettings& s) {
  a.Enum(s.mCustomPowerups, CheatSettings::CP_OFF, CheatSettings::CP_ENCHANCEMENT);
  for (u8* flag : {&s.mStunnedGoalies, &s.mInfinitePowerups, &s.mCheatTBD1Enabled, &s.mCheatTBD2Enabled})
    a.Bool(*flag);
}

template <class Archive>
void TransferCupRecord(Archive& a, CupRecord& r) {
  // The date is the console's calendar's; the store only keeps it.
  for (s32* field : {&r.mDate.sec, &r.mDate.min, &r.mDate.hour, &r.mDate.mday, &r.mDate.mon, &r.mDate.year,
                     &r.mDate.wday, &r.mDate.yday, &r.mDate.msec, &r.mDate.usec})
    a.S32(*field, kLowestS32, kHighestS32);
  a.S8(r.mPlace, CUP_PLACE_KNOCKED_OUT, kLastPlace);
  a.Require(r.mPlace != -1, "a place no cup gives");
  a.Pad(3);
  a.Enum(r.mTeam, TEAM_INVALID, TEAM_DERIVEV);
#if TZ_RELEASE
  a.Enum(r.mDifficulty, TRAINING, LEGEND);
#endif
}

template <class Archive>
void TransferSpoil(Archive& a, Spoil& s) {
  for (CupRecord& record : s.mCupHistory) TransferCupRecord(a, record);
  a.U8(s.mNumRecords);
  a.Require(s.mNumRecords <= SPOIL_MAX_RECORDS, "more cup records than a history holds");
  a.Pad(1);
  a.U16(s.mNumWins, SPOIL_MAX_COUNT);
  a.U16(s.mNumLosses, SPOIL_MAX_COUNT);
  a.U16(s.mNumCupWins, SPOIL_MAX_COUNT);
  a.Enum(s.mCurrentChamp, TEAM_INVALID, TEAM_DERIVEV);
  a.Bool(s.mIsCPUChamp);
  a.Pad(3);
}

template <class Archive>
void TransferUserInfo(Archive& a, UserInfo& u) {
  a.U32(u.mSaveID);
  TransferAudioSettings(a, u.mAudioOptions);
  TransferVisualSettings(a, u.mVisualOptions);
  TransferGameplaySettings(a, u.mGameplayOptions);
  TransferPowerupSettings(a, u.mPowerupOptions);
  TransferCheatSettings(a, u.mCheatOptions);
  a.U8(u.mTrophies[0]);
  a.U8(u.mTrophies[1]);
  a.Require((u.mTrophies[1] & ~kSecondTrophyByteBits) == 0, "a trophy bit of no trophy");
  a.Pad(2);
  for (Spoil& spoil : u.mSpoils) TransferSpoil(a, spoil);
  a.Bool(u.mIsFlowerCupUnlocked);
  a.Bool(u.mIsStarCupUnlocked);
  for (u16* counter : {&u.mNumGamesPlayed, &u.mNumGoalsScored, &u.mNumSTSAttempts, &u.mNumPerfectPasses, &u.mNumHits})
    a.U16(*counter, kMostMilestoneCount);
#if TZ_RELEASE
  TransferBasicGameInfo(a, u.mGorathCupFinalRound);
#endif
}

// Reports a refused payload: which record, where, and why.
bool Refuse(const char* record, u32 recordStart, const SaveChecker& checker) {
  OSReport("GameInfoManager: the save's %s is refused at byte %u of the payload: %s\n", record,
           recordStart + checker.FailureOffset(), checker.Failure());
  return false;
}

}  // namespace

// ---- the payload -----------------------------------------------------------------------------

namespace {

// The ten cups in payload order, with their names for a refusal.
struct PayloadCups {
  explicit PayloadCups(const GameInfoManager& info)
      : cups{&info.mMushroomCupSeries,      &info.mFlowerCupSeries,        &info.mStarCupSeries,
             &info.mGorathCupSeries,        &info.mGorathCupKnockout,      &info.mSuperMushroomCupSeries,
             &info.mSuperFlowerCupSeries,   &info.mSuperStarCupSeries,     &info.mSuperGorathCupSeries,
             &info.mSuperGorathCupKnockout} {}

  static constexpr int kCount = 10;
  static constexpr const char* kNames[kCount] = {
      "Mushroom cup",           "Flower cup",        "Star cup",          "Gorath cup league",
      "Gorath cup knockout",    "Super Mushroom cup", "Super Flower cup", "Super Star cup",
      "Super Gorath cup league", "Super Gorath cup knockout"};
  const BaseCup* cups[kCount];
};

}  // namespace

u32 GameInfoManager::GetMemoryCardDataSize() const {
  u32 size = GAMEINFO_PROFILE_SAVE_SIZE;
  for (const BaseCup* cup : PayloadCups(*this).cups) size += static_cast<u32>(cup->GetSaveDataSize());
  return size + static_cast<u32>(mCustomTournamentInfo.GetSaveDataSize());
}

void GameInfoManager::GetMemoryCardData(void* data) const {
  u8* out = static_cast<u8*>(data);
  SaveWriter profile(out);
  TransferUserInfo(profile, const_cast<UserInfo&>(mUserInfo));
  out = profile.Position();
  for (const BaseCup* cup : PayloadCups(*this).cups) out = cup->SerializeData(out);
  mCustomTournamentInfo.SerializeData(out);
}

bool GameInfoManager::CheckMemoryCardData(const void* data, u32 size) const {
  if (data == nullptr) {
    OSReport("GameInfoManager: a save payload without data is refused\n");
    return false;
  }
  if (size != GetMemoryCardDataSize()) {
    OSReport("GameInfoManager: a save payload of %u bytes is refused: this program's is %u\n", size,
             GetMemoryCardDataSize());
    return false;
  }
  const u8* bytes = static_cast<const u8*>(data);
  u32 at = 0;
  {
    SaveChecker checker(bytes, GAMEINFO_PROFILE_SAVE_SIZE);
    UserInfo scratch;
    TransferUserInfo(checker, scratch);
    if (!checker.Ok()) return Refuse("profile", at, checker);
    at += GAMEINFO_PROFILE_SAVE_SIZE;
  }
  const PayloadCups payload(*this);
  for (int c = 0; c < PayloadCups::kCount; ++c) {
    const u32 cupSize = static_cast<u32>(payload.cups[c]->GetSaveDataSize());
    SaveChecker checker(bytes + at, cupSize);
    payload.cups[c]->CheckSaveData(checker);
    if (!checker.Ok()) return Refuse(PayloadCups::kNames[c], at, checker);
    at += cupSize;
  }
  SaveChecker checker(bytes + at, static_cast<u32>(mCustomTournamentInfo.GetSaveDataSize()));
  CustomTournament::CheckSaveData(checker);
  if (!checker.Ok()) return Refuse("custom tournament", at, checker);
  return true;
}

void GameInfoManager::SetMemoryCardData(const void* data) {
  const u8* in = static_cast<const u8*>(data);
  SaveReader profile(in);
  TransferUserInfo(profile, mUserInfo);
  in = profile.Position();
  for (const BaseCup* cup : PayloadCups(*this).cups) {
    const_cast<BaseCup*>(cup)->DeserializeData(in);
    in += cup->GetSaveDataSize();
  }
  mCustomTournamentInfo.DeserializeData(in);
  RepointTournament();
}

bool GameInfoManager::CheckSaveIDChanged(const void* data) const {
  return tzReadBigU32(data) != mUserInfo.mSaveID;
}

void GameInfoManager::RepointTournament() {
  // The load built the tournament's cup afresh: what pointed into the old
  // one points into the new one, at the match its schedule stands on.
  BaseCup* cup = mCustomTournamentInfo.m_cup;
  if (mCurrentMode == GM_TOURNAMENT) mCurrentCup = cup;
  if (cup == nullptr) {
    mGameInfo[GM_TOURNAMENT] = nullptr;
    return;
  }
  const int rounds = cup->GetNumRounds();
  const bool knockout = mCustomTournamentInfo.m_tournMode == TM_KNOCKOUT;
  int index = cup->mRoundNumber;
  if (index < 0) {
    // A knockout's stages count from its last round; an unstarted schedule
    // stands on its first match, a finished one on its last.
    index = index == GAMEINFO_ROUND_NOT_STARTED ? 0 : index == -4 ? rounds - 3 : index == -3 ? rounds - 2 : rounds - 1;
  }
  if (index < 0) index = 0;
  if (index >= rounds) index = rounds - 1;
  const int games = knockout ? cup->GetNumTeams() >> (index + 1) : cup->GetNumTeams() / 2;
  int game = cup->mGameNumber;
  if (game >= games) game = games - 1;
  if (game < 0) game = 0;
  mGameInfo[GM_TOURNAMENT] = cup->GetGameInfo(index, game);
}
