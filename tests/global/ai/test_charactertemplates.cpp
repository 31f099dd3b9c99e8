// The character templates and creation: the classes a match's teams and
// sidekick kinds give, the sidekicks' and goalkeepers' team-colour textures,
// the teams' slots and orderings, every template of the default disc loaded
// without a warning, and the ten characters made at their start positions
// and freed again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/avoidcontroller.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/aiplay.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/physics/physicsworld.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"

namespace {

// Runs f once between the start and the end of a stderr capture and returns what was written in
// that span. Google Test allows only one stderr capture at a time, so f must not start one itself
// and calls cannot be nested.
template <class F>
std::string Reported(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// ---- the match's classes ---------------------------------------------------------

TEST(MatchClasses, TeamsAndSidekickKindsConvertToTheirClasses) {
  // The last two rows hold the ends of the range: the invalid team and the count value TEAM_NUM
  // must both convert to the invalid class instead of indexing past a table.
  const std::pair<eTeamID, eCharacterClass> teams[] = {
      {TEAM_FENNET, FENNET}, {TEAM_HULGAR, HULGAR}, {TEAM_BELMO, BELMO}, {TEAM_VANTOR, VANTOR},
      {TEAM_QUERRA, QUERRA}, {TEAM_SKELVIN, SKELVIN}, {TEAM_GRUMBO, GRUMBO}, {TEAM_POKKO, POKKO},
      {TEAM_DERIVEV, DERIVEV}, {TEAM_INVALID, CHARACTER_CLASS_INVALID}, {TEAM_NUM, CHARACTER_CLASS_INVALID}};
  for (const auto& [team, cc] : teams) EXPECT_EQ(ConvertToCharacterClass(team), cc) << team;
  // The same function name is overloaded on the sidekick enum, so the enum type alone picks the
  // conversion; a plain integer would not say which one is meant.
  const std::pair<eSidekickID, eCharacterClass> sidekicks[] = {
      {SK_NIBBET, NIBBET}, {SK_DRUBBLE, DRUBBLE}, {SK_CLANGOS, CLANGOS}, {SK_SNOUTA, SNOUTA},
      {SK_INVALID, CHARACTER_CLASS_INVALID}, {SK_NUM, CHARACTER_CLASS_INVALID}};
  for (const auto& [sidekick, cc] : sidekicks) EXPECT_EQ(ConvertToCharacterClass(sidekick), cc) << sidekick;
}

// The last five rows are the fallback: the four sidekick classes and even the invalid class get
// the Vantor keeper, so a caller gets a usable keeper class for them. Derivev is the captain whose
// keeper goes by another name, the superteam one.
TEST(MatchClasses, EachCaptainBringsItsKeeperSkinAndTheRestWearVantors) {
  const std::pair<eCharacterClass, eCharacterClass> skins[] = {
      {FENNET, FENNET_GOALIE},   {HULGAR, HULGAR_GOALIE},   {BELMO, BELMO_GOALIE},
      {VANTOR, VANTOR_GOALIE},   {QUERRA, QUERRA_GOALIE},   {SKELVIN, SKELVIN_GOALIE},
      {GRUMBO, GRUMBO_GOALIE},   {POKKO, POKKO_GOALIE},     {DERIVEV, SUPERTEAM_GOALIE},
      {SNOUTA, VANTOR_GOALIE},   {CLANGOS, VANTOR_GOALIE},  {DRUBBLE, VANTOR_GOALIE},
      {NIBBET, VANTOR_GOALIE},   {CHARACTER_CLASS_INVALID, VANTOR_GOALIE}};
  for (const auto& [captain, goalie] : skins) EXPECT_EQ(GetGoalieClassForCaptain(captain), goalie) << captain;
}

TEST(MatchClasses, AllCaptainsAndTheDerivevRuleChooseTheSidekicks) {
  // Index 0 of each pair is the home side and index 1 the away side. The captain and keeper
  // classes need no expected values here, because the loop below derives them from the teams.
  struct Case {
    const char* what;
    eTeamID team[2];
    eSidekickID sidekick[2];
    bool allCaptains;
    eCharacterClass wantSidekick[2];
  };
  // The rule shows best with two Derivev teams: without allcaptains the home sidekicks become
  // Derivevs while the away side keeps its chosen Drubble. A lone Derivev team changes its own
  // sidekicks on either side, and allcaptains replaces both sides' sidekicks with their captains
  // whatever was chosen.
  const Case cases[] = {
      {"chosen sidekicks", {TEAM_FENNET, TEAM_POKKO}, {SK_SNOUTA, SK_CLANGOS}, false, {SNOUTA, CLANGOS}},
      {"allcaptains", {TEAM_FENNET, TEAM_POKKO}, {SK_SNOUTA, SK_CLANGOS}, true, {FENNET, POKKO}},
      {"home Derivev", {TEAM_DERIVEV, TEAM_POKKO}, {SK_SNOUTA, SK_CLANGOS}, false, {DERIVEV, CLANGOS}},
      {"away Derivev", {TEAM_BELMO, TEAM_DERIVEV}, {SK_SNOUTA, SK_CLANGOS}, false, {SNOUTA, DERIVEV}},
      {"two Derivevs: only the home sidekicks", {TEAM_DERIVEV, TEAM_DERIVEV}, {SK_NIBBET, SK_DRUBBLE}, false,
       {DERIVEV, DRUBBLE}},
      {"two Derivevs with allcaptains", {TEAM_DERIVEV, TEAM_DERIVEV}, {SK_NIBBET, SK_DRUBBLE}, true,
       {DERIVEV, DERIVEV}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tMatchCharacterClasses classes = ChooseMatchCharacterClasses(c.team, c.sidekick, c.allCaptains);
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(classes.captain[side], ConvertToCharacterClass(c.team[side]));
      EXPECT_EQ(classes.sidekick[side], c.wantSidekick[side]) << "side " << side;
      // The keeper hangs on the captain alone, so neither allcaptains nor the Derivev rule may
      // alter it.
      EXPECT_EQ(classes.goalie[side], GetGoalieClassForCaptain(classes.captain[side]));
    }
  }
}

// The name is not the enum's spelling: the Clangos class is called "clango" and Derivev
// "superteam", and file and texture names are built on these forms.
TEST(MatchClasses, NamesComeFromTheTemplateOrTheKeeperSkin) {
  EXPECT_STREQ(GetCharacterName(CLANGOS), "clango");
  EXPECT_STREQ(GetCharacterName(DERIVEV), "superteam");
  EXPECT_STREQ(GetCharacterName(FENNET_GOALIE), "fennetgoalie");
  EXPECT_STREQ(GetCharacterName(SUPERTEAM_GOALIE), "superteamgoalie");
  // EXPECT_STREQ tells a null pointer from an empty string, so these two lines demand a real empty
  // string for a class outside the range, which callers can print or append.
  EXPECT_STREQ(GetCharacterName(CHARACTER_CLASS_INVALID), "");
  EXPECT_STREQ(GetCharacterName(NUM_CHARACTER_CLASSES), "");
}

// ---- team colours ------------------------------------------------------------------

TEST(TeamColours, SidekicksSwapToTheirCaptainsTeamButNotToVantors) {
  // For a Vantor captain the function returns false, meaning there is nothing to swap, and the
  // names are not looked at. Callers have to test the result before using them.
  tSidekickSwapNames names;
  EXPECT_FALSE(GetSidekickSwapNames(NIBBET, VANTOR, &names));
  EXPECT_FALSE(GetSidekickSwapNames(CLANGOS, VANTOR, &names));

  // The swap texture is the sidekick's name and the captain's, joined by an underscore and written
  // twice as folder and texture. The file and the bundle are the same path with and without the
  // leading "art/", and the normal texture to be replaced is the sidekick's Vantor one.
  ASSERT_TRUE(GetSidekickSwapNames(NIBBET, FENNET, &names));
  EXPECT_STREQ(names.szTexture, "nibbet_fennet/nibbet_fennet");
  EXPECT_STREQ(names.szFile, "art/characters/nibbet/nibbet_fennet.glt");
  EXPECT_STREQ(names.szBundle, "characters/nibbet/nibbet_fennet.glt");
  EXPECT_STREQ(names.szNormalTexture, "nibbet/nibbet_vantor");

  // The Clangos sidekick's files go by "clang_".
  ASSERT_TRUE(GetSidekickSwapNames(CLANGOS, DERIVEV, &names));
  // Two naming exceptions meet here: the folder stays "clango" while the file prefix is "clang_",
  // and the Derivev team appears as "superteam".
  EXPECT_STREQ(names.szTexture, "clang_superteam/clang_superteam");
  EXPECT_STREQ(names.szFile, "art/characters/clango/clang_superteam.glt");
  EXPECT_STREQ(names.szBundle, "characters/clango/clang_superteam.glt");
  EXPECT_STREQ(names.szNormalTexture, "clango/clang_vantor");
}

// The ID is a lower-case hash of the base name written twice with a slash between. For
// "characters/vantorgoalie/vantorgoalie.glt" the folder and ".glt" fall away, leaving
// "vantorgoalie", and "vantorgoalie/vantorgoalie" is hashed.
TEST(TeamColours, AKeepersTextureIsNamedAfterItsFileWithoutFolderAndExtension) {
  EXPECT_EQ(GetGoalieTextureID("characters/vantorgoalie/vantorgoalie.glt"),
            tzStringLowerHash("vantorgoalie/vantorgoalie"));
  // The keeper skin table starts at the first keeper class, so a class value must have the number
  // of fielder classes taken off before it can index the table.
  EXPECT_EQ(GetGoalieTextureID(g_GoalieTextureInfo[FENNET_GOALIE - NUM_FIELDER_CLASSES].szTextureFilename),
            tzStringLowerHash("fennetgoalie/fennetgoalie"));
  // A name without an extension gives 0, which serves as the "no texture" answer.
  EXPECT_EQ(GetGoalieTextureID("characters/NoExtension"), 0u);
  EXPECT_EQ(GetGoalieTextureID(("x/" + std::string(100, 'a') + ".glt").c_str()), 0u) << "no '.' within 100";
  // The boundary from the other side: after the slash, 99 letters put the dot at offset 99, which
  // is still found, while 100 letters put it at offset 100 and give 0.
  EXPECT_NE(GetGoalieTextureID(("x/" + std::string(99, 'a') + ".glt").c_str()), 0u);
}

// ---- the class table ---------------------------------------------------------------

TEST(ClassTable, RowsFollowTheirNamesWithTheKnownExceptions) {
  // Most columns can be derived from the character's name, so the loop rebuilds them and spells
  // out just the exceptions. A new class that breaks the pattern needs its own exception here.
  for (int cc = 0; cc < NUM_FIELDER_CLASSES; ++cc) {
    const tCharacterTemplateInfo& row = g_aCharacterTemplateInfo[cc];
    // Holding the name as a std::string makes the comparisons below compare text; two char
    // pointers would be compared by address.
    const std::string n = row.szCharName;
    SCOPED_TRACE(n);
    EXPECT_EQ(row.classType, FIELDER);
    EXPECT_EQ(row.szModelFilename, "characters/" + n + "/" + n + ".glg");
    EXPECT_EQ(row.szBlendedModelFilename, "characters/" + n + "/" + n + "_blend.glg");
    EXPECT_EQ(row.szTextureFilename, "characters/" + n + "/" + n + ".glt");
    EXPECT_EQ(row.szTriggerFilename, "art/animation/" + n + ".trg");
    EXPECT_EQ(row.szHierarchyFilename, "art/animation/" + n + ".shier");
    EXPECT_EQ(row.szHierarchy, n);
    EXPECT_EQ(row.szAnimFilename, "art/animation/" + n + ".sanim");
    EXPECT_EQ(row.szAnimRetargetFilename, "art/characters/" + n + "/animretarget/" + n + ".bin");
    // All fielder classes point at one property table of 119 entries, so an entry added or moved
    // there shifts the animation slots of every fielder class at once.
    EXPECT_EQ(row.pAnimProperties, GLOBALAnimProperties);
    EXPECT_EQ(row.nNumAnimProperties, 119);
    EXPECT_EQ(row.pSFXPropAccessor, nullptr);
    // Snouta and Drubble borrow Vantor's effects; the other classes name their own.
    const bool vantorEffects = cc == SNOUTA || cc == DRUBBLE;
    EXPECT_EQ(row.szEffectsName, vantorEffects ? std::string("vantor") : n);
    // Hulgar's physics file is written with a capital letter, and the comparison is
    // case-sensitive. Belmo has no physics file of its own and uses Vantor's.
    const char* physics = cc == HULGAR  ? "art/animation/Hulgar.cph"
                          : cc == BELMO ? "art/animation/vantor.cph"
                                        : nullptr;
    EXPECT_EQ(row.szPhysicsFilename, physics != nullptr ? std::string(physics) : "art/animation/" + n + ".cph");
    const char* tweaks = cc == HULGAR ? "hg.ini" : cc == CLANGOS ? "clangos.ini" : nullptr;
    EXPECT_EQ(row.szTweaksFilename, tweaks != nullptr ? std::string(tweaks) : n + ".ini");
    // These four classes have a null trigger callback, so code that calls it must check for null
    // first.
    const bool noCallback = cc == BELMO || cc == SKELVIN || cc == GRUMBO || cc == DERIVEV;
    EXPECT_EQ(row.pTriggerCallback == nullptr, noCallback);
  }
  EXPECT_STREQ(g_aCharacterTemplateInfo[CLANGOS].szCharName, "clango");
  EXPECT_STREQ(g_aCharacterTemplateInfo[DERIVEV].szCharName, "superteam");
  // One template row serves all keeper skins. It differs from the fielders' in its own table of
  // 166 animation properties and in having no retargeting file, which is null and not an empty
  // name.
  EXPECT_EQ(g_GoalieTemplateInfo.classType, GOALIE);
  EXPECT_EQ(g_GoalieTemplateInfo.nNumAnimProperties, 166);
  EXPECT_EQ(g_GoalieTemplateInfo.pAnimProperties, GOALIEAnimProperties);
  EXPECT_EQ(g_GoalieTemplateInfo.szAnimRetargetFilename, nullptr);
  EXPECT_STREQ(g_GoalieTemplateInfo.szTweaksFilename, "goalie.ini");
  EXPECT_STREQ(g_GoalieTemplateInfo.szEffectsName, "vantor");
}

// ---- teams ---------------------------------------------------------------------------

TEST(Teams, SlotsOrderingsAndGetters) {
  cTeam team(1);
  ASSERT_NE(team.m_pNet, nullptr);
  EXPECT_EQ(team.m_pNet->m_nIndex, 1);
  EXPECT_EQ(team.meCurrentTeamStyle, TEAM_STYLE_MODERATE);
  EXPECT_EQ(team.GetPowerUpByIndex(0).type, POWER_UP_NONE);
  // An index outside the power-up slots, such as -1, must give an empty entry with a count of 0.
  EXPECT_EQ(team.GetPowerUpByIndex(-1).count, 0);
  cFielder fielders[4];
  Goalie keeper;
  // The positions are chosen so that the front is clear, fielder 2 at 2.0, and the rear is a tie,
  // fielders 1 and 3 both at -1.0.
  const f32 x[4] = {0.5f, -1.0f, 2.0f, -1.0f};
  for (int i = 0; i < 4; ++i) {
    fielders[i].m_ID = i;
    fielders[i].m_v3AIPosition.x = x[i];
    team.SetPlayer(&fielders[i], i);
  }
  // Slots 0 to 3 hold the fielders, with the captain first, and slot 4 holds the keeper;
  // GetCaptain and GetGoalie rest on this layout.
  team.SetPlayer(&keeper, 4);
  EXPECT_EQ(team.GetCaptain(), &fielders[0]);
  EXPECT_EQ(team.GetGoalie(), &keeper);
  EXPECT_EQ(team.GetFielder(3), &fielders[3]);
  // The roles do not follow the positions set above: fielder 2 stands furthest forward and is
  // still the midfielder, while fielder 0 is the striker. Only the rear-most and front-most
  // getters below look at x.
  EXPECT_EQ(team.GetStriker(), &fielders[0]);
  EXPECT_EQ(team.GetMidfield(), &fielders[2]);
  EXPECT_EQ(team.GetDefence(), &fielders[3]);
  EXPECT_EQ(team.m_pBallInterceptOrderedFielders[1], &fielders[1]);
  EXPECT_EQ(team.GetRearMostFielder(), &fielders[1]) << "the lower index on a tie";
  EXPECT_EQ(team.GetFrontMostFielder(), &fielders[2]);
  for (int i = 0; i < 4; ++i) EXPECT_NE(team.m_pAIOrderedFielders[i], static_cast<cFielder*>(nullptr));
  // The net made with the team is deleted here by hand, before the local team goes out of scope.
  delete team.m_pNet;
}

TEST(Teams, TheMatchMakesBothTeamsWithTheirNets) {
  tzInitMemory();
  tzInitFileSystem();
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  ASSERT_TRUE(HostIOSetRoot(MD_HOST_DIR));
  CreateGame();
  for (int side = 0; side < 2; ++side) {
    ASSERT_NE(g_pTeams[side], nullptr);
    EXPECT_EQ(g_pTeams[side]->m_nSide, side);
    // The teams are linked crosswise: 1 - side turns 0 into 1 and 1 into 0, so each side must
    // reach the other team and, through it, the other net.
    EXPECT_EQ(g_pTeams[side]->GetOtherTeam(), g_pTeams[1 - side]);
    EXPECT_EQ(g_pTeams[side]->GetOtherNet(), g_pTeams[1 - side]->m_pNet);
  }
  EXPECT_EQ(g_pTeams[0]->m_pNet->m_fDirection, -1.0f);
  DestroyGame();
  // DestroyGame must also clear the global pointers, since other code takes a null team to mean
  // that no match exists.
  EXPECT_EQ(g_pTeams[0], nullptr);
  EXPECT_EQ(g_pTeams[1], nullptr);
}

// ---- the default disc's templates ---------------------------------------------------------

class DiscTemplates : public ::testing::Test {
protected:
  // Runs once before the first case of a suite. DiscMatch inherits it and so runs it again for its
  // own suite, which means these start-up calls have to bear being repeated in one process.
  static void SetUpTestSuite() {
    tzInitMemory();
    tzInitFileSystem();
    ASSERT_TRUE(glxInitMemory());
    glxInitTex();
    gl_StateStartup();
  }
  void SetUp() override {
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(HostIOSetRoot(MD_HOST_DIR));
    // Deleting before creating gives every case an empty inventory, even when something earlier in
    // the process left one behind.
    glInventory.Delete();
    glInventory.Create();
  }
  void TearDown() override {
    // The characters go before the graphics inventory, in the reverse of the order of creation.
    // Some cases have already destroyed them by then, so DestroyCharacters must cope with having
    // nothing left to free.
    DestroyCharacters();
    glInventory.Delete();
  }
};

TEST_F(DiscTemplates, All14TemplatesLoadWithoutAWarning) {
  // Thirteen fielder classes and one keeper class make the 14 templates. Any keeper class would do
  // for the last call, as the skins share g_GoalieTemplate.
  const std::string log = Reported([] {
    for (int cc = 0; cc < NUM_FIELDER_CLASSES; ++cc) GetCharacterTemplate(static_cast<eCharacterClass>(cc));
    GetCharacterTemplate(VANTOR_GOALIE);
  });
  EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  for (int cc = 0; cc < NUM_FIELDER_CLASSES; ++cc) {
    const tCharacterTemplate* t = g_aCharacterTemplates[cc];
    const tCharacterTemplateInfo& row = g_aCharacterTemplateInfo[cc];
    SCOPED_TRACE(row.szCharName);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->nCharacterModelID[CharModel_Rigid], 0u);
    EXPECT_NE(t->nCharacterModelID[CharModel_Blend], 0u);
    // The hierarchy is looked up by the hash of the name in the class table, so a file that loads
    // but holds a differently named hierarchy fails here.
    EXPECT_NE(FindHierarchy(t->pHierarchyInventory, tzStringHash(row.szHierarchy)), nullptr);
    EXPECT_NE(FirstRetargetList(t->pAnimRetargetListInventory), nullptr);
    EXPECT_EQ(t->pAnimInventory->m_nNumProperties, 119);
    EXPECT_FALSE(t->bAnimInventoryCopy);
    // Each of the 119 property slots must have got a clip; an animation missing from the class's
    // file would leave a null that only shows when the action is played.
    for (int r = 0; r < 119; ++r) EXPECT_NE(t->pAnimInventory->GetAnim(r), nullptr) << r;
  }
  ASSERT_NE(g_GoalieTemplate, nullptr);
  // This follows from the keeper row's null retargeting file name: no inventory is made at all,
  // and users of it must allow for null.
  EXPECT_EQ(g_GoalieTemplate->pAnimRetargetListInventory, nullptr);
  EXPECT_EQ(g_GoalieTemplate->pAnimInventory->m_nNumProperties, 166);
  // No character was made in this case, yet the call must free the templates, for they are held by
  // the global tables and not by the characters.
  DestroyCharacters();
  for (const tCharacterTemplate* t : g_aCharacterTemplates) EXPECT_EQ(t, nullptr);
  EXPECT_EQ(g_GoalieTemplate, nullptr);
  EXPECT_EQ(g_pDefaultSAnimInventory, nullptr);
}

// The locomotion clips' own motion, measured as the running action measures
// a start's turn (a controller of the clip posed at its end, through the
// class's retargeting): the starts turn by their quadrant, the hard-stop
// turns by half a turn, and the jogs stride at the class's jog speed.
TEST_F(DiscTemplates, TheStartsTurnByTheirQuadrantAndTheJogsStrideAtTheJogSpeed) {
  // A full circle is 0x10000, so 0x4000 is a quarter turn and 0x8000 half a turn. For the half
  // turns the sign does not matter, because -0x8000 and 0x8000 are the same 16-bit value.
  struct Turn {
    int anim;
    s32 turn;   // 16-bit angle, positive to the left
  } turns[] = {
      {ANIM_RUN_START_1200_TURN_0300, -0x4000}, {ANIM_RUN_START_1200_TURN_0900, 0x4000},
      {ANIM_RUN_START_1200_TURN_0600, -0x8000}, {ANIM_RUN_START_WB_300, -0x4000},
      {ANIM_RUN_START_WB_900, 0x4000},          {ANIM_RUN_START_WB_600, -0x8000},
      {ANIM_HARD_STOP_TURN, -0x8000},           {ANIM_HARD_STOP_TURN_WB, -0x8000},
  };
  for (int cc = 0; cc < NUM_FIELDER_CLASSES; ++cc) {
    const tCharacterTemplateInfo& row = g_aCharacterTemplateInfo[cc];
    SCOPED_TRACE(row.szCharName);
    const tCharacterTemplate* t = GetCharacterTemplate(static_cast<eCharacterClass>(cc));
    ASSERT_NE(t, nullptr);
    const AnimRetargetList* retargets = FirstRetargetList(t->pAnimRetargetListInventory);
    for (const Turn& want : turns) {
      SCOPED_TRACE(want.anim);
      cSAnim* clip = t->pAnimInventory->GetAnim(want.anim);
      ASSERT_NE(clip, nullptr);
      const AnimProperties& props = t->pAnimInventory->m_pAnimProperties[want.anim];
      // Retargeting is matched to the clip by signature; without a list the clip is measured as it
      // stands.
      const AnimRetarget* retarget = retargets != nullptr ? retargets->GetAnimRetargetWithSignature(*clip) : nullptr;
      cPN_SAnimController probe(clip, retarget, props.playMode, nullptr, 0, props.mirror != 0);
      // Clip times run from 0 to 1, and the root rotation is taken between the previous and the
      // current time, so 0 and 1 together yield the turn of the whole clip.
      probe.m_fPrevTime = 0.0f;
      probe.m_fTime = 1.0f;
      u16 turn = 0;
      probe.GetRootRot(turn);
      // Subtracting in 16 bits and reading the result as signed gives the shortest way round. With
      // a wanted turn of -0x8000 and a measured 0x7FF0 the difference is 0xFFF0, that is -16, and
      // not nearly a full circle. The allowed 0x100 is about 1.4 degrees.
      const s32 off = static_cast<s16>(static_cast<u16>(turn - static_cast<u16>(want.turn)));
      EXPECT_LE(std::abs(off), 0x100) << "turned " << static_cast<s16>(turn);
    }
    // The jog speed comes from the class's own tweaks file, so changing either that file or the
    // clips without the other makes the feet slide and fails here.
    FielderTweaks tweaks(row.szTweaksFilename);
    tweaks.Init();
    for (int jog : {ANIM_JOG, ANIM_JOG_WB})
      EXPECT_NEAR(t->pAnimInventory->GetAnim(jog)->GetLinearSpeed(), tweaks.fJoggingSpeed, 0.02f) << jog;
  }
}

// Every goalkeeper skin's bundle is on the disc.
TEST_F(DiscTemplates, EveryKeeperSkinIsOnTheDisc) {
  for (const tGoalieTextureInfo& skin : g_GoalieTextureInfo) {
    // The table's names are relative to the "art" folder, unlike the hierarchy and animation names
    // of the class table, which already include it.
    const std::string path = std::string("art/") + skin.szTextureFilename;
    tzFile* file = tzOpen(path.c_str());
    EXPECT_NE(file, nullptr) << path;
    tzClose(file);
  }
}

// ---- the match's ten characters ----------------------------------------------------

// The match physics, the two teams and the game information of a match, on
// the default disc; the characters made by a case are destroyed after it.
class DiscMatch : public DiscTemplates {
protected:
  void SetUp() override {
    // The base set-up must come first, since everything after it needs the disc roots and the
    // inventory. The teams are made here, but the characters are left to the cases, which choose
    // their classes beforehand.
    DiscTemplates::SetUp();
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    // The generated stadiums' goals.
    cNet::SetNetDimensions(4.0f, 2.0f, 0.1f, 0.0f);
    // Width and height repeat the values just given to cNet; the two must agree, and they are set
    // before the physics load and the teams' nets are made.
    PhysicsNet::sfPhysicsNetWidth = 4.0f;
    PhysicsNet::sfPhysicsNetHeight = 2.0f;
    PhysicsNet::sfPhysicsNetDepth = 1.5f;
    ThePhysicsLoader.StartLoad(nullptr);
    CreateGame();
  }
  void TearDown() override {
    // Characters go first, then the teams, the physics and the game information, undoing the
    // set-up backwards. The base class's tear-down calls DestroyCharacters a second time, which
    // then finds nothing.
    DestroyCharacters();
    DestroyGame();
    PhysicsLoader::DestroyPhysics();
    GameInfoManager::DestroyInstance();
    // The configuration is global to the process, so the switch is put back here for the cases
    // that follow, even when a case ended early.
    Config::Global().Set("allcaptains", "false");
    DiscTemplates::TearDown();
  }
  // Has to be called before CreateCharacters, which takes the classes from these choices; a later
  // call does not change characters already made.
  static void Choose(eTeamID home, eSidekickID homeSidekick, eTeamID away, eSidekickID awaySidekick) {
    GameInfoManager::s_pInstance->SetTeam(0, home);
    GameInfoManager::s_pInstance->SetSidekick(0, homeSidekick);
    GameInfoManager::s_pInstance->SetTeam(1, away);
    GameInfoManager::s_pInstance->SetSidekick(1, awaySidekick);
  }
  // The ten characters are ordered 0 to 3 home captain and sidekicks, 4 to 7 the same for the away
  // side, then 8 the home keeper and 9 the away keeper.
  static eCharacterClass ClassOf(int i) { return g_pCharacters[i]->m_eCharacterClass; }
};

TEST_F(DiscMatch, AllCaptainsGivesEightCaptains) {
  Config::Global().Set("allcaptains", "true");
  // Snouta and Clangos are picked on purpose: with allcaptains on, neither may appear among the
  // eight field players.
  Choose(TEAM_FENNET, SK_SNOUTA, TEAM_POKKO, SK_CLANGOS);
  const std::string log = Reported([] { CreateCharacters(); });
  EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ClassOf(i), i < 4 ? FENNET : POKKO) << i;
  EXPECT_EQ(ClassOf(8), FENNET_GOALIE);
  EXPECT_EQ(ClassOf(9), POKKO_GOALIE);
  // Captains wear their own colours: no swap.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g_pCharacters[i]->m_uSwapTextureID, 0u) << i;
}

