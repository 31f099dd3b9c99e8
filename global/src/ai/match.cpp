// The match object: states, clocks, the match update, goals, kick-offs, the
// start and the end of a game, the boss countdown and the thought budget.
#include <cmath>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/math/random.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/field.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/filteredrandom.h"
#include "global/src/ai/game.h"
#include "global/src/ai/matchclock.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/scripts/fuzzytweaks.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/questiondebugger.h"
#include "global/src/ai/team.h"
#include "global/src/audio/audioloader.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/gameplaycamera.h"
#include "global/src/camera/matrixeffectcam.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/render/presentation.h"
#include "global/src/gamerender/electricfence.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/world/stadium.h"

// Runs a match from its opening to the final presentation. Update refills the thought budget,
// decides the end of time, runs teams and then players in shuffled order, updates the ball, looks
// for a goal, and then handles items, pitch tilt, the boss countdown and the post-game clock.
// State changes go through InitGameState, which starts or stops the game clock and sets up a
// kick-off. A goal latches m_bBallInNet until ResetBall clears it, so one ball in the net counts
// once. The functions at the end read the global game and give 0 or false when there is none.
s32 g_iMaxThoughtsPerGameUpdate = 1;

namespace {

// ---- constants -------------------------------------------------------------------

// The ball's place at a reset: the centre spot, resting on the ground.
constexpr f32 kBallRestHeight = 0.18f;
// The ball is in a net beyond this x times the net's direction.
constexpr f32 kNetDepthTest = 1.0f;
// The goal's camera effect.
constexpr f32 kGoalCamZoomTime = 1.0f;
constexpr f32 kGoalCamDistance = 16.0f;
constexpr f32 kGoalCamHeight = 3.0f;
constexpr f32 kGoalCamDuration = 1.0f;
constexpr f32 kGoalCamSpinRate = 25.0f;
constexpr f32 kGoalCamTransitionTime = 1.0f;
// A boss countdown cut by a kick-off never ends sooner than this.
constexpr f32 kGorathMinAfterKickOff = 6.0f;
// The earliest start of the boss countdown, and how far before the end of
// regulation time it must start.
constexpr f32 kGorathEarliestStart = 1.0f;
constexpr f32 kGorathLatestStartBeforeEnd = 10.0f;
// The "gorath_repeat" switch: the boss comes 4 s after every attack.
constexpr f32 kGorathRepeatStart = 4.0f;
// The score tilt: at most this far either way, eased at this rate, taken
// outright once this near.
constexpr f32 kScoreTiltMax = 6.0f;
constexpr f32 kScoreTiltRate = 2.0f;
constexpr f32 kScoreTiltSnap = 0.1f;

// ---- helpers ---------------------------------------------------------------------

bool TimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }

BasicStadium* Stadium() { return BasicStadium::GetCurrentStadium(); }

// Null when there is no stadium or it has no NPC manager, so callers test the result before using
// it.
Grindel* MatchStadiumGrindel() {
  BasicStadium* s = Stadium();
  return s != nullptr && s->mpNPCManager != nullptr ? s->mpNPCManager->mpGrindel : nullptr;
}

Gorath* StadiumGorath() {
  BasicStadium* s = Stadium();
  return s != nullptr && s->mpNPCManager != nullptr ? s->mpNPCManager->mpGorath : nullptr;
}

#if TZ_RELEASE
// A super shot is under way: the ball's holder is in its super-shot action,
// or a goalkeeper is in one of its super-shot states (meeting one, or
// taking one of its own).
bool SuperShotUnderWay() {
  const cFielder* carrier = g_pBall != nullptr ? g_pBall->GetOwnerFielder() : nullptr;
  if (carrier != nullptr && carrier->m_eActionState == ACTION_SHOOT_TO_SCORE) return true;
  for (const cTeam* team : g_pTeams) {
    // The goalkeeper sits in the last player slot of a team; the type is still checked before the
    // cast to Goalie.
    const cPlayer* keeper = team != nullptr ? team->m_pPlayers[g_nNumPlayersPerTeam - 1] : nullptr;
    if (keeper == nullptr || !keeper->IsGoalieType()) continue;
    const eGoalieActionState state = static_cast<const Goalie*>(keeper)->mGoalieActionState;
    // This is a range test, so it depends on the super-shot states lying together in the enum,
    // from setup to attack.
    if (state >= GOALIEACTION_STS_SETUP && state <= GOALIEACTION_STS_ATTACK) return true;
  }
  return false;
}
#endif

// The pitch tilts with the score: the development program's tilt cheat, and
// in the release program the tilting-field option of the game information,
// which no demonstration match takes.
bool ScoreTiltOn() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr || info->GetCheatOptions().mCheatTBD1Enabled == 0) return false;
#if TZ_RELEASE
  if (info->IsInDemoMode()) return false;
#endif
  return true;
}

