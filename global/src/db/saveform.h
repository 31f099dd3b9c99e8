// The save forms of the game's records, each written once as a list of its
// fields (Transfer) that three archives walk: the writer puts the fields
// big-endian at an address, the reader takes them back, and the checker reads
// them into a scratch record and refuses any value this program never writes
// (an index out of its table, an unknown enum, a flag other than 0 or 1).
// Alignment bytes are written zero and never read.  Only this folder uses it.
#pragma once

#include <cmath>
#include <cstring>

#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/types.h"
#include "global/src/db/gamerecords.h"
#include "global/src/db/useroptions.h"

// ---- archives ----------------------------------------------------------------------

// Puts fields big-endian at an address.  Ranges are the checker's business.
class SaveWriter {
public:
  static constexpr bool kReading = false;

  explicit SaveWriter(u8* out) : m_p(out) {}

  void U8(u8& v) { *m_p++ = v; }
  void Bool(u8& v) { *m_p++ = v != 0 ? 1 : 0; }
  void Bool(bool& v) { *m_p++ = v ? 1 : 0; }
  void S8(s8& v, s32, s32) { *m_p++ = static_cast<u8>(v); }
  void U16(u16& v, u32 = 0xFFFF) { Put16(v); }
  void S16(s16& v, s32, s32) { Put16(static_cast<u16>(v)); }
  void S32(s32& v, s32, s32) { Put32(static_cast<u32>(v)); }
  void U32(u32& v) { Put32(v); }
  template <class E>
  void Enum(E& v, s32, s32) {
    Put32(static_cast<u32>(static_cast<s32>(v)));
  }
  void F32(f32& v, f32, f32) {
    u32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(bits);
  }
  void Pad(u32 bytes) {
    std::memset(m_p, 0, bytes);
    m_p += bytes;
  }
  void Require(bool, const char*) {}

  u8* Position() const { return m_p; }

private:
  void Put16(u16 v) {
    m_p[0] = static_cast<u8>(v >> 8);
    m_p[1] = static_cast<u8>(v);
    m_p += 2;
  }
  void Put32(u32 v) {
    tzWriteBigU32(m_p, v);
    m_p += 4;
  }

  u8* m_p;
};

// Takes fields back from an address, as they stand.
class SaveReader {
public:
  static constexpr bool kReading = true;

  explicit SaveReader(const u8* in) : m_p(in) {}

  void U8(u8& v) { v = *m_p++; }
  void Bool(u8& v) { v = *m_p++ != 0 ? 1 : 0; }
  void Bool(bool& v) { v = *m_p++ != 0; }
  void S8(s8& v, s32, s32) { v = static_cast<s8>(*m_p++); }
  void U16(u16& v, u32 = 0xFFFF) { v = Get16(); }
  void S16(s16& v, s32, s32) { v = static_cast<s16>(Get16()); }
  void S32(s32& v, s32, s32) { v = static_cast<s32>(Get32()); }
  void U32(u32& v) { v = Get32(); }
  template <class E>
  void Enum(E& v, s32, s32) {
    v = static_cast<E>(static_cast<s32>(Get32()));
  }
  void F32(f32& v, f32, f32) { v = tzReadBigF32(Take(4)); }
  void Pad(u32 bytes) { m_p += bytes; }
  void Require(bool, const char*) {}

  const u8* Position() const { return m_p; }

private:
  const u8* Take(u32 bytes) {
    const u8* at = m_p;
    m_p += bytes;
    return at;
  }
  u16 Get16() { return tzReadBigU16(Take(2)); }
  u32 Get32() { return tzReadBigU32(Take(4)); }

  const u8* m_p;
};

// Reads fields like the reader, into scratch records, and notes the first
// value this program never writes: where it lies and what it is.  It never
// reads past the end it was given.
class SaveChecker {
public:
  static constexpr bool kReading = true;

  SaveChecker(const u8* data, u32 size) : m_Start(data), m_p(data), m_End(data + size) {}

  void U8(u8& v) { v = Byte(); }
  void Bool(u8& v) {
    v = Byte();
    Require(v <= 1, "a flag other than 0 or 1");
  }
  void Bool(bool& v) {
    u8 byte = Byte();
    Require(byte <= 1, "a flag other than 0 or 1");
    v = byte != 0;
  }
  void S8(s8& v, s32 low, s32 high) {
    v = static_cast<s8>(Byte());
    Range(v, low, high);
  }
  void U16(u16& v, u32 high = 0xFFFF) {
    v = Get16();
    Require(v <= high, "a count above its limit");
  }
  void S16(s16& v, s32 low, s32 high) {
    v = static_cast<s16>(Get16());
    Range(v, low, high);
  }
  void S32(s32& v, s32 low, s32 high) {
    v = static_cast<s32>(Get32());
    Range(v, low, high);
  }
  void U32(u32& v) { v = Get32(); }
  template <class E>
  void Enum(E& v, s32 low, s32 high) {
    const s32 raw = static_cast<s32>(Get32());
    Range(raw, low, high);
    // Only a value inside the enum's range is ever held as the enum.
    v = static_cast<E>(raw >= low && raw <= high ? raw : low);
  }
  void F32(f32& v, f32 low, f32 high) {
    v = m_p + 4 <= m_End ? tzReadBigF32(m_p) : 0.0f;
    Skip(4);
    Require(std::isfinite(v) && v >= low && v <= high, "a number out of its range");
  }
  void Pad(u32 bytes) { Skip(bytes); }
  // Notes the failure, unless an earlier one is already noted.
  void Require(bool ok, const char* what) {
    if (!ok && m_Failure == nullptr) {
      m_Failure = what;
      m_FailureOffset = static_cast<u32>(m_Last - m_Start);
    }
  }

