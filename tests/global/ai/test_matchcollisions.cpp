// The AI event handler's collisions: bombs, shells and bananas (who is hit,
// in which states, and what counts for the thrower), the fence's sparks, a
// slide into the wall, the biter's and the boss's hits and targets, and the
// sideline fragments.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/db/gameinfo.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "global/src/gamerender/electricfence.h"
#include "global/src/gamerender/npcmanager.h"
#include "tests/global/ai/match_test.h"

namespace matchcoretest {

// ---- the ball's contacts -------------------------------------------------------------------------

// Effect groups of these names, each a burst of one template, for the
// lifetime of the record; Started() names the groups of the live effects.
class EffectGroups {
public:
  explicit EffectGroups(std::initializer_list<const char*> names) : m_Names(names) {
    fxParticleStartup(256);
    EmissionManager::Startup(GLV_Particles);
    const char* templates = "begin spark\nnumber 1 0\nparticlelife 100 0\nfountainlife 100\nend\n";
    fxLoadTemplateBundle(Copy(templates), u32(std::strlen(templates)), "templates");
    std::string scripts;
    for (const char* g : m_Names) scripts += std::string("begin ") + g + "\nplay spark\nend\n";
    fxLoadGroupBundle(Copy(scripts), u32(scripts.size()), "scripts.fx");
  }
  ~EffectGroups() {
    EmissionManager::Shutdown();
    fxUnloadGroups();
    fxUnloadTemplates();
    fxParticleShutdown();
  }
  EffectGroups(const EffectGroups&) = delete;
  EffectGroups& operator=(const EffectGroups&) = delete;

