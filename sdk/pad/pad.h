// sdk/pad: the console's controller library (reads, stick clamping, channel
// reset and rumble motors) over SDL2 game controllers, the keyboard and
// scripted pads.
//
// Sources of a read, in order of precedence:
//  - a scripted-pad file (PADLoadScript, the programs' --pads FILE): it drives
//    all four channels and nothing else is read, so tests and recorded runs
//    are the same on every machine;
//  - otherwise up to four SDL2 game controllers, one per channel in the order
//    they were plugged in (hot-plug: a controller that goes away frees its
//    channel, a new one takes the lowest free channel), and the keyboard,
//    which plays on channel 0 ("controller 1") beside any controller there,
//    whenever a window gives SDL a keyboard.
// SDL is started lazily on the first device read, with the game-controller
// subsystem only; when it cannot start, the channels read as unplugged.  No
// window is needed, so headless runs work the same.
//
// Raw ranges are the console's: the main stick reaches 56 at full deflection,
// the second stick 44, the analogue triggers 150, so the game's scales put
// full travel at 1.  PADClamp limits both sticks to those circles.
//
// The keyboard's default mapping (channel 0; PADKeyboardMapping lists it):
//   W A S D      main stick up, left, down, right (full deflection)
//   I J K L      second stick up, left, down, right
//   arrow keys   d-pad
//   Space        A          E        B
//   F            X          R        Y
//   C            Z          Enter    Start
//   Q            L (trigger fully in)
//   Left Shift   R (trigger fully in)
//   Backspace    the console's reset button (not a controller's: sdk/os's
//                OSGetResetButtonState reads it while a window has the keyboard)
//   Escape       the console's power switch (sdk/os's OSRequestPowerOff): the
//                program ends after the frame, as when the window is closed
//
// A game controller's mapping: A, B, X, Y and Start as labelled, the d-pad,
// the left stick as the main stick, the right stick as the second stick, the
// analogue triggers as L and R (the digital L and R bits click in near full
// travel), the right shoulder as Z and the left shoulder as L fully in.
//
// Scripted-pad file: one line per change of one controller, read as text.
// '#' starts a comment; blank lines are skipped.
//   FRAME PAD BUTTONS [STICKX STICKY [SUBX SUBY [TRIGL TRIGR]]]
//   FRAME PAD unplugged | notready | error
//   FRAME reset down | up
// FRAME is the read number (0 for the first PADRead after loading), PAD the
// channel 0 to 3, BUTTONS "-" for none or names joined by '+' (left right
// down up z r l a b x y start, any case).  Sticks are -1 to 1 and triggers 0
// to 1 of full travel (missing values are 0).  A line holds from its frame
// until the next line of its channel; a channel that no line has named yet
// reads as unplugged.  "error" reads as a transfer error, "notready" as a
// controller not yet ready.  A "reset" line presses or lets go of the
// console's reset button (OSGetResetButtonState) from the read of its frame
// on; it is up until the first such line.  Lines may come in any order.
#pragma once

#include <cstdint>

// ---- constants ------------------------------------------------------------------

// Controller channels.
constexpr int PAD_MAX_CONTROLLERS = 4;

// Status errors (PADStatus::err).
constexpr std::int8_t PAD_ERR_NONE = 0;
constexpr std::int8_t PAD_ERR_NO_CONTROLLER = -1;
constexpr std::int8_t PAD_ERR_NOT_READY = -2;
constexpr std::int8_t PAD_ERR_TRANSFER = -3;

// Button bits of PADStatus::button.
constexpr std::uint16_t PAD_BTN_LEFT = 0x0001;
constexpr std::uint16_t PAD_BTN_RIGHT = 0x0002;
constexpr std::uint16_t PAD_BTN_DOWN = 0x0004;
constexpr std::uint16_t PAD_BTN_UP = 0x0008;
constexpr std::uint16_t PAD_BTN_Z = 0x0010;
constexpr std::uint16_t PAD_BTN_R = 0x0020;
constexpr std::uint16_t PAD_BTN_L = 0x0040;
constexpr std::uint16_t PAD_BTN_A = 0x0100;
constexpr std::uint16_t PAD_BTN_B = 0x0200;
constexpr std::uint16_t PAD_BTN_X = 0x0400;
constexpr std::uint16_t PAD_BTN_Y = 0x0800;
constexpr std::uint16_t PAD_BTN_START = 0x1000;

