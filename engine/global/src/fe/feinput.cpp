// The front end's input: auto-repeat, press queries behind the focus gate,
// and the exclusive input locks.
#include "engine/global/src/fe/feinput.h"

#include <cstring>

#include "engine/global/src/pad/padmanager.h"
#include "sdk/os/os.h"

// Press queries for the front end first test a focus flag and then ask the pads. Update works out,
// from how long each button has been held, whether it fires as an auto-repeat, and leaves the
// answer in g_aFEPadData for IsAutoPressed to read. Locks form a stack of scene handlers. A push
// or pop does not touch the focus flag; EnableInputIfSceneHasFocus works it out from the top lock
// for one scene, so that call must come before the scene's queries.
FEPadData g_aFEPadData[FE_NUM_PADS];
FEInput* g_pFEInput = nullptr;

namespace {

bool IsOnePad(eFEINPUT_PAD pad) { return pad >= FE_PAD1_ID && pad < FE_NUM_PADS; }

// The pads a setting applies to: one pad, or pads 1 to 4 for FE_ALL_PADS;
// an empty range for pads the front end does not read.
void PadRange(eFEINPUT_PAD pad, int* first, int* end) {
  if (pad == FE_ALL_PADS) {
    *first = 0;
    *end = FE_NUM_PADS;
  } else if (IsOnePad(pad)) {
    *first = pad;
    *end = pad + 1;
  } else {
    *first = 0;
    *end = 0;
  }
}

// The raw mask a query means (0 for an action outside the remap table).
u32 QueryMask(int button, bool remap) {
  if (!remap) return static_cast<u32>(button);
  const u32* table = cPadManager::GetRemapArray();
  if (table == nullptr || button < 0 || button >= PAD_NUM_ACTIONS) return 0;
  return table[button];
}

}  // namespace

void FEInput::Initialize() {
  // A second call keeps the existing object with its locks and settings; it does not reset them.
  if (g_pFEInput == nullptr) g_pFEInput = new FEInput();
}

FEInput::FEInput() {
  for (LockRecord& r : m_nExclusiveInputSceneHashIDStack) r = {nullptr, FE_NO_LOCK_TAG};
  Reset();
}

FEInput::~FEInput() = default;

void FEInput::Reset() {
  for (bool& enabled : m_bEnableInput) enabled = true;
  for (LockRecord& r : m_nExclusiveInputSceneHashIDStack) r = {nullptr, FE_NO_LOCK_TAG};
  m_InputLockDepth = 0;
  m_bInputAllowed = true;
  EnableAnalogToDPadMapping(FE_ALL_PADS, false);
  // Delays and rates become 0 along with the marks, so until SetAutoRepeatParams is called again a
  // held button fires on every Update.
  std::memset(g_aFEPadData, 0, sizeof(g_aFEPadData));
}

// The focus flag is not looked at, so hold times keep running while a scene is locked out, and a
// button held throughout does not start a new hold afterwards.
void FEInput::Update(float) {
  for (int p = 0; p < FE_NUM_PADS; ++p) {
    FEPadData& data = g_aFEPadData[p];
    cGlobalPad* pad = cPadManager::GetPad(p);
    for (int i = 0; i < FE_NUM_REPEAT_BUTTONS; ++i) {
      data.bIsPressed[i] = false;
      const int mask = 1 << i;
      if (pad == nullptr || !pad->IsPressed(mask, false)) {
        // A mark of 0 means not held; setting it on release lets the next press fire at once.
        data.fButtonTimeSinceLastRepeat[i] = 0.0f;
        continue;
      }
      const f32 held = pad->GetButtonStateTime(mask, false);
      f32& mark = data.fButtonTimeSinceLastRepeat[i];
      // After its first frame a hold fires once both the initial delay since the press and the
      // repeat interval since the last firing have passed. With a delay of 0.5 and a rate of 0.1,
      // a press first seen at 0.02 fires there, at 0.5 and at 0.6. The epsilon accepts a
      // difference that rounding leaves just short.
      if (mark == 0.0f) {
        // The first frame of the hold.
        mark = held;
        data.bIsPressed[i] = true;
      } else if (held - data.fButtonInitialDelay[i] >= -FE_REPEAT_EPSILON &&
                 (held - mark) - data.fButtonRepeatRate[i] >= -FE_REPEAT_EPSILON) {
        mark = held;
        data.bIsPressed[i] = true;
      }
    }
  }
}

// ---- presses ---------------------------------------------------------------------

bool FEInput::JustPressed(eFEINPUT_PAD pad, int button, bool remap, eFEINPUT_PAD* which) {
  if (!m_bInputAllowed) return false;
  if (pad == FE_ALL_PADS) {
    for (int p = 0; p < FE_NUM_PADS; ++p) {
      cGlobalPad* one = cPadManager::GetPad(p);
      if (one == nullptr || !one->JustPressed(button, remap)) continue;
      // The lowest pad wins. The pad is reported only on this path: a query for a single pad
      // leaves the caller's variable as it was.
      if (which != nullptr) *which = eFEINPUT_PAD(p);
      return true;
    }
    return false;
  }
  if (!IsOnePad(pad) || !m_bEnableInput[pad]) return false;
  cGlobalPad* one = cPadManager::GetPad(pad);
  return one != nullptr && one->JustPressed(button, remap);
}

