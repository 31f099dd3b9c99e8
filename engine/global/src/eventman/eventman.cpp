// The event pool, its queues, the handlers and the dispatch.
#include "engine/global/src/eventman/eventman.h"

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/rings.h"
#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"

// Events live in a fixed pool of equal records that move between rings: free, posted, posted from
// a handler, and locked. Create builds the pool and must come first; CreateValidEvent then takes a
// free record and queues it, and DispatchEvents drains the queue, calls the handlers whose mask
// meets the event's destinations and gives the records back. A ring pointer names the last
// element, so its next is the first. The dispatching flag keeps events posted by callbacks out of
// the queue being drained.
EventManager* g_pEventManager = nullptr;

namespace {

constexpr const char* kMsgAllocating = "Event Manager: Allocating %d events of size %d. Total = %d bytes\n";
constexpr const char* kMsgSizeMismatch = "Event Manager: Size mismatch on event creation (%d vs %d)!\n";
constexpr const char* kMsgNoFreeEvents = "Event Manager: There are no more free events in the free event list!\n";
constexpr const char* kMsgNoData = "Error: Trying to get event data on event with none!\n";
constexpr const char* kMsgWrongData = "Error: GetData() failed! Data types do not match!\n";

// The record size a request gets on this host: never below the host's floor,
// and a whole number of alignment units so that every record stays aligned.
u32 HostRecordSize(unsigned requested) {
  // A request of 64 becomes 128, the floor; 130 becomes (130 + 7) & ~7 = 136. The mask works only
  // while EVENT_ALIGNMENT is a power of two.
  u32 size = requested < EVENT_RECORD_SIZE ? EVENT_RECORD_SIZE : requested;
  return (size + EVENT_ALIGNMENT - 1) & ~(EVENT_ALIGNMENT - 1);
}

// Gives a record an empty header: no links in use, no holders, no payload.
Event* ResetRecord(void* record) { return new (record) Event; }

}  // namespace

// ---- payload refusals ----------------------------------------------------------------

namespace EventDetail {

void ReportNoData() {
  tzPrintf("%s", kMsgNoData);
  OSReport("%s", kMsgNoData);
}

void ReportWrongData() {
  tzPrintf("%s", kMsgWrongData);
  OSReport("%s", kMsgWrongData);
}

}  // namespace EventDetail

// ---- start-up ------------------------------------------------------------------------

EventManager* EventManager::Create(unsigned count, unsigned size) {
  const u32 recordSize = HostRecordSize(size);
  // The product is taken in 64 bits so that a large count cannot wrap round and slip under the
  // limit below. 128 records of 128 bytes make 16384.
  const u64 total = static_cast<u64>(count) * recordSize;
  if (total > TZ_HEAP_MAX_REQUEST) {
    tzBreak("Event Manager: the event pool does not fit one heap block");
  }

  EventManager* manager = new EventManager;
  manager->m_uEventCount = count;
  manager->m_uEventSize = recordSize;
  manager->m_pEventMemoryBlock =
      static_cast<u8*>(TZ_MALLOC(static_cast<u32>(total), EVENT_ALIGNMENT, false, "Engine/Event Manager/Pool"));
  tzPrintf(kMsgAllocating, static_cast<int>(count), static_cast<int>(recordSize), static_cast<int>(total));
  for (u32 i = 0; i < count; ++i) {
    Event* event = ResetRecord(manager->m_pEventMemoryBlock + static_cast<std::size_t>(i) * recordSize);
    tzDLRingAddEnd(&manager->m_freeEventList, event);
  }
  // The hook runs before g_pEventManager is set, so it must work through the manager it is handed.
  // If it makes no table, the destination count stays 0 and no event reaches a handler.
  SetupDestArray(manager);
  g_pEventManager = manager;
  return manager;
}

void EventManager::AllocateDestArray(unsigned count, unsigned defaultMask) {
  if (m_pEventDestinationArray != nullptr) tzFree(m_pEventDestinationArray);
  m_pEventDestinationArray = static_cast<u32*>(
      TZ_MALLOC(static_cast<u32>(count * sizeof(u32)), EVENT_ALIGNMENT, false, "Engine/Event Manager/Destinations"));
  m_uEventDestinationCount = count;
  for (u32 i = 0; i < count; ++i) m_pEventDestinationArray[i] = defaultMask;
}

