// sdk/card: the cards' fault injector and operation log, for tests.  A console
// card could be pulled or put in at any moment, fill up, wear out, come back
// corrupted or be something else altogether; these calls make the card images
// do the same, counted in the library's operations, so a test decides exactly
// where trouble starts.  The programs never call them.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------------

constexpr std::uint32_t CARD_FAULT_LOG_SIZE = 512;
constexpr std::int32_t CARD_FAULT_NEVER = -1;

// ---- structs ---------------------------------------------------------------------

// One call of the library: its operation's name ("ProbeEx", "MountAsync",
// "Open", ...), its slot and what it returned (for an asynchronous operation
// that was started, the completion's result is logged as a second entry named
// "<name>.done").
struct CARDOperation {
  const char* name;
  std::int32_t chan;
  std::int32_t result;
};

// ---- faults ------------------------------------------------------------------------

// Ends every fault, puts both slots' cards back as their images stand, empties
// the log and sets the delay back to one poll.  Operations under way go on.
void CARDFaultReset();

// The card leaves the slot when the library's operation number index (counted
// in the log from the last reset, 0 first) is called: that call, or the
// operation it starts, fails NOCARD, and a mounted slot's removal routine runs
// first.  CARD_FAULT_NEVER: no pull.
void CARDFaultPullAt(std::int32_t chan, std::int32_t index);
// At once: pulls the card / puts it back (the image as it stands on disk).
void CARDFaultPull(std::int32_t chan);
void CARDFaultInsert(std::int32_t chan);
// The card appears (its image is read then) when operation index is called.
void CARDFaultInsertAt(std::int32_t chan, std::int32_t index);

// Swaps the two slots' image files; mounted slots see their card pulled.
void CARDFaultSwapImages();

// The card reports no free block (creates fail INSSPACE).
void CARDFaultSetFull(std::int32_t chan, bool full);
// Operation index fails IOERROR (a damaged card) and changes nothing.
void CARDFaultFailAt(std::int32_t chan, std::int32_t index);
// The next mount of the slot finishes with this result (BROKEN or ENCODING), the
// card then formattable but not usable.
void CARDFaultSetMountResult(std::int32_t chan, std::int32_t result);
// Something that is not a memory card sits in the slot.
void CARDFaultSetWrongDevice(std::int32_t chan, bool wrong);
// Operations started from now on finish at the polls-th poll after (at least 1).
void CARDFaultSetDelay(std::uint32_t polls);

// ---- the log -------------------------------------------------------------------------

// Operations logged since the last reset (also those the log no longer holds).
std::uint32_t CARDFaultOperationCount();
// The index-th one; false when the log does not hold it.
bool CARDFaultOperation(std::uint32_t index, CARDOperation* out);
// Writes the log to stderr (for a failing test).
void CARDFaultDumpLog();
