// The generated function table of the animation-tag scripts: the natives that
// trigger-file functions call to start and stop sounds by name.
//
// The compiled trigger functions leave one word above the arguments of each of
// these natives; it is taken off and never read.  A sound name is a text of the
// script's string segment, the class an integer word and the volume the bit
// pattern of a float.  The results of the audio calls are not wanted.
#include "global/src/audio/audio.h"

// The release program's plays by name also say whether the sound is tracked:
// world sounds are, character sounds are not.
#if TZ_RELEASE
#define MD_ANIMTAG_WORLD_KEEP_TRACK true,
#define MD_ANIMTAG_CHAR_KEEP_TRACK false,
#else
#define MD_ANIMTAG_WORLD_KEEP_TRACK
#define MD_ANIMTAG_CHAR_KEEP_TRACK
#endif
#include "global/src/triggers/animtagscriptinterpreter.h"

namespace {

// What the natives without a volume or delay of their own pass.
constexpr f32 kAnimTagDefaultVolume = 100.0f;
constexpr f32 kAnimTagNoDelay = -1.0f;

}   // namespace

void BrevanneAnimTagScriptInterpreter::DoFunctionCall(u32 function) {
  if (function >= ANIMTAG_NUM_FUNCTIONS) {
    FailUnknownFunction(function);
    return;
  }
  ScriptWord unused = 0;
  const char* name = nullptr;
  s32 character = 0;
  f32 volume = 0.0f;
  // A failed take has stopped the script with its reason; nothing is played.
  if (!PopWord(&unused)) return;
  switch (function) {
    case ANIMTAG_PLAY_CHAR_SFX:
      if (!PopInt(&character) || !PopString(&name)) return;
      Audio::PlayCharSFXbyStr(name, static_cast<NisCharacterClass>(character), kAnimTagDefaultVolume,
                              kAnimTagNoDelay, false, MD_ANIMTAG_CHAR_KEEP_TRACK nullptr, nullptr);
      break;
    case ANIMTAG_PLAY_CHAR_SFX_AT_VOLUME:
      if (!PopFloat(&volume) || !PopInt(&character) || !PopString(&name)) return;
      Audio::PlayCharSFXbyStr(name, static_cast<NisCharacterClass>(character), volume, kAnimTagNoDelay, false,
                              MD_ANIMTAG_CHAR_KEEP_TRACK nullptr, nullptr);
      break;
    case ANIMTAG_PLAY_WORLD_SFX:
      if (!PopString(&name)) return;
      Audio::PlayWorldSFXbyStr(name, kAnimTagDefaultVolume, kAnimTagNoDelay, false, MD_ANIMTAG_WORLD_KEEP_TRACK nullptr,
                               nullptr);
      break;
    case ANIMTAG_PLAY_WORLD_SFX_AT_VOLUME:
      if (!PopFloat(&volume) || !PopString(&name)) return;
      Audio::PlayWorldSFXbyStr(name, volume, kAnimTagNoDelay, false, MD_ANIMTAG_WORLD_KEEP_TRACK nullptr, nullptr);
      break;
    case ANIMTAG_STOP_CHAR_SFX:
      if (!PopInt(&character) || !PopString(&name)) return;
      Audio::StopCharSFXbyStr(name, static_cast<NisCharacterClass>(character));
      break;
    case ANIMTAG_STOP_WORLD_SFX:
      if (!PopString(&name)) return;
      Audio::StopWorldSFXbyStr(name);
      break;
  }
}
