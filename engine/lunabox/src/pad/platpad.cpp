// The console's pads: the controller sample and the pad objects over it.
#include "engine/lunabox/src/pad/platpad.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/math/scalar.h"
#include "sdk/os/os.h"

// Turns raw controller reads into the state that the pad objects answer from. Sample swaps the two
// status arrays, reads into the current one and derives sticks, triggers and hold times per
// channel; cPlatPad's queries compare the two reads for edges and take the rest from the derived
// state. In the release program sampling runs at the retrace, and UpdatePlatPadCopy takes a
// snapshot which the queries then use. Rumble always works on the live state. InitPads must run
// first, as it fills the pad manager's table.
static_assert(PAD_BUTTON_LEFT == PAD_BTN_LEFT && PAD_BUTTON_RIGHT == PAD_BTN_RIGHT && PAD_BUTTON_DOWN == PAD_BTN_DOWN &&
                  PAD_BUTTON_UP == PAD_BTN_UP && PAD_TRIGGER_Z == PAD_BTN_Z && PAD_TRIGGER_R == PAD_BTN_R &&
                  PAD_TRIGGER_L == PAD_BTN_L && PAD_BUTTON_A == PAD_BTN_A && PAD_BUTTON_B == PAD_BTN_B &&
                  PAD_BUTTON_X == PAD_BTN_X && PAD_BUTTON_Y == PAD_BTN_Y && PAD_BUTTON_START == PAD_BTN_START,
              "the game's button bits are the controller library's");
// The pad number serves directly as the channel number, both as an index into the status arrays
// and in the motor calls.
static_assert(PAD_MAX_PADS == PAD_MAX_CONTROLLERS, "one pad per controller channel");