// The tilt cheat is on, or the lesson mode: the boss never comes.
bool BossBarred() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  // Without game information nothing bars the boss, while ScoreTiltOn answers no in the same case.
  if (info == nullptr) return false;
  return info->GetCheatOptions().mCheatTBD1Enabled != 0 || info->mIsInScorza101Mode;
}

StatsTracker* Stats() { return StatsTracker::s_pInstance; }

// The side a player's goal counts for.
int SideOf(const cPlayer* p) { return p != nullptr ? p->GetSide() : 0; }

// The update order's draws: one generator for the whole program.
FilteredRandomRange& UpdateOrderRandom() {
  // A function static is built on first use and lives to the end of the program, so its draws
  // carry on from one match to the next.
  static FilteredRandomRange generator;
  return generator;
}

GameplayCamera* TheGameplayCamera() { return cCameraManager::GetCamera<GameplayCamera>(eCameraType_Gameplay); }

}  // namespace

// ---- construction ---------------------------------------------------------------------

cGame::cGame()
    : m_pGameTweaks(new GameTweaks()),
      m_pFuzzyTweaks(new FuzzyTweaks()),
      m_pPostResetClock(new Clock(0.0f, GAME_POST_RESET_TIME, 1.0f, GAMESTATE_MATCH_PLAY, &cGame::PostResetCallback)),
      m_fGameDuration(m_pGameTweaks->fGameDuration) {
  // The initializer list reads m_fGameDuration through m_pGameTweaks, and members are built in
  // declaration order, so the tweaks pointer must stay declared ahead of the duration in the
  // class.
  m_pPostResetClock->m_uParam1 = reinterpret_cast<unsigned long>(this);
  m_pFuzzyTweaks->Init();
  m_pGameClock = new Clock(0.0f, GAME_CLOCK_END_TIME, 1.0f, GAMESTATE_MATCH_PLAY, nullptr);
  m_pPostGameDoneClock = new Clock(0.0f, GAME_POST_GAME_DONE_TIME, 1.0f, GAMESTATE_MATCH_PLAY, nullptr);
  // The trailing parentheses zero the array, so an Update before the first shuffle finds null
  // slots and skips them.
  m_pRandomPlayersArray = new cPlayer*[GAME_NUM_CHARACTERS]();
  mIsPure = Config::Global().Get<bool>("pure_game", false);
  if (Config::Global().Get<bool>("save_stats", false) && Stats() != nullptr) Stats()->WriteCurrentlyPlaying();
}

cGame::~cGame() {
  ClearThoughts();
  // Takes the goal camera out of the camera manager before deleting it; the match owns that
  // camera, and it may still be on the stack here.
  FreeGoalEffectCam();
  delete m_pPostResetClock;
  delete m_pGameClock;
  delete m_pGameTweaks;
  delete m_pFuzzyTweaks;
  delete m_pPostGameDoneClock;
  delete[] m_pRandomPlayersArray;
}

#if !TZ_RELEASE
void ReLoadFuzzyTweaks() {
  if (g_pGame != nullptr) g_pGame->m_pFuzzyTweaks->Init();
}
#endif

// ---- per fixed sub-step -------------------------------------------------------------------

void cGame::PreUpdate(float tick) {
  for (cTeam* team : g_pTeams) {
    for (int i = 0; team != nullptr && i < g_nNumPlayersPerTeam; ++i) {
      if (cPlayer* p = team->m_pPlayers[i]) p->PreUpdate(tick);
    }
  }
}

void cGame::Update(float tick) {
  ++m_nUpdates;
  // The budget is set afresh, not added to, so thoughts left unused in one update are not saved
  // for the next.
  mThoughtsAllowedThisUpdate = g_iMaxThoughtsPerGameUpdate;

  // The end of time waits for a shot in flight; it is decided in every state.
  if (m_pGameClock->m_fTimer >= m_fGameDuration && g_pBall != nullptr && !TimerRunning(g_pBall->m_tShotTimer)) {
    // A missing team counts as not level. The clock stays past the duration through overtime, so
    // this block is reached again on later updates; the state tests below keep each change from
    // being started twice.
    const bool level = g_pTeams[0] != nullptr && g_pTeams[1] != nullptr && g_pTeams[0]->m_nScore == g_pTeams[1]->m_nScore;
    if (level) {
      if (m_eGameState != GS_OVERTIME) {
        InitGameState(GS_OVERTIME);
        if (Stats() != nullptr) Stats()->mIsOvertime = true;
      }
    } else if (m_eGameState != GS_END_GAME) {
      InitGameState(GS_END_GAME);
      if (Stats() != nullptr) Stats()->TrackWinner();
    }
#if TZ_RELEASE
    // The end of time also ends a slow motion.
    if (g_pBall != nullptr) g_pBall->SlowMotionCleanup();
#endif
  }

  // The team AI, home team first, then the players in their update order,
  // each with its script context (the cache lives for one update).
  for (cTeam* team : g_pTeams) {
    if (team == nullptr) continue;
    // The script globals must name the team before its AI runs and are cleared straight after, so
    // nothing from one team is left for the next script. The player loop below does the same
    // around each player.
    FuzzyScriptSetCurrentTeam(team);
    team->Update(tick);
    FuzzyScriptClearGlobals();
  }
  for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
    cPlayer* p = m_pRandomPlayersArray[i];
    if (p == nullptr) continue;
    // Code called from p->Update can read whose turn it is from this global; it is null again once
    // the loop is done.
    g_pCurrentlyUpdatingCharacter = p;
    if (p->IsFielderType()) {
      FuzzyScriptSetCurrentFielder(static_cast<cFielder*>(p));
    } else {
      FuzzyScriptSetCurrentTeam(p->GetTeam());
    }
    g_pCurrentlyUpdatingTeam = p->GetTeam();
    p->Update(tick);
    FuzzyScriptClearGlobals();
  }
  g_pCurrentlyUpdatingCharacter = nullptr;

  // Goes negative once the clock passes the duration, as in overtime, which the boss cut-off below
  // relies on.
  const f32 timeLeft = m_fGameDuration - m_pGameClock->m_fTimer;

