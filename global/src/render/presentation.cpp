// The match's presentation: starting and queueing script functions, skips,
// what follows a returned function, the game events, the letter box and the
// timed overlay.  The host functions are in
// lunabox/artbuild/source/presentationfunctions.cpp.
#include "global/src/render/presentation.h"

#include <cstdio>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/replay/replay.h"
#include "engine/global/src/transitions/screentransition.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/camera/replaycamera.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "global/src/audio/audioloader.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/scenelist.h"
#include "global/src/fe/overlay/goaloverlay.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/overlay/overlayslides.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/wiper.h"
#include "global/src/world/stadium.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/os/os.h"
#if !TZ_RELEASE
#include "engine/global/src/gl/glfont.h"
#endif

// Runs the match's presentation script one named function at a time, with room for one queued
// name. Call switches to a function or queues it; each unpaused Update runs the interpreter, looks
// for a skip and, once the function has returned, lets Finish choose what follows: another
// highlight, the kick-off, the queued function or the next task state. Game events feed in from
// the side: a goal picks a celebration, a save arms a delayed highlight. PlayNis and
// PlayAutoReplay ask for the task states in which skips are detected. Update also moves the letter
// box and times the overlay, paused or not as each program decides.
static_assert(SCENE_INVALID == -2, "presentation.h starts mOverlayToDisplay at SCENE_INVALID");
const char* const idleFun = "Idle";
#if !TZ_RELEASE
bool loopPresentation = false;
#else
int sHighLightCounter = 0;
#endif

namespace {

// Finish compares only this prefix, so a script function whose name begins with it leads to the
// kick-off when it returns.
constexpr const char* kGoalPrefix = "Goal";
constexpr const char* kCaptainCelebration = "GoalCaptainCelebration";
constexpr const char* kSidekickCelebration = "GoalSidekickCelebration";
constexpr const char* kJumbotronCelebration = "GoalJumbotron";
constexpr const char* kPlayHighlight = "PlayHighlight";
constexpr const char* kGameBegin = "GameBegin";
#if TZ_RELEASE
constexpr const char* kGoalSuddenDeath = "GoalSuddenDeath";
constexpr u16 kGoalTypeCaptainShootToScore = 6;
// The functions whose end ends the match.
constexpr const char* kEndOfGameFunctions[] = {"ImplGameEnd", "GameEndNoSuddenDeath", kGoalSuddenDeath, kPlayHighlight,
                                               "PlayCupThrophy"};
// The functions the match starts when a game is over.
constexpr const char* kMatchEndFunctions[] = {"GameEndNoSuddenDeath", kGoalSuddenDeath};
#else
constexpr const char* kEndOfGameFunctions[] = {"EndOfGame", kPlayHighlight, "PlayCupThrophy"};
constexpr const char* kMatchEndFunctions[] = {"EndOfGame"};
#endif
constexpr u16 kGoalTypeOwnGoal = 5;
constexpr const char* kTransitionsSpeedKey = "transitions/speed";
// Room for an effects group's name.
constexpr int kGroupNameSize = 256;

// Gives 0 while there is no task manager, so callers need no check of their own.
u32 CurrentState() { return tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_CurrState : 0; }

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool IsEndOfGameFunction(const char* name) {
  for (const char* end : kEndOfGameFunctions)
    if (Is(name, end)) return true;
  return false;
}

// The number of reels the replay manager's current recording holds.
int NumReels() {
  // Without a manager or a recording the count is 0.
  ReplayManager* manager = ReplayManager::Instance();
  return manager != nullptr && manager->mReplay != nullptr ? manager->mReplay->NumReels() : 0;
}

// The class type is tested first because the static cast checks nothing itself; characters of
// other types give null.
cPlayer* AsPlayer(cCharacter* c) {
  if (c == nullptr) return nullptr;
  const s32 type = c->GetClassType();
  return type == FIELDER || type == GOALIE || type == PLAYER ? static_cast<cPlayer*>(c) : nullptr;
}

// The cast relies on the scene kept under OVERLAY_GOAL being a GoalOverlay.
GoalOverlay* TheGoalOverlay() {
  OverlayManager* overlays = OverlayManager::s_pInstance;
  return overlays != nullptr ? static_cast<GoalOverlay*>(overlays->GetScene(OVERLAY_GOAL)) : nullptr;
}

}  // namespace

