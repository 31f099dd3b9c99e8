// The replay choreography over a scratch disc whose script the assembler makes
// from the functions a case names: the count of each family, the zones and
// the fallback that choose the family, the pick within it, the host
// functions' seek, waits and camera, the goal and save events, the kept
// highlights and the life of a replay; and the default disc's own script.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/replay/replay.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/replaycamera.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/netmesh.h"
#include "global/src/render/replaychoreo.h"
#include "global/src/render/replaymanager.h"
#include "global/src/render/wiper.h"
#include "sdk/dvd/dvd.h"
#include "tests/global/render/render_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tools/bcasm/bcasm.h"

namespace {

using rendertest::RenderTest;

// Seconds given to each Update call. One recorded snapshot spans the same time, so 750 recorded
// steps make 15 s.
constexpr f32 kTick = 0.02f;

// The field's half length and half width, as the stadium sets them.
constexpr f32 L = FIELD_GOAL_LINE_X;
// Positions in the cases are written as shares of L and H, so they keep their zones if the
// stadium's size changes.
constexpr f32 H = FIELD_SIDE_LINE_Y;

// An event as the dispatch hands it over, with a payload of T.
template <typename T>
class PayloadEvent {
public:
  // The event is built in place in m_Bytes, and ConstructData then makes the payload and tags it
  // with T's type, which the handler's GetData checks. Both pointers stay with this object's own
  // bytes, so an instance must not be copied or outlived by them.
  explicit PayloadEvent(u32 id) {
    m_pEvent = new (m_Bytes) Event();
    m_pEvent->m_uEventID = id;
    m_pData = m_pEvent->ConstructData<T>();
  }
  Event* get() { return m_pEvent; }
  T* data() { return m_pData; }

private:
  // RecordSize gives room for the event together with its T. The alignment is needed because
  // placement new does not align the storage itself.
  alignas(16) unsigned char m_Bytes[EventManager::RecordSize<T>()];
  Event* m_pEvent;
  T* m_pData;
};

// A script whose named functions each return at once, and the host function
// tests' own functions.
std::string Source(const std::vector<std::string>& names, const std::string& extra = "") {
  // The extra text is appended as it stands, so it must hold whole functions of its own. With no
  // names and no extra the source is empty.
  std::string text;
  for (const std::string& name : names) text += "function " + name + "\n  ret\nend\n";
  return text + extra;
}

// Fixture for all the cases. The choreography, the replay manager and the task manager are
// singletons that outlive a case, so SetUp brings them to a known state and TearDown puts back
// what a case may have changed.
class ReplayChoreoTest : public RenderTest {
protected:
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    // An earlier suite in the same process may have started the task manager already, and the
    // cases need just its current state.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
    // One folder serves the whole suite, so a script written by one case stays on the disc until
    // the next write or removal.
    s_Disc = ScratchFolder::UntilExit();
  }
  void SetUp() override {
    RenderTest::SetUp();
    tzInitFileSystem();
    // From here on the game's file reads go to the scratch folder, which is how LoadScript finds
    // what LoadSource has written.
    ASSERT_TRUE(DVDSetRoot(s_Disc->Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    m_SavedState = tzTaskManager::m_pInstance->m_CurrState;
    m_SavedField = cField::mv3FieldPosition;
    // The zones are measured against the field's size, so it must be set before a case asks for a
    // name. The old value is restored in TearDown.
    cField::mv3FieldPosition = tzVector3{{{L, H, 0.0f}}};
    m_Manager = ReplayManager::Instance();
    m_Manager->Initialize();
    m_Manager->InitializeSnapshots();
    m_Choreo = ReplayChoreo::Instance();
    m_Choreo->Reset();
    // The goal data and the highlight slots are cleared by hand, so a case that sets none starts
    // from a goal of type 0 shot from the centre spot.
    m_Choreo->mGoalScoredData = GoalScoredData();
    for (ReplayChoreo::Highlight& h : m_Choreo->mHighlights) h = ReplayChoreo::Highlight();
#if !TZ_RELEASE
    // -1 leaves the pick to the random generator; 0 and above force one.
    cameraPick = -1;
#endif
  }
  void TearDown() override {
    m_Choreo->Reset();
    // A case that ends without a playable function leaves this flag set, and it would carry over
    // into the next case through the singleton.
    m_Choreo->mbGivenUp = false;
    m_Manager->Uninitialize();
    // Scripts set the speeds and the time on the shared manager, and Record sets event bits, so
    // they go back to their resting values here.
    m_Manager->mSpeed = 1.0f;
    m_Manager->mSpeedUp = 0.0f;
    m_Manager->mTime = 0.0f;
    m_Manager->mEvents = 0;
    cField::mv3FieldPosition = m_SavedField;
    tzTaskManager::m_pInstance->m_CurrState = m_SavedState;
    // Only the goal and save case makes a game. Deleting null does nothing, and the pointer must
    // be null again because the event handler takes it as the sign of a running match.
    delete g_pGame;
    g_pGame = nullptr;
#if !TZ_RELEASE
    cameraPick = -1;
#endif
    RenderTest::TearDown();
  }

  // Writes the state directly, so no state change runs in the task manager. The choreography reads
  // the state on each update.
  static void InState(u32 state) { tzTaskManager::m_pInstance->m_CurrState = state; }

  // Assembles the source onto the scratch disc as the choreography's script
  // and loads it.
  void LoadSource(const std::string& source) {
    // The table maps the host functions' names to their numbers, so calln in a source reaches the
    // same function as in the game's own script.
    bcasm::NativeTable natives;
    std::vector<std::string> messages;
    ASSERT_TRUE(bcasm::LoadNativeTable(MD_REPLAY_CHOREO_NATIVES, natives, messages));
    const bcasm::Result result = bcasm::Assemble(source, "test.bcs", natives, bcasm::Options());
    // A failed assertion leaves only this helper, with the assembler's first message as the
    // explanation.
    ASSERT_TRUE(result.ok) << (result.messages.empty() ? "" : result.messages[0]);
    // The string is built from the image's range and not from a C string, because byte code may
    // contain zero bytes.
    s_Disc->Write(REPLAY_CHOREO_SCRIPT_FILE, std::string(result.image.begin(), result.image.end()));
    m_Choreo->LoadScript();
  }
  void Load(const std::vector<std::string>& names, const std::string& extra = "") { LoadSource(Source(names, extra)); }

  // A goal of the type by the side from the shot position.
  void Goal(u8 side, u16 type, f32 x, f32 y) {
    // Only the fields that choose the family are set: the side gives the goal line, the position
    // the zones and the type the last part of the name.
    m_Choreo->mGoalScoredData.uTeamIndex = side;
    m_Choreo->mGoalScoredData.uGoalType = type;
    m_Choreo->mGoalScoredData.v3ShotPosition = tzVector3{{{x, y, 0.0f}}};
  }
  // The replay manager and its recording, as a start binds them.
  void Bind() {
    // StartAutoReplay binds these itself. Cases that call a script function directly need them
    // first, and again after the manager has been initialized anew.
    m_Choreo->mReplayManager = m_Manager;
    m_Choreo->mReplay = m_Manager->mReplay;
  }
  // The name the choreography would start for the present goal data, or an empty string when no
  // family in the fallback order has a function.
  std::string Name() { return m_Choreo->CalcAutoReplayScriptName(REPLAY_TYPE_GOAL).c_str(); }

  // Records steps of match play, the event bits with the step given.
  void Record(int steps, int eventStep = -1, u32 events = REPLAY_EVENT_BALL_IN_NET) {
    InState(GAMESTATE_MATCH_PLAY);
    for (int i = 0; i < steps; ++i) {
      // The bits are set before the snapshot is taken, so the event falls in that very step. With
      // the default of -1 no step matches and nothing is marked.
      if (i == eventStep) m_Manager->mEvents |= events;
      m_Manager->GrabSnapshot();
    }
  }

  static inline ScratchFolder* s_Disc = nullptr;
  ReplayManager* m_Manager = nullptr;
  ReplayChoreo* m_Choreo = nullptr;
  u32 m_SavedState = 0;
  tzVector3 m_SavedField = {};
};

// ---- the script's families --------------------------------------------------------------

TEST_F(ReplayChoreoTest, EveryNumberIsCountedSoAGapNeverStartsAMissingFunction) {
  // The numbers have a gap at 2, reach the highest one allowed, 7, and go one past it. Counting
  // must therefore neither stop at the first missing number nor run on to 8.
  Load({"MID_CENTER_NORMAL_SHOT_0", "MID_CENTER_NORMAL_SHOT_1", "MID_CENTER_NORMAL_SHOT_3", "DEEP_BACK_OWN_GOAL_7",
        "CLOSE_FRONT_ONE_TIMER_8"});
  // The indices are depth, width and goal type. MID, CENTER and NORMAL_SHOT are 0, CLOSE, FRONT
  // and ONE_TIMER are 1, DEEP and BACK are 2, and OWN_GOAL is 5.
  EXPECT_EQ(m_Choreo->mNumScripts[0][0][0], 3) << "0, 1 and 3";
  EXPECT_EQ(m_Choreo->mNumScripts[2][2][5], 1) << "7 alone";
  EXPECT_EQ(m_Choreo->mNumScripts[1][1][1], 0) << "8 is not one of the numbers";
  // The centre spot is a full L from the goal line, which is DEEP CENTER. The script has no such
  // normal shot, so the pick is made in the fallback family MID_CENTER_NORMAL_SHOT.
  Goal(0, 0, 0.0f, 0.0f);
  std::set<std::string> picked;
  for (u32 seed = 1; seed <= 64; ++seed) {
    // Seeding before each pick makes the run repeatable. A pick that used the index as the number
    // would sooner or later give the missing 2, which the check below would catch.
    tzDefaultSeed = seed;
    const std::string name = Name();
    EXPECT_TRUE(m_Choreo->FunctionExists(tzStringHash(name.c_str()))) << name;
    picked.insert(name);
  }
  EXPECT_EQ(picked, (std::set<std::string>{"MID_CENTER_NORMAL_SHOT_0", "MID_CENTER_NORMAL_SHOT_1",
                                           "MID_CENTER_NORMAL_SHOT_3"}));
#if !TZ_RELEASE
  // A forced pick beyond the count still lands on the last index, 2. The numbers present are 0, 1
  // and 3, so index 2 means number 3.
  cameraPick = 5;
  EXPECT_EQ(Name(), "MID_CENTER_NORMAL_SHOT_3") << "5 of 3 is the third existing number";
  // The pick is still 5, but without the gap index 2 is now number 2.
  Load({"MID_CENTER_NORMAL_SHOT_0", "MID_CENTER_NORMAL_SHOT_1", "MID_CENTER_NORMAL_SHOT_2"});
  EXPECT_EQ(Name(), "MID_CENTER_NORMAL_SHOT_2");
  cameraPick = 0;
  EXPECT_EQ(Name(), "MID_CENTER_NORMAL_SHOT_0");
#endif
}

TEST_F(ReplayChoreoTest, TheShotsZonesNameTheFamilyFromTheGoalLineScoredInto) {
  // All nine zones have a normal shot, so no fallback is taken and the name shows the zone as it
  // was computed.
  std::vector<std::string> all;
  for (const char* d : zoneDepthNames)
    for (const char* w : zoneInWidthNames) all.push_back(std::string(d) + "_" + w + "_NORMAL_SHOT_0");
  Load(all);
  struct Case {
    u8 side;
    f32 distance;   // share of L from the goal line scored into
    f32 across;     // share of 2h from the front touchline
    const char* name;
  };
  // The values just either side of a third and of two thirds, 0.32 and 0.34, 0.65 and 0.67, pin
  // the zone borders in both directions.
  const Case cases[] = {
      {0, 0.2f, 0.5f, "CLOSE_CENTER_NORMAL_SHOT_0"}, {0, 0.5f, 0.5f, "MID_CENTER_NORMAL_SHOT_0"},
      {0, 0.8f, 0.5f, "DEEP_CENTER_NORMAL_SHOT_0"},  {0, 0.5f, 0.2f, "MID_FRONT_NORMAL_SHOT_0"},
      {0, 0.5f, 0.8f, "MID_BACK_NORMAL_SHOT_0"},     {0, 0.8f, 0.2f, "DEEP_FRONT_NORMAL_SHOT_0"},
      {0, 0.1f, 0.9f, "CLOSE_BACK_NORMAL_SHOT_0"},   {1, 0.2f, 0.5f, "CLOSE_CENTER_NORMAL_SHOT_0"},
      {1, 0.8f, 0.2f, "DEEP_FRONT_NORMAL_SHOT_0"},   {0, 0.5f, 0.34f, "MID_CENTER_NORMAL_SHOT_0"},
      {0, 0.5f, 0.32f, "MID_FRONT_NORMAL_SHOT_0"},   {0, 0.5f, 0.67f, "MID_BACK_NORMAL_SHOT_0"},
      {0, 0.5f, 0.65f, "MID_CENTER_NORMAL_SHOT_0"},  {0, 0.32f, 0.5f, "CLOSE_CENTER_NORMAL_SHOT_0"},
      {0, 0.34f, 0.5f, "MID_CENTER_NORMAL_SHOT_0"},  {0, 0.67f, 0.5f, "DEEP_CENTER_NORMAL_SHOT_0"},
      // a shot from behind the halfway line
      {1, 1.3f, 0.5f, "DEEP_CENTER_NORMAL_SHOT_0"},
  };
  for (const Case& c : cases) {
    // Side 0 scores into the net at +L, side 1 into the one at -L.
    const f32 line = c.side == 0 ? L : -L;
    // The distance runs from the goal line into the field. For side 0 a share of 0.2 gives x = 0.8
    // L; for side 1 a share of 1.3 gives x = 0.3 L, in the other half.
    const f32 x = c.side == 0 ? line - c.distance * L : line + c.distance * L;
    // A share of 0 is y = -H, the front touchline, and 0.2 is y = -0.6 H. The depth is mirrored
    // with the side, but front and back are not.
    Goal(c.side, 0, x, -H + c.across * 2.0f * H);
    EXPECT_EQ(Name(), c.name) << "side " << int(c.side) << " at " << c.distance << " L, " << c.across << " of 2h";
  }
}

TEST_F(ReplayChoreoTest, AMissingFamilyFallsBackToTheCentreTheMiddleThenTheNormalShotAndAtLastGivesUp) {
  // A one-timer from far out near the front touchline: DEEP FRONT.
  struct Case {
    std::vector<std::string> script;
    const char* family;   // "" : given up
  };
  // Each row drops the family the row before it ended on, so the rows walk the order one step at a
  // time: own zone, centre, middle depth, middle centre, then the same four as a normal shot. The
  // other names are later steps, or families outside the order that must not be taken.
  const Case cases[] = {
      {{"DEEP_FRONT_ONE_TIMER_0", "DEEP_CENTER_ONE_TIMER_0", "MID_CENTER_NORMAL_SHOT_0"}, "DEEP_FRONT_ONE_TIMER"},
      {{"DEEP_CENTER_ONE_TIMER_0", "MID_FRONT_ONE_TIMER_0", "MID_CENTER_ONE_TIMER_0", "DEEP_FRONT_NORMAL_SHOT_0"},
       "DEEP_CENTER_ONE_TIMER"},
      {{"MID_FRONT_ONE_TIMER_0", "MID_CENTER_ONE_TIMER_0", "DEEP_FRONT_NORMAL_SHOT_0"}, "MID_FRONT_ONE_TIMER"},
      {{"MID_CENTER_ONE_TIMER_0", "DEEP_FRONT_NORMAL_SHOT_0", "CLOSE_FRONT_ONE_TIMER_0"}, "MID_CENTER_ONE_TIMER"},
      {{"DEEP_FRONT_NORMAL_SHOT_0", "DEEP_CENTER_NORMAL_SHOT_0", "DEEP_BACK_ONE_TIMER_0"}, "DEEP_FRONT_NORMAL_SHOT"},
      {{"DEEP_CENTER_NORMAL_SHOT_0", "MID_FRONT_NORMAL_SHOT_0"}, "DEEP_CENTER_NORMAL_SHOT"},
      {{"MID_FRONT_NORMAL_SHOT_0", "MID_CENTER_NORMAL_SHOT_0"}, "MID_FRONT_NORMAL_SHOT"},
      {{"MID_CENTER_NORMAL_SHOT_0", "CLOSE_BACK_ONE_TIMER_0", "DEEP_BACK_NORMAL_SHOT_0"}, "MID_CENTER_NORMAL_SHOT"},
      {{"CLOSE_BACK_ONE_TIMER_0", "DEEP_BACK_NORMAL_SHOT_0", "CLOSE_CENTER_NORMAL_SHOT_0"}, ""},
  };
  for (const Case& c : cases) {
    Load(c.script);
    // Type 1 is the one-timer. The shot is at x = 0.2 L, which is 0.8 L from the line and so DEEP,
    // and at y = -0.6 H, which is FRONT.
    Goal(0, 1, L - 0.8f * L, -H + 0.2f * 2.0f * H);
    const std::string want = *c.family != '\0' ? std::string(c.family) + "_0" : "";
    EXPECT_EQ(Name(), want) << c.script[0];
  }
}

TEST_F(ReplayChoreoTest, WithoutAFunctionOrAScriptTheReplayIsGivenUpAndDoneAtOnce) {
  for (int without = 0; without < 2; ++without) {
    SCOPED_TRACE(without == 0 ? "no function of the families" : "no script");
    if (without == 0) {
      // This family is not in the fallback order of a type 3 goal from the centre spot, so the
      // script loads but offers nothing to play.
      Load({"CLOSE_BACK_ONE_TIMER_0"});
    } else {
      // The first pass left its script on the disc. Loading with the file gone must also drop the
      // byte code already held.
      std::filesystem::remove(*s_Disc / REPLAY_CHOREO_SCRIPT_FILE);
      m_Choreo->LoadScript();
      EXPECT_FALSE(m_Choreo->HasByteCode());
    }
    Goal(0, 3, 0.0f, 0.0f);
    Record(10);
    // Done answers true only in the automatic replay, so the state has to be set before it is
    // asked.
    InState(GAMESTATE_AUTO_REPLAY);
    m_Choreo->StartAutoReplay(REPLAY_TYPE_GOAL);
    EXPECT_STREQ(scriptName, "");
    EXPECT_TRUE(m_Choreo->Done());
    // A further update must not bring a given-up replay back to life, or the game would wait for
    // an end that does not come.
    m_Choreo->Update(kTick);
    EXPECT_TRUE(m_Choreo->Done());
  }
}

// ---- the host functions ----------------------------------------------------------------

const char* const kSeekAndWait = R"(
function SEEK_MINUS_1
  push 1
  push -1.0
  calln SeekToEvent
  ret
end
function SEEK_EARLY
  push 1
  push -20.0
  calln SeekToEvent
  ret
end
function SEEK_LATE
  push 1
  push 20.0
  calln SeekToEvent
  ret
end
function WAIT_THEN_RUN
  push 1
  push 0.5
  calln WaitForEvent
  push 0.25
  calln SetReplaySpeed
  push 0.11
  calln RunFor
  push 8
  calln SetCameraFocus
  push 3
  calln AddCameraFocus
  push 2
  calln CutTo
  push 30.0
  calln SetFov
  push 0.5
  calln SetReplaySpeedUp
  calln FreezeCamera
  ret
end
function BAD_PLACE
  push 21
  calln CutTo
  ret
end
)";

TEST_F(ReplayChoreoTest, ASeekStartsTheReplayAtMostSoLongBeforeTheEndWithinTheRecording) {
  Load({}, kSeekAndWait);
  Bind();
  // 15 s recorded, the goal at step 350 (7 s before the end... 8 s).
  Record(750, 350);
  const f32 begin = m_Manager->mReplay->BeginTime();
  const f32 end = m_Manager->mReplay->EndTime();
  const f32 goal = m_Manager->mReplay->TimeOfLastOccurence(REPLAY_EVENT_BALL_IN_NET);
  // The goal is at step 350 of 750, so (750 - 350) * 0.02 s = 8 s lie between it and the end. The
  // expected times below build on this.
  ASSERT_NEAR(end - goal, 8.0f, 0.03f);
  struct Case {
    const char* function;
    f32 time;
  };
#if TZ_RELEASE
  // The seek goes back at most 9 s from the end here. One second before the goal is about 9 s
  // before the end and is kept; 20 s before the goal is cut to the bound, and 20 s after it to the
  // end.
  const Case cases[] = {{"SEEK_MINUS_1", goal - 1.0f}, {"SEEK_EARLY", end - 9.0f}, {"SEEK_LATE", end}};
#else
  // The bound is 5 s in this build, so the seek to one second before the goal, about 9 s before
  // the end, is cut as well.
  const Case cases[] = {{"SEEK_MINUS_1", end - 5.0f}, {"SEEK_EARLY", end - 5.0f}, {"SEEK_LATE", end}};
#endif
  for (const Case& c : cases) {
    // These functions hold no wait, so the call runs them through to their return without an
    // update.
    m_Choreo->CallFunction(tzStringHash(c.function));
    EXPECT_TRUE(m_Choreo->IsFinished()) << c.function;
    EXPECT_NEAR(m_Manager->mTime, c.time, 1e-4f) << c.function;
    EXPECT_GE(m_Manager->mTime, begin);
  }
  // A short recording: the begin bounds the seek.
  m_Manager->Uninitialize();
  m_Manager->Initialize();
  m_Manager->InitializeSnapshots();
  Bind();
  Record(50, 10);
  m_Choreo->CallFunction(tzStringHash("SEEK_EARLY"));
  EXPECT_NEAR(m_Manager->mTime, m_Manager->mReplay->BeginTime(), 1e-4f);
}

TEST_F(ReplayChoreoTest, WaitForEventHoldsUntilThePlaybackPassesTheEventAndRunForCountsOnlyInTheReplay) {
  Load({}, kSeekAndWait);
  Record(200, 100);
  const f32 goal = m_Manager->mReplay->TimeOfLastOccurence(REPLAY_EVENT_BALL_IN_NET);
  Bind();
  // The call runs as far as WaitForEvent and stops there. What follows in the function happens in
  // later updates.
  m_Choreo->CallFunction(tzStringHash("WAIT_THEN_RUN"));
  InState(GAMESTATE_AUTO_REPLAY);
  // The playback is put 0.05 s short of the awaited time. Five ticks make 0.1 s, so the wait would
  // pass if Update moved the playback itself, but it only reads the manager's time.
  m_Manager->mTime = goal + 0.5f - 0.05f;
  for (int i = 0; i < 5; ++i) m_Choreo->Update(kTick);
  EXPECT_FALSE(m_Choreo->Done()) << "below the event and its offset";
  EXPECT_FLOAT_EQ(m_Manager->mSpeed, 1.0f);
  // Reaching the event's time plus the offset exactly is enough to end the wait.
  m_Manager->mTime = goal + 0.5f;
  m_Choreo->Update(kTick);
  EXPECT_FLOAT_EQ(m_Manager->mSpeed, 0.25f) << "the wait has passed";
  EXPECT_TRUE(m_Choreo->mRunningFor);
  // The run starts with its full time: the update that ends the wait takes nothing off it.
  EXPECT_FLOAT_EQ(m_Choreo->mRunForTimeLeft, 0.11f);
  // Outside the automatic replay nothing counts down or runs.
  InState(GAMESTATE_PAUSED);
  // Twenty ticks are 0.4 s, well over the 0.11 s left, so a countdown in the paused state would
  // show.
  for (int i = 0; i < 20; ++i) m_Choreo->Update(kTick);
  EXPECT_FLOAT_EQ(m_Choreo->mRunForTimeLeft, 0.11f);
  InState(GAMESTATE_AUTO_REPLAY);
  int updates = 0;
  // The bound keeps a script that does not end from hanging the test.
  while (!m_Choreo->Done() && updates < 100) {
    m_Choreo->Update(kTick);
    ++updates;
  }
  // After five ticks 0.01 s is left. The sixth uses it up and runs the rest of the function in the
  // same update.
  EXPECT_EQ(updates, 6) << "0.11 s in ticks of 0.02 s";
  EXPECT_FALSE(m_Choreo->mRunningFor);
  // SetCameraFocus replaces the focus with 8 and AddCameraFocus adds the bits of 3, which makes
  // 11.
  EXPECT_EQ(m_Choreo->mCamera->mFocus, 8u | 3u);
  EXPECT_EQ(m_Choreo->mCamera->mCamPos, REPLAY_CAMERA_POSITION_BALL_TO_GOAL);
  EXPECT_FLOAT_EQ(m_Choreo->mCamera->mFov, 30.0f);
  EXPECT_FLOAT_EQ(m_Choreo->mCamera->mDeltaFov, 0.0f);
  EXPECT_FLOAT_EQ(m_Manager->mSpeedUp, 0.5f);
  EXPECT_TRUE(m_Choreo->mCamera->mFrozen);
  InState(GAMESTATE_PAUSED);
  EXPECT_FALSE(m_Choreo->Done()) << "only in the automatic replay";
}

TEST_F(ReplayChoreoTest, ACameraPlaceTheCameraLacksEndsTheScript) {
  Load({}, kSeekAndWait);
  // Kept for the comparison below: the refused cut must leave the camera where it was.
  const ReplayCameraPosition before = m_Choreo->mCamera->mCamPos;
  m_Choreo->CallFunction(tzStringHash("BAD_PLACE"));
  EXPECT_TRUE(m_Choreo->IsFinished());
  // A failed script counts as finished too, so the two questions must be asked together to tell a
  // failure from a normal return.
  EXPECT_TRUE(m_Choreo->HasFailed());
  EXPECT_EQ(m_Choreo->mCamera->mCamPos, before);
}

#if !TZ_RELEASE
TEST_F(ReplayChoreoTest, AHostNumberAbove15Breaks) {
  Load({"MID_CENTER_NORMAL_SHOT_0"});
  // The count is one past the last valid number. The death test runs the call in a child process,
  // so the break does not end this one.
  EXPECT_DEATH(m_Choreo->DoFunctionCall(REPLAY_CHOREO_NUM_FUNCTIONS), "");
}
#endif

// ---- events ---------------------------------------------------------------------------------

TEST_F(ReplayChoreoTest, AGoalIsKeptWholeAndASaveReplacesOnlyTheShootingSide) {
  cTeam teams[2];
  teams[0].m_nSide = 0;
  teams[1].m_nSide = 1;
  // An address that belongs to no player. It is compared and not followed, so the handler may do
  // no more than copy the pointer.
  cPlayer* scorer = reinterpret_cast<cPlayer*>(0x1000);
  PayloadEvent<GoalScoredData> goal(GE_GOAL_SCORED);
  goal.data()->uTeamIndex = 0;
  goal.data()->uNumGoalsScored = 2;
  goal.data()->uGoalType = 3;
  goal.data()->v3ShotPosition = tzVector3{{{5.0f, -2.0f, 0.5f}}};
  goal.data()->pScorer = scorer;
  // No match: nothing is kept.
  ReplayChoreo::EventHandler(goal.get(), m_Choreo);
  EXPECT_EQ(m_Choreo->mGoalScoredData.uGoalType, 0);
  // TearDown deletes the game.
  g_pGame = new cGame();
  ReplayChoreo::EventHandler(goal.get(), m_Choreo);
  EXPECT_EQ(m_Choreo->mGoalScoredData.uTeamIndex, 0);
  EXPECT_EQ(m_Choreo->mGoalScoredData.uNumGoalsScored, 2);
  EXPECT_EQ(m_Choreo->mGoalScoredData.uGoalType, 3);
  EXPECT_FLOAT_EQ(m_Choreo->mGoalScoredData.v3ShotPosition.y, -2.0f);
  EXPECT_EQ(m_Choreo->mGoalScoredData.pScorer, scorer);
  // Side 0 scored, so the camera looks at side 1, where the ball went in.
  EXPECT_EQ(m_Choreo->mCamera->mSideOfInterest, 1) << "the net scored into";

  cFielder keeper;
  // The save event gives just the keeper, so the handler finds the sides through the keeper's
  // team: side 0 saved, hence side 1 shot.
  keeper.m_pTeam = &teams[0];
  PayloadEvent<GoalieSaveData> save(GE_GOALIE_SAVE);
  save.data()->pGoalie = &keeper;
  ReplayChoreo::EventHandler(save.get(), m_Choreo);
  EXPECT_EQ(m_Choreo->mGoalScoredData.uTeamIndex, 1) << "the shooting side";
  EXPECT_EQ(m_Choreo->mGoalScoredData.uGoalType, 3) << "the last goal's";
  EXPECT_FLOAT_EQ(m_Choreo->mGoalScoredData.v3ShotPosition.x, 5.0f);
  EXPECT_EQ(m_Choreo->mGoalScoredData.pScorer, scorer);
  EXPECT_EQ(m_Choreo->mCamera->mSideOfInterest, 0) << "the keeper's";

  // A goal event without its payload is refused.
  PayloadEvent<GoalieSaveData> wrong(GE_GOAL_SCORED);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ReplayChoreo::EventHandler(wrong.get(), m_Choreo);
  std::string said = testing::internal::GetCapturedStdout();
  said += testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Error: GetData() failed! Data types do not match!"), std::string::npos) << said;
  EXPECT_EQ(m_Choreo->mGoalScoredData.uTeamIndex, 1);
}

// ---- highlights and the life of a replay ------------------------------------------------

#if !TZ_RELEASE
TEST_F(ReplayChoreoTest, AHighlightTakesTheLowestQualitySlotAndASaveAfterThreeGoalsReplacesTheFirst) {
  // The goals get types 1 to 3 so that each slot can be told apart by the goal it holds.
  for (int i = 0; i < 3; ++i) {
    m_Choreo->mGoalScoredData.uGoalType = static_cast<u16>(i + 1);
    m_Choreo->SaveHighlight(HIGHLIGHT_QUALITY_GOAL);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m_Choreo->mHighlights[i].mQuality, HIGHLIGHT_QUALITY_GOAL);
    EXPECT_EQ(m_Choreo->mHighlights[i].mGoalScoredData.uGoalType, i + 1);
  }
  // A reel number is put in by hand to show that overwriting the slot leaves it alone.
  m_Choreo->mHighlights[0].mReelId = 2;
  m_Choreo->mGoalScoredData.uGoalType = 4;
  m_Choreo->mCamera->SetSideOfInterest(1);
  // All three slots are goals of equal quality, so the first counts as the lowest. It is replaced
  // even though a save ranks below what it held.
  m_Choreo->SaveHighlight(HIGHLIGHT_QUALITY_SAVE);
  EXPECT_EQ(m_Choreo->mHighlights[0].mQuality, HIGHLIGHT_QUALITY_SAVE);
  EXPECT_EQ(m_Choreo->mHighlights[0].mGoalScoredData.uGoalType, 4);
  EXPECT_EQ(m_Choreo->mHighlights[0].mSideOfInterest, 1);
  EXPECT_EQ(m_Choreo->mHighlights[0].mReelId, 2) << "the reel is not the highlight's to change";
  m_Choreo->mGoalScoredData.uGoalType = 5;
  // Slot 0 now holds the save, the lowest of the three, so the new goal goes there again and the
  // goals in slots 1 and 2 stay.
  m_Choreo->SaveHighlight(HIGHLIGHT_QUALITY_GOAL);
  EXPECT_EQ(m_Choreo->mHighlights[0].mGoalScoredData.uGoalType, 5) << "the save was the lowest";
}

