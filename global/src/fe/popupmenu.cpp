// The pop-up menu: its catalogue, its texts, its layout and its input.
#include "global/src/fe/popupmenu.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/font/tzfont.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/scenehandlers.h"
#include "sdk/os/os.h"

namespace {

// The raw A button.
constexpr int kPopupButtonA = 0x100;

// The index here is the option's place on screen from the top; it is the same index used for
// mPopup.pOptionLabels, mOptionRows and callBacks, so the four must stay in step.
const char* const kPopupOptionNames[POPUP_MAX_OPTIONS] = {"Option1", "Option2", "Option3", "Option4"};
constexpr const char* kPopupSlide = "Slide1";
constexpr const char* kPopupLayer = "Layer";
constexpr const char* kPopupMessage = "Message";
#if TZ_RELEASE
// The name has to match the instance in the scene that this build loads. If FindHighlight returns
// null, SetPositions gives up before the layout and mMenuDisplayed stays false.
constexpr const char* kPopupHighlight = "highlite";
#else
constexpr const char* kPopupHighlight = "Highlight";
#endif

// Round numbers of the knockout rounds.
constexpr s32 kRoundQuarterFinal = -4;
constexpr s32 kRoundSemiFinal = -3;
constexpr s32 kRoundFinal = -2;
constexpr s32 kRoundFinalReplay = -1;
// Highest index RoundNameId reads from RankToRankString, so ranks run from 0 to 7.
constexpr s32 kRoundLastRank = 7;

// The mode name of the tournament.
constexpr int kTournamentModeName = 9;

using WString = BasicString<unsigned short>;

// The caller owns the returned string. BuildTexts hands it to mPopup, whose strings the destructor
// deletes. Without a localization table the text is LOC_TABLE_NOT_FOUND, so the result is never
// null.
WString* NewText(u32 id) {
  const unsigned short* text = g_pLocalization != nullptr ? g_pLocalization->GetString(id) : LOC_TABLE_NOT_FOUND;
  return new WString(text);
}

// The same lookup as NewText but returned by value, for strings that are only arguments to Format
// and need no owner.
WString LocText(u32 id) {
  return WString(g_pLocalization != nullptr ? g_pLocalization->GetString(id) : LOC_TABLE_NOT_FOUND);
}

// The current game mode's name string.
u32 CurrentModeName() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  const int mode = info != nullptr ? static_cast<int>(info->mCurrentMode) : 0;
  // A mode outside the table, or a missing GameInfoManager, falls back to the first name, so the
  // index stays within ModeToStringName.
  return (mode >= 0 && mode < FE_NUM_MODE_NAMES) ? ModeToStringName[mode] : ModeToStringName[0];
}

// The options sub-menu being left, as its name string (0: none).
u32 RevertedMenuName() {
  // The game scene manager decides alone when it exists: an absent options scene gives 0 here
  // without a look at the overlays. The pause overlays are asked only when there is no game scene
  // manager.
  if (GameSceneManager::s_pInstance != nullptr) {
    BaseSceneHandler* h = GameSceneManager::s_pInstance->GetScene(SCENE_OPTIONS);
    if (h == nullptr) return 0;
    switch (static_cast<OptionsScene*>(h)->m_curMenuState) {
      case OptionsScene::MS_AUDIO: return tzStringLowerHash("AUDIO_OPTIONS");
      case OptionsScene::MS_VISUAL: return tzStringLowerHash("VISUAL_OPTIONS");
      case OptionsScene::MS_GAMEPLAY: return tzStringLowerHash("GAMEPLAY_OPTIONS");
      case OptionsScene::MS_CHEATS: return tzStringLowerHash("CHEATS");
      default: return 0;
    }
  }
  OverlayManager* overlays = OverlayManager::s_pInstance;
  // In the pause menus just the audio and visual pages have a name here; with neither on the stack
  // the result is 0 and the message is formatted with an empty string.
  if (overlays == nullptr) return 0;
  if (overlays->IsOnStack(IGSCENE_PAUSE_AUDIO)) return tzStringLowerHash("AUDIO_OPTIONS");
  if (overlays->IsOnStack(IGSCENE_PAUSE_VISUAL)) return tzStringLowerHash("VISUAL_OPTIONS");
  return 0;
}

