// The audio loader over the default disc's sound project: the permanent and
// front-end groups, the match's groups pushed and popped in order, the
// stadium and character tables, the listener, the front-end streams with the
// loading screen's loop, surround output, the crowd's resets and "no_audio".
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/strings.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/lunabox/src/plataudio/plataudio_internal.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/SoundEventScript.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/soundgroups.h"
#include "global/src/audio/soundtables.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/camera/basecamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/sonora/sonora.h"

namespace {

using namespace Audio;
using AudioStreamTrack::StreamTrack;

using Groups = std::vector<std::string>;

// The super team's captain's group: the release program plays it from the
// mystery character's.
#if TZ_RELEASE
constexpr const char* kSuperCaptainGroup = "GRPChar_Derivev_SFX";
#else
// Used both in the expected stacks of a match and in the class-to-group test, so the two builds
// differ in this one place.
constexpr const char* kSuperCaptainGroup = "GRPChar_Super_SFX";
#endif

// Listed bottom to top in push order. Tests compare it with Stack(0) as a whole, so a change in
// the order of loading fails them just as an absent group does.
const Groups kPermanent = {
    "GRPCrowd_Gen_SFX",          "GRPStad_Gen_SFX",           "GRPChar_Gen_SFX",
    "GRPChar_Gurnik_SFX",        "GRPChar_Gorath_SFX",        "GRPPower_Up_Gen_SFX",
    "GRPPower_Up_Bana_SFX",      "GRPPower_Up_Bomb_SFX",      "GRPPower_Up_Mush_SFX",
    "GRPPower_Up_Shell_Freeze_SFX", "GRPPower_Up_Shell_Green_SFX", "GRPPower_Up_Shell_Red_SFX",
    "GRPPower_Up_Shell_Quillo_SFX", "GRPPower_Up_Star_SFX",   "GRPPower_Up_Grindel_SFX",
    "GRPFE_Main_SFX",
};

// The groups on a stack, bottom to top, by the group table's records.
Groups Stack(u32 stack) {
  // Rebuilds a stack from the group rows instead of asking the stack itself. A row belongs to it
  // when its stack number matches and its load order is not negative; -1 means not loaded.
  std::vector<std::pair<s32, std::string>> rows;
  for (s32 g = 0; g < kBrevanneNumSoundGroups; ++g)
    if (brevanneAudioGroups[g].stackEnum == static_cast<s32>(stack) && brevanneAudioGroups[g].uLoadOrder >= 0)
      rows.emplace_back(brevanneAudioGroups[g].uLoadOrder, brevanneAudioGroups[g].szGroupName);
  // Pairs sort by their first member, the load order, so the earliest push comes out at the front.
  std::sort(rows.begin(), rows.end());
  Groups names;
  for (const auto& row : rows) names.push_back(row.second);
  return names;
}

// Tracks are found by the hash of the lower-case name, so "FE" and "fe" are the same track. Before
// streaming starts there is no manager, and the answer is null.
StreamTrack* Track(const char* name) {
  return g_pTrackManager != nullptr ? g_pTrackManager->GetTrack(tzStringLowerHash(name)) : nullptr;
}

// Id of the stream at the head of a track's queue, or 0 when there is no track or nothing is
// queued, so a test can compare ids without null checks of its own.
u32 HeadStream(const char* track) {
  StreamTrack* t = Track(track);
  const StreamTrack::QUEUED_STREAM* head = t != nullptr ? t->GetHead() : nullptr;
  return head != nullptr ? head->StreamId : 0u;
}

// A camera that stands where the test puts it.
class StandingCamera final : public cBaseCamera {
public:
  // Position and target are fixed at construction and the view matrix stays zero: the listener's
  // place and heading are expected from the two points alone.
  StandingCamera(const tzVector3& position, const tzVector3& target) : m_Position(position), m_Target(target) {}
  eCameraType GetType() const override { return eCameraType_Gameplay; }
  void Update(float) override {}
  const tzMatrix4& GetViewMatrix() const override { return m_View; }
  const tzVector3& GetTargetPosition() const override { return m_Target; }
  const tzVector3& GetCameraPosition() const override { return m_Position; }

private:
  tzVector3 m_Position;
  tzVector3 m_Target;
  tzMatrix4 m_View{};
};

// The platform and files, with the audio not yet started.
class AudioLoaderBase : public testing::Test {
protected:
  // Prepares memory, files and output but leaves Initialize to the test or to a derived fixture,
  // so a test can change the switches first. Those switches are globals, so they are set to known
  // values here.
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    ASSERT_TRUE(HostIOSetRoot(MD_HOST_DIR));
    ASSERT_TRUE(AIHostSetOutput(AI_HOST_OUTPUT_MANUAL, nullptr));
    if (GameInfoManager::s_pInstance == nullptr) GameInfoManager::CreateInstance();
    GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
    Config::Global().Set("no_stream", false);
    Config::Global().Set("crowd_only", false);
    AudioLoader::gbDisableAudio = false;
    AudioLoader::gbDisableCrowd = false;
    AudioLoader::gbStream = true;
  }

  // Takes down whatever a test may have started, in any state it may have stopped in. The crowd,
  // the script and the world sets go first, while the kit they play on is still there.
  void TearDown() override {
    CrowdMood::Purge();
    SoundEventScript::UnloadInstance();
    UnloadWorldSFX();
    // A queued sound keeps a pointer to its set and would start in a later test's frame.
    for (SoundAttributes& slot : gDelayedSFX) slot.Init();
    // The listener is known to the kit only while the flag is set, and it is removed before the
    // kit is released below.
    if (gbListenerInit) PlatAudio::Remove3DSFXListener(&gListener);
    gbListenerInit = false;
    gListener = SND_LISTENER{};
    cCameraManager::Shutdown();
    // With audio off the kit was never installed, and there is nothing to unload or release.
    if (sndIsInstalled()) {
      PlatAudio::UnloadAllSoundGroups(AudioLoader::brevanneAudioFileData);
      PlatAudio::ReleaseKitAndMemory();
    }
    // The stack counters and the group rows are globals that survive the kit, and both must say
    // "empty" together: Stack reads the rows, while the pops work on the stacks.
    for (PlatAudio::STACK& stack : PlatAudio::stack_list) stack.numGroupsOnStack = 0;
    for (s32 g = 0; g < kBrevanneNumSoundGroups; ++g) {
      brevanneAudioGroups[g].stackEnum = brevanneAudioGroups[g].uLoadOrder = -1;
#if TZ_RELEASE
      brevanneAudioGroups[g].loadType = SND_GROUP_LOAD_NOT_LOADED;
#endif
    }
#if TZ_RELEASE
    PlatAudio::PurgeSampleFileBuffer();
    PlatAudio::gGraphicsMemory = {};
    AudioLoader::gbAsyncLoadEntireSampleFileIntoMemRequestMade = false;
#endif
    AudioFileData& project = AudioLoader::brevanneAudioFileData;
    // Gives back the project's four file buffers and clears the pointers, so that the next
    // start-up does not find freed memory.
    for (u8** buffer : {&project.pool_buffer, &project.proj_buffer, &project.sdir_buffer, &project.samp_buffer}) {
      tzFree(*buffer);
      *buffer = nullptr;
    }
    // The track manager goes before the streaming it sits on.
    delete g_pTrackManager;
    g_pTrackManager = nullptr;
    PlatAudio::ShutdownStreaming();
    PlatAudio::gUsingDolbyProLogic2 = false;
    // -1 stands for "no group loaded"; a leftover row number would look like a group still to be
    // popped.
    for (s32* record : {&AudioLoader::gLoadedHomeCaptainGroup, &AudioLoader::gLoadedAwayCaptainGroup,
                        &AudioLoader::gLoadedHomeSidekickGroup, &AudioLoader::gLoadedAwaySidekickGroup,
                        &AudioLoader::gLoadedStadiumGroup, &AudioLoader::gLoadedSurfaceGroup})
      *record = -1;
    AudioLoader::g_bAudioInGameLoaded = false;
    AudioLoader::gbDisableAudio = false;
    AudioLoader::gbDisableCrowd = false;
    AudioLoader::gbStream = true;
    g_bAudioInitialized = false;
    gbGameIsPaused = false;
    // True is the state before a match's first whistle, the one every match starts from.
    gbStartingGame = true;
    g_fAudioTimer = 0.0f;
    Config::Global().Set("no_stream", false);
  }

  // The match's characters as the game information names them.
  static void SetLineUp(eTeamID home, eTeamID away, eSidekickID homeSidekick, eSidekickID awaySidekick,
                        eStadiumID stadium) {
    // Only records the choice; the groups are picked from it when the match's audio is loaded, so
    // this has to be called before LoadInGame.
    GameInfoManager* info = GameInfoManager::s_pInstance;
    info->SetTeam(0, home);
    info->SetTeam(1, away);
    info->SetSidekick(0, homeSidekick);
    info->SetSidekick(1, awaySidekick);
    info->SetStadium(stadium);
  }
};

