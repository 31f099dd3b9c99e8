// The heads-up display: clock, scores, names, captain icons and power-ups.
#include "global/src/fe/overlay/hudoverlay.h"

#include <cmath>

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/font/localization.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/matchclock.h"
#include "global/src/ai/team.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"

namespace {

// A plain function around the sound object's Play method, so that g_HUDSoundSink can hold it as a
// pointer.
void PlayWorldSound(Audio::eWorldSFX sound, f32 volume, f32 delay, bool track, f32 pan) {
  Audio::gWorldSFX.Play(sound, volume, delay, track, pan);
}

constexpr f32 HUD_SOUND_VOLUME = 100.0f;
constexpr f32 HUD_SOUND_PAN = 100.0f;
// Delays of the second whistle and of the stop sound after the first whistle at full time;
// UpdateClock queues all three at once.
constexpr f32 HUD_WHISTLE_REPEAT = 0.5f;
constexpr f32 HUD_WHISTLE_STOP = 1.0f;
#if TZ_RELEASE
// The wait before each single step while a displayed score catches up with the real one.
constexpr f32 HUD_SCORE_STEP_SECONDS = 0.5f;
#endif

// The slots' instance names, by slot within the team.
constexpr const char* LEFT_POWER_UP_IMAGE_NAMES[2] = {"left_powerup1", "left_powerup2"};
// Left and right follow the team index: team 0 uses the left names and team 1 the right.
constexpr const char* RIGHT_POWER_UP_IMAGE_NAMES[2] = {"right_powerup1", "right_powerup2"};
constexpr const char* LEFT_FLARE_IMAGE_NAMES[2] = {"left_flare1", "left_flare2"};
constexpr const char* RIGHT_FLARE_IMAGE_NAMES[2] = {"right_flare1", "right_flare2"};
constexpr const char* LEFT_POWER_UP_TEXT_NAMES[2] = {"POWERUP NUMBER LEFT 1", "POWERUP NUMBER LEFT 2"};
constexpr const char* RIGHT_POWER_UP_TEXT_NAMES[2] = {"POWERUP NUMBER RIGHT 1", "POWERUP NUMBER RIGHT 2"};

// The display exists twice, once on each slide. Index 0 is the slid-in copy and 1 the slid-out
// one, and loops over a copy follow this order.
constexpr const char* HUD_SLIDES[2] = {HUD_SLIDE_IN_NAME, HUD_SLIDE_OUT_NAME};
constexpr const char* SCORE_NAMES[2] = {"left_score", "right_score"};
constexpr const char* TEAM_NAME_NAMES[2] = {"LEFT NAME", "RIGHT NAME"};
constexpr const char* CAPTAIN_SYMBOL_NAMES[2] = {"CAPTAIN SYMBOL L", "CAPTAIN SYMBOL R"};
// Fixed instance names by side. SetTeamIcons loads another picture into them, so the name does not
// tell which captain is shown.
constexpr const char* CAPTAIN_ICON_IMAGE_NAMES[2] = {"CAPTAIN_ICONS_VANTOR", "CAPTAIN_ICONS_HG_r"};

// The count display's slides.
constexpr const char* COUNT_SLIDE_ONE = "1";
constexpr const char* COUNT_SLIDE_THREE = "X3";
constexpr const char* COUNT_SLIDE_FIVE = "X5";

// Captain icons by team; Hulgar's faces the other way on the right.
const char* const CAPTAIN_ICON_PICTURES[TEAM_NUM] = {
    "fe/captain_icons/captain_icons_fennet",  "fe/captain_icons/captain_icons_hg",
    "fe/captain_icons/captain_icons_belmo",   "fe/captain_icons/captain_icons_vantor",
    "fe/captain_icons/captain_icons_querra",  "fe/captain_icons/captain_icons_skelvin",
    "fe/captain_icons/captain_icons_grumbo",  "fe/captain_icons/captain_icons_pokko",
    "fe/captain_icons/captain_icons_super",
};
constexpr const char* CAPTAIN_ICON_HULGAR_RIGHT = "fe/captain_icons/captain_icons_hg_r";

// The finder of each kind of instance the HUD looks up.
template <typename T>
struct Finder;
// Each specialisation ties an instance type to its type tag, so FindOnLayer needs only the type.
// The primary template has no body, and a type without a specialisation fails to compile.
template <>
struct Finder<TLImageInstance> : FEFinder<TLImageInstance, TLAT_IMAGE> {};
template <>
struct Finder<TLTextInstance> : FEFinder<TLTextInstance, TLAT_TEXT> {};
template <>
struct Finder<TLComponentInstance> : FEFinder<TLComponentInstance, TLAT_COMPONENT> {};

template <typename T>
T* FindOnLayer(FEPresentation* presentation, const char* slide, const char* name) {
  return Finder<T>::Find(presentation, slide, HUD_LAYER_NAME, name);
}

// The texture resource an image draws: its library image's.
FETextureResource* TextureOfImage(TLImageInstance* image) {
  // A missing image gives a null texture, which DisplayPowerUps then treats like an empty slot.
  if (image == nullptr || image->GetLibRefObject() == nullptr) return nullptr;
  return static_cast<FEImage*>(image->GetLibRefObject())->m_pFeTextureResource;
}

void SetImageTexture(TLImageInstance* image, FETextureResource* texture) {
  if (image == nullptr || image->GetLibRefObject() == nullptr) return;
  // Writes to the library object and not to the instance, so other instances that refer to the
  // same object change with it.
  static_cast<FEImage*>(image->GetLibRefObject())->m_pFeTextureResource = texture;
}

void Show(TLInstance* instance, bool shown) {
  // Lookups may have failed, so null is accepted here and callers need no test of their own.
  if (instance != nullptr) instance->m_bVisible = shown ? 1 : 0;
}

void SetCountSlide(TLComponentInstance* count, const char* slide) {
  if (count != nullptr) count->SetActiveSlide(slide);
}

// The team's power-up slot; empty without a team.
tPowerupSlot SlotOf(int team, int slot) {
  const cTeam* t = g_pTeams[team];
  return t != nullptr ? t->GetPowerUpByIndex(slot) : tPowerupSlot{};
}

// A side without a team scores 0, which keeps the clock and score code free of null tests.
s32 ScoreOf(int team) { return g_pTeams[team] != nullptr ? g_pTeams[team]->m_nScore : 0; }

bool InTutorial() { return GameInfoManager::s_pInstance != nullptr && GameInfoManager::s_pInstance->mIsInScorza101Mode; }

bool InOvertime() { return StatsTracker::s_pInstance != nullptr && StatsTracker::s_pInstance->mIsOvertime; }

const unsigned short* LocString(u32 id) {
  // Falls back to the fixed not-found text, so the callers get a string to format even without a
  // localization table.
  return g_pLocalization != nullptr ? g_pLocalization->GetString(id) : LOC_TABLE_NOT_FOUND;
}

// Copies at most HUD_TEXT_LENGTH - 1 characters and the terminator.
void CopyText(u16* buffer, const BasicString<unsigned short>& text) {
  // A null source or an empty text ends the loop at once and leaves just the terminator.
  int i = 0;
  const unsigned short* source = text.c_str();
  for (; source != nullptr && i < HUD_TEXT_LENGTH - 1 && source[i] != 0; ++i) buffer[i] = source[i];
  buffer[i] = 0;
}

// Seconds below ten are written with a leading zero.
const unsigned short LEADING_ZERO[] = {'0', '{', '0', '}', 0};

// A number in plain decimal digits.
BasicString<unsigned short> Decimal(u32 value) {
  // The largest u32, 4294967295, has ten digits; with the terminator that takes eleven of the
  // twelve places.
  unsigned short digits[12];
  int at = 11;
  digits[at] = 0;
  // Digits are written from the back, as the lowest comes out first: 407 puts 7, 0 and 4 at places
  // 10, 9 and 8. Testing at the end of the loop makes 0 come out as one digit and not as an empty
  // string.
  do {
    digits[--at] = static_cast<unsigned short>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return BasicString<unsigned short>(digits + at);
}

}  // namespace

// The HUD's sounds in UpdateClock all go through this pointer, so replacing it redirects them
// together.
HUDSoundSink g_HUDSoundSink = {&PlayWorldSound};

// ---- life ---------------------------------------------------------------------------------

HUDOverlay::HUDOverlay() : BaseOverlayHandler(POSITION_TOP, GAMESTATE_PAUSED | GAMESTATE_MATCH_PLAY) {}

HUDOverlay::~HUDOverlay() {
  // The overlay owns its image loaders. The reference lets the loop clear the member itself and
  // not a copy of the pointer.
  for (AsyncImage*& image : mAsyncImage) {
    delete image;
    image = nullptr;
  }
}

// ---- creation -------------------------------------------------------------------------------

void HUDOverlay::SceneCreated() {
  FEPresentation* p = m_pFEPresentation;
  // Everything is looked up on both slides, and scores are stored at copy * 2 + team, so the
  // slid-out score of team 1 is at index 3.
  for (int copy = 0; copy < 2; ++copy) {
    m_pTextInstanceClock[copy] = FindOnLayer<TLTextInstance>(p, HUD_SLIDES[copy], "clock");
    for (int team = 0; team < 2; ++team) {
      m_pTextInstanceScore[copy * 2 + team] = FindOnLayer<TLTextInstance>(p, HUD_SLIDES[copy], SCORE_NAMES[team]);
    }
    mSuddenDeath[copy] = FindOnLayer<TLComponentInstance>(p, HUD_SLIDES[copy], "SUDDEN DEATH");
    // Hidden until UpdateClock finds the match in overtime.
    Show(mSuddenDeath[copy], false);
  }
  // Has to be read before UpdateClock first applies the warning colour, since this is the colour
  // it goes back to.
  if (m_pTextInstanceClock[0] != nullptr) mOriginalClockColour = m_pTextInstanceClock[0]->GetColour();

  LoadHUDTextures();
  SetTeamIcons();

  // Team names: the captain's name, the mystery team's own id.
  GameInfoManager* info = GameInfoManager::s_pInstance;
  for (int side = 0; side < 2; ++side) {
    const eTeamID team = info != nullptr ? info->GetTeam(static_cast<short>(side)) : TEAM_INVALID;
    // Stays in place when the team is invalid or no usable table entry is found.
    u32 id = HUD_UNKNOWN_TEAM_NAME_STRING;
    if (team == TEAM_DERIVEV) {
      id = HUD_DERIVEV_NAME_STRING;
    } else {
      // The name is reached in two steps, from team to character class and from class to string
      // id. The class is range-checked because it indexes the second table; an entry that fails is
      // passed over and the search goes on.
      for (const TeamClassEntry& entry : TeamID2CharacterClassTable) {
        if (entry.team == team && entry.characterClass >= 0 && entry.characterClass < FE_NUM_CHARACTER_NAMES) {
          id = CCToStringName[entry.characterClass];
          break;
        }
      }
    }
    for (const char* slide : HUD_SLIDES) {
      if (TLTextInstance* name = FindOnLayer<TLTextInstance>(p, slide, TEAM_NAME_NAMES[side])) {
        name->m_LocStrId = id;
        // The flag goes with the id just set; OR-ing it in keeps other overrides on the text.
        name->m_OverloadFlags |= TL_TEXT_OVERLOAD_LOC_STRING;
      }
    }
  }

  // Update also skips UpdateClock in this mode, so the clocks hidden here are not written to.
  if (InTutorial()) {
    Show(m_pTextInstanceClock[0], false);
    Show(m_pTextInstanceClock[1], false);
  }
  // The display starts slid out, and mIsHUDSlideIn agrees with the slide from the first frame.
  SetSlideOut();
}

void HUDOverlay::LoadHUDTextures() {
  FEPresentation* p = m_pFEPresentation;
  struct Template {
    const char* name;
    FETextureResource* HUDOverlay::*texture;
  };
  // Pairs each template image with the member that receives its texture. A new kind needs an entry
  // here and a case in TextureOf, or its slot will look empty.
  static constexpr Template TEMPLATES[] = {
      {"star", &HUDOverlay::m_pStar},           {"shell_green", &HUDOverlay::m_pShellGreen},
      {"shell_red", &HUDOverlay::m_pShellRed},  {"banana", &HUDOverlay::m_pBanana},
      {"mushroom", &HUDOverlay::m_pMushroom},   {"shell_blue", &HUDOverlay::m_pShellBlue},
      {"shell_spike", &HUDOverlay::m_pShellSpike}, {"blastik", &HUDOverlay::m_pBlastik},
      {"grindel", &HUDOverlay::m_pGrindel},
  };
  for (const Template& t : TEMPLATES) {
    TLImageInstance* image = FindOnLayer<TLImageInstance>(p, HUD_SLIDE_IN_NAME, t.name);
    // The templates only supply textures; hiding them keeps them off the screen while their
    // pictures stay usable.
    Show(image, false);
    this->*t.texture = TextureOfImage(image);
  }

  for (int slot = 0; slot < 2; ++slot) {
    for (int team = 0; team < 2; ++team) {
      // Slots are numbered team * 2 + slot, so the right team's second slot is 3. The slid-out
      // copy of the same slot is HUD_OUT_COPY further on.
      const int index = team * 2 + slot;
      const char* icon = team == 0 ? LEFT_POWER_UP_IMAGE_NAMES[slot] : RIGHT_POWER_UP_IMAGE_NAMES[slot];
      const char* flare = team == 0 ? LEFT_FLARE_IMAGE_NAMES[slot] : RIGHT_FLARE_IMAGE_NAMES[slot];
      const char* count = team == 0 ? LEFT_POWER_UP_TEXT_NAMES[slot] : RIGHT_POWER_UP_TEXT_NAMES[slot];
      // Slid in, each stands inside a component of its own name.
      TLComponentInstance* iconHolder = FindOnLayer<TLComponentInstance>(p, HUD_SLIDE_IN_NAME, icon);
      TLComponentInstance* flareHolder = FindOnLayer<TLComponentInstance>(p, HUD_SLIDE_IN_NAME, flare);
      // Two lookups are needed here, first the component and then the image of the same name on
      // its active slide. A missing component gives null, which the drawing code skips.
      m_pImagePowerUps[index] =
          iconHolder != nullptr ? Finder<TLImageInstance>::Find(iconHolder->GetActiveSlide(), icon) : nullptr;
      m_pImageFlares[index] =
          flareHolder != nullptr ? Finder<TLImageInstance>::Find(flareHolder->GetActiveSlide(), flare) : nullptr;
      // On the slid-out slide the images lie directly on the layer, so one lookup is enough.
      m_pImagePowerUps[index + HUD_OUT_COPY] = FindOnLayer<TLImageInstance>(p, HUD_SLIDE_OUT_NAME, icon);
      m_pImageFlares[index + HUD_OUT_COPY] = FindOnLayer<TLImageInstance>(p, HUD_SLIDE_OUT_NAME, flare);
      // Flares stay hidden until DisplayPowerUps starts one for a newly held item.
      Show(m_pImageFlares[index], false);
      Show(m_pImageFlares[index + HUD_OUT_COPY], false);
#if TZ_RELEASE
      // The component is kept as well as the image, because SwapPowerUps and DisplayNewScore work
      // on the flare's playing time.
      m_pComponentFlares[index] = flareHolder;
#endif
      m_pPowerupTextComponents[index] = FindOnLayer<TLComponentInstance>(p, HUD_SLIDE_IN_NAME, count);
      m_pPowerupTextComponents[index + HUD_OUT_COPY] = FindOnLayer<TLComponentInstance>(p, HUD_SLIDE_OUT_NAME, count);
    }
  }
}

void HUDOverlay::SetTeamIcons() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  for (int side = 0; side < 2; ++side) {
    // The icon is looked up on the slid-in slide only, inside the symbol component of its side.
    TLComponentInstance* symbol =
        FindOnLayer<TLComponentInstance>(m_pFEPresentation, HUD_SLIDE_IN_NAME, CAPTAIN_SYMBOL_NAMES[side]);
    TLImageInstance* icon =
        symbol != nullptr ? Finder<TLImageInstance>::Find(symbol->GetActiveSlide(), CAPTAIN_ICON_IMAGE_NAMES[side])
                          : nullptr;
    // Frees the loader of an earlier call, so the icons can be set again without a leak; deleting
    // null on the first call does nothing.
    delete mAsyncImage[side];
    mAsyncImage[side] = AsyncImageCreate(HUD_CAPTAIN_ICONS_BUNDLE, icon);
    const eTeamID team = info != nullptr ? info->GetTeam(static_cast<short>(side)) : TEAM_INVALID;
    // No load is queued for a team without a picture.
    if (const char* picture = CaptainIconPicture(team, side)) mAsyncImage[side]->QueueLoad(picture, false);
  }
}