TEST_F(DiscMatch, TwoDerivevCaptainsChangeOnlyTheHomeSidekicks) {
  Choose(TEAM_DERIVEV, SK_NIBBET, TEAM_DERIVEV, SK_SNOUTA);
  CreateCharacters();
  // Five Derivevs in a row are the home captain, his three replaced sidekicks and the away captain
  // at index 4; the three away sidekicks keep the chosen Snouta.
  const eCharacterClass want[8] = {DERIVEV, DERIVEV, DERIVEV, DERIVEV, DERIVEV, SNOUTA, SNOUTA, SNOUTA};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ClassOf(i), want[i]) << i;
  EXPECT_EQ(ClassOf(8), SUPERTEAM_GOALIE);
  // The away Snouta sidekicks swap their Vantor colours for the Derivev team's.
  for (int i = 5; i < 8; ++i) {
    EXPECT_EQ(g_pCharacters[i]->m_uNormalTextureID, glGetTexture("snouta/snouta_vantor")) << i;
    EXPECT_EQ(g_pCharacters[i]->m_uSwapTextureID, glGetTexture("snouta_superteam/snouta_superteam")) << i;
  }
}

// Sidekicks of a Vantor captain wear its colours already; Clangos sidekicks
// take their captain team's colours from the "clang_" textures.
TEST_F(DiscMatch, SidekicksSwapIntoTheirCaptainsColours) {
  Choose(TEAM_VANTOR, SK_NIBBET, TEAM_FENNET, SK_CLANGOS);
  const std::string log = Reported([] { CreateCharacters(); });
  EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
  // Indices 1 to 3 are the home sidekicks. Both texture IDs must hold the no-swap value, so that
  // drawing leaves the Vantor colours alone.
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(g_pCharacters[i]->m_uNormalTextureID, CHARACTER_NO_TEXTURE_SWAP) << i;
    EXPECT_EQ(g_pCharacters[i]->m_uSwapTextureID, CHARACTER_NO_TEXTURE_SWAP) << i;
  }
  for (int i = 5; i < 8; ++i) {
    EXPECT_EQ(ClassOf(i), CLANGOS);
    EXPECT_EQ(g_pCharacters[i]->m_uNormalTextureID, glGetTexture("clango/clang_vantor")) << i;
    EXPECT_EQ(g_pCharacters[i]->m_uSwapTextureID, glGetTexture("clang_fennet/clang_fennet")) << i;
  }
  EXPECT_EQ(ClassOf(9), FENNET_GOALIE);
  // The expected ID is the one GetGoalieTextureID derives from the skin's file name, so the
  // keeper's swap texture and the loaded bundle meet through that hash.
  EXPECT_EQ(g_pCharacters[9]->m_uSwapTextureID, tzStringLowerHash("fennetgoalie/fennetgoalie"));
}

