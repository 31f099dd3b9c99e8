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

// Each program's project: its defines (groups, then sounds), groups, sounds
// and tables.
#if TZ_RELEASE
constexpr u32 kProjectDefines = 1063, kProjectGroups = 46, kProjectSounds = 1017, kProjectTables = 107;
#else
// Defines are groups plus sounds in either build: 42 + 802 = 844 here, 46 + 1017 = 1063 in the
// release. A sound added to the project raises two of these numbers, and tests below use them as
// loop bounds as well as expected values.
constexpr u32 kProjectDefines = 844, kProjectGroups = 42, kProjectSounds = 802, kProjectTables = 100;
#endif

// Linear search by exact, case-sensitive table name. It returns nullptr when no accessor matches,
// so a caller that dereferences the result at once relies on the name being present.
const SoundPropAccessor* Table(const std::string& name) {
  for (u32 i = 0; i < kNumSoundPropTables; ++i)
    if (name == gSoundPropAccessors[i]->GetSoundPropTableName()) return gSoundPropAccessors[i];
  return nullptr;
}

// Compares names exactly, case included, and returns the first match. The miss value is all ones
// because 0 is a real ID: the first sound has it, and so does a group in the non-release build.
u32 DefineID(const std::string& name) {
  for (u32 i = 0; i < GetNumSoundDefines(); ++i)
    if (name == BrevanneSoundDefines[i].name) return BrevanneSoundDefines[i].ID;
  return 0xFFFFFFFFu;
}

