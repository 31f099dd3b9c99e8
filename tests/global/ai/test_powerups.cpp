// The power-ups: the award table, the items' rules when they meet players,
// the ball and each other, their flight and ends, the layout of a group
// throw, the model pool and registry, and a match of computer players that
// throws every kind until every item has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/global/src/math/random.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/powerup.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicscharacter.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/render/drawableobject.h"
#include "global/src/gamerender/npcmanager.h"
#include "tests/support/npcfixture.h"
#include "global/src/world/stadium.h"
#include "global/src/world/worldmanager.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/bone_spheres.h"
#include "tests/support/fielderclips.h"
#include "tests/support/matchworld.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace matchworld;

// One size serves field players and keepers alike, so only their positions and bone spheres set
// them apart in a contact.
constexpr f32 kBodyRadius = 0.3f;
constexpr f32 kBodyHeight = 1.2f;
// Faster than any throw, any bounce or any kick gives an item.
constexpr f32 kItemTopSpeed = 50.0f;

// Length of the vector on the pitch plane. The height z is left out, so a lob or a hop does not
// count as ground speed.
f32 Ground(const tzVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Two teams of bare field players and keepers with bodies and one bone sphere
// each, in the loaded match world; a match with its game table; the game
// information with the profile the case sets.
class PowerupTest : public MatchPhysicsTest {
protected:
  // Memory and files come first because the steps after them depend on both. The game must exist
  // before its tweaks are written, and the tweaks are emptied before a case adds its own weights.
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    // Both file roots point at the scratch folder, and the fixture puts no table in it, so the
    // tuning classes keep their defaults on any machine.
    ASSERT_TRUE(DVDSetRoot(m_Folder.Path().c_str()));
    ASSERT_TRUE(HostIOSetRoot(m_Folder.Path().c_str()));
    MatchPhysicsTest::SetUp();
    ThePhysicsLoader.StartLoad(nullptr);
    // A fixed seed makes the random awards, sizes and layouts repeat from run to run. The cases
    // that count kinds over many draws rest on that.
    tzDefaultSeed = 20061u;
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    g_pGame = new cGame();
    g_pGame->m_eGameState = GS_GAMEPLAY;
    GameTweaks& t = *g_pGame->m_pGameTweaks;
    // Only what a case gives weight to is awarded.
    t.nChanceForRedShell = t.nChanceForGreenShell = t.nChanceForQuilloShell = t.nChanceForFreezeShell = 0;
    t.nChanceForMushroom = t.nChanceForBanana = t.nChanceForStar = t.nChanceForBlastik = t.nChanceForGrindel = 0;
    // These two bounds, with the scores, decide when a trailing team gets the star and the biter.
    // The case on trailing teams works out its deficits from 1 and 3.
    t.nScoreDifferenceMinimum = 1;
    t.nScoreDifferenceMaximum = 3;
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        cFielder* f = new cFielder();
        f->m_ID = i;
        f->m_pTeam = &m_Teams[side];
        // Read as the character set-up reads a class's table (its defaults:
        // the file is not there); the plays run the players on it.
        FielderTweaks* ft = new FielderTweaks("test_fielder.ini");
        ft->Init();
        // The class weights are cleared as well as the game's, because the captain's and the first
        // sidekick's are added to the award. A default left here would bring in kinds to which a
        // case gave no weight.
        ft->nChanceForRedShell = ft->nChanceForGreenShell = ft->nChanceForQuilloShell = 0;
        ft->nChanceForFreezeShell = ft->nChanceForMushroom = ft->nChanceForBanana = ft->nChanceForBlastik = 0;
        ft->fChanceForBig = 0.0f;
        // With no chance of multiples from the class, a case that wants groups from the award has
        // to raise this itself.
        ft->fChanceForMultiples = 0.0f;
        f->m_pTweaks = ft;
        m_Clips.Give(f);
        m_Teams[side].SetPlayer(f, i);
        m_Fielders[side][i] = f;
        // The teams face each other across the middle at x = -8 and x = 8, with y = -6, -2, 2 and
        // 6 for players 0 to 3. Several cases rely on these places, such as player 0 of the away
        // side at (8, -6).
        const f32 x = side == 0 ? -8.0f : 8.0f;
        Body(f, V(x, -6.0f + 4.0f * static_cast<f32>(i), 0.0f));
        // Angles are 16-bit with 0x10000 as a full turn, so 0x8000 is half a turn: the home side
        // looks along +x and the away side along -x.
        f->m_aActualFacingDirection = side == 0 ? 0x0000 : 0x8000;
      }
      Goalie* g = new Goalie();
      // The keeper takes the last player slot, after the field players, in both its ID and the
      // team's table.
      g->m_ID = g_nNumPlayersPerTeam - 1;
      g->m_pTeam = &m_Teams[side];
      m_Teams[side].SetPlayer(g, g_nNumPlayersPerTeam - 1);
      m_Goalies[side] = g;
      Body(g, V(side == 0 ? -19.0f : 19.0f, 0.0f, 0.0f));
    }
  }
  // Items go first because they point at their throwers and targets, then the players, then the
  // game whose tweaks they use, and the base's world last.
  void TearDown() override {
    // The match case sets this global. Clearing it here covers a case that stops early at a failed
    // assertion, since the tear-down still runs.
    gbNoAIPlay = false;
    DestroyPowerups();
    // The model pool case points this at a stadium local to its own body, so the pointer must not
    // carry over to the next case.
    WorldManager::s_World = nullptr;
    for (int side = 0; side < 2; ++side) {
      // The reference lets the team's own slot be cleared with the delete. The team tables are the
      // owning side; m_Fielders and m_Goalies only point at the same objects.
      for (cPlayer*& p : m_Teams[side].m_pPlayers) {
        delete p;
        p = nullptr;
      }
    }
    delete g_pGame;
    g_pGame = nullptr;
    GameInfoManager::DestroyInstance();
    MatchPhysicsTest::TearDown();
  }

  // A body with one bone sphere from the ankles to the chest (the body's
  // origin stands 0.9 above the feet), feet at the position.
  void Body(cCharacter* c, const tzVector3& feet) {
    PhysicsCharacter* body = new PhysicsCharacter(kBodyRadius, kBodyHeight);
    // The link goes both ways: a contact leads from the body to its character, and the character
    // reaches its body.
    body->m_pAICharacter = c;
    c->m_pPhysicsCharacter = body;
    // Setting the previous position as well keeps the first update from seeing a jump from the
    // origin to the starting place.
    c->m_v3Position = c->m_v3PrevPosition = feet;
    body->SetCharacterPosition(feet);
    // The sphere's centre is 0.9 - 0.3 = 0.6 above the feet, so with a radius of 0.5 it spans 0.1
    // to 1.1. It is remembered by character because the contact rules are given the bone, not the
    // whole body.
    m_Bones[c] = bonespheres::AddBone(body, V(0.0f, 0.0f, -0.3f), 0.5f, PHYSBONE_SINGLE_CAPSULE)->m_pObject;
  }
  PhysicsObject* BoneOf(cCharacter* c) { return m_Bones[c]; }

  GameTweaks& Tweaks() { return *g_pGame->m_pGameTweaks; }
  // The cast holds because the set-up gives each field player a FielderTweaks. Keepers get none
  // there, so this reaches field players only.
  FielderTweaks& ClassTweaks(int side, int i) { return *static_cast<FielderTweaks*>(m_Fielders[side][i]->m_pTweaks); }
  // The cheats live in the game information, which is created and destroyed around each case, so a
  // cheat set in one case does not reach the next.
  CheatSettings& Cheats() { return GameInfoManager::s_pInstance->mUserInfo.mCheatOptions; }

  // A fresh award for the home team (its queue emptied first).
  tPowerupSlot Award(int side = 0) {
    // Both slots are emptied because a full queue refuses an award. It also makes the new award
    // land in slot 0, where it is read back.
    for (tPowerupSlot& s : m_Teams[side].m_ePowerupList) s = tPowerupSlot{};
    const ePowerUpType kind = PowerupBase::AwardPowerup(&m_Teams[side]);
    tPowerupSlot got = m_Teams[side].m_ePowerupList[0];
    // This holds for a refused award too: the call returns POWER_UP_NONE, and the emptied slot
    // reads as that same kind.
    EXPECT_EQ(got.type, kind);
    return got;
  }
  // Gathers which kinds turn up in n fresh awards. A case that expects a kind to appear needs n
  // large enough for its weight, while one that expects it never to appear gains strength with n.
  std::set<ePowerUpType> Kinds(int n, int side = 0) {
    std::set<ePowerUpType> kinds;
    for (int i = 0; i < n; ++i) kinds.insert(Award(side).type);
    return kinds;
  }

  // An item of the kind, thrown by the home player from its place.
  PowerupBase* Item(ePowerUpType type, ePowerupSize size, const tzVector3& at, const tzVector3& v, int slot = -1) {
    // A negative slot means the first free one. The search has no upper bound, so the caller must
    // leave at least one slot empty.
    if (slot < 0) {
      for (slot = 0; g_pPowerups[slot] != nullptr; ++slot) {
      }
    }
    PowerupBase* item = nullptr;
    // The radius starts at 0.3 whatever the size, since the rules between items go by meSize. An
    // item's own update later changes the sphere, as the growth case checks.
    const f32 r = 0.3f;
    switch (type) {
      case POWER_UP_GREEN_SHELL: item = new GreenShell(nullptr, r, size, false, slot); break;
      case POWER_UP_RED_SHELL: item = new RedShell(nullptr, r, size, false, slot); break;
      case POWER_UP_QUILLO_SHELL: item = new QuilloShell(nullptr, r, size, false, slot); break;
      case POWER_UP_FREEZE_SHELL: item = new FreezeShell(nullptr, r, size, false, slot); break;
      case POWER_UP_BANANA: item = new Banana(nullptr, r, size, false, slot); break;
      // Any kind without a label of its own becomes a Blastik, so the helper is meant for the six
      // kinds that are thrown as objects.
      default: item = new Blastik(nullptr, r, size, true, slot); break;
    }
    item->m_pThrower = m_Fielders[0][0];
    // Position and velocity are written to the item and to its physics object, because the cases
    // and the rules read both. Hit, for one, takes the contact point from the item's copy.
    item->m_v3Position = at;
    item->m_pPhysicsObject->SetPosition(at, WORLD_COORDINATES);
    item->m_pPhysicsObject->SetLinearVelocity(v);
    item->m_v3Velocity = v;
    // Once in the global table the item takes part in the game's update, blasts and resets, and it
    // is ended through the table, so a case need not delete it.
    g_pPowerups[slot] = item;
    return item;
  }
  // Runs the contact rule directly, without a physics step, so a case can test one meeting apart
  // from flight. The rule only marks the item; its end and any explosion come with the item's next
  // Update.
  static void Hit(PowerupBase* item, PhysicsObject* other) {
    PowerupBase::CollisionCallback(item->m_pPhysicsObject, other, item->m_v3Position, item);
  }
  // How long the state holds while the player updates.
  template <class F>
  static f32 Lasts(cFielder* f, F holds) {
    // The cap of 1000 updates makes a state that never ends fail the caller's comparison instead
    // of hanging the run. A state that ends during update n counts as n ticks, hence the
    // tolerances of a tick or two.
    int steps = 0;
    while (holds() && steps < 1000) {
      f->Update(kTick);
      ++steps;
    }
    return static_cast<f32>(steps) * kTick;
  }
  static int Occupied() {
    int n = 0;
    for (PowerupBase* p : g_pPowerups) n += p != nullptr ? 1 : 0;
    return n;
  }

  ScratchFolder m_Folder;
  // The field players' clips, kept until the players go.
  fielderclips::FielderClips m_Clips;
  // These are shortcuts by side and index, and the team tables own the players.
  cFielder* m_Fielders[2][g_nNumFieldersPerTeam] = {};
  Goalie* m_Goalies[2] = {};
  std::map<cCharacter*, PhysicsObject*> m_Bones;
};