// Every field player is made without an action or a desire, with its own
// play, shot meter and avoidance and its five thought keys, and the "No_AI"
// switch read into the match's.
TEST_F(DiscMatch, TheFieldPlayersAreMadeIdleWithTheirOwnPartsAndThoughtKeys) {
  Choose(TEAM_VANTOR, SK_NIBBET, TEAM_FENNET, SK_CLANGOS);
  // The switch is set before the characters are made and the match's flag is cleared, so a true
  // flag afterwards can only come from CreateCharacters reading the switch.
  Config::Global().Set("No_AI", true);
  gbNoAIPlay = false;
  CreateCharacters();
  EXPECT_TRUE(gbNoAIPlay);
  std::set<u32> keys;
  for (int i = 0; i < 2 * g_nNumFieldersPerTeam; ++i) {
    SCOPED_TRACE(i);
    // The check guards the cast below: a keeper at one of these indices would be read as a
    // fielder.
    ASSERT_EQ(g_pCharacters[i]->GetClassType(), FIELDER);
    const cFielder* f = static_cast<const cFielder*>(g_pCharacters[i]);
    EXPECT_EQ(f->m_eActionState, ACTION_NEED_ACTION);
    EXPECT_EQ(f->m_eFielderDesireState, FIELDERDESIRE_NEED_DESIRE);
    EXPECT_EQ(f->m_ePowerup, POWER_UP_NONE);
    EXPECT_EQ(f->m_ePenaltyCardStatus, PENALTY_CARD_NONE);
    EXPECT_EQ(f->m_nPowerupAnimID, -1);
    EXPECT_FALSE(f->IsFrozen());
    // Placed for the kick-off: on its own steering target.
    EXPECT_EQ(f->m_v3DesiredPosition.x, f->m_v3Position.x);
    EXPECT_EQ(f->m_fDistanceToDesiredPosition, 0.0f);
    EXPECT_EQ(f->m_sQueuedDesireParams.eDesireType, FIELDERDESIRE_NEED_DESIRE);
    EXPECT_EQ(f->m_sQueuedDesireParams.opt1.mType, fvNotSet.mType);
    ASSERT_NE(f->m_pCurrentPlay, nullptr);
    // The play and the avoidance each point back to their fielder; a part shared between two
    // players would fail this for one of them.
    EXPECT_EQ(f->m_pCurrentPlay->mpFielder, f);
    EXPECT_EQ(f->m_pCurrentPlay->meCurrentPlay, AIPLAY_NULL);
    EXPECT_EQ(f->m_pCurrentPlay->mfPlayDuration, -1.0f);
    ASSERT_NE(f->m_pShotMeter, nullptr);
    EXPECT_EQ(f->m_pShotMeter->m_eShotMeterState, SHOT_METER_INACTIVE);
    ASSERT_NE(f->m_pAvoidance, nullptr);
    EXPECT_EQ(f->m_pAvoidance->m_pFielder, f);
    // The avoidance uses the fielder's own tweaks object, not a second one, so a tweak changed at
    // run time reaches both.
    EXPECT_EQ(f->m_pAvoidance->m_pFTweaks, f->m_pTweaks);
    EXPECT_EQ(f->m_pAvoidance->m_ThingsToAvoid, static_cast<u32>(AVOID_NOTHING));
    for (u32 key : {f->mThoughtHashCalcDesire, f->mThoughtHashInitRunToNet, f->mThoughtHashInitGetOpen,
                    f->mThoughtHashInitWindupPass, f->mThoughtHashInitCutAndBreak})
      keys.insert(key);
  }
  // Eight field players with five keys each make 40. The set drops duplicates, so any two equal
  // keys would lower the count.
  EXPECT_EQ(keys.size(), 40u) << "every field player's keys differ";
  // The away side's last sidekick counts as 1 x 5 + 3.
  const cFielder* last = static_cast<const cFielder*>(g_pCharacters[7]);
  // The number at the end of a key is side times 5 plus the player's ID. Home fielders get 0 to 3
  // and away fielders 5 to 8; multiplying by 4 would serve as well for fielders, but these strings
  // must match exactly.
  ASSERT_EQ(last->m_ID, 3);
  EXPECT_EQ(last->mThoughtHashCalcDesire, tzStringHash("CalcNewDesire8"));
  EXPECT_EQ(last->mThoughtHashInitRunToNet, tzStringHash("InitRunToNet8"));
  EXPECT_EQ(last->mThoughtHashInitGetOpen, tzStringHash("InitGetOpen8"));
  EXPECT_EQ(last->mThoughtHashInitWindupPass, tzStringHash("InitWindupPass8"));
  // The hashed text here is "InitWindupCutAndBreak", which differs from the field's name.
  EXPECT_EQ(last->mThoughtHashInitCutAndBreak, tzStringHash("InitWindupCutAndBreak8"));
  EXPECT_EQ(static_cast<const cFielder*>(g_pCharacters[0])->mThoughtHashCalcDesire, tzStringHash("CalcNewDesire0"));
  Config::Global().Set("No_AI", false);
  gbNoAIPlay = false;
}

