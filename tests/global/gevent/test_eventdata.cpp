// The payload classes' tags, the reading of a payload by a handler and the
// raising of events.  Built for both programs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"

namespace {

// Both texts are searched for in what Dispatch captured, so they have to match the printed message
// to the letter, line end included.
constexpr const char* kNoDataMessage = "Error: Trying to get event data on event with none!\n";
constexpr const char* kWrongDataMessage = "Error: GetData() failed! Data types do not match!\n";

// ---- tags ---------------------------------------------------------------------------------

struct TagCase {
  const char* name;
  // The value compiled into this program. The two fields after it say what it must be in each of
  // the programs, and only one of them is compared in a given build.
  s32 tag;
  s32 dev;
  s32 release;
};

// Name and tag both come from the same T, so a row cannot show one class in a failure and test
// another.
#define TAG(T, dev, release) {#T, T::ID, dev, release}
// The three rows at the end are compiled for the release program only. Their development column
// repeats the number and is never compared.
const TagCase kTags[] = {
    TAG(CollisionPlayerPlayerData, 81, 84),
    TAG(CollisionChainPlayerData, 92, 95),
    TAG(CollisionGorathPlayerData, 101, 104),
    TAG(CollisionPlayerWallData, 110, 113),
    TAG(CollisionBallWallData, 120, 123),
    TAG(CollisionPowerupGroundData, 133, 136),
    TAG(CollisionBallGroundData, 143, 146),
    TAG(CollisionPowerupWallData, 155, 158),
    TAG(CollisionPlayerBallData, 165, 168),
    TAG(CollisionPlayerShootToScoreBallData, 181, 184),
    TAG(CollisionPlayerShellData, 190, 205),
    TAG(CollisionPlayerFreezeData, 201, 216),
    TAG(CollisionPlayerBananaData, 210, 225),
    TAG(CollisionBlastikData, 221, 236),
    TAG(CollisionExplosionFragmentPlayerData, 234, 249),
    TAG(CollisionPowerupStatsData, 244, 259),
    TAG(CollisionBallGoalpostData, 254, 269),
    TAG(BallNetmeshEventData, 264, 279),
    TAG(ReceiveBallData, 273, 288),
    TAG(PassBallData, 289, 304),
    TAG(GoalieSaveData, 300, 315),
    TAG(ShotAtGoalData, 311, 326),
    TAG(PenaltyData, 319, 334),
    TAG(PowerupData, 329, 344),
    TAG(CharacterDirectionData, 354, 369),
    TAG(GoalScoredData, 375, 391),
    TAG(PlayerAttackData, 389, 405),
    TAG(NISData, 399, 415),
#if TZ_RELEASE
    TAG(CollisionBallShellData, 193, 193),
    TAG(PowerupUsedEventData, 427, 427),
    TAG(PowerupHitPlayerEventData, 437, 437),
#endif
};
#undef TAG

TEST(EventPayloadTags, EachClassHasItsOwnTagInThisProgram) {
  // The set starts with the tag for no data, so a class that took that value would fail like any
  // other duplicate. Two classes with one tag could not be told apart through GetID.
  std::set<s32> seen = {EVENT_NO_DATA_ID};
  for (const TagCase& c : kTags) {
    EXPECT_EQ(c.tag, TZ_RELEASE ? c.release : c.dev) << c.name;
    EXPECT_TRUE(seen.insert(c.tag).second) << c.name << " shares its tag " << c.tag;
  }
  EXPECT_EQ(EventData().GetID(), EVENT_NO_DATA_ID);
}

TEST(EventPayloadTags, TheTagIsReadThroughTheBase) {
  GoalScoredData goal;
  CharacterDirectionData direction;
  // A handler meets a payload through its base, so the answer has to depend on the object and not
  // on the pointer's type. Otherwise both would report the tag for no data.
  const EventData* asBase[] = {&goal, &direction};
  EXPECT_EQ(asBase[0]->GetID(), GoalScoredData::ID);
  EXPECT_EQ(asBase[1]->GetID(), CharacterDirectionData::ID);
}

// ---- reading and raising -------------------------------------------------------------------

// A handler that expects a goal, as the game's handlers read one.
struct GoalReader {
  std::vector<GoalScoredData> goals;
  // Counts the calls in which GetData gave null, which shows that the handler ran even when it
  // took no goal.
  int ignored = 0;
};

void ReadGoal(Event* event, void* param) {
  GoalReader* reader = static_cast<GoalReader*>(param);
  GoalScoredData* goal = event->GetData<GoalScoredData>();
  // Null comes back both for an event without payload and for one of another class. The handler
  // cannot tell them apart here; only the report does.
  if (goal == nullptr) {
    ++reader->ignored;
    return;
  }
  // The payload is copied by value, so a test can look at it after the dispatch without holding a
  // pointer into the event.
  reader->goals.push_back(*goal);
}

// Raises a goal with its payload and a plain kick-off, expecting both to be
// refused; returns what the refusals reported.
std::string RaiseBothKindsRefused() {
  // The two forms refuse differently, a null pointer with a payload and false without one. Both
  // run inside one capture, so the returned text covers both.
  testing::internal::CaptureStderr();
  GoalScoredData* goal = GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED);
  const bool plain = GameEvents::Raise(GE_KICKOFF);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(goal, nullptr);
  EXPECT_FALSE(plain);
  return report;
}

class GameEventTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_Manager = EventManager::Create(EVENT_POOL_COUNT, EVENT_CONSOLE_RECORD_SIZE);
    // The manager keeps the address of m_Reader and hands it back as the handler's param. The
    // match logic mask is enough here, since a goal goes to all groups.
    m_Manager->AddEventHandler(ReadGoal, &m_Reader, GE_HANDLER_MATCH_LOGIC);
  }
  // This also has to leave g_pEventManager null, because the last test below asserts it and
  // normally runs after these in the same process.
  void TearDown() override { delete m_Manager; }

  // Dispatches and returns what the report channel printed meanwhile.
  std::string Dispatch() {
    testing::internal::CaptureStderr();
    m_Manager->DispatchEvents();
    return testing::internal::GetCapturedStderr();
  }

  EventManager* m_Manager = nullptr;
  GoalReader m_Reader;
};

TEST_F(GameEventTest, AGoalArrivesWithItsPayload) {
  // These addresses are never followed, only compared, so any two different values other than null
  // will do.
  cPlayer* scorer = reinterpret_cast<cPlayer*>(0x1000);
  cPlayer* lastAway = reinterpret_cast<cPlayer*>(0x2000);
  GoalScoredData* goal = GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->GetID(), TZ_RELEASE ? 391 : 375);
  // The payload starts with every field zero.
  EXPECT_EQ(goal->pScorer, nullptr);
  EXPECT_EQ(goal->pLastTouch[1], nullptr);
  // The event is already queued when Raise returns, and nothing is delivered before
  // DispatchEvents. The fields can therefore be filled in after the raise, but must be set before
  // the dispatch.
  goal->uTeamIndex = 1;
  goal->uNumGoalsScored = 2;
  goal->uGoalType = 6;
  goal->v3ShotPosition = {{{4.0f, -2.5f, 0.5f}}};
  goal->pScorer = scorer;
  goal->pLastTouch[1] = lastAway;

  const std::string report = Dispatch();
  ASSERT_EQ(m_Reader.goals.size(), 1u) << report;
  const GoalScoredData& heard = m_Reader.goals[0];
  EXPECT_EQ(heard.uTeamIndex, 1);
  EXPECT_EQ(heard.uNumGoalsScored, 2);
  EXPECT_EQ(heard.uGoalType, 6);
  EXPECT_EQ(heard.v3ShotPosition.y, -2.5f);
  EXPECT_EQ(heard.pScorer, scorer);
  // Fields that were not written arrive as null, so a handler can rely on the zeroed start.
  EXPECT_EQ(heard.pAssister, nullptr);
  EXPECT_EQ(heard.pLastTouch[0], nullptr);
  EXPECT_EQ(heard.pLastTouch[1], lastAway);
  EXPECT_EQ(m_Reader.ignored, 0);
  EXPECT_EQ(report, "");
}

TEST_F(GameEventTest, APayloadOfAnotherClassOrNoneIsReportedAndIgnored) {
  struct ReadCase {
    const char* what;
    void (*raise)();
    const char* message;
  };
  // Every case raises the goal's number, so ReadGoal is called each time and only the payload
  // differs. The number of an event does not guarantee the class of its data.
  const ReadCase cases[] = {
      {"a pass read as a goal", [] { ASSERT_NE(GameEvents::Raise<PassBallData>(GE_GOAL_SCORED), nullptr); },
       kWrongDataMessage},
      {"a cut scene read as a goal", [] { ASSERT_NE(GameEvents::Raise<NISData>(GE_GOAL_SCORED), nullptr); },
       kWrongDataMessage},
      {"an event without payload", [] { ASSERT_TRUE(GameEvents::Raise(GE_GOAL_SCORED)); }, kNoDataMessage},
  };
  for (const ReadCase& c : cases) {
    // Assigns into the same object and does not replace it, because the manager still holds its
    // address.
    m_Reader = GoalReader{};
    c.raise();
    const std::string report = Dispatch();
    EXPECT_TRUE(m_Reader.goals.empty()) << c.what;
    EXPECT_EQ(m_Reader.ignored, 1) << c.what;
    EXPECT_NE(report.find(c.message), std::string::npos) << c.what << ": " << report;
  }
}

TEST_F(GameEventTest, ARefusedRaiseGivesNoPayloadAndSaysWhy) {
  // Nothing is dispatched in between, so these raises use up every event in the pool and the next
  // one must fail.
  for (u32 i = 0; i < EVENT_POOL_COUNT; ++i) ASSERT_TRUE(GameEvents::Raise(GE_KICKOFF)) << i;
  const std::string report = RaiseBothKindsRefused();
  EXPECT_NE(report.find("There are no more free events in the free event list!"), std::string::npos) << report;
  EXPECT_NE(report.find("event " + std::to_string(GE_GOAL_SCORED) + " lost"), std::string::npos) << report;

  // The next frame has room again.
  Dispatch();
  // The dispatch gave the queued events back to the pool, so a raise succeeds again.
  EXPECT_NE(GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED), nullptr);
}

TEST(GameEventsWithoutManager, ARaiseBeforeStartUpIsRefusedLoudly) {
  ASSERT_EQ(g_pEventManager, nullptr);
  const std::string report = RaiseBothKindsRefused();
  // The text is built at run time because the goal's number differs: 4 in the development program
  // and 5 in the release program.
  const std::string expected = "Game events: event " + std::to_string(GE_GOAL_SCORED) +
                               " lost: raised before the event manager exists\n";
  EXPECT_NE(report.find(expected), std::string::npos) << report;
}

}  // namespace