// ---- the award ----------------------------------------------------------------------------------

TEST_F(PowerupTest, TheStarAndTheBiterComeOnlyToATeamTrailingBeyondTheMinimum) {
  Tweaks().nChanceForStar = 40;
  Tweaks().nChanceForGrindel = 40;
  // The green shell keeps a weight of its own so that there is something to award when the star
  // and the biter are ruled out.
  Tweaks().nChanceForGreenShell = 20;
  struct Case {
    s32 home, away;
    bool trailingHelp;
  };
  // Minimum 1, maximum 3: a deficit of 2 shifts by -4.
  const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 1, false}, {3, 0, false}, {0, 2, true}, {0, 5, true}};
  // One check covers both directions: over 300 awards the two kinds must each turn up when the
  // home side trails by enough, and must not turn up once when it is level, ahead or just behind.
  const auto check = [this](const Case& c) {
    m_Teams[0].m_nScore = c.home;
    m_Teams[1].m_nScore = c.away;
    const std::set<ePowerUpType> kinds = Kinds(300);
    EXPECT_EQ(kinds.count(POWER_UP_STAR) > 0, c.trailingHelp) << c.home << ":" << c.away;
    EXPECT_EQ(kinds.count(POWER_UP_GRINDEL) > 0, c.trailingHelp) << c.home << ":" << c.away;
  };
  for (const Case& c : cases) check(c);
  // Minimum 0: a deficit of 1 shifts by only -1, still not enough.
  Tweaks().nScoreDifferenceMinimum = 0;
  check({0, 1, false});
  // Only the difference counts: 1:3 is the same deficit of 2 as 0:2, and it is enough under either
  // minimum.
  check({1, 3, true});
}

TEST_F(PowerupTest, NoBiterWhileOneIsOutQueuedOrTheBossAttacks) {
  Tweaks().nChanceForGrindel = 100;
  // At 100 to 1 the biter would fill nearly every draw, so its absence below comes from a rule and
  // not from luck. The green shell is what remains to be awarded.
  Tweaks().nChanceForGreenShell = 1;
  m_Teams[1].m_nScore = 3;   // the home side trails: the biter is likely
  BasicStadium stadium("Grumbo_Stadium");
  stadium.mpNPCManager = npcfixture::MakeBareNPCManager();
  // This comes first as the control: without it, the zero counts that follow could also mean that
  // the biter was never on offer.
  EXPECT_TRUE(Kinds(50).count(POWER_UP_GRINDEL) > 0) << "the biter comes while nothing holds it";

  // Slot 1 is used with slot 0 empty, so looking at the head of the queue alone would miss it.
  // Kinds empties only the home queue, so this entry stays through all 100 draws.
  m_Teams[1].m_ePowerupList[1] = tPowerupSlot{POWER_UP_GRINDEL, 1};
  EXPECT_EQ(Kinds(100).count(POWER_UP_GRINDEL), 0u) << "the other team has one queued";
  m_Teams[1].m_ePowerupList[1] = tPowerupSlot{};

  // Award would clear both slots and remove the queued biter, so the loop empties slot 0 by hand
  // and puts the biter back in slot 1 before each draw.
  for (int i = 0; i < 100; ++i) {
    m_Teams[0].m_ePowerupList[0] = tPowerupSlot{};
    m_Teams[0].m_ePowerupList[1] = tPowerupSlot{POWER_UP_GRINDEL, 1};
    EXPECT_NE(PowerupBase::AwardPowerup(&m_Teams[0]), POWER_UP_GRINDEL) << "the team's own queue holds one";
  }
  m_Teams[0].m_ePowerupList[1] = tPowerupSlot{};

  stadium.mpNPCManager->mpGrindel->meGrindelState = CHAIN_STATE_CHASE;
  EXPECT_EQ(Kinds(100).count(POWER_UP_GRINDEL), 0u) << "the biter is on the pitch";
  // Each cause is undone before the next is tried, so that the boss alone explains the last zero.
  stadium.mpNPCManager->mpGrindel->meGrindelState = CHAIN_STATE_HIDDEN;

  stadium.mpNPCManager->mpGorath->meGorathState = static_cast<eGorathState>(1);
  EXPECT_EQ(Kinds(100).count(POWER_UP_GRINDEL), 0u) << "the boss attacks";
}

// The class's part: the captain's and the first sidekick's tables add to the
// game's weights; the second and third sidekicks' count for nothing.
TEST_F(PowerupTest, TheCaptainsAndTheFirstSidekicksWeightsAloneShareTheAward) {
  struct Weights {
    s32 red, banana;
  };
  struct Case {
    const char* what;
    Weights captain, first;
    f32 redShare;
  } const cases[] = {
      {"the captain's red and the first sidekick's banana", {10, 0}, {0, 10}, 0.5f},
      {"the banana from both", {10, 5}, {0, 5}, 0.5f},
      {"three reds to one banana", {30, 0}, {0, 10}, 0.75f},
  };
  // The other two sidekicks would give everything, the star included
  // through every other kind, if they counted.
  for (int i = 2; i < g_nNumFieldersPerTeam; ++i) {
    // Players 2 and 3 get heavy weights for seven kinds. If either were counted, more than two
    // kinds would appear and the shares below would collapse.
    FielderTweaks& t = ClassTweaks(0, i);
    t.nChanceForRedShell = t.nChanceForGreenShell = t.nChanceForQuilloShell = t.nChanceForFreezeShell = 50;
    t.nChanceForMushroom = t.nChanceForBanana = t.nChanceForBlastik = 50;
  }
  // The other team's tables are not this team's.
  ClassTweaks(1, 0).nChanceForMushroom = 50;
  ClassTweaks(1, 1).nChanceForGreenShell = 50;
  // With 2000 draws the spread of a share near one half is about sqrt(0.25 / 2000) = 0.011, so the
  // tolerance of 0.05 is more than four times that.
  constexpr int kDraws = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All four weights are written in every round, so nothing is left over from the round before.
    // In the second case the banana gets 5 + 5 = 10 against the red shell's 10, a half; in the
    // third, 30 of 40 gives 0.75.
    ClassTweaks(0, 0).nChanceForRedShell = c.captain.red;
    ClassTweaks(0, 0).nChanceForBanana = c.captain.banana;
    ClassTweaks(0, 1).nChanceForRedShell = c.first.red;
    ClassTweaks(0, 1).nChanceForBanana = c.first.banana;
    std::map<ePowerUpType, int> counts;
    for (int i = 0; i < kDraws; ++i) ++counts[Award().type];
    // The size is checked before the counts are read with the index operator, which would add an
    // entry for a kind that never came.
    EXPECT_EQ(counts.size(), 2u) << "only the red shell and the banana";
    EXPECT_EQ(counts.count(POWER_UP_STAR), 0u);
    EXPECT_NEAR(static_cast<f32>(counts[POWER_UP_RED_SHELL]) / kDraws, c.redShare, 0.05f);
    EXPECT_NEAR(static_cast<f32>(counts[POWER_UP_BANANA]) / kDraws, 1.0f - c.redShare, 0.05f);
  }
}

