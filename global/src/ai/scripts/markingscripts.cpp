// The hit target, marking and strafing decisions.
#include "global/src/ai/scripts/markingscripts.h"

#include <cstdint>

#include "global/src/ai/ball.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/scriptlanguage.h"

// A fuzzy IF whose recorded label is given.
#define IF_LABELLED_AS_MS(label, condition) FZ_IF_(label, (condition), __COUNTER__)

namespace {

// A question whose recorded label is given.
#define MS_ASK_LABELLED(label, subject, Q) FZ_ASK_(label, subject, Q, false)

// Turns a function's address into the number that stands for its decision in the cache key. Where
// pointers are 64 bits wide, only the low 32 are kept.
template <typename Function>
u32 MsCacheNumberOf(Function* function) {
  return static_cast<u32>(reinterpret_cast<std::uintptr_t>(function));
}

// A cached decision (see the shooting decisions): outside an update nothing
// is kept.
template <typename Script>
FuzzyVariant MsCachedDecision(u32 number, const FuzzyVariant& argument, ::FuzzyScript::Frame& frame, Script script) {
  // A null cache skips both the lookup and the store, so the script then runs on each call.
  ScriptQuestionCache* cache = g_pScriptCurrentTeam != nullptr ? ScriptQuestionCache::s_pInstance : nullptr;
  const ScriptQuestionKey key = FuzzyScriptCacheKey(number, argument);
  FuzzyVariant stored;
  if (cache != nullptr && cache->Lookup(key, stored)) {
    // On a hit the frame is filled as if the script had run, so both paths can end in the same
    // Finish call.
    frame.m_Result = stored;
    frame.m_fBestConfidence = stored.Confidence;
  } else {
    script();
  }
  const FuzzyVariant result = frame.Finish();
  if (cache != nullptr) cache->AddToCache(key, result);
  return result;
}

#if !TZ_RELEASE
// ReceivingPass is asked before BallOwner.
f32 MsBallOwnerOrReceiving(cFielder* opponent) {
  // Separate statements fix the order of the questions; as arguments of one call, C++ would leave
  // that order open.
  const f32 receiving = Is(opponent, ReceivingPass);
  const f32 owner = Is(opponent, BallOwner);
  return ORF(owner, receiving);
}
#endif

}  // namespace

// Weighs each fielder of the other team who is neither invincible nor down, without stopping at
// the first that fits. The answer is cached for each TheFielder.
FuzzyVariant Fuzzy::GetBestHitTarget(cFielder* TheFielder) {
  FUZZY_VALUE_FUNCTION("GetBestHitTarget(cFielder* TheFielder)");
  return MsCachedDecision(MsCacheNumberOf(&Fuzzy::GetBestHitTarget), FuzzyVariant(TheFielder), fzRun_, [&]() {
    const cTeam* other = g_pScriptOtherTeam;
    // Leaves only the lambda: MsCachedDecision still finishes the frame and returns its result.
    if (other == nullptr) return;
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      cFielder* theOpponent = other->GetFielder(i);
#if TZ_RELEASE
      const f32 notInvincible = IsNot(theOpponent, Invincible);
      const f32 notDown = IsNot(theOpponent, FallenDown);
      IF_LABELLED_AS_MS("ANDF(IsNot(theOpponent, Invincible), IsNot(theOpponent, FallenDown))", ANDF(notInvincible, notDown)) {
        // Asked in the reverse of the order in which the label and ORF list them.
        const f32 chasing = Is(theOpponent, ChasingBall);
        const f32 receiving = Is(theOpponent, ReceivingPass);
        const f32 owner = Is(theOpponent, BallOwner);
        IF_LABELLED_AS_MS("ORF(Is(theOpponent, BallOwner), Is(theOpponent, ReceivingPass), Is(theOpponent, ChasingBall))",
                          ORF(owner, receiving, chasing)) {
          // An opponent involved with the ball only has to be not far away. The others, in the
          // ELSE branch, are judged on nearness and facing, with nearness weighing twice as much.
          IF(IsNot2(TheFielder, FarTo, theOpponent)) {
            SETRETURNVALUE(theOpponent);
          } ENDIF
        } ELSE {
          IF(WSUM( Is2(TheFielder, NearTo, theOpponent), 0.6f, Is2(TheFielder, Facing, theOpponent), 0.3f)) {
            SETRETURNVALUE(theOpponent);
          } ENDIF
        } ENDIF
      } ENDIF
#else
      const f32 notInvincible = IsNot(theOpponent, Invincible);
      const f32 notDown = IsNot(theOpponent, FallenDown);
      IF_LABELLED_AS_MS("ANDF(IsNot(theOpponent, FallenDown), IsNot(theOpponent, Invincible))", ANDF(notDown, notInvincible)) {
        // Asked last to first, as the weighted sum's operands were written.
        const f32 ownerOrReceiving = MsBallOwnerOrReceiving(theOpponent);
        const f32 facing = AmI2(Facing, theOpponent);
        const f32 near = Is2(TheFielder, NearTo, theOpponent);
        // The weights add up to 1.0. Near 1.0, facing 0.4 and no part in the ball give 0.60 + 0.10
        // + 0 = 0.70.
        IF_LABELLED_AS_MS("WSUM( Is2(TheFielder, NearTo, theOpponent), 0.60f, AmI2(Facing, theOpponent), 0.25f, ORF( Is( theOpponent, BallOwner ), Is( theOpponent, ReceivingPass )), 0.15f )",
                          WSUM( near, 0.60f, facing, 0.25f, ownerOrReceiving, 0.15f )) {
          SETRETURNVALUE(theOpponent);
        } ENDIF
      } ENDIF
#endif
    }
  });
}

