// The sound-event script object: its image, the raising of its functions and
// its native functions.
#include "global/src/audio/SoundEventScript.h"

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/random.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/mastervolume.h"
#include "global/src/audio/prioritystream.h"
#include "global/src/audio/streamsetup.h"
#include "sdk/os/os.h"

// Loads the sound-event byte code for a match and lets it act on the game's audio. RaiseFunction
// hashes a function name, remembers the name and hands the hash to the interpreter; native calls
// made by the script come back through DoFunctionCall, which pops the arguments and passes them to
// the crowd mood, the world sound players or the stream tracks. pInstance is set by LoadInstance
// once the image has been accepted and cleared by UnloadInstance. The remembered name,
// mCurrentFunction, labels the reports and the world-sound events of whichever function is
// running.
SoundEventScript* SoundEventScript::pInstance = nullptr;

namespace {

constexpr u32 kImageAlignment = 32;
// Track names are hashed in lower case, as the script's own track words are, so these can be
// compared directly with a popped track argument.
constexpr u32 kMusicTrack = tzStringLowerHash("Music");
constexpr u32 kAnnouncerTrack = tzStringLowerHash("Announcer");
constexpr u32 kPriorityTrack = tzStringLowerHash("Priority");
// A reaction's volume when the script gives none (a negative one).
constexpr f32 kTableVolume = 100.0f;

// The crowd reaction tables of natives 5 to 9.
const u32 booBigSFX[] = {Audio::CROWDSFX_EVENT_BOO_BIG1, Audio::CROWDSFX_EVENT_BOO_BIG2, Audio::CROWDSFX_EVENT_BOO_BIG3};
const u32 booSmallSFX[] = {Audio::CROWDSFX_EVENT_BOO_SMALL1, Audio::CROWDSFX_EVENT_BOO_SMALL2,
                           Audio::CROWDSFX_EVENT_BOO_SMALL3};
const u32 ohBigSFX[] = {Audio::CROWDSFX_EVENT_OH_BIG1, Audio::CROWDSFX_EVENT_OH_BIG2, Audio::CROWDSFX_EVENT_OH_BIG3};
const u32 ohSmallSFX[] = {Audio::CROWDSFX_EVENT_OH_SMALL1, Audio::CROWDSFX_EVENT_OH_SMALL2,
                          Audio::CROWDSFX_EVENT_OH_SMALL3, Audio::CROWDSFX_EVENT_OH_SMALL4};
const u32 yeahSmallSFX[] = {Audio::CROWDSFX_EVENT_YEAH_SMALL1, Audio::CROWDSFX_EVENT_YEAH_SMALL2,
                            Audio::CROWDSFX_EVENT_YEAH_SMALL3};

// The count travels with the pointer because the tables differ in length: ohSmallSFX has four
// types, the others three.
struct ReactionTable {
  const u32* types;
  u32 count;
};
// Indexed by the native's number less NATIVE_BOO_BIG, so the rows must keep the order of natives 5
// to 9: boo big, boo small, oh big, oh small, yeah small.
const ReactionTable kReactions[] = {
    {booBigSFX, sizeof booBigSFX / sizeof booBigSFX[0]},
    {booSmallSFX, sizeof booSmallSFX / sizeof booSmallSFX[0]},
    {ohBigSFX, sizeof ohBigSFX / sizeof ohBigSFX[0]},
    {ohSmallSFX, sizeof ohSmallSFX / sizeof ohSmallSFX[0]},
    {yeahSmallSFX, sizeof yeahSmallSFX / sizeof yeahSmallSFX[0]},
};

// A mood the crowd knows: the script's word is refused otherwise, since the
// crowd indexes its tables by it.
bool KnownMood(s32 mood, const char* native) {
  // Both ends are accepted, 0 as well as CM_Neutral; the signed comparison also catches a negative
  // word from the script.
  if (mood >= 0 && mood <= CrowdMood::CM_Neutral) return true;
  OSReport("Sound events: %s refuses mood %d\n", native, static_cast<int>(mood));
  return false;
}

// The crowd mood traces go nowhere.
void CrowdTrace(const char*, int, int) {}

}  // namespace

// ---- the match's instance ------------------------------------------------------------