// On the default disc every fall clip keeps the player down until its get-up
// key and not after, and lasts past that key by more than the reaction's end
// leaves of it: a knocked player rises before his reaction is over.
TEST_F(DiscMatch, EveryFallClipHoldsThePlayerDownUntilItsGetUpKey) {
  Choose(TEAM_VANTOR, SK_NIBBET, TEAM_FENNET, SK_CLANGOS);
  CreateCharacters();
  struct Fall {
    int anim;
    f32 getUp;   // the key at which the player is up again
  } const falls[] = {
      {ANIM_SQUASH, 108.0f},           {ANIM_SATTACK_REACT_1200, 42.0f}, {ANIM_SATTACK_REACT_300, 43.0f},
      {ANIM_SATTACK_REACT_900, 43.0f}, {ANIM_SATTACK_REACT_600, 46.0f},  {ANIM_BANANA_REACT_1200, 46.0f},
      {ANIM_BANANA_REACT_600, 42.0f},  {ANIM_BOMB_REACT_1200, 67.0f},    {ANIM_BOMB_REACT_600, 64.0f},
      {ANIM_HIT_REACT_1200, 34.0f},    {ANIM_HIT_REACT_0300, 37.0f},     {ANIM_HIT_REACT_0900, 37.0f},
      {ANIM_HIT_REACT_0600, 32.0f},    {ANIM_STS_HIT_REACT, 61.0f},      {ANIM_ELECTROCUTION_LAND_1200, 29.0f},
  };
  // Index 0 is the Vantor captain and index 1 a Nibbet sidekick, so the keys are checked on two
  // classes with separate animation inventories.
  for (int i : {0, 1}) {
    cFielder* f = static_cast<cFielder*>(g_pCharacters[i]);
    SCOPED_TRACE(f->m_eCharacterClass);
    for (const Fall& fall : falls) {
      SCOPED_TRACE(fall.anim);
      f->StartActionAnim(fall.anim);
      cPN_SAnimController* clip = f->m_pCurrentAnimController;
      ASSERT_NE(clip, nullptr);
      // At 30 keys a second the 0.0665 s demanded below is just under two keys, so a clip whose
      // get-up key is 42 must have at least 44 keys.
      const f32 keys = static_cast<f32>(clip->m_pSAnim->GetNumKeys());
      // The reaction ends once no more than half the 0.133-s blend is left.
      EXPECT_GT((keys - fall.getUp) / 30.0f, 0.5f * 0.133f) << keys << " keys";
      // The controller's time is a fraction of the clip, hence the division by the key count. Half
      // a key to each side of the get-up key avoids testing exactly on the edge: for key 42 these
      // are 41.5 and 42.5.
      clip->m_fTime = (fall.getUp - 0.5f) / keys;
      EXPECT_TRUE(f->IsFallenDown(0.0f));
      clip->m_fTime = (fall.getUp + 0.5f) / keys;
      EXPECT_FALSE(f->IsFallenDown(0.0f));
    }
  }
}