// ---- life -------------------------------------------------------------------------------

Presentation::Presentation() : InterpreterCore(PRESENTATION_STACK_WORDS), mCurrentFunction{} {
  for (bool& allowed : mIsAllowedToSkip) allowed = true;
  LoadScript();
  // The current name has to start as "Idle": with any other name the first Call would be queued
  // instead of started.
  std::snprintf(mCurrentFunction, sizeof mCurrentFunction, "%s", idleFun);
}

Presentation::~Presentation() = default;

// The player is made on first use and is not destroyed at exit, since only a pointer to it is
// static.
Presentation* Presentation::Instance() {
  static Presentation* s_pInstance = new Presentation();
  return s_pInstance;
}

void Presentation::LoadScript() {
  // The interpreter keeps a pointer to its image: the old one goes only once
  // the new one has replaced it.
  void* old = mByteCode;
  unsigned long size = 0;
  mByteCode = tzLoadEntireFile(PRESENTATION_SCRIPT_FILE, &size, PRESENTATION_IMAGE_ALIGNMENT, AllocateStart);
  bool loaded = false;
  if (mByteCode != nullptr) loaded = LoadByteCode(mByteCode, static_cast<u32>(size), PRESENTATION_SCRIPT_NAME);
  // After a failed load the interpreter may still point at the old image, which is freed next, so
  // it is given none first.
  if (!loaded && HasByteCode()) LoadByteCode(nullptr, 0, PRESENTATION_SCRIPT_NAME);
  if (old != nullptr) tzFree(old);
  // An image that was read but not accepted is released and the pointer cleared, which keeps the
  // next LoadScript from freeing it a second time.
  if (!loaded && mByteCode != nullptr) {
    tzFree(mByteCode);
    mByteCode = nullptr;
  }
  // A reload allows the missing-script message to be printed once more.
  mbNoScriptReported = false;
}

void Presentation::EventHandler(Event* event, void* param) {
  (void)param;
  Instance()->EventHandler(event);
}

// Finish also asks for the paused state when the match has ended. Only a pause while the game is
// not over counts here, so that Update keeps running functions after the match.
bool Presentation::PausedInMatch() { return !FrontEnd::m_bGameOver && CurrentState() == GAMESTATE_PAUSED; }

// ---- functions ---------------------------------------------------------------------------

void Presentation::Call(const char* functionName, const char* nisFilter) {
  if (functionName == nullptr) return;
  // Idle on either side means an immediate switch: a request for "Idle" breaks off the running
  // function, and any request is served at once while idle. While "GameBegin" runs, a celebration
  // has to wait.
  if (Is(mCurrentFunction, idleFun) || Is(functionName, idleFun)) {
    Switch(functionName, nisFilter);
    return;
  }
  // Only the pointer is kept, so the name must live until Finish takes it. A second request before
  // then replaces the first.
  mQueuedFunction = functionName;
}

