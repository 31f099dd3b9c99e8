// The presentation over a scratch disc whose script the assembler makes for
// each case: starting, queueing and finishing functions, the celebration's
// choice, skips, "no_presentation", the timers and the host functions; and the
// default disc's script (both programs), which must hold every function the
// game starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/transitions/screentransition.h"
#include "global/src/ai/aipad.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"
#include "global/src/fe/scenelist.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/presentation.h"
#include "global/src/render/wiper.h"
#include "global/src/world/world.h"
#include "sdk/dvd/dvd.h"
#include "tests/global/render/render_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tools/bcasm/bcasm.h"

namespace {

using rendertest::RenderTest;

constexpr f32 kFrame = 1.0f / 60.0f;

// Builds an event with its data record in the object's own aligned bytes, so a test can hand it
// straight to Presentation::EventHandler without going through the event queue. RecordSize gives
// the room for an event carrying a T. m_pEvent points into m_Bytes, so an instance has to stay
// where it was built and outlive the handler call.
template <typename T>
class GameEvent {
public:
  explicit GameEvent(u32 id) {
    m_pEvent = new (m_Bytes) Event();
    m_pEvent->m_uEventID = id;
    m_pData = m_pEvent->ConstructData<T>();
  }
  Event* get() { return m_pEvent; }
  T* data() { return m_pData; }

private:
  alignas(16) unsigned char m_Bytes[EventManager::RecordSize<T>()];
  Event* m_pEvent;
  T* m_pData;
};

// Every function the game starts, each returning at once, but "Idle", which
// waits as the game's does.
const std::vector<std::string> kGameFunctions = {
    "GameBegin", "GoalCaptainCelebration", "GoalSidekickCelebration", "GoalJumbotron", "PlayHighlight",
    "PlayCupThrophy",
#if TZ_RELEASE
    "ImplGameEnd", "GameEndNoSuddenDeath", "GoalSuddenDeath",
#else
    "EndOfGame", "TweakerNis",
#endif
};

// Gives every game function a body that returns at once, then appends extra. A name in skip is
// left out, either to test its absence or because extra brings its own version; a function
// redefined in extra has to be in skip too, or the source would define it twice.
std::string Source(const std::string& extra = "", const std::vector<std::string>& skip = {}) {
  std::string text = "function Idle\n  calln Suspend\n  ret\nend\n";
  for (const std::string& name : kGameFunctions) {
    bool left = false;
    for (const std::string& s : skip) left = left || s == name;
    if (!left) text += "function " + name + "\n  ret\nend\n";
  }
  return text + extra;
}

// The function the match starts when its post-game clock runs out.
#if TZ_RELEASE
constexpr const char* kEndOfGame = "GameEndNoSuddenDeath";
#else
constexpr const char* kEndOfGame = "EndOfGame";
#endif

// The wait for the scene's end (the release wait takes the wipe that follows).
#if TZ_RELEASE
const std::string kWaitForScene = "  pushs \"cut\"\n  calln WaitForNisTimeLeft\n";
#else
const std::string kWaitForScene = "  push 0.5\n  calln WaitForNisTimeLeft\n";
#endif

// The players sent to their places, then the wait for them.
const std::string kWaitForPlayers =
    "  calln SendCharactersToBeginPositions\n"
    "  calln WaitForCharacterDirection\n";

// Runs the Presentation singleton against a script assembled for the case. LoadSource puts the
// script in place, Call starts a function and Update carries it on; what comes out is read from
// the singleton's fields, from the events Dispatch collects and from the state Requested returns.
// The game, teams and players are bare objects owned by the fixture, while the presentation, task
// manager and clock are shared by all cases, so SetUp has to put them in a known state.
class PresentationTest : public RenderTest {
protected:
  static void SetUpTestSuite() {
    RenderTest::SetUpTestSuite();
    // The task manager is a singleton that an earlier suite may have started already, so it is
    // started only when there is none.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
    s_Disc = ScratchFolder::UntilExit();
  }
  void SetUp() override {
    RenderTest::SetUp();
    tzInitFileSystem();
    // The root is turned to the scratch folder, so the script LoadSource writes there is the one
    // the presentation loads. Anything else a test needs from the disc has to be copied into that
    // folder first.
    ASSERT_TRUE(DVDSetRoot(s_Disc->Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    m_SavedState = tzTaskManager::m_pInstance->m_CurrState;
    InState(GAMESTATE_MATCH_PLAY);
    m_Events = EventManager::Create(EVENT_POOL_COUNT, EVENT_RECORD_SIZE);
    m_Events->AddEventHandler(&PresentationTest::Hear, this, EVENT_ALL_GROUPS);
    g_pGame = new cGame();
    g_pGame->m_eGameState = GS_POST_GOAL;
    for (int side = 0; side < 2; ++side) {
      m_Teams[side].m_nSide = side;
      for (int i = 0; i < 2; ++i) {
        m_Players[side][i].m_pTeam = &m_Teams[side];
        m_Players[side][i].m_ID = i;
      }
    }
    Config::Global().Set(PRESENTATION_NO_PRESENTATION_KEY, false);
    // A fixed simulation time, since the wait for the players runs on this clock and not on the
    // time passed to Update. A wait begun in a test records 100, and it cannot time out until the
    // test moves the clock itself.
    FixedUpdateClock::mSimulationTime = 100.0f;
    // No choreography script: a replay state runs none left from other cases.
    ReplayChoreo::Instance()->LoadScript();
    m_P = Presentation::Instance();
    m_P->Reset();
    // The presentation is a singleton, so these fields are set one by one after Reset to keep a
    // letter box, a skip or a save's delay of an earlier case out of this one.
    m_P->mDisplayLetterBox = 0.0f;
    m_P->mLetterBoxEnabled = false;
    m_P->mByPassWasSkipped = false;
    m_P->mDelayAfterGreatSave = 0.0f;
    m_P->mWaitingForCharacterDirectionSince = 0.0f;
    wiperCallback.mTransitionActive = false;
  }
  void TearDown() override {
    // These may still point at m_Players, which goes away with the fixture. A test that stopped at
    // a failed ASSERT never reached its own clearing, so it is done here for every case.
    for (cCharacter*& c : g_pCharacters) c = nullptr;
    m_P->Reset();
    g_pTeams[0] = g_pTeams[1] = nullptr;
    delete g_pGame;
    g_pGame = nullptr;
    delete m_Events;
    // The manager has just been deleted, so the global must not go on pointing at it when the next
    // case or the base class runs.
    g_pEventManager = nullptr;
    tzTaskManager::m_pInstance->m_CurrState = m_SavedState;
    tzTaskManager::m_pInstance->m_PendingState = m_SavedState;
    Config::Global().Set(PRESENTATION_NO_PRESENTATION_KEY, false);
    RenderTest::TearDown();
  }

  // The handler is static, so the fixture arrives as the param given to AddEventHandler. Only the
  // ID is kept, because the event is not the test's to hold after dispatch.
  static void Hear(Event* event, void* param) { static_cast<PresentationTest*>(param)->m_Heard.push_back(event->m_uEventID); }
  // Writes the current and the pending state alike, so no change is outstanding. If Requested
  // differs afterwards, the code under test asked for it; the tests also use this to play the task
  // manager's part and let a requested state begin.
  static void InState(u32 state) {
    tzTaskManager::m_pInstance->m_CurrState = state;
    tzTaskManager::m_pInstance->m_PendingState = state;
  }
  static u32 Requested() { return tzTaskManager::m_pInstance->m_PendingState; }
  // The events raised since the last call.
  std::vector<u32> Dispatch() {
    m_Heard.clear();
    m_Events->DispatchEvents();
    return m_Heard;
  }
  static bool Has(const std::vector<u32>& events, u32 id) {
    for (u32 e : events)
      if (e == id) return true;
    return false;
  }

  // Assembles the source against the table of host functions, writes the image to the scratch disc
  // and loads it the way the game does. The closing Reset puts the presentation in the new
  // script's "Idle", so the next Call starts at once instead of queueing. An ASSERT failing in
  // here leaves only this helper, not the test that called it.
  void LoadSource(const std::string& source) {
    bcasm::NativeTable natives;
    std::vector<std::string> messages;
    ASSERT_TRUE(bcasm::LoadNativeTable(MD_PRESENTATION_NATIVES, natives, messages));
    const bcasm::Result result = bcasm::Assemble(source, "test.bcs", natives, bcasm::Options());
    ASSERT_TRUE(result.ok) << (result.messages.empty() ? "" : result.messages[0]);
    s_Disc->Write(PRESENTATION_SCRIPT_FILE, std::string(result.image.begin(), result.image.end()));
    m_P->LoadScript();
    ASSERT_TRUE(m_P->HasByteCode());
    m_P->Reset();
  }

  // A goal by the side's player (0: its captain) leaving the score as given.
  void Goal(int side, int player, s32 ours, s32 theirs, u16 type = 0, bool teams = true) {
    m_Teams[side].m_nScore = ours;
    m_Teams[1 - side].m_nScore = theirs;
    GameEvent<GoalScoredData> goal(GE_GOAL_SCORED);
    goal.data()->uTeamIndex = static_cast<u8>(side);
    goal.data()->uNumGoalsScored = 1;
    goal.data()->uGoalType = type;
    goal.data()->pScorer = &m_Players[side][player];
    // The last touch goes to the side's other player, so that scorer and last toucher can be told
    // apart. With player 1 as scorer the last toucher is player 0, the captain, which is what the
    // own goal case relies on.
    goal.data()->pLastTouch[side] = &m_Players[side][1 - player];
    // The teams stand only for the goal: the kick-off of a bare match takes none.
    g_pTeams[0] = teams ? &m_Teams[0] : nullptr;
    g_pTeams[1] = teams ? &m_Teams[1] : nullptr;
    Presentation::EventHandler(goal.get(), nullptr);
    g_pTeams[0] = g_pTeams[1] = nullptr;
  }

  static inline ScratchFolder* s_Disc = nullptr;
  Presentation* m_P = nullptr;
  EventManager* m_Events = nullptr;
  cTeam m_Teams[2];
  cFielder m_Players[2][2];
  std::vector<u32> m_Heard;
  u32 m_SavedState = 0;
};

// ---- starting and finishing ------------------------------------------------------------

TEST_F(PresentationTest, ACallDuringAFunctionQueuesAndTheLastQueuedRunsUnfilteredAfterIt) {
  LoadSource(Source("function Wait\n" + kWaitForPlayers + "  ret\nend\n"));
  // "Wait" stays current because the simulation clock stands still and no arrival is reported, so
  // the calls that follow are sure to meet a running function.
  m_P->Call("Wait", "high");
  EXPECT_STREQ(m_P->mCurrentFunction, "Wait");
  EXPECT_STREQ(NisPlayer::Instance()->mExtraNameFilter, "high");
  m_P->Call("GameBegin", "low");
  m_P->Call("EndOfGame", "low");
  EXPECT_STREQ(m_P->mCurrentFunction, "Wait") << "a call while a function runs only queues";
  ASSERT_NE(m_P->mQueuedFunction, nullptr);
  EXPECT_STREQ(m_P->mQueuedFunction, "EndOfGame") << "the second call replaces the first";
  m_P->Update(kFrame);
  EXPECT_STREQ(m_P->mCurrentFunction, "Wait");
  // "Idle" always switches at once, and Reset drops the queue.
  m_P->Reset();
  EXPECT_STREQ(m_P->mCurrentFunction, "Idle");
  EXPECT_EQ(m_P->mQueuedFunction, nullptr);
}

TEST_F(PresentationTest, ACelebrationsReturnKicksOffAndAQueuedFunctionTakesOverTheStateRequest) {
  LoadSource(Source("function GoalWait\n" + kWaitForPlayers + "  ret\nend\n"));
  // A celebration that returns: the kick-off and match play.
  m_P->Call("GoalCaptainCelebration", "high");
  // Pending is moved off match play first. Otherwise the match play state read back below could be
  // the one SetUp left, and not a request made when the function returned.
  InState(GAMESTATE_CUTSCENE);
  m_P->Update(kFrame);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);
  EXPECT_EQ(Requested(), GAMESTATE_MATCH_PLAY);
  EXPECT_STREQ(m_P->mCurrentFunction, "Idle");
  EXPECT_FALSE(Has(Dispatch(), GE_PRESENTATION_FINISHED));

  // With a function queued: the kick-off, but no state and no end of the match.
  g_pGame->m_eGameState = GS_POST_GOAL;
  InState(GAMESTATE_CUTSCENE);
  FixedUpdateClock::mSimulationTime = 100.0f;
  m_P->Call("GoalWait", "high");
  m_P->Update(kFrame);
  EXPECT_STREQ(m_P->mCurrentFunction, "GoalWait") << "waits for the players";
  m_P->Call(kEndOfGame, "");
  GameEvent<EventData> inPlace(GE_PLAYER_IN_POSITION);
  Presentation::EventHandler(inPlace.get(), nullptr);
  // Throws away the events raised so far, so the check after the update sees only what that update
  // raised.
  Dispatch();
  // One update does the whole handover: "GoalWait" finds its players in place and returns, its
  // return kicks off, and the queued function becomes current. Because a function was waiting, the
  // return asks for no state, and the cut scene goes on without a gap.
  m_P->Update(kFrame);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);
  EXPECT_EQ(Requested(), GAMESTATE_CUTSCENE) << "no state requested";
  EXPECT_FALSE(Has(Dispatch(), GE_PRESENTATION_FINISHED));
  EXPECT_STREQ(m_P->mCurrentFunction, kEndOfGame);
  EXPECT_STREQ(NisPlayer::Instance()->mExtraNameFilter, "") << "the queued function runs unfiltered";
  // The end-of-game function returned: the end of the match and the paused state.
  g_pGame->m_eGameState = GS_END_GAME;
  m_P->Update(kFrame);
  EXPECT_TRUE(Has(Dispatch(), GE_PRESENTATION_FINISHED));
  EXPECT_EQ(Requested(), GAMESTATE_PAUSED);
  EXPECT_EQ(g_pGame->m_eGameState, GS_END_GAME) << "no kick-off once the game has ended";
}

TEST_F(PresentationTest, TheEndOfGameFunctionsEndTheMatchAndTheHighlightsRepeatUntilSkipped) {
  LoadSource(Source());
  struct Case {
    const char* function;
    bool endsTheMatch;
  };
  const Case cases[] = {
#if TZ_RELEASE
      {"ImplGameEnd", true}, {"GameEndNoSuddenDeath", true}, {"GoalSuddenDeath", true}, {"PlayCupThrophy", true},
      {"EndOfGame", false},
#else
      {"EndOfGame", true}, {"PlayCupThrophy", true},
#endif
      {"GameBegin", false},
  };
  // Each body does nothing but return, so a Call and one Update are enough to see what the return
  // sets off: the finished event with the paused state for a function that ends the match, match
  // play for the others. The state is set to the cut scene each time so that a request of the
  // previous case is not counted again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    InState(GAMESTATE_CUTSCENE);
    g_pGame->m_eGameState = GS_END_GAME;
    m_P->Call(c.function, "");
    m_P->Update(kFrame);
    const std::vector<u32> events = Dispatch();
    EXPECT_EQ(Has(events, GE_PRESENTATION_FINISHED), c.endsTheMatch);
    EXPECT_EQ(Requested(), c.endsTheMatch ? GAMESTATE_PAUSED : GAMESTATE_MATCH_PLAY);
  }
#if !TZ_RELEASE
  // "PlayHighlight" starts again each time it returns unskipped...
  InState(GAMESTATE_CUTSCENE);
  m_P->mByPassWasSkipped = false;
  m_P->Call("PlayHighlight", "");
  // Each update finds the function returned and starts it over. The checks inside the loop show
  // that no event and no state request slips out between two rounds.
  for (int i = 0; i < 3; ++i) {
    m_P->Update(kFrame);
    EXPECT_STREQ(m_P->mCurrentFunction, "PlayHighlight");
    EXPECT_FALSE(Has(Dispatch(), GE_PRESENTATION_FINISHED));
    EXPECT_EQ(Requested(), GAMESTATE_CUTSCENE);
  }
  // ...and ends the match once a skip cut it short.
  m_P->mByPassWasSkipped = true;
  m_P->Update(kFrame);
  EXPECT_STREQ(m_P->mCurrentFunction, "Idle");
  EXPECT_TRUE(Has(Dispatch(), GE_PRESENTATION_FINISHED));
  EXPECT_EQ(Requested(), GAMESTATE_PAUSED);
#endif
}

