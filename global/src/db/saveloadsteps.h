// The steps both programs' save and load flows share over the memory-card
// layer: the operation's state, its end, the mount's failure and the
// file-exists, format and delete flows.  Each program builds one save layer
// (saveload_dev.cpp or saveload_release.cpp), which includes this once.
#pragma once

#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/lunabox/src/card/memcard.h"
#include "global/src/db/saveload.h"
#include "sdk/os/os.h"

namespace SaveLoad {
namespace {

bool InOperation = false;
Callback g_Callback = nullptr;
// The save file the operation in progress holds open.
MemCard::MC_FILE* s_pOpenFile = nullptr;

u32 RoundUp(u32 value, u32 unit) { return (value + unit - 1) / unit * unit; }

constexpr u32 kBufferAlignment = 32;
// The operation buffers allocated and not yet freed.
u32 s_BuffersInUse = 0;

// A zero-filled buffer for card data, from the low end of the heap unless
// `fromTop`.
void* NewBuffer(u32 size, bool fromTop = false) {
  void* p = TZ_MALLOC(size, kBufferAlignment, fromTop, "SaveLoad");
  std::memset(p, 0, size);
  ++s_BuffersInUse;
  return p;
}

template <typename T>
void FreeBuffer(T*& p) {
  if (p == nullptr) return;
  tzFree(p);
  p = nullptr;
  --s_BuffersInUse;
}

MemCard& Card(u32 slot) { return g_MemCards[slot]; }

// The client callback, once, after the busy flag is cleared.
void Report(s32 result) {
  InOperation = false;
  const Callback callback = g_Callback;
  g_Callback = nullptr;
  if (callback != nullptr) callback(result);
}

// An operation's end: the open file closed, the card unmounted (the slot
// idle), the result reported.
void Finish(u32 slot, s32 result) {
  MemCard& card = Card(slot);
  if (s_pOpenFile != nullptr) {
    card.CloseFile(s_pOpenFile);
    s_pOpenFile = nullptr;
  }
  card.Unmount();
  Report(result);
}

// Every flow's mount step begins here: a failed mount finishes the flow.
bool MountFailed(u32 slot, s32 result) {
  if (result == 0) return false;
  Finish(slot, result);
  return true;
}

// ---- the operations' steps -----------------------------------------------------------

class FileExistsCallbacks {
public:
  long CardMountCB(unsigned long slot, long result, void*) {
    s32 r = s32(result);
    if (r == 0) r = Card(u32(slot)).FileExists(SAVELOAD_FILE_NAME);
    Finish(u32(slot), r);
    return 0;
  }
};

class FormatCallbacks {
public:
  long CardMountCB(unsigned long slot, long result, void*) {
    if (result != 0 && result != CARD_RESULT_BROKEN && result != CARD_RESULT_ENCODING) {
      Finish(u32(slot), s32(result));
      return 0;
    }
    const s32 r = Card(u32(slot)).FormatCard(MemCardFunctor(this, &FormatCallbacks::FormatDoneCB));
    if (r != 0) Finish(u32(slot), r);
    return 0;
  }
  long FormatDoneCB(unsigned long slot, long result, void*) {
    Finish(u32(slot), s32(result));
    return 0;
  }
};

class DeleteCallbacks {
public:
  long CardMountCB(unsigned long slot, long result, void*) {
    if (MountFailed(u32(slot), s32(result))) return 0;
    const s32 r = Card(u32(slot)).DeleteFile(SAVELOAD_FILE_NAME, MemCardFunctor(this, &DeleteCallbacks::DeleteDoneCB));
    if (r != 0) Finish(u32(slot), r);
    return 0;
  }
  long DeleteDoneCB(unsigned long slot, long result, void*) {
    Finish(u32(slot), s32(result));
    return 0;
  }
};

}  // namespace
}  // namespace SaveLoad