EventManager::~EventManager() {
  tzFree(m_pEventMemoryBlock);
  tzFree(m_pEventDestinationArray);
  while (m_handlerList != nullptr) {
    EventHandler* handler = tzDLRingRemoveStart(&m_handlerList);
    handler->~EventHandler();
    tzFree(handler);
  }
  if (g_pEventManager == this) g_pEventManager = nullptr;
}

// ---- handlers ---------------------------------------------------------------------------

EventHandler* EventManager::AddEventHandler(EventCallback callback, void* param, unsigned mask) {
  void* block = TZ_MALLOC(sizeof(EventHandler), EVENT_ALIGNMENT, false, "Engine/Event Manager/Handler");
  EventHandler* handler = new (block) EventHandler;
  handler->m_pCBFunction = callback;
  handler->m_pCBParam = param;
  handler->m_uDestinationMask = mask;
  tzDLRingAddEnd(&m_handlerList, handler);
  return handler;
}

void EventManager::RemoveEventHandler(EventHandler* handler) {
  // The dispatch reads the next handler from the one it has just called.
  TZ_ASSERT(!m_bDispatchingEvents);
  tzDLRingRemove(&m_handlerList, handler);
  handler->~EventHandler();
  tzFree(handler);
}

// ---- posting ------------------------------------------------------------------------------

Event* EventManager::CreateValidEvent(unsigned eventID, unsigned size) {
  if (size > m_uEventSize) {
    tzPrintf(kMsgSizeMismatch, static_cast<int>(m_uEventSize), static_cast<int>(size));
    OSReport(kMsgSizeMismatch, static_cast<int>(m_uEventSize), static_cast<int>(size));
    OSReport("Event Manager: event %u refused\n", eventID);
    return nullptr;
  }
  if (m_freeEventList == nullptr) {
    tzPrintf("%s", kMsgNoFreeEvents);
    OSReport("%s", kMsgNoFreeEvents);
    OSReport("Event Manager: event %u lost: all %u events are pending\n", eventID, m_uEventCount);
    return nullptr;
  }
  Event* event = tzDLRingRemoveStart(&m_freeEventList);
  // A callback's event waits in its own ring. In the posted ring it would be delivered by the loop
  // now running, and a handler that answers each event with another could keep that loop from
  // ending.
  if (m_bDispatchingEvents) {
    tzDLRingAddEnd(&m_postedFromHandlerEventList, event);
  } else {
    tzDLRingAddEnd(&m_postedEventList, event);
  }
  event->m_uEventID = eventID;
  // A record reused without a new payload would still carry its last one; a
  // payload-less event must read as such.
  new (static_cast<void*>(&event->m_data)) EventData;
  // The event is already queued when it is returned, so the poster must build its payload before
  // the next dispatch.
  return event;
}

// ---- dispatch -------------------------------------------------------------------------------

void EventManager::DispatchEvents() {
  m_bDispatchingEvents = 1;
  while (m_postedEventList != nullptr) {
    // The record leaves the queue before a callback sees it but joins the free ring only after the
    // last one has returned, so a callback that posts cannot be given the record it is reading.
    Event* event = tzDLRingRemoveStart(&m_postedEventList);
    if (event->m_uEventID >= m_uEventDestinationCount) {
      OSReport("Event Manager: event %u delivered to no one: the destination table has %u entries\n",
               event->m_uEventID, m_uEventDestinationCount);
    } else if (m_handlerList != nullptr) {
      const u32 destinations = m_pEventDestinationArray[event->m_uEventID];
      // The end is the ring's head as it stands after each call, so a handler
      // added by a callback hears this event too.
      EventHandler* handler = m_handlerList->next;
      for (;;) {
        // One shared bit is enough: destinations 0x6 reach a handler with mask 0x4 but not one
        // with mask 0x1. A mask of 0 hears nothing.
        if ((handler->m_uDestinationMask & destinations) != 0) {
          handler->m_pCBFunction(event, handler->m_pCBParam);
        }
        if (handler == m_handlerList) break;
        handler = handler->next;
      }
    }
    // A record whose count is not 0 stays out of the free ring, so that a later post cannot
    // overwrite its payload.
    if (event->m_nReferenceCount != 0) {
      tzDLRingAddEnd(&m_lockedEventList, event);
    } else {
      tzDLRingAddEnd(&m_freeEventList, event);
    }
  }
  m_bDispatchingEvents = 0;
  // The posted ring is empty here, so taking over the other ring loses nothing; clearing the
  // second pointer keeps the two from sharing records.
  m_postedEventList = m_postedFromHandlerEventList;
  m_postedFromHandlerEventList = nullptr;
}
