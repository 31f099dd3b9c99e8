// The pad monkey's random input and its settings.
#include "engine/lunabox/src/pad/padmonkey.h"

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/math/random.h"
#include "sdk/os/os.h"

// Drives pads with random input instead of a controller. UpdateMonkeyState loads the chances from
// the configuration into the static monkeys and updates each one; Update then draws whether the
// pad is connected, a pressure per button and the stick positions. The query methods only read
// those results, so their answers hold until the next Update. Draws come from the shared
// tzDefaultSeed, so adding, dropping or reordering one changes what is drawn after it.
bool g_bEnableLunaboxPadMonkey = false;

namespace {

// The keys after the prefix, and the button each sets.
struct MonkeyKey {
  const char* key;
  u32 mask;
};
const MonkeyKey kButtonKeys[] = {
    {"button_left", PAD_BUTTON_LEFT}, {"button_right", PAD_BUTTON_RIGHT}, {"button_down", PAD_BUTTON_DOWN},
    {"button_up", PAD_BUTTON_UP},     {"trigger_z", PAD_TRIGGER_Z},       {"trigger_r", PAD_TRIGGER_R},
    {"trigger_l", PAD_TRIGGER_L},     {"button_a", PAD_BUTTON_A},         {"button_b", PAD_BUTTON_B},
    {"button_x", PAD_BUTTON_X},       {"button_y", PAD_BUTTON_Y},         {"button_start", PAD_BUTTON_START},
};

PadMonkey s_Monkeys[PAD_MAX_PADS] = {PadMonkey(0), PadMonkey(1), PadMonkey(2), PadMonkey(3)};

// Chances are compared with a whole draw 0 to 99, so 100 per cent is always
// and 0 per cent never.
f32 DrawPercent() { return static_cast<f32>(tzRandom(100, &tzDefaultSeed)); }

}  // namespace

PadMonkey::PadMonkey(int pad)
    : mConnected(0),
      mButtonPressure{},
      mPreviousButtonPressure(&mButtonPressure[0]),
      mCurrentButtonPressure(&mButtonPressure[PAD_NUM_BUTTON_INDICES]),
      mAnalogLeftX(0.0f),
      mAnalogLeftY(0.0f),
      mAnalogRightX(0.0f),
      mAnalogRightY(0.0f),
      mConnectedChance(PADMONKEY_DEFAULT_CONNECTED_CHANCE) {
  m_nPadNum = pad;
  m_bMapLeftAnalogToDPad = 0;
  for (f32& chance : mButtonChance) chance = PADMONKEY_DEFAULT_BUTTON_CHANCE;
}

// The remap is off because the mask names the button itself: the chance must land in the slot that
// Update fills, whatever the remap table says.
void PadMonkey::SetButtonChance(int mask, float percent) {
  const int index = PressureIndex(mask, /*remap=*/false);
  if (index < 0) {
    OSReport("PadMonkey: a chance for mask 0x%X refused: no such button\n", static_cast<u32>(mask));
    return;
  }
  mButtonChance[index] = percent;
}

// An index outside the pressure array becomes -1, so the callers test one sign and never read past
// the array.
int PadMonkey::PressureIndex(int button, bool remap) {
  const int index = GetButtonIndex(ButtonMask(button, remap));
  return index >= 0 && index < PAD_NUM_BUTTON_INDICES ? index : -1;
}

bool PadMonkey::IsConnected() { return mConnected != 0; }

bool PadMonkey::IsPressed(int button, bool remap) {
  const int i = PressureIndex(button, remap);
  return i >= 0 && mCurrentButtonPressure[i] >= PADMONKEY_PRESSED;
}

float PadMonkey::GetPressure(int button, bool remap) {
  const int i = PressureIndex(button, remap);
  return i >= 0 ? mCurrentButtonPressure[i] : 0.0f;
}

float PadMonkey::GetPressureDerivative(int, bool) { return 0.0f; }

// An edge is a crossing of PADMONKEY_PRESSED between the two buffers: 0.0 before and 0.7 now is a
// press, 0.6 before and 0.9 now is not.
bool PadMonkey::PlatJustPressed(int button, bool remap) {
  const int i = PressureIndex(button, remap);
  return i >= 0 && mCurrentButtonPressure[i] >= PADMONKEY_PRESSED && mPreviousButtonPressure[i] < PADMONKEY_PRESSED;
}

