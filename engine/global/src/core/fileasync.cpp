// The read queue: queuing, the head-and-tail phases of one read, the service
// step, the drive watch, cancelling and the blocking read built on them.
#include <cstdint>
#include <cstring>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/rings.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"

namespace {

// The last 0 to 31 bytes of every read arrive here as one whole unit.
alignas(TZ_READ_UNIT) u8 readBuffer32ByteLength[TZ_READ_UNIT];

u32 HeadBytes(const AsyncEntry* entry) { return static_cast<u32>(entry->ReadNumBytes) & ~(TZ_READ_UNIT - 1); }
u32 TailBytes(const AsyncEntry* entry) { return static_cast<u32>(entry->ReadNumBytes) - HeadBytes(entry); }

void ShowDiscMessage(s32 status) {
  if (g_HandleDVDMessageCallback.IsEmpty()) {
    OSReport("tzServiceFileSystem: the drive reports state %d and no disc-message display is registered\n", status);
    return;
  }
  g_HandleDVDMessageCallback(status);
}

#if TZ_RELEASE
// The graphics layer's loading state, kept off the screen while a message is up.
void (*s_SaveGraphicsState)() = nullptr;
void (*s_RestoreGraphicsState)() = nullptr;

// One pass of a wait for the drive: give the thread away, then let the game
// look at its reset button and pads.
void WaitPass() {
  OSYieldThread();
  if (!g_CheckForResetCB.IsEmpty()) g_CheckForResetCB();
}
#else
void WaitPass() { OSYieldThread(); }
#endif

// Waits out drive trouble.  A fatal error is shown once and then waited on for
// good: the program stops there with the message up (the release program's
// reset check still runs, so the console can be reset out of it).
void DriveWatch() {
  bool shown = false;
  s32 status;
  do {
    status = DVDGetDriveStatus();
    if (DVDIsTroubleStatus(status)) {
#if TZ_RELEASE
      if (!shown && s_SaveGraphicsState != nullptr) s_SaveGraphicsState();
#endif
      ShowDiscMessage(status);
      shown = true;
      do {
        WaitPass();
      } while (DVDGetDriveStatus() == status);
#if TZ_RELEASE
    } else if (status == DVD_STATE_BUSY && shown) {
      // The drive is reading again after the trouble: the retry is shown once
      // for each such spell.
      if (!g_HandleDVDRetryCB.IsEmpty()) g_HandleDVDRetryCB(1);
      do {
        WaitPass();
      } while (DVDGetDriveStatus() == DVD_STATE_BUSY);
#endif
    }
  } while (status != DVD_STATE_END && status != DVD_STATE_FATAL_ERROR);
  if (!shown) return;
#if TZ_RELEASE
  if (s_RestoreGraphicsState != nullptr) s_RestoreGraphicsState();
#endif
  if (!g_HandleDVDAllClearCallback.IsEmpty()) g_HandleDVDAllClearCallback(0);
}

// A transfer in trouble: the drive watch, then wait until the file's read is
// going again.  The read stays in its phase and is looked at again next step.
void WaitOutTrouble(LBFile* file) {
  DriveWatch();
  for (;;) {
    const s32 status = file->GetReadStatus();
    if (status == DVD_STATE_END || status == DVD_STATE_BUSY || status == DVD_STATE_WAITING) return;
    WaitPass();
  }
}

// Moves one read as far as it goes without waiting; true when it is complete.
bool UpdateReadState(AsyncEntry* entry) {
  LBFile* file = entry->m_pFile;
  for (;;) {
    switch (entry->Phase) {
      case eRS_ISSUE_HEAD_READ: {
        const u32 head = HeadBytes(entry);
        if (head >= TZ_READ_UNIT) {
          file->ReadAsync(entry->m_pBuffer, head, entry->m_uPosition);
          entry->Phase = eRS_WAIT_HEAD_READ;
        } else {
          entry->Phase = eRS_ISSUE_TAIL_READ;
        }
        break;
      }
      case eRS_WAIT_HEAD_READ: {
        const s32 status = file->GetReadStatus();
        if (status == DVD_STATE_BUSY) return false;
        if (status != DVD_STATE_END) {
          WaitOutTrouble(file);
          return false;
        }
        const u32 head = HeadBytes(entry);
        entry->m_uPosition += head;
        entry->m_pBuffer += head;
        entry->Phase = eRS_ISSUE_TAIL_READ;
        break;
      }
      case eRS_ISSUE_TAIL_READ:
        if (TailBytes(entry) != 0) {
          file->ReadAsync(readBuffer32ByteLength, TZ_READ_UNIT, entry->m_uPosition);
          entry->Phase = eRS_WAIT_TAIL_READ;
        } else {
          entry->Phase = eRS_READ_COMPLETE;
        }
        break;
      case eRS_WAIT_TAIL_READ: {
        const s32 status = file->GetReadStatus();
        if (status == DVD_STATE_BUSY) return false;
        if (status != DVD_STATE_END) {
          WaitOutTrouble(file);
          return false;
        }
        const u32 tail = TailBytes(entry);
        std::memcpy(entry->m_pBuffer, readBuffer32ByteLength, tail);
        entry->m_pBuffer += tail;
        entry->m_uPosition += tail;
        entry->Phase = eRS_READ_COMPLETE;
        break;
      }
      case eRS_READ_COMPLETE:
        return true;
    }
  }
}

bool CheckQueue(const char* caller) {
  if (s_pAsyncManager != nullptr) return true;
  OSReport("%s: the file system is not started (tzInit)\n", caller);
  return false;
}

}  // namespace

