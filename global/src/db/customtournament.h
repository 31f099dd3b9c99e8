// The custom tournament: the competition the user designs in the tournament
// set-up (a league of three to eight teams meeting once or twice, or a
// knockout of four or eight), the cup it builds for that choice, and a save
// form of fixed size whatever cup it holds.
#pragma once

#include <cstddef>

#include "engine/global/src/core/types.h"
#include "global/src/db/gamerecords.h"

class SaveChecker;

// ---- constants -------------------------------------------------------------------

// Bytes of the tournament's own fields in its save form, before the cup's.
constexpr s32 CUSTOM_TOURNAMENT_HEADER_SIZE = 7;
#if TZ_RELEASE
// The largest cup save size the release program reserves: its storage's size
// on the console.
constexpr s32 CUSTOM_TOURNAMENT_LARGEST_CUP = 2352;
#endif
// The storage a cup of any form is built in: the console's 2352 bytes, or the
// largest cup object of this host where that is bigger (its virtual-table
// pointer is wider), rounded up to the strictest alignment.
constexpr std::size_t CustomTournamentCupStorage() {
  const std::size_t sizes[] = {sizeof(Cup<3, 3>), sizeof(Cup<4, 3>),  sizeof(Cup<5, 5>),  sizeof(Cup<6, 5>),
                               sizeof(Cup<7, 7>), sizeof(Cup<8, 7>),  sizeof(Cup<3, 6>),  sizeof(Cup<4, 6>),
                               sizeof(Cup<5, 10>), sizeof(Cup<6, 10>), sizeof(Cup<7, 14>), sizeof(Cup<8, 14>),
                               sizeof(Knockout<4>), sizeof(Knockout<8>)};
  std::size_t largest = 2352;
  for (std::size_t size : sizes) largest = size > largest ? size : largest;
  const std::size_t align = alignof(std::max_align_t);
  return (largest + align - 1) / align * align;
}
constexpr std::size_t CUSTOM_TOURNAMENT_CUP_STORAGE = CustomTournamentCupStorage();
// The word after the release program's storage: a cup built past its end
// would have overwritten it.
constexpr u32 CUSTOM_TOURNAMENT_GUARD = 0xC0FFEE11u;

// ---- enums -----------------------------------------------------------------------

enum eTournamentMode : s32 {
  TM_INVALID = -1,
  TM_LEAGUE = 0,
  TM_KNOCKOUT = 1,
  TM_NUMTOURNMODES = 2
};

// ---- the tournament ----------------------------------------------------------------

class CustomTournament {
public:
  // No choice and no cup; the largest save size of the fourteen cup forms is
  // taken once (each built and released again).
  CustomTournament();
  // Releases the cup.
  ~CustomTournament();
  CustomTournament(const CustomTournament&) = delete;
  CustomTournament& operator=(const CustomTournament&) = delete;

  // Releases the present cup and builds, with its defaults, the cup that the
  // choice names.  A choice that names none leaves no cup, reported, and the
  // tournament not constructed.
  void ConstructCup();
  // Writes mode, teams, games per team and the constructed flag, then the
  // cup's save form when there is one; returns the address just past it.  The
  // rest of the reserved size is not touched.
  u8* SerializeData(u8* out) const;
  // Reads the first 7 bytes back; with the constructed flag set, builds the
  // cup afresh and reads its form from offset 7.
  void DeserializeData(const u8* in);
  // The size the tournament reserves in a save, whatever it holds.
  int GetSaveDataSize() const { return m_largestCupSize + CUSTOM_TOURNAMENT_HEADER_SIZE; }
  // Whether a saved tournament is one this program writes: a known mode, a
  // choice that names a cup when the flag is set, and a cup form the check
  // of that cup accepts.  The checker stands on the tournament's data.
  static void CheckSaveData(SaveChecker& checker);

  BaseCup* m_cup = nullptr;                 // owned; null until one is built
  eTournamentMode m_tournMode = TM_INVALID;
  u8 m_numTeams = 0;
  u8 m_numGamesPerTeam = 0;                 // league: 1 once, 2 twice; not used by a knockout
  bool m_cupConstructed = false;
  int m_largestCupSize = 0;

private:
  void ReleaseCup();

#if TZ_RELEASE
  alignas(std::max_align_t) u8 m_dataSpace[CUSTOM_TOURNAMENT_CUP_STORAGE];
  u32 m_fenceBoundary = CUSTOM_TOURNAMENT_GUARD;
#endif
};
