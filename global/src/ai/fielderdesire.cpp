// The field player's desire machine: starting a desire (its common record,
// its duration with the shared random spread, its own start, the costly
// starts under the match's thought budget), the queue, the switch with the
// clean-up of the desire left, the per-update dispatch with the thought
// queue's clean-up, the choice of the next desire, and the desires that live
// here: deke, hit, run to a place, use a power-up, wait, wait for a thought,
// finish an action and user control (the attacking desires are
// fielderattack.cpp's, the positional and defensive ones
// fielderposition.cpp's).
#include <cmath>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/aiplay.h"
#include "global/src/ai/scripts/actionscripts.h"
#include "global/src/ai/scripts/markingscripts.h"
#include "global/src/ai/scripts/teamscripts.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/spacesearch.h"
#include "global/src/ai/team.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/triggers/charactertriggers.h"

// Runs a fielder's desires, the goals behind its actions, from choice to clean-up.
// CalculateNewDesire picks one from an override, the queue, the kick-off, the pad or the current
// play and hands it to InitDesire, which resets the common record, sets the duration, runs the
// desire's own start and lets SetDesire make it current. UpdateDesireState then calls its update
// through RunDesire. Writing zero to m_tDesireDuration is how a desire here ends itself, and the
// next choice reads it as having none. DesireUserControlled turns the sticks and buttons into
// facing, speed and actions.
f32 g_fDesireMinAge = 0.5f;
// The whole width of the spread, centred on the duration asked for: 0.6 gives 0.3 either way.
f32 g_fDesireDurationRandomRange = 0.6f;
f32 g_fDesireDefaultTime = 1.0f;
f32 g_fDesireAttackTime = 1.0f;
f32 g_fDesireRunToNetTime = 1.0f;
f32 g_fCutAndBreakTime = 3.0f;
f32 g_fDesireWaitTime = 0.5f;
// More than a day of play, so user control and the finish-action desire end by being zeroed or
// replaced and not by running out.
f32 g_fDesireFallThroughTime = 99999.0f;
f32 g_fDesireReceiveDuration = 3.0f;
f32 g_fTurboButtonPressure = 0.2f;
// A push of the stick at kick-off cuts the remaining wait to this value, and the run starts once
// it is below the next one. The 0.1 s between them leaves time to press pass or shoot with the
// stick already held in a direction.
f32 gfKickoffTimeToAllowPassShotDirection = 0.15f;
f32 gfKickoffTimeToStartRunning = 0.05f;

PowerupToggleSoundSink g_pPowerupToggleSoundSink = nullptr;

// When set, the four budgeted starts in InitDesire go ahead without asking the game.
bool g_bInitDesireDisableThoughtChecking = false;
bool g_bCalcDesireCheckThoughtDisabled = false;
bool gbNoHomeAIPlay = false;
bool gbNoAwayAIPlay = false;
#if !TZ_RELEASE
// Indexed by side and then by fielder. Zero, the name table's "Default", means that nothing is
// forced.
s32 geDesireOverride[2][4] = {};
#endif

namespace {

// The tweaker's names of the desires, by value.
const char* g_sDesireNamesForTheTweaker[NUM_FIELDER_DESIRES] = {
    "Default",        "CutAndBreak",    "Deke",           "GetInPosition",   "GetOpen",
    "Hit",            "InterceptBall",  "Mark",           "ProtectBall",     "RunToNet",
    "RunUpField",     "RunDownField",   "RunToLocation",  "Pass",            "Shoot",
    "SlideAttack",    "SupportBallDef", "SupportBallOff", "UsePowerup",      "WindUpPass",
    "WindUpShot",     "Zzzzzzzzz",      "UserControlled", "FinishAction",    "OneTimer",
    "PostWhistle",    "ReceiveBallIdle", "ReceiveBallRun", "Wait",
};

// Each desire's profile label (none for the values that do not run).
const char* const kDesireLabels[NUM_FIELDER_DESIRES] = {
    nullptr,
    "DesireCutAndBreak",
    "DesireDeke",
    "DesireGetInPosition",
    "DesireGetOpen",
    "DesireHit",
    "DesireInterceptBall",
    "DesireMark",
    "DesireProtectBall",
    "DesireRunToNet",
    "DesireRunUpfield",
    "DesireRunDownfield",
    "DesireRunToLocation",
    "DesirePass",
    "DesireShoot",
    "DesireSlideAttack",
    "DesireSupportBall",
    "DesireSupportBall",
    nullptr,
    "DesireWindupPass",
    "DesireWindupShot",
    nullptr,
    "DesireUserControlled",
    "DesireFallThrough",
    "DesireOneTimer",
    "DesirePostWhistle",
    "DesireReceivePassIdle",
    "DesireReceivePassRun",
    nullptr,
};

// A profile section around one part of the update; none in the release
// program.
class DesireSample {
public:
  // A null label opens no section. m_bOn remembers that, so the destructor closes only what was
  // opened.
  explicit DesireSample(const char* label) : m_bOn(label != nullptr) {
#if !TZ_RELEASE
    if (m_bOn) CProfileManager::Start_Profile(label);
#endif
  }
  ~DesireSample() {
#if !TZ_RELEASE
    if (m_bOn) CProfileManager::Stop_Profile();
#endif
  }
  // A copy would stop the profile section a second time, so copying is switched off.
  DesireSample(const DesireSample&) = delete;
  DesireSample& operator=(const DesireSample&) = delete;

private:
  bool m_bOn;
};

// A packed time of zero means stopped or run out. That is why writing 0 to m_tDesireDuration ends
// a desire.
bool DesireTimerRunning(const Timer& t) { return t.m_uPackedTime != 0; }

// Takes in the runs with the ball, so callers that only need the fielder to be running do not
// restart a run or a turbo stride in progress.
bool DesireIsRunningAction(eFielderActionState s) {
  return s == ACTION_RUNNING || s == ACTION_RUNNING_WB || s == ACTION_RUNNING_WB_TURBO ||
         s == ACTION_RUNNING_WB_TURBO_TURN;
}

// The development program's check of the machine: the decision trees are
// written out and cleared before the assertion stops the program.  The
// release program goes on.
void DesireCheck(bool condition, const char* text) {
#if !TZ_RELEASE
  if (condition) return;
  cFuzzyDebugger::WriteXML();
  cFuzzyDebugger::ClearAllTrees();
  tzAssertFail(text, __FILE__, __LINE__, true);
#else
  (void)condition;
  (void)text;
#endif
}

// The duration a desire takes when its caller gives none; 0 for the values
// that have none.
f32 DesireDefaultDuration(eFielderDesireState eDesire) {
  switch (eDesire) {
    case FIELDERDESIRE_CUT_AND_BREAK: return g_fCutAndBreakTime;
    case FIELDERDESIRE_HIT:
    case FIELDERDESIRE_SLIDE_ATTACK: return g_fDesireAttackTime;
    case FIELDERDESIRE_RUN_TO_NET: return g_fDesireRunToNetTime;
    case FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP: return 0.0f;
    case FIELDERDESIRE_USER_CONTROLLED:
    case FIELDERDESIRE_FINISH_ACTION: return g_fDesireFallThroughTime;
    case FIELDERDESIRE_WAIT: return g_fDesireWaitTime;
    case FIELDERDESIRE_DEKE:
    case FIELDERDESIRE_GET_IN_POSITION:
    case FIELDERDESIRE_GET_OPEN:
    case FIELDERDESIRE_INTERCEPT_BALL:
    case FIELDERDESIRE_MARK:
    case FIELDERDESIRE_PROTECT_BALL:
    case FIELDERDESIRE_RUN_UPFIELD:
    case FIELDERDESIRE_RUN_DOWNFIELD:
    case FIELDERDESIRE_RUN_TO_LOCATION:
    case FIELDERDESIRE_PASS:
    case FIELDERDESIRE_SHOOT:
    case FIELDERDESIRE_SUPPORT_BALL_DEFENSIVE:
    case FIELDERDESIRE_SUPPORT_BALL_OFFENSIVE:
    case FIELDERDESIRE_USE_POWERUP:
    case FIELDERDESIRE_WINDUP_PASS:
    case FIELDERDESIRE_WINDUP_SHOT:
    case FIELDERDESIRE_POST_WHISTLE: return g_fDesireDefaultTime;
    default: return 0.0f;
  }
}

// Must agree with the cases of DesireDefaultDuration. A desire added to the enum without a case
// there would pass this check and still get a duration of 0, which reads as already run out.
bool DesireHasDefault(eFielderDesireState eDesire) {
  return eDesire > FIELDERDESIRE_NEED_DESIRE && eDesire < NUM_FIELDER_DESIRES && eDesire != FIELDERDESIRE_ONETIMER &&
         eDesire != FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE && eDesire != FIELDERDESIRE_RECEIVE_PASS_FROM_RUN;
}

// The spread put on every duration: one generator for every field player,
// made on first use.
FilteredRandomReal& DesireDurationRandom() {
  // Only this function reaches the generator, so InitDesire and DesireDurationWithSpread draw from
  // the same one.
  static FilteredRandomReal s_Generator;
  return s_Generator;
}

// Options arrive as variants of any type. One that does not hold a player counts as no player, and
// in the next function one that does not hold a boolean counts as false.
cPlayer* DesirePlayerOption(const FuzzyVariant& v) { return v.mType == FT_PLAYER ? v.mData.pPlayer : nullptr; }
bool DesireBoolOption(const FuzzyVariant& v) { return v.mType == FT_BOOL && v.mData.b != 0; }

#if !TZ_RELEASE
// The toggle sound alternates up and down over the whole run (the release
// team keeps its own turn).
bool s_bSwapSoundUpNext = true;
#endif

}  // namespace

