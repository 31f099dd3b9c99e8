// The pad manager, the remap table and what every pad shares: the polar
// sticks and the gate on the edges.
#include "engine/global/src/pad/padmanager.h"

#include "sdk/os/os.h"

// Queries with the remap flag pass through ButtonMask, which turns an action into a button mask by
// way of the manager's current table. Once a frame the manager updates the pads, and each pad's
// base Update turns its stick readings into polar form. Edge tests combine the pad's own answer
// with the shared m_Transitions gate.
cGlobalPad* cPadManager::m_aPads[PAD_MAX_PADS] = {};
const u32* cPadManager::m_pRemapArray = nullptr;
float cPadManager::m_DeltaT = 0.0f;
bool cPadManager::m_Transitions = true;

// Entries stand in ePadActions order, so a new action needs its mask at the same position; entry
// 28, PAD_SHOOT, is PAD_BUTTON_B. Actions may share a button, as PAD_SWITCH and PAD_PASS share A.
const u32 g_pPadRemapArray[PAD_NUM_ACTIONS] = {
    PAD_TRIGGER_R,    PAD_TRIGGER_L,    PAD_BUTTON_UP,    PAD_BUTTON_DOWN,  PAD_BUTTON_DOWN,
    PAD_TRIGGER_L,    PAD_TRIGGER_R,    PAD_BUTTON_A,     PAD_TRIGGER_Z,    PAD_BUTTON_A,
    PAD_BUTTON_B,     PAD_BUTTON_LEFT,  PAD_BUTTON_RIGHT, PAD_BUTTON_UP,    PAD_BUTTON_DOWN,
    PAD_BUTTON_A,     PAD_BUTTON_B,     PAD_BUTTON_X,     PAD_BUTTON_Y,     PAD_BUTTON_START,
    PAD_TRIGGER_R,    PAD_TRIGGER_L,    PAD_BUTTON_X,     PAD_TRIGGER_Z,    PAD_BUTTON_Y,
    PAD_BUTTON_B,     PAD_BUTTON_A,     PAD_BUTTON_A,     PAD_BUTTON_B,     PAD_BUTTON_Y,
    PAD_BUTTON_Y,     PAD_BUTTON_Y,     PAD_TRIGGER_R,    PAD_BUTTON_START, PAD_TRIGGER_Z,
    PAD_TRIGGER_Z,    PAD_BUTTON_START, PAD_BUTTON_START,
};

namespace {

// The polar form of one stick; at rest it keeps the angle it had.
void UpdatePolar(tzPolar& polar, float x, float y) {
  if (x != 0.0f || y != 0.0f) {
    tzCartesianToPolar(polar, x, y);
  } else {
    polar.r = 0.0f;
  }
}

}  // namespace

// The empty mask is tested first because __builtin_clz is undefined for 0. PAD_BUTTON_A, 0x0100,
// has 23 leading zeros and gives 8.
int GetButtonIndex(u32 mask) { return mask == 0 ? -1 : 31 - __builtin_clz(mask); }

// ---- cGlobalPad --------------------------------------------------------------------

u32 cGlobalPad::ButtonMask(int button, bool remap) {
  if (!remap) return static_cast<u32>(button);
  const u32* table = cPadManager::m_pRemapArray;
  if (table == nullptr || button < 0 || button >= PAD_NUM_ACTIONS) {
    OSReport("Pad: action %d refused: %s\n", button,
             table == nullptr ? "the remap table is not set up yet" : "no such action");
    // An empty mask has no bit in common with any status word.
    return 0;
  }
  return table[button];
}

float cGlobalPad::GetPressureDerivative(int, bool) { return 0.0f; }
float cGlobalPad::GetButtonStateTime(int, bool) { return 0.0f; }
float cGlobalPad::AnalogLeftX() { return 0.0f; }
float cGlobalPad::AnalogLeftY() { return 0.0f; }
float cGlobalPad::AnalogRightX() { return 0.0f; }
float cGlobalPad::AnalogRightY() { return 0.0f; }
bool cGlobalPad::RumbleActive() { return false; }
void cGlobalPad::StartRumble(float, float, float) {}
void cGlobalPad::StopRumble() {}

// The stick readers are virtual, so a derived pad's values arrive here; an override of Update has
// to call this one or refresh the polar fields itself.
void cGlobalPad::Update(float) {
  // Magnitudes are left unclamped: a square gate reads a little past 1.
  UpdatePolar(polarAnalogLeft, AnalogLeftX(), AnalogLeftY());
  UpdatePolar(polarAnalogRight, AnalogRightX(), AnalogRightY());
}

bool cGlobalPad::JustPressed(int button, bool remap) {
  // With the gate closed the pad is not asked at all.
  return cPadManager::m_Transitions && PlatJustPressed(button, remap);
}

bool cGlobalPad::JustReleased(int button, bool remap) {
  return cPadManager::m_Transitions && PlatJustReleased(button, remap);
}

// ---- cPadManager -------------------------------------------------------------------

cGlobalPad* cPadManager::GetPad(int index) {
  return index >= 0 && index < PAD_MAX_PADS ? m_aPads[index] : nullptr;
}

const u32* cPadManager::GetRemapArray() { return m_pRemapArray; }

void cPadManager::Update(float dt) {
  for (cGlobalPad* pad : m_aPads) {
    if (pad != nullptr) pad->Update(dt);
  }
  // Stored after the loop, so during a pad's Update m_DeltaT still holds the previous frame's
  // time; pads should use the dt they are passed.
  m_DeltaT = dt;
}