// The program's start-up and its front end: the audio up, the permanent and
// front-end groups pushed, the front end built.
class AudioLoaderTest : public AudioLoaderBase {
protected:
  // Follows the program's order: the kit first, then the buffers, then the permanent groups that
  // go at the bottom, then streaming, and last the front end, which needs both groups and streams.
  void SetUp() override {
    AudioLoaderBase::SetUp();
    ASSERT_TRUE(AudioLoader::Initialize());
    AudioLoader::SetupSoundBuffers();
    AudioLoader::LoadPermanentSoundGroups();
    InitStreaming();
    AudioLoader::LoadFEAudioData();
    AudioLoader::LoadFE();
  }
};

// ---- start-up and the front end -------------------------------------------------------------

TEST_F(AudioLoaderTest, StartUpFillsThePrimaryStackOnceAndTheFrontEndHoldsItsCharacterGroup) {
  EXPECT_TRUE(AudioLoader::IsInited());
  EXPECT_EQ(Stack(0), kPermanent);
  EXPECT_EQ(Stack(1), Groups{"GRPFE_Char_SFX"});
  // SetUp has already made both calls. Repeating them must leave the stacks as they are, each for
  // its own reason given below.
  AudioLoader::LoadPermanentSoundGroups();
  AudioLoader::LoadFE();
  EXPECT_EQ(Stack(0), kPermanent) << "the primary stack is filled only while it is empty";
  EXPECT_EQ(Stack(1), Groups{"GRPFE_Char_SFX"}) << "a loaded group is not pushed twice";
  EXPECT_TRUE(g_bWorldSFXInitialized);
  EXPECT_NE(Track("FE"), nullptr);
  EXPECT_EQ(g_pTrackManager->GetTrackCount(), 1u);

  // The group goes with the front end, while the next LoadFE pushes it once more; the check for a
  // loaded group must therefore see that it has gone.
  AudioLoader::UnloadFE();
  EXPECT_EQ(Stack(1), Groups{});
  AudioLoader::LoadFE();
  EXPECT_EQ(Stack(1), Groups{"GRPFE_Char_SFX"}) << "every front end pushes it again";
}

TEST_F(AudioLoaderTest, TheWorldSetsAreBoundToTheWorldTablesUnlessTheCrowdIsOff) {
  // Checked for null first, since the entries below are read through the pointer.
  const SoundStrToIDNode* whistle = gWorldSFX.GetEntry(WORLDSFX_HUD_WHISTLE_PLAY_START);
  ASSERT_NE(whistle, nullptr);
  // One type from each set is enough: the entry names the table it was bound from, so a set given
  // the wrong table shows up here.
  EXPECT_EQ(whistle->pSoundPropAccessor, gpWORLDSoundPropAccessor);
  EXPECT_EQ(gCrowdSFX.GetEntry(CROWDSFX_LOOP_NEU)->pSoundPropAccessor, gpCROWDSoundPropAccessor);
  EXPECT_EQ(gStadGenSFX.GetEntry(BALLSFX_KICK)->pSoundPropAccessor, gpSTADGENSoundPropAccessor);
  EXPECT_EQ(gPowerupSFX.GetEntry(PWRUPSFX_SHELL_GEN_MOVE)->pSoundPropAccessor, gpPWRUPSoundPropAccessor);

  // The sets have to be taken down first, so that the next LoadFE binds them afresh with the crowd
  // switched off.
  UnloadWorldSFX();
  AudioLoader::gbDisableCrowd = true;
  AudioLoader::LoadFE();
  EXPECT_TRUE(g_bWorldSFXInitialized);
  // Only the crowd's set is left out; the overall flag is raised all the same and the world set is
  // bound as before.
  EXPECT_FALSE(gCrowdSFX.IsInited()) << "no crowd set with the crowd off";
  EXPECT_EQ(gWorldSFX.GetEntry(WORLDSFX_HUD_WHISTLE_PLAY_START)->pSoundPropAccessor, gpWORLDSoundPropAccessor);
}

// ---- the match's groups -------------------------------------------------------------------------