TEST_F(PowerupTest, CountsByKind) {
  // Fives, threes and the captain's multiples are all possible but none is certain, so single
  // items still come up beside the groups.
  Tweaks().fShellFiveChance = Tweaks().fBananaFiveChance = 0.1f;
  Tweaks().fShellThreeChance = Tweaks().fBananaThreeChance = 0.1f;
  ClassTweaks(0, 0).fChanceForMultiples = 0.4f;
  struct Case {
    // A pointer to the weight lets one loop raise each kind in turn.
    s32 GameTweaks::*weight;
    std::set<s32> counts;
  };
  const Case cases[] = {
      {&GameTweaks::nChanceForRedShell, {1, 3}},
      {&GameTweaks::nChanceForQuilloShell, {1, 3}},
      {&GameTweaks::nChanceForGreenShell, {1, 3, 5}},
      {&GameTweaks::nChanceForFreezeShell, {1, 3, 5}},
      {&GameTweaks::nChanceForMushroom, {1}},
#if TZ_RELEASE
      {&GameTweaks::nChanceForBanana, {3, 5}},
#else
      {&GameTweaks::nChanceForBanana, {1, 3, 5}},
#endif
  };
  // Only one weight is above zero at a time, and it is put back to 0 at the end, so all 400 awards
  // of a round are of the same kind.
  for (const Case& c : cases) {
    Tweaks().*c.weight = 10;
    std::set<s32> counts;
    for (int i = 0; i < 400; ++i) counts.insert(Award().count);
    // Whole sets are compared, so a group size that never comes fails just as one that should not
    // come does.
    EXPECT_EQ(counts, c.counts);
    Tweaks().*c.weight = 0;
  }
}

TEST_F(PowerupTest, TheCheatsNarrowTheChoice) {
  Tweaks().nChanceForGreenShell = 10;
  Tweaks().nChanceForBanana = 10;
  Tweaks().nChanceForMushroom = 10;
  Tweaks().nChanceForFreezeShell = 10;
  // Groups are made as likely as they can be, so the single items expected under the explosive and
  // giant cheats come from the cheat and not from chance.
  ClassTweaks(0, 0).fChanceForMultiples = 1.0f;
  Cheats().mCustomPowerups = CheatSettings::CP_EXPLOSIVE;
  for (int i = 0; i < 100; ++i) {
    const tPowerupSlot got = Award();
    // The Blastik has no weight in this case, so the cheat replaces the weighted choice rather
    // than filtering it.
    ASSERT_EQ(got.type, POWER_UP_BLASTIK);
    ASSERT_EQ(got.count, 1);
  }
  Cheats().mCustomPowerups = CheatSettings::CP_FREEZING;
  EXPECT_EQ(Kinds(100), std::set<ePowerUpType>{POWER_UP_FREEZE_SHELL});
  Cheats().mCustomPowerups = CheatSettings::CP_SHELLS;
  // Of the four weighted kinds only these two are shells. The red and quillo shells have no
  // weight, and the cheat does not bring them in.
  EXPECT_EQ(Kinds(100), (std::set<ePowerUpType>{POWER_UP_GREEN_SHELL, POWER_UP_FREEZE_SHELL}));
  Cheats().mCustomPowerups = CheatSettings::CP_ENCHANCEMENT;
  EXPECT_EQ(Kinds(100), std::set<ePowerUpType>{POWER_UP_MUSHROOM});
  Cheats().mCustomPowerups = CheatSettings::CP_GIANT;
#if TZ_RELEASE
  // The banana's range falls to the next kind left standing, the blastik.
  EXPECT_EQ(Kinds(100), (std::set<ePowerUpType>{POWER_UP_GREEN_SHELL, POWER_UP_FREEZE_SHELL, POWER_UP_BLASTIK}));
#else
  EXPECT_EQ(Kinds(200).size(), 4u) << "the development program's giant cheat narrows nothing";
#endif
  // The giant cheat is still set here, and it holds groups down to one item in either build.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Award().count, 1);
}

TEST_F(PowerupTest, NothingIsAwardedToAFullQueueAPureGameOrWithPowerupsOff) {
  Tweaks().nChanceForGreenShell = 10;
  // With both slots taken the award must return nothing and leave the two entries as they were,
  // overwriting neither.
  m_Teams[0].m_ePowerupList[0] = tPowerupSlot{POWER_UP_RED_SHELL, 1};
  m_Teams[0].m_ePowerupList[1] = tPowerupSlot{POWER_UP_BANANA, 3};
  EXPECT_EQ(PowerupBase::AwardPowerup(&m_Teams[0]), POWER_UP_NONE);
  EXPECT_EQ(m_Teams[0].m_ePowerupList[0].type, POWER_UP_RED_SHELL);
  EXPECT_EQ(m_Teams[0].m_ePowerupList[1].type, POWER_UP_BANANA);

  m_Teams[0].m_ePowerupList[1] = tPowerupSlot{};
  EXPECT_EQ(PowerupBase::AwardPowerup(&m_Teams[0]), POWER_UP_GREEN_SHELL) << "slot 1 is filled when 0 is taken";
  EXPECT_EQ(m_Teams[0].m_ePowerupList[1].type, POWER_UP_GREEN_SHELL);
#if TZ_RELEASE
  EXPECT_TRUE(m_Teams[0].m_ePowerupList[1].bIsNew) << "the HUD flares the next power-up as new";
  EXPECT_FALSE(m_Teams[0].m_ePowerupList[0].bIsNew);
#endif

  // The flag is put back before the option is switched off, so each refusal has one cause. The
  // green shell's weight of 10 would otherwise give an award.
  g_pGame->mIsPure = true;
  EXPECT_EQ(Award().type, POWER_UP_NONE);
  g_pGame->mIsPure = false;
  GameInfoManager::s_pInstance->mUserInfo.mGameplayOptions.PowerUps = 0;
  EXPECT_EQ(Award().type, POWER_UP_NONE);
}

#if TZ_RELEASE
// Checks that compaction drops only blocks with no item in use, keeps the free list in step with
// the blocks that remain, and leaves a pool that can grow again from nothing.
TEST_F(PowerupTest, CompactingGivesBackTheItemPoolsBlocksThatHoldNoItem) {
  SlotPool<Banana>& pool = Banana::m_BananaSlotPool;
  std::vector<Banana*> slots;
  // Asking for three blocks' worth of slots forces at least three blocks, whatever the pool held
  // before.
  for (u32 i = 0; i < 3 * POWERUP_POOL_BLOCK; ++i) slots.push_back(pool.Allocate());
  // The count is taken at the peak, so the later comparison shows that blocks were really given
  // back.
  const u32 blocks = pool.CountBlocks();
  ASSERT_GE(blocks, 3u);
  // One slot stays in use: its block (and the oldest) stay, the rest go.
  for (size_t i = 1; i < slots.size(); ++i) pool.Free(slots[i]);
  CompactPowerups();
  // Two is the upper limit because the block in use and the oldest one may be the same block.
  EXPECT_LE(pool.CountBlocks(), 2u);
  EXPECT_LT(pool.CountBlocks(), blocks);
  // A free list still holding the slot in use would hand it out a second time. The addresses are
  // compared as void pointers because a free entry and a Banana are different types.
  for (SlotPoolEntry* e = pool.m_FreeList; e != nullptr; e = e->next)
    EXPECT_NE(static_cast<void*>(e), static_cast<void*>(slots[0])) << "the slot in use stays out of the free list";
  // Nothing in use: every block goes, and the pool starts again on demand.
  pool.Free(slots[0]);
  CompactPowerups();
  // With no slot in use not even the oldest block is kept, unlike after the first compaction.
  EXPECT_EQ(pool.CountBlocks(), 0u);
  Banana* again = pool.Allocate();
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(pool.CountBlocks(), 1u);
  // The pool is static and outlives the case, so the slot is returned for the cases that follow.
  pool.Free(again);
}
#endif

TEST_F(PowerupTest, NoWeightAtAllAwardsTheDefaultKind) {
  // A negative weight must count as no weight. What is awarded then depends on the cheat: the
  // mushroom without one, the green shell under the shells cheat and the Blastik under the
  // explosive one.
  Tweaks().nChanceForGreenShell = -5;
  // The seed is kept from before the awards, so a change shows that the random generator was used
  // even though there was no kind to choose.
  const u32 seed = tzDefaultSeed;
  EXPECT_EQ(Award().type, POWER_UP_MUSHROOM);
  Cheats().mCustomPowerups = CheatSettings::CP_SHELLS;
  EXPECT_EQ(Award().type, POWER_UP_GREEN_SHELL);
  Cheats().mCustomPowerups = CheatSettings::CP_EXPLOSIVE;
  EXPECT_EQ(Award().type, POWER_UP_BLASTIK);
  EXPECT_NE(seed, tzDefaultSeed) << "the count is still drawn";
}

