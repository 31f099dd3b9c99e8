// The AI's skill tables.
#include "global/src/ai/skilltweaks.h"

#include <algorithm>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "sdk/os/os.h"

// Loads, blends, saves and exposes the AI's skill values for each side. BuildList links every
// listed key to the member that holds its value, and the other methods walk that list instead of
// naming members. Init either reads the chosen difficulty's file through ReadKeys or blends two
// temporary tables. SaveToFile writes the list back under the file name Init stored, so Init has
// to come first. File names and skill names are in the order of the difficulty numbers, which
// index them.
const char* const g_sDifficultyFileNames[NUM_DIFFS] = {
    "DifficultyBraindead.ini", "Difficulty0.ini",          "Difficulty1.ini",     "Difficulty2.ini",
    "Difficulty3.ini",         "DifficultySuperhuman.ini", "DifficultyHuman.ini",
};
const char* const g_sTeamSkillNames[NUM_DIFFS] = {
    "Braindead", "Rookie", "Professional", "Superstar", "Legend", "Superhuman", "Human",
};

// Init does not consult this itself; it goes by its interpolate argument.
bool gbInterpolateDifficulty = true;
eDifficultyID g_TeamDifficultyOverride[2] = {DIFF_EASY, DIFF_EASY};

// Built at program start, so the constructor allocates nothing and leaves the list to BuildList.
SkillTweaks g_sSkillTweaks[2];

