// The match object and the AI event handler: the handler's table (bombs,
// shells, the clock held through super shots, the kick-off), the kick-off
// reset, the goal check, the end of time, the boss countdown, the thought
// budget, and the interim play of the field players and the keepers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/global/src/physics/physicsworld.h"
#include "global/src/ai/ailoader.h"
#include "global/src/ai/field.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/powerup.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/audio.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/matrixeffectcam.h"
#include "global/src/db/gameinfo.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/main/gamestates.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/render/presentation.h"
#include "global/src/render/screeneffects.h"
#include "global/src/world/stadium.h"
#include "tests/global/ai/player_fixture.h"
#include "tests/support/matchworld.h"

namespace matchcoretest {

using playertest::kTick;
using playertest::PlayerMatch;
using playertest::V;

// The fixture for the tests below. It adds a physics world, nets, the match's event handler and a
// recorder to what PlayerMatch sets up. A test raises an event or moves the match on with Play,
// then calls Dispatch to deliver the queue, and reads the results from the players, from g_pGame,
// or from m_Stats and m_Goals. Raising alone changes nothing, so a check placed before Dispatch
// sees the old state.
class MatchTest : public PlayerMatch {
protected:
  // The base comes first because the lines after it use its ball, teams, events and game. The
  // globals are switched to this fixture's world and space before the ball's body is made, so the
  // body is constructed with them in place. The shuffle of the update order comes last, after the
  // seed has been set.
  void SetUp() override {
    PlayerMatch::SetUp();
    tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
    ClockManager::Initialize();
    // A fixed seed makes the draws that start from it the same in each run. It has to be set
    // before the players' order is shuffled at the end of SetUp.
    tzDefaultSeed = 4242u;
    m_World = std::make_unique<PhysicsWorld>();
    m_Space = std::make_unique<SimpleCollisionSpace>(m_World.get());
    // The globals that were in place are kept and put back in TearDown, so a later test does not
    // find pointers to this fixture's freed world and space.
    m_SavedWorld = g_PhysicsWorld;
    m_SavedSpace = g_CollisionSpace;
    g_PhysicsWorld = m_World.get();
    g_CollisionSpace = m_Space.get();
    // The ball gets a body because BallInNet and the goal tests mark a goal through the body's
    // mbIsInsideNet. The link back from the body to the ball is set by hand on the next line.
    m_Ball->m_pPhysicsBall = new PhysicsAIBall(BALL_RADIUS);
    m_Ball->m_pPhysicsBall->m_pAIBall = m_Ball;
    m_Nets[0] = std::make_unique<cNet>(0);
    m_Nets[1] = std::make_unique<cNet>(1);
    matchworld::SeatNets(m_Teams, {m_Nets[0].get(), m_Nets[1].get()});
    m_Events->AddEventHandler(AIEventHandler, nullptr, GE_HANDLER_MATCH_LOGIC);
    // The recorder listens to every group and gets the fixture as its parameter. RecordStats is
    // static, so this pointer is its one way to m_Stats and m_Goals.
    m_Events->AddEventHandler(&MatchTest::RecordStats, this, EVENT_ALL_GROUPS);
    FixedUpdateTask::mTimeScale = 1.0f;
    // No state is chosen here. A test that depends on the state sets m_eGameState directly when it
    // wants the bare value, or goes through InitGameState when it also wants what entering that
    // state does, such as starting the clock.
    g_pGame->m_eGameState = GS_NONE;
    g_pGame->RandomizePlayerUpdateOrder();
  }
  // Takes things down roughly in reverse. The power-ups are reset before the loose items are
  // deleted, the nets leave the teams before the base goes, and the world's globals are restored
  // before the objects behind them are freed. The space goes before the world, since it was built
  // on a pointer to that world. Keep this order when adding something to SetUp.
  void TearDown() override {
    g_pGame->ResetPowerups(true);
    for (PowerupBase*& item : m_Items) delete item;
    m_Items.clear();
    cCameraManager::Remove(eCameraType_MatrixEffect);
    matchworld::UnseatNets(m_Teams);
    PlayerMatch::TearDown();
    FakeBallWorld::Destroy();
    g_PhysicsWorld = m_SavedWorld;
    g_CollisionSpace = m_SavedSpace;
    m_Space.reset();
    m_World.reset();
    tzFree(tzTaskManager::m_pInstance);
    tzTaskManager::m_pInstance = nullptr;
  }

  // Copies the payloads of goals and of hit statistics while the event is being dispatched,
  // because the pointer from GetData belongs to the event. An event without a fitting payload is
  // passed over. Nothing is emptied here: a test that counts records clears the vector before each
  // case.
  static void RecordStats(Event* event, void* param) {
    if (event->m_uEventID == GE_GOAL_SCORED) {
      if (const GoalScoredData* d = event->GetData<GoalScoredData>()) static_cast<MatchTest*>(param)->m_Goals.push_back(*d);
    }
    if (event->m_uEventID != GE_POWERUP_HIT_STATS) return;
    if (const CollisionPowerupStatsData* d = event->GetData<CollisionPowerupStatsData>())
      static_cast<MatchTest*>(param)->m_Stats.push_back(*d);
  }
  // The events of this frame's dispatch and of the next (what the handler
  // raised while dispatching).
  std::vector<u32> Dispatch() {
    // Two rounds are needed because the handler answers one event by raising another. A bomb, for
    // example, is delivered in the first round and its GE_POWERUP_HIT_STATS in the second, which
    // is when RecordStats sees it. The numbers of both rounds are returned in one list, so a
    // caller cannot tell from it which round an event came in.
    std::vector<u32> numbers;
    for (int frame = 0; frame < 2; ++frame) {
      for (const Raised& r : TakeEvents()) numbers.push_back(r.number);
    }
    return numbers;
  }
  static bool Has(const std::vector<u32>& numbers, u32 n) {
    for (u32 x : numbers)
      if (x == n) return true;
    return false;
  }
  // A bare thrown item of the kind by the thrower (none: the boss).
  PowerupBase* Item(ePowerUpType kind, cFielder* thrower, s32 pad) {
    // m_Items keeps each item until TearDown deletes it, so a test must not delete one itself. The
    // item is not entered in g_pPowerups; a test that wants the match to find it there puts it in,
    // and takes it out again.
    PowerupBase* item = new PowerupBase();
    item->m_eType = kind;
    item->m_pThrower = thrower;
    item->m_nThrowerPadID = pad;
    m_Items.push_back(item);
    return item;
  }
  void Bomb(const tzVector3& at, f32 radius, cFielder* thrower, s32 pad, bool freeze) {
    // Raise hands back the payload of an event that is already queued, so the fields may be filled
    // in until the next dispatch. The assertion leaves only this helper when it fails, not the
    // test that called it.
    CollisionBlastikData* d = GameEvents::Raise<CollisionBlastikData>(GE_BLASTIK_EXPLOSION);
    ASSERT_NE(d, nullptr);
    d->v3ExplosionLocation = at;
    d->fExplosionRadius = radius;
    d->pThrower = thrower;
    d->nThrowerPadID = pad;
    d->bIsFreezeBomb = freeze;
  }
  bool ClockRunning() const { return g_pGame->m_pGameClock->m_clockState == CLOCK_ON; }
  // Match play for that long: the clock task, then the fixed steps.
  void Play(f32 seconds) {
    // The margin of 1e-4 absorbs the rounding of the repeated additions. Play(kTick) therefore
    // runs exactly one step: t starts at 0, which is below the limit, and is kTick after one pass,
    // which is not. Without the margin a longer span could gain a step. The clocks move first, so
    // the match update of a step already sees the new time.
    for (f32 t = 0.0f; t < seconds - 1e-4f; t += kTick) {
      ClockManager::Update(kTick);
      g_pGame->PreUpdate(kTick);
      g_pGame->Update(kTick);
    }
  }
  // The ball in the net of that side (0 the home net at negative x).
  void BallInNet(int net) {
    // Both the place and the flag are set, and the flag stays up until a test lowers it. Updates
    // that follow therefore go on seeing the ball in the net, which is what the test of a goal
    // counting once relies on.
    m_Ball->m_v3Position = V(net == 0 ? -21.5f : 21.5f, 0.0f, 0.5f);
    m_Ball->m_pPhysicsBall->mbIsInsideNet = true;
  }

  // The space is declared after the world it was built on, so even without the resets in TearDown
  // it would be destroyed first.
  std::unique_ptr<PhysicsWorld> m_World;
  std::unique_ptr<SimpleCollisionSpace> m_Space;
  PhysicsWorld* m_SavedWorld = nullptr;
  SimpleCollisionSpace* m_SavedSpace = nullptr;
  std::unique_ptr<cNet> m_Nets[2];
  // These are owning raw pointers, deleted in TearDown. An item that is marked m_bShouldDestroy
  // during a test can therefore still be read afterwards.
  std::vector<PowerupBase*> m_Items;
  std::vector<CollisionPowerupStatsData> m_Stats;
  std::vector<GoalScoredData> m_Goals;
};

// ---- the handler's table -------------------------------------------------------------------

TEST_F(MatchTest, ABombHitsOnlyInPlayAndCountsForTheThrowerEvenOnItsTeammates) {
  // Everyone stands within the blast radius of 3: the thrower at its centre, a teammate 1 to one
  // side and an opponent 1 to the other. In play the result must be two hits and two statistics,
  // both credited to the thrower. The state alone decides whether anything happens, as the places
  // are the same in each case.
  cFielder* thrower = m_Fielders[0][0];
  cFielder* teammate = m_Fielders[0][1];
  cFielder* opponent = m_Fielders[1][1];
  Place(thrower, V(0.0f, 0.0f, 0.0f));
  Place(teammate, V(1.0f, 0.0f, 0.0f));
  Place(opponent, V(-1.0f, 0.0f, 0.0f));
  struct Case {
    eGameState state;
    bool hits;
  };
  for (const Case c : {Case{GS_POST_GOAL, false}, Case{GS_KICKOFF, false}, Case{GS_GAMEPLAY, true},
                       Case{GS_OVERTIME, true}}) {
    g_pGame->m_eGameState = c.state;
    m_Stats.clear();
    // The hit counters go on growing from case to case, so each case compares against the sum
    // taken just before its own bomb.
    const s32 before = teammate->m_Interim.nItemHits + opponent->m_Interim.nItemHits;
    PowerupBase* near = Item(POWER_UP_GREEN_SHELL, nullptr, -1);
    near->m_v3Position = V(0.5f, 0.0f, 0.0f);
    // The blast finds loose items through g_pPowerups, so this one is entered there for the length
    // of the dispatch. It is taken out right after, because m_Items still owns it and will delete
    // it.
    g_pPowerups[0] = near;
    Bomb(V(0, 0, 0), 3.0f, thrower, 2, false);
    Dispatch();
    g_pPowerups[0] = nullptr;
    EXPECT_EQ(teammate->m_Interim.nItemHits + opponent->m_Interim.nItemHits - before, c.hits ? 2 : 0) << c.state;
    EXPECT_EQ(thrower->m_Interim.nItemHits, 0) << "the thrower is spared";
    ASSERT_EQ(m_Stats.size(), c.hits ? 2u : 0u) << c.state;
    for (const CollisionPowerupStatsData& s : m_Stats) {
      EXPECT_EQ(s.pThrower, thrower);
      EXPECT_EQ(s.nThrowerPadID, 2);
    }
    EXPECT_EQ(near->m_bShouldDestroy != 0, c.hits) << "items near the blast go only in play";
    // Up again for the next case.
    teammate->m_Interim.tKnockedDown.m_uPackedTime = 0;
    // A hit leaves its victim on the ground, and a victim already down gives no statistic, as the
    // next test shows. Without the two resets the overtime case could not collect its two records
    // after the gameplay case.
    opponent->m_Interim.tKnockedDown.m_uPackedTime = 0;
  }
}

// Each of the three players is spared something for a different reason. One stands at 3.5, outside
// the radius of 3; the other two stand at 1, well inside, and differ only in being down or
// protected. The thrower is from the other side, so the empty statistics cannot come from a rule
// about teammates.
TEST_F(MatchTest, ABombSparesTheFarTheFallenAndTheStar) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  cFielder* thrower = m_Fielders[1][0];
  cFielder* far = m_Fielders[0][0];
  cFielder* fallen = m_Fielders[0][1];
  cFielder* star = m_Fielders[0][2];
  Place(far, V(3.5f, 0.0f, 0.0f));
  Place(fallen, V(0.0f, 1.0f, 0.0f));
  Place(star, V(0.0f, -1.0f, 0.0f));
  fallen->m_bFallenDown = true;
#if TZ_RELEASE
  // The release bomb asks the player whether it is invincible.
  star->m_bInvincible = true;
#else
  // This build looks at the power-up a player is under, where the release looks at the flag.
  // Setting only the one that the build reads shows which of the two it goes by.
  star->m_ePowerup = POWER_UP_STAR;
#endif
  Bomb(V(0, 0, 0), 3.0f, thrower, 1, false);
  Dispatch();
  EXPECT_EQ(far->m_Interim.nItemHits, 0);
  EXPECT_EQ(star->m_Interim.nItemHits, 0);
  EXPECT_EQ(fallen->m_Interim.nItemHits, 1) << "a player already down is hit again";
  EXPECT_TRUE(m_Stats.empty()) << "but a player already down does not count for the thrower";
}

