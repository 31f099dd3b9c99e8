// The front end's helpers: team and sidekick words, classes and display
// names (and the empty word of an id without a row), the portrait names and
// their cut in a short buffer, the menu items' highlights on a small
// package, and the menus' auto-repeat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/fe/fehelpers.h"
#include "tests/global/fe/heardsounds.h"
#include "tests/support/fe_test_support.h"

namespace {

// The buffer is filled with '#' and holds no zero of its own, so the returned string ends where it
// should only if Build writes the terminator. A size passed here must not be above 64, the real
// length of the buffer.
std::string Portrait(CaptainSidekickFilename::Type type, int index, int right, int size = 64) {
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  CaptainSidekickFilename::Build(type, buffer, size, index, right);
  return buffer;
}

// ---- ids ----------------------------------------------------------------------------

TEST(FEHelpersTest, WordsConvertToIdsIgnoringCase) {
  struct Case {
    const char* word;
    eTeamID team;
  };
  // Only a whole word matches, in any mix of capitals. A shortened word, a sidekick's word, an
  // empty string and a null pointer all give TEAM_INVALID.
  const Case cases[] = {{"Querra", TEAM_QUERRA}, {"QUERRA", TEAM_QUERRA}, {"querra", TEAM_QUERRA},
                        {"fennet", TEAM_FENNET}, {"DeRiVeV", TEAM_DERIVEV}, {"", TEAM_INVALID},
                        {"querr", TEAM_INVALID}, {"nibbet", TEAM_INVALID}, {nullptr, TEAM_INVALID}};
  // A null word is replaced in the failure message, since it is one of the cases and cannot be
  // printed as a string.
  for (const Case& c : cases) EXPECT_EQ(ConvertToTeamID(c.word), c.team) << (c.word ? c.word : "(null)");
  // The sidekick's word is the singular "clango" although its id is SK_CLANGOS, so the plural is
  // not recognised.
  EXPECT_EQ(ConvertToSidekickID("CLANGO"), SK_CLANGOS);
  EXPECT_EQ(ConvertToSidekickID("clangos"), SK_INVALID);
  EXPECT_EQ(ConvertToSidekickID(""), SK_INVALID);
}

TEST(FEHelpersTest, EveryRowRoundTripsAndHasItsClass) {
  // Indexed by team id, so the order of the entries must follow the ids. The team ids and the
  // character classes are separate numberings, which is why a conversion is needed at all.
  const eCharacterClass teamClasses[FE_NUM_TEAM_NAMES] = {FENNET, HULGAR, BELMO, VANTOR, QUERRA,
                                                          SKELVIN, GRUMBO, POKKO, DERIVEV};
  for (int t = 0; t < FE_NUM_TEAM_NAMES; ++t) {
    const eTeamID team = static_cast<eTeamID>(t);
    // Converting to the word and back must give the same id, which fails if two teams share a word
    // or a row is empty.
    EXPECT_EQ(ConvertToTeamID(GetTeamName(team)), team) << t;
    EXPECT_EQ(ConvertToCharacterClass(team), teamClasses[t]) << t;
    EXPECT_EQ(GetLOCTeamName(team), CCToStringName[teamClasses[t]]) << t;
  }
  const eCharacterClass sidekickClasses[FE_NUM_SIDEKICK_NAMES] = {NIBBET, DRUBBLE, CLANGOS, SNOUTA};
  for (int s = 0; s < FE_NUM_SIDEKICK_NAMES; ++s) {
    const eSidekickID sidekick = static_cast<eSidekickID>(s);
    EXPECT_EQ(ConvertToSidekickID(GetSidekickName(sidekick)), sidekick) << s;
    EXPECT_EQ(ConvertToCharacterClass(sidekick), sidekickClasses[s]) << s;
  }
  // The round trip above would still pass if two rows had swapped their words, so some words and
  // name hashes are fixed here by their spelling.
  EXPECT_STREQ(GetTeamName(TEAM_HULGAR), "hulgar");
  EXPECT_STREQ(GetSidekickName(SK_CLANGOS), "clango");
  EXPECT_EQ(GetLOCTeamName(TEAM_VANTOR), tzStringLowerHash("NAME_VANTOR"));
  EXPECT_EQ(CCToStringName[SNOUTA], tzStringLowerHash("NAME_SNOUTA"));
  EXPECT_EQ(CCToStringName[DERIVEV], tzStringLowerHash("NAME_DERIVEV"));
  EXPECT_EQ(ModeToStringName[9], tzStringLowerHash("TOURNAMENT"));
  EXPECT_EQ(TrophyTypeToStringName[1], ModeToStringName[2]) << "the cups share the modes' names";
  EXPECT_EQ(TrophyTypeToStringName[12], tzStringLowerHash("TROPHY_PARAMEDIC_CUP"));
  EXPECT_EQ(RankToRankString[0], 0x006AF952u);
  EXPECT_EQ(RankToRankString[13], 0xA08874EEu);
}

// Mended: an id without a row (a save can hold one) read past the word
// tables; it now gives the empty word, reported.
TEST(FEHelpersTest, IdsWithoutARowGiveNoClassAndAnEmptyWord) {
  // There are nine team names, so 9 is the first id past the table; -1 and -7 would index before
  // its start. All of them must be caught by a range check on both sides.
  for (int t : {-1, 9, 100, -7}) {
    const eTeamID team = static_cast<eTeamID>(t);
    EXPECT_STREQ(GetTeamName(team), "") << t;
    EXPECT_EQ(ConvertToCharacterClass(team), CHARACTER_CLASS_INVALID) << t;
    // The word of such an id is empty, but its display name is still a real key, the hash of
    // "NOT_YET_DEFINED", so a caller always gets something to look up.
    EXPECT_EQ(GetLOCTeamName(team), tzStringLowerHash("NOT_YET_DEFINED")) << t;
  }
  // With four sidekick names, 4 is the first id past the end.
  for (int s : {-1, 4, 50}) {
    const eSidekickID sidekick = static_cast<eSidekickID>(s);
    EXPECT_STREQ(GetSidekickName(sidekick), "") << s;
    EXPECT_EQ(ConvertToCharacterClass(sidekick), CHARACTER_CLASS_INVALID) << s;
  }
  EXPECT_EQ(GetLOCTeamName(TEAM_INVALID), tzStringLowerHash("NOT_YET_DEFINED"));
#if TZ_RELEASE
  // In the release program this sidekick has a word of its own that differs from its class's name,
  // and the portrait path below is built from that same word.
  EXPECT_STREQ(GetSidekickName(SK_DERIVEV), "myst_sidekick");
  EXPECT_EQ(ConvertToCharacterClass(SK_DERIVEV), DERIVEV);
  EXPECT_EQ(Portrait(CaptainSidekickFilename::TYPE_SIDEKICK_OUTLINE, SK_DERIVEV, 1),
            "fe/loadingscreens/myst_sidekick_r_bg");
#else
  EXPECT_STREQ(GetSidekickName(static_cast<eSidekickID>(-2)), "");
#endif
}

// ---- portrait names ---------------------------------------------------------------------

TEST(FEHelpersTest, PortraitNamesFollowTheirTypesPatterns) {
  using namespace CaptainSidekickFilename;
  // The index is a team id for the captain types and a sidekick id for the sidekick types, so the
  // type decides which word table it is looked up in.
  struct Case {
    Type type;
    int index;
    int right;
    const char* name;
  };
  // Any non-zero value for right gives "_r", as the 7 shows. TYPE_INVALID and a type out of range
  // fall back to the plain captain pattern with a team id. An invalid team contributes its empty
  // word, so the path becomes "fe/loadingscreens/_r" and is still well formed.
  const Case cases[] = {
      {TYPE_CAPTAIN, TEAM_GRUMBO, 1, "fe/loadingscreens/grumbo_r"},
      {TYPE_CAPTAIN, TEAM_GRUMBO, 0, "fe/loadingscreens/grumbo_l"},
      {TYPE_CAPTAIN, TEAM_GRUMBO, 7, "fe/loadingscreens/grumbo_r"},
      {TYPE_CAPTAIN_OUTLINE, TEAM_GRUMBO, 1, "fe/loadingscreens/grumbo_r_bg"},
      {TYPE_CAPTAIN_FLASH, TEAM_FENNET, 0, "fe/loadingscreens/fennet_l_white"},
      {TYPE_SIDEKICK, SK_NIBBET, 0, "fe/loadingscreens/nibbet_l"},
      {TYPE_SIDEKICK_OUTLINE, SK_SNOUTA, 1, "fe/loadingscreens/snouta_r_bg"},
      {TYPE_INVALID, TEAM_POKKO, 1, "fe/loadingscreens/pokko_r"},
      {Type(9), TEAM_BELMO, 0, "fe/loadingscreens/belmo_l"},
      {TYPE_CAPTAIN, TEAM_INVALID, 1, "fe/loadingscreens/_r"},
  };
  for (const Case& c : cases) EXPECT_EQ(Portrait(c.type, c.index, c.right), c.name) << c.name;
}

TEST(FEHelpersTest, APortraitNameIsCutToItsBuffer) {
  char buffer[20];
  std::memset(buffer, '#', sizeof buffer);
  // The array has 20 bytes but Build is told 16. It may write 15 characters and the terminator at
  // index 15, which cuts "fe/loadingscreens/grumbo_r" to "fe/loadingscree"; the last four bytes
  // must still hold their '#'.
  CaptainSidekickFilename::Build(CaptainSidekickFilename::TYPE_CAPTAIN, buffer, 16, TEAM_GRUMBO, 1);
  EXPECT_EQ(std::string(buffer), "fe/loadingscree");
  EXPECT_EQ(std::strlen(buffer), 15u);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(buffer[i], '#') << "written past the buffer at " << i;
}

// ---- highlights ---------------------------------------------------------------------------

// A menu item of each kind: "single" holds the component "high", "double"
// the (hidden) component "highlite", each on its "in" and "out" slides.
const char* const kHighlightPackage = R"(presentation highlights

library
  image glow texture=fe/test/highlight
  component bar
    slide in duration=0.5
      image may_highlite lib=glow
    slide out duration=0.5
      image may_highlite lib=glow
  component bar2
    slide in duration=0.5
      image may_highlite lib=glow
      image may_highlite2 lib=glow
    slide out duration=0.5
      image may_highlite lib=glow
      image may_highlite2 lib=glow
  component singleitem
    slide in duration=0.5
      component high lib=bar
    slide out duration=0.5
      component high lib=bar
  component doubleitem
    slide in duration=0.5
      component highlite lib=bar2 visible=0
    slide out duration=0.5
      component highlite lib=bar2 visible=0

slide main duration=1
  component single lib=singleitem
  component double lib=doubleitem
)";

