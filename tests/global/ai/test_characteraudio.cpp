// The audio front reaches the match's characters: sounds by name and
// cut-scene lines find their character among the two teams made from the
// default disc, and the frame update upkeeps every player's sound set.
#include <gtest/gtest.h>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/lunabox/src/plataudio/plataudio_internal.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/soundtables.h"
#include "global/src/db/gameinfo.h"
#include "global/src/physics/physicsnet.h"
#include "global/src/physics/physicsworld.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/sonora/sonora.h"

namespace {

using namespace Audio;

// A match of Vantor and Nibbet at home against Fennet and Nibbet, with the
// audio front started and every player bound to one sound table; no sound
// group is loaded, so a sound with a delay waits in the delayed queue under
// the player that took it.
class MatchCharacterAudio : public testing::Test {
protected:
  static void SetUpTestSuite() {
    tzInitMemory();
    tzInitFileSystem();
    ASSERT_TRUE(glxInitMemory());
    glxInitTex();
    gl_StateStartup();
  }
  void SetUp() override {
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(HostIOSetRoot(MD_HOST_DIR));
    ASSERT_TRUE(AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr));
    ASSERT_TRUE(Initialize(false));
    glInventory.Delete();
    glInventory.Create();
    GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    cNet::SetNetDimensions(4.0f, 2.0f, 0.1f, 0.0f);
    PhysicsNet::sfPhysicsNetWidth = 4.0f;
    PhysicsNet::sfPhysicsNetHeight = 2.0f;
    PhysicsNet::sfPhysicsNetDepth = 1.5f;
    ThePhysicsLoader.StartLoad(nullptr);
    CreateGame();
    GameInfoManager* info = GameInfoManager::s_pInstance;
    info->SetTeam(0, TEAM_VANTOR);
    info->SetSidekick(0, SK_NIBBET);
    info->SetTeam(1, TEAM_FENNET);
    info->SetSidekick(1, SK_NIBBET);
    CreateCharacters();
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
        ASSERT_NE(SFXOf(side, i), nullptr) << side << " " << i;
        // As the audio loader binds them when the match's groups load.
        SFXOf(side, i)->SetSFX(gpVANTORSoundPropAccessor);
      }
  }
  void TearDown() override {
    for (SoundAttributes& slot : gDelayedSFX) slot.Init();
    DestroyCharacters();
    DestroyGame();
    PhysicsLoader::DestroyPhysics();
    GameInfoManager::DestroyInstance();
    glInventory.Delete();
    if (sndIsInstalled()) PlatAudio::ReleaseKitAndMemory();
    delete g_pTrackManager;
    g_pTrackManager = nullptr;
    g_bAudioInitialized = false;
    g_fAudioTimer = 0.0f;
  }

  static cCharacterSFX* SFXOf(int side, int player) { return g_pTeams[side]->GetPlayer(player)->m_pCharacterSFX; }

  // The player that took the one delayed sound of the queue (null when none
  // waits); the queue is emptied.
  static cGameSFX* DelayedOwner() {
    cGameSFX* owner = nullptr;
    int waiting = 0;
    for (SoundAttributes& slot : gDelayedSFX) {
      if (slot.mu_Type == SFX_NO_ID) continue;
      owner = slot.mp_OwnerSFX;
      ++waiting;
      slot.Init();
    }
    EXPECT_LE(waiting, 1);
    return owner;
  }

  static SFXHandle PlayByName(const char* name, NisCharacterClass character) {
#if TZ_RELEASE
    return PlayCharSFXbyStr(name, character, 100.0f, 1.0f, false, false, nullptr, nullptr);
#else
    return PlayCharSFXbyStr(name, character, 100.0f, 1.0f, false, nullptr, nullptr);
#endif
  }
};

TEST_F(MatchCharacterAudio, SoundsByNameAndCutSceneLinesReachTheirCharacter) {
  struct Case {
    NisCharacterClass character;
    int side;     // -1: nobody
    int player;
  };
  const Case cases[] = {
      {NIS_CHAR_CLASS_VANTOR, 0, 0},      {NIS_CHAR_CLASS_FENNET, 1, 0},
      {NIS_CHAR_CLASS_NIBBET, 0, 1},      {NIS_CHAR_CLASS_HOME_GOALIE, 0, 4},
      {NIS_CHAR_CLASS_AWAY_GOALIE, 1, 4}, {NIS_CHAR_CLASS_BELMO, -1, 0},
      {NIS_CHAR_CLASS_DRUBBLE, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    cGameSFX* want = c.side < 0 ? nullptr : SFXOf(c.side, c.player);
    const SFXHandle byName = PlayByName("charsfx_efforts_attack_01", c.character);
    EXPECT_EQ(byName == SFX_NO_HANDLE, want == nullptr);
    EXPECT_EQ(DelayedOwner(), want) << "by name";
    const SFXHandle line =
        cCharacterSFX::PlayNISRandomCharDialogue(CHAR_DIALOGUE_WAVE, c.character, 100.0f, 1.0f, false, nullptr, nullptr);
    EXPECT_EQ(line == SFX_NO_HANDLE, want == nullptr);
    EXPECT_EQ(DelayedOwner(), want) << "cut-scene line";
  }
  // Once the home side has another sidekick, the away side's is found.
  GameInfoManager::s_pInstance->SetSidekick(0, SK_DRUBBLE);
  EXPECT_NE(PlayByName("CHARSFX_EFFORTS_ATTACK_01", NIS_CHAR_CLASS_NIBBET), SFX_NO_HANDLE);
  EXPECT_EQ(DelayedOwner(), SFXOf(1, 1));
  EXPECT_NE(PlayByName("CHARSFX_EFFORTS_ATTACK_01", NIS_CHAR_CLASS_DRUBBLE), SFX_NO_HANDLE);
  EXPECT_EQ(DelayedOwner(), SFXOf(0, 1));
}

// A tracked sound that found no voice is dropped by the frame's upkeep of
// each of the ten players' sets, and only while a match exists.
TEST_F(MatchCharacterAudio, TheFrameUpkeepsEveryPlayersSoundSet) {
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
      cCharacterSFX* sfx = SFXOf(side, i);
      SoundAttributes request;
      request.SetSoundType(CHARSFX_EFFORTS_ATTACK_01, false);
      sfx->Play(request);
      ASSERT_EQ(sfx->CountTracked(), 1u) << side << " " << i;
    }
  cGame* game = g_pGame;
  g_pGame = nullptr;
  Update(0.02f);
  g_pGame = game;
  EXPECT_EQ(SFXOf(0, 0)->CountTracked(), 1u) << "no match, no upkeep";
  Update(0.02f);
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i) EXPECT_EQ(SFXOf(side, i)->CountTracked(), 0u) << side << " " << i;
}

}  // namespace