TEST_F(ReplayChoreoTest, AHighlightReplayTakesItsSlotAndTheIndexNeverDividesByFewerThanTwoReels) {
  Load({"MID_CENTER_NORMAL_SHOT_0", "MID_CENTER_DEFLECTION_0"});
  Record(20);
  ASSERT_EQ(m_Manager->mReplay->NumReels(), 1);
  // The slot and the choreography's own goal data get different types, 3 and 0, so the function's
  // name tells which of them was used.
  m_Choreo->mHighlights[0].mReelId = 0;
  m_Choreo->mHighlights[0].mSideOfInterest = 1;
  m_Choreo->mHighlights[0].mGoalScoredData.uGoalType = 3;
  m_Choreo->mGoalScoredData.uGoalType = 0;
  InState(GAMESTATE_AUTO_REPLAY);
  m_Choreo->StartAutoReplay(REPLAY_TYPE_HIGHLIGHT);
  EXPECT_STREQ(scriptName, "MID_CENTER_DEFLECTION_0") << "the slot's goal";
  EXPECT_EQ(m_Choreo->mCamera->mSideOfInterest, 1);
  EXPECT_EQ(m_Choreo->mHighlightIndex, 0) << "one reel: the index stays";
  // Three reels (two besides the live one, as the recording counts them):
  // the index steps modulo two; two reels step modulo one.
  Replay* replay = m_Manager->mReplay;
  // A slot without a reel leaves the index unchanged, so all of them need one before the stepping
  // can be seen.
  for (ReplayChoreo::Highlight& h : m_Choreo->mHighlights) h.mReelId = 1;
  // A reel counts once its begin is set. The two extra reels borrow the live one's begin, which is
  // enough for the count, and both are cleared again below.
  replay->mReels[1].mBegin = replay->mReels[2].mBegin = replay->mReels[0].mBegin;
  ASSERT_EQ(replay->NumReels(), 3);
  std::vector<int> indices;
  for (int i = 0; i < 3; ++i) {
    m_Choreo->StartAutoReplay(REPLAY_TYPE_HIGHLIGHT);
    indices.push_back(m_Choreo->mHighlightIndex);
  }
  // With three reels the divisor is 2: from 0 the index goes to 1, then (1 + 1) % 2 = 0, then 1.
  EXPECT_EQ(indices, (std::vector<int>{1, 0, 1}));
  replay->mReels[2].mBegin = nullptr;
  m_Choreo->StartAutoReplay(REPLAY_TYPE_HIGHLIGHT);
  // With two reels the divisor is 1, so the index falls from 1 back to 0.
  EXPECT_EQ(m_Choreo->mHighlightIndex, 0);
  replay->mReels[1].mBegin = nullptr;

  // Without a reel the slot gives nothing.
  m_Choreo->mHighlights[0].mReelId = -1;
  // Slot 0 still holds type 3. Setting the live type to 0 makes a normal shot the sign that the
  // slot was passed over.
  m_Choreo->mGoalScoredData.uGoalType = 0;
  m_Choreo->StartAutoReplay(REPLAY_TYPE_HIGHLIGHT);
  EXPECT_STREQ(scriptName, "MID_CENTER_NORMAL_SHOT_0");
  EXPECT_EQ(m_Choreo->mHighlightIndex, 0) << "unchanged";
}
#else
TEST_F(ReplayChoreoTest, TheReleaseRecordingKeepsNoHighlightsYet) {
  Record(20);
  m_Choreo->SaveHighlight(HIGHLIGHT_QUALITY_GOAL_EQUALIZER);
  EXPECT_EQ(m_Choreo->NumHighlights(), 0);
  // The release build saves no highlight, but the call still binds the recording.
  EXPECT_EQ(m_Choreo->mReplay, m_Manager->mReplay) << "bound all the same";
  EXPECT_EQ(REPLAY_CHOREO_NUM_HIGHLIGHTS, 4) << "a slot per reel number 0 to 3";
}
#endif