// Channel bits of a reset mask: channel 0 is the top bit.
constexpr std::uint32_t PAD_CHAN0_BIT = 0x80000000u;
constexpr std::uint32_t PAD_CHAN1_BIT = 0x40000000u;
constexpr std::uint32_t PAD_CHAN2_BIT = 0x20000000u;
constexpr std::uint32_t PAD_CHAN3_BIT = 0x10000000u;

// Raw values at full travel (the radius PADClamp keeps the sticks within).
constexpr int PAD_STICK_RADIUS = 56;
constexpr int PAD_SUBSTICK_RADIUS = 44;
constexpr int PAD_TRIGGER_MAX = 150;

// ---- enums -----------------------------------------------------------------------

// Motor commands of PADControlMotor.
enum PADMotorCommand : std::uint32_t {
  PAD_MOTOR_STOP = 0,        // let the motor run down
  PAD_MOTOR_RUMBLE = 1,      // run until stopped
  PAD_MOTOR_STOP_HARD = 2,   // brake at once
  PAD_MOTOR_COUNT
};

// ---- structs ---------------------------------------------------------------------

// One controller's read.  With err not PAD_ERR_NONE every other field is 0.
struct PADStatus {
  std::uint16_t button;
  std::int8_t stickX;
  std::int8_t stickY;
  std::int8_t substickX;
  std::int8_t substickY;
  std::uint8_t triggerLeft;
  std::uint8_t triggerRight;
  std::uint8_t analogA;
  std::uint8_t analogB;
  std::int8_t err;
};

// Called once per video retrace by PADServiceSampling.
typedef void (*PADSamplingCallback)();

// ---- start-up ---------------------------------------------------------------------

// Called once by the engine's start-up; cheap (SDL starts at the first device
// read).  Later calls do nothing.
bool PADInit();
bool PADIsInitialized();

// ---- reading -----------------------------------------------------------------------

// Fills the four channels' status (status has PAD_MAX_CONTROLLERS entries)
// from the script or the devices, and counts one read.  Never fails: a
// channel without a controller reads PAD_ERR_NO_CONTROLLER.
void PADRead(PADStatus* status);
// Limits every answering channel's sticks to their circles (rounding toward
// the centre) and the triggers to PAD_TRIGGER_MAX.
void PADClamp(PADStatus* status);
// Asks the channels of the mask to look for a controller again (devices:
// controllers not yet on a channel are taken up).  PADGetLastResetMask shows
// the last mask asked for.
void PADReset(std::uint32_t mask);
std::uint32_t PADGetLastResetMask();

// ---- rumble --------------------------------------------------------------------------

// Runs or stops the motor of a channel (PADMotorCommand).  A bad channel or
// command is refused with a report.
void PADControlMotor(std::int32_t chan, std::uint32_t command);
// The last command given to the channel (PAD_MOTOR_STOP at start).
std::uint32_t PADGetMotorCommand(std::int32_t chan);

// ---- the keyboard's mapping ----------------------------------------------------------

// One row of the keyboard's mapping as a player reads it: the keys, by the
// names the keyboard's layer gives them ("W A S D", "Space", "Left Shift"),
// and the console control they stand for.
constexpr int PAD_KEYBOARD_ROWS = 16;
struct PADKeyboardRow {
  char keys[64];
  const char* control;
};
// The rows of the mapping that the keyboard is read by, in the order of the
// table above (their number in *count when count is not null).
const PADKeyboardRow* PADKeyboardMapping(int* count);

// ---- scripted pads ---------------------------------------------------------------------

// Loads a scripted-pad file (format above) and restarts the read count.
// False, with the file and line reported, when the file cannot be read or a
// line is malformed; the previous script (or none) then stays in use.
bool PADLoadScript(const char* path);
// The same from text in memory; name labels the reports.
bool PADLoadScriptText(const char* text, const char* name);
// Drops the script: the devices are read again.
void PADClearScript();
bool PADIsScripted();
// Reads since the script was loaded (or since start-up without one).
std::uint32_t PADGetReadCount();

// ---- retrace sampling -------------------------------------------------------------------

// Installs the callback that samples the controllers at each retrace; returns
// the previous one.  Null removes it.
PADSamplingCallback PADSetSamplingCallback(PADSamplingCallback callback);
// Runs the sampling callback once for each video retrace since the last call
// (at most PAD_MAX_PENDING_SAMPLES at a time), on the calling (main) thread.
constexpr std::uint32_t PAD_MAX_PENDING_SAMPLES = 8;
void PADServiceSampling();