// The flag is read when a game is built, so each value needs a new cGame. The configuration is
// global, and the case ends with the key at false for the games built after it.
TEST_F(PowerupTest, APureGameIsReadFromTheConfiguration) {
  Config::Global().Set("pure_game", true);
  cGame pure;
  EXPECT_TRUE(pure.mIsPure);
  Config::Global().Set("pure_game", false);
  cGame normal;
  EXPECT_FALSE(normal.mIsPure);
}

// ---- the throw ------------------------------------------------------------------------------------

TEST_F(PowerupTest, AnExplosiveCheatMakesEveryThrownItemExplode) {
  Cheats().mCustomPowerups = CheatSettings::CP_EXPLOSIVE;
  // With the items' own chances of exploding at zero, the cheat is the only thing that can set the
  // flag.
  Tweaks().fShellExplodeChance = 0.0f;
  Tweaks().fBananaExplodeChance = 0.0f;
  cFielder* thrower = m_Fielders[0][0];
  for (ePowerUpType kind : {POWER_UP_GREEN_SHELL, POWER_UP_RED_SHELL, POWER_UP_BANANA, POWER_UP_FREEZE_SHELL}) {
    thrower->m_pPowerupTarget = m_Fielders[1][0];
    ASSERT_TRUE(PowerupCreateAndThrow(thrower, kind, 1, nullptr));
    ASSERT_EQ(Occupied(), 1);
    EXPECT_TRUE(g_pPowerups[0]->mbExploder) << kind;
    // Emptying the table sends the next throw to slot 0 again, which is the slot the loop looks
    // at.
    g_pGame->ResetPowerups(false);
  }
  // The control: without the cheat, and with the chance still at zero, the same throw gives a
  // shell that does not explode.
  Cheats().mCustomPowerups = CheatSettings::CP_OFF;
  ASSERT_TRUE(PowerupCreateAndThrow(thrower, POWER_UP_GREEN_SHELL, 1, nullptr));
  EXPECT_FALSE(g_pPowerups[0]->mbExploder);
}

// The layout is drawn at random on each throw, so the case tells the two apart by geometry and
// needs both to appear within 40 throws.
TEST_F(PowerupTest, ABananaGroupIsAnArrowOrALineNeverAFan) {
  cFielder* thrower = m_Fielders[0][1];
  thrower->m_pPowerupTarget = m_Fielders[1][1];
  int arrows = 0, lines = 0;
  for (int n = 0; n < 40; ++n) {
    ASSERT_TRUE(PowerupCreateAndThrow(thrower, POWER_UP_BANANA, 3, nullptr));
    ASSERT_EQ(Occupied(), 3);
    tzVector3 v0, v1, p0, p1;
    g_pPowerups[0]->m_pPhysicsObject->GetLinearVelocity(v0);
    g_pPowerups[1]->m_pPhysicsObject->GetLinearVelocity(v1);
    g_pPowerups[0]->m_pPhysicsObject->GetPosition(p0);
    g_pPowerups[1]->m_pPhysicsObject->GetPosition(p1);
    // In a fan each item's velocity is turned away from the first one's. Equal velocities
    // therefore rule the fan out and leave only layouts that shift positions.
    EXPECT_NEAR(v1.x, v0.x, 1e-4f);
    EXPECT_NEAR(v1.y, v0.y, 1e-4f);
    const f32 g = Ground(v0);
    // The distance of the second banana from the first, measured along the first one's flight. In
    // a line it is 0; in an arrow it is -(2r + 0.5), so at most -0.5, and the limit of -0.1
    // separates them.
    const f32 along = ((p1.x - p0.x) * v0.x + (p1.y - p0.y) * v0.y) / g;
    if (along < -0.1f)
      ++arrows;
    else
      ++lines;
    EXPECT_FALSE(g_pPowerups[1]->mbExploder);
    EXPECT_EQ(g_pPowerups[1]->meSize, POWERUPSIZE_SMALL);
    g_pGame->ResetPowerups(false);
  }
  EXPECT_GT(arrows, 0);
  EXPECT_GT(lines, 0);
}

TEST_F(PowerupTest, RedShellsSurroundTheThrowerAndHuntDifferentOpponents) {
  cFielder* thrower = m_Fielders[0][0];
  thrower->m_pPowerupTarget = m_Fielders[1][2];
  ASSERT_TRUE(PowerupCreateAndThrow(thrower, POWER_UP_RED_SHELL, 3, nullptr));
  ASSERT_EQ(Occupied(), 3);
  std::set<cFielder*> targets;
  for (int i = 0; i < 3; ++i) targets.insert(g_pPowerups[i]->m_pTarget);
  // The first target is the thrower's choice, and the other shells go to other field players.
  // Comparing sets shows that no two share a target, without fixing which shell hunts whom.
  EXPECT_EQ(targets, (std::set<cFielder*>{m_Fielders[1][2], m_Fielders[1][0], m_Fielders[1][1]}));
  tzVector3 v0, v1;
  g_pPowerups[0]->m_pPhysicsObject->GetLinearVelocity(v0);
  g_pPowerups[1]->m_pPhysicsObject->GetLinearVelocity(v1);
  // The cosine of the angle between the two ground velocities. Neighbours in a surround are 360 /
  // 5 = 72 degrees apart, and the cosine does not tell to which side the second one turns.
  const f32 cosine = (v0.x * v1.x + v0.y * v1.y) / (Ground(v0) * Ground(v1));
  EXPECT_NEAR(cosine, std::cos(72.0f * 3.14159265f / 180.0f), 2e-3f);
}

TEST_F(PowerupTest, TheBossNeverThrowsASmallSingleItem) {
  // Every chance of a larger item is at zero, so an ordinary single throw would be small. The
  // medium size found below comes from the boss's own rule.
  Tweaks().fShellMediumChance = Tweaks().fShellBigChance = 0.0f;
  Tweaks().fGorathBigPowerupBoost = 0.0f;
  Gorath boss;
  boss.mv3Position = V(0.0f, 5.0f, 0.0f);
  // 0xC000 is three quarters of a turn, which faces -y. From y = 5 the item must appear at 2.5,
  // that is 2.5 ahead of the boss.
  boss.maFacingDirection = 0xC000;
  boss.mpTarget = m_Fielders[0][3];
  for (int n = 0; n < 10; ++n) {
    ASSERT_TRUE(PowerupCreateAndThrow(nullptr, POWER_UP_GREEN_SHELL, 1, &boss));
    ASSERT_EQ(Occupied(), 1);
    EXPECT_EQ(g_pPowerups[0]->meSize, POWERUPSIZE_MEDIUM);
    EXPECT_EQ(g_pPowerups[0]->m_pThrower, nullptr);
    EXPECT_NEAR(g_pPowerups[0]->m_v3Position.y, 2.5f, 1e-4f) << "thrown from ahead of the boss";
    EXPECT_NEAR(g_pPowerups[0]->m_v3Position.z, 1.2f, 1e-4f);
    g_pGame->ResetPowerups(false);
  }
}

TEST_F(PowerupTest, AThrowStopsWhenTheSlotsRunOut) {
  cFielder* thrower = m_Fielders[0][0];
  thrower->m_pPowerupTarget = m_Fielders[1][0];
  // Five throws of five ask for 25 items, enough to fill the table. Items beyond the last free
  // slot are dropped, and the throw still reports success.
  for (int n = 0; n < 5; ++n) ASSERT_TRUE(PowerupCreateAndThrow(thrower, POWER_UP_GREEN_SHELL, 5, nullptr));
  EXPECT_EQ(Occupied(), POWERUP_NUM_SLOTS);
  // With no slot free at all the throw still returns true and changes nothing, so the result does
  // not tell a caller whether anything was thrown.
  EXPECT_TRUE(PowerupCreateAndThrow(thrower, POWER_UP_GREEN_SHELL, 3, nullptr));
  EXPECT_EQ(Occupied(), POWERUP_NUM_SLOTS);
}

TEST_F(PowerupTest, TheTargetIsTheBestPlacedOpponentStillStanding) {
  cFielder* thrower = m_Fielders[0][1];   // at (-8, -2), facing +x
  Tweaks().fAngleWeighting = 0.0f;        // distance alone
  // Two units straight ahead of the thrower, while the other opponents stand about 16 units off,
  // so distance alone picks this player.
  m_Fielders[1][1]->m_v3Position = V(-6.0f, -2.0f, 0.0f);
  EXPECT_EQ(FindPowerupTarget(thrower, nullptr), m_Fielders[1][1]);
  m_Fielders[1][1]->m_tFrozenTimer.SetSeconds(1.0f);
  EXPECT_NE(FindPowerupTarget(thrower, nullptr), m_Fielders[1][1]) << "a frozen player is passed over";
  // At (8, 6) this player is about 17.9 away, farther than players 0 and 2 at about 16.5. Distance
  // would not choose him, so the pass decides.
  m_Ball.m_pPassTarget = m_Fielders[1][3];
  EXPECT_EQ(FindPowerupTarget(thrower, nullptr), m_Fielders[1][3]) << "the pass target scores 0";
  m_Ball.m_pPassTarget = nullptr;
  // This clip counts as being down, so no opponent is left to choose by score and the role table
  // provides the answer.
  for (cFielder* f : m_Fielders[1]) m_Clips.Play(f, ANIM_SATTACK_UP_FAIL, 0.0f, 0.0f);
  m_Teams[1].m_pAIOrderedFielders[ROLE_STRIKER] = m_Fielders[1][2];
  EXPECT_EQ(FindPowerupTarget(thrower, nullptr), m_Fielders[1][2]) << "all down: the striker";
}

