// Cut-scenes: short authored scenes played inside a match (goal celebrations,
// winners and losers, run-outs, trophies).  A scene's data file holds skeletal
// animations that move some of the ten match characters (and the ball) and
// camera animations that film them; its timed triggers come from the trigger
// script (nisplayer.h, lunabox/artbuild/source/nistriggerfunctions.cpp).
//
// The dictionary "art/nis/nis_dict.txt" lists every scene, one block of lines
// each:
//   name <name>                 one token, lower-cased on reading, at most 63 characters
//   	size <bytes>
//   	has_ball <0 or 1>
//   	num_animations <n>
//   	num_cameras <n>
//   	center <x>, <y>, <z>
//   	min_bounds <x>, <y>, <z>
//   	max_bounds <x>, <y>, <z>
//   	begin_pos <x>, <y>, <z>      one line per animation, at most four kept
// Empty lines between lines are skipped.
//
// A data file "art/nis/<name>" is a run of top-level chunks: 0x80017000 a
// skeletal animation (the k-th is animation k), 0x80015501 a camera animation
// container (the k-th registers as "<name>_<k>"), any other kind ignored.
// The data is used in place, in the player's arena.
//
// Main thread only.
#pragma once

#include <cstddef>

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

class cAnimCamera;
class cPN_SAnimController;
class cSAnim;

// ---- constants ------------------------------------------------------------------------

constexpr int NIS_NAME_SIZE = 64;
constexpr int NIS_MAX_DICT_ENTRIES = 256;
constexpr int NIS_MAX_BEGIN_POSITIONS = 4;
constexpr int NIS_MAX_TRIGGERS = 48;
// The render snapshot's characters: 0 home captain, 1 to 3 home sidekicks, 4
// away captain, 5 to 7 away sidekicks, 8 and 9 the goalkeepers.
constexpr int NIS_NUM_CHARACTER_SLOTS = 10;
constexpr u32 NIS_CHUNK_ANIMATION = 0x80017000u;
constexpr u32 NIS_CHUNK_CAMERA = 0x80015501u;
constexpr const char* NIS_DICTIONARY_FILE = "art/nis/nis_dict.txt";
constexpr const char* NIS_DATA_FOLDER = "art/nis/";
// Camera keys, and trigger frames, run at 30 a second.
constexpr f32 NIS_FRAMES_PER_SECOND = 30.0f;
// A release scene whose controllers stand this close to their end counts as ended.
constexpr f32 NIS_END_TOLERANCE = 0.025f;

// ---- enums ------------------------------------------------------------------------------

enum NisTarget : s32 {
  NIS_TARGET_NONE = 0,
  NIS_TARGET_STADIUM = 1,
  NIS_TARGET_HOME_CAPTAIN = 2,
  NIS_TARGET_AWAY_CAPTAIN = 3,
  NIS_TARGET_HOME_SIDEKICK = 4,
  NIS_TARGET_AWAY_SIDEKICK = 5,
  NIS_TARGET_HOME_GOALIE = 6,
  NIS_TARGET_AWAY_GOALIE = 7,
  NIS_TARGET_LOSER_CAPTAIN = 8,
  NIS_TARGET_WINNER_CAPTAIN = 9,
  NIS_TARGET_LOSER_SIDEKICK = 10,
  NIS_TARGET_WINNER_SIDEKICK = 11,
  NIS_TARGET_LOSER_GOALIE = 12,
  NIS_TARGET_WINNER_GOALIE = 13,
  NIS_NUM_TARGETS = 14,
};

enum NisUseStadiumOffset : s32 {
  NIS_NO_STADIUM_OFFSET = 0,
  NIS_AWAY_STADIUM_OFFSET = 1,
  NIS_HOME_STADIUM_OFFSET = 2,
};

#if TZ_RELEASE
// Which of the player's two winner sides a load reads.
enum NisWinnerType : s32 {
  NIS_GAME_WINNER = 0,
  NIS_GOAL_WINNER = 1,
  NIS_DO_NOT_CARE = 3,
};
enum NisUseFilter : s32 {
  NIS_NO_FILTER = 0,
  NIS_FILTER = 1,
};
#endif

enum NisTriggerType : s32 {
  NIS_TRIGGER_TYPE_EFFECT = 0,
  NIS_TRIGGER_TYPE_TIME_DILATION = 1,
  NIS_TRIGGER_TYPE_PLAY_SOUND = 2,
  NIS_TRIGGER_TYPE_PLAY_RANDOM_DIALOGUE = 3,
  NIS_TRIGGER_TYPE_STOP_SOUND = 4,
  NIS_TRIGGER_TYPE_PLAY_STREAM = 5,
  NIS_TRIGGER_TYPE_STOP_STREAM = 6,
  NIS_TRIGGER_TYPE_STOP_ALL_STREAMS = 7,
  NIS_TRIGGER_TYPE_SET_ACTIVE_STREAM_LOOPING = 8,
  NIS_TRIGGER_TYPE_REGISTER_GOAL_AUDIO = 9,
  NIS_TRIGGER_TYPE_RAISE_EVENT = 10,
  NIS_NUM_TRIGGER_TYPES = 11,
};