// Makes the function current at once, whatever was running. The queued name is left alone, which
// Finish relies on when it goes through "Idle" to the queued function.
void Presentation::Switch(const char* functionName, const char* nisFilter) {
  std::snprintf(mCurrentFunction, sizeof mCurrentFunction, "%s", functionName);
  for (const char* end : kMatchEndFunctions)
    if (Is(functionName, end)) ++m_nEndOfGameCalls;
  // A skip or wipe left from the previous function must not act on this one.
  mSkipPressed = false;
  mInsideByPass = false;
  mByPassing = false;
  mInterruptWipe = nullptr;
  mUseInterruptWipe = nullptr;
  mWipeStarted = false;
  NisPlayer* nis = NisPlayer::Instance();
#if TZ_RELEASE
  mTimeInFunction = 0.0f;
#else
  nis->Reset();
#endif
  nis->SetExtraNameFilter(nisFilter != nullptr ? nisFilter : "");
  const u32 hash = tzStringHash(functionName);
  const bool idle = Is(functionName, idleFun);
  if (!HasByteCode() || !FunctionExists(hash)) {
    // Without the script, or without the function, nothing runs: the function
    // counts as returned at once, so that goals reach the kick-off and the
    // match ends.  "Idle" waits, as the script's own does.
    if (!HasByteCode()) {
      if (!mbNoScriptReported)
        OSReport("Presentation: no script (\"%s\"): every function returns at once\n", PRESENTATION_SCRIPT_FILE);
      mbNoScriptReported = true;
    } else {
      OSReport("Presentation: the script has no function \"%s\"\n", functionName);
    }
    // No call is made, so the interpreter's state is set by hand with an empty stack. Marked as
    // finished, a missing "GoalCaptainCelebration" is picked up by Finish in the next unpaused
    // Update and leads to the kick-off; "Idle" is marked as not started, so that it does not
    // finish frame after frame.
    m_IP = BC_NO_POSITION;
    m_SP = m_StackSegment;
    m_SavedSP = m_StackSegment;
    m_RunState = idle ? BC_RUN_NOT_STARTED : BC_RUN_FINISHED;
    return;
  }
  CallFunction(hash);
}

// Decides what follows a returned function, then passes through "Idle" so that a queued function
// can start.
void Presentation::Finish() {
  bool repeat = Is(mCurrentFunction, kPlayHighlight);
#if !TZ_RELEASE
  repeat = repeat || loopPresentation;
  repeat = repeat && !mByPassWasSkipped;
#else
  // Highlights repeat until one is skipped or the counter reaches their number. With three
  // highlights, a counter of 2 still repeats and a counter of 3 does not; it is raised below in
  // demo mode only.
  repeat = repeat && !mByPassWasSkipped && sHighLightCounter < ReplayChoreo::Instance()->NumHighlights();
#endif
  if (repeat) {
#if TZ_RELEASE
    const GameInfoManager* info = GameInfoManager::s_pInstance;
    if (info != nullptr && info->IsInDemoMode()) ++sHighLightCounter;
#endif
    // While the current name is not "Idle" this only queues, replacing a name already waiting; the
    // step through "Idle" below then starts it.
    Call(kPlayHighlight, "");
  } else {
    // Celebrations hand the game back to the kick-off, but a game that has ended must stay ended.
    if (std::strncmp(mCurrentFunction, kGoalPrefix, std::strlen(kGoalPrefix)) == 0 && g_pGame != nullptr &&
        g_pGame->m_eGameState != GS_END_GAME)
      g_pGame->ChangeGameState(GS_KICKOFF);
    // A waiting function carries the presentation on, so the task state is chosen only when
    // nothing is queued.
    if (mQueuedFunction == nullptr) {
      if (IsEndOfGameFunction(mCurrentFunction)) {
        // The end of the match goes to the paused state and not back to play; listeners learn of
        // it by the event.
        GameEvents::Raise(GE_PRESENTATION_FINISHED);
        tzTaskManager::SetNextState(GAMESTATE_PAUSED);
      } else {
        if (Is(mCurrentFunction, kGameBegin) && g_pGame != nullptr) g_pGame->ChangeGameState(GS_KICKOFF);
        tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
      }
    }
  }
  // This must come before the queued call: Call starts a function at once only from "Idle".
  Call(idleFun, "");
  if (mQueuedFunction != nullptr) {
    const char* queued = mQueuedFunction;
    // Emptied before the call, so the same name is not started again at the next Finish.
    mQueuedFunction = nullptr;
    Call(queued, "");
  }
  // Only when nothing followed are the scenes and the replay reset; a function that has just
  // started keeps them.
  if (Is(mCurrentFunction, idleFun)) {
    NisPlayer::Instance()->Reset();
    ReplayChoreo::Instance()->Reset();
  }
}

// Goes to "Idle" without passing through Finish, so neither the game state nor the task state
// changes and a queued function is dropped unstarted.
void Presentation::Reset() {
  for (bool& allowed : mIsAllowedToSkip) allowed = true;
  Call(idleFun, "");
  mQueuedFunction = nullptr;
  StopOverlay();
  NisPlayer::Instance()->Reset();
  ReplayChoreo::Instance()->Reset();
  if (ReplayManager* manager = ReplayManager::Instance()) manager->Flush();
}