const char* HUDOverlay::CaptainIconPicture(s32 team, int side) {
  // Guards the table index below; an invalid team ends here with null.
  if (team < TEAM_FENNET || team >= TEAM_NUM) return nullptr;
  // Side 1 is the right side, and only this one team has a second picture for it.
  return team == TEAM_HULGAR && side == 1 ? CAPTAIN_ICON_HULGAR_RIGHT : CAPTAIN_ICON_PICTURES[team];
}

// ---- slides ------------------------------------------------------------------------------------

void HUDOverlay::SetSlideOut() {
  if (m_pFEPresentation != nullptr) m_pFEPresentation->SetActiveSlide(HUD_SLIDE_OUT_NAME);
  // DisplayPowerUps reads this flag to decide whether a shown item is announced, so it must change
  // together with the slide.
  mIsHUDSlideIn = 0;
}

void HUDOverlay::SetSlideIn() {
  if (m_pFEPresentation != nullptr) m_pFEPresentation->SetActiveSlide(HUD_SLIDE_IN_NAME);
  mIsHUDSlideIn = 1;
}

// ---- every frame ---------------------------------------------------------------------------------

void HUDOverlay::WriteScore(int team) {
  // A negative score is shown as 0, because Decimal takes an unsigned value and would print a huge
  // number.
  CopyText(mScoreBuffer[team], Decimal(static_cast<u32>(mScore[team] < 0 ? 0 : mScore[team])));
  // Both copies are written, so the score is already right when the slides change.
  for (int copy = 0; copy < 2; ++copy) {
    if (TLTextInstance* text = m_pTextInstanceScore[copy * 2 + team]) text->SetString(mScoreBuffer[team]);
  }
}