  std::vector<std::string> Started() const {
    std::vector<std::string> out;
    efList<EmissionController>& all = EmissionManager::GetContainer();
    for (const EmissionController* c = all.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
      std::string name = "?";
      for (const char* g : m_Names)
        if (tzStringHash(g) == c->m_pGroup->m_uHashID) name = g;
      out.push_back(name);
    }
    return out;
  }
  static void Clear() {
    efList<EmissionController>& all = EmissionManager::GetContainer();
    while (const EmissionController* c = all.Head()) EmissionManager::Destroy(c->m_uUserData, nullptr);
  }

private:
  static void* Copy(const std::string& text) {
    void* block = tzMalloc(u32(text.empty() ? 1 : text.size()));
    std::memcpy(block, text.data(), text.size());
    return block;
  }
  std::vector<const char*> m_Names;
};

// A player's touch of the ball: the player's own answer (the ball's last
// toucher), the ball's (a damaging ball knocks the player down and stops
// damaging), and a curling ball keeps 0.6 of its spin.
TEST_F(MatchTest, APlayersTouchOfTheBallRunsBothCallbacksAndTakesACurlsSpin) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  cFielder* shooter = m_Fielders[1][0];
  cFielder* victim = m_Fielders[0][2];
  Place(shooter, V(6.0f, 0.0f, 0.0f));
  Place(victim, V(2.0f, 0.0f, 0.0f));
  PhysicsAIBall* body = m_Ball->m_pPhysicsBall;
  struct Case {
    const char* what;
    bool damaging, curling;
    bool knockedDown;
    f32 spinKept;
  } const cases[] = {
      {"a plain touch", false, false, false, 1.0f},
      {"a damaging ball", true, false, true, 1.0f},
      {"a curling ball", false, true, false, 0.6f},
      {"a damaging, curling ball", true, true, true, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandUp(victim);
    victim->m_eActionState = ACTION_RUNNING;
    m_Ball->m_pPrevOwner = shooter;
    m_Ball->m_pLastTouch = shooter;
    m_Ball->mbCanDamage = c.damaging;
    m_Ball->mpDamageTarget = c.damaging ? victim : nullptr;
    m_Ball->m_v3Position = V(2.5f, 0.0f, 0.5f);
    // A pass to a teammate on its way: the touching player may not pick the
    // ball up for a while, and the pass is over.
    m_Ball->m_pPassTarget = m_Fielders[0][3];
    victim->m_tNoPickupPassInterceptTimer.m_uPackedTime = 0;
    body->m_bUseMagnusEffect = c.curling;
    body->SetAngularVelocity(V(2.0f, -4.0f, 10.0f));
    CollisionPlayerBallData* d = GameEvents::Raise<CollisionPlayerBallData>(GE_PLAYER_BALL_COLLISION);
    ASSERT_NE(d, nullptr);
    d->pPlayer = victim;
    d->pBall = m_Ball;
    d->mBoneIndex = 3;
    Dispatch();
    EXPECT_NE(victim->m_tNoPickupPassInterceptTimer.m_uPackedTime, 0u) << "the player's answer";
    EXPECT_EQ(m_Ball->GetLastTouch(), victim);
    EXPECT_EQ(m_Ball->GetPassTarget(), nullptr) << "the ball's answer";
    EXPECT_EQ(victim->m_eActionState == ACTION_HIT_REACT, c.knockedDown);
    if (c.knockedDown) {
      // The ball is no hitter of a foul: the shooter books nothing.
      EXPECT_EQ(shooter->m_ePenaltyCardStatus, PENALTY_CARD_NONE);
    }
    EXPECT_FALSE(m_Ball->mbCanDamage);
    EXPECT_EQ(m_Ball->mpDamageTarget, nullptr);
    tzVector3 w;
    body->GetAngularVelocity(w);
    EXPECT_FLOAT_EQ(w.x, 2.0f * c.spinKept);
    EXPECT_FLOAT_EQ(w.y, -4.0f * c.spinKept);
    EXPECT_FLOAT_EQ(w.z, 10.0f * c.spinKept);
  }
  // A payload of another kind touches nothing.
  m_Ball->m_pLastTouch = shooter;
  body->m_bUseMagnusEffect = true;
  GameEvents::Raise<CollisionChainPlayerData>(GE_PLAYER_BALL_COLLISION)->pFielder = victim;
  Dispatch();
  EXPECT_EQ(m_Ball->GetLastTouch(), shooter);
  tzVector3 w;
  body->GetAngularVelocity(w);
  EXPECT_FLOAT_EQ(w.z, 6.0f);
  body->m_bUseMagnusEffect = false;
}

// The ball's ground touch ends a pass only while it is a volley pass (in
// the release program also while it is a shot, which adds its effect).
TEST_F(MatchTest, TheBallsGroundTouchEndsOnlyAVolleyPass) {
  EffectGroups effects({"perfect_shot_catch", "goalie_catch"});
  cFielder* receiver = m_Fielders[0][3];
  struct Case {
    const char* what;
    bool volley, shot;
    bool ends;
    const char* effect;   // the release program's
  } const cases[] = {
      {"a ground pass", false, false, false, "goalie_catch"},
      {"a volley pass", true, false, true, "goalie_catch"},
      {"a ground pass, the shot flag set", false, true, TZ_RELEASE != 0, "perfect_shot_catch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectGroups::Clear();
    m_Ball->m_pPassTarget = receiver;
    m_Ball->mbIsVolleyPass = c.volley;
    CollisionBallGroundData* d = GameEvents::Raise<CollisionBallGroundData>(GE_BALL_GROUND_COLLISION);
    ASSERT_NE(d, nullptr);
    d->pBall = m_Ball;
    d->bIsShot = c.shot;
    d->position = V(1.0f, 1.0f, 0.0f);
    d->normal = V(0.0f, 0.0f, 1.0f);
    d->fVecZComponent = -3.0f;
    Dispatch();
    EXPECT_EQ(m_Ball->GetPassTarget() == nullptr, c.ends);
    const std::vector<std::string> started = effects.Started();
    if (TZ_RELEASE) {
      EXPECT_EQ(started, std::vector<std::string>{c.effect});
    } else {
      EXPECT_TRUE(started.empty());
    }
  }
  m_Ball->ClearPassTarget();
  m_Ball->mbIsVolleyPass = false;
}

// Two players meet: the first one's answer, with the payload.
class MeetingFielder : public cFielder {
public:
  void CollideWithCharacterCallback(CollisionPlayerPlayerData* data) override {
    ++m_nMet;
    m_Other = data != nullptr ? data->pPlayer2 : nullptr;
    m_Speed = data != nullptr ? data->player2Vel.x : 0.0f;
  }
  int m_nMet = 0;
  cPlayer* m_Other = nullptr;
  f32 m_Speed = 0.0f;
};

TEST_F(MatchTest, TwoPlayersMeetingIsTheFirstOnesToAnswer) {
  MeetingFielder first, second;
  first.m_pTeam = &m_Teams[0];
  second.m_pTeam = &m_Teams[1];
  CollisionPlayerPlayerData* d = GameEvents::Raise<CollisionPlayerPlayerData>(GE_PLAYER_PLAYER_COLLISION);
  ASSERT_NE(d, nullptr);
  d->pPlayer1 = &first;
  d->pPlayer2 = &second;
  d->player1Vel = V(1.0f, 0.0f, 0.0f);
  d->player2Vel = V(-3.0f, 0.0f, 0.0f);
  Dispatch();
  EXPECT_EQ(first.m_nMet, 1);
  EXPECT_EQ(first.m_Other, &second);
  EXPECT_EQ(first.m_Speed, -3.0f);
  EXPECT_EQ(second.m_nMet, 0) << "the second one answers its own event";
  // No first player, or a payload of another kind: nobody answers.
  GameEvents::Raise<CollisionPlayerPlayerData>(GE_PLAYER_PLAYER_COLLISION)->pPlayer2 = &second;
  GameEvents::Raise<CollisionChainPlayerData>(GE_PLAYER_PLAYER_COLLISION);
  Dispatch();
  EXPECT_EQ(first.m_nMet, 1);
  EXPECT_EQ(second.m_nMet, 0);
}

// A super shot's ball throws the field player back along the line from the
// shooter to the ball, without a frame lock; without a shooter nothing.
TEST_F(MatchTest, ASuperShotsBallThrowsTheFielderAwayFromTheShooter) {
  cFielder* shooter = m_Fielders[1][0];
  cFielder* victim = m_Fielders[0][1];
  struct Case {
    tzVector3 shooterAt, ballAt;
    u16 angle;
  } const cases[] = {
      {V(5.0f, 0.0f, 0.0f), V(8.0f, 0.0f, 0.5f), 0x0000},
      {V(5.0f, 0.0f, 0.0f), V(5.0f, 3.0f, 0.5f), 0x4000},
      {V(5.0f, 0.0f, 0.0f), V(2.0f, 0.0f, 0.5f), 0x8000},
      {V(5.0f, 0.0f, 0.0f), V(5.0f, -2.0f, 0.5f), 0xC000},
      {V(0.0f, 0.0f, 0.0f), V(1.0f, 1.0f, 0.5f), 0x2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    victim->m_eActionState = ACTION_RUNNING;
    StandUp(victim);
    victim->m_aActualFacingDirection = 0x1234;
    Place(shooter, c.shooterAt);
    m_Ball->m_pPrevOwner = shooter;
    m_Ball->m_v3Position = c.ballAt;
    CollisionPlayerShootToScoreBallData* d =
        GameEvents::Raise<CollisionPlayerShootToScoreBallData>(GE_SUPER_SHOT_BALL_COLLISION);
    ASSERT_NE(d, nullptr);
    d->pFielder = victim;
    d->pBall = m_Ball;
    Dispatch();
    EXPECT_EQ(victim->m_eActionState, ACTION_HIT_REACT);
    // Thrown along the ball's way: the reaction's fall lines up with it (the
    // blow from behind turns him to face along it).
    const s32 back = static_cast<s16>(static_cast<u16>(c.angle - 0x8000 - 0x1234));
    const HitReactInfo& row = g_HitReactInfo[((back + 0x2000) >> 14) & 3];
    EXPECT_EQ(victim->m_eAnimID, row.nAnimID);
    EXPECT_LE(std::abs(static_cast<s16>(static_cast<u16>(victim->m_aActualFacingDirection - row.aFacingHitterDelta -
                                                          c.angle))),
              2);
  }
  victim->m_eActionState = ACTION_RUNNING;
  m_Ball->m_pPrevOwner = nullptr;
  CollisionPlayerShootToScoreBallData* d =
      GameEvents::Raise<CollisionPlayerShootToScoreBallData>(GE_SUPER_SHOT_BALL_COLLISION);
  d->pFielder = victim;
  d->pBall = m_Ball;
  Dispatch();
  EXPECT_EQ(victim->m_eActionState, ACTION_RUNNING) << "no shooter, no hit";
}

// The ball against a goal post: the effect by the shot in flight and the
// shooter's team, then the ball's wall answer (the shot is over).
TEST_F(MatchTest, AGoalPostsEffectFollowsTheShotInFlightAndTheShootersTeam) {
  EffectGroups effects({"perfect_shot_catch", "shoot_to_score_catch", "vantor_shoot_to_score_catch",
                        "derivev_shoot_to_score_catch", "belmo_shoot_to_score_catch", "ball_impact"});
  GameInfoManager::CreateInstance();
  GameInfoManager& info = *GameInfoManager::s_pInstance;
  info.SetMode(GM_FRIENDLY);  // the match record that holds the sides' teams
  struct Case {
    const char* what;
    bool shot, perfect, superShot;
    int shooter;   // -1: none; else 0 (captain) or 1 (a sidekick) of the home side
    eTeamID homeTeam;
    const char* effect;
  } const cases[] = {
      {"no shot in flight", false, true, true, 0, TEAM_VANTOR, "ball_impact"},
      {"an ordinary shot", true, false, false, 0, TEAM_VANTOR, "ball_impact"},
      {"a perfect shot", true, true, true, 0, TEAM_VANTOR, "perfect_shot_catch"},
      {"a captain's super shot", true, false, true, 0, TEAM_VANTOR, "vantor_shoot_to_score_catch"},
      {"another captain's super shot", true, false, true, 0, TEAM_BELMO, "belmo_shoot_to_score_catch"},
      {"a sidekick's super shot", true, false, true, 1, TEAM_VANTOR, "shoot_to_score_catch"},
      {"a sidekick of the super team", true, false, true, 1, TEAM_DERIVEV, "derivev_shoot_to_score_catch"},
      {"a super shot without a shooter", true, false, true, -1, TEAM_VANTOR, "shoot_to_score_catch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectGroups::Clear();
    info.SetTeam(0, c.homeTeam);
    m_Ball->m_tShotTimer.SetSeconds(c.shot ? 1.0f : 0.0f);
    m_Ball->mbIsPerfectShot = c.perfect;
    m_Ball->mbIsShootToScoreShot = c.superShot;
    m_Ball->m_pPrevOwner = c.shooter >= 0 ? m_Fielders[0][c.shooter] : nullptr;
    m_Ball->m_tNoPickupTimer.m_uPackedTime = 0;
    CollisionBallGoalpostData* d = GameEvents::Raise<CollisionBallGoalpostData>(GE_BALL_GOALPOST_COLLISION);
    ASSERT_NE(d, nullptr);
    d->v3CollisionPosition = V(20.6f, 1.5f, 1.0f);
    d->v3CollisionVelocity = V(-5.0f, 0.0f, 0.0f);
    Dispatch();
    EXPECT_EQ(effects.Started(), std::vector<std::string>{c.effect});
    EXPECT_EQ(m_Ball->m_tShotTimer.m_uPackedTime, 0u) << "the wall answer ends the shot";
  }
  m_Ball->m_pPrevOwner = nullptr;
  m_Ball->mbIsPerfectShot = m_Ball->mbIsShootToScoreShot = false;
  GameInfoManager::DestroyInstance();
}

// ---- items, the fence and the wall ---------------------------------------------------------

// A blast that reached a field player left it dirty; clean it for the next.
bool Blasted(cFielder* f) {
  const bool dirty = f->m_Dirt > 0.0f;
  f->m_Dirt = f->m_MinDirt = 0.0f;
  return dirty;
}

// The shock waves of the blasts reach every field player they were sent to:
// each waits its distance over the wave's speed.
void LetShockWavesArrive(cFielder* const (&fielders)[2][g_nNumFieldersPerTeam]) {
  for (cFielder* const* side : fielders)
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
      if (side[i]->mtBombImpactTime.m_uPackedTime != 0) side[i]->UpdateTimers(1.0f);
}

TEST_F(MatchTest, ABombHitsOnlyInPlayAndCountsForTheThrowerEvenOnItsTeammates) {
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
    Blasted(teammate);
    Blasted(opponent);
    Blasted(thrower);
    PowerupBase* near = Item(POWER_UP_GREEN_SHELL, nullptr, -1);
    near->m_v3Position = V(0.5f, 0.0f, 0.0f);
    g_pPowerups[0] = near;
    Bomb(V(0, 0, 0), 3.0f, thrower, 2, false);
    Dispatch();
    LetShockWavesArrive(m_Fielders);
    g_pPowerups[0] = nullptr;
    EXPECT_EQ(Blasted(teammate), c.hits) << c.state;
    EXPECT_EQ(Blasted(opponent), c.hits) << c.state;
    EXPECT_FALSE(Blasted(thrower)) << "the thrower is spared";
    ASSERT_EQ(m_Stats.size(), c.hits ? 2u : 0u) << c.state;
    for (const CollisionPowerupStatsData& s : m_Stats) {
      EXPECT_EQ(s.pThrower, thrower);
      EXPECT_EQ(s.nThrowerPadID, 2);
    }
    EXPECT_EQ(near->m_bShouldDestroy != 0, c.hits) << "items near the blast go only in play";
    // Up again for the next case.
    StandUp(teammate);
    StandUp(opponent);
  }
}

TEST_F(MatchTest, ABombSparesTheFarTheFallenAndTheStar) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  cFielder* thrower = m_Fielders[1][0];
  cFielder* far = m_Fielders[0][0];
  cFielder* fallen = m_Fielders[0][1];
  cFielder* star = m_Fielders[0][2];
  Place(far, V(3.5f, 0.0f, 0.0f));
  Place(fallen, V(0.0f, 1.0f, 0.0f));
  Place(star, V(0.0f, -1.0f, 0.0f));
  KnockDown(fallen);
#if TZ_RELEASE
  // The release bomb asks the player whether it is invincible.
  star->mActionShootToScoreVars.isCurrentlyInvincible = true;
#else
  star->m_ePowerup = POWER_UP_STAR;
#endif
  Bomb(V(0, 0, 0), 3.0f, thrower, 1, false);
  Dispatch();
  LetShockWavesArrive(m_Fielders);
  EXPECT_FALSE(Blasted(far));
  EXPECT_FALSE(Blasted(star));
  EXPECT_TRUE(Blasted(fallen)) << "a player already down is hit again";
  EXPECT_TRUE(m_Stats.empty()) << "but a player already down does not count for the thrower";
}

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
    const eFielderActionState reaction = c.event == GE_SHELL_HIT    ? ACTION_SHELL_REACT
                                         : c.event == GE_BANANA_HIT ? ACTION_BANANA_REACT
                                                                    : c.victim->m_eActionState;
    EXPECT_EQ(c.victim->m_eActionState, reaction) << c.event;
    if (c.event == GE_FREEZE_HIT) {
      EXPECT_TRUE(c.victim->IsFrozen());
    }
    ASSERT_EQ(m_Stats.size(), c.counts ? 1u : 0u) << c.event;
    if (c.counts) {
      EXPECT_EQ(m_Stats[0].nThrowerPadID, 3);
    }
  }
  // A hit that does not take (the star) counts for nobody.
  m_Stats.clear();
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

// The fence effects of an owner now playing, and the place of the last.
int FenceEffectsOf(u32 owner, tzVector3* at) {
  int n = 0;
  const EffectsGroup* group = fxGetGroupOrEmpty(ELECTRIC_FENCE_GROUP);
  efList<EmissionController>& effects = EmissionManager::GetContainer();
  for (EmissionController* c = effects.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
    if (c->m_pGroup != group || c->m_uUserData != owner) continue;
    ++n;
    *at = c->GetPosition();
  }
  return n;
}

// The fence draws a patch as soon as its spark starts: the GL core's memory,
// state, matrices and views, started once.
void StartFenceDrawing() {
  static const bool started = [] {
    glxInitMemory();
    gl_StateStartup();
    gl_MatrixStartup();
    gl_ViewStartup();
    return true;
  }();
  (void)started;
  gl_ViewReset();
}

TEST_F(MatchTest, TheFenceSparksWhereTheBallOrAnItemMeetsTheWall) {
  StartFenceDrawing();
  EffectGroups groups({ELECTRIC_FENCE_GROUP});
  PowerupBase* shell = Item(POWER_UP_GREEN_SHELL, m_Fielders[0][0], 0);
  struct Case {
    u32 event;
    u32 owner;
    tzVector3 at;
  };
  for (const Case c : {Case{GE_BALL_WALL_COLLISION, ElectricFenceOwnerOfBall(), V(20.6f, 3.0f, 0.5f)},
                       Case{GE_POWERUP_WALL_COLLISION, ElectricFenceOwnerOfItem(shell->m_nIndex),
                            V(-4.0f, -12.08f, 0.3f)}}) {
    tzVector3 at = {};
    const int before = FenceEffectsOf(c.owner, &at);
    for (int hit = 0; hit < 2; ++hit) {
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
    }
    // One spark per owner while it plays, however often it hits.
    EXPECT_EQ(FenceEffectsOf(c.owner, &at), before + 1) << c.event;
    EXPECT_EQ(at.y, c.at.y) << c.event;
  }
  // A contact whose payload is missing sparks nothing.
  const int records = GetNumActiveElectricFences();
  GameEvents::Raise(GE_POWERUP_WALL_COLLISION);
  Dispatch();
  EXPECT_EQ(GetNumActiveElectricFences(), records);
  gl_ViewReset();
}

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
    StandUp(victim);
    victim->m_eActionState = c.action;
    victim->m_eAnimID = c.anim;
    Blasted(victim);
    Bomb(V(0, 0, 0), 3.0f, thrower, 1, false);
    Dispatch();
    LetShockWavesArrive(m_Fielders);
    const bool hit = TZ_RELEASE ? c.hitInRelease : c.hitInDevelopment;
    EXPECT_EQ(Blasted(victim), hit) << c.action << " anim " << c.anim;
  }
}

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

