// The front end's sound table and its sounds of game events.
//
// "audio/FEAnimAudio.txt" maps each front-end sound event name to the name of
// the world sound that plays for it, one "name = sound" token per line (tabs
// or line ends separate tokens, "#" starts a comment line).  The keys are
// hashed as written, so only lower-case keys are ever found.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/audio/GameAudio.h"
#include "global/src/audio/soundtypes.h"

class Event;

// The sound of the front-end event with this hash, played: the handle, or
// SFX_NO_HANDLE when nothing plays (no audio, an unknown event).
Audio::SFXHandle FEAudioPlayEvent(u32 hash);

// ---- constants -------------------------------------------------------------------

// The front-end sound table's file.
constexpr const char* FE_ANIM_AUDIO_FILE = "audio/FEAnimAudio.txt";
// Room for a sound name: 49 characters and the terminator.
constexpr int FE_ANIM_AUDIO_SOUND_NAME_SIZE = 50;

// The game events the front-end sound handler answers (its first and last).
constexpr u32 FE_AUDIO_EVENT_TOGGLE_UP = 54;
constexpr u32 FE_AUDIO_EVENT_TOGGLE_DOWN = 55;
constexpr u32 FE_AUDIO_EVENT_TOGGLE_LEFT = 56;
constexpr u32 FE_AUDIO_EVENT_TOGGLE_RIGHT = 57;
constexpr u32 FE_AUDIO_EVENT_SELECT_ACCEPT = 58;
constexpr u32 FE_AUDIO_EVENT_SELECT_BACK = 59;
constexpr u32 FE_AUDIO_EVENT_NONE = 60;
constexpr u32 FE_AUDIO_EVENT_PAUSE_MUSIC = 61;
constexpr u32 FE_AUDIO_EVENT_SCREEN_BEGIN = 62;
constexpr u32 FE_AUDIO_EVENT_SCREEN_END = 63;
constexpr u32 FE_AUDIO_EVENT_DENY = 64;
// These two carry the hash of a front-end sound event (HashData).
constexpr u32 FE_AUDIO_EVENT_ANIM_SOUND = 65;
constexpr u32 FE_AUDIO_EVENT_ANIM_SOUND_2 = 66;

// ---- the table -------------------------------------------------------------------

// One row: the event name's tzStringHash, as written in the file, and the
// sound's name.
struct AnimAudioEventLookup {
  u32 eventNameHash;
  char szSFXType[FE_ANIM_AUDIO_SOUND_NAME_SIZE];
};

// The rows, ascending by eventNameHash, and their count: built once when the
// audio starts and kept for the whole run; empty with audio off.
extern AnimAudioEventLookup* gp_AnimAudioEventTable;
extern int gNumAnimAudioEvents;

// Builds the table from the text of a sound table (read in place, never
// written), replacing any table before it.  A token that starts or ends with
// its "=" names no event or no sound: it is skipped and reported.
void ReadAnimAudioEventTable(const char* text, int size);
// The row of the event with this hash, or null.
const AnimAudioEventLookup* FindAnimAudioEvent(u32 hash);

// ---- where the sounds go ------------------------------------------------------------

// The two plays the front end's sounds end in: a world sound by its define
// name (the table's sounds) and one of the world bank by its number (the
// handler's).  They go to the audio; a test program sets its own to hear them.
struct FEAudioSink {
  Audio::SFXHandle (*playByName)(const char* name);
  void (*playWorld)(Audio::eWorldSFX sound);
};
extern FEAudioSink g_FEAudioSink;

// ---- the handler -----------------------------------------------------------------

// The front end's audio handler of game events (destination mask 2): the
// world bank's sounds of events 54 to 64, the pause music on 61, and on 65
// and 66 the front-end sound event whose hash the event carries.
void FEAudioEventHandler(Event* event, void* param);