#if TZ_RELEASE
  if (g_pBall != nullptr) g_pBall->Update(tick);
#else
  if (g_pBall != nullptr) g_pBall->UpdateTimers(tick);
#endif

  // Tested after the players and the ball have been updated, so a goal is judged on this update's
  // state. Outside these two states a ball lying in the net is not looked at.
  if (m_eGameState == GS_GAMEPLAY || m_eGameState == GS_OVERTIME) CheckForGoal();

  // An item's update may end it, which empties its own slot.
  for (PowerupBase* item : g_pPowerups) {
    if (item != nullptr) item->Update(tick);
  }

  // The score tilt eases toward twice the goal difference.
  if (ScoreTiltOn()) {
    const s32 difference =
        g_pTeams[0] != nullptr && g_pTeams[1] != nullptr ? g_pTeams[0]->m_nScore - g_pTeams[1]->m_nScore : 0;
    // Positive when team 0 leads. A two-goal lead gives 4; a four-goal lead would give 8 and is
    // held to 6.
    f32 target = 2.0f * static_cast<f32>(difference);
    target = target < -kScoreTiltMax ? -kScoreTiltMax : (target > kScoreTiltMax ? kScoreTiltMax : target);
    const f32 r = std::fabs(target - mfCheatTilt);
    if (r > kScoreTiltSnap) {
      // Adds rate x tick to the reciprocal of the gap, so the tilt moves fast when far away, slows
      // as it closes in and cannot overshoot. With a gap of 4 and a tick of 0.05, 1 / (0.1 + 0.25)
      // leaves about 2.86, a step of about 1.14. The snap test above also keeps a zero gap out of
      // the division.
      const f32 step = r - 1.0f / (kScoreTiltRate * tick + 1.0f / r);
      mfCheatTilt += target > mfCheatTilt ? step : -step;
    } else {
      mfCheatTilt = target;
    }
    Gorath::SetTiltParameters(mfCheatTilt);
  }

  // The boss countdown: cancelled near the end, held while a chained biter is
  // out or queued.
  if (TimerRunning(mGorathTimer) && m_eGameState != GS_END_GAME) {
    // Too late for the boss: a zero packed time is how this code marks a timer as not running.
    // With the end time of -1 that the repeat switch sets, this happens only once the clock is
    // more than a second past the duration.
    if (timeLeft < m_pGameTweaks->fGorathEndTime) {
      mGorathTimer.m_uPackedTime = 0;
    } else {
      bool biterOut = false;
      if (Grindel* g = MatchStadiumGrindel()) biterOut = !g->IsHidden();
      for (const cTeam* team : g_pTeams) {
        // A biter still waiting in either team's powerup slots holds the countdown just as one on
        // the pitch does.
        for (int s = 0; team != nullptr && s < TEAM_POWERUP_SLOTS; ++s)
          biterOut = biterOut || team->m_ePowerupList[s].type == POWER_UP_GRINDEL;
      }
#if TZ_RELEASE
      // Nor does it run through a super shot.
      biterOut = biterOut || SuperShotUnderWay();
#endif
      // The short circuit is what holds the timer: while biterOut is true Countdown is not called,
      // so the remaining time stays as it was.
      if (!biterOut && mGorathTimer.Countdown(tick, 0.0f)) {
        mGorathTimer.m_uPackedTime = 0;
        if (Gorath* boss = StadiumGorath()) boss->ActionInit();
      }
    }
  }

  // 1.4 s of match play after the end of a game.
  if (m_pPostGameDoneClock->m_clockState == CLOCK_DONE) {
    m_pPostGameDoneClock->Reset(0.0f, GAME_POST_GAME_DONE_TIME, 1.0f);
    SidelineExplodableManager::DestroyAllActiveFragments(false);
    // A strict comparison, so a draw or a missing team is recorded as side 0. The side is stored
    // before the presentation is called.
    const bool awayWon =
        g_pTeams[0] != nullptr && g_pTeams[1] != nullptr && g_pTeams[1]->m_nScore > g_pTeams[0]->m_nScore;
#if TZ_RELEASE
    NisPlayer::Instance()->mWinnerSide[NIS_GAME_WINNER] = awayWon ? 1 : 0;
#else
    NisPlayer::Instance()->mWinnerSide = awayWon ? 1 : 0;
#endif
#if TZ_RELEASE
    // A goal at full time may have started the end-of-game presentation already.
    if (!Presentation::Instance()->DuringEndOfGamePresentation())
      Presentation::Instance()->Call("GameEndNoSuddenDeath", "");
#else
    Presentation::Instance()->Call("EndOfGame", "");
#endif
  }
}