bool PadMonkey::PlatJustReleased(int button, bool remap) {
  const int i = PressureIndex(button, remap);
  return i >= 0 && mCurrentButtonPressure[i] < PADMONKEY_PRESSED && mPreviousButtonPressure[i] >= PADMONKEY_PRESSED;
}

float PadMonkey::GetButtonStateTime(int, bool) { return 0.0f; }
float PadMonkey::AnalogLeftX() { return mAnalogLeftX; }
float PadMonkey::AnalogLeftY() { return mAnalogLeftY; }
float PadMonkey::AnalogRightX() { return mAnalogRightX; }
float PadMonkey::AnalogRightY() { return mAnalogRightY; }
bool PadMonkey::RumbleActive() { return false; }
void PadMonkey::StartRumble(float, float, float) {}
void PadMonkey::StopRumble() {}

void PadMonkey::Update(float dt) {
  // The halves of mButtonPressure trade places, so the last pressures become the previous ones
  // without a copy. Both branches below must write every current slot, as it still holds the
  // values of two updates ago.
  f32* swap = mPreviousButtonPressure;
  mPreviousButtonPressure = mCurrentButtonPressure;
  mCurrentButtonPressure = swap;

  mConnected = mConnectedChance > DrawPercent() ? 1 : 0;
  if (mConnected != 0) {
    for (int i = 0; i < PAD_NUM_BUTTON_INDICES; ++i) {
      // With a chance of 10 the draws 0 to 9 press the button, 10 of 100. A pressed button takes a
      // second draw for its pressure, which starts at PADMONKEY_PRESSED so that the queries count
      // it.
      if (mButtonChance[i] > DrawPercent())
        mCurrentButtonPressure[i] = 0.5f + 0.5f * tzRandomf(1.0f, &tzDefaultSeed);
      else
        mCurrentButtonPressure[i] = 0.0f;
    }
    mAnalogLeftX = tzRandomf(2.0f, &tzDefaultSeed) - 1.0f;
    mAnalogLeftY = tzRandomf(2.0f, &tzDefaultSeed) - 1.0f;
    mAnalogRightX = tzRandomf(2.0f, &tzDefaultSeed) - 1.0f;
    mAnalogRightY = tzRandomf(2.0f, &tzDefaultSeed) - 1.0f;
  } else {
    // A button held in the last update drops to 0 here, so PlatJustReleased reports its release
    // when the pad disconnects.
    for (int i = 0; i < PAD_NUM_BUTTON_INDICES; ++i) mCurrentButtonPressure[i] = 0.0f;
    mAnalogLeftX = 0.0f;
    mAnalogLeftY = 0.0f;
    mAnalogRightX = 0.0f;
    mAnalogRightY = 0.0f;
  }
  // Comes last, so that the base class works from the sticks just drawn.
  cGlobalPad::Update(dt);
}

PadMonkey* GetPadMonkey(int pad) { return pad >= 0 && pad < PAD_MAX_PADS ? &s_Monkeys[pad] : nullptr; }

void UpdateMonkeyState(int state) {
  if (!g_bEnableLunaboxPadMonkey) return;
  Config& config = Config::Global();
  for (int p = 0; p < PAD_MAX_PADS; ++p) {
    PadMonkey& monkey = s_Monkeys[p];
    // State 1 and pad 2 give "1_pad_monkey_2/", so the chance of button A is read from
    // "1_pad_monkey_2/button_a".
    const BasicString<char> prefix = Format("{0}_pad_monkey_{1}/", state, p);
    BasicString<char> key = prefix.Append("connected");
    monkey.SetConnectedChance(config.Get<float>(key.c_str(), PADMONKEY_DEFAULT_CONNECTED_CHANCE));
    for (const MonkeyKey& k : kButtonKeys) {
      key = prefix.Append(k.key);
      monkey.SetButtonChance(static_cast<int>(k.mask), config.Get<float>(key.c_str(), PADMONKEY_DEFAULT_BUTTON_CHANCE));
    }
    monkey.Update(0.0f);
  }
}