#if TZ_RELEASE
bool Presentation::DuringEndOfGamePresentation() const { return IsEndOfGameFunction(mCurrentFunction); }
#endif

// ---- the frame --------------------------------------------------------------------------

void Presentation::DetectSkip() {
  const u32 state = CurrentState();
  // A press is taken only while a scene or replay is on, and only until one is held.
  if (!mSkipPressed && (state == GAMESTATE_CUTSCENE || state == GAMESTATE_AUTO_REPLAY)) {
    bool takes = true;
#if TZ_RELEASE
    const GameInfoManager* info = GameInfoManager::s_pInstance;
    if (info != nullptr && info->IsInDemoMode()) takes = false;
    // With the key set, skipping is left to highlights and to the time the cup trophy is shown.
    if (takes && Config::Global().Get<bool>(PRESENTATION_NO_SKIP_KEY, false)) {
      bool trophyShown = false;
      if (cupTrophyHash != 0 && WorldManager::s_World != nullptr)
        if (const DrawableObject* trophy = WorldManager::s_World->FindDrawableObject(cupTrophyHash))
          trophyShown = (trophy->m_uObjectFlags & 1u) != 0;
      takes = Is(mCurrentFunction, kPlayHighlight) || trophyShown;
    }
    // The first moments of an end-of-game function cannot be skipped, so a button still being
    // hammered at the whistle does not cut it short.
    if (takes && DuringEndOfGamePresentation() && mTimeInFunction <= PRESENTATION_END_OF_GAME_NO_SKIP) takes = false;
#endif
    // Highlights can be skipped from every pad, whatever OnGoal allowed.
    const bool everyPad = Is(mCurrentFunction, kPlayHighlight);
    for (int p = 0; takes && p < PRESENTATION_NUM_PADS; ++p) {
      if (!mIsAllowedToSkip[p] && !everyPad) continue;
      cGlobalPad* pad = cPadManager::GetPad(p);
      if (pad == nullptr || !pad->JustPressed(PAD_SKIP_PRESENTATION, true)) continue;
      mSkipPressed = true;
      break;
    }
  }
  // A press is held until the script is inside a by-pass section, so one made earlier in the
  // function still counts. From then on PlayNis and PlayAutoReplay do nothing, and the interrupt
  // wipe is moved over for use.
  if (mSkipPressed && mInsideByPass) {
    mByPassing = true;
    mSkipPressed = false;
    GameEvents::Raise(GE_PRESENTATION_SKIPPED);
    mUseInterruptWipe = mInterruptWipe;
    mInterruptWipe = nullptr;
  }
}