// ---- the biter, the boss and the fragments --------------------------------------------------

// A sound player that notes every request and plays nothing.
class RecordingSFX : public Audio::cCharacterSFX {
public:
  Audio::SFXHandle Play(Audio::SoundAttributes& request) override {
    m_Requests.push_back(request);
    return Audio::SFX_NO_HANDLE;
  }
  std::vector<Audio::SoundAttributes> m_Requests;
};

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
  // The boss owns its sounds: the test's recorder is taken back first.
  struct Unhook {
    Gorath& b;
    ~Unhook() { b.m_pCharacterSFX = nullptr; }
  } unhook{boss};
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
    carrier->m_tNoPickupTimer.m_uPackedTime = 0;
    carrier->PickupBall(m_Ball);
    ASSERT_EQ(m_Ball->GetOwner(), carrier);
    SetDown(victim, c.victimDown);
    if (!c.victimDown) victim->m_eActionState = ACTION_RUNNING;
    cFielder* other = m_Fielders[0][3];
    biter.mpTarget = boss.mpTarget = c.victimIsTarget ? victim : other;
    bossVoice.m_Requests.clear();
    if (c.event == GE_GRINDEL_HIT) {
      CollisionChainPlayerData* d = GameEvents::Raise<CollisionChainPlayerData>(c.event);
      d->pFielder = victim;
      d->pChain = &biter;
    } else {
      CollisionGorathPlayerData* d = GameEvents::Raise<CollisionGorathPlayerData>(c.event);
      d->pFielder = victim;
      d->pGorath = &boss;
    }
    const std::vector<u32> raised = Dispatch();
    if (c.event == GE_GRINDEL_HIT) {
      // A player already down stays in its fall; one standing is squashed.
      EXPECT_EQ(victim->m_eActionState, c.victimDown ? ACTION_HIT_REACT : ACTION_SQUISH_REACT);
      EXPECT_EQ(biter.mpTarget, c.retarget != nullptr ? c.retarget : other);
    } else {
      EXPECT_EQ(Has(raised, GE_GORATH_FIELDER_CONTACT), c.hit);
      EXPECT_EQ(victim->m_eActionState, c.hit || c.victimDown ? ACTION_HIT_REACT : ACTION_RUNNING);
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
  StandUp(victim);
  victim->m_eActionState = ACTION_RUNNING;
  biter.mpTarget = boss.mpTarget = victim;
  bossVoice.m_Requests.clear();
  for (u32 event : {GE_GRINDEL_HIT, GE_GORATH_HIT}) {
    GameEvents::Raise(event);
    GameEvents::Raise<CollisionExplosionFragmentPlayerData>(event)->pPlayer = victim;
  }
  EXPECT_FALSE(Has(Dispatch(), GE_GORATH_FIELDER_CONTACT));
  EXPECT_EQ(victim->m_eActionState, ACTION_RUNNING);
  EXPECT_EQ(biter.mpTarget, victim);
  EXPECT_EQ(boss.mpTarget, victim);
  EXPECT_TRUE(bossVoice.m_Requests.empty());
}

