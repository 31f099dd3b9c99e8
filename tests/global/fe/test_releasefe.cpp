// The release front end's components: the map menu's moves, colours and
// sounds, and (in the release program) the helpers: the menus' music, the
// cup-win streams, the characters' sounds from the disc's sound table, the
// string ids and their English texts, a child by name, the memory card's
// words and the match's memory snapshot in the host folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"
#include "global/src/audio/audioloader.h"
#include "global/src/fe/femapmenu.h"
#include "global/src/fe/fehelpers.h"
#include "engine/global/src/font/localization.h"
#include "sdk/hostio/hostio.h"
#include "tests/global/fe/heardsounds.h"
#include "tests/support/fe_test_support.h"

namespace {

// The comparison covers every byte of the channel array, so two colours that differ in alpha alone
// are unequal. The alpha checks below depend on that.
bool SameColour(const tzColour& a, const tzColour& b) { return std::memcmp(a.c, b.c, sizeof a.c) == 0; }

// ---- the map menu ---------------------------------------------------------------------

const char* const kMoveSounds =
    "sfx_option_scroll_left = left\n"
    "sfx_option_scroll_right = right\n"
    "sfx_option_scroll_up = up\n"
    "sfx_option_scroll_down = down\n";

// Three cells in a row, ids 10, 11, 12, the middle one inactive; cell 12's
// right neighbour is 99, which no cell carries; cell 10 has none to its left.
class ReleaseMapMenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The recorded sounds, the table and the audio switch are shared outside the fixture, so each
    // test sets all three before it moves anything.
    heard::Clear();
    heard::UseTable(kMoveSounds);
    heard::SetAudioUp(true);
    // The four channels all differ, so swapped channels would show. An alpha of 180 also tells a
    // kept alpha from one that was cleared or filled.
    m_Lib.m_attributes.colour = tzColour{{200, 100, 50, 180}};
    for (int i = 0; i < 3; ++i) {
      m_Icons[i].m_pLibRefObject = &m_Lib;
      // Each cell gets its own position: cell 11 stands at (100, 10, 1) and cell 12 at (200, 20,
      // 1). The highlighter's x is therefore enough to tell which cell it sits on.
      m_Icons[i].SetAssetPosition(100.0f * i, 10.0f * i, 1.0f);
    }
  }
  // An empty table and switched-off audio are put back so that later tests in the program do not
  // inherit this fixture's sounds.
  void TearDown() override {
    heard::UseTable("");
    heard::SetAudioUp(false);
  }
  // The four numbers after the instance are the neighbours to the left, right, up and down, and
  // the last argument is the active flag. A failed ASSERT here leaves Fill but not the test that
  // called it.
  void Fill(FEMapMenu& menu) {
    ASSERT_TRUE(menu.AddItem(10, &m_Icons[0], -1, 11, -1, -1, true));
    ASSERT_TRUE(menu.AddItem(11, &m_Icons[1], 10, 12, -1, -1, false));
    // This is the one cell with neighbours above and below: up leads to 10 and down to 11. The
    // vertical moves are therefore tried from here.
    ASSERT_TRUE(menu.AddItem(12, &m_Icons[2], 11, 99, 10, 11, true));
  }

  FELibObject m_Lib;
  TLInstance m_Icons[3];
  TLInstance m_Highlighter;
};

TEST_F(ReleaseMapMenuTest, TheReleaseMenuBlacksOutInactiveCellsAndKeepsTheirAlpha) {
  FEMapMenu menu(&m_Highlighter, true);
  // The factor multiplies the colour channels of an inactive cell, so zero gives black whatever
  // the library colour is.
  EXPECT_EQ(menu.m_disabledMultColor, 0.0f);
  EXPECT_TRUE(menu.m_makeSounds);
  EXPECT_EQ(menu.m_numItems, 0);
  Fill(menu);
  EXPECT_TRUE(SameColour(m_Icons[0].GetAssetColour(), m_Lib.GetColour()));
  // The colour is already applied by AddItem, with no separate update call: 200, 100 and 50 times
  // 0 give 0, while the alpha stays 180.
  EXPECT_TRUE(SameColour(m_Icons[1].GetAssetColour(), tzColour{{0, 0, 0, 180}}));
  EXPECT_FALSE(menu.IsItemActive(11));
  EXPECT_TRUE(menu.IsItemActive(12));

  // Turning a cell on must bring back the full library colour. That works only if the colour is
  // worked out from the library object each time, since the instance's own channels are already 0.
  menu.SetItemActive(11, true);
  EXPECT_TRUE(SameColour(m_Icons[1].GetAssetColour(), m_Lib.GetColour()));
  menu.SetItemActive(10, false);
  EXPECT_TRUE(SameColour(m_Icons[0].GetAssetColour(), tzColour{{0, 0, 0, 180}}));
  menu.SetAllItemsActive();
  for (const TLInstance& icon : m_Icons) EXPECT_TRUE(SameColour(icon.GetAssetColour(), m_Lib.GetColour()));

  // A factor between: each channel truncated.
  menu.m_disabledMultColor = 0.5f;
  // The flag is written straight into the item, past SetItemActive, so the icon keeps its old
  // colour until UpdateAllItems goes over the cells.
  menu.m_items[2].Active = false;
  menu.UpdateAllItems();
  // With the factor at 0.5 the channels become 200 -> 100, 100 -> 50 and 50 -> 25. The alpha is
  // left out of the multiplication and stays 180.
  EXPECT_TRUE(SameColour(m_Icons[2].GetAssetColour(), tzColour{{100, 50, 25, 180}}));
  EXPECT_FALSE(menu.IsSelectedItemActive() && menu.GetSelectedItem() == 12);
}

