// Game events: posted by any part of the game during a frame, delivered
// together at the end of the frame to every handler whose group mask shares a
// bit with the event number's destinations.
//
// Events come from a fixed pool made at start-up, so posting never allocates.
// The event numbers, the payload classes and the destination table are the
// game's (global/src/gevent); this library owns the pool, the queues, the
// handlers and the dispatch.  Main thread only; nothing is locked.
//
// Posting an event with a payload:
//
//   Event* e = g_pEventManager->CreateValidEvent(id, EventManager::RecordSize<GoalScoredData>());
//   if (e != nullptr) {
//     GoalScoredData* data = e->ConstructData<GoalScoredData>();
//     data->uTeamIndex = ...;
//   }
//
// A payload class derives from EventData, declares its tag as
// `static constexpr s32 ID` and returns it from GetID; next to it stands
// `static_assert(EventManager::PayloadFits<ThePayload>())`.
#pragma once

#include <new>
#include <type_traits>

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// The pool the game makes at start-up: 128 events a frame is the limit of the
// whole game.  The console's records were 64 bytes.
constexpr u32 EVENT_POOL_COUNT = 128;
constexpr u32 EVENT_CONSOLE_RECORD_SIZE = 64;
// A record on this host.  The header's links and the payloads' pointers doubled
// in size, so the console's 64 bytes become 128: every payload that fitted the
// console's record fits here.  Create never makes smaller records than this.
constexpr u32 EVENT_RECORD_SIZE = 2 * EVENT_CONSOLE_RECORD_SIZE;
// Alignment of the pool and of its records (records are rounded up to it).
constexpr u32 EVENT_ALIGNMENT = 8;

// A payload tag meaning "no payload".
constexpr s32 EVENT_NO_DATA_ID = -1;

// Every group: a handler with this mask hears every event, and the
// destination table starts with it for every event number.
constexpr u32 EVENT_ALL_GROUPS = 0xFFFFFFFFu;

// ---- payloads --------------------------------------------------------------------

// The base of every payload class; the base itself means "no payload".
// Payloads are built in place in a pool record and never destroyed: a record
// is simply reused.
class EventData {
public:
  // The payload's type tag; EVENT_NO_DATA_ID for the base.
  virtual s32 GetID() const { return EVENT_NO_DATA_ID; }
};

// ---- events ----------------------------------------------------------------------

// The header of every pool record; the payload object starts at m_data and
// runs to the end of the record.
class Event {
public:
  // The payload as a T, or null with a message when the event has none or a
  // payload of another class.  A handler ignores an event for which it is null.
  template <typename T>
  T* GetData();

  // The payload object, whatever its class.
  EventData* GetPayload() { return std::launder(&m_data); }

  // Builds a T in place as the event's payload (arguments go to its
  // constructor) and returns it.  T must pass EventManager::PayloadFits, and
  // the event must have been created with at least RecordSize<T>().
  template <typename T, typename... Args>
  T* ConstructData(Args&&... args);

  Event* next = nullptr;
  Event* prev = nullptr;
  u32 m_uEventID = 0;
  // Holders beyond dispatch; 0 on creation, and nothing raises it yet.
  s32 m_nReferenceCount = 0;
  EventData m_data;
};

// The bytes of a record before the payload object.
constexpr u32 EVENT_PAYLOAD_OFFSET = static_cast<u32>(sizeof(Event) - sizeof(EventData));

// ---- handlers ----------------------------------------------------------------------

typedef void (*EventCallback)(Event* event, void* param);

// One registered handler; the caller keeps it to remove the handler later.
class EventHandler {
public:
  EventHandler* next = nullptr;
  EventHandler* prev = nullptr;
  EventCallback m_pCBFunction = nullptr;
  void* m_pCBParam = nullptr;
  u32 m_uDestinationMask = 0;
};

// ---- the event manager ----------------------------------------------------------------

class EventManager {
public:
  // start-up