void Presentation::Update(float deltaT) {
#if TZ_RELEASE
  mTimeInFunction += deltaT;
#endif
  // This countdown runs during a pause too. With 0.02 seconds left, a frame of 0.033 takes it
  // below zero and saves the highlight; setting it to 0 keeps that to once.
  if (mDelayAfterGreatSave > 0.0f) {
    mDelayAfterGreatSave -= deltaT;
    if (mDelayAfterGreatSave <= 0.0f) {
      ReplayChoreo::Instance()->SaveHighlight(HIGHLIGHT_QUALITY_SAVE);
      mDelayAfterGreatSave = 0.0f;
    }
  }
  // Read once before the script runs, so that the script, the wipes and the overlay go by the same
  // answer in this frame.
  const bool paused = PausedInMatch();
#if TZ_RELEASE
  // Until the cut-scene state is reached the opening function has nothing to show, so the frame is
  // discarded.
  if (Is(mCurrentFunction, kGameBegin) && CurrentState() != GAMESTATE_CUTSCENE) glDiscardFrame(1);
  ReplayChoreo::Instance()->Update(deltaT);
#endif
  if (!paused) {
    // The script runs first, so DetectSkip sees the by-pass flag as this frame left it; Finish
    // comes last because it may replace the current function.
    if (HasByteCode()) Run();
#if !TZ_RELEASE
    if (CurrentState() == GAMESTATE_AUTO_REPLAY) {
      ReplayChoreo::Instance()->Update(deltaT);
      if (displayAutoReplayInfo) {
        const tzColour white = {255, 255, 255, 255};
        glFontBegin(/*shadow=*/false);
        glFontPrint(GLV_Debug, 2.0f, 2.0f, white, scriptName);
        glFontEnd();
      }
    }
#endif
#if !TZ_RELEASE
    ReplayCamera::UpdateTweakMode();
#endif
    DetectSkip();
    if (IsFinished()) Finish();
  }

  // the wipes
  Wiper* wiper = Wiper::Instance();
#if TZ_RELEASE
  // Zero time during a pause: the wipe is still drawn but stands still.
  wiper->Render(paused ? 0.0f : deltaT);
#else
  (void)wiper;
  if (ScreenTransitionManager* transitions = ScreenTransitionManager::s_pInstance) {
    // The configured speed scales the time step; without the key it is 1.
    transitions->Render((paused ? 0.0f : deltaT) * Config::Global().Get<f32>(kTransitionsSpeedKey, 1.0f));
    transitions->DoSanityCheck();
  }
  NisPlayer::Instance()->Render();
#endif

  // the letter box
  mDisplayLetterBox += mLetterBoxEnabled ? PRESENTATION_LETTERBOX_STEP : -PRESENTATION_LETTERBOX_STEP;
  // The amount moves by a fixed step per call, not by time, and is held between 0 and 1. At 0.25
  // each bar has a quarter of its full height.
  if (mDisplayLetterBox < 0.0f) mDisplayLetterBox = 0.0f;
  if (mDisplayLetterBox > 1.0f) mDisplayLetterBox = 1.0f;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  const bool widescreen = info != nullptr && info->mUserInfo.mVisualOptions.mIsWidescreen;
  // In widescreen the amount still moves but no bars are drawn.
  if (!widescreen && mDisplayLetterBox > 0.0f) {
    const tzColour black = {0, 0, 0, 255};
    const f32 height = PRESENTATION_LETTERBOX_HEIGHT * mDisplayLetterBox;
    const f32 width = glGetOrthographicWidth();
    g_ShapeRenderer.DrawRectangle2D(0.0f, 0.0f, width, height, 1.0f, black, GLV_Transitions);
    g_ShapeRenderer.DrawRectangle2D(0.0f, glGetOrthographicHeight() - height, width, height, 1.0f, black,
                                    GLV_Transitions);
  }

  // the overlay
#if TZ_RELEASE
  if (paused) return;
#endif
  // A requested overlay first waits out its delay and then its display length. With 0.5 and 30 it
  // appears after half a second and is taken down about 30 seconds later.
  if (mOverlayToDisplay == SCENE_INVALID) return;
  if (!mOverlayDisplayed) {
    mOverlayDelay -= deltaT;
    if (mOverlayDelay <= 0.0f) {
      if (OverlayManager* overlays = OverlayManager::s_pInstance) {
        overlays->SetVisible(mOverlayToDisplay, true, false);
#if TZ_RELEASE
        if (mOverlayToDisplay == OVERLAY_GOAL) overlays->RestartGoalOverlay();
#endif
      }
      mOverlayDelay = 0.0f;
      // The length starts counting with the next Update, not in the frame that shows the overlay.
      mOverlayDisplayed = true;
    }
  } else {
#if TZ_RELEASE
    // The exact comparison holds because this return keeps the value from being counted down.
    if (mOverlayDisplayLength == PRESENTATION_OVERLAY_UNTIL_STOPPED) return;
#endif
    mOverlayDisplayLength -= deltaT;
    if (mOverlayDisplayLength <= 0.0f) StopOverlay();
  }
}

// ---- events ----------------------------------------------------------------------------