TEST_F(ReleaseMapMenuTest, MovesFollowNeighboursWithTheirSounds) {
  FEMapMenu menu(&m_Highlighter, true);
  Fill(menu);
  // Selecting a cell by id also puts the highlighter on that cell's instance, here at x = 0.
  menu.SetSelectedItem(10);
  EXPECT_EQ(m_Highlighter.GetPosition().x, 0.0f);

  // No neighbour: false, silent, unchanged.
  EXPECT_FALSE(menu.MoveLeft(true));
  // Cell 10 has -1 both to the left and above, and -1 stands for no neighbour.
  EXPECT_FALSE(menu.MoveUp(true));
  EXPECT_EQ(menu.GetSelectedItem(), 10);
  EXPECT_TRUE(heard::Sounds().empty());

  // Onto an inactive cell: the move does not look at the flag.
  EXPECT_TRUE(menu.MoveRight(true));
  EXPECT_EQ(menu.GetSelectedItem(), 11);
  EXPECT_FALSE(menu.IsSelectedItemActive());
  EXPECT_EQ(m_Highlighter.GetPosition().x, 100.0f);
  EXPECT_EQ(m_Highlighter.GetPosition().y, 10.0f);
  EXPECT_EQ(m_Highlighter.GetPosition().z, 1.0f);
  // The table turns sfx_option_scroll_right into "right", which is the name recorded. Comparing
  // the whole list also shows that the two refused moves before it added nothing.
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"right"});

  // Without sound asked for: the move, silent.
  heard::Clear();
  EXPECT_TRUE(menu.MoveRight(false));
  EXPECT_EQ(menu.GetSelectedItem(), 12);
  EXPECT_TRUE(heard::Sounds().empty());

  // A neighbour no cell carries: true, its sound, the highlighter stays.
  EXPECT_TRUE(menu.MoveRight(true));
  // The result of a move says that a neighbour id was given, not that the selection changed. Here
  // 99 is given, so the move returns true while cell 12 stays selected.
  EXPECT_EQ(menu.GetSelectedItem(), 12);
  EXPECT_EQ(m_Highlighter.GetPosition().x, 200.0f);
  // The record was cleared before the silent move, so this single entry belongs to the move
  // towards 99.
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"right"});

  heard::Clear();
  // From 12 up leads to 10. After 12 is selected again, down leads to 11, and left from 11 leads
  // to 10. The three sounds must come in that order, and SetSelectedItem must add none of its own.
  EXPECT_TRUE(menu.MoveUp(true));
  EXPECT_EQ(menu.GetSelectedItem(), 10);
  menu.SetSelectedItem(12);
  EXPECT_TRUE(menu.MoveDown(true));
  EXPECT_EQ(menu.GetSelectedItem(), 11);
  EXPECT_TRUE(menu.MoveLeft(true));
  EXPECT_EQ(menu.GetSelectedItem(), 10);
  EXPECT_EQ(heard::WorldPlays(), (std::vector<std::string>{"up", "down", "left"}));
}

TEST_F(ReleaseMapMenuTest, AMenuWithoutSoundsMovesSilently) {
  // The menu's own flag outranks the argument of the call: each move below asks for sound, yet
  // none may be recorded.
  FEMapMenu menu(&m_Highlighter, false);
  Fill(menu);
  EXPECT_TRUE(menu.MoveRight(true));
  EXPECT_TRUE(menu.MoveRight(true));
  // The third move goes from 12 towards 99, so the path on which the selection stays put is
  // covered for silence as well.
  EXPECT_TRUE(menu.MoveRight(true));
  EXPECT_EQ(menu.GetSelectedItem(), 12);
  EXPECT_TRUE(heard::Sounds().empty());
}

TEST_F(ReleaseMapMenuTest, AnUnknownSelectionReplacesTheHighlighterOnTheCurrentCell) {
  FEMapMenu menu(&m_Highlighter, true);
  Fill(menu);
  menu.SetSelectedItem(12);
  // The highlighter is pushed away by hand first, so that its return to x = 200 proves it was
  // placed again and had not simply stayed there.
  m_Highlighter.SetAssetPosition(-5.0f, -5.0f, -5.0f);
  menu.SetSelectedItem(42);
  EXPECT_EQ(menu.GetSelectedItem(), 12);
  EXPECT_EQ(m_Highlighter.GetPosition().x, 200.0f);

  // A rebound cell: the highlighter follows the new instance.
  TLInstance moved;
  moved.SetAssetPosition(7.0f, 8.0f, 9.0f);
  // The id keeps its place in the menu and its selection, and only the instance behind it changes.
  // UpdateHighlighter then reads the position from the new instance.
  menu.ChangeItem(12, &moved);
  menu.UpdateHighlighter();
  EXPECT_EQ(m_Highlighter.GetPosition().x, 7.0f);
  EXPECT_EQ(m_Highlighter.GetPosition().y, 8.0f);
}

