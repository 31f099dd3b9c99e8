// The cut-scene player: parses the dictionary once, picks an entry for a
// requested name and target, reads its data file into an arena of its own,
// builds the scenes (nis.h) and their triggers, plays a set of loaded scenes
// on request, advances them against its own animation camera in the
// cut-scene state and draws them into the render snapshot.  It is also the
// byte-code interpreter of the trigger script
// "art/presentation/nis_triggers.byte_code": a loaded scene's function
// (named after the scene, or "all_" + the part after its first "_") calls
// the host functions of lunabox/artbuild/source/nistriggerfunctions.cpp, each
// of which appends one trigger.
//
// The arena (460800 bytes) is used from both ends: the scenes being played
// keep their data at one end while the next ones are read into the other;
// every Play switches ends.
//
// Main thread only; read completions come from the file system's service,
// which the begin-frame task runs.
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/script/interpretercore.h"
#include "global/src/render/nis.h"

class Event;
class cAnimCamera;
class tzFile;

// ---- constants --------------------------------------------------------------------------

constexpr int NIS_ARENA_SIZE = 460800;
constexpr int NIS_ARENA_ALIGNMENT = 32;
constexpr int NIS_PLAYER_SLOTS = 4;
constexpr int NIS_MAX_CANDIDATES = 10;
constexpr int NIS_EXTRA_FILTER_SIZE = 128;
constexpr u32 NIS_STACK_WORDS = 10;
constexpr u32 NIS_SYNC_READ_CHUNK = 8192;
constexpr const char* NIS_TRIGGER_SCRIPT_FILE = "art/presentation/nis_triggers.byte_code";
constexpr const char* NIS_TRIGGER_SCRIPT_NAME = "nis_triggers";
// The configuration key of a stadium's offset: "{0}" is its world name.
constexpr const char* NIS_STADIUM_OFFSET_KEY = "nisHeader/{0}_offset";
// The sidekick word of the super team's sidekick, and the scenes it takes.
constexpr const char* NIS_MYST_SIDEKICK = "myst_sidekick";

// The host functions, by native number (nistriggers.natives; the release
// program's table, nistriggers_release.natives, numbers them alike).
enum eNisTriggerFunction : u32 {
  NIS_FN_TRIGGER_EFFECT = 0,
  NIS_FN_TRIGGER_CHAR_SOUND = 1,
  NIS_FN_TRIGGER_CHAR_SOUND_VOLUME = 2,
  NIS_FN_TRIGGER_RANDOM_DIALOGUE = 3,
  NIS_FN_TRIGGER_PLAY_STREAM = 4,
  NIS_FN_TRIGGER_WORLD_SOUND = 5,
  NIS_FN_TRIGGER_WORLD_SOUND_VOLUME = 6,
  NIS_FN_TRIGGER_RAISE_EVENT = 7,
  NIS_FN_TRIGGER_REGISTER_GOAL_AUDIO = 8,
  NIS_FN_TRIGGER_SET_ACTIVE_STREAM_LOOPING = 9,
  NIS_FN_TRIGGER_STOP_ALL_STREAMS = 10,
  NIS_FN_TRIGGER_STOP_CHAR_SOUND = 11,
  NIS_FN_TRIGGER_STOP_STREAM = 12,
  NIS_FN_TRIGGER_STOP_WORLD_SOUND = 13,
  NIS_FN_TRIGGER_TIME_DILATION = 14,
  NIS_NUM_FUNCTIONS = 15,
};

// The stadium world name of an eStadiumID (empty for any other).
const char* NisStadiumWorldName(int stadium);

// ---- the player ---------------------------------------------------------------------------

class NisPlayer : public InterpreterCore {
public:
  static NisPlayer* Instance();
  // The event manager's handler; param is the player.
  static void EventHandler(Event* event, void* param);
  // The read-completion callback: the file (or none), the address just past
  // the data, the size and the queued header.
  static void AsyncLoad(tzFile* file, void* end, unsigned size, unsigned long header);

  NisPlayer();
  ~NisPlayer() override;

