// The event manager: pool, posting, routing by destination masks and dispatch.
#include "engine/global/src/eventman/eventman.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/math/vector.h"

namespace {

// Declared but never defined here, since the tests only store and compare pointers to it.
class cPlayer;

// The game's largest payload on this host: the goal.
class GoalScoredData : public EventData {
public:
  // The ID marks the payload's class, and a handler asking for a class with another ID gets null.
  // It is unrelated to the event number, which decides who hears the event.
  static constexpr s32 ID = 375;
  s32 GetID() const override { return ID; }

  u8 uTeamIndex;
  u8 uNumGoalsScored;
  u16 uGoalType;
  tzVector3 v3ShotPosition;
  cPlayer* pScorer;
  cPlayer* pAssister;
  cPlayer* pLastTouch[2];
};
// Checked at compile time, so a payload that outgrows the pool's record stops the build instead of
// overrunning the next record.
static_assert(EventManager::PayloadFits<GoalScoredData>());

class NISData : public EventData {
public:
  static constexpr s32 ID = 399;
  s32 GetID() const override { return ID; }
  // Plain pointers need no destructor, so this payload passes where the std::string of OwningData
  // does not.
  const char* Type;
  const char* Param;
};
static_assert(EventManager::PayloadFits<NISData>());

// What the check must refuse.
class TooBigData : public EventData {
public:
  static constexpr s32 ID = 1;
  s32 GetID() const override { return ID; }
  // Thirteen pointers take 104 bytes on a 64-bit host, before the virtual table pointer is added,
  // which is more than a record has room for.
  void* words[13];
};
// Small enough to fit, so it can only be refused for not deriving from EventData.
struct NotAPayload {
  int value;
};
class OverAlignedData : public EventData {
public:
  // The size would fit, but the 16-byte alignment is stricter than a payload's place in the record
  // provides.
  alignas(16) float v[4];
};
class OwningData : public EventData {
public:
  // A string has a destructor that must run to free its memory, and a payload that needs one is
  // refused.
  std::string text;
};
static_assert(!EventManager::PayloadFits<TooBigData>());
static_assert(!EventManager::PayloadFits<NotAPayload>());
static_assert(!EventManager::PayloadFits<OverAlignedData>());
static_assert(!EventManager::PayloadFits<OwningData>());

// Event numbers are indexes into the destination table, so both must stay below its 86 entries to
// be delivered.
constexpr u32 kGoal = 4;
constexpr u32 kCutScene = 68;

// One handler's view: which events it heard, under its name.
struct Heard {
  // All handlers of a test write to the same log, so it shows the order between handlers as well
  // as what each one heard.
  std::vector<std::string>* log;
  std::string name;
};

void LogEvent(Event* event, void* param) {
  Heard* heard = static_cast<Heard*>(param);
  heard->log->push_back(heard->name + ":" + std::to_string(event->m_uEventID));
}

class EventManagerTest : public ::testing::Test {
protected:
  void SetUp() override { m_Manager = EventManager::Create(EVENT_POOL_COUNT, EVENT_CONSOLE_RECORD_SIZE); }
  void TearDown() override { delete m_Manager; }

  EventHandler* Listen(const std::string& name, u32 mask) {
    // Each Heard is allocated on its own because the manager keeps its raw address. Stored by
    // value, it would move when the vector grew and leave the handler with a dangling pointer.
    m_Heard.push_back(std::make_unique<Heard>(Heard{&m_Log, name}));
    return m_Manager->AddEventHandler(LogEvent, m_Heard.back().get(), mask);
  }
  // Asks for the smallest record, the header and a bare EventData, and constructs no payload, so
  // GetData on such an event gives null.
  Event* Post(u32 id) { return m_Manager->CreateValidEvent(id, EVENT_PAYLOAD_OFFSET + sizeof(EventData)); }

