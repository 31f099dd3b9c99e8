// The release program's front-end helpers: the memory card's title and
// comment, the menus' music, the cup-win streams, the characters' sounds,
// the string ids of game values, a child by name and the match's memory
// snapshot.
#include <cstdio>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/audio/streamtrack.h"
#include "global/src/fe/fehelpers.h"
#include "engine/global/src/font/localization.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"

namespace {

// Turns game values (languages, menu indexes, teams, sidekicks, stadiums, modes) into streams,
// sound events and string ids, mostly through constant tables read with Row, which checks the
// range first. Names are hashed with tzStringLowerHash before they reach the audio or the
// localization. FEMusic keeps one piece of state, the hash of the stream last started, and the
// calls that end the music clear it. TakeGameMemSnapshot keeps a timer and a flag: ResetTimers
// arms it for a match, Update counts and calls WriteToDisk once.
const char* const kMemCardDescriptions[] = {
    "Save File",        "Fichier de Sauvegarde", "Spieldatei", "Archivo Guardado", "File di Dati",
    // Shift-JIS, 14 bytes.
    "\x83\x74\x83\x40\x83\x8B\x82\xF0\x8F\x9C\x82\xAF\x82\xCE",
};
constexpr int kNumMemCardDescriptions = static_cast<int>(sizeof kMemCardDescriptions / sizeof kMemCardDescriptions[0]);

// Indexes 0, 1 and 7 name the same stream, so moving between those menus leaves the music running.
const char* const kMusicStreams[FE_NUM_MUSIC_STREAMS] = {
    "FE_Main_Options", "FE_Main_Options", "FE_Cup_Battle", "FE_Cup_Super",
    "FE_Custom",       "FE_101",          "FE_Spoils",     "FE_Main_Options",
};

// Indexed directly by eTrophyType: the four battle cups, then the four super cups. The order must
// stay that of the enum.
const char* const kCupWinStreams[NUM_BATTLE_TROPHIES] = {
    "FE_Cup_Win_Battle_Mush", "FE_Cup_Win_Battle_Flow", "FE_Cup_Win_Battle_Star", "FE_Cup_Win_Battle_Gora",
    "FE_Cup_Win_Super_Mush",  "FE_Cup_Win_Super_Flow",  "FE_Cup_Win_Super_Star",  "FE_Cup_Win_Super_Gora",
};

// This table and the two below are indexed by the raw enum value, so a row out of order would play
// another character's sound.
const char* const kCaptainSlideIns[TEAM_NUM] = {
    "sfx_focus_fennet", "sfx_focus_hg",      "sfx_focus_belmo", "sfx_focus_vantor", "sfx_focus_querra",
    "sfx_focus_skelvin", "sfx_focus_grumbo", "sfx_focus_pokko", "sfx_focus_derivev",
};
const char* const kCaptainNames[TEAM_NUM] = {
    "sfx_accept_fennet",  "sfx_accept_hg",     "sfx_accept_belmo", "sfx_accept_vantor", "sfx_accept_querra",
    "sfx_accept_skelvin", "sfx_accept_grumbo", "sfx_accept_pokko", "sfx_accept_derivev",
};
const char* const kSidekickNames[SK_NUM] = {
    "sfx_accept_nibbet", "sfx_accept_drubble", "sfx_accept_cln", "sfx_accept_snouta",
};

// The stadiums' string ids by eStadiumID.
const char* const kStadiumIds[STAD_NUM] = {
    "STAD_VANTOR", "STAD_QUERRA", "STAD_HG", "STAD_GRUMBO", "STAD_POKKO", "STAD_SUPER", "STAD_FORBIDDEN_DOME",
};

// The difficulty ids: rookie (shared with training), professional,
// superstar, legend.
const char* const kDifficultyIds[] = {"OPT_ROOKIE", "OPT_PROFESSIONAL", "OPT_SUPERSTAR", "OPT_LEGEND"};

// The snapshot's words.
const char* const kSnapshotCaptains[TEAM_NUM] = {
    "fennet", "hulgar", "belmo", "vantor", "querra", "skelvin", "grumbo", "pokko", "derivev",
};
const char* const kSnapshotSidekicks[SK_NUM] = {"nibbet", "drubble", "clango", "snouta"};
const char* const kSnapshotStadiums[STAD_NUM] = {
    "pipeline", "palace", "ruvva", "underground", "biopod", "super", "battledome",
};
// The column order is that of the writes in WriteToDisk: five words, then three numbers. A column
// added here needs its value added there in the same place.
constexpr const char* kSnapshotHeader = "hcaptain,hsidekick,acaptain,asidekick,stadium,largestfree,freevm,largestfreevm\n";

// Callers pass this as Row's fallback, so the hash is worked out on each such call, even when the
// index is in range.
u32 NotYetDefined() { return tzStringLowerHash("NOT_YET_DEFINED"); }

// The event's name after playing it; null and silent without one.
const char* PlayEvent(const char* name) {
  // Playing and returning are separate, so a caller can read from the result which event was asked
  // for, or that there was none.
  if (name != nullptr) FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name));
  return name;
}