// Here, unlike with a bomb, the side of the victim decides: the hit itself always lands, but only
// one on an opponent is credited. The six cases use six different victims, so none of them is
// still lying down from an earlier case and no timer has to be reset between them.
TEST_F(MatchTest, AShellOrBananaOnATeammateGivesNoStatistic) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  cFielder* thrower = m_Fielders[0][0];
  struct Case {
    u32 event;
    cFielder* victim;
    bool counts;
  };
  for (const Case c : {Case{GE_SHELL_HIT, m_Fielders[0][1], false}, Case{GE_SHELL_HIT, m_Fielders[1][1], true},
                       Case{GE_FREEZE_HIT, m_Fielders[0][2], false}, Case{GE_FREEZE_HIT, m_Fielders[1][2], true},
                       Case{GE_BANANA_HIT, m_Fielders[0][3], false}, Case{GE_BANANA_HIT, m_Fielders[1][3], true}}) {
    m_Stats.clear();
    const s32 before = c.victim->m_Interim.nItemHits;
    // The banana cases make an item too, but their payload has no field for it, so it only waits
    // in m_Items for deletion. For the two shell events the item's type and the type in the
    // payload are kept the same.
    PowerupBase* item = Item(c.event == GE_FREEZE_HIT ? POWER_UP_FREEZE_SHELL : POWER_UP_GREEN_SHELL, thrower, 3);
    if (c.event == GE_SHELL_HIT) {
      CollisionPlayerShellData* d = GameEvents::Raise<CollisionPlayerShellData>(GE_SHELL_HIT);
      d->pPlayer = c.victim;
      d->pPowerup = item;
      d->eType = item->m_eType;
      d->eSize = item->meSize;
      d->pThrower = thrower;
      d->nThrowerPadID = 3;
    } else if (c.event == GE_FREEZE_HIT) {
      CollisionPlayerFreezeData* d = GameEvents::Raise<CollisionPlayerFreezeData>(GE_FREEZE_HIT);
      d->pPlayer = c.victim;
      d->pPowerup = item;
      d->eType = item->m_eType;
      d->pThrower = thrower;
      d->nThrowerPadID = 3;
    } else {
      CollisionPlayerBananaData* d = GameEvents::Raise<CollisionPlayerBananaData>(GE_BANANA_HIT);
      d->pPlayer = c.victim;
      d->pThrower = thrower;
      d->nThrowerPadID = 3;
    }
    Dispatch();
    EXPECT_EQ(c.victim->m_Interim.nItemHits, before + 1) << c.event;
    ASSERT_EQ(m_Stats.size(), c.counts ? 1u : 0u) << c.event;
    if (c.counts) {
      EXPECT_EQ(m_Stats[0].nThrowerPadID, 3);
    }
  }
  // A hit that does not take (the star) counts for nobody.
  m_Stats.clear();
  // The victim is an opponent, for whom a statistic would be given if the hit landed. The empty
  // list therefore comes from the star and not from the rule about teammates.
  m_Fielders[1][0]->m_ePowerup = POWER_UP_STAR;
  CollisionPlayerShellData* d = GameEvents::Raise<CollisionPlayerShellData>(GE_SHELL_HIT);
  d->pPlayer = m_Fielders[1][0];
  d->pPowerup = Item(POWER_UP_RED_SHELL, thrower, 3);
  d->eType = POWER_UP_RED_SHELL;
  d->pThrower = thrower;
  d->nThrowerPadID = 3;
  Dispatch();
  EXPECT_TRUE(m_Stats.empty());
}

TEST_F(MatchTest, TheClockHoldsThroughASuperShotAndStaysStoppedAfterAGoal) {
  // The clock is started by entering play through InitGameState, since writing m_eGameState alone
  // would not do it. From there the events take turns: the start of a super shot or the reception
  // of a pass stops the clock, and the end event starts it again only if the match is still in
  // play. After a goal neither end event may start it.
  g_pGame->InitGameState(GS_GAMEPLAY);
  ASSERT_TRUE(ClockRunning());
  GameEvents::Raise(GE_SUPER_SHOT_START);
  Dispatch();
  EXPECT_FALSE(ClockRunning());
  GameEvents::Raise(GE_SUPER_SHOT_END);
  Dispatch();
  EXPECT_TRUE(ClockRunning()) << "the shot ended in play";
  GameEvents::Raise(GE_RECEIVE_PASS);
  Dispatch();
  EXPECT_FALSE(ClockRunning());
  // The super shot scores: the pass ends in the post-goal state.
  g_pGame->InitGameState(GS_POST_GOAL);
  for (u32 end : {GE_SUPER_SHOT_END, GE_PASS_TARGET_CLEARED}) {
    GameEvents::Raise(end);
    Dispatch();
    EXPECT_FALSE(ClockRunning()) << end;
  }
#if !TZ_RELEASE
  // With "No_Clock" the clock stays stopped in play too.
  g_pGame->m_eGameState = GS_GAMEPLAY;
  // This is a global, so it is lowered again right after the dispatch and before the check. Later
  // tests would otherwise inherit a clock that does not start.
  g_bNoEndGame = true;
  GameEvents::Raise(GE_SUPER_SHOT_END);
  Dispatch();
  g_bNoEndGame = false;
  EXPECT_FALSE(ClockRunning());
#endif
}

// A sound player whose every sound plays (the handle is a token, no voice).
class LoopingSFX : public Audio::cCharacterSFX {
public:
  // The address of the member serves as a handle that counts as a sound under way, which is what
  // makes the movement loop read as started. It points to an int and not to a voice, so it may be
  // compared but not used as one.
  Audio::SFXHandle Play(Audio::SoundAttributes&) override { return reinterpret_cast<Audio::SFXHandle>(&m_Token); }
  int m_Token = 0;
};

// All ten players start a running loop, and after the event only the two keepers may still have
// theirs. That is why the expected value is IsGoalieType itself. The assertion in the first loop
// makes sure that there was a sound to stop, for otherwise the field players would pass without
// the handler doing anything.
TEST_F(MatchTest, TheEndOfTheGamesPresentationStopsTheFieldPlayersRunningSounds) {
  std::vector<cPlayer*> players;
  for (int side = 0; side < 2; ++side) {
    for (cFielder* f : m_Fielders[side]) players.push_back(f);
    players.push_back(m_Goalies[side]);
  }
  for (cPlayer* p : players) {
    p->m_pCharacterSFX = new LoopingSFX;
    p->m_pCharacterSFX->StartMovementLoop();
    ASSERT_TRUE(p->m_pCharacterSFX->IsMovementLoopStarted());
  }
  GameEvents::Raise(GE_PRESENTATION_FINISHED);
  Dispatch();
  for (cPlayer* p : players)
    EXPECT_EQ(p->m_pCharacterSFX->IsMovementLoopStarted(), p->IsGoalieType())
        << "side " << p->GetSide() << " player " << p->m_ID;
  for (cPlayer* p : players) {
    // The test made these sound players, so it deletes them here and clears the pointers before
    // the base fixture takes the players down.
    delete p->m_pCharacterSFX;
    p->m_pCharacterSFX = nullptr;
  }
}

// The effect leaves its traces in globals: a counter, the last owner and the last place. The
// counter is compared with its value just before, since it keeps what earlier contacts added. The
// owner must be the very object that touched the wall, the ball in one case and the shell in the
// other.
TEST_F(MatchTest, TheFenceSparksWhereTheBallOrAnItemMeetsTheWall) {
  PowerupBase* shell = Item(POWER_UP_GREEN_SHELL, m_Fielders[0][0], 0);
  struct Case {
    u32 event;
    // An untyped pointer, so that the ball and an item can stand in the same column and be
    // compared by address.
    const void* owner;
    tzVector3 at;
  };
  for (const Case c : {Case{GE_BALL_WALL_COLLISION, m_Ball, V(20.6f, 3.0f, 0.5f)},
                       Case{GE_POWERUP_WALL_COLLISION, shell, V(-4.0f, -12.08f, 0.3f)}}) {
    const u32 before = g_nElectricFenceBallEffects;
    if (c.event == GE_BALL_WALL_COLLISION) {
      CollisionBallWallData* d = GameEvents::Raise<CollisionBallWallData>(c.event);
      d->pBall = m_Ball;
      d->position = c.at;
      d->normal = V(-1.0f, 0.0f, 0.0f);
    } else {
      CollisionPowerupWallData* d = GameEvents::Raise<CollisionPowerupWallData>(c.event);
      d->pPowerup = shell;
      d->position = c.at;
      d->normal = V(0.0f, 1.0f, 0.0f);
    }
    Dispatch();
    EXPECT_EQ(g_nElectricFenceBallEffects, before + 1) << c.event;
    EXPECT_EQ(g_pLastElectricFenceBallEffectOwner, c.owner) << c.event;
    EXPECT_EQ(g_v3LastElectricFenceBallEffect.y, c.at.y) << c.event;
  }
  // A contact whose payload is missing sparks nothing.
  const u32 before = g_nElectricFenceBallEffects;
  GameEvents::Raise(GE_POWERUP_WALL_COLLISION);
  Dispatch();
  EXPECT_EQ(g_nElectricFenceBallEffects, before);
}

// The victim is at 0.5 in a blast of radius 3 each time, so only its action and clip decide. The
// electrocution rows mark the border: in the release 117 and 118 can be broken and 116 cannot,
// while the development program spares all three. The first row is the control, a plain runner who
// is hit in both.
TEST_F(MatchTest, ABombSparesPlayersInReactionsItCannotBreak) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  cFielder* thrower = m_Fielders[1][0];
  cFielder* victim = m_Fielders[0][1];
  Place(victim, V(0.5f, 0.0f, 0.0f));
  struct Case {
    eFielderActionState action;
    s32 anim;
    bool hitInDevelopment, hitInRelease;
  };
  const Case cases[] = {
      {ACTION_RUNNING, 0, true, true},
      {ACTION_STS_HIT_REACT, 0, false, false},
      {ACTION_SQUISH_REACT, 0, false, false},
      // The release lets a blast end the last two clips of an electrocution.
      {ACTION_ELECTROCUTION, 117, false, true},
      {ACTION_ELECTROCUTION, 118, false, true},
      {ACTION_ELECTROCUTION, 116, false, false},
  };
  for (const Case& c : cases) {
    victim->m_eActionState = c.action;
    victim->m_eAnimID = c.anim;
    // The case before may have knocked the victim down. Clearing the timer leaves the action and
    // the clip as the only things that differ between the rows.
    victim->m_Interim.tKnockedDown.m_uPackedTime = 0;
    const s32 before = victim->m_Interim.nItemHits;
    Bomb(V(0, 0, 0), 3.0f, thrower, 1, false);
    Dispatch();
    const bool hit = TZ_RELEASE ? c.hitInRelease : c.hitInDevelopment;
    EXPECT_EQ(victim->m_Interim.nItemHits - before, hit ? 1 : 0) << c.action << " anim " << c.anim;
  }
}

// The slide is put into SLIDE_ATTACK_DOWN before each case, so finding SLIDE_ATTACK_DECELERATE
// afterwards can only be the wall's work. The second case shows that a slide which has not won
// carries on, and the third that the success flag means nothing while the player is in another
// action.
TEST_F(MatchTest, AWallBreaksOffAWonSlideInTheReleaseOnly) {
  cFielder* slider = m_Fielders[0][2];
  struct Case {
    eFielderActionState action;
    bool won;
    bool breaksOff;
  };
  for (const Case c : {Case{ACTION_SLIDE_ATTACK, true, TZ_RELEASE != 0}, Case{ACTION_SLIDE_ATTACK, false, false},
                       Case{ACTION_RUNNING, true, false}}) {
    slider->m_eActionState = c.action;
    slider->mActionSlideAttackVars.eSlideAttackState = SLIDE_ATTACK_DOWN;
    slider->mActionSlideAttackVars.bAttackSucceeded = c.won;
    CollisionPlayerWallData* d = GameEvents::Raise<CollisionPlayerWallData>(GE_PLAYER_WALL_COLLISION);
    d->pPlayer = slider;
    d->position = V(0.0f, 12.0f, 0.0f);
    d->normal = V(0.0f, -1.0f, 0.0f);
    Dispatch();
    EXPECT_EQ(slider->mActionSlideAttackVars.eSlideAttackState == SLIDE_ATTACK_DECELERATE, c.breaksOff)
        << c.action << " won " << c.won;
  }
}

// The places the presentation gives, four a side.
struct Directions {
  tzVector3 home[g_nNumFieldersPerTeam];
  tzVector3 away[g_nNumFieldersPerTeam];
};

// No two players share a place, so a mixed-up index or side shows at once. Home player 2, for
// example, goes to (-5, 3) and away player 2 to the mirrored point (5, -3).
Directions SomePlaces() {
  Directions d;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    d.home[i] = V(-3.0f - static_cast<f32>(i), 1.5f * static_cast<f32>(i), 0.0f);
    d.away[i] = V(3.0f + static_cast<f32>(i), -1.5f * static_cast<f32>(i), 0.0f);
  }
  return d;
}

// The payload takes pointers to the two arrays and not copies of them. The Directions object must
// therefore live until the event has been dispatched; passing a temporary would leave the handler
// reading memory that is gone.
void RaiseDirections(const Directions& places) {
  CharacterDirectionData* d = GameEvents::Raise<CharacterDirectionData>(GE_CHARACTER_DIRECTION);
  ASSERT_NE(d, nullptr);
  d->home = places.home;
  d->away = places.away;
}

TEST_F(MatchTest, TheDirectionsSendEveryFieldPlayerToItsPlaceAtOnceWhileItRunsElseAfterItsAction) {
  g_pGame->m_eGameState = GS_POST_GOAL;
  // The four running actions start at once; the neighbours of that range and
  // the other actions wait.
  const eFielderActionState actions[2][g_nNumFieldersPerTeam] = {
      {ACTION_RUNNING, ACTION_RECEIVE_PASS, ACTION_RUNNING_WB_TURBO_TURN, ACTION_NEED_ACTION},
      {ACTION_SHOT, ACTION_RUNNING_WB, ACTION_HIT_REACT, ACTION_RUNNING_WB_TURBO}};
  // The actions are written straight into the players. Each side has two inside the running range
  // and two outside it, so both ways of taking a direction are tried for home and for away.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) m_Fielders[side][i]->m_eActionState = actions[side][i];
  const Directions places = SomePlaces();
  // A missing payload and one of another kind send nobody.
  GameEvents::Raise(GE_CHARACTER_DIRECTION);
  // The payload's kind is part of the event, so asking this one for direction data yields nothing.
  // Both bad events go through one dispatch, and the loop below finds every desire and every queue
  // untouched.
  GameEvents::Raise<CollisionChainPlayerData>(GE_CHARACTER_DIRECTION)->pFielder = m_Fielders[0][0];
  Dispatch();
  for (int side = 0; side < 2; ++side) {
    for (cFielder* f : m_Fielders[side]) {
      EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_NEED_DESIRE);
      EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE);
    }
  }

  RaiseDirections(places);
  Dispatch();
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
      SCOPED_TRACE(testing::Message() << "side " << side << " player " << i);
      const cFielder* f = m_Fielders[side][i];
      const tzVector3& place = side == 0 ? places.home[i] : places.away[i];
      // The range check relies on the running actions being neighbours in the enumeration. An
      // action inserted between the two ends would be expected to start at once as well.
      const bool running = actions[side][i] >= ACTION_RUNNING && actions[side][i] <= ACTION_RUNNING_WB_TURBO_TURN;
      if (running) {
        EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_RUN_TO_LOCATION);
        EXPECT_FLOAT_EQ(f->m_Interim.fDesireConfidence, 0.5f);
        // A million seconds is more than eleven days, so in practice the desire does not end by
        // its time. Arrival ends it instead, which a later test in the interim play shows.
        EXPECT_FLOAT_EQ(f->m_tDesireDuration.GetSeconds(), 1000000.0f);
        EXPECT_EQ(f->m_DesireCommonVars.v3DesiredPosition.x, place.x);
        EXPECT_EQ(f->m_DesireCommonVars.v3DesiredPosition.y, place.y);
        EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE);
      } else {
        EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_NEED_DESIRE);
        // The waiting player keeps its present desire, and the whole order sits in the queue as
        // parameters. The place travels in the first option as a vector and the second option
        // stays unspecified. The confidence of 0 belongs to that option; the desire's own
        // confidence shows only once the desire has started.
        const sDesireParams& q = f->m_sQueuedDesireParams;
        EXPECT_EQ(q.eDesireType, FIELDERDESIRE_RUN_TO_LOCATION);
        EXPECT_FLOAT_EQ(q.fDuration, 1000000.0f);
        ASSERT_EQ(q.opt1.mType, FT_VECTOR);
        EXPECT_EQ(q.opt1.mData.vector.x, place.x);
        EXPECT_EQ(q.opt1.mData.vector.y, place.y);
        EXPECT_EQ(q.opt1.Confidence, 0.0f);
        EXPECT_EQ(q.opt1.SelectionChance, 1.0f);
        EXPECT_EQ(q.opt2.mType, FT_UNSPECIFIED);
      }
    }
  }
}