TEST_F(ReleaseMapMenuTest, TheThirtyThirdCellOfTheFieldFormIsRefusedAndReported) {
  FEMapMenu menu(&m_Highlighter, true);
  // The cells are added active and with a null instance, so AddItem has to accept a cell that has
  // nothing to colour.
  for (int i = 0; i < FE_MAP_MENU_MAX_ITEMS; ++i) ASSERT_TRUE(menu.AddItem(i, nullptr, -1, -1, -1, -1, true));
  // The capture starts after the menu is full, so the word "refused" can only come from the one
  // call that follows.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(menu.AddItem(99, &m_Icons[0], -1, -1, -1, -1, false));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
  EXPECT_EQ(menu.m_numItems, FE_MAP_MENU_MAX_ITEMS);
  // The cell is offered as inactive, so colouring it would have left {0, 0, 0, 180}. An alpha of 0
  // shows that the icon was not touched.
  EXPECT_TRUE(SameColour(m_Icons[0].GetAssetColour(), tzColour{{0, 0, 0, 0}})) << "a refused cell is not coloured";
}

#if TZ_RELEASE

// Binary mode keeps the bytes as they are on the disc. A file that cannot be opened gives an empty
// string, so callers see the failure as names or lines not found.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- the string tables on the disc -----------------------------------------------------------

