// The captain and sidekick grids.
#include "global/src/fe/gridcomponents.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/pad/padmanager.h"
#include "sdk/os/os.h"

// Each grid is a layer over an FEMapMenu: BuildCells turns the rows of a table into menu items
// that hold the ids of their four neighbours, and HandleInput moves by following those ids.
// SelectCellById is the common path for a new selection and puts the highlighter on the chosen
// cell's icon. Instances belong to one slide, so a slide change leaves the instance table, the
// item icons and the highlighter to be bound again. BindCells writes into the array that
// BuildCells allocates, so the cells must be built before any rebind.
const GridCellItem CaptainCellItems[CAPTAIN_GRID_CELLS] = {
    {TEAM_VANTOR, "choose_capt_vantor"},   {TEAM_FENNET, "choose_capt_fennet"},
    {TEAM_HULGAR, "choose_capt_hg"},       {TEAM_BELMO, "choose_capt_belmo"},
    {TEAM_DERIVEV, "choose_capt_super"},   {TEAM_QUERRA, "choose_capt_querra"},
    {TEAM_GRUMBO, "choose_capt_grumbo"},   {TEAM_SKELVIN, "choose_capt_skelvin"},
    {TEAM_POKKO, "choose_capt_pokko"},
};

// These ids index kSidekickByCell, so a change of order here needs the same change there.
const GridCellItem SidekickCellItems[SIDEKICK_GRID_CELLS] = {
    {0, "choose_sidek_nibbet"},
    {1, "choose_sidek_clango"},
    {2, "choose_sidek_snouta"},
    {3, "choose_sidek_drubble"},
};