// Compares all the bytes of the colour, so every channel has to match exactly.
bool IsHighlite(const tzColour& c) { return std::memcmp(c.c, MenuHighliteColour.c, sizeof c.c) == 0; }

// The package is a member, so every test gets a freshly built presentation, and slides, colours or
// visibility changed by one test do not reach the next. The sound table holds just the one event
// that opening a highlight raises.
class HighlightTest : public ::testing::Test {
protected:
  void SetUp() override {
    heard::Clear();
    heard::UseTable("sfx_menu_highlight_open = hl_open\n");
    heard::SetAudioUp(true);
  }
  void TearDown() override {
    heard::UseTable("");
    heard::SetAudioUp(false);
  }
  TLComponentInstance* Item(const char* name) {
    return FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_package.Presentation(), "main", name);
  }
  // The search covers only the item's active slide. The "in" and "out" slides each hold a
  // component of the same name, so a pointer found before a slide change has to be looked up again
  // after it.
  static TLComponentInstance* Child(TLComponentInstance* item, const char* name) {
    return FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(item->GetActiveSlide(), name);
  }
  // Callers use the result at once without a null check, so the component must already be on a
  // slide that holds the named image.
  static TLImageInstance* Image(TLComponentInstance* component, const char* name) {
    return FEFinder<TLImageInstance, TLAT_IMAGE>::Find(component->GetActiveSlide(), name);
  }

  fetest::Package m_package{std::string(kHighlightPackage)};
};