// A sound player that notes every request and plays nothing.
class RecordingSFX : public Audio::cCharacterSFX {
public:
  // The request arrives by reference, so it is copied to be examined later. The answer is that no
  // sound was started, which keeps the caller from holding on to a handle.
  Audio::SFXHandle Play(Audio::SoundAttributes& request) override {
    m_Requests.push_back(request);
    return Audio::SFX_NO_HANDLE;
  }
  std::vector<Audio::SoundAttributes> m_Requests;
};

// Each case puts the ball back with the carrier, chooses whether the victim is down and whether it
// is the target, and sends one hit. Two things are then checked apart: whether the hit landed and
// where the attacker turns next. The two attackers differ for a victim already down, whom the
// biter still bites and the boss ignores.
TEST_F(MatchTest, TheBiterAndTheBossHitAPlayerAndChooseAgainOnlyWhenItWasTheirTarget) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  cFielder* victim = m_Fielders[0][1];
  cFielder* teammate = m_Fielders[0][2];
  cFielder* carrier = m_Fielders[1][3];
  Place(victim, V(0.0f, 0.0f, 0.0f));
  Place(teammate, V(1.0f, 0.0f, 0.0f));
  Grindel biter;
  Gorath boss;
  RecordingSFX bossVoice;
  boss.m_pCharacterSFX = &bossVoice;
  struct Case {
    u32 event;
    bool victimIsTarget;
    bool victimDown;
    bool hit;
    // The new target (none: the target stays).
    cFielder* retarget;
  };
  const Case cases[] = {
      // The biter's next target is the bitten player's nearest teammate who is
      // up (the bitten one lies down now).
      {GE_GRINDEL_HIT, true, false, true, teammate},
      {GE_GRINDEL_HIT, false, false, true, nullptr},
      // The biter bites a player already down too.
      {GE_GRINDEL_HIT, true, true, true, teammate},
      // The boss turns to the ball's carrier.
      {GE_GORATH_HIT, true, false, true, carrier},
      {GE_GORATH_HIT, false, false, true, nullptr},
      // A player already down is left alone.
      {GE_GORATH_HIT, true, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.event << " target " << c.victimIsTarget << " down "
                                    << c.victimDown);
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    // The ball may just have been released by this same player. The timer is cleared so that it
    // cannot stop the player from taking the ball again, and the assertion below confirms that it
    // did.
    carrier->m_tNoPickupTimer.m_uPackedTime = 0;
    carrier->PickupBall(m_Ball);
    ASSERT_EQ(m_Ball->GetOwner(), carrier);
    victim->m_Interim.tKnockedDown.SetSeconds(c.victimDown ? 1.0f : 0.0f);
    cFielder* other = m_Fielders[0][3];
    biter.mpTarget = boss.mpTarget = c.victimIsTarget ? victim : other;
    bossVoice.m_Requests.clear();
    const s32 chainBefore = victim->m_Interim.nChainHits, gorathBefore = victim->m_Interim.nGorathHits;
    if (c.event == GE_GRINDEL_HIT) {
      CollisionChainPlayerData* d = GameEvents::Raise<CollisionChainPlayerData>(c.event);
      d->pFielder = victim;
      d->pChain = &biter;
    } else {
      CollisionGorathPlayerData* d = GameEvents::Raise<CollisionGorathPlayerData>(c.event);
      d->pFielder = victim;
      d->pGorath = &boss;
    }
    Dispatch();
    if (c.event == GE_GRINDEL_HIT) {
      EXPECT_EQ(victim->m_Interim.nChainHits - chainBefore, c.hit ? 1 : 0);
      EXPECT_EQ(victim->m_Interim.pLastChain, &biter);
      EXPECT_EQ(biter.mpTarget, c.retarget != nullptr ? c.retarget : other);
    } else {
      EXPECT_EQ(victim->m_Interim.nGorathHits - gorathBefore, c.hit ? 1 : 0);
      EXPECT_EQ(boss.mpTarget, c.retarget != nullptr ? c.retarget : c.victimIsTarget ? victim : other);
      // The boss's hit line: one of the hit lines, where the boss is, at once.
      ASSERT_EQ(bossVoice.m_Requests.size(), c.hit ? 1u : 0u);
      if (c.hit) {
        const Audio::SoundAttributes& r = bossVoice.m_Requests[0];
        EXPECT_GE(r.mu_Type, static_cast<u32>(Audio::CHARSFX_EFFORTS_HIT_01));
        EXPECT_LE(r.mu_Type, static_cast<u32>(Audio::CHARSFX_EFFORTS_HIT_03));
        EXPECT_EQ(r.posUpdateMethod, VECTORS);
        EXPECT_EQ(r.mf_Volume, 100.0f);
        EXPECT_EQ(r.mf_DelayTime, -1.0f);
      }
    }
  }

  // A missing payload and one of another kind hit nobody.
  victim->m_Interim.tKnockedDown.m_uPackedTime = 0;
  biter.mpTarget = boss.mpTarget = victim;
  bossVoice.m_Requests.clear();
  const s32 chainBefore = victim->m_Interim.nChainHits, gorathBefore = victim->m_Interim.nGorathHits;
  for (u32 event : {GE_GRINDEL_HIT, GE_GORATH_HIT}) {
    GameEvents::Raise(event);
    // Each event is raised twice, once bare and once with a payload made for another event. The
    // counters, the targets and the boss's voice must all stay as they were after the four.
    GameEvents::Raise<CollisionExplosionFragmentPlayerData>(event)->pPlayer = victim;
  }
  Dispatch();
  EXPECT_EQ(victim->m_Interim.nChainHits, chainBefore);
  EXPECT_EQ(victim->m_Interim.nGorathHits, gorathBefore);
  EXPECT_EQ(biter.mpTarget, victim);
  EXPECT_EQ(boss.mpTarget, victim);
  EXPECT_TRUE(bossVoice.m_Requests.empty());
}

TEST_F(MatchTest, TheBiterChoosesItsTeamsCarrierOrReceiverElseTheNearestWhoIsUpElseTheStriker) {
  Grindel biter;
  biter.mv3Position = V(0.0f, 0.0f, 0.0f);
  cTeam* home = &m_Teams[0];
  cFielder* const* f = m_Fielders[0];
  // The biter stands at the origin and the field players at distances 1, 2, 3 and 4 in the order
  // of their index. The nearest is therefore the lowest index that is neither down nor the present
  // target.
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) Place(f[i], V(1.0f + static_cast<f32>(i), 0.0f, 0.0f));
  struct Case {
    const char* what;
    cPlayer* carrier;
    cPlayer* receiver;
    int target;        // the present target (-1 none)
    unsigned down;     // bit i: field player i lies down
    int chosen;        // -1: the striker
  };
  // The rows follow the order of choice: carrier or receiver first, then the nearest, then the
  // striker. In the last row the mask 0x7 has players 0, 1 and 2 on the ground and player 3 is the
  // present target, so nobody is left and the striker is taken. In the row with 1u << 3 the
  // carrier himself is down, and the choice falls to player 0.
  const Case cases[] = {
      {"the team's carrier", f[3], nullptr, -1, 0u, 3},
      {"the team's receiver", nullptr, f[2], -1, 0u, 2},
      {"the other side's carrier does not count", m_Fielders[1][0], nullptr, -1, 0u, 0},
      {"a carrier who is the target does not count", f[3], nullptr, 3, 0u, 0},
      {"a carrier who is down does not count", f[3], nullptr, -1, 1u << 3, 0},
      {"the nearest who is up", nullptr, nullptr, -1, 1u << 0, 1},
      {"the nearest who is not the target", nullptr, nullptr, 0, 0u, 1},
      {"nobody: the striker", nullptr, nullptr, 3, 0x7u, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    m_Ball->ClearPassTarget();
    if (c.carrier != nullptr) {
      c.carrier->m_tNoPickupTimer.m_uPackedTime = 0;
      c.carrier->PickupBall(m_Ball);
    }
    // The receiver is written directly, after the old pass has been cleared, so no ball has to be
    // played. A null here simply means that no pass is under way.
    m_Ball->m_pPassTarget = c.receiver;
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
      f[i]->m_Interim.tKnockedDown.SetSeconds((c.down >> i) & 1u ? 1.0f : 0.0f);
    biter.mpTarget = c.target >= 0 ? f[c.target] : nullptr;
    biter.FindTarget(home);
    EXPECT_EQ(biter.mpTarget, c.chosen >= 0 ? f[c.chosen] : home->GetStriker());
  }
  m_Ball->m_pPassTarget = nullptr;
}

TEST_F(MatchTest, TheBossChasesTheCarrierElseWhomItWouldThrowAt) {
  Gorath boss;
  cFielder* carrier = m_Fielders[1][2];
  carrier->PickupBall(m_Ball);
  // The throw target's side is drawn at random: the carrier wins every draw.
  for (int draw = 0; draw < 8; ++draw) {
    // The target is emptied before each draw, so the choice is made afresh and the carrier cannot
    // merely be left over from the draw before.
    boss.mpTarget = nullptr;
    boss.FindTarget();
    EXPECT_EQ(boss.mpTarget, carrier) << draw;
  }
  // With nobody on the ball the choice is open, so the test can ask only that there is a target
  // and that it is a field player and not a keeper.
  carrier->ReleaseBall();
  boss.mpTarget = nullptr;
  boss.FindTarget();
  ASSERT_NE(boss.mpTarget, nullptr);
  EXPECT_TRUE(boss.mpTarget->IsFielderType());
}

TEST_F(MatchTest, TheBossKnocksTheBallFromItsCarrierAndTheBiterEndsAPassToItsVictim) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  // The hit must undo the carrying from both ends: the ball has no owner and the player no ball.
  // Checking only one of them would miss a half-broken link. The second part does the same for a
  // pass, whose target is cleared when the biter brings down the receiver.
  cFielder* carrier = m_Fielders[1][0];
  Gorath boss;
  carrier->PickupBall(m_Ball);
  CollisionGorathPlayerData* hit = GameEvents::Raise<CollisionGorathPlayerData>(GE_GORATH_HIT);
  hit->pFielder = carrier;
  hit->pGorath = &boss;
  Dispatch();
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_EQ(carrier->m_pBall, nullptr);
  EXPECT_TRUE(carrier->IsFallenDown(0.0f));

  cFielder* receiver = m_Fielders[0][2];
  Grindel biter;
  m_Ball->m_pPassTarget = receiver;
  CollisionChainPlayerData* bite = GameEvents::Raise<CollisionChainPlayerData>(GE_GRINDEL_HIT);
  bite->pFielder = receiver;
  bite->pChain = &biter;
  Dispatch();
  EXPECT_EQ(m_Ball->m_pPassTarget, nullptr);
  EXPECT_TRUE(receiver->IsFallenDown(0.0f));
}

// Three states of the victim are tried, and only the one who is up and can be hurt is hit, and
// that only outside the release. In the release all three rows expect nothing, so there the test
// shows that the event has no effect on the player.
TEST_F(MatchTest, ASidelineFragmentHitsAFieldPlayerInTheDevelopmentProgramOnly) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  cFielder* victim = m_Fielders[1][2];
  struct Case {
    bool down, invincible;
    bool hitInDevelopment;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    victim->m_Interim.tKnockedDown.SetSeconds(c.down ? 1.0f : 0.0f);
    victim->m_bInvincible = c.invincible;
    const s32 before = victim->m_Interim.nFragmentHits;
    CollisionExplosionFragmentPlayerData* d =
        GameEvents::Raise<CollisionExplosionFragmentPlayerData>(GE_FRAGMENT_HIT);
    d->pPlayer = victim;
    d->v3CollisionLocation = V(2.0f, 11.0f, 1.0f);
    d->v3CollisionVelocity = V(0.0f, -6.0f, 2.0f);
    Dispatch();
    const bool hit = !TZ_RELEASE && c.hitInDevelopment;
    EXPECT_EQ(victim->m_Interim.nFragmentHits - before, hit ? 1 : 0) << "down " << c.down << " inv " << c.invincible;
    if (hit) {
      // The place and the speed of the fragment are handed on unchanged, which the plain equality
      // with 11 and -6 from the payload shows.
      EXPECT_EQ(victim->m_Interim.v3FragmentLocation.y, 11.0f);
      EXPECT_EQ(victim->m_Interim.v3FragmentVelocity.y, -6.0f);
      EXPECT_TRUE(victim->IsFallenDown(0.0f));
    }
  }
  // A missing payload and one of another kind hit nobody.
  victim->m_Interim.tKnockedDown.m_uPackedTime = 0;
  victim->m_bInvincible = false;
  const s32 before = victim->m_Interim.nFragmentHits;
  GameEvents::Raise(GE_FRAGMENT_HIT);
  GameEvents::Raise<CollisionChainPlayerData>(GE_FRAGMENT_HIT)->pFielder = victim;
  Dispatch();
  EXPECT_EQ(victim->m_Interim.nFragmentHits, before);
}

