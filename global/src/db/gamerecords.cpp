// The cups' save forms and the checks of what a loaded cup may hold.
#include "global/src/db/gamerecords.h"

#include "global/src/ai/character.h"
#include "global/src/db/saveform.h"

namespace {

// The stage numbers of a schedule: not started, finished, and the knockout
// rounds.
constexpr s16 kRoundNotStarted = -6;
constexpr s16 kRoundFinished = -5;
constexpr s16 kRoundQuarterFinals = -4;
constexpr s16 kRoundSemiFinals = -3;
constexpr s16 kRoundFinal = -2;
constexpr s16 kRoundSuperTeamGame = -1;

// A round's result: the user's team won (0), lost (1) or lost in overtime (2).
constexpr s32 kLastRoundResult = 2;
// A fresh schedule holds "lost" in every round until the round is played.
constexpr s8 kUnplayedRoundResult = 1;

// Every team bit a cup's human-team mask can hold.
constexpr u16 kTeamBits = (1u << TEAM_NUM) - 1;

// The common part of a cup alone, for the base's own check.
class CommonPart : public BaseCup {
public:
  BasicGameInfo* GetGameInfo(int, int) override { return nullptr; }
  TeamStats* GetTeamStats(int) override { return nullptr; }
  int GetNumTeams() override { return 0; }
  int GetNumRounds() override { return 0; }
  s8* GetRoundResults(int) override { return nullptr; }
  template <class Archive>
  void Transfer(Archive& archive) {
    TransferCommon(archive);
  }
};

// The games a round may have walked to (its last game's number plus one: the
// walk stops there at a round's end).
s32 GamesOfRound(const CupShape& shape, s16 round) {
  if (!shape.knockout || round == 0 || round == kRoundNotStarted) return shape.teams / 2;
  switch (round) {
    case kRoundQuarterFinals: return 4;
    case kRoundSemiFinals: return 2;
    default: return 1;
  }
}

// Whether a round number is one the schedule gives a cup of this shape.
bool ValidRound(const CupShape& shape, s16 round) {
  if (round == kRoundNotStarted || round == kRoundFinished) return true;
  if (!shape.knockout) return round >= 0 && round < shape.rounds;
  if (round == kRoundQuarterFinals) return shape.rounds >= 3;
  // A knockout starts at 0 until a schedule gives it its first stage.
  return round == 0 || round == kRoundSemiFinals || round == kRoundFinal || round == kRoundSuperTeamGame;
}

}  // namespace

s32 SaveLastCharacterClass() { return NUM_CHARACTER_CLASSES - 1; }

// ---- the common part ----------------------------------------------------------------

template <class Archive>
void BaseCup::TransferCommon(Archive& a) {
  a.Enum(mUserSelectedTeam, TEAM_INVALID, TEAM_DERIVEV);
  a.Enum(mUserSelectedSidekick, SAVE_FIRST_SIDEKICK, SK_SNOUTA);
  a.S16(mRoundNumber, -0x8000, 0x7FFF);
  a.S16(mGameNumber, 0, 0x7FFF);
  a.U16(mHumanTeams);
  a.Require((mHumanTeams & ~kTeamBits) == 0, "a human-team bit of no team");
  a.Bool(mCupStarted);
  TransferGameplaySettings(a, mCupSettings);
}

u8* BaseCup::SerializeData(u8* out) const {
  SaveWriter writer(out);
  const_cast<BaseCup*>(this)->TransferCommon(writer);
  return writer.Position();
}

const u8* BaseCup::DeserializeData(const u8* in) {
  SaveReader reader(in);
  TransferCommon(reader);
  return reader.Position();
}

void BaseCup::CheckSaveData(SaveChecker& checker) const {
  CommonPart scratch;
  scratch.Transfer(checker);
}

// ---- the forms ------------------------------------------------------------------------

namespace {

// The check both forms make once their scratch copy holds the data: the
// round is one of the schedule's and the game number inside it.
void CheckSchedule(SaveChecker& checker, const CupShape& shape, const BaseCup& cup) {
  checker.Require(ValidRound(shape, cup.mRoundNumber), "a round number the schedule never gives");
  if (ValidRound(shape, cup.mRoundNumber))
    checker.Require(cup.mGameNumber <= GamesOfRound(shape, cup.mRoundNumber), "a game past the end of its round");
}

template <class Archive>
void TransferRoundResults(Archive& a, s8* results, int count) {
  for (int i = 0; i < count; ++i) a.S8(results[i], 0, kLastRoundResult);
}

}  // namespace

template <int N, int R>
Cup<N, R>::Cup() {
  for (s8& result : mRoundResults) result = kUnplayedRoundResult;
}

template <int N, int R>
template <class Archive>
void Cup<N, R>::Transfer(Archive& a) {
  TransferCommon(a);
  for (BasicGameInfo& record : mGameInfo) TransferBasicGameInfo(a, record);
  for (TeamStats& standing : mTeamStats) TransferTeamStats(a, standing);
  TransferRoundResults(a, mRoundResults, R);
}

template <int N, int R>
u8* Cup<N, R>::SerializeData(u8* out) const {
  SaveWriter writer(out);
  const_cast<Cup*>(this)->Transfer(writer);
  return writer.Position();
}

template <int N, int R>
const u8* Cup<N, R>::DeserializeData(const u8* in) {
  SaveReader reader(in);
  Transfer(reader);
  return reader.Position();
}

template <int N, int R>
void Cup<N, R>::CheckSaveData(SaveChecker& checker) const {
  Cup scratch;
  scratch.Transfer(checker);
  CheckSchedule(checker, kShape, scratch);
}

template <int N>
Knockout<N>::Knockout() {
  for (s8& result : mRoundResults) result = kUnplayedRoundResult;
}

template <int N>
template <class Archive>
void Knockout<N>::Transfer(Archive& a) {
  TransferCommon(a);
  for (BasicGameInfo& record : mGameInfo) TransferBasicGameInfo(a, record);
  for (TeamStats& standing : mTeamStats) TransferTeamStats(a, standing);
  TransferRoundResults(a, mRoundResults, KNOCKOUT_ROUND_RESULTS);
}

template <int N>
u8* Knockout<N>::SerializeData(u8* out) const {
  SaveWriter writer(out);
  const_cast<Knockout*>(this)->Transfer(writer);
  return writer.Position();
}

template <int N>
const u8* Knockout<N>::DeserializeData(const u8* in) {
  SaveReader reader(in);
  Transfer(reader);
  return reader.Position();
}

template <int N>
void Knockout<N>::CheckSaveData(SaveChecker& checker) const {
  Knockout scratch;
  scratch.Transfer(checker);
  CheckSchedule(checker, kShape, scratch);
}

template class Cup<4, 3>;
template class Cup<6, 5>;
template class Cup<8, 7>;
template class Cup<4, 6>;
template class Cup<6, 10>;
template class Cup<8, 14>;
template class Cup<3, 3>;
template class Cup<5, 5>;
template class Cup<7, 7>;
template class Cup<3, 6>;
template class Cup<5, 10>;
template class Cup<7, 14>;
template class Knockout<4>;
template class Knockout<8>;
