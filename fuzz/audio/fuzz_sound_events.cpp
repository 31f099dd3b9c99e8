// Fuzz target: the sound-event script over arbitrary bytes as its image.  The
// bytes become "audio/soundevents.byte_code" on the disc; the match's script
// is loaded (or refused) and every function the match can raise is raised
// over the match's three tracks, the priority stream and the crowd.  Built as
// the release program: the development program halts on a native number it
// does not know, as a debugger stop.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "fuzz/fuzz_audio.h"
#include "global/src/ai/game.h"
#include "global/src/audio/AudioScriptEventMgr.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/SoundEventScript.h"
#include "global/src/audio/prioritystream.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/db/gameinfo.h"

namespace {

std::string g_Folder;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  g_Folder = fuzzaudio::ScratchDisc("sound_events", {"audio/data/streams"});
  fuzzaudio::StartAudio(7);
  FILE* list = std::fopen((g_Folder + "/audio/data/streams/streamnames.txt").c_str(), "wb");
  if (list == nullptr) std::abort();
  std::fputs("music_a = music/a.dsp\nstad_captain_chant = chants/%sx.dsp\n", list);
  std::fclose(list);
  GameInfoManager::CreateInstance();
  GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
  g_pGame = new cGame();
  g_pTrackManager = new AudioStreamTrack::TrackManager<3>(AudioStreamTrack::STREAM_LIST_FILE, Audio::TrackMgrFileNameParamLookup);
  g_pTrackManager->CreateTrack("Announcer", Audio::MasterVolume::VG_Voice);
  g_pTrackManager->CreateTrack("Music", Audio::MasterVolume::VG_Music);
  g_pPriorityStream =
      new PriorityStream(*g_pTrackManager->CreateTrack("Priority", Audio::MasterVolume::VG_Special));
  CrowdMood::ReadConfig();
  CrowdMood::Init();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size > (1u << 16)) return 0;
  FILE* out = std::fopen((g_Folder + "/audio/soundevents.byte_code").c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  SoundEventScript::LoadInstance();
  for (u32 e = AE_Goal; e < AE_COUNT; ++e)
    for (u16 team : {AET_Neutral, AET_Home, AET_Away})
      _AudioEventRaiser::RaiseEvent(AUDIO_EVENT_RECORD{static_cast<u16>(e), team});
  g_pTrackManager->StopAllTracks(0);
  g_pTrackManager->Update(0.02f);
  SoundEventScript::UnloadInstance();
  return 0;
}