void HUDOverlay::SetClockColour(const tzColour& colour) {
  for (TLTextInstance* clock : m_pTextInstanceClock) {
    if (clock != nullptr) clock->SetAssetColour(colour);
  }
}

void HUDOverlay::Update(float dt) {
  BaseSceneHandler::Update(dt);
  for (AsyncImage* image : mAsyncImage) {
    // Queued icon pictures make progress only through this call, so it runs each frame even while
    // the display is hidden.
    if (image != nullptr) AsyncImageAdvance(image);
  }
  // This line only hides: when g_hudVisible is set again, something else has to show the display.
  if (!g_hudVisible) SetVisible(false);

#if TZ_RELEASE
  // Scores come from the goal events and count up a step at a time.
  if (mStartScoreAnimation) {
    bool counting = false;
    for (int team = 0; team < 2; ++team) {
      // A side that has reached its target takes no part, while the other may still be counting.
      if (mScore[team] >= mNewScore[team]) continue;
      // The delay runs down in real time and is refilled after each step. Going from 1 to 3, the
      // display reads 2 after half a second and 3 after another half.
      mScoreUpdateDelay[team] -= dt;
      if (mScoreUpdateDelay[team] <= 0.0f) {
        ++mScore[team];
        WriteScore(team);
        mScoreUpdateDelay[team] = HUD_SCORE_STEP_SECONDS;
      }
      if (mScore[team] < mNewScore[team]) counting = true;
    }
    // Falls to false once both sides have reached their targets; DisplayNewScore sets it again.
    mStartScoreAnimation = counting;
  }
#else
  for (int team = 0; team < 2; ++team) {
    const s32 score = ScoreOf(team);
    // The score is taken straight from the team, and the text is rebuilt only when it changes.
    if (score != mScore[team]) {
      mScore[team] = score;
      WriteScore(team);
    }
  }
#endif

  if (!InTutorial()) UpdateClock();
  DisplayPowerUps();
}

