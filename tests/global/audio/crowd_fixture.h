// The crowd mood and the sound-event script over a scratch disc: the match's
// three tracks ("Announcer", "Music", "Priority") with the priority stream,
// chant and heckle files, a crowd settings file written per test, a match
// in play whose own clock the clock task runs (20 ms a frame), and scripts
// assembled from text with the game's native table.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/taskman.h"
#include "global/src/ai/game.h"
#include "global/src/ai/matchclock.h"
#include "global/src/audio/AudioScriptEventMgr.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/SoundEventScript.h"
#include "global/src/main/gameclock.h"
#include "tests/global/audio/track_fixture.h"
#include "tools/bcasm/bcasm.h"

namespace crowdtest {

using namespace tracktest;

constexpr f32 kTick = 0.02f;
constexpr u32 kTickBlocks = 4;

// Streams of the script tests and of the default script, to files of the
// scratch disc.
constexpr const char* kScriptList =
    "music_a = music/a.dsp\n"
    "line = voice/line.dsp\n"
    "stad_captain_chant = chants/%sx.dsp\n"
    "stad_gorath_attack = music/gorath.dsp\n"
    "stad_sudden_death_01 = music/sudden.dsp\n"
    "music_stadium = music/a.dsp\n"
    "music_goal = music/b.dsp\n"
    "music_final_seconds = music/c.dsp\n"
    "anc_welcome = voice/line.dsp\n"
    "anc_home_team = voice/line.dsp\n"
    "anc_away_team = voice/line.dsp\n"
    "anc_kickoff = voice/line.dsp\n"
    "anc_goal = voice/line.dsp\n"
    "anc_goal_scorer = voice/line.dsp\n"
    "anc_save = voice/line.dsp\n"
    "anc_miss = voice/line.dsp\n"
    "anc_final_seconds = voice/line.dsp\n"
    "anc_final_whistle = voice/line.dsp\n";

// The report channel's lines from construction to the first question.
class CaptureReports {
public:
  CaptureReports() { testing::internal::CaptureStderr(); }
  ~CaptureReports() { Text(); }
  const std::string& Text() {
    if (!m_Done) m_Text = testing::internal::GetCapturedStderr();
    m_Done = true;
    return m_Text;
  }
  // How many times the text occurs.
  u32 Count(const char* text) {
    u32 n = 0;
    for (std::size_t at = Text().find(text); at != std::string::npos; at = m_Text.find(text, at + 1)) ++n;
    return n;
  }

private:
  std::string m_Text;
  bool m_Done = false;
};

class CrowdTest : public TrackTest {
protected:
  void SetUp() override {
    TrackTest::SetUp();
    delete m_Manager;
    WriteList(kScriptList);
    m_Manager = new TrackManager<3>(STREAM_LIST_FILE, Audio::TrackMgrFileNameParamLookup);
    m_Announcer = m_Manager->CreateTrack("Announcer", MasterVolume::VG_Voice);
    m_Music = m_Manager->CreateTrack("Music", MasterVolume::VG_Music);
    m_Priority = m_Manager->CreateTrack("Priority", MasterVolume::VG_Special);
    g_pTrackManager = m_Manager;
    g_pPriorityStream = new PriorityStream(*m_Priority);
    GameInfoManager::s_pInstance->SetTeam(0, TEAM_VANTOR);
    GameInfoManager::s_pInstance->SetTeam(1, TEAM_POKKO);
    for (int i = 1; i <= 3; ++i) {
      m_Disc.Write("crowd/chant_" + std::to_string(i) + ".dsp",
                   soundtool::StereoStreamFile(streamtest::Signal(kLineSamples, 70 + i),
                                               streamtest::Signal(kLineSamples, 80 + i), false));
      m_Disc.Write("crowd/heckle_" + std::to_string(i) + ".dsp",
                   soundtool::MonoStreamFile(streamtest::Signal(kLineSamples / 2, 90 + i), false));
    }
    Config::Global().Set("no_crowd", false);
    // The match clock advances in the program's match play only.
    if (tzTaskManager::m_pInstance == nullptr) tzTaskManager::Startup(GAMESTATE_MATCH_PLAY);
    m_SavedProgramState = tzTaskManager::m_pInstance->m_CurrState;
    tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_MATCH_PLAY;
    m_Game = new cGame();
    g_pGame = m_Game;
    m_Game->InitGameState(GS_GAMEPLAY);
  }

