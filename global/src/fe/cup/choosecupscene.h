// The choose-cup scene: one of the four cups (or, in its super form, of the
// four super cups) on show with its trophy, its description or lock message
// and its champion; left and right change cups, A starts the cup shown or
// asks whether to continue the one in progress, B goes back to the main menu.
// A new cup takes the profile's gameplay options (with the skill level the cup
// bars moved to the nearest allowed) and goes on to the cup options scene.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/db/gameinfo.h"
#if TZ_RELEASE
#include "global/src/fe/buttoncomponent.h"
#endif

class AsyncImage;
class FEScrollText;
class TLComponentInstance;

// ---- constants -------------------------------------------------------------------

constexpr int CHOOSE_CUP_BUFFER_LENGTH = 256;
constexpr int CHOOSE_CUP_NUM_CUPS = NUM_BATTLE_TROPHIES;
constexpr const char* CHOOSE_CUP_TROPHY_BUNDLE = "art/fe/TrophiesUI.res";
constexpr const char* CHOOSE_CUP_CHANGE_SLIDE = "CHANGE CUPS";
constexpr tzColour CHOOSE_CUP_BLACK = {{0, 0, 0, 255}};

// Each cup's description, by trophy type.
extern const u32 CUP_EXPLANATIONS[CHOOSE_CUP_NUM_CUPS];
// The picture of each trophy, by trophy type (the milestones' gold level).
extern const char* const TROPHY_TEXTURE_FILENAMES[NUM_TROPHIES];

// The start-new pop-up's answers: the hub of the cup in progress, or a new
// cup through the cup options (the release program asks first whether to
// overwrite the cup in progress).
void continueCup(bool superCup);
void startNewCup(bool superCup);
// A new cup's settings: the profile's gameplay options, with LEGEND moved to
// SUPERSTAR in a regular cup and ROOKIE to PROFESSIONAL in a super cup; then
// the cup options scene replaces the top scene.
void CopyNewCupSettingsAndGoOn(bool superCup);

// ---- the scene -------------------------------------------------------------------

class ChooseCupSceneV2 : public BaseSceneHandler {
public:
  explicit ChooseCupSceneV2(bool superCup);
  ~ChooseCupSceneV2() override;

  void Update(float dt) override;
  void SceneCreated() override;

  // Shows mCupToDisplay on the active slide: title, trophy, description or
  // lock, and the in-progress or champion panel.
  void DisplayCup();
  void SetCurrentChamp(eTeamID champ, bool cpuChamp, TLComponentInstance* panel);
  // A on an open cup: a new cup's options, or the start-new question.
  void Proceed();

  // Whether the cup may be played now.
  bool IsCupAvailable(eTrophyType cup) const;

  bool mIsSuperCup;
  AsyncImage* mCupImage = nullptr;
  eTrophyType mCupToDisplay;
  eTrophyType mMinCup;
  eTrophyType mMaxCup;
  bool mUpdateSlide = false;
  bool mIsFirstSlide = true;
  unsigned short mDescriptorBuffer[CHOOSE_CUP_BUFFER_LENGTH] = {};
  unsigned short mChampBuffer[CHOOSE_CUP_BUFFER_LENGTH] = {};
  FEScrollText* mTicker = nullptr;
#if TZ_RELEASE
  ButtonComponent mButtons;
#endif

private:
  bool ActiveSlidePlaying() const;
  void ChangeCup(int step, float dt);
};
