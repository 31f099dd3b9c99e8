// sdk/zk: the command FIFO, its breakpoint, draw-done markers, draw-sync
// tokens, display-list recording, and start-up.
#include <cfenv>
#include <cstdarg>
#include <cstdio>

#include "sdk/os/os.h"
#include "sdk/zk/zk_commands.h"

// Writes commands into a ring buffer, or into a caller's buffer while a display list is recorded,
// and later executes them in order. This state holds the writing side, the next one the executing
// side. Nothing runs in the background: ZkRunFifo executes on the caller's thread, when a flush,
// wait or token read asks for it or the ring is full. Equal read and write offsets mean an empty
// ring, so the writer must never let the write offset catch up with the read offset. ZKInit has to
// succeed before commands are accepted.
ZkCpu g_ZkCpu;
ZkGpu g_ZkGpu;

// ---- small helpers ------------------------------------------------------------------

void ZkText::Reserve(std::size_t more) {
  // The extra byte is for the terminating zero, which m_Length does not count.
  if (m_Length + more + 1 <= m_Capacity) return;
  std::size_t capacity = m_Capacity != 0 ? m_Capacity : 4096;
  while (capacity < m_Length + more + 1) capacity *= 2;
  // The result is held apart so that m_Data still owns the old block if realloc fails and this
  // throws.
  char* grown = static_cast<char*>(std::realloc(m_Data, capacity));
  if (grown == nullptr) throw std::bad_alloc();
  m_Data = grown;
  m_Capacity = capacity;
}

// The text must not point into this object's own buffer, because Reserve may move it before the
// copy.
void ZkText::Append(const char* text) {
  const std::size_t n = std::strlen(text);
  Reserve(n);
  std::memcpy(m_Data + m_Length, text, n + 1);
  m_Length += n;
}

void ZkText::Printf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  // A line of 1024 characters or more is reported, yet its first 1023 are still appended.
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof(buffer)) {
    OSReport("ZkText: a generated line of %d characters was cut\n", n);
  }
  Append(buffer);
}