TEST_F(AudioLoaderTest, AMatchPushesItsGroupsInOrderAndPopsThemInExactReverse) {
  // One match: its line-up and stadium, and the groups expected on stack 1, bottom to top.
  struct Case {
    const char* what;
    eTeamID home, away;
    eSidekickID homeSidekick, awaySidekick;
    eStadiumID stadium;
    Groups pushed;
  };
  // The order is the in-game display, the surface, the stadium, home captain, away captain, home
  // sidekick, away sidekick. A character on both sides is pushed once, so the second case has five
  // groups instead of seven.
  const Case cases[] = {
      {"the palace", TEAM_VANTOR, TEAM_POKKO, SK_NIBBET, SK_DRUBBLE, STAD_QUERRA_NIBBET_STADIUM,
       {"GRPHUD_In_Game_FE_SFX", "GRPStad_Grass_SFX", "GRPStad_Palace_SFX", "GRPChar_VANTOR_SFX", "GRPChar_Pokko_SFX",
        "GRPChar_Nibbet_SFX", "GRPChar_Drubble_SFX"}},
      {"the same captain and sidekick on both sides", TEAM_FENNET, TEAM_FENNET, SK_SNOUTA, SK_SNOUTA, STAD_HG_FENNET,
       {"GRPHUD_In_Game_FE_SFX", "GRPStad_Wood_SFX", "GRPStad_Ruvva_SFX", "GRPChar_Fennet_SFX", "GRPChar_Snouta_SFX"}},
      {"the forbidden dome", TEAM_DERIVEV, TEAM_HULGAR, SK_CLANGOS, SK_NIBBET, STAD_FORBIDDEN_DOME,
       {"GRPHUD_In_Game_FE_SFX", "GRPStad_Concrete_SFX", "GRPStad_Underground_SFX", kSuperCaptainGroup,
        "GRPChar_HG_SFX", "GRPChar_Cln_SFX", "GRPChar_Nibbet_SFX"}},
      {"the grumbo stadium", TEAM_GRUMBO, TEAM_SKELVIN, SK_DRUBBLE, SK_CLANGOS, STAD_GRUMBO_STADIUM,
       {"GRPHUD_In_Game_FE_SFX", "GRPStad_Metal_SFX", "GRPStad_Underground_SFX", "GRPChar_Grumbo_SFX",
        "GRPChar_Skelvin_SFX", "GRPChar_Drubble_SFX", "GRPChar_Cln_SFX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLineUp(c.home, c.away, c.homeSidekick, c.awaySidekick, c.stadium);
    // Leaving the front end first takes its character group off stack 1, so the match's groups
    // start from the bottom.
    AudioLoader::UnloadFE();
    AudioLoader::LoadInGame();
    EXPECT_EQ(Stack(1), c.pushed);
    EXPECT_EQ(Stack(0), kPermanent);
    EXPECT_TRUE(AudioLoader::g_bAudioInGameLoaded);
    EXPECT_NE(SoundEventScript::pInstance, nullptr) << "the match's sound-event script";

    // Changed on purpose, so that the check below sees UnloadInGame set it back to true.
    gbStartingGame = false;  // as the match's first whistle leaves it
    AudioLoader::UnloadInGame();
    // A pop that is not the top of its stack is refused, so an empty stack
    // shows every group went in exact reverse.
    EXPECT_EQ(Stack(1), Groups{});
    // Asks the stack's own counter as well, since Stack reads only the group rows and the two
    // could disagree.
    EXPECT_EQ(PlatAudio::GetNumGroupsOnStack(1), 0u);
    EXPECT_EQ(Stack(0), kPermanent);
    // The records of the loaded rows are cleared too; they are what the next match's unload would
    // go by.
    EXPECT_EQ(AudioLoader::gLoadedHomeCaptainGroup, -1);
    EXPECT_EQ(AudioLoader::gLoadedSurfaceGroup, -1);
    EXPECT_EQ(SoundEventScript::pInstance, nullptr);
    EXPECT_FALSE(AudioLoader::g_bAudioInGameLoaded);
    EXPECT_FALSE(g_bWorldSFXInitialized);
    EXPECT_TRUE(gbStartingGame);
    // Brings the world sets and the front end's group back, so the next case starts from the same
    // state as the first.
    AudioLoader::LoadFE();
  }
}

TEST_F(AudioLoaderTest, AMatchStraightFromBootPopsTheFrontEndGroupFirst) {
  SetLineUp(TEAM_BELMO, TEAM_QUERRA, SK_SNOUTA, SK_DRUBBLE, STAD_SUPER_STADIUM);
  // There is no UnloadFE before this load. The expected stack has no front-end character group at
  // the bottom, so LoadInGame has to pop it itself.
  AudioLoader::LoadInGame();
  EXPECT_EQ(Stack(1), (Groups{"GRPHUD_In_Game_FE_SFX", "GRPStad_Rubber_SFX", "GRPStad_Super_SFX", "GRPChar_Belmo_SFX",
                              "GRPChar_Querra_SFX", "GRPChar_Snouta_SFX", "GRPChar_Drubble_SFX"}));
  AudioLoader::UnloadInGame();
  EXPECT_EQ(Stack(1), Groups{});
}

TEST_F(AudioLoaderTest, ACharacterOrStadiumWithoutGroupsStopsTheLoadAndTheUnloadPopsWhatWasPushed) {
  // The home captain is the first character to be loaded. The surface and the stadium are already
  // on the stack by then, and nothing after the failure is pushed, not even the valid away
  // captain.
  SetLineUp(TEAM_INVALID, TEAM_POKKO, SK_NIBBET, SK_DRUBBLE, STAD_POKKO_STADIUM);
  AudioLoader::UnloadFE();
  AudioLoader::LoadInGame();
  EXPECT_EQ(Stack(1), (Groups{"GRPHUD_In_Game_FE_SFX", "GRPStad_Grass_SFX", "GRPStad_Pokko_SFX"}));
  // The unload has to cope with half a match: it pops the three groups that went in and skips
  // those that never did.
  AudioLoader::UnloadInGame();
  EXPECT_EQ(Stack(1), Groups{});

  // An unknown stadium is treated differently from an unknown character: its own load reports
  // failure, but the match's load carries on and pushes the characters above the display group.
  SetLineUp(TEAM_VANTOR, TEAM_POKKO, SK_NIBBET, SK_DRUBBLE, STAD_INVALID);
  AudioLoader::LoadFE();
  AudioLoader::UnloadFE();
  EXPECT_FALSE(AudioLoader::LoadStadiumSpecificSoundGroups(STAD_INVALID));
  EXPECT_TRUE(AudioLoader::LoadInGameAudioData()) << "the match goes on without the stadium's sounds";
  EXPECT_EQ(Stack(1), (Groups{"GRPHUD_In_Game_FE_SFX", "GRPChar_VANTOR_SFX", "GRPChar_Pokko_SFX", "GRPChar_Nibbet_SFX",
                              "GRPChar_Drubble_SFX"}));
  AudioLoader::UnloadInGameAudioData();
  EXPECT_EQ(Stack(1), Groups{});
}

TEST_F(AudioLoaderTest, AMatchInstallsItsStadiumsReverbAndLeavingAPhaseDropsTheFilterFades) {
  SetLineUp(TEAM_VANTOR, TEAM_POKKO, SK_NIBBET, SK_DRUBBLE, STAD_GRUMBO_STADIUM);
  // A fade is set going before each phase change, so that there is something to drop; the count of
  // 1 proves that it was there.
  FadeFilter(0.0f, 1.0f, 0.3f, 0.0f);
  ASSERT_EQ(CountFades(), 1u);
  AudioLoader::UnloadFE();
  EXPECT_EQ(CountFades(), 0u) << "leaving the front end";

  // Cleared, so that the reverb found after the load can only have come from this match's stadium.
  PlatAudio::gAuxAEffect = SONORA_EFFECT_NONE;
  AudioLoader::LoadInGame();
  EXPECT_EQ(PlatAudio::gAuxAEffect, SONORA_EFFECT_REVERB_HI);
  EXPECT_EQ(PlatAudio::gAuxAEffectSettings, &gReverbHiSettings);
  FadeFilter(0.0f, 1.0f, 0.3f, 0.0f);
  AudioLoader::UnloadInGame();
  EXPECT_EQ(CountFades(), 0u) << "leaving the match";

  // A new game drops the fades by itself, without a phase being left.
  FadeFilter(0.0f, 1.0f, 0.3f, 0.0f);
  AudioLoader::ResetForNewGame();
  EXPECT_EQ(CountFades(), 0u) << "a new game";
}

// ---- tables -------------------------------------------------------------------------------------

TEST_F(AudioLoaderTest, TheVantorStadiumBindsThePipeTableAfterTheConcreteTable) {
  // The pipe table is given a row of a type the concrete table also has:
  // whichever is bound last owns it.
  static const SoundProperties kPipeRows[] = {
      {"STADSFX_BALL_HITS_POST", "SFXBALL_Post_Metal", 0.5f, 0.0f, 0.5f, 1, 0}};
  // The stand-alone row gives both tables the post sound, so the entry's owner reveals which table
  // was bound last.
  gpSTADPIPESoundPropAccessor->SetSoundPropTable(kPipeRows);
  EXPECT_TRUE(AudioLoader::LoadStadiumSpecificSoundGroups(STAD_VANTOR_STADIUM));
  // The accessor is shared by the whole program, so it gets its own rows back before the checks.
  // The binding made a moment ago still names this accessor.
  gpSTADPIPESoundPropAccessor->ResetSoundPropTable();
  EXPECT_EQ(gStadGenSFX.GetEntry(STADSFX_BALL_HITS_POST)->pSoundPropAccessor, gpSTADPIPESoundPropAccessor);
  // A type that only the concrete table has here keeps its concrete binding: the pipe table adds
  // to the surface table and does not replace it.
  EXPECT_EQ(gStadGenSFX.GetEntry(STADSFX_BALL_BOUNCE)->pSoundPropAccessor, gpSTADCONCRETESoundPropAccessor);

  struct Case {
    eStadiumID stadium;
    SoundPropAccessor* table;
  };
  // The stadiums are loaded one after the other with no unload in between. Each surface table must
  // take the bounce sound over from the one before it.
  for (const Case& c : {Case{STAD_QUERRA_NIBBET_STADIUM, gpSTADGRASSSoundPropAccessor},
                        Case{STAD_HG_FENNET, gpSTADWOODSoundPropAccessor},
                        Case{STAD_GRUMBO_STADIUM, gpSTADMETALSoundPropAccessor},
                        Case{STAD_SUPER_STADIUM, gpSTADRUBBERSoundPropAccessor},
                        Case{STAD_FORBIDDEN_DOME, gpSTADCONCRETESoundPropAccessor}}) {
    EXPECT_TRUE(AudioLoader::LoadStadiumSpecificSoundGroups(c.stadium));
    EXPECT_EQ(gStadGenSFX.GetEntry(STADSFX_BALL_BOUNCE)->pSoundPropAccessor, c.table) << c.stadium;
  }
  // Pops the groups that the stadium loads above have pushed.
  AudioLoader::UnloadInGameAudioData();
}

TEST(AudioLoaderTables, EveryGoalkeeperTakesTheGurnikTableOfTheSurfaceAndEveryFieldClassItsOwn) {
  // A stadium with the surface it is expected to have, given both as the goalkeepers' table and as
  // the surface number that indexes the field classes' tables.
  struct Stadium {
    eStadiumID id;
    SoundPropAccessor* gurnik;
    SoundSurface surface;
  };
  const Stadium stadiums[] = {
      {STAD_VANTOR_STADIUM, gpGURNIKCONCRETESoundPropAccessor, SOUND_SURFACE_CONCRETE},
      {STAD_QUERRA_NIBBET_STADIUM, gpGURNIKGRASSSoundPropAccessor, SOUND_SURFACE_GRASS},
      {STAD_HG_FENNET, gpGURNIKWOODSoundPropAccessor, SOUND_SURFACE_WOOD},
      {STAD_GRUMBO_STADIUM, gpGURNIKMETALSoundPropAccessor, SOUND_SURFACE_METAL},
      {STAD_POKKO_STADIUM, gpGURNIKGRASSSoundPropAccessor, SOUND_SURFACE_GRASS},
      {STAD_SUPER_STADIUM, gpGURNIKRUBBERSoundPropAccessor, SOUND_SURFACE_RUBBER},
      {STAD_FORBIDDEN_DOME, gpGURNIKCONCRETESoundPropAccessor, SOUND_SURFACE_CONCRETE},
  };
  for (const Stadium& s : stadiums) {
    // The goalkeeper classes lie together in the enum, so the loop covers them from first to last;
    // which one it is makes no difference to the table.
    for (s32 cc = FENNET_GOALIE; cc <= SUPERTEAM_GOALIE; ++cc)
      EXPECT_EQ(GetSoundPropTableFromPlayerStadium(s.id, static_cast<eCharacterClass>(cc)), s.gurnik) << s.id << " " << cc;
    // The tables lie class by class with one entry per surface: the class times the number of
    // surfaces gives the start of its row, and the surface is added to that.
    for (s32 cc = SNOUTA; cc <= DERIVEV; ++cc)
      EXPECT_EQ(GetSoundPropTableFromPlayerStadium(s.id, static_cast<eCharacterClass>(cc)),
                surfaceSoundPropTables[cc * NUM_SOUND_SURFACES + s.surface])
          << s.id << " " << cc;
  }
  // The loop compares with the very array the function may read, so these named tables check that
  // the array itself is in the right order.
  EXPECT_EQ(GetSoundPropTableFromPlayerStadium(STAD_SUPER_STADIUM, DERIVEV), gpSUPERRUBBERSoundPropAccessor);
  EXPECT_EQ(GetSoundPropTableFromPlayerStadium(STAD_HG_FENNET, HULGAR), gpHGWOODSoundPropAccessor);
  EXPECT_EQ(GetSoundPropTableFromPlayerStadium(STAD_GRUMBO_STADIUM, static_cast<eCharacterClass>(GORATH_SOUND_CLASS)),
            gpGORATHMETALSoundPropAccessor);
  // Values outside either range give null instead of reading beyond the array: no stadium, the
  // count of stadiums, no class, and 23, a number past the classes that have tables.
  EXPECT_EQ(GetSoundPropTableFromPlayerStadium(STAD_INVALID, VANTOR), nullptr);
  EXPECT_EQ(GetSoundPropTableFromPlayerStadium(STAD_NUM, VANTOR), nullptr);
  EXPECT_EQ(GetSoundPropTableFromPlayerStadium(STAD_POKKO_STADIUM, CHARACTER_CLASS_INVALID), nullptr);
  EXPECT_EQ(GetSoundPropTableFromPlayerStadium(STAD_POKKO_STADIUM, static_cast<eCharacterClass>(23)), nullptr);
}

TEST(AudioLoaderTables, EveryFieldCharacterHasItsGroupRow) {
  struct Case {
    eCharacterClass cc;
    const char* group;
  };
  // The pairs are written out by hand so that the class-to-row mapping is checked against names
  // and not against row numbers, which differ between the builds.
  for (const Case& c : {Case{SNOUTA, "GRPChar_Snouta_SFX"}, Case{FENNET, "GRPChar_Fennet_SFX"},
                        Case{HULGAR, "GRPChar_HG_SFX"}, Case{CLANGOS, "GRPChar_Cln_SFX"},
                        Case{DRUBBLE, "GRPChar_Drubble_SFX"}, Case{BELMO, "GRPChar_Belmo_SFX"},
                        Case{VANTOR, "GRPChar_VANTOR_SFX"}, Case{QUERRA, "GRPChar_Querra_SFX"},
                        Case{NIBBET, "GRPChar_Nibbet_SFX"}, Case{SKELVIN, "GRPChar_Skelvin_SFX"},
                        Case{GRUMBO, "GRPChar_Grumbo_SFX"}, Case{POKKO, "GRPChar_Pokko_SFX"},
                        Case{DERIVEV, kSuperCaptainGroup}}) {
    const s32 row = GetCharacterSoundGroupFromCharClass(c.cc);
    // Has to stop the test here, because the row is used as an array index in the next check.
    ASSERT_GE(row, 0) << c.group;
    EXPECT_STREQ(brevanneAudioGroups[row].szGroupName, c.group);
  }
  // Goalkeepers have no group of their own in this mapping, and neither has the invalid class;
  // both give -1.
  EXPECT_EQ(GetCharacterSoundGroupFromCharClass(FENNET_GOALIE), -1);
  EXPECT_EQ(GetCharacterSoundGroupFromCharClass(CHARACTER_CLASS_INVALID), -1);
  // This lookup compares letter by letter, unlike the lookup of sound names: "GRPChar_VANTOR_SFX"
  // is found and the mixed-case spelling is not.
  EXPECT_EQ(FindSoundGroupRow("GRPChar_Vantor_SFX"), -1) << "the table's row is spelt in capitals";
}

// The ten players of a match, bare: field players of the given classes and
// goalkeepers of the sides' goalkeeper classes.
class AudioLoaderCharactersTest : public AudioLoaderTest {
protected:
  // Builds two full teams inside the fixture and points the globals at them. Ids 0 to 3 are the
  // field players of a side and id 4 is its goalkeeper.
  void SetUp() override {
    AudioLoaderTest::SetUp();
    for (int side = 0; side < 2; ++side) {
      m_Teams[side].m_nSide = side;
      g_pTeams[side] = &m_Teams[side];
      for (int id = 0; id < 4; ++id) Place(&m_Fielders[side][id], side, id);
      Place(&m_Goalies[side], side, 4);
    }
  }
  // The teams are members of the fixture and die with it, so the globals are cleared before the
  // base takes the audio down.
  void TearDown() override {
    g_pTeams[0] = g_pTeams[1] = nullptr;
    AudioLoaderTest::TearDown();
  }
  // Links a player to its team in both directions and gives it an empty sound set.
  void Place(cPlayer* player, int side, int id) {
    player->m_ID = id;
    player->m_pTeam = &m_Teams[side];
    // A bare character has no sound set; the character owns the one given.
    player->m_pCharacterSFX = new cCharacterSFX();
    // Needed before any table is bound, since a set that has not been through Init ignores SetSFX.
    player->m_pCharacterSFX->Init();
    m_Teams[side].m_pPlayers[id] = player;
  }
  // Id 0 is the captain; the three other field players share the sidekick's class, as in a match.
  void SetClasses(int side, eCharacterClass captain, eCharacterClass sidekick, eCharacterClass goalie) {
    m_Fielders[side][0].m_eCharacterClass = captain;
    for (int id = 1; id < 4; ++id) m_Fielders[side][id].m_eCharacterClass = sidekick;
    m_Goalies[side].m_eCharacterClass = goalie;
  }
  // The table that owns a player's first running sound. Footsteps depend on the surface, so this
  // one entry tells which surface table was bound last.
  static const SoundPropAccessor* RunTable(const cPlayer& player) {
    const SoundStrToIDNode* entry = player.m_pCharacterSFX->GetEntry(CHARSFX_RUN_01);
    return entry != nullptr ? entry->pSoundPropAccessor : nullptr;
  }

  cTeam m_Teams[2];
  cFielder m_Fielders[2][4];
  Goalie m_Goalies[2];
};

TEST_F(AudioLoaderCharactersTest, EachPlayerIsBoundToItsSurfaceTableOfTheStadium) {
  // A concrete stadium with the super team away, which brings in the robot goalkeeper of the
  // release build.
  SetLineUp(TEAM_VANTOR, TEAM_DERIVEV, SK_NIBBET, SK_CLANGOS, STAD_VANTOR_STADIUM);
  SetClasses(0, VANTOR, NIBBET, VANTOR_GOALIE);
  SetClasses(1, DERIVEV, CLANGOS, SUPERTEAM_GOALIE);
  AudioLoader::SetupCharStadiumSoundTable();
  EXPECT_EQ(RunTable(m_Fielders[0][0]), gpVANTORCONCRETESoundPropAccessor);
  EXPECT_EQ(RunTable(m_Fielders[1][0]), gpSUPERCONCRETESoundPropAccessor);
  for (int id = 1; id < 4; ++id) {
    EXPECT_EQ(RunTable(m_Fielders[0][id]), gpNIBBETCONCRETESoundPropAccessor) << id;
    EXPECT_EQ(RunTable(m_Fielders[1][id]), gpCLANGOSCONCRETESoundPropAccessor) << id;
  }
  EXPECT_EQ(RunTable(m_Goalies[0]), gpGURNIKCONCRETESoundPropAccessor);
#if TZ_RELEASE
  // The super team's robot keeper: its own table over the surface's.
  EXPECT_EQ(RunTable(m_Goalies[1]), gpGURNIKROBOTSoundPropAccessor);
  // The name of the landing sound confirms that the entry holds the robot table's own row and not
  // just its accessor.
  const SoundStrToIDNode* land = m_Goalies[1].m_pCharacterSFX->GetEntry(CHARSFX_LAND);
  ASSERT_NE(land, nullptr);
  EXPECT_STREQ(land->sonoraStr, "SFXCHAR_SUPER_Land");
#else
  EXPECT_EQ(RunTable(m_Goalies[1]), gpGURNIKCONCRETESoundPropAccessor);
#endif

  // The same players change to a wooden stadium without being reset, so each new table has to take
  // over the entries left from the concrete one.
  SetLineUp(TEAM_POKKO, TEAM_FENNET, SK_SNOUTA, SK_DRUBBLE, STAD_HG_FENNET);
  SetClasses(0, POKKO, SNOUTA, POKKO_GOALIE);
  SetClasses(1, FENNET, DRUBBLE, FENNET_GOALIE);
  AudioLoader::SetupCharStadiumSoundTable();
  EXPECT_EQ(RunTable(m_Fielders[0][0]), gpPOKKOWOODSoundPropAccessor);
  EXPECT_EQ(RunTable(m_Fielders[1][2]), gpDRUBBLEWOODSoundPropAccessor);
  // The two goalkeepers have different classes and still share one table, because a goalkeeper's
  // table depends on the surface alone.
  EXPECT_EQ(RunTable(m_Goalies[0]), gpGURNIKWOODSoundPropAccessor);
  EXPECT_EQ(RunTable(m_Goalies[1]), gpGURNIKWOODSoundPropAccessor);
}

TEST_F(AudioLoaderCharactersTest, TheListenerStandsAtTheTopCameraLookingAtItsTargetOnceAMatch) {
  SetLineUp(TEAM_VANTOR, TEAM_POKKO, SK_NIBBET, SK_DRUBBLE, STAD_POKKO_STADIUM);
  SetClasses(0, VANTOR, NIBBET, VANTOR_GOALIE);
  SetClasses(1, POKKO, DRUBBLE, POKKO_GOALIE);
  // No camera has been pushed, so there is no place for a listener. The call must still bind the
  // players' tables and leave the flag down, so that a later call can add the listener.
  AudioLoader::SetupPostPhysicsCameraLoad();
  EXPECT_FALSE(gbListenerInit) << "no camera yet";
  EXPECT_EQ(RunTable(m_Goalies[1]), gpGURNIKGRASSSoundPropAccessor) << "the tables are bound all the same";

  // The target lies (0, 4, 3) from the camera, a distance of 5, so the heading of length 1 is (0,
  // 0.8, 0.6).
  cCameraManager::PushCamera(new StandingCamera(tzVector3{1.0f, 2.0f, 3.0f}, tzVector3{1.0f, 6.0f, 6.0f}));
  AudioLoader::SetupPostPhysicsCameraLoad();
  ASSERT_TRUE(gbListenerInit);
  EXPECT_FLOAT_EQ(gListener.pos.x, 1.0f);
  EXPECT_FLOAT_EQ(gListener.pos.y, 2.0f);
  EXPECT_FLOAT_EQ(gListener.pos.z, 3.0f);
  EXPECT_FLOAT_EQ(gListener.heading.x, 0.0f);
  EXPECT_FLOAT_EQ(gListener.heading.y, 0.8f);
  EXPECT_FLOAT_EQ(gListener.heading.z, 0.6f);
  // The world's up is along z, and the listener's up vector does not tilt with the camera.
  EXPECT_FLOAT_EQ(gListener.up.z, 1.0f);
  EXPECT_FLOAT_EQ(gListener.frontSurDis, 100.0f);
  EXPECT_FLOAT_EQ(gListener.backSurDis, 100.0f);
  EXPECT_FLOAT_EQ(gListener.soundSpeed, 200.0f);
  EXPECT_EQ(gListener.vol, 127u);

  // A second camera goes on top, but the listener exists already and keeps the place taken from
  // the first one.
  cCameraManager::PushCamera(new StandingCamera(tzVector3{9.0f, 9.0f, 9.0f}, tzVector3{0.0f, 0.0f, 0.0f}));
  AudioLoader::SetupPostPhysicsCameraLoad();
  EXPECT_FLOAT_EQ(gListener.pos.x, 1.0f) << "the listener is added once a match";

  // Leaving the match removes the listener and drops the flag; without that, the next match would
  // go on hearing from the old place. The top camera now stands at 9, and that is where the new
  // listener is put.
  AudioLoader::UnloadInGame();
  EXPECT_FALSE(gbListenerInit);
  AudioLoader::SetupPostPhysicsCameraLoad();
  EXPECT_TRUE(gbListenerInit);
  EXPECT_FLOAT_EQ(gListener.pos.x, 9.0f) << "the next match adds it again";
}

// ---- front-end streams --------------------------------------------------------------------------

TEST_F(AudioLoaderTest, AFrontEndStreamPlaysWithTheListsVolumeAndFadesOrStopsItsTrack) {
  // A reference to the live list, so the values set here are the ones the next stream start reads.
  // They have to be written before the music is played.
  Config& list = AudioLoader::FEStreamConfig();
  list.Set("FE_Main_Title/Volume", 50.0f);
  list.Set("FE_Main_Title/FadeIn", 300);
  list.Set("InterruptFadeOut", 0);
  AudioLoader::PlayFETitleMusic();
  const StreamTrack::QUEUED_STREAM* head = Track("FE")->GetHead();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->StreamId, tzStringLowerHash("FE_Main_Title"));
  EXPECT_EQ(head->FadeIn, 300u);
  // 127 * 50 / 100 is 63.5, and the fraction is dropped.
  EXPECT_EQ(head->StartVolume, 63u) << "50 % of 127";
  EXPECT_EQ(head->Loop, 1u);

  // A stream the list does not hold plays nothing and stops the track; its
  // keys are stored as 0.
  AudioLoader::StartFEStream("FE_Not_Listed", true, "FE");
  // The title music was at the head until now, so an empty track shows that the unlisted stream
  // stopped it as well as failing to play.
  EXPECT_EQ(Track("FE")->GetHead(), nullptr);
  EXPECT_TRUE(list.Exists("FE_Not_Listed/Volume"));
  // The default passed here is 1, so an answer of 0 can only come from a stored key; the failed
  // start has written it into the list.
  EXPECT_EQ(list.Get<float>("FE_Not_Listed/Volume", 1.0f), 0.0f);
  EXPECT_TRUE(list.Exists("FE_Not_Listed/FadeIn"));

  // Turned off after a stream has already played, so the switch is seen to be checked at each
  // start. TearDown sets it back.
  AudioLoader::gbStream = false;
  AudioLoader::PlayFETitleMusic();
  EXPECT_EQ(Track("FE")->GetHead(), nullptr) << "no front-end stream without streaming";
}

TEST_F(AudioLoaderTest, TheDiscsListGivesEverySevenStreamsAVolume) {
  Config& list = AudioLoader::FEStreamConfig();
  for (const char* stream : {"FE_Main_Title", "FE_Main_Options", "FE_Load_Loop_01", "FE_Custom", "FE_Cup_Battle",
                             "FE_Cup_Super", "something"}) {
    // The default of 0 makes a stream without an entry fail the check, since the list's volumes
    // must be above 0.
    const std::string key = std::string(stream) + "/Volume";
    EXPECT_GT(list.Get<float>(key.c_str(), 0.0f), 0.0f) << stream;
  }
  AudioLoader::PlayFEMenuMusic();
  // The options stream doubles as the menu music, found by the hash of its lower-case name.
  EXPECT_EQ(HeadStream("FE"), tzStringLowerHash("FE_Main_Options"));
}

TEST_F(AudioLoaderTest, AStreamForATrackTheManagerLacksIsRefusedWithAMessage) {
  // The refusals return nothing to test, so the text on the error stream is captured and searched.
  testing::internal::CaptureStderr();
  // At this point the "FE" track is the only one. The pause menu asks for the "Music" track, so
  // its stream, named "something", is refused.
  AudioLoader::PlayPauseMenuMusic();
  // A null track name must end in the same kind of message and not in a crash.
  AudioLoader::StartFEStream("FE_Main_Options", true, nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no track \"Music\" for the front-end stream \"something\""), std::string::npos) << said;
  EXPECT_NE(said.find("for the front-end stream \"FE_Main_Options\""), std::string::npos) << said;
}

