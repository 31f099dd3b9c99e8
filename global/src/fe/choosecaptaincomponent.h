// The choose-captain component: the captain and sidekick choice of a friendly
// match for both sides at once.  The home side (left, "L" / "LEFT" names)
// and the away side (right, "R" / "RIGHT") each pick a captain team in a
// captain grid and then a sidekick in a sidekick grid, while large portraits
// of the chosen captain and sidekick stream in from picture bundles.
// Controllers join by pressing a direction or A and are given a side in turn
// (home, away, home, away); when both sides are ready the component writes
// the teams, sidekicks and the controllers' sides into the game information
// and reports UPDATE_GO_FORWARD.
//
// The owning scene calls Initialize with the two picture bundles, then
// SceneCreated with its presentation, then Update once a frame (and
// UpdateAsyncImages on frames it does not call Update).  The component owns
// its grids and pictures.
//
// With single-player input (one controller, or all controllers on one side)
// any controller drives whichever side is choosing: side 0 first, side 1 once
// side 0 is ready.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/updateresult.h"

class AsyncImage;
class FEPresentation;
class ICaptainGridComponent;
class ISidekickGridComponent;
class TLComponentInstance;

// ---- constants -------------------------------------------------------------------

constexpr int CHOOSE_CAPTAIN_SIDES = 2;
constexpr int CHOOSE_CAPTAIN_PADS = 4;
// The pictures of a side: [0] captain portrait, [1] its background, [2] its
// highlight, [3] sidekick portrait, [4] its background.
constexpr int CHOOSE_CAPTAIN_IMAGES = 5;
constexpr int CHOOSE_CAPTAIN_CAPTAIN_IMAGES = 3;
// Portrait file names are formatted into buffers of this size.
constexpr int CHOOSE_CAPTAIN_NAME_BUFFER = 128;
// The captain name shown for the super team while it is locked.
constexpr u32 CHOOSE_CAPTAIN_LOCKED_NAME = 0x387952CDu;

// ---- the component ---------------------------------------------------------------

class IChooseCaptain {
public:
  enum Phase : s32 {
    PHASE_IDLE = 0,
    PHASE_CHOOSING_CAPTAIN = 1,
    PHASE_CHOOSING_SIDEKICK = 2,
    PHASE_READY = 3
  };

  // One side's phase machine.
  class ComponentState {
  public:
    // Prepares the side's display for the phase and records it (a value
    // outside the four phases is only recorded).
    void SetCurrentPhase(Phase phase);
    // The accept button.
    void GotoNextPhase();
    // The back button.
    void GotoPreviousPhase();

    Phase mCurrentPhase = PHASE_IDLE;
    IChooseCaptain* mParent = nullptr;
    int mHomeAway = 0;
  };

  // The names and the team logo of a side.
  class NameComponent {
  public:
    void SetCaptainName(unsigned long id);
    void SetSidekickName(unsigned long id);
    // The text of that name on the component's active slide takes the string
    // id and is shown; id 0 hides it.
    void SetTextName(const char* name, unsigned long id);
    // The logo component "component" shows the slide of that name (a team
    // word); null hides it.
    void SetCaptainLogo(const char* slide);
    // Sets "Slide1" (captain name only) or "Slide2" (captain and sidekick)
    // and updates it by 0 s.
    void ShowSlide(const char* slide);

    TLComponentInstance* mComponent = nullptr;
    const char* mCaptainObjName = "CAPTAIN_NAME";
    const char* mSidekickObjName = "SIDEKICK_NAME";
  };

  // singlePlayerInput: whether the owner wants single input (kept for the
  // owners; the component recomputes it every frame).
  explicit IChooseCaptain(bool singlePlayerInput = true);
  ~IChooseCaptain();
  IChooseCaptain(const IChooseCaptain&) = delete;
  IChooseCaptain& operator=(const IChooseCaptain&) = delete;

  // The captain picture bundle and the sidekick picture bundle; before
  // SceneCreated.
  void Initialize(const char* captainBundle, const char* sidekickBundle);
  // Binds the instances, creates the grids and starts the choice: side 0
  // choosing its captain, side 1 idle.
  void SceneCreated(FEPresentation* presentation);
  UpdateResult Update(float dt);
  // Puts a side straight into PHASE_READY.
  void SetPhaseReady(int side);
  // Steps back from the finished state when the scene returns to the choice:
  // with single input side 1; for FE_ALL_PADS both sides; else the side of
  // the controller on that pad.
  void SetupForLastPhase(eFEINPUT_PAD pad);
  // Binds finished pictures and swaps them in for the sides that are ready.
  void UpdateAsyncImages();