void SoundEventScript::LoadInstance() {
  // Dropping the earlier instance first means a repeated load does not leak it, and that pInstance
  // stays null on each failure path below.
  UnloadInstance();
  unsigned long size = 0;
  void* image = tzLoadEntireFile(BYTE_CODE_FILE, &size, kImageAlignment, AllocateStart);
  if (image == nullptr) {
    OSReport("Sound events: \"%s\" cannot be read; the match has no sound-event script\n", BYTE_CODE_FILE);
    return;
  }
  SoundEventScript* script = new SoundEventScript();
  // The script owns the image from here on, before the byte code is checked, so the delete on
  // refusal frees the image too and no separate tzFree is needed.
  script->pByteCode = image;
  if (!script->LoadByteCode(image, static_cast<u32>(size), BYTE_CODE_FILE)) {
    OSReport("Sound events: \"%s\" is refused; the match has no sound-event script\n", BYTE_CODE_FILE);
    delete script;
    return;
  }
  // Published last: code that looks at pInstance finds either null or a script whose byte code was
  // accepted.
  pInstance = script;
}

// Can be called with no script loaded, since deleting null does nothing; LoadInstance relies on
// that for its first load.
void SoundEventScript::UnloadInstance() {
  delete pInstance;
  pInstance = nullptr;
}

// The name starts as an empty string so that a report printed before the first RaiseFunction still
// reads terminated text.
SoundEventScript::SoundEventScript() : InterpreterCore(STACK_WORDS), pByteCode(nullptr) { mCurrentFunction[0] = '\0'; }

SoundEventScript::~SoundEventScript() { tzFree(pByteCode); }

void SoundEventScript::RaiseFunction(const char* name) {
  // Function names go through the case-sensitive hash, unlike track names, so a name spelled with
  // other capitals counts as a missing function.
  const u32 hash = tzStringHash(name);
  if (!FunctionExists(hash)) {
    OSReport("Sound events: the script has no function %s; skipped\n", name);
    return;
  }
  // The copy has to precede the call, because the natives that run inside CallFunction read
  // mCurrentFunction for their reports and events.
  tzStrNCpy(mCurrentFunction, name, FUNCTION_NAME_SIZE);
  CallFunction(hash);
}

// ---- the natives ---------------------------------------------------------------------

