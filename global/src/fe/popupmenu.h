// FEPopupMenu: the modal question box of the front end and of the pause
// menus.  A scene pushes the pop-up scene (SCENE_POPUP_MENU on the game scene
// manager, OVERLAY_POPUP on the overlay manager) and calls Create on the
// handler the push returns, in the same frame, with the kind and one
// callback per option.  The pop-up takes the exclusive input lock, lets the
// player move the highlight up and down, and on A pops itself; the chosen
// option's callback runs from the destructor, after the pop-up has left the
// stack, so a callback may push or pop scenes freely.  There is no cancel.
//
// The kinds are a fixed catalogue: each row names the message and up to four
// option strings; a few kinds format a value into their message (the mode,
// the options sub-menu, the save's size in memory-card blocks).
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/function.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/fe/fepackage.h"

class TLTextInstance;
class TLInstance;

// ---- the kinds --------------------------------------------------------------------------

#if !TZ_RELEASE
enum ePopupMenu : s32 {
  INVALID_TYPE = -1,
  POPUP_NEXT_MATCH = 0,
  POPUP_END_CUP = 1,
  POPUP_FLOWER_CUP_LOCKED = 2,
  POPUP_STAR_CUP_LOCKED = 3,
  POPUP_GORATH_CUP_LOCKED = 4,
  POPUP_SUPER_CUPS_LOCKED = 5,
  POPUP_INGAME_FORFEIT_MATCH = 6,
  POPUP_INGAME_QUIT_MATCH = 7,
  POPUP_INGAME_QUIT_SCORZA_101 = 8,
  POPUP_NO_SIDES_CHOSEN = 9,
  POPUP_NO_HUMAN_TOURNAMENT = 10,
  POPUP_START_NEW_CUP = 11,
  POPUP_START_NEW_TOURNAMENT = 12,
  POPUP_FILLALLSLOTS = 13,
  POPUP_REVERT_OPTION_CHANGES = 14,
  POPUP_TOURNEY_OVER = 15,
  POPUP_NO_MEMCARD = 16,
  POPUP_MEMCARD_CORRUPTED = 17,
  POPUP_MEMCARD_WRONGFORMAT = 18,
  POPUP_FILE_CORRUPTED = 19,
  POPUP_MEMCARD_DAMAGED = 20,
  POPUP_WRONG_DEVICE = 21,
  POPUP_NOT_ENOUGH_SPACE = 22,
  POPUP_NOT_ENOUGH_SPACE_CANMANAGE = 23,
  POPUP_ABOUTTOSAVE = 24,
  POPUP_NOTSAMECARD = 25,
  POPUP_CARDTIMEOUT = 26,
  POPUP_MEMCARD_ASK_SAVE_OVERWRITE = 27,
  POPUP_MEMCARD_ASK_LOAD_OVERWRITE = 28,
  POPUP_MEMCARD_ASK_SAVE_NO_FILE = 29,
  POPUP_UNLOCKED_FLOWER_CUP = 30,
  POPUP_UNLOCKED_STAR_CUP = 31,
  POPUP_UNLOCKED_GORATH_CUP = 32,
  POPUP_UNLOCKED_SUPER_CUPS = 33,
  POPUP_UNLOCKED_CUSTOM_POWERUPS = 34,
  POPUP_UNLOCKED_RUVVA_STADIUM = 35,
  POPUP_UNLOCKED_POKKO_STADIUM = 36,
  POPUP_UNLOCKED_FORBIDDEN_STADIUM = 37,
  POPUP_UNLOCKED_SUPER_STADIUM = 38,
  POPUP_UNLOCKED_LEGEND_DIFFICULTY = 39,
  POPUP_UNLOCKED_SUPER_TEAM = 40,
  POPUP_UNLOCKED_CHEAT_GOALIE = 41,
  POPUP_UNLOCKED_CHEAT_INFINITE = 42,
  POPUP_UNLOCKED_CHEAT_TILT = 43,
  POPUP_UNLOCKED_ALL_STS = 44,
  NUM_POPUP_MENUS = 45
};
#else
// The release program has no next-match question and a few more kinds.
enum ePopupMenu : s32 {
  INVALID_TYPE = -1,
  POPUP_END_CUP = 0,
  POPUP_FLOWER_CUP_LOCKED = 1,
  POPUP_STAR_CUP_LOCKED = 2,
  POPUP_GORATH_CUP_LOCKED = 3,
  POPUP_SUPER_CUPS_LOCKED = 4,
  POPUP_INGAME_FORFEIT_MATCH = 5,
  POPUP_INGAME_QUIT_MATCH = 6,
  POPUP_INGAME_QUIT_SCORZA_101 = 7,
  POPUP_NO_SIDES_CHOSEN = 8,
  POPUP_NO_HUMAN_TOURNAMENT = 9,
  POPUP_START_NEW_CUP = 10,
  POPUP_START_NEW_TOURNAMENT = 11,
  POPUP_FILLALLSLOTS = 12,
  POPUP_REVERT_OPTION_CHANGES = 13,
  POPUP_TOURNEY_OVER = 14,
  POPUP_NO_FORFEIT = 15,
  POPUP_REALLY_OVERWRITE = 16,
  POPUP_APPLYING_AUDIO = 17,
  POPUP_NO_MEMCARD = 18,
  POPUP_MEMCARD_CORRUPTED = 19,
  POPUP_MEMCARD_WRONGFORMAT = 20,
  POPUP_FILE_CORRUPTED = 21,
  POPUP_MEMCARD_DAMAGED = 22,
  POPUP_WRONG_DEVICE = 23,
  POPUP_NOT_ENOUGH_SPACE = 24,
  POPUP_NOT_ENOUGH_SPACE_CANMANAGE = 25,
  POPUP_ABOUTTOSAVE = 26,
  POPUP_NOTSAMECARD = 27,
  POPUP_MEMCARD_ASK_SAVE_OVERWRITE = 28,
  POPUP_MEMCARD_ASK_LOAD_OVERWRITE = 29,
  POPUP_MEMCARD_ASK_SAVE_NO_FILE = 30,
  POPUP_MEMCARD_CONFIRM_FORMAT = 31,
  POPUP_UNLOCKED_FLOWER_CUP = 32,
  POPUP_UNLOCKED_STAR_CUP = 33,
  POPUP_UNLOCKED_GORATH_CUP = 34,
  POPUP_UNLOCKED_SUPER_CUPS = 35,
  POPUP_UNLOCKED_CUSTOM_POWERUPS = 36,
  POPUP_UNLOCKED_RUVVA_STADIUM = 37,
  POPUP_UNLOCKED_POKKO_STADIUM = 38,
  POPUP_UNLOCKED_FORBIDDEN_STADIUM = 39,
  POPUP_UNLOCKED_SUPER_STADIUM = 40,
  POPUP_UNLOCKED_LEGEND_DIFFICULTY = 41,
  POPUP_UNLOCKED_SUPER_TEAM = 42,
  POPUP_UNLOCKED_CHEAT_GOALIE = 43,
  POPUP_UNLOCKED_CHEAT_INFINITE = 44,
  POPUP_UNLOCKED_CHEAT_TILT = 45,
  POPUP_UNLOCKED_ALL_STS = 46,
  NUM_POPUP_MENUS = 47
};

