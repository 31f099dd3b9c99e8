// The audio front's stream set-up and the stream list's name parameters.
#include "global/src/audio/streamsetup.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/ai/game.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/prioritystream.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/frontend.h"

// CreateTrackMgr fills this pointer once and keeps an existing manager. The priority stream is
// built on one of the manager's tracks, so the manager has to exist first.
AudioStreamTrack::TrackManagerBase* g_pTrackManager = nullptr;
PriorityStream* g_pPriorityStream = nullptr;

namespace Audio {

using MasterVolume::VG_Music;
using MasterVolume::VG_Special;
using MasterVolume::VG_Voice;

namespace {

constexpr int kMatchBuffers = 7;

// The stream words of the stadiums (eStadiumID) and of the characters'
// classes (0 to 12) as the goal scorer's announcer lines name them.
const char* const kStadiumWords[STAD_NUM] = {"pipeline", "palace", "ruvva", "underground",
                                             "pokko",    "super",  "forbidden"};
// The class number is the index into kScorerWords, so the words must keep the order of the class
// numbers and this bound must match their count.
constexpr s32 kScorerClasses = 13;
const char* const kScorerWords[kScorerClasses] = {"Snouta", "Fennet", "Hulgar", "Cln",    "Drubble", "Belmo", "Vantor",
                                                  "Querra", "Nibbet", "Skelvin", "Grumbo", "Pokko",  "Derivev"};

// An empty word (a team without a name) resolves nothing.
bool Write(const char* text, char* destination, u32 space) {
  if (text == nullptr || text[0] == '\0' || space == 0) return false;
  tzStrNCpy(destination, text, space);
  return true;
}

}  // namespace

// The names are matched by lower-case hash, and the case labels are hashes computed at compile
// time; two names with equal hashes would not compile. A case that breaks out of the switch
// reaches the report about missing game information, while the others return their own result.
bool TrackMgrFileNameParamLookup(const char* parameter, char* destination, u32 space) {
  if (parameter == nullptr) return false;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  switch (tzStringLowerHash(parameter)) {
    case tzStringLowerHash("homecaptain"):
    case tzStringLowerHash("awaycaptain"): {
      if (info == nullptr) break;
      // Both captain names share this case, so the hash is compared once more to choose side 0 for
      // home or 1 for away.
      const short side = tzStringLowerHash(parameter) == tzStringLowerHash("homecaptain") ? 0 : 1;
      return Write(GetTeamName(info->GetTeam(side)), destination, space);
    }
    case tzStringLowerHash("stadium"): {
      if (info == nullptr) break;
      const s32 stadium = info->GetStadium();
      // The range is tested before the array is read; a stadium outside it gives false without a
      // report.
      return stadium >= 0 && stadium < STAD_NUM && Write(kStadiumWords[stadium], destination, space);
    }
    case tzStringLowerHash("goalscorer"): {
      // Asked for when the stream is queued, so a scorer has to be set before a line that names
      // one is requested.
      if (g_pGame == nullptr || g_pGame->m_pScorer == nullptr) {
        tDebugPrintManager::Print(DC_SOUND, "Stream param \"%s\": no goal has a scorer yet\n", parameter);
        return false;
      }
      const s32 scorerClass = g_pGame->m_pScorer->m_eCharacterClass;
      return scorerClass >= 0 && scorerClass < kScorerClasses && Write(kScorerWords[scorerClass], destination, space);
    }
    default:
      tDebugPrintManager::Print(DC_SOUND, "Unknown stream param \"%s\"\n", parameter);
      return false;
  }
  tDebugPrintManager::Print(DC_SOUND, "Stream param \"%s\": there is no game information\n", parameter);
  return false;
}

void InitStreaming() { PlatAudio::InitStreaming(); }

template <u32 N>
void CreateTrackMgr() {
  // A second call changes nothing, even with another N.
  if (g_pTrackManager != nullptr) return;
  g_pTrackManager = new AudioStreamTrack::TrackManager<N>(AudioStreamTrack::STREAM_LIST_FILE,
                                                          TrackMgrFileNameParamLookup);
}

// The template's body is visible only in this source file, so other files can link only to the
// track counts instantiated here. Another count needs its own line.
template void CreateTrackMgr<3>();

void ConfigureStreamBuffers(int count) {
  if (Config::Global().Get<bool>("no_stream", false)) return;
  PlatAudio::ConfigureStreamBuffers(count);
}

void CreatePriorityStreams() {
  if (g_pTrackManager == nullptr || g_pPriorityStream != nullptr) return;
  AudioStreamTrack::StreamTrack* track = g_pTrackManager->CreateTrack("Priority", VG_Special);
  if (track != nullptr) g_pPriorityStream = new PriorityStream(*track);
}

void DestroyPriorityStreams() {
  if (g_pPriorityStream == nullptr) return;
  // The callback is held by the track, not by the priority stream. Left in place, it would be
  // called on the deleted object when the track next became idle.
  g_pPriorityStream->m_Track.m_IdleCallback = Function<void (*)()>();
  delete g_pPriorityStream;
  g_pPriorityStream = nullptr;
}

PriorityStream* GetPriorityStream() { return g_pPriorityStream; }

void StopStreaming() {
  if (AudioLoader::gbDisableAudio || g_pTrackManager == nullptr) return;
  g_pTrackManager->StopAllTracks(0);
}

void SetupMatchStreams() {
  if (AudioLoader::gbDisableAudio) return;
  // The tracks are stopped before the buffers are set up anew, so that no stream is still playing
  // from them.
  AudioLoader::StopStreaming();
  PlatAudio::ConfigureStreamBuffers(kMatchBuffers);
  if (g_pTrackManager == nullptr) return;
  // The manager is made for three tracks, and "Announcer", "Music" and "Priority" use all of them,
  // so the previous phase's tracks have to go first.
  g_pTrackManager->DestroyAllTracks();
  g_pTrackManager->CreateTrack("Announcer", VG_Voice);
  g_pTrackManager->CreateTrack("Music", VG_Music);
  // Makes no track while an earlier priority stream exists, so DestroyPriorityStreams has to run
  // before a new match is set up.
  CreatePriorityStreams();
}

}  // namespace Audio