// ---- the layout -----------------------------------------------------------------------------------

TEST_F(PowerupTest, LayoutOfAGroup) {
  const f32 r = 0.3f;
  // The spacing between neighbours is one diameter plus a gap of 0.5, here 1.1. The fourth item of
  // an arrow, for instance, lies 2.2 behind the first and 2.2 to its left.
  const f32 d = 2.0f * r + 0.5f;
  // Odd items go to the right of the flight and even ones to the left, with each pair one step
  // further out: 1 and 2 take one step, 3 and 4 take two.
  struct Expect {
    int i;
    tzVector3 offset;   // from the first, first flying along +x
    f32 turnDegrees;    // of the velocity, counter-clockwise
  };
  struct Case {
    eThrowStyle style;
    std::vector<Expect> items;
  };
  const Case cases[] = {
      {THROW_HORIZONTAL_LINE, {{1, V(0, -d, 0), 0}, {2, V(0, d, 0), 0}, {3, V(0, -2 * d, 0), 0}, {4, V(0, 2 * d, 0), 0}}},
      {THROW_ARROW, {{1, V(-d, -d, 0), 0}, {2, V(-d, d, 0), 0}, {4, V(-2 * d, 2 * d, 0), 0}}},
      {THROW_SURROUND, {{1, V(0, 0, 0), -72}, {2, V(0, 0, 0), 72}, {3, V(0, 0, 0), -144}, {4, V(0, 0, 0), 144}}},
      {THROW_SPREAD, {{1, V(0, 0, 0), -36}, {2, V(0, 0, 0), 36}, {4, V(0, 0, 0), 72}}},
  };
  // This item stays in place through all the layouts. A place or velocity other than the origin
  // and zero shows that both are carried over to the others.
  PowerupBase* first = Item(POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, V(1, 2, 0.3f), V(10, 0, 0.5f));
  for (const Case& c : cases) {
    for (const Expect& e : c.items) {
      PowerupBase* item = Item(POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, V(0, 0, 0.3f), V(0, 0, 0));
      PowerupThrowPosition(e.i, c.style, item, first);
      tzVector3 p, v;
      item->m_pPhysicsObject->GetPosition(p);
      item->m_pPhysicsObject->GetLinearVelocity(v);
      EXPECT_NEAR(p.x, 1.0f + e.offset.x, 1e-4f) << c.style << " item " << e.i;
      EXPECT_NEAR(p.y, 2.0f + e.offset.y, 1e-4f) << c.style << " item " << e.i;
      const f32 a = e.turnDegrees * 3.14159265f / 180.0f;
      EXPECT_NEAR(v.x, 10.0f * std::cos(a), 2e-2f) << c.style << " item " << e.i;
      EXPECT_NEAR(v.y, 10.0f * std::sin(a), 2e-2f) << c.style << " item " << e.i;
      EXPECT_FLOAT_EQ(v.z, 0.5f) << "the vertical velocity is kept";
      // The item leaves the table before it is destroyed by hand. A full reset would also end the
      // first item, which the next layouts still need.
      g_pPowerups[item->m_nIndex] = nullptr;
      item->Destroy(true);
    }
  }
}

// ---- the items --------------------------------------------------------------------------------------

TEST_F(PowerupTest, QuilloShellsPassThroughFieldPlayersButNotKeepersSlownessOrLargerItems) {
  PowerupBase* quillo = Item(POWER_UP_QUILLO_SHELL, POWERUPSIZE_SMALL, V(0, 0, 0.5f), V(12, 0, 0));
  // The four hits fall on four different players, so the rule of one hit per update does not hide
  // any of them.
  for (cFielder* f : m_Fielders[1]) Hit(quillo, BoneOf(f));
  EXPECT_FALSE(quillo->m_bShouldDestroy);
  EXPECT_EQ(CountOf(TakeEvents(), GE_SHELL_HIT), 4);

  Hit(quillo, BoneOf(m_Goalies[1]));
  // The keeper ends the shell, and not silently, unlike a small shell that has just struck a field
  // player.
  EXPECT_TRUE(quillo->m_bShouldDestroy);
  EXPECT_FALSE(quillo->m_bSilentDestroy);

  // At 2.5 the shell is under the limit of 3 from the start, so only its no-hit time keeps it
  // alive through the first update.
  PowerupBase* slow = Item(POWER_UP_QUILLO_SHELL, POWERUPSIZE_SMALL, V(0, 5, 0.3f), V(2.5f, 0, 0));
  slow->Update(kTick);
  EXPECT_EQ(g_pPowerups[slow->m_nIndex], slow) << "not blown up while new";
  slow->mtNoHitTimer.m_uPackedTime = 0;
  // The index is copied because the next update ends the shell, after which the pointer must not
  // be read.
  const int index = slow->m_nIndex;
  slow->Update(kTick);
  EXPECT_EQ(g_pPowerups[index], nullptr) << "slower than 3: ended";

  PowerupBase* small = Item(POWER_UP_QUILLO_SHELL, POWERUPSIZE_SMALL, V(0, -5, 0.3f), V(12, 0, 0));
  PowerupBase* large = Item(POWER_UP_GREEN_SHELL, POWERUPSIZE_LARGE, V(0, -5, 0.3f), V(-12, 0, 0));
  Hit(small, large->m_pPhysicsObject);
  EXPECT_TRUE(small->m_bShouldDestroy);
  EXPECT_FALSE(large->m_bShouldDestroy);
}

TEST_F(PowerupTest, ALargeShellHopsOverItsVictimSmallerOnesVanishSilently) {
  for (ePowerupSize size : {POWERUPSIZE_SMALL, POWERUPSIZE_MEDIUM, POWERUPSIZE_LARGE}) {
    PowerupBase* shell = Item(POWER_UP_RED_SHELL, size, V(0, 0, 0.5f), V(6, 8, 0));
    shell->m_pTarget = m_Fielders[1][0];
    // The same player is struck once per size with no PreUpdate between. Without clearing the flag
    // the second and third hits would be ignored.
    m_Fielders[1][0]->mbWasHitByPowerupThisFrame = false;
    Hit(shell, BoneOf(m_Fielders[1][0]));
    if (size == POWERUPSIZE_LARGE) {
      tzVector3 v;
      shell->m_pPhysicsObject->GetLinearVelocity(v);
      EXPECT_FALSE(shell->m_bShouldDestroy);
      EXPECT_EQ(shell->m_pTarget, nullptr);
      EXPECT_FLOAT_EQ(v.x, 6.0f);
      // The ground speed of (6, 8) is 10, and the hop is half of it, 5 upward. The ground velocity
      // itself is unchanged, so the shell carries on over the player.
      EXPECT_FLOAT_EQ(v.z, 0.5f * 10.0f);
    } else {
      EXPECT_TRUE(shell->m_bShouldDestroy);
      EXPECT_TRUE(shell->m_bSilentDestroy);
    }
  }
}

TEST_F(PowerupTest, APlayerIsHitOncePerUpdate) {
  PowerupBase* a = Item(POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, V(0, 0, 0.5f), V(12, 0, 0));
  PowerupBase* b = Item(POWER_UP_FREEZE_SHELL, POWERUPSIZE_SMALL, V(0, 0, 0.5f), V(12, 0, 0));
  Hit(a, BoneOf(m_Fielders[1][0]));
  Hit(b, BoneOf(m_Fielders[1][0]));
  const auto events = TakeEvents();
  // Shell and freeze hits are added together, so the check shows that the second item had no
  // effect of its own kind either.
  EXPECT_EQ(CountOf(events, GE_SHELL_HIT) + CountOf(events, GE_FREEZE_HIT), 1);
  EXPECT_FALSE(b->m_bShouldDestroy);
  // PreUpdate clears the player's mark of having been hit, which opens him to one more hit.
  m_Fielders[1][0]->PreUpdate(kTick);
  Hit(b, BoneOf(m_Fielders[1][0]));
  EXPECT_EQ(CountOf(TakeEvents(), GE_FREEZE_HIT), 1) << "the next update it is hit again";
}