// Reads the whole file as raw bytes; binary mode keeps the platform from translating line ends. A
// file that cannot be opened gives an empty string, which callers catch by checking the size
// before they read fields.
std::string DiscFile(const char* path) {
  std::ifstream in(std::string(MD_DISC_DIR) + "/" + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a big-endian 32-bit value, so bytes 00 00 03 22 give 802. Each char passes through u8
// first, because a signed char of 0x80 or more would spread its sign bit over the upper bytes. The
// index is not range-checked: at + 3 must lie inside the string.
u32 U32(const std::string& s, std::size_t at) {
  return u32(u8(s[at])) << 24 | u32(u8(s[at + 1])) << 16 | u32(u8(s[at + 2])) << 8 | u8(s[at + 3]);
}
// The 16-bit counterpart, with the same byte order and the same need for the u8 casts; at + 1 must
// lie inside the string.
u16 U16(const std::string& s, std::size_t at) { return u16(u8(s[at]) << 8 | u8(s[at + 1])); }

TEST(SoundDefines, TheTableHoldsTheGroupsThenTheSoundsUnderDistinctHashes) {
  ASSERT_EQ(GetNumSoundDefines(), kProjectDefines);
  std::set<u32> hashes;
  for (u32 i = 0; i < GetNumSoundDefines(); ++i) {
    // insert().second is false when the hash is already in the set, so this fails on two names
    // that collide, including two that differ only in case.
    EXPECT_TRUE(hashes.insert(tzStringLowerHash(BrevanneSoundDefines[i].name)).second) << BrevanneSoundDefines[i].name;
    EXPECT_EQ(BrevanneSoundDefines[i].reserved, 0u);
    // Sounds are numbered from 0 in table order, after the groups: in the release, row 46 has ID 0
    // and row 1062 has ID 1016. Group rows carry IDs of their own, so a group and a sound may
    // share a number and only the name tells them apart.
    if (i >= kProjectGroups) {
      EXPECT_EQ(BrevanneSoundDefines[i].ID, i - kProjectGroups) << BrevanneSoundDefines[i].name;
    }
  }
#if TZ_RELEASE
  // The super team's set is the mystery captain's; the release sounds follow
  // the shared ones.
  EXPECT_EQ(DefineID("GRPChar_Super_SFX"), 0xFFFFFFFFu);
  // With 46 groups the last row index is 45, so an ID of 46 shows that release group IDs are not
  // row indices and cannot be used as such.
  EXPECT_EQ(DefineID("GRPChar_Derivev_SFX"), 46u);
  // Pins one sound's number; the ID rule above places it at row 46 + 798 = 844 of the table.
  EXPECT_EQ(DefineID("SFXCHAR_SUPER_Leg_Right"), 798u);
  EXPECT_NE(DefineID("SFXBALL_Post_Metal"), 0xFFFFFFFFu);
  EXPECT_NE(DefineID("SFXFE_TZG_Logo_13"), 0xFFFFFFFFu);
  const std::pair<const char*, u32> groups[] = {{"GRPFE_Main_SFX", 30},   {"GRPChar_Vantor_SFX", 20},
                                                {"GRPFE_Button_SFX", 42}, {"GRPStad_Metal_SFX", 1},
                                                {"GRPFE_Char_SFX", 41},   {"GRPHUD_In_Game_FE_SFX", 28}};
#else
  // The two ends of the sound range: ID 0 is row 42, the first after the groups, and ID 801 is row
  // 843, the last of the table.
  EXPECT_EQ(DefineID("SFXCHAR_SUPER_EFFORTS_Attack_01"), 0u);
  EXPECT_EQ(DefineID("SFXFE_Accept_Cln"), 801u);
  EXPECT_EQ(DefineID("SFXCROWD_GEN_Goal_Home"), 557u);
  const std::pair<const char*, u32> groups[] = {{"GRPFE_Main_SFX", 30},   {"GRPChar_Vantor_SFX", 20},
                                                {"GRPChar_Super_SFX", 0}, {"GRPStad_Metal_SFX", 1},
                                                {"GRPFE_Char_SFX", 41},   {"GRPHUD_In_Game_FE_SFX", 28}};
#endif
  // A name that is absent shows up here as 4294967295 against the expected ID, with the name
  // printed beside it.
  for (const auto& [name, id] : groups) EXPECT_EQ(DefineID(name), id) << name;
}

TEST(SoundDefines, TheGroupTableHasItsRowsInOrderAndAnEmptyEndRow) {
  // The bound has to be right before any row is read, hence the assertion: the loops below index
  // the table with it.
  ASSERT_EQ(kBrevanneNumSoundGroups, static_cast<s32>(kProjectGroups));
#if TZ_RELEASE
  // This order is the group table's own and does not follow the define IDs: GRPFE_Main_SFX is row
  // 0 here but has define ID 30. Spelling can differ as well, as in VANTOR at row 24 against
  // Vantor in the defines.
  const char* const order[46] = {
      "GRPFE_Main_SFX", "GRPFE_Char_SFX", "GRPFE_Button_SFX", "GRPFE_Char_Kalvoro_SFX", "GRPFE_Char_TZG_SFX",
      "GRPCrowd_Gen_SFX", "GRPStad_Gen_SFX", "GRPStad_Palace_SFX", "GRPStad_Pipeline_SFX", "GRPStad_Underground_SFX",
      "GRPStad_Ruvva_SFX", "GRPStad_Pokko_SFX", "GRPStad_Super_SFX", "GRPStad_Derivev_SFX", "GRPStad_Grass_SFX",
      "GRPStad_Metal_SFX", "GRPStad_Concrete_SFX", "GRPStad_Rubber_SFX", "GRPStad_Wood_SFX", "GRPChar_Gen_SFX",
      "GRPChar_Gurnik_SFX", "GRPChar_Fennet_SFX", "GRPChar_HG_SFX", "GRPChar_Belmo_SFX", "GRPChar_VANTOR_SFX",
      "GRPChar_Querra_SFX", "GRPChar_Skelvin_SFX", "GRPChar_Grumbo_SFX", "GRPChar_Pokko_SFX", "GRPChar_Derivev_SFX",
      "GRPChar_Snouta_SFX", "GRPChar_Drubble_SFX", "GRPChar_Nibbet_SFX", "GRPChar_Cln_SFX", "GRPChar_Gorath_SFX",
      "GRPPower_Up_Gen_SFX", "GRPPower_Up_Bana_SFX", "GRPPower_Up_Bomb_SFX", "GRPPower_Up_Mush_SFX",
      "GRPPower_Up_Shell_Freeze_SFX", "GRPPower_Up_Shell_Green_SFX", "GRPPower_Up_Shell_Red_SFX",
      "GRPPower_Up_Shell_Quillo_SFX", "GRPPower_Up_Star_SFX", "GRPPower_Up_Grindel_SFX", "GRPHUD_In_Game_FE_SFX"};
  for (s32 g = 0; g < 46; ++g) EXPECT_STREQ(brevanneAudioGroups[g].szGroupName, order[g]) << g;
  // The bound is inclusive, so the end row at index 46 is checked too.
  for (s32 g = 0; g <= 46; ++g) EXPECT_EQ(brevanneAudioGroups[g].loadType, SND_GROUP_LOAD_NOT_LOADED);
#else
  EXPECT_STREQ(brevanneAudioGroups[0].szGroupName, "GRPFE_Main_SFX");
  EXPECT_STREQ(brevanneAudioGroups[20].szGroupName, "GRPChar_VANTOR_SFX");
  EXPECT_STREQ(brevanneAudioGroups[41].szGroupName, "GRPHUD_In_Game_FE_SFX");
#endif
  // The table has one row more than its count. That extra row has an empty name, which lets a walk
  // over the rows stop without knowing the count.
  EXPECT_STREQ(brevanneAudioGroups[kProjectGroups].szGroupName, "");
  for (s32 g = 0; g <= static_cast<s32>(kProjectGroups); ++g) {
    // These are the values of a row with no group loaded. The end row must carry them as well, so
    // the loop runs one past the last named row.
    EXPECT_EQ(brevanneAudioGroups[g].groupID, 0xFFFF);
    EXPECT_EQ(brevanneAudioGroups[g].stackEnum, -1);
    EXPECT_EQ(brevanneAudioGroups[g].uLoadOrder, -1);
    // Every row's name is a define, matched without regard to case.
    if (g < static_cast<s32>(kProjectGroups)) {
      // DefineID compares case and would miss GRPChar_VANTOR_SFX, whose define is
      // GRPChar_Vantor_SFX. Comparing lower-case hashes finds it. Only the first kProjectGroups
      // defines are searched, so a sound's name cannot satisfy a group row.
      bool found = false;
      for (u32 i = 0; i < kProjectGroups; ++i)
        found |= tzStringLowerHash(BrevanneSoundDefines[i].name) == tzStringLowerHash(brevanneAudioGroups[g].szGroupName);
      EXPECT_TRUE(found) << brevanneAudioGroups[g].szGroupName;
    }
  }
}

TEST(SoundDefines, TheDiscsProjectHoldsEveryDefineUnderItsID) {
  const std::string pool = DiscFile("audio/data/brevanne.pool");
  const std::string proj = DiscFile("audio/data/brevanne.proj");
  // Guards the header reads below: a missing file arrives as an empty string, and indexing that at
  // 8 would run past its end.
  ASSERT_GE(pool.size(), 16u);
  ASSERT_GE(proj.size(), 16u);
  // The pool keeps its sound count at byte 8. It is asserted because the next loop takes its bound
  // from the constant and not from the file.
  ASSERT_EQ(U32(pool, 8), kProjectSounds);
  // Records are 16 bytes long and start at byte 16, each opening with its 16-bit ID; sound 3, for
  // example, is read at byte 64. IDs must run without gaps from 0, the same numbering the define
  // table gives its sounds.
  for (u32 i = 0; i < kProjectSounds; ++i) EXPECT_EQ(U16(pool, 16 + 16 * i), i);
  std::map<u16, u32> groupSounds;
  std::set<u16> listed;
  for (u32 g = 0; g < U32(proj, 8); ++g) {
    // Group rows are also 16 bytes long after a 16-byte header: the ID at +0, the sound count at
    // +4 and the position of the ID list at +8. For row 2 these are bytes 48, 52 and 56.
    const std::size_t e = 16 + 16 * g;
    const u32 count = U32(proj, e + 4), offset = U32(proj, e + 8);
    groupSounds[U16(proj, e)] = count;
    // The list holds two bytes per sound, and its offset counts from the start of the file. A
    // failed insert means that the sound was already listed, in this group or in an earlier one.
    for (u32 k = 0; k < count; ++k) EXPECT_TRUE(listed.insert(U16(proj, offset + 2 * k)).second);
  }
  // No ID was listed twice, so a set of exactly kProjectSounds entries also shows that none was
  // left out.
  EXPECT_EQ(listed.size(), kProjectSounds) << "every sound is in exactly one group";
  // The project stores group IDs in 16 bits, so the define's 32-bit ID is narrowed to serve as the
  // key.
  for (u32 i = 0; i < kProjectGroups; ++i) EXPECT_EQ(groupSounds.count(u16(BrevanneSoundDefines[i].ID)), 1u) << i;
  // A group may exist without sounds, so 0 is a valid count here. at() throws when the group is
  // absent, whereas operator[] would insert a 0 and let the check pass.
  EXPECT_EQ(groupSounds.at(u16(DefineID("GRPStad_Palace_SFX"))), 0u);
  EXPECT_GT(groupSounds.at(u16(DefineID("GRPChar_Vantor_SFX"))), 30u);
}

// ---- the property tables ---------------------------------------------------------------------

TEST(SoundPropertyTables, EachTableHasItsRowsAndFileName) {
  ASSERT_EQ(kNumSoundPropTables, kProjectTables);
  const std::pair<const char*, u32> rows[] = {{"VANTOR", 65},      {"BELMO", 63},   {"SUPER", 65},  {"NIBBET", 71},
                                              {"CLANGOS", 71},     {"GORATH", 45},  {"GORATHGRASS", 18},
                                              {"GORATHWOOD", 18},  {"GURNIK", 59},  {"GURNIKMETAL", 17},
                                              {"VANTORGRASS", 17}, {"CROWD", 31},   {"PWRUP", 47},  {"WORLD", 54},
                                              {"STADGEN", 26},     {"STADWOOD", 6}, {"STADPIPE", 1}};
  for (const auto& [name, count] : rows) {
    const SoundPropAccessor* t = Table(name);
    // Asserted, since the lines below call through the pointer.
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->GetNumSFX(), count) << name;
    // Valid indices run from 0 to count - 1, and the first one past them must give nullptr: VANTOR
    // with 65 rows answers for 64 and refuses 65.
    EXPECT_EQ(t->GetSoundProperty(count), nullptr) << name;
    EXPECT_NE(t->GetSoundProperty(count - 1), nullptr) << name;
  }
  // The file name is data of its own and cannot be built from the table name: VANTOR gains "gen",
  // VANTORGRASS does not, and PWRUP becomes "powerup".
  EXPECT_STREQ(Table("VANTOR")->GetHTMLFileName(), "vantorgensoundproperties.htm");
  EXPECT_STREQ(Table("HG")->GetHTMLFileName(), "hggensoundproperties.htm");
  EXPECT_STREQ(Table("VANTORGRASS")->GetHTMLFileName(), "vantorgrasssoundproperties.htm");
  EXPECT_STREQ(Table("PWRUP")->GetHTMLFileName(), "powerupsoundproperties.htm");
  // STADPIPE has a single row, so index 1 is already past the end. The call goes through the
  // table's own global pointer instead of the lookup by name.
  EXPECT_EQ(gpSTADPIPESoundPropAccessor->GetSoundProperty(1), nullptr);
}

#if TZ_RELEASE
TEST(SoundPropertyTables, TheReleaseTablesHoldTheRobotKeeperAndTheStadiumsPosts) {
  struct Own {
    const SoundPropAccessor* table;
    const char* name;
    const char* file;
    u32 rows;
  };
  const Own own[] = {
      {gpGURNIKROBOTSoundPropAccessor, "GURNIKROBOT", "gurnikrobotsoundproperties.htm", 46},
      {gpSTADPALACESoundPropAccessor, "STADPALACE", "stadpalacesoundproperties.htm", 1},
      {gpSTADRUVVASoundPropAccessor, "STADRUVVA", "stadruvvasoundproperties.htm", 1},
      {gpSTADUNDERSoundPropAccessor, "STADUNDER", "stadundersoundproperties.htm", 1},
      {gpSTADCRATERSoundPropAccessor, "STADCRATER", "stadcratersoundproperties.htm", 1},
      {gpSTADGORATHSoundPropAccessor, "STADGORATH", "stadgorathsoundproperties.htm", 1},
      {gpSTADBATTLESoundPropAccessor, "STADBATTLE", "stadbattlesoundproperties.htm", 1},
  };
  // Tables are reached through their global pointers here, so comparing the name also proves that
  // each pointer leads to the right table.
  for (const Own& t : own) {
    EXPECT_STREQ(t.table->GetSoundPropTableName(), t.name);
    EXPECT_STREQ(t.table->GetHTMLFileName(), t.file) << t.name;
    EXPECT_EQ(t.table->GetNumSFX(), t.rows) << t.name;
    EXPECT_EQ(t.table->GetSoundProperty(t.rows), nullptr) << t.name;
    // Holds only while no replacement rows are installed; a test that installs some has to put the
    // compiled ones back.
    EXPECT_TRUE(t.table->IsUsingOrigTable()) << t.name;
  }
  // Row 45 is the last of the 46.
  const SoundProperties* servo = gpGURNIKROBOTSoundPropAccessor->GetSoundProperty(45);
  ASSERT_NE(servo, nullptr);
  EXPECT_STREQ(servo->typeStr, "CHARSFX_SUPER_RIGHT_LEG_SERVO");
  EXPECT_STREQ(servo->sonoraStr, "SFXCHAR_SUPER_Leg_Right");
  EXPECT_FLOAT_EQ(servo->fVolume, 0.3f);
  EXPECT_EQ(servo->volumeGroup, 1);
  // Efforts and calls in the voices' group, movement in the effects'.
  for (u32 r = 0; r < 46; ++r) {
    const SoundProperties* p = gpGURNIKROBOTSoundPropAccessor->GetSoundProperty(r);
    const std::string type = p->typeStr;
    // The group follows from the type's text: CHARSFX_EFFORTS_PAIN_05 contains EFFORTS and expects
    // 4, while CHARSFX_SUPER_RIGHT_LEG_SERVO contains neither word and expects 1.
    const bool voice = type.find("EFFORTS") != std::string::npos || type.find("CALL") != std::string::npos;
    EXPECT_EQ(p->volumeGroup, voice ? 4 : 1) << type;
    EXPECT_FLOAT_EQ(p->fVolReverb, 0.5f) << type;
  }
  EXPECT_STREQ(gpGURNIKROBOTSoundPropAccessor->GetSoundProperty(0)->sonoraStr, "SFXCHAR_SUPER_Walk_01");
  EXPECT_STREQ(gpGURNIKROBOTSoundPropAccessor->GetSoundProperty(30)->typeStr, "CHARSFX_EFFORTS_PAIN_05");
  const std::pair<const SoundPropAccessor*, const char*> posts[] = {
      {gpSTADPALACESoundPropAccessor, "SFXBALL_Post_Concrete"}, {gpSTADUNDERSoundPropAccessor, "SFXBALL_Post_Concrete"},
      {gpSTADRUVVASoundPropAccessor, "SFXBALL_Post_Metal"},     {gpSTADCRATERSoundPropAccessor, "SFXBALL_Post_Metal"},
      {gpSTADGORATHSoundPropAccessor, "SFXBALL_Post_Metal"},    {gpSTADBATTLESoundPropAccessor, "SFXBALL_Post_Metal"}};
  // Each of these tables has one row, so index 0 is the whole table. The tables differ only in the
  // post's sound: concrete for two stadiums, metal for four.
  for (const auto& [table, sound] : posts) {
    const SoundProperties* p = table->GetSoundProperty(0);
    EXPECT_STREQ(p->typeStr, "STADSFX_BALL_HITS_POST");
    EXPECT_STREQ(p->sonoraStr, sound) << table->GetSoundPropTableName();
    EXPECT_FLOAT_EQ(p->fVolume, 0.8f);
    EXPECT_FLOAT_EQ(p->fVolReverb, 0.5f);
  }
}
#endif

TEST(SoundPropertyTables, RowsCarryTheirSoundsAndValues) {
  struct Row {
    const SoundPropAccessor* table;
    u32 index;
    const char* type;
    const char* sound;
    f32 volume, reverb;
    s32 group;
  };
  // A sample across the kinds of table, with rows whose values stand out. FENNET's PAIN_03 plays
  // Pain_04, so a sound's number need not match its type's. Names are compared only as text here:
  // SFXCHAR_GEN_BackFlip is expected although the project has no such sound.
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
    // An index past the table's end gives nullptr, and the reads below would dereference it.
    ASSERT_NE(p, nullptr) << r.type;
    EXPECT_STREQ(p->typeStr, r.type) << r.table->GetSoundPropTableName();
    EXPECT_STREQ(p->sonoraStr, r.sound) << r.type;
    EXPECT_FLOAT_EQ(p->fVolume, r.volume) << r.type;
    EXPECT_FLOAT_EQ(p->fVolReverb, r.reverb) << r.type;
    EXPECT_EQ(p->volumeGroup, r.group) << r.type;
    // Exact comparison is fine for a delay of zero, which is stored without rounding; the volumes
    // above, such as 0.3, need the tolerant form.
    EXPECT_EQ(p->fDelay, 0.0f);
    EXPECT_EQ(p->priority, 0);
  }
}