// ---- the desires' records -------------------------------------------------------------------

CommonDesireData::CommonDesireData(eFielderDesireState desireType)
    : m_DesireType(desireType), m_ConfidenceExtrema{{{1.0f, 0.0f}}} {}

// The entries must stand in the order of the enum, because SetDesire indexes this table by the
// desire's value.
CommonDesireData g_vDesireCommonData[NUM_FIELDER_DESIRES] = {
    CommonDesireData(FIELDERDESIRE_NEED_DESIRE),
    CommonDesireData(FIELDERDESIRE_CUT_AND_BREAK),
    CommonDesireData(FIELDERDESIRE_DEKE),
    CommonDesireData(FIELDERDESIRE_GET_IN_POSITION),
    CommonDesireData(FIELDERDESIRE_GET_OPEN),
    CommonDesireData(FIELDERDESIRE_HIT),
    CommonDesireData(FIELDERDESIRE_INTERCEPT_BALL),
    CommonDesireData(FIELDERDESIRE_MARK),
    CommonDesireData(FIELDERDESIRE_PROTECT_BALL),
    CommonDesireData(FIELDERDESIRE_RUN_TO_NET),
    CommonDesireData(FIELDERDESIRE_RUN_UPFIELD),
    CommonDesireData(FIELDERDESIRE_RUN_DOWNFIELD),
    CommonDesireData(FIELDERDESIRE_RUN_TO_LOCATION),
    CommonDesireData(FIELDERDESIRE_PASS),
    CommonDesireData(FIELDERDESIRE_SHOOT),
    CommonDesireData(FIELDERDESIRE_SLIDE_ATTACK),
    CommonDesireData(FIELDERDESIRE_SUPPORT_BALL_DEFENSIVE),
    CommonDesireData(FIELDERDESIRE_SUPPORT_BALL_OFFENSIVE),
    CommonDesireData(FIELDERDESIRE_USE_POWERUP),
    CommonDesireData(FIELDERDESIRE_WINDUP_PASS),
    CommonDesireData(FIELDERDESIRE_WINDUP_SHOT),
    CommonDesireData(FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP),
    CommonDesireData(FIELDERDESIRE_USER_CONTROLLED),
    CommonDesireData(FIELDERDESIRE_FINISH_ACTION),
    CommonDesireData(FIELDERDESIRE_ONETIMER),
    CommonDesireData(FIELDERDESIRE_POST_WHISTLE),
    CommonDesireData(FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE),
    CommonDesireData(FIELDERDESIRE_RECEIVE_PASS_FROM_RUN),
    CommonDesireData(FIELDERDESIRE_WAIT),
};

// Puts the same spread on a time as InitDesire does. With a range of 0.6 and a draw of 0.25, 1 s
// becomes 1 + 0.15 - 0.3 = 0.85 s. Unlike InitDesire, it spreads a time of 0 as well, and a
// negative result becomes 0.
f32 DesireDurationWithSpread(f32 fSeconds) {
  const f32 range = g_fDesireDurationRandomRange;
  const f32 duration = fSeconds + range * DesireDurationRandom().genrand() - 0.5f * range;
  return duration < 0.0f ? 0.0f : duration;
}

const char* GetDesireName(s32 desire) {
  if (desire < 0 || desire >= NUM_FIELDER_DESIRES) return "Unknown";
  return g_sDesireNamesForTheTweaker[desire];
}

