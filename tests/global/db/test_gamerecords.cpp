// The cups' records and their save forms: the fourteen forms' sizes and
// records, the byte layout of a default cup, the positions of the knockout
// rounds, and a round trip of every form through its save form.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "global/src/db/gamerecords.h"

namespace {

// A form's instance with everything it holds made distinct from the defaults.
template <class C>
void Fill(C& cup, int salt) {
  // The values follow from the salt, so a failure repeats exactly. With salt 3 the team is id 5,
  // the round -4, the game 2, the human mask 0x103 and the game time 903.
  cup.mUserSelectedTeam = static_cast<eTeamID>((salt + 2) % TEAM_NUM);
  cup.mUserSelectedSidekick = static_cast<eSidekickID>((salt + 1) % SK_NUM);
  cup.mRoundNumber = static_cast<s16>(-3 - salt % 2);
  cup.mGameNumber = static_cast<s16>(1 + salt % 2);
  cup.mHumanTeams = static_cast<u16>(0x101 | salt);
  cup.mCupStarted = true;
  cup.mCupSettings.SkillLevel = LEGEND;
  cup.mCupSettings.GameTime = 900 + salt;
  cup.mCupSettings.PowerUps = 0;
  cup.mCupSettings.RumbleEnabled = 0;
  // One counter runs on through the match records, the standings and the results, so neighbouring
  // entries differ and a swapped or repeated one is noticed.
  int n = salt;
  for (BasicGameInfo& g : cup.mGameInfo) {
    g.mTeamIndex[0] = static_cast<eTeamID>(n % TEAM_NUM);
    g.mTeamIndex[1] = static_cast<eTeamID>((n + 4) % TEAM_NUM);
    g.mSidekickIndex[0] = static_cast<eSidekickID>(n % SK_NUM);
    g.mSidekickIndex[1] = static_cast<eSidekickID>((n + 3) % SK_NUM);
    g.mStadiumIndex = static_cast<eStadiumID>(n % STAD_NUM);
    // One of the pads changes in each record and the others keep their default, so the position is
    // tested as well as the value.
    g.mPadSides[n % GAMEINFO_MAX_PADS] = static_cast<s16>(n % 2);
    g.mFinalScore[0] = static_cast<s16>(n % 7);
    // Every fifth value is a forfeit, which puts a negative score through the save form.
    g.mFinalScore[1] = n % 5 == 0 ? GAMEINFO_FORFEIT_SCORE : static_cast<s16>(n % 3);
    ++n;
  }
  for (TeamStats& t : cup.mTeamStats) {
    t.mTeamIndex = static_cast<eTeamID>(n % TEAM_NUM);
    t.mNumWins = static_cast<u16>(n);
    t.mNumLosses = static_cast<u16>(n + 1);
    t.mNumOTLosses = static_cast<u16>(n + 2);
    t.mNumPoints = static_cast<u16>(3 * n);
    PlayerStats& p = t.mPlayerTotalStats;
    // The top bit is set, so a counter read back as a signed value would not compare equal.
    p.mNumShotsOnGoal = static_cast<u16>(0xF000 + n);
    p.mNumPerfectPasses = static_cast<u16>(0x0A0B + n);
    p.mNumGoalsOneTimers = static_cast<u16>(n * 7);
    // Each byte differs, so a word written in the wrong byte order changes its value.
    p.mBallPossessionTime = 0x01020304u + n;
    p.mNumButtonPresses = 0xA0B0C0D0u - n;
    p.mRecordType.mTeamID = t.mTeamIndex;
    ++n;
  }
  // Results stay within 0 to 2, the values a round result can have.
  for (s8& r : cup.mRoundResults) r = static_cast<s8>(n++ % 3);
}

// The save form of a cup, written into a buffer one byte longer than its
// size, whose end stays as it was.
template <class C>
std::vector<u8> Saved(const C& cup) {
  // The extra byte is a guard after the cup's own bytes. It stays in the returned vector, so
  // callers see a size one above the save size.
  std::vector<u8> bytes(cup.GetSaveDataSize() + 1, 0xEE);
  // The writer returns the position after its last byte, and that distance must agree with the
  // size the cup reports.
  const u8* end = cup.SerializeData(bytes.data());
  EXPECT_EQ(end - bytes.data(), cup.GetSaveDataSize());
  EXPECT_EQ(bytes.back(), 0xEE) << "written past the save size";
  return bytes;
}

// This compares the raw bytes of the whole record, which suits it only as long as its members
// leave no padding between them.
bool SameGame(const BasicGameInfo& a, const BasicGameInfo& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compared member by member because these totals have padding after their counters, which a raw
// comparison would include. A member added to the statistics must be added here too, or a loss of
// it in the save form is only seen by comparing saved bytes.
bool SameStats(const PlayerStats& a, const PlayerStats& b) {
  return a.mNumShotsOnGoal == b.mNumShotsOnGoal && a.mNumGoalsFor == b.mNumGoalsFor &&
         a.mNumGoalsAgainst == b.mNumGoalsAgainst && a.mNumAssists == b.mNumAssists && a.mNumFouls == b.mNumFouls &&
         a.mNumGamesPlayed == b.mNumGamesPlayed && a.mNumPowerupsUsed == b.mNumPowerupsUsed &&
         a.mNumPowerupsHit == b.mNumPowerupsHit && a.mNumShootToScoreGoals == b.mNumShootToScoreGoals &&
         a.mNumPassesMade == b.mNumPassesMade && a.mNumPassesReceived == b.mNumPassesReceived &&
         a.mNumPassesIntercepted == b.mNumPassesIntercepted && a.mNumHitsMade == b.mNumHitsMade &&
         a.mNumSteals == b.mNumSteals && a.mNumGoalsOneTimers == b.mNumGoalsOneTimers &&
         a.mNumSTSAttempts == b.mNumSTSAttempts && a.mNumPerfectPasses == b.mNumPerfectPasses &&
         a.mBallPossessionTime == b.mBallPossessionTime && a.mNumButtonPresses == b.mNumButtonPresses &&
         a.mRecordType.mControllerID == b.mRecordType.mControllerID && a.mType == b.mType;
}

// Every field of two cups of one form.
template <class C>
void ExpectSameCup(const C& a, const C& b) {
  EXPECT_EQ(a.mUserSelectedTeam, b.mUserSelectedTeam);
  EXPECT_EQ(a.mUserSelectedSidekick, b.mUserSelectedSidekick);
  EXPECT_EQ(a.mRoundNumber, b.mRoundNumber);
  EXPECT_EQ(a.mGameNumber, b.mGameNumber);
  EXPECT_EQ(a.mHumanTeams, b.mHumanTeams);
  EXPECT_EQ(a.mCupStarted, b.mCupStarted);
  EXPECT_EQ(std::memcmp(&a.mCupSettings, &b.mCupSettings, sizeof a.mCupSettings), 0);
  // The array bounds come from the form itself, so the same code covers three match records or 56.
  for (size_t i = 0; i < std::size(a.mGameInfo); ++i) EXPECT_TRUE(SameGame(a.mGameInfo[i], b.mGameInfo[i])) << i;
  for (size_t i = 0; i < std::size(a.mTeamStats); ++i) {
    const TeamStats& x = a.mTeamStats[i];
    const TeamStats& y = b.mTeamStats[i];
    EXPECT_TRUE(x.mTeamIndex == y.mTeamIndex && x.mNumWins == y.mNumWins && x.mNumLosses == y.mNumLosses &&
                x.mNumOTLosses == y.mNumOTLosses && x.mNumPoints == y.mNumPoints &&
                SameStats(x.mPlayerTotalStats, y.mPlayerTotalStats))
        << "standings entry " << i;
  }
  EXPECT_EQ(std::memcmp(a.mRoundResults, b.mRoundResults, sizeof a.mRoundResults), 0);
}

struct FormCase {
  const char* name;
  int teams, rounds, records, saveSize;
  int (*roundTrip)();   // the end offset of the read, or -1
};

// Fills a cup, saves it, reads it into a fresh one and compares; the read's
// end offset is returned for the caller to compare with the write's.
template <class C>
int RoundTrip() {
  auto original = std::make_unique<C>();
  Fill(*original, 3);
  const std::vector<u8> bytes = Saved(*original);
  // The copy starts from the defaults, so a value the read skips stays different from the filled
  // original.
  auto copy = std::make_unique<C>();
  const u8* end = copy->DeserializeData(bytes.data());
  ExpectSameCup(*original, *copy);
  // Saving the copy again also covers what the field comparison leaves out, as long as the write
  // includes it.
  EXPECT_EQ(Saved(*copy), bytes) << "the copy saves the same bytes";
  return static_cast<int>(end - bytes.data());
}

TEST(GameRecords, TheFourteenFormsHaveTheirTeamsRoundsRecordsAndSaveSizes) {
  // A league's size is 27 + 32 for each match record + 64 for each team + 1 for each round: for
  // Cup<6,5> that is 27 + 480 + 384 + 5 = 896. Knockout<4> comes to 382, one more than this sum
  // gives with its two rounds. With an odd number of teams one sits out each round, so Cup<7,14>
  // has 14 * 3 = 42 records.
  const FormCase cases[] = {
      {"Cup<4,3>", 4, 3, 6, 478, &RoundTrip<Cup<4, 3>>},      {"Cup<6,5>", 6, 5, 15, 896, &RoundTrip<Cup<6, 5>>},
      {"Cup<8,7>", 8, 7, 28, 1442, &RoundTrip<Cup<8, 7>>},    {"Cup<4,6>", 4, 6, 12, 673, &RoundTrip<Cup<4, 6>>},
      {"Cup<6,10>", 6, 10, 30, 1381, &RoundTrip<Cup<6, 10>>}, {"Cup<8,14>", 8, 14, 56, 2345, &RoundTrip<Cup<8, 14>>},
      {"Cup<3,3>", 3, 3, 3, 318, &RoundTrip<Cup<3, 3>>},      {"Cup<5,5>", 5, 5, 10, 672, &RoundTrip<Cup<5, 5>>},
      {"Cup<7,7>", 7, 7, 21, 1154, &RoundTrip<Cup<7, 7>>},    {"Cup<3,6>", 3, 6, 6, 417, &RoundTrip<Cup<3, 6>>},
      {"Cup<5,10>", 5, 10, 20, 997, &RoundTrip<Cup<5, 10>>},  {"Cup<7,14>", 7, 14, 42, 1833, &RoundTrip<Cup<7, 14>>},
      {"Knockout<4>", 4, 2, 3, 382, &RoundTrip<Knockout<4>>}, {"Knockout<8>", 8, 3, 7, 766, &RoundTrip<Knockout<8>>},
  };
  // The entries must stay in the order of the table above, because the loop pairs the two by
  // index.
  const std::unique_ptr<BaseCup> made[] = {
      std::make_unique<Cup<4, 3>>(),  std::make_unique<Cup<6, 5>>(),  std::make_unique<Cup<8, 7>>(),
      std::make_unique<Cup<4, 6>>(),  std::make_unique<Cup<6, 10>>(), std::make_unique<Cup<8, 14>>(),
      std::make_unique<Cup<3, 3>>(),  std::make_unique<Cup<5, 5>>(),  std::make_unique<Cup<7, 7>>(),
      std::make_unique<Cup<3, 6>>(),  std::make_unique<Cup<5, 10>>(), std::make_unique<Cup<7, 14>>(),
      std::make_unique<Knockout<4>>(), std::make_unique<Knockout<8>>(),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const FormCase& c = cases[i];
    SCOPED_TRACE(c.name);
    BaseCup& cup = *made[i];
    EXPECT_EQ(cup.GetNumTeams(), c.teams);
    EXPECT_EQ(cup.GetNumRounds(), c.rounds);
    EXPECT_EQ(cup.GetSaveDataSize(), c.saveSize);
    // The records lie one after another from the first round's first game.
    const int lastRound = c.rounds - 1;
    // The last round of a knockout is a single final, so its last game is 0. In a league it is
    // half the teams, rounded down, minus one: for Cup<7,14> that is 3 - 1 = 2.
    const int lastGame = dynamic_cast<Knockout<4>*>(&cup) || dynamic_cast<Knockout<8>*>(&cup) ? 0 : c.teams / 2 - 1;
    // A pointer difference, which works because the records form one array. For Cup<7,14>, round
    // 13 and game 2 lie 41 records after the first.
    EXPECT_EQ(cup.GetGameInfo(lastRound, lastGame) - cup.GetGameInfo(0, 0), c.records - 1);
    EXPECT_EQ(c.roundTrip(), c.saveSize) << "the read ends where the write ended";
  }
}

TEST(GameRecords, ADefaultCupSavesNoTeamNoSidekickAndDefaultMatchRecords) {
  const Cup<4, 3> cup;
  const std::vector<u8> bytes = Saved(cup);
  const std::vector<u8> head(bytes.begin(), bytes.begin() + 27);
  const std::vector<u8> expectedHead = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,   // no team, no sidekick
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,         // round, game, humans, started
#if TZ_RELEASE
                                        0x00, 0x00, 0x00, 0x01,   // ROOKIE
#else
                                        0x00, 0x00, 0x00, 0x02,   // PROFESSIONAL
#endif
                                        0x00, 0x00, 0x01, 0x2C,   // 300 seconds
                                        0x01, 0x01, 0x01, 0x01};
  EXPECT_EQ(head, expectedHead);
  // The first match record: Vantor, Belmo, Nibbet, Drubble, stadium 0, no
  // pads, 0-0.
  const std::vector<u8> record(bytes.begin() + 27, bytes.begin() + 27 + 32);
  // Words are stored high byte first, so Vantor is id 3 and Belmo id 2. Each of the four pads is
  // 0xFFFF, -1, for a pad that takes no side; 0 would be a real side.
  const std::vector<u8> expectedRecord = {0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(record, expectedRecord);
  // The first standings entry: Vantor, no counters, then totals of kind
  // TYPE_TEAM for Vantor; the padding after the counters is zero.
  const size_t standings = 27 + 32 * 6;
  // All zeroes at first, so each counter and padding byte not set below is expected to be zero.
  // Since the buffer was filled with 0xEE, a byte the writer skipped would fail here.
  std::vector<u8> expectedEntry(64, 0);
  expectedEntry[3] = 3;
  // The totals start at 12, after the team word and four 16-bit counters. Within them the record
  // type is at 44 and the kind at 48, and the 3 is the low byte of each word.
  expectedEntry[12 + 44 + 3] = 3;   // record type: the team
  expectedEntry[12 + 48 + 3] = 1;   // kind: TYPE_TEAM
  EXPECT_EQ(std::vector<u8>(bytes.begin() + standings, bytes.begin() + standings + 64), expectedEntry);
  // One is taken off for the guard byte at the end.
  EXPECT_EQ(bytes.size() - 1, 478u);
}

TEST(GameRecords, TheKnockoutRoundsAndTheOddLeaguesFindTheirRecords) {
  auto eight = std::make_unique<Knockout<8>>();
  // The rounds follow each other in the array: four quarter-finals at 0 to 3, two semi-finals at 4
  // and 5, and the final at 6.
  EXPECT_EQ(eight->GetGameInfo(2, 0), &eight->mGameInfo[6]) << "the final of eight";
  EXPECT_EQ(eight->GetGameInfo(1, 1), &eight->mGameInfo[5]);
  EXPECT_EQ(eight->GetGameInfo(0, 3), &eight->mGameInfo[3]);
  auto four = std::make_unique<Knockout<4>>();
  // Two semi-finals come first here, so the final is at 2.
  EXPECT_EQ(four->GetGameInfo(1, 0), &four->mGameInfo[2]) << "the final of four";
  EXPECT_EQ(four->GetGameInfo(0, 1), &four->mGameInfo[1]);
  auto odd = std::make_unique<Cup<5, 5>>();
  // With five teams one rests each round, which leaves two games: round 4, game 1 is 4 * 2 + 1 =
  // 9.
  EXPECT_EQ(odd->GetGameInfo(4, 1), &odd->mGameInfo[9]) << "two games a round, the last record";
  EXPECT_EQ(odd->GetGameInfo(1, 0), &odd->mGameInfo[2]);
  auto three = std::make_unique<Cup<3, 6>>();
  // Three teams leave one game a round, so the record's index equals the round.
  EXPECT_EQ(three->GetGameInfo(5, 0), &three->mGameInfo[5]) << "one game a round";
  EXPECT_EQ(odd->GetRoundResults(3), &odd->mRoundResults[3]);
  EXPECT_EQ(odd->GetTeamStats(4), &odd->mTeamStats[4]);
}

TEST(GameRecords, NewRecordsHoldTheirDefaults) {
  const BasicGameInfo game;
  EXPECT_EQ(game.mTeamIndex[0], TEAM_VANTOR);
  EXPECT_EQ(game.mTeamIndex[1], TEAM_BELMO);
  EXPECT_EQ(game.mSidekickIndex[0], SK_NIBBET);
  EXPECT_EQ(game.mSidekickIndex[1], SK_DRUBBLE);
  const TeamStats standing;
  EXPECT_EQ(standing.mTeamIndex, TEAM_VANTOR);
  EXPECT_EQ(standing.mPlayerTotalStats.mType, PlayerStats::TYPE_TEAM);
  // The totals name their team a second time, and the default must agree with the standing's own
  // team.
  EXPECT_EQ(standing.mPlayerTotalStats.mRecordType.mTeamID, TEAM_VANTOR);
  const Spoil spoil;
  EXPECT_EQ(spoil.mNumRecords, 0);
  EXPECT_EQ(spoil.mCurrentChamp, TEAM_INVALID);
  EXPECT_FALSE(spoil.mIsCPUChamp);
  for (const CupRecord& record : spoil.mCupHistory) {
    EXPECT_EQ(record.mPlace, 0);
    // The place defaults to 0, which is a valid place, so it is the invalid team that marks a
    // record as unused.
    EXPECT_EQ(record.mTeam, TEAM_INVALID);
    EXPECT_EQ(record.mDate.year, 0);
  }
  // A fresh schedule has "lost" in every round until it is played.
  const Cup<4, 3> cup;
  // The default is 1 and not 0, so clearing a cup's memory to zero would not give the same state
  // as constructing it.
  for (s8 result : cup.mRoundResults) EXPECT_EQ(result, 1);
  EXPECT_EQ(cup.mUserSelectedTeam, TEAM_INVALID);
  EXPECT_EQ(cup.mUserSelectedSidekick, SK_INVALID);
  EXPECT_FALSE(cup.mCupStarted);
}

}  // namespace
