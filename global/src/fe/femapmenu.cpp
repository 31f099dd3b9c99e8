// The map menu.
#include "global/src/fe/femapmenu.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/core/colour.h"
#include "engine/global/src/math/random.h"
#include "sdk/os/os.h"

// Runs a menu stored as a flat array of cells that point to each other by ItemID, with one index
// as the selection. Player moves and steps of the random walk work alike: read the neighbour's id,
// find its index, move the highlighter and play the direction's sound from this table, which is in
// NavDirection order. Update drives the walk from m_isRandomizing and m_numCyclesRemaining, and
// raises m_hasRandomizeJustFinished at its end. Colours are separate: they follow each cell's
// Active flag.
const char* const NavDirection2SoundMap[NUM_DIRS] = {
    "sfx_option_scroll_right",
    "sfx_option_scroll_left",
    "sfx_option_scroll_down",
    "sfx_option_scroll_up",
};

namespace {

// A draw of the walk: 0 right, 1 left, 2 up, 3 down.
constexpr NavDirection kWalkDirections[NUM_DIRS] = {DIR_RIGHT, DIR_LEFT, DIR_UP, DIR_DOWN};

// A value that is no direction reads as -1, the same as a side without a neighbour.
int Neighbour(const ItemEntry& cell, NavDirection direction) {
  switch (direction) {
    case DIR_RIGHT: return cell.Right;
    case DIR_LEFT: return cell.Left;
    case DIR_DOWN: return cell.Down;
    case DIR_UP: return cell.Up;
    default: return -1;
  }
}

}  // namespace

// Keeps the defaults of the fields: sounds on, and inactive cells dimmed to 0.333 of their colour.
FEMapMenu::FEMapMenu(TLInstance* highlighter) : m_highlighter(highlighter) {}

FEMapMenu::FEMapMenu(TLInstance* highlighter, bool makeSounds)
    : m_highlighter(highlighter), m_disabledMultColor(FE_MAP_MENU_RELEASE_DISABLED_MULT_COLOR), m_makeSounds(makeSounds) {}

bool FEMapMenu::AddItem(const ItemEntry& entry) {
  if (m_numItems >= FE_MAP_MENU_MAX_ITEMS) {
    OSReport("FEMapMenu: cell %d refused: the menu holds its %d cells\n", entry.ItemID, FE_MAP_MENU_MAX_ITEMS);
    return false;
  }
  // The first cell stored becomes the selected one, as the selection index starts at 0.
  m_items[m_numItems++] = entry;
  return true;
}

// With duplicate ids the earliest cell is found, so a later one cannot be reached by id or by a
// move.
int FEMapMenu::FindIndex(int itemId) const {
  for (int i = 0; i < m_numItems; ++i) {
    if (m_items[i].ItemID == itemId) return i;
  }
  return -1;
}

void FEMapMenu::PlaceHighlighter() {
  if (m_highlighter == nullptr || !HasCurrent()) return;
  const TLInstance* icon = m_items[m_currentSelectIndex].Icon;
  if (icon == nullptr) return;
  // Read anew on each call, and Update calls this every time, so the highlighter keeps up with an
  // icon that moves.
  const feVector3& at = icon->GetPosition();
  m_highlighter->SetAssetPosition(at.x, at.y, at.z);
}

bool FEMapMenu::RandomStep() {
  if (!HasCurrent()) return false;
  const ItemEntry& cell = m_items[m_currentSelectIndex];
  // Marks the directions that have failed, by draw number. A repeated failure is not counted
  // again, so the loop gives up only when all four have failed. For a cell with just a left
  // neighbour, draws 0, 2, 0 leave the count at 2, and draw 1 then moves.
  bool drawn[NUM_DIRS] = {};
  int drawnCount = 0;
  while (drawnCount < NUM_DIRS) {
    const u32 draw = tzRandom(NUM_DIRS, &tzDefaultSeed);
    const NavDirection direction = kWalkDirections[draw];
    const int target = Neighbour(cell, direction);
    if (target != -1) {
      const int index = FindIndex(target);
      // An id that no cell carries counts as a failed direction here, whereas Move accepts it and
      // returns true.
      if (index >= 0) {
        m_currentSelectIndex = static_cast<s8>(index);
        PlaceHighlighter();
        if (m_makeSounds) FEAudio::PlayAnimAudioEvent(tzStringLowerHash(NavDirection2SoundMap[direction]));
        return true;
      }
    }
    if (!drawn[draw]) {
      drawn[draw] = true;
      ++drawnCount;
    }
  }
  return false;
}