  void TearDown() override {
    CrowdMood::Purge();
    CrowdMood::g_twDoDecay = true;
    CrowdMood::g_DoDecay = true;
    SoundEventScript::UnloadInstance();
    AudioScriptEventMgr::Purge();
    m_Priority->m_IdleCallback = Function<void (*)()>();
    delete g_pPriorityStream;
    g_pPriorityStream = nullptr;
    g_pTrackManager = nullptr;
    g_pGame = nullptr;
    delete m_Game;
    tzTaskManager::m_pInstance->m_CurrState = m_SavedProgramState;
    Config::Global().Set("no_crowd", false);
    TrackTest::TearDown();
  }

  // The settings file in the host folder and on the disc, read.
  void ReadSettings(const std::string& text) {
    m_Host.Write("audio/crowdmood.ini", text);
    m_Disc.Write("audio/crowdmood.ini", text);
    CrowdMood::ReadConfig();
  }

  // Frames of 20 ms with the match in play (its clock running), or else
  // standing after a goal (its clock stopped).
  void Frames(u32 count, bool clockRunning = true) {
    if (clockRunning && !GameIsInPlay()) m_Game->InitGameState(GS_GAMEPLAY);
    if (!clockRunning && GameIsInPlay()) m_Game->InitGameState(GS_POST_GOAL);
    RunFrames(count);
  }
  // Frames of 20 ms in whatever state the match is: the clock task, the
  // crowd and the tracks update, the kit plays with the disc keeping up.
  void RunFrames(u32 count) {
    for (u32 f = 0; f < count; ++f) {
      ClockManager::Update(kTick);
      CrowdMood::Update(kTick);
      m_Manager->Update(kTick);
      Play(kTickBlocks);
    }
  }
  f32 Now() const { return GameClockTime(); }
  // The match clock set to that many fixed updates of 20 ms, as if it had run
  // them.
  void ClockAt(u32 updates) { m_Game->m_pGameClock->m_fTimer = static_cast<f32>(updates) * kTick; }

  // A script of the game's natives from source text, loaded as the match's.
  bool LoadScript(const std::string& source) {
    bcasm::NativeTable natives;
    std::vector<std::string> messages;
    if (!bcasm::LoadNativeTable(MD_SOUND_EVENT_NATIVES, natives, messages)) return false;
    const bcasm::Result result = bcasm::Assemble(source, "test.bcs", natives);
    for (const std::string& message : result.messages) ADD_FAILURE() << message;
    if (!result.ok) return false;
    m_Disc.Write("audio/soundevents.byte_code",
                 std::string(reinterpret_cast<const char*>(result.image.data()), result.image.size()));
    SoundEventScript::LoadInstance();
    return SoundEventScript::pInstance != nullptr;
  }
  // The default disc's script, loaded as the match's.
  bool LoadDefaultScript() {
    std::string image;
    if (!ReadWhole(std::string(MD_DISC_DIR) + "/audio/soundevents.byte_code", image)) return false;
    m_Disc.Write("audio/soundevents.byte_code", image);
    SoundEventScript::LoadInstance();
    return SoundEventScript::pInstance != nullptr;
  }
  static bool ReadWhole(const std::string& path, std::string& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    std::fclose(file);
    return true;
  }

  StreamTrack* m_Announcer = nullptr;
  StreamTrack* m_Music = nullptr;
  StreamTrack* m_Priority = nullptr;
  cGame* m_Game = nullptr;
  u32 m_SavedProgramState = 0;
};

}  // namespace crowdtest