  EventManager* m_Manager = nullptr;
  std::vector<std::string> m_Log;
  std::vector<std::unique_ptr<Heard>> m_Heard;
};

// An empty list is null and a filled one is a closed ring, so the walk ends on returning to the
// head. A ring whose links never lead back there would loop forever.
int CountRing(Event* head) {
  if (head == nullptr) return 0;
  int n = 1;
  for (Event* e = head->next; e != head; e = e->next) ++n;
  return n;
}

// ---- start-up ------------------------------------------------------------------------

TEST_F(EventManagerTest, CreateMakesThePoolAndTheGamesTable) {
  EXPECT_EQ(g_pEventManager, m_Manager);
  EXPECT_EQ(m_Manager->m_uEventCount, 128u);
  // The console's 64 bytes are a floor: this host's records are larger.
  EXPECT_EQ(m_Manager->m_uEventSize, EVENT_RECORD_SIZE);
  EXPECT_EQ(CountRing(m_Manager->m_freeEventList), 128);
  // The free ring runs in address order, each record with an empty header.
  Event* e = m_Manager->m_freeEventList->next;
  // The list pointer names the last record of the ring, so the walk begins at its next, which is
  // the lowest address in the block.
  for (u32 i = 0; i < 128; ++i, e = e->next) {
    ASSERT_EQ(reinterpret_cast<u8*>(e), m_Manager->m_pEventMemoryBlock + i * EVENT_RECORD_SIZE);
    EXPECT_EQ(e->m_nReferenceCount, 0);
    // Calling GetID here works only because each free record already holds a constructed
    // EventData, whose ID means no payload.
    EXPECT_EQ(e->GetPayload()->GetID(), EVENT_NO_DATA_ID);
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m_Manager->m_pEventMemoryBlock) % EVENT_ALIGNMENT, 0u);
  // The game's table has 86 numbers; the goal goes to every group (the
  // game's own tests check every entry).
  ASSERT_EQ(m_Manager->m_uEventDestinationCount, 86u);
  EXPECT_EQ(m_Manager->m_pEventDestinationArray[kGoal], EVENT_ALL_GROUPS);
}

TEST_F(EventManagerTest, ThePayloadStartsWhereRecordSizeSaysItDoes) {
  Event* e = m_Manager->CreateValidEvent(kGoal, EventManager::RecordSize<GoalScoredData>());
  ASSERT_NE(e, nullptr);
  // RecordSize counts from this offset. If the member lay further in, a payload could pass the
  // size check and still run past the end of its record.
  EXPECT_EQ(reinterpret_cast<u8*>(&e->m_data) - reinterpret_cast<u8*>(e), static_cast<long>(EVENT_PAYLOAD_OFFSET));
  EXPECT_LE(EventManager::RecordSize<GoalScoredData>(), m_Manager->m_uEventSize);
}

TEST_F(EventManagerTest, DestroyingTheManagerClearsTheGlobal) {
  // Gives the destructor a registered handler to deal with, not just an empty list.
  Listen("a", 1);
  delete m_Manager;
  EXPECT_EQ(g_pEventManager, nullptr);
  // The new manager goes into the member because TearDown deletes whatever is there, and the old
  // pointer would be freed twice.
  m_Manager = EventManager::Create(4, EVENT_CONSOLE_RECORD_SIZE);
  EXPECT_EQ(CountRing(m_Manager->m_freeEventList), 4);
}

// ---- routing ---------------------------------------------------------------------------

struct RouteCase {
  u32 destinations;
  u32 handlerMask;
  bool heard;
};

TEST_F(EventManagerTest, HandlersHearEventsWhoseDestinationsShareABit) {
  // A handler hears an event when the two masks share a bit: 0x17 & 2 is 2, while 0x16 & 1 is 0.
  // Destinations of 0 share nothing, even with a handler in all groups.
  const RouteCase cases[] = {
      {0x17, 2, true},           {0x1, 2, false},          {0x16, 0x10, true}, {0x16, 1, false},
      {0x1, EVENT_ALL_GROUPS, true}, {0x17, EVENT_ALL_GROUPS, true}, {0, EVENT_ALL_GROUPS, false},
  };
  for (const RouteCase& c : cases) {
    m_Log.clear();
    EventHandler* h = Listen("h", c.handlerMask);
    m_Manager->m_pEventDestinationArray[kGoal] = c.destinations;
    ASSERT_NE(Post(kGoal), nullptr);
    m_Manager->DispatchEvents();
    EXPECT_EQ(m_Log.size(), c.heard ? 1u : 0u) << std::hex << c.destinations << " " << c.handlerMask;
    // Removed so that the next case counts its own handler alone.
    m_Manager->RemoveEventHandler(h);
  }
}

TEST_F(EventManagerTest, HandlersHearEachEventInRegistrationOrder) {
  Listen("a", 1);
  Listen("b", EVENT_ALL_GROUPS);
  Listen("c", 2);
  // The mask 0x3 reaches a through bit 1 and c through bit 2. Event 6 keeps the game's own entry,
  // which has to cover both bits for the expected log to hold.
  m_Manager->m_pEventDestinationArray[5] = 0x3;
  Post(5);
  Post(6);
  m_Manager->DispatchEvents();
  const std::vector<std::string> expected = {"a:5", "b:5", "c:5", "a:6", "b:6", "c:6"};
  EXPECT_EQ(m_Log, expected);
}

TEST_F(EventManagerTest, ARemovedHandlerHearsNothingMore) {
  Listen("a", 1);
  // The middle handler is the one removed, so the list must join its two neighbours for c to be
  // reached.
  EventHandler* b = Listen("b", 1);
  Listen("c", 1);
  m_Manager->RemoveEventHandler(b);
  Post(7);
  m_Manager->DispatchEvents();
  EXPECT_EQ(m_Log, (std::vector<std::string>{"a:7", "c:7"}));
}