TEST_F(HighlightTest, ASingleHighlightOpensWithItsSoundAndClosesSilently) {
  TLComponentInstance* item = Item("single");
  ASSERT_NE(item, nullptr);
  SingleHighlite::OpenItem(item);
  ASSERT_NE(item->GetActiveSlide(), nullptr);
  EXPECT_EQ(item->GetActiveSlide()->m_hashID, tzStringLowerHash("in"));
  TLComponentInstance* high = Child(item, "high");
  ASSERT_NE(high, nullptr);
  ASSERT_NE(high->GetActiveSlide(), nullptr);
  // Opening works on two levels: the item goes to its "in" slide, and then the "high" component
  // found on that slide goes to its own "in" slide.
  EXPECT_EQ(high->GetActiveSlide()->m_hashID, tzStringLowerHash("in"));
  EXPECT_TRUE(IsHighlite(Image(high, "may_highlite")->GetAssetColour()));
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"hl_open"});

  // Cleared so that the last check of this test covers the closing alone.
  heard::Clear();
  SingleHighlite::CloseItem(item);
  EXPECT_EQ(item->GetActiveSlide()->m_hashID, tzStringLowerHash("out"));
  // The item is now on its "out" slide, so this is another instance than the one checked above.
  high = Child(item, "high");
  EXPECT_EQ(high->GetActiveSlide()->m_hashID, tzStringLowerHash("out"));
  EXPECT_TRUE(IsHighlite(Image(high, "may_highlite")->GetAssetColour()));
  EXPECT_TRUE(heard::Sounds().empty());
}

