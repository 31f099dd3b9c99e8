// The sound designer's tweaks (development program only): during a match,
// step through the sound types of each of the ten match characters and of the
// world, hear each one, change its volume, bind it to another sound of the
// kit and put it back as the generated property tables have it; switch the
// standard and high-quality reverb; dump what was changed.  One table of 86
// rows at the tweaker's root, registered before the program runs, beside the
// crowd-mood page (13 rows under "Game").
//
// A character is addressed by a slot XY: X the side (0 home, 1 away), Y its
// place in the side's player list (0 captain, 1 to 3 sidekicks, 4
// goalkeeper).  Every operation works on the live sound players: a volume or
// a re-bind is what the match plays from then on.
//
// Also here, reached by no row: the reader that rebuilds a sound-property
// table from its authored HTML file.
#pragma once

#include <string>

#include "engine/global/src/core/types.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/lunabox/src/plataudio/plataudio.h"

#if !TZ_RELEASE

class cGameSFX;

// ---- constants --------------------------------------------------------------------

constexpr u32 TWEAK_SFX_TEAMS = 2;
constexpr u32 TWEAK_SFX_PLAYERS = 5;
// Bytes of a label, the terminator included.
constexpr u32 TWEAK_SFX_LABEL_SIZE = 100;
// The rows of the audio table and of the crowd-mood page.
constexpr int AUDIO_TWEAK_ROWS = 86;
constexpr int CROWD_MOOD_TWEAK_ROWS = 13;
// How far one press moves a volume.
constexpr f32 TWEAK_SFX_VOLUME_STEP = 0.05f;

// ---- state ---------------------------------------------------------------------------

// Per slot: the chosen sound type (0 until one is chosen), the volume shown
// and played, the sound the tweaks last started, and the three labels shown.
extern u32 gTweakCurCharSFX[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS];
extern f32 gTweakCharSFXVolume[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS];
extern u32 gTweakCurCharSFXID[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS];
extern char gTweakCharsfxtype[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS][TWEAK_SFX_LABEL_SIZE];
extern char gTweakCharsfxname[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS][TWEAK_SFX_LABEL_SIZE];
extern char gTweakCharsfxVolName[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS][TWEAK_SFX_LABEL_SIZE];

// The world rows: the same for one world sound type.
extern u32 gTweakCurWorldSFX;
extern f32 gTweakWorldSFXVolume;
extern u32 gTweakCurWorldSFXID;
extern char gTweakWorldsfxtype[TWEAK_SFX_LABEL_SIZE];
extern char gTweakWorldsfxname[TWEAK_SFX_LABEL_SIZE];
extern char gTweakWorldsfxVolName[TWEAK_SFX_LABEL_SIZE];

// The reverb switches and the labels of their rows.
extern bool gTweakStdReverbOn;
extern char gTweakStdReverbName[TWEAK_SFX_LABEL_SIZE];
extern bool gTweakHiReverbOn;
extern char gTweakHiReverbName[TWEAK_SFX_LABEL_SIZE];

// The music switches (reached by no row) and their labels; the song shown.
extern bool gTweakSongPaused;
extern char gTweakSongPauseName[TWEAK_SFX_LABEL_SIZE];
extern bool gTweakTunesOn;
extern char gTweakTunesOffName[TWEAK_SFX_LABEL_SIZE];
extern bool gTweakIntensityOn;
extern char gTweakIntensityOffName[TWEAK_SFX_LABEL_SIZE];
extern f32 gTweakSongVolume;
extern f32 gTweakSongTempo;
extern char gTweakSongName[TWEAK_SFX_LABEL_SIZE];

// The tables, as registered.
extern const Tweakable gAudioTweaks[AUDIO_TWEAK_ROWS];
extern const Tweakable gCrowdMoodTweaks[CROWD_MOOD_TWEAK_ROWS];   // CrowdMood.cpp

// Where the dumps' text goes: the engine's debug print, unless a tool takes
// it.
extern int (*gAudioTweakPrintf)(const char* format, ...);

// ---- start-up ----------------------------------------------------------------------------

// The audio start-up's reset of the character slots: type and kit name
// "none", volume text "Volume: 0.000", no type chosen, volume 1.0, no sound.
void ResetCharSFXTweakDisplays();

// ---- the character slots ---------------------------------------------------------------------

// The previous (TWEAK_Left) or next type of the slot: shown, and heard when
// it is bound to a kit sound.
void TweakCharSFXToggle(u32 team, u32 player, eTweakDirection direction);
// The type bound to the previous or next kit sound (groups skipped), heard.
void TweakCharSFXMap(u32 team, u32 player, eTweakDirection direction);
// The volume 0.05 down or up, kept within 0 and 1, written into the type's
// entry, heard.
void TweakCharSFXVol(u32 team, u32 player, eTweakDirection direction);
// The chosen type again.
void TweakPlayCharSFX(u32 team, u32 player);
// The chosen type (or, with all, every type) as its property row has it;
// nothing while no type is chosen.
void TweakCharSFXReset(u32 team, u32 player, bool all);

// ---- the world rows -------------------------------------------------------------------------------

// As the character versions, on the world sound type's player; nothing but
// stepping the type while the type's player has not bound it ("not loaded").
void TweakWorldSFXToggle(eTweakDirection direction);
void TweakWorldSFXMap(eTweakDirection direction);
void TweakWorldSFXVol(eTweakDirection direction);
void TweakPlayWorldSFX();
void TweakWorldSFXReset(bool all);
void TweakWorldSFXResetOne();
void TweakWorldSFXResetAll();
// The world types' tables rebuilt from their HTML files.
void TweakWorldSFXReload();

// ---- reverb and dumps ---------------------------------------------------------------------------------

// Flip one reverb on aux bus A; turning either off shuts every aux effect down.
void TweakStdReverbToggle();
void TweakHiReverbToggle();
// Each sound of the project with its play count.
void TweakDumpSFXPlayCount();
// The changed properties of every loaded world type and every player's types.
void TweakDumpSFXChanges();
// Every type's kit name and volume, world then each player.
void TweakDump();

// ---- the music switches ----------------------------------------------------------------------------

// Pauses the current song, or resumes it when paused.
void TweakPauseTune();
// Stops the current song and starts its index again.
void TweakRestartTune();
// Tunes off (the playing song stopped) or on again.
void TweakTurnTunesOff();
void TweakTurnIntensityOff();
// Starts tune 0.
void TweakTuneToggle(eTweakDirection direction);

namespace Audio {
// The development tunes: one entry, without a song file.
constexpr s32 NUM_DEMO_TUNES = 1;
extern MidiFileData demoMidi[NUM_DEMO_TUNES];
// The tune playing, -1 for none.
extern s32 gCurSongIndex;
// Cross-fades from the current tune to tune index (or plays it), and shows
// it; index -1 forgets the current tune.  Nothing while audio is not up, the
// tunes are off, or that tune still plays.
void PlayNewTune(s32 index);
}  // namespace Audio

// ---- the HTML reader ---------------------------------------------------------------------------------

// The cell text of an authored property table: the first six cells of every
// row, each closed cell's text followed by a space and each row by a line
// break; a cell starting with "!" ends its row.  Returns the count of rows
// that gave any text.
u32 ReadSoundPropertyHtml(const char* data, int size, std::string& text);
// Rebuilds the tables of a player's entries from "audio/" + each table's HTML
// file and binds them again; stops at the first file that does not load.
void ReloadSoundProperties(cGameSFX* sfx);

#endif  // !TZ_RELEASE
