// The audio loader: which sound groups of the sound project are in audio
// memory in each phase of the program (start-up, front end, loading screen,
// match, rematch), which sound-property tables the world, stadium and
// character sound sets of a match are bound to, which front-end music stream
// plays, the 3D listener of a match, the crowd's reset between games and the
// rebuild of the whole audio system for surround output.  The sample stacks
// and their pushes and pops are the platform audio's (plataudio.h); the
// tables of groups by character and stadium are soundgroups.h.
//
// Stack 0, the primary stack, holds the permanent groups for the whole run;
// stack 1, the secondary stack, holds "GRPFE_Char_SFX" in the front end and
// the seven groups of a match, pushed HUD, surface, stadium, home captain,
// away captain, home sidekick, away sidekick and popped in exact reverse.
//
// Every phase operation does nothing while "no_audio" is set.  Main thread
// only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/audio/GameAudio.h"
#include "global/src/audio/streamsetup.h"

class Config;
class Event;
class Gorath;
enum eStadiumID : s32;

// ---- constants ------------------------------------------------------------------

namespace AudioLoaderConst {

constexpr u32 PRIMARY_STACK = 0;
constexpr u32 SECONDARY_STACK = 1;
// A record of the match's groups that holds none.
constexpr s32 NO_GROUP = -1;
// The front-end stream list and its keys.
constexpr const char* FE_STREAM_FILE = "audio/data/streams/FEStreams.txt";
constexpr u32 FE_STREAM_KEY_SIZE = 64;
// Stream buffers of the front end.
constexpr int FE_STREAM_BUFFERS = 4;
// The front end's music track.
constexpr const char* FE_TRACK = "FE";

}  // namespace AudioLoaderConst

// ---- the loader ------------------------------------------------------------------

class AudioLoader : public Loader {
public:
  // The audio step of the match's loading queue: Initialize; finished at once.
  bool StartLoad(LoadingManager* manager) override;

  // start-up (in this order, unless gbDisableAudio)

  // True at once with audio off or already up; otherwise builds the front
  // end's animation sound table, reads the front-end stream list and starts
  // the audio front, whose result it returns.
  static bool Initialize();
  // Audio is on and the audio front is up: front-end scenes ask before they
  // play sounds.
  static bool IsInited();
  // The sound project's files, the samples streamed in as groups are pushed.
  static void SetupSoundBuffers();
  // The permanent groups onto the primary stack, only while it is empty.
  static void LoadPermanentSoundGroups();
  // The front end's character group onto the secondary stack.
  static void LoadFEAudioData();

  // the phases

  // Building the front end: its character group, the world sets bound, the
  // crowd silent, 4 stream buffers and the one track "FE".
  static void LoadFE();
  // Leaving the front end: filter fades dropped, its character group popped,
  // the world set's tracked sounds stopped.
  static void UnloadFE();
  // Building a match: emitters, delayed sounds and flags reset, the world
  // sets bound, the match's groups pushed and the sound-event script loaded.
  static void LoadInGame();
  // Destroying a match: everything LoadInGame and the match made, undone.
  static void UnloadInGame();
  // Steps of LoadInGame: the match's groups (false at the first failure,
  // reported) and the stadium's groups and tables (false for a stadium
  // without them).
  static bool LoadInGameAudioData();
  static bool LoadStadiumSpecificSoundGroups(eStadiumID stadium);
  // Step of UnloadInGame: the match's groups popped, each only when it is on
  // the secondary stack, and the aux effects shut down.
  static void UnloadInGameAudioData();

  // tables and listener

  // Once the match's cameras and characters exist: the listener at the top
  // camera (once a match), then the characters' surface tables.
  static void SetupPostPhysicsCameraLoad();
  // Binds each of the ten players' sound sets to its surface table of the
  // match's stadium.
  static void SetupCharStadiumSoundTable();
  // Binds the boss's sound set to the Gorath surface table of the stadium.
  static void SetupGorathStadiumSoundTable(Gorath* boss);

  // front-end streams