// ---- states ---------------------------------------------------------------------------------

void cGame::InitGameState(eGameState state) {
  // Runs the entry work even if the match is already in this state; ChangeGameState is the variant
  // that does nothing then. The state is stored first, so whatever the entry work calls already
  // sees the new one.
  m_eGameState = state;
  switch (state) {
    case GS_PRE_GAME:
    case GS_POST_GOAL: m_pGameClock->Stop(); break;
    case GS_KICKOFF:
      m_pGameClock->Stop();
      ResetForKickOff();
      break;
    case GS_END_GAME:
      // Update watches this clock and calls the end presentation when it is done.
      m_pPostGameDoneClock->Start();
      m_pGameClock->Stop();
      break;
    case GS_GAMEPLAY:
    case GS_OVERTIME:
#if TZ_RELEASE
      // The release program's overtime is sudden death, and says so.
      if (state == GS_OVERTIME) mbSuddenDeath = true;
#endif
      // With g_bNoEndGame set the clock is not started here, so entering play does not bring the
      // end of time any nearer.
      if (!g_bNoEndGame) m_pGameClock->Start();
      // A waiting field player stops waiting at once.
      for (cTeam* team : g_pTeams) {
        for (int i = 0; team != nullptr && i < g_nNumFieldersPerTeam; ++i) {
          cFielder* f = team->GetFielder(i);
          // Zeroing the duration ends the wait without touching the desire state itself.
          if (f != nullptr && f->m_eFielderDesireState == FIELDERDESIRE_WAIT) f->m_tDesireDuration.m_uPackedTime = 0;
        }
      }
      break;
    default: break;
  }
}

void cGame::ChangeGameState(eGameState state) {
  if (m_eGameState != state) InitGameState(state);
}

// ---- goals ----------------------------------------------------------------------------------