void HUDOverlay::UpdateClock() {
  const f32 elapsed = GameClockTime();
  const f32 length = GameClockTunedLength();
  // Goes below zero once the match runs past its length, so the uses below have to allow for
  // negative values.
  const f32 left = length - elapsed;
  const bool overtime = InOvertime();
  // Time played beyond the normal length, held at the limit so the overtime clock stops there.
  const f32 over = std::fmin(elapsed - length, HUD_OVERTIME_LIMIT_SECONDS);
  const f32 shown = overtime ? over : left;
  // Negative time is cut to 0 first, since converting a negative float to an unsigned integer is
  // undefined.
  const u32 whole = shown > 0.0f ? static_cast<u32>(shown) : 0u;
  const u32 minutes = whole / 60;
  const u32 seconds = whole % 60;
  // Tenths appear only in the closing seconds of normal time; overtime counts upwards in minutes
  // and seconds.
  const bool showTenths = minutes == 0 && left < HUD_CLOCK_WARNING_SECONDS && !overtime;
  u32 tenths = 0;
  if (showTenths) {
    // With 7.36 seconds left, seconds is 7 and the remaining 0.36 gives 3.6, shown as 3. Past the
    // end the fraction is negative and the digit stays 0.
    const f32 fraction = 10.0f * (left - static_cast<f32>(seconds));
    tenths = fraction > 0.0f ? static_cast<u32>(fraction) : 0u;
  }
  // The cast cuts towards zero, so 0.9 seconds left and 0.9 seconds over both give 0.
  const s32 leftWhole = static_cast<s32>(left);

  // The flag lets the colour be set once, on entering the warning time or overtime, and not on
  // each frame after that.
  if ((left <= HUD_CLOCK_WARNING_SECONDS || overtime) && mClockColourChanged == 0) {
    mClockColourChanged = 1;
    SetClockColour(HUD_CLOCK_WARNING_COLOUR);
  }
  // Puts the first colour back when the clock reads the full length again, for instance 300 on a
  // 300 second match that is starting over.
  if (!overtime && static_cast<f32>(whole) == length && mClockColourChanged != 0) {
    mClockColourChanged = 0;
    SetClockColour(mOriginalClockColour);
  }
  // Done every frame and before the early return below, so the sign follows the overtime state
  // even when the clock text has not changed.
  Show(mSuddenDeath[0], overtime);
  Show(mSuddenDeath[1], overtime);

#if TZ_RELEASE
  if (overtime && !mOvertimeSFXPlayed) {
    // Latched so the whistle marks the start of overtime and does not sound again on its later
    // frames.
    mOvertimeSFXPlayed = true;
    g_HUDSoundSink.play(Audio::WORLDSFX_HUD_WHISTLE_PLAY_START, HUD_SOUND_VOLUME, 0.0f, true, HUD_SOUND_PAN);
  }
#endif

  // Nothing visible has changed, so the text and the sounds are skipped. The sounds below
  // therefore run only on frames where the display changes.
  if (seconds == mSeconds && minutes == mMinutes && tenths == mTenths && showTenths == mClockInTenths) return;

  if (leftWhole < static_cast<s32>(HUD_CLOCK_TICK_SECONDS) && !overtime && seconds != mSeconds && mTenths == 0 &&
      mSeconds != 0) {
    // The tick falls as a second runs out: going from 4.0 to 3.9, the old tenths are 0 and the
    // seconds change. It compares with the previous display, so mSeconds and mTenths must still
    // hold the old values here.
    g_HUDSoundSink.play(Audio::WORLDSFX_HUD_CLOCK_COUNT, HUD_SOUND_VOLUME, 0.0f, true, HUD_SOUND_PAN);
  }
  mSeconds = seconds;
  mMinutes = minutes;
  // Full time is the step from 0.1 to 0.0, which can only be seen while mTenths is still old; that
  // is why it is stored after this block. With level scores no final whistle sounds.
  if (leftWhole == 0 && mTenths == 1 && tenths == 0 && ScoreOf(0) != ScoreOf(1)) {
    g_HUDSoundSink.play(Audio::WORLDSFX_HUD_WHISTLE_PLAY_START, HUD_SOUND_VOLUME, 0.0f, false, HUD_SOUND_PAN);
    g_HUDSoundSink.play(Audio::WORLDSFX_HUD_WHISTLE_PLAY_START, HUD_SOUND_VOLUME, HUD_WHISTLE_REPEAT, false,
                        HUD_SOUND_PAN);
    g_HUDSoundSink.play(Audio::WORLDSFX_HUD_WHISTLE_PLAY_STOP, HUD_SOUND_VOLUME, HUD_WHISTLE_STOP, false,
                        HUD_SOUND_PAN);
  }
  mTenths = tenths;
  // Kept as part of the comparison above, so a change of format alone also rewrites the text.
  mClockInTenths = showTenths;

  BasicString<unsigned short> text;
  if (showTenths) {
    // With tenths showing, the seconds are not padded, unlike in the minutes format.
    text = Format(BasicString<unsigned short>(LocString(HUD_CLOCK_TENTHS_STRING)), Decimal(seconds), Decimal(tenths));
  } else {
    BasicString<unsigned short> secondsText = Decimal(seconds);
    // The pattern puts a 0 in front, so 7 becomes 07 and the width of the clock stays steady.
    if (seconds < 10) secondsText = Format(BasicString<unsigned short>(LEADING_ZERO), secondsText);
    text = Format(BasicString<unsigned short>(LocString(HUD_CLOCK_MINUTES_STRING)), Decimal(minutes), secondsText);
  }
  CopyText(mClockBuffer, text);
  for (TLTextInstance* clock : m_pTextInstanceClock) {
    // The two clock texts are given the same buffer, so both slides show the same time.
    if (clock != nullptr) clock->SetString(mClockBuffer);
  }
}