#if !TZ_RELEASE
// The developer menu's forced desires, one row per field player of a side.
extern const Tweakable HomeDesireOverrideTweaks[5];
extern const Tweakable AwayDesireOverrideTweaks[5];
// The range ends at 28, the last index of the 29 names. A desire added to the enum needs a higher
// maximum here and in the away table.
const Tweakable HomeDesireOverrideTweaks[5] = {
    {TWEAK_Title, nullptr, "Home Desire Override", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Enum, &geDesireOverride[0][0], "Fielder0", 0.0f, 28.0f, 1.0f, g_sDesireNamesForTheTweaker},
    {TWEAK_Enum, &geDesireOverride[0][1], "Fielder1", 0.0f, 28.0f, 1.0f, g_sDesireNamesForTheTweaker},
    {TWEAK_Enum, &geDesireOverride[0][2], "Fielder2", 0.0f, 28.0f, 1.0f, g_sDesireNamesForTheTweaker},
    {TWEAK_Enum, &geDesireOverride[0][3], "Fielder3", 0.0f, 28.0f, 1.0f, g_sDesireNamesForTheTweaker},
};
const Tweakable AwayDesireOverrideTweaks[5] = {
    {TWEAK_Title, nullptr, "Away Desire Override", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Enum, &geDesireOverride[1][0], "Fielder0", 0.0f, 28.0f, 1.0f, g_sDesireNamesForTheTweaker},
    {TWEAK_Enum, &geDesireOverride[1][1], "Fielder1", 0.0f, 28.0f, 1.0f, g_sDesireNamesForTheTweaker},
    {TWEAK_Enum, &geDesireOverride[1][2], "Fielder2", 0.0f, 28.0f, 1.0f, g_sDesireNamesForTheTweaker},
    {TWEAK_Enum, &geDesireOverride[1][3], "Fielder3", 0.0f, 28.0f, 1.0f, g_sDesireNamesForTheTweaker},
};
#endif

// ---- starting a desire ------------------------------------------------------------------------

bool cFielder::InitDesire(eFielderDesireState eDesire, f32 fConfidence, f32 fDuration, FuzzyVariant vOpt1,
                          FuzzyVariant vOpt2) {
  // The common record starts again; the formation flag stays.
  DesireCommonVars& common = m_DesireCommonVars;
  // This reset happens on every call, also when the desire is already current and is only being
  // renewed, and also when its start is refused further down.
  common.tAge.m_uPackedTime = 0;
  common.tMiscTimer.m_uPackedTime = 0;
  common.fMisc = 0.0f;
  // The fielder's own place, so a desire that sets no target of its own does not run to the last
  // one's.
  common.v3DesiredPosition = m_v3Position;
  common.pBallOwner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
  common.pSBC = m_pTeam != nullptr ? DesirePlayerOption(Fuzzy::GetStrategicBallCarrier(m_pTeam)) : nullptr;
  common.turboRequest = TR_FAR_DISTANCE;

  // The duration, with the shared spread.
  f32 base = fDuration;
  // Zero, a negative value and a value that is not a number all mean that the caller gave no
  // duration; callers here pass both 0 and -1.
  if (!(base > 0.0f)) {
    DesireCheck(DesireHasDefault(eDesire), "0");
    base = DesireDefaultDuration(eDesire);
  }
  f32 duration = base;
  if (eDesire == FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP) {
    // Waiting for a thought keeps no time, even when a caller gives one, so the desire reads as
    // run out from the start.
    duration = 0.0f;
  } else if (base > 0.0f) {
    // A hit with no duration given has a base of 1 s, so draws from 0 to 1 spread it over 0.7 to
    // 1.3 s. The clamp below matters for short times: a base of 0.1 could otherwise reach -0.2.
    const f32 range = g_fDesireDurationRandomRange;
    duration = base + range * DesireDurationRandom().genrand() - 0.5f * range;
    if (duration < 0.0f) duration = 0.0f;
  }
  // SetDesire does not touch this timer, so a desire that is already current still gets the fresh
  // duration although SetDesire reports no change.
  m_tDesireDuration.SetSeconds(duration);

  // The desire's own start.
  bool started = true;
  switch (eDesire) {
    case FIELDERDESIRE_CUT_AND_BREAK:
    case FIELDERDESIRE_GET_OPEN:
    case FIELDERDESIRE_RUN_TO_NET:
    case FIELDERDESIRE_WINDUP_PASS: {
      cPlayer* receiver = DesirePlayerOption(vOpt1);
      if (eDesire == FIELDERDESIRE_WINDUP_PASS) {
        DesireCheck(receiver != nullptr, "(cPlayer*)vOpt1");
        // A pass to nobody does not start, in either program.
        if (receiver == nullptr) {
          started = false;
          break;
        }
      }
      // The fielder holds a separate key for each kind of start. UpdateDesireState later looks for
      // these same keys at the head of the game's queue.
      const u32 hash = eDesire == FIELDERDESIRE_CUT_AND_BREAK ? mThoughtHashInitCutAndBreak
                       : eDesire == FIELDERDESIRE_GET_OPEN    ? mThoughtHashInitGetOpen
                       : eDesire == FIELDERDESIRE_RUN_TO_NET  ? mThoughtHashInitRunToNet
                                                              : mThoughtHashInitWindupPass;
      // With the check switched off, or without a game, the start is granted and IsThoughtAllowed
      // is not called.
      const bool granted = g_bInitDesireDisableThoughtChecking || g_pGame == nullptr || g_pGame->IsThoughtAllowed(hash);
      if (!granted) {
        // The caller's own duration goes into the queue, not the one just worked out, so the
        // spread is applied once when the start is tried again.
        QueueDesire(eDesire, fDuration, vOpt1, vOpt2);
        started = false;
        break;
      }
      switch (eDesire) {
        case FIELDERDESIRE_CUT_AND_BREAK: started = InitDesireCutAndBreak(); break;
        case FIELDERDESIRE_GET_OPEN: started = InitDesireGetOpen(); break;
        case FIELDERDESIRE_RUN_TO_NET: started = InitDesireRunToNet(); break;
        default: started = InitDesireWindupPass(receiver, DesireBoolOption(vOpt2)); break;
      }
      break;
    }
    // These have nothing to set up here. A deke's action, for instance, is started by DesireDeke
    // during the update.
    case FIELDERDESIRE_DEKE:
    case FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP:
    case FIELDERDESIRE_FINISH_ACTION:
    case FIELDERDESIRE_WAIT: break;
    case FIELDERDESIRE_GET_IN_POSITION:
    case FIELDERDESIRE_MARK:
    case FIELDERDESIRE_PROTECT_BALL:
    case FIELDERDESIRE_RUN_UPFIELD:
    case FIELDERDESIRE_RUN_DOWNFIELD:
    case FIELDERDESIRE_SUPPORT_BALL_DEFENSIVE:
    case FIELDERDESIRE_SUPPORT_BALL_OFFENSIVE:
      // User control narrows avoidance to the sidelines, so a desire that steers by itself has to
      // widen it again.
      if (m_pAvoidance != nullptr) m_pAvoidance->m_ThingsToAvoid = AVOID_EVERYTHING;
      break;
    case FIELDERDESIRE_INTERCEPT_BALL:
      m_eDesireSubState = 0;
      common.tMiscTimer.m_uPackedTime = 0;
      if (m_pAvoidance != nullptr) m_pAvoidance->m_ThingsToAvoid = AVOID_EVERYTHING;
      break;
    case FIELDERDESIRE_HIT: {
      cPlayer* target = DesirePlayerOption(vOpt1);
      const bool fielderTarget = target != nullptr && target->IsFielderType();
      DesireCheck(fielderTarget, "(cPlayer*)vOpt1 && ((cPlayer*)vOpt1)->IsFielderType()");
      // Reached in a program without the check when the option is missing or is not a fielder,
      // such as the victim of a loose-ball hit that the script left unnamed. The scripts are then
      // asked for a target.
      if (!fielderTarget) target = DesirePlayerOption(Fuzzy::GetBestHitTarget(this));
      InitActionHit(target);
      break;
    }
    case FIELDERDESIRE_SLIDE_ATTACK: {
      cPlayer* target = DesirePlayerOption(vOpt1);
      const bool fielderTarget = target != nullptr && target->IsFielderType();
      DesireCheck(fielderTarget, "(cPlayer*)vOpt1 && ((cPlayer*)vOpt1)->IsFielderType()");
      // The cast is made only after the type test; anything that is not a fielder starts the slide
      // without a target.
      InitDesireSlideAttack(fielderTarget ? static_cast<cFielder*>(target) : nullptr);
      break;
    }
    case FIELDERDESIRE_RUN_TO_LOCATION:
      // Without a vector the target is the place where the fielder already stands.
      InitDesireRunToLocation(vOpt1.mType == FT_VECTOR ? vOpt1.mData.vector : m_v3Position, DesireBoolOption(vOpt2));
      break;
    case FIELDERDESIRE_PASS: {
      cPlayer* receiver = DesirePlayerOption(vOpt1);
      DesireCheck(receiver != nullptr, "(cPlayer*)vOpt1");
      // A pass to nobody does not start, in either program.
      if (receiver == nullptr) {
        started = false;
        break;
      }
      InitDesirePass(receiver, DesireBoolOption(vOpt2));
      break;
    }
    case FIELDERDESIRE_SHOOT: InitDesireShoot(DesireBoolOption(vOpt1), DesireBoolOption(vOpt2)); break;
    case FIELDERDESIRE_USE_POWERUP: {
      cPlayer* target = DesirePlayerOption(vOpt2);
      const bool fielderOrNone = target == nullptr || target->IsFielderType();
      DesireCheck(fielderOrNone, "((cPlayer*)vOpt2 == NULL) || ((cPlayer*)vOpt2)->IsFielderType()");
      const ePowerUpType type =
          vOpt1.mType == FT_INT ? static_cast<ePowerUpType>(vOpt1.mData.i) : POWER_UP_NONE;
      // An option that is not an integer asks for POWER_UP_NONE, and a target that is not a
      // fielder is dropped, so the cast is made only on a fielder or null.
      InitDesireUsePowerup(type, fielderOrNone ? static_cast<cFielder*>(target) : nullptr);
      break;
    }
    case FIELDERDESIRE_WINDUP_SHOT: InitDesireWindupShot(); break;
    case FIELDERDESIRE_USER_CONTROLLED: InitDesireUserControlled(); break;
    case FIELDERDESIRE_POST_WHISTLE: InitDesirePostWhistle(); break;
    default:
      // The need for a desire, the one-timer, the receptions and values
      // outside the table are not started here.
      DesireCheck(false, "0");
      break;
  }

  // The desire becomes current only after its own start has run, so during that start
  // m_eFielderDesireState still names the old one. The result is false when the desire was already
  // current.
  if (started) return SetDesire(eDesire, fConfidence);

  // Running under the finish-action desire until the next choice.
  InitDesire(FIELDERDESIRE_FINISH_ACTION, 0.5f, -1.0f, fvNotSet, fvNotSet);
  // The call above goes no deeper, because nothing can refuse the finish-action desire. It also
  // replaces the record and the duration that were set for the refused one. A run in progress is
  // left as it is.
  if (!DesireIsRunningAction(m_eActionState)) StartRunning();
  return false;
}