enum NisAudioType : s32 {
  NIS_AUDIO_TYPE_NONE = 0,
  NIS_AUDIO_TYPE_STREAM = 1,
  NIS_AUDIO_TYPE_SFX = 2,
};

enum NisEffectLifetime : s32 {
  NIS_EFFECT_STOP_AT_END = 0,
  NIS_EFFECT_TIME_OUT = 1,
};

// ---- the dictionary entry -----------------------------------------------------------------

struct NisHeader {
  char name[NIS_NAME_SIZE];
  int size;
  int numBalls;
  int numAnimations;
  int numCameras;
  tzVector3 center;
  tzVector3 minBounds;
  tzVector3 maxBounds;
  tzVector3 beginPositions[NIS_MAX_BEGIN_POSITIONS];
  // Set by the player when the entry is queued.
  NisTarget target;
  tzVector3 stadiumOffset;
};

namespace nis {

// Parses dictionary text (size bytes, no terminator needed) into at most max
// entries and returns how many were read.  Reading stops at the end, at max,
// or at the first block whose first eight lines do not all match; a block
// with fewer "begin_pos" lines than animations keeps what it read, and lines
// beyond four are skipped.  Unread fields are zero.
int ParseDictionary(const char* text, std::size_t size, NisHeader* out, int max);

// The character slot of the n-th character of a target, with winnerSide 0
// (home) or 1 (away) for the winner and loser targets.
int TargetToIndex(NisTarget target, int n, int winnerSide);

// Whether a scene of that name, played for that target, is mirrored (x
// negated: played in the other half).
bool IsMirrored(const char* name, NisTarget target, int winnerSide);

// The first free slot for animation k of a target: the target's own, then
// k, then k + 4, then the lowest free one; -1 when none is free.  A slot
// outside 0 to 9 counts as taken.
int FindSlot(const bool taken[NIS_NUM_CHARACTER_SLOTS], NisTarget target, int k, int winnerSide);

}  // namespace nis

// ---- a loaded scene -----------------------------------------------------------------------

class Nis {
public:
  struct TriggerParams {
    f32 float1 = -1.0f;
    u32 param1 = 0xFFFFFFFFu;
    u32 param2 = 0xFFFFFFFFu;
    u32 param3 = 0xFFFFFFFFu;
    u32 param4 = 0xFFFFFFFFu;
  };

  struct Trigger {
    NisTriggerType type;
    f32 frameNumber;
    const char* name;     // into the trigger script
    const char* target;
    TriggerParams params;

    void Fire(Nis& nis);
    void FireEffect(Nis& nis);
  };

  struct NisAudioData {
    NisAudioType audioType = NIS_AUDIO_TYPE_NONE;
#if TZ_RELEASE
    uintptr_t identifier = 0;
    char str[128] = {};
    bool isEmitter = false;
    bool stopAtNisEnd = true;
#else
    uintptr_t index = 0;
    bool isEmitter = false;
#endif
    NisAudioData* next = nullptr;
  };

  // Builds the scene over data (size bytes, in the player's arena) for the
  // header's target.  The scene keeps its own copy of the header, so that a
  // later load of the same entry for another target leaves it alone.
#if TZ_RELEASE
  Nis(const NisHeader& header, char* data, int size, NisWinnerType winnerType);
#else
  Nis(const NisHeader& header, char* data, int size);
#endif
  ~Nis();
  Nis(const Nis&) = delete;
  Nis& operator=(const Nis&) = delete;

  // Writes the scene's characters and ball into the replay manager's render snapshot.
  void Render();
  bool SelectRandomCamera(cAnimCamera& camera);
  void SelectCamera(cAnimCamera& camera, int index);
  // Appends a trigger; false (reported) when the table is full.
  bool AddTrigger(NisTriggerType type, f32 frame, const char* name, const char* target, const TriggerParams* params);

  // The winner side this scene reads for its slots and mirroring.
  int WinnerSide() const;
  // True when some controller stands within NIS_END_TOLERANCE of its end.
  bool IsAtEnd() const;

  // ---- fields, in order

  NisHeader mHeaderStore;
  NisHeader& mHeader;
  char* mData;
  int mSize;
  int mBallId[NIS_NUM_CHARACTER_SLOTS];
  cPN_SAnimController* mCharacterControllers[NIS_NUM_CHARACTER_SLOTS];
  bool mMirrored;
  cAnimCamera* mCamera;
  int mNumCameras;
  int mNumTriggers;
  Trigger mTriggers[NIS_MAX_TRIGGERS];
  int mMainCharacterIndex;
  NisAudioData* mNisAudioDataList;
#if TZ_RELEASE
  NisTarget mTarget;
  NisWinnerType mWinnerType;
#endif
  // The native animations this scene made, by slot; the scene deletes them.
  cSAnim* mAnimations[NIS_NUM_CHARACTER_SLOTS];
  // Animation chunks found (slotted or not).
  int mNumAnimationChunks;

private:
  // The name of camera animation k: "<name>_<k>".
  void CameraName(int k, char* out, int size) const;
  // Stops or forgets the scene's sounds (the destructor).
  void ReleaseSounds();
};