namespace {

PADStatus s_StatusBuffers[2][PAD_MAX_PADS];
// Set when a channel reports a transfer error; the next sampling call clears it and returns
// without reading.
bool s_SkipNextSample = false;
u32 s_SampleCount = 0;
cPlatPad s_PlatPads[PAD_MAX_PADS] = {cPlatPad(0), cPlatPad(1), cPlatPad(2), cPlatPad(3)};

const u32 kChannelBits[PAD_MAX_PADS] = {PAD_CHAN0_BIT, PAD_CHAN1_BIT, PAD_CHAN2_BIT, PAD_CHAN3_BIT};

// The d-pad bits of each 45-degree sector of the main stick, from right
// counter-clockwise.
const u16 kSectorBits[8] = {
    PAD_BTN_RIGHT,             PAD_BTN_UP | PAD_BTN_RIGHT, PAD_BTN_UP,   PAD_BTN_UP | PAD_BTN_LEFT,
    PAD_BTN_LEFT,              PAD_BTN_DOWN | PAD_BTN_LEFT, PAD_BTN_DOWN, PAD_BTN_DOWN | PAD_BTN_RIGHT,
};
constexpr int kDegreesPerSector = 45;

#if TZ_RELEASE
// One copy of the pads' state with the read before its last refresh.
struct PadCopy {
  PADStatus current[PAD_MAX_PADS];
  // Holds this copy's own last refresh, not the read before the latest one, so an edge is measured
  // between two refreshes of the same copy.
  PADStatus previous[PAD_MAX_PADS];
  tLunaboxPad pads[PAD_MAX_PADS];
};
PadCopy s_Copies[PADCOPY_COUNT];
// Null until the first UpdatePlatPadCopy; until then the queries fall back to the live sample.
const PadCopy* s_pActiveCopy = nullptr;
#endif

// What the pads answer from: the latest sample, or in the release program
// the copy refreshed last.
const PADStatus& CurrentStatus(int chan) {
#if TZ_RELEASE
  if (s_pActiveCopy != nullptr) return s_pActiveCopy->current[chan];
#endif
  return g_pPadStatusCurrent[chan];
}

const PADStatus& PreviousStatus(int chan) {
#if TZ_RELEASE
  if (s_pActiveCopy != nullptr) return s_pActiveCopy->previous[chan];
#endif
  return g_pPadStatusPrevious[chan];
}

const tLunaboxPad& PadState(int chan) {
#if TZ_RELEASE
  if (s_pActiveCopy != nullptr) return s_pActiveCopy->pads[chan];
#endif
  return g_aLunaboxPads[chan];
}

// Dividing by a float scale keeps the fraction: a raw main stick value of 28 gives 28 / 56 = 0.5,
// a trigger value of 75 gives 75 / 150 = 0.5.
void StoreAnalogues(tLunaboxPad& pad, const PADStatus& status) {
  pad.fAnalogLeftX = status.stickX / PLATPAD_STICK_SCALE;
  pad.fAnalogLeftY = status.stickY / PLATPAD_STICK_SCALE;
  pad.fAnalogRightX = status.substickX / PLATPAD_SUBSTICK_SCALE;
  pad.fAnalogRightY = status.substickY / PLATPAD_SUBSTICK_SCALE;
  pad.fTriggerLeft = status.triggerLeft / PLATPAD_TRIGGER_SCALE;
  pad.fTriggerRight = status.triggerRight / PLATPAD_TRIGGER_SCALE;
}

// With the pad's mapping on, a deflected main stick adds the d-pad bits of its
// 45-degree sector; components under the threshold count as 0.
void MapLeftStickToDPad(int chan, const tLunaboxPad& pad, PADStatus& status) {
#if !TZ_RELEASE
  if (g_bTweaking) return;
#endif
  // The mapping switch sits on whichever pad the manager holds for this channel; with none set
  // there, the stick is left alone.
  cGlobalPad* owner = cPadManager::GetPad(chan);
  if (owner == nullptr || owner->m_bMapLeftAnalogToDPad == 0) return;
  f32 x = pad.fAnalogLeftX;
  f32 y = pad.fAnalogLeftY;
  if (std::fabs(x) < PLATPAD_DPAD_THRESHOLD && std::fabs(y) < PLATPAD_DPAD_THRESHOLD) return;
  // Dropping the small component keeps a slightly slanted push on one axis: x 0.9 with y 0.3
  // becomes y 0, a plain right.
  if (std::fabs(x) < PLATPAD_DPAD_THRESHOLD) x = 0.0f;
  if (std::fabs(y) < PLATPAD_DPAD_THRESHOLD) y = 0.0f;
  const u32 angle = tzRadiansToAngle(tzATan2f(y, x));
  // Whole degrees, then whole sectors: x 0.7 and y 0.9 lie at about 52 degrees, 52 / 45 = 1, which
  // is up and right.
  const u32 degrees = angle * 360u / TZ_ANGLE_FULL_TURN;
  // The bits are added to the status itself, so real d-pad presses stay and the button queries,
  // edges included, see the stick as ordinary buttons.
  status.button |= kSectorBits[degrees / kDegreesPerSector];
}

// Bit i of the status owns slot i. A held button gains dt on its first sample too, so three
// samples of 0.02 s read 0.06; a sample without the bit sets its times back to 0.
void AdvanceHoldTimes(tLunaboxPad& pad, const PADStatus& status, f32 dt) {
  for (int i = 0; i < PAD_NUM_TIMED_BUTTONS; ++i) {
    if ((status.button & (1u << i)) != 0) {
      pad.fButtonStateTime[i] += dt;
    } else {
      pad.fButtonStateTime[i] = 0.0f;
      pad.fButtonTimeSinceLastRepeat[i] = 0.0f;
    }
  }
}

// The motor's own timer: once it runs out the motor is let run down.
void RunRumbleDown(int chan, f32 dt) {
  tLunaboxPad& pad = g_aLunaboxPads[chan];
  if (pad.bRumbleActive == 0) return;
  pad.fRumbleTimer -= dt;
  // The test is strict, so the motor stops on the step that takes the timer below 0: a duration of
  // 0.05 with steps of 0.02 leaves 0.03, 0.01, then -0.01 and the stop.
  if (pad.fRumbleTimer < 0.0f) {
    pad.bRumbleActive = 0;
    PADControlMotor(chan, PAD_MOTOR_STOP);
  }
}

// One sample: read, clamp, and each controller's state from its status.
void Sample(f32 holdDt, bool runRumble, f32 rumbleDt) {
  // The last read becomes the previous one before PADRead overwrites the other array. Without the
  // swap the edge queries would have nothing to compare with.
  std::swap(g_pPadStatusCurrent, g_pPadStatusPrevious);
  PADRead(g_pPadStatusCurrent);
  for (int chan = 0; chan < PAD_MAX_PADS; ++chan) {
    // Noted before the loop below, which replaces such a status, error code included, with the
    // previous one. One failing channel is enough to skip the next sample for the four of them.
    if (g_pPadStatusCurrent[chan].err == PAD_ERR_TRANSFER) s_SkipNextSample = true;
  }
  PADClamp(g_pPadStatusCurrent);

  u32 resetMask = 0;
  for (int chan = 0; chan < PAD_MAX_PADS; ++chan) {
    PADStatus& status = g_pPadStatusCurrent[chan];
    const PADStatus& previous = g_pPadStatusPrevious[chan];
    tLunaboxPad& pad = g_aLunaboxPads[chan];
    switch (status.err) {
      // Both reads now hold the same buttons, so no edge is reported, and the hold times stand
      // still for this sample.
      case PAD_ERR_TRANSFER:
        // The controller keeps its last good state.
        status = previous;
        break;
      case PAD_ERR_NONE:
        // The order matters: the mapping needs the scaled stick, and the hold times need the d-pad
        // bits that the mapping adds.
        StoreAnalogues(pad, status);
        MapLeftStickToDPad(chan, pad, status);
        AdvanceHoldTimes(pad, status, holdDt);
        break;
      case PAD_ERR_NO_CONTROLLER:
        // Clears the state once, on the sample where a working controller disappears; this also
        // drops its rumble flag and timer. The reset bit, by contrast, is set on each sample that
        // finds the channel empty.
        if (previous.err == PAD_ERR_NONE) pad = tLunaboxPad{};
        resetMask |= kChannelBits[chan];
        break;
      default:
        // Not ready yet: the state stays as it was.
        break;
    }
    if (runRumble) RunRumbleDown(chan, rumbleDt);
  }
  // A controller plugged in later is only found on a channel that was reset.
  if (resetMask != 0) PADReset(resetMask);
}

}  // namespace