TEST_F(AudioLoaderTest, TheLoadingScreenStopsTheFrontEndMusicAndPlaysItsLoopUnlessNoLoadLoop) {
  AudioLoader::PlayFEMenuMusic();
  ASSERT_EQ(HeadStream("FE"), tzStringLowerHash("FE_Main_Options"));
  // The loop takes the place of the menu music at the head of the same track.
  AudioLoader::PlayLoadLoopMusic();
  EXPECT_EQ(HeadStream("FE"), tzStringLowerHash("FE_Load_Loop_01"));
  EXPECT_TRUE(Config::Global().Exists("NoLoadLoop")) << "the switch is stored when missing";

  // The menu music is started again, so that the empty track below shows it being stopped even
  // when no loop follows.
  AudioLoader::PlayFEMenuMusic();
  Config::Global().Set("NoLoadLoop", true);
  AudioLoader::PlayLoadLoopMusic();
  EXPECT_EQ(Track("FE")->GetHead(), nullptr);
  EXPECT_TRUE(Track("FE")->IsIdle());
  // The configuration is shared by the tests, so the switch is put back; left on, it would silence
  // the loop elsewhere.
  Config::Global().Set("NoLoadLoop", false);
}

// ---- surround output ----------------------------------------------------------------------------

TEST_F(AudioLoaderTest, SurroundRebuildsTheAudioOnceAndASecondSwitchOnChangesNothing) {
  // Switching surround on takes the audio down and builds it again: the permanent groups are back,
  // but the front end's character group is not, and the menu music has been started anew.
  ASSERT_TRUE(AudioLoader::ActivateDPL2(true));
  EXPECT_TRUE(PlatAudio::gUsingDolbyProLogic2);
  EXPECT_TRUE(g_bAudioInitialized);
  EXPECT_TRUE(g_bWorldSFXInitialized);
  EXPECT_EQ(Stack(0), kPermanent);
  EXPECT_EQ(Stack(1), Groups{}) << "the front end's group waits for the next front end";
  EXPECT_EQ(HeadStream("FE"), tzStringLowerHash("FE_Main_Options"));
  // Brings the front end back to its normal state, so that the second switch has a group and a
  // playing stream that it could disturb.
  AudioLoader::LoadFE();
  AudioLoader::PlayFEMenuMusic();
  ASSERT_EQ(Stack(1), Groups{"GRPFE_Char_SFX"});
  const StreamTrack::QUEUED_STREAM* head = Track("FE")->GetHead();
  // Remembers the stream object itself, because a restarted stream would have the same id.
  const LBAudioStreaming::StereoAudioStream* playing = head != nullptr ? head->pStream : nullptr;

  EXPECT_TRUE(AudioLoader::ActivateDPL2(true));
  EXPECT_TRUE(PlatAudio::gUsingDolbyProLogic2);
  EXPECT_EQ(Stack(0), kPermanent);
  EXPECT_EQ(Stack(1), Groups{"GRPFE_Char_SFX"}) << "no group was popped";
  ASSERT_NE(Track("FE")->GetHead(), nullptr);
  // The same object is still at the head. A rebuild would also have emptied stack 1, as the first
  // switch did, so the call must have returned without doing anything.
  EXPECT_EQ(Track("FE")->GetHead()->pStream, playing) << "the stream goes on";

  // After the switch back, the permanent groups are in place again and the front end can be loaded
  // as usual.
  ASSERT_TRUE(AudioLoader::ActivateDPL2(false));
  EXPECT_FALSE(PlatAudio::gUsingDolbyProLogic2);
  EXPECT_EQ(Stack(0), kPermanent);
  AudioLoader::LoadFE();
  EXPECT_EQ(Stack(1), Groups{"GRPFE_Char_SFX"});
}