// The ids of the English strings: a name's lower-case hash without its
// "LOC_", or the hash written out.
std::set<u32> EnglishIds() {
  std::set<u32> ids;
  std::istringstream lines(ReadText(std::string(MD_CONTENT_DIR) + "/fe/strings/English.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    // Blank lines and lines that start with # carry no string.
    if (line.empty() || line[0] == '#') continue;
    // The id runs up to the first blank or tab. When there is neither, the whole line is taken.
    std::string id = line.substr(0, line.find_first_of(" \t"));
    // A line that starts with a blank or tab has an empty id and is passed over, so the hash of an
    // empty name does not get into the set.
    if (id.empty()) continue;
    // An id written as a number is already the hash, so it is stored as read and must skip the
    // hashing below. Base 16 accepts the leading 0x.
    if (id.rfind("0x", 0) == 0) {
      ids.insert(static_cast<u32>(std::stoul(id, nullptr, 16)));
      continue;
    }
    // The prefix is cut because the lookups hash names without it: LOC_OPT_ROOKIE has to become
    // OPT_ROOKIE to match GetLOCDifficultyName. The length test keeps a bare "LOC_" from turning
    // into an empty name.
    if (id.size() > 4 && (id.rfind("LOC_", 0) == 0 || id.rfind("loc_", 0) == 0)) id = id.substr(4);
    ids.insert(tzStringLowerHash(id.c_str()));
  }
  return ids;
}

// This is the id the lookups give for values outside their tables. The tests compare against it to
// tell a real entry from that fallback.
const u32 kNotYetDefined = tzStringLowerHash("NOT_YET_DEFINED");

TEST(ReleaseHelpersTest, EveryIdOfTheLookupsHasAnEnglishString) {
  // Every id is gathered with a label first and checked in one loop at the end, so a failure names
  // the table and index, such as "rank 3", rather than a bare hash.
  const std::set<u32> english = EnglishIds();
  std::vector<std::pair<std::string, u32>> ids;
  for (int i = 0; i < FE_NUM_RANK_NAMES; ++i) ids.push_back({"rank " + std::to_string(i), GetLOCRank(i)});
  for (int i = 0; i < NUM_SKILL_LEVELS; ++i)
    ids.push_back({"skill " + std::to_string(i), GetLOCDifficultyName(static_cast<eSkillLevel>(i))});
  for (int i = 0; i < NUM_TROPHIES; ++i)
    ids.push_back({"trophy " + std::to_string(i), GetLOCTrophyName(static_cast<eTrophyType>(i))});
  // The bound is inclusive because GM_TOURNAMENT itself has a mode name and a standings name.
  for (int i = 0; i <= GM_TOURNAMENT; ++i) {
    ids.push_back({"mode " + std::to_string(i), GetLOCModeName(static_cast<eGameModes>(i))});
    ids.push_back({"standings " + std::to_string(i), GetLOCStandingsName(static_cast<eGameModes>(i))});
  }
  for (int i = 0; i < TEAM_NUM; ++i)
    ids.push_back({"team " + std::to_string(i), GetLOCCharacterName(static_cast<eTeamID>(i), false, false)});
  for (int i = 0; i < SK_NUM; ++i)
    ids.push_back({"sidekick " + std::to_string(i), GetLOCSidekickName(static_cast<eSidekickID>(i))});
  // The super sidekick is added by its own name besides the loop over the ordinary ones.
  ids.push_back({"super sidekick", GetLOCSidekickName(SK_DERIVEV)});
  for (int i = 0; i < STAD_NUM; ++i)
    ids.push_back({"stadium " + std::to_string(i), GetStadiumStringID(static_cast<eStadiumID>(i))});
  ids.push_back({"mystery", FE_LOC_MYSTERY_CAPTAIN});
  ids.push_back({"hidden", FE_LOC_HIDDEN_CAPTAIN});
  // The fallback must have an English text too, since a lookup may hand it to the screen. It is
  // then exempt from the check that an id is not the fallback.
  ids.push_back({"not yet defined", kNotYetDefined});
  for (const auto& [what, id] : ids) {
    // Both checks are needed: the fallback is itself in the English file, so a table entry left at
    // it would pass the first one.
    EXPECT_TRUE(english.count(id) == 1) << what;
    if (what != "not yet defined") {
      EXPECT_NE(id, kNotYetDefined) << what;
    }
  }
}

TEST(ReleaseHelpersTest, TheTablesShareTheirEntriesAndValuesOutsideThemAreNotYetDefined) {
  // Shares.
  EXPECT_EQ(GetLOCDifficultyName(TRAINING), tzStringLowerHash("OPT_ROOKIE"));
  EXPECT_EQ(GetLOCDifficultyName(ROOKIE), tzStringLowerHash("OPT_ROOKIE"));
  // The difficulty lookup differs from the others: a value outside its range gives the rookie
  // name, not the not-yet-defined id.
  EXPECT_EQ(GetLOCDifficultyName(static_cast<eSkillLevel>(77)), tzStringLowerHash("OPT_ROOKIE"));
  EXPECT_EQ(GetLOCDifficultyName(PROFESSIONAL), tzStringLowerHash("OPT_PROFESSIONAL"));
  EXPECT_EQ(GetLOCDifficultyName(SUPERSTAR), tzStringLowerHash("OPT_SUPERSTAR"));
  EXPECT_EQ(GetLOCDifficultyName(LEGEND), tzStringLowerHash("OPT_LEGEND"));
  // The cast counts on the cup modes following GM_MUSHROOM_CUP in the same order as the battle
  // trophies start from 0. Reordering either enum breaks the match.
  for (int cup = 0; cup < NUM_BATTLE_TROPHIES; ++cup)
    EXPECT_EQ(GetLOCModeName(static_cast<eGameModes>(GM_MUSHROOM_CUP + cup)),
              GetLOCTrophyName(static_cast<eTrophyType>(cup)))
        << cup;
  EXPECT_EQ(GetLOCModeName(GM_FRIENDLY), GetLOCStandingsName(GM_FRIENDLY));
  EXPECT_EQ(GetLOCModeName(GM_TOURNAMENT), tzStringLowerHash("Tournament"));
  // For a cup the standings have a title of their own, while for a friendly both lookups give the
  // same id.
  EXPECT_NE(GetLOCStandingsName(GM_MUSHROOM_CUP), GetLOCModeName(GM_MUSHROOM_CUP));
  EXPECT_EQ(GetLOCSidekickName(SK_CLANGOS), CCToStringName[CLANGOS]);
  EXPECT_EQ(GetLOCSidekickName(SK_DERIVEV), CCToStringName[DERIVEV]);
  EXPECT_EQ(GetStadiumStringID(STAD_VANTOR_STADIUM), tzStringLowerHash("STAD_VANTOR"));
  EXPECT_EQ(GetStadiumStringID(STAD_SUPER_STADIUM), tzStringLowerHash("STAD_SUPER"));
  EXPECT_EQ(GetLOCRank(13), RankToRankString[13]);

  // Values a save may hold outside the tables.
  const u32 outside[] = {GetLOCRank(-1),
                         GetLOCRank(FE_NUM_RANK_NAMES),
                         GetLOCTrophyName(INVALID_TROPHY),
                         GetLOCTrophyName(NUM_TROPHIES),
                         GetLOCModeName(GM_INVALID),
                         GetLOCModeName(GM_DEMO),
                         GetLOCStandingsName(GM_DEMO),
                         GetLOCStandingsName(static_cast<eGameModes>(-7)),
                         GetLOCCharacterName(TEAM_INVALID, false, false),
                         GetLOCCharacterName(TEAM_NUM, true, true),
                         GetLOCSidekickName(SK_INVALID),
                         GetLOCSidekickName(SK_NUM),
                         GetStadiumStringID(STAD_INVALID),
                         GetStadiumStringID(STAD_NUM)};
  // The printed index leads back to the list, counted from 0. Index 9, for example, is TEAM_NUM
  // with both flags set, which must not turn into the mystery or hidden name.
  for (size_t i = 0; i < sizeof outside / sizeof outside[0]; ++i) EXPECT_EQ(outside[i], kNotYetDefined) << i;
}

TEST(ReleaseHelpersTest, TheSuperTeamsNameIsAMysteryOrHiddenWhileLocked) {
  // The first half checks the answers without any game information, so an instance left over from
  // another test would make it meaningless.
  ASSERT_EQ(GameInfoManager::s_pInstance, nullptr);
  const u32 derivev = CCToStringName[DERIVEV];
  // The second argument asks for the mystery name and wins over the third, whether or not the team
  // is locked.
  EXPECT_EQ(GetLOCCharacterName(TEAM_DERIVEV, true, false), FE_LOC_MYSTERY_CAPTAIN);
  EXPECT_EQ(GetLOCCharacterName(TEAM_DERIVEV, true, true), FE_LOC_MYSTERY_CAPTAIN);
  EXPECT_EQ(GetLOCCharacterName(TEAM_DERIVEV, false, true), FE_LOC_HIDDEN_CAPTAIN) << "no game information: locked";
  EXPECT_EQ(GetLOCCharacterName(TEAM_DERIVEV, false, false), derivev);
  // The flags concern the super team alone. Any other captain's name comes straight from the
  // table, here with both flags set.
  EXPECT_EQ(GetLOCCharacterName(TEAM_VANTOR, true, true), CCToStringName[VANTOR]);

  GameInfoManager::CreateInstance();
  EXPECT_EQ(GetLOCCharacterName(TEAM_DERIVEV, false, true), FE_LOC_HIDDEN_CAPTAIN) << "locked";
  // This trophy is what unlocks the super team, and the next line makes sure of it before the
  // names are compared.
  GameInfoManager::s_pInstance->SetTrophy(TROPHY_GORATH_CUP);
  ASSERT_TRUE(GameInfoManager::s_pInstance->IsSuperTeamUnlocked());
  EXPECT_EQ(GetLOCCharacterName(TEAM_DERIVEV, false, true), derivev) << "unlocked";
  EXPECT_EQ(GetLOCCharacterName(TEAM_DERIVEV, true, true), FE_LOC_MYSTERY_CAPTAIN);
  // The instance is global, so it is removed to give the next test the null pointer it may ask
  // for.
  GameInfoManager::DestroyInstance();
}

// ---- music -------------------------------------------------------------------------------

// Each start of a front-end stream without a track manager says so once.
int StreamStarts(const std::string& said, const char* stream) {
  // The closing quote is part of the text searched for, so a stream whose name merely begins with
  // this one is not counted.
  const std::string needle = std::string("for the front-end stream \"") + stream + "\"";
  int count = 0;
  for (size_t at = said.find(needle); at != std::string::npos; at = said.find(needle, at + 1)) ++count;
  return count;
}

class ReleaseMusicTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The two audio switches are global; their values are kept here and put back in TearDown.
    m_Disabled = AudioLoader::gbDisableAudio;
    m_Stream = AudioLoader::gbStream;
    AudioLoader::gbDisableAudio = false;
    AudioLoader::gbStream = true;
    // Clearing the remembered stream makes the first start in a test count as a different one,
    // whatever ran before.
    FEMusic::ResetCurrentFEStreamHash();
  }
  void TearDown() override {
    AudioLoader::gbDisableAudio = m_Disabled;
    AudioLoader::gbStream = m_Stream;
    FEMusic::ResetCurrentFEStreamHash();
  }
  bool m_Disabled = false;
  bool m_Stream = false;
};

