// The store's save payload: its size, the profile's byte offsets, a save and
// load that reproduces it byte for byte, the identity test, the check that
// refuses a payload holding a value this program never writes, and the
// tournament's mode and record set again after a load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/global/src/core/endian.h"
#include "global/src/db/gameinfo.h"

namespace {

#if TZ_RELEASE
// The payload is the sum of its parts: 4412 for the profile, 11766 for the ten cups and 2359 for
// the tournament make 18537. A record that grows in one build changes its total here and each
// offset derived from it.
constexpr u32 kPayload = 18537;
constexpr u32 kProfile = 4412;
constexpr u32 kSpoil = 536;
constexpr u32 kCupRecord = 52;
constexpr u32 kTournament = 2359;
#else
// The same ten cups take 11766 bytes here too, so 4060 + 11766 + 2352 = 18178. The totals differ
// between the builds because the profile and the tournament do.
constexpr u32 kPayload = 18178;
constexpr u32 kProfile = 4060;
constexpr u32 kSpoil = 496;
constexpr u32 kCupRecord = 48;
constexpr u32 kTournament = 2352;
#endif
// Where the records after the profile begin.
constexpr u32 kMushroom = kProfile;
// 478 is the saved size of a league of four teams over three rounds: a head of 27 bytes, six match
// records of 32, four standings entries of 64 and three result bytes.
constexpr u32 kFlower = kMushroom + 478;
constexpr u32 kStar = kFlower + 896;
// Two records of 1442 bytes stand between the Flower cup and this one, the Star cup being the
// first. Both terms are needed, or every later offset falls 1442 bytes short.
constexpr u32 kGorathKnockout = kStar + 1442 + 1442;
// The five sizes added here are the Gorath knockout itself and the four series that follow it.
constexpr u32 kSuperGorathKnockout = kGorathKnockout + 382 + 673 + 1381 + 2345 + 2345;
constexpr u32 kCustom = kSuperGorathKnockout + 382;
// Offsets inside a spoil, and of the counters after the spoils.
constexpr u32 kSpoils = 80;
// The records are stored at full capacity, whatever the count says, so the counters of a spoil
// have a fixed place. Ten records of 48 bytes put them at 480, and 16 bytes of counters and gaps
// complete the 496.
constexpr u32 kNumRecords = SPOIL_MAX_RECORDS * kCupRecord;
// With eight spoils this is 80 + 8 * 496 = 4048 in the development build and 80 + 8 * 536 = 4368
// in the release build.
constexpr u32 kAfterSpoils = kSpoils + GAMEINFO_NUM_CUPS * kSpoil;

// Each call gives a separate store that the caller owns, so a test can hold a saving and a loading
// one side by side without touching a shared instance.
std::unique_ptr<GameInfoManager> NewStore() { return std::make_unique<GameInfoManager>(); }

// The buffer is sized by the store itself and starts as zeroes, so two payloads can be compared
// byte for byte.
std::vector<u8> Payload(const GameInfoManager& info) {
  std::vector<u8> bytes(info.GetMemoryCardDataSize(), 0);
  info.GetMemoryCardData(bytes.data());
  return bytes;
}

// Reads four bytes, high byte first. There is no bounds check, so the offset must leave four bytes
// before the vector's end.
u32 Word(const std::vector<u8>& b, u32 at) { return tzReadBigU32(&b[at]); }
// The result is widened without a sign, so a negative 16-bit field shows as its bit pattern: -2
// reads as 0xFFFE.
u32 Half(const std::vector<u8>& b, u32 at) { return tzReadBigU16(&b[at]); }

// A store with something other than its defaults in every record kind.
void Dress(GameInfoManager& info) {
  UserInfo& u = info.mUserInfo;
  // Four different bytes, so a swapped byte order would show in the payload.
  u.mSaveID = 0xDEADBEEFu;
  // Only the music volume moves away from its default; the volumes at offsets 8 and 20 stay at 8,
  // which tells the neighbouring words apart.
  u.mAudioOptions.MusicVolume = 3;
  u.mAudioOptions.Mode = DOLBY;
  u.mAudioOptions.DefaultMode = MONO;
  u.mVisualOptions.mIsAutoZoomCamera = 0;
  // 0.75 has an exact binary form, so the offsets test can compare it for equality after the trip
  // through the bytes.
  u.mVisualOptions.mCameraZoomLevel = 0.75f;
  u.mVisualOptions.mIsWidescreen = 1;
  u.mGameplayOptions.SkillLevel = SUPERSTAR;
  u.mGameplayOptions.GameTime = 600;
  u.mGameplayOptions.RumbleEnabled = 0;
  u.mPowerupOptions.Bananas = 0;
  u.mPowerupOptions.RedShells = 0;
  u.mCheatOptions.mCustomPowerups = CheatSettings::CP_GIANT;
  u.mCheatOptions.mCheatTBD2Enabled = 1;
  u.mTrophies[0] = 0x81;
  u.mTrophies[1] = 0x12;
  Spoil& star = u.mSpoils[GM_STAR_CUP - 1];
  // Two records are counted but only the second is filled in. The first keeps its defaults, which
  // lets the offsets test look at a record with no team beside one with a team.
  star.mNumRecords = 2;
  star.mCupHistory[1].mDate.year = 2003;
  star.mCupHistory[1].mDate.mon = 11;
  star.mCupHistory[1].mPlace = CUP_PLACE_KNOCKED_OUT;
  star.mCupHistory[1].mTeam = TEAM_QUERRA;
#if TZ_RELEASE
  star.mCupHistory[1].mDifficulty = LEGEND;
  u.mGorathCupFinalRound.mTeamIndex[0] = TEAM_DERIVEV;
  u.mGorathCupFinalRound.mFinalScore[1] = 4;
#endif
  star.mNumWins = 999;
  star.mNumLosses = 12;
  star.mNumCupWins = 3;
  star.mCurrentChamp = TEAM_FENNET;
  star.mIsCPUChamp = true;
  u.mIsStarCupUnlocked = true;
  // 9999 is the highest count the check takes; the crafted payloads show 10000 refused.
  u.mNumGamesPlayed = 9999;
  u.mNumHits = 0x1234;

  info.mMushroomCupSeries.mRoundNumber = 2;
  info.mMushroomCupSeries.mGameNumber = 1;
  info.mMushroomCupSeries.mUserSelectedTeam = TEAM_GRUMBO;
  // The human teams are a bit mask indexed by team id, not a count.
  info.mMushroomCupSeries.mHumanTeams = 1u << TEAM_GRUMBO;
  info.mMushroomCupSeries.mCupStarted = true;
  // Index 5 is the last of the six match records of this form, and a forfeit is stored as a
  // negative score in place of a goal count.
  info.mMushroomCupSeries.mGameInfo[5].mFinalScore[0] = GAMEINFO_FORFEIT_SCORE;
  info.mMushroomCupSeries.mTeamStats[2].mTeamIndex = TEAM_GRUMBO;
  info.mMushroomCupSeries.mTeamStats[2].mPlayerTotalStats.mNumGoalsFor = 17;
  info.mMushroomCupSeries.mRoundResults[1] = 0;
  // Negative rounds belong to the knockout: -4 is the quarter-finals, -3 the semi-finals and -2
  // the final. League rounds count up from 0.
  info.mGorathCupKnockout.mRoundNumber = -2;
  info.mSuperGorathCupKnockout.mRoundNumber = -1;
  // The last pad of the last of 56 match records, so a loop that ends one short would lose this
  // value.
  info.mSuperStarCupSeries.mGameInfo[55].mPadSides[3] = 1;

  CustomTournament& t = info.mCustomTournamentInfo;
  t.m_tournMode = TM_LEAGUE;
  t.m_numTeams = 5;
  t.m_numGamesPerTeam = 1;
  // The cup is built from the mode, the number of teams and the games per team, so those three
  // must be set first. Only then is there a cup for the next lines to write into.
  t.ConstructCup();
  // The last place such a league can stand at: five teams play rounds 0 to 4 with two games each,
  // so round 4 with game 2 is the end of the final round. One step further, round 5, is among the
  // refused payloads.
  t.m_cup->mRoundNumber = 4;
  t.m_cup->mGameNumber = 2;
  t.m_cup->GetTeamStats(3)->mTeamIndex = TEAM_HULGAR;
}

class GameInfoSaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_Store = NewStore();
    Dress(*m_Store);
    // Taken after the store is dressed, so this is the reference payload; tests that alter bytes
    // work on a copy of it.
    m_Saved = Payload(*m_Store);
  }
  std::unique_ptr<GameInfoManager> m_Store;
  std::vector<u8> m_Saved;
};

