// The custom tournament's parameters: the format (league or knockout), the
// number of teams and, for a league, how many times each pair meets.  A
// builds the tournament's cup from the choice, makes the tournament the
// current mode and goes on to the tournament's options; B goes back to the
// main menu.  A knockout offers only 4 and 8 teams and no meetings row.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/menulist.h"
#if TZ_RELEASE
#include "global/src/fe/buttoncomponent.h"
#endif

class SlideMenuList;
class TLComponentInstance;

// ---- constants -------------------------------------------------------------------

constexpr int TOURN_PARAMS_ROWS = 3;
constexpr int TOURN_PARAMS_MIN_TEAMS = 3;
// The number-of-teams values a knockout may take, by item (3 to 8 teams).
constexpr bool TOURN_KNOCKOUT_TEAMS[6] = {false, true, false, false, false, true};

class TournSetParamsScene : public BaseSceneHandler {
public:
  TournSetParamsScene() = default;
  ~TournSetParamsScene() override;

  void Update(float dt) override;
  void SceneCreated() override;

  // The value list of a row over the chooser's slides "Slide1", ... (value
  // k - 1 on "Slide<k>"), item `initial` shown.
  void BuildSubMenuList(int index, TLComponentInstance* chooser, bool wrap, int initial);
  // The rows and lists as the format row's value says (at set-up and on
  // every change of the format).
  void ApplyMenuDefaults();
#if TZ_RELEASE
  // The values the scene opens with when the tournament's options go back to
  // it (applied when the scene is created).
  void SetInitialParams(bool isLeague, int numTeams, int numGames);
#endif

  MenuList<TLComponentInstance> mMenuItems;
  SlideMenuList* mSlideMenuLists[TOURN_PARAMS_ROWS] = {};
  bool m_isLeagueMode = true;
  int m_numTeams = TOURN_PARAMS_MIN_TEAMS;
  int m_numGames = 1;
#if TZ_RELEASE
  ButtonComponent mButtons;
  bool mHasInitialParams = false;
#endif

private:
  TLComponentInstance* Find(const char* name) const;
  static void MoveList(SlideMenuList* list, int item);
  void ReadChoice();
};