TEST_F(ReplayChoreoTest, TheFirstReplayPushesTheCameraOnceAndResetTakesItOff) {
  Load({"MID_CENTER_NORMAL_SHOT_0"});
  Record(20);
  InState(GAMESTATE_AUTO_REPLAY);
  ASSERT_FALSE(cCameraManager::HasCamera(m_Choreo->mCamera));
  // Pushing the camera sets this flag, so clearing it first makes it a witness of the push, here
  // and again before the second start.
  m_Choreo->mCamera->mNoDampenForOneUpdate = false;
  m_Choreo->StartAutoReplay(REPLAY_TYPE_GOAL);
  EXPECT_TRUE(cCameraManager::HasCamera(m_Choreo->mCamera));
  EXPECT_TRUE(m_Choreo->mCamera->mNoDampenForOneUpdate);
  EXPECT_EQ(m_Choreo->mReplayManager, m_Manager);
  EXPECT_EQ(m_Choreo->mReplay, m_Manager->mReplay);
  EXPECT_TRUE(m_Choreo->Done()) << "the function returned at once";
  m_Choreo->mCamera->mNoDampenForOneUpdate = false;
  // The camera is on the stack already, so this start must leave the stack as it is. A second push
  // would need a second removal.
  m_Choreo->StartAutoReplay(REPLAY_TYPE_GOAL);
  EXPECT_FALSE(m_Choreo->mCamera->mNoDampenForOneUpdate) << "not pushed again";
  m_Choreo->mHighlightIndex = 2;
  m_Choreo->Reset();
  EXPECT_FALSE(cCameraManager::HasCamera(m_Choreo->mCamera));
  EXPECT_EQ(m_Choreo->mHighlightIndex, 0);
}