bool FEInput::IsAutoPressed(eFEINPUT_PAD pad, int button, bool remap, eFEINPUT_PAD* which) {
  if (!m_bInputAllowed) return false;
  if (pad == FE_ALL_PADS) {
    for (int p = 0; p < FE_NUM_PADS; ++p) {
      if (!IsAutoPressed(eFEINPUT_PAD(p), button, remap, nullptr)) continue;
      if (which != nullptr) *which = eFEINPUT_PAD(p);
      return true;
    }
    return false;
  }
  if (!IsOnePad(pad) || !m_bEnableInput[pad]) return false;
  cGlobalPad* one = cPadManager::GetPad(pad);
  if (one == nullptr || !one->IsPressed(button, remap)) return false;
  // Start and masks of no button keep no auto-repeat: they never fire.
  const int index = GetButtonIndex(QueryMask(button, remap));
  if (index < 0 || index >= FE_NUM_REPEAT_BUTTONS) return false;
  return g_aFEPadData[pad].bIsPressed[index];
}

// The focus flag is not tested here, so a scene without focus can still ask whether a pad is
// connected.
bool FEInput::IsConnected(eFEINPUT_PAD pad) {
  if (pad == FE_ALL_PADS) {
    for (int p = 0; p < FE_NUM_PADS; ++p) {
      cGlobalPad* one = cPadManager::GetPad(p);
      if (one != nullptr && one->IsConnected()) return true;
    }
    return false;
  }
  if (!IsOnePad(pad) || !m_bEnableInput[pad]) return false;
  cGlobalPad* one = cPadManager::GetPad(pad);
  return one != nullptr && one->IsConnected();
}

// ---- settings --------------------------------------------------------------------

void FEInput::SetAutoRepeatParams(eFEINPUT_PAD pad, int action, float initialDelay, float repeatRate) {
  const u32* table = cPadManager::GetRemapArray();
  if (table == nullptr || action < 0 || action >= PAD_NUM_ACTIONS) {
    OSReport("FEInput: auto-repeat of action %d refused: %s\n", action,
             table == nullptr ? "the remap table is not set up yet" : "no such action");
    return;
  }
  // The settings belong to the button, not the action: two actions mapped to one button share
  // them, and the last call wins.
  const int index = GetButtonIndex(table[action]);
  if (index < 0 || index >= FE_NUM_REPEAT_BUTTONS) {
    OSReport("FEInput: auto-repeat of action %d refused: its button keeps no repeat\n", action);
    return;
  }
  int first = 0;
  int end = 0;
  PadRange(pad, &first, &end);
  for (int p = first; p < end; ++p) {
    g_aFEPadData[p].fButtonInitialDelay[index] = initialDelay;
    g_aFEPadData[p].fButtonRepeatRate[index] = repeatRate;
  }
}

void FEInput::EnableAnalogToDPadMapping(eFEINPUT_PAD pad, bool on) {
  int first = 0;
  int end = 0;
  PadRange(pad, &first, &end);
  for (int p = first; p < end; ++p) {
    cGlobalPad* one = cPadManager::GetPad(p);
    if (one == nullptr) continue;
    if (on) {
      one->EnableLeftAnalogToDPadMap();
    } else {
      one->DisableLeftAnalogToDPadMap();
    }
  }
}

// ---- locks and focus ---------------------------------------------------------------

void FEInput::PushExclusiveInputLock(BaseSceneHandler* h, int tag) {
  if (m_InputLockDepth >= FE_MAX_INPUT_LOCKS) {
    OSReport("FEInput: input lock (tag %d) refused: %d locks are held already\n", tag, FE_MAX_INPUT_LOCKS);
    return;
  }
  m_nExclusiveInputSceneHashIDStack[m_InputLockDepth++] = {h, tag};
}

void FEInput::PopExclusiveInputLock(BaseSceneHandler*) {
  if (m_InputLockDepth <= 0) {
    OSReport("FEInput: input lock pop refused: no lock is held\n");
    return;
  }
  // The handler passed in is not compared: the newest lock goes, whoever holds it, so scenes must
  // pop in the reverse of the order they pushed.
  m_nExclusiveInputSceneHashIDStack[--m_InputLockDepth] = {nullptr, FE_NO_LOCK_TAG};
}

bool FEInput::HasInputLock(BaseSceneHandler* h) const {
  // With A pushed and then B, this is true for B only. With no lock it is false, whereas
  // EnableInputIfSceneHasFocus then allows input.
  return m_InputLockDepth > 0 && m_nExclusiveInputSceneHashIDStack[m_InputLockDepth - 1].m_pSceneHandler == h;
}

void FEInput::EnableInputIfSceneHasFocus(BaseSceneHandler* h) {
  // The flag is shared by all scenes and keeps its value until the next call or Reset.
  m_bInputAllowed = m_InputLockDepth == 0 || m_nExclusiveInputSceneHashIDStack[m_InputLockDepth - 1].m_pSceneHandler == h;
}