FETextureResource* HUDOverlay::TextureOf(s32 type) const {
  switch (type) {
    case POWER_UP_GREEN_SHELL: return m_pShellGreen;
    case POWER_UP_RED_SHELL: return m_pShellRed;
    case POWER_UP_QUILLO_SHELL: return m_pShellSpike;
    case POWER_UP_FREEZE_SHELL: return m_pShellBlue;
    case POWER_UP_BANANA: return m_pBanana;
    case POWER_UP_BLASTIK: return m_pBlastik;
    case POWER_UP_GRINDEL: return m_pGrindel;
    case POWER_UP_MUSHROOM: return m_pMushroom;
    case POWER_UP_STAR: return m_pStar;
    // Covers types without a picture; null is what DisplayPowerUps takes as an empty slot.
    default: return nullptr;
  }
}

// Runs a small state machine for each slot. An empty slot arms mNewPowerUp; an item arriving then
// starts a flare, the flare counts down frame by frame, and at 0 the icon replaces it. In
// mNumFlareCycles -1 means no flare, while 0 is the last frame of a running one.
void HUDOverlay::DisplayPowerUps() {
  for (int team = 0; team < 2; ++team) {
    for (int slot = 0; slot < 2; ++slot) {
      const int index = team * 2 + slot;
      const tPowerupSlot held = SlotOf(team, slot);
      FETextureResource* texture = TextureOf(held.type);
      TLImageInstance* const icons[2] = {m_pImagePowerUps[index], m_pImagePowerUps[index + HUD_OUT_COPY]};
      TLImageInstance* const flares[2] = {m_pImageFlares[index], m_pImageFlares[index + HUD_OUT_COPY]};
      TLComponentInstance* const counts[2] = {m_pPowerupTextComponents[index],
                                              m_pPowerupTextComponents[index + HUD_OUT_COPY]};

      if (texture == nullptr) {
        for (TLImageInstance* icon : icons) Show(icon, false);
        // Arms the slot, so the next item to arrive begins with a flare.
        mNewPowerUp[index] = 1;
        // The item went away while its flare was still running; the flare is stopped, or it would
        // carry on over an empty slot.
        if (mNumFlareCycles[index] >= 0) {
          mNumFlareCycles[index] = -1;
          for (TLImageInstance* flare : flares) Show(flare, false);
        }
        for (TLComponentInstance* count : counts) SetCountSlide(count, COUNT_SLIDE_ONE);
      } else if (mNewPowerUp[index] != 0) {
        if (mNumFlareCycles[index] == -1) {
          for (TLImageInstance* flare : flares) Show(flare, true);
          // The two slots have their own flare lengths, counted in calls and not in seconds.
          mNumFlareCycles[index] = slot == 0 ? HUD_FLARE_FRAMES_SLOT0 : HUD_FLARE_FRAMES_SLOT1;
        } else if (mNumFlareCycles[index] == 0) {
          for (TLImageInstance* icon : icons) Show(icon, true);
          for (TLImageInstance* flare : flares) Show(flare, false);
          // Disarms the slot, so the icon simply stays until the slot has been empty again.
          mNewPowerUp[index] = 0;
          mNumFlareCycles[index] = -1;
          // The event is raised only while the display is slid in, once for each finished flare.
          if (mIsHUDSlideIn != 0) GameEvents::Raise(GE_POWERUP_DISPLAYED);
        } else {
          // Starting from 3, the next three frames bring it to 2, 1 and 0, and the icon appears on
          // the frame after that.
          --mNumFlareCycles[index];
        }
      }

      // Set each frame and outside the states above, so an item replaced by another without an
      // empty frame between changes its picture at once, with no flare.
      for (TLImageInstance* icon : icons) SetImageTexture(icon, texture);
      const char* countSlide = nullptr;
      // A running flare forces the single-item slide, so the number does not appear before the
      // icon does.
      if (mNumFlareCycles[index] >= 0 || held.count == 0 || held.count == 1) {
        countSlide = COUNT_SLIDE_ONE;
      } else if (held.count == 3) {
        countSlide = COUNT_SLIDE_THREE;
      } else if (held.count == 5) {
        countSlide = COUNT_SLIDE_FIVE;
      }
      // Other counts, such as 2 or 4, choose no slide and leave the display as it stands.
      if (countSlide != nullptr) {
        for (TLComponentInstance* count : counts) {
          // Only a change of slide restarts the count display.
          if (count != nullptr && count->GetActiveSlide() != nullptr &&
              count->GetActiveSlide()->m_hashID == tzStringLowerHash(countSlide)) {
            continue;
          }
          SetCountSlide(count, countSlide);
        }
      }
    }
  }
}