// Holds a single desire and not a list, so a second call replaces the first. The slot counts as
// empty while its type is FIELDERDESIRE_NEED_DESIRE. CalculateNewDesire takes it before it
// considers the kick-off, the pad or the play.
void cFielder::QueueDesire(eFielderDesireState eDesire, f32 fDuration, FuzzyVariant vOpt1, FuzzyVariant vOpt2) {
  m_sQueuedDesireParams = sDesireParams();
  m_sQueuedDesireParams.fDuration = fDuration;
  m_sQueuedDesireParams.eDesireType = eDesire;
  m_sQueuedDesireParams.opt1 = vOpt1;
  m_sQueuedDesireParams.opt2 = vOpt2;
}

// Makes a desire current and cleans up after the one left. False means that it was current
// already: then only the confidence and the recorded marks change and no clean-up runs.
bool cFielder::SetDesire(eFielderDesireState eNewDesire, f32 fConfidence) {
  if (eNewDesire >= 0 && eNewDesire < NUM_FIELDER_DESIRES) {
    tzVector2& marks = g_vDesireCommonData[eNewDesire].m_ConfidenceExtrema;
    // The marks start the wrong way round, low at 1 and high at 0, and move halfway towards a
    // confidence that lies beyond them. A first 0.5 gives 0.75 and 0.25, a second 0.5 gives 0.625
    // and 0.375, so they are smoothed values and not the true extremes.
    if (marks.x > fConfidence) marks.x = 0.5f * (marks.x + fConfidence);
    if (marks.y < fConfidence) marks.y = 0.5f * (marks.y + fConfidence);
  }
  m_fDesireConfidence = fConfidence;
  if (eNewDesire == m_eFielderDesireState) return false;
  // The empty state is not recorded, so the last real desire stays on record. UpdateDesireState
  // relies on that to recognise a wait for a thought.
  if (m_eFielderDesireState != FIELDERDESIRE_NEED_DESIRE) m_ePrevFielderDesireState = m_eFielderDesireState;

  // The clean-up of the desire left.
  switch (m_eFielderDesireState) {
    case FIELDERDESIRE_CUT_AND_BREAK:
    case FIELDERDESIRE_RUN_TO_NET:
    case FIELDERDESIRE_SHOOT:
      // The search belongs to the fielder. The pointer is cleared after the delete so that a later
      // clean-up does not free it twice; deleting null does nothing.
      delete m_pSpaceSearch;
      m_pSpaceSearch = nullptr;
      break;
    case FIELDERDESIRE_WINDUP_PASS:
    case FIELDERDESIRE_WINDUP_SHOT:
      delete m_pSpaceSearch;
      m_pSpaceSearch = nullptr;
      KillWindups(this);
      // Leaving a wind-up for whatever reason puts the meter out. The counted values are left
      // standing and are cleared when the meter is next started.
      m_pShotMeter->m_eShotMeterState = SHOT_METER_INACTIVE;
      m_pShotMeter->m_fTime = 0.0f;
      break;
    case FIELDERDESIRE_ONETIMER:
    case FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE:
    case FIELDERDESIRE_RECEIVE_PASS_FROM_RUN:
      // Gives the ball collision back after a reception. Code that wants it off must therefore
      // switch it off after changing the desire, as InitActionLooseBallPass does.
      if (m_pPhysicsCharacter != nullptr) m_pPhysicsCharacter->m_CanCollideWithBall = 1;
      m_tNoPickupTimer.m_uPackedTime = 0;
      // Leaving a one-timer does not free the search; only the two receptions do so here.
      if (m_eFielderDesireState != FIELDERDESIRE_ONETIMER) {
        delete m_pSpaceSearch;
        m_pSpaceSearch = nullptr;
      }
      break;
    default: break;
  }
  m_eFielderDesireState = eNewDesire;
  return true;
}