// The sound a kind opens with.
enum ePopupSound : s32 { POPUP_SOUND_NORMAL = 0, POPUP_SOUND_QUESTION = 1, POPUP_SOUND_DENY = 2,
                         POPUP_SOUND_UNLOCKED = 3 };
#endif

// ---- constants ----------------------------------------------------------------------------

constexpr int POPUP_MAX_OPTIONS = 4;
constexpr int POPUP_MESSAGE_BUFFER = 1024;
constexpr int POPUP_OPTION_BUFFER = 64;

// The five common option strings.
constexpr u32 POPUP_YES = 0x29793383u;
constexpr u32 POPUP_NO = 0x56970FAFu;
constexpr u32 POPUP_OK = 0x56970FCCu;
constexpr u32 POPUP_RETRY = 0x6C158828u;
constexpr u32 POPUP_CONTINUEWITHOUTSAVING = 0x265190F3u;

// The highlighted option's text colour.
constexpr tzColour OPTION_BLACK = {{0, 0, 0, 255}};

// The spacing below the message and between options, from the settings.
constexpr const char* POPUP_FIRST_SPACING_KEY = "popup_first_option_spacing";
constexpr const char* POPUP_OTHER_SPACING_KEY = "popup_other_option_spacing";
constexpr f32 POPUP_FIRST_SPACING_DEFAULT = 75.0f;
constexpr f32 POPUP_OTHER_SPACING_DEFAULT = 12.5f;

// The scene value the exclusive input lock is taken under.
constexpr int POPUP_INPUT_LOCK_TAG = 27;
// Frames the graphics drop after an accept.
constexpr int POPUP_DISCARD_FRAMES = 3;
// The block count is written with at most this many digits.
constexpr int POPUP_BLOCK_DIGITS = 3;