// ---- the release program's additions -------------------------------------------------------

#if TZ_RELEASE
void HUDOverlay::SwapPowerUps(int team) {
  // Rejects a bad team before it is used to index the slot arrays.
  if (team < 0 || team > 1) return;
  const int first = team * 2;
  const int second = first + 1;
  // The remaining frames travel with the flare, so each one ends when it would have ended in its
  // old slot.
  const s32 cycles = mNumFlareCycles[first];
  mNumFlareCycles[first] = mNumFlareCycles[second];
  mNumFlareCycles[second] = cycles;
  // The flares change places without restarting.
  TLComponentInstance* a = m_pComponentFlares[first];
  TLComponentInstance* b = m_pComponentFlares[second];
  // Both times are read before either component is touched, since the update of the first would
  // otherwise spoil the value the second needs.
  const f32 timeA = a != nullptr ? a->m_fCurrentTime : 0.0f;
  const f32 timeB = b != nullptr ? b->m_fCurrentTime : 0.0f;
  if (a != nullptr) {
    a->SetActiveSlide("Slide1");
    // Moves the flare to the point the other had reached: with times 0.4 and 0.1, the first goes
    // on from 0.1 and the second from 0.4.
    a->Update(timeB);
  }
  if (b != nullptr) {
    b->SetActiveSlide("Slide1");
    b->Update(timeA);
  }
  for (int index : {first, second}) {
    // A slot shows either its flare or its icon, never both, and the same choice is applied to
    // both slides.
    const bool flaring = mNumFlareCycles[index] != -1;
    for (int copy : {0, HUD_OUT_COPY}) {
      Show(m_pImageFlares[index + copy], flaring);
      Show(m_pImagePowerUps[index + copy], !flaring);
    }
  }
}

