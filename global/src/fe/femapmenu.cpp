// The map menu.
#include "global/src/fe/femapmenu.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/math/random.h"
#include "sdk/os/os.h"

const char* const NavDirection2SoundMap[NUM_DIRS] = {
    "sfx_option_scroll_right",
    "sfx_option_scroll_left",
    "sfx_option_scroll_down",
    "sfx_option_scroll_up",
};

namespace {

// A draw of the walk: 0 right, 1 left, 2 up, 3 down.
constexpr NavDirection kWalkDirections[NUM_DIRS] = {DIR_RIGHT, DIR_LEFT, DIR_UP, DIR_DOWN};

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

FEMapMenu::FEMapMenu(TLInstance* highlighter) : m_highlighter(highlighter) {}

bool FEMapMenu::AddItem(const ItemEntry& entry) {
  if (m_numItems >= FE_MAP_MENU_MAX_ITEMS) {
    OSReport("FEMapMenu: cell %d refused: the menu holds its %d cells\n", entry.ItemID, FE_MAP_MENU_MAX_ITEMS);
    return false;
  }
  m_items[m_numItems++] = entry;
  return true;
}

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
  const feVector3& at = icon->GetPosition();
  m_highlighter->SetAssetPosition(at.x, at.y, at.z);
}

bool FEMapMenu::RandomStep() {
  if (!HasCurrent()) return false;
  const ItemEntry& cell = m_items[m_currentSelectIndex];
  bool drawn[NUM_DIRS] = {};
  int drawnCount = 0;
  while (drawnCount < NUM_DIRS) {
    const u32 draw = tzRandom(NUM_DIRS, &tzDefaultSeed);
    const NavDirection direction = kWalkDirections[draw];
    const int target = Neighbour(cell, direction);
    if (target != -1) {
      const int index = FindIndex(target);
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
  if (m_randDeltaTime < FE_MAP_MENU_RANDOM_STEP_TIME) return;
  if (!RandomStep()) {
    // A cell without neighbours: the walk cannot go on.
    m_isRandomizing = false;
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
      ++m_numCyclesRemaining;
    }
  }
}