void cGame::CheckForGoal() {
  if (g_pBall == nullptr) return;
  cBall* ball = g_pBall;
#if TZ_RELEASE
  int net = -1;
  // GetInNet also fills in which net it is; net is used further down only when inNet is true.
  const bool inNet = !gbNoGoals && ball->GetInNet(net);
#else
  cPlayer* owner = ball->GetOwner();
  bool ownerAllows = owner == nullptr;
  // A ball held by a field player is no goal here. One held by a goalkeeper counts if he has no
  // physics body or his body is not set to collide with the goal line.
  if (owner != nullptr && owner->IsGoalieType())
    ownerAllows = owner->m_pPhysicsCharacter == nullptr || !owner->m_pPhysicsCharacter->m_CanCollidedWithGoalLine;
  const bool inNet = !gbNoGoals && ownerAllows && ball->m_pPhysicsBall != nullptr && ball->m_pPhysicsBall->mbIsInsideNet;

  int net = -1;
  // Multiplying by the net's direction makes one test serve both ends: with a direction of -1, a
  // ball at x = -20 gives 20 and is past the limit.
  if (cField::mpNet[0] != nullptr && ball->m_v3Position.x * cField::mpNet[0]->m_fDirection > kNetDepthTest) net = 0;
  if (cField::mpNet[1] != nullptr && ball->m_v3Position.x * cField::mpNet[1]->m_fDirection > kNetDepthTest) net = 1;
  if (inNet && owner != nullptr && owner->IsGoalieType() && ball->m_uGoalType != BALL_GOAL_TYPE_SUPER_SHOT &&
      ball->m_uGoalType != BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE)
    ball->m_uGoalType = BALL_GOAL_TYPE_OWN_GOAL;
  ball->mbCanDamage = false;
  ball->mpDamageTarget = nullptr;
#endif
  // The latch is set at the end of this function. Without it a ball resting in the net could score
  // again on a later update.
  if (!inNet || m_bBallInNet) return;

  // The goal goes to the side opposite the net: net 0 gives side 1, and net 1 gives 4 % 2 = side
  // 0.
  const int side = (net + 1 + 2) % 2;
  m_nLastTeamToScore = side;
  // Must be read before InitGameState overwrites the state; it is needed again below for the
  // winner.
  const bool endsOvertime = m_eGameState == GS_OVERTIME;
  InitGameState(endsOvertime ? GS_END_GAME : GS_POST_GOAL);

  cPlayer* last = ball->GetLastTouch();
  if (last != m_pScorer && (last == nullptr || !last->IsGoalieType())) {
    const cNet* own = last != nullptr && last->GetTeam() != nullptr ? last->GetTeam()->m_pNet : nullptr;
    const f32 ownX = own != nullptr ? own->m_v3NetLocation.x : 0.0f;
    // Ball and own net on the same side of the centre give a positive product: a net at x = -20
    // and a ball at -21 make an own goal, a ball at 21 a new toucher's goal. With no last toucher
    // or no net, ownX is 0, the product is 0 and the goal is typed as an own goal.
    ball->m_uGoalType = ball->m_v3Position.x * ownX >= 0.0f ? BALL_GOAL_TYPE_OWN_GOAL : BALL_GOAL_TYPE_NEW_TOUCHER;
    SetPotentialScorer(last);
  } else if (m_pScorer != nullptr && SideOf(m_pScorer) != side) {
    ball->m_uGoalType = BALL_GOAL_TYPE_OWN_GOAL;
  }

  // Read after the type is settled, so a double super shot retyped above as an own goal or a new
  // toucher's goal is worth 1, not 2.
  const int goals = ball->m_uGoalType == BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE ? 2 : 1;
  if (g_pTeams[side] != nullptr) g_pTeams[side]->m_nScore += goals;
  if (GoalScoredData* d = GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED)) {
    d->uTeamIndex = static_cast<u8>(side);
    d->uNumGoalsScored = static_cast<u8>(goals);
    d->uGoalType = static_cast<u16>(ball->m_uGoalType);
    d->v3ShotPosition = ball->m_v3ShotOrigin;
    d->pScorer = m_pScorer;
    d->pAssister = m_pAssister;
    d->pLastTouch[0] = m_pTeamTouch[0];
    d->pLastTouch[1] = m_pTeamTouch[1];
  }
  // Cleared only after the event has copied it, so the next shot does not inherit this goal's
  // type.
  ball->m_uGoalType = BALL_GOAL_TYPE_NEUTRAL;
  // The score has been added by now, so the winner can be read from it. Update's own end-of-time
  // check finds GS_END_GAME already set and does not track the winner a second time.
  if (endsOvertime && Stats() != nullptr) Stats()->TrackWinner();

  // The goal's camera effect spins round the ball; the next kick-off frees it.
  cBaseCamera* top = tzDLRingGetStart(cCameraManager::m_cameraStack);
#if TZ_RELEASE
  const bool push = top == nullptr || top->GetType() != eCameraType_MatrixEffect;
#else
  const bool push = true;
#endif
  if (push) {
    // m_pGoalEffectCam holds one camera, so an earlier one is freed before the pointer is replaced
    // below.
    FreeGoalEffectCam();
    MatrixEffectCam* cam = new MatrixEffectCam();
    // Starts from the view now on top of the stack, so the effect takes over from where the
    // picture already is; with an empty stack it starts at the ball.
    const tzVector3 from = top != nullptr ? top->GetCameraPosition() : ball->m_v3Position;
    const tzVector3 aim = top != nullptr ? top->GetTargetPosition() : ball->m_v3Position;
    cam->Reset(from, aim, ball->m_v3Position);
    cam->mfFOV = cCameraManager::m_fFOV;
    cam->mfZoomTime = kGoalCamZoomTime;
    cam->mfDesiredDistanceFromTarget = kGoalCamDistance;
    cam->mfDesiredHeightAboveTarget = kGoalCamHeight;
#if TZ_RELEASE
    cam->mfSpinDuration = kGoalCamDuration;
#else
    cam->mfDuration = kGoalCamDuration;
#endif
    cam->mfSpinRate = side == 0 ? -kGoalCamSpinRate : kGoalCamSpinRate;
    cCameraManager::PushCameraWithTransition(cam, kGoalCamTransitionTime, eCT_EASE_IN, nullptr);
    m_pGoalEffectCam = cam;
  }
  m_bBallInNet = true;
}

void cGame::FreeGoalEffectCam() {
  if (m_pGoalEffectCam == nullptr) return;
  // The camera may have left the stack by another way, hence the test. It has to be out of the
  // manager before the delete, or the stack would keep a pointer to freed memory.
  if (cCameraManager::HasCamera(m_pGoalEffectCam)) cCameraManager::Remove(*m_pGoalEffectCam);
  delete m_pGoalEffectCam;
  m_pGoalEffectCam = nullptr;
}

