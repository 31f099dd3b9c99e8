// The custom tournament: the cup of each choice, built on demand, and its
// save form.
#include "global/src/db/customtournament.h"

#include <new>

#include "engine/global/src/debug/debugprint.h"
#include "global/src/db/saveform.h"
#include "sdk/os/os.h"

namespace {

// One choice of the set-up and the cup it names.
struct TournamentForm {
  eTournamentMode mode;
  u8 gamesPerTeam;   // 0: any (a knockout's is not used)
  u8 teams;
  CupShape shape;
  BaseCup* (*makeAt)(void* storage);
};

template <class C>
BaseCup* MakeAt(void* storage) {
  static_assert(sizeof(C) <= CUSTOM_TOURNAMENT_CUP_STORAGE, "a cup form outgrows the tournament's storage");
  return new (storage) C();
}

template <class C>
constexpr TournamentForm Form(eTournamentMode mode, u8 games, u8 teams) {
  return {mode, games, teams, C::kShape, &MakeAt<C>};
}

const TournamentForm kForms[] = {
    Form<Cup<3, 3>>(TM_LEAGUE, 1, 3),   Form<Cup<4, 3>>(TM_LEAGUE, 1, 4),   Form<Cup<5, 5>>(TM_LEAGUE, 1, 5),
    Form<Cup<6, 5>>(TM_LEAGUE, 1, 6),   Form<Cup<7, 7>>(TM_LEAGUE, 1, 7),   Form<Cup<8, 7>>(TM_LEAGUE, 1, 8),
    Form<Cup<3, 6>>(TM_LEAGUE, 2, 3),   Form<Cup<4, 6>>(TM_LEAGUE, 2, 4),   Form<Cup<5, 10>>(TM_LEAGUE, 2, 5),
    Form<Cup<6, 10>>(TM_LEAGUE, 2, 6),  Form<Cup<7, 14>>(TM_LEAGUE, 2, 7),  Form<Cup<8, 14>>(TM_LEAGUE, 2, 8),
    Form<Knockout<4>>(TM_KNOCKOUT, 0, 4), Form<Knockout<8>>(TM_KNOCKOUT, 0, 8),
};

// The form a choice names, or null.
const TournamentForm* FindForm(s32 mode, u8 gamesPerTeam, u8 teams) {
  for (const TournamentForm& form : kForms) {
    if (form.mode != mode || form.teams != teams) continue;
    if (form.gamesPerTeam == 0 || form.gamesPerTeam == gamesPerTeam) return &form;
  }
  return nullptr;
}

// The teams and games per team a choice may hold before it names a cup.
constexpr u8 kFewestTeams = 3;
constexpr u8 kMostTeams = 8;
constexpr u8 kMostGamesPerTeam = 2;

// A scratch cup of a form, for the check: built in storage of its own and
// destroyed with the scratch.
class ScratchCup {
public:
  explicit ScratchCup(const TournamentForm& form) : m_Cup(form.makeAt(m_Storage)) {}
  ~ScratchCup() { m_Cup->~BaseCup(); }
  ScratchCup(const ScratchCup&) = delete;
  ScratchCup& operator=(const ScratchCup&) = delete;
  const BaseCup& Cup() const { return *m_Cup; }

private:
  alignas(std::max_align_t) u8 m_Storage[CUSTOM_TOURNAMENT_CUP_STORAGE];
  BaseCup* m_Cup;
};

// The tournament's own fields through a writer, reader or checker.
template <class Archive>
void TransferHeader(Archive& a, eTournamentMode& mode, u8& teams, u8& games, bool& constructed) {
  a.Enum(mode, TM_INVALID, TM_KNOCKOUT);
  a.U8(teams);
  a.U8(games);
  a.Bool(constructed);
}

}  // namespace

CustomTournament::CustomTournament() {
#if TZ_RELEASE
  m_largestCupSize = CUSTOM_TOURNAMENT_LARGEST_CUP;
#else
  for (const TournamentForm& form : kForms) {
    ScratchCup built(form);
    const int size = built.Cup().GetSaveDataSize();
    if (size > m_largestCupSize) m_largestCupSize = size;
  }
#endif
}

CustomTournament::~CustomTournament() { ReleaseCup(); }

void CustomTournament::ReleaseCup() {
  if (m_cup == nullptr) return;
#if TZ_RELEASE
  m_cup->~BaseCup();
#else
  m_cup->~BaseCup();
  ::operator delete(static_cast<void*>(m_cup));
#endif
  m_cup = nullptr;
}

void CustomTournament::ConstructCup() {
  ReleaseCup();
  m_cupConstructed = false;
  const TournamentForm* form = FindForm(m_tournMode, m_numGamesPerTeam, m_numTeams);
  if (form == nullptr) {
    OSReport("CustomTournament: mode %d with %u teams and %u games each names no cup; none is built\n",
             static_cast<int>(m_tournMode), m_numTeams, m_numGamesPerTeam);
    return;
  }
#if TZ_RELEASE
  m_cup = form->makeAt(m_dataSpace);
  if (m_fenceBoundary != CUSTOM_TOURNAMENT_GUARD)
    OSPanic(__FILE__, __LINE__, "CustomTournament: the cup ran past its storage of %u bytes\n",
            static_cast<unsigned>(CUSTOM_TOURNAMENT_CUP_STORAGE));
#else
  m_cup = form->makeAt(::operator new(CUSTOM_TOURNAMENT_CUP_STORAGE));
#endif
  tDebugPrintManager::Print(DC_FE, "Tournament Cup Constructed\n");
  m_cupConstructed = true;
}

u8* CustomTournament::SerializeData(u8* out) const {
  SaveWriter writer(out);
  eTournamentMode mode = m_tournMode;
  u8 teams = m_numTeams;
  u8 games = m_numGamesPerTeam;
  // A tournament without a cup is never saved as constructed.
  bool constructed = m_cupConstructed && m_cup != nullptr;
  TransferHeader(writer, mode, teams, games, constructed);
  return constructed ? m_cup->SerializeData(writer.Position()) : writer.Position();
}

void CustomTournament::DeserializeData(const u8* in) {
  SaveReader reader(in);
  bool constructed = false;
  TransferHeader(reader, m_tournMode, m_numTeams, m_numGamesPerTeam, constructed);
  m_cupConstructed = constructed;
  if (!constructed) return;
  // A default cup of the saved form first, then the saved contents.
  ConstructCup();
  if (m_cup != nullptr) m_cup->DeserializeData(reader.Position());
}

void CustomTournament::CheckSaveData(SaveChecker& checker) {
  eTournamentMode mode = TM_INVALID;
  u8 teams = 0, games = 0;
  bool constructed = false;
  TransferHeader(checker, mode, teams, games, constructed);
  if (!checker.Ok()) return;
  if (!constructed) {
    checker.Require(teams == 0 || (teams >= kFewestTeams && teams <= kMostTeams), "a tournament of no size");
    checker.Require(games <= kMostGamesPerTeam, "a tournament's games per team out of range");
    return;
  }
  const TournamentForm* form = FindForm(mode, games, teams);
  checker.Require(form != nullptr, "a constructed tournament whose choice names no cup");
  if (form == nullptr) return;
  ScratchCup scratch(*form);
  scratch.Cup().CheckSaveData(checker);
}