TEST_F(MatchTest, TheKickOffPassesAtOnceForTheAIAndWaitsForAHuman) {
  g_pGame->m_eGameState = GS_KICKOFF;
  // Nobody holds the ball: play at once.
  GameEvents::Raise(GE_POST_RESET);
  std::vector<u32> raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_FIELDER_TIMED_ACTION));
  EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);

  // An AI captain passes to a sidekick and play starts.
  g_pGame->m_eGameState = GS_KICKOFF;
  cFielder* captain = m_Fielders[0][0];
  captain->PickupBall(m_Ball);
  // Empties the queue before the event under test is raised, so the list that Dispatch returns
  // holds only what the reset set off.
  TakeEvents();
  GameEvents::Raise(GE_POST_RESET);
  raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_PASS));
  EXPECT_TRUE(Has(raised, GE_FIELDER_TIMED_ACTION));
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  cPlayer* target = m_Ball->GetPassTarget();
  // Any of the three sidekicks will do, so the test does not depend on which one the AI picks.
  EXPECT_TRUE(target == m_Fielders[0][1] || target == m_Fielders[0][2] || target == m_Fielders[0][3]);
  EXPECT_FALSE(captain->mbCanKickoff);
  EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);

  // A human captain gets the wait and no pass.
  g_pGame->m_eGameState = GS_KICKOFF;
  m_Ball->ClearPassTarget();
  captain->PickupBall(m_Ball);
  // Giving the captain a pad is all that makes it human here. The same event as before now starts
  // a wait of 2 s, and the state stays at the kick-off until the pass is made or the wait runs
  // out; a test of the interim play follows both ways to their end.
  captain->SetAIPad(Pad(0));
  TakeEvents();
  GameEvents::Raise(GE_POST_RESET);
  raised = Dispatch();
  EXPECT_FALSE(Has(raised, GE_PASS));
  EXPECT_FALSE(Has(raised, GE_FIELDER_TIMED_ACTION));
  EXPECT_EQ(m_Ball->GetOwner(), captain);
  EXPECT_TRUE(captain->mbCanKickoff);
  EXPECT_FLOAT_EQ(captain->mtKickOffWaitTimer.GetSeconds(), 2.0f);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);

  // A goal takes the pads back.
  GameEvents::Raise<GoalScoredData>(GE_GOAL_SCORED);
  Dispatch();
  EXPECT_EQ(captain->GetGlobalPad(), nullptr);
}

TEST_F(MatchTest, AReceptionByTheOtherSideResetsBothTeamsMarkAndRoleTimers) {
  // The passer is on the home side. A home receiver leaves the timers alone, and an away receiver
  // clears the mark and role timers of both teams, not only of the side that lost the ball. The
  // timers start at 0.3 s because from zero a reset could not be seen.
  cFielder* passer = m_Fielders[0][0];
  struct Case {
    cFielder* receiver;
    bool resets;
  };
  for (const Case c : {Case{m_Fielders[0][1], false}, Case{m_Fielders[1][1], true}}) {
    for (cTeam& t : m_Teams) {
      t.mtMarkTimer.SetSeconds(0.3f);
      t.mtRoleTimer.SetSeconds(0.3f);
    }
    // The side that had the ball is read from the previous owner, so it has to be set anew for
    // each case.
    m_Ball->m_pPrevOwner = passer;
    ReceiveBallData* d = GameEvents::Raise<ReceiveBallData>(GE_BALL_RECEIVED);
    d->pReceiver = c.receiver;
    Dispatch();
    for (const cTeam& t : m_Teams) {
      EXPECT_EQ(t.mtMarkTimer.m_uPackedTime == 0, c.resets);
      EXPECT_EQ(t.mtRoleTimer.m_uPackedTime == 0, c.resets);
    }
  }
}

// The awarder and the fouler are both home players. An award fills the meter of the awarder's own
// team, while a foul fills that of the player who was fouled: 0.5 goes to the away side. A worth
// of 0 or of -1 leaves both meters at zero.
TEST_F(MatchTest, FoulsAndAwardsFillTheRightTeamsMeter) {
  struct Case {
    u32 event;
    f32 worth;
    f32 home, away;
  };
  for (const Case c : {Case{GE_POWERUP_AWARDED, 0.25f, 0.25f, 0.0f}, Case{GE_POWERUP_AWARDED, 0.0f, 0.0f, 0.0f},
                       Case{GE_FOUL, 0.5f, 0.0f, 0.5f}, Case{GE_FOUL_HIT_NO_BALL, -1.0f, 0.0f, 0.0f}}) {
    for (cTeam& t : m_Teams) t.mfPowerupMeter = 0.0f;
    if (c.event == GE_POWERUP_AWARDED) {
      PowerupData* d = GameEvents::Raise<PowerupData>(c.event);
      d->pAwarder = m_Fielders[0][1];
      d->fAwardWorth = c.worth;
    } else {
      PenaltyData* d = GameEvents::Raise<PenaltyData>(c.event);
      d->pFouler = m_Fielders[0][1];
      d->pFoulee = m_Fielders[1][2];
      d->fPenaltyWorth = c.worth;
    }
    Dispatch();
    EXPECT_FLOAT_EQ(m_Teams[0].mfPowerupMeter, c.home) << c.event << " " << c.worth;
    EXPECT_FLOAT_EQ(m_Teams[1].mfPowerupMeter, c.away) << c.event << " " << c.worth;
  }
}

// ---- kick-off, goals, the end of time ----------------------------------------------------------

TEST_F(MatchTest, AKickOffGivesEightThenNineAfterTwoSecondsThenPlay) {
  // The first argument says that this is not a rematch, and the second sends the match straight to
  // the kick-off. With false in its place the match would wait in GS_PRE_GAME, as the test of the
  // presentation shows.
  g_pGame->BeginGame(false, true);
  std::vector<u32> raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_KICKOFF));
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);
  EXPECT_EQ(m_Ball->GetOwner(), m_Fielders[0][0]) << "the home captain kicks off first";
  EXPECT_EQ(m_Fielders[0][0]->m_eActionState, ACTION_RUNNING_WB);
  EXPECT_EQ(g_pGame->m_pTeamTouch[0], m_Fielders[0][0]);
  EXPECT_EQ(g_pGame->m_pTeamTouch[1], m_Fielders[1][0]);
  Play(1.9f);
  EXPECT_FALSE(Has(Dispatch(), GE_POST_RESET));
  // Together with the 1.9 s before, this makes 2.02 s of play, just past the two seconds of the
  // kick-off reset. The first stretch must end without GE_POST_RESET and this one must bring it.
  Play(0.12f);
  raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_POST_RESET));
  // This event is the handler's answer to the reset when nobody has to be waited for. It appears
  // in the same list because Dispatch also runs the round after.
  EXPECT_TRUE(Has(raised, GE_FIELDER_TIMED_ACTION));
  EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);
  EXPECT_TRUE(ClockRunning());
}

TEST_F(MatchTest, ABeginningResetsTheMatchAudioForANewGameOrKeepsItsFlagsForARematch) {
  struct Case {
    bool rematch;
    bool starting;   // the first whistle of the match resets the emitters
    f32 chantDelay;
  };
  for (const Case c : {Case{false, true, 0.0f}, Case{true, false, 5.0f}}) {
    // The values planted here are the opposite of what a new game should leave. A new game must
    // turn them into true, false and 0; a rematch must leave false, true and 5 as they are. The
    // crowd's mood is planted too, but has to be neutral in both cases.
    Audio::gbStartingGame = false;
    Audio::g_bHomeTeamHasJustScored = true;
    Audio::gChantDelayTimer = 5.0f;
    CrowdMood::g_CrowdState.CurrentMood = CrowdMood::CM_Negative;
    CrowdMood::g_CrowdState.CurrentMoodLevel = 2.0f;
    g_pGame->BeginGame(c.rematch, true);
    EXPECT_EQ(Audio::gbStartingGame, c.starting) << c.rematch;
    EXPECT_EQ(Audio::g_bHomeTeamHasJustScored, c.rematch) << c.rematch;
    EXPECT_EQ(Audio::gChantDelayTimer, c.chantDelay) << c.rematch;
    EXPECT_EQ(CrowdMood::g_CrowdState.CurrentMood, CrowdMood::CM_Neutral) << "the crowd starts neutral";
    EXPECT_EQ(CrowdMood::g_CrowdState.CurrentMoodLevel, 0.0f);
    EXPECT_TRUE(CrowdMood::g_Initd);
  }
  // The crowd and the starting flag are globals that outlive the fixture, so they are put back by
  // hand for the tests that follow.
  CrowdMood::Purge();
  CrowdMood::g_Initd = false;
  Audio::gbStartingGame = true;
}

TEST_F(MatchTest, AGoalCountsOnceAndTheSideThatConcededKicksOff) {
  g_pGame->BeginGame(false, true);
  Dispatch();
  g_pGame->InitGameState(GS_GAMEPLAY);
  // The kick-off gave the ball to the home captain. The link is cut on both ends, because a field
  // player who still held the ball in the net would not score.
  m_Ball->ClearOwner();
  m_Fielders[0][0]->m_pBall = nullptr;
  m_Ball->m_pLastTouch = m_Fielders[0][2];
  g_pGame->SetPotentialScorer(m_Fielders[0][2]);
  m_Ball->m_uGoalType = BALL_GOAL_TYPE_SHOT;
  BallInNet(1);
  g_pGame->Update(kTick);
  // The first update counted the goal and left play. Putting the state back removes that
  // protection, so in the second update only the memory that the ball is already in the net can
  // stop a second goal.
  g_pGame->m_eGameState = GS_GAMEPLAY;
  g_pGame->Update(kTick);
  EXPECT_EQ(m_Teams[0].m_nScore, 1) << "once per stay in the net";
  EXPECT_EQ(g_pGame->m_nLastTeamToScore, 0);
  EXPECT_EQ(m_Ball->m_uGoalType, BALL_GOAL_TYPE_NEUTRAL);
  ASSERT_NE(g_pGame->m_pGoalEffectCam, nullptr);
  EXPECT_TRUE(cCameraManager::HasCamera(g_pGame->m_pGoalEffectCam));
  std::vector<u32> raised = Dispatch();
  EXPECT_TRUE(Has(raised, GE_GOAL_SCORED));
  // The kick-off frees the goal's camera, and the away captain has the ball.
  m_Ball->m_pPhysicsBall->mbIsInsideNet = false;
  g_pGame->InitGameState(GS_KICKOFF);
  EXPECT_EQ(g_pGame->m_pGoalEffectCam, nullptr);
  EXPECT_EQ(cCameraManager::GetCamera<MatrixEffectCam>(eCameraType_MatrixEffect), nullptr);
  // The home side scored, so the away captain has the ball. The choice goes by the last team to
  // score, which was 0 a few lines above.
  EXPECT_EQ(m_Ball->GetOwner(), m_Fielders[1][0]);
  EXPECT_FALSE(g_pGame->m_bBallInNet);
}

// Each row sets the net, the last toucher, the recorded scorer and the goal's type, then asks who
// gets the goal, under which type, and for how many. The net decides the side: a ball in net 0,
// the home net, always counts for side 1 here. The last toucher changes only the reported type,
// except that a super shot carried in by the keeper keeps its own. The double super shot is the
// one that counts 2.
TEST_F(MatchTest, TheGoalTypesDecideTheCreditAndTheCount) {
  struct Case {
    const char* what;
    int net;
    cPlayer* holder;       // a keeper carrying the ball in, or none
    cPlayer* lastTouch;
    cPlayer* scorer;
    u32 type;
    int scoringSide;
    u32 reportedType;
    int goals;
  };
  cFielder* home = m_Fielders[0][1];
  cFielder* away = m_Fielders[1][1];
  const Case cases[] = {
      {"a shot", 1, nullptr, home, home, BALL_GOAL_TYPE_SHOT, 0, BALL_GOAL_TYPE_SHOT, 1},
      {"a double super shot", 1, nullptr, home, home, BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE, 0,
       BALL_GOAL_TYPE_SUPER_SHOT_DOUBLE, 2},
      {"a keeper carries it in", 0, m_Goalies[0], m_Goalies[0], home, BALL_GOAL_TYPE_SHOT, 1,
       BALL_GOAL_TYPE_OWN_GOAL, 1},
      {"a keeper carries a super shot in", 0, m_Goalies[0], m_Goalies[0], away, BALL_GOAL_TYPE_SUPER_SHOT, 1,
       BALL_GOAL_TYPE_SUPER_SHOT, 1},
      {"deflected in by an opponent", 1, nullptr, away, home, BALL_GOAL_TYPE_SHOT, 0, BALL_GOAL_TYPE_OWN_GOAL, 1},
      {"a new toucher in the other net", 1, nullptr, m_Fielders[0][3], home, BALL_GOAL_TYPE_SHOT, 0,
       BALL_GOAL_TYPE_NEW_TOUCHER, 1},
  };
  for (const Case& c : cases) {
    for (cTeam& t : m_Teams) t.m_nScore = 0;
    // The goal check remembers that the ball is in the net. Without this line only the first row
    // would count, since the ball never leaves the nets between rows.
    g_pGame->m_bBallInNet = false;
    g_pGame->m_pScorer = c.scorer;
    g_pGame->m_pAssister = nullptr;
    g_pGame->m_eGameState = GS_GAMEPLAY;
    m_Ball->m_pLastTouch = c.lastTouch;
    m_Ball->m_uGoalType = c.type;
    if (c.holder != nullptr) c.holder->PickupBall(m_Ball);
    BallInNet(c.net);
    TakeEvents();
    g_pGame->CheckForGoal();
    if (c.holder != nullptr) c.holder->ReleaseBall();
    // The check has only queued its event by now, so clearing the list here loses nothing. The
    // dispatch on the next line then brings exactly the goal of this row.
    m_Goals.clear();
    TakeEvents();
    ASSERT_EQ(m_Goals.size(), 1u) << c.what;
    EXPECT_EQ(m_Goals[0].uTeamIndex, c.scoringSide) << c.what;
    EXPECT_EQ(m_Goals[0].uGoalType, c.reportedType) << c.what;
    EXPECT_EQ(m_Goals[0].uNumGoalsScored, c.goals) << c.what;
    EXPECT_EQ(m_Teams[c.scoringSide].m_nScore, c.goals) << c.what;
    EXPECT_EQ(m_Teams[1 - c.scoringSide].m_nScore, 0) << c.what;
    EXPECT_EQ(g_pGame->m_eGameState, GS_POST_GOAL) << c.what;
  }
}

// The ball is in the net and the match is in play, so the holder is the only thing that stands in
// the way of a goal. A keeper in the same position does concede, as the rows of the test above
// show.
TEST_F(MatchTest, AFielderHoldingTheBallInTheNetNeverScores) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  m_Fielders[0][1]->PickupBall(m_Ball);
  BallInNet(1);
  g_pGame->CheckForGoal();
  EXPECT_EQ(m_Teams[0].m_nScore, 0);
  EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);
  m_Fielders[0][1]->ReleaseBall();
}