PADStatus* g_pPadStatusCurrent = s_StatusBuffers[0];
PADStatus* g_pPadStatusPrevious = s_StatusBuffers[1];
tLunaboxPad g_aLunaboxPads[PAD_MAX_PADS] = {};
bool cPlatPad::m_bDisableRumble = false;

// ---- cPlatPad ----------------------------------------------------------------------

cPlatPad::cPlatPad(int padNum) {
  // A number out of range falls back to channel 0, so m_nPadNum can index the per-channel arrays
  // without further checks.
  if (padNum < 0 || padNum >= PAD_MAX_PADS) {
    OSReport("cPlatPad: controller %d refused: channels are 0 to %d; using 0\n", padNum, PAD_MAX_PADS - 1);
    padNum = 0;
  }
  m_nPadNum = padNum;
  m_bMapLeftAnalogToDPad = 0;
}

bool cPlatPad::IsConnected() {
  const s8 err = CurrentStatus(m_nPadNum).err;
  return err == PAD_ERR_NONE || err == PAD_ERR_TRANSFER;
}

bool cPlatPad::IsPressed(int button, bool remap) {
  // A mask of several buttons counts as pressed when at least one of them is held.
  return (CurrentStatus(m_nPadNum).button & ButtonMask(button, remap)) != 0;
}