// A row of a table indexed by a value that may come from a save; null (or
// the given fallback) outside it.
template <typename T, int N>
T Row(const T (&table)[N], int index, T outside) {
  // N comes from the array itself, so a table that grows brings its own bound: in the eight music
  // streams index 7 is the last row, and 8 or -1 gives outside. T is deduced from both the table
  // and the fallback, which is why callers cast nullptr to const char*; a bare nullptr would not
  // compile.
  return index >= 0 && index < N ? table[index] : outside;
}

const char* SnapshotSidekick(eSidekickID sidekick) {
  // Answered before the lookup because this sidekick has no row in the table; any other value
  // without a row gives an empty column.
  if (sidekick == SK_DERIVEV) return "myst_sidekick";
  return Row(kSnapshotSidekicks, sidekick, "");
}

// The language of the string table, which the start-up loads in the
// program's language.
tzLocalization::tzLanguage Language() {
  // Without a string table the answer is English, so the memory card texts can be asked for before
  // localization exists.
  return g_pLocalization != nullptr ? g_pLocalization->GetLanguage() : tzLocalization::LangEnglish;
}

// Writes the characters without the terminator, so successive calls join into one line of text.
void WriteText(HostIOFile* file, const char* text) { HostIOWrite(file, text, std::strlen(text)); }

}  // namespace

// ---- the memory card -------------------------------------------------------------

const char* GetMemCardTitle() {
  const tzLocalization::tzLanguage language = Language();
  const bool american = language == tzLocalization::LangEnglish || language == tzLocalization::LangJapanese;
  // French, for example, takes the European key; the built-in title is the fallback passed for
  // either key.
  return Config::Global().Get<const char*>(american ? FE_MEMCARD_TITLE_US_KEY : FE_MEMCARD_TITLE_EU_KEY,
                                           FE_MEMCARD_TITLE_DEFAULT);
}

// The rows follow the language enum's order. A language past the last row reads as "Save File".
const char* GetMemCardDescription() { return Row(kMemCardDescriptions, Language(), kMemCardDescriptions[0]); }

// ---- the music -------------------------------------------------------------------

u32 FEMusic::mCurrentFEStreamHash = 0;

const char* FEMusic::StreamName(int index) { return Row(kMusicStreams, index, static_cast<const char*>(nullptr)); }

void FEMusic::StartStreamIfDifferent(int index) {
  const char* name = StreamName(index);
  if (name == nullptr) {
    OSReport("FEMusic: no front-end stream %d\n", index);
    return;
  }
  const u32 hash = tzStringLowerHash(name);
  // Compares streams, not indexes: going from menu 0 to menu 7 gives the same hash and returns
  // here, while 0 to 2 goes on to start the cup music.
  if (hash == mCurrentFEStreamHash) return;
  AudioLoader::StartFEStream(name, true, AudioLoaderConst::FE_TRACK);
  mCurrentFEStreamHash = hash;
}

void FEMusic::StopStream() {
  // The hash is cleared below even when there is no track manager or no track, so the next start
  // is not skipped.
  if (g_pTrackManager != nullptr) {
    AudioStreamTrack::StreamTrack* track = g_pTrackManager->GetTrack(tzStringLowerHash(AudioLoaderConst::FE_TRACK));
    if (track != nullptr) track->Stop(0);
  }
  mCurrentFEStreamHash = 0;
}