void FEMapMenu::Update(float dt) {
  PlaceHighlighter();
  if (!m_isRandomizing) return;
  m_randDeltaTime += dt;
  // The time is reset to 0 after a step, not reduced, so there is at most one step per update: dt
  // of 0.02 steps on every third call, and a single dt of 0.2 still makes one step.
  if (m_randDeltaTime < FE_MAP_MENU_RANDOM_STEP_TIME) return;
  if (!RandomStep()) {
    // A cell without neighbours: the walk cannot go on.
    m_isRandomizing = false;
    // Set on this path whether or not the cell is active, so a caller should test
    // IsSelectedItemActive. Nothing in this class clears the flag.
    m_hasRandomizeJustFinished = true;
    return;
  }
  --m_numCyclesRemaining;
  m_randDeltaTime = 0.0f;
  if (m_numCyclesRemaining <= 0) {
    if (m_items[m_currentSelectIndex].Active) {
      m_isRandomizing = false;
      m_hasRandomizeJustFinished = true;
    } else {
      // Puts the count back to 1, so the walk goes on one step at a time past its count until it
      // lands on an active cell.
      ++m_numCyclesRemaining;
    }
  }
}

// ---- cells by id ---------------------------------------------------------------------

void FEMapMenu::ApplyColour(const ItemEntry& cell) const {
  if (cell.Icon == nullptr || cell.Icon->GetLibRefObject() == nullptr) return;
  // Starts from the library object's colour and not from the icon's current one, so repeated calls
  // do not dim twice and an active cell gets its full colour back.
  tzColour colour = cell.Icon->GetLibRefObject()->GetColour();
  if (!cell.Active) {
    // The fourth channel is left alone. The product is cut to a whole number: 200 at 0.333 becomes
    // 66, and at the release factor always 0.
    for (int channel = 0; channel < 3; ++channel)
      colour.c[channel] = static_cast<u8>(static_cast<int>(colour.c[channel] * m_disabledMultColor));
  }
  cell.Icon->SetAssetColour(colour);
}

bool FEMapMenu::AddItem(int id, TLInstance* instance, int left, int right, int up, int down, bool active) {
  ItemEntry cell;
  cell.ItemID = id;
  cell.Icon = instance;
  cell.Active = active;
  cell.Left = left;
  cell.Right = right;
  cell.Up = up;
  cell.Down = down;
  // A refused cell leaves before the colouring, so its icon is not touched.
  if (!AddItem(cell)) return false;
  ApplyColour(m_items[m_numItems - 1]);
  return true;
}

void FEMapMenu::ChangeItem(int id, TLInstance* instance) {
  const int index = FindIndex(id);
  // The new icon keeps its own colour until SetItemActive, SetAllItemsActive or UpdateAllItems
  // applies the cell's.
  if (index >= 0) m_items[index].Icon = instance;
}

void FEMapMenu::SetItemActive(int id, bool active) {
  const int index = FindIndex(id);
  if (index < 0) return;
  m_items[index].Active = active;
  ApplyColour(m_items[index]);
}

void FEMapMenu::SetAllItemsActive() {
  for (int i = 0; i < m_numItems; ++i) {
    m_items[i].Active = true;
    ApplyColour(m_items[i]);
  }
}

void FEMapMenu::UpdateAllItems() {
  for (int i = 0; i < m_numItems; ++i) ApplyColour(m_items[i]);
}

bool FEMapMenu::IsItemActive(int id) const {
  const int index = FindIndex(id);
  return index >= 0 && m_items[index].Active;
}

bool FEMapMenu::IsSelectedItemActive() const { return HasCurrent() && m_items[m_currentSelectIndex].Active; }

int FEMapMenu::GetSelectedItem() const { return HasCurrent() ? m_items[m_currentSelectIndex].ItemID : -1; }

void FEMapMenu::SetSelectedItem(int id) {
  const int index = FindIndex(id);
  // The index is at most 31, so it fits the s8. An unknown id keeps the old selection.
  if (index >= 0) m_currentSelectIndex = static_cast<s8>(index);
  PlaceHighlighter();
}

void FEMapMenu::UpdateHighlighter() { PlaceHighlighter(); }

// ---- moves ---------------------------------------------------------------------------

bool FEMapMenu::Move(NavDirection direction, bool withSound) {
  if (!HasCurrent()) return false;
  const int target = Neighbour(m_items[m_currentSelectIndex], direction);
  if (target == -1) return false;
  const int index = FindIndex(target);
  if (index >= 0) m_currentSelectIndex = static_cast<s8>(index);
  PlaceHighlighter();
  if (withSound && m_makeSounds) FEAudio::PlayAnimAudioEvent(tzStringLowerHash(NavDirection2SoundMap[direction]));
  return true;
}

bool FEMapMenu::MoveUp(bool withSound) { return Move(DIR_UP, withSound); }
bool FEMapMenu::MoveDown(bool withSound) { return Move(DIR_DOWN, withSound); }
bool FEMapMenu::MoveLeft(bool withSound) { return Move(DIR_LEFT, withSound); }
bool FEMapMenu::MoveRight(bool withSound) { return Move(DIR_RIGHT, withSound); }