TEST_F(MatchTest, TimeUpWaitsForTheShotThenGivesOvertimeOrTheEnd) {
  struct Case {
    s32 home, away;
    eGameState end;
  };
  // The score at the end of time decides: level at 1:1 goes on to overtime, and 2:1 ends the game.
  for (const Case c : {Case{1, 1, GS_OVERTIME}, Case{2, 1, GS_END_GAME}}) {
    m_Teams[0].m_nScore = c.home;
    m_Teams[1].m_nScore = c.away;
    g_pGame->m_eGameState = GS_GAMEPLAY;
    g_pGame->m_pGameClock->m_fTimer = g_pGame->m_fGameDuration;
    // A running shot timer holds off the end of the match. One update does not use up its 0.05 s,
    // so play goes on; the three after it do, and the match moves to its next state.
    m_Ball->m_tShotTimer.SetSeconds(0.05f);
    g_pGame->Update(kTick);
    EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY) << "a shot in flight";
    g_pGame->Update(kTick);
    g_pGame->Update(kTick);
    g_pGame->Update(kTick);
    EXPECT_EQ(g_pGame->m_eGameState, c.end);
  }
  // Overtime: the first goal ends the game without a kick-off; "EndOfGame"
  // 1.4 s of match play later.
  m_Teams[0].m_nScore = m_Teams[1].m_nScore = 1;
  g_pGame->InitGameState(GS_OVERTIME);
  EXPECT_TRUE(ClockRunning()) << "the clock runs on past the duration";
  // The rest of the test needs no handler: the goal check itself sees the overtime and goes to the
  // end of the game. The score becomes 2 for the away side, the match clock stops, and the clock
  // for the time after the game starts to run.
  m_Ball->m_pLastTouch = m_Fielders[1][0];
  g_pGame->m_pScorer = m_Fielders[1][0];
  BallInNet(0);
  g_pGame->CheckForGoal();
  EXPECT_EQ(g_pGame->m_eGameState, GS_END_GAME);
  EXPECT_EQ(m_Teams[1].m_nScore, 2);
  EXPECT_FALSE(ClockRunning());
  EXPECT_EQ(g_pGame->m_pPostGameDoneClock->m_clockState, CLOCK_ON);
  // A little more than the 1.4 s, so that the clock reaches its end and is reset within this
  // stretch.
  Play(1.42f);
  EXPECT_EQ(g_pGame->m_pPostGameDoneClock->m_clockState, CLOCK_OFF) << "done, and reset for the next game";
  EXPECT_FLOAT_EQ(g_pGame->m_pPostGameDoneClock->m_fTimer, 0.0f);
}

TEST_F(MatchTest, ThePresentationStartsEachKickOffUntilTheGameHasEnded) {
  // The presentation hears of goals through events, so its handler is added for this test alone.
  // Its object is shared by the whole program and is therefore reset both at the start and at the
  // end; the count of finished games is compared with its value at the start, as a reset may not
  // clear it.
  m_Events->AddEventHandler(Presentation::EventHandler, nullptr, EVENT_ALL_GROUPS);
  Presentation& presentation = *Presentation::Instance();
  presentation.Reset();
  const u32 endCalls = presentation.m_nEndOfGameCalls;
  g_pGame->BeginGame(false, false);
  EXPECT_EQ(g_pGame->m_eGameState, GS_PRE_GAME);
  presentation.Update(kTick);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF) << "\"GameBegin\" goes straight to the kick-off";
  // A goal in play: the next presentation update kicks off.
  g_pGame->InitGameState(GS_GAMEPLAY);
  m_Ball->ClearOwner();
  m_Fielders[0][0]->m_pBall = nullptr;
  m_Ball->m_pLastTouch = m_Fielders[0][1];
  BallInNet(1);
  g_pGame->CheckForGoal();
  Dispatch();
  EXPECT_EQ(g_pGame->m_eGameState, GS_POST_GOAL);
  // The ball leaves the net before the kick-off, so the next stretch of play does not begin with
  // it still inside.
  m_Ball->m_pPhysicsBall->mbIsInsideNet = false;
  presentation.Update(kTick);
  EXPECT_EQ(g_pGame->m_eGameState, GS_KICKOFF);
  EXPECT_EQ(m_Ball->GetOwner(), m_Fielders[1][0]);
  // The goal that ends overtime: no kick-off, and "EndOfGame" 1.4 s later.
  m_Ball->ClearOwner();
  // The away captain took the ball at this kick-off, since the home side had scored. The ball has
  // to be free again before it can go into the net as a goal.
  m_Fielders[1][0]->m_pBall = nullptr;
  g_pGame->InitGameState(GS_OVERTIME);
  m_Ball->m_pLastTouch = m_Fielders[0][1];
  BallInNet(1);
  g_pGame->CheckForGoal();
  Dispatch();
  presentation.Update(kTick);
  EXPECT_EQ(g_pGame->m_eGameState, GS_END_GAME);
  // The two stretches lie on either side of the 1.4 s: 1.3 s must not yet announce the end, and
  // 1.42 s in all must have done so exactly once.
  Play(1.3f);
  EXPECT_EQ(presentation.m_nEndOfGameCalls, endCalls);
  Play(0.12f);
  EXPECT_EQ(presentation.m_nEndOfGameCalls, endCalls + 1);
  presentation.Reset();
}

// ---- the boss countdown ---------------------------------------------------------------------------

TEST_F(MatchTest, TheBossCountdownIsCancelledNearTheEndAndHeldWhileABiterWaits) {
  // One countdown is followed through its rules. A queued biter holds it at 5 s, and an empty slot
  // lets it run. With the end time at 60 s and 59 s of the match left it is cancelled, which reads
  // as a timer of zero. A kick-off then lifts a countdown of 2 s to 6 s.
  g_pGame->m_eGameState = GS_GAMEPLAY;
  GameTweaks& t = *g_pGame->m_pGameTweaks;
  t.fGorathEndTime = 60.0f;
  g_pGame->ResetGorathTimer(5.0f);
  m_Teams[1].m_ePowerupList[1] = {POWER_UP_GRINDEL, 1};
  g_pGame->Update(kTick);
  EXPECT_FLOAT_EQ(g_pGame->mGorathTimer.GetSeconds(), 5.0f) << "held while a biter is queued";
  m_Teams[1].m_ePowerupList[1] = {};
  g_pGame->Update(kTick);
  EXPECT_LT(g_pGame->mGorathTimer.GetSeconds(), 5.0f);
  g_pGame->m_pGameClock->m_fTimer = g_pGame->m_fGameDuration - 59.0f;
  g_pGame->Update(kTick);
  EXPECT_EQ(g_pGame->mGorathTimer.m_uPackedTime, 0u) << "less than the end time left";
  // A kick-off raises a short countdown to 6 s.
  g_pGame->m_pGameClock->m_fTimer = 0.0f;
  g_pGame->ResetGorathTimer(2.0f);
  g_pGame->InitGameState(GS_KICKOFF);
  EXPECT_FLOAT_EQ(g_pGame->mGorathTimer.GetSeconds(), 6.0f);
  g_pGame->ResetGorathTimer(0.0f);
  EXPECT_EQ(g_pGame->mGorathTimer.m_uPackedTime, 0u);
}

TEST_F(MatchTest, GorathRepeatGivesFourSeconds) {
  // The setting is switched on only around the reset that reads it. It is global, so leaving it on
  // would give every later match the short countdown. The end time becomes -1 along with it.
  Config::Global().Set("gorath_repeat", true);
  g_pGame->ResetGorath();
  Config::Global().Set("gorath_repeat", false);
  EXPECT_FLOAT_EQ(g_pGame->mGorathTimer.GetSeconds(), 4.0f);
  EXPECT_FLOAT_EQ(g_pGame->m_pGameTweaks->fGorathEndTime, -1.0f);
  g_pGame->m_pGameTweaks->fGorathChance = 0.0f;
  g_pGame->ResetGorath();
  EXPECT_EQ(g_pGame->mGorathTimer.m_uPackedTime, 0u) << "no chance, no boss";
}

TEST_F(MatchTest, TheBossAttacksWhenItsCountdownEndsAndHidesAtTheKickOff) {
  // The stadium and its manager must exist before the countdown ends. The test never hands the
  // boss to the game, yet the game's updates have to reach this one for its attacks to be counted.
  BasicStadium stadium("Grumbo_Stadium");
  stadium.mpNPCManager = new NPCManager();
  Gorath& boss = *stadium.mpNPCManager->mpGorath;
  g_pGame->m_eGameState = GS_GAMEPLAY;
  // Keeps the rule that cancels the countdown near the end of the match out of this test.
  g_pGame->m_pGameTweaks->fGorathEndTime = -1.0f;
  g_pGame->ResetGorathTimer(0.1f);
  Play(0.06f);
  EXPECT_EQ(boss.mnAttacks, 0);
#if TZ_RELEASE
  // The release countdown stands still through a super shot.  The players sit
  // these updates out, so that the shooter stays in its shot.
  cPlayer* order[GAME_NUM_CHARACTERS];
  std::copy(g_pGame->m_pRandomPlayersArray, g_pGame->m_pRandomPlayersArray + GAME_NUM_CHARACTERS, order);
  // The update passes over empty entries in this array. The order is saved first and copied back
  // below, because with the entries empty no player would be updated in the rest of the test.
  std::fill(g_pGame->m_pRandomPlayersArray, g_pGame->m_pRandomPlayersArray + GAME_NUM_CHARACTERS, nullptr);
  cFielder* shooter = m_Fielders[0][0];
  shooter->PickupBall(m_Ball);
  shooter->m_eActionState = ACTION_SHOOT_TO_SCORE;
  // About 0.04 s of the countdown is left here, and five updates take longer than that. Had the
  // timer been running, the boss would have attacked already.
  for (int step = 0; step < 5; ++step) g_pGame->Update(kTick);
  EXPECT_EQ(boss.mnAttacks, 0) << "held while the carrier takes a super shot";
  shooter->m_eActionState = ACTION_RUNNING_WB;
  shooter->ReleaseBall();
  std::copy(order, order + GAME_NUM_CHARACTERS, g_pGame->m_pRandomPlayersArray);
#endif
  // The second 0.06 s brings the countdown past its 0.1 s. The attack must come now, and the full
  // second below must not bring another, since the timer stays at zero once it has run out.
  Play(0.06f);
  EXPECT_EQ(boss.mnAttacks, 1);
  EXPECT_EQ(g_pGame->mGorathTimer.m_uPackedTime, 0u);
  Play(1.0f);
  EXPECT_EQ(boss.mnAttacks, 1) << "once per countdown";
  // A kick-off sends the boss away and levels the pitch.
  boss.meGorathState = static_cast<eGorathState>(1);
  // The tilt is a static value shared by every boss and outlives this one, so the kick-off has to
  // level it itself. The test starts from 3 to have something to level.
  Gorath::SetTiltParameters(3.0f);
  g_pGame->InitGameState(GS_KICKOFF);
  EXPECT_EQ(boss.meGorathState, GORATH_STATE_HIDDEN);
  EXPECT_EQ(Gorath::sfTilt, 0.0f);
  if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
}

#if !TZ_RELEASE
TEST_F(MatchTest, TheTiltCheatEasesThePitchTowardTwiceTheGoalDifference) {
  // The cheat is read from a manager that this test creates for itself and destroys at the end, so
  // the option cannot stay on for others.
  GameInfoManager::CreateInstance();
  GameInfoManager::s_pInstance->mUserInfo.mCheatOptions.mCheatTBD1Enabled = 1;
  g_pGame->m_eGameState = GS_GAMEPLAY;
  m_Teams[0].m_nScore = 2;
  g_pGame->Update(kTick);
  // Four to go: the distance left becomes 1 / (1/4 + 2 dt).
  EXPECT_NEAR(g_pGame->mfCheatTilt, 4.0f - 1.0f / (0.25f + 2.0f * kTick), 1e-5f);
  EXPECT_EQ(Gorath::sfTilt, g_pGame->mfCheatTilt);
  // The easing shrinks the distance less and less as it gets smaller, so by itself it would never
  // arrive. After enough updates the rest is taken in one go, which is why the check can ask for
  // exactly 4.
  for (int i = 0; i < 2000; ++i) g_pGame->Update(kTick);
  EXPECT_EQ(g_pGame->mfCheatTilt, 4.0f) << "taken outright once near";
  // The score is now 2:7. Twice the difference would be -10, which the limit turns into -6.
  m_Teams[1].m_nScore = 7;
  for (int i = 0; i < 2000; ++i) g_pGame->Update(kTick);
  EXPECT_EQ(g_pGame->mfCheatTilt, -6.0f) << "at most 6 either way";
  GameInfoManager::DestroyInstance();
  // The tilt is static, so it is levelled by hand for the tests that follow.
  Gorath::SetTiltParameters(0.0f);
}

TEST_F(MatchTest, TheMatchMenusAreRegisteredInTheirOrder) {
  // The address of an object is never null, so this is less a check than a use of the name: it
  // makes the linker bring in the object file that defines the loader.
  ASSERT_NE(&TheAILoader, nullptr);
  // Each table by its first two labels, in the order they must come.
  struct Expected {
    // A missing second label means that the title alone identifies the table. The two tables
    // called Ball share both title and parent, so only their second rows tell them apart. The row
    // count includes the title, which is row 0.
    const char* parent;
    const char* title;
    const char* second;
    s32 rows;
  };
  const Expected order[] = {
      {"", "Game", nullptr, 1},
      {"Game", "Ball", "Air Resist", 4},
      {"Game", "Ball", "Pass Counting", 2},
      {"Render", "ElectricFence", "Electric Fence Debug", 4},
      {"", "Field", "Goal Line X", 3},
      {"Game", "Formations", "Formation Debug On", 12},
      {"Game", "TWEAKING", "Reload Character Tweaks", 8},
      {"Clock", "GameClock", "Stop Clock", 4},
      {"Game", "Nets", "Show AI Nets", 7},
      {"Game", "Team", "Display Role Names", 22},
  };
  // Holds the index of the table found last. Each table must have a higher index than the one
  // before, but others may lie in between, so new tables do not break the test unless they disturb
  // this order.
  s32 previous = -1;
  for (const Expected& e : order) {
    s32 found = -1;
    for (s32 i = 0; i < numInitRecords && found < 0; ++i) {
      const t_tweakInitRecord& r = gTweakerInitRecords[i];
      if (r.numTweaks < 1 || std::strcmp(r.pTweaks[0].name, e.title) != 0) continue;
      // The row count is looked at before the second row is read, so a table with only a title is
      // skipped without reading past its end.
      if (e.second != nullptr && (r.numTweaks < 2 || std::strcmp(r.pTweaks[1].name, e.second) != 0)) continue;
      found = i;
    }
    ASSERT_GE(found, 0) << e.title;
    EXPECT_GT(found, previous) << e.title << " comes after the table before it";
    EXPECT_STREQ(gTweakerInitRecords[found].parent, e.parent) << e.title;
    EXPECT_EQ(gTweakerInitRecords[found].numTweaks, e.rows) << e.title;
    previous = found;
  }
}

