// sdk/pad: SDL2 game controllers and the keyboard as the console's
// controllers.  Only the game-controller subsystem is started here; the
// keyboard plays whenever the video layer has given SDL a window.
#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

#include "sdk/os/os.h"
#include "sdk/pad/pad_internal.h"

namespace {

// SDL's axes reach +-32767; ours reach the console's full travel.
constexpr int kAxisFull = 32767;
// The digital L and R click in near the end of the triggers' travel.
constexpr int kTriggerClick = 140;
// A running motor is renewed at each read for this long, so a program that
// stops reading never leaves a controller rumbling.
constexpr Uint32 kRumbleRenewMs = 250;

enum eStartState { START_NOT_TRIED, START_UP, START_FAILED };

eStartState s_Start = START_NOT_TRIED;
SDL_GameController* s_Controllers[PAD_MAX_CONTROLLERS] = {};
bool s_MotorOn[PAD_MAX_CONTROLLERS] = {};

struct ButtonMap {
  SDL_GameControllerButton sdl;
  std::uint16_t bits;
  bool fullLeftTrigger;
};
const ButtonMap kControllerButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PAD_BTN_A, false},
    {SDL_CONTROLLER_BUTTON_B, PAD_BTN_B, false},
    {SDL_CONTROLLER_BUTTON_X, PAD_BTN_X, false},
    {SDL_CONTROLLER_BUTTON_Y, PAD_BTN_Y, false},
    {SDL_CONTROLLER_BUTTON_START, PAD_BTN_START, false},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BTN_LEFT, false},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_BTN_RIGHT, false},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_BTN_DOWN, false},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BTN_UP, false},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_BTN_Z, false},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_BTN_L, true},
};

// The keyboard's mapping on channel 0, row by row as PADKeyboardMapping
// lists it: the keys name themselves through SDL, so the list printed for
// the player is the one read here.
enum eKeyUse { KEY_BUTTON, KEY_STICK, KEY_SUBSTICK, KEY_DPAD, KEY_RESET, KEY_POWER };
struct KeyRow {
  eKeyUse use;
  SDL_Scancode keys[4];   // a stick's or the d-pad's: up, left, down, right
  std::uint16_t bits;     // a button's
  bool fullTrigger;       // L or R: the analogue trigger fully in as well
  const char* control;
};
constexpr SDL_Scancode kNoKey = SDL_SCANCODE_UNKNOWN;
const KeyRow kKeyRows[] = {
    {KEY_STICK, {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D}, 0, false,
     "main stick up, left, down, right"},
    {KEY_SUBSTICK, {SDL_SCANCODE_I, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L}, 0, false,
     "second stick up, left, down, right"},
    {KEY_DPAD, {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT}, 0, false,
     "d-pad up, left, down, right"},
    {KEY_BUTTON, {SDL_SCANCODE_SPACE, kNoKey, kNoKey, kNoKey}, PAD_BTN_A, false, "A"},
    {KEY_BUTTON, {SDL_SCANCODE_E, kNoKey, kNoKey, kNoKey}, PAD_BTN_B, false, "B"},
    {KEY_BUTTON, {SDL_SCANCODE_F, kNoKey, kNoKey, kNoKey}, PAD_BTN_X, false, "X"},
    {KEY_BUTTON, {SDL_SCANCODE_R, kNoKey, kNoKey, kNoKey}, PAD_BTN_Y, false, "Y"},
    {KEY_BUTTON, {SDL_SCANCODE_C, kNoKey, kNoKey, kNoKey}, PAD_BTN_Z, false, "Z"},
    {KEY_BUTTON, {SDL_SCANCODE_RETURN, kNoKey, kNoKey, kNoKey}, PAD_BTN_START, false, "Start"},
    {KEY_BUTTON, {SDL_SCANCODE_Q, kNoKey, kNoKey, kNoKey}, PAD_BTN_L, true, "L (fully in)"},
    {KEY_BUTTON, {SDL_SCANCODE_LSHIFT, kNoKey, kNoKey, kNoKey}, PAD_BTN_R, true, "R (fully in)"},
    {KEY_RESET, {SDL_SCANCODE_BACKSPACE, kNoKey, kNoKey, kNoKey}, 0, false, "reset button"},
    {KEY_POWER, {SDL_SCANCODE_ESCAPE, kNoKey, kNoKey, kNoKey}, 0, false, "power switch: quit"},
};
constexpr int kKeyRowCount = static_cast<int>(sizeof(kKeyRows) / sizeof(kKeyRows[0]));
static_assert(kKeyRowCount <= PAD_KEYBOARD_ROWS, "PAD_KEYBOARD_ROWS holds every row");