// ---- the crowd ----------------------------------------------------------------------------------

TEST_F(AudioLoaderTest, ANewGameAndARematchStartTheCrowdNeutral) {
  // Read before the crowd is set up, because the settings hold the master volume that the rematch
  // check compares with.
  CrowdMood::ReadConfig();
  SetLineUp(TEAM_VANTOR, TEAM_POKKO, SK_NIBBET, SK_DRUBBLE, STAD_POKKO_STADIUM);
  AudioLoader::UnloadFE();
  AudioLoader::LoadInGame();
  CrowdMood::Init();
  // Every value from here to the chant timer is moved away from its starting state, so that a
  // reset which skips one of them is caught.
  CrowdMood::PushMood(CrowdMood::CM_Positive, 4);
  CrowdMood::g_CrowdState.CurrentMoodBlend[CrowdMood::CM_Positive] = 0.6f;
  CrowdMood::g_CrowdState.CurrentMood = CrowdMood::CM_Positive;
  gbGameIsPaused = true;
  gbStartingGame = false;
  g_bHomeTeamHasJustScored = true;
  gChantDelayTimer = 5.0f;

  // Shared by both resets, which must leave the same crowd: neutral with no level and no blend
  // weights, an interpolant of 1 as if a blend had finished, and the next blend skipped.
  auto expectNeutral = [](const char* what) {
    const CrowdMood::CROWD_STATE& s = CrowdMood::g_CrowdState;
    EXPECT_EQ(s.CurrentMood, CrowdMood::CM_Neutral) << what;
    EXPECT_EQ(s.DestMood, CrowdMood::CM_Neutral) << what;
    EXPECT_EQ(s.DestMoodLevel, 0u) << what;
    EXPECT_EQ(s.CurrentMoodLevel, 0.0f) << what;
    for (f32 weight : s.CurrentMoodBlend) EXPECT_EQ(weight, 0.0f) << what;
    EXPECT_EQ(s.Interpolant, 1.0f) << what;
    EXPECT_EQ(s.AtDestination, 0u) << what;
    EXPECT_EQ(s.SkipBlend, 1u) << what;
    EXPECT_TRUE(CrowdMood::g_Initd) << what;
  };

  AudioLoader::ResetForNewGame();
  expectNeutral("a new game");
  EXPECT_FALSE(gbGameIsPaused);
  EXPECT_TRUE(gbStartingGame);
  EXPECT_FALSE(g_bHomeTeamHasJustScored);
  EXPECT_EQ(gChantDelayTimer, 0.0f);

  // Disturbs the crowd again, this time towards the negative mood, since the first reset has just
  // put it right.
  CrowdMood::PushMood(CrowdMood::CM_Negative, 3);
  CrowdMood::g_CrowdState.CurrentMoodBlend[CrowdMood::CM_Negative] = 0.4f;
  // Silences the crowd, so that the volume check below sees the rematch bring it back to the
  // master volume.
  CrowdMood::SetCrowdVolume(0);
  AudioLoader::ResetForRematch();
  expectNeutral("a rematch");
  // Unlike the checks on the mood, these look at sound: a rematch has to have its chant stream and
  // its neutral loop running again.
  EXPECT_NE(CrowdMood::g_CrowdAudio.pChantStream, nullptr) << "the crowd's streams are made anew";
  EXPECT_NE(CrowdMood::g_CrowdAudio.NeutralVoiceId, CrowdMood::CROWD_NO_ID) << "its loops start again";
  EXPECT_FLOAT_EQ(CrowdMood::g_CrowdState.CrowdVolume, CrowdMood::g_Settings.CrowdMasterVolume)
      << "the crowd is heard again";
  AudioLoader::UnloadInGame();
}