TEST_F(MatchTest, TheBiterChoosesItsTeamsCarrierOrReceiverElseTheNearestWhoIsUpElseTheStriker) {
  Grindel biter;
  biter.mv3Position = V(0.0f, 0.0f, 0.0f);
  cTeam* home = &m_Teams[0];
  cFielder* const* f = m_Fielders[0];
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) Place(f[i], V(1.0f + static_cast<f32>(i), 0.0f, 0.0f));
  struct Case {
    const char* what;
    cPlayer* carrier;
    cPlayer* receiver;
    int target;        // the present target (-1 none)
    unsigned down;     // bit i: field player i lies down
    int chosen;        // -1: the striker
  };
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
    m_Ball->m_pPassTarget = c.receiver;
    for (int i = 0; i < g_nNumFieldersPerTeam; ++i)
      SetDown(f[i], (c.down >> i) & 1u);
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
    boss.mpTarget = nullptr;
    boss.FindTarget();
    EXPECT_EQ(boss.mpTarget, carrier) << draw;
  }
  carrier->ReleaseBall();
  boss.mpTarget = nullptr;
  boss.FindTarget();
  ASSERT_NE(boss.mpTarget, nullptr);
  EXPECT_TRUE(boss.mpTarget->IsFielderType());
}

TEST_F(MatchTest, TheBossKnocksTheBallFromItsCarrierAndTheBiterEndsAPassToItsVictim) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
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