// The d-pad's bits in the rows' key order: up, left, down, right.
constexpr std::uint16_t kDpadBits[4] = {PAD_BTN_UP, PAD_BTN_LEFT, PAD_BTN_DOWN, PAD_BTN_RIGHT};

PADKeyboardRow s_KeyboardRows[PAD_KEYBOARD_ROWS] = {};
bool s_KeyboardRowsNamed = false;

bool AnyKeyOf(const Uint8* keys, eKeyUse use) {
  for (const KeyRow& row : kKeyRows) {
    if (row.use == use && keys[row.keys[0]]) return true;
  }
  return false;
}

std::int8_t AxisToRaw(Sint16 axis, int full) {
  const int value = axis < -kAxisFull ? -kAxisFull : axis;
  return static_cast<std::int8_t>(value * full / kAxisFull);
}

std::uint8_t TriggerToRaw(Sint16 axis) {
  const int value = axis < 0 ? 0 : axis;
  return static_cast<std::uint8_t>(value * PAD_TRIGGER_MAX / kAxisFull);
}

// Full deflection along one axis from a pair of keys.
std::int8_t KeyAxis(const Uint8* keys, SDL_Scancode negative, SDL_Scancode positive, int full) {
  return static_cast<std::int8_t>((keys[positive] ? full : 0) - (keys[negative] ? full : 0));
}

// A stick row's deflection: (x, y) with up positive, as the console's.
void KeyStick(const Uint8* keys, const KeyRow& row, int full, std::int8_t& stickX, std::int8_t& stickY) {
  const std::int8_t x = KeyAxis(keys, row.keys[1], row.keys[3], full);
  const std::int8_t y = KeyAxis(keys, row.keys[2], row.keys[0], full);
  if (x != 0 || y != 0) {
    stickX = x;
    stickY = y;
  }
}

bool Start() {
  if (s_Start == START_NOT_TRIED) {
    // Controllers answer without a window and while it is in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      OSReport("PAD: SDL game controllers did not start (%s); no controller will answer\n", SDL_GetError());
      s_Start = START_FAILED;
    } else {
      s_Start = START_UP;
    }
  }
  return s_Start == START_UP;
}

int ChannelOf(SDL_JoystickID id) {
  for (int chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) {
    if (s_Controllers[chan] != nullptr &&
        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s_Controllers[chan])) == id)
      return chan;
  }
  return -1;
}

void Release(int chan) {
  SDL_GameControllerClose(s_Controllers[chan]);
  s_Controllers[chan] = nullptr;
  s_MotorOn[chan] = false;
}

// Opens every attached controller not yet on a channel, into the free
// channels of the mask, lowest first.
void TakeUpControllers(std::uint32_t mask) {
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    if (!SDL_IsGameController(index)) continue;
    if (ChannelOf(SDL_JoystickGetDeviceInstanceID(index)) >= 0) continue;
    int free = -1;
    for (int chan = 0; chan < PAD_MAX_CONTROLLERS && free < 0; ++chan) {
      if (s_Controllers[chan] == nullptr && (mask & (PAD_CHAN0_BIT >> chan)) != 0) free = chan;
    }
    if (free < 0) return;
    s_Controllers[free] = SDL_GameControllerOpen(index);
    if (s_Controllers[free] == nullptr) {
      OSReport("PAD: controller %d could not be opened: %s\n", index, SDL_GetError());
    } else {
      OSReport("PAD: \"%s\" plays on channel %d\n", SDL_GameControllerName(s_Controllers[free]), free);
    }
  }
}

// Hot-plug: removals free their channel, additions take the lowest free one.
// The other controller and keyboard events are drained, since the state is
// read directly and nobody else reads them.
void ServiceEvents() {
  SDL_PumpEvents();
  SDL_Event event;
  bool added = false;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED) > 0) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
      added = true;
    } else {
      const int chan = ChannelOf(event.cdevice.which);
      if (chan >= 0) {
        OSReport("PAD: the controller on channel %d went away\n", chan);
        Release(chan);
      }
    }
  }
  SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
  SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYMAPCHANGED);
  SDL_FlushEvent(SDL_TEXTEDITING_EXT);
  if (added) TakeUpControllers(0xFFFFFFFFu);
}