void Presentation::StartGoalEffects() {
  World* world = WorldManager::s_World;
  if (world == nullptr) return;
  const size_t prefix = std::strlen(PRESENTATION_GOAL_FX_PREFIX);
  for (tzAVLTreeIterator<u32, HelperObject*> it(world->m_helperMap.GetRoot(), world->m_helperMap.GetHeight());
       !it.Done(); it.Next()) {
    const HelperObject* helper = it.Value();
    if (helper == nullptr) continue;
    // The prefix may stand anywhere in the helper's name. What follows it, up to the next
    // underscore, names the effects group: a rest of "confetti_2" gives "confetti", so several
    // helpers can share one group.
    const char* fx = std::strstr(helper->m_szName, PRESENTATION_GOAL_FX_PREFIX);
    if (fx == nullptr) continue;
    char group[kGroupNameSize];
    std::snprintf(group, sizeof group, "%s", fx + prefix);
    if (char* cut = std::strchr(group, '_')) *cut = '\0';
    EffectsGroup* effects = fxGetGroup(group);
    if (effects == nullptr) continue;
    if (EmissionController* controller = EmissionManager::Create(effects, 0)) {
      controller->SetPosition(helper->m_Matrix.GetTranslation());
      controller->m_uUserData = PRESENTATION_GOAL_FX_USER_DATA;
    }
  }
}

// Picks the celebration function and its "high" or "low" scenes from the score and the scorer,
// then settles who may skip it. EventHandler has already made sure that there is a game.
void Presentation::OnGoal(Event* event) {
  StartGoalEffects();
  // With this key the stadium effects still play, but the game goes straight to the kick-off.
  if (Config::Global().Get<bool>(PRESENTATION_NO_PRESENTATION_KEY, false)) {
    g_pGame->ChangeGameState(GS_KICKOFF);
    return;
  }
  const GoalScoredData* goal = event->GetData<GoalScoredData>();
  if (goal == nullptr) return;
  const int side = goal->uTeamIndex != 0 ? 1 : 0;
  const cTeam* scorers = g_pTeams[side];
  const cTeam* others = g_pTeams[1 - side];
  const s32 ours = scorers != nullptr ? scorers->m_nScore : 0;
  const s32 theirs = others != nullptr ? others->m_nScore : 0;
  const bool tiesTheGame = ours == theirs;
  // The scores already include this goal. 3 to 2 after a goal worth one gives 1 == 1, so the teams
  // were level before; 4 to 2 gives 2 and only extends a lead.
  const bool takeTheLead = ours - theirs == static_cast<s32>(goal->uNumGoalsScored);
  const bool overtime = g_pGame->m_eGameState == GS_OVERTIME;
  // An own goal was put in by the other side, so the scoring side's last player on the ball
  // celebrates. With none known, the goal counts as not a captain's.
  const cPlayer* celebrant = goal->uGoalType == kGoalTypeOwnGoal ? goal->pLastTouch[side] : goal->pScorer;
  const bool captain = celebrant != nullptr && celebrant->IsCaptain();

#if TZ_RELEASE
  NisPlayer* nis = NisPlayer::Instance();
  nis->mWinnerSide[NIS_GOAL_WINNER] = side;
  if (tiesTheGame)
    mGoalQuality = HIGHLIGHT_QUALITY_GOAL_EQUALIZER;
  else if (ours < theirs)
    mGoalQuality = HIGHLIGHT_QUALITY_GOAL_DECREASE_DIFF;
  else
    mGoalQuality = HIGHLIGHT_QUALITY_GOAL_INCREASE_DIFF;
  // The big screen does not celebrate a captain's super shot.  (The hyper
  // strike goes with it once the goal's payload carries it.)
  const bool bigScreen = goal->uGoalType != kGoalTypeCaptainShootToScore;
#else
  const bool bigScreen = true;
#endif

  const char* function = kCaptainCelebration;
  bool high = true;
  // Goals in overtime, equalizers and goals that take the lead stay "high" without a draw; the
  // others may drop to "low".
  if (!overtime && !takeTheLead && !tiesTheGame && tzRandom(100, &tzDefaultSeed) < PRESENTATION_LOW_DRAW) high = false;
  if (!captain && tzRandom(100, &tzDefaultSeed) < PRESENTATION_SIDEKICK_DRAW) function = kSidekickCelebration;
  // Only a goal that fell to "low" can go to the big screen, where a further draw may raise it to
  // "high" again.
  if (bigScreen && !high && tzRandom(100, &tzDefaultSeed) < PRESENTATION_JUMBOTRON_DRAW) {
    function = kJumbotronCelebration;
    if (tzRandom(100, &tzDefaultSeed) < PRESENTATION_JUMBOTRON_HIGH_DRAW) high = true;
  }
#if TZ_RELEASE
  // A goal that leaves the scores uneven once the time is up decides the match, so it overrides
  // the celebration drawn above; the game's winner is read from the scores.
  if (!tiesTheGame && g_pGame->GetGameTime() >= g_pGame->m_fGameDuration) {
    function = kGoalSuddenDeath;
    const s32 home = g_pTeams[0] != nullptr ? g_pTeams[0]->m_nScore : 0;
    const s32 away = g_pTeams[1] != nullptr ? g_pTeams[1]->m_nScore : 0;
    nis->mWinnerSide[NIS_GAME_WINNER] = away > home ? 1 : 0;
  }
#endif
  Call(function, high ? "high" : "low");

  // Only the scorers' users may skip the celebration; anyone when they have none.
  bool scorersHaveUser = false;
  // A pad is matched to a team through the player it controls. If pad 0 drives a scorer and pad 1
  // an opponent, only pad 0 of the two may skip.
  for (int p = 0; p < PRESENTATION_NUM_PADS; ++p) {
    const cAIPad* controller = &AIPadManager::mAIPads[p];
    for (cCharacter* c : g_pCharacters) {
      const cPlayer* player = AsPlayer(c);
      if (player == nullptr || player->m_pController != controller || player->GetTeam() == nullptr) continue;
      const bool ofScorers = player->GetTeam()->m_nSide == side;
      mIsAllowedToSkip[p] = ofScorers;
      scorersHaveUser = scorersHaveUser || ofScorers;
    }
  }
  if (!scorersHaveUser)
    for (bool& allowed : mIsAllowedToSkip) allowed = true;
}

