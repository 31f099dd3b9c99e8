// The pad monkey: a random-input pad for unattended runs.  With
// "enable_pad_monkey" set at start-up the four pads are monkeys that press
// random buttons and push the sticks at random every frame, with per-button
// chances read from the configuration for match play and for the front end.
#pragma once

#include "engine/global/src/pad/padmanager.h"

// ---- constants -------------------------------------------------------------------

// Chances are percentages.
constexpr f32 PADMONKEY_DEFAULT_CONNECTED_CHANCE = 100.0f;
constexpr f32 PADMONKEY_DEFAULT_BUTTON_CHANCE = 10.0f;
// A pressure of at least this counts as pressed.
constexpr f32 PADMONKEY_PRESSED = 0.5f;

// ---- enums -----------------------------------------------------------------------

// The settings UpdateMonkeyState reads.
enum ePadMonkeyState : int {
  PADMONKEY_MATCH_PLAY = 0,
  PADMONKEY_FRONT_END = 1,
};

// ---- the monkey ------------------------------------------------------------------

class PadMonkey : public cGlobalPad {
public:
  // Pad number pad, not connected, every pressure and stick 0, every button
  // chance PADMONKEY_DEFAULT_BUTTON_CHANCE, connected chance 100.
  explicit PadMonkey(int pad);
  // The pressure pointers point into the object itself.
  PadMonkey(const PadMonkey&) = delete;
  PadMonkey& operator=(const PadMonkey&) = delete;

  // settings

  // Sets the chance (percent) of the button with the mask's index; a mask
  // with no button index is refused with a report.
  void SetButtonChance(int mask, float percent);
  void SetConnectedChance(float percent) { mConnectedChance = percent; }

  // queries: pressures of at least 0.5 count as pressed

  bool IsConnected() override;
  bool IsPressed(int button, bool remap) override;
  float GetPressure(int button, bool remap) override;
  float GetPressureDerivative(int button, bool remap) override;
  bool PlatJustPressed(int button, bool remap) override;
  bool PlatJustReleased(int button, bool remap) override;
  float GetButtonStateTime(int button, bool remap) override;
  float AnalogLeftX() override;
  float AnalogLeftY() override;
  float AnalogRightX() override;
  float AnalogRightY() override;
  // The monkey has no motor: never active, start and stop do nothing.
  bool RumbleActive() override;
  void StartRumble(float duration, float a, float b) override;
  void StopRumble() override;

  // per frame

  // New random input from tzDefaultSeed (pressures 0.5 to 1 for a pressed
  // button, sticks -1 to 1), then the polar sticks.
  void Update(float dt) override;

  u8 mConnected;
  f32 mButtonPressure[2 * PAD_NUM_BUTTON_INDICES];
  f32* mPreviousButtonPressure;
  f32* mCurrentButtonPressure;
  f32 mAnalogLeftX;
  f32 mAnalogLeftY;
  f32 mAnalogRightX;
  f32 mAnalogRightY;
  f32 mConnectedChance;
  f32 mButtonChance[PAD_NUM_BUTTON_INDICES];

private:
  // The pressure index of a query's button (resolved once per query, so an
  // unknown action is reported once), or -1 when the mask has no button index.
  static int PressureIndex(int button, bool remap);
};

// ---- switching -------------------------------------------------------------------

// Set from "enable_pad_monkey" by InitPads.
extern bool g_bEnableLunaboxPadMonkey;
// The four monkeys (made by InitPads when enabled; otherwise unused).
PadMonkey* GetPadMonkey(int pad);
// Unless the monkey is disabled: reads the keys under "{state}_pad_monkey_{p}/"
// into monkey p (ePadMonkeyState) and updates each once with a frame time of 0.
void UpdateMonkeyState(int state);