#if !TZ_RELEASE
// ---- the development tweaks ---------------------------------------------------------------

TEST_F(ReplayChoreoTest, TheWiperAndReplayCameraTablesFollowTheShadowsAndReloadTheScript) {
  // The index of the table of that title whose second row has that name.
  auto find = [](const char* title, const char* row) {
    for (s32 r = 0; r < numInitRecords; ++r) {
      const t_tweakInitRecord& record = gTweakerInitRecords[r];
      if (record.numTweaks > 1 && record.pTweaks[0].type == TWEAK_Title &&
          std::string(record.pTweaks[0].name) == title && std::string(record.pTweaks[1].name) == row)
        return r;
    }
    return -1;
  };
  const s32 shadow = find("Shadow", "g_bPreview");
  const s32 wiper = find("ScreenTransitions", "Cut Notification");
  const s32 camera = find("ReplayCamera", "Force Camera");
  ASSERT_GE(wiper, 0);
  ASSERT_GE(camera, 0);
  EXPECT_GT(wiper, shadow);
  EXPECT_GT(camera, wiper);
  EXPECT_STREQ(gTweakerInitRecords[wiper].parent, "");
  // The title row is part of the count, so 2 means one tweak and the 4 below means three.
  EXPECT_EQ(gTweakerInitRecords[wiper].numTweaks, 2);
  EXPECT_EQ(gTweakerInitRecords[wiper].pTweaks[1].pointer, &renderCutNotification);
  const t_tweakInitRecord& table = gTweakerInitRecords[camera];
  EXPECT_STREQ(table.parent, "");
  ASSERT_EQ(table.numTweaks, 4);
  EXPECT_EQ(table.pTweaks[1].type, TWEAK_Int);
  EXPECT_EQ(table.pTweaks[1].pointer, &cameraPick);
  // The range starts at -1 so that the random pick can be chosen from the menu as well.
  EXPECT_FLOAT_EQ(table.pTweaks[1].minimum, -1.0f);
  EXPECT_FLOAT_EQ(table.pTweaks[1].maximum, 8.0f);
  EXPECT_STREQ(table.pTweaks[2].name, "Reload Script");
  EXPECT_STREQ(table.pTweaks[3].name, "Info");
  EXPECT_EQ(table.pTweaks[3].pointer, &displayAutoReplayInfo);
  EXPECT_FALSE(renderCutNotification);
  EXPECT_TRUE(displayAutoReplayInfo);
  EXPECT_EQ(cameraPick, -1);

  // "Reload Script" reads the disc's script again.
  Load({"MID_CENTER_NORMAL_SHOT_0"});
  EXPECT_EQ(m_Choreo->mNumScripts[0][0][0], 1);
  Load({"MID_CENTER_NORMAL_SHOT_0", "MID_CENTER_NORMAL_SHOT_1"});
  TweakCFunc* reload = table.pTweaks[2].GetCFunc();
  ASSERT_NE(reload->function, nullptr);
  // The file is emptied behind the choreography's back. The count can fall from 2 to 0 only if the
  // tweak's function reads the disc again.
  s_Disc->Write(REPLAY_CHOREO_SCRIPT_FILE, "");
  reload->function();
  EXPECT_EQ(m_Choreo->mNumScripts[0][0][0], 0) << "an empty file: no script";
}
#endif