TEST_F(HighlightTest, ADoubleHighlightShowsItsComponentAndColoursBothImages) {
  TLComponentInstance* item = Item("double");
  ASSERT_NE(item, nullptr);
  DoubleHighlite::OpenItem(item);
  EXPECT_EQ(item->GetActiveSlide()->m_hashID, tzStringLowerHash("in"));
  TLComponentInstance* highlite = Child(item, "highlite");
  ASSERT_NE(highlite, nullptr);
  // The package declares this component with visible=0, so opening has to show it as well as
  // switch its slide.
  EXPECT_TRUE(highlite->IsVisible());
  EXPECT_EQ(highlite->GetActiveSlide()->m_hashID, tzStringLowerHash("in"));
  EXPECT_TRUE(IsHighlite(Image(highlite, "may_highlite")->GetAssetColour()));
  EXPECT_TRUE(IsHighlite(Image(highlite, "may_highlite2")->GetAssetColour()));
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"hl_open"});

  heard::Clear();
  DoubleHighlite::CloseItem(item);
  EXPECT_EQ(item->GetActiveSlide()->m_hashID, tzStringLowerHash("out"));
  highlite = Child(item, "highlite");
  ASSERT_NE(highlite, nullptr);
  // The instance on the "out" slide is hidden in the package too, so closing must also make it
  // visible or its slide would play unseen.
  EXPECT_TRUE(highlite->IsVisible());
  EXPECT_EQ(highlite->GetActiveSlide()->m_hashID, tzStringLowerHash("out"));
  // On closing, the colour is checked on the component itself and not on its two images, as it was
  // after opening.
  EXPECT_TRUE(IsHighlite(highlite->GetAssetColour()));
  EXPECT_TRUE(heard::Sounds().empty());
}

// The items are crossed on purpose: "double" has no component called "high" and "single" has none
// called "highlite". The item's own slide must change even though the inner component is not
// found.
TEST_F(HighlightTest, AnItemWithoutItsHighlightOnlySwitchesSlides) {
  TLComponentInstance* item = Item("double");
  SingleHighlite::OpenItem(item);
  EXPECT_EQ(item->GetActiveSlide()->m_hashID, tzStringLowerHash("in"));
  item = Item("single");
  DoubleHighlite::CloseItem(item);
  EXPECT_EQ(item->GetActiveSlide()->m_hashID, tzStringLowerHash("out"));
  // A null item is accepted by both styles; the test passes simply by coming back from the calls.
  SingleHighlite::OpenItem(nullptr);
  DoubleHighlite::OpenItem(nullptr);
}