void Presentation::EventHandler(Event* event) {
  // OnGoal uses the game without a check of its own, so events that arrive without one are dropped
  // here.
  if (event == nullptr || g_pGame == nullptr) return;
  switch (event->m_uEventID) {
    case GE_PLAYER_IN_POSITION: mWaitingForCharacterDirectionSince = 0.0f; break;
    case GE_GOAL_SCORED: OnGoal(event); break;
    case GE_GOALIE_SAVE: {
#if TZ_RELEASE
      // (A save of a super shot is not kept once the save's payload tells it.)
      if (event->GetData<GoalieSaveData>() == nullptr) break;
#endif
      // Another save during the delay starts it afresh, so two saves in quick succession give one
      // highlight.
      mDelayAfterGreatSave = PRESENTATION_SAVE_HIGHLIGHT_DELAY;
      break;
    }
    default: break;
  }
}

// ---- playing ---------------------------------------------------------------------------

void Presentation::PlayNis() {
  // Once a skip is under way, the scenes left in the by-passed section are not started.
  if (mByPassing) return;
  if (NisPlayer::Instance()->Play()) {
    // The state is requested only when it is not already the cut-scene state, and a pause is not
    // broken by it.
    if (CurrentState() != GAMESTATE_CUTSCENE && !PausedInMatch()) tzTaskManager::SetNextState(GAMESTATE_CUTSCENE);
  } else {
    StopWithUndo();
  }
}

