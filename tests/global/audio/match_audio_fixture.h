// The audio front over the default disc's sound project with a match: the
// world sets bound as the loader binds them for a grass pitch, two sides of five players whose
// sound sets play the Nibbet and grass tables (whose effort lines are voice
// rows), an event manager whose dispatch reaches the audio's handler, and a
// scratch folder as host folder for the option files.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/lunabox/src/plataudio/plataudio_internal.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/audioreactions.h"
#include "global/src/audio/soundtables.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/gameevents.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/sonora/sonora.h"
#include "tests/global/audio/audio_kit.h"
#include "tests/support/scratch_folder.h"

namespace matchaudiotest {

using namespace Audio;

// The groups whose sounds the tests play.
inline const char* const kMatchGroups[] = {"GRPFE_Main_SFX",  "GRPCrowd_Gen_SFX",  "GRPStad_Gen_SFX",
                                           "GRPStad_Grass_SFX", "GRPChar_Gen_SFX", "GRPChar_Nibbet_SFX"};

class MatchAudioTest : public testing::Test {
public:
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(HostIOSetRoot(m_Host.Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    ASSERT_TRUE(AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr));
    if (GameInfoManager::s_pInstance == nullptr) GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    Config::Global().Set("crowd_only", false);
    Config::Global().Set("no_crowd", false);
    ASSERT_TRUE(Initialize(false));
    PlatAudio::SetupSoundBuffers(AudioLoader::brevanneAudioFileData, false);
    for (const char* name : kMatchGroups) {
      s32 index = -1;
      for (s32 g = 0; g < kBrevanneNumSoundGroups; ++g)
        if (std::strcmp(brevanneAudioGroups[g].szGroupName, name) == 0) index = g;
      ASSERT_GE(index, 0) << name;
      ASSERT_TRUE(PlatAudio::LoadSoundGroup(AudioLoader::brevanneAudioFileData, index, 0, false)) << name;
    }
    gWorldSFX.Init();
    gWorldSFX.SetSFX(gpWORLDSoundPropAccessor);
    gPowerupSFX.Init();
    gPowerupSFX.SetSFX(gpPWRUPSoundPropAccessor);
    gCrowdSFX.Init();
    gCrowdSFX.SetSFX(gpCROWDSoundPropAccessor);
    gStadGenSFX.Init();
    gStadGenSFX.SetSFX(gpSTADGENSoundPropAccessor);
    gStadGenSFX.SetSFX(gpSTADGRASSSoundPropAccessor);
    g_bWorldSFXInitialized = true;
    // Past the throttles' first interval.
    g_fAudioTimer = 5.0f;
    gfLastPostImpactTime = gfLastNetImpactTime = gfLastWallImpactTime = 0.0f;
    m_Events = EventManager::Create(EVENT_POOL_COUNT, EVENT_CONSOLE_RECORD_SIZE);
    g_pEventManager = m_Events;
    m_Events->AddEventHandler(AudioEventHandler, nullptr, GE_HANDLER_AUDIO);
    StartMatch();
  }

  void TearDown() override {
    EndMatch();
    g_pEventManager = nullptr;
    delete m_Events;
    DeleteFadeList();
    CrowdMood::g_CrowdAudio.NeutralVoiceId = CrowdMood::g_CrowdAudio.PositiveVoiceId =
        CrowdMood::g_CrowdAudio.NegativeVoiceId = CrowdMood::CROWD_NO_ID;
    CrowdMood::g_CrowdState = CrowdMood::CROWD_STATE{};
    audiotest::UnloadMatchAudioKit();
    gbStartingGame = false;
    PlatAudio::gAuxAEffect = SONORA_EFFECT_NONE;
    PlatAudio::gAuxAEffectSettings = nullptr;
    Config::Global().Set("no_crowd", false);
  }

  // A match: the game and ten players with their sound sets.
  void StartMatch() {
    m_Game = new cGame();
    g_pGame = m_Game;
    for (int side = 0; side < 2; ++side) {
      m_Teams[side].m_nSide = side;
      g_pTeams[side] = &m_Teams[side];
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
        cPlayer* player = new cPlayer();
        player->m_ID = i;
        player->m_pTeam = &m_Teams[side];
        player->m_pCharacterSFX = new cCharacterSFX();
        player->m_pCharacterSFX->Init();
        player->m_pCharacterSFX->SetSFX(gpNIBBETSoundPropAccessor);
        player->m_pCharacterSFX->SetSFX(gpNIBBETGRASSSoundPropAccessor);
        // Bare players, not field players: they fill the team's slots only (the
        // team's field-player orders take field players).
        m_Teams[side].m_pPlayers[i] = player;
      }
    }
  }
  void EndMatch() {
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
        delete m_Teams[side].m_pPlayers[i];
        m_Teams[side].m_pPlayers[i] = nullptr;
      }
      g_pTeams[side] = nullptr;
    }
    g_pGame = nullptr;
    delete m_Game;
    m_Game = nullptr;
  }

  cCharacterSFX& PlayerSet(int side, int player) { return *m_Teams[side].m_pPlayers[player]->m_pCharacterSFX; }

  // Every set the filter reaches: the four world sets and the ten players'.
  std::vector<cGameSFX*> AllSets() {
    std::vector<cGameSFX*> sets = {&gWorldSFX, &gPowerupSFX, &gStadGenSFX, &gCrowdSFX};
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) sets.push_back(&PlayerSet(side, i));
    return sets;
  }

  // The left channel of the next blocks.
  static std::vector<s16> Mix(u32 blocks) { return audiotest::MixLeftChannel(blocks); }
  static int PeakOf(const std::vector<s16>& samples) {
    int peak = 0;
    for (s16 s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  }

  // The tracked sounds of a type.
  static u32 CountTracked(const cGameSFX& set, u32 type) {
    u32 n = 0;
    for (auto it = set.GetTracked().GetIterator(); !it.Done(); it.Next()) n += it.Value()->type == type;
    return n;
  }
  // The newest tracked sound of a type, or null.
  static SFXPlaySet* NewestTracked(const cGameSFX& set, u32 type) {
    for (auto it = set.GetTracked().GetIterator(); !it.Done(); it.Next())
      if (it.Value()->type == type) return it.Value();
    return nullptr;
  }

  // Raises and dispatches at once.
  void Raise(u32 number) {
    GameEvents::Raise(number);
    m_Events->DispatchEvents();
  }
  template <typename T, typename Fill>
  void Raise(u32 number, Fill fill) {
    T* data = GameEvents::Raise<T>(number);
    ASSERT_NE(data, nullptr);
    fill(*data);
    m_Events->DispatchEvents();
  }

  ScratchFolder m_Host;
  EventManager* m_Events = nullptr;
  cGame* m_Game = nullptr;
  cTeam m_Teams[2];
};

}  // namespace matchaudiotest
