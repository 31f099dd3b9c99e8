// Two small scenes of the cup flow.  The cup options scene sets the gameplay
// settings of a new cup, super cup or custom tournament before it starts, over
// the options screen's gameplay page, and moves forward (A, keeping the
// choices) or back (B, leaving the settings as they were) along the set-up.
// The super team scene is the reveal before the Gorath cup's extra final: once
// its slide has played, A opens the cup standings with an automatic save.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/scenelist.h"
#if TZ_RELEASE
#include "global/src/fe/buttoncomponent.h"
#endif

class OptionsGameplayMenuV2;

// The reveal's music in the release program.
constexpr const char* SUPER_TEAM_STINGER = "FE_Stinger_01";

class CupOptionsScene : public BaseSceneHandler {
public:
  CupOptionsScene(SceneList back, SceneList forward) : m_backScene(back), m_forwardScene(forward) {}
  ~CupOptionsScene() override;

  void Update(float dt) override;
  void SceneCreated() override;

  // The skill level the page may not offer (-1 for none): ROOKIE in a super
  // cup, LEGEND in a regular cup (the release program's only until Legend is
  // unlocked) and in the tournament until Legend is unlocked.
  int BarredSkillLevel() const;

  OptionsGameplayMenuV2* m_gameplayMenu = nullptr;
  SceneList m_backScene;
  SceneList m_forwardScene;
};

class SuperTeamScene : public BaseSceneHandler {
public:
  ~SuperTeamScene() override = default;

  void Update(float dt) override;
  void SceneCreated() override;

#if TZ_RELEASE
  ButtonComponent mButtons;
#endif
};
