// The map menu: a two-dimensional menu of up to 32 cells, each knowing the
// ids of its neighbours to the left, right, up and down, with a highlighter
// instance that follows the selected cell.  The grid components move it; its
// update places the highlighter and runs the random walk.
#pragma once

#include "engine/global/src/core/types.h"

class TLInstance;

// ---- constants -------------------------------------------------------------------

constexpr int FE_MAP_MENU_MAX_ITEMS = 32;
// The random walk steps once this much time has gathered.
constexpr f32 FE_MAP_MENU_RANDOM_STEP_TIME = 0.05f;
constexpr f32 FE_MAP_MENU_DISABLED_MULT_COLOR = 0.333f;
// The release program draws an inactive cell's red, green and blue as 0.
constexpr f32 FE_MAP_MENU_RELEASE_DISABLED_MULT_COLOR = 0.0f;

// ---- enums -----------------------------------------------------------------------

enum NavDirection : s32 {
  DIR_RIGHT = 0,
  DIR_LEFT = 1,
  DIR_DOWN = 2,
  DIR_UP = 3,
  NUM_DIRS = 4
};

// The front-end sound event of a move in each direction.
extern const char* const NavDirection2SoundMap[NUM_DIRS];

// ---- the menu ----------------------------------------------------------------------

// One cell.  The neighbours are the ItemIDs of the cells that way, -1 for none.
struct ItemEntry {
  int ItemID = -1;
  TLInstance* Icon = nullptr;
  bool Active = false;
  int Left = -1;
  int Right = -1;
  int Up = -1;
  int Down = -1;
};

class FEMapMenu {
public:
  // Over the highlighter (not owned); no cells, no walk.
  explicit FEMapMenu(TLInstance* highlighter);
  // The release program's menu: sounds on moves when makeSounds is set, an
  // inactive cell's colour factor 0.
  FEMapMenu(TLInstance* highlighter, bool makeSounds);

  // Stores the next cell; false (reported) once the menu holds its 32.
  bool AddItem(const ItemEntry& entry);
  // The same from its fields, with the cell's colour applied.
  bool AddItem(int id, TLInstance* instance, int left, int right, int up, int down, bool active);
  // The first cell of that id, or -1.
  int FindIndex(int itemId) const;

  // ---- cells by id (the first cell carrying it; an id no cell carries
  // changes nothing and reads as inactive)
  void ChangeItem(int id, TLInstance* instance);
  void SetItemActive(int id, bool active);
  void SetAllItemsActive();
  // Re-applies every cell's colour from its flag.
  void UpdateAllItems();
  bool IsItemActive(int id) const;
  bool IsSelectedItemActive() const;
  // The selected cell's id; -1 without cells.
  int GetSelectedItem() const;
  // Selects the cell of that id when there is one, then places the
  // highlighter on the selected cell.
  void SetSelectedItem(int id);
  void UpdateHighlighter();

  // ---- moves: the selected cell's neighbour that way.  False, silent and
  // unchanged without one; otherwise true, with the direction's sound when
  // asked for and the menu makes sounds, and the neighbour selected when a
  // cell carries its id.  A cell's active flag does not stop a move.
  bool MoveUp(bool withSound);
  bool MoveDown(bool withSound);
  bool MoveLeft(bool withSound);
  bool MoveRight(bool withSound);

  // Places the highlighter on the selected cell and advances the random walk.
  void Update(float dt);

  TLInstance* m_highlighter;
  ItemEntry m_items[FE_MAP_MENU_MAX_ITEMS];
  s8 m_numItems = 0;
  s8 m_currentSelectIndex = 0;
  s8 m_numCyclesRemaining = 0;
  f32 m_randDeltaTime = 0.0f;
  bool m_isRandomizing = false;
  bool m_hasRandomizeJustFinished = false;
  f32 m_disabledMultColor = FE_MAP_MENU_DISABLED_MULT_COLOR;
  bool m_makeSounds = true;

private:
  bool HasCurrent() const { return m_currentSelectIndex >= 0 && m_currentSelectIndex < m_numItems; }
  void PlaceHighlighter();
  // The cell's library colour, dimmed by the factor when inactive.
  void ApplyColour(const ItemEntry& cell) const;
  bool Move(NavDirection direction, bool withSound);
  // One step of the walk; false when the selected cell has no neighbour.
  bool RandomStep();
};
