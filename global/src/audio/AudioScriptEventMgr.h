// Match events to sound-event script calls.
//
// A game-event handler turns what happens in the match into audio event
// records; a poll each frame adds records for milestones of the match time
// and for a ball carrier in a good position; once a frame the records are
// raised in order, each as the script function "Crowd" + event + side
// ("CrowdGoalHome", "CrowdKickOff").  The script decides the rest.
#pragma once

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/types.h"

class Event;
class EventHandler;
class cTeam;

// ---- enums -----------------------------------------------------------------------

enum AUDIO_EVENT : u16 {
  AE_Null = 0,
  AE_Goal = 1,
  AE_KickOff = 2,
  AE_Shot = 3,
  AE_HitPost = 4,
  AE_WinGame = 5,
  AE_Attack = 6,
  AE_HitPlayer = 7,
  AE_Flyby = 8,
  AE_TeamIntro = 9,
  AE_PreKickOff = 10,
  AE_MissShot = 11,
  AE_GoalieSave = 12,
  AE_GoodPosition = 13,
  AE_WindUp = 14,
  AE_Halftime = 15,
  AE_LastPeriod = 16,
  AE_FinalSeconds = 17,
  AE_FinalSecondsTie = 18,
  AE_SuddenDeath = 19,
  AE_ShootToScore = 20,
  AE_CaptainS2S = 21,
  AE_S2SMiss = 22,
  AE_S2STackled = 23,
  AE_Grindel = 24,
  AE_GorathAttackStart = 25,
  AE_GorathAttackEnd = 26,
  AE_PerfectPass = 27,
  AE_LosingBadly = 28,
  AE_Comeback = 29,
  AE_COUNT = 30,
};

enum AUDIO_EVENT_TEAM : u16 {
  AET_Neutral = 0,
  AET_Home = 1,
  AET_Away = 2,
  AET_Special = 3,
};

// The function-name part of each event.
extern const char* const AUDIO_EVENT_FUNC_NAMES[AE_COUNT];

// ---- records ---------------------------------------------------------------------

struct AUDIO_EVENT_RECORD {
  u16 Event;   // AUDIO_EVENT
  u16 Team;    // AUDIO_EVENT_TEAM
};

// Read from the global store when the manager starts (a missing key is
// stored with its default).
struct AUDIO_SCRIPT_SETTINGS {
  s32 HalfTime;                 // percent of the match time
  s32 LastPeriod;
  s32 FinalSeconds;
  f32 GoodToShootThreshold;     // least answer of the good-to-shoot question
  f32 OnBreakawayThreshold;     // least answer of the breakaway question
  f32 MinGoodPositionPeriod;    // whole seconds between two good positions
};

struct AUDIO_SCRIPT_POLL_STATE {
  f32 NextPossibleGoodPositionTime;   // match seconds
  const cTeam* pLastBallOwnerTeam;    // the last ball carrier's team
  u32 GameTimeToggle;                 // consecutive polls on a milestone
};

// A cut-scene name and the record it adds.
struct NIS_EVENT_LOOKUP {
  u32 Hash;   // lower-case hash of Name
  const char* Name;
  AUDIO_EVENT_RECORD Event;
};

// ---- state -----------------------------------------------------------------------

constexpr u32 AUDIO_EVENT_POOL_GROWTH = 8;
constexpr u32 NIS_EVENT_LOOKUP_COUNT = 4;

// The records waiting to be raised (null outside a match).
extern tzDLListSlotPool<AUDIO_EVENT_RECORD>* g_PendingEvents;
extern AUDIO_SCRIPT_SETTINGS g_ScriptSettings;
extern AUDIO_SCRIPT_POLL_STATE g_ScriptPollState;
extern NIS_EVENT_LOOKUP g_NisEventLookup[NIS_EVENT_LOOKUP_COUNT];
extern EventHandler* g_pAudioEventHandler;

// ---- the manager -----------------------------------------------------------------

// The game-event handler of the script events (every group).
void AudioScriptEventHandler(Event* event, void* param);

class AudioScriptEventMgr {
public:
  // At program start: the cut-scene table's hashes, sorted by hash.
  static void BuildNisEventLookup();
  // A match is built (after the crowd mood starts): the handler registered,
  // the settings read, the poll state cleared.
  static void Init();
  // The match is destroyed: every pending record deleted, the pool freed, the
  // handler removed.
  static void Purge();
  // Once a frame while a match exists, after the crowd mood's update.
  static void Poll();
  // Unless "no_crowd" is set, after Poll: every pending record raised in the
  // order it was added, then the list emptied.
  static void DispatchPendingEvents();
  // Queues a record for the next dispatch (nothing outside a match).
  static void AddEvent(AUDIO_EVENT event, AUDIO_EVENT_TEAM team);
};

class _AudioEventRaiser {
public:
  // Calls "Crowd" + the event's name + "Home" / "Away" (nothing when neutral)
  // of the script, unless audio is disabled.
  static void RaiseEvent(const AUDIO_EVENT_RECORD& record);
};