// Says yes only to a fielder not yet marking the ball owner, and only when the present marker is
// incapacitated or upfield of that owner. Other cases answer 0.
FuzzyVariant Fuzzy::ShouldIMarkBallOwner(cFielder* TheFielder) {
  (void)TheFielder;
  FUZZY_VALUE_FUNCTION("ShouldIMarkBallOwner(cFielder* TheFielder)");
  IF(AmINot2(Marking, BALL_OWNER)) {
    cFielder* marker = MarkerOf(BALL_OWNER);
    const f32 upfield = Is2(marker, UpfieldFrom, BALL_OWNER);
    const f32 incapacitated = Is(marker, Incapacitated);
    IF_LABELLED_AS_MS("ORF( Is(MarkerOf(BALL_OWNER), Incapacitated), Is2(MarkerOf(BALL_OWNER), UpfieldFrom, BALL_OWNER))",
                      ORF(incapacitated, upfield)) {
      // A graded answer, not a flat 1.0.
      SETRETURNVALUE(CurrentConfidence);
    } ELSE {
      SETRETURNVALUE(0.0f);
    } ENDIF
  } ELSE {
    SETRETURNVALUE(0.0f);
  } ENDIF
  FUZZY_RETURN;
}

// Passes on the confidence of one question, whether the fielder stands between his own net and his
// mark, with no threshold applied.
FuzzyVariant Fuzzy::ShouldIStrafeMark(cFielder* TheFielder) {
  FUZZY_VALUE_FUNCTION("ShouldIStrafeMark(cFielder* TheFielder)");
  cFielder* mark = MarkOf(TheFielder);
  fzRun_.ReturnPoint("Is2(TheFielder, InBetweenMyNetAnd, MarkOf(TheFielder))",
                     FuzzyVariant(FZ_ASK2_("IsFielder InBetweenMyNetAnd", TheFielder, InBetweenMyNetAnd, mark, false)));
  FUZZY_RETURN;
}

// The tests run in order and the first that holds decides, so the team's stance matters only when
// no earlier case applied.
FuzzyVariant Fuzzy::ShouldIStrafeBall(cFielder* TheFielder) {
  FUZZY_VALUE_FUNCTION("ShouldIStrafeBall(cFielder* TheFielder)");
  // Leaves without setting a value. Comparing with 0.0f makes any confidence above none count in
  // full.
  if (Is(TheFielder, StrategicBallOwner) != 0.0f) FUZZY_RETURN;
  if (IsMyGoalie(BallOwner) != 0.0f || IsOtherGoalie(BallOwner) != 0.0f) {
    SETRETURNVALUE(1.0f);
    FUZZY_RETURN;
  }
  // The null test must stay ahead of the m_fDesiredSpeed read. A user-controlled fielder never
  // takes this slow-speed exit.
  if (Is(TheFielder, UserControlled) == 0.0f && TheFielder != nullptr && TheFielder->m_fDesiredSpeed < g_fStrafeBallSlowSpeed) {
    SETRETURNVALUE(1.0f);
    FUZZY_RETURN;
  }
  cTeam* team = TheFielder != nullptr ? TheFielder->m_pTeam : nullptr;
  if (Is(team, Defensive) != 0.0f) {
    const f32 notFar = IsNot(TheFielder, FarToMyNet);
    const f32 between = Is2(TheFielder, InBetweenMyNetAnd, BALL);
    // Equal halves: between 0.8 and notFar 0.4 give 0.6.
    fzRun_.ReturnPoint("WSUM( Is2(TheFielder, InBetweenMyNetAnd, BALL), 0.5f, IsNot(TheFielder, FarToMyNet), 0.5f)",
                       FuzzyVariant(WSUM( between, 0.5f, notFar, 0.5f)));
  } else if (Is(team, Offensive) != 0.0f) {
    fzRun_.ReturnPoint("IsNot(TheFielder, FarToTheirNet)", FuzzyVariant(IsNot(TheFielder, FarToTheirNet)));
  } else {
    // With neither stance, nearness to the ball decides, where an attacking team looks at the
    // other net.
    fzRun_.ReturnPoint("IsNot(TheFielder, FarToBall)", FuzzyVariant(IsNot(TheFielder, FarToBall)));
  }
  FUZZY_RETURN;
}
