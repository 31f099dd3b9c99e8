// The trophy room and the milestone trophy scene.  The trophy room is a
// three-entry menu: the cup trophies, the super cup trophies (both open the
// cup trophy scene) and the milestone trophies.  The milestone scene shows
// one of the five milestone trophies in its level's colour with the user's
// count and the count the next level needs; from the trophy room it turns
// through the five, and after a cup match it announces a level just reached
// (A goes on to the next cup screen).
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/buttoncomponent.h"
#include "global/src/fe/menulist.h"

class AsyncImage;
class TLComponentInstance;

// ---- constants -------------------------------------------------------------------

constexpr int SPOILS_MENU_ITEMS = 3;
constexpr int MILESTONE_BUFFER_LENGTH = 128;
constexpr const char* MILESTONE_TROPHY_TEXT_NAME = "CUP TITLE";
constexpr const char* MILESTONE_TROPHY_IMAGE_NAME = "TROPHY";
constexpr const char* MILESTONE_TOTAL_TEXT_NAME = "TOTALS";
constexpr const char* MILESTONE_STAT_TEXT_NAME = "THE TOTAL";
constexpr const char* MILESTONE_DESCRIPTION_TEXT_NAME = "THE TOTAL2";
constexpr const char* MILESTONE_CHANGE_SLIDE = "CHANGE";
constexpr tzColour TROPHY_BLACK_MILESTONE = {{0, 0, 0, 255}};

// A milestone trophy's row: the profile's counter, the bronze, silver and
// gold thresholds, the counter's name and the trophy's description.
struct MilestoneEntry {
  eTrophyType trophy;
  u16 UserInfo::*counter;
  u16 bronze;
  u16 silver;
  u16 gold;
  u32 nameId;
  u32 descriptionId;
};
extern const MilestoneEntry MILESTONE_TABLE[GAMEINFO_NUM_MILESTONES];
// The row of a milestone trophy; null for any other trophy.
const MilestoneEntry* FindMilestoneEntry(eTrophyType trophy);
// The picture of a milestone trophy at a level: "_bronze" and "_silver" added
// to its name, black and gold the name itself.  At most size characters.
void MilestonePictureName(eTrophyType trophy, eMilestoneColour level, char* buffer, int size);

// ---- the trophy room --------------------------------------------------------------

class SpoilsScene : public BaseSceneHandler {
public:
  enum eSpoils : s32 { SPOILS_CUP = 0, SPOILS_SUPER_CUP = 1, SPOILS_MILESTONE = 2 };

  SpoilsScene() = default;
  ~SpoilsScene() override = default;

  void Update(float dt) override;
  void SceneCreated() override;
  // The select operation of the three entries.
  static void ShowSpoils(eSpoils kind);

  MenuList<TLComponentInstance> mMenuItems;
};

// ---- the milestone trophy ---------------------------------------------------------

class MilestoneTrophyScene : public BaseSceneHandler {
public:
  MilestoneTrophyScene();
  ~MilestoneTrophyScene() override;

  // The trophy, the legend's state and whether the level was just reached;
  // called on the pushed handler before its package loads.
  void CreateTrophyScene(eTrophyType trophy, ButtonComponent::ButtonState buttons, bool isNew);
  void SceneCreated() override;
  void Update(float dt) override;

  eTrophyType mTrophy = INVALID_TROPHY;
  bool mCreated = false;
  bool mIsNew = false;
  unsigned short mTotalBuffer[MILESTONE_BUFFER_LENGTH] = {};
  unsigned short mStatBuffer[MILESTONE_BUFFER_LENGTH] = {};
  unsigned short mDescriptionBuffer[MILESTONE_BUFFER_LENGTH] = {};
  AsyncImage* mAsyncTrophy = nullptr;   // owned
  bool mDoBlockLoad = true;
  ButtonComponent::ButtonState mButtonState = ButtonComponent::BS_A_AND_B;
#if TZ_RELEASE
  ButtonComponent mButtons;
#endif

private:
  bool ActiveSlidePlaying() const;
  void Turn(int step);
};