// ---- the update ----------------------------------------------------------------------------------

void cFielder::UpdateDesireState(float fDeltaT) {
  DesireSample sample("UpdateDesireState");
  // A fielder that waited for a thought takes its keys off the head of the
  // match's queue.
  if (m_ePrevFielderDesireState == FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP && g_pGame != nullptr) {
    const u32 hashes[] = {mThoughtHashCalcDesire, mThoughtHashInitRunToNet, mThoughtHashInitGetOpen,
                          mThoughtHashInitWindupPass, mThoughtHashInitCutAndBreak};
    for (u32 hash : hashes) {
      cGame::ThoughtEntry* head = g_pGame->mThoughtsQueue.head;
      // Each key is compared with the head only, in the order of the array. With calculate and
      // then get-open at the front both are removed; the other way round only get-open goes in
      // this update. An entry behind another fielder's key stays.
      if (head == nullptr || head->hash != hash) continue;
      g_pGame->mThoughtsQueue.head = head->next;
      // Without this the tail would go on pointing at the entry deleted below.
      if (g_pGame->mThoughtsQueue.head == nullptr) g_pGame->mThoughtsQueue.tail = nullptr;
      delete head;
    }
  }
  RunDesire(fDeltaT);
  // Must follow RunDesire: DesireHit and DesireFallThrough read ACTION_NEED_ACTION as the sign
  // that their action is over, and a run started earlier would hide it from them.
  if (m_eActionState == ACTION_NEED_ACTION) StartRunning();
}

void cFielder::RunDesire(float fDeltaT) {
  const eFielderDesireState desire = m_eFielderDesireState;
  // Tested before the label table is indexed; a fielder with no desire must not reach this point.
  if (desire <= FIELDERDESIRE_NEED_DESIRE || desire >= NUM_FIELDER_DESIRES) {
    DesireCheck(false, "0");
    return;
  }
  DesireSample sample(kDesireLabels[desire]);
  switch (desire) {
    case FIELDERDESIRE_DEKE: DesireDeke(fDeltaT); break;
    case FIELDERDESIRE_HIT: DesireHit(fDeltaT); break;
    case FIELDERDESIRE_RUN_TO_LOCATION: DesireRunToLocation(fDeltaT); break;
    // Using a power-up is finished by its start in InitDesire, so the first update ends the
    // desire.
    case FIELDERDESIRE_USE_POWERUP: m_tDesireDuration.m_uPackedTime = 0; break;
    case FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP: DesireWaitForThoughtCap(fDeltaT); break;
    case FIELDERDESIRE_USER_CONTROLLED: DesireUserControlled(fDeltaT); break;
    case FIELDERDESIRE_FINISH_ACTION: DesireFallThrough(fDeltaT); break;
    case FIELDERDESIRE_RECEIVE_PASS_FROM_IDLE: DesireReceivePassFromIdle(fDeltaT); break;
    case FIELDERDESIRE_RECEIVE_PASS_FROM_RUN: DesireReceivePassFromRun(fDeltaT); break;
    case FIELDERDESIRE_WAIT: DesireWait(fDeltaT); break;
    case FIELDERDESIRE_CUT_AND_BREAK: DesireCutAndBreak(fDeltaT); break;
    case FIELDERDESIRE_RUN_TO_NET: DesireRunToNet(fDeltaT); break;
    case FIELDERDESIRE_WINDUP_SHOT: DesireWindupShot(fDeltaT); break;
    case FIELDERDESIRE_WINDUP_PASS: DesireWindupPass(fDeltaT); break;
    case FIELDERDESIRE_SHOOT: DesireShoot(fDeltaT); break;
    case FIELDERDESIRE_PASS: DesirePass(fDeltaT); break;
    case FIELDERDESIRE_ONETIMER: DesireOneTimer(fDeltaT); break;
    case FIELDERDESIRE_GET_OPEN: DesireGetOpen(fDeltaT); break;
    case FIELDERDESIRE_GET_IN_POSITION: DesireGetInPosition(fDeltaT); break;
    case FIELDERDESIRE_SUPPORT_BALL_DEFENSIVE: DesireSupportBall(fDeltaT, true); break;
    case FIELDERDESIRE_SUPPORT_BALL_OFFENSIVE: DesireSupportBall(fDeltaT, false); break;
    case FIELDERDESIRE_RUN_UPFIELD: DesireRunUpField(fDeltaT); break;
    case FIELDERDESIRE_RUN_DOWNFIELD: DesireRunDownField(fDeltaT); break;
    case FIELDERDESIRE_PROTECT_BALL: DesireProtectBall(fDeltaT); break;
    case FIELDERDESIRE_MARK: DesireMark(fDeltaT); break;
    case FIELDERDESIRE_SLIDE_ATTACK: DesireSlideAttack(fDeltaT); break;
    case FIELDERDESIRE_INTERCEPT_BALL: DesireInterceptBall(fDeltaT); break;
    case FIELDERDESIRE_POST_WHISTLE: DesirePostWhistle(fDeltaT); break;
    default: DesireCheck(false, "0"); break;
  }
}

// ---- choosing the next desire ----------------------------------------------------------------