namespace {

// A named value: the member, its key in the difficulty files, its menu label.
struct NamedSkill {
  // A pointer to member, not an address, so the one constant table serves every SkillTweaks
  // object.
  f32 SkillTweaks::*member;
  const char* key;
  const char* label;
};

// The row count has to match SKILL_NUM_NAMED_VALUES: a row too few would leave null pointers at
// the end for BuildList to follow. The keys must match the files' spelling, since a key that is
// not found reads as 0.5. The longest has 40 characters, within the 47 that SKILL_KEY_SIZE leaves
// beside the terminator.
const NamedSkill kNamedSkills[SKILL_NUM_NAMED_VALUES] = {
    {&SkillTweaks::Off_Avoidance, "Avoidance Effectiveness", "Avoidance"},
    {&SkillTweaks::Off_DekeChance, "Deke Chance", "Deke"},
    {&SkillTweaks::Off_GroundPassChance, "Ground Pass Chance", "GroundPass"},
    {&SkillTweaks::Off_VolleyPassChance, "Volley Pass Chance", "VolleyPass"},
    {&SkillTweaks::Off_ShootingChance, "Shooting Chance", "Shooting"},
    {&SkillTweaks::Off_ChipShotChance, "Chip Shot Chance", "ChipShot"},
    {&SkillTweaks::Off_CaptainS2SChance, "Captain ShootToScore Chance", "CaptainS2S"},
    {&SkillTweaks::Off_GroundOneTimerChance, "Ground OneTimer Chance", "Ground OneTimer"},
    {&SkillTweaks::Off_VolleyOneTimerChance, "Volley OneTimer Chance", "Volley OneTimer"},
    {&SkillTweaks::Off_OneTouchGroundPassChance, "OneTouch Ground Pass Chance", "OneTouch GroundPass"},
    {&SkillTweaks::Off_OneTouchVolleyPassChance, "OneTouch Volley Pass Chance", "OneTouch VolleyPass"},
    {&SkillTweaks::Off_CutAndBreakChance, "Cut And Break Chance", "CutAndBreak"},
    {&SkillTweaks::Off_TurboChance, "Turbo With Ball Chance", "Turbo With Ball"},
    {&SkillTweaks::Def_BlockPassChance, "Block Pass Chance", "Block Pass"},
    {&SkillTweaks::Def_BlockShotChance, "Block Shot Chance", "Block Shot"},
    {&SkillTweaks::Def_SlideAttackChance, "Slide Attack Chance", "Slide Attack"},
    {&SkillTweaks::Def_HeavyAttackChance, "Heavy Attack Chance", "Heavy Attack"},
    {&SkillTweaks::Def_VolleyPassDefendChance, "Defend VolleyPass Chance", "Defend VolleyPass"},
    {&SkillTweaks::Def_Marking, "Marking Effectiveness", "Marking"},
    {&SkillTweaks::Loose_HeavyAttackChance, "Loose Heavy Attack Chance", "Loose HeavyAttack"},
    {&SkillTweaks::Loose_ShotChance, "Loose Shot Chance", "Loose Shot"},
    {&SkillTweaks::Loose_GroundPassChance, "Loose Ground Pass Chance", "Loose GroundPass"},
    {&SkillTweaks::Loose_VolleyPassChance, "Loose Volley Pass Chance", "Loose VolleyPass"},
    {&SkillTweaks::Shoot_CaptainS2SFirstButtonChance, "Captain S2S Perfect First Button Chance",
     "S2S FirstButton Chance"},
    {&SkillTweaks::Shoot_CaptainS2SSecondButtonChance, "Captain S2S Perfect Second Button Chance",
     "S2S SecondButton Chance"},
    {&SkillTweaks::fShotValue1, "Shot Value 1", "Shot Value 1"},
    {&SkillTweaks::fShotValue2, "Shot Value 2", "Shot Value 2"},
    {&SkillTweaks::fShotValue3, "Shot Value 3", "Shot Value 3"},
    {&SkillTweaks::fShotChance0, "Shot Chance 0", "Shot Chance 0"},
    {&SkillTweaks::fShotChance1, "Shot Chance 1", "Shot Chance 1"},
    {&SkillTweaks::fShotChance2, "Shot Chance 2", "Shot Chance 2"},
    {&SkillTweaks::fShotChance3, "Shot Chance 3", "Shot Chance 3"},
    {&SkillTweaks::fShotChance4, "Shot Chance 4", "Shot Chance 4"},
    {&SkillTweaks::fSTSWindupTime, "STS Windup Time", "STS Windup Time"},
};

// The words of the usage chances' keys, "<situation> <power-up> Chance".
const char* const kSituationNames[SKILL_NUM_SITUATIONS] = {"Offensive", "Defensive", "Loose"};
// The order fixes where each chance lives in PowerupUsageChance. "Defensive RedShell Chance" is
// situation 1, type 1, and so index 1 * 9 + 1 = 10.
const char* const kPowerupNames[SKILL_NUM_POWERUP_TYPES] = {
    "GreenShell", "RedShell", "QuilloShell", "FreezeShell", "Banana", "Blastik", "Grindel", "Mushroom", "Star",
};

#if !TZ_RELEASE
// The developer menu's rows of each side: the two titles and one row per
// labelled value.
constexpr int kSkillTweakTitleRows = 2;
constexpr const char* kSkillTweakPath = "Game";
constexpr const char* kSkillTweakTitle = "Team Skillz";
constexpr const char* kSideNames[2] = {"Home", "Away"};
constexpr f32 kTeamSkillzDepth = 1.0f;   // a folder inside "Game"
constexpr f32 kSideSkillzDepth = 2.0f;   // a folder inside "Team Skillz"
#endif

}  // namespace

// The null list pointer tells BuildList that it still has work to do, and lets the destructor run
// on a table that was never filled.
SkillTweaks::SkillTweaks()
    : Off_Avoidance(0.0f),
      Off_DekeChance(0.0f),
      Off_GroundPassChance(0.0f),
      Off_VolleyPassChance(0.0f),
      Off_ShootingChance(0.0f),
      Off_ChipShotChance(0.0f),
      Off_CaptainS2SChance(0.0f),
      Off_GroundOneTimerChance(0.0f),
      Off_VolleyOneTimerChance(0.0f),
      Off_OneTouchGroundPassChance(0.0f),
      Off_OneTouchVolleyPassChance(0.0f),
      Off_CutAndBreakChance(0.0f),
      Off_TurboChance(0.0f),
      Def_BlockPassChance(0.0f),
      Def_BlockShotChance(0.0f),
      Def_SlideAttackChance(0.0f),
      Def_HeavyAttackChance(0.0f),
      Def_VolleyPassDefendChance(0.0f),
      Def_Marking(0.0f),
      Loose_HeavyAttackChance(0.0f),
      Loose_ShotChance(0.0f),
      Loose_GroundPassChance(0.0f),
      Loose_VolleyPassChance(0.0f),
      Shoot_CaptainS2SFirstButtonChance(0.0f),
      Shoot_CaptainS2SSecondButtonChance(0.0f),
      fShotValue1(0.0f),
      fShotValue2(0.0f),
      fShotValue3(0.0f),
      fShotChance0(0.0f),
      fShotChance1(0.0f),
      fShotChance2(0.0f),
      fShotChance3(0.0f),
      fShotChance4(0.0f),
      fSTSWindupTime(0.0f),
      PowerupUsageChance{},
      mszFileName{},
      mSkillTweaksList(nullptr),
      mbHookedUpToTweaker(false) {}