  // The steps of the above.
  void FindAliveHumanPlayers();
  void QueueLoadCaptain(int side, int step, bool blocking);
  void QueueLoadSidekick(int side, int step, bool blocking);
  void SetupCaptainComponent(TLComponentInstance* instance, int side);
  void SetupSidekickComponent(TLComponentInstance* instance, int side);

  ComponentState mComponentState[CHOOSE_CAPTAIN_SIDES];
  bool mIsSinglePlayerInput = true;
  eFEINPUT_PAD mAllPushedPlayers[CHOOSE_CAPTAIN_PADS] = {FE_ALL_PADS, FE_ALL_PADS, FE_ALL_PADS, FE_ALL_PADS};
  s32 mAllPushedPlayerSides[CHOOSE_CAPTAIN_PADS] = {-1, -1, -1, -1};
  int mNumTotalPushedPlayers = 0;
  AsyncImage* mAsyncImage[CHOOSE_CAPTAIN_SIDES][CHOOSE_CAPTAIN_IMAGES] = {};
  eTeamID mHomeAwayTeam[CHOOSE_CAPTAIN_SIDES] = {TEAM_VANTOR, TEAM_BELMO};
  eSidekickID mHomeAwaySidekicks[CHOOSE_CAPTAIN_SIDES] = {SK_NIBBET, SK_DRUBBLE};
  bool mDidSwapCaptains[CHOOSE_CAPTAIN_SIDES] = {};
  bool mDidSwapSidekicks[CHOOSE_CAPTAIN_SIDES] = {};
  TLComponentInstance* mCaptainComponents[CHOOSE_CAPTAIN_SIDES] = {};
  TLComponentInstance* mSidekickComponents[CHOOSE_CAPTAIN_SIDES] = {};
  ICaptainGridComponent* mCaptainGridComponents[CHOOSE_CAPTAIN_SIDES] = {};
  ISidekickGridComponent* mSidekickGridComponents[CHOOSE_CAPTAIN_SIDES] = {};
  NameComponent mNameComponents[CHOOSE_CAPTAIN_SIDES];
#if TZ_RELEASE
  // The small sidekick icons, one slide per sidekick word.
  TLComponentInstance* mSidekickIcons[CHOOSE_CAPTAIN_SIDES] = {};
#endif

private:
  friend class ComponentState;

  // The side a pad acts on, or -1 for a pad that is ignored.
  int SideForPad(int pad) const;
  void ComputeSingleInput();
  // The captain name of a team, the locked name for a locked super team
  // when asked.
  static u32 CaptainNameId(eTeamID team, bool lockedSubstitution);
  static u32 SidekickNameId(eSidekickID sidekick);
  // Sets the slide on a grid's parent, updates it by 0 s, rebinds the cells
  // and refreshes their colours.
  template <typename Grid>
  void RefreshGrid(Grid* grid, const char* slide, int side);
  // Rebinds the highlight, shows or hides it and (when arm) makes it appear
  // once the parent's slide has played.
  template <typename Grid>
  void RebindHighlight(Grid* grid, bool visible, bool arm);
  // The two grids of both sides' captains: every cell active again, each
  // after rebinding its cells.
  void ReactivateCaptainGrids();
  // Locks in this side's captain grid the captain selected in the other
  // side's grid when the other side has chosen its captain.
  void LockOtherSidesCaptain(int side);
  // Walks this side's selection off an inactive cell (see the cpp).
  void MoveOffInactiveCell(int side);
  // Binding of one picture: a finished picture gets a texture under its
  // handle (the first time) and the instance's resource points at it.
  static void BindImage(AsyncImage* image);
  static bool Swappable(const AsyncImage* image);
  static void SwapImage(AsyncImage* image);
  void ShowComponent(TLComponentInstance* component, bool visible);
  void PlaySound(const char* name) const;
  // "sfx_accept" and "sfx_back" of a step that stays on the screen.
  void PlayStayAccept() const;
  void PlayStayBack() const;
  // The grid of a side opened or closed (release: the group sounds).
  void GridOpened(int side, bool opened) const;
  // The release's sidekick icon of a side.
  void UpdateSidekickIcon(int side);
};
