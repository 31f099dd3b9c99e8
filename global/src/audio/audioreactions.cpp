// The audio's reactions to single game events, and pause and resume.
#include "global/src/audio/audioreactions.h"

#include <cmath>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/math/random.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/ai/powerup.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/prioritystream.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/audio/streamtrack.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/gamerender/gorath.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/world/stadium.h"

namespace Audio {

// Value of g_fAudioTimer at the last post hit that PassThrottle let through. Post, net and wall
// each have their own stamp, so a hit on one never holds back a sound of another.
f32 gfLastPostImpactTime = 0.0f;
f32 gfLastNetImpactTime = 0.0f;
f32 gfLastWallImpactTime = 0.0f;

namespace {

// The program's states the impacts keep quiet in: the automatic and the
// user replay.
constexpr u32 kReactionAutoReplayState = 0x10u;
constexpr u32 kReactionUserReplayState = 0x20000u;
// The cut-scene state, where the HUD's power-up display is silent too.
constexpr u32 kReactionCutSceneState = 0x100u;

// An item's bounce on the ground is heard when it falls faster than this.
constexpr f32 kPowerupGroundBounceSpeed = -1.0f;
constexpr f32 kPowerupSoundVolume = 100.0f;

// The post's level is at least this share before its scale.
constexpr f32 kPostLevelFloor = 0.3f;
// Applied after the floor, so a post hit's level runs from 0.3 * 0.8 = 0.24 up to 1.0 * 0.8 = 0.8.
constexpr f32 kPostLevelScale = 0.8f;
// A wall hit's level: this much of the speed's share over a floor.
constexpr f32 kWallLevelShare = 0.65f;
// Together with kWallLevelShare this adds up to 1.0, so the fastest wall hit reaches full level
// and does not exceed it.
constexpr f32 kWallLevelFloor = 0.35f;

// The crowd loops' restart level (silent at once) and the crowd's full volume.
constexpr f32 kRestartLoopVolume = 1.0f;
constexpr f32 kRestartOwnPan = 100.0f;
constexpr u8 kRestartSurroundPan = 0xFF;
constexpr unsigned long kRestartCrowdVolume = 127;

// Reads as state 0 while there is no task manager, which matches neither a replay nor the
// cut-scene state, so sounds are not muted then.
u32 CurrentReactionState() {
  return tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_CurrState : 0;
}

// The state is compared as a whole value, not tested as a bit mask: a state that carried a replay
// bit along with others would not count as a replay.
bool InReplay() {
  const u32 state = CurrentReactionState();
  return state == kReactionAutoReplayState || state == kReactionUserReplayState;
}

// True, renewing the stamp, when the interval has passed since it.
bool PassThrottle(f32& stamp, f32 interval) {
  // A refused call leaves the stamp alone, so a steady run of hits is still heard once per
  // interval. With an interval of 0.5 and a stamp of 10.0, calls at 10.2 and 10.4 are refused and
  // one at 10.5 passes and becomes the new stamp.
  if (g_fAudioTimer - stamp < interval) return false;
  stamp = g_fAudioTimer;
  return true;
}

f32 LengthOf(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// An impact sound through the set's own play: positioned at a copy of the
// position unless none is given; level IMPACT_SILENT keeps the table's.
void PlayImpact(u32 type, const tzVector3* position, f32 level) {
  // The type alone decides which set plays the sound; a type that belongs to no set is dropped
  // silently.
  cGameSFX* set = WorldSetOfType(type);
  if (set == nullptr) return;
  SoundAttributes request;
  request.Init();
  request.mu_Type = type;
  request.me_ClassType = WORLD;
  if (position != nullptr) {
    request.mb_Is3D = true;
    request.pos = *position;
    request.posUpdateMethod = VECTORS;
    request.mb_Update3DContinuously = true;
  }
  // IMPACT_SILENT has two uses. The ball handlers treat it as "too soft" and return before they
  // get here, while PlayGoalieImpact passes it on purpose to leave the volume as Init set it.
  if (level != IMPACT_SILENT) request.mf_Volume = level;
  // The qualified name bypasses virtual dispatch, so the base class's Play runs even if the set's
  // own class overrides it.
  set->cGameSFX::Play(request);
}

// A tracked sound of the type that still waits for its delay or plays.
bool IsPlayingOrWaiting(cGameSFX& set, u32 type) {
  // Walks all tracked entries of the set, because several can share a type and an early one may
  // have finished while a later one still sounds.
  for (auto it = set.GetTracked().GetIterator(); !it.Done(); it.Next()) {
    SFXPlaySet* tracked = it.Value();
    if (tracked->type != type) continue;
    // A delayed entry has no voice to ask about yet, so it is judged by time: stamped at 10.0 with
    // a delay of 0.5, it counts as waiting until the audio timer reaches 10.5.
    if (tracked->delay > 0.0f && tracked->timeStamp + tracked->delay > g_fAudioTimer) return true;
    u32 voice = tracked->voiceID;
    // For an entry with an active emitter, the voice is asked from the emitter and replaces the
    // one stored in the entry.
    if (tracked->emitter != nullptr && PlatAudio::IsEmitterActive(tracked->emitter))
      voice = PlatAudio::GetEmitterVoiceID(tracked->emitter);
    if (voice != SND_NO_VOICE && PlatAudio::IsSFXPlaying(voice)) return true;
  }
  return false;
}

// Shared by the goalie's release, contact and catch events, which differ only in the sound type.
// The sound is placed at the goalie, so an event without one plays nothing.
void PlayGoalieImpact(Event* event, u32 type) {
  if (!g_bWorldSFXInitialized) return;
  const GoalieSaveData* data = event->GetData<GoalieSaveData>();
  if (data == nullptr || data->pGoalie == nullptr) return;
  PlayImpact(type, &data->pGoalie->m_v3Position, IMPACT_SILENT);
}

void OnBallWall(Event* event) {
  const CollisionBallWallData* data = event->GetData<CollisionBallWallData>();
  // The replay test comes before the throttle, so hits seen in a replay do not renew the stamp
  // that live play uses.
  if (data == nullptr || !g_bWorldSFXInitialized || InReplay()) return;
  // The stamp is renewed before the level is known, so a hit too soft to be heard also starts a
  // new interval.
  if (!PassThrottle(gfLastWallImpactTime, IMPACT_WALL_INTERVAL)) return;
  const f32 level = WallImpactLevel(data->fCollisionVecLen);
  if (level == IMPACT_SILENT) return;
  // The ball's current position is preferred; the position stored in the event serves when it
  // names no ball.
  const tzVector3& at = data->pBall != nullptr ? data->pBall->m_v3Position : data->position;
  PlayImpact(STADSFX_BALL_HITS_FORCE_FIELD, &at, level);
}

// Bounces go through neither the throttle nor the replay test; the vertical speed alone decides
// whether one is heard.
void OnBallGround(Event* event) {
  const CollisionBallGroundData* data = event->GetData<CollisionBallGroundData>();
  if (data == nullptr || !g_bWorldSFXInitialized) return;
  const f32 level = BounceImpactLevel(data->fVecZComponent);
  if (level == IMPACT_SILENT) return;
  const tzVector3& at = data->pBall != nullptr ? data->pBall->m_v3Position : data->position;
  PlayImpact(STADSFX_BALL_BOUNCE, &at, level);
}

// A power-up item hitting the ground, falling fast enough: its bounce.
void OnPowerupGround(Event* event) {
  const CollisionPowerupGroundData* data = event->GetData<CollisionPowerupGroundData>();
  // The comparison is strict and negated: a fall at exactly -1.0 is silent, one at -1.5 is heard,
  // and a speed that is not a number is rejected too.
  if (data == nullptr || data->pPowerup == nullptr || !(data->fVecZComponent < kPowerupGroundBounceSpeed)) return;
  PowerupBase::PlayPowerupSound(data->eType, PowerupBase::PWRUP_SOUND_BOUNCE_GROUND, data->position,
                                kPowerupSoundVolume);
}

// The HUD showing the power-ups: the first kind's acquire sound, but not in a
// replay or a cut-scene.
void OnPowerupDisplayed() {
  // The state is asked for directly because InReplay covers only the two replay states, not the
  // cut-scene.
  if (InReplay() || CurrentReactionState() == kReactionCutSceneState) return;
  PowerupBase::PlayPowerupSound(POWER_UP_GREEN_SHELL, PowerupBase::PWRUP_SOUND_ACQUIRE, nullptr, kPowerupSoundVolume);
}

void OnBallPost(Event* event) {
  const CollisionBallGoalpostData* data = event->GetData<CollisionBallGoalpostData>();
  if (data == nullptr || !g_bWorldSFXInitialized) return;
  if (!PassThrottle(gfLastPostImpactTime, IMPACT_POST_INTERVAL)) return;
  const f32 level = PostImpactLevel(LengthOf(data->v3CollisionVelocity));
  if (level == IMPACT_SILENT) return;
  // No position is given, so PlayImpact skips the 3D part of the request for post hits.
  PlayImpact(STADSFX_BALL_HITS_POST, nullptr, level);
}

void OnBallNet(Event* event) {
  const BallNetmeshEventData* data = event->GetData<BallNetmeshEventData>();
  // The sound is placed at the global ball, not at a point from the event, so the ball must exist.
  // This is checked before the throttle so that a rejected event leaves the stamp untouched.
  if (data == nullptr || !g_bWorldSFXInitialized || g_pBall == nullptr || InReplay()) return;
  if (!PassThrottle(gfLastNetImpactTime, IMPACT_NET_INTERVAL)) return;
  const f32 level = NetImpactLevel(LengthOf(data->v3CollisionVelocity));
  if (level == IMPACT_SILENT) return;
  PlayImpact(STADSFX_BALL_HITS_NET, &g_pBall->m_v3Position, level);
}

// Does not check that the world sets are up; its callers test g_bWorldSFXInitialized first.
void PlayStadiumSound(eWorldSFX type) {
  gStadGenSFX.Play(type, SFX_TABLE_LEVEL, SFX_NO_DELAY, true, SFX_TABLE_LEVEL);
}

void OnPostReset() {
  if (!g_bWorldSFXInitialized) return;
  gWorldSFX.Play(WORLDSFX_HUD_WHISTLE_PLAY_START, SFX_TABLE_LEVEL, SFX_NO_DELAY, true, SFX_TABLE_LEVEL);
  // The whistle sounds at each post reset, but the emitter pool is rebuilt only at the first one
  // after gbStartingGame was set, since the flag is cleared here.
  if (!gbStartingGame) return;
  ResetEmitterPool();
  gbStartingGame = false;
}

// The kit sound of a crowd sample name, 0xFFFFFFFF when the map has none.
u32 CrowdSampleID(const char* name) {
  SoundStrToIDNode** record = nullptr;
  // Find hands back a pointer to the map's slot, which itself holds a pointer to the record, hence
  // the double dereference. Names are looked up by their lower-case hash.
  if (AudioLoader::gSonoraSoundDefineMap.Find(tzStringLowerHash(name), &record)) return (*record)->sonoraID;
  return SFX_NO_ID;
}

f32 CrowdRowReverb(u32 type) {
  const SoundStrToIDNode* entry = gCrowdSFX.GetEntry(type);
  return entry != nullptr ? entry->fVolReverb : SFX_TABLE_LEVEL;
}

}  // namespace

// ---- impact levels -----------------------------------------------------------------------

f32 PostImpactLevel(f32 speed) {
  // Speeds above the maximum are clamped first, so the share never exceeds 1. At half the maximum
  // the level is 0.5 * 0.8 = 0.4; at a fifth, if that is not below the minimum speed, the floor
  // lifts 0.2 to 0.3 and gives 0.24.
  if (speed > IMPACT_MAX_SPEED) speed = IMPACT_MAX_SPEED;
  if (!(speed >= IMPACT_MIN_SPEED)) return IMPACT_SILENT;
  const f32 share = speed / IMPACT_MAX_SPEED;
  return (share < kPostLevelFloor ? kPostLevelFloor : share) * kPostLevelScale;
}

f32 NetImpactLevel(f32 speed) {
  if (speed > IMPACT_MAX_SPEED) speed = IMPACT_MAX_SPEED;
  // Written as a negated >= so that a speed that is not a number also ends up silent.
  if (!(speed >= IMPACT_MIN_SPEED)) return IMPACT_SILENT;
  return speed / IMPACT_MAX_SPEED;
}

f32 WallImpactLevel(f32 collisionLength) {
  if (collisionLength > IMPACT_MAX_SPEED) collisionLength = IMPACT_MAX_SPEED;
  if (!(collisionLength >= IMPACT_MIN_SPEED)) return IMPACT_SILENT;
  // Half the maximum gives 0.5 * 0.65 + 0.35 = 0.675, and the maximum gives 1.0.
  return std::fabs(collisionLength) / IMPACT_MAX_SPEED * kWallLevelShare + kWallLevelFloor;
}

f32 BounceImpactLevel(f32 verticalSpeed) {
  if (!(verticalSpeed < IMPACT_BOUNCE_MIN_SPEED)) return IMPACT_SILENT;
  const f32 level = verticalSpeed / IMPACT_BOUNCE_FULL_SPEED;
  return level > 1.0f ? 1.0f : level;
}

// ---- pause and resume -----------------------------------------------------------------------

void OnGamePause() {
  // Everything audible is stopped, not suspended, so the crowd's loop voices are gone afterwards
  // and OnEndPause has to start new ones.
  gbGameIsPaused = true;
  if (g_pPriorityStream != nullptr) g_pPriorityStream->FakePause(0.0f);
  if (g_pTrackManager != nullptr) g_pTrackManager->StopAllTracks(0);
  CrowdMood::SetCrowdVolume(0);
  PlatAudio::StopAllSound();
}

void OnEndPause() {
  gbGameIsPaused = false;
  if (g_pPriorityStream != nullptr) g_pPriorityStream->FakeResume();
  // With the crowd switched off the loops stay stopped and the crowd volume stays at the 0 set by
  // OnGamePause; the pause flag and the priority stream have been dealt with by then.
  if (Config::Global().Get<bool>("no_crowd", false)) return;
  struct CrowdLoopRow {
    const char* sampleName;
    u32 type;
    // A reference into CrowdMood::g_CrowdAudio, so storing the new voice in a row updates the
    // crowd's own record.
    u32& voice;
  };
  CrowdMood::CROWD_AUDIO_INIT& crowd = CrowdMood::g_CrowdAudio;
  const CrowdLoopRow rows[] = {
      {CrowdMood::g_Settings.NeutralSampleName, CROWDSFX_LOOP_NEU, crowd.NeutralVoiceId},
      {CrowdMood::g_Settings.PositiveSampleName, CROWDSFX_LOOP_POS, crowd.PositiveVoiceId},
      {CrowdMood::g_Settings.NegativeSampleName, CROWDSFX_LOOP_NEG, crowd.NegativeVoiceId},
  };
  for (const CrowdLoopRow& row : rows) {
    const u32 sound = CrowdSampleID(row.sampleName);
    PlatAudio::SetSFXVolumeGroup(sound, CrowdMood::CROWD_VOLUME_GROUP);
    // The values are given by position, so they must follow the declaration order of
    // SFXStartInfo's fields.
    const SFXStartInfo info{sound, kRestartLoopVolume, kRestartOwnPan, CrowdRowReverb(row.type), kRestartSurroundPan,
                            SFX_CENTRE_PITCH, 0, SFX_CENTRE_PITCH, false, 0};
    // The voice from before the pause was stopped, so its id has to be replaced by the new one for
    // later volume changes to reach the running loop.
    row.voice = PlatAudio::PlaySFX(info);
    PlatAudio::SetSFXVolume(row.voice, 0.0f);
  }
  // Comes last, once all three loops have been started and their voices recorded.
  CrowdMood::SetCrowdVolume(kRestartCrowdVolume);
}

void ResetEmitterPool() {
  for (u32 i = 0; i < PLATAUDIO_NUM_EMITTERS; ++i) {
    // Each slot is removed before it is initialised again, so whatever an emitter was still
    // playing is let go first.
    PlatAudio::RemoveEmitter(i);
    PlatAudio::InitEmitter(i);
  }
}

// ---- the boss ------------------------------------------------------------------------------

namespace {

// The boss's footsteps never repeat a walk sound twice in a row.
s32 gLastGorathFootstep = -1;

// Folds three cases into one null result: no current stadium, no NPC manager, or no boss in it.
Gorath* StadiumBoss() {
  const BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  return stadium != nullptr && stadium->mpNPCManager != nullptr ? stadium->mpNPCManager->mpGorath : nullptr;
}

s32 NextGorathFootstep() {
  s32 n = static_cast<s32>(tzRandom(5, &tzDefaultSeed));
  // A repeat moves on to the next of the five: rolling 3 after 3 gives 4, and 4 after 4 wraps to
  // 0. The starting value -1 equals no roll, so the first step is taken as rolled.
  if (n == gLastGorathFootstep) n = (n + 1) % 5;
  gLastGorathFootstep = n;
  return n;
}

// The boss's entrance is a chain across events: the fall starts the activate sound, cue 72
// replaces it with the enter sound, and cue 78 replaces that with the roar. Nothing happens while
// the boss or its sound set is missing.
void OnBossEvent(u32 id) {
  Gorath* boss = StadiumBoss();
  if (boss == nullptr || boss->m_pCharacterSFX == nullptr) return;
  cCharacterSFX& sfx = *boss->m_pCharacterSFX;
  switch (id) {
    case GE_GORATH_FALL: boss->PlaySFX(CHARSFX_GORATH_ACTIVATE, VECTORS, SFX_NO_DELAY); break;
    case GE_GORATH_SOUND_CUE_72:
      sfx.Stop(CHARSFX_GORATH_ACTIVATE, cGameSFX::SFX_STOP_FIRST);
      boss->PlaySFX(CHARSFX_GORATH_ENTER, VECTORS, SFX_NO_DELAY);
      break;
    case GE_GORATH_SOUND_CUE_73: sfx.PlayRandomCharDialogue(CHAR_DIALOGUE_EXERT, VECTORS, 100.0f, SFX_NO_DELAY); break;
    case GE_GORATH_SOUND_CUE_74: boss->PlaySFX(CHARSFX_JUMP, VECTORS, SFX_NO_DELAY); break;
    case GE_GORATH_SOUND_CUE_75: boss->PlaySFX(CHARSFX_SLIDE, VECTORS, SFX_NO_DELAY); break;
    case GE_GORATH_SOUND_CUE_77: {
      SoundAttributes step;
      step.Init();
      // Adds 0 to 4 to the first walk sound, so the five walk types must stay consecutive in their
      // enum.
      step.SetSoundType(static_cast<u32>(CHARSFX_WALK_01) + static_cast<u32>(NextGorathFootstep()), true);
      step.me_ClassType = CHAR;
      step.UseVectors(boss->mv3Position, tzVector3{});
      sfx.Play(step);
      break;
    }
    case GE_GORATH_SOUND_CUE_78:
      sfx.Stop(CHARSFX_GORATH_ENTER, cGameSFX::SFX_STOP_FIRST);
      boss->PlaySFX(CHARSFX_GORATH_ROAR, VECTORS, SFX_NO_DELAY);
      break;
    case GE_GORATH_FIELDER_CONTACT:
      boss->PlaySFX(CHARSFX_HIT_REACT, VECTORS, SFX_NO_DELAY);
      sfx.PlayRandomCharDialogue(CHAR_DIALOGUE_HIT, VECTORS, 100.0f, SFX_NO_DELAY);
      break;
    case GE_GORATH_SOUND_CUE_80: sfx.PlayRandomCharDialogue(CHAR_DIALOGUE_ATTACK, VECTORS, 100.0f, SFX_NO_DELAY); break;
    case GE_GORATH_ACTION: sfx.Stop(CHARSFX_BREATH_WITH_BALL, cGameSFX::SFX_STOP_FIRST); break;
    default: break;
  }
}

}  // namespace

// ---- the handler ---------------------------------------------------------------------------

void AudioEventHandler(Event* event, void*) {
  if (!g_bAudioInitialized || g_pGame == nullptr || event == nullptr) return;
  // Larger ids leave here, so a case added for an event beyond GE_POWERUP_DISPLAYED would not run
  // unless this bound is raised as well.
  if (event->m_uEventID > GE_POWERUP_DISPLAYED) return;
  switch (event->m_uEventID) {
    case GE_GAME_PAUSED: OnGamePause(); break;
    case GE_GAME_RESUMED: OnEndPause(); break;
    case GE_PRESENTATION_FINISHED: ResetEmitterPool(); break;
    // Only clears the flag; unlike a resume, it does not restart the crowd loops.
    case GE_KICKOFF: gbGameIsPaused = false; break;
    case GE_POST_RESET: OnPostReset(); break;
    case GE_GOALIE_RELEASE: PlayGoalieImpact(event, BALLSFX_KICK); break;
    case GE_GOALIE_BALL_CONTACT: PlayGoalieImpact(event, BALLSFX_PASS_RECEIVE); break;
    case GE_GOALIE_CATCH: PlayGoalieImpact(event, BALLSFX_PASS); break;
    case GE_BALL_WALL_COLLISION: OnBallWall(event); break;
    case GE_BALL_GROUND_COLLISION: OnBallGround(event); break;
    case GE_BALL_GOALPOST_COLLISION: OnBallPost(event); break;
    case GE_BALL_NET_COLLISION: OnBallNet(event); break;
    case GE_CAMERA_RUMBLE_START:
      // A shake that is already sounding, or still waiting for its delay, is not started a second
      // time.
      if (g_bWorldSFXInitialized && !IsPlayingOrWaiting(gStadGenSFX, STADSFX_GEN_CAMERA_SHAKE))
        PlayStadiumSound(STADSFX_GEN_CAMERA_SHAKE);
      break;
    case GE_CAMERA_RUMBLE_STOP:
      if (g_bWorldSFXInitialized && IsPlayingOrWaiting(gStadGenSFX, STADSFX_GEN_CAMERA_SHAKE))
        gStadGenSFX.Stop(STADSFX_GEN_CAMERA_SHAKE, cGameSFX::SFX_STOP_OLDEST);
      break;
    case GE_SIDELINE_EXPLOSION:
      if (g_bWorldSFXInitialized) PlayStadiumSound(STADSFX_GEN_SIDELINE_EXPLODE);
      break;
    case GE_STOP_ALL_SOUNDS: PlatAudio::StopAllSound(); break;
    case GE_POWERUP_GROUND_COLLISION: OnPowerupGround(event); break;
    case GE_POWERUP_DISPLAYED: OnPowerupDisplayed(); break;
    // These ids are listed both here and in OnBossEvent's own switch, and a new boss event has to
    // be added to both to be heard.
    case GE_GORATH_FALL:
    case GE_GORATH_SOUND_CUE_72:
    case GE_GORATH_SOUND_CUE_73:
    case GE_GORATH_SOUND_CUE_74:
    case GE_GORATH_SOUND_CUE_75:
    case GE_GORATH_SOUND_CUE_77:
    case GE_GORATH_SOUND_CUE_78:
    case GE_GORATH_FIELDER_CONTACT:
    case GE_GORATH_SOUND_CUE_80:
    case GE_GORATH_ACTION: OnBossEvent(event->m_uEventID); break;
    default: break;
  }
}

}  // namespace Audio