TEST_F(GameInfoSaveTest, ThePayloadIsTheProfileTheTenCupsAndTheTournament) {
  const auto fresh = NewStore();
  EXPECT_EQ(fresh->GetMemoryCardDataSize(), kPayload);
  // A fresh store and one with a constructed league of five give the same size, so the
  // tournament's part has a fixed length that does not follow the cup inside it.
  EXPECT_EQ(m_Store->GetMemoryCardDataSize(), kPayload) << "whatever the tournament holds";
  // Ties the offsets to the total: if one record size above is wrong, the end of the last record
  // no longer meets the payload's end.
  EXPECT_EQ(kCustom + kTournament, kPayload);
  // Each record begins where the one before it ends.
  EXPECT_EQ(Half(m_Saved, kMushroom + 8), 2u) << "the Mushroom cup's round";
  EXPECT_EQ(Word(m_Saved, kMushroom), static_cast<u32>(TEAM_GRUMBO));
  EXPECT_EQ(Word(m_Saved, kFlower), 0xFFFFFFFFu) << "the Flower cup has no team";
  EXPECT_EQ(Half(m_Saved, kGorathKnockout + 8), 0xFFFEu) << "the Gorath knockout's round -2";
  EXPECT_EQ(Half(m_Saved, kSuperGorathKnockout + 8), 0xFFFFu);
  // The tournament opens with seven bytes: the mode as a word (0 is the league), then one byte
  // each for the team count, the games per team and whether the cup is built. The cup follows
  // directly at offset 7, with no alignment.
  EXPECT_EQ(std::vector<u8>(m_Saved.begin() + kCustom, m_Saved.begin() + kCustom + 7),
            (std::vector<u8>{0, 0, 0, 0, 5, 1, 1}));
  EXPECT_EQ(Half(m_Saved, kCustom + 7 + 8), 4u) << "the tournament cup's round";
}