float cPlatPad::GetPressure(int button, bool remap) {
  const u32 mask = ButtonMask(button, remap);
  // Only a mask that is exactly L or R gives the travel, even before the trigger's button bit is
  // set; a combined mask falls through to 1 or 0.
  if (mask == PAD_TRIGGER_L) return PadState(m_nPadNum).fTriggerLeft;
  if (mask == PAD_TRIGGER_R) return PadState(m_nPadNum).fTriggerRight;
  return (CurrentStatus(m_nPadNum).button & mask) != 0 ? 1.0f : 0.0f;
}

float cPlatPad::GetPressureDerivative(int button, bool remap) {
#if TZ_RELEASE
  return 0.0f;
#else
  const u32 mask = ButtonMask(button, remap);
  // Keeps the divisions below away from a zero or tiny frame time.
  if (std::fabs(cPadManager::m_DeltaT) <= PAD_MIN_DERIVATIVE_DT) return 0.0f;
  // The derived state holds current values only, so the previous travel is scaled again from the
  // raw read. Raw 75 then 120 is 0.5 then 0.8, and over 0.05 s that gives 6 per second.
  const PADStatus& previous = PreviousStatus(m_nPadNum);
  if (mask == PAD_TRIGGER_L)
    return (PadState(m_nPadNum).fTriggerLeft - previous.triggerLeft / PLATPAD_TRIGGER_SCALE) / cPadManager::m_DeltaT;
  if (mask == PAD_TRIGGER_R)
    return (PadState(m_nPadNum).fTriggerRight - previous.triggerRight / PLATPAD_TRIGGER_SCALE) / cPadManager::m_DeltaT;
  return 0.0f;
#endif
}

bool cPlatPad::PlatJustPressed(int button, bool remap) {
  const u32 mask = ButtonMask(button, remap);
  // With several buttons in the mask this is an edge only if none of them was held in the previous
  // read.
  return (CurrentStatus(m_nPadNum).button & mask) != 0 && (PreviousStatus(m_nPadNum).button & mask) == 0;
}

bool cPlatPad::PlatJustReleased(int button, bool remap) {
  const u32 mask = ButtonMask(button, remap);
  return (CurrentStatus(m_nPadNum).button & mask) == 0 && (PreviousStatus(m_nPadNum).button & mask) != 0;
}

float cPlatPad::GetButtonStateTime(int button, bool remap) {
  const int index = GetButtonIndex(ButtonMask(button, remap));
  // An index outside the timed buttons, the negative ones included, has no slot in the array and
  // answers 0.
  if (index < 0 || index >= PAD_NUM_TIMED_BUTTONS) return 0.0f;
  return PadState(m_nPadNum).fButtonStateTime[index];
}

float cPlatPad::AnalogLeftX() { return PadState(m_nPadNum).fAnalogLeftX; }
float cPlatPad::AnalogLeftY() { return PadState(m_nPadNum).fAnalogLeftY; }
float cPlatPad::AnalogRightX() { return PadState(m_nPadNum).fAnalogRightX; }
float cPlatPad::AnalogRightY() { return PadState(m_nPadNum).fAnalogRightY; }

// Reads the live state even when a copy is active: StartRumble and StopRumble write there, and a
// copy would lag until its next refresh.
bool cPlatPad::RumbleActive() { return g_aLunaboxPads[m_nPadNum].bRumbleActive != 0; }

void cPlatPad::StartRumble(float duration, float, float) {
  if (m_bDisableRumble) return;
  PADControlMotor(m_nPadNum, PAD_MOTOR_RUMBLE);
  // A new rumble replaces the time left rather than adding to it.
  g_aLunaboxPads[m_nPadNum].fRumbleTimer = duration;
  g_aLunaboxPads[m_nPadNum].bRumbleActive = 1;
}

// Not held back by m_bDisableRumble, so a motor already running can still be stopped. Clearing the
// flag also keeps RunRumbleDown from sending a second stop.
void cPlatPad::StopRumble() {
  g_aLunaboxPads[m_nPadNum].bRumbleActive = 0;
  PADControlMotor(m_nPadNum, PAD_MOTOR_STOP_HARD);
}

// ---- start-up and sampling ---------------------------------------------------------

