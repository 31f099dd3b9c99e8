// Match events to sound-event script calls: the event handler, the frame's
// poll of the match time and the ball carrier, and the raising of records.
#include "global/src/audio/AudioScriptEventMgr.h"

#include <algorithm>
#include <cmath>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/eventman/eventman.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/matchclock.h"
#include "global/src/ai/player.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/team.h"
#include "global/src/audio/SoundEventScript.h"
#include "global/src/audio/audioloader.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "sdk/os/os.h"

// Indexed by AUDIO_EVENT, so the order must follow the enum. The texts are parts of script
// function names and often differ from the enumerators: AE_HitPlayer gives "Hit", AE_TeamIntro
// gives "Intro".
const char* const AUDIO_EVENT_FUNC_NAMES[AE_COUNT] = {
    "NULL",          "Goal",           "KickOff",    "Shot",
    "Post",          "Win",            "Attack",     "Hit",
    "OpeningFlyby",  "Intro",          "PreKickOff", "Miss",
    "Save",          "GoodPosition",   "WindUp",     "HalfTime",
    "LastPeriod",    "FinalSecondsLeading", "FinalSecondsCloseScore", "SuddenDeath",
    "ShootToScore",  "CaptainS2S",     "S2SMiss",    "S2STackled",
    "Grindel",       "GorathAttackStart", "GorathAttackEnd", "PerfectPass",
    "LosingBadly",   "Comeback",
};

tzDLListSlotPool<AUDIO_EVENT_RECORD>* g_PendingEvents = nullptr;
AUDIO_SCRIPT_SETTINGS g_ScriptSettings;
AUDIO_SCRIPT_POLL_STATE g_ScriptPollState;
// The zero hashes are placeholders until BuildNisEventLookup fills them in. It also sorts the
// table, so entries must be found by hash and name, not by their position here.
NIS_EVENT_LOOKUP g_NisEventLookup[NIS_EVENT_LOOKUP_COUNT] = {
    {0, "Flyby", {AE_Flyby, AET_Neutral}},
    {0, "PreKickOff", {AE_PreKickOff, AET_Neutral}},
    {0, "EnterStadiumHome", {AE_TeamIntro, AET_Home}},
    {0, "EnterStadiumAway", {AE_TeamIntro, AET_Away}},
};
EventHandler* g_pAudioEventHandler = nullptr;

