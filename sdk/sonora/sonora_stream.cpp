// Stream voices on the main thread: allocating them over a caller's ring,
// their mix, and the refill callbacks for what the mixer played.
#include "sdk/os/os.h"
#include "sdk/sonora/sonora_internal.h"

namespace sonora {

namespace {

// A stream ID has the slot in its low 4 bits and the generation above them: generation 1 in slot 3
// gives 0x13.
constexpr std::uint32_t kSlotBits = 4u;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1u;

// Turns an ID into its slot, or -1 if the kit is not running or the slot's shadow now holds a
// different ID. The calls that take a stream ID rely on this test.
int Slot(std::uint32_t stid) {
  if (!g_Kit.installed || stid == SND_ID_ERROR) return -1;
  const int slot = static_cast<int>(stid & kSlotMask);
  return g_Kit.stream[slot].id == stid ? slot : -1;
}

// Fills in the type, slot and ID, so callers set only the payload of their command. Nothing is
// posted for an ID that has no slot.
bool PostStream(CommandType type, std::uint32_t stid, Command c) {
  const int slot = Slot(stid);
  if (slot < 0) return false;
  c.type = type;
  c.slot = static_cast<std::uint8_t>(slot);
  c.id = stid;
  Post(c);
  return true;
}

}  // namespace

// Clears the main thread's side only; no command goes to the mixer.
void ResetStreams() {
  for (StreamShadow& s : g_Kit.stream) s = StreamShadow();
}

// Compares the mixer's running count of played samples with the count already refilled and asks
// each stream's callback for the difference. Streams without a callback are passed over, and a
// ring size of 0 is excluded because it is used as a divisor below.
void ServiceStreams() {
  for (int i = 0; i < static_cast<int>(SND_MAX_STREAMS); ++i) {
    StreamShadow& s = g_Kit.stream[i];
    if (s.id == SND_ID_ERROR || s.callback == nullptr || s.samples == 0) continue;
    const std::uint32_t played = g_StreamPlayed[i].load(std::memory_order_acquire);
    std::uint32_t pending = played - s.handled;
    if (pending == 0) continue;
    // With a ring of 280, 1000 played and 300 handled, 700 are pending; handled moves to 720 and
    // one full ring of 280 is requested.
    if (pending > s.samples) {
      // The refills fell behind by more than the ring: what was lost is lost.
      s.handled = played - s.samples;
      pending = s.samples;
    }
    // The request is split where the ring ends. With a ring of 280, 500 handled and 100 pending,
    // the offset is 220, so 60 samples go there and 40 at the ring's start. The second length is 0
    // when nothing wraps.
    const std::uint32_t offset = s.handled % s.samples;
    const std::uint32_t first = pending < s.samples - offset ? pending : s.samples - offset;
    const std::uint32_t taken = s.callback(offset, first, 0, pending - first, s.user);
    // The callback returns how many samples it supplied. A smaller number leaves the rest pending
    // for the next call; a larger one is cut to what was asked for.
    s.handled += taken < pending ? taken : pending;
  }
}

}  // namespace sonora

using namespace sonora;

