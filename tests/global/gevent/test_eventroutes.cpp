// The game's event numbers and destination table, and the routing of events to
// the game's handlers by their registered masks.  Built for both programs.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"

namespace {

constexpr u32 kAll = 0xFFFFFFFFu;
// The release program has 15 numbers more, which are the ones left free between and after the
// spans of kDevToRelease.
constexpr u32 kDevEventCount = 86;
constexpr u32 kReleaseEventCount = 101;

// ---- the development program's table, as the design lists it -------------------------

struct Span {
  u32 first;
  u32 last;
  // The meaning depends on the table. In the destinations it is a mask shared by the whole span;
  // in the renumbering it is the release number of the first event, and the others count up from
  // it. Both ends of a span are included.
  u32 value;
};

// The spans cover 0 to 85 without a gap or an overlap. Mask 0x17 is 0x16 with bit 0x1, the match
// logic's, added.
constexpr Span kDevDestinations[] = {
    {0, 10, kAll},   {11, 12, 0x1},   {13, 13, 0x17}, {14, 16, 0x16}, {17, 17, 0x1},  {18, 23, kAll},
    {24, 28, 0x17},  {29, 31, 0x1},   {32, 32, kAll}, {33, 36, 0x1},  {37, 37, 0x17}, {38, 39, 0x1},
    {40, 41, kAll},  {42, 42, 0x1},   {43, 44, kAll}, {45, 50, 0x1},  {51, 68, kAll}, {69, 85, 0x16},
};

std::vector<u32> DevDestinations() {
  // A number that no span covered would keep the mask 0 and show up as a mismatch.
  std::vector<u32> masks(kDevEventCount, 0);
  for (const Span& s : kDevDestinations) {
    for (u32 n = s.first; n <= s.last; ++n) masks[n] = s.value;
  }
  return masks;
}

// Where each development number stands in the release program's list; the
// release numbers between the spans are its own events.
constexpr Span kDevToRelease[] = {
    {0, 3, 0}, {4, 16, 5}, {17, 43, 19}, {44, 44, 51}, {45, 47, 52}, {48, 50, 59}, {51, 81, 64}, {82, 85, 96},
};

u32 ReleaseNumberOf(u32 devNumber) {
  for (const Span& s : kDevToRelease) {
    // The offset within the span is kept: event 30 lies in {17, 43, 19} and becomes 19 + 13 = 32,
    // while 44 has a span to itself and becomes 51.
    if (devNumber >= s.first && devNumber <= s.last) return s.value + (devNumber - s.first);
  }
  ADD_FAILURE() << "development event " << devNumber << " has no release number";
  // After the failure is recorded, this value lies far outside the table, so the caller's range
  // check stops before it is used as an index.
  return kAll;
}

// The number a development event has in the program under test.
u32 ThisProgramsNumber(u32 devNumber) { return TZ_RELEASE ? ReleaseNumberOf(devNumber) : devNumber; }

// ---- named events ----------------------------------------------------------------------

struct NamedEvent {
  u32 value;  // the constant as compiled
  u32 devNumber;
  const char* name;
};

// The constant's spelling becomes the name in a failure, so a row cannot be labelled with another
// event.
#define NAMED(constant, dev) {constant, dev, #constant}
// Not every number has a row. Numbers 2, 5 and 30, for example, are left to the destination test,
// which walks the whole range.
const NamedEvent kNamedEvents[] = {
    NAMED(GE_GAME_PAUSED, 0),
    NAMED(GE_GAME_RESUMED, 1),
    NAMED(GE_PRESENTATION_FINISHED, 3),
    NAMED(GE_GOAL_SCORED, 4),
    NAMED(GE_CHARACTER_DIRECTION, 6),
    NAMED(GE_PLAYER_IN_POSITION, 7),
    NAMED(GE_KICKOFF, 8),
    NAMED(GE_POST_RESET, 9),
    NAMED(GE_FIELDER_TIMED_ACTION, 10),
    NAMED(GE_BALL_RECEIVED, 11),
    NAMED(GE_PASS, 12),
    NAMED(GE_GOALIE_SAVE, 13),
    NAMED(GE_GOALIE_RELEASE, 14),
    NAMED(GE_GOALIE_BALL_CONTACT, 15),
    NAMED(GE_GOALIE_CATCH, 16),
    NAMED(GE_SHOT, 17),
    NAMED(GE_SHOT_WINDUP, 18),
    NAMED(GE_HIT_START, 19),
    NAMED(GE_HIT_CONTACT, 20),
    NAMED(GE_SLIDE_START, 21),
    NAMED(GE_SLIDE_CONTACT, 22),
    NAMED(GE_PRESENTATION_SKIPPED, 23),
    NAMED(GE_PLAYER_WALL_COLLISION, 24),
    NAMED(GE_BALL_WALL_COLLISION, 25),
    NAMED(GE_POWERUP_WALL_COLLISION, 26),
    NAMED(GE_POWERUP_GROUND_COLLISION, 27),
    NAMED(GE_BALL_GROUND_COLLISION, 28),
    NAMED(GE_PLAYER_PLAYER_COLLISION, 29),
    NAMED(GE_PLAYER_BALL_COLLISION, 31),
    NAMED(GE_SUPER_SHOT_BALL_COLLISION, 32),
    NAMED(GE_SHELL_HIT, 33),
    NAMED(GE_FREEZE_HIT, 34),
    NAMED(GE_BANANA_HIT, 35),
    NAMED(GE_BLASTIK_EXPLOSION, 36),
    NAMED(GE_BALL_GOALPOST_COLLISION, 37),
    NAMED(GE_GRINDEL_HIT, 38),
    NAMED(GE_GORATH_HIT, 39),
    NAMED(GE_FRAGMENT_HIT, 40),
    NAMED(GE_BALL_NET_COLLISION, 41),
    NAMED(GE_GRINDEL_SHOT, 42),
    NAMED(GE_GORATH_APPEARS, 43),
    NAMED(GE_GORATH_HIDES, 44),
    NAMED(GE_FOUL, 45),
    NAMED(GE_FOUL_HIT_NO_BALL, 46),
    NAMED(GE_POWERUP_AWARDED, 47),
    NAMED(GE_SUPER_SHOT_START, 48),
    NAMED(GE_SUPER_SHOT_RELEASE, 49),
    NAMED(GE_SUPER_SHOT_END, 50),
    NAMED(GE_PASS_RELEASED, 51),
    NAMED(GE_RECEIVE_PASS, 52),
    NAMED(GE_PASS_TARGET_CLEARED, 53),
    NAMED(GE_POWERUP_HIT_STATS, 67),
    NAMED(GE_NIS, 68),
    NAMED(GE_CAMERA_RUMBLE_START, 69),
    NAMED(GE_CAMERA_RUMBLE_STOP, 70),
    NAMED(GE_GORATH_FALL, 71),
    NAMED(GE_GORATH_SOUND_CUE_72, 72),
    NAMED(GE_GORATH_SOUND_CUE_73, 73),
    NAMED(GE_GORATH_SOUND_CUE_74, 74),
    NAMED(GE_GORATH_SOUND_CUE_75, 75),
    NAMED(GE_GORATH_SOUND_CUE_77, 77),
    NAMED(GE_GORATH_SOUND_CUE_78, 78),
    NAMED(GE_GORATH_FIELDER_CONTACT, 79),
    NAMED(GE_GORATH_SOUND_CUE_80, 80),
    NAMED(GE_GORATH_ACTION, 82),
    NAMED(GE_SIDELINE_EXPLOSION, 83),
    NAMED(GE_STOP_ALL_SOUNDS, 84),
    NAMED(GE_POWERUP_DISPLAYED, 85),
};
#undef NAMED

class EventTableTest : public ::testing::Test {
protected:
  void SetUp() override { m_Manager = EventManager::Create(EVENT_POOL_COUNT, EVENT_CONSOLE_RECORD_SIZE); }
  void TearDown() override { delete m_Manager; }