TEST_F(PresentationTest, WithoutItsScriptOrAFunctionEveryFunctionReturnsAtOnce) {
  // A script that lacks the celebrations.
  LoadSource(Source("", {"GoalCaptainCelebration", "GoalSidekickCelebration", "GoalJumbotron"}));
  // A function the script lacks counts as one that returned at once, with the same consequences. A
  // goal can therefore not leave the match stuck after the score, even with an incomplete script
  // on the disc.
  m_P->Call("GoalCaptainCelebration", "high");
  m_P->Update(kFrame);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF) << "a missing celebration still reaches the kick-off";
  EXPECT_EQ(Requested(), GAMESTATE_MATCH_PLAY);
  // No script at all: the same, and "Idle" waits rather than requesting match play.
  std::remove((s_Disc->Path() / PRESENTATION_SCRIPT_FILE).c_str());
  m_P->LoadScript();
  ASSERT_FALSE(m_P->HasByteCode());
  m_P->Reset();
  InState(GAMESTATE_MATCH_PLAY);
  // The first half ended at the kick-off, so the game is set back before its start; the kick-off
  // expected below then has to come from the missing "GameBegin".
  g_pGame->m_eGameState = GS_PRE_GAME;
  m_P->Call("GameBegin", "");
  m_P->Update(kFrame);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);
  InState(GAMESTATE_CUTSCENE);
  m_P->Update(kFrame);
  EXPECT_EQ(Requested(), GAMESTATE_CUTSCENE) << "\"Idle\" asks for nothing";
  m_P->Call("EndOfGame", "");
  m_P->Update(kFrame);
