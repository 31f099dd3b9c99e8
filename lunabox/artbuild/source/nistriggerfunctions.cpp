// The generated function table of the cut-scene trigger script
// (nistriggers.natives; the release program's nistriggers_release.natives):
// each native appends one trigger to the scene whose trigger function runs.
//
// Arguments come off the stack last first.  A failed take has stopped the
// script with its reason; nothing is appended then.
#include "global/src/render/nis.h"
#include "global/src/render/nisplayer.h"

namespace {

// The release program's sound flag: exactly 1 asks that the sound outlive a
// scene that played to its end.
#if TZ_RELEASE
constexpr s32 kOutlivesSceneFlag = 1;
#endif

}  // namespace

// Turns one native call of the script into at most one trigger on mNisForTriggerLoading. The
// arguments are popped into shared locals, a case picks the trigger type and places the values in
// params, and the frame is popped after the switch because it is the first argument of every
// function. Each early return leaves before AddTrigger, so a half-read call never adds a trigger.
// A new function needs its pops in exactly the reverse of its script order, or the later takes
// read the wrong words.
void NisPlayer::DoFunctionCall(u32 func) {
  if (func >= NIS_NUM_FUNCTIONS) {
    FailUnknownFunction(func);
    return;
  }
  Nis::TriggerParams params;
  f32 frame = 0.0f;
  f32 value = 0.0f;
  s32 a = 0, b = 0, c = 0, d = 0;
  const char* name = nullptr;
  const char* target = nullptr;
  NisTriggerType type = NIS_TRIGGER_TYPE_EFFECT;
#if TZ_RELEASE
  // Stays 0 for functions that take no flag, so the test after the switch cannot match for them.
  s32 flag = 0;
  // The flag comes last in script order, so it is popped first.
  switch (func) {
    case NIS_FN_TRIGGER_CHAR_SOUND:
    case NIS_FN_TRIGGER_CHAR_SOUND_VOLUME:
    case NIS_FN_TRIGGER_RANDOM_DIALOGUE:
    case NIS_FN_TRIGGER_WORLD_SOUND:
    case NIS_FN_TRIGGER_WORLD_SOUND_VOLUME:
      if (!PopInt(&flag)) return;
      break;
    default: break;
  }
#endif
  switch (func) {
    case NIS_FN_TRIGGER_EFFECT:
      // The script order is frame, name, target, number; the number therefore comes off first and
      // the frame last.
      if (!PopInt(&a) || !PopString(&target) || !PopString(&name)) return;
      type = NIS_TRIGGER_TYPE_EFFECT;
      params.param1 = static_cast<u32>(a);
      break;
    case NIS_FN_TRIGGER_CHAR_SOUND:
    case NIS_FN_TRIGGER_STOP_CHAR_SOUND:
      // Playing and stopping take the same arguments, so they share a case and differ only in the
      // type chosen below.
      if (!PopString(&target) || !PopInt(&a) || !PopString(&name)) return;
      type = func == NIS_FN_TRIGGER_CHAR_SOUND ? NIS_TRIGGER_TYPE_PLAY_SOUND : NIS_TRIGGER_TYPE_STOP_SOUND;
      params.param1 = static_cast<u32>(a);
      break;
    case NIS_FN_TRIGGER_CHAR_SOUND_VOLUME:
      if (!PopString(&target) || !PopFloat(&value) || !PopInt(&a) || !PopString(&name)) return;
      type = NIS_TRIGGER_TYPE_PLAY_SOUND;
      params.param1 = static_cast<u32>(a);
      params.float1 = value;
      break;
    case NIS_FN_TRIGGER_RANDOM_DIALOGUE:
      // Here the first word taken, the later one in the script, becomes param1, and the earlier
      // one becomes param2.
      if (!PopString(&target) || !PopInt(&a) || !PopInt(&b)) return;
      type = NIS_TRIGGER_TYPE_PLAY_RANDOM_DIALOGUE;
      name = "";
      params.param1 = static_cast<u32>(a);
      params.param2 = static_cast<u32>(b);
      break;
    case NIS_FN_TRIGGER_PLAY_STREAM:
      // Taken from d back to a, so that param1 to param4 follow the script's order.
      if (!PopInt(&d) || !PopInt(&c) || !PopInt(&b) || !PopInt(&a)) return;
      type = NIS_TRIGGER_TYPE_PLAY_STREAM;
      params.param1 = static_cast<u32>(a);
      params.param2 = static_cast<u32>(b);
      params.param3 = static_cast<u32>(c);
      params.param4 = static_cast<u32>(d);
      break;
    case NIS_FN_TRIGGER_WORLD_SOUND:
    case NIS_FN_TRIGGER_STOP_WORLD_SOUND:
      if (!PopString(&target) || !PopString(&name)) return;
      type = func == NIS_FN_TRIGGER_WORLD_SOUND ? NIS_TRIGGER_TYPE_PLAY_SOUND : NIS_TRIGGER_TYPE_STOP_SOUND;
      break;
    case NIS_FN_TRIGGER_WORLD_SOUND_VOLUME:
      if (!PopString(&target) || !PopFloat(&value) || !PopString(&name)) return;
      type = NIS_TRIGGER_TYPE_PLAY_SOUND;
      params.float1 = value;
      break;
    case NIS_FN_TRIGGER_RAISE_EVENT:
      if (!PopString(&target) || !PopString(&name)) return;
      type = NIS_TRIGGER_TYPE_RAISE_EVENT;
      break;
    case NIS_FN_TRIGGER_REGISTER_GOAL_AUDIO: type = NIS_TRIGGER_TYPE_REGISTER_GOAL_AUDIO; break;
    case NIS_FN_TRIGGER_SET_ACTIVE_STREAM_LOOPING:
      if (!PopInt(&a) || !PopInt(&b)) return;
      type = NIS_TRIGGER_TYPE_SET_ACTIVE_STREAM_LOOPING;
      // Any non-zero value counts as true and is stored as exactly 1.
      params.param1 = a != 0 ? 1u : 0u;
      params.param2 = static_cast<u32>(b);
      break;
    case NIS_FN_TRIGGER_STOP_ALL_STREAMS: type = NIS_TRIGGER_TYPE_STOP_ALL_STREAMS; break;
    case NIS_FN_TRIGGER_STOP_STREAM:
      if (!PopInt(&a)) return;
      type = NIS_TRIGGER_TYPE_STOP_STREAM;
      params.param1 = static_cast<u32>(a);
      break;
    case NIS_FN_TRIGGER_TIME_DILATION:
      if (!PopFloat(&value)) return;
      type = NIS_TRIGGER_TYPE_TIME_DILATION;
      params.float1 = value;
      break;
    // An id below NIS_NUM_FUNCTIONS with no case of its own appends nothing and takes no frame.
    default: return;
  }
  if (!PopFloat(&frame)) return;
#if TZ_RELEASE
  // Only 1 sets the mark; any other value leaves params as they are. Random dialogue already uses
  // param2 for its second number, so its mark goes into param3, while the sounds use param2.
  if (flag == kOutlivesSceneFlag) {
    if (func == NIS_FN_TRIGGER_RANDOM_DIALOGUE)
      params.param3 = 1u;
    else if (func == NIS_FN_TRIGGER_CHAR_SOUND || func == NIS_FN_TRIGGER_CHAR_SOUND_VOLUME ||
             func == NIS_FN_TRIGGER_WORLD_SOUND || func == NIS_FN_TRIGGER_WORLD_SOUND_VOLUME)
      params.param2 = 1u;
  }
#endif
  // A world sound's class is none.
  if (func == NIS_FN_TRIGGER_WORLD_SOUND || func == NIS_FN_TRIGGER_WORLD_SOUND_VOLUME ||
      func == NIS_FN_TRIGGER_STOP_WORLD_SOUND)
    params.param1 = 0xFFFFFFFFu;
  // Tested after all the pops, so the call's arguments leave the stack even when there is no scene
  // to add to.
  if (mNisForTriggerLoading == nullptr) return;
  mNisForTriggerLoading->AddTrigger(type, frame, name, target, &params);
}
