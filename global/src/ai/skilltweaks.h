// The AI's skill tables: one per side, read from the file of the side's
// difficulty whenever its team is created or its difficulty changes.  The
// values are chances and weights (normally 0 to 1) of the AI's offensive,
// defensive and loose-ball decisions, of its super shots and of the keeper-miss
// curve of its shots, and the chance of using each power-up in each situation.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/tweaksbase.h"
#include "global/src/db/difficulty.h"

// ---- constants -------------------------------------------------------------------

// The named skill values and the power-up usage chances.
constexpr int SKILL_NUM_NAMED_VALUES = 34;
// The release program's reaction share, read beside the named values.
constexpr const char* SKILL_REACTION_KEY = "Reaction Share";
constexpr int SKILL_NUM_SITUATIONS = 3;      // offence, defence, loose ball
constexpr int SKILL_NUM_POWERUP_TYPES = 9;   // green shell to star
constexpr int SKILL_NUM_USAGE_CHANCES = SKILL_NUM_SITUATIONS * SKILL_NUM_POWERUP_TYPES;
constexpr int SKILL_NUM_VALUES = SKILL_NUM_NAMED_VALUES + SKILL_NUM_USAGE_CHANCES;
// A key of a difficulty file, the terminator included.
constexpr u32 SKILL_KEY_SIZE = 48;
// A value a difficulty file lacks.
constexpr f32 SKILL_DEFAULT_VALUE = 0.5f;

// The developer menu's rows for a side's skill values.
constexpr f32 SKILL_TWEAK_MIN = 0.0f;
constexpr f32 SKILL_TWEAK_MAX = 1.0f;
constexpr f32 SKILL_TWEAK_STEP = 0.05f;

// ---- globals -------------------------------------------------------------------------

// The file and the developer menu's name of each difficulty.
extern const char* const g_sDifficultyFileNames[NUM_DIFFS];
extern const char* const g_sTeamSkillNames[NUM_DIFFS];

// Medium and hard skill tables lie a third and two thirds of the way from the
// easy to the very-hard values instead of being read from their own files.
extern bool gbInterpolateDifficulty;
// The difficulty last given to each side (also the developer menu's choice).
extern eDifficultyID g_TeamDifficultyOverride[2];

// ---- the table ----------------------------------------------------------------------

// One value of a skill table: its key, its menu label (none for the usage
// chances) and where it lives.
struct SkillTweak {
  SkillTweak* next;
  char mNameInFile[SKILL_KEY_SIZE];
  const char* mNameInTweaker;
  f32* mpValue;
};

class SkillTweaks {
public:
  // Every value 0 until the first Init.
  SkillTweaks();
  virtual ~SkillTweaks();
  SkillTweaks(const SkillTweaks&) = delete;
  SkillTweaks& operator=(const SkillTweaks&) = delete;

  // Chooses the difficulty's file and fills every value: with interpolate,
  // medium and hard are made from the easy and very-hard files (their own
  // files are not read); otherwise the file is read, 0.5 for what it lacks.
  // A difficulty outside 0 to 6 is refused with a report and read as medium.
  virtual void Init(eDifficultyID difficulty, bool interpolate);
  // Every value under its key from reader, 0.5 for a missing one.
  void ReadKeys(TweakReader& reader);
  // Writes the values back into the difficulty file in use, keeping its layout.
  void SaveToFile();
  // Development program: the first call registers the values with the
  // developer menu under "Game", "Team Skillz", "Home Skillz" or "Away
  // Skillz"; later calls do nothing.  The release program has no menu.
  void HookupTweakeables(int side);

  // The skill table of a side (0 home, 1 away).
  static SkillTweaks& GetSkillTweaks(int side);

  // offence
  f32 Off_Avoidance;
  f32 Off_DekeChance;
  f32 Off_GroundPassChance;
  f32 Off_VolleyPassChance;
  f32 Off_ShootingChance;
  f32 Off_ChipShotChance;
  f32 Off_CaptainS2SChance;
  f32 Off_GroundOneTimerChance;
  f32 Off_VolleyOneTimerChance;
  f32 Off_OneTouchGroundPassChance;
  f32 Off_OneTouchVolleyPassChance;
  f32 Off_CutAndBreakChance;
  f32 Off_TurboChance;
#if TZ_RELEASE
  // The side's reaction share (0 slow to 1 at once), read under
  // SKILL_REACTION_KEY.
  f32 Off_Reaction = 0.0f;
#endif
  // defence
  f32 Def_BlockPassChance;
  f32 Def_BlockShotChance;
  f32 Def_SlideAttackChance;
  f32 Def_HeavyAttackChance;
  f32 Def_VolleyPassDefendChance;
  f32 Def_Marking;
  // loose ball
  f32 Loose_HeavyAttackChance;
  f32 Loose_ShotChance;
  f32 Loose_GroundPassChance;
  f32 Loose_VolleyPassChance;
  // the captain's super shot: chances of a perfect first and second press
  f32 Shoot_CaptainS2SFirstButtonChance;
  f32 Shoot_CaptainS2SSecondButtonChance;
  // the keeper-miss curve of this side's shots: breakpoints of the shot value
  // (0 to 1) and the miss chance in percent at 0, at each breakpoint and at 1
  f32 fShotValue1;
  f32 fShotValue2;
  f32 fShotValue3;
  f32 fShotChance0;
  f32 fShotChance1;
  f32 fShotChance2;
  f32 fShotChance3;
  f32 fShotChance4;
  // seconds a super shot winds up beyond a regular shot
  f32 fSTSWindupTime;

  // The chance of using each power-up in each situation: index = situation x 9
  // + power-up type.
  f32 PowerupUsageChance[SKILL_NUM_USAGE_CHANCES];

  char mszFileName[TWEAKS_FILE_NAME_SIZE];
  // The values in order: the named ones, then the usage chances.  Made on
  // first use (the two program-wide tables are built before the heaps exist).
  SkillTweak* mSkillTweaksList;
  bool mbHookedUpToTweaker;

private:
  // Makes the list of values when there is none.
  void BuildList();
};

// The two sides' skill tables (index = the team's side).
extern SkillTweaks g_sSkillTweaks[2];