void cGame::SetPotentialScorer(cPlayer* c) {
  cPlayer* previous = m_pScorer;
  // The previous candidate gets the assist only if he is another player of the same team. After A
  // and then team-mate B, B is the scorer and A the assister; an opponent C next clears the
  // assist. Passing B twice in a row clears it too.
  m_pAssister = previous != nullptr && c != nullptr && previous != c && previous->IsOnSameTeam(c) ? previous : nullptr;
  m_pScorer = c;
  // Goalkeepers do not enter the per-team touch record. The mask keeps the index at 0 or 1.
  if (c != nullptr && c->IsFielderType()) m_pTeamTouch[c->m_pTeam != nullptr ? c->m_pTeam->m_nSide & 1 : 0] = c;
}

void cGame::ResetScorerInfo() {
  m_pScorer = nullptr;
  m_pAssister = nullptr;
  // The captain stands in as a team's last toucher until a field player of that team is recorded.
  for (int side = 0; side < 2; ++side) m_pTeamTouch[side] = g_pTeams[side] != nullptr ? g_pTeams[side]->GetCaptain() : nullptr;
}

// ---- kick-offs and the start of a game ---------------------------------------------------------

void cGame::ResetForKickOff() {
  GameEvents::Raise(GE_KICKOFF);
  ResetCharacters();
  // Takes the ball from whoever holds it and puts it on the centre spot, so it must come before
  // the captain picks it up at the end of this function.
  ResetBall();
  for (cTeam* team : g_pTeams) {
    if (team != nullptr) team->mfPowerupMeter = 0.0f;
  }
  for (PowerupBase* item : g_pPowerups) {
    if (item != nullptr) item->Destroy(true);
  }
  if (Grindel* g = MatchStadiumGrindel()) g->Hide();
  ResetScorerInfo();
  Gorath::SetTiltParameters(0.0f);
  ClearThoughts();
  if (Gorath* boss = StadiumGorath()) boss->ActionHide();
  // A countdown with 2 seconds left is raised to 6; one with 20 left is not touched, and a stopped
  // timer is not started.
  if (TimerRunning(mGorathTimer) && mGorathTimer.GetSeconds() < kGorathMinAfterKickOff)
    mGorathTimer.SetSeconds(kGorathMinAfterKickOff);
  // When this clock runs out, PostResetCallback raises GE_POST_RESET and lifts the neutral near
  // zoom forced on the camera below.
  m_pPostResetClock->Reset(0.0f, GAME_POST_RESET_TIME, 1.0f);
  m_pPostResetClock->Start();
  // The goal's camera effect is kept until here, then freed.
  FreeGoalEffectCam();
  // Comes after the match's own effect camera has been freed, and drops another of that type that
  // may still be in the manager.
  cCameraManager::Remove(eCameraType_MatrixEffect);
  if (GameplayCamera* cam = TheGameplayCamera()) cam->m_ForceNeutralAndNearZoom = true;
  SidelineExplodableManager::DestroyAllActiveFragments(false);
#if TZ_RELEASE
  StopDisplayingElectricFence();
#endif

  // The side that conceded kicks off: its captain runs with the ball.
  cTeam* kicking = g_pTeams[(m_nLastTeamToScore + 1) % 2];
  cFielder* captain = kicking != nullptr ? kicking->GetFielder(0) : nullptr;
  if (captain != nullptr && g_pBall != nullptr) {
    // The captain is put straight into the running-with-ball state by hand: the old action is
    // cleaned up first, then both sets of running variables are emptied so that nothing from
    // before the kick-off carries into the run.
    if (g_pBall->GetOwner() != captain) captain->PickupBall(g_pBall);
    captain->CleanUpAction();
    captain->mActionRunningVars = {};
    captain->mActionRunningWBVars = {};
    captain->m_eActionState = ACTION_RUNNING_WB;
    // Wanted and actual movement both follow the way he faces, so he does not set off turning
    // toward an old direction.
    captain->m_aDesiredMovementDirection = captain->m_aActualFacingDirection;
    captain->m_aActualMovementDirection = captain->m_aActualFacingDirection;
  }
}

void cGame::PostResetCallback(unsigned long game, unsigned long) {
  (void)game;
  GameEvents::Raise(GE_POST_RESET);
  if (GameplayCamera* cam = TheGameplayCamera()) cam->m_ForceNeutralAndNearZoom = false;
}

void cGame::ResetCharacters() {
  // A new update order is drawn at every character reset, so neither side keeps the advantage of
  // acting first for a whole match.
  RandomizePlayerUpdateOrder();
  for (cTeam* team : g_pTeams) {
    if (team != nullptr) team->ResetCharacters();
  }
}