// ---- the nets before a replay --------------------------------------------------------------

TEST_F(ReplayChoreoTest, ANetIsRelaxedUntilItRestsButNeverForEver) {
  NetMesh net(/*positiveEnd=*/true);
  // A net that is past its first update and not active has nothing to settle, so the call returns
  // at once and leaves it asleep.
  net.mbFirstUpdate = false;
  net.mbIsActive = false;
  EXPECT_TRUE(net.UpdateUntilRelaxed()) << "a net at rest";
  EXPECT_FALSE(net.mbIsActive);
  // A net asleep with a particle held out of place is woken and comes to hang.
  net.Allocate(2, 1, 1);
  const tzVector3 pin = {{{21.0f, 0.0f, 2.0f}}};
  // Equal current and previous positions start both particles without speed. They lie level and 1
  // apart, just as the distance constraint wants, so gravity alone sets the loose one moving.
  net.m_v3Position[0] = net.m_v3PrevPosition[0] = pin;
  net.m_v3Position[1] = net.m_v3PrevPosition[1] = tzVector3{{{22.0f, 0.0f, 2.0f}}};
  net.SetPositionConstraint(0, pin);
  net.SetDistanceConstraint(0, 1, 1.0f);
  // Put to sleep on purpose: the call has to wake the net itself, or the particle would stay at
  // its height of 2.
  net.mbIsActive = false;
  EXPECT_TRUE(net.UpdateUntilRelaxed());
  // Hanging straight down from the pin the particle would be at 1.0. The limit asks only that it
  // has clearly left 2.0.
  EXPECT_LT(net.m_v3Position[1].z, 1.9f) << "the loose particle fell";
  // A net that never reports rest: the steps end at the bound.
  const f32 saved = NetMesh::s_fInactivityThreshold;
  // No movement is smaller than a negative threshold, so the net cannot count as resting and the
  // bound on the steps must end the call.
  NetMesh::s_fInactivityThreshold = -1.0f;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const bool rested = net.UpdateUntilRelaxed();
  std::string said = testing::internal::GetCapturedStdout();
  said += testing::internal::GetCapturedStderr();
  // The threshold is static and shared by all nets, so it is restored before the results are
  // checked.
  NetMesh::s_fInactivityThreshold = saved;
  EXPECT_FALSE(rested);
  EXPECT_TRUE(net.mbIsActive);
  EXPECT_NE(said.find("did not come to rest"), std::string::npos) << said;
}