// One catalogue row: the message and the four option string ids (0: none).
struct PopupEntry {
  u32 message;
  u32 options[POPUP_MAX_OPTIONS];
#if TZ_RELEASE
  ePopupSound sound;
  // A kind whose strings the release program's own front end brings; until
  // then it is refused.
  bool refused;
#endif
};

extern const PopupEntry PopupEntries[NUM_POPUP_MENUS];

// ---- the layout ----------------------------------------------------------------------------

// The message and option heights in, the options' y and the block's total
// height out: the first option stands `first` below the message, each next
// one `other` below the one before (edges, not centres).  Then CentreOffset
// gives what centres the block on y = 0.
struct PopupLayout {
  static f32 OptionYs(f32 messageY, f32 messageHeight, const f32* optionHeights, int count, f32 first, f32 other,
                      f32* optionYs);
  static f32 CentreOffset(f32 totalHeight, f32 top) { return totalHeight * 0.5f - top; }
};

// ---- the pop-up ----------------------------------------------------------------------------

class FEPopupMenu : public BaseSceneHandler {
public:
  using Callback = Function<void (*)()>;

  struct Popup {
    BasicString<unsigned short>* pMessage = nullptr;
    BasicString<unsigned short>* pOptionLabels[POPUP_MAX_OPTIONS] = {};
    int numOptions = 0;
  };

  // Visible, nothing created, input locked to this pop-up.
  FEPopupMenu();
  // The strings go, the lock is released, "sfx_popup_dismiss" plays, and
  // after an accept the chosen option's callback runs.
  ~FEPopupMenu() override;

  // The kind's texts and the callbacks (the missing ones do nothing).  A
  // second call is ignored; a kind outside the catalogue (or, in the release
  // program, one without strings) is refused with a report, and the refused
  // pop-up lets go of the input and takes itself off the stack it tops, so
  // that the scenes below it are not left without input.
  void Create(ePopupMenu type);
  void Create(ePopupMenu type, const Callback& cb1);
  void Create(ePopupMenu type, const Callback& cb1, const Callback& cb2);
  void Create(ePopupMenu type, const Callback& cb1, const Callback& cb2, const Callback& cb3);
  void Create(ePopupMenu type, const Callback& cb1, const Callback& cb2, const Callback& cb3, const Callback& cb4);
  // The callback of an option that does nothing.
  static void Nothing() {}

  void SceneCreated() override;
  void Update(float dt) override;

  // The layout: tried every frame until the message has been laid out.
  void SetPositions();
  void CentrePopup(float totalHeight, float top);

  // The round's name string: quarter final, semi final, final, or a rank.
  static u32 RoundNameId(s32 round);
  // The block count as text of at most three digits.
  static BasicString<unsigned short> BlockCountText(s32 blocks);

  unsigned short mMessageBuffer[POPUP_MESSAGE_BUFFER] = {};
  unsigned short mOptionBuffers[POPUP_MAX_OPTIONS][POPUP_OPTION_BUFFER] = {};
  bool mMenuDisplayed = false;
  bool mMenuCreated = false;
  bool mRunCallBack = false;
  int mHighlightedOption = 0;
  Popup mPopup;
  // The pad read; the pause menu sets it before Create.
  eFEINPUT_PAD mControlInput = FE_ALL_PADS;
  Callback callBacks[POPUP_MAX_OPTIONS];
  tzColour mOptionColour = {{255, 255, 255, 255}};
  feVector3 mHighlightSize = {{{1.0f, 1.0f, 1.0f}}};
  ePopupMenu mType = INVALID_TYPE;

private:
  void BuildTexts(ePopupMenu type);
  TLTextInstance* FindMessage() const;
  TLTextInstance* FindOption(int i) const;
  TLInstance* FindHighlight() const;
  // Moves the highlight onto the option and turns its text black.
  void HighlightOption(int i);
  void MoveHighlight(int step, const char* sound);
  void PlaySound(const char* name) const;
  // A refused Create: the report, the lock given back, the pop-up popped
  // (once its scene is in: a queued push is not on the stack yet).
  void Refuse(ePopupMenu type, const char* why);
  void CloseRefused();
  // Gives back the exclusive input lock the constructor took, once.
  void ReleaseInputLock();

  // Row counts of the options as last laid out.
  u16 mOptionRows[POPUP_MAX_OPTIONS] = {};
  // The constructor's lock is still held.
  bool mHoldsInputLock = false;
  // A refused pop-up waits for its scene to pop itself.
  bool mClosePending = false;
};