  // Call once at start-up, before the first handler is registered: makes the
  // manager with a pool of count records of at least size bytes (never less
  // than EVENT_RECORD_SIZE on this host), has the game's table filled by
  // SetupDestArray and stores the manager in g_pEventManager.
  static EventManager* Create(unsigned count, unsigned size);
  // The game's hook, called once by Create: allocates the destination table
  // with AllocateDestArray and writes the masks of individual event numbers.
  // Bound at link time: the game's events (global/src/gevent, md_gevent, named
  // in md_eventman's HOOKS) define it.
  static void SetupDestArray(EventManager* manager);
  // Makes the destination table: count event numbers, each with defaultMask.
  // An event number from count upwards goes to no one.
  void AllocateDestArray(unsigned count, unsigned defaultMask);
  // Frees the pool and the table and deletes every handler still registered.
  virtual ~EventManager();

  // handlers

  // Registers a handler at the end of the ring (handlers hear each event in
  // their order of registration) and returns it.  A handler added by a
  // callback during a dispatch already hears the event being delivered.
  EventHandler* AddEventHandler(EventCallback callback, void* param, unsigned mask);
  // Unlinks and deletes the handler.  Not while a dispatch runs.
  void RemoveEventHandler(EventHandler* handler);

  // posting

  // Posts an event of the given number whose record needs size bytes (header
  // and payload object, see RecordSize) and returns it, its payload set to
  // "no payload" until the poster builds one.  Null, reported, when size is
  // larger than a record or when all records are in use this frame; the event
  // is then lost and the poster must not build a payload.
  Event* CreateValidEvent(unsigned eventID, unsigned size);

  // dispatch

  // Delivers every event posted before this call, in order of posting, to the
  // handlers whose mask shares a bit with the event number's destinations, and
  // returns the records to the pool.  Events posted meanwhile are delivered by
  // the next dispatch.
  void DispatchEvents();

  // payload checks

  // The record a payload of class T needs.
  template <typename T>
  static constexpr u32 RecordSize() {
    return EVENT_PAYLOAD_OFFSET + static_cast<u32>(sizeof(T));
  }
  // True when T is a payload class that fits a record of this host: derived
  // from EventData, at most EVENT_RECORD_SIZE with the header, aligned no more
  // strictly than the records and trivially destructible (records are reused
  // without destroying their payloads).
  template <typename T>
  static constexpr bool PayloadFits() {
    return std::is_base_of_v<EventData, T> && RecordSize<T>() <= EVENT_RECORD_SIZE &&
           alignof(T) <= EVENT_ALIGNMENT && std::is_trivially_destructible_v<T>;
  }

  u8 m_bDispatchingEvents = 0;
  EventHandler* m_handlerList = nullptr;
  Event* m_freeEventList = nullptr;
  Event* m_lockedEventList = nullptr;
  Event* m_postedEventList = nullptr;
  Event* m_postedFromHandlerEventList = nullptr;
  u32* m_pEventDestinationArray = nullptr;
  u8* m_pEventMemoryBlock = nullptr;
  u32 m_uEventCount = 0;
  u32 m_uEventSize = 0;
  // Entries of m_pEventDestinationArray; the dispatch checks every event
  // number against it.
  u32 m_uEventDestinationCount = 0;

private:
  EventManager() = default;
  EventManager(const EventManager&) = delete;
  EventManager& operator=(const EventManager&) = delete;
};

// The one manager, set by EventManager::Create.
extern EventManager* g_pEventManager;

// ---- inline payload access ---------------------------------------------------------------

namespace EventDetail {
// The two refusals of GetData (debug print and report channel).
void ReportNoData();
void ReportWrongData();
}  // namespace EventDetail

template <typename T>
T* Event::GetData() {
  EventData* data = GetPayload();
  const s32 id = data->GetID();
  if (id == EVENT_NO_DATA_ID) {
    EventDetail::ReportNoData();
    return nullptr;
  }
  if (id != T::ID) {
    EventDetail::ReportWrongData();
    return nullptr;
  }
  return static_cast<T*>(data);
}

template <typename T, typename... Args>
T* Event::ConstructData(Args&&... args) {
  static_assert(EventManager::PayloadFits<T>(), "payload does not fit an event record");
  // The payload runs past m_data to the end of the record: address it from
  // the record, not from the member.
  void* payload = reinterpret_cast<u8*>(this) + EVENT_PAYLOAD_OFFSET;
  return new (payload) T(static_cast<Args&&>(args)...);
}
