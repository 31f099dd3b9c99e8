// The generated define, group and sound-property tables of the program, and
// the disc's sound project they must agree with.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "engine/global/src/core/strings.h"
#include "global/src/audio/soundtables.h"

namespace {

const SoundPropAccessor* Table(const std::string& name) {
  for (u32 i = 0; i < kNumSoundPropTables; ++i)
    if (name == gSoundPropAccessors[i]->GetSoundPropTableName()) return gSoundPropAccessors[i];
  return nullptr;
}

u32 DefineID(const std::string& name) {
  for (u32 i = 0; i < GetNumSoundDefines(); ++i)
    if (name == BrevanneSoundDefines[i].name) return BrevanneSoundDefines[i].ID;
  return 0xFFFFFFFFu;
}

std::string DiscFile(const char* path) {
  std::ifstream in(std::string(MD_DISC_DIR) + "/" + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

u32 U32(const std::string& s, std::size_t at) {
  return u32(u8(s[at])) << 24 | u32(u8(s[at + 1])) << 16 | u32(u8(s[at + 2])) << 8 | u8(s[at + 3]);
}
u16 U16(const std::string& s, std::size_t at) { return u16(u8(s[at]) << 8 | u8(s[at + 1])); }

TEST(SoundDefines, TheTableHoldsTheGroupsThenTheSoundsUnderDistinctHashes) {
  ASSERT_EQ(GetNumSoundDefines(), 844u);
  std::set<u32> hashes;
  for (u32 i = 0; i < GetNumSoundDefines(); ++i) {
    EXPECT_TRUE(hashes.insert(tzStringLowerHash(BrevanneSoundDefines[i].name)).second) << BrevanneSoundDefines[i].name;
    EXPECT_EQ(BrevanneSoundDefines[i].reserved, 0u);
    if (i >= 42) {
      EXPECT_EQ(BrevanneSoundDefines[i].ID, i - 42) << BrevanneSoundDefines[i].name;
    }
  }
  EXPECT_EQ(DefineID("SFXCHAR_SUPER_EFFORTS_Attack_01"), 0u);
  EXPECT_EQ(DefineID("SFXFE_Accept_Cln"), 801u);
  EXPECT_EQ(DefineID("SFXCROWD_GEN_Goal_Home"), 557u);
  const std::pair<const char*, u32> groups[] = {{"GRPFE_Main_SFX", 30},   {"GRPChar_Vantor_SFX", 20},
                                                {"GRPChar_Super_SFX", 0}, {"GRPStad_Metal_SFX", 1},
                                                {"GRPFE_Char_SFX", 41},   {"GRPHUD_In_Game_FE_SFX", 28}};
  for (const auto& [name, id] : groups) EXPECT_EQ(DefineID(name), id) << name;
}

TEST(SoundDefines, TheGroupTableHas42RowsAndAnEmptyEndRow) {
  ASSERT_EQ(kBrevanneNumSoundGroups, 42);
  EXPECT_STREQ(brevanneAudioGroups[0].szGroupName, "GRPFE_Main_SFX");
  EXPECT_STREQ(brevanneAudioGroups[20].szGroupName, "GRPChar_VANTOR_SFX");
  EXPECT_STREQ(brevanneAudioGroups[41].szGroupName, "GRPHUD_In_Game_FE_SFX");
  EXPECT_STREQ(brevanneAudioGroups[42].szGroupName, "");
  for (s32 g = 0; g <= 42; ++g) {
    EXPECT_EQ(brevanneAudioGroups[g].groupID, 0xFFFF);
    EXPECT_EQ(brevanneAudioGroups[g].stackEnum, -1);
    EXPECT_EQ(brevanneAudioGroups[g].uLoadOrder, -1);
    // Every row's name is a define, matched without regard to case.
    if (g < 42) {
      bool found = false;
      for (u32 i = 0; i < 42; ++i)
        found |= tzStringLowerHash(BrevanneSoundDefines[i].name) == tzStringLowerHash(brevanneAudioGroups[g].szGroupName);
      EXPECT_TRUE(found) << brevanneAudioGroups[g].szGroupName;
    }
  }
}

TEST(SoundDefines, TheDiscsProjectHoldsEveryDefineUnderItsID) {
  const std::string pool = DiscFile("audio/data/brevanne.pool");
  const std::string proj = DiscFile("audio/data/brevanne.proj");
  ASSERT_GE(pool.size(), 16u);
  ASSERT_GE(proj.size(), 16u);
  ASSERT_EQ(U32(pool, 8), 802u);
  for (u32 i = 0; i < 802; ++i) EXPECT_EQ(U16(pool, 16 + 16 * i), i);
  std::map<u16, u32> groupSounds;
  std::set<u16> listed;
  for (u32 g = 0; g < U32(proj, 8); ++g) {
    const std::size_t e = 16 + 16 * g;
    const u32 count = U32(proj, e + 4), offset = U32(proj, e + 8);
    groupSounds[U16(proj, e)] = count;
    for (u32 k = 0; k < count; ++k) EXPECT_TRUE(listed.insert(U16(proj, offset + 2 * k)).second);
  }
  EXPECT_EQ(listed.size(), 802u) << "every sound is in exactly one group";
  for (u32 i = 0; i < 42; ++i) EXPECT_EQ(groupSounds.count(u16(BrevanneSoundDefines[i].ID)), 1u) << i;
  EXPECT_EQ(groupSounds.at(u16(DefineID("GRPStad_Palace_SFX"))), 0u);
  EXPECT_GT(groupSounds.at(u16(DefineID("GRPChar_Vantor_SFX"))), 30u);
}

// ---- the property tables ---------------------------------------------------------------------

TEST(SoundPropertyTables, EachTableHasItsRowsAndFileName) {
  ASSERT_EQ(kNumSoundPropTables, 100u);
  const std::pair<const char*, u32> rows[] = {{"VANTOR", 65},      {"BELMO", 63},   {"SUPER", 65},  {"NIBBET", 71},
                                              {"CLANGOS", 71},     {"GORATH", 45},  {"GORATHGRASS", 18},
                                              {"GORATHWOOD", 18},  {"GURNIK", 59},  {"GURNIKMETAL", 17},
                                              {"VANTORGRASS", 17}, {"CROWD", 31},   {"PWRUP", 47},  {"WORLD", 54},
                                              {"STADGEN", 26},     {"STADWOOD", 6}, {"STADPIPE", 1}};
  for (const auto& [name, count] : rows) {
    const SoundPropAccessor* t = Table(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->GetNumSFX(), count) << name;
    EXPECT_EQ(t->GetSoundProperty(count), nullptr) << name;
    EXPECT_NE(t->GetSoundProperty(count - 1), nullptr) << name;
  }
  EXPECT_STREQ(Table("VANTOR")->GetHTMLFileName(), "vantorgensoundproperties.htm");
  EXPECT_STREQ(Table("HG")->GetHTMLFileName(), "hggensoundproperties.htm");
  EXPECT_STREQ(Table("VANTORGRASS")->GetHTMLFileName(), "vantorgrasssoundproperties.htm");
  EXPECT_STREQ(Table("PWRUP")->GetHTMLFileName(), "powerupsoundproperties.htm");
  EXPECT_EQ(gpSTADPIPESoundPropAccessor->GetSoundProperty(1), nullptr);
}

TEST(SoundPropertyTables, RowsCarryTheirSoundsAndValues) {
  struct Row {
    const SoundPropAccessor* table;
    u32 index;
    const char* type;
    const char* sound;
    f32 volume, reverb;
    s32 group;
  };
  const Row rows[] = {
      {gpVANTORGRASSSoundPropAccessor, 0, "CHARSFX_RUN_01", "SFXCHAR_GEN_Run_Grass_01", 0.5f, 0.5f, 1},
      {gpHGMETALSoundPropAccessor, 5, "CHARSFX_WALK_01", "SFXCHAR_BIG_Walk_Metal_01", 0.5f, 0.5f, 1},
      {gpSUPERWOODSoundPropAccessor, 16, "CHARSFX_BODYFALL", "SFXCHAR_SUPER_Bodyfall", 0.5f, 0.5f, 1},
      {gpGORATHRUBBERSoundPropAccessor, 17, "CHARSFX_GORATH_ENTER", "SFXCHAR_GORATH_Enter_Rubber", 0.5f, 0.5f, 1},
      {gpGORATHCONCRETESoundPropAccessor, 12, "CHARSFX_JUMP", "SFXCHAR_GORATH_Jump", 0.5f, 0.5f, 1},
      {gpFENNETSoundPropAccessor, 0, "CHARSFX_KICK_ATTEMPT", "SFXCHAR_GEN_Kick", 0.3f, 0.5f, 1},
      {gpFENNETSoundPropAccessor, 19, "CHARSFX_EFFORTS_PAIN_03", "SFXCHAR_FENNET_EFFORTS_Pain_04", 0.5f, 0.5f, 4},
      {gpVANTORSoundPropAccessor, 19, "CHARSFX_EFFORTS_PAIN_03", "SFXCHAR_VANTOR_EFFORTS_Pain_03", 0.6f, 0.5f, 4},
      {gpVANTORSoundPropAccessor, 49, "CHARSFX_VANTOR_NIS_ENTER_HOME_01", "SFXCHAR_VANTOR_NIS_Enter_Home_01", 0.6f,
       0.5f, 1},
      {gpGURNIKSoundPropAccessor, 6, "CHARSFX_BACK_FLIP", "SFXCHAR_GEN_BackFlip", 0.3f, 0.5f, 1},
      {gpGORATHSoundPropAccessor, 44, "CHARSFX_GORATH_ROAR", "SFXCHAR_GORATH_Roar", 1.0f, 0.7f, 4},
      {gpNIBBETSoundPropAccessor, 70, "CHARSFX_SIDEKICK_CALL_POKKO", "SFXCHAR_NIBBET_CALL_Pokko_High_01", 1.0f, 0.5f, 4},
      {gpCROWDSoundPropAccessor, 2, "CROWDSFX_LOOP_NEU", "SFXCROWD_GEN_Loop_Neu", 0.5f, 0.5f, 2},
      {gpPWRUPSoundPropAccessor, 5, "PWRUPSFX_SHELL_RED_BOUNCE_WALL", "SFXPWRUP_SHELL_GEN_Force_Field", 0.5f, 0.5f, 1},
      {gpPWRUPSoundPropAccessor, 40, "PWRUPSFX_BOMB_END", "SFXPWRUP_BOMB_END", 1.0f, 0.5f, 1},
      {gpWORLDSoundPropAccessor, 0, "WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP", "SFXFE_Toggle", 0.5f, 0.0f, 1},
      {gpWORLDSoundPropAccessor, 53, "NISSFX_HG_ATTITUDE_HOME_CHEST", "SFXCHAR_HG_Attitude_Home_Chest", 0.5f, 0.5f, 1},
      {gpSTADGENSoundPropAccessor, 22, "STADSFX_GEN_FIREWORKS_FLOOR", "SFXSTAD_GEN_Fireworks_Floor", 0.7f, 0.7f, 1},
      {gpSTADCONCRETESoundPropAccessor, 3, "PWRUPSFX_BOMB_HIT", "SFXPWRUP_BOMB_Hit_Concrete", 1.0f, 0.7f, 1},
  };
  for (const Row& r : rows) {
    const SoundProperties* p = r.table->GetSoundProperty(r.index);
    ASSERT_NE(p, nullptr) << r.type;
    EXPECT_STREQ(p->typeStr, r.type) << r.table->GetSoundPropTableName();
    EXPECT_STREQ(p->sonoraStr, r.sound) << r.type;
    EXPECT_FLOAT_EQ(p->fVolume, r.volume) << r.type;
    EXPECT_FLOAT_EQ(p->fVolReverb, r.reverb) << r.type;
    EXPECT_EQ(p->volumeGroup, r.group) << r.type;
    EXPECT_EQ(p->fDelay, 0.0f);
    EXPECT_EQ(p->priority, 0);
  }
}

TEST(SoundPropertyTables, OtherRowsCanBeInstalledAndTheCompiledOnesPutBack) {
  SoundPropAccessor* t = gpCROWDSoundPropAccessor;
  EXPECT_TRUE(t->IsUsingOrigTable());
  const SoundProperties* compiled = t->GetSoundPropTable();
  SoundProperties other[31] = {};
  other[0].typeStr = "CROWDSFX_GOAL_HOME";
  t->SetSoundPropTable(other);
  EXPECT_FALSE(t->IsUsingOrigTable());
  EXPECT_EQ(t->GetSoundProperty(0), &other[0]);
  t->ResetSoundPropTable();
  EXPECT_TRUE(t->IsUsingOrigTable());
  EXPECT_EQ(t->GetSoundPropTable(), compiled);
}

TEST(SoundPropertyTables, EveryRowPlaysASoundOfTheProjectButTwoTheTablesNameAsWritten) {
  std::set<u32> defines;
  for (u32 i = 0; i < GetNumSoundDefines(); ++i) defines.insert(tzStringLowerHash(BrevanneSoundDefines[i].name));
  std::set<std::string> missing;
  for (u32 t = 0; t < kNumSoundPropTables; ++t)
    for (u32 r = 0; r < gSoundPropAccessors[t]->GetNumSFX(); ++r) {
      const char* sound = gSoundPropAccessors[t]->GetSoundProperty(r)->sonoraStr;
      if (defines.count(tzStringLowerHash(sound)) == 0) missing.insert(sound);
    }
  EXPECT_EQ(missing, (std::set<std::string>{"SFXCHAR_DRUBBLE_CALL_Skelvin_High_01", "SFXCHAR_GEN_BackFlip"}));
}

}  // namespace