// Frees the list entries only; their value pointers refer to members of this object. The next
// pointer is read before its entry is deleted.
SkillTweaks::~SkillTweaks() {
  while (mSkillTweaksList != nullptr) {
    SkillTweak* next = mSkillTweaksList->next;
    delete mSkillTweaksList;
    mSkillTweaksList = next;
  }
}

// Safe to repeat, since an existing list is kept; each method that walks the list calls it or Init
// first. Entries hold addresses inside this object, so a list must not be shared with another
// table.
void SkillTweaks::BuildList() {
  if (mSkillTweaksList != nullptr) return;
  // Points at the link to fill next, so entries are appended in table order without a special case
  // for the first. Init relies on that order when it steps through three lists together.
  SkillTweak** tail = &mSkillTweaksList;
  auto append = [&tail](const char* key, const char* label, f32* value) {
    SkillTweak* entry = new SkillTweak();
    entry->next = nullptr;
    // The key is copied because the usage chances are formatted into one local buffer that the
    // next pass overwrites. The label is kept as a pointer, which suits the string literals it is
    // given.
    tzStrNCpy(entry->mNameInFile, key, SKILL_KEY_SIZE);
    entry->mNameInTweaker = label;
    entry->mpValue = value;
    *tail = entry;
    tail = &entry->next;
  };
  for (const NamedSkill& skill : kNamedSkills) append(skill.key, skill.label, &(this->*skill.member));
  char key[SKILL_KEY_SIZE];
  for (int situation = 0; situation < SKILL_NUM_SITUATIONS; ++situation) {
    for (int type = 0; type < SKILL_NUM_POWERUP_TYPES; ++type) {
      tzSNPrintf(key, sizeof(key), "%s %s Chance", kSituationNames[situation], kPowerupNames[type]);
      // The null label marks a value without a menu row; HookupTweakeables skips these.
      append(key, nullptr, &PowerupUsageChance[situation * SKILL_NUM_POWERUP_TYPES + type]);
    }
  }
}

void SkillTweaks::Init(eDifficultyID difficulty, bool interpolate) {
  // Checked before the difficulty is used as an index into the file names.
  if (difficulty < DIFF_BRAINDEAD || difficulty >= NUM_DIFFS) {
    OSReport("SkillTweaks: refused difficulty %d (0 to %d); reading the medium skill table\n",
             static_cast<int>(difficulty), NUM_DIFFS - 1);
    difficulty = DIFF_MEDIUM;
  }
  BuildList();
  // Stored before the branch below, so SaveToFile writes to the chosen difficulty's file even when
  // the values were blended and that file was not read.
  tzStrNCpy(mszFileName, g_sDifficultyFileNames[difficulty], TWEAKS_FILE_NAME_SIZE);

  if (interpolate && (difficulty == DIFF_MEDIUM || difficulty == DIFF_HARD)) {
    // Two temporary tables supply the end points. They are loaded with interpolate off, so the
    // nested calls go straight to their files and do not recurse further. Their lists are freed
    // when the block ends.
    SkillTweaks easy;
    SkillTweaks veryHard;
    easy.Init(DIFF_EASY, false);
    veryHard.Init(DIFF_VERYHARD, false);
    // With easy at 0.3 and very hard at 0.9, medium gets 0.3 + 0.6 / 3 = 0.5 and hard gets 0.7.
    const f32 t = static_cast<f32>(difficulty - DIFF_EASY) / static_cast<f32>(DIFF_VERYHARD - DIFF_EASY);
    const SkillTweak* low = easy.mSkillTweaksList;
    const SkillTweak* high = veryHard.mSkillTweaksList;
    // The three lists come from the same BuildList, so they have equal length and order. That is
    // why low and high advance without a check of their own.
    for (SkillTweak* entry = mSkillTweaksList; entry != nullptr; entry = entry->next) {
      *entry->mpValue = *low->mpValue + t * (*high->mpValue - *low->mpValue);
      low = low->next;
      high = high->next;
    }
    return;
  }

  Config store(ALLOCATE_HIGH);
  store.LoadFromFile(mszFileName);
  TweakReader reader(store);
  ReadKeys(reader);
}

