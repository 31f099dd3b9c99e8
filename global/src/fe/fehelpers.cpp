// The front end's helper functions.
#include "global/src/fe/fehelpers.h"

#include <cstdio>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/pad/padmanager.h"
#include "sdk/os/os.h"

// ---- tables ----------------------------------------------------------------------

const NameTeamEntry NameTeamTable[FE_NUM_TEAM_NAMES] = {
    {"fennet", TEAM_FENNET}, {"hulgar", TEAM_HULGAR},   {"belmo", TEAM_BELMO},
    {"vantor", TEAM_VANTOR}, {"querra", TEAM_QUERRA},   {"skelvin", TEAM_SKELVIN},
    {"grumbo", TEAM_GRUMBO}, {"pokko", TEAM_POKKO},     {"derivev", TEAM_DERIVEV},
};

// GetSidekickName takes the row at the id's own number, so the rows must stay in the order of
// eSidekickID. ConvertToSidekickID scans the words instead and does not depend on the order.
const NameSidekickEntry NameSidekickTable[FE_NUM_SIDEKICK_NAMES] = {
    {"nibbet", SK_NIBBET}, {"drubble", SK_DRUBBLE}, {"clango", SK_CLANGOS}, {"snouta", SK_SNOUTA},
};

// Searched by team rather than indexed, so the order of these rows is free. The class found here
// is what picks the entry of CCToStringName.
const TeamClassEntry TeamID2CharacterClassTable[FE_NUM_TEAM_NAMES] = {
    {TEAM_FENNET, FENNET}, {TEAM_HULGAR, HULGAR},   {TEAM_BELMO, BELMO},
    {TEAM_VANTOR, VANTOR}, {TEAM_QUERRA, QUERRA},   {TEAM_SKELVIN, SKELVIN},
    {TEAM_GRUMBO, GRUMBO}, {TEAM_POKKO, POKKO},     {TEAM_DERIVEV, DERIVEV},
};

// Indexed directly by eCharacterClass in GetLOCTeamName, so the entries follow that enum and not
// the team order: Fennet is the first row of NameTeamTable but the second entry here.
const u32 CCToStringName[FE_NUM_CHARACTER_NAMES] = {
    tzStringLowerHash("NAME_SNOUTA"),  tzStringLowerHash("NAME_FENNET"),  tzStringLowerHash("NAME_HULGAR"),
    tzStringLowerHash("NAME_CLANGOS"), tzStringLowerHash("NAME_DRUBBLE"), tzStringLowerHash("NAME_BELMO"),
    tzStringLowerHash("NAME_VANTOR"),  tzStringLowerHash("NAME_QUERRA"),  tzStringLowerHash("NAME_NIBBET"),
    tzStringLowerHash("NAME_SKELVIN"), tzStringLowerHash("NAME_GRUMBO"),  tzStringLowerHash("NAME_POKKO"),
    tzStringLowerHash("NAME_DERIVEV"),
};

// The eight cups stand between the friendly and the tournament, in the order of the first eight
// trophies below but one place later: STAR_CUP is entry 3 here and entry 2 in
// TrophyTypeToStringName.
const u32 ModeToStringName[FE_NUM_MODE_NAMES] = {
    tzStringLowerHash("FRIENDLY"),         tzStringLowerHash("MUSHROOM_CUP"),
    tzStringLowerHash("FLOWER_CUP"),       tzStringLowerHash("STAR_CUP"),
    tzStringLowerHash("GORATH_CUP"),       tzStringLowerHash("SUPER_MUSHROOM_CUP"),
    tzStringLowerHash("SUPER_FLOWER_CUP"), tzStringLowerHash("SUPER_STAR_CUP"),
    tzStringLowerHash("SUPER_GORATH_CUP"), tzStringLowerHash("TOURNAMENT"),
};

const u32 TrophyTypeToStringName[FE_NUM_TROPHY_NAMES] = {
    tzStringLowerHash("MUSHROOM_CUP"),         tzStringLowerHash("FLOWER_CUP"),
    tzStringLowerHash("STAR_CUP"),             tzStringLowerHash("GORATH_CUP"),
    tzStringLowerHash("SUPER_MUSHROOM_CUP"),   tzStringLowerHash("SUPER_FLOWER_CUP"),
    tzStringLowerHash("SUPER_STAR_CUP"),       tzStringLowerHash("SUPER_GORATH_CUP"),
    tzStringLowerHash("TROPHY_VETERAN_CUP"),   tzStringLowerHash("TROPHY_SNIPER_CUP"),
    tzStringLowerHash("TROPHY_STRIKER_CUP"),   tzStringLowerHash("TROPHY_TACTICIAN_CUP"),
    tzStringLowerHash("TROPHY_PARAMEDIC_CUP"),
};