// ---- audio off ----------------------------------------------------------------------------------

TEST_F(AudioLoaderBase, WithNoAudioNothingStartsAndEveryPhaseDoesNothing) {
  // Set before Initialize, which then reports success but leaves the audio down: having the audio
  // switched off is not an error.
  AudioLoader::gbDisableAudio = true;
  EXPECT_TRUE(AudioLoader::Initialize());
  EXPECT_FALSE(AudioLoader::IsInited());
  EXPECT_FALSE(g_bAudioInitialized);
  EXPECT_FALSE(sndIsInstalled());
  EXPECT_EQ(g_pTrackManager, nullptr);
  // The loader's task also has to report that it is done, or a start-up waiting for it would not
  // go on.
  EXPECT_TRUE(TheAudioLoader.StartLoad(nullptr));

  SetLineUp(TEAM_VANTOR, TEAM_POKKO, SK_NIBBET, SK_DRUBBLE, STAD_POKKO_STADIUM);
  // Goes through the phases of a whole session. With the audio off there are no groups, tracks or
  // sets, so each call has to return before it touches any of them.
  AudioLoader::LoadPermanentSoundGroups();
  AudioLoader::LoadFEAudioData();
  AudioLoader::LoadFE();
  AudioLoader::PlayFEMenuMusic();
  AudioLoader::UnloadFE();
  AudioLoader::LoadInGame();
  AudioLoader::SetupPostPhysicsCameraLoad();
  AudioLoader::InitCrowdFromStateTransition();
  AudioLoader::ResetForNewGame();
  AudioLoader::ResetForRematch();
  AudioLoader::PlayLoadLoopMusic();
  AudioLoader::UnloadInGame();
  EXPECT_EQ(Stack(0), Groups{});
  EXPECT_EQ(Stack(1), Groups{});
  EXPECT_FALSE(g_bWorldSFXInitialized);
  EXPECT_FALSE(AudioLoader::g_bAudioInGameLoaded);
  EXPECT_EQ(SoundEventScript::pInstance, nullptr);
  // Checked a second time, because one of the phases above could have installed the kit.
  EXPECT_FALSE(sndIsInstalled());
}

TEST_F(AudioLoaderBase, GroupsAreNotPushedBeforeTheAudioIsUp) {
  // True here means that the stadium is known and has a set-up, not that its groups were pushed:
  // with no kit the pushes fail. An unknown stadium gives false.
  EXPECT_TRUE(AudioLoader::LoadStadiumSpecificSoundGroups(STAD_POKKO_STADIUM)) << "its loads fail quietly";
  // The match's load depends on the groups themselves, so it does report the failure.
  EXPECT_FALSE(AudioLoader::LoadInGameAudioData());
  EXPECT_EQ(Stack(1), Groups{});
}


#if TZ_RELEASE
// ---- the release program's boot groups and the sample file in memory ------------------------------

// Graphics resource memory as the sample file's first part sees it: a block
// of the test's own with a free figure, one mark level.
struct FakeGraphicsMemory {
  // The members are static because the hooks that Install hands over are plain functions with no
  // object. One mark is outstanding at a time, so a single fill level is enough.
  static inline std::vector<u8> block;
  static inline u32 bytes = 0;
  static inline u32 used = 0;
  static inline u32 marks = 0;
  static inline u32 releases = 0;
  // 32-byte aligned, as resource memory is.
  static u8* Base() {
    // Moves up to the next multiple of 32: an address 8 past one gets 24 added, and an aligned one
    // gets (32 - 0) % 32 = 0. Install makes the block 32 bytes larger to leave room for this.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block.data());
    return block.data() + ((32 - at % 32) % 32);
  }
  static u32 Free() { return bytes - used; }
  // The mark is simply the fill level, and Release goes back to it, which frees everything
  // allocated since. Both are counted, so that tests can see whether memory was touched at all.
  static u64 Mark() { ++marks; return used; }
  // Gives out the next piece and moves the fill level on by the size rounded up to 32, so the
  // following piece is aligned too: 100 bytes take up 128.
  static void* Alloc(u32 size) {
    if (size > Free()) return nullptr;
    void* at = Base() + used;
    used += (size + 31u) & ~31u;
    return at;
  }
  static void Release(u64 mark) { ++releases; used = static_cast<u32>(mark); }
  // Starts afresh for each use: new block, counters at zero, hooks in place. It has to run before
  // the read, which asks the hooks how much memory is free.
  static void Install(u32 size) {
    block.assign(size + 32u, 0);
    bytes = size;
    used = marks = releases = 0;
    PlatAudio::gGraphicsMemory = {Free, Mark, Alloc, Release};
  }
};