TEST_F(ReleaseMusicTest, AMenusStreamStartsOnlyWhenAnotherPlays) {
  testing::internal::CaptureStderr();
  // Menus 0, 1 and 7 share FE_Main_Options, so the second and third calls find the same hash and
  // start nothing.
  FEMusic::StartStreamIfDifferent(0);
  FEMusic::StartStreamIfDifferent(1);
  FEMusic::StartStreamIfDifferent(7);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(StreamStarts(said, "FE_Main_Options"), 1) << said;
  EXPECT_EQ(FEMusic::mCurrentFEStreamHash, tzStringLowerHash("FE_Main_Options"));

  testing::internal::CaptureStderr();
  // Going to the cup stream and back gives one start of each. StopStream, ResetCurrentFEStreamHash
  // and FadeOutStream each forget the remembered hash, so the calls after them start
  // FE_Main_Options again: 1 + 3 = 4. If one of them kept the hash, that menu would stay without
  // music.
  FEMusic::StartStreamIfDifferent(2);
  FEMusic::StartStreamIfDifferent(0);
  FEMusic::StopStream();
  EXPECT_EQ(FEMusic::mCurrentFEStreamHash, 0u);
  FEMusic::StartStreamIfDifferent(0);
  FEMusic::ResetCurrentFEStreamHash();
  FEMusic::StartStreamIfDifferent(1);
  FEMusic::FadeOutStream(500);
  FEMusic::StartStreamIfDifferent(7);
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(StreamStarts(said, "FE_Cup_Battle"), 1) << said;
  EXPECT_EQ(StreamStarts(said, "FE_Main_Options"), 4) << "back from the cup, after the stop, the reset and the fade";

  testing::internal::CaptureStderr();
  // An index outside the table is reported and starts nothing. The remembered hash must survive
  // it, or the next menu would restart the stream already playing.
  FEMusic::StartStreamIfDifferent(8);
  FEMusic::StartStreamIfDifferent(-1);
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("for the front-end stream"), std::string::npos) << said;
  EXPECT_NE(said.find("no front-end stream 8"), std::string::npos) << said;
  EXPECT_EQ(FEMusic::mCurrentFEStreamHash, tzStringLowerHash("FE_Main_Options")) << "kept";
}

