// The test stack: a menu scene over the content's test menu and a panel
// scene over its test panel, run on the front end's real runtime (fonts,
// English strings, the front end's permanent textures, input, the scene
// manager) with scripted pads.  The front-end tests and the front-end drawing
// benchmark share it.
//
// The menu is a slide menu over its "menu" component: the D-pad (with
// auto-repeat) moves the highlight, A pushes the panel.  The panel takes the
// input lock while it is up; B gives the lock back and pops the panel.
#pragma once

#include <string>

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"

class FESlideMenu;
class TLComponentInstance;
class TLTextInstance;

namespace fetestscenes {

// ---- constants ---------------------------------------------------------------------

constexpr const char* TEST_MENU_PACKAGE = "art/fe/test/menu.fen";
constexpr const char* TEST_PANEL_PACKAGE = "art/fe/test/panel.fen";
constexpr int TEST_MENU_ENTRIES = 9;
// The menu's auto-repeat of a held direction.
constexpr f32 TEST_MENU_REPEAT_DELAY = 0.5f;
constexpr f32 TEST_MENU_REPEAT_RATE = 0.1f;
// The panel's input lock tag.
constexpr int TEST_PANEL_LOCK_TAG = 1;
// The fonts the test packages name, from the English bundles.
constexpr const char* TEST_TEXT_FONT_BUNDLE = "art/fe/fonts/engfonttext18.res";
constexpr const char* TEST_TEXT_FONT_FILE = "fe/fonts/engfonttext18";
constexpr const char* TEST_TEXT_FONT = "fot-rodinprob18";
constexpr const char* TEST_HEADING_FONT_BUNDLE = "art/fe/fonts/engfontheading24.res";
constexpr const char* TEST_HEADING_FONT_FILE = "fe/fonts/engfontheading24";
constexpr const char* TEST_HEADING_FONT = "cepoitalic24";
constexpr const char* TEST_PERMANENT_BUNDLE = "art/fe/MainUI.Dmn";

// ---- scenes -------------------------------------------------------------------------

class TestMenuScene : public BaseSceneHandler {
public:
  ~TestMenuScene() override;
  // Builds the slide menu over the component and sets the auto-repeat.
  void SceneCreated() override;
  // Moves with the D-pad, pushes the panel with A.
  void Update(float dt) override;

  FESlideMenu* m_pMenu = nullptr;
  TLComponentInstance* m_pMenuComponent = nullptr;
  TLTextInstance* m_pHeader = nullptr;
  int m_nPanelsPushed = 0;

private:
  void PushPanel();
};

class TestPanelScene : public BaseSceneHandler {
public:
  // Finds the body text and takes the input lock.
  void SceneCreated() override;
  // B gives the lock back and pops the panel.
  void Update(float dt) override;

  TLTextInstance* m_pBody = nullptr;
};

// ---- the stack ------------------------------------------------------------------------

class TestStack {
public:
  // On the disc already selected: the two fonts, the English table, the
  // permanent bundle, the input and the scene manager (drawing into the
  // front-end view, reverse-sorted as the game sets it), and the four pads
  // driven by the script (sdk/pad/pad.h's format).  False with the reason.
  bool Start(const char* padScript, std::string* error);
  // Pops everything and takes the runtime down again.
  void Stop();

  // Queues the push of the menu.
  TestMenuScene* PushMenu();
  // One frame of the front-end task: a pad sample, the input, the resource
  // manager (and the disc's completions), the scene manager's update and
  // its drawing.  Between glBeginFrame and glEndFrame.
  static void Frame(float dt);
  // The front-end view's projection, as the game frame sets it each frame.
  static void SetViewMatrices();

  // The stacked handlers.
  static TestMenuScene* Menu();
  static TestPanelScene* Panel();

  bool m_bStarted = false;
  u64 m_GraphicsMark = 0;
};

}  // namespace fetestscenes