#if TZ_RELEASE
TEST_F(HighlightTest, AMuteSilencesExactlyTheNextOpeningOfItsOwnStyle) {
  TLComponentInstance* single = Item("single");
  TLComponentInstance* dbl = Item("double");
  // Each style has a mute flag of its own. It stays set until that style next opens an item, and
  // that opening clears it whether or not time or other highlights have come between.
  SingleHighlite::TempDisableSound();
  EXPECT_TRUE(SingleHighlite::TEMPDISABLESOUND);
  DoubleHighlite::OpenItem(dbl);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"hl_open"}) << "the other style keeps its sound";
  heard::Clear();
  SingleHighlite::CloseItem(single);
  EXPECT_TRUE(SingleHighlite::TEMPDISABLESOUND) << "closing does not use the mute";
  SingleHighlite::OpenItem(single);
  EXPECT_TRUE(heard::Sounds().empty());
  EXPECT_EQ(single->GetActiveSlide()->m_hashID, tzStringLowerHash("in")) << "it still opens";
  EXPECT_FALSE(SingleHighlite::TEMPDISABLESOUND);
  // The second opening is heard, so the mute was used up by the first. It also leaves the static
  // flag clear for the tests that follow.
  SingleHighlite::OpenItem(single);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"hl_open"}) << "one opening only";

  heard::Clear();
  // The same single use is checked for the other style, whose flag the steps above never set.
  DoubleHighlite::TempDisableSound();
  DoubleHighlite::OpenItem(dbl);
  EXPECT_TRUE(heard::Sounds().empty());
  EXPECT_FALSE(DoubleHighlite::TEMPDISABLESOUND);
  DoubleHighlite::OpenItem(dbl);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"hl_open"});
}
#endif

// ---- auto-repeat -----------------------------------------------------------------------------

TEST(FEHelpersTest, AutoRepeatIsSetOnTheFourDirectionsOfEveryPad) {
  // The remap array is a shared pointer that maps each pad action to a button mask. It is kept
  // here and put back at the end, because other tests may have set their own.
  const u32* saved = cPadManager::m_pRemapArray;
  cPadManager::m_pRemapArray = g_pPadRemapArray;
  FEInput::Initialize();
  for (FEPadData& pad : g_aFEPadData) {
    for (int i = 0; i < FE_NUM_REPEAT_BUTTONS; ++i) {
      // A value that is neither the expected 0.5 and 0.1 nor a cleared 0, so a button that
      // EnableAutoPressed failed to touch cannot pass by accident.
      pad.fButtonInitialDelay[i] = 9.0f;
      pad.fButtonRepeatRate[i] = 9.0f;
    }
  }
  EnableAutoPressed();
  int directionBits = 0;
  for (int action : {PAD_DPAD_DOWN, PAD_DPAD_UP, PAD_DPAD_LEFT, PAD_DPAD_RIGHT}) {
    const u32 mask = g_pPadRemapArray[action];
    // Counting the trailing zeros of 0 is undefined, so an action without a button has to stop the
    // test before the next line.
    ASSERT_NE(mask, 0u);
    // The mask's lowest set bit is the button's index into the repeat arrays; a mask of 0x8, for
    // example, gives index 3.
    const int index = __builtin_ctz(mask);
    // The indices are collected as bits, so the last loop can tell the direction buttons from the
    // others without knowing the mapping.
    directionBits |= 1 << index;
    for (int p = 0; p < FE_NUM_PADS; ++p) {
      EXPECT_FLOAT_EQ(g_aFEPadData[p].fButtonInitialDelay[index], 0.5f) << "pad " << p << " action " << action;
      EXPECT_FLOAT_EQ(g_aFEPadData[p].fButtonRepeatRate[index], 0.1f) << "pad " << p << " action " << action;
    }
  }
  for (int i = 0; i < FE_NUM_REPEAT_BUTTONS; ++i) {
    // The other buttons must have gone from 9 to 0, which shows that the old settings are cleared
    // and only the four directions repeat. This part looks at the first pad alone.
    if ((directionBits >> i) & 1) continue;
    EXPECT_EQ(g_aFEPadData[0].fButtonInitialDelay[i], 0.0f) << "the reset clears button " << i;
  }
  // The input is reset while the remap array used by this test is still in place; the saved
  // pointer goes back only after that.
  g_pFEInput->Reset();
  cPadManager::m_pRemapArray = saved;
}

}  // namespace
