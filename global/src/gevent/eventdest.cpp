// The destination of every game event number.
#include "engine/global/src/eventman/eventman.h"

namespace {

// Event numbers of the development program.
constexpr unsigned kGameEventCount = 86;

}  // namespace

void EventManager::SetupDestArray(EventManager* manager) {
  // Every event goes to every group until the game's event table replaces this.
  manager->AllocateDestArray(kGameEventCount, EVENT_ALL_GROUPS);
}