// Both captains of one class share its template and animation inventory; the
// sidekicks' class has its own; everything is freed with the characters.
TEST_F(DiscMatch, OneClassSharesATemplateAndAllIsFreed) {
  Choose(TEAM_VANTOR, SK_NIBBET, TEAM_VANTOR, SK_DRUBBLE);
  CreateCharacters();
  for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) ASSERT_NE(g_pCharacters[i], nullptr) << i;
  // Comparing pointers shows that the inventory is shared and not copied, so a change made through
  // one captain is seen by the other.
  EXPECT_EQ(g_pCharacters[0]->m_pAnimInventory, g_pCharacters[4]->m_pAnimInventory);
  EXPECT_EQ(g_pCharacters[0]->m_pAnimInventory, g_aCharacterTemplates[VANTOR]->pAnimInventory);
  EXPECT_NE(g_pCharacters[1]->m_pAnimInventory, g_pCharacters[0]->m_pAnimInventory);
  EXPECT_EQ(g_pCharacters[8]->m_pAnimInventory, g_pCharacters[9]->m_pAnimInventory);
  // Each non-null entry adds 1. The keeper template lives in its own global and is not part of
  // this count.
  int templates = 0;
  for (const tCharacterTemplate* t : g_aCharacterTemplates) templates += t != nullptr;
  EXPECT_EQ(templates, 3) << "Vantor, Nibbet and Drubble";
  // Both keepers wear the Vantor skin over the one keeper template.
  EXPECT_EQ(ClassOf(8), VANTOR_GOALIE);
  EXPECT_EQ(ClassOf(9), VANTOR_GOALIE);
  EXPECT_EQ(g_pCharacters[8]->m_uNormalTextureID, tzStringLowerHash("vantorgoalie/vantorgoalie"));
  // For the Vantor skin the swap texture equals the normal one, so swapping changes nothing.
  EXPECT_EQ(g_pCharacters[8]->m_uSwapTextureID, g_pCharacters[8]->m_uNormalTextureID);
  EXPECT_TRUE(g_GoalieTextureInfo[VANTOR_GOALIE - NUM_FIELDER_CLASSES].bLoaded);
  // The match itself still exists here; only the characters are destroyed, so the checks below see
  // what this call alone cleans up.
  DestroyCharacters();
  for (cCharacter* c : g_pCharacters) EXPECT_EQ(c, nullptr);
  for (const tCharacterTemplate* t : g_aCharacterTemplates) EXPECT_EQ(t, nullptr);
  EXPECT_EQ(g_GoalieTemplate, nullptr);
  EXPECT_EQ(g_pAnimScriptInterp, nullptr);
  // The flag must fall with the characters, or the next match would take the skin for loaded and
  // not load it again.
  EXPECT_FALSE(g_GoalieTextureInfo[VANTOR_GOALIE - NUM_FIELDER_CLASSES].bLoaded);
  // The team outlives its players until the tear-down, so its slot must have been cleared and not
  // left pointing at a freed character.
  EXPECT_EQ(g_pTeams[0]->GetPlayer(0), nullptr);
}

}  // namespace