void cGame::DrawDebugStuff() {
#if !TZ_RELEASE
  UpdateFuzzyQuestionsDebugger();
  for (cTeam* team : g_pTeams) {
    if (team != nullptr) team->DrawDebugStuff();
  }
#endif
}

void cGame::RandomizePlayerUpdateOrder() {
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i)
      m_pRandomPlayersArray[side * g_nNumPlayersPerTeam + i] =
          g_pTeams[side] != nullptr ? g_pTeams[side]->m_pPlayers[i] : nullptr;
  }
  // Swaps each slot with one drawn from the whole array. Empty slots are shuffled along with the
  // players, which is why Update tests for null. The fill above writes two teams' worth of
  // entries, so GAME_NUM_CHARACTERS must be at least twice g_nNumPlayersPerTeam.
  for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
    const int j = UpdateOrderRandom().genrand(GAME_NUM_CHARACTERS);
    if (j != i) {
      cPlayer* t = m_pRandomPlayersArray[i];
      m_pRandomPlayersArray[i] = m_pRandomPlayersArray[j];
      m_pRandomPlayersArray[j] = t;
    }
  }
}

void cGame::ResetBall() {
  if (g_pBall == nullptr) return;
  // The holder lets go before the warp, so he is no longer the owner when the ball is moved.
  if (cPlayer* owner = g_pBall->GetOwner()) owner->ReleaseBall();
  g_pBall->WarpTo(tzVector3{{{0.0f, 0.0f, kBallRestHeight}}});
  g_pBall->SetVelocity(tzVector3{{{0.0f, 0.0f, 0.0f}}}, SPINTYPE_NONE, nullptr);
  g_pBall->mbCanDamage = false;
  g_pBall->mpDamageTarget = nullptr;
  // Opens the goal latch again; until this runs CheckForGoal gives no further goal.
  m_bBallInNet = false;
#if TZ_RELEASE
  g_pBall->ClearBallEffects();
#else
  g_pBall->SlowMotionCleanup();
#endif
}

void cGame::BeginGame(bool rematch, bool skipPresentation) {
  ChangeGameState(GS_PRE_GAME);
  // The kick-off goes to (1 + 1) % 2, so team 0 starts the game.
  m_nLastTeamToScore = 1;
  m_bBallInNet = false;
  mbSuddenDeath = false;
  ResetCharacters();
  ResetBall();
  ResetPowerups(true);
  // Sets the boss countdown before the first kick-off, so the minimum applied in ResetForKickOff
  // covers it as well.
  ResetGorath();
  m_pGameClock->Reset(0.0f, GAME_CLOCK_END_TIME, 1.0f);
  for (cTeam* team : g_pTeams) {
    if (team != nullptr) team->m_nScore = 0;
  }
  for (cCharacter* c : g_pCharacters) {
    if (c != nullptr) c->m_Dirt = 0.0f;
  }
  SidelineExplodableManager::DestroyAllActiveFragments(true);
  ReplayManager::Instance()->Flush();
  // The match's sound: a rematch restarts the crowd, a new game also starts
  // the audio's game flags afresh.
  if (rematch)
    AudioLoader::ResetForRematch();
  else
    AudioLoader::ResetForNewGame();
  if (skipPresentation)
    ChangeGameState(GS_KICKOFF);
  else
    Presentation::Instance()->Call("GameBegin", "");
}

void PresentationStartKickOff() {
  // A presentation that finishes late cannot restart a match that has ended, and a match already
  // in its kick-off state is not reset again.
  if (g_pGame != nullptr && g_pGame->m_eGameState != GS_END_GAME) g_pGame->ChangeGameState(GS_KICKOFF);
}

// ---- the boss ------------------------------------------------------------------------------

void cGame::ResetGorath() {
  if (BossBarred()) {
    mGorathTimer.m_uPackedTime = 0;
    return;
  }
  GameTweaks& t = *m_pGameTweaks;
  if (Config::Global().Get<bool>("gorath_repeat", false)) {
    // These write into the tweaks themselves, not into a copy, so later resets and the cut-off in
    // Update see them too.
    t.fGorathChance = 1.0f;
    t.fGorathStartTime = kGorathRepeatStart;
    t.fGorathEndTime = -1.0f;
  }
  const f32 r = tzRandomf(1.0f, &tzDefaultSeed);
  // The boss comes in this share of games: with a chance of 0.3, a draw of 0.2 sets the timer and
  // 0.5 leaves it stopped. A chance of 0 means he does not come.
  if (!(r < t.fGorathChance)) {
    mGorathTimer.m_uPackedTime = 0;
    return;
  }
  f32 start = t.fGorathStartTime;
  if (start < kGorathEarliestStart)
    start = kGorathEarliestStart;
  else if (start > m_fGameDuration)
    start = m_fGameDuration - kGorathLatestStartBeforeEnd;
  // The time the start can be spread over. With a duration of 300, an end time of 60 and a start
  // of 90 the window is 150, so the countdown is set between 90 and 240. An end time of 0 or less,
  // or a window that is not positive, gives the plain start time.
  const f32 window = t.fGorathEndTime > 0.0f ? m_fGameDuration - t.fGorathEndTime - start : 0.0f;
  mGorathTimer.SetSeconds(window > 0.0f ? start + tzRandomf(window, &tzDefaultSeed) : start);
}