namespace {

// The function name's room, and what is left of it for the event's part.
constexpr u32 kFunctionNameSize = SoundEventScript::FUNCTION_NAME_SIZE;
constexpr u32 kEventNameRoom = 59;
// A team that wins the ball may be in a good position at once: the next good
// position is allowed from this long before the moment it won the ball.
constexpr f32 kNewCarrierLead = 0.6024f;
constexpr u32 kFullTimePercent = 100;
// Shares from here on do not fit the percentage's word.
constexpr f32 kLargestShare = 4.0e9f;

bool s_bNisLookupBuilt = false;

// The side of a player's team; false (nothing to add) without a team.
bool SideOf(const cPlayer* player, AUDIO_EVENT_TEAM* side) {
  if (player == nullptr || player->m_pTeam == nullptr) return false;
  *side = player->m_pTeam->m_nSide == 0 ? AET_Home : AET_Away;
  return true;
}

// Leaves the side unset on failure, as SideOf does, so callers must check the result before using
// it.
bool OppositeSideOf(const cPlayer* player, AUDIO_EVENT_TEAM* side) {
  if (!SideOf(player, side)) return false;
  *side = *side == AET_Home ? AET_Away : AET_Home;
  return true;
}

// A team that does not exist counts as having no goals.
s32 ScoreOf(int side) { return g_pTeams[side] != nullptr ? g_pTeams[side]->m_nScore : 0; }

// Queues the event for the player's own side, or for the other side when opposite is set. A player
// who is null or has no team adds nothing.
void AddFromPlayer(AUDIO_EVENT event, const cPlayer* player, bool opposite) {
  AUDIO_EVENT_TEAM side;
  if (opposite ? OppositeSideOf(player, &side) : SideOf(player, &side)) AudioScriptEventMgr::AddEvent(event, side);
}

// Binary search by lower-case hash, then a comparison of the names that ignores case. Returns null
// for a null or unlisted name.
const NIS_EVENT_LOOKUP* FindNisEvent(const char* type) {
  if (type == nullptr) return nullptr;
  // The search needs the table hashed and sorted; after the first build this call returns at once.
  AudioScriptEventMgr::BuildNisEventLookup();
  const u32 hash = tzStringLowerHash(type);
  const NIS_EVENT_LOOKUP* end = g_NisEventLookup + NIS_EVENT_LOOKUP_COUNT;
  const NIS_EVENT_LOOKUP* it = std::lower_bound(
      static_cast<const NIS_EVENT_LOOKUP*>(g_NisEventLookup), end, hash, [](const NIS_EVENT_LOOKUP& entry, u32 key) { return entry.Hash < key; });
  // Different names could share a hash, so every entry of the equal run is compared by name before
  // giving up.
  for (; it != end && it->Hash == hash; ++it)
    if (tzStrICmp(it->Name, type) == 0) return it;
  return nullptr;
}

// Raises a milestone on the first poll that finds the whole percentage standing on it. With a 300
// second match and HalfTime at 50, polls from 150 up to just under 153 seconds all see 50; the
// first queues the event and the others only count up.
void PollMilestones(f32 now) {
  const f32 duration = GameClockTunedLength();
  const f32 share = duration > 0.0f ? 100.0f * now / duration : -1.0f;
  // A clock before the start or a match of no length has no milestone.
  if (!(share >= 0.0f) || share >= kLargestShare) {
    g_ScriptPollState.GameTimeToggle = 0;
    return;
  }
  // Drops the fraction, so 50.9 still counts as 50. The range test above has to come first, since
  // casting a negative, NaN or oversized share to u32 is undefined.
  const u32 percent = static_cast<u32>(share);
  AUDIO_EVENT event = AE_Null;
  AUDIO_EVENT_TEAM team = AET_Neutral;
  // The first match wins, so if two settings hold the same percentage only the earlier one in this
  // chain is raised.
  if (percent == static_cast<u32>(g_ScriptSettings.HalfTime)) {
    event = AE_Halftime;
  } else if (percent == static_cast<u32>(g_ScriptSettings.LastPeriod)) {
    event = AE_LastPeriod;
  } else if (percent == static_cast<u32>(g_ScriptSettings.FinalSeconds)) {
    // The leading side is named, so 2:1 gives FinalSeconds for Home; an equal score gives the
    // neutral tie event instead.
    const s32 home = ScoreOf(0), away = ScoreOf(1);
    event = home == away ? AE_FinalSecondsTie : AE_FinalSeconds;
    team = home == away ? AET_Neutral : (home > away ? AET_Home : AET_Away);
  } else if (percent == kFullTimePercent && !GameIsOver()) {
    // Reached when the full time has been played and the game still is not over.
    event = AE_SuddenDeath;
  }
  if (event == AE_Null) {
    // Rearms the counter. All milestones share it and it resets only on a poll that is off them,
    // so their percentages need a gap between them, as the defaults 50, 75 and 93 have.
    g_ScriptPollState.GameTimeToggle = 0;
    return;
  }
  if (++g_ScriptPollState.GameTimeToggle == 1) AudioScriptEventMgr::AddEvent(event, team);
}

// Queues a good position for the carrier's side, at most once per MinGoodPositionPeriod while the
// same team has the ball.
void PollGoodPosition(f32 now) {
  if (g_pBall == nullptr) return;
  cPlayer* carrier = g_pBall->m_pOwner;
  // The fielder check protects the cast below. A loose ball returns here without clearing the last
  // team, so a team that loses and regains it with no opposing fielder polled as carrier in
  // between keeps its waiting time.
  if (carrier == nullptr || !carrier->IsFielderType() || carrier->m_pTeam == nullptr) return;
  cFielder* fielder = static_cast<cFielder*>(carrier);
  // Compares teams, not players: a pass to a team-mate does not restart the wait.
  if (carrier->m_pTeam != g_ScriptPollState.pLastBallOwnerTeam) {
    g_ScriptPollState.pLastBallOwnerTeam = carrier->m_pTeam;
    // Puts the next allowed time in the past, so the wait left by the other team cannot hold back
    // the new one.
    g_ScriptPollState.NextPossibleGoodPositionTime = now - kNewCarrierLead;
  }
  // Either answer is enough; the poll gives up only when both are below their thresholds. With the
  // defaults of 0.5, answers of 0.3 and 0.7 pass.
  if (Fuzzy::GoodToShoot(fielder).mData.f < g_ScriptSettings.GoodToShootThreshold &&
      OnBreakaway(fielder) < g_ScriptSettings.OnBreakawayThreshold)
    return;
  if (g_ScriptPollState.NextPossibleGoodPositionTime > now) return;
  // The wait starts only when an event is raised: one at 40 seconds with the default period of 5
  // blocks the next until 45.
  g_ScriptPollState.NextPossibleGoodPositionTime = now + g_ScriptSettings.MinGoodPositionPeriod;
  AddFromPlayer(AE_GoodPosition, carrier, false);
}

}  // namespace

// ---- the handler -------------------------------------------------------------------