TEST_F(GameInfoSaveTest, TheProfileFieldsSitAtTheirOffsets) {
  const std::vector<u8>& b = m_Saved;
  EXPECT_EQ(Word(b, 0), 0xDEADBEEFu);
  EXPECT_EQ(Word(b, 4), 3u);
  EXPECT_EQ(Word(b, 8), 8u);
  EXPECT_EQ(Word(b, 16), static_cast<u32>(DOLBY));
  EXPECT_EQ(Word(b, 20), 8u);
  EXPECT_EQ(Word(b, 32), static_cast<u32>(MONO));
  // A flag takes one byte, and the float after it starts at 40, so bytes 37 to 39 are a gap.
  EXPECT_EQ(b[36], 0);
  EXPECT_EQ(tzReadBigF32(&b[40]), 0.75f);
  EXPECT_EQ(b[44], 1);
  EXPECT_EQ(Word(b, 48), static_cast<u32>(SUPERSTAR));
  EXPECT_EQ(Word(b, 52), 600u);
  // The single zero is the rumble flag that the dressed store turned off.
  EXPECT_EQ(std::vector<u8>(b.begin() + 56, b.begin() + 60), (std::vector<u8>{1, 1, 1, 0}));
  // The two zeroes are the two power-ups switched off; the other six keep their default of 1.
  EXPECT_EQ(std::vector<u8>(b.begin() + 60, b.begin() + 68), (std::vector<u8>{0, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(Word(b, 68), static_cast<u32>(CheatSettings::CP_GIANT));
  EXPECT_EQ(std::vector<u8>(b.begin() + 72, b.begin() + 76), (std::vector<u8>{0, 0, 0, 1}));
  // The trophies end at byte 77 and the spoils begin at 80, which leaves bytes 78 and 79 as a gap.
  EXPECT_EQ(b[76], 0x81);
  EXPECT_EQ(b[77], 0x12);
  // Spoils are indexed by the cup's mode minus one, so any offset into them has to make the same
  // shift.
  const u32 star = kSpoils + (GM_STAR_CUP - 1) * kSpoil;
  const u32 record = star + kCupRecord;
  // The date is stored as words with the month fifth and the year sixth, hence offsets 16 and 20.
  EXPECT_EQ(Word(b, record + 20), 2003u) << "the date's year";
  EXPECT_EQ(Word(b, record + 16), 11u) << "its month";
  // 0xFE is -2 as a signed byte. The neighbouring 0xFF, -1, is no place at all and is refused by
  // the check.
  EXPECT_EQ(b[record + 40], 0xFE) << "knocked out";
  EXPECT_EQ(Word(b, record + 44), static_cast<u32>(TEAM_QUERRA));
#if TZ_RELEASE
  EXPECT_EQ(Word(b, record + 48), static_cast<u32>(LEGEND));
#endif
  EXPECT_EQ(Word(b, star + 44), 0xFFFFFFFFu) << "an unused record has no team";
  EXPECT_EQ(b[star + kNumRecords], 2);
  // The record count is one byte and the wins start two bytes on, so a gap byte lies between them.
  EXPECT_EQ(Half(b, star + kNumRecords + 2), 999u);
  EXPECT_EQ(Half(b, star + kNumRecords + 4), 12u);
  EXPECT_EQ(Half(b, star + kNumRecords + 6), 3u);
  EXPECT_EQ(Word(b, star + kNumRecords + 8), static_cast<u32>(TEAM_FENNET));
  EXPECT_EQ(b[star + kNumRecords + 12], 1);
  EXPECT_EQ(Word(b, kSpoils + kNumRecords + 8), 0xFFFFFFFFu) << "the Mushroom cup has no champion";
  EXPECT_EQ(b[kAfterSpoils], 0) << "the Flower cup is locked";
  EXPECT_EQ(b[kAfterSpoils + 1], 1);
  EXPECT_EQ(Half(b, kAfterSpoils + 2), 9999u);
  EXPECT_EQ(Half(b, kAfterSpoils + 10), 0x1234u);
#if TZ_RELEASE
  EXPECT_EQ(kAfterSpoils + 12, 4380u);
  EXPECT_EQ(Word(b, kAfterSpoils + 12), static_cast<u32>(TEAM_DERIVEV)) << "the Gorath cup's final";
  // The match record has two team words, two sidekick words, a stadium word and four pad halves
  // before its scores: 28 bytes, so the second score is at 30.
  EXPECT_EQ(Half(b, kAfterSpoils + 12 + 30), 4u);
#else
  // Here the profile ends with its counters, 4048 + 12 = 4060, and has no match record after them.
  EXPECT_EQ(kAfterSpoils + 12, kProfile);
#endif
}

TEST_F(GameInfoSaveTest, ALoadIntoAFreshStoreReproducesThePayload) {
  // The check comes before the load, the order in which a payload is meant to be taken.
  ASSERT_TRUE(m_Store->CheckMemoryCardData(m_Saved.data(), kPayload));
  const auto fresh = NewStore();
  // The mode and the team are live state that is not part of the payload. They are set before the
  // load so that the end of the test can show they survived it.
  fresh->SetMode(GM_FRIENDLY);
  fresh->SetTeam(0, TEAM_SKELVIN);
  fresh->SetMemoryCardData(m_Saved.data());
  EXPECT_EQ(Payload(*fresh), m_Saved);
  EXPECT_EQ(fresh->mUserInfo.mSaveID, 0xDEADBEEFu);
  EXPECT_EQ(fresh->mUserInfo.mSpoils[GM_STAR_CUP - 1].mCupHistory[1].mTeam, TEAM_QUERRA);
  EXPECT_EQ(fresh->mMushroomCupSeries.mTeamStats[2].mPlayerTotalStats.mNumGoalsFor, 17);
  // The payload holds no pointer; the load has to build the tournament's cup anew from the saved
  // mode and counts before it can fill it.
  ASSERT_NE(fresh->mCustomTournamentInfo.m_cup, nullptr);
  EXPECT_EQ(fresh->mCustomTournamentInfo.m_cup->GetTeamStats(3)->mTeamIndex, TEAM_HULGAR);
  // Nothing but the saved data changes.
  EXPECT_EQ(fresh->mCurrentMode, GM_FRIENDLY);
  EXPECT_EQ(fresh->GetTeam(0), TEAM_SKELVIN);
}

TEST_F(GameInfoSaveTest, AlignmentBytesAreZeroHoweverTheStoreWasMade) {
  // The extra bytes leave room to move the start forward to an aligned address wherever the vector
  // happens to lie.
  std::vector<unsigned char> dirty(sizeof(GameInfoManager) + alignof(GameInfoManager));
  // Every byte, the gaps between members included, starts as 0xCD. If the payload were copied from
  // memory with its padding, those bytes would reach it.
  std::memset(dirty.data(), 0xCD, dirty.size());
  // The distance to the next aligned address. With an alignment of 16 and a remainder of 4 it is
  // 12; with a remainder of 0 the inner result is 16, which the outer remainder turns back into 0.
  void* at = dirty.data() + (alignof(GameInfoManager) - reinterpret_cast<uintptr_t>(dirty.data()) %
                                                             alignof(GameInfoManager)) %
                                alignof(GameInfoManager);
  GameInfoManager* store = new (at) GameInfoManager();
  Dress(*store);
  EXPECT_EQ(Payload(*store), m_Saved);
  // The vector owns the memory, so the object is ended by hand and must not be deleted.
  store->~GameInfoManager();
}

TEST_F(GameInfoSaveTest, TheIdentityTestTellsAnotherProfile) {
  EXPECT_FALSE(m_Store->CheckSaveIDChanged(m_Saved.data()));
  const auto other = NewStore();
  // The two stores need different save ids, and the test is then made in both directions and
  // against each store's own payload.
  other->mUserInfo.mSaveID = 0x0BADF00Du;
  const std::vector<u8> theirs = Payload(*other);
  EXPECT_TRUE(m_Store->CheckSaveIDChanged(theirs.data()));
  EXPECT_TRUE(other->CheckSaveIDChanged(m_Saved.data()));
  EXPECT_FALSE(other->CheckSaveIDChanged(theirs.data()));
}

// Mended: a payload whose checksum matched was taken whole, and a value no
// save of this program holds indexed arrays or reached a null cup.  The check
// refuses such payloads before anything changes.
struct Craft {
  const char* what;
  std::function<void(std::vector<u8>&)> change;
  bool accepted;
};

void PutWord(std::vector<u8>& b, u32 at, u32 v) { tzWriteBigU32(&b[at], v); }
// Negative values are given as their 16-bit pattern, so 0xFFFB puts -5 into the payload.
void PutHalf(std::vector<u8>& b, u32 at, u16 v) {
  b[at] = static_cast<u8>(v >> 8);
  b[at + 1] = static_cast<u8>(v);
}

TEST_F(GameInfoSaveTest, APayloadWithAValueThisProgramNeverWritesIsRefusedAndNothingChanges) {
  // The 27 bytes are the cup's head: team and sidekick words, three halves for round, game and
  // human teams, the started flag and twelve bytes of settings.
  const u32 mushroomRecord0 = kMushroom + 27;
  const u32 mushroomStandings = kMushroom + 27 + 32 * 6;
  // The results start at 27 + 192 + 256 = 475 within the cup, and its three result bytes end it at
  // 478.
  const u32 mushroomResults = mushroomStandings + 64 * 4;
  const u32 starSpoil = kSpoils + (GM_STAR_CUP - 1) * kSpoil;
  // Several cases sit just past a limit that another one touches. A round of the Mushroom cup has
  // two games, so game 2 is accepted as the round's end and 3 is refused. Team ids run from 0 to
  // 8, so 9 is no champion and bit 9 of the mask, 0x200, is no team. 0x40000000 is the float 2.0
  // and 0x7FC00000 is not a number, which an ordinary range comparison can let through.
  const Craft crafts[] = {
      // The cases.
      {"tournament mode 7", [](auto& b) { PutWord(b, kCustom, 7); }, false},
      {"a constructed league of 9", [](auto& b) { b[kCustom + 4] = 9; }, false},
      {"round 40", [](auto& b) { PutHalf(b, kMushroom + 8, 40); }, false},
      {"team 12", [=](auto& b) { PutWord(b, mushroomRecord0, 12); }, false},
      {"pad side 3", [=](auto& b) { PutHalf(b, mushroomRecord0 + 20 + 6, 3); }, false},
      {"11 cup records", [=](auto& b) { b[starSpoil + kNumRecords] = 11; }, false},
      // Other indexes and enums.
      {"a place of 8", [=](auto& b) { b[starSpoil + 40] = 8; }, false},
      {"a place of -1", [=](auto& b) { b[starSpoil + 40] = 0xFF; }, false},
      {"a champion of 9", [=](auto& b) { PutWord(b, starSpoil + kNumRecords + 8, 9); }, false},
      {"1000 cup wins", [=](auto& b) { PutHalf(b, starSpoil + kNumRecords + 6, 1000); }, false},
      {"a sidekick of 4", [=](auto& b) { PutWord(b, mushroomRecord0 + 12, 4); }, false},
      {"a stadium of 7", [=](auto& b) { PutWord(b, mushroomRecord0 + 16, 7); }, false},
      {"a score of -2", [=](auto& b) { PutHalf(b, mushroomRecord0 + 28, 0xFFFE); }, false},
      {"a standings team of -1", [=](auto& b) { PutWord(b, mushroomStandings, 0xFFFFFFFFu); }, false},
      {"a round result of 3", [=](auto& b) { b[mushroomResults] = 3; }, false},
      {"a game past its round", [](auto& b) { PutHalf(b, kMushroom + 10, 3); }, false},
      {"a human bit of no team", [](auto& b) { PutHalf(b, kMushroom + 12, 0x200); }, false},
      {"a started flag of 2", [](auto& b) { b[kMushroom + 14] = 2; }, false},
      {"a cup's skill level of 5", [](auto& b) { PutWord(b, kMushroom + 15, 5); }, false},
      {"a cup's game time of 0", [](auto& b) { PutWord(b, kMushroom + 19, 0); }, false},
      {"quarter-finals in a knockout of four", [](auto& b) { PutHalf(b, kGorathKnockout + 8, 0xFFFC); }, false},
      {"a knockout at round 1", [](auto& b) { PutHalf(b, kGorathKnockout + 8, 1); }, false},
      {"two games in a final", [](auto& b) { PutHalf(b, kGorathKnockout + 10, 2); }, false},
      {"a profile skill level of -1", [](auto& b) { PutWord(b, 48, 0xFFFFFFFFu); }, false},
      {"an output mode of 3", [](auto& b) { PutWord(b, 16, 3); }, false},
      {"a zoom of 2", [](auto& b) { tzWriteBigU32(&b[40], 0x40000000u); }, false},
      {"a zoom that is no number", [](auto& b) { tzWriteBigU32(&b[40], 0x7FC00000u); }, false},
      {"a power-up flag of 5", [](auto& b) { b[63] = 5; }, false},
      {"custom power-ups 6", [](auto& b) { PutWord(b, 68, 6); }, false},
      {"a trophy bit of no trophy", [](auto& b) { b[77] = 0x20; }, false},
      {"10000 games played", [](auto& b) { PutHalf(b, kAfterSpoils + 2, 10000); }, false},
      {"a tournament of 2 teams, not built", [](auto& b) {
         // The team count is held to its range even when the built flag is off, so clearing the
         // flag does not make a count of 2 acceptable.
         b[kCustom + 6] = 0;
         b[kCustom + 4] = 2;
       }, false},
      {"a constructed knockout of six", [](auto& b) {
         // The knockout forms exist for four and eight teams, so six has no cup that could be
         // built.
         PutWord(b, kCustom, TM_KNOCKOUT);
         b[kCustom + 4] = 6;
       }, false},
      {"a tournament cup's round 5", [](auto& b) { PutHalf(b, kCustom + 7 + 8, 5); }, false},
      // Values the program does write.
      {"no change", [](auto&) {}, true},
      {"a game at its round's end", [](auto& b) { PutHalf(b, kMushroom + 10, 2); }, true},
      {"a finished cup", [](auto& b) { PutHalf(b, kMushroom + 8, 0xFFFB); }, true},
      {"a forfeit", [=](auto& b) { PutHalf(b, mushroomRecord0 + 30, 0xFFFB); }, true},
      {"no team from a configuration key", [=](auto& b) { PutWord(b, mushroomRecord0, 0xFFFFFFFFu); }, true},
      {"an ini's volume", [](auto& b) { PutWord(b, 4, 0x7FFFFFFFu); }, true},
      {"nothing applied", [](auto& b) { PutWord(b, 32, 0xFFFFFFFFu); }, true},
      {"a tournament not built", [](auto& b) { b[kCustom + 6] = 0; }, true},
      {"a knocked-out place", [=](auto& b) { b[starSpoil + 40] = 0xFE; }, true},
      {"the alignment bytes", [](auto& b) { b[78] = 0x55; b[37] = 0x55; }, true},
  };
  const std::vector<u8> before = Payload(*m_Store);
  for (const Craft& c : crafts) {
    SCOPED_TRACE(c.what);
    // Each case starts from the untouched payload, so the answer can only come from its own
    // change.
    std::vector<u8> crafted = m_Saved;
    c.change(crafted);
    EXPECT_EQ(m_Store->CheckMemoryCardData(crafted.data(), kPayload), c.accepted);
    EXPECT_EQ(Payload(*m_Store), before) << "the check changes nothing";
  }
  // The size must match exactly; one byte less is refused although the content is good.
  EXPECT_FALSE(m_Store->CheckMemoryCardData(m_Saved.data(), kPayload - 1)) << "another program's size";
  EXPECT_FALSE(m_Store->CheckMemoryCardData(nullptr, kPayload));
}

TEST_F(GameInfoSaveTest, AKnockoutTournamentOfEightAtItsQuarterFinalsIsAccepted) {
  CustomTournament& t = m_Store->mCustomTournamentInfo;
  t.m_tournMode = TM_KNOCKOUT;
  t.m_numTeams = 8;
  // The fixture already built a league here, so this replaces that cup and the round has to be set
  // on the new one.
  t.ConstructCup();
  t.m_cup->mRoundNumber = -4;
  // Four quarter-finals are played, so 4 is the round's end. The same round -4 is refused for a
  // knockout of four, which has no quarter-finals.
  t.m_cup->mGameNumber = 4;
  const std::vector<u8> saved = Payload(*m_Store);
  EXPECT_TRUE(m_Store->CheckMemoryCardData(saved.data(), kPayload));
}

// Mended: a load rebuilt the tournament's cup while the current cup and the
// tournament's match record still pointed into the released one.
TEST_F(GameInfoSaveTest, ALoadInTheTournamentModePointsIntoTheNewCup) {
  const struct {
    eGameModes mode;
    // Whether the tournament's cup is the current one in this mode; in the friendly mode only the
    // match record is checked.
    bool current;
  } modes[] = {{GM_TOURNAMENT, true}, {GM_FRIENDLY, false}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    const auto playing = NewStore();
    CustomTournament& old = playing->mCustomTournamentInfo;
    old.m_tournMode = TM_LEAGUE;
    old.m_numTeams = 6;
    old.m_numGamesPerTeam = 2;
    old.ConstructCup();
    playing->SetMode(GM_TOURNAMENT);
    // The match record is a pointer into the old league's cup, which the load below replaces. It
    // has to be set again in both modes.
    playing->mGameInfo[GM_TOURNAMENT] = old.m_cup->GetGameInfo(3, 1);
    // In the second case this leaves the tournament mode while its match record still refers to
    // the old cup.
    playing->SetMode(m.mode);

    const auto saving = NewStore();
    CustomTournament& t = saving->mCustomTournamentInfo;
    t.m_tournMode = TM_KNOCKOUT;
    t.m_numTeams = 8;
    t.ConstructCup();
    // Round -3 of a knockout of eight is round index 1, after the quarter-finals at index 0, so
    // with game 1 the expected record is that of round 1, game 1.
    t.m_cup->mRoundNumber = -3;
    t.m_cup->mGameNumber = 1;
    t.m_cup->GetGameInfo(1, 1)->mTeamIndex[0] = TEAM_SKELVIN;
    const std::vector<u8> saved = Payload(*saving);
    ASSERT_TRUE(playing->CheckMemoryCardData(saved.data(), kPayload));
    playing->SetMemoryCardData(saved.data());

    // Read only after the load, since a pointer taken earlier would name the cup that was
    // replaced.
    BaseCup* cup = playing->mCustomTournamentInfo.m_cup;
    ASSERT_NE(cup, nullptr);
    if (m.current) {
      EXPECT_EQ(playing->mCurrentCup, cup);
    }
    EXPECT_EQ(playing->mGameInfo[GM_TOURNAMENT], cup->GetGameInfo(1, 1)) << "the semi-final it stands on";
    // Returning to the tournament makes the team lookup go through the restored match record, so
    // it has to find the team that was saved there.
    playing->SetMode(GM_TOURNAMENT);
    EXPECT_EQ(playing->GetTeam(0), TEAM_SKELVIN);
  }
}

}  // namespace

#if !TZ_RELEASE
// The fuzz target's seeds are payloads of this program that its check takes,
// so that fuzzing starts beyond the check (the seeds were written by stores
// dressed like the ones here).
TEST(GameInfoSeeds, TheFuzzTargetsSeedsAreAcceptedPayloads) {
  const auto store = std::make_unique<GameInfoManager>();
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MD_PAYLOAD_SEEDS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(store->CheckMemoryCardData(bytes.data(), static_cast<u32>(bytes.size()))) << entry.path();
    ++seeds;
  }
  // An empty folder would pass the loop without a single check, so the count keeps the test from
  // succeeding on nothing.
  EXPECT_GE(seeds, 4);
}
#endif