const u32 RankToRankString[FE_NUM_RANK_NAMES] = {
    0x006AF952u, 0x2BCC86A6u, 0x01679D85u, 0x0E3857E2u, 0x006AC65Bu, 0x0156517Au, 0xA6AFB3A7u,
    0x0B6EC463u, 0x00FBAC6Bu, 0x01660DEDu, 0x856B1465u, 0x1C76DFC8u, 0x969F5329u, 0xA08874EEu,
};

namespace {

#if TZ_RELEASE
// The super team's sidekick word.
constexpr const char* kMystSidekickWord = "myst_sidekick";
#endif

// The portrait name patterns, by type.
const char* PortraitPattern(CaptainSidekickFilename::Type type) {
  // Build hands every pattern the same two arguments, the word and then the side letter, so a new
  // pattern must take a %s and a %c in that order. The default covers the plain captain and
  // sidekick portraits.
  switch (type) {
    case CaptainSidekickFilename::TYPE_CAPTAIN_OUTLINE:
    case CaptainSidekickFilename::TYPE_SIDEKICK_OUTLINE: return "fe/loadingscreens/%s_%c_bg";
    case CaptainSidekickFilename::TYPE_CAPTAIN_FLASH: return "fe/loadingscreens/%s_%c_white";
    default: return "fe/loadingscreens/%s_%c";
  }
}

}  // namespace

// ---- id conversions --------------------------------------------------------------

eTeamID ConvertToTeamID(const char* word) {
  if (word == nullptr) return TEAM_INVALID;
  // The comparison ignores case, so "Vantor" and "vantor" both give TEAM_VANTOR, but the whole
  // word has to match.
  for (const NameTeamEntry& row : NameTeamTable)
    if (tzStrICmp(word, row.word) == 0) return row.team;
  return TEAM_INVALID;
}

// Knows the words of NameSidekickTable and no others: "myst_sidekick", which GetSidekickName can
// return in the release program, gives SK_INVALID here.
eSidekickID ConvertToSidekickID(const char* word) {
  if (word == nullptr) return SK_INVALID;
  for (const NameSidekickEntry& row : NameSidekickTable)
    if (tzStrICmp(word, row.word) == 0) return row.sidekick;
  return SK_INVALID;
}

const char* GetTeamName(eTeamID team) {
  // The id is used as a row number below, so it is checked at both ends first. A bad id gives an
  // empty string and not null, which lets Build format the result without a check.
  if (team < 0 || team >= FE_NUM_TEAM_NAMES) {
    OSReport("FE: team %d has no name\n", static_cast<int>(team));
    return "";
  }
  return NameTeamTable[team].word;
}

const char* GetSidekickName(eSidekickID sidekick) {
#if TZ_RELEASE
  // This id has no row in the table, so it is answered before the range check and the lookup.
  if (sidekick == SK_DERIVEV) return kMystSidekickWord;
#endif
  if (sidekick < 0 || sidekick >= FE_NUM_SIDEKICK_NAMES) {
    OSReport("FE: sidekick %d has no name\n", static_cast<int>(sidekick));
    return "";
  }
  return NameSidekickTable[sidekick].word;
}

eCharacterClass ConvertToCharacterClass(eTeamID team) {
  for (const TeamClassEntry& row : TeamID2CharacterClassTable) {
    if (row.team == team) return row.characterClass;
  }
  return CHARACTER_CLASS_INVALID;
}

// In the release program SK_DERIVEV gives the same class as TEAM_DERIVEV, so a class alone does
// not tell whether it came from a captain or a sidekick.
eCharacterClass ConvertToCharacterClass(eSidekickID sidekick) {
  switch (sidekick) {
    case SK_NIBBET: return NIBBET;
    case SK_DRUBBLE: return DRUBBLE;
    case SK_CLANGOS: return CLANGOS;
    case SK_SNOUTA: return SNOUTA;
#if TZ_RELEASE
    case SK_DERIVEV: return DERIVEV;
#endif
    default: return CHARACTER_CLASS_INVALID;
  }
}

u32 GetLOCTeamName(eTeamID team) {
  const eCharacterClass characterClass = ConvertToCharacterClass(team);
  // Must come before the lookup, since the invalid class is no index into CCToStringName. A team
  // without a row gets the placeholder's hash.
  if (characterClass == CHARACTER_CLASS_INVALID) return tzStringLowerHash("NOT_YET_DEFINED");
  return CCToStringName[characterClass];
}

// ---- portrait names --------------------------------------------------------------

void CaptainSidekickFilename::Build(Type type, char* buffer, int size, int index, int right) {
  if (buffer == nullptr || size <= 0) return;
  const bool sidekick = type == TYPE_SIDEKICK || type == TYPE_SIDEKICK_OUTLINE;
  // The type decides whether index is read as a sidekick or a team id. Team 0 with
  // TYPE_CAPTAIN_OUTLINE and right = 1 builds "fe/loadingscreens/fennet_r_bg"; an id out of range
  // leaves the word empty, as in "fe/loadingscreens/_r_bg".
  const char* word =
      sidekick ? GetSidekickName(static_cast<eSidekickID>(index)) : GetTeamName(static_cast<eTeamID>(index));
  // All of the buffer: size - 1 characters and the terminator.
  std::snprintf(buffer, static_cast<size_t>(size), PortraitPattern(type), word, right != 0 ? 'r' : 'l');
}

