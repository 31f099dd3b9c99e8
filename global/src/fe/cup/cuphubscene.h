// The cup hub: the standings between the matches of a cup, a super cup and
// the custom tournament.  A league table or a knockout bracket, a strip of
// round markers with the round's caption, the news line and the button
// legend; entered after a match it animates the last results in.  From here
// the player starts the next match (A), leaves the cup (B) or, once the cup
// is over, goes on to the end-of-cup scenes (A).
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/cup/cupticker.h"
#if TZ_RELEASE
#include "global/src/fe/buttoncomponent.h"
#endif

class AsyncImage;
class TLComponentInstance;
class TLSlide;
class TLTextInstance;

// ---- constants -------------------------------------------------------------------

constexpr const char* CUP_HUB_LAYER_NAME = "Layer";
constexpr const char* HUB_LEAGUE_SLIDE_NAME = "LEAGUE";
constexpr const char* HUB_GORATH_SLIDE_NAME = "LEAGUE2KNOCKOUT";
constexpr const char* HUB_KNOCKOUT8_SLIDE_NAME = "KNOCKOUT 8";
constexpr const char* HUB_KNOCKOUT4_SLIDE_NAME = "KNOCKOUT4";
constexpr const char* HUB_KNOCKOUT2_SLIDE_NAME = "KNOCKOUT2";
constexpr const char* CUP_PROGRESS_NAME = "PROGRESS2";
constexpr const char* CUP_HIGHLIGHT_NAME = "highlite";
constexpr int HUB_MAX_TEAMS = 8;
constexpr int HUB_COLUMNS = 5;
constexpr int HUB_CELL_LENGTH = 32;
constexpr int HUB_PROGRESS_LENGTH = 128;
constexpr int HUB_PROGRESS_SLOTS = 16;
// The league's row pitch, the shift per missing team, seconds per number
// change, units a row moves per frame.
constexpr f32 HUB_ROW_PITCH = 24.0f;
constexpr f32 HUB_ROW_SHIFT = 12.0f;
constexpr f32 HUB_STAT_DELAY = 0.2f;
constexpr f32 HUB_ROW_SPEED = 1.0f;
// The round caption's height after the four-team animation.
constexpr f32 HUB_FINAL_MESSAGE_Y = 60.0f;
// The round caption's patterns: league rounds, and the release program's
// knockout rounds.
constexpr u32 LOC_HUB_ROUND_MESSAGE = 0xC806357Du;
constexpr u32 LOC_HUB_KNOCKOUT_ROUND_MESSAGE = 0x81CA8086u;

constexpr tzColour HUB_COLOUR_WHITE = {{255, 255, 255, 255}};
constexpr tzColour HUB_COLOUR_HIGHLIGHT = {{254, 238, 0, 255}};
constexpr tzColour HIGHLIGHT_COLOUR_RED = {{145, 28, 33, 255}};
constexpr tzColour HIGHLIGHT_COLOUR_GREEN = {{97, 186, 54, 255}};
constexpr tzColour HIGHLIGHT_COLOUR_BLUE = {{0, 164, 227, 255}};
constexpr tzColour HIGHLIGHT_COLOUR_YELLOW = {{255, 255, 0, 255}};

// The named instances, in order.
extern const char* const HUB_ROWS[HUB_MAX_TEAMS];
extern const char* const TEAM_NAMES[HUB_MAX_TEAMS];
extern const char* const HUBstandingsRowNames[10];
extern const char* const PROGRESS_IMAGE_NAMES[HUB_PROGRESS_SLOTS];
// The standings' title of each mode (eGameModes 0 to 9).
extern const u32 ModeToStandingsStringName[10];

// ---- enums -----------------------------------------------------------------------

enum eHubState : s32 {
  HUB_INVALID = -1,
  HUB_LEAGUE = 0,
  HUB_GORATH_TRANSITION = 1,
  HUB_KNOCKOUT2 = 2,
  HUB_KNOCKOUT4 = 3,
  HUB_KNOCKOUT8 = 4
};

enum eHubColour : s32 { HUB_COLOUR_RED = 0, HUB_COLOUR_GREEN = 1, HUB_COLOUR_BLUE = 2, HUB_COLOUR_YELLOW = 3 };

// ---- the hub ---------------------------------------------------------------------

class CupHubScene : public BaseSceneHandler {
public:
  CupHubScene(bool animate, bool allKnockoutRounds);
  ~CupHubScene() override;

  void Update(float dt) override;
  void SceneCreated() override;

  void HandleButtonComponent();
  void EndCup();
  void ReturnToMainMenu();

  // the league view
  void CreateLeague();
  void CreateGorathLeague();
  bool UpdateLeague(float dt);
  bool UpdateDisplayedStat();
  void ColourUserRow();

  // the knockout brackets
  void CreateKnockout();
  bool UpdateKnockout8(float dt);
  bool UpdateKnockout4(float dt);
  bool UpdateKnockout2(float dt);

  // the progress strip and the round caption
  void UpdateProgressIndicator();
  void SetRoundColours(eHubColour* colours, int count);
  void UpdateRoundMessage(bool hide);

  // Whether the team's rows are drawn as the user's.
  bool IsUserTeam(eTeamID team) const;

  TeamStats mAllTeamStats[HUB_MAX_TEAMS];
  tzColour mTextColour = HUB_COLOUR_WHITE;
  bool mDoAnimations = false;
  bool mUpdatingStats = false;
  bool mKnockoutLoserAnimations = false;
  bool mAllKnockoutAnimations = false;
  bool mSuperTeamAnimation = false;
  bool mHasHumanTeamPlayed = false;
#if TZ_RELEASE
  bool mDoAutoSave = false;
  bool mPlayPopSound = true;
#endif
  f32 mRowMovement[HUB_MAX_TEAMS] = {};
  u16 mColumnsByRowsBuffers[HUB_COLUMNS][HUB_MAX_TEAMS][HUB_CELL_LENGTH] = {};
  u16 mProgressBuffer[HUB_PROGRESS_LENGTH] = {};
  TLComponentInstance* mAnimComponents[HUB_MAX_TEAMS] = {};
  s32 mOldRanks[9] = {};
  s32 mNewRanks[9] = {};
  s32 mStandingsIndices[HUB_MAX_TEAMS] = {};
  s32 mAnimatingKnockoutTeams[4] = {};
  s32 mCurrentKnockoutAnimationRound = GAMEINFO_ROUND_FINISHED;
  u16 mOldStats[HUB_MAX_TEAMS][4] = {};
  f32 mStatUpdateDelay = 0.0f;
  f32 mSlideSwitchDelay = 0.0f;
  eHubState mHubState = HUB_INVALID;
  CupTickerManager mTickerManager;
#if TZ_RELEASE
  AsyncImage* mCaptainImage = nullptr;
  ButtonComponent mButtons;
  // The looping movement sound of the league or the brackets is playing.
  bool mMovementSoundOn = false;
#endif

private:
  TLSlide* ActiveSlide() const;
  TLComponentInstance* LayerComponent(const char* name) const;
  void AttachTicker();
  // Pairing p of the knockout round shown in the current state.
  BasicGameInfo* KnockoutGame(int pairing);
  short KnockoutRound() const;
  void SetCell(TLTextInstance* text, int column, int row, s32 value, const tzColour& colour);
  void StopMovementSound();
#if TZ_RELEASE
  void LoadCaptainImage();
  void KeepStarRotation(const char* slide);
  void PlayPopSound();
#endif
};