void SoundEventScript::DoFunctionCall(u32 index) {
  // Arguments come off the stack last first.
  switch (index) {
    case NATIVE_ADJUST_CROWD_MOOD: {
      s32 mood, amount;
      // The script pushes mood, then amount, so amount is on top. Here and in the other natives a
      // failed pop returns at once, before any audio call is made with an unset argument.
      if (!PopInt(&amount) || !PopInt(&mood)) return;
      if (!CrowdMood::g_Initd || !KnownMood(mood, "AdjustCrowdMood")) return;
      CrowdMood::AdjustMood(static_cast<CrowdMood::CROWD_MOOD>(mood), static_cast<unsigned long>(amount));
      CrowdTrace("Crowd mood adjusted to %d %d\n", CrowdMood::g_CrowdState.DestMood,
                 CrowdMood::g_CrowdState.DestMoodLevel);
      return;
    }
    case NATIVE_BLEND_FAST:
      CrowdMood::InitiateFastCrowdTransition();
      return;
    // Takes its two words off the stack and does nothing with them, so the arguments the script
    // pushed do not stay behind for the next native.
    case NATIVE_NOTHING: {
      ScriptWord a, b;
      if (!PopWord(&b)) return;
      PopWord(&a);
      return;
    }
    case NATIVE_PLAY_PRIORITY_STREAM: {
      s32 which, looping, fadeIn, fadeOut;
      f32 volume;
      // The pops mirror the push order which, volume, looping, fadeIn, fadeOut. Swapping two of
      // them would still compile but would hand a fade to the wrong parameter or read float bits
      // as an integer.
      if (!PopInt(&fadeOut) || !PopInt(&fadeIn) || !PopInt(&looping) || !PopFloat(&volume) || !PopInt(&which)) return;
      PlayPriorityStream(which, volume, looping, static_cast<u32>(fadeIn), static_cast<u32>(fadeOut));
      return;
    }
    case NATIVE_PLAY_PRIORITY_STREAM_PARAM: {
      s32 which, looping, fadeIn, fadeOut;
      f32 volume;
      const char* param;
      // The text is pushed after the five words of the plain variant, so it comes off first; the
      // remaining order is the same.
      if (!PopString(&param) || !PopInt(&fadeOut) || !PopInt(&fadeIn) || !PopInt(&looping) || !PopFloat(&volume) ||
          !PopInt(&which))
        return;
      PlayPriorityStreamParam(which, volume, looping, static_cast<u32>(fadeIn), static_cast<u32>(fadeOut), param);
      return;
    }
    case NATIVE_BOO_BIG:
    case NATIVE_BOO_SMALL:
    case NATIVE_OH_BIG:
    case NATIVE_OH_SMALL:
    // The five reactions take the same arguments; the native's own number is passed on and selects
    // the table.
    case NATIVE_YEAH_SMALL: {
      f32 delay, volume;
      s32 priority;
      if (!PopInt(&priority) || !PopFloat(&volume) || !PopFloat(&delay)) return;
      PlayCrowdReaction(index, delay, volume, priority);
      return;
    }
    case NATIVE_PLAY_WORLD_SFX:
    case NATIVE_PLAY_WORLD_SFX_VOLUME: {
      f32 delay, volume = kTableVolume;
      s32 priority;
      const char* name;
      if (!PopInt(&priority)) return;
      // The volume lies between priority and name, so it must be popped exactly here and just for
      // the variant that pushes it; the other keeps kTableVolume.
      if (index == NATIVE_PLAY_WORLD_SFX_VOLUME && !PopFloat(&volume)) return;
      if (!PopString(&name) || !PopFloat(&delay)) return;
      const Audio::SoundEventData event{mCurrentFunction, priority};
      Audio::PlaySFXEventFromScript(event, name, volume, delay);
      return;
    }
    case NATIVE_PLAY_STREAM:
    case NATIVE_PLAY_STREAM_PARAM: {
      s32 track, stream, looping, fadeIn, fadeOut;
      f32 volume;
      const char* param = nullptr;
      // Only the variant with a parameter has a text on top of the stack. For the other, param
      // stays null and both end in the same PlayStreamParam call.
      if (index == NATIVE_PLAY_STREAM_PARAM && !PopString(&param)) return;
      if (!PopInt(&fadeOut) || !PopInt(&fadeIn) || !PopInt(&looping) || !PopFloat(&volume) || !PopInt(&stream) ||
          !PopInt(&track))
        return;
      PlayStreamParam(static_cast<u32>(track), static_cast<u32>(stream), volume, looping, static_cast<u32>(fadeIn),
                      static_cast<u32>(fadeOut), param);
      return;
    }
    case NATIVE_SET_CROWD_MOOD: {
      s32 mood, level;
      if (!PopInt(&level) || !PopInt(&mood)) return;
      if (!KnownMood(mood, "SetCrowdMood")) return;
      CrowdMood::SetMood(static_cast<CrowdMood::CROWD_MOOD>(mood), static_cast<unsigned long>(level));
      CrowdTrace("Crowd mood set to %d %d\n", mood, level);
      return;
    }
    case NATIVE_STOP_PRIORITY_STREAM: {
      s32 which, fadeOut;
      if (!PopInt(&fadeOut) || !PopInt(&which)) return;
      StopPriorityStream(which, static_cast<u32>(fadeOut));
      return;
    }
    case NATIVE_STOP_TRACK: {
      s32 track, fadeOut;
      if (!PopInt(&fadeOut) || !PopInt(&track)) return;
      StopTrack(static_cast<u32>(track), static_cast<u32>(fadeOut));
      return;
    }
    case NATIVE_STOP_WORLD_SFX: {
      f32 time;
      const char* name;
      if (!PopString(&name) || !PopFloat(&time)) return;
      StopWorldSfx(time, name);
      return;
    }
    default:
      // Reported; the development program breaks into the debugger here.
      FailUnknownFunction(index);
      return;
  }
}

// Picks a random type from the native's table and plays it as a 2D sound on gCrowdSFX. Nothing is
// played until that player is initialised and both audio flags are set. The native must be 5 to 9,
// which the case labels in DoFunctionCall ensure.
void SoundEventScript::PlayCrowdReaction(u32 native, f32 delay, f32 volume, s32 priority) {
  if (!Audio::gCrowdSFX.IsInited() || !Audio::g_bAudioInitialized || !Audio::g_bWorldSFXInitialized) return;
  // For example NATIVE_OH_SMALL gives 8 - 5 = 3, the ohSmallSFX row with its four types.
  const ReactionTable& table = kReactions[native - NATIVE_BOO_BIG];
  Audio::SoundAttributes attributes;
  attributes.mu_Type = table.types[tzRandom(table.count, &tzDefaultSeed)];
  // A volume of 0 is kept as 0; only a negative one is replaced by the table's.
  attributes.mf_Volume = volume < 0.0f ? kTableVolume : volume;
  attributes.mf_VolAdjustment = 0.0f;
  attributes.mf_DelayTime = delay;
  attributes.mb_Is3D = false;
  attributes.mi_GroupPriority = priority;
  Audio::gCrowdSFX.Play(attributes);
}