void InitPlatPad() {
  g_pPadStatusCurrent = s_StatusBuffers[0];
  g_pPadStatusPrevious = s_StatusBuffers[1];
  PADRead(g_pPadStatusCurrent);
  // With the same read in both arrays, a button already held at start-up does not show up as just
  // pressed.
  std::memcpy(g_pPadStatusPrevious, g_pPadStatusCurrent, sizeof(s_StatusBuffers[0]));
  for (tLunaboxPad& pad : g_aLunaboxPads) pad = tLunaboxPad{};
  s_SkipNextSample = false;
#if TZ_RELEASE
  for (PadCopy& copy : s_Copies) {
    std::memcpy(copy.current, g_pPadStatusCurrent, sizeof(copy.current));
    std::memcpy(copy.previous, g_pPadStatusCurrent, sizeof(copy.previous));
    for (tLunaboxPad& pad : copy.pads) pad = tLunaboxPad{};
  }
  s_pActiveCopy = nullptr;
#endif
}

void InitPads() {
  // Read before the loop and before UpdateMonkeyState, as both depend on the flag.
  g_bEnableLunaboxPadMonkey = Config::Global().Get<bool>("enable_pad_monkey", false);
  InitPlatPad();
  for (int p = 0; p < PAD_MAX_PADS; ++p) {
    if (g_bEnableLunaboxPadMonkey) {
      cPadManager::m_aPads[p] = GetPadMonkey(p);
    } else {
      s_PlatPads[p].m_bMapLeftAnalogToDPad = 0;
      cPadManager::m_aPads[p] = &s_PlatPads[p];
    }
  }
  if (g_bEnableLunaboxPadMonkey) UpdateMonkeyState(PADMONKEY_MATCH_PLAY);
  cPadManager::m_pRemapArray = g_pPadRemapArray;
  if (g_bEnableLunaboxPadMonkey) cPlatPad::m_bDisableRumble = true;
}

void UpdatePlatPad(float dt) {
  // Counted ahead of the skip test, so the count is of calls, not of reads. A skipped call leaves
  // both reads, the hold times and the rumble timers as they were.
  ++s_SampleCount;
  if (s_SkipNextSample) {
    s_SkipNextSample = false;
    return;
  }
  Sample(dt, /*runRumble=*/true, dt);
}

u32 PlatPadSampleCount() { return s_SampleCount; }

#if TZ_RELEASE

void SamplePadsAtRetrace() {
  if (s_SkipNextSample) {
    s_SkipNextSample = false;
    return;
  }
  // The rumble timers stay out of the retrace sample because UpdatePlatPadCopy runs them down;
  // doing both would end a rumble early.
  Sample(PLATPAD_RETRACE_FRAME_TIME, /*runRumble=*/false, 0.0f);
}

void InstallPadSamplingCallback() { PADSetSamplingCallback(SamplePadsAtRetrace); }

void UpdatePlatPadCopy(float dt, ePadCopy copy) {
  ++s_SampleCount;
  if (copy < 0 || copy >= PADCOPY_COUNT) {
    OSReport("UpdatePlatPadCopy: copy %d refused: no such copy\n", static_cast<int>(copy));
    return;
  }
  PADServiceSampling();
  PadCopy& c = s_Copies[copy];
  // The old current must move to previous before it is overwritten, or the edges are lost. If a
  // button goes down at the first of two retraces between refreshes, the live reads show no edge
  // after the second, but this copy still does.
  std::memcpy(c.previous, c.current, sizeof(c.previous));
  std::memcpy(c.current, g_pPadStatusCurrent, sizeof(c.current));
  std::memcpy(c.pads, g_aLunaboxPads, sizeof(c.pads));
  s_pActiveCopy = &c;
  // Only one of the two copies runs the timers, so refreshes for the fixed update do not count the
  // same time twice.
  if (copy == PADCOPY_DEFAULT) {
    for (int chan = 0; chan < PAD_MAX_PADS; ++chan) RunRumbleDown(chan, dt);
  }
}

#endif
