// The button legend at the foot of a front-end scene: a row of prompts
// ("accept", "back", an options prompt), each a button picture followed by
// its label.  A scene points the legend at its package's button component,
// chooses the prompts with SetState and calls CentreButtons from every
// update: the first call after each SetState lays the row out from the
// pictures' widths and the labels' widths in their fonts, centred on the
// component's origin.
#pragma once

#include "engine/global/src/core/types.h"

class TLComponentInstance;
class TLImageInstance;
class TLTextInstance;

// ---- constants -------------------------------------------------------------------

// The most prompts a row shows.
constexpr int BUTTON_COMPONENT_MAX_BUTTONS = 3;
// Pixels between one prompt's label and the next prompt's picture.
constexpr int BUTTON_COMPONENT_GAP = 32;
// A label is measured on at most this many characters.
constexpr int BUTTON_COMPONENT_MAX_LABEL = 127;

// ---- the legend --------------------------------------------------------------------

class ButtonComponent {
public:
  enum ButtonState : s32 {
    BS_INVALID = -1,
    BS_A_AND_B = 0,
    BS_A_ONLY = 1,
    BS_B_ONLY = 2,
    BS_A_AND_B_AND_Y = 3,
    // The development program's name of the three prompts.
    BS_SPECIAL_CHOOSE_CAPTAINS_SIDE_SELECT = BS_A_AND_B_AND_Y,
  };

  ButtonComponent() = default;

  // Shows the state's slide ("a and b", "a", "b", "a b y") and binds the
  // pictures and labels found on it; the next CentreButtons lays the row out
  // anew.  Nothing at all before the component is assigned; a state outside
  // them only asks for that new layout.
  void SetState(ButtonState state);
  // Lays the row out once per SetState; nothing without a component.
  void CentreButtons();

  // The slide's name of a state; null outside them.
  static const char* SlideName(ButtonState state);
  // Whether a scene showing the "a and b", "a" or "b" legend takes A, B.
  static bool TakesA(ButtonState state) { return state == BS_A_AND_B || state == BS_A_ONLY; }
  static bool TakesB(ButtonState state) { return state == BS_A_AND_B || state == BS_B_ONLY; }
  // The width in pixels of a label's text in its font, as the legend
  // measures it: its first 127 characters, each with the one before it (so
  // kerning counts); 0 without a string or a loaded font.
  static int LabelWidth(const TLTextInstance* label);

  // The component instance holding the prompts (not owned); the scene
  // assigns it.
  TLComponentInstance* mButtonInstance = nullptr;
  TLImageInstance* mButtonImages[BUTTON_COMPONENT_MAX_BUTTONS] = {};
  TLTextInstance* mButtonLabels[BUTTON_COMPONENT_MAX_BUTTONS] = {};
  s32 mNumButtons = 0;
  bool mAlreadyCentred = false;
};
