// The stream tracks over a scratch disc: a stream list in the host folder
// and on the disc, a few stream files, seven stream rings and a track
// manager, with frames of 50 ms (an update, then ten blocks of output).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "global/src/audio/prioritystream.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/db/gameinfo.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/stream_fixture.h"

namespace tracktest {

using namespace AudioStreamTrack;
using Audio::MasterVolume;
using LBAudioStreaming::g_BufferMgr;

constexpr f32 kFrameSeconds = 0.05f;
constexpr u32 kFrameBlocks = 10;
// A looping stream of about 2.5 s and a line of about 1 s.
constexpr u32 kMusicSamples = 56 * 1400;
constexpr u32 kLineSamples = 56 * 600;

inline u32 Id(const char* name) { return tzStringLowerHash(name); }

constexpr const char* kList =
    "# streams of the track tests\n"
    "music_a = music/a.dsp\n"
    "music_b = music/b.dsp\n"
    "music_c = music/c.dsp\n"
    "music_d = music/d.dsp\n"
    "line = voice/line.dsp\n"
    "stad_captain_chant = chants/%sx.dsp\n"
    "stad_gorath_attack = music/gorath.dsp\n"
    "stad_sudden_death_01 = music/sudden.dsp\n"
    "missing = music/none.dsp\n"
    "count = 5\n";

class TrackTest : public streamtest::StreamTest {
protected:
  void SetUp() override {
    StreamTest::SetUp();
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    Config::Global().Set("no_stream", false);
    Audio::gMusicVolume = Audio::gSFXVolume = Audio::gVoiceVolume = 1.0f;
    WriteList(kList);
    u32 seed = 40;
    for (const char* name : {"music/a.dsp", "music/b.dsp", "music/c.dsp", "music/d.dsp", "music/gorath.dsp",
                             "music/sudden.dsp"}) {
      WriteStream(name, kMusicSamples, seed, true);
      seed += 2;
    }
    WriteStream("voice/line.dsp", kLineSamples, 60, false);
    WriteStream("chants/vantor.dsp", kLineSamples, 62, false);
    m_Manager = new TrackManager<3>(STREAM_LIST_FILE, Audio::TrackMgrFileNameParamLookup);
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
  }

  void TearDown() override {
    delete m_Manager;
    GameInfoManager::DestroyInstance();
    Config::Global().Set("no_stream", false);
    Audio::gMusicVolume = Audio::gSFXVolume = Audio::gVoiceVolume = 0.6f;
    StreamTest::TearDown();
  }

  int Buffers() const override { return 7; }

  void WriteList(const std::string& text) {
    m_Host.Write("audio/data/streams/streamnames.txt", text);
    m_Disc.Write("audio/data/streams/streamnames.txt", text);
  }
  // A stereo stream under audio/data/streams/; its bytes are kept in m_Files
  // (and encoded once per run).
  void WriteStream(const std::string& name, u32 samples, u32 seed, bool loop) {
    static std::map<std::string, std::string> encoded;
    std::string& bytes = encoded[name];
    if (bytes.empty())
      bytes = soundtool::StereoStreamFile(streamtest::Signal(samples, seed), streamtest::Signal(samples, seed + 1), loop);
    m_Disc.Write("audio/data/streams/" + name, bytes);
    m_Files[name] = bytes;
  }

  // Frames: the manager's update, then 50 ms of output with the disc keeping up.
  sonoratest::Output Frames(u32 count) {
    sonoratest::Output all;
    for (u32 f = 0; f < count; ++f) {
      m_Manager->Update(kFrameSeconds);
      const sonoratest::Output one = Play(kFrameBlocks);
      all.left.insert(all.left.end(), one.left.begin(), one.left.end());
      all.right.insert(all.right.end(), one.right.begin(), one.right.end());
    }
    return all;
  }

  // The stream of the queue entry at index (0 the head), or null.
  StereoAudioStream* QueuedStream(StreamTrack* track, u32 index) {
    u32 i = 0;
    for (tzDLListIterator<StreamTrack::QUEUED_STREAM> it = track->m_QueuedStreams.GetIterator(); !it.Done(); it.Next())
      if (i++ == index) return it.Value().pStream;
    return nullptr;
  }
  StreamTrack::QUEUED_STREAM* Queued(StreamTrack* track, u32 index) {
    u32 i = 0;
    for (tzDLListIterator<StreamTrack::QUEUED_STREAM> it = track->m_QueuedStreams.GetIterator(); !it.Done(); it.Next())
      if (i++ == index) return &it.Value();
    return nullptr;
  }

  ScratchFolder m_Host;
  TrackManagerBase* m_Manager = nullptr;
  std::map<std::string, std::string> m_Files;
};

}  // namespace tracktest