// ---- menu item highlights ----------------------------------------------------------

namespace {

// Colours the image of that name on the component's active slide.
void ColourImage(TLComponentInstance* component, const char* name) {
  // Looks on the slide active at this moment, so callers switch the component's slide before they
  // colour its images.
  TLImageInstance* image = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(component->GetActiveSlide(), name);
  if (image != nullptr) image->SetAssetColour(MenuHighliteColour);
}

// The single highlight's open and close: the item's slide, then the "high"
// component's slide and the colour of its image.
void SwitchSingle(TLComponentInstance* item, const char* slide) {
  if (item == nullptr) return;
  // The switch comes first because "high" is then searched for on the slide that has just become
  // active.
  item->SetActiveSlide(slide);
  item->Update(0.0f);
  TLComponentInstance* high = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(item->GetActiveSlide(), "high");
  if (high == nullptr) return;
  high->SetActiveSlide(slide);
  high->Update(0.0f);
  ColourImage(high, "may_highlite");
}

// The double highlight's component: a direct child of the item's active slide.
TLComponentInstance* FindDoubleHighlite(TLComponentInstance* item) {
  TLSlide* slide = item->GetActiveSlide();
  // Without an active slide there is no child list to search, and the callers take null as an item
  // without this highlight.
  if (slide == nullptr) return nullptr;
  TLInstance* found = FindItemByHashID(slide->pChildren, tzStringLowerHash("highlite"));
  return found != nullptr ? FEFinderAs<TLComponentInstance>(found) : nullptr;
}

// The highlight's opening sound, unless the release program's one-shot mute
// of the style is set (then cleared).
void PlayOpenSound(bool& mute) {
#if TZ_RELEASE
  // The flag is the caller's own, passed by reference, so one set flag silences one opening and
  // the next is heard again. Each style has its own flag.
  if (mute) {
    mute = false;
    return;
  }
#else
  (void)mute;
#endif
  FEAudio::PlayAnimAudioEvent(tzStringLowerHash("sfx_menu_highlight_open"));
}

}  // namespace

bool SingleHighlite::TEMPDISABLESOUND = false;
bool DoubleHighlite::TEMPDISABLESOUND = false;

void SingleHighlite::OpenItem(TLComponentInstance* item) {
  SwitchSingle(item, SLIDE_IN);
  // Runs even when item is null, since SwitchSingle returns quietly: the sound still plays, or the
  // mute is used up. DoubleHighlite::OpenItem returns before this step instead.
  PlayOpenSound(TEMPDISABLESOUND);
}

void SingleHighlite::CloseItem(TLComponentInstance* item) { SwitchSingle(item, SLIDE_OUT); }

void DoubleHighlite::OpenItem(TLComponentInstance* item) {
  if (item == nullptr) return;
  item->SetActiveSlide(SLIDE_IN);
  TLComponentInstance* highlite = FindDoubleHighlite(item);
  // An item without the highlight component still changes its slide, is updated and plays the
  // sound.
  if (highlite != nullptr) {
    highlite->m_bVisible = 1;
    highlite->SetActiveSlide(SLIDE_IN);
    ColourImage(highlite, "may_highlite");
    ColourImage(highlite, "may_highlite2");
    highlite->Update(0.0f);
  }
  item->Update(0.0f);
  PlayOpenSound(TEMPDISABLESOUND);
}

void DoubleHighlite::CloseItem(TLComponentInstance* item) {
  if (item == nullptr) return;
  item->SetActiveSlide(SLIDE_OUT);
  TLComponentInstance* highlite = FindDoubleHighlite(item);
  if (highlite != nullptr) {
    highlite->m_bVisible = 1;
    highlite->SetActiveSlide(SLIDE_OUT);
    // Closing colours the component as a whole, where opening colours its two images by name. The
    // component gets no update of its own here, only the item does, and no sound plays.
    highlite->SetAssetColour(MenuHighliteColour);
  }
  item->Update(0.0f);
}

// ---- input -----------------------------------------------------------------------

void EnableAutoPressed() {
  if (g_pFEInput == nullptr) return;
  // The reset comes first so that it cannot undo the mapping and repeat settings made after it.
  g_pFEInput->Reset();
  g_pFEInput->EnableAnalogToDPadMapping(FE_ALL_PADS, true);
  const int directions[] = {PAD_DPAD_DOWN, PAD_DPAD_UP, PAD_DPAD_LEFT, PAD_DPAD_RIGHT};
  // All four directions get the same repeat values on every pad, so moving through a menu feels
  // alike each way.
  for (int action : directions) g_pFEInput->SetAutoRepeatParams(FE_ALL_PADS, action, 0.5f, 0.1f);
}

