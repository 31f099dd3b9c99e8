// Rumble actions: preset motor programs run on the controllers, one program
// per controller.
#include "global/src/pad/rumbleactions.h"

#include "sdk/os/os.h"

// Plays short motor programs made of start, stop and end operations on the controllers.
// BeginRumbleAction only files a program in the pad's slot of rumbleActionState;
// UpdateRumbleActions runs its first operation on the next call and steps through the rest. A wait
// that runs out leads into the next operation within the same call, while a 0 ms start or stop
// leaves the next one to the following call.
const RumbleOp opArraySmallContact[] = {{eRO_START, 70}, {eRO_END, 0}};
const RumbleOp opArrayMediumContact[] = {{eRO_START, 222}, {eRO_END, 0}};
const RumbleOp opArraySolidContact[] = {{eRO_START, 500}, {eRO_END, 0}};
const RumbleOp opArrayShotContact[] = {{eRO_START, 333}, {eRO_END, 0}};
const RumbleOp opArrayShootToScoreContact[] = {{eRO_START, 500}, {eRO_END, 0}};
#if TZ_RELEASE
const RumbleOp opArrayShootToScoreHyper[] = {
    {eRO_START, 250}, {eRO_STOP, 200}, {eRO_START, 500}, {eRO_STOP, 200}, {eRO_START, 999}, {eRO_END, 0},
};
#endif

RumbleActionState rumbleActionState[PAD_MAX_PADS] = {};

namespace {

// Milliseconds in a second.
constexpr f32 kMillisecondsPerSecond = 1000.0f;

const RumbleOp* ProgramOf(eRumbleActionPreset preset) {
  switch (preset) {
    case eRP_SMALL_CONTACT: return opArraySmallContact;
    case eRP_MEDIUM_CONTACT: return opArrayMediumContact;
    case eRP_SOLID_CONTACT: return opArraySolidContact;
    case eRP_SHOT_CONTACT: return opArrayShotContact;
#if TZ_RELEASE
    case eRP_SHOOT_TO_SCORE_HYPER: return opArrayShootToScoreHyper;
#endif
    case eRP_SHOOT_TO_SCORE_CONTACT: return opArrayShootToScoreContact;
    default: return nullptr;
  }
}

// Codes 0 and 1: wait the operation's time, or go straight on next frame.
void WaitOrAdvance(RumbleActionState& state, s32 milliseconds, cGlobalPad* pad, bool start) {
  if (milliseconds != 0) {
    // Seconds, to match dt: 222 ms becomes 0.222. The index stays on this operation until
    // UpdateRumbleActions has counted the wait down.
    state.waitTime = milliseconds / kMillisecondsPerSecond;
    state.waiting = 1;
    if (start) pad->StartRumble(state.waitTime, 0.0f, 0.0f);
  } else {
    ++state.index;
  }
}

}  // namespace

void BeginRumbleAction(eRumbleActionPreset preset, cGlobalPad* pad) {
  if (pad == nullptr) return;
  const RumbleOp* program = ProgramOf(preset);
  if (program == nullptr) {
    OSReport("BeginRumbleAction: preset %d refused: no such preset\n", static_cast<int>(preset));
    return;
  }
  // The number is the slot's index, so it is checked before the slot is touched; a refusal leaves
  // a running program as it was.
  const s32 chan = pad->m_nPadNum;
  if (chan < 0 || chan >= PAD_MAX_PADS) {
    OSReport("BeginRumbleAction: preset %d refused: pad number %d is not 0 to %d\n", static_cast<int>(preset),
             static_cast<int>(chan), PAD_MAX_PADS - 1);
    return;
  }
  RumbleActionState& state = rumbleActionState[chan];
  state.active = 1;
  state.program = program;
  state.index = 0;
  // waitTime needs no reset: it is read only while waiting is set, and WaitOrAdvance sets both.
  state.waiting = 0;
}

void UpdateRumbleActions(float dt) {
  for (int p = 0; p < PAD_MAX_PADS; ++p) {
    RumbleActionState& state = rumbleActionState[p];
    if (state.active == 0 || state.program == nullptr) continue;
    if (state.waiting != 0) {
      // Overshoot is dropped, not carried over: 70 ms at a dt of 0.016 ends on the fifth update,
      // after 80 ms.
      state.waitTime -= dt;
      if (state.waitTime > 0.0f) continue;
      ++state.index;
      state.waiting = 0;
    }
    cGlobalPad* pad = cPadManager::GetPad(p);
    // The wait above runs on without a pad, but the operation is held: the index has not moved
    // past it.
    if (pad == nullptr) continue;
    const RumbleOp& op = state.program[state.index];
    switch (op.code) {
      case eRO_START:
        WaitOrAdvance(state, op.milliseconds, pad, /*start=*/true);
        break;
      case eRO_STOP:
        pad->StopRumble();
        WaitOrAdvance(state, op.milliseconds, pad, /*start=*/false);
        break;
      case eRO_END:
        pad->StopRumble();
        state.active = 0;
        state.program = nullptr;
        break;
      default:
        break;
    }
  }
}