void HUDOverlay::ResetScores() {
  for (int team = 0; team < 2; ++team) {
    // Shown and target scores are set together, so Update finds nothing left to count.
    mScore[team] = 0;
    mNewScore[team] = 0;
    WriteScore(team);
  }
  mStartScoreAnimation = false;
}

void HUDOverlay::UpdateScore() {
  // Only notes the target. The display does not move until DisplayNewScore, which must come after
  // this call or it finds no difference.
  for (int team = 0; team < 2; ++team) mNewScore[team] = ScoreOf(team);
}

void HUDOverlay::DisplayNewScore() {
  for (int team = 0; team < 2; ++team) {
    // Only the side whose score is out of date starts counting and has its flares restarted.
    if (mNewScore[team] == mScore[team]) continue;
    // The full delay is loaded first, so the old score stays for half a second before its first
    // step.
    mScoreUpdateDelay[team] = HUD_SCORE_STEP_SECONDS;
    mStartScoreAnimation = true;
    for (int slot = 0; slot < 2; ++slot) {
      const int index = team * 2 + slot;
      if (mNumFlareCycles[index] == -1) continue;
      // Restarts a flare that is already running. The frame count and the component's slide are
      // reset together to keep the countdown and the animation in step, and both slots get the
      // first slot's length here.
      mNumFlareCycles[index] = HUD_FLARE_FRAMES_SLOT0;
      if (m_pComponentFlares[index] != nullptr) m_pComponentFlares[index]->SetActiveSlide("Slide1");
    }
  }
}
#endif
