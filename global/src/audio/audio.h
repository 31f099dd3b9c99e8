// The game's audio front, the namespace Audio: the start-up with the three
// maps that turn names into kit IDs and sound types, the frame update, playing
// and stopping sounds by name, from the sound-event script and after a delay,
// the voice queries, and the thin forwarders to the platform audio (emitters,
// volume groups, output mode) with the 3D listener's record.
//
// Nothing plays, stops or answers before Initialize: every call then returns
// the invalid handle or false, and Update does nothing.
#pragma once

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/audio/GameAudio.h"
#include "global/src/audio/nischaracterclass.h"
#include "global/src/audio/soundprops.h"
#include "global/src/audio/soundtypes.h"

class cGameSFX;

namespace Audio {

// ---- constants -------------------------------------------------------------------------

// Slots of sounds waiting for their delay.
constexpr u32 NUM_DELAYED_SFX = 15;
// The surfaces of the character-and-surface tables, and their sound sets.
constexpr u32 NUM_SOUND_SURFACES = 5;
constexpr u32 NUM_SURFACE_SOUND_SETS = 14;
// The development master effects volume's group, and its start.
constexpr u8 MASTER_SFX_VOLUME_GROUP = 254;
constexpr u32 MASTER_SFX_VOLUME_FULL = 127;

// ---- records ----------------------------------------------------------------------------

// What the sound-event script passes with a sound.
struct SoundEventData {
  const char* eventName;
  s32 eventPriority;
};

// ---- state ------------------------------------------------------------------------------

// Set at the end of Initialize.
extern bool g_bAudioInitialized;
// The four world sound sets are bound (the loader sets it).
extern bool g_bWorldSFXInitialized;
// The game is paused: delayed sounds do not count down.
extern bool gbGameIsPaused;
// Set by the loader when a match's audio is prepared; the first start-of-play
// whistle resets the emitter pool and clears it.
extern bool gbStartingGame;
extern bool g_bHomeTeamHasJustScored;
// Seconds before the crowd's next captain chant may start.
extern f32 gChantDelayTimer;
// Seconds of Update so far: the clock of emitter and tracking stamps.
extern f32 g_fAudioTimer;
// The development master effects volume (0 to 127) and the one last sent.
extern u32 uSFXVolume;
extern u32 uCurrentSFXVolume;

// Per world sound type: its record (the world map points here), and its
// default kit sound and volume.
extern SoundStrToIDNode gWorldSFXInfo[NUM_WORLDSFX];
extern SFXData gWorldDefaultSFX[NUM_WORLDSFX];
// The sounds waiting for their delay; a slot is free while its type is
// 0xFFFFFFFF.
extern SoundAttributes gDelayedSFX[NUM_DELAYED_SFX];
// The character-and-surface tables: grass, metal, concrete, rubber, wood for
// each of Snouta, Fennet, HG, Clangos, Drubble, Belmo, Vantor, Querra,
// Nibbet, Skelvin, Grumbo, Pokko, Super and Gorath.
extern SoundPropAccessor* const surfaceSoundPropTables[NUM_SURFACE_SOUND_SETS * NUM_SOUND_SURFACES];

// ---- start-up and the frame -------------------------------------------------------------

// Starts the platform audio and fills the maps (again after a switch of
// Dolby Pro Logic II); false only when the platform does not start.
bool Initialize(bool useDolbyProLogic2);
// The frame: the timer, the master volume, fades and streams, the match's
// crowd and script events, the tracked sounds of every set, the delayed
// sounds, the listener and the emitters.
void Update(float dt);
// The frame's update of the 64 emitters: positions follow their sources,
// stopping tracked slots are stopped through their players.
void Update3DSFXEmitters();
// Unbinds the four world sound sets.
void UnloadWorldSFX();
// Silences every voice.
void Silence();

// ---- voices ---------------------------------------------------------------------------------

constexpr u32 GetSndIDError() { return SND_NO_VOICE; }
bool IsSFXPlaying(u32 voiceID);
bool StopSFX(u32 voiceID);

// ---- by name ----------------------------------------------------------------------------------

// The type of a world or character sound name (any letter case), 0xFFFFFFFF
// when the map does not hold it.
u32 FindWorldSFXType(const char* name);
u32 FindCharSFXType(const char* name);
// The world sound set that plays a type (by its value range), null beyond.
cGameSFX* WorldSetOfType(u32 type);

// Plays the named world, power-up, crowd or stadium sound with that volume
// (100: the table's) and delay (-1: none); a 3D sound follows the two
// vectors, which stay valid while it plays, and returns its emitter slot.
// SFX_NO_HANDLE when nothing plays.
#if TZ_RELEASE
SFXHandle PlayWorldSFXbyStr(const char* name, f32 volume, f32 delay, bool positional, bool keepTrack,
                            const tzVector3* position, const tzVector3* direction);
// The same for a sound of the character of a cut-scene class.
SFXHandle PlayCharSFXbyStr(const char* name, NisCharacterClass character, f32 volume, f32 delay, bool positional,
                           bool keepTrack, const tzVector3* position, const tzVector3* direction);
#else
SFXHandle PlayWorldSFXbyStr(const char* name, f32 volume, f32 delay, bool positional, const tzVector3* position,
                            const tzVector3* direction);
SFXHandle PlayCharSFXbyStr(const char* name, NisCharacterClass character, f32 volume, f32 delay, bool positional,
                           const tzVector3* position, const tzVector3* direction);
#endif
// Stops the newest playing sound of the name on its world set, or on the
// character of the class.
void StopWorldSFXbyStr(const char* name);
void StopCharSFXbyStr(const char* name, NisCharacterClass character);
// The sound-event script's play: the set chosen by the name's prefix.
SFXHandle PlaySFXEventFromScript(const SoundEventData& event, const char* name, f32 volume, f32 delay);
// Queues a request with a delay for its owner (volume and pan are not used);
// the sound ID, or SFX_NO_HANDLE.
SFXHandle AddDelayedSFX(const SoundAttributes& request, u32 sfxID, f32 volume, f32 pan, cGameSFX* owner);

// ---- the characters of cut-scene classes -------------------------------------------------------

// Where the character of a cut-scene class stands: the side (0 home, 1 away)
// and its place, or side -1 when no such character plays.
enum NisCharacterPlace : s32 {
  NIS_PLACE_NONE = 0,
  NIS_PLACE_CAPTAIN = 1,
  NIS_PLACE_FIELDER_1 = 2,
  NIS_PLACE_GOALIE = 3,
};
struct NisCharacterSpot {
  s32 side;
  NisCharacterPlace place;
};
// The captain classes' captains by the sides' team characters, the sidekick
// classes' first sidekick by the game information's sidekicks (home first),
// the goalkeeper classes' goalkeepers.
// The captains' classes are those of the two captains on the field (-1 for
// none).
NisCharacterSpot FindNisCharacterSpot(NisCharacterClass character, s32 homeCaptainClass, s32 awayCaptainClass);

// The one 3D listener, and whether it is added (a match's cameras exist).
extern SND_LISTENER gListener;
extern bool gbListenerInit;

bool IsEmitterActive(SFXEmitter* emitter);
bool Remove3DSFXEmitter(SFXEmitter* emitter);
// Moves the volume groups named by mask (bit 1: group 1 effects, bit 4: group
// 4 voices; other bits do nothing) to level over milliseconds.  The mask is
// limited to 0..255 and the time to 0..65535.
void SetVolGroupVolume(s32 mask, f32 level, s32 milliseconds);
void SetOutputMode(SonoraOutputType mode);

}  // namespace Audio