  // Reads the manager's array with no range check of its own. The tests that use it first assert
  // the size of the table.
  u32 Destination(u32 number) const { return m_Manager->m_pEventDestinationArray[number]; }

  EventManager* m_Manager = nullptr;
};

TEST_F(EventTableTest, EachNamedEventHasItsNumberInThisProgram) {
  std::set<u32> seen;
  for (const NamedEvent& e : kNamedEvents) {
    EXPECT_EQ(e.value, ThisProgramsNumber(e.devNumber)) << e.name;
    // The insert fails when the value is already in the set. This catches two constants with one
    // number, whose events no handler could tell apart.
    EXPECT_TRUE(seen.insert(e.value).second) << e.name << " shares its number";
  }
#if TZ_RELEASE
  // The numbers the release game's design fixes: its presentation, replay
  // manager, cut-scene triggers and match logic refer to these events by
  // number, and the rest of the release list was fitted round them.  Code
  // never spells a number (gameevents.h: use the constants), so nothing else
  // would notice an edit of the release list that moved one; pinned here,
  // such an edit fails this test instead of quietly renumbering the release
  // program's events.
  EXPECT_EQ(GE_GOAL_SCORED, 5u);
  EXPECT_EQ(GE_PLAYER_IN_POSITION, 8u);
  EXPECT_EQ(GE_KICKOFF, 9u);
  EXPECT_EQ(GE_POST_RESET, 10u);
  EXPECT_EQ(GE_BALL_RECEIVED, 12u);
  EXPECT_EQ(GE_PASS, 13u);
  EXPECT_EQ(GE_GOALIE_SAVE, 14u);
  EXPECT_EQ(GE_GOALIE_SAVE_START, 18u);
  EXPECT_EQ(GE_SHOT, 19u);
  EXPECT_EQ(GE_PRESENTATION_SKIPPED, 25u);
  EXPECT_EQ(GE_GORATH_HIDES, 51u);
  EXPECT_EQ(GE_SUPER_SHOT_START, 59u);
  EXPECT_EQ(GE_SUPER_SHOT_END, 61u);
  EXPECT_EQ(GE_PASS_RELEASED, 64u);
  EXPECT_EQ(GE_RECEIVE_PASS, 65u);
  EXPECT_EQ(GE_PASS_TARGET_CLEARED, 66u);
  EXPECT_EQ(GE_NIS, 81u);
  EXPECT_EQ(GE_GORATH_ACTION, 96u);
  // These four have no development number and so no row in the table above. They go into the same
  // set to show that they sit in the gaps: 18, for example, lies between 17, from development 16,
  // and 19, from development 17.
  for (u32 own : {GE_GOALIE_SAVE_START, GE_BALL_SHELL_COLLISION, GE_POWERUP_USED, GE_POWERUP_HIT_PLAYER}) {
    EXPECT_TRUE(seen.insert(own).second) << own << " shares its number";
  }
#endif
}

TEST_F(EventTableTest, EveryNumberOfThisProgramHasItsDestination) {
  const std::vector<u32> dev = DevDestinations();
#if TZ_RELEASE
  ASSERT_EQ(m_Manager->m_uEventDestinationCount, kReleaseEventCount);
  // The development events keep their groups under their release numbers...
  std::set<u32> covered;
  // Each development event is looked up under its release number, and the number is noted so that
  // the second loop can tell which ones are left over.
  for (u32 d = 0; d < kDevEventCount; ++d) {
    const u32 r = ReleaseNumberOf(d);
    ASSERT_LT(r, kReleaseEventCount);
    covered.insert(r);
    EXPECT_EQ(Destination(r), dev[d]) << "development " << d << ", release " << r;
  }
  // ...and the release program's own go to every group.
  for (u32 r = 0; r < kReleaseEventCount; ++r) {
    if (covered.count(r) == 0) {
      EXPECT_EQ(Destination(r), kAll) << "release " << r;
    }
  }
  // Fewer entries than events would mean that two development events were given the same release
  // number.
  EXPECT_EQ(covered.size(), kDevEventCount);
#else
  ASSERT_EQ(m_Manager->m_uEventDestinationCount, kDevEventCount);
  for (u32 n = 0; n < kDevEventCount; ++n) EXPECT_EQ(Destination(n), dev[n]) << "event " << n;
#endif
  // The constant and the table have to grow together, since the count above was taken from the
  // manager's array and not from the constant.
  EXPECT_EQ(GE_EVENT_COUNT, TZ_RELEASE ? kReleaseEventCount : kDevEventCount);
}

// ---- routing to the game's handlers ------------------------------------------------------

// The game's handlers in their order of registration, with their masks: the
// start-up's, then the match's.
struct GameHandler {
  const char* name;
  u32 mask;
};

// The order is part of the data: handlers are registered from top to bottom, and the expected
// lists below follow the same order.
const GameHandler kGameHandlers[] = {
    {"front end", GE_HANDLER_FRONT_END},
    {"overlays", GE_HANDLER_ALL},
    {"front-end audio", GE_HANDLER_FRONT_END},
    {"audio", GE_HANDLER_AUDIO},
    {"replay", GE_HANDLER_ALL},
    {"replay choreography", GE_HANDLER_ALL},
    {"cut scenes", GE_HANDLER_ALL},
    {"presentation", GE_HANDLER_ALL},
    {"crowd", GE_HANDLER_ALL},
    {"AI", GE_HANDLER_MATCH_LOGIC},
    {"goalkeepers", GE_HANDLER_MATCH_LOGIC},
    {"statistics", GE_HANDLER_MATCH_LOGIC},
    {"sound-event script", GE_HANDLER_ALL},
    {"goal overlay", GE_HANDLER_MATCH_LOGIC},
    {"stadium", GE_HANDLER_STADIUM},
};

struct Listener {
  // Every listener writes into the same log, which is what makes the order of calls across
  // handlers visible.
  std::vector<std::string>* log;
  std::string name;
};

// The event itself is not looked at. Only who was called, and when, goes into the log, so the
// events can be raised without a payload.
void Hear(Event* event, void* param) {
  Listener* l = static_cast<Listener*>(param);
  l->log->push_back(l->name);
}

// The lists are written out and not worked out from the masks, so a change to a mask constant
// makes the comparison fail.
const std::vector<std::string> kEveryHandler = {
    "front end",    "overlays", "front-end audio",    "audio",       "replay",
    "replay choreography", "cut scenes", "presentation", "crowd", "AI", "goalkeepers",
    "statistics",   "sound-event script", "goal overlay", "stadium",
};
// Eleven of the fifteen: the two front-end handlers, the audio and the stadium are left out,
// because their masks do not contain bit 0x1.
const std::vector<std::string> kMatchLogicAndAll = {
    "overlays", "replay",     "replay choreography", "cut scenes",         "presentation",
    "crowd",    "AI",         "goalkeepers",         "statistics",         "sound-event script",
    "goal overlay",
};
// The reverse case, also eleven. The AI, the goalkeepers, the statistics and the goal overlay
// listen to the match logic group only, which mask 0x16 leaves out.
const std::vector<std::string> kPresentationAndAll = {
    "front end", "overlays", "front-end audio", "audio", "replay", "replay choreography",
    "cut scenes", "presentation", "crowd", "sound-event script", "stadium",
};

struct RouteCase {
  u32 number;
  const char* what;
  const std::vector<std::string>* hearers;
};

class EventRoutingTest : public EventTableTest {
protected:
  void SetUp() override {
    // Creates the manager, so it has to come before the handlers are added to it.
    EventTableTest::SetUp();
    for (const GameHandler& h : kGameHandlers) {
      // Each listener has its own allocation because the manager keeps its address. Stored
      // directly in the vector, the listeners would move when it grows and leave the earlier
      // addresses dangling.
      m_Listeners.push_back(std::make_unique<Listener>(Listener{&m_Log, h.name}));
      m_Manager->AddEventHandler(Hear, m_Listeners.back().get(), h.mask);
    }
  }

