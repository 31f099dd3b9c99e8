// Loaders and the loading manager: a match is loaded in steps, each a Loader
// of the game, which the loading task runs one at a time.
//
// A loader is started, then polled once a frame until it reports that it has
// finished, and then the next one is started.  A loader that finishes inside
// its start is never queued.  Calls that block a frame for longer than the
// budget are reported on the loader print channel.  Main thread only.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// Queue entries of the game's loading manager.
constexpr u32 LOADING_MANAGER_ENTRIES = 20;
// A single StartLoad or Update taking longer than this (about two frames at
// 60 Hz) is reported.
constexpr f32 LOADER_BLOCK_BUDGET_MS = 34.0f;

class LoadingManager;

// ---- loaders -----------------------------------------------------------------------

// One step of a load.
class Loader {
public:
  virtual ~Loader() = default;
  // Begins the work (or does all of it); true when it has already finished.
  virtual bool StartLoad(LoadingManager* manager) = 0;
  // Polled once a frame after the start; true once finished.  The default
  // never finishes: a loader that may wait in the queue must override it.
  virtual bool Update() { return false; }
  // The loader's name for the messages.
  virtual const char* GetName() { return "Loader"; }
};

// ---- the loading manager ----------------------------------------------------------------

// The frame task that runs queued loaders (priority 6, every state).
class LoadingManager : public tzTask {
public:
  // An idle manager whose queue holds maxEntries loaders (from the main heap).
  explicit LoadingManager(unsigned maxEntries);
  // Gives the queue back to the heap.
  ~LoadingManager();
  LoadingManager(const LoadingManager&) = delete;
  LoadingManager& operator=(const LoadingManager&) = delete;

  // Into an empty queue: starts the loader at once, and keeps it only when it
  // has not finished.  Behind other loaders: queues it unstarted.  False,
  // reported, when the queue is full: the loader is neither started nor kept.
  bool QueueLoader(Loader* loader);

  // Once a frame: polls the head loader; when it has finished, retires it and
  // starts the next.
  void Run(float dt) override;
  const char* GetName() override { return "Loading Manager"; }

  u32 m_MaxEntries;
  u32 m_CurrEntry;        // the head of the queue
  u32 m_NumEntries;       // loaders in the queue, the head included
  Loader** m_LoaderQueue; // circular from m_CurrEntry
  u8 m_LoadFinished;      // the queue has just run empty; cleared by QueueLoader
};