TEST_F(PowerupTest, ItemsMeetingItems) {
  // The expected ends are for the item whose contact rule runs, then for the one it meets. The
  // order matters: a small banana running onto a small shell ends alone, while the shell running
  // onto the banana ends both.
  struct Case {
    ePowerUpType mine;
    ePowerupSize mySize;
    ePowerUpType theirs;
    ePowerupSize theirSize;
    bool iEnd, theyEnd;
  };
  const Case cases[] = {
      {POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, true, true},
      {POWER_UP_GREEN_SHELL, POWERUPSIZE_LARGE, POWER_UP_GREEN_SHELL, POWERUPSIZE_MEDIUM, false, true},
      {POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, POWER_UP_RED_SHELL, POWERUPSIZE_MEDIUM, true, false},
      {POWER_UP_QUILLO_SHELL, POWERUPSIZE_SMALL, POWER_UP_RED_SHELL, POWERUPSIZE_SMALL, false, true},
      {POWER_UP_QUILLO_SHELL, POWERUPSIZE_SMALL, POWER_UP_QUILLO_SHELL, POWERUPSIZE_SMALL, true, true},
      {POWER_UP_FREEZE_SHELL, POWERUPSIZE_SMALL, POWER_UP_QUILLO_SHELL, POWERUPSIZE_SMALL, true, false},
      {POWER_UP_BANANA, POWERUPSIZE_SMALL, POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, true, false},
      {POWER_UP_GREEN_SHELL, POWERUPSIZE_SMALL, POWER_UP_BANANA, POWERUPSIZE_SMALL, true, true},
      {POWER_UP_QUILLO_SHELL, POWERUPSIZE_SMALL, POWER_UP_BANANA, POWERUPSIZE_SMALL, false, true},
      {POWER_UP_BANANA, POWERUPSIZE_LARGE, POWER_UP_BLASTIK, POWERUPSIZE_SMALL, false, true},
  };
  for (const Case& c : cases) {
    PowerupBase* mine = Item(c.mine, c.mySize, V(0, 0, 0.5f), V(5, 0, 0));
    PowerupBase* theirs = Item(c.theirs, c.theirSize, V(0.2f, 0, 0.5f), V(-5, 0, 0));
    Hit(mine, theirs->m_pPhysicsObject);
    EXPECT_EQ(mine->m_bShouldDestroy != 0, c.iEnd) << c.mine << "/" << c.mySize << " on " << c.theirs;
    EXPECT_EQ(theirs->m_bShouldDestroy != 0, c.theyEnd) << c.mine << "/" << c.mySize << " on " << c.theirs;
    // The contacts only mark the items, which remain in the table, so they are cleared before the
    // next pair.
    g_pGame->ResetPowerups(false);
  }
}

TEST_F(PowerupTest, AnItemOnAFreeBallEndsThePassOrShot) {
  PhysicsAIBall body(0.18f);
  // This link leads the contact rule from the ball's body to the ball whose pass and shot it ends.
  body.m_pAIBall = &m_Ball;
  for (ePowerUpType kind : {POWER_UP_GREEN_SHELL, POWER_UP_BANANA, POWER_UP_QUILLO_SHELL}) {
    for (ePowerupSize size : {POWERUPSIZE_SMALL, POWERUPSIZE_LARGE}) {
      // Both are set again in every round because the previous item's hit has cleared them.
      m_Ball.m_pPassTarget = m_Fielders[0][2];
      m_Ball.m_tShotTimer.SetSeconds(1.0f);
      PowerupBase* item = Item(kind, size, V(0, 0, 0.5f), V(5, 0, 0));
      Hit(item, &body);
      EXPECT_EQ(m_Ball.m_pPassTarget, nullptr);
      EXPECT_EQ(m_Ball.m_tShotTimer.m_uPackedTime, 0u);
#if TZ_RELEASE
      EXPECT_FALSE(item->m_bShouldDestroy) << "the release ends no item on the ball";
#else
      EXPECT_EQ(item->m_bShouldDestroy != 0, size == POWERUPSIZE_SMALL && kind != POWER_UP_QUILLO_SHELL)
          << kind << "/" << size;
#endif
      g_pGame->ResetPowerups(false);
    }
  }
}

TEST_F(PowerupTest, ARedShellStopsHomingOncePastItsTargetOrItsTime) {
  cFielder* target = m_Fielders[1][0];   // at (8, -6)
  // The target lies straight along +x, so the sideways speed of 2 is pure error, and homing must
  // bring it down.
  RedShell* shell = static_cast<RedShell*>(Item(POWER_UP_RED_SHELL, POWERUPSIZE_SMALL, V(0, -6, 0.3f), V(12, 2, 0)));
  shell->m_pTarget = target;
  shell->mtNoHitTimer.m_uPackedTime = 0;
  shell->Update(kTick);
  tzVector3 v;
  shell->m_pPhysicsObject->GetLinearVelocity(v);
  EXPECT_EQ(shell->m_pTarget, target);
  EXPECT_LT(std::fabs(v.y), 2.0f) << "turned toward its target";
  // Homing turns the velocity without speeding the shell up or slowing it down: sqrt(12 * 12 + 2 *
  // 2), about 12.17, must remain.
  EXPECT_NEAR(Ground(v), Ground(V(12, 2, 0)), 0.05f) << "at its own speed";

  // The shell is put 1.5 beyond the target at x = 8 and flies away from it, so it has to give up
  // the chase rather than turn back.
  shell->m_pPhysicsObject->SetPosition(V(9.5f, -6, 0.3f), WORLD_COORDINATES);
  shell->m_pPhysicsObject->SetLinearVelocity(V(12, 0, 0));
  shell->Update(kTick);
  EXPECT_EQ(shell->m_pTarget, nullptr) << "past the target";

  shell->m_pTarget = target;
  // One unit is less than a single update takes off, so the active time runs out in the next call.
  shell->mtActiveTimer.m_uPackedTime = 1;
  shell->Update(kTick);
  EXPECT_EQ(shell->m_pTarget, nullptr) << "its time is up";
}

TEST_F(PowerupTest, AThrownBananaLandsAfterAboutItsNoHitTime) {
  cFielder* thrower = m_Fielders[0][0];
  thrower->m_pPowerupTarget = m_Fielders[1][0];
  Tweaks().fBananaMediumChance = Tweaks().fBananaBigChance = 0.0f;
  ASSERT_TRUE(PowerupCreateAndThrow(thrower, POWER_UP_BANANA, 1, nullptr));
  PowerupBase* banana = g_pPowerups[0];
  // Lifted from the ground so that only the lob decides its flight.
  const f32 r = static_cast<PhysicsSphere*>(banana->m_pPhysicsObject)->GetRadius();
  tzVector3 v;
  banana->m_pPhysicsObject->GetLinearVelocity(v);
  // A lob that rises at g * t / 2 comes down to its starting height after t. With g = 32 and t =
  // 0.4 that is 6.4, which ties the flight to the no-hit time.
  EXPECT_FLOAT_EQ(v.z, 0.5f * 32.0f * 0.4f);
  banana->m_pPhysicsObject->SetPosition(V(-8, -6, r + 0.01f), WORLD_COORDINATES);
  f32 landed = -1.0f;
  // The loop stops at the first step that reports ground support. If none does within 60 steps,
  // landed stays at -1 and the comparison fails.
  for (int step = 1; step <= 60 && landed < 0.0f; ++step) {
    PhysicsUpdate(g_PhysicsWorld, kTick);
    if (static_cast<PhysicsBanana*>(banana->m_pPhysicsObject)->m_bIsSupportedByGround) landed = step * kTick;
  }
  EXPECT_NEAR(landed, 0.4f, 0.06f);
  // Leaves one tick of active time, so that a single update is enough to end the banana.
  banana->mtActiveTimer.SetSeconds(kTick);
  banana->Update(kTick);
  EXPECT_EQ(Occupied(), 0) << "its time is up";
}

TEST_F(PowerupTest, ABlastikExplodesAtItsTimeOnAPlayerOrRestingOnTheSceneryUnlessAMine) {
  // Taking the events also empties the queue, so each call counts only the explosions since the
  // last one.
  const auto explosions = [this] { return CountOf(TakeEvents(), GE_BLASTIK_EXPLOSION); };
  PowerupBase* timed = Item(POWER_UP_BLASTIK, POWERUPSIZE_SMALL, V(0, 0, 0.3f), V(0, 0, 0));
  timed->mtActiveTimer.m_uPackedTime = 40;   // two updates of 20 units
  timed->Update(kTick);
  EXPECT_EQ(Occupied(), 1);
  timed->Update(kTick);
  EXPECT_EQ(Occupied(), 0);
  EXPECT_EQ(explosions(), 1);

  PowerupBase* onPlayer = Item(POWER_UP_BLASTIK, POWERUPSIZE_SMALL, V(0, 0, 0.3f), V(0, 0, 0));
  Hit(onPlayer, BoneOf(m_Fielders[1][1]));
  EXPECT_TRUE(onPlayer->m_bShouldDestroy);
  PowerupBase* onKeeper = Item(POWER_UP_BLASTIK, POWERUPSIZE_SMALL, V(0, 0, 0.3f), V(0, 0, 0));
  Hit(onKeeper, BoneOf(m_Goalies[1]));
  EXPECT_TRUE(onKeeper->m_bShouldDestroy);
  // The two marked bombs are cleared before an update can explode them, which keeps their blasts
  // out of the counts below.
  g_pGame->ResetPowerups(false);

  PhysicsObject* ground = g_StaticPhysicsPrimitives.GetIterator().Value();
  for (bool mine : {false, true}) {
    Blastik* bomb = static_cast<Blastik*>(Item(POWER_UP_BLASTIK, POWERUPSIZE_SMALL, V(0, 0, 0.3f), V(0, 0, 0)));
    // A mine and an ordinary bomb get the same contacts, so the difference in the result comes
    // from this flag alone.
    bomb->mbIsMine = mine;
    Hit(bomb, ground);
    EXPECT_FALSE(bomb->m_bShouldDestroy) << "in the air";
    // No physics step runs here, so the support flag is set by hand. The same contact that did
    // nothing in the air now ends a bomb that is not a mine.
    static_cast<PhysicsBanana*>(bomb->m_pPhysicsObject)->m_bIsSupportedByGround = true;
    Hit(bomb, ground);
    EXPECT_EQ(bomb->m_bShouldDestroy != 0, !mine);
    // Whatever the flag says, its end is loud: it explodes.
    bomb->m_bSilentDestroy = true;
    // The mine was not marked by the ground contact, so the mark is set here and both kinds go
    // through the same end.
    bomb->m_bShouldDestroy = true;
    // Empties the queue so that the count after the update holds only this bomb's explosion.
    TakeEvents();
    bomb->Update(kTick);
    EXPECT_EQ(explosions(), 1);
  }
}

