// The drive: its queue of asynchronous reads, the status polls that move it, and
// the fault injector that gives it the console drive's troubles.
//
// The console's drive worked under interrupt and the program only ever learnt of
// it by polling; here the drive does its work inside the polls themselves, so
// every completion lands on the main thread at a point where the console program
// looked.  The queue is linked through the command blocks: no allocation.
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "sdk/dvd/dvd.h"
#include "sdk/dvd/dvd_faults.h"
#include "sdk/dvd/dvd_path.h"
#include "sdk/os/os.h"

namespace {

struct TroublePhase {
  std::int32_t state;
  std::uint32_t polls;   // polls still to report it; DVD_FAULT_FOREVER: until reset
};

DVDCommandBlock* s_Queue = nullptr;   // the read being served first

TroublePhase s_Phases[DVD_FAULT_MAX_PHASES];
std::uint32_t s_PhaseCount = 0;
bool s_PhaseEndsAfterPoll = false;

std::uint32_t s_BusyPolls = DVD_FAULT_DEFAULT_BUSY_POLLS;
std::uint32_t s_FailCount = 0;
std::int32_t s_FailState = DVD_STATE_FATAL_ERROR;
std::uint32_t s_FailPolls = DVD_FAULT_FOREVER;

DVDIssuedRead s_Log[DVD_FAULT_LOG_SIZE];
std::uint32_t s_LogCount = 0;


bool InTrouble() { return s_PhaseCount > 0; }

// What every queued read shows: the trouble while there is some, else busy for
// the one being served and waiting for the others.
void RefreshQueueStates() {
  for (DVDCommandBlock* b = s_Queue; b != nullptr; b = b->next) {
    if (InTrouble()) {
      b->state = s_Phases[0].state;
    } else {
      b->state = (b == s_Queue) ? DVD_STATE_BUSY : DVD_STATE_WAITING;
    }
  }
}

// Counts the current poll against the current phase.
void CountPhasePoll() {
  TroublePhase& phase = s_Phases[0];
  if (phase.polls != DVD_FAULT_FOREVER && --phase.polls == 0) s_PhaseEndsAfterPoll = true;
}

void StartTrouble(std::int32_t state, std::uint32_t polls) {
  s_Phases[0] = TroublePhase{state, polls};
  s_PhaseCount = 1;
  s_PhaseEndsAfterPoll = false;
  RefreshQueueStates();
}

void Unlink(DVDCommandBlock* block) {
  DVDCommandBlock** link = &s_Queue;
  while (*link != nullptr && *link != block) link = &(*link)->next;
  if (*link == block) *link = block->next;
  block->next = nullptr;
  block->queued = false;
}

void Log(const DVDFileInfo* info, const DVDCommandBlock& cb) {
  s_Log[s_LogCount % DVD_FAULT_LOG_SIZE] = DVDIssuedRead{info->entrynum, cb.offset, cb.length, cb.addr, cb.prio};
  ++s_LogCount;
}

// The transfer of the read being served.  A host read error is what a damaged
// disc was on the console: the drive stops for good with a fatal error, and the
// read stays queued.
void Transfer(DVDCommandBlock* block) {
  DVDFileInfo* info = block->fileInfo;
  if (!DVDReadFullyAt(info->fd, block->addr, block->length, block->offset, &block->transferredSize)) {
    OSReport("DVD: reading %u bytes at %u of entry %d failed: %s; the drive reports a fatal error\n",
             block->length, block->offset, info->entrynum, std::strerror(errno));
    block->transferredSize = 0;
    StartTrouble(DVD_STATE_FATAL_ERROR, DVD_FAULT_FOREVER);
    return;
  }
  Unlink(block);
  block->state = DVD_STATE_END;
  RefreshQueueStates();
  if (block->callback != nullptr) block->callback(static_cast<std::int32_t>(block->transferredSize), info);
}

// The drive's work for one poll when it has no trouble.
void Advance() {
  DVDCommandBlock* head = s_Queue;
  if (head == nullptr) return;
  if (head->busyPolls > 0) {
    --head->busyPolls;
    return;
  }
  if (s_FailCount > 0) {
    --s_FailCount;
    head->busyPolls = s_BusyPolls;   // read again from the start once the drive is back
    StartTrouble(s_FailState, s_FailPolls);
    CountPhasePoll();
    return;
  }
  Transfer(head);
}

void BeginPoll() {
  if (InTrouble()) {
    CountPhasePoll();
    return;
  }
  Advance();
}

void EndPoll() {
  if (!s_PhaseEndsAfterPoll) return;
  s_PhaseEndsAfterPoll = false;
  for (std::uint32_t i = 1; i < s_PhaseCount; ++i) s_Phases[i - 1] = s_Phases[i];
  --s_PhaseCount;
  RefreshQueueStates();
}

}  // namespace

// ---- asynchronous reads ----------------------------------------------------------------