#if !TZ_RELEASE
  EXPECT_TRUE(Has(Dispatch(), GE_PRESENTATION_FINISHED));
  EXPECT_EQ(Requested(), GAMESTATE_PAUSED);
#endif
}

// ---- goals -------------------------------------------------------------------------------

// A seed whose next draws of tzRandom(100) meet the tests, in order.
u32 SeedFor(const std::vector<bool (*)(u32)>& tests) {
  // Tries seeds in turn on a local copy, so that tzDefaultSeed is not touched, and returns the
  // seed before its first draw. Once a test fails the remaining draws are not made, which does no
  // harm as the seed is rejected anyway. Three tests such as below 80, below 20 and below 50 pass
  // for about 8 seeds in 100, so the limit is far off.
  for (u32 seed = 1; seed < 100000; ++seed) {
    u32 s = seed;
    bool all = true;
    for (auto test : tests) all = all && test(tzRandom(100, &s));
    if (all) return seed;
  }
  ADD_FAILURE() << "no seed";
  return 1;
}

TEST_F(PresentationTest, TheCelebrationFollowsTheScoreTheScorerAndTheDraws) {
  // The three celebrations suspend here instead of returning, so the chosen one is still current
  // when the test reads its name.
  LoadSource(Source("function GoalCaptainCelebration\n  calln Suspend\n  ret\nend\n"
                    "function GoalSidekickCelebration\n  calln Suspend\n  ret\nend\n"
                    "function GoalJumbotron\n  calln Suspend\n  ret\nend\n",
                    {"GoalCaptainCelebration", "GoalSidekickCelebration", "GoalJumbotron"}));
  // These capture nothing, so they convert to the plain function pointers in the draws column.
  // Each pair splits at a threshold of the choice, and a draw equal to the threshold falls on the
  // upper side.
  auto below80 = [](u32 d) { return d < 80; };
  auto atLeast80 = [](u32 d) { return d >= 80; };
  auto below20 = [](u32 d) { return d < 20; };
  auto atLeast20 = [](u32 d) { return d >= 20; };
  auto below50 = [](u32 d) { return d < 50; };
  auto atLeast50 = [](u32 d) { return d >= 50; };
  struct Case {
    const char* what;
    int player;          // 0: the captain
    s32 ours, theirs;    // after the goal
    std::vector<bool (*)(u32)> draws;
    const char* function;
    const char* filter;
    u16 type = 0;
  };
  // A captain's goal that levels or leads by one takes no draw. At 3-1 the first draw below 80
  // lowers the filter to "low", a second below 20 swaps in the big screen, and a third below 50
  // raises the filter again: draws of 10, 10 and 60 give "GoalJumbotron" with "low", while a first
  // draw of 85 ends the choice with the captain's celebration and "high".
  const Case cases[] = {
      {"a captain's equaliser: no draw", 0, 1, 1, {}, "GoalCaptainCelebration", "high"},
      {"a captain's lead", 0, 2, 1, {}, "GoalCaptainCelebration", "high"},
      {"a captain's third: low, then the big screen, then high", 0, 3, 1, {below80, below20, below50}, "GoalJumbotron",
       "high"},
      {"a captain's third: the big screen stays low", 0, 3, 1, {below80, below20, atLeast50}, "GoalJumbotron", "low"},
      {"a captain's third: low without the big screen", 0, 3, 1, {below80, atLeast20}, "GoalCaptainCelebration",
       "low"},
      {"a captain's third: a draw of 80 stays high", 0, 3, 1, {atLeast80}, "GoalCaptainCelebration", "high"},
      {"a sidekick's equaliser: a draw below 80", 1, 1, 1, {below80}, "GoalSidekickCelebration", "high"},
      {"a sidekick's equaliser: 80 keeps the captain's", 1, 1, 1, {atLeast80}, "GoalCaptainCelebration", "high"},
      {"an own goal celebrates the scoring side's last toucher (the captain)", 1, 1, 1, {below80},
       "GoalCaptainCelebration", "high", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_P->Reset();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    g_pGame->m_fGameDuration = 1000.0f;
    // A case with draws gets a seed known to produce them in order. For a case without, any seed
    // will do: a draw would advance it, so finding it unchanged below shows that none was made.
    tzDefaultSeed = c.draws.empty() ? 7u : SeedFor(c.draws);
    const u32 before = tzDefaultSeed;
    Goal(0, c.player, c.ours, c.theirs, c.type);
    EXPECT_STREQ(m_P->mCurrentFunction, c.function);
    EXPECT_STREQ(NisPlayer::Instance()->mExtraNameFilter, c.filter);
    if (c.draws.empty()) {
      EXPECT_EQ(tzDefaultSeed, before) << "no draw";
    }
  }
}

#if TZ_RELEASE
TEST_F(PresentationTest, AtFullTimeANonTyingGoalEndsTheMatchAndEachGoalIsGradedAsAHighlight) {
  LoadSource(Source("function GoalSuddenDeath\n  calln Suspend\n  ret\nend\n"
                    "function GoalCaptainCelebration\n  calln Suspend\n  ret\nend\n",
                    {"GoalSuddenDeath", "GoalCaptainCelebration"}));
  NisPlayer* nis = NisPlayer::Instance();
  struct Case {
    const char* what;
    int side;
    s32 ours, theirs;
    f32 duration;   // the game's; the clock stands at 0
    const char* function;
    HighlightQuality quality;
    int gameWinner;   // -1: not set
  };
  // With the clock at 0, a duration of 0 means full time is reached and 1000 means it is far off.
  // The game's winner follows the score and not the scorer: the home goal that makes it 1-2 is
  // side 0's goal, but side 1 wins the match. An equaliser sets no winner, so the -1 stored before
  // each goal remains.
  const Case cases[] = {
      {"an away goal taking the lead at full time", 1, 2, 1, 0.0f, "GoalSuddenDeath",
       HIGHLIGHT_QUALITY_GOAL_INCREASE_DIFF, 1},
      {"a home goal still behind at full time", 0, 1, 2, 0.0f, "GoalSuddenDeath", HIGHLIGHT_QUALITY_GOAL_DECREASE_DIFF,
       1},
      {"a home lead at full time", 0, 3, 1, 0.0f, "GoalSuddenDeath", HIGHLIGHT_QUALITY_GOAL_INCREASE_DIFF, 0},
      {"an equaliser at full time celebrates", 1, 1, 1, 0.0f, "GoalCaptainCelebration",
       HIGHLIGHT_QUALITY_GOAL_EQUALIZER, -1},
      {"a lead before full time celebrates", 1, 2, 1, 1000.0f, "GoalCaptainCelebration",
       HIGHLIGHT_QUALITY_GOAL_INCREASE_DIFF, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_P->Reset();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    g_pGame->m_fGameDuration = c.duration;
    nis->mWinnerSide[NIS_GAME_WINNER] = -1;
    Goal(c.side, 0, c.ours, c.theirs);
    EXPECT_STREQ(m_P->mCurrentFunction, c.function);
    EXPECT_EQ(m_P->mGoalQuality, c.quality);
    EXPECT_EQ(nis->mWinnerSide[NIS_GOAL_WINNER], c.side);
    EXPECT_EQ(nis->mWinnerSide[NIS_GAME_WINNER], c.gameWinner);
  }
  // The big screen does not celebrate a captain's super shot.
  g_pGame->m_fGameDuration = 1000.0f;
  // The seed is left to run on, so every goal gets fresh draws. At 3-1 an ordinary captain's goal
  // would reach the big screen with a chance of 0.8 x 0.2 = 0.16, so fifty goals without it are
  // very unlikely to be luck.
  for (int i = 0; i < 50; ++i) {
    m_P->Reset();
    Goal(0, 0, 3, 1, 6);
    EXPECT_STRNE(m_P->mCurrentFunction, "GoalJumbotron");
  }
}
#endif

TEST_F(PresentationTest, OnlyTheScorersPadsMaySkipACelebrationAndAnyoneWhenTheyHaveNone) {
  LoadSource(Source());
  // The match's characters (the recording is not flushed while they stand).
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 2; ++i) g_pCharacters[side * 4 + i] = &m_Players[side][i];
  // Pad 1 plays for the scorers, pad 2 for the others; pads 0 and 3 for no one.
  m_P->mIsAllowedToSkip[0] = false;
  m_Players[0][1].m_pController = &AIPadManager::mAIPads[1];
  m_Players[1][1].m_pController = &AIPadManager::mAIPads[2];
  Goal(0, 0, 1, 1);
  EXPECT_FALSE(m_P->mIsAllowedToSkip[0]) << "a pad that plays for no one keeps its right";
  EXPECT_TRUE(m_P->mIsAllowedToSkip[1]);
  EXPECT_FALSE(m_P->mIsAllowedToSkip[2]);
  EXPECT_TRUE(m_P->mIsAllowedToSkip[3]);
  // The other side scores: it has a user on pad 2.
  Goal(1, 0, 1, 1);
  EXPECT_FALSE(m_P->mIsAllowedToSkip[1]);
  EXPECT_TRUE(m_P->mIsAllowedToSkip[2]);
  // No user plays for the scorers: every pad may skip.
  m_Players[1][1].m_pController = nullptr;
  // With no user on the scoring side nobody could skip under the usual rule, so all pads are let
  // in. This includes pad 0, which was barred by hand at the start and kept that through both
  // earlier goals.
  Goal(1, 0, 1, 1);
  for (bool allowed : m_P->mIsAllowedToSkip) EXPECT_TRUE(allowed);
  m_Players[0][1].m_pController = nullptr;
  for (cCharacter*& c : g_pCharacters) c = nullptr;
}

TEST_F(PresentationTest, NoPresentationSendsAGoalStraightToTheKickOffAfterItsEffects) {
  LoadSource(Source("function GoalCaptainCelebration\n  calln Suspend\n  ret\nend\n", {"GoalCaptainCelebration"}));
  // The default disc's effects groups, and a goal helper of a group and one of none.
  for (const char* file : {"art/effects/scripts.fx", "art/effects/templates.fx"}) {
    // The file system now reads from the scratch folder, so the effects files have to be copied
    // there before the bundle can be loaded by its usual path.
    std::ifstream in(std::string(MD_DISC_DIR) + "/" + file, std::ios::binary);
    s_Disc->Write(file, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  ASSERT_TRUE(fxLoadGroupBundle("art/effects/scripts.fx"));
  ASSERT_NE(fxGetGroup("confetti"), nullptr);
  HelperObject confetti, none;
  confetti.m_uHashID = 0x5EED;
  // The group's name is the part of the helper's name between "fx_goal_" and the closing number,
  // here "confetti". The second helper has the same form but names a group that does not exist,
  // and must start nothing.
  std::snprintf(confetti.m_szName, sizeof confetti.m_szName, "stands/fx_goal_confetti_01");
  confetti.m_Matrix.SetIdentity();
  confetti.m_Matrix.SetTranslation(tzVector3{{{1.0f, 2.0f, 3.0f}}});
  none.m_uHashID = 0x5EEE;
  std::snprintf(none.m_szName, sizeof none.m_szName, "stands/fx_goal_nosuchgroup_01");
  m_World->m_helperMap.Add(confetti.m_uHashID, &confetti);
  m_World->m_helperMap.Add(none.m_uHashID, &none);
  // Other controllers may already be in the container, so the test counts the difference and not
  // the total.
  const s32 before = EmissionManager::GetContainer().Count();

  Config::Global().Set(PRESENTATION_NO_PRESENTATION_KEY, true);
  m_P->mIsAllowedToSkip[2] = false;
  g_pGame->m_eGameState = GS_POST_GOAL;
  // Here the kick-off happens inside the event handler itself, while Goal would still have the
  // teams in place; the bare match cannot take them, hence the false.
  Goal(0, 0, 1, 0, 0, /*teams=*/false);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);
  EXPECT_STREQ(m_P->mCurrentFunction, "Idle") << "no celebration";
  EXPECT_FALSE(m_P->mIsAllowedToSkip[2]) << "no change of skip rights";
  ASSERT_EQ(EmissionManager::GetContainer().Count(), before + 1) << "the confetti, and nothing for no group";
  const EmissionController* started = EmissionManager::GetContainer().Tail();
  EXPECT_EQ(started->m_uUserData, PRESENTATION_GOAL_FX_USER_DATA);
  EXPECT_FLOAT_EQ(started->GetPosition().y, 2.0f);
  // The map holds pointers to the two helpers, which are locals of this test, so it has to be
  // emptied before they go out of scope.
  m_World->m_helperMap.Clear();
  EmissionManager::Destroy(PRESENTATION_GOAL_FX_USER_DATA, nullptr);
}

// ---- skips -------------------------------------------------------------------------------

TEST_F(PresentationTest, ASkipPassesOverTheRestOfTheSectionAndServesTheInterruptWipeOnce) {
  // The celebration: a wait outside a section, the section (a wait for the
  // players, passed over), then two wipes.
  LoadSource(Source("function GoalSidekickCelebration\n"
                    "  pushs \"cut\"\n  calln SetInterruptWipe\n" +
                        kWaitForPlayers +
                        "  calln BeginSkippable\n" + kWaitForPlayers +
                        "  calln EndSkippable\n"
                        "  pushs \"nosuchwipe\"\n  calln Wipe\n"
                        "  pushs \"nosuchwipe\"\n  calln Wipe\n"
                        "  calln Suspend\n  ret\nend\n",
                    {"GoalSidekickCelebration"}));
  FixedUpdateClock::mSimulationTime = 100.0f;
  InState(GAMESTATE_CUTSCENE);
  m_P->Call("GoalSidekickCelebration", "high");
  m_P->Update(kFrame);
  EXPECT_FALSE(m_P->mInsideByPass);
  // Pad 3 may not skip; pad 0 presses outside the section.
  m_P->mIsAllowedToSkip[3] = false;
  m_P->mIsAllowedToSkip[0] = true;
  // A press held pending: set it as the pad's press would.
  m_P->mSkipPressed = true;
  m_P->Update(kFrame);
  EXPECT_TRUE(m_P->mSkipPressed) << "pending until a section begins";
  EXPECT_FALSE(Has(Dispatch(), GE_PRESENTATION_SKIPPED));
  // The players arrive: the section begins and is passed over at once.
  m_P->mWaitingForCharacterDirectionSince = 0.0f;
  m_P->Update(kFrame);
  EXPECT_TRUE(m_P->mByPassing);
  EXPECT_FALSE(m_P->mSkipPressed);
  EXPECT_TRUE(Has(Dispatch(), GE_PRESENTATION_SKIPPED));
  ASSERT_NE(m_P->mUseInterruptWipe, nullptr);
  EXPECT_STREQ(m_P->mUseInterruptWipe, "cut");
  // This update runs through the section, past EndSkippable and both wipes, and stops at Suspend.
  // The first wipe takes "cut" in place of its own name and uses it up; the second falls back to
  // the name in the script.
  m_P->Update(kFrame);
  EXPECT_TRUE(m_P->mByPassWasSkipped);
  EXPECT_FALSE(m_P->mByPassing);
  EXPECT_EQ(m_P->mUseInterruptWipe, nullptr) << "the interrupt wipe served one wipe";
  EXPECT_FALSE(wiperCallback.mTransitionActive) << "a wipe without a transition ends at once";
}

TEST_F(PresentationTest, ABypassPassesOverWhatPlaysAndWaitsButNotTheOverlays) {
  LoadSource(Source("function GoalBypass\n"
                    "  calln BeginSkippable\n" +
                        kWaitForPlayers +
                        "  calln SendCharactersToBeginPositions\n"
                        "  calln WaitForCharacterDirection\n"
                        "  pushs \"goal\"\n  push 0.5\n  push 1.0\n  calln PlayOverlay\n" +
                        kWaitForScene +
                        "  calln EndSkippable\n"
                        "  calln Suspend\n  ret\nend\n"));
  InState(GAMESTATE_CUTSCENE);
  m_P->Call("GoalBypass", "");
  EXPECT_FLOAT_EQ(m_P->mWaitingForCharacterDirectionSince, 100.0f);
  m_P->mSkipPressed = true;
  m_P->Update(kFrame);
  EXPECT_TRUE(m_P->mByPassing);
  // The rest runs through at once: the players are not sent again, the wait
  // does not wait, but the overlay is scheduled.
  FixedUpdateClock::mSimulationTime = 100.5f;
  m_P->Update(kFrame);
  // The clock stood at 100.5 during the bypass, so a second send would have stamped that time
  // here. The 100 left from the first send shows that the call was passed over.
  EXPECT_FLOAT_EQ(m_P->mWaitingForCharacterDirectionSince, 100.0f) << "passed over";
  EXPECT_EQ(m_P->mOverlayToDisplay, OVERLAY_GOAL) << "the overlay acts during a bypass";
  EXPECT_TRUE(m_P->mByPassWasSkipped);
  EXPECT_FALSE(m_P->mInsideByPass);
  EXPECT_STREQ(m_P->mCurrentFunction, "GoalBypass") << "suspended after the section";
}

// A pad whose skip button is pressed on request.
class SkipPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  // Answers only the remapped query for the skip button. The press does not wear off after one
  // poll as a real one would, so the tests clear the flag themselves before moving on.
  bool PlatJustPressed(int button, bool remap) override { return pressed && remap && button == PAD_SKIP_PRESENTATION; }
  bool PlatJustReleased(int, bool) override { return false; }
  bool pressed = false;
};

TEST_F(PresentationTest, OnlyAPadThatMaySkipIsHeardAndOnlyInACutSceneOrReplay) {
  LoadSource(Source("function GoalLong\n  calln BeginSkippable\n  calln Suspend\n  ret\nend\n"
                    "function PlayHighlight\n  calln BeginSkippable\n  calln Suspend\n  ret\nend\n",
                    {"PlayHighlight"}));
  // These pads live on the stack and stand in the manager's table for the length of the test. The
  // old pointers have to go back at the end, or the table would point at dead objects.
  SkipPad pads[PAD_MAX_PADS];
  cGlobalPad* saved[PAD_MAX_PADS];
  const bool savedTransitions = cPadManager::m_Transitions;
  cPadManager::m_Transitions = true;
  for (int i = 0; i < PAD_MAX_PADS; ++i) {
    saved[i] = cPadManager::m_aPads[i];
    cPadManager::m_aPads[i] = &pads[i];
  }
  m_P->Call("GoalLong", "");
  for (bool& allowed : m_P->mIsAllowedToSkip) allowed = false;
  m_P->mIsAllowedToSkip[2] = true;
  // Pad 1 may not skip; pad 2 may, but not in match play.
  InState(GAMESTATE_CUTSCENE);
  pads[1].pressed = true;
  m_P->Update(kFrame);
  EXPECT_FALSE(m_P->mByPassing) << "pad 1 may not skip";
  pads[1].pressed = false;
  InState(GAMESTATE_MATCH_PLAY);
  pads[2].pressed = true;
  m_P->Update(kFrame);
  EXPECT_FALSE(m_P->mByPassing) << "no press is taken in match play";
  // Pad 2 is still pressed from the match play check, so the change of state alone is what lets
  // the press through.
  InState(GAMESTATE_AUTO_REPLAY);
  m_P->Update(kFrame);
  EXPECT_TRUE(m_P->mByPassing);
  EXPECT_TRUE(Has(Dispatch(), GE_PRESENTATION_SKIPPED));
  pads[2].pressed = false;
  // In the highlights every pad may skip.
  InState(GAMESTATE_CUTSCENE);
  m_P->Reset();
  // All rights are taken away before the call, so the skip heard below can only come from the rule
  // for the highlights. The Reset before it ended the first bypass, which would otherwise pass for
  // the new one.
  for (bool& allowed : m_P->mIsAllowedToSkip) allowed = false;
  m_P->Call("PlayHighlight", "");
#if TZ_RELEASE
  // (The release program hears none in an end-of-game function's first 1.2 s.)
  pads[0].pressed = true;
  // Two updates bring the function to 1.0 s, still inside the deaf period; the third takes it to
  // 1.5 s, and the press, held all along, is heard.
  for (int i = 0; i < 2; ++i) m_P->Update(0.5f);
  EXPECT_FALSE(m_P->mByPassing) << "not in the first 1.2 s";
  m_P->Update(0.5f);
#else
  pads[0].pressed = true;
  m_P->Update(kFrame);
#endif
  EXPECT_TRUE(m_P->mByPassing);
  for (int i = 0; i < PAD_MAX_PADS; ++i) cPadManager::m_aPads[i] = saved[i];
  cPadManager::m_Transitions = savedTransitions;
}

// ---- timers -----------------------------------------------------------------------------

TEST_F(PresentationTest, TheLetterBoxStepsAndTheOverlayFollowsItsDelayAndLength) {
  LoadSource(Source());
  m_P->mLetterBoxEnabled = true;
  for (int i = 0; i < 3; ++i) m_P->Update(0.5f);
  EXPECT_NEAR(m_P->mDisplayLetterBox, 0.15f, 1e-5f) << "0.05 a call, whatever the time";
  // Thirty steps from 0.15 would come to 1.65, so the box has to stop at 1. On the way back the
  // same number would overshoot to -0.5, and it has to stop at 0.
  for (int i = 0; i < 30; ++i) m_P->Update(kFrame);
  EXPECT_FLOAT_EQ(m_P->mDisplayLetterBox, 1.0f);
  m_P->mLetterBoxEnabled = false;
  for (int i = 0; i < 30; ++i) m_P->Update(kFrame);
  EXPECT_FLOAT_EQ(m_P->mDisplayLetterBox, 0.0f);

  struct Case {
    const char* name;
    bool scheduled;
  };
  // Three names lead to the same goal overlay; any name outside them, such as "cup", schedules
  // nothing and leaves the scene invalid.
  for (const Case& c : {Case{"goal", true}, Case{"highlight", true}, Case{"end", true}, Case{"cup", false}}) {
    SCOPED_TRACE(c.name);
    m_P->StopOverlay();
    m_P->PlayOverlay(c.name, 0.5f, 1.0f);
    EXPECT_EQ(m_P->mOverlayToDisplay, c.scheduled ? OVERLAY_GOAL : SCENE_INVALID);
    if (!c.scheduled) continue;
    // With a delay of 0.5 and a length of 1.0 the steps fall at 0.3 (waiting), 0.6 (shown), 1.2
    // (still shown) and 1.8 (gone). The overlay still standing at 1.2 shows that its length does
    // not run during the delay.
    m_P->Update(0.3f);
    EXPECT_FALSE(m_P->mOverlayDisplayed);
    m_P->Update(0.3f);
    EXPECT_TRUE(m_P->mOverlayDisplayed);
    m_P->Update(0.6f);
    EXPECT_EQ(m_P->mOverlayToDisplay, OVERLAY_GOAL);
    m_P->Update(0.6f);
    EXPECT_EQ(m_P->mOverlayToDisplay, SCENE_INVALID) << "stopped after its length";
  }
  // Reset drops a scheduled overlay.
  m_P->PlayOverlay("goal", 0.5f, 1.0f);
  m_P->Reset();
  EXPECT_EQ(m_P->mOverlayToDisplay, SCENE_INVALID);
}

TEST_F(PresentationTest, ASaveIsKeptAsAHighlightASecondLater) {
  LoadSource(Source());
  GameEvent<GoalieSaveData> save(GE_GOALIE_SAVE);
  Presentation::EventHandler(save.get(), nullptr);
  EXPECT_FLOAT_EQ(m_P->mDelayAfterGreatSave, 1.0f);
  m_P->Update(0.6f);
  EXPECT_NEAR(m_P->mDelayAfterGreatSave, 0.4f, 1e-5f);
  // Another 0.6 s would take the remaining 0.4 below zero; the delay stops at exactly 0, the value
  // it has when no save is waiting.
  m_P->Update(0.6f);
  EXPECT_FLOAT_EQ(m_P->mDelayAfterGreatSave, 0.0f);
}

// ---- host functions ------------------------------------------------------------------

TEST_F(PresentationTest, ThePlayersWaitEndsOnTheirArrivalOrAfterItsTimeout) {
  LoadSource(Source("function GoalWait\n" + kWaitForPlayers + "  ret\nend\n"));
  FixedUpdateClock::mSimulationTime = 100.0f;
  InState(GAMESTATE_CUTSCENE);
  m_P->Call("GoalWait", "");
  EXPECT_FLOAT_EQ(m_P->mWaitingForCharacterDirectionSince, 100.0f);
  EXPECT_TRUE(Has(Dispatch(), GE_CHARACTER_DIRECTION));
  // The two checks lie just before and just after the limit. The updates themselves pass only a
  // frame each, so it is the simulation clock that ends the wait. Without this limit a player who
  // never arrives would hold up the match.
  FixedUpdateClock::mSimulationTime = 100.0f + PRESENTATION_CHARACTER_DIRECTION_TIMEOUT - 0.05f;
  m_P->Update(kFrame);
  EXPECT_STREQ(m_P->mCurrentFunction, "GoalWait");
  FixedUpdateClock::mSimulationTime = 100.0f + PRESENTATION_CHARACTER_DIRECTION_TIMEOUT + 0.01f;
  m_P->Update(kFrame);
  EXPECT_STREQ(m_P->mCurrentFunction, "Idle") << "the wait timed out";
}

TEST_F(PresentationTest, ACutWipePlaysNoTransitionAndReturnsAtOnce) {
  LoadSource(Source("function GoalCut\n  pushs \"cut\"\n  calln Wipe\n  ret\nend\n"));
  InState(GAMESTATE_CUTSCENE);
  m_P->Call("GoalCut", "");
  // No Update has been made: Call runs the function at once until it waits or returns, and a cut
  // gives it nothing to wait for.
  EXPECT_TRUE(m_P->IsFinished());
  EXPECT_FALSE(wiperCallback.mTransitionActive);
}

TEST_F(PresentationTest, AWipeWithoutACutPointEndsWithItsTransitionAndStartsNoOther) {
  // A tenth of a second's colour blend, which has no cut point.
  Wiper::Instance();
  if (ScreenTransitionManager::s_pInstance == nullptr) ScreenTransitionManager::CreateInstance();
  ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  char blend[] = "colourblend crossfade 0.1  0 0 0 0  0 0 0 1\n";
  ScreenTransition** found = nullptr;
  // The manager is shared and may hold the transition from an earlier run, so it is added only
  // when its hash is not found. The length leaves out the closing zero of the array.
  if (!manager->m_TransitionMap.Find(tzStringHash("crossfade"), &found)) manager->AddTransitions(blend, sizeof blend - 1);
  // BeginSkippable serves as a marker: mInsideByPass turns true only once the script has passed
  // the wipe, so the flag tells whether Wipe is still holding it.
  LoadSource(Source("function GoalWipe\n  pushs \"crossfade\"\n  calln Wipe\n  calln BeginSkippable\n"
                    "  calln Suspend\n  ret\nend\n"));
  InState(GAMESTATE_CUTSCENE);
  m_P->Call("GoalWipe", "");
  ASSERT_NE(manager->m_pActiveTransition, nullptr);
  EXPECT_TRUE(wiperCallback.mTransitionActive);
  EXPECT_FALSE(m_P->mInsideByPass) << "waits for the wipe";
  // A tenth of a second is about 6 frames at 60 a second. The limit of 20 leaves room to spare,
  // and makes a wipe that never ends fail the test instead of hanging it.
  for (int i = 0; i < 20 && !m_P->mInsideByPass; ++i) m_P->Update(kFrame);
  EXPECT_TRUE(m_P->mInsideByPass) << "the wipe's end ends the call";
  for (int i = 0; i < 3; ++i) m_P->Update(kFrame);
  EXPECT_EQ(manager->m_pActiveTransition, nullptr) << "no second wipe";
  EXPECT_FALSE(wiperCallback.mTransitionActive);
  // The manager outlives the test, so the callback is detached to keep later transitions from
  // reporting to this presentation.
  manager->m_pCallback = nullptr;
}

TEST_F(PresentationTest, TheReplayWaitLastsUntilTheReplayStateEvenWhenTheChoreographyIsDone) {
  LoadSource(Source("function GoalReplay\n  push 6\n  calln PlayAutoReplay\n"
#if TZ_RELEASE
                    "  pushs \"cut\"\n"
#endif
                    "  calln WaitForAutoReplay\n  calln BeginSkippable\n  calln Suspend\n  ret\nend\n"));
  InState(GAMESTATE_CUTSCENE);
  m_P->Call("GoalReplay", "");
  EXPECT_EQ(Requested(), GAMESTATE_AUTO_REPLAY);
  // The choreography being over does not release the script. The wait is for the state itself,
  // which the test supplies by hand further down; ending it early would let the function run on
  // while the cut scene still shows.
  EXPECT_TRUE(ReplayChoreo::Instance()->mbGivenUp) << "no choreography script: given up at once";
  m_P->Update(kFrame);
  EXPECT_FALSE(m_P->mInsideByPass) << "still waiting for the replay state";
  InState(GAMESTATE_AUTO_REPLAY);
  m_P->Update(kFrame);
  EXPECT_TRUE(m_P->mInsideByPass);
  // The choreography is a singleton, so the flag is cleared for the tests after this one.
  ReplayChoreo::Instance()->mbGivenUp = false;
}

#if TZ_RELEASE
// The trophy shown warms the crowd and holds its mood (no decay) until the
// trophy is hidden again; before the crowd is set up only the decay switches.
TEST_F(PresentationTest, TheTrophyShownWarmsTheCrowdAndHoldsItsMoodUntilHidden) {
  LoadSource(Source("function TrophyUp\n  push 1\n  calln ShowCupTrophy\n  ret\nend\n"
                    "function TrophyDown\n  push 0\n  calln ShowCupTrophy\n  ret\nend\n"));
  CrowdMood::CROWD_STATE& crowd = CrowdMood::g_CrowdState;
  const CrowdMood::CROWD_STATE saved = crowd;
  const bool savedInit = CrowdMood::g_Initd;
  // Starts from a blank, neutral state so that the positive mood below has to come from the
  // trophy. The real state was saved above and is put back at the end, as the crowd is global.
  crowd = CrowdMood::CROWD_STATE{};
  crowd.DestMood = CrowdMood::CM_Neutral;
  CrowdMood::g_Initd = true;
  CrowdMood::EnableDecay(true);
  InState(GAMESTATE_CUTSCENE);
  m_P->Call("TrophyUp", "");
  EXPECT_EQ(crowd.DestMood, CrowdMood::CM_Positive);
  EXPECT_EQ(crowd.DestMoodLevel, 10);
  EXPECT_FALSE(CrowdMood::g_DoDecay) << "the mood holds while the trophy shows";
  // A call made while a function is current only queues, so each step returns to "Idle" first to
  // have the next function run at once.
  m_P->Reset();
  m_P->Call("TrophyDown", "");
  EXPECT_EQ(crowd.DestMood, CrowdMood::CM_Positive) << "hiding it changes no mood";
  EXPECT_EQ(crowd.DestMoodLevel, 10);
  EXPECT_TRUE(CrowdMood::g_DoDecay);
  CrowdMood::g_Initd = false;
  m_P->Reset();
  m_P->Call("TrophyUp", "");
  EXPECT_EQ(crowd.DestMoodLevel, 10) << "no crowd set up: no mood pushed";
  EXPECT_FALSE(CrowdMood::g_DoDecay);
  crowd = saved;
  CrowdMood::g_Initd = savedInit;
  CrowdMood::EnableDecay(true);
}
#endif

TEST_F(PresentationTest, AnUnknownHostFunctionIsAScriptError) {
#if TZ_RELEASE
  const u32 first = 31;
#else
  const u32 first = 29;
#endif
  // Host functions are numbered from 0, so their count is also the first number that no function
  // has. Adding one means changing the enum, the native table and the number here together, and
  // the numbers differ between the two programs.
  EXPECT_EQ(static_cast<u32>(PRES_NUM_FUNCTIONS), first);
  bcasm::NativeTable natives;
  std::vector<std::string> messages;
  ASSERT_TRUE(bcasm::LoadNativeTable(MD_PRESENTATION_NATIVES, natives, messages));
  EXPECT_EQ(natives.size(), static_cast<size_t>(first)) << "the table names every host function";
#if TZ_RELEASE
  // The release program ends the run (the development one halts).
  LoadSource(Source("native Beyond " + std::to_string(first) + " 0\n"
                    "function GoalBeyond\n  calln Beyond\n  calln BeginSkippable\n  ret\nend\n"));
  m_P->Call("GoalBeyond", "");
  EXPECT_TRUE(m_P->IsFinished());
  EXPECT_TRUE(m_P->HasFailed());
  EXPECT_FALSE(m_P->mInsideByPass);
#endif
}

// ---- the default disc ------------------------------------------------------------------

TEST(PresentationDisc, TheDefaultDiscsScriptHoldsEveryFunctionTheGameStarts) {
  std::ifstream in(std::string(MD_DISC_DIR) + "/" + PRESENTATION_SCRIPT_FILE, std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only loads the image and looks names up. No function is run, so the host call the base class
  // demands can stay empty.
  struct Probe : InterpreterCore {
    Probe() : InterpreterCore(PRESENTATION_STACK_WORDS) {}
    void DoFunctionCall(u32) override {}
  } probe;
  // aligned_alloc wants a size that is a multiple of the alignment, so the image's size is rounded
  // up: with an alignment of 32, an image of 100 bytes would get 128. The loader is still given
  // the true size.
  const size_t room = (image.size() + PRESENTATION_IMAGE_ALIGNMENT - 1) / PRESENTATION_IMAGE_ALIGNMENT *
                      PRESENTATION_IMAGE_ALIGNMENT;
  void* aligned = std::aligned_alloc(PRESENTATION_IMAGE_ALIGNMENT, room);
  std::memcpy(aligned, image.data(), image.size());
  ASSERT_TRUE(probe.LoadByteCode(aligned, static_cast<u32>(image.size()), "disc"));
  std::vector<std::string> names = kGameFunctions;
  names.push_back("Idle");
  for (const std::string& name : names) EXPECT_TRUE(probe.FunctionExists(tzStringHash(name.c_str()))) << name;
  // The interpreter works on the buffer it was given, so it is detached before the buffer is
  // freed; the probe itself lives until the end of the test.
  probe.LoadByteCode(nullptr, 0, "disc");
  std::free(aligned);
}

}  // namespace
