// The loading manager's queue and its frame task.
#include "engine/global/src/loader/loadingmanager.h"

#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "sdk/os/os.h"

namespace {

// Runs loaders one at a time from a circular array. QueueLoader starts a loader itself only when
// nothing is waiting, and otherwise appends it unstarted; Run polls the head each frame, retires
// it once it reports finished and starts the next through StartTimed. m_CurrEntry and m_NumEntries
// together say which slots are live, so both must be up to date before a new head is started.
constexpr const char* kMsgStarting = "LoadingManager: Starting loader: %s\n";

// Starts the head loader that the queue has just reached, timing the start.
void StartTimed(LoadingManager* manager, Loader* loader) {
  tDebugPrintManager::Print(DC_LOADER, kMsgStarting, loader->GetName());
  const u32 start = tzGetTicker();
  loader->StartLoad(manager);
  const f32 ms = tzGetTickerDifference(start, tzGetTicker());
  if (ms > LOADER_BLOCK_BUDGET_MS) {
    tDebugPrintManager::Print(DC_LOADER, "LoadingManager: Loader %s blocked in StartLoad() for %f ms\n",
                              loader->GetName(), static_cast<double>(ms));
  } else {
    tDebugPrintManager::Print(DC_LOADER, "LoadingManager: Loader %s took %f in StartLoad()\n", loader->GetName(),
                              static_cast<double>(ms));
  }
}

}  // namespace

LoadingManager::LoadingManager(unsigned maxEntries)
    : m_MaxEntries(maxEntries), m_CurrEntry(0), m_NumEntries(0), m_LoaderQueue(nullptr), m_LoadFinished(0) {
  m_LoaderQueue = static_cast<Loader**>(
      TZ_MALLOC(static_cast<u32>(maxEntries * sizeof(Loader*)), 8, false, "Engine/Loading Manager/Queue"));
}

// Frees only the array of pointers; loaders still in the queue are not deleted.
LoadingManager::~LoadingManager() { tzFree(m_LoaderQueue); }

bool LoadingManager::QueueLoader(Loader* loader) {
  // With m_MaxEntries 0 this refuses every loader, which also keeps the modulo below from dividing
  // by zero.
  if (m_NumEntries >= m_MaxEntries) {
    OSReport("LoadingManager: refused loader %s: all %u queue entries are in use\n", loader->GetName(),
             m_MaxEntries);
    return false;
  }
  if (m_NumEntries == 0) {
    tDebugPrintManager::Print(DC_LOADER, kMsgStarting, loader->GetName());
    if (loader->StartLoad(this)) return true;
  }
  // The tail wraps: with 20 entries, the head at 18 and 3 loaders queued, the new one goes to slot
  // 21 % 20 = 1.
  m_LoaderQueue[(m_CurrEntry + m_NumEntries) % m_MaxEntries] = loader;
  ++m_NumEntries;
  m_LoadFinished = 0;
  return true;
}

void LoadingManager::Run(float dt) {
  if (m_NumEntries == 0) return;
  bool finished = false;
  if (!m_LoadFinished) {
    Loader* head = m_LoaderQueue[m_CurrEntry];
    const u32 start = tzGetTicker();
    finished = head->Update();
    const f32 ms = tzGetTickerDifference(start, tzGetTicker());
    if (ms > LOADER_BLOCK_BUDGET_MS) {
      tDebugPrintManager::Print(DC_LOADER, "LoadingManager: Loader %s blocked in Update() for %f ms\n",
                                head->GetName(), static_cast<double>(ms));
    }
  }
  if (!m_LoadFinished && !finished) return;

  m_LoadFinished = 0;
  // The finished head leaves the queue before the next start, so a loader queued from inside that
  // StartLoad lands behind the new head.
  --m_NumEntries;
  m_CurrEntry = (m_CurrEntry + 1) % m_MaxEntries;
  if (m_NumEntries == 0) {
    m_LoadFinished = 1;
    return;
  }
  // Its result is not consulted: a loader started from the queue is retired
  // only by a later Update.
  StartTimed(this, m_LoaderQueue[m_CurrEntry]);
}