void cFielder::CalculateNewDesire() {
  // Tries its sources in a fixed order and takes the first that applies. The forced desire and the
  // switched-off plays return at once, while the queue, the kick-off and match play run on into
  // the fallback at the end.
  const int side = GetSide() & 1;
  const bool hasPad = GetGlobalPad() != nullptr;

#if !TZ_RELEASE
  // 1. A forced desire.
  const s32 forced = m_ID >= 0 && m_ID < 4 ? geDesireOverride[side][m_ID] : 0;
  if (forced > 0) {
    const eFielderDesireState eForced = static_cast<eFielderDesireState>(forced);
    // Started again only when it is not current or has run out. Otherwise each choice would reset
    // its record and duration.
    if (m_eFielderDesireState != eForced || !DesireTimerRunning(m_tDesireDuration)) {
      // The nearest opponent goes along as the first option so that a hit or a slide attack, which
      // need a fielder to aim at, can be forced as well.
      FuzzyVariant opponent(GetClosestOpponentFielder());
      opponent.Confidence = 0.0f;
      opponent.SelectionChance = 1.0f;
      InitDesire(eForced, 1.0f, 0.0f, opponent, fvNotSet);
    }
    return;
  }
#endif

  // 2. The plays switched off for the fielder's side.
  if (gbNoAIPlay || (side == 0 && gbNoHomeAIPlay) || (side == 1 && gbNoAwayAIPlay)) {
    // Rests on the order of the enum: user control and the desires after it (finish-action,
    // one-timer, post-whistle, the receptions and wait) are left to run their time, and those
    // before it are cut short.
    const bool userOrLater =
        m_eFielderDesireState >= FIELDERDESIRE_USER_CONTROLLED && DesireTimerRunning(m_tDesireDuration);
    if (!userOrLater) InitDesire(hasPad ? FIELDERDESIRE_USER_CONTROLLED : FIELDERDESIRE_WAIT, 0.5f, 0.0f);
    return;
  }

  const eGameState state = g_pGame != nullptr ? g_pGame->m_eGameState : GS_NONE;
  if (m_sQueuedDesireParams.eDesireType != FIELDERDESIRE_NEED_DESIRE) {
    // 3. The queued desire.  It is spent once it runs, also when it was the
    // current desire already (renewed): kept, it would start again at every
    // choice and keep the plays from being asked.
    const sDesireParams queued = m_sQueuedDesireParams;
    const bool started = InitDesire(queued.eDesireType, 0.5f, queued.fDuration, queued.opt1, queued.opt2);
    // A start refused again leaves the finish-action desire current, so neither test holds and the
    // entry that InitDesire has just put back stays for the next choice.
    if (started || m_eFielderDesireState == queued.eDesireType) m_sQueuedDesireParams = sDesireParams();
  } else if (state == GS_KICKOFF) {
    // 4. The kick-off.
    InitDesire(hasPad ? FIELDERDESIRE_USER_CONTROLLED : FIELDERDESIRE_WAIT, 0.5f, 0.0f);
  } else if (state == GS_GAMEPLAY || state == GS_OVERTIME) {
    // 5. Match play.
    if (m_eActionState == ACTION_SHOOT_TO_SCORE) {
      // Nothing new during a super shot.
    } else if (hasPad) {
      // Asked for at every choice with a pad. When it is current already this renews the record
      // and the duration, and InitDesireUserControlled leaves a run in progress alone.
      InitDesire(FIELDERDESIRE_USER_CONTROLLED, 0.5f, 0.0f);
    } else if (g_bCalcDesireCheckThoughtDisabled || g_pGame->IsThoughtAllowed(mThoughtHashCalcDesire)) {
      // Reaching this branch means that g_pGame exists, since without it the state would be
      // GS_NONE. A fielder without a play starts nothing and is caught by the fallback once its
      // desire has run out.
      if (m_pCurrentPlay != nullptr) m_pCurrentPlay->CalculateNewDesire();
    } else {
      // No thought is free, so the fielder marks time and asks again at the next choice.
      InitDesire(FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP, 0.5f, 0.0f);
    }
  }

  // 6. Waiting when nothing came of those.
  const bool none = m_eFielderDesireState == FIELDERDESIRE_NEED_DESIRE || !DesireTimerRunning(m_tDesireDuration);
  // A wait for a thought has a duration of 0 and so counts as run out. The second test keeps it
  // from being replaced by a plain wait.
  if (none && m_eFielderDesireState != FIELDERDESIRE_WAIT_FOR_THOUGHT_CAP) {
#if !TZ_RELEASE
    tzPrintf("Fielder::CalculateNewDesire - no desire was calculated, falling back to Wait.\n");
#endif
    InitDesire(FIELDERDESIRE_WAIT, 0.5f, 0.0f);
  }
}

// ---- the desires that live here ----------------------------------------------------------------

void cFielder::DesireDeke(float fDeltaT) {
  if (m_eActionState != ACTION_DEKE) {
    const f32 stride = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
    // Between the two release times of a turbo stride the ball is away from the fielder, so the
    // deke is put off to a later update. Both limits are exclusive.
    const bool ballAway = m_pBall != nullptr && m_eActionState == ACTION_RUNNING_WB_TURBO &&
                          stride > g_fTurboStartBallReleasedTime && stride < g_fTurboEndBallReleasedTime;
    if (!ballAway) InitActionDeke(PAD_DEKE);
  }
  if (m_eActionState == ACTION_NEED_ACTION) m_tDesireDuration.m_uPackedTime = 0;
}

void cFielder::DesireHit(float fDeltaT) {
  // The hit itself was started by InitDesire. This only waits for the action to end, and
  // UpdateDesireState then starts a run.
  if (m_eActionState == ACTION_NEED_ACTION) m_tDesireDuration.m_uPackedTime = 0;
}

void cFielder::DesireRunToLocation(float fDeltaT) {
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, m_DesireCommonVars.v3DesiredPosition, m_DesireCommonVars.turboRequest,
                                        0.7f, 0.7f);
  // The distance is worked out here, flat and without height, only when the steering call has left
  // it uncomputed.
  if (m_fDistanceToDesiredPosition == FIELDER_DISTANCE_NOT_COMPUTED) {
    const f32 dx = m_v3DesiredPosition.x - m_v3Position.x, dy = m_v3DesiredPosition.y - m_v3Position.y;
    m_fDistanceToDesiredPosition = std::sqrt(dx * dx + dy * dy);
  }
  if (!(m_fDistanceToDesiredPosition < FIELDER_RUN_TO_LOCATION_DONE_DISTANCE)) return;
  m_tDesireDuration.m_uPackedTime = 0;
  // The first of the match's characters tells the presentation that the
  // characters it sent to their places after a goal or the game are there.
  const bool directed =
      g_pGame != nullptr && (g_pGame->m_eGameState == GS_POST_GOAL || g_pGame->m_eGameState == GS_END_GAME);
  if (directed && g_pCharacters[0] == this) GameEvents::Raise(GE_PLAYER_IN_POSITION);
}

void cFielder::DesireWaitForThoughtCap(float fDeltaT) {
  // Nothing here sets a speed or a direction; it only makes sure that the fielder has a running
  // action while it waits.
  if (!DesireIsRunningAction(m_eActionState)) StartRunning();
}

void cFielder::DesireWait(float fDeltaT) {
  // The target is the place where the fielder stands, taken anew each update, so it is asked to go
  // nowhere.
  SetDesiredSpeedAndDirectionToPosition(fDeltaT, m_v3Position, TR_FAR_DISTANCE, 1.0f, 1.0f);
}

void cFielder::SwapTeamPowerups() {
  if (m_pTeam == nullptr) return;
#if TZ_RELEASE
  m_pTeam->TogglePowerup(false);
#else
  tPowerupSlot* slots = m_pTeam->m_ePowerupList;
  const tPowerupSlot first = slots[0];
  slots[0] = slots[1];
  slots[1] = first;
  // The slots have been exchanged by now, but with both empty there is nothing to hear. Returning
  // here also keeps the turn of the up and down sounds.
  if (slots[0].type == POWER_UP_NONE && slots[1].type == POWER_UP_NONE) return;
  const Audio::eWorldSFX sound = s_bSwapSoundUpNext ? Audio::WORLDSFX_HUD_TOGGLE_UP : Audio::WORLDSFX_HUD_TOGGLE_DOWN;
  // A sink, when one is set, gets the sound in place of the world audio, with the same numbers.
  if (g_pPowerupToggleSoundSink != nullptr)
    g_pPowerupToggleSoundSink(static_cast<u32>(sound), 100.0f, -1.0f, true, 100.0f);
  else
    Audio::gWorldSFX.Play(sound, 100.0f, -1.0f, true, 100.0f);
  s_bSwapSoundUpNext = !s_bSwapSoundUpNext;
#endif
}