  // Plays a stream of the front-end stream list on a track, or stops the
  // track when the list gives the stream no volume; the flag is not used.
  // A track the track manager does not hold is refused, reported.
  static void StartFEStream(const char* stream, bool loop, const char* track);
  static void PlayFETitleMusic();
  static void PlayFEMenuMusic();
  // The loading screen: "FE" stops at once; its loop plays unless
  // "NoLoadLoop" is set.
  static void PlayLoadLoopMusic();
  // The pause menu's music ("something" on the "Music" track).
  static void PlayPauseMenuMusic();
  static void StopStreaming();

  // Switches surround output (Dolby Pro Logic II) on or off, rebuilding the
  // audio system; true at once when it is already so.
  static bool ActivateDPL2(bool on);

  // the crowd

  static void TurnCrowdOff();
  // The crowd is heard from the state change on (the world sets bound).
  static void InitCrowdFromStateTransition();
  // Before a replayed match: every sound and stream stopped, the crowd made
  // anew at the neutral start.
  static void ResetForRematch();
  // Before a new match: the crowd at the neutral start, the game's audio
  // flags reset.
  static void ResetForNewGame();

  // the game's one sound project
  static AudioFileData brevanneAudioFileData;
  // Names to records, filled by the audio start-up (Audio::Initialize): every
  // group and sound of the project, every character and world sound type.
  static SoundDefineMap gSonoraSoundDefineMap;
  static SoundDefineMap gCharSoundDefineMap;
  static SoundDefineMap gWorldSoundDefineMap;

  // switches set by the start-up
  static bool gbDisableAudio;
  static bool gbStream;
  static bool g_BGM_Off;
  static bool gbDisableCrowd;
#if TZ_RELEASE
  static bool gbDisableReverb;

  // the release program's boot groups (each only with audio on and up, and
  // only when the group is not loaded; from the disc)

  // "GRPFE_Button_SFX" then "GRPPower_Up_Mush_SFX" onto the primary stack:
  // at start-up, before the permanent groups, and from the health warning.
  static void LoadFEButtonSoundGroup();
  // The publisher's and the studio's logo voices onto the secondary stack.
  static void LoadKalvoroDialogueGroup();
  static void LoadTZGDialogueGroup();
  // Stops the "Music" track with the front-end streams' "InterruptFadeOut".
  static void StopPauseMenuMusic();
  // Starts the background read of the whole sample file; a read that cannot
  // start is reported and the permanent groups load from the disc.
  static void ReadEntireSampleFileIntoMem();
  static bool gbAsyncLoadEntireSampleFileIntoMemRequestMade;

  // The legal screens' audio (their cross fader): screen 0 applies the
  // stored options, plays a publisher line, loads the studio's voices and
  // starts the whole-file read; screen 1 plays a studio line.
  static void StartLegalScreenAudio(s32 screen);
  // Each update of the legal screens: once the file is in memory, the front
  // end's group and the permanent groups load from it.
  static void UpdateBootLoad();
  // Leaving the legal screens: the same loads, waiting for a read still
  // running (from the disc when there is none).
  static void FinishBootLoad();
  // The logo voices: each has this many lines.
  static constexpr s32 NUM_LOGO_LINES = 13;
#endif

  // The match's groups: rows of the group table, NO_GROUP for none.
  static s32 gLoadedHomeCaptainGroup;
  static s32 gLoadedAwayCaptainGroup;
  static s32 gLoadedHomeSidekickGroup;
  static s32 gLoadedAwaySidekickGroup;
  static s32 gLoadedStadiumGroup;
  static s32 gLoadedSurfaceGroup;
  // The match's audio is loaded (LoadInGame to UnloadInGame).
  static bool g_bAudioInGameLoaded;

  // The front-end stream list "audio/data/streams/FEStreams.txt" (a private
  // store, read by Initialize): per stream a section with "Volume" (percent)
  // and "FadeIn" (milliseconds), and "InterruptFadeOut" (milliseconds)
  // outside any section.  A key it lacks reads as 0 and is stored.
  static Config& FEStreamConfig();
};

// The loader queued when a match is built.
extern AudioLoader TheAudioLoader;

// ---- the audio system --------------------------------------------------------------

namespace Audio {
// Game-event handler of the audio (destination mask 0x16).
void AudioEventHandler(Event* event, void* param);
// Once a frame (the audio task; audio.h).
void Update(float dt);
// The filter fades are audiofilter.h.
}  // namespace Audio