TEST_F(EventManagerTest, AnEventNumberOutsideTheTableGoesToNoOneWithAMessage) {
  Listen("a", EVENT_ALL_GROUPS);
  // With 86 entries, 85 is the last valid number and 86 the first beyond. The largest u32 would be
  // -1 if read as signed and would slip under an upper limit.
  Post(85);
  Post(86);
  Post(0xFFFFFFFFu);
  // Capture starts after the posts, so the messages found must come from dispatch: a bad number is
  // accepted when posted and reported only on delivery.
  testing::internal::CaptureStderr();
  m_Manager->DispatchEvents();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(m_Log, (std::vector<std::string>{"a:85"}));
  EXPECT_NE(report.find("event 86 delivered to no one"), std::string::npos) << report;
  EXPECT_NE(report.find("event 4294967295 delivered to no one"), std::string::npos) << report;
  // Events that reach no one still give their records back, or every bad number would shrink the
  // pool.
  EXPECT_EQ(CountRing(m_Manager->m_freeEventList), 128);
}

// ---- dispatch timing ---------------------------------------------------------------------

struct Reposter {
  EventManager* manager;
  std::vector<std::string>* log;
};

void RepostOnce(Event* event, void* param) {
  Reposter* r = static_cast<Reposter*>(param);
  r->log->push_back("heard " + std::to_string(event->m_uEventID));
  // Only event 10 posts another. If 11 did so too, each dispatch would leave a new event for the
  // next.
  if (event->m_uEventID == 10) r->manager->CreateValidEvent(11, EVENT_PAYLOAD_OFFSET + sizeof(EventData));
}

TEST_F(EventManagerTest, AnEventRaisedDuringDispatchIsDeliveredFirstInTheNextOne) {
  Reposter r{m_Manager, &m_Log};
  m_Manager->AddEventHandler(RepostOnce, &r, 1);
  Post(10);
  m_Manager->DispatchEvents();
  EXPECT_EQ(m_Log, (std::vector<std::string>{"heard 10"}));
  // Events raised by a handler wait in a list of their own and join the posted list when the
  // dispatch ends. That keeps the running dispatch finite and puts 11 ahead of 12, which is posted
  // later.
  EXPECT_EQ(m_Manager->m_postedFromHandlerEventList, nullptr);
  EXPECT_EQ(CountRing(m_Manager->m_postedEventList), 1);
  Post(12);  // posted in the next frame, after the handler's event
  m_Manager->DispatchEvents();
  EXPECT_EQ(m_Log, (std::vector<std::string>{"heard 10", "heard 11", "heard 12"}));
}

struct Adder {
  EventManager* manager;
  Heard* late;
  bool added = false;
};

void AddAnother(Event* event, void* param) {
  Adder* a = static_cast<Adder*>(param);
  // Without this guard every later event would register the same handler again and log it several
  // times.
  if (a->added) return;
  a->added = true;
  a->manager->AddEventHandler(LogEvent, a->late, 1);
}

TEST_F(EventManagerTest, AHandlerAddedDuringDispatchHearsTheCurrentEvent) {
  Heard late{&m_Log, "late"};
  Adder adder{m_Manager, &late};
  m_Manager->AddEventHandler(AddAnother, &adder, 1);
  Post(20);
  m_Manager->DispatchEvents();
  // The new handler goes behind the one now running, and dispatch follows the live list, so it is
  // reached for the same event. AddAnother logs nothing itself, which leaves one entry.
  EXPECT_EQ(m_Log, (std::vector<std::string>{"late:20"}));
}

TEST_F(EventManagerTest, AHeldEventIsLockedNotFreed) {
  Event* e = Post(3);
  // A count above zero marks the event as still in use, so dispatch moves it to the locked list
  // and the free ring stays one short at 127.
  e->m_nReferenceCount = 1;
  m_Manager->DispatchEvents();
  EXPECT_EQ(m_Manager->m_lockedEventList, e);
  EXPECT_EQ(CountRing(m_Manager->m_freeEventList), 127);
}

// ---- refusals -----------------------------------------------------------------------------

TEST_F(EventManagerTest, The129thPendingEventIsRefusedLoudly) {
  // Nothing is dispatched in between, so all 128 records are pending and the free list is empty.
  for (int i = 0; i < 128; ++i) ASSERT_NE(Post(1), nullptr) << i;
  testing::internal::CaptureStderr();
  Event* refused = Post(kGoal);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused, nullptr);
  EXPECT_NE(report.find("Event Manager: There are no more free events in the free event list!\n"),
            std::string::npos);
  EXPECT_NE(report.find("event 4 lost"), std::string::npos) << report;
  // Dispatch returns the records, so running out is temporary: only the refused event is lost and
  // posting works again.
  m_Manager->DispatchEvents();
  EXPECT_EQ(CountRing(m_Manager->m_freeEventList), 128);
  EXPECT_NE(Post(1), nullptr);
}

