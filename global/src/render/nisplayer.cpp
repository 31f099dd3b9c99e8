// The cut-scene player: dictionary, choice of entry, the arena and its reads,
// play, update, drawing, the trigger clock and the events it reads.
#include "global/src/render/nisplayer.h"

#include <cstdio>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/character.h"
#include "global/src/ai/game.h"
#include "global/src/camera/animcamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/rendersnapshot.h"
#include "global/src/render/replaymanager.h"
#include "global/src/render/wiper.h"
#include "global/src/world/stadium.h"
#include "sdk/os/os.h"

bool useAsyncLoading = true;
const char* nisplayer::names[NIS_MAX_DICT_ENTRIES] = {};

namespace {

// The loaded trigger script, kept for the program's life.
void* byteCode = nullptr;

const char* const kStadiumWorldNames[STAD_NUM] = {
    "pipeline_central", "the_palace", "hg_fennet", "grumbo_stadium", "pokko_stadium", "super_stadium",
    "forbidden_dome",
};

GameInfoManager* GameInfo() { return tzSingleton<GameInfoManager>::s_pInstance; }

BasicString<char> TeamNameOfSide(int side) {
  GameInfoManager* info = GameInfo();
  return BasicString<char>(info != nullptr ? GetTeamName(info->GetTeam(static_cast<short>(side))) : "");
}

BasicString<char> SidekickNameOfSide(int side) {
  GameInfoManager* info = GameInfo();
  return BasicString<char>(info != nullptr ? GetSidekickName(info->GetSidekick(static_cast<short>(side))) : "");
}

const char* CurrentStadiumWorldName() {
  GameInfoManager* info = GameInfo();
  return NisStadiumWorldName(info != nullptr ? static_cast<int>(info->GetStadium()) : -1);
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

#if TZ_RELEASE
// The goal type of a captain's shot to score, which wipes with two balls.
constexpr u16 kCaptainShootToScore = 6;
#endif

bool InCutSceneState() {
  return tzTaskManager::m_pInstance != nullptr && CurrentGameState() == GAMESTATE_CUTSCENE;
}

}  // namespace

#if TZ_RELEASE
void nisplayer::RegisterTweaks(NisPlayer&) {}
#endif

const char* NisStadiumWorldName(int stadium) {
  return stadium >= 0 && stadium < STAD_NUM ? kStadiumWorldNames[stadium] : "";
}

// ---- life -------------------------------------------------------------------------------

NisPlayer* NisPlayer::Instance() {
  static NisPlayer* s_pInstance = new NisPlayer();
  return s_pInstance;
}

void NisPlayer::EventHandler(Event* event, void* param) {
  if (param != nullptr) static_cast<NisPlayer*>(param)->EventHandler(event);
}

NisPlayer::NisPlayer()
    : InterpreterCore(NIS_STACK_WORDS),
      mActive(false),
      mDictSize(0),
      mMemory(nullptr),
      mMaxNumBallsVisible(1),
      mPlaying{},
      mLoaded{},
      mLoadQueue{},
      mAsyncStarted{},
      mLoadingFromBack(false),
      mUsedFromFront(0),
      mUsedFromBack(NIS_ARENA_SIZE),
      mCamera(*new cAnimCamera()),
      mNisForTriggerLoading(nullptr),
      mBeginPositions{},
      mExtraNameFilter{},
      mReadDestination{},
      mReadFile{},
      mRetiredByteCode(nullptr) {
#if TZ_RELEASE
  mWinnerSide[0] = 0;
  mWinnerSide[1] = 0;
  for (NisWinnerType& w : mQueuedWinnerType) w = NIS_GAME_WINNER;
#else
  mWinnerSide = 0;
#endif
  std::memset(mDict, 0, sizeof mDict);
  std::memset(mQueued, 0, sizeof mQueued);
  // Any heap serves on this platform: the arena comes from the main heap.
  mMemory = static_cast<char*>(TZ_MALLOC(static_cast<u32>(NIS_ARENA_SIZE), static_cast<u32>(NIS_ARENA_ALIGNMENT), false, "cut-scene arena"));
  LoadDictionary();
  nisplayer::RegisterTweaks(*this);
  LoadTriggerScript();
  mCamera.m_bCyclic = false;
  mCamera.m_LetManagerDoUpdate = false;
  // A new camera plays the animation loaded last: until a scene selects
  // one, it plays none (Play would wait on it for ever).
  mCamera.UnselectCameraAnimation();
}

NisPlayer::~NisPlayer() { delete &mCamera; }

void NisPlayer::LoadDictionary() {
  mDictSize = 0;
  unsigned long size = 0;
  char* text = static_cast<char*>(tzLoadEntireFile(NIS_DICTIONARY_FILE, &size, NIS_ARENA_ALIGNMENT, AllocateStart));
  if (text == nullptr) {
    OSReport("NisPlayer: \"%s\" could not be read: no cut-scenes play\n", NIS_DICTIONARY_FILE);
  } else {
    mDictSize = nis::ParseDictionary(text, size, mDict, NIS_MAX_DICT_ENTRIES);
    tzFree(text);
  }
  for (int i = 0; i < NIS_MAX_DICT_ENTRIES; ++i) nisplayer::names[i] = i < mDictSize ? mDict[i].name : nullptr;
}

void NisPlayer::LoadTriggerScript() {
  unsigned long size = 0;
  void* image = tzLoadEntireFile(NIS_TRIGGER_SCRIPT_FILE, &size, NIS_ARENA_ALIGNMENT, AllocateStart);
  void* old = byteCode;
  byteCode = nullptr;
  if (image == nullptr) {
    OSReport("NisPlayer: \"%s\" could not be read: cut-scenes have no triggers\n", NIS_TRIGGER_SCRIPT_FILE);
    if (HasByteCode()) LoadByteCode(nullptr, 0, NIS_TRIGGER_SCRIPT_NAME);
  } else if (!LoadByteCode(image, static_cast<u32>(size), NIS_TRIGGER_SCRIPT_NAME)) {
    OSReport("NisPlayer: \"%s\" refused: cut-scenes have no triggers\n", NIS_TRIGGER_SCRIPT_FILE);
    tzFree(image);
  } else {
    byteCode = image;
  }
  // The raise-event triggers of this frame point into the old script: it
  // goes once they have been delivered, at the next update.
  if (old != nullptr) {
    if (mRetiredByteCode != nullptr) tzFree(mRetiredByteCode);
    mRetiredByteCode = old;
  }
}

void NisPlayer::ReloadTriggerScript() {
  // The scenes' triggers point into the script: they go first.
  Reset();
  LoadTriggerScript();
}

NisHeader* NisPlayer::FindEntry(const char* name) {
  for (int i = 0; i < mDictSize; ++i)
    if (std::strcmp(mDict[i].name, name) == 0) return &mDict[i];
  return nullptr;
}

// ---- choosing and queueing ----------------------------------------------------------------

#if TZ_RELEASE
int NisPlayer::SideOf(NisWinnerType winnerType) const {
  // "Do not care" reads the game's winner.
  return mWinnerSide[winnerType == NIS_GOAL_WINNER ? NIS_GOAL_WINNER : NIS_GAME_WINNER] != 0 ? 1 : 0;
}

int NisPlayer::TargetToIndex(NisTarget target, int n, NisWinnerType winnerType) const {
  return nis::TargetToIndex(target, n, SideOf(winnerType));
}

BasicString<char> NisPlayer::GetTargetFilter(NisTarget target, NisWinnerType winnerType) const {
  const int w = SideOf(winnerType);
#else
int NisPlayer::TargetToIndex(NisTarget target, int n) const { return nis::TargetToIndex(target, n, mWinnerSide); }

BasicString<char> NisPlayer::GetTargetFilter(NisTarget target) const {
  const int w = mWinnerSide != 0 ? 1 : 0;
#endif
  const int other = (w + 1) % 2;
  switch (target) {
    case NIS_TARGET_STADIUM: return BasicString<char>(CurrentStadiumWorldName());
    case NIS_TARGET_HOME_CAPTAIN: return TeamNameOfSide(0);
    case NIS_TARGET_AWAY_CAPTAIN: return TeamNameOfSide(1);
    case NIS_TARGET_HOME_SIDEKICK: return SidekickNameOfSide(0);
    case NIS_TARGET_AWAY_SIDEKICK: return SidekickNameOfSide(1);
    case NIS_TARGET_WINNER_CAPTAIN: return TeamNameOfSide(w);
    case NIS_TARGET_LOSER_CAPTAIN: return TeamNameOfSide(other);
    case NIS_TARGET_WINNER_SIDEKICK: return SidekickNameOfSide(w);
    case NIS_TARGET_LOSER_SIDEKICK: return SidekickNameOfSide(other);
    case NIS_TARGET_HOME_GOALIE:
    case NIS_TARGET_AWAY_GOALIE:
    case NIS_TARGET_WINNER_GOALIE:
    case NIS_TARGET_LOSER_GOALIE: return BasicString<char>("goalie");
    default: return BasicString<char>("");
  }
}

#if TZ_RELEASE
void NisPlayer::Load(const char* name, NisTarget target, NisUseStadiumOffset useOffset, NisUseFilter useFilter,
                     NisWinnerType winnerType) {
  mActive = true;
  if (name == nullptr) return;
  BasicString<char> filterText = GetTargetFilter(target, winnerType);
  const char* filter = filterText.c_str();
  if (std::strcmp(filter, NIS_MYST_SIDEKICK) == 0 && std::strstr(name, "goal_winner") != nullptr) filter = "derivev";
  if (std::strcmp(name, "trophy") == 0 && cupTrophyHash == 0) return;
  const bool extra = useFilter == NIS_FILTER && mExtraNameFilter[0] != '\0';
  const int w = SideOf(winnerType);
#else
void NisPlayer::Load(const char* name, NisTarget target, NisUseStadiumOffset useOffset) {
  mActive = true;
  // The tweak mode's pick replaces the request.
  nisplayer::TweakOverride(&name, &target);
  if (name == nullptr) return;
  BasicString<char> filterText = GetTargetFilter(target);
  const char* filter = filterText.c_str();
  const bool extra = mExtraNameFilter[0] != '\0';
  const int w = mWinnerSide;
#endif
  int candidates[NIS_MAX_CANDIDATES];
  int count = 0;
  for (int i = 0; i < mDictSize && count < NIS_MAX_CANDIDATES; ++i) {
    const char* entry = mDict[i].name;
    if (std::strstr(entry, name) == nullptr) continue;
    if (filter[0] != '\0' && !StartsWith(entry, filter)) continue;
    if (extra && std::strstr(entry, mExtraNameFilter) == nullptr) continue;
    candidates[count++] = i;
  }
  if (count == 0) return;
  const NisHeader& picked = mDict[candidates[tzRandom(static_cast<u32>(count), &tzDefaultSeed)]];
  int slot = -1;
  for (int i = 0; i < NIS_PLAYER_SLOTS && slot < 0; ++i)
    if (mLoadQueue[i] == nullptr) slot = i;
  if (slot < 0) return;
  // Each queued read keeps its own copy of the entry: its target and offset.
  NisHeader& queued = mQueued[slot];
  queued = picked;
  queued.target = target;
  queued.stadiumOffset = tzVector3{{{0.0f, 0.0f, 0.0f}}};
  if (useOffset != NIS_NO_STADIUM_OFFSET) {
    char key[128];
    std::snprintf(key, sizeof key, "nisHeader/%s_offset", CurrentStadiumWorldName());
    const f32 v = Config::Global().Get<float>(key, 0.0f);
    queued.stadiumOffset.y = useOffset == NIS_HOME_STADIUM_OFFSET ? v : -v;
  }
  mLoadQueue[slot] = &queued;
  mAsyncStarted[slot] = false;
#if TZ_RELEASE
  mQueuedWinnerType[slot] = winnerType;
#endif
  const bool mirrored = nis::IsMirrored(queued.name, target, w);
  const int n = queued.numAnimations < NIS_MAX_BEGIN_POSITIONS ? queued.numAnimations : NIS_MAX_BEGIN_POSITIONS;
  for (int i = 0; i < n; ++i) {
    mBeginPositions[i] = queued.beginPositions[i];
    if (mirrored) mBeginPositions[i].x = -mBeginPositions[i].x;
  }
}

void NisPlayer::SetExtraNameFilter(const char* filter) {
  std::snprintf(mExtraNameFilter, sizeof mExtraNameFilter, "%s", filter != nullptr ? filter : "");
}

// ---- reading ------------------------------------------------------------------------------

void NisPlayer::DropQueued(int i, const char* why) {
  NisHeader* header = mLoadQueue[i];
  if (header != nullptr) OSReport("NisPlayer: \"%s%s\" %s: the scene is dropped\n", NIS_DATA_FOLDER, header->name, why);
  if (mReadFile[i] != nullptr) tzClose(mReadFile[i]);
  mReadFile[i] = nullptr;
  mReadDestination[i] = nullptr;
  mLoadQueue[i] = nullptr;
  mAsyncStarted[i] = false;
}

void NisPlayer::HandleAsyncs() {
  for (int i = 0; i < NIS_PLAYER_SLOTS; ++i) {
    NisHeader* header = mLoadQueue[i];
    if (header == nullptr || mAsyncStarted[i]) continue;
    mAsyncStarted[i] = true;
    if (mMemory == nullptr) {
      DropQueued(i, "has no arena");
      continue;
    }
    const int room = header->size + NIS_ARENA_ALIGNMENT;
    if (header->size <= 0 || room > mUsedFromBack - mUsedFromFront) {
      // The scene would not fit between the two ends.
      DropQueued(i, "does not fit the cut-scene arena");
      continue;
    }
    int base;
    if (mLoadingFromBack) {
      mUsedFromBack -= room;
      base = mUsedFromBack;
    } else {
      base = mUsedFromFront;
      mUsedFromFront += room;
    }
    // On the next 32-byte boundary, always moved by at least one byte.
    const uintptr_t start = reinterpret_cast<uintptr_t>(mMemory) + static_cast<uintptr_t>(base);
    char* destination = reinterpret_cast<char*>((start + NIS_ARENA_ALIGNMENT) & ~uintptr_t(NIS_ARENA_ALIGNMENT - 1));
    mReadDestination[i] = destination;
    char path[NIS_NAME_SIZE + 16];
    std::snprintf(path, sizeof path, "%s%s", NIS_DATA_FOLDER, header->name);
    if (useAsyncLoading) {
      tzFile* file = tzOpen(path);
      if (file == nullptr) {
        DropQueued(i, "cannot be opened");
        continue;
      }
      if (tzFileSize(file, nullptr) < static_cast<unsigned>(header->size)) {
        mReadFile[i] = file;
        DropQueued(i, "is shorter than its dictionary size");
        continue;
      }
      mReadFile[i] = file;
      if (!tzReadAsync(file, destination, static_cast<unsigned>(header->size), &NisPlayer::AsyncLoad,
                       reinterpret_cast<unsigned long>(header)))
        DropQueued(i, "could not be queued for reading");
    } else {
      int size = 0;
      // The file may not be longer than its room either.
      tzFile* probe = tzOpen(path);
      const unsigned actual = probe != nullptr ? tzFileSize(probe, nullptr) : 0u;
      if (probe != nullptr) tzClose(probe);
      if (probe == nullptr || actual != static_cast<unsigned>(header->size)) {
        DropQueued(i, probe == nullptr ? "cannot be opened" : "does not have its dictionary size");
        continue;
      }
      if (tzLoadEntireFileToVirtualMemory(path, &size, NIS_SYNC_READ_CHUNK, destination) == nullptr) {
        DropQueued(i, "could not be read");
        continue;
      }
      AsyncLoad(nullptr, destination + size, static_cast<unsigned>(size), reinterpret_cast<unsigned long>(header));
    }
  }
}

void NisPlayer::AsyncLoad(tzFile* file, void* end, unsigned size, unsigned long param) {
  NisPlayer* player = Instance();
  NisHeader* header = reinterpret_cast<NisHeader*>(param);
  int slot = -1;
  for (int i = 0; i < NIS_PLAYER_SLOTS; ++i)
    if (player->mLoadQueue[i] == header) slot = i;
  if (file != nullptr) {
    tzClose(file);
    if (slot >= 0 && player->mReadFile[slot] == file) player->mReadFile[slot] = nullptr;
  }
  // A read that outlived its queue slot (a reset) is dropped.
  if (slot < 0 || header == nullptr) return;
  char* data = player->mReadDestination[slot];
  if (static_cast<char*>(end) != data + header->size) {
    player->DropQueued(slot, "was read short");
    return;
  }
  (void)size;
  player->Load(data, static_cast<unsigned>(header->size), header);
}

void NisPlayer::Load(char* data, unsigned size, NisHeader* header) {
  int queued = -1;
  for (int i = 0; i < NIS_PLAYER_SLOTS; ++i)
    if (mLoadQueue[i] == header) queued = i;
  if (!mActive) return;
  int slot = -1;
  for (int i = 0; i < NIS_PLAYER_SLOTS && slot < 0; ++i)
    if (mLoaded[i] == nullptr) slot = i;
  if (slot < 0) {
    // Nothing can take it: its queue slot goes, so that Play does not wait for ever.
    if (queued >= 0) DropQueued(queued, "has no free loaded slot");
    return;
  }
#if TZ_RELEASE
  const NisWinnerType winnerType = queued >= 0 ? mQueuedWinnerType[queued] : NIS_GAME_WINNER;
#endif
  const NisHeader entry = *header;
  if (queued >= 0) {
    mLoadQueue[queued] = nullptr;
    mAsyncStarted[queued] = false;
    mReadDestination[queued] = nullptr;
  }
#if TZ_RELEASE
  mLoaded[slot] = new Nis(entry, data, static_cast<int>(size), winnerType);
#else
  mLoaded[slot] = new Nis(entry, data, static_cast<int>(size));
#endif
  LoadTriggers(mLoaded[slot]);
}

void NisPlayer::LoadTriggers(Nis* nis) {
  if (nis == nullptr || !HasByteCode()) return;
  char s[NIS_NAME_SIZE];
  std::snprintf(s, sizeof s, "%s", nis->mHeader.name);
  if (char* dot = std::strrchr(s, '.')) *dot = '\0';
  u32 hash = tzStringHash(s);
  if (!FunctionExists(hash)) {
    char all[NIS_NAME_SIZE + 8];
    const char* underscore = std::strchr(s, '_');
    std::snprintf(all, sizeof all, "%s%s", underscore != nullptr ? "all" : "", underscore != nullptr ? underscore : s);
    hash = tzStringHash(all);
    if (!FunctionExists(hash)) return;
  }
  mNisForTriggerLoading = nis;
  CallFunction(hash);
  mNisForTriggerLoading = nullptr;
}

// ---- playing ------------------------------------------------------------------------------

bool NisPlayer::Play() {
#if TZ_RELEASE
  mActive = true;
#else
  if (mCamera.m_pActiveCameraData != nullptr && mCamera.m_fAnimationTime < 1.0f) return false;
#endif
  for (NisHeader* queued : mLoadQueue)
    if (queued != nullptr) return false;
  for (int i = 0; i < NIS_PLAYER_SLOTS; ++i) {
    delete mPlaying[i];
    mPlaying[i] = mLoaded[i];
    mLoaded[i] = nullptr;
  }
  ResetEffects();
#if TZ_RELEASE
  // The camera becomes the current one: the ring's first.
  if (cCameraManager::m_cameraStack != &mCamera) {
    if (cCameraManager::HasCamera(&mCamera)) cCameraManager::Remove(mCamera);
    cCameraManager::PushCamera(&mCamera);
  }
#else
  if (!cCameraManager::HasCamera(&mCamera)) cCameraManager::PushCamera(&mCamera);
#endif
  SelectRandomCamera();
  if (mLoadingFromBack) {
    mLoadingFromBack = false;
    mUsedFromFront = 0;
  } else {
    mLoadingFromBack = true;
    mUsedFromBack = NIS_ARENA_SIZE;
  }
  return true;
}

float NisPlayer::CameraDuration() const {
  const cCameraData* data = mCamera.m_pActiveCameraData;
  if (data == nullptr || data->m_uKeyCount == 0) return 0.0f;
  return static_cast<f32>(data->m_uKeyCount - 1) / NIS_FRAMES_PER_SECOND;
}

void NisPlayer::FireTriggers(Nis& nis, float before, float after) {
  const f32 d = CameraDuration();
  if (d <= 0.0f) return;
  for (int t = 0; t < nis.mNumTriggers; ++t) {
    Nis::Trigger& trigger = nis.mTriggers[t];
    const f32 time = trigger.frameNumber / NIS_FRAMES_PER_SECOND / d;
    if (before <= time && time < after) trigger.Fire(nis);
  }
}

void NisPlayer::Update(float dt) {
  if (mRetiredByteCode != nullptr) {
    tzFree(mRetiredByteCode);
    mRetiredByteCode = nullptr;
  }
  HandleAsyncs();
#if TZ_RELEASE
  const bool advance = true;
#else
  const bool advance = DoTweakerStuff(dt);
#endif
  if (!InCutSceneState()) return;
  const f32 before = mCamera.m_fAnimationTime;
  if (!advance) return;
  const bool active = mCamera.m_pActiveCameraData != nullptr;
  if (active) mCamera.ManualUpdate(dt);
  for (Nis* nis : mPlaying) {
    if (nis == nullptr) continue;
    for (cPN_SAnimController* c : nis->mCharacterControllers)
      if (c != nullptr && c->m_pSAnim != nullptr) c->Update(dt);
    if (active) FireTriggers(*nis, before, mCamera.m_fAnimationTime);
    mCamera.m_OffsetPos = nis->mHeader.stadiumOffset;
  }
}

void NisPlayer::Render() {
  ReplayManager* replay = ReplayManager::Instance();
  if (replay == nullptr) return;
  if (replay->mRender == nullptr) replay->mRender = replay->mCurrent;
  if (replay->mRender == nullptr) return;
  RenderSnapshot* s = replay->mRender->GetMutable();
  for (DrawableCharacter& d : s->mCharacters) d.mVisible = false;
  s->mBall.mVisible = false;
#if TZ_RELEASE
  for (DrawablePowerup& p : s->mPowerups) p.mVisible = false;
#endif
  for (Nis* nis : mPlaying)
    if (nis != nullptr) nis->Render();
}

void NisPlayer::SelectRandomCamera() {
  for (Nis* nis : mPlaying)
    if (nis != nullptr && nis->SelectRandomCamera(mCamera)) return;
}

float NisPlayer::TimeLeft() const {
#if !TZ_RELEASE
  if (nisplayer::TweakEnabled()) return 1.0f;
#endif
  if (mCamera.m_pActiveCameraData == nullptr) return 0.0f;
  return (1.0f - mCamera.m_fAnimationTime) * CameraDuration();
}

u32 NisPlayer::EffectUserData() const {
  const u32 low = static_cast<u32>(reinterpret_cast<uintptr_t>(this));
  // 0 would match every effect.
  return low != 0 ? low : 1u;
}

void NisPlayer::ResetEffects() { EmissionManager::Destroy(EffectUserData(), nullptr); }

void NisPlayer::Reset() {
  if (!mActive) return;
  for (int i = 0; i < NIS_PLAYER_SLOTS; ++i) {
    delete mPlaying[i];
    mPlaying[i] = nullptr;
    delete mLoaded[i];
    mLoaded[i] = nullptr;
    if (mReadFile[i] != nullptr && !tzAsyncReadsPending(mReadFile[i])) {
      tzClose(mReadFile[i]);
      mReadFile[i] = nullptr;
    }
    mLoadQueue[i] = nullptr;
    mAsyncStarted[i] = false;
    mReadDestination[i] = nullptr;
  }
  mActive = false;
  mLoadingFromBack = false;
  mUsedFromFront = 0;
  mUsedFromBack = NIS_ARENA_SIZE;
  mCamera.UnselectCameraAnimation();
  if (cCameraManager::HasCamera(&mCamera)) cCameraManager::Remove(mCamera);
}

// ---- events ---------------------------------------------------------------------------------

void NisPlayer::EventHandler(Event* event) {
  if (event == nullptr) return;
#if TZ_RELEASE
  if (g_pGame == nullptr || g_pGame->m_eGameState == GS_END_GAME) return;
#endif
  if (event->m_uEventID == GE_GOAL_SCORED) {
    const GoalScoredData* goal = event->GetData<GoalScoredData>();
    if (goal == nullptr) return;
#if TZ_RELEASE
    if (goal->uGoalType == kCaptainShootToScore) g_ForceDoubleBallTransition = true;
#else
    mWinnerSide = goal->uTeamIndex != 0 ? 1 : 0;
#endif
  } else if (event->m_uEventID == GE_GOALIE_SAVE) {
    const GoalieSaveData* save = event->GetData<GoalieSaveData>();
    if (save == nullptr) return;
    const int side = save->pGoalie != nullptr && save->pGoalie == g_pCharacters[8] ? 0 : 1;
#if TZ_RELEASE
    mWinnerSide[NIS_GOAL_WINNER] = side;
#else
    mWinnerSide = side;
#endif
  }
}