// The names of the stream list's streams and of the front-end volumes.
std::set<std::string> ListedStreams() {
  std::set<std::string> names;
  std::istringstream lines(ReadText(std::string(MD_CONTENT_DIR) + "/audio/streams.txt"));
  std::string word, name;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    // A line counts when its first word is "stream" and a second word follows. Lines with fewer
    // than two words fail the reading, so the word and name left from an earlier line are not
    // used.
    if (fields >> word >> name && word == "stream") names.insert(name);
  }
  return names;
}

TEST(ReleaseHelpersTest, EveryMenuAndCupWinStreamIsOnTheDiscWithAVolume) {
  const std::set<std::string> listed = ListedStreams();
  const std::string volumes = ReadText(std::string(MD_CONTENT_DIR) + "/audio/FEStreams.txt");
  std::vector<std::string> names;
  // The menu streams go in first and the cup streams after them, so cup n is found at
  // FE_NUM_MUSIC_STREAMS + n in the checks below.
  for (int i = 0; i < FE_NUM_MUSIC_STREAMS; ++i) names.push_back(FEMusic::StreamName(i));
  for (int i = 0; i < NUM_BATTLE_TROPHIES; ++i) names.push_back(GetCupStreamName(static_cast<eTrophyType>(i)));
  EXPECT_EQ(names[2], "FE_Cup_Battle");
  EXPECT_EQ(names[6], "FE_Spoils");
  EXPECT_EQ(names[FE_NUM_MUSIC_STREAMS + 3], "FE_Cup_Win_Battle_Gora");
  EXPECT_EQ(names[FE_NUM_MUSIC_STREAMS + 4], "FE_Cup_Win_Super_Mush");
  for (const std::string& name : names) {
    EXPECT_EQ(listed.count(name), 1u) << name;
    // The name is searched for with its brackets, so a longer name that contains it does not pass
    // for its heading.
    EXPECT_NE(volumes.find("[" + name + "]"), std::string::npos) << name;
  }
  EXPECT_EQ(GetCupStreamName(INVALID_TROPHY), nullptr);
  EXPECT_EQ(GetCupStreamName(TROPHY_VETERAN_CUP), nullptr) << "a milestone trophy has no stream";
  EXPECT_EQ(GetCupStreamName(static_cast<eTrophyType>(1000)), nullptr);
  EXPECT_EQ(FEMusic::StreamName(FE_NUM_MUSIC_STREAMS), nullptr);
}

// ---- the characters' sounds ---------------------------------------------------------------

class ReleaseSoundsTest : public ::testing::Test {
protected:
  void SetUp() override {
    heard::Clear();
    // Unlike the map menu's tests, these use the real table, so an event name that has no row on
    // the disc shows up as a sound that was not played.
    heard::UseTable(ReadText(std::string(MD_CONTENT_DIR) + "/audio/FEAnimAudio.txt"));
    heard::SetAudioUp(true);
  }
  void TearDown() override {
    heard::UseTable("");
    heard::SetAudioUp(false);
  }
};

TEST_F(ReleaseSoundsTest, EveryCharacterEventPlaysFromTheDiscsTable) {
  int played = 0;
  for (int t = 0; t < TEAM_NUM; ++t) {
    // Both functions take a team and return the event name they played, so one loop can run them
    // through plain function pointers.
    for (const char* (*play)(eTeamID) : {&FECharacterSound::PlayCaptainSlideIn, &FECharacterSound::PlayCaptainName}) {
      heard::Clear();
      const char* name = play(static_cast<eTeamID>(t));
      ASSERT_NE(name, nullptr) << t;
      // The name alone proves nothing, since it is returned even when the table lacks it. The
      // recorded play shows that the name led to a sound.
      EXPECT_EQ(heard::WorldPlays().size(), 1u) << name << ": the disc's table has no row";
      ++played;
    }
  }
  for (int s = 0; s < SK_NUM; ++s) {
    heard::Clear();
    const char* name = FECharacterSound::PlaySidekickName(static_cast<eSidekickID>(s));
    ASSERT_NE(name, nullptr) << s;
    EXPECT_EQ(heard::WorldPlays().size(), 1u) << name;
    ++played;
  }
  // The count is two events for each team and one for each sidekick. It has to be changed together
  // with either enum.
  EXPECT_EQ(played, 22);

  heard::Clear();
  EXPECT_STREQ(FECharacterSound::PlayCaptainName(TEAM_HULGAR), "sfx_accept_hg");
  // The function returns the event name, while the record holds the sound the table gives for it.
  // The two need not look alike: sfx_focus_derivev plays a general button sound.
  EXPECT_STREQ(FECharacterSound::PlayCaptainSlideIn(TEAM_DERIVEV), "sfx_focus_derivev");
  EXPECT_STREQ(FECharacterSound::PlaySidekickName(SK_CLANGOS), "sfx_accept_cln");
  EXPECT_EQ(heard::WorldPlays(), (std::vector<std::string>{"WORLDSFX_FE_ACCEPT_HG", "WORLDSFX_FE_BUTTON_GEN_TOGGLE_RIGHT",
                                                           "WORLDSFX_FE_ACCEPT_CLN"}));

  heard::Clear();
  // Values without a character return null and must stay silent. SK_DERIVEV is among them,
  // although it does have a name string.
  EXPECT_EQ(FECharacterSound::PlayCaptainName(TEAM_INVALID), nullptr);
  EXPECT_EQ(FECharacterSound::PlayCaptainSlideIn(TEAM_NUM), nullptr);
  EXPECT_EQ(FECharacterSound::PlaySidekickName(SK_DERIVEV), nullptr);
  EXPECT_EQ(FECharacterSound::PlaySidekickName(SK_NUM), nullptr);
  EXPECT_TRUE(heard::Sounds().empty());
}