TEST_F(MatchTest, TheMenusHooksStartInactiveAndCallTheirFunctions) {
  BasicStadium stadium("Grumbo_Stadium");
  stadium.mpNPCManager = new NPCManager();
  const Tweakable* rows = nullptr;
  s32 count = 0;
  for (s32 i = 0; i < numInitRecords; ++i) {
    if (std::strcmp(gTweakerInitRecords[i].pTweaks[0].name, "TWEAKING") == 0) {
      rows = gTweakerInitRecords[i].pTweaks;
      count = gTweakerInitRecords[i].numTweaks;
    }
  }
  ASSERT_NE(rows, nullptr);
  // Row 0 is the title of the menu; the functions begin at row 1.
  for (s32 i = 1; i < count; ++i) {
    ASSERT_EQ(rows[i].type, TWEAK_Func) << rows[i].name;
    EXPECT_EQ(rows[i].GetCFunc()->isActive, 0) << rows[i].name;
  }
  struct Case {
    const char* label;
    s32 home, away, attacks;
  };
  // The cases build on each other, because the score is not reset between them: 1:0, 1:1, 0:1,
  // 0:0. The expected numbers are totals after each call, so a changed order of the rows needs new
  // numbers. The attack comes last and must leave the score alone.
  for (const Case c : {Case{"Add Home Goal", 1, 0, 0}, Case{"Add Away Goal", 1, 1, 0}, Case{"Steal Home Goal", 0, 1, 0},
                       Case{"Steal Away Goal", 0, 0, 0}, Case{"Gorath Attack", 0, 0, 1}}) {
    const Tweakable* row = nullptr;
    for (s32 i = 1; i < count; ++i)
      if (std::strcmp(rows[i].name, c.label) == 0) row = &rows[i];
    ASSERT_NE(row, nullptr) << c.label;
    row->GetCFunc()->function();
    EXPECT_EQ(m_Teams[0].m_nScore, c.home) << c.label;
    EXPECT_EQ(m_Teams[1].m_nScore, c.away) << c.label;
    EXPECT_EQ(stadium.mpNPCManager->mpGorath->mnAttacks, c.attacks) << c.label;
  }
}
#endif

TEST_F(MatchTest, TheCutScenesWinnerIsTheSideWithMoreGoals) {
  struct Case {
    s32 home, away;
    s32 winner;
  };
  // The two rows have different winners, and the recorded winner is put back to -1 before each, so
  // a value left from the first row cannot pass for the second.
  for (const Case c : {Case{1, 3, 1}, Case{2, 0, 0}}) {
    m_Teams[0].m_nScore = c.home;
    m_Teams[1].m_nScore = c.away;
    NisPlayer::Instance()->mWinnerSide = -1;
    g_pGame->m_pGameClock->m_fTimer = g_pGame->m_fGameDuration;
    g_pGame->m_eGameState = GS_GAMEPLAY;
    // Enough for the update that notices the end of time and the 1.4 s after it, at which point
    // the winner is recorded.
    Play(1.44f);
    EXPECT_EQ(g_pGame->m_eGameState, GS_END_GAME);
    EXPECT_EQ(NisPlayer::Instance()->mWinnerSide, c.winner) << c.home << ":" << c.away;
    // The clock was set to the end of the match, so it goes back to its start before the next row
    // begins play.
    g_pGame->m_pGameClock->Reset(0.0f, GAME_CLOCK_END_TIME, 1.0f);
  }
}

// ---- the thought budget -----------------------------------------------------------------------------

TEST_F(MatchTest, TheThoughtBudgetGrantsOneAnUpdateFirstComeFirstServed) {
  // The budget is set by hand because no update runs here. Number 11 takes the one grant; 22 and
  // 33 are refused and queue in that order, and asking again does not queue 22 twice. With the
  // next grants 22 goes first and then 33, while 11, asking anew, waits behind them. That leaves
  // 11 at the head, and since it never asks again, 44 is refused each time until the kick-off
  // empties the queue.
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(11));
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(22)) << "one grant per update";
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(33));
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(22)) << "queued once";
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(33)) << "not at the head";
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(22));
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(11)) << "a newcomer waits behind the queue";
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(33));
  // A head never asked again blocks everyone until the kick-off reset.
  for (int update = 0; update < 5; ++update) {
    g_pGame->mThoughtsAllowedThisUpdate = 1;
    EXPECT_FALSE(g_pGame->IsThoughtAllowed(44));
  }
  g_pGame->InitGameState(GS_KICKOFF);
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(44));
#if TZ_RELEASE
  // A requester that gives up leaves the queue: the one behind it is next.
  g_pGame->mThoughtsAllowedThisUpdate = 0;
  // With no budget all three are refused and queue up. Taking out 66 from the middle and then 55
  // from the head leaves 77 first, so it gets the next grant. Had either stayed, 77 would have
  // been refused.
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(55));
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(66));
  EXPECT_FALSE(g_pGame->IsThoughtAllowed(77));
  g_pGame->AbortPendingThought(66);
  g_pGame->AbortPendingThought(55);
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(77));
  g_pGame->AbortPendingThought(88);  // not queued: nothing happens
  g_pGame->mThoughtsAllowedThisUpdate = 1;
  EXPECT_TRUE(g_pGame->IsThoughtAllowed(99)) << "the queue is empty again";
#endif
}

TEST_F(MatchTest, TheUpdateOrderHoldsEveryPlayerOnce) {
  g_pGame->RandomizePlayerUpdateOrder();
  // The array is copied and each player of both teams is counted in it. Exactly one means that
  // nobody is updated twice in a step and nobody is left out.
  std::vector<cPlayer*> seen(g_pGame->m_pRandomPlayersArray, g_pGame->m_pRandomPlayersArray + GAME_NUM_CHARACTERS);
  for (cTeam& t : m_Teams)
    for (cPlayer* p : t.m_pPlayers) EXPECT_EQ(std::count(seen.begin(), seen.end(), p), 1);
}

// ---- the interim play ----------------------------------------------------------------------------

// A pad whose stick and one just-pressed control (an action) the case sets.
class ButtonPad : public playertest::ScriptedStickPad {
public:
  // Only the question about a remapped action is answered with yes. The press does not wear off by
  // itself: while m_nJustPressed is set, every step sees a new press. The tests therefore set it
  // for one step and then go back to PAD_NONE.
  bool PlatJustPressed(int button, bool remap) override { return remap && button == m_nJustPressed; }
  int m_nJustPressed = PAD_NONE;
};

// Adds what whole steps of play need: the match is in play from the start, the nets have a real
// size, and a formation can be installed. The tests set up a scene with Place and Carry, run
// single steps, and read what the players decided from their desired speed and facing.
class InterimPlayTest : public MatchTest {
protected:
  void SetUp() override {
    MatchTest::SetUp();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    // A mouth of a stadium's size (the stadium sets the nets' sizes).
    m_SavedNet[0] = cNet::m_fNetWidth;
    m_SavedNet[1] = cNet::m_fNetHeight;
    cNet::m_fNetWidth = 3.2f;
    cNet::m_fNetHeight = 1.8f;
  }
  void TearDown() override {
    cNet::m_fNetWidth = m_SavedNet[0];
    cNet::m_fNetHeight = m_SavedNet[1];
    // The managers go before the formation sets they were made to use, and both before the base
    // takes the teams down. A team without a manager holds null here, and deleting that does
    // nothing.
    for (cTeam& team : m_Teams) {
      delete team.m_pFormationManager;
      team.m_pFormationManager = nullptr;
    }
    FormationManager::UnloadFormationSets();
    MatchTest::TearDown();
  }
  // The home side plays one formation (a square, no key spot) and keeps it.
  void InstallHomeFormation() {
    // The formation is written as the text that the loader reads, so no file is needed. There is
    // only this one formation, and the long timer at the end keeps the manager from choosing again
    // during a test, so the places stay comparable.
    std::string text = "Number Of Formation Sets = 1\n[FORMATION_SET0]\nF0_NAME = Square\nF0_KEY_POS = -1\n";
    text += "F0_INRADIUS = 3.0\nF0_OUTRADIUS = 6.0\n";
    const f32 spots[4][2] = {{2.8f, 0.4f}, {2.8f, -0.4f}, {1.5f, 0.4f}, {1.5f, -0.4f}};
    for (int p = 0; p < 4; ++p) {
      text += "F0_P" + std::to_string(p) + "_X = " + std::to_string(spots[p][0]) + "\n";
      text += "F0_P" + std::to_string(p) + "_Y = " + std::to_string(spots[p][1]) + "\n";
    }
    FormationManager::LoadFormationSetsFromText(text.c_str());
    m_Teams[0].m_pFormationManager = new FormationManager(&m_Teams[0]);
    m_Teams[0].m_pFormationManager->SetNewFormationEval(FTYPE_DEFENSIVE, static_cast<eFormation>(0));
    m_Teams[0].m_pFormationManager->m_tSelectFormationsTimer.SetSeconds(1000.0f);
  }
  // The carrier holds the ball where it stands.
  void Carry(cFielder* f, const tzVector3& at) {
    // The ball and the player come from whatever the last case left. The old owner lets go, the
    // pass and the shot are cleared, and the timers that belong to a kick are zeroed before the
    // player takes the ball. PickupBall has to stay last: a timer still running could keep the
    // player from the ball or from acting with it. The ball's centre is put one radius up, so that
    // it rests on the ground.
    Place(f, at);
    PlaceBall(V(at.x, at.y, BALL_RADIUS));
    if (m_Ball->GetOwner() != nullptr) m_Ball->GetOwner()->ReleaseBall();
    m_Ball->ClearPassTarget();
    m_Ball->ClearShotInProgress();
    f->m_tNoPickupTimer.m_uPackedTime = 0;
    f->m_Interim.tKick.m_uPackedTime = 0;
    f->PickupBall(m_Ball);
  }
  // A keeper's tuning with what its positioning reads.
  static void GiveKeeperTweaks(Goalie* g) {
    // The capsule radius is what narrows the keeper's range: half a mouth of 3.2 less 0.4 gives
    // 1.2 to either side.
    GoalieTweaks* t = new GoalieTweaks();
    t->fRunningSpeed = 6.0f;
    t->fRunningDirectionSeekSpeed = 40000.0f;
    t->fRunningDirectionSeekFalloff = 3000.0f;
    t->fPhysCapsuleRadius = 0.4f;
    g->m_pTweaks = t;
  }
  static const FielderTweaks& Tweaks(const cFielder* f) { return *static_cast<const FielderTweaks*>(f->m_pTweaks); }
  static u16 AngleTo(const cPlayer* p, const tzVector3& to) {
    // The result is an angle in 16 bits, where the full circle is 65536 and a quarter turn is
    // 0x4000. The unit is the one the players' facing uses, so the two can be compared directly.
    tzPolar polar;
    tzCartesianToPolar(polar, to.x - p->m_v3Position.x, to.y - p->m_v3Position.y);
    return polar.a;
  }
  // The difference is taken in 16 bits and then read with a sign, which gives the shorter way
  // round across zero. For 10 and 65530 the subtraction wraps to 16, not 65520. A tolerance of 2
  // in the tests is about a hundredth of a degree.
  static s32 AngleApart(u16 a, u16 b) {
    const s32 d = static_cast<s16>(static_cast<u16>(a - b));
    return d < 0 ? -d : d;
  }
  std::vector<u32> EventsOfStep() {
    Play(kTick);
    return Dispatch();
  }

  f32 m_SavedNet[2] = {};
};

// Each side has its own order of interception. The home player is about 2.2 from the ball and the
// away player about 3.6, and each must lead its own side although the home player is nearer. Only
// the home side has a formation installed, so only its other players are checked for their places.
TEST_F(InterimPlayTest, TheHeadOfTheInterceptOrderRunsAtTheBallTheOthersToTheirFormationPlaces) {
  InstallHomeFormation();
  const tzVector3 ball = V(-4.0f, 3.0f, BALL_RADIUS);
  PlaceBall(ball);
  Place(m_Fielders[0][2], V(-6.0f, 2.0f, 0.0f));
  Place(m_Fielders[1][3], V(-1.0f, 5.0f, 0.0f));
  Play(kTick);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    cFielder* head = m_Teams[side].m_pBallInterceptOrderedFielders[0];
    ASSERT_EQ(head, side == 0 ? m_Fielders[0][2] : m_Fielders[1][3]) << "the nearest, on a ball at rest";
    EXPECT_EQ(head->m_eMovementState, MOVEMENT_RUNNING);
    EXPECT_EQ(head->m_eActionState, ACTION_RUNNING);
    EXPECT_FLOAT_EQ(head->m_fDesiredSpeed, Tweaks(head).fRunningSpeed);
    EXPECT_LE(AngleApart(head->m_aDesiredFacingDirection, AngleTo(head, ball)), 2);
  }
  // The home side's others run to the places their formation gives them.
  for (int i : {0, 1, 3}) {
    SCOPED_TRACE(i);
    cFielder* f = m_Fielders[0][i];
    tzVector3 place;
    m_Teams[0].m_pFormationManager->CalculateFielderPosition(place, f, false, 1.0f);
    EXPECT_NEAR(f->m_v3DesiredPosition.x, place.x, 1e-4f);
    EXPECT_NEAR(f->m_v3DesiredPosition.y, place.y, 1e-4f);
    // Full speed is expected only from a player who is not yet close to its place. This assertion
    // guards the scene: if a changed formation brought the places nearer, it would fail here and
    // not at the speed.
    ASSERT_GT(std::hypot(place.x - f->m_v3Position.x, place.y - f->m_v3Position.y), FIELDER_SLOW_DOWN_DISTANCE);
    EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, Tweaks(f).fRunningSpeed);
    EXPECT_LE(AngleApart(f->m_aDesiredFacingDirection, AngleTo(f, place)), 2);
  }
  // Once there, a field player stands and turns to the ball (its place moves
  // a little with it: the formation slides with its fielders).
  cFielder* f = m_Fielders[0][1];
  tzVector3 place;
  // Moving the player to its place shifts the formation a little, and with it the place. Repeating
  // the move follows it until the remaining distance is small enough to count as arrived.
  for (int step = 0; step < 8; ++step) {
    m_Teams[0].m_pFormationManager->CalculateFielderPosition(place, f, false, 1.0f);
    Place(f, place);
    f->m_fActualSpeed = 0.0f;
    Play(kTick);
  }
  ASSERT_LE(f->m_fDistanceToDesiredPosition, FIELDER_ARRIVAL_DISTANCE);
  EXPECT_EQ(f->m_eMovementState, MOVEMENT_NONE);
  EXPECT_FLOAT_EQ(f->m_fDesiredSpeed, 0.0f);
  EXPECT_LE(AngleApart(f->m_aDesiredFacingDirection, AngleTo(f, ball)), 2);
}