TEST(SoundPropertyTables, OtherRowsCanBeInstalledAndTheCompiledOnesPutBack) {
  // This accessor is global and shared with the other tests, so the compiled rows have to be back
  // in place before the test ends.
  SoundPropAccessor* t = gpCROWDSoundPropAccessor;
  EXPECT_TRUE(t->IsUsingOrigTable());
  const SoundProperties* compiled = t->GetSoundPropTable();
  // SetSoundPropTable takes no row count, so the array is given CROWD's own 31 rows to stay within
  // the count the accessor reports. Rows that are not filled in have null strings.
  SoundProperties other[31] = {};
  other[0].typeStr = "CROWDSFX_GOAL_HOME";
  t->SetSoundPropTable(other);
  EXPECT_FALSE(t->IsUsingOrigTable());
  // Comparing addresses shows that the accessor points at the caller's rows and does not copy
  // them, so the rows must outlive their installation.
  EXPECT_EQ(t->GetSoundProperty(0), &other[0]);
  // Must run before the local array goes out of scope, or the accessor would keep a dangling
  // pointer. The checks above do not abort the test, so this line is reached even when one of them
  // fails.
  t->ResetSoundPropTable();
  EXPECT_TRUE(t->IsUsingOrigTable());
  EXPECT_EQ(t->GetSoundPropTable(), compiled);
}

TEST(SoundPropertyTables, EveryRowPlaysASoundOfTheProjectButTwoTheTablesNameAsWritten) {
  std::set<u32> defines;
  // Lower-case hashes let a row's sound name match its define whatever the case of either.
  for (u32 i = 0; i < GetNumSoundDefines(); ++i) defines.insert(tzStringLowerHash(BrevanneSoundDefines[i].name));
  std::set<std::string> missing;
  for (u32 t = 0; t < kNumSoundPropTables; ++t)
    for (u32 r = 0; r < gSoundPropAccessors[t]->GetNumSFX(); ++r) {
      const char* sound = gSoundPropAccessors[t]->GetSoundProperty(r)->sonoraStr;
      // A set keeps each missing name once, however many rows use it.
      if (defines.count(tzStringLowerHash(sound)) == 0) missing.insert(sound);
    }
  // Compared as a whole, so the test fails both when another name goes missing and when one of
  // these two gains a define.
  EXPECT_EQ(missing, (std::set<std::string>{"SFXCHAR_DRUBBLE_CALL_Skelvin_High_01", "SFXCHAR_GEN_BackFlip"}));
}

}  // namespace