// Reads a file by the ordinary way, as the reference for the copy in memory. A file that cannot be
// opened gives an empty string.
std::string DiscFile(const char* path) {
  std::string bytes;
  if (tzFile* f = tzOpen(path)) {
    bytes.resize(tzFileSize(f, nullptr));
    tzRead(f, bytes.data(), static_cast<unsigned>(bytes.size()));
    tzClose(f);
  }
  return bytes;
}

// Services the disc until the whole-file read has landed.
void AwaitWholeFile() {
  // The number of rounds is limited, so a read that never lands ends in a failed check instead of
  // a test that hangs.
  for (int i = 0; i < 100000 && PlatAudio::IsEntireSampleFileReadPending(); ++i) tzServiceFileSystem();
}

// Stops right after the buffers are set up, with both stacks empty, so the tests can watch the
// boot groups go in one by one.
class ReleaseBootTest : public AudioLoaderBase {
protected:
  void SetUp() override {
    AudioLoaderBase::SetUp();
    ASSERT_TRUE(AudioLoader::Initialize());
    AudioLoader::SetupSoundBuffers();
  }
};

TEST_F(ReleaseBootTest, TheButtonAndLogoLoadersPushTheirGroupsOnceOnTheirStacks) {
  // Pushes two groups on the primary stack, the button sounds and one of the power-up groups that
  // the permanent list also holds.
  AudioLoader::LoadFEButtonSoundGroup();
  EXPECT_EQ(Stack(0), (Groups{"GRPFE_Button_SFX", "GRPPower_Up_Mush_SFX"}));
  AudioLoader::LoadFEButtonSoundGroup();
  EXPECT_EQ(Stack(0), (Groups{"GRPFE_Button_SFX", "GRPPower_Up_Mush_SFX"})) << "a loaded group is not pushed twice";
  // These two go on stack 1, and the repeated first call must not add a third entry.
  AudioLoader::LoadKalvoroDialogueGroup();
  AudioLoader::LoadTZGDialogueGroup();
  AudioLoader::LoadKalvoroDialogueGroup();
  EXPECT_EQ(Stack(1), (Groups{"GRPFE_Char_Kalvoro_SFX", "GRPFE_Char_TZG_SFX"}));

  // The permanent groups follow the button groups; the power-up group is there already.
  AudioLoader::LoadPermanentSoundGroups();
  Groups expected{"GRPFE_Button_SFX", "GRPPower_Up_Mush_SFX"};
  // The primary stack is not empty here, yet the permanent groups still follow in their usual
  // order; only the power-up group already at the bottom is skipped.
  for (const std::string& g : kPermanent)
    if (g != "GRPPower_Up_Mush_SFX") expected.push_back(g);
  EXPECT_EQ(Stack(0), expected);
  for (s32 g = 0; g < kBrevanneNumSoundGroups; ++g) {
    if (brevanneAudioGroups[g].stackEnum >= 0) {
      // No whole-file read was made, so the rows that are loaded must all say that they came from
      // the disc.
      EXPECT_EQ(brevanneAudioGroups[g].loadType, SND_GROUP_LOAD_FROM_DISC) << brevanneAudioGroups[g].szGroupName;
    }
  }

  // A whole stack unloaded: its rows not loaded, the other stack's kept.
  ASSERT_TRUE(PlatAudio::UnloadAllSoundGroupsOnStack(AudioLoader::brevanneAudioFileData, 1));
  EXPECT_EQ(Stack(1), Groups{});
  EXPECT_EQ(PlatAudio::GetNumGroupsOnStack(1), 0u);
  const SndGroupData& tzg = brevanneAudioGroups[FindSoundGroupRow("GRPFE_Char_TZG_SFX")];
  EXPECT_EQ(tzg.stackEnum, -1);
  EXPECT_EQ(tzg.uLoadOrder, -1);
  EXPECT_EQ(tzg.loadType, SND_GROUP_LOAD_NOT_LOADED);
  EXPECT_EQ(Stack(0), expected);
  // There is no stack 2 to unload, so the call is refused.
  EXPECT_FALSE(PlatAudio::UnloadAllSoundGroupsOnStack(AudioLoader::brevanneAudioFileData, 2));
}

TEST_F(ReleaseBootTest, NoGroupLoadsWithAudioOff) {
  // The kit is already up from SetUp; the switch alone has to stop the loaders.
  AudioLoader::gbDisableAudio = true;
  AudioLoader::LoadFEButtonSoundGroup();
  AudioLoader::LoadKalvoroDialogueGroup();
  EXPECT_EQ(Stack(0), Groups{});
  EXPECT_EQ(Stack(1), Groups{});
}

TEST_F(ReleaseBootTest, TheWholeFileIsReadInTwoPartsAndCopiedAcrossTheirBoundaryByteForByte) {
  const std::string file = DiscFile(AudioLoader::brevanneAudioFileData.szSampleFile);
  // The offsets below need this much: the third chunk ends at 200000 + 65536 = 265536, which must
  // lie within the file.
  ASSERT_GT(file.size(), 300000u);
  // The first part: the free graphics memory less 1024 bytes.
  const u32 first = 200000;
  // 201024 bytes are free, and less the 1024 kept back that leaves exactly 200000 for the first
  // part. The rest of the file goes to the second part.
  FakeGraphicsMemory::Install(first + 1024);
  ASSERT_TRUE(PlatAudio::ReadEntireSampleFileIntoMem(AudioLoader::brevanneAudioFileData.szSampleFile));
  EXPECT_TRUE(PlatAudio::IsEntireSampleFileReadPending());
  AwaitWholeFile();
  ASSERT_TRUE(PlatAudio::IsEntireSampleFileInMem());
  EXPECT_EQ(PlatAudio::gEntireSampleFileFirstHalfAllocSize, first);
  EXPECT_EQ(PlatAudio::JRAMTransferHelperLoadEntireFile::m_uFileSize, file.size());
  // 200000 is a multiple of 32 (6250 * 32), so rounding adds nothing and the fill level equals the
  // first part's size.
  EXPECT_EQ(FakeGraphicsMemory::used, first);

  // Opens the stretch in which groups are taken from memory; the callback is called only between
  // this and EndMemoryGroupLoad.
  ASSERT_TRUE(PlatAudio::BeginMemoryGroupLoad());
  struct Chunk {
    u32 offset, length, copied;
  };
  // Also used for the refused requests further down: 11 bytes from size - 10 end one byte past the
  // file, and 0xFFFFFFF0 + 0x20 wraps round to 0x10 in 32 bits, which a check of the sum alone
  // would let through.
  const u32 size = static_cast<u32>(file.size());
  // The second chunk starts 100 bytes before the boundary, so 100 bytes come from the first part
  // and 200 from the second. The last one asks for 5 bytes more than a block, and only one block
  // is compared.
  const Chunk chunks[] = {
      {0, 4096, 4096},                                   // first part only
      {first - 100, 300, 300},                           // straddles the parts
      {first, 65536, 65536},                             // second part from its start
      {size - 10, 10, 10},                               // the file's last bytes
      {0, PLATAUDIO_TRANSFER_BLOCK_SIZE + 5, PLATAUDIO_TRANSFER_BLOCK_SIZE},   // at most one block
  };
  for (const Chunk& c : chunks) {
    // Called directly with an offset into the file and a length, as the kit does while a group is
    // pushed; it returns a pointer to the copied bytes.
    const u8* out = static_cast<const u8*>(PlatAudio::JRAMTransferHelperLoadEntireFile::sndPushGroupCallback(c.offset, c.length));
    ASSERT_NE(out, nullptr) << c.offset;
    EXPECT_EQ(std::memcmp(out, file.data() + c.offset, c.copied), 0) << c.offset;
  }
  // Outside the file: refused, nothing copied.
  for (const Chunk& c : {Chunk{size - 10, 11, 0}, Chunk{size + 1, 1, 0}, Chunk{0xFFFFFFF0u, 0x20u, 0}})
    EXPECT_EQ(PlatAudio::JRAMTransferHelperLoadEntireFile::sndPushGroupCallback(c.offset, c.length), nullptr)
        << c.offset;
  PlatAudio::EndMemoryGroupLoad();

  // Gives both parts back. The graphics part is freed by a single release to the mark, so the fill
  // level returns to 0, and both pointers are cleared.
  PlatAudio::PurgeSampleFileBuffer();
  EXPECT_FALSE(PlatAudio::IsEntireSampleFileInMem());
  EXPECT_EQ(FakeGraphicsMemory::releases, 1u);
  EXPECT_EQ(FakeGraphicsMemory::used, 0u) << "graphics memory is back at its mark";
  EXPECT_EQ(PlatAudio::gpEntireSampleFileBufferFirstHalf, nullptr);
  EXPECT_EQ(PlatAudio::gpEntireSampleFileBufferSecondHalf, nullptr);
}