// Sets up a voice on the first free slot over a ring that stays the caller's. Only its address
// goes to the mixer, so the buffer must outlive the stream. The first parameter is ignored.
std::uint32_t sndStreamAllocEx(std::uint8_t, void* buffer, std::uint32_t samples, std::uint32_t frq,
                               std::uint8_t vol, std::uint8_t pan, std::uint8_t span, std::uint8_t auxa,
                               std::uint8_t auxb, std::uint8_t studio, std::uint32_t flags,
                               SND_STREAM_UPDATE_CALLBACK callback, std::uintptr_t user,
                               const SND_ADPCMSTREAM_INFO* adpcmInfo) {
  if (!g_Kit.installed) return SND_ID_ERROR;
  if (buffer == nullptr || samples < SND_ADPCM_FRAME_SAMPLES || samples % SND_ADPCM_FRAME_SAMPLES != 0 ||
      (flags & SND_STREAM_ADPCM) == 0) {
    OSReport("sndStreamAllocEx: refused a ring of %u samples (flags 0x%x): it must be ADPCM in whole frames\n",
             samples, flags);
    return SND_ID_ERROR;
  }
  for (std::uint32_t i = 0; i < SND_MAX_STREAMS; ++i) {
    StreamShadow& s = g_Kit.stream[i];
    if (s.id != SND_ID_ERROR) continue;
    s.generation = (s.generation + 1u) & ((1u << (32u - kSlotBits)) - 2u);
    if (s.generation == 0) s.generation = 1;
    s.id = s.generation << kSlotBits | i;
    s.active = (flags & SND_STREAM_INACTIVE) == 0;
    s.samples = samples;
    s.callback = callback;
    s.user = user;
    // Starts from the slot's present count, so samples played by an earlier stream there are not
    // requested from the new callback.
    s.handled = g_StreamPlayed[i].load(std::memory_order_acquire);
    Command c{};
    c.type = CMD_STREAM_ALLOC;
    c.slot = static_cast<std::uint8_t>(i);
    c.id = s.id;
    c.stream = StreamAllocData{static_cast<const std::uint8_t*>(buffer), samples, frq, flags, vol, pan, span, auxa,
                               auxb, studio < g_Kit.studios ? studio : std::uint8_t{0}};
    Post(c);
    // Has to follow the shadow's setup and the allocation command, since the call looks the ID up
    // in the shadow and posts a command for that stream.
    if (adpcmInfo != nullptr) sndStreamADPCMParameter(s.id, adpcmInfo);
    return s.id;
  }
  OSReport("sndStreamAllocEx: refused: all %u stream voices are in use\n", SND_MAX_STREAMS);
  return SND_ID_ERROR;
}

bool sndStreamFree(std::uint32_t stid) {
  const int slot = Slot(stid);
  if (slot < 0) return false;
  Command c{};
  // Posted before the shadow is reset, because PostStream finds the slot through the ID stored
  // there.
  PostStream(CMD_STREAM_FREE, stid, c);
  const std::uint32_t generation = g_Kit.stream[slot].generation;
  g_Kit.stream[slot] = StreamShadow();
  g_Kit.stream[slot].generation = generation;
  return true;
}

bool sndStreamActivate(std::uint32_t stid) {
  const int slot = Slot(stid);
  if (slot < 0) return false;
  g_Kit.stream[slot].active = true;
  return PostStream(CMD_STREAM_ACTIVATE, stid, Command{});
}

bool sndStreamDeactivate(std::uint32_t stid) {
  const int slot = Slot(stid);
  if (slot < 0) return false;
  g_Kit.stream[slot].active = false;
  return PostStream(CMD_STREAM_DEACTIVATE, stid, Command{});
}

bool sndStreamMixParameterEx(std::uint32_t stid, std::uint8_t vol, std::uint8_t pan, std::uint8_t span,
                             std::uint8_t auxa, std::uint8_t auxb) {
  Command c{};
  c.mix = {vol, pan, span, auxa, auxb};
  return PostStream(CMD_STREAM_MIX, stid, c);
}

bool sndStreamFrq(std::uint32_t stid, std::uint32_t frq) {
  Command c{};
  c.frq = frq;
  return PostStream(CMD_STREAM_FRQ, stid, c);
}

bool sndStreamADPCMParameter(std::uint32_t stid, const SND_ADPCMSTREAM_INFO* adpcmInfo) {
  if (adpcmInfo == nullptr) return false;
  Command c{};
  // The raw bytes are decoded here on the main thread, so the command carries parameters and not
  // the caller's pointer.
  c.adpcm = sndADPCMReadInfo(adpcmInfo->bytes);
  return PostStream(CMD_STREAM_ADPCM, stid, c);
}

// Tells the mixer only how many samples were written, as the sum of both parts: 60 and 40 give
// 100. The two offsets are ignored.
bool sndStreamJRAMUpdate(std::uint32_t stid, std::uint32_t, std::uint32_t len1, std::uint32_t, std::uint32_t len2) {
  Command c{};
  c.samples = len1 + len2;
  return PostStream(CMD_STREAM_UPDATE, stid, c);
}

bool sndStreamLPFParameter(std::uint32_t stid, std::uint8_t on, std::uint16_t freq) {
  Command c{};
  // The frequency is a 14-bit value, so anything above 0x3FFF is cut to it.
  c.lpf = {on, static_cast<std::uint16_t>(freq > 0x3FFFu ? 0x3FFFu : freq)};
  return PostStream(CMD_STREAM_LPF, stid, c);
}