void FEMusic::FadeOutStream(u32 milliseconds) {
  // Cleared before the early return, so that with audio disabled the stream is forgotten too. Once
  // the fade has begun, asking for the same menu's music starts it afresh.
  mCurrentFEStreamHash = 0;
  if (AudioLoader::gbDisableAudio || g_pTrackManager == nullptr) return;
  AudioStreamTrack::StreamTrack* track = g_pTrackManager->GetTrack(tzStringLowerHash(AudioLoaderConst::FE_TRACK));
  if (track != nullptr) track->Stop(milliseconds);
}

// Touches only the hash: unlike StopStream, it leaves the track playing.
void FEMusic::ResetCurrentFEStreamHash() { mCurrentFEStreamHash = 0; }

const char* GetCupStreamName(eTrophyType trophy) {
  return Row(kCupWinStreams, trophy, static_cast<const char*>(nullptr));
}

// ---- the characters' sounds --------------------------------------------------------

const char* FECharacterSound::PlayCaptainSlideIn(eTeamID team) {
  return PlayEvent(Row(kCaptainSlideIns, team, static_cast<const char*>(nullptr)));
}

const char* FECharacterSound::PlayCaptainName(eTeamID team) {
  return PlayEvent(Row(kCaptainNames, team, static_cast<const char*>(nullptr)));
}

const char* FECharacterSound::PlaySidekickName(eSidekickID sidekick) {
  return PlayEvent(Row(kSidekickNames, sidekick, static_cast<const char*>(nullptr)));
}

// ---- the highlights' mutes ---------------------------------------------------------

void SingleHighlite::TempDisableSound() { TEMPDISABLESOUND = true; }
// Each style has its own flag, so muting one leaves the other's next opening audible. It is a flag
// and not a count: two calls before an opening still mute just one.
void DoubleHighlite::TempDisableSound() { TEMPDISABLESOUND = true; }

// ---- string ids --------------------------------------------------------------------

const u32 FE_LOC_MYSTERY_CAPTAIN = tzStringLowerHash("NAME_MYSTERY");
// The locked super team's name, as the captain choice shows it.
const u32 FE_LOC_HIDDEN_CAPTAIN = 0x387952CDu;

// Indexed by eGameModes like ModeToStringName, so both tables must keep the same order of modes.
const u32 StandingsToStringName[FE_NUM_STANDINGS_NAMES] = {
    tzStringLowerHash("FRIENDLY"),
    tzStringLowerHash("STANDINGS_MUSHROOM_CUP"),
    tzStringLowerHash("STANDINGS_FLOWER_CUP"),
    tzStringLowerHash("STANDINGS_STAR_CUP"),
    tzStringLowerHash("STANDINGS_GORATH_CUP"),
    tzStringLowerHash("STANDINGS_SUPER_MUSHROOM_CUP"),
    tzStringLowerHash("STANDINGS_SUPER_FLOWER_CUP"),
    tzStringLowerHash("STANDINGS_SUPER_STAR_CUP"),
    tzStringLowerHash("STANDINGS_SUPER_GORATH_CUP"),
    tzStringLowerHash("STANDINGS_TOURNAMENT"),
};

// Positions count from 0: with 14 rows, 13 is the last place with a name and 14 gives the
// fallback.
u32 GetLOCRank(int position) { return Row(RankToRankString, position, NotYetDefined()); }

u32 GetLOCDifficultyName(eSkillLevel level) {
  // Matched by enumerator and not by row, so the order of eSkillLevel does not matter here. Every
  // other value, training included, reads as rookie and not as undefined.
  switch (level) {
    case PROFESSIONAL: return tzStringLowerHash(kDifficultyIds[1]);
    case SUPERSTAR: return tzStringLowerHash(kDifficultyIds[2]);
    case LEGEND: return tzStringLowerHash(kDifficultyIds[3]);
    default: return tzStringLowerHash(kDifficultyIds[0]);
  }
}

u32 GetLOCTrophyName(eTrophyType trophy) { return Row(TrophyTypeToStringName, trophy, NotYetDefined()); }

u32 GetLOCModeName(eGameModes mode) { return Row(ModeToStringName, mode, NotYetDefined()); }

u32 GetLOCStandingsName(eGameModes mode) { return Row(StandingsToStringName, mode, NotYetDefined()); }