// The home side attacks toward positive x and the away side toward negative x, so each distance is
// tried in both directions. At 12.5 from the line the carrier must still run at the middle of the
// goal, and at 11.5 it must shoot. The sideways offset of 1 makes the direction to the goal differ
// from straight ahead.
TEST_F(InterimPlayTest, TheCarrierShootsAtTheMouthWithinTwelveOfTheLineAndRunsAtTheGoalBefore) {
  struct Case {
    int side;
    f32 fromLine;
    bool shoots;
  };
  for (const Case c : {Case{0, 12.5f, false}, Case{0, 11.5f, true}, Case{1, 12.5f, false}, Case{1, 11.5f, true}}) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " from the line " << c.fromLine);
    cFielder* carrier = m_Fielders[c.side][1];
    const f32 line = c.side == 0 ? FIELD_GOAL_LINE_X : -FIELD_GOAL_LINE_X;
    const f32 toward = c.side == 0 ? 1.0f : -1.0f;
    Carry(carrier, V(line - toward * c.fromLine, 1.0f, 0.0f));
    m_Teams[c.side].mfPowerupMeter = 0.0f;
    TakeEvents();
    const s32 shots = carrier->m_Interim.nShotsAtNet;
    const std::vector<u32> raised = EventsOfStep();
    if (!c.shoots) {
      EXPECT_EQ(m_Ball->GetOwner(), carrier);
      EXPECT_EQ(carrier->m_eActionState, ACTION_RUNNING_WB);
      EXPECT_FLOAT_EQ(carrier->m_fDesiredSpeed, Tweaks(carrier).fRunningWBSpeed);
      EXPECT_LE(AngleApart(carrier->m_aDesiredFacingDirection, AngleTo(carrier, V(line, 0.0f, 0.0f))), 2)
          << "at the other goal";
      EXPECT_FALSE(Has(raised, GE_SHOT));
      continue;
    }
    ASSERT_EQ(carrier->m_Interim.nShotsAtNet, shots + 1);
    EXPECT_EQ(m_Ball->GetOwner(), nullptr);
    EXPECT_NE(m_Ball->m_tShotTimer.m_uPackedTime, 0u) << "a shot in flight";
    EXPECT_EQ(m_Ball->m_pShooter, carrier);
    EXPECT_EQ(m_Ball->m_uGoalType, BALL_GOAL_TYPE_SHOT);
    const tzVector3 target = m_Ball->m_v3ShotTarget;
    EXPECT_FLOAT_EQ(target.x, line);
    // The target keeps one ball radius away from the posts, the ground and the bar, so that the
    // whole ball fits into the mouth.
    EXPECT_LE(std::fabs(target.y), 0.5f * cNet::m_fNetWidth - BALL_RADIUS);
    EXPECT_GE(target.z, BALL_RADIUS);
    EXPECT_LE(target.z, cNet::m_fNetHeight - BALL_RADIUS);
    // Launched at the target at a shot speed.
    const tzVector3 v = m_Ball->m_v3Velocity;
    const f32 dx = target.x - m_Ball->m_v3Position.x, dy = target.y - m_Ball->m_v3Position.y;
    // The first check says that the ball flies toward the target and not away from it. The second
    // is the cross product, near zero when both directions lie on one line; its tolerance grows
    // with the lengths, so it limits the angle and not the distance. Height is left out of both.
    EXPECT_GT(v.x * dx + v.y * dy, 0.0f);
    EXPECT_NEAR(v.x * dy - v.y * dx, 0.0f, 1e-3f * std::hypot(v.x, v.y) * std::hypot(dx, dy));
    // Only the horizontal part of the speed is measured here, and the factor of 0.9 leaves room
    // for the part that lifts the ball.
    EXPECT_GE(std::hypot(v.x, v.y), Tweaks(carrier).fShotMinSpeed * 0.9f);
    EXPECT_TRUE(Has(raised, GE_SHOT));
    EXPECT_TRUE(Has(raised, GE_POWERUP_AWARDED));
    EXPECT_FLOAT_EQ(m_Teams[c.side].mfPowerupMeter, g_pGame->m_pGameTweaks->fPowerupPowerShotMinAmount)
        << "the power shot's worth credited through the award event";
    EXPECT_EQ(carrier->m_eActionState, ACTION_SHOT);
  }
}

TEST_F(InterimPlayTest, ShotsAimAtRandomPointsOfTheMouth) {
  cFielder* carrier = m_Fielders[0][0];
  // The start values lie far outside the mouth, so the first shot replaces both. After twenty
  // shots the targets must span more than half of the mouth, 1.6 of 3.2, which shots at a fixed
  // point would fail.
  f32 lowY = 100.0f, highY = -100.0f;
  for (int shot = 0; shot < 20; ++shot) {
    Carry(carrier, V(12.0f, -2.0f, 0.0f));
    Play(kTick);
    ASSERT_EQ(m_Ball->GetOwner(), nullptr);
    const tzVector3 target = m_Ball->m_v3ShotTarget;
    EXPECT_LE(std::fabs(target.y), 0.5f * cNet::m_fNetWidth - BALL_RADIUS);
    EXPECT_LE(target.z, cNet::m_fNetHeight - BALL_RADIUS);
    lowY = std::min(lowY, target.y);
    highY = std::max(highY, target.y);
  }
  EXPECT_GT(highY - lowY, 0.5f * cNet::m_fNetWidth) << "spread over the mouth";
}

// The carrier is placed too far out to shoot, so passing or running on is all that is left to it.
// The event list tells the two apart.
TEST_F(InterimPlayTest, TheCarrierPassesOnlyWhenAnOpponentComesWithinTwo) {
  cFielder* carrier = m_Fielders[0][0];
  cFielder* opponent = m_Fielders[1][0];
  struct Case {
    f32 distance;
    bool passes;
  };
  for (const Case c : {Case{2.5f, false}, Case{1.5f, true}}) {
    SCOPED_TRACE(c.distance);
    Carry(carrier, V(-5.0f, 0.0f, 0.0f));
    // The offsets 0.6 and 0.8 form a right triangle with a long side of 1, so the opponent stands
    // at exactly the distance given: 1.5 becomes (0.9, 1.2). It also stands at an angle, which
    // shows that the real distance counts and not only the one along the pitch.
    Place(opponent, V(-5.0f + c.distance * 0.6f, c.distance * 0.8f, 0.0f));
    TakeEvents();
    const std::vector<u32> raised = EventsOfStep();
    EXPECT_EQ(Has(raised, GE_PASS), c.passes);
    if (!c.passes) {
      EXPECT_EQ(m_Ball->GetOwner(), carrier);
      continue;
    }
    EXPECT_EQ(m_Ball->GetOwner(), nullptr);
    cPlayer* target = m_Ball->GetPassTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(carrier->IsOnSameTeam(target));
    EXPECT_NE(target, carrier);
    EXPECT_EQ(carrier->m_Interim.pPassTarget, target);
    EXPECT_EQ(carrier->m_eActionState, ACTION_PASS);
    const tzVector3 v = m_Ball->m_v3Velocity;
    // A positive product means that the ball leaves in the receiver's direction, without demanding
    // an exact aim.
    EXPECT_GT(v.x * (target->m_v3Position.x - carrier->m_v3Position.x) +
                  v.y * (target->m_v3Position.y - carrier->m_v3Position.y),
              0.0f);
    // The target goes for the pass.
    Play(kTick);
    EXPECT_LE(AngleApart(target->m_aDesiredFacingDirection, AngleTo(target, m_Ball->m_v3Position)), 2);
  }
}

TEST_F(InterimPlayTest, TheKeeperFollowsTheBallAlongItsLineWithinTheMouthAndNeverHoldsIt) {
  for (Goalie* g : m_Goalies) GiveKeeperTweaks(g);
  // This comes to 1.2, with the same 0.4 as the capsule radius in GiveKeeperTweaks; the two have
  // to be changed together. A ball at 0.5 is followed directly, and one at 9 or -9 holds the
  // keeper at the end of its range.
  const f32 half = 0.5f * cNet::m_fNetWidth - 0.4f;
  struct Case {
    f32 ballY;
    f32 keeperY;
  };
  for (const Case c : {Case{0.5f, 0.5f}, Case{9.0f, half}, Case{-9.0f, -half}}) {
    PlaceBall(V(0.0f, c.ballY, BALL_RADIUS));
    for (int side = 0; side < 2; ++side) {
      const tzVector3 place = m_Goalies[side]->GetLinePosition();
      EXPECT_FLOAT_EQ(place.y, c.keeperY) << side;
      EXPECT_FLOAT_EQ(place.x, side == 0 ? -FIELD_GOAL_LINE_X + GOALIE_LINE_OFFSET : FIELD_GOAL_LINE_X - GOALIE_LINE_OFFSET);
    }
  }
  // Moved by its own velocity (as its body would), the keeper tracks a ball
  // that sweeps the pitch, never leaves the mouth and never takes the ball.
  for (int step = 0; step < 400; ++step) {
    const f32 t = static_cast<f32>(step) * kTick;
    // For 300 steps the ball swings up to 11 to either side, far beyond the keeper's range, and
    // then it rests at 0.7 for 100 steps. The first part tests the limits at speed, and the second
    // lets the keeper settle for the checks on its place and facing.
    PlaceBall(step < 300 ? V(-18.0f, 11.0f * std::sin(2.0f * t), BALL_RADIUS) : V(-18.0f, 0.7f, BALL_RADIUS));
    Play(kTick);
    for (Goalie* g : m_Goalies) {
      // No physics moves the players here, so the test carries each keeper along by its velocity
      // for one tick. Without this the keeper would want to move but stay where it is.
      Place(g, V(g->m_v3Position.x + g->m_v3Velocity.x * kTick, g->m_v3Position.y + g->m_v3Velocity.y * kTick, 0.0f));
      ASSERT_LE(std::fabs(g->m_v3Position.y), half + 0.02f) << "step " << step;
    }
    ASSERT_EQ(m_Goalies[0]->GetBall(), nullptr);
  }
  EXPECT_NEAR(m_Goalies[0]->m_v3Position.y, 0.7f, 0.05f);
  EXPECT_NEAR(m_Goalies[0]->m_v3Position.x, -FIELD_GOAL_LINE_X + GOALIE_LINE_OFFSET, 0.05f);
  // In these units 400 is a little over two degrees. The actual facing is checked and not the
  // desired one, so the keeper must really have turned.
  EXPECT_LE(AngleApart(m_Goalies[0]->m_aActualFacingDirection, AngleTo(m_Goalies[0], m_Ball->m_v3Position)), 400)
      << "facing the ball";
  EXPECT_EQ(m_Ball->GetOwner(), nullptr) << "the ball at its feet stays free";
  // Outside play it stands.
  g_pGame->m_eGameState = GS_POST_GOAL;
  PlaceBall(V(-18.0f, -5.0f, BALL_RADIUS));
  Play(kTick);
  EXPECT_EQ(m_Goalies[0]->m_eMovementState, MOVEMENT_NONE);
}

TEST_F(InterimPlayTest, APadSteersShootsAndPassesFromAnywhere) {
  ButtonPad pad;
  pad.m_nPadNum = 0;
  // The scripted pad takes the place of the first real one, so everything that asks for pad 0 gets
  // the values set by this test.
  AIPadManager::mAIPads[0].m_pGlobalPad = &pad;
  cFielder* carrier = m_Fielders[0][0];
  carrier->SetAIPad(Pad(0));
  ASSERT_EQ(carrier->GetGlobalPad(), &pad);
  Carry(carrier, V(-5.0f, 0.0f, 0.0f));
  // An opponent at its shoulder: a human is not made to pass.
  Place(m_Fielders[1][0], V(-4.0f, 0.5f, 0.0f));
  // A quarter turn at full deflection. The step with a deflection of zero that follows keeps the
  // same angle, so only the strength of the stick can bring the wanted speed down to zero.
  pad.polarAnalogLeft = {0x4000, 1.0f};
  Play(kTick);
  EXPECT_EQ(m_Ball->GetOwner(), carrier);
  EXPECT_EQ(carrier->m_aDesiredFacingDirection, 0x4000) << "the stick, turned by the camera's remap";
  EXPECT_FLOAT_EQ(carrier->m_fDesiredSpeed, Tweaks(carrier).fRunningWBSpeed);
  EXPECT_EQ(carrier->m_eMovementState, MOVEMENT_RUNNING);
  pad.polarAnalogLeft = {0x4000, 0.0f};
  Play(kTick);
  EXPECT_FLOAT_EQ(carrier->m_fDesiredSpeed, 0.0f) << "the stick at rest";
  // Shoot, 25 m from the line.
  pad.m_nJustPressed = PAD_SHOOT;
  Play(kTick);
  pad.m_nJustPressed = PAD_NONE;
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  EXPECT_EQ(m_Ball->m_pShooter, carrier);
  EXPECT_TRUE(carrier->m_Interim.bShotFromUser);
  // Pass.
  Carry(carrier, V(-5.0f, 0.0f, 0.0f));
  TakeEvents();
  pad.m_nJustPressed = PAD_PASS;
  const std::vector<u32> raised = EventsOfStep();
  EXPECT_TRUE(Has(raised, GE_PASS));
  EXPECT_EQ(m_Ball->GetOwner(), nullptr);
  ASSERT_NE(m_Ball->GetPassTarget(), nullptr);
  EXPECT_TRUE(carrier->IsOnSameTeam(m_Ball->GetPassTarget()));
}

