// The game's pad interface: four pads behind one abstract pad, owned by the
// static pad manager.  Game code asks for buttons by raw bit or by logical
// action through the remap table, and reads the sticks and triggers scaled so
// that full travel is about 1.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/polar.h"

// ---- constants -------------------------------------------------------------------

// Pads the game reads.
constexpr int PAD_MAX_PADS = 4;

// Button bits of a pad's status word.
constexpr u32 PAD_BUTTON_LEFT = 0x0001;
constexpr u32 PAD_BUTTON_RIGHT = 0x0002;
constexpr u32 PAD_BUTTON_DOWN = 0x0004;
constexpr u32 PAD_BUTTON_UP = 0x0008;
constexpr u32 PAD_TRIGGER_Z = 0x0010;
constexpr u32 PAD_TRIGGER_R = 0x0020;
constexpr u32 PAD_TRIGGER_L = 0x0040;
constexpr u32 PAD_BUTTON_A = 0x0100;
constexpr u32 PAD_BUTTON_B = 0x0200;
constexpr u32 PAD_BUTTON_X = 0x0400;
constexpr u32 PAD_BUTTON_Y = 0x0800;
constexpr u32 PAD_BUTTON_START = 0x1000;

// Button indices run 0 (left) to 12 (Start); 0 to 11 keep hold times.
constexpr int PAD_NUM_BUTTON_INDICES = 13;
constexpr int PAD_NUM_TIMED_BUTTONS = 12;

// Frame times at or below this give no pressure derivative.
constexpr f32 PAD_MIN_DERIVATIVE_DT = 0.001f;

// ---- enums -----------------------------------------------------------------------

// Logical actions, indices into the remap table.
enum ePadActions : s32 {
  PAD_CAMERA_UP = 0,
  PAD_CAMERA_DOWN = 1,
  PAD_CAMERA_ZOOM_IN = 2,
  PAD_CAMERA_ZOOM_OUT = 3,
  PAD_ENTER_REPLAY = 4,
  PAD_REPLAY_REVERSE = 5,
  PAD_REPLAY_FORWARD = 6,
  PAD_SKIP_PRESENTATION = 7,
  PAD_TOGGLE_TWEAKER = 8,
  PAD_TWEAKER_ACCEL = 9,
  PAD_TWEAKER_BACK = 10,
  PAD_DPAD_LEFT = 11,
  PAD_DPAD_RIGHT = 12,
  PAD_DPAD_UP = 13,
  PAD_DPAD_DOWN = 14,
  PAD_NEXT_ANIM = 15,
  PAD_PREV_ANIM = 16,
  PAD_NEXT_MODEL = 17,
  PAD_PREV_MODEL = 18,
  PAD_START_STOP_ANIM = 19,
  PAD_TURBO = 20,
  PAD_AIM = 21,
  PAD_USE = 22,
  PAD_TOGGLE_POWERUP = 23,
  PAD_HIT = 24,
  PAD_SLIDE_ATTACK = 25,
  PAD_SWITCH = 26,
  PAD_PASS = 27,
  PAD_SHOOT = 28,
  PAD_DEKE = 29,
  PAD_DEKE_LEFT = 30,
  PAD_DEKE_RIGHT = 31,
  PAD_RESET_PLAYER_HOLD = 32,
  PAD_RESET_PLAYER_PRESS = 33,
  PAD_SWITCH_STADIUM = 34,
  PAD_SWITCH_CAMERA = 35,
  PAD_START = 36,
  PAD_NONE = 37,
  PAD_NUM_ACTIONS = 38
};

// ---- helpers ---------------------------------------------------------------------

// The index of the mask's highest bit (31 minus its leading zero bits): 0 to
// 12 for the buttons.  -1 for an empty mask, which has no index.
int GetButtonIndex(u32 mask);

// ---- pads ------------------------------------------------------------------------

// One pad.  Queries take a button and a remap flag: with the flag the button
// is an ePadActions index into the remap table, without it the mask itself.
class cGlobalPad {
public:
  virtual ~cGlobalPad() = default;

  // buttons

  // True when a controller answers on this pad.
  virtual bool IsConnected() = 0;
  // True while the button is held.
  virtual bool IsPressed(int button, bool remap) = 0;
  // Trigger travel (about 0 to 1) for L and R; 1 or 0 for other buttons.
  virtual float GetPressure(int button, bool remap) = 0;
  // Change of the trigger's travel per second since the previous sample; 0
  // for other buttons.  (This base answers 0: a pad without triggers.)
  virtual float GetPressureDerivative(int button, bool remap);
  // Newly pressed or released since the previous sample (ignores the gate).
  virtual bool PlatJustPressed(int button, bool remap) = 0;
  virtual bool PlatJustReleased(int button, bool remap) = 0;
  // Seconds the button has been held; 0 for Start, which keeps no hold time.
  // (This base answers 0.)
  virtual float GetButtonStateTime(int button, bool remap);

  // sticks (this base answers 0: a pad without sticks)

  virtual float AnalogLeftX();
  virtual float AnalogLeftY();
  virtual float AnalogRightX();
  virtual float AnalogRightY();

  // rumble (this base has no motor)

  // True while the motor runs.
  virtual bool RumbleActive();
  // Runs the motor for duration seconds (a and b unused), unless rumble is off.
  virtual void StartRumble(float duration, float a, float b);
  // Stops the motor at once.
  virtual void StopRumble();

  // per frame

  // Called once a frame by the pad manager: refreshes polarAnalogLeft and
  // polarAnalogRight from the sticks (a stick at rest keeps its last angle).
  virtual void Update(float dt);

  // edges as game code sees them

  // Newly pressed this sample; false while cPadManager::m_Transitions is false.
  bool JustPressed(int button, bool remap);
  // Newly released this sample; false while cPadManager::m_Transitions is false.
  bool JustReleased(int button, bool remap);

  // main stick as d-pad

  // While on, the controllers' sample adds the d-pad bits of the main
  // stick's direction to this pad's buttons.
  void EnableLeftAnalogToDPadMap() { m_bMapLeftAnalogToDPad = 1; }
  void DisableLeftAnalogToDPadMap() { m_bMapLeftAnalogToDPad = 0; }

  s32 m_nPadNum = 0;
  tzPolar polarAnalogLeft = {0, 0.0f};
  tzPolar polarAnalogRight = {0, 0.0f};
  u8 m_bMapLeftAnalogToDPad = 0;

protected:
  // The mask a query means: the remap table's entry for an action, or the
  // button itself.  An action outside the table (or no table yet) is refused
  // with a report and means no button.
  static u32 ButtonMask(int button, bool remap);
};

// ---- the pad manager ----------------------------------------------------------------

class cPadManager {
public:
  // The pad object 0 to 3 (null before InitPads, or for another index).
  static cGlobalPad* GetPad(int index);
  // The remap table of action to button mask (null before InitPads).
  static const u32* GetRemapArray();
  // Once a frame (the pad manager task): every pad's Update in order, then
  // m_DeltaT = dt.
  static void Update(float dt);

  static cGlobalPad* m_aPads[PAD_MAX_PADS];
  static const u32* m_pRemapArray;
  // The frame time last given to Update.
  static float m_DeltaT;
  // False: every just-pressed and just-released test answers false.
  static bool m_Transitions;
};

// The action remap table (PAD_NUM_ACTIONS masks).
extern const u32 g_pPadRemapArray[PAD_NUM_ACTIONS];