// ---- streams -------------------------------------------------------------------------

void SoundEventScript::PlayStreamParam(u32 track, u32 stream, f32 volume, s32 looping, u32 fadeIn, u32 fadeOut,
                                       const char* param) {
  // A missing track manager and an unknown track hash both end as a null target, so one check and
  // one report cover them.
  AudioStreamTrack::StreamTrack* target = g_pTrackManager != nullptr ? g_pTrackManager->GetTrack(track) : nullptr;
  if (target == nullptr) {
    OSReport("Sound events: %s names no track (0x%08X); the stream is not played\n", mCurrentFunction, track);
    return;
  }
  // Music and announcer streams follow their own volume settings; any other track keeps the
  // script's volume. With a script volume of 0.8 and gMusicVolume at 0.5, a music stream plays at
  // 0.4.
  f32 scale = 1.0f;
  if (track == kMusicTrack) scale = Audio::gMusicVolume;
  if (track == kAnnouncerTrack) scale = Audio::gVoiceVolume;
  const f32 product = volume * scale;
  // A muted setting or a zero volume returns before the track is touched, so what it was playing
  // carries on. Written as a negated comparison, the test also turns away a NaN from the script's
  // float bits.
  if (!(product > 0.0f)) return;
  target->PlayStream(stream, product, looping == STREAM_LOOP, fadeIn, fadeOut, param,
                     Audio::MasterVolume::VG_Special);
}

void SoundEventScript::PlayStream(u32 track, u32 stream, f32 volume, s32 looping, u32 fadeIn, u32 fadeOut) {
  PlayStreamParam(track, stream, volume, looping, fadeIn, fadeOut, nullptr);
}

// Acts on the whole track whatever stream it is playing, in contrast to StopPriorityStream, which
// first compares the stream.
void SoundEventScript::StopTrack(u32 track, u32 fadeOut) {
  AudioStreamTrack::StreamTrack* target = g_pTrackManager != nullptr ? g_pTrackManager->GetTrack(track) : nullptr;
  if (target == nullptr) {
    OSReport("Sound events: %s names no track (0x%08X) to stop\n", mCurrentFunction, track);
    return;
  }
  target->Stop(fadeOut);
}

void SoundEventScript::PlayPriorityStreamParam(s32 which, f32 volume, s32 looping, u32 fadeIn, u32 fadeOut,
                                               const char* param) {
  if (g_pPriorityStream == nullptr) {
    OSReport("Sound events: %s asks for priority stream %d, but the match has no priority stream\n",
             mCurrentFunction, static_cast<int>(which));
    return;
  }
  // StreamIdOf turns the script's small number into the stream's id; StopPriorityStream uses the
  // same conversion, so the two agree on which stream is meant. The volume is passed on without
  // the music or voice scaling of PlayStreamParam.
  g_pPriorityStream->PlayStream(PriorityStream::StreamIdOf(which), volume, looping != 0, fadeIn, fadeOut, param);
}

void SoundEventScript::PlayPriorityStream(s32 which, f32 volume, s32 looping, u32 fadeIn, u32 fadeOut) {
  PlayPriorityStreamParam(which, volume, looping, fadeIn, fadeOut, nullptr);
}

// Stops the priority track's head if it is the stream asked for. A stop that arrives after another
// stream has become the head therefore leaves that one playing, and an empty track is left alone.
void SoundEventScript::StopPriorityStream(s32 which, u32 fadeOut) {
  AudioStreamTrack::StreamTrack* track =
      g_pPriorityStream != nullptr && g_pTrackManager != nullptr ? g_pTrackManager->GetTrack(kPriorityTrack) : nullptr;
  if (track == nullptr) {
    OSReport("Sound events: %s stops priority stream %d, but the match has no priority stream\n", mCurrentFunction,
             static_cast<int>(which));
    return;
  }
  const AudioStreamTrack::StreamTrack::QUEUED_STREAM* head = track->GetHead();
  if (head != nullptr && head->StreamId == PriorityStream::StreamIdOf(which)) track->StopHead(fadeOut);
}

void SoundEventScript::StopWorldSfx(f32, const char* name) { Audio::StopWorldSFXbyStr(name); }