TEST_F(EventManagerTest, ARecordLargerThanThePoolsIsRefusedLoudly) {
  testing::internal::CaptureStderr();
  Event* refused = m_Manager->CreateValidEvent(kGoal, m_Manager->m_uEventSize + 1);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused, nullptr);
  const std::string expected = "Event Manager: Size mismatch on event creation (128 vs 129)!\n";
  EXPECT_NE(report.find(expected), std::string::npos) << report;
  // The size is checked before a record is taken, so a refusal costs the pool nothing. The limit
  // is inclusive, and exactly 128 bytes is accepted below.
  EXPECT_EQ(CountRing(m_Manager->m_freeEventList), 128);
  EXPECT_NE(m_Manager->CreateValidEvent(kGoal, m_Manager->m_uEventSize), nullptr);
}

// ---- payloads ------------------------------------------------------------------------------

struct GoalReader {
  // These point into pool records that are free again once dispatch returns, so afterwards only
  // their number may be used.
  std::vector<const GoalScoredData*> goals;
  int nulls = 0;
};

void ReadGoal(Event* event, void* param) {
  GoalReader* reader = static_cast<GoalReader*>(param);
  GoalScoredData* goal = event->GetData<GoalScoredData>();
  // Null covers two cases, an event without a payload and a payload of another class, and only the
  // messages on stderr tell them apart.
  if (goal == nullptr) {
    ++reader->nulls;
    return;
  }
  reader->goals.push_back(goal);
  EXPECT_EQ(goal->uTeamIndex, 1);
  EXPECT_EQ(goal->uNumGoalsScored, 2);
  EXPECT_EQ(goal->uGoalType, 6);
  EXPECT_EQ(goal->v3ShotPosition.z, 3.5f);
  EXPECT_EQ(goal->pLastTouch[1], reinterpret_cast<cPlayer*>(0x5678));
}

TEST_F(EventManagerTest, HandlersReadOnlyPayloadsOfTheirClass) {
  GoalReader reader;
  m_Manager->AddEventHandler(ReadGoal, &reader, 1);

  Event* goal = m_Manager->CreateValidEvent(kGoal, EventManager::RecordSize<GoalScoredData>());
  ASSERT_NE(goal, nullptr);
  // The payload is built inside the event's own record, so the event must have been created with
  // this class's RecordSize. Its fields are then filled in before dispatch.
  GoalScoredData* data = goal->ConstructData<GoalScoredData>();
  data->uTeamIndex = 1;
  data->uNumGoalsScored = 2;
  data->uGoalType = 6;
  data->v3ShotPosition = {{{1.0f, 2.0f, 3.5f}}};
  data->pScorer = reinterpret_cast<cPlayer*>(0x1234);
  data->pAssister = nullptr;
  data->pLastTouch[0] = nullptr;
  data->pLastTouch[1] = reinterpret_cast<cPlayer*>(0x5678);

  Event* nis = m_Manager->CreateValidEvent(kCutScene, EventManager::RecordSize<NISData>());
  nis->ConstructData<NISData>();
  Post(23);  // no payload

  testing::internal::CaptureStderr();
  m_Manager->DispatchEvents();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(reader.goals.size(), 1u);
  // One null comes from the NISData payload, whose ID differs, and one from event 23, which
  // carries none. Each has its own message below.
  EXPECT_EQ(reader.nulls, 2);
  EXPECT_NE(report.find("Error: GetData() failed! Data types do not match!\n"), std::string::npos);
  EXPECT_NE(report.find("Error: Trying to get event data on event with none!\n"), std::string::npos);
}

TEST_F(EventManagerTest, AReusedRecordWithoutANewPayloadHasNone) {
  // Every record once carries a goal...
  for (int i = 0; i < 128; ++i) {
    // Filling the whole pool means that whichever record the later post receives has held a goal
    // before.
    Event* e = m_Manager->CreateValidEvent(kGoal, EventManager::RecordSize<GoalScoredData>());
    e->ConstructData<GoalScoredData>();
  }
  m_Manager->DispatchEvents();
  // ...and the next event posted without one must not read as that goal.
  GoalReader reader;
  m_Manager->AddEventHandler(ReadGoal, &reader, 1);
  Post(3);
  // Reading an event without a payload prints an error, which is expected here and is captured and
  // dropped to keep the test output quiet.
  testing::internal::CaptureStderr();
  m_Manager->DispatchEvents();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(reader.goals.empty());
  EXPECT_EQ(reader.nulls, 1);
}

}  // namespace