void ReadController(SDL_GameController* gc, PADStatus& s) {
  if (!SDL_GameControllerGetAttached(gc)) {
    s.err = PAD_ERR_NO_CONTROLLER;
    return;
  }
  s.stickX = AxisToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX), PAD_STICK_RADIUS);
  // SDL's y grows downwards; the console's upwards.
  s.stickY = static_cast<std::int8_t>(-AxisToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY), PAD_STICK_RADIUS));
  s.substickX = AxisToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTX), PAD_SUBSTICK_RADIUS);
  s.substickY =
      static_cast<std::int8_t>(-AxisToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTY), PAD_SUBSTICK_RADIUS));
  s.triggerLeft = TriggerToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  s.triggerRight = TriggerToRaw(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  for (const ButtonMap& b : kControllerButtons) {
    if (SDL_GameControllerGetButton(gc, b.sdl) == 0) continue;
    s.button |= b.bits;
    if (b.fullLeftTrigger) s.triggerLeft = PAD_TRIGGER_MAX;
  }
  if (s.triggerLeft >= kTriggerClick) s.button |= PAD_BTN_L;
  if (s.triggerRight >= kTriggerClick) s.button |= PAD_BTN_R;
  s.err = PAD_ERR_NONE;
}

// The keyboard joins channel 0: its buttons add to the controller's, and a
// stick it deflects replaces the controller's stick.  The power key asks the
// program to end.
void ReadKeyboard(PADStatus& s) {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  if (keys == nullptr) return;
  for (const KeyRow& row : kKeyRows) {
    switch (row.use) {
      case KEY_BUTTON:
        if (!keys[row.keys[0]]) break;
        s.button |= row.bits;
        if (row.fullTrigger && row.bits == PAD_BTN_L) s.triggerLeft = PAD_TRIGGER_MAX;
        if (row.fullTrigger && row.bits == PAD_BTN_R) s.triggerRight = PAD_TRIGGER_MAX;
        break;
      case KEY_STICK: KeyStick(keys, row, PAD_STICK_RADIUS, s.stickX, s.stickY); break;
      case KEY_SUBSTICK: KeyStick(keys, row, PAD_SUBSTICK_RADIUS, s.substickX, s.substickY); break;
      case KEY_DPAD:
        for (int k = 0; k < 4; ++k) {
          if (keys[row.keys[k]]) s.button |= kDpadBits[k];
        }
        break;
      case KEY_RESET: break;
      case KEY_POWER:
        if (keys[row.keys[0]] && !OSPowerOffRequested()) {
          OSReport("PAD: the power key was pressed; the program ends\n");
          OSRequestPowerOff();
        }
        break;
    }
  }
  s.err = PAD_ERR_NONE;
}

}  // namespace

void PadDevicesRead(PADStatus* status) {
  for (int chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) status[chan].err = PAD_ERR_NO_CONTROLLER;
  if (Start()) {
    ServiceEvents();
    for (int chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) {
      if (s_Controllers[chan] == nullptr) continue;
      ReadController(s_Controllers[chan], status[chan]);
      if (s_MotorOn[chan]) SDL_GameControllerRumble(s_Controllers[chan], 0xFFFF, 0xFFFF, kRumbleRenewMs);
    }
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) ReadKeyboard(status[0]);
}

bool PadDevicesResetButton() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  // Asked between frames too (disc waits), when nothing else moves SDL's state on.
  SDL_PumpEvents();
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  return keys != nullptr && AnyKeyOf(keys, KEY_RESET);
}

const PADKeyboardRow* PADKeyboardMapping(int* count) {
  if (!s_KeyboardRowsNamed) {
    for (int r = 0; r < kKeyRowCount; ++r) {
      const KeyRow& row = kKeyRows[r];
      std::string keys;
      for (SDL_Scancode key : row.keys) {
        if (key == kNoKey) continue;
        if (!keys.empty()) keys += ' ';
        keys += SDL_GetScancodeName(key);
      }
      std::snprintf(s_KeyboardRows[r].keys, sizeof(s_KeyboardRows[r].keys), "%s", keys.c_str());
      s_KeyboardRows[r].control = row.control;
    }
    s_KeyboardRowsNamed = true;
  }
  if (count != nullptr) *count = kKeyRowCount;
  return s_KeyboardRows;
}

void PadDevicesReset(std::uint32_t mask) {
  if (s_Start == START_UP) TakeUpControllers(mask);
}

void PadDevicesMotor(int chan, std::uint32_t command) {
  s_MotorOn[chan] = command == PAD_MOTOR_RUMBLE;
  SDL_GameController* gc = s_Controllers[chan];
  if (gc == nullptr) return;
  // SDL has one way to stop a motor, so a gentle stop and a hard stop are alike.
  if (s_MotorOn[chan])
    SDL_GameControllerRumble(gc, 0xFFFF, 0xFFFF, kRumbleRenewMs);
  else
    SDL_GameControllerRumble(gc, 0, 0, 0);
}