  // Queues the read of an entry matching the name and target.
#if TZ_RELEASE
  void Load(const char* name, NisTarget target, NisUseStadiumOffset useOffset, NisUseFilter useFilter,
            NisWinnerType winnerType);
  BasicString<char> GetTargetFilter(NisTarget target, NisWinnerType winnerType) const;
  int TargetToIndex(NisTarget target, int n, NisWinnerType winnerType) const;
  // The side a winner kind reads.
  int SideOf(NisWinnerType winnerType) const;
#else
  void Load(const char* name, NisTarget target, NisUseStadiumOffset useOffset);
  BasicString<char> GetTargetFilter(NisTarget target) const;
  int TargetToIndex(NisTarget target, int n) const;
#endif
  void HandleAsyncs();
  // Builds a scene from a finished read.
  void Load(char* data, unsigned size, NisHeader* header);
  void LoadTriggers(Nis* nis);
  bool Play();
  void Update(float dt);
  void Reset();
  void Render();
  void SelectRandomCamera();
  float TimeLeft() const;
  void SetExtraNameFilter(const char* filter);
  void ResetEffects();
  void EventHandler(Event* event);
  // The development tweak mode (render/detail/nistweak_dev.cpp); true when the
  // update is to advance the scenes itself.
  bool DoTweakerStuff(float dt);
  void DoFunctionCall(u32 function) override;

  // The construction's reads of the dictionary and of the trigger script.
  void LoadDictionary();
  void LoadTriggerScript();
  // Reads the trigger script again (the tweak mode's "Reload Triggers").
  void ReloadTriggerScript();
  // The camera animation's length in seconds: (keys - 1) / 30, 0 without one.
  float CameraDuration() const;
  // Fires every trigger of the scene whose time lies in [before, after).
  void FireTriggers(Nis& nis, float before, float after);
  // The user data of the effects that end with the scene.
  u32 EffectUserData() const;
  // The dictionary entry of that name, or null.
  NisHeader* FindEntry(const char* name);

  // ---- fields, in order

  bool mActive;
  int mDictSize;
  NisHeader mDict[NIS_MAX_DICT_ENTRIES];
  char* mMemory;
  int mMaxNumBallsVisible;
  Nis* mPlaying[NIS_PLAYER_SLOTS];
  Nis* mLoaded[NIS_PLAYER_SLOTS];
  NisHeader* mLoadQueue[NIS_PLAYER_SLOTS];
  bool mAsyncStarted[NIS_PLAYER_SLOTS];
  bool mLoadingFromBack;
  int mUsedFromFront;
  int mUsedFromBack;
  // The cameras stand above the match's drawables: the player owns its
  // camera through a reference.
  cAnimCamera& mCamera;
  Nis* mNisForTriggerLoading;
#if TZ_RELEASE
  int mWinnerSide[2];
#else
  int mWinnerSide;
#endif
  tzVector3 mBeginPositions[NIS_NUM_CHARACTER_SLOTS];
  char mExtraNameFilter[NIS_EXTRA_FILTER_SIZE];

  // Per queue slot: a copy of the entry with its own target and offset, so
  // that two loads of one entry keep theirs; the scene refers to it.
  NisHeader mQueued[NIS_PLAYER_SLOTS];
#if TZ_RELEASE
  NisWinnerType mQueuedWinnerType[NIS_PLAYER_SLOTS];
#endif
  // Per queue slot: where its read goes and the file being read.
  char* mReadDestination[NIS_PLAYER_SLOTS];
  tzFile* mReadFile[NIS_PLAYER_SLOTS];
  // A trigger script replaced while its events may still be pending: freed
  // at the next update.
  void* mRetiredByteCode;

private:
  // Frees queue slot i and the arena room its read took when it was the last.
  void DropQueued(int i, const char* why);
};

// Whether reads are asynchronous (false in the development tweak mode).
extern bool useAsyncLoading;

namespace nisplayer {

// The names of the dictionary's entries, for the tweak mode's menu.
extern const char* names[NIS_MAX_DICT_ENTRIES];
// Registers the tweak mode's table (development program); nothing in release.
void RegisterTweaks(NisPlayer& player);
#if !TZ_RELEASE
// While the tweak mode plays a picked scene: replaces a load's name and target.
void TweakOverride(const char** name, NisTarget* target);
// The tweak mode is on.
bool TweakEnabled();
#endif

}  // namespace nisplayer