namespace {

// The grid's own sidekick numbering.
constexpr eSidekickID kSidekickByCell[SIDEKICK_GRID_CELLS] = {SK_NIBBET, SK_CLANGOS, SK_SNOUTA, SK_DRUBBLE};

void PlayGridSound(const char* name) { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

bool AutoPressed(eFEINPUT_PAD pad, int action) {
  return g_pFEInput != nullptr && g_pFEInput->IsAutoPressed(pad, action, /*remap=*/true);
}

TLSlide* GridSlideOf(TLComponentInstance* parent) {
  return parent == nullptr || parent->GetComponent() == nullptr ? nullptr : parent->GetActiveSlide();
}

}  // namespace

// A parent with nothing to play counts as played, so a caller never waits on an animation that
// cannot run. With a start time of 2.0 and a duration of 0.5 the answer turns true at 2.5.
bool GridParentSlidePlayed(TLComponentInstance* parent) {
  if (parent == nullptr || parent->GetComponent() == nullptr) return true;
  const TLSlide* slide = parent->GetActiveSlide();
  return slide == nullptr || slide->GetCurrentTime() >= slide->m_fStartTime + slide->m_fDuration;
}

// ---- the template --------------------------------------------------------------------

template <typename T>
IGridComponent<T>::IGridComponent(TLComponentInstance* parent, const char* highlightName, bool mirrored)
    : mParentComponent(parent), mIsMirrored(mirrored) {
  // Looked up before the menu is made, because the menu takes the highlighter in its constructor.
  // A miss leaves null, which SelectCellById and SetHighlightVisible both test for.
  mHighliteComponent = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(GridSlideOf(parent), highlightName);
  if (mHighliteComponent == nullptr)
    OSReport("Grid: the highlight \"%s\" is missing from its grid's slide\n", highlightName);
#if TZ_RELEASE
  // Sounds on; an inactive cell is drawn black in its own alpha.
  mMapMenu = new FEMapMenu(mHighliteComponent, true);
#else
  mMapMenu = new FEMapMenu(mHighliteComponent);
  mMapMenu->m_currentSelectIndex = 0;
  mMapMenu->m_isRandomizing = false;
  mMapMenu->m_disabledMultColor = FE_MAP_MENU_DISABLED_MULT_COLOR;
  mMapMenu->m_makeSounds = true;
#endif
}

template <typename T>
IGridComponent<T>::~IGridComponent() {
  delete mMapMenu;
  // Frees only the array of pointers; the instances belong to the slide. The array is still null
  // if BuildMapMenu never ran, which delete[] accepts.
  delete[] mInstanceTable;
}

template <typename T>
TLInstance* IGridComponent<T>::FindCellInstance(const char* name) const {
  TLInstance* found = FEFinder<TLInstance, 0>::Find(GridSlideOf(mParentComponent), name);
  if (found == nullptr) OSReport("Grid: the cell \"%s\" is missing from its slide; it shows no icon\n", name);
  return found;
}

// Replaces only the instance pointers. Active flags, neighbours and the selection carry over, so a
// cell locked on one slide is still locked on the next.
template <typename T>
void IGridComponent<T>::BindCells(const GridCellItem* table, int count) {
  for (int row = 0; row < count; ++row) {
    TLInstance* instance = FindCellInstance(table[row].instanceName);
    mInstanceTable[table[row].cellId] = instance;
    // A null from a failed lookup is stored too, so no item keeps an icon from the previous slide.
    if (ItemEntry* cell = FindCell(table[row].cellId)) cell->Icon = instance;
  }
}

template <typename T>
void IGridComponent<T>::BuildCells(const GridCellItem* table, int count, int columns) {
  delete[] mInstanceTable;
  // The array is indexed by cell id, not by row, so a table's ids must all lie within 0 to count -
  // 1. The empty parentheses set every entry to null.
  mInstanceTable = new TLInstance*[count]();
  for (int row = 0; row < count; ++row) mInstanceTable[table[row].cellId] = FindCellInstance(table[row].instanceName);

  // Moves wrap within the row and the column.
  for (int i = 0; i < count; ++i) {
    const int col = i % columns;
    ItemEntry cell;
    cell.ItemID = table[i].cellId;
    cell.Icon = mInstanceTable[cell.ItemID];
    cell.Active = true;
    // Neighbours are stored as ids taken from the table, since row order need not be id order. In
    // the 3 x 3 grid, i = 2 is in column 2: its Left is row entry 1 and its Right wraps to entry
    // 0.
    cell.Left = table[col == 0 ? i + columns - 1 : i - 1].cellId;
    cell.Right = table[col == columns - 1 ? i - (columns - 1) : i + 1].cellId;
    // Adding count first keeps the remainder from going negative: with 9 cells in 3 columns, i = 1
    // gives (1 + 9 - 3) % 9 = 7, the bottom of the same column. Down from 7 gives 10 % 9 = 1. This
    // relies on every row being full.
    cell.Up = table[(i + count - columns) % count].cellId;
    cell.Down = table[(i + columns) % count].cellId;
    if (mMapMenu->AddItem(cell)) RefreshCellColour(mMapMenu->m_items[mMapMenu->m_numItems - 1]);
  }
  SelectCellById(table[0].cellId);
}

// Call it after RebuildInstanceTable: the highlight is placed at the selected cell's icon, which
// must already be the new slide's.
template <typename T>
void IGridComponent<T>::RebindHighliteComponent(const char* name) {
  mHighliteComponent = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(GridSlideOf(mParentComponent), name);
  if (mHighliteComponent == nullptr) OSReport("Grid: the highlight \"%s\" is missing from its grid's slide\n", name);
  mMapMenu->m_highlighter = mHighliteComponent;
  // Selecting the current cell again changes no index but moves the new highlighter into place.
  // With no selection, -1 matches no cell of either table.
  SelectCellById(SelectedCell() != nullptr ? SelectedCell()->ItemID : -1);
}

template <typename T>
ItemEntry* IGridComponent<T>::FindCell(int cellId) {
  const int index = mMapMenu->FindIndex(cellId);
  return index < 0 ? nullptr : &mMapMenu->m_items[index];
}

// Null until the first cell is added: the index starts at 0, which is not below an item count of
// 0.
template <typename T>
ItemEntry* IGridComponent<T>::SelectedCell() {
  const int index = mMapMenu->m_currentSelectIndex;
  return index >= 0 && index < mMapMenu->m_numItems ? &mMapMenu->m_items[index] : nullptr;
}

template <typename T>
const ItemEntry* IGridComponent<T>::SelectedCell() const {
  const int index = mMapMenu->m_currentSelectIndex;
  return index >= 0 && index < mMapMenu->m_numItems ? &mMapMenu->m_items[index] : nullptr;
}

template <typename T>
void IGridComponent<T>::SelectCellById(int cellId) {
  const int index = mMapMenu->FindIndex(cellId);
  if (index >= 0) mMapMenu->m_currentSelectIndex = static_cast<s8>(index);
  const ItemEntry* cell = SelectedCell();
  // A cell without an icon is still selected; the highlighter then stays where it was.
  if (mMapMenu->m_highlighter != nullptr && cell != nullptr && cell->Icon != nullptr) {
    const feVector3& at = cell->Icon->GetPosition();
    mMapMenu->m_highlighter->SetAssetPosition(at.x, at.y, at.z);
  }
}

// Starts from the library colour on each call, not from the colour now shown, so repeated calls do
// not darken a cell further. With a multiplier of 0.5 a channel of 200 becomes 100 every time.
// Alpha is left alone.
template <typename T>
void IGridComponent<T>::RefreshCellColour(ItemEntry& cell) {
  if (cell.Icon == nullptr || cell.Icon->GetLibRefObject() == nullptr) return;
  tzColour colour = cell.Icon->GetLibRefObject()->GetColour();
  if (!cell.Active) {
    const f32 mult = mMapMenu->m_disabledMultColor;
    for (int channel : {TZ_COLOUR_RED, TZ_COLOUR_GREEN, TZ_COLOUR_BLUE})
      colour.c[channel] = static_cast<u8>(static_cast<int>(colour.c[channel] * mult));
  }
  cell.Icon->SetAssetColour(colour);
}

template <typename T>
void IGridComponent<T>::RefreshAllColours() {
  for (int i = 0; i < mMapMenu->m_numItems; ++i) RefreshCellColour(mMapMenu->m_items[i]);
}

// On the captain grid this also activates the super team's cell; while that team is locked, the
// next Update turns it off again before reading input.
template <typename T>
void IGridComponent<T>::SetAllCellsActive(bool active) {
  for (int i = 0; i < mMapMenu->m_numItems; ++i) {
    mMapMenu->m_items[i].Active = active;
    RefreshCellColour(mMapMenu->m_items[i]);
  }
}

// The selection does not move, even when the locked cell is the selected one.
template <typename T>
void IGridComponent<T>::LockCell(int cellId) {
  ItemEntry* cell = FindCell(cellId);
  if (cell == nullptr) return;
  cell->Active = false;
  RefreshCellColour(*cell);
}

template <typename T>
void IGridComponent<T>::SetHighlightVisible(bool visible) {
  if (mHighliteComponent != nullptr) mHighliteComponent->m_bVisible = visible ? 1 : 0;
}

template <typename T>
void IGridComponent<T>::HandleInput(eFEINPUT_PAD pad) {
  const ItemEntry* before = SelectedCell();
  const int previousId = before != nullptr ? before->ItemID : -1;
  // Cleared before any early return, so the flag describes this call alone.
  mHasChangedSinceLastUpdate = false;
  if (before == nullptr) return;

  NavDirection taken;
  int target;
  // A mirrored grid swaps both the neighbour and the sound's direction. From the captain grid's
  // first cell, pad left follows Right to TEAM_FENNET and plays the DIR_RIGHT sound.
  if (AutoPressed(pad, PAD_DPAD_LEFT)) {
    taken = mIsMirrored ? DIR_RIGHT : DIR_LEFT;
    target = mIsMirrored ? before->Right : before->Left;
  } else if (AutoPressed(pad, PAD_DPAD_RIGHT)) {
    taken = mIsMirrored ? DIR_LEFT : DIR_RIGHT;
    target = mIsMirrored ? before->Left : before->Right;
  } else if (AutoPressed(pad, PAD_DPAD_UP)) {
    taken = DIR_UP;
    target = before->Up;
  } else if (AutoPressed(pad, PAD_DPAD_DOWN)) {
    taken = DIR_DOWN;
    target = before->Down;
  } else {
    return;
  }
  // An id of -1 stands for no neighbour: no move and no sound.
  if (target == -1) return;
  SelectCellById(target);
  if (mMapMenu->m_makeSounds) PlayGridSound(NavDirection2SoundMap[taken]);
  const ItemEntry* after = SelectedCell();
  if (after != nullptr && after->ItemID != previousId) mHasChangedSinceLastUpdate = true;
}

template <typename T>
void IGridComponent<T>::FinishUpdate() {
  // The flag is a one-time request: it is cleared as the highlight is shown, so a later hide by
  // the owner is not undone on the next frame.
  if (mHighliteVisibilityAtAnimEnd && GridParentSlidePlayed(mParentComponent)) {
    mHighliteVisibilityAtAnimEnd = false;
    SetHighlightVisible(true);
  }
  mMapMenu->Update(0.0f);
}

// The template's bodies are in this source file, so other files can link only to the types
// instantiated here. A grid over another id type needs its own line.
template class IGridComponent<eTeamID>;
template class IGridComponent<eSidekickID>;

// ---- captains --------------------------------------------------------------------------

ICaptainGridComponent::ICaptainGridComponent(TLComponentInstance* parent, bool mirrored)
    : IGridComponent<eTeamID>(parent, GRID_HIGHLIGHT_NAME, mirrored) {}

void ICaptainGridComponent::BuildMapMenu() { BuildCells(CaptainCellItems, CAPTAIN_GRID_CELLS, CAPTAIN_GRID_COLUMNS); }

// Icons are bound first because the colour steps write to them: the new slide's instances do not
// yet show which cells are inactive.
void ICaptainGridComponent::RebuildInstanceTable() {
  BindCells(CaptainCellItems, CAPTAIN_GRID_CELLS);
  ApplyDerivevRule();
  RefreshAllColours();
}

// Only ever turns the cell off. An unlocked team whose cell the owner made inactive stays
// inactive, and without a GameInfoManager the team counts as locked.
void ICaptainGridComponent::ApplyDerivevRule() {
  ItemEntry* cell = FindCell(TEAM_DERIVEV);
  if (cell == nullptr) return;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  const bool unlocked = info != nullptr && info->IsSuperTeamUnlocked();
  if (!(unlocked && cell->Active)) cell->Active = false;
  RefreshCellColour(*cell);
}

// The requested state is written first so that the rule can take it back: SetValid(TEAM_DERIVEV,
// true) while the team is locked ends with the cell inactive.
void ICaptainGridComponent::SetValid(eTeamID team, bool valid) {
  ItemEntry* cell = FindCell(team);
  if (cell == nullptr) return;
  cell->Active = valid;
  if (team == TEAM_DERIVEV) ApplyDerivevRule();
  RefreshCellColour(*cell);
}

void ICaptainGridComponent::Update(eFEINPUT_PAD pad) {
  ApplyDerivevRule();
  HandleInput(pad);
  FinishUpdate();
}

// The replacement matters because SelectCellById ignores unknown ids, which would leave the
// highlight on the earlier choice.
void ICaptainGridComponent::MoveHighlightToTarget(eTeamID team) {
  if (team < 0 || team >= TEAM_NUM) team = TEAM_VANTOR;
  SelectCellById(team);
}

// Does not look at Active, so the team of a dimmed cell is returned as well; the owner must check
// the cell before accepting the choice.
eTeamID ICaptainGridComponent::GetSelectedItem() const {
  const ItemEntry* cell = SelectedCell();
  if (cell == nullptr) return TEAM_INVALID;
  for (const GridCellItem& row : CaptainCellItems)
    if (row.cellId == cell->ItemID) return static_cast<eTeamID>(row.cellId);
  return TEAM_INVALID;
}

// ---- sidekicks ---------------------------------------------------------------------------

ISidekickGridComponent::ISidekickGridComponent(TLComponentInstance* parent, bool mirrored)
    : IGridComponent<eSidekickID>(parent, GRID_HIGHLIGHT_NAME, mirrored) {}

// The inverse of CellToSidekick for the four listed ids: SK_SNOUTA gives 2, and 2 gives SK_SNOUTA.
int ISidekickGridComponent::SidekickToCell(eSidekickID sidekick) {
  for (int cell = 0; cell < SIDEKICK_GRID_CELLS; ++cell)
    if (kSidekickByCell[cell] == sidekick) return cell;
  return 0;
}

eSidekickID ISidekickGridComponent::CellToSidekick(int cellId) {
  return cellId >= 0 && cellId < SIDEKICK_GRID_CELLS ? kSidekickByCell[cellId] : SK_NIBBET;
}

void ISidekickGridComponent::BuildMapMenu() { BuildCells(SidekickCellItems, SIDEKICK_GRID_CELLS, SIDEKICK_GRID_COLUMNS); }

void ISidekickGridComponent::RebuildInstanceTable() { BindCells(SidekickCellItems, SIDEKICK_GRID_CELLS); }

void ISidekickGridComponent::Update(eFEINPUT_PAD pad) {
  HandleInput(pad);
  FinishUpdate();
}

void ISidekickGridComponent::MoveHighlightToTarget(eSidekickID sidekick) { SelectCellById(SidekickToCell(sidekick)); }

// With no selected cell the id is -1, which CellToSidekick turns into SK_NIBBET, so a caller
// cannot tell that case from a real choice of Nibbet.
eSidekickID ISidekickGridComponent::GetSelectedItem() const {
  const ItemEntry* cell = SelectedCell();
  return CellToSidekick(cell != nullptr ? cell->ItemID : -1);
}