// ---- the default disc ------------------------------------------------------------------

TEST_F(ReplayChoreoTest, TheDefaultDiscsScriptHasTheFallbackAndEveryFamilyWithoutGaps) {
  // The shipped script is copied to the scratch disc, so it is loaded along the same path as the
  // assembled ones. Binary mode keeps its bytes unchanged.
  std::ifstream in(std::string(MD_DISC_DIR) + "/" + REPLAY_CHOREO_SCRIPT_FILE, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(image.empty());
  s_Disc->Write(REPLAY_CHOREO_SCRIPT_FILE, image);
  m_Choreo->LoadScript();
  ASSERT_TRUE(m_Choreo->HasByteCode());
  EXPECT_TRUE(m_Choreo->FunctionExists(tzStringHash("MID_CENTER_NORMAL_SHOT_0")));
  int families = 0;
  for (int d = 0; d < REPLAY_CHOREO_NUM_DEPTHS; ++d) {
    for (int w = 0; w < REPLAY_CHOREO_NUM_WIDTHS; ++w) {
      for (int t = 0; t < REPLAY_CHOREO_NUM_GOAL_TYPES; ++t) {
        const int count = m_Choreo->mNumScripts[d][w][t];
        families += count > 0 ? 1 : 0;
        // The stored number must equal its index. With 0, 1 and 3 in a family, index 2 would hold
        // 3 and fail here.
        for (int n = 0; n < count; ++n)
          EXPECT_EQ(m_Choreo->mScriptNumbers[d][w][t][n], n) << zoneDepthNames[d] << " " << zoneInWidthNames[w] << " "
                                                             << replayTypeNames[t] << ": a gap";
        // Middle centre is where the fallback ends for a goal type before it turns to the normal
        // shot, so each type needs a function there.
        if (d == 0 && w == 0) {
          EXPECT_GT(count, 0) << "MID_CENTER_" << replayTypeNames[t] << "_0";
        }
      }
    }
  }
  EXPECT_GT(families, 8) << "zone variants besides the fallbacks";
  // More than two functions in a family without gaps means that number 2 is there.
  EXPECT_GT(m_Choreo->mNumScripts[1][1][1], 2) << "CLOSE_FRONT_ONE_TIMER_2";
}

}  // namespace
