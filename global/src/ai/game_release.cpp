// The release program's match object: the perfect pass's slow motion and the
// shared shot values of the chosen skill level.
#include "global/src/ai/ball.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/skilltweaks.h"
#include "global/src/ai/team.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "sdk/os/os.h"

// Starts the slow motion of a perfect pass and spreads the user's shot tuning over the skill
// tables. The two methods work apart: one sets the fixed-update clock's scale from the match's
// tuning table, the other writes to the teams and then to the shared g_sSkillTweaks.
void cGame::DoPerfectPassSlowDown() {
  if (g_pBall == nullptr || !g_pBall->mbIsPerfectPass || m_pGameTweaks == nullptr) return;
  FixedUpdateClock::mTimeScale = m_pGameTweaks->fPerfectPassSlowMo;
  GameEvents::Raise(GE_RECEIVE_PASS);
  Audio::gWorldSFX.Play(Audio::WORLDSFX_FILTER_START, 100.0f, -1.0f, true, 100.0f);
  Audio::FadeFilterToFullStrength();
}

void cGame::SetDifficulty(eDifficultyID home, eDifficultyID away) {
  const eDifficultyID sides[2] = {home, away};
  for (int side = 0; side < 2; ++side)
    if (sides[side] != DIFF_DEFAULT && g_pTeams[side] != nullptr) g_pTeams[side]->SetDifficulty(sides[side]);

  // The user's skill level sets how the keepers answer both sides' shots.
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  const s32 level = info != nullptr ? static_cast<s32>(info->GetSkillLevel()) : static_cast<s32>(PROFESSIONAL);
  eDifficultyID skill = DIFF_MEDIUM;
  // The two enums are matched by their offset from the first level, so they must run in step:
  // TRAINING + 1 gives DIFF_BRAINDEAD + 1. A level outside the range keeps DIFF_MEDIUM.
  if (level >= TRAINING && level <= LEGEND)
    skill = static_cast<eDifficultyID>(DIFF_BRAINDEAD + (level - TRAINING));
  else
    OSReport("cGame::SetDifficulty: skill level %d is not one of the five; the shots play as medium\n",
             static_cast<int>(level));
  SkillTweaks user;
  user.Init(skill, gbInterpolateDifficulty);
  // The copy comes after the teams' own difficulties, so these nine values have the last word in
  // each table; its other fields stay as they are.
  for (SkillTweaks& table : g_sSkillTweaks) {
    table.fShotValue1 = user.fShotValue1;
    table.fShotValue2 = user.fShotValue2;
    table.fShotValue3 = user.fShotValue3;
    table.fShotChance0 = user.fShotChance0;
    table.fShotChance1 = user.fShotChance1;
    table.fShotChance2 = user.fShotChance2;
    table.fShotChance3 = user.fShotChance3;
    table.fShotChance4 = user.fShotChance4;
    table.fSTSWindupTime = user.fSTSWindupTime;
  }
}