void cGame::ResetGorathTimer(float seconds) {
  // Sets the countdown outright, without the chance draw that ResetGorath makes; zero or a
  // negative time stops it.
  if (seconds > 0.0f && !BossBarred())
    mGorathTimer.SetSeconds(seconds);
  else
    mGorathTimer.m_uPackedTime = 0;
}

// ---- the thought budget ------------------------------------------------------------------------

bool cGame::IsThoughtAllowed(unsigned long hash) {
  const u32 h = static_cast<u32>(hash);
  bool allowed = false;
  // Thoughts are granted first come, first served. With a budget of 1, A asks and is allowed, then
  // B is refused and queued. If A asks first in the next update it is refused and queued behind B,
  // and B is then allowed. A queued caller has to ask again to get its turn, as the entry at the
  // head holds up the others.
  if (mThoughtsAllowedThisUpdate > 0) {
    if (mThoughtsQueue.head == nullptr) {
      allowed = true;
    } else if (mThoughtsQueue.head->hash == h) {
      ThoughtEntry* e = mThoughtsQueue.head;
      mThoughtsQueue.head = e->next;
      if (mThoughtsQueue.head == nullptr) mThoughtsQueue.tail = nullptr;
      delete e;
      allowed = true;
    }
  }
  if (!allowed) {
    bool queued = false;
    // A caller that asks again while waiting keeps its place and is not entered twice.
    for (const ThoughtEntry* e = mThoughtsQueue.head; e != nullptr && !queued; e = e->next) queued = e->hash == h;
    if (!queued) {
      ThoughtEntry* e = new ThoughtEntry{nullptr, h};
      if (mThoughtsQueue.tail != nullptr)
        mThoughtsQueue.tail->next = e;
      else
        mThoughtsQueue.head = e;
      mThoughtsQueue.tail = e;
    }
  } else {
    --mThoughtsAllowedThisUpdate;
  }
  return allowed;
}

#if TZ_RELEASE
void cGame::AbortPendingThought(unsigned long hash) {
  const u32 h = static_cast<u32>(hash);
  ThoughtEntry* prev = nullptr;
  for (ThoughtEntry* e = mThoughtsQueue.head; e != nullptr; prev = e, e = e->next) {
    // A hash is queued at most once, so the search stops at the first match. prev is kept so that
    // the tail can move back when the last entry goes; it becomes null when that was the sole
    // entry.
    if (e->hash != h) continue;
    (prev != nullptr ? prev->next : mThoughtsQueue.head) = e->next;
    if (mThoughtsQueue.tail == e) mThoughtsQueue.tail = prev;
    delete e;
    return;
  }
}
#endif

void cGame::ClearThoughts() {
  while (mThoughtsQueue.head != nullptr) {
    ThoughtEntry* e = mThoughtsQueue.head;
    mThoughtsQueue.head = e->next;
    delete e;
  }
  // The tail would otherwise point at a freed entry, and the next queued thought would be linked
  // onto it.
  mThoughtsQueue.tail = nullptr;
}

// ---- time ---------------------------------------------------------------------------------------

f32 cGame::GetGameTime() const { return m_pGameClock->m_fTimer; }

f32 cGame::GetNormalizedGameTime() const {
  // Not limited to 1: in overtime the clock runs on past the duration. A duration of 0 gives 0
  // instead of a division by zero.
  return m_fGameDuration != 0.0f ? m_pGameClock->m_fTimer / m_fGameDuration : 0.0f;
}

// ---- the readers beside the match core ----------------------------------------------------------

f32 GameClockTime() { return g_pGame != nullptr ? g_pGame->GetGameTime() : 0.0f; }

f32 GameClockNormalizedTime() { return g_pGame != nullptr ? g_pGame->GetNormalizedGameTime() : 0.0f; }

f32 GameClockTunedLength() {
  if (g_pGame == nullptr) return 0.0f;
  // Prefers the tuned value; m_fGameDuration is a copy taken at construction, so the two differ if
  // the tweak is changed afterwards.
  return g_pGame->m_pGameTweaks != nullptr ? g_pGame->m_pGameTweaks->fGameDuration : g_pGame->m_fGameDuration;
}

bool GameIsInPlay() {
  return g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
}

bool GameIsInOvertime() { return g_pGame != nullptr && g_pGame->m_eGameState == GS_OVERTIME; }

bool GameIsOver() { return g_pGame != nullptr && g_pGame->m_eGameState == GS_END_GAME; }