u32 GetLOCCharacterName(eTeamID team, bool mystery, bool hidden) {
  if (team == TEAM_DERIVEV) {
    // Mystery is tested first and wins when both flags are set. For any other team neither flag
    // has an effect.
    if (mystery) return FE_LOC_MYSTERY_CAPTAIN;
    const GameInfoManager* info = GameInfoManager::s_pInstance;
    // Without a GameInfoManager the team counts as locked. Once it is unlocked, hidden is ignored
    // and the usual team name is returned.
    if (hidden && !(info != nullptr && info->IsSuperTeamUnlocked())) return FE_LOC_HIDDEN_CAPTAIN;
  }
  return GetLOCTeamName(team);
}

u32 GetLOCSidekickName(eSidekickID sidekick) {
  const eCharacterClass characterClass = ConvertToCharacterClass(sidekick);
  // The invalid class must be caught before the lookup, since CCToStringName is read here without
  // a range check.
  return characterClass == CHARACTER_CLASS_INVALID ? NotYetDefined() : CCToStringName[characterClass];
}

u32 GetStadiumStringID(eStadiumID stadium) {
  // The table holds texts, not hashes, so null marks a value without a row and only a real text is
  // hashed.
  const char* id = Row(kStadiumIds, stadium, static_cast<const char*>(nullptr));
  return id != nullptr ? tzStringLowerHash(id) : NotYetDefined();
}

// ---- a child by name ---------------------------------------------------------------

TLInstance* FindComponent(TLSlide* slide, const char* name) {
  if (slide == nullptr || name == nullptr) return nullptr;
  // The match is on the lower-case hash, so the letter case of name does not matter.
  return FindItemByHashID(slide->pChildren, tzStringLowerHash(name));
}

// ---- the memory snapshot -----------------------------------------------------------

bool TakeGameMemSnapshot::gTakenSnapshot = false;
f32 TakeGameMemSnapshot::gTimeElapsed = 0.0f;

void TakeGameMemSnapshot::ResetTimers() {
  gTakenSnapshot = false;
  gTimeElapsed = 0.0f;
}

void TakeGameMemSnapshot::Update(float dt) {
  if (gTakenSnapshot) return;
  gTimeElapsed += dt;
  // With steps of 0.5 the tenth call reaches 5.0 and writes. The flag is set after WriteToDisk
  // whatever came of it, so a file that cannot be opened is not tried again until ResetTimers.
  if (gTimeElapsed < FE_SNAPSHOT_TIME) return;
  WriteToDisk();
  gTakenSnapshot = true;
}

void TakeGameMemSnapshot::WriteToDisk() {
  // Only a new file gets the header. The line itself goes through a second open in append mode,
  // which keeps the lines of earlier matches.
  if (!HostIOExists(FE_SNAPSHOT_FILE)) {
    HostIOFile* created = HostIOOpen(FE_SNAPSHOT_FILE, HOSTIO_WRITE);
    if (created != nullptr) WriteText(created, kSnapshotHeader);
    HostIOClose(created);
  }
  HostIOFile* file = HostIOOpen(FE_SNAPSHOT_FILE, HOSTIO_APPEND);
  if (file == nullptr) return;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  // Empty words keep the line at eight columns when there is no game info: it then starts with
  // five commas.
  const char* words[5] = {"", "", "", "", ""};
  if (info != nullptr) {
    words[0] = Row(kSnapshotCaptains, info->GetTeam(0), "");
    words[1] = SnapshotSidekick(info->GetSidekick(0));
    words[2] = Row(kSnapshotCaptains, info->GetTeam(1), "");
    words[3] = SnapshotSidekick(info->GetSidekick(1));
    words[4] = Row(kSnapshotStadiums, info->GetStadium(), "");
  }
  // The fifth word gets its comma too, because the numbers follow on the same line, as in
  // "belmo,nibbet,vantor,drubble,palace,900,800,700".
  for (const char* word : words) {
    WriteText(file, word);
    WriteText(file, ",");
  }
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%u,%u,%u\n", StandardAllocator.LargestFreeBlock(),
                VirtualAllocator.TotalFreeMemory(), VirtualAllocator.LargestFreeBlock());
  WriteText(file, numbers);
  HostIOClose(file);
}
