// sdk/dvd: the drive's fault injector and read log, for tests.  The console's
// drive could lose its disc, open its cover, hold the wrong disc, retry or fail
// for good in the middle of a game; these calls make the folder disc do the same,
// counted in status polls (dvd.h), so a test decides exactly when trouble starts
// and ends.  The programs never call them.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------------

// A trouble phase of this many polls lasts until DVDFaultReset or a new phase.
constexpr std::uint32_t DVD_FAULT_FOREVER = 0;
// Polls a fresh read reports busy before its transfer, unless a test says otherwise.
constexpr std::uint32_t DVD_FAULT_DEFAULT_BUSY_POLLS = 1;
// Trouble phases that can wait one after the other.
constexpr std::uint32_t DVD_FAULT_MAX_PHASES = 8;
// Reads the log keeps; older ones are dropped first.
constexpr std::uint32_t DVD_FAULT_LOG_SIZE = 256;

// ---- structs ---------------------------------------------------------------------

// One read the drive accepted.
struct DVDIssuedRead {
  std::int32_t entrynum;
  std::uint32_t offset;
  std::uint32_t length;
  void* addr;
  std::int32_t prio;
};

// ---- drive trouble -------------------------------------------------------------

// Ends every trouble phase and pending failure, empties the log and sets the
// busy polls back to DVD_FAULT_DEFAULT_BUSY_POLLS.  Queued reads go on.
void DVDFaultReset();

// Replaces any trouble with one phase: the drive and every queued read report
// state (a DVD_STATE_* trouble value: -1, 4, 5, 6 or 11) for the next polls polls,
// then the drive is back (DVD_FAULT_FOREVER: until reset).  Queued reads do not
// move meanwhile and are read again afterwards.  State 0 ends the trouble now.
// False (reported) for any other state.
bool DVDFaultSetDriveStatus(std::int32_t state, std::uint32_t polls);

// Adds a phase after the ones already set, so a test can open the cover, then
// insert the wrong disc, then the right one.  False (reported) when
// DVD_FAULT_MAX_PHASES phases wait already or the state is not a trouble state.
bool DVDFaultQueueDriveStatus(std::int32_t state, std::uint32_t polls);

// ---- reads ---------------------------------------------------------------------

// Every read issued from now on reports busy for this many polls before its
// transfer (0: the first poll transfers it).
void DVDFaultSetReadBusyPolls(std::uint32_t polls);

// The next count transfers fail: instead of reading, the drive enters the trouble
// state (fatal error by default) for polls polls, and the read stays queued to be
// read again once the drive is back.  False (reported) when state is not a
// trouble state.
bool DVDFaultFailNextReads(std::uint32_t count, std::int32_t state, std::uint32_t polls);

// ---- the read log ----------------------------------------------------------------

// Reads accepted since the last reset (also those the log no longer holds).
std::uint32_t DVDFaultIssuedReadCount();

// The index-th read accepted since the reset; false when the log no longer holds
// it or it has not happened.
bool DVDFaultIssuedRead(std::uint32_t index, DVDIssuedRead* out);