  std::vector<std::string> m_Log;
  std::vector<std::unique_ptr<Listener>> m_Listeners;
};

TEST_F(EventRoutingTest, EachEventReachesTheHandlersOfItsGroupsInRegistrationOrder) {
  const RouteCase cases[] = {
      {GE_GOAL_SCORED, "goal: everyone, the stadium included", &kEveryHandler},
      {GE_PLAYER_PLAYER_COLLISION, "destination 1: match logic and all-group handlers", &kMatchLogicAndAll},
      {GE_SHOT, "destination 1", &kMatchLogicAndAll},
      {GE_CAMERA_RUMBLE_STOP, "destination 0x16: not the match logic", &kPresentationAndAll},
      {GE_GOALIE_CATCH, "destination 0x16", &kPresentationAndAll},
      {GE_GOALIE_SAVE, "destination 0x17: everyone", &kEveryHandler},
      {GE_BALL_WALL_COLLISION, "destination 0x17", &kEveryHandler},
      {GE_KICKOFF, "all groups", &kEveryHandler},
  };
  for (const RouteCase& c : cases) {
    // The log still holds the case before, and the comparison below takes the whole of it.
    m_Log.clear();
    ASSERT_TRUE(GameEvents::Raise(c.number)) << c.what;
    m_Manager->DispatchEvents();
    // Comparing whole vectors checks three things at once: who was called, in which order, and
    // that nobody was called twice.
    EXPECT_EQ(m_Log, *c.hearers) << c.what << " (event " << c.number << ")";
  }
}

TEST_F(EventRoutingTest, TheMatchLogicsUnraisedNumberStaysWithTheMatchLogic) {
  // The slot between the player-player and player-ball collisions.
  const u32 unraised = TZ_RELEASE ? 32u : 30u;
  // Ties the written number to its neighbour, so the test stops if the list is renumbered and the
  // slot is no longer the one meant.
  ASSERT_EQ(unraised, GE_PLAYER_PLAYER_COLLISION + 1);
  ASSERT_TRUE(GameEvents::Raise(unraised));
  m_Manager->DispatchEvents();
  // Its destination is 0x1, from the span {29, 31, 0x1}, so it takes the same route as the two
  // collisions around it although it has no name in the table above.
  EXPECT_EQ(m_Log, kMatchLogicAndAll);
}

}  // namespace