void AudioScriptEventHandler(Event* event, void*) {
  // Without a ball every event is ignored, cut scenes included.
  if (g_pBall == nullptr) return;
  switch (event->m_uEventID) {
    case GE_PRESENTATION_FINISHED:
      AudioScriptEventMgr::AddEvent(AE_WinGame, ScoreOf(0) > ScoreOf(1) ? AET_Home : AET_Away);
      return;
    case GE_GOAL_SCORED:
      // The data is fetched by type and tested, here and in the cases below, so an event without
      // it adds no record.
      if (const GoalScoredData* goal = event->GetData<GoalScoredData>())
        AudioScriptEventMgr::AddEvent(AE_Goal, goal->uTeamIndex == 0 ? AET_Home : AET_Away);
      return;
    // The kick-off pass.
    case GE_FIELDER_TIMED_ACTION:
      AudioScriptEventMgr::AddEvent(AE_KickOff, AET_Neutral);
      return;
    case GE_GOALIE_SAVE:
      // The record names the side opposite the goalie's, not the side that made the save.
      if (const GoalieSaveData* save = event->GetData<GoalieSaveData>()) AddFromPlayer(AE_GoalieSave, save->pGoalie, true);
      return;
    case GE_SHOT:
      if (const ShotAtGoalData* shot = event->GetData<ShotAtGoalData>()) AddFromPlayer(AE_Shot, shot->pShooter, false);
      return;
    case GE_SHOT_WINDUP:
      if (const ShotAtGoalData* shot = event->GetData<ShotAtGoalData>()) AddFromPlayer(AE_WindUp, shot->pShooter, false);
      return;
    case GE_HIT_START:
    case GE_SLIDE_START:
      // An attack without a target, such as a slide at nobody, makes no record; otherwise the
      // attacker's side is named.
      if (const PlayerAttackData* attack = event->GetData<PlayerAttackData>())
        if (attack->pTarget != nullptr) AddFromPlayer(AE_Attack, attack->pAttacker, false);
      return;
    case GE_HIT_CONTACT:
    case GE_SLIDE_CONTACT:
      // On contact the side is flipped: the record names the team opposite the attacker's, where
      // the start of the attack named the attacker's own.
      if (const PlayerAttackData* attack = event->GetData<PlayerAttackData>())
        if (attack->pTarget != nullptr) AddFromPlayer(AE_HitPlayer, attack->pAttacker, true);
      return;
    case GE_BALL_WALL_COLLISION:
      // Only shots count as misses, not passes or loose balls that meet the wall. The side comes
      // from the half of the pitch: positive x gives Home, anything else Away.
      if (const CollisionBallWallData* wall = event->GetData<CollisionBallWallData>())
        if (wall->bIsShot) AudioScriptEventMgr::AddEvent(AE_MissShot, wall->position.x > 0.0f ? AET_Home : AET_Away);
      return;
    case GE_BALL_GOALPOST_COLLISION:
      if (const CollisionBallGoalpostData* post = event->GetData<CollisionBallGoalpostData>())
        AudioScriptEventMgr::AddEvent(AE_HitPost, post->uTeamIndex == 0 ? AET_Home : AET_Away);
      return;
    case GE_GRINDEL_SHOT:
      if (const ShotAtGoalData* shot = event->GetData<ShotAtGoalData>()) AddFromPlayer(AE_Grindel, shot->pShooter, false);
      return;
    case GE_GORATH_APPEARS:
      // The start is queued only during play, while the end below is queued in any state.
      if (GameIsInPlay()) AudioScriptEventMgr::AddEvent(AE_GorathAttackStart, AET_Neutral);
      return;
    case GE_GORATH_HIDES:
      AudioScriptEventMgr::AddEvent(AE_GorathAttackEnd, AET_Neutral);
      return;
    case GE_SUPER_SHOT_START:
      // The shooter is tested here because IsCaptain is called on it before AddFromPlayer could
      // turn a null away.
      if (const ShotAtGoalData* shot = event->GetData<ShotAtGoalData>())
        if (shot->pShooter != nullptr)
          AddFromPlayer(shot->pShooter->IsCaptain() ? AE_CaptainS2S : AE_ShootToScore, shot->pShooter, false);
      return;
    case GE_PASS_RELEASED:
      if (const PassBallData* pass = event->GetData<PassBallData>()) AddFromPlayer(AE_PerfectPass, pass->pPasser, false);
      return;
    case GE_NIS:
      // Cut scenes missing from the lookup table add nothing.
      if (const NISData* nis = event->GetData<NISData>())
        if (const NIS_EVENT_LOOKUP* entry = FindNisEvent(nis->Type))
          AudioScriptEventMgr::AddEvent(static_cast<AUDIO_EVENT>(entry->Event.Event),
                                        static_cast<AUDIO_EVENT_TEAM>(entry->Event.Team));
      return;
    default:
      return;
  }
}

// ---- the manager -------------------------------------------------------------------