void cFielder::DesireFallThrough(float fDeltaT) {
  // Lets an action run out that no other desire is driving. A player with a pad can still use or
  // swap power-ups meanwhile; the sticks are not read here.
  cGlobalPad* pad = GetGlobalPad();
  if (pad != nullptr) {
    if (pad->JustPressed(PAD_USE, true)) {
      // No power-up during these three reactions or while a power-up animation is still playing.
      const bool blocked = m_eActionState == ACTION_ELECTROCUTION || m_eActionState == ACTION_STS_HIT_REACT ||
                           m_eActionState == ACTION_SQUISH_REACT || m_nPowerupAnimID >= 0;
      if (!blocked) UseTeamPowerup(nullptr);
    } else if (pad->JustPressed(PAD_TOGGLE_POWERUP, true)) {
      SwapTeamPowerups();
    }
  }
  // Nothing is left to finish once the action is over or the fielder simply runs. After a refused
  // start, which leaves the fielder running, this desire therefore lasts a single update.
  if (m_eActionState == ACTION_NEED_ACTION || DesireIsRunningAction(m_eActionState))
    m_tDesireDuration.m_uPackedTime = 0;
}

// ---- user control ------------------------------------------------------------------------------

void cFielder::InitDesireUserControlled() {
  // A run in progress is kept, so taking over a fielder does not break its stride with the ball.
  if (!DesireIsRunningAction(m_eActionState)) StartRunning();
  // Only the sidelines are avoided for a human player, so steering round other characters is left
  // to the stick.
  if (m_pAvoidance != nullptr) m_pAvoidance->m_ThingsToAvoid = AVOID_SIDELINES;
}

namespace {

// Gives a at 0 and b at 1. t is not clamped, so a value above 1 would go past b.
f32 DesireLerp(f32 a, f32 b, f32 t) { return a + (b - a) * t; }

// The meter starts charging with nothing counted.
void DesireStartMeter(ShotMeter* meter) {
  meter->m_eShotMeterState = SHOT_METER_ACTIVE;
  meter->m_fTime = 0.0f;
  meter->m_fScoreValue = 0.0f;
  meter->m_fSpeedValue = 0.0f;
  meter->m_fSTSValue = 0.0f;
}

}  // namespace