// ---- a child by name --------------------------------------------------------------------

TEST(ReleaseHelpersTest, FindComponentTakesTheFirstDirectChildOfThatName) {
  // The component's library slide holds "inner", one level below the main slide, to tell direct
  // children from deeper ones. The third image has a position of its own so it can be recognised.
  fetest::Package package(std::string(R"(presentation finder

library
  image pic texture=fe/test/highlight
  component box
    slide s duration=1
      image inner lib=pic

slide main duration=1
  image first lib=pic
  component Second lib=box
  image third lib=pic pos=5,0,0
slide empty duration=1
)"));
  TLSlide* main = fetest::Named(package.Presentation()->pChildren, "main");
  TLSlide* empty = fetest::Named(package.Presentation()->pChildren, "empty");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(empty, nullptr);
  // The package writes "Second" and the search asks for "SECOND", so case must not matter.
  TLInstance* second = FindComponent(main, "SECOND");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetType(), TLAT_COMPONENT);
  TLInstance* first = FindComponent(main, "first");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetType(), TLAT_IMAGE);
  TLInstance* third = FindComponent(main, "Third");
  ASSERT_NE(third, nullptr) << "the walk reaches the ring's last child";
  // The x of 5 belongs to the third image alone, which shows that the walk did not return another
  // image.
  EXPECT_EQ(third->GetPosition().x, 5.0f);
  EXPECT_EQ(FindComponent(main, "inner"), nullptr) << "only the slide's own children";
  EXPECT_EQ(FindComponent(main, "fourth"), nullptr);
  // A slide without children and a null slide both have to end in null rather than in a walk.
  EXPECT_EQ(FindComponent(empty, "first"), nullptr);
  EXPECT_EQ(FindComponent(nullptr, "first"), nullptr);
}

// ---- the memory card --------------------------------------------------------------------

TEST(ReleaseHelpersTest, TheMemoryCardsWordsFollowTheLanguage) {
  if (g_pLocalization == nullptr) tzLocalization::Initialize();
  // The language belongs to the global localization object, so it is remembered here and restored
  // after the loop.
  const tzLocalization::tzLanguage before = g_pLocalization->m_CurrentLanguage;
  // Two different titles are put into the configuration so that the result shows which of the two
  // keys was read.
  Config::Global().Set(FE_MEMCARD_TITLE_US_KEY, "Matchday US");
  Config::Global().Set(FE_MEMCARD_TITLE_EU_KEY, "Matchday EU");
  struct Case {
    tzLocalization::tzLanguage language;
    const char* title;
    std::string description;
  };
  const Case cases[] = {
      {tzLocalization::LangEnglish, "Matchday US", "Save File"},
      {tzLocalization::LangFrench, "Matchday EU", "Fichier de Sauvegarde"},
      {tzLocalization::LangGerman, "Matchday EU", "Spieldatei"},
      {tzLocalization::LangSpanish, "Matchday EU", "Archivo Guardado"},
      {tzLocalization::LangItalian, "Matchday EU", "File di Dati"},
      {tzLocalization::LangJapanese, "Matchday US",
       std::string("\x83\x74\x83\x40\x83\x8B\x82\xF0\x8F\x9C\x82\xAF\x82\xCE", 14)},
      {tzLocalization::LangUKEnglish, "Matchday EU", "Save File"},
      {tzLocalization::LangYemp, "Matchday EU", "Save File"},
  };
  // English and Japanese take the US title and the other languages take the EU one, UK English
  // included. A language without a description of its own falls back to "Save File".
  for (const Case& c : cases) {
    g_pLocalization->m_CurrentLanguage = c.language;
    EXPECT_STREQ(GetMemCardTitle(), c.title) << c.language;
    EXPECT_EQ(std::string(GetMemCardDescription()), c.description) << c.language;
  }
  g_pLocalization->m_CurrentLanguage = before;
}

// ---- the memory snapshot ------------------------------------------------------------------

class SnapshotTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_Before = HostIOGetRoot();
    // The test's name keeps the fixture's tests apart, and the seed may repeat between runs. An
    // old folder is therefore deleted first: a leftover snapshot file would suppress the header
    // the first test expects.
    m_Folder = std::filesystem::temp_directory_path() /
               ("md_snapshot_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Folder);
    std::filesystem::create_directories(m_Folder);
    ASSERT_TRUE(HostIOSetRoot(m_Folder.c_str()));
    // The elapsed time and the taken flag are static, so without the reset a test would start
    // where the previous one ended.
    TakeGameMemSnapshot::ResetTimers();
  }
  void TearDown() override {
    if (!m_Before.empty()) HostIOSetRoot(m_Before.c_str());
    std::filesystem::remove_all(m_Folder);
    // A test may have created the game information. Destroying it here also covers a test that
    // stopped early at an ASSERT.
    if (GameInfoManager::s_pInstance != nullptr) GameInfoManager::DestroyInstance();
  }
  // The file is read anew on each call, so a test can compare its lines before and after an
  // update. A file that does not exist gives an empty list.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream text(ReadText((m_Folder / FE_SNAPSHOT_FILE).string()));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  std::string m_Before;
  std::filesystem::path m_Folder;
};

const char* const kSnapshotHeader = "hcaptain,hsidekick,acaptain,asidekick,stadium,largestfree,freevm,largestfreevm";

TEST_F(SnapshotTest, OneLineAMatchFiveSecondsInUnderOneHeader) {
  GameInfoManager::CreateInstance();
  GameInfoManager* info = GameInfoManager::s_pInstance;
  info->SetMode(GM_FRIENDLY);
  info->SetTeam(0, TEAM_HULGAR);
  info->SetSidekick(0, SK_DERIVEV);
  info->SetTeam(1, TEAM_DERIVEV);
  info->SetSidekick(1, SK_CLANGOS);
  info->SetStadium(STAD_FORBIDDEN_DOME);

  // The time adds up over the updates: 4.0 + 0.9 = 4.9 is still too early, and the next 0.1
  // reaches the five seconds.
  TakeGameMemSnapshot::Update(4.0f);
  TakeGameMemSnapshot::Update(0.9f);
  EXPECT_FALSE(std::filesystem::exists(m_Folder / FE_SNAPSHOT_FILE)) << "4.9 s";
  TakeGameMemSnapshot::Update(0.1f);
  EXPECT_TRUE(TakeGameMemSnapshot::gTakenSnapshot);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kSnapshotHeader);
  const std::string prefix = "hulgar,myst_sidekick,derivev,clango,battledome,";
  // The five names are compared exactly and the memory figures are not, because those change from
  // run to run.
  ASSERT_EQ(lines[1].rfind(prefix, 0), 0u) << lines[1];
  unsigned a = 0, b = 0, c = 0;
  char end = 0;
  // The trailing %c catches anything after the third number. A clean line gives 3 conversions, and
  // a fourth would mean extra text.
  EXPECT_EQ(std::sscanf(lines[1].c_str() + prefix.size(), "%u,%u,%u%c", &a, &b, &c, &end), 3) << lines[1];
  EXPECT_GT(b, 0u) << "the virtual heap has free memory";
  // The largest free block cannot exceed the total free memory, which also shows that the two
  // columns are in the order of the header.
  EXPECT_LE(c, b);

  // Not again in the same match.
  TakeGameMemSnapshot::Update(10.0f);
  // The 10 s are well past the limit, so it is the taken flag that holds back a second line.
  EXPECT_EQ(Lines().size(), 2u);

  // The next match appends, without a second header.
  TakeGameMemSnapshot::ResetTimers();
  EXPECT_FALSE(TakeGameMemSnapshot::gTakenSnapshot);
  EXPECT_EQ(TakeGameMemSnapshot::gTimeElapsed, 0.0f);
  // Another stadium makes the new line differ from the old one, and shows that the names are read
  // when the snapshot is taken.
  info->SetStadium(STAD_VANTOR_STADIUM);
  // One long step is enough, as the limit is compared with the sum and not with a number of
  // updates.
  TakeGameMemSnapshot::Update(5.0f);
  lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], kSnapshotHeader);
  EXPECT_EQ(lines[2].rfind("hulgar,myst_sidekick,derivev,clango,pipeline,", 0), 0u) << lines[2];
}

TEST_F(SnapshotTest, AnExistingFileGetsNoHeader) {
  {
    // The inner block closes the stream, so its text is on the disc before WriteToDisk opens the
    // same file.
    std::ofstream out(m_Folder / FE_SNAPSHOT_FILE);
    out << "earlier\n";
  }
  // Writing directly skips the timer. The header depends on whether the file exists, not on its
  // contents: "earlier" is no header, yet none is added.
  TakeGameMemSnapshot::WriteToDisk();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "earlier");
  // Without game information the five name columns are empty but keep their commas, so the memory
  // figures stay in their columns.
  EXPECT_EQ(lines[1].rfind(",,,,,", 0), 0u) << "no game information: empty names; " << lines[1];
}

#endif  // TZ_RELEASE

}  // namespace