// ---- the release program's disc waits --------------------------------------------------------

void tzRegDiscGraphicsStateCB(void (*save)(), void (*restore)()) {
#if TZ_RELEASE
  s_SaveGraphicsState = save;
  s_RestoreGraphicsState = restore;
#else
  (void)save;
  (void)restore;
#endif
}

// ---- queuing -------------------------------------------------------------------------------

bool tzReadAsync(tzFile* file, void* buffer, unsigned size, tzAsyncReadCallback callback, unsigned long param) {
  if (!CheckQueue("tzReadAsync")) return false;
  if (file == nullptr) {
    OSReport("tzReadAsync: refused a read of %u bytes: no file\n", size);
    return false;
  }
  LBFile* lb = static_cast<LBFile*>(file);
  if (size > static_cast<unsigned>(INT32_MAX)) {
    OSReport("tzReadAsync: refused a read of %u bytes at %u: more than one read can move\n", size, lb->m_Position);
    return false;
  }
  AsyncManager* manager = s_pAsyncManager;
  if (manager->m_freeEntryList == nullptr) {
    OSReport("tzReadAsync: refused a read of %u bytes at %u: all %u read entries are queued\n", size,
             lb->m_Position, TZ_ASYNC_ENTRIES);
    return false;
  }
  const bool wasIdle = manager->m_activeEntryList == nullptr;
  AsyncEntry* entry = tzDLRingRemoveStart(&manager->m_freeEntryList);
  entry->m_pFile = lb;
  entry->m_pFunc = callback;
  entry->m_pBuffer = static_cast<u8*>(buffer);
  entry->m_uSize = size;
  entry->m_uParam = param;
  entry->m_uPosition = lb->m_Position;
  entry->ReadNumBytes = static_cast<s32>(size);
  entry->Phase = eRS_ISSUE_HEAD_READ;
  ++lb->PendingAsync.m_Count;
  tzDLRingAddEnd(&manager->m_activeEntryList, entry);
  // The position moves before the first step: that step may complete the read,
  // and its callback may close the file.
  lb->m_Position += size;
  if (wasIdle && fileSystem == eLB_DVDOPEN) tzServiceFileSystem();
  return true;
}

// ---- the service step ---------------------------------------------------------------------

void tzServiceFileSystem() {
  if (!CheckQueue("tzServiceFileSystem")) return;
  AsyncManager* manager = s_pAsyncManager;
  if (manager->m_activeEntryList == nullptr) {
    DriveWatch();
    return;
  }
  if (fileSystem == eLB_HDEV) OSYieldThread();   // the debug link's own work runs meanwhile
  AsyncEntry* entry = tzDLRingGetStart(manager->m_activeEntryList);
  if (!UpdateReadState(entry)) return;
  tzDLRingRemove(&manager->m_activeEntryList, entry);
  LBFile* file = entry->m_pFile;
  --file->PendingAsync.m_Count;
  // The entry is free before its callback runs, so a callback that queues the
  // next read always finds room.
  const tzAsyncReadCallback callback = entry->m_pFunc;
  void* const end = entry->m_pBuffer;
  const unsigned size = entry->m_uSize;
  const unsigned long param = entry->m_uParam;
  tzDLRingAddEnd(&manager->m_freeEntryList, entry);
  if (callback != nullptr) callback(file, end, size, param);
}

bool tzAsyncReadsPending(tzFile* file) {
  return file != nullptr && static_cast<LBFile*>(file)->PendingAsync.m_Count != 0;
}

// ---- cancelling ------------------------------------------------------------------------------

void tzCancelPendingAsyncReads(tzFile* file, tzCancelReadCallback cancelCallback) {
  if (!tzAsyncReadsPending(file) || s_pAsyncManager == nullptr) return;
  AsyncManager* manager = s_pAsyncManager;
  if (manager->m_activeEntryList == nullptr) return;

  // Unlink first, call back after, so a callback may queue or cancel freely.
  AsyncEntry* removed = nullptr;
  AsyncEntry** tail = &removed;
  AsyncEntry* last = manager->m_activeEntryList;
  AsyncEntry* entry = last->next;
  for (;;) {
    AsyncEntry* next = entry->next;
    const bool wasLast = (entry == last);
    if (entry->m_pFile == file && entry->Phase == eRS_ISSUE_HEAD_READ) {
      tzDLRingRemove(&manager->m_activeEntryList, entry);
      entry->next = nullptr;
      *tail = entry;
      tail = &entry->next;
    }
    if (wasLast) break;
    entry = next;
  }
  while (removed != nullptr) {
    AsyncEntry* cancelled = removed;
    removed = cancelled->next;
    --cancelled->m_pFile->PendingAsync.m_Count;
    if (cancelCallback != nullptr) {
      cancelCallback(cancelled->m_pFile, cancelled->m_pBuffer, cancelled->m_uSize, cancelled->m_uParam,
                     cancelled->m_pFunc);
    }
    tzDLRingAddEnd(&manager->m_freeEntryList, cancelled);
  }
}

// ---- the blocking read ------------------------------------------------------------------------

bool LBFile::Read(void* buffer, unsigned size) {
  if (!CheckQueue("tzRead")) return false;
  AsyncManager* manager = s_pAsyncManager;
  // A full queue first makes room: a blocking read never gives up.
  while (manager->m_freeEntryList == nullptr) {
    tzServiceFileSystem();
    OSYieldThread();
  }
  if (!tzReadAsync(this, buffer, size, nullptr, 0)) return false;
  while (manager->m_activeEntryList != nullptr) {
    tzServiceFileSystem();
    OSYieldThread();
  }
  return true;
}
