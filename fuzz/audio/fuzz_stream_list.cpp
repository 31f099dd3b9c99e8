// Fuzz target: the stream list over arbitrary ini text.  The text becomes
// "audio/data/streams/StreamNames.txt" (in the host folder and on the
// disc), the list is built, and every entry's path is expanded with each
// name parameter (and none): a path is at most 255 characters and starts
// with the stream folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/global/src/core/file.h"
#include "fuzz/fuzz_audio.h"
#include "global/src/ai/game.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/db/gameinfo.h"

namespace {

using namespace AudioStreamTrack;

std::string g_Folder;

cGame* g_Game = nullptr;
cPlayer g_Scorer;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  g_Folder = fuzzaudio::ScratchDisc("stream_list", {"audio/data/streams"});
  GameInfoManager::CreateInstance();
  GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
  g_Game = new cGame();
  g_Game->m_pScorer = &g_Scorer;
  g_pGame = g_Game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size > 20000) return 0;
  FILE* out = std::fopen((g_Folder + "/audio/data/streams/streamnames.txt").c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  const u8 pick = size > 0 ? data[0] : 0;
  GameInfoManager::s_pInstance->SetTeam(0, static_cast<eTeamID>(pick % 11 - 1));
  GameInfoManager::s_pInstance->SetTeam(1, static_cast<eTeamID>(pick % 9));
  GameInfoManager::s_pInstance->SetStadium(static_cast<eStadiumID>(pick % 9 - 1));
  g_Scorer.m_eCharacterClass = static_cast<eCharacterClass>(pick % 15 - 1);

  StreamFileLookup lookup(STREAM_LIST_FILE, Audio::TrackMgrFileNameParamLookup);
  const char* const params[] = {nullptr, "homecaptain", "AwayCaptain", "stadium", "goalscorer", "nothing", ""};
  for (u32 i = 0; i < lookup.m_StreamCount; ++i) {
    const u32 id = lookup.m_pLookup[i].NameHash;
    if (lookup.Find(id) == nullptr) std::abort();
    for (const char* param : params) {
      char path[STREAM_PATH_SIZE + 1];
      path[STREAM_PATH_SIZE] = 'X';
      const char* why = nullptr;
      if (lookup.BuildPath(id, param, path, &why)) {
        if (std::strlen(path) >= STREAM_PATH_SIZE || std::strncmp(path, STREAM_FOLDER, STREAM_FOLDER_LENGTH) != 0)
          std::abort();
      } else if (why == nullptr) {
        std::abort();
      }
      if (path[STREAM_PATH_SIZE] != 'X') std::abort();
    }
  }
  return 0;
}
