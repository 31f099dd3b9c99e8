// The stream list and its name parameters, the stream set-up of a match, and
// the default disc's streams: every listed stream and every value of its
// name parameter opens a file of the disc.
#include <gtest/gtest.h>

#include <string>

#include "engine/global/src/core/file.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/ai/game.h"
#include "global/src/audio/audioloader.h"
#include "tests/global/audio/track_fixture.h"
#include "tools/common/toolio.h"

namespace {

using namespace tracktest;

// Returns the built path, or "refused: " and the reason, so one string comparison covers both
// outcomes. BuildPath has to set a reason whenever it refuses, because the reason is appended
// unchecked. A caller that passes why also gets the bare reason.
std::string PathOf(TrackManagerBase* manager, const char* name, const char* param, const char** why = nullptr) {
  char path[STREAM_PATH_SIZE] = {};
  const char* reason = nullptr;
  const bool built = manager->m_FileLookup.BuildPath(Id(name), param, path, &reason);
  if (why != nullptr) *why = reason;
  return built ? std::string(path) : std::string("refused: ") + reason;
}

// ---- the list ----------------------------------------------------------------------------------

TEST_F(TrackTest, ThePlaceholderAndTheTwoCharactersAfterItGiveWayToTheHomeTeam) {
  // Side 0 is the home team and side 1 the away team; the two parameters below read one each.
  GameInfoManager::s_pInstance->SetTeam(0, TEAM_VANTOR);
  GameInfoManager::s_pInstance->SetTeam(1, TEAM_POKKO);
  EXPECT_EQ(PathOf(m_Manager, "stad_captain_chant", "homecaptain"), "audio/data/streams/chants/vantor.dsp");
  // Parameter names match in any case, as this spelling and the capitals below show.
  EXPECT_EQ(PathOf(m_Manager, "stad_captain_chant", "HomeCaptain"), "audio/data/streams/chants/vantor.dsp");
  EXPECT_EQ(PathOf(m_Manager, "stad_captain_chant", "AWAYCAPTAIN"), "audio/data/streams/chants/pokko.dsp");
  // A stream without a placeholder needs no parameter, so null is accepted.
  EXPECT_EQ(PathOf(m_Manager, "music_a", nullptr), "audio/data/streams/music/a.dsp");
  StreamTrack* track = m_Manager->CreateTrack("Priority", MasterVolume::VG_Special);
  // PlayStream gets the parameter name and not a finished path, so a queued entry shows that the
  // name was resolved and the file opened.
  EXPECT_TRUE(track->PlayStream(Id("stad_captain_chant"), 1.0f, false, 0, 0, "homecaptain", MasterVolume::VG_Voice));
  EXPECT_EQ(track->GetQueueLength(), 1u) << "chants/vantor.dsp opened";
}

TEST_F(TrackTest, TheListKeepsTextEntriesByTheirLowerCaseNameHash) {
  // Five entries, of which only the two with text values count as streams. The one under [Crowd]
  // is stored with its section, as crowd/chant.
  WriteList(
      "FE_Main = fe/main.dsp\n"
      "count = 5\n"
      "rate = 2.5\n"
      "flag = true\n"
      "[Crowd]\n"
      "Chant = crowd/chant.dsp\n");
  // The manager takes its list when it is constructed, so a new one has to be made after the file
  // is written.
  delete m_Manager;
  m_Manager = new TrackManager<3>(STREAM_LIST_FILE, Audio::TrackMgrFileNameParamLookup);
  EXPECT_EQ(m_Manager->m_FileLookup.m_StreamCount, 2u) << "numbers and switches are not streams";
  ASSERT_NE(m_Manager->m_FileLookup.Find(Id("fe_main")), nullptr);
  EXPECT_STREQ(m_Manager->m_FileLookup.Find(Id("FE_MAIN")), "fe/main.dsp");
  // The pointers are compared, not the text: both spellings have to reach the same stored entry.
  EXPECT_EQ(m_Manager->m_FileLookup.Find(Id("FE_Main")), m_Manager->m_FileLookup.Find(Id("fe_main")));
  EXPECT_STREQ(m_Manager->m_FileLookup.Find(Id("crowd/chant")), "crowd/chant.dsp") << "section/tag";
  EXPECT_EQ(m_Manager->m_FileLookup.Find(Id("count")), nullptr);
  // The tag alone does not find an entry that belongs to a section.
  EXPECT_EQ(m_Manager->m_FileLookup.Find(Id("chant")), nullptr);
}

TEST_F(TrackTest, PathsStayWithin255Characters) {
  // The prefix "audio/data/streams/" is 19 characters long, which leaves 236 for the entry at the
  // limit of 255.
  const std::string longName(236, 'x');   // 19 + 236 = 255
  // The placeholder takes the '%' and up to two characters after it, so "%sx.dsp" becomes
  // "skelvin.dsp" and loses its x. The entries try one character too many, a placeholder at the
  // very end, and lengths on both sides of the limit once the name is in.
  WriteList("fits = " + longName + "\n" + "over = " + longName + "y\n" + "tail = chants/%s\n" +
            "end = chants/abc%\n" + "grows = " + std::string(230, 'x') + "%sx.dsp\n" + "edge = " +
            std::string(225, 'x') + "%sx.dsp\n" + "over_edge = " + std::string(226, 'x') + "%sx.dsp\n");
  delete m_Manager;
  m_Manager = new TrackManager<3>(STREAM_LIST_FILE, Audio::TrackMgrFileNameParamLookup);
  // "skelvin" has 7 letters, and the lengths below are worked out with that.
  GameInfoManager::s_pInstance->SetTeam(0, TEAM_SKELVIN);
  const std::string fits = PathOf(m_Manager, "fits", nullptr);
  EXPECT_EQ(fits.size(), 255u);
  EXPECT_EQ(PathOf(m_Manager, "over", nullptr), "refused: its path is longer than 255 characters");
  EXPECT_EQ(PathOf(m_Manager, "tail", "homecaptain"), "audio/data/streams/chants/skelvin")
      << "a placeholder at the end takes what there is";
  // Here the '%' is the last character, with nothing after it to drop, and the name still takes
  // its place.
  EXPECT_EQ(PathOf(m_Manager, "end", "homecaptain"), "audio/data/streams/chants/abcskelvin");
  // 19 + 230 + 7 + 4 = 260 characters, over the limit only because of what the parameter adds.
  EXPECT_EQ(PathOf(m_Manager, "grows", "homecaptain"), "refused: its path is longer than 255 characters");
  // 19 + 225 + 7 + 4 = 255, exactly the limit; the next entry has one x more and comes to 256.
  EXPECT_EQ(PathOf(m_Manager, "edge", "homecaptain"), "audio/data/streams/" + std::string(225, 'x') + "skelvin.dsp")
      << "255 characters with the parameter";
  EXPECT_EQ(PathOf(m_Manager, "over_edge", "homecaptain"), "refused: its path is longer than 255 characters")
      << "one more is refused, not cut";
}

TEST_F(TrackTest, NameParametersAndTheirLimits) {
  char text[64];
  GameInfoManager* info = GameInfoManager::s_pInstance;
  const char* const stadiums[] = {"pipeline", "palace", "ruvva", "underground", "pokko", "super", "forbidden"};
  // The words are listed in the order of the stadium IDs, so STAD_NUM must not exceed the seven
  // entries here.
  for (int s = 0; s < STAD_NUM; ++s) {
    info->SetStadium(static_cast<eStadiumID>(s));
    ASSERT_TRUE(Audio::TrackMgrFileNameParamLookup("stadium", text, sizeof text));
    EXPECT_STREQ(text, stadiums[s]);
  }
  // One below the range, one just past it and one far outside; each must be refused rather than
  // used as an index.
  for (int s : {-1, 7, 100}) {
    info->SetStadium(static_cast<eStadiumID>(s));
    EXPECT_FALSE(Audio::TrackMgrFileNameParamLookup("stadium", text, sizeof text)) << s;
  }

  EXPECT_FALSE(Audio::TrackMgrFileNameParamLookup("goalscorer", text, sizeof text)) << "no match";
  // The game and the scorer are locals reached through a global pointer, which is why g_pGame is
  // cleared once the scorer checks are done.
  cGame game;
  g_pGame = &game;
  EXPECT_FALSE(Audio::TrackMgrFileNameParamLookup("goalscorer", text, sizeof text)) << "no scorer yet";
  cPlayer scorer;
  game.m_pScorer = &scorer;
  // Indexed by character class from 0 to 12. These words keep their capitals, unlike the team and
  // stadium words.
  const char* const scorers[] = {"Snouta", "Fennet", "Hulgar",  "Cln",    "Drubble", "Belmo", "Vantor",
                                 "Querra", "Nibbet", "Skelvin", "Grumbo", "Pokko",   "Derivev"};
  for (int c = 0; c < 13; ++c) {
    scorer.m_eCharacterClass = static_cast<eCharacterClass>(c);
    ASSERT_TRUE(Audio::TrackMgrFileNameParamLookup("GoalScorer", text, sizeof text));
    EXPECT_STREQ(text, scorers[c]);
  }
  // A goalie class has no word in the list, so the lookup fails even though a scorer is set.
  scorer.m_eCharacterClass = FENNET_GOALIE;
  EXPECT_FALSE(Audio::TrackMgrFileNameParamLookup("goalscorer", text, sizeof text));
  g_pGame = nullptr;

  // An unknown parameter name is refused; the home side's word is called homecaptain.
  EXPECT_FALSE(Audio::TrackMgrFileNameParamLookup("hometeam", text, sizeof text));
  info->SetTeam(0, TEAM_DERIVEV);
  // A size of 4 leaves room for three letters and the terminator, so "derivev" is cut to "der" and
  // the call still succeeds.
  ASSERT_TRUE(Audio::TrackMgrFileNameParamLookup("homecaptain", text, 4));
  EXPECT_STREQ(text, "der") << "at most the space given";
  // A save can hold a team without a name: its empty word resolves nothing.
  info->SetTeam(1, static_cast<eTeamID>(12));
  EXPECT_FALSE(Audio::TrackMgrFileNameParamLookup("awaycaptain", text, sizeof text));
}

// ---- the set-up ------------------------------------------------------------------------------------

TEST_F(TrackTest, TheMatchGetsSevenRingsAndItsThreeTracks) {
  // The first half needs a run without a track manager, so one left behind by an earlier test has
  // to stop this one.
  ASSERT_EQ(g_pTrackManager, nullptr);
  // Starting from 4 rings makes the 7 below proof that the set-up changed the number.
  PlatAudio::ConfigureStreamBuffers(4);
  Audio::SetupMatchStreams();
  EXPECT_EQ(g_BufferMgr.m_BufferCount, 7u) << "rings even without a track manager";
  EXPECT_EQ(g_pPriorityStream, nullptr);
  // Streaming is stopped between the halves so that the second set-up does not build on the first.
  Audio::StopStreaming();
  AudioLoader::StopStreaming();

  Audio::CreateTrackMgr<3>();
  ASSERT_NE(g_pTrackManager, nullptr);
  TrackManagerBase* made = g_pTrackManager;
  Audio::CreateTrackMgr<3>();
  EXPECT_EQ(g_pTrackManager, made) << "made once";
  // A track from before the match. It must be gone after the set-up, which leaves exactly the
  // three match tracks.
  g_pTrackManager->CreateTrack("FE", MasterVolume::VG_Music);
  PlatAudio::ConfigureStreamBuffers(4);
  Audio::SetupMatchStreams();
  EXPECT_EQ(g_BufferMgr.m_BufferCount, 7u);
  EXPECT_EQ(g_pTrackManager->GetTrackCount(), 3u);
  EXPECT_EQ(g_pTrackManager->GetTrack(Id("FE")), nullptr);
  ASSERT_NE(g_pTrackManager->GetTrack(Id("announcer")), nullptr);
  EXPECT_EQ(g_pTrackManager->GetTrack(Id("Announcer"))->m_VolumeGroup, MasterVolume::VG_Voice);
  EXPECT_EQ(g_pTrackManager->GetTrack(Id("Music"))->m_VolumeGroup, MasterVolume::VG_Music);
  StreamTrack* priority = g_pTrackManager->GetTrack(Id("Priority"));
  ASSERT_NE(priority, nullptr);
  EXPECT_EQ(priority->m_VolumeGroup, MasterVolume::VG_Special);
  ASSERT_NE(Audio::GetPriorityStream(), nullptr);
  // Comparing addresses shows that the priority stream works on the manager's own track and not on
  // a copy.
  EXPECT_EQ(&Audio::GetPriorityStream()->m_Track, priority);
  EXPECT_FALSE(priority->m_IdleCallback.IsEmpty());
  // Called while the manager is still alive: the track has to exist for its idle callback to be
  // cleared, and for the check below to read it.
  Audio::DestroyPriorityStreams();
  EXPECT_EQ(Audio::GetPriorityStream(), nullptr);
  EXPECT_TRUE(priority->m_IdleCallback.IsEmpty());
  delete g_pTrackManager;
  // Deleting does not clear the global. Left set, it would dangle and trip the null check at the
  // top of this test on a repeated run.
  g_pTrackManager = nullptr;
}

TEST_F(TrackTest, WithAudioOffOrStreamsOffTheSetUpDoesNothing) {
  PlatAudio::ConfigureStreamBuffers(4);
  AudioLoader::gbDisableAudio = true;
  Audio::SetupMatchStreams();
  // Restored before the check, so a failure cannot leave audio disabled for later tests.
  AudioLoader::gbDisableAudio = false;
  EXPECT_EQ(g_BufferMgr.m_BufferCount, 4u);
  Config::Global().Set("no_stream", true);
  // This goes through the Audio wrapper, which heeds no_stream; the PlatAudio call above sets the
  // starting number directly. The 2 must be ignored here and take effect once the switch is off
  // again.
  Audio::ConfigureStreamBuffers(2);
  EXPECT_EQ(g_BufferMgr.m_BufferCount, 4u);
  Config::Global().Set("no_stream", false);
  Audio::ConfigureStreamBuffers(2);
  EXPECT_EQ(g_BufferMgr.m_BufferCount, 2u);
}

// ---- the default disc -----------------------------------------------------------------------------------

TEST(DiscStreams, EveryListedStreamOpensForEveryValueOfItsParameter) {
  // This test does not use the fixture, so it prepares memory, the file system and both roots
  // itself, in that order, before selecting the disc file system and opening anything.
  tzInitMemory();
  tzInitFileSystem();
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  ASSERT_TRUE(HostIOSetRoot(MD_HOST_DIR));
  ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  std::string text;
  // The source list is read as well as the disc's, because it names the family of values behind
  // each parameter and so tells the loop how many files to expect.
  ASSERT_TRUE(tools::ReadWholeFile(MD_STREAM_LIST_SOURCE, &text));
  std::vector<std::string> errors;
  soundtool::StreamList list;
  ASSERT_TRUE(soundtool::ParseStreamList(text, &list, &errors));
  GameInfoManager::CreateInstance();
  GameInfoManager::s_pInstance->SetMode(GM_FRIENDLY);
  cGame game;
  cPlayer scorer;
  game.m_pScorer = &scorer;
  g_pGame = &game;
  {
    // The inner scope ends the manager before the game pointer is cleared and the GameInfoManager
    // instance destroyed, both of which its parameter lookup reads.
    TrackManager<3> manager(STREAM_LIST_FILE, Audio::TrackMgrFileNameParamLookup);
    u32 named = 0, opened = 0;
    for (const soundtool::StreamLine& line : list.streams) {
      // A line named "-" is no stream of the list; it is skipped before counting so that named can
      // match the manager's own count.
      if (line.name == "-") continue;
      ++named;
      // A stream without a family is tried once, with a null parameter. Otherwise v runs over the
      // family's values and doubles as the team, stadium or character number.
      const std::size_t values = line.family.empty() ? 1 : list.families.at(line.family).size();
      for (std::size_t v = 0; v < values; ++v) {
        const char* param = nullptr;
        if (line.family == "team") {
          // The team goes to side 1, so the parameter has to be awaycaptain; homecaptain would
          // read side 0 and give the same path on each pass.
          GameInfoManager::s_pInstance->SetTeam(1, static_cast<eTeamID>(v));
          param = "awaycaptain";
        } else if (line.family == "stadium") {
          GameInfoManager::s_pInstance->SetStadium(static_cast<eStadiumID>(v));
          param = "stadium";
        } else if (line.family == "scorer") {
          scorer.m_eCharacterClass = static_cast<eCharacterClass>(v);
          param = "goalscorer";
        }
        const std::string path = PathOf(&manager, line.name.c_str(), param);
        // A refused path begins with "refused: " and opens nothing, so the failure message below
        // also shows the reason.
        tzFile* file = tzOpen(path.c_str());
        EXPECT_NE(file, nullptr) << line.name << " " << path;
        // Moves on to the next value, so one run reports all the files that do not open.
        if (file == nullptr) continue;
        ++opened;
        EXPECT_GT(tzFileSize(file, nullptr), 204u);
        tzClose(file);
      }
    }
    EXPECT_EQ(manager.m_FileLookup.m_StreamCount, named);
    // Guards against a list whose families came out empty or short: 9 + 7 + 13 = 29 files is the
    // least that must have opened.
    EXPECT_GE(opened, 9u + 7u + 13u) << "a file per team, stadium and scorer";
    for (const char* name : {"FE_Main_Title", "FE_Main_Options", "FE_Load_Loop_01", "FE_Custom", "FE_Cup_Battle",
                             "FE_Cup_Super", "something", "stad_captain_chant", "stad_gorath_attack",
                             "stad_sudden_death_01"})
      EXPECT_NE(manager.m_FileLookup.Find(Id(name)), nullptr) << name;
  }
  g_pGame = nullptr;
  GameInfoManager::DestroyInstance();
}

}  // namespace