  bool Ok() const { return m_Failure == nullptr; }
  const char* Failure() const { return m_Failure; }
  // The offset of the field that failed, from the start of the data.
  u32 FailureOffset() const { return m_FailureOffset; }
  const u8* Position() const { return m_p; }

private:
  void Range(s32 v, s32 low, s32 high) { Require(v >= low && v <= high, "a value out of its range"); }
  void Skip(u32 bytes) {
    m_Last = m_p;
    if (static_cast<u32>(m_End - m_p) < bytes) {
      Require(false, "the data end early");
      m_p = m_End;
      return;
    }
    m_p += bytes;
  }
  u8 Byte() {
    const u8 v = m_p < m_End ? *m_p : 0;
    Skip(1);
    return v;
  }
  u16 Get16() {
    const u16 v = m_p + 2 <= m_End ? tzReadBigU16(m_p) : 0;
    Skip(2);
    return v;
  }
  u32 Get32() {
    const u32 v = m_p + 4 <= m_End ? tzReadBigU32(m_p) : 0;
    Skip(4);
    return v;
  }

  const u8* m_Start;
  const u8* m_p;
  const u8* m_End;
  const u8* m_Last = nullptr;
  const char* m_Failure = nullptr;
  u32 m_FailureOffset = 0;
};

// ---- value ranges ----------------------------------------------------------------------

// The ids a record may hold: -1 (none, or a configuration key that named
// nothing) up to the last.
#if TZ_RELEASE
constexpr s32 SAVE_FIRST_SIDEKICK = SK_DERIVEV;
#else
constexpr s32 SAVE_FIRST_SIDEKICK = SK_INVALID;
#endif

// ---- record forms ----------------------------------------------------------------------

template <class Archive>
void TransferGameplaySettings(Archive& a, GameplaySettings& g) {
  a.Enum(g.SkillLevel, TRAINING, LEGEND);
  a.S32(g.GameTime, 1, 0x7FFFFFFF);
  a.Bool(g.PowerUps);
  a.Bool(g.Shoot2Score);
  a.Bool(g.GorathAttackEnabled);
  a.Bool(g.RumbleEnabled);
}

template <class Archive>
void TransferBasicGameInfo(Archive& a, BasicGameInfo& g) {
  for (eTeamID& team : g.mTeamIndex) a.Enum(team, TEAM_INVALID, TEAM_DERIVEV);
  for (eSidekickID& sidekick : g.mSidekickIndex) a.Enum(sidekick, SAVE_FIRST_SIDEKICK, SK_SNOUTA);
  a.Enum(g.mStadiumIndex, STAD_INVALID, STAD_FORBIDDEN_DOME);
  for (s16& side : g.mPadSides) a.S16(side, -1, 1);
  for (s16& score : g.mFinalScore) {
    a.S16(score, GAMEINFO_FORFEIT_SCORE, 0x7FFF);
    a.Require(score >= 0 || score == GAMEINFO_FORFEIT_SCORE, "a final score below 0 that is not a forfeit");
  }
}

// The last character class a statistics block may name.
s32 SaveLastCharacterClass();

template <class Archive>
void TransferPlayerStats(Archive& a, PlayerStats& p) {
  u16* const counters[] = {&p.mNumShotsOnGoal,      &p.mNumGoalsFor,          &p.mNumGoalsAgainst,
                           &p.mNumAssists,          &p.mNumFouls,             &p.mNumGamesPlayed,
                           &p.mNumPowerupsUsed,     &p.mNumPowerupsHit,       &p.mNumShootToScoreGoals,
                           &p.mNumPassesMade,       &p.mNumPassesReceived,    &p.mNumPassesIntercepted,
                           &p.mNumHitsMade,         &p.mNumSteals,            &p.mNumGoalsOneTimers,
                           &p.mNumSTSAttempts,      &p.mNumPerfectPasses};
  for (u16* counter : counters) a.U16(*counter);
  a.Pad(2);
  a.U32(p.mBallPossessionTime);
  a.U32(p.mNumButtonPresses);
  a.S32(p.mRecordType.mControllerID, -0x7FFFFFFF - 1, 0x7FFFFFFF);
  a.Enum(p.mType, PlayerStats::TYPE_INVALID, PlayerStats::TYPE_USER);
  const s32 id = p.mRecordType.mControllerID;
  switch (p.mType) {
    case PlayerStats::TYPE_CHARACTER:
      a.Require(id >= -1 && id <= SaveLastCharacterClass(), "a character class out of its range");
      break;
    case PlayerStats::TYPE_TEAM: a.Require(id >= TEAM_INVALID && id <= TEAM_DERIVEV, "a team out of its range"); break;
    case PlayerStats::TYPE_USER: a.Require(id >= 0 && id < GAMEINFO_MAX_PADS, "a controller out of its range"); break;
    default: break;
  }
}

template <class Archive>
void TransferTeamStats(Archive& a, TeamStats& t) {
  // A standings entry always names one of the teams: the cups take their
  // human-team bits and their names from it.
  a.Enum(t.mTeamIndex, TEAM_FENNET, TEAM_DERIVEV);
  a.U16(t.mNumWins);
  a.U16(t.mNumLosses);
  a.U16(t.mNumOTLosses);
  a.U16(t.mNumPoints);
  TransferPlayerStats(a, t.mPlayerTotalStats);
}
