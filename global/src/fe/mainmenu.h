// The main menu: the game's seven modes in a vertical list over the lead
// character's backdrop, a scrolling description of the highlighted mode and
// the button legend.  Accepting a mode clears the scene stack and pushes the
// mode's first scene (two of them may ask a question first).
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/buttoncomponent.h"
#include "global/src/fe/menulist.h"

class FEScrollText;
class TLComponentInstance;
class BackgroundScene;

// The modes, in list order.
constexpr int MAIN_MENU_NUM_ITEMS = 7;

class SHMainMenu : public BaseSceneHandler {
public:
  SHMainMenu();
  // Frees the description line and stops the tracked world sounds.
  ~SHMainMenu() override;

  void SceneCreated() override;
  void Update(float dt) override;

  // Highlights and unhighlights one item.
  void OpenItem(TLComponentInstance* item);
  void CloseItem(TLComponentInstance* item);

  // The modes' select callbacks (their argument is not read) and the two
  // answers of the started tournament's question.
  static void onSelectFriendly(TLComponentInstance*);
  static void onSelectCup(TLComponentInstance*);
  static void onSelectSuperCup(TLComponentInstance*);
  static void onSelectTournament(TLComponentInstance*);
  static void onSelect101(TLComponentInstance*);
  static void onSelectTrophies(TLComponentInstance*);
  static void onSelectOptions(TLComponentInstance*);
  static void continueTourn();
  static void newTourn();
#if TZ_RELEASE
  // The started tournament's "start a new one": a second question, whose
  // "yes" is newTourn and whose "no" keeps the old one.
  static void confirmNewTourn();
#endif

  // The items' component names, description ids and select callbacks.
  static const char* const kItemNames[MAIN_MENU_NUM_ITEMS];
  static const char* const kItemDescriptions[MAIN_MENU_NUM_ITEMS];

#if TZ_RELEASE
  // The item last accepted, highlighted when the menu comes back; after the
  // first time the menu's intro is skipped.
  static int mLastMenuItem;
  static bool mSnapMenuIntoPosition;
  // The legend, centred by every update.
  ButtonComponent mButtons;
#endif

  FEScrollText* m_itemDescriptions = nullptr;   // owned
  tzColour mHighlightColour;
  MenuList<TLComponentInstance> mMenuItems;

private:
  // The lead character's backdrop under the menu; null when not stacked.
  BackgroundScene* Background() const;
};