TEST_F(PowerupTest, AnExplodingItemReportsItsExplosion) {
  // The handler copies the event's data in here, so the case can look at it after the events have
  // been delivered.
  struct Seen {
    int n = 0;
    CollisionBlastikData data;
  } seen;
  m_Events->AddEventHandler(
      [](Event* e, void* p) {
        if (e->m_uEventID != GE_BLASTIK_EXPLOSION) return;
        Seen* s = static_cast<Seen*>(p);
        ++s->n;
        s->data = *e->GetData<CollisionBlastikData>();
      },
      &seen, EVENT_ALL_GROUPS);
  PowerupBase* freeze = Item(POWER_UP_FREEZE_SHELL, POWERUPSIZE_MEDIUM, V(3, 4, 0.6f), V(12, 0, 0));
  freeze->mbExploder = true;
  freeze->m_bShouldDestroy = true;
  // The update ends the shell and raises the event, and TakeEvents then delivers it to the
  // handler. Before that call the count is still 0.
  freeze->Update(kTick);
  TakeEvents();
  ASSERT_EQ(seen.n, 1);
  EXPECT_TRUE(seen.data.bIsFreezeBomb);
  // A medium item doubles the basic explosion radius.
  EXPECT_FLOAT_EQ(seen.data.fExplosionRadius, 2.0f * Tweaks().fPowerupExplosionRadius);
  EXPECT_EQ(seen.data.pThrower, m_Fielders[0][0]);

  // The match clearing its items explodes nothing.
  PowerupBase* bomb = Item(POWER_UP_BLASTIK, POWERUPSIZE_SMALL, V(0, 0, 0.3f), V(0, 0, 0));
  (void)bomb;
  g_pGame->ResetPowerups(true);
  TakeEvents();
  // The count stays at 1 although a Blastik was in the table, which in its own update would have
  // ended with an explosion.
  EXPECT_EQ(seen.n, 1);
  EXPECT_EQ(Occupied(), 0);
}

TEST_F(PowerupTest, ItemsNearABlastAreBlownUpInTheirOwnUpdate) {
  // The bananas lie 1 and 2 from the centre of a blast with radius 2, so the second is exactly on
  // the edge and must be spared.
  PowerupBase* near = Item(POWER_UP_BANANA, POWERUPSIZE_SMALL, V(1, 0, 0.3f), V(0, 0, 0));
  PowerupBase* far = Item(POWER_UP_BANANA, POWERUPSIZE_SMALL, V(2, 0, 0.3f), V(0, 0, 0));
  g_pGame->BlowUpPowerups(V(0, 0, 0.3f), 2.0f);
  EXPECT_TRUE(near->m_bShouldDestroy);
  EXPECT_FALSE(near->m_bSilentDestroy);
  EXPECT_FALSE(far->m_bShouldDestroy) << "strictly closer than the radius";
  // The blast only marks items. The game's update runs each item's own update, which is where the
  // marked one leaves the table.
  g_pGame->Update(kTick);
  EXPECT_EQ(Occupied(), 1);
  EXPECT_EQ(g_pPowerups[far->m_nIndex], far);
}

TEST_F(PowerupTest, AnItemGrowsWhileNewAndSpins) {
  PowerupBase* shell = Item(POWER_UP_GREEN_SHELL, POWERUPSIZE_LARGE, V(0, 0, 1.0f), V(18, 0, 0));
  const f32 small = Tweaks().fShellSmallRadius, big = Tweaks().fShellBigRadius;
  const u16 a0 = shell->m_aOrientation;
  shell->Update(0.1f);
  const f32 full = big / small;
  // After 0.1 s the shell is a quarter of the way from 0.33 to its full scale, so growth takes 0.4
  // s. The full scale is the large radius over the small one.
  EXPECT_NEAR(shell->m_scale, 0.33f + 0.25f * (full - 0.33f), 0.01f);
  // The cast back to 16 bits keeps the difference right even when the angle passes 0xFFFF and
  // starts again at 0.
  EXPECT_EQ(static_cast<u16>(shell->m_aOrientation - a0), 1875) << "full spin at the green shell's speed";
  // This brings the total to 0.5 s, past the growth time, so the scale must stop at full instead
  // of running on.
  shell->Update(0.4f);
  EXPECT_FLOAT_EQ(shell->m_scale, full);
  // The collision sphere grows with the picture: the 0.3 it was built with is replaced by the
  // tuned large radius.
  EXPECT_FLOAT_EQ(static_cast<PhysicsSphere*>(shell->m_pPhysicsObject)->GetRadius(), big);
  EXPECT_NE(shell->m_pBlurHandler, nullptr) << "its trail is on";
}

// ---- the model pool and the registry ----------------------------------------------------------------------

TEST_F(PowerupTest, TheModelPoolLendsEachKindTwentyFiveModels) {
  BasicStadium world("Grumbo_Stadium");
  WorldManager::s_World = &world;
  // The pool copies its models from one master for each kind, so the masters must be in the world
  // under their hashes before it is set up.
  for (u32 hash : g_uPowerupMasterHashes) {
    DrawableModel* master = new DrawableModel(nullptr, nullptr, false);
    master->m_uHashID = hash;
    ASSERT_TRUE(world.AddDrawableObject(hash, master));
  }
  InitializePowerups();
  // Six kinds with 25 models each.
  EXPECT_EQ(g_PowerupModelPool.mNum, 150);
  for (u32 hash : g_uPowerupMasterHashes) {
    const DrawableObject* master = world.FindDrawableObject(hash);
    // The masters serve only as patterns, so they are hidden and kept out of drawing.
    EXPECT_EQ(master->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u);
    EXPECT_NE(master->m_uObjectFlags & DRAWABLE_FLAG_NOT_DRAWN, 0u);
  }
  // The freeze shell's models come first.
  const DrawableObject* clone0 = world.FindDrawableObject(tzStringLowerHash("powerup_generated_0"));
  // The generated numbers run through the kinds in blocks of 25, so 0 is the first freeze shell,
  // and 149 = 5 * 25 + 24 is the last Blastik.
  EXPECT_EQ(clone0, g_PowerupModelPool.mObjs[POWER_UP_FREEZE_SHELL][0]);
  EXPECT_EQ(world.FindDrawableObject(tzStringLowerHash("powerup_generated_149")),
            g_PowerupModelPool.mObjs[POWER_UP_BLASTIK][24]);
  // The copies start hidden as well, but without the mark that bars drawing, so lending one out
  // needs only the visible flag.
  EXPECT_EQ(clone0->m_uObjectFlags & (DRAWABLE_FLAG_VISIBLE | DRAWABLE_FLAG_NOT_DRAWN), 0u);

  cFielder* thrower = m_Fielders[0][0];
  thrower->m_pPowerupTarget = m_Fielders[1][0];
  ASSERT_TRUE(PowerupCreateAndThrow(thrower, POWER_UP_RED_SHELL, 1, nullptr));
  PowerupBase* item = g_pPowerups[0];
  ASSERT_NE(item->m_pDrawableObj, nullptr);
  EXPECT_EQ(item->m_pDrawableObj, g_PowerupModelPool.mObjs[POWER_UP_RED_SHELL][0]);
  EXPECT_NE(item->m_pDrawableObj->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u);
  // The hash and the model pointer are copied while the item lives, because the update below ends
  // it.
  const u32 hash = item->m_pDrawableObj->m_uHashID;
  EXPECT_EQ(FindPowerUp(hash), item);
  DrawableObject* model = item->m_pDrawableObj;
  item->m_bShouldDestroy = true;
  item->Update(kTick);
  EXPECT_EQ(FindPowerUp(hash), nullptr);
  EXPECT_EQ(model->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u);
  // The model goes back to the pool hidden and free. The object itself stays in the world for the
  // next item.
  EXPECT_TRUE(g_PowerupModelPool.mFree[POWER_UP_RED_SHELL][0]);
  // The pool is global, while its models are in a stadium local to this case, so it has to let go
  // of them before the stadium is destroyed.
  g_PowerupModelPool.Clear();
}