bool DVDReadAsyncPrio(DVDFileInfo* info, void* addr, std::int32_t length, std::int32_t offset,
                      DVDCallback callback, std::int32_t prio) {
  const char* why = nullptr;
  if (info == nullptr || info->fd < 0) {
    why = "the file is not open";
  } else if (info->cb.queued) {
    why = "a read of this file is already queued";
  } else if (length < 0 || length % DVD_READ_UNIT != 0) {
    why = "the length is not a whole number of 32-byte units";
  } else if (reinterpret_cast<std::uintptr_t>(addr) % DVD_READ_UNIT != 0) {
    why = "the destination is not 32-byte aligned";
  } else if (addr == nullptr && length > 0) {
    why = "there is no destination";
  } else if (offset < 0) {
    why = "the offset is negative";
  } else if (prio < DVD_PRIO_HIGHEST || prio > DVD_PRIO_LOWEST) {
    why = "the priority is not 0 to 3";
  }
  if (why != nullptr) {
    OSReport("DVDReadAsyncPrio: refused a read of %d bytes at %d into %p of entry %d: %s\n", length, offset, addr,
             info != nullptr ? info->entrynum : DVD_NO_ENTRY, why);
    return false;
  }

  DVDCommandBlock& cb = info->cb;
  cb.offset = static_cast<std::uint32_t>(offset);
  cb.length = static_cast<std::uint32_t>(length);
  cb.addr = addr;
  cb.transferredSize = 0;
  cb.fileInfo = info;
  cb.callback = callback;
  cb.prio = prio;
  cb.busyPolls = s_BusyPolls;
  cb.queued = true;
  cb.next = nullptr;

  // Never ahead of the read being served; behind every read of the same or a
  // higher priority.
  DVDCommandBlock** link = &s_Queue;
  if (*link != nullptr) link = &(*link)->next;
  while (*link != nullptr && (*link)->prio <= prio) link = &(*link)->next;
  cb.next = *link;
  *link = &cb;
  RefreshQueueStates();
  Log(info, cb);
  return true;
}

std::int32_t DVDGetCommandBlockStatus(const DVDCommandBlock* block) {
  if (block == nullptr) {
    OSReport("DVDGetCommandBlockStatus: no command block given\n");
    return DVD_STATE_END;
  }
  BeginPoll();
  const std::int32_t state = block->state;
  EndPoll();
  return state;
}

std::int32_t DVDGetDriveStatus() {
  BeginPoll();
  std::int32_t state = DVD_STATE_END;
  if (InTrouble()) {
    state = s_Phases[0].state;
  } else if (s_Queue != nullptr) {
    state = DVD_STATE_BUSY;
  }
  EndPoll();
  return state;
}

bool DVDCancel(DVDCommandBlock* block) {
  if (block == nullptr || !block->queued) return false;
  Unlink(block);
  block->state = DVD_STATE_CANCELED;
  RefreshQueueStates();
  if (block->callback != nullptr) block->callback(DVD_RESULT_CANCELED, block->fileInfo);
  return true;
}

std::int32_t DVDCancelAll() {
  // A callback may queue another read; those are cancelled too, so the queue
  // is empty on return.
  std::int32_t count = 0;
  while (s_Queue != nullptr) {
    DVDCancel(s_Queue);
    ++count;
  }
  return count;
}

// ---- the fault injector ----------------------------------------------------------------

void DVDFaultReset() {
  s_PhaseCount = 0;
  s_PhaseEndsAfterPoll = false;
  s_BusyPolls = DVD_FAULT_DEFAULT_BUSY_POLLS;
  s_FailCount = 0;
  s_LogCount = 0;
  RefreshQueueStates();
}

bool DVDFaultSetDriveStatus(std::int32_t state, std::uint32_t polls) {
  if (state == DVD_STATE_END) {
    s_PhaseCount = 0;
    s_PhaseEndsAfterPoll = false;
    RefreshQueueStates();
    return true;
  }
  if (!DVDIsTroubleStatus(state)) {
    OSReport("DVDFaultSetDriveStatus: refused state %d: not a drive trouble state\n", state);
    return false;
  }
  StartTrouble(state, polls);
  return true;
}

bool DVDFaultQueueDriveStatus(std::int32_t state, std::uint32_t polls) {
  if (!DVDIsTroubleStatus(state)) {
    OSReport("DVDFaultQueueDriveStatus: refused state %d: not a drive trouble state\n", state);
    return false;
  }
  if (s_PhaseCount == DVD_FAULT_MAX_PHASES) {
    OSReport("DVDFaultQueueDriveStatus: refused state %d: %u phases wait already\n", state, s_PhaseCount);
    return false;
  }
  s_Phases[s_PhaseCount++] = TroublePhase{state, polls};
  if (s_PhaseCount == 1) RefreshQueueStates();
  return true;
}

void DVDFaultSetReadBusyPolls(std::uint32_t polls) { s_BusyPolls = polls; }

bool DVDFaultFailNextReads(std::uint32_t count, std::int32_t state, std::uint32_t polls) {
  if (!DVDIsTroubleStatus(state)) {
    OSReport("DVDFaultFailNextReads: refused state %d: not a drive trouble state\n", state);
    return false;
  }
  s_FailCount = count;
  s_FailState = state;
  s_FailPolls = polls;
  return true;
}

std::uint32_t DVDFaultIssuedReadCount() { return s_LogCount; }

bool DVDFaultIssuedRead(std::uint32_t index, DVDIssuedRead* out) {
  if (out == nullptr || index >= s_LogCount) return false;
  if (s_LogCount - index > DVD_FAULT_LOG_SIZE) return false;
  *out = s_Log[index % DVD_FAULT_LOG_SIZE];
  return true;
}

bool DVDIsTroubleStatus(std::int32_t status) {
  switch (status) {
    case DVD_STATE_FATAL_ERROR:
    case DVD_STATE_NO_DISK:
    case DVD_STATE_COVER_OPEN:
    case DVD_STATE_WRONG_DISK:
    case DVD_STATE_RETRY:
      return true;
    default:
      return false;
  }
}