// Height is the row count times the font's line height, so 3 rows of a font 20 high give 60. A
// missing font or a row count of 0 gives 0, which SetPositions takes to mean that the message
// cannot be laid out yet. The row count is written to rows even when the font is missing.
f32 TextHeight(TLTextInstance* text, u16* rows = nullptr) {
  const auto* lib = static_cast<const FEText*>(text->m_pLibRefObject);
  const tzFont* font = nullptr;
  if (lib != nullptr && lib->m_pFeFontResource != nullptr) font = lib->m_pFeFontResource->m_pFontReference;
  if (rows != nullptr) *rows = text->m_DrawInfo.RowCount;
  if (font == nullptr) return 0.0f;
  return static_cast<f32>(text->m_DrawInfo.RowCount) * static_cast<f32>(font->GetMetrics().Height);
}

// Replaces the alpha alone and keeps the red, green and blue the instance already has, so hiding
// and showing a text does not lose its colour.
void SetAlpha(TLInstance* inst, u8 alpha) {
  tzColour colour = inst->GetColour();
  colour.c[TZ_COLOUR_ALPHA] = alpha;
  inst->SetAssetColour(colour);
}

}  // namespace

// ---- the catalogue -------------------------------------------------------------------------------

#if !TZ_RELEASE
#define POPUP_ROW(message, o1, o2, o3, sound) {message, {o1, o2, o3, 0}}
// Expands to nothing, and the release form carries its own trailing comma, so in this build the
// row vanishes completely. That matches the enum, which has no POPUP_NO_FORFEIT here.
#define POPUP_REFUSED_ROW(sound)
#else
// The fourth option is fixed at 0, so a catalogue row offers at most three options although the
// arrays hold four. The sound argument is pasted onto POPUP_SOUND_ and must be the tail of an
// ePopupSound name.
#define POPUP_ROW(message, o1, o2, o3, sound) {message, {o1, o2, o3, 0}, POPUP_SOUND_##sound, false}
#define POPUP_REFUSED_ROW(sound) {0, {0, 0, 0, 0}, POPUP_SOUND_##sound, true},
#endif