// Each case queues up to two power-ups, sets one obstacle at most and presses one control for one
// step. Two steps are then watched: in the first the power-up leaves the queue and is held, and in
// the second it is thrown. Pressing again is not needed for the throw.
TEST_F(InterimPlayTest, APadsUseControlTakesUpItsSidesPowerupWhenItMay) {
  ButtonPad pad;
  pad.m_nPadNum = 0;
  AIPadManager::mAIPads[0].m_pGlobalPad = &pad;
  cFielder* user = m_Fielders[0][1];
  const tPowerupSlot none{};
  const tPowerupSlot shell{POWER_UP_GREEN_SHELL, 1};
  const tPowerupSlot banana{POWER_UP_BANANA, 3};
  const tPowerupSlot mushroom{POWER_UP_MUSHROOM, 1};
  struct Case {
    const char* what;
    tPowerupSlot slots[2];
    int control;
    bool fallen, star, throwing, superShot;
    bool used;
    ePowerUpType kind;   // what is used
    int items;           // items thrown in the next update
  };
  const Case cases[] = {
      {"a shell in slot 0", {shell, banana}, PAD_USE, false, false, false, false, true, POWER_UP_GREEN_SHELL, 1},
      {"slot 1 moves up first", {none, banana}, PAD_USE, false, false, false, false, true, POWER_UP_BANANA, 3},
      {"nothing queued", {none, none}, PAD_USE, false, false, false, false, false, POWER_UP_NONE, 0},
      {"another control", {shell, none}, PAD_SHOOT, false, false, false, false, false, POWER_UP_NONE, 0},
      {"on the ground a shell still flies", {shell, none}, PAD_USE, true, false, false, false, true,
       POWER_UP_GREEN_SHELL, 1},
      {"on the ground no mushroom", {mushroom, shell}, PAD_USE, true, false, false, false, false, POWER_UP_NONE, 0},
      {"under the star", {shell, none}, PAD_USE, false, true, false, false, false, POWER_UP_NONE, 0},
      {"a throw under way", {shell, none}, PAD_USE, false, false, true, false, false, POWER_UP_NONE, 0},
      {"the captain's super shot", {shell, none}, PAD_USE, false, false, false, true, false, POWER_UP_NONE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the last case threw. The count of items further down goes by kind over the whole
    // table, so a shell left over from before would be counted again.
    g_pGame->ResetPowerups(true);
    user->SetAIPad(Pad(0));
    ASSERT_EQ(user->GetGlobalPad(), &pad);
    Place(user, V(-5.0f, 0.0f, 0.0f));
    m_Teams[0].m_ePowerupList[0] = c.slots[0];
    m_Teams[0].m_ePowerupList[1] = c.slots[1];
    // The 5 s of lying down, and of the star on the lines below, outlast the two steps of a case
    // by far, so the obstacle is still there when the control is read.
    user->m_Interim.tKnockedDown.SetSeconds(c.fallen ? 5.0f : 0.0f);
    user->m_ePowerup = c.star ? POWER_UP_STAR : POWER_UP_NONE;
    user->m_tPowerupEffectTime.SetSeconds(c.star ? 5.0f : 0.0f);
    user->m_nPowerupAnimID = c.throwing ? ANIM_THROW_POWERUP_LEFT : -1;
    g_pGame->mbCaptainShotToScoreOn = c.superShot;
    const s32 throwsBefore = user->m_Interim.nThrows;
    pad.m_nJustPressed = c.control;
    Play(kTick);
    pad.m_nJustPressed = PAD_NONE;
    // Counts the filled slots by adding up the two comparisons. A use takes one slot whatever
    // number it holds: three bananas in one slot leave together.
    const int queued = (m_Teams[0].m_ePowerupList[0].type != POWER_UP_NONE) +
                       (m_Teams[0].m_ePowerupList[1].type != POWER_UP_NONE);
    const int before = (c.slots[0].type != POWER_UP_NONE) + (c.slots[1].type != POWER_UP_NONE);
    EXPECT_EQ(queued, c.used ? before - 1 : before) << "the used power-up leaves the queue";
    if (c.used) {
      // Slot 0 (filled from slot 1 when it was empty) went; the other stays.
      EXPECT_EQ(m_Teams[0].m_ePowerupList[0].type, POWER_UP_NONE);
      // When slot 0 was empty, the power-up from slot 1 moved up and was used, so both slots end
      // up empty. When slot 0 was filled, slot 1 keeps what it had, which is the banana in the
      // first case.
      EXPECT_EQ(m_Teams[0].m_ePowerupList[1].type, c.slots[0].type == POWER_UP_NONE ? POWER_UP_NONE : c.slots[1].type);
      EXPECT_EQ(user->m_Interim.eHeldPowerup, c.kind) << "held until the throw moment";
    }
    Play(kTick);
    int items = 0;
    // The three bananas appear as three items, yet nThrows grows by 1, because it counts throws
    // and not items. In the cases without a use, the kind is POWER_UP_NONE and the count must stay
    // 0.
    for (const PowerupBase* item : g_pPowerups) items += item != nullptr && item->m_eType == c.kind;
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(user->m_Interim.nThrows - throwsBefore, c.items > 0 ? 1 : 0);
    g_pGame->mbCaptainShotToScoreOn = false;
    user->m_ePowerup = POWER_UP_NONE;
    user->m_nPowerupAnimID = -1;
    user->m_Interim.tKnockedDown.m_uPackedTime = 0;
  }
  g_pGame->ResetPowerups(true);
}

// Both ways out of the human's wait are run through the same loop. In the first the pass control
// is pressed at 0.5 s; in the second it is never pressed, and the pass must come by itself at
// about 2 s. Each has to raise the event that starts play and take away the captain's right to
// kick off.
TEST_F(InterimPlayTest, AHumanKickOffTakerPassesWhenItLikesOrWhenItsWaitRunsOut) {
  ButtonPad pad;
  pad.m_nPadNum = 0;
  AIPadManager::mAIPads[0].m_pGlobalPad = &pad;
  cFielder* captain = m_Fielders[0][0];
  struct Case {
    f32 pressAt;   // negative: never
    f32 passAt;
  };
  for (const Case c : {Case{0.5f, 0.5f}, Case{-1.0f, 2.0f}}) {
    SCOPED_TRACE(c.pressAt);
    g_pGame->m_eGameState = GS_KICKOFF;
    Carry(captain, V(-0.5f, 0.0f, 0.0f));
    captain->SetAIPad(Pad(0));
    TakeEvents();
    GameEvents::Raise(GE_POST_RESET);
    Dispatch();
    ASSERT_TRUE(captain->mbCanKickoff);
    f32 passed = -1.0f;
    bool play = false;
    // The loop ends with the first step in which the captain no longer has the ball. If the pass
    // never comes, the 150 steps run out, passed stays at -1 and the check on the time fails.
    for (int step = 1; step <= 150 && passed < 0.0f; ++step) {
      const f32 t = static_cast<f32>(step) * kTick;
      // The press lasts for the single step nearest to the chosen time, since the pad would
      // otherwise report a new press in each step. Half a tick to either side picks out exactly
      // one step.
      pad.m_nJustPressed = c.pressAt >= 0.0f && std::fabs(t - c.pressAt) < 0.5f * kTick ? PAD_PASS : PAD_NONE;
      const std::vector<u32> raised = EventsOfStep();
      if (m_Ball->GetOwner() != captain) {
        passed = t;
        play = Has(raised, GE_FIELDER_TIMED_ACTION);
      }
    }
    pad.m_nJustPressed = PAD_NONE;
    // (The wait's timer counts in whole 1/1024-s units.)
    EXPECT_NEAR(passed, c.passAt, 4.0f * kTick);
    EXPECT_TRUE(play) << "the kick-off's event";
    EXPECT_EQ(g_pGame->m_eGameState, GS_GAMEPLAY);
    EXPECT_FALSE(captain->mbCanKickoff);
    EXPECT_TRUE(captain->IsOnSameTeam(m_Ball->GetPassTarget()));
    // The pad went with the pass: everyone lets go of it.
    for (cPlayer* p : m_Teams[0].m_pPlayers) p->SetAIPad(nullptr);
  }
}

// The first of the match's characters for the length of a case.
class FirstCharacter {
public:
  // The entry is swapped for the lifetime of the object, and the destructor puts the old one back
  // even when an assertion leaves the test early. Copying is ruled out because two objects would
  // each restore the entry, the second one possibly after it had been set anew.
  explicit FirstCharacter(cCharacter* c) : m_Saved(g_pCharacters[0]) { g_pCharacters[0] = c; }
  ~FirstCharacter() { g_pCharacters[0] = m_Saved; }
  FirstCharacter(const FirstCharacter&) = delete;
  FirstCharacter& operator=(const FirstCharacter&) = delete;

private:
  cCharacter* m_Saved;
};

TEST_F(InterimPlayTest, ADirectedPlayerRunsToItsPlaceAndTheFirstCharacterSaysWhenItIsThereAfterAGoalOrTheGame) {
  cFielder* first = m_Fielders[0][0];
  cFielder* away = m_Fielders[1][0];
  cFielder* nearly = m_Fielders[0][1];
  const FirstCharacter firstCharacter(first);
  struct Case {
    eGameState state;
    bool says;
  };
  for (const Case c : {Case{GS_POST_GOAL, true}, Case{GS_END_GAME, true}, Case{GS_GAMEPLAY, false},
                       Case{GS_KICKOFF, false}}) {
    SCOPED_TRACE(c.state);
    g_pGame->m_eGameState = c.state;
    Directions places = SomePlaces();
    // The first player starts at (-10, -6), ten metres straight below this place. It is therefore
    // well on its way after one step, and its direction is easy to tell.
    places.home[0] = V(-10.0f, 4.0f, 0.0f);
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        Place(m_Fielders[side][i], V(side == 0 ? -10.0f : 10.0f, -6.0f + 4.0f * static_cast<f32>(i), 0.0f));
        m_Fielders[side][i]->m_eActionState = ACTION_RUNNING;
        // Ends what the case before left behind. The player who was just short of its place would
        // otherwise still be running to it when the next directions arrive.
        m_Fielders[side][i]->InitDesire(FIELDERDESIRE_NEED_DESIRE, 0.0f, 0.0f);
      }
    RaiseDirections(places);
    Dispatch();
    // On its way, in play or not: at full speed toward its place.
    std::vector<u32> raised = EventsOfStep();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), GE_PLAYER_IN_POSITION), 0);
    ASSERT_EQ(first->m_eFielderDesireState, FIELDERDESIRE_RUN_TO_LOCATION);
    EXPECT_EQ(first->m_v3DesiredPosition.x, places.home[0].x);
    EXPECT_EQ(first->m_v3DesiredPosition.y, places.home[0].y);
    EXPECT_FLOAT_EQ(first->m_fDesiredSpeed, Tweaks(first).fRunningSpeed);
    EXPECT_LE(AngleApart(first->m_aDesiredFacingDirection, AngleTo(first, places.home[0])), 2);

    // The first character and another arrive in the same update; a third is
    // just short.
    Place(first, V(places.home[0].x + 0.99f, places.home[0].y, 0.0f));
    // The three are chosen around a distance of 1: 0.99 and 0.5 count as being there, and 1.01
    // does not. Two players arrive in the same step, but only one event may come, because only the
    // first character announces it, and only after a goal or the end of the game.
    Place(away, V(places.away[0].x, places.away[0].y + 0.5f, 0.0f));
    Place(nearly, V(places.home[1].x - 1.01f, places.home[1].y, 0.0f));
    raised = EventsOfStep();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), GE_PLAYER_IN_POSITION), c.says ? 1 : 0);
    EXPECT_EQ(first->m_tDesireDuration.m_uPackedTime, 0u) << "there: the desire has ended";
    EXPECT_EQ(away->m_tDesireDuration.m_uPackedTime, 0u);
    EXPECT_GT(nearly->m_tDesireDuration.m_uPackedTime, 0u);
    raised = EventsOfStep();
    EXPECT_EQ(std::count(raised.begin(), raised.end(), GE_PLAYER_IN_POSITION), 0) << "said once";
    // The end comes in two steps. On arrival only the time of the desire is cleared; the step
    // after that finds it used up and takes the desire away. This is why the state is checked here
    // and not right after the arrival.
    EXPECT_EQ(first->m_eFielderDesireState, FIELDERDESIRE_NEED_DESIRE);
    EXPECT_EQ(nearly->m_eFielderDesireState, FIELDERDESIRE_RUN_TO_LOCATION);
  }
}

// Two players wait for different reasons, one for the end of its kick after 0.1 s and one to get
// up after 0.3 s. The step in which each takes up the queued direction is noted and compared with
// its own timer, so the two cannot start together by accident.
TEST_F(InterimPlayTest, AQueuedDirectionStartsOnceThePlayerIsUpAndDoneWithItsKickAndEndsWithItsTime) {
  g_pGame->m_eGameState = GS_POST_GOAL;
  cFielder* kicker = m_Fielders[0][2];
  cFielder* downed = m_Fielders[0][3];
  kicker->m_eActionState = ACTION_PASS;
  kicker->m_Interim.tKick.SetSeconds(0.1f);
  downed->m_Interim.tKnockedDown.SetSeconds(0.3f);
  const Directions places = SomePlaces();
  RaiseDirections(places);
  Dispatch();
  ASSERT_EQ(kicker->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_RUN_TO_LOCATION);
  ASSERT_EQ(downed->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_RUN_TO_LOCATION);
  f32 started[2] = {-1.0f, -1.0f};
  cFielder* const waiting[2] = {kicker, downed};
  for (int step = 1; step <= 30; ++step) {
    Play(kTick);
    // Notes only the first step in which the desire appears; the negative start value marks a
    // player who has not begun yet.
    for (int k = 0; k < 2; ++k)
      if (started[k] < 0.0f && waiting[k]->m_eFielderDesireState == FIELDERDESIRE_RUN_TO_LOCATION)
        started[k] = static_cast<f32>(step) * kTick;
  }
  EXPECT_NEAR(started[0], 0.1f, 1.5f * kTick) << "after the kick";
  EXPECT_NEAR(started[1], 0.3f, 1.5f * kTick) << "once up";
  for (int k = 0; k < 2; ++k) {
    const cFielder* f = waiting[k];
    // The two waiting players are numbers 2 and 3 of the home side, hence the shift by 2 into the
    // places.
    const tzVector3& place = places.home[k + 2];
    SCOPED_TRACE(k);
    EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE) << "the queue is spent";
    EXPECT_FLOAT_EQ(f->m_Interim.fDesireConfidence, 0.5f);
    EXPECT_EQ(f->m_v3DesiredPosition.x, place.x);
    EXPECT_EQ(f->m_v3DesiredPosition.y, place.y);
    EXPECT_GT(f->m_fDesiredSpeed, 0.0f);
  }
  // When its time runs out the player is its own again: out of play it stands.
  kicker->m_tDesireDuration.SetSeconds(2.0f * kTick);
  // One step more than the time that is left, so the desire has run out and the player has decided
  // anew. After a goal there is nothing to play for and it stands still, while the other one,
  // whose time was not touched, runs on.
  Play(3.0f * kTick);
  EXPECT_EQ(kicker->m_eFielderDesireState, FIELDERDESIRE_NEED_DESIRE);
  EXPECT_FLOAT_EQ(kicker->m_fDesiredSpeed, 0.0f);
  EXPECT_EQ(downed->m_eFielderDesireState, FIELDERDESIRE_RUN_TO_LOCATION);
}

}  // namespace matchcoretest