void AudioScriptEventMgr::BuildNisEventLookup() {
  if (s_bNisLookupBuilt) return;
  for (NIS_EVENT_LOOKUP& entry : g_NisEventLookup) entry.Hash = tzStringLowerHash(entry.Name);
  // Must use the same ascending hash order that FindNisEvent's lower_bound assumes.
  std::sort(g_NisEventLookup, g_NisEventLookup + NIS_EVENT_LOOKUP_COUNT,
            [](const NIS_EVENT_LOOKUP& a, const NIS_EVENT_LOOKUP& b) { return a.Hash < b.Hash; });
  s_bNisLookupBuilt = true;
}

// The handler and the pool are created only if absent, so calling this again without Purge does
// not register the handler twice. The settings and the poll state are set afresh each time.
void AudioScriptEventMgr::Init() {
  if (g_pAudioEventHandler == nullptr && g_pEventManager != nullptr)
    g_pAudioEventHandler = g_pEventManager->AddEventHandler(AudioScriptEventHandler, nullptr, 0xFFFFFFFFu);
  if (g_PendingEvents == nullptr)
    g_PendingEvents = new tzDLListSlotPool<AUDIO_EVENT_RECORD>(AUDIO_EVENT_POOL_GROWTH, AUDIO_EVENT_POOL_GROWTH);
  Config& config = Config::Global();
  g_ScriptSettings.HalfTime = config.Get<int>("HalfTime", 50);
  g_ScriptSettings.LastPeriod = config.Get<int>("LastPeriod", 75);
  g_ScriptSettings.FinalSeconds = config.Get<int>("FinalSeconds", 93);
  g_ScriptSettings.GoodToShootThreshold = config.Get<float>("GoodToShoot", 0.5f);
  g_ScriptSettings.OnBreakawayThreshold = config.Get<float>("OnBreakaway", 0.5f);
  g_ScriptSettings.MinGoodPositionPeriod = static_cast<f32>(config.Get<int>("MinGoodPositionPeriod", 5));
  g_ScriptPollState = AUDIO_SCRIPT_POLL_STATE{};
}

// Records still pending are dropped unraised. The null pool pointer then makes AddEvent and
// DispatchPendingEvents do nothing until the next Init.
void AudioScriptEventMgr::Purge() {
  delete g_PendingEvents;
  g_PendingEvents = nullptr;
  // If the event manager is already gone there is nothing to unregister from, and only the pointer
  // is forgotten.
  if (g_pAudioEventHandler != nullptr && g_pEventManager != nullptr)
    g_pEventManager->RemoveEventHandler(g_pAudioEventHandler);
  g_pAudioEventHandler = nullptr;
}

// Only queues, so the script is not called from inside the game-event handler or the poll; the
// raising waits for DispatchPendingEvents.
void AudioScriptEventMgr::AddEvent(AUDIO_EVENT event, AUDIO_EVENT_TEAM team) {
  if (g_PendingEvents == nullptr) return;
  g_PendingEvents->AddEnd(AUDIO_EVENT_RECORD{event, team});
}

void AudioScriptEventMgr::Poll() {
  // Read once so both polls judge the same moment.
  const f32 now = GameClockTime();
  PollMilestones(now);
  PollGoodPosition(now);
}

// Each record leaves the list before it is raised, and the loop runs until the list is empty, so a
// record queued during a raise is handled in the same pass.
void AudioScriptEventMgr::DispatchPendingEvents() {
  if (g_PendingEvents == nullptr) return;
  while (!g_PendingEvents->IsEmpty()) _AudioEventRaiser::RaiseEvent(g_PendingEvents->RemoveStart());
}

// ---- raising -----------------------------------------------------------------------

void _AudioEventRaiser::RaiseEvent(const AUDIO_EVENT_RECORD& record) {
  // Guards the name table below against an index past its end.
  if (record.Event >= AE_COUNT) return;
  char name[kFunctionNameSize];
  tzStrNCpy(name, "Crowd", kFunctionNameSize);
  char part[kEventNameRoom + 1];
  tzStrNCpy(part, AUDIO_EVENT_FUNC_NAMES[record.Event], kEventNameRoom + 1);
  // The name grows in place: {AE_HitPlayer, AET_Away} goes from "Crowd" to "CrowdHit" to
  // "CrowdHitAway".
  tzStrNCat(name, name, part, kFunctionNameSize);
  if (record.Team == AET_Home)
    tzStrNCat(name, name, "Home", kFunctionNameSize);
  else if (record.Team != AET_Neutral)
    tzStrNCat(name, name, "Away", kFunctionNameSize);
  // The record has already left the queue, so with audio disabled or no script it is lost, not
  // kept for later.
  if (AudioLoader::gbDisableAudio || SoundEventScript::pInstance == nullptr) return;
  SoundEventScript::pInstance->RaiseFunction(name);
}