// Rows are found by position, so their order must follow ePopupMenu in both builds, and a row
// added under a build condition needs its enum value under the same one. A forgotten row is not a
// compile error: the later rows move up and the last is filled with zeros. The option order also
// fixes the callbacks: with POPUP_NO first, cb1 answers No and cb2 answers Yes, and No is
// highlighted at the start because mHighlightedOption begins at 0.
const PopupEntry PopupEntries[NUM_POPUP_MENUS] = {
#if !TZ_RELEASE
    POPUP_ROW(0xD0A8D1A1u, POPUP_YES, POPUP_NO, 0, QUESTION),   // POPUP_NEXT_MATCH
#endif
    POPUP_ROW(0x53FF99B4u, POPUP_NO, POPUP_YES, 0, QUESTION),       // POPUP_END_CUP
    POPUP_ROW(0xC5DF4FD6u, POPUP_OK, 0, 0, DENY),                    // POPUP_FLOWER_CUP_LOCKED
    POPUP_ROW(0x9FEC7DA1u, POPUP_OK, 0, 0, DENY),                    // POPUP_STAR_CUP_LOCKED
    POPUP_ROW(0xB49B9A79u, POPUP_OK, 0, 0, DENY),                    // POPUP_GORATH_CUP_LOCKED
    POPUP_ROW(0xAF3B0976u, POPUP_OK, 0, 0, DENY),                    // POPUP_SUPER_CUPS_LOCKED
    POPUP_ROW(0x8C8DB4C5u, POPUP_NO, POPUP_YES, 0, QUESTION),       // POPUP_INGAME_FORFEIT_MATCH
    POPUP_ROW(0xE3096A19u, POPUP_NO, POPUP_YES, 0, QUESTION),       // POPUP_INGAME_QUIT_MATCH
    POPUP_ROW(0xAF2EF7BBu, POPUP_NO, POPUP_YES, 0, QUESTION),       // POPUP_INGAME_QUIT_SCORZA_101
    POPUP_ROW(0x83AEBE4Au, POPUP_OK, 0, 0, DENY),                    // POPUP_NO_SIDES_CHOSEN
    POPUP_ROW(0xBFAB9C0Bu, POPUP_OK, 0, 0, DENY),                    // POPUP_NO_HUMAN_TOURNAMENT
    POPUP_ROW(0xE04E2367u, 0x93F834CCu, 0x93F834CDu, 0x93F834CEu, QUESTION),   // POPUP_START_NEW_CUP
    POPUP_ROW(0xE04E2367u, 0xE4FA843Cu, 0xE4FA843Du, 0xE4FA843Eu, QUESTION),   // POPUP_START_NEW_TOURNAMENT
    POPUP_ROW(0x01D6E088u, POPUP_OK, 0, 0, DENY),                    // POPUP_FILLALLSLOTS
    POPUP_ROW(0x7401B743u, POPUP_YES, POPUP_NO, 0, QUESTION),       // POPUP_REVERT_OPTION_CHANGES
    POPUP_ROW(0x00768290u, POPUP_NO, POPUP_YES, 0, QUESTION),       // POPUP_TOURNEY_OVER
    // POPUP_NO_FORFEIT
    POPUP_REFUSED_ROW(DENY)
#if TZ_RELEASE
    POPUP_ROW(tzStringLowerHash("POPUP_REALLY_OVERWRITE"), POPUP_NO, POPUP_YES, 0, QUESTION),   // POPUP_REALLY_OVERWRITE
#endif
#if TZ_RELEASE
    POPUP_ROW(tzStringLowerHash("POPUP_APPLYING_AUDIO"), 0, 0, 0, NORMAL),   // POPUP_APPLYING_AUDIO
#endif
    POPUP_ROW(0x657FEF59u, POPUP_RETRY, POPUP_CONTINUEWITHOUTSAVING, 0, DENY),             // POPUP_NO_MEMCARD
#if TZ_RELEASE
    // The release program also offers to go on without saving.
    POPUP_ROW(0x3BB17094u, POPUP_RETRY, POPUP_CONTINUEWITHOUTSAVING, 0xEEE94B74u, DENY),   // POPUP_MEMCARD_CORRUPTED
#else
    POPUP_ROW(0x3BB17094u, POPUP_RETRY, 0xEEE94B74u, 0, DENY),                             // POPUP_MEMCARD_CORRUPTED
#endif
    POPUP_ROW(0x3BB17094u, POPUP_RETRY, POPUP_CONTINUEWITHOUTSAVING, 0xEEE94B74u, DENY),   // POPUP_MEMCARD_WRONGFORMAT
    POPUP_ROW(0xE7B97A1Bu, POPUP_RETRY, POPUP_CONTINUEWITHOUTSAVING, 0x5474CFE5u, DENY),   // POPUP_FILE_CORRUPTED
    POPUP_ROW(0xF5D2425Fu, POPUP_RETRY, POPUP_CONTINUEWITHOUTSAVING, 0, DENY),             // POPUP_MEMCARD_DAMAGED
    POPUP_ROW(0x70C310A0u, POPUP_RETRY, POPUP_CONTINUEWITHOUTSAVING, 0, DENY),             // POPUP_WRONG_DEVICE
    POPUP_ROW(0x1ED2AA65u, POPUP_RETRY, POPUP_CONTINUEWITHOUTSAVING, 0, DENY),             // POPUP_NOT_ENOUGH_SPACE
    POPUP_ROW(0x1ED2AA65u, POPUP_RETRY, POPUP_CONTINUEWITHOUTSAVING, 0xF6E79F0Eu, DENY),   // ..._CANMANAGE
    POPUP_ROW(0x702AE111u, POPUP_YES, POPUP_CONTINUEWITHOUTSAVING, 0, QUESTION),           // POPUP_ABOUTTOSAVE
    POPUP_ROW(0xE9210639u, POPUP_RETRY, POPUP_CONTINUEWITHOUTSAVING, 0, DENY),             // POPUP_NOTSAMECARD
#if !TZ_RELEASE
    POPUP_ROW(0x52631A3Du, POPUP_RETRY, POPUP_CONTINUEWITHOUTSAVING, 0, DENY),             // POPUP_CARDTIMEOUT
#endif
    POPUP_ROW(0xE151C8EEu, 0xF7B71D79u, POPUP_CONTINUEWITHOUTSAVING, 0, QUESTION),   // ..._ASK_SAVE_OVERWRITE
    POPUP_ROW(0x66620884u, 0x104AFE8Au, POPUP_CONTINUEWITHOUTSAVING, 0, QUESTION),   // ..._ASK_LOAD_OVERWRITE
    POPUP_ROW(0x533A9343u, POPUP_YES, POPUP_CONTINUEWITHOUTSAVING, 0, QUESTION),     // ..._ASK_SAVE_NO_FILE
#if TZ_RELEASE
    POPUP_ROW(tzStringLowerHash("POPUP_MEMCARD_CONFIRM_FORMAT"), POPUP_CONTINUEWITHOUTSAVING, 0xEEE94B74u, 0,
              QUESTION),   // POPUP_MEMCARD_CONFIRM_FORMAT
#endif
    POPUP_ROW(0x3A310CB4u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_FLOWER_CUP
    POPUP_ROW(0x2480233Fu, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_STAR_CUP
    POPUP_ROW(0x8B820AD7u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_GORATH_CUP
    POPUP_ROW(0x96B3F7E7u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_SUPER_CUPS
    POPUP_ROW(0x1D38741Bu, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_CUSTOM_POWERUPS
    POPUP_ROW(0xD2D06999u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_RUVVA_STADIUM
    POPUP_ROW(0xB567B415u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_POKKO_STADIUM
    POPUP_ROW(0xACBF4236u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_FORBIDDEN_STADIUM
    POPUP_ROW(0x96BCB7B8u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_SUPER_STADIUM
    POPUP_ROW(0xB1857565u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_LEGEND_DIFFICULTY
    POPUP_ROW(0x96BD0453u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_SUPER_TEAM
    POPUP_ROW(0x364A97B2u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_CHEAT_GOALIE
    POPUP_ROW(0x8A4F1917u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_CHEAT_INFINITE
    POPUP_ROW(0xEBDC519Eu, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_CHEAT_TILT
    POPUP_ROW(0x281B81D4u, POPUP_OK, 0, 0, UNLOCKED),   // POPUP_UNLOCKED_ALL_STS
};

#undef POPUP_ROW
#undef POPUP_REFUSED_ROW

// ---- the layout's arithmetic ---------------------------------------------------------------------

f32 PopupLayout::OptionYs(f32 messageY, f32 messageHeight, const f32* optionHeights, int count, f32 first, f32 other,
                          f32* optionYs) {
  // Positions are centres and y grows upwards, so each step down subtracts half of both neighbours
  // and the gap. With the message at 100 and 40 high, two options 20 high, first 75 and other
  // 12.5, the options land at 100 - 20 - 10 - 75 = -5 and -5 - 10 - 10 - 12.5 = -37.5, and the
  // total is 40 + 95 + 32.5 = 167.5.
  f32 total = messageHeight;
  for (int i = 0; i < count; ++i) {
    const f32 ho = optionHeights[i];
    total += ho;
    if (i == 0) {
      total += first;
      optionYs[i] = (messageY - messageHeight / 2.0f) - ho / 2.0f - first;
    } else {
      // Needs the entry before it, so the options must be worked out in ascending order.
      total += other;
      optionYs[i] = optionYs[i - 1] - optionHeights[i - 1] / 2.0f - ho / 2.0f - other;
    }
  }
  return total;
}

// ---- the pop-up ------------------------------------------------------------------------------------

FEPopupMenu::FEPopupMenu() {
  if (g_pFEInput == nullptr) return;
  g_pFEInput->PushExclusiveInputLock(this, POPUP_INPUT_LOCK_TAG);
  // Records whether the push really gave this pop-up the lock, so that ReleaseInputLock does not
  // pop a lock it never held.
  mHoldsInputLock = g_pFEInput->HasInputLock(this);
}

// Both Refuse and the destructor come through here; clearing the flag makes the second call do
// nothing, so the lock is popped once.
void FEPopupMenu::ReleaseInputLock() {
  if (!mHoldsInputLock || g_pFEInput == nullptr) return;
  g_pFEInput->PopExclusiveInputLock(this);
  mHoldsInputLock = false;
}

void FEPopupMenu::Refuse(ePopupMenu type, const char* why) {
  OSReport("FEPopupMenu: kind %d %s; refused, and the pop-up is closed\n", static_cast<int>(type), why);
  // A pop-up that is never created never reads the accept that would pop it:
  // left standing, its lock would keep every scene below it from input.
  if (g_pFEInput == nullptr || g_pFEInput->HasInputLock(this)) ReleaseInputLock();
  // A pop while the push is still queued would take the scene below: the
  // pop waits until the pop-up's scene is in.
  mClosePending = true;
  // With the scene already in, the pop happens now; otherwise SceneCreated sees mClosePending and
  // does it.
  if (m_pFEScene != nullptr) CloseRefused();
}

void FEPopupMenu::CloseRefused() {
  // Cleared before the pop, because no member is touched once Pop has been called.
  mClosePending = false;
  BaseGameSceneManager* managers[] = {GameSceneManager::s_pInstance, OverlayManager::s_pInstance};
  for (BaseGameSceneManager* manager : managers) {
    // Pop removes whatever is on top, so it is called only on the manager whose top handler is
    // this pop-up; otherwise another scene would be taken off.
    if (manager != nullptr && manager->GetTopHandler() == this) {
      manager->Pop();
      return;
    }
  }
}

// The order matters: the strings and the input lock go first and the callback comes last, so a
// callback that opens another scene or pop-up runs after this one has given the input back.
FEPopupMenu::~FEPopupMenu() {
  delete mPopup.pMessage;
  for (BasicString<unsigned short>*& label : mPopup.pOptionLabels) {
    delete label;
    label = nullptr;
  }
  mPopup.pMessage = nullptr;
  ReleaseInputLock();
  PlaySound("sfx_popup_dismiss");
  // mRunCallBack is set by an accept in Update and nowhere else, so a refused pop-up, or one
  // removed by other code, closes without running a callback. A kind with no options keeps index
  // 0, so accepting it runs cb1.
  if (mRunCallBack && mHighlightedOption >= 0 && mHighlightedOption < POPUP_MAX_OPTIONS) {
    const Callback chosen = callBacks[mHighlightedOption];
    if (!chosen.IsEmpty()) chosen();
  }
}

// The shorter forms fill the missing places with Nothing and end in the five-argument form, where
// the checks and the work are done.
void FEPopupMenu::Create(ePopupMenu type) { Create(type, &Nothing, &Nothing, &Nothing, &Nothing); }
void FEPopupMenu::Create(ePopupMenu type, const Callback& cb1) { Create(type, cb1, &Nothing, &Nothing, &Nothing); }
void FEPopupMenu::Create(ePopupMenu type, const Callback& cb1, const Callback& cb2) {
  Create(type, cb1, cb2, &Nothing, &Nothing);
}
void FEPopupMenu::Create(ePopupMenu type, const Callback& cb1, const Callback& cb2, const Callback& cb3) {
  Create(type, cb1, cb2, cb3, &Nothing);
}

void FEPopupMenu::Create(ePopupMenu type, const Callback& cb1, const Callback& cb2, const Callback& cb3,
                         const Callback& cb4) {
  // Building the texts again would overwrite the owned pointers in mPopup and leak the first set
  // of strings.
  if (mMenuCreated) return;
  // This has to come before any use of PopupEntries, since type is the index into it.
  // INVALID_TYPE, which is -1, is caught here too.
  if (type < 0 || type >= NUM_POPUP_MENUS) {
    Refuse(type, "is not in the catalogue");
    return;
  }
#if TZ_RELEASE
  if (PopupEntries[type].refused) {
    Refuse(type, "has no strings yet");
    return;
  }
#endif
  // SceneCreated reads the strings and mType, so Create has to run before it; this is why the
  // header asks for the call in the same frame as the push.
  BuildTexts(type);
  callBacks[0] = cb1;
  callBacks[1] = cb2;
  callBacks[2] = cb3;
  callBacks[3] = cb4;
  // Opens the gate in Update. A refused kind never gets here, so its Update returns at once and
  // handles no layout or input.
  mMenuCreated = true;
  mType = type;
}

// Both -2 and -1 read as the final, the second being its replay. 0 to 7 pick a rank, and anything
// else, such as 8 or -5, falls back to the first rank.
u32 FEPopupMenu::RoundNameId(s32 round) {
  if (round == kRoundQuarterFinal) return tzStringLowerHash("QUARTER_FINAL");
  if (round == kRoundSemiFinal) return tzStringLowerHash("SEMI_FINAL");
  if (round == kRoundFinal || round == kRoundFinalReplay) return tzStringLowerHash("FINAL");
  if (round >= 0 && round <= kRoundLastRank) return RankToRankString[round];
  return RankToRankString[0];
}

BasicString<unsigned short> FEPopupMenu::BlockCountText(s32 blocks) {
  char digits[16];
  tzSNPrintf(digits, sizeof digits, "%d", static_cast<int>(blocks));
  // Zero-filled and one longer than the digit limit, so the text is terminated even when all three
  // places are used. 57 gives "57", while 1234 is cut after its first three digits to "123".
  unsigned short wide[POPUP_BLOCK_DIGITS + 1] = {};
  for (int i = 0; i < POPUP_BLOCK_DIGITS && digits[i] != 0; ++i) wide[i] = static_cast<unsigned char>(digits[i]);
  return BasicString<unsigned short>(wide);
}

// Fills mPopup with strings it owns. Create calls this once, after checking the type, so the row
// index is valid and the pointers start out null.
void FEPopupMenu::BuildTexts(ePopupMenu type) {
  const PopupEntry& row = PopupEntries[type];
  // Skips the zero ids and packs the rest to the front. A label's index is the callback's index,
  // so zeros in a row must come after its real options; one in the middle would shift the later
  // labels away from their callbacks.
  auto plainOptions = [&]() {
    int n = 0;
    for (int i = 0; i < POPUP_MAX_OPTIONS; ++i) {
      if (row.options[i] == 0) continue;
      mPopup.pOptionLabels[n++] = NewText(row.options[i]);
    }
    mPopup.numOptions = n;
  };

  switch (type) {
    case POPUP_END_CUP: {
      // The arguments to Format must fit the placeholders in the localized string, so a change to
      // either has to be made in both.
      mPopup.pMessage = new WString(Format(LocText(row.message), LocText(CurrentModeName())));
      plainOptions();
      break;
    }
    case POPUP_START_NEW_CUP:
    case POPUP_START_NEW_TOURNAMENT: {
      // The two kinds share their layout but not their first option: the cup's also names the team
      // and the round, while the tournament's takes just the mode name.
      const bool cup = type == POPUP_START_NEW_CUP;
      const WString mode = LocText(cup ? CurrentModeName() : ModeToStringName[kTournamentModeName]);
      mPopup.pMessage = new WString(Format(LocText(row.message), mode));
      GameInfoManager* info = GameInfoManager::s_pInstance;
      if (cup) {
        // Without a GameInfoManager the label is still built, from TEAM_INVALID and round 0, which
        // RoundNameId turns into the first rank.
        const eTeamID team = info != nullptr ? info->GetUserSelectedCupTeam() : TEAM_INVALID;
        const s32 round = info != nullptr ? info->GetCurrentRoundNumber() : 0;
        mPopup.pOptionLabels[0] =
            new WString(Format(LocText(row.options[0]), mode, LocText(GetLOCTeamName(team)), LocText(RoundNameId(round))));
      } else {
        mPopup.pOptionLabels[0] = new WString(Format(LocText(row.options[0]), mode));
      }
      mPopup.pOptionLabels[1] = new WString(Format(LocText(row.options[1]), mode));
      mPopup.pOptionLabels[2] = NewText(row.options[2]);
      // Set by hand because these labels do not go through plainOptions; both catalogue rows have
      // exactly three options.
      mPopup.numOptions = 3;
      break;
    }
    case POPUP_REVERT_OPTION_CHANGES: {
      const u32 name = RevertedMenuName();
      static const unsigned short kNoName[1] = {0};
      // 0 means no sub-menu was found, so an empty string is formatted in instead of looking up id
      // 0.
      const WString arg = name != 0 ? LocText(name) : WString(kNoName);
      mPopup.pMessage = new WString(Format(LocText(row.message), arg));
      plainOptions();
      break;
    }
    case POPUP_NO_MEMCARD:
    case POPUP_NOT_ENOUGH_SPACE:
    case POPUP_NOT_ENOUGH_SPACE_CANMANAGE:
    case POPUP_ABOUTTOSAVE: {
      // These four messages are formatted with the save size in blocks. The other memory-card
      // kinds take the default path, where the text is used unformatted.
      mPopup.pMessage = new WString(Format(LocText(row.message), BlockCountText(SaveLoad::GetSaveBlockSize(0))));
      plainOptions();
      break;
    }
    default:
      // A row without a message leaves pMessage null, which SceneCreated and the destructor both
      // accept.
      if (row.message != 0) mPopup.pMessage = NewText(row.message);
      plainOptions();
      break;
  }
}

TLTextInstance* FEPopupMenu::FindMessage() const {
  // Searched by name on each call and not cached, so no instance pointer is kept between frames.
  // The callers check for null.
  return FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation, kPopupSlide, kPopupLayer, kPopupMessage);
}

TLTextInstance* FEPopupMenu::FindOption(int i) const {
  return FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation, kPopupSlide, kPopupLayer,
                                                   kPopupOptionNames[i]);
}

TLInstance* FEPopupMenu::FindHighlight() const {
  return FEFinder<TLInstance, TLAT_IMAGE>::Find(m_pFEPresentation, kPopupSlide, kPopupLayer, kPopupHighlight);
}

void FEPopupMenu::PlaySound(const char* name) const { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

void FEPopupMenu::SceneCreated() {
  // Handles a Create refused while the push was still queued. No texts were built, so the scene is
  // popped without filling it or playing an opening sound.
  if (mClosePending) {
    CloseRefused();
    return;
  }
  TLTextInstance* message = FindMessage();
  // The characters belong to mPopup and stay valid until the destructor deletes them.
  if (message != nullptr) message->SetString(mPopup.pMessage != nullptr ? mPopup.pMessage->c_str() : nullptr);
  for (int i = 0; i < POPUP_MAX_OPTIONS; ++i) {
    TLTextInstance* option = FindOption(i);
    if (option == nullptr) continue;
    if (i < mPopup.numOptions) {
      option->SetString(mPopup.pOptionLabels[i] != nullptr ? mPopup.pOptionLabels[i]->c_str() : nullptr);
    } else {
      // The scene has four option texts to fill; those beyond numOptions are hidden so that their
      // placeholder text does not show.
      option->m_bVisible = 0;
    }
  }
#if TZ_RELEASE
  // Indexed by ePopupSound, so the order must follow that enum.
  static const char* const kOpenSounds[] = {"sfx_popup_open_normal", "sfx_popup_open_question",
                                            "sfx_popup_open_deny", "sfx_popup_open_unlocked"};
  // mType is still INVALID_TYPE if Create was not called, and the normal sound is used instead of
  // indexing with -1.
  const ePopupSound sound = (mType >= 0 && mType < NUM_POPUP_MENUS) ? PopupEntries[mType].sound : POPUP_SOUND_NORMAL;
  PlaySound(kOpenSounds[sound]);
#else
  PlaySound("sfx_popup_open_normal");
#endif
}

// Moves the message and the options by one shared distance, so their spacing is kept. With a total
// of 167.5 and a top at 120 the shift is 83.75 - 120 = -36.25, which leaves the block between
// 83.75 and -83.75. The highlight is not moved here, as HighlightOption places it afterwards.
void FEPopupMenu::CentrePopup(float totalHeight, float top) {
  const f32 d = PopupLayout::CentreOffset(totalHeight, top);
  auto shift = [d](TLInstance* inst) {
    if (inst == nullptr) return;
    const feVector3& p = inst->GetPosition();
    inst->SetAssetPosition(p.x, p.y + d, p.z);
  };
  shift(FindMessage());
  for (int i = 0; i < mPopup.numOptions; ++i) shift(FindOption(i));
}

void FEPopupMenu::HighlightOption(int i) {
  TLInstance* highlight = FindHighlight();
  TLTextInstance* option = FindOption(i);
  if (option == nullptr) return;
  if (highlight != nullptr) {
    const feVector3& h = highlight->GetPosition();
    highlight->SetAssetPosition(h.x, option->GetPosition().y, h.z);
    // Scaled from the stored base size and not from the current scale, so moves do not add up. A
    // base height of 1.0 gives 2.0 on a two-row option and 1.0 again on the next single-row one.
    highlight->SetAssetScale(mHighlightSize.x, mHighlightSize.y * static_cast<f32>(mOptionRows[i]), mHighlightSize.z);
  }
  // Remembers one colour, that of the option now highlighted. The previous option must get its
  // colour back before this line runs, and highlighting the same option twice without that would
  // store black as its colour.
  mOptionColour = option->GetColour();
  option->SetAssetColour(OPTION_BLACK);
}

void FEPopupMenu::SetPositions() {
  TLInstance* highlight = FindHighlight();
  TLTextInstance* message = FindMessage();
  // mMenuDisplayed stays false on this return and on the one below, so Update tries again next
  // frame.
  if (highlight == nullptr || message == nullptr) return;
  const feVector3 at = message->GetPosition();
  const f32 hm = TextHeight(message);
  // The message has no measurable height yet. Everything is hidden meanwhile, so the player does
  // not see the texts at their unarranged positions.
  if (hm == 0.0f) {
    highlight->m_bVisible = 0;
    SetAlpha(message, 0);
    for (int i = 0; i < mPopup.numOptions; ++i) {
      if (TLTextInstance* option = FindOption(i)) SetAlpha(option, 0);
    }
    return;
  }

  // Undoes the zero alpha that an earlier attempt may have left; the options get the same in the
  // loop below.
  SetAlpha(message, 255);
  const f32 first = Config::Global().Get<float>(POPUP_FIRST_SPACING_KEY, POPUP_FIRST_SPACING_DEFAULT);
  const f32 other = Config::Global().Get<float>(POPUP_OTHER_SPACING_KEY, POPUP_OTHER_SPACING_DEFAULT);

  f32 heights[POPUP_MAX_OPTIONS] = {};
  f32 ys[POPUP_MAX_OPTIONS] = {};
  TLTextInstance* options[POPUP_MAX_OPTIONS] = {};
  for (int i = 0; i < mPopup.numOptions; ++i) {
    options[i] = FindOption(i);
    // A missing option keeps height 0 but still counts in OptionYs, so its gap remains and the
    // indices of the others do not change.
    if (options[i] == nullptr) continue;
    SetAlpha(options[i], 255);
    heights[i] = TextHeight(options[i], &mOptionRows[i]);
  }
  // The heights are all measured before anything is moved, because each y depends on the entries
  // above it and the centring needs the total.
  const f32 total = PopupLayout::OptionYs(at.y, hm, heights, mPopup.numOptions, first, other, ys);
  for (int i = 0; i < mPopup.numOptions; ++i) {
    if (options[i] == nullptr) continue;
    const feVector3& p = options[i]->GetPosition();
    options[i]->SetAssetPosition(p.x, ys[i], p.z);
  }

  // Must be read before HighlightOption stretches the highlight, or the base size would already
  // include a row count.
  mHighlightSize = highlight->GetScale();
  // The second argument is the message's top edge, half its height above its centre.
  CentrePopup(total, at.y + hm / 2.0f);
  // Comes after the centring, because the highlight copies the option's y and would otherwise stay
  // at the place before the shift.
  if (mHighlightedOption < mPopup.numOptions) HighlightOption(mHighlightedOption);
  highlight->m_bVisible = 1;
  mMenuDisplayed = true;
}

void FEPopupMenu::MoveHighlight(int step, const char* sound) {
  // Restores the old option's colour first, since HighlightOption overwrites mOptionColour with
  // that of the new one.
  if (TLTextInstance* current = FindOption(mHighlightedOption)) current->SetAssetColour(mOptionColour);
  int next = mHighlightedOption + step;
  // The highlight stops at the ends and does not wrap: with three options, a step down from index
  // 2 gives 3 and is brought back to 2. The lower limit is applied second so that numOptions of 0,
  // which gives -1 here, ends at 0. The sound plays even when the index has not changed.
  if (next > mPopup.numOptions - 1) next = mPopup.numOptions - 1;
  if (next < 0) next = 0;
  mHighlightedOption = next;
  HighlightOption(mHighlightedOption);
  PlaySound(sound);
}

void FEPopupMenu::Update(float dt) {
  if (!mMenuCreated) return;
  // Runs until one attempt succeeds and then no more, so later frames do not centre the block
  // again or reset the highlight.
  if (!mMenuDisplayed) SetPositions();
  BaseSceneHandler::Update(dt);

  const TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
  // Input is ignored until the active slide has played to its end, so a press during the opening
  // animation does not accept an option. With a start of 0 and a duration of 0.5, input begins at
  // time 0.5.
  if (slide == nullptr || slide->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration) return;
  if (g_pFEInput == nullptr) return;

  if (g_pFEInput->JustPressed(mControlInput, kPopupButtonA, false)) {
#if TZ_RELEASE
    PlaySound("sfx_popup_accept");
#else
    PlaySound("sfx_accept");
#endif
    // The same order as in RevertedMenuName: the game scene manager is used if it exists, and the
    // overlay manager only in its absence.
    if (GameSceneManager::s_pInstance != nullptr) {
      GameSceneManager::s_pInstance->Pop();
    } else if (OverlayManager::s_pInstance != nullptr) {
      OverlayManager::s_pInstance->Pop();
    }
    // Read by the destructor, which then runs the callback for mHighlightedOption. It is written
    // after Pop, so the handler has to outlive that call.
    mRunCallBack = true;
    glDiscardFrame(POPUP_DISCARD_FRAMES);
    // Leaves before the direction checks, so the option chosen cannot change in the frame that
    // accepts it.
    return;
  }
#if TZ_RELEASE
  // Up is tested first and wins if both directions are reported. Index 0 is the top option, so up
  // is a step of -1.
  if (g_pFEInput->IsAutoPressed(mControlInput, PAD_DPAD_UP, true)) {
    MoveHighlight(-1, "sfx_popup_toggle_up");
  } else if (g_pFEInput->IsAutoPressed(mControlInput, PAD_DPAD_DOWN, true)) {
    MoveHighlight(1, "sfx_popup_toggle_down");
  }
#else
  // This build moves on JustPressed, where the release build uses IsAutoPressed.
  if (g_pFEInput->JustPressed(mControlInput, PAD_DPAD_UP, true)) {
    MoveHighlight(-1, "sfx_menu_move_up");
  } else if (g_pFEInput->JustPressed(mControlInput, PAD_DPAD_DOWN, true)) {
    MoveHighlight(1, "sfx_menu_move_down");
  }
#endif
}
