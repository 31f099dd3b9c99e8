// The developer tweaker's menu: the tweaker tree shown as up to 20 lines in the
// debug view, folders opened and closed, a selection moved and values changed
// with the controller's directional actions; and the flat rectangle behind
// debug text that several debug views draw.
//
// The flattened list is the tree in depth-first order, the root left out,
// descending only into open folders (the root is always open).  Every change
// to a leaf is remembered in the "Most Recently Used" folder and the
// recent-tweaks file.  Main thread only; the menu is the development
// program's alone.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/debug/tweak.h"

// A filled rectangle between two debug-font cell positions (x0, y0) and
// (x1, y1), grown by 8 pixels on every side with pad, at a depth, into a view;
// blended when the colour's alpha is not 255.
void DrawTextRectangle(int view, float x0, float y0, float x1, float y1, float depth, const tzColour& colour,
                       bool pad);

#if !TZ_RELEASE

// ---- constants -------------------------------------------------------------------------------

// Lines the menu shows.
constexpr int TWEAK_MENU_LINES = 20;
// Lines and value factor of an accelerated command.
constexpr int TWEAK_MENU_ACCEL_LINES = 5;
constexpr int TWEAK_MENU_ACCEL_FACTOR = 8;
// Steps of a colour channel: bytes, and floats of 0 to 1.
constexpr int TWEAK_COLOUR_STEP = 4;
constexpr f32 TWEAK_FLOAT_COLOUR_STEP = 0.05f;
// The background's cell corners, growth in pixels and alpha.
constexpr f32 TWEAK_MENU_LEFT = 2.0f;
constexpr f32 TWEAK_MENU_TOP = 2.0f;
constexpr f32 TWEAK_MENU_RIGHT = 52.0f;
constexpr f32 TWEAK_MENU_BOTTOM = 22.0f;
constexpr f32 TWEAK_MENU_PAD_PIXELS = 8.0f;
constexpr u8 TWEAK_MENU_ALPHA = 192;
// Columns of a line: the value, and the end of an Enum's text.
constexpr f32 TWEAK_VALUE_COLUMN = 40.0f;
constexpr f32 TWEAK_ENUM_END_COLUMN = 50.0f;

// ---- state -------------------------------------------------------------------------------------

// The nodes on lines 0 to 19 (null below the end of the list).
extern TweakerNode* gVisibleTweakerNodes[TWEAK_MENU_LINES];
// The flattened-list index of the node on line 0.
extern s32 gFirstVisibleTweakable;
// The selected line, 0 to 19.
extern s32 selection;
// The line table has been built once.
extern bool visibleTweakableListInitialized;
// The colour channel being edited (0 red ... 3 alpha), -1 when none.
extern s32 tweakingColourIndex;

extern const tzColour TitleColour;
extern const tzColour OtherColour;
extern const tzColour TweakColour;
extern const tzColour TweakSelColour;

// ---- commands -----------------------------------------------------------------------------------

// One menu command on the selected line.
void TweakUpdate(eTweakDirection direction, bool accelerate);
// Draws the menu into the view; nothing while a screenshot is being taken.
void TweakDraw(int view);
// Rebuilds the line table (also after every selection move).
void UpdateVisibleTweakableList();
// The selection one line down or up, scrolling when needed.
void IncSel();
void DecSel();
// Moves the first visible index by lines and rebuilds.
void ScrollTweaker(int lines);

// The tweaker's own function rows: the configuration store's ini files.
// Reads "user.ini" into the store and then the store into the variables.
void LoadUserConfig();
// Reads "common.ini" into the store; the variables wait for ConfigToTweak.
void LoadCommonConfig();
// Writes the store's values into "user.ini".
void SaveUserConfig();

#endif  // !TZ_RELEASE