TEST_F(ReleaseBootTest, TheFirstPartIsCappedAtTheFileAndNeverBelowNothing) {
  const u32 size = static_cast<u32>(DiscFile(AudioLoader::brevanneAudioFileData.szSampleFile).size());
  struct Case {
    u32 graphicsFree, first;
  };
  // With size + 50000 free, 1024 less is still more than the file, so the first part is the whole
  // file. With 1000 free the difference would be below zero and, being unsigned, must not wrap;
  // 1024 gives 0 and 1025 gives 1.
  for (const Case& c : {Case{size + 50000, size}, Case{1000, 0}, Case{1024, 0}, Case{1025, 1}}) {
    FakeGraphicsMemory::Install(c.graphicsFree);
    ASSERT_TRUE(PlatAudio::ReadEntireSampleFileIntoMem(AudioLoader::brevanneAudioFileData.szSampleFile));
    AwaitWholeFile();
    EXPECT_TRUE(PlatAudio::IsEntireSampleFileInMem()) << c.graphicsFree;
    EXPECT_EQ(PlatAudio::gEntireSampleFileFirstHalfAllocSize, c.first) << c.graphicsFree;
    // Purged before the next round, which installs a new block and would leave the old part's
    // pointer behind.
    PlatAudio::PurgeSampleFileBuffer();
  }
}

TEST_F(ReleaseBootTest, AMissingFileIsReportedAndTheGroupsLoadFromTheDisc) {
  // A megabyte is free, so the read fails because of the file and not for want of memory.
  FakeGraphicsMemory::Install(1 << 20);
  EXPECT_FALSE(PlatAudio::ReadEntireSampleFileIntoMem("/audio/data/nothing.samp"));
  EXPECT_FALSE(PlatAudio::IsEntireSampleFileInMem());
  EXPECT_FALSE(PlatAudio::IsEntireSampleFileReadPending());
  // Nothing may stay allocated, since no purge will follow a read that never began.
  EXPECT_EQ(FakeGraphicsMemory::used, 0u);

  // The loader's read of a file it cannot open leaves nothing to wait for.
  const char* sample = AudioLoader::brevanneAudioFileData.szSampleFile;
  // The project record is shared, so the path is changed only for this one call and put back
  // before anything is checked.
  AudioLoader::brevanneAudioFileData.szSampleFile = "/audio/data/nothing.samp";
  AudioLoader::ReadEntireSampleFileIntoMem();
  AudioLoader::brevanneAudioFileData.szSampleFile = sample;
  // The flag is what makes the permanent load wait for the read; left up here, it would wait for a
  // read that never started.
  EXPECT_FALSE(AudioLoader::gbAsyncLoadEntireSampleFileIntoMemRequestMade);
  AudioLoader::LoadPermanentSoundGroups();
  EXPECT_EQ(Stack(0), kPermanent);
  // With no file in memory, the same groups are loaded by the ordinary way, and the row records
  // that.
  EXPECT_EQ(brevanneAudioGroups[FindSoundGroupRow("GRPCrowd_Gen_SFX")].loadType, SND_GROUP_LOAD_FROM_DISC);
}

TEST_F(ReleaseBootTest, AnEmptyFileIsReadAtOnceWithNothingInMemory) {
  // The process id in the name keeps two test runs on one machine from sharing the folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("md_empty_samp_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  { std::ofstream(folder / "empty.samp", std::ios::binary); }
  // The disc root points at the temporary folder only for the read. It is put back, and the folder
  // removed, before the results are checked.
  ASSERT_TRUE(DVDSetRoot(folder.c_str()));
  FakeGraphicsMemory::Install(1 << 20);
  const bool started = PlatAudio::ReadEntireSampleFileIntoMem("/empty.samp");
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(started);
  EXPECT_FALSE(PlatAudio::IsEntireSampleFileReadPending());
  EXPECT_FALSE(PlatAudio::IsEntireSampleFileInMem());
  // A mark is taken before memory is allocated, so a count of 0 shows that the empty file never
  // got that far.
  EXPECT_EQ(FakeGraphicsMemory::marks, 0u) << "nothing is read";
}

TEST_F(ReleaseBootTest, ThePermanentGroupsComeFromMemoryOnceTheFileIsThereAndItsMemoryGoesBack) {
  // Leaves 300000 - 1024 = 298976 bytes for the first part. The block is installed before the
  // loader starts its read.
  FakeGraphicsMemory::Install(300000);
  // Loaded before the file is in memory, so these two groups come from the disc; the checks at the
  // end tell them apart from the rest.
  AudioLoader::LoadFEButtonSoundGroup();
  AudioLoader::ReadEntireSampleFileIntoMem();
  EXPECT_TRUE(AudioLoader::gbAsyncLoadEntireSampleFileIntoMemRequestMade);
  // A permanent-group load while the read runs waits for it.
  AudioLoader::LoadPermanentSoundGroups();
  // The flag is down once the load has waited for the read, taken its groups from memory and
  // purged the buffers.
  EXPECT_FALSE(AudioLoader::gbAsyncLoadEntireSampleFileIntoMemRequestMade);
  EXPECT_FALSE(PlatAudio::IsEntireSampleFileInMem()) << "purged once the groups are in";
  EXPECT_EQ(FakeGraphicsMemory::used, 0u);
  for (const std::string& g : kPermanent) {
    const SndGroupData& row = brevanneAudioGroups[FindSoundGroupRow(g.c_str())];
    EXPECT_EQ(row.stackEnum, 0) << g;
    // The power-up group was already on the stack from the button load, so it was not pushed again
    // and keeps its first record.
    EXPECT_EQ(row.loadType, g == "GRPPower_Up_Mush_SFX" ? SND_GROUP_LOAD_FROM_DISC : SND_GROUP_LOAD_FROM_SAMPLE_FILE_IN_MEM)
        << g;
  }
  EXPECT_EQ(brevanneAudioGroups[FindSoundGroupRow("GRPFE_Button_SFX")].loadType, SND_GROUP_LOAD_FROM_DISC);
}

// Looks at the set-up records only, so it needs no disc and no running kit.
TEST(ReleaseSoundTables, EachReleaseStadiumBindsItsOwnTableAfterItsSurfaceTable) {
  struct Case {
    eStadiumID stadium;
    SoundPropAccessor* surface;
    SoundPropAccessor* own;
  };
  // For each stadium, the surface's table and its own. Some surfaces occur twice, so the second
  // table is what tells those stadiums apart.
  const Case cases[] = {
      {STAD_QUERRA_NIBBET_STADIUM, gpSTADGRASSSoundPropAccessor, gpSTADPALACESoundPropAccessor},
      {STAD_HG_FENNET, gpSTADWOODSoundPropAccessor, gpSTADRUVVASoundPropAccessor},
      {STAD_GRUMBO_STADIUM, gpSTADMETALSoundPropAccessor, gpSTADUNDERSoundPropAccessor},
      {STAD_POKKO_STADIUM, gpSTADGRASSSoundPropAccessor, gpSTADCRATERSoundPropAccessor},
      {STAD_SUPER_STADIUM, gpSTADRUBBERSoundPropAccessor, gpSTADGORATHSoundPropAccessor},
      {STAD_FORBIDDEN_DOME, gpSTADCONCRETESoundPropAccessor, gpSTADBATTLESoundPropAccessor},
      {STAD_VANTOR_STADIUM, gpSTADCONCRETESoundPropAccessor, gpSTADPIPESoundPropAccessor},
  };
  for (const Case& c : cases) {
    StadiumSoundSetup setup;
    ASSERT_TRUE(FindStadiumSoundSetup(c.stadium, setup)) << c.stadium;
    // The place in the list matters: a table bound later wins the types it shares with an earlier
    // one, so the stadium's own table has to come second.
    EXPECT_EQ(setup.tables[0], c.surface) << c.stadium;
    EXPECT_EQ(setup.tables[1], c.own) << c.stadium;
  }
  EXPECT_EQ(GetRobotGoalieSoundPropTable(), gpGURNIKROBOTSoundPropAccessor);
  EXPECT_STREQ(brevanneAudioGroups[GetCharacterSoundGroupFromCharClass(DERIVEV)].szGroupName, "GRPChar_Derivev_SFX");
}
#endif

}  // namespace
