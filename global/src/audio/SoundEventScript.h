// The sound-event script: the compiled "audio/soundevents.byte_code" that
// decides what the crowd, the announcer and the music do about a match event,
// and its 18 native functions.  The audio-script event manager names the
// function to run (AudioScriptEventMgr.h); the natives push and set the crowd
// mood, play crowd reactions and world sounds, and play and stop streams.
//
// Script words: integers, floats (their bits), texts, and names as their
// lower-case hash: a track by "Music", "Announcer", "Priority" or "FE", a
// stream by its stream-list name.  Volumes are 0 to 100 for sounds (100: the
// table's) and 0 to 1 for streams; delays in seconds, fades in milliseconds.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/script/interpretercore.h"

class SoundEventScript : public InterpreterCore {
public:
  // ---- constants

  // The interpreter's stack, in words.
  static constexpr u32 STACK_WORDS = 10;
  static constexpr u32 FUNCTION_NAME_SIZE = 64;
  static constexpr const char* BYTE_CODE_FILE = "audio/soundevents.byte_code";

  enum PRIORITY_STREAM : s32 {
    CAPTAIN_CHANT = 0,
    GORATH_ATTACK = 1,
    SUDDEN_DEATH = 2,
  };
  enum STREAM_LOOPING : s32 {
    STREAM_DONT_LOOP = 0,
    STREAM_LOOP = 1,
  };

  // The native functions by number.
  enum NATIVE : u32 {
    NATIVE_ADJUST_CROWD_MOOD = 0,
    NATIVE_BLEND_FAST = 1,
    NATIVE_NOTHING = 2,
    NATIVE_PLAY_PRIORITY_STREAM = 3,
    NATIVE_PLAY_PRIORITY_STREAM_PARAM = 4,
    NATIVE_BOO_BIG = 5,
    NATIVE_BOO_SMALL = 6,
    NATIVE_OH_BIG = 7,
    NATIVE_OH_SMALL = 8,
    NATIVE_YEAH_SMALL = 9,
    NATIVE_PLAY_WORLD_SFX = 10,
    NATIVE_PLAY_WORLD_SFX_VOLUME = 11,
    NATIVE_PLAY_STREAM = 12,
    NATIVE_PLAY_STREAM_PARAM = 13,
    NATIVE_SET_CROWD_MOOD = 14,
    NATIVE_STOP_PRIORITY_STREAM = 15,
    NATIVE_STOP_TRACK = 16,
    NATIVE_STOP_WORLD_SFX = 17,
    NATIVE_COUNT = 18,
  };

  // ---- the match's instance

  // Loading the match audio: the script object with the whole image, which
  // becomes pInstance.  A missing or refused image leaves no script
  // (reported once): every raise then does nothing.
  static void LoadInstance();
  // Unloading it: the image freed, the object deleted, pInstance cleared.
  static void UnloadInstance();

  // An interpreter of 10 stack words without an image; the destructor frees
  // the image it was given (pByteCode).
  SoundEventScript();
  ~SoundEventScript() override;

  // Runs the function of that case-sensitive name, its name passed on to the
  // sounds it plays; a name the script lacks is skipped with a message.
  void RaiseFunction(const char* name);

  void DoFunctionCall(u32 index) override;

  // ---- the natives' operations

  void PlayStreamParam(u32 track, u32 stream, f32 volume, s32 looping, u32 fadeIn, u32 fadeOut, const char* param);
  void PlayStream(u32 track, u32 stream, f32 volume, s32 looping, u32 fadeIn, u32 fadeOut);
  void StopTrack(u32 track, u32 fadeOut);
  void PlayPriorityStreamParam(s32 which, f32 volume, s32 looping, u32 fadeIn, u32 fadeOut, const char* param);
  void PlayPriorityStream(s32 which, f32 volume, s32 looping, u32 fadeIn, u32 fadeOut);
  void StopPriorityStream(s32 which, u32 fadeOut);
  void StopWorldSfx(f32 time, const char* name);

  char mCurrentFunction[FUNCTION_NAME_SIZE];
  void* pByteCode;

  // The match's script (null outside a match, or when it failed to load).
  static SoundEventScript* pInstance;

private:
  // A crowd reaction drawn from one of the five tables.
  void PlayCrowdReaction(u32 native, f32 delay, f32 volume, s32 priority);
};
