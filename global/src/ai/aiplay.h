// A field player's current play: which play the root strategy chose for it,
// for how long, and the decision entity that runs it.  Each fixed step the
// team counts every field player's play down, asks its abort function
// whether to give up and, when there is no play, has the strategy choose one;
// when the field player needs a desire, its play's decision function queues
// candidates and the selected one is handed to the field player.
#pragma once

#include "engine/global/src/core/types.h"

class cDecisionEntity;
class cFielder;

// ---- enums -----------------------------------------------------------------------

// 1 + 12 x situation + 3 x role + style; 37 to 42 are game-state plays
// without scripts.
enum eAIPlay : s32 {
  AIPLAY_NULL = 0,
  AIPLAY_OFFENSE_STRIKER_AGGRESSIVE = 1,
  AIPLAY_OFFENSE_STRIKER_MODERATE = 2,
  AIPLAY_OFFENSE_STRIKER_PASSIVE = 3,
  AIPLAY_OFFENSE_WINGER_AGGRESSIVE = 4,
  AIPLAY_OFFENSE_WINGER_MODERATE = 5,
  AIPLAY_OFFENSE_WINGER_PASSIVE = 6,
  AIPLAY_OFFENSE_MIDFIELD_AGGRESSIVE = 7,
  AIPLAY_OFFENSE_MIDFIELD_MODERATE = 8,
  AIPLAY_OFFENSE_MIDFIELD_PASSIVE = 9,
  AIPLAY_OFFENSE_DEFENDER_AGGRESSIVE = 10,
  AIPLAY_OFFENSE_DEFENDER_MODERATE = 11,
  AIPLAY_OFFENSE_DEFENDER_PASSIVE = 12,
  AIPLAY_DEFENSE_STRIKER_AGGRESSIVE = 13,
  AIPLAY_DEFENSE_STRIKER_MODERATE = 14,
  AIPLAY_DEFENSE_STRIKER_PASSIVE = 15,
  AIPLAY_DEFENSE_WINGER_AGGRESSIVE = 16,
  AIPLAY_DEFENSE_WINGER_MODERATE = 17,
  AIPLAY_DEFENSE_WINGER_PASSIVE = 18,
  AIPLAY_DEFENSE_MIDFIELD_AGGRESSIVE = 19,
  AIPLAY_DEFENSE_MIDFIELD_MODERATE = 20,
  AIPLAY_DEFENSE_MIDFIELD_PASSIVE = 21,
  AIPLAY_DEFENSE_DEFENDER_AGGRESSIVE = 22,
  AIPLAY_DEFENSE_DEFENDER_MODERATE = 23,
  AIPLAY_DEFENSE_DEFENDER_PASSIVE = 24,
  AIPLAY_LOOSE_STRIKER_AGGRESSIVE = 25,
  AIPLAY_LOOSE_STRIKER_MODERATE = 26,
  AIPLAY_LOOSE_STRIKER_PASSIVE = 27,
  AIPLAY_LOOSE_WINGER_AGGRESSIVE = 28,
  AIPLAY_LOOSE_WINGER_MODERATE = 29,
  AIPLAY_LOOSE_WINGER_PASSIVE = 30,
  AIPLAY_LOOSE_MIDFIELD_AGGRESSIVE = 31,
  AIPLAY_LOOSE_MIDFIELD_MODERATE = 32,
  AIPLAY_LOOSE_MIDFIELD_PASSIVE = 33,
  AIPLAY_LOOSE_DEFENDER_AGGRESSIVE = 34,
  AIPLAY_LOOSE_DEFENDER_MODERATE = 35,
  AIPLAY_LOOSE_DEFENDER_PASSIVE = 36,
  AIPLAY_GSTATE_PREKICKOFF = 37,
  AIPLAY_GSTATE_BALLOUTOFPLAY = 38,
  AIPLAY_GSTATE_POSTREDCARD = 39,
  AIPLAY_GSTATE_POSTGOAL = 40,
  AIPLAY_GSTATE_ENDHALF = 41,
  AIPLAY_GSTATE_ENDGAME = 42,
  NUM_AIPLAYS = 43
};

// The play's enumeration name ("AIPLAY_LOOSE_MIDFIELD_MODERATE"); "Unknown"
// outside the table.
const char* GetAIPlayName(s32 play);

// ---- tunables --------------------------------------------------------------------

// The time a play lasts when the strategy asks for no duration of its own.
extern f32 g_fDefaultPlayDuration;  // 1.0 s

// ---- the play --------------------------------------------------------------------

class AIPlay {
public:
  AIPlay() = default;
#if TZ_RELEASE
  // The play of that fielder for that long, without its decision entity yet.
  AIPlay(cFielder* pFielder, eAIPlay ePlay, float fDuration)
      : meCurrentPlay(ePlay), mpFielder(pFielder), mfPlayDuration(fDuration) {}
  // Ends the play at once: no play, no decision entity, duration 0 (the
  // next update has the strategy choose again).
  void ClearPlay();
#endif
  // Once a step (the team's play update): counts the play down; when it has
  // run out or its abort function gives up, the strategy chooses a new one
  // (the old one stays when the strategy queues nothing).
  void Update(float dt);
  // The fielder needs a new desire and was granted the thought: the play's
  // decision function queues candidates and the selected one goes to the
  // fielder's InitDesire.  Without a play, or with a play that has no
  // decision function (the game-state plays), nothing.
  void CalculateNewDesire();

  eAIPlay meCurrentPlay = AIPLAY_NULL;
  cFielder* mpFielder = nullptr;
  f32 mfPlayDuration = -1.0f;
  cDecisionEntity* mpPlayDE = nullptr;
};