// ---- the field player's use ------------------------------------------------------------------------------

TEST_F(PowerupTest, AFielderThrowsAtTheReleaseTagAndHoldsItsEffects) {
  cFielder* f = m_Fielders[0][0];
  // This only makes the player ready and picks a target. The items appear with ThrowPowerup, which
  // is called by hand below in place of the clip's tag.
  f->SetPowerup(POWER_UP_GREEN_SHELL, 3, nullptr);
  EXPECT_NE(f->m_pPowerupTarget, nullptr);
  EXPECT_EQ(Occupied(), 0) << "thrown at the release tag, not at once";
  f->Update(kTick);
  EXPECT_EQ(Occupied(), 0) << "nor in the next update";
  f->ThrowPowerup();
  EXPECT_EQ(Occupied(), 3);
  // The target is used up by the throw, so a later power-up has to choose again.
  EXPECT_EQ(f->m_pPowerupTarget, nullptr);

  struct Case {
    ePowerUpType kind;
    f32 GameTweaks::*time;
  };
  for (const Case& c : {Case{POWER_UP_MUSHROOM, &GameTweaks::fMushroomEffectTime},
                        Case{POWER_UP_STAR, &GameTweaks::fStarEffectTime}}) {
    f->SetPowerup(c.kind, 1, nullptr);
    EXPECT_EQ(f->m_ePowerup, c.kind);
    f->ThrowPowerup();
    // The mushroom's streak goes at once: its trail point is shared by every
    // character, and the character tests start from none.
    if (f->m_pBlurHandler != nullptr) {
      BlurManager::DestroyHandler(f->m_pBlurHandler, 0.0f);
      f->m_pBlurHandler = nullptr;
    }
    // The effect must last its tuned time to within two ticks, as Lasts counts whole updates.
    EXPECT_NEAR(Lasts(f, [f, c] { return f->m_ePowerup == c.kind; }), Tweaks().*c.time, 2 * kTick);
  }

  cFielder* victim = m_Fielders[1][0];
  EXPECT_TRUE(victim->CollideWithShellCallback(POWERUPSIZE_SMALL, V(0, 0, 0), V(1, 0, 0)));
  EXPECT_EQ(victim->m_eActionState, ACTION_SHELL_REACT);
  // Down on its one-second fall clip until the clip is nearly over (half the
  // blend into running left) and the next clip takes over.
  const f32 down = Lasts(victim, [victim] { return victim->IsFallenDown(0.0f); });
  // The lower bound is 1 - 0.5 * 0.133 = 0.9335 s, and the upper one allows a single extra tick.
  EXPECT_GE(down, 1.0f - 0.5f * 0.133f);
  EXPECT_LE(down, 1.0f + kTick);
  EXPECT_TRUE(victim->CollideWithFreezeCallback());
  EXPECT_NEAR(Lasts(victim, [victim] { return victim->IsFrozen(); }), Tweaks().fFreezeShellFrozenTime, 2 * kTick);
  // Set directly rather than through SetPowerup, since only the refusal of the banana is tested
  // here.
  victim->m_ePowerup = POWER_UP_STAR;
  EXPECT_FALSE(victim->CollideWithBananaCallback(V(0, 0, 0))) << "the star shrugs it off";
}

// ---- a match that throws everything -----------------------------------------------------------------------------

TEST_F(PowerupTest, EveryKindThrownByInterimPlayersEnds) {
  // An item's wall hit lights the fence, whose patch takes frame memory: the
  // GL core's memory, state, matrices and views, started once.
  static const bool s_GLStarted = [] {
    glxInitMemory();
    gl_StateStartup();
    gl_MatrixStartup();
    gl_ViewStartup();
    return true;
  }();
  (void)s_GLStarted;
  // Connects the events to the game's own handler, so hits and explosions take their effect on
  // players as in a match.
  m_Events->AddEventHandler(AIEventHandler, nullptr, EVENT_ALL_GROUPS);
  struct Kind {
    ePowerUpType type;
    s32 GameTweaks::*weight;
  };
  const Kind kinds[] = {{POWER_UP_GREEN_SHELL, &GameTweaks::nChanceForGreenShell},
                        {POWER_UP_RED_SHELL, &GameTweaks::nChanceForRedShell},
                        {POWER_UP_QUILLO_SHELL, &GameTweaks::nChanceForQuilloShell},
                        {POWER_UP_FREEZE_SHELL, &GameTweaks::nChanceForFreezeShell},
                        {POWER_UP_BANANA, &GameTweaks::nChanceForBanana},
                        {POWER_UP_BLASTIK, &GameTweaks::nChanceForBlastik}};
  // Awards alternate between the sides, so both captains need a chance of multiples for groups to
  // come up on either.
  ClassTweaks(0, 0).fChanceForMultiples = ClassTweaks(1, 0).fChanceForMultiples = 0.5f;
  int thrown = 0;
  for (int k = 0; k < 6; ++k) {
    // The team's meter fills with only this kind in the table; one of its
    // players takes the power-up up and throws it.
    const int side = k % 2;
    Tweaks().*kinds[k].weight = 1;
    ASSERT_EQ(PowerupBase::AwardPowerup(&m_Teams[side]), kinds[k].type);
    Tweaks().*kinds[k].weight = 0;
    cFielder* thrower = m_Fielders[side][k % g_nNumFieldersPerTeam];
    // Takes the award from the head of the queue, which is why slot 0 must then be empty.
    ASSERT_TRUE(thrower->UseTeamPowerup());
    EXPECT_EQ(m_Teams[side].m_ePowerupList[0].type, POWER_UP_NONE);
    // The throw clip's release tag (these bare players have no power-up layer).
    thrower->ThrowPowerup();
    // No update runs between the throws, so no item can end yet and each throw must raise the
    // count.
    EXPECT_GT(Occupied(), thrown) << kinds[k].type;
    thrown = Occupied();
  }
  EXPECT_GE(thrown, 6);
  // The players stand while the items fly: this fixture has no frame to draw
  // a ball's wall effects in, nor the keepers' sounds a carrier's contact
  // plays, and the computer's play would take the ball to both.
  gbNoAIPlay = true;
  int steps = 0;
  // Counts players down or frozen summed over the steps, not single hits. Only whether it stays at
  // zero matters.
  int hits = 0;
  // Thirty seconds of play is the limit for all items to end by themselves. Reaching it leaves the
  // table occupied, and the final check fails.
  const int limit = static_cast<int>(30.0f / kTick);
  // The players run no faster than their tuning lets them, and the items fly
  // at speeds a throw and the bounces give.
  bool sane = true;
  // One value out of bounds ends the loop, so a runaway player or item does not repeat the same
  // failure for thousands of steps.
  for (; steps < limit && Occupied() > 0 && sane; ++steps) {
    // PreUpdate must come before the physics step: it clears the hit marks, without which a player
    // struck once could not be struck again.
    for (cFielder* const* team : m_Fielders)
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) team[i]->PreUpdate(kTick);
    PhysicsUpdate(g_PhysicsWorld, kTick);
    // Contacts from the physics step have marked their items by now. The game's update ends those,
    // and the players then react in their own update.
    g_pGame->Update(kTick);
    for (cFielder* const* team : m_Fielders)
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) team[i]->Update(kTick);
    // Delivers the events of this step, so their effects are in place before the players' states
    // are counted.
    TakeEvents();
    for (cFielder* const* team : m_Fielders)
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) hits += team[i]->IsFallenDown(0.0f) || team[i]->IsFrozen();
    for (cFielder* const* team : m_Fielders) {
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        const FielderTweaks& ft = *static_cast<const FielderTweaks*>(team[i]->m_pTweaks);
        // The limit is taken from the player's own table as the highest of his three running
        // speeds, because any of the three may be in use.
        const f32 fastest = std::max({ft.fRunningSpeed, ft.fRunningWBSpeed, ft.fRunningTurboSpeed});
        EXPECT_LE(team[i]->m_fActualSpeed, fastest + 0.01f) << "step " << steps;
        sane = sane && team[i]->m_fActualSpeed <= fastest + 0.01f;
      }
    }
    for (const PowerupBase* item : g_pPowerups) {
      if (item == nullptr) continue;
      const f32 speed = std::sqrt(item->m_v3Velocity.x * item->m_v3Velocity.x +
                                  item->m_v3Velocity.y * item->m_v3Velocity.y +
                                  item->m_v3Velocity.z * item->m_v3Velocity.z);
      EXPECT_LT(speed, kItemTopSpeed) << "kind " << item->m_eType << ", step " << steps;
      sane = sane && speed < kItemTopSpeed;
    }
  }
  // Stops here if the loop ended on a bad speed, since the items still in flight would make the
  // next check fail for the wrong reason.
  ASSERT_TRUE(sane);
  EXPECT_EQ(Occupied(), 0) << "after " << steps << " steps";
  // Guards against a match in which every item simply timed out: at least one player must have
  // been knocked down or frozen.
  EXPECT_GT(hits, 0) << "the items reach the players";
}

}  // namespace