void cFielder::DesireUserControlled(float fDeltaT) {
  cGlobalPad* pad = GetGlobalPad();
  if (pad == nullptr) {
    // The pad has gone, perhaps to another fielder. Ending the desire lets the next choice find a
    // computer one.
    m_tDesireDuration.m_uPackedTime = 0;
    return;
  }

  if (g_pGame != nullptr && g_pGame->m_eGameState == GS_KICKOFF) {
    if (mbCanKickoff && m_pBall != nullptr) {
      // Starts true and is taken back only in the last branch, when no button was pressed. Any of
      // the buttons therefore spends the kick-off.
      bool taken = true;
      // Without a controller the value is -1, which can never pass the test for a deke below.
      const f32 cstick = m_pController != nullptr ? m_pController->GetCStickMovementStickMagnitude() : -1.0f;
      const f32 stick = (pad->polarAnalogLeft.r - g_fMovementDeadZone) / (1.0f - g_fMovementDeadZone);
      if (pad->JustPressed(PAD_PASS, true)) {
        const bool aim = pad->JustPressed(PAD_AIM, true);
        cPlayer* target = DoFindBestPassTarget(aim, false);
        // A side without a teammate to take it still kicks off.
        if (target != nullptr && target != this && target->IsFielderType()) InitActionPass(target, aim, true);
      } else if (pad->JustPressed(PAD_DEKE, true) || cstick > 0.0f) {
        InitActionDeke(PAD_DEKE);
      } else if (pad->JustPressed(PAD_SHOOT, true)) {
        DesireStartMeter(m_pShotMeter);
        // A kick-off shot has no time to charge, so the meter is started and given its one-timer
        // value in the same update, before the shot begins.
        m_pShotMeter->CalcOneTimerValue(this, m_pBall->mbIsPerfectPass != 0);
        InitActionShot(pad->JustPressed(PAD_AIM, true));
      } else if (pad->JustPressed(PAD_USE, true)) {
        // A power-up animation already playing blocks the use but not the kick-off: the fielder
        // starts to run in either case.
        if (m_nPowerupAnimID < 0) UseTeamPowerup(nullptr);
        StartRunning();
      } else {
        taken = false;
        // The first push cuts a wait of, say, 2 s to 0.15. Later updates leave the timer alone
        // while it runs down, and below 0.05 the fielder starts to run. A button pressed in
        // between is caught by the branches above.
        if (stick > 0.001f) {
          if (mtKickOffWaitTimer.GetSeconds() > gfKickoffTimeToAllowPassShotDirection)
            mtKickOffWaitTimer.SetSeconds(gfKickoffTimeToAllowPassShotDirection);
          if (mtKickOffWaitTimer.GetSeconds() < gfKickoffTimeToStartRunning) {
            StartRunning();
            taken = true;
          }
        }
      }
      if (taken) {
        GameEvents::Raise(GE_FIELDER_TIMED_ACTION);
        mtKickOffWaitTimer.m_uPackedTime = 0;
        // Cleared together with the timer so that the kick-off is taken only once.
        mbCanKickoff = false;
      }
    }
    // Done whether or not the kick-off was taken: the fielder gets no speed from the stick in this
    // update and keeps facing as it does.
    m_fDesiredSpeed = 0.0f;
    m_aDesiredFacingDirection = m_aActualFacingDirection;
    m_aDesiredMovementDirection = m_aActualFacingDirection;
    return;
  }

  // The power-up controls.
  if (pad->JustPressed(PAD_USE, true) && m_nPowerupAnimID < 0 &&
      !(g_pGame != nullptr && g_pGame->mbCaptainShotToScoreOn))
    UseTeamPowerup(nullptr);
  if (pad->JustPressed(PAD_TOGGLE_POWERUP, true)) SwapTeamPowerups();
  // The swap of power-ups above still works during a super shot; the steering and the button tests
  // below do not.
  if (m_eActionState == ACTION_SHOOT_TO_SCORE) return;
  if (m_eActionState == ACTION_NEED_ACTION) StartRunning();

  // Facing: the stick turned into the world by the camera, blended from the
  // facing a pad swap left while its timer runs.
  const f32 s = (pad->polarAnalogLeft.r - g_fMovementDeadZone) / (1.0f - g_fMovementDeadZone);
  if (s > 0.0f) {
    // The sum is cut to 16 bits, so the angle wraps at a full turn instead of overflowing.
    u16 facing = static_cast<u16>(cCameraManager::m_aJoystickRemap - 0x4000 + pad->polarAnalogLeft.a);
    const GameTweaks* game = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
    const f32 swapTime = game != nullptr ? game->fSwapFacingTime : 0.0f;
    if (DesireTimerRunning(m_tSwapFacingTimer) && swapTime > 0.0f) {
      // Runs from 1 just after a swap down to 0 as the timer ends. The cap covers a timer set
      // longer than the tweak.
      f32 left = m_tSwapFacingTimer.GetSeconds() / swapTime;
      if (left > 1.0f) left = 1.0f;
      // Read as a signed 16-bit value, the difference is the shorter way round. From a stick at
      // 0x1000 to an old facing of 0xF000 it is -0x2000, and with half the time left the result is
      // 0, midway across the wrap.
      const s32 apart = static_cast<s16>(static_cast<u16>(m_aSwapFacingDirection - facing));
      facing = static_cast<u16>(facing + static_cast<s32>(static_cast<f32>(apart) * left));
    }
    m_aDesiredFacingDirection = facing;
  } else {
    m_aDesiredFacingDirection = m_aActualFacingDirection;
  }
  // During a wind-up the stick turns only the facing, so the fielder can aim while moving on in
  // its old direction. The test needs the wind-up animations to stand next to each other in the
  // enum.
  const bool windingUp = m_eAnimID >= ANIM_WINDUP_WB && m_eAnimID <= ANIM_WINDUP_WB_SUPER_KICK_LEFT;
  if (!windingUp) m_aDesiredMovementDirection = m_aDesiredFacingDirection;

  // Speed.
  const FielderTweaks* tweaks = static_cast<const FielderTweaks*>(m_pTweaks);
  // Turbo is read as a pressure and not as a press, so it holds for as long as the button is down
  // far enough.
  const bool turbo = pad->GetPressure(PAD_TURBO, true) > g_fTurboButtonPressure;
  const f32 t = s > 0.0f ? s : 0.0f;
  switch (m_eActionState) {
    case ACTION_RUNNING:
      TestButtonsRunning();
      // The push is measured from the edge of the dead zone. Without turbo it leads from jogging
      // to running speed, with turbo from running to turbo speed, and a stick at rest asks for 0
      // even with turbo held.
      if (tweaks != nullptr)
        m_fDesiredSpeed = s > 0.0f ? (turbo ? DesireLerp(tweaks->fRunningSpeed, tweaks->fRunningTurboSpeed, t)
                                            : DesireLerp(tweaks->fJoggingSpeed, tweaks->fRunningSpeed, t))
                                   : 0.0f;
      // Only for a ball that nobody owns, and only after the stick's facing and speed have been
      // set for this update.
      if (g_pBall != nullptr && g_pBall->GetOwner() == nullptr) DoPositioningInterceptBall();
      break;
    case ACTION_RUNNING_WB:
      TestButtonsRunningWB(fDeltaT);
      if (tweaks != nullptr)
        m_fDesiredSpeed = s > 0.0f ? (turbo ? DesireLerp(tweaks->fRunningWBSpeed, tweaks->fRunningWBTurboSpeedLevel1, t)
                                            : DesireLerp(tweaks->fJoggingSpeed, tweaks->fRunningWBSpeed, t))
                                   : 0.0f;
      break;
    case ACTION_RUNNING_WB_TURBO: {
      const f32 stride = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
      const bool ballAway = stride > g_fTurboStartBallReleasedTime && stride < g_fTurboEndBallReleasedTime;
      // With the ball away a press cannot act yet, so it is only remembered; a later press
      // replaces it. TestQueuedActions plays it back once the stride is outside the release
      // window.
      if (ballAway && m_pBall != nullptr) {
        if (pad->JustPressed(PAD_PASS, true)) {
          m_eLastPadAction = PAD_PASS;
        } else if (pad->JustPressed(PAD_SHOOT, true)) {
          m_eLastPadAction = PAD_SHOOT;
          // The meter starts at the press and not at the replay, so the wait for the ball counts
          // towards the charge.
          DesireStartMeter(m_pShotMeter);
        } else if (pad->JustPressed(PAD_DEKE, true)) {
          m_eLastPadAction = PAD_DEKE;
        }
        // Tested after the buttons, so a stick push in the same update replaces the button just
        // remembered.
        if (m_pController != nullptr && m_pController->GetCStickMovementStickMagnitude() > 0.0f) {
          // The signed difference gives the side: a stick at 0x3000 with a facing of 0x2000 gives
          // +0x1000 and a deke to the left. Straight ahead, a difference of 0, counts as left too.
          const s16 side =
              static_cast<s16>(static_cast<u16>(m_pController->GetCStickMovementStickDirection() - m_aActualFacingDirection));
          m_eLastPadAction = side >= 0 ? PAD_DEKE_LEFT : PAD_DEKE_RIGHT;
        }
      } else if (!ballAway && !TestQueuedActions()) {
        // Reached only with the ball back and no press to replay, so one update cannot start both
        // a remembered action and a new one.
        TestButtonsRunningWB(fDeltaT);
        // Read after the button test, so a shot pressed in this very update already ends the turbo
        // run.
        const eShotMeterState meter = m_pShotMeter->m_eShotMeterState;
        if (meter == SHOT_METER_ACTIVE || meter == SHOT_METER_STS_ACTIVE || meter == SHOT_METER_STS_TRANSISTION) {
          // Charging a shot drops out of turbo.
          if (tweaks != nullptr) m_fActualSpeed = tweaks->fRunningWBSpeed;
          // The old action is cleaned up while m_eActionState still names it. The steps that
          // follow are the same as for a remembered shot in TestQueuedActions.
          CleanUpAction();
          m_eActionState = ACTION_RUNNING_WB;
          mActionRunningWBVars.bWaitForAnimToFinish = false;
          mActionRunningVars.eLastStrafeDirection = STRAFE_IDLE;
          m_aActualMovementDirection = m_aActualFacingDirection;
        }
      }
      break;
    }
    default: break;
  }

  // The steering target a quarter second along the desired movement.
  const f32 along = 0.25f * m_fDesiredSpeed;
  // A speed of 8 puts the target 2 units ahead of the fielder. With no speed it lies on the
  // fielder itself.
  m_v3DesiredPosition.x = m_v3Position.x + along * tzCos(m_aDesiredMovementDirection);
  m_v3DesiredPosition.y = m_v3Position.y + along * tzSin(m_aDesiredMovementDirection);
  m_v3DesiredPosition.z = m_v3Position.z;
  // Comes last, when the facing, the movement direction and the speed of this update are all set.
  ShouldIStrafe();
}