void Presentation::PlayAutoReplay(ReplayType rt) {
  if (mByPassing) return;
  const u32 state = CurrentState();
#if TZ_RELEASE
  if (!(state == GAMESTATE_AUTO_REPLAY || (!FrontEnd::m_bGameOver && state == GAMESTATE_PAUSED)))
    tzTaskManager::SetNextState(GAMESTATE_AUTO_REPLAY);
  ReplayChoreo::Instance()->StartAutoReplay(rt);
  OverlayManager* overlays = OverlayManager::s_pInstance;
  if (overlays != nullptr) overlays->SetCurrentTextOverlaySlide(SLIDE_NAME_TEXT_REPLAY);
  if (rt == REPLAY_TYPE_HIGHLIGHT) {
    if (overlays != nullptr) {
      overlays->SetVisible(OVERLAY_TEXT, false, true);
      overlays->mIsInHighlights = true;
    }
    // The overlay in view has to be hidden first: PlayOverlay marks the new one as not yet shown,
    // after which StopOverlay would no longer hide the old one.
    StopOverlay();
    PlayOverlay("highlight", 0.5f, 30.0f);
  } else if (overlays != nullptr) {
    overlays->SetVisible(OVERLAY_TEXT, true, true);
    overlays->mIsInHighlights = false;
  }
#else
  if (state != GAMESTATE_AUTO_REPLAY && !PausedInMatch()) tzTaskManager::SetNextState(GAMESTATE_AUTO_REPLAY);
  OverlayManager* overlays = OverlayManager::s_pInstance;
  if (overlays != nullptr) overlays->SetCurrentTextOverlaySlide(SLIDE_NAME_TEXT_REPLAY);
  if (rt == REPLAY_TYPE_HIGHLIGHT) {
    if (overlays != nullptr) overlays->SetVisible(OVERLAY_TEXT, false, true);
    StopOverlay();
    PlayOverlay("highlight", 0.5f, 30.0f);
  } else if (overlays != nullptr) {
    overlays->SetVisible(OVERLAY_TEXT, true, true);
  }
  ReplayChoreo::Instance()->StartAutoReplay(rt);
#endif
}

void Presentation::PlayOrSkipCupTrophy() {
  // Without a statistics tracker the cup counts as not won.
  const bool cupWon = StatsTracker::s_pInstance != nullptr && StatsTracker::s_pInstance->mIsUserCupWinner;
#if TZ_RELEASE
  // The trophy's cut-scene is the script's; here only its overlay and the
  // music of the cup won, once through.
  if (Config::Global().Exists("gimme_cup_trophy") || !cupWon) return;
  PlayOverlay("cup", 0.5f, PRESENTATION_OVERLAY_UNTIL_STOPPED);
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  const char* stream = info != nullptr ? GetCupStreamName(info->GetTrophyTypeByCurrentMode()) : nullptr;
  if (stream != nullptr) AudioLoader::StartFEStream(stream, false, "Music");
#else
  if (Config::Global().Exists("gimme_cup_trophy") || cupWon)
    Call("PlayCupThrophy", "");
  else if (NumReels() > 1)
    Call(kPlayHighlight, "");
#endif
}

void Presentation::PlayOverlay(const char* name, float delay, float length) {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (name == nullptr || (info != nullptr && info->mIsInScorza101Mode)) return;
  const bool highlight = Is(name, "highlight");
  const bool end = Is(name, "end");
  if (!Is(name, "goal") && !highlight && !end) return;
  // The accepted names share one scene; only its contents differ.
  mOverlayToDisplay = OVERLAY_GOAL;
  mOverlayDelay = delay;
  mOverlayDisplayLength = length;
  // Puts Update back into the delay phase, even if this overlay was already showing.
  mOverlayDisplayed = false;
  GoalOverlay* overlay = TheGoalOverlay();
  if (overlay == nullptr) return;
  // The number falls as the index rises: with five reels, index 0 gives 3 and index 1 gives 2.
  if (highlight) overlay->SetHighlightNumber(NumReels() - 2 - ReplayChoreo::Instance()->mHighlightIndex);
  if (end) overlay->DoMatchEndOverlay();
}

void Presentation::StopOverlay() {
  // An overlay still waiting out its delay was not shown by Update, so there is nothing to hide.
  if (mOverlayToDisplay != SCENE_INVALID && mOverlayDisplayed && OverlayManager::s_pInstance != nullptr)
    OverlayManager::s_pInstance->SetVisible(mOverlayToDisplay, false, false);
  // With no scene set, Update leaves the overlay alone and a repeated StopOverlay hides nothing.
  mOverlayToDisplay = SCENE_INVALID;
  mOverlayDelay = 0.0f;
  mOverlayDisplayLength = 0.0f;
  mOverlayDisplayed = false;
}
