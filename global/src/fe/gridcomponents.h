// The captain and sidekick grids: a component instance of a package turned
// into a grid of selectable cells with a highlight that the control pad moves.
// The nine captain teams stand in a 3 x 3 grid, the four sidekicks in a 2 x 2
// grid.  A grid knows nothing of sides or confirmation: its owner reads the
// buttons that accept or cancel, decides what a choice means, and makes cells
// active or not (an inactive cell is dimmed and may still be highlighted).
//
// Calling order: construct, BuildMapMenu, then Update once a frame with the
// choosing pad; after switching the parent's slide (each slide holds its own
// instances) RebuildInstanceTable and RebindHighliteComponent("HIGHLIGHT");
// MoveHighlightToTarget to show an earlier choice; GetSelectedItem on
// confirmation.  The owner deletes the grid through the virtual destructor.
//
// A cell whose instance its slide lacks keeps its place in the grid (its
// neighbours still reach it) but has no icon: the colour and highlight steps
// pass over it, and each lookup that misses it is reported.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/femapmenu.h"

class TLComponentInstance;
class TLInstance;

// ---- constants -------------------------------------------------------------------

constexpr int CAPTAIN_GRID_CELLS = 9;
constexpr int CAPTAIN_GRID_COLUMNS = 3;
constexpr int SIDEKICK_GRID_CELLS = 4;
constexpr int SIDEKICK_GRID_COLUMNS = 2;
// The highlight a grid finds when it is built, and the one owners rebind
// after a slide change.
constexpr const char* GRID_HIGHLIGHT_NAME = "highlight";
constexpr const char* GRID_REBIND_HIGHLIGHT_NAME = "HIGHLIGHT";

// True when the component instance has no active slide or has played its
// active slide to the end (an opening grid takes no choice before that).
bool GridParentSlidePlayed(TLComponentInstance* parent);

// ---- cell tables -------------------------------------------------------------------

struct GridCellItem {
  int cellId;
  const char* instanceName;
};

// Row by row; a captain cell's id is its eTeamID.
extern const GridCellItem CaptainCellItems[CAPTAIN_GRID_CELLS];
// Row by row; a sidekick cell's id is the grid's own numbering (see
// ISidekickGridComponent).
extern const GridCellItem SidekickCellItems[SIDEKICK_GRID_CELLS];

// ---- the grid ------------------------------------------------------------------------

template <typename T>
class IGridComponent {
public:
  // Finds the highlight component of that name in the parent's active slide
  // and makes it the map menu's highlighter; no cells yet, selection 0,
  // disabled colours at a third, sounds on.
  IGridComponent(TLComponentInstance* parent, const char* highlightName, bool mirrored);
  virtual ~IGridComponent();
  IGridComponent(const IGridComponent&) = delete;
  IGridComponent& operator=(const IGridComponent&) = delete;

  // Builds the instance table and the cells; once, after construction.
  virtual void BuildMapMenu() = 0;
  // Binds every cell to its instance in the parent's current active slide.
  virtual void RebuildInstanceTable() = 0;
  // One frame: input from the pad, highlight visibility, the map menu's update.
  virtual void Update(eFEINPUT_PAD pad) = 0;
  // Selects the cell of a team or sidekick and places the highlight there,
  // without sound.
  virtual void MoveHighlightToTarget(T target) = 0;
  // The team or sidekick of the selected cell.
  virtual T GetSelectedItem() const = 0;

  // Finds the highlight again by name in the parent's current active slide,
  // makes it the highlighter and places it on the selected cell.
  void RebindHighliteComponent(const char* name);
  // Moves the selection for one frame of input from the pad (one direction
  // at most, tested Left, Right, Up, Down); mHasChangedSinceLastUpdate tells
  // whether the selected cell changed.
  void HandleInput(eFEINPUT_PAD pad);

  // Selects the first cell of that id (an unknown id keeps the selection)
  // and places the highlighter on the selected cell.
  void SelectCellById(int cellId);
  // The cell of that id, or null.
  ItemEntry* FindCell(int cellId);
  ItemEntry* SelectedCell();
  const ItemEntry* SelectedCell() const;
  // The cell's icon takes its library colour, dimmed when it is inactive.
  void RefreshCellColour(ItemEntry& cell);
  void RefreshAllColours();
  // Every cell active (or not), colours refreshed.
  void SetAllCellsActive(bool active);
  // The cell of that id made inactive and dimmed.
  void LockCell(int cellId);
  // Shows or hides the highlight component.
  void SetHighlightVisible(bool visible);

  TLInstance** mInstanceTable = nullptr;   // by cell id; owned
  FEMapMenu* mMapMenu = nullptr;           // owned
  bool mHighliteVisibilityAtAnimEnd = false;
  TLComponentInstance* mParentComponent = nullptr;
  TLComponentInstance* mHighliteComponent = nullptr;
  bool mIsMirrored = false;
  bool mHasChangedSinceLastUpdate = false;

protected:
  // The instance of that name in the parent's current active slide; a miss
  // is reported.
  TLInstance* FindCellInstance(const char* name) const;
  // Binds the cells of a table to the parent's current slide.
  void BindCells(const GridCellItem* table, int count);
  // Makes the map menu's cells from a table laid out row by row, `columns`
  // to a row, and selects the first.
  void BuildCells(const GridCellItem* table, int count, int columns);
  // The shared end of an Update: the highlight shown once the parent's slide
  // has played, then the map menu placing the highlighter.
  void FinishUpdate();
};

// The captain grid: cell ids are eTeamID values; the centre cell, the super
// team, is active only while the super team is unlocked (checked on every
// rebind and every frame; the grid never activates it by itself).
class ICaptainGridComponent : public IGridComponent<eTeamID> {
public:
  ICaptainGridComponent(TLComponentInstance* parent, bool mirrored);

  void BuildMapMenu() override;
  void RebuildInstanceTable() override;
  void Update(eFEINPUT_PAD pad) override;
  // A team outside 0 to 8 targets TEAM_VANTOR.
  void MoveHighlightToTarget(eTeamID team) override;
  // TEAM_INVALID when the selected cell is not one of the nine.
  eTeamID GetSelectedItem() const override;

  // The super team's cell inactive and dimmed while the super team is
  // locked; else left as it is.
  void ApplyDerivevRule();
  // The team's cell made choosable (its base colour) or not (dimmed); the
  // super team's stays inactive while it is locked.
  void SetValid(eTeamID team, bool valid);
};

// The sidekick grid: cell 0 Nibbet, 1 Clangos, 2 Snouta, 3 Drubble.
class ISidekickGridComponent : public IGridComponent<eSidekickID> {
public:
  ISidekickGridComponent(TLComponentInstance* parent, bool mirrored);

  void BuildMapMenu() override;
  void RebuildInstanceTable() override;
  void Update(eFEINPUT_PAD pad) override;
  // Any id but the four targets the top-left cell.
  void MoveHighlightToTarget(eSidekickID sidekick) override;
  eSidekickID GetSelectedItem() const override;

  static int SidekickToCell(eSidekickID sidekick);
  static eSidekickID CellToSidekick(int cellId);
};