void SkillTweaks::ReadKeys(TweakReader& reader) {
  // Lets a caller use ReadKeys on a table that has not been through Init; without a list the loop
  // would read nothing.
  BuildList();
  for (SkillTweak* entry = mSkillTweaksList; entry != nullptr; entry = entry->next) {
    *entry->mpValue = reader.Float(entry->mNameInFile, SKILL_DEFAULT_VALUE);
  }
#if TZ_RELEASE
  Off_Reaction = reader.Float(SKILL_REACTION_KEY, SKILL_DEFAULT_VALUE);
#endif
}

void SkillTweaks::SaveToFile() {
  BuildList();
  Config store(ALLOCATE_HIGH);
  // Writes named values and usage chances alike, each under the key it is read by.
  for (const SkillTweak* entry = mSkillTweaksList; entry != nullptr; entry = entry->next) {
    store.Set(entry->mNameInFile, *entry->mpValue);
  }
  store.ApplyToFile(mszFileName, mszFileName);
}

void SkillTweaks::HookupTweakeables(int side) {
#if TZ_RELEASE
  (void)side;
#else
  // Guards against registering the same rows twice.
  if (mbHookedUpToTweaker) return;
  // Refused before the flag is set, so a later call with a valid side can still register the
  // table. The side also indexes the two side names below.
  if (side != 0 && side != 1) {
    OSReport("SkillTweaks: refused to register the skill table of side %d with the developer menu\n", side);
    return;
  }
  // The rows are made from the list, so it has to exist even if Init has not yet run.
  BuildList();
  mbHookedUpToTweaker = true;

  // Registered while the program runs, so the rows and the formatted title are
  // copied into the tweaker's own store.
  Tweakable rows[kSkillTweakTitleRows + SKILL_NUM_NAMED_VALUES];
  char sideTitle[TWEAK_NAME_SIZE];
  tzSNPrintf(sideTitle, sizeof(sideTitle), "%s Skillz", kSideNames[side]);
  int count = 0;
  rows[count++] = Tweakable{TWEAK_Title, nullptr, kSkillTweakTitle, kTeamSkillzDepth, 0.0f, 0.0f, nullptr};
  rows[count++] = Tweakable{TWEAK_Title, nullptr, sideTitle, kSideSkillzDepth, 0.0f, 0.0f, nullptr};
  for (const SkillTweak* entry = mSkillTweaksList; entry != nullptr; entry = entry->next) {
    // Skipping the unlabelled usage chances keeps the count within rows, which has room for the
    // two titles and the 34 named values.
    if (entry->mNameInTweaker == nullptr) continue;
    // The row carries the address of the member itself, so the table has to outlive its menu
    // entry.
    rows[count++] = Tweakable{TWEAK_Float,      entry->mpValue,   entry->mNameInTweaker, SKILL_TWEAK_MIN,
                              SKILL_TWEAK_MAX, SKILL_TWEAK_STEP, nullptr};
  }
  TweakRegister(kSkillTweakPath, rows, count, /*runtime=*/true);
#endif
}

// Any side other than 0 gives the second table, so the index stays within the array.
SkillTweaks& SkillTweaks::GetSkillTweaks(int side) { return g_sSkillTweaks[side != 0 ? 1 : 0]; }