TEST_F(MatchTest, ASidelineFragmentHitsAFieldPlayerInTheDevelopmentProgramOnly) {
  g_pGame->m_eGameState = GS_GAMEPLAY;
  cFielder* victim = m_Fielders[1][2];
  struct Case {
    bool down, invincible;
    bool hitInDevelopment;
  };
  for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    SetDown(victim, c.down);
    if (!c.down) victim->m_eActionState = ACTION_RUNNING;
    victim->mActionShootToScoreVars.isCurrentlyInvincible = c.invincible;
    CollisionExplosionFragmentPlayerData* d =
        GameEvents::Raise<CollisionExplosionFragmentPlayerData>(GE_FRAGMENT_HIT);
    d->pPlayer = victim;
    d->v3CollisionLocation = V(2.0f, 11.0f, 1.0f);
    d->v3CollisionVelocity = V(0.0f, -6.0f, 2.0f);
    Dispatch();
    const bool hit = !TZ_RELEASE && c.hitInDevelopment;
    EXPECT_EQ(victim->m_eActionState == ACTION_SHELL_REACT, hit) << "down " << c.down << " inv " << c.invincible;
    if (hit) {
      EXPECT_TRUE(victim->IsFallenDown(0.0f));
    }
  }
  // A missing payload and one of another kind hit nobody.
  StandUp(victim);
  victim->m_eActionState = ACTION_RUNNING;
  victim->mActionShootToScoreVars.isCurrentlyInvincible = false;
  GameEvents::Raise(GE_FRAGMENT_HIT);
  GameEvents::Raise<CollisionChainPlayerData>(GE_FRAGMENT_HIT)->pFielder = victim;
  Dispatch();
  EXPECT_EQ(victim->m_eActionState, ACTION_RUNNING);
}

}  // namespace matchcoretest