u64 ZkHashBytes(const void* data, std::size_t size, u64 seed) {
  const u8* p = static_cast<const u8*>(data);
  // Mixing in the size keeps inputs apart that differ only in trailing zero bytes, since the tail
  // below is padded with zeros. Words are read in host byte order, so hashes should not be carried
  // between machines of different order.
  u64 h = seed ^ (size * 0xC2B2AE3D27D4EB4Full);
  while (size >= 8) {
    u64 w;
    std::memcpy(&w, p, 8);
    w *= 0x87C37B91114253D5ull;
    w = (w << 31) | (w >> 33);
    h ^= w * 0x4CF5AD432745937Full;
    h = ((h << 27) | (h >> 37)) * 5 + 0x52DCE729;
    p += 8;
    size -= 8;
  }
  u64 tail = 0;
  std::memcpy(&tail, p, size);
  h ^= tail * 0x87C37B91114253D5ull;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

void ZkReportOnce(const char* key, const char* format, ...) {
  static const char* s_Seen[64];
  static int s_Count = 0;
  for (int i = 0; i < s_Count; ++i)
    if (std::strcmp(s_Seen[i], key) == 0) return;
  // Only the pointer is kept, so keys must outlive the call, as string literals do. Once 64 keys
  // are stored, further new ones are reported every time.
  if (s_Count < 64) s_Seen[s_Count++] = key;
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  OSReport("%s", buffer);
}

// ---- writing commands ---------------------------------------------------------------------

namespace {

// Makes `need` contiguous bytes available at the write offset, letting the
// processor run (and, held by a breakpoint, releasing it) when the ring is full.
bool MakeRoom(u32 need) {
  ZkCpu& c = g_ZkCpu;
  // One byte of the ring always stays free to tell full from empty.
  if (need + 1 > c.fifoSize) {
    OSReport("ZK: a command of %u bytes does not fit the %u-byte FIFO; dropped\n", need, c.fifoSize);
    return false;
  }
  for (;;) {
    const u32 r = c.readOffset, w = c.writeOffset;
    if (w >= r) {
      // Ending exactly at the ring's end moves the write offset to 0, which is allowed only if the
      // reader is not there; otherwise the full ring would look empty.
      if (w + need < c.fifoSize || (w + need == c.fifoSize && r != 0)) return true;
      // The tail is too short, so the command starts over at 0. With a size of 100, w = 90, r = 40
      // and need = 20, a wrap mark goes to offset 90 and writing resumes at 0.
      if (need < r) {
        if (w < c.fifoSize) c.fifoBase[w] = ZKOP_WRAP;
        c.writeOffset = 0;
        return true;
      }
    } else if (w + need < r) {
      return true;
    }
    const u32 before = c.readOffset;
    const bool held = ZkRunFifo();
    // Any movement of the reader counts as progress, and the space is worked out afresh.
    if (c.readOffset != before) continue;
    if (held) {
      OSReport("ZK: the FIFO is full behind its breakpoint; the breakpoint is released\n");
      c.breakEnabled = false;
      continue;
    }
    OSReport("ZK: the FIFO is full and the processor cannot run (a direct draw is open); command dropped\n");
    return false;
  }
}

// Call only after MakeRoom has granted these bytes; it does no check of its own.
void Advance(u32 bytes) {
  ZkCpu& c = g_ZkCpu;
  c.writeOffset += bytes;
  if (c.writeOffset == c.fifoSize) c.writeOffset = 0;
}

bool Ready(const char* what) {
  if (!g_ZkCpu.initialized) {
    ZkReportOnce(what, "%s: refused before ZKInit\n", what);
    return false;
  }
  return true;
}

}  // namespace

void ZkEmit(ZkOp op, const void* payload, u16 size) {
  ZkCpu& c = g_ZkCpu;
  if (!Ready("ZK command")) return;
  if (c.inBegin) {
    OSReport("ZK: command 0x%02X refused inside ZKBegin/ZKEnd\n", op);
    return;
  }
  u8 header[ZK_CMD_HEADER] = {op, 0, 0};
  std::memcpy(header + 1, &size, 2);
  const u32 need = ZK_CMD_HEADER + size;
  u8* out;
  // While a list is recorded, commands bypass the ring. One that does not fit sets the overflow
  // flag, and ZKEndDisplayList then returns 0 for the whole list.
  if (c.listBase != nullptr) {
    if (c.listWrite + need > c.listSize) {
      if (!c.listOverflow) OSReport("ZK: display list of %u bytes overflowed\n", c.listSize);
      c.listOverflow = true;
      return;
    }
    out = c.listBase + c.listWrite;
    c.listWrite += need;
  } else {
    if (!MakeRoom(need)) return;
    out = c.fifoBase + c.writeOffset;
    Advance(need);
  }
  std::memcpy(out, header, ZK_CMD_HEADER);
  if (size != 0) std::memcpy(out + ZK_CMD_HEADER, payload, size);
}

// Hands out raw space with no header. The caller must fill it before the processor reaches it, and
// must handle null when there is no room.
u8* ZkReserve(u32 size) {
  ZkCpu& c = g_ZkCpu;
  if (c.listBase != nullptr) {
    if (c.listWrite + size > c.listSize) {
      if (!c.listOverflow) OSReport("ZK: display list of %u bytes overflowed\n", c.listSize);
      c.listOverflow = true;
      return nullptr;
    }
    u8* out = c.listBase + c.listWrite;
    c.listWrite += size;
    return out;
  }
  if (!MakeRoom(size)) return nullptr;
  u8* out = c.fifoBase + c.writeOffset;
  Advance(size);
  return out;
}

// ---- the processor's walk over the FIFO ------------------------------------------------------

bool ZkRunFifo() {
  ZkCpu& c = g_ZkCpu;
  // Stops a nested run if a command leads back here, for instance from a callback; the inner call
  // returns false, as if no breakpoint held it.
  static bool s_Running = false;
  if (!c.initialized || s_Running) return false;
  s_Running = true;
  // The commands run on the host's graphics driver, which stands for the
  // console's graphics processor: the game's floating-point traps (the
  // release program enables them) are not its own, so they are held while
  // it works and restored after.
  std::fenv_t environment;
  std::feholdexcept(&environment);
  bool held = false;
  while (c.readOffset != c.writeOffset) {
    // Tested before the command at that offset runs, and only for an exact match, so a breakpoint
    // works only where a command starts.
    if (c.breakEnabled && c.readOffset == c.breakOffset) {
      held = true;
      break;
    }
    // The draw being filled is not complete yet, so the reader waits at its start.
    if (c.inBegin && c.readOffset == c.beginStart) break;
    const u8 op = c.fifoBase[c.readOffset];
    if (op == ZKOP_WRAP) {
      c.readOffset = 0;
      continue;
    }
    // Limits the command to contiguous bytes: up to the writer, or to the ring's end if the writer
    // has already wrapped.
    const u32 end = c.writeOffset > c.readOffset ? c.writeOffset : c.fifoSize;
    const u32 used = ZkExecuteOne(c.fifoBase + c.readOffset, end - c.readOffset, /*inList=*/false);
    // Without a length the next command cannot be found, so everything up to the writer is given
    // up.
    if (used == 0) {
      OSReport("ZK: the FIFO holds a broken command (0x%02X) at offset %u; the rest is skipped\n", op,
               c.readOffset);
      c.readOffset = c.writeOffset;
      break;
    }
    c.readOffset += used;
    if (c.readOffset == c.fifoSize) c.readOffset = 0;
  }
  // Also discards floating-point exception flags raised during the run.
  std::fesetenv(&environment);
  s_Running = false;
  return held;
}

// ---- synchronisation ------------------------------------------------------------------------------

void ZKFlush() { ZkRunFifo(); }

void ZKSetDrawDone() {
  if (!Ready("ZKSetDrawDone")) return;
  if (g_ZkCpu.listBase != nullptr) {
    OSReport("ZKSetDrawDone: refused inside a display list\n");
    return;
  }
  // Each marker raises this count once; ZKWaitDrawDone compares it with the count the processor
  // has reached.
  ++g_ZkCpu.drawDoneIssued;
  ZkEmit(ZKOP_DRAWDONE, nullptr, 0);
}

void ZKWaitDrawDone() {
  ZkCpu& c = g_ZkCpu;
  if (!Ready("ZKWaitDrawDone")) return;
  for (;;) {
    const bool held = ZkRunFifo();
    if (g_ZkGpu.drawDoneReached == c.drawDoneIssued) return;
    // Nobody else would lift the breakpoint while this call waits, so it is released rather than
    // looping forever.
    if (held) {
      OSReport("ZKWaitDrawDone: the marker waited for is held behind the FIFO breakpoint; the breakpoint is released\n");
      c.breakEnabled = false;
      continue;
    }
    OSReport("ZKWaitDrawDone: the processor stopped short of the marker (a direct draw is open)\n");
    return;
  }
}

void ZKDrawDone() {
  ZKSetDrawDone();
  ZKFlush();
  ZKWaitDrawDone();
}

void ZKSetDrawSync(u16 token) {
  ZkCmdU32 cmd{token};
  ZkEmitT(ZKOP_DRAWSYNC, cmd);
}

u16 ZKReadDrawSync() {
  // Runs what it can first, so the token covers commands already queued.
  ZkRunFifo();
  return g_ZkGpu.lastToken;
}

// Returns the previous callback so that the caller can put it back. ZKInit keeps both callbacks.
ZKDrawSyncCallback ZKSetDrawSyncCallback(ZKDrawSyncCallback callback) {
  ZKDrawSyncCallback previous = g_ZkCpu.syncCallback;
  g_ZkCpu.syncCallback = callback;
  return previous;
}

ZKDrawDoneCallback ZKSetDrawDoneCallback(ZKDrawDoneCallback callback) {
  ZKDrawDoneCallback previous = g_ZkCpu.doneCallback;
  g_ZkCpu.doneCallback = callback;
  return previous;
}

void* ZKGetFifoWritePtr() { return g_ZkCpu.fifoBase + g_ZkCpu.writeOffset; }
void* ZKGetFifoReadPtr() { return g_ZkCpu.fifoBase + g_ZkCpu.readOffset; }
void* ZKGetFifoBase() { return g_ZkCpu.fifoBase; }
u32 ZKGetFifoSize() { return g_ZkCpu.fifoSize; }

void ZKEnableBreakPt(void* address) {
  ZkCpu& c = g_ZkCpu;
  u8* p = static_cast<u8*>(address);
  if (!c.initialized || p < c.fifoBase || p > c.fifoBase + c.fifoSize) {
    OSReport("ZKEnableBreakPt: %p is not inside the FIFO; refused\n", address);
    return;
  }
  c.breakOffset = static_cast<u32>(p - c.fifoBase);
  // The address one past the end is accepted and means offset 0, since the read offset never rests
  // at the end.
  if (c.breakOffset == c.fifoSize) c.breakOffset = 0;
  c.breakEnabled = true;
}

void ZKDisableBreakPt() {
  g_ZkCpu.breakEnabled = false;
  ZkRunFifo();
}

// ---- display lists -------------------------------------------------------------------------------

void ZKBeginDisplayList(void* buffer, u32 size) {
  ZkCpu& c = g_ZkCpu;
  if (!Ready("ZKBeginDisplayList")) return;
  if (c.listBase != nullptr || c.inBegin || buffer == nullptr) {
    OSReport("ZKBeginDisplayList: refused (%s)\n",
             buffer == nullptr ? "no buffer" : (c.inBegin ? "a direct draw is open" : "a list is being recorded"));
    return;
  }
  c.listBase = static_cast<u8*>(buffer);
  c.listSize = size;
  c.listWrite = 0;
  c.listOverflow = false;
}

u32 ZKEndDisplayList() {
  ZkCpu& c = g_ZkCpu;
  if (c.listBase == nullptr) {
    OSReport("ZKEndDisplayList: no display list is being recorded\n");
    return 0;
  }
  if (c.inBegin) {
    OSReport("ZKEndDisplayList: a direct draw is still open; the list is dropped\n");
    c.inBegin = false;
    c.listOverflow = true;
  }
  // Rounds up to a multiple of 32 and fills the gap with zeros, so 70 bytes become 96. A buffer
  // too small for the padding limits the result to its own size.
  u32 size = (c.listWrite + 31u) & ~31u;
  if (size > c.listSize) size = c.listSize;
  if (!c.listOverflow) std::memset(c.listBase + c.listWrite, 0, size - c.listWrite);
  const bool overflow = c.listOverflow;
  c.listBase = nullptr;
  c.listOverflow = false;
  return overflow ? 0 : size;
}

void ZKCallDisplayList(const void* list, u32 size) {
  if (g_ZkCpu.listBase != nullptr) {
    OSReport("ZKCallDisplayList: a display list cannot call another; refused\n");
    return;
  }
  if (list == nullptr) {
    OSReport("ZKCallDisplayList: refused a null list\n");
    return;
  }
  // Only the pointer and size are queued, so the list's memory must stay intact until the
  // processor has run this command.
  ZkCmdCallList cmd{list, size};
  ZkEmitT(ZKOP_CALLDL, cmd);
}

// ---- start-up --------------------------------------------------------------------------------------

bool ZKInit(void* fifoBase, u32 fifoSize) {
  ZkCpu& c = g_ZkCpu;
  if (fifoBase == nullptr || fifoSize < ZK_FIFO_MIN_SIZE || (reinterpret_cast<std::uintptr_t>(fifoBase) & 31u) != 0) {
    OSReport("ZKInit: refused the FIFO %p of %u bytes (needs 32-byte alignment and %u bytes)\n", fifoBase, fifoSize,
             ZK_FIFO_MIN_SIZE);
    return false;
  }
  // An existing context is reused, so calling ZKInit again resets the state without making a new
  // one.
  if (!ZkContextReady() && !ZkCreateContext()) return false;
  const ZKDrawSyncCallback sync = c.syncCallback;
  const ZKDrawDoneCallback done = c.doneCallback;
  c = ZkCpu();
  c.syncCallback = sync;
  c.doneCallback = done;
  c.fifoBase = static_cast<u8*>(fifoBase);
  c.fifoSize = fifoSize;
  c.initialized = true;
  g_ZkGpu = ZkGpu();
  ZkResetGpuState(g_ZkGpu.s);
  // The writing side's copies of layout and projection must start out equal to the processor's
  // values.
  c.layout = g_ZkGpu.s.layout;
  c.proj[0] = ZK_ORTHOGRAPHIC;
  for (int i = 0; i < 6; ++i) c.proj[1 + i] = g_ZkGpu.s.proj[i];
  ZkInvalidateTextures();
  ZkInvalidateEFBSnapshot();
  // A new start: the memory copies went to belongs to whoever allocates it next.
  ZkDropCopies();
  ZkBindEFB();
  return true;
}

bool ZKIsInitialized() { return g_ZkCpu.initialized; }

void ZKShutdown() {
  // Cleared first, so that later commands and runs are refused once the context is gone.
  g_ZkCpu.initialized = false;
  ZkDestroyContext();
}
